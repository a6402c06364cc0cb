#include "formula/ARRAY_BE.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr double kNearZero = 1e-7;

bool NearZero(double v) { return std::fabs(v) < kNearZero; }

// The bars whose values an operation writes; empty (first > last) when it computes nothing.
struct Span {
  int first = 0;
  int last = -1;
};

// Sets the range, name and kind of a two-series result and says which bars to compute, when one
// side is a number of the text (`numberIsA` says which): that side needs no values, being the same
// number on every bar (its buffer, when it has one, reaches past the last bar).
Span PrepareWithNumber(const ARRAY_BE& a, const ARRAY_BE& b, bool numberIsA, ARRAY_BE& r, int barCount) {
  const ARRAY_BE& x = numberIsA ? b : a;
  r.begin = std::max(a.begin, b.begin);
  r.end = std::min(a.end, b.end);
  if (!b.name.IsEmpty())
    r.name = b.name;
  else if (!a.name.IsEmpty())
    r.name = a.name;
  r.kind = std::max(a.kind, b.kind);
  if (a.kind == kSeriesDistribution || b.kind == kSeriesDistribution) {
    r.kind = kSeriesDistribution;
    r.box.buckets.clear();
    return {};
  }
  if (r.IsEmptyRange(barCount) || !x.values || !r.values) return {};
  // Never past a buffer, whatever the range claims.
  return {r.begin, std::min({int(r.end), x.valueCount - 1, r.valueCount - 1})};
}

// The same for two series: both need values.
Span PrepareBinary(const ARRAY_BE& a, const ARRAY_BE& b, ARRAY_BE& r, int barCount) {
  Span s = PrepareWithNumber(a, b, false, r, barCount);
  if (!b.values) return {};
  s.last = std::min(s.last, b.valueCount - 1);
  return s;
}

Span PrepareUnary(const ARRAY_BE& a, ARRAY_BE& r, int barCount) {
  r.begin = a.begin;
  r.end = a.end;
  r.name = a.name;
  r.kind = a.kind;
  if (a.kind == kSeriesDistribution) {
    r.box.buckets.clear();
    return {};
  }
  if (r.IsEmptyRange(barCount) || !a.values || !r.values) return {};
  return {r.begin, std::min({int(r.end), a.valueCount - 1, r.valueCount - 1})};
}

}  // namespace

ARRAY_BE& ARRAY_BE::operator=(const ARRAY_BE& o) {
  if (this == &o) return *this;
  begin = o.begin;
  end = o.end;
  kind = o.kind;
  attr1 = o.attr1;
  attr2 = o.attr2;
  name = o.name;
  if (values && o.values && begin >= 0) {
    int last = std::min({int(end), valueCount - 1, o.valueCount - 1});
    if (last >= begin) std::copy(o.values + begin, o.values + last + 1, values + begin);
  }
  // The buckets travel with the series: a fresh buffer would lose the distribution on its way to the chart.
  if (kind == kSeriesDistribution) box.buckets = o.box.buckets;
  if (kind >= 1) points = o.points;
  // The drawing code reads end + 1 entries; a shorter source is padded with zeros.
  auto copyPerBar = [&](auto& to, const auto& from) {
    to.clear();
    if (o.end < 0) return;
    std::size_t n = std::size_t(o.end) + 1;
    to.assign(from.begin(), from.begin() + std::ptrdiff_t(std::min(n, from.size())));
    to.resize(n);
  };
  if (kind == kSeriesStickLine) copyPerBar(stickWidths, o.stickWidths);
  if (kind == kSeriesPartLine) copyPerBar(partColours, o.partColours);
  hollow = o.hollow;
  backset = o.backset;
  return *this;
}

namespace {
// A new buffer of `count` doubles, contents unset. A large one asks for huge pages: a first run
// over a long history writes every slot of a dozen fresh buffers, and at 4 KB a page each slot
// range costs a page fault; at 2 MB it costs a five-hundredth of them.
std::unique_ptr<double[]> NewValues(std::size_t count) {
  std::unique_ptr<double[]> values = std::make_unique_for_overwrite<double[]>(std::max<std::size_t>(count, 1));
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t(2) << 20;
  const std::uintptr_t from = (reinterpret_cast<std::uintptr_t>(values.get()) + kHuge - 1) & ~(kHuge - 1);
  const std::uintptr_t to = (reinterpret_cast<std::uintptr_t>(values.get() + count)) & ~(kHuge - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);  // only advice
#endif
  return values;
}
}  // namespace

namespace SeriesBufferCache {
namespace {
std::mutex g_mutex;
std::multimap<int, std::unique_ptr<double[]>> g_kept;
std::size_t g_keptBytes = 0;
}  // namespace

std::unique_ptr<double[]> Take(int count) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_kept.find(count);
    if (it != g_kept.end()) {
      std::unique_ptr<double[]> buffer = std::move(it->second);
      g_kept.erase(it);
      g_keptBytes -= std::size_t(count) * sizeof(double);
      return buffer;
    }
  }
  return NewValues(std::size_t(std::max(count, 1)));
}

void Give(std::unique_ptr<double[]> buffer, int count) {
  if (!buffer || count <= 0) return;
  const std::size_t bytes = std::size_t(count) * sizeof(double);
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_keptBytes + bytes > kMaxBytes) return;  // freed on return
  g_kept.emplace(count, std::move(buffer));
  g_keptBytes += bytes;
}
}  // namespace SeriesBufferCache

namespace ConstantSeriesCache {
namespace {
struct Kept {
  double value;
  int count;
  std::shared_ptr<const double[]> values;
};
std::mutex g_mutex;
std::list<Kept> g_kept;  // most recently used first
std::size_t g_keptBytes = 0;

bool SameValue(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }
}  // namespace

std::shared_ptr<const double[]> Get(double value, int count) {
  count = std::max(count, 1);
  std::lock_guard<std::mutex> lock(g_mutex);
  for (auto it = g_kept.begin(); it != g_kept.end(); ++it) {
    if (!SameValue(it->value, value) || it->count < count) continue;
    g_kept.splice(g_kept.begin(), g_kept, it);
    return g_kept.front().values;
  }
  // Room for a few more bars, so the next updates of a live chart find it filled.
  const int made = count + std::max(64, count / 16);
  std::shared_ptr<double[]> values(NewValues(std::size_t(made)));
  std::fill(values.get(), values.get() + made, value);
  std::erase_if(g_kept, [&](const Kept& k) {
    if (!SameValue(k.value, value)) return false;
    g_keptBytes -= std::size_t(k.count) * sizeof(double);
    return true;
  });
  g_kept.push_front({value, made, values});
  g_keptBytes += std::size_t(made) * sizeof(double);
  while (g_keptBytes > kMaxBytes && g_kept.size() > 1) {
    g_keptBytes -= std::size_t(g_kept.back().count) * sizeof(double);
    g_kept.pop_back();
  }
  return values;
}
}  // namespace ConstantSeriesCache

SeriesBuffer::~SeriesBuffer() { SeriesBufferCache::Give(std::move(data_), count_); }

void SeriesBuffer::Allocate(ARRAY_BE& series, int count) {
  Free(series);
  if (count <= 0) return;
  data_ = SeriesBufferCache::Take(count);
  count_ = count;
  series.AttachValues(data_.get(), count);
}

void SeriesBuffer::Free(ARRAY_BE& series) {
  if (series.values == data_.get()) series.AttachValues(nullptr, 0);
  SeriesBufferCache::Give(std::move(data_), count_);
  count_ = 0;
}

std::unique_ptr<double[]> SeriesBuffer::Release(ARRAY_BE& series) {
  if (series.values == data_.get()) series.AttachValues(nullptr, 0);
  count_ = 0;
  return std::move(data_);
}

std::unique_ptr<double[]> SeriesBuffer::Exchange(std::unique_ptr<double[]> other, ARRAY_BE& series) {
  std::swap(data_, other);
  series.AttachValues(data_.get(), count_);
  return other;
}

void KeepExtremes(SeriesExtremes& ex, const double* values, int first, int last) {
  first = std::max(first, ex.from);
  last = std::min(last, ex.to);
  int k = first;
#if defined(__SSE2__)
  // Eight values a step in four independent pairs of lanes (one pair would wait on its own min and
  // max from step to step), without a branch: a value that is no number counts as +inf for the
  // lowest and -inf for the highest.
  const __m128d inf = _mm_set1_pd(1e308 * 10), minusInf = _mm_set1_pd(-1e308 * 10), zero = _mm_setzero_pd();
  __m128d lo[4], hi[4];
  for (int j = 0; j < 4; ++j) lo[j] = _mm_set1_pd(ex.lo), hi[j] = _mm_set1_pd(ex.hi);
  for (; k + 7 <= last; k += 8) {
    for (int j = 0; j < 4; ++j) {
      const __m128d v = _mm_loadu_pd(values + k + 2 * j);
      const __m128d number = _mm_cmpeq_pd(_mm_sub_pd(v, v), zero);
      lo[j] = _mm_min_pd(lo[j], _mm_or_pd(_mm_and_pd(number, v), _mm_andnot_pd(number, inf)));
      hi[j] = _mm_max_pd(hi[j], _mm_or_pd(_mm_and_pd(number, v), _mm_andnot_pd(number, minusInf)));
    }
  }
  for (int j = 0; j < 4; ++j) {
    double l[2], h[2];
    _mm_storeu_pd(l, lo[j]), _mm_storeu_pd(h, hi[j]);
    ex.lo = std::min({ex.lo, l[0], l[1]});
    ex.hi = std::max({ex.hi, h[0], h[1]});
  }
#endif
  for (; k <= last; ++k) {
    const double v = values[k];
    if (v - v == 0) ex.lo = std::min(ex.lo, v), ex.hi = std::max(ex.hi, v);
  }
}

namespace {

// One pass of `f(i)` over the span, keeping the extremes when asked (a chunk at a time).
template <class F>
void Each(const Span& s, ARRAY_BE& r, SeriesExtremes* extremes, F f) {
  if (!extremes) {
    for (int i = s.first; i <= s.last; ++i) r.values[i] = f(i);
    return;
  }
  extremes->Limit(r.end);
  extremes->kept = true;
  for (int start = s.first; start <= s.last; start += kExtremesChunk) {
    const int stop = std::min(s.last, start + kExtremesChunk - 1);
    for (int i = start; i <= stop; ++i) r.values[i] = f(i);
    KeepExtremes(*extremes, r.values, start, stop);
  }
}

}  // namespace

void SeriesAdd(const ARRAY_BE& a, const ARRAY_BE& b, ARRAY_BE& r, int barCount, SeriesExtremes* extremes) {
  const Span s = PrepareBinary(a, b, r, barCount);
  const double *x = a.values, *y = b.values;
  Each(s, r, extremes, [&](int i) { return x[i] + y[i]; });
}

void SeriesSubtract(const ARRAY_BE& a, const ARRAY_BE& b, ARRAY_BE& r, int barCount, SeriesExtremes* extremes) {
  const Span s = PrepareBinary(a, b, r, barCount);
  const double *x = a.values, *y = b.values;
  Each(s, r, extremes, [&](int i) { return x[i] - y[i]; });
}

void SeriesMultiply(const ARRAY_BE& a, const ARRAY_BE& b, ARRAY_BE& r, int barCount, SeriesExtremes* extremes) {
  const Span s = PrepareBinary(a, b, r, barCount);
  const double *x = a.values, *y = b.values;
  Each(s, r, extremes, [&](int i) { return x[i] * y[i]; });
}

void SeriesDivide(const ARRAY_BE& a, const ARRAY_BE& b, ARRAY_BE& r, int barCount, SeriesExtremes* extremes) {
  const Span s = PrepareBinary(a, b, r, barCount);
  // "The previous result" is 0 at the first bar of the range: the slot before it is outside the
  // range and holds nothing that was computed.
  double previous = 0;
  const double *x = a.values, *y = b.values;
  Each(s, r, extremes, [&](int i) {
    previous = NearZero(x[i]) ? 0 : NearZero(y[i]) ? previous : x[i] / y[i];
    return previous;
  });
}

void SeriesWithNumber(SeriesOp op, const ARRAY_BE& a, const ARRAY_BE& b, bool numberIsA, double number,
                      ARRAY_BE& r, int barCount, SeriesExtremes* extremes) {
  const Span s = PrepareWithNumber(a, b, numberIsA, r, barCount);
  const double* x = (numberIsA ? b : a).values;
  const double k = number;
  switch (op) {
    case SeriesOp::kAdd:
      if (numberIsA)
        Each(s, r, extremes, [&](int i) { return k + x[i]; });
      else
        Each(s, r, extremes, [&](int i) { return x[i] + k; });
      return;
    case SeriesOp::kSubtract:
      if (numberIsA)
        Each(s, r, extremes, [&](int i) { return k - x[i]; });
      else
        Each(s, r, extremes, [&](int i) { return x[i] - k; });
      return;
    case SeriesOp::kMultiply:
      if (numberIsA)
        Each(s, r, extremes, [&](int i) { return k * x[i]; });
      else
        Each(s, r, extremes, [&](int i) { return x[i] * k; });
      return;
    case SeriesOp::kDivide: {
      if (!numberIsA && !NearZero(k)) {
        // A divisor that is never near 0 leaves no bar to repeat the one before: each bar stands
        // alone, and the loop has no branch.
        Each(s, r, extremes, [&](int i) {
          const double q = x[i] / k;
          return NearZero(x[i]) ? 0.0 : q;
        });
        return;
      }
      double previous = 0;
      Each(s, r, extremes, [&](int i) {
        const double top = numberIsA ? k : x[i], bottom = numberIsA ? x[i] : k;
        previous = NearZero(top) ? 0 : NearZero(bottom) ? previous : top / bottom;
        return previous;
      });
      return;
    }
  }
}

void SeriesThenNumber(SeriesOp op1, SeriesOp op2, const ARRAY_BE& a, const ARRAY_BE& b, const ARRAY_BE& number,
                      ARRAY_BE& r, int barCount, SeriesExtremes* extremes) {
  const Span first = PrepareBinary(a, b, r, barCount);
  Span s = PrepareBinary(r, number, r, barCount);
  s.first = std::max(s.first, first.first);
  s.last = std::min(s.last, first.last);
  const double *x = a.values, *y = b.values;
  const double k = number.values ? number.values[std::max(number.begin, 0)] : 0;
  auto step = [](SeriesOp op, double p, double q) {
    return op == SeriesOp::kAdd ? p + q : op == SeriesOp::kSubtract ? p - q : p * q;
  };
  // One loop per pair of operators, so that each vectorises.
  auto run = [&](auto f) { Each(s, r, extremes, f); };
  if (op1 == SeriesOp::kSubtract && op2 == SeriesOp::kMultiply)
    run([&](int i) { return (x[i] - y[i]) * k; });
  else if (op1 == SeriesOp::kAdd && op2 == SeriesOp::kMultiply)
    run([&](int i) { return (x[i] + y[i]) * k; });
  else
    run([&](int i) { return step(op2, step(op1, x[i], y[i]), k); });
}

void SeriesSubtractFrom(double k, const ARRAY_BE& a, ARRAY_BE& r, int barCount) {
  Span s = PrepareUnary(a, r, barCount);
  for (int i = s.first; i <= s.last; ++i) r.values[i] = k - a.values[i];
}

void SeriesScale(double k, const ARRAY_BE& a, ARRAY_BE& r, int barCount) {
  Span s = PrepareUnary(a, r, barCount);
  for (int i = s.first; i <= s.last; ++i) r.values[i] = k * a.values[i];
}

void SeriesDivideBy(const ARRAY_BE& a, double k, ARRAY_BE& r, int barCount) {
  Span s = PrepareUnary(a, r, barCount);
  bool divide = std::fabs(k) > kNearZero;
  double previous = 0;
  for (int i = s.first; i <= s.last; ++i) {
    r.values[i] = divide ? a.values[i] / k : previous;
    previous = r.values[i];
  }
}
