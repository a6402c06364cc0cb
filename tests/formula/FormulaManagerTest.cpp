// The formula manager and its tree over a registry of system and user formulas (common and not,
// main and sub-chart, one locked, one with a password, one without a category and one whose
// category is not in the list): the four list types, selection, new, modify and delete through the
// editor, the common flag in the three modes, the modes' buttons, the buttons by the keys, the
// import and export commands and the frame commands that open it.
#include <fstream>
#include <iterator>

#include "FormulaUiKit.h"
#include "controls/ShowMessageBox.h"
#include "core/Config.h"
#include "formula/FormulaSet.h"
#include "formula/FormulaTexts.h"
#include "formula/dialogs/DialogGSGLMM.h"
#include "formula/dialogs/KlineDlgEditScreenStock.h"
#include "formula/dialogs/KlineIndicatorsManage.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/qt/CommonDialog.h"
#include "shell/frame/MainFrame.h"

namespace {

using Manager = CKlineIndicatorsManage;

// One formula to put into the registry. A formula counts towards the floor of four when it is
// common and not on the main chart.
struct ManagerSpec {
  const char16_t* name;
  const char16_t* category;
  bool system, common, main;
};

// Holds the registry that the code under test is pointed at, and the scripted answers for whatever
// it opens: message boxes reply with `answer` and leave their text in `boxes`, dialogs opened from
// the manager go to `nested`. A test usually drives the manager through Run() and then checks the
// tree, the registry, the stored file and the notices.
class FormulaManagerTest : public FormulaUiTest {
 protected:
  void SetUp() override {
    FormulaUiTest::SetUp();
    SetFormulaSetRegistry(&registry);
    SetFormulaTextLoader(&LoadTextRes);
    // The hook captures this fixture, so it has to be taken out again before the fixture goes
    // away.
    SetMessageBoxHook([this](const CString& text, UINT, HWND) {
      boxes.push_back(text);
      return answer;
    });
    // MACD, KDJ, RSI and my1 are the common sub-chart formulas, exactly the four that must remain;
    // MA is common too but sits on the main chart. The tests rely on that count: clearing one of
    // the four is refused until another sub-chart formula has been marked common.
    Fill({{u"MACD", u"趋势", true, true, false},
          {u"KDJ", u"超买超卖", true, true, false},
          {u"RSI", u"超买超卖", true, true, false},
          {u"MA", u"趋势", true, true, true},
          {u"BOLL", u"趋势", true, false, true},
          {u"my1", u"趋势", false, true, false},
          {u"myLock", u"趋势", false, false, false},
          {u"myPw", u"超买超卖", false, false, false},
          {u"noCat", u"", false, false, false},
          {u"odd", u"别处", false, false, false}});
    // Any text here locks the formula, which turns off the modify button when it is selected. The
    // password on myPw leaves it editable, but behind a prompt.
    registry.FindFormula(u"myLock")->lockedText = u"x";
    registry.FindFormula(u"myPw")->hasPassword = 1;
    registry.FindFormula(u"myPw")->password = u"pw";
    registry.FindFormula(u"MACD")->explanation = u"MACD 的说明";
    CConfig::GetInstance()->AddWnd(parent.m_hWnd);
  }
  // These hooks, the registry pointer, the remembered tab and the group list live outside the
  // fixture. Left in place they would reach into a destroyed object or carry one test's state into
  // the next, so they go before the base class takes down its windows.
  void TearDown() override {
    SetFormulaFileImporter(nullptr);
    SetFormulaFileExporter(nullptr);
    SetFormulaExportDialogOpener(nullptr);
    SetFileDialogService(nullptr);
    SetFormulaManagerTab(0);
    SetFormulaTextLoader(nullptr);
    SetMessageBoxHook(nullptr);
    CDialog::SetModalAnswerer(nullptr);
    SetFormulaSetRegistry(nullptr);
    GetFormulaGroupList(0).clear();
    FormulaUiTest::TearDown();
  }
  // Replaces the whole registry, so a test can call it again for a fresh start; pointers to
  // earlier records must not be kept across it. The group list gets just two categories, which
  // leaves "别处" and the empty category outside it on purpose.
  void Fill(const std::vector<ManagerSpec>& specs) {
    registry.RemoveAllFormulas();
    for (const ManagerSpec& s : specs) {
      auto* f = new CFormularContent;
      f->name = s.name;
      f->category = s.category;
      f->description = u"d";
      f->body = u"X:CLOSE;";
      f->isSystem = s.system;
      f->isCommon = s.common;
      f->onMainChart = s.main;
      registry.AddFormula(f);
    }
    GetFormulaGroupList(0) = {u"超买超卖", u"趋势"};
  }
  // Runs the manager in `mode` (0 full, 1 add, 2 remove); `act` drives it, `nested` the dialogs it opens.
  void Run(int mode, std::function<void(Manager&)> act) {
    // The manager learns its mode from the caption text, so the caption must be set before
    // DoModal; the full mode keeps the default one.
    Manager manager(&parent);
    if (mode == 1) manager.m_strMode = LoadTextRes(4151);
    if (mode == 2) manager.m_strMode = LoadTextRes(4154);
    // The answerer is called for the manager and also for dialogs opened while `act` runs, and
    // tells them apart by address. A dialog that no test expects is cancelled. When `act` returns,
    // IDCANCEL ends the manager, so whatever needs its window has to be checked inside `act`.
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      if (&d != &manager) return nested ? nested(d) : IDCANCEL;
      PumpMessages();  // the tab bar's first selection notice
      act(manager);
      return IDCANCEL;
    });
    manager.DoModal();
  }
  // The tree as text: "label" per item, children indented by two blanks; "*" when selected,
  // "#rrggbb" the item's colour.
  static std::vector<std::string> Tree(CKlineTreeCtl& tree, bool colours = false) {
    // Walks siblings in a loop and children by recursion, so a parent's line comes directly before
    // those of its children.
    std::vector<std::string> out;
    std::function<void(HTREEITEM, int)> walk = [&](HTREEITEM item, int depth) {
      for (; item; item = tree.GetNextSiblingItem(item)) {
        std::string line(std::size_t(depth * 2), ' ');
        line += tree.GetItemText(item).ToUtf8();
        if (colours) {
          const CKlineColorTreeCtrl::Color_Font* style = tree.StyleOf(item);
          char hex[16];
          // The digits are the COLORREF as a number, with blue in the high byte: the FF0000 of a
          // common formula is blue. An item without a style prints FFFFFF.
          std::snprintf(hex, sizeof hex, " #%06X", unsigned(style ? style->colour : 0xFFFFFFFFu) & 0xFFFFFFu);
          line += hex;
        }
        out.push_back(line);
        walk(tree.GetChildItem(item), depth + 1);
      }
    };
    walk(tree.GetRootItem(), 0);
    return out;
  }
  // Formula items are matched by their stored name, because their labels also carry category,
  // description and the common mark. Category items have item data 0 and are matched by label. The
  // first match in tree order wins, and null means there is none.
  static HTREEITEM Find(CKlineTreeCtl& tree, const char16_t* name) {
    std::function<HTREEITEM(HTREEITEM)> walk = [&](HTREEITEM item) -> HTREEITEM {
      for (; item; item = tree.GetNextSiblingItem(item)) {
        if (tree.NameOf(item) == name || (tree.GetItemData(item) == 0 && tree.GetItemText(item) == name)) return item;
        if (HTREEITEM found = walk(tree.GetChildItem(item))) return found;
      }
      return nullptr;
    };
    return walk(tree.GetRootItem());
  }
  // Pumping lets the selection's messages arrive, so that buttons and notes are up to date when
  // the caller checks them. A name not in the tree clears the selection.
  static void Select(Manager& m, const char16_t* name) {
    m.m_tree.SelectItem(Find(m.m_tree, name));
    PumpMessages();
  }
  static bool Enabled(CPngButtonEx& b) { return b.IsWindowEnabled() != FALSE; }
  static CString TextOf(CWnd& w) {
    CString s;
    w.GetWindowText(s);
    return s;
  }
  // Counts the 0x401 messages with wParam 24 that reached the parent, pumping first so that posted
  // ones are included. The log is emptied afterwards, so each call covers the time since the
  // previous one; some tests call it just to start from zero.
  int Notices() {
    PumpMessages();
    int n = 0;
    for (const LoggedMsg& m : parent.Of(0x401)) n += m.wParam == 24;
    parent.log.clear();
    return n;
  }
  // The name must be in the registry, as the result of the lookup is dereferenced at once.
  bool Common(const char16_t* name) { return registry.FindFormula(name)->isCommon == 1; }

  CFormulaRegistry registry;
  // Texts collect here until a test clears them, so a test with several stages has to clear
  // between them.
  std::vector<CString> boxes;
  // The value handed back by each message box: 1 is IDOK, 2 is IDCANCEL.
  int answer = 1;
  // While this is empty, dialogs opened by the manager are cancelled. Tests replace it before each
  // step that opens one.
  std::function<INT_PTR(CDialog&)> nested;
};

// Type 0 groups by category, 1 lists all formulas, 2 the common ones and 3 the user's own. The
// order of the steps matters: loading type 0 writes the default category into noCat, so the "()"
// label can be seen only before that.
TEST_F(FormulaManagerTest, EachListTypeLoadsItsFormulas) {
  using Lines = std::vector<std::string>;
  CKlineTreeCtl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, CRect(0, 0, 300, 400), &parent, 1001));
  // A flat list first: the empty category shows as "()".
  tree.LoadTree(0, false, 3);
  EXPECT_EQ(Tree(tree, true), (Lines{"my1 (趋势) d（常用指标） #FF0000", "myLock (趋势) d #000000", "myPw (超买超卖) d #000000",
                                     "noCat () d #000000", "odd (别处) d #000000"}));
  // One common formula is in this list, yet the count is 4, as it does not depend on what the list
  // shows.
  EXPECT_EQ(tree.m_nCommonSubChartCount, 4) << "counted over every formula";
  // LoadTree is given an emptied tree here, whereas ReloadAll further down is called on a filled
  // one and replaces its items.
  tree.DeleteAllItems();
  tree.LoadTree(0, false, 0);
  // Ordinal order puts capitals before small letters, so MACD comes before my1 and RSI before
  // myPw. noCat and odd are shown under 趋势, the last category, though their own category is
  // another.
  EXPECT_EQ(Tree(tree, true),
            (Lines{"超买超卖 #640014", "  KDJ d（常用指标） #FF0000", "  RSI d（常用指标） #FF0000", "  myPw d #000000",
                   "趋势 #640014", "  BOLL d #000000", "  MA d（常用指标） #FF0000", "  MACD d（常用指标） #FF0000",
                   "  my1 d（常用指标） #FF0000", "  myLock d #000000", "  noCat d #000000", "  odd d #000000"}))
      << "ordinal name order; a category not in the list (the default one too) under the last node";
  // The default category is stored in the record itself, not just shown. That is why the flat
  // lists below print noCat with 用户指标.
  EXPECT_EQ(registry.FindFormula(u"noCat")->category, CString(u"用户指标"));
  EXPECT_EQ(tree.m_nCommonSubChartCount, 4);
  struct Case {
    int type;
    Lines tree;
  } cases[] = {
      {1, {"BOLL (趋势) d", "KDJ (超买超卖) d（常用指标）", "MA (趋势) d（常用指标）", "MACD (趋势) d（常用指标）",
           "RSI (超买超卖) d（常用指标）", "my1 (趋势) d（常用指标）", "myLock (趋势) d", "myPw (超买超卖) d",
           "noCat (用户指标) d", "odd (别处) d"}},
      {2, {"KDJ (超买超卖) d（常用指标）", "MA (趋势) d（常用指标）", "MACD (趋势) d（常用指标）", "RSI (超买超卖) d（常用指标）",
           "my1 (趋势) d（常用指标）"}},
  };
  for (const Case& c : cases) {
    tree.ReloadAll(c.type);
    EXPECT_EQ(Tree(tree), c.tree) << c.type;
    EXPECT_EQ(tree.m_nCommonSubChartCount, 4) << c.type;
    // A reload ends with the first item selected.
    EXPECT_EQ(tree.GetSelectedItem(), tree.GetRootItem()) << c.type;
  }
  // An empty category list first gets the default category.
  GetFormulaGroupList(0).clear();
  tree.ReloadAll(0);
  EXPECT_EQ(GetFormulaGroupList(0), std::vector<CString>{u"用户指标"});
  EXPECT_EQ(tree.GetItemText(tree.GetRootItem()), CString(u"用户指标"));
  // Drawn in their colours; the bold state draws heavier.
  tree.ReloadAll(1);
  HTREEITEM macd = Find(tree, u"MACD");
  EXPECT_EQ(tree.GetItemTextColor(macd), COLORREF(0xFF0000));
  EXPECT_EQ(tree.GetItemTextColor(Find(tree, u"BOLL")), COLORREF(0));
  tree.SetItemState(macd, TVIS_BOLD, TVIS_BOLD);
  EXPECT_EQ(tree.GetItemState(macd, TVIS_BOLD), TVIS_BOLD);
  // Pixel probes: a formula's text is drawn in its colour; the selected item keeps the selection's.
  tree.SelectItem(Find(tree, u"BOLL"));
  PumpMessages();
  const QImage image = Snapshot(tree.m_hWnd, "manager-tree-colours");
  // Counts the pixels of exactly this colour inside the item's text rectangle, clipped to the
  // image. Blended glyph edges do not match, so the checks ask for more than five pixels rather
  // than a precise number.
  auto countOf = [&](HTREEITEM item, COLORREF colour) {
    CRect rc;
    tree.GetItemRect(item, &rc, TRUE);
    int n = 0;
    for (int y = std::max(0, int(rc.top)); y < rc.bottom && y < image.height(); ++y)
      for (int x = std::max(0, int(rc.left)); x < rc.right && x < image.width(); ++x) n += PixelOf(image, x, y) == colour;
    return n;
  };
  EXPECT_GT(countOf(Find(tree, u"KDJ"), 0xFF0000), 5) << "common: blue text";
  EXPECT_EQ(countOf(Find(tree, u"myLock"), 0xFF0000), 0);
  EXPECT_GT(countOf(Find(tree, u"myLock"), 0x000000), 5) << "black text";
  EXPECT_EQ(countOf(Find(tree, u"BOLL"), 0x000000), 0) << "the selected item in the selection's colours";
  tree.DestroyWindow();
}

// A category turns off all three buttons. The delete button is on even for MACD, a system formula,
// because that refusal comes from DeleteFormula and not from the button. The caption of the common
// button names what a click would do next.
TEST_F(FormulaManagerTest, SelectionSetsTheButtonsAndTheNotes) {
  struct Case {
    const char16_t* item;
    bool remove, modify, common;
    const char16_t* commonText;
    const char16_t* notes;
  } cases[] = {
      {u"趋势", false, false, false, u"设为常用", u""},
      {u"MACD", true, true, true, u"取消常用", u"MACD 的说明"},
      {u"myLock", true, false, true, u"设为常用", u""},
  };
  Run(0, [&](Manager& m) {
    for (const Case& c : cases) {
      Select(m, c.item);
      const std::string at = CString(c.item).ToUtf8();
      EXPECT_EQ(Enabled(m.m_buttons[Manager::kDeleteButton]), c.remove) << at;
      EXPECT_EQ(Enabled(m.m_buttons[Manager::kModifyButton]), c.modify) << at;
      EXPECT_EQ(Enabled(m.m_buttons[Manager::kCommonButton]), c.common) << at;
      EXPECT_EQ(TextOf(m.m_buttons[Manager::kCommonButton]), CString(c.commonText)) << at;
      EXPECT_EQ(m.m_strNotes, CString(c.notes)) << at;
    }
    // A right click selects the item under the pointer.
    m.m_tree.Expand(Find(m.m_tree, u"趋势"), TVE_EXPAND);
    PumpMessages();
    CRect rc;
    // The category has to be expanded first, or the item would have no rectangle to click in. The
    // last row of the table left myLock selected, so finding MACD selected afterwards shows that
    // the right click moved the selection.
    m.m_tree.GetItemRect(Find(m.m_tree, u"MACD"), &rc, TRUE);
    input::Move(m.m_tree.m_hWnd, rc.left + 4, rc.CenterPoint().y);
    input::Click(m.m_tree.m_hWnd, rc.left + 4, rc.CenterPoint().y, Qt::RightButton);
    PumpMessages();
    EXPECT_EQ(m.m_tree.NameOf(m.m_tree.GetSelectedItem()), CString(u"MACD"));
    EXPECT_EQ(m.m_strNotes, CString(u"MACD 的说明"));
  });
}

TEST_F(FormulaManagerTest, NewAndModifyGoThroughTheEditor) {
  Run(0, [&](Manager& m) {
    // New in the selected category: the editor starts there and the item joins that node, sorted.
    Select(m, u"超买超卖");
    // Plays the user inside the editor: it checks the preset category, fills in name, flag and
    // body, and sends the editor its OK. The handler returns -7 when the dialog has already ended
    // itself; IDCANCEL is for one that is still open.
    nested = [&](CDialog& d) -> INT_PTR {
      auto* editor = dynamic_cast<CKlineDlgEditIndecator*>(&d);
      EXPECT_NE(editor, nullptr);
      if (!editor) return IDCANCEL;
      PumpMessages();
      CString category;
      editor->GetDlgItemText(int(CKlineDlgEditScreenStock::kCategoryId), category);
      EXPECT_EQ(category, CString(u"超买超卖"));
      editor->SetDlgItemText(int(CKlineDlgEditScreenStock::kNameId), u"LL");
      editor->CheckDlgButton(int(CKlineDlgEditScreenStock::kCommonId), 1);
      editor->m_body.SetWindowText(u"A:CLOSE;");
      editor->SendMessage(0x46F, IDOK, 0);
      return -7;
    };
    m.SendMessage(1139, CKlineIndicatorsManage::kNewId, 0);
    ASSERT_NE(registry.FindFormula(u"LL"), nullptr);
    HTREEITEM node = Find(m.m_tree, u"超买超卖");
    std::vector<std::string> children;
    for (HTREEITEM c = m.m_tree.GetChildItem(node); c; c = m.m_tree.GetNextSiblingItem(c))
      children.push_back(m.m_tree.GetItemText(c).ToUtf8());
    // LL is sorted between KDJ and RSI. It was given no description, so its label goes from the
    // name and a blank straight to the common mark.
    EXPECT_EQ(children, (std::vector<std::string>{"KDJ d（常用指标）", "LL （常用指标）", "RSI d（常用指标）", "myPw d"}));
    // LL is common and off the main chart, so the count rises from 4 to 5. That spare one is what
    // lets the next step clear its flag and go back to 4.
    EXPECT_EQ(m.m_tree.m_nCommonSubChartCount, 5) << "back from the editor";
    // Modify relabels; cancelled it changes nothing.
    Select(m, u"LL");
    nested = [&](CDialog& d) -> INT_PTR {
      auto* editor = dynamic_cast<CKlineDlgEditIndecator*>(&d);
      if (!editor) return IDCANCEL;
      PumpMessages();
      editor->SetDlgItemText(int(CKlineDlgEditScreenStock::kDescriptionId), u"long");
      editor->CheckDlgButton(int(CKlineDlgEditScreenStock::kCommonId), 0);
      editor->SendMessage(0x46F, IDOK, 0);
      return -7;
    };
    m.SendMessage(1138, CKlineIndicatorsManage::kModifyId, 0);
    EXPECT_EQ(m.m_tree.GetItemText(m.m_tree.GetSelectedItem()), CString(u"LL long"));
    EXPECT_EQ(m.m_tree.m_nCommonSubChartCount, 4);
    // A password formula: the editor only after the right password.
    Select(m, u"myPw");
    std::vector<std::string> opened;
    // The wrong password leaves the prompt running, so it is cancelled and no editor follows. The
    // right one closes the prompt and the editor opens, which gives prompt, prompt, editor over
    // the two rounds. `typed` is captured by reference, so the handler is valid for its own round
    // and is set anew in the next.
    for (const char16_t* typed : {u"no", u"pw"}) {
      nested = [&](CDialog& d) -> INT_PTR {
        if (auto* prompt = dynamic_cast<CDialogGSGLMM*>(&d)) {
          opened.push_back("prompt");
          prompt->SetDlgItemText(int(CDialogGSGLMM::kPasswordEditId), typed);
          prompt->OnOK();
          return prompt->IsModalLoopRunning() ? IDCANCEL : -7;
        }
        opened.push_back("editor");
        return IDCANCEL;
      };
      m.SendMessage(1138, CKlineIndicatorsManage::kModifyId, 0);
    }
    EXPECT_EQ(opened, (std::vector<std::string>{"prompt", "prompt", "editor"}));
    // Enter and double click modify in the full mode.
    opened.clear();
    Select(m, u"odd");
    nested = [&](CDialog&) -> INT_PTR {
      opened.push_back("editor");
      return IDCANCEL;
    };
    // The notifications are built by hand and sent straight to the manager, which spares the test
    // real mouse and key input. One editor is expected from each of the two.
    NMHDR dbl{m.m_tree.m_hWnd, CKlineIndicatorsManage::kTreeId, NM_DBLCLK};
    m.SendMessage(WM_NOTIFY, CKlineIndicatorsManage::kTreeId, LPARAM(&dbl));
    NMHDR ret{m.m_tree.m_hWnd, CKlineIndicatorsManage::kTreeId, NM_RETURN};
    m.SendMessage(WM_NOTIFY, CKlineIndicatorsManage::kTreeId, LPARAM(&ret));
    EXPECT_EQ(opened.size(), 2u);
  });
}

// DeleteFormula returns 1 when the formula was removed, 2 for a system formula, and 0 when it is
// refused, declined or not found. The floor is tested before the question: my1 at a count of 4
// gets only the refusal, at 5 it is asked about and deleted. The formula odd is not common, so the
// floor does not hold it at 4.
TEST_F(FormulaManagerTest, DeleteAsksAndRefuses) {
  struct Case {
    const char16_t* name;
    int answer;
    int count;  // common sub-chart formulas before
    int result;
    std::vector<CString> boxes;
    bool gone;
  } cases[] = {
      {u"BOLL", 1, 4, 2, {u"系统指标不能删除!"}, false},
      {u"my1", 1, 4, 0, {u"常用副图指标至少要保留4个!"}, false},
      {u"odd", 2, 4, 0, {u"确定要删除该指标吗？"}, false},
      {u"odd", 1, 4, 1, {u"确定要删除该指标吗？"}, true},
      {u"my1", 1, 5, 1, {u"确定要删除该指标吗？"}, true},
  };
  const std::vector<ManagerSpec> specs = {{u"MACD", u"趋势", true, true, false}, {u"KDJ", u"趋势", true, true, false},
                                         {u"RSI", u"趋势", true, true, false},  {u"BOLL", u"趋势", true, false, true},
                                         {u"my1", u"趋势", false, true, false}, {u"odd", u"趋势", false, false, false}};
  for (const Case& c : cases) {
    Fill(specs);
    // Writing the set first gives the later look at the file a meaning: the formula is known to
    // have been there, so its absence can only come from the deletion.
    SerializeFormularSet(false);  // the user's file holds the set before the deletion
    ASSERT_NE(StoredFormula(c.name), nullptr);
    answer = c.answer;
    boxes.clear();
    // Empties the notice log, so that the count after the run belongs to this case alone.
    Notices();
    Run(0, [&](Manager& m) {
      Select(m, c.name);
      // The count is overwritten after loading and selecting, so a case can be above the floor
      // while the registry itself holds four such formulas.
      m.m_tree.m_nCommonSubChartCount = c.count;
      EXPECT_EQ(m.m_tree.DeleteFormula(), c.result) << CString(c.name).ToUtf8();
      EXPECT_EQ(Find(m.m_tree, c.name) == nullptr, c.gone);
      if (c.gone && c.count == 5) { EXPECT_EQ(m.m_tree.m_nCommonSubChartCount, 4); }
    });
    EXPECT_EQ(boxes, c.boxes) << CString(c.name).ToUtf8();
    EXPECT_EQ(registry.FindFormula(c.name) == nullptr, c.gone);
    // A refused or declined deletion must send no notice; a completed one sends exactly one.
    EXPECT_EQ(Notices(), c.gone ? 1 : 0);
    EXPECT_EQ(StoredFormula(c.name) == nullptr, c.gone) << "the user's file is not as the registry";
  }
  Fill(specs);
  // A record removed meanwhile: said, the item stays.
  Run(0, [&](Manager& m) {
    Select(m, u"odd");
    CFormularContent* odd = registry.FindFormula(u"odd");
    answer = 1;
    // The record disappears while the question is on screen, so DeleteFormula has to look it up
    // again after the answer. The hook runs a second time for the "not found" box, when `odd` no
    // longer points to a record; the lookup before the removal guards against using it then.
    SetMessageBoxHook([&](const CString& text, UINT, HWND) {
      boxes.push_back(text);
      if (registry.FindFormula(u"odd")) registry.RemoveFormula(odd);
      return 1;
    });
    boxes.clear();
    EXPECT_EQ(m.m_tree.DeleteFormula(), 0);
    EXPECT_EQ(boxes, (std::vector<CString>{u"确定要删除该指标吗？", u"没有找到该指标!"}));
    EXPECT_NE(Find(m.m_tree, u"odd"), nullptr);
  });
}

// The three parts build on one another. After the full mode odd has taken the place of my1, so the
// common sub-chart formulas are MACD, KDJ, RSI and odd, still four. BOLL belongs to the main
// chart, so marking it in add mode and clearing it in remove mode leave that count alone, and KDJ
// is refused at the end.
TEST_F(FormulaManagerTest, TheCommonFlagInEachMode) {
  // Full mode, all list: relabel and recolour; the floor of four.
  Run(0, [&](Manager& m) {
    m.m_tabBar.SetCurSel(1);
    PumpMessages();
    Select(m, u"my1");
    // At a count of 4 the flag cannot be cleared. Marking odd raises the count to 5, and the same
    // command on my1 then succeeds and brings it back to 4.
    m.SendMessage(1137, 4, 0);
    EXPECT_EQ(boxes, std::vector<CString>{u"常用副图指标至少要保留4个!"});
    EXPECT_TRUE(Common(u"my1"));
    Select(m, u"odd");
    m.SendMessage(1137, 4, 0);
    EXPECT_TRUE(Common(u"odd"));
    EXPECT_EQ(m.m_tree.GetItemText(Find(m.m_tree, u"odd")), CString(u"odd (别处) d（常用指标）"));
    EXPECT_EQ(m.m_tree.StyleOf(Find(m.m_tree, u"odd"))->colour, COLORREF(0xFF0000));
    EXPECT_EQ(m.m_tree.m_nCommonSubChartCount, 5);
    EXPECT_EQ(TextOf(m.m_buttons[Manager::kCommonButton]), CString(u"取消常用"));
    Select(m, u"my1");
    m.SendMessage(1137, 4, 0);
    EXPECT_FALSE(Common(u"my1"));
    EXPECT_EQ(m.m_tree.GetItemText(Find(m.m_tree, u"my1")), CString(u"my1 (趋势) d"));
    EXPECT_EQ(m.m_tree.StyleOf(Find(m.m_tree, u"my1"))->colour, COLORREF(0));
    // The common list: clearing removes the item.
    m.m_tabBar.SetCurSel(2);
    PumpMessages();
    Select(m, u"MA");
    m.SendMessage(1137, 4, 0);
    EXPECT_FALSE(Common(u"MA")) << "a main-chart formula has no floor";
    EXPECT_EQ(Find(m.m_tree, u"MA"), nullptr);
    EXPECT_EQ(GetFormulaManagerTab(), 2);
  });
  // One notice each for odd, my1 and MA; the refused attempt on my1 adds none.
  EXPECT_EQ(Notices(), 3);
  for (const char16_t* name : {u"odd", u"my1", u"MA"}) EXPECT_TRUE(StoredAsRegistered(registry, name));
  // Add mode: OK marks the selection and stays open.
  boxes.clear();
  Run(1, [&](Manager& m) {
    EXPECT_EQ(m.m_tree.m_nListType, 1);
    Select(m, u"KDJ");
    m.SendMessage(1135, IDOK, 0);
    Select(m, u"BOLL");
    m.SendMessage(1135, IDOK, 0);
    EXPECT_TRUE(m.IsModalLoopRunning());
    EXPECT_TRUE(Common(u"BOLL"));
    EXPECT_EQ(m.m_tree.GetItemText(Find(m.m_tree, u"BOLL")), CString(u"BOLL (趋势) d（常用指标）"));
    // With nothing selected, OK must ask for a selection and change nothing. This is the second of
    // the two boxes expected below, after the one for KDJ, which was common already.
    m.m_tree.SelectItem(nullptr);
    m.SendMessage(1135, IDOK, 0);
  });
  EXPECT_TRUE(StoredAsRegistered(registry, u"BOLL"));
  EXPECT_EQ(boxes, (std::vector<CString>{u"该指标已经是常用指标!", u"请选择一个指标!"}));
  // Remove mode: delete clears the flag and removes the item.
  boxes.clear();
  // In this mode the delete command takes away the common mark and the tree item, while the
  // formula itself stays in the registry.
  Run(2, [&](Manager& m) {
    Select(m, u"BOLL");
    m.SendMessage(1140, 1127, 0);
    EXPECT_FALSE(Common(u"BOLL"));
    EXPECT_EQ(Find(m.m_tree, u"BOLL"), nullptr);
    Select(m, u"KDJ");
    m.SendMessage(1140, 1127, 0);
    EXPECT_TRUE(Common(u"KDJ"));
  });
  EXPECT_TRUE(StoredAsRegistered(registry, u"BOLL"));
  EXPECT_EQ(boxes, std::vector<CString>{u"常用副图指标至少要保留4个!"});
}

TEST_F(FormulaManagerTest, ModesShowTheirTabsAndButtons) {
  // Measured in the full mode first, because the two smaller modes are checked against it.
  int fullHeight = 0;
  Run(0, [&](Manager& m) {
    EXPECT_EQ(m.GetMode(), Manager::kFullMode);
    EXPECT_EQ(m.m_tabBar.m_tabs.size(), 4u);
    EXPECT_EQ(m.m_tabBar.m_tabs[3].text, CString(u"自编指标"));
    for (CPngButtonEx& b : m.m_buttons) EXPECT_TRUE(b.IsWindowVisible());
    CRect r;
    m.GetWindowRect(&r);
    fullHeight = r.Height();
    Snapshot(m.m_hWnd, "manager-fixture-full");
  });
  for (int mode : {1, 2}) {
    Run(mode, [&](Manager& m) {
      EXPECT_EQ(m.GetMode(), mode == 1 ? Manager::kAddMode : Manager::kRemoveMode);
      ASSERT_EQ(m.m_tabBar.m_tabs.size(), 1u);
      EXPECT_EQ(m.m_tabBar.m_tabs[0].text, CString(mode == 1 ? u"所有指标" : u"常用指标"));
      CPngButtonEx& main = m.m_buttons[mode == 1 ? Manager::kOkButton : Manager::kDeleteButton];
      EXPECT_EQ(TextOf(main), CString(mode == 1 ? u"添加" : u"删除"));
      CRect mainRect, exitRect;
      main.GetWindowRect(&mainRect);
      m.m_buttons[Manager::kExitButton].GetWindowRect(&exitRect);
      // In both small modes the exit button moves up to 50 below the one main button that remains,
      // and the window loses the height of the notes field plus 12.
      EXPECT_EQ(exitRect.top, mainRect.top + 50);
      EXPECT_FALSE(m.m_buttons[Manager::kNewButton].IsWindowVisible());
      EXPECT_FALSE(m.m_buttons[Manager::kCommonButton].IsWindowVisible());
      CRect r, notes;
      m.GetWindowRect(&r);
      m.GetDlgItem(int(Manager::kNotesId))->GetWindowRect(&notes);
      EXPECT_EQ(r.Height(), fullHeight - (notes.Height() + 12));
      // Enter and double click do nothing here.
      std::vector<int> opened;
      nested = [&](CDialog&) -> INT_PTR {
        opened.push_back(1);
        return IDCANCEL;
      };
      // A formula that could be edited is selected first, so that an editor staying closed is due
      // to the mode and not to the selection.
      Select(m, u"my1");
      NMHDR dbl{m.m_tree.m_hWnd, Manager::kTreeId, NM_DBLCLK};
      m.SendMessage(WM_NOTIFY, Manager::kTreeId, LPARAM(&dbl));
      EXPECT_TRUE(opened.empty());
      Snapshot(m.m_hWnd, mode == 1 ? "manager-fixture-add" : "manager-fixture-remove");
    });
  }
}

// By the keys: from the tree, Tab walks the buttons in the order they stand, top to bottom, and
// comes back to the tree; Space and Return on a button each act once: the common flag of the
// selected formula flips once per key, the export opens once.
TEST_F(FormulaManagerTest, TabWalksTheButtonsTopToBottomAndEachKeyActsOnce) {
  int exports = 0;
  SetFormulaExportDialogOpener([&](CWnd*) { ++exports; });
  Run(0, [&](Manager& m) {
    const auto press = [](Qt::Key key) {
      input::Key(::GetFocus(), key);
      PumpMessages();
    };
    Select(m, u"BOLL");
    ::SetFocus(m.m_tree.m_hWnd);
    std::vector<UINT> buttons;
    bool backToTheTree = false;
    // Nine steps would do for eight buttons and the tree. The limit of 12 makes a broken tab order
    // fail instead of looping for ever.
    for (int i = 0; i < 12 && !backToTheTree; ++i) {
      press(Qt::Key_Tab);
      backToTheTree = ::GetFocus() == m.m_tree.m_hWnd;
      for (const CPngButtonEx& b : m.m_buttons)
        if (::GetFocus() == b.m_hWnd) buttons.push_back(UINT(b.GetDlgCtrlID()));
    }
    EXPECT_EQ(buttons, (std::vector<UINT>{Manager::kNewId, Manager::kModifyId, Manager::kDeleteId, Manager::kCommonId,
                                          Manager::kExportId, Manager::kImportId, Manager::kOkId, Manager::kExitId}));
    EXPECT_TRUE(backToTheTree) << "Tab does not come back to the tree";

    ::SetFocus(m.m_buttons[Manager::kCommonButton].m_hWnd);
    // BOLL starts without the flag and is a main-chart formula, so it can be set and cleared again
    // without the floor of four getting in the way. If a key acted twice, the flag would end where
    // it began and the check after that key would fail.
    ASSERT_FALSE(Common(u"BOLL"));
    press(Qt::Key_Space);
    EXPECT_TRUE(Common(u"BOLL")) << "Space";
    press(Qt::Key_Return);
    EXPECT_FALSE(Common(u"BOLL")) << "Return";
    ::SetFocus(m.m_buttons[Manager::kExportButton].m_hWnd);
    // Focus remains on the export button between the two keys, so the count of 2 means one opening
    // per key.
    press(Qt::Key_Return);
    press(Qt::Key_Space);
    EXPECT_EQ(exports, 2);
  });
}

TEST_F(FormulaManagerTest, ImportAndExportCommands) {
  std::vector<std::string> calls;
  CString chosen = u"/tmp/set.xj";
  // Stands in for the file dialog: it notes the request and returns the path in `chosen`, or
  // reports a cancel when that is empty.
  SetFileDialogService([&](const FileDialogRequest& r, CString* path) {
    calls.push_back(std::string(r.open ? "open " : "save ") + r.fileName.ToUtf8());
    if (chosen.IsEmpty()) return false;
    *path = chosen;
    return true;
  });
  // The importer adds a formula in a category the group list does not have yet. It appears in the
  // tree under that category only if the manager rebuilds the groups and reloads after a
  // successful import.
  SetFormulaFileImporter([&](const CString& path, bool interactive) {
    calls.push_back("import " + path.ToUtf8() + (interactive ? " interactive" : ""));
    auto* f = new CFormularContent;
    f->name = u"imp";
    f->category = u"新类";
    f->categoryByLang[0] = u"新类";
    f->isSystem = 0;
    registry.AddFormula(f);
    return true;
  });
  Run(0, [&](Manager& m) {
    m.SendMessage(1141, 3, 0);
    EXPECT_NE(Find(m.m_tree, u"imp"), nullptr) << "reloaded after the import";
    EXPECT_NE(Find(m.m_tree, u"新类"), nullptr) << "the groups rebuilt";
  });
  EXPECT_EQ(calls, (std::vector<std::string>{"open *.xj", "import /tmp/set.xj interactive"}));

  // Export: the ticked leaves, ".xj" only for a path without any ".".
  CKlineTreeCtl tree;
  ASSERT_TRUE(tree.Create(WS_CHILD | WS_VISIBLE | TVS_CHECKBOXES, CRect(0, 0, 300, 400), &parent, 1001));
  // Set before loading, since the labels are made while the tree is filled.
  tree.m_bFlatLabels = true;
  tree.LoadTree(0, true, 0);
  std::vector<std::string> exported;
  SetFormulaFileExporter([&](const std::vector<CString>& names, const CString& path, bool withPassword,
                             const CString& password) {
    std::string line = path.ToUtf8() + (withPassword ? " pw=" + password.ToUtf8() : "");
    for (const CString& n : names) line += " " + n.ToUtf8();
    exported.push_back(line);
    return true;
  });
  calls.clear();
  EXPECT_FALSE(tree.ExportCheckedFormulas(false, u"")) << "nothing ticked";
  // A ticked category does not stand for its formulas: with nothing else ticked there is nothing
  // to export, and its name is absent from the exported list further down.
  tree.SetCheck(Find(tree, u"趋势"), TRUE);
  EXPECT_FALSE(tree.ExportCheckedFormulas(false, u"")) << "a ticked category alone";
  tree.SetCheck(Find(tree, u"KDJ"), TRUE);
  tree.SetCheck(Find(tree, u"odd"), TRUE);
  // The first path has no point and gets ".xj". The second keeps its form, as the point in the
  // folder name counts too. The empty path is a cancelled dialog: the call still returns true, but
  // nothing is exported.
  for (const char16_t* path : {u"/tmp/abc", u"/tmp/a.b/abc", u""}) {
    chosen = path;
    EXPECT_TRUE(tree.ExportCheckedFormulas(true, u"sec"));
  }
  EXPECT_EQ(exported, (std::vector<std::string>{"/tmp/abc.xj pw=sec KDJ odd", "/tmp/a.b/abc pw=sec KDJ odd"}));
  // Three dialogs for three paths, so the two calls that returned false did not ask for a file at
  // all.
  EXPECT_EQ(calls.size(), 3u);
  tree.DestroyWindow();
}

TEST_F(FormulaManagerTest, TheFrameCommandsOpenTheManagerInTheirModes) {
  std::vector<int> modes;
  SetFormulaManagerEntry([&](CWnd*, int mode) { modes.push_back(mode); });
  // The using declaration makes the command handler callable from the test.
  struct FrameProbe : CMainFrame {
    using CMainFrame::OnFrameCommand;
  } frame;
  // The first two commands open the full mode, the third the add mode and the fourth the remove
  // mode.
  for (UINT id : {33333u, 51061u, 33265u, 33266u}) EXPECT_TRUE(frame.OnFrameCommand(id)) << id;
  EXPECT_EQ(modes, (std::vector<int>{0, 0, 1, 2}));
  SetFormulaManagerEntry(nullptr);
  // The command stays the frame's; with no manager registered it opens nothing.
  EXPECT_TRUE(frame.OnFrameCommand(33333));
  EXPECT_EQ(modes.size(), 4u) << "nothing registered, yet something opened";
  // The program's entry runs the manager with the mode's caption.
  RegisterFormulaManager();
  std::vector<CString> captions;
  // Notes the caption of each manager and cancels it at once, so no window waits for input.
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    if (auto* m = dynamic_cast<Manager*>(&d)) captions.push_back(m->m_strMode);
    return IDCANCEL;
  });
  for (int mode : {0, 1, 2}) RunFormulaManager(&parent, mode);
  EXPECT_EQ(captions, (std::vector<CString>{CString(u"指标公式管理"), CString(u"新增常用指标"), CString(u"删除常用指标")}));
  // The fixture's TearDown has no line for this entry, so the test clears it itself.
  SetFormulaManagerEntry(nullptr);
}

}  // namespace

namespace {

TEST_F(FormulaManagerTest, TheDefaultSetInEveryModeAndThemeAndMacdToggledTwice) {
  // Runs on the set that ships with the program instead of the ten records from SetUp. The file is
  // read as binary, so its bytes reach the test's own folder unchanged.
  std::ifstream in(std::string(VRM2_PROGRAM_DIR) + "/DATA/Formular", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(bytes.empty()) << "the build generates DATA/Formular";
  home.Write("DATA/Formular", bytes);
  // The records from SetUp go first, so that the count afterwards speaks for the loaded file. With
  // true as its first argument SerializeFormularSet reads; the deletion test uses false to write.
  registry.RemoveAllFormulas();
  SerializeFormularSet(true, registry, GetUserFormulaSetPath(), GetDefaultFormulaSetPath());
  ASSERT_GT(registry.GetFormulaCount(), 60);
  // The group list still holds the two categories from Fill and must be rebuilt from the loaded
  // formulas before a manager is opened.
  RebuildFormulaGroups(registry);
  CFormularContent before;
  // A copy is needed here, since the commands below change the registry's own record and a pointer
  // would compare it with itself.
  before.CopyFrom(registry.FindFormula(u"MACD"));
  for (int theme : {0, 1}) {
    SetTheme(theme);
    for (int mode : {0, 1, 2}) {
      Run(mode, [&](Manager& m) {
        // This also holds for the remove mode, which lists common formulas, so MACD has to be
        // common in the default set.
        EXPECT_NE(Find(m.m_tree, u"MACD"), nullptr) << mode;
        Snapshot(m.m_hWnd, "manager-default-mode" + std::to_string(mode) + "-theme" + std::to_string(theme));
      });
    }
  }
  // The scripted sequence: MACD on the all list, common flag off and on again, OK.
  Notices();
  Run(0, [&](Manager& m) {
    m.m_tabBar.SetCurSel(1);
    PumpMessages();
    Select(m, u"MACD");
    m.SendMessage(1137, 4, 0);
    EXPECT_FALSE(Common(u"MACD"));
    m.SendMessage(1137, 4, 0);
    m.SendMessage(1135, IDOK, 0);
    // In the full mode OK closes the manager, unlike the add mode, where it stays open.
    EXPECT_FALSE(m.IsModalLoopRunning());
  });
  const CFormularContent& after = *registry.FindFormula(u"MACD");
  EXPECT_EQ(after.isCommon, before.isCommon) << "the flags are back";
  EXPECT_EQ(after.onMainChart, before.onMainChart);
  EXPECT_EQ(after.isSystem, before.isSystem);
  EXPECT_EQ(after.body, before.body);
  // One notice for each toggle; closing with OK adds none.
  EXPECT_EQ(Notices(), 2);
}

}  // namespace
