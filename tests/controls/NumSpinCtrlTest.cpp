// CNumSpinCtrl: value formatting, the integer range and position it gives the up-down control,
// and the steps it takes on UDN_DELTAPOS (bounds, wrapping, tolerance, base value).
#include "PngButtonKit.h"
#include "controls/NumSpinCtrl.h"
#include "platform/win/qt/Edit.h"

namespace {

// A parent that records the UDN_DELTAPOS notifications it handles itself after the spin's own.
class SpinParent : public RecordingWnd {
 public:
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // The base class offers the notification to the spin first. It is recorded only if that leaves
    // it unhandled, so an entry in seen proves that the spin's own handler lets it through to the
    // parent.
    BOOL handled = CWnd::OnNotify(wParam, lParam, result);
    if (!handled) seen.push_back(reinterpret_cast<NMHDR*>(lParam)->code);
    return handled;
  }
  std::vector<UINT> seen;
};

class NumSpinTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    ASSERT_TRUE(parent.CreatePopup({100, 100, 400, 300}));
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, {10, 10, 110, 32}, &parent, 100));
  }
  // Kept out of SetUp so that a test can add styles, or create the spin without a buddy.
  void MakeSpin(DWORD extraStyle = 0) {
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_ALIGNRIGHT | UDS_ARROWKEYS | extraStyle, {0, 0, 16, 22}, &parent, 101));
    spin.SetBuddy(&edit);
  }
  CString Text() {
    CString t;
    edit.GetWindowText(t);
    return t;
  }
  int Pos() { return spin.GetPos32(); }
  void Step(int direction) { spin.SendMessage(WM_KEYDOWN, direction > 0 ? VK_UP : VK_DOWN, 0); }

  // Members are destroyed in reverse order, so the spin and the edit go before the parent window
  // that holds them.
  SpinParent parent;
  CEdit edit;
  CNumSpinCtrl spin;
};

TEST_F(NumSpinTest, FormatsValues) {
  struct Row {
    int decimals;
    BOOL trim;
    double value;
    const char16_t* text;
  };
  // With -1 decimals the value takes its short form, so 0.1 + 0.2 shows as 0.3 and not with its
  // binary rounding error. Otherwise the value is rounded (1234.5678 to 1234.568, 7.6 to 8),
  // trailing zeros go only if trimming is on, and very large or small values take exponent form.
  for (Row r : {Row{-1, TRUE, 1.5, u"1.5"}, Row{-1, TRUE, 0.1 + 0.2, u"0.3"}, Row{2, TRUE, 1.50, u"1.5"},
                Row{2, TRUE, 2.00, u"2"}, Row{2, FALSE, 2.00, u"2.00"}, Row{3, TRUE, 1234.5678, u"1234.568"},
                Row{2, TRUE, 1e21, u"1e+21"}, Row{2, TRUE, 1.5e-7, u"1.5e-07"}, Row{0, TRUE, 7.6, u"8"}}) {
    CNumSpinCtrl s;
    s.m_nDecimals = r.decimals;
    s.m_bTrimZeros = r.trim;
    EXPECT_EQ(s.FormatValue(r.value), CString(r.text)) << r.decimals << " " << r.value;
  }

  // An explicit format wins, and the separator is always '.'.
  MakeSpin();
  spin.m_nDecimals = 2;
  spin.SetValueText(3.25);
  EXPECT_EQ(Text(), CString(u"3.25"));
  spin.m_strFormat = u"%.4f";
  spin.SetValueText(3.25);
  // The trailing zeros stay: trimming does not touch the output of an explicit format.
  EXPECT_EQ(Text(), CString(u"3.2500"));
}

TEST_F(NumSpinTest, RangeAndPositionOfTheUpDownControl) {
  MakeSpin();
  struct Row {
    double min, max, step;
    int range;
  };
  // The range is the number of steps between the bounds: 10 / 0.5 = 20. 100000 / 0.5 = 200000 is
  // capped at 32767, swapped bounds count by their distance, and a step of 0 gives range 0 instead
  // of a division by zero.
  for (Row r : {Row{0, 100000, 0.5, 32767}, Row{0, 10, 0.5, 20}, Row{10, 0, 1, 10}, Row{0, 10, 0, 0}}) {
    spin.m_dMinVal = r.min;
    spin.m_dMaxVal = r.max;
    spin.m_dDelta = r.step;
    spin.UpdateRange();
    // Neither start value is an expected result, so a call that leaves them unset fails the
    // checks.
    int lower = -1, upper = -1;
    spin.GetRange32(lower, upper);
    EXPECT_EQ(lower, 0) << r.step;
    EXPECT_EQ(upper, r.range) << r.min << "-" << r.max << " step " << r.step;
    EXPECT_EQ(spin.m_nIntRange, r.range);
  }

  spin.m_dMinVal = 0;
  spin.m_dMaxVal = 10;
  spin.m_dDelta = 0.5;
  spin.m_nDecimals = 2;
  spin.UpdateRange();
  struct PosRow {
    double value;
    int pos;
    const char16_t* text;
  };
  // The position is the distance from the minimum in steps, rounded and held inside the range:
  // 2.74 / 0.5 = 5.48 gives 5, 2.76 / 0.5 = 5.52 gives 6, and 25 stops at 20. The text keeps the
  // value as passed, even outside the bounds.
  for (PosRow r : {PosRow{-3, 0, u"-3"}, PosRow{25, 20, u"25"}, PosRow{2.5, 5, u"2.5"}, PosRow{2.74, 5, u"2.74"},
                   PosRow{2.76, 6, u"2.76"}}) {
    spin.SetPos(r.value);
    EXPECT_EQ(Pos(), r.pos) << r.value;
    EXPECT_EQ(Text(), CString(r.text)) << r.value;
  }
  // Equal bounds: the text changes, the position is left alone.
  spin.m_dMaxVal = 0;
  spin.SetPos(4);
  EXPECT_EQ(Text(), CString(u"4"));
  // 6 is what the last row above, 2.76, left behind.
  EXPECT_EQ(Pos(), 6);

  // UpdateRange places the position by the buddy's value.
  spin.m_dMaxVal = 10;
  edit.SetWindowText(u"5");
  spin.UpdateRange();
  // Text 5 with step 0.5 is position 10.
  EXPECT_EQ(Pos(), 10);
}

TEST_F(NumSpinTest, StepsOnDeltaPos) {
  struct Row {
    const char* what;
    DWORD style;
    double min, max, step, base;
    const char16_t* start;
    int direction;
    const char16_t* text;
  };
  // In the rounding row 0.2 + 0.1 comes out slightly above 0.3; without a tolerance the wrapping
  // spin would jump to 0. In the base value rows a start of exactly 0 is replaced by 10 before the
  // step, giving 11, while 3 simply becomes 4.
  const Row rows[] = {
      {"up", 0, 0, 10, 0.5, 0, u"2", +1, u"2.5"},
      {"down", 0, 0, 10, 0.5, 0, u"2", -1, u"1.5"},
      {"down at the minimum", 0, 0, 10, 0.5, 0, u"0", -1, u"0"},
      {"down at the minimum, wrapping", UDS_WRAP, 0, 10, 0.5, 0, u"0", -1, u"10"},
      {"up past the maximum, wrapping", UDS_WRAP, 0, 10, 0.5, 0, u"10", +1, u"0"},
      {"up past the maximum", 0, 0, 10, 0.5, 0, u"10", +1, u"10"},
      {"rounding error inside the maximum", UDS_WRAP, 0, 0.3, 0.1, 0, u"0.2", +1, u"0.3"},
      {"base value from an exact 0", 0, 0, 100, 1, 10, u"0", +1, u"11"},
      {"base value ignored off 0", 0, 0, 100, 1, 10, u"3", +1, u"4"},
  };
  for (const Row& r : rows) {
    // Wrapping is a creation style, so each row makes its own window.
    CNumSpinCtrl s;
    ASSERT_TRUE(s.Create(WS_CHILD | WS_VISIBLE | UDS_ARROWKEYS | r.style, {0, 0, 16, 22}, &parent, 102));
    s.SetBuddy(&edit);
    s.m_dMinVal = r.min;
    s.m_dMaxVal = r.max;
    s.m_dDelta = r.step;
    s.m_dBaseValue = r.base;
    s.UpdateRange();
    // The text is set after UpdateRange, when the control's position still reflects the previous
    // row's text. The expected results therefore need the step to start from the buddy's text.
    edit.SetWindowText(r.start);
    parent.seen.clear();
    s.SendMessage(WM_KEYDOWN, r.direction > 0 ? VK_UP : VK_DOWN, 0);
    EXPECT_EQ(Text(), CString(r.text)) << r.what;
    // Exactly one notification per key press, which is why the list is cleared before each.
    EXPECT_EQ(parent.seen, std::vector<UINT>{UDN_DELTAPOS}) << r.what << ": the parent sees it too";
    s.DestroyWindow();
  }
}

TEST_F(NumSpinTest, WithoutABuddyTheValueIsZeroAndWritesGoNowhere) {
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, {0, 0, 16, 22}, &parent, 101));
  // A marker in an edit that was never made the buddy: any write by the spin would replace the 7.
  edit.SetWindowText(u"7");
  EXPECT_EQ(spin.GetValue(), 0.0);
  spin.SetPos(3);
  spin.SetValueText(4);
  EXPECT_EQ(Text(), CString(u"7"));
  // This spin never gets a window, so reading must give 0 and writing must return without needing
  // a handle.
  CNumSpinCtrl windowless;
  EXPECT_EQ(windowless.GetValue(), 0.0);
  windowless.SetValueText(1);
}

TEST_F(NumSpinTest, DecimalsFromTheStep) {
  struct Row {
    double step;
    int decimals;
  };
  // The result is the number of digits needed to write the step exactly: 0.25 takes 2, whole steps
  // take 0, and 0.00001 takes 5 although a general number format would print it with an exponent.
  for (Row r : {Row{1, 0}, Row{5, 0}, Row{0.5, 1}, Row{0.01, 2}, Row{0.001, 3}, Row{0.25, 2}, Row{0.00001, 5}}) {
    CNumSpinCtrl s;
    s.SetDecimalsFromStep(r.step);
    EXPECT_EQ(s.m_nDecimals, r.decimals) << r.step;
  }
}

}  // namespace
