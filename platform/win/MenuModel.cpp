/*
 * Keeps menus in one table from handle to entries, with no window system behind it. Handles are
 * counter values, not addresses, so a stale one is simply not found. Operations on an entry find
 * it through Locate, by position or by command id, and new entries are built by MakeItem, which
 * refuses loops. A menu owns its sub-menus: destroying or deleting takes them along, while
 * RemoveMenu only unhooks them. The table has no lock, so calls must not overlap between threads.
 */
#include "platform/win/MenuModel.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

// Held through a pointer in the table, so its address survives when the table grows.
struct MenuData {
  std::vector<MenuItem> items;
  CMenu* owner = nullptr;          // the CMenu attached to the handle
  std::unique_ptr<CMenu> wrapper;  // FromHandle's object when none is attached
};

// Never destroyed: menus may still be destroyed by objects that outlive static destruction.
std::unordered_map<HMENU, std::unique_ptr<MenuData>>& Menus() {
  static auto* menus = new std::unordered_map<HMENU, std::unique_ptr<MenuData>>;
  return *menus;
}

// Starts above zero, so a null handle never names a menu, and only goes up: the third menu made
// gets 0x30.
std::uintptr_t g_nextHandle = 0x10;
MenuLoader g_loader;

constexpr UINT kKindBits = MF_POPUP | MF_SEPARATOR | MF_OWNERDRAW;
constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED;

MenuData* DataOf(HMENU menu) {
  auto it = Menus().find(menu);
  return it == Menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu() {
  HMENU handle = reinterpret_cast<HMENU>(g_nextHandle);
  g_nextHandle += 0x10;
  Menus().emplace(handle, std::make_unique<MenuData>());
  return handle;
}

// True when `target` is `from` or lies in one of its sub-menus.
bool Reaches(HMENU from, HMENU target, std::unordered_set<HMENU>& seen) {
  if (from == target) return true;
  // A menu already visited has been searched, so a sub-menu shared by several entries is walked
  // once.
  if (!seen.insert(from).second) return false;
  const MenuData* data = DataOf(from);
  if (!data) return false;
  for (const MenuItem& item : data->items)
    if (item.subMenu && Reaches(item.subMenu, target, seen)) return true;
  return false;
}

// An entry of a menu: the menu that holds it and its index there.
struct Where {
  // Good only until the menu's entries change: an insertion or removal shifts the index, and
  // destroying the menu frees the data.
  HMENU menu;
  MenuData* data;
  std::size_t pos;
  MenuItem& Item() const { return data->items[pos]; }
};

// Searches depth first: a sub-menu is gone through completely before the entries after it, and the
// first match wins. The result names the menu that really holds the entry, which may lie levels
// below the one asked for.
std::optional<Where> FindCommand(HMENU menu, UINT id, std::unordered_set<HMENU>& seen) {
  MenuData* data = DataOf(menu);
  if (!data || !seen.insert(menu).second) return std::nullopt;
  for (std::size_t i = 0; i < data->items.size(); ++i) {
    const MenuItem& item = data->items[i];
    if (item.flags & MF_POPUP) {
      if (auto found = FindCommand(item.subMenu, id, seen)) return found;
    } else if (!(item.flags & MF_SEPARATOR) && item.id == id) {
      return Where{menu, data, i};
    }
  }
  return std::nullopt;
}

// The entry an operation names: by position in `menu`, or by command anywhere below it.
std::optional<Where> Locate(HMENU menu, UINT position, UINT flags) {
  MenuData* data = DataOf(menu);
  if (!data) return std::nullopt;
  // Position looks at this menu alone; sub-menus are searched only for a command id.
  if (flags & MF_BYPOSITION) {
    if (position >= data->items.size()) return std::nullopt;
    return Where{menu, data, position};
  }
  std::unordered_set<HMENU> seen;
  return FindCommand(menu, position, seen);
}

// The entry the flags describe, for insertion into `into`; false for a dead sub-menu or one
// that would make a loop.
bool MakeItem(HMENU into, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem, MenuItem* item) {
  // Only kind and state bits are stored, so a by-position flag meant for the call does not stay in
  // the entry.
  item->flags = flags & (kKindBits | kStateBits);
  item->id = 0;
  item->subMenu = nullptr;
  item->text.Empty();
  item->itemData = 0;
  if (flags & MF_SEPARATOR) {
    // A separator never holds a sub-menu, even when both flags are given; otherwise searches would
    // try to descend into it.
    item->flags &= ~MF_POPUP;
  } else if (flags & MF_POPUP) {
    HMENU sub = reinterpret_cast<HMENU>(idNewItem);
    std::unordered_set<HMENU> seen;
    // Asks whether the new sub-menu already leads to the target. If A holds B, putting A into B is
    // refused because A reaches B; putting a menu into itself is refused at once. The recursion in
    // Destroy and the searches rely on sub-menus forming no loop.
    if (!DataOf(sub) || Reaches(sub, into, seen)) return false;
    item->subMenu = sub;
  } else {
    item->id = UINT(idNewItem);
  }
  // For an owner-drawn entry the last argument is the caller's own value, kept as a number and not
  // read as text.
  if (flags & MF_OWNERDRAW)
    item->itemData = reinterpret_cast<ULONG_PTR>(newItem);
  else if (!(flags & MF_SEPARATOR) && newItem)
    item->text = newItem;
  return true;
}

// The menu must be live; both callers check that first. The entry is built before the list is
// touched, so a refusal changes nothing.
BOOL Insert(HMENU menu, std::size_t pos, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem) {
  MenuItem item;
  if (!MakeItem(menu, flags, idNewItem, newItem, &item)) return FALSE;
  MenuData* data = DataOf(menu);
  // A position past the end appends instead of failing.
  pos = std::min(pos, data->items.size());
  data->items.insert(data->items.begin() + std::ptrdiff_t(pos), std::move(item));
  return TRUE;
}

void Destroy(HMENU menu) {
  auto it = Menus().find(menu);
  if (it == Menus().end()) return;
  std::unique_ptr<MenuData> data = std::move(it->second);
  // Taken out of the table before the sub-menus are followed, so a second visit to the same handle
  // finds nothing and returns. The data itself lives until this call ends.
  Menus().erase(it);
  if (data->wrapper) data->wrapper->m_hMenu = nullptr;  // a wrapper never destroys
  for (const MenuItem& item : data->items)
    if (item.subMenu) Destroy(item.subMenu);
}

}  // namespace

HMENU CreateMenu() { return NewMenu(); }

HMENU CreatePopupMenu() { return NewMenu(); }

BOOL DestroyMenu(HMENU menu) {
  if (!DataOf(menu)) return FALSE;
  Destroy(menu);
  return TRUE;
}

BOOL IsMenu(HMENU menu) { return DataOf(menu) != nullptr; }

// The pointer refers to the live list: later changes show through it, and it dies with the menu.
const std::vector<MenuItem>* GetMenuItems(HMENU menu) {
  const MenuData* data = DataOf(menu);
  return data ? &data->items : nullptr;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem) {
  MenuData* data = DataOf(menu);
  if (!data) return FALSE;
  return Insert(menu, data->items.size(), flags, idNewItem, newItem);
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem) {
  MenuData* data = DataOf(menu);
  if (!data) return FALSE;
  if (flags & MF_BYPOSITION) return Insert(menu, position, flags, idNewItem, newItem);
  // The new entry goes before the command found, into whichever sub-menu holds it.
  std::optional<Where> at = Locate(menu, position, flags);
  if (!at) return FALSE;
  return Insert(at->menu, at->pos, flags, idNewItem, newItem);
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem) {
  std::optional<Where> at = Locate(menu, position, flags);
  if (!at) return FALSE;
  MenuItem item;
  // Built completely before the old entry is changed, so a failure leaves that entry intact.
  if (!MakeItem(at->menu, flags, idNewItem, newItem, &item)) return FALSE;
  MenuItem& old = at->Item();
  // Only the bitmaps carry over; text, id and state all come from the new arguments, so a check
  // mark is lost unless its flag is passed again.
  item.uncheckedBitmap = old.uncheckedBitmap;
  item.checkedBitmap = old.checkedBitmap;
  HMENU oldSub = old.subMenu;
  old = std::move(item);
  // The replaced sub-menu is destroyed, unless the call passed the same one again to keep it.
  if (oldSub && oldSub != old.subMenu) Destroy(oldSub);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  std::optional<Where> at = Locate(menu, position, flags);
  if (!at) return FALSE;
  // Saved first, because the entry holding it is gone after the erase.
  HMENU sub = at->Item().subMenu;
  at->data->items.erase(at->data->items.begin() + std::ptrdiff_t(at->pos));
  if (sub) Destroy(sub);
  return TRUE;
}

// A sub-menu of the entry stays alive, and from here on the caller has to destroy it or attach it
// elsewhere.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  std::optional<Where> at = Locate(menu, position, flags);
  if (!at) return FALSE;
  at->data->items.erase(at->data->items.begin() + std::ptrdiff_t(at->pos));
  return TRUE;
}

DWORD CheckMenuItem(HMENU menu, UINT idCheckItem, UINT check) {
  // The same argument carries both the way to look up the entry and its new state.
  std::optional<Where> at = Locate(menu, idCheckItem, check);
  if (!at) return kNoMenuItem;
  MenuItem& item = at->Item();
  DWORD previous = item.flags & MF_CHECKED;
  item.flags = (item.flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT idEnableItem, UINT enable) {
  std::optional<Where> at = Locate(menu, idEnableItem, enable);
  if (!at) return BOOL(kNoMenuItem);
  MenuItem& item = at->Item();
  UINT previous = item.flags & (MF_GRAYED | MF_DISABLED);
  // Both bits are replaced together, so passing neither enables the entry.
  item.flags = (item.flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return BOOL(previous);
}

int GetMenuItemCount(HMENU menu) {
  const MenuData* data = DataOf(menu);
  return data ? int(data->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int pos) {
  const MenuData* data = DataOf(menu);
  if (!data || pos < 0 || std::size_t(pos) >= data->items.size()) return kNoMenuItem;
  const MenuItem& item = data->items[std::size_t(pos)];
  return (item.flags & MF_POPUP) ? kNoMenuItem : item.id;
}

UINT GetMenuState(HMENU menu, UINT id, UINT flags) {
  std::optional<Where> at = Locate(menu, id, flags);
  if (!at) return kNoMenuItem;
  const MenuItem& item = at->Item();
  if (item.flags & MF_POPUP) {
    // The entry count of a sub-menu goes above the low eight flag bits: 3 entries give 0x300 plus
    // the flags. It is capped at 255, and a sub-menu destroyed meanwhile counts as 0.
    int count = std::max(GetMenuItemCount(item.subMenu), 0);
    return (UINT(std::min(count, 0xFF)) << 8) | (item.flags & 0xFF);
  }
  return item.flags & (kKindBits | kStateBits);
}

int GetMenuStringW(HMENU menu, UINT idItem, LPWSTR text, int maxCount, UINT flags) {
  std::optional<Where> at = Locate(menu, idItem, flags);
  if (!at) return 0;
  const CString& s = at->Item().text;
  // Without a buffer the full length is returned, which lets CMenu::GetMenuString size its own
  // before the second call.
  if (!text || maxCount == 0) return s.GetLength();
  if (maxCount < 0) return 0;
  // One place is kept for the closing zero: a size of 5 copies at most 4 characters.
  int n = std::min(s.GetLength(), maxCount - 1);
  std::copy_n(s.GetString(), n, text);
  text[n] = 0;
  return n;
}

BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked) {
  std::optional<Where> at = Locate(menu, position, flags);
  if (!at) return FALSE;
  at->Item().uncheckedBitmap = unchecked;
  at->Item().checkedBitmap = checked;
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int pos) {
  const MenuData* data = DataOf(menu);
  if (!data || pos < 0 || std::size_t(pos) >= data->items.size()) return nullptr;
  return data->items[std::size_t(pos)].subMenu;
}

void SetMenuLoader(MenuLoader loader) { g_loader = std::move(loader); }

HMENU LoadMenuW(UINT id) { return g_loader ? g_loader(id) : nullptr; }

// --- CMenu

CMenu::~CMenu() { DestroyMenu(); }

// An attached CMenu is preferred. Otherwise one wrapper is made per menu and handed out again on
// later calls; it belongs to the table and is freed with the menu, so callers must not delete it
// or keep it longer.
CMenu* CMenu::FromHandle(HMENU menu) {
  MenuData* data = DataOf(menu);
  if (!data) return nullptr;
  if (data->owner) return data->owner;
  if (!data->wrapper) {
    data->wrapper = std::make_unique<CMenu>();
    data->wrapper->m_hMenu = menu;
  }
  return data->wrapper.get();
}

BOOL CMenu::Attach(HMENU menu) {
  MenuData* data = DataOf(menu);
  // One object per menu and one menu per object: either side being taken already refuses the call.
  if (!data || m_hMenu || data->owner) return FALSE;
  data->owner = this;
  m_hMenu = menu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU menu = m_hMenu;
  // Only the registered owner clears the link, so a wrapper that lets go does not cut off an
  // attached CMenu.
  if (MenuData* data = DataOf(menu); data && data->owner == this) data->owner = nullptr;
  m_hMenu = nullptr;
  return menu;
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // Detach runs first, so this object holds no handle during the destruction. When it is the
  // menu's own wrapper it is deleted inside the call, so no member may be used afterwards.
  return ::DestroyMenu(Detach());
}

int CMenu::GetMenuString(UINT id, CString& text, UINT flags) const {
  int length = ::GetMenuStringW(m_hMenu, id, nullptr, 0, flags);
  text.Empty();
  if (length <= 0) return 0;
  // The extra place takes the closing zero, which the resize below drops again.
  std::u16string buffer(std::size_t(length) + 1, u'\0');
  int copied = ::GetMenuStringW(m_hMenu, id, buffer.data(), length + 1, flags);
  buffer.resize(std::size_t(copied));
  text = CString(std::move(buffer));
  return copied;
}
