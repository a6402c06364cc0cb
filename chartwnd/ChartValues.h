// How the chart panes write numbers: FormatChartValue formats one value by a kind code (a price at
// the product's decimals, a volume, a volume-or-dash, or n decimals with K and M from a thousand
// upwards); the indicator info table (core/IndicatorInfo.h) gives each built-in indicator's kinds.
#pragma once

#include "platform/win/String.h"

// Kind codes of FormatChartValue besides a number of decimals (0 or more).
inline constexpr int kChartValuePrice = -1;         // priceDecimals decimals; "---" for the no-value pattern
inline constexpr int kChartValueVolume = -2;        // FormatVolume
inline constexpr int kChartValueVolumeOrDash = -3;  // FormatVolumeOrDash

// Formats `value` by `kind` into `out` and returns it. Values strictly between -1e-8 and 1e-8
// print as 0 (never "-0"); from 1,000 (absolute) on, a decimals kind prints "K"/"M" with up to
// two decimals. Locale-free.
CString& FormatChartValue(CString& out, int kind, float value, int priceDecimals);
