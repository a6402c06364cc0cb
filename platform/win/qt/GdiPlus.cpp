/*
 * Decodes pictures into lists of premultiplied QImages with a delay for each frame, and paints
 * them, lines, rectangles and text on a DC through QPainter. Constructors and factories report
 * failure through the stored status, so callers ask GetLastStatus after creating an image. The
 * DrawImage overloads reduce their arguments to a target and a source rectangle for DrawFrame.
 * Drawing calls open their own painter on the DC, apply the stored modes to it and leave their
 * result in last_.
 */
#include "platform/win/qt/GdiPlus.h"

#include <QBuffer>
#include <QImageReader>

#include <cstring>

#include "platform/win/Paths.h"
#include "platform/win/qt/DcState.h"

bool GUID::operator==(const GUID& o) const {
  return Data1 == o.Data1 && Data2 == o.Data2 && Data3 == o.Data3 && std::memcmp(Data4, o.Data4, 8) == 0;
}
const GUID FrameDimensionTime{0x6AEDBD6D, 0x3FB5, 0x418A, {0x83, 0xA6, 0x7F, 0x45, 0x22, 0x9D, 0xC8, 0x72}};
const GUID FrameDimensionPage{0x7462DC86, 0x6180, 0x4C7E, {0x8E, 0x3F, 0xEE, 0x73, 0x33, 0xA7, 0xA4, 0x83}};

namespace Gdiplus {

// `frames` and `delays` run in parallel and must grow together, because the delay property is
// sized from `delays` but read per frame. `active` stays below the frame count whenever there are
// frames.
struct ImageData {
  std::vector<QImage> frames;  // premultiplied ARGB
  std::vector<LONG> delays;    // hundredths of a second per frame
  bool animated = false;       // frames run in time (GIF) rather than pages
  std::size_t active = 0;
  Status status = Ok;
  // Points into the vector, so it is good only until `frames` changes; null when nothing was
  // decoded.
  const QImage* Frame() const { return frames.empty() ? nullptr : &frames[active]; }
};

namespace {

void Read(ImageData& d, QImageReader& reader) {
  // Orientation stored in the file is not applied, so width and height are those of the encoded
  // pixels.
  reader.setAutoTransform(false);
  d.animated = reader.supportsAnimation();
  // The first read happens without asking canRead, so a bad source leaves its error in the reader.
  // A failure after some good frames just ends the loop and keeps them. Delays are cut to whole
  // hundredths: 45 ms becomes 4, and a negative delay becomes 0.
  while (true) {
    QImage img = reader.read();
    if (img.isNull()) break;
    d.frames.push_back(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    // Qt gives milliseconds; the delay property counts hundredths.
    d.delays.push_back(LONG(std::max(0, reader.nextImageDelay()) / 10));
    if (!reader.canRead()) break;
  }
  // The status stays Ok as soon as one frame was decoded.
  if (d.frames.empty())
    d.status = reader.error() == QImageReader::FileNotFoundError ? FileNotFound : UnknownImageFormat;
}

}  // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput*, void*) {
  if (token) *token = 1;
  return Ok;
}
void GdiplusShutdown(ULONG_PTR) {}

Font::Font(const WCHAR* family, REAL size, INT style, Unit unit) {
  // Pixel, world and display units count as pixels; the rest are taken as points, so 9 points give
  // 12 pixels.
  double px = unit == UnitPixel || unit == UnitWorld || unit == UnitDisplay ? size : size * 96.0 / 72.0;
  // Negative because LOGFONTW reads that as character height. 10 points are 13.33 pixels, rounded
  // to 13 and stored as -13; tiny sizes stop at 1, since 0 would mean a default height.
  lf.lfHeight = -std::max(1, int(px + 0.5));
  lf.lfWeight = (style & FontStyleBold) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (style & FontStyleItalic) ? 1 : 0;
  lf.lfUnderline = (style & FontStyleUnderline) ? 1 : 0;
  SetFaceName(lf, family);
}

// The other constructors go through this one, so d_ is set before they record a status or a frame.
Image::Image() : d_(std::make_unique<ImageData>()) {}

Image::Image(const WCHAR* file, BOOL) : Image() {
  if (!file) {
    d_->status = InvalidParameter;
    return;
  }
  QImageReader reader(QString::fromStdString(ResolvePath(CString(file))));
  Read(*d_, reader);
}

// Defined here because unique_ptr needs the complete ImageData to delete it, and the header only
// declares it.
Image::~Image() = default;

Image* Image::FromFile(const WCHAR* file, BOOL icm) { return new Image(file, icm); }

// Returns an object even on failure, with the reason in its status; the caller owns it. QByteArray
// copies the bytes, so `data` may be freed after the call.
Image* Image::FromBytes(const void* data, std::size_t size) {
  auto* img = new Image();
  if (!data || size == 0) {
    img->d_->status = InvalidParameter;
    return img;
  }
  QByteArray bytes(static_cast<const char*>(data), qsizetype(size));
  QBuffer buf(&bytes);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf);
  Read(*img->d_, reader);
  return img;
}

Status Image::GetLastStatus() const { return d_->status; }
UINT Image::GetWidth() const { return d_->Frame() ? UINT(d_->Frame()->width()) : 0; }
UINT Image::GetHeight() const { return d_->Frame() ? UINT(d_->Frame()->height()) : 0; }
UINT Image::GetFrameDimensionsCount() const { return d_->frames.empty() ? 0 : 1; }

Status Image::GetFrameDimensionsList(GUID* ids, UINT count) const {
  if (!ids || count < 1 || d_->frames.empty()) return InvalidParameter;
  // An image has a single dimension, so one id is written however large `count` is.
  ids[0] = d_->animated ? FrameDimensionTime : FrameDimensionPage;
  return Ok;
}

UINT Image::GetFrameCount(const GUID* dimension) const {
  if (!dimension) return 0;
  const GUID& mine = d_->animated ? FrameDimensionTime : FrameDimensionPage;
  // Asking for the other dimension gives 0: a GIF with 5 frames answers 5 for time and 0 for
  // pages.
  return *dimension == mine ? UINT(d_->frames.size()) : 0;
}

Status Image::SelectActiveFrame(const GUID* dimension, UINT index) {
  // Without frames even index 0 fails, since 0 >= 0, which keeps `active` valid for Frame().
  if (!dimension || index >= d_->frames.size()) return InvalidParameter;
  d_->active = index;
  return Ok;
}

// Call this first to size the buffer for GetPropertyItem: the structure plus one LONG per frame in
// a single block.
UINT Image::GetPropertyItemSize(PROPID id) const {
  if (id != PropertyTagFrameDelay || !d_->animated) return 0;
  return UINT(sizeof(PropertyItem) + d_->delays.size() * sizeof(LONG));
}

Status Image::GetPropertyItem(PROPID id, UINT size, PropertyItem* buffer) const {
  if (id != PropertyTagFrameDelay || !d_->animated) return PropertyNotFound;
  if (!buffer || size < GetPropertyItemSize(id)) return InvalidParameter;
  buffer->id = id;
  buffer->type = PropertyTagTypeLong;
  buffer->length = ULONG(d_->delays.size() * sizeof(LONG));
  // The value lies in the caller's own buffer, right behind the structure, so freeing the buffer
  // frees both, and a copied PropertyItem still points into the old block.
  buffer->value = reinterpret_cast<char*>(buffer) + sizeof(PropertyItem);
  std::memcpy(buffer->value, d_->delays.data(), buffer->length);
  return Ok;
}

Bitmap::Bitmap(HBITMAP bitmap, HPALETTE) {
  QImage* img = vgdi::ImageOf(bitmap);
  if (!img) {
    d_->status = InvalidParameter;
    return;
  }
  d_->frames.push_back(img->convertToFormat(QImage::Format_ARGB32_Premultiplied));
  // A zero delay keeps `delays` as long as `frames`.
  d_->delays.push_back(0);
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  smoothing_ = mode;
  return last_ = Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  interpolation_ = mode;
  return last_ = Ok;
}

namespace {
bool Smooth(SmoothingMode m) { return m == SmoothingModeHighQuality || m == SmoothingModeAntiAlias; }
bool Blends(InterpolationMode m) {
  return m != InterpolationModeDefault && m != InterpolationModeLowQuality && m != InterpolationModeNearestNeighbor;
}
QColor QColorOfArgb(const Color& c) { return QColor(c.GetR(), c.GetG(), c.GetB(), c.GetA()); }
}  // namespace

// Either mode can switch on blending; it shows only when the two rectangles differ in size or the
// painter itself scales.
Status Graphics::DrawFrame(const Gdiplus::Image* image, const RectF& dest, const RectF& src) {
  const QImage* frame = image ? image->Data()->Frame() : nullptr;
  if (!frame) return last_ = InvalidParameter;
  vgdi::DcPainter p(vgdi::DcOf(dc_));
  if (!p.ok()) return last_ = InvalidParameter;
  p->setRenderHint(QPainter::SmoothPixmapTransform, Smooth(smoothing_) || Blends(interpolation_));
  p->drawImage(QRectF(dest.X, dest.Y, dest.Width, dest.Height), *frame, QRectF(src.X, src.Y, src.Width, src.Height));
  return last_ = Ok;
}

// Null is tested here because the size is read before DrawFrame could check the pointer.
Status Graphics::DrawImage(Gdiplus::Image* image, INT x, INT y) {
  if (!image) return last_ = InvalidParameter;
  REAL w = REAL(image->GetWidth()), h = REAL(image->GetHeight());
  return DrawFrame(image, RectF(REAL(x), REAL(y), w, h), RectF(0, 0, w, h));
}

Status Graphics::DrawImage(Gdiplus::Image* image, INT x, INT y, INT width, INT height) {
  if (!image) return last_ = InvalidParameter;
  return DrawFrame(image, RectF(REAL(x), REAL(y), REAL(width), REAL(height)),
                   RectF(0, 0, REAL(image->GetWidth()), REAL(image->GetHeight())));
}

Status Graphics::DrawImage(Gdiplus::Image* image, const Rect& dest) {
  return DrawImage(image, dest.X, dest.Y, dest.Width, dest.Height);
}

Status Graphics::DrawImage(Gdiplus::Image* image, INT x, INT y, INT sx, INT sy, INT sw, INT sh, Unit) {
  // Using sw and sh for both rectangles is what keeps the part unscaled.
  return DrawFrame(image, RectF(REAL(x), REAL(y), REAL(sw), REAL(sh)), RectF(REAL(sx), REAL(sy), REAL(sw), REAL(sh)));
}

Status Graphics::DrawImage(Gdiplus::Image* image, const Rect& dest, INT sx, INT sy, INT sw, INT sh, Unit,
                           const void*) {
  return DrawFrame(image, RectF(REAL(dest.X), REAL(dest.Y), REAL(dest.Width), REAL(dest.Height)),
                   RectF(REAL(sx), REAL(sy), REAL(sw), REAL(sh)));
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
  if (!pen) return last_ = InvalidParameter;
  vgdi::DcPainter p(vgdi::DcOf(dc_));
  if (!p.ok()) return last_ = InvalidParameter;
  bool smooth = Smooth(smoothing_);
  p->setRenderHint(QPainter::Antialiasing, smooth);
  QPen qp(QColorOfArgb(pen->color_));
  // At least 1, because Qt treats a width of 0 as a cosmetic pen that ignores scaling.
  qp.setWidthF(std::max(REAL(1), pen->width_));
  qp.setCapStyle(Qt::SquareCap);  // the end point is drawn too
  p->setPen(qp);
  // Smoothed lines run through pixel centres, as GDI+ places them.
  QPointF off = smooth ? QPointF(0.5, 0.5) : QPointF(0, 0);
  p->drawLine(QPointF(x1, y1) + off, QPointF(x2, y2) + off);
  return last_ = Ok;
}

Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT w, INT h) {
  if (!pen) return last_ = InvalidParameter;
  vgdi::DcPainter p(vgdi::DcOf(dc_));
  if (!p.ok()) return last_ = InvalidParameter;
  p->setRenderHint(QPainter::Antialiasing, Smooth(smoothing_));
  QPen qp(QColorOfArgb(pen->color_));
  qp.setWidthF(std::max(REAL(1), pen->width_));
  p->setPen(qp);
  p->setBrush(Qt::NoBrush);
  // The outline runs along x + w and y + h: with x 10, w 5 and a one-pixel pen it covers columns
  // 10 to 15, one more than FillRectangle fills.
  p->drawRect(QRect(x, y, w, h));
  return last_ = Ok;
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT w, INT h) {
  if (!brush) return last_ = InvalidParameter;
  vgdi::DcPainter p(vgdi::DcOf(dc_));
  if (!p.ok()) return last_ = InvalidParameter;
  p->fillRect(QRect(x, y, w, h), QColorOfArgb(brush->color_));
  return last_ = Ok;
}

Status Graphics::DrawString(const WCHAR* text, INT length, const Font* font, const PointF& origin,
                            const Brush* brush) {
  if (!text || !font || !brush) return last_ = InvalidParameter;
  vgdi::DcPainter p(vgdi::DcOf(dc_));
  if (!p.ok()) return last_ = InvalidParameter;
  p->setRenderHint(QPainter::TextAntialiasing, true);
  QFont f = vgdi::QFontOf(font->lf);
  p->setFont(f);
  p->setPen(QColorOfArgb(brush->color_));
  // A negative length means the text ends at its zero terminator.
  QString s = QString::fromUtf16(text, length < 0 ? qsizetype(WStrLen(text)) : qsizetype(length));
  // Qt places the baseline at the given point while `origin` is the top of the text, so the ascent
  // is added: top 20 with ascent 11 draws at 31.
  p->drawText(QPointF(origin.X, origin.Y + QFontMetricsF(f).ascent()), s);
  return last_ = Ok;
}

}  // namespace Gdiplus
