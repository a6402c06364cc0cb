// CTreeCtrl: the tree view (buttons, lines, check boxes, images, item data). TVN_SELCHANGED
// goes to the parent whenever the selection moves (by the user or SelectItem), NM_CLICK for
// clicks, NM_RCLICK for right clicks, NM_DBLCLK for double clicks and NM_RETURN for the Enter key.
#pragma once

#include "platform/win/qt/Wnd.h"

class CImageList;

// Only a name to make the handle a pointer type of its own. Code must not look inside it: the
// address is really that of a QTreeWidgetItem.
struct _TREEITEM;
using HTREEITEM = _TREEITEM*;
// Special handles that stand for places and not items. They are small negative numbers cast to
// pointers, so they must be compared and never dereferenced. They are inline const because a
// reinterpret_cast cannot be constexpr.
inline HTREEITEM const TVI_ROOT = reinterpret_cast<HTREEITEM>(std::intptr_t(-0x10000));
inline HTREEITEM const TVI_FIRST = reinterpret_cast<HTREEITEM>(std::intptr_t(-0x0FFFF));
inline HTREEITEM const TVI_LAST = reinterpret_cast<HTREEITEM>(std::intptr_t(-0x0FFFE));
inline HTREEITEM const TVI_SORT = reinterpret_cast<HTREEITEM>(std::intptr_t(-0x0FFFD));

// Window style bits, combined with |. The button and line bits decide in MakeWidget whether
// top-level items get expand marks, so setting them after creation does not change that.
constexpr DWORD TVS_HASBUTTONS = 0x0001;
constexpr DWORD TVS_HASLINES = 0x0002;
constexpr DWORD TVS_LINESATROOT = 0x0004;
constexpr DWORD TVS_EDITLABELS = 0x0008;
constexpr DWORD TVS_DISABLEDRAGDROP = 0x0010;
constexpr DWORD TVS_SHOWSELALWAYS = 0x0020;
constexpr DWORD TVS_CHECKBOXES = 0x0100;
constexpr DWORD TVS_TRACKSELECT = 0x0200;
constexpr DWORD TVS_SINGLEEXPAND = 0x0400;
constexpr DWORD TVS_FULLROWSELECT = 0x1000;

constexpr UINT TVE_COLLAPSE = 0x0001;
constexpr UINT TVE_EXPAND = 0x0002;
// Has the bits of both codes above, so Expand compares whole values; a test with & would take a
// toggle for an expand.
constexpr UINT TVE_TOGGLE = 0x0003;

// Plain numbers for GetNextItem, not bits: 3 is the parent, not next and previous together.
constexpr UINT TVGN_ROOT = 0x0000;
constexpr UINT TVGN_NEXT = 0x0001;
constexpr UINT TVGN_PREVIOUS = 0x0002;
constexpr UINT TVGN_PARENT = 0x0003;
constexpr UINT TVGN_CHILD = 0x0004;
constexpr UINT TVGN_FIRSTVISIBLE = 0x0005;
constexpr UINT TVGN_NEXTVISIBLE = 0x0006;
constexpr UINT TVGN_PREVIOUSVISIBLE = 0x0007;
constexpr UINT TVGN_CARET = 0x0009;

constexpr UINT TVIS_SELECTED = 0x0002;
constexpr UINT TVIS_BOLD = 0x0010;
constexpr UINT TVIS_EXPANDED = 0x0020;
// Bits 12 to 15 hold a number, the state image, where the other states are one bit each.
constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
// The index has to be 0 to 15: 2 gives 0x2000, while 16 gives 0x10000, outside the mask.
constexpr UINT INDEXTOSTATEIMAGEMASK(UINT i) { return i << 12; }

constexpr UINT TVHT_NOWHERE = 0x0001;
constexpr UINT TVHT_ONITEMICON = 0x0002;
constexpr UINT TVHT_ONITEMLABEL = 0x0004;
constexpr UINT TVHT_ONITEMINDENT = 0x0008;
constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
// Comes to 0x0046. TVHT_ONITEMINDENT (0x0008) is not part of it, so a test with this mask leaves
// out hits on the indentation.
constexpr UINT TVHT_ONITEM = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;

// The cause of a selection change, found in NMTREEVIEWW::action.
constexpr UINT TVC_UNKNOWN = 0x0000;
constexpr UINT TVC_BYMOUSE = 0x0001;
constexpr UINT TVC_BYKEYBOARD = 0x0002;

// Bits for TVITEMW::mask. A selection notification carries 0x001C: handle, param and state.
constexpr UINT TVIF_TEXT = 0x0001;
constexpr UINT TVIF_IMAGE = 0x0002;
constexpr UINT TVIF_PARAM = 0x0004;
constexpr UINT TVIF_STATE = 0x0008;
constexpr UINT TVIF_HANDLE = 0x0010;
constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;

constexpr int TVSIL_NORMAL = 0;
constexpr int TVSIL_STATE = 2;

constexpr UINT TVN_SELCHANGING = UINT(-450);
// Negative codes wrap round in an unsigned type: -451 becomes 4294966845, so compare them as UINT.
constexpr UINT TVN_SELCHANGED = UINT(-451);

// Read a field only if its bit is set in mask; the others just hold their defaults.
struct TVITEMW {
  UINT mask = 0;
  HTREEITEM hItem = nullptr;
  UINT state = 0;
  UINT stateMask = 0;
  WCHAR* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  int iSelectedImage = 0;
  int cChildren = 0;
  LPARAM lParam = 0;
};
using TVITEM = TVITEMW;

// The header has to stay the first member, since the parent receives an NMHDR pointer and casts it
// to this type.
struct NMTREEVIEWW {
  NMHDR hdr;
  UINT action = 0;
  // With no item on one side of the change, hItem is null and lParam 0 there.
  TVITEMW itemOld;
  TVITEMW itemNew;
  POINT ptDrag{};
};
using NMTREEVIEW = NMTREEVIEWW;
using LPNMTREEVIEW = NMTREEVIEWW*;

class CTreeCtrl : public CWnd {
 public:
  using CWnd::Create;
  // Would hide the Create functions of CWnd without the using line above.
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  // `after`: an item, TVI_FIRST, TVI_LAST or TVI_SORT; null on error.
  HTREEITEM InsertItem(const WCHAR* text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST);
  // An index of -1 means no image. Null for the parent means the top level, as TVI_ROOT does.
  HTREEITEM InsertItem(const WCHAR* text, int image, int selectedImage, HTREEITEM parent = TVI_ROOT,
                       HTREEITEM after = TVI_LAST);
  BOOL SetItemData(HTREEITEM item, DWORD_PTR data);
  // 0 is returned for an unknown item too, so it does not prove that the item exists.
  DWORD_PTR GetItemData(HTREEITEM item) const;
  BOOL SetItemText(HTREEITEM item, const WCHAR* text);
  CString GetItemText(HTREEITEM item) const;
  BOOL SetItemImage(HTREEITEM item, int image, int selectedImage);
  BOOL GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  BOOL Expand(HTREEITEM item, UINT code);
  BOOL SortChildren(HTREEITEM item);
  // Deletes the whole branch; TVI_ROOT empties the tree.
  BOOL DeleteItem(HTREEITEM item);
  BOOL DeleteAllItems();
  // Selects the item (null: none); the parent gets TVN_SELCHANGED.
  BOOL SelectItem(HTREEITEM item);
  // Asks for Qt's current item, the one whose change sends TVN_SELCHANGED. Null if there is none.
  HTREEITEM GetSelectedItem() const { return GetNextItem(nullptr, TVGN_CARET); }
  HTREEITEM HitTest(CPoint pt, UINT* flags = nullptr) const;
  HTREEITEM GetNextItem(HTREEITEM item, UINT code) const;
  HTREEITEM GetRootItem() const { return GetNextItem(nullptr, TVGN_ROOT); }
  // For null or TVI_ROOT this is the first top-level item, so a walk over the tree can start from
  // either.
  HTREEITEM GetChildItem(HTREEITEM item) const { return GetNextItem(item, TVGN_CHILD); }
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXT); }
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PREVIOUS); }
  HTREEITEM GetParentItem(HTREEITEM item) const { return GetNextItem(item, TVGN_PARENT); }
  HTREEITEM GetFirstVisibleItem() const { return GetNextItem(nullptr, TVGN_FIRSTVISIBLE); }
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const { return GetNextItem(item, TVGN_NEXTVISIBLE); }
  BOOL ItemHasChildren(HTREEITEM item) const;
  BOOL GetCheck(HTREEITEM item) const;
  BOOL SetCheck(HTREEITEM item, BOOL check = TRUE);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  BOOL SetItemState(HTREEITEM item, UINT state, UINT mask);
  // The rectangle is in the control's coordinates, like the point for HitTest. FALSE if the item
  // has no place on screen, as inside a collapsed branch.
  BOOL GetItemRect(HTREEITEM item, RECT* rc, BOOL textOnly) const;
  UINT GetVisibleCount() const;
  UINT GetCount() const;
  BOOL EnsureVisible(HTREEITEM item);
  // Returns the previous list. The tree does not take ownership, so the caller still has to free
  // both. Only TVSIL_NORMAL is accepted; other kinds give null and change nothing.
  CImageList* SetImageList(CImageList* list, int which);
  int SetItemHeight(SHORT height);
  COLORREF SetBkColor(COLORREF color);
  COLORREF SetTextColor(COLORREF color);
  // One item's own text colour (CLR_INVALID: the tree's) and font weight (0: the tree's; the bold
  // state draws 700 over it). A selected item keeps the selection's colours.
  BOOL SetItemLook(HTREEITEM item, COLORREF color, int weight);
  // The colour an item's text is drawn in when it is not selected.
  COLORREF GetItemTextColor(HTREEITEM item) const;
};
