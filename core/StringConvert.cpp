/*
 * Converts text between GBK or UTF-8 bytes and wide strings, and turns raw bytes into a CRC-32
 * checksum or padded Base64 text. The checksum reads a table built at compile time; the bounded
 * Base64 overload gets the size from the unbounded one before letting it write.
 */
#include "core/StringConvert.h"

#include <array>

#include "platform/win/CodePage.h"

CString StdStringToCString(const std::string& ansi) { return CString(GbkToWide(ansi)); }

std::string CStringToStdString(const CString& text) { return WideToGbk(text.Str()); }

CString Utf8ToCString(const char* utf8) { return utf8 ? CString(Utf8ToWide(utf8)) : CString(); }

namespace {
constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    // Eight shifts, lowest bit first, fold a whole byte into one entry, so Crc32 needs one lookup
    // per byte.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}
constexpr auto kCrcTable = MakeCrcTable();
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}  // namespace

std::uint32_t Crc32(const void* data, unsigned length) {
  if (!data || length == 0) return 0;
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned i = 0; i < length; ++i) c = kCrcTable[(c ^ p[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

int Base64Encode(const void* data, int length, char16_t* out) {
  if (!data || length < 0) return -1;
  // 64-bit arithmetic keeps length + 2 from overflowing; 4 bytes give (4 + 2) / 3 * 4 = 8
  // characters.
  long long wide = (static_cast<long long>(length) + 2) / 3 * 4;
  if (wide >= 0x7FFFFFFF) return -1;
  int count = int(wide);
  if (!out) return count;
  const auto* p = static_cast<const std::uint8_t*>(data);
  int o = 0;
  for (int i = 0; i < length; i += 3) {
    std::uint32_t b = std::uint32_t(p[i]) << 16;
    int left = length - i;
    if (left > 1) b |= std::uint32_t(p[i + 1]) << 8;
    if (left > 2) b |= p[i + 2];
    out[o++] = char16_t(kAlphabet[(b >> 18) & 63]);
    out[o++] = char16_t(kAlphabet[(b >> 12) & 63]);
    out[o++] = left > 1 ? char16_t(kAlphabet[(b >> 6) & 63]) : u'=';
    out[o++] = left > 2 ? char16_t(kAlphabet[b & 63]) : u'=';
  }
  out[o] = 0;
  return count;
}

int Base64Encode(const void* data, int length, char16_t* out, int capacity) {
  int count = Base64Encode(data, length, nullptr);
  if (count < 0) return -1;
  if (!out) return count;
  // The returned count leaves out the terminating zero, so 3 bytes return 4 but need a capacity of
  // 5.
  if (capacity < count + 1) return -1;
  return Base64Encode(data, length, out);
}
