// The extended functions whose result the chart draws in its own way: DRAWICON, DRAWTEXT, DRAWLINE,
// POLYLINE, STICKLINE, PARTLINE and the price distributions DEPLOYREF, DEPLOYSUM, DEPLOYWIN; with
// them POLYLINEVALUE and POLYLINETIME, which read POLYLINE's points back as values.
#include <algorithm>
#include <cmath>
#include <vector>

#include "formula/FormulaFunctionBodies.h"
#include "formula/FormulaFunctionSupport.h"

namespace {

int LastBar(const ExtFunctionContext& c) { return c.barCount - 1; }

int StartOf(const ExtFunctionContext& c) {
  int start = 0;
  for (int k = 0; k < c.argCount; ++k) start = std::max(start, int(c.Arg(k).begin));
  return start;
}

// Values of `p` from the start, and a point (bar, P) at each bar where `cond` is above 0.
int PointsWhere(ExtFunctionContext& c, const ARRAY_BE& cond, const ARRAY_BE& p, SeriesKind kind) {
  ARRAY_BE& r = *c.result;
  const int start = StartOf(c);
  r.begin = start;
  r.kind = kind;
  for (int i = start; i <= LastBar(c); ++i) {
    r.values[i] = ValueAt(p, i);
    if (ValueAt(cond, i) > 0) r.points.push_back({i, r.values[i]});
  }
  return 0;
}

// A colour argument as the chart stores it: the unsigned 32-bit value of its integer part.
std::int32_t ColourOf(double v) { return std::int32_t(std::uint32_t(std::uint64_t(TruncToInt64(v)))); }

// The bars with the condition above 0, from the start.
std::vector<int> SignalBars(const ExtFunctionContext& c, const ARRAY_BE& cond, int start) {
  std::vector<int> bars;
  for (int i = start; i <= LastBar(c); ++i)
    if (ValueAt(cond, i) > 0) bars.push_back(i);
  return bars;
}

// Spreads `volume` evenly over the prices [low, high] of the distribution `box` (laid out as
// ARRAY_Right_Box describes) whose buckets start at `lowest` and are `height` high.
void Spread(std::vector<double>& box, double lowest, double height, double low, double high, double volume) {
  const int count = ARRAY_Right_Box::kPriceBuckets;
  auto bucketOf = [&](double price) {
    return height > 0 ? std::clamp(int(std::floor((price - lowest) / height)), 0, count - 1) : 0;
  };
  if (!(high > low) || height <= 0) {
    box[std::size_t(bucketOf(low))] += volume;
    return;
  }
  for (int b = bucketOf(low); b <= bucketOf(high); ++b) {
    const double from = std::max(low, lowest + b * height), to = std::min(high, lowest + (b + 1) * height);
    if (to > from) box[std::size_t(b)] += volume * (to - from) / (high - low);
  }
}

// The distribution functions: the volume of the bars of a window that ends at the last bar, spread
// over each bar's low-high range, on a grid of kPriceBuckets buckets from the window's lowest low to
// its highest high. A bar without volume (the empty bar a chart's run ends with) adds nothing.
// `lowOf` and `highOf` give a bar's range, `keepOf` the share of the distribution that a bar keeps
// before its own volume joins (1 keeps all).
template <class Low, class High, class Keep>
int Distribution(ExtFunctionContext& c, const ARRAY_BE& volume, const ARRAY_BE& n, Low lowOf, High highOf,
                 Keep keepOf) {
  ARRAY_BE& r = *c.result;
  const int start = StartOf(c);
  const int last = LastBar(c);
  r.begin = start;
  r.kind = kSeriesDistribution;
  const int length = TruncToInt(FirstValue(n));
  const int from = length >= 1 ? int(std::max<std::int64_t>(start, std::int64_t(last) - length + 1)) : start;
  auto counts = [&](int i) { return ValueAt(volume, i) > 0 && highOf(i) >= lowOf(i); };
  double lowest = 0, highest = 0;
  bool any = false;
  for (int i = from; i <= last; ++i) {
    if (!counts(i)) continue;
    lowest = any ? std::min(lowest, lowOf(i)) : lowOf(i);
    highest = any ? std::max(highest, highOf(i)) : highOf(i);
    any = true;
  }
  const double height = (highest - lowest) / ARRAY_Right_Box::kPriceBuckets;
  std::vector<double> box(std::size_t(ARRAY_Right_Box::kPriceBuckets), 0.0);
  for (int i = from; i <= last && any; ++i) {
    if (!counts(i)) continue;
    const double keep = keepOf(i);
    if (keep < 1)
      for (double& v : box) v *= keep;
    Spread(box, lowest, height, lowOf(i), highOf(i), ValueAt(volume, i));
  }
  r.box.buckets.assign(std::size_t(ARRAY_Right_Box::kFirstVolume + ARRAY_Right_Box::kPriceBuckets), 0.0f);
  r.box.buckets[ARRAY_Right_Box::kLowestPrice] = float(lowest);
  r.box.buckets[ARRAY_Right_Box::kBucketHeight] = float(height);
  for (std::size_t b = 0; b < box.size(); ++b) r.box.buckets[ARRAY_Right_Box::kFirstVolume + b] = float(box[b]);
  return 0;
}

}  // namespace

// DRAWICON(C, P, N): icon N at P on the bars where C holds.
int FunctionDrawIcon(ExtFunctionContext& c) {
  PointsWhere(c, c.Arg(0), c.Arg(1), kSeriesDrawIcon);
  c.result->name = FormatString(u"%d", TruncToInt(ValueAt(c.Arg(2), c.result->begin)));
  return 0;
}

// DRAWTEXT(C, P, 'text'): the text at P on the bars where C holds.
int FunctionDrawText(ExtFunctionContext& c) {
  PointsWhere(c, c.Arg(0), c.Arg(1), kSeriesText);
  c.result->name = c.Arg(2).name;
  return 0;
}

// POLYLINE(C, P): a line through P at the bars where C holds.
int FunctionPolyLine(ExtFunctionContext& c) { return PointsWhere(c, c.Arg(0), c.Arg(1), kSeriesPolyLine); }

// DRAWLINE(C1, P1, C2, P2, E): segments from (bar, P1) at a bar where C1 holds to (bar, P2) at the
// next later bar where C2 holds. A segment that never closes draws nothing. E names the line.
int FunctionDrawLine(ExtFunctionContext& c) {
  const ARRAY_BE &c1 = c.Arg(0), &p1 = c.Arg(1), &c2 = c.Arg(2), &p2 = c.Arg(3);
  ARRAY_BE& r = *c.result;
  const int start = StartOf(c);
  r.begin = start;
  r.kind = kSeriesDrawLine;
  bool open = false;
  for (int i = start; i <= LastBar(c); ++i) {
    r.values[i] = std::max(ValueAt(p1, i), ValueAt(p2, i));
    if (open && ValueAt(c2, i) > 0) {
      r.points.push_back({i, ValueAt(p2, i)});
      open = false;
    } else if (!open && ValueAt(c1, i) > 0) {
      r.points.push_back({i, ValueAt(p1, i)});
      open = true;
    }
  }
  if (open) r.points.pop_back();
  r.name = FormatString(u"%d", TruncToInt(ValueAt(c.Arg(4), start)));
  return 0;
}

// STICKLINE(C, P1, P2, W, E): sticks from P1 to P2 at the bars where C holds, W wide, hollow when
// E's last digit is not 0. The name carries both ("0.80 1").
int FunctionStickLine(ExtFunctionContext& c) {
  const ARRAY_BE &cond = c.Arg(0), &p1 = c.Arg(1), &p2 = c.Arg(2), &w = c.Arg(3), &e = c.Arg(4);
  ARRAY_BE& r = *c.result;
  const int start = StartOf(c);
  r.begin = start;
  r.kind = kSeriesStickLine;
  r.stickWidths.assign(std::size_t(c.barCount), 0.0f);
  for (int i = start; i <= LastBar(c); ++i) {
    r.values[i] = ValueAt(p2, i);
    r.stickWidths[std::size_t(i)] = float(ValueAt(w, i));
    if (ValueAt(cond, i) > 0) r.points.push_back({i, ValueAt(p1, i)});
  }
  const int empty = TruncToInt(ValueAt(e, start)) % 10;
  r.hollow = empty != 0 ? 1 : 0;
  r.name = FormatString(u"%.2f %d", ValueAt(w, start), empty);
  return 0;
}

// POLYLINEVALUE(C, P, N): from the bar after the N-th bar where C holds, P at the latest earlier
// such bar.
int FunctionPolyLineValue(ExtFunctionContext& c) {
  const ARRAY_BE &cond = c.Arg(0), &p = c.Arg(1);
  const int start = StartOf(c);
  const int n = TruncToInt(ValueAt(c.Arg(2), start));
  if (n < 1) return 0;  // nothing to compute
  const std::vector<int> signals = SignalBars(c, cond, start);
  ARRAY_BE& r = *c.result;
  if (signals.size() < std::size_t(n)) {
    r.begin = c.barCount;
    return 0;
  }
  r.begin = signals[std::size_t(n - 1)] + 1;
  std::size_t latest = std::size_t(n - 1);
  for (int i = r.begin; i <= LastBar(c); ++i) {
    while (latest + 1 < signals.size() && signals[latest + 1] < i) ++latest;
    r.values[i] = ValueAt(p, signals[latest]);
  }
  return 0;
}

// POLYLINETIME(C, P, N): a bar counter that restarts, at each bar where C holds once N such bars
// have been seen, from the bars between this one and the one N - 1 such bars earlier.
int FunctionPolyLineTime(ExtFunctionContext& c) {
  const ARRAY_BE& cond = c.Arg(0);
  const int start = StartOf(c);
  const int n = TruncToInt(ValueAt(c.Arg(2), start));
  if (n < 1) return 0;  // nothing to compute
  ARRAY_BE& r = *c.result;
  std::vector<int> seen;
  double counter = 0;
  for (int i = start; i <= LastBar(c); ++i) {
    counter += 1;
    if (ValueAt(cond, i) > 0) {
      seen.push_back(i);
      if (seen.size() >= std::size_t(n)) counter = i - seen[seen.size() - std::size_t(n)];
    }
    r.values[i] = counter;
  }
  r.begin = seen.size() >= std::size_t(n) ? seen[std::size_t(n - 1)] + 1 : c.barCount;
  return 0;
}

// PARTLINE(X, C1, COLOR1, C2, COLOR2, ...): X drawn bar to bar in the colour of the first condition
// that holds at the later bar.
int FunctionPartLine(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  ARRAY_BE& r = *c.result;
  const int start = StartOf(c) + 1;
  r.begin = start;
  r.kind = kSeriesPartLine;
  r.partColours.assign(std::size_t(c.barCount), 0);
  const int pairs = (c.argCount - 1) / 2;
  for (int i = start; i <= LastBar(c); ++i) {
    r.values[i] = ValueAt(x, i);
    for (int k = 0; k < pairs; ++k) {
      if (ValueAt(c.Arg(1 + 2 * k), i) == 0) continue;
      r.points.push_back({i - 1, ValueAt(x, i - 1)});
      r.points.push_back({i, ValueAt(x, i)});
      r.partColours[std::size_t(i)] = ColourOf(ValueAt(c.Arg(2 + 2 * k), i));
      break;
    }
  }
  return 0;
}

// DEPLOYREF(VOL, LOW, HIGH, N): the volume of the last N bars over the given low-high ranges.
int FunctionDeployRef(ExtFunctionContext& c) {
  const ARRAY_BE &low = c.Arg(1), &high = c.Arg(2);
  return Distribution(
      c, c.Arg(0), c.Arg(3), [&](int i) { return ValueAt(low, i); }, [&](int i) { return ValueAt(high, i); },
      [](int) { return 1.0; });
}

// DEPLOYSUM(VOL, N): the volume of the last N bars over the bars' own low-high ranges.
int FunctionDeploySum(ExtFunctionContext& c) {
  return Distribution(
      c, c.Arg(0), c.Arg(1), [&](int i) { return double(c.Bar(i).low); }, [&](int i) { return double(c.Bar(i).high); },
      [](int) { return 1.0; });
}

// DEPLOYWIN(VOL, N, LTP, ...): as DEPLOYSUM, with the older volume turning over: each bar keeps
// 1 - VOL / LTP of the distribution before its own volume joins (LTP the tradable shares; without
// them nothing turns over). The fourth argument is not read.
int FunctionDeployWin(ExtFunctionContext& c) {
  const ARRAY_BE &volume = c.Arg(0), &shares = c.Arg(2);
  return Distribution(
      c, volume, c.Arg(1), [&](int i) { return double(c.Bar(i).low); }, [&](int i) { return double(c.Bar(i).high); },
      [&](int i) {
        const double s = ValueAt(shares, i);
        return s > 0 ? 1 - std::clamp(ValueAt(volume, i) / s, 0.0, 1.0) : 1.0;
      });
}
