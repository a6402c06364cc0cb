// The order panel's dock host dies with the main view, before the frame's drag controller and its
// floating window end: under AddressSanitizer, whatever the panel went through (docked, floated,
// floated and docked by F12, a drag under way) the teardown in the frame's order reads and writes
// nothing of the dead host, the floating window's title buttons reach nothing afterwards, and the
// size of a window the panel floated in when the view went away is kept.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "platform/win/WinMessages.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/panes/PaneDrag.h"
#include "shell/panes/PaneManager.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"

namespace {

// The main view as the frame has it: a window of its own that holds the dock host as a member
// and is deleted once its window is gone.
struct TeardownView : CWnd {
  CPaneManager host;
};

struct TeardownCase {
  const char* name;
  // What the panel went through before the exit.
  std::function<void(CPaneManager& host, CPaneDragController& drag, HWND panel)> before;
  bool floatingAtExit;
};

void Command(CPaneManager& host, int command, HWND panel) {
  host.SendMessage(WM_PANE_COMMAND, WPARAM(command), LPARAM(panel));
  PumpMessages();
}

class PaneTeardownAsan : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("UserData/alice");
    CUserUsageHabit::Release();
  }
  void TearDown() override {
    CUserUsageHabit::Release();
    delete CConfig::GetInstance();
  }
  TempHome home;
};

TEST_F(PaneTeardownAsan, TheViewsHostGoesFirstAndNothingReachesItAfterwards) {
  const TeardownCase cases[] = {
      {"docked all along", [](CPaneManager&, CPaneDragController&, HWND) {}, false},
      {"floated", [](CPaneManager& host, CPaneDragController&, HWND) { Command(host, 1, nullptr); }, true},
      {"floated and docked",
       [](CPaneManager& host, CPaneDragController&, HWND panel) {
         Command(host, 1, nullptr);
         Command(host, 2, panel);
       },
       false},
      {"floated and docked twice",
       [](CPaneManager& host, CPaneDragController&, HWND panel) {
         for (int round = 0; round < 2; ++round) {
           Command(host, 1, nullptr);
           Command(host, 2, panel);
         }
       },
       false},
      {"a drag under way",
       [](CPaneManager& host, CPaneDragController& drag, HWND) {
         Command(host, 1, nullptr);
         drag.m_bDragging = TRUE;
       },
       true},
  };
  for (const TeardownCase& c : cases) {
    SCOPED_TRACE(c.name);
    CUserUsageHabit::GetInstance()->SetIndentFloatSize(1130, 420);
    auto frame = std::make_unique<CWnd>();
    auto drag = std::make_unique<CPaneDragController>();
    auto* view = new TeardownView;
    CWnd panel;
    ASSERT_TRUE(frame->CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 100, 50, 1400, 800, nullptr, 0));
    ASSERT_TRUE(view->CreateEx(0, nullptr, u"view", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1400, 800}, frame.get(), 1));
    ASSERT_TRUE(view->host.Create(view));
    view->host.MoveWindow(0, 560, 1400, 220);
    drag->Create(frame.get(), &view->host);
    ASSERT_TRUE(panel.CreateEx(0, nullptr, u"panel", WS_POPUP, 300, 300, 1200, 300, nullptr, 0));
    view->host.m_nState = CPaneManager::kStateFloating;
    Command(view->host, 2, panel.m_hWnd);
    c.before(view->host, *drag, panel.m_hWnd);
    ASSERT_EQ(view->host.GetState() == CPaneManager::kStateFloating, c.floatingAtExit);
    if (c.floatingAtExit) drag->m_floatWnd.SetWindowPos(nullptr, 200, 100, 1250, 460, SWP_NOZORDER);

    // The frame's teardown: the view (and the host in it) ends first...
    view->DestroyWindow();
    delete view;
    PumpMessages();
    if (c.floatingAtExit) {
      EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nIndentFloatWidth, 1250);
      EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nIndentFloatHeight, 460);
    }
    // ...a press on the floating window's title buttons meanwhile asks no host...
    if (drag->m_floatWnd.m_hWnd) {
      drag->m_floatWnd.SendMessage(CDragWnd::kDockMessage, 0, 0);
      drag->m_floatWnd.SendMessage(CDragWnd::kCloseMessage, 0, 0);
      PumpMessages();
    }
    // ...then the frame's own windows and members, the controller with its floating window.
    panel.DestroyWindow();
    frame->DestroyWindow();
    PumpMessages();
    drag.reset();
    frame.reset();
    PumpMessages();
  }
}

}  // namespace
