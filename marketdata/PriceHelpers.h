// Price and volume helpers: rounding and fixed-point arithmetic at a product's digits, and the
// texts of prices, changes and volumes ("---" for no value, "1.5M"). Pure functions that every
// chart, quote row, order dialog and trade panel calls, on any thread.
#pragma once

#include <cstdint>

#include "platform/win/String.h"

// --- rounding and arithmetic; every power of ten by repeated squaring (PowInt)

// Half away from zero at d decimals, judged on the one truncated digit after them:
// (1.2345, 2) is 1.23, (1.2351, 2) is 1.24.
double RoundToDigits(double v, int d);
// v printed with d decimals and read back.
double RoundByFormat(int d, double v);
// The whole points of 10^-d between a and b, each rounded up from .499.
std::int32_t PricePointsBetween(int d, double a, double b);
// a - b, a + b and a x b in fixed point at d decimals (1000ths when d is 0).
double PriceDifference(int d, double a, double b);
double PriceSum(int d, double a, double b);
double MultiplyRounded(int d, double a, double b);
// n x (v in hundredths, half away from zero) / 100.
double MultiplyByHundredths(std::int32_t n, double v);
// a / b in fixed point at d + 1 decimals (1000ths when d is 0); 0 when b is zero there.
double DivideRounded(int d, double a, double b);
// (a - b) in units of `unit` points (a unit of 0 counts as 1).
double PriceDiffToPoints(int d, std::uint8_t unit, double a, double b);
double ScaleByTenPower(int n, double v);
double DiffTimesTenPower(int n, double a, double b);
// How many times v divides by 10 before it is 9 or less; 0 for every v up to 9.
std::int32_t CountTensPower(std::int32_t v);

// True when v, as a float rounded to `digits` decimals, lies within [-threshold, threshold].
bool IsZeroAtDigits(int digits, double v, double threshold);

// --- texts; locale-free, each replaces `out`

// v with d decimals (nudged by 10^-(d+2)); "0.00" when v is zero at d decimals.
void FormatPriceChangeText(CString& out, int d, double v);
// As FormatPriceChangeText, but "---" for a zero value unless `always`.
void FormatPriceOrDash(bool always, CString& out, int d, double v);
// v with d decimals; "---" for the no-value pattern and, unless `noZeroTest`, for zero.
void FormatFloatOrDash(CString& out, int d, float v, bool noZeroTest);
// "1.5M", "1.23K", "999", "-2.5K"; "---" for the no-value pattern.
void FormatVolume(CString& out, float v);
// As FormatVolume for values from 1,000 up; zero prints "0", negative values print whole.
void FormatVolumeOrDash(CString& out, float v);
