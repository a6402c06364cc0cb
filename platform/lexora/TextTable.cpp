#include "platform/lexora/TextTable.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/win/Files.h"

namespace {

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsUtf8(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int more = 0;
    unsigned cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    }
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
    if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += std::size_t(more) + 1;
  }
  return true;
}

// The text part of a line with its escapes resolved; false on an unknown escape.
bool Unescape(std::string_view in, std::string& out, std::string& why) {
  out.clear();
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (in[i] != '\\') {
      out += in[i];
      continue;
    }
    if (++i == in.size()) {
      why = "a backslash ends the line";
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
        why = std::string("unknown escape \\") + in[i];
        return false;
    }
  }
  return true;
}

}  // namespace

bool CTextTable::Load(const CString& path, CString* error) {
  std::string bytes;
  if (!FileExists(path) || !ReadWholeFile(path, bytes)) {
    if (error) *error = path + u": the file cannot be read";
    return false;
  }
  return Parse(bytes, path, error);
}

bool CTextTable::Parse(std::string_view utf8, const CString& source, CString* error) {
  auto fail = [&](int line, const std::string& why) {
    if (error) error->Format(u"%s:%d: %S", source.GetString(), line, why.c_str());
    return false;
  };
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);

  std::unordered_map<UINT, CString> texts;
  std::string text;
  std::string why;
  int lineNo = 0;
  while (!utf8.empty()) {
    ++lineNo;
    std::size_t end = utf8.find('\n');
    std::string_view line = utf8.substr(0, end);
    utf8.remove_prefix(end == std::string_view::npos ? utf8.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;

    std::size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return fail(lineNo, "no tab between the id and the text");
    std::string_view idText = line.substr(0, tab);
    UINT id = 0;
    auto [ptr, ec] = std::from_chars(idText.data(), idText.data() + idText.size(), id);
    if (idText.empty() || ec != std::errc() || ptr != idText.data() + idText.size())
      return fail(lineNo, "the id is not a decimal number");
    std::string_view body = line.substr(tab + 1);
    if (!IsUtf8(body)) return fail(lineNo, "the text is not UTF-8");
    if (!Unescape(body, text, why)) return fail(lineNo, why);
    if (!texts.emplace(id, CString::FromUtf8(text)).second) return fail(lineNo, "the id appears twice");
  }
  m_texts.swap(texts);
  return true;
}

const CString* CTextTable::Find(UINT id) const {
  auto it = m_texts.find(id);
  return it == m_texts.end() ? nullptr : &it->second;
}

std::vector<UINT> CTextTable::Ids() const {
  std::vector<UINT> ids;
  ids.reserve(m_texts.size());
  for (const auto& entry : m_texts) ids.push_back(entry.first);
  std::sort(ids.begin(), ids.end());
  return ids;
}
