// The page manager (save and manage modes), the text input dialog and the custom period dialog,
// run modally over the real frame and driven through their controls inside the modal answerer.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "MainViewTestKit.h"
#include "controls/ColorManager.h"
#include "controls/ShowMessageBox.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/qt/CommonDialog.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/MessageBox.h"
#include "shell/bars/ZKStatusBar.h"
#include "shell/dialogs/InputText.h"
#include "shell/dialogs/PageManage.h"
#include "shell/dialogs/RenYiZhouqi.h"

namespace {

CRect PageDialogsPlace(CWnd* dlg, UINT id) {
  CRect rc;
  CWnd* item = dlg->GetDlgItem(int(id));
  if (!item) return rc;
  item->GetWindowRect(&rc);
  dlg->ScreenToClient(&rc);
  return rc;
}

void PageDialogsClick(CWnd* dlg, UINT id) {
  CWnd* item = dlg->GetDlgItem(int(id));
  ASSERT_NE(item, nullptr) << id;
  CRect rc;
  item->GetClientRect(&rc);
  input::Click(item->m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  PumpMessages();
}

// Selects a list entry as the user does (LBN_SELCHANGE to the dialog).
void PageDialogsPick(CPageManage& dlg, int index) {
  dlg.m_listPages.SetCurSel(index);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CPageManage::kListId, LBN_SELCHANGE), LPARAM(dlg.m_listPages.m_hWnd));
}

}  // namespace

class PageDialogsTest : public MainViewTest {
 protected:
  void SetUp() override {
    MainViewTest::SetUp();
    SetMessageBoxHook([this](const CString& text, UINT style, HWND) {
      boxes.push_back(text);
      return answers.empty() ? 1 : Next();
    });
    SetMessageBoxService([this](HWND, const CString& text, const CString&, UINT) {
      boxes.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    CDialog::SetModalAnswerer(nullptr);
    SetMessageBoxHook(nullptr);
    SetMessageBoxService(nullptr);
    SetFontDialogService(nullptr);
    if (CStorvik* store = CStorvik::GetInstance()) store->CloseDb();
    MainViewTest::TearDown();
  }
  int Next() {
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  // The view with a blank page and a page list of `names` (orders 1, 2 ...; the default marked).
  TestView* Page(const std::vector<CString>& names, const CString& defaultName = CString()) {
    TestView* view = ShownView();
    if (!view) return nullptr;
    CStorvik::GetInstance()->OpenDb(u"80001");
    view->BuildBlankPage();
    view->m_pageList.clear();
    int order = 1;
    for (const CString& name : names) {
      int size = 0;
      view->SavePage(name, order, name == defaultName ? 1 : 0, &size);
      view->m_pageList.push_back({name, order++, name == defaultName ? 1 : 0});
    }
    return view;
  }
  // Runs the manager modally; `drive` works in it while it is up.
  INT_PTR RunManager(TestView* view, BOOL saveMode, const std::function<void(CPageManage&)>& drive) {
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      drive(static_cast<CPageManage&>(d));
      return IDCANCEL;
    });
    CPageManage dlg(view);
    dlg.m_bSaveMode = saveMode;
    dlg.m_pMainView = view;
    return dlg.DoModal();
  }
  std::vector<std::string> Names(TestView* view) {
    std::vector<std::string> out;
    for (const _LayoutInfo& p : view->m_pageList)
      out.push_back(p.name.ToUtf8() + ":" + std::to_string(p.order) + (p.selected ? "*" : ""));
    return out;
  }
  std::vector<CString> boxes;
  std::vector<int> answers;
};

TEST_F(PageDialogsTest, TheManagerOpensInEitherMode) {
  TestView* view = Page({u"A", u"B"});
  ASSERT_NE(view, nullptr);
  view->m_strPageName = u"B";
  for (BOOL save : {TRUE, FALSE}) {
    SCOPED_TRACE(save ? "save mode" : "manage mode");
    RunManager(view, save, [&](CPageManage& d) {
      for (UINT id : {CPageManage::kUpId, CPageManage::kDownId, CPageManage::kDeleteId, CPageManage::kOpenId})
        EXPECT_EQ(d.GetDlgItem(int(id))->IsWindowVisible() != FALSE, !save);
      EXPECT_EQ(d.GetDlgItem(int(CPageManage::kNameEditId))->IsWindowEnabled() != FALSE, save != FALSE);
      EXPECT_EQ(d.GetDlgItem(IDCANCEL)->IsWindowVisible() != FALSE, save != FALSE);
      CString text;
      d.GetWindowText(text);
      EXPECT_EQ(text, CString(save ? u"保存頁面" : u"頁面管理"));
      d.GetDlgItemText(IDOK, text);
      EXPECT_EQ(text, CString(u"確定"));
      d.GetDlgItemText(int(CPageManage::kDefaultId), text);
      EXPECT_EQ(text, CString(u"設為默認頁面"));
      if (!save) {
        d.GetDlgItemText(int(CPageManage::kOpenId), text);
        EXPECT_EQ(text, CString(u"打開"));
      }
      d.GetDlgItemText(int(CPageManage::kNameLabelId), text);
      EXPECT_EQ(text, CString(u"頁面名稱："));
      if (save) {
        // OK moves left by its width + 10; "set default" sits 130 pixels left of it, 20 wider.
        const CRect ok = PageDialogsPlace(&d, IDOK), cancel = PageDialogsPlace(&d, IDCANCEL);
        const CRect makeDefault = PageDialogsPlace(&d, CPageManage::kDefaultId);
        EXPECT_EQ(ok.left, cancel.left - ok.Width() - 10);
        EXPECT_EQ(makeDefault.left, ok.left - 130);
        EXPECT_EQ(makeDefault.top, ok.top);
        EXPECT_EQ(makeDefault.Width(), PageDialogsPlace(&d, CPageManage::kUpId).Width() + 20);
        EXPECT_FALSE(RenderWindowToPng(&d, VRM2_TEST_OUTPUT_DIR "/shell/page-manager-save.png") == false);
      } else {
        EXPECT_TRUE(RenderWindowToPng(&d, VRM2_TEST_OUTPUT_DIR "/shell/page-manager-manage.png"));
      }
      // The system page first (shown as the default while no page is), then the pages.
      ASSERT_EQ(d.m_listPages.GetCount(), 3);
      EXPECT_TRUE(d.m_bSystemSelected);
      EXPECT_EQ(d.EntryName(1), CString(u"A"));
      d.GetDlgItemText(int(CPageManage::kNameEditId), text);
      EXPECT_EQ(text, CString(u"B"));  // the page shown
    });
  }
  // A new page's name (text 4628) is not offered.
  view->m_strPageName = CString(u"新建頁面");
  RunManager(view, TRUE, [&](CPageManage& d) {
    CString text;
    d.GetDlgItemText(int(CPageManage::kNameEditId), text);
    EXPECT_TRUE(text.IsEmpty());
  });
}

TEST_F(PageDialogsTest, ReservedNamesAreRefused) {
  TestView* view = Page({u"A"});  // the language texts come with the frame
  ASSERT_NE(view, nullptr);
  const CString suffix = CString(u"(默認)");
  ASSERT_FALSE(suffix.IsEmpty());
  struct Case {
    CString name;
    UINT refusal;
  } cases[] = {
      {u"A" + suffix, 4634},
      {CString(u"系統頁面"), 4741},
      {u"系統頁面", 4741},  // the system page in its other form
      {CString(u"最新頁面"), 4635},
      {u"最新頁面", 4635},
      {CString(u"新建頁面"), 4636},
      {u"", 4742},
      {u"Gold", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CPageManage::CheckName(c.name), c.refusal) << c.name.ToUtf8();

  // Refused names keep the dialog open, with their message.
  RunManager(view, TRUE, [&](CPageManage& d) {
    d.SetDlgItemText(int(CPageManage::kNameEditId), CString(u"新建頁面"));
    PageDialogsClick(&d, IDOK);
    EXPECT_TRUE(d.IsModalLoopRunning());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], CString(u"“新建頁面”是保留的名稱，請換一個名稱。"));
  });
}

TEST_F(PageDialogsTest, SavingANewAnExistingOrTheSelectedPage) {
  struct Case {
    const char* what;
    CString typed;
    int pick;                       // list entry selected before OK, -1 none
    std::vector<int> answers;       // to the questions, in order
    std::vector<std::string> list;  // the view's list afterwards
    bool closes;
    std::vector<const char16_t*> texts;  // the boxes shown, nullptr where a box's words are not checked
  } cases[] = {
      {"a new page", u"C", -1, {}, {"A:1", "B:2", "C:2"}, true, {}},
      {"an existing page, yes", u"B", -1, {1}, {"A:1", "B:2"}, true, {u"已有同名的頁面，要替換它嗎？"}},
      {"an existing page, no", u"B", -1, {2}, {"A:1", "B:2"}, false, {u"已有同名的頁面，要替換它嗎？"}},
      {"the selected page renamed", u"C", 1, {1}, {"C:1", "B:2"}, true, {nullptr}},
      {"the selected page, no: a new one", u"C", 1, {2}, {"A:1", "B:2", "C:2"}, true, {nullptr}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestView* view = Page({u"A", u"B"});
    ASSERT_NE(view, nullptr);
    view->m_bPageModified = TRUE;
    boxes.clear();
    answers = c.answers;
    const INT_PTR result = RunManager(view, TRUE, [&](CPageManage& d) {
      if (c.pick >= 0) PageDialogsPick(d, c.pick);
      d.SetDlgItemText(int(CPageManage::kNameEditId), c.typed);
      PageDialogsClick(&d, IDOK);
      EXPECT_EQ(d.IsModalLoopRunning() == FALSE, c.closes);
    });
    EXPECT_EQ(Names(view), c.list);
    EXPECT_EQ(result == IDOK, c.closes);
    ASSERT_EQ(boxes.size(), c.texts.size());
    for (std::size_t i = 0; i < c.texts.size(); ++i)
      if (c.texts[i]) { EXPECT_EQ(boxes[i], CString(c.texts[i])); }
    if (c.closes) {
      EXPECT_EQ(view->m_strPageName, c.typed);
      EXPECT_FALSE(view->m_bPageModified);
      EXPECT_TRUE(LoadUserPageLayout(c.typed));
    }
    if (std::string(c.what) == "the selected page renamed") {
      EXPECT_TRUE(boxes[0].Find(u"A") >= 0);
      EXPECT_FALSE(LoadUserPageLayout(u"A"));  // the renamed page's old blob is gone
    }
    Exit();
    rec = AppRecord{};
    exited = false;
    LoginWindowHolder::ReviveForTests();
  }
}

TEST_F(PageDialogsTest, AHundredPagesAreTheLimitAndAFailedSaveLosesNothing) {
  std::vector<CString> names;
  for (int i = 0; i < CPageManage::kMaxPages; ++i) names.push_back(FormatString(u"P%d", i));
  TestView* view = Page(names);
  ASSERT_NE(view, nullptr);
  RunManager(view, TRUE, [&](CPageManage& d) {
    d.SetDlgItemText(int(CPageManage::kNameEditId), u"New");
    PageDialogsClick(&d, IDOK);
    EXPECT_TRUE(d.IsModalLoopRunning());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], CString(u"最多只能保存100個頁面。"));
    // Replacing one of them is still allowed.
    d.SetDlgItemText(int(CPageManage::kNameEditId), u"P7");
    PageDialogsClick(&d, IDOK);
    EXPECT_FALSE(d.IsModalLoopRunning());
  });
  EXPECT_EQ(view->m_pageList.size(), 100u);

  // The store refuses: text 4745, the dialog stays and the page of that name is still there.
  boxes.clear();
  const std::optional<BlobBytes> before = LoadUserPageLayout(u"P7");
  ASSERT_TRUE(before);
  CStorvik::GetInstance()->CloseDb();
  RunManager(view, TRUE, [&](CPageManage& d) {
    d.SetDlgItemText(int(CPageManage::kNameEditId), u"P7");
    PageDialogsClick(&d, IDOK);
    EXPECT_TRUE(d.IsModalLoopRunning());
  });
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], CString(u"已有同名的頁面，要替換它嗎？"));
  EXPECT_EQ(boxes[1], CString(u"頁面保存失敗。"));
  CStorvik::GetInstance()->OpenDb(u"80001");
  EXPECT_EQ(LoadUserPageLayout(u"P7"), before);
}

TEST_F(PageDialogsTest, DeletingPagesThatMayGo) {
  TestView* view = Page({u"A", u"最新页面", u"C", u"D"}, u"A");
  ASSERT_NE(view, nullptr);
  view->m_strPageName = u"C";
  struct Case {
    int pick;
    const char16_t* refusal;
  } refused[] = {{1, u"默認頁面不能刪除。"}, {0, u"系統頁面不能刪除。"}, {2, u"最新頁面不能刪除。"}, {3, u"當前顯示的頁面不能刪除。"}};
  RunManager(view, FALSE, [&](CPageManage& d) {
    for (const auto& c : refused) {
      boxes.clear();
      d.m_listPages.SetCurSel(c.pick);
      PageDialogsClick(&d, CPageManage::kDeleteId);
      ASSERT_EQ(boxes.size(), 1u) << c.pick;
      EXPECT_EQ(boxes[0], CString(c.refusal));
    }
    // D, picked as a click picks it (the name box reads it): the question names it; no keeps it,
    // yes deletes blob, entry and list row, and the name box no longer reads it.
    boxes.clear();
    d.m_listPages.SetCurSel(4);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CPageManage::kListId, LBN_SELCHANGE), LPARAM(d.m_listPages.m_hWnd));
    CString named;
    d.GetDlgItemText(int(CPageManage::kNameEditId), named);
    EXPECT_EQ(named, CString(u"D"));
    answers = {2};
    PageDialogsClick(&d, CPageManage::kDeleteId);
    EXPECT_EQ(d.m_listPages.GetCount(), 5);
    answers = {1};
    PageDialogsClick(&d, CPageManage::kDeleteId);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1], CString(u"確定要刪除頁面“D”嗎?"));
    EXPECT_EQ(d.m_listPages.GetCount(), 4);
    EXPECT_TRUE(d.m_bModified);
    d.GetDlgItemText(int(CPageManage::kNameEditId), named);
    EXPECT_EQ(named, CString(u"")) << "the name box still reads the deleted page";
  });
  EXPECT_EQ(Names(view), (std::vector<std::string>{"A:1*", "最新页面:2", "C:3"}));
  EXPECT_FALSE(LoadUserPageLayout(u"D"));
}

TEST_F(PageDialogsTest, ManagingOrdersTheListAndChoosesTheDefault) {
  TestView* view = Page({u"A", u"B", u"C"});
  ASSERT_NE(view, nullptr);
  RunManager(view, FALSE, [&](CPageManage& d) {
    // Nothing selected: 5044.
    d.m_listPages.SetCurSel(-1);
    PageDialogsClick(&d, CPageManage::kDefaultId);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], CString(u"請先選擇一個頁面。"));
    // The first page cannot go above the system page, the last not below the end: only
    // "modified" changes.
    d.m_listPages.SetCurSel(1);
    PageDialogsClick(&d, CPageManage::kUpId);
    EXPECT_EQ(d.EntryName(1), CString(u"A"));
    EXPECT_TRUE(d.m_bModified);
    d.m_listPages.SetCurSel(3);
    PageDialogsClick(&d, CPageManage::kDownId);
    EXPECT_EQ(d.EntryName(3), CString(u"C"));
    // C up to the top of the pages, made the default.
    PageDialogsClick(&d, CPageManage::kUpId);
    PageDialogsClick(&d, CPageManage::kUpId);
    EXPECT_EQ(d.m_listPages.GetCurSel(), 1);
    PageDialogsClick(&d, CPageManage::kDefaultId);
    EXPECT_FALSE(d.m_bSystemSelected);
    EXPECT_TRUE(RenderWindowToPng(&d, VRM2_TEST_OUTPUT_DIR "/shell/page-manager-default.png"));
    // The system page chosen again: no page matches, it is the default.
    d.m_listPages.SetCurSel(0);
    PageDialogsClick(&d, CPageManage::kDefaultId);
    EXPECT_TRUE(d.m_bSystemSelected);
    d.m_listPages.SetCurSel(1);
    PageDialogsClick(&d, CPageManage::kDefaultId);
    PageDialogsClick(&d, IDOK);
    EXPECT_FALSE(d.IsModalLoopRunning());
  });
  EXPECT_EQ(Names(view), (std::vector<std::string>{"C:1*", "A:2", "B:3"}));
}

// Set as default moves the default mark in the open list at once: the rows are drawn again, the
// chosen page with the mark and the old default without it.
TEST_F(PageDialogsTest, SetAsDefaultRedrawsTheListWithTheMarkOnTheChosenPage) {
  TestView* view = Page({u"A", u"B"}, u"A");
  ASSERT_NE(view, nullptr);
  std::vector<std::u16string> drawn;
  RunManager(view, FALSE, [&](CPageManage& d) {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    PageDialogsPick(d, 2);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    SetDrawTextHook([&](HDC, const DrawTextCall& call) { drawn.push_back(call.text); });
    PageDialogsClick(&d, CPageManage::kDefaultId);
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    SetDrawTextHook(nullptr);
  });
  // What each page's row shows last.
  const auto last = [&](char16_t page) {
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it)
      if (!it->empty() && it->front() == page) return *it;
    return std::u16string();
  };
  EXPECT_EQ(last(u'B'), u"B(默認)");
  EXPECT_EQ(last(u'A'), u"A");
  EXPECT_EQ(Names(view), (std::vector<std::string>{"A:1", "B:2*"}));
}

TEST_F(PageDialogsTest, TheManagerAndThePageMenuOpenThePageChosen) {
  TestView* view = Page({u"A", u"B", u"C"});
  ASSERT_NE(view, nullptr);
  // A: a blank page; B: the default page; C: listed, but the store lost it.
  view->InitDefaultPage();
  int size = 0;
  ASSERT_TRUE(view->SavePage(u"B", 2, 0, &size));
  ASSERT_TRUE(CStorvik::GetInstance()->DelUserLayoutBlobInfo(1, u"C"));
  view->BuildBlankPage();
  view->ShowPageName(u"A");
  const auto shows = [&](const char* page) {
    const bool board = view->m_layout.m_pReportView != nullptr;
    if (std::string(page) == "A") return !board && view->m_strPageName == CString(u"A");
    if (std::string(page) == "B") return board && view->m_strPageName == CString(u"B");
    return board && view->m_strPageName == CString(u"系統頁面（豎）");  // the system page: the default page
  };
  struct Case {
    const char* name;
    std::function<void(CPageManage&)> choose;
    const char* page;
  } cases[] = {
      {"B by a double click", [&](CPageManage& d) {
         RECT item{};
         d.m_listPages.GetItemRect(2, &item);
         input::DoubleClick(d.m_listPages.m_hWnd, (item.left + item.right) / 2, (item.top + item.bottom) / 2);
         PumpMessages();
       }, "B"},
      {"A by the open button", [&](CPageManage& d) {
         PageDialogsPick(d, 1);
         PageDialogsClick(&d, CPageManage::kOpenId);
       }, "A"},
      {"the system page by the open button", [&](CPageManage& d) {
         PageDialogsPick(d, 0);
         PageDialogsClick(&d, CPageManage::kOpenId);
       }, "system"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool closed = false;
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      c.choose(static_cast<CPageManage&>(d));
      closed = !d.IsModalLoopRunning();
      return IDCANCEL;
    });
    view->RunDialog(CMainView::kDialogPageManage);
    CDialog::SetModalAnswerer(nullptr);
    EXPECT_TRUE(closed) << "the manager stayed open";
    EXPECT_TRUE(shows(c.page)) << view->m_strPageName.ToUtf8();
    EXPECT_EQ(GetZKStatusBar()->GetPageName(), view->m_strPageName);
  }
  EXPECT_EQ(Names(view), (std::vector<std::string>{"A:1", "B:2", "C:3"}));

  // The chart title's page menu: item 40000 + n opens page n of the list.
  boxes.clear();
  view->SendMessage(WM_COMMAND, MAKEWPARAM(40001, 0), 0);
  EXPECT_TRUE(shows("B"));
  view->SendMessage(WM_COMMAND, MAKEWPARAM(40000, 0), 0);
  EXPECT_TRUE(shows("A"));
  // A page the store does not have: the user is told, the page shown stays.
  ITreeNode* shown = view->m_pRoot;
  view->SendMessage(WM_COMMAND, MAKEWPARAM(40002, 0), 0);
  EXPECT_EQ(view->m_pRoot, shown);
  EXPECT_TRUE(shows("A"));
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], CString(u"頁面「C」無法開啟。"));
}

TEST_F(PageDialogsTest, TheTextInputDialogGivesTextFontAndColour) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  SetFontDialogService([](LOGFONTW* font, COLORREF* colour) {
    EXPECT_EQ(*colour, 0x0000FFu);  // the caller's colour goes in
    font->lfHeight = -20;
    *colour = 0x00FF00;
    return true;
  });
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    CString text;
    d.GetWindowText(text);
    EXPECT_EQ(text, CString(u"請輸入文字"));
    d.GetDlgItemText(CInputText::kFontButtonId, text);
    EXPECT_EQ(text, CString(u"字體(&F)"));
    EXPECT_TRUE(RenderWindowToPng(&d, VRM2_TEST_OUTPUT_DIR "/shell/input-text.png"));
    d.SetDlgItemText(CInputText::kTextEditId, u"支撑位");
    PageDialogsClick(&d, CInputText::kFontButtonId);
    PageDialogsClick(&d, IDOK);
    return IDCANCEL;
  });
  CInputText dlg(view);
  dlg.m_logFont.lfHeight = -12;
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_strText, CString(u"支撑位"));
  EXPECT_EQ(dlg.m_logFont.lfHeight, -20);
  EXPECT_EQ(dlg.m_clrText, 0x00FF00u);
}

TEST_F(PageDialogsTest, TheCustomPeriodDialogKeepsNWithinItsUnit) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  CConfig* config = CConfig::GetInstance();
  const int before[3] = {config->GetCustomPeriodLength(0), config->GetCustomPeriodLength(1),
                         config->GetCustomPeriodLength(2)};
  auto choose = [](CRenYiZhouqi& d, int item) {
    d.m_comboUnit.SetCurSel(item);
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CRenYiZhouqi::kUnitComboId, CBN_SELCHANGE), LPARAM(d.m_comboUnit.m_hWnd));
  };
  auto count = [](CRenYiZhouqi& d) {
    CString text;
    d.GetDlgItemText(CRenYiZhouqi::kCountEditId, text);
    return text;
  };

  // Cancel stores nothing.
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto& r = static_cast<CRenYiZhouqi&>(d);
    choose(r, 2);
    return IDCANCEL;
  });
  {
    CRenYiZhouqi dlg(view);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  }
  EXPECT_EQ(config->GetCustomPeriodLength(1), before[1]);

  for (int theme : {0, 1}) {
    CUserUsageHabit::GetInstance()->m_nTheme = theme;
    CColorManager::GetInstance()->m_nSkin = theme;
    boxes.clear();
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      auto& r = static_cast<CRenYiZhouqi&>(d);
      PumpMessages();
      EXPECT_EQ(count(r), CString(u"10"));
      EXPECT_EQ(r.m_comboUnit.GetCount(), 3);
      // The picture button lies over the template's button 1.
      CRect ok;
      r.m_btnOk.GetWindowRect(&ok);
      r.ScreenToClient(&ok);
      EXPECT_GT(ok.Width(), 0);
      EXPECT_TRUE(r.m_btnOk.m_image.IsLoaded());
      EXPECT_TRUE(RenderWindowToPng(&d, theme ? VRM2_TEST_OUTPUT_DIR "/shell/custom-period-white.png"
                                              : VRM2_TEST_OUTPUT_DIR "/shell/custom-period.png"));
      // Hours: N 2, at most 4.
      r.SetDlgItemText(CRenYiZhouqi::kCountEditId, u"33");
      choose(r, 1);
      EXPECT_EQ(count(r), CString(u"2"));  // the typed N is overwritten
      int low = 0, high = 0;
      r.m_spin.GetRange32(low, high);
      EXPECT_EQ(high, 4);
      r.SetDlgItemText(CRenYiZhouqi::kCountEditId, u"5");
      r.SendMessage(CRenYiZhouqi::kOkMessage, IDOK, 0);  // the picture button's click
      EXPECT_TRUE(r.IsModalLoopRunning());
      EXPECT_EQ(boxes.size(), 1u);  // the range message
      r.SetDlgItemText(CRenYiZhouqi::kCountEditId, u"3");
      input::Click(r.m_btnOk.m_hWnd, 5, 5);
      PumpMessages();
      EXPECT_FALSE(r.IsModalLoopRunning());
      return IDCANCEL;
    });
    CRenYiZhouqi dlg(view);
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.m_nPeriodKind, 17);
    EXPECT_EQ(config->GetCustomPeriodLength(2), 3);
    EXPECT_EQ(config->GetCustomPeriodLength(0), before[0]);
  }
  CUserUsageHabit::GetInstance()->m_nTheme = 0;
  CColorManager::GetInstance()->m_nSkin = 0;
  config->SetCustomPeriodLength(2, before[2]);
}
