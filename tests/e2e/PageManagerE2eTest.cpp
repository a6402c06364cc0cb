// A user saves the page shown under a name of their own, makes it the default page in the page
// manager, and after the next start and login the terminal opens on that page.
#include <vector>

#include <QtTest/QTest>

#include "E2eHarness.h"
#include "core/StoredBlobs.h"
#include "platform/storvik/Storvik.h"
#include "shell/bars/ZKStatusBar.h"
#include "shell/dialogs/PageManage.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

void PageManagerClick(CWnd* dlg, UINT id) {
  CWnd* item = dlg->GetDlgItem(int(id));
  ASSERT_NE(item, nullptr) << id;
  CRect rc;
  item->GetClientRect(&rc);
  input::Click(item->m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
}

}  // namespace

class PageManagerE2e : public E2eTest {
 protected:
  void TearDown() override {
    CDialog::SetModalAnswerer(nullptr);
    E2eTest::TearDown();
  }
};

TEST_F(PageManagerE2e, APageSavedAndMadeTheDefaultOpensAfterTheNextLogin) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  TerminalRun& t = Terminal();
  CMainView* view = t.Frame()->GetMainView();
  ASSERT_NE(view, nullptr);
  view->m_bPageModified = TRUE;

  // Save mode: "A" typed into the name box, OK clicked.
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    CWnd* edit = d.GetDlgItem(int(CPageManage::kNameEditId));
    edit->SetWindowText(u"");
    input::Click(edit->m_hWnd, 5, 5);
    QTest::keyClicks(input::Widget(edit->m_hWnd), "A");
    t.RunFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(t.RenderPng(t.Frame(), "e2e-page-manager-frame.png").empty());
    EXPECT_FALSE(t.RenderPng(&d, "e2e-page-manager-save.png").empty());
    PageManagerClick(&d, IDOK);
    t.RunFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(d.IsModalLoopRunning()) << "the save dialog stayed open";
    return IDCANCEL;
  });
  {
    CPageManage save(view);
    save.m_bSaveMode = TRUE;
    save.m_pMainView = view;
    EXPECT_EQ(save.DoModal(), IDOK);
  }
  ASSERT_TRUE(LoadUserPageLayout(u"A")) << "no page A in the store";
  EXPECT_FALSE(view->m_bPageModified);
  EXPECT_EQ(view->m_strPageName, CString(u"A"));
  ASSERT_NE(GetZKStatusBar(), nullptr);
  EXPECT_EQ(GetZKStatusBar()->GetPageName(), CString(u"A"));

  // Manage mode: "A" picked in the list, up, set as default, OK.
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto& m = static_cast<CPageManage&>(d);
    int row = -1;
    for (int i = 1; i < m.m_listPages.GetCount(); ++i)
      if (m.EntryName(i) == CString(u"A")) row = i;
    EXPECT_GT(row, 0);
    CRect item;
    m.m_listPages.GetItemRect(row, &item);
    input::Click(m.m_listPages.m_hWnd, item.CenterPoint().x, item.CenterPoint().y);
    t.RunFor(std::chrono::milliseconds(50));
    EXPECT_EQ(m.m_listPages.GetCurSel(), row);
    PageManagerClick(&d, CPageManage::kUpId);
    PageManagerClick(&d, CPageManage::kDefaultId);
    t.RunFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(t.RenderPng(&d, "e2e-page-manager-manage.png").empty());
    PageManagerClick(&d, IDOK);
    t.RunFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(d.IsModalLoopRunning()) << "the manager stayed open";
    return IDCANCEL;
  });
  {
    CPageManage manage(view);
    manage.m_bSaveMode = FALSE;
    manage.m_pMainView = view;
    EXPECT_EQ(manage.DoModal(), IDOK);
  }
  // Other dialogs (the exit question) are answered as the harness answers them.
  CDialog::SetModalAnswerer([](CDialog&) -> INT_PTR { return IDOK; });
  int order = 1;
  bool selectedA = false;
  for (const _LayoutInfo& page : view->m_pageList) {
    EXPECT_EQ(page.order, order++) << page.name.ToUtf8();
    if (page.name == CString(u"A")) selectedA = page.selected == 1;
    else EXPECT_EQ(page.selected, 0) << page.name.ToUtf8();
  }
  EXPECT_TRUE(selectedA);

  // The next start opens on "A".
  t.Frame()->SendMessage(WM_CLOSE, 0, 0);
  RestartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the second login did not reach the main frame";
  view = Terminal().Frame()->GetMainView();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->m_strPageName, CString(u"A"));
  EXPECT_EQ(GetZKStatusBar()->GetPageName(), CString(u"A"));
  EXPECT_FALSE(Terminal().RenderPng(Terminal().Frame(), "e2e-page-manager-restart.png").empty());
}

}  // namespace e2e
