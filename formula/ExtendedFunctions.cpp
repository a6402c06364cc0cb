// The extended functions that compute a plain series: straight lines, BACKSET, the BARS* counters,
// DMA, HHVBARS/LLVBARS, FORCAST/SLOPE, the trend and cross tests, VALUEDAY, SELFADD, the
// trigonometric functions, BACKSET2, TOWERVALUE, the reference and rounding functions, FILTER, RGB
// and the functions without a data source.
//
// Every body writes its result from its begin to the last bar of the run (the buffer comes
// zero-filled) and leaves the range's end and the common failure code to the evaluator.
#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "formula/FormulaFunctionBodies.h"
#include "formula/FormulaFunctionSupport.h"
#include "formula/FormulaTime.h"

namespace {

int ExtendedFunctionsLastBar(const ExtFunctionContext& c) { return c.barCount - 1; }

// "Start": the largest begin of the function's arguments.
int ExtendedFunctionsStartOf(const ExtFunctionContext& c) {
  int start = 0;
  for (int k = 0; k < c.argCount; ++k) start = std::max(start, int(c.Arg(k).begin));
  return start;
}

// The result's begin when the function finds nothing to mark: past the last bar, which makes the
// evaluator end the run with 800.
void MarkNothing(ExtFunctionContext& c) { c.result->begin = c.barCount; }

// Writes f(i) at every bar from `start` to the last and makes `start` the result's begin.
template <class F>
int FillFrom(ExtFunctionContext& c, int start, F f) {
  c.result->begin = start;
  for (int i = std::max(start, 0); i <= ExtendedFunctionsLastBar(c); ++i) c.result->values[i] = f(i);
  return 0;
}

// BEELINE, RADIAL, WIREBAR (date, time, P1, K, P2): the straight line through (a, P1) and
// (a + K, P2), where a is 0 for a valid date (year and month 198001 to 203701) and time (day, hour,
// minute as DDHHMM), else -1. A line with K = 0 is flat at P2.
int StraightLine(ExtFunctionContext& c, bool wirebar) {
  const double date = std::round(FirstValue(c.Arg(0)));
  const std::int32_t when = TruncToInt(FirstValue(c.Arg(1)));
  const bool validDate = date >= 198001 && date <= 203701;
  const bool validTime = when >= 0 && when / 10000 < 32 && when / 100 % 100 <= 24 && when % 100 < 60;
  const int a = validDate && validTime ? 0 : -1;
  const double p1 = FirstValue(c.Arg(2));
  const int k = TruncToInt(FirstValue(c.Arg(3)));
  const std::int64_t g = std::int64_t(a) + k;
  const double p2 = float(FirstValue(c.Arg(4)));
  int start = std::max(c.Arg(2).begin, c.Arg(4).begin);
  if (wirebar) start = std::max(start, a);
  if (g == a) return FillFrom(c, start, [&](int) { return p2; });
  return FillFrom(c, start, [&](int i) { return (p2 - p1) * double(i - g) / double(g - a) + p2; });
}

// HHVBARS, LLVBARS (X, N): bars since the extreme. Over all bars so far (N = 0) the earliest
// extreme wins a tie; over the last N bars the current bar wins a tie, since an older bar must
// exceed it.
template <class Better>
int BarsSinceExtreme(ExtFunctionContext& c, Better better) {
  const ARRAY_BE& x = c.Arg(0);
  const int n = TruncToInt(FirstValue(c.Arg(1)));
  if (n < 0) return 0;  // nothing to compute
  const int last = ExtendedFunctionsLastBar(c);
  ARRAY_BE& r = *c.result;
  if (n == 0) {
    r.begin = x.begin;
    double e = ValueAt(x, x.begin);
    int at = x.begin;
    for (int i = x.begin; i <= last; ++i) {
      if (better(ValueAt(x, i), e)) e = ValueAt(x, i), at = i;
      r.values[i] = i - at;
    }
    return 0;
  }
  r.begin = ClampIndex(std::int64_t(x.begin) + n - 1);
  if (r.begin > last) return 0;
  // A queue of the bars that may still be the window's extreme; an older bar stays ahead of a newer
  // one of the same value, so the front is the earliest extreme.
  std::vector<int> queue(std::size_t(last - x.begin + 1));
  std::size_t head = 0, tail = 0;
  for (int i = x.begin; i <= last; ++i) {
    const double v = ValueAt(x, i);
    while (tail > head && better(v, ValueAt(x, queue[tail - 1]))) --tail;
    queue[tail++] = i;
    if (queue[head] <= i - n) ++head;
    if (i >= r.begin) r.values[i] = better(ValueAt(x, queue[head]), v) ? i - queue[head] : 0;
  }
  return 0;
}

// FORCAST and SLOPE (X, N): the least-squares line through the last N[i] values of X, evaluated at
// bar i or its slope. Fewer than two bars fit no slope: 0, and the forecast is X[i].
template <class F>
int LeastSquares(ExtFunctionContext& c, F pick) {
  const ARRAY_BE& x = c.Arg(0);
  const ARRAY_BE& nSeries = c.Arg(1);
  const int start = ExtendedFunctionsStartOf(c);
  ARRAY_BE& r = *c.result;
  r.begin = -1;
  for (int i = start; i <= ExtendedFunctionsLastBar(c); ++i) {
    const int n = TruncToInt(ValueAt(nSeries, i));
    if (n > i - start + 1) continue;
    if (r.begin < 0) r.begin = i;
    const double last = ValueAt(x, i);
    if (n < 2) {
      r.values[i] = pick(0.0, last);
      continue;
    }
    // Fitted on t = 0 .. n - 1 and on the values less X[i], which keeps the sums small.
    double sy = 0, sty = 0;
    for (int t = 0; t < n; ++t) {
      const double y = ValueAt(x, i - n + 1 + t) - last;
      sy += y;
      sty += t * y;
    }
    const double st = n * (n - 1) / 2.0, stt = (n - 1) * n * (2.0 * n - 1) / 6.0;
    const double slope = (n * sty - st * sy) / (n * stt - st * st);
    const double intercept = (sy - slope * st) / n;
    r.values[i] = pick(slope, last + intercept + slope * (n - 1));
  }
  if (r.begin < 0) MarkNothing(c);
  return 0;
}

// UPWARD and DOWNWARD (X, N): 1 on a bar that keeps the direction when at least N[i] bars have
// passed since X last moved against it (or since the first bar).
int Trend(ExtFunctionContext& c, bool up) {
  const ARRAY_BE& x = c.Arg(0);
  const ARRAY_BE& n = c.Arg(1);
  const int start = ExtendedFunctionsStartOf(c);
  int against = start;
  return FillFrom(c, start, [&](int i) {
    if (i == start) return 0.0;
    const double now = ValueAt(x, i), before = ValueAt(x, i - 1);
    if (up ? now < before : now > before) against = i;
    const bool keeps = up ? now >= before : before >= now;
    return keeps && i - against >= ValueAt(n, i) ? 1.0 : 0.0;
  });
}

// SLOWUPCROSS, SLOWDOWNCROSS, LONGCROSS: 1 where `above` holds and held last more than N[i] bars
// back (before the first bar counts as the last time).
int SlowCross(ExtFunctionContext& c, const ARRAY_BE& a, const ARRAY_BE& b, const ARRAY_BE& n) {
  const int start = ExtendedFunctionsStartOf(c);
  int previous = start - 1;
  return FillFrom(c, start, [&](int i) {
    if (ValueAt(a, i) < ValueAt(b, i)) return 0.0;
    const bool slow = i - previous > ValueAt(n, i);
    previous = i;
    return slow ? 1.0 : 0.0;
  });
}

}  // namespace

int FunctionBeeline(ExtFunctionContext& c) { return StraightLine(c, false); }
int FunctionRadial(ExtFunctionContext& c) { return StraightLine(c, false); }
int FunctionWireBar(ExtFunctionContext& c) { return StraightLine(c, true); }

// BACKSET(X, N): 1 at each bar with X not 0 and at the N - 1 bars before it (not before the start).
// Walked backwards, a bar is 1 when some later signal's stretch reaches down to it.
int FunctionBackSet(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  const ARRAY_BE& n = c.Arg(1);
  const int start = ExtendedFunctionsStartOf(c);
  ARRAY_BE& r = *c.result;
  r.begin = start;
  r.backset = 1;
  std::int64_t reach = std::int64_t(ExtendedFunctionsLastBar(c)) + 1;  // the lowest bar a later signal reaches
  for (int j = ExtendedFunctionsLastBar(c); j >= start; --j) {
    const bool signal = ValueAt(x, j) != 0;
    r.values[j] = signal || reach <= j ? 1.0 : 0.0;
    if (signal) reach = std::min(reach, std::int64_t(j) - std::max(1, TruncToInt(ValueAt(n, j))) + 1);
  }
  return 0;
}

// BARSCOUNT(X): bars since the first bar with X not 0, that bar counting 1.
int FunctionBarsCount(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  int first = x.begin;
  while (first <= ExtendedFunctionsLastBar(c) && ValueAt(x, first) == 0) ++first;
  if (first > ExtendedFunctionsLastBar(c)) {
    MarkNothing(c);
    return 0;
  }
  return FillFrom(c, first, [&](int i) { return double(i - first + 1); });
}

// BARSLAST(X): bars since the latest bar with X not 0; nothing before the first such bar.
int FunctionBarsLast(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  int first = x.begin;
  while (first <= ExtendedFunctionsLastBar(c) && ValueAt(x, first) == 0) ++first;
  if (first > ExtendedFunctionsLastBar(c)) {
    MarkNothing(c);
    return 0;
  }
  int latest = first;
  return FillFrom(c, first, [&](int i) {
    if (ValueAt(x, i) != 0) latest = i;
    return double(i - latest);
  });
}

// BARSSINCE(X): bars since the first bar with X not 0 (since X's first bar while there is none).
int FunctionBarsSince(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  int first = x.begin;
  while (first <= ExtendedFunctionsLastBar(c) && ValueAt(x, first) == 0) ++first;
  if (first > ExtendedFunctionsLastBar(c)) first = x.begin;
  return FillFrom(c, first, [&](int i) { return double(i - first); });
}

// DMA(X, A): the moving average with a weight of A[i] (capped at 1) for the current value, starting
// from X one bar after the arguments' common start.
int FunctionDma(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  const ARRAY_BE& a = c.Arg(1);
  const int start = ExtendedFunctionsStartOf(c) + 1;
  double y = ValueAt(x, start);
  return FillFrom(c, start, [&](int i) {
    const double weight = std::min(double(float(ValueAt(a, i))), 1.0);
    y = (1 - weight) * y + weight * ValueAt(x, i);
    return y;
  });
}

int FunctionHhvBars(ExtFunctionContext& c) {
  return BarsSinceExtreme(c, [](double a, double b) { return a > b; });
}

int FunctionLlvBars(ExtFunctionContext& c) {
  return BarsSinceExtreme(c, [](double a, double b) { return a < b; });
}

int FunctionForcast(ExtFunctionContext& c) {
  return LeastSquares(c, [](double, double forecast) { return forecast; });
}

int FunctionSlope(ExtFunctionContext& c) {
  return LeastSquares(c, [](double slope, double) { return slope; });
}

int FunctionUpward(ExtFunctionContext& c) { return Trend(c, true); }
int FunctionDownward(ExtFunctionContext& c) { return Trend(c, false); }

int FunctionSlowUpCross(ExtFunctionContext& c) { return SlowCross(c, c.Arg(1), c.Arg(2), c.Arg(0)); }
int FunctionSlowDownCross(ExtFunctionContext& c) { return SlowCross(c, c.Arg(2), c.Arg(1), c.Arg(0)); }
int FunctionLongCross(ExtFunctionContext& c) { return SlowCross(c, c.Arg(0), c.Arg(1), c.Arg(2)); }

// VALUEDAY(D, T, X): X at the first bar at or after a moment, on every bar. D is a date YYYYMMDD
// with T a time HHMM, or D a month YYYYMM with T as DDHHMM. Day-long and longer periods compare the
// date only.
int FunctionValueDay(ExtFunctionContext& c) {
  const double d = FirstValue(c.Arg(0));
  const double t = FirstValue(c.Arg(1));
  const ARRAY_BE& x = c.Arg(2);
  const bool fullDate = d >= 19700101;
  const std::int64_t tt = TruncToInt(t);
  const double date = fullDate ? d : double(tt / 10000) + d * 100;
  const double time = fullDate ? t : double(tt % 10000);
  const bool daily = (c.period >= 5 && c.period <= 8) || c.period == 15;
  const int start = ExtendedFunctionsStartOf(c);
  float v = float(ValueAt(x, ExtendedFunctionsLastBar(c)));
  for (int i = start; i <= ExtendedFunctionsLastBar(c); ++i) {
    const BarTime bt = BreakDownBarTime(std::int64_t(c.Bar(i).time));
    const double barDate = double(bt.year) * 10000 + bt.month * 100 + bt.day;
    const double barTime = double(bt.hour * 100 + bt.minute);
    if (barDate >= date && (daily || barTime >= time)) {
      v = float(ValueAt(x, i));
      break;
    }
  }
  return FillFrom(c, start, [&](int) { return double(v); });
}

// SELFADD(A, B, C): from 100, B * previous + A on a bar with C > 0, the previous value elsewhere;
// C = 2 at the first bar keeps it at 100.
int FunctionSelfAdd(ExtFunctionContext& c) {
  const ARRAY_BE& a = c.Arg(0);
  const ARRAY_BE& b = c.Arg(1);
  const ARRAY_BE& cond = c.Arg(2);
  const int start = ExtendedFunctionsStartOf(c);
  double previous = 100;
  return FillFrom(c, start, [&](int i) {
    if (!(i == start && ValueAt(cond, i) == 2) && ValueAt(cond, i) > 0)
      previous = ValueAt(b, i) * previous + ValueAt(a, i);
    return previous;
  });
}

namespace {
template <class F>
int OfX(ExtFunctionContext& c, F f) {
  const ARRAY_BE& x = c.Arg(0);
  return FillFrom(c, x.begin, [&](int i) { return f(ValueAt(x, i)); });
}
float Clamped(double v) { return std::clamp(float(v), -1.0f, 1.0f); }
}  // namespace

int FunctionSin(ExtFunctionContext& c) { return OfX(c, [](double v) { return std::sin(v); }); }
int FunctionCos(ExtFunctionContext& c) { return OfX(c, [](double v) { return std::cos(v); }); }
int FunctionTan(ExtFunctionContext& c) { return OfX(c, [](double v) { return std::tan(v); }); }
int FunctionAsin(ExtFunctionContext& c) { return OfX(c, [](double v) { return double(float(std::asin(Clamped(v)))); }); }
int FunctionAcos(ExtFunctionContext& c) { return OfX(c, [](double v) { return double(float(std::acos(Clamped(v)))); }); }
int FunctionAtan(ExtFunctionContext& c) { return OfX(c, [](double v) { return std::atan(v); }); }
int FunctionIntPart(ExtFunctionContext& c) { return OfX(c, [](double v) { return double(TruncToInt(v)); }); }

// CEILING and FLOOR through a 64-bit integer.
int FunctionCeiling(ExtFunctionContext& c) {
  return OfX(c, [](double v) {
    std::int64_t t = TruncToInt64(v);
    if (double(t) < v) ++t;
    return double(t);
  });
}

int FunctionFloor(ExtFunctionContext& c) {
  return OfX(c, [](double v) {
    std::int64_t t = TruncToInt64(v);
    if (double(t) > v) --t;
    return double(t);
  });
}

// BACKSET2(X, N): from its start, each bar F writes X[F] over the bars F - N[F] .. F; a later bar
// overwrites what an earlier one wrote. Walked backwards, each bar keeps the value of the latest bar
// that reaches it; every bar reaches itself, so the bars written form one stretch down to `low`.
int FunctionBackSet2(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  const ARRAY_BE& n = c.Arg(1);
  std::int64_t skip = std::max(0, TruncToInt(FirstValue(n)));
  for (int i = n.begin + 1; i <= n.end; ++i)
    if (TruncToInt(n.values[i]) > i) skip = TruncToInt(n.values[i]);
  const int last = ExtendedFunctionsLastBar(c);
  const std::int64_t start = std::int64_t(std::max(x.begin, n.begin)) + 1 + skip;
  ARRAY_BE& r = *c.result;
  r.begin = ClampIndex(start);
  if (start > last) return 0;
  int low = last + 1;
  for (int f = last; f >= start; --f) {
    const int back = std::max(0, TruncToInt(ValueAt(n, f)));
    const int from = int(std::max<std::int64_t>(0, std::int64_t(f) - back));
    if (back > 0) r.backset = 1;
    for (int b = std::min(low - 1, f); b >= from; --b) r.values[b] = ValueAt(x, f);
    low = std::min(low, from);
  }
  return 0;
}

// TOWERVALUE(K): quantity k = K one bar after its begin (1-4) of the tower chart, from the previous
// bar's open and close and the current close: 1 the top, 2 the bottom, 3 the colour (1 the close
// rose above the previous body, 2 fell below it, 3 stayed within it), 4 the previous close, where
// the tower's new block starts.
int FunctionTowerValue(ExtFunctionContext& c) {
  const ARRAY_BE& kSeries = c.Arg(0);
  const int from = kSeries.begin + 1;
  const int k = TruncToInt(ValueAt(kSeries, from));
  if (k < 1 || k > 4) {
    c.result->begin = -1;
    return 0;
  }
  return FillFrom(c, from, [&](int i) {
    const KLineBar& previous = c.Bar(i - 1);
    const double top = std::max(previous.open, previous.close), bottom = std::min(previous.open, previous.close);
    const double close = c.Bar(i).close;
    switch (k) {
      case 1: return std::max(top, close);
      case 2: return std::min(bottom, close);
      case 3: return close > top ? 1.0 : close < bottom ? 2.0 : 3.0;
      default: return double(previous.close);
    }
  });
}

// REFLAST(X, N): X N bars before the last bar; REFBEGIN(X, N): X at bar N. Either held within X's
// range and written on every bar.
int FunctionRefLast(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  const std::int64_t at = std::clamp<std::int64_t>(std::int64_t(ExtendedFunctionsLastBar(c)) - TruncToInt(FirstValue(c.Arg(1))),
                                                   x.begin, x.end);
  const double v = ValueAt(x, int(at));
  return FillFrom(c, ExtendedFunctionsStartOf(c), [&](int) { return v; });
}

int FunctionRefBegin(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  const std::int64_t at = std::clamp<std::int64_t>(TruncToInt(FirstValue(c.Arg(1))), x.begin, x.end);
  const double v = ValueAt(x, int(at));
  return FillFrom(c, ExtendedFunctionsStartOf(c), [&](int) { return v; });
}

// VALUEAVERAGE(X, W, P): the value of X below which the fraction P (taken at the start) of the
// weight W lies, over the bars from the start; on every bar.
int FunctionValueAverage(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  const ARRAY_BE& w = c.Arg(1);
  const int start = ExtendedFunctionsStartOf(c);
  const int last = ExtendedFunctionsLastBar(c);
  if (start > last) return FillFrom(c, start, [](int) { return 0.0; });
  std::vector<int> order(std::size_t(last - start + 1));
  std::iota(order.begin(), order.end(), start);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ValueAt(x, a) < ValueAt(x, b); });
  double total = 0;
  for (int i : order) total += ValueAt(w, i);
  const double target = ValueAt(c.Arg(2), start) * total;
  double v = ValueAt(x, order.back()), sum = 0;
  for (int i : order) {
    sum += ValueAt(w, i);
    if (sum >= target) {
      v = ValueAt(x, i);
      break;
    }
  }
  return FillFrom(c, start, [&](int) { return v; });
}

int FunctionBetween(ExtFunctionContext& c) {
  const ARRAY_BE &a = c.Arg(0), &b = c.Arg(1), &d = c.Arg(2);
  return FillFrom(c, ExtendedFunctionsStartOf(c), [&](int i) {
    const double v = ValueAt(a, i), lo = ValueAt(b, i), hi = ValueAt(d, i);
    return (lo <= v && v <= hi) || (hi <= v && v <= lo) ? 1.0 : 0.0;
  });
}

int FunctionRange(ExtFunctionContext& c) {
  const ARRAY_BE &a = c.Arg(0), &b = c.Arg(1), &d = c.Arg(2);
  return FillFrom(c, ExtendedFunctionsStartOf(c), [&](int i) {
    const double v = ValueAt(a, i);
    return ValueAt(b, i) <= v && v <= ValueAt(d, i) ? 1.0 : 0.0;
  });
}

// FILTER(X, N): X, except that the N bars after a bar with X not 0 are 0 (N read at that bar; below
// 1 nothing is skipped).
int FunctionFilter(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  const ARRAY_BE& n = c.Arg(1);
  const int start = ExtendedFunctionsStartOf(c);
  ARRAY_BE& r = *c.result;
  r.begin = start;
  const int last = ExtendedFunctionsLastBar(c);
  for (int i = start; i <= last; ++i) {
    r.values[i] = ValueAt(x, i);
    if (r.values[i] == 0) continue;
    const int skip = TruncToInt(ValueAt(n, i));
    if (skip < 1) continue;
    const int to = int(std::min<std::int64_t>(last, std::int64_t(i) + skip));
    std::fill(r.values + i + 1, r.values + to + 1, 0.0);
    i = to;
  }
  return 0;
}

// RGB(R, G, B): the COLORREF 0x00BBGGRR.
int FunctionRgb(ExtFunctionContext& c) {
  const ARRAY_BE &red = c.Arg(0), &green = c.Arg(1), &blue = c.Arg(2);
  return FillFrom(c, ExtendedFunctionsStartOf(c), [&](int i) {
    const std::int64_t v = (std::int64_t(TruncToInt(ValueAt(red, i))) & 0xFF) |
                           ((std::int64_t(TruncToInt(ValueAt(green, i))) * 256) & 0xFFFF) |
                           ((std::int64_t(TruncToInt(ValueAt(blue, i))) * 65536) & 0xFFFFFF);
    return double(v);
  });
}

// ZIG2, FLOATPERCENT, FLOATTYPE, FLOATCOMMERCE, FLOATCOMMERCETYPE, WINNER, COST, EXTDATA: no float
// shares, holder structure or external data reach the engine: 0 on every bar.
int FunctionNoSource(ExtFunctionContext& c) { return FillFrom(c, 0, [](int) { return 0.0; }); }
