#include "controls/PngCheckBox.h"

BOOL CPngCheckBox::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_GETDLGCODE) {
    *result = DLGC_BUTTON;  // a check box: Return in a dialog is the dialog's, not its click
    return TRUE;
  }
  if (msg == WM_LBUTTONDOWN) m_bBoxChecked = !m_bBoxChecked;
  return CPngButtonEx::OnWndMsg(msg, wParam, lParam, result);
}

void CPngCheckBox::DrawButton(CDC* dc, const CRect& rc) {
  dc->FillSolidRect(&rc, m_clrBackground);
  int state = !IsWindowEnabled() ? kStateDisabled : m_bBoxChecked ? kStatePressed : kStateNormal;
  m_image.DrawPng(dc, rc, state);
  CString text;
  GetWindowText(text);
  if (text.IsEmpty()) {
    DrawKeyboardMark(dc, rc);
    return;
  }
  CRect label = rc;
  if (m_nLabelTop >= 0 && m_nLabelTop < rc.Height()) label = CRect(1, m_nLabelTop, rc.right - 1, m_nLabelTop + 23);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(m_clrText);
  CFont* old = m_pFont ? dc->SelectObject(m_pFont) : nullptr;
  dc->DrawText(text, &label, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
  if (old) dc->SelectObject(old);
  DrawKeyboardMark(dc, rc);
}

void CPngCheckBox::OnKeyClick() {
  m_bBoxChecked = !m_bBoxChecked;
  CPngButtonEx::OnKeyClick();
}
