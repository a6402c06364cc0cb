/*
 * Finds menus by id in one of two places, the loaded language library or the tables the program
 * registered itself. Registration keeps ids unique across those tables, so the order in which they
 * are searched does not change the result.
 */
#include "core/LangMenu.h"

#include <vector>

#include "core/LangPublic.h"
#include "platform/win/MenuTable.h"

namespace {

// The program's own menus, one table per registration. Never destroyed: menus may be loaded
// by objects that outlive static destruction.
std::vector<CMenuTable>& ProgramMenus() {
  static auto* tables = new std::vector<CMenuTable>;
  return *tables;
}

}  // namespace

HMENU LoadLangMenuHandle(UINT id) {
  // A loaded library's answer is final: an id it lacks gives null, even when a registered table
  // has that menu.
  if (const CLangLibrary* library = GetLangLibrary()) return library->Menus().LoadMenu(id);
  for (const CMenuTable& table : ProgramMenus())
    if (HMENU menu = table.LoadMenu(id)) return menu;
  return nullptr;
}

CMenu* LoadLangMenu(UINT id) { return CMenu::FromHandle(LoadLangMenuHandle(id)); }

bool RegisterProgramMenus(std::string_view table, const CString& source, CString* error) {
  CMenuTable added;
  if (!added.Parse(table, source, error)) return false;
  // Every id is checked before the table is added, so a clash on the last one still leaves the
  // registered tables unchanged.
  for (UINT id : added.Ids()) {
    for (const CMenuTable& known : ProgramMenus()) {
      if (known.Has(id)) {
        if (error) error->Format(u"%s: menu %u is already one of the program's menus", source.GetString(), id);
        return false;
      }
    }
  }
  ProgramMenus().push_back(std::move(added));
  return true;
}
