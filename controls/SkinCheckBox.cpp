/*
 * Flips a checked flag from the mouse or the keyboard and shows it as one of two images beside a
 * label. A mouse press flips the flag at once and leaves the message to the release handling of
 * CSkinButton, while a key click flips and posts in one step. ApplySkin prepares the colours and
 * images that OnPaint reads.
 */
#include "controls/SkinCheckBox.h"

#include "controls/ColorManager.h"
#include "controls/MemDCLy.h"

void CSkinCheckBox::OnLButtonDown(UINT flags, CPoint point) {
  if (IsWindowEnabled()) {
    m_bChecked = !m_bChecked;
    Invalidate(FALSE);
  }
  CSkinButton::OnLButtonDown(flags, point);
}

void CSkinCheckBox::OnKeyClick() {
  m_bChecked = !m_bChecked;
  Invalidate(FALSE);
  PostNotify();
}

void CMySkinCheckBox::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  CPen pen(PS_SOLID, 1, m_clrBk);
  CBrush brush(m_clrBk);
  CPen* oldPen = dc.SelectObject(&pen);
  CBrush* oldBrush = dc.SelectObject(&brush);
  dc.Rectangle(&client);
  dc.SelectObject(oldBrush);
  dc.SelectObject(oldPen);

  CRect label = client;
  CPoint image;
  if (m_bBoxLeft) {
    label.left = 19;
    // In a client 24 high the image starts at (24 - 18) / 2 + 2 = 5, leaving 5 pixels above and
    // below its 14.
    image = CPoint(client.left + 2, (client.Height() - 18) / 2 + 2);
  } else {
    label.right = client.right - 14;
    image = CPoint(client.right - 14 + 2, client.top + 2);
  }
  CString text;
  GetWindowText(text);
  CFont* oldFont = dc.SelectObject(TextFont());
  dc.SetTextColor(m_clrLabel);
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText(text, &label, DT_VCENTER | DT_SINGLELINE);
  dc.SelectObject(oldFont);
  if (m_imgCheck.GetSafeHandle()) m_imgCheck.Draw(&dc, m_bChecked ? 1 : 0, image, ILD_TRANSPARENT);
  DrawKeyboardMark(&dc, client, m_clrLabel, 0);
}

void CMySkinCheckBox::ApplySkin(BOOL white) {
  if (!m_hWnd) return;
  CColorManager* colors = CColorManager::GetInstance();
  m_clrLabel = m_clrText = m_clrDisabledText = colors->GetColor(112);
  // The list is rebuilt from empty so that the new images take indexes 0 and 1, which OnPaint
  // uses.
  m_imgCheck.DeleteImageList();
  m_imgCheck.Create(14, 14, ILC_COLOR24 | ILC_MASK, 2, 1);
  CBitmap black;
  CBitmap* strip = white ? colors->GetBitmap(19) : (black.LoadBitmap(635) ? &black : nullptr);
  // Adding copies the pixels into the list, so the local bitmap may end with this function.
  if (strip && strip->GetSafeHandle()) m_imgCheck.Add(strip, COLORREF(0xFF00FF));
  Invalidate(FALSE);
}
