// The costs the session library pays on its I/O thread per answer: cutting frames from the stream
// and decoding a page of the symbol list.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "platform/wire/Frame.h"
#include "platform/wire/SessionCodec.h"

namespace {

// Both benchmarks encode their input once before the timed loop, so only decoding or frame cutting
// is measured, and throughput is reported over the encoded bytes. Symbol supplies page entries
// that differ only in their id.
VRM2_DATA_SYMBOL Symbol(DWORD n) {
  VRM2_DATA_SYMBOL s;
  s.id = n; s.Groupid = 1; s.Name = u"XAUUSD"; s.Source = u"101"; s.Name2 = u"伦敦金"; s.Enable = 1;
  s.Digits = 2; s.Contract = 100; s.volumeList = {0.01, 0.1, 1, 5}; s.strBaseCurrency_ = u"XAU";
  s.strProfitCurrency_ = u"USD"; s.marginCurrency = u"USD"; s.DipName = u"伦敦金";
  return s;
}

void BM_DecodeSymbolPage(benchmark::State& state) {
  wire::SymbolListPage page;
  for (DWORD n = 0; n < DWORD(state.range(0)); ++n) page.list.push_back(Symbol(n));
  std::vector<std::uint8_t> bytes;
  wire::Encode(page, &bytes);
  for (auto _ : state) {
    // A new page each round keeps entries from piling up; building and freeing it is part of the
    // measured time.
    wire::SymbolListPage out;
    benchmark::DoNotOptimize(wire::Decode(bytes, &out));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeSymbolPage)->Arg(50)->Arg(500);

void BM_AssembleFrames(benchmark::State& state) {
  std::vector<std::uint8_t> stream;
  const std::vector<std::uint8_t> payload(std::size_t(state.range(0)), 7);
  for (int i = 0; i < 100; ++i) {
    std::vector<std::uint8_t> one;
    wire::EncodeFrame(0x1901, wire::kFramePush, 0, payload.data(), payload.size(), &one);
    stream.insert(stream.end(), one.begin(), one.end());
  }
  for (auto _ : state) {
    // A new assembler each round starts with no bytes left from the previous one.
    wire::FrameAssembler assembler;
    wire::Frame frame;
    // Feeds the stream in 16,384-byte pieces: a 20,000-byte payload spans at least two of them,
    // while one piece holds many 200-byte frames.
    for (std::size_t at = 0; at < stream.size(); at += 16384) {
      assembler.Feed(stream.data() + at, std::min<std::size_t>(16384, stream.size() - at));
      while (assembler.Next(&frame) == wire::FrameAssembler::Result::kFrame) benchmark::DoNotOptimize(frame);
    }
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(stream.size()));
}
BENCHMARK(BM_AssembleFrames)->Arg(200)->Arg(20000);

}  // namespace
