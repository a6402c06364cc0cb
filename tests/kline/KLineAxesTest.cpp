// The K-line window's scales and cursor read-outs over a fake store with fixed text widths: the
// value-axis rows, the time strip's plan, the cursor tags, lines and box, the box's rows and
// colours, the collectors, and selection by pointing at lines, titles, legends and bars.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "FakeKLineStore.h"
#include "chartbase/HitGeometry.h"
#include "chartwnd/ScreenTestKit.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "kline/KLineOrderLines.h"
#include "kline/KLineWnd.h"
#include "marketdata/MarketHelpers.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/TextMetrics.h"
#include "support/TempHome.h"

namespace {

constexpr int kKLineAxesGold = 0x313031;

// A date as SplitZoneTime gives it (weekday and day of year as the calendar has them).
DateParts Date(int year, int month, int day, int hour = 0, int minute = 0) {
  std::tm tm{};
  tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day, tm.tm_hour = hour, tm.tm_min = minute;
  // Both conversions work in UTC, so the machine's time zone cannot shift the date. The weekday
  // counts from Sunday as 0 and the day of the year from 0: 2024-01-26, a Friday, gives 5 and 25.
  const std::time_t t = timegm(&tm);
  std::tm out{};
  gmtime_r(&t, &out);
  DateParts d;
  d.year = year, d.month = month, d.day = day, d.hour = hour, d.minute = minute;
  d.dayOfYear = out.tm_yday, d.weekday = out.tm_wday;
  return d;
}

std::string Marks(const std::vector<TimeStripMark>& marks) {
  // Indexed by the mark's kind, so the names must stay in the order of its values 0 to 3. A mark
  // without text prints as "week@100", one with text as "label@300:2".
  static const char* kinds[] = {"first", "week", "label", "tick"};
  std::string out;
  for (const TimeStripMark& m : marks) {
    if (!out.empty()) out += " ";
    out += std::string(kinds[m.kind]) + "@" + std::to_string(m.x);
    if (!m.text.IsEmpty()) out += ":" + m.text.ToUtf8();
  }
  return out;
}

// Every text is 8 pixels a unit wide.
int Width(const CString& text) { return 8 * text.GetLength(); }

// A boundary is found by comparing a bar's date with the one before it, and what counts as a
// boundary depends on the period. A mark also needs free room: it is dropped when its x lies left
// of where the previous label ended.
TEST(TimeStripPlan, EachPeriodGroupLabelsItsBoundariesWithoutOverlaps) {
  struct Row {
    const char* what;
    int kind;
    std::vector<DateParts> dates;
    std::vector<int> centres;
    int plotRight;
    std::string expected;
  };
  // The room can be followed at 8 pixels a character. "2024/3/4" starts at 0 and ends at 64, so
  // the boundary at 60 is dropped; "3/6" at 120 ends at 144, which drops the one at 140. In the
  // last row "2" at 300 would end at 308, past the plot's 306, so only its tick is kept, but the
  // bar at 306 still finds the room taken. In the weekly row April 1 to December 30 skips a
  // quarter and still gives one label.
  const Row rows[] = {
      {"5 minutes over midnight and New Year", 1,
       {Date(2023, 12, 31, 23, 50), Date(2023, 12, 31, 23, 55), Date(2024, 1, 1, 0, 0), Date(2024, 1, 1, 0, 5),
        Date(2024, 1, 2, 0, 0)},
       {0, 100, 200, 300, 400}, 1000, "first@0:2023/12/31 label@200:2024/1/1 label@400:1/2"},
      {"daily: week ticks and months", 5,
       {Date(2024, 1, 26), Date(2024, 1, 29), Date(2024, 1, 30), Date(2024, 2, 1), Date(2024, 2, 5)},
       {0, 100, 200, 300, 400}, 1000, "first@0:2024/1 week@100 label@300:2 week@400"},
      {"daily: the January bar of a week over New Year has no tick", 5,
       {Date(2024, 12, 30), Date(2024, 12, 31), Date(2025, 1, 2), Date(2025, 1, 6)},
       {0, 100, 200, 300}, 1000, "first@0:2024/12 label@200:2025/1 week@300"},
      {"weekly: quarters", 6,
       {Date(2024, 2, 26), Date(2024, 3, 25), Date(2024, 4, 1), Date(2024, 12, 30), Date(2025, 1, 6)},
       {0, 100, 200, 300, 400}, 1000, "first@0:2024/2 label@200:4 label@300:12 label@400:2025/1"},
      {"monthly: years", 7, {Date(2023, 11, 1), Date(2023, 12, 1), Date(2024, 1, 1)}, {0, 100, 200}, 1000,
       "first@0:2023 label@200:2024"},
      {"yearly: the first label only", 8, {Date(2022, 1, 1), Date(2023, 1, 1), Date(2024, 1, 1)}, {0, 100, 200}, 1000,
       "first@0:2022"},
      {"a boundary left of the previous label's end draws nothing", 1,
       {Date(2024, 3, 4, 23, 55), Date(2024, 3, 5, 0, 0), Date(2024, 3, 6, 0, 0), Date(2024, 3, 7, 0, 0)},
       {0, 60, 120, 140}, 1000, "first@0:2024/3/4 label@120:3/6"},
      {"daily week ticks respect the next free x too", 5, {Date(2024, 1, 26), Date(2024, 1, 29)}, {0, 40}, 1000,
       "first@0:2024/1"},
      {"a label past the plot keeps its tick only, and still takes its width", 5,
       {Date(2024, 1, 31), Date(2024, 2, 1), Date(2024, 3, 1)}, {0, 300, 306}, 306,
       "first@0:2024/1 tick@300:2"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(Marks(PlanTimeStrip(row.kind, row.dates, row.centres, 0, row.plotRight, Width)), row.expected) << row.what;
}

TEST(HitGeometry, DistancesToPointsAndSegments) {
  struct Row {
    int px, py, x1, y1, x2, y2;
    double expected;
  };
  // Past an end of the segment the distance is to that end point: (14, 3) against (0, 0)-(10, 0)
  // is 4 across and 3 down, so 5. The row from (2, 3) to (2, 3) has no length and must give the
  // point distance, the root of 25 + 16, instead of dividing by zero. Diagonals are tried from
  // both directions.
  const Row rows[] = {
      {5, 3, 0, 0, 10, 0, 3},    {-4, 3, 0, 0, 10, 0, 5},  {14, 3, 0, 0, 10, 0, 5},  {3, 5, 0, 0, 0, 10, 3},
      {0, -5, 0, 0, 0, 10, 5},   {0, 15, 0, 10, 0, 0, 5},  {7, 7, 2, 3, 2, 3, std::sqrt(41.0)},
      {0, 10, 0, 0, 10, 10, std::sqrt(50.0)},               {12, 0, 10, 10, 0, 0, std::sqrt(72.0)}, {12, 14, 10, 10, 0, 0, std::sqrt(20.0)},
  };
  for (const Row& r : rows)
    EXPECT_NEAR(PointToSegmentDistance(r.px, r.py, r.x1, r.y1, r.x2, r.y2), r.expected, 1e-9)
        << r.px << "," << r.py << " to " << r.x1 << "," << r.y1 << "-" << r.x2 << "," << r.y2;
  EXPECT_DOUBLE_EQ(PointDistance(0, 0, 3, 4), 5.0);
}

// Shows K-line windows on the virtual screen with their data coming from the fake store, which
// binds itself on construction and so is in place before SetUp. The metrics are declared before
// the object that installs them, because that object holds their address and must go first. Tests
// open a window, place the cursor by setting fields, and then ask the window for plans, rectangles
// or hits.
class KLineAxesTest : public ScreenTest {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();
    ScreenTest::SetUp();
    ResetKLineWndShared();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("UserData/alice");
    // A copy error goes into ec and is not tested; the assertion on SetLanguage is the first check
    // that follows.
    std::error_code ec;
    std::filesystem::copy(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "lang", home.Path("lang"),
                          std::filesystem::copy_options::recursive, ec);
    // Drops texts left by an earlier test, so the language is loaded from the directory just
    // copied.
    CTextRes::DestroyInstance();
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    store.AddProduct(kKLineAxesGold, 2);
    // MACD is added first and is therefore formulas[0], which a later test relies on. MA goes to
    // the main pane, and the 60 bars close at 100 to 159.
    store.AddFormula(u"MACD");
    store.AddFormula(u"MA", true);
    store.AddBars(kKLineAxesGold, 60, 100, 1);
  }
  void TearDown() override {
    // The screen is taken down first, then the windows, and only then the singletons they draw
    // from. The colour mode is put back because it sits in a singleton and would otherwise carry
    // over into the next test.
    ScreenTest::TearDown();
    windows.clear();
    CLangPublic::GetInstance()->Release();
    CTextRes::DestroyInstance();
    CUserUsageHabit::GetInstance()->m_nUpDownColorMode = 0;
    ResetKLineWndShared();
    delete CConfig::GetInstance();
  }
  // A 400 x 300 window on the screen showing gold day bars.
  CKLineWnd& Open() {
    // The list owns the windows through pointers, so the reference returned here stays good if a
    // test opens another one.
    windows.push_back(std::make_unique<CKLineWnd>());
    CKLineWnd& w = *windows.back();
    w.m_pOrderLines = &orderLines;
    screen.AddChild(&w, nullptr, TRUE, RECT{0, 0, kWidth, kHeight});
    w.SetProduct(kKLineAxesGold, FALSE);
    w.SetActive(TRUE);
    return w;
  }
  // The cursor at (x, y) inside the window.
  static void PointAt(CKLineWnd& w, int x, int y) {
    // Sets the fields without sending a mouse message, so nothing is rebuilt or repainted. A test
    // that reads the box's rows has to call BuildCursorInfo afterwards. The whole and the
    // fractional y must be set together.
    w.m_bMouseInside = TRUE;
    w.m_nMouseX = x;
    w.m_nMouseY = y;
    w.m_dMouseY = y;
  }
  // The centre x and the bar's close y of the shown bar k (0 = first shown).
  static POINT BarPoint(const CKLineWnd& w, int k) {
    // Bars are indexed from the start of the buffer, not from the window, hence the added
    // windowStart. IndexToX gives a bar's left edge, and half the bar width leads to its centre.
    const int i = w.m_kline.windowStart + k;
    return POINT{w.IndexToX(i) + w.m_nBarWidth / 2, RoundNearIntK(float(w.AxisToY(w.Bar(i).close, 0)))};
  }

  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics useMetrics{&metrics};
  TempHome home;
  FakeKLineStore store;
  CKLineOrderLines orderLines;
  std::vector<std::unique_ptr<CKLineWnd>> windows;
};

std::vector<std::string> Texts(const std::vector<ValueAxisRow>& rows) {
  std::vector<std::string> out;
  for (const ValueAxisRow& r : rows) out.push_back(r.text.ToUtf8());
  return out;
}

// Four sources of rows are tried in turn by writing straight into the pane's scale fields, so no
// layout or reload may run between setting them and planning.
TEST_F(KLineAxesTest, TheValueAxisRowsComeFromTheGridTheLevelsTheFormulaOrAnEvenSplit) {
  CKLineWnd& w = Open();
  ASSERT_TRUE(w.HasBars());
  KLinePane& main = *w.m_panes[0];
  struct Row {
    const char* what;
    int coordinate;
    double first, step, minimum, maximum;
    int rows;
    std::vector<std::string> expected;
  };
  // Snapping comes before the range check: 119.999999 becomes 120.00 and passes a minimum of 120.
  // The fourth row would be 126 and is drawn at the maximum, 125.00, while 117 under a minimum of
  // 118 is dropped. Percent rows lose their trailing zeros, so -0.25 and 1.5 print at different
  // lengths. Logarithmic rows are powers of ten: 2, 2.5 and 3 print 100.00, 316.23 and 1000.00.
  const Row rows[] = {
      // 123.999999 snaps to 124.00; a row below the minimum is skipped, one above it is the maximum.
      {"price", 0, 119.999999, 2, 120, 125, 4, {"120.00", "122.00", "124.00", "125.00"}},
      {"below the minimum", 0, 117, 2, 118, 124, 3, {"119.00", "121.00"}},
      {"zero never prints negative", 0, -0.000000001, 1, -1, 2, 2, {"0.00", "1.00"}},
      {"percent", 1, -2, 1.75, -2, 2, 3, {"-2%", "-0.25%", "1.5%"}},
      {"logarithmic rows print prices", 2, 2, 0.5, 1.9, 3.1, 3, {"100.00", "316.23", "1000.00"}},
  };
  for (const Row& row : rows) {
    w.m_nCoordinateType = row.coordinate;
    main.firstGrid = row.first, main.gridStep = row.step, main.gridCount = row.rows;
    main.minimum = row.minimum, main.maximum = row.maximum;
    std::vector<ValueAxisRow> plan;
    w.PlanValueAxis(0, plan);
    EXPECT_EQ(Texts(plan), row.expected) << row.what;
  }
  // The rows sit where their values are.
  w.m_nCoordinateType = 0;
  main.firstGrid = 120, main.gridStep = 2, main.gridCount = 2, main.minimum = 119, main.maximum = 125;
  std::vector<ValueAxisRow> plan;
  w.PlanValueAxis(0, plan);
  ASSERT_EQ(plan.size(), 2u);
  EXPECT_EQ(plan[1].y, RoundNearIntK(float(w.AxisToY(122, 0))));

  // Sub-pane 1 with MACD (no levels, no formula axis values): an even split, clamped.
  KLinePane& sub = *w.m_panes[1];
  // Three rows over -2 to 2 fall at -2, 0 and 2. The fake store gave MACD only values of -1e30, so
  // no formula levels take their place.
  sub.minimum = -2, sub.maximum = 2, sub.gridCount = 3;
  plan.clear();
  w.PlanValueAxis(1, plan);
  EXPECT_EQ(Texts(plan), (std::vector<std::string>{"-2.00", "0.00", "2.00"}));
  // Formula axis values: at most seven, ending below -1e20.
  CFormularContent& macd = *store.formulas[0];
  // The fourth value ends the list, so the 3, 4, 5 and 6 after it are not read although they are
  // ordinary numbers.
  macd.hLines = {-1, 0.5f, 1, -1e21f, 3, 4, 5, 6};
  plan.clear();
  w.PlanValueAxis(1, plan);
  EXPECT_EQ(Texts(plan), (std::vector<std::string>{"-1.00", "0.50", "1.00"}));
  // Eight usable values: the eighth is dropped, and the repeated 1s are not merged, which leaves
  // seven rows.
  macd.hLines = {0, 1, 1, 1, 1, 1, 1, 1.5f};
  plan.clear();
  w.PlanValueAxis(1, plan);
  EXPECT_EQ(plan.size(), 7u);
  // An indicator with its own levels (RSI: 0, 20, 50, 80, 100) in its axis format (0 decimals).
  w.m_subSets[0]->name = u"RSI";
  store.AddFormula(u"RSI");
  // Unlike a grid row of the price pane, a level outside the range is moved to its edge: 0 becomes
  // 10 and 100 becomes 90.
  sub.minimum = 10, sub.maximum = 90;
  plan.clear();
  w.PlanValueAxis(1, plan);
  EXPECT_EQ(Texts(plan), (std::vector<std::string>{"10", "20", "50", "80", "90"}));
}

TEST_F(KLineAxesTest, GridRowsAreWrittenOnlyOverTheBackground) {
  CKLineWnd& w = Open();
  Paint();
  std::vector<ValueAxisRow> plan;
  w.PlanValueAxis(0, plan);
  ASSERT_FALSE(plan.empty());
  const COLORREF grid = CConfig::GetInstance()->GetCurrentColourScheme().colours[2];
  const COLORREF back = CConfig::GetInstance()->GetCurrentColourScheme().colours[0];
  // Along one row: grid pixels where the layer shows background, the bars' own pixels elsewhere.
  const int y = plan[plan.size() / 2].y;
  int gridPixels = 0, otherPixels = 0;
  for (int x = 0; x < w.GetKLinePlotRight(); ++x) {
    // Layer 2 shows what lies on layer 0 wherever it draws nothing itself. Comparing the two
    // pixels tells a grid line painted over a bar, which would differ, from one that left the bar
    // alone.
    const COLORREF below = LayerPixel(0, x, y), above = LayerPixel(2, x, y);
    if (below == back) EXPECT_EQ(above, grid) << x;
    else EXPECT_EQ(above, below) << x;
    (below == back ? gridPixels : otherPixels) += 1;
  }
  EXPECT_GT(gridPixels, 0);
}

TEST_F(KLineAxesTest, CursorTagsStayInThePlotAndLeaveRightOfTheNewestBar) {
  CKLineWnd& w = Open();
  const int plotTop = w.GetPlotTop(0), plotBottom = w.GetPlotBottom(0), T = w.m_nTimeStripTop;
  // Three bar steps right of the newest bar is blank space that still belongs to the plot, where
  // there is no bar for the tags to describe.
  const int lastX = BarPoint(w, w.BarCount() - 1).x, blankX = lastX + 3 * (w.m_nBarWidth + w.m_nBarGap);
  struct Row {
    const char* what;
    int x, y;
    bool dragging;
    bool value, time;
  };
  // Near the top and bottom the value tag is still shown and has to shift to stay in the plot.
  // Dragging an order line needs a price but no time, so in blank space only the value tag comes
  // back.
  const Row rows[] = {
      {"middle", 60, 100, false, true, true},
      {"top", 60, plotTop + 2, false, true, true},
      {"bottom", 60, plotBottom - 1, false, true, true},
      {"right of the newest bar", blankX, 100, false, false, false},
      {"dragging an order line", blankX, 100, true, true, false},
      {"over the value axis", w.GetKLineValueAxisLeft() + 5, 100, false, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PointAt(w, row.x, row.y);
    orderLines.m_bDragging = row.dragging;
    const CursorTags tags = w.GetCursorTags();
    EXPECT_EQ(tags.valueShown, row.value);
    EXPECT_EQ(tags.timeShown, row.time);
    if (tags.valueShown) {
      EXPECT_GE(tags.valueRect.top, plotTop);
      EXPECT_LE(tags.valueRect.bottom, plotBottom);
      EXPECT_EQ(tags.valueRect.left, w.GetKLineValueAxisLeft() + 7);
      // Text at 8 pixels a character plus 5 of padding.
      EXPECT_EQ(tags.valueRect.right - tags.valueRect.left, 8 * tags.valueText.GetLength() + 5);
    }
    if (tags.timeShown) { EXPECT_EQ(tags.timeRect.top, T - 1); }
  }
  orderLines.m_bDragging = FALSE;
  // The time tag of a bar: its date and weekday; at the right edge it ends at the plot's edge.
  const POINT last = BarPoint(w, w.BarCount() - 1);
  PointAt(w, last.x, 100);
  CursorTags tags = w.GetCursorTags();
  DateParts t;
  SplitZoneTime(w.Bar(w.m_kline.windowStart + w.BarCount() - 1).time, &t);
  const char16_t* const weekdays[] = {u"周日", u"周一", u"周二", u"周三", u"周四", u"周五", u"周六"};
  EXPECT_EQ(tags.timeText, FormatString(u"%d/%d/%d(%s)", t.year, t.month, t.day, weekdays[t.weekday]));
  // Without blank bars the newest bar moves to the right edge, where a tag centred on it would run
  // past the plot. The reload is needed because the windows of bars shown depends on the setting.
  w.SetRightBlankBars(0);
  w.LoadKLines(0, FALSE, FALSE, TRUE);
  PointAt(w, BarPoint(w, w.BarCount() - 1).x, 100);
  tags = w.GetCursorTags();
  ASSERT_TRUE(tags.timeShown);
  EXPECT_EQ(tags.timeRect.right, w.GetKLinePlotRight() + 5);
  // The weekday names run from Sunday.
  EXPECT_EQ(LoadLangString(6012), CString(u"周日"));
  EXPECT_EQ(LoadLangString(6018), CString(u"周六"));
}

TEST_F(KLineAxesTest, CursorLinesAndTheBoxShowOnlyOverAPlotArea) {
  CKLineWnd& w = Open();
  w.m_bCrossCursor = TRUE;
  const COLORREF lines = CColorManager::GetInstance()->GetColor(58);
  struct Row {
    const char* what;
    int x, y;
    bool shown;
  };
  const POINT bar = BarPoint(w, 5);
  // The title row and the value axis lie inside the window but outside a plot area, so lines and
  // box rows must both be absent there.
  const Row rows[] = {
      {"on a bar", bar.x, 120, true},
      {"title row", bar.x, w.GetPaneTop(0) + 3, false},
      {"value axis", w.GetKLineValueAxisLeft() + 10, 120, false},
  };
  for (const Row& row : rows) {
    PointAt(w, row.x, row.y);
    w.BuildCursorInfo();
    // BuildCursorInfo only rebuilds the rows; layer 2 has to be invalidated here for the paint to
    // show the new cursor position.
    screen.InvalidateChild(2, &w, nullptr);
    Paint();
    // Column 250 is away from the cursor's own column, so this pixel can only come from the
    // horizontal line.
    EXPECT_EQ(LayerPixel(2, 250, row.y) == lines, row.shown) << row.what;
    // The column runs from the price pane's top row to the window's last row.
    EXPECT_EQ(LayerPixel(2, row.x, w.GetPaneTop(0)) == lines, row.shown) << row.what;
    EXPECT_EQ(LayerPixel(2, row.x, w.m_nHeight - 2) == lines, row.shown) << row.what;
    EXPECT_EQ(!w.m_cursorRows.empty(), row.shown) << row.what;
  }
}

TEST_F(KLineAxesTest, TheBoxJumpsToTheOtherSideSixtyPixelsFromTheEdgeItSitsOn) {
  CKLineWnd& w = Open();
  const int left = w.GetKLineLeftAxisWidth(), right = w.GetKLinePlotRight() - 60;
  struct Row {
    int x;
    int expected;
  };
  // Starting on the left: far from it stays; at 60 pixels it moves right; there it stays until the
  // cursor reaches the right box's x.
  const Row rows[] = {{200, left}, {61, left}, {60, right}, {10, right}, {right - 1, right}, {right, left}, {200, left}};
  // The window remembers the side, so the order of the rows matters. The cursor at 10 finds the
  // box already on the right and leaves it there; at the right box's own x it goes back to the
  // left, and 200 then keeps it left as at the start.
  for (const Row& row : rows) {
    PointAt(w, row.x, 100);
    POINT at{};
    w.GetCursorBoxOrigin(&at, 0);
    EXPECT_EQ(at.x, row.expected) << row.x;
    EXPECT_EQ(at.y, w.GetPaneTop(0));
  }
  // With 1 as the second argument the box position does not depend on the cursor: it is the left
  // edge of the value axis.
  POINT at{};
  w.GetCursorBoxOrigin(&at, 1);
  EXPECT_EQ(at.x, w.GetKLineValueAxisLeft());
  // Rows wider than 60 pixels (a date of eight digits at 8 pixels each) widen the box, which then
  // keeps the plot's right edge and moves away within its own width.
  w.m_bCrossCursor = TRUE;
  PointAt(w, BarPoint(w, 12).x, 120);
  w.BuildCursorInfo();
  ASSERT_FALSE(w.m_cursorRows.empty());
  // Eight digits at 8 pixels plus 6 of padding make 70.
  EXPECT_EQ(w.GetCursorBoxWidth(), 8 * 8 + 6);
  PointAt(w, 70, 120);
  // The limit follows the wider box: 70 pixels from the edge now moves it, where 61 was still far
  // enough for a box of 60.
  w.GetCursorBoxOrigin(&at, 0);
  EXPECT_EQ(at.x, w.GetKLinePlotRight() - 70);
}

// The rows as "text|colour" for a compact comparison.
std::vector<std::string> Rows(const CKLineWnd& w) {
  std::vector<std::string> out;
  for (const auto& [text, colour] : w.m_cursorRows) {
    char c[16];
    // A COLORREF keeps blue in the high byte and red in the low one, so these six digits read
    // blue, green, red.
    std::snprintf(c, sizeof c, "%06X", unsigned(colour));
    out.push_back(text.ToUtf8() + "|" + c);
  }
  return out;
}

std::string Hex(COLORREF c) {
  char s[16];
  std::snprintf(s, sizeof s, "%06X", unsigned(c));
  return s;
}

TEST_F(KLineAxesTest, TheBoxRowsFollowThePeriodTheReferenceAndTheCategory) {
  // Bars with known prices: the previous close 100, the bar open 101, high 104, low 99, close 102.
  store.bars[kKLineAxesGold].clear();
  store.AddBars(kKLineAxesGold, 30, 100, 0);
  std::vector<KLineBar>& bars = store.bars[kKLineAxesGold];
  KLineBar& b = bars.back();
  b.open = 101, b.high = 104, b.low = 99, b.close = 102, b.volume = 2500, b.amount = 1234567;
  bars[bars.size() - 2].close = 100;
  CKLineWnd& w = Open();
  w.m_bCrossCursor = TRUE;
  const POINT p = BarPoint(w, w.BarCount() - 1);
  PointAt(w, p.x, 120);
  CColorManager* cm = CColorManager::GetInstance();
  const std::string label = Hex(cm->GetColor(57)), rise = Hex(cm->GetRiseColor(FALSE)), fall = Hex(cm->GetFallColor(FALSE));
  const std::string scheme36 = Hex(CConfig::GetInstance()->GetCurrentColourScheme().colours[36]);
  DateParts t;
  SplitZoneTime(b.time, &t);
  struct Row {
    const char* what;
    int period;
    int category;
    std::vector<std::string> expected;
  };
  const std::string date = FormatString(u"%d%02d%02d", t.year, t.month, t.day).ToUtf8();
  // The values are measured against the previous close of 100: 101, 104 and 102 lie above it and
  // take the rise colour, 99 lies below. The change is 102 - 100 = 2.00, or 2.00%, and the range
  // is (104 - 99) / 100 = 5.00%.
  const std::vector<std::string> prices = {
      "开盘|" + label, "101.00|" + rise, "最高|" + label, "104.00|" + rise, "最低|" + label, "99.00|" + fall,
      "收盘|" + label, "102.00|" + rise, "涨跌|" + label, "2.00|" + rise, "涨幅|" + label, "2.00%|" + rise,
      "振幅|1F8EC7", "5.00%|" + label};
  // The list starts with the time row, followed by the seven label and value pairs. A value
  // therefore sits at an even index: 2 is the open, 12 the change in percent, 14 the range.
  auto with = [&](const std::string& time, std::vector<std::string> tail) {
    std::vector<std::string> all{time + "|" + Hex(cm->GetColor(56))};
    all.insert(all.end(), prices.begin(), prices.end());
    all.insert(all.end(), tail.begin(), tail.end());
    return all;
  };
  // The category decides which rows follow the prices: 1 adds volume and turnover, 2 adds volume
  // and open interest, 4 and 8 add nothing. The period decides how the time is written. 2500
  // prints as 2.5K and 1234567 as 1.23M.
  const Row rows[] = {
      {"day, category 1", 5, 1, with(date, {"成交量|" + label, "2.5K|" + label, "成交额|" + label, "1.23M|" + label})},
      {"day, category 2", 5, 2, with(date, {"成交量|" + label, "2.5K|" + label, "持仓量|" + label, "0|" + label})},
      {"day, category 4: no volume", 5, 4, with(date, {})},
      {"year, category 8", 8, 8, with(std::to_string(t.year), {})},
      {"5 minutes", 1, 4,
       with(FormatString(u"%02d%02d%02d%02d", t.month, t.day, t.hour, t.minute).ToUtf8(), {})},
  };
  for (const Row& row : rows) {
    // Only the fields the rows depend on are changed. The bars are not reloaded, so the prices
    // stay the same in every case.
    w.m_nPeriod = row.period;
    w.m_kline.typeKey[2] = std::uint8_t(row.category);
    w.BuildCursorInfo();
    EXPECT_EQ(Rows(w), row.expected) << row.what;
  }
  // Red-up swaps the rise and fall colours.
  CUserUsageHabit::GetInstance()->m_nUpDownColorMode = 1;
  w.m_nPeriod = 5;
  w.BuildCursorInfo();
  EXPECT_EQ(Rows(w)[2], "101.00|" + Hex(cm->GetRiseColor(TRUE)));
  EXPECT_NE(Hex(cm->GetRiseColor(TRUE)), rise);
}

TEST_F(KLineAxesTest, WithoutAPreviousBarTheBarsOwnOpenIsTheReference) {
  store.bars[kKLineAxesGold].clear();
  store.AddBars(kKLineAxesGold, 30, 100, 0);
  CKLineWnd& w = Open();
  w.m_bCrossCursor = TRUE;
  // Changes the window's copy of the first shown bar; the store's bars stay flat.
  KLineBar& first = w.m_kline.bars[std::size_t(w.m_kline.windowStart)];
  first.open = 100, first.high = 103, first.low = 98, first.close = 101;
  w.m_kline.firstValid = w.m_kline.windowStart;  // nothing held before the first shown bar
  PointAt(w, BarPoint(w, 0).x, 120);
  w.BuildCursorInfo();
  CColorManager* cm = CColorManager::GetInstance();
  const std::vector<std::string> rows = Rows(w);
  // The highest index read below is 14.
  ASSERT_GE(rows.size(), 15u);
  // The open is compared with itself, so it takes the neutral colour. The low of 98 is below 100
  // and falls, and the change is 101 - 100 = 1.00.
  EXPECT_EQ(rows[2], "100.00|" + Hex(CConfig::GetInstance()->GetCurrentColourScheme().colours[36]));
  EXPECT_EQ(rows[6], "98.00|" + Hex(cm->GetFallColor(FALSE)));
  EXPECT_EQ(rows[10], "1.00|" + Hex(cm->GetRiseColor(FALSE)));
  // A bar with no reference price (an open of 0) shows no percentages instead of dividing by 0.
  first.open = 0;
  w.BuildCursorInfo();
  const std::string dash = "---|" + Hex(CConfig::GetInstance()->GetCurrentColourScheme().colours[36]);
  EXPECT_EQ(Rows(w)[12], dash);
  EXPECT_EQ(Rows(w)[14], dash);
}

TEST_F(KLineAxesTest, ChangeColoursUseTheDictionarysDecimals) {
  CKLineWnd& w = Open();
  CColorManager* cm = CColorManager::GetInstance();
  struct Row {
    int digits;
    float value, reference;
    COLORREF expected;
  };
  // The tolerance shrinks with the number of decimals. At two decimals a difference of 0.0005
  // counts as unchanged, but 0.002 already counts as a rise although both prices would print as
  // 100.00. At four decimals 0.0002 is enough.
  const Row rows[] = {
      {2, 100.0005f, 100, cm->GetColor(174)}, {2, 100.002f, 100, cm->GetRiseColor(FALSE)}, {2, 100.01f, 100, cm->GetRiseColor(FALSE)},
      {2, 99.99f, 100, cm->GetFallColor(FALSE)}, {4, 100.0002f, 100, cm->GetRiseColor(FALSE)},
  };
  for (const Row& row : rows) {
    store.dict[kKLineAxesGold].nDigits = row.digits;
    // The window keeps the decimals together with the code they were read for. Without this reset
    // the later rows would still be judged by the first row's decimals.
    w.m_nDictDigitsOf = 0;  // read the dictionary again
    EXPECT_EQ(w.GetChangeColour(row.value, row.reference), row.expected) << row.digits << " " << row.value;
  }
}

TEST_F(KLineAxesTest, TheTimeCycleToolRemembersTheBoxsBarOnlyWhileItIsOn) {
  CKLineWnd& w = Open();
  w.m_bCrossCursor = TRUE;
  const POINT p = BarPoint(w, 3);
  PointAt(w, p.x, 120);
  std::vector<std::pair<int, RECT>> invalidated;
  // The observer writes into a local vector, so it is removed at the end before the vector goes.
  screen.SetInvalidationObserver([&](int layer, const RECT& r) { invalidated.push_back({layer, r}); });
  w.BuildCursorInfo();
  EXPECT_EQ(GetKLineWndShared().snailCalendarBase, 0);
  EXPECT_TRUE(invalidated.empty());
  // While the tool was off the remembered base stayed 0 and nothing was repainted. Switched on,
  // the same cursor position stores the bar's time and asks for one strip on layer 1, 212 pixels
  // wide.
  GetKLineWndShared().snailCalendarOn = 1;
  w.BuildCursorInfo();
  EXPECT_EQ(GetKLineWndShared().snailCalendarBase, std::int64_t(w.Bar(w.m_kline.windowStart + 3).time));
  ASSERT_EQ(invalidated.size(), 1u);
  EXPECT_EQ(invalidated[0].first, 1);
  EXPECT_EQ(invalidated[0].second.right - invalidated[0].second.left, 212);
  invalidated.clear();
  w.BuildCursorInfo();  // the same bar: nothing again
  EXPECT_TRUE(invalidated.empty());
  screen.SetInvalidationObserver(nullptr);
}

// A label is 12 pixels high and centred on its row, so it needs 6 pixels to each edge of the pane
// and 12 to a neighbour. The highest and lowest rows that fit are placed first and those between
// get what is left.
TEST(ValueAxisLabels, ThoseThatDoNotFitAreLeftOutTheEndsFirst) {
  struct Row {
    const char* what;
    std::vector<int> ys;
    int top, bottom;
    std::vector<bool> labelled;
  } rows[] = {
      {"room for all", {10, 30, 50}, 0, 60, {true, true, true}},
      {"the middle between the ends", {10, 18, 26}, 0, 40, {true, false, true}},
      {"RSI's five levels in a small pane", {6, 11, 17, 23, 28}, 0, 34, {true, false, false, false, true}},
      {"out of the pane", {-2, 20, 38}, 0, 40, {false, true, false}},
      {"the order of the plan does not matter", {26, 10, 18}, 0, 40, {true, true, false}},
      {"one row", {20}, 0, 40, {true}},
  };
  for (const Row& row : rows) {
    std::vector<ValueAxisRow> plan;
    for (int y : row.ys) plan.push_back(ValueAxisRow{y, u"x"});
    // For the RSI rows 6 and 28 just fit into 0 to 34. The middle one at 17 is 11 pixels from both
    // and is dropped with the others. At 38 a label would end at 44, past a pane of 40, so that
    // row gets none even though it is an end.
    FitValueAxisLabels(plan, 12, row.top, row.bottom);
    std::vector<bool> labelled;
    for (const ValueAxisRow& r : plan) labelled.push_back(r.labelled);
    EXPECT_EQ(labelled, row.labelled) << row.what;
  }
}

// A chart four panes high in a small window: the value labels of every pane stay apart and
// inside their own pane (they once ran into each other: "46.77 -77.96", "78.29K 39.14K 0").
TEST_F(KLineAxesTest, SmallPanesDrawNoValueLabelOverAnother) {
  CKLineWnd& w = Open();
  w.SetPaneCount(4);
  ASSERT_EQ(w.GetVisiblePaneCount(), 4);
  for (int pane = 1; pane < 4; ++pane) {
    KLinePane& sub = *w.m_panes[std::size_t(pane)];
    sub.minimum = -80, sub.maximum = 80, sub.gridCount = 3;
  }
  std::vector<std::pair<int, RECT>> labels;  // pane, text box
  // Declared outside the loop because the hook captures it by reference and tags each label with
  // the pane being drawn at that moment.
  int pane = 0;
  SetDrawTextHook([&](HDC, const DrawTextCall& call) { labels.push_back({pane, call.rect}); });
  screen.InvalidateChild(0, &w, nullptr);
  CDC* dc = screen.GetChildDC(0, &w);
  ASSERT_NE(dc, nullptr);
  for (pane = 0; pane < 4; ++pane) w.DrawValueAxis(dc, pane);
  screen.ReleaseChildDC(0, dc);
  SetDrawTextHook(nullptr);
  ASSERT_FALSE(labels.empty());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const auto& [p, r] = labels[i];
    EXPECT_GE(r.top, w.GetPaneTop(p)) << "pane " << p << " label at " << r.top;
    // One pixel below the pane's bottom row is allowed because a rectangle's bottom edge is
    // exclusive.
    EXPECT_LE(r.bottom, w.GetPaneBottom(p) + 1) << "pane " << p << " label at " << r.top;
    // Labels of different panes are compared as well. Only the rows matter, since the value labels
    // share one column.
    for (std::size_t j = i + 1; j < labels.size(); ++j)
      EXPECT_TRUE(r.bottom <= labels[j].second.top || r.top >= labels[j].second.bottom)
          << "labels at " << r.top << " (pane " << p << ") and " << labels[j].second.top << " (pane "
          << labels[j].first << ")";
  }
  // Each sub-pane keeps a label (its highest at least).
  for (int sub = 1; sub < 4; ++sub)
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const auto& l) { return l.first == sub; })) << sub;
}

// A chart of four panes in windows too low for four panes at their least height (the charts of
// the four-chart page): the panes with rows lie one under the other inside the window, each
// sub-pane kept at its least height and the others left out with their bars hidden, from the
// last on; a left-out pane's title, labels and lines are not drawn.
TEST_F(KLineAxesTest, PanesOfALowWindowKeepTheirLeastHeightOrAreLeftOut) {
  CKLineWnd& w = Open();
  w.SetPaneCount(4);
  ASSERT_EQ(w.GetVisiblePaneCount(), 4);
  const struct {
    int height;
    std::vector<int> kept;  // the panes given rows
    // Panes go from the last one up as the height shrinks: 140 loses one sub-pane, 100 two and 70
    // all three. At 24 there is no room for the time strip either, but the price pane keeps its
    // rows.
    bool strip;
  } rows[] = {{300, {0, 1, 2, 3}, true}, {140, {0, 1, 2}, true}, {100, {0, 1}, true}, {70, {0}, true}, {24, {0}, false}};
  for (const auto& row : rows) {
    screen.MoveChild(&w, RECT{0, 0, kWidth, row.height});
    w.LayoutPanes();
    ASSERT_EQ(w.m_nHeight, row.height);
    int last = 0;
    std::vector<int> kept;
    for (int pane = 0; pane < 4; ++pane) {
      KLinePane& p = *w.m_panes[std::size_t(pane)];
      // The price pane has no bar above it, so only sub-panes are looked up.
      if (const VirtualWndNode* bar = pane > 0 ? screen.FindNode(&p.splitter) : nullptr) {
        EXPECT_EQ(bar->visible != FALSE, p.height > 0) << row.height << " pane " << pane << "'s bar";
      }
      // A height of 0 marks a pane as left out; its top and bottom are not compared with its
      // neighbours.
      if (p.height == 0) continue;
      kept.push_back(pane);
      EXPECT_GE(w.GetPaneTop(pane), last) << row.height << " pane " << pane;
      if (pane > 0) {
        EXPECT_GE(p.height, CKLineWnd::kMinPaneHeight) << row.height << " pane " << pane;
      }
      last = w.GetPaneBottom(pane);
    }
    EXPECT_EQ(kept, row.kept) << row.height;
    EXPECT_LE(last, row.height) << row.height << ": the last pane runs out of the window";
    // The strip, when it has its rows, lies under the price pane inside the window.
    const bool strip = w.m_nTimeStripTop < row.height;
    EXPECT_EQ(strip, row.strip) << row.height;
    if (strip) {
      EXPECT_EQ(w.m_nTimeStripTop, w.GetPaneBottom(0) + 1) << row.height;
    }
    // Nothing is drawn for the panes left out: every text lies in a pane with rows or the strip.
    std::vector<RECT> texts;
    SetDrawTextHook([&](HDC, const DrawTextCall& call) { texts.push_back(call.rect); });
    for (int layer : {0, 2}) {
      CDC* dc = screen.GetChildDC(layer, &w);
      ASSERT_NE(dc, nullptr);
      w.Draw(layer, dc);
      screen.ReleaseChildDC(layer, dc);
    }
    SetDrawTextHook(nullptr);
    auto placed = [&](int y) {
      // The strip lies between the price pane and the first sub-pane, so its texts belong to no
      // pane and are accepted separately.
      if (strip && y >= w.m_nTimeStripTop && y < w.m_nTimeStripTop + CKLineWnd::kTimeStripHeight) return true;
      return std::any_of(kept.begin(), kept.end(), [&](int pane) {
        return y >= w.GetPaneTop(pane) && y <= w.GetPaneBottom(pane);
      });
    };
    for (const RECT& r : texts)
      EXPECT_TRUE(placed((r.top + r.bottom) / 2)) << row.height << ": a text at rows " << r.top << ".." << r.bottom;
  }
}

TEST_F(KLineAxesTest, TheCollectorsCoverWhatThePaintersDrawAndOnlyLayerTwoIsInvalidated) {
  CKLineWnd& w = Open();
  w.m_bCrossCursor = TRUE;
  std::vector<RECT> painted;
  SetDrawTextHook([&](HDC, const DrawTextCall& call) { painted.push_back(call.rect); });
  const POINT a = BarPoint(w, 1), b = BarPoint(w, w.BarCount() / 2), c = BarPoint(w, w.BarCount() - 1);
  // The three points push the tags against the limits: near the oldest bar, at the top of the
  // plot, and at the bottom over the newest bar.
  for (POINT p : {POINT{a.x, 60}, POINT{b.x, w.GetPlotTop(0) + 1}, POINT{c.x, w.GetPlotBottom(0) - 1}}) {
    PointAt(w, p.x, p.y);
    w.BuildCursorInfo();
    std::vector<RECT> collected;
    w.CollectCursorLabelRects(collected);
    w.CollectCursorRects(collected);
    w.CollectCursorBoxRect(collected);
    const CursorTags tags = w.GetCursorTags();
    // Collected a second time alone, because the first list also holds the lines and the box. The
    // two label rectangles must come in the order value, then time.
    std::vector<RECT> labels;
    w.CollectCursorLabelRects(labels);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_TRUE(EqualRect(&labels[0], &tags.valueRect) && EqualRect(&labels[1], &tags.timeRect));
    // Everything layer 2's cursor painters draw lies inside what was collected.
    painted.clear();
    screen.InvalidateChild(2, &w, nullptr);
    CDC* dc = screen.GetChildDC(2, &w);
    ASSERT_NE(dc, nullptr);
    w.DrawCursorLabels(dc);
    w.DrawCursorInfo(dc);
    screen.ReleaseChildDC(2, dc);
    ASSERT_FALSE(painted.empty());
    for (const RECT& r : painted) {
      const bool inside = std::any_of(collected.begin(), collected.end(), [&](const RECT& c) {
        // A text must lie in one collected rectangle as a whole; being covered by two of them
        // together does not count.
        return r.left >= c.left && r.top >= c.top && r.right <= c.right && r.bottom <= c.bottom;
      });
      EXPECT_TRUE(inside) << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
  }
  SetDrawTextHook(nullptr);
  std::vector<int> layers;
  screen.SetInvalidationObserver([&](int layer, const RECT&) { layers.push_back(layer); });
  w.InvalidateCursorMarks();
  EXPECT_FALSE(layers.empty());
  // Moving the cursor must not repaint the bars on layer 0.
  EXPECT_TRUE(std::all_of(layers.begin(), layers.end(), [](int l) { return l == 2; }));
  screen.SetInvalidationObserver(nullptr);
}

// ---------------------------------------------------------------- hit tests

// A sub-pane set with one line of `style`/`kind` whose values are `v` on every bar.
IndicatorResultSet& OneLine(CKLineWnd& w, int pane, int style, int kind, double v) {
  // Panes count from the price pane as 0, while the sets of the sub-panes start at 0, hence the
  // minus one.
  IndicatorResultSet& set = *w.m_subSets[std::size_t(pane - 1)];
  set.Clear();
  set.lineCount = 1;
  IndicatorLine& line = set.lines[0];
  line.Reserve(w.m_kline.capacity + 1);
  // Filled up to and including the capacity, so a hit test gets the same value at whichever bar
  // index it looks up.
  for (int i = 0; i <= w.m_kline.capacity; ++i) line.values[i] = v;
  line.begin = 0;
  line.end = w.m_kline.capacity;
  line.style = style;
  line.kind = kind;
  line.colour = 0xFFFFFF;
  line.name = u"L";
  return set;
}

TEST_F(KLineAxesTest, IndicatorLinesAreHitWithinFivePixelsByTheirPaintedShape) {
  CKLineWnd& w = Open();
  KLinePane& sub = *w.m_panes[1];
  // With a scale of 0 to 10 the value 5 lies halfway up the pane, leaving room to test above and
  // below it.
  sub.minimum = 0, sub.maximum = 10;
  const int centre = w.IndexToX(w.m_kline.windowStart + 4) + w.m_nBarWidth / 2;
  const int y5 = RoundNearIntK(float(w.AxisToY(5, 1))), y0 = RoundNearIntK(float(w.AxisToY(0, 1)));
  const int bottom = w.GetPlotBottom(1);
  struct Row {
    const char* what;
    int style, kind;
    int x, y;
    bool hit;
  };
  // Series and dots use a distance of 5: a point 3 across and 4 down from the dot is exactly 5
  // away and hits, 6 down misses. Volume sticks count by their painted area, so 3 pixels beside
  // the centre is already the gap. The two kinds for icons and texts miss even at their exact
  // position.
  const Row rows[] = {
      {"series, 5 pixels", 0, 0, centre, y5 - 5, true},
      {"series, 6 pixels", 0, 0, centre, y5 + 6, false},
      {"volume stick, inside", 1, 0, centre, (y5 + bottom) / 2, true},
      {"volume stick, in the gap", 1, 0, centre + 3, (y5 + bottom) / 2, false},
      {"dot, 5 pixels", 3, 0, centre + 3, y5 + 4, true},
      {"dot, 6 pixels", 3, 0, centre, y5 + 6, false},
      {"line stick to 0", 4, 0, centre + 2, (y5 + y0) / 2, true},
      {"colour stick, above its top", 6, 0, centre, y5 - 8, false},
      {"icon never", 0, 4, centre, y5, false},
      {"text never", 0, 5, centre, y5, false},
  };
  for (const Row& row : rows) {
    IndicatorResultSet& set = OneLine(w, 1, row.style, row.kind, 5);
    // Icons and texts are placed by points rather than by the values of the line, so the point is
    // set on the bar being tested.
    if (row.kind == 4 || row.kind == 5) set.lines[0].points = {{w.m_kline.windowStart + 4, 5.0}};
    EXPECT_EQ(bool(w.HitIndicatorLines(&set, 1, row.x, row.y)), row.hit) << row.what;
  }
  // Sticks (kind 3) only inside their rectangles.
  IndicatorResultSet& sticks = OneLine(w, 1, 0, 3, 8);
  // The stick runs from the line's value 8 to the point's value 2 on the same bar.
  sticks.lines[0].points = {{w.m_kline.windowStart + 4, 2.0}};
  const int y8 = RoundNearIntK(float(w.AxisToY(8, 1))), y2 = RoundNearIntK(float(w.AxisToY(2, 1)));
  EXPECT_TRUE(w.HitIndicatorLines(&sticks, 1, centre, (y8 + y2) / 2));
  EXPECT_FALSE(w.HitIndicatorLines(&sticks, 1, centre + 3, (y8 + y2) / 2));
  // Three pixels above the top would be near enough for a series; a stick has no such margin.
  EXPECT_FALSE(w.HitIndicatorLines(&sticks, 1, centre, y8 - 3));
}

TEST_F(KLineAxesTest, TwoPointLinesAreHitAlongTheirExtensionAndAPairOnOneBarAsItStands) {
  CKLineWnd& w = Open();
  KLinePane& sub = *w.m_panes[1];
  sub.minimum = 0, sub.maximum = 10;
  const int first = w.m_kline.windowStart;
  auto x = [&](int k) { return w.IndexToX(first + k) + w.m_nBarWidth / 2; };
  auto y = [&](double v) { return RoundNearIntK(float(w.AxisToY(float(v), 1))); };
  struct Row {
    const char* extension;
    int px;
    double pv;
    bool hit;
  };
  // Points at bars 5 (value 2) and 10 (value 4): the line rises 0.4 a bar.
  const Row rows[] = {
      {"0", 7, 2.8, true}, {"0", 15, 6.0, false}, {"1", 15, 6.0, true},
      {"0", 1, 0.4, false}, {"10", 1, 0.4, true}, {"11", 15, 6.0, true},
  };
  for (const Row& row : rows) {
    IndicatorResultSet& set = OneLine(w, 1, 0, 1, 0);
    set.lines[0].name = CString(row.extension);
    set.lines[0].points = {{first + 5, 2.0}, {first + 10, 4.0}};
    EXPECT_EQ(bool(w.HitIndicatorLines(&set, 1, x(row.px), y(row.pv))), row.hit) << row.extension << " " << row.px;
  }
  // Both points on one bar: a vertical segment, extended or not, and no division by zero.
  IndicatorResultSet& set = OneLine(w, 1, 0, 1, 0);
  set.lines[0].name = u"11";
  set.lines[0].points = {{first + 6, 2.0}, {first + 6, 6.0}};
  EXPECT_TRUE(w.HitIndicatorLines(&set, 1, x(6), y(4)));
  // Same height, six bars to the side: the extension of a vertical pair runs up and down only.
  EXPECT_FALSE(w.HitIndicatorLines(&set, 1, x(12), y(4)));
}

TEST_F(KLineAxesTest, VolumeBarsReachThePlotBottomAndHiddenLinesCannotBePointedAt) {
  CKLineWnd& w = Open();
  IndicatorResultSet& set = *w.m_subSets[0];
  set.Clear();
  // For this name the hit test uses the volumes of the bars themselves; the set holds no lines
  // after the clear.
  set.name = u"VOL";
  KLinePane& sub = *w.m_panes[1];
  // Twice the bar's volume as maximum puts its top at mid-height, so there is room for a miss
  // above it.
  sub.minimum = 0, sub.maximum = 2 * w.Bar(w.m_kline.windowStart + 4).volume;
  const int i = w.m_kline.windowStart + 4;
  const int x = w.IndexToX(i) + 1;
  const int top = RoundNearIntK(float(w.AxisToY(w.Bar(i).volume, 1)));
  EXPECT_TRUE(w.HitIndicatorLines(&set, 1, x, top + 3));
  EXPECT_FALSE(w.HitIndicatorLines(&set, 1, x, top - 8));
  // A line hidden by its title check box.
  IndicatorResultSet& line = OneLine(w, 1, 0, 0, 5);
  line.name = u"MACD";
  sub.minimum = 0, sub.maximum = 10;
  // Builds the title buttons the next lines read. The first is the header, and the one after it
  // belongs to the set's first line.
  w.LayoutSubPaneTitle(&line, 1, FALSE);
  ASSERT_GE(sub.titleButtons.size(), 2u);
  const int cx = w.IndexToX(i) + w.m_nBarWidth / 2, cy = RoundNearIntK(float(w.AxisToY(5, 1)));
  EXPECT_TRUE(w.HitIndicatorLines(&line, 1, cx, cy));
  sub.titleButtons[1].lineShown = 0;
  EXPECT_FALSE(w.HitIndicatorLines(&line, 1, cx, cy));
}

TEST_F(KLineAxesTest, PointingSelectsBySubPaneTitleAndMainLinesButOverlaysByLegendOnly) {
  CKLineWnd& w = Open();
  w.SelectIndicator(u"MA");
  ASSERT_EQ(w.m_mainSets.size(), 1u);
  // The values are calculated first and the titles laid out after, because the rectangles pointed
  // at below exist only once the titles have been laid out.
  w.RecalcAllIndicators();
  w.LayoutMainTitle(FALSE);
  w.LayoutSubPaneTitle(w.m_subSets[0].get(), 1, FALSE);
  // The sub-pane title header selects MACD and makes pane 1 current.
  const RECT header = w.m_panes[1]->titleButtons[0].rect;
  PointAt(w, header.left + 2, header.top + 2);
  w.SelectAt(header.left + 2, header.top + 2);
  EXPECT_EQ(w.m_pSelectedSet, w.m_subSets[0].get());
  EXPECT_EQ(w.m_nSelectedPane, 1);
  // The main title's MA header.
  const RECT ma = w.m_mainTitleButtons[0][0].rect;
  PointAt(w, ma.left + 2, ma.top + 2);
  w.SelectAt(ma.left + 2, ma.top + 2);
  EXPECT_EQ(w.m_pSelectedSet, w.m_mainSets[0].get());
  EXPECT_EQ(w.m_nSelectedPane, 0);
  // Nothing under the point clears the selection.
  PointAt(w, 200, 130);
  w.SelectAt(200, 2);
  EXPECT_EQ(w.m_pSelectedSet, nullptr);
  EXPECT_EQ(w.m_nSelectedPane, -1);

  // With an overlay the title row holds the legend: it selects the overlay, never MA.
  constexpr int kSilver = 0x323031;
  store.AddProduct(kSilver, 3);
  store.dict[kSilver].strName = u"白银";
  store.AddBars(kSilver, 60, 20, 0.5f);
  w.SetOverlay(kSilver);
  ASSERT_EQ(w.m_overlays.size(), 1u);
  // Steps over the left axis, the word in front of the legend and its box: 8 * (1 + 2) + 20 + 4 =
  // 48 pixels, which ends inside the overlay's entry.
  const int legendX = w.GetKLineLeftAxisWidth() + 8 * (1 + CString(u"叠加").GetLength()) + 20 + 4;
  const int top = w.GetPaneTop(0);
  PointAt(w, legendX, top + 3);
  w.SelectAt(legendX, top + 3);
  EXPECT_EQ(w.m_pSelectedOverlay, w.m_overlays[0].get());
  EXPECT_EQ(w.m_pSelectedSet, nullptr);
  // The rectangle is a copy taken before the overlay was added. The same spot now belongs to the
  // legend row and must no longer select MA.
  PointAt(w, ma.left + 2, top + 3);
  w.SelectAt(ma.left + 2, top + 3);
  EXPECT_EQ(w.m_pSelectedSet, nullptr);
  // Its bars select it in the plot.
  const int i = w.m_kline.windowStart + 6;
  const KLineResult& ov = w.m_overlays[0]->series;
  // The overlay has its own buffer and window start, so the bar under the same x is found by its
  // time, not by the index of the main bar.
  int j = ov.windowStart;
  while (j < ov.windowStart + ov.count && ov.bars[std::size_t(j)].time < w.Bar(i).time) ++j;
  ASSERT_LT(j, ov.windowStart + ov.count);
  const double mid = (ov.bars[std::size_t(j)].high + ov.bars[std::size_t(j)].low) / 2;
  // The overlay's price is first turned into a value on the pane's axis and then into a row; its
  // raw price would lie far from the gold bars.
  const int yMid = RoundNearIntK(float(w.AxisToY(float(w.ValueToAxis(float(mid), FALSE, 0)), 0)));
  PointAt(w, w.IndexToX(i) + 1, yMid);
  w.SelectAt(w.IndexToX(i) + 1, yMid);
  EXPECT_EQ(w.m_pSelectedOverlay, w.m_overlays[0].get());
}

}  // namespace
