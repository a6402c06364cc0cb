/*
 * Rounds prices by scaling them to whole numbers, adding about a half and truncating, then does
 * the arithmetic on those whole numbers or scales back. The formatters first sort out absent and
 * zero values, then print with a format built for the requested decimals. Trunc64 and Trunc32
 * carry the conversions to integers, so an extreme value is clamped instead of overflowing.
 * Nothing is kept between calls.
 */
#include "marketdata/PriceHelpers.h"

#include <cmath>
#include <limits>

#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "marketdata/MarketHelpers.h"
#include "platform/win/CrtNumbers.h"

namespace {

double Pow10(int n) { return PowInt(10.0, n); }

// Truncation toward zero that stays defined: NaN gives 0, values beyond +-9e18 (far past any
// price, with room for the rounding steps) are held there.
std::int64_t Trunc64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9e18) return std::int64_t(9e18);
  if (v <= -9e18) return -std::int64_t(9e18);
  return std::int64_t(v);
}
// Same clamping at the 32-bit limits; converting a double outside the integer's range is undefined
// in C++.
std::int32_t Trunc32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(v);
}

// v + 0.5 when v > 0, else v - 0.5, truncated.
std::int64_t HalfAwayFromZero(double v) { return Trunc64(v > 0 ? v + 0.5 : v - 0.5); }

// The fixed-point scale of d decimals: 1000 for d = 0.
double Scale(int d) { return d == 0 ? 1000.0 : double(Trunc64(Pow10(d))); }

// A format of our own making: "%0.<d>f" (or "%.<d>f").
CString DecimalsFormat(const char16_t* stem, int d) {
  CString format;
  format.Format(stem, d);
  return format;
}

// "%0.2f" of v without its trailing zeros and point, then the suffix.
CString Abbreviated(double v, const char16_t* suffix) {
  CString text;
  text.Format(u"%0.2f", v);
  // Zeros go before the point: "2.00" becomes "2." and then "2". The point also stops the
  // trimming, so "100.00" keeps the zeros of 100.
  text.TrimRight(u'0');
  text.TrimRight(u'.');
  text += suffix;
  return text;
}

}  // namespace

bool IsZeroAtDigits(int digits, double v, double threshold) {
  const float rounded = RoundFloat(digits, float(v));
  return rounded >= -threshold && rounded <= threshold;
}

double RoundToDigits(double v, int d) {
  std::int64_t k = Trunc64(v * Pow10(d + 1));
  // The remainder takes the sign of k, hence the two branches: (-1.2351, 2) gives k = -1235 and r
  // = -5, then -1240, so -1.24.
  const std::int64_t r = k % 10;
  if (r > 0) k = r < 5 ? k - r : k + 10 - r;
  else if (r < 0) k = r > -5 ? k - r : k - 10 - r;
  return double(k) * Pow10(-(d + 1));
}

double RoundByFormat(int d, double v) {
  CString text;
  text.Format(DecimalsFormat(u"%%.%df", d), v);
  return StrToDouble(text.ToUtf8());
}

std::int32_t PricePointsBetween(int d, double a, double b) {
  const double s = Pow10(d);
  // The extra .001 over a half absorbs binary shortfall: 1.005 * 100 is held as 100.4999..., which
  // still becomes 101 here but would give 100 with 0.5.
  return Trunc32(a * s + 0.501) - Trunc32(b * s + 0.501);
}

double PriceDifference(int d, double a, double b) {
  const double s = Scale(d);
  const double threshold = Pow10(-(d + 1));
  // Subtracting whole numbers keeps binary residue out of the result: at 2 decimals 1.25 and 1.2
  // become 125 and 120, and 5 / 100 is returned.
  auto fixed = [&](double x) { return Trunc64(RoundFloat(d, float(x)) > threshold ? x * s + 0.501 : x * s - 0.501); };
  return double(fixed(a) - fixed(b)) / s;
}

double PriceSum(int d, double a, double b) {
  const double s = Scale(d);
  auto fixed = [&](double x) { return Trunc64(RoundFloat(4, float(x)) > 0.00001 ? x * s + 0.5 : x * s - 0.5); };
  return double(fixed(a) + fixed(b)) / s;
}

double MultiplyRounded(int d, double a, double b) {
  const double s = Scale(d);
  // The factors are rounded, not the product: at 2 decimals 1.234 x 2.5 is 123 x 250 / 100 / 100 =
  // 3.075.
  return double(HalfAwayFromZero(a * s)) * double(HalfAwayFromZero(b * s)) / s / s;
}

double MultiplyByHundredths(std::int32_t n, double v) { return double(n) * double(HalfAwayFromZero(v * 100)) / 100; }

double DivideRounded(int d, double a, double b) {
  const int n = d == 0 ? 0 : d + 1;
  const double s = d == 0 ? 1000.0 : Pow10(n);
  const double threshold = Pow10(-(n + 1));
  const std::int64_t fa = Trunc64(a > 0 ? a * s + 0.501 : a * s - 0.501);
  if (IsZeroAtDigits(n, b, threshold)) return 0;
  const std::int64_t fb = Trunc64(RoundFloat(n, float(b)) > threshold ? b * s + 0.501 : b * s - 0.501);
  // Both operands carry the same scale, so it cancels out and the quotient itself is not rounded:
  // with d = 2, 1 / 1.25 is 1000 / 1250 = 0.8.
  return fb == 0 ? double(fa) : double(fa) / double(fb);
}

double PriceDiffToPoints(int d, std::uint8_t unit, double a, double b) {
  const int u = unit == 0 ? 1 : unit;
  if (d == 1) return double(Trunc32(10 * a + 0.501) - Trunc32(10 * b + 0.501)) / u;
  // Unlike the one-decimal case, which counts whole tenths, the difference is not rounded here:
  // 0.10 at d = 2 and a unit of 5 is 0.10 / 0.05, about 2.
  return (a - b) / (u * Pow10(-d));
}

double ScaleByTenPower(int n, double v) { return v * Pow10(n); }

double DiffTimesTenPower(int n, double a, double b) { return (a - b) * Pow10(n); }

std::int32_t CountTensPower(std::int32_t v) {
  std::int32_t count = 0;
  while (v > 9) {
    v /= 10;
    ++count;
  }
  return count;
}

void FormatPriceChangeText(CString& out, int d, double v) {
  if (IsZeroAtDigits(d, v, Pow10(-(d + 1)))) {
    out = u"0.00";
    return;
  }
  // The nudge lifts values held just below a half: 1.005 at 2 decimals prints "1.01", where the
  // bare value would print "1.00".
  out.Format(DecimalsFormat(u"%%0.%df", d), v + Pow10(-(d + 2)));
}

void FormatPriceOrDash(bool always, CString& out, int d, double v) {
  if (!always && IsZeroAtDigits(d, v, Pow10(-(d + 1)))) {
    out = u"---";
    return;
  }
  out.Format(DecimalsFormat(u"%%0.%df", d), v + Pow10(-(d + 2)));
}

void FormatFloatOrDash(CString& out, int d, float v, bool noZeroTest) {
  // The no-value test comes first because the pattern is a NaN and cannot be compared as a number.
  // The zero test uses 4 decimals whatever `d` is.
  if (IsNoValue(v) || (!noZeroTest && IsZeroAtDigits(4, v, 0.00001))) {
    out = u"---";
    return;
  }
  // Keeps minus zero and tiny negatives from printing as "-0.00".
  const double value = v > -1e-8 && v < 1e-8 ? 0.0 : double(v);
  out.Format(DecimalsFormat(u"%%0.%df", d), value);
}

void FormatVolume(CString& out, float v) {
  // Every range comparison is false for a NaN, so without this test the pattern would reach the
  // last branch and print as a number.
  if (IsNoValue(v)) {
    out = u"---";
  } else if (v >= 1000000 || v <= -1000000) {
    out = Abbreviated(double(v) / 1000000, u"M");
  } else if (v >= 1000 || v <= -1000) {
    out = Abbreviated(double(v) / 1000, u"K");
  } else {
    out.Format(u"%.0f", double(v));
  }
}

void FormatVolumeOrDash(CString& out, float v) {
  if (IsZeroAtDigits(4, v, 0.00001)) v = 0;
  if (IsNoValue(v)) {
    out = u"---";
  } else if (v >= 1000000) {
    // Only the positive side is abbreviated: -2500 prints "-2500" here and "-2.5K" in
    // FormatVolume.
    out = Abbreviated(double(v) / 1000000, u"M");
  } else if (v >= 1000) {
    out = Abbreviated(double(v) / 1000, u"K");
  } else {
    out.Format(u"%.0f", double(v));
  }
}
