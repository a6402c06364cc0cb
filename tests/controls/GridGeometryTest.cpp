// The grid's geometry on one scrolled fixture: cell rectangles, hit testing, the resize areas,
// the top-left cell and the visible ranges; sizes and indexes out of range.
#include <gtest/gtest.h>

#include <vector>

#include "fakes/TestGrid.h"
#include "platform/win/qt/TextMetrics.h"
#include "support/GuiApp.h"

namespace {

// Two fixed rows (row 0 a group-header row, row 1 the column headers), one fixed column, a
// hidden column 2 and a hidden row 5, scrolled down by one row and right by column 1.
//   columns: 40 | 50 | 0 | 60 | 70 | 80        rows: 18, 20 | 25 25 30 0 25 25 25 25 25 25
class GridGeometryTest : public GridTestBase {
 protected:
  void SetUp() override {
    // The counts come first, because a size for a row or column that does not exist is refused.
    g.SetColumnCount(6);
    g.SetRowCount(12);
    g.SetFixedRowCount(2);
    g.SetFixedColumnCount(1);
    // Column edges can be dragged in this row only; row 0 above it is what GetHeaderRowsHeight
    // counts.
    g.headerRow = 1;
    const int widths[] = {40, 50, 0, 60, 70, 80};
    for (int c = 0; c < 6; ++c) g.SetColumnWidth(c, widths[c]);
    const int heights[] = {18, 20, 25, 25, 30, 0, 25, 25, 25, 25, 25, 25};
    for (int r = 0; r < 12; ++r) g.SetRowHeight(r, heights[r]);
    g.client = CRect(0, 0, 200, 150);
    // Exactly the height of row 2, so row 3 starts right below the fixed rows.
    g.vertPos = 25;  // row 2 scrolled out
    g.ownHorzScrollBar = TRUE;
    g.ownHorzPos = 50;  // column 1 scrolled out
    // The top-left cell is cached, so it must be forced after the scroll positions change; the
    // tests then read it unforced.
    g.GetTopLeftNonFixedCell(TRUE);
  }
  FixedTextMetrics metrics{8, 16};
  // Holds a pointer to metrics, so it must be declared after it: members are destroyed in reverse
  // order.
  ScopedTextMetrics scoped{&metrics};
  TestGrid g;
};

TEST_F(GridGeometryTest, CellRectanglesAreInclusiveAndScrolledCellsHaveNone) {
  // The expected rectangles rest on this scroll state. The top-left column is the hidden column 2,
  // whose width of 0 adds nothing.
  ASSERT_EQ(g.GetTopLeftNonFixedCell(), CCellID(3, 2));
  struct Case {
    int row, col;
    BOOL ok;
    RECT rect;
  };
  // Cell (3, 4) as an example: its left is 40 + 0 + 60 = 100 and its right 100 + 70 - 1 = 169; its
  // top is 18 + 20 = 38 and its bottom 38 + 25 - 1 = 62.
  const Case cases[] = {
      {0, 0, TRUE, {0, 0, 39, 17}},  // fixed corner
      {1, 3, TRUE, {40, 18, 99, 37}},  // column header after the hidden column
      {3, 4, TRUE, {100, 38, 169, 62}},
      {4, 0, TRUE, {0, 63, 39, 92}},  // fixed column, scrolled body row
      {6, 3, TRUE, {40, 93, 99, 117}},  // below the hidden row
      {5, 3, TRUE, {40, 93, 99, 92}},  // the hidden row: empty, right and bottom one short
      {2, 3, FALSE, {}},  // scrolled out above
      {3, 1, FALSE, {}},  // scrolled out to the left
      {1, 1, FALSE, {}},  // header of a scrolled-out column
      {-1, 0, FALSE, {}},
      {12, 0, FALSE, {}},
      {0, 6, FALSE, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.row << ", " << c.col << ")");
    // A side that GetCellRect left unwritten would show as -7, which no case expects.
    RECT rc{-7, -7, -7, -7};
    EXPECT_EQ(g.GetCellRect(c.row, c.col, &rc), c.ok);
    POINT origin;
    EXPECT_EQ(g.GetCellOrigin(c.row, c.col, &origin), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(rc.left, c.rect.left);
    EXPECT_EQ(rc.top, c.rect.top);
    EXPECT_EQ(rc.right, c.rect.right);
    EXPECT_EQ(rc.bottom, c.rect.bottom);
  }
}

TEST_F(GridGeometryTest, HitTestingSkipsHiddenColumnsAndAnswersMinusOneOutside) {
  struct Case {
    int x, y;
    CCellID cell;
  };
  // Row and column are found separately, so a point past the last row still names its column. The
  // client area is no limit: x 249 hits column 5 although the client ends at 200.
  const Case cases[] = {
      {10, 10, {0, 0}},
      {39, 17, {0, 0}},
      {40, 18, {1, 3}},  // the hidden column 2 starts and ends at x 40: never hit
      {45, 40, {3, 3}},
      {100, 62, {3, 4}},
      {199, 63, {4, 5}},
      {249, 63, {4, 5}},
      {250, 63, {4, -1}},  // past the last column
      {10, 92, {4, 0}},
      {10, 93, {6, 0}},  // the hidden row 5 is never hit
      {10, 500, {-1, 0}},  // past the last row
      {-1, 10, {0, -1}},
      {10, -1, {-1, 0}},
      {-5, -5, {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
    EXPECT_EQ(g.GetCellFromPt(POINT{c.x, c.y}), c.cell);
  }
}

TEST_F(GridGeometryTest, ResizeAreasAnswerWithinTheCaptureRange) {
  struct Case {
    const char* what;
    int x, y;
    BOOL column, row;
  };
  // Columns 3 and 4 meet at x 100, where 98 and 101 are in range and 97 and 103 are not. Column
  // edges answer only in the header row, y 18 to 37, and row edges only over the fixed column. The
  // outer edges of row 0 and column 0 have nothing before them to resize.
  const Case cases[] = {
      {"just right of column 4's left edge", 101, 20, TRUE, FALSE},
      {"3 px right of it", 103, 20, FALSE, FALSE},
      {"2 px left of column 3's right edge", 98, 20, TRUE, FALSE},
      {"3 px left of it", 97, 20, FALSE, FALSE},
      {"in the group-header row", 101, 10, FALSE, FALSE},
      {"in the body", 101, 40, FALSE, FALSE},
      {"left edge of column 0", 1, 25, FALSE, FALSE},
      {"just below row 3's top", 10, 39, FALSE, TRUE},
      {"3 px below it", 10, 41, FALSE, FALSE},
      {"2 px above row 3's bottom", 10, 61, FALSE, TRUE},
      {"top of row 0", 10, 1, FALSE, FALSE},
      {"1 px above row 0's bottom", 10, 16, FALSE, TRUE},
      {"right of the fixed column", 50, 39, FALSE, FALSE},
      {"outside the grid", 10, 400, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(g.IsOverColumnResizeArea(POINT{c.x, c.y}), c.column);
    EXPECT_EQ(g.IsOverRowResizeArea(POINT{c.x, c.y}), c.row);
  }
  // Both sides of the edge at x 100 resize column 3, so fixing it silences 101 as well, although
  // that point lies over column 4.
  g.columnResizable[3] = 0;
  EXPECT_FALSE(g.IsOverColumnResizeArea(POINT{101, 20})) << "the column left of the edge is fixed in size";
  EXPECT_FALSE(g.IsOverColumnResizeArea(POINT{98, 20})) << "the column itself is fixed in size";
  // Two pixels before column 4's right edge at 170, and column 4 can still be resized.
  EXPECT_TRUE(g.IsOverColumnResizeArea(POINT{168, 20}));
}

TEST_F(GridGeometryTest, TopLeftCellFollowsTheScrollPositions) {
  struct Case {
    const char* what;
    BOOL ownBar;
    int position;
    int col;
  };
  // Widths are added from column 1 until the sum reaches the position. At 55, 50 + 0 is too little
  // and 50 + 0 + 60 is enough, so the answer is column 4, or 3 with the step back of the owner's
  // bar. If the sum never reaches the position, the answer is 6, one past the last column.
  const Case cases[] = {
      {"own bar at 50", TRUE, 50, 2},
      {"own bar at 55", TRUE, 55, 4},
      {"own bar at 0", TRUE, 0, 1},
      {"owner's bar at 50: the sum reached it, one back", FALSE, 50, 1},
      {"owner's bar at 55", FALSE, 55, 3},
      {"owner's bar at 0: no step back", FALSE, 0, 1},
      {"owner's bar beyond every column: not reached", FALSE, 1000, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.ownHorzScrollBar = c.ownBar;
    // The other bar's position is zeroed, so only the one under test can move the answer.
    g.ownHorzPos = c.ownBar ? c.position : 0;
    g.hScrollPos = c.ownBar ? 0 : c.position;
    EXPECT_EQ(g.GetTopLeftNonFixedCell(TRUE), CCellID(3, c.col));
  }
  // One pixel into row 3 is enough to pass over it: row 2 gives 25, less than 26, and rows 2 and 3
  // give 50.
  g.vertPos = 26;
  EXPECT_EQ(g.GetTopLeftNonFixedCell(TRUE).row, 4);
  g.vertPos = 0;
  EXPECT_EQ(g.GetTopLeftNonFixedCell().row, 4) << "cached until forced";
  EXPECT_EQ(g.GetTopLeftNonFixedCell(TRUE).row, 2);

  g.virtualRowMode = TRUE;
  // By pixels this would give row 4; in this mode the row stays at the first one after the fixed
  // rows, and the column is 1 fixed + 2 offset = 3.
  g.vertPos = 50;
  g.leftColumnOffset = 2;
  EXPECT_EQ(g.GetTopLeftNonFixedCell(TRUE), CCellID(2, 3)) << "virtual-row mode";
}

TEST_F(GridGeometryTest, VisibleRangesStopAtTheClientAreaAndAreClamped) {
  RECT rc;
  // Partly shown cells count: row 8 runs from 143 to 168 over the bottom at 150, and column 5 from
  // 170 to 250 over the right side at 200. The rectangle is cut to the client area.
  EXPECT_EQ(g.GetVisibleNonFixedCellRange(&rc), CCellRange(3, 2, 8, 5));
  EXPECT_EQ(CRect(rc), CRect(0, 0, 200, 150));
  EXPECT_EQ(g.GetVisibleFixedCellRange(&rc), CCellRange(3, 0, 8, 0));
  EXPECT_EQ(CRect(rc), CRect(0, 0, 40, 150));

  g.client = CRect(0, 0, 1000, 1000);
  // With room to spare, the range and the rectangle end at the last cell, not at the client's
  // edge.
  EXPECT_EQ(g.GetVisibleNonFixedCellRange(&rc), CCellRange(3, 2, 11, 5));
  EXPECT_EQ(CRect(rc), CRect(0, 0, 40 + 0 + 60 + 70 + 80, 38 + 25 + 30 + 0 + 25 * 6));

  // Smaller than the fixed rows and column themselves: the range still keeps one row.
  g.client = CRect(0, 0, 30, 10);
  EXPECT_EQ(g.GetVisibleFixedCellRange(&rc), CCellRange(3, 0, 3, 0));
  EXPECT_EQ(CRect(rc), CRect(0, 0, 30, 10));
}

TEST_F(GridGeometryTest, VisibilityFollowsTheClientArea) {
  struct Case {
    int row, col;
    BOOL visible, fully;
  };
  // Row 8 starts at 143 and is cut at 150; row 9 would start at 168, so it is not visible at all.
  const Case cases[] = {
      {0, 0, TRUE, TRUE},   {3, 4, TRUE, TRUE},   {3, 5, TRUE, FALSE},  // starts at 170, ends at 250
      {8, 3, TRUE, FALSE},  {9, 3, FALSE, FALSE}, {2, 3, FALSE, FALSE},  // scrolled out
      {3, 1, FALSE, FALSE}, {12, 0, FALSE, FALSE}, {-1, -1, FALSE, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.row << ", " << c.col << ")");
    EXPECT_EQ(g.IsCellVisible(c.row, c.col), c.visible);
    EXPECT_EQ(g.IsCellFullyVisible(c.row, c.col), c.fully);
  }
}

TEST_F(GridGeometryTest, SizesAndSumsAnswerMinusOneOutsideAndRefuseBadValues) {
  EXPECT_EQ(g.GetRowHeight(-1), -1);
  EXPECT_EQ(g.GetRowHeight(12), -1);
  EXPECT_EQ(g.GetColumnWidth(6), -1);
  EXPECT_EQ(g.GetColumnWidth(-1), -1);
  EXPECT_FALSE(g.SetRowHeight(12, 10));
  EXPECT_FALSE(g.SetRowHeight(3, -1));
  EXPECT_FALSE(g.SetColumnWidth(6, 10));
  EXPECT_FALSE(g.SetColumnWidth(0, -2));
  // The refused -1 above left the old height in place.
  EXPECT_EQ(g.GetRowHeight(3), 25);
  EXPECT_EQ(g.GetFixedRowHeight(), 38);
  EXPECT_EQ(g.GetHeaderRowsHeight(), 18);
  EXPECT_EQ(g.GetFixedColumnWidth(), 40);
  // The whole width, with the fixed column and the scrolled-out column 1: 40 + 50 + 0 + 60 + 70 +
  // 80.
  EXPECT_EQ(g.GetVirtualWidth(), 300);
  EXPECT_EQ(g.GetVirtualHeight(), 38 + 25 * 8 + 30);
  EXPECT_EQ(g.GetShownColumnsWidth(), 300);
  g.columnResizable[4] = 0;
  // Column 2 is hidden, so fixing it adds nothing to the sum below.
  g.columnResizable[2] = 0;
  EXPECT_EQ(g.GetFixedWidthColumnsWidth(), 70) << "shown columns that are fixed in size";
  // Rows 0 to 13 are now summed; 12 and 13 do not exist and bring -1 each, so 268 becomes 266.
  g.headerRow = 14;
  EXPECT_EQ(g.GetHeaderRowsHeight(), 38 + 25 * 8 + 30 - 2) << "a missing row counts -1";
}

TEST_F(GridGeometryTest, WidthsAreReadThroughTheColumnOrder) {
  // Position 1 now shows stored column 3, and position 3 stored column 1. Widths are read and
  // written by position, so setting position 1 changes columnWidths[3], and GetCell follows the
  // same order.
  g.columnOrder = {0, 3, 2, 1, 4, 5};
  EXPECT_EQ(g.GetColumnWidth(1), 60);
  EXPECT_EQ(g.GetColumnWidth(3), 50);
  EXPECT_TRUE(g.SetColumnWidth(1, 61));
  EXPECT_EQ(g.columnWidths[3], 61);
  EXPECT_EQ(g.GetCell(4, 1), g.cells[4][3]);
}

}  // namespace
