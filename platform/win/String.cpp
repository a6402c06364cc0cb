/*
 * Implements a printf-style formatter over tagged arguments, and the out-of-line part of CString,
 * a UTF-16 string. Both FormatTo overloads run FormatImpl, which parses a conversion into a Spec,
 * takes the next argument and passes it to a Format function; that function builds the text and
 * EmitPadded adds it to the output. A conversion without a usable argument writes a marker and
 * formatting goes on. CString indexes and lengths count UTF-16 units, and case changes touch ASCII
 * letters only.
 */
#include "platform/win/String.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <ostream>

#include "platform/win/CodePage.h"

namespace {

const char16_t kMarker[] = u"<?>";

char16_t FoldAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

// A null set contains nothing: SpanIncluding then returns an empty string, SpanExcluding the whole
// one, and the trims remove nothing.
bool InSet(char16_t c, const char16_t* set) {
  if (!set) return false;
  for (; *set; ++set)
    if (*set == c) return true;
  return false;
}

// 0x3000 is the ideographic space of Chinese text; the trims without an argument remove it too.
bool IsSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == 0x3000;
}

// ---------------------------------------------------------------------------
// The formatter

struct Spec {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  int precision = -1;
  enum Size { Default, Short, Char, Long, LongLong, Int64, Int32, SizeT, LongDouble, Wide, Narrow } size = Default;
  char16_t type = 0;
};

void Pad(std::u16string& out, int n, char16_t c) {
  if (n > 0) out.append(std::size_t(n), c);
}

// Emits `body` (already holding sign/prefix in `prefix`) with width and flags applied.
void EmitPadded(std::u16string& out, const Spec& sp, std::u16string_view prefix, std::u16string_view body,
                bool zeroAllowed) {
  int len = int(prefix.size() + body.size());
  int fill = sp.width - len;
  if (sp.left) {
    out += prefix;
    out += body;
    Pad(out, fill, u' ');
  } else if (sp.zero && zeroAllowed) {
    // Zeros go between sign and digits: -42 under "%05d" has prefix "-", body "42" and fill 2,
    // giving "-0042".
    out += prefix;
    Pad(out, fill, u'0');
    out += body;
  } else {
    Pad(out, fill, u' ');
    out += prefix;
    out += body;
  }
}

std::u16string Ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

void FormatInteger(std::u16string& out, const Spec& sp, const vfmt::Arg& a) {
  // Take the value at the width the conversion names, as the Windows CRT reads it.
  bool isSigned = sp.type == u'd' || sp.type == u'i';
  std::uint64_t raw = a.kind == vfmt::Arg::Int ? std::uint64_t(a.i) : a.u;
  int bits = 32;
  switch (sp.size) {
    case Spec::Char: bits = 8; break;
    case Spec::Short: bits = 16; break;
    case Spec::LongLong:
    case Spec::Int64: bits = 64; break;
    case Spec::SizeT: bits = int(sizeof(std::size_t) * 8); break;
    // Plain, "l" and "I32" conversions read 32 bits, because long has 32 bits on Windows.
    default: bits = 32; break;
  }
  bool negative = false;
  std::uint64_t mag;
  // Bits above the named width are dropped before the sign is read: 200 under "%hhd" keeps 0xC8
  // and becomes -56. 64 bits skip this, as a shift by 64 is undefined.
  if (bits < 64) raw &= (std::uint64_t(1) << bits) - 1;
  if (isSigned) {
    std::int64_t v;
    if (bits == 64) v = std::int64_t(raw);
    else if (bits == 32) v = std::int32_t(std::uint32_t(raw));
    else if (bits == 16) v = std::int16_t(std::uint16_t(raw));
    else v = std::int8_t(std::uint8_t(raw));
    negative = v < 0;
    // Unsigned subtraction also gives the magnitude of the lowest 64-bit value, where negating v
    // would overflow.
    mag = negative ? std::uint64_t(0) - std::uint64_t(v) : std::uint64_t(v);
  } else {
    mag = raw;
  }
  int base = 10;
  bool upper = false;
  if (sp.type == u'x') base = 16;
  if (sp.type == u'X') base = 16, upper = true;
  if (sp.type == u'o') base = 8;
  char buf[72];
  auto r = std::to_chars(buf, buf + sizeof buf, mag, base);
  std::string digits(buf, r.ptr);
  if (upper) std::transform(digits.begin(), digits.end(), digits.begin(), [](char c) { return char(std::toupper(c)); });
  // Precision is a minimum of digits: 5 under "%.3d" gives "005", and 0 under "%.0d" gives no
  // digit.
  if (sp.precision >= 0) {
    if (sp.precision == 0 && mag == 0) digits.clear();
    if (int(digits.size()) < sp.precision) digits.insert(0, std::size_t(sp.precision) - digits.size(), '0');
  }
  std::string prefix;
  if (isSigned) {
    if (negative) prefix = "-";
    else if (sp.plus) prefix = "+";
    else if (sp.space) prefix = " ";
  }
  // Zero gets no 0x. The octal mark is a leading 0, left out when precision already put one there.
  if (sp.alt && mag != 0) {
    if (base == 16) prefix += upper ? "0X" : "0x";
    if (base == 8 && (digits.empty() || digits[0] != '0')) digits.insert(0, "0");
  }
  // A given precision turns off zero filling: 5 under "%06.3d" is three blanks and "005".
  EmitPadded(out, sp, Ascii(prefix), Ascii(digits), sp.precision < 0);
}

void FormatFloat(std::u16string& out, const Spec& sp, double v) {
  std::string prefix;
  // signbit also sees the sign of -0.0, which a test for v < 0 would miss.
  bool negative = std::signbit(v);
  if (negative) prefix = "-";
  else if (sp.plus) prefix = "+";
  else if (sp.space) prefix = " ";
  double m = std::fabs(v);
  if (std::isnan(m) || std::isinf(m)) {
    std::string body = std::isnan(m) ? "nan" : "inf";
    if (sp.type == u'F' || sp.type == u'E' || sp.type == u'G' || sp.type == u'A')
      std::transform(body.begin(), body.end(), body.begin(), [](char c) { return char(std::toupper(c)); });
    EmitPadded(out, sp, Ascii(prefix), Ascii(body), false);
    return;
  }
  int prec = sp.precision < 0 ? 6 : sp.precision;
  // Room for the longest fixed text: up to 309 digits before the point, the point, and at most 500
  // decimals make 810 characters.
  char buf[1100];
  std::to_chars_result r{};
  char t = char(std::tolower(char(sp.type)));
  switch (t) {
    case 'f': r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::fixed, std::min(prec, 500)); break;
    case 'e': r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::scientific, std::min(prec, 500)); break;
    case 'a':
      r = sp.precision < 0 ? std::to_chars(buf, buf + sizeof buf, m, std::chars_format::hex)
                           : std::to_chars(buf, buf + sizeof buf, m, std::chars_format::hex, std::min(prec, 500));
      break;
    default: {  // g
      int p = prec == 0 ? 1 : std::min(prec, 500);
      if (sp.alt) {
        // "#" keeps trailing zeros: choose the style as %g does, then print it whole.
        int exp = m == 0 ? 0 : int(std::floor(std::log10(m)));
        // The exponent is read from the rounded text because rounding can raise it: 999999.9 to
        // six digits is 1.00000e+06, so exp becomes 6, where the logarithm gives 5.
        char tmp[64];
        auto rr = std::to_chars(tmp, tmp + sizeof tmp, m, std::chars_format::scientific, p - 1);
        std::string_view sv(tmp, rr.ptr);
        auto epos = sv.find('e');
        if (epos != std::string_view::npos) {
          int e2 = 0;
          // from_chars accepts a minus sign but no plus, so a plus is stepped over.
          std::from_chars(sv.data() + epos + 1 + (sv[epos + 1] == '+'), sv.data() + sv.size(), e2);
          exp = e2;
        }
        // 100.0 under "%#g" has p 6 and exp 2, so it is written fixed with 6 - 1 - 2 = 3 decimals:
        // "100.000".
        if (exp < -4 || exp >= p)
          r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::scientific, p - 1);
        else
          r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::fixed, std::max(0, p - 1 - exp));
      } else {
        r = std::to_chars(buf, buf + sizeof buf, m, std::chars_format::general, p);
      }
      break;
    }
  }
  std::string body(buf, r.ptr);
  // "#" asks for a point even without decimals, placed before the exponent: "2e+00" becomes
  // "2.e+00".
  if (sp.alt && body.find('.') == std::string::npos && t != 'a') {
    auto epos = body.find('e');
    body.insert(epos == std::string::npos ? body.size() : epos, ".");
  }
  if (t == 'a') body.insert(0, "0x"), prefix += "";
  if (std::isupper(char(sp.type)))
    std::transform(body.begin(), body.end(), body.begin(), [](char c) { return char(std::toupper(c)); });
  EmitPadded(out, sp, Ascii(prefix), Ascii(body), true);
}

// For text, precision is a maximum: "%.3s" cuts "abcdef" to "abc", and the width is filled after
// the cut.
void FormatText(std::u16string& out, const Spec& sp, std::u16string_view text) {
  if (sp.precision >= 0 && int(text.size()) > sp.precision) text = text.substr(0, std::size_t(sp.precision));
  EmitPadded(out, sp, u"", text, false);
}

// The argument's kind, not the conversion letter or size prefix, decides how text is read, so "%s"
// and "%S" both take wide and narrow strings. ok becomes false for arguments that are not text.
std::u16string ArgAsText(const vfmt::Arg& a, bool& ok) {
  ok = true;
  switch (a.kind) {
    case vfmt::Arg::WStr:
      if (!a.ws) return u"(null)";
      // A negative len marks NUL-terminated text; otherwise exactly len units are read and no
      // terminator is needed.
      return a.len >= 0 ? std::u16string(a.ws, std::size_t(a.len)) : std::u16string(a.ws);
    case vfmt::Arg::W32Str:
      return a.w32 ? WcharToWide(a.w32) : u"(null)";
    case vfmt::Arg::NStr:
      if (!a.ns) return u"(null)";
      // Narrow arguments are decoded as GBK, unlike the CString constructors from char, which take
      // UTF-8.
      return a.len >= 0 ? GbkToWide(std::string_view(a.ns, std::size_t(a.len))) : GbkToWide(a.ns);
    case vfmt::Arg::Ptr:
      if (!a.p) return u"(null)";
      break;
    default:
      break;
  }
  ok = false;
  return {};
}

// Walks fmt once, copying literal runs and replacing conversions. A null fmt adds nothing, and
// arguments left over at the end are ignored.
template <class Ch>
void FormatImpl(std::u16string& out, const Ch* fmt, const vfmt::Arg* args, std::size_t count) {
  if (!fmt) return;
  std::size_t next = 0;
  // Returns null once the arguments are used up, so a format with too many conversions writes
  // markers and does not read past args.
  auto take = [&]() -> const vfmt::Arg* { return next < count ? &args[next++] : nullptr; };
  auto lit = [&](const Ch* from, const Ch* to) {
    for (const Ch* q = from; q < to; ++q) {
      // A 4-byte wchar_t holds whole code points, so large ones are split: 0x1F600 less 0x10000 is
      // 0xF600, whose upper bits give 0xD83D and lower ten 0xDE00.
      if constexpr (sizeof(Ch) == 4) {
        char32_t c = char32_t(*q);
        if (c >= 0x10000 && c <= 0x10FFFF) {
          c -= 0x10000;
          out += char16_t(0xD800 + (c >> 10));
          out += char16_t(0xDC00 + (c & 0x3FF));
          continue;
        }
      }
      out += char16_t(*q);
    }
  };
  const Ch* p = fmt;
  while (*p) {
    if (*p != Ch('%')) {
      const Ch* s = p;
      while (*p && *p != Ch('%')) ++p;
      lit(s, p);
      continue;
    }
    const Ch* start = p++;
    if (*p == Ch('%')) {
      out += u'%';
      ++p;
      continue;
    }
    Spec sp;
    // Flags may repeat and come in any order. A 0 is a flag only before the width: "%010d" is flag
    // 0, width 10.
    for (;; ++p) {
      if (*p == Ch('-')) sp.left = true;
      else if (*p == Ch('+')) sp.plus = true;
      else if (*p == Ch(' ')) sp.space = true;
      else if (*p == Ch('#')) sp.alt = true;
      else if (*p == Ch('0')) sp.zero = true;
      else break;
    }
    bool badArg = false;
    if (*p == Ch('*')) {
      ++p;
      const vfmt::Arg* a = take();
      if (a && (a->kind == vfmt::Arg::Int || a->kind == vfmt::Arg::UInt)) {
        int w = int(a->kind == vfmt::Arg::Int ? a->i : std::int64_t(a->u));
        if (w < 0) sp.left = true, w = -w;
        // The cap bounds the padding one conversion can add; for widths written as digits it also
        // keeps the multiplication by 10 within an int.
        sp.width = std::min(w, 100000);
      } else {
        badArg = true;
      }
    } else {
      while (*p >= Ch('0') && *p <= Ch('9')) sp.width = std::min(sp.width * 10 + int(*p++ - Ch('0')), 100000);
    }
    if (*p == Ch('.')) {
      ++p;
      sp.precision = 0;
      if (*p == Ch('*')) {
        ++p;
        const vfmt::Arg* a = take();
        if (a && (a->kind == vfmt::Arg::Int || a->kind == vfmt::Arg::UInt)) {
          int v = int(a->kind == vfmt::Arg::Int ? a->i : std::int64_t(a->u));
          // A negative precision from the argument counts as none given.
          sp.precision = v < 0 ? -1 : std::min(v, 100000);
        } else {
          badArg = true;
        }
      } else {
        while (*p >= Ch('0') && *p <= Ch('9')) sp.precision = std::min(sp.precision * 10 + int(*p++ - Ch('0')), 100000);
      }
    }
    // Size prefixes of the Windows CRT.
    if (*p == Ch('h')) {
      ++p;
      sp.size = Spec::Short;
      if (*p == Ch('h')) ++p, sp.size = Spec::Char;
    } else if (*p == Ch('l')) {
      ++p;
      sp.size = Spec::Long;
      if (*p == Ch('l')) ++p, sp.size = Spec::LongLong;
    } else if (*p == Ch('w')) {
      ++p;
      sp.size = Spec::Wide;
    } else if (*p == Ch('L')) {
      ++p;
      sp.size = Spec::LongDouble;
    } else if (*p == Ch('I')) {
      ++p;
      if (p[0] == Ch('6') && p[1] == Ch('4')) p += 2, sp.size = Spec::Int64;
      else if (p[0] == Ch('3') && p[1] == Ch('2')) p += 2, sp.size = Spec::Int32;
      else sp.size = Spec::SizeT;
    } else if (*p == Ch('z') || *p == Ch('t') || *p == Ch('j')) {
      sp.size = *p == Ch('j') ? Spec::Int64 : Spec::SizeT;
      ++p;
    }
    if (!*p) {
      lit(start, p);
      break;
    }
    sp.type = char16_t(*p++);
    if (badArg) {
      // The value behind a failed * is still consumed so that later conversions stay aligned: "%*d
      // %s" with u"x", 5, u"y" gives the marker, a blank and "y". Types % and n take nothing.
      out += kMarker;
      if (sp.type != u'%' && sp.type != u'n') take();
      continue;
    }
    switch (sp.type) {
      case u'd': case u'i': case u'u': case u'o': case u'x': case u'X': {
        const vfmt::Arg* a = take();
        if (!a) { out += kMarker; break; }
        if (a->kind == vfmt::Arg::Int || a->kind == vfmt::Arg::UInt || a->kind == vfmt::Arg::Char16) {
          FormatInteger(out, sp, *a);
        } else if (a->kind == vfmt::Arg::Float) {
          // A number of the other kind still shows its value (truncated), never garbage.
          vfmt::Arg b;
          b.kind = vfmt::Arg::Int;
          b.i = std::isfinite(a->d) ? std::int64_t(a->d) : 0;
          FormatInteger(out, sp, b);
        } else {
          out += kMarker;
        }
        break;
      }
      case u'f': case u'F': case u'e': case u'E': case u'g': case u'G': case u'a': case u'A': {
        const vfmt::Arg* a = take();
        if (!a) { out += kMarker; break; }
        if (a->kind == vfmt::Arg::Float) FormatFloat(out, sp, a->d);
        else if (a->kind == vfmt::Arg::Int) FormatFloat(out, sp, double(a->i));
        else if (a->kind == vfmt::Arg::UInt) FormatFloat(out, sp, double(a->u));
        else out += kMarker;
        break;
      }
      case u'c': case u'C': {
        const vfmt::Arg* a = take();
        if (!a || !(a->kind == vfmt::Arg::Int || a->kind == vfmt::Arg::UInt || a->kind == vfmt::Arg::Char16)) {
          out += kMarker;
          break;
        }
        std::uint64_t v = a->kind == vfmt::Arg::Int ? std::uint64_t(a->i) : a->u;
        // "%hc", and "%C" without l or w, mean one narrow byte: below 0x80 it is the character
        // itself, above that it is decoded alone as GBK, with a question mark if nothing comes
        // back.
        bool narrow = (sp.type == u'C' && sp.size != Spec::Long && sp.size != Spec::Wide) || sp.size == Spec::Short;
        std::u16string ch;
        if (narrow) {
          char b = char(v & 0xFF);
          ch = (std::uint8_t(b) < 0x80) ? std::u16string(1, char16_t(b)) : GbkToWide(std::string(1, b));
          if (ch.empty()) ch = u"?";
        } else {
          ch = std::u16string(1, char16_t(v & 0xFFFF));
        }
        // Only alignment and width carry over; a precision of 0 would otherwise cut the character
        // away.
        FormatText(out, Spec{sp.left, false, false, false, false, sp.width, -1, Spec::Default, u'c'}, ch);
        break;
      }
      case u's': case u'S': case u'Z': {
        const vfmt::Arg* a = take();
        bool ok = false;
        std::u16string text = a ? ArgAsText(*a, ok) : std::u16string();
        if (!ok) { out += kMarker; break; }
        FormatText(out, sp, text);
        break;
      }
      case u'p': {
        const vfmt::Arg* a = take();
        if (!a || !(a->kind == vfmt::Arg::Ptr || a->kind == vfmt::Arg::WStr || a->kind == vfmt::Arg::NStr ||
                    a->kind == vfmt::Arg::W32Str)) {
          out += kMarker;
          break;
        }
        char buf[32];
        auto r = std::to_chars(buf, buf + sizeof buf, std::uintptr_t(a->p), 16);
        std::string hex(buf, r.ptr);
        std::transform(hex.begin(), hex.end(), hex.begin(), [](char c) { return char(std::toupper(c)); });
        // Two hex digits per byte give pointers one length: 0x1A2B becomes "0000000000001A2B"
        // where they have 8 bytes.
        if (hex.size() < sizeof(void*) * 2) hex.insert(0, sizeof(void*) * 2 - hex.size(), '0');
        FormatText(out, Spec{sp.left, false, false, false, false, sp.width, -1, Spec::Default, u'p'}, Ascii(hex));
        break;
      }
      case u'n':
        // Never supported: writing through an argument is how format strings get abused.
        out += kMarker;
        break;
      // No argument is consumed, so the next conversion takes the one that follows in the list.
      default:
        // An unknown conversion is shown as written.
        lit(start, p);
        break;
    }
  }
}

// Shared by all strings and atomic, so one thread may set it while another loads.
std::atomic<CString::StringLoader> g_stringLoader{nullptr};

}  // namespace

namespace vfmt {
void FormatTo(std::u16string& out, const char16_t* fmt, const Arg* args, std::size_t count) {
  FormatImpl(out, fmt, args, count);
}
void FormatTo(std::u16string& out, const wchar_t* fmt, const Arg* args, std::size_t count) {
  FormatImpl(out, fmt, args, count);
}
}  // namespace vfmt

// ---------------------------------------------------------------------------
// CString

CString::CString(const wchar_t* s) : s_(WcharToWide(s)) {}
CString::CString(const char* utf8) : s_(utf8 ? Utf8ToWide(utf8) : std::u16string()) {}
CString::CString(const std::string& utf8) : s_(Utf8ToWide(utf8)) {}
CString CString::FromUtf8(std::string_view utf8) { return CString(Utf8ToWide(utf8)); }
std::string CString::ToUtf8() const { return WideToUtf8(s_); }

// Grows the string to at least minLength, filling with NULs, and never shrinks it. GetLength
// counts the grown size until ReleaseBuffer cuts it, so call that after writing. The pointer is
// good only until the string next changes size.
char16_t* CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) s_.resize(std::size_t(minLength));
  return s_.data();
}

// The length set here is final, so no ReleaseBuffer is needed; a negative one counts as 0.
char16_t* CString::GetBufferSetLength(int length) {
  s_.resize(std::size_t(std::max(length, 0)));
  return s_.data();
}

// A negative newLength keeps the text before the first NUL: after GetBuffer(260) on an empty
// string and writing u"abc", 3 characters remain. A length beyond the current size is ignored.
void CString::ReleaseBuffer(int newLength) {
  if (newLength < 0) {
    auto n = s_.find(u'\0');
    if (n != std::u16string::npos) s_.resize(n);
  } else if (std::size_t(newLength) <= s_.size()) {
    s_.resize(std::size_t(newLength));
  }
}

// Orders by UTF-16 unit, not by a language's sorting rules; null compares as an empty string.
int CString::Compare(const char16_t* s) const {
  int c = s_.compare(s ? s : u"");
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// When the common part is equal apart from ASCII case, the shorter string sorts first: "abc"
// against u"ABCD" gives -1.
int CString::CompareNoCase(const char16_t* s) const {
  std::u16string_view b(s ? s : u"");
  std::size_t n = std::min(s_.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    char16_t x = FoldAscii(s_[i]), y = FoldAscii(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return s_.size() == b.size() ? 0 : (s_.size() < b.size() ? -1 : 1);
}

CString CString::Left(int n) const { return CString(s_.substr(0, std::size_t(std::clamp(n, 0, GetLength())))); }

CString CString::Right(int n) const {
  n = std::clamp(n, 0, GetLength());
  return CString(s_.substr(s_.size() - std::size_t(n)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // A negative first becomes 0 without shortening count, so Mid(-2, 3) returns the first three
  // characters.
  first = std::max(first, 0);
  count = std::max(count, 0);
  if (first >= GetLength()) return CString();
  // Comparing count with what is left avoids the sum first + count, which could overflow.
  return CString(s_.substr(std::size_t(first), std::size_t(std::min(count, GetLength() - first))));
}

CString CString::SpanIncluding(const char16_t* set) const {
  std::size_t i = 0;
  while (i < s_.size() && InSet(s_[i], set)) ++i;
  return CString(s_.substr(0, i));
}

CString CString::SpanExcluding(const char16_t* set) const {
  std::size_t i = 0;
  while (i < s_.size() && !InSet(s_[i], set)) ++i;
  return CString(s_.substr(0, i));
}

// start is the caller's cursor: begin with 0 and go on until it is -1. Runs of delimiters give no
// empty tokens: "a,,b" returns "a" with start 2, "b" with start 4, then an empty string with start
// -1. The last token does not set -1 itself.
CString CString::Tokenize(const char16_t* delims, int& start) const {
  if (start < 0) return CString();
  std::size_t i = std::size_t(start);
  while (i < s_.size() && InSet(s_[i], delims)) ++i;
  if (i >= s_.size()) {
    start = -1;
    return CString();
  }
  std::size_t j = i;
  while (j < s_.size() && !InSet(s_[j], delims)) ++j;
  start = int(j < s_.size() ? j + 1 : j);
  return CString(s_.substr(i, j - i));
}

int CString::Find(char16_t ch, int start) const {
  if (start < 0 || start >= GetLength()) return -1;
  auto n = s_.find(ch, std::size_t(start));
  return n == std::u16string::npos ? -1 : int(n);
}

int CString::Find(const char16_t* sub, int start) const {
  // Unlike the character form, start may equal the length: Find(u"", 3) on "abc" gives 3.
  if (!sub || start < 0 || start > GetLength()) return -1;
  auto n = s_.find(sub, std::size_t(start));
  return n == std::u16string::npos ? -1 : int(n);
}

int CString::ReverseFind(char16_t ch) const {
  auto n = s_.rfind(ch);
  return n == std::u16string::npos ? -1 : int(n);
}

int CString::FindOneOf(const char16_t* set) const {
  for (std::size_t i = 0; i < s_.size(); ++i)
    if (InSet(s_[i], set)) return int(i);
  return -1;
}

int CString::Replace(char16_t from, char16_t to) {
  int n = 0;
  for (auto& c : s_)
    if (c == from) c = to, ++n;
  return n;
}

// Searches the old text while building a new one, so replacements are not searched again and "a"
// to "aa" ends. s_ stays unchanged until the swap, so from and to may point into this string.
int CString::Replace(const char16_t* from, const char16_t* to) {
  // An empty from would match without moving i forward, and the loop would not end.
  if (!from || !*from) return 0;
  std::u16string_view f(from), t(to ? to : u"");
  int n = 0;
  std::u16string out;
  std::size_t i = 0;
  for (;;) {
    auto k = s_.find(f, i);
    if (k == std::u16string::npos) break;
    out.append(s_, i, k - i);
    out += t;
    i = k + f.size();
    ++n;
  }
  if (n) {
    out.append(s_, i, std::u16string::npos);
    s_.swap(out);
  }
  return n;
}

int CString::Remove(char16_t ch) {
  auto before = s_.size();
  s_.erase(std::remove(s_.begin(), s_.end(), ch), s_.end());
  return int(before - s_.size());
}

// An index outside the string is moved to its nearer end; the result is the new length.
int CString::Insert(int index, char16_t ch) {
  index = std::clamp(index, 0, GetLength());
  s_.insert(std::size_t(index), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const char16_t* s) {
  index = std::clamp(index, 0, GetLength());
  if (s) s_.insert(std::size_t(index), s);
  return GetLength();
}

// A count past the end removes up to the end, and one of 0 or less changes nothing. Returns the
// remaining length.
int CString::Delete(int index, int count) {
  if (index < 0) index = 0;
  if (count > 0 && index < GetLength()) s_.erase(std::size_t(index), std::size_t(count));
  return GetLength();
}

CString& CString::TrimLeft() {
  std::size_t i = 0;
  while (i < s_.size() && IsSpace(s_[i])) ++i;
  s_.erase(0, i);
  return *this;
}
CString& CString::TrimLeft(char16_t ch) {
  std::size_t i = 0;
  while (i < s_.size() && s_[i] == ch) ++i;
  s_.erase(0, i);
  return *this;
}
CString& CString::TrimLeft(const char16_t* set) {
  std::size_t i = 0;
  while (i < s_.size() && InSet(s_[i], set)) ++i;
  s_.erase(0, i);
  return *this;
}
CString& CString::TrimRight() {
  while (!s_.empty() && IsSpace(s_.back())) s_.pop_back();
  return *this;
}
CString& CString::TrimRight(char16_t ch) {
  while (!s_.empty() && s_.back() == ch) s_.pop_back();
  return *this;
}
CString& CString::TrimRight(const char16_t* set) {
  while (!s_.empty() && InSet(s_.back(), set)) s_.pop_back();
  return *this;
}
// Trimming the right end first leaves TrimLeft fewer characters to move.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char16_t ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const char16_t* set) { return TrimRight(set).TrimLeft(set); }

CString& CString::MakeUpper() {
  for (auto& c : s_)
    if (c >= u'a' && c <= u'z') c = char16_t(c - 32);
  return *this;
}
CString& CString::MakeLower() {
  for (auto& c : s_) c = FoldAscii(c);
  return *this;
}
CString& CString::MakeReverse() {
  std::reverse(s_.begin(), s_.end());
  return *this;
}

BOOL CString::LoadString(UINT id) {
  // Read once, so the pointer tested is the one called even if another thread replaces it
  // meanwhile.
  StringLoader loader = g_stringLoader.load();
  *this = loader ? loader(id) : CString();
  // FALSE covers both a loader that is not set and one that returned empty text.
  return IsEmpty() ? FALSE : TRUE;
}

void CString::SetStringLoader(StringLoader loader) { g_stringLoader.store(loader); }

CString operator+(const CString& a, const CString& b) { return CString(a.Str() + b.Str()); }
CString operator+(const CString& a, const char16_t* b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const char16_t* a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
// The CString constructor converts the wchar_t text to UTF-16 before the two are joined.
CString operator+(const CString& a, const wchar_t* b) { return a + CString(b); }
CString operator+(const wchar_t* a, const CString& b) { return CString(a) + b; }
CString operator+(const CString& a, char16_t b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(char16_t a, const CString& b) { return CString(a) + b; }

// GoogleTest finds this function by argument-dependent lookup and uses it to show the string in
// failure messages.
void PrintTo(const CString& s, std::ostream* os) { *os << '"' << s.ToUtf8() << '"'; }
std::ostream& operator<<(std::ostream& os, const CString& s) { return os << s.ToUtf8(); }

// Counts UTF-16 units before the NUL; a null pointer counts as 0.
std::size_t WStrLen(const char16_t* s) { return s ? std::char_traits<char16_t>::length(s) : 0; }
