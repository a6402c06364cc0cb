/*
 * Paints the button through a memory DC: the face, then the keyboard mark, then the caption, with
 * the state read once so that face and text colour agree.
 */
#include "controls/ButtonEx.h"

#include "controls/MemDCLy.h"

void CButtonEx::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  const ButtonState state = CurrentState();
  if (m_pStrip && m_pStrip->m_hObject) {
    // The strip stacks three images of equal height: at 66 rows each has 22, and index 2 would
    // start at row 44.
    const int imageHeight = m_nStripHeight / 3;
    DrawStripSlices(&dc, client, m_pStrip, m_nStripWidth, StripImageIndex(StripStyle::ButtonEx, state) * imageHeight,
                    imageHeight, m_nLeftCap, m_nRightCap);
  } else {
    DrawFlatButtonFace(&dc, client, state, &m_bitmapIcon, m_bDrawIcon);
  }
  DrawKeyboardMark(&dc, client, m_clrText);
  CString text;
  GetWindowText(text);
  if (text.IsEmpty()) return;
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(state == ButtonState::Disabled ? m_clrDisabledText : m_clrText);
  CFont* oldFont = dc.SelectObject(TextFont());
  CRect textRect = client;
  if (m_bIndentText) textRect.left += 10;
  // Measured first, then drawn into the measured rectangle centred in the text rectangle.
  CRect measured = textRect;
  dc.DrawText(text, &measured, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_CALCRECT | DT_END_ELLIPSIS);
  // DT_VCENTER works only on single-line text, so wrapped text is centred by hand: 40 wide in a
  // rectangle from x 10 to 100, it starts at 35.
  measured.OffsetRect(textRect.left - measured.left + (textRect.Width() - measured.Width()) / 2,
                      textRect.top - measured.top + (textRect.Height() - measured.Height()) / 2);
  dc.DrawText(text, &measured, DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_END_ELLIPSIS);
  dc.SelectObject(oldFont);
}
