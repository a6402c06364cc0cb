/*
 * Converts text between UTF-16 and GBK, UTF-8 or wchar_t, and wraps the byte conversions in the
 * Windows calls that take lengths and buffers. For GBK, ASCII is copied directly and runs of other
 * characters pass through iconv; UTF-8 and wchar_t are handled by hand. The two Windows-shaped
 * calls convert the whole text first, even when asked only for a size, and then check the buffer.
 * There the code page chooses only between UTF-8 and GBK, and the answer of GetACP plays no part.
 */
#include "platform/win/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string_view UpToNul(std::string_view s) {
  auto n = s.find('\0');
  return n == std::string_view::npos ? s : s.substr(0, n);
}
std::u16string_view UpToNul(std::u16string_view s) {
  auto n = s.find(u'\0');
  return n == std::u16string_view::npos ? s : s.substr(0, n);
}

// One pair of iconv descriptors per thread: a descriptor is not thread-safe.
struct GbkCodec {
  iconv_t toGbk = iconv_t(-1);
  iconv_t fromGbk = iconv_t(-1);
  GbkCodec() {
    // iconv implementations differ in the names they know, so GBK is the fallback for CP936.
    // Naming UTF-16LE, not plain UTF-16, fixes the byte order and keeps byte-order marks out of
    // the output.
    toGbk = iconv_open("CP936", "UTF-16LE");
    if (toGbk == iconv_t(-1)) toGbk = iconv_open("GBK", "UTF-16LE");
    fromGbk = iconv_open("UTF-16LE", "CP936");
    if (fromGbk == iconv_t(-1)) fromGbk = iconv_open("UTF-16LE", "GBK");
  }
  ~GbkCodec() {
    if (toGbk != iconv_t(-1)) iconv_close(toGbk);
    if (fromGbk != iconv_t(-1)) iconv_close(fromGbk);
  }
};

GbkCodec& Codec() {
  // Opened at a thread's first non-ASCII GBK run and closed when the thread ends.
  thread_local GbkCodec codec;
  return codec;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::atomic<UINT> g_acpOverride{0};

}  // namespace

namespace {

// `lost` is set when a character had to become '?'.
std::string WideToGbkImpl(std::u16string_view text, bool* lost) {
  text = UpToNul(text);
  std::string out;
  if (text.empty()) return out;
  out.reserve(text.size() * 2);
  // ASCII needs no iconv round trip; only runs of other characters go through it.
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] < 0x80) {
      out += char(text[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < text.size() && text[end] >= 0x80) ++end;
    iconv_t cd = Codec().toGbk;
    // Null buffers reset the conversion state; the descriptor is reused, and an earlier run may
    // have ended in an error.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Little-endian copy of the run.
    std::string in;
    in.reserve((end - i) * 2);
    for (std::size_t k = i; k < end; ++k) {
      in += char(text[k] & 0xFF);
      in += char(text[k] >> 8);
    }
    char* inp = in.data();
    std::size_t inLeft = in.size();
    char buf[256];
    while (inLeft > 0) {
      char* outp = buf;
      std::size_t outLeft = sizeof buf;
      std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
      // Kept even when iconv reports an error, because inp has already moved past the input that
      // produced these bytes.
      out.append(buf, std::size_t(outp - buf));
      if (r == std::size_t(-1)) {
        // E2BIG means only that buf is full; the next round continues from inp with an empty
        // buffer.
        if (errno == E2BIG) continue;
        // Unrepresentable or broken: one '?' for the character, then go on.
        out += '?';
        if (lost) *lost = true;
        // inp now points at the character that failed. A valid surrogate pair is skipped whole, so
        // a character above U+FFFF gives one '?' and not two; a lone surrogate is skipped as a
        // single unit.
        std::size_t skip = 2;
        if (inLeft >= 4) {
          char16_t c = char16_t(std::uint8_t(inp[0]) | (std::uint8_t(inp[1]) << 8));
          char16_t c2 = char16_t(std::uint8_t(inp[2]) | (std::uint8_t(inp[3]) << 8));
          if (IsHighSurrogate(c) && IsLowSurrogate(c2)) skip = 4;
        }
        skip = std::min(skip, inLeft);
        inp += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
      }
    }
    i = end;
  }
  return out;
}

}  // namespace

std::string WideToGbk(std::u16string_view text) { return WideToGbkImpl(text, nullptr); }

bool WideToGbkStrict(std::u16string_view text, std::string* out) {
  bool lost = false;
  std::string bytes = WideToGbkImpl(text, &lost);
  if (out) *out = std::move(bytes);
  return !lost;
}

std::u16string GbkToWide(std::string_view bytes) {
  bytes = UpToNul(bytes);
  std::u16string out;
  if (bytes.empty()) return out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (std::uint8_t(bytes[i]) < 0x80) {
      out += char16_t(bytes[i++]);
      continue;
    }
    // The run of non-ASCII characters; a lead byte takes its trail, which may be ASCII.
    std::size_t end = i;
    while (end < bytes.size() && std::uint8_t(bytes[end]) >= 0x80) {
      std::uint8_t b = std::uint8_t(bytes[end]);
      // For the bytes 81 41 42 the run is 81 41, and 42 goes back to the ASCII branch. Ending the
      // run at 41 would tear the pair apart. A lead byte at the very end of the text counts alone.
      end += (b >= 0x81 && b <= 0xFE && end + 1 < bytes.size()) ? 2 : 1;
    }
    end = std::min(end, bytes.size());
    iconv_t cd = Codec().fromGbk;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    std::string in(bytes.substr(i, end - i));
    char* inp = in.data();
    std::size_t inLeft = in.size();
    char buf[512];
    while (inLeft > 0) {
      char* outp = buf;
      std::size_t outLeft = sizeof buf;
      std::size_t r = iconv(cd, &inp, &inLeft, &outp, &outLeft);
      // iconv writes little-endian units, put together here byte by byte so that the host's order
      // does not matter.
      for (char* q = buf; q + 1 < outp; q += 2)
        out += char16_t(std::uint8_t(q[0]) | (std::uint8_t(q[1]) << 8));
      if (r == std::size_t(-1)) {
        if (errno == E2BIG) continue;
        out += u'?';
        // Drops only the failing byte, so the byte after it is tried again and not lost with it.
        ++inp;
        --inLeft;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
      }
    }
    i = end;
  }
  return out;
}

std::string WideToUtf8(std::u16string_view text) {
  text = UpToNul(text);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(char16_t(c)) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;  // lone surrogate
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // U+4F60 comes out as E4 BD A0: the top 4 bits, then 6, then 6.
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {
void AppendCodePoint(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out += char16_t(c);
  } else {
    // U+1F600 leaves 0xF600: its top ten bits, 0x3D, give D83D, and its low ten, 0x200, give DE00.
    c -= 0x10000;
    out += char16_t(0xD800 + (c >> 10));
    out += char16_t(0xDC00 + (c & 0x3FF));
  }
}
}  // namespace

std::u16string Utf8ToWide(std::string_view bytes) {
  bytes = UpToNul(bytes);
  std::u16string out;
  out.reserve(bytes.size());
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t n = bytes.size(), i = 0;
  while (i < n) {
    std::uint8_t b = p[i];
    if (b < 0x80) {
      out += char16_t(b);
      ++i;
      continue;
    }
    // Decode one sequence; a maximal ill-formed subpart gives one U+FFFD.
    int need = 0;
    char32_t c = 0;
    // The allowed range of the first continuation byte. It is narrowed below after E0 and F0 to
    // refuse overlong forms, after ED to refuse encoded surrogates, and after F4 to stop at
    // U+10FFFF.
    std::uint8_t lo = 0x80, hi = 0xBF;
    // C0 and C1 could only begin overlong forms, so they end in the last branch with stray
    // continuation bytes and values from F5 up.
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2, c = b & 0x0F;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3, c = b & 0x07;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      out += u'\xFFFD';
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool ok = true;
    for (int k = 0; k < need; ++k, ++j) {
      if (j >= n) { ok = false; break; }
      std::uint8_t t = p[j];
      std::uint8_t l = k == 0 ? lo : 0x80, h = k == 0 ? hi : 0xBF;
      if (t < l || t > h) { ok = false; break; }
      c = (c << 6) | (t & 0x3F);
    }
    if (!ok) {
      out += u'\xFFFD';
      // j stands on the byte that did not fit, which is then decoded afresh: E4 BD 41 gives one
      // U+FFFD followed by 'A'.
      i = j;
      continue;
    }
    AppendCodePoint(out, c);
    i = j;
  }
  return out;
}

std::u16string WcharToWide(const wchar_t* text) {
  std::u16string out;
  if (!text) return out;
  for (; *text; ++text) {
    char32_t c = char32_t(*text);
    // Values that are not Unicode characters are replaced before AppendCodePoint, which does no
    // checking of its own.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    AppendCodePoint(out, c);
  }
  return out;
}

std::wstring WideToWchar(std::u16string_view text) {
  text = UpToNul(text);
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (IsHighSurrogate(char16_t(c)) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    out += wchar_t(c);
  }
  return out;
}

int MultiByteToWideChar(UINT codePage, DWORD, const char* src, int srcBytes, WCHAR* dst, int dstChars) {
  if (!src || srcBytes == 0 || srcBytes < -1 || dstChars < 0) return 0;
  bool withNul = srcBytes == -1;
  std::string_view in = withNul ? std::string_view(src) : std::string_view(src, std::size_t(srcBytes));
  std::u16string w = codePage == CP_UTF8 ? Utf8ToWide(in) : GbkToWide(in);
  // The terminator counts only when the source length was -1: "ab" needs 3 with -1 but 2 with a
  // length of 2, and then no NUL is written.
  int need = int(w.size()) + (withNul ? 1 : 0);
  // Answered before dst is looked at, so a size query may pass a null buffer.
  if (dstChars == 0) return need;
  // A buffer that is too small is left untouched, not partly filled.
  if (!dst || dstChars < need) return 0;  // ERROR_INSUFFICIENT_BUFFER
  std::copy(w.begin(), w.end(), dst);
  if (withNul) dst[w.size()] = 0;
  return need;
}

int WideCharToMultiByte(UINT codePage, DWORD, const WCHAR* src, int srcChars, char* dst, int dstBytes,
                        const char*, BOOL* usedDefault) {
  // Cleared ahead of the argument checks, so the caller finds a defined value even after an early
  // return.
  if (usedDefault) *usedDefault = FALSE;
  if (!src || srcChars == 0 || srcChars < -1 || dstBytes < 0) return 0;
  bool withNul = srcChars == -1;
  std::u16string_view in(src, withNul ? std::char_traits<char16_t>::length(src) : std::size_t(srcChars));
  bool lost = false;
  // lost is reported only by the GBK conversion, so it stays false for UTF-8 even when a lone
  // surrogate was replaced.
  std::string b = codePage == CP_UTF8 ? WideToUtf8(in) : WideToGbkImpl(in, &lost);
  if (usedDefault) *usedDefault = lost ? TRUE : FALSE;
  int need = int(b.size()) + (withNul ? 1 : 0);
  if (dstBytes == 0) return need;
  if (!dst || dstBytes < need) return 0;
  std::memcpy(dst, b.data(), b.size());
  if (withNul) dst[b.size()] = 0;
  return need;
}

UINT GetACP() {
  if (UINT o = g_acpOverride.load()) return o;
  const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  for (const char* n : names) {
    const char* v = std::getenv(n);
    // An empty variable counts as unset. The first one with a value decides, even if a later one
    // names a Chinese locale.
    if (!v || !*v) continue;
    std::string_view s(v);
    if (s.starts_with("zh_TW") || s.starts_with("zh_HK")) return 950;
    // Must follow the zh_TW and zh_HK test, since those names also start with "zh".
    if (s.starts_with("zh")) return 936;
    return 1252;
  }
  return 1252;
}

void SetACPForTest(UINT codePage) { g_acpOverride.store(codePage); }
