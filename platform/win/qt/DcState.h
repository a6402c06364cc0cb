// What an HDC stands for: its device (bitmap, back buffer or printer), selected
// objects, colours, mapping and clip. Used inside the drawing layer (DC, GDI+,
// image lists, window DCs).
#pragma once

#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <memory>
#include <vector>

#include "platform/win/qt/DC.h"
#include "platform/win/qt/GdiObjectData.h"

class IWindowSurface;

struct DcAttrs {
  HPEN hPen = nullptr;
  HBRUSH hBrush = nullptr;
  HFONT hFont = nullptr;
  std::shared_ptr<vgdi::PenData> pen;
  std::shared_ptr<vgdi::BrushData> brush;
  std::shared_ptr<vgdi::FontData> font;
  COLORREF text = 0;
  COLORREF bk = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int charExtra = 0;
  UINT textAlign = TA_LEFT | TA_TOP;
  int stretchMode = BLACKONWHITE;
  int polyFill = ALTERNATE;
  POINT brushOrg{};
  POINT pos{};
  int mapMode = MM_TEXT;
  POINT winOrg{};
  POINT vpOrg{};
  SIZE winExt{1, 1};
  SIZE vpExt{1, 1};
  bool hasClip = false;
  QRegion clip;  // device units
};

struct HDC__ {
  enum class Type { Memory, Window, Printer, Screen };
  Type type = Type::Memory;

  HBITMAP hBitmap = nullptr;
  std::shared_ptr<vgdi::BitmapData> bitmap;
  QPaintDevice* device = nullptr;  // printer
  bool monochrome = false;
  std::unique_ptr<QPainter> printerPainter;  // a printer takes one painter for the whole document
  bool pageEnded = false;  // EndPage ran: the next StartPage begins a new sheet
  IWindowSurface* surface = nullptr;
  bool painting = false;  // a CPaintDC: EndPaint shows the result
  bool touched = false;   // something was drawn (window DCs request an update)
  bool drawnSinceReset = false;  // something was drawn since the last SetBoundsRect(DCB_RESET)

  DcAttrs st;
  std::vector<DcAttrs> saved;
  int stylePos = 0;  // position in the pen's dash pattern, kept across LineTo calls

  CDC* owner = nullptr;
  std::unique_ptr<CDC> wrapper;

  // The pixels drawn on, or null (printer, screen, placeholder bitmap).
  QImage* Image() const;
  QTransform Transform() const;
  QPoint ToDevice(int x, int y) const;
  QPoint ToLogical(int x, int y) const;
  // [l, r) x [t, b) in logical units as a device rectangle (normalized, may be empty).
  QRect DeviceRect(int l, int t, int r, int b) const;
  // Device bounds of the drawing surface.
  QRect Bounds() const;
  // Where drawing may change pixels: bounds and clip, device units.
  QRegion Drawable() const;
};

namespace vgdi {
// The DC behind a handle, or null for a deleted one.
HDC__* DcOf(HDC dc);

// A painter set up for one drawing operation of `dc`: world transform of the
// mapping, the clip, no smoothing. Invalid (ok() false) when the DC has nothing to
// paint on or the surface cannot take a painter.
class DcPainter {
 public:
  explicit DcPainter(HDC__* dc);
  // With `deviceClip`, the painter draws only there (device units) instead of in the DC's clip:
  // for a caller that has already cut its area to that clip.
  DcPainter(HDC__* dc, const QRect* deviceClip);
  ~DcPainter();
  DcPainter(const DcPainter&) = delete;
  DcPainter& operator=(const DcPainter&) = delete;
  bool ok() const { return p_ != nullptr; }
  QPainter* operator->() { return p_; }
  QPainter& operator*() { return *p_; }

 private:
  QPainter own_;
  QPainter* p_ = nullptr;
  bool printer_ = false;
};

QPainter::CompositionMode CompositionOf(int rop2);
}  // namespace vgdi
