// The grid's mouse: the wheel, hover over dividers and cells (cursors, hover notices, tips and
// title tips), presses and releases, double clicks and the right button.
#include "GridInputKit.h"
#include "controls/grid/GridCell.h"
#include "core/Config.h"
#include "platform/win/qt/CursorService.h"

namespace {

// A cell that records what the grid tells it about the mouse.
class RecordingCell : public CGridCell {
 public:
  void OnMouseEnter(CGridCtrl* grid, const RECT* rect) override {
    calls.push_back("enter");
    CGridCell::OnMouseEnter(grid, rect);
  }
  void OnMouseLeave(CGridCtrl* grid, const RECT* rect) override {
    calls.push_back("leave");
    CGridCell::OnMouseLeave(grid, rect);
  }
  void OnClickDown(POINT p, CGridCtrl* grid, const RECT* rect) override {
    calls.push_back("down");
    CGridCell::OnClickDown(p, grid, rect);
  }
  void OnClick(POINT p, CGridCtrl* grid, const RECT* rect) override {
    calls.push_back("click");
    CGridCell::OnClick(p, grid, rect);
  }
  void OnDblClick(POINT) override { calls.push_back("dblclick"); }
  void OnRClick(POINT p) override {
    calls.push_back("rclick");
    rclickPoint = p;
  }
  std::vector<std::string> calls;
  POINT rclickPoint{};
};

class GridMouseTest : public GridInputTest {
 protected:
  void SetUp() override {
    cellFactory = [] { return new RecordingCell; };
    GridInputTest::SetUp();
    grid.SetFocus();
  }
  RecordingCell* Cell(int row, int col) { return static_cast<RecordingCell*>(grid.GetCell(row, col)); }
  // A click as the user makes it: the pointer comes to the point first.
  void Click(CPoint p, UINT flags = 0) {
    Mouse(WM_MOUSEMOVE, p, flags);
    Mouse(WM_LBUTTONDOWN, p, flags | MK_LBUTTON);
    Mouse(WM_LBUTTONUP, p, flags);
  }
};

TEST_F(GridMouseTest, TheWheel) {
  struct Row {
    int lines;
    short delta;
    std::vector<UINT> posted;
  };
  for (Row r : {Row{3, 120, {SB_LINEUP, SB_LINEUP, SB_LINEUP}}, Row{3, -120, {SB_LINEDOWN, SB_LINEDOWN, SB_LINEDOWN}},
                Row{-1, -240, {SB_PAGEDOWN, SB_PAGEDOWN}}, Row{-1, 120, {SB_PAGEUP}}}) {
    grid.wheelScrollLines = r.lines;
    grid.scrolls.clear();
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(r.delta)), 0);
    EXPECT_TRUE(grid.scrolls.empty()) << "posted, not sent";
    PumpMessages();
    EXPECT_EQ(grid.Scrolls(WM_VSCROLL), r.posted) << r.lines << " " << r.delta;
  }
}

TEST_F(GridMouseTest, TheWheelInVirtualRowMode) {
  grid.DestroyWindow();
  grid.SetRowCount(0);
  grid.SetRowCount(11);
  grid.virtualRowMode = TRUE;
  grid.virtualRowTotal = 100;
  ASSERT_TRUE(grid.Create(CRect(0, 0, 300, 9 * kHeight + 5), &owner, 9));
  for (int r = 0; r < 11; ++r) grid.SetRowHeight(r, kHeight);
  grid.firstDataRow = 1;
  ASSERT_EQ(grid.GetLastFittingRow(), 8);
  // Rolling down past the last fitting row selects it and scrolls the rest line by line; with
  // switch 19 a notch moves by the rows in view.
  const CCellRange visible = grid.GetVisibleNonFixedCellRange();
  const int pageRows = visible.maxRow - visible.minRow;
  struct Row {
    int byPage;
    int from;
    short delta;
    int selected;
    int lineDowns;
  };
  for (Row r : {Row{0, 3, -120, 4, 0}, Row{0, 7, -720, 8, 5}, Row{1, 3, -120, std::min(3 + pageRows, 8), std::max(0, 3 + pageRows - 8)}}) {
    CConfig::GetInstance()->SetSwitch(19, r.byPage);
    grid.firstDataRow = 1;
    grid.SelectRow(r.from);
    grid.scrolls.clear();
    grid.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WORD(r.delta)), 0);
    auto vs = grid.Scrolls(WM_VSCROLL);
    EXPECT_EQ(grid.GetSelectedCellRange().maxRow, r.selected) << r.byPage << " " << r.from << " " << r.delta;
    EXPECT_EQ(std::count(vs.begin(), vs.end(), UINT(SB_LINEDOWN)), r.lineDowns) << r.from << " " << r.delta;
    EXPECT_EQ(std::count(vs.begin(), vs.end(), UINT(SB_LINEUP)), 0);
  }
  CConfig::GetInstance()->SetSwitch(19, 0);
}

TEST_F(GridMouseTest, HoverOverDividersAndCells) {
  struct Row {
    const char* what;
    CPoint p;
    int mode;
    HCURSOR cursor;
  };
  const Row rows[] = {
      {"a column divider in the header", {119, 10}, GRID_MOUSE_OVER_COL_DIVIDE, LoadCursor(nullptr, IDC_SIZEWE)},
      {"a row divider in the fixed column", {30, 59}, GRID_MOUSE_OVER_ROW_DIVIDE, LoadCursor(nullptr, IDC_SIZENS)},
      {"away from them", {90, 50}, GRID_MOUSE_NOTHING, LoadCursor(nullptr, IDC_ARROW)},
  };
  for (const Row& r : rows) {
    Mouse(WM_MOUSEMOVE, r.p);
    EXPECT_EQ(grid.mouseMode, r.mode) << r.what;
    EXPECT_EQ(CCursorService::Instance().Current(), r.cursor) << r.what;
  }

  // Cells with a bitmap background are told of the pointer entering and leaving.
  Cell(2, 2)->SetBitmapBackground(TRUE);
  Mouse(WM_MOUSEMOVE, Centre(2, 2));
  Mouse(WM_MOUSEMOVE, Centre(2, 2) + CPoint(1, 0));
  Mouse(WM_MOUSEMOVE, Centre(4, 4));
  EXPECT_EQ(Cell(2, 2)->calls, (std::vector<std::string>{"enter", "enter", "leave"}));

  // A tip cell shows its tip once per rectangle.
  grid.SetItemToolTip(3, 2, TRUE, u"Spread 0.30", 300);
  Mouse(WM_MOUSEMOVE, Centre(3, 2));
  ASSERT_NE(grid.toolTip.m_hWnd, nullptr);
  CRect cell;
  grid.GetCellRect(3, 2, &cell);
  EXPECT_EQ(grid.lastTipRect, cell);
  grid.lastTipRect = CRect();  // shown again only when the rectangle changes
  Mouse(WM_MOUSEMOVE, Centre(3, 2));
  EXPECT_EQ(grid.lastTipRect, cell);
  EXPECT_EQ(grid.toolTip.GetToolCount(), 1);

  // A cut-off text shows the title tip over it.
  grid.SetItemText(7, 4, u"A text far wider than its cell");
  Mouse(WM_MOUSEMOVE, Centre(7, 4));
  EXPECT_TRUE(grid.titleTip.IsWindowVisible());
  grid.HideTitleTip();
  grid.titleTips = FALSE;
  Mouse(WM_MOUSEMOVE, Centre(7, 4) + CPoint(1, 0));
  EXPECT_FALSE(grid.titleTip.IsWindowVisible());
}

TEST_F(GridMouseTest, PressAndReleaseModes) {
  struct Row {
    const char* what;
    std::function<void()> setup;
    CPoint at;
    int mode;  // after the press
  };
  const Row rows[] = {
      {"a header cell", [] {}, {90, 10}, GRID_MOUSE_SELECT_COL},
      {"a fixed-column cell", [] {}, {30, 50}, GRID_MOUSE_SELECT_ROW},
      {"the corner", [] {}, {30, 10}, GRID_MOUSE_SELECT_ALL},
      {"a data cell", [] {}, {90, 50}, GRID_MOUSE_SELECT_CELLS},
      {"a data cell in list mode", [this] { grid.listMode = TRUE; }, {90, 50}, GRID_MOUSE_SELECT_ROW},
  };
  for (const Row& r : rows) {
    grid.listMode = FALSE;
    grid.headerColumnClick = TRUE;
    r.setup();
    Mouse(WM_LBUTTONDOWN, r.at, MK_LBUTTON);
    EXPECT_EQ(grid.mouseMode, r.mode) << r.what;
    EXPECT_EQ(::GetCapture(), grid.m_hWnd) << r.what;
    if (r.mode == GRID_MOUSE_SELECT_COL) { EXPECT_EQ(grid.clickedHeaderColumn, 1); }
    if (r.mode == GRID_MOUSE_SELECT_CELLS || (r.mode == GRID_MOUSE_SELECT_ROW && r.at.x > 60)) {
      EXPECT_EQ(grid.autoScrollTimer, int(GRID_AUTOSCROLL_TIMER)) << r.what;
    }
    Mouse(WM_LBUTTONUP, r.at);
    EXPECT_EQ(grid.mouseMode, GRID_MOUSE_NOTHING) << r.what;
    EXPECT_EQ(::GetCapture(), nullptr) << r.what;
    EXPECT_EQ(grid.autoScrollTimer, 0) << r.what;
  }
}

TEST_F(GridMouseTest, AClickEndsWithItsNoticesInOrder) {
  owner.Clear();
  Cell(2, 2)->calls.clear();
  Click(Centre(2, 2));
  EXPECT_EQ(Cell(2, 2)->calls, (std::vector<std::string>{"down", "click"}));
  std::vector<int> codes = owner.Codes();
  EXPECT_EQ(codes, (std::vector<int>{GVN_SELCHANGING, GVN_SELCHANGED, GVN_CLICK}));
  EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 2));
  PumpMessages();
  ASSERT_EQ(owner.Of(WM_COMMAND).size(), 1u);
  EXPECT_EQ(owner.Of(WM_COMMAND)[0].wParam, WPARAM(9));
  EXPECT_EQ(owner.Of(WM_COMMAND)[0].lParam, LPARAM(grid.m_hWnd));

  // Ctrl+press on a selected cell takes it out of the selection.
  grid.SetSelectedRange(2, 2, 2, 4);
  Mouse(WM_LBUTTONDOWN, Centre(2, 4), MK_LBUTTON | MK_CONTROL);
  EXPECT_FALSE(grid.IsCellSelected(2, 4));
  EXPECT_TRUE(grid.IsCellSelected(2, 2));
  Mouse(WM_LBUTTONUP, Centre(2, 4));
}

TEST_F(GridMouseTest, EditingOnReleaseSizingSortingAndRowDrags) {
  // Without edit on double click, a press on an editable cell's text opens the editor on release.
  std::vector<UINT> opened;
  SetInPlaceEditorFactory([&](const InPlaceEditorParams& p) -> IInPlaceEditor* {
    opened.push_back(p.firstChar);
    return nullptr;
  });
  grid.editable = TRUE;
  grid.editOnDoubleClick = FALSE;
  grid.GetCell(2, 2)->SetEditOptions(TRUE, nullptr, FALSE, nullptr);
  CRect cell;
  grid.GetCellRect(2, 2, &cell);
  Mouse(WM_LBUTTONDOWN, cell.TopLeft() + CPoint(4, 8), MK_LBUTTON);
  EXPECT_EQ(grid.mouseMode, GRID_MOUSE_PREPARE_EDIT);
  Mouse(WM_LBUTTONUP, cell.TopLeft() + CPoint(4, 8));
  EXPECT_EQ(opened, std::vector<UINT>{1});
  grid.GetCell(2, 2)->OnEndEdit();
  grid.editOnDoubleClick = TRUE;

  // Sizing a column: the width follows the release, at least 1 (0 when columns may hide).
  struct Size {
    BOOL allowHide;
    int releaseX;
    int width;
  };
  for (Size s : {Size{FALSE, 100, 40}, Size{FALSE, 50, 1}, Size{TRUE, 50, 0}}) {
    grid.SetColumnWidth(1, kWidth);
    grid.allowColumnHide = s.allowHide;
    Mouse(WM_MOUSEMOVE, CPoint(119, 10));
    Mouse(WM_LBUTTONDOWN, CPoint(119, 10), MK_LBUTTON);
    ASSERT_EQ(grid.mouseMode, GRID_MOUSE_SIZING_COL);
    Mouse(WM_MOUSEMOVE, CPoint(s.releaseX, 10), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, CPoint(s.releaseX, 10));
    EXPECT_EQ(grid.GetColumnWidth(1), s.width) << s.releaseX;
  }
  grid.SetColumnWidth(1, kWidth);
  // In virtual-row mode the owner hears of the sized column (2020), also from a divider's double click.
  grid.virtualRowMode = TRUE;
  owner.Clear();
  Mouse(WM_MOUSEMOVE, CPoint(119, 10));
  Mouse(WM_LBUTTONDOWN, CPoint(119, 10), MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, CPoint(130, 10), MK_LBUTTON);
  Mouse(WM_LBUTTONUP, CPoint(130, 10));
  Mouse(WM_MOUSEMOVE, CPoint(129, 10));
  Mouse(WM_LBUTTONDBLCLK, CPoint(129, 10));
  auto sized = owner.Of(WM_GRID_COLUMNSIZED);
  ASSERT_EQ(sized.size(), 2u);
  EXPECT_EQ(sized[0].wParam, WPARAM(1));
  EXPECT_EQ(sized[1].wParam, WPARAM(1));
  grid.virtualRowMode = FALSE;
  grid.SetColumnWidth(1, kWidth);

  // With sort on click, a header key of 26 or below is only a click.
  grid.sortOnClick = TRUE;
  grid.GetCell(0, 2)->SetData(26);
  const int sortColumn = grid.sortColumn;
  owner.Clear();
  Click(Centre(0, 2));
  EXPECT_EQ(owner.Codes(), (std::vector<int>{GVN_SELCHANGING, GVN_CLICK}));
  EXPECT_EQ(grid.sortColumn, sortColumn);
  grid.sortOnClick = FALSE;

  // Dragging rows in list mode tells the owner where a row went.
  grid.listMode = TRUE;
  grid.rowDragEnabled = TRUE;
  struct Drag {
    int from, to;
    size_t messages;
  };
  for (Drag d : {Drag{4, 9, 1}, Drag{4, 4, 0}}) {
    owner.Clear();
    Mouse(WM_LBUTTONDOWN, Centre(d.from, 2), MK_LBUTTON);
    Mouse(WM_MOUSEMOVE, Centre(d.to, 2), MK_LBUTTON);
    Mouse(WM_LBUTTONUP, Centre(d.to, 2));
    auto moved = owner.Of(WM_GRID_ROWMOVED);
    ASSERT_EQ(moved.size(), d.messages) << d.from << "->" << d.to;
    if (d.messages) {
      EXPECT_EQ(moved[0].wParam, WPARAM(d.from));
      EXPECT_EQ(moved[0].lParam, LPARAM(d.to));
    }
    EXPECT_EQ(grid.rowDragFrom, -1);
  }
}

TEST_F(GridMouseTest, CheckBoxes) {
  grid.SetCheckBoxColumn(1);
  grid.GetCell(0, 1)->SetCheckBox(TRUE);
  auto checked = [this](int row) { return (grid.GetCell(row, 1)->GetState() & GVIS_CHECKED) != 0; };
  // Exclusive: checking a row clears the others.
  Click(Centre(2, 1));
  Click(Centre(4, 1));
  EXPECT_FALSE(checked(2));
  EXPECT_TRUE(checked(4));
  // The header's box sets the whole column; then a row box brings the header back in step.
  grid.exclusiveCheck = FALSE;
  Click(Centre(0, 1));
  for (int r = 1; r < kRows; ++r) EXPECT_TRUE(checked(r)) << r;
  EXPECT_TRUE(checked(0));
  Click(Centre(7, 1));
  EXPECT_FALSE(checked(7));
  EXPECT_FALSE(checked(0)) << "not every row is checked any more";
}

TEST_F(GridMouseTest, DoubleClicksAndTheRightButton) {
  // A column divider: the column fits its widest cell; 2020 in virtual-row mode.
  grid.virtualRowMode = FALSE;
  grid.SetItemText(4, 1, u"A rather long text in column one");
  Mouse(WM_MOUSEMOVE, CPoint(119, 10));
  Mouse(WM_LBUTTONDBLCLK, CPoint(119, 10));
  EXPECT_GT(grid.GetColumnWidth(1), kWidth);
  grid.SetColumnWidth(1, kWidth);

  // A header with a sort key: the order reverses and the owner hears 2017 in virtual-row mode.
  grid.sortOnClick = TRUE;
  grid.GetCell(0, 2)->SetData(31);
  grid.sortColumn = 2;
  grid.sortAscending = TRUE;
  Mouse(WM_MOUSEMOVE, Centre(0, 2));
  Mouse(WM_LBUTTONDBLCLK, Centre(0, 2));
  EXPECT_FALSE(grid.sortAscending);
  EXPECT_EQ(grid.GetItemText(1, 2), CString(u"r9c2")) << "descending text order puts r9 first";

  // Elsewhere in a row the row's check box toggles, then NM_DBLCLK.
  grid.SetCheckBoxColumn(1);
  owner.Clear();
  Mouse(WM_LBUTTONDBLCLK, Centre(6, 4));
  EXPECT_TRUE(grid.GetCell(6, 1)->GetState() & GVIS_CHECKED);
  EXPECT_EQ(owner.Codes().back(), GVN_DBLCLICK);
  EXPECT_EQ(Cell(6, 4)->calls.back(), "dblclick");

  // Right button: the release focuses the cell and tells the owner NM_RCLICK with it.
  owner.Clear();
  Mouse(WM_RBUTTONDOWN, Centre(6, 2), MK_RBUTTON);
  EXPECT_EQ(grid.selectionStartCell, CCellID(6, 2));
  Mouse(WM_RBUTTONUP, Centre(6, 2));
  EXPECT_EQ(grid.GetFocusCell(), CCellID(6, 2));
  EXPECT_EQ(Cell(6, 2)->calls.back(), "rclick");
  ASSERT_FALSE(owner.notices.empty());
  EXPECT_EQ(owner.notices.back().code, GVN_RCLICK);
  EXPECT_EQ(owner.notices.back().row, 6);
  Mouse(WM_RBUTTONUP, CPoint(390, 290));
  EXPECT_EQ(owner.notices.back().code, GVN_RCLICK);
  EXPECT_EQ(owner.notices.back().row, -1);
  EXPECT_EQ(owner.notices.back().col, -1);
}

}  // namespace
