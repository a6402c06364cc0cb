/*
 * Paints a button that fills its own background before laying the state image on it, and notifies
 * on a release inside its client area. OnPaint takes the strip or the flat face, then draws the
 * label and keyboard mark over it in the same buffer. DrawStrip is the replaceable step: it draws
 * the face alone and relies on m_nStateHeight being the height of one image in the strip.
 */
#include "controls/SkinButtonEx.h"

#include "controls/MemDCLy.h"

void CSkinButtonEx::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  const ButtonState state = CurrentState();
  if (m_pStrip && m_pStrip->m_hObject) DrawStrip(&dc, client, state);
  else DrawFlatButtonFace(&dc, client, state, &m_bitmapIcon, m_bDrawIcon);

  CString text;
  GetWindowText(text);
  if (!text.IsEmpty()) {
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(state == ButtonState::Disabled ? m_clrDisabledText : m_clrText);
    CFont* oldFont = dc.SelectObject(&m_font);
    CRect rc = client;
    if (m_bIndentText) {
      rc.left += 10;
      dc.DrawText(text, &rc, DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    } else {
      dc.DrawText(text, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    }
    dc.SelectObject(oldFont);
  }
  DrawKeyboardMark(&dc, client, m_clrText);
}

void CSkinButtonEx::DrawStrip(CDC* dc, const CRect& client, ButtonState state) {
  const int top = StripImageIndex(StripStyle::SkinButtonEx, state) * m_nStateHeight;
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(m_pStrip);
  const int w = client.Width(), h = client.Height();
  if (m_nLeftCap || m_nRightCap) {
    // This fill must come before the caps, since their keyed pixels leave it showing.
    dc->FillSolidRect(&client, m_clrBase);
    dc->TransparentBlt(client.left, client.top, m_nLeftCap, h, &mem, 0, top, m_nLeftCap, m_nStateHeight, 0xFF00FF);
    // One pixel column, the first after the left cap, is stretched over the middle: with caps of 8
    // and a button 100 wide it fills 84 pixels from x = 8.
    dc->StretchBlt(client.left + m_nLeftCap, client.top, w - m_nLeftCap - m_nRightCap, h, &mem, m_nLeftCap, top, 1,
                   m_nStateHeight, SRCCOPY);
    dc->TransparentBlt(client.right - m_nRightCap, client.top, m_nRightCap, h, &mem, m_nStripWidth - m_nRightCap, top,
                       m_nRightCap, m_nStateHeight, 0xFF00FF);
  } else {
    dc->FillSolidRect(&client, m_clrBk);
    dc->BitBlt(client.left, client.top, w, h, &mem, 0, top, SRCCOPY);
  }
  mem.SelectObject(old);
}

void CSkinButtonEx::OnLButtonDown(UINT, CPoint) {
  BeginPress();
  Default();
}

void CSkinButtonEx::OnLButtonUp(UINT, CPoint point) {
  // Posts by where the button was released, whatever hover says.
  CRect client;
  GetClientRect(&client);
  // EndPress runs even when the release is outside. PtInRect leaves out the right and bottom
  // edges, so x = 100 misses a client 100 wide.
  if (EndPress() && client.PtInRect(point)) PostNotify();
  Default();
}
