// A trader's day in the order panel: gold bought and closed again from its position row; the
// deals tab lists the opening and the closing deal, the profit tab the close with the broker's
// profit, and the expand button shows the profit summary with its totals row.
#include <functional>
#include <vector>

#include "E2eHarness.h"
#include "OrderPanelE2eKit.h"
#include "core/LangPublic.h"
#include "demoserver/Broker.h"
#include "marketdata/DataInterface.h"
#include "marketdata/PriceHelpers.h"
#include "orders/DlgOdd.h"
#include "orders/DlgPingCang.h"
#include "platform/panelix/RivenalWnd.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/IndentHelpers.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeOrders.h"

namespace e2e {

class DealsE2e : public E2eTest {
 protected:
  template <class T, class F>
  T WithBook(F f) {
    return Broker().Server().WithBroker([&](demo::Broker& b) { return f(b.Book()); });
  }
};

TEST_F(DealsE2e, ABoughtAndClosedPositionShowsItsDealsItsProfitAndTheProfitSummary) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  ASSERT_TRUE(t.RunUntil([] { return panelkit::ShownPanel() != nullptr; })) << "no order panel";
  CDlgIndent& panel = *panelkit::ShownPanel();
  ASSERT_TRUE(t.RunUntil([&] { return g_pPellantDlg->m_bPositionsReceived && g_pPellantDlg->m_bDealsReceived; }));
  ASSERT_TRUE(t.RunUntil([&] {
    Broker().Advance(1);
    const ProductEntry* gold = CTradeData::GetInstance()->FindProduct("XAUUSD");
    return gold && gold->buyPrice > 0;
  })) << "no gold quote";
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); })) << "the terminal's gold quote lags the broker's";

  // Bought from the order entry.
  OpenOrderEntry(panelkit::kGold, 1, 0, "XAUUSD");
  auto* order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
  ASSERT_NE(order, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_hWnd && order->IsWindowVisible(); }, 10s)) << "no order dialog";
  panelkit::ClickWindow(::GetDlgItem(order->m_hWnd, CDlgOdd::kConfirmButton));
  ASSERT_TRUE(t.RunUntil([&] { return panelkit::BrokerPositionCount(Broker()) == 1 || (order->m_nSubmitState == 2 && !order->m_bSucceeded); }));
  ASSERT_EQ(panelkit::BrokerPositionCount(Broker()), 1u) << "the broker opened nothing: result " << order->m_nResultCode;
  ASSERT_TRUE(t.RunUntil([&] { return panel.m_gridPositions.GetRowCount() == 2; })) << "no position row";
  ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *order));
  ASSERT_TRUE(t.RunUntil([&] { return !order->IsWindowVisible() && g_pPellantDlg->NoTradeDialogOpen(); }, 10s));

  // The panel asks for gold's quotes for its row; the message strip carries the deal's line and
  // opens the messages page with it on top.
  const int goldCode = int(CTradeData::GetInstance()->FindProduct("XAUUSD")->codeId);
  EXPECT_EQ(panel.m_positionCodes, std::vector<int>{goldCode});
  EXPECT_GE(CDataInterface::GetInstance()->GetRegistry().GetCount(goldCode), 1);
  ASSERT_TRUE(t.RunUntil([&] { return !panel.m_strMessage.IsEmpty(); })) << "no message in the strip";
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-deals-page0.png").empty());
  input::Click(panel.m_hWnd, panel.m_rcStripText.CenterPoint().x, panel.m_rcStripText.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return panel.CurrentPage() == 4; }, 10s)) << "the strip did not open the messages";
  ASSERT_GT(panel.m_gridMessages.GetRowCount(), 1);
  EXPECT_EQ(FormatString(u"  %s", panel.m_gridMessages.GetItemText(1, 2)), panel.m_strMessage);
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-deals-page4.png").empty());
  panelkit::ClickTab(Terminal(), panel, 0);

  // Before the close, with the clock standing, the row's profit is the broker's own figure.
  const DWORD positionId = WithBook<std::vector<_st_Data2_Pos>>([](demo::BrokerBook& book) {
                             return book.PositionsOf(80001);
                           }).front().PositionId;
  EXPECT_TRUE(t.RunUntil([&] {
    const CString broker = panelkit::BrokerPositionProfit(Broker(), positionId);
    return TerminalHasBrokerGold(Broker()) && !broker.IsEmpty() && panel.m_gridPositions.GetItemText(1, 9) == broker;
  })) << "the row shows " << panel.m_gridPositions.GetItemText(1, 9).ToUtf8() << ", the broker "
      << panelkit::BrokerPositionProfit(Broker(), positionId).ToUtf8();

  // Closed from its close price cell.
  auto* closing = dynamic_cast<CDlgPingCang*>(g_pPellantDlg->m_pDlgPingCang.get());
  ASSERT_NE(closing, nullptr);
  panelkit::ClickCell(panel.m_gridPositions, 1, 4);
  ASSERT_TRUE(t.RunUntil([&] { return closing->m_hWnd && closing->IsWindowVisible(); }, 10s)) << "no close dialog";
  panelkit::ClickWindow(::GetDlgItem(closing->m_hWnd, CDlgPingCang::kConfirmButton));
  ASSERT_TRUE(t.RunUntil([&] { return panelkit::BrokerPositionCount(Broker()) == 0 || (closing->m_nSubmitState == 2 && !closing->m_bSucceeded); }));
  ASSERT_EQ(panelkit::BrokerPositionCount(Broker()), 0u) << "the position stayed open: result " << closing->m_nResultCode;
  ASSERT_TRUE(t.RunUntil([&] { return panel.m_gridDeals.GetRowCount() == 3 && panel.m_gridProfit.GetRowCount() == 2; }))
      << "deals " << panel.m_gridDeals.GetRowCount() - 1 << ", profit rows " << panel.m_gridProfit.GetRowCount() - 1;
  ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *closing));
  EXPECT_EQ(panel.m_bExpanded, 0) << "the last position gone collapses the summaries";

  const std::vector<VRM2_DATA_DEAL> deals =
      WithBook<std::vector<VRM2_DATA_DEAL>>([](demo::BrokerBook& book) { return book.DealsOf(80001); });
  ASSERT_EQ(deals.size(), 2u);
  const VRM2_DATA_DEAL& opened = IsOpeningReason(deals[0].Reason) ? deals[0] : deals[1];
  const VRM2_DATA_DEAL& closed = IsOpeningReason(deals[0].Reason) ? deals[1] : deals[0];
  ASSERT_TRUE(IsClosingReason(closed.Reason));

  // The deals tab: the close on top, shown on the side opposite to the opening.
  panelkit::ClickTab(Terminal(), panel, 2);
  CtrlDll::CGridCtrl2& list = panel.m_gridDeals;
  EXPECT_EQ(list.GetItemText(1, 0), FormatString(u"%u", closed.id));
  EXPECT_EQ(list.GetItemText(1, 4), CString(u"平"));
  EXPECT_EQ(list.GetItemText(1, 5), DirectionText(2));
  EXPECT_EQ(list.GetItemText(2, 0), FormatString(u"%u", opened.id));
  EXPECT_EQ(list.GetItemText(2, 4), CString(u"開"));
  EXPECT_EQ(list.GetItemText(2, 5), DirectionText(1));
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-deals-page2.png").empty());
  // The deals summary counts the opening under buy and the close under sell.
  CtrlDll::CGridCtrl2& dealSummary = panel.m_gridSummary[2];
  ASSERT_EQ(dealSummary.GetRowCount(), 3);
  EXPECT_EQ(dealSummary.GetItemText(1, 1), DirectionText(1));
  EXPECT_EQ(dealSummary.GetItemText(2, 1), DirectionText(2));
  EXPECT_EQ(dealSummary.GetItemText(2, 2), CString(u"0.10"));

  // The profit tab: the close with the broker's profit; the expand button shows its summary.
  panelkit::ClickTab(Terminal(), panel, 3);
  CtrlDll::CGridCtrl2& profit = panel.m_gridProfit;
  EXPECT_EQ(profit.GetItemText(1, 8), FormatString(u"%u", closed.id));
  EXPECT_EQ(profit.GetItemText(1, 7), CRivenalWnd::FormatPrice(RoundToDigits(closed.Profit, 2), 2));
  ASSERT_TRUE(panel.m_btnExpand.IsWindowVisible());
  panelkit::ClickWindow(panel.m_btnExpand.m_hWnd);
  ASSERT_TRUE(t.RunUntil([&] { return panel.m_bExpanded == 1 && panel.m_gridSummary[3].IsWindowVisible(); }, 10s))
      << "the profit summary did not show";
  CtrlDll::CGridCtrl2& profitSummary = panel.m_gridSummary[3];
  ASSERT_EQ(profitSummary.GetRowCount(), 3);
  EXPECT_EQ(profitSummary.GetItemText(1, 2), CString(u"0.10"));
  EXPECT_EQ(profitSummary.GetItemText(2, 0), CString(u"合計"));
  EXPECT_EQ(profitSummary.GetItemText(2, 5), FormatString(u"%.2f", RoundToDigits(closed.Profit, 2)));
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-deals-page3-expanded.png").empty());
}

}  // namespace e2e
