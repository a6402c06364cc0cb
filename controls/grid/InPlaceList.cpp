/*
 * Runs a combo cell's edit from the opened list to the report the grid gets. Open builds the
 * window, drops the list and queues the first character. The inner edit hands Ctrl with navigation
 * keys, and the release of Escape, Tab or Return, to the combo, which stores the key and gives the
 * grid the focus. Losing the focus ends the edit too, so several paths meet in FinishListEdit,
 * where a flag lets one report through. The window then closes by a posted message, and its last
 * message deletes the object.
 */
#include "controls/grid/InPlaceList.h"

#include <algorithm>

#include "controls/grid/GridNotify.h"
#include "controls/grid/InPlaceEdit.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/SystemInfo.h"

// ------------------------------------------------------------------ CComboEdit

void CComboEdit::EndEdit() {
  if (list_) list_->FinishListEdit();
}

BOOL CComboEdit::PreTranslateMessage(MSG* msg) {
  // Alt with a character is swallowed before dispatch, so it neither types nor picks a menu by its
  // mnemonic.
  if (msg->message == WM_SYSCHAR) return TRUE;
  return CEdit::PreTranslateMessage(msg);
}

BOOL CComboEdit::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  CWnd* combo = GetOwner() ? GetOwner() : GetParent();
  switch (msg) {
    case WM_KEYDOWN:
      // VK_LEFT to VK_DOWN are the four arrows in a row; a negative key state means Ctrl is held.
      if ((wParam == VK_PRIOR || wParam == VK_NEXT || (wParam >= VK_LEFT && wParam <= VK_DOWN)) &&
          GetKeyState(VK_CONTROL) < 0 && GetDlgCtrlID() == int(kComboEditId) && combo) {
        combo->SendMessage(WM_KEYDOWN, wParam, lParam);
        *result = 0;
        return TRUE;
      }
      break;
    case WM_KEYUP:
      if ((wParam == VK_ESCAPE || wParam == VK_TAB || wParam == VK_RETURN) && combo) {
        combo->SendMessage(WM_KEYUP, wParam, lParam);
        *result = 0;
        return TRUE;
      }
      break;
    case WM_KILLFOCUS:
      // The edit's own focus handling runs first, then the list's edit ends.
      Default();
      if (list_) list_->FinishListEdit();
      *result = 0;
      return TRUE;
    default:
      break;
  }
  return CEdit::OnWndMsg(msg, wParam, lParam, result);
}

// ---------------------------------------------------------------- CInPlaceList

CInPlaceList::CInPlaceList() {
  // A typed amount: 0-9999 with two decimals unless the cell's options say otherwise.
  m_bValidate = TRUE;
  m_bAllowDecimal = TRUE;
  m_nMaxDecimals = 2;
  m_dMax = 9999.0;
  m_dMin = 0;
  m_bAlnum = FALSE;
  m_bClickable = TRUE;
  m_bSkin = TRUE;
}

CInPlaceList* CInPlaceList::Open(CWnd* parent, const RECT& rect, DWORD comboStyle, UINT id, int row, int column,
                                 COLORREF textColour, COLORREF backColour, const CStringArray& entries,
                                 const CString& text, UINT firstChar) {
  auto* list = new CInPlaceList;
  list->editRow = row;
  list->editColumn = column;
  list->textColour = textColour;
  list->backColour = backColour;
  list->startText = text;
  if (!list->Build(parent, rect, comboStyle, id, entries, text, firstChar)) {
    delete list;
    return nullptr;
  }
  return list;
}

BOOL CInPlaceList::Build(CWnd* parent, const RECT& rect, DWORD comboStyle, UINT id, const CStringArray& entries,
                         const CString& text, UINT firstChar) {
  if (!parent || !parent->m_hWnd) return FALSE;
  grid_ = parent;
  const int cellHeight = rect.bottom - rect.top;
  CRect rc(rect);
  // A combo box's created height includes its dropped list: with a cell of 20, a scroll bar of 17
  // and 4 rows it is 20 + 17 + 80 = 117.
  rc.bottom = rc.top + cellHeight + GetSystemMetrics(SM_CYHSCROLL) + dropRows * cellHeight;
  if (!Create(comboStyle | kStyle, rc, parent, id)) return FALSE;

  for (const CString& entry : entries) AddString(entry);
  SetFont(parent->GetFont());
  // Index -1 sets the selection field's height, not that of the list's rows.
  SetItemHeight(-1, UINT(cellHeight));
  SetDroppedWidth(UINT(GetCorrectDropWidth()));

  // The search ignores case, so the entry's own spelling may replace the cell's.
  const int found = FindStringExact(-1, text);
  if (found != CB_ERR) SetCurSel(found);
  else WriteText(text);
  GetWindowText(m_strLastValid);

  ShowDropDown(TRUE);
  if (IsDropList()) {
    SetFocus();
    return TRUE;
  }
  // A drop list has no inner edit to subclass, hence the return above.
  comboEdit.SubclassDlgItem(kComboEditId, this);
  comboEdit.SetFocus();
  const int length = comboEdit.GetWindowTextLength();
  if (firstChar == 1 || firstChar == VK_RETURN) {
    comboEdit.SetSel(length, length);
  } else if (firstChar >= VK_PRIOR && firstChar <= VK_DOWN) {
    comboEdit.SetSel(0, -1);
  } else if (firstChar == VK_BACK) {
    comboEdit.SetSel(length, length);
    // Posted, so it is handled after Open has returned; with the caret at the end it takes off the
    // last character.
    comboEdit.PostMessage(WM_CHAR, VK_BACK);
  } else {
    comboEdit.SetSel(0, -1);
    // With everything selected, a character the edit accepts replaces the old text instead of
    // extending it.
    comboEdit.PostMessage(WM_CHAR, firstChar);
  }
  return TRUE;
}

int CInPlaceList::GetCorrectDropWidth() {
  CClientDC dc(this);
  CFont* old = dc.SelectObject(GetFont());
  int widest = 0;
  CString entry;
  for (int i = 0; i < GetCount(); ++i) {
    GetLBText(i, entry);
    widest = std::max(widest, int(dc.GetTextExtent(entry).cx));
  }
  // A widest entry of 150, a scroll bar of 17 and a "0" of 7 give 174; an entry of 190 would give
  // 214 and is held to 200.
  const int width = widest + GetSystemMetrics(SM_CXVSCROLL) + int(dc.GetTextExtent(u"0").cx);
  dc.SelectObject(old);
  return std::min(width, int(kMaxDropWidth));
}

IInPlaceEditor* CInPlaceList::GetEditor() { return IsDropList() ? nullptr : &comboEdit; }

void CInPlaceList::FinishListEdit() {
  if (finished_) return;
  // Set before the send: the grid may move the focus while it handles the report, and that would
  // come back here.
  finished_ = true;
  GridDisplayRequest note;
  note.hdr.hwndFrom = m_hWnd;
  note.hdr.idFrom = GRID_EDITOR_NOTIFY_ID;
  note.hdr.code = UINT(GVN_ENDLABELEDIT);
  note.item.mask = GVIF_TEXT | GVIF_PARAM;
  note.item.row = editRow;
  note.item.column = editColumn;
  GetWindowText(note.item.text);
  note.item.data = LONG(lastKey);
  // The handle is copied because the grid may destroy the window during the send, and the object
  // with it; after the send only this local is used.
  HWND self = m_hWnd;
  if (grid_ && ::IsWindow(grid_->m_hWnd)) grid_->SendMessage(WM_NOTIFY, GRID_EDITOR_NOTIFY_ID, LPARAM(&note));
  // A close posted to a list that is gone already is dropped.
  ::PostMessageW(self, WM_CLOSE, 0, 0);
}

void CInPlaceList::EndWithKey(UINT key) {
  // Stored before the focus moves, since losing the focus can send the report that carries it.
  lastKey = key;
  if (grid_ && ::IsWindow(grid_->m_hWnd)) grid_->SetFocus();
  // Covers an edit that the focus change did not end; otherwise the flag makes this call do
  // nothing.
  if (::IsWindow(m_hWnd)) FinishListEdit();
}

BOOL CInPlaceList::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_GETDLGCODE:
      *result = DLGC_WANTALLKEYS;
      return TRUE;
    case WM_REFLECT_BASE + WM_COMMAND:
      if (HIWORD(wParam) == CBN_DROPDOWN) {
        // Measured again at each drop, so entries added since Build count.
        SetDroppedWidth(UINT(GetCorrectDropWidth()));
        *result = 0;
        return TRUE;
      }
      break;
    case WM_KILLFOCUS:
      CTradeCombobox::OnKillFocus(HWND(wParam));
      // With an inner edit the combo loses the focus to its own child, so only a drop list ends
      // here; the other style ends from the edit.
      if (HWND(wParam) != m_hWnd && IsDropList()) FinishListEdit();
      *result = 0;
      return TRUE;
    case WM_KEYDOWN:
      // Ctrl with a navigation key (the edit hands them over) ends the edit with that key; the
      // plain keys move in the list.
      if ((wParam == VK_PRIOR || wParam == VK_NEXT || (wParam >= VK_LEFT && wParam <= VK_DOWN)) &&
          GetKeyState(VK_CONTROL) < 0) {
        EndWithKey(UINT(wParam));
        *result = 0;
        return TRUE;
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_ESCAPE || wParam == VK_TAB || wParam == VK_RETURN) {
        // Escape puts the opening text back first, so the report carries the unchanged text.
        if (wParam == VK_ESCAPE) WriteText(startText);
        EndWithKey(UINT(wParam));
        *result = 0;
        return TRUE;
      }
      break;
    default:
      break;
  }
  return CTradeCombobox::OnWndMsg(msg, wParam, lParam, result);
}

void CInPlaceList::PostNcDestroy() { delete this; }
