// Shared pieces of the function library tests: bars built from a few prices, a run of a formula
// text with its lines copied out (values, range and drawing data), and a direct call of one body
// on hand-made series.
#pragma once

#include <cmath>
#include <memory>
#include <vector>

#include "FormulaTestSupport.h"
#include "formula/FormulaFunctions.h"
#include "formula/FormularCompute.h"

// One bar's prices and volume.
struct TestBar {
  double open, high, low, close;
  double volume = 100;
};

// Bars one day apart from 2024-03-01 00:00 UTC (or `step` seconds apart).
inline std::vector<KLineBar> MakeBars(const std::vector<TestBar>& prices, std::uint32_t step = 86400) {
  std::vector<KLineBar> bars(prices.size());
  for (std::size_t i = 0; i < prices.size(); ++i) {
    KLineBar& b = bars[i];
    b.time = 1709251200u + std::uint32_t(i) * step;
    b.open = float(prices[i].open);
    b.high = float(prices[i].high);
    b.low = float(prices[i].low);
    b.close = float(prices[i].close);
    b.volume = float(prices[i].volume);
    b.intVolume = std::int32_t(prices[i].volume);
  }
  return bars;
}

// Bars whose open, high, low and close are all the given value.
inline std::vector<KLineBar> BarsOfCloses(const std::vector<double>& closes, std::uint32_t step = 86400) {
  std::vector<TestBar> prices;
  for (double c : closes) prices.push_back({c, c, c, c});
  return MakeBars(prices, step);
}

// An output line as the chart gets it.
struct LineCopy {
  int begin = 0, end = -1;
  std::vector<double> values;  // one per bar of the run
  CString lineName;            // the statement's name
  CString name;                // the series' own name (drawing functions)
  int kind = 0;
  std::vector<LooseValue> points;
  std::vector<float> stickWidths;
  std::vector<std::int32_t> partColours;
  std::vector<float> buckets;
  int hollow = 0, backset = 0;
  bool Empty() const { return end < begin || begin < 0; }
  double operator[](int i) const { return values[std::size_t(i)]; }
};

struct RunOutcome {
  int code = 0;
  std::vector<LineCopy> lines;
  const LineCopy& operator[](int i) const { return lines[std::size_t(i)]; }
};

// Runs `text` over `bars` (period code `period`, first bar `first`) and copies out every line.
inline RunOutcome RunFormulaText(const CString& text, const std::vector<KLineBar>& bars, int period = 5,
                                 const FormulaRunSource* source = nullptr, int first = 0) {
  UseTestServices();
  auto record = MakeRecord(u"T", text);
  FormulaRunRequest request;
  request.lastIndex = int(bars.size()) - 1;
  request.firstIndex = first;
  request.bars = bars.data();
  request.barsHeld = int(bars.size());
  request.formula = record.get();
  request.name = record->name;
  request.period = period;
  request.source = source;
  std::unique_ptr<CFormularCompute> run;
  RunOutcome out;
  out.code = CFormularCompute::Run(run, request);
  for (int k = 0; run && k < run->lineCount; ++k) {
    LineCopy line;
    line.values.assign(std::size_t(run->barCount), 0.0);
    ARRAY_BE series;
    series.AttachValues(line.values.data(), run->barCount);
    run->GetOutputLine(k, series, line.lineName);
    line.begin = series.begin, line.end = series.end;
    line.name = series.name;
    line.kind = series.kind;
    line.points = series.points;
    line.stickWidths = series.stickWidths;
    line.partColours = series.partColours;
    line.buckets = series.box.buckets;
    line.hollow = series.hollow, line.backset = series.backset;
    out.lines.push_back(std::move(line));
  }
  return out;
}

// A hand-made argument series: `values` (one per bar) valid over [begin, end].
class TestSeries {
 public:
  TestSeries(std::vector<double> values, int begin, int end) : values_(std::move(values)) {
    series.AttachValues(values_.data(), int(values_.size()));
    series.begin = begin;
    series.end = end;
  }
  explicit TestSeries(std::vector<double> values) : TestSeries(values, 0, int(values.size()) - 1) {}
  // A result series of `count` slots.
  explicit TestSeries(int count) : TestSeries(std::vector<double>(std::size_t(count)), 0, -1) {}
  TestSeries(const TestSeries&) = delete;
  ARRAY_BE series;

 private:
  std::vector<double> values_;
};

// Calls the body of built-in function `id` on `args` in a run of `barCount` bars, as the evaluator
// does, into `result` (a series of barCount slots); returns the body's code.
inline int CallBuiltIn(int id, std::vector<const ARRAY_BE*> args, int barCount, TestSeries& result,
                       std::uint32_t oneValueArgs = 0) {
  ExtFunctionContext c;
  c.barCount = barCount;
  c.period = 5;
  c.argCount = int(args.size());
  for (std::size_t k = 0; k < args.size(); ++k) c.args[k] = args[k];
  c.result = &result.series;
  c.oneValueArgs = oneValueArgs;
  result.series.begin = 0;
  result.series.end = -1;
  return FindFormulaFunction(id)(c);
}
