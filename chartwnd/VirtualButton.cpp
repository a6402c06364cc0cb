/*
 * Draws a picture and a caption by the button's state and passes a press on to its handler. The
 * screen's mouse callbacks change the flags and then mark layer 0 dirty, and the next paint calls
 * Draw, which reads the pressed and selected flags. Before Create has stored a screen, the
 * callbacks only change the flags and report the click.
 */
#include "chartwnd/VirtualButton.h"

#include <algorithm>

#include "chartwnd/CaptionStylePort.h"
#include "chartwnd/VirtualScreen.h"
#include "platform/win/qt/CursorService.h"

void CVirtualButton::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
  m_bPressed = m_bHover = m_bSelected = FALSE;
}

void CVirtualButton::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
}

void CVirtualButton::Draw(int layer, CDC* dc) {
  if (layer != 0) return;
  if (m_pImage) {
    // The last frame stands for pressed or selected: with 3 frames of height 20 the source starts
    // at y 40. A frame count of 0 is taken as 1, which gives frame 0.
    int frame = m_bPressed || m_bSelected ? std::max(m_nFrameCount, 1) - 1 : 0;
    Gdiplus::Graphics g(dc->m_hDC);
    g.DrawImage(m_pImage, Gdiplus::Rect(0, 0, m_nWidth, m_nHeight), 0, frame * m_nHeight, m_nWidth, m_nHeight,
                Gdiplus::UnitPixel);
  } else if (m_bitmap.m_hObject) {
    // Pressed alone keeps the first frame: only the selected state shows the second.
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&m_bitmap);
    dc->TransparentBlt(0, 0, m_nWidth, m_nHeight, &mem, 0, m_bSelected ? m_nHeight : 0, m_nWidth, m_nHeight,
                       kTransparentKey);
    mem.SelectObject(old);
  }
  if (!m_strCaption.IsEmpty()) {
    ICaptionStylePort& style = CaptionStylePort();
    LOGFONTW lf = style.GetFont(m_nFontIndex);
    CFont font;
    font.CreateFontIndirect(&lf);
    dc->SetBkMode(TRANSPARENT);
    CFont* oldFont = dc->SelectObject(&font);
    dc->SetTextColor(style.GetColour(m_nColorIndex));
    CRect rc(0, 0, m_nWidth, m_nHeight);
    dc->DrawText(m_strCaption, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // GDI does not delete a font that is still selected, so the previous one goes back before the
    // local font is destroyed.
    dc->SelectObject(oldFont);
  }
}

BOOL CVirtualButton::OnSetCursor(int, int) {
  ::SetCursor(LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}

void CVirtualButton::OnMouseEnter() {
  m_bHover = TRUE;
  if (!m_pScreen) return;
  m_pScreen->SetTipText(m_strTipText);
  m_pScreen->InvalidateChild(0, this, nullptr);
}

void CVirtualButton::OnMouseLeave() {
  m_bHover = FALSE;
  if (!m_pScreen) return;
  m_pScreen->SetTipText(CString());
  m_pScreen->InvalidateChild(0, this, nullptr);
}

void CVirtualButton::OnLButtonDown(int, int) {
  m_bPressed = TRUE;
  if (m_pHandler) m_pHandler->OnClick(m_nId);
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CVirtualButton::OnLButtonUp(int, int) {
  m_bPressed = FALSE;
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}
