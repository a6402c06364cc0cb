// HotKeyItem and PeriodItem: one key binding and one K-line period of the user's order, as
// CConfig keeps them; dialogs, menus and the keyboard wizard read them through CConfig.
#pragma once

#include <cstdint>

#include "platform/win/String.h"

// One binding: a command id and its key text ("CTRL+1", "8+ENTER"). The same 124 bytes in
// memory and in the stored list; both texts are zero-terminated.
struct HotKeyItem {
  std::int32_t id = 0;
  char16_t name[20] = {};
  char16_t keys[40] = {};
};
static_assert(sizeof(HotKeyItem) == 124);

// One period of the user's K-line period order; the name follows the interface language.
struct PeriodItem {
  std::int32_t code = 0;
  std::int32_t shown = 0;  // 0 or 1
  CString name;
};
