/*
 * Plays pointer messages into a tooltip control and checks when its tip shows, what it says and
 * how large it is. Messages are built by hand and relayed to the control, and time passes only
 * through Wait, which advances the clock and then pumps the messages that came due. The tests
 * therefore reach exact delays without sleeping, and fixed text metrics make the widths
 * predictable.
 */
#include <gtest/gtest.h>

#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "support/WndTestKit.h"

namespace {

class ToolTipTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    ASSERT_TRUE(owner.CreatePopup({100, 100, 400, 300}));
    ASSERT_TRUE(tip.Create(&owner));
    RECT tool{10, 10, 60, 40};
    ASSERT_TRUE(tip.AddTool(&owner, u"买入价格", &tool, 1));
  }
  // The position is in the owner's client coordinates, the same ones the tool's rectangle uses.
  void MoveTo(int x, int y) {
    MSG m;
    m.hwnd = owner.m_hWnd;
    m.message = WM_MOUSEMOVE;
    m.lParam = MAKELPARAM(WORD(x), WORD(y));
    tip.RelayEvent(&m);
  }
  // Advancing makes the timers due; pumping delivers them. Without the second step the tip would
  // not react.
  void Wait(int ms) {
    vclock::Advance(ms);
    PumpMessages();
  }
  bool Shown() { return tip.IsWindowVisible() != FALSE; }
  CString Text() { return GetWindowCString(tip.m_hWnd); }

  // Declared before its user and the windows, so it exists before them and is destroyed after
  // them.
  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics useMetrics{&metrics};
  RecordingWnd owner;
  CToolTipCtrl tip;
};

TEST_F(ToolTipTest, ARestInTheToolShowsTheTipAfterTheInitialDelay) {
  MoveTo(20, 20);
  // One millisecond short of the initial delay of 500, which the next wait completes.
  Wait(499);
  EXPECT_FALSE(Shown());
  Wait(1);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Text(), CString(u"买入价格"));
  RECT rc;
  tip.GetWindowRect(&rc);
  POINT below{20, 20};
  owner.ClientToScreen(&below);
  EXPECT_GT(rc.top, below.y);  // under the pointer
}

TEST_F(ToolTipTest, MovesOutsideTheToolCancelTheTip) {
  MoveTo(20, 20);
  Wait(300);
  // Outside the tool's 10..60 by 10..40. The waits add up to 800 ms, so a delay that had not been
  // cancelled would have run out.
  MoveTo(100, 100);
  Wait(500);
  EXPECT_FALSE(Shown());
}

TEST_F(ToolTipTest, UpdateTipTextChangesTheShownTipAndPopHidesIt) {
  MoveTo(20, 20);
  Wait(500);
  ASSERT_TRUE(Shown());
  tip.UpdateTipText(u"卖出价格 1.2345", &owner, 1);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(Text(), CString(u"卖出价格 1.2345"));
  tip.Pop();
  EXPECT_FALSE(Shown());
}

TEST_F(ToolTipTest, ATextSetAfterAnEmptyRestShowsAtTheNextRest) {
  tip.UpdateTipText(u"", &owner, 1);
  MoveTo(20, 20);
  Wait(500);
  EXPECT_FALSE(Shown());
  tip.UpdateTipText(u"卖出价格", &owner, 1);
  // The new text alone does not show the tip; a move must start another rest.
  MoveTo(21, 20);
  Wait(500);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Text(), CString(u"卖出价格"));
}

TEST_F(ToolTipTest, AClickHidesTheTip) {
  MoveTo(20, 20);
  Wait(500);
  ASSERT_TRUE(Shown());
  MSG m;
  m.hwnd = owner.m_hWnd;
  m.message = WM_LBUTTONDOWN;
  m.lParam = MAKELPARAM(20, 20);
  tip.RelayEvent(&m);
  EXPECT_FALSE(Shown());
}

TEST_F(ToolTipTest, AMaximumWidthWrapsLongTexts) {
  CString text(u'价', 60);  // 480 pixels on one line with 8-pixel advances
  tip.UpdateTipText(text, &owner, 1);
  MoveTo(20, 20);
  Wait(500);
  RECT one;
  tip.GetWindowRect(&one);
  // Wider than the text's 60 * 8 = 480 pixels, because the tip adds margins.
  EXPECT_GT(one.right - one.left, 480);
  tip.Pop();

  // The previous maximum is returned; -1 means none was set.
  EXPECT_EQ(tip.SetMaxTipWidth(200), -1);
  MoveTo(20, 20);
  Wait(500);
  ASSERT_TRUE(Shown());
  RECT wrapped;
  tip.GetWindowRect(&wrapped);
  EXPECT_LE(wrapped.right - wrapped.left, 200 + 8);
  // 200 pixels hold 25 characters, so 60 need three lines: two more than before, at 16 pixels
  // each.
  EXPECT_GE(wrapped.bottom - wrapped.top, (one.bottom - one.top) + 2 * 16);  // three lines or more
}

TEST_F(ToolTipTest, AWholeWindowToolAndTheDelayTimes) {
  RecordingWnd child;
  ASSERT_TRUE(child.Create(nullptr, u"", WS_CHILD | WS_VISIBLE, {100, 100, 150, 150}, &owner, 9));
  // Without a rectangle the tool is the whole child window.
  ASSERT_TRUE(tip.AddTool(&child, u"明细"));
  tip.SetDelayTime(TTDT_INITIAL, 200);
  EXPECT_EQ(tip.GetDelayTime(TTDT_INITIAL), 200);
  MSG m;
  m.hwnd = child.m_hWnd;
  m.message = WM_MOUSEMOVE;
  m.lParam = MAKELPARAM(5, 5);
  tip.RelayEvent(&m);
  Wait(200);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(Text(), CString(u"明细"));
  // The tip hides by itself after this time, though the pointer has not moved.
  Wait(tip.GetDelayTime(TTDT_AUTOPOP));
  EXPECT_FALSE(Shown());
}

}  // namespace
