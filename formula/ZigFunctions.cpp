// The zig-zag functions: the turning points FindZigFeet, the PEAK and TROUGH family and ZIG.
#include <algorithm>
#include <vector>

#include "formula/FormulaFunctionBodies.h"
#include "formula/FormulaFunctionSupport.h"

namespace {

// The bar price that K selects: 0 open, 1 high, 2 low, 3 close (below 0 open, above 3 close).
double PriceOf(const KLineBar& bar, double k) {
  switch (std::clamp(TruncToInt(k), 0, 3)) {
    case 0: return bar.open;
    case 1: return bar.high;
    case 2: return bar.low;
    default: return bar.close;
  }
}

// A series of the prices K selects bar by bar, over K's range from its begin to the last bar.
struct PriceSeries {
  std::vector<double> values;
  ARRAY_BE series;
  PriceSeries(const ExtFunctionContext& c, const ARRAY_BE& k) : values(std::size_t(c.barCount), 0.0) {
    for (int i = std::max(0, int(k.begin)); i < c.barCount; ++i)
      values[std::size_t(i)] = PriceOf(c.Bar(i), ValueAt(k, i));
    series.AttachValues(values.data(), c.barCount);
    series.begin = k.begin;
    series.end = c.barCount - 1;
  }
};

// PEAK2, PEAKBARS2, TROUGH2, TROUGHBARS2 (X, N, M): at each bar, the M-th most recent peak (trough)
// of the zig-zag of X with threshold N that lies before the bar: its value, or the bars since it.
int PeakFamily(ExtFunctionContext& c, const ARRAY_BE& x, bool peaks, bool barsSince) {
  const int last = c.barCount - 1;
  const std::vector<ValueFoot> feet = FindZigFeet(x, FirstValue(c.Arg(1)), last);
  // A peak is a foot above the next one, a trough one below it; the last foot closes either list.
  std::vector<ValueFoot> kept;
  for (std::size_t j = 0; j + 1 < feet.size(); ++j)
    if (peaks ? feet[j].value > feet[j + 1].value : feet[j].value < feet[j + 1].value) kept.push_back(feet[j]);
  if (!feet.empty() && (kept.empty() || feet.back().index > kept.back().index)) kept.push_back(feet.back());

  const int m = TruncToInt(FirstValue(c.Arg(2)));
  if (m < 1 || std::size_t(m) > kept.size()) return 0;  // nothing to compute
  ARRAY_BE& r = *c.result;
  r.begin = kept[std::size_t(m - 1)].index + 1;
  std::size_t before = std::size_t(m);  // kept feet whose bar lies before the current bar
  for (int i = r.begin; i <= last; ++i) {
    while (before < kept.size() && kept[before].index < i) ++before;
    const ValueFoot& foot = kept[before - std::size_t(m)];
    r.values[i] = barsSince ? double(i - foot.index) : double(foot.value);
  }
  return 0;
}

int PeakFamilyOfPrice(ExtFunctionContext& c, bool peaks, bool barsSince) {
  PriceSeries prices(c, c.Arg(0));
  return PeakFamily(c, prices.series, peaks, barsSince);
}

}  // namespace

std::vector<ValueFoot> FindZigFeet(const ARRAY_BE& x, double percent, int lastBar) {
  std::vector<ValueFoot> feet;
  const int b = x.begin;
  if (b < 0 || b > lastBar) return feet;
  const double first = ValueAt(x, b);
  feet.push_back({b, float(first)});
  if (first != 0) {
    const double threshold = percent / 100;
    enum class Direction { kNone, kAfterPeak, kAfterTrough } direction = Direction::kNone;
    double high = first, low = first;
    int highBar = b, lowBar = b;
    for (int r = b + 1; r <= lastBar; ++r) {
      const double v = ValueAt(x, r);
      // A move is measured against the current value: a bar at 0 tests no turn.
      if (v != 0) {
        if ((high - v) / v > threshold && high > v && direction != Direction::kAfterPeak) {
          feet.push_back({highBar, float(high)});
          high = low = v;
          highBar = lowBar = r;
          direction = Direction::kAfterPeak;
        }
        if ((v - low) / v > threshold && low < v && direction != Direction::kAfterTrough) {
          feet.push_back({lowBar, float(low)});
          high = low = v;
          highBar = lowBar = r;
          direction = Direction::kAfterTrough;
        }
      }
      if (v < low) low = v, lowBar = r;
      if (v > high) high = v, highBar = r;
    }
  }
  if (feet.back().index < lastBar) feet.push_back({lastBar, float(ValueAt(x, lastBar))});
  return feet;
}

int FunctionPeak2(ExtFunctionContext& c) { return PeakFamily(c, c.Arg(0), true, false); }
int FunctionPeakBars2(ExtFunctionContext& c) { return PeakFamily(c, c.Arg(0), true, true); }
int FunctionTrough2(ExtFunctionContext& c) { return PeakFamily(c, c.Arg(0), false, false); }
int FunctionTroughBars2(ExtFunctionContext& c) { return PeakFamily(c, c.Arg(0), false, true); }
int FunctionPeak(ExtFunctionContext& c) { return PeakFamilyOfPrice(c, true, false); }
int FunctionPeakBars(ExtFunctionContext& c) { return PeakFamilyOfPrice(c, true, true); }
int FunctionTrough(ExtFunctionContext& c) { return PeakFamilyOfPrice(c, false, false); }
int FunctionTroughBars(ExtFunctionContext& c) { return PeakFamilyOfPrice(c, false, true); }

// ZIG(K, N): the price K selects, drawn as straight lines between its turning points. A turn is
// confirmed once the price has moved N per cent back from the extreme since the last turn
// (measured against that extreme); the last turn joins the second-to-last bar, where the result
// ends: a chart's run reaches one bar past its data, and that bar has no price to draw to.
int FunctionZig(ExtFunctionContext& c) {
  const ARRAY_BE& k = c.Arg(0);
  const double threshold = FirstValue(c.Arg(1)) / 100;
  const int end = c.barCount - 2;
  ARRAY_BE& r = *c.result;
  c.resultEndsBeforeLastBar = true;
  const int b = k.begin;
  if (b > end) {
    r.begin = c.barCount;  // no bar to draw
    return 0;
  }
  auto price = [&](int i) { return PriceOf(c.Bar(i), ValueAt(k, i)); };
  std::vector<LooseValue> turns{{b, price(b)}};
  int direction = 0;  // 1 rising (looking for a peak), -1 falling, 0 not known yet
  double high = price(b), low = high;
  int highBar = b, lowBar = b;
  auto turn = [&](int bar, double value) {
    if (bar != turns.back().index) turns.push_back({bar, value});
  };
  for (int i = b + 1; i <= end; ++i) {
    const double v = price(i);
    if (direction >= 0 && v > high) high = v, highBar = i;
    if (direction <= 0 && v < low) low = v, lowBar = i;
    if (direction >= 0 && high != 0 && (high - v) / high >= threshold && high > v) {
      turn(highBar, high);
      direction = -1;
      low = v, lowBar = i;
    } else if (direction <= 0 && low != 0 && (v - low) / low >= threshold && v > low) {
      turn(lowBar, low);
      direction = 1;
      high = v, highBar = i;
    }
  }
  turn(end, price(end));
  r.begin = b;
  r.values[b] = turns.front().value;
  for (std::size_t t = 1; t < turns.size(); ++t) {
    const LooseValue& from = turns[t - 1];
    const LooseValue& to = turns[t];
    for (int i = from.index + 1; i <= to.index; ++i)
      r.values[i] = from.value + (to.value - from.value) * (i - from.index) / (to.index - from.index);
  }
  return 0;
}
