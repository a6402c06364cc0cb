/*
 * Paints a trade button as a picture with text over it, and fits a label and a price into its
 * width. Draw picks the image frame or bitmap state, then writes the text centred or hands it to
 * DrawPriceText. That splits it with SplitPriceText, measures it with FitPriceFont and sets the
 * price beside the label or, failing that, below it. Mouse events keep the base class's state
 * handling and add the tooltip and the double click.
 */
#include "chartwnd/PriceButtonEx.h"

#include <algorithm>

#include "chartwnd/VirtualScreen.h"

namespace {

void MakeFont(CFont& font, int height) {
  font.CreateFont(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  PROOF_QUALITY, FF_SWISS, u"Microsoft Sans Serif");
}

// The rectangle moved to the vertical middle of a button of height h, its height kept.
void CentreVertically(CRect& rc, int h) {
  // Taken before top moves. A rectangle from 0 to 18 in a button 40 high gets top (0 + 40 - 18) /
  // 2 = 11 and bottom 29.
  const int height = rc.Height();
  rc.top = (rc.top + h - rc.bottom) / 2;
  rc.bottom = rc.top + height;
}

}  // namespace

CPriceButtonEx::CPriceButtonEx() {
  MakeFont(m_smallFont, 18);
  MakeFont(m_mediumFont, 24);
  MakeFont(m_smallerFont, 14);
  MakeFont(m_smallestFont, 11);
}

void CPriceButtonEx::Draw(int layer, CDC* dc) {
  if (layer != 0) return;
  if (m_pImage) {
    int frame = 0;
    if (!m_bEnabled) frame = m_nFrameCount - 1;
    else if (m_bPressed || m_bHover) frame = m_nFrameCount - 2;
    // Three frames are normal, hot and disabled; with two, the hot look shares frame 0. A strip of
    // one frame would give -1 when hot, hence the lower bound.
    frame = std::max(frame, 0);
    Gdiplus::Graphics g(dc->m_hDC);
    g.DrawImage(m_pImage, Gdiplus::Rect(0, 0, m_nWidth, m_nHeight), 0, frame * m_nHeight,
                int(m_pImage->GetWidth()), m_nHeight, Gdiplus::UnitPixel);
  } else if (m_bitmap.m_hObject) {
    BITMAP info{};
    m_bitmap.GetObject(sizeof(info), &info);
    // The state height comes from the bitmap, so the picture is stretched to the button, unlike in
    // CPriceButton. This path has no disabled picture.
    const int h = info.bmHeight / 3;
    CDC mem;
    mem.CreateCompatibleDC(dc);
    CBitmap* old = mem.SelectObject(&m_bitmap);
    dc->TransparentBlt(0, 0, m_nWidth, m_nHeight, &mem, 0, PriceButtonStateRow(m_bPressed, m_bHover, h),
                       info.bmWidth, h, kTransparentKey);
    mem.SelectObject(old);
  }
  if (m_strText.IsEmpty()) return;
  if (m_bPriceText && m_strText.Find(u"---") < 0) {
    DrawPriceText(dc, m_strText);
    return;
  }
  dc->SetBkMode(TRANSPARENT);
  CFont* oldFont = m_pFont ? dc->SelectObject(m_pFont) : nullptr;
  dc->SetTextColor(m_bEnabled ? m_clrText : kDisabledText);
  CRect rc(0, 0, m_nWidth, m_nHeight);
  dc->DrawText(m_strText, &rc, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (oldFont) dc->SelectObject(oldFont);
}

int CPriceButtonEx::FitPriceFont(CDC* dc, const CString& price, int room, CFont** chosen) {
  // Ordered from large to small. Without the medium font the small one is simply tried twice.
  CFont* const fonts[4] = {m_bMediumPriceFont ? &m_mediumFont : &m_smallFont, &m_smallFont, &m_smallerFont,
                           &m_smallestFont};
  int width = 0;
  for (CFont* font : fonts) {
    dc->SelectObject(font);
    *chosen = font;
    width = dc->GetTextExtent(price).cx;
    // When no font fits, the loop ends with the smallest one chosen and selected, and the returned
    // width exceeds `room`; that is how the caller learns of it.
    if (width <= room) break;
  }
  return width;
}

void CPriceButtonEx::DrawPriceText(CDC* dc, const CString& text) {
  CString label, price;
  SplitPriceText(text, label, price);
  const int w = m_nWidth, h = m_nHeight;
  dc->SetBkMode(TRANSPARENT);
  // Price text is white in every state; m_clrText and the disabled grey apply only to the centred
  // text in Draw.
  dc->SetTextColor(0xFFFFFF);
  CFont* oldFont = dc->SelectObject(&m_smallFont);
  const int labelWidth = dc->GetTextExtent(label).cx;
  // The price beside the label in the largest font that leaves the label its place; a price no
  // font fits there (a product of many decimals) goes under the label, across the button.
  CFont* priceFont = nullptr;
  // The 15 is the label's margin of 5 plus the price's margin of 10 when it stands on the right. A
  // button 120 wide with a label of 30 leaves 120 - 15 - 30 - 4 = 71 for the price.
  const int beside = w - 15 - labelWidth - kPriceGap;
  const bool fits = FitPriceFont(dc, price, beside, &priceFont) <= beside;
  if (!fits) {
    const int across = w - 10;
    // Starts again from the largest font, since the full width may take a bigger one than the
    // place beside the label did.
    const int width = FitPriceFont(dc, price, across, &priceFont);
    dc->SelectObject(&m_smallFont);
    CRect lr(5, 1, w - 5, h / 2);
    dc->DrawText(label, &lr, DT_SINGLELINE | DT_VCENTER | (m_nPriceLayout != 0 ? DT_RIGHT : DT_LEFT));
    dc->SelectObject(priceFont);
    // Within the button whatever its width: a price wider still is cut at the button's edges.
    CRect rc(5, h / 2, w - 5, h - 1);
    // A price that is still too wide starts at the left, so its leading digits stay visible and
    // only its end is cut.
    dc->DrawText(price, &rc, DT_SINGLELINE | DT_VCENTER | (width <= across ? DT_CENTER : DT_LEFT));
  } else if (m_nPriceLayout != 0) {
    dc->SelectObject(priceFont);
    CRect rc(5, 0, 45, h - 5);
    // DT_CALCRECT draws nothing: it shrinks the rectangle to the text, which is then centred and
    // used for the real drawing.
    dc->DrawText(price, &rc, DT_CALCRECT | DT_SINGLELINE | DT_BOTTOM);
    CentreVertically(rc, h);
    dc->DrawText(price, &rc, DT_SINGLELINE | DT_BOTTOM);
    dc->SelectObject(&m_smallFont);
    CRect lr(0, 0, w - 5, h);
    dc->DrawText(label, &lr, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    lr.OffsetRect(w - 5 - lr.right, 0);
    CentreVertically(lr, h);
    dc->DrawText(label, &lr, DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
  } else {
    dc->SelectObject(&m_smallFont);
    CRect lr(5, 0, 45, h - 5);
    dc->DrawText(label, &lr, DT_CALCRECT | DT_SINGLELINE | DT_VCENTER);
    lr.OffsetRect(5 - lr.left, 0);
    CentreVertically(lr, h);
    dc->DrawText(label, &lr, DT_SINGLELINE | DT_VCENTER);
    dc->SelectObject(priceFont);
    CRect rc(0, 0, w - 5, h - 5);
    dc->DrawText(price, &rc, DT_CALCRECT | DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);
    // Moves the measured rectangle so that the price ends 10 pixels before the button's right
    // edge.
    rc.OffsetRect(w - 10 - rc.right, 0);
    CentreVertically(rc, h);
    dc->DrawText(price, &rc, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);
  }
  dc->SelectObject(oldFont);
}

void CPriceButtonEx::SplitPriceText(const CString& text, CString& label, CString& price) {
  // The price starts at the first digit (a minus sign before it belongs to it).
  int at = -1;
  // Starts at 1, so the first character belongs to the label even if it is a digit.
  for (int i = 1; i < text.GetLength() && at < 0; ++i) {
    const char16_t c = text[i];
    const bool digit = c >= u'0' && c <= u'9';
    // Only a minus directly before a digit counts: "Sell-0.5" splits into "Sell" and "-0.5", while
    // the hyphen in "A-B12" stays in the label.
    const bool sign = c == u'-' && i + 1 < text.GetLength() && text[i + 1] >= u'0' && text[i + 1] <= u'9';
    if (digit || sign) at = i;
  }
  // Tests only the first character, and the range from 0x2E80 up also takes in kana and hangul.
  const bool chinese = !text.IsEmpty() && text[0] >= 0x2E80;
  if (at < 0 || chinese) {
    // A Chinese word shows its first character ("卖出" shows "卖") and the price after the second.
    label = text.Left(1);
    // Counts on a word of two characters; a text of one or two gives an empty price.
    price = text.GetLength() > 2 ? text.Mid(2) : CString();
  } else {
    // A word of a language that writes words shows whole ("Sell").
    label = text.Left(at);
    label.TrimRight();
    price = text.Mid(at);
  }
  price.TrimLeft();
}

void CPriceButtonEx::OnMouseEnter() {
  CPriceButtonBase::OnMouseEnter();
  if (m_pScreen) m_pScreen->SetTipText(m_strTipText);
}

void CPriceButtonEx::OnMouseLeave() {
  CPriceButtonBase::OnMouseLeave();
  if (m_pScreen) m_pScreen->SetTipText(CString());
}

void CPriceButtonEx::OnLButtonDblClk(int, int) {
  m_bPressed = FALSE;
  Redraw();
  // Reported at once on the double-click event, and like a click only while the pointer is over
  // the button.
  if (m_bHover && m_pHandler) m_pHandler->OnDblClick(m_nId);
}

void CPriceButtonEx::ReportClick() {
  if (m_pHandler) m_pHandler->OnClick(m_nId);
}
