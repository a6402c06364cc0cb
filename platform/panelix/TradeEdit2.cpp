#include "platform/panelix/TradeEdit2.h"

#include <algorithm>

#include "platform/win/CrtNumbers.h"

double CTradeEdit2::GetValue() const {
  CString text;
  GetWindowText(text);
  return _wtof(text);
}

void CTradeEdit2::Show(double value) {
  // Limits only bind once the owner set them: a maximum of 0 leaves the top open.
  value = std::max(value, m_dMinimum);
  if (m_dMaximum > 0) value = std::min(value, m_dMaximum);
  const CString format = FormatString(u"%%.%df", std::max(0, m_nDecimals));
  SetWindowText(FormatString(format.GetString(), value));
}

void CTradeEdit2::AddValue(double step) { Show(GetValue() + step); }

void CTradeEdit2::MinusValue(double step) { Show(GetValue() - step); }

BOOL CTradeEdit2::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_CHAR) {
    const WCHAR ch = WCHAR(wParam);
    const bool editing = ch < 0x20;  // backspace, copy, paste and the like
    bool point = false;
    if (ch == u'.' && m_bAllowPoint && m_nDecimals > 0) {
      CString text;
      GetWindowText(text);
      point = text.Find(u'.') < 0;
    }
    if (!editing && !point && !(ch >= u'0' && ch <= u'9')) {
      *result = 0;
      return TRUE;
    }
  }
  return CEdit::OnWndMsg(msg, wParam, lParam, result);
}
