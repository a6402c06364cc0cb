/*
 * Runs a radio button whose single state number holds both the check and a lock, and paints it as
 * a state image beside a label. Mouse, key click and arrows all go through Choose, which checks
 * this button alone and posts to the parent. SetCheck changes the check without posting, so it can
 * clear the other radios quietly. After either one, SyncKeyGroup puts the group's tab stop on the
 * first checked member.
 */
#include "controls/SkinRadioButton.h"

#include <algorithm>

#include "controls/KeyGroup.h"
#include "controls/MemDCLy.h"
#include "core/ImageHelpers.h"

void CMySkinRadioButton::SetCheck(BOOL check) {
  const bool checked = m_nState == kChecked || m_nState == kCheckedLocked;
  if (checked == (check != FALSE)) return;
  const bool locked = m_nState >= kUncheckedLocked;
  // Relies on the order of the states: each checked state is its unchecked one plus 1, and the
  // locked pair lies above the unlocked pair.
  m_nState = (locked ? kUncheckedLocked : kUnchecked) + (check ? 1 : 0);
  Invalidate(FALSE);
  SyncKeyGroup();
}

// Each radio receives the full list, itself included, so any of them can sync the group. The list
// holds plain pointers, so its members must stay alive while it is in use.
void CMySkinRadioButton::JoinKeyGroup(const std::vector<CMySkinRadioButton*>& radios) {
  for (CMySkinRadioButton* r : radios) r->m_keyGroup = radios;
  if (!radios.empty()) radios.front()->SyncKeyGroup();
}

void CMySkinRadioButton::SyncKeyGroup() {
  if (m_keyGroup.empty()) return;
  const auto checked = std::find_if(m_keyGroup.begin(), m_keyGroup.end(), [](const CMySkinRadioButton* r) { return r->IsChecked(); });
  // With nothing checked the first radio takes the tab stop, which keeps the group reachable by
  // Tab.
  keygroup::SetTabStop(keygroup::Windows(m_keyGroup), checked != m_keyGroup.end() ? *checked : m_keyGroup.front());
}

void CMySkinRadioButton::Choose() {
  if (m_nState == kUncheckedLocked || m_nState == kCheckedLocked) return;
  if (m_nState == kUnchecked) {
    m_nState = kChecked;
    Invalidate(FALSE);
  }
  // A radio that is already checked still posts, but is not repainted.
  PostNotify();
  // If an earlier member is still checked, it is found first and gets the tab stop; clearing it
  // with SetCheck syncs again and moves the stop on.
  SyncKeyGroup();
}

void CMySkinRadioButton::OnLButtonDown(UINT flags, CPoint point) {
  // A locked radio drops the press completely: the base handler is not called, so no press begins.
  if (m_nState == kUncheckedLocked || m_nState == kCheckedLocked) return;
  CRect client;
  GetClientRect(&client);
  if (client.PtInRect(point)) Choose();
  CSkinButton::OnLButtonDown(flags, point);
}

void CMySkinRadioButton::OnKeyClick() { Choose(); }

void CMySkinRadioButton::MoveChoice(bool forward) {
  // States below kUncheckedLocked are the unlocked ones. The cast holds because the group is built
  // from CMySkinRadioButton pointers only.
  const auto unlocked = [](const CWnd* w) { return static_cast<const CMySkinRadioButton*>(w)->m_nState < kUncheckedLocked; };
  if (CWnd* next = keygroup::Next(keygroup::Windows(m_keyGroup), this, forward, unlocked)) {
    next->SetFocus();
    static_cast<CMySkinRadioButton*>(next)->Choose();
  }
}

BOOL CMySkinRadioButton::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  bool forward = false;
  // Arrows are taken only in a group; without one they go to the base class like other messages.
  if (msg == WM_KEYDOWN && !m_keyGroup.empty() && keygroup::IsArrow(wParam, &forward)) {
    MoveChoice(forward);
    if (result) *result = 0;
    return TRUE;
  }
  return CSkinButton::OnWndMsg(msg, wParam, lParam, result);
}

void CMySkinRadioButton::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.SetBkMode(TRANSPARENT);
  CPen pen(PS_SOLID, 1, m_clrBase);
  CBrush brush(m_clrBase);
  CPen* oldPen = dc.SelectObject(&pen);
  CBrush* oldBrush = dc.SelectObject(&brush);
  dc.Rectangle(&client);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);

  // Centres the 12-pixel box: in a client 20 high it runs from 4 to 16.
  const int boxTop = (client.Height() - 12) / 2;
  CRect box, label;
  if (m_bIndentText) {
    box.SetRect(client.left, boxTop, 12, boxTop + 12);
    label.SetRect(14, client.top, client.right, client.bottom);
  } else {
    label.SetRect(client.left + 15, client.top, client.right - 12, client.bottom);
    box.SetRect(client.right - 12, boxTop, client.right - 12, boxTop + 12);
  }
  const bool checked = m_nState == kChecked || m_nState == kCheckedLocked;
  CString text;
  GetWindowText(text);
  dc.SetTextColor(checked ? m_clrDisabledText : m_clrText);
  CFont* oldFont = dc.SelectObject(TextFont());
  // DT_CALCRECT resizes the rectangle it is given and draws nothing, so a copy is measured and the
  // label keeps its full area.
  CRect measured = label;
  dc.DrawText(text, &measured, DT_CALCRECT | DT_VCENTER | DT_SINGLELINE);
  if (checked) {
    // Reaches 3 pixels past the text on both sides: a label at 14 with text 40 wide gives 11 to
    // 57. It is filled before the text, which it would otherwise cover.
    const CRect highlight(label.left - 3, label.top, label.left + measured.Width() + 3, label.bottom);
    dc.FillSolidRect(&highlight, m_clrHighlight);
  }
  dc.DrawText(text, &label, DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(oldFont);
  dc.FillSolidRect(&box, 0xFFFFFF);
  // The state is the index into the four images, so a value outside 0 to 3 draws none.
  if (m_nState >= 0 && m_nState < 4) DrawImage(&dc, m_pStateImages[m_nState], 0, boxTop);
  DrawKeyboardMark(&dc, client, m_clrText, 0);
}
