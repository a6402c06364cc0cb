// The drawn-line manager's gestures on a real offscreen screen with a fake intraday chart:
// placing, moving a line and one end, erasing, the pointer held on the plot, the posts to the
// view, the cursors' states, the colours of new lines and the file written after each change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartwnd/VirtualScreen.h"
#include "core/Config.h"
#include "core/XmlDocument.h"
#include "drawlines/DrawLineFile.h"
#include "drawlines/DrawLineGestures.h"
#include "drawlines/LineCoords.h"
#include "drawlines/DrawLineTools.h"
#include "drawlines/FenShiDrawLineMgr.h"
#include "fakes/FakeDrawLineChart.h"
#include "kline/KLineWnd.h"
#include "platform/win/WinMessages.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Wnd.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"

namespace {

using namespace linetool;

// Exercises one intraday manager by calling its mouse methods directly, with a fake chart on a
// real offscreen screen. A test selects a tool in the shared state, sends moves and clicks, then
// checks the manager's flags, its lines, the saved file, the clip rectangle of the pointer and the
// messages posted to the view. A move usually precedes the click, because it sets the hover state
// and the end of the rubber band that the click then uses. Posts reach the view only after
// PumpMessages.
constexpr std::int32_t kT0 = 1767225600;

// For 0x5F4 the stored w is the address of a string that has been freed by the time a test looks,
// so it must not be dereferenced; the text itself is in boxText.
struct Posted {
  UINT msg;
  WPARAM w;
};

// The chart view: the parent of the screen, recording what the managers post to it.
class RecordingView : public CWnd {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override {
    if (msg == 0x5F4 || msg == 0x5F5 || msg == 0x659) {
      posted.push_back({msg, w});
      if (msg == 0x5F4) {
        // The message hands over ownership of a heap string: it is copied first and then deleted
        // here, as the receiver has to do.
        auto* text = reinterpret_cast<CString*>(w);
        boxText = *text;
        delete text;
      }
    }
    return CWnd::OnWndMsg(msg, w, l, result);
  }
  std::vector<Posted> posted;
  CString boxText;
};

class LineManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ResetLineFamilyStates();
    ResetKLineWndShared();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    ASSERT_TRUE(view.CreateEx(0, nullptr, u"view", WS_POPUP, 100, 100, 1000, 440, nullptr, 0));
    ASSERT_TRUE(screen.CreateScreen(&view, RECT{0, 0, 1000, 440}, 1));
    for (int layer : {0, 1, 2}) screen.AddLayer(layer);
    screen.AddChild(&chart, nullptr, TRUE, RECT{0, 0, 1000, 440});
    chart.screen = &screen;
    // One bar per minute, 4 pixels wide, so bar i starts at x 66 + 4 * i and the 200 bars end at
    // 866, short of the plot's right edge at 934.
    for (int i = 0; i < 200; ++i) chart.times.push_back(kT0 + 60 * (i + 1));
    chart.first = 0, chart.count = 200, chart.barStep = 4, chart.axisLeft = 66;
    chart.plot = {66, 13, 934, 400};
    chart.valueMin = 2300, chart.valueMax = 2400;
    mgr.m_pChart = &chart;
  }
  void TearDown() override {
    ::ClipCursor(nullptr);
    screen.DestroyWindow();
    PumpMessages();
    ResetKLineWndShared();
    ResetLineFamilyStates();
    delete CConfig::GetInstance();
  }
  // Slot 1 is the one this intraday manager reads and resets, so tests can both choose a tool and
  // watch it being dropped.
  int& Tool() { return GetKLineWndShared().currentTool[1]; }
  std::vector<DrawLineItem> FileLines() {
    CString path;
    EXPECT_TRUE(mgr.GetFilePath(path));
    std::vector<DrawLineItem> lines;
    DrawLineFile::Load(path, lines, 0);
    return lines;
  }
  void Click(int x, int y) {
    mgr.OnLButtonDown(x, y);
    mgr.OnLButtonUp(x, y);
  }
  // GetClipCursor reports screen coordinates, so the plot's corners go from chart to host window
  // and then to the screen. The numbers repeat chart.plot and must change together with it.
  RECT PlotOnScreen() {
    POINT a{}, b{};
    screen.ChildToHost(&a, &chart, 66, 13);
    screen.ChildToHost(&b, &chart, 934, 400);
    ::ClientToScreen(screen.m_hWnd, &a);
    ::ClientToScreen(screen.m_hWnd, &b);
    return RECT{a.x, a.y, b.x, b.y};
  }
  // True only if all four edges match, so a pointer held on some other rectangle counts as not
  // held.
  bool Clipped() {
    RECT r{};
    ::GetClipCursor(&r);
    const RECT p = PlotOnScreen();
    return r.left == p.left && r.top == p.top && r.right == p.right && r.bottom == p.bottom;
  }
  // Places a horizontal line at row y through the manager and returns the stored line.
  DrawLineItem PlaceHorizontal(int y) {
    Tool() = kHorizontal;
    mgr.OnMouseMove(300, y);
    Click(300, y);
    // Returns a copy, so a caller can still compare with it after a later gesture has changed the
    // stored line.
    return mgr.m_lines.back();
  }

  TempHome home;
  RecordingView view;
  CVirtualScreen screen;
  FakeDrawLineChart chart;
  // Declared after the chart it points to, so it is destroyed first and its pointer does not
  // outlive the chart.
  DrawLineGestures<CFenShiDrawLineMgr> mgr;
};

TEST_F(LineManagerTest, ASegmentIsPlacedWithTwoClicksAndARubberBand) {
  Tool() = kSegment;
  EXPECT_TRUE(mgr.OnLButtonDown(101, 50));
  mgr.OnLButtonUp(101, 50);
  EXPECT_TRUE(mgr.isPlacing);
  EXPECT_TRUE(Clipped()) << "the pointer is held on the plot from the first click";
  mgr.OnMouseMove(150, 60);
  mgr.OnMouseMove(202, 80);
  EXPECT_TRUE(mgr.OnLButtonDown(500, 300));  // the second click ends the line where the band ended
  mgr.OnLButtonUp(500, 300);
  ASSERT_EQ(mgr.m_lines.size(), 1u);
  const DrawLineItem& line = mgr.m_lines[0];
  EXPECT_EQ(line.points[0].x, 66 + 32);  // snapped to the minute at or left of the click
  EXPECT_EQ(line.points[0].y, 50);
  // Bar (202 - 66) / 4 = 34 starts exactly at 202, so snapping leaves the band's end alone. The
  // click at x 500 would have given bar 108 and x 498.
  EXPECT_EQ(line.points[1].x, 66 + 136);
  EXPECT_EQ(line.points[1].y, 80);
  EXPECT_EQ(line.Color(), COLORREF(0xFF00FF));
  EXPECT_EQ(FileLines().size(), 1u);
  EXPECT_EQ(Tool(), kNone);
  EXPECT_FALSE(mgr.isPlacing);
  EXPECT_FALSE(Clipped());
  // The post is still queued until here; without pumping, view.posted would be empty.
  PumpMessages();
  ASSERT_EQ(view.posted.size(), 1u);
  EXPECT_EQ(view.posted[0].msg, 0x659u);
  EXPECT_EQ(view.posted[0].w, WPARAM(700));
}

TEST_F(LineManagerTest, ClicksWithoutAToolReachTheChartAndTheEndOfTheDataStartsNothingNew) {
  EXPECT_FALSE(mgr.OnLButtonDown(300, 200));
  EXPECT_FALSE(mgr.OnLButtonUp(300, 200));
  Tool() = kSegment;
  EXPECT_FALSE(mgr.OnLButtonDown(300, 405));  // below the plot
  // 100 bars of 4 pixels end at 66 + 400 = 466. The click at 800 is accepted, but its start is
  // pulled back to that end; with all 200 bars it would lie in bar 183, at x 798.
  chart.count = 100;                           // the data end at 66 + 400
  EXPECT_TRUE(mgr.OnLButtonDown(800, 200));
  EXPECT_EQ(mgr.gestures.placeP1.x, 66 + 400);
}

TEST_F(LineManagerTest, RegressionToolsArePlacedOnTheMainPaneOnly) {
  mgr.m_nPane = 2;
  Tool() = kRegressionBand;
  // The refused click still returns true, so the chart does not act on it, yet it neither counts
  // as a placing click nor starts a gesture.
  EXPECT_TRUE(mgr.OnLButtonDown(300, 200));
  EXPECT_EQ(mgr.gestures.placeClicks, 0);
  EXPECT_FALSE(mgr.isPlacing);
  PumpMessages();
  ASSERT_EQ(view.posted.size(), 1u);
  EXPECT_EQ(view.posted[0].msg, 0x5F4u);  // the view shows the text and frees it
  mgr.m_nPane = 0;
  // The tool is not selected again: the refusal left it in place, and the same click now starts
  // placing on pane 0.
  EXPECT_TRUE(mgr.OnLButtonDown(300, 200));
  EXPECT_TRUE(mgr.isPlacing);
}

TEST_F(LineManagerTest, AClickedLineIsCarriedAndDroppedWithTheNextClick) {
  const DrawLineItem placed = PlaceHorizontal(200);
  EXPECT_EQ(placed.points[0].y, 200);
  mgr.OnMouseMove(500, 200);
  EXPECT_TRUE(mgr.isHovering);
  EXPECT_EQ(mgr.gestures.CursorIndex(), 0);
  // This click picks the line up and the next one drops it; no button is held in between. The line
  // moves by the pointer's offset, 260 - 200 = 60 rows.
  Click(500, 200);
  EXPECT_TRUE(mgr.isMoving);
  EXPECT_EQ(mgr.gestures.CursorIndex(), 1);
  EXPECT_TRUE(Clipped());
  mgr.OnMouseMove(520, 260);
  EXPECT_TRUE(mgr.gestures.outlineShown);
  Click(520, 260);
  EXPECT_FALSE(mgr.isMoving);
  EXPECT_FALSE(Clipped());
  ASSERT_EQ(mgr.m_lines.size(), 1u);
  EXPECT_EQ(mgr.m_lines[0].points[0].y, 260);
  const std::vector<DrawLineItem> stored = FileLines();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_NEAR(stored[0].beginPrice, chart.ValueAtY(0, 260), 1e-3);
}

TEST_F(LineManagerTest, ALineDroppedOutsideThePlotStaysWhereItWas) {
  Tool() = kSegment;
  Click(200, 100);
  mgr.OnMouseMove(300, 150);
  Click(300, 150);
  const DrawLineItem before = mgr.m_lines[0];
  const std::vector<DrawLineItem> file = FileLines();
  // The ends snap to x 198 and 298, so at x 250 the line is at y 126. The pointer at 125 is one
  // pixel off, close enough to hover.
  mgr.OnMouseMove(250, 125);
  ASSERT_TRUE(mgr.isHovering);
  Click(250, 125);
  // The offset of -1000 would put the ends at x -802 and -702, both left of the plot's edge at 66.
  // The press returns false and ends the move without changing the line.
  EXPECT_FALSE(mgr.OnLButtonDown(250 - 1000, 125));  // both points land far left of the plot
  EXPECT_FALSE(mgr.isMoving);
  EXPECT_EQ(mgr.m_lines[0].points[0].x, before.points[0].x);
  EXPECT_EQ(mgr.m_lines[0].beginTime, before.beginTime);
  EXPECT_EQ(FileLines().size(), file.size());
}

TEST_F(LineManagerTest, AHandleMovesOnlyItsEnd) {
  Tool() = kSegment;
  // 98 and 298 are bar starts (66 + 4 * 8 and 66 + 4 * 58), so snapping does not shift the ends
  // and the handle is where it was clicked. The drop at 402 is bar 84, again an exact start.
  Click(98, 100);
  mgr.OnMouseMove(298, 200);
  Click(298, 200);
  const DrawLineItem before = mgr.m_lines[0];
  // Handles take part in the same hover step: the pointer must be on one before the click, or the
  // click would carry the whole line.
  mgr.OnMouseMove(before.points[1].x, before.points[1].y);  // onto the second handle
  ASSERT_TRUE(mgr.onHandle);
  EXPECT_EQ(mgr.gestures.handleIndex, 1);
  EXPECT_EQ(mgr.gestures.CursorIndex(), 2);
  Click(before.points[1].x, before.points[1].y);
  mgr.OnMouseMove(402, 300);
  Click(402, 300);
  ASSERT_EQ(mgr.m_lines.size(), 1u);
  EXPECT_EQ(mgr.m_lines[0].points[0].x, before.points[0].x);
  EXPECT_EQ(mgr.m_lines[0].points[0].y, before.points[0].y);
  EXPECT_EQ(mgr.m_lines[0].points[1].x, 66 + 336);
  EXPECT_EQ(mgr.m_lines[0].points[1].y, 300);
  EXPECT_FALSE(mgr.onHandle);
  EXPECT_FALSE(Clipped());
}

TEST_F(LineManagerTest, AHorizontalLinesEndDroppedOutsideIsUnchanged) {
  const DrawLineItem placed = PlaceHorizontal(200);
  mgr.OnMouseMove(placed.points[0].x, 200);
  ASSERT_TRUE(mgr.onHandle);
  Click(placed.points[0].x, 200);
  // Row 500 is past the plot's bottom at 400. The drop is ignored, but the gesture still ends, so
  // onHandle must be cleared.
  mgr.OnMouseMove(placed.points[0].x, 500);  // below the plot
  Click(placed.points[0].x, 500);
  EXPECT_EQ(mgr.m_lines[0].points[0].y, 200);
  EXPECT_FALSE(mgr.onHandle);
}

TEST_F(LineManagerTest, TheEraserDeletesTheLineClickedOrEndsAfterTwoEmptyClicks) {
  PlaceHorizontal(200);
  PlaceHorizontal(300);
  view.posted.clear();
  // The posts of the two placements are still queued, so clearing alone would miss them: pumping
  // delivers them and the second clear removes them.
  PumpMessages();
  view.posted.clear();
  Tool() = kEraser;
  mgr.OnMouseMove(500, 300);
  ASSERT_TRUE(mgr.isHovering);
  EXPECT_EQ(mgr.gestures.CursorIndex(), 3);
  EXPECT_FALSE(mgr.OnLButtonDown(500, 300));
  ASSERT_EQ(mgr.m_lines.size(), 1u);
  EXPECT_EQ(mgr.m_lines[0].points[0].y, 200);
  EXPECT_EQ(FileLines().size(), 1u);
  EXPECT_EQ(Tool(), kNone);
  PumpMessages();
  ASSERT_EQ(view.posted.size(), 1u);
  EXPECT_EQ(view.posted[0].w, WPARAM(726));
  // On empty space: a rubber band between two clicks, then the eraser ends the same way.
  view.posted.clear();
  // Moves the pointer to an empty row first, 150 rows from the remaining line, so the next click
  // does not hit a line and starts the band instead.
  mgr.OnMouseMove(500, 350);
  Tool() = kEraser;
  Click(400, 350);
  EXPECT_TRUE(mgr.isPlacing);
  mgr.OnMouseMove(450, 380);
  Click(450, 380);
  EXPECT_FALSE(mgr.isPlacing);
  EXPECT_EQ(Tool(), kNone);
  EXPECT_EQ(mgr.m_lines.size(), 1u);
  PumpMessages();
  ASSERT_EQ(view.posted.size(), 1u);
  // Ending on empty space sends the same post as a deletion, so the view cannot tell the two apart
  // by it.
  EXPECT_EQ(view.posted[0].w, WPARAM(726));
}

TEST_F(LineManagerTest, NewLinesTakeThePaletteColourAndTextsTheirOwn) {
  mgr.m_clrDraw = 0x00FF00;
  Tool() = kSegment;
  Click(200, 100);
  mgr.OnMouseMove(300, 150);
  Click(300, 150);
  EXPECT_EQ(FileLines()[0].Color(), COLORREF(0x00FF00));
  EXPECT_EQ(mgr.gestures.lineColor, COLORREF(0xFF00FF));  // outlines and bands stay magenta
  Tool() = kText;
  // One click is enough for a text, but it only asks the view for input through 0x5F5. The line
  // appears when AddLine runs with the text and colour set below.
  Click(400, 200);
  PumpMessages();
  ASSERT_FALSE(view.posted.empty());
  EXPECT_EQ(view.posted.back().msg, 0x5F5u);
  mgr.gestures.inputText = u"breakout";
  mgr.gestures.inputTextColor = 0x0000FF;
  mgr.gestures.AddLine();
  const std::vector<DrawLineItem> stored = FileLines();
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[1].text, CString(u"breakout"));
  EXPECT_EQ(stored[1].Color(), COLORREF(0x0000FF));
  CString path;
  mgr.GetFilePath(path);
  CString doc;
  ASSERT_TRUE(CXmlDocument::LoadFile(path, doc, nullptr));
  // A COLORREF keeps red in its lowest byte, so 0x0000FF is red, while the file writes red first:
  // FF0000.
  EXPECT_NE(doc.Find(u"color=\"FF0000\""), -1);
  // After a reload the text still shows its own colour (XOR-ed over the background).
  mgr.LoadLines();
  ASSERT_EQ(mgr.Engine()->Shapes().size(), 2u);
  EXPECT_EQ(mgr.Engine()->Shapes()[1].colour, LineCoords::DrawColourOf(LineFamily::kIntraday, stored[1]));
}

TEST_F(LineManagerTest, TheRubberBandDrawnTwiceLeavesTheWindowAsItWas) {
  Tool() = kSegment;
  Click(200, 100);
  mgr.OnMouseMove(300, 150);
  CDC* dc = screen.GetChildDC(-1, &chart);
  ASSERT_TRUE(dc);
  // (250, 125) is the midpoint between the click at (200, 100) and the move to (300, 150), so the
  // band passes over or right beside it.
  const COLORREF before = dc->GetPixel(250, 125);
  mgr.DrawOverlay(dc);
  const COLORREF with = dc->GetPixel(250, 125);
  // Erasing relies on drawing the identical band again: combining a pixel twice with the same
  // colour by XOR gives back the first value. The pointer must not move between the two calls, or
  // the second band would cover other pixels.
  mgr.DrawOverlay(dc);
  EXPECT_NE(with, before);
  EXPECT_EQ(dc->GetPixel(250, 125), before);
  screen.ReleaseChildDC(-1, dc);
}

TEST_F(LineManagerTest, MouseEnterDuringAGestureHoldsThePointerAgain) {
  Tool() = kSegment;
  Click(200, 100);
  ::ClipCursor(nullptr);
  // The clip is released by hand to imitate losing it in mid-gesture. Between the two clicks of a
  // segment, entering the chart has to set it again, on the same plot rectangle.
  EXPECT_TRUE(mgr.OnMouseEnter());
  EXPECT_TRUE(Clipped());
}

}  // namespace
