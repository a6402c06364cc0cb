// Auto-sizing of grid rows and columns, with cells whose extents the test chooses.
#include <gtest/gtest.h>

#include <vector>

#include "AccessGrid.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

// Checks how a grid fits column widths and row heights to its cells. A grid subclass installs a
// factory for cells that report an extent stored in them by the test, so the expected sizes can be
// worked out by hand. The tests set the row and column counts first, then extents and starting
// sizes, call an auto-size method and read the sizes back. The virtual-mode test uses a plain grid
// instead and records the notifications its owner receives.
class ExtentCell : public CGridCell {
 public:
  CSize GetCellExtent(CDC*) const override { return extent; }
  CSize extent{0, 0};
};

class SizedGrid : public AccessGrid {
 public:
  // The factory has to be set before the grid makes its cells: SetExtent casts them to ExtentCell
  // and uses the result without a null check.
  SizedGrid() {
    cellClass = [] { return static_cast<CGridCellBase*>(new ExtentCell); };
  }
  void SetExtent(int row, int col, int cx, int cy) {
    dynamic_cast<ExtentCell*>(GetCell(row, col))->extent = CSize(cx, cy);
  }
};

class GridSizesTest : public GridTestBase {
 protected:
  void SetUp() override { CMessageQueue::Instance().Open(); }
  void TearDown() override { CMessageQueue::Instance().Shutdown(); }
  FixedTextMetrics metrics{8, 16};
  // Declared after metrics because it holds its address; members are destroyed in reverse order,
  // so the scope ends while metrics still exists.
  ScopedTextMetrics scoped{&metrics};
};

// The width already includes the 5 when the next cell is compared: 100 gives 105, 103 does not
// exceed that, 110 does and gives 115. With the header counted, 120 gives 125 and no data cell
// passes it.
TEST_F(GridSizesTest, AutoSizeColumnTakesTheWidestCellPlusFive) {
  struct Case {
    const char* name;
    int flags, style;
    BOOL sortOnClick;
    int sortColumn;
    int width;
  };
  // Column 1: the header cell measures 120, the data cells 100, 103 and 110.
  const Case cases[] = {
      {"data rows: 103 does not pass 105, 110 does", GRID_AUTOSIZE_DATA, 3, FALSE, -1, 115},
      {"the header row", GRID_AUTOSIZE_HEADER, 3, FALSE, -1, 125},
      {"both", GRID_AUTOSIZE_HEADER | GRID_AUTOSIZE_DATA, 3, FALSE, -1, 125},
      {"flags 0 take the grid's style", 0, GRID_AUTOSIZE_DATA, FALSE, -1, 115},
      {"the sort marker needs 5 more", GRID_AUTOSIZE_HEADER, 3, TRUE, 1, 130},
      {"only on the sort column", GRID_AUTOSIZE_HEADER, 3, TRUE, 2, 125},
      {"only with sorting by click", GRID_AUTOSIZE_HEADER, 3, FALSE, 1, 125},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SizedGrid grid;
    grid.SetColumnCount(3);
    grid.SetRowCount(4);
    grid.SetFixedRowCount(1);
    // The start width must be above 0, since a column of width 0 counts as hidden and is refused,
    // as the end of this test shows.
    grid.SetColumnWidth(1, 10);
    const int widths[] = {120, 100, 103, 110};
    for (int r = 0; r < 4; ++r) grid.SetExtent(r, 1, widths[r], 16);
    grid.autoSizeStyle = c.style;
    grid.sortOnClick = c.sortOnClick;
    grid.sortColumn = c.sortColumn;
    EXPECT_TRUE(grid.AutoSizeColumn(1, c.flags));
    EXPECT_EQ(grid.GetColumnWidth(1), c.width);
  }

  SizedGrid grid;
  grid.SetColumnCount(3);
  grid.SetRowCount(2);
  grid.SetColumnWidth(0, 0);
  EXPECT_FALSE(grid.AutoSizeColumn(0)) << "a hidden column stays hidden";
  EXPECT_EQ(grid.GetColumnWidth(0), 0);
  grid.columnResizable[2] = 0;
  grid.SetColumnWidth(2, 33);
  EXPECT_FALSE(grid.AutoSizeColumn(2)) << "not resizable";
  EXPECT_EQ(grid.GetColumnWidth(2), 33);
  EXPECT_FALSE(grid.AutoSizeColumn(3));
}

TEST_F(GridSizesTest, VirtualModeHintsTheOwnerBeforeAndAfterMeasuring) {
  RecordingWindow owner, self;
  std::vector<int> codes;
  std::vector<CCellRange> hints;
  owner.onMessage = [&](UINT msg, WPARAM, LPARAM lParam) -> LRESULT {
    if (msg != WM_NOTIFY) return 0;
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    codes.push_back(int(hdr->code));
    // The range is copied while the message is being handled. The cast relies on the record
    // starting with the NMHDR read above.
    if (int(hdr->code) == GVN_ODCACHEHINT) hints.push_back(reinterpret_cast<const GridCacheHint*>(lParam)->range);
    return 0;
  };
  AccessGrid v;
  v.Attach(owner, self);
  v.virtualMode = TRUE;
  v.SetColumnCount(3);
  v.SetRowCount(4);
  v.SetFixedRowCount(1);
  v.SetColumnWidth(2, 10);
  v.SetRowHeight(2, 10);

  EXPECT_TRUE(v.AutoSizeColumn(2, GRID_AUTOSIZE_DATA));
  // Four rows less one fixed leave rows 1 to 3 of column 2; the closing hint has -1 in all four
  // places.
  EXPECT_EQ(hints, (std::vector<CCellRange>{{1, 2, 3, 2}, {-1, -1, -1, -1}}));
  EXPECT_EQ(codes.front(), GVN_ODCACHEHINT);
  EXPECT_EQ(codes.back(), GVN_ODCACHEHINT);
  EXPECT_EQ(codes.size(), 5u) << "three display requests between the hints";

  hints.clear();
  EXPECT_TRUE(v.AutoSizeRow(2));
  EXPECT_EQ(hints, (std::vector<CCellRange>{{2, 0, 2, 2}, {-1, -1, -1, -1}}));
}

// A strip counts a third of its height plus 2 and is compared with the tallest cell, not with
// earlier strips: 120 gives 42, then 96 gives 34, which still beats 30 and replaces the 42. A
// strip of 60 gives 22 and changes nothing.
TEST_F(GridSizesTest, AutoSizeRowTakesTheTallestCellOrAButtonStripThird) {
  CDC screen;
  screen.CreateCompatibleDC(nullptr);
  struct Case {
    const char* name;
    std::vector<int> strips;  // per column: strip height, 0 none
    int height;
  };
  // The cells measure 16, 30 and 22 high.
  const Case cases[] = {
      {"the tallest cell", {0, 0, 0}, 30},
      {"a strip whose third (+2) is taller", {90, 0, 0}, 32},
      {"a strip whose third fits", {0, 60, 0}, 30},
      {"the last such strip wins, even when shorter", {120, 0, 96}, 34},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SizedGrid grid;
    grid.SetColumnCount(3);
    grid.SetRowCount(2);
    const int heights[] = {16, 30, 22};
    for (int col = 0; col < 3; ++col) {
      grid.SetExtent(1, col, 40, heights[col]);
      if (!c.strips[std::size_t(col)]) continue;
      CBitmap strip;  // the cell keeps its own copy of the image
      strip.CreateCompatibleBitmap(&screen, 30, c.strips[std::size_t(col)]);
      grid.GetCell(1, col)->SetButtonBitmap(strip, 0, FALSE);
    }
    EXPECT_TRUE(grid.AutoSizeRow(1));
    EXPECT_EQ(grid.GetRowHeight(1), c.height);
  }
  SizedGrid grid;
  grid.SetColumnCount(1);
  grid.SetRowCount(2);
  grid.SetRowHeight(1, 0);
  EXPECT_FALSE(grid.AutoSizeRow(1)) << "a hidden row stays hidden";
  EXPECT_EQ(grid.GetRowHeight(1), 0);
  EXPECT_FALSE(grid.AutoSizeRow(2));
}

// Columns are first fitted, then the spare width is split: 45 + 82 = 127 and 45 + 146 = 191. At a
// client width of 100 the spare is 100 - 135 - 20, below zero, so the fitted 45 stays.
TEST_F(GridSizesTest, AutoSizeColumnsSharesTheSpareWidthAmongResizableColumns) {
  struct Case {
    const char* name;
    std::vector<BYTE> resizable;
    int client;
    std::vector<int> widths;
  };
  // Every cell measures 40 wide: auto-sized columns become 45; column widths start at 70.
  const Case cases[] = {
      // k = 3: (400 + 0 - 135 - 20) / 3 + 1 = 82 more each.
      {"three resizable columns", {1, 1, 1}, 400, {127, 127, 127}},
      // k = 2 sizes columns 0 and 1; fixed width 70: (400 + 70 - 160 - 20) / 2 + 1 = 146.
      {"a fixed-width column", {1, 1, 0}, 400, {191, 191, 70}},
      {"no room to share", {1, 1, 1}, 100, {45, 45, 45}},
      {"nothing resizable: nothing to share", {0, 0, 0}, 400, {70, 70, 70}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SizedGrid grid;
    grid.client = CRect(0, 0, c.client, 300);
    grid.SetColumnCount(3);
    grid.SetRowCount(3);
    for (int col = 0; col < 3; ++col) {
      grid.SetColumnWidth(col, 70);
      grid.columnResizable[std::size_t(col)] = c.resizable[std::size_t(col)];
      for (int r = 0; r < 3; ++r) grid.SetExtent(r, col, 40, 16);
    }
    grid.AutoSizeColumns();
    for (int col = 0; col < 3; ++col) EXPECT_EQ(grid.GetColumnWidth(col), c.widths[std::size_t(col)]) << col;
  }
}

TEST_F(GridSizesTest, AutoSizeRowsLeavesHiddenRowsHidden) {
  SizedGrid grid;
  grid.SetColumnCount(2);
  grid.SetRowCount(3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) grid.SetExtent(r, c, 40, 18 + r);
  // Hidden only after its cells got a height of 19, so the 0 checked below shows that the row was
  // skipped. Rows 0 and 2 take exactly 18 and 20, without the padding that columns get.
  grid.SetRowHeight(1, 0);
  grid.AutoSizeRows();
  EXPECT_EQ(grid.GetRowHeight(0), 18);
  EXPECT_EQ(grid.GetRowHeight(1), 0);
  EXPECT_EQ(grid.GetRowHeight(2), 20);
}

}  // namespace
