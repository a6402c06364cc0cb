// The page a user leaves: the quote board dragged wider, the terminal closed, started again on the
// same program folder and logged in again shows the same page, read back from the store.
#include <vector>

#include "E2eHarness.h"
#include "controls/SeparateBar.h"
#include "core/StoredBlobs.h"
#include "kline/KLineView.h"
#include "platform/storvik/Storvik.h"
#include "quoteboard/ReportView.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

CMainView* ViewOf(TerminalRun& terminal) {
  CMainFrame* frame = terminal.Frame();
  return frame ? frame->GetMainView() : nullptr;
}

std::vector<IBusinessWnd*> WindowsOfKind(CMainView* view, int kind) {
  std::vector<IBusinessWnd*> found;
  view->CollectBusinessWnds(view->m_pRoot, kind, found);
  return found;
}

CRect PlaceIn(CWnd* view, CWnd* wnd) {
  CRect rc;
  wnd->GetWindowRect(&rc);
  view->ScreenToClient(&rc);
  return rc;
}

}  // namespace

class PageE2e : public E2eTest {};

TEST_F(PageE2e, ThePageLeftAtExitOpensAfterTheNextLogin) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  CMainView* view = ViewOf(Terminal());
  ASSERT_NE(view, nullptr);
  std::vector<IBusinessWnd*> boards = WindowsOfKind(view, kBusinessKindQuoteBoard);
  std::vector<IBusinessWnd*> charts = WindowsOfKind(view, kBusinessKindKLine);
  ASSERT_EQ(boards.size(), 1u);
  ASSERT_FALSE(charts.empty());
  auto* chart = dynamic_cast<CKLineView*>(charts.front());
  ASSERT_TRUE(Terminal().RunUntil([&] { return chart->m_nProductId != 0; }));

  // The user drags the bar between the board and the chart 150 pixels to the right.
  auto* root = dynamic_cast<CSeparateBar*>(view->m_pRoot);
  ASSERT_NE(root, nullptr);
  const CRect strip(root->m_rcBar);
  const int y = (strip.top + strip.bottom) / 2;
  const int from = strip.left, to = strip.left + 150;
  input::Move(view->m_hWnd, from, y);
  input::Press(view->m_hWnd, from, y);
  Terminal().RunFor(50ms);
  input::Move(view->m_hWnd, to, y);
  Terminal().RunFor(50ms);
  input::Release(view->m_hWnd, to, y);
  ASSERT_TRUE(Terminal().RunUntil([&] { return !view->m_bDragging; }));
  const CRect dragged = PlaceIn(view, boards.front());
  ASSERT_NEAR(dragged.right, to, 1) << "the drag did not move the bar";
  EXPECT_FALSE(Terminal().RenderPng(Terminal().Frame(), "e2e-page-before-exit.png").empty());

  // The user closes the terminal (the exit question answered yes) and starts it again. The chart
  // may have followed the quote board's first row meanwhile: the product it shows now is the one
  // the page keeps.
  const int product = chart->m_nProductId;
  Terminal().Frame()->SendMessage(WM_CLOSE, 0, 0);
  RestartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the second login did not reach the main frame";

  // The store kept the latest page and starts with it.
  ASSERT_TRUE(LoadUserPageLayout(u"最新页面")) << "no latest page was stored at exit";
  LayoutInfoList list;
  ASSERT_TRUE(CStorvik::GetInstance()->LoadUserAllLayoutBlobInfo(1, list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, u"最新页面");
  EXPECT_EQ(list[0].selected, 1);

  view = ViewOf(Terminal());
  ASSERT_NE(view, nullptr);
  boards = WindowsOfKind(view, kBusinessKindQuoteBoard);
  charts = WindowsOfKind(view, kBusinessKindKLine);
  ASSERT_EQ(boards.size(), 1u);
  ASSERT_FALSE(charts.empty());
  EXPECT_NEAR(PlaceIn(view, boards.front()).right, dragged.right, 1);
  chart = dynamic_cast<CKLineView*>(charts.front());
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->m_nProductId, product);
  // The tick view and the tool strip come back as empty plain windows.
  EXPECT_EQ(WindowsOfKind(view, kBusinessKindPlain).size(), 2u);
  EXPECT_TRUE(WindowsOfKind(view, kBusinessKindTickView).empty());
  EXPECT_TRUE(WindowsOfKind(view, kBusinessKindToolStrip).empty());
  EXPECT_FALSE(Terminal().RenderPng(Terminal().Frame(), "e2e-page-after-login.png").empty());
}

}  // namespace e2e
