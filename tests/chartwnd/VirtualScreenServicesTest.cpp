/*
 * Checks what a virtual screen does on behalf of its child windows: timers, private messages, real
 * controls, commands, scroll bars and the tooltip. Timers, messages and control notifications
 * arrive at the screen's single window, and the tests check that each reaches the child that
 * registered for it, under that child's own ids. A test usually registers something for a child,
 * clears the log, triggers it and then compares the recorded calls.
 */
#include "ScreenTestKit.h"
#include "platform/win/qt/ComboBox.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/ScrollBar.h"
#include "platform/win/qt/ToolTipCtrl.h"

namespace {

class VirtualScreenServicesTest : public ScreenTest {
 protected:
  // IsWindowVisible is false while a parent window is hidden, so the control and tooltip checks
  // need a host that is really shown.
  bool VisibleHost() const override { return true; }
  // The control's rectangle in the screen's client coordinates.
  RECT PlaceOf(CWnd& control) {
    RECT rc;
    control.GetWindowRect(&rc);
    // ScreenToClient converts one POINT, so the RECT is treated as two: left and top first, then
    // right and bottom. This relies on the order of RECT's four members.
    screen.ScreenToClient(reinterpret_cast<POINT*>(&rc));
    screen.ScreenToClient(reinterpret_cast<POINT*>(&rc) + 1);
    return rc;
  }
};

TEST_F(VirtualScreenServicesTest, EachWindowsTimersGetTheirOwnHostIdsAndReportTheLocalId) {
  auto a = Add("A", {0, 0, 10, 10});
  auto b = Add("B", {10, 0, 20, 10});
  // Host ids count up from 1 across windows, whatever local ids they use: A's 7 becomes 1 and B's
  // 9 becomes 2. The log must show the local ids again.
  EXPECT_EQ(screen.SetChildTimer(a.get(), 7, 100), 1u);
  EXPECT_EQ(screen.SetChildTimer(b.get(), 9, 250), 2u);
  log.clear();
  Wait(100);
  EXPECT_EQ(Calls("Timer"), (CallLog{"A Timer 7"}));
  Wait(150);
  // The waits add up to 250 ms: A's 100 ms timer has fired at 100 and 200, and B's fires once at
  // 250.
  EXPECT_EQ(Calls("Timer"), (CallLog{"A Timer 7", "A Timer 7", "B Timer 9"}));
}

TEST_F(VirtualScreenServicesTest, SettingAWindowsTimerAgainRestartsIt) {
  auto a = Add("A", {0, 0, 10, 10});
  screen.SetChildTimer(a.get(), 7, 100);
  Wait(60);
  // Set again at 60 ms, the timer is next due at 160 instead of 100. The waits below end at 100,
  // 160 and 260 ms, giving no call, one call and two calls.
  EXPECT_EQ(screen.SetChildTimer(a.get(), 7, 100), 1u);  // the same host timer
  log.clear();
  Wait(40);
  EXPECT_TRUE(Calls("Timer").empty());
  Wait(60);
  EXPECT_EQ(Calls("Timer"), (CallLog{"A Timer 7"}));
  Wait(100);
  EXPECT_EQ(Calls("Timer"), (CallLog{"A Timer 7", "A Timer 7"}));
}

// Sees what reaches the message map: registered private messages never do.
class ProbeScreen : public CVirtualScreen {
 public:
  std::vector<UINT> mapped;
  BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* r) override {
    // System messages lie below WM_USER and would otherwise mix with the private ones in the list.
    if (msg >= WM_USER) mapped.push_back(msg);
    return CVirtualScreen::OnWndMsg(msg, w, l, r);
  }
};

TEST_F(VirtualScreenServicesTest, PrivateMessagesBelowTheHighestRegisteredNumberAreTakenFirst) {
  ProbeScreen probe;
  ASSERT_TRUE(probe.CreateScreen(&host, RECT{0, 0, 100, 100}, 3));
  RecordingVirtualWnd a("A", &log), b("B", &log);
  probe.AddChild(&a, nullptr, TRUE, RECT{0, 0, 10, 10});
  probe.AddChild(&b, nullptr, TRUE, RECT{10, 0, 20, 10});
  // 0x300 is 768, below WM_USER (1024), so its registration is refused. Registering 1100 after
  // 1200 must leave 1200 reachable.
  UINT high = 1200, low = 1100, tooLow = 0x300;
  EXPECT_TRUE(probe.RegisterChildMessage(&a, high));
  EXPECT_TRUE(probe.RegisterChildMessage(&b, low));
  EXPECT_FALSE(probe.RegisterChildMessage(&b, tooLow));
  log.clear();
  for (UINT m : {1200u, 1100u, 1150u, 1201u}) PostMessage(probe.m_hWnd, m, 0, 0);
  PumpMessages();
  EXPECT_EQ(Calls("Message"), (CallLog{"A Message 1200", "B Message 1100"}));
  // 1150 lies between the registered numbers but belongs to no child, so it goes on to the message
  // map just as 1201 does.
  EXPECT_EQ(probe.mapped, (std::vector<UINT>{1150, 1201}));
}

TEST_F(VirtualScreenServicesTest, RealControlsFollowTheirOwnersPlaceAndVisibility) {
  auto parent = Add("P", {50, 40, 250, 240});
  auto child = Add("C", {10, 5, 110, 105}, parent.get());
  CEdit edit;
  ASSERT_TRUE(edit.Create(WS_CHILD, RECT{0, 0, 5, 5}, &screen, 5001));
  screen.AddChildControl(child.get(), &edit, 5001, TRUE, RECT{2, 3, 22, 13});
  // The offsets add up through the owner and its parent: 50 + 10 + 2 = 62 and 40 + 5 + 3 = 48,
  // with the size kept at 20 by 10. Moving the parent 10 to the right therefore shifts the control
  // by 10 too.
  EXPECT_EQ(CRect(PlaceOf(edit)), CRect(62, 48, 82, 58));
  EXPECT_TRUE(edit.IsWindowVisible());

  screen.MoveChild(parent.get(), RECT{60, 40, 260, 240});
  EXPECT_EQ(CRect(PlaceOf(edit)), CRect(72, 48, 92, 58));
  screen.MoveChildControl(child.get(), &edit, RECT{0, 0, 30, 20});
  EXPECT_EQ(CRect(PlaceOf(edit)), CRect(70, 45, 100, 65));

  struct Step {
    const char* what;
    std::function<void()> act;
    bool shown;
  };
  // The steps run in order, each starting from the state the last one left. The control shows only
  // when its own flag, its owner and the owner's parent all allow it.
  const Step steps[] = {
      {"hide the parent", [&] { screen.ShowChild(parent.get(), FALSE); }, false},
      {"the owner's wish alone does not show it", [&] { screen.ShowChildControl(child.get(), &edit, TRUE); }, false},
      {"show the parent", [&] { screen.ShowChild(parent.get(), TRUE); }, true},
      {"hide the control", [&] { screen.ShowChildControl(child.get(), &edit, FALSE); }, false},
      {"show the control", [&] { screen.ShowChildControl(child.get(), &edit, TRUE); }, true},
      {"hide the owner", [&] { screen.ShowChild(child.get(), FALSE); }, false},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(edit.IsWindowVisible() != FALSE, step.shown) << step.what;
  }
}

TEST_F(VirtualScreenServicesTest, CommandsAndPreTranslationOfARegisteredControlReachItsOwner) {
  auto a = Add("A", {0, 0, 200, 100});
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, RECT{0, 0, 80, 200}, &screen, 5002));
  screen.AddChildControl(a.get(), &combo, 5002, TRUE, RECT{10, 10, 90, 30});
  log.clear();
  EXPECT_EQ(Send(WM_COMMAND, MAKEWPARAM(5002, CBN_SELCHANGE), LPARAM(combo.m_hWnd)), 0);
  // The owner gets the control id and the notification code; CBN_SELCHANGE is 1.
  EXPECT_EQ(log, (CallLog{"A Command 5002 1"}));
  EXPECT_FALSE(screen.OnCmdMsg(6000, 0, nullptr, nullptr));

  log.clear();
  MSG msg;
  msg.hwnd = combo.m_hWnd;
  msg.message = WM_KEYDOWN;
  msg.wParam = VK_RETURN;
  // The message is addressed to the combo, and its owner A is asked about it. A's answer becomes
  // the result, so the key counts as handled only once eatsMessages is set. WM_KEYDOWN is the 256
  // in the log.
  EXPECT_FALSE(screen.PreTranslateMessage(&msg));
  a->eatsMessages = TRUE;
  EXPECT_TRUE(screen.PreTranslateMessage(&msg));
  EXPECT_EQ(log, (CallLog{"A PreTranslate 256", "A PreTranslate 256"}));
}

TEST_F(VirtualScreenServicesTest, ScrollCodesMoveTheBarWithinItsRangeAndTellTheOwner) {
  struct Row {
    int code;
    int track;
    int from;
    int to;  // -1: no move, no call
  };
  // With a range of 0 to 100 and a page of 10, the bar stops at 90, so both SB_BOTTOM and a drag
  // to 95 end there. A page up from 5 stops at 0 instead of -5. A code that leaves the position
  // unchanged, such as a line up at 0, must not call the owner.
  const Row rows[] = {
      {SB_PAGEDOWN, 0, 0, 10}, {SB_BOTTOM, 0, 0, 90},      {SB_LINEUP, 0, 0, -1},
      {SB_LINEDOWN, 0, 0, 1},  {SB_PAGEUP, 0, 5, 0},       {SB_TOP, 0, 30, 0},
      {SB_THUMBTRACK, 55, 0, 55}, {SB_THUMBTRACK, 95, 0, 90}, {SB_ENDSCROLL, 0, 30, -1},
      {SB_THUMBPOSITION, 40, 30, -1},
  };
  auto a = Add("A", {0, 0, 200, 100});
  CScrollBar bar;
  ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE | SBS_VERT, RECT{0, 0, 16, 100}, &screen, 300));
  screen.AddChildControl(a.get(), &bar, 300, TRUE, RECT{184, 0, 200, 100});
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "code " << row.code << " from " << row.from);
    SCROLLINFO si;
    si.fMask = SIF_ALL;
    si.nMin = 0, si.nMax = 100, si.nPage = 10, si.nPos = row.from;
    bar.SetScrollInfo(&si);
    log.clear();
    // The low word carries the scroll code and the high word the thumb position, which matters
    // only for the thumb codes.
    Send(WM_VSCROLL, MAKEWPARAM(row.code, row.track), LPARAM(bar.m_hWnd));
    if (row.to < 0) {
      EXPECT_TRUE(log.empty());
      EXPECT_EQ(bar.GetScrollPos(), row.from);
    } else {
      EXPECT_EQ(log, (CallLog{"A Scroll 300 " + std::to_string(row.to)}));
      EXPECT_EQ(bar.GetScrollPos(), row.to);
    }
  }
  log.clear();
  Send(WM_VSCROLL, SB_LINEDOWN, 0);  // not from a control: nothing
  EXPECT_TRUE(log.empty());
}

TEST_F(VirtualScreenServicesTest, TheTipShowsTheTextSetWhileAWindowIsUnderTheMouse) {
  auto a = Add("A", {0, 0, 100, 100});
  HWND tip = ToolTip();
  ASSERT_NE(tip, nullptr);
  screen.SetTipText(u"ignored: nothing under the mouse");
  MovePointer(screen.m_hWnd, 20, 20);  // every message the screen pre-translates reaches the tip
  Wait(500);
  // Text set while no window is under the mouse is not kept for later, so hovering over A
  // afterwards shows nothing.
  EXPECT_FALSE(IsWindowVisible(tip));

  screen.SetTipText(u"买入 1.2345");
  MovePointer(screen.m_hWnd, 21, 20);
  Wait(500);
  ASSERT_TRUE(IsWindowVisible(tip));
  EXPECT_EQ(GetWindowCString(tip), CString(u"买入 1.2345"));

  screen.SetTipText(CString());
  // Empty text hides the tip at once, before any further mouse message, and the move below must
  // not bring the old text back.
  EXPECT_FALSE(IsWindowVisible(tip));
  MovePointer(screen.m_hWnd, 22, 20);
  Wait(500);
  EXPECT_FALSE(IsWindowVisible(tip));
}

}  // namespace
