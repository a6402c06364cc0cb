/*
 * Works out the numbers the charts scale by and the order in which titles list their lines. Both
 * public snaps run through one routine and differ only in how near a whole number a remainder must
 * be. Title buttons are mapped to lines by the same listing test that callers can use themselves,
 * so the two cannot disagree. Sub-pane ranges are returned unsnapped, which leaves the rounding to
 * the caller.
 */
#include "chartbase/ChartHelpers.h"

#include <cmath>
#include <algorithm>
#include <cstdint>

#include "chartbase/ChartPane.h"
#include "chartbase/ChartTitleArt.h"
#include "chartbase/KLineDataPort.h"
#include "core/IndicatorInfo.h"
#include "core/LangPublic.h"
#include "formula/FormularContent.h"

// For v = 1.239 and d = 2 the scaled value is about 123.9, so n = 123 and r is about 0.9: modes 0
// and -1 give 1.23, mode 1 gives 1.24. With d = -1, 127 becomes 12.7 and comes back as about 120.
float SnapToDigitsWindow(float v, int d, int mode, float window) {
  if (!std::isfinite(v)) return v;
  // 10^|d| by repeated squaring in single precision, as the scales have always been computed.
  float f = 1.0f, base = 10.0f;
  // For d = 5 the set bits of e pick 10 and then 10^4, giving 10^5.
  for (int e = d < 0 ? -d : d; e > 0; e >>= 1) {
    if (e & 1) f *= base;
    base *= base;
  }
  if (d < 0) f = 1.0f / f;
  const float scaled = v * f;
  // Larger values would not fit the 64-bit integer below, so `v` comes back unsnapped.
  if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e18f) return v;
  auto n = std::int64_t(scaled);  // truncation toward zero, never rounding
  float r = scaled - float(n);
  // A remainder just under 1 moves up to the next whole number. Clearing `r` also keeps the mode
  // steps below from moving `n` again.
  if (r - 1.0f > -window && r - 1.0f < window) {
    ++n;
    r = 0;
  } else if (r + 1.0f > -window && r + 1.0f < window) {
    --n;
    r = 0;
  } else if (r > -window && r < window) {
    r = 0;
  }
  if (mode < 0 && r < 0) --n;
  if (mode > 0 && r > 0) ++n;
  return float(n) / f;
}

float SnapToDigits(float v, int d, int mode) { return SnapToDigitsWindow(v, d, mode, 0.02f); }

float SnapToDigitsT(float v, int d, int mode) { return SnapToDigitsWindow(v, d, mode, 0.01f); }

int RoundNearInt(float v) { return RoundNearIntK(v); }

void FillDefaultLineColours(IndicatorResultSet* set) { AssignDefaultLineColours(set); }

bool IsListedChartLine(const IndicatorLine& line) { return !(line.style == 0 && line.kind == kSeriesStickLine); }

// With a plain line, a stick line and another plain line, button 2 returns index 2, because the
// stick line is not counted.
int ListedLineOfButton(const IndicatorResultSet& set, int button) {
  if (button < 1) return -1;
  int k = 0;
  for (int i = 0; i < set.lineCount && i < IndicatorResultSet::kMaxLines; ++i) {
    if (!IsListedChartLine(set.lines[std::size_t(i)])) continue;
    if (++k == button) return i;
  }
  return -1;
}

bool CountsWholeNumbers(const CFormularContent* formula) {
  if (!formula) return false;
  for (UINT id : {6132u, 6133u}) {
    const CString category = LoadLangString(id);
    // Without the empty check, a formula with no category would match a text that failed to load.
    if (!category.IsEmpty() && formula->category == category) return true;
  }
  return false;
}

void SubPaneRange(const IndicatorResultSet& set, double volumeMax, double* low, double* high) {
  double lo = 0, hi = 0;
  if (set.valid && set.lineCount > 0) {
    lo = set.minimum;
    hi = set.maximum;
    const IndicatorInfo* info = FindIndicatorInfo(set.name);
    if (info && info->levelCount > 0 && info->levels) {
      lo = std::min(lo, double(info->levels[0]));
      hi = std::max(hi, double(info->levels[info->levelCount - 1]));
    } else if (const CFormularContent* formula = KLineDataPort().FindFormula(set.name);
               formula && formula->hLines[0] >= -1e20f) {
      // Looks at no more than seven levels and stops before the first one under -1e20. The first
      // and last levels found serve as low and high, so they are expected in ascending order.
      std::size_t last = 0;
      while (last + 1 < 7 && last + 1 < formula->hLines.size() && formula->hLines[last + 1] >= -1e20f) ++last;
      lo = std::min(lo, double(formula->hLines[0]));
      hi = std::max(hi, double(formula->hLines[last]));
    }
    for (int i = 0; i < set.lineCount && i < IndicatorResultSet::kMaxLines; ++i) {
      const int style = set.lines[std::size_t(i)].style;
      if (style == 1 || style == 4 || style == 6) {
        lo = std::min(lo, 0.0);
        hi = std::max(hi, 0.0);
        // One stick-style line is enough to bring 0 into the range.
        break;
      }
    }
  } else if (set.name == CString(u"VOL")) {
    hi = volumeMax;
  }
  *low = lo;
  *high = hi;
}
