/*
 * Races threads against the trading store. In one test a reader thread copies products, trade
 * times and holidays while the main thread rebuilds them generation by generation; in the other,
 * four threads use the shared instance while the main thread fills it and tears it down. Each
 * rebuild stamps its generation into several fields of a record, so a reader recognises a mixed
 * copy without knowing which generation it met.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "TradeDataTestAccess.h"
#include "platform/win/Clock.h"
#include "trading/DeferredFree.h"

namespace {

using TradeDataThreadsA = TradeDataTestAccess;

class TradeDataThreads : public ::testing::Test {
 protected:
  void SetUp() override { vclock::SetTestClock(1'700'000'000'000); }
  void TearDown() override {
    // Moves test time on from 1.7e12 to 2.0e12 first, so that frees deferred during the test are
    // long past when the purge runs.
    vclock::SetTestClock(2'000'000'000'000);
    PurgeDeferredFrees();
    vclock::UseRealClock();
  }
};

constexpr int kProducts = 8;

// Generation g of the test's data: every field of a record names its index and generation, so
// a reader can tell a whole copy from a torn one.
void Refill(CTradeData& store, const std::vector<VRM2_DATA_SYMBOL>& symbols, int g) {
  // These two calls come before the lock below, so a reader may meet an empty collection in
  // between; a failed lookup therefore never counts as torn.
  store.ClearProducts();
  store.ClearHolidays();
  CScopedLock lock(TradeDataThreadsA::ModelLock(store));
  TradeDataThreadsA::Model& m = TradeDataThreadsA::Get(store);
  for (auto* t : m.tradeTimeList) delete t;
  m.tradeTimeList.clear();
  m.tradeTimes.clear();
  for (int i = 0; i < kProducts; ++i) {
    // One entry goes into both maps. For i = 3 and g = 5 it has source "S3", name "S3/5" and
    // codeId 5.
    auto* p = new ProductEntry;
    p->source = "S" + std::to_string(i);
    p->name = p->source + "/" + std::to_string(g);
    p->displayName = CString(("D" + std::to_string(i)).c_str());
    p->codeId = DWORD(g);
    p->symbol = const_cast<VRM2_DATA_SYMBOL*>(&symbols[i]);
    m.productsBySource[p->source] = p;
    m.productsByName[p->displayName] = p;

    auto* h = new VRM2_HOLIDAY_INFO;
    h->ID = DWORD(i);
    h->FromTime = g;
    h->ToTime = g;
    h->name = CString(("D" + std::to_string(i) + ",X").c_str());
    m.holidays[h->ID] = h;
    m.holidayList.push_back(h);

    auto* t = new VRM2_TRADETIME_INFO;
    t->ID = DWORD(i);
    t->SymbolID = DWORD(i);
    t->StartTime = WORD(g % 1440);
    t->EndTime = WORD(g % 1440);
    m.tradeTimes[t->ID] = t;
    m.tradeTimeList.push_back(t);
  }
}

TEST_F(TradeDataThreads, MarketDataReadsWhileTheUiThreadRefills) {
  CTradeData store;
  const ITradeDataReader& reader = store;
  std::vector<VRM2_DATA_SYMBOL> symbols(kProducts);
  for (int i = 0; i < kProducts; ++i) symbols[i].id = DWORD(i), symbols[i].Digits = BYTE(i);
  Refill(store, symbols, 0);

  std::atomic<bool> done{false};
  std::atomic<int> torn{0}, found{0}, rounds{0};
  std::thread marketData([&] {
    for (int round = 0; !done; ++round, ++rounds) {
      int i = round % kProducts;
      std::string source = "S" + std::to_string(i);
      ProductSnapshot bySource, byName;
      if (reader.CopyProductBySource(source, &bySource)) {
        ++found;
        // The copy must carry the symbol by value, with the entry's own pointer cleared; otherwise
        // the reader would still reach into shared data.
        if (bySource.entry.name != source + "/" + std::to_string(bySource.entry.codeId) ||
            !bySource.hasSymbol || bySource.symbol.Digits != i || bySource.entry.symbol)
          ++torn;
      }
      // "D.3" is found as "D3" once the dots are taken out.
      CString dotted(("D." + std::to_string(i)).c_str());
      if (reader.CopyProductByDisplayName(dotted, &byName) && byName.entry.source != source) ++torn;
      for (const auto& t : reader.CopyTradeTimesOfSymbol(DWORD(i)))
        if (t.SymbolID != DWORD(i) || t.StartTime != t.EndTime) ++torn;
      for (const auto& h : reader.CopyHolidaysOfSymbol(CString(("D" + std::to_string(i)).c_str())))
        if (h.ID != DWORD(i) || h.FromTime != h.ToTime) ++torn;
      store.SetServerTime(1'700'000'000 + round);
    }
  });
  while (rounds == 0) std::this_thread::yield();  // overlap the two threads
  for (int g = 1; g <= 1000; ++g) Refill(store, symbols, g);
  done = true;
  marketData.join();
  EXPECT_EQ(torn, 0);
  // Without a successful lookup, zero torn copies would prove nothing.
  EXPECT_GT(found, 0);
}

TEST_F(TradeDataThreads, GetterAndSlotEightRaceTheTeardown) {
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  std::vector<CTradeDataBase*> seen(4, nullptr);
  for (int n = 0; n < 4; ++n) {
    threads.emplace_back([&, n] {
      seen[n] = CTradeDataBase::GetInstance();
      for (__int64 t = 1; !done; ++t) CTradeDataBase::GetInstance()->SetServerTime(t);
    });
  }
  for (int i = 0; i < 200; ++i) {
    FillModel(*CTradeData::GetInstance());
    CTradeData::TeardownInstance();
  }
  done = true;
  for (auto& t : threads) t.join();
  // The address seen before or during 200 teardowns must still be the instance's address, so a
  // pointer kept by a caller stays usable.
  for (CTradeDataBase* p : seen) EXPECT_EQ(p, CTradeDataBase::GetInstance());
  CTradeData::TeardownInstance();
}

}  // namespace
