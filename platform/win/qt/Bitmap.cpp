/*
 * Creates, reads and recolours bitmaps whose pixels live in a QImage. The creators accept sides of
 * 1 to 32767, choose an image format from the bit depth and return a handle to the finished image.
 * The CBitmap methods wrap them and refuse when the object already holds a handle, testing that
 * before anything is created. A DIB section also gives out a raw pixel pointer, so its QImage has
 * to stay unshared: a Qt detach would move the bitmap to new memory and leave the pointer on the
 * old pixels.
 */
#include "platform/win/qt/Bitmap.h"

#include <algorithm>
#include <cstring>

#include "platform/win/qt/DC.h"
#include "platform/win/qt/GdiObjectData.h"
#include "platform/win/qt/Resources.h"

using namespace vgdi;

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  // The total depth decides the format: 1 gives a mono image, any other value a 32-bit one that
  // starts opaque black.
  UINT bpp = planes * bitsPerPixel;
  QImage img;
  if (bpp == 1) {
    img = QImage(width, height, QImage::Format_Mono);
    // Index 0 is black and 1 white, so a set bit in the source is a white pixel.
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    img.fill(0);
    if (bits) {
      // Source rows are padded to 2 bytes but QImage scan lines to 4, so rows are copied one at a
      // time. A width of 17 has a stride of 4 bytes, of which 3 are copied.
      int stride = ((width + 15) / 16) * 2;
      auto src = static_cast<const uchar*>(bits);
      for (int y = 0; y < height; ++y) std::memcpy(img.scanLine(y), src + y * stride, std::size_t((width + 7) / 8));
    }
  } else {
    img = QImage(width, height, QImage::Format_RGB32);
    img.fill(0xFF000000u);
    if (bits && bpp == 32) {
      auto src = static_cast<const std::uint32_t*>(bits);
      for (int y = 0; y < height; ++y) {
        auto row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
        // Format_RGB32 expects 0xFF in the top byte, whatever the source holds there.
        for (int x = 0; x < width; ++x) row[x] = src[y * width + x] | 0xFF000000u;
      }
    }
  }
  return BitmapFromImage(std::move(img));
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  QImage img(width, height, QImage::Format_RGB32);
  if (img.isNull()) return nullptr;
  img.fill(0xFF000000u);
  return BitmapFromImage(std::move(img));
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, void*, DWORD) {
  // Cleared before any check, so the caller finds null after every failure.
  if (bits) *bits = nullptr;
  if (!info) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // A negative biHeight marks a top-down DIB; only its magnitude is the row count.
  int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  QImage img;
  switch (h.biBitCount) {
    // A 32-bit DIB starts fully transparent, a 24-bit one opaque black.
    case 32: img = QImage(width, height, QImage::Format_ARGB32_Premultiplied); img.fill(0); break;
    case 24: img = QImage(width, height, QImage::Format_RGB32); img.fill(0xFF000000u); break;
    case 8:
    case 1: {
      img = QImage(width, height, h.biBitCount == 8 ? QImage::Format_Indexed8 : QImage::Format_Mono);
      // biClrUsed 0 means a full table: 256 entries for 8 bits, 2 for 1 bit. The caller's info
      // must really have that many entries behind the header, as the loop reads them all, up to
      // 256.
      int n = h.biClrUsed ? int(h.biClrUsed) : (1 << h.biBitCount);
      QVector<QRgb> table;
      for (int i = 0; i < n && i < 256; ++i) {
        const RGBQUAD& q = info->bmiColors[i];
        table.push_back(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue));
      }
      img.setColorTable(table);
      img.fill(0);
      break;
    }
    default: return nullptr;
  }
  if (img.isNull()) return nullptr;
  auto b = std::make_shared<BitmapData>();
  b->image = std::move(img);
  b->dibSection = true;
  // Taken from the image the object now owns, so the pointer and later drawing reach the same
  // pixels.
  if (bits) *bits = b->image.bits();
  return AddObject(b);
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
  auto b = BitmapOf(bitmap);
  if (!b || !info || b->image.isNull()) return 0;
  const QImage& img = b->image;
  BITMAPINFOHEADER& h = info->bmiHeader;
  // The query form copies nothing and returns the image height; the header is filled in only when
  // biBitCount is 0. Depths other than 1 are reported as 32. Row sizes round up to 4 bytes: 33
  // pixels at 1 bit take 8.
  if (!bits) {
    if (h.biBitCount == 0) {
      h.biWidth = img.width();
      h.biHeight = img.height();
      h.biPlanes = 1;
      h.biBitCount = WORD(img.depth() == 1 ? 1 : 32);
      h.biCompression = BI_RGB;
      h.biSizeImage = DWORD(((img.width() * h.biBitCount + 31) / 32) * 4 * img.height());
    }
    return img.height();
  }
  if (h.biBitCount != 32 && h.biBitCount != 24) return 0;
  bool topDown = h.biHeight < 0;
  int height = img.height();
  int width = std::min<int>(img.width(), h.biWidth > 0 ? h.biWidth : img.width());
  int stride = ((width * h.biBitCount + 31) / 32) * 4;
  int copied = 0;
  for (UINT i = 0; i < lines; ++i) {
    // DIB scan line `start + i`, counted from the bottom for bottom-up DIBs.
    int dibLine = int(start + i);
    // Rows past the end are skipped, so the result can be less than `lines`: start 8 and 5 lines
    // of a 10-row image copy 2.
    if (dibLine >= height) break;
    int y = topDown ? dibLine : height - 1 - dibLine;
    auto out = static_cast<uchar*>(bits) + std::size_t(i) * std::size_t(stride);
    for (int x = 0; x < width; ++x) {
      // 32-bit pixels are read directly; other depths go through pixel(), which looks up the
      // colour table.
      QRgb p = img.depth() == 32 ? reinterpret_cast<const QRgb*>(img.constScanLine(y))[x] : img.pixel(x, y);
      if (h.biBitCount == 32) {
        // RGB32 has no alpha, so its top byte is forced opaque; other formats keep the alpha they
        // have.
        std::uint32_t v = img.format() == QImage::Format_RGB32 ? (p | 0xFF000000u) : p;
        std::memcpy(out + x * 4, &v, 4);
      } else {
        out[x * 3] = uchar(qBlue(p));
        out[x * 3 + 1] = uchar(qGreen(p));
        out[x * 3 + 2] = uchar(qRed(p));
      }
    }
    ++copied;
  }
  return copied;
}

UINT SetDIBColorTable(HDC dc, UINT start, UINT count, const RGBQUAD* colours) {
  QImage* img = ImageOf(HBITMAP(GetCurrentObject(dc, OBJ_BITMAP)));
  if (!img || !colours || (img->format() != QImage::Format_Indexed8 && img->format() != QImage::Format_Mono))
    return 0;
  const UINT size = UINT(img->colorCount());
  if (start >= size) return 0;
  // `start` is below `size` here, so the subtraction cannot wrap. With 256 entries, start 250 and
  // count 10, 6 are set.
  count = std::min(count, size - start);
  // The image is never shared while a DIB's bits are handed out, so this edits it in place.
  for (UINT i = 0; i < count; ++i) img->setColor(int(start + i), qRgb(colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue));
  return count;
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  return !m_hObject && Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return !m_hObject && Attach(::CreateCompatibleBitmap(dc ? dc->GetSafeHdc() : nullptr, width, height));
}

BOOL CBitmap::LoadBitmap(UINT id) { return !m_hObject && Attach(LoadBitmapResource(id)); }

CSize CBitmap::GetBitmapDimension() const {
  BITMAP bm;
  return GetBitmap(&bm) ? CSize(bm.bmWidth, bm.bmHeight) : CSize();
}
