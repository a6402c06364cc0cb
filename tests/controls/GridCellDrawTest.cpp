// A cell on a DC: when Draw refuses, backgrounds by state, button strips, the check box, icons
// beside the text, toggle frames; the extent auto-sizing fits; printing.
#include <gtest/gtest.h>

#include <QImage>

#include "GridWindowKit.h"
#include "platform/win/qt/ImageList.h"
#include "support/Canvas.h"

namespace {

// Canvases start out filled with this colour and no cell is given it, so a pixel that still has it
// was left untouched by Draw.
constexpr COLORREF kCanvas = RGB(255, 0, 255);
constexpr COLORREF kBody = RGB(250, 250, 240);
constexpr COLORREF kDefaultSelection = RGB(30, 60, 200);
constexpr COLORREF kOwnBack = RGB(200, 180, 0);
constexpr COLORREF kOwnSelection = RGB(0, 120, 120);
constexpr COLORREF kIcon = RGB(180, 90, 0);
// The cell fills 0..99 x 0..19 of a canvas a little larger.
const CRect kCellRect(0, 0, 99, 19);

// Member order matters: the fixed metrics are installed before the grid is built, because default
// cells measure their margin and size on construction. Members are destroyed in reverse, so the
// cell goes before the grid it points to. With these metrics a character is 8 pixels wide and 16
// high, which the expected positions below count on.
class GridCellDrawTest : public GridTestBase {
 protected:
  GridCellDrawTest() {
    // The four default cells get the same margin and colours, so a cell inherits known values
    // whichever fixed bits its state carries.
    for (CGridDefaultCell* def : {&g.defaultCell, &g.fixedColumnDefault, &g.fixedRowDefault, &g.fixedCornerDefault}) {
      def->SetMargin(2);
      def->SetBackClr(kBody);
      def->SetTextClr(RGB(0, 0, 0));
    }
    g.defaultCell.SetSelBackClr(kDefaultSelection);
    cell.SetGrid(&g);
  }
  // The left-most x of `colour` on row y, -1 when absent.
  static int LeftMost(Canvas& c, int y, COLORREF colour) {
    // The comparison is exact, so a blended or keyed-out edge pixel does not count. Callers pick a
    // row on which the shape's left edge has its full colour.
    for (int x = 0; x < c.Image().width(); ++x)
      if (c.At(x, y) == colour) return x;
    return -1;
  }

  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics scoped{&metrics};
  TestGrid g;
  CGridCell cell;
};

// The first case proves that the shared arguments do draw, so the others are refused for the one
// thing they change: the missing grid, the null DC, or a rectangle whose opposite edges coincide,
// such as left 5 and right 5.
TEST_F(GridCellDrawTest, DrawRefusesWithoutGridDcOrRoom) {
  Canvas c(120, 30, kCanvas);
  CGridCell orphan;
  struct Case {
    const char* what;
    CGridCell* cell;
    CDC* dc;
    CRect rect;
    BOOL drawn;
  };
  const Case cases[] = {
      {"drawn", &cell, &c.dc, kCellRect, TRUE},
      {"no grid", &orphan, &c.dc, kCellRect, FALSE},
      {"no DC", &cell, nullptr, kCellRect, FALSE},
      {"no width", &cell, &c.dc, CRect(5, 0, 5, 19), FALSE},
      {"no height", &cell, &c.dc, CRect(0, 5, 99, 5), FALSE},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The canvas is shared by the cases, so it is wiped before each draw. Otherwise the pixels of
    // the first, successful case would count against the refused ones.
    c.dc.FillSolidRect(0, 0, 120, 30, kCanvas);
    EXPECT_EQ(k.cell->Draw(k.dc, 1, 1, k.rect), k.drawn);
    // The canvas has 120 x 30 = 3600 pixels. A refusal must leave the full count in the canvas
    // colour; a successful draw must change at least one.
    EXPECT_EQ(c.Where(kCanvas).size() == 120u * 30u, !k.drawn) << "nothing drawn when refused";
  }
}

// A visible selection or an own background is painted even when the caller asks for no erasing; a
// plain, merely focused or flashing cell then leaves the canvas as it was. A selection colour set
// on the cell counts only once the cell has a background of its own; until then the default cell's
// colour is used.
TEST_F(GridCellDrawTest, TheBackgroundFollowsTheStateAndAnOwnColourForcesErasing) {
  struct Case {
    const char* what;
    COLORREF back, selBack;
    DWORD state;
    BOOL showSelection, flash, erase;
    // The first is sampled at x = 50, the second at x = 99, the rectangle's right edge. They
    // differ only for the flashing case with erasing, whose fill stops short of column 99. A
    // COLORREF is laid out as 0x00BBGGRR, so 0x00FF6100 has red 0, green 0x61 and blue 0xFF.
    COLORREF inside, lastColumn;
  };
  const COLORREF unset = CLR_DEFAULT;
  const Case cases[] = {
      {"plain, no erasing", unset, 0x202020, 0, TRUE, FALSE, FALSE, kCanvas, kCanvas},
      {"plain", unset, 0x202020, 0, TRUE, FALSE, TRUE, kBody, kBody},
      {"own background, no erasing asked", kOwnBack, 0x202020, 0, TRUE, FALSE, FALSE, kOwnBack, kOwnBack},
      {"selected: the default cell's selection colour", unset, kOwnSelection, GVIS_SELECTED, TRUE, FALSE, FALSE,
       kDefaultSelection, kDefaultSelection},
      {"selected with an own background: its own selection colour", kOwnBack, kOwnSelection, GVIS_SELECTED, TRUE,
       FALSE, FALSE, kOwnSelection, kOwnSelection},
      {"focused and selected, no erasing asked", unset, 0x202020, GVIS_FOCUSED | GVIS_SELECTED, TRUE, FALSE, FALSE,
       kDefaultSelection, kDefaultSelection},
      {"focused only, no erasing", unset, 0x202020, GVIS_FOCUSED, TRUE, FALSE, FALSE, kCanvas, kCanvas},
      {"selected, show-selection off", unset, 0x202020, GVIS_SELECTED, FALSE, FALSE, TRUE, kBody, kBody},
      {"flashing: R, the last column is the R + 1 fill", unset, 0x202020, 0, TRUE, TRUE, TRUE, 0x00FF6100, kBody},
      {"flashing, no erasing", unset, 0x202020, 0, TRUE, TRUE, FALSE, kCanvas, kCanvas},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Canvas c(120, 30, kCanvas);
    // One cell goes through the whole table, so its five properties are set again in each pass and
    // nothing is left over from the case before.
    cell.SetBackClr(k.back);
    cell.SetSelBackClr(k.selBack);
    cell.SetState(k.state);
    cell.SetShowSelection(k.showSelection);
    cell.SetFlash(k.flash);
    // The erase flag is passed here because the table varies it. Other tests leave it out and
    // still find the body colour, so the default is to erase.
    ASSERT_TRUE(cell.Draw(&c.dc, 1, 1, kCellRect, k.erase));
    EXPECT_EQ(c.At(50, 10), k.inside);
    EXPECT_EQ(c.At(99, 10), k.lastColumn);
    EXPECT_EQ(c.At(100, 10), kCanvas) << "nothing beyond R + 1";
  }
}

// The phase picks the band: rows 0 to 9 for normal, 10 to 19 for hover, 20 to 29 for pressed, so
// hovering on the first strip gives RGB(2, 110, 2). Forcing the fourth state overrides the phase
// and takes rows 30 to 39. A cell without a strip falls back to the grid's, and with the bitmap
// background off neither is used.
TEST_F(GridCellDrawTest, ButtonStripsShowTheBandOfThePhase) {
  // Three bands of 10 rows; the grid's strip is one plain colour.
  CBitmap gridStrip;
  gridStrip.Attach(BandedBitmap(30, {{30, RGB(9, 9, 90)}}));
  g.cellBkBitmap = &gridStrip;
  HBITMAP strip = BandedBitmap(30, {{10, RGB(1, 100, 1)}, {10, RGB(2, 110, 2)}, {10, RGB(3, 120, 3)}});
  HBITMAP four = BandedBitmap(30, {{10, RGB(4, 4, 4)}, {10, RGB(5, 5, 5)}, {10, RGB(6, 6, 6)}, {10, RGB(7, 7, 7)}});
  struct Case {
    const char* what;
    BOOL bitmapBackground;
    HBITMAP own;
    BOOL fourStates, fourth;
    int phase;  // 0 normal, 1 hover, 2 pressed
    COLORREF expected;
  };
  const Case cases[] = {
      {"normal", TRUE, strip, FALSE, FALSE, 0, RGB(1, 100, 1)},
      {"hover", TRUE, strip, FALSE, FALSE, 1, RGB(2, 110, 2)},
      {"pressed", TRUE, strip, FALSE, FALSE, 2, RGB(3, 120, 3)},
      {"four states, hover", TRUE, four, TRUE, FALSE, 1, RGB(5, 5, 5)},
      {"four states, the fourth forced", TRUE, four, TRUE, TRUE, 1, RGB(7, 7, 7)},
      {"no own strip: the grid's", TRUE, nullptr, FALSE, FALSE, 0, RGB(9, 9, 90)},
      {"no bitmap background", FALSE, strip, FALSE, FALSE, 1, kBody},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Canvas c(120, 30, kCanvas);
    CGridCell button;
    button.SetGrid(&g);
    button.SetBitmapBackground(k.bitmapBackground);
    button.SetButtonBitmap(k.own, 0, k.fourStates);
    button.SetFourthState(k.fourth);
    // The phase changes even with a null grid and rectangle; there is just nothing to invalidate.
    // Since the phase stays with the cell, each pass builds a new button.
    if (k.phase == 1) button.OnMouseEnter(nullptr, nullptr);
    if (k.phase == 2) button.OnClickDown(POINT{}, nullptr, nullptr);
    ASSERT_TRUE(button.Draw(&c.dc, 1, 1, kCellRect));
    // x = 50 lies beyond the strip's own width of 30 pixels, so the band must have been carried
    // across the cell and not merely copied once at its left edge.
    EXPECT_EQ(c.At(50, 10), k.expected);
  }
  // These two are bare handles used by several cases, so they are freed once, after the loop. The
  // grid's strip is attached to a CBitmap, which deletes it by itself.
  DeleteObject(strip);
  DeleteObject(four);
}

TEST_F(GridCellDrawTest, ACheckBoxInAnEmptyCentredCellMovesToTheMiddle) {
  // Three 12 x 12 images; the cell's text area is 97 wide after its margins.
  CBitmap boxes;
  boxes.Attach(StripedBitmap(12, {{12, RGB(255, 0, 0)}, {12, RGB(0, 255, 0)}, {12, RGB(0, 0, 255)}}));
  g.checkBoxBitmap = &boxes;
  cell.SetCheckBox(TRUE);
  struct Case {
    const char* what;
    const char16_t* text;
    UINT format;
    // For the empty centred cell, 36 is the width of the three images together: (97 - 36) / 2 is
    // 30 in integer division, so the box is expected at 2 + 30 + 2 = 34. With a text, or without
    // DT_CENTER, it stays at the margin, x = 2.
    int left;
  };
  const Case cases[] = {
      {"empty, centred", u"", DT_CENTER | DT_SINGLELINE | DT_VCENTER, 2 + (97 - 36) / 2 + 2},
      {"with a text", u"x", DT_CENTER | DT_SINGLELINE | DT_VCENTER, 2},
      {"empty, left", u"", DT_SINGLELINE | DT_VCENTER, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Canvas c(120, 30, kCanvas);
    cell.SetText(k.text);
    cell.SetFormat(k.format);
    ASSERT_TRUE(cell.Draw(&c.dc, 1, 1, kCellRect));
    // Green is the second of the three images. Finding it shows which image was picked as well as
    // where it went; another image would give -1 here.
    EXPECT_EQ(LeftMost(c, 15, RGB(0, 255, 0)), k.left) << "the unchecked image";
    EXPECT_EQ(c.At(k.left + 11, 8), RGB(0, 255, 0)) << "bottom-aligned: rows 8 to 19";
    EXPECT_EQ(c.At(k.left + 11, 7), kBody);
  }
}

// Icon, gap and text form one block, 8 + 6 + 16 = 30 pixels for "AB". Centred, it starts at 2 + 48
// - 15 = 35 and the text follows at 49; right-aligned, it starts at 99 - 30 = 69. The long text
// makes a block of 8 + 6 + 88 = 102 pixels, more than the 97 available, so the left-aligned
// positions are used instead.
TEST_F(GridCellDrawTest, IconsSitBeforeOrAfterTheirText) {
  // The text area is 2..98 (97 wide); icon 8 x 8; "AB" is 16 px, the long text 88 px.
  CBitmap icon;
  icon.Attach(BandedBitmap(8, {{8, kIcon}}));
  struct Case {
    const char* what;
    BOOL before;
    UINT align;
    const char16_t* text;
    // With the icon after the text, left-aligned text starts at 5 and the icon at 2 + 9 + 16 = 27.
    // For the long text the icon moves to 2 + 9 + 88 = 99, the last column of the cell, where
    // LeftMost can still find it.
    int iconLeft, textLeft;
  };
  const Case cases[] = {
      {"before, left", TRUE, DT_LEFT, u"AB", 5, 5 + 8 + 6},
      {"before, centred", TRUE, DT_CENTER, u"AB", 2 + 97 / 2 - 30 / 2, 35 + 8 + 6},
      {"before, right", TRUE, DT_RIGHT, u"AB", 99 - 30, 69 + 8 + 6},
      {"after, left", FALSE, DT_LEFT, u"AB", 2 + 9 + 16, 5},
      {"after, centred", FALSE, DT_CENTER, u"AB", 27 + 97 / 2 - 30 / 2, 60 - 16 - 6},
      {"after, right", FALSE, DT_RIGHT, u"AB", 99 - 30, 69 - 16 - 6},
      {"before, centred, too wide", TRUE, DT_CENTER, u"ABCDEFGHIJK", 5, 5 + 8 + 6},
      {"before, right, too wide", TRUE, DT_RIGHT, u"ABCDEFGHIJK", 5, 5 + 8 + 6},
      {"after, centred, too wide", FALSE, DT_CENTER, u"ABCDEFGHIJK", 2 + 9 + 88, 5},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Canvas c(120, 30, kCanvas);
    // Built anew in each pass, so the single run expected below belongs to this draw alone.
    DrawnTexts texts;
    cell.SetText(k.text);
    cell.SetFormat(k.align | DT_SINGLELINE | DT_VCENTER);
    cell.SetIcon(icon, k.before);
    ASSERT_TRUE(cell.Draw(&c.dc, 1, 1, kCellRect));
    EXPECT_EQ(LeftMost(c, 9, kIcon), k.iconLeft);
    EXPECT_EQ(c.At(k.iconLeft, 6), kIcon) << "vertically centred: rows 6 to 13";
    EXPECT_EQ(c.At(k.iconLeft, 5), kBody);
    ASSERT_EQ(texts.runs.size(), 1u);
    EXPECT_EQ(texts.runs[0].x, k.textLeft);
  }
}

TEST_F(GridCellDrawTest, TheToggleShowsItsFrameTenPixelsFromTheRight) {
  // Two 12 x 8 frames, stacked or side by side; the first pixel of each is white (keyed out).
  struct Case {
    const char* what;
    BOOL vertical;
    BOOL toggled;
    COLORREF expected;
  };
  const Case cases[] = {
      {"vertical, first frame", TRUE, FALSE, RGB(0, 170, 170)},
      {"vertical, second frame", TRUE, TRUE, RGB(170, 0, 170)},
      {"horizontal, first frame", FALSE, FALSE, RGB(0, 170, 170)},
      {"horizontal, second frame", FALSE, TRUE, RGB(170, 0, 170)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    QImage strip(k.vertical ? 12 : 24, k.vertical ? 16 : 8, QImage::Format_RGB32);
    for (int y = 0; y < strip.height(); ++y)
      for (int x = 0; x < strip.width(); ++x) {
        // The second frame starts at row 8 when stacked and at column 12 when side by side, so one
        // loop fills both layouts.
        const bool second = k.vertical ? y >= 8 : x >= 12;
        strip.setPixel(x, y, vgdi::PixelOf(second ? RGB(170, 0, 170) : RGB(0, 170, 170)));
      }
    strip.setPixel(0, 0, vgdi::PixelOf(RGB(255, 255, 255)));
    strip.setPixel(k.vertical ? 0 : 12, k.vertical ? 8 : 0, vgdi::PixelOf(RGB(255, 255, 255)));
    CBitmap bitmap;
    bitmap.Attach(vgdi::BitmapFromImage(strip));
    Canvas c(120, 30, kCanvas);
    CGridCell toggle;
    toggle.SetGrid(&g);
    toggle.SetToggleIcon(5, bitmap, 2, k.vertical);
    // A click flips the toggle, and the null grid and rectangle do not prevent it. The next Draw
    // then takes the second frame.
    if (k.toggled) toggle.OnClick(POINT{}, nullptr, nullptr);
    ASSERT_TRUE(toggle.Draw(&c.dc, 1, 1, kCellRect));
    // This gives 77 and 13 / 2 = 6, so the frame covers columns 77 to 88 and rows 6 to 13. The
    // left edge is looked for on row 9, because on row 6 the first pixel is keyed out and the
    // search would give 78.
    const int left = 99 - 12 - 10, top = (21 - 8) / 2;
    EXPECT_EQ(LeftMost(c, top + 3, k.expected), left);
    EXPECT_EQ(c.At(left + 11, top + 7), k.expected);
    EXPECT_EQ(c.At(left, top), kBody) << "white is keyed out";
  }
}

// The text "abcd" is 4 x 8 = 32 wide; a margin on both sides and the extra pixel make 37. The
// height takes one margin in an ordinary cell, 16 + 2 + 1 = 19. A fixed row takes two and one more
// pixel each way, which makes 38 x 22.
TEST_F(GridCellDrawTest, TheExtentCoversTextMarginsAndImage) {
  // Fixed metrics: 8 px a character, 16 high; margin 2; images 12 x 10 and 12 x 30.
  CImageList images;
  ASSERT_TRUE(images.Create(12, 10, ILC_COLOR32, 2, 1));
  CBitmap two;
  two.Attach(StripedBitmap(10, {{12, RGB(1, 1, 1)}, {12, RGB(2, 2, 2)}}));
  // The 24-pixel bitmap is cut into two images, and Add returns the index of the first. The valid
  // indexes are therefore 0 and 1, and index 5 is one the list lacks.
  ASSERT_EQ(images.Add(&two, CLR_NONE), 0);
  CImageList tall;
  ASSERT_TRUE(tall.Create(12, 30, ILC_COLOR32, 1, 1));
  CBitmap one;
  one.Attach(StripedBitmap(30, {{12, RGB(1, 1, 1)}}));
  ASSERT_EQ(tall.Add(&one, CLR_NONE), 0);
  LOGFONTW vertical = *g.defaultCell.GetFont();
  // Escapement is counted in tenths of a degree, so 900 turns the text by 90 degrees and its width
  // and height change places.
  vertical.lfEscapement = 900;
  struct Case {
    const char* what;
    const char16_t* text;
    DWORD state;
    UINT format;
    const LOGFONTW* font;
    CImageList* list;
    int image;
    // The height is the larger of text and image. The 10-pixel image with two margins needs 14, so
    // the text's 18 stands; the 30-pixel image needs 34 and wins. The final pixel is added after
    // that.
    CSize extent;
  };
  const DWORD fixedRow = GVIS_FIXED | GVIS_FIXEDROW;
  const UINT single = DT_SINGLELINE | DT_VCENTER;
  const Case cases[] = {
      {"text and margins, one pixel more", u"abcd", 0, single, nullptr, nullptr, -1, {32 + 4 + 1, 16 + 2 + 1}},
      {"a fixed row: twice the margin in height, one more pixel", u"abcd", fixedRow, single, nullptr, nullptr, -1,
       {32 + 4 + 2, 16 + 4 + 2}},
      {"word breaks: the widest line, lines stacked", u"ab\ncdef", 0, DT_WORDBREAK, nullptr, nullptr, -1,
       {32 + 4 + 1, 32 + 2 + 1}},
      {"vertical text: swapped, four more margins", u"abcd", 0, single, &vertical, nullptr, -1,
       {16 + 2 + 1, 32 + 4 + 8 + 1}},
      {"an image: its width and a margin", u"abcd", 0, single, nullptr, &images, 1, {36 + 12 + 2 + 1, 18 + 1}},
      {"a tall image: its height and two margins", u"abcd", 0, single, nullptr, &tall, 0, {36 + 12 + 2 + 1, 34 + 1}},
      {"an image beside no text: no margin", u"", 0, single, nullptr, &images, 0, {4 + 12 + 1, 18 + 1}},
      {"an image the list lacks", u"abcd", 0, single, nullptr, &images, 5, {36 + 1, 18 + 1}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    CGridCell measured;
    measured.SetGrid(&g);
    measured.SetState(k.state);
    measured.SetText(k.text);
    measured.SetFormat(k.format);
    measured.SetFont(k.font);
    measured.SetImage(k.image);
    g.SetImageList(k.list);
    EXPECT_EQ(measured.GetCellExtent(), k.extent);
  }
  // The lists are locals and are destroyed before the fixture's grid, so the grid is made to let
  // go of them first.
  g.SetImageList(nullptr);
}

// The page starts white, so white in the last column of the table means that no background was
// printed; one equal to the default cell's counts as none. On the two-colour printer the text is
// darkened while no background is printed: red 255 becomes 76 and the zero channels stay 0. Over
// an own background it keeps its colour.
TEST_F(GridCellDrawTest, PrintingUsesThePrintersColours) {
  // Red text; the default background is kBody.
  struct Case {
    const char* what;
    BOOL printColour;
    bool monochrome;
    COLORREF back;
    COLORREF text;
    COLORREF filled;
  };
  const COLORREF red = RGB(255, 0, 0);
  const COLORREF white = RGB(255, 255, 255);
  const Case cases[] = {
      {"colour printer", TRUE, false, CLR_DEFAULT, red, white},
      {"two-colour printer: darkened channel by channel", TRUE, true, CLR_DEFAULT, RGB(76, 0, 0), white},
      {"a background like the default is not printed", TRUE, true, kBody, RGB(76, 0, 0), white},
      {"an own background is printed, the text kept", TRUE, true, kOwnBack, red, kOwnBack},
      {"no colour printing: black, nothing filled", FALSE, false, kOwnBack, RGB(0, 0, 0), white},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    QImage page(120, 30, QImage::Format_RGB32);
    page.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.CreatePrinterDC(&page, k.monochrome));
    g.printColour = k.printColour;
    cell.SetText(u"12");
    cell.SetTextClr(red);
    cell.SetBackClr(k.back);
    DrawnTexts texts;
    ASSERT_TRUE(cell.PrintCell(&dc, 1, 1, kCellRect));
    ASSERT_EQ(texts.runs.size(), 1u);
    EXPECT_EQ(texts.runs[0].colour, k.text);
    EXPECT_EQ(texts.runs[0].x, 2);
    // x = 90 is clear of the text, which spans 2 to 17, so this pixel shows the background. The
    // mask leaves the 24 colour bits to compare.
    EXPECT_EQ(vgdi::ColorOf(page.pixel(90, 3)) & 0xFFFFFF, k.filled);
  }
  EXPECT_FALSE(cell.PrintCell(nullptr, 1, 1, kCellRect));
  g.printColour = TRUE;
}

// The sample points stay away from the corners, where a light and a dark edge can meet. The border
// takes one pixel, so the text starts at 3, and "Code", 32 pixels wide, ends at 34, clear of the
// background sample at x = 50.
TEST_F(GridCellDrawTest, PrintedFixedCellsGetARaisedBorder) {
  QImage page(120, 30, QImage::Format_RGB32);
  page.fill(Qt::white);
  CDC dc;
  ASSERT_TRUE(dc.CreatePrinterDC(&page));
  cell.SetState(GVIS_FIXED | GVIS_FIXEDROW);
  cell.SetText(u"Code");
  DrawnTexts texts;
  ASSERT_TRUE(cell.PrintCell(&dc, 0, 1, kCellRect));
  auto at = [&page](int x, int y) { return vgdi::ColorOf(page.pixel(x, y)) & 0xFFFFFF; };
  const COLORREF light = GetSysColor(COLOR_3DHIGHLIGHT), dark = GetSysColor(COLOR_3DDKSHADOW);
  EXPECT_EQ(at(50, 0), light) << "top";
  EXPECT_EQ(at(0, 10), light) << "left";
  EXPECT_EQ(at(99, 10), dark) << "right";
  EXPECT_EQ(at(50, 19), dark) << "bottom";
  EXPECT_EQ(at(50, 10), kBody) << "a fixed cell prints its background";
  ASSERT_EQ(texts.runs.size(), 1u);
  EXPECT_EQ(texts.runs[0].x, 1 + 2) << "inside the border and the margin";

  // Without grid lines the border goes, but the background still reaches the cell's edge. The page
  // is whitened first, so the body colour on row 0 can come only from this second print.
  g.gridLines = 0;
  page.fill(Qt::white);
  ASSERT_TRUE(cell.PrintCell(&dc, 0, 1, kCellRect));
  EXPECT_EQ(at(50, 0), kBody) << "no lines, no border";
}

}  // namespace

// A price, a change or a profit in a cell too narrow for it is drawn whole in a smaller font, never
// elided (a cut "2359.87..." reads as another price); a word keeps its ellipsis. The figures are the
// broker's gold price 2359.87 as a single-precision float holds it (2359.8701171875), written out
// by hand at each number of decimals a product may have.
class GridCellFigures : public GridTestBase {};

// The fixture adds no fixed metrics, because the outcome depends on how wide the figures are in
// the font really used. The longest has 15 characters and must fit in 68 pixels, about 4.5 pixels
// each.
TEST_F(GridCellFigures, APriceCellIsDrawnWholeAtEveryDecimals) {
  TestGrid g;
  g.defaultCell.SetMargin(2);
  g.defaultCell.SetBackClr(RGB(250, 250, 240));
  g.defaultCell.SetTextClr(RGB(0, 0, 0));
  CGridCell cell;
  cell.SetGrid(&g);
  const CRect box(0, 0, 70, 19);
  const struct {
    const char16_t* text;
    bool whole;
  } rows[] = {
      {u"2359.87", true},         {u"2359.870117", true},   {u"2359.8701172", true},
      {u"2359.87011719", true},   {u"2359.8701171875", true}, {u"-12.1298828125", true},
      {u"+0.5140252113%", true},  {u"Gold spot, London fix", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(CString(row.text).ToUtf8());
    Canvas c(80, 24, RGB(255, 0, 255));
    std::vector<DrawTextCall> calls;
    // The hook holds a reference to the vector of this pass, so it is removed before that vector
    // goes out of scope.
    SetDrawTextHook([&](HDC, const DrawTextCall& call) { calls.push_back(call); });
    cell.SetText(row.text);
    // Each row asks for an ellipsis, so for a figure Draw itself has to take the flag off again.
    cell.SetFormat(DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
    ASSERT_TRUE(cell.Draw(&c.dc, 1, 1, box));
    SetDrawTextHook(nullptr);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, std::u16string(row.text));
    EXPECT_EQ((calls[0].format & DT_END_ELLIPSIS) == 0, row.whole);
    if (!row.whole) continue;
    // The width of the whole figure in the font it was drawn in lies inside the cell.
    const int extent = WidthInDrawnFont(c.dc, calls[0].font, CString(row.text));
    EXPECT_LE(extent, box.Width() - 2) << "cut at the cell's edges";
    // The ink spans the whole figure, within the cell.
    int left = INT_MAX, right = INT_MIN;
    for (int y = 0; y < box.bottom; ++y)
      for (int x = 0; x < box.right; ++x)
        if (c.At(x, y) != RGB(250, 250, 240) && c.At(x, y) != RGB(255, 0, 255))
          left = std::min(left, x), right = std::max(right, x);
    ASSERT_NE(left, INT_MAX) << "nothing drawn";
    // A measured width includes blank space beside the outer glyphs, so the ink may fall up to 4
    // pixels short of it.
    EXPECT_GE(right - left + 1, extent - 4) << "the ink is narrower than the whole figure";
    EXPECT_GE(left, box.left);
    EXPECT_LT(right, box.right);
  }
}
