// Scrolling the grid: lines, pages, top and bottom in pixels; the thumb's full position on long
// grids; horizontal scrolling in pixels and, in virtual-row mode, in columns; the scroll ranges
// and the owner's horizontal range; the vertical bar's place; the first shown data row and the
// focus that follows its data row.
#include <gtest/gtest.h>

#include <QScrollBar>

#include "GridWindowKit.h"
#include "platform/win/qt/NativeWindow.h"

namespace {

// Gives the Qt widget behind the grid's bar window, so that a test can act on it as the user
// would. The cast yields null when the window is not a QScrollBar.
QScrollBar* BarWidget(ProbeGrid& g) { return qobject_cast<QScrollBar*>(WidgetOfWindow(g.vertScrollBar->m_hWnd)); }

// Drags the scroll bar's thumb to `pos` (the bar reports it as the user would).
void DragThumb(ProbeGrid& g, int pos) {
  // A failed ASSERT here only returns from this helper; the calling test goes on with its own
  // checks.
  QScrollBar* bar = BarWidget(g);
  ASSERT_NE(bar, nullptr);
  // Qt reports a slider move as a drag only while the slider is down, so this comes before the new
  // position. The slider stays down afterwards, and a test that needs the release does it itself.
  bar->setSliderDown(true);
  bar->setSliderPosition(pos);
}

class GridScrollTest : public GridWindowTest {};

TEST_F(GridScrollTest, VerticalScrollingMovesByShownRowsAndPages) {
  // One fixed row over 30 rows of 20 px in a 200 x 150 window, rows 1 and 5 hidden: pages of
  // 130 px, extent 560.
  ProbeGrid g;
  Build(g, 3, 1, 30, 50, 20, CRect(0, 0, 200, 150));
  g.SetRowHeight(1, 0);
  g.SetRowHeight(5, 0);
  // 28 rows keep their 20 px, so the last pixel is 28 * 20 - 1 = 559. The range follows the two
  // height changes without a call to ResetScrollBars.
  ASSERT_EQ(g.vScrollMax, 559);
  ASSERT_EQ(g.VertInfo().nPage, 130u);
  // The largest position is the maximum less (page - 1), which puts the last pixel at the bottom
  // of the page: 559 - 129 = 430.
  const int lastPos = 559 - 129;  // the bar stops a page before the end
  // What a step should repaint: the area under the fixed row, the whole window, or nothing.
  enum Seen { kArea, kWhole, kNone };
  // Position 0 goes out with every message, so `pos` is the position expected afterwards, not an
  // input.
  struct Step {
    const char* what;
    int code;
    int pos;
    int topRow;
    Seen invalidated;
  };
  // The steps form a chain: each starts where the one before it stopped, so none can be moved or
  // dropped alone. The top row is the first one that starts at or after the position. At 130, row
  // 9 starts at 120 and is cut off, so row 10, at 140, is the top. Hidden row 5 has no height but
  // still counts as the top at 60, where it starts together with row 6.
  const Step steps[] = {
      {"line down passes the hidden first row", SB_LINEDOWN, 20, 3, kArea},
      {"line down", SB_LINEDOWN, 40, 4, kArea},
      {"line down to the hidden row", SB_LINEDOWN, 60, 5, kArea},
      {"line down over the hidden row", SB_LINEDOWN, 80, 7, kArea},
      {"line up", SB_LINEUP, 60, 5, kArea},
      {"page up stops at 0", SB_PAGEUP, 0, 1, kArea},
      {"page down", SB_PAGEDOWN, 130, 10, kArea},
      {"page down", SB_PAGEDOWN, 260, 16, kArea},
      {"page down", SB_PAGEDOWN, 390, 23, kArea},
      {"page down stops at the end", SB_PAGEDOWN, lastPos, 25, kArea},
      {"top", SB_TOP, 0, 1, kWhole},
      {"bottom", SB_BOTTOM, lastPos, 25, kWhole},
      {"end of scroll", SB_ENDSCROLL, lastPos, 25, kNone},
      {"line up from the bottom", SB_LINEUP, lastPos - 20, 24, kArea},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    // Cleared for each step, so that the counts below cover one message only.
    g.invalidated.clear();
    g.SendScroll(WM_VSCROLL, s.code, 0, g.vertScrollBar->m_hWnd);
    EXPECT_EQ(g.VertPos(), s.pos);
    EXPECT_EQ(g.vertScrollBar->GetScrollPos(), s.pos) << "the bar shows the same position";
    EXPECT_EQ(g.GetTopLeftNonFixedCell().row, s.topRow);
    switch (s.invalidated) {
      case kArea:
        ASSERT_EQ(g.invalidated.size(), 1u);
        EXPECT_FALSE(g.invalidated[0].whole);
        EXPECT_EQ(g.invalidated[0].rect, CRect(0, 20, 200, 150)) << "below the fixed rows";
        break;
      case kWhole:
        ASSERT_EQ(g.invalidated.size(), 1u);
        EXPECT_TRUE(g.invalidated[0].whole);
        break;
      case kNone: EXPECT_TRUE(g.invalidated.empty()); break;
    }
  }

  // Another control's scroll messages are not the grid's.
  g.SendScroll(WM_VSCROLL, SB_TOP, 0, owner.m_hWnd);
  // The chain ended at 410. SB_TOP with a foreign handle must leave that alone, where the bar's
  // own handle would have brought 0.
  EXPECT_EQ(g.VertPos(), lastPos - 20);
}

TEST_F(GridScrollTest, TheThumbReachesTheRowItPointsAtOnALongGrid) {
  // 5,000 rows of 20 px: 100,000 px, beyond what the message's 16-bit position holds.
  ProbeGrid g;
  Build(g, 2, 1, 5000, 50, 20, CRect(0, 0, 200, 150));
  ASSERT_EQ(g.vScrollMax, 99999);
  // The low 16 bits of 80000 are 14464, so a position taken from the message alone would land far
  // above the wanted row.
  DragThumb(g, 80000);
  EXPECT_EQ(g.VertPos(), 80000);
  // 80000 / 20 = 4000 body rows are scrolled past, and the fixed row 0 shifts the result by one.
  EXPECT_EQ(g.GetTopLeftNonFixedCell().row, 1 + 4000);
  BarWidget(g)->setSliderDown(false);  // the release: thumb position, then end of scroll
  // The release sends a position once more, and that one must not fall back to the 16-bit value
  // either.
  EXPECT_EQ(g.VertPos(), 80000);
  EXPECT_EQ(g.GetTopLeftNonFixedCell().row, 1 + 4000);
}

TEST_F(GridScrollTest, HorizontalScrollingCountsPixelsWithTheGridsOwnBar) {
  // Ten 50-px columns in 200 px: range 0..499, page 200, so the position stops at 300.
  ProbeGrid g;
  g.ownHorzScrollBar = TRUE;
  Build(g, 10, 1, 3, 50, 20, CRect(0, 0, 200, 150));
  ASSERT_EQ(g.hScrollMax, 499);
  // `pos` is an input that only the thumb step uses; `expectPos` and `leftCol` are the results.
  struct Step {
    int code, pos;
    int expectPos, leftCol;
  };
  // A line is 50 px and a page 200 px, each step starting from the last one's end. The thumb at
  // 120 lies inside column 2 (100 to 149), so column 3 is the first to start at or after it. With
  // no fixed columns the count begins at column 0.
  const Step steps[] = {
      {SB_LINERIGHT, 0, 50, 1}, {SB_LINERIGHT, 0, 100, 2}, {SB_PAGELEFT, 0, 0, 0},  {SB_PAGERIGHT, 0, 200, 4},
      {SB_RIGHT, 0, 300, 6},    {SB_LINELEFT, 0, 250, 5},  {SB_LEFT, 0, 0, 0},      {SB_THUMBTRACK, 120, 120, 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "code " << s.code);
    // A drag goes through the window's own bar, which holds the track position; the other codes
    // are sent as plain messages without a control handle.
    if (s.code == SB_THUMBTRACK)
      DragOwnScrollThumb(g.m_hWnd, SB_HORZ, s.pos);
    else
      g.SendScroll(WM_HSCROLL, s.code, s.pos);
    EXPECT_EQ(g.HorzPos(), s.expectPos);
    EXPECT_EQ(g.GetTopLeftNonFixedCell().col, s.leftCol);
  }
  EXPECT_TRUE(owner.hscroll.empty()) << "the owner is not told when the grid keeps its own bar";
}

TEST_F(GridScrollTest, TheOwnHorizontalThumbReachesTheColumnItPointsAtOnAWideGrid) {
  // 1,000 columns of 100 px: 100,000 px, beyond what the message's 16-bit position holds. The
  // grid's own bar sends no control handle; its track position holds the full value.
  ProbeGrid g;
  g.ownHorzScrollBar = TRUE;
  Build(g, 1000, 1, 3, 100, 20, CRect(0, 0, 200, 150));
  ASSERT_EQ(g.hScrollMax, 99999);
  DragOwnScrollThumb(g.m_hWnd, SB_HORZ, 80000);
  EXPECT_EQ(g.HorzPos(), 80000);
  // 80000 / 100 = 800. No fixed column shifts the index here, unlike the fixed row in the vertical
  // test.
  EXPECT_EQ(g.GetTopLeftNonFixedCell().col, 800);
}

TEST_F(GridScrollTest, TheOwnHorizontalBarIsEnabledOnlyWhileTheColumnsNeedIt) {
  // Ten 50-px columns, one fixed; the grid's own bar is disabled once no room is left right of
  // the fixed column or the columns fit, and keeps no enabled state from an earlier size.
  ProbeGrid g;
  g.ownHorzScrollBar = TRUE;
  Build(g, 10, 1, 3, 50, 20, CRect(0, 0, 200, 150));
  g.SetFixedColumnCount(1);
  // Looks the window up at each call, so that it reads the state after the latest reset and not a
  // copy taken earlier.
  auto disabled = [&] { return NativeWindow::Find(g.m_hWnd)->ownScrollDisabled[SB_HORZ]; };
  const struct {
    const char* what;
    int width, height;
    UINT disabled;
  } cases[] = {
      {"columns beyond the window", 200, 150, 0},
      {"no room right of the fixed column", 40, 150, ESB_DISABLE_BOTH},
      {"columns beyond the window again", 200, 150, 0},
      {"columns that fit", 600, 150, ESB_DISABLE_BOTH},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g.MoveWindow(0, 0, c.width, c.height, FALSE);
    // The enabled state is checked for the new size only after this explicit recalculation.
    g.ResetScrollBars();
    EXPECT_EQ(disabled(), c.disabled);
  }
}

TEST_F(GridScrollTest, VirtualRowModeScrollsWholeColumns) {
  ProbeGrid g;
  g.virtualRowMode = TRUE;
  g.virtualRowTotal = 100;
  g.ownHorzScrollBar = TRUE;
  Build(g, 10, 1, 5, 50, 20, CRect(0, 0, 200, 150));
  // The fourth column has index 3, so 10 - 3 = 7 offsets remain to the right.
  ASSERT_EQ(g.hScrollMax, 7) << "ten columns, the fourth the last in view";
  struct Step {
    int code, pos;
    int offset;
  };
  // Lines and pages both move by one column in this mode, and the position is itself the column
  // offset. The second SB_LINERIGHT after SB_RIGHT checks the stop at 7.
  const Step steps[] = {
      {SB_LINERIGHT, 0, 1}, {SB_PAGERIGHT, 0, 2}, {SB_THUMBTRACK, 5, 5}, {SB_RIGHT, 0, 7},
      {SB_LINERIGHT, 0, 7}, {SB_LINELEFT, 0, 6},  {SB_PAGELEFT, 0, 5},   {SB_LEFT, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "code " << s.code);
    g.invalidated.clear();
    if (s.code == SB_THUMBTRACK)
      DragOwnScrollThumb(g.m_hWnd, SB_HORZ, s.pos);
    else
      g.SendScroll(WM_HSCROLL, s.code, s.pos);
    EXPECT_EQ(g.HorzPos(), s.offset);
    EXPECT_EQ(g.leftColumnOffset, s.offset);
    EXPECT_EQ(g.GetTopLeftNonFixedCell().col, s.offset);
    // Each message repaints the whole window once, even the line right at the stop, which leaves
    // the offset at 7.
    ASSERT_EQ(g.invalidated.size(), 1u);
    EXPECT_TRUE(g.invalidated[0].whole);
  }
}

TEST_F(GridScrollTest, ResetScrollBarsSetsTheRangesAndTellsTheOwnerTheHorizontalOne) {
  // `hScrollMax` is what the grid keeps and `ownerMax` what it sends to the owner; the two differ
  // once the columns do not fit.
  struct Case {
    const char* what;
    int width, cols, bodyRows;
    int vScrollMax, hScrollMax, ownerMax;
    bool barShown;
  };
  // Thirty rows give 30 * 20 - 1 = 599, and ten columns give 10 * 50 - 1 = 499. For those columns
  // the owner is told 479, while the grid's own maximum stays at 499.
  const Case cases[] = {
      {"a 400-px grid whose columns fit", 400, 4, 3, 0, 0, 0, false},
      {"columns beyond a 200-px grid", 200, 10, 3, 0, 499, 499 + 180 - 200, false},
      {"rows beyond the window", 200, 3, 30, 599, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProbeGrid g;
    Build(g, c.cols, 1, c.bodyRows, 50, 20, CRect(0, 0, c.width, 150));
    g.ResetScrollBars();
    EXPECT_EQ(g.vScrollMax, c.vScrollMax);
    EXPECT_EQ(g.hScrollMax, c.hScrollMax);
    EXPECT_EQ(bool(g.vertScrollBar->IsWindowVisible()), c.barShown);
    EXPECT_EQ(bool(g.vertScrollBar->IsWindowEnabled()), c.barShown);
    const SCROLLINFO vert = g.VertInfo();
    EXPECT_EQ(vert.nMax, c.vScrollMax);
    // The page is the 150 px window less the 20 px fixed row; when nothing scrolls, the page is 0
    // along with the range.
    EXPECT_EQ(vert.nPage, c.vScrollMax ? 130u : 0u);
    SCROLLINFO bar;
    g.vertScrollBar->GetScrollInfo(&bar);
    EXPECT_EQ(bar.nMax, c.vScrollMax);
    ASSERT_EQ(owner.hscroll.size(), 1u);
    const SCROLLINFO& h = owner.hscroll[0];
    // SCROLLINFO has seven fields of four bytes each.
    EXPECT_EQ(h.cbSize, 28u);
    EXPECT_EQ(h.fMask, SIF_RANGE | SIF_PAGE);
    EXPECT_EQ(h.nMin, 0);
    EXPECT_EQ(h.nMax, c.ownerMax);
    EXPECT_EQ(h.nPage, 100u);
    EXPECT_EQ(h.nPos, 0);
    // The owner is shared by all the cases, so the grid goes first and the owner's records are
    // then emptied; otherwise the count of one message would fail in the next case.
    g.DestroyWindow();
    owner.Clear();
  }
}

TEST_F(GridScrollTest, WithItsOwnBarTheGridKeepsTheHorizontalRange) {
  ProbeGrid g;
  g.ownHorzScrollBar = TRUE;
  Build(g, 10, 1, 3, 50, 20, CRect(0, 0, 200, 150));
  const SCROLLINFO h = g.HorzInfo();
  EXPECT_EQ(h.nMax, 499);
  // Three body rows need no vertical bar, so the page is the full width of 200.
  EXPECT_EQ(h.nPage, 200u);
  EXPECT_TRUE(g.scrollBarState & GRID_SB_HORZ_SHOWN);
  EXPECT_TRUE(owner.hscroll.empty());
  // Ten columns of 10 px need only 100 of the 200 px, so range, page and shown flag all drop
  // without an explicit reset.
  for (int c = 0; c < 10; ++c) g.SetColumnWidth(c, 10);
  EXPECT_EQ(g.hScrollMax, 0);
  EXPECT_EQ(g.HorzInfo().nPage, 0u);
  EXPECT_FALSE(g.scrollBarState & GRID_SB_HORZ_SHOWN);
}

TEST_F(GridScrollTest, VirtualRowRangesCoverTheOwnersRows) {
  // One fixed row of 20 over body rows of 20; 50 data rows.
  struct Case {
    const char* what;
    int height;
    int cols;
    BOOL centre;
    int vScrollMax, hScrollMax, offset;
  };
  // At height 160 the body holds seven whole rows and the range is 50 * 20 - 1 = 999. At 150 it
  // holds six and a half, and one more row makes it 1019. Centring starts at half the horizontal
  // range, rounded down: 7 / 2 = 3.
  const Case cases[] = {
      {"a window of whole rows", 160, 3, FALSE, 50 * 20 - 1, 0, 0},
      {"a part row at the bottom counts one more", 150, 3, FALSE, 51 * 20 - 1, 0, 0},
      {"columns counted, not pixels", 160, 10, FALSE, 50 * 20 - 1, 7, 0},
      {"centred horizontal scroll", 160, 10, TRUE, 50 * 20 - 1, 7, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProbeGrid g;
    g.virtualRowMode = TRUE;
    g.virtualRowTotal = 50;
    g.centreHorizontalScroll = c.centre;
    Build(g, c.cols, 1, 7, 50, 20, CRect(0, 0, 200, c.height));
    g.ResetScrollBars();
    EXPECT_EQ(g.vScrollMax, c.vScrollMax);
    EXPECT_EQ(g.VertInfo().nMax, c.vScrollMax);
    EXPECT_EQ(g.hScrollMax, c.hScrollMax);
    EXPECT_EQ(g.leftColumnOffset, c.offset);
    ASSERT_EQ(owner.hscroll.size(), 1u);
    // In this mode the owner gets columns rather than pixels: the grid's own maximum, a page of
    // one column and the current offset.
    EXPECT_EQ(owner.hscroll[0].nMax, c.hScrollMax);
    EXPECT_EQ(owner.hscroll[0].nPage, 1u);
    EXPECT_EQ(owner.hscroll[0].nPos, c.offset);
    g.DestroyWindow();
    owner.Clear();
  }
}

TEST_F(GridScrollTest, AChangedFirstDataRowIsPostedAfterAReset) {
  ProbeGrid g;
  g.virtualRowMode = TRUE;
  g.virtualRowTotal = 50;
  EXPECT_EQ(g.firstDataRow, 0);
  // Header and body rows take their height from different default cells, so both are set. One
  // fixed and seven body rows of 20 then fill the 160 px exactly.
  for (CGridDefaultCell* def : {&g.defaultCell, &g.fixedRowDefault}) def->SetDefaultHeight(20);
  g.SetColumnCount(3);
  g.SetRowCount(8);
  g.SetFixedRowCount(1);
  ASSERT_TRUE(g.Create(CRect(0, 0, 200, 160), &owner, 7));
  g.ResetScrollBars();
  // The change is posted, not sent, so the owner has seen nothing until the queue is pumped.
  PumpMessages();
  EXPECT_EQ(g.firstDataRow, 1) << "0 until the first reset";
  EXPECT_EQ(owner.WParams(WM_GRID_FIRSTROWCHANGED), (std::vector<WPARAM>{GRID_FIRSTROW_RESET}));
  owner.Clear();
  // This moves the bar only; the reset below turns the position into a data row: 1 + 100 / 20 = 6.
  // The second reset finds the row unchanged and posts nothing.
  g.SetScrollPos(SB_VERT, 100);
  g.ResetScrollBars();
  g.ResetScrollBars();
  PumpMessages();
  EXPECT_EQ(g.firstDataRow, 6);
  EXPECT_EQ(owner.WParams(WM_GRID_FIRSTROWCHANGED), (std::vector<WPARAM>{GRID_FIRSTROW_RESET})) << "once";

  g.virtualRowTotal = 0;
  g.ResetScrollBars();
  EXPECT_EQ(g.firstDataRow, 1) << "no data: back to the first row";
  EXPECT_FALSE(g.vertScrollBar->IsWindowVisible());
}

TEST_F(GridScrollTest, TheBarStandsAlongTheRightEdge) {
  for (BOOL belowHeader : {FALSE, TRUE}) {
    SCOPED_TRACE(belowHeader ? "spanning the header" : "below the header");
    ProbeGrid g;
    // FALSE starts the bar at 40, under the two fixed rows of 20 px; TRUE starts it at 0, beside
    // them.
    g.scrollBarBelowHeader = belowHeader;
    Build(g, 3, 2, 30, 50, 20, CRect(0, 0, 200, 150));
    CRect bar;
    // The rectangle comes in screen coordinates and has to be mapped to the grid before comparing.
    g.vertScrollBar->GetWindowRect(&bar);
    g.ScreenToClient(&bar);
    EXPECT_EQ(bar, CRect(184, belowHeader ? 0 : 40, 200, 150));
    g.DestroyWindow();
  }
}

TEST_F(GridScrollTest, InVirtualRowModeTheFocusFollowsItsDataRow) {
  // Ten body rows of 20 in view over 100 data rows.
  ProbeGrid g;
  g.virtualRowMode = TRUE;
  g.virtualRowTotal = 100;
  Build(g, 3, 1, 10, 50, 20, CRect(0, 0, 200, 220));
  ASSERT_EQ(g.firstDataRow, 1);
  // With first data row 1 and one fixed row, data row n shows in grid row n - firstDataRow + 1, so
  // data row 3 is grid row 3.
  ASSERT_TRUE(g.SelectDataRow(3));
  ASSERT_EQ(g.GetFocusCell(), CCellID(3, 0));
  ASSERT_EQ(g.focusDataRow, 3);
  // Column 1 stands for the whole row; the loop starts below the fixed row.
  auto selectedRows = [&g] {
    std::vector<int> rows;
    for (int r = 1; r < g.GetRowCount(); ++r)
      if (g.IsCellSelected(r, 1)) rows.push_back(r);
    return rows;
  };
  struct Step {
    const char* what;
    int code, thumb;
    int firstDataRow;
    int focusRow;
    std::vector<int> selected;
  };
  // The data row under the focus stays 3 throughout while its grid row moves. The thumb at 1200 px
  // gives first data row 61, so row 3 is out of view and the focus row is -1. The last step is
  // already at the top and changes nothing.
  const Step steps[] = {
      {"one line down", SB_LINEDOWN, 0, 2, 2, {2}},
      {"data row 3 scrolled out", SB_THUMBTRACK, 60 * 20, 61, -1, {}},
      {"back to the top", SB_TOP, 0, 1, 3, {3}},
      {"the same row again", SB_LINEUP, 0, 1, 3, {3}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    if (s.code == SB_THUMBTRACK)
      DragThumb(g, s.thumb);
    else
      g.SendScroll(WM_VSCROLL, s.code, 0, g.vertScrollBar->m_hWnd);
    EXPECT_EQ(g.firstDataRow, s.firstDataRow);
    EXPECT_EQ(g.GetFocusCell().row, s.focusRow);
    EXPECT_EQ(g.focusDataRow, 3) << "the focus keeps its data row";
    EXPECT_EQ(selectedRows(), s.selected);
  }
  PumpMessages();
  // Four steps give three messages: 1 to 2, 2 to 61 and 61 to 1.
  EXPECT_EQ(owner.WParams(WM_GRID_FIRSTROWCHANGED),
            (std::vector<WPARAM>{GRID_FIRSTROW_SCROLLED, GRID_FIRSTROW_SCROLLED, GRID_FIRSTROW_SCROLLED}))
      << "once per change of the first data row";
}

TEST_F(GridScrollTest, OnlyDataRowsInViewTakeTheFocus) {
  // Data rows 1..10 show in grid rows 1..10; data row 11 would be one past the last grid row.
  ProbeGrid g;
  g.virtualRowMode = TRUE;
  g.virtualRowTotal = 100;
  Build(g, 3, 1, 10, 50, 20, CRect(0, 0, 200, 220));
  struct Case {
    int dataRow;
    BOOL shown;
    int focusRow;
  };
  // The cases run on one grid: after data row 10 has taken the focus, the refused row 11 must
  // clear it to -1, not leave the old focus in place.
  const Case cases[] = {{1, TRUE, 1}, {10, TRUE, 10}, {11, FALSE, -1}, {0, FALSE, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "data row " << c.dataRow);
    EXPECT_EQ(g.SelectDataRow(c.dataRow), c.shown);
    EXPECT_EQ(g.GetFocusCell().row, c.focusRow);
    EXPECT_TRUE(g.GetFocusCell().row < g.GetRowCount());
  }
}

}  // namespace
