/*
 * Makes solid, hollow and pattern brushes as BrushData objects behind handles, with CBrush methods
 * that wrap the free functions and refuse when the brush already holds a handle.
 */
#include "platform/win/qt/Brush.h"

#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/GdiObjectData.h"

using namespace vgdi;

HBRUSH CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<BrushData>();
  b->color = color;
  return AddObject(b);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  QImage* img = ImageOf(bitmap);
  if (!img) return nullptr;
  auto b = std::make_shared<BrushData>();
  b->style = BS_PATTERN;
  // RGB32 has no alpha, so the tile is opaque.
  b->pattern = img->convertToFormat(QImage::Format_RGB32);  // a copy: the brush keeps its own pixels
  return AddObject(b);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  if (brush->lbStyle == BS_NULL) {
    auto b = std::make_shared<BrushData>();
    b->style = BS_NULL;
    return AddObject(b);
  }
  // For a pattern brush lbHatch carries the bitmap handle, not a hatch number.
  if (brush->lbStyle == BS_PATTERN) return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
  // Every style other than BS_NULL and BS_PATTERN ends up here as a solid brush of lbColor.
  return CreateSolidBrush(brush->lbColor);
}

BOOL CBrush::CreateSolidBrush(COLORREF color) { return !m_hObject && Attach(::CreateSolidBrush(color)); }
BOOL CBrush::CreatePatternBrush(CBitmap* bitmap) {
  return !m_hObject && bitmap && Attach(::CreatePatternBrush(bitmap->m_hObject));
}
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) { return !m_hObject && Attach(::CreateBrushIndirect(brush)); }
BOOL CBrush::CreateStockObject(int which) {
  if (m_hObject) return FALSE;
  m_hObject = GetStockObject(which);
  return m_hObject != nullptr;
}
