// The grid window: creation (class, scroll bar, drag preview, flash timer, default sizes) and
// destruction; the drag preview's movement.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "controls/grid/GridCtrl.h"
#include "fakes/TestGrid.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/TextMetrics.h"
#include "support/GuiApp.h"

namespace {

// A window that keeps the numbers of the messages it gets.
class ParentWnd : public CWnd {
 public:
  // Records first and then passes the message on, so the window behaves as an ordinary CWnd.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    messages.push_back(msg);
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::size_t Count(UINT msg) const { return std::size_t(std::count(messages.begin(), messages.end(), msg)); }
  std::vector<UINT> messages;
};

// Keeps the id of each WM_TIMER it receives and still lets the grid handle it, so a test can count
// ticks without changing what they do.
class TimedGrid : public CGridCtrl {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_TIMER) timers.push_back(UINT_PTR(wParam));
    return CGridCtrl::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<UINT_PTR> timers;
};

class GridCtrlTest : public GridTestBase {
 protected:
  // The message queue and the test clock are in place before the first window exists. A failed
  // assertion here keeps the test body from running without a parent.
  void SetUp() override {
    CMessageQueue::Instance().Open();
    vclock::SetTestClock(1700000000000, 1000);
    ASSERT_TRUE(parent.CreateEx(0, nullptr, u"parent", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, 0));
  }
  void TearDown() override {
    // The window goes before the queue is shut down, the reverse of SetUp.
    parent.DestroyWindow();
    CMessageQueue::Instance().Shutdown();
  }
  // Declared before the scope object that points to it; members are destroyed in reverse order, so
  // the pointer never outlives its target.
  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics scoped{&metrics};
  ParentWnd parent;
};

TEST_F(GridCtrlTest, CreateMakesTheWindowItsScrollBarAndTheDragPreview) {
  TimedGrid g;
  ASSERT_TRUE(g.Create(CRect(10, 20, 310, 220), &parent, 42));
  WCHAR name[64] = {};
  GetClassNameW(g.m_hWnd, name, 64);
  EXPECT_EQ(CString(name), GRIDCTRL_CLASSNAME);
  EXPECT_EQ(GetWindowCString(g.m_hWnd), u"");
  EXPECT_EQ(g.GetDlgCtrlID(), 42);
  // 0x56010000 is WS_CHILD, WS_VISIBLE, WS_CLIPSIBLINGS, WS_CLIPCHILDREN and WS_TABSTOP. The mask
  // lets further style bits be set without failing.
  EXPECT_EQ(g.GetStyle() & 0x56010000u, 0x56010000u) << "child, visible, clipping, tab stop";
  CRect client;
  g.GetClientRect(&client);
  // 310 - 10 by 220 - 20: the client area is as large as the window, so no border takes space.
  EXPECT_EQ(client, CRect(0, 0, 300, 200));

  // The bar is looked up as a child by its id and must be the very window the grid's member holds.
  HWND bar = ::GetDlgItem(g.m_hWnd, GRID_VSCROLLBAR_ID);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar, g.vertScrollBar->m_hWnd);
  EXPECT_TRUE(g.vertScrollBar->GetStyle() & SBS_VERT);

  ASSERT_NE(g.dragShowWnd.m_hWnd, nullptr);
  CRect drag;
  g.dragShowWnd.GetWindowRect(&drag);
  EXPECT_EQ(drag.Width(), 500);
  EXPECT_EQ(drag.Height(), 36);
  EXPECT_FALSE(g.dragShowWnd.IsWindowVisible());
  EXPECT_TRUE(g.dragShowWnd.GetExStyle() & WS_EX_LAYERED);
  BYTE alpha = 0;
  DWORD flags = 0;
  // The call succeeds only for a layered window whose attributes have been set; 178 of 255 is
  // about 70 % opaque.
  ASSERT_TRUE(GetLayeredWindowAttributes(g.dragShowWnd.m_hWnd, nullptr, &alpha, &flags));
  EXPECT_EQ(alpha, 178);
  EXPECT_TRUE(flags & LWA_ALPHA);

  // Time moves only through Advance, so the limit can be tested exactly: nothing at 1999 ms, the
  // first tick at 2000, the second at 4000.
  vclock::Advance(1999);
  PumpMessages();
  EXPECT_TRUE(g.timers.empty());
  vclock::Advance(1);
  PumpMessages();
  EXPECT_EQ(g.timers, (std::vector<UINT_PTR>{GRID_FLASH_TIMER}));
  vclock::Advance(2000);
  PumpMessages();
  EXPECT_EQ(g.timers.size(), 2u) << "every 2000 ms";
}

TEST_F(GridCtrlTest, CreateGivesEveryRowAndColumnThePlainDefaultSize) {
  CGridCtrl g;
  g.defaultCell.SetDefaultWidth(50);
  g.defaultCell.SetDefaultHeight(20);
  g.fixedColumnDefault.SetDefaultWidth(70);
  g.SetColumnCount(3);
  g.SetRowCount(2);
  // Before creation column 0 has the fixed column's default of 70; Create then resets every column
  // to the plain cell's 50, column 0 included.
  EXPECT_EQ(g.GetColumnWidth(0), 70);
  ASSERT_TRUE(g.Create(CRect(0, 0, 300, 200), &parent, 1));
  for (int c = 0; c < 3; ++c) EXPECT_EQ(g.GetColumnWidth(c), 50) << c;
  for (int r = 0; r < 2; ++r) EXPECT_EQ(g.GetRowHeight(r), 20) << r;
  // With columns of 50 and rows of 20, x = 60 falls in column 1 (50 to 99) and y = 25 in row 1 (20
  // to 39).
  EXPECT_EQ(g.GetCellFromPt(POINT{60, 25}), CCellID(1, 1)) << "geometry answers from the window's client area";
  EXPECT_TRUE(g.IsCellVisible(1, 2));
  // Column 2 starts at 100, so a width of 500 carries it to 600, beyond the 300 pixel client area.
  g.SetColumnWidth(2, 500);
  EXPECT_FALSE(g.IsCellFullyVisible(1, 2));
}

TEST_F(GridCtrlTest, NotificationsGoToTheParentAndDestructionSendsNone) {
  // Handles are copied out here because the grid object is gone by the time the windows are
  // checked.
  HWND grid = nullptr, bar = nullptr, drag = nullptr;
  {
    CGridCtrl g;
    ASSERT_TRUE(g.Create(CRect(0, 0, 300, 200), &parent, 9));
    g.virtualMode = TRUE;
    g.SetColumnCount(3);
    g.SetRowCount(4);
    // Forgets the messages from creation and from setting the counts; in virtual mode the one text
    // read must then cause exactly one WM_NOTIFY.
    parent.messages.clear();
    g.GetItemText(1, 1);
    EXPECT_EQ(parent.Count(WM_NOTIFY), 1u) << "the display request reaches the parent";
    grid = g.m_hWnd;
    bar = g.vertScrollBar->m_hWnd;
    drag = g.dragShowWnd.m_hWnd;
    // Cleared as the last step in the block, so whatever is counted after the closing brace was
    // sent by the grid's destructor while the parent was still alive.
    parent.messages.clear();
  }
  EXPECT_EQ(parent.Count(WM_NOTIFY), 0u);
  EXPECT_FALSE(IsWindow(grid));
  EXPECT_FALSE(IsWindow(bar));
  EXPECT_FALSE(IsWindow(drag));
}

TEST_F(GridCtrlTest, CellsSetTheArrowOverThemselves) {
  CGridCell cell;
  // Starts from another cursor, so the arrow found afterwards must have been set by the cell.
  // LoadCursor returns a shared handle for system cursors, which makes comparing handles valid.
  SetCursor(LoadCursor(nullptr, IDC_HAND));
  EXPECT_TRUE(cell.OnSetCursor());
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
}

// Tests the preview through the window a real grid creates; the base SetUp must run first because
// the grid needs its parent.
class DragShowWndTest : public GridCtrlTest {
 protected:
  void SetUp() override {
    GridCtrlTest::SetUp();
    ASSERT_TRUE(grid.Create(CRect(0, 0, 300, 200), &parent, 3));
  }
  CDragShowWnd& Drag() { return grid.dragShowWnd; }
  // The preview's rectangle in screen coordinates, the same ones SetImageRect takes.
  CRect Placed() {
    CRect rc;
    Drag().GetWindowRect(&rc);
    return rc;
  }
  CGridCtrl grid;
};

TEST_F(DragShowWndTest, DragMoveStartsBeyondFivePixelsAndFollowsTheCursor) {
  CDragShowWnd& d = Drag();
  EXPECT_FALSE(d.DragMove(300, 300)) << "not armed";
  d.SetImageRect(CRect(40, 50, 120, 70));
  EXPECT_EQ(Placed(), CRect(40, 50, 120, 70));
  EXPECT_FALSE(d.IsWindowVisible()) << "placed hidden";
  d.armed = TRUE;
  // The press is at (100, 100), gripping the image 10 pixels from its left edge and 5 from its
  // top.
  d.startX = d.lastX = 100;
  d.startY = d.lastY = 100;
  d.offsetX = 10;
  d.offsetY = 5;
  // One cursor position and the full state expected after it. Each step starts from the state the
  // previous one left, so their order matters.
  struct Step {
    int x, y;
    BOOL result;
    BOOL started, justStarted;
    int lastX, lastY;
    CRect placed;
    BOOL visible;
  };
  // The starting move only sets the flags; the next one clears justStarted, then shows and places
  // the window. At (120, 110) the corner is (120 - 10, 110 - 5) = (110, 105), and the 80 by 20
  // size is kept. The last position is updated by a 4 pixel step from 120 to 124, but not by one
  // of 3 pixels.
  const Step steps[] = {
      {105, 105, FALSE, FALSE, FALSE, 100, 100, {40, 50, 120, 70}, FALSE},  // 5 px: not yet
      {95, 95, FALSE, FALSE, FALSE, 100, 100, {40, 50, 120, 70}, FALSE},
      {106, 100, TRUE, TRUE, TRUE, 100, 100, {40, 50, 120, 70}, FALSE},  // 6 px: started
      {120, 110, TRUE, TRUE, FALSE, 120, 110, {110, 105, 190, 125}, TRUE},
      {123, 113, TRUE, TRUE, FALSE, 120, 110, {113, 108, 193, 128}, TRUE},  // 3 px: moved, last kept
      {124, 110, TRUE, TRUE, FALSE, 124, 110, {114, 105, 194, 125}, TRUE},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "(" << s.x << ", " << s.y << ")");
    EXPECT_EQ(d.DragMove(s.x, s.y), s.result);
    EXPECT_EQ(d.started, s.started);
    EXPECT_EQ(d.justStarted, s.justStarted);
    EXPECT_EQ(d.lastX, s.lastX);
    EXPECT_EQ(d.lastY, s.lastY);
    EXPECT_EQ(Placed(), s.placed);
    EXPECT_EQ(d.IsWindowVisible(), s.visible);
  }
  // Ending the drag also disarms it, so a later move far from the press returns FALSE until the
  // window is armed again.
  d.EndDrag();
  EXPECT_FALSE(d.IsWindowVisible());
  EXPECT_FALSE(d.armed);
  EXPECT_FALSE(d.started);
  EXPECT_FALSE(d.justStarted);
  EXPECT_FALSE(d.DragMove(200, 200));
}

TEST_F(DragShowWndTest, SetImageCopiesTheSourceAndKeepsItWithoutOne) {
  CDC source;
  source.CreateCompatibleDC(nullptr);
  CBitmap bmp;
  bmp.CreateCompatibleBitmap(&source, 100, 50);
  CBitmap* old = source.SelectObject(&bmp);
  source.FillSolidRect(0, 0, 100, 50, RGB(0, 0, 255));
  // A red block of exactly the copied rectangle's size on blue. Its two opposite corners, (0, 0)
  // and (29, 19) in the copy, would turn blue if the copy were shifted.
  source.FillSolidRect(20, 10, 30, 20, RGB(255, 0, 0));

  EXPECT_TRUE(Drag().SetImage(&source, CRect(20, 10, 50, 30)));
  CDC* image = Drag().GetImageDC();
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->GetPixel(0, 0), RGB(255, 0, 0));
  EXPECT_EQ(image->GetPixel(29, 19), RGB(255, 0, 0));

  // Without a source the call reports FALSE and leaves both the image DC and its pixels as they
  // were.
  EXPECT_FALSE(Drag().SetImage(nullptr, CRect(0, 0, 10, 10)));
  EXPECT_EQ(Drag().GetImageDC(), image);
  EXPECT_EQ(image->GetPixel(0, 0), RGB(255, 0, 0));
  // Takes bmp out of the DC before it is destroyed; being declared later, it goes before source
  // does.
  source.SelectObject(old);
}

}  // namespace
