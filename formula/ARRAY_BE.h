// ARRAY_BE: one value series of the formula engine (a double per bar, a valid range, drawing data) and
// its arithmetic; held by the compiler, the evaluator, the function bodies and the K-line result set.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win/String.h"

// One drawing point of a series: the bar index and the price there.
struct LooseValue {
  std::int32_t index = 0;
  double value = 0;
};

// The price-distribution buffer of a kind-6 series (DEPLOYREF, DEPLOYSUM, DEPLOYWIN). The engine
// only carries it: assignment copies the buckets, arithmetic on a kind-6 operand leaves it empty.
// The distribution functions fill it as: buckets[0] the lowest price, buckets[1] the price height
// of one bucket, then kPriceBuckets volumes, the lowest prices first (a volume at price p lies in
// bucket (p - lowest) / height).
class ARRAY_Right_Box {
 public:
  static constexpr int kPriceBuckets = 100;
  static constexpr int kLowestPrice = 0;
  static constexpr int kBucketHeight = 1;
  static constexpr int kFirstVolume = 2;

  virtual ~ARRAY_Right_Box() = default;
  std::vector<float> buckets;  // empty until a function fills it
};

// What a series draws (ARRAY_BE::kind).
enum SeriesKind : std::int32_t {
  kSeriesPlain = 0,
  kSeriesDrawLine = 1,
  kSeriesPolyLine = 2,
  kSeriesStickLine = 3,
  kSeriesDrawIcon = 4,
  kSeriesText = 5,
  kSeriesDistribution = 6,
  kSeriesPartLine = 7,
};

class ARRAY_BE {
 public:
  ARRAY_BE() = default;
  ARRAY_BE(const ARRAY_BE&) = delete;  // a copy would share the value buffer; assign instead
  virtual ~ARRAY_BE() = default;

  // Copies range, kind, attributes, name and the values of [begin, end] into this series' own buffer
  // (as far as both buffers reach); drawing data by kind: points for kinds >= 1, stick widths for
  // kind 3, part colours for kind 7, distribution buckets for kind 6. Kind 0 leaves `points` alone.
  ARRAY_BE& operator=(const ARRAY_BE& other);

  // Points the series at a buffer of `count` doubles that its owner keeps alive (see SeriesBuffer).
  void AttachValues(double* buffer, int count) { values = buffer, valueCount = buffer ? count : 0; }

  // True when the series has no valid range in a run of `barCount` bars: end < begin, begin < 0 or
  // end > barCount - 1. Every operation on series tests exactly this before it computes.
  bool IsEmptyRange(int barCount) const { return end < begin || begin < 0 || end > barCount - 1; }

  double* values = nullptr;  // one slot per bar of the run; never owned by the series
  int valueCount = 0;        // slots behind `values`
  std::int32_t begin = 0;    // first valid bar index
  std::int32_t end = 0;      // last valid bar index, inclusive
  std::vector<float> stickWidths;         // kind 3: end + 1 widths (STICKLINE's fourth argument per bar)
  std::vector<std::int32_t> partColours;  // kind 7: end + 1 colours (PARTLINE)
  std::int32_t kind = kSeriesPlain;
  std::int16_t attr1 = 1;  // carried by assignment; the engine reads neither attribute
  std::int16_t attr2 = 0;
  CString name;  // line name, or the text of a kind 4 or kind 5 series
  ARRAY_Right_Box box;             // kind 6
  std::vector<LooseValue> points;  // kinds 1 to 5 and 7
  std::int32_t hollow = 0;         // kind 3: drawn hollow
  std::int32_t backset = 0;        // 1 when a function wrote values before the bar it evaluated
};

// Value buffers that runs have finished with, kept by size for the next run over as many bars (a
// chart runs its indicators again at every update, and fresh memory costs a page fault per 4 KB).
// Holds at most kMaxBytes; safe from any thread.
namespace SeriesBufferCache {
constexpr std::size_t kMaxBytes = std::size_t(128) << 20;
// A buffer of `count` doubles (contents unset): a kept one, or a new one. Throws std::bad_alloc.
std::unique_ptr<double[]> Take(int count);
// Keeps `buffer` of `count` doubles for a later Take, or frees it when the cache is full.
void Give(std::unique_ptr<double[]> buffer, int count);
}  // namespace SeriesBufferCache

// Read-only buffers that hold one number on every slot, kept from run to run: the numbers of a
// formula text are operands over every bar, and filling a million slots for each at every update
// costs more than the functions that read them. Holds at most kMaxBytes; safe from any thread.
namespace ConstantSeriesCache {
constexpr std::size_t kMaxBytes = std::size_t(64) << 20;
// At least `count` slots of `value` (never written through); the caller keeps the pointer while it
// reads them. Throws std::bad_alloc.
std::shared_ptr<const double[]> Get(double value, int count);
}  // namespace ConstantSeriesCache

// The owned value buffer behind one engine series: the compiler's line and variable slots, the
// evaluator's temporaries, the indicator result set. The series only points at it.
class SeriesBuffer {
 public:
  SeriesBuffer() = default;
  SeriesBuffer(const SeriesBuffer&) = delete;
  SeriesBuffer& operator=(const SeriesBuffer&) = delete;
  ~SeriesBuffer();

  // Gives `series` a fresh buffer of `count` doubles (contents unset), freeing the previous one.
  // Throws std::bad_alloc when it does not fit; the run front turns that into a failed run.
  void Allocate(ARRAY_BE& series, int count);
  // Frees the buffer and detaches `series` from it.
  void Free(ARRAY_BE& series);
  bool IsAllocated() const { return data_ != nullptr; }
  int Count() const { return count_; }
  // Takes `other` (a buffer of Count() doubles) in place of the buffer it holds, points `series` at
  // it and returns the previous one: an assignment hands over a result's values instead of copying.
  std::unique_ptr<double[]> Exchange(std::unique_ptr<double[]> other, ARRAY_BE& series);
  // Hands the buffer (Count() doubles) to the caller and detaches `series` from it: a result line
  // takes the values instead of copying them.
  std::unique_ptr<double[]> Release(ARRAY_BE& series);

 private:
  std::unique_ptr<double[]> data_;
  int count_ = 0;
};

// The extremes of the values a kernel writes, kept while it writes them when its result goes
// straight to an output line (the result set needs them, and a second pass over a million values
// costs as much as the kernel). Among the numbers written at bars [from, to]; a kernel that keeps
// them sets `kept`.
struct SeriesExtremes {
  int from = 0;
  int to = -1;
  double lo = 1e308 * 10;   // +inf
  double hi = -1e308 * 10;  // -inf
  bool kept = false;
  // The values at the result's last bar `end` do not count (the line covers [begin, end)).
  void Limit(int end) { to = to < end - 1 ? to : end - 1; }
  bool Found() const { return lo <= hi; }
};
// A kernel writes its values a chunk at a time and takes the chunk's extremes while it is still in
// the cache.
constexpr int kExtremesChunk = 2048;
// Takes the numbers of values[first, last] that lie in [extremes.from, extremes.to].
void KeepExtremes(SeriesExtremes& extremes, const double* values, int first, int last);

// Series arithmetic of the operators. The two-series forms give `result` the range
// [max of the begins, min of the ends], the greater kind, and B's name if it has one, else A's if it
// has one. A kind-6 operand makes a kind-6 result with empty buckets and no values. Values are
// written only when the result range is not empty in a run of `barCount` bars and all three series
// have buffers. Divisions treat |x| < 1e-7 (strictly) as zero and repeat the previous result where
// they cannot divide; the first bar of the computed range takes 0 there.
void SeriesAdd(const ARRAY_BE& a, const ARRAY_BE& b, ARRAY_BE& result, int barCount,
               SeriesExtremes* extremes = nullptr);
void SeriesSubtract(const ARRAY_BE& a, const ARRAY_BE& b, ARRAY_BE& result, int barCount,
                    SeriesExtremes* extremes = nullptr);
void SeriesMultiply(const ARRAY_BE& a, const ARRAY_BE& b, ARRAY_BE& result, int barCount,
                    SeriesExtremes* extremes = nullptr);
// 0 where |A| < 1e-7; the previous result where |B| < 1e-7; else A / B.
void SeriesDivide(const ARRAY_BE& a, const ARRAY_BE& b, ARRAY_BE& result, int barCount,
                  SeriesExtremes* extremes = nullptr);
// The same four operators when one operand is a number of the formula text (the same value on
// every bar, `number` being that value): range, name, kind and every value exactly as the
// two-series forms give them, the number read once instead of from a series.
enum class SeriesOp { kAdd, kSubtract, kMultiply, kDivide };
void SeriesWithNumber(SeriesOp op, const ARRAY_BE& a, const ARRAY_BE& b, bool numberIsA, double number,
                      ARRAY_BE& result, int barCount, SeriesExtremes* extremes = nullptr);
// (A op1 B) op2 K in one pass, K a number of the text whose series is `number`: range, name, kind
// and values exactly as the two steps give them (the first step's values are never kept).
void SeriesThenNumber(SeriesOp op1, SeriesOp op2, const ARRAY_BE& a, const ARRAY_BE& b, const ARRAY_BE& number,
                      ARRAY_BE& result, int barCount, SeriesExtremes* extremes = nullptr);
// The forms with a number take A's range, name and kind.
void SeriesSubtractFrom(double k, const ARRAY_BE& a, ARRAY_BE& result, int barCount);  // k - A
void SeriesScale(double k, const ARRAY_BE& a, ARRAY_BE& result, int barCount);         // k * A
// A / k when |k| > 1e-7; otherwise the previous result, which makes every value 0.
void SeriesDivideBy(const ARRAY_BE& a, double k, ARRAY_BE& result, int barCount);
