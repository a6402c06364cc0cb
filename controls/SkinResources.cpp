/*
 * Creates, frees and paints with a process-wide set of image lists and fonts. LoadSkinResources
 * fills the shared objects and FreeSkinResources empties them, while the objects themselves stay,
 * so references to them hold throughout and a later load can fill them again. The drawing helpers
 * select a font, pen or brush into the caller's DC and put the old one back before they return.
 * StepEditValue works on an edit's text alone and needs none of the resources.
 */
#include "controls/SkinResources.h"

#include "controls/BaseSkinDialog.h"
#include "platform/win/CrtNumbers.h"

// Never destroyed: the objects outlive every window that draws with them, and a second free
// at exit finds them empty.
CImageList& SkinCloseImages = *new CImageList;
CImageList& SkinSpinUpImages = *new CImageList;
CImageList& SkinSpinDownImages = *new CImageList;
CFont& SkinTitleFont = *new CFont;
CFont& SkinTextFont = *new CFont;
CFont& SkinTextFont2 = *new CFont;
LOGFONTW SkinTextLogFont;
LOGFONTW SkinTextLogFont2;

namespace {

// The old list goes first, so a repeated load replaces the images instead of adding to them.
// Pixels of the mask colour become transparent. When the bitmap cannot be loaded the list exists
// but holds no image.
void LoadImages(CImageList& list, int cx, int cy, int grow, UINT bitmapId, COLORREF mask) {
  list.DeleteImageList();
  list.Create(cx, cy, ILC_COLOR24 | ILC_MASK, 0, grow);
  CBitmap bitmap;
  if (bitmap.LoadBitmap(bitmapId)) list.Add(&bitmap, mask);
}

void SkinResourcesMakeFont(CFont& font, int height, int weight) {
  font.DeleteObject();
  font.CreateFont(height, 0, 0, 0, weight, 0, 0, 0, 136, 0, 0, 2, 32, u"宋体");
}

}  // namespace

void LoadSkinResources() {
  LoadImages(SkinCloseImages, 16, 16, 3, 33522, 0xFFFFFF);
  LoadImages(SkinSpinUpImages, 12, 10, 2, 643, 0x000000);
  LoadImages(SkinSpinDownImages, 12, 10, 2, 642, 0x000000);
  SkinResourcesMakeFont(SkinTitleFont, 13, FW_BOLD);
  SkinResourcesMakeFont(SkinTextFont, 14, FW_NORMAL);
  SkinResourcesMakeFont(SkinTextFont2, 14, FW_NORMAL);
  // Blanked before GetLogFont fills them, so a font that could not be made leaves an empty
  // description rather than the one from an earlier load.
  SkinTextLogFont = LOGFONTW();
  SkinTextLogFont2 = LOGFONTW();
  SkinTextFont.GetLogFont(&SkinTextLogFont);
  SkinTextFont2.GetLogFont(&SkinTextLogFont2);
}

void FreeSkinResources() {
  SkinCloseImages.DeleteImageList();
  SkinSpinUpImages.DeleteImageList();
  SkinSpinDownImages.DeleteImageList();
  SkinTitleFont.DeleteObject();
  SkinTextFont.DeleteObject();
  SkinTextFont2.DeleteObject();
}

// With a DC in the item, wnd is not touched and may be null. Otherwise the window's DC is borrowed
// and must go back to the same window at the end.
void DrawSkinText(CWnd* wnd, SkinTextItem item) {
  CDC* dc = item.dc;
  const bool own = dc == nullptr;
  if (own) {
    if (!wnd || !wnd->m_hWnd) return;
    dc = wnd->GetDC();
    if (!dc) return;
  }
  CFont* font = item.fontKind == 1 ? &SkinTitleFont : item.fontKind == 2 ? &SkinTextFont2 : &SkinTextFont;
  CFont* oldFont = dc->SelectObject(font);
  dc->SetTextColor(item.colour);
  dc->SetBkMode(TRANSPARENT);
  const UINT flags = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | (item.leftAlign ? 0 : DT_CENTER);
  dc->DrawText(item.text, &item.rect, flags);
  dc->SelectObject(oldFont);
  if (own) wnd->ReleaseDC(dc);
}

void DrawFontText(CDC* dc, CFont* font, const CString& text, const RECT& rc, COLORREF colour, UINT format) {
  CFont* old = dc->SelectObject(font);
  dc->SetTextColor(colour);
  dc->SetBkMode(TRANSPARENT);
  // DrawText takes a rectangle it may write to, so it gets a copy and the caller's stays as it
  // was.
  RECT r = rc;
  dc->DrawText(text, &r, format);
  dc->SelectObject(old);
}

// LineTo leaves out its end pixel, hence the uneven offsets: in a 16 x 16 box at 0,0 one stroke
// paints (3,3) to (12,12) and the other (12,3) to (3,12).
void DrawCloseCross(CDC* dc, const RECT& box, COLORREF colour) {
  CPen cross(PS_SOLID, 1, colour);
  CPen* old = dc->SelectObject(&cross);
  dc->MoveTo(box.left + 3, box.top + 3);
  dc->LineTo(box.right - 3, box.bottom - 3);
  dc->MoveTo(box.right - 4, box.top + 3);
  dc->LineTo(box.left + 2, box.bottom - 3);
  dc->SelectObject(old);
}

void DrawComboButtonFrame(IBaseSkinDialog* dialog, CWnd* edit, CDC* dc, int arrow) {
  if (!dialog || !edit || !edit->m_hWnd || !dc || !edit->IsWindowVisible()) return;
  CRect rc;
  edit->GetWindowRect(&rc);
  dialog->ScreenToClient(&rc);
  const BOOL enabled = edit->IsWindowEnabled();
  CPen pen(PS_SOLID, 1, 0x994101);
  CBrush brush(enabled ? 0xFFFFFF : 0xC8D0D4);
  CPen* oldPen = dc->SelectObject(&pen);
  CBrush* oldBrush = dc->SelectObject(&brush);
  // Rectangle stops one pixel short of its right edge, so the border falls on rc.right + 12 and
  // the 12 px wide arrows fit exactly between it and the edit.
  dc->Rectangle(rc.left - 1, rc.top - 1, rc.right + 13, rc.bottom + 1);
  dc->SelectObject(oldBrush);
  dc->SelectObject(oldPen);
  // Image 0 is the pressed look and 1 the normal one. With arrow 5, a pressed hover of 5 gives the
  // up arrow image 0 and the down arrow, number 6, image 1.
  auto index = [&](int which) {
    if (!enabled) return 0;
    return dialog->m_nCloseHover == which && dialog->m_bClosePressed ? 0 : 1;
  };
  SkinSpinUpImages.Draw(dc, index(arrow), CPoint(rc.right, rc.top), ILD_TRANSPARENT);
  SkinSpinDownImages.Draw(dc, index(arrow + 1), CPoint(rc.right, rc.top + 10), ILD_TRANSPARENT);
}

void StepEditValue(CWnd* edit, BOOL up, int digits, double step, long long) {
  if (!edit || !edit->m_hWnd) return;
  CString text;
  edit->GetWindowText(text);
  double value = _wtof(text);
  CString format;
  // Builds the number format at run time: 2 digits give "%.2f", so "1.20" stepped up by 0.05 is
  // written as "1.25".
  format.Format(u"%%.%df", digits);
  // An empty text going up skips the step: value is still 0 and comes out as "0.00" with 2 digits.
  if (text.IsEmpty()) {
    if (!up) return;
  } else if (value == 0) {
    if (!up) {
      edit->SetWindowText(u"");
      return;
    }
    value += step;
  } else {
    value += up ? step : -step;
  }
  CString out;
  out.Format(format, value);
  edit->SetWindowText(out);
}
