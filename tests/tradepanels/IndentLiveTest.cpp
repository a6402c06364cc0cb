// The order and position panel while trading goes on: the product-name columns after a change
// of the name mode, the time cells re-formatted from the store's records, the pending orders
// recoloured by a quote of their product.
#include "IndentPanelKit.h"
#include "tradepanels/IndentHelpers.h"

// Adds to the trading fixture one order and one deal that stay within reach after the lists are
// filled, so a test can vary them or compare cells with them.
class IndentLiveTest : public IndentTradingTest {
 protected:
  // One row of every kind the panel lists, for XAUUSD, each also in the store.
  void FillEveryList(CDlgIndent& p) {
    // The key "11" returns as the deal's posid below, and the opening time, 7200 seconds back, is
    // shared by both records.
    auto* position = new VRM2_CHICANG_INDENT;
    position->key = u"11";
    position->symbol = "XAUUSD";
    position->direction = 1;
    position->volume = 0.1;
    position->openPrice = 1840;
    position->openTime = kServerTime - 7200;
    position->product = product;
    Store().AddPositionEntry(position);
    p.InsertChiCangList(*Store().FindPositionEntry(u"11"));
    ProductTotalsInput totals;
    totals.symbol = "XAUUSD", totals.direction = 1, totals.lots = 0.1, totals.amount = 184, totals.total = 1;
    Store().AddProductInfo(totals);
    // Reads the totals just stored and writes the product row and the totals row of the positions
    // summary, so it has to follow AddProductInfo.
    p.RefreshPendingOrderRows(0, "XAUUSD");

    order.id = 21, order.direction = 2, order.type = 2, order.volume = 0.1, order.price = 1900;
    order.symbol = u"XAUUSD", order.time = kServerTime - 600;
    Store().AddOrder(&order);
    p.AddPendingOrderRow(order);

    deal.id = 31, deal.posid = 11, deal.orderId = 41, deal.direction = 1, deal.Reason = 8, deal.Symbol = u"XAUUSD";
    deal.volume = 0.1, deal.price = 1850, deal.openPrice = 1840, deal.Profit = 10;
    deal.time = kServerTime - 60, deal.openTime = kServerTime - 7200;
    // The record is stored first and then listed twice: once among the deals, and once among the
    // profits, where it also feeds the fourth summary.
    Store().AddDeal(deal);
    p.AddDeal(deal);
    p.AddProfitDeal(deal);
  }
  VRM2_DATA_ORDER order;
  VRM2_DATA_DEAL deal;
};

TEST_F(IndentLiveTest, EveryProductColumnFollowsTheNameMode) {
  CDlgIndent& p = Open();
  FillEveryList(p);
  struct Cell {
    CtrlDll::CGridCtrl2* grid;
    int row, column;
  };
  const Cell names[] = {{&p.m_gridPositions, 1, 0}, {&p.m_gridPending, 1, 0},    {&p.m_gridDeals, 1, 2},
                        {&p.m_gridProfit, 1, 0},    {&p.m_gridSummary[0], 1, 0}, {&p.m_gridSummary[3], 1, 0}};
  // Every name cell gets a wrong text first, so one that the refresh passes over would still read
  // "old".
  for (const Cell& c : names) c.grid->SetItemText(c.row, c.column, u"old");
  p.m_gridSummary[3].SetItemText(2, 0, u"old total");
  const CString before = ProductShortName("XAUUSD");
  CConfig::GetInstance()->CycleMode();
  // If both modes gave the same name, the checks below could not tell a refreshed cell from one
  // written in the old mode, so the test stops here.
  ASSERT_NE(ProductShortName("XAUUSD"), before) << "the fixture's modes differ";
  p.RefreshAllProductNames();
  for (const Cell& c : names) EXPECT_EQ(c.grid->GetItemText(c.row, c.column), ProductShortName("XAUUSD")) << c.grid->GetDlgCtrlID();
  EXPECT_EQ(p.m_gridSummary[0].GetItemText(1, 1), T(23558));
  EXPECT_EQ(p.m_gridSummary[3].GetItemText(1, 1), T(23558));
  EXPECT_EQ(p.m_gridSummary[3].GetItemText(2, 0), T(31396));
  EXPECT_EQ(p.m_gridSummary[0].GetItemText(2, 0), T(31396));
}

TEST_F(IndentLiveTest, TimeCellsAreRewrittenFromTheStoresRecords) {
  CDlgIndent& p = Open();
  FillEveryList(p);
  VRM2_DATA_DEAL gone = deal;
  gone.id = 99;
  p.AddDeal(gone);  // listed, but not in the store
  struct Cell {
    CtrlDll::CGridCtrl2* grid;
    int row, column;
    __int64 time;
  };
  // New deals go on top: the one missing from the store took row 1 and pushed the stored one down
  // to row 2. The profit row has two times, the opening in column 10 and the closing in column 11.
  const Cell times[] = {{&p.m_gridPositions, 1, 10, kServerTime - 7200}, {&p.m_gridPending, 1, 8, kServerTime - 600},
                        {&p.m_gridDeals, 2, 9, kServerTime - 60},         {&p.m_gridProfit, 1, 10, kServerTime - 7200},
                        {&p.m_gridProfit, 1, 11, kServerTime - 60}};
  for (const Cell& c : times) c.grid->SetItemText(c.row, c.column, u"old");
  p.m_gridDeals.SetItemText(1, 9, u"kept");
  TradeMessage message;
  message.time = kServerTime;
  message.text = u"first";
  // Each message is both logged and listed, because the rebuild takes its rows from the log.
  TradeMessageLog::GetInstance()->Append(message);
  p.AddTradeMessageRow(message);
  message.text = u"second";
  TradeMessageLog::GetInstance()->Append(message);
  p.AddTradeMessageRow(message);
  p.m_gridMessages.SetItemText(1, 0, u"old");
  p.RebuildTimeRows();
  for (const Cell& c : times) EXPECT_EQ(c.grid->GetItemText(c.row, c.column), FormatZoneTime(c.time)) << c.column;
  EXPECT_EQ(p.m_gridDeals.GetItemText(1, 9), CString(u"kept")) << "a deal the store lacks keeps its text";
  // The header and two messages; a rebuild that did not empty the grid first would leave more.
  ASSERT_EQ(p.m_gridMessages.GetRowCount(), 3);
  EXPECT_EQ(p.m_gridMessages.GetItemText(1, 0), FormatZoneTime(kServerTime));
  EXPECT_EQ(p.m_gridMessages.GetItemText(1, 2), CString(u"second")) << "the last message on top";
}

TEST_F(IndentLiveTest, AQuoteRecoloursItsProductsPendingOrdersWithoutPositions) {
  CDlgIndent& p = Open();
  order.id = 5, order.direction = 1, order.type = 2, order.volume = 0.1, order.price = 1850.00, order.symbol = u"XAUUSD";
  Store().AddOrder(&order);
  // The order buys at 1850 while the market is at 1900, too far away for the highlight. The colour
  // is kept to show that the later one is a change.
  product->buyPrice = 1900, product->sellPrice = 1899.5;
  p.AddPendingOrderRow(order);
  const COLORREF far = p.m_gridPending.GetItemFgColour(1, 4);
  ASSERT_NE(far, COLORREF(0x0A80DD));
  // The market comes within 20 points of the order's price.
  product->buyPrice = 1850.10, product->sellPrice = 1850.00;
  QuoteNotice quote{};
  quote.ask = 1850.10;
  quote.bid = 1850.00;
  // The product's prices are moved before the notice is passed on, so the record and the notice
  // agree. The store was given an order but no position, so the recolouring must not depend on
  // one.
  p.OnQuote(quote, 0x313031, "XAUUSD");
  EXPECT_EQ(p.m_gridPending.GetItemFgColour(1, 4), COLORREF(0x0A80DD));
}

TEST_F(IndentLiveTest, TradeMessagesListNewestFirstAndTheStripShowsTheLast) {
  CDlgIndent& p = Open();
  struct Case {
    int langType;
    std::vector<CString> top;
    CString strip;
  };
  const Case cases[] = {
      {0, {FormatZoneTime(kServerTime + 60), u"平仓", u"卖出 XAUUSD 0.20"}, u"  卖出 XAUUSD 0.20"},
      {1, {FormatZoneTime(kServerTime + 60), u"平倉", u"賣出 XAUUSD 0.20"}, u"  賣出 XAUUSD 0.20"},
  };
  for (const Case& c : cases) {
    CTextRes::GetInstance()->SetLangType(c.langType);
    // In spite of its name, this empties the message list and the strip, which lets each language
    // start afresh.
    p.ResetAccountSummary();
    EXPECT_EQ(p.m_gridMessages.GetRowCount(), 1) << "emptied";
    EXPECT_TRUE(p.m_strMessage.IsEmpty());
    TradeMessage first, second;
    first.time = kServerTime;
    first.title = u"开仓", first.text = u"买入 XAUUSD 0.10";
    first.titleTrad = u"開倉", first.textTrad = u"買入 XAUUSD 0.10";
    second.time = kServerTime + 60;
    second.title = u"平仓", second.text = u"卖出 XAUUSD 0.20";
    second.titleTrad = u"平倉", second.textTrad = u"賣出 XAUUSD 0.20";
    p.AddTradeLog(first);
    p.AddTradeLog(second);
    CtrlDll::CGridCtrl2& grid = p.m_gridMessages;
    ASSERT_EQ(grid.GetRowCount(), 3) << c.langType;
    EXPECT_EQ((std::vector<CString>{grid.GetItemText(1, 0), grid.GetItemText(1, 1), grid.GetItemText(1, 2)}), c.top);
    EXPECT_EQ(grid.GetItemText(2, 0), FormatZoneTime(kServerTime)) << "the first below";
    EXPECT_FALSE(grid.GetItemFormat(1, 2) & DT_CENTER) << "the text column is left-aligned";
    EXPECT_EQ(p.m_strMessageTime, FormatZoneTime(kServerTime + 60));
    // The strip shows the text without its title and puts two spaces before it.
    EXPECT_EQ(p.m_strMessage, c.strip);
  }
  // The text table is shared and outlives the panel, so the language of the last case is put back.
  CTextRes::GetInstance()->SetLangType(0);
}
