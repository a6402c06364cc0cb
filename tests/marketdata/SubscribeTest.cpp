/*
 * Checks which market codes are subscribed: how a cross currency pair brings in the USD pair of
 * its profit currency, and how CDataInterface turns counted watch codes into the lists sent to the
 * quote library. The steps change the registry, and SubscribeMarket sends its active codes, those
 * with a count above 0, in ascending order and at most 128 at a time, then keeps the whole set as
 * last sent. The fake quote library records these lists as calls of slot 13. Expansion looks
 * products up in the shared CTradeData model, which the fixture fills before each test and empties
 * after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "MarketTestSupport.h"
#include "trading/DeferredFree.h"
#include "trading/TradeDataTestAccess.h"

namespace {

using SubscribeCodes = std::vector<int>;

// Packs up to three characters into a code, the first in the lowest byte: "EUG" is 0x475545, "UJP"
// 0x504A55 and "GBU" 0x554247. The cast to BYTE keeps a negative char from setting the higher
// bytes.
int Pack(const char* source) {
  int code = 0;
  for (int i = 0; i < 3 && source[i]; ++i) code |= int(BYTE(source[i])) << (8 * i);
  return code;
}

// Products of the trading store as the tests need them: a cross pair, its USD pair and a USD
// pair whose base is USD.
class SubscribeTest : public MarketDataTest {
 protected:
  struct Product {
    const char* source;
    const char16_t* display;
    const char16_t* name2;
    const char16_t* base;
    const char16_t* profit;
    BYTE type;
  };

  void SetUp() override {
    MarketDataTest::SetUp();
    vclock::SetTestClock(1'700'000'000'000);
    const Product products[] = {
        {"EUG", u"EURGBP", u"EURGBP", u"EUR", u"GBP", 0},   // cross: GBPUSD converts it
        {"GBU", u"GBPUSD", u"GBPUSD", u"GBP", u"USD", 0},
        {"UJP", u"USDJPY", u"USDJPY", u"USD", u"JPY", 0},   // base USD: nothing to add
        {"CHJ", u"CHFJPY", u"CHFJPY", u"CHF", u"JPY", 0},   // cross: USDJPY converts it
        {"XX1", u"EURAUD", u"EURAUD", u"EUR", u"AUD", 0},   // cross without a USD pair
        {"XX2", u"AUDNZD", u"AUDNZD", u"AUD", u"NZD", 2},   // type 2: never expanded
        {"XX3", u"GOLDX", u"GOLDXY1", u"XAU", u"EUR", 0},   // second name of 7 letters
    };
    // Sized once before the loop, because each entry keeps a pointer into this vector and a later
    // growth would move the symbols.
    symbols_.resize(std::size(products));
    CScopedLock lock(TradeDataTestAccess::ModelLock(*CTradeData::GetInstance()));
    auto& model = TradeDataTestAccess::Get(*CTradeData::GetInstance());
    for (std::size_t i = 0; i < std::size(products); ++i) {
      const Product& p = products[i];
      VRM2_DATA_SYMBOL& s = symbols_[i];
      s.Name2 = p.name2;
      s.strBaseCurrency_ = p.base;
      s.strProfitCurrency_ = p.profit;
      s.type = p.type;
      s.DipName = p.display;
      // The model holds the entry under both its source and its display name, so one object is
      // reached through two maps. TearDown removes it through ClearProducts.
      auto* entry = new ProductEntry;
      entry->source = p.source;
      entry->displayName = p.display;
      entry->symbol = &s;
      entry->codeId = DWORD(Pack(p.source));
      model.productsBySource[entry->source] = entry;
      model.productsByName[entry->displayName] = entry;
    }
  }
  void TearDown() override {
    CTradeData::GetInstance()->ClearProducts();
    // The test clock is moved on before the purge so that the frees put off by ClearProducts have
    // come due, while symbols_ still exists.
    vclock::Advance(600'000);
    PurgeDeferredFrees();
    MarketDataTest::TearDown();
  }

  std::vector<VRM2_DATA_SYMBOL> symbols_;
};

// The USD pair is found in either direction: GBP gives GBPUSD, JPY gives USDJPY. Nothing is added
// when one side of the pair is already USD, when no USD pair of the profit currency is held, or
// when the code is unknown.
TEST_F(SubscribeTest, CrossPairsExpandToTheirUsdPair) {
  struct Case {
    const char* source;
    SubscribeCodes want;
  };
  const Case cases[] = {
      {"EUG", {Pack("GBU")}}, {"CHJ", {Pack("UJP")}}, {"UJP", {}}, {"GBU", {}},
      {"XX1", {}},            {"XX2", {}},            {"XX3", {}}, {"???", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(GetUsdPairCodes(Pack(c.source)), c.want) << c.source;
}

TEST_F(SubscribeTest, TheRegistryDecidesWhatIsSent) {
  // A step of a row acts on the data interface; each row then expects the lists sent (in order)
  // and what the registry holds.
  struct Row {
    const char* what;
    std::function<void(CDataInterface&)> steps;
    std::vector<SubscribeCodes> sent;
    SubscribeCodes active;
    SubscribeCodes lastSent;
  };
  SubscribeCodes hundredThirty(130);
  std::iota(hundredThirty.begin(), hundredThirty.end(), 1);
  const SubscribeCodes lowest128(hundredThirty.begin(), hundredThirty.begin() + 128);
  const int eug = Pack("EUG"), gbu = Pack("GBU"), ujp = Pack("UJP");
  const Row rows[] = {
      {"an unchanged registry is sent once",
       [](CDataInterface& di) {
         // Added as 5 then 3 but sent as {3, 5}: the list follows the codes, not the order of the
         // calls.
         di.AddWatchCode(5);
         di.AddWatchCode(3);
         di.SubscribeMarket(true);
         di.SubscribeMarket(true);
       },
       {{3, 5}}, {3, 5}, {3, 5}},
      {"without onlyIfChanged it is sent again",
       [](CDataInterface& di) {
         di.AddWatchCode(5);
         di.SubscribeMarket(true);
         di.SubscribeMarket(false);
       },
       {{5}, {5}}, {5}, {5}},
      {"130 codes send the 128 lowest and count all 130 as sent",
       [&](CDataInterface& di) {
         // Codes 129 and 130 are left out of the list but still count as sent. Otherwise the
         // second call would see a difference and send the same 128 again.
         di.GetRegistry().Add(false, hundredThirty);
         di.SubscribeMarket(true);
         di.SubscribeMarket(true);
       },
       {lowest128}, hundredThirty, hundredThirty},
      {"a code removed without being added stays at 0 and is not sent",
       [](CDataInterface& di) {
         // The removal leaves an entry with count 0, which Contains finds but which is not active,
         // so even an unconditional SubscribeMarket has nothing to send.
         di.RemoveWatchCode(55, false);
         EXPECT_TRUE(di.GetRegistry().Contains(55));
         EXPECT_EQ(di.GetRegistry().GetCount(55), 0);
         EXPECT_EQ(di.SubscribeMarket(false), 0);
       },
       {}, {}, {}},
      {"a count never falls below 0",
       [](CDataInterface& di) {
         // The count goes 1, 0, 0, 1. Had the second removal taken it to -1, the last add would
         // only reach 0 and code 8 would not be sent.
         di.AddWatchCode(8);
         di.RemoveWatchCode(8, false);
         di.RemoveWatchCode(8, false);
         di.AddWatchCode(8);
         di.SubscribeMarket(true);
       },
       {{8}}, {8}, {8}},
      {"ids of 0 and below are ignored",
       [](CDataInterface& di) {
         di.GetRegistry().Add(false, {0, -3, 9});
         EXPECT_FALSE(di.GetRegistry().Contains(0));
         EXPECT_FALSE(di.GetRegistry().Contains(-3));
         di.SubscribeMarket(true);
       },
       {{9}}, {9}, {9}},
      {"expansion adds GBPUSD for EURGBP and nothing for USDJPY",
       [&](CDataInterface& di) {
         // The first argument asks for expansion. GBPUSD comes last because the list is sorted by
         // packed code: 0x475545, 0x504A55, 0x554247.
         di.GetRegistry().Add(true, {eug, ujp});
         di.SubscribeMarket(true);
       },
       {{eug, ujp, gbu}}, {eug, ujp, gbu}, {eug, ujp, gbu}},
      {"AddWatchCode does not expand",
       [&](CDataInterface& di) {
         di.AddWatchCode(eug);
         di.SubscribeMarket(true);
       },
       {{eug}}, {eug}, {eug}},
      {"ReplaceWatchCode sends once",
       [](CDataInterface& di) {
         di.AddWatchCode(20);
         di.SubscribeMarket(true);
         // No SubscribeMarket follows: the replacement sends by itself, and once, so no list
         // holding both codes or neither goes out in between.
         di.ReplaceWatchCode(20, 21, false);
       },
       {{20}, {21}}, {21}, {21}},
      {"a changed set of the same size is sent",
       [](CDataInterface& di) {
         // Both sets hold two codes, so comparing sizes would miss the change from {1, 2} to {1,
         // 3}.
         di.GetRegistry().Add(false, {1, 2});
         di.SubscribeMarket(true);
         di.GetRegistry().Remove(false, {2});
         di.GetRegistry().Add(false, {3});
         di.SubscribeMarket(true);
       },
       {{1, 2}, {1, 3}}, {1, 3}, {1, 3}},
  };
  for (const Row& r : rows) {
    CDataInterface di;
    di.BindLibraries(&FakeKDataLibrary::CandleEntry, &FakeKDataLibrary::QuoteEntry, {});
    // Drops the calls made while binding, so that only those of the row's steps are compared.
    FakeKDataLibrary::ResetBoth();
    r.steps(di);
    std::vector<SubscribeCodes> sent;
    for (const auto& call : FakeKDataLibrary::Quote().CallsOf(13)) {
      sent.push_back(call.codes);
      EXPECT_EQ(call.tail, SubscribeCodes(128 - call.codes.size(), 0)) << r.what;  // the unused codes are 0
    }
    EXPECT_EQ(sent, r.sent) << r.what;
    EXPECT_EQ(di.GetRegistry().GetActiveCodes(), r.active) << r.what;
    EXPECT_EQ(di.GetRegistry().GetLastSent(), r.lastSent) << r.what;
    di.InformExit();
  }
}

TEST_F(SubscribeTest, SubscribeReturnsTheLibrarysResultOrZeroWhenNothingIsSent) {
  CDataInterface* di = BindFakes();
  // With the library answering 4, a return of 0 can only mean that no call was made: first because
  // nothing is active, later because the set is unchanged.
  FakeKDataLibrary::Quote().result = 4;
  EXPECT_EQ(di->SubscribeMarket(true), 0);  // nothing active
  di->AddWatchCode(3);
  EXPECT_EQ(di->SubscribeMarket(true), 4);
  EXPECT_EQ(di->SubscribeMarket(true), 0);
  EXPECT_EQ(di->ReplaceWatchCode(3, 4, false), 4);
}

}  // namespace
