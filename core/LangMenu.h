// LoadLangMenu: menus by id in the interface language, from the loaded language library's menu
// table, with the program's own menus answering while no library is loaded. The menu code of
// the subsystems loads its pop-ups here. UI thread only.
#pragma once

#include <string_view>

#include "platform/win/MenuModel.h"

// The menu of `id` from the language library's menu table, or from the program's own menus
// while no library is loaded, as a temporary CMenu that lives as long as the menu (the caller
// destroys the menu, DestroyMenu). Null when there is no such menu.
CMenu* LoadLangMenu(UINT id);
// The same menu as a new handle; what LoadMenu and CMenu::LoadMenu find by id.
HMENU LoadLangMenuHandle(UINT id);

// Adds menus to the program's own menus (a menu table, see resources/lang/README.md, with the
// program's own simplified-Chinese texts); subsystems register theirs at start-up. False, with
// nothing added and `error` set, for a table with a fault or a menu id already registered.
bool RegisterProgramMenus(std::string_view table, const CString& source, CString* error = nullptr);
