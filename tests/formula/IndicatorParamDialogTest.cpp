// The indicator parameter dialog over a registry of formulas with 0, 2, 5 and 8 parameters and an
// active chart of a chosen mode and period: the period slot and caption, the rows it shows and the
// size it takes, how values are checked and stored (per period, all periods, defaults), restore
// defaults, the opener the charts call; and the usable-period dialog's flags.
#include "FormulaUiKit.h"
#include "core/LangPublic.h"
#include "chartwnd/ChartView.h"
#include "fakes/FakeChartView.h"
#include "controls/ShowMessageBox.h"
#include "core/Config.h"
#include "formula/FormulaSet.h"
#include "formula/dialogs/FormulaDialogOpeners.h"
#include "formula/dialogs/KlineDlgCanUsedPeriod.h"
#include "formula/dialogs/KlineDlgChangeIndexParam.h"
#include "kline/FormulaDialogOpener.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/qt/Button.h"
#include "shell/view/BusinessWnd.h"

namespace {

// The active chart the dialog reads its mode and period from.
class ParamDlgChart : public FakeChartView {
 public:
  // A test that leaves the period alone therefore reads and writes slot 8 of the period rows.
  ParamDlgChart() { period = 5; }  // day: slot 8
};

using ParamDlg = CKlineDlgChangeIndexParam;

// Holds what the dialog reaches through globals: the registry, the active chart, the message box
// hook and a registered parent window that receives the notices. Tests change `chart` and `answer`
// between runs to steer the next dialog.
class IndicatorParamDialogTest : public FormulaUiTest {
 protected:
  void SetUp() override {
    FormulaUiTest::SetUp();
    SetFormulaSetRegistry(&registry);
    SetMessageBoxHook([this](const CString& text, UINT style, HWND) {
      boxes.push_back(text);
      styles.push_back(style);
      // `answer` is read when a box opens, so a test may change it at any time before that.
      return answer;
    });
    Add(u"NONE", {});
    // TWO: n in [1, 100] default 5, k in [0, 1] default 0.25.
    Add(u"TWO", {{u"n", 1, 100, 5}, {u"k", 0, 1, 0.25f}});
    // The bounds reach 500 so that the slot values set in Add, at most 415.5 for these five rows,
    // lie in range and raise no question when OK checks every row.
    Add(u"FIVE", {{u"a", 0, 500, 1}, {u"b", 0, 500, 2}, {u"c", 0, 500, 3}, {u"d", 0, 500, 4}, {u"e", 0, 500, 5}});
    std::vector<Param> eight;
    // The first row's upper bound does not fit 16 bits and the others' do, which the spin range
    // test compares. The defaults run from 10 to 17.
    for (int i = 0; i < 8; ++i) eight.push_back({u"p", -5, i == 0 ? 70000.f : 300.f, float(10 + i)});
    Add(u"EIGHT", eight);
    SetActiveBusinessWnd(&chart);
    // Registers the parent window for the notices that FormulaNotices counts.
    CConfig::GetInstance()->AddWnd(parent.m_hWnd);
  }
  // The active chart is a pointer to a member of this fixture, so it is cleared before that member
  // goes away.
  void TearDown() override {
    SetActiveBusinessWnd(nullptr);
    ResetFormulaDialogHooks();
    FormulaUiTest::TearDown();
  }
  using Param = FormulaParamSpec;
  // Fills every slot with a number that tells its row and slot: row 2, slot 8 holds 208.5, so a
  // value read from the wrong place shows in the failure. The returned record is the registered
  // one.
  CFormularContent* Add(const char16_t* name, const std::vector<Param>& params) {
    CFormularContent* f = NewParamFormula(name, params);
    // Each slot of each row its own value: row i, slot s holds 100 i + s + 0.5 (inside no range check).
    for (std::size_t i = 0; i < f->periodParams.size(); ++i)
      for (std::size_t s = 0; s < 16; ++s) f->periodParams[i][s] = float(100 * i + s) + 0.5f;
    registry.AddFormula(f);
    return f;
  }
  // Looks the record up anew each time, because some tests remove and add formulas between runs.
  // The name must exist.
  CFormularContent& F(const char16_t* name) { return *registry.FindFormula(name); }
  // Opens the parameter dialog for one formula; the name must be set before DoModal, which loads
  // by it. When the dialog ends itself while opening, as for a formula without parameters, the
  // value from `act` is not the result.
  INT_PTR Run(const char16_t* name, std::function<INT_PTR(ParamDlg&)> act) {
    ParamDlg dialog(&parent);
    dialog.m_strFormulaName = name;
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      PumpMessages();  // the posted WM_SIZE places the buttons
      return act(static_cast<ParamDlg&>(d));
    });
    return dialog.DoModal();
  }
  // For a dialog the test built itself and wants to read after it has closed. Callers name D
  // outright: a lambda cannot be deduced as a std::function, but converts to one once D is fixed.
  template <class D>
  INT_PTR Run(D& dialog, std::function<INT_PTR(D&)> act) {
    CDialog::SetModalAnswerer([&](CDialog& d) { return act(static_cast<D&>(d)); });
    return dialog.DoModal();
  }
  static CString Caption(CWnd& w) {
    CString s;
    w.GetWindowText(s);
    return s;
  }
  // Gives the texts of the visible rows, top down. The label decides whether a row counts, and the
  // edit and the spin button must then be visible too.
  static std::vector<std::string> Shown(ParamDlg& d) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < ParamDlg::kRows; ++i) {
      CWnd* label = d.GetDlgItem(int(ParamDlg::kLabelIds[i]));
      if (!label->IsWindowVisible()) continue;
      EXPECT_TRUE(d.m_edits[i].IsWindowVisible() && d.m_spins[i].IsWindowVisible()) << i;
      CString value;
      d.m_edits[i].GetWindowText(value);
      out.push_back(value.ToUtf8());
    }
    return out;
  }
  static void SetValue(ParamDlg& d, int row, const char16_t* text) { d.m_edits[std::size_t(row)].SetWindowText(text); }
  // Kind-24 notices that reached the registered window.
  int FormulaNotices() {
    // The queue is emptied first so that posted notices have arrived. The log is cleared
    // afterwards, so each call counts from the one before; tests also call it with the result
    // unused, just to start from zero.
    PumpMessages();
    int n = 0;
    for (const LoggedMsg& m : parent.Of(0x401)) n += m.wParam == 24;
    parent.log.clear();
    return n;
  }
  // Clicks inside the box as the user would, and not by setting a flag, so the dialog's own
  // handler has to update m_bAllPeriods.
  static void Tick(CMySkinCheckBox& box) {
    input::Click(box.m_hWnd, 5, 5);
    PumpMessages();
  }

  CFormulaRegistry registry;
  ParamDlgChart chart;
  // One entry for each box, pushed together with its entry in `styles`.
  std::vector<CString> boxes;
  std::vector<UINT> styles;
  // For the out-of-range question, 1 sends the user back to the edit and 2 goes on with the value
  // cut to its bound.
  int answer = 2;
};

// The slot depends on the period alone, the caption on the mode too: in modes 1 and 2 period 36
// still gives slot 1, but the caption names the default parameters. Periods without a slot, such
// as 8 and 99, give -1 and the same caption.
TEST_F(IndicatorParamDialogTest, PeriodSlotAndCaptionFollowTheActiveChart) {
  struct Case {
    int mode, period;
    int slot;
    const char16_t* suffix;
  } cases[] = {
      {0, 35, 0, u"(1分)"},     {0, 36, 1, u"(3分)"},     {0, 1, 2, u"(5分)"},      {0, 2, 3, u"(15分)"},
      {0, 3, 4, u"(30分)"},     {0, 4, 5, u"(60分)"},     {0, 37, 6, u"(2小时)"},   {0, 38, 7, u"(4小时)"},
      {0, 5, 8, u"(日线)"},     {0, 6, 9, u"(周线)"},     {0, 7, 10, u"(月线)"},    {0, 16, 11, u"(多分钟)"},
      {0, 17, 12, u"(多小时)"}, {0, 15, 13, u"(多日线)"}, {0, 8, -1, u"(默认参数)"}, {0, 99, -1, u"(默认参数)"},
      {1, 36, 1, u"(默认参数)"}, {2, 5, 8, u"(默认参数)"},
  };
  for (const Case& c : cases) {
    chart.mode = c.mode;
    chart.period = c.period;
    EXPECT_EQ(ParamDlg::GetPeriodSlot(), c.slot) << c.period;
    Run(u"TWO", [&](ParamDlg& d) -> INT_PTR {
      EXPECT_EQ(Caption(d), CString(u"TWO参数设置") + c.suffix) << c.mode << " " << c.period;
      return IDCANCEL;
    });
  }
  // In English the minute periods are named in English too.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(2));
  // Only the end of the caption is compared, which leaves the wording before it free.
  const std::pair<int, const char*> english[] = {{35, "(1 Min)"}, {4, "(60 Min)"}, {37, "(2 Hours)"}};
  for (const auto& [period, suffix] : english) {
    chart.mode = 0;
    chart.period = period;
    Run(u"TWO", [&](ParamDlg& d) -> INT_PTR {
      const std::string caption = Caption(d).ToUtf8();
      EXPECT_TRUE(caption.ends_with(suffix)) << caption;
      return IDCANCEL;
    });
  }
  // The language belongs to a program-wide object, so it is set back before the Chinese caption
  // below is compared and before other tests run.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  SetActiveBusinessWnd(nullptr);
  EXPECT_EQ(ParamDlg::GetPeriodSlot(), -1) << "no active chart";
  Run(u"TWO", [&](ParamDlg& d) -> INT_PTR {
    // Without a chart the dialog falls back to mode 0, the K-line mode, but has no slot to read.
    EXPECT_EQ(d.m_nDisplayMode, 0);
    EXPECT_EQ(Caption(d), CString(u"TWO参数设置(默认参数)"));
    EXPECT_EQ(Shown(d), (std::vector<std::string>{"0", "0"})) << "K-line mode without a slot shows 0";
    return IDCANCEL;
  });
}

// In mode 0 a row shows its value for the chart's slot, in the other modes its default. With two
// rows the bottom follows the restore button, which lies lower than they do; with five or eight it
// follows the last label.
TEST_F(IndicatorParamDialogTest, RowsShowTheValuesAndSizeTheDialog) {
  struct Case {
    const char16_t* name;
    int mode, period;
    std::vector<std::string> values;
    UINT anchor;  // the control the dialog's bottom follows
  } cases[] = {
      {u"TWO", 1, 5, {"5", "0.25"}, ParamDlg::kRestorePlaceholderId},
      {u"TWO", 0, 5, {"8.5", "108.5"}, ParamDlg::kRestorePlaceholderId},
      {u"TWO", 0, 36, {"1.5", "101.5"}, ParamDlg::kRestorePlaceholderId},
      {u"FIVE", 2, 5, {"1", "2", "3", "4", "5"}, ParamDlg::kLabelIds[4]},
      {u"FIVE", 0, 5, {"8.5", "108.5", "208.5", "308.5", "408.5"}, ParamDlg::kLabelIds[4]},
      {u"EIGHT", 1, 5, {"10", "11", "12", "13", "14", "15", "16", "17"}, ParamDlg::kLabelIds[7]},
  };
  for (const Case& c : cases) {
    chart.mode = c.mode;
    chart.period = c.period;
    Run(c.name, [&](ParamDlg& d) -> INT_PTR {
      const std::string at = CString(c.name).ToUtf8() + " mode " + std::to_string(c.mode);
      EXPECT_EQ(Shown(d), c.values) << at;
      CRect anchor;
      d.GetDlgItem(int(c.anchor))->GetWindowRect(&anchor);
      const bool kline = c.mode == 0;
      CRect client;
      d.GetClientRect(&client);
      // Control rectangles come in screen coordinates, so the client area is moved there before
      // the two are compared.
      d.ClientToScreen(&client);
      // The bottom edge set before the dialog showed; the frame the window gets when shown lies
      // below it.
      EXPECT_EQ(client.bottom, anchor.bottom + 26 + (kline ? 25 : 0)) << at;
      EXPECT_EQ(d.m_chkAllPeriods.IsWindowVisible() != FALSE, kline) << at;
      if (kline) {
        CString text;
        d.m_chkAllPeriods.GetWindowText(text);
        EXPECT_EQ(text, CString(u"应用到所有周期"));
        CRect box;
        d.m_chkAllPeriods.GetWindowRect(&box);
        d.ScreenToClient(&box);
        // The height at which the dialog would end without the box; the 0 for x is not used. The
        // box starts 5 above it and is 15 high, so 15 of the added 25 remain below it.
        CPoint under(0, anchor.bottom + 26);
        d.ScreenToClient(&under);
        EXPECT_EQ(box.left, 10);
        EXPECT_EQ(box.top, under.y - 5) << at;
        EXPECT_EQ(box.Height(), 15);
      }
      // The skinned buttons stand on their placeholders.
      CRect ok, restore, placeholder;
      d.m_btnOk.GetWindowRect(&ok);
      d.m_btnRestore.GetWindowRect(&restore);
      d.GetDlgItem(int(ParamDlg::kRestorePlaceholderId))->GetWindowRect(&placeholder);
      EXPECT_EQ(restore, placeholder);
      EXPECT_TRUE(d.m_btnOk.IsWindowVisible());
      // The placeholder is hidden but keeps its place, which is why its rectangle could serve for
      // the comparison above.
      EXPECT_FALSE(d.GetDlgItem(int(ParamDlg::kRestorePlaceholderId))->IsWindowVisible());
      return IDCANCEL;
    });
  }
}

TEST_F(IndicatorParamDialogTest, SpinRangesTakeTheBoundsCutToSixteenBits) {
  chart.mode = 1;
  Run(u"EIGHT", [&](ParamDlg& d) -> INT_PTR {
    int lower = 0, upper = 0;
    d.m_spins[0].GetRange32(lower, upper);
    EXPECT_EQ(lower, -5);
    // 70000 - 65536 = 4464, the low 16 bits. The last row's 300 fits and comes back unchanged.
    EXPECT_EQ(upper, 70000 - 65536) << "70000 wraps";
    d.m_spins[7].GetRange32(lower, upper);
    EXPECT_EQ(lower, -5);
    EXPECT_EQ(upper, 300);
    return IDCANCEL;
  });
}

TEST_F(IndicatorParamDialogTest, FormulaWithoutParametersOrNoFormula) {
  // No parameters: said, and the dialog ends with 0 before anyone answers it.
  EXPECT_EQ(Run(u"NONE", [](ParamDlg&) -> INT_PTR { return IDCANCEL; }), 0);
  EXPECT_EQ(boxes, std::vector<CString>{u"NONE 没有可以调整的参数!"});
  // No such formula: no rows, OK keeps the dialog open, cancel closes it.
  boxes.clear();
  EXPECT_EQ(Run(u"NOPE",
                [&](ParamDlg& d) -> INT_PTR {
                  EXPECT_TRUE(Shown(d).empty());
                  EXPECT_EQ(d.m_pFormula, nullptr);
                  // With no formula there is nothing to store, so OK must neither close the dialog
                  // nor send a notice; the check after the run confirms the latter.
                  d.SendMessage(ParamDlg::kOkMessage, IDOK, 0);
                  EXPECT_TRUE(d.IsModalLoopRunning());
                  d.SendMessage(ParamDlg::kCancelMessage, IDCANCEL, 0);
                  EXPECT_FALSE(d.IsModalLoopRunning());
                  return -7;
                }),
            IDCANCEL);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(FormulaNotices(), 0);
}

// A row is stored as soon as it has been checked, before the next one is looked at: in "second
// sent back, first kept" the 9 is in its slot although StoreValues returned false. In "no slot" it
// returns true and changes nothing.
TEST_F(IndicatorParamDialogTest, StoringChecksEachValueInRowOrder) {
  // Copies, not references, since each case removes the record. Add gives every new one the same
  // numbers, so these stand for "untouched": 1.5 and 101.5 at slot 1.
  const FormulaPeriodRow row0 = F(u"TWO").periodParams[0], row1 = F(u"TWO").periodParams[1];
  struct Case {
    const char* what;
    int mode, period;
    const char16_t *first, *second;
    int answer;
    bool allPeriods;
    bool stored;                   // StoreValues' result
    std::vector<CString> boxes;    // the questions asked
    int focusRow;                  // the edit sent back to (-1 none)
    float row0Slot, row1Slot;      // rows 0 and 1 at the slot afterwards (slot 1 for kind 36)
    bool allSlots;                 // every slot of both rows holds those values
    float default0, default1;
  } cases[] = {
      {"in range, one slot", 0, 36, u"7", u"0.5", 2, false, true, {}, -1, 7, 0.5f, false, 5, 0.25f},
      {"above, confirmed", 0, 36, u"250", u"0.5", 1, false, false, {u"第1个参数超出范围，是否重新输入？"}, 0, row0[1], row1[1], false, 5, 0.25f},
      {"above, clamped", 0, 36, u"250", u"0.5", 2, false, true, {u"第1个参数超出范围，是否重新输入？"}, -1, 100, 0.5f, false, 5, 0.25f},
      {"below, clamped", 0, 36, u"-3", u"-1", 2, false, true,
       {u"第1个参数超出范围，是否重新输入？", u"第2个参数超出范围，是否重新输入？"}, -1, 1, 0, false, 5, 0.25f},
      {"second sent back, first kept", 0, 36, u"9", u"2", 1, false, false, {u"第2个参数超出范围，是否重新输入？"}, 1, 9, row1[1], false, 5, 0.25f},
      {"all periods", 0, 36, u"7", u"0.5", 2, true, true, {}, -1, 7, 0.5f, true, 5, 0.25f},
      {"defaults mode", 1, 36, u"7", u"0.5", 2, false, true, {}, -1, row0[1], row1[1], false, 7, 0.5f},
      {"no slot", 0, 99, u"7", u"0.5", 2, false, true, {}, -1, row0[1], row1[1], false, 5, 0.25f},
  };
  for (const Case& c : cases) {
    // Starts each case from a fresh record, otherwise the values stored by one would be the
    // expected leftovers of the next.
    registry.RemoveAllFormulas();
    Add(u"TWO", {{u"n", 1, 100, 5}, {u"k", 0, 1, 0.25f}});
    chart.mode = c.mode;
    chart.period = c.period;
    answer = c.answer;
    boxes.clear();
    styles.clear();
    Run(u"TWO", [&](ParamDlg& d) -> INT_PTR {
      SetValue(d, 0, c.first);
      SetValue(d, 1, c.second);
      if (c.allPeriods) Tick(d.m_chkAllPeriods);
      EXPECT_EQ(d.m_bAllPeriods, c.allPeriods) << c.what;
      EXPECT_EQ(d.StoreValues(), c.stored) << c.what;
      if (c.focusRow >= 0) {
        EXPECT_EQ(::GetFocus(), d.m_edits[std::size_t(c.focusRow)].m_hWnd) << c.what;
        int start = -1, end = -1;
        // The refused text is selected from 0 to its length, so the user's next key replaces it.
        d.m_edits[std::size_t(c.focusRow)].GetSel(start, end);
        EXPECT_EQ(start, 0) << c.what;
        EXPECT_EQ(end, CString(c.focusRow == 0 ? c.first : c.second).GetLength()) << c.what;
      }
      CString shown;
      d.m_edits[0].GetWindowText(shown);
      EXPECT_EQ(shown, CString(c.first)) << c.what << ": the edit keeps what was typed";
      return IDCANCEL;
    });
    EXPECT_EQ(boxes, c.boxes) << c.what;
    for (UINT s : styles) EXPECT_EQ(s, UINT(MB_YESNO)) << c.what;
    const CFormularContent& f = F(u"TWO");
    EXPECT_EQ(f.periodParams[0][1], c.row0Slot) << c.what;
    EXPECT_EQ(f.periodParams[1][1], c.row1Slot) << c.what;
    // Slot 15 of one row and slot 0 of the other lie away from the chart's slot 1, so they change
    // only when all periods were written.
    EXPECT_EQ(f.periodParams[0][15], c.allSlots ? c.row0Slot : row0[15]) << c.what;
    EXPECT_EQ(f.periodParams[1][0], c.allSlots ? c.row1Slot : row1[0]) << c.what;
    EXPECT_EQ(f.paramDefault[0], c.default0) << c.what;
    EXPECT_EQ(f.paramDefault[1], c.default1) << c.what;
  }
}

TEST_F(IndicatorParamDialogTest, OkStoresNotifiesAndCloses) {
  chart.period = 5;
  // Drops the notices logged so far, so the count after OK belongs to this run.
  FormulaNotices();
  EXPECT_EQ(Run(u"FIVE",
                [&](ParamDlg& d) -> INT_PTR {
                  SetValue(d, 2, u"33");
                  d.SendMessage(ParamDlg::kOkMessage, IDOK, 0);
                  return -7;
                }),
            IDOK);
  // Only the edited row differs, and only at the day slot; row 4 was stored as well, with the
  // 408.5 it showed.
  EXPECT_EQ(F(u"FIVE").periodParams[2][8], 33);
  EXPECT_EQ(F(u"FIVE").periodParams[4][8], 408.5f);
  // One notice for the whole OK, not one for each row.
  EXPECT_EQ(FormulaNotices(), 1);
  EXPECT_TRUE(StoredAsRegistered(registry, u"FIVE"));
  // A refused value keeps the dialog open and tells nobody.
  answer = 1;
  Run(u"FIVE", [&](ParamDlg& d) -> INT_PTR {
    // One above the bound of 500; with `answer` at 1 the question sends the user back.
    SetValue(d, 0, u"501");
    d.OnOK();
    EXPECT_TRUE(d.IsModalLoopRunning());
    return IDCANCEL;
  });
  EXPECT_EQ(FormulaNotices(), 0);
}

TEST_F(IndicatorParamDialogTest, RecordWithFewerPeriodRowsGetsThemFromTheDefaults) {
  F(u"FIVE").periodParams.resize(2);  // changed in memory: rows 2-4 missing
  chart.period = 36;
  Run(u"FIVE", [&](ParamDlg& d) -> INT_PTR {
    // Rows 0 and 1 were still there and would have shown 1.5 and 101.5. They show 1 and 2, so an
    // incomplete set of rows is rebuilt from the defaults as a whole and not just filled up.
    EXPECT_EQ(Shown(d), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    SetValue(d, 4, u"44");
    EXPECT_TRUE(d.StoreValues());
    return IDCANCEL;
  });
  const CFormularContent& f = F(u"FIVE");
  ASSERT_EQ(f.periodParams.size(), 5u);
  EXPECT_EQ(f.periodParams[4][1], 44);
  // The new rows hold the default in every slot, so the 44 went to slot 1 while slot 0 keeps 5.
  EXPECT_EQ(f.periodParams[4][0], 5);
  EXPECT_EQ(f.periodParams[3][1], 4);
  // Restore defaults with the box on a record that lost its rows again.
  F(u"FIVE").periodParams.clear();
  Run(u"FIVE", [&](ParamDlg& d) -> INT_PTR {
    // Opening the dialog fills missing rows, so they are cleared once more here to let the restore
    // itself meet a record without any.
    F(u"FIVE").periodParams.clear();
    Tick(d.m_chkAllPeriods);
    d.OnRestoreDefaults();
    return IDCANCEL;
  });
  EXPECT_EQ(F(u"FIVE").periodParams.size(), 5u);
}

// Restoring replaces what was typed in the edits in every case. With the box ticked it also writes
// the defaults to all slots at once, and the cancel that follows does not take them back.
TEST_F(IndicatorParamDialogTest, RestoreDefaultsShowsThemAndWithTheBoxStoresThemAtOnce) {
  struct Case {
    int mode;
    bool box;
    bool slotsReset;
  } cases[] = {{0, false, false}, {0, true, true}, {1, false, false}};
  for (const Case& c : cases) {
    registry.RemoveAllFormulas();
    Add(u"TWO", {{u"n", 1, 100, 5}, {u"k", 0, 1, 0.25f}});
    chart.mode = c.mode;
    chart.period = 5;
    FormulaNotices();
    EXPECT_EQ(Run(u"TWO",
                  [&](ParamDlg& d) -> INT_PTR {
                    SetValue(d, 0, u"77");
                    if (c.box) Tick(d.m_chkAllPeriods);
                    d.SendMessage(ParamDlg::kRestoreMessage, 0, 0);
                    EXPECT_EQ(Shown(d), (std::vector<std::string>{"5", "0.25"}));
                    d.SendMessage(ParamDlg::kCancelMessage, IDCANCEL, 0);
                    return -7;
                  }),
              IDCANCEL);
    const CFormularContent& f = F(u"TWO");
    // The chart's own slot 8 and both ends of the row. After a ticked box all three hold 5 and
    // 0.25; otherwise they keep 0.5, 8.5 and 15.5, and 100 more in the second row.
    for (std::size_t s : {0u, 8u, 15u}) {
      EXPECT_EQ(f.periodParams[0][s], c.slotsReset ? 5 : float(s) + 0.5f) << c.mode << c.box << " kept after cancel";
      EXPECT_EQ(f.periodParams[1][s], c.slotsReset ? 0.25f : float(100 + s) + 0.5f);
    }
    // The notice comes from the restore and not from closing, as the dialog was cancelled; it is
    // sent even when no slot changed.
    EXPECT_EQ(FormulaNotices(), 1);
    EXPECT_TRUE(StoredAsRegistered(registry, u"TWO"));
  }
  // The template's restore button does the same.
  Run(u"TWO", [&](ParamDlg& d) -> INT_PTR {
    SetValue(d, 1, u"0.75");
    // Sends the click the ordinary template button would send, which reaches the restore by
    // another route than kRestoreMessage.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(ParamDlg::kRestorePlaceholderId, BN_CLICKED), 0);
    EXPECT_EQ(Shown(d), (std::vector<std::string>{"5", "0.25"}));
    return IDCANCEL;
  });
}

// The samples can all be held exactly in a float, so no rounding can add digits. Zero must keep
// its one digit, and the minus sign stays.
TEST_F(IndicatorParamDialogTest, ValuesPrintWithoutTrailingZeros) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{5, "5"}, {0.25f, "0.25"}, {12, "12"}, {0.5f, "0.5"}, {-3, "-3"}, {0, "0"}, {100.125f, "100.125"}};
  for (const Case& c : cases) EXPECT_EQ(ParamDlg::FormatValue(c.value).ToUtf8(), c.text);
}

TEST_F(IndicatorParamDialogTest, TheProgramsOpenerRunsTheDialogForTheName) {
  EXPECT_EQ(OpenFormulaDialog(kIndicatorParamsDialog, u"TWO", &parent), 0) << "nothing registered";
  RegisterFormulaDialogOpener();
  std::vector<std::string> seen;
  // The opener creates the dialog itself, so Run cannot be used and the answerer is set directly.
  // The type is checked with dynamic_cast because any dialog could arrive here.
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto* params = dynamic_cast<ParamDlg*>(&d);
    EXPECT_NE(params, nullptr);
    if (!params) return IDCANCEL;
    seen.push_back(params->m_strFormulaName.ToUtf8());
    EXPECT_EQ(params->m_pParentWnd, &parent);
    SetValue(*params, 0, u"21");
    params->SendMessage(ParamDlg::kOkMessage, IDOK, 0);
    return -7;
  });
  EXPECT_EQ(OpenFormulaDialog(kIndicatorParamsDialog, u"TWO", &parent), IDOK);
  EXPECT_EQ(seen, std::vector<std::string>{"TWO"});
  // The value went through the opener into the day slot, the chart's period in this fixture.
  EXPECT_EQ(F(u"TWO").periodParams[0][8], 21);
  EXPECT_EQ(OpenFormulaDialog(4242, u"TWO", &parent), 0) << "an unknown dialog opens nothing";
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(IndicatorParamDialogTest, PicturesInBothThemes) {
  for (int theme : {0, 1}) {
    SetTheme(theme);
    chart.mode = 0;
    Run(u"FIVE", [&](ParamDlg& d) -> INT_PTR {
      Tick(d.m_chkAllPeriods);
      const QImage image = Snapshot(d.m_hWnd, "params-five-kline-theme" + std::to_string(theme));
      CRect client;
      d.GetClientRect(&client);
      // A point three pixels in from the bottom right corner, clear of the controls, must have the
      // theme's colour 48; this shows the background is painted down to the edge, including the
      // part added for the box.
      EXPECT_EQ(PixelOf(image, client.right - 3, client.bottom - 3), CColorManager::GetInstance()->GetColor(48));
      return IDCANCEL;
    });
    chart.mode = 1;
    Run(u"TWO", [&](ParamDlg& d) -> INT_PTR {
      Snapshot(d.m_hWnd, "params-two-defaults-theme" + std::to_string(theme));
      return IDCANCEL;
    });
    CKlineDlgCanUsedPeriod periods(&parent);
    std::uint8_t flags[kFormulaPeriodSlotCount] = {1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1};
    periods.SetPeriods(flags);
    // Sets its own answerer because the Run for ready-made dialogs does not pump messages, which
    // the picture needs.
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      PumpMessages();
      Snapshot(d.m_hWnd, "usable-periods-theme" + std::to_string(theme));
      return IDCANCEL;
    });
    periods.DoModal();
  }
}

// ---------------------------------------------------------------- usable periods

class UsablePeriodDialogTest : public IndicatorParamDialogTest {};

// The pattern is irregular, so swapped or shifted check boxes would show. The flags go in before
// the window exists and are read after it has closed, so the dialog object has to hold them
// itself.
TEST_F(UsablePeriodDialogTest, FlagsRoundTripInSlotOrder) {
  const std::uint8_t set[kFormulaPeriodSlotCount] = {1, 0, 1, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1};
  CKlineDlgCanUsedPeriod dialog(&parent);
  dialog.SetPeriods(set);
  std::uint8_t got[kFormulaPeriodSlotCount] = {};
  EXPECT_EQ(Run<CKlineDlgCanUsedPeriod>(dialog, [&](CKlineDlgCanUsedPeriod& d) -> INT_PTR {
              EXPECT_EQ(Caption(d), CString(u"可用周期"));
              for (std::size_t j = 0; j < kFormulaPeriodSlotCount; ++j)
                EXPECT_EQ(d.IsDlgButtonChecked(int(CKlineDlgCanUsedPeriod::kCheckIds[j])), UINT(set[j])) << j;
              // The user unticks slot 0 and ticks slot 13's neighbour, slot 12.
              d.CheckDlgButton(int(CKlineDlgCanUsedPeriod::kCheckIds[0]), 0);
              d.CheckDlgButton(int(CKlineDlgCanUsedPeriod::kCheckIds[12]), 1);
              // OK reads the boxes back into the dialog; the -7 returned afterwards is not the
              // result, since the dialog has already ended with IDOK.
              d.OnOK();
              return -7;
            }),
            IDOK);
  dialog.GetPeriods(got);
  // Widened to int so that a failure prints numbers and not characters.
  std::vector<int> want(set, set + kFormulaPeriodSlotCount), have(got, got + kFormulaPeriodSlotCount);
  want[0] = 0;
  want[12] = 1;
  EXPECT_EQ(have, want);
  EXPECT_TRUE(boxes.empty());
}

// Slot 8 is the single one set, so unticking it leaves none. OK then asks for at least one period
// and stays open, which allows the cancel in the same run.
TEST_F(UsablePeriodDialogTest, NoneCheckedIsRefusedAndCancelLeavesTheCallersFlags) {
  std::uint8_t flags[kFormulaPeriodSlotCount] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0};
  CKlineDlgCanUsedPeriod dialog(&parent);
  dialog.SetPeriods(flags);
  EXPECT_EQ(Run<CKlineDlgCanUsedPeriod>(dialog, [&](CKlineDlgCanUsedPeriod& d) -> INT_PTR {
              d.CheckDlgButton(int(CKlineDlgCanUsedPeriod::kCheckIds[8]), 0);
              d.OnOK();
              EXPECT_TRUE(d.IsModalLoopRunning());
              EXPECT_EQ(boxes, std::vector<CString>{u"请至少选择一个周期!"});
              d.OnCancel();
              return -7;
            }),
            IDCANCEL);
  // SetPeriods took the flags in, and the unticked box was not written back to the caller's array.
  EXPECT_EQ(flags[8], 1) << "the caller reads nothing after cancel";
}

}  // namespace
