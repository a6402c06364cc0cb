// The grid's sizing line, header drags, the owner's row drags and losing the capture.
#include "GridInputKit.h"
#include "platform/win/qt/CursorService.h"

namespace {

// The quote board's row-drag handler as the grid sees it.
class FakeDragHandler : public IDragMoveCellHander {
 public:
  // Stores the arguments as received, so the tests can check which of them the grid gives in
  // screen coordinates and which as offsets.
  int BeginDrag(int x, int y, int offsetX, int offsetY) override {
    begins.push_back({x, y, offsetX, offsetY});
    dragging = true;
    return 1;
  }
  int DragMove(int x, int y, RECT) override {
    moves.push_back({x, y});
    // Tells the grid whether the move was taken; the default of 1 takes every move.
    return handleMoves;
  }
  int EndDrag(int x, int y, int flag) override {
    ends.push_back({x, y, flag});
    // Clearing the flag makes IsDragging answer 0 from here on, so the grid sees the drag as
    // finished.
    dragging = false;
    return 1;
  }
  int IsDragging() override { return dragging ? 1 : 0; }
  int DropOnWindow(HWND) override { return 0; }

  struct Begin {
    int x, y, offsetX, offsetY;
  };
  struct End {
    int x, y, flag;
  };
  std::vector<Begin> begins;
  std::vector<CPoint> moves;
  std::vector<End> ends;
  bool dragging = false;
  int handleMoves = 1;
};

using GridDragTest = GridInputTest;

TEST_F(GridDragTest, TheSizingLineIsInvertedAndLeavesNoTrace) {
  // The focus is taken and painted before the reference picture; otherwise the press could change
  // pixels that have nothing to do with the line.
  grid.SetFocus();
  PumpMessages();
  const Picture before = Render(grid, "grid-sizing-before");
  Mouse(WM_MOUSEMOVE, CPoint(119, 10));
  Mouse(WM_LBUTTONDOWN, CPoint(119, 10), MK_LBUTTON);
  ASSERT_EQ(grid.mouseMode, GRID_MOUSE_SIZING_COL);
  // The cursor may not leave the band right of the column's left edge, as wide as the cells.
  RECT clip;
  ASSERT_TRUE(CCursorService::Instance().Clip(&clip));
  CRect band(61, 0, 61 + 400 - kWidth, 300);
  // The cursor clip is kept in screen coordinates, so the expected band is converted before
  // comparing.
  grid.ClientToScreen(&band);
  EXPECT_EQ(CRect(clip), band);

  Mouse(WM_MOUSEMOVE, CPoint(150, 40), MK_LBUTTON);
  const Picture during(RenderWindow(grid.m_hWnd));
  RenderWindowToPng(grid.m_hWnd, std::string(VRM2_TEST_OUTPUT_DIR) + "/controls/grid-sizing-line.png");
  // The line is two pixels wide, x = 150 and 151, and is sampled from near the top to near the
  // bottom of the 300 pixel height. Inverting flips all 24 colour bits, hence the XOR with
  // 0xFFFFFF; x = 152 must be untouched.
  for (int y : {5, 40, 150, 290})
    for (int x : {150, 151}) EXPECT_EQ(during.At(x, y), before.At(x, y) ^ 0xFFFFFF) << x << "," << y;
  EXPECT_EQ(during.At(152, 40), before.At(152, 40));
  // Inverting the same pixels a second time restores them, which is how the old line disappears
  // when the cursor moves on.
  EXPECT_EQ(during.At(119, 40), before.At(119, 40)) << "the line at the press was erased";

  // Going back to the press position makes the width change 119 - 119 = 0, so the final picture
  // can be compared with the first one pixel by pixel.
  Mouse(WM_MOUSEMOVE, CPoint(119, 40), MK_LBUTTON);
  Mouse(WM_LBUTTONUP, CPoint(119, 10));
  EXPECT_FALSE(CCursorService::Instance().Clip(&clip)) << "the clip goes with the button";
  EXPECT_EQ(grid.GetColumnWidth(1), kWidth) << "released where it was pressed";
  const Picture after(RenderWindow(grid.m_hWnd));
  bool same = true;
  // Both loops stop at the first difference, which gives one failure instead of up to 120,000.
  for (int y = 0; y < 300 && same; ++y)
    for (int x = 0; x < 400 && same; ++x) same = after.At(x, y) == before.At(x, y);
  EXPECT_TRUE(same) << "the pixels after the release equal those before the press";
}

TEST_F(GridDragTest, HeaderCellsDragToMoveColumns) {
  grid.columnMoveEnabled = TRUE;
  const CString header1 = u"H1", header2 = u"H2";
  grid.SetItemText(0, 1, header1);
  grid.SetItemText(0, 2, header2);
  const CPoint press = Centre(0, 1);
  Mouse(WM_LBUTTONDOWN, press, MK_LBUTTON);
  ASSERT_EQ(grid.mouseMode, GRID_MOUSE_SELECT_COL);
  // The press only arms the preview; the drag itself waits until the cursor has moved more than 5
  // pixels.
  EXPECT_TRUE(grid.dragShowWnd.armed);
  Mouse(WM_MOUSEMOVE, press + CPoint(4, 0), MK_LBUTTON);
  EXPECT_FALSE(grid.dragShowWnd.started) << "4 px start nothing";
  Mouse(WM_MOUSEMOVE, press + CPoint(6, 3), MK_LBUTTON);
  EXPECT_TRUE(grid.dragShowWnd.started);
  // The move that starts the drag does not show the image yet, so another one is needed before
  // visibility can be checked.
  Mouse(WM_MOUSEMOVE, press + CPoint(10, 3), MK_LBUTTON);
  EXPECT_TRUE(grid.dragShowWnd.IsWindowVisible());
  CRect shown;
  grid.dragShowWnd.GetWindowRect(&shown);
  CRect cell;
  grid.GetCellRect(0, 1, &cell);
  grid.ClientToScreen(&cell);
  // The cursor is 3 pixels below the press here, yet the image stays level with the header cell.
  EXPECT_EQ(shown.top, cell.top) << "the image follows x only";
  RenderWindowToPng(grid.dragShowWnd.m_hWnd, std::string(VRM2_TEST_OUTPUT_DIR) + "/controls/grid-header-drag.png");
  Mouse(WM_MOUSEMOVE, Centre(0, 2), MK_LBUTTON);
  Mouse(WM_LBUTTONUP, Centre(0, 2));
  EXPECT_FALSE(grid.dragShowWnd.IsWindowVisible());
  // The two neighbouring headers have changed places: H1 is now in column 2 and H2 in column 1.
  EXPECT_EQ(grid.GetItemText(0, 2), header1) << "the column moved";
  EXPECT_EQ(grid.GetItemText(0, 1), header2);
  EXPECT_TRUE(owner.Of(WM_GRID_COLUMNSREORDERED).empty()) << "2019 only in virtual-row mode";

  grid.virtualRowMode = TRUE;
  Mouse(WM_LBUTTONDOWN, Centre(0, 1), MK_LBUTTON);
  // An 8 pixel move first passes the start distance, then the cursor goes on to the target column.
  // The same drag now sends the owner one message.
  Mouse(WM_MOUSEMOVE, Centre(0, 1) + CPoint(8, 0), MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, Centre(0, 2), MK_LBUTTON);
  Mouse(WM_LBUTTONUP, Centre(0, 2));
  EXPECT_EQ(owner.Of(WM_GRID_COLUMNSREORDERED).size(), 1u);
  grid.virtualRowMode = FALSE;
}

TEST_F(GridDragTest, TheOwnersRowDrag) {
  FakeDragHandler handler;
  grid.dragHandler = &handler;
  grid.listMode = TRUE;
  grid.rowDragEnabled = TRUE;
  const CPoint press = Centre(4, 2);
  Mouse(WM_LBUTTONDOWN, press, MK_LBUTTON);
  // The owner's drag begins with the press itself, without any minimum distance.
  ASSERT_EQ(handler.begins.size(), 1u);
  CPoint screen = press;
  grid.ClientToScreen(&screen);
  // Read after the press, because the press is what selects row 4.
  const CRect row = grid.GetSelectedRowRect();
  EXPECT_EQ(CPoint(handler.begins[0].x, handler.begins[0].y), screen);
  // The offset is the press point measured from the row's top left corner, both in client
  // coordinates, whereas the position above it is in screen coordinates.
  EXPECT_EQ(CPoint(handler.begins[0].offsetX, handler.begins[0].offsetY), press - row.TopLeft());
  EXPECT_EQ(grid.autoScrollTimer, int(GRID_AUTOSCROLL_TIMER));
  // A move the handler takes stops the auto-scroll.
  Mouse(WM_MOUSEMOVE, Centre(8, 2), MK_LBUTTON);
  EXPECT_EQ(handler.moves.size(), 1u);
  EXPECT_EQ(grid.autoScrollTimer, 0);
  // The drop says whether it fell on a data row.
  Mouse(WM_LBUTTONUP, Centre(8, 2));
  ASSERT_EQ(handler.ends.size(), 1u);
  // Flag 1: the button was released over row 8, a data row.
  EXPECT_EQ(handler.ends[0].flag, 1);

  // Leaving the window during the drag drops it there and frees the mouse.
  Mouse(WM_LBUTTONDOWN, press, MK_LBUTTON);
  ASSERT_EQ(::GetCapture(), grid.m_hWnd);
  CPoint outside(600, 500);
  grid.ClientToScreen(&outside);
  // WM_MOUSELEAVE carries no position, so the drop point has to come from the cursor. It is placed
  // at (600, 500), outside the 400 by 300 client area.
  CCursorService::Instance().SetPosition(outside);
  grid.SendMessage(WM_MOUSELEAVE);
  EXPECT_EQ(::GetCapture(), nullptr);
  ASSERT_EQ(handler.ends.size(), 2u);
  EXPECT_EQ(CPoint(handler.ends[1].x, handler.ends[1].y), outside);
  EXPECT_EQ(handler.ends[1].flag, 0) << "outside the rows";
  // The handler is a local that ends with this test, while the grid belongs to the fixture and
  // lives on; the pointer must not be left behind.
  grid.dragHandler = nullptr;
}

TEST_F(GridDragTest, LosingTheCaptureEndsTheDrags) {
  FakeDragHandler handler;
  grid.dragHandler = &handler;
  grid.virtualRowMode = TRUE;
  grid.listMode = TRUE;
  grid.rowDragEnabled = TRUE;
  Mouse(WM_LBUTTONDOWN, Centre(4, 2), MK_LBUTTON);
  ASSERT_TRUE(handler.dragging);
  CPoint over = Centre(6, 2);
  grid.ClientToScreen(&over);
  // WM_CAPTURECHANGED has no coordinates either, so the cursor is put over row 6 for the drop to
  // be found there.
  CCursorService::Instance().SetPosition(over);
  // The grid taking the capture itself changes nothing.
  grid.SendMessage(WM_CAPTURECHANGED, 0, LPARAM(grid.m_hWnd));
  EXPECT_TRUE(handler.ends.empty());
  EXPECT_EQ(grid.autoScrollTimer, int(GRID_AUTOSCROLL_TIMER));
  // lParam names the window that gains the capture. Since it is not the grid, the auto-scroll
  // stops and the drag ends exactly once.
  grid.SendMessage(WM_CAPTURECHANGED, 0, LPARAM(owner.m_hWnd));
  EXPECT_EQ(grid.autoScrollTimer, 0);
  ASSERT_EQ(handler.ends.size(), 1u);
  EXPECT_EQ(CPoint(handler.ends[0].x, handler.ends[0].y), over);
  EXPECT_EQ(handler.ends[0].flag, 1) << "over a data row while dragging rows";
  // Detached before the capture is released, since that can send the grid another
  // WM_CAPTURECHANGED, and before the local handler goes away.
  grid.dragHandler = nullptr;
  ::ReleaseCapture();
}

}  // namespace
