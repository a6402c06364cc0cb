// CRgn: rectangular, rounded and polygonal regions for clipping, window shapes
// and FillRgn/FrameRgn, combined with RGN_AND/OR/XOR/DIFF.
#pragma once

#include "platform/win/qt/GdiObject.h"

class CRgn : public CGdiObject {
 public:
  CRgn() = default;
  BOOL CreateRectRgn(int l, int t, int r, int b);
  BOOL CreateRectRgnIndirect(const RECT* rc);
  BOOL CreateRoundRectRgn(int l, int t, int r, int b, int w, int h);
  BOOL CreateEllipticRgn(int l, int t, int r, int b);
  BOOL CreatePolygonRgn(const POINT* points, int count, int fillMode);
  // Region type of the result (NULLREGION, SIMPLEREGION, COMPLEXREGION), ERROR on failure.
  int CombineRgn(CRgn* a, CRgn* b, int mode);
  int CopyRgn(CRgn* src);
  BOOL PtInRegion(int x, int y) const;
  BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
  int GetRgnBox(RECT* rc) const;
  int OffsetRgn(int dx, int dy);
  BOOL SetRectRgn(int l, int t, int r, int b);
  operator HRGN() const { return m_hObject; }
  static CRgn* FromHandle(HRGN h) { return static_cast<CRgn*>(CGdiObject::FromHandle(h)); }
};

HRGN CreateRectRgn(int l, int t, int r, int b);
HRGN CreateRectRgnIndirect(const RECT* rc);
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h);
HRGN CreateEllipticRgn(int l, int t, int r, int b);
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
// dst = a (mode) b; dst must exist. Returns the region type of dst.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
BOOL PtInRegion(HRGN rgn, int x, int y);
int GetRgnBox(HRGN rgn, RECT* rc);
int OffsetRgn(HRGN rgn, int dx, int dy);
BOOL SetRectRgn(HRGN rgn, int l, int t, int r, int b);
