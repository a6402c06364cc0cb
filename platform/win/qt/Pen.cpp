/*
 * Builds pens as shared PenData records that AddObject turns into handles. The CPen methods go
 * through the free functions and attach the handle they return.
 */
#include "platform/win/qt/Pen.h"

#include "platform/win/qt/GdiObjectData.h"

using namespace vgdi;

HPEN CreatePen(int style, int width, COLORREF color) {
  auto p = std::make_shared<PenData>();
  p->style = style;
  p->width = width < 0 ? 0 : width;
  p->color = color;
  return AddObject(p);
}

HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles) {
  auto p = std::make_shared<PenData>();
  p->style = int(style);
  p->width = int(width);
  p->color = brush ? brush->lbColor : 0;
  if ((style & PS_STYLE_MASK) == PS_USERSTYLE) {
    // A style of no lengths, or of lengths that are all zero, draws solid.
    DWORD sum = 0;
    // At most 16 lengths are kept, so a count of 20 stores the first 16; a null `styles` stores
    // none and leaves the sum at 0.
    for (DWORD i = 0; styles && i < styleCount && i < 16; ++i) {
      p->userStyle.push_back(styles[i]);
      sum += styles[i];
    }
    if (sum == 0) p->userStyle.clear();
  }
  // A null brush overrides the line style just stored; bits outside PS_STYLE_MASK stay as given.
  if (brush && brush->lbStyle == BS_NULL) p->style = (p->style & ~PS_STYLE_MASK) | PS_NULL;
  return AddObject(p);
}

BOOL CPen::CreatePen(int style, int width, COLORREF color) {
  return !m_hObject && Attach(::CreatePen(style, width, color));
}

BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount, const DWORD* styles) {
  // Tested first, so no handle is created that this object could not take over.
  return !m_hObject &&
         Attach(::ExtCreatePen(DWORD(style), DWORD(width), brush, DWORD(styleCount < 0 ? 0 : styleCount), styles));
}

BOOL CPen::CreatePenIndirect(const LOGPEN* pen) {
  return pen && CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}
