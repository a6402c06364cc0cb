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

bool CTradeEdit2::AcceptsChar(const CString& text, int start, int end, WCHAR ch) const {
  if (ch < 0x20) return true;  // backspace, copy, paste and the like
  start = std::clamp(start, 0, text.GetLength());
  end = std::clamp(end, start, text.GetLength());
  const CString kept = text.Left(start) + text.Mid(end);  // the text without the selection
  if (ch == u'-') return m_dMinimum < 0 && start == 0 && kept.Find(u'-') < 0;
  if (start == 0 && kept.Left(1) == u"-") return false;  // nothing goes before the sign
  const int point = kept.Find(u'.');
  if (ch == u'.') return m_bAllowPoint && m_nDecimals > 0 && point < 0;
  if (ch < u'0' || ch > u'9') return false;
  // After the point at most `decimals` digits.
  return point < 0 || start <= point || kept.GetLength() - point - 1 < m_nDecimals;
}

BOOL CTradeEdit2::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_CHAR) {
    CString text;
    GetWindowText(text);
    int start = 0, end = 0;
    GetSel(start, end);
    if (!AcceptsChar(text, start, end, WCHAR(wParam))) {
      *result = 0;
      return TRUE;
    }
  }
  return CEdit::OnWndMsg(msg, wParam, lParam, result);
}
