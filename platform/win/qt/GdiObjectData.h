// What a GDI handle stands for (pen, brush, font, bitmap, region) and the handle
// table; used inside the drawing layer and by Qt-side code that needs the pixels.
#pragma once

#include <QFont>
#include <QImage>
#include <QRegion>

#include <memory>
#include <string>
#include <vector>

#include "platform/win/qt/GdiTypes.h"

class CGdiObject;

namespace vgdi {

enum class Kind { Pen, Brush, Font, Bitmap, Region };

struct ObjectData {
  explicit ObjectData(Kind k) : kind(k) {}
  virtual ~ObjectData() = default;
  Kind kind;
};

struct PenData : ObjectData {
  PenData() : ObjectData(Kind::Pen) {}
  int style = PS_SOLID;  // PS_ style, end cap and type bits
  int width = 1;
  COLORREF color = 0;
  std::vector<DWORD> userStyle;  // PS_USERSTYLE: on, off, on, ... lengths
  int Style() const { return style & PS_STYLE_MASK; }
  bool Null() const { return Style() == PS_NULL; }
};

struct BrushData : ObjectData {
  BrushData() : ObjectData(Kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  QImage pattern;  // BS_PATTERN: tiled from the brush origin
  bool Null() const { return style == BS_NULL; }
};

QFont QFontOf(const LOGFONTW& lf);

struct FontData : ObjectData {
  FontData() : ObjectData(Kind::Font) {}
  LOGFONTW lf;
  // The installed font the face table resolved; made on first use, since fonts
  // need the GUI application while handles may be made before it.
  const QFont& Font() {
    if (!resolved) font = QFontOf(lf), resolved = true;
    return font;
  }

 private:
  QFont font;
  bool resolved = false;
};

// One image per bitmap: the pixels are never copied while a DC or a caller holds
// the bits (a copy would detach and leave the holder writing into a stale buffer).
struct BitmapData : ObjectData {
  BitmapData() : ObjectData(Kind::Bitmap) {}
  QImage image;        // RGB32 (colour), ARGB32 premultiplied (alpha), Mono, Indexed8
  bool dibSection = false;  // the caller got the bits pointer
  bool stock = false;       // the 1x1 placeholder of a fresh memory DC: nothing to draw on
};

struct RegionData : ObjectData {
  RegionData() : ObjectData(Kind::Region) {}
  QRegion region;
};

// Registers an object and returns its new handle (never reused within a run).
HGDIOBJ AddObject(std::shared_ptr<ObjectData> data, CGdiObject* owner = nullptr);
// The object behind a handle; null for a deleted or unknown handle.
std::shared_ptr<ObjectData> Lookup(HGDIOBJ h);
template <class T>
std::shared_ptr<T> LookupAs(HGDIOBJ h, Kind k) {
  auto d = Lookup(h);
  return d && d->kind == k ? std::static_pointer_cast<T>(d) : nullptr;
}
inline std::shared_ptr<PenData> PenOf(HGDIOBJ h) { return LookupAs<PenData>(h, Kind::Pen); }
inline std::shared_ptr<BrushData> BrushOf(HGDIOBJ h) { return LookupAs<BrushData>(h, Kind::Brush); }
inline std::shared_ptr<FontData> FontOf(HGDIOBJ h) { return LookupAs<FontData>(h, Kind::Font); }
inline std::shared_ptr<BitmapData> BitmapOf(HGDIOBJ h) { return LookupAs<BitmapData>(h, Kind::Bitmap); }
inline std::shared_ptr<RegionData> RegionOf(HGDIOBJ h) { return LookupAs<RegionData>(h, Kind::Region); }

// Removes a handle; stock objects stay. A DC that has the object selected keeps
// using it until it selects another one.
bool RemoveObject(HGDIOBJ h);
bool IsStock(HGDIOBJ h);

// The C++ object that owns a handle (set by Attach), or a wrapper that lives as
// long as the handle, so FromHandle always has something to return.
CGdiObject* OwnerOf(HGDIOBJ h);
// The attached owner only (null when none).
CGdiObject* AttachedOwner(HGDIOBJ h);
void SetOwner(HGDIOBJ h, CGdiObject* owner);

// The pixels of a bitmap handle, or null. For Qt-side code (windows, GDI+, tests).
QImage* ImageOf(HBITMAP h);
// A new bitmap handle over `image` (taken as it is, not converted).
HBITMAP BitmapFromImage(QImage image);

// The placeholder bitmap a memory DC holds before the program selects its own.
HBITMAP StockBitmap();
// A font object for `lf`, its face resolved through the face table.
std::shared_ptr<FontData> MakeFontData(const LOGFONTW& lf);
// The installed family for a face name of the program ("宋体" -> the CJK family).
QString ResolveFontFace(const QString& face);
// The Qt font for `lf` at its pixel size (negative heights: character height,
// positive: cell height); escapement is left to the painter. Made once per distinct font.
QFont QFontOf(const LOGFONTW& lf);
// The bytes that tell two fonts apart (equal keys give the same Qt font).
std::string FontKeyOf(const LOGFONTW& lf);

// A 32-bit pixel of an RGB32 image from a COLORREF: blue in the low byte, 0xFF on top.
constexpr std::uint32_t PixelOf(COLORREF c) {
  return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}
constexpr COLORREF ColorOf(std::uint32_t pixel) {
  return ((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) | ((pixel & 0xFFu) << 16);
}
inline QColor QColorOf(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }

}  // namespace vgdi
