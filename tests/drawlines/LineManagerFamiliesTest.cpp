// The gestures every chart family shares, run over the three families' managers on one fake
// chart: a segment placed with two clicks, a line carried to another row, the eraser, and the
// pane's file read back by a new manager of the same family (a restart, or a second view).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "chartwnd/VirtualScreen.h"
#include "core/Config.h"
#include "drawlines/DrawLineFile.h"
#include "drawlines/DrawLineGestures.h"
#include "drawlines/DrawLineTools.h"
#include "drawlines/FenShiDrawLineMgr.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "drawlines/TickDrawLineMgr.h"
#include "fakes/FakeDrawLineChart.h"
#include "kline/KLineWnd.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Wnd.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"

namespace {

// Drives the intraday, tick and K-line managers through the same mouse calls, so each shared
// gesture is checked once per family. A test takes a row of kFamilies, builds the manager through
// its function pointer, attaches it to the fake chart and selects a tool in the shared state.
// Results are read from the manager's lines, from the pane's file and from the messages recorded
// by the view. View and chart serve all rows of a test, so posts left from earlier steps must be
// drained before new ones are judged.
constexpr std::int32_t kFamiliesT0 = 1767225600;

// The chart view: records the tool-done posts (0x659) the managers send it.
class FamiliesRecordingView : public CWnd {
 public:
  // Posted messages arrive here only while the queue is pumped, so toolDone lags behind the
  // gesture until then.
  BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override {
    if (msg == 0x659) toolDone.push_back(int(w));
    return CWnd::OnWndMsg(msg, w, l, result);
  }
  std::vector<int> toolDone;
};

// A family's manager with the gestures, and where its x of a click lands: the intraday chart
// snaps to the minute at or left of the click, the tick chart to the tick there, the K-line
// chart to the middle of the bar there (bars 2 pixels wide here).
struct Family {
  // Given to SCOPED_TRACE, so a failure inside the loop tells which family it belongs to.
  const char* name;
  LineFamily family;
  std::unique_ptr<CDrawLineMgr> (*make)();
  LineGestureCore& (*gestures)(CDrawLineMgr&);
  // Expected x for clicks at 101 and 202 with the axis at 66 and 4 pixels per bar: (101 - 66) / 4
  // = 8.75 lies in bar 8, so 66 + 32 = 98; (202 - 66) / 4 = 34, so 66 + 136 = 202. The K-line row
  // adds 1, half of its bar width.
  int snappedX101, snappedX202;
};

template <class Manager>
std::unique_ptr<CDrawLineMgr> MakeFamilyManager() {
  return std::make_unique<DrawLineGestures<Manager>>();
}
// The static_cast is unchecked: m must have been made by MakeFamilyManager with the same Manager,
// so a row of kFamilies has to name one type in both of its function columns.
template <class Manager>
LineGestureCore& FamilyGestures(CDrawLineMgr& m) {
  return static_cast<DrawLineGestures<Manager>&>(m).gestures;
}

const Family kFamilies[] = {
    {"intraday", LineFamily::kIntraday, MakeFamilyManager<CFenShiDrawLineMgr>, FamilyGestures<CFenShiDrawLineMgr>,
     66 + 32, 66 + 136},
    {"tick", LineFamily::kTick, MakeFamilyManager<CTickDrawLineMgr>, FamilyGestures<CTickDrawLineMgr>, 66 + 32,
     66 + 136},
    {"kline", LineFamily::kKLine, MakeFamilyManager<CKlineDrawLineMgr>, FamilyGestures<CKlineDrawLineMgr>,
     66 + 32 + 1, 66 + 136 + 1},
};

class LineManagerFamiliesTest : public ::testing::Test {
 protected:
  // The shared states are reset before anything else uses them, because they outlive a single
  // test. If a fatal assertion fails here, GoogleTest skips the test body but still runs TearDown.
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
    // 200 bars one minute apart, the first at kFamiliesT0 + 60. At 4 pixels each they cover x 66
    // to 866, so the clicks at 101 and 202 land on data.
    for (int i = 0; i < 200; ++i) chart.times.push_back(kFamiliesT0 + 60 * (i + 1));
    chart.first = 0, chart.count = 200, chart.barStep = 4, chart.axisLeft = 66, chart.barWidth = 2;
    chart.plot = {66, 13, 934, 400};
    chart.valueMin = 2300, chart.valueMax = 2400;
  }
  void TearDown() override {
    ::ClipCursor(nullptr);
    // The screen goes first, then the queue is emptied while the view, a member of the fixture,
    // still exists to receive what is left.
    screen.DestroyWindow();
    PumpMessages();
    ResetKLineWndShared();
    ResetLineFamilyStates();
    delete CConfig::GetInstance();
  }
  // Only attaches the chart. Reading the pane's file stays a separate step, so a test decides when
  // LoadLines runs.
  std::unique_ptr<CDrawLineMgr> Make(const Family& f) {
    std::unique_ptr<CDrawLineMgr> m = f.make();
    m->m_pChart = &chart;
    return m;
  }
  // Returned by reference: a test assigns to it to choose a tool and reads it later to see that
  // the manager has put it back to kNone.
  static int& Tool(const Family& f) { return GetKLineWndShared().currentTool[int(f.family)]; }
  static void Click(CDrawLineMgr& m, int x, int y) {
    m.OnLButtonDown(x, y);
    m.OnLButtonUp(x, y);
  }
  // Reads from disk instead of from the manager's memory, so the tests notice a change that was
  // made but not saved.
  static std::vector<DrawLineItem> FileLines(const CDrawLineMgr& m) {
    CString path;
    EXPECT_TRUE(m.GetFilePath(path));
    std::vector<DrawLineItem> lines;
    DrawLineFile::Load(path, lines, 0);
    return lines;
  }
  // A segment from a click at (101, 50) to one at (202, 80).
  static void PlaceSegment(const Family& f, CDrawLineMgr& m) {
    Tool(f) = linetool::kSegment;
    Click(m, 101, 50);
    m.OnMouseMove(150, 60);
    m.OnMouseMove(202, 80);
    // The second click is deliberately far from the last move: the segment must end where the band
    // ended, at (202, 80). An end taken from this click would have y 300.
    Click(m, 500, 300);
  }
  static void PlaceHorizontal(const Family& f, CDrawLineMgr& m, int y) {
    Tool(f) = linetool::kHorizontal;
    m.OnMouseMove(300, y);
    Click(m, 300, y);
  }
  std::vector<int> ToolDonePosts() {
    // Pumping first delivers the queued posts, and the swap then empties the record, so each call
    // returns just what came since the previous one.
    PumpMessages();
    std::vector<int> out;
    out.swap(view.toolDone);
    return out;
  }

  // Declared first, hence destroyed last, after the chart, the screen and the view.
  TempHome home;
  FamiliesRecordingView view;
  CVirtualScreen screen;
  FakeDrawLineChart chart;
};

TEST_F(LineManagerFamiliesTest, ASegmentIsPlacedWithTwoClicksInEveryFamily) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    std::unique_ptr<CDrawLineMgr> m = Make(f);
    // Drops whatever is still queued or recorded, so the final check sees only this segment's
    // post.
    ToolDonePosts();
    PlaceSegment(f, *m);
    ASSERT_EQ(m->m_lines.size(), 1u);
    const DrawLineItem& line = m->m_lines[0];
    EXPECT_EQ(line.type, linetool::kSegment);
    EXPECT_EQ(line.points[0].x, f.snappedX101);
    EXPECT_EQ(line.points[0].y, 50);
    EXPECT_EQ(line.points[1].x, f.snappedX202);
    EXPECT_EQ(line.points[1].y, 80);
    EXPECT_EQ(line.Color(), COLORREF(0xFF00FF));
    EXPECT_FALSE(m->isPlacing);
    EXPECT_EQ(Tool(f), linetool::kNone);
    const std::vector<DrawLineItem> stored = FileLines(*m);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_NEAR(stored[0].beginPrice, chart.ValueAtY(0, 50), 1e-3);
    EXPECT_NEAR(stored[0].endPrice, chart.ValueAtY(0, 80), 1e-3);
    EXPECT_EQ(ToolDonePosts(), std::vector<int>{700});
  }
}

TEST_F(LineManagerFamiliesTest, AClickedLineIsCarriedToAnotherRowInEveryFamily) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    std::unique_ptr<CDrawLineMgr> m = Make(f);
    PlaceHorizontal(f, *m, 200);
    ASSERT_EQ(m->m_lines.size(), 1u);
    // The move comes before the click because hovering is what lets the click pick up the line.
    // The drop is 60 rows lower, so 200 becomes 260.
    m->OnMouseMove(500, 200);
    ASSERT_TRUE(m->isHovering);
    Click(*m, 500, 200);
    EXPECT_TRUE(m->isMoving);
    m->OnMouseMove(520, 260);
    Click(*m, 520, 260);
    EXPECT_FALSE(m->isMoving);
    ASSERT_EQ(m->m_lines.size(), 1u);
    EXPECT_EQ(m->m_lines[0].points[0].y, 260);
    const std::vector<DrawLineItem> stored = FileLines(*m);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_NEAR(stored[0].beginPrice, chart.ValueAtY(0, 260), 1e-3) << "the file has the moved line";
  }
}

TEST_F(LineManagerFamiliesTest, TheEraserDeletesTheClickedLineInEveryFamily) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    std::unique_ptr<CDrawLineMgr> m = Make(f);
    PlaceHorizontal(f, *m, 200);
    PlaceHorizontal(f, *m, 300);
    // Discards the posts of the two placements, leaving the eraser's post alone in the final
    // comparison.
    ToolDonePosts();
    Tool(f) = linetool::kEraser;
    m->OnMouseMove(500, 300);
    ASSERT_TRUE(m->isHovering);
    // The line is gone on the press itself, with no release sent, and the press reports false
    // although it did its work.
    EXPECT_FALSE(m->OnLButtonDown(500, 300));
    ASSERT_EQ(m->m_lines.size(), 1u);
    EXPECT_EQ(m->m_lines[0].points[0].y, 200) << "the other line stays";
    const std::vector<DrawLineItem> stored = FileLines(*m);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_NEAR(stored[0].beginPrice, chart.ValueAtY(0, 200), 1e-3);
    EXPECT_EQ(Tool(f), linetool::kNone);
    EXPECT_EQ(ToolDonePosts(), std::vector<int>{726});
  }
}

TEST_F(LineManagerFamiliesTest, ANewManagerReadsThePanesLinesBackInPlaceInEveryFamily) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    std::unique_ptr<CDrawLineMgr> m = Make(f);
    // Set on the first manager only. The second one never gets this colour, so finding it there
    // later proves that it came from the file.
    m->m_clrDraw = 0x00FF00;
    PlaceSegment(f, *m);
    PlaceHorizontal(f, *m, 300);
    // A text line in the colour the text input confirmed (red).
    Tool(f) = linetool::kText;
    Click(*m, 400, 150);
    LineGestureCore& gestures = f.gestures(*m);
    // Stands in for the text input: the click only fixes the position, and AddLine creates the
    // line from the text and colour set here.
    gestures.inputText = u"breakout";
    gestures.inputTextColor = 0x0000FF;
    gestures.AddLine();
    ASSERT_EQ(m->m_lines.size(), 3u);

    std::unique_ptr<CDrawLineMgr> again = Make(f);
    ASSERT_TRUE(again->LoadLines());
    ASSERT_EQ(again->m_lines.size(), 3u);
    // Compares by index, so the order of the lines must survive the reload too. Times must match
    // exactly, prices within 1e-3.
    for (std::size_t i = 0; i < 3; ++i) {
      const DrawLineItem &a = m->m_lines[i], &b = again->m_lines[i];
      EXPECT_EQ(b.type, a.type) << i;
      EXPECT_EQ(b.points[0].x, a.points[0].x) << i;
      EXPECT_EQ(b.points[0].y, a.points[0].y) << i;
      if (a.type == linetool::kSegment) {  // the others have one anchor
        EXPECT_EQ(b.points[1].x, a.points[1].x);
        EXPECT_EQ(b.points[1].y, a.points[1].y);
      }
      EXPECT_EQ(b.beginTime, a.beginTime) << i;
      EXPECT_NEAR(b.beginPrice, a.beginPrice, 1e-3) << i;
    }
    EXPECT_EQ(again->m_lines[0].Color(), COLORREF(0x00FF00)) << "new lines keep the palette's colour";
    EXPECT_EQ(again->m_lines[2].text, CString(u"breakout"));
    EXPECT_EQ(again->m_lines[2].Color(), COLORREF(0x0000FF)) << "the text keeps the colour it was given";
    ASSERT_EQ(again->Engine()->Shapes().size(), 3u);
    // Compared with the first manager's shape instead of a literal, since a shape holds the colour
    // used for drawing, which need not equal the line's own Color().
    EXPECT_EQ(again->Engine()->Shapes()[2].colour, m->Engine()->Shapes()[2].colour)
        << "the text shows as it did before the reload";
  }
}

}  // namespace
