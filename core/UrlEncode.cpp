/*
 * Encodes byte by byte; text is turned into UTF-8 first, so one character outside ASCII yields
 * several "%XX" groups.
 */
#include "core/UrlEncode.h"

namespace {

bool IsAsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Space, tab, line feed, vertical tab, form feed, carriage return.
bool IsSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::string UrlEncodeBytes(std::string_view bytes) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  // Unsigned, so that bytes from 0x80 up give table indices 0-15: 0xC3 becomes "%C3".
  for (unsigned char c : bytes) {
    if (IsAsciiAlnum(c)) {
      out += char(c);
    } else if (IsSpace(c)) {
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
