// The order and position panel's lists of the day and its summaries: the deals and profit rows,
// the header clicks, the settlement's emptying, and the four summaries by product.
#include "IndentPanelKit.h"
#include "controls/grid/GridNotify.h"
#include "tradepanels/IndentHelpers.h"

namespace {

// Builds a deal whose position and order numbers follow from its id: id 7 gives 907 and 707. The
// money figures sit on rounding edges on purpose: a swap of -0.004 prints as 0.00 alone but two
// add up to -0.01, and a profit of 12.345 prints as 12.35 while two make 24.69, so a sum of
// rounded values would show.
VRM2_DATA_DEAL Deal(DWORD id, BYTE reason, BYTE direction) {
  VRM2_DATA_DEAL d;
  d.id = id;
  d.posid = 900 + id;
  d.orderId = 700 + id;
  d.direction = direction;
  d.Reason = reason;
  d.Symbol = u"XAUUSD";
  d.volume = 0.5;
  d.price = 1850.25;
  d.openPrice = 1840.5;
  d.time = 1717581600 - 30;
  d.openTime = 1717581600 - 3600;
  d.Profit = 12.345;
  d.Swap = -0.004;
  d.Commission = -1.5;
  return d;
}

}  // namespace

// Adds grid readers to the trading fixture, and a pair of helpers that put a position into the
// store and take it out again. Row 0 of a grid is its header, so an empty list has a row count of
// 1.
class IndentDealsTest : public IndentTradingTest {
 protected:
  CString Cell(CtrlDll::CGridCtrl2& grid, int row, int col) { return grid.GetItemText(row, col); }
  // Reads the full width of a row, so a column added, dropped or moved fails each test that
  // compares a whole row.
  std::vector<CString> Row(CtrlDll::CGridCtrl2& grid, int row) {
    std::vector<CString> out;
    for (int c = 0; c < grid.GetColumnCount(); ++c) out.push_back(grid.GetItemText(row, c));
    return out;
  }
  // A position of the product's side in the store's totals.
  void OpenPosition(const char16_t* key, BYTE direction, double lots, double open, double profit) {
    // Handed to the store by pointer; neither this helper nor ClosePosition deletes it.
    auto* p = new VRM2_CHICANG_INDENT;
    p->key = key;
    p->symbol = "XAUUSD";
    p->direction = direction;
    p->volume = lots;
    p->openPrice = open;
    p->product = product;
    Store().AddPositionEntry(p);
    ProductTotalsInput in;
    in.symbol = "XAUUSD";
    in.direction = direction;
    in.lots = lots;
    // Lots times price, so the average open price can be got back by division: 2.00 lots at 1840
    // give 3680, shown again as 1840.00.
    in.amount = lots * open;
    in.total = profit;
    Store().AddProductInfo(in);
    Store().AddAccountFigures(profit, 0);
  }
  // Undoes OpenPosition by subtraction, so the caller must repeat the same side, lots, price and
  // profit; different figures would leave a remainder in the totals.
  void ClosePosition(const char16_t* key, BYTE direction, double lots, double open, double profit) {
    Store().RemovePositionEntry(key);
    ProductTotalsInput in;
    in.symbol = "XAUUSD";
    in.direction = direction;
    in.lots = lots;
    in.amount = lots * open;
    in.total = profit;
    Store().DeleteProductInfo(in);
    Store().AddAccountFigures(-profit, 0);
  }
};

TEST_F(IndentDealsTest, DealRowsShowReasonSideAndTheClosedPositionsSide) {
  CDlgIndent& p = Open();
  struct Case {
    BYTE reason, direction;
    CString type, openClose, side, note;
  };
  // Reasons 1, 2 and 4 open a position and show the deal's own side; the others here close one and
  // show the opposite side. The value is matched whole, not bit by bit: 3 is neither 1 nor 2, so
  // it gets an empty type and counts as closing.
  const Case cases[] = {
      {1, 1, T(15093), T(7600), T(23558), u""},   {2, 2, T(8821), T(7600), T(23561), u""},
      {4, 1, T(8818), T(7600), T(23558), u""},    {8, 1, T(15093), u"平", T(23561), u""},
      {16, 2, T(29279), u"平", T(23558), u""},    {32, 1, T(29282), u"平", T(23561), u""},
      {64, 1, T(15093), u"平", T(23561), T(15087)}, {128, 2, T(15093), u"平", T(23558), u""},
      {160, 1, T(15093), u"平", T(23561), u""},   {3, 1, u"", u"平", T(23561), u""},
  };
  DWORD id = 0;
  for (const Case& c : cases) {
    p.AddDeal(Deal(++id, c.reason, c.direction));
    // Row 1 is read each time because a new deal goes in directly under the header.
    EXPECT_EQ(Cell(p.m_gridDeals, 1, 3), c.type) << int(c.reason);
    EXPECT_EQ(Cell(p.m_gridDeals, 1, 4), c.openClose) << int(c.reason);
    EXPECT_EQ(Cell(p.m_gridDeals, 1, 5), c.side) << int(c.reason);
    EXPECT_EQ(Cell(p.m_gridDeals, 1, 10), c.note) << int(c.reason);
  }
  VRM2_DATA_DEAL noOrder = Deal(50, 8, 1);
  // An order number of zero shows as an empty cell, not as 0.
  noOrder.orderId = 0;
  p.AddDeal(noOrder);
  EXPECT_EQ(Row(p.m_gridDeals, 1),
            (std::vector<CString>{u"50", u"", ProductShortName("XAUUSD"), T(15093), u"平", T(23561), u"0.50", u"-1.50",
                                  u"1850.25", FormatZoneTime(1717581600 - 30), u""}));
  // Ten deals from the table and the one without an order make the 11 in the caption.
  EXPECT_EQ(p.m_strTabCaptions[2], T(16006) + u"(11)");
}

TEST_F(IndentDealsTest, ProfitRowsShowTheDealsOwnSideAndRecolourEveryProfit) {
  CDlgIndent& p = Open();
  VRM2_DATA_DEAL d = Deal(7, 8, 1);
  // A zero position number leaves its cell empty, as the order number does in the deals list.
  d.posid = 0;
  p.AddProfitDeal(d);
  // Unlike the deals list, a closing deal of direction 1 keeps its own side here.
  EXPECT_EQ(Row(p.m_gridProfit, 1),
            (std::vector<CString>{ProductShortName("XAUUSD"), T(23558), u"0.50", u"1840.50", u"1850.25", u"0.00",
                                  u"-1.50", u"12.35", u"7", u"", FormatZoneTime(1717581600 - 3600),
                                  FormatZoneTime(1717581600 - 30)}));
  const struct {
    double profit;
    COLORREF colour;
  } colours[] = {{-0.0005, PaletteEntry(174)}, {-0.002, SignColour(-1)}, {3, SignColour(1)}};
  DWORD id = 10;
  for (const auto& c : colours) {
    VRM2_DATA_DEAL x = Deal(++id, 8, 2);
    x.Profit = c.profit;
    // These deals go into the store too, unlike deal 7 above, so that the later recolouring can
    // find their exact profits.
    Store().AddDeal(x);
    p.AddProfitDeal(x);
    EXPECT_EQ(p.m_gridProfit.GetItemFgColour(1, 7), c.colour) << c.profit;
  }
  // The next row re-colours the others by the colour mode now set.
  CUserUsageHabit::GetInstance()->m_nUpDownColorMode = !CUserUsageHabit::GetInstance()->m_nUpDownColorMode;
  // Rows now run newest first: deal 20, then 13 (profit 3), 12 (-0.002), 11 (-0.0005) and 7. Row 3
  // can only stay a loss if its profit comes from the store, since its text reads as zero.
  p.AddProfitDeal(Deal(20, 8, 2));
  EXPECT_EQ(p.m_gridProfit.GetItemFgColour(2, 7), SignColour(1));
  EXPECT_EQ(p.m_gridProfit.GetItemFgColour(3, 7), SignColour(-1)) << "the stored profit, not its rounded text";
  EXPECT_EQ(p.m_gridProfit.GetItemFgColour(5, 7), SignColour(1)) << "a deal the store lacks: its text";
}

TEST_F(IndentDealsTest, TheSettlementEmptiesTheDaysListsAndHeaderClicksCycleNames) {
  CDlgIndent& p = Open();
  p.AddDeal(Deal(1, 8, 1));
  p.AddProfitDeal(Deal(1, 8, 1));
  p.ClearSettlementGrids();
  EXPECT_EQ(p.m_gridDeals.GetRowCount(), 1);
  EXPECT_EQ(p.m_gridProfit.GetRowCount(), 1);
  EXPECT_EQ(p.m_gridSummary[3].GetRowCount(), 1);
  // The caption of an emptied list drops the count altogether, with no "(0)".
  EXPECT_EQ(p.m_strTabCaptions[2], T(16006));
  struct Case {
    UINT grid;
    int row, column, mode;
  };
  // Only a click on the header cell of the product name changes the mode: column 2 in grid 1371,
  // column 0 in grid 1373. Another column, or the same column in a data row, leaves it at 0.
  const Case cases[] = {{1371, 0, 2, 2}, {1371, 0, 0, 0}, {1373, 0, 0, 2}, {1373, 1, 0, 0}};
  for (const Case& c : cases) {
    // Reset before each case, so that no case depends on the mode left by the one before.
    CConfig::GetInstance()->SetSymbolNameMode(0);
    p.OnDealsNotify(c.grid, GVN_CLICK, c.row, c.column);
    EXPECT_EQ(CConfig::GetInstance()->GetSymbolNameMode(), c.mode) << c.grid << " " << c.row << "," << c.column;
  }
  p.OnCancelOrder(1380);
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, T(62009));
  EXPECT_EQ(shell.boxes[0].caption, T(31018));
  EXPECT_EQ(shell.boxes[0].style, 0x31);
}

TEST_F(IndentDealsTest, ThePositionsSummaryKeepsOneRowPerSideAndTheTotalsLast) {
  CDlgIndent& p = Open();
  CtrlDll::CGridCtrl2& g = p.m_gridSummary[0];
  OpenPosition(u"1", 1, 2.0, 1840.0, 10.0);
  // Despite its name, this call rewrites the positions summary, grid 0, for the given product. The
  // first argument is the move-to-top flag.
  p.RefreshPendingOrderRows(0, "XAUUSD");
  // Header, one side and the totals.
  ASSERT_EQ(g.GetRowCount(), 3);
  const CString name = Store().GetProductShowName("XAUUSD");
  EXPECT_EQ(Row(g, 1), (std::vector<CString>{name, T(23558), u"2.00", u"1840.00", u"10.00"}));
  EXPECT_EQ(Row(g, 2), (std::vector<CString>{T(31396), u"", u"2.00", u"", u"10.00"}));
  OpenPosition(u"2", 2, 1.0, 1850.0, -25.004);
  p.RefreshPendingOrderRows(0, "XAUUSD");
  ASSERT_EQ(g.GetRowCount(), 4);
  EXPECT_EQ(Cell(g, 1, 1), T(23561)) << "the sell side above the buy side";
  EXPECT_EQ(Cell(g, 2, 1), T(23558));
  // The totals add lots across both sides, 2.00 + 1.00, and profit before rounding, 10 - 25.004 =
  // -15.004. The price stays empty.
  EXPECT_EQ(Row(g, 3), (std::vector<CString>{T(31396), u"", u"3.00", u"", u"-15.00"}));
  EXPECT_EQ(g.GetItemFgColour(3, 4), SignColour(-1));
  // The move-to-top flag re-inserts the changed rows at the top.
  ClosePosition(u"1", 1, 2.0, 1840.0, 10.0);
  // Position 3 replaces position 1 on the same side, so that side's row must fall from 2.00 to
  // 0.50 lots rather than gain a second row.
  OpenPosition(u"3", 1, 0.5, 1845.0, 1.0);
  p.RefreshPendingOrderRows(1, "XAUUSD");
  ASSERT_EQ(g.GetRowCount(), 4);
  EXPECT_EQ(Cell(g, 1, 2), CString(u"1.00")) << "the sell side written last, on top";
  EXPECT_EQ(Cell(g, 2, 2), CString(u"0.50"));
  // The product's last position closes: its rows and, with the account's last, the totals go.
  ClosePosition(u"2", 2, 1.0, 1850.0, -25.004);
  ClosePosition(u"3", 1, 0.5, 1845.0, 1.0);
  p.RefreshPendingOrderRows(0, "XAUUSD");
  EXPECT_EQ(g.GetRowCount(), 1);
}

TEST_F(IndentDealsTest, PendingDealAndProfitSummariesAddUpByProductAndDirection) {
  CDlgIndent& p = Open();
  CtrlDll::CGridCtrl2& pending = p.m_gridSummary[1];
  VRM2_DATA_ORDER a, b, sell;
  a.id = 1, a.direction = 1, a.volume = 1.0, a.symbol = u"XAUUSD";
  b = a, b.id = 2, b.volume = 0.5;
  sell = a, sell.id = 3, sell.direction = 2;
  // Mode 1 adds an order, 0 removes it and 2 changes it. The last two columns are the summed lots
  // and the number of orders.
  p.UpdatePendingSummary(1, a);
  p.UpdatePendingSummary(1, b);
  p.UpdatePendingSummary(1, sell);
  ASSERT_EQ(pending.GetRowCount(), 3);
  EXPECT_EQ(Row(pending, 1), (std::vector<CString>{ProductShortName("XAUUSD"), u"买入", u"1.50", u"2"}));
  EXPECT_EQ(Cell(pending, 2, 1), CString(u"卖出"));
  p.UpdatePendingSummary(0, b);
  EXPECT_EQ(Row(pending, 1), (std::vector<CString>{ProductShortName("XAUUSD"), u"买入", u"1.00", u"1"}));
  // Removing the side's last order takes its row away, and the other side moves up to row 1.
  p.UpdatePendingSummary(0, a);
  ASSERT_EQ(pending.GetRowCount(), 2);
  EXPECT_EQ(Cell(pending, 1, 1), CString(u"卖出"));

  // Deals: a closing deal of a buy position counts under the sell side.
  CtrlDll::CGridCtrl2& deals = p.m_gridSummary[2];
  // Deal 1 opens with direction 1 and deal 2 closes with direction 2, which is shown reversed, so
  // both land in one row: 0.50 + 0.50 = 1.00.
  p.UpdateDealSummary(Deal(1, 1, 1));
  p.UpdateDealSummary(Deal(2, 8, 2));
  p.UpdateDealSummary(Deal(3, 8, 1));
  ASSERT_EQ(deals.GetRowCount(), 3);
  EXPECT_EQ(Cell(deals, 1, 1), T(23558));
  EXPECT_EQ(Cell(deals, 1, 2), CString(u"1.00"));
  EXPECT_EQ(Cell(deals, 2, 1), T(23561));
  EXPECT_EQ(Cell(deals, 2, 2), CString(u"0.50"));

  // Profit: one row per product and side, the totals rebuilt last with the unrounded sums.
  CtrlDll::CGridCtrl2& profit = p.m_gridSummary[3];
  p.UpdateProfitSummary(Deal(1, 8, 1));
  p.UpdateProfitSummary(Deal(2, 8, 1));
  p.UpdateProfitSummary(Deal(3, 8, 2));
  ASSERT_EQ(profit.GetRowCount(), 4);
  const CString name = Store().GetProductShowName("XAUUSD");
  // Sums are kept unrounded: two swaps of -0.004 make -0.008, shown as -0.01, and two profits of
  // 12.345 make 24.69, where rounded cells would give 24.70.
  EXPECT_EQ(Row(profit, 1), (std::vector<CString>{name, T(23558), u"1.00", u"-0.01", u"-3.00", u"24.69"}));
  EXPECT_EQ(Row(profit, 2), (std::vector<CString>{name, T(23561), u"0.50", u"0.00", u"-1.50", u"12.35"}));
  EXPECT_EQ(Row(profit, 3), (std::vector<CString>{T(31396), u"", u"1.50", u"-0.01", u"-4.50", u"37.04"}));
  EXPECT_EQ(profit.GetItemFgColour(3, 5), SignColour(1));
}

TEST_F(IndentDealsTest, RemovingOrChangingAnUnlistedOrderLeavesThePendingSummaryAlone) {
  CDlgIndent& p = Open();
  CtrlDll::CGridCtrl2& pending = p.m_gridSummary[1];
  VRM2_DATA_ORDER order;
  order.id = 4, order.direction = 2, order.volume = 0.3, order.symbol = u"XAUUSD";
  // Both modes need an existing row to act on; without one they must not create a row or a
  // negative count.
  for (int mode : {0, 2}) {
    p.UpdatePendingSummary(mode, order);
    EXPECT_EQ(pending.GetRowCount(), 1) << "mode " << mode;
  }
  p.UpdatePendingSummary(1, order);
  // The change carries the same volume, so lots and count must stay as they were; counting the
  // order again would show 0.60 and 2.
  p.UpdatePendingSummary(2, order);
  EXPECT_EQ(Row(pending, 1), (std::vector<CString>{ProductShortName("XAUUSD"), u"卖出", u"0.30", u"1"}));
}

TEST_F(IndentDealsTest, AProductKeepsItsSummaryRowsAcrossALanguageChange) {
  CDlgIndent& p = Open();
  CtrlDll::CGridCtrl2& deals = p.m_gridSummary[2];
  CtrlDll::CGridCtrl2& profit = p.m_gridSummary[3];
  p.UpdateDealSummary(Deal(1, 1, 1));
  p.UpdateProfitSummary(Deal(2, 8, 1));
  const CString before = Store().GetProductShowName("XAUUSD");
  // The name and the text table have separate language settings, so both are switched.
  CLangPublic::GetInstance()->SetLanguage(1);
  CTextRes::GetInstance()->SetLangType(1);
  ASSERT_NE(Store().GetProductShowName("XAUUSD"), before) << "the fixture's names differ by language";
  p.UpdateDealSummary(Deal(3, 2, 1));
  p.UpdateProfitSummary(Deal(4, 8, 1));
  // One row still holds both deals, so rows cannot be matched by the displayed name, which has
  // just changed.
  ASSERT_EQ(deals.GetRowCount(), 2);
  EXPECT_EQ(Cell(deals, 1, 2), CString(u"1.00"));
  ASSERT_EQ(profit.GetRowCount(), 3);
  EXPECT_EQ(Cell(profit, 1, 2), CString(u"1.00"));
  // The totals label is in the new language because that row is rebuilt with each update.
  EXPECT_EQ(Row(profit, 2), (std::vector<CString>{u"F31396", u"", u"1.00", u"-0.01", u"-3.00", u"24.69"}));
}

TEST_F(IndentDealsTest, ThePositionsTotalRoundsToCentsAsEveryProfitCell) {
  CDlgIndent& p = Open();
  // ×100 ± 0.501 would make 2.00499 read 2.01.
  OpenPosition(u"1", 1, 1.0, 1840.0, 2.00499);
  p.RefreshPendingOrderRows(0, "XAUUSD");
  ASSERT_EQ(p.m_gridSummary[0].GetRowCount(), 3);
  EXPECT_EQ(Cell(p.m_gridSummary[0], 1, 4), CString(u"2.00"));
  EXPECT_EQ(Cell(p.m_gridSummary[0], 2, 4), CString(u"2.00"));
}

TEST_F(IndentDealsTest, TheSummariesAreRewrittenFromTheStoreOfWhatTheListsShow) {
  CDlgIndent& p = Open();
  OpenPosition(u"1", 2, 1.5, 1850.0, -4.0);
  VRM2_DATA_ORDER order;
  order.id = 8, order.direction = 1, order.volume = 0.2, order.symbol = u"XAUUSD", order.type = 2, order.price = 1800;
  Store().AddOrder(&order);
  p.AddPendingOrderRow(order);
  // In the store but never added to the panel's list, so the rewrite must leave it out.
  VRM2_DATA_ORDER unlisted = order;
  unlisted.id = 9;
  Store().AddOrder(&unlisted);
  const VRM2_DATA_DEAL open = Deal(1, 1, 1), close = Deal(2, 8, 1), unshown = Deal(3, 8, 1);
  // The store gets all three deals, the lists only those added below.
  for (const VRM2_DATA_DEAL& d : {open, close, unshown}) Store().AddDeal(d);
  p.AddDeal(open);
  p.AddDeal(close);
  p.AddProfitDeal(close);
  // Summaries left stale (a language switch, a lost notice), then rewritten.
  p.RefreshPendingOrderRows(0, "XAUUSD");
  // Deal 40 is in neither the store nor the list; its extra side row must disappear, or grid 3
  // would have four rows instead of three.
  p.UpdateProfitSummary(Deal(40, 8, 2));
  p.RefreshSummary();
  CtrlDll::CGridCtrl2* g = p.m_gridSummary;
  ASSERT_EQ(g[0].GetRowCount(), 3);
  EXPECT_EQ(Cell(g[0], 1, 1), T(23561));
  EXPECT_EQ(Cell(g[0], 2, 2), CString(u"1.50"));
  ASSERT_EQ(g[1].GetRowCount(), 2) << "only the listed order";
  EXPECT_EQ(Cell(g[1], 1, 2), CString(u"0.20"));
  ASSERT_EQ(g[2].GetRowCount(), 3);
  EXPECT_EQ(Cell(g[2], 1, 1), T(23558)) << "the opening deal first";
  EXPECT_EQ(Cell(g[2], 2, 1), T(23561));
  EXPECT_EQ(Cell(g[2], 2, 2), CString(u"0.50")) << "the unlisted closing deal is not counted";
  ASSERT_EQ(g[3].GetRowCount(), 3);
  EXPECT_EQ(Row(g[3], 2), (std::vector<CString>{T(31396), u"", u"0.50", u"0.00", u"-1.50", u"12.35"}));
}

TEST_F(IndentDealsTest, PicturesOfTheDaysListsExpandedInBothSkins) {
  for (int light : {0, 1}) {
    SetTheme(light);
    CDlgIndent& p = OpenWide();
    const VRM2_DATA_DEAL deals[] = {Deal(1, 1, 1), Deal(2, 8, 1), Deal(3, 2, 2), Deal(4, 16, 2), Deal(5, 64, 1)};
    for (const VRM2_DATA_DEAL& d : deals) {
      Store().AddDeal(d);
      p.AddDeal(d);
      // Deals 2, 4 and 5 pass, and they cover both directions, which gives the two side rows
      // counted at the end.
      if (IsClosingReason(d.Reason)) p.AddProfitDeal(d);
    }
    p.m_bExpanded = 1;
    for (int page : {2, 3}) {
      p.m_nCurPage = page;
      // The page is set directly instead of by a tab click, so layout, control positions and
      // captions are brought up to date by hand before drawing.
      p.UpdatePageLayout();
      p.LayoutControls();
      p.UpdateTabCaptions();
      const std::string name = std::string("tradepanels/indent-") + (light ? "light" : "dark") + "-page" +
                               std::to_string(page) + "-deals.png";
      const QImage image = RenderWindow(p.m_hWnd);
      ASSERT_FALSE(image.isNull());
      image.save(QString::fromStdString(std::string(VRM2_TEST_OUTPUT_DIR "/") + name));
      EXPECT_EQ(p.m_gridSummary[3].IsWindowVisible(), page == 3) << name;
      EXPECT_TRUE((page == 2 ? p.m_gridDeals : p.m_gridProfit).IsWindowVisible()) << name;
      const CRect tab = p.m_rcTabs[page];
      const QRgb c = image.pixel(tab.left + 3, tab.top + 3);
      // COLORREF keeps red in the lowest byte and blue in the third, so the pixel is repacked
      // before comparing.
      EXPECT_EQ(COLORREF(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16), PaletteEntry(91)) << name << " current tab";
    }
    EXPECT_EQ(p.m_gridSummary[3].GetRowCount(), 4) << "buy and sell rows and the totals";
    // The panel goes before the store's lists are cleared, and the next skin starts with a new
    // panel and the same deal ids. The reference p must not be used after this.
    panel.reset();
    Store().ClearSessionLists();
  }
}

TEST_F(IndentDealsTest, TheCloseWordIsInTheInterfaceLanguage) {
  // The opening word comes from the text table; the closing one is the program's own.
  const struct {
    int language;
    const char16_t* close;
  } cases[] = {{0, u"平"}, {1, u"平"}, {2, u"Close"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    CLangPublic::GetInstance()->SetLanguage(c.language);
    CTextRes::GetInstance()->SetLangType(c.language);
    EXPECT_EQ(DealOpenCloseText(8), CString(c.close));
  }
  // These are process-wide singletons, so the language is put back to 0 for whatever runs next.
  CLangPublic::GetInstance()->SetLanguage(0);
  CTextRes::GetInstance()->SetLangType(0);
}
