// The split bar of the page tree: its layout per orientation (ratio, fixed sizes, width
// bounds, a node away from the origin), the default page's tree, dragging a strip, hit tests,
// node search, activation, showing, destruction order and the saved layout bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "controls/SeparateBar.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/Wnd.h"
#include "support/GuiApp.h"

namespace {

// A leaf that records what the tree does with it. Saving writes byte 1 and `payload` bytes
// of its index.
class FakeNode : public ITreeNode {
 public:
  // A null journal turns recording off, and payload sets the size of the saved record. The
  // defaults suit tests that look only at layout.
  explicit FakeNode(std::vector<std::string>* journal = nullptr, std::string name = "", int payload = 4)
      : journal_(journal), name_(std::move(name)), payload_(payload) {}
  ~FakeNode() override { Note("delete " + name_); }
  void Layout() override { ++layouts; }
  BOOL Show(int cmd) override {
    shown = cmd;
    // Nonzero but not TRUE; the tests read the command from `shown`.
    return 7;
  }
  // Must equal what Save returns, because the tests size their buffer from the tree's total.
  int GetSaveSize() override { return 1 + payload_; }
  int Save(BYTE* out, int* next) override {
    // Takes its number from the counter shared by the whole tree and moves it on, so the counter
    // ends at the number of nodes saved. Index 2 with the default payload is written as 1, 2, 2,
    // 2, 2.
    savedIndex = (*next)++;
    out[0] = 1;
    std::memset(out + 1, savedIndex, std::size_t(payload_));
    return 1 + payload_;
  }
  BOOL Activate() override {
    // Noted even when the node refuses, so the journal shows which nodes were tried and in what
    // order.
    Note("activate " + name_);
    return canActivate;
  }

  int layouts = 0;
  int shown = -1;
  int savedIndex = -1;
  BOOL canActivate = FALSE;

 protected:
  void Note(const std::string& s) {
    if (journal_) journal_->push_back(s);
  }
  std::vector<std::string>* journal_;
  std::string name_;
  int payload_;
};

// A leaf that is a window: the bar destroys its window before deleting it.
class FakeWindowNode : public FakeNode, public CWnd {
 public:
  using FakeNode::FakeNode;
  // The answer that makes the bar call DestroyWindow before it deletes the node. A plain FakeNode
  // gets no such call.
  BOOL IsWindow() override { return TRUE; }
  BOOL DestroyWindow() override {
    Note("destroy window " + name_);
    return CWnd::DestroyWindow();
  }
};

CRect AreaOf(ITreeNode* n) { return CRect(n->area); }

struct LayoutCase {
  const char* name;
  // Says on which side the first child lies, as the cases show: 0 right, 1 top, 2 left, 3 bottom.
  // The second child takes the opposite side, with the strip between them.
  int orientation;
  CRect node;
  double ratio;
  int barSize;
  // A fixed size of 0 means none. One fixed child gets its size and the other takes the rest; when
  // both are fixed, the ratio decides: 0.25 of 800 is 200, so the first child runs from 100 to
  // 300.
  int firstFixedW, secondFixedW, firstFixedH, secondFixedH;
  // A bound of 0 is off. A nonzero `bound` switches off the lower width bound, as the 0.25 case
  // shows: 300 wide without the flag, 250 with it. A bounded child on the right keeps its left
  // edge: 499 + 400 = 899.
  int firstMinW, firstMaxW, bound;
  CRect first, strip, second;
};

TEST(SeparateBarLayout, Table) {
  // Neighbouring rectangles share an edge, since right and bottom are exclusive. In "left, second
  // fixed" the second child starts at 900 - 200 = 700, the 2-px strip at 698, and the first child
  // fills 100 to 698.
  const LayoutCase cases[] = {
      // Ratios.
      {"left half", 2, {0, 0, 1000, 600}, 0.5, 3, 0, 0, 0, 0, 0, 0, 0,
       {0, 0, 500, 600}, {500, 0, 503, 600}, {503, 0, 1000, 600}},
      // trunc(1000 - 500 - 0.5) = 499
      {"right half", 0, {0, 0, 1000, 600}, 0.5, 3, 0, 0, 0, 0, 0, 0, 0,
       {499, 0, 1000, 600}, {496, 0, 499, 600}, {0, 0, 496, 600}},
      {"top half", 1, {0, 0, 1000, 600}, 0.5, 3, 0, 0, 0, 0, 0, 0, 0,
       {0, 0, 1000, 300}, {0, 300, 1000, 303}, {0, 303, 1000, 600}},
      {"bottom half", 3, {0, 0, 1000, 600}, 0.5, 3, 0, 0, 0, 0, 0, 0, 0,
       {0, 301, 1000, 600}, {0, 298, 1000, 301}, {0, 0, 1000, 298}},
      {"ratio 0 is 0.01", 2, {0, 0, 1000, 600}, 0.0, 0, 0, 0, 0, 0, 0, 0, 0,
       {0, 0, 10, 600}, {10, 0, 10, 600}, {10, 0, 1000, 600}},
      // Width bounds of the first child.
      {"lower bound widens", 2, {0, 0, 1000, 600}, 0.25, 3, 0, 0, 0, 0, 300, 0, 0,
       {0, 0, 300, 600}, {300, 0, 303, 600}, {303, 0, 1000, 600}},
      {"lower bound off with the flag", 2, {0, 0, 1000, 600}, 0.25, 3, 0, 0, 0, 0, 300, 0, 1,
       {0, 0, 250, 600}, {250, 0, 253, 600}, {253, 0, 1000, 600}},
      {"upper bound, flag clear (left)", 2, {0, 0, 1000, 600}, 0.5, 0, 0, 0, 0, 0, 0, 400, 0,
       {0, 0, 400, 600}, {400, 0, 400, 600}, {400, 0, 1000, 600}},
      {"upper bound, flag set (right)", 0, {0, 0, 1000, 600}, 0.5, 0, 0, 0, 0, 0, 0, 400, 1,
       {499, 0, 899, 600}, {499, 0, 499, 600}, {0, 0, 499, 600}},
      {"lower bound widens (right)", 0, {0, 0, 1000, 600}, 0.2, 0, 0, 0, 0, 0, 300, 0, 0,
       {799, 0, 1099, 600}, {799, 0, 799, 600}, {0, 0, 799, 600}},
      // Fixed sizes, in a node away from the origin.
      {"left, first fixed", 2, {100, 50, 900, 450}, 0.5, 2, 200, 0, 0, 0, 0, 0, 0,
       {100, 50, 300, 450}, {300, 50, 302, 450}, {302, 50, 900, 450}},
      {"left, second fixed", 2, {100, 50, 900, 450}, 0.5, 2, 0, 200, 0, 0, 0, 0, 0,
       {100, 50, 698, 450}, {698, 50, 700, 450}, {700, 50, 900, 450}},
      {"right, first fixed", 0, {100, 50, 900, 450}, 0.5, 2, 200, 0, 0, 0, 0, 0, 0,
       {700, 50, 900, 450}, {698, 50, 700, 450}, {100, 50, 698, 450}},
      {"right, second fixed", 0, {100, 50, 900, 450}, 0.5, 2, 0, 200, 0, 0, 0, 0, 0,
       {302, 50, 900, 450}, {300, 50, 302, 450}, {100, 50, 300, 450}},
      {"top, first fixed", 1, {100, 50, 900, 450}, 0.5, 2, 0, 0, 100, 0, 0, 0, 0,
       {100, 50, 900, 150}, {100, 150, 900, 152}, {100, 152, 900, 450}},
      {"top, second fixed", 1, {100, 50, 900, 450}, 0.5, 2, 0, 0, 0, 100, 0, 0, 0,
       {100, 50, 900, 348}, {100, 348, 900, 350}, {100, 350, 900, 450}},
      {"bottom, first fixed", 3, {100, 50, 900, 450}, 0.5, 2, 0, 0, 100, 0, 0, 0, 0,
       {100, 350, 900, 450}, {100, 348, 900, 350}, {100, 50, 900, 348}},
      {"bottom, second fixed", 3, {100, 50, 900, 450}, 0.5, 2, 0, 0, 0, 100, 0, 0, 0,
       {100, 152, 900, 450}, {100, 150, 900, 152}, {100, 50, 900, 150}},
      {"both fixed: the ratio rules", 2, {100, 50, 900, 450}, 0.25, 0, 100, 100, 0, 0, 0, 0, 0,
       {100, 50, 300, 450}, {300, 50, 300, 450}, {300, 50, 900, 450}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // On the heap because the bar deletes its children when it goes out of scope at the end of
    // each round.
    auto* first = new FakeNode;
    auto* second = new FakeNode;
    // The sizes must be in place before the bar is built, because its constructor already lays the
    // children out.
    first->fixedWidth = c.firstFixedW;
    second->fixedWidth = c.secondFixedW;
    first->fixedHeight = c.firstFixedH;
    second->fixedHeight = c.secondFixedH;
    first->minWidth = c.firstMinW;
    first->maxWidth = c.firstMaxW;
    first->boundSelection = c.bound;
    CSeparateBar bar(c.ratio, c.node.left, c.node.top, c.node.right, c.node.bottom, c.orientation, first, second,
                     nullptr, c.barSize);
    EXPECT_EQ(AreaOf(first), c.first);
    EXPECT_EQ(CRect(bar.m_rcBar), c.strip);
    EXPECT_EQ(AreaOf(second), c.second);
    EXPECT_EQ(first->parent, &bar);
    EXPECT_EQ(second->parent, &bar);
    // One layout per child from construction alone; no test code has called Layout here.
    EXPECT_EQ(first->layouts, 1);
    EXPECT_EQ(second->layouts, 1);
  }
}

// The main view's default page on a 1200 x 800 view: the board left with a fixed width of
// 400; the chart and the tick view (fixed width 300) right of it; the 3-px tool strip above
// the chart.
class DefaultPage : public ::testing::Test {
 protected:
  void SetUp() override {
    board = new FakeNode;
    chart = new FakeNode;
    tick = new FakeNode;
    tools = new FakeNode;
    board->fixedWidth = 400;
    board->SetSizeLimits(300, 0, 0, 0);
    tick->fixedWidth = 300;
    tools->fixedHeight = 3;
    const CRect rc(3, 3, 1197, 797);
    // Inner bars are built with an empty rectangle, since the root's constructor hands them their
    // real area. The chart is the first child and lies at the bottom; the ratio is the height left
    // for it, 794 - 3 = 791, over the whole 794.
    auto* chartAndTools = new CSeparateBar(791.0 / 794.0, 0, 0, 0, 0, 3, chart, tools, nullptr, 0);
    chartTick = new CSeparateBar(0.8, 0, 0, 0, 0, 2, chartAndTools, tick, nullptr, 0);
    // The ratio alone would make the board 300 px wide, but its fixed width of 400 wins. It ends
    // at 3 + 400 = 403, and the 2-px strip puts the rest at 405.
    root = std::make_unique<CSeparateBar>(300.0 / rc.Width(), rc.left, rc.top, rc.right, rc.bottom, 2, board,
                                          chartTick, nullptr, 2);
  }
  // These pointers are borrowed. The root owns the whole tree, so they are valid only as long as
  // it is.
  FakeNode *board, *chart, *tick, *tools;
  CSeparateBar* chartTick;
  std::unique_ptr<CSeparateBar> root;
};

TEST_F(DefaultPage, LaysTheWindowsOutFromTheNodesEdges) {
  EXPECT_EQ(AreaOf(board), CRect(3, 3, 403, 797)) << "400 px from x 3";
  EXPECT_EQ(AreaOf(tick), CRect(897, 3, 1197, 797)) << "300 px at the right";
  EXPECT_EQ(AreaOf(tools), CRect(405, 3, 897, 6)) << "3 px high above the chart";
  EXPECT_EQ(AreaOf(chart), CRect(405, 6, 897, 797));
}

TEST_F(DefaultPage, DraggingTheChartTickStripKeepsItWhereDropped) {
  const int W = CRect(chartTick->area).Width();
  for (int drop : {700, 650, 1000, 1100, 811}) {
    SCOPED_TRACE(drop);
    // The drop point becomes a share of the bar's width: the area runs from 405 to 1197, so
    // dropping at 700 gives 295 / 792. The tick view has a fixed width of 300, which must follow
    // the drag, or the next layout would put it back at 897.
    chartTick->SetRatio(double(drop - chartTick->area.left) / W, TRUE);
    chartTick->Layout();
    // One pixel of slack, because turning the ratio back into whole pixels can lose a fraction.
    EXPECT_LE(std::abs(tick->area.left - drop), 1);
    EXPECT_EQ(tick->area.right, 1197);
  }
}

TEST(SeparateBar, RightFirstDragKeepsTheStrip) {
  auto* first = new FakeNode;
  auto* second = new FakeNode;
  // Left unchanged, this fixed width would hold the strip at x 300 whatever the ratio, so the test
  // also proves that a drag overrides it.
  second->fixedWidth = 200;
  CSeparateBar bar(0.5, 100, 0, 900, 100, 0, first, second, nullptr, 4);
  const int W = 800;
  for (int drop : {400, 650}) {  // the first child's left edge lands at the drop point
    // The first child lies on the right, so its share is measured from the right edge: a drop at
    // 400 gives 500 / 800 = 0.625.
    bar.SetRatio(double(900 - drop) / W, TRUE);
    bar.Layout();
    EXPECT_LE(std::abs(first->area.left - drop), 1) << drop;
    EXPECT_EQ(bar.m_rcBar.right, first->area.left);
  }
  // A ratio of 0 is raised to 0.01 when it is set, so the first child keeps a sliver of the space.
  bar.SetRatio(0, FALSE);
  EXPECT_DOUBLE_EQ(bar.m_dRatio, 0.01);
}

TEST(SeparateBar, SetRatioUpdatesTheFirstChildsFixedWidth) {
  auto* first = new FakeNode;
  auto* second = new FakeNode;
  first->fixedWidth = 100;
  CSeparateBar bar(0.5, 0, 0, 1000, 100, 2, first, second, nullptr, 2);
  bar.SetRatio(0.3, TRUE);
  EXPECT_EQ(first->fixedWidth, 299);  // trunc(300 - 0.5)
  // With the flag set, the new ratio of 0.6 no longer reaches the fixed width, which would
  // otherwise become 599.
  first->boundSelection = 1;
  bar.SetRatio(0.6, TRUE);
  EXPECT_EQ(first->fixedWidth, 299) << "the bound flag keeps it";
}

TEST(SeparateBar, HitTestFindNodeActivateAndShow) {
  std::vector<std::string> journal;
  auto* a = new FakeNode(&journal, "a");
  auto* b = new FakeNode(&journal, "b");
  auto* c = new FakeNode(&journal, "c");
  auto* inner = new CSeparateBar(0.5, 0, 0, 0, 0, 1, b, c, nullptr, 4);
  CSeparateBar root(0.5, 0, 0, 200, 100, 2, a, inner, nullptr, 4);
  // a: 0-100; strip 100-104; inner 104-200 split top/bottom at 50: b 0-50, strip 50-54, c 54-100.
  struct Hit {
    int x, y;
    ITreeNode* node;
  } hits[] = {{10, 10, a}, {101, 10, &root}, {150, 10, b}, {150, 51, inner}, {150, 80, c}, {250, 10, nullptr}};
  // A point on a strip yields the bar that owns the strip, a point in a leaf yields the leaf, and
  // one outside the root yields null.
  for (const Hit& h : hits) EXPECT_EQ(root.HitTest(h.x, h.y), h.node) << h.x << "," << h.y;

  // FindNode returns the bar that directly holds the node, searching nested bars too: c is found
  // in inner, not in root. A bar asked for itself returns itself.
  EXPECT_EQ(root.FindNode(a), &root);
  EXPECT_EQ(root.FindNode(inner), &root);
  EXPECT_EQ(root.FindNode(c), inner);
  EXPECT_EQ(root.FindNode(&root), &root);
  // May live on the stack because no bar takes ownership of it.
  FakeNode stranger;
  EXPECT_EQ(root.FindNode(&stranger), nullptr);

  // With no willing leaf, each is tried in tree order and the result is FALSE. The first leaf that
  // accepts ends the search, as the later check with only "activate a" shows.
  EXPECT_FALSE(root.Activate());
  EXPECT_EQ(journal, (std::vector<std::string>{"activate a", "activate b", "activate c"}));
  journal.clear();
  c->canActivate = TRUE;
  EXPECT_TRUE(root.Activate());
  a->canActivate = TRUE;
  journal.clear();
  EXPECT_TRUE(root.Activate());
  EXPECT_EQ(journal, std::vector<std::string>{"activate a"}) << "the first child first";

  EXPECT_TRUE(root.Show(5));
  EXPECT_EQ(a->shown, 5);
  EXPECT_EQ(b->shown, 5);
  EXPECT_EQ(c->shown, 5);
  // A bar has no window of its own, so a parent bar deletes it without a DestroyWindow call.
  EXPECT_FALSE(root.IsWindow());
}

TEST(SeparateBar, DestructionDestroysWindowsBeforeDeletingNodes) {
  // The node below is a real window, so the application and the message queue must be up before
  // CreateEx.
  EnsureGuiApp();
  CMessageQueue::Instance().Open();
  std::vector<std::string> journal;
  auto* win = new FakeWindowNode(&journal, "w");
  ASSERT_TRUE(win->CreateEx(0, nullptr, u"w", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
  auto* plain = new FakeNode(&journal, "p");
  // Built and deleted at once, so the journal holds only what destruction does. The first child is
  // finished completely before the second, and the plain node gets no destroy call.
  delete new CSeparateBar(0.5, 0, 0, 100, 100, 2, win, plain, nullptr, 0);
  EXPECT_EQ(journal, (std::vector<std::string>{"destroy window w", "delete w", "delete p"}));
  CMessageQueue::Instance().Shutdown();
}

std::int32_t I32At(const std::vector<BYTE>& b, std::size_t at) {
  // Reads four bytes, lowest first. The top byte is made unsigned before the shift, since a value
  // of 0x80 or more would not fit a signed int shifted by 24.
  return std::int32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24);
}

TEST(SeparateBar, SaveWritesThePreOrderRecords) {
  auto* a = new FakeNode(nullptr, "a", 24);
  auto* b = new FakeNode(nullptr, "b", 24);
  CSeparateBar bar(0.375, 10, 20, 810, 620, 2, a, b, nullptr, 3);
  // Filled with 0xEE, so a byte that Save skips does not pass for a written zero.
  std::vector<BYTE> out(std::size_t(bar.GetSaveSize()), 0xEE);
  int counter = 0;
  EXPECT_EQ(bar.Save(out.data(), &counter), bar.GetSaveSize());
  // A bar's record takes 41 bytes: the tag, six 4-byte integers, an 8-byte ratio and two 4-byte
  // child indexes. Each leaf adds 1 + 24 = 25, so 41 + 50 = 91.
  ASSERT_EQ(out.size(), 91u);
  EXPECT_EQ(counter, 3);
  // The tag: extended (0x80) with the bar's 3-px splitter, nothing collapsed.
  EXPECT_EQ(out[0], 0x83);
  // In order: the bar's own index, left, top, right, bottom and orientation.
  const std::int32_t expected[] = {0, 10, 20, 810, 620, 2};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(I32At(out, 1 + 4 * std::size_t(i)), expected[i]) << i;
  double ratio = 0;
  std::uint64_t bits = 0;
  // Collects the eight bytes from the highest down, as they are stored lowest first. 0.375 is
  // exact in binary, so the comparison needs no tolerance.
  for (int i = 7; i >= 0; --i) bits = bits << 8 | out[1 + 24 + std::size_t(i)];
  std::memcpy(&ratio, &bits, sizeof ratio);
  EXPECT_EQ(ratio, 0.375);
  EXPECT_EQ(I32At(out, 1 + 32), 1);
  EXPECT_EQ(I32At(out, 1 + 36), 2);
  // The first leaf's record follows the bar's at once, at 41, and the second at 41 + 25 = 66. Both
  // begin with the 1 that FakeNode writes.
  EXPECT_EQ(out[41], 1);
  EXPECT_EQ(out[66], 1);
  EXPECT_EQ(a->savedIndex, 1);
  EXPECT_EQ(b->savedIndex, 2);
}

TEST(SeparateBar, NestedBarsNumberTheirNodesInPreOrder) {
  auto* a = new FakeNode;
  auto* b = new FakeNode;
  auto* c = new FakeNode;
  auto* d = new FakeNode;
  auto* left = new CSeparateBar(0.5, 0, 0, 0, 0, 1, a, b, nullptr, 0);
  auto* right = new CSeparateBar(0.5, 0, 0, 0, 0, 1, c, d, nullptr, 0);
  CSeparateBar root(0.5, 0, 0, 100, 100, 2, left, right, nullptr, 0);
  std::vector<BYTE> out(std::size_t(root.GetSaveSize()));
  int counter = 0;
  EXPECT_EQ(root.Save(out.data(), &counter), int(out.size()));
  EXPECT_EQ(counter, 7);
  // root 0 (children 1 and 4), left 1 (2, 3), a 2, b 3, right 4 (5, 6), c 5, d 6.
  EXPECT_EQ(I32At(out, 1 + 32), 1);
  // The second child's index depends on the size of the first subtree: left and its two leaves use
  // up 1 to 3, so right gets 4.
  EXPECT_EQ(I32At(out, 1 + 36), 4);
  const std::size_t leftAt = 41;
  EXPECT_EQ(I32At(out, leftAt + 1), 1);
  EXPECT_EQ(I32At(out, leftAt + 1 + 32), 2);
  EXPECT_EQ(I32At(out, leftAt + 1 + 36), 3);
  EXPECT_EQ(a->savedIndex, 2);
  EXPECT_EQ(b->savedIndex, 3);
  // Skips left's own 41 bytes and its two 5-byte leaves, which gives 92.
  const std::size_t rightAt = leftAt + 41 + 5 + 5;
  // A bar with no splitter width has a tag of 0, unlike the 0x83 of the 3-px bar above.
  EXPECT_EQ(out[rightAt], 0);
  EXPECT_EQ(I32At(out, rightAt + 1), 4);
  EXPECT_EQ(I32At(out, rightAt + 1 + 32), 5);
  EXPECT_EQ(I32At(out, rightAt + 1 + 36), 6);
  EXPECT_EQ(d->savedIndex, 6);
}

TEST(SeparateBar, GetBarRecordIsAnOwnedCopy) {
  CSeparateBar bar(0.25, 1, 2, 301, 202, 3, new FakeNode, new FakeNode, nullptr, 1);
  // The caller has to delete the record, hence the unique_ptr.
  std::unique_ptr<BarLayoutRecord> record(bar.GetBarRecord());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(CRect(record->rect), CRect(1, 2, 301, 202));
  EXPECT_EQ(record->orientation, 3);
  EXPECT_EQ(record->ratio, 0.25);
  // A leaf has no bar layout, so callers must expect null from a node that is not a bar.
  FakeNode leaf;
  EXPECT_EQ(leaf.GetBarRecord(), nullptr);
}

}  // namespace
