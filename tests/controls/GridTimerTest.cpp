// The grid's timers against the test clock (the row request after scrolls and resizes, the
// flash clearing, auto-scroll) and its window messages (system colours, font, cursor).
#include <gtest/gtest.h>

#include <QScrollBar>

#include "GridWindowKit.h"
#include "platform/win/qt/CursorService.h"

namespace {

// Drives a grid window's timers with a test clock and its messages by sending them directly.
// Advancing the clock makes a timer due and pumping the queue then delivers it, so the two calls
// come in that order. The timer tests look at what the owner window recorded, or at the grid's
// cells, key list and invalidated rectangles; the message tests send a colour, font or cursor
// message and read the state back. A helper builds a virtual-row grid and uses up the request its
// creation causes, so that counts start at zero.
class GridTimerTest : public GridWindowTest {
 protected:
  // Ten body rows of 20 in view over 100 data rows, sorted descending by key 7.
  void BuildVirtualRows(ProbeGrid& g) {
    g.virtualRowMode = TRUE;
    g.virtualRowTotal = 100;
    g.sortKey = 7;
    g.sortAscending = FALSE;
    Build(g, 3, 1, 10, 50, 20, CRect(0, 0, 200, 220));
    // Creating the window sized it: its row request comes first.
    vclock::Advance(GRID_RESIZE_REQUEST_DELAY);
    PumpMessages();
    ASSERT_EQ(owner.requests.size(), 1u);
    owner.Clear();
  }
};

TEST_F(GridTimerTest, ABurstOfThumbTracksAsksForRowsOnce) {
  struct Case {
    int sortKey;
    std::size_t requests;
  };
  for (const Case& c : {Case{7, 1}, Case{-1, 0}}) {
    SCOPED_TRACE(testing::Message() << "sort key " << c.sortKey);
    ProbeGrid g;
    BuildVirtualRows(g);
    // Changed only after the build, because the helper expects one request and a key of -1 would
    // have kept it from going out.
    g.sortKey = c.sortKey;
    auto* bar = qobject_cast<QScrollBar*>(WidgetOfWindow(g.vertScrollBar->m_hWnd));
    ASSERT_NE(bar, nullptr);
    // Qt reports a moved slider as dragged, through sliderMoved, only while the slider is down.
    bar->setSliderDown(true);
    for (int i = 1; i <= 5; ++i) {
      bar->setSliderPosition(i * 100);
      vclock::Advance(200);
      PumpMessages();
    }
    ASSERT_EQ(g.firstDataRow, 26);
    // The first scroll lies 1000 ms back here, so a timer not restarted by the later ones would
    // have fired. The last lies 200 ms back, and 200 + 799 + 1 gives the 1000 awaited below.
    EXPECT_TRUE(owner.requests.empty()) << "nothing within one second of a scroll";
    vclock::Advance(799);
    PumpMessages();
    EXPECT_TRUE(owner.requests.empty());
    vclock::Advance(1);
    PumpMessages();
    ASSERT_EQ(owner.requests.size(), c.requests) << "1000 ms after the last";
    if (c.requests) {
      EXPECT_EQ(owner.requests[0].firstRow, 26);
      EXPECT_EQ(owner.requests[0].rowCount, 10);
      EXPECT_EQ(owner.requests[0].sortKey, 7);
      EXPECT_EQ(owner.requests[0].sortOrder, 2);
    }
    vclock::Advance(5000);
    PumpMessages();
    EXPECT_EQ(owner.requests.size(), c.requests) << "the timer fires once";
    bar->setSliderDown(false);
    g.DestroyWindow();
    owner.Clear();
  }
}

// A second resize restarts the wait: the 499 ms step ends 799 ms after the first resize and 499 ms
// after the second. The row count remains 10, the body rows the grid holds, though the window has
// grown.
TEST_F(GridTimerTest, AResizeTellsTheParentAndAsksForRowsHalfASecondLater) {
  ProbeGrid g;
  BuildVirtualRows(g);
  g.MoveWindow(0, 0, 200, 260);
  EXPECT_EQ(owner.WParams(WM_GRID_RESIZING), (std::vector<WPARAM>{7})) << "the control id";
  vclock::Advance(300);
  PumpMessages();
  g.MoveWindow(0, 0, 200, 300);
  EXPECT_EQ(owner.WParams(WM_GRID_RESIZING).size(), 2u);
  vclock::Advance(499);
  PumpMessages();
  EXPECT_TRUE(owner.requests.empty());
  vclock::Advance(1);
  PumpMessages();
  ASSERT_EQ(owner.requests.size(), 1u) << "500 ms after the last resize";
  EXPECT_EQ(owner.requests[0].firstRow, g.firstDataRow);
  EXPECT_EQ(owner.requests[0].rowCount, 10);
  vclock::Advance(5000);
  PumpMessages();
  EXPECT_EQ(owner.requests.size(), 1u);
}

TEST_F(GridTimerTest, TheFlashTimerClearsTheFlashColumnOnly) {
  // Header data 2, 1, 1: the flash column is the first with 1.
  ProbeGrid g;
  Build(g, 3, 1, 3, 50, 20, CRect(0, 0, 200, 150));
  const LONG keys[] = {2, 1, 1};
  for (int c = 0; c < 3; ++c) g.GetCell(0, c)->SetData(keys[c]);
  for (int r = 1; r <= 3; ++r)
    for (int c = 0; c < 3; ++c) g.GetCell(r, c)->SetFlash(TRUE);
  g.GetCell(2, 1)->SetFlash(FALSE);
  vclock::Advance(GRID_FLASH_PERIOD);
  PumpMessages();
  for (int r = 1; r <= 3; ++r) {
    EXPECT_TRUE(g.GetCell(r, 0)->IsFlashing()) << r;
    EXPECT_FALSE(g.GetCell(r, 1)->IsFlashing()) << r;
    EXPECT_TRUE(g.GetCell(r, 2)->IsFlashing()) << r;
  }
  // Column 1 spans x 50 to 100 and the 20 px rows start below the header, which gives rows 1 and
  // 3. The cell in row 2 was not flashing, so its rectangle is absent.
  std::vector<CRect> rects;
  for (const auto& i : g.invalidated) rects.push_back(i.rect);
  EXPECT_EQ(rects, (std::vector<CRect>{CRect(50, 20, 100, 40), CRect(50, 60, 100, 80)}))
      << "the cells that stopped flashing";

  // With header data 2, 3 and 4 no column has a 1, so even a due timer leaves the flag set.
  g.GetCell(0, 1)->SetData(3);
  g.GetCell(0, 2)->SetData(4);
  g.GetCell(1, 1)->SetFlash(TRUE);
  vclock::Advance(GRID_FLASH_PERIOD);
  PumpMessages();
  EXPECT_TRUE(g.GetCell(1, 1)->IsFlashing()) << "no flash column: nothing cleared";
}

// Column 4 spans x 200 to 250 and row 7 spans y 140 to 160, hence (7, 4). The selection runs from
// the start cell (2, 1): six rows by four columns, or by all five when whole rows are selected.
TEST_F(GridTimerTest, AutoScrollMovesTowardsTheCursorAndStretchesTheSelection) {
  // Five 50-px columns in 220 px and ten body rows in 150 px: the cursor below and right of
  // the window brings the cell at (220, 150), which is (7, 4).
  struct Case {
    int mouseMode;
    std::size_t selected;
  };
  const Case cases[] = {
      {GRID_MOUSE_NOTHING, 1},  // nothing stretched: the Down it sends lands on the entry cell, as any Down
      {GRID_MOUSE_SELECT_ALL, 10 * 5},
      {GRID_MOUSE_SELECT_ROW, 6 * 5},  // rows 2 to 7
      {GRID_MOUSE_SELECT_CELLS, 6 * 4},  // rows 2 to 7, columns 1 to 4
      {GRID_MOUSE_SELECT_COL, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mouse mode " << c.mouseMode);
    ProbeGrid g;
    Build(g, 5, 1, 10, 50, 20, CRect(0, 0, 220, 150));
    g.selectionStartCell = CCellID(2, 1);
    g.mouseMode = c.mouseMode;
    CPoint at(260, 200);
    g.ClientToScreen(&at);
    CCursorService::Instance().SetPosition(at);
    // The test starts the timer itself. One interval gives one tick, and killing the timer
    // afterwards leaves the message sent by hand below as the only further one.
    g.SetTimer(GRID_AUTOSCROLL_TIMER, UINT(g.autoScrollInterval));
    vclock::Advance(g.autoScrollInterval);
    PumpMessages();
    g.KillTimer(GRID_AUTOSCROLL_TIMER);
    EXPECT_EQ(g.keys, (std::vector<int>{VK_DOWN, VK_RIGHT}));
    EXPECT_EQ(std::size_t(g.GetSelectedCount()), c.selected);
    if (c.mouseMode == GRID_MOUSE_SELECT_CELLS) {
      EXPECT_EQ(g.GetSelectedCellRange(), CCellRange(2, 1, 7, 4));
    }

    g.keys.clear();
    // y = 5 is inside the window but within the 20 px fixed row, which is enough to scroll up; x =
    // -10 scrolls left.
    at = CPoint(-10, 5);
    g.ClientToScreen(&at);
    CCursorService::Instance().SetPosition(at);
    g.SendMessage(WM_TIMER, GRID_AUTOSCROLL_TIMER, 0);
    EXPECT_EQ(g.keys, (std::vector<int>{VK_UP, VK_LEFT})) << "above the fixed rows, left of the window";
    g.DestroyWindow();
  }
}

// A colour set by the owner must survive the change, part by part: the fixed row keeps its text
// colour but takes the new background, and the fixed column does the reverse. The system colours
// the grid has stored are updated as well.
TEST_F(GridTimerTest, ASystemColourChangeReplacesOnlyTheColoursTakenFromTheSystem) {
  ProbeGrid g;
  Build(g, 3, 1, 3, 50, 20, CRect(0, 0, 200, 150));
  constexpr COLORREF kOwnerText = RGB(1, 2, 3);
  constexpr COLORREF kOwnerBack = RGB(4, 5, 6);
  g.fixedRowDefault.SetTextClr(kOwnerText);
  g.fixedColumnDefault.SetBackClr(kOwnerBack);
  const COLORREF oldShadow = g.gridBkColour;
  constexpr COLORREF kText = RGB(10, 0, 0), kWindow = RGB(0, 20, 0), kFace = RGB(0, 0, 30), kShadow = RGB(40, 0, 0);
  SetSysColorForTest(COLOR_WINDOWTEXT, kText);
  SetSysColorForTest(COLOR_WINDOW, kWindow);
  SetSysColorForTest(COLOR_BTNFACE, kFace);
  SetSysColorForTest(COLOR_BTNSHADOW, kShadow);
  ASSERT_NE(oldShadow, kShadow);
  g.SendMessage(WM_SYSCOLORCHANGE);
  struct Case {
    const char* what;
    CGridDefaultCell& cell;
    COLORREF text, back;
  };
  const Case cases[] = {
      {"plain", g.defaultCell, kText, kWindow},
      {"fixed column", g.fixedColumnDefault, kText, kOwnerBack},
      {"fixed row", g.fixedRowDefault, kOwnerText, kFace},
      {"fixed corner", g.fixedCornerDefault, kText, kFace},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.cell.GetTextClr(), c.text) << c.what;
    EXPECT_EQ(c.cell.GetBackClr(), c.back) << c.what;
  }
  EXPECT_EQ(g.gridBkColour, kShadow);
  EXPECT_EQ(g.sysWindowText, kText);
  EXPECT_EQ(g.sysWindow, kWindow);
  EXPECT_EQ(g.sys3DFace, kFace);
  EXPECT_EQ(g.sysShadow, kShadow);

  g.gridBkColour = RGB(7, 7, 7);
  SetSysColorForTest(COLOR_BTNSHADOW, RGB(50, 0, 0));
  g.SendMessage(WM_SYSCOLORCHANGE);
  EXPECT_EQ(g.gridBkColour, RGB(7, 7, 7)) << "an owner's grid background stays";
}

TEST_F(GridTimerTest, SetFontGivesTheDefaultCellsTheFontAndGetFontAnswersIt) {
  ProbeGrid g;
  Build(g, 3, 1, 3, 50, 20, CRect(0, 0, 200, 150));
  CGridDefaultCell* defaults[] = {&g.defaultCell, &g.fixedColumnDefault, &g.fixedRowDefault, &g.fixedCornerDefault};
  // The width 1 is a marker: only a new measurement can turn it into the 112 expected below.
  for (CGridDefaultCell* def : defaults) def->SetDefaultWidth(1);
  LOGFONTW lf;
  lf.lfHeight = -20;
  SetFaceName(lf, u"Arial");
  CFont font;
  ASSERT_TRUE(font.CreateFontIndirect(&lf));
  // Emptied so that the last entry, checked below, belongs to the font message.
  g.invalidated.clear();
  g.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font.m_hObject), TRUE);
  for (CGridDefaultCell* def : defaults) {
    ASSERT_NE(def->GetFont(), nullptr);
    EXPECT_EQ(CString(def->GetFont()->lfFaceName), u"Arial");
    EXPECT_EQ(def->GetFont()->lfHeight, -20);
    EXPECT_EQ(def->GetDefaultWidth(), 14 * 8) << "measured again";
  }
  ASSERT_FALSE(g.invalidated.empty());
  EXPECT_TRUE(g.invalidated.back().whole) << "repainted";

  HFONT answer = reinterpret_cast<HFONT>(g.SendMessage(WM_GETFONT));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer, g.defaultCell.GetFontObject()->m_hObject);
  LOGFONTW got;
  ASSERT_TRUE(GetObject(answer, sizeof(got), &got));
  EXPECT_EQ(CString(got.lfFaceName), u"Arial");
}

// A cell that shows the hand over itself.
class HandCell : public CGridCell {
 public:
  // Returning TRUE reports the cursor as set, and the grid then leaves the hand in place.
  BOOL OnSetCursor() override {
    SetCursor(LoadCursor(nullptr, IDC_HAND));
    return TRUE;
  }
};

// With 50 px columns and 20 px rows, (75, 50) hits the hand cell (2, 1), (25, 50) the plain cell
// (2, 0), and x = 175 is past the last column, which ends at 150. The divider modes and virtual
// mode win over the hand cell under the cursor.
TEST_F(GridTimerTest, TheCursorFollowsTheMouseModeAndTheCellUnderIt) {
  ProbeGrid g;
  Build(g, 3, 1, 3, 50, 20, CRect(0, 0, 200, 150));
  CGridCellBase* plain = g.GetCell(2, 1);
  ASSERT_TRUE(g.SetCell(2, 1, new HandCell));
  // SetCell swaps the pointer without deleting the cell it replaces, so the test has to.
  delete plain;
  struct Case {
    const char* what;
    int mouseMode;
    BOOL virtualMode;
    POINT at;
    const WCHAR* cursor;
  };
  const Case cases[] = {
      {"over a row divider", GRID_MOUSE_OVER_ROW_DIVIDE, FALSE, {75, 50}, IDC_SIZENS},
      {"over a column divider", GRID_MOUSE_OVER_COL_DIVIDE, FALSE, {75, 50}, IDC_SIZEWE},
      {"over a cell: the cell decides", GRID_MOUSE_NOTHING, FALSE, {75, 50}, IDC_HAND},
      {"over a plain cell", GRID_MOUSE_NOTHING, FALSE, {25, 50}, IDC_ARROW},
      {"over no cell", GRID_MOUSE_NOTHING, FALSE, {175, 50}, IDC_ARROW},
      {"virtual mode", GRID_MOUSE_NOTHING, TRUE, {75, 50}, IDC_ARROW},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g.mouseMode = c.mouseMode;
    g.virtualMode = c.virtualMode;
    CPoint at(c.at);
    g.ClientToScreen(&at);
    CCursorService::Instance().SetPosition(at);
    // None of the cases expects a cross, so one left over would show that the message set nothing.
    SetCursor(LoadCursor(nullptr, IDC_CROSS));
    EXPECT_TRUE(g.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(g.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, c.cursor));
  }
  g.virtualMode = FALSE;
}

}  // namespace
