// The insert-function, password and text dialogs: the function tree (root, categories, rows left
// out), OK's state and the help text by selection, the ways to choose, the password check and the
// text dialog's flags; pictures of all three in both themes.
#include "FormulaUiKit.h"
#include "controls/ShowMessageBox.h"
#include "formula/FunctionHelpTable.h"
#include "formula/dialogs/DialogEDITZBGSHS.h"
#include "formula/dialogs/DialogGSGLMM.h"
#include "formula/dialogs/DialogLOGGSSM.h"
#include "platform/win/qt/Edit.h"

namespace {

// Runs the dialogs without a user: message boxes are recorded instead of shown, and a callback
// acts in the place of the modal loop.
class FormulaDialogsTest : public FormulaUiTest {
 protected:
  void SetUp() override {
    FormulaUiTest::SetUp();
    // The hook keeps `this`, so TearDown has to remove it before the fixture goes. The 1 it
    // returns is IDOK.
    SetMessageBoxHook([this](const CString& text, UINT, HWND) {
      boxes.push_back(text);
      return 1;
    });
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    // The answerer is static and its last callback refers to locals of a finished Run, so it must
    // not outlive the test.
    CDialog::SetModalAnswerer(nullptr);
    FormulaUiTest::TearDown();
  }
  // Opens the dialog and lets `act` play the user. If `act` ends the dialog, that result is what
  // DoModal returns; otherwise it is the value `act` returns. The tests return -5 to tell "still
  // open" from IDOK and IDCANCEL. The cast is unchecked, so D must be the type of the dialog being
  // run.
  template <class D>
  INT_PTR Run(D& dialog, std::function<INT_PTR(D&)> act) {
    CDialog::SetModalAnswerer([&](CDialog& d) { return act(static_cast<D&>(d)); });
    return dialog.DoModal();
  }
  // Takes direct children only, in tree order; deeper levels are not visited.
  static std::vector<CString> Children(CTreeCtrl& tree, HTREEITEM item) {
    std::vector<CString> out;
    for (HTREEITEM c = tree.GetChildItem(item); c; c = tree.GetNextSiblingItem(c)) out.push_back(tree.GetItemText(c));
    return out;
  }
  // Returns the first child whose text starts with the prefix, or null. A null parent searches the
  // top level, where the root and the categories are siblings. Titles go on after the name, so a
  // prefix such as "MA(X,N)" is enough to find one.
  static HTREEITEM FindChild(CTreeCtrl& tree, HTREEITEM parent, const CString& prefix) {
    for (HTREEITEM c = parent ? tree.GetChildItem(parent) : tree.GetRootItem(); c; c = tree.GetNextSiblingItem(c))
      if (tree.GetItemText(c).Left(prefix.GetLength()) == prefix) return c;
    return nullptr;
  }
  static CString Text(CWnd& dialog, int id) {
    CString s;
    dialog.GetDlgItemText(id, s);
    return s;
  }

  // The texts of the boxes in the order they were asked for. Tests that loop over cases clear it
  // for each case.
  std::vector<CString> boxes;
};

TEST_F(FormulaDialogsTest, InsertFunctionTreeHasEveryOfferedFunctionTwice) {
  CDialogEDITZBGSHS dialog(&parent);
  Run<CDialogEDITZBGSHS>(dialog, [&](CDialogEDITZBGSHS& d) -> INT_PTR {
    CTreeCtrl& tree = d.m_tree;
    const auto& table = GetFunctionHelpTable();
    HTREEITEM root = tree.GetRootItem();
    EXPECT_EQ(tree.GetItemText(root), CString(u"所有函数"));
    // Every function row 0-226, sorted by title.
    std::vector<CString> all = Children(tree, root), want;
    // The bound is inclusive, and rows of another kind inside the range are skipped.
    for (int i = 0; i <= kLastOfferedHelpRow; ++i)
      if (table[std::size_t(i)].kind == kFunctionHelpFunction) want.push_back(table[std::size_t(i)].title);
    EXPECT_EQ(all.size(), want.size());
    // Case is ignored in the order. The comparison is a strict "less than", as is_sorted requires,
    // so equal titles may stand side by side.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), [](const CString& a, const CString& b) {
      return a.CompareNoCase(b) < 0;
    }));
    // Then the 13 categories with their functions in table order; the distribution functions are
    // left out while their category stays.
    std::vector<CString> categories;
    // Starts at the root's next sibling, so the root is not one of the 13.
    for (HTREEITEM c = tree.GetNextSiblingItem(root); c; c = tree.GetNextSiblingItem(c)) categories.push_back(tree.GetItemText(c));
    EXPECT_EQ(categories.size(), 13u);
    // ASSERT can't be used in a lambda that returns a value. This explicit return keeps front()
    // and back() from running on an empty list.
    if (categories.size() != 13u) return IDCANCEL;
    EXPECT_EQ(categories.front(), CString(u"行情函数"));
    EXPECT_EQ(categories.back(), CString(u"分布展开函数"));
    HTREEITEM deploy = FindChild(tree, nullptr, u"分布展开函数");
    EXPECT_TRUE(Children(tree, deploy).empty());
    HTREEITEM time = FindChild(tree, nullptr, u"时间函数");
    std::vector<CString> times = Children(tree, time);
    EXPECT_EQ(times.size(), 9u);
    // Guards times[0] and times[5] in the same way.
    if (times.size() != 9u) return IDCANCEL;
    EXPECT_EQ(times[0].Left(3), CString(u"DAY"));
    EXPECT_EQ(times[5], CString(u"TIME---时分秒"));
    EXPECT_EQ(tree.GetItemData(FindChild(tree, time, u"TIME")), DWORD_PTR(32));
    for (const CString& t : all) EXPECT_NE(t.Left(6), CString(u"DEPLOY"));
    return IDCANCEL;
  });
}

TEST_F(FormulaDialogsTest, SelectionDrivesOkAndTheHelpText) {
  CDialogEDITZBGSHS dialog(&parent);
  const INT_PTR result = Run<CDialogEDITZBGSHS>(dialog, [&](CDialogEDITZBGSHS& d) -> INT_PTR {
    CTreeCtrl& tree = d.m_tree;
    EXPECT_FALSE(d.m_btnOk.IsWindowEnabled()) << "OK starts disabled";
    EXPECT_FALSE(d.GetDlgItem(IDOK) == nullptr);
    EXPECT_EQ(d.m_btnOk.GetDlgCtrlID(), IDOK);
    CString caption;
    d.GetWindowText(caption);
    EXPECT_EQ(caption, CString(u"插入函数"));
    HTREEITEM reference = FindChild(tree, nullptr, u"引用函数");
    // The order of the steps matters: a category follows a function, so OK has to be switched off
    // again and not merely stay off, and the last step switches it back on.
    struct Step {
      const char* what;
      HTREEITEM item;
      bool ok;
      const char16_t* helpStart;  // null: unchanged
    } steps[] = {
        {"a function under its category", FindChild(tree, reference, u"MA(X,N)"), true, u"求X的N日简单移动平均"},
        {"a category", reference, false, nullptr},
        {"the root", tree.GetRootItem(), false, nullptr},
        {"a function under the root", FindChild(tree, tree.GetRootItem(), u"ABS(X)"), true, u"求X的绝对值"},
    };
    for (const Step& s : steps) {
      EXPECT_NE(s.item, nullptr) << s.what;
      // A missing item is reported by the line above and then skipped, so the other steps still
      // run.
      if (!s.item) continue;
      tree.SelectItem(s.item);
      EXPECT_EQ(d.m_btnOk.IsWindowEnabled() != FALSE, s.ok) << s.what;
      // The selected text follows categories and the root too, so it doesn't tell by itself
      // whether a function is chosen.
      EXPECT_EQ(d.m_strSelected, tree.GetItemText(s.item)) << s.what;
      if (s.helpStart) { EXPECT_EQ(Text(d, CDialogEDITZBGSHS::kHelpEditId).Left(CString(s.helpStart).GetLength()), CString(s.helpStart)) << s.what; }
    }
    Snapshot(d.m_hWnd, "insert-function-dark");
    // A double click on a category does nothing; on a function it chooses it.
    NMHDR dbl{tree.m_hWnd, CDialogEDITZBGSHS::kTreeId, NM_DBLCLK};
    tree.SelectItem(reference);
    // The notice names no item, so the dialog has to go by the tree's current selection. That is
    // why the selection is set before each of the two messages.
    d.SendMessage(WM_NOTIFY, CDialogEDITZBGSHS::kTreeId, LPARAM(&dbl));
    tree.SelectItem(FindChild(tree, reference, u"EMA(X,N)"));
    d.SendMessage(WM_NOTIFY, CDialogEDITZBGSHS::kTreeId, LPARAM(&dbl));
    return INT_PTR(-5);  // the double click ended it
  });
  // IDOK instead of the callback's -5 shows that the double click itself closed the dialog.
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.m_strSelected, CString(u"EMA(X,N)---指数平滑移动平均"));
  EXPECT_TRUE(boxes.empty());
}

// Every way to choose closes the dialog on a function. On a category the tree's Return notice and
// the Enter key do nothing, without a box; only OK with nothing chosen shows one.
TEST_F(FormulaDialogsTest, WaysToChooseAndTheEmptyChoice) {
  struct Case {
    const char* what;
    bool function;   // a function selected (else a category)
    int how;         // 0 NM_RETURN, 1 Enter in the tree, 2 the skinned OK, 3 OK with nothing chosen
    INT_PTR result;  // -5: still open
  } cases[] = {
      {"NM_RETURN on a function", true, 0, IDOK},    {"NM_RETURN on a category", false, 0, -5},
      {"Enter on a function", true, 1, IDOK},        {"Enter on a category", false, 1, -5},
      {"the OK button", true, 2, IDOK},               {"OK with nothing chosen", false, 3, -5},
  };
  for (const Case& c : cases) {
    boxes.clear();
    CDialogEDITZBGSHS dialog(&parent);
    const INT_PTR result = Run<CDialogEDITZBGSHS>(dialog, [&](CDialogEDITZBGSHS& d) -> INT_PTR {
      CTreeCtrl& tree = d.m_tree;
      HTREEITEM category = FindChild(tree, nullptr, u"算术函数");
      // Case 3 leaves the selection untouched and later calls OnOK directly, because the OK button
      // is disabled in that state.
      if (c.how != 3) tree.SelectItem(c.function ? tree.GetChildItem(category) : category);
      NMHDR ret{tree.m_hWnd, CDialogEDITZBGSHS::kTreeId, NM_RETURN};
      MSG enter{tree.m_hWnd, WM_KEYDOWN, VK_RETURN, 0x1C0001, 0, {}};
      switch (c.how) {
        case 0: d.SendMessage(WM_NOTIFY, CDialogEDITZBGSHS::kTreeId, LPARAM(&ret)); break;
        // The key goes through the pretranslate step, as it would in a message loop. It has to be
        // consumed on a category too, although the dialog then stays open.
        case 1: EXPECT_TRUE(CWnd::WalkPreTranslateTree(nullptr, &enter)) << c.what; break;
        // The message the skinned button sends to its dialog on a click, with the button's id.
        case 2: d.SendMessage(0x46F, IDOK); break;
        case 3: d.OnOK(); break;
      }
      return INT_PTR(-5);
    });
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(boxes, c.how == 3 ? std::vector<CString>{u"请选择一个函数!"} : std::vector<CString>{}) << c.what;
  }
}

// The comparison is exact: another case, a trailing blank and an empty entry are all refused, each
// with one box, and the dialog stays open for another try.
TEST_F(FormulaDialogsTest, PasswordPromptOpensOnlyForTheRightPassword) {
  struct Case {
    const char16_t* typed;
    INT_PTR result;
  } cases[] = {{u"Secret", IDOK}, {u"secret", -5}, {u"", -5}, {u"Secret ", -5}};
  for (const Case& c : cases) {
    boxes.clear();
    CDialogGSGLMM dialog(&parent);
    // Set before DoModal, since the check in OnOK compares the typed text with it.
    dialog.m_strExpected = u"Secret";
    const INT_PTR result = Run<CDialogGSGLMM>(dialog, [&](CDialogGSGLMM& d) -> INT_PTR {
      CWnd* edit = d.GetDlgItem(CDialogGSGLMM::kPasswordEditId);
      EXPECT_TRUE(edit->GetStyle() & ES_PASSWORD);
      EXPECT_EQ(::GetFocus(), edit->m_hWnd);
      EXPECT_EQ(Text(d, CDialogGSGLMM::kLabelId), CString(u"请输入密码:"));
      EXPECT_EQ(Text(d, IDOK), CString(u"确定"));
      edit->SetWindowText(c.typed);
      Snapshot(d.m_hWnd, "password-prompt");
      ::SetFocus(d.GetDlgItem(IDOK)->m_hWnd);
      d.OnOK();
      // The focus was moved to the OK button just before OnOK, so finding it in the edit shows
      // that the refusal put it back.
      if (c.result != IDOK) { EXPECT_EQ(::GetFocus(), edit->m_hWnd) << "the focus goes back to the edit"; }
      return INT_PTR(-5);
    });
    EXPECT_EQ(result, c.result) << CString(c.typed);
    EXPECT_EQ(boxes, c.result == IDOK ? std::vector<CString>{} : std::vector<CString>{u"密码错误!"}) << CString(c.typed);
  }
}

// The two flags are independent: m_nReadOnly decides whether the edit takes typing, m_bExplanation
// only picks the caption.
TEST_F(FormulaDialogsTest, TextDialogFlagsAndText) {
  struct Case {
    int readOnly;
    bool explanation;
    const char16_t* caption;
    bool editable;
  } cases[] = {{1, false, u"参数说明", false}, {0, false, u"参数说明", true}, {0, true, u"公式说明", true}};
  for (const Case& c : cases) {
    CDialogLOGGSSM dialog(&parent);
    dialog.m_nReadOnly = c.readOnly;
    dialog.m_bExplanation = c.explanation;
    dialog.m_strText = u"N: 计算周期\nM: 平滑系数";
    const INT_PTR result = Run<CDialogLOGGSSM>(dialog, [&](CDialogLOGGSSM& d) -> INT_PTR {
      CWnd* edit = d.GetDlgItem(CDialogLOGGSSM::kTextEditId);
      EXPECT_EQ((edit->GetStyle() & ES_READONLY) == 0, c.editable);
      CString caption;
      d.GetWindowText(caption);
      EXPECT_EQ(caption, CString(c.caption));
      EXPECT_EQ(Text(d, CDialogLOGGSSM::kTextEditId), CString(u"N: 计算周期\nM: 平滑系数"));
      EXPECT_EQ(d.m_btnOk.GetDlgCtrlID(), IDOK);
      // The control found under IDOK is either the skinned button itself or a plain one, which
      // then has to be hidden.
      EXPECT_FALSE(d.GetDlgItem(IDOK)->IsWindowVisible() && d.GetDlgItem(IDOK)->m_hWnd != d.m_btnOk.m_hWnd);
      // ES_READONLY blocks typing but not SetWindowText, so the new text reaches the edit in the
      // read-only case as well.
      edit->SetWindowText(u"N: 周期");
      d.SendMessage(0x46F, IDOK);
      return INT_PTR(-5);
    });
    EXPECT_EQ(result, IDOK);
    // Read after DoModal has returned: OK has copied the edit's text back into the member.
    EXPECT_EQ(dialog.m_strText, CString(u"N: 周期"));
  }
}

TEST_F(FormulaDialogsTest, PicturesInBothThemes) {
  for (int theme : {0, 1}) {
    // The theme is set before the dialogs of this round are built, and the suffix keeps the
    // pictures of the two themes apart.
    SetTheme(theme);
    const std::string suffix = theme == 1 ? "-light" : "-dark";
    CDialogEDITZBGSHS insert(&parent);
    Run<CDialogEDITZBGSHS>(insert, [&](CDialogEDITZBGSHS& d) -> INT_PTR {
      HTREEITEM category = FindChild(d.m_tree, nullptr, u"引用函数");
      // Opens the category so that its functions show in the picture, then selects one to fill the
      // help text and enable OK.
      d.m_tree.Expand(category, TVE_EXPAND);
      d.m_tree.SelectItem(FindChild(d.m_tree, category, u"MA(X,N)"));
      Snapshot(d.m_hWnd, "insert-function" + suffix);
      return INT_PTR(IDCANCEL);
    });
    CDialogLOGGSSM text(&parent);
    text.m_nReadOnly = 0;
    text.m_strText = u"N: 计算周期\nM: 平滑系数";
    Run<CDialogLOGGSSM>(text, [&](CDialogLOGGSSM& d) -> INT_PTR {
      Snapshot(d.m_hWnd, "text-dialog" + suffix);
      return INT_PTR(IDCANCEL);
    });
    CDialogGSGLMM password(&parent);
    // No expected password is set here: the callback only fills the edit, takes the picture and
    // cancels, so the check never runs.
    Run<CDialogGSGLMM>(password, [&](CDialogGSGLMM& d) -> INT_PTR {
      d.GetDlgItem(CDialogGSGLMM::kPasswordEditId)->SetWindowText(u"abc");
      Snapshot(d.m_hWnd, "password-prompt" + suffix);
      return INT_PTR(IDCANCEL);
    });
  }
}

}  // namespace
