/*
 * Tests the central data hub: creation of the shared instances, login and reset sequences, code
 * sets, exchange and code records, window notices and daylight bounds. Where the order of calls
 * into the stores matters, the hub is built from recording stores that append to one list, and the
 * test compares that list with the expected sequence. Notices are posted rather than delivered at
 * once, so a test pumps the message queue before it looks at what a window received. Server time
 * and the time-difference variables are global, so the tests set them before the hub computes its
 * bounds.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>
#include <set>
#include <thread>

#include "MarketTestSupport.h"
#include "core/DataChangeKind.h"
#include "core/ServerTime.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/MarketHelpers.h"

namespace {

// Stores that write each call the hub makes into one shared list.
using CallList = std::vector<std::string>;
// Load records its name and then yields true through the comma operator, so Init sees a successful
// load without touching a real cache. The list is held by reference, as in the other recorders,
// which makes the order across stores visible.
struct RecKLine : CKLineData {
  explicit RecKLine(CallList& c) : calls(c) {}
  bool Load() override { return calls.push_back("kline.Load"), true; }
  void Save() override { calls.push_back("kline.Save"); }
  CallList& calls;
};
struct RecZiXuan : CZiXuan {
  explicit RecZiXuan(CallList& c) : calls(c) {}
  bool Load() override { return calls.push_back("zixuan.Load"), true; }
  void Save() override { calls.push_back("zixuan.Save"); }
  CallList& calls;
};
// Records only; the base Clear is not called, so filed categories would survive it.
struct RecFenLei : CFenLei {
  explicit RecFenLei(CallList& c) : calls(c) {}
  void Clear() override { calls.push_back("fenlei.Clear"); }
  CallList& calls;
};
// The kind is written into the entry, so a test can check the argument as well as the call.
struct RecDetail : CDetailData {
  explicit RecDetail(CallList& c) : calls(c) {}
  void Save() override { calls.push_back("detail.Save"); }
  void ClearCodesOfKind(std::uint8_t kind) override { calls.push_back("detail.ClearCodesOfKind " + std::to_string(kind)); }
  CallList& calls;
};
struct RecUptrend : CUptrendData {
  explicit RecUptrend(CallList& c) : calls(c) {}
  void Save() override { calls.push_back("uptrend.Save"); }
  CallList& calls;
};
struct RecMarket : CMarketData {
  explicit RecMarket(CallList& c) : calls(c) {}
  void Save() override { calls.push_back("market.Save"); }
  CallList& calls;
};
// Unlike the other recorders this one also runs the base Save, because the test of the hub's Save
// checks that the stored buy and sell levels are really gone afterwards.
struct RecBuySell : CBuySellData {
  explicit RecBuySell(CallList& c) : calls(c) {}
  void Save() override {
    calls.push_back("buysell.Save");
    CBuySellData::Save();
  }
  CallList& calls;
};
struct RecDict : CDict {
  explicit RecDict(CallList& c) : calls(c) {}
  void Save() override { calls.push_back("dict.Save"); }
  CallList& calls;
};

// Every store keeps a reference to the list, so the list must outlive the hub. The tests declare
// it before the hub, and locals are destroyed in reverse order.
CData::Stores RecordingStores(CallList& calls) {
  CData::Stores s;
  s.dict = std::make_unique<RecDict>(calls);
  s.market = std::make_unique<RecMarket>(calls);
  s.uptrend = std::make_unique<RecUptrend>(calls);
  s.kline = std::make_unique<RecKLine>(calls);
  s.detail = std::make_unique<RecDetail>(calls);
  s.buySell = std::make_unique<RecBuySell>(calls);
  s.ziXuan = std::make_unique<RecZiXuan>(calls);
  s.fenLei = std::make_unique<RecFenLei>(calls);
  return s;
}

// The packet points into the vector and copies nothing, so the vector has to be a named object
// that lives as long as the packet is used. The count is narrowed to 16 bits.
BoursePacket Packet(const std::vector<BourseInfoEntry>& entries) {
  return BoursePacket{WORD(entries.size()), entries.data()};
}

// The whole record is filled with one byte value, so checking a few positions such as 0, 10 and 19
// shows both which entry was stored and that it was copied to its end.
BourseInfoEntry Bourse(DWORD key, BYTE fill) {
  BourseInfoEntry e;
  std::memset(e.record.data, fill, sizeof(e.record.data));
  e.key = key;
  return e;
}

using HubTest = MarketDataTest;

// Both threads ask for an instance that does not exist yet, and both must get the same object. The
// race is repeated for 50 rounds because a single round could easily miss a bad interleaving.
TEST_F(HubTest, EachGetterCreatesOneObjectWhenTwoThreadsAskFirst) {
  struct Getter {
    const char* name;
    std::function<const void*()> get;
    std::function<void()> reset;
  };
  const Getter getters[] = {
      {"CData", [] { return (const void*)CData::GetInstance(); }, [] { CData::DeleteInstance(); }},
      {"CState", [] { return (const void*)CState::GetInstance(); }, [] { CState::DeleteInstance(); }},
      {"CDataInterface", [] { return (const void*)CDataInterface::GetInstance(); },
       [] { CDataInterface::DeleteInstance(); }},
      {"CDeepReportData", [] { return (const void*)CDeepReportData::GetInstance(); }, [] {}},
  };
  for (const Getter& g : getters) {
    for (int round = 0; round < 50; ++round) {
      // Deleting the instance makes the next call a first call again. CDeepReportData has an empty
      // reset, so at most its first round can meet an object not yet created.
      g.reset();
      std::atomic<int> ready{0};
      const void* seen[2] = {nullptr, nullptr};
      auto body = [&](int i) {
        // Each thread reports in and spins until the other has done so, which brings the two calls
        // to the getter close together. Without this the first thread could finish before the
        // second starts.
        ++ready;
        while (ready.load() < 2) {
        }
        seen[i] = g.get();
      };
      std::thread a(body, 0), b(body, 1);
      a.join();
      b.join();
      ASSERT_NE(seen[0], nullptr) << g.name;
      ASSERT_EQ(seen[0], seen[1]) << g.name << " round " << round;
      ASSERT_EQ(seen[0], g.get()) << g.name;
    }
  }
}

TEST_F(HubTest, InitLoadsTheKLineAndWatchListStoresAndCreatesTheCodeSetKeys) {
  CallList calls;
  CData hub(RecordingStores(calls));
  // The value is compared by its bits because the pattern 0xFFFFFFFF is a NaN as a float, and a
  // NaN is unequal even to itself. It must be the same before and after Init.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(NoValueFloat), 0xFFFFFFFFu);
  EXPECT_FALSE(hub.HasCodeSet(CData::kAllCodesKey));
  EXPECT_TRUE(hub.Init());
  EXPECT_EQ(calls, (CallList{"kline.Load", "zixuan.Load"}));
  EXPECT_EQ(std::bit_cast<std::uint32_t>(NoValueFloat), 0xFFFFFFFFu);
  EXPECT_EQ(std::bit_cast<std::int32_t>(NoValueFloat), -1);
  for (std::uint32_t key : {255u, 0x80301u, 0x80302u, 0x80303u, 0x80304u, 0x80305u, 0x80306u, 0x80307u}) {
    EXPECT_TRUE(hub.HasCodeSet(key)) << key;
    EXPECT_TRUE(hub.GetCodeSet(key).empty()) << key;
  }
  EXPECT_FALSE(hub.HasCodeSet(0x80308));

  // A set that holds codes keeps them at the next login.
  EXPECT_TRUE(hub.FillCodeSetIfEmpty(0x80302, {{101, 1}, {102, 2}}));
  EXPECT_TRUE(hub.Load());  // slot 0 is Init
  EXPECT_EQ(hub.GetCodeSet(0x80302), (CodeSet{{101, 1}, {102, 2}}));
}

// Despite its name, Save here empties the hub's session data. Exchange records, daylight bounds
// and buy and sell levels go, while code sets and code records stay. Each of them is filled first,
// so that an empty result afterwards means something.
TEST_F(HubTest, SaveEmptiesTheStoresInOrderAndKeepsCodeSetsAndCodeRecords) {
  CallList calls;
  CData hub(RecordingStores(calls));
  hub.Init();
  // Drops the two Load entries that Init recorded, so the list compared below holds only what Save
  // caused.
  calls.clear();
  const std::vector<BourseInfoEntry> entries = {Bourse(7, 0x11)};
  BoursePacket packet = Packet(entries);
  ASSERT_TRUE(hub.SaveBourseInfo(&packet));
  CodeRecord record;
  record.codeId = 4711;
  record.dayStartMinutes = 1260;
  hub.SaveCodeRecord(&record);
  hub.FillCodeSetIfEmpty(255, {{4711, 3}});
  // The bounds are derived from the server time, so it is set before UpdateDaylightBounds. The
  // nonzero start asserted next proves that the later zero comes from Save.
  SetMarketServerTime(1719835200);  // 2024
  hub.UpdateDaylightBounds();
  ASSERT_NE(hub.GetDaylightStart(), 0);
  BuySellRecord levels;
  levels.codeId = 4711;
  levels.flags = BuySellRecord::kFirstHalf;
  hub.GetBuySellData()->SaveBuySell(4711, &levels);

  hub.Save();
  EXPECT_EQ(calls, (CallList{"zixuan.Save", "fenlei.Clear", "detail.Save", "kline.Save", "uptrend.Save",
                             "market.Save", "buysell.Save", "dict.Save"}));
  BourseInfoRecord bourse;
  EXPECT_FALSE(hub.CopyBourseInfo(7, &bourse));
  EXPECT_EQ(hub.GetDaylightStart(), 0);
  EXPECT_EQ(hub.GetDaylightEnd(), 0);
  BuySellEntry entry;
  EXPECT_FALSE(hub.GetBuySellData()->CopyEntry(4711, &entry));
  EXPECT_EQ(hub.GetCodeSet(255), (CodeSet{{4711, 3}}));
  int hour = -1, minute = -1;
  EXPECT_TRUE(hub.GetCodeDayStart(4711, hour, minute));
}

TEST_F(HubTest, CodeSetsAreHandedOutAsCopiesAndWrittenOnlyThroughTheHub) {
  CData hub;
  hub.Init();
  CodeSet unknown = hub.GetCodeSet(12345);
  EXPECT_TRUE(unknown.empty());
  unknown[1] = 1;  // changing the copy changes nothing in the hub
  EXPECT_TRUE(hub.GetCodeSet(12345).empty());
  EXPECT_FALSE(hub.HasCodeSet(12345));
  CodeSet all = hub.GetCodeSet(255);
  all[9] = 9;
  EXPECT_TRUE(hub.GetCodeSet(255).empty());

  // Fill when empty, then set values; keys the hub does not keep are refused.
  EXPECT_FALSE(hub.FillCodeSetIfEmpty(12345, {{1, 1}}));
  EXPECT_FALSE(hub.SetCodeSetValues(12345, {{1, 1}}));
  EXPECT_TRUE(hub.FillCodeSetIfEmpty(0x80301, {{10, 0}, {11, 1}}));
  // The set already holds codes 10 and 11, so the fill is refused as a whole and code 12 does not
  // appear.
  EXPECT_FALSE(hub.FillCodeSetIfEmpty(0x80301, {{12, 2}}));
  // Setting values merges into the set: code 11 changes from 1 to 5, code 13 is added and code 10
  // keeps its 0.
  EXPECT_TRUE(hub.SetCodeSetValues(0x80301, {{11, 5}, {13, 6}}));
  EXPECT_EQ(hub.GetCodeSet(0x80301), (CodeSet{{10, 0}, {11, 5}, {13, 6}}));
  EXPECT_TRUE(hub.GetCodeSet(12345).empty());
}

TEST_F(HubTest, BourseInfoIsStoredUnderEachEntrysKeyAndABadCountIsRefused) {
  CData hub;
  const std::vector<BourseInfoEntry> three = {Bourse(0x80301, 1), Bourse(0x80302, 2), Bourse(0x80301, 3)};
  BoursePacket packet = Packet(three);
  ASSERT_TRUE(hub.SaveBourseInfo(&packet));
  BourseInfoRecord r;
  ASSERT_TRUE(hub.CopyBourseInfo(0x80301, &r));
  EXPECT_EQ(r.data[0], 3);  // the later entry of the same key overwrites
  EXPECT_EQ(r.data[19], 3);
  ASSERT_TRUE(hub.CopyBourseInfo(0x80302, &r));
  EXPECT_EQ(r.data[10], 2);
  EXPECT_FALSE(hub.CopyBourseInfo(1, &r));

  // A count that its entries cannot hold stores nothing.
  BoursePacket noEntries{5, nullptr};
  EXPECT_FALSE(hub.SaveBourseInfo(&noEntries));
  EXPECT_FALSE(hub.SaveBourseInfo(nullptr));
  // A count of zero needs no entries, so a null pointer is accepted with it; the records stored
  // earlier stay as they were.
  BoursePacket empty{0, nullptr};
  EXPECT_TRUE(hub.SaveBourseInfo(&empty));
  ASSERT_TRUE(hub.CopyBourseInfo(0x80302, &r));
  EXPECT_EQ(r.data[10], 2);
}

TEST_F(HubTest, CodeRecordsGiveTheTradingDayStart) {
  CData hub;
  hub.SaveCodeRecord(nullptr);  // ignored
  struct Case {
    DWORD code;
    WORD minutes;
    int hour, minute;
  };
  // The start is kept in minutes after midnight and split by 60: 1260 gives 21:00, 1439 gives
  // 23:59 and 90 gives 1:30.
  for (const Case& c : {Case{4711, 1260, 21, 0}, Case{4712, 0, 0, 0}, Case{4713, 1439, 23, 59}, Case{4714, 90, 1, 30}}) {
    CodeRecord record;
    record.codeId = c.code;
    record.dayStartMinutes = c.minutes;
    // Marks a byte that the hour and minute do not use, so the memcmp below fails if the hub keeps
    // only the fields it needs.
    record.reserved22[17] = 0x5A;
    hub.SaveCodeRecord(&record);
    int hour = -1, minute = -1;
    ASSERT_TRUE(hub.GetCodeDayStart(c.code, hour, minute)) << c.code;
    EXPECT_EQ(hour, c.hour) << c.code;
    EXPECT_EQ(minute, c.minute) << c.code;
    CodeRecord copy;
    ASSERT_TRUE(hub.CopyCodeRecord(c.code, &copy));
    EXPECT_EQ(std::memcmp(&copy, &record, sizeof(record)), 0);  // kept whole
  }
  // An unknown code leaves both outputs untouched, which the preset 7 and 8 make visible.
  int hour = 7, minute = 8;
  EXPECT_FALSE(hub.GetCodeDayStart(999, hour, minute));
  EXPECT_EQ(hour, 7);
  EXPECT_EQ(minute, 8);
}

TEST_F(HubTest, NoticesGoToTheHubsOrTheQuoteStoresWindows) {
  CallList calls;
  CData hub(RecordingStores(calls));
  RecordingWindow hubWnd, quoteWnd;
  hub.AddWnd(hubWnd.hwnd);
  hub.GetMarketData()->AddWnd(quoteWnd.hwnd);

  NetFlowRecord flow{1200, -35};
  hub.SetNetFlow(&flow);
  // A null record is ignored: the totals stay at 1200 and -35 and no second notice 19 is posted.
  hub.SetNetFlow(nullptr);
  EXPECT_EQ(hub.GetNetFlowTotal(), 1200);
  EXPECT_EQ(hub.GetNetFlowCurrent(), -35);
  hub.SetPackageCount(17);
  EXPECT_EQ(hub.GetPackageCount(), 17);
  hub.ClearMarketKind(8);
  hub.NotifyQuotesRefresh();
  PumpMessages();

  EXPECT_EQ(Changes(hubWnd), (std::vector<std::pair<int, long long>>{{19, 0}, {20, 0}}));
  EXPECT_EQ(Changes(quoteWnd), (std::vector<std::pair<int, long long>>{{29, 0}, {30, -1}}));
  EXPECT_EQ(calls, (CallList{"detail.ClearCodesOfKind 8"}));
}

// The bounds are 02:00 on the second Sunday of March and the first Sunday of November, written as
// if that clock time were UTC: for 2024 the start 1710036000 is 10 March 02:00. The year is taken
// five hours behind UTC, so 03:00 UTC on 1 January still belongs to the old year.
TEST_F(HubTest, DaylightBoundsFollowTheYearOfTheServerTimeInEasternStandardTime) {
  struct Case {
    const char* what;
    DWORD serverTime;
    std::int64_t start, end;
  };
  const Case cases[] = {
      {"mid 2024", 1719835200, 1710036000, 1730599200},
      {"2023", 1688212800, 1678586400, 1699149600},
      {"2025", 1751371200, 1741485600, 1762048800},
      {"1 January 2025 03:00 UTC is still 2024 in the east", 1735700400, 1710036000, 1730599200},
  };
  CData hub;
  for (const Case& c : cases) {
    // Both variables start with other values in each case, so the 0 and -1 checked below must have
    // been written by this call.
    s_nTimeDiff = 7;
    s_nDataSeason = 3;
    SetMarketServerTime(c.serverTime);
    hub.UpdateDaylightBounds();
    EXPECT_EQ(hub.GetDaylightStart(), c.start) << c.what;
    EXPECT_EQ(hub.GetDaylightEnd(), c.end) << c.what;
    EXPECT_EQ(s_nTimeDiff.load(), 0) << c.what;
    EXPECT_EQ(s_nDataSeason.load(), -1) << c.what;
    EXPECT_EQ(journal.TakeLog(), (std::vector<std::string>{"1 ***** s_nTimeDiff :0 ,  s_nDataSeason: -1****;"}))
        << c.what;
  }
}

TEST_F(HubTest, AStoreWithoutWindowsPostsNothingAndATwiceRegisteredWindowHearsTwice) {
  CData hub;
  hub.SetPackageCount(1);
  EXPECT_FALSE(CMessageQueue::Instance().HasPendingWork());
  RecordingWindow w;
  hub.AddWnd(w.hwnd);
  hub.AddWnd(w.hwnd);
  hub.SetPackageCount(2);
  PumpMessages();
  EXPECT_EQ(Changes(w), (std::vector<std::pair<int, long long>>{{20, 0}, {20, 0}}));
}

}  // namespace
