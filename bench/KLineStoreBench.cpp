// The K-line store: a chart's 300-bar window out of a 100,000-bar series (backward from the
// newest bar and around an anchor in the middle), and filing a 2,000-bar packet into that series.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/Log.h"
#include "marketdata/Data.h"

namespace {

// The benchmarks share one store that FilledStore fills on its first call and returns as it stands
// afterwards, so building the series stays out of the timed loops. The two window benchmarks read
// that series and check the count of the last result once the loop ends. BM_SavePacket writes to
// the same store the readers use.
constexpr int kCode = 0x313031;
constexpr int kSeriesBars = 100000;
constexpr std::uint32_t kFirst = 1600000000;

CKLineData* FilledStore() {
  g_nLogLevel = 0;
  CData* hub = CData::GetInstance();
  static bool filled = false;
  if (!filled) {
    filled = true;
    DictRecord r;
    r.codeId = kCode;
    r.typeKey[0] = 1, r.typeKey[1] = 3, r.typeKey[2] = 8;
    const char16_t code[] = u"XAUUSD";
    // Seven units: the six letters and the closing zero.
    std::copy(code, code + 7, r.code);
    const DictMessage dict{1, &r};
    hub->GetDict()->ProcessDict(&dict);
    std::vector<KLinePacketBar> bars(kSeriesBars);
    for (int i = 0; i < kSeriesBars; ++i)
      bars[std::size_t(i)] = {kFirst + 60u * std::uint32_t(i), 2350, 2351, 2349, 2350.5f, 10, 23505};
    // The packet only points at the vector's bars, so the vector must stay alive and unresized
    // through SaveKLine.
    const KLinePacket packet{kCode, 35, 0, DWORD(bars.size()), bars.data()};
    hub->GetKLineData()->SaveKLine(kCode, 35, &packet);
  }
  return hub->GetKLineData();
}

void BM_WindowFromTheNewest(benchmark::State& state) {
  CKLineData* store = FilledStore();
  KLineResult out;
  for (auto _ : state) store->GetOneKLine(kCode, 35, 0, -300, &out, nullptr, false);
  if (out.count != 300) state.SkipWithError("the window was not filled");
}
BENCHMARK(BM_WindowFromTheNewest)->Unit(benchmark::kMicrosecond);

void BM_WindowAroundAnAnchor(benchmark::State& state) {
  CKLineData* store = FilledStore();
  KLineResult out;
  // Falls exactly on the stamp of bar 50,000: 1600000000 + 60 * 50000 = 1603000000.
  const std::uint32_t anchor = kFirst + 60u * (kSeriesBars / 2);
  for (auto _ : state) store->GetOneKLine(kCode, 35, anchor, 300, &out, nullptr, false);
  if (out.count != 300) state.SkipWithError("the window was not filled");
}
BENCHMARK(BM_WindowAroundAnAnchor)->Unit(benchmark::kMicrosecond);

void BM_SavePacket(benchmark::State& state) {
  CKLineData* store = FilledStore();
  std::vector<KLinePacketBar> bars(2000);
  // Stamps run from 1605880000 to 1605999940, those of the series' last 2,000 bars, so the packet
  // overlaps times already filed.
  for (int i = 0; i < 2000; ++i)
    bars[std::size_t(i)] = {kFirst + 60u * std::uint32_t(kSeriesBars - 2000 + i), 2350, 2352, 2348, 2351, 11, 25861};
  const KLinePacket packet{kCode, 35, 0, DWORD(bars.size()), bars.data()};
  for (auto _ : state) store->SaveKLine(kCode, 35, &packet);
}
BENCHMARK(BM_SavePacket)->Unit(benchmark::kMicrosecond);

}  // namespace
