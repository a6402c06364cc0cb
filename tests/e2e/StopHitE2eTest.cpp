// A stop-loss that fires: gold bought from the board, its stop-loss set from the position's row
// on the order panel, then the broker's bid moved through it by hand: the broker closes the
// position, and the panel's lists, the trade messages and the store follow.
#include <cmath>

#include "OrderRoadE2eKit.h"
#include "core/LangPublic.h"
#include "marketdata/PriceHelpers.h"
#include "orders/DlgOdd.h"
#include "orders/DlgSettingStopLoseWin.h"
#include "trading/TradeOrders.h"

namespace e2e {

class StopHitE2e : public E2eTest {
 protected:
  StopHitE2e() { brokerOptions.fixedPrices = true; }
};

TEST_F(StopHitE2e, AStopLossSetFromThePanelClosesThePositionWhenTheBidFallsThroughIt) {
  using namespace roadkit;
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  ASSERT_TRUE(t.RunUntil([] { return panelkit::ShownPanel() != nullptr; })) << "no order panel";
  CDlgIndent& panel = *panelkit::ShownPanel();
  ASSERT_TRUE(t.RunUntil([] { return g_pPellantDlg->m_bPositionsReceived && g_pPellantDlg->m_bDealsReceived; }));
  // Quotes flow while the clock moves; then it stands until the stop, with the broker filling at
  // the prices the terminal shows.
  ASSERT_TRUE(t.RunUntil(Advancing(Broker(), [&] { return CTradeData::GetInstance()->FindProduct("XAUUSD"); })));
  ASSERT_TRUE(t.RunUntil(Advancing(Broker(), [&] {
    const ProductEntry* gold = CTradeData::GetInstance()->FindProduct("XAUUSD");
    return gold && gold->sellPrice > 0;
  })));
  Broker().FixPricesAtTheWalk();
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); })) << "the terminal's gold lags the broker's";
  auto* board = dynamic_cast<CReportView*>(t.Frame()->GetMainView()->m_layout.m_pReportView);
  ASSERT_NE(board, nullptr);
  const int row = ShowGoldOnTheBoard(t, *board);
  ASSERT_GT(row, 0) << "no tab of the board lists gold";

  // Bought: gold's ask clicked, the order dialog confirmed.
  ClickBoardCell(*board, row, BoardColumn(*board, 2));
  auto* order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
  ASSERT_NE(order, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_hWnd && order->IsWindowVisible(); }, 10s)) << "no order dialog";
  ClickButton(*order, CDlgOdd::kConfirmButton);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_nSubmitState == 2; })) << "no result";
  ASSERT_TRUE(order->m_bSucceeded) << "refused: " << order->m_result.errorText.ToUtf8();
  ASSERT_EQ(BrokerPositions(Broker()).size(), 1u);
  const _st_Data2_Pos bought = BrokerPositions(Broker()).front();
  const CString id = FormatString(u"%u", bought.PositionId);
  input::Key(order->m_hWnd, Qt::Key_Escape);
  ASSERT_TRUE(t.RunUntil([&] { return !order->IsWindowVisible() && g_pPellantDlg->NoTradeDialogOpen(); }, 10s));
  ASSERT_TRUE(t.RunUntil([&] { return panel.FindPositionRow(id) > 0; })) << "no row for " << id.ToUtf8();

  // Its stop-loss cell opens the stop-loss dialog; a level 1.00 below the bid, typed and sent.
  auto* stops = dynamic_cast<CDlgSettingStopLoseWin*>(g_pPellantDlg->m_pDlgStopLose.get());
  ASSERT_NE(stops, nullptr);
  panelkit::ClickCell(panel.m_gridPositions, panel.FindPositionRow(id), 5);
  ASSERT_TRUE(t.RunUntil([&] { return stops->m_hWnd && stops->IsWindowVisible(); }, 10s)) << "no stop-loss dialog";
  if (!stops->m_chkStopLoss.m_bChecked) input::Click(stops->m_chkStopLoss.m_hWnd, 5, 8);
  ASSERT_TRUE(t.RunUntil([&] { return stops->m_editStopLoss.IsWindowEnabled() != FALSE; }, 10s));
  const double level = RoundToDigits(BrokerGold(Broker()).bid - 1.00, 2);
  Keys(stops->m_editStopLoss, CRivenalWnd::FormatPrice(level, 2).ToUtf8().c_str());
  ClickButton(*stops, CDlgSettingStopLoseWin::kSubmitButton);
  ASSERT_TRUE(t.RunUntil([&] { return stops->m_nState == 2; })) << "no result";
  ASSERT_EQ(stops->m_nResult, 0);
  EXPECT_DOUBLE_EQ(BrokerPositions(Broker()).front().StopLoss, level);
  input::Key(stops->m_hWnd, Qt::Key_Escape);
  ASSERT_TRUE(t.RunUntil([&] { return !stops->IsWindowVisible(); }, 10s));

  // The bid falls through the level and the broker's clock moves: the stop fires.
  Broker().Prices()->SetBid("101", level - 0.10);
  Broker().Advance(1);
  ASSERT_TRUE(t.RunUntil([&] { return BrokerPositions(Broker()).empty(); })) << "the broker kept the position";
  const std::vector<VRM2_DATA_DEAL> deals =
      Broker().Server().WithBroker([](demo::Broker& b) { return b.Book().DealsOf(80001); });
  ASSERT_EQ(deals.size(), 2u);
  const VRM2_DATA_DEAL& closing = deals[0].Reason == 0x10 ? deals[0] : deals[1];
  ASSERT_EQ(closing.Reason, 0x10) << "closed by its stop-loss";

  // The account follows the broker's booking of the loss.
  const double balance = Broker().Server().WithBroker([](demo::Broker& b) { return b.Book().FindAccount(80001)->spec.balance; });
  EXPECT_TRUE(t.RunUntil([&] { return std::abs(CTradeData::GetInstance()->GetCurrentAccount().Balance - balance) < 0.005; }))
      << "the terminal's balance " << CTradeData::GetInstance()->GetCurrentAccount().Balance << ", the broker's " << balance;
  // The panel: no position row; the deals list the stop's close; the profit list its profit.
  ASSERT_TRUE(t.RunUntil([&] { return panel.m_gridPositions.GetRowCount() == 1; })) << "the row stayed";
  EXPECT_EQ(CTradeData::GetInstance()->CopyPositionEntries().size(), 0u);
  ASSERT_TRUE(t.RunUntil([&] { return panel.m_gridDeals.GetRowCount() == 3 && panel.m_gridProfit.GetRowCount() == 2; }))
      << "deals " << panel.m_gridDeals.GetRowCount() - 1 << ", profit rows " << panel.m_gridProfit.GetRowCount() - 1;
  panelkit::ClickTab(Terminal(), panel, 2);
  EXPECT_EQ(panel.m_gridDeals.GetItemText(1, 0), FormatString(u"%u", closing.id));
  EXPECT_EQ(panel.m_gridDeals.GetItemText(1, 3), CString(u"止損"));
  panelkit::ClickTab(Terminal(), panel, 3);
  EXPECT_EQ(panel.m_gridProfit.GetItemText(1, 8), FormatString(u"%u", closing.id));
  EXPECT_EQ(panel.m_gridProfit.GetItemText(1, 7), CRivenalWnd::FormatPrice(RoundToDigits(closing.Profit, 2), 2));
  // The trade messages carry the stop's line.
  panelkit::ClickTab(Terminal(), panel, 4);
  bool stopLine = false;
  for (int r = 1; r < panel.m_gridMessages.GetRowCount(); ++r)
    for (int c = 0; c < panel.m_gridMessages.GetColumnCount(); ++c)
      stopLine = stopLine || panel.m_gridMessages.GetItemText(r, c).Find(u"止损平仓") >= 0 ||
                 panel.m_gridMessages.GetItemText(r, c).Find(u"止損平倉") >= 0;
  EXPECT_TRUE(stopLine) << "no stop-loss line among " << panel.m_gridMessages.GetRowCount() - 1 << " messages";
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-stop-hit.png").empty());
}

}  // namespace e2e
