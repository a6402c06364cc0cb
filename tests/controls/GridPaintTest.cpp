// The grid as it paints: one rendered fixture grid probed pixel by pixel (fills, lines and
// pictures) and by the texts its DC drew (colour and place, never glyph pixels); the grid lines
// per gridLines value; an empty grid; the last row of a virtual-row grid beyond the data; the
// background bands; direct cell redraws.
#include <gtest/gtest.h>

#include "GridWindowKit.h"

namespace {

constexpr COLORREF kGridPaintBody = RGB(250, 250, 240);
// The light style's header fill (CBC4B9) and the grid's own selection fill, which the quote
// board keeps: the fills the texts below are read on.
constexpr COLORREF kHeader = RGB(185, 196, 203);
constexpr COLORREF kOutside = RGB(90, 90, 90);
constexpr COLORREF kGridLine = RGB(0, 160, 0);
constexpr COLORREF kFixedLine = RGB(160, 0, 0);
constexpr COLORREF kSelection = RGB(32, 32, 32);
constexpr COLORREF kText = RGB(10, 10, 10);
constexpr COLORREF kOwnText = RGB(120, 0, 120);
constexpr COLORREF kSpan[] = {RGB(200, 100, 100), RGB(100, 200, 100), RGB(100, 100, 200), RGB(255, 200, 0)};
constexpr COLORREF kFlash = 0x00FF6100;
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

class GridPaintTest : public GridWindowTest {
 protected:
  void Colours(ProbeGrid& g) {
    g.defaultCell.SetBackClr(kGridPaintBody);
    g.defaultCell.SetTextClr(kText);
    g.defaultCell.SetSelBackClr(kSelection);
    for (CGridDefaultCell* def : {&g.fixedRowDefault, &g.fixedColumnDefault, &g.fixedCornerDefault}) {
      def->SetBackClr(kHeader);
      def->SetTextClr(kText);
    }
    g.gridBkColour = kOutside;
    g.gridLineColour = kGridLine;
    g.fixedLineColour = kFixedLine;
  }
};

// Top of body row r of the fixture: two fixed rows of 20, then rows of 20.
int RowTop(int r) { return 40 + (r - 2) * 20; }

// The fixture: a group-header row and a column-header row over 20 body rows of 20 px; six
// columns 60 | 70 | 0 (hidden) | 80 | 50 | 90, so columns start at 0, 60, -, 130, 210, 260.
class GridFixturePaintTest : public GridPaintTest {
 protected:
  void SetUp() override {
    GridPaintTest::SetUp();
    Colours(g);
    Build(g, 6, 2, 20, 60, 20, CRect(0, 0, 400, 480));
    const int widths[] = {60, 70, 0, 80, 50, 90};
    for (int c = 0; c < 6; ++c) g.SetColumnWidth(c, widths[c]);
    g.headerRow = 1;

    // Group headers: spans up to columns 1, 3 and 5; a cell with data 0 is no span.
    const LONG spans[] = {1, 3, 5, 0};
    for (int i = 0; i < 4; ++i) {
      g.GetCell(0, i)->SetData(spans[i]);
      g.GetCell(0, i)->SetBackClr(kSpan[i]);
    }
    const char16_t* headers[] = {u"Code", u"Name", u"Hide", u"Price", u"Vol", u"Chg"};
    for (int c = 0; c < 6; ++c) g.SetItemText(1, c, headers[c]);
    g.sortOnClick = TRUE;
    g.sortColumn = 3;
    g.sortAscending = TRUE;

    auto select = [this](int r, int c) { g.SetItemState(r, c, g.GetItemState(r, c) | GVIS_SELECTED); };
    select(3, 1);
    g.SetFocusCell(3, 1);
    select(4, 1);
    g.GetCell(4, 1)->SetShowSelection(FALSE);
    select(5, 1);
    g.SetItemText(5, 1, u"sel");
    select(5, 3);
    g.SetItemText(5, 3, u"own");
    g.GetCell(5, 3)->SetTextClr(kOwnText);
    g.GetCell(6, 3)->SetFlash(TRUE);

    boxes.Attach(StripedBitmap(12, {{12, RGB(255, 0, 0)}, {12, RGB(0, 255, 0)}, {12, RGB(0, 0, 255)}}));
    g.checkBoxBitmap = &boxes;
    for (int r = 7; r <= 9; ++r) g.GetCell(r, 0)->SetCheckBox(TRUE);
    g.SetItemState(7, 0, g.GetItemState(7, 0) | GVIS_CHECKED);
    g.SetItemState(9, 0, g.GetItemState(9, 0) | GVIS_CHECKED);
    g.GetCell(9, 0)->SetCheckBoxDisabled(TRUE);

    const int marks[] = {0, 1, 2, 7, -1};
    for (int i = 0; i < 5; ++i) {
      g.SetItemText(10 + i, 4, u"12");
      g.GetCell(10 + i, 4)->SetTrendMark(marks[i]);
    }

    CBitmap three, four;
    three.Attach(BandedBitmap(40, {{10, RGB(1, 1, 1)}, {10, RGB(2, 120, 2)}, {10, RGB(3, 3, 3)}}));
    four.Attach(BandedBitmap(40, {{10, RGB(4, 4, 4)}, {10, RGB(5, 5, 5)}, {10, RGB(6, 6, 6)}, {10, RGB(7, 140, 7)}}));
    CGridCellBase* hovered = g.GetCell(14, 5);
    hovered->SetBitmapBackground(TRUE);
    hovered->SetButtonBitmap(three, 0, FALSE);
    hovered->OnMouseEnter(nullptr, nullptr);
    CGridCellBase* fourth = g.GetCell(15, 5);
    fourth->SetBitmapBackground(TRUE);
    fourth->SetButtonBitmap(four, 0, TRUE);
    fourth->SetFourthState(TRUE);

    CBitmap picture, icon, toggle;
    picture.Attach(StripedBitmap(6, {{1, kMagenta}, {9, RGB(0, 90, 180)}}));
    g.GetCell(16, 1)->SetPicture(picture, TRUE);
    icon.Attach(BandedBitmap(8, {{8, RGB(180, 90, 0)}}));
    g.SetItemText(17, 1, u"AB");
    g.GetCell(17, 1)->SetIcon(icon, TRUE);
    g.SetItemText(18, 1, u"AB");
    g.GetCell(18, 1)->SetIcon(icon, FALSE);
    toggle.Attach(BandedBitmap(12, {{1, kWhite}, {7, RGB(0, 170, 170)}, {8, RGB(170, 0, 170)}}));
    g.GetCell(19, 5)->SetToggleIcon(9, toggle, 2, TRUE);
    for (int r = 20; r <= 21; ++r) g.GetCell(r, 3)->SetSplitText(u"|", RGB(11, 0, 0), RGB(0, 22, 0), 0x8024, 0x8024);
    g.SetItemText(20, 3, u"AB|CD");
    g.SetItemText(21, 3, u"XY");
  }

  ProbeGrid g;
  CBitmap boxes;
};

TEST_F(GridFixturePaintTest, RendersTheFixtureGrid) {
  DrawnTexts texts;
  Picture p = Render(g, "grid-fixture");
  ASSERT_FALSE(p.IsNull());
  ASSERT_EQ(p.Width(), 400);

  struct Probe {
    const char* what;
    int x, y;
    COLORREF colour;
  };
  const Probe probes[] = {
      // Background outside the cells: right of the columns and below the rows.
      {"right of the columns", 380, 10, kOutside},
      {"right of the body", 380, 300, kOutside},
      {"below the rows", 100, 460, kOutside},
      // Group-header spans: columns 0-1, 2-3 (2 hidden), 4-5; no span has data 0.
      {"span to column 1", 65, 10, kSpan[0]},
      {"span to column 3", 170, 10, kSpan[1]},
      {"span to column 5", 300, 10, kSpan[2]},
      {"column headers", 120, 30, kHeader},
      // Selection.
      {"focused and selected", 95, RowTop(3) + 10, kSelection},
      {"selected, show-selection off", 95, RowTop(4) + 10, kGridPaintBody},
      {"selected", 120, RowTop(5) + 10, kSelection},
      {"plain", 95, RowTop(8) + 10, kGridPaintBody},
      // The flash fills R, not R + 1: its right column and bottom row are the grid lines'.
      {"flash inside", 140, RowTop(6) + 5, kFlash},
      {"flash last column of R", 208, RowTop(6) + 18, kFlash},
      {"line right of the flash", 209, RowTop(6) + 5, kGridLine},
      {"line under the flash", 140, RowTop(6) + 19, kGridLine},
      // Check boxes at the cell's left, bottom-aligned: checked, unchecked, disabled.
      {"checked", 7, RowTop(7) + 13, RGB(255, 0, 0)},
      {"unchecked", 7, RowTop(8) + 13, RGB(0, 255, 0)},
      {"disabled, even when checked", 7, RowTop(9) + 13, RGB(0, 0, 255)},
      {"above the check box", 7, RowTop(7) + 4, kGridPaintBody},
      // Button strips: the hover band (rows 10-19) of a three-state strip; the last quarter of
      // a four-state strip with the fourth state set.
      {"hovered band", 300, RowTop(14) + 10, RGB(2, 120, 2)},
      {"fourth quarter", 300, RowTop(15) + 10, RGB(7, 140, 7)},
      // A centred 10 x 6 picture at (89, 326); its magenta column is keyed out.
      {"centred picture", 93, RowTop(16) + 8, RGB(0, 90, 180)},
      {"keyed picture column", 89, RowTop(16) + 8, kGridPaintBody},
      {"left of the picture", 85, RowTop(16) + 8, kGridPaintBody},
      // Icons 8 x 8: before the text at x 65, after a 16-px text at x 87.
      {"icon before the text", 68, RowTop(17) + 9, RGB(180, 90, 0)},
      {"icon after the text", 90, RowTop(18) + 9, RGB(180, 90, 0)},
      {"after the icon after the text", 97, RowTop(18) + 9, kGridPaintBody},
      // The toggle's first frame 10 px from the right edge (x 327-338), keyed on white.
      {"toggle frame", 332, RowTop(19) + 10, RGB(0, 170, 170)},
      {"toggle frame's white row", 332, RowTop(19) + 6, kGridPaintBody},
      {"right of the toggle", 342, RowTop(19) + 10, kGridPaintBody},
  };
  for (const Probe& pr : probes) EXPECT_EQ(p.At(pr.x, pr.y), pr.colour) << pr.what << " at " << pr.x << "," << pr.y;
  for (COLORREF c : p.Colours(CRect(0, 0, 400, 480))) EXPECT_NE(c, kSpan[3]) << "the data 0 group header";

  // The sort marker right after the header text, and the header text, both in the marker's colour.
  // The orange D58713 (luminance 0.315) on the light header (0.541) is 1.62:1, too faint; 30% of
  // the way to black, 955F0D (0.146), is 3.02:1 (25%, A0650E, 2.71:1, is not enough).
  constexpr COLORREF kReadableSortMarker = RGB(149, 95, 13);
  auto marker = texts.Find(u"↑");
  ASSERT_EQ(marker.size(), 1u);
  EXPECT_EQ(marker[0].x, 132 + 5 * 8 + 1);
  EXPECT_EQ(marker[0].colour, kReadableSortMarker);
  auto price = texts.Find(u"Price");
  ASSERT_EQ(price.size(), 1u);
  EXPECT_EQ(price[0].x, 132);
  EXPECT_EQ(price[0].colour, kReadableSortMarker);
  ASSERT_EQ(texts.Find(u"Vol").size(), 1u);
  EXPECT_EQ(texts.Find(u"Vol")[0].colour, kText);

  // Selected, unfocused cells: the default text colour when their own is unset, each lightened
  // just enough to read on the dark selection (luminance 0.0144; halves round up). The default
  // 0A0A0A (0.0030) is 1.22:1 there; 40% of the way to white, 6C6C6C (0.150), is 3.10:1 (35%,
  // 606060, 2.59:1). The cell's own 780078 (0.0535) is 1.61:1; 30% of the way, A14DA1 (0.155),
  // is 3.17:1 (25%, 9A409A, 2.77:1).
  ASSERT_EQ(texts.Find(u"sel").size(), 1u);
  EXPECT_EQ(texts.Find(u"sel")[0].colour, RGB(108, 108, 108));
  ASSERT_EQ(texts.Find(u"own").size(), 1u);
  EXPECT_EQ(texts.Find(u"own")[0].colour, RGB(161, 77, 161));

  // Trend marks 6 px after the 16-px text: green, red, yellow, white; -1 draws none.
  const COLORREF markColours[] = {RGB(0, 255, 0), RGB(255, 0, 0), RGB(255, 255, 0), RGB(255, 255, 255)};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(testing::Message() << "trend row " << 10 + i);
    auto marks = texts.Find(u"#", RowTop(10 + i), RowTop(11 + i));
    if (i == 4) {
      EXPECT_TRUE(marks.empty());
      continue;
    }
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(marks[0].x, 212 + 16 + 6);
    EXPECT_EQ(marks[0].colour, markColours[i]);
  }

  // Icon texts: 6 px after the icon before them; at the left margin + 3 before the icon after them.
  ASSERT_EQ(texts.Find(u"AB", RowTop(17), RowTop(18)).size(), 1u);
  EXPECT_EQ(texts.Find(u"AB", RowTop(17), RowTop(18))[0].x, 65 + 8 + 6);
  ASSERT_EQ(texts.Find(u"AB", RowTop(18), RowTop(19)).size(), 1u);
  EXPECT_EQ(texts.Find(u"AB", RowTop(18), RowTop(19))[0].x, 65);

  // Split text: (width 79 - margin 2) / 2 = 38 px halves, each in its colour; without the
  // separator the whole text goes left.
  auto left = texts.Find(u"AB", RowTop(20), RowTop(21));
  auto right = texts.Find(u"CD", RowTop(20), RowTop(21));
  ASSERT_EQ(left.size(), 1u);
  ASSERT_EQ(right.size(), 1u);
  EXPECT_EQ(left[0].x, 132);
  EXPECT_EQ(left[0].colour, RGB(11, 0, 0));
  EXPECT_EQ(right[0].x, 172);
  EXPECT_EQ(right[0].colour, RGB(0, 22, 0));
  auto whole = texts.Find(u"XY", RowTop(21), RowTop(22));
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0].x, 132);
}

TEST_F(GridPaintTest, GridLinesFollowEachBitOfGridLines) {
  // One fixed row over three body rows, three columns of 30 x 20.
  ProbeGrid g;
  Colours(g);
  Build(g, 3, 1, 3, 30, 20, CRect(0, 0, 200, 150));
  struct Case {
    int gridLines;
    COLORREF fixedVertical, fixedHorizontal, bodyVertical, bodyHorizontal;
  };
  const Case cases[] = {
      {0, kHeader, kHeader, kGridPaintBody, kGridPaintBody},
      {1, kHeader, kFixedLine, kGridPaintBody, kGridPaintBody},
      {2, kFixedLine, kHeader, kGridPaintBody, kGridPaintBody},
      {4, kHeader, kHeader, kGridPaintBody, kGridLine},
      {8, kHeader, kHeader, kGridLine, kGridPaintBody},
      {15, kFixedLine, kFixedLine, kGridLine, kGridLine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "gridLines " << c.gridLines);
    g.gridLines = c.gridLines;
    Picture p = Render(g);
    EXPECT_EQ(p.At(29, 10), c.fixedVertical) << "right edge of a header cell";
    EXPECT_EQ(p.At(15, 19), c.fixedHorizontal) << "under the header row";
    EXPECT_EQ(p.At(29, 30), c.bodyVertical) << "right edge of a body cell";
    EXPECT_EQ(p.At(15, 39), c.bodyHorizontal) << "under a body row";
    EXPECT_EQ(p.At(15, 30), kGridPaintBody);
  }
}

TEST_F(GridPaintTest, AGridWithoutRowsPaintsOnlyBackground) {
  ProbeGrid g;
  Colours(g);
  Build(g, 3, 0, 0, 40, 20, CRect(0, 0, 200, 120));
  Picture p = Render(g);
  for (COLORREF c : p.Colours(CRect(0, 0, 200, 120))) EXPECT_TRUE(c == kGridPaintBody || c == kOutside) << std::hex << c;
  EXPECT_EQ(p.At(100, 60), kOutside);
}

TEST_F(GridPaintTest, TheLastVirtualRowBeyondTheDataIsBackground) {
  // 10 data rows, the first shown is 5 and 7 grid rows show: the 7th would be data row 11.
  ProbeGrid g;
  Colours(g);
  g.virtualRowMode = TRUE;
  Build(g, 3, 1, 7, 30, 20, CRect(0, 0, 200, 200));
  g.virtualRowTotal = 10;
  g.firstDataRow = 5;
  Picture p = Render(g, "grid-virtual-last-row");
  const int lastTop = 20 + 6 * 20;
  EXPECT_EQ(p.At(15, lastTop - 10), kGridPaintBody) << "the row before";
  EXPECT_EQ(p.At(15, lastTop + 10), kOutside);
  EXPECT_EQ(p.At(80, lastTop + 10), kOutside) << "across the columns";
  EXPECT_EQ(p.At(29, lastTop - 10), kGridLine);
  EXPECT_EQ(p.At(29, lastTop - 1), kGridLine) << "the vertical lines reach the last data row's bottom";
  EXPECT_EQ(p.At(29, lastTop + 10), kOutside) << "and stop above the row beyond the data";
  EXPECT_FALSE(g.PaintCell(7, 0, nullptr));
  EXPECT_TRUE(g.PaintCell(6, 0, nullptr));
  g.firstDataRow = 4;
  p = Render(g);
  EXPECT_EQ(p.At(15, lastTop + 10), kGridPaintBody) << "data row 10 shows";
  EXPECT_EQ(p.At(29, lastTop + 10), kGridLine);
}

TEST_F(GridPaintTest, InVirtualModeTheOwnerHearsTheRangeAboutToBePainted) {
  ProbeGrid g;
  Colours(g);
  g.virtualMode = TRUE;
  Build(g, 3, 1, 3, 30, 20, CRect(0, 0, 200, 150));
  Render(g);
  EXPECT_EQ(owner.cacheHints, (std::vector<CCellRange>{CCellRange(1, 0, 3, 2), CCellRange(-1, -1, -1, -1)}));
}

TEST_F(GridPaintTest, EraseBackgroundFillsItsBandsWithinTheClipBox) {
  // One fixed column of 40 and a fixed row of 20 before two 50-px columns and four 20-px rows.
  ProbeGrid g;
  Colours(g);
  g.fixedColumnDefault.SetBackClr(RGB(1, 2, 3));
  g.fixedRowDefault.SetBackClr(RGB(4, 5, 6));
  Build(g, 3, 1, 4, 50, 20, CRect(0, 0, 200, 150));
  g.SetFixedColumnCount(1);
  g.SetColumnWidth(0, 40);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&dc, 200, 150);
  CBitmap* old = dc.SelectObject(&bmp);
  dc.FillSolidRect(0, 0, 200, 150, kMagenta);
  g.EraseBackground(&dc);
  struct Probe {
    const char* what;
    int x, y;
    COLORREF colour;
  };
  const Probe probes[] = {
      {"fixed column", 10, 50, RGB(1, 2, 3)},
      {"fixed row", 60, 10, RGB(4, 5, 6)},
      {"fixed row from one pixel left of the cells", 39, 10, RGB(4, 5, 6)},
      {"cells", 60, 50, kGridPaintBody},
      {"right of the columns", 160, 10, kOutside},
      {"below the rows", 60, 120, kOutside},
      {"below the fixed column", 10, 120, kOutside},
  };
  for (const Probe& pr : probes) EXPECT_EQ(dc.GetPixel(pr.x, pr.y), pr.colour) << pr.what;

  dc.FillSolidRect(0, 0, 200, 150, kMagenta);
  dc.IntersectClipRect(100, 0, 200, 150);
  g.EraseBackground(&dc);
  EXPECT_EQ(dc.GetPixel(60, 50), kMagenta) << "outside the clip box";
  EXPECT_EQ(dc.GetPixel(120, 50), kGridPaintBody);
  dc.SelectObject(old);
}

TEST_F(GridPaintTest, CellRedrawsDrawStraightIntoTheWindow) {
  ProbeGrid g;
  Colours(g);
  Build(g, 3, 1, 3, 30, 20, CRect(0, 0, 200, 150));
  Render(g);
  g.invalidated.clear();
  g.GetCell(2, 1)->SetBackClr(RGB(9, 99, 199));
  EXPECT_TRUE(g.RedrawCell(2, 1));
  EXPECT_TRUE(g.invalidated.empty()) << "no invalidation";
  QImage* buffer = g.BackBuffer();
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(vgdi::ColorOf(buffer->pixel(45, 50)) & 0xFFFFFF, RGB(9, 99, 199));
  EXPECT_EQ(vgdi::ColorOf(buffer->pixel(59, 50)) & 0xFFFFFF, kGridLine) << "with its right line";
  EXPECT_EQ(vgdi::ColorOf(buffer->pixel(45, 59)) & 0xFFFFFF, kGridLine) << "and its bottom line";

  for (int c = 0; c < 3; ++c) g.GetCell(3, c)->SetBackClr(RGB(8, 88, 188));
  EXPECT_TRUE(g.RedrawRow(3));
  for (int r = 1; r < 4; ++r) g.GetCell(r, 2)->SetBackClr(RGB(7, 77, 177));
  EXPECT_TRUE(g.RedrawColumn(2));
  EXPECT_EQ(vgdi::ColorOf(buffer->pixel(5, 65)) & 0xFFFFFF, RGB(8, 88, 188));
  EXPECT_EQ(vgdi::ColorOf(buffer->pixel(75, 25)) & 0xFFFFFF, RGB(7, 77, 177));
  EXPECT_TRUE(g.invalidated.empty());

  g.SetColumnWidth(1, 300);
  EXPECT_FALSE(g.RedrawRow(3)) << "a cell starting beyond the client area is not drawn";
  g.allowDraw = FALSE;
  EXPECT_FALSE(g.RedrawCell(2, 1));
  EXPECT_FALSE(g.PaintCell(2, 1, nullptr));
}

TEST_F(GridPaintTest, WithoutAWindowCellRedrawsInvalidateTheCell) {
  TestGrid g;
  g.SetColumnCount(3);
  g.SetRowCount(3);
  for (int c = 0; c < 3; ++c) g.SetColumnWidth(c, 30);
  for (int r = 0; r < 3; ++r) g.SetRowHeight(r, 20);
  g.client = CRect(0, 0, 200, 100);
  g.invalidated.clear();
  EXPECT_TRUE(g.PaintCell(1, 1, nullptr));
  ASSERT_EQ(g.invalidated.size(), 1u);
  EXPECT_EQ(CRect(g.invalidated[0].rect), CRect(30, 20, 60, 40));
  EXPECT_TRUE(g.invalidated[0].erase);
}

}  // namespace
