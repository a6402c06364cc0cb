// The order panel's dock host, floating window and drag controller over a test panel (a pop-up
// with a 30-pixel title strip): the 0x66C command table, closing, a scripted drag on the strip,
// the snap into the work area, the floating window's messages and sizes, the docking indicators'
// places and the pictures of the three windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "core/UserUsageHabit.h"
#include "marketdata/State.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/WinMessages.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/WndHarness.h"
#include "platform/wire/MarketRecords.h"
#include "shell/panes/PaneDrag.h"
#include "shell/panes/PaneManager.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"

namespace {

// The host with the view's bottom pane height recorded.
class PaneDockHost : public CPaneManager {
 public:
  std::vector<int> heights;

 protected:
  void SetViewBottomHeight(int height) override {
    heights.push_back(height);
    CPaneManager::SetViewBottomHeight(height);
  }
};

// The panel: hears where it is (0x401 kind 133); its strip is a 30-pixel child along the top.
class PaneDockPanel : public CWnd {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == kDataChangeMessage && wParam == CPaneManager::kPlacementKind) placements.push_back(int(lParam));
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<int> placements;
  CWnd strip;
};

// The controller with the work area the test sets.
class PaneDockController : public CPaneDragController {
 public:
  RECT work{0, 0, 1600, 900};

 protected:
  void GetWorkArea(RECT* out) const override { *out = work; }
};

class PaneDockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("UserData/alice");
    CUserUsageHabit::Release();
    ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE, 100, 50, 1400, 800, nullptr, 0));
    ASSERT_TRUE(view.CreateEx(0, nullptr, u"view", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1400, 800}, &frame, 1));
    ASSERT_TRUE(host.Create(&view));
    host.MoveWindow(0, 560, 1400, 220);
    drag.Create(&frame, &host);
    ASSERT_EQ(host.m_pFloatWnd, &drag.m_floatWnd);
    ASSERT_TRUE(panel.CreateEx(0, nullptr, u"panel", WS_POPUP, 300, 300, 1200, 300, nullptr, 0));
    ASSERT_TRUE(panel.strip.CreateEx(0, nullptr, u"strip", WS_CHILD | WS_VISIBLE, RECT{0, 0, 1200, 30}, &panel, 2));
    PumpMessages();
  }
  void TearDown() override {
    panel.DestroyWindow();
    drag.m_floatWnd.DestroyWindow();
    host.DestroyWindow();
    frame.DestroyWindow();
    PumpMessages();
    CUserUsageHabit::Release();
    delete CConfig::GetInstance();
  }
  // Sends a command as its callers post it and lets what it posted run.
  void Command(int command, HWND with) {
    EXPECT_EQ(host.SendMessage(WM_PANE_COMMAND, WPARAM(command), LPARAM(with)), 1);
    PumpMessages();
  }
  // The panel floated by the strip's float command, its window placed at (200, 100), 1200 x 400.
  CDragWnd& FloatAt1200x400() {
    Dock();
    Command(1, nullptr);
    drag.m_floatWnd.SetWindowPos(nullptr, 200, 100, 1200, 400, SWP_NOZORDER);
    PumpMessages();
    return drag.m_floatWnd;
  }
  void Dock() {
    host.m_nState = CPaneManager::kStateFloating;
    Command(2, panel.m_hWnd);
    panel.placements.clear();
    host.heights.clear();
  }
  // A mouse message of the strip (or another window) at a screen point.
  BOOL Mouse(UINT message, POINT screen, HWND on = nullptr, bool button = true) {
    MSG m{};
    m.hwnd = on ? on : panel.strip.m_hWnd;
    m.message = message;
    m.wParam = button ? MK_LBUTTON : 0;
    m.pt = screen;
    const BOOL answer = drag.OnMouseMessage(&m, panel.strip.m_hWnd);
    PumpMessages();
    return answer;
  }
  POINT StripPoint(int x, int y) {
    POINT p{x, y};
    panel.strip.ClientToScreen(&p);
    return p;
  }

  TempHome home;
  CWnd frame, view;
  PaneDockHost host;
  PaneDockController drag;
  PaneDockPanel panel;
};

TEST_F(PaneDockTest, TheCommandTableMovesThePanelAndTheStates) {
  CDragWnd& floating = drag.m_floatWnd;
  // Dock from floating: in the host, floating window hidden, height by the compact flag.
  host.m_nState = CPaneManager::kStateFloating;
  host.m_nCollapsed = 0;
  floating.m_bCompact = TRUE;  // taken over: the previous state was floating
  Command(2, panel.m_hWnd);
  EXPECT_EQ(host.m_nCollapsed, 1);
  EXPECT_EQ(host.GetPreviousState(), 1);
  EXPECT_EQ(host.GetState(), 2);
  EXPECT_EQ(host.GetContent(), panel.m_hWnd);
  EXPECT_EQ(::GetParent(panel.m_hWnd), host.m_hWnd);
  EXPECT_EQ(host.heights, std::vector<int>{220});
  EXPECT_EQ(panel.placements, std::vector<int>{2});
  EXPECT_FALSE(floating.IsWindowVisible());
  // The floating window's next rectangle: at the panel's place, of the user's floating size (the
  // panel never was in the floating window).
  const RECT saved = host.m_rcSaved;
  EXPECT_EQ(saved.left, 300);
  EXPECT_EQ(saved.right - saved.left, 1130);
  EXPECT_EQ(saved.bottom - saved.top, 320);
  // A second dock while one is docked is ignored (the state still moves).
  Command(2, panel.m_hWnd);
  EXPECT_EQ(host.heights, (std::vector<int>{220}));

  // Float: the docked panel goes to the floating window with that rectangle, raised to the
  // window's normal minimum height, the view's bottom pane height 0, and the host's compact flag
  // passes to the window (the previous state was docked).
  host.heights.clear();
  panel.placements.clear();
  host.m_nCollapsed = 0;
  Command(1, nullptr);
  EXPECT_EQ(host.GetState(), 1);
  EXPECT_EQ(host.GetContent(), nullptr);
  EXPECT_EQ(floating.m_hContent, panel.m_hWnd);
  EXPECT_EQ(::GetParent(panel.m_hWnd), floating.m_hWnd);
  EXPECT_TRUE(floating.IsWindowVisible());
  EXPECT_EQ(floating.m_bCompact, FALSE);
  EXPECT_EQ(host.heights, std::vector<int>{0});
  EXPECT_EQ(panel.placements, std::vector<int>{1});
  CRect window;
  floating.GetWindowRect(&window);
  EXPECT_EQ(window.Width(), 1130);
  EXPECT_EQ(window.Height(), 420);
  // A float with nothing docked and no panel given changes nothing but the state.
  Command(1, nullptr);
  EXPECT_EQ(floating.m_hContent, panel.m_hWnd);
  EXPECT_EQ(host.GetPreviousState(), 1);

  // Dock from floating takes the window's compact flag (previous state floating).
  floating.m_bCompact = TRUE;
  host.heights.clear();
  Command(2, panel.m_hWnd);
  EXPECT_EQ(host.m_nCollapsed, 1);
  EXPECT_EQ(host.heights, std::vector<int>{220});
  EXPECT_EQ(floating.m_hContent, nullptr);

  // 180 keeps the state; an unknown command still moves it.
  Command(CPaneManager::kCommandSkinChanged, nullptr);
  EXPECT_EQ(host.GetState(), 2);
  Command(7, nullptr);
  EXPECT_EQ(host.GetPreviousState(), 2);
  EXPECT_EQ(host.GetState(), 7);
}

// A float with nothing docked (the panel reopened floating, or a start with the panel left
// floating): the given panel goes to the floating window at its place, of the user's floating
// size, which the panel's compact layout lets be as low as 320; a screen smaller than the
// smallest size bounds it.
TEST_F(PaneDockTest, AFloatWithoutADockedPanelTakesTheGivenPanelAtItsPlace) {
  CDragWnd& floating = drag.m_floatWnd;
  const RECT large{0, 0, 1600, 900}, small{0, 0, 1024, 640};
  struct Row {
    const char* name;
    int stateBefore;
    int collapsed;  // the panel's compact layout, as the host keeps it
    CSize saved;    // the user's floating size
    RECT work;
    CSize window;
  } rows[] = {
      {"reopened floating", CPaneManager::kStateClosed, 1, {1130, 320}, large, {1130, 320}},
      {"a start, the panel left floating", CPaneManager::kStateDocked, 1, {1130, 320}, large, {1130, 320}},
      {"a start, a larger size", CPaneManager::kStateDocked, 1, {1200, 500}, large, {1200, 500}},
      {"a start, the normal layout", CPaneManager::kStateDocked, 0, {1130, 320}, large, {1130, 420}},
      {"a start on a small screen", CPaneManager::kStateDocked, 1, {1130, 320}, small, {1024, 320}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    drag.work = row.work;
    floating.DetachContent();
    host.m_nState = row.stateBefore;
    host.m_nCollapsed = row.collapsed;
    floating.m_bCompact = !row.collapsed;  // whatever the window last had
    CUserUsageHabit::GetInstance()->SetIndentFloatSize(row.saved.cx, row.saved.cy);

    Command(1, panel.m_hWnd);

    EXPECT_EQ(floating.m_hContent, panel.m_hWnd);
    EXPECT_TRUE(floating.IsWindowVisible());
    if (&row == rows) { EXPECT_EQ(host.m_rcSaved.left, 300); }  // where the panel was
    EXPECT_TRUE(host.heights.empty());
    CRect window;
    floating.GetWindowRect(&window);
    EXPECT_EQ(window.Size(), row.window);
  }
}

TEST_F(PaneDockTest, ClosingStoresThePanelClosedFlagOnceAndUndocksADockedPanel) {
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  struct Row {
    int net;
    int closedBefore;
    int closedAfter;
    int stored;
  };
  const Row rows[] = {{1, 0, 1, 1}, {3, 0, 1, 1}, {2, 0, 0, 0}, {1, 1, 1, 0}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.net * 10 + row.closedBefore);
    CState::GetInstance()->ChangeNetState(NetStateRecord{row.net, 1, 0});
    SetUserSettingInt(u"IndentInfo", u"ClosePane", 0);
    habit->m_nIndentClosed = row.closedBefore;
    Dock();
    Command(1, nullptr);
    ASSERT_TRUE(drag.m_floatWnd.IsWindowVisible());
    Command(3, nullptr);
    EXPECT_EQ(host.GetState(), 3);
    EXPECT_FALSE(drag.m_floatWnd.IsWindowVisible());
    EXPECT_EQ(drag.m_floatWnd.m_hContent, nullptr);
    EXPECT_EQ(habit->m_nIndentClosed, row.closedAfter);
    EXPECT_EQ(GetUserSettingInt(u"IndentInfo", u"ClosePane", 0), row.stored);
    // A refused show of the closed window stays refused.
    drag.m_floatWnd.ShowWindow(SW_SHOW);
    PumpMessages();
    EXPECT_FALSE(drag.m_floatWnd.IsWindowVisible());
  }
  // Closing while docked tells the panel and undocks it.
  Dock();
  Command(3, nullptr);
  EXPECT_EQ(panel.placements, std::vector<int>{3});
  EXPECT_EQ(host.GetContent(), nullptr);
  EXPECT_EQ(host.heights, std::vector<int>{0});
}

TEST_F(PaneDockTest, DraggingTheStripTearsThePanelOffAndTheBandDocksIt) {
  Dock();
  host.ShowWindow(SW_SHOW);
  drag.PlaceDockIndicators();
  const POINT press = StripPoint(600, 15);
  EXPECT_EQ(Mouse(WM_LBUTTONDOWN, press), TRUE);
  ASSERT_TRUE(drag.m_bDragging);
  EXPECT_EQ(::GetCapture(), drag.m_floatWnd.m_hWnd);
  // The grab point is the press scaled from the host to the floating window.
  CRect hostRect, floatRect;
  host.GetWindowRect(&hostRect);
  drag.m_floatWnd.GetWindowRect(&floatRect);
  EXPECT_EQ(drag.m_grab.x, (press.x - hostRect.left) * floatRect.Width() / hostRect.Width());
  EXPECT_EQ(drag.m_grab.y, (press.y - hostRect.top) * floatRect.Height() / hostRect.Height());
  // Three pixels keep it docked, and the band does not show while it is.
  Mouse(WM_MOUSEMOVE, POINT{press.x + 3, press.y - 3});
  EXPECT_EQ(host.GetContent(), panel.m_hWnd);
  EXPECT_FALSE(drag.m_aimWnd.IsWindowVisible());
  // The fourth floats it.
  Mouse(WM_MOUSEMOVE, POINT{press.x + 4, press.y});
  EXPECT_EQ(host.GetState(), 1);
  EXPECT_EQ(drag.m_floatWnd.m_hContent, panel.m_hWnd);
  host.ShowWindow(SW_HIDE);  // the view hides its empty bottom pane
  // Moving on: the window follows the pointer less the grab point, the band shows.
  const POINT away{500, 300};
  Mouse(WM_MOUSEMOVE, away);
  drag.m_floatWnd.GetWindowRect(&floatRect);
  EXPECT_EQ(floatRect.left, away.x - drag.m_grab.x);
  EXPECT_EQ(floatRect.top, away.y - drag.m_grab.y);
  EXPECT_TRUE(drag.m_aimWnd.IsWindowVisible());
  EXPECT_FALSE(drag.m_shadowWnd.IsWindowVisible());
  // Over the band: the preview shows once.
  CRect band;
  drag.m_aimWnd.GetWindowRect(&band);
  const POINT over = band.CenterPoint();
  Mouse(WM_MOUSEMOVE, over);
  EXPECT_TRUE(drag.m_shadowWnd.IsWindowVisible());
  EXPECT_TRUE(drag.m_bOverBand);
  EXPECT_TRUE(RenderWindowToPng(&drag.m_aimWnd, std::string(VRM2_TEST_OUTPUT_DIR) + "/pane-dock-band.png"));
  EXPECT_TRUE(RenderWindowToPng(&drag.m_shadowWnd, std::string(VRM2_TEST_OUTPUT_DIR) + "/pane-dock-preview.png"));
  // Released over the band: docked, both indicators hidden, capture gone.
  Mouse(WM_LBUTTONUP, over, drag.m_floatWnd.m_hWnd);
  EXPECT_FALSE(drag.m_bDragging);
  EXPECT_EQ(host.GetState(), 2);
  EXPECT_EQ(host.GetContent(), panel.m_hWnd);
  EXPECT_FALSE(drag.m_aimWnd.IsWindowVisible());
  EXPECT_FALSE(drag.m_shadowWnd.IsWindowVisible());
  EXPECT_NE(::GetCapture(), drag.m_floatWnd.m_hWnd);

  // Released elsewhere: only the indicators go.
  host.ShowWindow(SW_SHOW);
  Mouse(WM_LBUTTONDOWN, StripPoint(600, 15));
  Mouse(WM_MOUSEMOVE, StripPoint(620, 15));
  host.ShowWindow(SW_HIDE);
  Mouse(WM_MOUSEMOVE, POINT{500, 300});
  EXPECT_TRUE(drag.m_aimWnd.IsWindowVisible());
  Mouse(WM_LBUTTONUP, POINT{500, 300}, drag.m_floatWnd.m_hWnd);
  EXPECT_EQ(host.GetState(), 1);
  EXPECT_FALSE(drag.m_aimWnd.IsWindowVisible());
  // A press on another window starts nothing; a move with the button up ends a drag whose
  // button-up was lost.
  Mouse(WM_LBUTTONDOWN, POINT{500, 300}, frame.m_hWnd);
  EXPECT_FALSE(drag.m_bDragging);
}

TEST_F(PaneDockTest, ADragWhoseButtonUpWasLostEndsOnTheNextMoveWithoutTheButton) {
  Dock();
  host.ShowWindow(SW_SHOW);
  Mouse(WM_LBUTTONDOWN, StripPoint(600, 15));
  Mouse(WM_MOUSEMOVE, StripPoint(620, 15));
  ASSERT_TRUE(drag.m_bDragging);
  Mouse(WM_MOUSEMOVE, POINT{500, 300}, drag.m_floatWnd.m_hWnd, false);
  EXPECT_FALSE(drag.m_bDragging);
  EXPECT_NE(::GetCapture(), drag.m_floatWnd.m_hWnd);
}

TEST(PaneDockSnap, AWindowDraggedOffTheWorkAreaIsPulledBack) {
  const RECT work{0, 0, 1600, 900};
  struct Row {
    RECT in, out;
  };
  const Row rows[] = {
      {{100, 890, 1100, 1190}, {100, 870, 1100, 1170}},     // top + 10 at the bottom
      {{100, 900, 1100, 1200}, {100, 870, 1100, 1170}},
      {{-990, 100, 10, 400}, {-985, 100, 15, 400}},         // right - 10 at the left
      {{1590, 100, 2590, 400}, {1585, 100, 2585, 400}},     // left + 10 at the right
      {{100, 100, 1100, 400}, {100, 100, 1100, 400}},       // inside: unchanged
      {{-989, 100, 11, 400}, {-989, 100, 11, 400}},
  };
  for (const Row& row : rows) {
    const RECT r = CPaneDragController::SnapToWorkArea(row.in, work);
    EXPECT_EQ(r.left, row.out.left) << row.in.left << "," << row.in.top;
    EXPECT_EQ(r.top, row.out.top) << row.in.left << "," << row.in.top;
    EXPECT_EQ(r.right, row.out.right) << row.in.left << "," << row.in.top;
    EXPECT_EQ(r.bottom, row.out.bottom) << row.in.left << "," << row.in.top;
  }
}

// The floating window's edges: its top and bottom size it, its sides and corners answer nothing;
// below the top edge its title strip moves it.
TEST_F(PaneDockTest, TheFloatingWindowIsSizedThroughItsTopAndBottomEdgesOnly) {
  CDragWnd& floating = FloatAt1200x400();
  struct Row {
    const char* name;
    POINT at;  // in the window
    LRESULT expected;
  };
  const Row rows[] = {
      {"top edge", {600, 1}, HTTOP},
      {"bottom edge", {600, 398}, HTBOTTOM},
      {"left edge", {1, 200}, HTNOWHERE},
      {"right edge", {1198, 200}, HTNOWHERE},
      {"top left corner", {1, 1}, HTNOWHERE},
      {"bottom right corner", {1198, 398}, HTNOWHERE},
      {"title strip", {600, 10}, HTCAPTION},
      {"panel", {600, 200}, HTCLIENT},
  };
  for (const Row& row : rows) {
    POINT p = row.at;
    floating.ClientToScreen(&p);
    EXPECT_EQ(floating.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y)), row.expected) << row.name;
  }
}

TEST_F(PaneDockTest, TheFloatingWindowsCaptionButtonsSizesAndStoredSize) {
  CDragWnd& floating = FloatAt1200x400();
  CRect client;
  floating.GetClientRect(&client);
  // The caption band answers HTCAPTION.
  POINT inBand{100, 10}, below{100, 40};
  floating.ClientToScreen(&inBand);
  floating.ClientToScreen(&below);
  EXPECT_EQ(floating.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(inBand.x, inBand.y)), HTCAPTION);
  EXPECT_NE(floating.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(below.x, below.y)), HTCAPTION);
  // The panel and the buttons.
  CRect r;
  panel.GetWindowRect(&r);
  floating.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(3, 30, client.Width() - 3, client.Height()));
  floating.m_btnClose.GetWindowRect(&r);
  floating.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(client.Width() - 31, 6, client.Width() - 3, 28));
  floating.m_btnDock.GetWindowRect(&r);
  floating.ScreenToClient(&r);
  EXPECT_EQ(r, CRect(client.Width() - 64, 6, client.Width() - 36, 28));
  // Minimum tracking sizes.
  MINMAXINFO info{};
  floating.m_bCompact = TRUE;
  floating.SendMessage(WM_GETMINMAXINFO, 0, LPARAM(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 1130);
  EXPECT_EQ(info.ptMinTrackSize.y, 320);
  floating.m_bCompact = FALSE;
  floating.SendMessage(WM_GETMINMAXINFO, 0, LPARAM(&info));
  EXPECT_EQ(info.ptMinTrackSize.y, 420);
  EXPECT_TRUE(RenderWindowToPng(&floating, std::string(VRM2_TEST_OUTPUT_DIR) + "/pane-dock-floating.png"));

  // The frame adds its border and the 30-pixel title band around the panel.
  int w = -1, h = -1;
  GetFloatFrameExtent(&w, &h);
  CRect window;
  floating.GetWindowRect(&window);
  EXPECT_EQ(w, window.Width() - client.Width());
  EXPECT_EQ(h, window.Height() - client.Height() + 30);

  // The dock button asks to dock (floating); the close button to close.
  floating.SendMessage(CDragWnd::kDockMessage, 0, 0);
  PumpMessages();
  EXPECT_EQ(host.GetState(), 2);
  EXPECT_EQ(host.GetContent(), panel.m_hWnd);
  floating.SendMessage(CDragWnd::kDockMessage, 0, 0);
  PumpMessages();
  EXPECT_EQ(host.GetState(), 1);
  floating.SendMessage(CDragWnd::kCloseMessage, 0, 0);
  PumpMessages();
  EXPECT_EQ(host.GetState(), 3);

  // Destroyed while floating: its size is stored (the habit raises it to 1130 x 320 at least).
  host.m_nState = CPaneManager::kStateFloating;
  floating.SetWindowPos(nullptr, 0, 0, 1300, 500, SWP_NOMOVE | SWP_NOZORDER);
  floating.DestroyWindow();
  EXPECT_EQ(GetUserSettingInt(u"IndentInfo", u"FloatWidth", 0), 1300);
  EXPECT_EQ(GetUserSettingInt(u"IndentInfo", u"FloatHeight", 0), 500);
  GetFloatFrameExtent(&w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
}

// The floating window's title buttons pressed where its sizing border lies: the ×'s right column
// at the window's right edge, and both buttons raised to the window's top edge (where the main
// frame's caption buttons stand), pressed on their top pixels. The press is the button's (▽ docks
// the panel, × closes it), never the border's; the top edge beside them still sizes the window.
TEST_F(PaneDockTest, TheFloatingWindowsTitleButtonsTakeTheirPressesOnItsSizingBorder) {
  enum class Pressed { kDock, kClose, kEdge };
  const struct Row {
    const char* name;
    bool raised;     // the buttons moved to the window's top edge
    Pressed pressed;
    POINT at;        // in the button (the edge: in the window, left of the buttons)
    int state;       // the host's state after the click
  } rows[] = {
      {"×, its right column on the right edge", false, Pressed::kClose, {27, 4}, CPaneManager::kStateClosed},
      {"▽ raised, its top pixel", true, Pressed::kDock, {14, 0}, CPaneManager::kStateDocked},
      {"× raised, its top pixel", true, Pressed::kClose, {14, 0}, CPaneManager::kStateClosed},
      {"× raised, its top right pixel in the window's corner", true, Pressed::kClose, {27, 0}, CPaneManager::kStateClosed},
      {"the top edge beside the buttons", true, Pressed::kEdge, {600, 0}, CPaneManager::kStateFloating},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CDragWnd& floating = FloatAt1200x400();
    ASSERT_EQ(host.GetState(), CPaneManager::kStateFloating);
    CRect client;
    floating.GetClientRect(&client);
    if (row.raised) {
      floating.m_btnClose.MoveWindow(client.Width() - 28, 0, 28, 22);
      floating.m_btnDock.MoveWindow(client.Width() - 61, 0, 28, 22);
    }
    CWnd& on = row.pressed == Pressed::kDock ? static_cast<CWnd&>(floating.m_btnDock)
               : row.pressed == Pressed::kClose ? static_cast<CWnd&>(floating.m_btnClose)
                                                : static_cast<CWnd&>(floating);
    input::Move(on.m_hWnd, row.at.x, row.at.y);
    input::Click(on.m_hWnd, row.at.x, row.at.y);
    PumpMessages();
    EXPECT_EQ(host.GetState(), row.state);
  }
}

// The floating panel's list holds the keyboard and the trader clicks ▽: the panel docks, and the
// list keeps the keyboard (the title's buttons take none).
TEST_F(PaneDockTest, TheDockButtonLeavesTheKeyboardInThePanel) {
  CDragWnd& floating = FloatAt1200x400();
  CWnd list;
  ASSERT_TRUE(list.CreateEx(0, nullptr, u"list", WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{10, 40, 600, 200}, &panel, 3));
  floating.SetForegroundWindow();
  PumpMessages();
  list.SetFocus();
  PumpMessages();
  ASSERT_EQ(::GetFocus(), list.m_hWnd);
  CRect button;
  floating.m_btnDock.GetClientRect(&button);
  input::Move(floating.m_btnDock.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
  input::Click(floating.m_btnDock.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
  PumpMessages();
  ASSERT_EQ(host.GetState(), CPaneManager::kStateDocked);
  ASSERT_EQ(host.GetContent(), panel.m_hWnd);
  EXPECT_EQ(::GetFocus(), list.m_hWnd);
  list.DestroyWindow();
}

// Floating and docking again and again: the floating window comes back at the size it had (the
// panel inside it is smaller by the title band, and taking the panel's size lost that much at
// every round), never below its smallest size; the user's size is kept for the next start.
TEST_F(PaneDockTest, FloatingAndDockingKeepTheFloatingWindowsSize) {
  CDragWnd& floating = drag.m_floatWnd;
  Dock();
  floating.m_bCompact = TRUE;
  host.m_nCollapsed = 1;
  std::vector<CSize> sizes;
  for (int round = 0; round < 4; ++round) {
    Command(1, nullptr);
    ASSERT_EQ(floating.m_hContent, panel.m_hWnd);
    CRect window;
    floating.GetWindowRect(&window);
    sizes.push_back(window.Size());
    if (round == 1) {
      // The user makes it taller (the test's screen is not wider than 1130); the rounds after
      // keep that.
      floating.SetWindowPos(nullptr, 0, 0, 1130, 450, SWP_NOMOVE | SWP_NOZORDER);
      PumpMessages();
    }
    // The ▽ clicked.
    floating.m_btnDock.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    floating.m_btnDock.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    floating.m_btnDock.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    PumpMessages();
    ASSERT_EQ(host.GetState(), CPaneManager::kStateDocked) << "round " << round;
    ASSERT_EQ(host.GetContent(), panel.m_hWnd);
  }
  EXPECT_EQ(sizes, (std::vector<CSize>{{1130, 320}, {1130, 320}, {1130, 450}, {1130, 450}}));
  EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nIndentFloatHeight, 450);
  EXPECT_EQ(GetUserSettingInt(u"IndentInfo", u"FloatHeight", 0), 450);
}

// The floating window's title reads whole in every language, English's longer words included,
// and stays clear of the title buttons.
TEST_F(PaneDockTest, TheFloatingWindowsTitleReadsWholeInEveryLanguage) {
  CDragWnd& floating = FloatAt1200x400();
  const struct {
    int language;
    const char* folder;
    std::u16string title;
  } cases[] = {{0, "langGB", u"订单与持仓"}, {1, "langBig5", u"訂單與持倉"}, {2, "langEn", u"Orders and positions"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    home.Write(std::string("lang/") + c.folder + "/lexora.txt", "63503\t" + CString(c.title).ToUtf8() + "\n");
    CTextRes::DestroyInstance();
    CTextRes::GetInstance()->SetLangType(c.language);
    std::vector<DrawTextCall> calls;
    SetDrawTextHook([&](HDC, const DrawTextCall& call) { calls.push_back(call); });
    floating.Invalidate(FALSE);
    EXPECT_TRUE(RenderWindowToPng(&floating, std::string(VRM2_TEST_OUTPUT_DIR) + "/pane-dock-floating-" + c.folder + ".png"));
    SetDrawTextHook(nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, c.title);
    // The title's ink, in its own font, fits its box; the box ends before the dock button.
    CClientDC dc(&floating);
    CFont font;
    font.CreateFontIndirect(&calls[0].font);
    CFont* old = dc.SelectObject(&font);
    const int width = int(dc.GetTextExtent(CString(c.title)).cx);
    dc.SelectObject(old);
    const CRect box(calls[0].rect);
    EXPECT_GE(box.Width(), width) << "the title is cut";
    CRect dock;
    floating.m_btnDock.GetWindowRect(&dock);
    floating.ScreenToClient(&dock);
    EXPECT_LE(box.right, dock.left);
  }
  CTextRes::DestroyInstance();
}

TEST_F(PaneDockTest, TheIndicatorsLieAlongTheFramesClientBottom) {
  drag.PlaceDockIndicators();
  CRect client;
  frame.GetClientRect(&client);
  POINT bottom{0, client.bottom - 20};
  frame.ClientToScreen(&bottom);
  CRect band, preview;
  drag.m_aimWnd.GetWindowRect(&band);
  drag.m_shadowWnd.GetWindowRect(&preview);
  EXPECT_EQ(band, CRect(bottom.x, bottom.y - 59, bottom.x + client.Width(), bottom.y));
  EXPECT_EQ(preview, CRect(bottom.x, bottom.y - 300, bottom.x + client.Width(), bottom.y));
  // Nothing before Create.
  PaneDockController idle;
  idle.PlaceDockIndicators();
  EXPECT_EQ(idle.m_aimWnd.m_hWnd, nullptr);
}

}  // namespace
