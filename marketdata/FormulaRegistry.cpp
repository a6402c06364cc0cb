#include "marketdata/FormulaRegistry.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "core/ScopedLock.h"
#include "formula/FormularCompute.h"

namespace {

// The lowest and highest of values[from, to) that are numbers; false when none is. A chart's line
// may hold a million values: two lanes at a time in two pairs of running extremes, without a branch
// (a value that is no number counts as +inf for the lowest and -inf for the highest).
bool FiniteExtremes(const double* values, int from, int to, double& lo, double& hi) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  int k = from;
#if defined(__SSE2__)
  const __m128d inf = _mm_set1_pd(kInf), minusInf = _mm_set1_pd(-kInf), zero = _mm_setzero_pd();
  __m128d lo0 = inf, lo1 = inf, hi0 = minusInf, hi1 = minusInf;
  auto take = [&](__m128d v, __m128d& l, __m128d& h) {
    const __m128d number = _mm_cmpeq_pd(_mm_sub_pd(v, v), zero);  // false for infinities and NaN
    l = _mm_min_pd(l, _mm_or_pd(_mm_and_pd(number, v), _mm_andnot_pd(number, inf)));
    h = _mm_max_pd(h, _mm_or_pd(_mm_and_pd(number, v), _mm_andnot_pd(number, minusInf)));
  };
  for (; k + 4 <= to; k += 4) {
    take(_mm_loadu_pd(values + k), lo0, hi0);
    take(_mm_loadu_pd(values + k + 2), lo1, hi1);
  }
  double low[4], high[4];
  _mm_storeu_pd(low, lo0), _mm_storeu_pd(low + 2, lo1);
  _mm_storeu_pd(high, hi0), _mm_storeu_pd(high + 2, hi1);
  lo = std::min({low[0], low[1], low[2], low[3]});
  hi = std::max({high[0], high[1], high[2], high[3]});
#else
  lo = kInf, hi = -kInf;
#endif
  for (; k < to; ++k) {
    const double v = values[k];
    if (v - v == 0) lo = std::min(lo, v), hi = std::max(hi, v);
  }
  return lo <= hi;
}

std::atomic<std::int64_t> g_runCount{0};
}

CFormulaRegistry::CFormulaRegistry(CMyCriticalSection* storeLock) : lock_(storeLock ? storeLock : &ownLock_) {}

CFormulaRegistry::~CFormulaRegistry() = default;

void CFormulaRegistry::Add(List& list, CFormularContent* record) {
  if (!record) return;
  std::unique_ptr<CFormularContent> owned(record);
  auto same = std::find_if(list.begin(), list.end(), [&](const auto& r) { return r->name == record->name; });
  if (same != list.end()) {
    // Re-adding a registered record moves it to the end instead of destroying it.
    if (same->get() == record) same->release();
    list.erase(same);
  }
  list.push_back(std::move(owned));
}

void CFormulaRegistry::AddFormula(CFormularContent* record) {
  CScopedLock guard(*lock_);
  Add(formulas_, record);
}

void CFormulaRegistry::AddFormulaCopy(CFormularContent* record) {
  CScopedLock guard(*lock_);
  Add(copies_, record);
}

CFormularContent* CFormulaRegistry::FindFormula(const CString& name) const {
  CScopedLock guard(*lock_);
  for (const auto& r : formulas_)
    if (r->name == name) return r.get();
  return nullptr;
}

CFormularContent* CFormulaRegistry::GetFirstFormula() const {
  CScopedLock guard(*lock_);
  for (const auto& r : formulas_)
    if (r->IsEnabled() && !r->IsHidden()) return r.get();
  return nullptr;
}

bool CFormulaRegistry::FormulaNameExists(const CString& name, const CFormularContent* own) const {
  CScopedLock guard(*lock_);
  if (own && own->name == name) return false;
  return std::any_of(formulas_.begin(), formulas_.end(), [&](const auto& r) { return r->name == name; });
}

bool CFormulaRegistry::RemoveFormula(const CFormularContent* record) {
  if (!record) return false;
  CScopedLock guard(*lock_);
  const CString name = record->name;  // `record` may be the one destroyed below
  auto it = std::find_if(formulas_.begin(), formulas_.end(), [&](const auto& r) { return r->name == name; });
  if (it == formulas_.end()) return false;
  formulas_.erase(it);
  return true;
}

void CFormulaRegistry::FindFormulasByName(const CString& text, std::map<CString, FormulaNameEntry>& out) const {
  CScopedLock guard(*lock_);
  for (const auto& r : formulas_) {
    if (out.size() >= std::size_t(kMaxFoundNames)) break;
    if (r->name.Find(text) >= 0) out[r->name] = {r->name, r->GetSecondText()};
  }
}

int CFormulaRegistry::GetFormulaCount() const {
  CScopedLock guard(*lock_);
  return int(formulas_.size());
}

CFormularContent* CFormulaRegistry::GetFormulaAt(int index) const {
  CScopedLock guard(*lock_);
  return index >= 0 && index < int(formulas_.size()) ? formulas_[std::size_t(index)].get() : nullptr;
}

int CFormulaRegistry::GetCopyCount() const {
  CScopedLock guard(*lock_);
  return int(copies_.size());
}

CFormularContent* CFormulaRegistry::GetCopyAt(int index) const {
  CScopedLock guard(*lock_);
  return index >= 0 && index < int(copies_.size()) ? copies_[std::size_t(index)].get() : nullptr;
}

void CFormulaRegistry::RemoveAllFormulas() {
  CScopedLock guard(*lock_);
  formulas_.clear();
}

void CFormulaRegistry::RemoveAllCopies() {
  CScopedLock guard(*lock_);
  copies_.clear();
}

std::int64_t CFormulaRegistry::GetRunCount() { return g_runCount.load(); }

bool CFormulaRegistry::RunFormula(const CString& name, const KLineBar* bars, int barsHeld, int periodKind,
                                  int minBegin, int end, int firstValid, IndicatorResultSet* out) {
  if (!bars || !out) return false;
  g_runCount.fetch_add(1);
  out->lineCount = 0;
  // Runs and registry changes both happen on the UI thread; the lock covers the look-up only, so a
  // long run never holds up the K-line callbacks.
  const CFormularContent* record = FindFormula(name);
  if (!record) return false;

  FormulaRunRequest request;
  request.lastIndex = end;
  request.firstIndex = firstValid;
  request.bars = bars;
  request.barsHeld = std::max(barsHeld, 0);
  request.formula = record;
  request.name = name;
  request.period = periodKind;
  request.extremesFrom = minBegin;
  std::unique_ptr<CFormularCompute> run;
  if (CFormularCompute::Run(run, request) != 0) return false;

  const int n = std::min(run->lineCount, IndicatorResultSet::kMaxLines);
  out->lineCount = n;
  bool anyRange = false;
  double setMin = 0, setMax = 0;
  for (int i = 0; i < n; ++i) {
    IndicatorLine& line = out->lines[std::size_t(i)];
    CString lineName;
    // The line takes the run's values instead of a copy when its own buffer is too small or of
    // the same size (a chart's update over as many bars); its earlier buffer goes back to the
    // engine's cache for the next run. A larger buffer of its own is kept and filled.
    const bool takeOver = line.capacity < end + 1 || line.capacity == run->barCount;
    if (std::unique_ptr<double[]> values = takeOver ? run->TakeLineValues(i) : nullptr;
        values && run->barCount >= end + 1) {
      const int oldCapacity = line.capacity;
      SeriesBufferCache::Give(line.Adopt(std::move(values), run->barCount), oldCapacity);
    } else {
      try {
        line.Reserve(end + 1);
      } catch (const std::bad_alloc&) {
        line.begin = -1;
        return false;
      }
    }
    if (run->GetOutputLine(i, line, lineName) != 0) {
      line.begin = -1;
      return false;
    }
    // Slots outside the copied range hold 0, as a fresh buffer would.
    const bool copied = !line.IsEmptyRange(run->barCount);
    const int copiedFrom = copied ? int(line.begin) : 0;
    const int copiedTo = copied ? int(line.end) + 1 : 0;
    std::fill(line.values, line.values + copiedFrom, 0.0);
    std::fill(line.values + copiedTo, line.values + line.capacity, 0.0);
    line.begin = std::max(line.begin, minBegin);
    line.end = std::max(line.end, minBegin);
    // A drawing line brings its text, icon number or extension code as its name: only an empty
    // name takes the output's name.
    if (line.name.IsEmpty()) line.name = lineName;
    // The values of [begin, end) that exist and are numbers.
    line.minimum = line.maximum = 0;
    bool found = false;
    const FormulaLine& source = run->lines[std::size_t(i)];
    if (line.begin < line.end && source.extremes.kept) {
      // Kept by the kernel that wrote the values, over the same bars.
      found = source.extremes.Found();
      if (found) line.minimum = source.extremes.lo, line.maximum = source.extremes.hi;
    } else if (line.begin < line.end) {
      double lo = 0, hi = 0;
      found = FiniteExtremes(line.values, std::max(line.begin, 0), std::min(line.end, line.capacity), lo, hi);
      if (found) line.minimum = lo, line.maximum = hi;
    }
    line.style = source.style;
    line.width = source.width;
    line.colour = source.colour;
    if (found) {
      setMin = anyRange ? std::min(setMin, line.minimum) : line.minimum;
      setMax = anyRange ? std::max(setMax, line.maximum) : line.maximum;
      anyRange = true;
    }
  }
  out->valid = anyRange ? 1 : 0;
  if (anyRange) out->minimum = setMin, out->maximum = setMax;
  return true;
}
