// The page a user leaves: the terminal closed and started again on the same program folder, three
// times, shows after each login the page it showed before the exit, read back from the store: the
// same windows of the same kinds on the same products, on the same pixels (within 1 px), with the
// order panel where it was. The first exit leaves the default page; before the second the user
// drags the bar beside the quote board, picks another product on the board's forex tab for the
// tick view and floats the order panel; the third start must give the second page again,
// unchanged, the board on its tab.
#include <string>
#include <vector>

#include "BoardE2eKit.h"
#include "E2eHarness.h"
#include "chartview/KLineView.h"
#include "controls/PageWnd.h"
#include "controls/SeparateBar.h"
#include "controls/grid/GridCtrl.h"
#include "core/StoredBlobs.h"
#include "intraday/FenbiView.h"
#include "kline/KLineWnd.h"
#include "platform/storvik/Storvik.h"
#include "quoteboard/ReportView.h"
#include "shell/panes/PaneDrag.h"
#include "shell/panes/PaneManager.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/DlgIndentTop.h"
#include "trading/PellantDlg.h"

namespace e2e {
namespace {

constexpr int kPageE2eEuro = 0x313131;   // EURUSD
constexpr int kPageE2ePound = 0x323131;  // GBPUSD

CMainView* ViewOf(TerminalRun& terminal) {
  CMainFrame* frame = terminal.Frame();
  return frame ? frame->GetMainView() : nullptr;
}

CRect PlaceIn(CWnd* view, CWnd* wnd) {
  CRect rc;
  wnd->GetWindowRect(&rc);
  view->ScreenToClient(&rc);
  return rc;
}

void PageE2eWindows(ITreeNode* node, std::vector<IBusinessWnd*>& out) {
  if (!node) return;
  if (node->IsWindow()) {
    out.push_back(dynamic_cast<IBusinessWnd*>(node));
    return;
  }
  auto* bar = dynamic_cast<CSeparateBar*>(node);
  PageE2eWindows(bar->m_pFirst, out);
  PageE2eWindows(bar->m_pSecond, out);
}

// One window of the page as the user sees it.
struct Pane {
  int kind;
  int product;  // a chart's or the tick view's, 0 for the others
  CRect place;  // in the view's client coordinates
  int tab;      // a board's tab, -1 for the others
};

std::vector<Pane> PageShot(CMainView* view) {
  std::vector<IBusinessWnd*> windows;
  PageE2eWindows(view->m_pRoot, windows);
  std::vector<Pane> shot;
  for (IBusinessWnd* w : windows) {
    int product = 0, tab = -1;
    if (auto* chart = dynamic_cast<CKLineView*>(w)) product = chart->GetProductId();
    if (auto* tick = dynamic_cast<CFenbiView*>(w)) product = tick->m_nProductId;
    if (auto* board = dynamic_cast<CReportView*>(w); board && board->m_pTabBar) tab = board->m_pTabBar->m_nCurPage;
    shot.push_back({w->GetKind(), product, PlaceIn(view, w), tab});
  }
  return shot;
}

std::string Describe(const std::vector<Pane>& shot) {
  std::string s;
  for (const Pane& p : shot)
    s += "kind " + std::to_string(p.kind) + " product " + std::to_string(p.product) + " tab " + std::to_string(p.tab) + " at " +
         std::to_string(p.place.left) + "," + std::to_string(p.place.top) + "," + std::to_string(p.place.right) + "," +
         std::to_string(p.place.bottom) + "\n";
  return s;
}

bool SamePage(const std::vector<Pane>& a, const std::vector<Pane>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].kind != b[i].kind || a[i].product != b[i].product || a[i].tab != b[i].tab) return false;
    const CRect &p = a[i].place, &q = b[i].place;
    if (std::abs(p.left - q.left) > 1 || std::abs(p.top - q.top) > 1 || std::abs(p.right - q.right) > 1 ||
        std::abs(p.bottom - q.bottom) > 1)
      return false;
  }
  return true;
}

CDlgIndent* PageE2ePanel() {
  return g_pPellantDlg ? dynamic_cast<CDlgIndent*>(g_pPellantDlg->m_pDlgIndent.get()) : nullptr;
}

}  // namespace

class PageE2e : public E2eTest {
 protected:
  // Logs in and waits until the page and the order panel have settled: every chart on its product
  // with bars, the panel docked under the page or floating as `floating` says.
  void LogInToPage(bool floating) {
    ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
    CMainView* view = ViewOf(Terminal());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Terminal().RunUntil([&] {
      Broker().Advance(1);
      std::vector<IBusinessWnd*> charts;
      view->CollectBusinessWnds(view->m_pRoot, kBusinessKindKLine, charts);
      for (IBusinessWnd* w : charts) {
        auto* chart = dynamic_cast<CKLineView*>(w);
        if (!chart || chart->GetProductId() == 0 || !chart->GetKLineWnd()->HasBars()) return false;
      }
      CPaneManager& host = view->m_wndPaneManager;
      CDlgIndent* panel = PageE2ePanel();
      if (!panel || !panel->m_hWnd) return false;
      if (floating) return host.GetState() == CPaneManager::kStateFloating && host.m_pFloatWnd &&
                           host.m_pFloatWnd->IsWindowVisible() && view->m_nBottomHeight == 0;
      return host.GetContent() == panel->m_hWnd && view->m_nBottomHeight > 0;
    })) << "the page or the order panel did not settle";
  }
  // Closes the terminal as the user does and starts it again on the same folder. The user's close
  // is queued behind what the program already posted (the order panel's notice of its new place,
  // which stores it): a close sent past the queue dropped that notice with the panel.
  void ExitAndStartAgain() {
    const HWND frame = Terminal().Frame()->m_hWnd;
    ::PostMessageW(frame, WM_CLOSE, 0, 0);
    ASSERT_TRUE(Terminal().RunUntil([&] { return !::IsWindow(frame); })) << "the frame did not close";
    RestartTerminal();
  }
};

TEST_F(PageE2e, ThreeRestartsBringBackThePageLeftAtEachExit) {
  StartTerminal();
  LogInToPage(false);
  CMainView* view = ViewOf(Terminal());
  const CRect frameSize = [&] {
    CRect rc;
    Terminal().Frame()->GetWindowRect(&rc);
    return rc;
  }();
  std::vector<Pane> left = PageShot(view);
  // The default page: board, tool strip over the chart, tick view.
  ASSERT_EQ(left.size(), 4u) << Describe(left);
  EXPECT_EQ(left[0].kind, kBusinessKindQuoteBoard);
  EXPECT_FALSE(Terminal().RenderPng(Terminal().Frame(), "e2e-page-default-before-exit.png").empty());

  // First restart: the default page comes back as it was shown.
  ASSERT_NO_FATAL_FAILURE(ExitAndStartAgain());
  LogInToPage(false);
  view = ViewOf(Terminal());
  {
    CRect rc;
    Terminal().Frame()->GetWindowRect(&rc);
    ASSERT_EQ(rc, frameSize) << "the frame has another size: the pixels cannot be compared";
  }
  ASSERT_TRUE(LoadUserPageLayout(u"最新页面")) << "no latest page was stored at exit";
  LayoutInfoList list;
  ASSERT_TRUE(CStorvik::GetInstance()->LoadUserAllLayoutBlobInfo(1, list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].name, u"最新页面");
  EXPECT_EQ(list[0].selected, 1);
  std::vector<Pane> back = PageShot(view);
  EXPECT_TRUE(SamePage(back, left)) << "before the exit:\n" << Describe(left) << "after the start:\n" << Describe(back);
  EXPECT_NE(view->m_pToolsView, nullptr);
  EXPECT_FALSE(Terminal().RenderPng(Terminal().Frame(), "e2e-page-default-after-start.png").empty());

  // The user drags the bar beside the quote board 150 pixels to the right...
  auto* root = dynamic_cast<CSeparateBar*>(view->m_pRoot);
  ASSERT_NE(root, nullptr);
  ASSERT_GT(CRect(root->m_rcBar).Width(), 0) << "the bar beside the board cannot be dragged";
  auto* board = dynamic_cast<CReportView*>(view->m_layout.m_pReportView);
  ASSERT_NE(board, nullptr);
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
  ASSERT_NEAR(PlaceIn(view, board).right, to, 1) << "the drag did not move the bar";

  // ...picks another product on the board's forex tab, which the tick view shows...
  auto* tick = dynamic_cast<CFenbiView*>(view->m_layout.m_pFenbiView);
  ASSERT_NE(tick, nullptr);
  ASSERT_TRUE(ClickBoardForexTab(board)) << "the board has no forex tab";
  ASSERT_TRUE(Terminal().RunUntil([&] {
    Broker().Advance(1);
    return board->m_gridManager.FindRowByCode(kPageE2eEuro, FALSE) > 0;
  }));
  const int pick = tick->m_nProductId == kPageE2eEuro ? kPageE2ePound : kPageE2eEuro;
  ASSERT_TRUE(ClickBoardRow(board, pick)) << "no row of the product on the board";
  ASSERT_TRUE(Terminal().RunUntil([&] { return tick->m_nProductId == pick; }, 10s)) << "the tick view did not follow";

  // ...and floats the order panel by its title strip's button.
  CDlgIndent* panel = PageE2ePanel();
  ASSERT_TRUE(panel && panel->m_pTitle && panel->m_pTitle->m_hWnd);
  CRect button;
  panel->m_pTitle->m_btnPlacement.GetClientRect(&button);
  input::Click(panel->m_pTitle->m_btnPlacement.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
  ASSERT_TRUE(Terminal().RunUntil([&] {
    return view->m_wndPaneManager.GetState() == CPaneManager::kStateFloating && view->m_nBottomHeight == 0;
  })) << "the panel did not float";
  Terminal().RunUntil([&] {
    Broker().Advance(1);
    std::vector<IBusinessWnd*> charts;
    view->CollectBusinessWnds(view->m_pRoot, kBusinessKindKLine, charts);
    auto* chart = charts.empty() ? nullptr : dynamic_cast<CKLineView*>(charts.front());
    return chart && chart->GetProductId() == pick && chart->GetKLineWnd()->HasBars();
  });
  left = PageShot(view);
  EXPECT_FALSE(Terminal().RenderPng(Terminal().Frame(), "e2e-page-changed-before-exit.png").empty());

  // Second and third restarts: the changed page each time, the panel floating.
  for (int start = 2; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start + 1));
    ASSERT_NO_FATAL_FAILURE(ExitAndStartAgain());
    LogInToPage(true);
    view = ViewOf(Terminal());
    back = PageShot(view);
    EXPECT_TRUE(SamePage(back, left)) << "before the exit:\n" << Describe(left) << "after the start:\n" << Describe(back);
    EXPECT_FALSE(
        Terminal().RenderPng(Terminal().Frame(), "e2e-page-changed-after-start-" + std::to_string(start) + ".png").empty());
  }
}

}  // namespace e2e
