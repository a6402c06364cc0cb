// Every log line and protocol text passes through CString::Format and the GBK
// conversion, so both are measured here.
#include <benchmark/benchmark.h>

#include "platform/win/CodePage.h"
#include "platform/win/String.h"

static void BM_FormatLogLine(benchmark::State& state) {
  CString symbol(u"XAUUSD");
  // Constructed inside the loop, so every pass also pays for building and destroying the string.
  for (auto _ : state) {
    CString s;
    // Fourteen conversions take fourteen arguments, matched by position; the `LL` suffix gives
    // `%I64d` its 64-bit value.
    s.Format(u"[%d] [0x%x:0x%x] [%d-%02d-%02d %02d:%02d:%02d %03d] quote %s bid %.2f ask %.2f vol %I64d", 1, 0x1a2c,
             0x9f0, 2024, 3, 5, 9, 7, 2, 45, symbol, 2345.67, 2346.07, 123456789LL);
    benchmark::DoNotOptimize(s);
  }
}
BENCHMARK(BM_FormatLogLine);

static void BM_WideToGbk(benchmark::State& state) {
  std::u16string text = u"伦敦金 XAUUSD 现货黄金 买入 2345.67 卖出 2346.07 成交";
  for (auto _ : state) benchmark::DoNotOptimize(WideToGbk(text));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size() * 2));
}
BENCHMARK(BM_WideToGbk);

static void BM_GbkToWide(benchmark::State& state) {
  // Encoded before the loop, so only the way back to wide text is timed.
  std::string bytes = WideToGbk(u"伦敦金 XAUUSD 现货黄金 买入 2345.67 卖出 2346.07 成交");
  for (auto _ : state) benchmark::DoNotOptimize(GbkToWide(bytes));
  // This rate counts GBK bytes, while `BM_WideToGbk` counts two bytes per UTF-16 unit. ASCII takes
  // one byte here and two there, so the two rates do not compare directly.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes.size()));
}
BENCHMARK(BM_GbkToWide);

static void BM_GbkAsciiOnly(benchmark::State& state) {
  std::u16string text = u"XAUUSD 2345.67 2346.07 123456789 login ok";
  for (auto _ : state) benchmark::DoNotOptimize(WideToGbk(text));
}
BENCHMARK(BM_GbkAsciiOnly);
