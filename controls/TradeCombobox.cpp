#include "controls/TradeCombobox.h"

CTradeCombobox::~CTradeCombobox() {
  if (m_hWnd) DestroyWindow();
}

void CTradeCombobox::SetColors(COLORREF background, COLORREF text, COLORREF background2, COLORREF text2) {
  m_clrBack = background;
  m_clrText = text;
  m_clrBack2 = background2;
  m_clrText2 = text2;
  m_brBack.DeleteObject();
  m_brBack2.DeleteObject();
  m_brBack.CreateSolidBrush(background);
  m_brBack2.CreateSolidBrush(background2);
}

void CTradeCombobox::SetTextQuietly(const CString& text) {
  const BOOL old = m_bChanging;
  m_bChanging = TRUE;
  SetWindowText(text.GetString());
  m_bChanging = old;
}

BOOL CTradeCombobox::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_REFLECT_BASE + WM_COMMAND) {
    const UINT code = HIWORD(wParam);
    const int id = GetDlgCtrlID();
    if (code == CBN_SELCHANGE) {
      // The edit shows the picked item before the owner reads it.
      CString picked;
      const int sel = GetCurSel();
      if (sel >= 0 && GetLBText(sel, picked) >= 0) SetTextQuietly(picked);
    }
    if ((code == CBN_EDITCHANGE || code == CBN_SELCHANGE) && m_pHandler && !m_bChanging) {
      m_pHandler->OnComboValueChanged(id);
      *result = 0;
      return TRUE;
    }
    if (code == CBN_KILLFOCUS && m_pHandler) {
      m_pHandler->OnComboKillFocus(id);
      *result = 0;
      return TRUE;
    }
    return FALSE;
  }
  const bool colourMsg = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX || msg == WM_REFLECT_BASE + WM_CTLCOLOREDIT ||
                         msg == WM_REFLECT_BASE + WM_CTLCOLORLISTBOX;
  if (colourMsg && m_bCustomColors &&
      m_brBack.m_hObject) {
    CDC* dc = CDC::FromHandle(HDC(wParam));
    dc->SetTextColor(m_clrText);
    dc->SetBkColor(m_clrBack);
    *result = LRESULT(m_brBack.m_hObject);
    return TRUE;
  }
  return CComboBox::OnWndMsg(msg, wParam, lParam, result);
}
