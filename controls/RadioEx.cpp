/*
 * Paints a radio control from its public fields. OnWndMsg answers WM_PAINT itself and leaves other
 * messages to CWnd; OnPaint then draws background, mark and text, in that order, into a CMemDCLy
 * over the paint DC. Setting m_bChecked or a colour repaints nothing by itself, so whoever changes
 * one must also invalidate the window.
 */
#include "controls/RadioEx.h"

#include "controls/MemDCLy.h"

namespace {

// The checked (lower) or unchecked (upper) half of a two-image strip, keyed, into `dst`.
void DrawStripHalf(CDC* dc, CBitmap* strip, BOOL lower, const CRect& dst) {
  BITMAP bm{};
  strip->GetBitmap(&bm);
  // A strip 24 pixels high gives 12: unchecked copies rows 0 to 11, checked rows 12 to 23.
  const int half = bm.bmHeight / 2;
  CDC mem;
  mem.CreateCompatibleDC(dc);
  CBitmap* old = mem.SelectObject(strip);
  dc->TransparentBlt(dst.left, dst.top, dst.Width(), dst.Height(), &mem, 0, lower ? half : 0, bm.bmWidth, half,
                     0xFF00FF);
  // GDI lets a bitmap sit in one memory DC at a time, so the shared strip is taken out again.
  mem.SelectObject(old);
}

}  // namespace

BOOL CRadioEx::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg != WM_PAINT) return CWnd::OnWndMsg(msg, wParam, lParam, result);
  OnPaint();
  if (result) *result = 0;
  return TRUE;
}

void CRadioEx::OnPaint() {
  CPaintDC paint(this);
  CRect client;
  GetClientRect(&client);
  CMemDCLy dc(&paint, &client);
  dc.FillSolidRect(&client, m_clrBk);
  if (m_pBkStrip && m_pBkStrip->m_hObject) {
    DrawStripHalf(&dc, m_pBkStrip, m_bChecked, client);
  } else {
    CRgn round;
    round.CreateRoundRectRgn(0, 0, client.Width(), client.Height(), 2, 2);
    CBrush bk(m_clrBk);
    dc.FillRgn(&round, &bk);
  }
  const int middle = client.top + client.Height() / 2;
  if (m_pMarkStrip && m_pMarkStrip->m_hObject)
    DrawStripHalf(&dc, m_pMarkStrip, m_bChecked, CRect(client.left + 12, middle - 6, client.left + 24, middle + 6));
  else if (m_bChecked)
    dc.Ellipse(client.left + 6, middle - 6, client.left + 18, middle + 6);

  CString text;
  GetWindowText(text);
  CFont* font = CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
  CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
  dc.SetTextColor(m_clrText);
  dc.SetBkMode(TRANSPARENT);
  dc.DrawText(text, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  if (oldFont) dc.SelectObject(oldFont);
}
