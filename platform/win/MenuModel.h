// The menu model behind HMENU and CMenu: items {id, text with "\t" + accelerator, flags,
// sub-menu, check bitmaps}. Menu code of every subsystem builds and edits menus here; the Qt
// half shows them (TrackPopupMenu, platform/win/qt/Menu.h). UI thread only.
#pragma once

#include <concepts>
#include <functional>
#include <vector>

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

struct HMENU__;
// An opaque menu id, never reused within a run; a destroyed menu's handle stays a dead id
// that every call refuses.
using HMENU = HMENU__*;
struct HGDIOBJ__;
using HBITMAP = HGDIOBJ__*;  // the drawing layer's bitmap handle

// --- item flags (AppendMenu, InsertMenu, ModifyMenu) and states (GetMenuState)
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_SEPARATOR = 0x0800;

// --- TrackPopupMenu flags
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// Sent to the owner before a tracked pop-up (or one of its sub-menus) shows: wParam the
// HMENU, lParam MAKELPARAM(position in its parent, 0). Update handlers check and gray here.
constexpr UINT WM_INITMENUPOPUP = 0x0117;

// The answer of GetMenuItemID, GetMenuState, CheckMenuItem and EnableMenuItem for an item
// that does not exist (GetMenuItemID also answers it for a sub-menu's entry).
constexpr UINT kNoMenuItem = 0xFFFFFFFFu;

// One entry of a menu, as the model holds it.
struct MenuItem {
  UINT id = 0;             // command id; 0 for separators and sub-menu entries
  CString text;            // "&Save\tCtrl+S"; empty for separators and owner-drawn items
  UINT flags = 0;          // MF_POPUP / MF_SEPARATOR / MF_OWNERDRAW with MF_GRAYED, MF_DISABLED, MF_CHECKED
  HMENU subMenu = nullptr;  // MF_POPUP: the sub-menu
  ULONG_PTR itemData = 0;  // MF_OWNERDRAW: the value given in place of the text
  HBITMAP uncheckedBitmap = nullptr;  // SetMenuItemBitmaps; the caller keeps them
  HBITMAP checkedBitmap = nullptr;
};

// A new empty menu (a bar) or pop-up; the caller destroys it (DestroyMenu), unless it becomes a
// sub-menu of another, which then destroys it with itself.
HMENU CreateMenu();
HMENU CreatePopupMenu();
// Destroys the menu and its sub-menus. FALSE for a dead handle.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// The entries of a live menu, in order; null for a dead handle. Valid until the menu changes.
const std::vector<MenuItem>* GetMenuItems(HMENU menu);

// Adds an entry at the end. MF_POPUP: `idNewItem` is the sub-menu's HMENU, which the menu then
// owns. MF_OWNERDRAW: `newItem` is the item data, not a text. FALSE for a dead handle, a dead
// sub-menu, or a sub-menu that holds this menu (a loop).
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem);
// Inserts before the entry at `position` (MF_BYPOSITION; past the end or -1 appends) or before
// the item of that command (MF_BYCOMMAND, searched through the sub-menus, inserted into the
// sub-menu that holds it). FALSE when the position or command is not found.
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem);
// Replaces an entry's id, text and flags; a sub-menu the entry opened is destroyed unless the
// new entry opens the same one.
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem);
// Removes an entry and destroys the sub-menu it opened.
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
// Removes an entry; the sub-menu it opened stays alive and becomes the caller's.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Sets or clears MF_CHECKED; returns the previous state (MF_CHECKED or MF_UNCHECKED), or
// kNoMenuItem when the entry does not exist.
DWORD CheckMenuItem(HMENU menu, UINT idCheckItem, UINT check);
// Sets MF_ENABLED, MF_GRAYED and/or MF_DISABLED; returns the previous of these bits, or
// kNoMenuItem when the entry does not exist.
BOOL EnableMenuItem(HMENU menu, UINT idEnableItem, UINT enable);
// -1 for a dead handle.
int GetMenuItemCount(HMENU menu);
// The command id at `pos`; 0 for a separator; kNoMenuItem for a sub-menu entry or no entry.
UINT GetMenuItemID(HMENU menu, int pos);
// The state bits of an entry (MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_SEPARATOR, MF_OWNERDRAW);
// for a sub-menu entry MF_POPUP with its item count in the high byte; kNoMenuItem for none.
UINT GetMenuState(HMENU menu, UINT id, UINT flags);
// Copies the entry's text (accelerator part included) into `text` of `maxCount` characters
// (NUL included) and returns the characters copied; with a null `text` returns its length.
// 0 for no entry, separators and owner-drawn entries.
int GetMenuStringW(HMENU menu, UINT idItem, LPWSTR text, int maxCount, UINT flags);
// The bitmaps an entry shows instead of the check mark (null ones: the default mark).
BOOL SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked);
// The sub-menu the entry at `pos` opens; null when it opens none.
HMENU GetSubMenu(HMENU menu, int pos);

inline BOOL AppendMenu(HMENU m, UINT f, UINT_PTR id, LPCWSTR t) { return AppendMenuW(m, f, id, t); }
inline BOOL InsertMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCWSTR t) { return InsertMenuW(m, p, f, id, t); }
inline BOOL ModifyMenu(HMENU m, UINT p, UINT f, UINT_PTR id, LPCWSTR t) { return ModifyMenuW(m, p, f, id, t); }
inline int GetMenuString(HMENU m, UINT id, LPWSTR t, int n, UINT f) { return GetMenuStringW(m, id, t, n, f); }

// Where LoadMenu finds menus by id. The language object installs the language library's menu
// tables with the program's own menus behind them (core/LangMenu.h); without one, LoadMenu
// finds nothing.
using MenuLoader = std::function<HMENU(UINT id)>;
void SetMenuLoader(MenuLoader loader);
// A new menu of the id from the installed loader; null when it has none.
HMENU LoadMenuW(UINT id);

// Shows `menu` at the screen point (x, y) for `owner` (defined by the Qt half,
// platform/win/qt/Menu.cpp, where tests replace the user's choice):
// - unless TPM_NONOTIFY, the owner is sent WM_INITMENUPOPUP before the menu (and each sub-menu)
//   shows; owner-drawn entries are measured and painted by WM_MEASUREITEM and WM_DRAWITEM;
// - TPM_RIGHTALIGN puts the menu's right edge at x, TPM_CENTERALIGN its middle;
// - with TPM_RETURNCMD: returns the chosen command id, 0 for none; without it: posts WM_COMMAND
//   (MAKEWPARAM(id, 0), 0) to the owner for a choice and returns TRUE.
// Grayed and disabled entries cannot be chosen. FALSE (0) for a dead menu or owner, and while
// another pop-up is being tracked.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);

class CBitmap;

// CMenu: an owner of one HMENU (destroyed with the object), or a temporary wrapper from
// FromHandle that lives as long as the menu.
class CMenu {
 public:
  CMenu() = default;
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  HMENU m_hMenu = nullptr;

  operator HMENU() const { return m_hMenu; }
  HMENU GetSafeHmenu() const { return m_hMenu; }
  // The CMenu attached to `menu`, or a wrapper owned by the menu; null for a dead handle.
  static CMenu* FromHandle(HMENU menu);
  BOOL Attach(HMENU menu);
  HMENU Detach();

  BOOL CreateMenu() { return Attach(::CreateMenu()); }
  BOOL CreatePopupMenu() { return Attach(::CreatePopupMenu()); }
  BOOL LoadMenu(UINT id) { return Attach(::LoadMenuW(id)); }
  // Destroys the attached menu; TRUE when there was one.
  BOOL DestroyMenu();

  BOOL AppendMenu(UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr) { return ::AppendMenuW(m_hMenu, flags, id, text); }
  BOOL AppendMenuW(UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr) { return ::AppendMenuW(m_hMenu, flags, id, text); }
  BOOL InsertMenu(UINT pos, UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr) {
    return ::InsertMenuW(m_hMenu, pos, flags, id, text);
  }
  BOOL InsertMenuW(UINT pos, UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr) { return InsertMenu(pos, flags, id, text); }
  BOOL ModifyMenu(UINT pos, UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr) {
    return ::ModifyMenuW(m_hMenu, pos, flags, id, text);
  }
  BOOL ModifyMenuW(UINT pos, UINT flags, UINT_PTR id = 0, LPCWSTR text = nullptr) { return ModifyMenu(pos, flags, id, text); }
  BOOL DeleteMenu(UINT pos, UINT flags) { return ::DeleteMenu(m_hMenu, pos, flags); }
  BOOL RemoveMenu(UINT pos, UINT flags) { return ::RemoveMenu(m_hMenu, pos, flags); }
  UINT CheckMenuItem(UINT id, UINT check) { return ::CheckMenuItem(m_hMenu, id, check); }
  UINT EnableMenuItem(UINT id, UINT enable) { return UINT(::EnableMenuItem(m_hMenu, id, enable)); }
  UINT GetMenuItemCount() const { return UINT(::GetMenuItemCount(m_hMenu)); }
  UINT GetMenuItemID(int pos) const { return ::GetMenuItemID(m_hMenu, pos); }
  UINT GetMenuState(UINT id, UINT flags) const { return ::GetMenuState(m_hMenu, id, flags); }
  int GetMenuString(UINT id, LPWSTR text, int maxCount, UINT flags) const {
    return ::GetMenuStringW(m_hMenu, id, text, maxCount, flags);
  }
  int GetMenuString(UINT id, CString& text, UINT flags) const;
  int GetMenuStringW(UINT id, CString& text, UINT flags) const { return GetMenuString(id, text, flags); }
  BOOL SetMenuItemBitmaps(UINT pos, UINT flags, HBITMAP unchecked, HBITMAP checked) {
    return ::SetMenuItemBitmaps(m_hMenu, pos, flags, unchecked, checked);
  }
  // Defined with the drawing layer (platform/win/qt/Menu.cpp).
  BOOL SetMenuItemBitmaps(UINT pos, UINT flags, const CBitmap* unchecked, const CBitmap* checked);
  CMenu* GetSubMenu(int pos) const { return FromHandle(::GetSubMenu(m_hMenu, pos)); }

  BOOL TrackPopupMenu(UINT flags, int x, int y, HWND owner, LPCRECT rect = nullptr) const {
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner, rect);
  }
  // The owner as a window object (anything with GetSafeHwnd, such as CWnd).
  template <class Wnd>
    requires requires(Wnd* w) { { w->GetSafeHwnd() } -> std::convertible_to<HWND>; }
  BOOL TrackPopupMenu(UINT flags, int x, int y, Wnd* owner, LPCRECT rect = nullptr) const {
    return TrackPopupMenu(flags, x, y, owner ? HWND(owner->GetSafeHwnd()) : nullptr, rect);
  }
};
