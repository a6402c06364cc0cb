/*
 * Draws text by exclusive-or from an off-screen bitmap, showing only the part inside the clip
 * rectangle but returning the text's full size. Drawing the same text at the same place again
 * restores the pixels beneath.
 */
#include "drawlines/XorText.h"

#include <algorithm>

#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Font.h"

SIZE XorTextBlit(CDC* dc, int x, int y, const CString& text, CFont* font, COLORREF colour, const RECT& clip) {
  CDC mem;
  if (!dc || !mem.CreateCompatibleDC(dc)) return SIZE{};
  CFont* oldFont = font ? mem.SelectObject(font) : nullptr;
  const CSize size = mem.GetTextExtent(text);
  const RECT shown{std::max(x, clip.left), std::max(y, clip.top), std::min(x + int(size.cx), clip.right),
                   std::min(y + int(size.cy), clip.bottom)};
  if (size.cx > 0 && size.cy > 0 && shown.left < shown.right && shown.top < shown.bottom) {
    CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(dc, size.cx, size.cy);
    CBitmap* oldBitmap = mem.SelectObject(&bitmap);
    // Black is 0, so exclusive-or leaves the pixels around the letters unchanged.
    mem.FillSolidRect(0, 0, size.cx, size.cy, RGB(0, 0, 0));
    mem.SetBkMode(TRANSPARENT);
    mem.SetTextColor(colour);
    mem.TextOut(0, 0, text);
    dc->BitBlt(shown.left, shown.top, shown.right - shown.left, shown.bottom - shown.top, &mem, shown.left - x,
               shown.top - y, SRCINVERT);
    // The bitmap must be deselected before its destructor runs at the end of this block.
    mem.SelectObject(oldBitmap);
  }
  if (oldFont) mem.SelectObject(oldFont);
  return SIZE{size.cx, size.cy};
}
