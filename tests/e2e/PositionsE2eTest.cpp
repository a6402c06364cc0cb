// A trader's position in the order panel: bought from the order entry, it gets its row with the
// broker's id and open price, its close price follows the broker's quotes, a click on its stop-loss
// cell opens the stop-loss dialog and a click on its close price closes it.
#include <functional>

#include "E2eHarness.h"
#include "OrderPanelE2eKit.h"
#include "controls/grid/GridNotify.h"
#include "demoserver/Broker.h"
#include "orders/DlgOdd.h"
#include "orders/DlgPingCang.h"
#include "orders/DlgSettingStopLoseWin.h"
#include "platform/panelix/RivenalWnd.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgIndent.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeOrders.h"

namespace e2e {
namespace {

constexpr DWORD kPositionsE2eGold = 0x313031;  // XAUUSD, code "101"

CDlgIndent* PositionsE2eShownPanel() {
  auto* panel = g_pPellantDlg ? dynamic_cast<CDlgIndent*>(g_pPellantDlg->m_pDlgIndent.get()) : nullptr;
  if (panel && panel->m_hWnd && !panel->IsWindowVisible()) panel->ShowWindow(SW_SHOW);
  return panel;
}

void PositionsClickButton(CWnd& dialog, UINT id) {
  HWND button = ::GetDlgItem(dialog.m_hWnd, int(id));
  ASSERT_NE(button, nullptr) << id;
  CRect r;
  ::GetClientRect(button, &r);
  input::Click(button, r.CenterPoint().x, r.CenterPoint().y);
}

void PositionsClickCell(CtrlDll::CGridCtrl2& grid, int row, int column) {
  CRect cell;
  ASSERT_TRUE(grid.GetCellRect(row, column, &cell));
  input::Click(grid.m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y);
}

}  // namespace

class PositionsE2e : public E2eTest {
 protected:
  std::vector<_st_Data2_Pos> BrokerPositions() {
    return Broker().Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001); });
  }
  demo::BrokerQuote BrokerGold() {
    return Broker().Server().WithBroker([](demo::Broker& b) {
      demo::BrokerQuote quote;
      const VRM2_DATA_SYMBOL* gold = b.Book().FindSymbolByName(u"XAUUSD");
      if (gold) b.Book().Quote(*gold, &quote);
      return quote;
    });
  }
  // The terminal holds the broker's current gold quote (see the harness).
  bool TerminalHasBrokerGold() { return e2e::TerminalHasBrokerGold(Broker()); }
  // The broker's clock moves a second per look, so its quotes go on.
  std::function<bool()> Advancing(std::function<bool()> done) {
    return [this, done] {
      Broker().Advance(1);
      return done();
    };
  }
};

TEST_F(PositionsE2e, ABoughtPositionIsListedFollowsTheMarketAndClosesFromItsRow) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  ASSERT_TRUE(t.RunUntil([] { return PositionsE2eShownPanel() != nullptr; })) << "no order panel";
  CDlgIndent& panel = *PositionsE2eShownPanel();
  ASSERT_TRUE(t.RunUntil([&] { return g_pPellantDlg->m_bPositionsReceived; }));
  CTradeData* store = CTradeData::GetInstance();
  ASSERT_TRUE(t.RunUntil(Advancing([&] {
    const ProductEntry* gold = store->FindProduct("XAUUSD");
    return gold && gold->buyPrice > 0 && gold->sellPrice > 0;
  }))) << "no gold quote";
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(); })) << "the terminal's gold quote lags the broker's";
  const int rowsBefore = panel.m_gridPositions.GetRowCount();

  // The order entry of gold's ask price, and its confirm button.
  OpenOrderEntry(kPositionsE2eGold, 1, 0, "XAUUSD");
  auto* order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
  ASSERT_NE(order, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_hWnd && order->IsWindowVisible(); }, 10s)) << "no order dialog";
  PositionsClickButton(*order, CDlgOdd::kConfirmButton);
  ASSERT_TRUE(t.RunUntil([&] { return BrokerPositions().size() == 1 || (order->m_nSubmitState == 2 && !order->m_bSucceeded); }));
  ASSERT_EQ(BrokerPositions().size(), 1u) << "the broker opened nothing: result " << order->m_nResultCode;
  const _st_Data2_Pos bought = BrokerPositions().front();
  const CString id = FormatString(u"%u", bought.PositionId);
  ASSERT_TRUE(t.RunUntil([&] { return panel.FindPositionRow(id) > 0; })) << "no row for " << id.ToUtf8();
  ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *order));
  EXPECT_EQ(panel.m_gridPositions.GetRowCount(), rowsBefore + 1);
  int row = panel.FindPositionRow(id);
  EXPECT_EQ(panel.m_gridPositions.GetItemText(row, 11), id);
  EXPECT_EQ(panel.m_gridPositions.GetItemText(row, 3), CRivenalWnd::FormatPrice(bought.openPrice, 2));

  // The close price follows the broker's bid.
  const CString first = panel.m_gridPositions.GetItemText(row, 4);
  EXPECT_FALSE(first.IsEmpty());
  EXPECT_TRUE(t.RunUntil(Advancing([&] { return panel.m_gridPositions.GetItemText(panel.FindPositionRow(id), 4) != first; })))
      << "column 4 stayed " << first.ToUtf8();
  // The clock stands again: the row shows the broker's bid once its last quote arrived.
  EXPECT_TRUE(t.RunUntil([&] {
    return TerminalHasBrokerGold() && panel.m_gridPositions.GetItemText(panel.FindPositionRow(id), 4) ==
                                          CRivenalWnd::FormatPrice(BrokerGold().bid, 2);
  })) << "column 4 shows " << panel.m_gridPositions.GetItemText(panel.FindPositionRow(id), 4).ToUtf8();
  // Its profit is the broker's own figure for the position at that price.
  EXPECT_TRUE(t.RunUntil([&] {
    const CString broker = panelkit::BrokerPositionProfit(Broker(), bought.PositionId);
    return TerminalHasBrokerGold() && !broker.IsEmpty() &&
           panel.m_gridPositions.GetItemText(panel.FindPositionRow(id), 9) == broker;
  })) << "column 9 shows " << panel.m_gridPositions.GetItemText(panel.FindPositionRow(id), 9).ToUtf8()
      << ", the broker " << panelkit::BrokerPositionProfit(Broker(), bought.PositionId).ToUtf8();
  row = panel.FindPositionRow(id);
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-positions-row.png").empty());
  // The positions summary has the product's row with the bought lots, and the totals row.
  CtrlDll::CGridCtrl2& summary = panel.m_gridSummary[0];
  ASSERT_EQ(summary.GetRowCount(), 3) << "the product's row and the totals";
  EXPECT_EQ(summary.GetItemText(1, 2), FormatString(u"%.2f", bought.volume));

  // The stop-loss cell opens the stop-loss dialog for the position.
  auto* stops = dynamic_cast<CDlgSettingStopLoseWin*>(g_pPellantDlg->m_pDlgStopLose.get());
  ASSERT_NE(stops, nullptr);
  PositionsClickCell(panel.m_gridPositions, row, 5);
  ASSERT_TRUE(t.RunUntil([&] { return stops->m_hWnd && stops->IsWindowVisible(); }, 10s)) << "no stop-loss dialog";
  EXPECT_EQ(stops->m_position.key, id);
  EXPECT_FALSE(t.RenderPng(stops, "e2e-positions-stoploss.png").empty());
  input::Key(stops->m_hWnd, Qt::Key_Escape);
  ASSERT_TRUE(t.RunUntil([&] { return !stops->IsWindowVisible() && g_pPellantDlg->NoTradeDialogOpen(); }, 10s))
      << "the stop-loss dialog stayed";

  // The close price cell opens the close dialog (close mode 0: the user confirms).
  auto* closing = dynamic_cast<CDlgPingCang*>(g_pPellantDlg->m_pDlgPingCang.get());
  ASSERT_NE(closing, nullptr);
  PositionsClickCell(panel.m_gridPositions, panel.FindPositionRow(id), 4);
  ASSERT_TRUE(t.RunUntil([&] { return closing->m_hWnd && closing->IsWindowVisible(); }, 10s)) << "no close dialog";
  EXPECT_EQ(closing->m_position.key, id);
  EXPECT_FALSE(t.RenderPng(closing, "e2e-positions-close-dialog.png").empty());
  PositionsClickButton(*closing, CDlgPingCang::kConfirmButton);
  ASSERT_TRUE(t.RunUntil([&] { return BrokerPositions().empty() || (closing->m_nSubmitState == 2 && !closing->m_bSucceeded); }));
  EXPECT_TRUE(BrokerPositions().empty()) << "the position stayed open: result " << closing->m_nResultCode;
  EXPECT_TRUE(t.RunUntil([&] { return panel.FindPositionRow(id) == 0; })) << "the row stayed";
  // The broker's clock stands (no quote comes): the summary drops the product with its last
  // position, not at the product's next quote.
  EXPECT_LE(summary.GetRowCount(), 1) << "the summary still lists " << summary.GetItemText(1, 0).ToUtf8();
  ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *closing));
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-positions-closed.png").empty());
}

}  // namespace e2e
