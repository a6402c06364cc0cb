/*
 * Checks the way out of the program: requests made on the data interface, the library each goes
 * to, and the binding and exit that frame them. Two fakes stand in for quotefetch and candlefetch
 * and keep each call's slot, record address, copied bytes and place in a common sequence.
 * BindFakes must come before a request can be sent, and ResetBoth clears the calls that binding
 * itself made. Two tests use threads, one to rebind during requests and one to draw request ids.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <thread>

#include "MarketTestSupport.h"
#include "core/Config.h"
#include "platform/kdata/MarketServerRecord.h"

namespace {

using DataInterfaceRequestLines = std::vector<std::string>;
using RequestTest = MarketDataTest;

// A request of the table: how to make it, which library and slot must get the record, and the
// log lines it writes.
struct Request {
  const char* what;
  std::function<int(CDataInterface&)> make;
  bool candle;  // false: quotefetch
  int slot;
  const void* record;  // the record that must reach the library unchanged (null: not checked)
  std::size_t size;
  DataInterfaceRequestLines log;
  int result;  // what the request returns while bound (the fakes answer 1)
};

const ZiXuanEntry kEntries[2] = {{4711, 0x080301}, {4712, 0x080302}};
// Holds the address of kEntries, not the entries, so the array is defined first and lives as long
// as the request.
const ZiXuanRequest kZiXuan{31, 2, kEntries};
const UptrendRequest kUptrend{32, 0x080301, 4711, 1717113600, -5, 0};
// A start time of 0 with a negative count asks for the newest 200 bars. The request below gives a
// start time and a positive count, and that time is what brings the second log line.
const KLineRequest kKLineNow{33, 0x080301, 4711, 0, -200, 0, 4, 0};
const KLineRequest kKLineFrom{34, 0x080301, 4711, 1717171717, 50, 0, 2, 1717000000};
const CancelRecord kCancel{0x080301, 4711, 35};

// The second argument of Login picks the library: 1 goes to candlefetch and 0 to quotefetch. Both
// cancels return 0 although the library is called and answers 1, so their result says nothing
// about delivery.
std::vector<Request> Requests() {
  return {
      {"login to candlefetch", [](CDataInterface& di) { return di.Login(u"alice", 1); }, true, 10, nullptr, 0,
       {"4 Login, User Name:alice."}, 1},
      {"login to quotefetch", [](CDataInterface& di) { return di.Login(u"bob", 0); }, false, 10, nullptr, 0,
       {"4 Login market, User Name:bob."}, 1},
      {"watch-list quotes", [](CDataInterface& di) { return di.RequestZiXuan(&kZiXuan); }, false, 2, &kZiXuan,
       sizeof(kZiXuan),
       {"4 REQ ZiXuan, ID:31, Num:2", "4 REQ ZiXuan, CodeID:4711, TypeID:525057",
        "4 REQ ZiXuan, CodeID:4712, TypeID:525058"},
       1},
      {"uptrend points", [](CDataInterface& di) { return di.RequestUptrend(&kUptrend); }, true, 3, &kUptrend,
       sizeof(kUptrend), {"3 REQ Uptrend, ID:32, Code ID:4711, Start Day:1717113600, Num:-5"}, 1},
      {"K-lines from the newest", [](CDataInterface& di) { return di.RequestKLine(&kKLineNow); }, true, 4,
       &kKLineNow, sizeof(kKLineNow), {"3 REQ KLine, ID:33, Code ID:4711, KLine Type:4, Start Time:0, Num:-200"}, 1},
      {"K-lines from a start time (local time, UTC+9)", [](CDataInterface& di) { return di.RequestKLine(&kKLineFrom); },
       true, 4, &kKLineFrom, sizeof(kKLineFrom),
       {"3 REQ KLine, ID:34, Code ID:4711, KLine Type:2, Start Time:1717171717, Num:50",
        "3 KLine Start Time:2024-6-1 1:8:37."},
       1},
      {"cancel", [](CDataInterface& di) { return di.CancelRequest(&kCancel); }, false, 6, &kCancel, sizeof(kCancel),
       {"3 REQ Cancel, ID:35, CodeID:4711."}, 0},
      {"cancel by id", [](CDataInterface& di) { return di.CancelMarketRequest(36, 0x080302, 4712); }, false, 6,
       nullptr, 0, {"3 REQ Cancel, ID:36, CodeID:4712."}, 0},
  };
}

TEST_F(RequestTest, EachRequestLogsItsLinesAndForwardsItsRecordUnchanged) {
  CDataInterface* di = BindFakes();
  for (const Request& r : Requests()) {
    // Removes the calls of the binding and of the request before, so that exactly one call can be
    // expected.
    FakeKDataLibrary::ResetBoth();
    journal.Take();
    EXPECT_EQ(r.make(*di), r.result) << r.what;
    FakeKDataLibrary& target = r.candle ? FakeKDataLibrary::Candle() : FakeKDataLibrary::Quote();
    FakeKDataLibrary& other = r.candle ? FakeKDataLibrary::Quote() : FakeKDataLibrary::Candle();
    // Compares the whole list of slots, which also rules out a second call and makes Calls()[0]
    // valid below.
    ASSERT_EQ(target.Slots(), std::vector<int>{r.slot}) << r.what;
    EXPECT_TRUE(other.Calls().empty()) << r.what;
    if (r.record) {
      // The address must match as well as the bytes: the library gets the caller's record itself.
      EXPECT_EQ(target.Calls()[0].record, r.record) << r.what;
      EXPECT_EQ(std::memcmp(target.Calls()[0].bytes.data(), r.record, r.size), 0) << r.what;
    }
    EXPECT_EQ(journal.TakeLog(), r.log) << r.what;
  }
  // The parts of the two records that the table could not pass by pointer.
  FakeKDataLibrary::ResetBoth();
  // The library choice is not limited to 1: a 7 goes to candlefetch too.
  di->Login(u"carol", 7);
  EXPECT_EQ(FakeKDataLibrary::Candle().Calls()[0].text, u"carol");
  FakeKDataLibrary::ResetBoth();
  di->CancelMarketRequest(36, 0x080302, 4712);
  CancelRecord sent;
  // CancelMarketRequest builds this record itself, so the test has no pointer to compare and reads
  // the bytes that the fake copied during the call.
  std::memcpy(&sent, FakeKDataLibrary::Quote().Calls()[0].bytes.data(), sizeof(sent));
  EXPECT_EQ(sent.cancelWord, 0x080302u);
  EXPECT_EQ(sent.codeId, 4712);
  EXPECT_EQ(sent.requestId, 36);
}

TEST_F(RequestTest, WithALibraryUnboundARequestReturnsZeroAndLogsNothing) {
  CDataInterface unbound;
  CDataInterface candleOnly;
  // The missing quotefetch does not undo the other half: the K-line pointer stays bound.
  candleOnly.BindLibraries(&FakeKDataLibrary::CandleEntry, &FakeKDataLibrary::NullEntry, {});
  EXPECT_TRUE(candleOnly.IsKLineLibraryBound());
  EXPECT_FALSE(candleOnly.IsQuoteLibraryBound());
  FakeKDataLibrary::ResetBoth();
  journal.Take();
  for (const Request& r : Requests()) {
    EXPECT_EQ(r.make(unbound), 0) << r.what;
    // Requests to candlefetch are left out for candleOnly, as they would really be sent and fill
    // the call list that must stay empty.
    if (!r.candle) {
      EXPECT_EQ(r.make(candleOnly), 0) << r.what;
    }
  }
  EXPECT_EQ(unbound.InformExit(), 0);
  EXPECT_EQ(unbound.SubscribeMarket(false), 0);
  EXPECT_TRUE(FakeKDataLibrary::Candle().Calls().empty());
  EXPECT_TRUE(FakeKDataLibrary::Quote().Calls().empty());
  EXPECT_TRUE(journal.TakeLog().empty());
}

// Zero stands for no request, as the ids handed out start at 1.
TEST_F(RequestTest, CancelWithRequestIdZeroDoesNothing) {
  CDataInterface* di = BindFakes();
  journal.Take();
  EXPECT_EQ(di->CancelMarketRequest(0, 0x080301, 4711), 0);
  EXPECT_TRUE(FakeKDataLibrary::Quote().Calls().empty());
  EXPECT_TRUE(journal.TakeLog().empty());
}

TEST_F(RequestTest, InformExitTellsCandlefetchFirstAndReturnsQuotefetchsResult) {
  CDataInterface* di = BindFakes();
  // Two different answers, neither the usual 1, show whose result comes back.
  FakeKDataLibrary::Candle().result = 5;
  FakeKDataLibrary::Quote().result = 9;
  journal.Take();
  EXPECT_EQ(di->InformExit(), 9);
  ASSERT_EQ(FakeKDataLibrary::Candle().Slots(), std::vector<int>{11});
  ASSERT_EQ(FakeKDataLibrary::Quote().Slots(), std::vector<int>{11});
  // The sequence numbers run across both fakes, so they give the order between the libraries.
  EXPECT_LT(FakeKDataLibrary::Candle().Calls()[0].sequence, FakeKDataLibrary::Quote().Calls()[0].sequence);
  EXPECT_EQ(journal.TakeLog(), DataInterfaceRequestLines{"3 Inform Exit!"});
  // The pointers stay until the next binding.
  EXPECT_TRUE(di->IsKLineLibraryBound());
  EXPECT_TRUE(di->IsQuoteLibraryBound());
}

TEST_F(RequestTest, BindingRegistersWithQuotefetchFirstAndOnlyWhenBothLibrariesAreThere) {
  // Ends up as the environment number in the record sent at registration, checked below. The
  // configuration is shared, so the test sets it back to 0 at the end.
  CConfig::GetInstance()->SetDemo(1);
  const std::vector<MarketServer> servers = {{1, u"quotes.example", 9001}, {2, u"bars.example", 9002}};
  {
    CDataInterface di;
    // The K-line entry is the first argument, although registration starts with quotefetch.
    // Without it the binding gives up before it calls the quote entry.
    EXPECT_FALSE(di.BindLibraries(&FakeKDataLibrary::NullEntry, &FakeKDataLibrary::QuoteEntry, servers));
    EXPECT_EQ(FakeKDataLibrary::Quote().entryCalls.load(), 0);  // not even asked
    EXPECT_TRUE(FakeKDataLibrary::Candle().Calls().empty());
    EXPECT_TRUE(FakeKDataLibrary::Quote().Calls().empty());
    EXPECT_FALSE(di.IsKLineLibraryBound());
  }
  {
    CDataInterface di;
    EXPECT_FALSE(di.BindLibraries(&FakeKDataLibrary::CandleEntry, &FakeKDataLibrary::NullEntry, servers));
    EXPECT_TRUE(FakeKDataLibrary::Candle().Calls().empty());  // registered with neither
    // The K-line pointer is bound here although nothing was registered, so the exit is told before
    // di goes out of scope.
    di.InformExit();
  }
  FakeKDataLibrary::ResetBoth();
  CDataInterface di;
  EXPECT_TRUE(di.BindLibraries(&FakeKDataLibrary::CandleEntry, &FakeKDataLibrary::QuoteEntry, servers));
  const auto quote = FakeKDataLibrary::Quote().CallsOf(0);
  const auto candle = FakeKDataLibrary::Candle().CallsOf(0);
  ASSERT_EQ(quote.size(), 1u);
  ASSERT_EQ(candle.size(), 1u);
  EXPECT_LT(quote[0].sequence, candle[0].sequence);
  EXPECT_EQ(quote[0].callback, &di);
  EXPECT_EQ(candle[0].callback, &di);
  EXPECT_EQ(quote[0].record, candle[0].record);  // one record for both
  EXPECT_EQ(quote[0].bytes, BuildMarketServerRecord(1, servers));
  EXPECT_EQ(candle[0].bytes, quote[0].bytes);
  MarketServerList parsed;
  // Reads the record back with the parser of the receiving side, so that both directions of the
  // format are tested against each other.
  ASSERT_TRUE(ParseMarketServerRecord(quote[0].bytes.data(), quote[0].bytes.size(), &parsed));
  EXPECT_EQ(parsed.environment, 1);
  EXPECT_EQ(parsed.servers, servers);
  di.InformExit();
  CConfig::GetInstance()->SetDemo(0);
}

TEST_F(RequestTest, AWorkerRebindsWhileTheUiThreadRequests) {
  CDataInterface* di = BindFakes();
  std::atomic<bool> done{false};
  std::thread worker([&] {
    for (int i = 0; i < 300; ++i) {
      di->InformExit();
      // In rounds 0, 3, 6 and so on quotefetch is missing, so the requests meet both a full and a
      // half binding as well as the gap after InformExit.
      di->BindLibraries(&FakeKDataLibrary::CandleEntry, i % 3 ? &FakeKDataLibrary::QuoteEntry : &FakeKDataLibrary::NullEntry,
                        {});
    }
    done = true;
  });
  int sent = 0;
  while (!done.load()) {
    // Adds 1 when the library was reached and 0 when it was unbound at that moment.
    sent += di->RequestKLine(&kKLineNow);
    sent += di->RequestZiXuan(&kZiXuan);
    di->AddWatchCode(4711);
    di->SubscribeMarket(false);
  }
  worker.join();
  // Every request that reported success must have been recorded by a fake, however the rebinding
  // fell in between.
  EXPECT_GE(FakeKDataLibrary::Candle().CallsOf(4).size() + FakeKDataLibrary::Quote().CallsOf(2).size(),
            std::size_t(sent));
}

TEST_F(RequestTest, TheDataInterfaceGoesAwayOnlyAfterBothLibrariesWereToldToExit) {
  // Told before: deleting it calls nothing more, and a new one starts unbound.
  BindFakes();
  // With both libraries already told, the deletion below has nothing left to announce.
  CDataInterface::GetInstance()->InformExit();
  FakeKDataLibrary::ResetBoth();
  journal.Take();
  CDataInterface::DeleteInstance();
  EXPECT_TRUE(FakeKDataLibrary::Candle().Calls().empty());
  EXPECT_TRUE(FakeKDataLibrary::Quote().Calls().empty());
  EXPECT_TRUE(journal.TakeLog().empty());
  CDataInterface* fresh = CDataInterface::GetInstance();
  EXPECT_FALSE(fresh->IsKLineLibraryBound());
  EXPECT_FALSE(fresh->IsQuoteLibraryBound());

  // Still bound: InformExit runs first, and the log says why.
  BindFakes();
  journal.Take();
  // Here the deletion has to make up for the missing InformExit, so that no library calls back
  // into an object that is gone.
  CDataInterface::DeleteInstance();
  EXPECT_EQ(FakeKDataLibrary::Candle().Slots(), std::vector<int>{11});
  EXPECT_EQ(FakeKDataLibrary::Quote().Slots(), std::vector<int>{11});
  EXPECT_EQ(journal.TakeLog(), (DataInterfaceRequestLines{"3 Data interface released while bound: informing the libraries first.",
                                      "3 Inform Exit!"}));
}

TEST_F(RequestTest, RequestIdsAreHandedOutOnceEach) {
  constexpr int kThreads = 4, kIds = 2000;
  std::vector<std::vector<int>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // A thread appends to its own list and the outer vector has its full size already, so the
    // lists need no lock.
    threads.emplace_back([&taken, t] {
      for (int i = 0; i < kIds; ++i) taken[t].push_back(NextMarketRequestId());
    });
  }
  for (auto& th : threads) th.join();
  std::set<int> all;
  for (const auto& ids : taken) {
    for (int id : ids) EXPECT_TRUE(all.insert(id).second) << id;
    // Within one thread the ids rise, though with gaps where other threads took some.
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  }
  EXPECT_EQ(all.size(), std::size_t(kThreads * kIds));
  // Leaves 0 free, which a cancel treats as no request.
  EXPECT_GE(*all.begin(), 1);
}

}  // namespace
