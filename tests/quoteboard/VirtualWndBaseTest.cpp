// Window-less elements: mouse dispatch over overlapping children, coordinates through three
// levels, host invalidations, visibility, hosted windows and painting.
#include <gtest/gtest.h>

#include <memory>

#include "ElementTestKit.h"
#include "support/Canvas.h"

namespace {

class VirtualWndBaseTest : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    ASSERT_TRUE(host.CreatePopup({100, 100, 500, 300}));
    PumpMessages();
  }
  // Makes `e` a child of `parent` at `rect`, visible.
  void Attach(CVirtualWndBase& e, CVirtualWndBase* parent, RECT rect) {
    // AddChild copies the rectangle into the child; a root has no parent to do that, so its
    // rectangle, in host coordinates, is set by hand.
    if (parent) ASSERT_TRUE(parent->AddChild(&e, &rect));
    else e.m_rect = rect;
    e.Init(&host, rect.right - rect.left, rect.bottom - rect.top, parent);
    e.m_bVisible = 1;
  }
  // GetUpdateRect reads the pending area without validating it, so a test has to call UpdateWindow
  // before it measures the next invalidation. With nothing pending the result is empty.
  CRect Update() {
    RECT rc{};
    GetUpdateRect(host.m_hWnd, &rc, FALSE);
    return rc;
  }

  ElementHost host;
  // Shared by all logging elements of a test, so the order of calls between parent and children
  // can be checked as well.
  std::vector<std::string> log;
};

TEST_F(VirtualWndBaseTest, MouseDispatchOverOverlappingChildren) {
  LoggingElement parent("P", log), a("A", log), b("B", log), c("C", log);
  Attach(parent, nullptr, {10, 10, 210, 110});
  Attach(a, &parent, {0, 0, 60, 40});
  Attach(b, &parent, {40, 20, 100, 60});  // overlaps A over (40, 20)-(60, 40)
  Attach(c, &parent, {120, 0, 180, 40});
  enum Kind { Move, Leave, LDown, LUp, LDbl, RDown, RUp };
  // The steps build on each other: the hover child and the pressed child persist from one row to
  // the next, so rows cannot be reordered. Children receive their own coordinates: C starts at x =
  // 120, so a release at parent (5, 90) arrives as (-115, 90). A double click also makes C the
  // pressed child, which is why the last release reaches it.
  const struct {
    Kind kind;
    int x, y;  // the parent's local coordinates
    std::vector<std::string> expected;
  } steps[] = {
      // The first child under the point becomes the hover child.
      {Move, 50, 30, {"P:Move(50,30)", "A:Move(50,30)", "A:Enter"}},
      // The hover child still gets the move, and the walk goes on to the next child under it.
      {Move, 55, 35, {"P:Move(55,35)", "A:Move(55,35)", "B:Move(15,15)", "B:Enter"}},
      // Leaving the hover child's rectangle.
      {Move, 20, 10, {"P:Move(20,10)", "B:Leave", "A:Move(20,10)", "A:Enter"}},
      {Leave, 0, 0, {"P:Leave", "A:Leave"}},
      // No hover child since the leave: the press reaches nobody.
      {LDown, 130, 10, {"P:LDown(130,10)"}},
      {LUp, 130, 10, {"P:LUp(130,10)"}},
      {Move, 130, 10, {"P:Move(130,10)", "C:Move(10,10)", "C:Enter"}},
      {LDown, 130, 10, {"P:LDown(130,10)", "C:LDown(10,10)"}},
      // The release reaches the pressed child outside it, then it is forgotten.
      {LUp, 5, 90, {"P:LUp(5,90)", "C:LUp(-115,90)"}},
      {LUp, 130, 10, {"P:LUp(130,10)"}},
      {RDown, 140, 20, {"P:RDown(140,20)", "C:RDown(20,20)"}},
      {RUp, 300, 300, {"P:RUp(300,300)", "C:RUp(180,300)"}},
      {LDbl, 150, 30, {"P:LDbl(150,30)", "C:LDbl(30,30)"}},
      {LUp, 150, 30, {"P:LUp(150,30)", "C:LUp(30,30)"}},
  };
  for (const auto& s : steps) {
    log.clear();
    switch (s.kind) {
      case Move: parent.OnMouseMove(s.x, s.y); break;
      case Leave: parent.OnMouseLeave(); break;
      case LDown: parent.OnLButtonDown(s.x, s.y); break;
      case LUp: parent.OnLButtonUp(s.x, s.y); break;
      case LDbl: parent.OnLButtonDblClk(s.x, s.y); break;
      case RDown: parent.OnRButtonDown(s.x, s.y); break;
      case RUp: parent.OnRButtonUp(s.x, s.y); break;
    }
    EXPECT_EQ(log, s.expected) << "step at " << s.x << "," << s.y;
  }
  // An invisible child takes no moves.
  c.m_bVisible = 0;
  // C is still the hover child from the steps above. The leave drops it, so the next move has to
  // search for a child again, and clearing the log keeps that leave out of the comparison.
  parent.OnMouseLeave();
  log.clear();
  parent.OnMouseMove(130, 10);
  EXPECT_EQ(log, std::vector<std::string>{"P:Move(130,10)"});
}

TEST_F(VirtualWndBaseTest, CoordinatesThroughThreeLevels) {
  CVirtualWndBase top, middle, leaf;
  Attach(top, nullptr, {5, 7, 305, 187});
  Attach(middle, &top, {10, 20, 200, 120});
  Attach(leaf, &middle, {3, 4, 53, 34});
  POINT p{};
  // The leaf's origin on the host is the sum over the three levels: 5 + 10 + 3 = 18 across and 7 +
  // 20 + 4 = 31 down.
  leaf.HostToLocal(&p, 100, 100);
  EXPECT_EQ(p.x, 100 - 18);
  EXPECT_EQ(p.y, 100 - 31);
  // The reverse direction adds the same origin: 18 + 1 = 19 and 31 + 2 = 33.
  leaf.LocalToHost(&p, 1, 2);
  EXPECT_EQ(p.x, 19);
  EXPECT_EQ(p.y, 33);
  RECT rc{0, 0, 50, 30};
  leaf.LocalRectToHost(&rc);
  EXPECT_EQ(CRect(rc), CRect(18, 31, 68, 61));
  RECT client{};
  leaf.GetClientRect(&client);
  EXPECT_EQ(CRect(client), CRect(0, 0, 50, 30));

  // Invalidations land on the host at the absolute origin.
  UpdateWindow(host.m_hWnd);
  const RECT part{1, 1, 5, 5};
  leaf.InvalidateRect(&part, FALSE);
  EXPECT_EQ(Update(), CRect(19, 32, 23, 36));
  // Flushes the previous invalidation, which would otherwise be merged into the rectangle read
  // next.
  UpdateWindow(host.m_hWnd);
  leaf.Invalidate(FALSE);
  EXPECT_EQ(Update(), CRect(18, 31, 68, 61));

  // A hidden ancestor: no invalidation, and not visible in the tree.
  const struct {
    int top, middle, leaf;
    // Not a plain flag: with all ancestors visible the leaf's own value comes back unchanged, so 7
    // yields 7. A hidden element at any level yields 0.
    int visibleInTree;
  } cases[] = {{1, 1, 1, 1}, {0, 1, 1, 0}, {1, 0, 1, 0}, {1, 1, 0, 0}, {1, 1, 7, 7}};
  for (const auto& c : cases) {
    top.m_bVisible = c.top, middle.m_bVisible = c.middle, leaf.m_bVisible = c.leaf;
    EXPECT_EQ(leaf.IsVisibleInTree(), c.visibleInTree);
    UpdateWindow(host.m_hWnd);
    leaf.Invalidate(FALSE);
    EXPECT_EQ(!Update().IsRectEmpty(), c.visibleInTree != 0);
  }
}

TEST_F(VirtualWndBaseTest, SetVisibleShowsWantedWindowsOnly) {
  CVirtualWndBase parent, child;
  Attach(parent, nullptr, {0, 0, 300, 150});
  Attach(child, &parent, {10, 10, 200, 100});
  RecordingWnd own, childs;
  // Created without WS_VISIBLE, so the window starts hidden and only SetVisible can show it.
  ASSERT_TRUE(own.Create(nullptr, u"own", WS_CHILD, CRect(0, 0, 40, 20), &host, 1));
  ASSERT_TRUE(childs.Create(nullptr, u"child", WS_CHILD, CRect(0, 0, 40, 20), &host, 2));
  parent.AddHostedWnd(&own, CRect(0, 0, 40, 20));
  child.AddHostedWnd(&childs, CRect(0, 0, 40, 20));
  // Stays 1 throughout, so the child's window follows the show argument alone.
  child.FindHostedWnd(&childs)->wantVisible = 1;
  parent.m_bVisible = 0;
  // The parent's own window appears only when show, want and allow are all set. The rows run in
  // sequence, and previous is the show value of the row before; the first row sees the 0 set
  // above.
  const struct {
    int show, want;
    BOOL allow;
    bool ownShown, childShown;
    int previous;
  } cases[] = {
      {1, 1, TRUE, true, true, 0},   {1, 0, TRUE, false, true, 1},  {1, 1, FALSE, false, true, 1},
      {0, 1, TRUE, false, false, 1}, {0, 1, FALSE, false, false, 0}, {1, 1, TRUE, true, true, 0},
  };
  for (const auto& c : cases) {
    parent.FindHostedWnd(&own)->wantVisible = c.want;
    EXPECT_EQ(parent.SetVisible(c.show, c.allow), c.previous);
    EXPECT_EQ(own.IsWindowVisible() != FALSE, c.ownShown) << c.show << c.want << c.allow;
    EXPECT_EQ(childs.IsWindowVisible() != FALSE, c.childShown) << "children get (show, TRUE)";
    EXPECT_EQ(child.m_bVisible, c.show);
  }
}

TEST_F(VirtualWndBaseTest, ChildrenAndHostedRecords) {
  CVirtualWndBase parent, child;
  const RECT rc{1, 2, 3, 4};
  EXPECT_FALSE(parent.AddChild(nullptr, &rc));
  EXPECT_TRUE(parent.AddChild(&child, &rc));
  // Adding the same child twice is refused and leaves the list at one entry.
  EXPECT_FALSE(parent.AddChild(&child, &rc));
  EXPECT_EQ(parent.m_children.size(), 1u);
  EXPECT_EQ(CRect(child.m_rect), CRect(rc));
  EXPECT_EQ(child.m_pParent, nullptr);  // the child's own Init sets it

  // A null window is ignored and leaves no record behind.
  parent.AddHostedWnd(nullptr, rc);
  EXPECT_TRUE(parent.m_hostedWnds.empty());
  RecordingWnd wnd;
  parent.AddHostedWnd(&wnd, rc);
  ASSERT_EQ(parent.m_hostedWnds.size(), 1u);
  const HostedWndRecord* record = parent.FindHostedWnd(&wnd);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->id, 55667);
  // A new record does not ask to be shown, so the tests that expect a visible window set
  // wantVisible themselves.
  EXPECT_EQ(record->wantVisible, 0);
  EXPECT_EQ(CRect(record->rect), CRect(rc));
  EXPECT_EQ(record->wnd, &wnd);
}

TEST_F(VirtualWndBaseTest, RemoveAllDestroysAndDeletesWhatItLists) {
  CVirtualWndBase parent;
  Attach(parent, nullptr, {0, 0, 100, 100});
  // Allocated with new and not deleted here, because RemoveAll takes over both the hosted window
  // and the child added below.
  auto* owned = new CWnd;
  ASSERT_TRUE(owned->Create(nullptr, u"combo", WS_CHILD, CRect(0, 0, 10, 10), &host, 3));
  // Copied beforehand, since the window object must not be read once RemoveAll has run.
  const HWND handle = owned->m_hWnd;
  parent.AddHostedWnd(owned, CRect(0, 0, 10, 10));
  parent.AddChild(new CVirtualWndBase, nullptr);
  parent.RemoveAll();
  EXPECT_FALSE(IsWindow(handle));
  EXPECT_TRUE(parent.m_children.empty());
  EXPECT_TRUE(parent.m_hostedWnds.empty());
  EXPECT_EQ(parent.FindHostedWnd(owned), nullptr);
}

TEST_F(VirtualWndBaseTest, PlaceHostedWndMovesOnlyWhenTheTopLeftChanges) {
  CVirtualWndBase tile;
  Attach(tile, nullptr, {20, 30, 220, 130});
  RecordingWnd combo;
  ASSERT_TRUE(combo.Create(nullptr, u"combo", WS_CHILD, CRect(0, 0, 60, 20), &host, 4));
  tile.AddHostedWnd(&combo, CRect(10, 10, 70, 30));
  tile.FindHostedWnd(&combo)->wantVisible = 1;
  // Counts position and size messages together, so zero means the window was left entirely alone.
  auto moves = [&] { return combo.Of(WM_MOVE).size() + combo.Of(WM_SIZE).size(); };
  // GetWindowRect answers in screen coordinates; converting to the host's makes the result
  // comparable with tile origin plus record rectangle.
  auto placed = [&] {
    CRect rc;
    combo.GetWindowRect(&rc);
    host.ScreenToClient(&rc);
    return rc;
  };

  tile.PlaceHostedWnd(&combo, CRect(10, 10, 70, 30));
  EXPECT_TRUE(combo.IsWindowVisible());
  // The tile lies at (20, 30), so (10, 10) in it becomes (30, 40) on the host, and the size stays
  // 60 x 20.
  EXPECT_EQ(placed(), CRect(30, 40, 90, 60));
  EXPECT_EQ(CRect(tile.FindHostedWnd(&combo)->rect), CRect(10, 10, 70, 30));
  // Drops the messages from creation and first placement, so the counts below start at zero.
  combo.log.clear();
  tile.PlaceHostedWnd(&combo, CRect(10, 10, 70, 30));
  EXPECT_EQ(moves(), 0u) << "the same top-left";
  // Larger by 20 x 10 but with the same top-left corner: the window keeps its old 60 x 20 size.
  tile.PlaceHostedWnd(&combo, CRect(10, 10, 90, 40));
  EXPECT_EQ(moves(), 0u) << "a change of size alone";
  EXPECT_EQ(placed(), CRect(30, 40, 90, 60));
  tile.PlaceHostedWnds();
  EXPECT_EQ(moves(), 0u);
  tile.PlaceHostedWnd(&combo, CRect(12, 10, 72, 30));
  EXPECT_EQ(placed(), CRect(32, 40, 92, 60));
  EXPECT_GT(moves(), 0u);

  // Hidden: an element out of the tree's view, or a rectangle out of the host's view.
  const struct {
    const char* what;
    int tileVisible, want;
    RECT rect;
    bool scrollBar;
    bool shown;
  } cases[] = {
      {"in view", 1, 1, {10, 10, 70, 30}, false, true},
      {"the element hidden", 0, 1, {10, 10, 70, 30}, false, false},
      {"not wanted", 1, 0, {10, 10, 70, 30}, false, false},
      {"below the host", 1, 1, {10, 200, 70, 220}, false, false},
      {"in the scroll bar's strip", 1, 1, {370, 10, 379, 30}, true, false},
      {"there without a scroll bar", 1, 1, {370, 10, 379, 30}, false, true},
      {"partly left of the strip", 1, 1, {360, 10, 379, 30}, true, true},
  };
  for (const auto& c : cases) {
    tile.m_bVisible = c.tileVisible;
    tile.FindHostedWnd(&combo)->wantVisible = c.want;
    host.scrollBar = c.scrollBar;
    tile.PlaceHostedWnd(&combo, CRect(-50, -50, -40, -40));  // somewhere else first, so a move shows
    tile.m_bVisible = c.tileVisible;
    tile.PlaceHostedWnd(&combo, c.rect);
    EXPECT_EQ(combo.IsWindowVisible() != FALSE, c.shown) << c.what;
  }
  host.scrollBar = false;
}

TEST_F(VirtualWndBaseTest, IsPointFree) {
  CVirtualWndBase tile, hiddenChild;
  Attach(tile, nullptr, {0, 0, 300, 150});
  Attach(hiddenChild, &tile, {10, 10, 50, 30});
  hiddenChild.m_bVisible = 0;
  RecordingWnd combo;
  ASSERT_TRUE(combo.Create(nullptr, u"combo", WS_CHILD, CRect(0, 0, 60, 20), &host, 5));
  tile.AddHostedWnd(&combo, CRect(100, 100, 160, 120));
  // The hidden child still occupies its rectangle, and the hosted window counts by its record
  // although it was never shown. Right edges are exclusive: x = 49 is taken, x = 50 is free.
  const struct {
    int x, y;
    BOOL free;
  } cases[] = {{20, 20, FALSE}, {49, 29, FALSE}, {50, 29, TRUE}, {120, 110, FALSE}, {200, 10, TRUE}};
  for (const auto& c : cases) EXPECT_EQ(tile.IsPointFree(c.x, c.y), c.free) << c.x << "," << c.y;
}

TEST_F(VirtualWndBaseTest, PaintingMovesTheViewportToEachVisibleChild) {
  LoggingElement root("R", log), first("F", log), second("S", log), hidden("H", log);
  Attach(root, nullptr, {0, 0, 300, 150});
  Attach(first, &root, {10, 20, 110, 70});
  Attach(second, &first, {5, 5, 25, 15});
  Attach(hidden, &root, {200, 20, 250, 70});
  hidden.m_bVisible = 0;
  Canvas canvas(300, 150, RGB(255, 255, 255));
  canvas.dc.SetViewportOrg(3, 4);  // whatever the host set is restored afterwards
  root.OnPaint(&canvas.dc);
  // The root paints under the origin it was given, but its children get absolute host origins
  // without the (3, 4): (10, 20) for F, then (10 + 5, 20 + 5) for S. The hidden element is not
  // painted.
  EXPECT_EQ(log, (std::vector<std::string>{"R:Paint(3,4)", "F:Paint(10,20)", "S:Paint(15,25)"}));
  EXPECT_EQ(canvas.dc.GetViewportOrg(), CPoint(3, 4));

  FillElement box(RGB(200, 0, 0)), inner(RGB(0, 0, 200));
  CVirtualWndBase top;
  Attach(top, nullptr, {0, 0, 300, 150});
  Attach(box, &top, {40, 30, 140, 90});
  Attach(inner, &box, {10, 10, 30, 20});
  Canvas fills(300, 150, RGB(255, 255, 255));
  top.OnPaint(&fills.dc);
  EXPECT_EQ(fills.At(40, 30), RGB(200, 0, 0));
  EXPECT_EQ(fills.At(139, 89), RGB(200, 0, 0));
  EXPECT_EQ(fills.At(140, 90), RGB(255, 255, 255));
  // The inner box starts at (40 + 10, 30 + 10) and is 20 x 10, so (69, 49) is its last pixel and
  // (70, 50) shows the outer box again. Its colour survives only because a child is painted after
  // its parent.
  EXPECT_EQ(fills.At(50, 40), RGB(0, 0, 200));
  EXPECT_EQ(fills.At(69, 49), RGB(0, 0, 200));
  EXPECT_EQ(fills.At(70, 50), RGB(200, 0, 0));
}

}  // namespace
