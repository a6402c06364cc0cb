// The trading store's session collections: positions and display entries, deals, orders,
// requests, holidays, trade times, margin levels, the account records; the margin of an order.
#include <atomic>
#include <thread>

#include "ProductsKit.h"
#include "fakes/RecordingWindow.h"
#include "marketdata/DeepReportData.h"
#include "support/MessageLoop.h"

namespace {

// Allocates an entry that the store owns once it is added. The key is the id as unsigned decimal
// text, which is how FindPositionEntry looks it up. Direction 1 is a buy and 2 a sell; rate is the
// held position's value per lot used by the margin calculation.
VRM2_CHICANG_INDENT* Entry(DWORD id, const char* symbol, BYTE direction, double volume, double rate = 0) {
  auto* e = new VRM2_CHICANG_INDENT;
  e->key = FormatString(u"%u", id);
  e->symbol = symbol;
  e->direction = direction;
  e->volume = volume;
  e->marginUsdRate = rate;
  return e;
}

_st_Data2_Pos Position(DWORD id, double volume = 1) {
  _st_Data2_Pos p;
  p.PositionId = id;
  p.volume = volume;
  p.symbol = u"XAUUSD";
  return p;
}

TEST_F(ProductsTest, PositionsAndTheirDisplayEntries) {
  std::map<DWORD, _st_Data2_Pos> copies;
  EXPECT_FALSE(Store().CopyPositions(&copies)) << "no positions";

  // The second record with id 12 is refused and its volume of 9 is dropped, so three of the four
  // remain. 4294967295 is the largest DWORD and would break if an id passed through a signed
  // number.
  const struct {
    DWORD id;
    double volume;
    bool stored;
  } adds[] = {{12, 1, true}, {4294967295u, 2, true}, {12, 9, false}, {7, 3, true}};
  for (const auto& a : adds) EXPECT_EQ(Store().AddPosition(Position(a.id, a.volume)), a.stored) << a.id;
  EXPECT_NE(Log().find("Error pos info, posid existed, id:12"), std::string::npos);
  ASSERT_TRUE(Store().CopyPositions(&copies));
  EXPECT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[12].volume, 1) << "the first record stays";

  // "-1" must not be found although 4294967295 is present: read as a signed number and cast to
  // DWORD, it would give just that id.
  const struct {
    const char16_t* text;
    bool found;
    DWORD id;
  } texts[] = {{u"12", true, 12}, {u"4294967295", true, 4294967295u}, {u"-1", false, 0}, {u"8", false, 0}};
  for (const auto& t : texts) {
    _st_Data2_Pos found;
    EXPECT_EQ(Store().FindPositionByText(t.text, &found), t.found) << CString(t.text).ToUtf8();
    if (t.found) { EXPECT_EQ(found.PositionId, t.id); }
  }
  EXPECT_TRUE(Store().ReplacePosition(7, Position(7, 0.5)));
  EXPECT_FALSE(Store().ReplacePosition(8, Position(8)));
  // The map is a copy, so it has to be fetched again before the replaced volume of 0.5 can be seen
  // in it.
  Store().CopyPositions(&copies);
  EXPECT_EQ(copies[7].volume, 0.5);
  EXPECT_TRUE(Store().RemovePosition(7));
  EXPECT_FALSE(Store().RemovePosition(7));

  // Display entries: linked into the product's list when the product is known.
  Load(Symbol(1, u"XAUUSD", u"101"));
  ProductEntry* gold = Store().FindProduct("XAUUSD");
  VRM2_CHICANG_INDENT* linked = Entry(12, "XAUUSD", 1, 1.0);
  // Entry 12 is given its product and entry 13 is not, so the product's list holds one entry after
  // both are added.
  linked->product = gold;
  linked->usdPairValue = 77;
  EXPECT_TRUE(Store().AddPositionEntry(linked));
  EXPECT_TRUE(Store().AddPositionEntry(Entry(13, "XAUUSD", 2, 2.0)));
  EXPECT_EQ(gold->positions.size(), 1u);
  EXPECT_EQ(Store().FindPositionEntry(u"12"), linked);

  // A key already present: the stored entry takes the figures, the new record is freed.
  VRM2_CHICANG_INDENT* again = Entry(12, "OTHER", 2, 5.0);
  again->profit = 9;
  EXPECT_FALSE(Store().AddPositionEntry(again));
  EXPECT_EQ(Store().FindPositionEntry(u"12"), linked);
  // The stored object keeps its address and symbol and takes over the figures: the volume goes
  // from 1.0 to 5.0, while "OTHER" is ignored. Pointers to the entry held elsewhere, such as in
  // the product's list, therefore stay valid.
  EXPECT_EQ(linked->volume, 5.0);
  EXPECT_EQ(linked->symbol, "XAUUSD");

  // Starts as a copy, then changes everything. Symbol, product and usdPairValue belong to the
  // stored entry and must survive the update; the eleven figures compared below must all arrive.
  VRM2_CHICANG_INDENT update = *linked;
  update.symbol = "CHANGED";
  update.usdPairValue = 1;
  update.product = nullptr;
  update.volume = 0.3, update.margin = 1, update.commission = 2, update.openTime = 3, update.openPrice = 4;
  update.swap = 5, update.direction = 2, update.profit = 6, update.total = 7, update.stopLoss = 8, update.takeProfit = 9;
  EXPECT_TRUE(Store().UpdatePositionEntry(update));
  const VRM2_CHICANG_INDENT& e = *Store().FindPositionEntry(u"12");
  EXPECT_EQ((std::vector<double>{e.volume, e.margin, e.commission, double(e.openTime), e.openPrice, e.swap,
                                 double(e.direction), e.profit, e.total, e.stopLoss, e.takeProfit}),
            (std::vector<double>{0.3, 1, 2, 3, 4, 5, 2, 6, 7, 8, 9}));
  EXPECT_EQ(e.symbol, "XAUUSD");
  EXPECT_EQ(e.usdPairValue, 77u);
  EXPECT_EQ(e.product, gold);
  EXPECT_FALSE(Store().UpdatePositionEntry(*Entry(99, "X", 1, 1)));

  // Entries without a product get it once the products are known.
  Store().AttachPositionProducts();
  // The product is found by the entry's symbol. Attaching sets the pointer but does not put entry
  // 13 into the product's list, which is why the list is empty once entry 12 is removed.
  EXPECT_EQ(Store().FindPositionEntry(u"13")->product, gold);
  Store().RemovePositionEntry(u"12");
  EXPECT_EQ(Store().FindPositionEntry(u"12"), nullptr);
  EXPECT_TRUE(gold->positions.empty()) << "unlinked from its product";
}

// The collections treat a repeated id differently. Deals and orders report that nothing was added
// but take the new contents, while a request keeps the kind it was first registered with.
TEST_F(ProductsTest, DealsOrdersAndRequests) {
  VRM2_DATA_DEAL deal;
  deal.id = 5;
  deal.Profit = 1;
  EXPECT_TRUE(Store().AddDeal(deal));
  deal.Profit = 2;
  EXPECT_FALSE(Store().AddDeal(deal));
  {
    // The model is read directly here, past the store's own methods, so its lock must be held. The
    // block releases it before the order calls below.
    CScopedLock lock(TradeDataTestAccess::ModelLock(Store()));
    auto& model = TradeDataTestAccess::Get(Store());
    ASSERT_EQ(model.deals.size(), 1u);
    ASSERT_EQ(model.dealList.size(), 1u);
    EXPECT_EQ(model.dealList.front()->Profit, 2) << "one record, the second contents";
  }

  VRM2_DATA_ORDER order;
  order.id = 8;
  order.price = 1;
  EXPECT_EQ(Store().AddOrder(&order), 1);
  order.price = 2;
  EXPECT_EQ(Store().AddOrder(&order), 0);
  EXPECT_EQ(Store().AddOrder(nullptr), 0);
  ASSERT_TRUE(Store().FindOrder(8));
  EXPECT_EQ(Store().FindOrder(8)->price, 2);
  EXPECT_EQ(Store().CopyOrders().size(), 1u);
  Store().RemoveOrder(8);
  EXPECT_EQ(Store().FindOrder(8), nullptr);

  Store().RegisterRequest(41, 1);
  Store().RegisterRequest(41, 5);
  ASSERT_TRUE(Store().FindRequest(41));
  EXPECT_EQ(*Store().FindRequest(41), 1) << "the first kind stays";
  Store().RemoveRequest(41);
  EXPECT_EQ(Store().FindRequest(41), nullptr);
  // The request is already gone, so this second removal must pass without effect.
  Store().RemoveRequest(41);
}

TEST_F(ProductsTest, HolidaysAndTradeTimes) {
  RecordingWindow depth;
  CDeepReportData::GetInstance()->AddWnd(depth.hwnd);
  VRM2_HOLIDAY_INFO holiday;
  holiday.ID = 3;
  holiday.name = u"XAUUSD";
  Store().AddHoliday(holiday);
  // The notice to the depth window is a posted message, so the queue has to be emptied before its
  // absence or presence means anything.
  PumpMessages();
  EXPECT_TRUE(depth.Of(0x401).empty()) << "a new holiday is only added";
  holiday.name = u"XAUUSD,XAGUSD";
  Store().AddHoliday(holiday);
  PumpMessages();
  ASSERT_EQ(depth.Of(0x401).size(), 1u);
  EXPECT_EQ(depth.Of(0x401)[0].wParam, 36u);
  // The holiday's name is a comma-separated list of symbols, and XAGUSD is found as its second
  // part.
  EXPECT_EQ(Store().CopyHolidaysOfSymbol(u"XAGUSD").size(), 1u);

  // Three times of the same symbol whose StartTime equals their id, so the result shows which
  // records are left. Changing id 2 replaces it in place and removing id 1 leaves {200, 3}; the
  // unknown id 77 changes nothing.
  for (DWORD id : {1u, 2u, 3u}) {
    VRM2_TRADETIME_INFO t;
    t.ID = id;
    t.SymbolID = 9;
    t.StartTime = WORD(id);
    Store().AddTradeTime(t);
  }
  VRM2_TRADETIME_INFO changed;
  changed.ID = 2;
  changed.SymbolID = 9;
  changed.StartTime = 200;
  Store().AddTradeTime(changed);
  Store().RemoveTradeTime(1);
  Store().RemoveTradeTime(77);
  std::vector<int> starts;
  for (const auto& t : Store().CopyTradeTimesOfSymbol(9)) starts.push_back(t.StartTime);
  EXPECT_EQ(starts, (std::vector<int>{200, 3}));
  CScopedLock lock(TradeDataTestAccess::ModelLock(Store()));
  EXPECT_EQ(TradeDataTestAccess::Get(Store()).tradeTimes.size(), 2u);
}

// The maintenance margin is half the initial one, which is where MarginMaint=100.00 in the log
// line comes from for an initial 200.
VRM2_SYMBOL_MARGIN_LEVEL Level(DWORD uid, DWORD symbol, double min, double max, double init) {
  VRM2_SYMBOL_MARGIN_LEVEL l;
  l.uID = uid, l.symbolid = symbol, l.RangeMin = min, l.RangeMax = max, l.MarginInit = init, l.MarginMaint = init / 2;
  return l;
}

std::vector<DWORD> Uids(const std::vector<VRM2_SYMBOL_MARGIN_LEVEL>& levels) {
  std::vector<DWORD> out;
  for (const auto& l : levels) out.push_back(l.uID);
  return out;
}

TEST_F(ProductsTest, MarginLevels) {
  Store().SetMarginLevelList(false, {Level(3, 1, 10, 50, 200), Level(1, 1, 0, 10, 100), Level(2, 2, 0, 5, 9)});
  // uID 3 is in the store already, so this list is logged but does not change the record: RangeMin
  // stays 10 and is not overwritten with 0.
  Store().SetMarginLevelList(true, {Level(3, 1, 0, 1, 1)});
  std::vector<VRM2_SYMBOL_MARGIN_LEVEL> levels;
  Store().GetMarginLevels(1, &levels);
  EXPECT_EQ(Uids(levels), (std::vector<DWORD>{1, 3})) << "in uID order";
  EXPECT_EQ(levels[1].RangeMin, 10) << "a present uID keeps its record";
  EXPECT_NE(Log().find("【MarginLevelGetList】: finished=0, uID=3,symbolid=1,status=0,ModiTime=0,RangeMin=10.00,"
                       "rangeMax=50.00,MarginInit=200.00,MarginMaint=100.00"),
            std::string::npos);
  EXPECT_NE(Log().find("finished=1, uID=3"), std::string::npos);

  // A batch at offset 0 first drops the symbol's levels, so 1 and 3 give way to 5. Offset 1
  // continues the same transfer and adds 6. Levels of symbol 2 are not touched by either.
  const struct {
    const char* step;
    DWORD offset;
    std::vector<VRM2_SYMBOL_MARGIN_LEVEL> batch;
    std::vector<DWORD> symbolOne;
  } batches[] = {
      {"offset 0 replaces", 0, {Level(5, 1, 0, 20, 10)}, {5}},
      {"a later offset adds", 1, {Level(6, 1, 20, 40, 20)}, {5, 6}},
  };
  for (const auto& b : batches) {
    Store().BatchUpdateMarginLevels(1, b.offset, b.batch);
    levels.clear();
    Store().GetMarginLevels(1, &levels);
    EXPECT_EQ(Uids(levels), b.symbolOne) << b.step;
  }
  levels.clear();
  Store().GetMarginLevels(2, &levels);
  EXPECT_EQ(Uids(levels), (std::vector<DWORD>{2})) << "other symbols keep theirs";

  EXPECT_TRUE(Store().UpdateMarginLevel(Level(6, 1, 20, 40, 30)));
  EXPECT_FALSE(Store().UpdateMarginLevel(Level(99, 1, 0, 1, 1)));
  Store().DeleteMarginLevel(5);
  Store().RemoveSymbolMarginLevels(2);
  levels.clear();
  Store().GetMarginLevels(1, &levels);
  // Both symbols are read into one vector. That 6 alone is left shows that 5 was deleted and that
  // symbol 2 has no levels any more.
  Store().GetMarginLevels(2, &levels);
  ASSERT_EQ(Uids(levels), (std::vector<DWORD>{6}));
  EXPECT_EQ(levels[0].MarginInit, 30);
}

TEST_F(ProductsTest, MarginLevelsReadWhileTheyAreReplaced) {
  std::atomic<bool> done{false};
  std::atomic<int> torn{0};
  std::thread reader([&] {
    while (!done.load()) {
      std::vector<VRM2_SYMBOL_MARGIN_LEVEL> levels;
      Store().GetMarginLevels(1, &levels);
      // Empty is allowed because the reader may run before the first batch. After that, a size
      // other than 2 would mean it saw a batch between removal and insertion; the uIDs are new in
      // each round, so no old level is merely overwritten.
      if (!levels.empty() && levels.size() != 2) ++torn;  // a batch is replaced whole under the lock
      Store().LevelMargin(1, 20);
    }
  });
  for (int i = 0; i < 1000; ++i)
    Store().BatchUpdateMarginLevels(1, 0, {Level(DWORD(2 * i + 1), 1, 0, 10, 100), Level(DWORD(2 * i + 2), 1, 10, 50, 200)});
  // Has to be set before the join, as the reader loops until it sees the flag.
  done = true;
  reader.join();
  EXPECT_EQ(torn.load(), 0);
}

TEST_F(ProductsTest, MarginOfAnOrder) {
  VRM2_DATA_SYMBOL gold = Symbol(1, u"XAUUSD", u"101");
  gold.marginInitial = 1000;
  Load(gold);
  Load(Symbol(2, u"USDCNY", u"201"));
  // The USDCNY price is the conversion rate for accounts in CNY: 2 lots at 1000 USD are 2000, and
  // times 7.0 give 14000.
  Store().FindProduct("USDCNY")->last = 7.0;
  Store().SetMarginLevelList(true, {Level(1, 1, 0, 10, 100), Level(2, 1, 10, 50, 200)});
  const int code = int(PackCode3("101"));
  // Held: 3 lots bought (per-lot value 6.9) and 1 lot sold, which a buy does not count.
  ProductEntry* product = Store().FindProduct("XAUUSD");
  // The sold lot has a rate of 100, far from the others, so the CNY row would miss its value
  // clearly if a buy counted it. For that row the formula gives 3470 - 2070 = 1400.
  for (VRM2_CHICANG_INDENT* e : {Entry(1, "XAUUSD", 1, 3.0, 6.9), Entry(2, "XAUUSD", 2, 1.0, 100)}) {
    e->product = product;
    Store().AddPositionEntry(e);
  }
  const struct {
    const char* what;
    BYTE marginMode;
    const char16_t* currency;
    bool buy;
    double volume, margin;
  } rows[] = {
      {"below 0.001 lots", 1, u"USD", true, 0.0005, 0},
      {"fixed per lot, USD", 1, u"USD", true, 2, 2000},
      {"fixed per lot, CNY", 1, u"CNY", true, 2, 14000},
      // tiers: m(4) - m(3) = 400 - 300, in USD at rate 1
      {"tiers, USD, 3 lots held", 2, u"USD", true, 1, 100},
      // the sell side holds 1: m(3) - m(1) = 300 - 100
      {"tiers, USD, the other side", 2, u"USD", false, 2, 200},
      // r_total = (7.0 x 2 + 6.9 x 3) / 5 = 6.94, r_held = 6.9: 6.94 x 500 - 6.9 x 300
      {"tiers, CNY, 3 lots held", 2, u"CNY", true, 2, 1400},
  };
  for (const auto& row : rows) {
    VRM2_GROUP_INFO group;
    group.marginMode = row.marginMode;
    group.Currency = row.currency;
    Store().SetGroupInfo(group);
    EXPECT_NEAR(Store().CalcMargin(code, row.buy, row.volume), row.margin, 1e-6) << row.what;
  }
  EXPECT_EQ(Store().CalcMargin(int(PackCode3("999")), true, 1), 0) << "no product";

  // Each part of the volume is charged at the rate of its tier: 20 lots are 10 x 100 + 10 x 200 =
  // 3000. Volume above the last tier goes on at that tier's rate, so 60 lots are 9000 + 10 x 200 =
  // 11000.
  const struct {
    double volume, margin;
  } tiers[] = {{0, 0}, {5, 500}, {10, 1000}, {20, 3000}, {50, 9000}, {60, 11000}};
  for (const auto& t : tiers) EXPECT_DOUBLE_EQ(Store().LevelMargin(1, t.volume), t.margin) << t.volume;

  // More than 100 tiers: 100 contributions are summed.
  std::vector<VRM2_SYMBOL_MARGIN_LEVEL> many;
  // Every tier is one lot wide at a rate of 1 and so adds 1. All 150 would give 150; the limit
  // shows as 100.
  for (DWORD i = 0; i < 150; ++i) many.push_back(Level(100 + i, 7, i, i + 1, 1));
  Store().SetMarginLevelList(true, many);
  EXPECT_DOUBLE_EQ(Store().LevelMargin(7, 150), 100);
}

TEST_F(ProductsTest, AccountRecordsAndToken) {
  VRM2_ACCOUNT_INFO a;
  a.AccID = 80001, a.GroupID = 3, a.Balance = 1;
  VRM2_ACCOUNT_INFO b;
  b.AccID = 80002, b.Balance = 2;
  Store().SetCurrentAccount(a);
  Store().SetAccountList({a, b});
  EXPECT_EQ(Store().GetAccountGroupId(), 3u);
  // HasAccount answers with the account id itself and with 0 for an unknown one, so its result is
  // not a plain yes or no.
  EXPECT_EQ(Store().HasAccount(80002), 80002u);
  EXPECT_EQ(Store().HasAccount(80003), 0u);
  b.Balance = 20;
  // 80002 is in the list but is not the current account, so the update is refused here and the
  // current record keeps its values. The list has its own update, which the next call uses.
  EXPECT_FALSE(Store().UpdateCurrentAccount(b));
  Store().UpdateAccountInList(b);
  EXPECT_EQ(Store().GetAccountList()[1].Balance, 20);
  a.Balance = 10;
  EXPECT_TRUE(Store().UpdateCurrentAccount(a));
  EXPECT_EQ(Store().GetCurrentAccount().Balance, 10);
  Store().SetLoginToken(u"token");
  EXPECT_EQ(Store().GetLoginToken(), CString(u"token"));
}

}  // namespace
