#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BrokerTestSupport.h"
#include "KLineTestSupport.h"
#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "core/ServerTime.h"
#include "demoserver/MarketFeed.h"

namespace {

constexpr DWORD LiveBarsD = 1717545600;  // 2024-06-05 00:00 UTC, a Wednesday
constexpr DWORD H = 3600;
constexpr DWORD M = 60;
constexpr int kCode = 2;     // a 24-hour day from 21:00 UTC (its code record)
constexpr int kWindow = 3;   // 09:00-15:00 UTC on Wednesdays (the calendar)

class PinnedZone {
 public:
  explicit PinnedZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~PinnedZone() {
    if (had_) ::setenv("TZ", old_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

MarketQuoteRecord LiveQuote(DWORD time, float last, float volume = 1, BYTE kind = 8) {
  MarketQuoteRecord q{};
  q.time = time, q.last = last, q.curVolume = volume;
  q.typeKey = DWORD(kind) << 16 | 0x0301;
  return q;
}

class LiveBarsTest : public KLineTest, public ::testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    KLineTest::SetUp();
    zone = std::make_unique<PinnedZone>(GetParam());
    home.Write("config/gamename.xml",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TIMEZONE>\n"
               "<WINTER><FX code=\"WIN,\"><day week=\"2\" UPTREND=\"09:00:00\" UPTREND2=\"15:00:00\"/></FX></WINTER>\n"
               "<SUMMER><FX code=\"WIN,\"><day week=\"2\" UPTREND=\"09:00:00\" UPTREND2=\"15:00:00\"/></FX></SUMMER>\n"
               "</TIMEZONE>\n");
    CConfig::GetInstance()->LoadTimeZones();
    File({Record(kCode, u"ALL", 1, 3, 8), Record(kWindow, u"WIN", 1, 3, 8)});
    CodeRecord record{};
    record.codeId = kCode, record.dayStartMinutes = 21 * 60;
    Hub()->SaveCodeRecord(&record);
  }
  void TearDown() override {
    delete CConfig::GetInstance();
    zone.reset();
    KLineTest::TearDown();
  }
  void Push(int code, DWORD time, float last, float volume = 1) {
    MarketQuoteRecord q = LiveQuote(time, last, volume);
    ASSERT_TRUE(store->UpdateLiveBars(code, &q));
  }
  std::vector<std::uint32_t> Stamps(int code, int kind) {
    std::vector<std::uint32_t> out;
    for (const KLineBar& b : store->CopySeries(code, std::uint32_t(kind))) out.push_back(b.time);
    return out;
  }
  KLineBar Newest(int code, int kind) { return store->CopySeries(code, std::uint32_t(kind)).back(); }

  std::unique_ptr<PinnedZone> zone;
};

TEST_P(LiveBarsTest, EachQuoteExtendsOrOpensTheNewestBarOfItsPeriod) {
  struct Step {
    DWORD time;
    std::vector<std::uint32_t> minute, five, hour, day;  // the stamps held afterwards
  } steps[] = {
      {LiveBarsD + 10 * H + 10, {LiveBarsD + 10 * H + M}, {LiveBarsD + 10 * H + 5 * M}, {LiveBarsD + 11 * H}, {LiveBarsD}},
      {LiveBarsD + 10 * H + 30, {LiveBarsD + 10 * H + M}, {LiveBarsD + 10 * H + 5 * M}, {LiveBarsD + 11 * H}, {LiveBarsD}},  // 10:00:30 extends 10:01
      {LiveBarsD + 10 * H + M, {LiveBarsD + 10 * H + M, LiveBarsD + 10 * H + 2 * M}, {LiveBarsD + 10 * H + 5 * M}, {LiveBarsD + 11 * H}, {LiveBarsD}},  // 10:01 opens 10:02
      {LiveBarsD + 10 * H + 3 * M, {LiveBarsD + 10 * H + M, LiveBarsD + 10 * H + 2 * M, LiveBarsD + 10 * H + 4 * M}, {LiveBarsD + 10 * H + 5 * M}, {LiveBarsD + 11 * H}, {LiveBarsD}},
      {LiveBarsD + 10 * H + 5 * M,  // 10:05:00 opens the five-minute bar 10:10
       {LiveBarsD + 10 * H + M, LiveBarsD + 10 * H + 2 * M, LiveBarsD + 10 * H + 4 * M, LiveBarsD + 10 * H + 6 * M},
       {LiveBarsD + 10 * H + 5 * M, LiveBarsD + 10 * H + 10 * M}, {LiveBarsD + 11 * H}, {LiveBarsD}},
      // A gap of exactly one hour opens new bars: the stamps differ although the minute of the hour fits.
      {LiveBarsD + 11 * H + 5 * M,
       {LiveBarsD + 10 * H + M, LiveBarsD + 10 * H + 2 * M, LiveBarsD + 10 * H + 4 * M, LiveBarsD + 10 * H + 6 * M, LiveBarsD + 11 * H + 6 * M},
       {LiveBarsD + 10 * H + 5 * M, LiveBarsD + 10 * H + 10 * M, LiveBarsD + 11 * H + 10 * M}, {LiveBarsD + 11 * H, LiveBarsD + 12 * H}, {LiveBarsD}},
      // With the day starting at 21:00, 22:00 belongs to the next day's bar.
      {LiveBarsD + 22 * H, {}, {}, {LiveBarsD + 11 * H, LiveBarsD + 12 * H, LiveBarsD + 23 * H}, {LiveBarsD, LiveBarsD + 86400}},
  };
  for (const Step& s : steps) {
    Push(kCode, s.time, 100);
    if (!s.minute.empty()) {
      EXPECT_EQ(Stamps(kCode, 35), s.minute) << s.time;
    }
    if (!s.five.empty()) {
      EXPECT_EQ(Stamps(kCode, 1), s.five) << s.time;
    }
    EXPECT_EQ(Stamps(kCode, 4), s.hour) << s.time;
    EXPECT_EQ(Stamps(kCode, 5), s.day) << s.time;
  }
  // 20:00 belongs to the current day's bar.
  Push(kCode, LiveBarsD + 86400 + 20 * H, 100);
  EXPECT_EQ(Stamps(kCode, 5), (std::vector<std::uint32_t>{LiveBarsD, LiveBarsD + 86400}));
  // A gap of exactly one day opens a new 60-minute bar at the same hour of the day.
  Push(kCode, LiveBarsD + 2 * 86400 + 20 * H, 100);
  EXPECT_EQ(Stamps(kCode, 4).back(), LiveBarsD + 2 * 86400 + 21 * H);
  EXPECT_EQ(Stamps(kCode, 4)[Stamps(kCode, 4).size() - 2], LiveBarsD + 86400 + 21 * H);
}

TEST_P(LiveBarsTest, TheLastMinuteOfATradeWindowClosesItsBar) {
  Push(kWindow, LiveBarsD + 14 * H + 59 * M + 10, 100);  // the minute bar 15:00 and the five-minute bar 15:00
  Push(kWindow, LiveBarsD + 15 * H + 30, 101);           // 15:00:30: 15:01 is outside, but a window ends at 15:00
  // Both kinds extend their 15:00 bar (its open stays): no bar past the window, none opened afresh.
  for (int kind : {35, 1}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(Stamps(kWindow, kind), (std::vector<std::uint32_t>{LiveBarsD + 15 * H}));
    const KLineBar bar = Newest(kWindow, kind);
    EXPECT_EQ(bar.open, 100);
    EXPECT_EQ(bar.close, 101);
    EXPECT_EQ(bar.high, 101);
    EXPECT_EQ(bar.volume, 2);
  }
  Push(kWindow, LiveBarsD + 16 * H + 30 * M, 102);  // no window, no window end: nothing changes
  for (int kind : {35, 1}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(Stamps(kWindow, kind), (std::vector<std::uint32_t>{LiveBarsD + 15 * H}));
    EXPECT_EQ(Newest(kWindow, kind).close, 101);
  }
}

TEST_P(LiveBarsTest, OpeningAndExtendingBars) {
  RecordingWindow chart;
  store->AddWnd(chart.hwnd);
  MarketQuoteRecord q = LiveQuote(LiveBarsD + 10 * H + 10, 100, 2, 1);
  q.extra3 = 50;  // kind 1's amount
  ASSERT_TRUE(store->UpdateLiveBars(kCode, &q));
  KLineBar bar = Newest(kCode, 35);
  EXPECT_EQ((std::vector<float>{bar.open, bar.high, bar.low, bar.close, bar.volume, bar.amount}),
            (std::vector<float>{100, 100, 100, 100, 2, 50}));
  EXPECT_EQ(bar.intVolume, -1);
  EXPECT_EQ(bar.liveBuilt, 1);
  struct Step {
    BYTE kind;
    float last, volume, amount;
    float high, low, close, totalVolume, totalAmount;
  } steps[] = {
      {1, 103, 1, 10, 103, 100, 103, 3, 60},
      {2, 97, 1, 5, 103, 97, 97, 4, 65},   // kind 2's amount at offset 84
      {3, 99, 1, 7, 103, 97, 99, 5, 72},   // kind 3's at offset 76
      {8, 99, 1, 9, 103, 97, 99, 6, 72},   // other kinds add none
  };
  for (const Step& s : steps) {
    MarketQuoteRecord e = LiveQuote(LiveBarsD + 10 * H + 20, s.last, s.volume, s.kind);
    if (s.kind == 1) e.extra3 = s.amount;
    if (s.kind == 2) std::memcpy(&e.reserved84, &s.amount, 4);
    if (s.kind == 3) e.extra4 = s.amount;
    ASSERT_TRUE(store->UpdateLiveBars(kCode, &e));
    bar = Newest(kCode, 35);
    EXPECT_EQ((std::vector<float>{bar.high, bar.low, bar.close, bar.volume, bar.amount}),
              (std::vector<float>{s.high, s.low, s.close, s.totalVolume, s.totalAmount}))
        << int(s.kind);
  }
  // A received bar extended by a quote keeps its volume integer.
  store->codes_[kCode].series[35].bars[LiveBarsD + 10 * H + M].intVolume = 42;
  Push(kCode, LiveBarsD + 10 * H + 40, 100);
  EXPECT_EQ(Newest(kCode, 35).intVolume, 42);
  EXPECT_EQ(Newest(kCode, 35).liveBuilt, 1);
  // Opening over an existing stamp replaces the bar.
  auto& minutes = store->codes_[kCode].series[35];
  MarketQuoteRecord over = LiveQuote(LiveBarsD, 7, 1);
  OpenKLine::OpenLiveBar(minutes, &over, LiveBarsD + 10 * H + M);
  EXPECT_FLOAT_EQ(Newest(kCode, 35).high, 7);
  EXPECT_FALSE(store->UpdateLiveBars(kCode, nullptr));
  PumpMessages();
  std::size_t updates = 0;
  for (const auto& [kind, lParam] : Changes(chart)) updates += kind == kKindLiveBarUpdated && lParam == kCode;
  EXPECT_EQ(updates, 6u);  // one per update
}

INSTANTIATE_TEST_SUITE_P(Zones, LiveBarsTest, ::testing::Values("CST-8", "UTC0", "IST-5:30"));

// --- derived bars

class DerivedBarsTest : public KLineTest {
 protected:
  void SetUp() override {
    KLineTest::SetUp();
    File({Record(kCode, u"ALL", 1, 3, 8)});
  }
  // Base bars of `kind` at the given stamps, prices rising with each.
  void Base(int kind, const std::vector<std::uint32_t>& stamps) {
    std::vector<KLinePacketBar> bars;
    float p = 10;
    for (std::uint32_t t : stamps) bars.push_back(PacketBar(t, p++, 1));
    Save(kCode, kind, bars);
  }
  std::vector<KLineBar> Derived(int kind, int n = 0) {
    KLineResult out;
    store->GetOneKLine(kCode, kind, 0, -1, &out, nullptr, false, n);
    return store->CopySeries(kCode, std::uint32_t(n) << 16 | std::uint32_t(kind));
  }
  static std::vector<std::uint32_t> StampsOf(const std::vector<KLineBar>& bars) {
    std::vector<std::uint32_t> out;
    for (const KLineBar& b : bars) out.push_back(b.time);
    return out;
  }
};

TEST_F(DerivedBarsTest, GroupsByKind) {
  const DWORD t = LiveBarsD + 10 * H;
  struct Case {
    const char* what;
    int baseKind;
    std::vector<std::uint32_t> base;
    int kind, n;
    std::vector<std::uint32_t> stamps;
  } cases[] = {
      {"15 minutes", 1, {t + 5 * M, t + 10 * M, t + 15 * M}, 2, 0, {t + 15 * M}},
      {"15 minutes with 10:10 missing", 1, {t + 5 * M, t + 15 * M, t + 20 * M}, 2, 0, {t + 15 * M, t + 30 * M}},
      {"30 minutes", 1, {t + 5 * M, t + 10 * M, t + 30 * M, t + 35 * M}, 3, 0, {t + 30 * M, t + 60 * M}},
      // Week: Monday 3 June to Friday 7 June, then Monday 10 June (the server weekday falls).
      {"week", 5, {LiveBarsD - 2 * 86400, LiveBarsD - 86400, LiveBarsD, LiveBarsD + 86400, LiveBarsD + 2 * 86400, LiveBarsD + 5 * 86400}, 6, 0,
       {LiveBarsD + 2 * 86400, LiveBarsD + 5 * 86400}},
      {"month", 5, {LiveBarsD + 24 * 86400, LiveBarsD + 25 * 86400, LiveBarsD + 26 * 86400, LiveBarsD + 27 * 86400}, 7, 0,
       {LiveBarsD + 25 * 86400, LiveBarsD + 27 * 86400}},  // 30 June, then July
      {"year", 5, {1735516800, 1735603200, 1735689600}, 8, 0, {1735603200, 1735689600}},  // 30, 31 Dec 2024, 1 Jan
      {"3 days", 5, {LiveBarsD, LiveBarsD + 86400, LiveBarsD + 2 * 86400, LiveBarsD + 3 * 86400, LiveBarsD + 4 * 86400}, 15, 3, {LiveBarsD + 2 * 86400, LiveBarsD + 4 * 86400}},
      {"3 minutes", 35, {t + M, t + 2 * M, t + 3 * M, t + 4 * M}, 16, 3, {t + 3 * M, t + 6 * M}},
      {"2 hours", 4, {t + H, t + 2 * H, t + 3 * H}, 17, 2, {t + 2 * H, t + 4 * H}},
  };
  // The groups close on the stamps' own minutes: a zone 45 minutes off changes nothing.
  for (const char* tz : {"UTC0", "NPT-5:45"}) {
    PinnedZone zone(tz);
    for (const Case& c : cases) {
      store->codes_.clear();
      Base(c.baseKind, c.base);
      const std::vector<KLineBar> bars = Derived(c.kind, c.n);
      EXPECT_EQ(StampsOf(bars), c.stamps) << c.what << " " << tz;
      for (const KLineBar& b : bars) EXPECT_EQ(b.liveBuilt, 1) << c.what;
    }
    // 10:15 UTC is 16:00 there: half an hour of 5-minute bars is still one bar of all six.
    store->codes_.clear();
    Base(1, {t + 5 * M, t + 10 * M, t + 15 * M, t + 20 * M, t + 25 * M, t + 30 * M});
    const std::vector<KLineBar> half = Derived(3);
    EXPECT_EQ(StampsOf(half), (std::vector<std::uint32_t>{t + 30 * M})) << tz;
    EXPECT_FLOAT_EQ(half.empty() ? 0 : half.front().volume, 6) << tz;
  }
  // A custom kind without its factor is never grouped.
  for (int kind : {15, 16, 17}) {
    const std::int64_t before = CKLineData::GetMergeCount();
    EXPECT_TRUE(Derived(kind, 0).empty()) << kind;
    EXPECT_EQ(CKLineData::GetMergeCount(), before) << kind;
  }
  // One group's values: the first bar's open, the extremes, the last close, the sums.
  store->codes_.clear();
  Base(1, {t + 5 * M, t + 10 * M, t + 15 * M});  // prices 10, 11, 12: highs 12..14, lows 8..10
  const KLineBar quarter = Derived(2).front();
  EXPECT_EQ((std::vector<float>{quarter.open, quarter.high, quarter.low, quarter.close, quarter.volume}),
            (std::vector<float>{10, 14, 8, 13, 3}));
}

TEST_F(DerivedBarsTest, BarsWithoutATimeAreSkippedAndTheNewestWeekIsRebuilt) {
  Base(5, {LiveBarsD, LiveBarsD + 86400});
  store->codes_[kCode].series[5].bars[0] = KLineBar{};  // a bar without a time
  EXPECT_EQ(StampsOf(Derived(6)), (std::vector<std::uint32_t>{LiveBarsD + 86400}));
  Base(5, {LiveBarsD + 2 * 86400});  // the week grows: its bar is rebuilt under its new last day
  EXPECT_EQ(StampsOf(Derived(6)), (std::vector<std::uint32_t>{LiveBarsD + 2 * 86400}));
  EXPECT_FLOAT_EQ(Derived(6).front().volume, 3);
}

// A base bar that changes after a build (a late history page) is regrouped while its group lies
// within two periods before the last safely built group; groups further back stay as built.
TEST_F(DerivedBarsTest, ARebuildRegroupsTheLastTwoPeriodsBeforeTheBuiltEnd) {
  std::vector<std::uint32_t> stamps;  // five-minute bars, three to each 15-minute group
  for (int i = 0; i < 60; ++i) stamps.push_back(LiveBarsD + 10 * H + std::uint32_t(i) * 300);
  const struct {
    int groupsBack;  // the changed base bar's group, counted back from the newest
    bool regrouped;
  } rows[] = {{1, true}, {2, true}, {3, false}, {5, false}};
  for (const auto& row : rows) {
    store->codes_.clear();
    Base(1, stamps);
    Derived(2);
    auto& base = store->codes_[kCode].series[1].bars;
    std::prev(base.end(), 1 + 3 * row.groupsBack)->second.high = 1000;
    bool seen = false;
    for (const KLineBar& b : Derived(2)) seen = seen || b.high == 1000;
    EXPECT_EQ(seen, row.regrouped) << row.groupsBack << " groups back";
  }
}

// After a full build, a read with one more base bar regroups only the last periods, and gives what a
// full rebuild gives.
TEST_F(DerivedBarsTest, IncrementalBuildsEqualFullRebuilds) {
  struct Case {
    int baseKind, kind;
    std::uint32_t step;
  } cases[] = {{1, 2, 300}, {5, 6, 86400}, {5, 7, 86400}, {35, 16, 60}};
  for (const Case& c : cases) {
    store->codes_.clear();
    std::vector<std::uint32_t> stamps;
    for (int i = 0; i < 20000; ++i) stamps.push_back(LiveBarsD + std::uint32_t(i) * c.step);
    Base(c.baseKind, stamps);
    const int n = c.kind == 16 ? 7 : 0;
    const std::int64_t before = CKLineData::GetMergeCount();
    Derived(c.kind, n);
    EXPECT_GE(CKLineData::GetMergeCount() - before, 20000) << c.kind;
    // One live bar more (live quotes never reset the built range).
    KLineBar live = store->codes_[kCode].series[std::uint32_t(c.baseKind)].bars.rbegin()->second;
    live.time += c.step;
    live.liveBuilt = 1;
    store->codes_[kCode].series[std::uint32_t(c.baseKind)].bars[live.time] = live;
    const std::int64_t second = CKLineData::GetMergeCount();
    const std::vector<KLineBar> incremental = Derived(c.kind, n);
    EXPECT_LT(CKLineData::GetMergeCount() - second, 200) << c.kind;
    // The same base bars grouped from scratch.
    auto& series = store->codes_[kCode].series[std::uint32_t(n) << 16 | std::uint32_t(c.kind)];
    series.bars.clear();
    series.builtFrom = series.builtTo = 0;
    const std::vector<KLineBar> full = Derived(c.kind, n);
    ASSERT_EQ(incremental.size(), full.size()) << c.kind;
    for (std::size_t i = 0; i < full.size(); ++i) {
      ASSERT_EQ(std::memcmp(&incremental[i], &full[i], sizeof(KLineBar)), 0) << c.kind << " bar " << i;
    }
    // A received packet resets the range: the next read regroups everything.
    Save(kCode, c.baseKind, {PacketBar(live.time, 50, 1)});
    const std::int64_t third = CKLineData::GetMergeCount();
    Derived(c.kind, n);
    EXPECT_GE(CKLineData::GetMergeCount() - third, 20000) << c.kind;
  }
}

// A library thread pushes 100,000 quotes for 20 codes while the UI thread reads derived kinds.
TEST_F(DerivedBarsTest, LiveQuotesWhileTheUiThreadReadsDerivedKinds) {
  g_nLogLevel = 0;
  std::vector<DictRecord> records;
  for (int code = 100; code < 120; ++code) records.push_back(Record(DWORD(code), u"L", 1, 3, 8));
  File(records);
  std::atomic<bool> done{false};
  std::thread library([&] {
    for (int i = 0; i < 100000; ++i) {
      MarketQuoteRecord q = LiveQuote(LiveBarsD + DWORD(i) * 7, 100 + float(i % 13), 1);
      store->UpdateLiveBars(100 + i % 20, &q);
    }
    done.store(true);
  });
  KLineResult out;
  int reads = 0;
  while (!done.load() || reads < 60) {
    const int kinds[] = {2, 6, 16};
    store->GetOneKLine(100 + reads % 20, kinds[reads % 3], 0, -50, &out, nullptr, false, 5);
    ++reads;
    // A UI thread reads between its other work, not back to back: a reader that takes the store's
    // lock again the moment it lets it go can keep the quotes out for minutes on an idle machine.
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  library.join();
  EXPECT_EQ(store->GetCodeCount(), 20u + 0u);
}

// --- against the demo broker: live bars built from its pushes match the bars it sends

using LiveBarsBrokerTest = WithBroker<KLineTest>;

TEST_F(LiveBarsBrokerTest, LiveBarsMatchTheBrokersBars) {
  ASSERT_TRUE(BindToBroker());
  constexpr int kGold = 0x313031;
  // The quote store holds XAUUSD once the start-up page of the metals has come.
  ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetMarketData()->CopyStoredQuote(0x313031, nullptr); }));
  CDataInterface* di = CDataInterface::GetInstance();
  StoredQuote paged{};
  CData::GetInstance()->GetMarketData()->CopyStoredQuote(kGold, &paged);
  di->AddWatchCode(kGold);
  di->SubscribeMarket(false);
  // The subscription travels on its own: the clock moves on once the broker has it, until the
  // first push of a newer tick has come.
  ASSERT_TRUE(WaitUntilFollowed(kGold));
  std::int64_t start = 0;
  ASSERT_TRUE(PumpUntil([&] {
    Advance(1);
    StoredQuote q{};
    CData::GetInstance()->GetMarketData()->CopyStoredQuote(kGold, &q);
    start = clock.Now();
    return q.time != paged.time;
  }));
  for (int s = 0; s < 600; ++s) {
    Advance(1);
    PumpMessages();
  }
  // Every push has been taken in once the stored quote is the broker's newest tick and the live
  // minute of that tick closes at its price.
  const std::int64_t newest = server->WithBroker([&](demo::Broker& broker) {
    demo::WalkTick tick;
    return broker.Walk().LastTick(*demo::FindProductByCode(kGold), clock.Now(), &tick) ? tick.time : 0;
  });
  ASSERT_TRUE(PumpUntil([&] {
    StoredQuote q{};
    CData::GetInstance()->GetMarketData()->CopyStoredQuote(kGold, &q);
    const auto bars = store->CopySeries(kGold, 35);
    return q.time == newest && !bars.empty() && bars.back().time == std::uint32_t(newest / 60 * 60 + 60) &&
           bars.back().close == q.last;
  }, 5000));
  const std::vector<KLineBar> liveMinutes = store->CopySeries(kGold, 35);
  const std::vector<KLineBar> liveFives = store->CopySeries(kGold, 1);
  const std::vector<KLineBar> liveHours = store->CopySeries(kGold, 4);

  // The broker's own bars of the same time.
  RecordingWindow chart;
  FreeMarks(chart);
  store->AddWnd(chart.hwnd);
  KLineResult out;
  for (int kind : {35, 1, 4}) {
    RequestSlot slot{0, 0, NextMarketRequestId()};
    chart.received.clear();
    store->GetOneKLine(kGold, kind, 0, -30, &out, &slot, true);
    ASSERT_TRUE(PumpUntil([&] {
      for (const auto& r : chart.Of(0x401))
        if (r.wParam == kKindKLineStored && r.lParam == kGold) return true;
      return false;
    })) << kind;
  }
  const std::vector<KLineBar> minutes = store->CopySeries(kGold, 35);
  // No doubled bars: every live minute's stamp is a received bar's stamp, taken over by the packet.
  for (const KLineBar& live : liveMinutes) {
    auto it = std::find_if(minutes.begin(), minutes.end(), [&](const KLineBar& b) { return b.time == live.time; });
    ASSERT_NE(it, minutes.end()) << live.time;
    EXPECT_EQ(it->liveBuilt, 0) << live.time;
  }
  // Whole periods inside the pushed ten minutes agree within one price step (0.01).
  auto close = [](float a, float b) { return std::fabs(a - b) <= 0.0101f; };
  const std::vector<KLineBar> fives = store->CopySeries(kGold, 1);
  int compared = 0;
  for (const KLineBar& live : liveFives) {
    if (std::int64_t(live.time) - 300 <= start || live.time > clock.Now()) continue;  // partial periods
    auto it = std::find_if(fives.begin(), fives.end(), [&](const KLineBar& b) { return b.time == live.time; });
    ASSERT_NE(it, fives.end());
    EXPECT_TRUE(close(live.high, it->high) && close(live.low, it->low) && close(live.close, it->close))
        << live.time << ": " << live.high << "/" << it->high << " " << live.low << "/" << it->low << " "
        << live.close << "/" << it->close;
    ++compared;
  }
  EXPECT_GE(compared, 1);
  const std::vector<KLineBar> hours = store->CopySeries(kGold, 4);
  ASSERT_FALSE(liveHours.empty());
  auto hour = std::find_if(hours.begin(), hours.end(), [&](const KLineBar& b) { return b.time == liveHours.back().time; });
  ASSERT_NE(hour, hours.end());
  EXPECT_TRUE(close(liveHours.back().close, hour->close));
}

}  // namespace
