// The extended functions 8400-8465: values, ranges, the zig-zag family, dates and the drawing data.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

#include "FormulaFunctionTestSupport.h"
#include "formula/FormulaFunctionSupport.h"
#include "formula/FormulaTime.h"

namespace {

// Values from the line's begin to its end.
std::vector<double> ValuesOf(const LineCopy& line) {
  return {line.values.begin() + line.begin, line.values.begin() + line.end + 1};
}

TEST(ExtendedFunctions, ValuesAndRanges) {
  const struct {
    std::vector<double> closes;
    const char16_t* text;
    int code, begin = 0;
    std::vector<double> values{};  // from `begin` to the last bar
  } kCases[] = {
      {{1, 2, 3}, u"A:BARSLAST(C>1000);", 800},
      {{1, 2, 3, 4, 5}, u"A:BARSLAST(C=2 OR C=4);", 0, 1, {0, 1, 0, 1}},
      {{1, 2, 3, 4, 5}, u"A:BARSCOUNT(C>2);", 0, 2, {1, 2, 3}},
      {{1, 2, 3, 4, 5}, u"A:BARSCOUNT(C>9);", 800},
      {{1, 2, 3, 4, 5}, u"A:BARSSINCE(C>2);", 0, 2, {0, 1, 2}},
      {{1, 2, 3, 4, 5}, u"A:BARSSINCE(C>9);", 0, 0, {0, 1, 2, 3, 4}},
      {{3, 1, 4, 1, 5}, u"A:REFLAST(C,0);", 0, 0, {5, 5, 5, 5, 5}},
      {{3, 1, 4, 1, 5}, u"A:REFLAST(C,1);", 0, 0, {1, 1, 1, 1, 1}},
      {{3, 1, 4, 1, 5}, u"A:REFLAST(C,-3);", 0, 0, {5, 5, 5, 5, 5}},  // never past the last bar
      {{3, 1, 4, 1, 5}, u"A:REFBEGIN(C,0);", 0, 0, {3, 3, 3, 3, 3}},
      {{3, 1, 4, 1, 5}, u"A:REFBEGIN(C,2);", 0, 0, {4, 4, 4, 4, 4}},
      {{1, 2}, u"A:RGB(255,0,0);", 0, 0, {255, 255}},
      {{1, 2}, u"A:RGB(0,0,255);", 0, 0, {16711680, 16711680}},
      {{1, 2}, u"A:RGB(0,255,0);", 0, 0, {65280, 65280}},
      {{1}, u"A:RANGE(5,5,6);", 0, 0, {1}},
      {{1}, u"A:RANGE(5,6,7);", 0, 0, {0}},
      {{1}, u"A:BETWEEN(5,6,4);", 0, 0, {1}},
      {{1}, u"A:BETWEEN(3,6,4);", 0, 0, {0}},
      {{1, 1, 1, 1}, u"A:FILTER(C,2);", 0, 0, {1, 0, 0, 1}},
      {{1, 1, 1, 1}, u"A:FILTER(C,0);", 0, 0, {1, 1, 1, 1}},  // N below 1 skips nothing
      {{2, 4, 6, 8}, u"A:DMA(C,0.5);", 0, 1, {4, 5, 6.5}},
      {{2, 4, 6, 8}, u"A:DMA(C,2);", 0, 1, {4, 6, 8}},  // the weight is capped at 1
      {{1.75, -1.75, 3}, u"A:INTPART(C);", 0, 0, {1, -1, 3}},
      {{1.75, -1.75, 3}, u"A:CEILING(C);", 0, 0, {2, -1, 3}},
      {{1.75, -1.75, 3}, u"A:FLOOR(C);", 0, 0, {1, -2, 3}},
      {{0, 1}, u"A:COS(C-C);", 0, 0, {1, 1}},
      {{2, -2}, u"A:ASIN(C);", 0, 0, {double(float(M_PI / 2)), double(float(-M_PI / 2))}},
      {{2, -2}, u"A:ACOS(C);", 0, 0, {0, double(float(M_PI))}},
      {{1, 2, 3, 2, 3, 4, 5}, u"A:UPWARD(C,2);", 0, 0, {0, 0, 1, 0, 0, 1, 1}},
      {{3, 2, 1, 2, 1}, u"A:DOWNWARD(C,1);", 0, 0, {0, 1, 1, 0, 1}},
      {{1, 4, 1, 1, 4, 4}, u"A:LONGCROSS(C,3,2);", 0, 0, {0, 0, 0, 0, 1, 0}},
      {{1, 4, 1, 1, 4, 4}, u"A:SLOWUPCROSS(2,C,3);", 0, 0, {0, 0, 0, 0, 1, 0}},
      {{4, 1, 4, 4, 4, 1}, u"A:SLOWDOWNCROSS(2,C,3);", 0, 0, {0, 0, 0, 0, 0, 1}},
      {{1, 0, 1}, u"A:SELFADD(1,2,C);", 0, 0, {201, 201, 403}},
      {{2, 1}, u"A:SELFADD(1,2,C);", 0, 0, {100, 201}},
      {{5, 1, 3, 2, 4}, u"A:VALUEAVERAGE(C,1,0.5);", 0, 0, {3, 3, 3, 3, 3}},
      {{1, 3, 2, 4, 5}, u"A:POLYLINEVALUE(C>2,C,1);", 0, 2, {3, 3, 4}},
      {{1, 3, 2, 4, 5}, u"A:POLYLINETIME(C>2,C,2);", 0, 4, {1}},
      {{1, 3, 2, 4, 5}, u"A:POLYLINETIME(C>2,C,1);", 0, 2, {1, 0, 0}},
      {{1, 3, 2}, u"A:TOWERVALUE(1);", 0, 1, {3, 3}},
      {{1, 3, 2}, u"A:TOWERVALUE(3);", 0, 1, {1, 2}},
      {{1, 3, 2}, u"A:TOWERVALUE(5);", 800},
      {{1, 3, 2}, u"A:TOWERVALUE(0);", 800},
      {{0, 1, 4, 9, 16}, u"A:SLOPE(C,3);", 0, 2, {2, 4, 6}},
      {{0, 1, 4, 9, 16}, u"A:FORCAST(C,3);", 0, 2, {11.0 / 3, 26.0 / 3, 47.0 / 3}},
      {{0, 1, 4, 9, 16}, u"A:SLOPE(C,1);", 0, 0, {0, 0, 0, 0, 0}},  // one bar fits no slope
      {{0, 1, 4, 9, 16}, u"A:FORCAST(C,1);", 0, 0, {0, 1, 4, 9, 16}},
      {{5, 7, 7, 6, 7, 3}, u"A:HHVBARS(C,0);", 0, 0, {0, 0, 1, 2, 3, 4}},  // the earliest high wins
      {{5, 7, 7, 6, 7, 3}, u"A:HHVBARS(C,3);", 0, 2, {0, 2, 0, 1}},         // the current bar wins
      {{5, 3, 3, 4, 3, 9}, u"A:LLVBARS(C,0);", 0, 0, {0, 0, 1, 2, 3, 4}},
      {{5, 3, 3, 4, 3, 9}, u"A:LLVBARS(C,3);", 0, 2, {0, 2, 0, 1}},
      {{1, 2, 3, 9, 1, 1, 7, 1}, u"A:BACKSET(C>5,3);", 0, 0, {0, 1, 1, 1, 1, 1, 1, 0}},
      {{9, 1, 1}, u"A:BACKSET(C>5,3);", 0, 0, {1, 0, 0}},  // nothing before the first bar
      {{1, 2, 3, 4, 5, 6, 7, 8}, u"A:BACKSET2(C,2);", 0, 3, {6, 7, 8, 8, 8}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(CString(c.text).ToUtf8());
    const RunOutcome run = RunFormulaText(c.text, BarsOfCloses(c.closes));
    ASSERT_EQ(run.code, c.code);
    if (c.code != 0) continue;
    EXPECT_EQ(run[0].begin, c.begin);
    EXPECT_EQ(run[0].end, int(c.closes.size()) - 1);
    const auto values = ValuesOf(run[0]);
    ASSERT_EQ(values.size(), c.values.size());
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], c.values[i], 1e-12) << i;
  }
}

// BACKSET marks the series as written before the bar it evaluates; so does BACKSET2 when it
// reaches back.
TEST(ExtendedFunctions, BacksetFlag) {
  const auto bars = BarsOfCloses({1, 2, 3, 9, 1, 1, 7, 1});
  const RunOutcome run = RunFormulaText(u"A:BACKSET(C>5,3);B:BACKSET2(C,2);D:BACKSET2(C,0);E:C;", bars);
  ASSERT_EQ(run.code, 0);
  EXPECT_EQ(run[0].backset, 1);
  EXPECT_EQ(run[1].backset, 1);
  EXPECT_EQ(run[2].backset, 0);
  EXPECT_EQ(run[3].backset, 0);
}

TEST(ExtendedFunctions, FunctionsWithoutSourceGiveZerosOverEveryBar) {
  const auto bars = BarsOfCloses({1, 2, 3});
  const RunOutcome run = RunFormulaText(
      u"A:ZIG2(C,5);B:FLOATPERCENT(C);D:FLOATTYPE(C);E:FLOATCOMMERCE(C,1,2);F:FLOATCOMMERCETYPE(C,1,2);"
      u"G:WINNER(C);K:COST(C);M:EXTDATA(1);",
      bars);
  ASSERT_EQ(run.code, 0);
  ASSERT_EQ(run.lines.size(), 8u);
  for (const LineCopy& line : run.lines) {
    EXPECT_EQ(line.begin, 0) << line.lineName.ToUtf8();
    EXPECT_EQ(line.end, 2);
    EXPECT_EQ(ValuesOf(line), std::vector<double>(3, 0.0)) << line.lineName.ToUtf8();
  }
}

// A zig-zag of twenty closes with a 10 per cent threshold. Its turning points, worked out by hand:
// bar 0 (the first); bar 2 (110), confirmed at bar 4 where 98 lies 12% below it; bar 6 (92),
// confirmed at bar 8 (103 is 10.7% above it); bar 10 (112), confirmed at bar 12 (100); bar 15 (96),
// confirmed at bar 17 (107); and the last bar (105). Peaks are the feet above the next one (bars 2
// and 10), troughs those below it (bars 0, 6 and 15); the last foot closes both lists.
const std::vector<double> kZigZag = {100, 105, 110, 104, 98, 95, 92, 97, 103, 108,
                                     112, 106, 100, 97, 99, 96, 101, 107, 110, 105};

TEST(ExtendedFunctions, ZigFeetOfTheFixture) {
  TestSeries x(kZigZag);
  const std::vector<ValueFoot> feet = FindZigFeet(x.series, 10, 19);
  const std::vector<std::pair<int, float>> want = {{0, 100}, {2, 110}, {6, 92}, {10, 112}, {15, 96}, {19, 105}};
  ASSERT_EQ(feet.size(), want.size());
  for (std::size_t k = 0; k < want.size(); ++k) {
    EXPECT_EQ(feet[k].index, want[k].first) << k;
    EXPECT_EQ(feet[k].value, want[k].second) << k;
  }
  // A value of 0 tests no turn (it would divide by 0); a first value of 0 searches nothing.
  TestSeries withZero({10, 0, 12, 5, 20});
  for (const ValueFoot& f : FindZigFeet(withZero.series, 10, 4)) EXPECT_TRUE(std::isfinite(f.value));
  TestSeries startsAtZero({0, 5, 1, 9});
  const auto none = FindZigFeet(startsAtZero.series, 10, 3);
  ASSERT_EQ(none.size(), 2u);
  EXPECT_EQ(none[1].index, 3);
}

TEST(ExtendedFunctions, PeaksAndTroughsBeforeEachBar) {
  const auto bars = BarsOfCloses(kZigZag);
  struct Segment {
    int from, to;
    double value, step;  // the value at `from`, and its change per bar
  };
  const struct {
    const char16_t* text;
    int code, begin = 0;
    std::vector<Segment> segments{};
  } kCases[] = {
      {u"A:PEAK2(C,10,1);", 0, 3, {{3, 10, 110, 0}, {11, 19, 112, 0}}},
      {u"A:PEAKBARS2(C,10,1);", 0, 3, {{3, 10, 1, 1}, {11, 19, 1, 1}}},
      {u"A:PEAK2(C,10,2);", 0, 11, {{11, 19, 110, 0}}},
      {u"A:PEAKBARS2(C,10,2);", 0, 11, {{11, 19, 9, 1}}},
      {u"A:TROUGH2(C,10,1);", 0, 1, {{1, 6, 100, 0}, {7, 15, 92, 0}, {16, 19, 96, 0}}},
      {u"A:TROUGHBARS2(C,10,1);", 0, 1, {{1, 6, 1, 1}, {7, 15, 1, 1}, {16, 19, 1, 1}}},
      {u"A:TROUGH2(C,10,2);", 0, 7, {{7, 15, 100, 0}, {16, 19, 92, 0}}},
      {u"A:TROUGHBARS2(C,10,2);", 0, 7, {{7, 15, 7, 1}, {16, 19, 10, 1}}},
      // The price forms select the close with K = 3.
      {u"A:PEAK(3,10,1);", 0, 3, {{3, 10, 110, 0}, {11, 19, 112, 0}}},
      {u"A:TROUGHBARS(3,10,2);", 0, 7, {{7, 15, 7, 1}, {16, 19, 10, 1}}},
      // The third peak is the last bar: no bar follows it.
      {u"A:PEAK2(C,10,3);", 800},
      // More than the peaks kept, or none: nothing is computed.
      {u"A:PEAK2(C,10,4);", 0, 0, {{0, 19, 0, 0}}},
      {u"A:TROUGH2(C,10,0);", 0, 0, {{0, 19, 0, 0}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(CString(c.text).ToUtf8());
    const RunOutcome run = RunFormulaText(c.text, bars);
    ASSERT_EQ(run.code, c.code);
    if (c.code != 0) continue;
    EXPECT_EQ(run[0].begin, c.begin);
    EXPECT_EQ(run[0].end, 19);
    for (const Segment& s : c.segments)
      for (int i = s.from; i <= s.to; ++i) EXPECT_EQ(run[0][i], s.value + s.step * (i - s.from)) << i;
  }
}

// ZIG joins the turning points with straight lines; the last turn joins the second-to-last bar,
// where its result ends.
TEST(ExtendedFunctions, ZigDrawsBetweenItsTurnsToTheSecondToLastBar) {
  const RunOutcome run = RunFormulaText(u"Z:ZIG(3,10);", BarsOfCloses(kZigZag));
  ASSERT_EQ(run.code, 0);
  EXPECT_EQ(run[0].begin, 0);
  EXPECT_EQ(run[0].end, 18);
  const struct {
    int bar;
    double value;
  } kPoints[] = {{0, 100}, {1, 105}, {2, 110}, {4, 101}, {6, 92}, {8, 102}, {10, 112}, {15, 96}, {16, 96 + 14.0 / 3}, {18, 110}};
  for (const auto& p : kPoints) EXPECT_NEAR(run[0][p.bar], p.value, 1e-12) << p.bar;
}

TEST(ExtendedFunctions, ValueDayFindsTheFirstBarAtOrAfterAMoment) {
  SetFormulaTimeZoneHours(0);
  std::vector<double> closes(20);
  std::iota(closes.begin(), closes.end(), 1.0);
  const auto days = BarsOfCloses(closes);             // from 2024-03-01, one a day
  const auto halfHours = BarsOfCloses(closes, 1800);  // from 2024-03-01 00:00, one every 30 minutes
  const struct {
    const char16_t* text;
    const std::vector<KLineBar>* bars;
    int period;
    double value;
  } kCases[] = {
      {u"A:VALUEDAY(20240305,0,C);", &days, 5, 5},  // a date with a one-digit month and day
      {u"A:VALUEDAY(202403,50000,C);", &days, 5, 5},
      {u"A:VALUEDAY(20240305,930,C);", &days, 6, 5},  // longer periods compare the date only
      {u"A:VALUEDAY(20240301,930,C);", &halfHours, 35, 20},
      {u"A:VALUEDAY(202403,10930,C);", &halfHours, 35, 20},
      {u"A:VALUEDAY(20240301,0,C);", &halfHours, 35, 1},
      {u"A:VALUEDAY(20990101,0,C);", &days, 5, 20},  // no bar matches: the last close
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(CString(c.text).ToUtf8());
    const RunOutcome run = RunFormulaText(c.text, *c.bars, c.period);
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(run[0].begin, 0);
    EXPECT_EQ(ValuesOf(run[0]), std::vector<double>(20, c.value));
  }
}

// BEELINE's line runs through (a, P1) and (a + K, P2); a is 0 for a valid date and time, else -1.
TEST(ExtendedFunctions, StraightLinesAnchorOnAValidDate) {
  const auto bars = BarsOfCloses({10, 20, 30, 40, 50, 60});
  const struct {
    const char16_t* text;
    double atBar0, atBar2;
  } kCases[] = {
      {u"A:BEELINE(202403,51030,C,4,14);", 10, 12},
      {u"A:BEELINE(197001,51030,C,4,14);", 11, 13},  // a year before 1980
      {u"A:BEELINE(202403,401030,C,4,14);", 11, 13},  // day 40
      {u"A:BEELINE(202403,51075,C,4,14);", 11, 13},  // minute 75
      {u"A:RADIAL(202403,51030,C,4,14);", 10, 12},
      {u"A:WIREBAR(202403,51030,C,0,14);", 14, 14},  // K = 0: flat at P2
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(CString(c.text).ToUtf8());
    const RunOutcome run = RunFormulaText(c.text, bars);
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(run[0].begin, 0);
    EXPECT_DOUBLE_EQ(run[0][0], c.atBar0);
    EXPECT_DOUBLE_EQ(run[0][2], c.atBar2);
  }
}

TEST(ExtendedFunctions, DrawingFunctionsCarryTheirPointsAndNames) {
  // Bars 0, 2 and 3 close above their open, 1 and 4 below, 5 level.
  const auto bars = MakeBars({{10, 12, 9, 11},
                              {11, 12, 9, 10},
                              {10, 13, 9, 12},
                              {12, 13, 11, 12.5},
                              {12.5, 13, 10, 11},
                              {11, 12, 10, 11}});
  const RunOutcome run = RunFormulaText(
      u"A:DRAWLINE(C>O,H,C<O,L,2);B:POLYLINE(C>O,C);D:STICKLINE(C>O,H,L,0.8,1);E:DRAWICON(C>O,H,7);"
      u"F:DRAWTEXT(C>O,L,'up');G:PARTLINE(C,C>O,RGB(255,0,0),C<O,RGB(0,0,255));"
      u"K:DRAWLINE(C>O,H,C>100,L,2);M:STICKLINE(C>O,H,L,2,10);",
      bars);
  ASSERT_EQ(run.code, 0);
  using Points = std::vector<std::pair<int, double>>;
  auto points = [](const LineCopy& line) {
    Points p;
    for (const LooseValue& v : line.points) p.emplace_back(v.index, v.value);
    return p;
  };
  const struct {
    int line, kind;
    const char16_t* name;
    Points points;
    double valueAt1;
  } kCases[] = {
      {0, 1, u"2", {{0, 12}, {1, 9}, {2, 13}, {4, 10}}, 12},  // segments from C>O to the next C<O
      {1, 2, u"", {{0, 11}, {2, 12}, {3, 12.5}}, 10},
      {2, 3, u"0.80 1", {{0, 12}, {2, 13}, {3, 13}}, 9},
      {3, 4, u"7", {{0, 12}, {2, 13}, {3, 13}}, 12},
      {4, 5, u"up", {{0, 9}, {2, 9}, {3, 11}}, 9},
      {5, 7, u"", {{0, 11}, {1, 10}, {1, 10}, {2, 12}, {2, 12}, {3, 12.5}, {3, 12.5}, {4, 11}}, 10},
      {6, 1, u"2", {}, 12},  // a segment that never closes draws nothing
      {7, 3, u"2.00 0", {{0, 12}, {2, 13}, {3, 13}}, 9},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const LineCopy& line = run[c.line];
    EXPECT_EQ(line.kind, c.kind);
    EXPECT_EQ(line.name, CString(c.name));
    EXPECT_EQ(points(line), c.points);
    EXPECT_EQ(line[1], c.valueAt1);
    EXPECT_EQ(line.end, 5);
  }
  EXPECT_EQ(run[2].hollow, 1);
  EXPECT_EQ(run[7].hollow, 0);
  ASSERT_EQ(run[2].stickWidths.size(), 6u);
  EXPECT_EQ(run[2].stickWidths[4], 0.8f);
  EXPECT_EQ(run[5].begin, 1);
  EXPECT_EQ(run[5].partColours, (std::vector<std::int32_t>{0, 0xFF0000, 0xFF, 0xFF, 0xFF0000, 0}));
}

// The distributions spread the volume of the bars of a window ending at the last bar over their
// low-high ranges, on 100 price buckets from the window's lowest low to its highest high.
TEST(ExtendedFunctions, DistributionsSpreadTheVolumeOverPriceBuckets) {
  const auto bars = MakeBars({{10, 12, 9, 11, 100},
                              {11, 13, 10, 12, 200},
                              {12, 14, 11, 13, 300},
                              {13, 15, 12, 14, 400},
                              {14, 16, 13, 15, 500}});
  const RunOutcome run =
      RunFormulaText(u"A:DEPLOYREF(VOL,L,H,3);B:DEPLOYSUM(VOL,0);D:DEPLOYWIN(VOL,0,1000,0);", bars);
  ASSERT_EQ(run.code, 0);
  const struct {
    int line;
    float lowest, height;
    double total;
  } kCases[] = {
      {0, 11, 0.05f, 1200},
      {1, 9, 0.07f, 1500},
      {2, 9, 0.07f, 848.8},  // each bar keeps 1 - VOL/1000 of the volume before it
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    const LineCopy& line = run[c.line];
    EXPECT_EQ(line.kind, 6);
    EXPECT_EQ(line.begin, 0);
    ASSERT_EQ(line.buckets.size(), std::size_t(ARRAY_Right_Box::kFirstVolume + ARRAY_Right_Box::kPriceBuckets));
    EXPECT_EQ(line.buckets[ARRAY_Right_Box::kLowestPrice], c.lowest);
    EXPECT_FLOAT_EQ(line.buckets[ARRAY_Right_Box::kBucketHeight], c.height);
    const double total = std::accumulate(line.buckets.begin() + ARRAY_Right_Box::kFirstVolume, line.buckets.end(), 0.0);
    EXPECT_NEAR(total, c.total, 1e-3);
  }
  // DEPLOYREF: bar 2 spreads 300 over 60 buckets from 11; bar 4 500 over the top 60.
  EXPECT_NEAR(run[0].buckets[ARRAY_Right_Box::kFirstVolume], 5, 1e-3);
  EXPECT_NEAR(run[0].buckets.back(), 500.0 / 60, 1e-3);
}

}  // namespace
