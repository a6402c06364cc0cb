// One table of texts by numeric id, read from the text-table files of lang/<library>/
// ("id<TAB>text" lines, UTF-8). Lexora and the language libraries of core read their texts with it.
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win/String.h"

class CTextTable {
 public:
  // Reads a table file (a design path below the program folder or an absolute one).
  // On a missing file or a malformed line: false, the table unchanged, and `error`
  // (when given) names the file, the line and the fault.
  bool Load(const CString& path, CString* error = nullptr);
  // The same over bytes already read; `source` names them in the error text.
  bool Parse(std::string_view utf8, const CString& source, CString* error = nullptr);

  // The text of `id`, or null when the table does not hold it.
  const CString* Find(UINT id) const;
  // Every id of the table, ascending.
  std::vector<UINT> Ids() const;
  bool IsEmpty() const { return m_texts.empty(); }
  void Clear() { m_texts.clear(); }

 private:
  std::unordered_map<UINT, CString> m_texts;
};
