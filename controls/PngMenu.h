// CPngMenu: a pop-up menu whose entries draw themselves: a PNG icon in a grey left column, the
// text on white, a thin grey frame round the whole menu. The owner window passes its
// WM_MEASUREITEM and WM_DRAWITEM to MeasureItem and DrawItem. The main frame's tray menu is one; a
// pop-up entry gets a CPngMenu of its own copied from the source pop-up.
#pragma once

#include <vector>

#include "platform/win/MenuModel.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/GdiPlus.h"
#include "platform/win/qt/OwnerDraw.h"

class CPngMenu;

// The record of one entry, owned by its menu (with its icon and its sub-menu).
struct tagPNGMENUITEM {
  CString text;
  UINT_PTR id = 0;                    // the command id, or the source pop-up's handle
  Gdiplus::Image* icon = nullptr;     // drawn in the left column; null for none
  int kind = 0;                       // 0 plain entry, 1 separator, 2 pop-up
  BOOL enabled = TRUE;                // cleared for good once the entry is drawn greyed or disabled
  CPngMenu* subMenu = nullptr;        // a pop-up's own menu
  ~tagPNGMENUITEM();
};

class CPngMenu : public CMenu {
 public:
  static constexpr COLORREF kSelected = 0xEFE7DA;
  static constexpr COLORREF kLine = 0xE6E6E6;
  static constexpr COLORREF kText = 0x333333;
  static constexpr COLORREF kGreyText = 0x808080;
  static constexpr int kIconColumn = 36;

  CPngMenu();
  ~CPngMenu() override;

  // Inserts an entry at `position`: a separator (MF_SEPARATOR), a pop-up copied from the source
  // pop-up whose handle is `id` (MF_POPUP) or a plain entry. FALSE, and nothing inserted, without
  // MF_BYPOSITION or when the menu refuses the entry.
  BOOL AppendItem(UINT position, UINT flags, UINT_PTR id, const CString& text);
  // Separators 16 x 2; other entries keep the size the owner set.
  virtual void MeasureItem(LPMEASUREITEMSTRUCT mis);
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  // Frees every record (with their icons and sub-menus) and the menu handle.
  BOOL DestroyMenu();
  // A fresh pop-up menu with the source's entries.
  BOOL LoadFrom(HMENU source);
  BOOL CopyItems(HMENU source);

  tagPNGMENUITEM* m_pFirstItem = nullptr;
  tagPNGMENUITEM* m_pLastItem = nullptr;
  std::vector<tagPNGMENUITEM*> m_items;  // one per position
  CFont m_font;
};
