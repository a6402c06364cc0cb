/*
 * Tests the tick store from both sides: packets and live quotes going in through SaveTicks and
 * AddLiveTick, and windows of ticks coming out through GetOneDetail. For each code the store keeps
 * ticks by index, the run of indexes received from the library, and live ticks numbered after them
 * until the library catches up. A read copies held ticks into a TickResult and may ask the fake
 * candlefetch for those it lacks; formulas then run over that result. TickTest files packets
 * directly, TickReadTest adds the fake libraries, and the last test reads from a broker. The
 * dictionary must know a code before a read will request it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BrokerTestSupport.h"
#include "DictTestSupport.h"
#include "core/DataChangeKind.h"
#include "formula/FormulaTestSupport.h"
#include "marketdata/DetailData.h"

namespace {

// The characters 1, 0, 1 packed with the first in the lowest byte, which matches the product "101"
// that some tests add with two price digits.
constexpr int kTickStoreGold = 0x313031;
constexpr DWORD T = 1717581600;  // 2024-06-05 10:00 UTC

// The store with its map reachable from the test.
struct OpenDetail : CDetailData {
  using CDetailData::codes_;
};

// The four kept bytes differ from each other so that a mixed-up copy would show. A time of 0 makes
// an empty record, which the store does not list.
TickRecord Tick(int index, DWORD time, float price = 2350.125f, float volume = 1) {
  TickRecord t;
  t.time = time, t.price = price, t.volume = volume;
  t.kept[0] = 'B', t.kept[1] = 1, t.kept[2] = 2, t.kept[3] = 3;
  t.index = index;
  return t;
}

// Ticks first .. last, one a second from T + first.
std::vector<TickRecord> Ticks(int first, int last, float volume = 1) {
  // Both ends are included, and the price follows the index: tick 5 costs 2350.05 and tick 100
  // costs 2351.00.
  std::vector<TickRecord> ticks;
  for (int i = first; i <= last; ++i) ticks.push_back(Tick(i, T + DWORD(i), 2350 + float(i) / 100, volume));
  return ticks;
}

class TickTest : public DictTest {
 protected:
  void SetUp() override {
    DictTest::SetUp();
    CData::Stores stores;
    auto detail = std::make_unique<OpenDetail>();
    // The raw pointer is taken before the move. The hub owns the store from then on, so it is
    // valid only as long as this hub.
    store = detail.get();
    stores.detail = std::move(detail);
    CData::CreateInstance(std::move(stores));
    // Two codes of kind 8 and one of kind 2, so that clearing one kind can be seen to spare the
    // other.
    File({Record(kTickStoreGold, u"XAUUSD", 1, 3, 8), Record(2, u"B", 1, 3, 8), Record(3, u"C", 1, 3, 2)});
  }
  void Save(int code, std::vector<TickRecord> ticks) {
    // The packet only points at the ticks; the by-value parameter keeps them alive for the length
    // of the call.
    const TickPacket packet{code, DWORD(ticks.size()), 0, ticks.data()};
    store->SaveTicks(code, &packet);
  }
  static MarketQuoteRecord Quote(DWORD time, float last, const char* letters) {
    MarketQuoteRecord q{};
    q.time = time, q.last = last;
    // At most three letters are copied, so the fourth byte of extra4 stays 0 from the initializer
    // above.
    std::memcpy(&q.extra4, letters, std::min<std::size_t>(std::strlen(letters), 3));
    return q;
  }
  // The tick requests the fake candlefetch received: "tick <id> <key> <code> <pos> <num> <newest> <first>",
  // and the cancels of the fake quotefetch: "cancel <word> <code> <id>".
  static std::vector<std::string> Requests() {
    return FakeKDataLibrary::TakeCallLines([](const FakeKDataLibrary::Call& c) {
      if (c.slot == 6) return FakeKDataLibrary::CancelLine(c);
      if (c.slot != 5) return std::string();
      const auto r = FakeKDataLibrary::RecordOf<TickRequest>(c);
      std::ostringstream line;
      line << "tick " << r.requestId << ' ' << r.typeKey << ' ' << r.codeId << ' ' << r.position << ' ' << r.count
           << ' ' << r.newestIndex << ' ' << r.firstIndex;
      return line.str();
    });
  }
  // The indexes of the slots from .. to - 1; the end is not included.
  static std::vector<int> Indexes(const TickResult& r, int from, int to) {
    std::vector<int> out;
    for (int i = from; i < to; ++i) out.push_back(r.ticks[std::size_t(i)].index);
    return out;
  }

  OpenDetail* store = nullptr;
};

// GetIndexes reports the start of the unbroken run of received indexes, the newest received index
// and the last index held, live ticks included. After 110 .. 112 and one live tick that is 110,
// 112, 113. Index 114 does not follow 112, so the next packet starts a run of its own.
TEST_F(TickTest, PacketsFileTheirTicksAndTheRunOfReceivedIndexes) {
  RecordingWindow ticks, board;
  store->AddWnd(ticks.hwnd);
  Hub()->GetMarketData()->AddWnd(board.hwnd);
  trade.AddProduct("101", 2);
  std::vector<TickRecord> first = Ticks(100, 105);
  first.push_back(Tick(200, 0));  // an empty record
  Save(kTickStoreGold, first);
  const auto held = store->CopyTicks(kTickStoreGold);
  EXPECT_EQ(held.size(), 6u);
  EXPECT_FLOAT_EQ(held.at(100).price, 2351.0f);  // 2351.00 at two digits
  EXPECT_EQ(held.at(100).kept[0], 'B');
  struct Step {
    std::vector<TickRecord> packet;
    int live;  // live ticks added after the packet
    int first, newest, last;
  } steps[] = {
      {{}, 0, 100, 105, 105},
      {Ticks(110, 112), 1, 110, 112, 113},  // a missing index breaks the run; the live tick comes after
      {Ticks(114, 115), 0, 114, 115, 115},  // so does the live tick 113
  };
  for (const Step& s : steps) {
    if (!s.packet.empty()) Save(kTickStoreGold, s.packet);
    for (int i = 0; i < s.live; ++i) {
      MarketQuoteRecord q = Quote(T + 500, 1, "T");
      store->AddLiveTick(kTickStoreGold, &q);
    }
    int firstIndex = 0, newest = 0, last = 0;
    ASSERT_TRUE(store->GetIndexes(kTickStoreGold, &firstIndex, &newest, &last));
    EXPECT_EQ((std::vector<int>{firstIndex, newest, last}), (std::vector<int>{s.first, s.newest, s.last}));
  }
  PumpMessages();
  EXPECT_EQ(Changes(ticks).front(), (std::pair<int, long long>{kKindTicksStored, kTickStoreGold}));
  EXPECT_EQ(Changes(board).front(), (std::pair<int, long long>{kKindRedrawAll, -1}));
}

TEST_F(TickTest, TheLibrarysTicksReplaceLiveOnesOnceTheyCatchUp) {
  Save(2, Ticks(100, 105));
  // The same quote is pushed three times and listed each time: once a live tick is the newest, an
  // equal push is no longer taken for a repeat of a received tick.
  for (int i = 0; i < 3; ++i) {
    MarketQuoteRecord q = Quote(T + 600, 1, "T");
    store->AddLiveTick(2, &q);  // 106, 107, 108
  }
  // Index 104 is already held and is below 105, so the count stays at 6 received plus 3 live
  // ticks.
  Save(2, Ticks(104, 104));  // ends below the newest received: the live ticks stay
  EXPECT_EQ(store->CopyTicks(2).size(), 9u);
  Save(2, Ticks(105, 105));  // ends at it: they go
  const auto held = store->CopyTicks(2);
  EXPECT_EQ(held.size(), 6u);
  EXPECT_EQ(held.rbegin()->first, 105u);
  int last = 0;
  store->GetIndexes(2, nullptr, nullptr, &last);
  EXPECT_EQ(last, 105);

  // The oldest tick of the map stays even when it is a live one.
  auto& entry = store->codes_[3];
  entry.ticks[1].liveBuilt = 1;
  entry.ticks[2].liveBuilt = 1;
  entry.newestReceived = 7;
  // An empty record adds no tick, but its index 7 reaches the newest received one and so drops
  // live ticks: tick 2 goes, and tick 1 stays as the oldest.
  Save(3, {Tick(7, 0)});
  EXPECT_EQ(store->CopyTicks(3).size(), 1u);
}

TEST_F(TickTest, TheHundredAndSecondCodeEvictsTheLeastRecentlyUsed) {
  // Codes 1000 .. 1100 are 101 codes, which all fit. Code 2000 is one too many and pushes out
  // 1000, the one filed longest ago, while 1001 stays.
  for (int code = 1000; code < 1101; ++code) Save(code, Ticks(1, 1));
  EXPECT_EQ(store->GetCodeCount(), 101u);
  Save(2000, Ticks(1, 1));
  EXPECT_EQ(store->GetCodeCount(), 101u);
  EXPECT_TRUE(store->CopyTicks(1000).empty());
  EXPECT_FALSE(store->CopyTicks(1001).empty());
}

// A packet is stale when its ticks are numbered after the newest held one but carry an earlier
// time. Both conditions are needed: index 106 at T + 10 is stale against 105 at T + 105, while
// index 104 at the same time is not.
TEST_F(TickTest, StalePacketsComeAfterByIndexButBeforeByTime) {
  Save(2, Ticks(100, 105));
  struct Case {
    std::vector<TickRecord> packet;
    bool stale;
  } cases[] = {
      {{Tick(106, T + 10)}, true},            // the newest held (105) is at T + 105
      {{Tick(106, T + 200)}, false},
      {{Tick(104, T + 10)}, false},           // not after the held ticks
      {{Tick(107, T + 10), Tick(108, 0)}, true},  // empty records do not count
      {{}, false},
  };
  // The check files nothing, so all cases are judged against the same six ticks.
  for (const Case& c : cases) {
    const TickPacket packet{2, DWORD(c.packet.size()), 0, c.packet.data()};
    EXPECT_EQ(store->IsTickDataStale(2, &packet), c.stale);
  }
  const std::vector<TickRecord> one = {Tick(106, T)};
  const TickPacket packet{9, 1, 0, one.data()};
  EXPECT_FALSE(store->IsTickDataStale(9, &packet));  // unknown code
  MarketQuoteRecord q = Quote(T + 600, 1, "T");
  store->AddLiveTick(2, &q);  // the newest held (106) is live now
  // Index 107 at T comes after the live tick 106 and is earlier than its T + 600, yet is not
  // stale: a live tick is no measure for the library's own.
  const std::vector<TickRecord> newer = {Tick(107, T)};
  const TickPacket later{2, 1, 0, newer.data()};
  EXPECT_FALSE(store->IsTickDataStale(2, &later));
}

TEST_F(TickTest, LiveTicksFollowTheReceivedOnes) {
  RecordingWindow ticks;
  store->AddWnd(ticks.hwnd);
  trade.AddProduct("101", 2);
  MarketQuoteRecord q = Quote(T + 10, 2355.556f, "ABC");
  store->AddLiveTick(kTickStoreGold, &q);  // the first quote only creates the entry
  store->AddLiveTick(kTickStoreGold, &q);  // no received tick yet: none (the library's numbering is unknown)
  EXPECT_TRUE(store->CopyTicks(kTickStoreGold).empty());
  EXPECT_EQ(store->GetCodeCount(), 1u);
  // Received ticks 1 .. 5 give the store a numbering to continue, so the next live tick gets index
  // 6.
  Save(kTickStoreGold, Ticks(1, 5));
  PumpMessages();
  // The posts of the packet are dropped so that the last check sees only those of live ticks.
  ticks.received.clear();
  store->AddLiveTick(kTickStoreGold, &q);
  const auto held = store->CopyTicks(kTickStoreGold);
  ASSERT_EQ(held.count(6), 1u);
  const StoredTick& live = held.at(6);
  EXPECT_EQ(live.time, T + 10);
  EXPECT_FLOAT_EQ(live.price, 2355.56f);
  std::uint32_t letters;
  // A live tick keeps the quote's letters in the bytes of its volume, so they are read back as
  // bits; as a float the value has no meaning as an amount.
  std::memcpy(&letters, &live.volume, 4);
  EXPECT_EQ(letters, std::uint32_t('A' | 'B' << 8 | 'C' << 16));
  EXPECT_EQ((std::vector<int>{live.kept[0], live.kept[1], live.kept[2], live.kept[3]}), (std::vector<int>{'A', 0, 0, 0}));
  EXPECT_EQ(live.liveBuilt, 1);
  // A quote without a time is ignored: the count stays at 6 and no second append is posted, as the
  // last check shows.
  q.time = 0;
  store->AddLiveTick(kTickStoreGold, &q);
  EXPECT_EQ(store->CopyTicks(kTickStoreGold).size(), 6u);
  PumpMessages();
  EXPECT_EQ(Changes(ticks), (std::vector<std::pair<int, long long>>{{kKindTickAppended, kTickStoreGold}}));
}

// The push of the tick the library's answer already held (the two come on different connections)
// lists nothing more; a push of a later tick, or of another price in that second, is a new tick,
// and so is a trade in a later second at the price of the newest tick the answer held (a quiet
// market trades at one price for a while). Each row starts from the answer alone.
TEST_F(TickTest, APushOfTheNewestReceivedTickIsNotListedTwice) {
  trade.AddProduct("101", 2);
  struct Push {
    DWORD time;
    float last;
  };
  // The counts include the five received ticks: 5 means the push was dropped, 7 that both pushes
  // were listed. A push counts as a repeat only if time and price both match the newest received
  // tick.
  const struct {
    const char* name;
    std::vector<Push> pushes;
    std::size_t held;
  } rows[] = {
      {"the newest tick again", {{T + 5, 2350.05f}}, 5u},
      {"another price in its second", {{T + 5, 2350.06f}}, 6u},
      {"a later second after a pushed one, at its price", {{T + 5, 2350.06f}, {T + 6, 2350.06f}}, 7u},
      {"a later second at the newest tick's price", {{T + 6, 2350.05f}}, 6u},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    store->ClearCode(kTickStoreGold);
    Save(kTickStoreGold, Ticks(1, 5));  // the newest: index 5 at T + 5, 2350.05
    ASSERT_EQ(store->CopyTicks(kTickStoreGold).size(), 5u);
    for (const Push& push : row.pushes) {
      MarketQuoteRecord q = Quote(push.time, push.last, "T");
      store->AddLiveTick(kTickStoreGold, &q);
    }
    EXPECT_EQ(store->CopyTicks(kTickStoreGold).size(), row.held);
  }
}

class TickReadTest : public TickTest {
 protected:
  void SetUp() override {
    TickTest::SetUp();
    BindFakes();
    // Takes and drops the calls made while binding, so that the first check of a test starts from
    // an empty list.
    Requests();
  }
};

TEST_F(TickReadTest, WrongArgumentsUnknownCodesAndEmptyMaps) {
  TickResult out;
  // The last value, 21, is the id under which this slot's requests go out.
  RequestSlot slot{0, 0, 21};
  journal.TakeLog();
  // A count of 0 names no direction and is refused with a log line, before anything is requested.
  EXPECT_FALSE(store->GetOneDetail(2, -1, 0, &out, &slot, true));
  const auto log = journal.TakeLog();
  EXPECT_EQ(log.back(), "2 CDetailData::GetOneDetail(), Param is wrong!");
  // The dictionary does not know code 99, so nothing is asked for it. Code 2 below is known and
  // holds no ticks: that read fails too, but sends a request.
  EXPECT_FALSE(store->GetOneDetail(99, -1, -10, &out, &slot, true));
  EXPECT_TRUE(Requests().empty());
  EXPECT_FALSE(store->GetOneDetail(2, -1, -10, &out, &slot, true));  // no ticks held
  // The key 525057 is 0x080301, made of the type bytes 1, 3 and 8 that code 2 was filed with. The
  // two zeros at the end are the newest and first index, as no tick is held.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"tick 21 525057 2 -1 -10 0 0"}));
  Save(2, Ticks(1, 5));
  // With an earlier id still active in the slot, that request is cancelled before the new one is
  // sent.
  slot.activeId = 20;
  EXPECT_FALSE(store->GetOneDetail(2, 9, -10, &out, &slot, true));  // no tick at that index
  EXPECT_EQ(Requests(), (std::vector<std::string>{"cancel 525057 2 20", "tick 21 525057 2 9 -10 0 0"}));
}

// A negative count reads backward, and position -1 means from the newest tick. The ticks are
// filled in from the end of the buffer: with a capacity of 110, tick 60 lands in slot 109 and tick
// 1 in slot 50, which is firstValid. The request names the newest and first index held, 60 and 1.
TEST_F(TickReadTest, TheNewestTicksBackward) {
  Save(2, Ticks(1, 60));
  TickResult out;
  RequestSlot slot{0, 0, 21};
  ASSERT_TRUE(store->GetOneDetail(2, -1, -100, &out, &slot, true));
  EXPECT_EQ(Requests(), (std::vector<std::string>{"tick 21 525057 2 -1 -100 60 1"}));
  EXPECT_EQ(out.capacity, 110);  // min(100 + 100, 60 + 50)
  EXPECT_EQ(out.total, 60);
  EXPECT_EQ(out.count, 60);
  EXPECT_EQ(out.firstValid, 50);
  EXPECT_EQ(out.windowStart, 50);  // fewer than asked: the oldest copied
  EXPECT_EQ(out.ticks[109].index, 60);
  EXPECT_EQ(out.ticks[50].index, 1);
  EXPECT_EQ(out.lastIndex, 60);

  // Tick 50 now takes slot 109 and tick 41 slot 100. All ten ticks are held, so nothing is
  // requested.
  ASSERT_TRUE(store->GetOneDetail(2, 50, -10, &out, &slot, true));
  EXPECT_EQ(out.windowStart, 100);  // the tenth copied
  EXPECT_EQ(Indexes(out, out.windowStart, out.windowStart + out.count),
            (std::vector<int>{41, 42, 43, 44, 45, 46, 47, 48, 49, 50}));
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(out.capacity, 110);  // never shrinks
}

// Slot 50 starts the window and slot 49 ends the older ticks, and the anchor 20 stands in both.
// Ticks 1 .. 20 fill slots 30 .. 49 and ticks 20 .. 29 slots 50 .. 59, hence a total of 30 and a
// firstValid of 30.
TEST_F(TickReadTest, ForwardFromAnIndexPutsTheAnchorTwice) {
  Save(2, Ticks(1, 60));
  TickResult out;
  RequestSlot slot{0, 0, 21};
  ASSERT_TRUE(store->GetOneDetail(2, 20, 10, &out, &slot, true));
  EXPECT_EQ(out.windowStart, 50);
  EXPECT_EQ(out.ticks[49].index, 20);
  EXPECT_EQ(out.ticks[50].index, 20);
  EXPECT_EQ(out.count, 10);
  EXPECT_EQ(out.total, 30);
  EXPECT_EQ(out.firstValid, 30);
  EXPECT_TRUE(Requests().empty());
  ASSERT_TRUE(store->GetOneDetail(2, 55, 10, &out, &slot, true));  // 6 received ticks forward
  EXPECT_EQ(out.count, 6);
  // Ticks 55 .. 60 are six of the ten wanted, so four more are asked for, from position 59, one
  // below the newest held.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"tick 21 525057 2 59 4 0 0"}));
}

TEST_F(TickReadTest, AGapOfMoreThanFiveIndexesStopsARequestingRead) {
  std::vector<TickRecord> ticks = Ticks(1, 30);
  for (const TickRecord& t : Ticks(40, 60)) ticks.push_back(t);
  Save(2, ticks);
  TickResult out;
  RequestSlot slot{0, 0, 21};
  // The step from 30 to 40 ends the read after the 21 ticks 40 .. 60. The 29 missing of the 50 are
  // requested backward from 40, so that the hole can be filled rather than shown as continuous.
  ASSERT_TRUE(store->GetOneDetail(2, 60, -50, &out, &slot, true));
  EXPECT_EQ(out.total, 21);
  EXPECT_EQ(out.ticks[std::size_t(out.firstValid)].index, 40);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"tick 21 525057 2 40 -29 0 0"}));
  ASSERT_TRUE(store->GetOneDetail(2, 60, -50, &out, &slot, false));  // without requests it crosses the gap
  EXPECT_EQ(out.total, 51);
}

TEST_F(TickReadTest, TicksTheBoundsSkipAreNoGap) {
  // Volumes 1..10 repeating: a bound of 10 skips nine ticks in ten, which are held, not missing.
  std::vector<TickRecord> ticks;
  for (int i = 1; i <= 60; ++i) ticks.push_back(Tick(i, T + DWORD(i), 2350, float((i - 1) % 10 + 1)));
  Save(2, ticks);
  TickResult out;
  RequestSlot slot{0, 0, 21};
  // The last two arguments are the low and high volume bound. The ticks that pass are 10 indexes
  // apart, more than the allowed 5, so a gap must be judged on the ticks held and not on those
  // kept; a high bound of 0 sets no limit.
  ASSERT_TRUE(store->GetOneDetail(2, 60, -50, &out, &slot, true, 0, 10, 0));
  EXPECT_EQ(Indexes(out, out.firstValid, out.firstValid + out.total), (std::vector<int>{10, 20, 30, 40, 50, 60}));
}

TEST_F(TickReadTest, VolumeBoundsAndTheFilteredListsOwnRequest) {
  std::vector<TickRecord> ticks;
  for (int i = 1; i <= 10; ++i) ticks.push_back(Tick(i, T + DWORD(i), 2350, float(i)));
  Save(2, ticks);
  TickResult out;
  // A filtered read without a request asks for older ticks itself, once per oldest tick held.
  const int id = MarketRequestCounter.load();
  store->GetOneDetail(2, -1, -20, &out, nullptr, false, 0, 3, 0);
  // Volumes 3 .. 10 pass the bound, which makes 8 of the 20 wanted. The other 12 are asked for
  // backward from tick 1, the oldest held.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"tick " + std::to_string(id) + " 525057 2 1 -12 0 0"}));
  store->GetOneDetail(2, -1, -20, &out, nullptr, false, 0, 3, 0);
  EXPECT_TRUE(Requests().empty());
  store->GetOneDetail(2, -1, -20, &out, nullptr, false);  // unfiltered: nothing asked
  EXPECT_TRUE(Requests().empty());

  struct Case {
    float low, high;
    std::vector<int> indexes;
  } cases[] = {
      {3, 5, {3, 4, 5}},                            // both bounds inclusive
      {1e-9f, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},  // a bound within 1e-8 is unset
      {-1e-9f, 2, {1, 2}},
      {9, 0, {9, 10}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(store->GetOneDetail(2, -1, -20, &out, nullptr, false, 0, c.low, c.high));
    EXPECT_EQ(Indexes(out, out.windowStart, out.windowStart + out.count), c.indexes) << c.low << " " << c.high;
  }
}

// ECHO returns the close, which for ticks is the price, so each output value can be compared with
// the tick in the same slot.
TEST_F(TickReadTest, FormulasRunOverTicks) {
  UseTestServices();
  // The record is handed over as a raw pointer: release() gives up the test's ownership of it.
  Hub()->GetKLineData()->AddFormula(MakeRecord(u"ECHO", u"A:C;").release());
  Save(2, Ticks(1, 300));
  TickResult out;
  ASSERT_TRUE(store->GetOneDetail(2, -1, -300, &out, nullptr, false));
  IndicatorResultSet result;
  const int last = out.firstValid + out.total - 1;
  ASSERT_TRUE(store->RunFormula(u"ECHO", &out, 0, last, &result));
  ASSERT_EQ(result.lineCount, 1);
  const IndicatorLine& line = result.lines[0];
  // The run was asked for from slot 0, but the line begins at the first slot that holds a tick.
  EXPECT_EQ(line.begin, out.firstValid);
  for (int i : {out.firstValid, out.firstValid + 150, last}) {
    EXPECT_FLOAT_EQ(float(line.values[i]), out.ticks[std::size_t(i)].price) << i;
  }
  // The buffer grows in blocks of 1024 and always keeps a spare slot: an end of 350 gives 1374 /
  // 1024 * 1024 = 1024, and an end of exactly 1024 would give 2048.
  EXPECT_EQ(store->GetBarBufferCapacity(), (out.firstValid + out.total + 1024) / 1024 * 1024);
  ASSERT_TRUE(store->RunFormula(u"ECHO", &out, out.firstValid + 10, last, &result));
  EXPECT_EQ(result.lines[0].begin, out.firstValid + 10);
  EXPECT_FALSE(store->RunFormula(u"NONE", &out, 0, last, &result));
  // The formula services are global, so they are reset for the tests that follow.
  SetFormulaServices({});
}

// The kind of a code comes from the dictionary. Code 77 is not in it, so its kind cannot be told
// and its ticks are kept.
TEST_F(TickTest, ClearingByKindKeepsCodesTheDictionaryDoesNotKnow) {
  for (int code : {kTickStoreGold, 2, 3, 77}) Save(code, Ticks(1, 3));
  store->ClearCodesOfKind(8);
  EXPECT_TRUE(store->CopyTicks(kTickStoreGold).empty());
  EXPECT_TRUE(store->CopyTicks(2).empty());
  EXPECT_FALSE(store->CopyTicks(3).empty());   // kind 2
  EXPECT_FALSE(store->CopyTicks(77).empty());  // unknown
  store->ClearCode(3);
  EXPECT_TRUE(store->CopyTicks(3).empty());
  // Save leaves no code in the store, not even 77, which clearing by kind passed over.
  store->Save();
  EXPECT_EQ(store->GetCodeCount(), 0u);
}

// The library thread saves packets and live ticks for 30 codes while the UI thread reads with and
// without bounds and runs formulas.
TEST_F(TickTest, TheLibraryThreadFilesWhileTheUiThreadReads) {
  g_nLogLevel = 0;
  UseTestServices();
  Hub()->GetKLineData()->AddFormula(MakeRecord(u"ECHO", u"A:C;").release());
  std::vector<DictRecord> records;
  for (int code = 100; code < 130; ++code) records.push_back(Record(DWORD(code), u"T", 1, 3, 8));
  File(records);
  std::atomic<bool> done{false};
  std::thread library([&] {
    for (int round = 0; round < 40; ++round) {
      for (int code = 100; code < 130; ++code) {
        // Each round continues the numbering, 1 .. 20 and then 21 .. 40, so a packet always
        // reaches past the live tick of the round before and replaces it.
        Save(code, Ticks(round * 20 + 1, round * 20 + 20, float(round % 5)));
        MarketQuoteRecord q = Quote(T + 5000, 2350, "T");
        store->AddLiveTick(code, &q);
      }
    }
    done.store(true);
  });
  TickResult out;
  IndicatorResultSet result;
  int reads = 0;
  // Reads on until the library thread is done and at least 200 reads were made, so a fast writer
  // does not cut the reading short.
  while (!done.load() || reads < 200) {
    const int code = 100 + reads % 30;
    // Volumes run from 0 to 4 over the rounds. Odd reads keep 1 .. 3, even reads set only the
    // upper bound, and a read that returns false runs no formula.
    if (store->GetOneDetail(code, -1, -50, &out, nullptr, false, 0, reads % 2 ? 1.0f : 0, 3)) {
      store->RunFormula(u"ECHO", &out, 0, out.firstValid + out.total - 1, &result);
    }
    ++reads;
  }
  library.join();
  // Thirty codes are well below the limit of 101, so none may have been evicted.
  EXPECT_EQ(store->GetCodeCount(), 30u);
  SetFormulaServices({});
}

using TickBrokerTest = WithBroker<TickTest>;

TEST_F(TickBrokerTest, TheNewestTicksFromTheBroker) {
  ASSERT_TRUE(BindToBroker());
  // The dictionary has to arrive first, because a read of a code it does not know sends no
  // request.
  ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(kTickStoreGold); }));
  RecordingWindow ticks;
  store->AddWnd(ticks.hwnd);
  TickResult out;
  RequestSlot slot{0, 0, NextMarketRequestId()};
  // The store is still empty, so this read fails, but it sends the request whose answer the loop
  // below waits for.
  EXPECT_FALSE(store->GetOneDetail(kTickStoreGold, -1, -50, &out, &slot, true));
  ASSERT_TRUE(PumpUntil([&] {
    for (const auto& r : ticks.Of(0x401))
      if (r.wParam == kKindTicksStored && r.lParam == kTickStoreGold) return true;
    return false;
  }));
  // Reads again without a slot, so the 50 ticks must come from what the broker's answer left in
  // the store.
  ASSERT_TRUE(store->GetOneDetail(kTickStoreGold, -1, -50, &out, nullptr, false));
  EXPECT_EQ(out.count, 50);
  const std::vector<int> indexes = Indexes(out, out.windowStart, out.windowStart + out.count);
  EXPECT_TRUE(std::is_sorted(indexes.begin(), indexes.end()));
  // Sorted and without equal neighbours means strictly ascending: no tick is listed twice.
  EXPECT_EQ(std::adjacent_find(indexes.begin(), indexes.end()), indexes.end());
}

}  // namespace
