// Blits: colour keys, nearest-pixel stretches, alpha blending and masks.
#include <gtest/gtest.h>

#include "support/Canvas.h"

namespace {

// Draws on small canvases through the device context and compares single pixels with values worked
// out by hand. Targets are mostly filled with kTarget first, so a pixel that still has it was not
// drawn on; its three channels differ, so swapped channels would show too. The Dibs tests at the
// end check the row order of raw pixel data and the tiling of pattern brushes.
constexpr COLORREF kTarget = RGB(0x12, 0x34, 0x56);

// A 4x4 source whose pixels (x + y) odd carry the key colour.
void FillChecker(Canvas& src, COLORREF key) {
  // Red grows with x and green with y, so the unkeyed pixels all differ: (0,0) is 10,10,200 and
  // (2,0) is 90,10,200. Their blue of 200 keeps them apart from the keys used below.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) src.dc.SetPixel(x, y, (x + y) % 2 ? key : RGB(x * 40 + 10, y * 40 + 10, 200));
}

TEST(Blits, TransparentBltLeavesKeyedPixelsUntouched) {
  for (COLORREF key : {RGB(255, 0, 255), RGB(255, 255, 255), RGB(0x3C, 0x3C, 0x3C)}) {
    for (int scale : {1, 2}) {
      Canvas src(4, 4, 0), dst(8, 8, kTarget);
      FillChecker(src, key);
      ASSERT_TRUE(dst.dc.TransparentBlt(0, 0, 4 * scale, 4 * scale, &src.dc, 0, 0, 4, 4, key));
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
          // Whole-number division gives the source pixel a stretched one comes from: at scale 2,
          // column 5 shows source column 2.
          int sx = x / scale, sy = y / scale;
          // The tests for the drawn square come first, so src.At is reached only with coordinates
          // inside the 4x4 source.
          COLORREF expected = (x >= 4 * scale || y >= 4 * scale || (sx + sy) % 2) ? kTarget : src.At(sx, sy);
          EXPECT_EQ(dst.At(x, y), expected) << std::hex << key << " scale " << scale << " at " << x << "," << y;
        }
    }
  }
}

TEST(Blits, StretchBltOfAStripColumnGivesIdenticalColumns) {
  Canvas strip(3, 10, 0), dst(40, 10, kTarget);
  // Only the middle column is coloured. Its neighbours stay black, so a stretch that mixed in
  // pixels from beside the source rectangle would darken some of the 40 columns.
  for (int y = 0; y < 10; ++y) strip.dc.SetPixel(1, y, RGB(y * 25, 255 - y * 20, 7 * y));
  ASSERT_TRUE(dst.dc.StretchBlt(0, 0, 40, 10, &strip.dc, 1, 0, 1, 10, SRCCOPY));
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(dst.At(x, y), strip.At(1, y)) << x << "," << y;
}

TEST(Blits, AlphaBlendOfAPremultipliedPixel) {
  CDC src;
  src.CreateCompatibleDC(nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 1;
  bi.bmiHeader.biHeight = -1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  CBitmap dib;
  ASSERT_TRUE(dib.Attach(CreateDIBSection(src, &bi, DIB_RGB_COLORS, &bits)));
  // Alpha 128, premultiplied red 0x40, green 0x20, blue 0x10.
  *static_cast<std::uint32_t*>(bits) = 0x80402010u;
  CBitmap* old = src.SelectObject(&dib);
  Canvas dst(2, 1, RGB(200, 100, 0));
  BLENDFUNCTION bf;
  bf.AlphaFormat = AC_SRC_ALPHA;
  ASSERT_TRUE(dst.dc.AlphaBlend(0, 0, 1, 1, &src, 0, 0, 1, 1, bf));
  COLORREF got = dst.At(0, 0);
  // out = source + destination * (255 - 128) / 255
  EXPECT_NEAR(GetRValue(got), 0x40 + 200 * 127 / 255.0, 1);
  EXPECT_NEAR(GetGValue(got), 0x20 + 100 * 127 / 255.0, 1);
  EXPECT_NEAR(GetBValue(got), 0x10, 1);
  EXPECT_EQ(dst.Image().pixel(0, 0) >> 24, 0xFFu);  // the target stays opaque
  EXPECT_EQ(dst.At(1, 0), RGB(200, 100, 0));
  // dib is declared after src and so destroyed first; it has to be out of the device context by
  // then.
  src.SelectObject(old);
}

TEST(Blits, MonochromeSourceMapsToTextAndBackgroundColours) {
  CDC src;
  src.CreateCompatibleDC(nullptr);
  const BYTE bits[2] = {0xA0, 0};  // 1 0 1 0, rows padded to 16 bits
  CBitmap mono;
  ASSERT_TRUE(mono.CreateBitmap(4, 1, 1, 1, bits));
  CBitmap* old = src.SelectObject(&mono);
  Canvas dst(4, 1, 0);
  dst.dc.SetTextColor(RGB(255, 0, 0));
  dst.dc.SetBkColor(RGB(0, 0, 255));
  dst.dc.BitBlt(0, 0, 4, 1, &src, 0, 0, SRCCOPY);
  // A set bit takes the background colour and a clear bit the text colour. The highest bit is the
  // leftmost pixel, so 1 0 1 0 gives blue, red, blue, red.
  const COLORREF expected[] = {RGB(0, 0, 255), RGB(255, 0, 0), RGB(0, 0, 255), RGB(255, 0, 0)};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.At(x, 0), expected[x]) << x;
  src.SelectObject(old);
}

TEST(Blits, SourceOutsideTheBitmapAndEmptyDCsDrawNothing) {
  Canvas src(4, 4, RGB(1, 2, 3)), dst(8, 8, kTarget);
  dst.dc.BitBlt(0, 0, 8, 8, &src.dc, 0, 0, SRCCOPY);  // only 4x4 exist
  EXPECT_EQ(dst.At(3, 3), RGB(1, 2, 3));
  EXPECT_EQ(dst.At(4, 4), kTarget);

  CDC empty;  // a memory DC with only its placeholder bitmap
  empty.CreateCompatibleDC(nullptr);
  empty.FillSolidRect(0, 0, 5, 5, RGB(9, 9, 9));
  dst.dc.BitBlt(0, 0, 8, 8, &empty, 0, 0, SRCCOPY);
  // Still the colour of the first copy: the blit from the empty context changed nothing.
  EXPECT_EQ(dst.At(0, 0), RGB(1, 2, 3));
}

TEST(Blits, OverlappingCopyWithinOneBitmap) {
  Canvas cv(6, 1, 0);
  for (int x = 0; x < 6; ++x) cv.dc.SetPixel(x, 0, RGB(x, 0, 0));
  // Source and target overlap by four pixels. Copying in place from the left would read pixels
  // already overwritten and spread the first value along the row; the right result is 0 0 1 2 3 4.
  cv.dc.BitBlt(1, 0, 5, 1, &cv.dc, 0, 0, SRCCOPY);
  for (int x = 1; x < 6; ++x) EXPECT_EQ(cv.At(x, 0), RGB(x - 1, 0, 0));
}

}  // namespace

namespace {

TEST(Dibs, StretchDIBitsAndGetDIBitsKeepTheRowOrder) {
  // Bottom-up rows: the first row in memory is the bottom of the picture.
  const std::uint32_t rows[4] = {0x000000FFu, 0x000000FFu, 0x00FF0000u, 0x00FF0000u};
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 2;
  bi.bmiHeader.biHeight = 2;
  bi.bmiHeader.biBitCount = 32;
  Canvas cv(2, 2, 0);
  // The return value is the number of rows handled, not a plain success flag.
  EXPECT_EQ(StretchDIBits(cv.dc, 0, 0, 2, 2, 0, 0, 2, 2, rows, &bi, DIB_RGB_COLORS, SRCCOPY), 2);
  EXPECT_EQ(cv.At(0, 0), RGB(255, 0, 0));  // top: the second memory row
  EXPECT_EQ(cv.At(1, 1), RGB(0, 0, 255));

  std::uint32_t out[4] = {};
  // With top-down rows out[0] is the top left pixel and out[3] the bottom right one, the reverse
  // of the row order written above.
  bi.bmiHeader.biHeight = -2;  // ask for top-down rows
  EXPECT_EQ(GetDIBits(cv.dc, cv.bmp, 0, 2, out, &bi, DIB_RGB_COLORS), 2);
  // The mask drops the top byte, which is no part of the colour.
  EXPECT_EQ(out[0] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(out[3] & 0xFFFFFFu, 0x0000FFu);
}

TEST(Dibs, PatternBrushTilesFromTheBrushOrigin) {
  Canvas pattern(2, 1, RGB(255, 255, 255));
  pattern.dc.SetPixel(0, 0, RGB(0, 0, 0));
  // Takes the bitmap out of its device context before the brush is made from it.
  pattern.dc.SelectObject(pattern.old);
  CBrush brush;
  ASSERT_TRUE(brush.CreatePatternBrush(&pattern.bmp));
  Canvas cv(4, 2, RGB(9, 9, 9));
  CRect rc(0, 0, 4, 2);
  cv.dc.FillRect(&rc, &brush);
  // The tile is one black and one white pixel, so black falls on columns 0 and 2, and the single
  // row repeats downwards.
  EXPECT_EQ(cv.Where(RGB(0, 0, 0)), PixelSet({{0, 0}, {2, 0}, {0, 1}, {2, 1}}));
}

}  // namespace
