// The built-in functions over a window of bars: MA, SUM, REF, HHV, LLV, COUNT, EMA, SMA and the
// statistics AVEDEV, DEVSQ, STD, STDP, VAR, VARP.
//
// Charts recompute these over histories of up to a million bars at every update, so a window of a
// constant length slides in one pass (a running sum re-summed every so often, a monotonic queue for
// the extremes); a length that changes from bar to bar takes the general per-bar path.
#include <algorithm>
#include <cmath>
#include <vector>

#include "formula/FormulaFunctionBodies.h"
#include "formula/FormulaFunctionSupport.h"

namespace {

constexpr int kEmpty = 999;

// A running sum is summed afresh after this many steps (or after one window, when that is longer),
// so that the rounding of adding and dropping values cannot build up over a long history.
constexpr int kResumSteps = 1024;
// The running deviation sums of the statistics are re-centred more often: their shift drifts away
// from the window's mean as prices move.
constexpr int kRecentreSteps = 256;

bool OneValue(const ExtFunctionContext& c, int k) { return (c.oneValueArgs >> k) & 1u; }

// y(i) = y(i-1) * keep + x[i] * take for i in (from, to], y(from) = y, into out. The chain from
// bar to bar bounds the speed, so it steps two bars at a time: y(i+1) = y(i-1) * keep^2 + (x[i] *
// take * keep + x[i+1] * take), with y(i) worked out beside the chain. The results may differ from
// the one-step form in the last bits.
void Recurrence(const double* x, int from, int to, double y, double keep, double take, double* out,
                SeriesExtremes* ex) {
  const double keep2 = keep * keep, takeKeep = take * keep;
  if (ex) ex->Limit(to), ex->kept = true, KeepExtremes(*ex, out, from, from);
  // Chunks whose extremes are taken while they are in the cache; each an even number of bars.
  for (int start = from + 1; start <= to; start += kExtremesChunk) {
    const int stop = std::min(to, start + kExtremesChunk - 1);
    int i = start;
    const double keep3 = keep2 * keep, keep4 = keep2 * keep2;
    const double t3 = take * keep3, t2 = take * keep2;
    for (; i + 3 <= stop; i += 4) {
      const double a = x[i] * take, b = x[i + 1] * take, c = x[i + 2] * take;
      const double all = x[i] * t3 + x[i + 1] * t2 + x[i + 2] * takeKeep + x[i + 3] * take;
      const double y1 = y * keep + a;
      const double y2 = y * keep2 + (a * keep + b);
      out[i] = y1;
      out[i + 1] = y2;
      out[i + 2] = y2 * keep + c;
      y = y * keep4 + all;
      out[i + 3] = y;
    }
    for (; i + 1 <= stop; i += 2) {
      const double first = x[i] * take;
      const double both = x[i] * takeKeep + x[i + 1] * take;
      out[i] = y * keep + first;
      y = y * keep2 + both;
      out[i + 1] = y;
    }
    if (i <= stop) {
      y = y * keep + x[i] * take;
      out[i] = y;
    }
    if (ex) KeepExtremes(*ex, out, start, stop);
  }
}

bool SetRange(ExtFunctionContext& c, std::int64_t begin, std::int64_t end) {
  ARRAY_BE& r = *c.result;
  r.begin = ClampIndex(begin);
  r.end = ClampIndex(end);
  return !r.IsEmptyRange(c.barCount);
}

double WindowSum(const double* x, int from, int to) {
  double sum = 0;
  for (int j = from; j <= to; ++j) sum += x[j];
  return sum;
}

// out[i] = the sum of x over the n bars ending at i (divided by n for a mean), for i in [from, to];
// from - n + 1 must be a valid bar.
void SlidingSums(const double* x, int n, int from, int to, bool mean, double* out, SeriesExtremes* ex) {
  const int resum = std::max(kResumSteps, n);
  // A mean multiplies by 1 / n (it may differ from the quotient in the last bit): a division per
  // bar costs more than the rest of the step.
  const double scale = mean ? 1.0 / n : 1.0;
  double sum = WindowSum(x, from - n + 1, from);
  out[from] = sum * scale;
  if (ex) KeepExtremes(*ex, out, from, from);
  // Stretches of `resum` bars between two fresh sums, each a plain loop.
  for (int start = from + 1; start <= to; start += resum) {
    const int stop = std::min(to, start + resum - 2);
    // Two bars a step: the sum's chain from bar to bar bounds the speed.
    int i = start;
    for (; i + 1 <= stop; i += 2) {
      const double first = x[i] - x[i - n];
      const double both = first + (x[i + 1] - x[i + 1 - n]);
      out[i] = (sum + first) * scale;
      sum += both;
      out[i + 1] = sum * scale;
    }
    if (i <= stop) {
      sum += x[i] - x[i - n];
      out[i] = sum * scale;
    }
    if (stop + 1 <= to) {
      sum = WindowSum(x, stop + 1 - n + 1, stop + 1);
      out[stop + 1] = sum * scale;
    }
    // The stretch is still in the cache.
    if (ex) KeepExtremes(*ex, out, start, std::min(to, stop + 1));
  }
}

// MA and SUM over windows of L bars at most (L >= 1), n(i) bars at bar i.
void WindowSums(const ARRAY_BE& x, const WindowLengths& lengths, int length, ARRAY_BE& r, bool mean,
                SeriesExtremes* ex = nullptr) {
  if (lengths.IsConstant()) {
    if (ex) ex->Limit(r.end), ex->kept = true;
    SlidingSums(x.values, length, r.begin, r.end, mean, r.values, ex);
    return;
  }
  for (int i = r.begin; i <= r.end; ++i) {
    const int n = lengths.At(i);
    const double sum = WindowSum(x.values, i - n + 1, i);
    r.values[i] = mean ? sum / n : sum;
  }
}

// Windows up to this long take the extreme by comparing every bar of the window: a few compares a
// bar that run side by side beat the queue, whose pops branch on the data.
constexpr int kShortWindow = 16;
constexpr int kShortWindowChunk = 2048;

// out[i] = the extreme of v over the `length` bars ending at i, for i in [from, to] (from - length + 1
// a valid bar), with no number that is not one among them. Of equal values the latest is taken, as
// the queue does (it matters for 0 and -0).
template <bool kHighest>
void ShortWindowExtremes(const double* __restrict v, int length, int from, int to, double* __restrict out) {
  for (int start = from; start <= to; start += kShortWindowChunk) {
    const int stop = std::min(to, start + kShortWindowChunk - 1);
    for (int i = start; i <= stop; ++i) out[i] = v[i - length + 1];
    for (int back = length - 2; back >= 0; --back) {
      for (int i = start; i <= stop; ++i) {
        const double e = out[i], x = v[i - back];
        out[i] = kHighest ? (e > x ? e : x) : (e < x ? e : x);
      }
    }
  }
}

// The same for a long window, at three compares a bar whatever its length: the bars from `first`
// on fall into blocks of `length`; a window spans the end of one block and the start of the next,
// so its extreme is that of the extreme from its first bar to its block's end and the extreme from
// the next block's start to its last bar (the later one on a tie, as the queue takes it).
template <bool kHighest>
void BlockExtremes(const double* __restrict v, int length, int first, int from, int to, double* __restrict out) {
  if (from > to) return;
  auto later = [](double earlier, double x) { return kHighest ? (earlier > x ? earlier : x) : (earlier < x ? earlier : x); };
  // From each bar to its block's end, back to front: a bar replaces the later extreme only when
  // strictly better, so the latest of equal values stays.
  thread_local std::vector<double> toEnd;
  if (toEnd.size() < std::size_t(to - first + 1)) toEnd.resize(std::size_t(to - first + 1));
  double* s = toEnd.data() - first;
  for (int start = first; start <= to; start += length) {
    const int stop = std::min(to, start + length - 1);
    double e = v[stop];
    s[stop] = e;
    for (int j = stop - 1; j >= start; --j) s[j] = e = (kHighest ? v[j] > e : v[j] < e) ? v[j] : e;
  }
  // From each block's start to each bar, front to back, into `out`; then each window's two parts.
  for (int start = first; start <= to; start += length) {
    const int stop = std::min(to, start + length - 1);
    double e = v[start];
    for (int j = start; j <= stop; ++j) out[j] = e = later(e, v[j]);
  }
  for (int i = from; i <= to; ++i) out[i] = later(s[i - length + 1], out[i]);
}

bool AllNumbersOrInfinite(const double* v, int from, int to) {
  bool all = true;
  for (int i = from; i <= to; ++i) all &= v[i] == v[i];
  return all;
}

// HHV and LLV: `better(a, b)` is true when a replaces b as the extreme.
template <bool kHighest, class Better>
int Extreme(ExtFunctionContext& c, int code, Better better) {
  const ARRAY_BE& x = c.Arg(0);
  const int length = WindowLengthOf(c.Arg(1), c.barCount, OneValue(c, 1));
  if (length < 0) return code;
  if (!SetRange(c, x.begin, x.end) || x.IsEmptyRange(c.barCount)) return kEmpty;
  ARRAY_BE& r = *c.result;
  const double* v = x.values;
  const int first = x.begin;
  if (length == 0) {  // from X's first bar on
    double e = v[first];
    for (int i = first; i <= r.end; ++i) {
      if (better(v[i], e)) e = v[i];
      r.values[i] = e;
    }
    return 0;
  }
  const WindowLengths lengths(c.Arg(1), length, OneValue(c, 1));
  if (lengths.IsConstant() && AllNumbersOrInfinite(v, first, r.end)) {
    const int full = std::min(first + length - 1, r.end + 1);
    if (length <= kShortWindow)
      ShortWindowExtremes<kHighest>(v, length, full, r.end, r.values);
    else
      BlockExtremes<kHighest>(v, length, first, full, r.end, r.values);
    // The first bars, whose window reaches back to X's first bar, run as a running extreme.
    double e = v[first];
    for (int i = first; i < full; ++i) {
      if (!better(e, v[i])) e = v[i];
      r.values[i] = e;
    }
    return 0;
  }
  if (lengths.IsConstant()) {
    // The queue holds the bars that may still become the extreme, their values in falling order
    // of merit; its front is the extreme of the window.
    // Kept from call to call: a fresh million-slot queue costs its page faults every time.
    thread_local std::vector<int> queue;
    if (queue.size() < std::size_t(r.end - first + 1)) queue.resize(std::size_t(r.end - first + 1));
    std::size_t head = 0, tail = 0;
    for (int i = first; i <= r.end; ++i) {
      while (tail > head && !better(v[queue[tail - 1]], v[i])) --tail;
      queue[tail++] = i;
      if (queue[head] <= i - length) ++head;
      r.values[i] = v[queue[head]];
    }
    return 0;
  }
  for (int i = first; i <= r.end; ++i) {
    const int from = std::max(first, i - lengths.At(i) + 1);
    double e = v[from];
    for (int j = from + 1; j <= i; ++j)
      if (better(v[j], e)) e = v[j];
    r.values[i] = e;
  }
  return 0;
}

// The statistics' length: the value of N, at least `minimum`; 0 when it is too small.
int StatisticLength(ExtFunctionContext& c, int minimum) {
  const int n = TruncToInt(FirstValue(c.Arg(1)));
  return n >= minimum ? n : 0;
}

// out[i] = finish(the sum of squared deviations from the mean over the n bars ending at i, n), for
// i in [from, to]. The sums run over x - s for a shift s near the window's mean, which keeps the
// subtraction at the end small; the shift is taken afresh every kRecentreSteps bars, and each such
// stretch is finished (and its extremes kept, when asked) while it is in the cache.
template <class Finish>
void SquaredDeviations(const double* x, int n, int from, int to, double* out, Finish finish, SeriesExtremes* ex) {
  const int recentre = std::max(kRecentreSteps, n);
  for (int start = from; start <= to; start += recentre) {
    const int stop = std::min(to, start + recentre - 1);
    const double shift = WindowSum(x, start - n + 1, start) / n;
    double sd = 0, sq = 0;
    for (int j = start - n + 1; j <= start; ++j) {
      const double d = x[j] - shift;
      sd += d;
      sq += d * d;
    }
    out[start] = finish(std::max(0.0, sq - sd * sd / n), n);
    for (int i = start + 1; i <= stop; ++i) {
      const double in = x[i] - shift, gone = x[i - n] - shift;
      sd += in - gone;
      sq += in * in - gone * gone;
      out[i] = finish(std::max(0.0, sq - sd * sd / n), n);
    }
    if (ex) KeepExtremes(*ex, out, start, stop);
  }
}

// DEVSQ, STD, STDP, VAR, VARP: `finish` turns the sum of squared deviations into the statistic.
template <class Finish>
int Statistic(ExtFunctionContext& c, int code, int minimum, Finish finish) {
  const int n = StatisticLength(c, minimum);
  if (n == 0) return code;
  const ARRAY_BE& x = c.Arg(0);
  if (!SetRange(c, std::int64_t(x.begin) + n - 1, x.end) || x.IsEmptyRange(c.barCount)) return kEmpty;
  ARRAY_BE& r = *c.result;
  SeriesExtremes* ex = c.extremes;
  if (ex) ex->Limit(r.end), ex->kept = true;
  SquaredDeviations(x.values, n, r.begin, r.end, r.values, finish, ex);
  return 0;
}

// True when N holds one value on every bar of its range (a number in the formula text): a plain
// comparison that the compiler vectorises, where truncating every value is not.
bool HoldsOneValue(const ARRAY_BE& n) {
  const double first = n.values[n.begin];
  bool same = true;
  for (int i = n.begin + 1; i <= n.end; ++i) same &= n.values[i] == first;
  return same;
}

}  // namespace

int WindowLengthOf(const ARRAY_BE& n, int barCount, bool oneValue) {
  if (n.IsEmptyRange(barCount) || !n.values) return -1;
  if (oneValue || HoldsOneValue(n)) return TruncToInt(n.values[n.begin]);
  std::int32_t largest = std::numeric_limits<std::int32_t>::min();
  for (int i = n.begin; i <= n.end; ++i) largest = std::max(largest, TruncToInt(n.values[i]));
  if (largest <= 0 && largest != TruncToInt(n.values[n.begin])) return 1;
  return largest;
}

WindowLengths::WindowLengths(const ARRAY_BE& n, int length, bool oneValue) : n_(n), length_(length) {
  if (n.begin <= n.end && n.values && (oneValue || HoldsOneValue(n))) {
    constant_ = std::max(1, TruncToInt(n.values[n.begin])) == length;
    return;
  }
  for (int i = n.begin; i <= n.end && constant_; ++i) constant_ = std::max(1, TruncToInt(n.values[i])) == length;
}

// MA(X, N): the mean of the last n(i) bars, from the bar where the longest window fits.
int FunctionMa(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  const int length = WindowLengthOf(c.Arg(1), c.barCount, OneValue(c, 1));
  if (length < 1) return 40;
  if (!SetRange(c, std::int64_t(x.begin) + length - 1, x.end) || x.IsEmptyRange(c.barCount)) return kEmpty;
  WindowSums(x, WindowLengths(c.Arg(1), length, OneValue(c, 1)), length, *c.result, true, c.extremes);
  return 0;
}

// SUM(X, N): the sum of the last n(i) bars; with a length of 0 the running total from X's first bar.
// An empty result is no failure here.
int FunctionSum(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  const int length = WindowLengthOf(c.Arg(1), c.barCount, OneValue(c, 1));
  if (length < 0) return 43;
  ARRAY_BE& r = *c.result;
  if (length == 0) {
    if (!SetRange(c, x.begin, x.end) || x.IsEmptyRange(c.barCount)) return 0;
    double sum = 0;
    for (int i = r.begin; i <= r.end; ++i) r.values[i] = sum += x.values[i];
    return 0;
  }
  if (!SetRange(c, std::int64_t(x.begin) + length - 1, x.end) || x.IsEmptyRange(c.barCount)) return 0;
  WindowSums(x, WindowLengths(c.Arg(1), length, OneValue(c, 1)), length, r, false);
  return 0;
}

// REF(X, N): X n(i) bars back.
int FunctionRef(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  const int length = WindowLengthOf(c.Arg(1), c.barCount, OneValue(c, 1));
  if (length < 1) return 39;
  if (!SetRange(c, std::int64_t(x.begin) + length, x.end) || x.IsEmptyRange(c.barCount)) return kEmpty;
  ARRAY_BE& r = *c.result;
  const WindowLengths lengths(c.Arg(1), length, OneValue(c, 1));
  if (lengths.IsConstant()) {
    std::copy(x.values + r.begin - length, x.values + r.end - length + 1, r.values + r.begin);
  } else {
    for (int i = r.begin; i <= r.end; ++i) r.values[i] = x.values[i - lengths.At(i)];
  }
  return 0;
}

int FunctionHhv(ExtFunctionContext& c) {
  return Extreme<true>(c, 35, [](double a, double b) { return a > b; });
}

int FunctionLlv(ExtFunctionContext& c) {
  return Extreme<false>(c, 36, [](double a, double b) { return a < b; });
}

// COUNT(X, N): the bars with X not 0 among the last N; with N = 0 the bar's index plus one.
int FunctionCount(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  const int n = TruncToInt(FirstValue(c.Arg(1)));
  if (n < 0) return 31;
  ARRAY_BE& r = *c.result;
  if (n == 0) {
    if (!SetRange(c, x.begin, x.end) || x.IsEmptyRange(c.barCount)) return kEmpty;
    for (int i = r.begin; i <= r.end; ++i) r.values[i] = double(i) + 1;
    return 0;
  }
  if (!SetRange(c, std::int64_t(x.begin) + n - 1, x.end) || x.IsEmptyRange(c.barCount)) return kEmpty;
  int count = 0;
  for (int j = r.begin - n + 1; j <= r.begin; ++j) count += x.values[j] != 0;
  r.values[r.begin] = count;
  for (int i = r.begin + 1; i <= r.end; ++i) {
    count += (x.values[i] != 0) - (x.values[i - n] != 0);
    r.values[i] = count;
  }
  return 0;
}

// EMA(X, N): seeded with X at the first bar of its result range (the bar N - 1 after X's first),
// then Y(i) = Y(i-1) + (X[i] - Y(i-1)) * 2 / k with k = trunc(N[i] + 1). Outside N's range k
// comes from the value of N.
int FunctionEma(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  const ARRAY_BE& nSeries = c.Arg(1);
  const int n = TruncToInt(FirstValue(nSeries));
  if (n < 1) return 34;
  if (!SetRange(c, std::int64_t(x.begin) + n - 1, x.end) || x.IsEmptyRange(c.barCount)) return kEmpty;
  ARRAY_BE& r = *c.result;
  const int kOutside = std::max(1, n + 1);
  double y = x.values[r.begin];
  r.values[r.begin] = y;
  // The chain from bar to bar bounds the loop's speed: with one N for every bar it multiplies by
  // 2 / k (the result may differ from a division in the last bit), else it divides by k / 2.
  if (OneValue(c, 1) || HoldsOneValue(nSeries)) {
    const double alpha = 1.0 / (kOutside * 0.5);
    Recurrence(x.values, r.begin, r.end, y, 1 - alpha, alpha, r.values, c.extremes);
    return 0;
  }
  for (int i = r.begin + 1; i <= r.end; ++i) {
    int k = i >= nSeries.begin && i <= nSeries.end ? TruncToInt(nSeries.values[i] + 1) : kOutside;
    if (k < 1) k = 1;
    y = y + (x.values[i] - y) / (k * 0.5);
    r.values[i] = y;
  }
  return 0;
}

// SMA(X, N, M): seeded with the mean of the N bars ending at the first bar of its result range,
// then Y(i) = Y(i-1) * (N - M) / N + X[i] * M / N (the weights worked out once: no division in
// the chain from bar to bar, see Recurrence); needs 0 < M < N.
int FunctionSma(ExtFunctionContext& c) {
  const ARRAY_BE& x = c.Arg(0);
  const int n = TruncToInt(FirstValue(c.Arg(1)));
  const int m = TruncToInt(FirstValue(c.Arg(2)));
  if (n < 1 || m <= 0 || m >= n) return 46;
  if (!SetRange(c, std::int64_t(x.begin) + n - 1, x.end) || x.IsEmptyRange(c.barCount)) return kEmpty;
  ARRAY_BE& r = *c.result;
  double y = WindowSum(x.values, r.begin - n + 1, r.begin) / n;
  r.values[r.begin] = y;
  Recurrence(x.values, r.begin, r.end, y, double(n - m) / n, double(m) / n, r.values, c.extremes);
  return 0;
}

// AVEDEV(X, N): the mean absolute deviation from each window's mean.
int FunctionAveDev(ExtFunctionContext& c) {
  const int n = StatisticLength(c, 1);
  if (n == 0) return 30;
  const ARRAY_BE& x = c.Arg(0);
  if (!SetRange(c, std::int64_t(x.begin) + n - 1, x.end) || x.IsEmptyRange(c.barCount)) return kEmpty;
  ARRAY_BE& r = *c.result;
  for (int i = r.begin; i <= r.end; ++i) {
    const double mean = WindowSum(x.values, i - n + 1, i) / n;
    double deviation = 0;
    for (int j = i - n + 1; j <= i; ++j) deviation += std::fabs(x.values[j] - mean);
    r.values[i] = deviation / n;
  }
  return 0;
}

int FunctionDevSq(ExtFunctionContext& c) {
  return Statistic(c, 33, 1, [](double squares, int) { return squares; });
}

// The sample standard deviation (N - 1 in the denominator).
int FunctionStd(ExtFunctionContext& c) {
  return Statistic(c, 41, 2, [](double squares, int n) { return std::sqrt(squares / (n - 1)); });
}

int FunctionStdP(ExtFunctionContext& c) {
  return Statistic(c, 42, 1, [](double squares, int n) { return std::sqrt(squares / n); });
}

int FunctionVarP(ExtFunctionContext& c) {
  return Statistic(c, 44, 2, [](double squares, int n) { return squares / n; });
}

int FunctionVar(ExtFunctionContext& c) {
  return Statistic(c, 45, 2, [](double squares, int n) { return squares / (n - 1); });
}
