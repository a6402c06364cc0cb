// The costs a market-data library pays on its I/O thread per frame: decoding a live quote, the
// most frequent frame, and a K-line packet of 500 bars, the largest common one.
#include <benchmark/benchmark.h>

#include "platform/wire/MarketCodec.h"

namespace {

void BM_DecodeQuote(benchmark::State& state) {
  MarketQuoteRecord quote;
  quote.last = 2355.5f;
  quote.codeId = 0x313031;
  std::vector<std::uint8_t> bytes;
  wire::Encode(quote, &bytes);
  for (auto _ : state) {
    MarketQuoteRecord out;
    benchmark::DoNotOptimize(wire::Decode(bytes, &out));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeQuote);

void BM_DecodeKLines(benchmark::State& state) {
  wire::KLineMessage message{0x313031, 5, 1, {}};
  for (int i = 0; i < state.range(0); ++i) {
    message.bars.push_back({1700000000u + DWORD(i) * 300, 10.0f, 11.0f, 9.0f, 10.5f, 100.0f, 1050.0f});
  }
  std::vector<std::uint8_t> bytes;
  wire::Encode(message, &bytes);
  for (auto _ : state) {
    wire::KLineMessage out;
    benchmark::DoNotOptimize(wire::Decode(bytes, &out));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeKLines)->Arg(500);

}  // namespace
