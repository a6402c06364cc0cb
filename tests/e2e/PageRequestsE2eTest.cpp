// A user rearranges the default page with the page windows' own buttons and keys: the chart's
// maximise button fills the page and, pressed again, restores it; the tick view is closed from its
// window menu; a row picked on the board with Enter shows that product in the linked chart; Escape
// in that chart, which has nothing to go back to, leaves it as it is.
#include <functional>
#include <vector>

#include "BoardE2eKit.h"
#include "E2eHarness.h"
#include "chartview/KLineView.h"
#include "controls/PageWnd.h"
#include "controls/grid/GridCtrl.h"
#include "intraday/FenbiView.h"
#include "kline/KLineWnd.h"
#include "quoteboard/ReportView.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

constexpr int kPageRequestsEuro = 0x313131;   // EURUSD
constexpr int kPageRequestsPound = 0x323131;  // GBPUSD

std::vector<IBusinessWnd*> PageRequestsOfKind(CMainView* view, int kind) {
  std::vector<IBusinessWnd*> found;
  view->CollectBusinessWnds(view->m_pRoot, kind, found);
  return found;
}

CRect PageRequestsPlace(CWnd* view, CWnd* wnd) {
  CRect rc;
  wnd->GetWindowRect(&rc);
  view->ScreenToClient(&rc);
  return rc;
}

}  // namespace

class PageRequestsE2e : public E2eTest {};

TEST_F(PageRequestsE2e, MaximiseRestoreCloseEscapeAndABoardPickOnTheDefaultPage) {
  StartTerminal();
  TerminalRun& t = Terminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  CMainView* view = t.Frame()->GetMainView();
  ASSERT_NE(view, nullptr);
  auto advancing = [&](std::function<bool()> done) {
    return [this, done] {
      Broker().Advance(1);
      return done();
    };
  };
  std::vector<IBusinessWnd*> charts = PageRequestsOfKind(view, kBusinessKindKLine);
  ASSERT_EQ(charts.size(), 1u);
  auto* chart = dynamic_cast<CKLineView*>(charts[0]);
  auto* tick = dynamic_cast<CFenbiView*>(view->m_layout.m_pFenbiView);
  auto* board = dynamic_cast<CReportView*>(view->m_layout.m_pReportView);
  ASSERT_TRUE(chart && tick && board);
  ASSERT_TRUE(t.RunUntil(advancing([&] { return chart->GetProductId() != 0 && chart->GetKLineWnd()->HasBars(); })));
  CRect client;
  view->GetClientRect(&client);
  const CRect chartBefore = PageRequestsPlace(view, chart);

  // The chart's maximise button: the chart fills the view, the other windows hide.
  ASSERT_TRUE(chart->m_btnMax.m_hWnd && chart->m_btnMax.IsWindowVisible());
  input::Click(chart->m_btnMax.m_hWnd, 7, 7);
  ASSERT_TRUE(t.RunUntil([&] { return view->m_pMaximized == chart; }, 10s)) << "the chart did not maximise";
  EXPECT_EQ(view->m_layout.m_pMaximized, chart);
  EXPECT_TRUE(chart->m_bMaximized);
  EXPECT_EQ(PageRequestsPlace(view, chart), client);
  EXPECT_FALSE(board->IsWindowVisible());
  EXPECT_FALSE(tick->IsWindowVisible());
  EXPECT_EQ(GetActiveBusinessWnd(), chart);
  EXPECT_FALSE(t.RenderPng(t.Frame(), "e2e-page-requests-maximised.png").empty());

  // The same button restores the page.
  input::Click(chart->m_btnMax.m_hWnd, 7, 7);
  ASSERT_TRUE(t.RunUntil([&] { return view->m_pMaximized == nullptr; }, 10s)) << "the page was not restored";
  EXPECT_FALSE(chart->m_bMaximized);
  EXPECT_EQ(PageRequestsPlace(view, chart), chartBefore);
  EXPECT_TRUE(board->IsWindowVisible() && tick->IsWindowVisible());

  // The tick view's window menu closes it (its close caption button is never shown): the chart
  // takes its room.
  const HWND tickWnd = tick->m_hWnd;
  tick->SendMessage(WM_COMMAND, MAKEWPARAM(33385, 0), 0);
  ASSERT_TRUE(t.RunUntil([&] { return !::IsWindow(tickWnd); }, 10s)) << "the tick view stayed";
  EXPECT_TRUE(PageRequestsOfKind(view, kBusinessKindTickView).empty());
  EXPECT_EQ(view->m_layout.m_pFenbiView, nullptr);
  EXPECT_EQ(PageRequestsPlace(view, chart).right, client.right - 3);

  // A row of the board picked with a click, then Enter: the linked chart shows it.
  ASSERT_TRUE(ClickBoardForexTab(board)) << "the board has no forex tab";
  ASSERT_TRUE(t.RunUntil(advancing([&] { return board->m_gridManager.FindRowByCode(kPageRequestsEuro, FALSE) > 0; })));
  const int pick = chart->GetProductId() == kPageRequestsEuro ? kPageRequestsPound : kPageRequestsEuro;
  ASSERT_TRUE(ClickBoardRow(board, pick)) << "no row of the product on the board";
  ASSERT_TRUE(t.RunUntil([&] { return board->GetSelectedProduct() == pick; }, 10s));
  // Without a tick view on the page a click changes no chart; Enter hands the row to the charts.
  t.RunFor(200ms);
  EXPECT_NE(chart->GetProductId(), pick);
  input::Key(board->m_hWnd, Qt::Key_Return);
  EXPECT_TRUE(t.RunUntil(advancing([&] { return chart->GetProductId() == pick && chart->GetKLineWnd()->HasBars(); })))
      << "the linked chart shows " << chart->GetProductId();
  EXPECT_EQ(view->m_layout.m_linkedCharts.count(chart->m_hWnd), 1u);
  EXPECT_FALSE(t.RenderPng(t.Frame(), "e2e-page-requests-picked.png").empty());

  // Escape in the chart, which has nothing to go back to: the chart stays, on its product. The
  // request the key posts is answered before a maximise request posted after it.
  const CRect firstPlace = PageRequestsPlace(view, chart);
  input::Key(chart->GetScreen()->m_hWnd, Qt::Key_Escape);
  view->PostMessage(WM_BUSINESS_REQUEST, kRequestMaximize, reinterpret_cast<LPARAM>(chart));
  ASSERT_TRUE(t.RunUntil([&] { return view->m_pMaximized != nullptr; }, 10s));
  EXPECT_EQ(view->m_pMaximized, chart);
  view->PostMessage(WM_BUSINESS_REQUEST, kRequestRestore, reinterpret_cast<LPARAM>(chart));
  ASSERT_TRUE(t.RunUntil([&] { return view->m_pMaximized == nullptr; }, 10s));
  EXPECT_EQ(PageRequestsOfKind(view, kBusinessKindQuoteBoard).size(), 1u) << "Escape made a second quote board";
  ASSERT_EQ(PageRequestsOfKind(view, kBusinessKindKLine).size(), 1u);
  EXPECT_EQ(PageRequestsOfKind(view, kBusinessKindKLine)[0], chart);
  EXPECT_EQ(chart->GetProductId(), pick);
  EXPECT_EQ(PageRequestsPlace(view, chart), firstPlace);
  EXPECT_EQ(view->m_layout.m_linkedCharts.count(chart->m_hWnd), 1u);
  EXPECT_EQ(view->m_pMaximized, nullptr);

  EXPECT_FALSE(t.RenderPng(t.Frame(), "e2e-page-requests-end.png").empty());
}

}  // namespace e2e
