// CPen: a cosmetic or geometric pen (solid, dotted, user-styled) that painters
// select into a CDC for lines and outlines.
#pragma once

#include "platform/win/qt/GdiObject.h"

class CPen : public CGdiObject {
 public:
  CPen() = default;
  CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
  // Creates the pen; FALSE when this object already holds one.
  BOOL CreatePen(int style, int width, COLORREF color);
  // PS_GEOMETRIC/PS_USERSTYLE pens: `styles` gives on, off, on, ... lengths in pixels.
  BOOL CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount = 0, const DWORD* styles = nullptr);
  BOOL CreatePenIndirect(const LOGPEN* pen);
  operator HPEN() const { return m_hObject; }
  static CPen* FromHandle(HPEN h) { return static_cast<CPen*>(CGdiObject::FromHandle(h)); }
};

HPEN CreatePen(int style, int width, COLORREF color);
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles);
