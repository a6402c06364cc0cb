// The built-in functions 8001-8053: ranges, values, length rules and error codes.
#include <gtest/gtest.h>

#include <cmath>

#include "FormulaFunctionTestSupport.h"
#include "formula/FormulaFunctionSupport.h"

namespace {

// 100 bars: close i + 1; the open half a point below the close on even bars and above it on odd
// ones; high and low one point outside the body.
std::vector<KLineBar> HundredBars() {
  std::vector<TestBar> prices;
  for (int i = 0; i < 100; ++i) {
    const double c = i + 1, o = i % 2 == 0 ? c - 0.5 : c + 0.5;
    prices.push_back({o, std::max(o, c) + 1, std::min(o, c) - 1, c});
  }
  return MakeBars(prices);
}

TEST(BuiltinFunctions, RangesValuesAndCodes) {
  const auto bars = HundredBars();
  const struct {
    const char16_t* text;
    int code;
    int begin = 0, end = 0;  // of line A (a failing case leaves them out)
    int bar = 0;
    double value = 0;  // at `bar`
  } kCases[] = {
      {u"A:MA(C,5);", 0, 4, 99, 4, 3},
      {u"A:MA(C,0);", 40},
      {u"A:REF(C,1);", 0, 1, 99, 1, 1},
      {u"A:REF(C,0);", 39},
      {u"A:SUM(C,0);", 0, 0, 99, 99, 5050},
      {u"A:SUM(C,3);", 0, 2, 99, 2, 6},
      {u"A:SUM(C,-1);", 43},
      {u"A:COUNT(C>O,0);", 0, 0, 99, 37, 38},
      {u"A:COUNT(C>O,2);", 0, 1, 99, 5, 1},
      {u"A:COUNT(C>O,-1);", 31},
      {u"A:HHV(H,10);", 0, 0, 99, 3, 5.5},
      {u"A:HHV(H,-1);", 35},
      {u"A:LLV(L,0);", 0, 0, 99, 10, -0.5},
      {u"A:LLV(L,-1);", 36},
      {u"A:IF(0.6,C,O);", 0, 0, 99, 3, 4.5},
      {u"A:IF(C>O,C,O);", 0, 0, 99, 3, 4.5},
      {u"A:SMA(C,3,3);", 46},
      {u"A:SMA(C,3,0);", 46},
      {u"A:SMA(C,3,1);", 0, 2, 99, 2, 2},
      {u"A:SMA(C,3,1);", 0, 2, 99, 3, 8.0 / 3},
      {u"A:EMA(C,1);", 0, 0, 99, 57, 58},
      {u"A:EMA(C,3);", 0, 2, 99, 3, 3.5},
      {u"A:EMA(C,0);", 34},
      {u"A:CROSS(C,O);", 0, 1, 99, 2, 1},
      {u"A:CROSS(C,O);", 0, 1, 99, 3, 0},
      {u"A:STD(C,1);", 41},
      {u"A:VAR(C,1);", 45},
      {u"A:VARP(C,1);", 44},
      {u"A:STDP(C,0);", 42},
      {u"A:DEVSQ(C,0);", 33},
      {u"A:AVEDEV(C,0);", 30},
      {u"A:STD(C,4);", 0, 3, 99, 3, std::sqrt(5.0 / 3)},
      {u"A:VAR(C,4);", 0, 3, 99, 50, 5.0 / 3},
      {u"A:VARP(C,4);", 0, 3, 99, 50, 1.25},
      {u"A:STDP(C,4);", 0, 3, 99, 50, std::sqrt(1.25)},
      {u"A:DEVSQ(C,4);", 0, 3, 99, 50, 5},
      {u"A:AVEDEV(C,4);", 0, 3, 99, 50, 1},
      {u"A:MOD(7,2);", 0, 0, 99, 50, 1},
      {u"A:MOD(-7,2);", 0, 0, 99, 50, -1},
      {u"A:MAX(C,O);", 0, 0, 99, 1, 2.5},
      {u"A:MIN(C,O);", 0, 0, 99, 1, 2},
      {u"A:ABS(O-C);", 0, 0, 99, 0, 0.5},
      {u"A:REVERSE(C);", 0, 0, 99, 0, -1},
      {u"A:SGN(O-C);", 0, 0, 99, 1, 0},  // 0.5 truncates to 0
      {u"A:SGN(C-50);", 0, 0, 99, 10, -1},
      {u"A:NOT(C>O);", 0, 0, 99, 0, 0},
      {u"A:NOT(C>O);", 0, 0, 99, 1, 1},
      {u"A:POW(C,2);", 0, 0, 99, 3, 16},
      {u"A:EXP(C-C);", 0, 0, 99, 3, 1},
      {u"A:SQRT(C);", 0, 0, 99, 8, 3},
      {u"A:LN(C);", 0, 0, 99, 0, 0},
      {u"A:LOG(C);", 0, 0, 99, 9, 1},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(CString(c.text).ToUtf8());
    const RunOutcome run = RunFormulaText(c.text, bars);
    ASSERT_EQ(run.code, c.code);
    ASSERT_EQ(run.lines.size(), 1u);
    if (c.code != 0) {
      EXPECT_TRUE(run[0].Empty());  // a failing function leaves its line without values
      continue;
    }
    EXPECT_EQ(run[0].begin, c.begin);
    EXPECT_EQ(run[0].end, c.end);
    EXPECT_NEAR(run[0][c.bar], c.value, 1e-12);
  }
}

TEST(BuiltinFunctions, LogarithmsAndRootsStopAtTheirFirstBadValue) {
  // Through a run: the stop ends the run, and the line keeps no value.
  const RunOutcome run = RunFormulaText(u"A:LN(C-C);", HundredBars());
  EXPECT_EQ(run.code, 8);
  ASSERT_EQ(run.lines.size(), 1u);
  EXPECT_TRUE(run[0].Empty());

  // On the bodies: the pushed result ends at the last bar computed.
  const struct {
    int id;
    std::vector<double> x;
    int code, end;
    std::vector<double> values;  // from bar 0 to `end`
  } kCases[] = {
      {8008, {1, std::exp(1.0), 0, 5}, 8, 1, {0, 1}},
      {8008, {-1, 2}, 8, -1, {}},
      {8011, {10, 100, -1}, 11, 1, {1, 2}},
      {8013, {-1, 4}, 12, -1, {}},
      {8013, {4, 9, -1, 16}, 0, 3, {2, 3, 3, 4}},  // a later negative repeats the previous root
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.id);
    TestSeries x(c.x), result(int(c.x.size()));
    EXPECT_EQ(CallBuiltIn(c.id, {&x.series}, int(c.x.size()), result), c.code);
    EXPECT_EQ(result.series.begin, 0);
    EXPECT_EQ(result.series.end, c.end);
    for (int i = 0; i <= c.end; ++i) EXPECT_NEAR(result.series.values[i], c.values[std::size_t(i)], 1e-15);
  }
}

// MOD gives the remainder; a divisor that truncates to 0 gives no value (left out at the ends of
// the range, the previous value inside it).
TEST(BuiltinFunctions, ModGivesTheRemainderAndSkipsZeroDivisors) {
  const struct {
    std::vector<double> a, b;
    int code, begin, end;
    std::vector<double> values;  // over [begin, end]
  } kCases[] = {
      {{7, -7, 7.9, 9}, {2, 2, -2.5, 4}, 0, 0, 3, {1, -1, 1, 1}},
      {{5, 7, 9, 11, 13}, {0, 2, 0.4, 4, 0}, 0, 1, 3, {1, 1, 3}},
      {{5, 7}, {0, 0}, 999, 2, 1, {}},
      {{-3e9, 5}, {-1, 3}, 0, 0, 1, {0, 2}},  // the smallest int32 by -1 would fault the processor
  };
  for (const auto& c : kCases) {
    const int n = int(c.a.size());
    TestSeries a(c.a), b(c.b), result(n);
    EXPECT_EQ(CallBuiltIn(8005, {&a.series, &b.series}, n, result), c.code);
    EXPECT_EQ(result.series.begin, c.begin);
    EXPECT_EQ(result.series.end, c.end);
    for (int i = c.begin; i <= c.end; ++i)
      EXPECT_EQ(result.series.values[i], c.values[std::size_t(i - c.begin)]) << i;
  }
  // Through a run an empty result only marks the error text: the run goes on.
  const RunOutcome run = RunFormulaText(u"A:MOD(C,0);B:C;", HundredBars());
  EXPECT_EQ(run.code, 0);
  EXPECT_TRUE(run[0].Empty());
  EXPECT_FALSE(run[1].Empty());
}

// A window longer than the data leaves an empty result: 999 (the run goes on), except for SUM.
TEST(BuiltinFunctions, EmptyResultsAre999ExceptForSum) {
  TestSeries x({1, 2, 3}), n({5, 5, 5});
  const struct {
    int id, code;
  } kCases[] = {{8040, 999}, {8039, 999}, {8034, 999}, {8041, 999}, {8031, 999}, {8043, 0}};
  for (const auto& c : kCases) {
    TestSeries result(3);
    EXPECT_EQ(CallBuiltIn(c.id, {&x.series, &n.series}, 3, result), c.code) << c.id;
    EXPECT_TRUE(result.series.IsEmptyRange(3)) << c.id;
  }
}

TEST(BuiltinFunctions, WindowLengthRule) {
  const struct {
    std::vector<double> n;
    int begin, end;
    int length;
  } kCases[] = {
      {{5, 5, 5}, 0, 2, 5},
      {{3, 7.9, 2}, 0, 2, 7},
      {{0, 0}, 0, 1, 0},
      {{0.9, 0.5}, 0, 1, 0},
      {{-3, -1}, 0, 1, 1},  // not above 0 and not the first value: 1
      {{-2, -2}, 0, 1, -2},
      {{4, 4}, 1, 0, -1},  // no valid range
  };
  for (const auto& c : kCases) {
    TestSeries n(c.n, c.begin, c.end);
    EXPECT_EQ(WindowLengthOf(n.series, int(c.n.size())), c.length) << c.n[0] << " " << c.n.back();
  }
}

TEST(BuiltinFunctions, AWindowLengthThatIsASeriesGivesPerBarWindows) {
  const auto bars = HundredBars();
  const RunOutcome run = RunFormulaText(
      u"P0:MA(C,IF(C>O,3,5));P1:REF(C,IF(C>O,1,2));P2:SUM(C,IF(C>O,1,2));P3:HHV(C,IF(C>O,1,3));"
      u"P4:MA(C,REF(2,5));P5:EMA(C,REF(3,5));P6:EMA(C,3);",
      bars);
  ASSERT_EQ(run.code, 0);
  EXPECT_EQ(run[0].begin, 4);  // the longest window decides the range
  EXPECT_EQ(run[1].begin, 2);
  EXPECT_EQ(run[2].begin, 1);
  for (int i = 4; i < 100; ++i) {
    const double c = i + 1;
    const bool up = i % 2 == 0;  // close above open
    EXPECT_DOUBLE_EQ(run[0][i], up ? c - 1 : c - 2) << i;
    EXPECT_EQ(run[1][i], up ? c - 1 : c - 2) << i;
    EXPECT_EQ(run[2][i], up ? c : 2 * c - 1) << i;
    EXPECT_EQ(run[3][i], c) << i;
  }
  // REF(2,5) has values from bar 5 on: before it MA takes the call's length 2, EMA the value 3.
  EXPECT_EQ(run[4].begin, 1);
  for (int i = 1; i < 100; ++i) EXPECT_EQ(run[4][i], i + 0.5) << i;
  EXPECT_EQ(run[5].begin, run[6].begin);
  for (int i = run[6].begin; i < 100; ++i) EXPECT_EQ(run[5][i], run[6][i]) << i;
}

// Windows of a constant length slide; a length that changes takes the per-bar path. Over a million
// bars of values that are not exact in binary the two agree: exactly for the extremes, within
// 1e-12 for the sums, which are summed afresh often enough not to drift.
// IF's condition holds where it truncates to a whole number other than 0.
TEST(BuiltinFunctions, IfHoldsWhereTheConditionTruncatesToAWholeNumberOtherThanZero) {
  const double inf = HUGE_VAL, nan = std::nan("");
  TestSeries cond({0.5, -0.99, 1, -1, 1.9, -2.5, 3e9, -3e9, inf, -inf, nan, 0, -0.0});
  const std::vector<double> expected = {2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2};
  const int n = int(expected.size());
  TestSeries one(std::vector<double>(std::size_t(n), 1)), two(std::vector<double>(std::size_t(n), 2)), r(n);
  ASSERT_EQ(CallBuiltIn(8007, {&cond.series, &one.series, &two.series}, n, r), 0);
  for (int i = 0; i < n; ++i) EXPECT_EQ(r.series.values[i], expected[std::size_t(i)]) << "bar " << i;
}

// A short window compares every bar of it; a long one keeps a queue. Of equal extremes the latest
// bar's value is taken, which shows where 0 and -0 meet; infinities are values like any other.
TEST(BuiltinFunctions, ShortWindowExtremesTakeTheLatestOfEqualValues) {
  const double inf = HUGE_VAL;
  TestSeries x({3, -0.0, 0.0, -0.0, inf, 2, 2, -inf, 1}), two({2, 2, 2, 2, 2, 2, 2, 2, 2});
  const struct {
    int id;
    std::vector<double> expected;
  } kCases[] = {
      {8035, {3, 3, 0.0, -0.0, inf, inf, 2, 2, 1}},            // HHV(X,2)
      {8036, {3, -0.0, 0.0, -0.0, -0.0, 2, 2, -inf, -inf}},  // LLV(X,2)
  };
  for (const auto& c : kCases) {
    TestSeries r(9);
    ASSERT_EQ(CallBuiltIn(c.id, {&x.series, &two.series}, 9, r, 0b10), 0);
    ASSERT_EQ(r.series.begin, 0);
    ASSERT_EQ(r.series.end, 8);
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(r.series.values[i], c.expected[std::size_t(i)]) << c.id << " bar " << i;
      EXPECT_EQ(std::signbit(r.series.values[i]), std::signbit(c.expected[std::size_t(i)])) << c.id << " bar " << i;
    }
  }
}

// A long window takes its extreme in two parts; a value that is no number sends HHV and LLV to the
// queue instead. Over values with many ties of 0 and -0 both give the same value and sign on every
// bar the number does not reach.
TEST(BuiltinFunctions, LongWindowExtremesGiveWhatTheQueueGives) {
  constexpr int kCount = 2000;
  for (int id : {8035, 8036}) {
    // The extreme of most windows is a 0 of either sign: the latest decides.
    const double away = id == 8035 ? -1 : 1;
    std::vector<double> x(kCount);
    for (int i = 0; i < kCount; ++i) x[std::size_t(i)] = i % 3 == 0 ? away : (i * 7) % 5 < 2 ? -0.0 : 0.0;
    std::vector<double> withNan = x;
    withNan.push_back(std::nan(""));
    for (int length : {17, 61, 500}) {
      SCOPED_TRACE(std::to_string(id) + " " + std::to_string(length));
      TestSeries xs(x), xn(withNan), n(std::vector<double>(kCount, length)), n1(std::vector<double>(kCount + 1, length));
      TestSeries parts(kCount), queue(kCount + 1);
      ASSERT_EQ(CallBuiltIn(id, {&xs.series, &n.series}, kCount, parts, 0b10), 0);
      ASSERT_EQ(CallBuiltIn(id, {&xn.series, &n1.series}, kCount + 1, queue, 0b10), 0);
      for (int i = 0; i < kCount; ++i) {
        ASSERT_EQ(parts.series.values[i], queue.series.values[i]) << i;
        ASSERT_EQ(std::signbit(parts.series.values[i]), std::signbit(queue.series.values[i])) << i;
      }
    }
  }
}

void SlidingAndPerBarAgree(int length) {
  constexpr int kCount = 1000000, kOddBar = 7;
  std::vector<double> x(kCount);
  for (int i = 0; i < kCount; ++i) x[std::size_t(i)] = 100 + 10 * std::sin(i * 0.001) + 0.37 * std::sin(i * 0.7);
  TestSeries xs(x), constant(std::vector<double>(kCount, length));
  std::vector<double> lengths(kCount, length);
  lengths[kOddBar] = length - 1;  // one bar with another length forces the per-bar path
  TestSeries varying(lengths);
  for (int id : {8040, 8043, 8035, 8036}) {
    SCOPED_TRACE(id);
    TestSeries sliding(kCount), perBar(kCount);
    ASSERT_EQ(CallBuiltIn(id, {&xs.series, &constant.series}, kCount, sliding, 0b10), 0);
    ASSERT_EQ(CallBuiltIn(id, {&xs.series, &varying.series}, kCount, perBar), 0);
    ASSERT_EQ(sliding.series.begin, perBar.series.begin);
    double worst = 0;
    for (int i = sliding.series.begin; i < kCount; ++i) {
      if (i == kOddBar) continue;
      const double a = sliding.series.values[i], b = perBar.series.values[i];
      if (id == 8035 || id == 8036) { ASSERT_EQ(a, b) << i; }
      worst = std::max(worst, std::fabs(a - b) / std::fabs(b));
    }
    EXPECT_LT(worst, 1e-12);
  }
}

TEST(BuiltinFunctions, SlidingAndPerBarWindowsAgreeOverAMillionBars) {
  for (const int length : {5, 16, 17, 61}) {
    SCOPED_TRACE(length);
    SlidingAndPerBarAgree(length);
  }
}

// The running deviation sums of the statistics against the textbook two-pass sums.
TEST(BuiltinFunctions, StatisticsMatchTheTwoPassDefinition) {
  constexpr int kCount = 200000, kLength = 20;
  std::vector<double> x(kCount);
  for (int i = 0; i < kCount; ++i) x[std::size_t(i)] = 1.08 + 0.01 * std::sin(i * 0.003) + 0.0004 * std::sin(i * 0.9);
  TestSeries xs(x), n(std::vector<double>(kCount, kLength));
  TestSeries result(kCount);
  ASSERT_EQ(CallBuiltIn(8041, {&xs.series, &n.series}, kCount, result), 0);  // STD
  double worst = 0;
  for (int i = kLength - 1; i < kCount; ++i) {
    double mean = 0, squares = 0;
    for (int j = i - kLength + 1; j <= i; ++j) mean += x[std::size_t(j)];
    mean /= kLength;
    for (int j = i - kLength + 1; j <= i; ++j) squares += (x[std::size_t(j)] - mean) * (x[std::size_t(j)] - mean);
    const double want = std::sqrt(squares / (kLength - 1));
    worst = std::max(worst, std::fabs(result.series.values[i] - want) / want);
  }
  EXPECT_LT(worst, 1e-10);
}

// SAR(3, 5, 15) and SARTURN(3, 5, 10) over twelve bars, worked out by hand: a rise from bar 2 (the
// close above the close two bars earlier), a fall from bar 7 after bar 6 closed below the stop, a
// rise again at bar 11. At bar 6 SAR's factor has grown every bar (0.15) while SARTURN's grew only
// on the new highs of bars 3 and 4 (0.10).
TEST(BuiltinFunctions, SarAndSarTurnFollowTheirStops) {
  const auto bars = MakeBars({{9, 10, 8, 9},
                              {10, 11, 9, 10},
                              {11, 12, 10, 11},
                              {12, 13, 11, 12},
                              {13, 14, 12, 13},
                              {12.5, 13.5, 12, 12.5},
                              {8.5, 13.75, 8, 8.5},
                              {8.5, 10, 8, 8.5},
                              {7.5, 9, 7, 7.5},
                              {6.5, 8.5, 6, 6.5},
                              {13, 13, 7, 13},
                              {13.5, 14, 12, 13.5}});
  // bar 2: lowest low of bars 0-2; 3: 8 + (12 - 8) * 0.05; 4: 8.2 + (13 - 8.2) * 0.10; 5: no higher
  // high; 6: 8.68 + (13.5 - 8.68) * f; 7: highest high of bars 5-7; 8: 13.75 + (8 - 13.75) * 0.05;
  // 9: 13.4625 + (7 - 13.4625) * 0.10; 10: no lower low; 11: lowest low of bars 9-11.
  const std::vector<double> sar = {8, 8.2, 8.68, 8.68, 9.403, 13.75, 13.4625, 12.81625, 12.81625, 6};
  const std::vector<double> sarTurn = {8, 8.2, 8.68, 8.68, 9.162, 13.75, 13.4625, 12.81625, 12.81625, 6};
  const RunOutcome run = RunFormulaText(u"A:SAR(3,5,15);B:SARTURN(3,5,10);", bars);
  ASSERT_EQ(run.code, 0);
  for (int k = 0; k < 2; ++k) {
    EXPECT_EQ(run[k].begin, 2);
    EXPECT_EQ(run[k].end, 11);
    for (int i = 2; i <= 11; ++i) EXPECT_NEAR(run[k][i], (k == 0 ? sar : sarTurn)[std::size_t(i - 2)], 1e-12) << k << " " << i;
  }

  const struct {
    const char16_t* text;
    int code;
  } kChecks[] = {
      {u"A:SAR(0,2,20);", 37},     {u"A:SAR(3,6,20);", 37},     {u"A:SAR(3,2,90);", 37},
      {u"A:SAR(3,2,0);", 37},      {u"A:SAR(3,1,1);", 0},       {u"A:SARTURN(3,0,20);", 38},
      {u"A:SARTURN(3,2,5);", 38},  {u"A:SARTURN(3,6,20);", 38}, {u"A:SARTURN(3,1,10);", 0},
  };
  for (const auto& c : kChecks) EXPECT_EQ(RunFormulaText(c.text, bars).code, c.code) << CString(c.text).ToUtf8();
}

TEST(BuiltinFunctions, SumBarsCountsBackToTheThreshold) {
  const struct {
    std::vector<double> closes;
    const char16_t* text;
    std::vector<double> values;
  } kCases[] = {
      {{1, 2, 3, 4, 5}, u"A:SUMBARS(C,6);", {0, 1, 2, 1, 1}},
      {{1, -2, 5, 3}, u"A:SUMBARS(C,4);", {0, 1, 0, 1}},  // never reached at bar 1
      {{1, 2, 3}, u"A:SUMBARS(C,0);", {0, 0, 0}},
  };
  for (const auto& c : kCases) {
    const RunOutcome run = RunFormulaText(c.text, BarsOfCloses(c.closes));
    ASSERT_EQ(run.code, 0);
    EXPECT_EQ(run[0].begin, 0);
    for (std::size_t i = 0; i < c.values.size(); ++i) EXPECT_EQ(run[0][int(i)], c.values[i]) << i;
  }
}

// No order book, company figures or quote snapshots reach the engine: zeros over the argument's
// range. In a tick run a bar count that differs from the source record's leaves no result.
TEST(BuiltinFunctions, DataFunctionsWithoutSourceGiveZeros) {
  const auto bars = BarsOfCloses({1, 2, 3, 4, 5, 6});
  const FormulaRunSource same{6}, other{5};
  const struct {
    const char16_t* text;
    int period;
    const FormulaRunSource* source;
    bool empty;
  } kCases[] = {
      {u"A:BIDPRICE(1);", 25, &other, true},  {u"A:ASKVOL(2);", 25, &other, true},
      {u"A:BIDVOL(1);", 25, &same, false},    {u"A:ASKPRICE(1);", 5, &other, false},
      {u"A:BIDPRICE(1);", 25, nullptr, false}, {u"A:FINANCE(1);", 25, &other, false},
      {u"A:DYNAINFO(3);", 5, nullptr, false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(CString(c.text).ToUtf8());
    const RunOutcome run = RunFormulaText(c.text, bars, c.period, c.source);
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run[0].Empty(), c.empty);
    if (c.empty) continue;
    EXPECT_EQ(run[0].begin, 0);
    EXPECT_EQ(run[0].end, 5);
    for (int i = 0; i <= 5; ++i) EXPECT_EQ(run[0][i], 0);
  }
}

}  // namespace
