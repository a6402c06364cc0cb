// The charts recompute their indicators through RunFormula at every update, over histories of up to
// a million bars. Each case runs one default indicator as a chart does (into a reused result set)
// and a hand-written loop that computes the same lines and their minimum and maximum into buffers
// allocated beforehand; it reports the engine's ns per bar, the loop's, and their ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <vector>

#include "formula/FormularContent.h"
#include "marketdata/FormulaRegistry.h"

namespace {

constexpr int kBars = 1000000;

// A seeded random walk of five-digit prices.
const std::vector<KLineBar>& Bars() {
  static const std::vector<KLineBar> bars = [] {
    std::vector<KLineBar> b(kBars);
    std::uint64_t seed = 88172645463325252ull;
    auto next = [&] {
      seed ^= seed << 13, seed ^= seed >> 7, seed ^= seed << 17;
      return double(seed % 2001) / 1000.0 - 1.0;  // -1 .. 1
    };
    double close = 1.085;
    for (int i = 0; i < kBars; ++i) {
      KLineBar& k = b[std::size_t(i)];
      k.time = 1672617600u + std::uint32_t(i) * 60u;
      k.open = float(close);
      close = std::round((close + 0.0008 * next()) * 100000) / 100000;
      k.close = float(close);
      k.high = std::max(k.open, k.close) + 0.0002f;
      k.low = std::min(k.open, k.close) - 0.0002f;
      k.volume = float(1000 + (i * 37) % 5000);
    }
    return b;
  }();
  return bars;
}

// Extremes of one line, as the result set keeps them.
struct Line {
  std::vector<double> values = std::vector<double>(kBars);
  double minimum = 0, maximum = 0;
  void Measure(int from) {
    double lo = values[std::size_t(from)], hi = lo;
    for (int i = from + 1; i < kBars; ++i) lo = std::min(lo, values[std::size_t(i)]), hi = std::max(hi, values[std::size_t(i)]);
    minimum = lo, maximum = hi;
  }
};

// MA(CLOSE, 20): a running sum, summed afresh every 1024 bars as the engine does.
void HandMa(const std::vector<KLineBar>& bars, Line& ma) {
  const int n = 20;
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += bars[std::size_t(i)].close;
  ma.values[n - 1] = sum / n;
  for (int i = n, steps = 1; i < kBars; ++i, ++steps) {
    if (steps == 1024) {
      sum = 0, steps = 0;
      for (int j = i - n + 1; j <= i; ++j) sum += bars[std::size_t(j)].close;
    } else {
      sum += double(bars[std::size_t(i)].close) - double(bars[std::size_t(i - n)].close);
    }
    ma.values[std::size_t(i)] = sum / n;
  }
  ma.Measure(n - 1);
}

// MACD(12, 26, 9): DIF = EMA12 - EMA26, DEA = EMA(DIF, 9), MACD = (DIF - DEA) * 2, each EMA seeded
// at the first bar of its range.
void HandMacd(const std::vector<KLineBar>& bars, Line& dif, Line& dea, Line& macd) {
  double fast = bars[11].close, slow = bars[25].close;
  for (int i = 12; i <= 25; ++i) fast = fast + (double(bars[std::size_t(i)].close) - fast) * 2 / 13;
  double signal = 0;
  for (int i = 25; i < kBars; ++i) {
    const double c = bars[std::size_t(i)].close;
    if (i > 25) {
      fast = fast + (c - fast) * 2 / 13;
      slow = slow + (c - slow) * 2 / 27;
    }
    const double d = fast - slow;
    dif.values[std::size_t(i)] = d;
    if (i == 33) signal = d;
    if (i > 33) signal = signal + (d - signal) * 2 / 10;
    if (i >= 33) {
      dea.values[std::size_t(i)] = signal;
      macd.values[std::size_t(i)] = (d - signal) * 2;
    }
  }
  dif.Measure(25), dea.Measure(33), macd.Measure(33);
}

void CheckSame(const IndicatorLine& engine, const Line& hand, const char* what) {
  for (int i : {40, kBars / 2, kBars - 1})
    if (std::fabs(engine.values[i] - hand.values[std::size_t(i)]) > 1e-9 * std::fabs(hand.values[std::size_t(i)]) ||
        engine.minimum != hand.minimum || engine.maximum != hand.maximum) {
      std::fprintf(stderr, "%s differs at bar %d: %.17g against %.17g\n", what, i, engine.values[i],
                   hand.values[std::size_t(i)]);
      std::abort();
    }
}

struct Param {
  const char16_t* name;
  float value;
};

// Runs `body` through RunFormula as a chart does, then `hand`; `check` compares the two once.
template <class Hand, class Check>
void Compare(benchmark::State& state, const char16_t* body, std::initializer_list<Param> params, Hand hand,
             Check check) {
  const auto& bars = Bars();
  CFormulaRegistry registry;
  auto* record = new CFormularContent;
  record->name = u"BENCH";
  record->body = body;
  for (const Param& p : params) {
    record->paramName[record->paramCount] = p.name;
    record->paramDefault[record->paramCount++] = p.value;
  }
  registry.AddFormula(record);
  IndicatorResultSet set;
  // A chart keeps its result set and the engine keeps its buffers from run to run: the first run,
  // which allocates them, is not what the chart pays at an update.
  registry.RunFormula(u"BENCH", bars.data(), kBars, 5, 0, kBars, 0, &set);
  hand();
  using Clock = std::chrono::steady_clock;
  Clock::duration engineTime{}, handTime{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    const bool ok = registry.RunFormula(u"BENCH", bars.data(), kBars, 5, 0, kBars, 0, &set);
    const auto t1 = Clock::now();
    benchmark::DoNotOptimize(ok);
    state.PauseTiming();
    const auto t2 = Clock::now();
    hand();
    handTime += Clock::now() - t2;
    state.ResumeTiming();
    engineTime += t1 - t0;
  }
  check(set);
  const double runs = double(state.iterations()) * kBars;
  const double engineNs = double(std::chrono::duration_cast<std::chrono::nanoseconds>(engineTime).count()) / runs;
  const double handNs = double(std::chrono::duration_cast<std::chrono::nanoseconds>(handTime).count()) / runs;
  state.counters["engine_ns_per_bar"] = engineNs;
  state.counters["hand_ns_per_bar"] = handNs;
  state.counters["ratio"] = handNs > 0 ? engineNs / handNs : 0;
}

void BM_Ma20(benchmark::State& state) {
  Line ma;
  Compare(
      state, u"MA20:MA(CLOSE,20);", {},
      [&] {
        HandMa(Bars(), ma);
        benchmark::DoNotOptimize(ma.values.data());
      },
      [&](const IndicatorResultSet& set) { CheckSame(set.lines[0], ma, "MA"); });
}
BENCHMARK(BM_Ma20)->Unit(benchmark::kMillisecond);

// The default set's MACD with its default parameters.
void BM_Macd(benchmark::State& state) {
  Line dif, dea, macd;
  Compare(
      state, u"DIF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);DEA:EMA(DIF,MID);MACD:(DIF-DEA)*2,COLORSTICK;",
      {{u"short", 12}, {u"long", 26}, {u"mid", 9}},
      [&] {
        HandMacd(Bars(), dif, dea, macd);
        benchmark::DoNotOptimize(macd.values.data());
      },
      [&](const IndicatorResultSet& set) {
        CheckSame(set.lines[0], dif, "DIF");
        CheckSame(set.lines[1], dea, "DEA");
        CheckSame(set.lines[2], macd, "MACD");
      });
}
BENCHMARK(BM_Macd)->Unit(benchmark::kMillisecond);

}  // namespace
