// CMenuTable: menus by id read from a menu table (menus.txt of a language library, or the
// program's own menus); LoadMenu builds a new menu model from it. Used by the language
// menus of core and by tests.
#pragma once

#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win/MenuModel.h"

// Format (UTF-8, LF or CRLF; described in resources/lang/README.md): one entry per line,
// fields separated by tabs, leading blanks ignored, "#" lines and empty lines skipped.
//   menu <id>                 opens menu <id>
//   popup <text> [flags]      opens a sub-menu entry
//   item <id> <text> [flags]  a command (ids 1-65535)
//   separator
//   end                       closes the innermost popup or menu
// Flags: "checked", "grayed", or both joined by ",". Texts use the escapes \t (before the
// accelerator), \n and \\.
class CMenuTable {
 public:
  // Reads a table file (a design path below the program folder or an absolute one). On a
  // missing file or a fault: false, the table unchanged, and `error` names the file, line and fault.
  bool Load(const CString& path, CString* error = nullptr);
  // The same over bytes already read; `source` names them in the error text.
  bool Parse(std::string_view utf8, const CString& source, CString* error = nullptr);

  bool Has(UINT id) const { return m_menus.count(id) != 0; }
  // Every menu id of the table, ascending.
  std::vector<UINT> Ids() const;
  bool IsEmpty() const { return m_menus.empty(); }
  // A new menu of the id (the caller destroys it); null when the table has no such menu.
  HMENU LoadMenu(UINT id) const;

 private:
  struct Entry {
    enum Kind { kItem, kSeparator, kPopup } kind = kItem;
    UINT id = 0;
    CString text;
    UINT flags = 0;  // MF_CHECKED, MF_GRAYED
    std::vector<Entry> children;  // kPopup
  };
  static void Build(HMENU menu, const std::vector<Entry>& entries);

  std::unordered_map<UINT, std::vector<Entry>> m_menus;
};
