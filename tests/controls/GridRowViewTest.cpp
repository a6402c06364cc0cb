// The grid's window side of rows and tips: scrolling a data row into view, bringing a cell
// into view, the selected row's band, the cell tip control and the mouse leaving the window.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "AccessGrid.h"
#include "controls/grid/GridCtrl.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

// A window that keeps the messages it gets with their wParam.
class GridRowViewParentWnd : public CWnd {
 public:
  // Notes the message before the base class handles it, so a message counts whether or not it is
  // handled. The lParam is not kept.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    messages.emplace_back(msg, wParam);
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  // Keeps the order of arrival and repeats, so a test can check how often a message came as well
  // as its wParam.
  std::vector<std::pair<UINT, WPARAM>> Of(UINT msg) const {
    std::vector<std::pair<UINT, WPARAM>> out;
    for (const auto& m : messages)
      if (m.first == msg) out.push_back(m);
    return out;
  }
  std::vector<std::pair<UINT, WPARAM>> messages;
};

// A grid whose scroll messages are noted and swallowed, that notes its timers, and whose
// scrolling takes the keyboard focus as a scroll bar click would.
class WindowGrid : public CGridCtrl {
 public:
  // The factory is set in the constructor, before a row or column can exist, so the cells made
  // later are ProbeCells. Probe relies on this: its cast gives null for a cell of another class.
  WindowGrid() { cellClass = [] { return static_cast<CGridCellBase*>(new ProbeCell); }; }
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // The tick is noted and the timer still goes on to the grid's own handler, so the noting does
    // not change what the grid does.
    if (msg == WM_TIMER && wParam == GRID_SCROLL_REQUEST_TIMER) requestTimers.push_back(::GetTickCount());
    if (swallowScrolls && (msg == WM_HSCROLL || msg == WM_VSCROLL)) {
      // Only the scroll code in the low word is kept. As the message stops here, the grid's scroll
      // position does not move, so a caller that sends several lines must count them itself and
      // cannot wait for the view to change.
      scrolls.emplace_back(msg, int(LOWORD(wParam)));
      ::SetFocus(m_hWnd);
      return TRUE;
    }
    return CGridCtrl::OnWndMsg(msg, wParam, lParam, result);
  }
  ProbeCell* Probe(int row, int col) const { return dynamic_cast<ProbeCell*>(GetCell(row, col)); }

  bool swallowScrolls = false;
  std::vector<std::pair<UINT, int>> scrolls;
  std::vector<DWORD> requestTimers;
};

// Time moves on only through vclock::Advance and posted messages and timers arrive in
// PumpMessages, so a test decides when each one takes effect. The queue is opened before the
// parent window is made and shut down after it is destroyed.
class GridRowViewTest : public GridTestBase {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();
    vclock::SetTestClock(1700000000000, 1000);
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, 0));
  }
  void TearDown() override {
    parent.DestroyWindow();
    CMessageQueue::Instance().Shutdown();
  }
  // A grid of 125 px height: one fixed row and `rows` data rows of 20 px, columns of `width`.
  void Make(WindowGrid& grid, int rows, int cols, int width) {
    // The 125 px hold the header and five whole rows, 6 * 20 = 120, and the last 5 px show the top
    // of grid row 6. The row count includes the header, hence rows + 1 here and the inclusive loop
    // over the heights.
    ASSERT_TRUE(grid.Create(CRect(0, 0, 300, 125), &parent, 7));
    grid.SetColumnCount(cols);
    grid.SetRowCount(rows + 1);
    grid.SetFixedRowCount(1);
    for (int r = 0; r <= rows; ++r) grid.SetRowHeight(r, 20);
    for (int c = 0; c < cols; ++c) grid.SetColumnWidth(c, width);
  }

  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics scoped{&metrics};
  GridRowViewParentWnd parent;
};

TEST_F(GridRowViewTest, ScrollRowIntoViewMovesTheWindowOverTheDataRows) {
  struct Case {
    const char* name;
    // Data rows count from 1, and a firstBefore of 0 means nothing was scrolled yet. The focus row
    // is row - first + 1 and the position (first - 1) * 20: data row 12 with first row 7 gives
    // grid row 12 - 7 + 1 = 6 and position 6 * 20 = 120.
    int firstBefore, row;
    int firstAfter, focusRow, position;
    bool changed;
  };
  // Five data rows fit below the header (GetLastFittingRow 5); the owner holds 25.
  const Case cases[] = {
      {"before the first scroll, data row 1", 0, 1, 1, 1, 0, true},
      {"before the first scroll, data row 4 shows in grid row 4", 0, 4, 1, 4, 0, true},
      {"beyond the data: row 1", 1, 30, 1, 1, 0, false},
      {"below the window", 1, 12, 7, 6, 120, true},
      {"above the window", 7, 3, 3, 1, 40, true},
      {"inside the window", 7, 9, 7, 3, 120, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowGrid grid;
    Make(grid, 10, 3, 80);
    // The ten data rows of the grid are a window onto 25 rows of the owner. Mode and total are set
    // before the scroll bars are reset, and firstDataRow only afterwards, so each case starts from
    // its own value.
    grid.virtualRowMode = TRUE;
    grid.virtualRowTotal = 25;
    grid.ResetScrollBars();
    PumpMessages();  // what the reset itself posted
    grid.firstDataRow = c.firstBefore;
    parent.messages.clear();

    grid.ScrollRowIntoView(c.row);
    EXPECT_EQ(grid.firstDataRow, c.firstAfter);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(c.focusRow, 0));
    // The focus is kept twice: the focus cell is a grid row, while focusDataRow is the owner's row
    // and stays valid when the window moves. Row 30 lies past the total of 25 and falls back to 1.
    EXPECT_EQ(grid.focusDataRow, c.row > 25 ? 1 : c.row);
    EXPECT_EQ(grid.GetSelectedCellRange(), CCellRange(c.focusRow, 0, c.focusRow, 2));
    EXPECT_EQ(grid.vertScrollBar->GetScrollPos(), c.position);
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), c.position);

    PumpMessages();
    using Posted = std::vector<std::pair<UINT, WPARAM>>;
    // The parent hears of a scroll only when firstDataRow changed. Going from 0 to 1 counts as a
    // change, while a row already inside the window moves just the focus and posts nothing.
    const Posted firstRowChanged{{WM_USER + 1, 1}};
    EXPECT_EQ(parent.Of(WM_USER + 1), c.changed ? firstRowChanged : Posted());
    // No time has passed since the scroll, so this is also the moment the timer was set. It must
    // be silent after 999 ms and fire at exactly 1000.
    const DWORD start = ::GetTickCount();
    vclock::Advance(999);
    PumpMessages();
    EXPECT_TRUE(grid.requestTimers.empty());
    vclock::Advance(1);
    PumpMessages();
    EXPECT_EQ(grid.requestTimers, c.changed ? std::vector<DWORD>{start + 1000} : std::vector<DWORD>());
  }
}

TEST_F(GridRowViewTest, ScrollRowIntoViewRestartsTheRequestTimerAndNeedsSelection) {
  WindowGrid grid;
  Make(grid, 10, 3, 80);
  grid.virtualRowMode = TRUE;
  grid.virtualRowTotal = 25;
  grid.ResetScrollBars();
  grid.firstDataRow = 1;
  grid.ScrollRowIntoView(12);
  vclock::Advance(600);
  PumpMessages();
  // The second scroll comes 600 ms after the first and starts the wait again. The only request is
  // due 1600 ms after the first scroll; a timer that was not restarted would have left an entry at
  // 1000. The first data row is now 20 - 5 = 15, which the checks below rely on.
  grid.ScrollRowIntoView(20);
  const DWORD restarted = ::GetTickCount();
  vclock::Advance(1000);
  PumpMessages();
  EXPECT_EQ(grid.requestTimers, std::vector<DWORD>{restarted + 1000}) << "one request, after the last scroll";

  grid.selectionEnabled = FALSE;
  grid.ScrollRowIntoView(3);
  EXPECT_EQ(grid.firstDataRow, 15) << "without selection nothing moves";
  grid.selectionEnabled = TRUE;
  grid.ScrollRowIntoView(0);
  EXPECT_EQ(grid.firstDataRow, 15) << "a row inside the fixed rows is no data row";
}

TEST_F(GridRowViewTest, EnsureVisibleScrollsOneLinePerShownRowOrColumnAndGivesTheFocusBack) {
  WindowGrid grid;
  Make(grid, 10, 6, 100);  // columns 0-2 and rows 1-6 in view
  grid.SetColumnWidth(4, 0);
  grid.SetRowHeight(8, 0);
  // With the bar hidden the full 300 px belong to the cells, which is what puts exactly three
  // columns of 100 px in view.
  grid.vertScrollBar->ShowWindow(SW_HIDE);
  grid.swallowScrolls = true;
  ::SetFocus(parent.m_hWnd);

  // Columns 3 to 5 lie between the view and the target, and column 4 has no width, so two steps
  // right are due. Rows 7 to 9 with row 8 hidden give two steps down in the same way.
  grid.EnsureVisible(9, 5);
  using Scrolls = std::vector<std::pair<UINT, int>>;
  EXPECT_EQ(grid.scrolls, (Scrolls{{WM_HSCROLL, SB_LINERIGHT},
                                   {WM_HSCROLL, SB_LINERIGHT},
                                   {WM_VSCROLL, SB_LINEDOWN},
                                   {WM_VSCROLL, SB_LINEDOWN}}))
      << "column 4 and row 8 are hidden";
  // Each noted scroll moved the focus to the grid, so finding it at the parent shows that
  // EnsureVisible put it back.
  EXPECT_EQ(::GetFocus(), parent.m_hWnd);

  // Scrolled down to row 4: rows 3 and 2 lie between the view and row 2.
  grid.scrolls.clear();
  // 60 px are three rows of 20, so row 4 comes first below the header. The position is set
  // directly, without a scroll message, so the top left cell is worked out anew before
  // EnsureVisible relies on it.
  grid.SetScrollPos(SB_VERT, 60);
  grid.GetTopLeftNonFixedCell(TRUE);
  grid.EnsureVisible(2, 1);
  EXPECT_EQ(grid.scrolls, (Scrolls(2, {WM_VSCROLL, SB_LINEUP})));

  grid.scrolls.clear();
  grid.EnsureVisible(0, 1);
  EXPECT_EQ(grid.scrolls, (Scrolls(3, {WM_VSCROLL, SB_LINEUP}))) << "up to the first data row, not into the header";

  grid.scrolls.clear();
  // While drawing is off, EnsureVisible sends no scroll at all, even for a cell that is out of
  // view.
  grid.allowDraw = FALSE;
  grid.EnsureVisible(9, 5);
  EXPECT_TRUE(grid.scrolls.empty());

  // With the grid's own scrolling the cell ends wholly in view.
  grid.allowDraw = TRUE;
  grid.swallowScrolls = false;
  grid.vertScrollBar->ShowWindow(SW_SHOW);
  grid.EnsureVisible(10, 1);
  EXPECT_TRUE(grid.IsCellFullyVisible(10, 1));
  EXPECT_EQ(::GetFocus(), parent.m_hWnd);
}

TEST_F(GridRowViewTest, SelectedRowRectIsTheBandOfTheFirstSelectedRow) {
  WindowGrid grid;
  Make(grid, 10, 3, 80);
  EXPECT_EQ(grid.GetSelectedRowRect(), CRect(0, 0, 0, 0)) << "nothing selected";
  grid.SelectRow(3);
  // The band starts one pixel above row 3, at 59 instead of 60, and its bottom of 80 is exclusive.
  // Its right edge is the sum of the columns, 3 * 80 = 240, as that is less than the client width.
  EXPECT_EQ(grid.GetSelectedRowRect(), CRect(0, 59, 240, 80)) << "the shown columns end first";

  // Now the columns add up to 450 px, more than the client's 300, so the client is the limit: 300
  // - 16 = 284 with the bar shown, and 300 once it is hidden.
  for (int c = 0; c < 3; ++c) grid.SetColumnWidth(c, 150);
  grid.vertScrollBar->MoveWindow(284, 0, 16, 125);
  grid.vertScrollBar->ShowWindow(SW_SHOW);
  EXPECT_EQ(grid.GetSelectedRowRect(), CRect(0, 59, 284, 80)) << "the client less the vertical bar";
  grid.vertScrollBar->ShowWindow(SW_HIDE);
  EXPECT_EQ(grid.GetSelectedRowRect(), CRect(0, 59, 300, 80));
}

TEST_F(GridRowViewTest, ADestroyedGridDeletesItsItemsWithoutTellingTheOwner) {
  {
    WindowGrid grid;
    Make(grid, 10, 3, 80);
    // Gives the grid a focus cell, so its destruction has some state to clear. The messages this
    // causes are pumped and dropped first, and whatever the parent holds after the block comes
    // from the destruction.
    grid.SetFocusCell(3, 1);
    PumpMessages();
    parent.messages.clear();
  }
  EXPECT_TRUE(parent.Of(WM_GRID_HSCROLLINFO).empty());
  EXPECT_TRUE(parent.Of(WM_NOTIFY).empty());
}

// A memory DC with its own bitmap of the given size.
struct RowViewCanvas {
  // The fill is a colour that no cell of the test uses, so pixels left unpainted stand out.
  RowViewCanvas(int w, int h) {
    dc.CreateCompatibleDC(nullptr);
    bitmap.CreateCompatibleBitmap(&dc, w, h);
    old = dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, w, h, RGB(1, 2, 3));
  }
  // Puts the first bitmap back before the members go. The bitmap member is destroyed ahead of the
  // DC, and GDI does not delete a bitmap that is still selected into a DC.
  ~RowViewCanvas() { dc.SelectObject(old); }
  CDC dc;
  CBitmap bitmap;
  CBitmap* old = nullptr;
};

TEST_F(GridRowViewTest, PaintToDCCopiesTheSelectedRowOfTheRenderedGrid) {
  struct Case {
    const char* name;
    int row;
  };
  // Row 6 spans y 120-139 of a 125 px client area.
  const Case cases[] = {{"a row in view", 3}, {"a row cut off by the client area", 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowGrid grid;
    Make(grid, 10, 3, 80);
    // Red tells the row and green the column, so each cell has a colour of its own: cell (3, 1) is
    // RGB(30, 40, 200). A copy taken from the wrong row or shifted by a column cannot match.
    for (int r = 0; r <= 10; ++r)
      for (int col = 0; col < 3; ++col) grid.SetItemBkColour(r, col, RGB(10 * r, 40 * col, 200));
    grid.SelectRow(c.row);
    grid.HideItemSelection(c.row, -1);  // the cells show their own colours
    const CRect band = grid.GetSelectedRowRect();
    ASSERT_EQ(band, CRect(0, 20 * c.row - 1, 240, 20 * c.row + 20));

    // Tall enough for the whole band. For row 6 that is 140 px, past the 125 px client area, so
    // PaintToDC has to deliver rows that the window itself cuts off.
    RowViewCanvas reference(300, band.bottom);
    grid.DrawGrid(&reference.dc);
    RowViewCanvas image(band.Width(), band.Height());
    grid.PaintToDC(&image.dc);
    for (int y = 0; y < band.Height(); ++y)
      for (int x = 0; x < band.Width(); ++x)
        ASSERT_EQ(image.dc.GetPixel(x, y), reference.dc.GetPixel(band.left + x, band.top + y)) << x << "," << y;
    // Guards against two equally blank pictures: x 100 lies in column 1, which spans 80-159, and y
    // 10 is well inside the row.
    EXPECT_EQ(image.dc.GetPixel(100, 10), RGB(10 * c.row, 40, 200)) << "the row's own cell, column 1";
  }
}

TEST_F(GridRowViewTest, CellTipControlIsMadeOnceAndItsToolMoves) {
  WindowGrid grid;
  Make(grid, 10, 3, 80);
  grid.ShowCellTip(u"first", CRect(10, 20, 60, 40), 300);
  ASSERT_NE(grid.toolTip.m_hWnd, nullptr);
  const HWND tip = grid.toolTip.m_hWnd;
  EXPECT_EQ(grid.toolTip.GetToolCount(), 1);
  EXPECT_EQ(grid.toolTip.GetMaxTipWidth(), 200);
  EXPECT_EQ(grid.toolTip.GetDelayTime(TTDT_INITIAL), 300);

  // A second call keeps the control and its single tool, and replaces the text, the rectangle and
  // the delay.
  grid.ShowCellTip(u"second", CRect(100, 60, 160, 80), 800);
  EXPECT_EQ(grid.toolTip.m_hWnd, tip);
  EXPECT_EQ(grid.toolTip.GetToolCount(), 1);
  EXPECT_EQ(grid.toolTip.GetDelayTime(TTDT_INITIAL), 800);

  // Relays a mouse move to the tip and then waits 800 ms, the delay of the latest ShowCellTip
  // call, so a tip that is due has appeared on return.
  auto hover = [&](int x, int y) {
    MSG m;
    m.hwnd = grid.m_hWnd;
    m.message = WM_MOUSEMOVE;
    m.lParam = MAKELPARAM(WORD(x), WORD(y));
    grid.toolTip.RelayEvent(&m);
    vclock::Advance(800);
    PumpMessages();
  };
  hover(20, 30);
  EXPECT_FALSE(grid.toolTip.IsWindowVisible()) << "the tool left its first place";
  hover(120, 70);
  EXPECT_TRUE(grid.toolTip.IsWindowVisible());
  EXPECT_EQ(GetWindowCString(tip), u"second");
}

TEST_F(GridRowViewTest, InputReachesTheTipOnlyOverACellWithATip) {
  struct Case {
    const char* name;
    BOOL enabled;
    const WCHAR* text;
    bool shown;
  };
  const Case cases[] = {
      {"enabled with a text", TRUE, u"bid", true},
      {"enabled without a text", TRUE, u"", false},
      {"a text but not enabled", FALSE, u"bid", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WindowGrid grid;
    Make(grid, 10, 3, 80);
    grid.GetCell(2, 1)->SetTipEnabled(c.enabled);
    grid.GetCell(2, 1)->SetTipText(c.text);
    CRect cell;
    ASSERT_TRUE(grid.GetCellRect(2, 1, &cell));
    // The control is given a text and the cell's rectangle in all three cases. If the tip stays
    // hidden, the cell's own flag or empty text held the input back.
    grid.ShowCellTip(u"bid", cell, 100);

    POINT screen{100, 50};  // inside cell (2, 1)
    grid.ClientToScreen(&screen);
    // The cursor and the message name the same point, so the result is the same whichever of the
    // two the grid uses to find the cell.
    CCursorService::Instance().SetPosition(screen);
    MSG m;
    m.hwnd = grid.m_hWnd;
    m.message = WM_MOUSEMOVE;
    m.lParam = MAKELPARAM(100, 50);
    EXPECT_FALSE(grid.PreTranslateMessage(&m)) << "the grid does not swallow input";
    vclock::Advance(100);
    PumpMessages();
    EXPECT_EQ(bool(grid.toolTip.IsWindowVisible()), c.shown);
  }
}

TEST_F(GridRowViewTest, LeavingTheWindowReleasesTheLastHoveredButtonCell) {
  WindowGrid grid;
  Make(grid, 10, 3, 80);
  for (bool button : {true, false}) {
    SCOPED_TRACE(button ? "button cell" : "plain cell");
    ProbeCell* cell = grid.Probe(3, 2);
    cell->SetBitmapBackground(button);
    // Entering the cell puts it into the hover phase. The two assignments below then set up by
    // hand what the grid holds while the mouse is over that cell.
    cell->OnMouseEnter(&grid, nullptr);
    grid.hoverCell = CCellID(3, 2);
    grid.mouseTracking = TRUE;
    grid.SendMessage(WM_MOUSELEAVE);
    EXPECT_FALSE(grid.mouseTracking);
    // Only a cell with a bitmap background is released. The plain cell keeps its hover phase,
    // although mouse tracking ends in both runs.
    EXPECT_EQ(cell->m_nButtonPhase, button ? GRID_PHASE_NORMAL : GRID_PHASE_HOVER);
  }
}

}  // namespace
