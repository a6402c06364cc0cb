/*
 * Parses numbers from NUL-terminated text. ParseInt and ParseDouble, templates on the character
 * type, hold the parsing; the functions after them choose the range and base and pass back the end
 * position. Both templates first set the end to the start of the text and move it only once a
 * number is found, so an unmoved end means there was none.
 */
#include "platform/win/CrtNumbers.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace {

bool IsBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

int DigitValue(char32_t c) {
  if (c >= '0' && c <= '9') return int(c - '0');
  if (c >= 'a' && c <= 'z') return int(c - 'a') + 10;
  if (c >= 'A' && c <= 'Z') return int(c - 'A') + 10;
  // Larger than any base ParseInt accepts, so a character that is no digit ends its digit loop.
  return 99;
}

// strtol-style parse; `overflow` clamps to the given range as the CRT does.
template <class Ch>
std::int64_t ParseInt(const Ch* s, const Ch** end, int base, std::int64_t lo, std::int64_t hi, bool isUnsigned) {
  const Ch* p = s;
  if (end) *end = s;
  if (!p) return 0;
  while (IsBlank(char32_t(*p))) ++p;
  bool neg = false;
  if (*p == Ch('-') || *p == Ch('+')) neg = *p++ == Ch('-');
  // The prefix counts only when a hex digit follows. For "0xg" the number is the 0 alone, and the
  // end is left at the x.
  if ((base == 0 || base == 16) && p[0] == Ch('0') && (p[1] == Ch('x') || p[1] == Ch('X')) &&
      DigitValue(char32_t(p[2])) < 16) {
    p += 2;
    base = 16;
  } else if (base == 0) {
    // The leading 0 is not skipped, so a lone "0" still has a digit and is a number.
    base = p[0] == Ch('0') ? 8 : 10;
  }
  if (base < 2 || base > 36) return 0;
  const Ch* digits = p;
  unsigned __int128 v = 0;
  bool over = false;
  while (DigitValue(char32_t(*p)) < base) {
    v = v * unsigned(base) + unsigned(DigitValue(char32_t(*p)));
    // v fits 64 bits before each step, so the 128-bit product cannot overflow. After an overflow
    // the loop goes on, because the end must lie past all the digits.
    if (v > (unsigned __int128)(std::numeric_limits<std::uint64_t>::max())) over = true, v = 0;
    ++p;
  }
  if (p == digits) return 0;
  if (end) *end = p;
  if (over) return neg && !isUnsigned ? lo : hi;
  if (isUnsigned) {
    // As strtoul: a negative value wraps within the unsigned range.
    std::uint64_t u = std::uint64_t(v);
    if (u > std::uint64_t(hi)) return hi;
    // With hi = 0xFFFFFFFF, "-1" gives 0xFFFFFFFF. The mask is needed for "-0", where the sum
    // reaches 0x100000000 and must become 0.
    return neg ? std::int64_t(std::uint64_t(hi) - u + 1) & hi : std::int64_t(u);
  }
  if (neg) {
    if (v > (unsigned __int128)(-(__int128)lo)) return lo;
    return -std::int64_t(v);
  }
  if (v > (unsigned __int128)hi) return hi;
  return std::int64_t(v);
}

template <class Ch>
double ParseDouble(const Ch* s, const Ch** end) {
  if (end) *end = s;
  if (!s) return 0;
  const Ch* p = s;
  while (IsBlank(char32_t(*p))) ++p;
  std::string text;
  if (*p == Ch('+') || *p == Ch('-')) text += char(*p++);
  const Ch* start = p;
  // Collect the longest prefix that can be a number; from_chars finds the real end.
  while (*p && ((*p >= Ch('0') && *p <= Ch('9')) || *p == Ch('.') || *p == Ch('e') || *p == Ch('E') ||
                *p == Ch('+') || *p == Ch('-') || (*p >= Ch('a') && *p <= Ch('z')) ||
                (*p >= Ch('A') && *p <= Ch('Z')))) {
    text += char(*p++);
    if (text.size() > 400) break;
  }
  // from_chars refuses a leading plus, so the sign is stepped over here and applied on return.
  std::size_t off = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  double v = 0;
  auto r = std::from_chars(text.data() + off, text.data() + text.size(), v, std::chars_format::general);
  if (r.ec == std::errc::invalid_argument || r.ptr == text.data() + off) return 0;
  if (r.ec == std::errc::result_out_of_range) {
    // from_chars leaves v unchanged; the CRT answers +-HUGE_VAL or 0.
    std::string_view digits(text.data() + off, std::size_t(r.ptr - (text.data() + off)));
    // An out-of-range value with a negative exponent is taken as too small: 1e-400 gives 0, while
    // 1e400 gives infinity.
    bool tiny = digits.find_first_of("eE") != std::string_view::npos &&
                digits.find('-', digits.find_first_of("eE")) != std::string_view::npos;
    v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
  }
  // text holds one char for each source character, so an offset in it is also an offset from
  // start. For "1.5kg" the letters are collected too, but the end lands on the k.
  if (end) *end = start + (r.ptr - (text.data() + off));
  return (off && text[0] == '-') ? -v : v;
}

}  // namespace

int _wtoi(const WCHAR* s) {
  return int(ParseInt<WCHAR>(s, nullptr, 10, std::numeric_limits<std::int32_t>::min(),
                             std::numeric_limits<std::int32_t>::max(), false));
}
// Clamps to 32 bits through _wtoi, even where long is 64 bits wide.
long _wtol(const WCHAR* s) { return long(_wtoi(s)); }
__int64 _wtoi64(const WCHAR* s) {
  return ParseInt<WCHAR>(s, nullptr, 10, std::numeric_limits<std::int64_t>::min(),
                         std::numeric_limits<std::int64_t>::max(), false);
}
double _wtof(const WCHAR* s) { return ParseDouble<WCHAR>(s, nullptr); }

double wcstod(const WCHAR* s, WCHAR** end) {
  const WCHAR* e = nullptr;
  double v = ParseDouble<WCHAR>(s, &e);
  if (end) *end = const_cast<WCHAR*>(e);
  return v;
}

long wcstol(const WCHAR* s, WCHAR** end, int base) {
  const WCHAR* e = nullptr;
  auto v = ParseInt<WCHAR>(s, &e, base, std::numeric_limits<std::int32_t>::min(),
                           std::numeric_limits<std::int32_t>::max(), false);
  if (end) *end = const_cast<WCHAR*>(e);
  return long(v);
}

unsigned long wcstoul(const WCHAR* s, WCHAR** end, int base) {
  const WCHAR* e = nullptr;
  auto v = ParseInt<WCHAR>(s, &e, base, 0, std::numeric_limits<std::uint32_t>::max(), true);
  if (end) *end = const_cast<WCHAR*>(e);
  return static_cast<unsigned long>(std::uint32_t(v));
}

double StrToDouble(std::string_view s, std::size_t* used) {
  // A view need not end in a NUL, which the parser relies on to stop; the copy supplies one.
  std::string z(s);
  const char* e = nullptr;
  double v = ParseDouble<char>(z.c_str(), &e);
  if (used) *used = std::size_t(e - z.c_str());
  return v;
}
