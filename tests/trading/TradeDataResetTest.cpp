/*
 * Checks what the clearing calls of CTradeData remove, what they keep, and when the removed
 * records are really freed. Records that other code may still point at go to a process-wide
 * deferred list, and PurgeDeferredFrees releases them once they are five seconds old by the vclock
 * time. The tests therefore drive a test clock by hand and read DeferredFreeCount or a live-object
 * counter after each step. The last test tears the singleton down and compares its dump with that
 * of a new store.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "TradeDataTestAccess.h"
#include "platform/win/Clock.h"
#include "trading/DeferredFree.h"
#include "trading/ServerKindKnown.h"

namespace {

using TradeDataResetA = TradeDataTestAccess;

constexpr std::int64_t kBaseSeconds = 1'700'000'000;

// Frees whatever earlier tests left in the process-wide deferred list, then starts the clock
// on a whole second.
class TradeDataReset : public ::testing::Test {
 protected:
  // The first clock value lies far beyond kBaseSeconds, so records queued around that time are due
  // and the purge empties the list. Only then is the clock set back; otherwise leftovers would add
  // to the counts the tests expect.
  void SetUp() override {
    vclock::SetTestClock(2'000'000'000'000);
    PurgeDeferredFrees();
    vclock::SetTestClock(kBaseSeconds * 1000);
  }
  void TearDown() override {
    // The same jump releases what this test queued. The real clock returns last, since the purge
    // depends on the test time.
    vclock::SetTestClock(2'000'000'000'000);
    PurgeDeferredFrees();
    vclock::UseRealClock();
  }
};

// Counts constructions minus destructions, so a record freed twice would show as a negative number
// and one never freed as a positive one.
struct CountedRecord {
  static inline int live = 0;
  CountedRecord() { ++live; }
  ~CountedRecord() { --live; }
};

TEST_F(TradeDataReset, ClearsKeepExactlyWhatSurvivesALogin) {
  CTradeData store;
  FillModel(store);
  store.AddNotifyWnd(reinterpret_cast<NotifyWindow>(std::uintptr_t(0x42)));
  // This flag lives outside the store and FillModel does not set it, so it is raised here to let
  // the last row see it drop.
  SetServerKindKnown(true);
  const TradeDataResetA::Model& m = TradeDataResetA::Get(store);

  struct Row {
    const char* what;
    std::function<double()> value;
    double afterLists;   // after ClearSessionLists
    double afterSlot11;  // after ClearSessionData
  };
  // The lambdas read the store when called, so one table serves both clears. Rows with equal
  // nonzero columns survive both calls, rows such as positions (2, then 0) go only with
  // ClearSessionData, and rows with 0, 0 are already emptied by ClearSessionLists.
  const std::vector<Row> rows = {
      {"positions", [&] { return m.positions.size(); }, 2, 0},
      {"trade times (map)", [&] { return m.tradeTimes.size(); }, 2, 2},
      {"trade times (list)", [&] { return m.tradeTimeList.size(); }, 2, 2},
      {"current account", [&] { return m.account.AccID; }, 11, 11},
      {"user", [&] { return m.user.id; }, 21, 21},
      {"group", [&] { return m.group.id; }, 31, 31},
      {"account list", [&] { return m.accounts.size(); }, 2, 2},
      {"trade settings", [&] { return m.settings.TradeMode; }, 1, 1},
      {"notify list", [&] { return TradeDataResetA::NotifyCount(store); }, 1, 1},
      {"text records", [&] { return m.textRecords.size(); }, 2, 0},
      {"list counter", [&] { return m.listCounter; }, 3, 0},
      {"text-records flag", [&] { return m.textRecordsFlag; }, 1, 0},
      {"per-product totals", [&] { return m.productTotals.size(); }, 1, 0},
      {"account figures", [&] { return m.positionTotal + m.totalMargin + m.figure3; }, 0, 0},
      {"position entries", [&] { return m.positionEntries.size(); }, 0, 0},
      {"products by source", [&] { return m.productsBySource.size(); }, 0, 0},
      {"products by name", [&] { return m.productsByName.size(); }, 0, 0},
      {"deals (map)", [&] { return m.deals.size(); }, 0, 0},
      {"deals (list)", [&] { return m.dealList.size(); }, 0, 0},
      {"holidays (map)", [&] { return m.holidays.size(); }, 0, 0},
      {"holidays (list)", [&] { return m.holidayList.size(); }, 0, 0},
      {"pending requests", [&] { return m.requests.size(); }, 0, 0},
      {"orders", [&] { return m.orders.size(); }, 0, 0},
      {"name aliases", [&] { return m.nameToDisplay.size() + m.displayToName.size(); }, 0, 0},
      {"margin levels", [&] { return TradeDataResetA::MarginLevels(store).size(); }, 0, 0},
      {"deal-list time", [&] { return double(m.dealListTime); }, 0, 0},
      {"server kind known", [&] { return IsServerKindKnown(); }, 0, 0},
  };

  store.ClearSessionLists();
  for (const Row& row : rows) EXPECT_EQ(row.value(), row.afterLists) << row.what;
  // Position entries, products, deals, holidays and orders wait to be freed.
  EXPECT_EQ(DeferredFreeCount(), 10u);

  store.ClearSessionData();
  for (const Row& row : rows) EXPECT_EQ(row.value(), row.afterSlot11) << row.what << " (slot 11)";
  // The clock has not moved, so nothing was purged in between. The count staying at 10 shows that
  // positions, text records and totals, which went in this step, do not pass through the deferred
  // list.
  EXPECT_EQ(DeferredFreeCount(), 10u);

  vclock::Advance(5000);
  PurgeDeferredFrees();
  EXPECT_EQ(DeferredFreeCount(), 0u);
}

TEST_F(TradeDataReset, ProductClearHandsOverEveryEntryOnceAndUnlinksPositions) {
  CTradeData store;
  TradeDataResetA::Model& m = TradeDataResetA::Get(store);
  // TradeDataResetA second product with a display name already taken stands in the source map only.
  auto* first = new ProductEntry;
  first->source = "XAU";
  first->displayName = u"XAUUSD";
  auto* second = new ProductEntry;
  second->source = "XAV";
  second->displayName = u"XAUUSD";
  m.productsBySource = {{"XAU", first}, {"XAV", second}};
  m.productsByName = {{u"XAUUSD", first}};
  auto* entry = new VRM2_CHICANG_INDENT;
  entry->key = u"7";
  entry->product = first;
  // The entry is not added to first->positions, so the store can find and unlink it only through
  // positionEntries.
  m.positionEntries[entry->key] = entry;

  store.ClearProducts();
  EXPECT_EQ(DeferredFreeCount(), 2u);
  EXPECT_EQ(entry->product, nullptr);  // never left pointing at a freed product
  vclock::Advance(5000);
  store.ClearProducts();  // the purge of the next product clear frees both
  EXPECT_EQ(DeferredFreeCount(), 0u);
}

TEST_F(TradeDataReset, DeferredRecordLivesFiveSeconds) {
  auto* record = new CountedRecord;
  DeferFree(record);
  // A null record and an empty DeferredPointer are both ignored, which is why the count below is 1
  // and not 3.
  DeferFree(static_cast<CountedRecord*>(nullptr));
  DeferFree(DeferredPointer{});
  EXPECT_EQ(DeferredFreeCount(), 1u);

  struct Row {
    std::int64_t advanceMs;
    int alive;
  };
  // The advances add up to 0, 4000, 4999, 5000 and 6000 ms. The record is still alive at 4999 and
  // gone at exactly 5000; the last row shows that a later purge does not free it again.
  const std::vector<Row> rows = {{0, 1}, {4000, 1}, {999, 1}, {1, 0}, {1000, 0}};
  for (const Row& row : rows) {
    vclock::Advance(row.advanceMs);
    PurgeDeferredFrees();
    EXPECT_EQ(CountedRecord::live, row.alive) << "after " << vclock::NowUtcMs() - kBaseSeconds * 1000 << " ms";
  }
}

TEST_F(TradeDataReset, PurgeStopsAtTheFirstRecordNotYetDue) {
  DeferFree(new CountedRecord);
  vclock::Advance(3000);
  DeferFree(new CountedRecord);
  // At 5000 ms the first record is due, but the second, queued at 3000, is only 2000 ms old. It
  // goes at 8000.
  vclock::Advance(2000);
  PurgeDeferredFrees();
  EXPECT_EQ(CountedRecord::live, 1);
  vclock::Advance(3000);
  PurgeDeferredFrees();
  EXPECT_EQ(CountedRecord::live, 0);
}

TEST_F(TradeDataReset, TeardownLeavesAFreshEmptyStore) {
  CTradeData* store = CTradeData::GetInstance();
  FillModel(*store);
  store->AddNotifyWnd(reinterpret_cast<NotifyWindow>(std::uintptr_t(0x42)));
  store->SetLoginAccount(u"8001");
  store->PushCommand(new TestCommand(1, 1));
  store->PushCommand(new TestCommand(1, 2));

  CTradeData::TeardownInstance();

  // Teardown leaves the singleton at the same address, so the pointer taken above can still be
  // used for the checks below.
  EXPECT_EQ(CTradeDataBase::GetInstance(), store);
  EXPECT_EQ(TestCommand::live, 0);  // queued answers are freed, not leaked
  EXPECT_EQ(TradeDataResetA::SemaphoreCount(*store), 0);
  EXPECT_EQ(store->PopCommand(), nullptr);
  EXPECT_EQ(CTradeDataBase::GetLoginAccount(), u"");
  CTradeData fresh;
  EXPECT_EQ(DumpModel(*store), DumpModel(fresh));
  const TradeDataResetA::Model& m = TradeDataResetA::Get(fresh);
  // FillModel stored 3, XX, 0 and 7 in these fields. As the two dumps are equal, these starting
  // values hold for the torn-down store as well.
  EXPECT_EQ(m.serverKindNumber, 15);
  EXPECT_EQ(m.serverKindText, u"ZK");
  EXPECT_EQ(m.serverKindFlag, 1);
  EXPECT_EQ(m.companyId, 1);
}

}  // namespace
