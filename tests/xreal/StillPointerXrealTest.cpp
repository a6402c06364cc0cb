// A button that comes up under a pointer the trader's hand left where it was, on a real X display
// with and without a window manager, keys and clicks through the X server: the order panel floated
// from the Trade menu, docked by its ▽, floated again by F12 at the same place with its ▽ right
// under the still pointer; one click there, the pointer not moved, docks it.
#include <gtest/gtest.h>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kStillPlacementId = 20002;  // the docked panel's △ and the floating window's ▽

class StillPointerXreal : public XrealBareOrOpenboxTest {
 protected:
  // Whether the order panel floats in a window of its own (`floating`) or lies docked in the frame,
  // shown and placed on the screen.
  bool Placed(const UiLayout& l, bool floating) {
    const UiWindow* panel = OrderPanelWindow(l);
    const UiWindow* top = panel ? TopLevelOf(l, panel->Hwnd()) : nullptr;
    return top && top->Visible() && top->Xid() && (top->Hwnd() != frameHwnd_) == floating && OnScreen(top->Xid());
  }
  std::optional<UiLayout> WaitPlaced(bool floating, std::chrono::milliseconds bound = 30s) {
    if (!Term().WaitFor([&](const UiLayout& now) { return Placed(now, floating); }, bound)) return std::nullopt;
    WaitManagerSettled();
    return Term().WaitFor([&](const UiLayout& now) { return Placed(now, floating); }, 20s);
  }
  // The floating window's ▽ where the screen shows it.
  std::optional<QRect> DockButton(const UiLayout& l) {
    const UiWindow* button = l.Find([&](const UiWindow& w) {
      const UiWindow* top = w.Id() == kStillPlacementId && w.Visible() && w.Child() ? TopLevelOf(l, w.Hwnd()) : nullptr;
      return top && top->Hwnd() != frameHwnd_;
    });
    if (!button) return std::nullopt;
    const UiWindow* top = TopLevelOf(l, button->Hwnd());
    const std::optional<QPoint> origin = top ? X().Origin(top->Xid()) : std::nullopt;
    if (!origin) return std::nullopt;
    return button->Rect().translated(*origin);
  }
};

TEST_P(StillPointerXreal, OneClickDocksThePanelWhoseButtonCameUnderTheStillPointer) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(WaitPlaced(false)) << "the order panel is not docked at the start";

  // Trade > account information floats the panel; the hand goes to its ▽ and clicks: docked.
  ASSERT_TRUE(ChooseMenu({"交易"}, {{"賬戶信息"}})) << "no account information in the Trade menu";
  std::optional<UiLayout> l = WaitPlaced(true);
  ASSERT_TRUE(l) << "the account information did not float the order panel";
  std::optional<QRect> button = DockButton(*l);
  ASSERT_TRUE(button) << "the floating panel shows no ▽";
  const QPoint hand = button->center();
  X().MoveTo(hand);
  Term().Layout();
  X().Press(1);
  Term().Layout();
  X().Release(1);
  ASSERT_TRUE(WaitPlaced(false)) << "the ▽ did not dock the panel";
  Term().Shot("1-docked");

  // F12 floats it again at the same place: its ▽ comes up under the hand, which stays where it is.
  X().Key("F12");
  l = WaitPlaced(true);
  ASSERT_TRUE(l) << "F12 did not float the panel";
  button = DockButton(*l);
  ASSERT_TRUE(button) << "the floating panel shows no ▽";
  ASSERT_TRUE(button->contains(hand)) << "the ▽ came up at " << button->x() << "," << button->y()
                                      << ", not under the pointer at " << hand.x() << "," << hand.y();
  Term().Shot("2-floated-under-the-hand");

  // One click where the hand is.
  X().Press(1);
  X().Release(1);
  EXPECT_TRUE(WaitPlaced(false)) << "one click on the ▽ under the still pointer did not dock the panel";
  Term().Shot("3-docked-by-one-click");
}

INSTANTIATE_TEST_SUITE_P(, StillPointerXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderAWindowManager" : "WithoutAWindowManager"; });

}  // namespace
}  // namespace xreal
