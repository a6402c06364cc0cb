// The main view's page commands, splits, close and windows at the page edges, sent as WM_COMMAND
// to the view with the dialogs recorded by the view's dialog runner.
#include <string>
#include <vector>

#include "MainViewTestKit.h"
#include "controls/SeparateBar.h"
#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "shell/bars/ZKStatusBar.h"
#include "kline/KLineView.h"
#include "quoteboard/ReportView.h"

class ViewCommandsTest : public MainViewTest {
 protected:
  void SetUp() override {
    MainViewTest::SetUp();
    SetMessageBoxHook([this](const CString& text, UINT, HWND) {
      boxes.push_back(text);
      return 1;
    });
    CMainView::SetDialogRunner([this](CMainView&, int dialog) {
      dialogs.push_back(dialog);
      return INT_PTR(IDCANCEL);
    });
  }
  void TearDown() override {
    CMainView::SetDialogRunner(nullptr);
    SetMessageBoxHook(nullptr);
    MainViewTest::TearDown();
  }
  void Command(CWnd* view, UINT id) {
    view->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    PumpMessages();
  }
  std::vector<CString> boxes;
  std::vector<int> dialogs;
};

TEST_F(ViewCommandsTest, PageCommands) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  // New page: one plain window, named text 4628, marked modified.
  Command(view, 33204);
  auto* blank = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->GetKind(), kBusinessKindPlain);
  EXPECT_EQ(view->m_strPageName, LoadLangString(4628));
  EXPECT_EQ(GetZKStatusBar()->GetPageName(), LoadLangString(4628));
  EXPECT_TRUE(view->m_bPageModified);

  // The default page: the modified page is offered to the page manager first (yes).
  Command(view, 32980);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], LoadLangString(4964));
  EXPECT_EQ(dialogs, std::vector<int>{CMainView::kDialogPageSave});
  EXPECT_FALSE(view->m_bPageModified);
  EXPECT_NE(view->m_layout.m_pReportView, nullptr);
  EXPECT_EQ(view->m_strPageName, LoadTextRes(7156));
  // The alternative default page: the board on top; no question for a page not modified.
  Command(view, 33227);
  auto* root = dynamic_cast<CSeparateBar*>(view->m_pRoot);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->m_nOrientation, CSeparateBar::kFirstTop);
  EXPECT_EQ(view->m_strPageName, LoadTextRes(7154));
  EXPECT_EQ(boxes.size(), 1u);

  // The page manager in save and manage mode.
  dialogs.clear();
  Command(view, 33205);
  Command(view, 33206);
  EXPECT_EQ(dialogs, (std::vector<int>{CMainView::kDialogPageSave, CMainView::kDialogPageManage}));
  // The page name again.
  view->m_strPageName = u"Mine";
  Command(view, 32974);
  EXPECT_EQ(GetZKStatusBar()->GetPageName(), CString(u"Mine"));
  Command(view, 40007);
  EXPECT_EQ(GetZKStatusBar()->GetPageName(), CString(u"Mine"));
}

TEST_F(ViewCommandsTest, SplitsCloseAndEdges) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->BuildBlankPage();
  SetActiveBusinessWnd(nullptr);
  Command(view, 33208);
  Command(view, 33210);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], LoadLangString(4736));
  EXPECT_EQ(boxes[1], LoadLangString(4737));

  struct Case {
    UINT id;
    int orientation;
    bool newFirst;
    double ratio;
  } cases[] = {{33418, 0, true, 0.3}, {33419, 1, false, 0.7}, {33420, 2, false, 0.7}, {33421, 3, true, 0.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    view->BuildBlankPage();
    auto* old = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
    ASSERT_FALSE(old->m_bClosable);
    Command(view, c.id);
    auto* bar = dynamic_cast<CSeparateBar*>(view->m_pRoot);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(view->m_layout.m_pRoot, bar);
    EXPECT_EQ(bar->m_nOrientation, c.orientation);
    EXPECT_DOUBLE_EQ(bar->m_dRatio, c.ratio);
    EXPECT_EQ(bar->m_nBarSize, 0);
    EXPECT_EQ(c.newFirst ? bar->m_pSecond : bar->m_pFirst, old);
    EXPECT_TRUE(old->m_bClosable);
    // The new window takes 30 % on the right or at the bottom.
    auto* made = dynamic_cast<IBusinessWnd*>(c.newFirst ? bar->m_pFirst : bar->m_pSecond);
    ASSERT_NE(made, nullptr);
    const Rect page = R(bar->area), place = Place(view, made);
    if (c.orientation == 0 || c.orientation == 2) {
      EXPECT_EQ(place[2], page[2]);
      EXPECT_NEAR(double(place[2] - place[0]) / (page[2] - page[0]), 0.3, 0.01);
    } else {
      EXPECT_EQ(place[3], page[3]);
      EXPECT_NEAR(double(place[3] - place[1]) / (page[3] - page[1]), 0.3, 0.01);
    }
  }

  // Split and close on the active window.
  view->BuildBlankPage();
  auto* only = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
  SetActiveBusinessWnd(only);
  Command(view, 33209);
  auto* bar = dynamic_cast<CSeparateBar*>(view->m_pRoot);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->m_nOrientation, CSeparateBar::kFirstRight);
  auto* made = dynamic_cast<IBusinessWnd*>(bar->m_pSecond);
  SetActiveBusinessWnd(made);
  Command(view, 33210);
  EXPECT_EQ(view->m_pRoot, only);
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(ViewCommandsTest, BusinessWindowCommandsOnTheActiveWindow) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->BuildBlankPage();
  auto* plain = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
  SetActiveBusinessWnd(plain);
  // A plain window becomes a chart of the first query product in the command's mode.
  Command(view, 33232);
  auto* chart = dynamic_cast<CKLineView*>(view->m_pRoot);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->m_nProductId, 20);
  EXPECT_EQ(chart->m_nProductType, 0x080301);
  EXPECT_EQ(chart->m_nDisplayMode, 1);
  EXPECT_EQ(GetActiveBusinessWnd(), chart);
  // On a chart the command is the chart's own: the window stays.
  Command(view, 33233);
  EXPECT_EQ(view->m_pRoot, chart);
  // 33229: a board in its place showing the list; 33230 on the board shows the tiles.
  Command(view, 33229);
  auto* board = dynamic_cast<CReportView*>(view->m_pRoot);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->m_nGridMode, 1);
  ASSERT_TRUE(board->m_pHistory);
  EXPECT_EQ(board->m_pHistory->size(), 1u);  // the chart's record, for Escape
  Command(view, 33230);
  EXPECT_EQ(view->m_pRoot, board);
  EXPECT_EQ(board->m_nGridMode, 0);
  // A board is never switched: 33233 changes nothing; 33234 does nothing.
  Command(view, 33233);
  Command(view, 33234);
  EXPECT_EQ(view->m_pRoot, board);
}
