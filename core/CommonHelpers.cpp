/*
 * Rounds and compares prices at a given number of decimals, and turns text into digest or
 * URL-encoded form. Both price tests rest on CompareRounded, which judges two prices as the floats
 * their printed decimals give. Only TakePriceDigits keeps state between calls: a locked set of
 * what it has already logged.
 */
#include "core/CommonHelpers.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "core/Log.h"
#include "core/Md5.h"
#include "core/StringConvert.h"
#include "platform/win/Paths.h"

CString GetAppDirectory() {
  CString folder = GetProgramFolder();
  if (folder.IsEmpty() || folder[folder.GetLength() - 1] != u'/') folder += u'/';
  return folder;
}

int TakePriceDigits(int digits, const CString& product) {
  const int taken = std::clamp(digits, 0, kMaxPriceDigits);
  if (taken == digits) return taken;
  static std::mutex lock;
  static std::set<std::u16string> said;
  bool first = false;
  {
    std::lock_guard guard(lock);
    // insert reports true only for a new entry. The separator keeps product "A1" with 2 digits
    // apart from "A" with 12.
    first = said.insert(product.Str() + u'\x1f' + FormatString(u"%d", digits).Str()).second;
  }
  if (first) WriteLog(1, u"product %s: %d price decimals from the broker taken as %d", product, digits, taken);
  return taken;
}

int DecimalsAFloatCarries(double price) {
  constexpr int kFloatSignificant = 7;
  const double size = std::fabs(price);
  int whole = 1;
  // For 2350.35 the bounds 10, 100 and 1000 are passed, so whole is 4 and 3 decimals remain.
  for (double bound = 10; size >= bound && whole < kFloatSignificant; bound *= 10) ++whole;
  return std::min(kFloatSignificant - whole, kMaxPriceDigits);
}

float RoundFloat(int digits, float value) {
  // Beyond this a float's fixed-point form gains only zeros.
  const int precision = std::clamp(digits, 0, 160);
  // The 64 spare characters hold the sign, the point and the up to 39 whole digits of a float.
  std::vector<char> text(std::size_t(precision) + 64);
  const auto done = std::to_chars(text.data(), text.data() + text.size(), double(value),
                                  std::chars_format::fixed, precision);
  if (done.ec != std::errc()) return value;
  double parsed = 0;
  const auto read = std::from_chars(text.data(), done.ptr, parsed);
  if (read.ec != std::errc()) {
    // Only out-of-range text fails here; the rounded value keeps the original's size.
    return value;
  }
  return float(parsed);
}

namespace {
int CompareRounded(int digits, double a, double b) {
  digits = std::max(digits, 0);
  const float diff = RoundFloat(digits, float(a)) - RoundFloat(digits, float(b));
  // A tenth of the last decimal's step: at 2 digits, 1.23 and 1.24 differ by about 0.01, well over
  // the tolerance of 0.001, while 1.231 and 1.234 both round to 1.23 and count as equal.
  const double tolerance = digits == 0 ? 0.1 : std::pow(10.0, -(digits + 1));
  if (double(diff) > tolerance) return 1;
  if (double(diff) < -tolerance) return -1;
  return 0;
}
}  // namespace

int ComparePrices(int digits, double a, double b) { return CompareRounded(digits, a, b); }

bool IsPriceChanged(int digits, double price, double upper, double lower) {
  return CompareRounded(digits, upper, price) != -1 && CompareRounded(digits, price, lower) != -1;
}

std::string Md5DigestText(const void* data, unsigned length) {
  Md5Context ctx;
  Md5Update(ctx, data, length);
  Md5Final(ctx);
  std::string text;
  text.reserve(32);
  for (std::uint8_t b : ctx.digest) {
    // 7 gives "07", 99 gives "99", and 255 becomes 25 and gives "25".
    const unsigned two = b < 100 ? b : b / 10u;
    text += char('0' + two / 10);
    text += char('0' + two % 10);
  }
  return text;
}

CString GetMd5String(const CString& text) {
  const std::string ansi = CStringToStdString(text);
  return StdStringToCString(Md5DigestText(ansi.c_str(), unsigned(std::strlen(ansi.c_str()))));
}

std::string UrlEncodeBytes(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  // Unsigned, so that bytes from 0x80 up give valid indexes into kHex: 0xE4 becomes "%E4".
  for (unsigned char c : bytes) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      out += char(c);
    } else if (c == ' ' || (c >= '\t' && c <= '\r')) {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string UrlEncodeUtf8(const CString& text) { return UrlEncodeBytes(text.ToUtf8()); }
