// CListCtrl: the list view in report mode (columns, rows of texts with item data, a small
// image list, single or multiple selection, owner-drawn rows drawn by the parent's
// WM_DRAWITEM). NM_CLICK and NM_DBLCLK go to the parent with the item under the pointer.
#pragma once

#include "platform/win/qt/Wnd.h"

class CImageList;

constexpr DWORD LVS_ICON = 0x0000;
constexpr DWORD LVS_REPORT = 0x0001;
constexpr DWORD LVS_SMALLICON = 0x0002;
constexpr DWORD LVS_LIST = 0x0003;
// The low two bits hold one number, not two flags, so mask with this and compare for equality.
// LVS_LIST (3) also has the bit of LVS_REPORT (1), so testing that bit alone takes a list view for
// a report view.
constexpr DWORD LVS_TYPEMASK = 0x0003;
constexpr DWORD LVS_SINGLESEL = 0x0004;
constexpr DWORD LVS_SHOWSELALWAYS = 0x0008;
constexpr DWORD LVS_SORTASCENDING = 0x0010;
constexpr DWORD LVS_SORTDESCENDING = 0x0020;
constexpr DWORD LVS_SHAREIMAGELISTS = 0x0040;
constexpr DWORD LVS_NOLABELWRAP = 0x0080;
constexpr DWORD LVS_AUTOARRANGE = 0x0100;
constexpr DWORD LVS_EDITLABELS = 0x0200;
constexpr DWORD LVS_OWNERDRAWFIXED = 0x0400;
constexpr DWORD LVS_NOSCROLL = 0x2000;
constexpr DWORD LVS_NOCOLUMNHEADER = 0x4000;
constexpr DWORD LVS_NOSORTHEADER = 0x8000;

// Extended styles are a separate set with overlapping values: 0x0004 is LVS_EX_CHECKBOXES here but
// LVS_SINGLESEL among the window styles. Pass these to SetExtendedStyle, not to Create.
constexpr DWORD LVS_EX_GRIDLINES = 0x00000001;
constexpr DWORD LVS_EX_CHECKBOXES = 0x00000004;
constexpr DWORD LVS_EX_HEADERDRAGDROP = 0x00000010;
constexpr DWORD LVS_EX_FULLROWSELECT = 0x00000020;
constexpr DWORD LVS_EX_DOUBLEBUFFER = 0x00010000;

constexpr int LVCFMT_LEFT = 0x0000;
constexpr int LVCFMT_RIGHT = 0x0001;
constexpr int LVCFMT_CENTER = 0x0002;

// Zero adds no condition to a GetNextItem search. The focused and selected bits equal their LVIS_
// counterparts.
constexpr UINT LVNI_ALL = 0x0000;
constexpr UINT LVNI_FOCUSED = 0x0001;
constexpr UINT LVNI_SELECTED = 0x0002;
constexpr UINT LVIS_FOCUSED = 0x0001;
constexpr UINT LVIS_SELECTED = 0x0002;
constexpr UINT LVIS_DROPHILITED = 0x0008;

// Bits for the mask fields: LVIF_ for LVITEMW and LVCF_ for LVCOLUMNW. The values overlap (0x0001
// is text for an item but format for a column), so the two sets must not be mixed.
constexpr UINT LVIF_TEXT = 0x0001;
constexpr UINT LVIF_IMAGE = 0x0002;
constexpr UINT LVIF_PARAM = 0x0004;
constexpr UINT LVIF_STATE = 0x0008;
constexpr UINT LVCF_FMT = 0x0001;
constexpr UINT LVCF_WIDTH = 0x0002;
constexpr UINT LVCF_TEXT = 0x0004;
constexpr UINT LVCF_SUBITEM = 0x0008;

constexpr int LVIR_BOUNDS = 0;
constexpr int LVIR_ICON = 1;
constexpr int LVIR_LABEL = 2;
constexpr int LVIR_SELECTBOUNDS = 3;

constexpr UINT LVHT_NOWHERE = 0x0001;
constexpr UINT LVHT_ONITEMICON = 0x0002;
constexpr UINT LVHT_ONITEMLABEL = 0x0004;
constexpr UINT LVHT_ONITEMSTATEICON = 0x0008;
// Comes to 0x000E, so a nonzero AND with the hit flags means some part of an item was hit;
// LVHT_NOWHERE (0x0001) stays outside it.
constexpr UINT LVHT_ONITEM = LVHT_ONITEMICON | LVHT_ONITEMLABEL | LVHT_ONITEMSTATEICON;

constexpr int LVSIL_NORMAL = 0;
constexpr int LVSIL_SMALL = 1;

constexpr UINT LVKF_ALT = 0x0001;
constexpr UINT LVKF_CONTROL = 0x0002;
constexpr UINT LVKF_SHIFT = 0x0004;

// The mask tells which fields count. It starts at 0, so a caller must set the LVCF_ bit along with
// each field it fills.
struct LVCOLUMNW {
  UINT mask = 0;
  int fmt = LVCFMT_LEFT;
  int cx = 0;
  // A bare pointer that the struct neither allocates nor frees; copying the struct shares the
  // text.
  WCHAR* pszText = nullptr;
  int cchTextMax = 0;
  int iSubItem = 0;
  int iImage = 0;
  int iOrder = 0;
};
using LVCOLUMN = LVCOLUMNW;

struct LVITEMW {
  UINT mask = 0;
  int iItem = 0;
  int iSubItem = 0;
  UINT state = 0;
  // Names the bits of state that are meant, so a 0 bit in state can be told from one that was not
  // given.
  UINT stateMask = 0;
  WCHAR* pszText = nullptr;
  int cchTextMax = 0;
  int iImage = 0;
  LPARAM lParam = 0;
};
using LVITEM = LVITEMW;

// The caller fills in pt, and the hit test reports through the other fields. Since iItem starts at
// -1, an untouched struct reads as no item.
struct LVHITTESTINFO {
  POINT pt{};
  UINT flags = 0;
  int iItem = -1;
  int iSubItem = 0;
};

// NM_CLICK / NM_DBLCLK of a list view.
struct NMITEMACTIVATE {
  // Must stay the first field: WM_NOTIFY handlers get a pointer to the NMHDR and cast it to the
  // larger struct.
  NMHDR hdr;
  int iItem = -1;
  int iSubItem = 0;
  UINT uNewState = 0;
  UINT uOldState = 0;
  UINT uChanged = 0;
  POINT ptAction{};
  LPARAM lParam = 0;
  UINT uKeyFlags = 0;
};
using LPNMITEMACTIVATE = NMITEMACTIVATE*;

class CListCtrl : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int InsertColumn(int col, const WCHAR* heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
  int InsertColumn(int col, const LVCOLUMNW* column);
  BOOL DeleteColumn(int col);
  BOOL SetColumnWidth(int col, int cx);
  int GetColumnWidth(int col) const;
  // Returns the index of the new row, -1 on error.
  int InsertItem(int item, const WCHAR* text, int image = -1);
  int InsertItem(const LVITEMW* item);
  BOOL SetItemText(int item, int subItem, const WCHAR* text);
  CString GetItemText(int item, int subItem) const;
  int GetItemText(int item, int subItem, WCHAR* buffer, int size) const;
  BOOL SetItemData(int item, DWORD_PTR data);
  DWORD_PTR GetItemData(int item) const;
  // Later rows move up by one, so delete several from the highest index down. After row 2 is
  // deleted, the old row 3 is row 2, and a rising loop would skip it.
  BOOL DeleteItem(int item);
  BOOL DeleteAllItems();
  int GetItemCount() const;
  // The next row after `start` (-1: from the top) that has the LVNI_ flags; -1 when none.
  int GetNextItem(int start, UINT flags) const;
  POSITION GetFirstSelectedItemPosition() const;
  // Moves pos on to the next selected row, so loop while pos is not null, starting from
  // GetFirstSelectedItemPosition.
  int GetNextSelectedItem(POSITION& pos) const;
  UINT GetSelectedCount() const;
  // Only the bits in mask change. State LVIS_SELECTED with mask LVIS_SELECTED | LVIS_FOCUSED
  // selects the row and takes the focus off it; state 0 with mask LVIS_SELECTED deselects it.
  BOOL SetItemState(int item, UINT state, UINT mask);
  UINT GetItemState(int item, UINT mask) const;
  BOOL EnsureVisible(int item, BOOL partialOk);
  BOOL SetBkColor(COLORREF color);
  COLORREF GetBkColor() const;
  BOOL SetTextBkColor(COLORREF color);
  BOOL SetTextColor(COLORREF color);
  COLORREF GetTextColor() const;
  CImageList* SetImageList(CImageList* list, int which);
  CImageList* GetImageList(int which) const;
  DWORD SetExtendedStyle(DWORD exStyle);
  DWORD GetExtendedStyle() const;
  BOOL GetItemRect(int item, RECT* rc, UINT code) const;
  BOOL GetSubItemRect(int item, int subItem, int code, CRect& rc) const;
  int HitTest(CPoint pt, UINT* flags = nullptr) const;
  int HitTest(LVHITTESTINFO* info) const;
  int SubItemHitTest(LVHITTESTINFO* info) const;
  int GetTopIndex() const;
  int GetCountPerPage() const;
  BOOL RedrawItems(int first, int last);
  // Owner-drawn rows draw here when a subclass overrides it; otherwise the parent draws them.
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  bool ownDrawItem_ = true;
};
