// A pushed notice on a real X display: after the login the notice pops up at the bottom right of
// the screen, and a pointer click on its "view details" label opens the message centre and closes
// the pop-up.
#include <gtest/gtest.h>

#include "XrealKit.h"

namespace xreal {
namespace {

bool IsMessageCentre(const UiWindow& w) {
  return w.Visible() && !w.Child() &&
         (w.Text() == QStringLiteral("消息中心") || w.Text() == QStringLiteral("訊息中心") ||
          w.Text() == QStringLiteral("Message centre"));
}

}  // namespace

class NoticeXreal : public XrealTest {};

TEST_F(NoticeXreal, AClickOnTheDetailsLabelOpensTheMessageCentre) {
  ASSERT_TRUE(Term().Start());
  ASSERT_TRUE(WaitForLoginWindow());
  ASSERT_NO_FATAL_FAILURE(FillLogin("80001", "demo123"));
  X().Key("Return");
  ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not open";

  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return now.Find(IsPushedNotice) != nullptr; });
  ASSERT_TRUE(l) << "no notice popped up";
  const UiWindow* popup = l->Find(IsPushedNotice);
  const QString popupHwnd = popup->Hwnd();
  std::optional<QPoint> origin = X().Origin(popup->Xid());
  ASSERT_TRUE(origin);
  const QPoint client = *origin + popup->Rect().topLeft();
  EXPECT_EQ(client.x() + 300, X().Width()) << "at the right edge of the work area";
  Term().Shot("notice-1-popup");

  X().Click(client + QPoint(250, 121));
  l = Term().WaitFor([&](const UiLayout& now) {
    return now.Find(IsMessageCentre) != nullptr && now.ByHwnd(popupHwnd) == nullptr;
  });
  ASSERT_TRUE(l) << "the message centre did not open, or the pop-up stayed";
  Term().Shot("notice-2-message-centre");
}

// Under a window manager the message centre opens as a window of its own the user sees: the
// manager's title bar reads its name and has a close button, it lies inside the screen above the
// frame with the keyboard, and the close button closes it.
TEST_F(NoticeXreal, UnderAWindowManagerTheMessageCentreOpensOnTopWithItsTitleAndClose) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* p = now.Find(IsPushedNotice);
    return p && OnScreen(p->Xid());
  });
  ASSERT_TRUE(l) << "no notice popped up";
  const UiWindow* popup = l->Find(IsPushedNotice);
  std::optional<QPoint> origin = X().Origin(popup->Xid());
  ASSERT_TRUE(origin);
  const QImage before = X().Screen();
  X().Click(*origin + popup->Rect().topLeft() + QPoint(250, 121));
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* centre = now.Find(IsMessageCentre);
    return centre && OnScreen(centre->Xid()) && X().KeyboardFocusRelated(centre->Xid());
  }, 30s);
  ASSERT_TRUE(l) << "the message centre did not open on the screen with the keyboard";
  const UiWindow* centre = l->Find(IsMessageCentre);
  const UiWindow* frame = l->ByHwnd(frameHwnd_);
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(X().StackedAbove(centre->Xid(), frame->Xid())) << "the message centre lies below the frame";
  EXPECT_TRUE(X().CloseButton(centre->Xid()).has_value()) << "the message centre has no title bar";
  EXPECT_EQ(X().Title(centre->Xid()), QStringLiteral("訊息中心"));
  const std::optional<QRect> area = X().Geometry(centre->Xid());
  ASSERT_TRUE(area);
  EXPECT_TRUE(QRect(0, 0, X().Width(), X().Height()).contains(*area)) << "the message centre leaves the screen";
  EXPECT_TRUE(WaitDrawn(*area, before)) << "the message centre is not drawn on the screen";
  Term().Shot("message-centre-under-a-window-manager");
  const QString hwnd = centre->Hwnd();
  X().Click(*X().CloseButton(centre->Xid()));
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* w = now.ByHwnd(hwnd);
    return !w || !w->Visible();
  }, 15s)) << "the close button left the message centre open";
}

}  // namespace xreal
