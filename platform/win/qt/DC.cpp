#include "platform/win/qt/DC.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainterPath>
#include <QFontMetrics>

#include <cmath>
#include <cstring>
#include <cwchar>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/win/qt/DcState.h"
#include "platform/win/qt/TextRunCache.h"
#include "platform/win/qt/WindowSurface.h"

using namespace vgdi;

// ===================================================================== registry

namespace {

struct DcRegistry {
  std::mutex lock;
  std::unordered_set<HDC__*> live;
  // Counts deletions: a thread's last handle found live stays live while this is unchanged.
  std::atomic<std::uint64_t> deletions{0};
};
DcRegistry& registry() {
  static DcRegistry* r = new DcRegistry;
  return *r;
}

HDC Register(std::unique_ptr<HDC__> dc) {
  dc->st.hPen = GetStockObject(BLACK_PEN);
  dc->st.pen = PenOf(dc->st.hPen);
  dc->st.hBrush = GetStockObject(WHITE_BRUSH);
  dc->st.brush = BrushOf(dc->st.hBrush);
  dc->st.hFont = GetStockObject(SYSTEM_FONT);
  dc->st.font = FontOf(dc->st.hFont);
  if (dc->type == HDC__::Type::Memory) {
    dc->hBitmap = StockBitmap();
    dc->bitmap = BitmapOf(dc->hBitmap);
  }
  auto& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  HDC h = dc.release();
  r.live.insert(h);
  return h;
}

TextRunHook& runHook() {
  static TextRunHook hook;
  return hook;
}

DrawTextHook& drawTextHook() {
  static DrawTextHook hook;
  return hook;
}

int MulDivRound(int a, int b, int c) {
  if (c == 0) return 0;
  long long n = (long long)a * b;
  long long q = n >= 0 ? (n + c / 2) / c : (n - c / 2) / c;
  return int(q);
}

}  // namespace

HDC__* vgdi::DcOf(HDC dc) {
  if (!dc) return nullptr;
  auto& r = registry();
  // Drawing calls one DC after another: the last handle this thread found live is taken
  // again without the lock while no DC was deleted since.
  thread_local HDC lastLive = nullptr;
  thread_local std::uint64_t lastDeletions = 0;
  if (dc == lastLive && r.deletions.load(std::memory_order_acquire) == lastDeletions) return dc;
  std::lock_guard<std::mutex> g(r.lock);
  if (!r.live.count(dc)) return nullptr;
  lastLive = dc;
  lastDeletions = r.deletions.load(std::memory_order_relaxed);
  return dc;
}

// ===================================================================== HDC__

QImage* HDC__::Image() const {
  switch (type) {
    case Type::Memory: return bitmap && !bitmap->stock && !bitmap->image.isNull() ? &bitmap->image : nullptr;
    case Type::Window: {
      QImage* img = surface ? surface->BackBuffer() : nullptr;
      return img && !img->isNull() ? img : nullptr;
    }
    default: return nullptr;
  }
}

QTransform HDC__::Transform() const {
  QTransform t;
  t.translate(st.vpOrg.x, st.vpOrg.y);
  if (st.mapMode != MM_TEXT && st.winExt.cx && st.winExt.cy)
    t.scale(double(st.vpExt.cx) / st.winExt.cx, double(st.vpExt.cy) / st.winExt.cy);
  t.translate(-st.winOrg.x, -st.winOrg.y);
  return t;
}

QPoint HDC__::ToDevice(int x, int y) const {
  if (st.mapMode == MM_TEXT) return QPoint(x - st.winOrg.x + st.vpOrg.x, y - st.winOrg.y + st.vpOrg.y);
  return QPoint(MulDivRound(x - st.winOrg.x, st.vpExt.cx, st.winExt.cx) + st.vpOrg.x,
                MulDivRound(y - st.winOrg.y, st.vpExt.cy, st.winExt.cy) + st.vpOrg.y);
}

QPoint HDC__::ToLogical(int x, int y) const {
  if (st.mapMode == MM_TEXT) return QPoint(x - st.vpOrg.x + st.winOrg.x, y - st.vpOrg.y + st.winOrg.y);
  return QPoint(MulDivRound(x - st.vpOrg.x, st.winExt.cx, st.vpExt.cx) + st.winOrg.x,
                MulDivRound(y - st.vpOrg.y, st.winExt.cy, st.vpExt.cy) + st.winOrg.y);
}

QRect HDC__::DeviceRect(int l, int t, int r, int b) const {
  QPoint a = ToDevice(l, t), c = ToDevice(r, b);
  int x0 = std::min(a.x(), c.x()), x1 = std::max(a.x(), c.x());
  int y0 = std::min(a.y(), c.y()), y1 = std::max(a.y(), c.y());
  return QRect(x0, y0, x1 - x0, y1 - y0);
}

QRect HDC__::Bounds() const {
  if (QImage* img = Image()) return img->rect();
  if (device) return QRect(0, 0, device->width(), device->height());
  return QRect();
}

QRegion HDC__::Drawable() const {
  QRegion r(Bounds());
  return st.hasClip ? r.intersected(st.clip) : r;
}

// ===================================================================== painter

QPainter::CompositionMode vgdi::CompositionOf(int rop2) {
  switch (rop2) {
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    default: return QPainter::CompositionMode_SourceOver;
  }
}

vgdi::DcPainter::DcPainter(HDC__* dc) : DcPainter(dc, nullptr) {}

vgdi::DcPainter::DcPainter(HDC__* dc, const QRect* deviceClip) {
  if (!dc) return;
  if (dc->device) {
    if (!dc->printerPainter) {
      dc->printerPainter = std::make_unique<QPainter>();
      if (!dc->printerPainter->begin(dc->device)) {
        dc->printerPainter.reset();
        return;
      }
    }
    p_ = dc->printerPainter.get();
    printer_ = true;
    p_->save();
  } else {
    QImage* img = dc->Image();
    // QPainter paints only on 32-bit images; masks and palettised DIBs take the pixel paths.
    if (!img || img->depth() != 32) return;
    if (!own_.begin(img)) return;
    p_ = &own_;
  }
  p_->setRenderHint(QPainter::Antialiasing, false);
  p_->setRenderHint(QPainter::TextAntialiasing, true);
  p_->resetTransform();
  if (deviceClip) p_->setClipRect(*deviceClip);
  else if (dc->st.hasClip) p_->setClipRegion(dc->st.clip);
  else p_->setClipping(false);
  p_->setWorldTransform(dc->Transform());
  dc->touched = dc->drawnSinceReset = true;
}

vgdi::DcPainter::~DcPainter() {
  if (!p_) return;
  if (printer_) p_->restore();
  else own_.end();
}

// ===================================================================== pixels

namespace {

using Px = std::uint32_t;

// Bitwise mix of pen and destination by an R2_ code (bits of rop2 - 1 form the
// truth table over pen/destination bits).
inline Px Rop2(int rop, Px pen, Px dst) {
  unsigned f = unsigned(rop - 1) & 15u;
  Px r = 0;
  if (f & 1) r |= ~pen & ~dst;
  if (f & 2) r |= ~pen & dst;
  if (f & 4) r |= pen & ~dst;
  if (f & 8) r |= pen & dst;
  return r;
}

// Ternary raster operation: bits 16..23 of the code are the truth table over
// pattern (0xF0), source (0xCC) and destination (0xAA).
inline Px Rop3(DWORD rop, Px p, Px s, Px d) {
  unsigned code = (rop >> 16) & 0xFF;
  switch (code) {
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x66: return s ^ d;
    case 0x88: return s & d;
    case 0xEE: return s | d;
    case 0x55: return ~d;
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFFFFu;
    default: break;
  }
  Px r = 0;
  for (int i = 0; i < 8; ++i)
    if (code & (1u << i)) r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  return r;
}

bool RopUsesSource(DWORD rop) {
  unsigned c = (rop >> 16) & 0xFF;
  return ((c >> 2) & 0x33) != (c & 0x33);
}
bool RopUsesPattern(DWORD rop) {
  unsigned c = (rop >> 16) & 0xFF;
  return ((c >> 4) & 0x0F) != (c & 0x0F);
}

// Sets `n` pixels of a row to `v`: the C library's wide fill, whose vector stores beat a loop of
// single pixels several times over (fills are most of a grid repaint).
static_assert(sizeof(wchar_t) == sizeof(Px), "wide characters are 32 bits here");
inline void FillPixels(Px* row, int n, Px v) {
  if (n > 0) std::wmemset(reinterpret_cast<wchar_t*>(row), wchar_t(v), std::size_t(n));
}

// Pixel access on any image format; 32-bit formats directly.
struct Pixels {
  QImage* img = nullptr;
  QRegion area;  // drawable, device units, when it is more than one rectangle
  QRect areaBox;
  bool simple = true;  // the drawable area is areaBox alone

  Pixels(const Pixels&) = delete;
  Pixels& operator=(const Pixels&) = delete;
  explicit Pixels(HDC__* dc) {
    img = dc ? dc->Image() : nullptr;
    if (!img) return;
    // The drawable area is the image cut by the clip. A clip of one rectangle, or one that lies
    // inside the image, needs no region arithmetic: a line or a fill costs no allocation then.
    const QRect bounds = img->rect();
    if (!dc->st.hasClip) {
      areaBox = bounds;
    } else if (dc->st.clip.rectCount() <= 1) {
      areaBox = dc->st.clip.boundingRect().intersected(bounds);
    } else {
      area = bounds.contains(dc->st.clip.boundingRect()) ? dc->st.clip : dc->st.clip.intersected(bounds);
      areaBox = area.boundingRect();
      simple = area.rectCount() <= 1;
    }
    if (!simple) {
      rectsBegin = area.begin();
      rectsEnd = area.end();
      // Regions keep their rectangles in bands of one top and bottom, bands top to bottom:
      // a point is then found by its band. Anything else is searched whole.
      for (const QRect* r = rectsBegin + 1; r < rectsEnd && banded; ++r)
        banded = r->top() > r[-1].top() ? r->top() > r[-1].bottom()
                                        : r->top() == r[-1].top() && r->bottom() == r[-1].bottom();
    } else if (!areaBox.isEmpty()) {
      rectsBegin = &areaBox;
      rectsEnd = &areaBox + 1;
    }
    if (img->depth() == 32) {
      // Rows are reached through one pointer: the image is made unshared once, not per pixel.
      bits32 = reinterpret_cast<Px*>(img->bits());
      stride32 = img->bytesPerLine() / qsizetype(sizeof(Px));
    }
    boxLeft = areaBox.left(), boxTop = areaBox.top(), boxRight = areaBox.right(), boxBottom = areaBox.bottom();
    dc->touched = dc->drawnSinceReset = true;
  }
  bool ok() const { return img && !areaBox.isEmpty(); }
  // The rectangles of the drawable area (none when it is empty).
  const QRect* begin() const { return rectsBegin; }
  const QRect* end() const { return rectsEnd; }
  // Lines and dirty-area clips ask point after point along one row or column: the band of the
  // last row asked is kept, so a point costs a look at the few rectangles of its band.
  bool Inside(int x, int y) const {
    if (x < boxLeft || x > boxRight || y < boxTop || y > boxBottom) return false;
    if (simple) return true;
    if (!banded) return area.contains(QPoint(x, y));
    if (y != bandRow) {
      bandRow = y;
      const QRect* first = std::partition_point(rectsBegin, rectsEnd, [y](const QRect& r) { return r.bottom() < y; });
      bandBegin = bandEnd = first;
      if (first != rectsEnd && first->top() <= y)
        while (bandEnd < rectsEnd && bandEnd->top() == first->top()) ++bandEnd;
    }
    for (const QRect* r = bandBegin; r < bandEnd; ++r)
      if (x >= r->left() && x <= r->right()) return true;
    return false;
  }
  // Row y of a 32-bit image (null for other depths).
  Px* Row32(int y) const { return bits32 ? bits32 + stride32 * y : nullptr; }
  Px Get(int x, int y) const {
    if (bits32) return Row32(y)[x];
    return img->pixel(x, y);
  }
  void Set(int x, int y, Px v) {
    if (bits32) Row32(y)[x] = v | 0xFF000000u;
    else SetOther(x, y, v);
  }
  // Set on an image of fewer than 32 bits a pixel.
  void SetOther(int x, int y, Px v) {
    if (img->depth() == 1) {
      img->setPixel(x, y, (v & 0xFFFFFF) == 0 ? 0u : ((v & 0xFFFFFF) == 0xFFFFFF ? 1u : (qGray(v) >= 128 ? 1u : 0u)));
    } else if (img->format() == QImage::Format_Indexed8) {
      // Nearest entry of the colour table.
      const auto table = img->colorTable();
      int best = 0, bestD = INT32_MAX;
      for (int i = 0; i < table.size(); ++i) {
        int dr = qRed(table[i]) - qRed(v), dg = qGreen(table[i]) - qGreen(v), db = qBlue(table[i]) - qBlue(v);
        int dd = dr * dr + dg * dg + db * db;
        if (dd < bestD) bestD = dd, best = i;
      }
      img->setPixel(x, y, uint(best));
    } else {
      img->setPixel(x, y, v | 0xFF000000u);
    }
  }
  // Raw 32-bit write keeping the alpha byte (premultiplied targets).
  void SetRaw(int x, int y, Px v) {
    if (img->format() == QImage::Format_ARGB32_Premultiplied || img->format() == QImage::Format_ARGB32)
      Row32(y)[x] = v;
    else
      Set(x, y, v);
  }
  void Plot(int x, int y, Px pen, int rop) {
    if (!Inside(x, y)) return;
    if (rop == R2_COPYPEN) Set(x, y, pen);
    else if (rop != R2_NOP) Set(x, y, Rop2(rop, pen, Get(x, y)) & 0xFFFFFFu);
  }

 private:
  const QRect* rectsBegin = nullptr;
  const QRect* rectsEnd = nullptr;
  Px* bits32 = nullptr;
  qsizetype stride32 = 0;
  int boxLeft = 0, boxTop = 0, boxRight = -1, boxBottom = -1;
  bool banded = true;
  mutable int bandRow = INT32_MIN;
  mutable const QRect* bandBegin = nullptr;
  mutable const QRect* bandEnd = nullptr;
};

Px BrushPixel(const HDC__* dc, const BrushData& b, int x, int y) {
  if (b.style == BS_PATTERN && !b.pattern.isNull()) {
    int w = b.pattern.width(), h = b.pattern.height();
    int px = ((x - dc->st.brushOrg.x) % w + w) % w, py = ((y - dc->st.brushOrg.y) % h + h) % h;
    return b.pattern.pixel(px, py);
  }
  return PixelOf(b.color);
}

// Fills a device rectangle with a brush, mixing with rop2 (FillRect passes R2_COPYPEN).
void FillDevice(HDC__* dc, QRect r, const BrushData& brush, int rop) {
  if (brush.Null() || r.isEmpty()) return;
  Pixels px(dc);
  if (px.ok()) {
    const bool solidCopy = rop == R2_COPYPEN && brush.style != BS_PATTERN && px.img->depth() == 32;
    for (const QRect& a : px) {
      QRect c = a.intersected(r);
      if (solidCopy) {
        // The common case (backgrounds, FillSolidRect): whole rows at once.
        const Px v = PixelOf(brush.color);
        for (int y = c.top(); y <= c.bottom(); ++y) FillPixels(px.Row32(y) + c.left(), c.width(), v);
        continue;
      }
      for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x) {
          Px pen = BrushPixel(dc, brush, x, y);
          if (rop == R2_COPYPEN) px.Set(x, y, pen);
          else if (rop != R2_NOP) px.Set(x, y, Rop2(rop, pen, px.Get(x, y)) & 0xFFFFFFu);
        }
    }
    return;
  }
  DcPainter p(dc);
  if (!p.ok()) return;
  p->resetTransform();
  p->setCompositionMode(CompositionOf(rop));
  if (brush.style == BS_PATTERN) p->fillRect(r, QBrush(brush.pattern));
  else p->fillRect(r, QColorOf(brush.color));
}

// Dash pattern of a one-pixel pen: on, off, on, ... lengths; empty = solid.
std::vector<int> DashesOf(const PenData& pen) {
  switch (pen.Style()) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    case PS_ALTERNATE: return {1, 1};
    case PS_USERSTYLE: {
      std::vector<int> d;
      for (DWORD v : pen.userStyle) d.push_back(int(v));
      if (d.size() % 2) d.insert(d.end(), d.begin(), d.end());  // an odd list repeats with swapped roles
      return d;
    }
    default: return {};
  }
}

bool ThinPen(const PenData& pen) { return pen.width <= 1; }

// Steps a one-pixel line from a to b, leaving out b; dash position carries on. Pixel i of the
// line sits at i steps along the longer axis and at round(i * short / long) along the other.
void StepLine(HDC__* dc, Pixels& px, QPoint a, QPoint b, const PenData& pen, const std::vector<int>& dashes) {
  const int dx = std::abs(b.x() - a.x()), dy = std::abs(b.y() - a.y());
  const int sx = b.x() >= a.x() ? 1 : -1, sy = b.y() >= a.y() ? 1 : -1;
  const int n = std::max(dx, dy);
  if (n == 0) return;
  int total = 0;
  for (int d : dashes) total += d;
  const Px color = PixelOf(pen.color);
  if (total == 0 && (dx == 0 || dy == 0) && n > 0 && dc->st.rop2 == R2_COPYPEN && px.Row32(0)) {
    // A solid row or column (grid lines, frames): whole spans of each clip rectangle.
    const QPoint last(a.x() + (dy == 0 ? sx * (n - 1) : 0), a.y() + (dx == 0 ? sy * (n - 1) : 0));
    const QRect span(QPoint(std::min(a.x(), last.x()), std::min(a.y(), last.y())),
                     QPoint(std::max(a.x(), last.x()), std::max(a.y(), last.y())));
    const Px v = color | 0xFF000000u;
    for (const QRect& r : px) {
      const QRect c = r.intersected(span);
      if (c.width() == 1) {
        for (int y = c.top(); y <= c.bottom(); ++y) px.Row32(y)[c.left()] = v;
        continue;
      }
      for (int y = c.top(); y <= c.bottom(); ++y) FillPixels(px.Row32(y) + c.left(), c.width(), v);
    }
    return;
  }
  const bool fillGaps = dc->st.bkMode == OPAQUE && !(pen.style & PS_GEOMETRIC);
  const Px gap = PixelOf(dc->st.bk);
  const int rop = dc->st.rop2;
  const bool major = dx >= dy;  // x is the long axis
  const int shortLen = major ? dy : dx;
  // Only steps whose long-axis position lies in the drawable box can plot: the rest are
  // counted for the dash position and skipped.
  const QRect& box = px.areaBox;
  const int from = major ? a.x() : a.y(), step = major ? sx : sy;
  const int lo = major ? box.left() : box.top(), hi = major ? box.right() : box.bottom();
  int first = step > 0 ? lo - from : from - hi;
  int last = step > 0 ? hi - from : from - lo;  // inclusive
  first = std::max(first, 0);
  last = std::min(last, n - 1);
  if (first > last) {
    if (total > 0) dc->stylePos += n;
    return;
  }
  if (total > 0) dc->stylePos += first;
  // round(i * short / long) kept as a quotient and remainder of (2 i short + long) / (2 long).
  const long long den = 2LL * n;
  // From the first step (most segments of a chart line are a few pixels long) no division.
  long long q = 0, rem = n;
  if (first > 0) {
    const long long num = 2LL * first * shortLen + n;
    q = num / den, rem = num % den;
  }
  const long long inc = 2LL * shortLen;
  const bool plainCopy = total == 0 && rop == R2_COPYPEN;
  if (plainCopy && px.simple && px.Row32(0)) {
    // A solid copy into one clip rectangle: the long axis is inside it already, only the short
    // one is tested.
    const Px v = color | 0xFF000000u;
    const int base = major ? a.y() : a.x(), dir = major ? sy : sx;
    const int lo2 = major ? px.areaBox.top() : px.areaBox.left(), hi2 = major ? px.areaBox.bottom() : px.areaBox.right();
    // A steep line (a chart line at one pixel a bar is a column or two a segment) comes in runs
    // of one short-axis position: each run is written at once. The short position grows by at
    // most one a step (inc <= den), so a run lasts until rem + k * inc reaches den: after the
    // first run rem < inc, and k is den / inc, one more while rem < den % inc.
    if (4LL * shortLen <= n && inc > 0) {
      const qsizetype rowStep = major ? 0 : qsizetype(step) * (px.Row32(1) - px.Row32(0));
      const long long whole = den / inc, part = den % inc;
      long long k = (den - rem + inc - 1) / inc;
      for (int i = first; i <= last;) {
        const int end = int(std::min<long long>(last, i + k - 1));  // inclusive
        const int across = base + dir * int(q);
        if (across >= lo2 && across <= hi2) {
          const int along = from + step * i;
          const int count = end - i + 1;
          if (major) {
            FillPixels(px.Row32(across) + (step > 0 ? along : along - count + 1), count, v);
          } else {
            Px* at = px.Row32(along) + across;
            for (int j = 0; j < count; ++j, at += rowStep) *at = v;
          }
        }
        rem += inc * k - den;
        ++q;
        k = whole + (rem < part ? 1 : 0);
        i = end + 1;
      }
      return;
    }
    for (int i = first; i <= last; ++i) {
      const int along = from + step * i;
      const int across = base + dir * int(q);
      rem += inc;
      if (rem >= den) rem -= den, ++q;
      if (across < lo2 || across > hi2) continue;
      if (major) px.Row32(across)[along] = v;
      else px.Row32(along)[across] = v;
    }
    return;
  }
  for (int i = first; i <= last; ++i) {
    const int along = from + step * i;
    const int across = (major ? a.y() : a.x()) + (major ? sy : sx) * int(q);
    const int x = major ? along : across, y = major ? across : along;
    rem += inc;
    while (rem >= den) rem -= den, ++q;
    if (plainCopy) {
      if (px.Inside(x, y)) px.Set(x, y, color);
      continue;
    }
    bool on = true;
    if (total > 0) {
      int at = dc->stylePos % total;
      for (std::size_t k = 0; k < dashes.size(); ++k) {
        if (at < dashes[k]) {
          on = (k % 2) == 0;
          break;
        }
        at -= dashes[k];
      }
      ++dc->stylePos;
    }
    if (on) px.Plot(x, y, color, rop);
    else if (fillGaps) px.Plot(x, y, gap, rop);
  }
  if (total > 0) dc->stylePos += n - 1 - last;
}

QPen QPenOf(const HDC__* dc, const PenData& pen) {
  if (pen.Null()) return QPen(Qt::NoPen);
  QPen p(QColorOf(pen.color));
  p.setWidth(std::max(1, pen.width));
  if (pen.width <= 1) p.setCosmetic(true);
  switch (pen.style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_FLAT: p.setCapStyle(Qt::FlatCap); break;
    case PS_ENDCAP_SQUARE: p.setCapStyle(Qt::SquareCap); break;
    default: p.setCapStyle(Qt::RoundCap);
  }
  switch (pen.style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: p.setJoinStyle(Qt::BevelJoin); break;
    case PS_JOIN_MITER: p.setJoinStyle(Qt::MiterJoin); break;
    default: p.setJoinStyle(Qt::RoundJoin);
  }
  std::vector<int> d = DashesOf(pen);
  if (!d.empty()) {
    QVector<qreal> pattern;
    for (int v : d) pattern << std::max(1.0, double(v) / std::max(1, pen.width));
    p.setDashPattern(pattern);
  }
  return p;
}

// A polyline in logical units with the DC's pen; closed adds the segment back to the start.
void StrokePoints(HDC__* dc, const QPoint* pts, std::size_t count, bool closed) {
  const PenData& pen = *dc->st.pen;
  if (pen.Null() || count < 2) return;
  if (ThinPen(pen)) {
    Pixels px(dc);
    if (px.ok()) {
      auto dashes = DashesOf(pen);
      for (std::size_t i = 0; i + 1 < count; ++i)
        StepLine(dc, px, dc->ToDevice(pts[i].x(), pts[i].y()), dc->ToDevice(pts[i + 1].x(), pts[i + 1].y()), pen, dashes);
      if (closed)
        StepLine(dc, px, dc->ToDevice(pts[count - 1].x(), pts[count - 1].y()), dc->ToDevice(pts[0].x(), pts[0].y()), pen,
                 dashes);
      return;
    }
  }
  DcPainter p(dc);
  if (!p.ok()) return;
  p->setCompositionMode(CompositionOf(dc->st.rop2));
  p->setPen(QPenOf(dc, pen));
  p->setBrush(Qt::NoBrush);
  QPolygon poly;
  for (std::size_t i = 0; i < count; ++i) poly << pts[i];
  if (closed) p->drawPolygon(poly);
  else p->drawPolyline(poly);
}

void ShapeWithPainter(HDC__* dc, const std::function<void(QPainter&)>& draw, bool fill) {
  DcPainter p(dc);
  if (!p.ok()) return;
  p->setCompositionMode(CompositionOf(dc->st.rop2));
  p->setPen(QPenOf(dc, *dc->st.pen));
  const BrushData& b = *dc->st.brush;
  if (!fill || b.Null()) p->setBrush(Qt::NoBrush);
  else if (b.style == BS_PATTERN) p->setBrush(QBrush(b.pattern));
  else p->setBrush(QColorOf(b.color));
  draw(*p);
}

}  // namespace

// ===================================================================== DC life

HDC CreateCompatibleDC(HDC) {
  auto dc = std::make_unique<HDC__>();
  dc->type = HDC__::Type::Memory;
  return Register(std::move(dc));
}

HDC CreatePrinterDC(QPaintDevice* device, bool monochrome) {
  if (!device) return nullptr;
  auto dc = std::make_unique<HDC__>();
  dc->type = HDC__::Type::Printer;
  dc->device = device;
  dc->monochrome = monochrome;
  return Register(std::move(dc));
}

HDC CreateSurfaceDC(IWindowSurface* surface, bool painting) {
  if (!surface) return GetScreenDC();
  auto dc = std::make_unique<HDC__>();
  dc->type = HDC__::Type::Window;
  dc->surface = surface;
  dc->painting = painting;
  return Register(std::move(dc));
}

HDC GetScreenDC() {
  auto dc = std::make_unique<HDC__>();
  dc->type = HDC__::Type::Screen;
  return Register(std::move(dc));
}

BOOL DeleteDC(HDC h) {
  HDC__* dc = DcOf(h);
  if (!dc) return FALSE;
  {
    auto& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    r.live.erase(dc);
    r.deletions.fetch_add(1, std::memory_order_release);
  }
  if (dc->printerPainter && dc->printerPainter->isActive()) dc->printerPainter->end();
  if (dc->type == HDC__::Type::Window && !dc->painting && dc->touched && dc->surface && dc->Image()) {
    QRect b = dc->Image()->rect();
    dc->surface->RequestUpdate(RECT{b.left(), b.top(), b.right() + 1, b.bottom() + 1});
  }
  if (dc->wrapper) dc->wrapper->m_hDC = dc->wrapper->m_hAttribDC = nullptr;
  if (dc->owner && dc->owner->m_hDC == h) dc->owner->m_hDC = dc->owner->m_hAttribDC = nullptr;
  delete dc;
  return TRUE;
}

HGDIOBJ SelectObject(HDC h, HGDIOBJ obj) {
  HDC__* dc = DcOf(h);
  auto d = Lookup(obj);
  if (!dc || !d) return nullptr;
  HGDIOBJ old = nullptr;
  switch (d->kind) {
    case Kind::Pen:
      old = dc->st.hPen;
      dc->st.hPen = obj;
      dc->st.pen = std::static_pointer_cast<PenData>(d);
      break;
    case Kind::Brush:
      old = dc->st.hBrush;
      dc->st.hBrush = obj;
      dc->st.brush = std::static_pointer_cast<BrushData>(d);
      break;
    case Kind::Font:
      old = dc->st.hFont;
      dc->st.hFont = obj;
      dc->st.font = std::static_pointer_cast<FontData>(d);
      break;
    case Kind::Bitmap:
      if (dc->type != HDC__::Type::Memory) return nullptr;
      old = dc->hBitmap;
      dc->hBitmap = obj;
      dc->bitmap = std::static_pointer_cast<BitmapData>(d);
      break;
    case Kind::Region: return reinterpret_cast<HGDIOBJ>(std::intptr_t(SelectClipRgn(h, obj)));
  }
  return old;
}

HGDIOBJ GetCurrentObject(HDC h, UINT type) {
  HDC__* dc = DcOf(h);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->st.hPen;
    case OBJ_BRUSH: return dc->st.hBrush;
    case OBJ_FONT: return dc->st.hFont;
    case OBJ_BITMAP: return dc->hBitmap;
    default: return nullptr;
  }
}

int SaveDC(HDC h) {
  HDC__* dc = DcOf(h);
  if (!dc) return 0;
  dc->saved.push_back(dc->st);
  return int(dc->saved.size());
}

BOOL RestoreDC(HDC h, int saved) {
  HDC__* dc = DcOf(h);
  if (!dc) return FALSE;
  int level = saved < 0 ? int(dc->saved.size()) + saved + 1 : saved;
  if (level < 1 || level > int(dc->saved.size())) return FALSE;
  dc->st = dc->saved[std::size_t(level - 1)];
  dc->saved.resize(std::size_t(level - 1));
  return TRUE;
}

BOOL IsPrintingDC(HDC h) {
  HDC__* dc = DcOf(h);
  return dc && dc->type == HDC__::Type::Printer;
}

UINT SetBoundsRect(HDC h, const RECT*, UINT flags) {
  HDC__* dc = DcOf(h);
  if (!dc) return 0;
  const UINT before = dc->drawnSinceReset ? DCB_SET : DCB_RESET;
  if (flags & DCB_RESET) dc->drawnSinceReset = false;
  return before | DCB_ENABLE;
}

UINT GetBoundsRect(HDC h, RECT* rc, UINT flags) {
  HDC__* dc = DcOf(h);
  if (!dc) return 0;
  const bool drawn = dc->drawnSinceReset;
  if (rc) {
    const QRect box = drawn ? dc->Drawable().boundingRect() : QRect();
    *rc = drawn ? RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1} : RECT{};
  }
  if (flags & DCB_RESET) dc->drawnSinceReset = false;
  return drawn ? DCB_SET : DCB_RESET;
}

int GetDeviceCaps(HDC h, int index) {
  HDC__* dc = DcOf(h);
  if (!dc) return 0;
  QPaintDevice* dev = dc->device;
  QImage* img = dc->Image();
  switch (index) {
    case HORZRES: return dev ? dev->width() : img ? img->width() : 1920;
    case VERTRES: return dev ? dev->height() : img ? img->height() : 1080;
    case LOGPIXELSX: return dev ? dev->logicalDpiX() : 96;
    case LOGPIXELSY: return dev ? dev->logicalDpiY() : 96;
    case HORZSIZE: return dev ? dev->widthMM() : 508;
    case VERTSIZE: return dev ? dev->heightMM() : 286;
    case BITSPIXEL: return dc->monochrome ? 1 : (img && img->depth() < 32 ? img->depth() : 32);
    case PLANES: return 1;
    case NUMCOLORS: return dc->monochrome ? 2 : -1;
    case PHYSICALWIDTH: return dev ? dev->width() : 0;
    case PHYSICALHEIGHT: return dev ? dev->height() : 0;
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: return 0;
    default: return 0;
  }
}

// ===================================================================== attributes

#define DC_ATTR(getter, setter, type, field)         \
  type setter(HDC h, type v) {                       \
    HDC__* dc = DcOf(h);                             \
    if (!dc) return type{};                          \
    type old = dc->st.field;                         \
    dc->st.field = v;                                \
    return old;                                      \
  }                                                  \
  type getter(HDC h) {                               \
    HDC__* dc = DcOf(h);                             \
    return dc ? dc->st.field : type{};               \
  }

DC_ATTR(GetTextColor, SetTextColor, COLORREF, text)
DC_ATTR(GetBkColor, SetBkColor, COLORREF, bk)
DC_ATTR(GetBkMode, SetBkMode, int, bkMode)
DC_ATTR(GetROP2, SetROP2, int, rop2)
DC_ATTR(GetTextCharacterExtra, SetTextCharacterExtra, int, charExtra)
DC_ATTR(GetTextAlign, SetTextAlign, UINT, textAlign)
DC_ATTR(GetMapMode, SetMapMode, int, mapMode)
#undef DC_ATTR

int SetStretchBltMode(HDC h, int mode) {
  HDC__* dc = DcOf(h);
  if (!dc) return 0;
  int old = dc->st.stretchMode;
  dc->st.stretchMode = mode;
  return old;
}

int SetPolyFillMode(HDC h, int mode) {
  HDC__* dc = DcOf(h);
  if (!dc) return 0;
  int old = dc->st.polyFill;
  dc->st.polyFill = mode;
  return old;
}

BOOL SetBrushOrgEx(HDC h, int x, int y, POINT* old) {
  HDC__* dc = DcOf(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.brushOrg;
  dc->st.brushOrg = POINT{x, y};
  return TRUE;
}

// ===================================================================== mapping

namespace {
template <class T>
BOOL SetPair(HDC h, T DcAttrs::*field, T value, T* old) {
  HDC__* dc = DcOf(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.*field;
  dc->st.*field = value;
  return TRUE;
}
}  // namespace

BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* old) { return SetPair(h, &DcAttrs::vpOrg, POINT{x, y}, old); }
BOOL SetWindowOrgEx(HDC h, int x, int y, POINT* old) { return SetPair(h, &DcAttrs::winOrg, POINT{x, y}, old); }

BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, POINT* old) {
  HDC__* dc = DcOf(h);
  return dc && SetViewportOrgEx(h, dc->st.vpOrg.x + dx, dc->st.vpOrg.y + dy, old);
}
BOOL OffsetWindowOrgEx(HDC h, int dx, int dy, POINT* old) {
  HDC__* dc = DcOf(h);
  return dc && SetWindowOrgEx(h, dc->st.winOrg.x + dx, dc->st.winOrg.y + dy, old);
}
BOOL GetViewportOrgEx(HDC h, POINT* p) {
  HDC__* dc = DcOf(h);
  if (!dc || !p) return FALSE;
  *p = dc->st.vpOrg;
  return TRUE;
}
BOOL GetWindowOrgEx(HDC h, POINT* p) {
  HDC__* dc = DcOf(h);
  if (!dc || !p) return FALSE;
  *p = dc->st.winOrg;
  return TRUE;
}

// Extents act only in MM_ANISOTROPIC/MM_ISOTROPIC; zero extents are refused.
BOOL SetWindowExtEx(HDC h, int cx, int cy, SIZE* old) {
  HDC__* dc = DcOf(h);
  if (!dc || cx == 0 || cy == 0) return FALSE;
  if (old) *old = dc->st.winExt;
  if (dc->st.mapMode != MM_TEXT) dc->st.winExt = SIZE{cx, cy};
  return TRUE;
}
BOOL SetViewportExtEx(HDC h, int cx, int cy, SIZE* old) {
  HDC__* dc = DcOf(h);
  if (!dc || cx == 0 || cy == 0) return FALSE;
  if (old) *old = dc->st.vpExt;
  if (dc->st.mapMode != MM_TEXT) dc->st.vpExt = SIZE{cx, cy};
  return TRUE;
}

BOOL LPtoDP(HDC h, POINT* points, int count) {
  HDC__* dc = DcOf(h);
  if (!dc || !points) return FALSE;
  for (int i = 0; i < count; ++i) {
    QPoint q = dc->ToDevice(points[i].x, points[i].y);
    points[i] = POINT{q.x(), q.y()};
  }
  return TRUE;
}

BOOL DPtoLP(HDC h, POINT* points, int count) {
  HDC__* dc = DcOf(h);
  if (!dc || !points) return FALSE;
  for (int i = 0; i < count; ++i) {
    QPoint q = dc->ToLogical(points[i].x, points[i].y);
    points[i] = POINT{q.x(), q.y()};
  }
  return TRUE;
}

// ===================================================================== clipping

namespace {
int RegionType(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}
}  // namespace

int SelectClipRgn(HDC h, HRGN rgn) {
  HDC__* dc = DcOf(h);
  if (!dc) return ERROR;
  if (!rgn) {
    dc->st.hasClip = false;
    dc->st.clip = QRegion();
    return SIMPLEREGION;
  }
  auto r = RegionOf(rgn);
  if (!r) return ERROR;
  dc->st.hasClip = true;
  dc->st.clip = r->region;
  return RegionType(dc->Drawable());
}

int IntersectClipRect(HDC h, int l, int t, int r, int b) {
  HDC__* dc = DcOf(h);
  if (!dc) return ERROR;
  QRegion rect(dc->DeviceRect(l, t, r, b));
  dc->st.clip = dc->st.hasClip ? dc->st.clip.intersected(rect) : rect;
  dc->st.hasClip = true;
  return RegionType(dc->Drawable());
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
  HDC__* dc = DcOf(h);
  if (!dc) return ERROR;
  QRegion rect(dc->DeviceRect(l, t, r, b));
  QRegion base = dc->st.hasClip ? dc->st.clip : QRegion(dc->Bounds());
  dc->st.clip = base.subtracted(rect);
  dc->st.hasClip = true;
  return RegionType(dc->Drawable());
}

int GetClipBox(HDC h, RECT* rc) {
  HDC__* dc = DcOf(h);
  if (!dc || !rc) return ERROR;
  QRegion d = dc->Drawable();
  QRect b = d.boundingRect();
  if (b.isEmpty()) {
    *rc = RECT{};
    return NULLREGION;
  }
  QPoint a = dc->ToLogical(b.left(), b.top()), c = dc->ToLogical(b.right() + 1, b.bottom() + 1);
  *rc = RECT{std::min(a.x(), c.x()), std::min(a.y(), c.y()), std::max(a.x(), c.x()), std::max(a.y(), c.y())};
  return RegionType(d);
}

int GetClipRgn(HDC h, HRGN rgn) {
  HDC__* dc = DcOf(h);
  auto r = RegionOf(rgn);
  if (!dc || !r) return -1;
  if (!dc->st.hasClip) return 0;
  r->region = dc->st.clip;
  return 1;
}

BOOL RectVisible(HDC h, const RECT* rc) {
  HDC__* dc = DcOf(h);
  if (!dc || !rc) return FALSE;
  const QRect device = dc->DeviceRect(rc->left, rc->top, rc->right, rc->bottom);
  if (device.isEmpty()) return FALSE;
  const QRect bounds = dc->Bounds();
  // Printers and screen DCs without an image have no bounds to test against.
  if (!bounds.isEmpty() && !bounds.intersects(device)) return FALSE;
  return !dc->st.hasClip || dc->st.clip.intersects(device);
}

// ===================================================================== primitives

BOOL MoveToEx(HDC h, int x, int y, POINT* old) {
  HDC__* dc = DcOf(h);
  if (!dc) return FALSE;
  if (old) *old = dc->st.pos;
  dc->st.pos = POINT{x, y};
  dc->stylePos = 0;
  return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, POINT* p) {
  HDC__* dc = DcOf(h);
  if (!dc || !p) return FALSE;
  *p = dc->st.pos;
  return TRUE;
}

BOOL LineTo(HDC h, int x, int y) {
  HDC__* dc = DcOf(h);
  if (!dc) return FALSE;
  const QPoint ends[2] = {QPoint(dc->st.pos.x, dc->st.pos.y), QPoint(x, y)};
  StrokePoints(dc, ends, 2, false);
  dc->st.pos = POINT{x, y};
  return TRUE;
}

BOOL Polyline(HDC h, const POINT* points, int count) {
  HDC__* dc = DcOf(h);
  if (!dc || !points || count < 2) return FALSE;
  std::vector<QPoint> pts;
  for (int i = 0; i < count; ++i) pts.emplace_back(points[i].x, points[i].y);
  int saved = dc->stylePos;
  dc->stylePos = 0;
  StrokePoints(dc, pts.data(), pts.size(), false);
  dc->stylePos = saved;
  return TRUE;
}

BOOL Polygon(HDC h, const POINT* points, int count) {
  HDC__* dc = DcOf(h);
  if (!dc || !points || count < 2) return FALSE;
  QPolygon poly;
  std::vector<QPoint> pts;
  for (int i = 0; i < count; ++i) {
    poly << QPoint(points[i].x, points[i].y);
    pts.emplace_back(points[i].x, points[i].y);
  }
  if (!dc->st.brush->Null()) {
    DcPainter p(dc);
    if (p.ok()) {
      p->setCompositionMode(CompositionOf(dc->st.rop2));
      p->setPen(Qt::NoPen);
      const BrushData& b = *dc->st.brush;
      p->setBrush(b.style == BS_PATTERN ? QBrush(b.pattern) : QBrush(QColorOf(b.color)));
      p->drawPolygon(poly, dc->st.polyFill == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    }
  }
  int saved = dc->stylePos;
  dc->stylePos = 0;
  StrokePoints(dc, pts.data(), pts.size(), true);
  dc->stylePos = saved;
  return TRUE;
}

BOOL Rectangle(HDC h, int l, int t, int r, int b) {
  HDC__* dc = DcOf(h);
  if (!dc) return FALSE;
  QRect d = dc->DeviceRect(l, t, r, b);
  if (d.width() < 1 || d.height() < 1) return TRUE;
  const PenData& pen = *dc->st.pen;
  // Right and bottom edges are left out: the shape covers [x0, x1-1) with a null pen,
  // [x0, x1-1] with the outline otherwise.
  if (pen.Null()) {
    FillDevice(dc, QRect(d.left(), d.top(), d.width() - 1, d.height() - 1), *dc->st.brush, dc->st.rop2);
    return TRUE;
  }
  FillDevice(dc, QRect(d.left() + 1, d.top() + 1, d.width() - 2, d.height() - 2), *dc->st.brush, dc->st.rop2);
  if (ThinPen(pen)) {
    Pixels px(dc);
    if (px.ok()) {
      // Each outline pixel once, clockwise from the top-left corner, so XOR outlines
      // drawn twice cancel exactly.
      int x0 = d.left(), y0 = d.top(), x1 = d.right(), y1 = d.bottom();
      auto dashes = DashesOf(pen);
      dc->stylePos = 0;
      auto seg = [&](QPoint a, QPoint c) { StepLine(dc, px, a, c, pen, dashes); };
      if (x0 == x1 || y0 == y1) {
        // A one-pixel-wide rectangle: one pass along it, end pixel included.
        seg(QPoint(x0, y0), QPoint(x1 + (y0 == y1 ? 1 : 0), y1 + (x0 == x1 && y0 != y1 ? 1 : 0)));
        if (x0 == x1 && y0 == y1) px.Plot(x0, y0, PixelOf(pen.color), dc->st.rop2);
      } else {
        seg(QPoint(x0, y0), QPoint(x1, y0));
        seg(QPoint(x1, y0), QPoint(x1, y1));
        seg(QPoint(x1, y1), QPoint(x0, y1));
        seg(QPoint(x0, y1), QPoint(x0, y0));
      }
      dc->stylePos = 0;
      return TRUE;
    }
  }
  ShapeWithPainter(dc, [&](QPainter& p) {
    p.resetTransform();
    QPen qp = p.pen();
    qp.setJoinStyle(Qt::MiterJoin);
    p.setPen(qp);
    int w = pen.width;
    if ((pen.style & PS_STYLE_MASK) == PS_INSIDEFRAME && w > 1) {
      QRect in = QRect(d.left() + w / 2, d.top() + w / 2, d.width() - 1 - (w - 1), d.height() - 1 - (w - 1));
      p.drawRect(in);
    } else {
      p.drawRect(QRect(d.left(), d.top(), d.width() - 1, d.height() - 1));
    }
  }, false);
  return TRUE;
}

namespace {

// Ellipses and rounded rectangles of thin pens on bitmaps: the pixels whose centres
// lie inside the shape; the outline is every inside pixel with a side neighbour
// outside, so each pixel is drawn once (XOR outlines drawn twice cancel).
template <class InsideFn>
bool ThinShape(HDC__* dc, const QRect& box, const InsideFn& inside) {
  const PenData& pen = *dc->st.pen;
  if (!ThinPen(pen) || box.isEmpty()) return false;
  Pixels px(dc);
  if (!px.ok()) return false;
  const BrushData& brush = *dc->st.brush;
  const Px penPx = PixelOf(pen.color);
  // Only pixels the clip lets through are worth the shape test (a box partly in a dirty area).
  const QRect reach = box.intersected(px.areaBox);
  if (reach.isEmpty()) return true;
  // Both shapes are convex: the inside pixels of a row are one run, found from its two ends
  // (a few tests in a corner, one on a straight side) instead of a test for every pixel.
  // Rows from one above the reach to one below it, for the outline's neighbour test.
  const int firstRow = reach.top() - 1, rowCount = reach.height() + 2;
  std::vector<std::pair<int, int>> runs(std::size_t(rowCount), {1, 0});
  for (int k = 0; k < rowCount; ++k) {
    const int y = firstRow + k;
    if (y < box.top() || y > box.bottom()) continue;
    int a = box.left(), b = box.right();
    while (a <= b && !inside(a + 0.5, y + 0.5)) ++a;
    while (b > a && !inside(b + 0.5, y + 0.5)) --b;
    runs[std::size_t(k)] = {a, b};
  }
  auto in = [&](int x, int y) {
    const auto& run = runs[std::size_t(y - firstRow)];
    return x >= run.first && x <= run.second;
  };
  if (dc->st.rop2 == R2_COPYPEN && px.Row32(0) && (brush.Null() || brush.style != BS_PATTERN)) {
    // A plain copy (a chart's tags): a row is its run's outline pixels in the pen and, between
    // them, the pixels whose neighbours above and below are inside too in the brush; whole spans
    // of each clip rectangle.
    const Px penV = PixelOf(pen.color) | 0xFF000000u, brushV = PixelOf(brush.color) | 0xFF000000u;
    auto span = [&](const QRect& c, int y, int from, int to, bool outline) {
      from = std::max(from, c.left()), to = std::min(to, c.right());
      if (from > to) return;
      if (outline && !pen.Null()) FillPixels(px.Row32(y) + from, to - from + 1, penV);
      else if (!brush.Null()) FillPixels(px.Row32(y) + from, to - from + 1, brushV);
    };
    for (const QRect& area : px) {
      const QRect c = area.intersected(reach);
      for (int y = c.top(); y <= c.bottom(); ++y) {
        const auto& run = runs[std::size_t(y - firstRow)];
        if (run.first > run.second) continue;
        const auto& above = runs[std::size_t(y - 1 - firstRow)];
        const auto& below = runs[std::size_t(y + 1 - firstRow)];
        const int innerFrom = std::max({run.first + 1, above.first, below.first});
        const int innerTo = std::min({run.second - 1, above.second, below.second});
        if (innerFrom > innerTo) {
          span(c, y, run.first, run.second, true);
          continue;
        }
        span(c, y, run.first, innerFrom - 1, true);
        span(c, y, innerFrom, innerTo, false);
        span(c, y, innerTo + 1, run.second, true);
      }
    }
    return true;
  }
  for (int y = reach.top(); y <= reach.bottom(); ++y) {
    const auto& run = runs[std::size_t(y - firstRow)];
    const int from = std::max(run.first, reach.left()), to = std::min(run.second, reach.right());
    for (int x = from; x <= to; ++x) {
      if (!px.Inside(x, y)) continue;
      bool edge = x == run.first || x == run.second || !in(x, y - 1) || !in(x, y + 1);
      if (edge && !pen.Null()) px.Plot(x, y, penPx, dc->st.rop2);
      else if (!brush.Null()) px.Plot(x, y, BrushPixel(dc, brush, x, y), dc->st.rop2);
    }
  }
  return true;
}

// The box of a shape given as [l, r) x [t, b) in logical units, as device pixels
// (a null pen makes it one pixel smaller on the right and bottom).
QRect ShapeBox(HDC__* dc, int l, int t, int r, int b) {
  QRect d = dc->DeviceRect(l, t, r, b);
  if (dc->st.pen->Null()) d.adjust(0, 0, -1, -1);
  return d;
}

}  // namespace

BOOL RoundRect(HDC h, int l, int t, int r, int b, int w, int hh) {
  HDC__* dc = DcOf(h);
  if (!dc) return FALSE;
  QRect box = ShapeBox(dc, l, t, r, b);
  double rw = std::min(std::abs(w) / 2.0, box.width() / 2.0), rh = std::min(std::abs(hh) / 2.0, box.height() / 2.0);
  double x0 = box.left(), y0 = box.top(), x1 = box.right() + 1.0, y1 = box.bottom() + 1.0;
  auto inside = [&](double x, double y) {
    if (rw <= 0 || rh <= 0) return true;
    double cx = x < x0 + rw ? x0 + rw : (x > x1 - rw ? x1 - rw : x);
    double cy = y < y0 + rh ? y0 + rh : (y > y1 - rh ? y1 - rh : y);
    double dx = (x - cx) / rw, dy = (y - cy) / rh;
    return dx * dx + dy * dy <= 1.0;
  };
  if (ThinShape(dc, box, inside)) return TRUE;
  ShapeWithPainter(dc, [&](QPainter& p) {
    QRectF qbox(std::min(l, r), std::min(t, b), std::abs(r - l) - 1, std::abs(b - t) - 1);
    p.drawRoundedRect(qbox, w / 2.0, hh / 2.0);
  }, true);
  return TRUE;
}

BOOL Ellipse(HDC h, int l, int t, int r, int b) {
  HDC__* dc = DcOf(h);
  if (!dc) return FALSE;
  QRect box = ShapeBox(dc, l, t, r, b);
  double cx = box.left() + box.width() / 2.0, cy = box.top() + box.height() / 2.0;
  double rx = box.width() / 2.0, ry = box.height() / 2.0;
  auto inside = [&](double x, double y) {
    double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0;
  };
  if (ThinShape(dc, box, inside)) return TRUE;
  ShapeWithPainter(dc, [&](QPainter& p) {
    p.drawEllipse(QRect(std::min(l, r), std::min(t, b), std::abs(r - l) - 1, std::abs(b - t) - 1));
  }, true);
  return TRUE;
}

namespace {
// Start angle and counter-clockwise span in Qt's sixteenths of a degree.
void ArcAngles(int l, int t, int r, int b, int xs, int ys, int xe, int ye, int& start, int& span) {
  double cx = (l + r) / 2.0, cy = (t + b) / 2.0;
  double a0 = std::atan2(-(ys - cy), xs - cx) * 180.0 / M_PI;
  double a1 = std::atan2(-(ye - cy), xe - cx) * 180.0 / M_PI;
  double s = a1 - a0;
  while (s <= 0) s += 360.0;
  start = int(std::lround(a0 * 16));
  span = int(std::lround(s * 16));
}
}  // namespace

BOOL Arc(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  HDC__* dc = DcOf(h);
  if (!dc) return FALSE;
  int start, span;
  ArcAngles(l, t, r, b, xs, ys, xe, ye, start, span);
  ShapeWithPainter(dc, [&](QPainter& p) {
    p.drawArc(QRect(std::min(l, r), std::min(t, b), std::abs(r - l) - 1, std::abs(b - t) - 1), start, span);
  }, false);
  return TRUE;
}

BOOL Pie(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  HDC__* dc = DcOf(h);
  if (!dc) return FALSE;
  int start, span;
  ArcAngles(l, t, r, b, xs, ys, xe, ye, start, span);
  ShapeWithPainter(dc, [&](QPainter& p) {
    p.drawPie(QRect(std::min(l, r), std::min(t, b), std::abs(r - l) - 1, std::abs(b - t) - 1), start, span);
  }, true);
  return TRUE;
}

int FillRect(HDC h, const RECT* rc, HBRUSH brush) {
  HDC__* dc = DcOf(h);
  auto b = BrushOf(brush);
  if (!dc || !rc || !b) return 0;
  FillDevice(dc, dc->DeviceRect(rc->left, rc->top, rc->right, rc->bottom), *b, R2_COPYPEN);
  return 1;
}

int FrameRect(HDC h, const RECT* rc, HBRUSH brush) {
  HDC__* dc = DcOf(h);
  auto b = BrushOf(brush);
  if (!dc || !rc || !b) return 0;
  QRect d = dc->DeviceRect(rc->left, rc->top, rc->right, rc->bottom);
  if (d.isEmpty()) return 1;
  FillDevice(dc, QRect(d.left(), d.top(), d.width(), 1), *b, R2_COPYPEN);
  FillDevice(dc, QRect(d.left(), d.bottom(), d.width(), 1), *b, R2_COPYPEN);
  FillDevice(dc, QRect(d.left(), d.top(), 1, d.height()), *b, R2_COPYPEN);
  FillDevice(dc, QRect(d.right(), d.top(), 1, d.height()), *b, R2_COPYPEN);
  return 1;
}

BOOL InvertRect(HDC h, const RECT* rc) {
  HDC__* dc = DcOf(h);
  if (!dc || !rc) return FALSE;
  return PatBlt(h, rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, DSTINVERT);
}

BOOL PatBlt(HDC h, int x, int y, int w, int hh, DWORD rop) {
  HDC__* dc = DcOf(h);
  if (!dc) return FALSE;
  QRect d = dc->DeviceRect(x, y, x + w, y + hh);
  Pixels px(dc);
  if (!px.ok()) {
    if (rop == PATCOPY) FillDevice(dc, d, *dc->st.brush, R2_COPYPEN);
    return TRUE;
  }
  const BrushData& brush = *dc->st.brush;
  for (const QRect& a : px) {
    QRect c = a.intersected(d);
    for (int yy = c.top(); yy <= c.bottom(); ++yy)
      for (int xx = c.left(); xx <= c.right(); ++xx) {
        Px p = brush.Null() ? 0 : BrushPixel(dc, brush, xx, yy);
        px.Set(xx, yy, Rop3(rop, p, 0, px.Get(xx, yy)) & 0xFFFFFFu);
      }
  }
  return TRUE;
}

BOOL FillRgn(HDC h, HRGN rgn, HBRUSH brush) {
  HDC__* dc = DcOf(h);
  auto r = RegionOf(rgn);
  auto b = BrushOf(brush);
  if (!dc || !r || !b) return FALSE;
  for (const QRect& q : r->region) {
    QRect d = dc->DeviceRect(q.left(), q.top(), q.right() + 1, q.bottom() + 1);
    FillDevice(dc, d, *b, R2_COPYPEN);
  }
  return TRUE;
}

BOOL FrameRgn(HDC h, HRGN rgn, HBRUSH brush, int w, int hh) {
  HDC__* dc = DcOf(h);
  auto r = RegionOf(rgn);
  auto b = BrushOf(brush);
  if (!dc || !r || !b) return FALSE;
  // The frame is the region less the region shrunk by w and h.
  QRegion inner = r->region;
  inner = inner.intersected(r->region.translated(w, 0)).intersected(r->region.translated(-w, 0));
  inner = inner.intersected(r->region.translated(0, hh)).intersected(r->region.translated(0, -hh));
  for (const QRect& q : r->region.subtracted(inner)) {
    QRect d = dc->DeviceRect(q.left(), q.top(), q.right() + 1, q.bottom() + 1);
    FillDevice(dc, d, *b, R2_COPYPEN);
  }
  return TRUE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF c) {
  HDC__* dc = DcOf(h);
  if (!dc) return CLR_INVALID;
  Pixels px(dc);
  QPoint d = dc->ToDevice(x, y);
  if (!px.ok() || !px.Inside(d.x(), d.y())) return CLR_INVALID;
  px.Set(d.x(), d.y(), PixelOf(c));
  return c;
}

COLORREF GetPixel(HDC h, int x, int y) {
  HDC__* dc = DcOf(h);
  if (!dc) return CLR_INVALID;
  QImage* img = dc->Image();
  QPoint d = dc->ToDevice(x, y);
  if (!img || !img->rect().contains(d)) return CLR_INVALID;
  Px v = img->depth() == 32 ? reinterpret_cast<const Px*>(img->constScanLine(d.y()))[d.x()] : img->pixel(d);
  return ColorOf(v);
}

BOOL DrawIconEx(HDC h, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT) {
  HDC__* dc = DcOf(h);
  QImage* img = ImageOf(icon);
  if (!dc || !img) return FALSE;
  DcPainter p(dc);
  if (!p.ok()) return FALSE;
  QRect target(x, y, cx > 0 ? cx : img->width(), cy > 0 ? cy : img->height());
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->drawImage(target, *img);
  return TRUE;
}

// ===================================================================== blits

namespace {

enum class BlitMode { Rop, Transparent, Alpha };

struct BlitArgs {
  BlitMode mode = BlitMode::Rop;
  DWORD rop = SRCCOPY;
  Px key = 0;
  BLENDFUNCTION bf;
};

// The source pixel as a 32-bit value (alpha on top); masks map to the target's
// text colour (bit 0) and background colour (bit 1).
struct Source {
  const QImage* img = nullptr;
  QImage copy;  // when source and target share pixels
  Px zero = 0, one = 0;
  bool mono = false;
  Px Get(int x, int y) const {
    if (img->depth() == 32) {
      Px v = reinterpret_cast<const Px*>(img->constScanLine(y))[x];
      return img->format() == QImage::Format_RGB32 ? (v | 0xFF000000u) : v;
    }
    if (mono) return img->pixelIndex(x, y) ? one : zero;
    return img->pixel(x, y);
  }
};

// A row of 32-bit pixels made opaque on the way (the rows never overlap).
void CopyRowOpaque(Px* __restrict out, const Px* __restrict in, int count) {
  int i = 0;
#if defined(__SSE2__)
  // Eight pixels a step: the copy to the window is one of the few passes over every pixel of a
  // full repaint, and the compiler leaves the plain loop unvectorised.
  const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
  for (; i + 8 <= count; i += 8) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i + 4));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(a, alpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), _mm_or_si128(b, alpha));
  }
#endif
  for (; i < count; ++i) out[i] = in[i] | 0xFF000000u;
}

BOOL Blit(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, int sw, int sh, const BlitArgs& a) {
  HDC__* dst = DcOf(hd);
  if (!dst) return FALSE;
  if (w == 0 || h == 0) return TRUE;
  if (w < 0 || h < 0 || sw <= 0 || sh <= 0) return FALSE;
  const bool needSource = a.mode != BlitMode::Rop || RopUsesSource(a.rop);
  HDC__* src = needSource ? DcOf(hs) : nullptr;
  if (needSource && !src) return FALSE;

  QRect drect = dst->DeviceRect(x, y, x + w, y + h);
  QRect srect = src ? src->DeviceRect(sx, sy, sx + sw, sy + sh) : QRect();
  Source s;
  if (src) {
    s.img = src->Image();
    if (!s.img) return src->type == HDC__::Type::Screen ? TRUE : FALSE;  // the screen gives nothing
    s.mono = s.img->depth() == 1;
    s.zero = PixelOf(dst->st.text);
    s.one = PixelOf(dst->st.bk);
  }

  QImage* dimg = dst->Image();
  if (!dimg) {
    // Printer: draw through the painter.
    if (!s.img) return TRUE;
    DcPainter p(dst);
    if (!p.ok()) return FALSE;
    p->resetTransform();
    QImage part = s.img->copy(srect).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (a.mode == BlitMode::Transparent) {
      for (int yy = 0; yy < part.height(); ++yy) {
        auto row = reinterpret_cast<Px*>(part.scanLine(yy));
        for (int xx = 0; xx < part.width(); ++xx)
          if ((row[xx] & 0xFFFFFFu) == (a.key & 0xFFFFFFu)) row[xx] = 0;
      }
    } else if (a.mode == BlitMode::Alpha) {
      p->setOpacity(a.bf.SourceConstantAlpha / 255.0);
    }
    p->drawImage(drect, part);
    return TRUE;
  }

  Pixels px(dst);
  if (!px.ok()) return TRUE;
  if (s.img && s.img == dimg && drect.intersects(srect)) {
    s.copy = s.img->copy(srect);
    s.img = &s.copy;
    srect.moveTo(0, 0);
  }
  const int dw = drect.width(), dh = drect.height();
  const int srw = srect.width(), srh = srect.height();
  const BrushData& brush = *dst->st.brush;
  const bool usesPattern = a.mode == BlitMode::Rop && RopUsesPattern(a.rop);
  const bool rawCopy = a.mode == BlitMode::Rop && a.rop == SRCCOPY;
  const int ca = a.bf.SourceConstantAlpha;
  const bool perPixel = a.bf.AlphaFormat & AC_SRC_ALPHA;
  const bool premulTarget = dimg->format() == QImage::Format_ARGB32_Premultiplied;

  // The copy of every paint buffer to its window: unscaled 32-bit rows at once.
  const bool rowCopy = rawCopy && s.img && dw == srw && dh == srh && s.img->depth() == 32 && dimg->depth() == 32;
  // What every clip rectangle of a row copy needs, asked of the images once.
  const QRect sourceRect = s.img ? s.img->rect() : QRect();
  const bool opaque = rowCopy && (dimg->format() == QImage::Format_RGB32 || s.img->format() == QImage::Format_RGB32);
  const uchar* inBits = rowCopy ? s.img->constBits() : nullptr;
  const qsizetype inStride = rowCopy ? s.img->bytesPerLine() : 0;
  for (const QRect& area : px) {
    QRect c = area.intersected(drect);
    if (rowCopy) {
      QRect from = c.translated(srect.left() - drect.left(), srect.top() - drect.top()).intersected(sourceRect);
      QRect to = from.translated(drect.left() - srect.left(), drect.top() - srect.top());
      if (to.isEmpty()) continue;
      const int width = to.width();
      for (int yy = 0; yy < to.height(); ++yy) {
        const Px* in = reinterpret_cast<const Px*>(inBits + inStride * (from.top() + yy)) + from.left();
        Px* out = px.Row32(to.top() + yy) + to.left();
        if (width <= 4) {
          // The columns of a cross hair: a call per pixel would cost more than the pixel.
          for (int k = 0; k < width; ++k) out[k] = opaque ? in[k] | 0xFF000000u : in[k];
        } else if (opaque) {
          CopyRowOpaque(out, in, width);
        } else {
          std::memcpy(out, in, std::size_t(width) * sizeof(Px));
        }
      }
      continue;
    }
    for (int yy = c.top(); yy <= c.bottom(); ++yy) {
      int srcY = srect.top() + int((long long)(yy - drect.top()) * srh / dh);
      if (s.img && (srcY < 0 || srcY >= s.img->height())) continue;
      for (int xx = c.left(); xx <= c.right(); ++xx) {
        Px S = 0;
        if (s.img) {
          int srcX = srect.left() + int((long long)(xx - drect.left()) * srw / dw);
          if (srcX < 0 || srcX >= s.img->width()) continue;
          S = s.Get(srcX, srcY);
        }
        switch (a.mode) {
          case BlitMode::Rop:
            if (rawCopy) px.SetRaw(xx, yy, S);
            else {
              Px P = usesPattern && !brush.Null() ? BrushPixel(dst, brush, xx, yy) : 0;
              px.Set(xx, yy, Rop3(a.rop, P, S, px.Get(xx, yy)) & 0xFFFFFFu);
            }
            break;
          case BlitMode::Transparent:
            if ((S & 0xFFFFFFu) != (a.key & 0xFFFFFFu)) px.Set(xx, yy, S);
            break;
          case BlitMode::Alpha: {
            Px D = px.Get(xx, yy);
            int sa = perPixel ? int(S >> 24) : 255;
            sa = (sa * ca + 127) / 255;
            Px out = 0;
            for (int shift = 0; shift < 24; shift += 8) {
              int sc = int((S >> shift) & 0xFF);
              sc = (sc * ca + 127) / 255;
              int dc = int((D >> shift) & 0xFF);
              int v = sc + (dc * (255 - sa) + 127) / 255;
              out |= Px(std::min(v, 255)) << shift;
            }
            int da = premulTarget ? int(D >> 24) : 255;
            int oa = std::min(255, sa + (da * (255 - sa) + 127) / 255);
            if (premulTarget) px.SetRaw(xx, yy, out | (Px(oa) << 24));
            else px.Set(xx, yy, out);
            break;
          }
        }
      }
    }
  }
  return TRUE;
}

}  // namespace

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  BlitArgs a;
  a.rop = rop;
  return Blit(dst, x, y, w, h, src, sx, sy, w, h, a);
}

BOOL StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, DWORD rop) {
  BlitArgs a;
  a.rop = rop;
  return Blit(dst, x, y, w, h, src, sx, sy, sw, sh, a);
}

BOOL TransparentBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, UINT key) {
  BlitArgs a;
  a.mode = BlitMode::Transparent;
  a.key = PixelOf(key);
  return Blit(dst, x, y, w, h, src, sx, sy, sw, sh, a);
}

BOOL AlphaBlend(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh, BLENDFUNCTION bf) {
  BlitArgs a;
  a.mode = BlitMode::Alpha;
  a.bf = bf;
  return Blit(dst, x, y, w, h, src, sx, sy, sw, sh, a);
}

int StretchDIBits(HDC h, int x, int y, int w, int hh, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT, DWORD rop) {
  HDC__* dc = DcOf(h);
  if (!dc || !bits || !info) return 0;
  const BITMAPINFOHEADER& hd = info->bmiHeader;
  if (hd.biBitCount != 32 && hd.biBitCount != 24) return 0;
  int width = hd.biWidth, height = std::abs(hd.biHeight);
  if (width <= 0 || height <= 0) return 0;
  // Build a temporary bitmap from the rows and blit it through a memory DC.
  QImage img(width, height, QImage::Format_RGB32);
  int stride = ((width * hd.biBitCount + 31) / 32) * 4;
  for (int row = 0; row < height; ++row) {
    int y0 = hd.biHeight < 0 ? row : height - 1 - row;
    auto in = static_cast<const uchar*>(bits) + std::size_t(row) * std::size_t(stride);
    auto out = reinterpret_cast<Px*>(img.scanLine(y0));
    for (int c = 0; c < width; ++c) {
      const uchar* p = in + c * (hd.biBitCount / 8);
      out[c] = 0xFF000000u | (Px(p[2]) << 16) | (Px(p[1]) << 8) | p[0];
    }
  }
  HBITMAP bmp = BitmapFromImage(std::move(img));
  HDC mem = CreateCompatibleDC(h);
  SelectObject(mem, bmp);
  // DIB source coordinates count rows from the bottom for bottom-up DIBs.
  int srcY = hd.biHeight < 0 ? sy : height - sy - sh;
  StretchBlt(h, x, y, w, hh, mem, sx, srcY, sw, sh, rop);
  DeleteDC(mem);
  DeleteObject(bmp);
  return sh;
}

// ===================================================================== text

void SetTextRunHook(TextRunHook hook) { runHook() = std::move(hook); }
void SetDrawTextHook(DrawTextHook hook) { drawTextHook() = std::move(hook); }

namespace {

const LOGFONTW& FontOfDc(HDC__* dc) { return dc->st.font->lf; }

// Where an upright run on an image can put pixels, in device units: its cell widened by a cell
// height on each side (more than any glyph's overhang) and cut to `clip`; empty when the clip
// leaves nothing. Nothing for rotated text, another mapping mode or a printer.
std::optional<QRect> RunDeviceBox(HDC__* dc, const TextRun& run, int runWidth, int runHeight, const QRect* clip) {
  if (dc->st.font->lf.lfEscapement != 0 || dc->st.mapMode != MM_TEXT || !dc->Image()) return std::nullopt;
  const int height = std::max<int>(1, runHeight);
  const int width = std::max(0, runWidth);
  QRect box(QPoint(run.x - height, run.y - height), QPoint(run.x + width + height, run.y + 2 * height));
  if (clip) box = box.intersected(*clip);
  if (box.isEmpty()) return QRect();
  return dc->DeviceRect(box.left(), box.top(), box.right() + 1, box.bottom() + 1);
}

// Whether no pixel of the run can land in the drawable area: a painter, shaping and glyph
// drawing for text outside a small dirty area is most of a partial repaint.
bool RunOutsideClip(HDC__* dc, const std::optional<QRect>& box) {
  if (!box) return false;
  if (box->isEmpty()) return true;
  const QRect bounds = dc->Bounds();
  if (!dc->st.hasClip) return !bounds.intersects(*box);
  return !dc->st.clip.intersects(box->intersected(bounds));
}

// Where an upright run on an image may draw under a clip of several bands: one device rectangle
// per band it meets. Under such a clip the raster engine builds a span list as tall as the image
// for every glyph run (a window-sized block at each cross-hair move or quote); clipped to one
// rectangle at a time it does not, and the pixels are the same. Nothing for a simpler clip.
std::vector<QRect> RunClipBands(HDC__* dc, const std::optional<QRect>& box) {
  if (!box || box->isEmpty() || !dc->st.hasClip || dc->st.clip.rectCount() < 2 || dc->device) return {};
  const QRegion area = dc->st.clip.intersected(box->intersected(dc->Bounds()));
  return std::vector<QRect>(area.begin(), area.end());
}

// Draws one run at (x, y), the top-left corner of its cell, in logical units.
void DrawRun(HDC__* dc, HDC h, const TextRun& run, const QRect* clip) {
  if (runHook()) runHook()(h, run);
  // An empty run puts no pixel anywhere (its opaque background is zero wide): no painter for it.
  if (run.text.empty()) return;
  ITextMetrics& m = TextMetrics();
  const int w = TextWidth(m, FontOfDc(dc), run.text, dc->st.charExtra);
  const int hgt = m.Metrics(FontOfDc(dc)).tmHeight;
  const std::optional<QRect> box = RunDeviceBox(dc, run, w, hgt, clip);
  if (RunOutsideClip(dc, box)) return;
  const std::vector<QRect> bands = RunClipBands(dc, box);
  // Each band lies in the DC's clip and the format rectangle already, and is the whole clip of
  // what the run draws in it (its opaque background lies in the box the bands were cut from):
  // unless an underline is drawn, the painter starts with the first band rather than building
  // the DC's region (the engine would make a span list as tall as the image for it) and cutting it.
  const bool bandsAlone = !bands.empty() && run.mnemonic < 0;
  const bool opaque = dc->st.bkMode == OPAQUE;
  DcPainter p(dc, bandsAlone ? &bands.front() : nullptr);
  if (!p.ok()) return;
  if (clip && !bandsAlone) p->setClipRect(*clip, Qt::IntersectClip);
  QFont font = dc->st.font->Font();
  p->translate(run.x, run.y);
  if (dc->st.font->lf.lfEscapement != 0) p->rotate(-dc->st.font->lf.lfEscapement / 10.0);
  const QRect cell(0, 0, w, hgt);
  if (opaque && !bandsAlone) p->fillRect(cell, QColorOf(dc->st.bk));
  p->setPen(QColorOf(dc->st.text));
  if (dc->st.font->lf.lfEscapement == 0 && dc->st.mapMode == MM_TEXT && !dc->device) {
    // Upright text at a whole-pixel place of an image: the glyphs laid out once for this font
    // and text (a printer gets its text drawn as text).
    const TextRunRef laidOut = CachedTextRun(FontOfDc(dc), font, dc->st.charExtra, run.text);
    p->setFont(laidOut.font);
    if (bands.empty() || bandsAlone) {
      // Bands do not overlap: each one's background and glyphs may be drawn before the next's.
      if (opaque && bandsAlone) p->fillRect(cell, QColorOf(dc->st.bk));
      p->drawStaticText(QPoint(0, 0), laidOut.run);
    }
    for (std::size_t i = bandsAlone ? 1 : 0; i < bands.size(); ++i) {
      const QRect& band = bands[i];
      const QTransform world = p->worldTransform();
      p->save();
      p->resetTransform();
      p->setClipRect(band, Qt::ReplaceClip);
      p->setWorldTransform(world);
      if (opaque && bandsAlone) p->fillRect(cell, QColorOf(dc->st.bk));
      p->drawStaticText(QPoint(0, 0), laidOut.run);
      p->restore();
    }
  } else {
    const int ascent = QFontMetrics(font).ascent();
    p->setFont(font);
    if (dc->st.charExtra) font.setLetterSpacing(QFont::AbsoluteSpacing, dc->st.charExtra), p->setFont(font);
    p->drawText(QPoint(0, ascent), QString::fromStdU16String(run.text));
  }
  if (run.mnemonic >= 0 && run.mnemonic < int(run.text.size())) {
    const QFontMetrics fm(dc->st.font->Font());
    int x0 = TextWidth(m, FontOfDc(dc), std::u16string_view(run.text).substr(0, std::size_t(run.mnemonic)), dc->st.charExtra);
    int x1 = TextWidth(m, FontOfDc(dc), std::u16string_view(run.text).substr(0, std::size_t(run.mnemonic) + 1), dc->st.charExtra);
    p->fillRect(QRect(x0, fm.ascent() + 1, std::max(1, x1 - x0 - dc->st.charExtra), 1), QColorOf(dc->st.text));
  }
}

std::u16string_view TextView(const WCHAR* text, int count) {
  if (!text) return {};
  return std::u16string_view(text, count < 0 ? WStrLen(text) : std::size_t(count));
}

}  // namespace

BOOL ExtTextOutW(HDC h, int x, int y, UINT options, const RECT* rc, const WCHAR* text, UINT count, const INT*) {
  HDC__* dc = DcOf(h);
  if (!dc) return FALSE;
  if ((options & ETO_OPAQUE) && rc) {
    BrushData bk;
    bk.color = dc->st.bk;
    FillDevice(dc, dc->DeviceRect(rc->left, rc->top, rc->right, rc->bottom), bk, R2_COPYPEN);
  }
  std::u16string_view s = TextView(text, int(count));
  if (s.empty()) return TRUE;
  ITextMetrics& m = TextMetrics();
  const LOGFONTW& lf = FontOfDc(dc);
  int w = TextWidth(m, lf, s, dc->st.charExtra);
  TEXTMETRICW tm = m.Metrics(lf);
  UINT al = dc->st.textAlign;
  if ((al & TA_CENTER) == TA_CENTER) x -= w / 2;
  else if (al & TA_RIGHT) x -= w;
  if ((al & TA_BASELINE) == TA_BASELINE) y -= tm.tmAscent;
  else if (al & TA_BOTTOM) y -= tm.tmHeight;
  TextRun run;
  run.x = x;
  run.y = y;
  run.text = std::u16string(s);
  QRect clip;
  if ((options & ETO_CLIPPED) && rc) clip = QRect(QPoint(rc->left, rc->top), QPoint(rc->right - 1, rc->bottom - 1));
  DrawRun(dc, h, run, (options & ETO_CLIPPED) && rc ? &clip : nullptr);
  return TRUE;
}

BOOL TextOutW(HDC h, int x, int y, const WCHAR* text, int count) {
  return ExtTextOutW(h, x, y, 0, nullptr, text, UINT(count < 0 ? 0 : count), nullptr);
}

int DrawTextExW(HDC h, const WCHAR* text, int count, RECT* rc, UINT format, DRAWTEXTPARAMS* params) {
  HDC__* dc = DcOf(h);
  if (!dc || !rc) return 0;
  TextLayoutInput in;
  in.text = TextView(text, count);
  in.rect = *rc;
  in.format = format;
  in.font = FontOfDc(dc);
  in.charExtra = dc->st.charExtra;
  if (params) {
    in.leftMargin = params->iLeftMargin;
    in.rightMargin = params->iRightMargin;
  }
  TextLayoutResult r = LayoutText(in, TextMetrics());
  if (params) params->uiLengthDrawn = UINT(r.consumed);
  if (format & DT_CALCRECT) {
    *rc = r.rect;
    return r.height;
  }
  if (drawTextHook())
    drawTextHook()(h, DrawTextCall{std::u16string(in.text), *rc, format, in.font, dc->st.text, dc->st.bkMode});
  QRect clip(QPoint(rc->left, rc->top), QPoint(rc->right - 1, rc->bottom - 1));
  for (const TextRun& run : r.runs) DrawRun(dc, h, run, (format & DT_NOCLIP) ? nullptr : &clip);
  return r.height;
}

int DrawTextW(HDC h, const WCHAR* text, int count, RECT* rc, UINT format) {
  return DrawTextExW(h, text, count, rc, format, nullptr);
}

BOOL GetTextExtentPoint32W(HDC h, const WCHAR* text, int count, SIZE* size) {
  HDC__* dc = DcOf(h);
  if (!dc || !size) return FALSE;
  std::u16string_view s = TextView(text, count);
  ITextMetrics& m = TextMetrics();
  size->cx = TextWidth(m, FontOfDc(dc), s, dc->st.charExtra);
  size->cy = m.Metrics(FontOfDc(dc)).tmHeight;
  return TRUE;
}

BOOL GetTextMetricsW(HDC h, TEXTMETRICW* tm) {
  HDC__* dc = DcOf(h);
  if (!dc || !tm) return FALSE;
  *tm = TextMetrics().Metrics(FontOfDc(dc));
  return TRUE;
}

// ===================================================================== printing

QPaintDevice* PrinterDeviceOf(HDC h) {
  HDC__* dc = DcOf(h);
  return dc && dc->type == HDC__::Type::Printer ? dc->device : nullptr;
}

bool PrinterDrawingBegun(HDC h) {
  HDC__* dc = DcOf(h);
  return dc && dc->printerPainter && dc->printerPainter->isActive();
}

int StartDocW(HDC h, const DOCINFOW*) { return IsPrintingDC(h) ? 1 : -1; }
int StartPage(HDC h) {
  HDC__* dc = DcOf(h);
  if (!dc || dc->type != HDC__::Type::Printer) return -1;
  // A new sheet only for a page after an ended one, so the document never ends on a blank sheet.
  if (dc->pageEnded) {
    dc->pageEnded = false;
    if (auto* paged = dynamic_cast<QPagedPaintDevice*>(dc->device)) {
      if (dc->printerPainter && dc->printerPainter->isActive()) paged->newPage();
    }
  }
  return 1;
}

int EndPage(HDC h) {
  HDC__* dc = DcOf(h);
  if (!dc || dc->type != HDC__::Type::Printer) return -1;
  dc->pageEnded = true;
  return 1;
}

int EndDoc(HDC h) {
  HDC__* dc = DcOf(h);
  if (!dc || dc->type != HDC__::Type::Printer) return -1;
  if (dc->printerPainter && dc->printerPainter->isActive()) dc->printerPainter->end();
  dc->printerPainter.reset();
  dc->pageEnded = false;
  return 1;
}

int AbortDoc(HDC h) { return EndDoc(h); }

// ===================================================================== CDC

CDC::~CDC() {
  if (m_hDC) {
    HDC__* dc = DcOf(m_hDC);
    if (dc && dc->owner == this) ::DeleteDC(m_hDC);
  }
}

CDC* CDC::FromHandle(HDC h) {
  HDC__* dc = DcOf(h);
  if (!dc) return nullptr;
  if (dc->owner) return dc->owner;
  if (!dc->wrapper) {
    dc->wrapper = std::make_unique<CDC>();
    dc->wrapper->m_hDC = dc->wrapper->m_hAttribDC = h;
  }
  return dc->wrapper.get();
}

BOOL CDC::Attach(HDC h) {
  HDC__* dc = DcOf(h);
  if (!dc || m_hDC) return FALSE;
  m_hDC = m_hAttribDC = h;
  dc->owner = this;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  if (HDC__* dc = DcOf(h); dc && dc->owner == this) dc->owner = nullptr;
  m_hDC = m_hAttribDC = nullptr;
  return h;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC) return FALSE;
  HDC h = m_hDC;
  m_hDC = m_hAttribDC = nullptr;
  return ::DeleteDC(h);
}

void CDC::FillSolidRect(const RECT* rc, COLORREF c) {
  if (!rc) return;
  ::SetBkColor(m_hDC, c);
  ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, rc, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int w, int h, COLORREF c) {
  RECT rc{x, y, x + w, y + h};
  FillSolidRect(&rc, c);
}

void CDC::Draw3dRect(const RECT* rc, COLORREF topLeft, COLORREF bottomRight) {
  if (rc) Draw3dRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, topLeft, bottomRight);
}

void CDC::Draw3dRect(int x, int y, int w, int h, COLORREF topLeft, COLORREF bottomRight) {
  FillSolidRect(x, y, w - 1, 1, topLeft);
  FillSolidRect(x, y, 1, h - 1, topLeft);
  FillSolidRect(x + w, y, -1, h, bottomRight);
  FillSolidRect(x, y + h, w, -1, bottomRight);
}
