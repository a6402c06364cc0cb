// The GDI+ subset the program uses: images from files or PNG resources (alpha,
// frames and frame delays), and a Graphics on a DC that draws images, smoothed
// lines, rectangles and text.
#pragma once

#include <memory>
#include <vector>

#include "platform/win/WinMessages.h"
#include "platform/win/qt/GdiTypes.h"

struct GUID {
  DWORD Data1 = 0;
  WORD Data2 = 0;
  WORD Data3 = 0;
  BYTE Data4[8] = {};
  bool operator==(const GUID& o) const;
};
extern const GUID FrameDimensionTime;
extern const GUID FrameDimensionPage;

namespace Gdiplus {

using REAL = float;
using ARGB = DWORD;
using PROPID = ULONG;

enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  PropertyNotFound = 19,
};

enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3 };
enum SmoothingMode {
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4,
};
// How a scaled image is sampled. Default, LowQuality and NearestNeighbor take the nearest pixel;
// the others blend the neighbours (as the smoothing modes that smooth do).
enum InterpolationMode {
  InterpolationModeDefault = 0,
  InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2,
  InterpolationModeBilinear = 3,
  InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7,
};
enum FontStyle { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleUnderline = 4 };

constexpr PROPID PropertyTagFrameDelay = 0x5100;
constexpr WORD PropertyTagTypeLong = 4;

struct PropertyItem {
  PROPID id = 0;
  ULONG length = 0;  // bytes of value
  WORD type = 0;
  void* value = nullptr;
};

struct GdiplusStartupInput {
  UINT GdiplusVersion = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};
// Nothing to start: always Ok.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(ULONG_PTR token);

class Color {
 public:
  Color() = default;
  Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
  explicit Color(ARGB argb) : argb_(argb) {}
  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    return (ARGB(a) << 24) | (ARGB(r) << 16) | (ARGB(g) << 8) | b;
  }
  ARGB GetValue() const { return argb_; }
  BYTE GetA() const { return BYTE(argb_ >> 24); }
  BYTE GetR() const { return BYTE(argb_ >> 16); }
  BYTE GetG() const { return BYTE(argb_ >> 8); }
  BYTE GetB() const { return BYTE(argb_); }
  void SetFromCOLORREF(COLORREF c) { argb_ = MakeARGB(255, GetRValue(c), GetGValue(c), GetBValue(c)); }

 private:
  ARGB argb_ = 0xFF000000u;
};

struct Point {
  INT X = 0, Y = 0;
  Point() = default;
  Point(INT x, INT y) : X(x), Y(y) {}
};
struct PointF {
  REAL X = 0, Y = 0;
  PointF() = default;
  PointF(REAL x, REAL y) : X(x), Y(y) {}
};
struct Rect {
  INT X = 0, Y = 0, Width = 0, Height = 0;
  Rect() = default;
  Rect(INT x, INT y, INT w, INT h) : X(x), Y(y), Width(w), Height(h) {}
};
struct RectF {
  REAL X = 0, Y = 0, Width = 0, Height = 0;
  RectF() = default;
  RectF(REAL x, REAL y, REAL w, REAL h) : X(x), Y(y), Width(w), Height(h) {}
};

class Pen {
 public:
  explicit Pen(const Color& c, REAL width = 1.0f) : color_(c), width_(width) {}
  Color color_;
  REAL width_;
};

class Brush {
 public:
  virtual ~Brush() = default;
  Color color_;
};
class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& c) { color_ = c; }
};

class Font {
 public:
  Font(const WCHAR* family, REAL size, INT style = FontStyleRegular, Unit unit = UnitPoint);
  LOGFONTW lf;  // the equivalent GDI font (size converted to pixels at 96 dpi)
};

struct ImageData;

class Image {
 public:
  // A missing or unreadable file gives an image whose GetLastStatus is not Ok.
  explicit Image(const WCHAR* file, BOOL useEmbeddedColorManagement = FALSE);
  virtual ~Image();
  static Image* FromFile(const WCHAR* file, BOOL useEmbeddedColorManagement = FALSE);
  // An image from encoded bytes (PNG, GIF, BMP), as from a resource stream.
  static Image* FromBytes(const void* data, std::size_t size);
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  Status GetLastStatus() const;
  // Natural size: pixels, never scaled by the file's resolution.
  UINT GetWidth() const;
  UINT GetHeight() const;
  UINT GetFrameDimensionsCount() const;
  Status GetFrameDimensionsList(GUID* ids, UINT count) const;
  UINT GetFrameCount(const GUID* dimension) const;
  Status SelectActiveFrame(const GUID* dimension, UINT index);
  // Property 0x5100: one LONG per frame, delays in hundredths of a second.
  UINT GetPropertyItemSize(PROPID id) const;
  Status GetPropertyItem(PROPID id, UINT size, PropertyItem* buffer) const;

  ImageData* Data() const { return d_.get(); }

 protected:
  Image();
  std::unique_ptr<ImageData> d_;
  friend class Bitmap;
};

class Bitmap : public Image {
 public:
  explicit Bitmap(const WCHAR* file, BOOL useEmbeddedColorManagement = FALSE) : Image(file, useEmbeddedColorManagement) {}
  // A copy of a GDI bitmap's pixels.
  Bitmap(HBITMAP bitmap, HPALETTE palette);
  static Bitmap* FromHBITMAP(HBITMAP bitmap, HPALETTE palette) { return new Bitmap(bitmap, palette); }
};

class Graphics {
 public:
  explicit Graphics(HDC dc) : dc_(dc) {}
  // Draws on a window's back buffer (the window layer provides it; the DC goes with the object).
  explicit Graphics(HWND hwnd, BOOL icm = FALSE);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  static Graphics* FromHDC(HDC dc) { return new Graphics(dc); }
  static Graphics* FromHWND(HWND hwnd, BOOL icm = FALSE) { return new Graphics(hwnd, icm); }
  Status GetLastStatus() const { return last_; }
  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const { return smoothing_; }
  Status SetInterpolationMode(InterpolationMode mode);
  InterpolationMode GetInterpolationMode() const { return interpolation_; }
  Status DrawImage(Image* image, INT x, INT y);
  Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
  Status DrawImage(Image* image, const Rect& dest);
  // The part (sx, sy, sw, sh) of the image at (x, y), unscaled.
  Status DrawImage(Image* image, INT x, INT y, INT sx, INT sy, INT sw, INT sh, Unit unit);
  Status DrawImage(Image* image, const Rect& dest, INT sx, INT sy, INT sw, INT sh, Unit unit,
                   const void* attributes = nullptr);
  // Both end points drawn; smoothed unless the mode is None/HighSpeed/Default.
  Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
  Status DrawRectangle(const Pen* pen, INT x, INT y, INT w, INT h);
  Status FillRectangle(const Brush* brush, INT x, INT y, INT w, INT h);
  Status DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin, const Brush* brush);

 private:
  Status DrawFrame(const Gdiplus::Image* image, const RectF& dest, const RectF& src);
  HDC dc_;
  HDC ownedDc_ = nullptr;
  SmoothingMode smoothing_ = SmoothingModeDefault;
  InterpolationMode interpolation_ = InterpolationModeDefault;
  Status last_ = Ok;
};

}  // namespace Gdiplus
