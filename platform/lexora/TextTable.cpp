/*
 * Turns the bytes of a text table into a map from id to text and looks texts up in it. Load reads
 * the file and hands its bytes to Parse, which stops at the first bad line; lookups then work on
 * the finished map.
 */
#include "platform/lexora/TextTable.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "platform/win/TableText.h"

bool CTextTable::Load(const CString& path, CString* error) {
  std::string bytes;
  return ReadTableFile(path, bytes, error) && Parse(bytes, path, error);
}

bool CTextTable::Parse(std::string_view utf8, const CString& source, CString* error) {
  auto fail = [&](int line, const std::string& why) {
    if (error) error->Format(u"%s:%d: %S", source.GetString(), line, why.c_str());
    return false;
  };
  // A leading byte order mark would otherwise become part of the first id and make it fail as a
  // number.
  if (utf8.substr(0, 3) == "\xEF\xBB\xBF") utf8.remove_prefix(3);

  std::unordered_map<UINT, CString> texts;
  std::string text;
  std::string why;
  int lineNo = 0;
  while (!utf8.empty()) {
    // Counted before blank and comment lines are skipped, so errors give the true line of the
    // file.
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
    // from_chars stops at the first character that is not a digit, so "12a" parses as 12 and only
    // the end-pointer test refuses it. A number too large for UINT is refused through `ec`.
    if (idText.empty() || ec != std::errc() || ptr != idText.data() + idText.size())
      return fail(lineNo, "the id is not a decimal number");
    std::string_view body = line.substr(tab + 1);
    if (!IsWellFormedUtf8(body)) return fail(lineNo, "the text is not UTF-8");
    if (!UnescapeTableText(body, text, why)) return fail(lineNo, why);
    if (!texts.emplace(id, CString::FromUtf8(text)).second) return fail(lineNo, "the id appears twice");
  }
  // The new map replaces the old one only after the last line has passed, which keeps the table
  // unchanged on failure.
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
