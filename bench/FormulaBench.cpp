// Every indicator of every chart compiles its formula at each run and evaluates it with the
// series arithmetic, so both are measured here.
#include <benchmark/benchmark.h>

#include <vector>

#include "formula/ARRAY_BE.h"
#include "formula/FormularComputeParent.h"

static void BM_CompileMacd(benchmark::State& state) {
  const CString text(
      u"DIFF:EMA(CLOSE,SHORT)-EMA(CLOSE,LONG);\r\n"
      u"DEA:EMA(DIFF,MID);\r\n"
      u"MACD:2*(DIFF-DEA),COLORSTICK;\r\n"
      u"{crossings} UP:IF(CROSS(DIFF,DEA),DEA,0),COLORRED,LINETHICK2;\r\n");
  KLineBar bar;
  for (auto _ : state) {
    CFormularComputeParent f(0, 0, &bar, text);
    f.AddParameter(u"short", 12);
    f.AddParameter(u"long", 26);
    f.AddParameter(u"mid", 9);
    f.Compile();
    benchmark::DoNotOptimize(f.programLength);
  }
}
BENCHMARK(BM_CompileMacd);

// The formula editor colours the body on every keystroke: a compile that records a span per token
// over a body of `range` statements.
static void BM_CompileForColouring(benchmark::State& state) {
  CString text;
  for (int i = 0; i < int(state.range(0)); ++i)
    text += FormatString(u"l%d:ma(close,n)+ref(high,%d)*1.5,color00ff00;\r\n", i, i + 1);
  KLineBar bar;
  bar.intVolume = -1;
  for (auto _ : state) {
    CFormularComputeParent f(0, 0, &bar, text);
    f.collectTokenKinds = 1;
    f.AddParameter(u"n", 5);
    f.Compile();
    benchmark::DoNotOptimize(f.tokenSpanCount);
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * text.GetLength());
}
BENCHMARK(BM_CompileForColouring)->Arg(8)->Arg(40);

static void BM_SeriesDivide(benchmark::State& state) {
  const int bars = int(state.range(0));
  std::vector<double> x(std::size_t(bars), 3.0), y(std::size_t(bars), 2.0), z(std::size_t(bars), 0.0);
  ARRAY_BE a, b, r;
  a.AttachValues(x.data(), bars), b.AttachValues(y.data(), bars), r.AttachValues(z.data(), bars);
  a.end = b.end = bars - 1;
  for (auto _ : state) {
    SeriesDivide(a, b, r, bars);
    benchmark::DoNotOptimize(z.data());
  }
  state.SetItemsProcessed(std::int64_t(state.iterations()) * bars);
}
BENCHMARK(BM_SeriesDivide)->Arg(10000);
