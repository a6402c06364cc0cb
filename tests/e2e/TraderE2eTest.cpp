// A trader on the default page: another product chosen on the quote board reaches the tick view,
// a click on its ask price opens the order dialog that buys it, and the position's close button
// on the chart closes it again.
#include <functional>
#include <map>
#include <vector>

#include "BoardE2eKit.h"
#include "E2eHarness.h"
#include "chartview/KLineView.h"
#include "controls/PageWnd.h"
#include "controls/grid/GridCtrl.h"
#include "intraday/FenbiView.h"
#include "kline/KLineWnd.h"
#include "orders/DlgOdd.h"
#include "orders/DlgPingCang.h"
#include "quoteboard/ReportView.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeOrders.h"

namespace e2e {
namespace {

constexpr int kEuro = 0x313131;   // EURUSD
constexpr int kPound = 0x323131;  // GBPUSD

template <class Wnd>
Wnd* FirstOfKind(CMainView* view, int kind) {
  std::vector<IBusinessWnd*> found;
  view->CollectBusinessWnds(view->m_pRoot, kind, found);
  return found.empty() ? nullptr : dynamic_cast<Wnd*>(found.front());
}

}  // namespace

class TraderE2e : public E2eTest {};

TEST_F(TraderE2e, AProductPickedOnTheBoardIsShownBoughtAndClosed) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CMainView* view = t.Frame()->GetMainView();
  ASSERT_NE(view, nullptr);
  auto* board = dynamic_cast<CReportView*>(view->m_layout.m_pReportView);
  auto* chart = FirstOfKind<CKLineView>(view, kBusinessKindKLine);
  ASSERT_NE(board, nullptr);
  ASSERT_NE(chart, nullptr);
  CKLineWnd* bars = chart->GetKLineWnd();
  // The broker's clock moves a second per look, so its quote pushes go on.
  auto advancing = [&](std::function<bool()> done) {
    return [this, done] {
      Broker().Advance(1);
      return done();
    };
  };
  ASSERT_TRUE(t.RunUntil(advancing([&] { return chart->GetProductId() != 0 && bars->HasBars(); })))
      << "the chart's bars did not come: product " << chart->GetProductId() << ", bars " << bars->BarCount();

  // The forex tab of the board (the fresh user's watch list is empty).
  ASSERT_TRUE(ClickBoardForexTab(board)) << "the board has no forex tab";
  ASSERT_TRUE(t.RunUntil(advancing([&] { return board->m_gridManager.FindRowByCode(kEuro, FALSE) > 0; })))
      << "EURUSD's row did not come on the forex tab";
  // The product to pick: EURUSD, or GBPUSD when the chart shows EURUSD already.
  const int pick = chart->GetProductId() == kEuro ? kPound : kEuro;
  const CString pickName = pick == kEuro ? u"EURUSD" : u"GBPUSD";

  // A click on EURUSD's name on the board: the tick view beside the chart follows.
  CGridCtrl* grid = board->m_gridManager.m_pGrid;
  const int row = board->m_gridManager.FindRowByCode(pick, FALSE);
  ASSERT_GT(row, 0);
  CRect cell;
  ASSERT_TRUE(grid->GetCellRect(row, 0, &cell));
  input::Click(grid->m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y);
  EXPECT_TRUE(t.RunUntil([&] { return board->GetSelectedProduct() == pick; }, 10s));
  auto* ticks = FirstOfKind<CFenbiView>(view, kBusinessKindTickView);
  ASSERT_NE(ticks, nullptr);
  EXPECT_TRUE(t.RunUntil(advancing([&] { return ticks->m_nProductId == pick; })))
      << "the tick view did not follow the board: " << ticks->m_nProductId;
  // The default page's chart is linked: it follows too, with euro bars.
  EXPECT_TRUE(t.RunUntil(advancing([&] { return chart->GetProductId() == pick && bars->HasBars(); })));

  // A click on EURUSD's ask price opens the order dialog for a buy; its confirm button sends it
  // and the broker's position comes back.
  int askColumn = -1;
  for (int c = 0; c < grid->GetColumnCount(); ++c)
    if (const CGridCellBase* header = grid->GetCell(grid->headerRow, c); header && header->GetData() == 2) askColumn = c;
  ASSERT_GE(askColumn, 0);
  ASSERT_TRUE(grid->GetCellRect(row, askColumn, &cell));
  input::Click(grid->m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y);
  ASSERT_NE(g_pPellantDlg, nullptr);
  IDlgOdd* order = g_pPellantDlg->m_pDlgOdd.get();
  ASSERT_NE(order, nullptr);
  auto* dialog = dynamic_cast<CDlgOdd*>(order);
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return dialog->m_hWnd && dialog->IsWindowVisible(); }, 10s)) << "no order dialog";
  t.RenderPng(dialog, "e2e-trader-order-dialog.png");
  HWND confirm = ::GetDlgItem(dialog->m_hWnd, CDlgOdd::kConfirmButton);
  ASSERT_NE(confirm, nullptr);
  CRect button;
  ::GetClientRect(confirm, &button);
  input::Click(confirm, button.CenterPoint().x, button.CenterPoint().y);
  // The broker's clock stands until the order is answered, so it fills at the price shown.
  ASSERT_TRUE(t.RunUntil([&] { return dialog->m_nSubmitState == 2; })) << "the buy was not answered";
  CTradeData* store = CTradeData::GetInstance();
  auto pickedPositions = [&] {
    std::map<DWORD, _st_Data2_Pos> positions;
    store->CopyPositions(&positions);
    int n = 0;
    for (const auto& [id, p] : positions) n += p.symbol == pickName;
    return n;
  };
  EXPECT_TRUE(t.RunUntil(advancing([&] { return pickedPositions() == 1; }))) << "no position of " << pickName.ToUtf8();
  t.RenderPng(dialog, "e2e-trader-order-result.png");
  t.RenderPng(t.Frame(), "e2e-trader-after-order.png");

  // Escape puts the result away; the close button of the position's line on the chart opens the
  // close dialog, whose confirm closes the position at the market.
  input::Key(dialog->m_hWnd, Qt::Key_Escape);
  EXPECT_TRUE(t.RunUntil([&] { return !dialog->IsWindowVisible(); }, 10s)) << "the order dialog stayed";
  std::map<DWORD, _st_Data2_Pos> positions;
  store->CopyPositions(&positions);
  DWORD pickedId = 0;
  for (const auto& [id, p] : positions)
    if (p.symbol == pickName) pickedId = p.PositionId;
  ASSERT_NE(pickedId, 0u);
  CloseOrCancelTradeLine(DWORD(pick), pickedId, 0);
  auto* closing = dynamic_cast<CDlgPingCang*>(g_pPellantDlg->m_pDlgPingCang.get());
  ASSERT_NE(closing, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return closing->m_hWnd && closing->IsWindowVisible(); }, 10s)) << "no close dialog";
  t.RenderPng(closing, "e2e-trader-close-dialog.png");
  HWND closeConfirm = ::GetDlgItem(closing->m_hWnd, CDlgPingCang::kConfirmButton);
  ASSERT_NE(closeConfirm, nullptr);
  ::GetClientRect(closeConfirm, &button);
  input::Click(closeConfirm, button.CenterPoint().x, button.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return closing->m_nSubmitState == 2; })) << "the close was not answered";
  EXPECT_TRUE(t.RunUntil(advancing([&] { return pickedPositions() == 0; }))) << "the position stayed open";
  t.RenderPng(closing, "e2e-trader-close-result.png");

  // A click on the chart makes it the active window; the menu's "5分钟" (posted to the frame as
  // a menu item posts it) then turns it to five-minute bars.
  input::Key(closing->m_hWnd, Qt::Key_Escape);
  t.RunUntil([&] { return !closing->IsWindowVisible(); }, 10s);
  CRect area;
  chart->GetClientRect(&area);
  input::Click(chart->m_hWnd, area.CenterPoint().x, area.CenterPoint().y);
  EXPECT_TRUE(t.RunUntil([&] { return GetActiveBusinessWnd() == chart; }, 10s)) << "the clicked chart is not active";
  t.Frame()->PostMessage(WM_COMMAND, 32890, 0);
  EXPECT_TRUE(t.RunUntil(advancing([&] {
    return bars->GetPeriodKind() == klineperiod::kMinute5 && chart->GetDisplayMode() == CKLineView::kModeKLine &&
           bars->HasBars();
  }))) << "the chart's period stayed " << bars->GetPeriodKind();
  t.RenderPng(chart, "e2e-trader-five-minutes.png");
}

}  // namespace e2e
