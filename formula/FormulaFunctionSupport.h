// FormulaFunctionSupport: what the bodies of the formula functions share (truncation as the language
// reads counts and conditions, bounded reads of an argument, the window length rule, the zig-zag
// turning points). Read by the function bodies of formula/ and by their tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "formula/ARRAY_BE.h"
#include "formula/FormulaFunctions.h"

// Truncation toward zero to int32, as the language reads counts, lengths and conditions. Values past
// the int32 range give its bounds and a non-number gives 0, where a bare conversion is undefined.
inline std::int32_t TruncToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(v);
}

// The same through a 64-bit integer (CEILING, FLOOR).
inline std::int64_t TruncToInt64(double v) {
  if (!(v == v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<std::int64_t>::max();
  if (v <= -9.2e18) return std::numeric_limits<std::int64_t>::min();
  return std::int64_t(v);
}

// A bar index computed in 64 bits, brought back into int32 (a result range far past the bars stays
// empty instead of wrapping round).
inline std::int32_t ClampIndex(std::int64_t i) {
  return std::int32_t(std::clamp<std::int64_t>(i, std::numeric_limits<std::int32_t>::min(),
                                                std::numeric_limits<std::int32_t>::max()));
}

// "The value of" a series: its value at its first valid bar (0 when it has no valid range).
inline double FirstValue(const ARRAY_BE& a) {
  return a.values && a.begin >= 0 && a.begin <= a.end && a.begin < a.valueCount ? a.values[a.begin] : 0.0;
}

// The value of `a` at bar `i`; 0 outside its range, where a series has no value (an argument may end
// before the last bar, and the slots there were never written).
inline double ValueAt(const ARRAY_BE& a, int i) { return i >= a.begin && i <= a.end ? a.values[i] : 0.0; }

// The length rule of HHV, LLV, REF, MA and SUM: -1 when N has no valid range; otherwise the largest
// trunc(N[i]) over N's range, except that 1 replaces a largest value that is not above 0 and differs
// from trunc of N's first value. The result range of those functions follows from this length L.
// `oneValue`: N is known to hold one value on every bar (a number of the text), which spares a scan.
int WindowLengthOf(const ARRAY_BE& n, int barCount, bool oneValue = false);

// The length those functions use at bar i: max(1, trunc(N[i])) inside N's range and the call's
// length L outside it (N holds no value there).
class WindowLengths {
 public:
  WindowLengths(const ARRAY_BE& n, int length, bool oneValue = false);
  // True when every bar uses L (a constant N): the windows can then slide.
  bool IsConstant() const { return constant_; }
  int At(int i) const {
    if (constant_ || i < n_.begin || i > n_.end) return length_;
    return std::max(1, TruncToInt(n_.values[i]));
  }

 private:
  const ARRAY_BE& n_;
  int length_;
  bool constant_ = true;
};

// A turning point of the zig-zag search: its bar and its value.
struct ValueFoot {
  std::int32_t index = 0;
  float value = 0;
};

// The zig-zag turning points of `x` from its begin to `lastBar` with a threshold of `percent`:
// a turn is added where the value has moved more than `percent` per cent away from the running
// extreme (measured against the current value), the first foot is x's first bar and the last bar
// closes the list.
std::vector<ValueFoot> FindZigFeet(const ARRAY_BE& x, double percent, int lastBar);
