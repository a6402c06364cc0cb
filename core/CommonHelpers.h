// Small helpers many parts share: the program folder every path is built from, prices
// rounded and compared at a product's decimals, and the digest text of a string.
// Stateless; any thread may call them.
#pragma once

#include <string>
#include <string_view>

#include "platform/win/String.h"

// The program folder (VRM2_HOME when set, else the executable's folder), ending with "/".
CString GetAppDirectory();

// The value rounded to `digits` decimals through fixed-point text, at float precision.
// Locale-free; negative digits count as 0.
float RoundFloat(int digits, float value);
// 1 when a is above b, -1 when below, 0 when they are equal at `digits` decimals (both
// rounded as floats, difference against a tolerance of 10^-(digits + 1)).
int ComparePrices(int digits, double a, double b);
// True when price lies within [lower, upper] at `digits` decimals (the bounds count as inside).
bool IsPriceChanged(int digits, double price, double upper, double lower);
// The order dialogs' band test: true unless the value, rounded to `digits`, lies more than
// 10^-(digits+1) above the rounded upper bound or below the rounded lower one (0.1 for 0 digits).
inline bool IsPriceInBand(int digits, double value, double upper, double lower) {
  return IsPriceChanged(digits, value, upper, lower);
}

// The most decimals the program takes for a product's prices: a double carries about fifteen
// significant digits, which leaves ten decimals to prices of up to five whole digits.
inline constexpr int kMaxPriceDigits = 10;
// The decimals a broker's record gives `product`, as the program takes them: within 0 and
// kMaxPriceDigits. A record outside is said in the log once for each product and value in a run.
int TakePriceDigits(int digits, const CString& product);
// The decimals a price held as a float carries (about seven significant digits in all): 3 for
// 2350.35, 6 for 1.0853, 0 from seven whole digits on; at most kMaxPriceDigits.
int DecimalsAFloatCarries(double price);

// The digest text of `length` bytes: the 16 MD5 digest bytes as two decimal digits each
// (00-99; a byte of 100-255 gives the first two digits of its decimal form), 32 digits.
std::string Md5DigestText(const void* data, unsigned length);
// The digest text of the string's ANSI (GBK) bytes up to the first NUL.
CString GetMd5String(const CString& text);

// The text as UTF-8, percent-encoded for a query: ASCII letters and digits as they are, white
// space as "+", every other byte (these too: - _ . ~) as "%" and two upper-case hex digits.
// Not RFC 3986: the web pages, report pages and login-configuration address read it so.
std::string UrlEncodeUtf8(const CString& text);
// The same rule over bytes as they are (no conversion).
std::string UrlEncodeBytes(std::string_view bytes);
