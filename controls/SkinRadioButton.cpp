#include "controls/SkinRadioButton.h"

#include "controls/MemDCLy.h"
#include "core/ImageHelpers.h"

void CMySkinRadioButton::SetCheck(BOOL check) {
  const bool checked = m_nState == kChecked || m_nState == kCheckedLocked;
  if (checked == (check != FALSE)) return;
  const bool locked = m_nState >= kUncheckedLocked;
  m_nState = (locked ? kUncheckedLocked : kUnchecked) + (check ? 1 : 0);
  Invalidate(FALSE);
}

void CMySkinRadioButton::OnLButtonDown(UINT flags, CPoint point) {
  if (m_nState == kUncheckedLocked || m_nState == kCheckedLocked) return;
  CRect client;
  GetClientRect(&client);
  if (client.PtInRect(point)) {
    if (m_nState == kUnchecked) {
      m_nState = kChecked;
      Invalidate(FALSE);
    }
    PostNotify();
  }
  CSkinButton::OnLButtonDown(flags, point);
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
  CRect measured = label;
  dc.DrawText(text, &measured, DT_CALCRECT | DT_VCENTER | DT_SINGLELINE);
  if (checked) {
    const CRect highlight(label.left - 3, label.top, label.left + measured.Width() + 3, label.bottom);
    dc.FillSolidRect(&highlight, m_clrHighlight);
  }
  dc.DrawText(text, &label, DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(oldFont);
  dc.FillSolidRect(&box, 0xFFFFFF);
  if (m_nState >= 0 && m_nState < 4) DrawImage(&dc, m_pStateImages[m_nState], 0, boxTop);
}
