// Order lines under the mouse, driven through the K-line window's message procedure: hover arms a
// line, a press picks it up, a second press drops it (the trading side's calls are recorded),
// handles move the label, the set icons open their menus (choices scripted), the right button
// cancels; handles and preview are drawn NOT-XOR and come back after a repaint.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "KLineChartKit.h"
#include "core/CommonHelpers.h"
#include "core/LangPublic.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/CursorService.h"

namespace {

using klinechartkit::kKLinePaintGold;
using klinechartkit::KLineOrderLinesPaintTest;
using klinechartkit::PaintedOrderLines;

// A rectangle as four numbers, to compare and print.
std::array<LONG, 4> OrderDragBox(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// Order lines whose trading-side calls and tool-tip updates are recorded.
class DragOrderLines : public PaintedOrderLines {
 public:
  // Only a drop adds to prices, so an index into prices counts drops and matches an index into
  // calls only while no modify or act call has been recorded.
  void LineDropped(DWORD code, DWORD id, WORD kind, double price) override {
    calls.push_back(Call("drop", code, id, kind));
    prices.push_back(price);
  }
  void ModifyLine(DWORD code, DWORD id, WORD kind) override { calls.push_back(Call("modify", code, id, kind)); }
  void ActOnLine(DWORD code, DWORD id, WORD kind) override { calls.push_back(Call("act", code, id, kind)); }
  // Every update is kept, including the one that clears the text, so tips.size() counts updates
  // and shows when one was left out.
  void SetTip(const CString& text, const RECT& rect) override { tips.push_back({text, rect}); }
  // Call("drop", kKLinePaintGold, 2, 2) gives "drop gold #2 kind 2". Another product's code prints
  // as "?", so a call for the wrong product fails the comparison. The id is a DWORD, so 3000000000
  // prints unsigned.
  static std::string Call(const char* what, DWORD code, DWORD id, WORD kind) {
    return std::string(what) + (code == DWORD(kKLinePaintGold) ? " gold" : " ?") + " #" + std::to_string(id) +
           " kind " + std::to_string(kind);
  }
  struct Tip {
    CString text;
    RECT rect;
  };
  std::vector<std::string> calls;
  std::vector<double> prices;
  std::vector<Tip> tips;
};

class KLineOrderDragTest : public KLineOrderLinesPaintTest {
 protected:
  void SetUp() override {
    // The base set-up runs first because the copy below needs the home folder.
    KLineOrderLinesPaintTest::SetUp();
    // The armed line and the cursors are shared by all order-line objects, so what an earlier test
    // left there must go before a chart is made.
    CKLineOrderLines::ResetShared();
    // The texts of the menus and tips, from the program's tables.
    std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
    // Dropped after the copy, so that no texts read before the tables were in place stay in use.
    CTextRes::DestroyInstance();
  }
  void TearDown() override {
    ::ClipCursor(nullptr);
    // The pointer is released before this, because a test that stops in the middle of a carry
    // leaves it confined to the plot.
    CKLineOrderLines::ResetShared();
    KLineOrderLinesPaintTest::TearDown();
    CTextRes::DestroyInstance();
  }
  // The window's own message procedure (the chart sits at the screen's origin).
  void Move(int x, int y) { Mouse(WM_MOUSEMOVE, x, y); }
  // One full click. A carry takes two of them: the first picks up, the carry outlasts its
  // button-up, and the second drops.
  void Press(int x, int y) {
    Mouse(WM_LBUTTONDOWN, x, y);
    Mouse(WM_LBUTTONUP, x, y);
  }
  // Moves onto a point from one pixel beside it (the window ignores a move to where it is).
  void HoverAt(int x, int y) {
    Move(x - 1, y);
    Move(x, y);
  }
  // Clip rectangles and menu positions are compared in screen coordinates, while the lines keep
  // window coordinates.
  POINT OnScreen(int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(screen.m_hWnd, &p);
    return p;
  }
  RECT Clip() {
    RECT r{};
    ::GetClipCursor(&r);
    return r;
  }
  static RECT Handle(const OrderLineItem& l, int i) { return CKLineOrderLines::GetOrderLineHandleRect(l, i); }
  // A point on the line, well right of its handle.
  static POINT OnLine(const OrderLineItem& l) { return POINT{l.x1 + 40, l.y1}; }
};

// A line is hit up to 2 px above or below its row, from its anchor x1 to the plot's right edge,
// both ends included. With x1 = 100 and y1 = 50, (100, 48) arms the line, while (99, 50) and (130,
// 53) do not.
TEST_F(KLineOrderDragTest, AMoveArmsOnlyNearALineRightOfItsAnchorInsideThePlot) {
  DragOrderLines lines;
  OrderLineItem& line = lines.Add(kOrderLinePendingTakeProfit, 1, 100);
  // Pixel positions and m_plot are read only after this call, which puts the lines on a chart.
  CKLineWnd& w = ChartWith(lines);
  const RECT plot = lines.m_plot;
  const struct {
    const char* what;
    int x, y;
    bool armed;
  } rows[] = {
      {"on the line", line.x1 + 30, line.y1, true},
      {"2 px below", line.x1 + 30, line.y1 + 2, true},
      {"2 px above at the anchor", line.x1, line.y1 - 2, true},
      {"3 px below", line.x1 + 30, line.y1 + 3, false},
      {"left of the anchor", line.x1 - 1, line.y1, false},
      {"on the plot's right edge", int(plot.right), line.y1, true},
      {"right of the plot", int(plot.right) + 1, line.y1, false},
  };
  for (const auto& r : rows) {
    // Each row starts from a disarmed state in the plot's corner, so an armed flag cannot be left
    // over from the row before.
    Move(plot.left + 5, plot.top + 5);
    EXPECT_FALSE(lines.m_bArmed) << r.what;
    HoverAt(r.x, r.y);
    EXPECT_EQ(lines.m_bArmed != FALSE, r.armed) << r.what;
    // The shared armed line is looked at only while the flag is set; what it holds after disarming
    // is not part of the rule tested here.
    if (r.armed) { EXPECT_EQ(CKLineOrderLines::Shared().armed.id, line.id) << r.what; }
  }
  // A line whose price left the band is not hit where it was last drawn.
  const int y = line.y1;
  line.price = 200;
  Move(plot.left + 5, plot.top + 5);
  HoverAt(line.x1 + 30, y);
  EXPECT_FALSE(lines.m_bArmed);
  (void)w;
}

TEST_F(KLineOrderDragTest, SetIconsExcludeTheirRightAndBottomEdges) {
  DragOrderLines lines;
  OrderLineItem& line = lines.Add(kOrderLinePositionStopLoss, 1, 100, 1);
  ChartWith(lines);
  // The icon begins one pixel inside the label and is 18 px wide. With label.left = 200 it covers
  // x 201 to 218, and 219 already misses, so neighbouring areas cannot both claim an edge pixel.
  const RECT icon{line.label.left + 1, line.label.top + 1, line.label.left + 19, line.label.bottom - 1};
  EXPECT_EQ(lines.HitTestSetIcon(icon.left, icon.top), &line);
  EXPECT_EQ(lines.HitTestSetIcon(icon.right - 1, icon.bottom - 1), &line);
  EXPECT_EQ(lines.HitTestSetIcon(icon.right, icon.top), nullptr);
  EXPECT_EQ(lines.HitTestSetIcon(icon.left, icon.bottom), nullptr);
  // Hovered, the icon is remembered for the painting; off it, forgotten.
  HoverAt(icon.left + 2, icon.top + 2);
  EXPECT_EQ(lines.m_nHoverId, line.id);
  EXPECT_EQ(lines.m_nHoverKind, kOrderLinePositionStopLoss);
  Move(icon.right + 30, icon.top - 30);
  // An id of 0 means that no icon is hovered, so the painting needs no separate flag.
  EXPECT_EQ(lines.m_nHoverId, 0u);
}

TEST_F(KLineOrderDragTest, ATakeProfitDroppedAtANewHeightOpensTheModifyDialogWithThePointersPrice) {
  DragOrderLines lines;
  lines.Add(kOrderLinePosition, 1, 99);
  // Add numbers the lines in the order they are added, so the take-profit is #2 and the expected
  // call cannot be confused with the position, #1.
  OrderLineItem& tp = lines.Add(kOrderLinePositionTakeProfit, 1, 102, 1);
  CKLineWnd& w = ChartWith(lines);
  const RECT plot = lines.m_plot;
  const POINT on = OnLine(tp);
  HoverAt(on.x, on.y);
  ASSERT_TRUE(lines.m_bArmed);
  // OnSetCursor returns true when it has set a cursor itself; false leaves the choice to the
  // chart, as for a position line.
  EXPECT_TRUE(lines.OnSetCursor(on.x, on.y));
  EXPECT_EQ(::GetCursor(), CKLineOrderLines::Shared().hover);

  Mouse(WM_LBUTTONDOWN, on.x, on.y);
  // The carry starts on the button-down, before any movement, and m_nClicks is 1 from then on.
  EXPECT_TRUE(lines.m_bDragging);
  EXPECT_FALSE(lines.m_bLabelMove);
  EXPECT_EQ(lines.m_nClicks, 1);
  // The pointer is kept in the plot.
  const POINT a = OnScreen(plot.left, plot.top), b = OnScreen(plot.right, plot.bottom);
  // The plot's corners are converted before comparing, because the system keeps the clip rectangle
  // in screen coordinates.
  EXPECT_EQ(OrderDragBox(Clip()), OrderDragBox(RECT{a.x, a.y, b.x, b.y}));
  Mouse(WM_LBUTTONUP, on.x, on.y);

  // Past the plot's bottom the preview stops one pixel above it; the drop, where the pointer
  // stops at the bottom edge, takes the pointer's price.
  Move(on.x, on.y + 10);
  Move(on.x, plot.bottom + 20);
  EXPECT_TRUE(lines.m_bPreviewDrawn);
  const int previewRow = plot.bottom - 1;
  // The preview is drawn on the window and not into the layer, so a window pixel that differs from
  // the layer's pixel proves it is there. The column lies 20 px right of the pointer.
  EXPECT_NE(WindowPixel(tp.x1 + 60, previewRow), LayerPixel(2, tp.x1 + 60, previewRow)) << "no preview at the bottom";
  const int below = plot.bottom;
  Move(on.x, below);
  EXPECT_TRUE(lines.OnSetCursor(on.x, below));
  EXPECT_EQ(::GetCursor(), CKLineOrderLines::Shared().move);
  EXPECT_TRUE(lines.calls.empty()) << "nothing goes to the trading side before the drop";
  Press(on.x, below);
  ASSERT_EQ(lines.calls, (std::vector<std::string>{"drop gold #2 kind 2"}));
  // The price comes from the pointer's row, plot.bottom, and not from the preview's row one pixel
  // higher. Taking it from the preview would make a drop at the bottom edge slightly too high.
  EXPECT_DOUBLE_EQ(lines.prices[0], double(w.YToValue(below, 0)));
  EXPECT_FALSE(lines.m_bDragging);
  EXPECT_FALSE(lines.m_bArmed);
  RECT clip{};
  // The cursor service reports false when no clip is set, which tells a released pointer from one
  // confined to a large rectangle.
  EXPECT_FALSE(CCursorService::Instance().Clip(&clip)) << "the pointer is free again";
}

TEST_F(KLineOrderDragTest, EveryMovableKindIsDroppedOnceAndAPositionLineStays) {
  for (WORD kind : {kOrderLinePositionStopLoss, kOrderLinePositionTakeProfit, kOrderLinePending,
                    kOrderLinePendingStopLoss, kOrderLinePendingTakeProfit}) {
    // A new object per kind starts the ids at 1 and empties the record, so comparing the whole
    // vector proves one call per carry, with neither the pick-up nor the move sending anything.
    DragOrderLines lines;
    OrderLineItem& line = lines.Add(kind, 2, 100);
    ChartWith(lines);
    const POINT on = OnLine(line);
    HoverAt(on.x, on.y);
    Press(on.x, on.y);
    Move(on.x, on.y - 15);
    Press(on.x, on.y - 15);
    EXPECT_EQ(lines.calls, (std::vector<std::string>{DragOrderLines::Call("drop", kKLinePaintGold, 1, kind)})) << kind;
  }
  // A press on a position line itself does nothing, again and again.
  DragOrderLines lines;
  OrderLineItem& position = lines.Add(kOrderLinePosition, 1, 100);
  ChartWith(lines);
  const POINT on = OnLine(position);
  HoverAt(on.x, on.y);
  EXPECT_TRUE(lines.m_bArmed);
  EXPECT_TRUE(lines.m_bHandlesShown);
  EXPECT_FALSE(lines.OnSetCursor(on.x, on.y)) << "a position line keeps the normal cursor";
  EXPECT_TRUE(lines.tips.empty()) << "and shows no tip";
  // Repeated presses would show a click count that creeps up: if the first press counted, the
  // second could be taken for a drop.
  for (int i = 0; i < 3; ++i) Press(on.x, on.y);
  EXPECT_EQ(lines.m_nClicks, 0);
  EXPECT_FALSE(lines.m_bDragging);
  EXPECT_TRUE(lines.calls.empty());
}

TEST_F(KLineOrderDragTest, AHandleMovesOnlyTheLabelAlongItsRowAndTheRightButtonPutsItBack) {
  DragOrderLines lines;
  OrderLineItem& position = lines.Add(kOrderLinePosition, 1, 100);
  ChartWith(lines);
  const RECT plot = lines.m_plot;
  const RECT h = Handle(position, 0);
  // The middle of the handle on the line's own row. The handle lies on the line, so m_bOverHandle
  // must win over the plain line hit for the label to move instead of the price.
  const int hx = (h.left + h.right) / 2, hy = position.y1;
  HoverAt(hx, hy);
  ASSERT_TRUE(lines.m_bOverHandle);
  EXPECT_TRUE(lines.OnSetCursor(hx, hy));
  EXPECT_EQ(::GetCursor(), CKLineOrderLines::Shared().select);
  Press(hx, hy);
  ASSERT_TRUE(lines.m_bLabelMove);
  ASSERT_TRUE(lines.m_bDragging);
  // The clip keeps 100 px free at both ends of the plot and is one pixel high, since right and
  // bottom are exclusive. For a plot from 0 to 800 the pointer can run from 100 to 699, and the
  // label cannot be pushed off the plot.
  const POINT a = OnScreen(plot.left + 100, position.y1), b = OnScreen(plot.right - 100, position.y1 + 1);
  EXPECT_EQ(OrderDragBox(Clip()), OrderDragBox(RECT{a.x, a.y, b.x, b.y})) << "the pointer runs along the line's row";

  Move(hx + 60, hy);
  EXPECT_EQ(position.custom, 1);
  // The position is stored as a share of the plot's width, so it can follow a resize: x = 300 with
  // a width of 600 gives 0.5.
  EXPECT_FLOAT_EQ(position.labelRatio, float(hx + 60) / float(plot.right - plot.left));
  // The right button: the label goes back, nothing is left of the carry, no context menu.
  EXPECT_TRUE(lines.OnRButtonUp(hx + 60, hy));
  EXPECT_EQ(position.custom, 0);
  EXPECT_FLOAT_EQ(position.labelRatio, 0.f);
  EXPECT_FALSE(lines.m_bDragging);
  EXPECT_FALSE(lines.m_bLabelMove);
  EXPECT_FALSE(lines.m_bPreviewDrawn);
  // A cancel leaves the count at 2 and not at 0. The press after the next hover still picks the
  // handle up, so 2 does not block a new carry.
  EXPECT_EQ(lines.m_nClicks, 2);
  EXPECT_FALSE(lines.OnRButtonUp(hx, hy)) << "not armed any more: the chart's own menu";

  // Moved again and dropped: the label stays where it was dropped, nothing is sent.
  HoverAt(hx, hy);
  Press(hx, hy);
  Move(hx + 80, hy);
  Press(hx + 80, hy);
  EXPECT_EQ(position.custom, 1);
  EXPECT_FLOAT_EQ(position.labelRatio, float(hx + 80) / float(plot.right - plot.left));
  // A label's place is a matter of the display only, so even a completed label move must not reach
  // the trading side.
  EXPECT_TRUE(lines.calls.empty());
}

TEST_F(KLineOrderDragTest, TwoLinesAtOnePriceAreChosenFromAMenuAndADismissedMenuCancels) {
  DragOrderLines lines;
  OrderLineItem& first = lines.Add(kOrderLinePending, 1, 100);
  OrderLineItem& second = lines.Add(kOrderLinePending, 2, 100);
  // An id above 2^31 shows whether the menu text, the armed copy and the final call all treat ids
  // as unsigned.
  second.id = 3000000000u;
  ChartWith(lines);
  const POINT on = OnLine(first);
  std::vector<CString> items;
  // The menu script reads this by reference when a menu opens, so setting it later changes the
  // next answer. 0 stands for a dismissed menu, 2 for the second entry.
  UINT pick = 0;
  ScriptedMenus menus([&](const TrackedMenu& m) {
    for (const MenuEntry& e : m.entries) items.push_back(e.text);
    return pick;
  });
  HoverAt(on.x, on.y);
  // The menu opens within the press, so its answer is already applied when Press returns.
  Press(on.x, on.y);
  EXPECT_EQ(items, (std::vector<CString>{u"挂单|买入|1.00|#1", u"挂单|卖出|1.00|#3000000000"}));
  EXPECT_FALSE(lines.m_bDragging);
  EXPECT_FALSE(lines.m_bArmed);
  EXPECT_EQ(lines.m_nClicks, 2);

  // The next press picks up again: the second order, then dropped.
  pick = 2;
  // The dismissed menu disarmed the line, and a move to the same point is ignored, so the pointer
  // has to shift before a press can find the line again.
  Move(on.x + 5, on.y);
  Press(on.x + 5, on.y);
  EXPECT_TRUE(lines.m_bDragging);
  // The chosen line replaces the hovered one in the armed copy; the drop goes by it, although both
  // lines lie on the same row.
  EXPECT_EQ(lines.m_armedCopy.id, 3000000000u);
  ASSERT_EQ(menus.menus.size(), 2u);
  Move(on.x + 5, on.y + 12);
  Press(on.x + 5, on.y + 12);
  EXPECT_EQ(menus.menus.size(), 2u) << "a drop asks nothing";
  EXPECT_EQ(lines.calls, (std::vector<std::string>{"drop gold #3000000000 kind 4"}));
}

TEST_F(KLineOrderDragTest, SetIconMenusOfferWhatTheLineAllows) {
  const struct {
    WORD kind;
    std::vector<CString> texts;
  } rows[] = {
      {kOrderLinePositionStopLoss, {u"修改止盈止损", u"位置"}},
      {kOrderLinePending, {u"删除挂单", u"修改止盈止损", u"位置"}},
      {kOrderLinePosition, {u"市价平仓", u"修改止盈止损", u"位置"}},
  };
  for (const auto& r : rows) {
    // The choices are command ids, not places in the menu: 1 acts on the line, 2 modifies it, and
    // 4 plus the label position moves the label, so 6 gives position 2. A stop-loss has no entry
    // 1, yet its modify command is still 2.
    for (UINT choice : {1u, 2u, 6u}) {
      DragOrderLines lines;
      OrderLineItem& line = lines.Add(r.kind, 1, 100, 1);
      line.custom = 1;  // placed by a handle, a little left of the centre
      line.labelRatio = 0.45f;
      ChartWith(lines);
      std::vector<TrackedMenu> shown;
      {
        ScriptedMenus menus([&](const TrackedMenu&) { return choice; });
        Press(line.label.left + 5, line.label.top + 5);
        // The record is copied out because the scripted menus end with this block, while the
        // checks come after it.
        shown = menus.menus;
      }
      ASSERT_EQ(shown.size(), 1u) << r.kind;
      std::vector<CString> texts;
      for (const MenuEntry& e : shown[0].entries) texts.push_back(e.text);
      EXPECT_EQ(texts, r.texts) << r.kind;
      const MenuEntry& positions = shown[0].entries.back();
      ASSERT_EQ(positions.children.size(), 3u);
      EXPECT_TRUE(positions.children[1].checked) << "the centre is the line's position";
      // The menu hangs from the label's lower edge, in line with the icon's left side.
      const POINT at = OnScreen(line.label.left + 1, line.label.bottom);
      EXPECT_EQ(shown[0].at.x, at.x);
      EXPECT_EQ(shown[0].at.y, at.y);
      const bool acts = r.kind == kOrderLinePending || r.kind == kOrderLinePosition;
      if (choice == 1) {
        EXPECT_EQ(lines.calls, acts ? std::vector<std::string>{DragOrderLines::Call("act", kKLinePaintGold, 1, r.kind)}
                                    : std::vector<std::string>{});
      } else if (choice == 2) {
        EXPECT_EQ(lines.calls, (std::vector<std::string>{DragOrderLines::Call("modify", kKLinePaintGold, 1, r.kind)}));
      } else {
        EXPECT_TRUE(lines.calls.empty());
        EXPECT_EQ(line.labelPos, 2);
        // Choosing a fixed position also ends the placement by handle; with custom still 1 the old
        // ratio of 0.45 would remain in force.
        EXPECT_EQ(line.custom, 0);
      }
    }
  }
}

TEST_F(KLineOrderDragTest, TheAverageLabelMenuSetsItsPositionUntilTheNextRecompute) {
  DragOrderLines lines;
  lines.m_bShowAverageLine = TRUE;
  lines.m_buyAverage.direction = 1;
  lines.m_buyAverage.volume = 2;
  lines.m_buyAverage.price = 101;
  ChartWith(lines);
  const RECT label = lines.m_buyAverage.label;
  // Command 5 is the centre, label position 1, by the same numbering as for the order lines.
  ScriptedMenus menus([](const TrackedMenu&) { return 5u; });
  Press(label.left + 5, label.top + 5);
  ASSERT_EQ(menus.menus.size(), 1u);
  ASSERT_EQ(menus.menus[0].entries.size(), 1u);
  EXPECT_EQ(menus.menus[0].entries[0].text, CString(u"位置"));
  // The tick was recorded when the menu opened, so it shows the left position that held before the
  // choice.
  EXPECT_TRUE(menus.menus[0].entries[0].children[0].checked);
  EXPECT_EQ(lines.m_buyAverage.labelPos, 1);
  lines.RecomputeAverages(kKLinePaintGold);
  EXPECT_EQ(lines.m_buyAverage.labelPos, 0);
}

TEST_F(KLineOrderDragTest, RemovingTheCarriedLinesRecordCancelsTheCarry) {
  DragOrderLines lines;
  OrderLineItem& order = lines.Add(kOrderLinePendingStopLoss, 1, 100);
  order.id = 31;
  ChartWith(lines);
  const POINT on = OnLine(order);
  HoverAt(on.x, on.y);
  Press(on.x, on.y);
  Move(on.x, on.y + 8);
  ASSERT_TRUE(lines.m_bDragging);
  // Change 0 removes a record. The carried stop-loss belongs to the pending order with the same
  // id, so removing the order must end the carry too.
  lines.OnTradeChange(31, kOrderLinePendingRecord, 0, kKLinePaintGold);
  EXPECT_FALSE(lines.m_bDragging);
  EXPECT_FALSE(lines.m_bArmed);
  EXPECT_FALSE(lines.m_bPreviewDrawn);
  EXPECT_EQ(lines.m_nClicks, 2);
  EXPECT_TRUE(lines.Lines().empty());
  // If the carry had survived, this second press would be taken as the drop and would send a price
  // for an order that no longer exists.
  Press(on.x, on.y + 8);
  EXPECT_TRUE(lines.calls.empty()) << "no drop after the record went";
}

TEST_F(KLineOrderDragTest, HandlesAndPreviewComeOffWhenDrawnAgainAndComeBackOnceAfterARepaint) {
  DragOrderLines lines;
  OrderLineItem& line = lines.Add(kOrderLinePendingTakeProfit, 1, 100);
  ChartWith(lines);
  const RECT h = Handle(line, 0);
  // A corner of the handle's frame, a pixel the drawing is sure to change.
  const int frameX = h.left, frameY = h.top;
  const COLORREF before = WindowPixel(frameX, frameY);
  const POINT on = OnLine(line);
  HoverAt(on.x, on.y);
  const COLORREF shown = WindowPixel(frameX, frameY);
  EXPECT_NE(shown, before) << "no handle drawn";
  Paint();
  // NOT-XOR drawn twice restores the pixel. If the repaint left the old copy and drew another, or
  // drew none, the colour would be back at "before", so equality with "shown" means one copy.
  screen.InvalidateChild(0, lines.m_pOwner, nullptr);
  Paint();
  EXPECT_EQ(WindowPixel(frameX, frameY), shown) << "a repaint shows exactly one copy";
  // Off the line: the handles come off, pixel for pixel.
  Move(on.x, on.y - 30);
  Paint();
  EXPECT_EQ(WindowPixel(frameX, frameY), before);

  // The preview: drawn at the pointer, once after a repaint, off at the next move.
  HoverAt(on.x, on.y);
  Press(on.x, on.y);
  Move(on.x, on.y - 20);
  const int row = line.y1 - 20, x = line.x1 + 60;
  const COLORREF layer = LayerPixel(2, x, row);
  const COLORREF preview = WindowPixel(x, row);
  EXPECT_NE(preview, layer);
  // This time layer 1 is invalidated instead of layer 0, so the marks must come back whichever of
  // the two the repaint starts from.
  screen.InvalidateChild(1, lines.m_pOwner, nullptr);
  Paint();
  EXPECT_EQ(WindowPixel(x, row), preview);
  // The old preview comes off by being drawn again at its remembered row, so that row must be kept
  // until the next move has used it.
  Move(on.x, on.y - 25);
  EXPECT_EQ(WindowPixel(x, row), layer) << "the earlier preview came off";
}

TEST_F(KLineOrderDragTest, TheTipNamesWhatAPressDoesAndChangesOnlyWithItsText) {
  DragOrderLines lines;
  OrderLineItem& line = lines.Add(kOrderLinePending, 1, 100);
  ChartWith(lines);
  const POINT on = OnLine(line);
  // A single move, not HoverAt: the tip's rectangle is centred where the text first changed, and a
  // first step one pixel to the left would shift it.
  Move(on.x, on.y);
  ASSERT_EQ(lines.tips.size(), 1u);
  EXPECT_EQ(lines.tips[0].text, CString(u"拖动可修改价格"));
  EXPECT_EQ(OrderDragBox(lines.tips[0].rect), OrderDragBox(RECT{on.x - 100, on.y - 100, on.x + 100, on.y + 100}));
  // Along the line the text stays: no update.
  Move(on.x + 10, on.y);
  // One pixel below the row is still within reach of the line. The text is the same, so the
  // rectangle is not sent again either, although the pointer has moved.
  Move(on.x + 20, on.y + 1);
  EXPECT_EQ(lines.tips.size(), 1u);
  // On a handle, then off every line.
  const RECT h = Handle(line, 0);
  Move(h.left + 1, line.y1);
  ASSERT_EQ(lines.tips.size(), 2u);
  EXPECT_EQ(lines.tips[1].text, CString(u"拖动可移动标签位置"));
  Move(on.x, on.y - 30);
  ASSERT_EQ(lines.tips.size(), 3u);
  // Leaving the lines is an update as well: empty text with an empty rectangle takes the tip away.
  EXPECT_TRUE(lines.tips[2].text.IsEmpty());
  EXPECT_EQ(OrderDragBox(lines.tips[2].rect), OrderDragBox(RECT{}));
}

}  // namespace
