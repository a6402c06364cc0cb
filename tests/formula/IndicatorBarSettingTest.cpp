// The indicator bar setting dialog over a registry of system and user formulas: how each mode
// fills its lists, moving (selection after it, double clicks, names with "("), show all and its
// limit, remove all, search, restore defaults, and what OK and cancel leave in the registry.
#include "FormulaUiKit.h"
#include "controls/ShowMessageBox.h"
#include "formula/FormulaSet.h"
#include "formula/dialogs/DlgZhibiaoSetting.h"
#include "marketdata/FormulaRegistry.h"

namespace {

// Builds a small registry of formulas, opens the real dialog with DoModal and drives it from a
// callback that stands in for the user. Each Spec becomes two separate records, one registered and
// one kept as its copy, so a test can change the registered flags and still have the untouched
// ones to restore. The callback works the dialog through its handlers or its button messages, and
// the test then reads the registry for what OK or cancel left there. Mode 0 shows and writes
// isCommon; mode 1 does the same for the user-tab flag and lists user formulas alone.
struct Spec {
  const char16_t* name;
  bool system;
  bool common;
  bool userTab;
};

// The registry and the message log are members, and the hooks set in SetUp point at them, so the
// hooks have to be cleared before the fixture is destroyed.
class IndicatorBarSettingTest : public FormulaUiTest {
 protected:
  // The base set-up runs first and the fill comes last. The names are picked to collide: "MA" is a
  // prefix of "MACD", and "my(3)" holds the bracket that also opens the category in a list label.
  void SetUp() override {
    FormulaUiTest::SetUp();
    SetFormulaSetRegistry(&registry);
    SetMessageBoxHook([this](const CString& text, UINT, HWND) {
      boxes.push_back(text);
      // Each box is answered at once with 1, the value of IDOK, so no test waits for a click; the
      // text stays in `boxes` for the checks.
      return 1;
    });
    Fill({{u"MA", true, false, false},      {u"MACD", true, true, false}, {u"KDJ", true, false, false},
          {u"BOLL", true, true, false},     {u"my1", false, false, true}, {u"my2", false, true, false},
          {u"my(3)", false, false, false},  {u"myp", false, false, false}});
  }
  // Takes the hooks down before the base class ends. The answerer left by the last Run refers to
  // that call's own parameter, so it must not be called once the test is over.
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    CDialog::SetModalAnswerer(nullptr);
    SetFormulaSetRegistry(nullptr);
    FormulaUiTest::TearDown();
  }
  // Every formula gets the same category, because Names and Select find the end of a name in a
  // label by the text "(趋势)". The record is made with new and handed to the registry by Fill or
  // the test; nothing here deletes it.
  static CFormularContent* Make(const Spec& s) {
    auto* f = new CFormularContent;
    f->name = s.name;
    f->category = u"趋势";
    f->description = CString(s.name) + u"指标";
    f->isSystem = s.system;
    f->isCommon = s.common;
    f->SetOnUserTab(s.userTab);
    return f;
  }
  // Empties both sets first, so a test may fill again halfway. The order of `specs` becomes the
  // registry order, which the shown list is expected to keep.
  void Fill(const std::vector<Spec>& specs) {
    registry.RemoveAllFormulas();
    registry.RemoveAllCopies();
    for (const Spec& s : specs) {
      // Make is called twice on purpose: with one shared record, a flag changed on the registered
      // formula would change its copy too, and restoring defaults would have nothing to go back
      // to.
      registry.AddFormula(Make(s));
      registry.AddFormulaCopy(Make(s));
    }
  }
  // Opens the dialog in `mode`, which must be set before DoModal because the lists are already
  // filled when `act` runs. The value `act` returns counts while the dialog is still open; when
  // `act` has already ended it, the result given then stands, so such callbacks return a marker
  // like -5.
  INT_PTR Run(int mode, std::function<INT_PTR(CDlgZhibiaoSetting&)> act) {
    CDlgZhibiaoSetting dialog;
    dialog.m_nMode = mode;
    CDialog::SetModalAnswerer([&](CDialog& d) { return act(static_cast<CDlgZhibiaoSetting&>(d)); });
    return dialog.DoModal();
  }
  // The names of a list's items, in list order ("*" marks the selected ones).
  static std::vector<std::string> Names(CListCtrl& list) {
    std::vector<std::string> out;
    for (int i = 0; i < list.GetItemCount(); ++i) {
      CString label = list.GetItemText(i, 0);
      const bool selected = list.GetItemState(i, LVIS_SELECTED) != 0;
      // Cuts at the whole category text and not at the first "(": for "my(3)(趋势)" Find gives 5,
      // which leaves "my(3)".
      out.push_back(label.Left(label.Find(u"(趋势)")).ToUtf8() + (selected ? "*" : ""));
    }
    return out;
  }
  // Sets the state of every item, so an earlier selection is cleared. The compared text is the
  // name plus the three characters "(趋势", which makes the match exact: for "MA" the label of
  // "MACD" gives "MACD(" and fails.
  static void Select(CListCtrl& list, std::initializer_list<const char16_t*> names) {
    for (int i = 0; i < list.GetItemCount(); ++i) {
      bool on = false;
      for (const char16_t* n : names) on |= list.GetItemText(i, 0).Left(CString(n).GetLength() + 3) == CString(n) + u"(趋势";
      list.SetItemState(i, on ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
  }
  // The name must be registered, as the found record is used without a null check.
  bool Common(const char16_t* name) { return registry.FindFormula(name)->isCommon != 0; }
  bool UserTab(const char16_t* name) { return registry.FindFormula(name)->IsOnUserTab(); }

  CFormulaRegistry registry;
  std::vector<CString> boxes;
  using Names_ = std::vector<std::string>;
};

// The all list is sorted and starts with its first item selected, while the shown list keeps
// registry order with nothing selected. In mode 0 user formulas appear beside system ones; in mode
// 1 "my2" counts as not shown although it is common, because the other flag decides.
TEST_F(IndicatorBarSettingTest, EachModeFillsItsLists) {
  struct Case {
    int mode;
    std::vector<std::string> all, shown;
    const char16_t* caption;
    bool restoreShown;
  } cases[] = {
      {0, {"KDJ*", "MA", "my(3)", "my1", "myp"}, {"MACD", "BOLL", "my2"}, u"常用指标栏设置", true},
      {1, {"my(3)*", "my2", "myp"}, {"my1"}, u"自编指标栏设置", false},
  };
  for (const Case& c : cases) {
    Run(c.mode, [&](CDlgZhibiaoSetting& d) -> INT_PTR {
      EXPECT_EQ(Names(d.m_listAll), c.all) << c.mode;
      EXPECT_EQ(Names(d.m_listShown), c.shown) << c.mode;
      EXPECT_EQ(::GetFocus(), d.m_listAll.m_hWnd) << c.mode;
      CString caption;
      d.GetWindowText(caption);
      EXPECT_EQ(caption, CString(c.caption));
      EXPECT_EQ(d.m_buttons[7].IsWindowVisible() != FALSE, c.restoreShown) << c.mode;
      EXPECT_EQ(d.m_listAll.GetItemText(0, 0).Left(3), CString(c.mode == 0 ? u"KDJ" : u"my(")) << c.mode;
      CString label;
      d.GetDlgItemText(CDlgZhibiaoSetting::kAllLabelId, label);
      EXPECT_EQ(label, CString(c.mode == 0 ? u"所有指标" : u"所有自编指标"));
      PumpMessages();
      Snapshot(d.m_hWnd, c.mode == 0 ? "barset-fixture-common" : "barset-fixture-own");
      return IDCANCEL;
    });
  }
}

// One dialog goes through all the moves, so each expectation builds on the lists the step before
// left. After a move the target list selects by the start of the last name handled, which is why
// "myp" is marked below and "KDJ", moved with it, is not.
TEST_F(IndicatorBarSettingTest, MovingSetsTheFlagAndSelectsByName) {
  Run(0, [&](CDlgZhibiaoSetting& d) -> INT_PTR {
    // "MA" moved: every shown item starting with "MA" is selected ("MACD" too).
    Select(d.m_listAll, {u"MA"});
    d.OnAddSelected();
    EXPECT_EQ(Names(d.m_listShown), (Names_{"MA*", "MACD*", "BOLL", "my2"})) << "registry order, not sorted";
    EXPECT_EQ(::GetFocus(), d.m_listShown.m_hWnd);
    // Several at once; adding has no limit.
    Select(d.m_listAll, {u"KDJ", u"myp"});
    d.OnAddSelected();
    EXPECT_EQ(Names(d.m_listShown), (Names_{"MA", "MACD", "KDJ", "BOLL", "my2", "myp*"}));
    // A name with "(" moves like any other.
    Select(d.m_listAll, {u"my(3)"});
    d.OnAddSelected();
    EXPECT_EQ(Names(d.m_listAll), (Names_{"my1"}));
    // Back: remove the selected, and a double click moves only the first selected item.
    Select(d.m_listShown, {u"MACD", u"BOLL"});
    d.OnRemoveSelected();
    EXPECT_EQ(Names(d.m_listAll), (Names_{"BOLL*", "MACD", "my1"})) << "selected by the last name handled";
    Select(d.m_listShown, {u"MA", u"KDJ"});
    // A double click reaches the parent as WM_NOTIFY with the address of this header. SendMessage
    // returns after the handler has run, so a local variable will do.
    NMHDR dbl{d.m_listShown.m_hWnd, CDlgZhibiaoSetting::kShownListId, NM_DBLCLK};
    d.SendMessage(WM_NOTIFY, CDlgZhibiaoSetting::kShownListId, LPARAM(&dbl));
    EXPECT_EQ(Names(d.m_listAll), (Names_{"BOLL", "MA*", "MACD*", "my1"}));
    EXPECT_EQ(Names(d.m_listShown), (Names_{"KDJ", "my2", "my(3)", "myp"}));
    EXPECT_FALSE(Common(u"KDJ")) << "nothing reaches the registry before OK";
    return IDCANCEL;
  });
  // At the time of the cancel "MACD" stood in the all list and "KDJ" in the shown one, so both
  // flags would differ here if the moves had been written.
  EXPECT_TRUE(Common(u"MACD"));
  EXPECT_FALSE(Common(u"KDJ"));
}

TEST_F(IndicatorBarSettingTest, ShowAllStopsAtThirtyAndRemoveAllClears) {
  std::vector<Spec> specs;
  // Spec keeps a bare pointer to its name, so the strings must outlive `specs`. They are also all
  // pushed before the first c_str() is taken, since a growing vector moves its strings and would
  // leave the pointers stale.
  static std::vector<std::u16string> names;
  names.clear();
  // The names run from "FA0" to "FD4": i = 29 gives the letter 'A' + 2 and the digit 9, "FC9".
  for (int i = 0; i < 35; ++i) names.push_back(u"F" + std::u16string(1, char16_t(u'A' + i / 10)) + char16_t(u'0' + i % 10));
  for (int i = 0; i < 35; ++i) specs.push_back({names[std::size_t(i)].c_str(), i < 25, i < 20, false});
  Fill(specs);
  Run(0, [&](CDlgZhibiaoSetting& d) -> INT_PTR {
    d.OnShowAll();
    EXPECT_EQ(boxes, std::vector<CString>{u"显示数量超过 30 个."});
    EXPECT_EQ(d.m_listShown.GetItemCount(), 20);
    // Taking five of the twenty out of the shown list leaves 15 there and 20 in the other. Show
    // all is still refused, so the limit is on the sum of both lists and not on what is shown now.
    for (int i = 0; i < 5; ++i) d.m_listShown.SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
    d.OnRemoveSelected();
    d.OnShowAll();
    EXPECT_EQ(boxes.size(), 2u) << "35 in both lists together";
    d.OnRemoveAll();
    EXPECT_EQ(d.m_listShown.GetItemCount(), 0);
    EXPECT_EQ(d.m_listAll.GetItemCount(), 35);
    return IDCANCEL;
  });
  // Exactly 30 is allowed. Of these, 25 are system formulas, so mode 1 has the five from "FC5" to
  // "FC9" to show.
  specs.resize(30);
  Fill(specs);
  boxes.clear();
  for (int mode : {0, 1}) {
    Run(mode, [&](CDlgZhibiaoSetting& d) -> INT_PTR {
      d.OnShowAll();
      EXPECT_TRUE(boxes.empty());
      EXPECT_EQ(d.m_listShown.GetItemCount(), mode == 0 ? 30 : 5);
      EXPECT_EQ(d.m_listAll.GetItemCount(), 0) << "mode 1 lists only the user formulas";
      // OK is pressed in both modes against the same registry, so the checks after the loop see
      // the flags of the two runs together.
      d.OnOK();
      return INT_PTR(-5);
    });
  }
  EXPECT_TRUE(Common(u"FA0"));
  EXPECT_TRUE(Common(u"FC9"));
  EXPECT_FALSE(UserTab(u"FA0")) << "system formulas never get the user-tab flag";
  EXPECT_TRUE(UserTab(u"FC9"));
}

TEST_F(IndicatorBarSettingTest, SearchFindsANameIgnoringCase) {
  struct Case {
    int mode;
    const char16_t* text;
    const char16_t* box;       // null: none
    const char* allSelected;   // the name selected in the all list ("" none)
    const char* shownSelected;
  } cases[] = {
      {0, u"", u"请输入指标名称!", "", ""},
      {0, u"NOPE", u"没有找到该指标!", "", ""},
      {0, u"kdj", nullptr, "KDJ", ""},
      {0, u"macd", nullptr, "", "MACD"},   // not in the all list: the shown list
      {0, u"ma", nullptr, "MA", ""},       // the first all item whose label starts with "MA"
      {1, u"MACD", nullptr, "", ""},       // a system formula in mode 1: nothing, no message
      {1, u"MY2", nullptr, "my2", ""},
  };
  for (const Case& c : cases) {
    boxes.clear();
    Run(c.mode, [&](CDlgZhibiaoSetting& d) -> INT_PTR {
      // The dialog opens with the first item of the all list selected; clearing both lists makes
      // any selection seen later the work of the search.
      for (CListCtrl* l : {&d.m_listAll, &d.m_listShown})
        for (int i = 0; i < l->GetItemCount(); ++i) l->SetItemState(i, 0, LVIS_SELECTED);
      d.SetDlgItemText(CDlgZhibiaoSetting::kSearchEditId, c.text);
      d.OnSearch();
      // Joins the names of all selected items, so a search that picked two would give "MAMACD" and
      // fail against a single name.
      auto selected = [](CListCtrl& l) {
        std::string s;
        for (int i = 0; i < l.GetItemCount(); ++i)
          if (l.GetItemState(i, LVIS_SELECTED)) s += l.GetItemText(i, 0).Left(l.GetItemText(i, 0).Find(u'(')).ToUtf8();
        return s;
      };
      EXPECT_EQ(selected(d.m_listAll), c.allSelected) << CString(c.text);
      EXPECT_EQ(selected(d.m_listShown), c.shownSelected) << CString(c.text);
      return IDCANCEL;
    });
    EXPECT_EQ(boxes, c.box ? std::vector<CString>{c.box} : std::vector<CString>{}) << CString(c.text);
  }
}

TEST_F(IndicatorBarSettingTest, RestoreDefaultsTakesThePristineFlags) {
  // The copy of "KDJ" still has the flag off, so the registered record and the default now
  // disagree, which the restore needs in order to show which one it reads.
  registry.FindFormula(u"KDJ")->isCommon = 1;  // changed since the set was loaded
  Run(0, [&](CDlgZhibiaoSetting& d) -> INT_PTR {
    EXPECT_EQ(Names(d.m_listShown), (Names_{"MACD", "KDJ", "BOLL", "my2"}));
    Select(d.m_listShown, {u"MACD"});
    d.OnRemoveSelected();
    d.SendMessage(1142);  // restore defaults
    EXPECT_EQ(Names(d.m_listShown), (Names_{"MACD", "BOLL", "my2"}));
    // Both directions are undone: "MACD", removed above, is shown again, and "KDJ" goes back to
    // the all list, where it is the first item and so selected.
    EXPECT_EQ(Names(d.m_listAll), (Names_{"KDJ*", "MA", "my(3)", "my1", "myp"}));
    return IDCANCEL;
  });
  EXPECT_TRUE(Common(u"KDJ")) << "cancel leaves the registry as it was";
  EXPECT_TRUE(Common(u"MACD"));
}

TEST_F(IndicatorBarSettingTest, OkWritesTheModesFlagOnly) {
  CFormularContent* withParams = registry.FindFormula(u"myp");
  // A parameter bound is set beside the flag to prove that writing the user-tab flag for this
  // formula leaves its parameters alone.
  withParams->paramCount = 1;
  withParams->paramMax[0] = 100;
  registry.AddFormula(Make({u"late", false, false, false}));  // registered after the dialog copied
  struct Case {
    int mode;
    const char16_t* move;
    INT_PTR answer;
  } cases[] = {{1, u"myp", IDCANCEL}, {1, u"myp", IDOK}, {0, u"KDJ", IDOK}};
  for (const Case& c : cases) {
    const INT_PTR result = Run(c.mode, [&](CDlgZhibiaoSetting& d) -> INT_PTR {
      // Registered while the dialog is open, with its flag on and in neither list; an OK that
      // cleared the flag of whatever is not shown would switch it off.
      if (c.mode == 1 && c.answer == IDOK) registry.AddFormula(Make({u"late2", false, false, true}));
      Select(d.m_listAll, {c.move});
      d.OnAddSelected();
      // Goes through the button messages, 1135 for OK and 1136 for cancel. The dialog has then
      // ended itself, so DoModal gives that answer and not the -5 below.
      d.SendMessage(c.answer == IDOK ? 1135 : 1136);
      return INT_PTR(-5);
    });
    EXPECT_EQ(result, c.answer);
  }
  EXPECT_TRUE(UserTab(u"myp"));
  EXPECT_EQ(withParams->paramMax[0], 100.0f) << "the flag is a field of its own";
  EXPECT_FALSE(Common(u"myp")) << "mode 1 writes only the user-tab flag";
  EXPECT_TRUE(Common(u"KDJ"));
  EXPECT_FALSE(UserTab(u"KDJ"));
  EXPECT_TRUE(UserTab(u"late2")) << "a formula without a copy keeps its flag";
  EXPECT_TRUE(Common(u"MACD"));
  // The flags are in the user's file at once.
  for (const char16_t* name : {u"myp", u"KDJ"}) {
    const std::unique_ptr<CFormularContent> stored = StoredFormula(name);
    // The null check has to stop the test, as the next lines read through the pointer.
    ASSERT_NE(stored, nullptr) << CString(name).ToUtf8();
    EXPECT_EQ(stored->userTabFlag, registry.FindFormula(name)->userTabFlag) << CString(name).ToUtf8();
    EXPECT_EQ(stored->isCommon, registry.FindFormula(name)->isCommon) << CString(name).ToUtf8();
  }
}

TEST_F(IndicatorBarSettingTest, PicturesOfTheShippedSetInBothThemes) {
  registry.RemoveAllFormulas();
  registry.RemoveAllCopies();
  SerializeFormularSet(true, registry, CString::FromUtf8(home.Path("UserData/none/formular.dat")),
                       CString(VRM2_PROGRAM_DIR "/DATA/Formular"));
  RebuildFormulaGroups(registry);
  // A set that failed to load would still give pictures, only of empty lists, so the count is
  // checked before any are taken.
  ASSERT_GT(registry.GetFormulaCount(), 10);
  for (int theme : {0, 1})
    for (int mode : {0, 1}) {
      // The theme is set before the dialog is created, so its controls are built under it.
      SetTheme(theme);
      Run(mode, [&](CDlgZhibiaoSetting& d) -> INT_PTR {
        PumpMessages();  // the posted WM_SIZE places the skinned buttons
        EXPECT_EQ(d.m_buttons[0].IsWindowVisible(), TRUE);
        CRect ok;
        d.m_buttons[0].GetWindowRect(&ok);
        EXPECT_FALSE(ok.IsRectEmpty());
        Snapshot(d.m_hWnd, std::string("barset-") + (mode == 0 ? "common" : "own") + (theme ? "-light" : "-dark"));
        return IDCANCEL;
      });
    }
}

}  // namespace
