// CListBox: list boxes with texts and item data, owner-drawn fixed rows drawn by the parent's
// WM_DRAWITEM (or a subclass's DrawItem). LBN_SELCHANGE goes to the parent (LBS_NOTIFY) for
// user choices only.
#pragma once

#include "platform/win/qt/Wnd.h"

// Bits of the window style, combined with the WS_ bits in one DWORD, so each needs its own bit.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_NOREDRAW = 0x0004;
constexpr DWORD LBS_MULTIPLESEL = 0x0008;
constexpr DWORD LBS_OWNERDRAWFIXED = 0x0010;
constexpr DWORD LBS_OWNERDRAWVARIABLE = 0x0020;
constexpr DWORD LBS_HASSTRINGS = 0x0040;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;
constexpr DWORD LBS_EXTENDEDSEL = 0x0800;

constexpr int LB_OKAY = 0;
// Also the answer for "nothing found" and "nothing selected", so check for it before using a
// result as an index.
constexpr int LB_ERR = -1;

// In these messages wParam carries the index and lParam the text, the item data or a pointer to
// the result.
constexpr UINT LB_ADDSTRING = 0x0180;
constexpr UINT LB_INSERTSTRING = 0x0181;
constexpr UINT LB_DELETESTRING = 0x0182;
constexpr UINT LB_RESETCONTENT = 0x0184;
constexpr UINT LB_SETCURSEL = 0x0186;
constexpr UINT LB_GETCURSEL = 0x0188;
constexpr UINT LB_GETTEXT = 0x0189;
constexpr UINT LB_GETTEXTLEN = 0x018A;
constexpr UINT LB_GETCOUNT = 0x018B;
constexpr UINT LB_GETTOPINDEX = 0x018E;
constexpr UINT LB_FINDSTRING = 0x018F;
constexpr UINT LB_SETTOPINDEX = 0x0197;
constexpr UINT LB_GETITEMRECT = 0x0198;
constexpr UINT LB_GETITEMDATA = 0x0199;
constexpr UINT LB_SETITEMDATA = 0x019A;
constexpr UINT LB_SETITEMHEIGHT = 0x01A0;
constexpr UINT LB_GETITEMHEIGHT = 0x01A1;
constexpr UINT LB_FINDSTRINGEXACT = 0x01A2;

// Notification codes for the parent, sent only if the list has LBS_NOTIFY.
constexpr UINT LBN_SELCHANGE = 1;
constexpr UINT LBN_DBLCLK = 2;
constexpr UINT LBN_SETFOCUS = 4;
constexpr UINT LBN_KILLFOCUS = 5;

// A thin wrapper that keeps no copy of the list: each query goes to the control by SendMessage, so
// indices are valid only until the next insertion or deletion.
class CListBox : public CWnd {
 public:
  using CWnd::Create;
  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  int AddString(const WCHAR* s) { return int(SendMessage(LB_ADDSTRING, 0, LPARAM(s))); }
  // Index -1 appends, and an index equal to the count is accepted too.
  int InsertString(int index, const WCHAR* s) { return int(SendMessage(LB_INSERTSTRING, WPARAM(index), LPARAM(s))); }
  int DeleteString(UINT index) { return int(SendMessage(LB_DELETESTRING, index)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int GetCount() const { return int(SendMessage(LB_GETCOUNT)); }
  int GetCurSel() const { return int(SendMessage(LB_GETCURSEL)); }
  // Pass -1 to clear the selection. The parent gets no LBN_SELCHANGE for this call.
  int SetCurSel(int index) { return int(SendMessage(LB_SETCURSEL, WPARAM(index))); }
  int GetText(int index, CString& text) const;
  int GetTextLen(int index) const { return int(SendMessage(LB_GETTEXTLEN, WPARAM(index))); }
  // Matches the start of a text, ignoring case, beginning with the row after start. Use -1 to
  // search from the top.
  int FindString(int start, const WCHAR* s) const { return int(SendMessage(LB_FINDSTRING, WPARAM(start), LPARAM(s))); }
  int FindStringExact(int start, const WCHAR* s) const {
    return int(SendMessage(LB_FINDSTRINGEXACT, WPARAM(start), LPARAM(s)));
  }
  // A bad index gives LB_ERR converted to unsigned, all bits set, which cannot be told from stored
  // data of that value.
  DWORD_PTR GetItemData(int index) const { return DWORD_PTR(SendMessage(LB_GETITEMDATA, WPARAM(index))); }
  int SetItemData(int index, DWORD_PTR data) { return int(SendMessage(LB_SETITEMDATA, WPARAM(index), LPARAM(data))); }
  // The index is ignored: one height, taken from the low 16 bits, serves all rows.
  int SetItemHeight(int index, UINT height) { return int(SendMessage(LB_SETITEMHEIGHT, WPARAM(index), LPARAM(height))); }
  int GetItemHeight(int index) const { return int(SendMessage(LB_GETITEMHEIGHT, WPARAM(index))); }
  int GetItemRect(int index, RECT* rc) const { return int(SendMessage(LB_GETITEMRECT, WPARAM(index), LPARAM(rc))); }
  int GetTopIndex() const { return int(SendMessage(LB_GETTOPINDEX)); }
  int SetTopIndex(int index) { return int(SendMessage(LB_SETTOPINDEX, WPARAM(index))); }
  // Owner-drawn rows draw here when a subclass overrides it; otherwise the parent draws them.
  virtual void DrawItem(LPDRAWITEMSTRUCT dis);
  BOOL OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  // Carries the answer from DrawItem back to OnChildNotify and has meaning only during that call.
  bool ownDrawItem_ = true;
};
