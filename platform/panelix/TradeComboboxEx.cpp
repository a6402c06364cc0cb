/*
 * Draws the combo box itself in the skin's colours and filters some messages before the base class
 * sees them. SetSkin only stores colours and invalidates; the next WM_PAINT uses them. Messages
 * not fully handled here fall through to CComboBox.
 */
#include "platform/panelix/TradeComboboxEx.h"

#include "platform/win/qt/Brush.h"
#include "platform/win/qt/Pen.h"

void CTradeComboboxEx::SetSkin(int skin) {
  m_nSkin = skin;
  if (skin == kLightSkin) {
    m_clrBack = 0xFFFFFF, m_clrText = 0x333333, m_clrBorder = 0xC8C8C8;
  } else {
    m_clrBack = 0x2B2B2B, m_clrText = 0xD6D6D6, m_clrBorder = 0x555555;
  }
  if (m_hWnd) Invalidate();
}

void CTradeComboboxEx::Paint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  CBrush back(m_clrBack), border(m_clrBorder);
  dc.FillRect(&rc, &back);
  dc.FrameRect(&rc, &border);
  const int index = GetCurSel();
  if (index >= 0) {
    CString text;
    GetLBText(index, text);
    CFont* old = GetFont() ? dc.SelectObject(GetFont()) : nullptr;
    dc.SetTextColor(m_clrText);
    dc.SetBkMode(TRANSPARENT);
    CRect textRect(rc.left + 4, rc.top, rc.right - 16, rc.bottom);
    dc.DrawText(text, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if (old) dc.SelectObject(old);
  }
  // The drop arrow.
  const int y0 = rc.top + (rc.Height() - 4) / 2;
  // With rc.top 0, rc.right 100 and a height of 24, y0 is 10 and the corners are (88, 10), (96,
  // 10) and (92, 14).
  POINT corners[3] = {{rc.right - 12, y0}, {rc.right - 4, y0}, {rc.right - 8, y0 + 4}};
  CBrush fill(m_clrText);
  CPen outline(PS_SOLID, 1, m_clrText);
  CBrush* oldBrush = dc.SelectObject(&fill);
  CPen* oldPen = dc.SelectObject(&outline);
  dc.Polygon(corners, 3);
  // Put back before the local pen and brush are destroyed.
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

BOOL CTradeComboboxEx::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case CB_ADDSTRING: {
      if (!m_bAutoSort) break;
      const CString text(reinterpret_cast<const WCHAR*>(lParam));
      // Linear search for the first item greater than the text, ignoring case; it relies on the
      // list being in order already. Equal texts go after the existing ones: adding b to A, B, C
      // gives index 2.
      int at = 0;
      const int count = GetCount();
      CString item;
      while (at < count && (GetLBText(at, item), item.CompareNoCase(text) <= 0)) ++at;
      *result = SendMessage(CB_INSERTSTRING, WPARAM(at), lParam);
      return TRUE;
    }
    case WM_CHAR:
      if (!m_bReadOnly) break;
      *result = 0;
      return TRUE;
    case WM_PAINT:
      Paint();
      *result = 0;
      return TRUE;
    case WM_ERASEBKGND:
      *result = 1;
      return TRUE;
    default:
      break;
  }
  return CComboBox::OnWndMsg(msg, wParam, lParam, result);
}
