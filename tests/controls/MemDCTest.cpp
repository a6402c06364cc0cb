// The memory DCs of the paint handlers and the nine-part skin stretch.
#include <gtest/gtest.h>

#include <QPdfWriter>
#include <QTemporaryDir>

#include "controls/MemDCLy.h"
#include "controls/StretchTransparentBlt.h"
#include "controls/XCMemDC.h"
#include "support/Canvas.h"

namespace {

// Draws through off-screen device contexts and a nine-part stretch, then compares the target
// Canvas with pixel sets or source pixels worked out beforehand. The DC tests keep the memory DC
// in an inner block because its destructor does the copy, so the results are read after the block;
// only the printing target is drawn on directly. The stretch tests fill a source, take its bitmap
// out of its DC and pass it on with destination and source rectangles, an alpha switch, column and
// row borders, a transparency switch and a key colour.
constexpr COLORREF kMemDCWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Right and bottom are exclusive, as in a CRect: Box(10, 20, 110, 70) holds 100 x 50 = 5000
// points. An empty or inverted box gives an empty set.
PixelSet Box(int l, int t, int r, int b) {
  PixelSet s;
  for (int y = t; y < b; ++y)
    for (int x = l; x < r; ++x) s.insert({x, y});
  return s;
}

TEST(MemDCLy, CopiesTheBufferToTheRectangleOnDestruction) {
  Canvas target(200, 100, kMemDCWhite);
  {
    CRect rc(10, 20, 110, 70);
    CMemDCLy mem(&target.dc, &rc);
    // Drawing coordinates start at the buffer's own corner, not at the target's: buffer (0, 0)
    // lands on target (10, 20).
    mem.FillSolidRect(0, 0, 100, 50, kRed);
    mem.SetPixel(0, 0, kBlue);
    mem.FillSolidRect(100, 0, 50, 50, kBlue);  // beyond the buffer: lost
    EXPECT_EQ(target.Where(kMemDCWhite).size(), 200u * 100u) << "nothing reaches the target before the end";
  }
  PixelSet red = Box(10, 20, 110, 70);
  red.erase({10, 20});
  EXPECT_EQ(target.Where(kRed), red);
  EXPECT_EQ(target.Where(kBlue), PixelSet({{10, 20}}));
  // The white count also proves that the blue fill at buffer columns 100 to 149 did not spill to
  // the right of the rectangle: 20000 - 5000 = 15000 pixels are untouched.
  EXPECT_EQ(target.Where(kMemDCWhite).size(), 200u * 100u - 100u * 50u);
}

TEST(MemDCLy, UpdaterSizeSetsTheBuffer) {
  Canvas target(60, 60, kMemDCWhite);
  {
    CRect rc(0, 0, 50, 50);
    SIZE size{30, 20};
    // The optional size overrides the 50 x 50 extent of the rectangle, so the buffer and the area
    // copied back are both 30 x 20.
    CMemDCLy mem(&target.dc, &rc, &size);
    BITMAP bm;
    mem.GetCurrentBitmap()->GetBitmap(&bm);
    EXPECT_EQ(bm.bmWidth, 30);
    EXPECT_EQ(bm.bmHeight, 20);
    mem.FillSolidRect(0, 0, 60, 60, kRed);
  }
  EXPECT_EQ(target.Where(kRed), Box(0, 0, 30, 20));
}

TEST(MemDCLy, SourceOffsetCopyIsClippedToTheBuffer) {
  Canvas target(200, 100, kMemDCWhite);
  {
    CRect rc(10, 20, 110, 70);
    CMemDCLy mem(&target.dc, &rc);
    // The flag is set after construction and still takes effect, since it matters to the copy in
    // the destructor. It makes the copy start reading at buffer (rc.left, rc.top) instead of (0,
    // 0).
    mem.m_bSrcOffset = TRUE;
    mem.FillSolidRect(0, 0, 100, 50, kRed);
    mem.SetPixel(10, 20, kBlue);
  }
  // Read from buffer (10, 20): only its 90 x 30 pixels exist.
  PixelSet red = Box(10, 20, 100, 50);
  red.erase({10, 20});
  EXPECT_EQ(target.Where(kRed), red);
  EXPECT_EQ(target.Where(kBlue), PixelSet({{10, 20}}));
}

TEST(MemDCLy, EmptyOrInvertedRectangleDrawsAndCopiesNothing) {
  // One rectangle has no extent, the other has a width and height of -10. Both must leave a DC
  // whose drawing calls can be made without effect.
  for (CRect rc : {CRect(5, 5, 5, 5), CRect(10, 10, 0, 0)}) {
    Canvas target(20, 20, kMemDCWhite);
    {
      CMemDCLy mem(&target.dc, &rc);
      mem.FillSolidRect(0, 0, 20, 20, kRed);
      mem.MoveTo(0, 0);
      mem.LineTo(10, 10);
      EXPECT_EQ(mem.GetPixel(0, 0), CLR_INVALID);
    }
    EXPECT_EQ(target.Where(kMemDCWhite).size(), 400u) << rc.left << "," << rc.top << "," << rc.right << "," << rc.bottom;
  }
}

TEST(XCMemDC, DrawsInTargetCoordinatesInsideTheClipBox) {
  Canvas target(60, 50, kMemDCWhite);
  target.dc.IntersectClipRect(10, 10, 50, 40);
  // The background colour has to be set before the memory DC is constructed, because the
  // constructor fills the buffer with it.
  target.dc.SetBkColor(RGB(0, 160, 0));
  {
    XCMemDC mem(&target.dc);
    EXPECT_EQ(mem.GetPixel(15, 15), RGB(0, 160, 0)) << "pre-filled with the target's background colour";
    mem.FillSolidRect(20, 20, 5, 5, kRed);
    mem.FillSolidRect(0, 0, 5, 5, kBlue);  // outside the clip box: never shown
  }
  // The clip is lifted before the pixels around it are checked, since GDI pixel reads fail outside
  // the clip region.
  target.dc.SelectClipRgn(nullptr);
  EXPECT_EQ(target.Where(kRed), Box(20, 20, 25, 25));
  EXPECT_TRUE(target.Where(kBlue).empty());
  EXPECT_EQ(target.At(15, 15), RGB(0, 160, 0));
  EXPECT_EQ(target.At(5, 5), kMemDCWhite);
  // The whole 40 x 30 clip box is copied back, background included, so exactly 3000 - 1200 = 1800
  // pixels stay white.
  EXPECT_EQ(target.Where(kMemDCWhite).size(), 60u * 50u - 40u * 30u);
}

TEST(XCMemDC, PrintingTargetIsDrawnOnDirectlyAndKept) {
  EnsureGuiApp();
  // Declared before the writer and the printer DC, so it is destroyed after them and the directory
  // outlives the file being written in it.
  QTemporaryDir dir;
  QPdfWriter writer(dir.filePath("grid.pdf"));
  CDC printer;
  ASSERT_TRUE(printer.CreatePrinterDC(&writer));
  // Kept to show that the memory DC borrows this very handle while it lives and gives it back
  // intact when it is destroyed.
  HDC h = printer.m_hDC;
  {
    XCMemDC mem(&printer);
    EXPECT_EQ(mem.m_hDC, h);
    EXPECT_FALSE(mem.m_bMemDC);
    mem.Rectangle(10, 10, 200, 100);
  }
  EXPECT_EQ(printer.m_hDC, h);
  EXPECT_TRUE(printer.IsPrinting());
  EXPECT_EQ(printer.GetDeviceCaps(LOGPIXELSX), writer.resolution());
  // The document is ended before the file size is read, so that the PDF has been written out by
  // then.
  EXPECT_EQ(printer.EndDoc(), 1);
  EXPECT_GT(QFileInfo(dir.filePath("grid.pdf")).size(), 0);
}

// ------------------------------------------------------------------ nine-part stretch

// A 20 x 10 source whose every column differs.
void FillColumns(Canvas& src) {
  // The largest values are 19 * 12 = 228 and 9 * 20 = 180, so nothing wraps and each pixel has a
  // colour of its own. None is white or magenta, which the tests below use as background and key
  // colour.
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) src.dc.SetPixel(x, y, RGB(x * 12, y * 20, 50));
}

TEST(StretchTransparentBlt, SameSizeReproducesTheSource) {
  Canvas src(20, 10, 0), dst(20, 10, kMemDCWhite);
  FillColumns(src);
  // A bitmap can be selected into only one DC at a time, so it is taken out here before the
  // stretch receives it.
  src.dc.SelectObject(src.old);
  StretchTransparentBlt(&dst.dc, &src.bmp, CRect(0, 0, 20, 10), CRect(0, 0, 20, 10), FALSE, 8, 8, FALSE, 0);
  EXPECT_EQ(dst.Image(), src.Image());
}

TEST(StretchTransparentBlt, WiderDestinationKeepsTheBorderColumns) {
  Canvas src(20, 10, 0), dst(40, 10, kMemDCWhite);
  FillColumns(src);
  src.dc.SelectObject(src.old);
  // The first border value counts columns, the second rows. With 8 and 0, columns 0 to 7 and 12 to
  // 19 are copied unscaled and only columns 8 to 11 are stretched.
  StretchTransparentBlt(&dst.dc, &src.bmp, CRect(0, 0, 40, 10), CRect(0, 0, 20, 10), FALSE, 8, 0, FALSE, 0);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(dst.At(x, y), src.At(x, y)) << x << "," << y;
      EXPECT_EQ(dst.At(32 + x, y), src.At(12 + x, y)) << x << "," << y;
    }
    // The middle 4 source columns fill 24 destination columns, each six times.
    for (int x = 8; x < 32; ++x) EXPECT_EQ(dst.At(x, y), src.At(8 + (x - 8) / 6, y)) << x << "," << y;
  }
}

TEST(StretchTransparentBlt, ZeroBordersGiveAPlainStretch) {
  Canvas src(20, 10, 0), viaSkin(40, 20, kMemDCWhite), plain(40, 20, kMemDCWhite);
  FillColumns(src);
  // The reference picture reads through the source DC, so it has to be made before the next line
  // deselects the bitmap.
  plain.dc.StretchBlt(0, 0, 40, 20, &src.dc, 0, 0, 20, 10, SRCCOPY);
  src.dc.SelectObject(src.old);
  StretchTransparentBlt(&viaSkin.dc, &src.bmp, CRect(0, 0, 40, 20), CRect(0, 0, 20, 10), FALSE, 0, 0, FALSE, 0);
  EXPECT_EQ(viaSkin.Image(), plain.Image());
}

TEST(StretchTransparentBlt, TransparentPathLeavesMagentaOut) {
  Canvas src(20, 10, 0), dst(30, 10, RGB(0, 160, 0));
  FillColumns(src);
  // The two magenta rows lie in the top border, which keeps its height here, so they map to
  // destination rows 0 and 1 across all 30 columns.
  src.dc.FillSolidRect(0, 0, 20, 2, RGB(255, 0, 255));
  src.dc.SelectObject(src.old);
  StretchTransparentBlt(&dst.dc, &src.bmp, CRect(0, 0, 30, 10), CRect(0, 0, 20, 10), FALSE, 8, 8, TRUE,
                        RGB(255, 0, 255));
  for (int x = 0; x < 30; ++x) {
    EXPECT_EQ(dst.At(x, 0), RGB(0, 160, 0)) << x;
    EXPECT_EQ(dst.At(x, 1), RGB(0, 160, 0)) << x;
  }
  EXPECT_EQ(dst.At(0, 5), src.At(0, 5));
}

TEST(StretchTransparentBlt, AlphaPathBlends) {
  EnsureGuiApp();
  // A premultiplied source: alpha 0 on the left half, half-transparent white on the right.
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 20;
  // A negative height makes the DIB top-down: row 0 comes first in memory.
  bi.bmiHeader.biHeight = -10;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  CBitmap dib;
  ASSERT_TRUE(dib.Attach(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits)));
  auto px = static_cast<std::uint32_t*>(bits);
  // i % 20 is the column. 0x80808080 is alpha 128 with each colour channel already multiplied by
  // it, so over black the blend gives 128 + 0 = 128; the check below allows 1 for rounding.
  for (int i = 0; i < 200; ++i) px[i] = (i % 20) < 10 ? 0u : 0x80808080u;
  Canvas dst(20, 10, RGB(0, 0, 0));
  StretchTransparentBlt(&dst.dc, &dib, CRect(0, 0, 20, 10), CRect(0, 0, 20, 10), TRUE, 8, 8, FALSE, 0);
  EXPECT_EQ(dst.At(2, 5), RGB(0, 0, 0));
  EXPECT_NEAR(GetRValue(dst.At(15, 5)), 128, 1);
}

TEST(StretchTransparentBlt, OversizedBordersStayInsideTheDestination) {
  Canvas src(20, 10, 0), dst(30, 30, kMemDCWhite);
  FillColumns(src);
  src.dc.SelectObject(src.old);
  // Borders of 50 exceed both the 20 x 10 source and the 10 x 6 destination, so they must be cut
  // down. Opposite corners of the source still have to meet opposite corners of the destination,
  // (10, 10) and (19, 15).
  StretchTransparentBlt(&dst.dc, &src.bmp, CRect(10, 10, 20, 16), CRect(0, 0, 20, 10), FALSE, 50, 50, FALSE, 0);
  PixelSet changed;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x)
      if (dst.At(x, y) != kMemDCWhite) changed.insert({x, y});
  for (auto [x, y] : changed) EXPECT_TRUE(x >= 10 && x < 20 && y >= 10 && y < 16) << x << "," << y;
  EXPECT_EQ(dst.At(10, 10), src.At(0, 0));
  EXPECT_EQ(dst.At(19, 15), src.At(19, 9));
}

TEST(StretchTransparentBlt, ASourceWithoutAMiddleStretchesItsCentreLine) {
  // Ten rows with borders of eight: five rows each way, none left to stretch.
  Canvas src(20, 10, 0), dst(20, 19, kMemDCWhite);
  // One colour per row lets a destination pixel tell which source row it came from.
  for (int y = 0; y < 10; ++y) src.dc.FillSolidRect(0, y, 20, 1, RGB(y * 20, 0, 0));
  src.dc.SelectObject(src.old);
  StretchTransparentBlt(&dst.dc, &src.bmp, CRect(0, 0, 20, 19), CRect(0, 0, 20, 10), FALSE, 8, 8, FALSE, 0);
  for (int y = 0; y < 5; ++y) EXPECT_EQ(dst.At(10, y), src.At(10, y)) << y;
  // The 19 destination rows split into 5 + 9 + 5. With no middle rows left, source row 5 fills the
  // nine rows 5 to 13.
  for (int y = 5; y < 14; ++y) EXPECT_EQ(dst.At(10, y), src.At(10, 5)) << y;
  // The bottom border is unscaled: destination rows 14 to 18 show source rows 5 to 9, so row 5
  // appears once more at 14.
  for (int y = 14; y < 19; ++y) EXPECT_EQ(dst.At(10, y), src.At(10, y - 9)) << y;
}

}  // namespace
