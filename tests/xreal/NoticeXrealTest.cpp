// A pushed notice on a real X display: after the login the notice pops up at the bottom right of
// the screen, and a pointer click on its "view details" label opens the message centre and closes
// the pop-up.
#include <gtest/gtest.h>

#include "XrealKit.h"

namespace xreal {
namespace {

bool IsNoticePopup(const UiWindow& w) {
  return w.Visible() && !w.Child() && w.Rect().width() == 300 && w.Rect().height() == 165;
}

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

  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return now.Find(IsNoticePopup) != nullptr; });
  ASSERT_TRUE(l) << "no notice popped up";
  const UiWindow* popup = l->Find(IsNoticePopup);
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

}  // namespace xreal
