/*
 * Paints two kinds of skinned button from a strip bitmap whose state images are stacked from top
 * to bottom. The first does the whole paint itself, face first, then text and keyboard mark on
 * top; the second replaces only its base class's strip step and hands strips with caps back to it.
 */
#include "controls/UpdaterSkinButton.h"

#include "controls/MemDCLy.h"

void CUpdaterSkinButton::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  const ButtonState state = CurrentState();
  // Without a loaded strip the button still gets a flat face.
  if (m_pStrip && m_pStrip->m_hObject)
    DrawStripSlices(&dc, client, m_pStrip, m_nStripWidth,
                    StripImageIndex(StripStyle::UpdaterSkinButton, state) * m_nImageHeight, m_nImageHeight,
                    m_nLeftCap, m_nRightCap);
  else
    DrawFlatButtonFace(&dc, client, state, &m_bitmapIcon, m_bDrawIcon);
  DrawButtonText(&dc, client, state);
  DrawKeyboardMark(&dc, client, m_clrText);
}

void CUpdaterSkinButtonEx::DrawStrip(CDC* dc, const CRect& client, ButtonState state) {
  if (m_nLeftCap || m_nRightCap) {
    CSkinButtonEx::DrawStrip(dc, client, state);
    return;
  }
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(m_pStrip);
  dc->BitBlt(client.left, client.top, client.Width(), client.Height(), &mem, 0,
             StripImageIndex(StripStyle::UpdaterSkinButtonEx, state) * m_nStateHeight, SRCCOPY);
  // The strip outlives this memory DC and has to be deselected before the DC goes.
  mem.SelectObject(old);
}
