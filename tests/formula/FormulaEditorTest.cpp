// The formula editor over a registry of a system formula (MACD, common, sub-chart), a user formula
// on the main chart and a locked one: how it fills its controls, the parameter pages, what the test
// finds and where it points, what OK refuses and what it stores, the insert, guide, explanation,
// usable-period and restore buttons, the body's colours, and a new formula typed from scratch.
#include <bit>
#include <cstring>

#include <QTest>

#include "FormulaUiKit.h"
#include "controls/ShowMessageBox.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "formula/FormulaSet.h"
#include "formula/FormulaTexts.h"
#include "formula/dialogs/DialogEDITZBGSHS.h"
#include "formula/dialogs/DialogLOGGSSM.h"
#include "formula/dialogs/FormulaDialogOpeners.h"
#include "formula/dialogs/KlineDlgCanUsedPeriod.h"
#include "formula/dialogs/KlineDlgEditScreenStock.h"
#include "kline/FormulaDialogOpener.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/CommonDialog.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Edit.h"

namespace {

using Editor = CKlineDlgEditScreenStock;
using EditorRows = std::vector<std::array<const char16_t*, 4>>;

// The bit pattern that fills unused horizontal-line slots and ends the list. The tests write it
// and check it through std::bit_cast, so the exact bits count, not a rounded float value.
constexpr std::uint32_t kEditorTestMarkerBits = 0xE258D727;
// The parameters are written in upper case here and registered as short, long and mid. The body
// still has to compile, because the confirmed system-formula save below expects no box about a
// failed test.
constexpr const char16_t* kMacdBody = u"DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIF,MID);MACD:(DIF-DEA)*2,COLORSTICK;";

// Fixture around a real modal editor. Run() opens the dialog, and an answerer installed on CDialog
// plays the user from inside DoModal. Message boxes are recorded and answered by a hook, so no
// test waits for a person.
class FormulaEditorTest : public FormulaUiTest {
 protected:
  void SetUp() override {
    FormulaUiTest::SetUp();
    // The set functions work on the fixture's own registry, so what OK changes can be read back
    // from the member after the dialog closes.
    SetFormulaSetRegistry(&registry);
    SetFormulaTextLoader(&LoadTextRes);
    // This list lives outside the fixture. OkFillsTheRecord expects exactly one category in it, so
    // leftovers of an earlier test have to go.
    GetFormulaGroupList(0).clear();
    // The hook reads answer when a box opens, so a test can change the member between cases
    // without installing a new hook. 1 is IDOK and 2 is IDCANCEL.
    SetMessageBoxHook([this](const CString& text, UINT style, HWND) {
      boxes.push_back(text);
      styles.push_back(style);
      return answer;
    });
    // A spec is name, minimum, maximum, default, while the editor's grid shows name, maximum,
    // minimum, default. {short, 2, 200, 12} therefore appears as "short|200|2|12".
    CFormularContent* macd = Add(u"MACD", kMacdBody, {{u"short", 2, 200, 12}, {u"long", 2, 200, 26}, {u"mid", 2, 200, 9}});
    macd->isSystem = 1;
    macd->isCommon = 1;
    macd->description = u"平滑异同平均";
    macd->category = u"趋势";
    macd->hLines[0] = 0;
    macd->hLines[1] = std::bit_cast<float>(kEditorTestMarkerBits);
    // Gives the first parameter, short, its own value 15 in period slot 8. An editor opened with
    // m_nPeriodSlot 8 shows 15 in the default column where the plain one shows 12.
    macd->periodParams[0][8] = 15;
    // The minimum of -1000 appears as an empty cell, so this row reads "n|100||5". Both the fill
    // test and the restore check depend on that.
    CFormularContent* own = Add(u"MYF", u"X:MA(CLOSE,N);", {{u"n", -1000, 100, 5}});
    own->isSystem = 0;
    // Being on the main chart is what makes the horizontal-lines control come up disabled for this
    // formula.
    own->onMainChart = 1;
    own->hasPassword = 1;
    own->password = u"pw";
    CFormularContent* locked = Add(u"LOCKED", u"Y:CLOSE;", {});
    locked->isSystem = 0;
    // A non-empty lockedText makes the editor show an empty body, and OK then refuses to save
    // without opening a box.
    locked->lockedText = u"x";
    // Puts the parent window into the configuration's window list. Notices() later counts the
    // change messages that this window logged.
    CConfig::GetInstance()->AddWnd(parent.m_hWnd);
  }
  // Undoes the global settings a test may have left, such as manager tab 2 or a colour service,
  // and does so before the base class tears down its own part.
  void TearDown() override {
    SetFormulaManagerTab(0);
    SetFormulaTextLoader(nullptr);
    SetColorDialogService(nullptr);
    ResetFormulaDialogHooks();
    FormulaUiTest::TearDown();
  }
  using Param = FormulaParamSpec;
  // Registers a formula with no horizontal lines and every period enabled. The registry keeps this
  // very object: SetUp and the tests go on changing the record through the returned pointer, and
  // the editor sees those changes.
  CFormularContent* Add(const char16_t* name, const char16_t* body, const std::vector<Param>& params) {
    CFormularContent* f = NewParamFormula(name, params);
    f->body = body;
    f->horizon = u"长期";
    f->hLines.fill(std::bit_cast<float>(kEditorTestMarkerBits));
    f->periodEnabled.fill(1);
    registry.AddFormula(f);
    return f;
  }
  // The name must be registered. FindFormula gives null for an unknown one, and this dereferences
  // the result unchecked.
  CFormularContent& F(const char16_t* name) { return *registry.FindFormula(name); }

  // Runs the editor (141 for a name, 152 for a new formula); the answerer drives it.
  INT_PTR Run(const char16_t* name, std::function<INT_PTR(Editor&)> act, std::function<void(Editor&)> setup = nullptr) {
    std::unique_ptr<Editor> editor;
    // A name opens the existing-formula template, while an empty or null name opens the
    // new-formula template. The two differ in their controls, for example the main-chart button is
    // hidden in the new one.
    if (name && *name) editor = std::make_unique<CKlineDlgEditIndecator>(&parent);
    else editor = std::make_unique<Editor>(Editor::kNewTemplateId, &parent);
    if (name) editor->m_strEditName = name;
    // Set before setup runs, so a case can replace the 5. Both this and setup have to come before
    // DoModal, because the dialog reads these members while it fills its controls.
    editor->m_nCommonSubChartCount = 5;
    if (setup) setup(*editor);
    // Called for the editor and again for a dialog the editor opens while act is still running.
    // The cast tells them apart: the editor goes to act, another dialog to nested, or is cancelled
    // when nested is empty. The lambda refers to Run's locals, so a dialog opened outside Run
    // needs an answerer of its own.
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      auto* e = dynamic_cast<Editor*>(&d);
      if (!e) return nested ? nested(d) : IDCANCEL;
      // Lets messages queued during opening arrive before the test reads or changes a control.
      PumpMessages();
      // The returned value counts only if the dialog is still running. When OK has already ended
      // it, DoModal gives IDOK although act returns IDCANCEL, and the save tests rely on this.
      return act(*e);
    });
    const INT_PTR result = editor->DoModal();
    // Copied out here because the editor is destroyed when Run returns.
    lastCount = editor->m_nCommonSubChartCount;
    return result;
  }
  static CString Get(Editor& e, UINT id) {
    CString s;
    e.GetDlgItemText(int(id), s);
    return s;
  }
  static void Set(Editor& e, UINT id, const char16_t* text) { e.SetDlgItemText(int(id), text); }
  // Writes all sixteen cells of the page being shown, blanking those beyond the given rows, so no
  // parameter of the loaded formula stays behind. A row is name, maximum, minimum, default.
  static void SetRows(Editor& e, const EditorRows& rows) {
    for (std::size_t r = 0; r < 4; ++r)
      for (std::size_t c = 0; c < 4; ++c) Set(e, Editor::kGridIds[r][c], r < rows.size() ? rows[r][c] : u"");
  }
  // Joins the four cells of a row with "|", so an empty cell still shows its place: a missing
  // minimum gives "n|100||5" and a blank row gives "|||".
  static std::vector<std::string> Grid(Editor& e) {
    std::vector<std::string> out;
    for (std::size_t r = 0; r < 4; ++r) {
      std::string row;
      for (std::size_t c = 0; c < 4; ++c) row += (c ? "|" : "") + Get(e, Editor::kGridIds[r][c]).ToUtf8();
      out.push_back(row);
    }
    return out;
  }
  static bool Enabled(Editor& e, UINT id) { return e.GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
  // Replacing the text raises the change notice, which colours the body using the names in the
  // grid. Set the rows first: a refused name there opens a message box at this point.
  static void SetBody(Editor& e, const char16_t* text) { e.m_body.SetWindowText(text); }
  // Counts the 0x401 messages with wParam 24 that reached the parent, then empties the log. A
  // second call thus counts from zero, and a call whose result is ignored just discards earlier
  // notices.
  int Notices() {
    // Posted messages must be delivered first, or the count would miss them and they would turn up
    // in the next one.
    PumpMessages();
    int n = 0;
    for (const LoggedMsg& m : parent.Of(0x401)) n += m.wParam == 24;
    parent.log.clear();
    return n;
  }

  CFormulaRegistry registry;
  // Texts of the message boxes in the order they opened. Comparing the whole vector also proves
  // that no further box appeared.
  std::vector<CString> boxes;
  std::vector<UINT> styles;
  // What the message box hook returns, OK unless a test changes it.
  int answer = 1;
  // The editor's common sub-chart count as it stood when the dialog closed.
  int lastCount = 0;
  std::function<INT_PTR(CDialog&)> nested;  // answers the dialogs the editor opens
};

// Looks closely at the system formula first, then runs a table over all three formulas for the
// states that depend on the kind of formula, the period slot and the common count.
TEST_F(FormulaEditorTest, AnExistingFormulaFillsEveryControl) {
  Run(u"MACD", [&](Editor& e) -> INT_PTR {
    EXPECT_EQ(Get(e, Editor::kNameId), CString(u"MACD"));
    EXPECT_EQ(Get(e, Editor::kDescriptionId), CString(u"平滑异同平均"));
    EXPECT_EQ(Get(e, Editor::kCategoryId), CString(u"趋势"));
    EXPECT_EQ(Get(e, Editor::kLinesId), CString(u"0.00;")) << "the values up to the end marker";
    EXPECT_EQ(Grid(e), (std::vector<std::string>{"short|200|2|12", "long|200|2|26", "mid|200|2|9", "|||"}));
    CString body;
    e.m_body.GetWindowText(body);
    EXPECT_EQ(body, CString(kMacdBody));
    EXPECT_TRUE(e.IsDlgButtonChecked(int(Editor::kSubChartId)));
    EXPECT_FALSE(Enabled(e, Editor::kMainChartId)) << "a system formula keeps its chart";
    EXPECT_FALSE(Enabled(e, Editor::kSubChartId));
    EXPECT_TRUE(e.GetDlgItem(int(Editor::kNameId))->GetStyle() & ES_READONLY);
    EXPECT_TRUE(e.IsDlgButtonChecked(int(Editor::kCommonId)));
    EXPECT_TRUE(Enabled(e, Editor::kCommonId)) << "five common sub-chart formulas";
    EXPECT_FALSE(Enabled(e, Editor::kPasswordId));
    CString caption;
    e.GetWindowText(caption);
    EXPECT_EQ(caption, CString(u"指标公式编辑器"));
    CString test;
    e.m_buttons[Editor::kTestButton].GetWindowText(test);
    EXPECT_EQ(test, CString(u"测试公式"));
    EXPECT_FALSE(e.m_buttons[Editor::kHiddenButton].IsWindowVisible());
    return IDCANCEL;
  });
  struct Case {
    const char16_t* name;
    // Slot -1 shows the plain defaults, and slot 8 the values stored for that period. With a
    // commonCount of 4 the common box of MACD, itself a common sub-chart formula, is disabled,
    // while with 5 it was enabled. The other two formulas are not common and keep the box enabled
    // at 4.
    int slot, commonCount;
    std::vector<std::string> grid;
    const char* lines;
    bool mainChecked, linesEnabled, commonEnabled, passwordOn, bodyEmpty, nameReadOnly;
  } cases[] = {
      {u"MACD", 8, 4, {"short|200|2|15", "long|200|2|26", "mid|200|2|9", "|||"}, "0.00;", false, true, false, false, false, true},
      {u"MYF", -1, 4, {"n|100||5", "|||", "|||", "|||"}, "", true, false, true, true, false, false},
      {u"LOCKED", -1, 4, {"|||", "|||", "|||", "|||"}, "", false, true, true, false, true, false},
  };
  for (const Case& c : cases) {
    Run(c.name,
        [&](Editor& e) -> INT_PTR {
          const std::string at = CString(c.name).ToUtf8();
          EXPECT_EQ(Grid(e), c.grid) << at;
          EXPECT_EQ(Get(e, Editor::kLinesId).ToUtf8(), c.lines) << at;
          EXPECT_EQ(e.IsDlgButtonChecked(int(Editor::kMainChartId)) != 0, c.mainChecked) << at;
          EXPECT_EQ(Enabled(e, Editor::kLinesId), c.linesEnabled) << at;
          EXPECT_EQ(Enabled(e, Editor::kCommonId), c.commonEnabled) << at;
          EXPECT_EQ(Enabled(e, Editor::kPasswordId), c.passwordOn) << at;
          EXPECT_EQ(e.m_body.GetWindowTextLength() == 0, c.bodyEmpty) << at;
          EXPECT_EQ((e.GetDlgItem(int(Editor::kNameId))->GetStyle() & ES_READONLY) != 0, c.nameReadOnly) << at;
          return IDCANCEL;
        },
        [&](Editor& e) {
          // Has to happen in setup rather than in the answerer, since the controls are already
          // filled when the answerer runs.
          e.m_nPeriodSlot = c.slot;
          e.m_nCommonSubChartCount = c.commonCount;
        });
  }
}

// Runs the new-formula template under two manager tabs. Tab 2 ticks the common box and disables
// it, so a formula created there has to be common, while tab 0 leaves the choice open.
TEST_F(FormulaEditorTest, ANewFormulaStartsAsASubChartFormula) {
  for (int tab : {0, 2}) {
    SetFormulaManagerTab(tab);
    // A position unlikely to be a default, so the window's corner can match it only if
    // m_bOpenAtPointer was followed.
    SetCursorPos(321, 234);
    Run(
        u"",
        [&](Editor& e) -> INT_PTR {
          EXPECT_TRUE(e.IsDlgButtonChecked(int(Editor::kSubChartId)));
          EXPECT_FALSE(e.GetDlgItem(int(Editor::kMainChartId))->IsWindowVisible()) << "hidden in the new template";
          EXPECT_FALSE(e.IsDlgButtonChecked(int(Editor::kPasswordCheckId)));
          EXPECT_FALSE(Enabled(e, Editor::kPasswordId));
          EXPECT_FALSE(Enabled(e, Editor::kRestoreId));
          EXPECT_EQ(Get(e, Editor::kCategoryId), CString(u"我的"));
          EXPECT_EQ(e.IsDlgButtonChecked(int(Editor::kCommonId)) != 0, tab == 2) << tab;
          EXPECT_EQ(Enabled(e, Editor::kCommonId), tab != 2) << tab;
          EXPECT_TRUE(e.GetDlgItem(int(Editor::kExplanationId))->IsWindowVisible());
          CRect window;
          e.GetWindowRect(&window);
          EXPECT_EQ(window.TopLeft(), CPoint(321, 234)) << "opened at the pointer";
          // The insert-colour and explanation buttons stand left of OK on its row.
          CRect ok, colour, explanation;
          e.m_buttons[Editor::kOkButton].GetWindowRect(&ok);
          e.m_buttons[Editor::kInsertColourButton].GetWindowRect(&colour);
          e.m_buttons[Editor::kExplanationButton].GetWindowRect(&explanation);
          EXPECT_EQ(colour.top, ok.top);
          EXPECT_LT(colour.right, ok.left);
          EXPECT_LT(explanation.right, colour.left);
          return IDCANCEL;
        },
        [](Editor& e) {
          e.m_strCategoryPreset = u"我的";
          e.m_bOpenAtPointer = true;
        });
  }
}

TEST_F(FormulaEditorTest, TheNewFormulaEditorAndTheUsablePeriodsReadInTheInterfaceLanguage) {
  // The new-formula template's labels (name 1054, category 1056, explanation 1062) and the
  // usable-period dialog's fourteen period names, each the period its flag stands for (the
  // configuration's period table: 1 minute first), and OK.
  const struct {
    // 0 is simplified Chinese, 1 traditional Chinese and 2 English, the index that SetLanguage
    // takes.
    int language;
    const char16_t *caption, *name, *category, *explanation, *password;
    // Ordered by period slot, so entry i is compared with the check box kCheckIds[i].
    std::vector<const char16_t*> periods;
    const char16_t* ok;
  } cases[] = {
      {0, u"新建指标公式", u"公式名称：", u"公式分类：", u"公式说明：", u"密码保护",
       {u"1分钟", u"3分钟", u"5分钟", u"15分钟", u"30分钟", u"60分钟", u"2小时", u"4小时", u"日线", u"周线", u"月线",
        u"多分钟", u"多小时", u"多日线"},
       u"确定"},
      {1, u"新建指標公式", u"公式名稱：", u"公式分類：", u"公式說明：", u"密碼保護",
       {u"1分鐘", u"3分鐘", u"5分鐘", u"15分鐘", u"30分鐘", u"60分鐘", u"2小時", u"4小時", u"日線", u"週線", u"月線",
        u"多分鐘", u"多小時", u"多日線"},
       u"確定"},
      {2, u"New indicator formula", u"Name:", u"Category:", u"Explanation:", u"Password",
       {u"1 Min", u"3 Min", u"5 Min", u"15 Min", u"30 Min", u"60 Min", u"2 Hours", u"4 Hours", u"Daily", u"Weekly",
        u"Monthly", u"Multi-minute", u"Multi-hour", u"Multi-day"},
       u"OK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language));
    Run(u"", [&](Editor& e) -> INT_PTR {
      CString caption;
      e.GetWindowText(caption);
      EXPECT_EQ(caption, CString(c.caption));
      EXPECT_EQ(Get(e, 1054), CString(c.name));
      EXPECT_EQ(Get(e, 1056), CString(c.category));
      EXPECT_EQ(Get(e, 1062), CString(c.explanation));
      EXPECT_EQ(Get(e, Editor::kPasswordCheckId), CString(c.password));
      return IDCANCEL;
    });
    CKlineDlgCanUsedPeriod periods(&parent);
    // This dialog is opened directly and not through Run, so it gets its own answerer. The one Run
    // installed refers to locals that no longer exist.
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      for (std::size_t slot = 0; slot < c.periods.size(); ++slot) {
        CString text;
        d.GetDlgItemText(int(CKlineDlgCanUsedPeriod::kCheckIds[slot]), text);
        EXPECT_EQ(text, CString(c.periods[slot])) << slot;
      }
      CString ok;
      d.GetDlgItemText(IDOK, ok);
      EXPECT_EQ(ok, CString(c.ok));
      return IDCANCEL;
    });
    periods.DoModal();
  }
  // The language is shared by the whole process and other tests compare simplified Chinese texts,
  // so it has to be put back.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
}

// Both pages use the same sixteen controls. Changing the page stores the visible cells in m_rows
// and loads the other four rows, and page two stays shut until the four rows of page one have
// names.
TEST_F(FormulaEditorTest, PageTwoOpensOverFourNamesAndEachPageKeepsItsRows) {
  Run(u"MACD", [&](Editor& e) -> INT_PTR {
    e.OnTabChanged(1);
    EXPECT_EQ(e.m_nPage, 0) << "three names on page one";
    // The tab bar has to fall back as well, or it would mark a page that is not shown.
    EXPECT_EQ(e.m_tabBar.m_nCurSel, 0);
    SetRows(e, {{u"short", u"200", u"2", u"12"}, {u"long", u"200", u"2", u"26"}, {u"mid", u"200", u"2", u"9"},
                {u"d", u"5", u"1", u"2"}});
    // Takes the route of a click on the tab bar, with the page in wParam, while the other switches
    // call the handler directly.
    e.SendMessage(Editor::kTabMessage, 1, 0);
    EXPECT_EQ(e.m_nPage, 1);
    EXPECT_EQ(Grid(e), (std::vector<std::string>{"|||", "|||", "|||", "|||"}));
    SetRows(e, {{u"e", u"9", u"0", u"3"}});
    e.OnTabChanged(0);
    EXPECT_EQ(Grid(e)[3], "d|5|1|2");
    // Row r of page two is kept at index 4 + r, so its first row is m_rows[4].
    EXPECT_EQ(e.m_rows[4][0], CString(u"e")) << "page two's rows kept as rows 5-8";
    e.OnTabChanged(1);
    EXPECT_EQ(Grid(e)[0], "e|9|0|3");
    return IDCANCEL;
  });
}

// A code of -1 means the test passed. For a bad character, an empty cell or a non-number, the code
// is 2000 + 10 * row + column, counted from 1: an empty default in row 2 gives 2024. A problem in
// the lines is 3000 plus the index of the character: in "1;a" the letter is at index 2, giving
// 3002.
TEST_F(FormulaEditorTest, TestFindsTheFirstProblemAndPointsAtIt) {
  struct Case {
    const char* what;
    EditorRows rows;
    const char16_t* lines;
    // The body matters to the rows that reach the compiler. "A:=MA(CLOSE,N);" compiles but := only
    // defines a name, so the formula draws nothing and is refused, and a body of two spaces counts
    // as empty.
    const char16_t* body;
    int code;
    const char16_t* text;  // null: the compiler's text
    UINT focus;            // the control that gets the focus (0: the body)
  } cases[] = {
      {"passes", {{u"N", u"100", u"1", u"5"}}, u"0;", u"A:MA(CLOSE,N);", -1, u"测试通过!", 0},
      {"value without a name", {{u"", u"100", u"1", u"5"}}, u"", u"A:MA(CLOSE,5);", 2011, u"参数缺少名称!", 915},
      {"bad first character", {{u"1n", u"100", u"1", u"5"}}, u"", u"A:MA(CLOSE,5);", 2011, u"参数名称的第一个字符非法!", 915},
      {"bad later character", {{u"n", u"1", u"1", u"1"}, {u"m-", u"100", u"1", u"5"}}, u"", u"A:MA(CLOSE,5);", 2021,
       u"参数名称中含有非法字符!", 983},
      {"empty maximum", {{u"n", u"", u"1", u"5"}}, u"", u"A:MA(CLOSE,N);", 2012, u"参数值不能为空!", 1024},
      {"letters in the minimum", {{u"n", u"100", u"x", u"5"}}, u"", u"A:MA(CLOSE,N);", 2013, u"参数值必须是数字!", 956},
      {"empty default of row 2", {{u"n", u"100", u"1", u"5"}, {u"m", u"100", u"1", u""}}, u"", u"A:MA(CLOSE,N);", 2024,
       u"参数值不能为空!", 940},
      {"default above the maximum", {{u"n", u"1", u"1", u"1"}, {u"m", u"3", u"1", u"5"}}, u"", u"A:MA(CLOSE,N);", 2014,
       u"缺省值必须在最小值和最大值之间!", 944},
      {"letter in the lines", {{u"N", u"100", u"1", u"5"}}, u"1;a", u"A:MA(CLOSE,N);", 3002, u"水平线的值中含有非法字符!",
       Editor::kLinesId},
      {"eight lines", {{u"N", u"100", u"1", u"5"}}, u"1;2;3;4;5;6;7;8", u"A:MA(CLOSE,N);", 3014, u"水平线最多只能有7条!",
       Editor::kLinesId},
      {"empty body", {{u"N", u"100", u"1", u"5"}}, u"", u"  ", Editor::kBodyProblem, u"公式内容不能为空!", 0},
      {"keyword as a name", {{u"close", u"100", u"1", u"5"}}, u"", u"A:MA(CLOSE,5);", 2011,
       u"参数名称是关键字或与其他参数重复!", 915},
      {"repeated name", {{u"n", u"100", u"1", u"5"}, {u"N", u"100", u"1", u"5"}}, u"", u"A:MA(CLOSE,N);", 2011,
       u"参数名称是关键字或与其他参数重复!", 915},
      {"compile error", {{u"N", u"100", u"1", u"5"}}, u"", u"A:MA(CLOSE,N;", Editor::kBodyProblem, nullptr, 0},
      {"no output line", {{u"N", u"100", u"1", u"5"}}, u"", u"A:=MA(CLOSE,N);", Editor::kBodyProblem, u"公式没有输出线!", 0},
  };
  for (const Case& c : cases) {
    Run(u"MACD", [&](Editor& e) -> INT_PTR {
      SetRows(e, c.rows);
      Set(e, Editor::kLinesId, c.lines);
      SetBody(e, c.body);
      EXPECT_EQ(e.OnTest(), c.code == -1) << c.what;
      EXPECT_EQ(e.m_nTestCode, c.code) << c.what;
      const CString shown = Get(e, Editor::kResultId);
      if (c.text) EXPECT_EQ(shown, CString(c.text)) << c.what;
      else EXPECT_FALSE(shown.IsEmpty()) << c.what;
      if (c.code != -1) {
        // For a grid or lines problem the focus goes to that control, otherwise to the body. A
        // passing test is not checked for focus.
        HWND want = c.focus ? e.GetDlgItem(int(c.focus))->m_hWnd : e.m_body.m_hWnd;
        EXPECT_EQ(::GetFocus(), want) << c.what;
      }
      if (c.code >= 3000) {
        int start = 0, end = 0;
        static_cast<CEdit*>(e.GetDlgItem(int(Editor::kLinesId)))->GetSel(start, end);
        // The code carries the offset of the character to select. For eight lines it is 3014,
        // because the eighth value of "1;2;3;4;5;6;7;8" stands at index 14.
        EXPECT_EQ(start, c.code - 3000) << c.what;
        EXPECT_EQ(end, c.code - 3000 + 1) << c.what;
      }
      // The wording and exact spot belong to the compiler, so the check asks just that the
      // selection starts at the reported position and that this position lies inside the body.
      if (std::string(c.what) == "compile error") {
        long start = -1, end = -1;
        e.m_body.GetSel(start, end);
        EXPECT_EQ(start, e.m_nTestPosition);
        EXPECT_GE(e.m_nTestPosition, 0);
        EXPECT_LT(e.m_nTestPosition, CString(c.body).GetLength());
      }
      return IDCANCEL;
    });
  }
}

// The selection covers the unknown word from its first character to one past its last. In
// "A:MA(CLOSEE,N);" CLOSEE takes 5 to 11. In the second body the line break counts as one
// character, which puts Yy at 10 to 12. The message keeps the spelling as typed.
TEST_F(FormulaEditorTest, AnUnknownNameIsNamedAndSelectedInTheBody) {
  const struct {
    const char16_t* body;
    const char16_t* shown;
    long start, end;
  } cases[] = {
      {u"A:MA(CLOSEE,N);", u"未定义的名称：CLOSEE", 5, 11},
      {u"X:=1;\nB:X+Yy;", u"未定义的名称：Yy", 10, 12},
  };
  for (const auto& c : cases) {
    Run(u"MACD", [&](Editor& e) -> INT_PTR {
      SetRows(e, {{u"N", u"100", u"1", u"5"}});
      SetBody(e, c.body);
      EXPECT_FALSE(e.OnTest());
      EXPECT_EQ(Get(e, Editor::kResultId), CString(c.shown));
      long start = -1, end = -1;
      e.m_body.GetSel(start, end);
      EXPECT_EQ(start, c.start);
      EXPECT_EQ(end, c.end) << "the whole word is selected";
      EXPECT_EQ(::GetFocus(), e.m_body.m_hWnd);
      return IDCANCEL;
    });
  }
}

// The code counts rows across both pages, so row 5, column 4 gives 2054. The editor has to change
// the page before setting the focus, since the control for row 5 is the same one that shows row 1.
TEST_F(FormulaEditorTest, ProblemsInRowsFiveToEightOpenPageTwo) {
  Run(u"MYF", [&](Editor& e) -> INT_PTR {
    SetRows(e, {{u"pa", u"9", u"0", u"1"}, {u"pb", u"9", u"0", u"1"}, {u"pc", u"9", u"0", u"1"}, {u"pd", u"9", u"0", u"1"}});
    e.OnTabChanged(1);
    SetRows(e, {{u"pe", u"9", u"0", u""}});
    // Back to page one, so that ending on page two can only be the work of the test itself.
    e.OnTabChanged(0);
    SetBody(e, u"A:MA(CLOSE,5);");
    EXPECT_FALSE(e.OnTest());
    EXPECT_EQ(e.m_nTestCode, 2054);
    EXPECT_EQ(e.m_nPage, 1);
    EXPECT_EQ(::GetFocus(), e.GetDlgItem(944)->m_hWnd) << "row 5's default on page two";
    return IDCANCEL;
  });
}

// Each row names the one box expected, or none for the locked formula, and whether the formula is
// saved afterwards. The cases share one registry, so the saving ones keep the formula's name and
// later rows still find it.
TEST_F(FormulaEditorTest, OkRefusesWhatCannotBeSaved) {
  struct Case {
    const char* what;
    const char16_t* formula;  // "" new
    const char16_t* name;
    const char16_t* body;
    // Used for the questions, where 1 saves and 2 goes back to the editor. Boxes that merely
    // report a refusal are answered with 1 and still save nothing.
    int answer;
    std::vector<CString> boxes;
    bool saved;
  } cases[] = {
      {"empty name", u"MYF", u" ", u"A:CLOSE;", 1, {u"公式名称不能为空或为保留名称!"}, false},
      {"reserved name", u"MYF", u"STOCKMODEKLINE", u"A:CLOSE;", 1, {u"公式名称不能为空或为保留名称!"}, false},
      {"reserved with a space", u"MYF", u"STOCK FILTER", u"A:CLOSE;", 1, {u"公式名称不能为空或为保留名称!"}, false},
      {"eleven characters", u"MYF", u"ABCDEFGHIJK", u"A:CLOSE;", 1, {u"公式名称不能超过10个字符!"}, false},
      {"test problem, cancelled", u"MYF", u"MYF", u"A:MA(CLOSE", 2, {u"公式测试有错误，是否仍然保存？"}, false},
      {"test problem, saved anyway", u"MYF", u"MYF", u"A:=CLOSE;", 1, {u"公式测试有错误，是否仍然保存？"}, true},
      {"empty body asks first", u"MYF", u"MYF", u"", 2, {u"公式测试有错误，是否仍然保存？"}, false},
      {"another formula's name", u"MYF", u"MACD", u"A:CLOSE;", 1, {u"MACD 公式名称已经存在!"}, false},
      {"system formula, declined", u"MACD", u"MACD", kMacdBody, 2, {u"这是系统公式，确定要修改吗？"}, false},
      {"system formula, confirmed", u"MACD", u"MACD", kMacdBody, 1, {u"这是系统公式，确定要修改吗？"}, true},
      {"new with a taken name", u"", u"MYF", u"A:CLOSE;", 1, {u"MYF 公式已经存在，请更改公式名称!"}, false},
      {"locked", u"LOCKED", u"LOCKED", u"Y:CLOSE;", 1, {}, false},
  };
  for (const Case& c : cases) {
    answer = c.answer;
    boxes.clear();
    // Drops notices left by the previous case, so the count after Run belongs to this one.
    Notices();
    const int before = registry.GetFormulaCount();
    const INT_PTR result = Run(c.formula, [&](Editor& e) -> INT_PTR {
      Set(e, Editor::kNameId, c.name);
      if (*c.formula == 0) SetRows(e, {});
      SetBody(e, c.body);
      // The message the OK button sends to the editor, with the button's id in wParam.
      e.SendMessage(0x46F, IDOK, 0);
      // A save ends the modal loop at once, while a refusal leaves the editor open with the user's
      // input. The IDCANCEL returned below then closes the refused ones.
      EXPECT_EQ(e.IsModalLoopRunning() == FALSE, c.saved) << c.what;
      return IDCANCEL;
    });
    EXPECT_EQ(boxes, c.boxes) << c.what;
    EXPECT_EQ(result == IDOK, c.saved) << c.what;
    EXPECT_EQ(Notices(), c.saved ? 1 : 0) << c.what;
    // Saving an existing formula changes it in place and a refusal adds nothing, so the count
    // stays the same either way.
    EXPECT_EQ(registry.GetFormulaCount(), before) << c.what;
  }
}

// Changes nearly every control at once, presses OK and reads the record field by field. The old
// contents are chosen so that a value left alone can be told from one written anew.
TEST_F(FormulaEditorTest, OkFillsTheRecord) {
  CFormularContent& own = F(u"MYF");
  // The first fourteen are cleared and the last two hold 7 and 9, values the editor does not show,
  // so it is visible whether OK leaves those two alone.
  own.periodEnabled = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 9};
  own.isCommon = 0;
  own.periodParams[0][3] = 44;
  // Kept to prove after the rename that the same object is still registered, as others may hold
  // pointers to it.
  CFormularContent* const record = &own;
  // The nine line values below are more than the seven the test accepts, so OK has something to
  // ask about, and this answer lets the save go on.
  answer = 1;
  Run(u"MYF", [&](Editor& e) -> INT_PTR {
    Set(e, Editor::kNameId, u"MYG");
    Set(e, Editor::kLinesId, u"1.5;\r\n-2;3;4;5;6;7;8;9");
    // Reading stops at the first incomplete row, so p in row 4 is dropped and two parameters
    // remain. Names are stored in lower case: Mid becomes mid.
    SetRows(e, {{u"N", u"100", u"1", u"5"}, {u"Mid", u"50", u"0", u"10"}, {u"", u"", u"", u""}, {u"p", u"9", u"0", u"1"}});
    SetBody(e, u"X:MA(CLOSE,N)+MID;");
    // Clearing this box has to remove the stored password too, not just its flag.
    e.CheckDlgButton(int(Editor::kPasswordCheckId), 0);
    e.CheckDlgButton(int(Editor::kCommonId), 1);
    e.CheckRadioButton(int(Editor::kMainChartId), int(Editor::kSubChartId), int(Editor::kSubChartId));
    Set(e, Editor::kDescriptionId, u"mine");
    Set(e, Editor::kCategoryId, u"自编");
    // The last two entries are 0 here, yet the record must keep its 7 and 9: OK copies the first
    // fourteen flags and no more.
    e.m_periodFlags = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 0, 0};
    // With nothing selected OK stores 中期, replacing the 长期 that Add had given the record.
    e.m_horizon.SetCurSel(-1);
    e.SendMessage(0x46F, IDOK, 0);
    return IDCANCEL;
  });
  ASSERT_EQ(registry.FindFormula(u"MYF"), nullptr);
  ASSERT_EQ(registry.FindFormula(u"MYG"), record) << "changed in place";
  const CFormularContent& f = *record;
  // Seven slots: the eighth and ninth values are dropped; the rest keep the end marker.
  EXPECT_EQ(f.hLines[0], 1.5f);
  EXPECT_EQ(f.hLines[1], -2.f);
  EXPECT_EQ(f.hLines[6], 7.f);
  EXPECT_EQ(std::bit_cast<std::uint32_t>(f.hLines[7]), kEditorTestMarkerBits) << "the eighth slot is not the editor's";
  EXPECT_EQ(f.paramCount, 2) << "the leading complete rows";
  EXPECT_EQ(f.paramName[0], CString(u"n"));
  EXPECT_EQ(f.paramName[1], CString(u"mid"));
  EXPECT_EQ(f.paramMax[1], 50.f);
  EXPECT_EQ(f.paramDefault[1], 10.f);
  EXPECT_EQ(f.body, CString(u"X:MA(CLOSE,N)+MID;"));
  EXPECT_EQ(f.hasPassword, 0);
  EXPECT_TRUE(f.password.IsEmpty());
  EXPECT_EQ(f.horizon, CString(u"中期"));
  EXPECT_EQ(f.description, CString(u"mine"));
  // The description is written twice, to the plain field and to the entry of the current language,
  // which is 0 here.
  EXPECT_EQ(f.descriptionByLang[0], CString(u"mine"));
  EXPECT_EQ(f.category, CString(u"自编"));
  // A category not yet known is added to the group list as part of saving.
  EXPECT_EQ(GetFormulaGroupList(0), std::vector<CString>{u"自编"});
  EXPECT_EQ(f.onMainChart, 0);
  EXPECT_EQ(f.isCommon, 1);
  // All fourteen shown periods are stored; the two hidden slots keep theirs.
  const std::array<std::uint8_t, 16> periods = {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 1, 7, 9};
  EXPECT_EQ(f.periodEnabled, periods);
  ASSERT_EQ(f.periodParams.size(), 2u) << "a new count rebuilds the period rows";
  // The rebuilt row of the second parameter starts from its default, 10, in the period slot
  // checked here.
  EXPECT_EQ(f.periodParams[1][3], 10.f);
  EXPECT_EQ(lastCount, 6) << "a main-chart formula became a common sub-chart formula";
  EXPECT_TRUE(StoredAsRegistered(registry, u"MYG"));
  EXPECT_EQ(StoredFormula(u"MYF"), nullptr) << "the old name is gone from the user's file too";
}

// Values set for single periods must survive an OK that leaves the parameters alone, and be reset
// once a name changes. The common sub-chart count drops by one when the formula leaves that group,
// whether by moving to the main chart or by losing the common mark.
TEST_F(FormulaEditorTest, PeriodRowsStayUnlessTheParametersChangeAndTheCountFollowsEachMove) {
  struct Case {
    const char* what;
    bool common, main;
    int count;  // commonSubChartCount after OK (starting at 5)
  } cases[] = {
      {"unchanged", true, false, 5},
      {"to the main chart", true, true, 4},
      {"no longer common", false, false, 4},
  };
  for (const Case& c : cases) {
    // A fresh formula for each case, since the previous one has already saved its chart and common
    // mark.
    registry.RemoveAllFormulas();
    CFormularContent* f = Add(u"SUB", u"X:MA(CLOSE,N);", {{u"n", 1, 100, 5}});
    f->isSystem = 0;
    f->isCommon = 1;
    // Differs from the default 5, so it shows whether the rows were kept (33) or rebuilt (5).
    f->periodParams[0][2] = 33;
    Run(u"SUB", [&](Editor& e) -> INT_PTR {
      e.CheckDlgButton(int(Editor::kCommonId), c.common);
      e.CheckRadioButton(int(Editor::kMainChartId), int(Editor::kSubChartId),
                         int(c.main ? Editor::kMainChartId : Editor::kSubChartId));
      e.SendMessage(0x46F, IDOK, 0);
      return IDCANCEL;
    });
    EXPECT_EQ(lastCount, c.count) << c.what;
    EXPECT_EQ(F(u"SUB").periodParams[0][2], 33.f) << c.what << ": same names and count keep the rows";
  }
  // A renamed parameter rebuilds them.
  Run(u"SUB", [&](Editor& e) -> INT_PTR {
    SetRows(e, {{u"m", u"100", u"1", u"5"}});
    SetBody(e, u"X:MA(CLOSE,M);");
    e.SendMessage(0x46F, IDOK, 0);
    return IDCANCEL;
  });
  // The name changed from n to m, so the 33 is gone and the slot holds the new default.
  EXPECT_EQ(F(u"SUB").periodParams[0][2], 5.f);
}

// The nested dialogs are not operated by clicks: nested sets their result members and returns
// IDOK, and the test then checks what the editor does with them.
TEST_F(FormulaEditorTest, InsertButtonsAndTextDialogsRoundTrip) {
  Run(u"MYF", [&](Editor& e) -> INT_PTR {
    struct Insert {
      // The part before "---" is inserted as it stands, except for a few names that get a template
      // of their own, such as LINETHICK or RGB. A title without "---" inserts nothing.
      const char16_t* title;
      const char16_t* inserted;
    } inserts[] = {{u"MA(X,N)---简单移动平均", u"MA(X,N)"},
                   {u"LINETHICK---线宽", u",LINETHICK2"},
                   {u"PARTLINE---分段线", u"PARTLINE(PRICE,COND1,COLOR1,COND2,COLOR2...)"},
                   {u"RGB---颜色", u"RGB(r , g, b)"},
                   {u"NODASHES", u""}};
    for (const Insert& in : inserts) {
      SetBody(e, u"A:;");
      // The caret stands between the colon and the semicolon, so text put anywhere but at the
      // selection would show in the comparison.
      e.m_body.SetSel(2, 2);
      nested = [&](CDialog& d) -> INT_PTR {
        auto* chooser = dynamic_cast<CDialogEDITZBGSHS*>(&d);
        EXPECT_NE(chooser, nullptr);
        if (!chooser) return IDCANCEL;
        chooser->m_strSelected = in.title;
        return IDOK;
      };
      e.SendMessage(0x471, 4, 0);
      CString body;
      e.m_body.GetWindowText(body);
      EXPECT_EQ(body, CString(u"A:") + in.inserted + u";");
    }
    // A colour: ",COLOR" and six upper-case hex digits of the COLORREF.
    SetColorDialogService([](COLORREF, COLORREF* chosen) {
      *chosen = 0x00A0B1C2;
      return true;
    });
    SetBody(e, u"A:CLOSE;");
    // "A:CLOSE" is seven characters, so the caret is right before the semicolon.
    e.m_body.SetSel(7, 7);
    e.SendMessage(0x475, 3, 0);
    CString body;
    e.m_body.GetWindowText(body);
    // A COLORREF holds blue, green and red from the high byte down, so the digits read blue A0,
    // green B1, red C2, not the red-first order of web colours.
    EXPECT_EQ(body, CString(u"A:CLOSE,COLORA0B1C2;"));
    // Guide and explanation through the text dialog.
    for (UINT message : {0x474u, 0x476u}) {
      nested = [&](CDialog& d) -> INT_PTR {
        auto* text = dynamic_cast<CDialogLOGGSSM*>(&d);
        EXPECT_NE(text, nullptr);
        if (!text) return IDCANCEL;
        // One dialog class serves both buttons, and this flag tells it which of the two texts it
        // is editing.
        EXPECT_EQ(text->m_bExplanation, message == 0x476u);
        text->m_strText = message == 0x474u ? u"guide" : u"why";
        return IDOK;
      };
      e.SendMessage(message, 0, 0);
    }
    EXPECT_EQ(e.m_strParamGuide, CString(u"guide"));
    EXPECT_EQ(e.m_strExplanation, CString(u"why"));
    // Usable periods: the dialog gets the 14 flags and gives them back.
    e.m_periodFlags = {1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 1, 5, 6};
    nested = [&](CDialog& d) -> INT_PTR {
      auto* periods = dynamic_cast<CKlineDlgCanUsedPeriod*>(&d);
      EXPECT_NE(periods, nullptr);
      if (!periods) return IDCANCEL;
      EXPECT_TRUE(periods->IsDlgButtonChecked(int(CKlineDlgCanUsedPeriod::kCheckIds[13])));
      EXPECT_FALSE(periods->IsDlgButtonChecked(int(CKlineDlgCanUsedPeriod::kCheckIds[2])));
      periods->CheckDlgButton(int(CKlineDlgCanUsedPeriod::kCheckIds[2]), 1);
      periods->CheckDlgButton(int(CKlineDlgCanUsedPeriod::kCheckIds[13]), 0);
      periods->OnOK();
      // OnOK has already ended the dialog, so this odd value must not decide the outcome: the
      // changed flags still have to reach the editor.
      return -7;
    };
    e.SendMessage(WM_COMMAND, MAKEWPARAM(Editor::kUsablePeriodsId, BN_CLICKED), 0);
    // Slot 2 is now on and slot 13 off as changed in the dialog. Slots 14 and 15 have no check box
    // and keep their 5 and 6.
    const std::array<std::uint8_t, 16> periods = {1, 1, 1, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1, 0, 5, 6};
    EXPECT_EQ(e.m_periodFlags, periods);
    // Restore reloads from the record.
    Set(e, Editor::kDescriptionId, u"changed");
    SetRows(e, {{u"z", u"1", u"1", u"1"}});
    // Nothing was saved in this run, so the record still has its first contents and the edits made
    // above disappear.
    e.SendMessage(WM_COMMAND, MAKEWPARAM(Editor::kRestoreId, BN_CLICKED), 0);
    EXPECT_EQ(Grid(e)[0], "n|100||5");
    EXPECT_TRUE(Get(e, Editor::kDescriptionId).IsEmpty());
    return IDCANCEL;
  });
}

// Colouring works by selecting and formatting pieces of the body, so the user's selection has to
// be put back. The colours are COLORREFs: 0x78 is dark red, 0x9600 green, 0xFF0000 blue and
// 0xFFFF00 cyan.
TEST_F(FormulaEditorTest, TheBodyIsColouredByTokenAndRecolouredWhenTyped) {
  Run(u"MYF", [&](Editor& e) -> INT_PTR {
    const CString body = u"AA:MA(CLOSE,N)+1.5,COLOR00FF00;";
    SetBody(e, body);  // typing: the change notice colours it
    e.m_body.SetSel(3, 5);
    e.ColourizeBody();
    // Reading a colour moves the selection, so the check that the selection survived has to come
    // before the first call.
    auto colourAt = [&](int at) {
      e.m_body.SetSel(at, at + 1);
      CHARFORMAT2W cf;
      cf.dwMask = CFM_COLOR;
      e.m_body.GetSelectionCharFormat(cf);
      return cf.crTextColor;
    };
    long start = -1, end = -1;
    e.m_body.GetSel(start, end);
    EXPECT_EQ(start, 3) << "the selection survives";
    EXPECT_EQ(end, 5);
    struct Probe {
      // Character positions in the body: 0 the defined name AA, 2, 5 and 14 operators and
      // brackets, 3 the function MA, 6 CLOSE, 12 the parameter N, 15 the number 1.5 and 19 the
      // COLOR word.
      int at;
      COLORREF colour;
    } probes[] = {{0, 0x00000078}, {2, 0x00009600}, {3, 0x000000FF}, {5, 0x00009600}, {6, 0x000000FF},
                  {12, 0x000000FF}, {14, 0x00009600}, {15, 0x00FF0000}, {19, 0x00FFFF00}};
    for (const Probe& p : probes) EXPECT_EQ(colourAt(p.at), p.colour) << p.at;
    // A refused parameter name: said, nothing coloured.
    boxes.clear();
    // Must precede SetBody: the change notice raised there reads this name, finds a keyword and
    // opens the box.
    SetRows(e, {{u"close", u"9", u"0", u"1"}});
    SetBody(e, u"B:1;");
    EXPECT_EQ(boxes, std::vector<CString>{u"参数名称非法，无法为公式着色!"});
    EXPECT_EQ(Get(e, Editor::kGridIds[0][0]), CString(u"close"));
    return IDCANCEL;
  });
}

// Goes through real key presses rather than setting texts, so that the edit controls, colouring
// while typing, the test button and OK are covered together, once in each theme.
TEST_F(FormulaEditorTest, ANewFormulaTypedFromScratchIsRegistered) {
  for (int theme : {0, 1}) {
    SetTheme(theme);
    // The second round types the same name again, and OK would refuse it as taken if the first
    // MYMA were still registered.
    registry.RemoveAllFormulas();
    Notices();
    answer = 1;
    EXPECT_EQ(Run(u"",
                  [&](Editor& e) -> INT_PTR {
                    e.GetDlgItem(int(Editor::kNameId))->SetFocus();
                    QTest::keyClicks(input::Widget(e.GetDlgItem(int(Editor::kNameId))->m_hWnd), "MYMA");
                    e.GetDlgItem(int(Editor::kGridIds[0][0]))->SetFocus();
                    QTest::keyClicks(input::Widget(e.GetDlgItem(int(Editor::kGridIds[0][0]))->m_hWnd), "N");
                    // In the grid's column order: maximum 100, minimum 1, default 5, typed into
                    // columns 1 to 3.
                    const char* values[3] = {"100", "1", "5"};
                    for (std::size_t c = 0; c < 3; ++c)
                      QTest::keyClicks(input::Widget(e.GetDlgItem(int(Editor::kGridIds[0][c + 1]))->m_hWnd), values[c]);
                    e.m_body.SetFocus();
                    QTest::keyClicks(input::Widget(e.m_body.m_hWnd), "A:MA(CLOSE,N);");
                    // Typing coloured it: the defined name dark red, the function red.
                    for (auto [at, colour] : {std::pair{0, COLORREF(0x00000078)}, std::pair{2, COLORREF(0x000000FF)}}) {
                      e.m_body.SetSel(at, at + 1);
                      CHARFORMAT2W cf;
                      cf.dwMask = CFM_COLOR;
                      e.m_body.GetSelectionCharFormat(cf);
                      EXPECT_EQ(cf.crTextColor, colour) << at;
                    }
                    // The message of the test button, sent with its id in wParam.
                    e.SendMessage(0x472, 1126, 0);
                    EXPECT_EQ(Get(e, Editor::kResultId), CString(u"测试通过!"));
                    PumpMessages();
                    Snapshot(e.m_hWnd, "editor-new-myma-theme" + std::to_string(theme));
                    e.SendMessage(0x46F, IDOK, 0);
                    return IDCANCEL;
                  }),
              IDOK);
    const CFormularContent* f = registry.FindFormula(u"MYMA");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->isSystem, 0);
    EXPECT_EQ(f->paramCount, 1);
    EXPECT_EQ(f->paramName[0], CString(u"n"));
    EXPECT_EQ(f->paramMax[0], 100.f);
    EXPECT_EQ(f->paramMin[0], 1.f);
    EXPECT_EQ(f->paramDefault[0], 5.f);
    EXPECT_EQ(f->body, CString(u"A:MA(CLOSE,N);"));
    EXPECT_EQ(f->onMainChart, 0);
    // The usable-period dialog was not opened, so this is the new formula's starting state: the
    // last of the fourteen shown periods is on.
    EXPECT_EQ(f->periodEnabled[13], 1);
    EXPECT_EQ(Notices(), 1);
    EXPECT_TRUE(StoredAsRegistered(registry, u"MYMA"));
  }
}

// Goes in through the registered opener instead of Run, so the opener has to create the right
// dialog, pass the name and work out the common count by itself.
TEST_F(FormulaEditorTest, TheProgramsOpenerRunsTheEditorForTheName) {
  RegisterFormulaDialogOpener();
  std::vector<std::string> seen;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto* editor = dynamic_cast<CKlineDlgEditIndecator*>(&d);
    EXPECT_NE(editor, nullptr);
    if (!editor) return IDCANCEL;
    seen.push_back(editor->m_strEditName.ToUtf8());
    // Run would have put 5 here. The opener counts the registry instead: MYF is on the main chart
    // and LOCKED is not marked common, which leaves MACD.
    EXPECT_EQ(editor->m_nCommonSubChartCount, 1) << "MACD is the one common sub-chart formula";
    PumpMessages();
    Snapshot(editor->m_hWnd, "editor-macd");
    return IDCANCEL;
  });
  // The opener passes on the dialog's own result, here the answerer's IDCANCEL.
  EXPECT_EQ(OpenFormulaDialog(kFormulaEditorDialog, u"MACD", &parent), IDCANCEL);
  EXPECT_EQ(seen, std::vector<std::string>{"MACD"});
  EXPECT_TRUE(boxes.empty()) << "the editor asks no password";
}

}  // namespace
