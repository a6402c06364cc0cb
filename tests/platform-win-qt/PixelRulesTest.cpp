// The GDI pixel rules of lines, rectangles, fills and pens, on small images.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/Canvas.h"

namespace {

// Draws through a CDC onto small Canvas images and compares what lands there with exact
// expectations. A test draws with cv.dc and reads back through Where (the positions holding one
// colour), At (one pixel), Colours or the whole Image. Expected pixels are written out by hand,
// computed from a formula, or taken from a second drawing made by another route. Where a test
// selects no pen, it looks for kBlack, the colour of the default pen. Several tests reuse one
// canvas for consecutive checks, so modes, origins and clips set early in a test still apply later
// unless they are put back.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

PixelSet Points(std::initializer_list<std::pair<int, int>> pts) { return PixelSet(pts); }

struct LineCase {
  const char* name;
  POINT from, to;
  PixelSet expected;
};

TEST(PixelRules, LinesLeaveOutTheirEndPoint) {
  const LineCase cases[] = {
      {"horizontal", {2, 2}, {10, 2}, Points({{2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2}, {8, 2}, {9, 2}})},
      {"right to left", {9, 1}, {5, 1}, Points({{9, 1}, {8, 1}, {7, 1}, {6, 1}})},
      {"vertical", {3, 1}, {3, 6}, Points({{3, 1}, {3, 2}, {3, 3}, {3, 4}, {3, 5}})},
      {"45 degrees", {1, 1}, {5, 5}, Points({{1, 1}, {2, 2}, {3, 3}, {4, 4}})},
      {"shallow", {0, 0}, {8, 2}, Points({{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 2}, {7, 2}})},
      {"one pixel long", {4, 4}, {5, 4}, Points({{4, 4}})},
      {"zero length", {4, 4}, {4, 4}, Points({})},
  };
  for (const auto& c : cases) {
    Canvas cv(12, 8, kWhite);
    cv.dc.MoveTo(c.from);
    cv.dc.LineTo(c.to);
    EXPECT_EQ(cv.Where(kBlack), c.expected) << c.name;
    // The position moves to the end point although that pixel stays unpainted, so a following
    // LineTo starts by painting it and joined lines have no gap.
    EXPECT_EQ(cv.dc.GetCurrentPosition(), CPoint(c.to)) << c.name;
  }
}

// Pixel i of a one-pixel line sits i steps along its longer axis and round(i * short / long)
// (halves away from the start) along the other. Every slope and direction from two starting
// points, one inside the clip rectangle and one outside it, so that lines enter and leave it.
TEST(PixelRules, OnePixelLinesFollowTheRoundingRuleInEveryDirection) {
  // The clip's right and bottom edges are excluded: columns 6 to 33 and rows 5 to 24 can be
  // painted. The start (20, 15) lies inside and (2, 28) lies outside on both axes.
  const RECT clip{6, 5, 34, 25};
  const POINT starts[] = {{20, 15}, {2, 28}};
  for (const POINT a : starts)
    for (int bx = 0; bx < 40; ++bx)
      for (int by = 0; by < 30; ++by) {
        const POINT b{bx, by};
        PixelSet expected;
        const int dx = std::abs(b.x - a.x), dy = std::abs(b.y - a.y), n = std::max(dx, dy);
        const int sx = b.x >= a.x ? 1 : -1, sy = b.y >= a.y ? 1 : -1;
        // When b equals a, n is 0 and the loop does not run, so nothing is expected and the
        // division by 2 * n below is never reached.
        for (int i = 0; i < n; ++i) {
          // Integer form of round(i * short / long). From (20, 15) to (28, 17), n is 8 and the
          // short side 2: i = 1 gives (4 + 8) / 16 = 0, and i = 2 gives (8 + 8) / 16 = 1, so the
          // exact half at i = 2 goes up.
          const int along = i, across = (2 * i * std::min(dx, dy) + n) / (2 * n);
          // The offsets are rounded as positive numbers and get their sign only here, which is
          // what sends halves away from the start in all directions. At 45 degrees across equals
          // along, so the choice of axis makes no difference.
          const int x = a.x + sx * (dx >= dy ? along : across), y = a.y + sy * (dx >= dy ? across : along);
          // Clipping only drops pixels. The step i still counts from the real start, even outside
          // the clip, so a line entering the clip must not start its rounding afresh at the edge.
          if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) expected.insert({x, y});
        }
        Canvas cv(40, 30, kWhite);
        cv.dc.IntersectClipRect(&clip);
        cv.dc.MoveTo(a);
        cv.dc.LineTo(b);
        // An ASSERT ends the test at the first bad line. The loops draw 2400 lines, and one broken
        // rule could otherwise report hundreds of them.
        ASSERT_EQ(cv.Where(kBlack), expected) << "from " << a.x << "," << a.y << " to " << b.x << "," << b.y;
      }
}

TEST(PixelRules, RectangleOutlineOnTheInnerEdgesBrushInside) {
  Canvas cv(8, 8, kWhite);
  CBrush red(kRed);
  CBrush* old = cv.dc.SelectObject(&red);
  cv.dc.Rectangle(1, 1, 6, 6);
  cv.dc.SelectObject(old);
  PixelSet outline, inside;
  // Rectangle(1, 1, 6, 6) covers 1 to 5 on both axes, so the outline lies on 1 and 5 and the brush
  // gets 2 to 4. Corners are inserted more than once, which a set absorbs.
  for (int i = 1; i <= 5; ++i) outline.insert({{i, 1}, {i, 5}, {1, i}, {5, i}});
  for (int y = 2; y <= 4; ++y)
    for (int x = 2; x <= 4; ++x) inside.insert({x, y});
  EXPECT_EQ(cv.Where(kBlack), outline);
  EXPECT_EQ(cv.Where(kRed), inside);
}

TEST(PixelRules, FillsLeaveOutRightAndBottomEdges) {
  Canvas cv(8, 8, kWhite);
  CBrush red(kRed);
  CRect rc(0, 0, 4, 4);
  cv.dc.FillRect(&rc, &red);
  PixelSet expected;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) expected.insert({x, y});
  EXPECT_EQ(cv.Where(kRed), expected);

  // With a null pen a rectangle is one pixel smaller on the right and bottom.
  Canvas nullPen(8, 8, kWhite);
  nullPen.dc.SelectStockObject(NULL_PEN);
  nullPen.dc.SelectObject(&red);
  nullPen.dc.Rectangle(0, 0, 4, 4);
  // The same corner numbers gave FillRect 4 by 4 pixels. Here row 3 and column 3, where the
  // outline would have been, stay unpainted, leaving 3 by 3.
  PixelSet smaller;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) smaller.insert({x, y});
  EXPECT_EQ(nullPen.Where(kRed), smaller);
}

TEST(PixelRules, OnePixelPensNeverSmooth) {
  // In GDI a pen of width 0 is also drawn one pixel wide, so both widths must meet the same rule.
  for (int width : {0, 1}) {
    Canvas cv(24, 24, kWhite);
    CPen pen(PS_SOLID, width, kBlack);
    cv.dc.SelectObject(&pen);
    cv.dc.MoveTo(1, 2);
    cv.dc.LineTo(22, 9);
    // With no brush the shapes leave their insides alone and cannot paint over the lines drawn
    // before them.
    cv.dc.SelectStockObject(NULL_BRUSH);
    cv.dc.Ellipse(2, 2, 20, 15);
    cv.dc.RoundRect(3, 12, 20, 22, 6, 6);
    cv.dc.Arc(0, 0, 23, 23, 23, 11, 11, 0);
    // A smoothed edge would blend black into white and add a third colour. Only the colours are
    // checked here, not where the pixels lie.
    EXPECT_EQ(cv.Colours(), (std::set<COLORREF>{kWhite, kBlack})) << "width " << width;
  }
}

struct DashCase {
  const char* name;
  int bkMode;
  PixelSet black;
  PixelSet gaps;  // pixels that take the background colour
};

TEST(PixelRules, StyledPens) {
  auto row = [](std::initializer_list<int> xs) {
    PixelSet s;
    for (int x : xs) s.insert({x, 0});
    return s;
  };
  // PS_DOT is three on, three off from the start point.
  const DashCase dots[] = {
      {"transparent", TRANSPARENT, row({0, 1, 2, 6, 7, 8}), row({})},
      {"opaque fills the gaps", OPAQUE, row({0, 1, 2, 6, 7, 8}), row({3, 4, 5, 9, 10, 11})},
  };
  for (const auto& c : dots) {
    Canvas cv(12, 1, kWhite);
    CPen pen(PS_DOT, 1, kBlack);
    cv.dc.SelectObject(&pen);
    cv.dc.SetBkMode(c.bkMode);
    // Red is set in both cases, so the transparent case shows that the mode, not the colour,
    // decides whether gaps are painted.
    cv.dc.SetBkColor(kRed);
    cv.dc.MoveTo(0, 0);
    // Twelve pixels hold two whole periods of six: 0 to 2 on, 3 to 5 off, 6 to 8 on, 9 to 11 off.
    cv.dc.LineTo(12, 0);
    EXPECT_EQ(cv.Where(kBlack), c.black) << c.name;
    EXPECT_EQ(cv.Where(kRed), c.gaps) << c.name;
  }

  // A geometric user style {7, 4}: seven on, four off, from the start point, over
  // consecutive LineTo calls.
  Canvas cv(24, 1, kWhite);
  LOGBRUSH lb{BS_SOLID, kBlack, 0};
  const DWORD style[] = {7, 4};
  CPen pen;
  ASSERT_TRUE(pen.CreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_FLAT, 1, &lb, 2, style));
  cv.dc.SelectObject(&pen);
  cv.dc.MoveTo(0, 0);
  cv.dc.LineTo(9, 0);
  // The style carries on from the first line, which used seven on and two of the four off at 7 and
  // 8. The other two fall on 9 and 10, so the next dash is 11 to 17 and 18 to 21 are off. A style
  // restarted at 9 would paint 9 to 15 instead.
  cv.dc.LineTo(22, 0);
  EXPECT_EQ(cv.Where(kBlack), row({0, 1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15, 16, 17}));
}

TEST(PixelRules, EllipseAndRoundRectStayInsideTheirBox) {
  Canvas cv(6, 6, kWhite);
  cv.dc.SelectStockObject(NULL_BRUSH);
  cv.dc.Ellipse(1, 1, 5, 5);
  // A 4x4 ellipse outline: the box [1, 4] less its corners.
  EXPECT_EQ(cv.Where(kBlack), Points({{2, 1}, {3, 1}, {1, 2}, {4, 2}, {1, 3}, {4, 3}, {2, 4}, {3, 4}}));

  // RoundRect with 2 x 2 corners keeps the corner pixels: the sides on x/y 1 and 8.
  Canvas rr(10, 10, kWhite);
  rr.dc.SelectStockObject(NULL_BRUSH);
  rr.dc.RoundRect(1, 1, 9, 9, 2, 2);
  PixelSet frame;
  for (int i = 1; i <= 8; ++i) frame.insert({{i, 1}, {i, 8}, {1, i}, {8, i}});
  EXPECT_EQ(rr.Where(kBlack), frame);

  // Larger corners cut them, and the outline stays inside the box.
  Canvas round(10, 10, kWhite);
  round.dc.SelectStockObject(NULL_BRUSH);
  round.dc.RoundRect(1, 1, 9, 9, 6, 6);
  PixelSet black = round.Where(kBlack);
  // A 6 x 6 corner ellipse takes about three pixels from each end of a side, so the box's corner
  // pixels (1, 1) and (8, 8) must stay white.
  EXPECT_FALSE(black.count({1, 1}));
  EXPECT_FALSE(black.count({8, 8}));
  // One pixel from the straight middle of each side, in the order top, left, right, bottom: the
  // outline still touches all four edges of its box.
  EXPECT_TRUE(black.count({4, 1}) && black.count({1, 4}) && black.count({8, 5}) && black.count({5, 8}));
  for (auto [x, y] : black) EXPECT_TRUE(x >= 1 && x <= 8 && y >= 1 && y <= 8);
}

TEST(PixelRules, ArcsRunCounterClockwise) {
  // From three o'clock to twelve o'clock counter-clockwise is the top-right quarter.
  Canvas quarter(21, 21, kWhite);
  // After the box come the start point (21, 10), right of the centre, and the end point (10, 0),
  // above it. They only give the directions of two rays from the centre and need not lie on the
  // curve.
  quarter.dc.Arc(0, 0, 21, 21, 21, 10, 10, 0);
  PixelSet q = quarter.Where(kBlack);
  // Without this an arc that drew nothing would pass, as the loop below would have no pixel to
  // check.
  ASSERT_FALSE(q.empty());
  // The centre is at about (10, 10), so these limits allow one pixel beyond the quarter for
  // rounding at its ends.
  for (auto [x, y] : q) EXPECT_TRUE(x >= 9 && y <= 11) << x << "," << y;

  // The same rays the other way round give the other three quarters.
  Canvas rest(21, 21, kWhite);
  rest.dc.Arc(0, 0, 21, 21, 10, 0, 21, 10);
  PixelSet r = rest.Where(kBlack);
  // Neighbouring pixels are accepted as well, because the check is about which part of the circle
  // is drawn, not its exact rounding.
  EXPECT_TRUE(r.count({0, 10}) || r.count({0, 9}) || r.count({0, 11}));  // nine o'clock
  EXPECT_TRUE(r.count({10, 19}) || r.count({10, 20}) || r.count({9, 20}) || r.count({11, 20}));  // six o'clock
  // (17, 3) is seven right and seven up from the centre, about 9.9 away, which is where the curve
  // would cross the top-right diagonal.
  EXPECT_FALSE(r.count({17, 3}) || r.count({16, 3}) || r.count({17, 4}));  // not the top-right quarter
}

TEST(PixelRules, PolygonsFillOddEven) {
  Canvas cv(10, 10, kWhite);
  CBrush red(kRed);
  cv.dc.SelectObject(&red);
  cv.dc.SelectStockObject(NULL_PEN);
  const POINT square[] = {{0, 0}, {8, 0}, {8, 8}, {0, 8}};
  cv.dc.Polygon(square, 4);
  EXPECT_EQ(cv.At(0, 0), kRed);
  EXPECT_EQ(cv.At(7, 7), kRed);
  // With a null pen only the fill is drawn, and it covers 0 to 7: the vertex (8, 8) itself is
  // outside.
  EXPECT_EQ(cv.At(8, 8), kWhite);
}

// ------------------------------------------------------------------ raster ops

// A background where every pixel differs, so a wrong raster operation shows.
void FillPattern(Canvas& cv) {
  // RGB keeps the low byte of each part, so row 15 has green 435 - 256 = 179. Since 13 and 29 are
  // odd, red differs in each column and green in each row for images up to 256 pixels a side.
  for (int y = 0; y < cv.Image().height(); ++y)
    for (int x = 0; x < cv.Image().width(); ++x) cv.dc.SetPixel(x, y, RGB(x * 13, y * 29, (x * y) & 0xFF));
}

TEST(RasterOps, NotXorRubberBandDrawnTwiceRestores) {
  Canvas cv(20, 16, kWhite);
  FillPattern(cv);
  // A deep copy, so the drawing that follows cannot change the picture it is compared with.
  QImage before = cv.Image().copy();
  for (int pass = 0; pass < 2; ++pass) {
    // This mode stores NOT (pen XOR pixel). Applying it twice with the same pen gives the first
    // pixel back, so both passes must use the same pen, dash start and coordinates.
    cv.dc.SetROP2(R2_NOTXORPEN);
    cv.dc.SelectStockObject(NULL_BRUSH);
    CPen pen(PS_DOT, 1, RGB(40, 90, 200));
    CPen* old = cv.dc.SelectObject(&pen);
    cv.dc.SetBkMode(TRANSPARENT);
    cv.dc.Rectangle(2, 3, 17, 14);
    cv.dc.MoveTo(0, 0);
    cv.dc.LineTo(19, 15);
    cv.dc.SelectObject(old);
    // The image must differ after the first pass, otherwise a drawing that did nothing would count
    // as restored.
    if (pass == 0) {
      EXPECT_NE(cv.Image(), before);
    }
  }
  EXPECT_EQ(cv.Image(), before);
}

TEST(RasterOps, SrcInvertTwiceRestoresAndInvertRectInverts) {
  Canvas dst(8, 8, kWhite);
  FillPattern(dst);
  Canvas src(8, 8, RGB(0x5A, 0xA5, 0x3C));
  QImage before = dst.Image().copy();
  // SRCINVERT is XOR: a pixel d becomes d ^ s, and the second blit makes it d ^ s ^ s, which is d
  // again.
  dst.dc.BitBlt(0, 0, 8, 8, &src.dc, 0, 0, SRCINVERT);
  EXPECT_NE(dst.Image(), before);
  dst.dc.BitBlt(0, 0, 8, 8, &src.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(dst.Image(), before);

  COLORREF was = dst.At(3, 3);
  CRect rc(2, 2, 5, 5);
  dst.dc.InvertRect(&rc);
  // The mask clears the top byte that ~ sets, as a COLORREF keeps it zero. Pixel (3, 3) starts as
  // RGB(39, 87, 9), or 0x095727, and becomes 0xF6A8D8.
  EXPECT_EQ(dst.At(3, 3), (~was) & 0xFFFFFFu);
  // (5, 5) is the excluded right and bottom corner of rc and must be unchanged. ColorOf is needed
  // because a QImage pixel holds red and blue in the opposite order.
  EXPECT_EQ(dst.At(5, 5), vgdi::ColorOf(before.pixel(5, 5)));
  // PatBlt takes a width and height, so 2, 2, 3, 3 is the same area as rc, and inverting it again
  // undoes InvertRect.
  dst.dc.PatBlt(2, 2, 3, 3, DSTINVERT);
  EXPECT_EQ(dst.Image(), before);
}

TEST(RasterOps, SrcAndSrcPaintAreBitwise) {
  // Each column of s and d is one source and destination pair. The last has mixed bits: 0x3C and
  // 0x0F give 0x0C for AND, 0x3F for OR and 0x33 for XOR. It alone tells SRCPAINT from SRCINVERT
  // here, and a minimum (0x0F) or a sum (0x4B) would fail it.
  const COLORREF s[] = {0x000000, 0x000000, 0xFFFFFF, 0x3C3C3C};
  const COLORREF d[] = {0x000000, 0xFFFFFF, 0x000000, 0x0F0F0F};
  struct Case {
    DWORD rop;
    COLORREF expected[4];
  } cases[] = {
      {SRCAND, {0x000000, 0x000000, 0x000000, 0x0C0C0C}},
      {SRCPAINT, {0x000000, 0xFFFFFF, 0xFFFFFF, 0x3F3F3F}},
      {SRCINVERT, {0x000000, 0xFFFFFF, 0xFFFFFF, 0x333333}},
  };
  for (const auto& c : cases) {
    Canvas src(4, 1, 0), dst(4, 1, 0);
    for (int i = 0; i < 4; ++i) src.dc.SetPixel(i, 0, s[i]), dst.dc.SetPixel(i, 0, d[i]);
    dst.dc.BitBlt(0, 0, 4, 1, &src.dc, 0, 0, c.rop);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dst.At(i, 0), c.expected[i]) << std::hex << c.rop << " " << i;
  }
}

// ------------------------------------------------------------------ colours

TEST(Colours, ColorrefIsTheReverseOfAPixel) {
  Canvas cv(2, 2, kWhite);
  cv.dc.FillSolidRect(0, 0, 1, 1, RGB(255, 0, 0));
  // RGB(255, 0, 0) is 0x0000FF with red in the low byte, while the image's pixel has alpha on top
  // and then red, green and blue.
  EXPECT_EQ(cv.Image().pixel(0, 0), 0xFFFF0000u);
  // FillSolidRect leaves the background colour set to its fill colour.
  EXPECT_EQ(cv.dc.GetBkColor(), RGB(255, 0, 0));

  // Direct writes into a 32-bit DIB: blue in the low byte, 0xFF on top.
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader.biWidth = 2;
  // A negative height puts the top row first in memory. With two 32-bit pixels to a row, pixel (x,
  // y) is element y * 2 + x: element 1 is (1, 0) and element 2 is (0, 1).
  bi.bmiHeader.biHeight = -2;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  CBitmap dib;
  ASSERT_TRUE(dib.Attach(CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits)));
  ASSERT_NE(bits, nullptr);
  static_cast<std::uint32_t*>(bits)[1] = 0xFF0000FFu;
  CBitmap* old = dc.SelectObject(&dib);
  EXPECT_EQ(dc.GetPixel(1, 0), RGB(0, 0, 255));
  // Drawing through the DC reaches the same bits.
  dc.SetPixel(0, 1, RGB(0, 255, 0));
  // The mask leaves the top byte out, so the check does not depend on what SetPixel stores there.
  EXPECT_EQ(static_cast<std::uint32_t*>(bits)[2] & 0xFFFFFFu, 0x00FF00u);
  BITMAP bm;
  dib.GetBitmap(&bm);
  EXPECT_EQ(bm.bmBits, bits);
  // dib is declared after dc and so destroyed before it, which is why the old bitmap goes back
  // first.
  dc.SelectObject(old);
}

TEST(DcState, SelectReturnsThePreviousObjectAndDeletingASelectedOneIsHarmless) {
  Canvas cv(4, 4, kWhite);
  CPen* first = new CPen(PS_SOLID, 1, kRed);
  CPen* old = cv.dc.SelectObject(first);
  ASSERT_NE(old, nullptr);
  CPen second(PS_SOLID, 1, kBlack);
  // The very same CPen pointer must come back, not another wrapper of the same pen.
  EXPECT_EQ(cv.dc.SelectObject(&second), first);
  cv.dc.SelectObject(first);
  // The line after this must still come out red, so the DC has to keep the pen usable once its
  // CPen is gone. The pointer first must not be used from here on.
  delete first;  // still selected
  cv.dc.MoveTo(0, 0);
  cv.dc.LineTo(4, 0);
  EXPECT_EQ(cv.At(0, 0), kRed);
  cv.dc.SelectObject(old);  // the stock pen again
  cv.dc.MoveTo(0, 1);
  cv.dc.LineTo(4, 1);
  EXPECT_EQ(cv.At(0, 1), kBlack);

  int saved = cv.dc.SaveDC();
  cv.dc.SetTextColor(kRed);
  cv.dc.SetViewportOrg(2, 2);
  // Restoring brings back both the text colour and the origin that were changed after SaveDC.
  EXPECT_TRUE(cv.dc.RestoreDC(saved));
  EXPECT_EQ(cv.dc.GetTextColor(), kBlack);
  EXPECT_EQ(cv.dc.GetViewportOrg(), CPoint(0, 0));
}

TEST(DcState, OriginsAndClipping) {
  Canvas cv(10, 10, kWhite);
  cv.dc.SetViewportOrg(3, 4);
  cv.dc.FillSolidRect(0, 0, 2, 2, kRed);
  EXPECT_EQ(cv.Where(kRed), Points({{3, 4}, {4, 4}, {3, 5}, {4, 5}}));
  // The origin goes back to zero so that the clip coordinates below are also the image's pixels.
  cv.dc.SetViewportOrg(0, 0);

  cv.dc.IntersectClipRect(5, 5, 8, 8);
  CRect box;
  EXPECT_EQ(cv.dc.GetClipBox(&box), SIMPLEREGION);
  EXPECT_EQ(box, CRect(5, 5, 8, 8));
  cv.dc.FillSolidRect(0, 0, 10, 10, kBlack);
  // The fill covers the whole canvas, but only 5 to 7 on both axes pass the clip: 3 * 3 = 9
  // pixels.
  EXPECT_EQ(cv.Where(kBlack).size(), 9u);
  cv.dc.SelectClipRgn(nullptr);
  cv.dc.GetClipBox(&box);
  EXPECT_EQ(box, CRect(0, 0, 10, 10));

  CRgn a, b;
  a.CreateRectRgn(0, 0, 4, 4);
  b.CreateRectRgn(2, 2, 6, 6);
  CRgn c;
  // CombineRgn writes into a region that must already exist, so c starts as an empty one.
  c.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(c.CombineRgn(&a, &b, RGN_OR), COMPLEXREGION);
  EXPECT_TRUE(c.PtInRegion(5, 5));
  EXPECT_FALSE(c.PtInRegion(6, 6));
  // The overlap is the single rectangle from (2, 2) to (4, 4), while the union above is an L-like
  // shape on both sides that no single rectangle can describe.
  EXPECT_EQ(c.CombineRgn(&a, &b, RGN_AND), SIMPLEREGION);
  EXPECT_EQ(c.CombineRgn(&a, &a, RGN_DIFF), NULLREGION);
}

// Drawing through a clip of many rectangles (bands with one and with two rectangles, one
// rectangle only a few pixels wide) gives exactly the unclipped drawing's pixels inside the clip
// and nothing outside it.
TEST(DcState, DrawingThroughAManyRectangleClipKeepsExactlyThePixelsInside) {
  struct Op {
    const char* name;
    // Runs once on each of two fresh canvases, so it has to set any mode or colour it needs
    // itself.
    std::function<void(CDC&)> draw;
  };
  const Op ops[] = {
      {"diagonal line", [](CDC& dc) { dc.MoveTo(0, 1), dc.LineTo(60, 41); }},
      {"row through a band of two", [](CDC& dc) { dc.MoveTo(0, 5), dc.LineTo(60, 5); }},
      {"column", [](CDC& dc) { dc.MoveTo(21, 0), dc.LineTo(21, 40); }},
      {"round rectangle", [](CDC& dc) { dc.RoundRect(3, 3, 57, 37, 9, 9); }},
      {"text", [](CDC& dc) {
         CRect rc(0, 8, 60, 30);
         // DT_NOCLIP keeps DrawText from cutting the text at rc, so the selected region is what
         // limits it.
         dc.DrawText(CString(u"2351.060 W"), &rc, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
       }},
      {"text on an opaque background", [](CDC& dc) {
         dc.SetBkMode(OPAQUE), dc.SetBkColor(RGB(0, 0, 255));
         CRect rc(0, 8, 60, 30);
         dc.DrawText(CString(u"2351.060 W"), &rc, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
       }},
      {"underlined text on an opaque background", [](CDC& dc) {
         dc.SetBkMode(OPAQUE), dc.SetBkColor(RGB(0, 0, 255));
         CRect rc(0, 8, 60, 30);
         // The & is not drawn; it underlines the 6 after it, which adds a line to the glyphs and
         // background.
         dc.DrawText(CString(u"2351.0&60 W"), &rc, DT_LEFT | DT_SINGLELINE | DT_NOCLIP);
       }},
  };
  CRgn clip, part;
  clip.CreateRectRgn(0, 0, 0, 0);
  for (const RECT& r : {RECT{2, 2, 20, 10}, RECT{30, 2, 33, 10}, RECT{10, 14, 50, 18}, RECT{0, 25, 60, 40}}) {
    // The object must let go of its last rectangle before it can hold a new one.
    part.DeleteObject();
    part.CreateRectRgnIndirect(&r);
    clip.CombineRgn(&clip, &part, RGN_OR);
  }
  // Copying the region onto itself changes nothing and returns its kind, which confirms that the
  // clip really has several rectangles.
  ASSERT_EQ(clip.CombineRgn(&clip, nullptr, RGN_COPY), COMPLEXREGION);
  for (const Op& op : ops) {
    Canvas whole(60, 40, kWhite), clipped(60, 40, kWhite);
    op.draw(whole.dc);
    clipped.dc.SelectClipRgn(&clip);
    op.draw(clipped.dc);
    int wrong = 0, drawn = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 60; ++x) {
        const COLORREF expected = clip.PtInRegion(x, y) ? whole.At(x, y) : kWhite;
        if (clipped.At(x, y) != expected) ++wrong;
        // Counts painted pixels inside the clip, so an operation that draws nothing at all cannot
        // pass as correct.
        if (clipped.At(x, y) != kWhite) ++drawn;
      }
    EXPECT_EQ(wrong, 0) << op.name;
    EXPECT_GT(drawn, 0) << op.name;
  }
}

TEST(DcState, BoundsTellWhetherAnythingWasDrawnSinceTheLastReset) {
  Canvas cv(10, 10, kWhite);
  struct Row {
    const char* what;
    std::function<void(CDC&)> act;
    UINT bounds;
  };
  const Row rows[] = {
      {"attributes only", [](CDC& dc) { dc.SetTextColor(kRed), dc.SetROP2(R2_XORPEN), dc.MoveTo(1, 1); }, DCB_RESET},
      {"a fill", [](CDC& dc) { dc.FillSolidRect(1, 1, 2, 2, kRed); }, DCB_SET},
      {"an inverting blit", [](CDC& dc) { dc.PatBlt(0, 0, 3, 3, DSTINVERT); }, DCB_SET},
      {"a line", [](CDC& dc) { dc.MoveTo(0, 5), dc.LineTo(9, 5); }, DCB_SET},
  };
  for (const Row& row : rows) {
    // Clears what earlier rows recorded. The rows share one DC, so R2_XORPEN from the first row
    // still applies to the later ones.
    SetBoundsRect(cv.dc.m_hDC, nullptr, DCB_RESET);
    row.act(cv.dc);
    // Flags of 0 only read the state. The next call reads and clears it but still returns the
    // state from before, and the last one sees the cleared state.
    EXPECT_EQ(GetBoundsRect(cv.dc.m_hDC, nullptr, 0), row.bounds) << row.what;
    EXPECT_EQ(GetBoundsRect(cv.dc.m_hDC, nullptr, DCB_RESET), row.bounds) << row.what;
    EXPECT_EQ(GetBoundsRect(cv.dc.m_hDC, nullptr, 0), DCB_RESET) << row.what << ": the reset took";
  }
}

// A rounded rectangle or an ellipse in a solid brush (drawn a row span at a time) has exactly the
// pixels of the same shape in a one-colour pattern brush (drawn a pixel at a time, each pixel
// asked whether it and its four neighbours lie in the shape), with and without a pen, whole, cut
// by the image's edge and under clips of one and of several rectangles.
TEST(PixelRules, SolidShapesHaveThePixelsOfThePixelByPixelRule) {
  struct Shape {
    const char* what;
    bool ellipse;
    RECT box;
    int cornerW, cornerH;
  };
  const Shape shapes[] = {
      {"chart tag", false, {3, 4, 41, 20}, 2, 2},
      {"round corners", false, {2, 2, 30, 22}, 9, 9},
      {"flat corners", false, {5, 3, 37, 25}, 14, 5},
      {"corners wider than the box", false, {4, 4, 14, 26}, 40, 40},
      {"square corners", false, {1, 1, 20, 12}, 0, 0},
      {"two rows", false, {6, 8, 30, 10}, 4, 4},
      {"past the image's edge", false, {-7, -3, 25, 12}, 6, 6},
      {"ellipse", true, {3, 2, 38, 27}, 0, 0},
      {"thin ellipse", true, {2, 10, 40, 14}, 0, 0},
      {"ellipse past the edge", true, {20, 14, 60, 40}, 0, 0},
  };
  struct Clip {
    const char* what;
    std::vector<RECT> rects;  // none: no clip
  };
  const Clip clips[] = {
      {"no clip", {}},
      {"one rectangle", {{5, 5, 33, 17}}},
      {"bands and a column", {{0, 0, 44, 3}, {0, 9, 12, 11}, {20, 9, 44, 11}, {17, 0, 18, 30}}},
  };
  const COLORREF kGreen = RGB(0, 160, 40);
  for (const Shape& shape : shapes)
    for (const Clip& clip : clips)
      for (bool pen : {true, false}) {
        // Sets up clip, pen and brush identically for both canvases, so the brush is the only
        // difference between the two drawings.
        auto draw = [&](Canvas& cv, CBrush& brush) {
          if (!clip.rects.empty()) {
            CRgn area;
            area.CreateRectRgn(0, 0, 0, 0);
            for (const RECT& r : clip.rects) {
              CRgn part;
              part.CreateRectRgnIndirect(&r);
              area.CombineRgn(&area, &part, RGN_OR);
            }
            cv.dc.SelectClipRgn(&area);
          }
          CPen outline(PS_SOLID, 1, kRed);
          CPen* oldPen = pen ? cv.dc.SelectObject(&outline) : nullptr;
          if (!pen) cv.dc.SelectStockObject(NULL_PEN);
          CBrush* oldBrush = cv.dc.SelectObject(&brush);
          const RECT& b = shape.box;
          if (shape.ellipse) cv.dc.Ellipse(b.left, b.top, b.right, b.bottom);
          else cv.dc.RoundRect(b.left, b.top, b.right, b.bottom, shape.cornerW, shape.cornerH);
          // The old brush and pen go back because outline ends with this call and the caller's
          // brushes end before the canvases do.
          cv.dc.SelectObject(oldBrush);
          if (oldPen) cv.dc.SelectObject(oldPen);
        };
        Canvas solid(44, 30, kWhite), pattern(44, 30, kWhite);
        CBrush green(kGreen);
        draw(solid, green);
        CBitmap tile;
        tile.CreateCompatibleBitmap(&pattern.dc, 8, 8);
        {
          CDC tileDc;
          tileDc.CreateCompatibleDC(nullptr);
          CBitmap* old = tileDc.SelectObject(&tile);
          // One colour all over, so the place where the pattern starts cannot affect the result.
          tileDc.FillSolidRect(0, 0, 8, 8, kGreen);
          // The bitmap leaves its DC before a brush is made from it.
          tileDc.SelectObject(old);
        }
        CBrush tiled;
        tiled.CreatePatternBrush(&tile);
        draw(pattern, tiled);
        const std::string what = std::string(shape.what) + ", " + clip.what + (pen ? ", pen" : ", no pen");
        // Two blank canvases would also agree, so the unclipped drawing must have changed
        // something.
        if (clip.rects.empty()) { EXPECT_NE(solid.Where(kWhite).size(), 44u * 30u) << what << ": the shape was drawn"; }
        // Comparing by colour shows whether a difference lies in the fill, the outline or the
        // surroundings.
        EXPECT_EQ(solid.Where(kGreen), pattern.Where(kGreen)) << what;
        EXPECT_EQ(solid.Where(kRed), pattern.Where(kRed)) << what;
        EXPECT_EQ(solid.Where(kWhite), pattern.Where(kWhite)) << what;
      }
}

}  // namespace
