/*
 * A combo box that checks its text after each edit and goes back to the last valid one when the
 * new text does not fit. OnEditChange judges the change and mostly ends in Accept, which stores
 * the text and notifies the owner, or in Refuse, which shows a tip and restores m_strLastValid.
 * Picks from the list go through OnSelChange without those number tests. Two flags mark the box's
 * own writes: m_bSettingText for OnEditChange and m_bRestoring for WM_SETTEXT. With m_bSkin set,
 * the box paints itself.
 */
#include "controls/TradeCombobox.h"

#include "platform/panelix/InputTip.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/qt/Pen.h"

CTradeCombobox::CTradeCombobox() {
  m_brBackground.CreateSolidBrush(m_clrEditBk);
  m_brBorder.CreateSolidBrush(0x4C4C4C);
}

// Works before the window exists too: the brushes are remade at once, and the repaint is asked for
// only when there is a window.
void CTradeCombobox::SetColors(COLORREF bk, COLORREF text, COLORREF border, COLORREF fourth) {
  m_clrEditBk = bk;
  m_clrEditText = text;
  m_clrBorder = border;
  m_clrFourth = fourth;
  m_brBackground.DeleteObject();
  m_brBackground.CreateSolidBrush(bk);
  m_brBorder.DeleteObject();
  m_brBorder.CreateSolidBrush(border);
  if (m_hWnd) Invalidate();
}

// While the flag is up, a validating box takes an edit notice for its own write and does not judge
// it again.
void CTradeCombobox::WriteText(const CString& text) {
  m_bSettingText = TRUE;
  SetWindowText(text);
  m_bSettingText = FALSE;
}

// m_bRestoring keeps WM_SETTEXT from reporting the restored text to m_typed as newly placed.
void CTradeCombobox::RestoreText() {
  m_bRestoring = TRUE;
  WriteText(m_strLastValid);
  m_bRestoring = FALSE;
}

// kInvertedCharStyle lets everything through for an alphanumeric box, but otherwise turns the rule
// round and bars digits and backspace. The point is barred here only when decimals are allowed
// with a maximum of 0; OnEditChange tests m_bAllowDecimal itself.
BOOL CTradeCombobox::IsCharAllowed(WCHAR ch) const {
  const bool inverted = m_hWnd && (GetStyle() & kInvertedCharStyle);
  const bool digit = ch >= u'0' && ch <= u'9';
  const bool letter = (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z');
  const bool backspace = ch == VK_BACK;
  if (m_bAlnum) return inverted || digit || letter || backspace;
  if (inverted) return !(digit || backspace);
  if (!m_bValidate || backspace || digit) return TRUE;
  if (ch == u'.') return !(m_bAllowDecimal && m_nMaxDecimals == 0);
  return FALSE;
}

void CTradeCombobox::NotifyOwner() {
  // The message wins over the handler when both are set. It is posted, whereas the handler runs
  // inside this call, so Accept stores the text before it comes here.
  if (m_nNotifyMsg) {
    if (CWnd* parent = GetParent()) parent->PostMessage(m_nNotifyMsg, 0, 0);
  } else if (m_pHandler) {
    m_pHandler->OnTradeComboTextChanged(UINT(GetDlgCtrlID()));
  }
}

void CTradeCombobox::Accept(const CString& text) {
  m_strLastValid = text;
  m_typed.Took();
  NotifyOwner();
}

void CTradeCombobox::Refuse() {
  // The box keeps the keyboard: the keys typed after a refused one go on into it.
  m_typed.Refused();
  ShowRefusalTip();
  RestoreText();
}

NumberRule CTradeCombobox::Rule() const {
  return {m_dMin, m_dMax, m_bAllowDecimal ? m_nMaxDecimals : 0, m_bAllowDecimal != FALSE};
}

void CTradeCombobox::ShowRefusalTip() {
  if (m_hWnd) CInputTip::ShowFor(m_hWnd, NumberRuleText(Rule()));
}



void CTradeCombobox::OnEditChange() {
  CString text;
  GetWindowText(text);
  if (!m_bValidate) {
    Accept(text);
    return;
  }
  if (m_bSettingText) {
    SetFocus();
    return;
  }
  // A change that cannot become a number the box takes (a letter, a paste such as "1,000" or
  // "1e3", too many decimals, beyond the maximum) is refused whole: the last valid text comes back.
  if (!m_bAlnum && !AdmitsNumberChange(m_strLastValid, text, Rule())) {
    Refuse();
    return;
  }
  if (text.Find(u"00") == 0) {  // "00." and "00" alike
    Refuse();
    return;
  }
  // "0" and "0.5" pass on to the later tests, a point further along as in "05.2" is refused, and
  // "05" is rewritten as "5".
  if (text.Find(u"0") == 0) {
    const int dot = text.Find(u'.');
    if (dot >= 0 && dot != 1) {
      Refuse();
      return;
    }
    if (dot < 0 && text.GetLength() > 1) {
      CString rest = text.Mid(1);
      if (_wtof(rest) > m_dMax) {
        Refuse();
        return;
      }
      m_strLastValid = rest;
      // m_bRestoring is off here, so WM_SETTEXT hands the shortened text to m_typed, and Accept is
      // not needed for that.
      WriteText(rest);
      NotifyOwner();
      return;
    }
  }
  if (_wtof(text) > m_dMax) {
    Refuse();
    return;
  }
  // Taken before the minimum test, where an empty text would count as 0 and a box with a positive
  // minimum could not be cleared.
  if (text.IsEmpty()) {
    Accept(text);
    return;
  }
  // The character just before the caret is the one last typed: with "12" and the caret at 2, the
  // '2' is tested.
  const int caret = LOWORD(GetEditSel());
  if (caret > 0 && caret <= text.GetLength() && !IsCharAllowed(text[caret - 1])) {
    Refuse();
    return;
  }
  const int dot = text.Find(u'.');
  if (dot >= 0) {
    if (!m_bAllowDecimal || text.Find(u'.', dot + 1) >= 0) {
      Refuse();
      return;
    }
    if (dot == 0) {
      // Storing "0." first makes Refuse write that back, so a leading point turns into "0."
      // instead of bringing back the older text.
      m_strLastValid = u"0.";
      Refuse();
      return;
    }
    // "1.234" has length 5 and its point at 1, which makes 3 decimals.
    if (text.GetLength() - dot - 1 > m_nMaxDecimals) {
      Refuse();
      return;
    }
  }
  const double value = _wtof(text);
  if (value > m_dMax || value < m_dMin) {
    Refuse();
    SetFocus();
    return;
  }
  Accept(text);
}

BOOL CTradeCombobox::OnSelChange() {
  int sel = GetCurSel();
  if (sel >= 0) {
    CString text;
    GetLBText(sel, text);
    // The selection notice comes before the edit shows the picked entry, so it is written here and
    // an owner reading the text finds the new one.
    WriteText(text);
    GetWindowText(m_strLastValid);
  }
  // Here the handler goes before the message, the reverse of NotifyOwner, and the return value
  // tells OnWndMsg's caller whether the notice was used up.
  if (m_pHandler) {
    m_pHandler->OnTradeComboTextChanged(UINT(GetDlgCtrlID()));
    return TRUE;
  }
  if (m_nNotifyMsg)
    if (CWnd* parent = GetParent()) parent->PostMessage(m_nNotifyMsg, 0, 0);
  return FALSE;
}

void CTradeCombobox::OnKillFocus(HWND) {
  Default();
  if (m_pHandler) m_pHandler->OnTradeComboKillFocus(UINT(GetDlgCtrlID()));
}

HBRUSH CTradeCombobox::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) {
  if (!m_bSkin || ctlColor != CTLCOLOR_EDIT || !dc) return CComboBox::OnCtlColor(dc, wnd, ctlColor);
  dc->SetTextColor(m_clrEditText);
  dc->SetBkColor(m_clrEditBk);
  // The brush stays a member because the caller paints with it after this returns.
  return HBRUSH(m_brBackground.m_hObject);
}

void CTradeCombobox::Paint() {
  CPaintDC dc(this);
  CRect rc;
  GetClientRect(&rc);
  dc.FillRect(&rc, &m_brBackground);
  dc.FrameRect(&rc, &m_brBorder);
  const int y0 = rc.top + (rc.Height() - 4) / 2;
  // A triangle pointing down, 8 px wide and 4 high: in a 100 x 24 box its corners are (88,10),
  // (96,10) and (92,14).
  POINT corners[3] = {{rc.right - 12, y0}, {rc.right - 4, y0}, {rc.right - 8, y0 + 4}};
  CBrush fill;
  fill.CreateSolidBrush(m_clrEditBk);
  CPen outline;
  outline.CreatePen(PS_SOLID, 1, m_clrBorder);
  CBrush* oldBrush = dc.SelectObject(&fill);
  CPen* oldPen = dc.SelectObject(&outline);
  dc.Polygon(corners, 3);
  dc.SelectObject(oldPen);
  dc.SelectObject(oldBrush);
}

BOOL CTradeCombobox::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_SETTEXT:
      if (!CComboBox::OnWndMsg(msg, wParam, lParam, result)) *result = DefWindowProc(msg, wParam, lParam);
      // Read back from the window after the text has been set, so m_typed learns what the box
      // really holds.
      if (!m_bRestoring) m_typed.Placed(GetWindowCString(m_hWnd));
      return TRUE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // Swallowing the press keeps the list from dropping down.
      if (!m_bClickable) {
        *result = 0;
        return TRUE;
      }
      break;
    case WM_PAINT:
      if (!m_bSkin) break;
      Paint();
      *result = 0;
      return TRUE;
    case WM_ERASEBKGND:
      if (!m_bSkin) break;
      *result = TRUE;
      return TRUE;
    case WM_KILLFOCUS:
      OnKillFocus(HWND(wParam));
      *result = 0;
      return TRUE;
    case WM_REFLECT_BASE + WM_COMMAND:
      if (HIWORD(wParam) == CBN_EDITCHANGE) {
        OnEditChange();
        *result = 0;
        return TRUE;
      }
      if (HIWORD(wParam) == CBN_SELCHANGE) {
        *result = 0;
        return OnSelChange();
      }
      break;
    default:
      break;
  }
  return CComboBox::OnWndMsg(msg, wParam, lParam, result);
}
