// Leaving the terminal once the order panel was floated by F12, the chart clicked, and the panel
// docked by F12 again, on a real X display under a window manager: by the System menu's exit and by
// the title bar's close button with its question answered, the program ends with status 0 (a
// teardown that touched the view's dock host after the view had gone crashed it here).
#include <gtest/gtest.h>

#include <string>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kExitPeriodListId = 5105;  // a chart's period list, above its drawing

enum class ExitRoad { kMenu, kCloseButton };

class ExitRoadsXreal : public XrealTest, public ::testing::WithParamInterface<ExitRoad> {
 protected:
  // Whether the order panel lies in a window of its own, settled on the screen.
  std::optional<UiLayout> WaitPanel(bool floating) {
    return Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* panel = OrderPanelWindow(now);
      const UiWindow* top = panel ? TopLevelOf(now, panel->Hwnd()) : nullptr;
      return top && top->Visible() && top->Xid() != 0 && (top->Hwnd() != frameHwnd_) == floating &&
             OnScreen(top->Xid());
    }, 30s);
  }
  // A click into the page's chart, below its period list.
  void ClickIntoChart() {
    std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) {
      return now.Find([](const UiWindow& w) { return w.Id() == kExitPeriodListId && w.Visible(); }) != nullptr;
    });
    ASSERT_TRUE(l) << "no chart on the first page";
    const UiWindow* period = l->Find([](const UiWindow& w) { return w.Id() == kExitPeriodListId && w.Visible(); });
    std::optional<QPoint> at = Term().Centre(*period);
    ASSERT_TRUE(at);
    X().Click(*at + QPoint(0, 200));
    ASSERT_TRUE(WaitInputTaken());
  }
};

TEST_P(ExitRoadsXreal, AfterAFloatAndADockByF12TheProgramEndsWithStatusZero) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(WaitPanel(false)) << "the order panel is not docked at the start";
  X().Key("F12");
  ASSERT_TRUE(WaitPanel(true)) << "F12 did not float the panel";
  ASSERT_NO_FATAL_FAILURE(ClickIntoChart());
  X().Key("F12");
  ASSERT_TRUE(WaitPanel(false)) << "F12 did not dock the panel again";
  Term().Shot("docked-again");

  if (GetParam() == ExitRoad::kMenu) {
    ASSERT_TRUE(ChooseMenu({QStringLiteral("系統")}, {{QStringLiteral("退出")}})) << "no exit in the System menu";
  } else {
    ASSERT_NO_FATAL_FAILURE(ExitWithThePointer());
  }
  const std::optional<int> status = Term().Process().WaitExit(60s);
  ASSERT_TRUE(status.has_value()) << "the program still runs after the exit";
  EXPECT_EQ(*status, 0) << "the program ended by signal " << (*status > 128 ? *status - 128 : 0);
}

INSTANTIATE_TEST_SUITE_P(Roads, ExitRoadsXreal, ::testing::Values(ExitRoad::kMenu, ExitRoad::kCloseButton),
                         [](const ::testing::TestParamInfo<ExitRoad>& info) {
                           return std::string(info.param == ExitRoad::kMenu ? "SystemMenu" : "TitleBarClose");
                         });

}  // namespace
}  // namespace xreal
