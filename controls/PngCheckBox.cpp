/*
 * A check box built on the push button's input handling: a press or keyboard click flips its own
 * flag, then the base captures, notifies and repaints, and the strip is drawn from that flag
 * instead of the base's state. Joined boxes each keep the same list of raw pointers, which the
 * arrow keys walk by focusing and clicking the next box. Nothing here unchecks the other boxes;
 * that is left to the owner, with SyncKeyGroup to move the tab stop afterwards.
 */
#include "controls/PngCheckBox.h"

#include <algorithm>

#include "controls/KeyGroup.h"

void CPngCheckBox::JoinKeyGroup(const std::vector<CPngCheckBox*>& boxes) {
  for (CPngCheckBox* b : boxes) b->m_keyGroup = boxes;
  if (!boxes.empty()) boxes.front()->SyncKeyGroup();
}

void CPngCheckBox::SyncKeyGroup() {
  if (m_keyGroup.empty()) return;
  const auto checked = std::find_if(m_keyGroup.begin(), m_keyGroup.end(), [](const CPngCheckBox* b) { return b->m_bBoxChecked; });
  keygroup::SetTabStop(keygroup::Windows(m_keyGroup), checked != m_keyGroup.end() ? *checked : m_keyGroup.front());
}

BOOL CPngCheckBox::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_GETDLGCODE) {
    // A check box: Return in a dialog is the dialog's, not its click; a group's box takes the
    // arrows.
    *result = DLGC_BUTTON | (m_keyGroup.empty() ? 0 : DLGC_WANTARROWS);
    return TRUE;
  }
  bool forward = false;
  if (msg == WM_KEYDOWN && !m_keyGroup.empty() && keygroup::IsArrow(wParam, &forward)) {
    if (CWnd* next = keygroup::Next(keygroup::Windows(m_keyGroup), this, forward, nullptr)) {
      next->SetFocus();
      static_cast<CPngCheckBox*>(next)->OnKeyClick();
    }
    *result = 0;
    return TRUE;
  }
  // The flip comes before the base handler because that handler paints at once through DrawButton,
  // which must already see the new flag.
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
  // A top of 40 in a button 70 high gives the band from 40 to 63.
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
