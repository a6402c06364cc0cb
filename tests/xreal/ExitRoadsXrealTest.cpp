// Leaving the terminal once the order panel was floated by F12, the chart clicked, and the panel
// docked by F12 again, on a real X display under a window manager: by the System menu's exit, by
// the title bar's close button and by the window manager's close, each with its leave question
// answered, and by the exit of the tray icon's menu (on a notification area of the test's own),
// the program ends with status 0 (a teardown that touched the view's dock host after the view had
// gone crashed it here). In the sanitizer build these are the asan-exit label: the whole program
// instrumented, any report fails them.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <memory>
#include <string>

#include "TrayHost.h"
#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kExitPeriodListId = 5105;  // a chart's period list, above its drawing

enum class ExitRoad { kMenu, kCloseButton, kWindowManagerClose, kTray };

// The order panel floated by F12, the chart clicked, and the panel docked by F12 again.
class FloatAndDock : public XrealTest {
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
  // The program ends by itself with status 0 and, in a sanitizer build, with no report: the
  // sanitizers' options of that build (the asan-exit label) end it with another status on a report,
  // and the report is shown here.
  void ExpectCleanEnd() {
    const std::optional<int> status = Term().Process().WaitExit(60s);
    ASSERT_TRUE(status.has_value()) << "the program still runs after the exit";
    const std::string report = Term().SanitizerReport();
    EXPECT_TRUE(report.empty()) << "the sanitizer reported:\n" << report;
    EXPECT_EQ(*status, 0) << (*status > 128 ? "the program ended by signal " + std::to_string(*status - 128)
                                            : "the program ended with status " + std::to_string(*status));
  }
  void FloatAndDockByF12() {
    ASSERT_TRUE(WaitPanel(false)) << "the order panel is not docked at the start";
    X().Key("F12");
    ASSERT_TRUE(WaitPanel(true)) << "F12 did not float the panel";
    ASSERT_NO_FATAL_FAILURE(ClickIntoChart());
    X().Key("F12");
    ASSERT_TRUE(WaitPanel(false)) << "F12 did not dock the panel again";
    Term().Shot("docked-again");
  }
};

class ExitRoadsXreal : public FloatAndDock, public ::testing::WithParamInterface<ExitRoad> {};

TEST_P(ExitRoadsXreal, AfterAFloatAndADockByF12TheProgramEndsWithStatusZero) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  // The tray is there before the program starts, as a panel is on a desktop.
  std::unique_ptr<TrayHost> tray;
  if (GetParam() == ExitRoad::kTray) {
    tray = std::make_unique<TrayHost>(X().Name(), QRect(X().Width() - 40, X().Height() - 40, 32, 32));
    std::string why;
    ASSERT_TRUE(tray->Start(&why)) << why;
  }
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(FloatAndDockByF12());

  if (GetParam() == ExitRoad::kMenu) {
    ASSERT_TRUE(ChooseMenu({QStringLiteral("系統")}, {{QStringLiteral("退出")}})) << "no exit in the System menu";
  } else if (GetParam() == ExitRoad::kCloseButton) {
    ASSERT_NO_FATAL_FAILURE(ExitWithThePointer());
  } else if (GetParam() == ExitRoad::kWindowManagerClose) {
    // The window manager's close (Alt+F4) asks the same leave question (titled 退出); its OK by the
    // pointer.
    constexpr int kOk = 1, kCancel = 2;
    X().Chord("Alt_L", "F4");
    const auto ok = [&](const UiLayout& now) {
      return now.Find([&](const UiWindow& w) {
        const UiWindow* box = w.Id() == kOk && w.Visible() && w.Child() ? now.ByHwnd(w.Parent()) : nullptr;
        const UiWindow* cancel = box ? now.Control(w.Parent(), kCancel) : nullptr;
        return box && box->Hwnd() != frameHwnd_ && box->Text() == QStringLiteral("退出") && cancel && cancel->Visible() &&
               box->Xid() && OnScreen(box->Xid());
      });
    };
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return ok(now) != nullptr; }, 20s);
    ASSERT_TRUE(l) << "the window manager's close asked nothing";
    // A person clicks OK once the box stands where the window manager put it.
    ASSERT_TRUE(WaitManagerSettled());
    l = Term().WaitFor([&](const UiLayout& now) { return ok(now) != nullptr; }, 20s);
    ASSERT_TRUE(l) << "the leave question went before its OK was clicked";
    const std::optional<QPoint> at = Term().Centre(*ok(*l));
    ASSERT_TRUE(at);
    X().Click(*at);
  } else {
    std::optional<QRect> icon;
    for (const auto until = std::chrono::steady_clock::now() + testwait::Budget(20s);
         !(icon = tray->IconArea()) && std::chrono::steady_clock::now() < until;)
      Term().Layout();  // the program's answer paces the watch
    ASSERT_TRUE(icon) << "the program put no icon into the tray";
    // The icon's menu opens by the right button; its exit asks nothing more.
    X().Click(icon->center(), 3);
    // Its entries are drawn by the program (a picture and a word each), the exit the last of them.
    std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) {
      return now.popups.size() == 1 && now.popups[0].toObject()["items"].toArray().size() >= 2;
    }, 20s);
    ASSERT_TRUE(l) << "the tray icon's menu did not open";
    Term().Shot("tray-menu");
    const QJsonObject menu = l->popups[0].toObject();
    const QJsonObject exit = menu["items"].toArray().last().toObject()["rect"].toObject();
    const std::optional<QPoint> origin = X().Origin(menu["xid"].toString().toULong());
    ASSERT_TRUE(origin);
    X().Click(*origin + QPoint(exit["x"].toInt() + exit["w"].toInt() / 2, exit["y"].toInt() + exit["h"].toInt() / 2));
  }
  ExpectCleanEnd();
}

INSTANTIATE_TEST_SUITE_P(Roads, ExitRoadsXreal, ::testing::Values(ExitRoad::kMenu, ExitRoad::kCloseButton, ExitRoad::kWindowManagerClose,
                                                           ExitRoad::kTray),
                         [](const ::testing::TestParamInfo<ExitRoad>& info) {
                           switch (info.param) {
                             case ExitRoad::kMenu: return std::string("SystemMenu");
                             case ExitRoad::kCloseButton: return std::string("TitleBarClose");
                             case ExitRoad::kWindowManagerClose: return std::string("WindowManagerClose");
                             case ExitRoad::kTray: break;
                           }
                           return std::string("TrayMenu");
                         });

// The broker's connection breaks after the float and the dock: the terminal goes back to its login
// window (the frame hidden, its pages kept). From there the user leaves at once by the login
// window's close, or logs in again and leaves by the System menu: either way the program ends with
// status 0.
enum class AfterReLogin { kCloseLoginWindow, kLogInAgainThenMenu };

class ExitAfterReLoginXreal : public FloatAndDock, public ::testing::WithParamInterface<AfterReLogin> {
 protected:
  std::optional<std::vector<std::string>> BrokerProgramArgs() const override {
    return std::vector<std::string>{"--seed", "11"};
  }
  // The login window back, its button ready, the frame gone from the screen.
  std::optional<UiLayout> WaitLoginBack() {
    return Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* login = now.ByHwnd(loginHwnd_);
      const UiWindow* button = now.Control(loginHwnd_, kLoginButtonId);
      const UiWindow* frame = now.ByHwnd(frameHwnd_);
      return login && login->Visible() && button && button->Visible() && button->Enabled() && OnScreen(login->Xid()) &&
             (!frame || !frame->Visible());
    }, 60s);
  }
};

TEST_P(ExitAfterReLoginXreal, TheProgramEndsWithStatusZero) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(FloatAndDockByF12());
  BrkProgram().Kill();
  ASSERT_TRUE(WaitLoginBack()) << "the login window did not come back when the broker went away";
  Term().Shot("login-again");
  if (GetParam() == AfterReLogin::kCloseLoginWindow) {
    // The login window's Escape is its cancel: the program ends.
    X().Key("Escape");
  } else {
    std::string why;
    ASSERT_TRUE(BrkProgram().Start(&why)) << why;
    ASSERT_NO_FATAL_FAILURE(TypePassword("demo123"));
    X().Key("Return");
    ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not come back";
    ASSERT_TRUE(ChooseMenu({QStringLiteral("系統")}, {{QStringLiteral("退出")}})) << "no exit in the System menu";
  }
  ExpectCleanEnd();
}

INSTANTIATE_TEST_SUITE_P(Roads, ExitAfterReLoginXreal,
                         ::testing::Values(AfterReLogin::kCloseLoginWindow, AfterReLogin::kLogInAgainThenMenu),
                         [](const ::testing::TestParamInfo<AfterReLogin>& info) {
                           return std::string(info.param == AfterReLogin::kCloseLoginWindow ? "LoginWindowClosed"
                                                                                            : "LoggedInAgainThenMenu");
                         });

}  // namespace
}  // namespace xreal
