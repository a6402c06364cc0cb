/*
 * Rounds values to a number of decimals and answers questions about an indicator set's lines. Both
 * snap functions go through SnapToDigitsWindow and differ only in tolerance. Line colours and
 * nearest-integer rounding are passed on to shared code.
 */
#include "intraday/ChartHelpers.h"

#include <cmath>
#include <cstdint>

#include "kline/KLineWnd.h"

float SnapToDigitsWindow(float v, int d, int mode, float window) {
  if (!std::isfinite(v)) return v;
  // 10^|d| by repeated squaring in single precision, as the scales have always been computed.
  float f = 1.0f, base = 10.0f;
  for (int e = d < 0 ? -d : d; e > 0; e >>= 1) {
    if (e & 1) f *= base;
    base *= base;
  }
  if (d < 0) f = 1.0f / f;
  const float scaled = v * f;
  // Past this bound the cast to a 64-bit integer could overflow, so the value comes back
  // unrounded.
  if (!std::isfinite(scaled) || std::fabs(scaled) > 9.0e18f) return v;
  auto n = std::int64_t(scaled);  // truncation toward zero, never rounding
  float r = scaled - float(n);
  // Absorbs float noise: 12.3499 at two digits scales to about 1234.99, and a window of 0.02 makes
  // that 1235 instead of 1234.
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

void FillDefaultLineColours(IndicatorResultSet* set) { CKLineWnd::AssignLineColours(set); }

bool IsListedChartLine(const IndicatorLine& line) { return !(line.style == 0 && line.kind == kSeriesStickLine); }

int ListedLineOfButton(const IndicatorResultSet& set, int button) {
  if (button < 1) return -1;
  int k = 0;
  for (int i = 0; i < set.lineCount && i < IndicatorResultSet::kMaxLines; ++i) {
    if (!IsListedChartLine(set.lines[std::size_t(i)])) continue;
    if (++k == button) return i;
  }
  return -1;
}
