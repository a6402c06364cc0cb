// The charts recompute their indicators through RunFormula at every update, over histories of up to
// a million bars. Each pair runs one formula text as a chart does (into a reused result set) and the
// hand-written single-pass loop of the same lines (FormulaHandLoops.h) side by side, and reports the
// engine's ns per bar, the loop's, and their ratio. The floor is one pass over the closes already
// read out as doubles into one result line: the least any line can cost; beside it the same pass
// reading the closes out of the bars.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "bench/FormulaHandLoops.h"
#include "formula/FormularContent.h"
#include "marketdata/FormulaRegistry.h"

namespace {

constexpr int kBars = 1000000;

const std::vector<KLineBar>& Bars() {
  static const std::vector<KLineBar> bars = handloop::WalkBars(kBars);
  return bars;
}

using Hand = std::function<void(std::vector<handloop::Line>&)>;

// Runs `body` through RunFormula as a chart does, then `hand`, alternately; checks once that both
// give the same last value of every line.
void Compare(benchmark::State& state, const char16_t* body, int lineCount, const Hand& hand) {
  const auto& bars = Bars();
  CFormulaRegistry registry;
  auto* record = new CFormularContent;
  record->name = u"BENCH";
  record->body = body;
  registry.AddFormula(record);
  IndicatorResultSet set;
  std::vector<handloop::Line> lines(static_cast<std::size_t>(lineCount), handloop::Line{});
  for (auto& line : lines) line.Size(kBars);
  // A chart keeps its result set and the engine keeps its buffers from run to run: the first run,
  // which allocates them, is not what the chart pays at an update.
  registry.RunFormula(u"BENCH", bars.data(), kBars, 5, 0, kBars, 0, &set);
  hand(lines);
  for (int i = 0; i < lineCount; ++i) {
    const double e = set.lines[std::size_t(i)].values[kBars - 1], h = lines[std::size_t(i)].values[kBars - 1];
    if (std::fabs(e - h) > 1e-9 * std::max(1.0, std::fabs(h))) {
      std::fprintf(stderr, "line %d differs: %.17g against %.17g\n", i, e, h);
      std::abort();
    }
  }
  std::vector<double> closes(kBars), floorLine(kBars);
  for (int i = 0; i < kBars; ++i) closes[std::size_t(i)] = double(bars[std::size_t(i)].close);
  using Clock = std::chrono::steady_clock;
  Clock::duration engineTime{}, handTime{}, floorTime{}, barsTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool ok = registry.RunFormula(u"BENCH", bars.data(), kBars, 5, 0, kBars, 0, &set);
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(ok);
    hand(lines);
    benchmark::DoNotOptimize(lines.front().values.data());
    const auto t2 = Clock::now();
    for (int i = 0; i < kBars; ++i) floorLine[std::size_t(i)] = closes[std::size_t(i)] * 0.5;
    benchmark::DoNotOptimize(floorLine.data());
    benchmark::ClobberMemory();
    const auto t3 = Clock::now();
    floorTime += t3 - t2;
    // The same pass reading the closes out of the bars, as every run must: the part of the engine's
    // cost that the bars' layout sets.
    for (int i = 0; i < kBars; ++i) floorLine[std::size_t(i)] = double(bars[std::size_t(i)].close) * 0.5;
    benchmark::DoNotOptimize(floorLine.data());
    benchmark::ClobberMemory();
    barsTime += Clock::now() - t3;
    handTime += t2 - t1;
    engineTime += t1 - t0;
  }
  const double runs = double(state.iterations()) * kBars;
  const double engineNs = double(std::chrono::duration_cast<std::chrono::nanoseconds>(engineTime).count()) / runs;
  const double handNs = double(std::chrono::duration_cast<std::chrono::nanoseconds>(handTime).count()) / runs;
  state.counters["engine_ns_per_bar"] = engineNs;
  state.counters["hand_ns_per_bar"] = handNs;
  const double floorNs = double(std::chrono::duration_cast<std::chrono::nanoseconds>(floorTime).count()) / runs;
  state.counters["ratio"] = handNs > 0 ? engineNs / handNs : 0;
  state.counters["floor_ns_per_bar"] = floorNs;
  state.counters["ratio_to_floor_per_line"] = floorNs > 0 ? engineNs / floorNs / lineCount : 0;
  state.counters["bars_floor_ns_per_bar"] =
      double(std::chrono::duration_cast<std::chrono::nanoseconds>(barsTime).count()) / runs;
  state.SetLabel("goal: ratio_to_floor_per_line below 2");
}

const KLineBar* B() { return Bars().data(); }

void BM_Ema12(benchmark::State& state) {
  Compare(state, u"X:EMA(CLOSE,12);", 1, [](auto& l) { handloop::Ema(B(), kBars, 12, l[0]); });
}
BENCHMARK(BM_Ema12)->Unit(benchmark::kMillisecond);

void BM_Ma20(benchmark::State& state) {
  Compare(state, u"X:MA(CLOSE,20);", 1, [](auto& l) { handloop::Ma(B(), kBars, 20, l[0]); });
}
BENCHMARK(BM_Ma20)->Unit(benchmark::kMillisecond);

void BM_Macd(benchmark::State& state) {
  Compare(state, u"DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);MACD:(DIF-DEA)*2;", 3,
          [](auto& l) { handloop::Macd(B(), kBars, l[0], l[1], l[2]); });
}
BENCHMARK(BM_Macd)->Unit(benchmark::kMillisecond);

void BM_Rsi14(benchmark::State& state) {
  Compare(state, u"LC:=REF(CLOSE,1);RSI:SMA(MAX(CLOSE-LC,0),14,1)/SMA(ABS(CLOSE-LC),14,1)*100;", 1,
          [](auto& l) { handloop::Rsi(B(), kBars, 14, l[0]); });
}
BENCHMARK(BM_Rsi14)->Unit(benchmark::kMillisecond);

void BM_Std20(benchmark::State& state) {
  Compare(state, u"X:STD(CLOSE,20);", 1, [](auto& l) { handloop::Std(B(), kBars, 20, l[0]); });
}
BENCHMARK(BM_Std20)->Unit(benchmark::kMillisecond);

// The slowest formula of the default set: a twenty-bar weighted sum written as twenty REF terms.
void BM_DefaultDkx(benchmark::State& state) {
  Compare(state,
          u"MID:=(3*CLOSE+LOW+OPEN+HIGH)/6;DKX:(20*MID+19*REF(MID,1)+18*REF(MID,2)+17*REF(MID,3)+16*REF(MID,4)+"
          u"15*REF(MID,5)+14*REF(MID,6)+13*REF(MID,7)+12*REF(MID,8)+11*REF(MID,9)+10*REF(MID,10)+9*REF(MID,11)+"
          u"8*REF(MID,12)+7*REF(MID,13)+6*REF(MID,14)+5*REF(MID,15)+4*REF(MID,16)+3*REF(MID,17)+2*REF(MID,18)+"
          u"REF(MID,19))/210;MADKX:MA(DKX,10);",
          2, [](auto& l) { handloop::Dkx(B(), kBars, 10, l[0], l[1]); });
}
BENCHMARK(BM_DefaultDkx)->Unit(benchmark::kMillisecond);

}  // namespace
