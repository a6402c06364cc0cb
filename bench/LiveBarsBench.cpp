// The bars the K-line store makes itself: one live quote filed into the newest live bars, and a
// chart's read of a derived kind (15 minutes over 100,000 five-minute bars, weeks over 40,000 days)
// grouped from scratch after a received packet, and a live quote followed by the chart's read when
// only the newest bars have moved.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Log.h"
#include "marketdata/Data.h"

namespace {

constexpr int kCode = 0x313031;   // the grouped series
constexpr int kQuoted = 0x313032;  // the one-quote rounds, kept off the grouped series
constexpr std::uint32_t kFirst = 1600000000;

CKLineData* FilledStore() {
  g_nLogLevel = 0;
  CData* hub = CData::GetInstance();
  static bool filled = false;
  if (!filled) {
    filled = true;
    DictRecord r[2];
    const char16_t* codes[] = {u"XAUUSD", u"XAGUSD"};
    for (int i = 0; i < 2; ++i) {
      r[i].codeId = i == 0 ? kCode : kQuoted;
      r[i].typeKey[0] = 1, r[i].typeKey[1] = 3, r[i].typeKey[2] = 8;
      std::copy(codes[i], codes[i] + 7, r[i].code);
    }
    const DictMessage dict{2, r};
    hub->GetDict()->ProcessDict(&dict);
    std::vector<KLinePacketBar> fives(100000);
    for (std::size_t i = 0; i < fives.size(); ++i)
      fives[i] = {kFirst + 300u * std::uint32_t(i), 2350, 2351, 2349, 2350.5f, 10, 23505};
    const KLinePacket five{kCode, 1, 0, DWORD(fives.size()), fives.data()};
    hub->GetKLineData()->SaveKLine(kCode, 1, &five);
    // Days from 1970 on: 40,000 of them stay inside the 32-bit stamps.
    std::vector<KLinePacketBar> days(40000);
    for (std::size_t i = 0; i < days.size(); ++i)
      days[i] = {86400u * std::uint32_t(i + 1), 2350, 2360, 2340, 2355, 1000, 2355000};
    const KLinePacket day{kCode, 5, 0, DWORD(days.size()), days.data()};
    hub->GetKLineData()->SaveKLine(kCode, 5, &day);
  }
  return hub->GetKLineData();
}

MarketQuoteRecord Quote(std::uint32_t time, float last) {
  MarketQuoteRecord q{};
  q.time = time, q.last = last, q.curVolume = 1;
  q.typeKey = DWORD(8) << 16 | 0x0301;
  return q;
}

void BM_OneLiveQuote(benchmark::State& state) {
  CKLineData* store = FilledStore();
  std::uint32_t t = kFirst + 300u * 100000u;
  float last = 2350;
  for (auto _ : state) {
    MarketQuoteRecord q = Quote(t, last);
    store->UpdateLiveBars(kQuoted, &q);
    t += 7;  // a new minute every few quotes
    last = last > 2360 ? 2340 : last + 0.01f;
  }
}
BENCHMARK(BM_OneLiveQuote)->Unit(benchmark::kMicrosecond);

// A received packet of the base kind resets the grouped range: the read regroups every bar.
void FirstBuild(benchmark::State& state, int kind, int baseKind, std::uint32_t newest) {
  CKLineData* store = FilledStore();
  KLineResult out;
  const KLinePacketBar bar{newest, 2350, 2351, 2349, 2350.5f, 10, 23505};
  const KLinePacket packet{kCode, baseKind, 0, 1, &bar};
  for (auto _ : state) {
    state.PauseTiming();
    store->SaveKLine(kCode, baseKind, &packet);
    state.ResumeTiming();
    store->GetOneKLine(kCode, kind, 0, -300, &out, nullptr, false);
  }
  if (out.count != 300) state.SkipWithError("the window was not filled");
}

// A live quote moves the newest base bar (a live bar one period after the received ones), then
// the chart reads again: only the groups from two periods before the last safely closed one are
// regrouped. Every quote lands in the same live bar, so each round starts from the same state.
void Incremental(benchmark::State& state, int kind, int baseKind, std::uint32_t after) {
  CKLineData* store = FilledStore();
  KLineResult out;
  store->GetOneKLine(kCode, kind, 0, -300, &out, nullptr, false);
  std::uint32_t received = 0;
  for (const KLineBar& b : store->CopySeries(kCode, std::uint32_t(baseKind)))
    if (!b.liveBuilt) received = b.time;
  const std::uint32_t t = received + after;
  float last = 2350;
  for (auto _ : state) {
    MarketQuoteRecord q = Quote(t, last);
    last = last > 2360 ? 2340 : last + 0.01f;
    store->UpdateLiveBars(kCode, &q);
    store->GetOneKLine(kCode, kind, 0, -300, &out, nullptr, false);
  }
  if (out.count != 300) state.SkipWithError("the window was not filled");
}

void BM_FifteenMinutesFirstBuild(benchmark::State& state) { FirstBuild(state, 2, 1, kFirst + 300u * 99999u); }
BENCHMARK(BM_FifteenMinutesFirstBuild)->Unit(benchmark::kMillisecond);

void BM_FifteenMinutesIncremental(benchmark::State& state) { Incremental(state, 2, 1, 120); }
BENCHMARK(BM_FifteenMinutesIncremental)->Unit(benchmark::kMicrosecond);

void BM_WeeksFirstBuild(benchmark::State& state) { FirstBuild(state, 6, 5, 86400u * 40000u); }
BENCHMARK(BM_WeeksFirstBuild)->Unit(benchmark::kMillisecond);

void BM_WeeksIncremental(benchmark::State& state) { Incremental(state, 6, 5, 86400 + 3600); }
BENCHMARK(BM_WeeksIncremental)->Unit(benchmark::kMicrosecond);

}  // namespace
