/*
 * The buddy's text is the real value; the control's integer position only mirrors it, scaled to 0
 * to m_nIntRange. An arrow click comes back as a reflected UDN_DELTAPOS, and OnDeltaPos reads the
 * text, steps it, keeps it in bounds and writes it back. Precision therefore depends on the text
 * format and not on the integer range.
 */
#include "controls/NumSpinCtrl.h"

#include <algorithm>
#include <cmath>

#include "platform/win/CrtNumbers.h"

void CNumSpinCtrl::UpdateRange() {
  // A step of 0 (an editor's options may hold one) gives no steps rather than an integer cast
  // of infinity.
  double steps = m_dDelta != 0.0 ? std::fabs((m_dMaxVal - m_dMinVal) / m_dDelta) : 0.0;
  // 0 to 100 by 0.5 gives 200 steps; by 0.001 it would give 100000 and is cut to 32767, which fits
  // the 16-bit position that UDM_SETPOS carries.
  m_nIntRange = std::isfinite(steps) ? int(std::min(steps, double(kMaxIntRange))) : 0;
  SendMessage(UDM_SETRANGE32, 0, LPARAM(m_nIntRange));
  SetIntPos(GetValue());
}

void CNumSpinCtrl::SetIntPos(double value) {
  // Equal bounds would divide by zero below, so the position stays as it is.
  if (m_dMaxVal == m_dMinVal) return;
  int pos = 0;
  if (value < m_dMinVal) pos = 0;
  else if (value > m_dMaxVal) pos = m_nIntRange;
  else pos = int((value - m_dMinVal) / (m_dMaxVal - m_dMinVal) * m_nIntRange + 0.5);
  SendMessage(UDM_SETPOS, 0, MAKELPARAM(WORD(pos), 0));
}

void CNumSpinCtrl::SetPos(double value) {
  SetValueText(value);
  SetIntPos(value);
}

// Empty text or text that does not start with a number also reads as 0.
double CNumSpinCtrl::GetValue() const {
  CWnd* buddy = m_hWnd ? GetBuddy() : nullptr;
  if (!buddy) return 0.0;
  CString text;
  buddy->GetWindowText(text);
  return _wtof(text);
}

void CNumSpinCtrl::SetValueText(double value) {
  CWnd* buddy = m_hWnd ? GetBuddy() : nullptr;
  if (!buddy) return;
  CString text;
  // The format is applied to one double, so it must hold a single floating-point conversion such
  // as %.2f.
  if (!m_strFormat.IsEmpty()) text.Format(m_strFormat, value);
  else text = FormatValue(value);
  buddy->SetWindowText(text);
}

// Text without a separator is returned whole, or 100 would shrink to 1. With one, 2.500 becomes
// 2.5 and 3.00 becomes 3.
CString CNumSpinCtrl::Trim(const CString& text) const {
  if (!m_bTrimZeros || text.Find(m_chDecSep) < 0) return text;
  CString out(text);
  out.TrimRight(u"0");
  if (!out.IsEmpty() && out[out.GetLength() - 1] == m_chDecSep) out = out.Left(out.GetLength() - 1);
  return out;
}

CString CNumSpinCtrl::FormatValue(double value) const {
  CString text;
  if (m_nDecimals == -1) {
    text.Format(u"%g", value);
    return text;
  }
  text.Format(u"%g", value);
  const bool exponent = text.Find(u'e') >= 0;
  CString format;
  // The %g text only decides the form. With 2 places, 1500000 prints as 1.5e+06, so the format
  // becomes %.2e and the result 1.50e+06; trimming the part before the e gives 1.5e+06.
  format.Format(exponent ? u"%%.%de" : u"%%.%df", m_nDecimals);
  text.Format(format, value);
  if (!m_bTrimZeros) return text;
  if (exponent) {
    int e = text.Find(u'e');
    if (e >= 0) return Trim(text.Left(e)) + text.Mid(e);
  }
  return Trim(text);
}

BOOL CNumSpinCtrl::SubclassWindow(HWND h) {
  if (!CSpinButtonCtrl::SubclassWindow(h)) return FALSE;
  if (m_dDelta != 0.0) UpdateRange();
  return TRUE;
}

void CNumSpinCtrl::SetRange(double minValue, double maxValue) {
  m_dMinVal = minValue;
  m_dMaxVal = maxValue;
  if (m_hWnd) UpdateRange();
}

void CNumSpinCtrl::SetDelta(double step) {
  m_dDelta = step;
  if (m_hWnd) UpdateRange();
}

// Multiplies by ten until the step is whole: 0.25, 2.5, 25 gives 2. The tolerance absorbs binary
// rounding error.
void CNumSpinCtrl::SetDecimalsFromStep(double step) {
  int decimals = 0;
  double scaled = std::fabs(step);
  // Up to ten places: beyond that a step is noise in a price or an amount.
  while (decimals < 10 && std::fabs(scaled - std::round(scaled)) > 1e-9 * std::max(1.0, scaled)) {
    scaled *= 10.0;
    ++decimals;
  }
  m_nDecimals = decimals;
}

void CNumSpinCtrl::OnDeltaPos(int delta) {
  double next = GetValue() + delta * m_dDelta;
  // From an empty or zero edit the first step starts at the base value: base 50 and step 0.5 give
  // 50.5 going up.
  if (std::fabs(m_dBaseValue) >= 0.0001 && GetValue() == 0.0) next = delta * m_dDelta + m_dBaseValue;
  const bool wrap = (GetStyle() & UDS_WRAP) != 0;
  // A value a rounding error past a bound is still inside it.
  auto tolerance = [&](double bound) { return std::max(std::fabs(std::max(next, bound)) * 1e-9, 1e-9); };
  // Only the bound in the direction of the step is checked. With 0 to 100 by 1, a step up from 100
  // stays at 100, or goes to 0 with UDS_WRAP.
  if (delta < 0) {
    if (m_dMinVal - next > tolerance(m_dMinVal)) next = wrap ? m_dMaxVal : m_dMinVal;
  } else {
    if (next - m_dMaxVal > tolerance(m_dMaxVal)) next = wrap ? m_dMinVal : m_dMaxVal;
  }
  // Only the text is written; the control moves its own position after the notification, which the
  // 0 result allows.
  SetValueText(next);
}

BOOL CNumSpinCtrl::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_CREATE) {
    LRESULT r = Default();
    if (r != -1 && m_dDelta != 0.0) UpdateRange();
    *result = r;
    return TRUE;
  }
  if (msg == WM_REFLECT_BASE + WM_NOTIFY) {
    auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
    if (nm && nm->hdr.code == UDN_DELTAPOS) {
      OnDeltaPos(nm->iDelta);
      *result = 0;
      return FALSE;  // the parent sees the notification too
    }
  }
  return CSpinButtonCtrl::OnWndMsg(msg, wParam, lParam, result);
}
