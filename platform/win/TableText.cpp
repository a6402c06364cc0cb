/*
 * Reads a table file's bytes, checks UTF-8 and resolves escapes as three independent steps that
 * share no state, so reading a file does not check its encoding.
 */
#include "platform/win/TableText.h"

#include "platform/win/Files.h"

bool IsWellFormedUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int more = 0;
    unsigned cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
    // C0 and C1 could only start overlong forms, so two-byte leads begin at C2 and need no range
    // check below.
    if (c >= 0xC2 && c <= 0xDF)
      more = 1, cp = c & 0x1F;
    else if (c >= 0xE0 && c <= 0xEF)
      more = 2, cp = c & 0x0F;
    else if (c >= 0xF0 && c <= 0xF4)
      more = 3, cp = c & 0x07;
    else
      return false;
    if (i + std::size_t(more) >= s.size()) return false;
    for (int k = 1; k <= more; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + std::size_t(k)]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    // The lead byte alone cannot rule these out: E0 80 80 decodes to 0, ED A0 80 to the surrogate
    // D800.
    if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += std::size_t(more) + 1;
  }
  return true;
}

bool UnescapeTableText(std::string_view in, std::string& out, std::string& why) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out += in[i];
      continue;
    }
    // Stepping onto the escape letter consumes it, so two backslashes and an n give a backslash
    // and an n, not a line break.
    if (++i == in.size()) {
      why = "a backslash ends the text";
      return false;
    }
    switch (in[i]) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case '\\':
        out += '\\';
        break;
      default:
        // On failure `out` keeps the text resolved so far.
        why = std::string("unknown escape \\") + in[i];
        return false;
    }
  }
  return true;
}

bool ReadTableFile(const CString& path, std::string& bytes, CString* error) {
  if (FileExists(path) && ReadWholeFile(path, bytes)) return true;
  if (error) *error = path + u": the file cannot be read";
  return false;
}
