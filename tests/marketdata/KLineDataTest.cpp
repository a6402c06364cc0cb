/*
 * Tests the K-line store from packet to chart: period arithmetic, filing of received bars, reads
 * with their follow-up requests, clearing, and dropping of codes when too many are held. A read
 * copies stored bars into a result buffer and, if asked, sends a request for what the window
 * lacks; the fakes record it as text, and Requests() hands over the texts and empties the list.
 * Tests therefore drain that list after each step, or a later comparison would see old requests.
 * Derived periods are requested and cleared through their base kind, so one call can touch two
 * series.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KLineTestSupport.h"
#include "core/DataChangeKind.h"

namespace {

constexpr std::uint32_t kKLineDataDay = 86400;
constexpr int kGold = 0x313031;             // XAUUSD
// The type bytes are packed lowest first: 1 + 3 x 256 + 8 x 65536 is 525057.
constexpr std::uint32_t kGoldKey = 525057;  // type bytes 1, 3, 8
constexpr std::uint32_t D = 1717545600;     // 2024-06-05 00:00 UTC

// Checks the period table with N = 3, which only the custom kinds 15, 16 and 17 use. The bars per
// bar count trading time, not calendar time: a week is 5 daily bars, a month 22 and a year 264,
// which is 12 x 22.
TEST(KLinePeriods, EveryKind) {
  // This time lies 50 seconds after a full hour. A five-minute bar therefore starts at 1717581600
  // and ends at 1717581900, while kinds that are not rounded give the time back.
  const std::uint32_t t = 1717581650;  // 10:00:50 UTC
  struct Row {
    int kind;
    std::uint32_t seconds;
    int base, perBar;
    std::uint32_t start, end;
  } rows[] = {
      {1, 300, 1, 1, 1717581600, 1717581900},       {2, 900, 1, 3, 1717581600, 1717582500},
      {3, 1800, 1, 6, 1717581600, 1717583400},      {4, 3600, 4, 1, 1717581600, t},
      {5, 86400, 5, 1, t, t},                        {6, 604800, 5, 5, t, t},
      {7, 2592000, 5, 22, t, t},                     {8, 31536000, 5, 264, t, t},
      {15, 3 * 86400, 5, 3, 1717459200, t},          {16, 180, 35, 3, 1717581600, 1717581780},
      {17, 10800, 4, 3, 1717578000, 1717588800},     {35, 60, 35, 1, t, t},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(GetPeriodSeconds(3, r.kind), r.seconds) << r.kind;
    EXPECT_EQ(GetBaseKind(r.kind), r.base) << r.kind;
    EXPECT_EQ(GetBaseBarsPerBar(3, r.kind), r.perBar) << r.kind;
    EXPECT_EQ(GetBarStart(t, 3, r.kind), r.start) << r.kind;
    EXPECT_EQ(GetBarEnd(t, 3, r.kind), r.end) << r.kind;
  }
  // Kinds without a period of their own get 0 seconds, count as their own base and leave times
  // unrounded. Kinds 36 to 38 belong here until MapFixedCustomKind has translated them.
  for (int kind : {9, 14, 18, 34, 36, 37, 38}) {
    EXPECT_EQ(GetPeriodSeconds(3, kind), 0u) << kind;
    EXPECT_EQ(GetBaseKind(kind), kind) << kind;
    EXPECT_EQ(GetBaseBarsPerBar(3, kind), 1) << kind;
    EXPECT_EQ(GetBarStart(t, 3, kind), t) << kind;
  }
  EXPECT_EQ(GetBarEnd(1717581600, 0, 1), 1717581600u);  // a multiple stays
  EXPECT_EQ(GetBarStart(t, 0, 16), t);                  // N x P = 0 keeps the time
  EXPECT_EQ(GetBarEnd(t, 0, 17), t);
  // A kind is derived exactly when its base in the table above is another kind. This loop checks
  // each number from 1 to 38, so a kind added by accident shows up.
  for (int kind = 1; kind <= 38; ++kind) EXPECT_EQ(IsDerivedKind(kind), kind == 2 || kind == 3 || (kind >= 6 && kind <= 8) || (kind >= 15 && kind <= 17)) << kind;
  struct Fixed {
    int kind, n, mappedKind, mappedN;
  } fixed[] = {{36, 0, 16, 3}, {37, 9, 17, 2}, {38, 1, 17, 4}, {16, 5, 16, 5}};
  // The fixed kinds replace whatever N the caller passed: 37 with 9 becomes kind 17 with 2. An
  // ordinary custom kind such as 16 with 5 passes through unchanged.
  for (const Fixed& f : fixed) {
    int kind = f.kind, n = f.n;
    MapFixedCustomKind(kind, n);
    EXPECT_EQ(kind, f.mappedKind);
    EXPECT_EQ(n, f.mappedN);
  }
}

// The same two bars are saved with both order values under separate codes, and each time the
// series must come back oldest first. Volumes are cut toward zero, so 7.9 gives 7 and -3.7 gives
// -3.
TEST_F(KLineTest, PacketsFileTheirBarsInEitherOrder) {
  RecordingWindow chart, board;
  store->AddWnd(chart.hwnd);
  Hub()->GetMarketData()->AddWnd(board.hwnd);
  const std::vector<KLinePacketBar> bars = {PacketBar(D - kKLineDataDay, 10, 7.9f), PacketBar(D, 11, -3.7f)};
  for (int order : {0, 1}) {
    const int code = 10 + order;
    Save(code, 5, bars, order);
    const std::vector<KLineBar> got = store->CopySeries(code, 5);
    ASSERT_EQ(got.size(), 2u) << order;
    EXPECT_EQ(got[0].time, D - kKLineDataDay);
    EXPECT_FLOAT_EQ(got[1].close, 12);
    EXPECT_EQ(got[0].intVolume, 7);   // truncated toward zero
    EXPECT_EQ(got[1].intVolume, -3);
    EXPECT_EQ(got[1].liveBuilt, 0);
    // The newest received time must be the latest bar's time, not that of whichever bar came last
    // in the packet.
    EXPECT_EQ(store->Series(code, 5).newestReceived, D) << order;
  }
  PumpMessages();
  // Each packet posts one notice with its code to the store's own window and one redraw to the
  // quote store's window, however many bars it holds.
  EXPECT_EQ(Changes(chart), (std::vector<std::pair<int, long long>>{{kKindKLineStored, 10}, {kKindKLineStored, 11}}));
  EXPECT_EQ(Changes(board), (std::vector<std::pair<int, long long>>{{kKindRedrawAll, -1}, {kKindRedrawAll, -1}}));
}

// When a packet meets bars built from live prices, its figures win on the older bar. On the newest
// bar the live close 999 stays, the high becomes the larger of 150 and 200, and the low the
// smaller of 50 and 60. Open, volume and amount come from the packet, and the live mark is
// cleared.
TEST_F(KLineTest, APacketOverALiveBarKeepsTheLiveCloseOnTheNewestBarOnly) {
  for (int order : {0, 1}) {
    const int code = 20 + order;
    KLineBar live{};
    live.open = 1, live.high = 150, live.low = 50, live.close = 999, live.volume = 1, live.intVolume = -1, live.liveBuilt = 1;
    for (std::uint32_t t : {D - kKLineDataDay, D}) {
      live.time = t;
      store->Series(code, 5).bars[t] = live;
    }
    // Nonzero bounds are planted in the weekly series, so the zeros checked below prove that a
    // daily packet discards the derived range.
    store->Series(code, 6).builtFrom = 7, store->Series(code, 6).builtTo = 9;  // a derived series of the code
    std::vector<KLinePacketBar> bars = {{D - kKLineDataDay, 100, 200, 60, 101, 7.9f, 70}, {D, 100, 200, 60, 101, 7.9f, 70}};
    Save(code, 5, bars, order);
    const std::vector<KLineBar> got = store->CopySeries(code, 5);
    ASSERT_EQ(got.size(), 2u);
    // The older bar is replaced as received; the newest keeps its close and low, widens its high.
    EXPECT_FLOAT_EQ(got[0].close, 101);
    EXPECT_FLOAT_EQ(got[0].low, 60);
    EXPECT_FLOAT_EQ(got[1].open, 100);
    EXPECT_FLOAT_EQ(got[1].high, 200);
    EXPECT_FLOAT_EQ(got[1].low, 50);
    EXPECT_FLOAT_EQ(got[1].close, 999);
    EXPECT_FLOAT_EQ(got[1].volume, 7.9f);
    EXPECT_FLOAT_EQ(got[1].amount, 70);
    EXPECT_EQ(got[1].intVolume, 7);
    EXPECT_EQ(got[1].liveBuilt, 0);
    EXPECT_EQ(store->Series(code, 6).builtFrom, 0u);  // regrouped on the next read
    EXPECT_EQ(store->Series(code, 6).builtTo, 0u);
  }
}

// Codes are dropped only once more than one hundred are held, so the 101st is still added and the
// 102nd pushes one out, leaving 101. The setting decides which one goes: with 1, the chart's read
// protects code 1 and code 2 goes; with 0, code 1 goes in spite of that read.
TEST_F(KLineTest, TheLeastRecentlyUsedCodeGoesBeyondOneHundred) {
  for (const char* eightHours : {"1", "0"}) {
    // Empties the store for the second setting, since codes left from the first pass would upset
    // the count.
    store->codes_.clear();
    home.Write("config/zkclt.ini", std::string("[FUNCCTL]\nkline-8hour=") + eightHours + "\n");
    File({Record(1, u"A", 1, 3, 8)});
    for (int code = 1; code <= 100; ++code) SaveRun(code, 5, D, 1, kKLineDataDay);
    KLineResult out;
    ASSERT_TRUE(store->GetOneKLine(1, 5, 0, -1, &out, nullptr, false));  // read by a chart: used now
    SaveRun(101, 5, D, 1, kKLineDataDay);
    EXPECT_EQ(store->GetCodeCount(), 101u) << "the 101st is kept";
    SaveRun(102, 5, D, 1, kKLineDataDay);
    EXPECT_EQ(store->GetCodeCount(), 101u);
    // With "kline-8hour" the packet-only codes are eight hours older than the one a chart read.
    const int gone = std::string(eightHours) == "1" ? 2 : 1;
    EXPECT_TRUE(store->CopySeries(gone, 5).empty()) << eightHours;
    EXPECT_FALSE(store->CopySeries(gone == 1 ? 2 : 1, 5).empty()) << eightHours;
  }
}

// Adds bound fakes and two known instruments to the K-line fixture. Filing the dictionary itself
// sends requests, and these are drained here so that a test sees only what its own calls cause.
class KLineReadTest : public KLineTest {
 protected:
  void SetUp() override {
    KLineTest::SetUp();
    BindFakes();
    File({Record(kGold, u"XAUUSD", 1, 3, 8), Record(2, u"B", 1, 3, 8)});
    Requests();  // the start-up requests of the first dictionary
  }
};

// A code unknown to the dictionary ends the read without a request. A known code without bars, or
// without a series of the wanted kind, also returns false but asks for the data, so a later read
// can succeed.
TEST_F(KLineReadTest, CodesAndSeriesThatAreNotThere) {
  KLineResult out;
  // The third number becomes the id of the new request. The first is an earlier request to cancel,
  // and with 0 no cancel is sent.
  RequestSlot slot{0, 0, 11};
  EXPECT_FALSE(store->GetOneKLine(9, 5, 0, -200, &out, &slot, true));  // not in the dictionary
  EXPECT_TRUE(Requests().empty());
  // A read from the newest bar has no anchor time, so the request starts 500 seconds after the
  // current time.
  const std::string startup = std::to_string(kNow + 500);
  EXPECT_FALSE(store->GetOneKLine(kGold, 5, 0, -200, &out, &slot, true));  // no entry
  EXPECT_EQ(Requests(), (std::vector<std::string>{"kline 11 525057 3223601 " + startup + " -500 5 0"}));
  // The code text is filled in even though the read failed.
  EXPECT_EQ(out.code, u"XAUUSD");
  // One-minute bars are stored now, but the daily series is still absent, and neither kind is
  // built from the other, so the same request goes out again.
  SaveRun(kGold, 35, D, 3, 60);
  EXPECT_FALSE(store->GetOneKLine(kGold, 5, 0, -200, &out, &slot, true));  // no series of the kind
  EXPECT_EQ(Requests(), (std::vector<std::string>{"kline 11 525057 3223601 " + startup + " -500 5 0"}));
  EXPECT_FALSE(store->GetOneKLine(kGold, 16, 0, -200, &out, &slot, true, 0));  // a custom kind without N
  EXPECT_TRUE(Requests().empty());
}

// The buffer has 1000 free places in front of the 30 stored bars, hence capacity 1030 and first
// valid index 1000. The last ten bars form the window, which starts at 1020 and ends with D at
// 1029.
TEST_F(KLineReadTest, NewestBarsBackwardAndForward) {
  SaveRun(kGold, 5, D, 30, kKLineDataDay);
  KLineResult out;
  RequestSlot slot{0, 0, 11};
  const std::string startup = std::to_string(kNow + 500);
  ASSERT_TRUE(store->GetOneKLine(kGold, 5, 0, -10, &out, &slot, true));
  // The last number of the request is the time of the newest stored bar; it was 0 while nothing
  // was stored.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"kline 11 525057 3223601 " + startup + " -500 5 " + std::to_string(D)}));
  EXPECT_EQ(out.capacity, 1030);
  EXPECT_EQ(out.total, 30);
  EXPECT_EQ(out.firstValid, 1000);
  EXPECT_EQ(out.count, 10);
  EXPECT_EQ(out.windowStart, 1020);
  EXPECT_EQ(out.atNewest, 1);
  EXPECT_EQ(out.bars[1029].time, D);
  EXPECT_EQ(out.firstTime, D - 9 * kKLineDataDay);
  // The unused part holds 0xFF bytes; the spare bar past the capacity is zero with volume -1.
  for (int i = 0; i < 1000; ++i) {
    // Checked byte by byte because 0xFF bytes read as floats are NaN, which no float comparison
    // would accept as equal.
    const BYTE* b = reinterpret_cast<const BYTE*>(&out.bars[std::size_t(i)]);
    for (std::size_t k = 0; k < sizeof(KLineBar); ++k) ASSERT_EQ(b[k], 0xFF) << i;
  }
  EXPECT_EQ(out.bars[1030].time, 0u);
  EXPECT_EQ(out.bars[1030].intVolume, -1);

  ASSERT_TRUE(store->GetOneKLine(kGold, 5, 0, -10, &out, &slot, true, 0, 1));  // no refresh
  EXPECT_TRUE(Requests().empty());
  // Nothing lies after the newest bar, so the read fails, but it still sends a request with a
  // positive count.
  EXPECT_FALSE(store->GetOneKLine(kGold, 5, 0, 10, &out, &slot, true));  // forward from the newest
  EXPECT_EQ(Requests(), (std::vector<std::string>{"kline 11 525057 3223601 " + startup + " 500 5 " + std::to_string(D)}));
}

TEST_F(KLineReadTest, WindowsAroundAnAnchor) {
  SaveRun(kGold, 5, D, 30, kKLineDataDay);
  KLineResult out;
  RequestSlot slot{44, 0, 45};
  // Forward: the anchor at 999 and 1000.
  ASSERT_TRUE(store->GetOneKLine(kGold, 5, D - 20 * kKLineDataDay, 5, &out, &slot, true));
  EXPECT_EQ(out.windowStart, 1000);
  EXPECT_EQ(out.count, 5);
  EXPECT_EQ(out.total, 15);
  EXPECT_EQ(out.firstValid, 990);
  EXPECT_EQ(out.bars[999].time, D - 20 * kKLineDataDay);
  EXPECT_EQ(out.bars[1000].time, D - 20 * kKLineDataDay);
  EXPECT_EQ(out.bars[1004].time, D - 16 * kKLineDataDay);
  EXPECT_EQ(out.atNewest, 0);
  EXPECT_TRUE(Requests().empty());  // the window is whole

  // Forward past the newest bar: the next request starts at the last bar copied.
  ASSERT_TRUE(store->GetOneKLine(kGold, 5, D - 2 * kKLineDataDay, 5, &out, &slot, true));
  EXPECT_EQ(out.count, 3);
  EXPECT_EQ(out.atNewest, 1);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"cancel 525057 3223601 44", "kline 45 525057 3223601 " +
                                                                                std::to_string(D - 100 * kKLineDataDay) + " 500 5 0"}));
  // Backward: filled from the end of the buffer.
  ASSERT_TRUE(store->GetOneKLine(kGold, 5, D - 5 * kKLineDataDay, -3, &out, &slot, true));
  EXPECT_EQ(out.total, 25);
  EXPECT_EQ(out.firstValid, 1005);
  EXPECT_EQ(out.windowStart, 1027);
  EXPECT_EQ(out.bars[1029].time, D - 5 * kKLineDataDay);
  EXPECT_TRUE(Requests().empty());
  // Backward past the oldest bar: the next request starts at the oldest bar copied.
  ASSERT_TRUE(store->GetOneKLine(kGold, 5, D - 27 * kKLineDataDay, -10, &out, &slot, true));
  EXPECT_EQ(out.count, 3);
  EXPECT_EQ(out.windowStart, out.firstValid);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"cancel 525057 3223601 44", "kline 45 525057 3223601 " +
                                                                                std::to_string(D - 29 * kKLineDataDay) + " -500 5 0"}));
  // An anchor not stored: the request from it, and false.
  EXPECT_FALSE(store->GetOneKLine(kGold, 5, D + 12345, -3, &out, &slot, true));
  EXPECT_EQ(Requests(), (std::vector<std::string>{"cancel 525057 3223601 44", "kline 45 525057 3223601 " +
                                                                                std::to_string(D + 12345) + " -500 5 0"}));
}

// Snapping does not scan forward; it tries the rounded anchor and then nine fixed distances: 1, 3,
// 6, 14, 24, 42, 63, 95 and 131 periods. A bar 2 or 130 periods away is therefore missed although
// one at 3 or 131 is found.
TEST_F(KLineReadTest, SnapProbesForwardNinePeriods) {
  const std::uint32_t saturday = 1717804800;  // 2024-06-08 00:00 UTC
  struct Case {
    int periods;  // the one stored bar, this many 5-minute periods after the anchor
    bool found;
  } cases[] = {{1, true},   {3, true},   {6, true},   {14, true},  {24, true}, {42, true},
               {63, true},  {95, true},  {131, true}, {0, true},   {2, false}, {130, false}, {132, false}};
  for (const Case& c : cases) {
    // The bar of the previous case is removed, or the probe could hit it instead of the one under
    // test.
    store->codes_.clear();
    // For 131 periods the bar lies 39300 seconds, almost eleven hours, after the anchor.
    const std::uint32_t at = saturday + std::uint32_t(c.periods) * 300;
    Save(2, 1, {PacketBar(at, 5)});
    KLineResult out;
    // The anchor is rounded down to its bar start first.
    EXPECT_EQ(store->GetOneKLine(2, 1, saturday + 120, -1, &out, nullptr, false, 0, 0, true), c.found) << c.periods;
    if (c.found) { EXPECT_EQ(out.bars[std::size_t(out.windowStart)].time, at) << c.periods; }
    EXPECT_FALSE(store->GetOneKLine(2, 1, saturday + 120, -1, &out, nullptr, false)) << "no snap, no bar there";
  }
}

TEST_F(KLineReadTest, WindowFiguresTakeTheCloseIntoAccount) {
  Save(2, 5, {{D - 2 * kKLineDataDay, 6, 10, 5, 12, 3, 30}, {D - kKLineDataDay, 9, 11, 8, 9, 8, 20}, {D, 5, 9, 4, 3, 1, 90}});
  KLineResult out;
  // The first bar has high 10 and close 12, the last has low 4 and close 3, so the extremes come
  // from closes. The largest volume and the largest amount belong to different bars, which shows
  // that each is searched for separately.
  ASSERT_TRUE(store->GetOneKLine(2, 5, 0, -3, &out, nullptr, false));
  EXPECT_FLOAT_EQ(out.maxHigh, 12);  // a close above the high
  EXPECT_FLOAT_EQ(out.minLow, 3);    // a close below the low
  EXPECT_FLOAT_EQ(out.maxVolume, 8);
  EXPECT_FLOAT_EQ(out.maxAmount, 90);
}

// A forward count is raised by 100 and a backward one by 30, then multiplied by the base bars per
// bar, raised to at least 500 and held to 32767. Kind 2 with 300 gives 400 x 3 = 1200; kind 6 with
// -200 gives 230 x 5 = 1150, sent as -1150. The start of a forward request moves back by 100
// periods of the requested kind, not of its base.
TEST_F(KLineReadTest, RequestsWidenScaleAndClamp) {
  struct Case {
    int kind, n;
    std::uint32_t start;
    int num;
    std::uint32_t sentStart;
    int count, base;
  } cases[] = {
      {5, 0, D, 10, D - 100 * kKLineDataDay, 500, 5},         {5, 0, D, 600, D - 100 * kKLineDataDay, 700, 5},
      {5, 0, D, -600, D, -630, 5},                    {6, 0, D, -200, D, -1150, 5},
      {2, 0, D, 300, D - 100 * 900, 1200, 1},        {16, 3, D, -100, D, -500, 35},
      {8, 0, D, -200, D, -32767, 5},                  {8, 0, D, 200, 1, 32767, 5},  // widened back no further than 1970
      {5, 0, 0, 10, std::uint32_t(kNow + 500), 500, 5}, {5, 0, 0, -10, std::uint32_t(kNow + 500), -500, 5},
  };
  for (const Case& c : cases) {
    RequestSlot slot{0, 0, 3};
    // The 77 has to arrive unchanged as the last number of the request.
    store->RequestKLineData(kGoldKey, kGold, c.kind, c.start, c.num, &slot, c.n, 77);
    EXPECT_EQ(Requests(), (std::vector<std::string>{"kline 3 525057 3223601 " + std::to_string(c.sentStart) + " " +
                                                    std::to_string(c.count) + " " + std::to_string(c.base) + " 77"}))
        << c.kind << " " << c.num;
  }
}

TEST_F(KLineReadTest, ClearsCountsAndOffsets) {
  SaveRun(kGold, 1, D, 5, 300);
  SaveRun(kGold, 5, D, 30, kKLineDataDay);
  // Asking for a series creates it if it is absent, so there is a derived series to clear.
  store->Series(kGold, 2);  // the 15-minute series
  journal.TakeLog();
  // Kind 2 is built from kind 1, so both series go and the library is told to clear kind 1. The
  // daily series has another base and stays.
  store->ClearData(kGold, 2);  // a derived kind: its own series and its base kind's
  EXPECT_TRUE(store->CopySeries(kGold, 1).empty());
  EXPECT_FALSE(store->CopySeries(kGold, 5).empty());
  EXPECT_EQ(Requests(), (std::vector<std::string>{"clear 0 1 3223601"}));
  const std::vector<std::string> log = journal.TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "3 ClearData, "), log.end());

  struct Count {
    std::uint32_t from, to;
    int steps;
  } counts[] = {{D - 29 * kKLineDataDay, D, 29}, {D, D, 0}, {D, D - kKLineDataDay, -1}, {D - 12345, D, -1}};
  for (const Count& c : counts) EXPECT_EQ(store->CountBarsBetween(kGold, 5, c.from, c.to), c.steps) << c.from;
  EXPECT_EQ(store->CountBarsBetween(kGold, 4, D, D), -1);  // no series
  EXPECT_EQ(store->CountBarsBetween(99, 5, D, D), -1);     // no code
  struct Offset {
    std::uint32_t time;
    int n;
    // An offset stops at the last bar on either side: five steps on from D - 2 days end at D. A
    // time that is not stored comes back as it was given.
    std::uint32_t result;
  } offsets[] = {{D - 5 * kKLineDataDay, 3, D - 2 * kKLineDataDay}, {D - 2 * kKLineDataDay, 5, D}, {D - 28 * kKLineDataDay, -5, D - 29 * kKLineDataDay},
                 {D - kKLineDataDay, 0, D - kKLineDataDay},           {D + 1, 2, D + 1}};
  for (const Offset& o : offsets) EXPECT_EQ(store->GetTimeByOffset(kGold, 5, o.time, o.n), o.result) << o.n;
  std::vector<int> markers = {7};
  // The answer is false and the list keeps its 7, so a caller cannot count on it being emptied.
  EXPECT_FALSE(store->GetPeriodMarkers(5, &markers));
  EXPECT_EQ(markers, std::vector<int>{7});

  // The five-minute and 15-minute series went earlier, so the daily one is the last. An entry left
  // without any series would still count toward the limit on codes.
  store->ClearData(kGold, 5);  // the last series goes: so does the code
  EXPECT_EQ(store->GetCodeCount(), 0u);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"clear 0 5 3223601"}));
  store->ClearData(kGold, 17, 0);  // refused: no factor
  EXPECT_TRUE(Requests().empty());
  CDataInterface::DeleteInstance();  // no library: nothing sent, nothing logged
  journal.TakeLog();
  store->ClearData(kGold, 5);
  EXPECT_TRUE(journal.TakeLog().empty());
}

TEST_F(KLineReadTest, KindThirtySixIsThreeMinuteBars) {
  // A custom series is keyed by N in the upper 16 bits and the kind in the lower: 3 x 65536 + 16 =
  // 196624. Filing under 16 alone would hide the bar from both reads below.
  store->Series(kGold, 3u << 16 | 16).bars[D] = KLineBar{D, 1, 2, 0.5f, 1.5f, 3, 4, 3, 1};
  KLineResult a, b;
  // Kind 36 is given without N and must reach the same series as kind 16 with N = 3. Clearing by
  // kind 36 goes through the same translation.
  ASSERT_TRUE(store->GetOneKLine(kGold, 36, D, -1, &a, nullptr, false));
  ASSERT_TRUE(store->GetOneKLine(kGold, 16, D, -1, &b, nullptr, false, 3));
  EXPECT_FLOAT_EQ(a.bars[std::size_t(a.windowStart)].close, 1.5f);
  EXPECT_FLOAT_EQ(b.bars[std::size_t(b.windowStart)].close, 1.5f);
  store->ClearData(kGold, 36);
  EXPECT_TRUE(store->CopySeries(kGold, 3u << 16 | 16).empty());
}

// A mark is posted when a chart read may send requests and is not a snap, so three reads lead to
// one mark for each window. No bars are stored here, so the mark does not depend on the read
// finding anything.
TEST_F(KLineReadTest, ChartReadsPostAMarkToEachWindow) {
  RecordingWindow first, second;
  FreeMarks(first);
  FreeMarks(second);
  store->AddWnd(first.hwnd);
  store->AddWnd(second.hwnd);
  KLineResult out;
  store->GetOneKLine(kGold, 5, D, 7, &out, nullptr, true);
  store->GetOneKLine(kGold, 5, D, -7, &out, nullptr, true, 0, 0, true);  // snap: no mark
  store->GetOneKLine(kGold, 5, D, -7, &out, nullptr, false);             // no request: no mark
  std::vector<KLineRequestMark> marks;
  // Replaces the handler set by FreeMarks, so this one has to free the mark itself. The message
  // carries a heap object in lParam that belongs to the receiving window, and its content must be
  // copied out before the delete.
  first.onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == 0x401 && wParam == 34) {
      marks.push_back(*reinterpret_cast<KLineRequestMark*>(lParam));
      delete reinterpret_cast<KLineRequestMark*>(lParam);
    }
    return 0;
  };
  PumpMessages();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].codeId, kGold);
  EXPECT_EQ(marks[0].pos, D);
  // The read asked for 7 bars forward, so the direction is 1; the backward read was the snap,
  // which posts nothing.
  EXPECT_EQ(marks[0].direction, 1);
  EXPECT_EQ(second.Of(0x401).size(), 1u);
  Requests();
}

}  // namespace
