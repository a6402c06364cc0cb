#include "controls/StretchTransparentBlt.h"

#include <algorithm>

namespace {
// Copies the three bands of one axis: border, stretched middle, border.
void ThreeBands(CDC& to, CDC& from, bool horizontal, int dstLen, int srcLen, int border, int srcX, int srcY,
                int otherLen) {
  auto blit = [&](int d, int dl, int s, int sl) {
    if (dl <= 0 || sl <= 0) return;
    if (horizontal) to.StretchBlt(d, 0, dl, otherLen, &from, srcX + s, srcY, sl, otherLen, SRCCOPY);
    else to.StretchBlt(0, d, otherLen, dl, &from, srcX, srcY + s, otherLen, sl, SRCCOPY);
  };
  blit(0, border, 0, border);
  // Borders of half the source leave it no middle: the destination's middle then stretches the
  // source's centre line instead of staying unpainted.
  if (srcLen - 2 * border > 0)
    blit(border, dstLen - 2 * border, border, srcLen - 2 * border);
  else
    blit(border, dstLen - 2 * border, std::min(srcLen / 2, srcLen - 1), 1);
  blit(dstLen - border, border, srcLen - border, border);
}

// A 32-bit DIB: unlike a compatible bitmap it keeps the source's alpha through the copies.
HBITMAP MakeBuffer(CDC* dc, int w, int h) {
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  return CreateDIBSection(dc->m_hDC, &bi, DIB_RGB_COLORS, &bits);
}
}  // namespace

void StretchTransparentBlt(CDC* dc, CBitmap* bitmap, const CRect& dst, const CRect& src, BOOL alpha,
                           int borderWidth, int borderHeight, BOOL transparent, COLORREF transparentColor) {
  if (!dc || !bitmap || !bitmap->m_hObject) return;
  const int dw = dst.Width(), dh = dst.Height(), sw = src.Width(), sh = src.Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  int bw = std::clamp(borderWidth, 0, std::min(sw, dw) / 2);
  int bh = std::clamp(borderHeight, 0, std::min(sh, dh) / 2);

  CDC result, middle, source;
  result.CreateCompatibleDC(dc);
  middle.CreateCompatibleDC(dc);
  source.CreateCompatibleDC(dc);
  CBitmap resultBmp, middleBmp;
  if (!resultBmp.Attach(MakeBuffer(dc, dw, dh)) || !middleBmp.Attach(MakeBuffer(dc, dw, sh))) return;
  CBitmap* oldResult = result.SelectObject(&resultBmp);
  CBitmap* oldMiddle = middle.SelectObject(&middleBmp);
  CBitmap* oldSource = source.SelectObject(bitmap);

  // Horizontal pass into the intermediate (destination width, source height), then vertical.
  ThreeBands(middle, source, true, dw, sw, bw, src.left, src.top, sh);
  ThreeBands(result, middle, false, dh, sh, bh, 0, 0, dw);

  if (transparent) {
    dc->TransparentBlt(dst.left, dst.top, dw, dh, &result, 0, 0, dw, dh, transparentColor);
  } else if (alpha) {
    BLENDFUNCTION bf;
    bf.SourceConstantAlpha = 255;
    bf.AlphaFormat = AC_SRC_ALPHA;
    if (!dc->AlphaBlend(dst.left, dst.top, dw, dh, &result, 0, 0, dw, dh, bf))
      dc->BitBlt(dst.left, dst.top, dw, dh, &result, 0, 0, SRCCOPY);
  } else {
    dc->BitBlt(dst.left, dst.top, dw, dh, &result, 0, 0, SRCCOPY);
  }

  result.SelectObject(oldResult);
  middle.SelectObject(oldMiddle);
  source.SelectObject(oldSource);
}
