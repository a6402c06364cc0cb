// CLangLibrary: one loaded language library, lang/langGB, lang/langBig5 or lang/langEn below
// the program folder, with its string table and menu table. CLangPublic holds the current one;
// menu code loads menus by id from it (LoadLangMenu).
#pragma once

#include <memory>

#include "platform/lexora/TextTable.h"
#include "platform/win/MenuTable.h"
#include "platform/win/String.h"

class CLangLibrary {
 public:
  // The library of a language (0, 1, 2): its folder must exist, its string table
  // (strings.txt) must read without fault, and so must its menu table (menus.txt) when it has
  // one. Null, with `error` set, otherwise.
  static std::unique_ptr<CLangLibrary> Load(int language, CString* error = nullptr);

  int Language() const { return m_nLanguage; }
  // The library's folder, ending with "/".
  const CString& Folder() const { return m_strFolder; }
  // The string-table text of `id`, or null when the table does not hold it.
  const CString* FindString(UINT id) const { return m_strings.Find(id); }
  // The library's menus; empty when it has no menu table.
  const CMenuTable& Menus() const { return m_menus; }

 private:
  CLangLibrary() = default;

  int m_nLanguage = 0;
  CString m_strFolder;
  CTextTable m_strings;
  CMenuTable m_menus;
};
