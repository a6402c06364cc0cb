/*
 * Picks a colour from the sign of a change, or from how far a value lies from its reference. The
 * sign form reads the current colour scheme; the two price forms share one rule, which takes its
 * tolerance from the number of digits and its colours from the palette.
 */
#include "core/PriceColor.h"

#include "core/Config.h"
#include "core/SkinPalette.h"
#include "core/UserUsageHabit.h"

namespace {
constexpr COLORREF kNoReference = 0x7F7F7F;
}

COLORREF GetSignColor(float change) {
  const ColourScheme& scheme = CConfig::GetInstance()->GetCurrentColourScheme();
  if (change > 0.000001f) return scheme.colours[ColourScheme::kRise];
  if (change < -0.000001f) return scheme.colours[ColourScheme::kFall];
  return scheme.colours[ColourScheme::kUnchanged];
}

COLORREF PriceColorOf(int digits, float value, float reference, bool redIsUp, bool withFlat) {
  // Computed as a double, compared as a float: digits 2 give 0.001f.
  const float tolerance = float(PowInt(10.0, -(digits + 1)));
  // Tested before the palette is asked for, so a zero or negative reference gives this grey even
  // without a palette.
  if (tolerance > reference) return kNoReference;
  const ISkinPalette* colours = SkinPalette();
  if (!colours) return 0;  // no palette in this program: no colour
  const float difference = value - reference;
  // At digits 2, 10.01 against 10.00 differs by about 0.01, above 0.001, and is a rise.
  if (difference > tolerance) return colours->GetRiseColor(redIsUp);
  if (difference < -tolerance) return colours->GetFallColor(redIsUp);
  return withFlat ? colours->GetColor(ISkinPalette::kUnchangedPrice) : 0;
}

COLORREF GetPriceColor(int digits, float value, float reference) {
  return PriceColorOf(digits, value, reference, CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0, false);
}

COLORREF GetPriceColorWithFlat(int digits, float value, float reference) {
  return PriceColorOf(digits, value, reference, CUserUsageHabit::GetInstance()->m_nUpDownColorMode != 0, true);
}
