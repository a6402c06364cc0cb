// The order and position panel's positions list: a row per position with its texts and colours,
// the close price from the product or the market data, the near-level colour of the levels, the
// rewrite of a row, the quote path, removal, and the clicks on the grid.
#include <algorithm>
#include <sstream>

#include "IndentPanelKit.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketData.h"
#include "tradepanels/IndentHelpers.h"
#include "trading/TradeOrders.h"

namespace {

// COLORREF keeps red in its low byte, so 0x0A80DD is red 0xDD, green 0x80, blue 0x0A, an orange.
constexpr COLORREF kPositionsOrange = 0x0A80DD;

// Gain and loss colours come from the same helper the production code offers, so a changed palette
// moves both the expectation and the grid instead of breaking these tests.
COLORREF Rise() { return SignColour(1); }
COLORREF Fall() { return SignColour(-1); }

// The log holds a line of `level` ending in `text`.
bool Logged(const std::string& log, int level, const std::string& text) {
  // A line matches when it starts with the level in brackets and ends with the text. Whatever
  // stands between the two is ignored, so a prefix that varies from run to run does not matter.
  std::istringstream in(log);
  std::string line;
  const std::string head = "[" + std::to_string(level) + "] ";
  while (std::getline(in, line)) {
    // getline splits at the line feed and leaves the carriage return of a CRLF ending on the line.
    // It has to go, or the comparison with the end of the line would fail.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The size test comes before the subtraction on purpose: with a line shorter than the text,
    // the unsigned difference would wrap round and compare would throw out_of_range.
    if (line.rfind(head, 0) == 0 && line.size() >= text.size() &&
        line.compare(line.size() - text.size(), text.size(), text) == 0)
      return true;
  }
  return false;
}

}  // namespace

// Fixture for the positions grid. A test files a record with AddPosition, hands it to the panel's
// list methods and reads the result back through Grid, Cell and Colour. The records share the
// fixture's `product`, so changing its prices or its symbol changes what a later insertion or
// update of any of them works with. Grid reaches through `panel`, so a panel must be open before a
// cell is read.
class IndentPositionsTest : public IndentTradingTest {
 protected:
  void SetUp() override {
    IndentTradingTest::SetUp();
    // The tests look for log lines of levels 1 to 4, so the level is raised to 4 after the base
    // set-up has run.
    g_nLogLevel = 4;
  }

  // A position of XAUUSD filed in the store; the stored record.
  VRM2_CHICANG_INDENT& AddPosition(DWORD id, BYTE direction, double open, double stopLoss = 0, double takeProfit = 0,
                                   double profit = 0) {
    // The reference handed back comes from a lookup in the store and not from this pointer. Tests
    // change the record through it before or after inserting a row, and the panel then meets those
    // changes under the same id.
    auto* p = new VRM2_CHICANG_INDENT;
    // The key is the id as decimal text. Rows are found by it later, so two positions of one test
    // need different ids.
    p->key = FormatString(u"%u", id);
    p->symbol = "XAUUSD";
    p->volume = 0.10;
    p->direction = direction;
    p->openPrice = open;
    // A level left at 0 means none is set: its cell is expected to stay empty and never to turn
    // orange.
    p->stopLoss = stopLoss;
    p->takeProfit = takeProfit;
    p->profit = profit;
    // The third decimal is there to be rounded away: the grid is expected to show -1.23.
    p->swap = -1.234;
    p->commission = -0.5;
    p->openTime = kServerTime - 3600;
    p->product = product;
    Store().AddPositionEntry(p);
    return *Store().FindPositionEntry(p->key);
  }

  CtrlDll::CGridCtrl2& Grid() { return panel->m_gridPositions; }
  CString Cell(int row, int col) { return Grid().GetItemText(row, col); }
  COLORREF Colour(int row, int col) { return Grid().GetItemFgColour(row, col); }

};

TEST_F(IndentPositionsTest, ANewPositionShowsItsFiguresOnTopWithTheClosePriceColouredByItsGain) {
  CountingIndent& p = OpenCounting();
  struct Case {
    BYTE direction;
    double open, buy, sale;
    CString close;
    COLORREF colour;
  };
  // The second and third cases both close at 1851.00 against an opening at 1850.50. The same half
  // unit is a gain for direction 1 and a loss for direction 2, so the colour cannot come from the
  // price difference alone.
  const Case cases[] = {
      {1, 1850.50, 1851.00, 1850.50, u"1850.50", PaletteEntry(174)},  // a buy closes at the sale price: no gain
      {1, 1850.50, 1851.50, 1851.00, u"1851.00", Rise()},
      {2, 1850.50, 1851.00, 1850.50, u"1851.00", Fall()},             // a sell closes at the buy price
  };
  DWORD id = 500;
  for (const Case& c : cases) {
    // The prices must be in the product before the insertion, which takes the close price from
    // them.
    product->buyPrice = c.buy, product->sellPrice = c.sale;
    p.InsertChiCangList(AddPosition(++id, c.direction, c.open));
    EXPECT_EQ(Cell(1, 11), FormatString(u"%u", id)) << "the newest on top";
    EXPECT_EQ(Cell(1, 4), c.close) << id;
    EXPECT_EQ(Colour(1, 4), c.colour) << id;
  }
  // Row 0 is the header, so three positions make four rows.
  ASSERT_EQ(Grid().GetRowCount(), 4);

  // Every column of one row, with the levels and the money.
  product->buyPrice = 1851.00, product->sellPrice = 1850.50;
  // 12.345 has 5 as its third decimal and is expected as 12.35, while the swap of -1.234 becomes
  // -1.23.
  VRM2_CHICANG_INDENT& r = AddPosition(600, 1, 1850.5, 1840.0, 1870.25, 12.345);
  // Rounding to three digits first would make this -0.005 and then -0.01. Cutting it to three
  // digits gives -0.004, which rounds to zero and is shown without a minus sign.
  r.commission = -0.004995;  // half away from zero on the truncated third digit: 0.00
  p.InsertChiCangList(r);
  // The array fixes the column order the other tests rely on: 4 is the close price, 5 and 6 the
  // stop-loss and take-profit, 7 commission, 8 swap, 9 profit and 11 the id.
  const CString expected[12] = {ProductShortName("XAUUSD"), T(23558), u"0.10",  u"1850.50",
                                u"1850.50",                 u"1840.00", u"1870.25", u"0.00",
                                u"-1.23",                   u"12.35",   FormatZoneTime(kServerTime - 3600), u"600"};
  for (int col = 0; col < 12; ++col) EXPECT_EQ(Cell(1, col), expected[col]) << "column " << col;
  EXPECT_EQ(Colour(1, 1), PaletteEntry(98));
  EXPECT_EQ(Colour(1, 9), Rise());
  // With the id as item data, a row can outlive its record. The quote test removes a record while
  // its row is still in the grid.
  EXPECT_EQ(DWORD(Grid().GetItemData(1, 11)), 600u) << "the row keeps the id, not the record";
  EXPECT_EQ(Grid().GetRowHeight(1), 30);
  EXPECT_EQ(T(23561), DirectionText(2));
  EXPECT_EQ(p.m_strTabCaptions[0], T(16003) + u"(4)");
  // Four insertions, four subscription passes, each for page 0, the positions.
  EXPECT_EQ(p.subscriptions, (std::vector<int>{0, 0, 0, 0}));

  // A record without a product adds no row.
  VRM2_CHICANG_INDENT orphan = r;
  // A copy with its own id, so a row count that stays at 5 can only be due to the missing product
  // and not to an id already listed.
  orphan.key = u"601";
  orphan.product = nullptr;
  p.InsertChiCangList(orphan);
  EXPECT_EQ(Grid().GetRowCount(), 5);
}

TEST_F(IndentPositionsTest, TheDigitsOfTheQuoteInformationWinOverTheDefault) {
  CDlgIndent& p = Open();
  VRM2_DATA_SYMBOL silver = Symbol(2, u"XAGUSD", u"102", 3);
  Load(silver);
  // The last argument gives XAGUSD three digits in the dictionary, while XAUUSD is filed without
  // one. With two digits the opening price 24.125 would lose its last figure.
  FileDict({Code("101", u"XAUUSD"), Code("102", u"XAGUSD", u"", u"", u"", 3)});
  ProductEntry* s = Store().FindProduct("XAGUSD");
  s->buyPrice = 24.5, s->sellPrice = 24.25;
  VRM2_CHICANG_INDENT& r = AddPosition(7, 1, 24.125);
  // AddPosition files each record as XAUUSD with the fixture's product. Both fields have to be
  // changed before the insertion, since the row is built from them.
  r.symbol = "XAGUSD";
  r.product = s;
  p.InsertChiCangList(r);
  EXPECT_EQ(Cell(1, 3), CString(u"24.125"));
  EXPECT_EQ(Cell(1, 4), CString(u"24.250"));
}

TEST_F(IndentPositionsTest, WithoutProductPricesTheClosePriceComesFromTheMarketDataOrStaysEmpty) {
  CDlgIndent& p = Open();
  // Both prices at zero count as no price, which sends the insertion to the market data.
  product->buyPrice = product->sellPrice = 0;
  struct Case {
    const char* name;
    bool inDict, quoted;
    CString close;
    std::vector<std::pair<int, std::string>> lines;
  };
  // The cases take the lookup away step by step: dictionary and quote, dictionary alone, neither.
  // The log must name the step that failed, and without a price the cell stays empty instead of
  // showing 0.00. The messages contain id(2) and id(3), so the order of the cases matters.
  const Case cases[] = {
      {"quoted", true, true, u"1852.00",
       {{1, "InsertChiCangList: 0buy=0.00000,sale=0.00000."},
        {2, "Indent: insert chicang list NOT find symbol source(XAUUSD)"},
        {4, "Indent : insert chicnag str=1852.00"},
        {4, "InsertChicangList: get close price str=1852.00"}}},
      {"no quote", true, false, u"",
       {{2, FormatString(u"Indent: insert chicang list dictinfo_id(%d) symbol(XAUUSD) GetOneMarket ERROR.",
                         int(PackCode3("101"))).ToUtf8()},
        {2, "InsertChiCangList: id(2) can NOT find pingcang price."}}},
      {"not in the dictionary", false, false, u"",
       {{2, "Indent: insert chicang list symbol(XAUUSD) GetOneStockInfo ERROR."},
        {2, "InsertChiCangList: id(3) can NOT find pingcang price."}}},
  };
  DWORD id = 0;
  for (const Case& c : cases) {
    // Dropping the instance clears the dictionary and the quotes of the case before. It must
    // happen before FileDict and AddOneMarket fill the new one.
    CData::DeleteInstance();
    if (c.inDict) FileDict({Code("101", u"XAUUSD")});
    if (c.quoted) {
      MarketQuoteRecord quote{};
      quote.codeId = int(PackCode3("101"));
      // A buy closes at the sale price, so 1852.00 is expected and not 1852.50. Both values are
      // exact in a float, which keeps the formatted text free of rounding noise.
      quote.buyPrice = 1852.5f, quote.sellPrice = 1852.0f, quote.last = 1852.0f;
      ASSERT_TRUE(CData::GetInstance()->GetMarketData()->AddOneMarket(quote.codeId, &quote));
    }
    p.InsertChiCangList(AddPosition(++id, 1, 1850.0));
    EXPECT_EQ(Cell(1, 4), c.close) << c.name;
    const std::string log = Log();
    for (const auto& [level, text] : c.lines) EXPECT_TRUE(Logged(log, level, text)) << c.name << ": " << text;
  }
}

TEST_F(IndentPositionsTest, ALevelWithinTwentyPointsOfTheClosePriceTurnsOrangeOnInsertAndUpdate) {
  CDlgIndent& p = Open();
  // Digits 2 and a pip ratio of 10: 10 points per price unit; a buy closes at 1850.50.
  struct Case {
    double stopLoss;
    CString text;
    bool orange;
  };
  // At 10 points per price unit a distance of 1.99 is 19.9 points and turns orange, while 2.02 is
  // 20.2 points and does not. The third case has no stop-loss at all: its distance to zero is not
  // judged and the text is empty.
  const Case cases[] = {{1850.50 - 1.99, u"1848.51", true}, {1850.50 - 2.02, u"1848.48", false}, {0, u"", false}};
  DWORD id = 10;
  for (const Case& c : cases) {
    VRM2_CHICANG_INDENT& r = AddPosition(++id, 1, 1849.0, c.stopLoss, 1850.50 + 1.99);
    p.InsertChiCangList(r);
    EXPECT_EQ(Cell(1, 5), c.text) << c.stopLoss;
    // A level that is not near takes palette entry 98 on insertion but 93 on update, so the two
    // paths are checked against different plain colours.
    EXPECT_EQ(Colour(1, 5), c.orange ? kPositionsOrange : PaletteEntry(98)) << "insert " << c.stopLoss;
    EXPECT_EQ(Colour(1, 6), kPositionsOrange) << "the take-profit 19.9 points above";
    p.UpdateChiCangList(r, 0, 0, 0);
    EXPECT_EQ(Cell(1, 5), c.text) << c.stopLoss;
    EXPECT_EQ(Colour(1, 5), c.orange ? kPositionsOrange : PaletteEntry(93)) << "update " << c.stopLoss;
  }
  // A product without a symbol record judges no level, in both paths.
  product->symbol = nullptr;
  // This stop-loss lies 0.50 below the close price, 5 points at the ratio above, and would be
  // orange if the product still had its symbol record.
  VRM2_CHICANG_INDENT& bare = AddPosition(20, 1, 1849.0, 1850.0);
  p.InsertChiCangList(bare);
  EXPECT_NE(Colour(1, 5), kPositionsOrange);
  p.UpdateChiCangList(bare, 0, 0, 0);
  EXPECT_EQ(Colour(1, 5), PaletteEntry(93));
}

TEST_F(IndentPositionsTest, AnUpdateRewritesTheRowOfItsIdAndRoundsLikeTheInsertion) {
  CDlgIndent& p = Open();
  VRM2_CHICANG_INDENT& a = AddPosition(1, 1, 1850.0);
  VRM2_CHICANG_INDENT& b = AddPosition(2, 2, 1850.0);
  // New rows go on top, so after both insertions position 1 is in row 2 and position 2 in row 1.
  p.InsertChiCangList(a);
  p.InsertChiCangList(b);
  a.volume = 0.3;
  a.swap = 2.5;
  // Just under half a cent, the counterpart of the commission in the insertion test: cut to 0.004
  // and shown as 0.00.
  a.profit = 0.004995;
  a.commission = -7;
  a.stopLoss = 1800;
  p.UpdateChiCangList(a, 0, 0, 0);
  EXPECT_EQ(Cell(2, 11), CString(u"1"));
  EXPECT_EQ(Cell(2, 2), CString(u"0.30"));
  EXPECT_EQ(Cell(2, 5), CString(u"1800.00"));
  EXPECT_EQ(Cell(2, 7), CString(u"-7.00"));
  EXPECT_EQ(Cell(2, 8), CString(u"2.50"));
  EXPECT_EQ(Cell(2, 9), CString(u"0.00")) << "the same rounding as the insertion";
  // The colour is judged on the raw profit and not on the rounded text beside it.
  EXPECT_EQ(Colour(2, 9), GetProfitColor(0.004995));
  EXPECT_EQ(Cell(1, 2), CString(u"0.10")) << "the other row stays";

  // A refresh with no product prices reads the market data and says which lookup failed.
  product->buyPrice = product->sellPrice = 0;
  // From here the lookup is filled one step at a time: no dictionary, then a dictionary without a
  // quote, then both. Each refresh passes 1 as its last argument, where the plain updates above
  // pass 0.
  CData::DeleteInstance();
  p.UpdateChiCangList(a, 0, 0, 1);
  EXPECT_TRUE(Logged(Log(), 1, "UpdateChiCangList: 0buy=0.00000,sale=0.00000."));
  EXPECT_TRUE(Logged(Log(), 2, "indent3: GetOneStockInfo error.code=XAUUSD"));
  EXPECT_TRUE(Logged(Log(), 2, "indent4: ERROR bOK."));
  // A failed refresh keeps the last close price, unlike a failed insertion, which has no earlier
  // text and leaves the cell empty.
  EXPECT_EQ(Cell(2, 4), CString(u"1850.50")) << "the text stays";
  FileDict({Code("101", u"XAUUSD")});
  p.UpdateChiCangList(a, 0, 0, 1);
  EXPECT_TRUE(Logged(Log(), 2, FormatString(u"indent2: GetOneMarket error.id=%d", int(PackCode3("101"))).ToUtf8()));
  MarketQuoteRecord quote{};
  quote.codeId = int(PackCode3("101"));
  quote.buyPrice = 1861.5f, quote.sellPrice = 1861.0f;
  ASSERT_TRUE(CData::GetInstance()->GetMarketData()->AddOneMarket(quote.codeId, &quote));
  p.UpdateChiCangList(a, 0, 0, 1);
  EXPECT_EQ(Cell(2, 4), CString(u"1861.00"));
  // Position 1 is a buy opened at 1850, so closing at 1861 is a gain.
  EXPECT_EQ(Colour(2, 4), Rise());
  EXPECT_TRUE(Logged(Log(), 2, "update chicang:buy_price=1861.50000, sale_price=1861.00000, close_pirce=1861.00"));

  // An id without a row changes nothing.
  VRM2_CHICANG_INDENT stranger = a;
  stranger.key = u"99";
  stranger.volume = 9;
  p.UpdateChiCangList(stranger, 0, 0, 0);
  EXPECT_EQ(Cell(2, 2), CString(u"0.30"));
}

TEST_F(IndentPositionsTest, AQuoteWritesThePriceCellsOfItsProductAndTheProfitOfItsConvertedRows) {
  CDlgIndent& p = Open();
  VRM2_CHICANG_INDENT& gold1 = AddPosition(1, 1, 1850.0);
  VRM2_CHICANG_INDENT& gold2 = AddPosition(2, 2, 1860.0);
  VRM2_CHICANG_INDENT& other = AddPosition(3, 1, 1.1);
  other.symbol = "EURUSD";
  // The record trades EURUSD, but its converting pair has the same code as the gold quote sent
  // below. That is why the quote touches its profit although its symbol differs.
  other.usdPairValue = PackCode3("101");
  p.InsertChiCangList(gold1);
  p.InsertChiCangList(gold2);
  p.InsertChiCangList(other);
  // A row whose store record is gone is skipped.
  VRM2_CHICANG_INDENT& gone = AddPosition(4, 1, 1850.0);
  p.InsertChiCangList(gone);
  // The record goes and the row stays, so the quote finds an id in the grid that the store no
  // longer knows.
  Store().RemovePositionEntry(u"4");

  // The profits are set by hand and do not follow from the prices, so the expected cells show that
  // the quote path writes the record's profit and does not work it out itself.
  gold1.profit = 55.555;
  gold2.profit = -3;
  other.profit = 7.777;
  product->buyPrice = 1856.0, product->sellPrice = 1855.5;
  QuoteNotice quote;
  quote.symbol = "XAUUSD";
  quote.bid = 1855.5;
  quote.ask = 1856.0;
  p.OnQuote(quote, int(PackCode3("101")), "XAUUSD");
  // Rows are looked up by id because each insertion pushed the earlier ones down: position 1 went
  // in first and now sits below the other three.
  const int rowGold1 = p.FindPositionRow(u"1"), rowGold2 = p.FindPositionRow(u"2"), rowOther = p.FindPositionRow(u"3");
  EXPECT_EQ(Cell(rowGold1, 4), CString(u"1855.50"));
  EXPECT_EQ(Colour(rowGold1, 4), Rise());
  EXPECT_EQ(Cell(rowGold1, 9), CString(u"55.56"));
  EXPECT_EQ(Cell(rowGold2, 4), CString(u"1856.00"));
  EXPECT_EQ(Colour(rowGold2, 4), Rise()) << "a sell opened at 1860 gains as the buy price falls";
  EXPECT_EQ(Cell(rowOther, 9), CString(u"7.78")) << "the converted row's profit";
  EXPECT_EQ(Cell(rowOther, 4), CString(u"1850.50")) << "but not its price";
  // An updated buy would read 1855.50, so the old text proves the row was passed over.
  EXPECT_EQ(Cell(p.FindPositionRow(u"4"), 4), CString(u"1850.50"));

  // A zero close price asks for the prices again.
  p.UpdatePositionPrice(0, 0, gold1, rowGold1);
  EXPECT_TRUE(Logged(Log(), 4, "update MarketChicangList:curprice=0.00000, close_pirce=0.00"));
  EXPECT_TRUE(Logged(Log(), 2, "update chicang:buy_price=1856.00000, sale_price=1855.50000, close_pirce=1855.50"));
  EXPECT_EQ(Cell(rowGold1, 4), CString(u"1855.50"));
}

TEST_F(IndentPositionsTest, RemovalDeletesTheRowOfTheIdAndAlwaysRefreshesTheHooks) {
  CountingIndent& p = OpenCounting();
  p.InsertChiCangList(AddPosition(1, 1, 1850.0));
  p.InsertChiCangList(AddPosition(2, 1, 1850.0));
  // The two insertions have already recorded their passes. Clearing them leaves the list to the
  // removals.
  p.subscriptions.clear();
  // The key is enough for a removal, as the row is found by id. This record was never filed in the
  // store.
  VRM2_CHICANG_INDENT unknown;
  unknown.key = u"77";
  p.RemoveChiCangList(unknown);
  EXPECT_EQ(Grid().GetRowCount(), 3);
  // Nothing was removed, yet the subscriptions and the collapse check have each run once.
  EXPECT_EQ(p.subscriptions, std::vector<int>{0});
  EXPECT_EQ(p.collapses, 1);
  VRM2_CHICANG_INDENT first;
  first.key = u"1";
  p.RemoveChiCangList(first);
  ASSERT_EQ(Grid().GetRowCount(), 2);
  EXPECT_EQ(Cell(1, 11), CString(u"2"));
  EXPECT_TRUE(Logged(Log(), 3, "RemoveChiCangList: indent_id=1"));
  EXPECT_EQ(p.m_strTabCaptions[0], T(16003) + u"(1)");
  EXPECT_EQ(p.collapses, 2);
}

TEST_F(IndentPositionsTest, ProfitColoursAndSymbolStateTexts) {
  // Amounts close to zero count as neither gain nor loss: -0.0005 gets the neutral colour and
  // -0.002 the loss colour, so a tiny remainder does not colour a cell.
  const struct {
    double value;
    COLORREF colour;
  } colours[] = {{0.0011, Rise()}, {-0.0005, PaletteEntry(174)}, {-0.002, Fall()}, {0, PaletteEntry(174)}};
  for (const auto& c : colours) EXPECT_EQ(GetProfitColor(c.value), c.colour) << c.value;
  // The tradable value is varied under enable 1, where 0 and 2 share a text. The click test meets
  // two of these texts again as message boxes: 33300 for tradable 2 and 30921 for 3.
  const struct {
    int enable, tradable, text;
  } states[] = {{1, 0, 33300}, {1, 2, 33300}, {1, 3, 30921}, {1, 1, 10027}, {3, 7, 30918}, {-1, -1, 46150}, {0, 0, 10027}};
  for (const auto& s : states) EXPECT_EQ(GetSymbolStateText(s.enable, s.tradable), T(s.text)) << s.enable << s.tradable;
}

TEST_F(IndentPositionsTest, AClickOnTheGridClosesOrOpensTheStopsDialogAsTheChecksAllow) {
  CDlgIndent& p = Open();
  MakeController();
  p.InsertChiCangList(AddPosition(5, 1, 1850.0));
  p.InsertChiCangList(AddPosition(6, 2, 1850.0));  // row 1 is the sell, row 2 the buy

  struct Case {
    const char* name;
    int row, column, closeMode;
    BYTE enable, tradable;
    bool expired;
    int dialogShowing;  // the close dialog already open
    int netState;
    Journal calls;
    std::string box;
    // Left at 0 the price is not checked, which suits the cases where no close dialog opens.
    double price = 0;
  };
  // Close mode 2 keeps a single click on the price cell from closing, but the take-profit case
  // shows that the level cells still answer in that mode. Tradable 3 lets a position be closed
  // until it has expired, then a box refuses. With the close dialog already showing, it is brought
  // up again and no second one is opened.
  const Case cases[] = {
      {"confirm", 2, 4, 0, 1, 1, false, 0, 3, {"open position 5 0 close", "popup close"}, "", 1850.50},
      {"quick close", 1, 4, 1, 1, 1, false, 0, 3, {"open position 6 0 close", "popup close"}, "", 1851.00},
      {"double-click mode", 2, 4, 2, 1, 1, false, 0, 3, {}, ""},
      {"close only, past its validity", 2, 4, 0, 1, 3, true, 0, 3, {}, "T30921|T10027"},
      {"close only, in its time", 2, 4, 1, 1, 3, false, 0, 3, {"open position 5 0 close", "popup close"}, "",
       1850.50},
      {"quote only", 2, 4, 0, 1, 2, false, 0, 3, {}, "T33300|T31018"},
      {"dialog open", 2, 4, 0, 1, 1, false, 1, 3, {"show close"}, ""},
      {"disconnected", 2, 4, 0, 1, 1, false, 0, 0, {}, ""},
      {"stop-loss", 2, 5, 0, 1, 1, false, 0, 3, {"open 5 -1 0.00 0.00 stoploss", "reset -1 stoploss"}, ""},
      {"take-profit", 1, 6, 2, 1, 1, false, 0, 3, {"open 6 -1 0.00 0.00 stoploss", "reset -1 stoploss"}, ""},
      {"level, close only past its validity", 2, 5, 0, 1, 3, true, 0, 3, {}, "T30921|T31018"},
      {"other cell", 2, 2, 0, 1, 1, false, 0, 3, {}, ""},
  };
  for (const Case& c : cases) {
    // One panel serves all the cases, so mode, flags, dialog and net state are set again each
    // time, and nothing carries over from the case before.
    SetCloseMode(c.closeMode);
    SetSymbolFlags(c.enable, c.tradable, c.expired);
    closeDialog->showing = c.dialogShowing;
    CState::GetInstance()->ChangeNetState(NetStateRecord{c.netState, 1, 0});
    // No case expects -1, so a price left from an earlier case cannot pass for a new one.
    closeDialog->lastPrice = -1;
    journal.clear();
    shell.boxes.clear();
    p.OnPositionClick(c.row, c.column);
    Journal calls;
    // The journal may hold other entries too. Those that open, pop up, reset or show a dialog are
    // kept, in their order, and compared.
    for (const std::string& e : journal)
      if (e.rfind("open", 0) == 0 || e.rfind("popup", 0) == 0 || e.rfind("reset", 0) == 0 || e.rfind("show", 0) == 0)
        calls.push_back(e);
    EXPECT_EQ(calls, c.calls) << c.name;
    std::string box;
    // The text and caption of the first box are joined with a bar. The string stays empty when no
    // box appeared, which is what the permitted clicks expect.
    if (!shell.boxes.empty()) box = (shell.boxes[0].text + u"|" + shell.boxes[0].caption).ToUtf8();
    EXPECT_EQ(box, c.box) << c.name;
    if (!shell.boxes.empty()) { EXPECT_EQ(shell.boxes[0].style, 0x30) << c.name; }
    if (c.price > 0) {
      EXPECT_DOUBLE_EQ(closeDialog->lastPrice, c.price) << c.name << ": the closing side's market price";
      EXPECT_FALSE(closeDialog->lastNoQuickClose) << c.name;
    }
  }

  // The product header cycles the name mode; another header only repaints.
  CConfig::GetInstance()->SetSymbolNameMode(0);
  // Row 0 is the header. From mode 0 the click leads to mode 2, and the click on column 3 must
  // leave it there.
  p.OnPositionClick(0, 0);
  EXPECT_EQ(CConfig::GetInstance()->GetSymbolNameMode(), 2);
  p.OnPositionClick(0, 3);
  EXPECT_EQ(CConfig::GetInstance()->GetSymbolNameMode(), 2);
}

TEST_F(IndentPositionsTest, PicturesOfThePositionsPageInBothSkins) {
  for (int light : {0, 1}) {
    // The theme is set before the panel opens, and the panel is closed at the end of the pass, so
    // each picture comes from a window built in its own skin.
    SetTheme(light);
    CDlgIndent& p = Open();
    p.m_bExpanded = 0;
    p.ShowPositionsPage();
    p.LayoutControls();
    // The store outlives the panel. The second pass files the same ids again, so the records of
    // the first have to go beforehand.
    Store().RemovePositionEntry(u"1");
    Store().RemovePositionEntry(u"2");
    Store().RemovePositionEntry(u"3");
    p.InsertChiCangList(AddPosition(1, 1, 1840.0, 0, 0, 105.0));              // gaining
    p.InsertChiCangList(AddPosition(2, 2, 1845.0, 0, 1800.0, -60.0));         // losing
    // A buy closing at 1850.50 has its stop-loss 1.50 away, 15 points, and its take-profit 49.50
    // away, 495 points. As the newest it is in row 1, where the colours are read.
    p.InsertChiCangList(AddPosition(3, 1, 1850.0, 1849.0, 1900.0, 5.0));      // stop-loss 15 points away
    p.UpdateTabCaptions();
    EXPECT_EQ(Colour(1, 5), kPositionsOrange);
    EXPECT_EQ(Colour(1, 6), PaletteEntry(98)) << "a level far away keeps the row's colour, readable in both skins";
    const std::string name = std::string(VRM2_TEST_OUTPUT_DIR "/tradepanels/positions-") + (light ? "light" : "dark") + ".png";
    const QImage image = RenderWindow(p.m_hWnd);
    ASSERT_FALSE(image.isNull());
    image.save(QString::fromStdString(name));
    panel.reset();
  }
}

// The summary gives way to the positions list: in a panel too narrow for both it folds away (the
// bar offers to expand again) and the list shows a position's floating profit without scrolling;
// a wide panel shows both. A list narrower than its columns scrolls sideways with the bar under it.
TEST_F(IndentPositionsTest, ANarrowPanelFoldsTheSummaryAndItsListsScrollSideways) {
  CDlgIndent& p = Open();
  p.InsertChiCangList(AddPosition(1, 1, 1850.0));
  // The message toggles, so it is sent only when the panel is folded. Sent regardless, it could
  // fold a panel that was already expanded.
  if (!p.m_bExpanded) p.SendMessage(CDlgIndent::kMsgExpand, 0, 0);
  ASSERT_EQ(p.m_bExpanded, 1);
  const auto resize = [&](int width) {
    CRect r;
    p.GetWindowRect(&r);
    p.SetWindowPos(nullptr, 0, 0, width, r.Height(), SWP_NOMOVE | SWP_NOZORDER);
  };
  // Whether the grid shows the whole of a cell of the position's row.
  const auto wholeCell = [](CtrlDll::CGridCtrl2& grid, int column) {
    RECT cell{};
    CRect client;
    grid.GetClientRect(&client);
    return grid.GetCellRect(1, column, &cell) && cell.left >= client.left && cell.right <= client.right;
  };
  // The columns up to the floating profit, by the grid's own widths; the panel around the list
  // takes the account column (240), the list's margins (20), the bar of the folded summary (30)
  // and the list's vertical bar and frame (20).
  int through = 0;
  for (int c = 0; c <= CDlgIndent::kPositionsProfitColumn; ++c) through += p.m_gridPositions.GetColumnWidth(c);
  const int fits = through + 240 + 20 + 30 + 20;
  struct Case {
    int width;
    bool summary;
    const char16_t* mark;
  };
  // The panel was expanded above, so at the first width it is the lack of room that hides the
  // summary. With 500 more pixels it comes back without another press.
  const Case cases[] = {{fits, false, u"《"}, {fits + 500, true, u"》"}};
  for (const Case& c : cases) {
    resize(c.width);
    EXPECT_EQ(p.m_gridSummary[0].IsWindowVisible() != FALSE, c.summary) << c.width;
    EXPECT_TRUE(wholeCell(p.m_gridPositions, CDlgIndent::kPositionsProfitColumn)) << c.width << ": the floating profit";
    CString caption;
    p.m_btnExpand.GetWindowText(caption);
    EXPECT_EQ(caption.Right(1), CString(c.mark)) << c.width;
  }

  // Narrower than its columns: the bar under the list carries the list's width; paging right
  // and then to the end brings the last column into view.
  resize(fits - 200);
  ASSERT_TRUE(p.m_hbarLists.IsWindowVisible());
  CRect grid, bar;
  p.m_gridPositions.GetWindowRect(&grid);
  p.m_hbarLists.GetWindowRect(&bar);
  EXPECT_EQ(bar.top, grid.bottom);
  EXPECT_EQ(bar.Width(), grid.Width());
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  p.m_hbarLists.GetScrollInfo(&info);
  // A scroll bar stops at nMax - nPage + 1, and the page here is the list's full width, frame and
  // vertical bar included. If the range equalled the columns' width, the end position would leave
  // that much of the last column hidden, so the range has to be larger.
  EXPECT_GT(info.nMax + 1, p.m_gridPositions.GetVirtualWidth());
  EXPECT_EQ(int(info.nPage), grid.Width());
  const int last = p.m_gridPositions.GetColumnCount() - 1;
  EXPECT_FALSE(wholeCell(p.m_gridPositions, last));
  // Windows reports a scroll bar control to its parent with the bar's handle in lParam, and the
  // test sends the message in the same form.
  p.SendMessage(WM_HSCROLL, SB_PAGERIGHT, LPARAM(p.m_hbarLists.m_hWnd));
  EXPECT_GT(p.m_gridPositions.hScrollPos, 0);
  // The grid and the bar each keep a position, and the two must stay in step.
  EXPECT_EQ(p.m_gridPositions.hScrollPos, p.m_hbarLists.GetScrollPos());
  p.SendMessage(WM_HSCROLL, SB_RIGHT, LPARAM(p.m_hbarLists.m_hWnd));
  EXPECT_TRUE(wholeCell(p.m_gridPositions, last));

  // The messages list's three columns fit: no bar on its page.
  p.ShowMessagesPage();
  EXPECT_FALSE(p.m_hbarLists.IsWindowVisible());
}

TEST_F(IndentPositionsTest, TheExpandButtonTogglesTheSummariesAndTheLastPositionGoneCollapsesThem) {
  // A wide panel is needed because a narrow one keeps the summary folded even when the panel is
  // expanded.
  CDlgIndent& p = OpenWide();
  auto summaryShown = [&](int index) { return p.m_gridSummary[index].IsWindowVisible() != FALSE; };
  // From collapsed: 0x608 shows the positions page's summary beside the list.
  if (p.m_bExpanded) p.SendMessage(CDlgIndent::kMsgExpand, 0, 0);
  ASSERT_EQ(p.m_bExpanded, 0);
  EXPECT_FALSE(summaryShown(0));
  // The list's rectangle while the summary is folded. It is the larger of the two, since the
  // summary takes its room from the list.
  const CRect narrow = [&] {
    CRect r;
    p.m_gridPositions.GetWindowRect(&r);
    return r;
  }();
  p.SendMessage(CDlgIndent::kMsgExpand, 0, 0);
  EXPECT_EQ(p.m_bExpanded, 1);
  // The state is also kept in the configuration, which has to follow each toggle and the automatic
  // collapse further down.
  EXPECT_EQ(CConfig::GetInstance()->GetOrderPanelExpanded(), 1);
  EXPECT_TRUE(summaryShown(0));
  EXPECT_FALSE(summaryShown(3)) << "the profit summary only on its page";
  CRect wide;
  p.m_gridPositions.GetWindowRect(&wide);
  EXPECT_LT(wide.Width(), narrow.Width()) << "the list makes room for the summary";
  p.SendMessage(CDlgIndent::kMsgExpand, 0, 0);
  EXPECT_EQ(CConfig::GetInstance()->GetOrderPanelExpanded(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(summaryShown(i)) << i;

  // Expanded with a position; its removal (the last) collapses and resets the copy.
  p.InsertChiCangList(AddPosition(1, 1, 1850.0));
  p.SendMessage(CDlgIndent::kMsgExpand, 0, 0);
  ASSERT_TRUE(summaryShown(0));
  p.InsertChiCangList(AddPosition(2, 1, 1850.0));
  p.RemoveChiCangList(*Store().FindPositionEntry(u"1"));
  EXPECT_EQ(p.m_bExpanded, 1) << "a position is left";
  p.RemoveChiCangList(*Store().FindPositionEntry(u"2"));
  EXPECT_EQ(p.m_bExpanded, 0);
  EXPECT_EQ(CConfig::GetInstance()->GetOrderPanelExpanded(), 0);
  EXPECT_FALSE(summaryShown(0));
  // The collapse has set the state back to 0, so a single press expands again. Had only the
  // windows been hidden, this press would have folded a panel that already looked folded.
  p.SendMessage(CDlgIndent::kMsgExpand, 0, 0);
  EXPECT_EQ(p.m_bExpanded, 1) << "the next press expands";
}

TEST_F(IndentPositionsTest, ThePanelRegistersOneQuoteReferencePerShownRowAndGivesThemBack) {
  constexpr int kCode = 0x313031;
  // The code must be in the product before the first insertion, as the rows register their quotes
  // under it.
  product->codeId = kCode;
  CSubscribeRegistry& registry = CDataInterface::GetInstance()->GetRegistry();
  // The registry belongs to a shared instance and may already count this code, so the checks below
  // compare with this starting value.
  const int before = registry.GetCount(kCode);
  CDlgIndent& p = Open();
  p.InsertChiCangList(AddPosition(1, 1, 1850.0));
  p.InsertChiCangList(AddPosition(2, 2, 1850.0));
  // Two rows of one product give the code twice. Duplicates are kept so that the list matches the
  // number of references held.
  EXPECT_EQ(p.m_positionCodes, (std::vector<int>{kCode, kCode}));
  EXPECT_EQ(registry.GetCount(kCode), before + 2) << "a reference per row";
  const std::vector<int> sent = registry.GetLastSent();
  EXPECT_TRUE(std::find(sent.begin(), sent.end(), kCode) != sent.end()) << "subscribed";

  // Pending orders: on their page, or asked for with flag 1; gone with their last row.
  VRM2_DATA_ORDER order;
  order.id = 30, order.direction = 1, order.type = 2, order.volume = 0.1, order.price = 1800, order.symbol = u"XAUUSD";
  Store().AddOrder(&order);
  p.AddPendingOrderRow(order);
  EXPECT_EQ(p.m_pendingCodes, (std::vector<int>{kCode}));
  // Two positions and one pending order on the same code make three references.
  EXPECT_EQ(registry.GetCount(kCode), before + 3);
  p.ShowPendingOrdersPage();
  // A position removed while the pending page shows still refreshes the positions' codes.
  p.RemoveChiCangList(*Store().FindPositionEntry(u"1"));
  EXPECT_EQ(p.m_positionCodes, (std::vector<int>{kCode}));
  p.RemovePendingOrderRow(order);
  EXPECT_TRUE(p.m_pendingCodes.empty());
  // The first position and the pending order are gone, and the reference of position 2 remains.
  EXPECT_EQ(registry.GetCount(kCode), before + 1);
  // A second pass over the same rows changes no count.
  p.SubscribePanelQuotes(0);
  p.SubscribePanelQuotes(1);
  EXPECT_EQ(registry.GetCount(kCode), before + 1);
  // This destroys the panel, so `p` must not be used after it. The registry is a separate object
  // and can still be asked.
  panel.reset();
  EXPECT_EQ(registry.GetCount(kCode), before) << "the closed panel gives its references back";
}
