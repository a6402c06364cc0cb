// The K-line window's coordinate system on windows whose fields are set by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "FakeKLineStore.h"
#include "kline/KLineWnd.h"
#include "marketdata/TimeHelpers.h"

namespace {

constexpr float kNoValue() {
  return std::numeric_limits<float>::quiet_NaN();
}

float NoValueSentinel() {
  const std::uint32_t bits = 0xFFFFFFFFu;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// A window of the given size with panes shown as listed, laid out.
void Shape(CKLineWnd& w, int width, int height, std::initializer_list<int> shown) {
  w.m_nWidth = width;
  w.m_nHeight = height;
  for (int i = 0; i < CKLineWnd::kPaneCount; ++i) w.m_panes[std::size_t(i)]->shown = FALSE;
  for (int i : shown) w.m_panes[std::size_t(i)]->shown = TRUE;
  w.LayoutPanes();
}

// Shown bars with the given opens (times one day apart from 2024-01-01), the window starting at 10.
void SetBars(KLineResult& r, std::initializer_list<float> opens, std::uint32_t firstTime = 1704067200u,
             std::uint32_t step = 86400u) {
  r.bars.assign(64, KLineBar{});
  r.capacity = 63;
  r.windowStart = 10;
  r.firstValid = 10;
  int i = 10;
  for (float o : opens) {
    KLineBar& b = r.bars[std::size_t(i)];
    b.time = firstTime + std::uint32_t(i - 10) * step;
    b.open = b.close = b.high = b.low = o;
    ++i;
  }
  r.count = int(opens.size());
}

class KLineGeometryTest : public ::testing::Test {
 protected:
  FakeKLineStore store;
  CKLineWnd w;
};

TEST_F(KLineGeometryTest, PanesShareTheHeightWithTheTimeStripAndTheMinimum) {
  struct Row {
    int height;
    std::vector<int> shown;
    std::vector<int> heights;    // of the shown panes, in order
    std::vector<int> splitters;  // y of the shown sub-panes' splitters
    int timeStripTop;
  };
  const Row rows[] = {
      {600, {0}, {569}, {}, 570},
      {600, {0, 1, 2}, {379, 94, 94}, {394, 489}, 380},
      {600, {0, 1, 2, 3, 4}, {280, 71, 71, 71, 72}, {295, 367, 439, 511}, 281},
      {300, {0}, {269}, {}, 270},
      {300, {0, 1, 2}, {183, 42, 42}, {198, 241}, 184},
      // Five panes in 300 rows: the price pane gives way so that every sub-pane keeps 34 and the
      // last ends on the last row (it once ran 6 rows below, under the indicator strip).
      {300, {0, 1, 2, 3, 4}, {129, 34, 34, 34, 34}, {144, 179, 214, 249}, 130},
      // Too few rows for 34 each: the rows under the panes go first, then the sub-panes that do
      // not keep 34 are left out (no rows), from the last: the price pane keeps its share, the
      // strip under it and the first sub-panes theirs (they once shared the rows alike, 23 each,
      // each too low to be read).
      {150, {0, 1, 2, 3, 4}, {65, 34, 34, 0, 0}, {80, 115}, 66},
      // A chart of the four-chart page on a 1024 x 640 screen: the price pane takes every row;
      // the time strip (its top under the window) and the sub-pane are left out.
      {24, {0, 1}, {24, 0}, {}, 24},
      // Room for the price pane and the strip, not for a sub-pane as well.
      {60, {0, 1}, {45, 0}, {}, 46},
      // The last shown pane takes the remainder, whichever index it has.
      {600, {0, 2}, {460, 108}, {475}, 461},
  };
  for (const Row& row : rows) {
    CKLineWnd wnd;
    wnd.m_nWidth = 800;
    wnd.m_nHeight = row.height;
    for (int i = 0; i < CKLineWnd::kPaneCount; ++i) wnd.m_panes[std::size_t(i)]->shown = FALSE;
    for (int i : row.shown) wnd.m_panes[std::size_t(i)]->shown = TRUE;
    wnd.LayoutPanes();
    std::vector<int> heights, splitters;
    for (int i : row.shown) {
      heights.push_back(wnd.m_panes[std::size_t(i)]->height);
      if (i > 0 && wnd.m_panes[std::size_t(i)]->height > 0) {
        splitters.push_back(wnd.m_panes[std::size_t(i)]->splitterY);
        EXPECT_EQ(wnd.GetPaneTop(i), wnd.m_panes[std::size_t(i)]->splitterY + 1);
      }
    }
    EXPECT_EQ(heights, row.heights) << row.height << " rows, " << row.shown.size() << " panes";
    EXPECT_EQ(splitters, row.splitters) << row.height << " rows, " << row.shown.size() << " panes";
    EXPECT_EQ(wnd.m_nTimeStripTop, row.timeStripTop) << row.height << " rows, " << row.shown.size() << " panes";
  }
}

TEST_F(KLineGeometryTest, SplitterLimitsLeaveBothNeighbours34Rows) {
  Shape(w, 800, 600, {0, 1, 2});  // heights 379, 94, 94
  struct Row {
    int pane, up, down;
  };
  for (const Row& row : {Row{1, 345, 60}, Row{2, 60, 60}}) {
    const KLinePane& p = *w.m_panes[std::size_t(row.pane)];
    EXPECT_EQ(p.limitUp, row.up) << row.pane;
    EXPECT_EQ(p.limitDown, row.down) << row.pane;
    EXPECT_EQ(p.splitter.m_nMin, -row.up) << row.pane;
    EXPECT_EQ(p.splitter.m_nMax, row.down) << row.pane;
  }
  // A hidden pane between them: pane 3's neighbour above is pane 1.
  Shape(w, 800, 600, {0, 1, 3});
  EXPECT_EQ(w.m_panes[3]->limitUp, w.m_panes[1]->height - 34);
}

TEST_F(KLineGeometryTest, BarSlotsAndTheValueAxisOfAn800PixelWindow) {
  w.m_nWidth = 800;
  w.m_kline.windowStart = 40;
  EXPECT_EQ(w.GetKLineLeftAxisWidth(), 0);
  EXPECT_EQ(w.GetKLinePlotRight(), 739);
  EXPECT_EQ(w.GetKLineValueAxisLeft(), 740);
  EXPECT_EQ(w.GetKLineValueAxisRight(), 800);
  struct Row {
    int index, x;
  };
  for (const Row& row : {Row{40, 0}, Row{41, 7}, Row{50, 70}, Row{39, -7}}) {
    EXPECT_EQ(w.IndexToX(row.index), row.x) << row.index;
    EXPECT_EQ(w.XToIndex(row.x), row.index) << row.x;
  }
  // Integer division truncates toward zero: a point just left of the bar area still reads the first bar.
  EXPECT_EQ(w.XToIndex(-3), 40);
  EXPECT_EQ(w.XToIndex(0), 40);
  EXPECT_EQ(w.XToIndex(6), 40);
  EXPECT_EQ(w.XToIndex(13), 41);
}

TEST_F(KLineGeometryTest, BarCapacityByWidthAndBarWidth) {
  struct Row {
    int width, barWidth, capacity;
  };
  const Row rows[] = {
      {0, 5, 1},    {60, 5, 1},  {61, 5, 1},   {129, 5, 10}, {128, 5, 9},
      {800, 5, 105}, {800, 1, 739}, {800, 65, 7}, {100, 65, 1},
  };
  for (const Row& row : rows) {
    w.m_nWidth = row.width;
    w.m_nBarWidth = row.barWidth;
    w.m_nBarGap = row.barWidth / 2;
    EXPECT_EQ(w.GetBarCapacity(), row.capacity) << row.width << " / " << row.barWidth;
  }
}

TEST_F(KLineGeometryTest, AxisValuesMapToRowsBothWaysInEachPane) {
  Shape(w, 800, 600, {0, 1});
  KLinePane& main = *w.m_panes[0];
  KLinePane& sub = *w.m_panes[1];
  main.height = 300;
  main.minimum = 100, main.maximum = 200;
  sub.splitterY = 330;
  sub.height = 100;
  sub.minimum = 0, sub.maximum = 10;
  struct Row {
    BOOL reverse, subReverse;
    int pane;
    float v;
    double y;
  };
  const Row rows[] = {
      {FALSE, FALSE, 0, 100, 290}, {FALSE, FALSE, 0, 200, 22}, {FALSE, FALSE, 0, 150, 156},
      {TRUE, FALSE, 0, 100, 22},   {TRUE, FALSE, 0, 200, 290},
      {FALSE, FALSE, 1, 0, 425},   {FALSE, FALSE, 1, 10, 344},
      {FALSE, TRUE, 1, 0, 425},  // the sub-pane flag alone reverses nothing
      {TRUE, FALSE, 1, 0, 425},  {TRUE, TRUE, 1, 0, 344}, {TRUE, TRUE, 1, 10, 425},
  };
  for (const Row& row : rows) {
    w.m_bReverse = row.reverse;
    w.m_bSubReverse = row.subReverse;
    EXPECT_DOUBLE_EQ(w.AxisToY(row.v, row.pane), row.y) << row.reverse << row.subReverse << " pane " << row.pane;
    for (float v : {row.v, 3.25f, 177.5f})
      EXPECT_NEAR(w.YToAxis(w.AxisToY(v, row.pane), row.pane), v, 1e-4) << v;
  }
  // An empty range puts every value on the plot bottom, or the plot top when reversed.
  main.minimum = main.maximum = 150;
  sub.minimum = sub.maximum = 4;
  for (const Row& row : {Row{FALSE, FALSE, 0, 99, 290}, Row{TRUE, FALSE, 0, 99, 22}, Row{FALSE, FALSE, 1, 7, 425},
                         Row{TRUE, TRUE, 1, 7, 344}}) {
    w.m_bReverse = row.reverse;
    w.m_bSubReverse = row.subReverse;
    EXPECT_DOUBLE_EQ(w.AxisToY(row.v, row.pane), row.y) << row.reverse << " pane " << row.pane;
  }
}

TEST_F(KLineGeometryTest, PlotBandsOfTheMainPaneAndOfSubPanes) {
  Shape(w, 800, 600, {0, 1});
  w.m_panes[1]->splitterY = 400;
  w.m_panes[1]->height = 100;
  w.m_panes[0]->height = 385;
  EXPECT_EQ(w.GetPlotTop(0), 22);
  EXPECT_EQ(w.GetPlotBottom(0), 376);
  EXPECT_EQ(w.GetPlotHeight(0), 354);
  EXPECT_EQ(w.GetPlotTop(1), 414);
  EXPECT_EQ(w.GetPlotBottom(1), 496);
  EXPECT_EQ(w.GetPlotHeight(1), 82);
  EXPECT_EQ(w.GetPaneBottom(1), 501);
}

TEST_F(KLineGeometryTest, PercentAndLogAxesAndTheirInverse) {
  Shape(w, 800, 600, {0});
  SetBars(w.m_kline, {50, 52, 55});
  KLinePane& main = *w.m_panes[0];
  main.minimum = -20, main.maximum = 20;
  w.m_nCoordinateType = klinetype::kCoordPercent;
  EXPECT_DOUBLE_EQ(w.ValueToAxis(50, FALSE, -1), 0.0);
  EXPECT_NEAR(w.ValueToAxis(55, FALSE, -1), 10.0, 1e-5);
  EXPECT_DOUBLE_EQ(w.ValueToAxis(55, TRUE, -1), 55.0);  // raw
  EXPECT_NEAR(w.YToValue(w.AxisToY(float(w.ValueToAxis(55, FALSE, -1)), 0), 0), 55.0f, 1e-3);
  // Sub-panes always read plain values.
  Shape(w, 800, 600, {0, 1});
  w.m_panes[1]->minimum = 0, w.m_panes[1]->maximum = 10;
  EXPECT_NEAR(w.YToValue(w.AxisToY(4, 1), 1), 4.0f, 1e-4);

  w.m_nCoordinateType = klinetype::kCoordLog;
  main.minimum = 1, main.maximum = 3;
  EXPECT_DOUBLE_EQ(w.ValueToAxis(100, FALSE, -1), 2.0);
  EXPECT_NEAR(w.YToValue(w.AxisToY(2, 0), 0), 100.0f, 1e-2);
  // Values that have no place on the axis are not drawn.
  for (float v : {0.0f, -5.0f, NoValueSentinel(), kNoValue()}) {
    EXPECT_FALSE(IsDrawable(w.ValueToAxis(v, FALSE, -1))) << v;
    EXPECT_FALSE(IsDrawable(w.AxisToY(float(w.ValueToAxis(v, FALSE, -1)), 0))) << v;
  }
  w.m_nCoordinateType = klinetype::kCoordPrice;
  EXPECT_FALSE(IsDrawable(w.AxisToY(NoValueSentinel(), 0)));
}

TEST_F(KLineGeometryTest, PercentModeWithAZeroReferenceShowsRawValues) {
  Shape(w, 800, 600, {0});
  SetBars(w.m_kline, {0, 52, 55});
  w.m_nCoordinateType = klinetype::kCoordPercent;
  EXPECT_DOUBLE_EQ(w.ValueToAxis(55, FALSE, -1), 55.0);
  w.m_panes[0]->minimum = 0, w.m_panes[0]->maximum = 100;
  EXPECT_NEAR(w.YToValue(w.AxisToY(55, 0), 0), 55.0f, 1e-3);
}

TEST_F(KLineGeometryTest, OverlayReferenceIsTheOpenOfTheMatchingBar) {
  Shape(w, 800, 600, {0});
  w.m_nCoordinateType = klinetype::kCoordPercent;
  const std::uint32_t day = 86400, t0 = 1704067200u;  // 2024-01-01
  struct Row {
    int period;
    std::uint32_t overlayFirst;  // time of the overlay's first bar
    std::uint32_t overlayStep;
    std::initializer_list<float> overlayOpens;
    float reference;
  };
  const Row rows[] = {
      // Same days: the bar of the first main bar.
      {5, t0, day, {20, 21, 22}, 20},
      // The overlay starts a day later: the next main bar that has one.
      {5, t0 + day, day, {30, 31, 32}, 30},
      // The overlay ends before the main bars begin: its last examined bar.
      {5, t0 - 5 * day, day, {40, 41}, 41},
      // Month bars stamped on another day of the same month belong together.
      {7, t0 + 9 * day, 31 * day, {50, 51}, 50},
  };
  for (const Row& row : rows) {
    w.m_nPeriod = row.period;
    SetBars(w.m_kline, {10, 11, 12}, row.period == 7 ? t0 + 14 * day : t0, row.period == 7 ? 31 * day : day);
    w.m_overlays.clear();
    auto overlay = std::make_unique<OverlayEntry>();
    SetBars(overlay->series, row.overlayOpens, row.overlayFirst, row.overlayStep);
    w.m_overlays.push_back(std::move(overlay));
    // 10 % above the reference reads 10.
    EXPECT_NEAR(w.ValueToAxis(row.reference * 1.1f, FALSE, 0), 10.0, 1e-4) << row.period << " " << row.reference;
  }
}

TEST_F(KLineGeometryTest, BarTimesCompareByCalendarForMonthAndYearBars) {
  const std::uint32_t jan2 = 1704153600u, jan30 = 1706572800u, feb2 = 1706832000u, mar1 = 1709251200u;
  struct Row {
    int period;
    std::uint32_t a, b;
    int result;
  };
  const Row rows[] = {
      {5, jan2, jan30, -1}, {5, jan30, jan30, 0}, {7, jan2, jan30, 0}, {7, feb2, jan30, 1},
      {8, mar1, jan2, 0},   {8, jan2 - 86400 * 10, jan2, -1}, {35, feb2, jan2, 1},
  };
  for (const Row& row : rows) {
    w.m_nPeriod = row.period;
    EXPECT_EQ(w.CompareBarTimes(row.a, row.b), row.result) << row.period << " " << row.a << " " << row.b;
  }
}

TEST_F(KLineGeometryTest, RoundNearIntKSnapsWithinAHundredth) {
  struct Row {
    float f;
    int result;
  };
  const Row rows[] = {{2.995f, 3}, {2.98f, 2}, {-2.995f, -3}, {-2.98f, -2}, {0.0f, 0}, {7.0f, 7},
                      {kNoValue(), 0}, {std::numeric_limits<float>::infinity(), 0}, {5.0e9f, int(2.0e9f)}};
  for (const Row& row : rows) EXPECT_EQ(RoundNearIntK(row.f), row.result) << row.f;
}

TEST_F(KLineGeometryTest, MainPaneRangeFromBarsIndicatorsAndOverlays) {
  Shape(w, 800, 600, {0});
  w.m_nDigits = 2;
  SetBars(w.m_kline, {100, 110, 120});
  w.m_kline.minLow = 99.123f;
  w.m_kline.maxHigh = 120.301f;
  struct Row {
    const char* what;
    int coordinate;
    double setMin, setMax;
    int style;
    bool overlay;
    double minimum, maximum;
  };
  const Row rows[] = {
      {"bars only", 0, 0, 0, -1, false, 99.12, 120.31},
      {"an indicator widens", 0, 90, 130, 0, false, 90, 130},
      {"a stick style pulls 0 in", 0, 100, 105, 1, false, 0, 120.31},
      {"line stick", 0, 100, 105, 4, false, 0, 120.31},
      {"colour stick", 0, 100, 105, 6, false, 0, 120.31},
      {"other styles keep the bars", 0, 100, 105, 2, false, 99.12, 120.31},
      {"log mode leaves the stick zero out", 2, 100, 105, 1, false, 1.99, 2.09},
      {"overlays replace the indicators", 0, 10, 500, 0, true, 99.12, 200},
  };
  for (const Row& row : rows) {
    w.m_nCoordinateType = row.coordinate;
    w.m_mainSets.clear();
    w.m_overlays.clear();
    if (row.style >= 0) {
      auto set = std::make_unique<IndicatorResultSet>();
      set->valid = 1;
      set->lineCount = 1;
      set->lines[0].style = row.style;
      set->minimum = row.setMin;
      set->maximum = row.setMax;
      w.m_mainSets.push_back(std::move(set));
    }
    if (row.overlay) {
      auto overlay = std::make_unique<OverlayEntry>();
      SetBars(overlay->series, {150, 160});
      overlay->series.minLow = 150;
      overlay->series.maxHigh = 200;
      w.m_overlays.push_back(std::move(overlay));
    }
    w.RescalePane(0);
    EXPECT_NEAR(w.m_panes[0]->minimum, row.minimum, 1e-4) << row.what;
    EXPECT_NEAR(w.m_panes[0]->maximum, row.maximum, 1e-4) << row.what;
  }
}

TEST_F(KLineGeometryTest, SubPaneRangeFromTheSetLevelsAndVolumes) {
  Shape(w, 800, 600, {0, 1});
  w.m_nDigits = 2;
  SetBars(w.m_kline, {100, 110});
  w.m_kline.maxVolume = 5000;
  w.m_kline.maxAmount = 7.5e6f;
  CFormularContent& levels = store.AddFormula(u"MYLEVELS");
  levels.hLines = {-5, 12, 30, -1e21f, 99, 0, 0, 0};
  CFormularContent& eight = store.AddFormula(u"SEVENLEVELS");
  eight.hLines = {1, 2, 3, 4, 5, 6, 70, 800};  // only seven are read
  store.AddFormula(u"NOLEVELS").hLines = {-2e21f, 0, 0, 0, 0, 0, 0, 0};
  struct Row {
    const char16_t* name;
    bool lines;
    double setMin, setMax;
    int style;
    double minimum, maximum;
  };
  const Row rows[] = {
      {u"KDJ", true, 20.5, 80.5, 0, 0, 100},         // the record's fixed levels
      {u"MYLEVELS", true, 0, 10, 0, -5, 30},         // the formula's levels, up to the end mark
      {u"SEVENLEVELS", true, 2, 3, 0, 1, 70},
      {u"NOLEVELS", true, 3, 4, 0, 3, 4},
      {u"NOLEVELS", true, 3, 4, 1, 0, 4},            // a stick line pulls 0 in
      {u"DDI", true, -1.234, 1.231, 0, -1.24, 1.24},  // axis decimals 2 of the record
      {u"CCI", true, -12.5, 130.2, 0, -13, 131},      // axis decimals 0
      {u"VOL", false, 0, 0, 0, 0, 5000},
      {u"AMOUNT", false, 0, 0, 0, 0, 7.5e6},
      {u"NOLEVELS", false, 0, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    IndicatorResultSet& set = *w.m_subSets[0];
    set.Clear();
    set.name = row.name;
    set.valid = row.lines ? 1 : 0;
    set.lineCount = row.lines ? 1 : 0;
    set.lines[0].style = row.style;
    set.minimum = row.setMin;
    set.maximum = row.setMax;
    w.RescalePane(1);
    EXPECT_NEAR(w.m_panes[1]->minimum, row.minimum, 1e-3) << CString(row.name).ToUtf8() << " " << row.style;
    EXPECT_NEAR(w.m_panes[1]->maximum, row.maximum, 1e-3) << CString(row.name).ToUtf8() << " " << row.style;
  }
}

TEST_F(KLineGeometryTest, RangeRoundingSnapsWithinAHundredthOfTheDecimalStep) {
  Shape(w, 800, 600, {0});
  SetBars(w.m_kline, {1, 2});
  struct Row {
    int digits;
    float low, high;
    double minimum, maximum;
  };
  const Row rows[] = {
      {2, 1.234f, 1.236f, 1.23, 1.24},
      {2, -1.234f, -1.231f, -1.24, -1.23},
      {2, 1.2300001f, 1.2399999f, 1.23, 1.24},
      {2, 1.23995f, 1.24004f, 1.24, 1.24},  // remainders within 0.01 of a whole step snap to it
      {0, 12.5f, 130.2f, 12, 131},
      {3, 0.1234f, 0.5678f, 0.123, 0.568},
  };
  for (const Row& row : rows) {
    w.m_nDigits = row.digits;
    w.m_kline.minLow = row.low;
    w.m_kline.maxHigh = row.high;
    w.RescalePane(0);
    EXPECT_NEAR(w.m_panes[0]->minimum, row.minimum, 1e-5) << row.low;
    EXPECT_NEAR(w.m_panes[0]->maximum, row.maximum, 1e-5) << row.high;
  }
}

TEST_F(KLineGeometryTest, MainPaneGridRowsOf30PixelsWithoutDividingByZero) {
  Shape(w, 800, 600, {0});
  w.m_nDigits = 0;
  SetBars(w.m_kline, {100, 200});
  struct Row {
    int height;
    float low, high;
    int count;
    double first, step;
  };
  const Row rows[] = {
      {300, 100, 200, 9, 100, 12.5},
      {91, 100, 190, 3, 90, 45},  // the first row is the step's multiple nearest below
      {50, 100, 200, 2, 100, 100},  // under 61 rows: one grid step all the same
      {34, 100, 200, 2, 100, 100},
      {300, 150, 150, 1, 150, 0},   // a flat range: one row at the minimum
  };
  for (const Row& row : rows) {
    w.m_panes[0]->height = row.height;
    w.m_kline.minLow = row.low;
    w.m_kline.maxHigh = row.high;
    w.RescalePane(0);
    const KLinePane& p = *w.m_panes[0];
    EXPECT_EQ(p.gridCount, row.count) << row.height;
    EXPECT_DOUBLE_EQ(p.firstGrid, row.first) << row.height;
    EXPECT_DOUBLE_EQ(p.gridStep, row.step) << row.height;
  }
}

TEST_F(KLineGeometryTest, PaneDigitsByAxisModeAndIndicatorRecord) {
  w.m_nDigits = 5;
  struct Row {
    int pane;
    int coordinate;
    const char16_t* name;
    BOOL alt;
    int digits;
  };
  const Row rows[] = {
      {0, 0, u"", FALSE, 5}, {0, 2, u"", FALSE, 5}, {0, 1, u"", FALSE, 2},
      {1, 0, u"DDI", TRUE, 2}, {1, 0, u"DDI", FALSE, 4}, {2, 0, u"MACD", FALSE, 5},
      {3, 0, u"UNLISTED", TRUE, 5}, {4, 1, u"CCI", TRUE, 0}, {5, 0, u"", FALSE, 0},
  };
  for (const Row& row : rows) {
    w.m_nCoordinateType = row.coordinate;
    if (row.pane >= 1 && row.pane <= 4) w.m_subSets[std::size_t(row.pane - 1)]->name = row.name;
    EXPECT_EQ(w.GetPaneDigits(row.pane, row.alt), row.digits) << row.pane << " " << CString(row.name).ToUtf8();
  }
}

TEST_F(KLineGeometryTest, HitTestTellsAxisTitleMarginAndPlotApart) {
  Shape(w, 800, 600, {0, 1, 2});  // pane 0 rows 0-378, pane 1 rows 395-488, pane 2 rows 490-583
  struct Row {
    int x, y;
    BOOL hit;
    int pane, part;
  };
  const Row rows[] = {
      {-1, 100, FALSE, 0, 0},  {800, 100, FALSE, 0, 0}, {745, 100, TRUE, 0, 0},  {100, 5, TRUE, 0, 1},
      {100, 15, TRUE, 0, 2},   {100, 22, TRUE, 0, 3},   {100, 369, TRUE, 0, 3}, {100, 370, TRUE, 0, 2},
      {100, 395, TRUE, 1, 1},  {100, 408, TRUE, 1, 2},  {100, 416, TRUE, 1, 2}, {100, 417, TRUE, 1, 3},
      {100, 483, TRUE, 1, 3},  {100, 484, TRUE, 1, 2},  {739, 420, FALSE, 0, 0}, {100, 385, FALSE, 0, 0}, {100, 590, FALSE, 0, 0},
  };
  for (const Row& row : rows) {
    int pane = -9, part = -9;
    EXPECT_EQ(w.HitTest(row.x, row.y, &pane, &part), row.hit) << row.x << "," << row.y;
    if (row.hit) {
      EXPECT_EQ(pane, row.pane) << row.x << "," << row.y;
      EXPECT_EQ(part, row.part) << row.x << "," << row.y;
    }
  }
}

}  // namespace
