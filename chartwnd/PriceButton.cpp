/*
 * Turns mouse events into the pressed and hovered flags and paints the button from them. Each
 * event sets its flag and asks the host for a redraw; a release over the button also calls
 * ReportClick, which the derived class passes to its own handler.
 */
#include "chartwnd/PriceButton.h"

#include "chartwnd/CaptionStylePort.h"
#include "chartwnd/VirtualScreen.h"
#include "platform/win/qt/CursorService.h"

int PriceButtonStateRow(BOOL pressed, BOOL hovered, int h) {
  // A button held down with the pointer moved off looks normal, as a release there reports no
  // click. With h = 20 the rows are 40, 20 and 0.
  if (pressed) return hovered ? 2 * h : 0;
  return hovered ? h : 0;
}

void CPriceButtonBase::Create(CVirtualScreen* screen, int width, int height) {
  m_pScreen = screen;
  m_nWidth = width;
  m_nHeight = height;
  m_bPressed = m_bHover = FALSE;
}

void CPriceButtonBase::SetSize(int width, int height) {
  m_nWidth = width;
  m_nHeight = height;
}

void CPriceButton::Draw(int layer, CDC* dc) {
  if (layer != 0) return;
  if (m_bitmap.m_hObject) {
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&m_bitmap);
    // The state height is taken to be the button's own height, so nothing is scaled: a button 20
    // high needs a bitmap 60 high.
    dc->TransparentBlt(0, 0, m_nWidth, m_nHeight, &mem, 0, PriceButtonStateRow(m_bPressed, m_bHover, m_nHeight),
                       m_nWidth, m_nHeight, kTransparentKey);
    mem.SelectObject(old);
  }
  if (m_strText.IsEmpty()) return;
  ICaptionStylePort& style = CaptionStylePort();
  const LOGFONTW lf = style.GetFont(m_nFontIndex);
  CFont font;
  font.CreateFontIndirect(&lf);
  dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = dc->SelectObject(&font);
  dc->SetTextColor(style.GetColour(m_nColorIndex));
  CRect rc(0, 0, m_nWidth, m_nHeight);
  dc->DrawText(m_strText, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc->SelectObject(oldFont);
}

BOOL CPriceButtonBase::OnSetCursor(int, int) {
  ::SetCursor(LoadCursor(nullptr, IDC_HAND));
  return TRUE;
}

void CPriceButtonBase::Redraw() {
  if (m_pScreen) m_pScreen->InvalidateChild(0, this, nullptr);
}

void CPriceButtonBase::OnMouseEnter() {
  m_bHover = TRUE;
  Redraw();
}

void CPriceButtonBase::OnMouseLeave() {
  m_bHover = FALSE;
  Redraw();
}

void CPriceButtonBase::OnLButtonDown(int, int) {
  m_bPressed = TRUE;
  Redraw();
}

void CPriceButtonBase::OnLButtonUp(int x, int y) {
  // Cleared for a lost capture too, or the button would stay drawn as pressed.
  m_bPressed = FALSE;
  Redraw();
  const bool cancelled = x == -1 && y == -1;
  if (m_bHover && !cancelled) ReportClick();
}

void CPriceButton::ReportClick() {
  if (m_pHandler) m_pHandler->OnClick(m_nId);
}
