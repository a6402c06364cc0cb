/*
 * Keeps equal-sized images side by side in one premultiplied ARGB bitmap, where image i starts at
 * x = width * i. Create must succeed before images can be added, and each Add overload ends in
 * Append, which builds a wider strip and swaps it in under the same bitmap handle. Remove closes
 * the gap the same way, and Draw blends one cell onto a device context through a temporary memory
 * DC.
 */
#include "platform/win/qt/ImageList.h"

#include <QPainter>

#include "platform/win/qt/DC.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/Resources.h"

using namespace vgdi;

CImageList::~CImageList() { DeleteImageList(); }

BOOL CImageList::Create(int cx, int cy, UINT flags, int, int) {
  // A list that already has a strip is refused: DeleteImageList has to come first.
  if (strip_ || cx < 1 || cy < 1) return FALSE;
  cx_ = cx;
  cy_ = cy;
  flags_ = flags;
  count_ = 0;
  QImage img(cx, cy, QImage::Format_ARGB32_Premultiplied);
  img.fill(0);
  strip_ = BitmapFromImage(std::move(img));
  return strip_ != nullptr;
}

BOOL CImageList::Create(UINT bitmapId, int cx, int grow, COLORREF mask) {
  HBITMAP bmp = LoadBitmapResource(bitmapId);
  QImage* img = ImageOf(bmp);
  if (!img) return FALSE;
  BOOL ok = Create(cx, img->height(), ILC_COLOR24 | ILC_MASK, 0, grow) && Add(bmp, mask) >= 0;
  ::DeleteObject(bmp);
  return ok;
}

BOOL CImageList::DeleteImageList() {
  if (!strip_) return FALSE;
  ::DeleteObject(strip_);
  strip_ = nullptr;
  count_ = 0;
  return TRUE;
}

int CImageList::Add(CBitmap* bitmap, COLORREF mask) { return bitmap ? Append(bitmap->m_hObject, mask, nullptr) : -1; }
int CImageList::Add(HBITMAP bitmap, COLORREF mask) { return Append(bitmap, mask, nullptr); }
int CImageList::Add(CBitmap* bitmap, CBitmap* mask) {
  return bitmap ? Append(bitmap->m_hObject, CLR_NONE, mask ? mask->m_hObject : nullptr) : -1;
}

int CImageList::Append(HBITMAP bitmap, COLORREF mask, HBITMAP maskBitmap) {
  QImage* strip = ImageOf(strip_);
  QImage* src = ImageOf(bitmap);
  if (!strip || !src) return -1;
  // Columns beyond the last whole image are ignored: a bitmap 70 wide with images of 16 gives 4. A
  // live strip implies a width of at least 1, so the division holds.
  int n = src->width() / cx_;
  if (n < 1) return -1;
  QImage* maskImg = ImageOf(maskBitmap);
  QImage grown(cx_ * (count_ + n), cy_, QImage::Format_ARGB32_Premultiplied);
  grown.fill(0);
  {
    QPainter p(&grown);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, *strip, 0, 0, cx_ * count_, cy_);
  }
  const bool keyed = (flags_ & ILC_MASK) && mask != CLR_NONE;
  const std::uint32_t key = PixelOf(mask) & 0xFFFFFFu;
  for (int y = 0; y < cy_ && y < src->height(); ++y) {
    // New pixels start right of the existing ones: with 3 images of 16, at x = 48. Rows the source
    // lacks stay transparent.
    auto out = reinterpret_cast<std::uint32_t*>(grown.scanLine(y)) + cx_ * count_;
    for (int x = 0; x < n * cx_; ++x) {
      QRgb v = src->depth() == 32 ? reinterpret_cast<const QRgb*>(src->constScanLine(y))[x] : src->pixel(x, y);
      // Format_RGB32 leaves the top byte without meaning, so alpha is forced to opaque.
      if (src->format() == QImage::Format_RGB32) v |= 0xFF000000u;
      bool clear = keyed && (v & 0xFFFFFFu) == key;
      // Where the mask bitmap covers the pixel, it alone decides.
      if (maskImg && x < maskImg->width() && y < maskImg->height()) clear = qGray(maskImg->pixel(x, y)) >= 128;
      out[x] = clear ? 0u : v;
    }
  }
  // The strip keeps its handle: callers may hold the IMAGEINFO of earlier images.
  *strip = std::move(grown);
  int first = count_;
  count_ += n;
  return first;
}

BOOL CImageList::Remove(int index) {
  QImage* strip = ImageOf(strip_);
  if (!strip || index < -1 || index >= count_) return FALSE;
  if (index == -1) {
    // The strip and image size stay, so Add works again without Create.
    count_ = 0;
    return TRUE;
  }
  // At least one cell remains, since a zero-width QImage would be null.
  QImage out(cx_ * std::max(1, count_ - 1), cy_, QImage::Format_ARGB32_Premultiplied);
  out.fill(0);
  {
    QPainter p(&out);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, *strip, 0, 0, cx_ * index, cy_);
    // Later images move down one index: removing 1 of 4 at width 16 copies 32 pixels from x = 32
    // to x = 16.
    p.drawImage(cx_ * index, 0, *strip, cx_ * (index + 1), 0, cx_ * (count_ - index - 1), cy_);
  }
  *strip = std::move(out);
  --count_;
  return TRUE;
}

BOOL CImageList::Draw(CDC* dc, int index, POINT pt, UINT) {
  if (!dc || !strip_ || index < 0 || index >= count_) return FALSE;
  HDC mem = CreateCompatibleDC(dc->m_hDC);
  SelectObject(mem, strip_);
  BLENDFUNCTION bf;
  bf.AlphaFormat = AC_SRC_ALPHA;
  BOOL ok = ::AlphaBlend(dc->m_hDC, pt.x, pt.y, cx_, cy_, mem, cx_ * index, 0, cx_, cy_, bf);
  DeleteDC(mem);
  return ok;
}

BOOL CImageList::GetImageInfo(int index, IMAGEINFO* info) const {
  if (!info || index < 0 || index >= count_) return FALSE;
  info->hbmImage = strip_;
  info->hbmMask = nullptr;
  info->rcImage = RECT{cx_ * index, 0, cx_ * (index + 1), cy_};
  return TRUE;
}

BOOL CImageList::GetIconSize(int* cx, int* cy) const {
  if (!strip_) return FALSE;
  if (cx) *cx = cx_;
  if (cy) *cy = cy_;
  return TRUE;
}
