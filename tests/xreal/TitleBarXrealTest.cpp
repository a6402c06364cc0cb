// The title bar on a real X display, with the pointer only: a double click on
// the logo restores and maximises the frame, the account label opens its menu and the minimise
// button makes the frame an icon.
#include <gtest/gtest.h>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kTitleBarMinimizeId = 10001;
constexpr int kTitleBarAccountId = 10010;
constexpr int kTitleBarLogoId = 2;

class TitleBarXreal : public XrealTest {};

TEST_F(TitleBarXreal, TheLogoTheAccountLabelAndMinimiseUnderThePointer) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return FrameState(now) == "zoomed"; });
  ASSERT_TRUE(l) << "the frame did not open maximised";
  // Without a window manager too, the maximised frame covers the screen.
  const unsigned long frameXid = l->ByHwnd(frameHwnd_)->Xid();
  const QRect screen(0, 0, X().Width(), X().Height());
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout&) { return X().Geometry(frameXid) == screen; }, 10s))
      << "the maximised frame does not cover the screen";
  Term().Shot("1-maximised");

  // The logo: a double click restores, another maximises again.
  const auto logoCentre = [&](const UiLayout& now) {
    const UiWindow* logo = now.Find([](const UiWindow& w) { return w.Id() == kTitleBarLogoId && w.Visible() && w.Child(); });
    return logo ? Term().Centre(*logo) : std::nullopt;
  };
  for (const char* want : {"normal", "zoomed"}) {
    std::optional<QPoint> at = logoCentre(*l);
    ASSERT_TRUE(at);
    X().DoubleClick(*at);
    l = Term().WaitFor([&](const UiLayout& now) { return FrameState(now) == want; }, 20s);
    ASSERT_TRUE(l) << "the double click did not make the frame " << want;
    EXPECT_TRUE(Term().WaitFor([&](const UiLayout&) { return (X().Geometry(frameXid) == screen) == (std::string(want) == "zoomed"); }, 10s))
        << "the " << want << " frame's place on the screen";
    Term().Shot(std::string("2-") + want);
  }

  // The account label opens its menu with the other environment; Escape puts it away.
  const UiWindow* account = l->Find([](const UiWindow& w) { return w.Id() == kTitleBarAccountId && w.Visible(); });
  ASSERT_NE(account, nullptr);
  std::optional<QPoint> at = Term().Centre(*account);
  ASSERT_TRUE(at);
  X().Click(*at);
  // Escape reaches the menu only once the X server has mapped it and handed it the pointer.
  l = Term().WaitFor([&](const UiLayout& now) { return !now.popups.isEmpty() && X().PointerGrabbed(); }, 10s);
  ASSERT_TRUE(l) << "no account menu";
  const QJsonArray items = l->popups.first().toObject()["items"].toArray();
  ASSERT_EQ(items.size(), 1);
  // "Real" in the interface language the program chose.
  const QString real = items.first().toObject()["text"].toString();
  EXPECT_TRUE(real == QStringLiteral("真实") || real == QStringLiteral("真實") || real == QStringLiteral("Real"))
      << real.toStdString();
  Term().Shot("3-account-menu");
  X().Key("Escape");
  l = Term().WaitFor([](const UiLayout& now) { return now.popups.isEmpty(); }, 10s);
  ASSERT_TRUE(l) << "the account menu stayed";

  // Minimise: the frame is an icon.
  const UiWindow* minimize = l->Find([](const UiWindow& w) { return w.Id() == kTitleBarMinimizeId && w.Visible(); });
  ASSERT_NE(minimize, nullptr);
  at = Term().Centre(*minimize);
  ASSERT_TRUE(at);
  X().Click(*at);
  EXPECT_TRUE(Term().WaitFor([](const UiLayout& now) { return FrameState(now) == "iconic"; }, 20s))
      << "the frame was not minimised";
  Term().Shot("4-minimised");
}

}  // namespace
}  // namespace xreal
