// The demo broker's market side, all under the broker's lock: the first day-bar request of a
// product (every day of the history drawn once), a packet of 2000 one-minute bars of days already
// drawn, and one round of live quotes of every product.
#include <benchmark/benchmark.h>

#include "demoserver/MarketFeed.h"
#include "demoserver/MarketHistory.h"
#include "demoserver/RandomWalk.h"
#include "demoserver/TradingDay.h"

namespace {

const std::int64_t kStart = demo::DaysFromCivil(2024, 6, 5) * demo::kSecondsPerDay + 10 * 3600;

void BM_FirstDayBars(benchmark::State& state) {
  const KLineRequest request{1, 0, 0x313031, DWORD(kStart), -2000, 0, 5, 0};
  for (auto _ : state) {
    state.PauseTiming();
    demo::RandomWalk walk(7, kStart, false);
    state.ResumeTiming();
    benchmark::DoNotOptimize(demo::KLineAnswer(walk, request, kStart));
  }
}
BENCHMARK(BM_FirstDayBars)->Unit(benchmark::kMillisecond);

void BM_MinuteBars(benchmark::State& state) {
  demo::RandomWalk walk(7, kStart, false);
  const KLineRequest request{1, 0, 0x313031, DWORD(kStart), -2000, 0, 35, 0};
  demo::KLineAnswer(walk, request, kStart);
  for (auto _ : state) benchmark::DoNotOptimize(demo::KLineAnswer(walk, request, kStart));
}
BENCHMARK(BM_MinuteBars)->Unit(benchmark::kMicrosecond);

void BM_QuotesOfEveryProduct(benchmark::State& state) {
  demo::RandomWalk walk(7, kStart, false);
  std::int64_t now = kStart;
  for (auto _ : state) {
    ++now;
    for (const demo::CatalogueProduct& p : demo::CatalogueProducts()) {
      MarketQuoteRecord quote;
      benchmark::DoNotOptimize(demo::MakeQuote(walk, p, now, &quote));
    }
  }
}
BENCHMARK(BM_QuotesOfEveryProduct)->Unit(benchmark::kMicrosecond);

}  // namespace
