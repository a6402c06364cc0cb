/*
 * Implements GDI regions on top of QRegion. The free functions build a QRegion, wrap it in a
 * RegionData behind a handle, and later look that data up again to combine, move, measure or
 * hit-test it. Changes are made in the data behind the handle, so the handle itself stays the
 * same. The CRgn methods forward to these functions with the handle the object holds.
 */
#include "platform/win/qt/Rgn.h"

#include <QPainterPath>
#include <QPolygon>

#include "platform/win/qt/GdiObjectData.h"

using namespace vgdi;

namespace {

HRGN MakeRegion(QRegion r) {
  auto d = std::make_shared<RegionData>();
  d->region = std::move(r);
  return AddObject(d);
}

// An empty region is NULLREGION and a single rectangle SIMPLEREGION. A 10 by 10 square with a
// full-height strip cut from its middle leaves two rectangles, so it is COMPLEXREGION.
int TypeOf(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// GDI leaves out the right and bottom edges while QRect's corner points are inclusive, hence the
// minus 1: 0, 0, 10, 5 becomes corners 0, 0 and 9, 4, which is 10 wide and 5 high. Swapped edges
// are put in order first, and equal edges give an empty rectangle.
QRect RectOf(int l, int t, int r, int b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

// Rounded and elliptic shapes as pixel regions: the outline path filled odd-even,
// right and bottom edges left out.
QRegion PathRegion(const QPainterPath& path) { return QRegion(path.toFillPolygon().toPolygon(), Qt::OddEvenFill); }

}  // namespace

HRGN CreateRectRgn(int l, int t, int r, int b) { return MakeRegion(QRegion(RectOf(l, t, r, b))); }
HRGN CreateRectRgnIndirect(const RECT* rc) { return rc ? CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom) : nullptr; }

// w and h are the full width and height of the corner ellipse, while Qt wants radii. Dividing by
// 2.0 keeps the half: w = 5 gives a radius of 2.5.
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  QPainterPath p;
  p.addRoundedRect(QRectF(RectOf(l, t, r, b)).adjusted(0, 0, 1, 1), w / 2.0, h / 2.0);
  return MakeRegion(PathRegion(p));
}

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  QPainterPath p;
  p.addEllipse(QRectF(RectOf(l, t, r, b)).adjusted(0, 0, 1, 1));
  return MakeRegion(PathRegion(p));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  // Too few points give a valid handle to an empty region, not a null handle.
  if (!points || count < 3) return MakeRegion(QRegion());
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(points[i].x, points[i].y);
  return MakeRegion(QRegion(poly, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

// The result is built in a separate QRegion and stored only at the end, so dst may also be a or b,
// and an unknown mode leaves dst as it was. RGN_COPY ignores b, which may then be null.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  auto d = RegionOf(dst);
  auto ra = RegionOf(a);
  if (!d || !ra) return ERROR;
  auto rb = RegionOf(b);
  if (mode != RGN_COPY && !rb) return ERROR;
  QRegion out;
  switch (mode) {
    case RGN_AND: out = ra->region.intersected(rb->region); break;
    case RGN_OR: out = ra->region.united(rb->region); break;
    case RGN_XOR: out = ra->region.xored(rb->region); break;
    case RGN_DIFF: out = ra->region.subtracted(rb->region); break;
    case RGN_COPY: out = ra->region; break;
    default: return ERROR;
  }
  d->region = out;
  return TypeOf(out);
}

BOOL PtInRegion(HRGN rgn, int x, int y) {
  auto d = RegionOf(rgn);
  return d && d->region.contains(QPoint(x, y));
}

int GetRgnBox(HRGN rgn, RECT* rc) {
  auto d = RegionOf(rgn);
  if (!d || !rc) return ERROR;
  // The plus 1 undoes the inclusive corners of RectOf: a region made from 2, 3, 12, 8 has right()
  // 11 and reports 12 again. An empty region gives an all-zero rectangle.
  QRect r = d->region.boundingRect();
  *rc = r.isEmpty() ? RECT{} : RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
  return TypeOf(d->region);
}

int OffsetRgn(HRGN rgn, int dx, int dy) {
  auto d = RegionOf(rgn);
  if (!d) return ERROR;
  d->region.translate(dx, dy);
  return TypeOf(d->region);
}

BOOL SetRectRgn(HRGN rgn, int l, int t, int r, int b) {
  auto d = RegionOf(rgn);
  if (!d) return FALSE;
  d->region = QRegion(RectOf(l, t, r, b));
  return TRUE;
}

// The create methods refuse when the object already holds a handle. The test comes first, so no
// new region is made that nobody would own. The :: prefix is needed because the member of the same
// name hides the free function.
BOOL CRgn::CreateRectRgn(int l, int t, int r, int b) { return !m_hObject && Attach(::CreateRectRgn(l, t, r, b)); }
BOOL CRgn::CreateRectRgnIndirect(const RECT* rc) { return !m_hObject && Attach(::CreateRectRgnIndirect(rc)); }
BOOL CRgn::CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  return !m_hObject && Attach(::CreateRoundRectRgn(l, t, r, b, w, h));
}
BOOL CRgn::CreateEllipticRgn(int l, int t, int r, int b) {
  return !m_hObject && Attach(::CreateEllipticRgn(l, t, r, b));
}
BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  return !m_hObject && Attach(::CreatePolygonRgn(points, count, fillMode));
}
// The result goes into the region this object already holds, so one of the create methods must
// have succeeded first.
int CRgn::CombineRgn(CRgn* a, CRgn* b, int mode) {
  return ::CombineRgn(m_hObject, a ? a->m_hObject : nullptr, b ? b->m_hObject : nullptr, mode);
}
int CRgn::CopyRgn(CRgn* src) { return ::CombineRgn(m_hObject, src ? src->m_hObject : nullptr, nullptr, RGN_COPY); }
BOOL CRgn::PtInRegion(int x, int y) const { return ::PtInRegion(m_hObject, x, y); }
int CRgn::GetRgnBox(RECT* rc) const { return ::GetRgnBox(m_hObject, rc); }
int CRgn::OffsetRgn(int dx, int dy) { return ::OffsetRgn(m_hObject, dx, dy); }
BOOL CRgn::SetRectRgn(int l, int t, int r, int b) { return ::SetRectRgn(m_hObject, l, t, r, b); }
