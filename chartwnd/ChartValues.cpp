/*
 * Turns one chart number into text, with the kind code choosing between price, volume and plain
 * decimals, the last shortened to K or M when large.
 */
#include "chartwnd/ChartValues.h"

#include <cmath>

#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"

namespace {

double NearZeroAsZero(double v) { return v > -1e-8 && v < 1e-8 ? 0.0 : v; }

CString Fixed(int decimals, double v) {
  // The doubled percent sign survives the first pass: 2 decimals build "%0.2f", which then formats
  // the value.
  const CString format = FormatString(u"%%0.%df", decimals);
  return FormatString(format.GetString(), v);
}

// "%0.2f", then trailing "0" and then trailing "." stripped, and the suffix.
CString ChartValuesAbbreviated(double v, const char16_t* suffix) {
  CString text = FormatString(u"%0.2f", v);
  // Zeros go before the point, which stops the trimming: 100000 gives "100.00", "100.", then
  // "100K", while 1500 gives "1.5K".
  text.TrimRight(u'0');
  text.TrimRight(u'.');
  return text + suffix;
}

}  // namespace

CString& FormatChartValue(CString& out, int kind, float value, int priceDecimals) {
  switch (kind) {
    case kChartValuePrice:
      out = IsNoValue(value) ? CString(u"---") : Fixed(priceDecimals, NearZeroAsZero(value));
      break;
    case kChartValueVolume:
      FormatVolume(out, value);
      break;
    case kChartValueVolumeOrDash:
      FormatVolumeOrDash(out, value);
      break;
    default: {
      const double v = NearZeroAsZero(value);
      // Compared by absolute value, so -2500 prints "-2.5K".
      if (std::fabs(v) >= 1000000) out = ChartValuesAbbreviated(v / 1000000, u"M");
      else if (std::fabs(v) >= 1000) out = ChartValuesAbbreviated(v / 1000, u"K");
      else out = Fixed(kind < 0 ? 0 : kind, v);
      break;
    }
  }
  return out;
}
