// The intraday chart's data: trading spans and minute slots, the point list and its running
// average, the pane scales and digits, the live price, the shared rounding helpers and the
// regression tools' price collector.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "FenShiTestKit.h"
#include "HandRows.h"
#include "core/LangPublic.h"
#include "marketdata/TimeHelpers.h"

namespace {

// Checks the numbers behind the intraday chart, from session tables to pixel rows, against values
// worked out by hand. Tests of loading store days and quotes first and let a hosted window read
// them; tests of scales and digits fill an unhosted window's members directly and call one
// calculation. Sessions decide how many minute slots the plot reserves, stored days become one
// point list, and the scales turn prices into the rows that the price collector returns. The
// rounding helpers are tested alone, without a window.
float NoValue() {
  // An exponent of all ones with a non-zero fraction is a NaN, so comparisons against this value
  // are false.
  const std::uint32_t bits = 0xFFFFFFFFu;
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Relies on a new SessionSpec having a count of 0, since each span goes in at the current count.
SessionSpec Spec(std::initializer_list<SessionSpan> spans) {
  SessionSpec spec;
  for (const SessionSpan& s : spans) spec.spans[spec.count++] = s;
  return spec;
}

class FenShiDataTest : public FenShiTest {};

TEST_F(FenShiDataTest, SpansLayTheShownDayOutAndEarlierDaysTakeTheirPoints) {
  // A span is written minute before hour at both ends, so {0, 9, 30, 11} is 09:00 to 11:30.
  // TradingSpan puts the hour first and counts past 24 over midnight: 05:00 the next day is hour
  // 29.
  const SessionSpec overnight = Spec({{0, 6, 0, 5}});        // 06:00 - 05:00 the next day
  const SessionSpec twoSpans = Spec({{0, 9, 30, 11}, {0, 13, 0, 15}});
  const SessionSpec wholeDay = Spec({{0, 18, 0, 18}});
  const struct {
    const char* what;
    const SessionSpec* spec;
    std::vector<TradingSpan> spans;
    std::vector<int> earlier;
    int slots;
  } rows[] = {
      {"across midnight", &overnight, {{6, 0, 29, 0}}, {}, 1 + 23 * 60},
      {"no table: a day from 03:00", nullptr, {{3, 0, 27, 0}}, {}, 1441},
      {"two spans: the gap takes no room", &twoSpans, {{9, 0, 11, 30}, {13, 0, 15, 0}}, {}, 1 + 150 + 120},
      {"a start equal to the end: 24 hours", &wholeDay, {{18, 0, 42, 0}}, {}, 1441},
      {"three days: earlier days their points", &twoSpans, {{9, 0, 11, 30}, {13, 0, 15, 0}}, {30, 271}, 271 + 30 + 271},
  };
  for (const auto& row : rows) {
    const std::vector<TradingSpan> spans = BuildTradingSpans(row.spec);
    EXPECT_EQ(spans, row.spans) << row.what;
    // One slot for the opening minute plus the length of the spans: 1 + 150 + 120 = 271. Earlier
    // days add their own point counts, so 30 and 271 make 572.
    EXPECT_EQ(CountMinuteSlots(spans, row.earlier), row.slots) << row.what;
  }
}

TEST_F(FenShiDataTest, ThreeDaysGiveOnePointListWithARunningAverageAcrossTheDays) {
  // The clock at 18:02:30 of the day before kDay's session ends: two past days are whole.
  const DWORD d1 = kDay - 86400, d2 = kDay - 2 * 86400;
  SaveDay(d2, 100, {Minute(d2, 1, 110)});
  SaveDay(d1, 110, {Minute(d1, 1, 120)});
  SaveDay(kDay, 120, {Minute(kDay, 1, 131), Minute(kDay, 2, 132)});
  CFenShiWnd w;
  Host(w, 1000, 500);
  w.SetActive(TRUE);
  w.SetProduct(kGold, FALSE);
  w.SetDayCount(3);
  // Loads again after the day count has changed, as SetProduct ran while the window was still on
  // its initial count.
  w.UpdateData(kGold, FALSE);  // the current day and the two before it
  ASSERT_EQ(w.LoadedDays(), 3);
  const int today = w.m_days->days[0].count, past = w.m_days->days[1].count;
  EXPECT_EQ(today, 11);  // minutes 0..10 of the running day
  // A whole 24 hour day has 1440 minutes and the opening one, hence 1441 points. Point indexes
  // below step by this amount from day to day.
  EXPECT_EQ(past, 1441);
  EXPECT_EQ(w.PointCount(), 2 * 1441 + today);
  // The shown day reserves its whole session, the earlier ones their points.
  EXPECT_DOUBLE_EQ(w.m_dMinuteStep, (1000.0 - 132) / (1441 + 2 * 1441));
  // Oldest day first; the average runs on across both day boundaries.
  double sum = 0;
  // The sum is never reset, so an average restarting at index 1441 or 2882 would fail there.
  for (int i = 0; i < w.PointCount(); ++i) {
    sum += w.Point(i).price;
    ASSERT_NEAR(w.Point(i).average, sum / (i + 1), 1e-3) << i;
  }
  EXPECT_EQ(w.Point(0).price, 100.0f);         // the oldest day's minute 0: its previous close
  EXPECT_EQ(w.Point(1441 + 1).price, 120.0f);  // the middle day's minute 1
  EXPECT_EQ(w.Point(2 * 1441 + 2).price, 132.0f);
}

// The half range is the larger distance from the previous close, rounded up to five ticks of the
// last digit. For 1240.13 against 1234.5 that is 5.63, or 563 ticks at two digits, so 565 and a
// range of 1234.5 plus and minus 5.65. The low side is only 550 ticks away and does not decide.
TEST_F(FenShiDataTest, ThePricePaneIsSymmetricAroundThePreviousCloseInMultiplesOfFiveTicks) {
  AddFormula(u"STK", u"A:C;", true, true);
  const struct {
    const char* what;
    float close, high, low;
    int digits;
    double mainMin, mainMax;  // a main-pane set's range; equal: none
    bool stick;
    double lo, hi;
  } rows[] = {
      {"563 ticks round up to 565", 1234.5f, 1240.13f, 1229.00f, 2, 0, 0, false, 1228.85, 1240.15},
      {"a multiple of five stays", 1234.5f, 1235.5f, 1234.0f, 2, 0, 0, false, 1233.5, 1235.5},
      {"the low side is the wider", 100.0f, 100.2f, 99.1f, 1, 0, 0, false, 99.0, 101.0},
      {"a main set beyond the prices", 100.0f, 100.2f, 99.9f, 2, 95, 101, false, 95.0, 105.0},
      {"a main set with sticks takes 0 in", 100.0f, 100.2f, 99.9f, 0, 80, 90, true, 0.0, 200.0},
      {"flat day", 50.0f, 50.0f, 50.0f, 2, 0, 0, false, 50.0, 50.0},
  };
  for (const auto& row : rows) {
    // No host and no stored data: the scale is calculated from the members set here alone.
    CFenShiWnd w;
    w.m_nDigits = row.digits;
    w.m_days->daysCopied = 1;
    w.m_days->referenceClose = row.close;
    w.m_days->maxHigh = row.high;
    w.m_days->minLow = row.low;
    if (row.mainMin != row.mainMax) {
      w.m_mainSets.push_back(std::make_unique<IndicatorResultSet>());
      IndicatorResultSet& set = *w.m_mainSets.back();
      set.name = u"STK";
      set.valid = 1;
      set.lineCount = 1;
      set.minimum = row.mainMin;
      set.maximum = row.mainMax;
      // Style 6 makes the main pane take 0 in: the distance from 100 to 0 gives 0 to 200, although
      // the set itself covers 80 to 90.
      set.lines[0].style = row.stick ? 6 : 0;
    }
    w.CalcPaneScale(0);
    EXPECT_NEAR(w.m_panes[0]->minimum, row.lo, 1e-4) << row.what;
    EXPECT_NEAR(w.m_panes[0]->maximum, row.hi, 1e-4) << row.what;
    EXPECT_NEAR((w.m_panes[0]->minimum + w.m_panes[0]->maximum) / 2, row.close, 1e-4) << row.what;
  }
}

// A pane's range starts from its set's minimum and maximum and widens to the indicator's levels,
// or to 0 for sticks. The ends then go outwards to the pane's digits: with whole numbers 0.4 to
// 10.2 becomes 0 to 11.
TEST_F(FenShiDataTest, SubPanesTakeTheirSetLevelsAndFallBackWithoutData) {
  AddFormula(u"MYRSI", u"A:C;", true, false, {20, 50, 80});
  AddFormula(u"PLAIN", u"A:C;");
  AddFormula(u"STICKS", u"A:C;");
  CFormularContent* vol = AddFormula(u"VOLUMEISH", u"A:C;");
  // The category text, not the name, makes this formula count whole numbers.
  vol->category = LoadLangString(6132);
  const struct {
    const char* what;
    CString name;
    bool data;
    double min, max;
    int style;
    double lo, hi;
    int digits;
  } rows[] = {
      {"levels 20 and 80 widen 30..60", u"MYRSI", true, 30, 60, 0, 20, 80, 3},
      {"the info table's levels win", u"RSI", true, 30, 60, 0, 0, 100, 3},
      {"no levels", u"PLAIN", true, 30.1234, 60.5, 0, 30.123, 60.5, 3},
      {"sticks take 0 in", u"STICKS", true, 3, 6, 4, 0, 6, 3},
      {"VOL without data: 0 .. the largest minute volume", u"VOL", false, 0, 0, 0, 0, 75, 3},
      {"AMOUNT without data", u"AMOUNT", false, 0, 0, 0, 0, 0, 3},
      {"a volume category counts whole numbers", u"VOLUMEISH", true, 0.4, 10.2, 0, 0, 11, 0},
      {"AD counts whole numbers", u"AD", true, 0.4, 10.2, 0, 0, 11, 0},
  };
  for (const auto& row : rows) {
    CFenShiWnd w;
    w.m_nDigits = 3;
    w.m_days->daysCopied = 1;
    w.m_days->maxVolume = 75;
    w.m_panes[1]->shown = TRUE;
    // Pane 0 is the price pane, so the sets of the sub panes are numbered one lower: pane 1 reads
    // m_subSets[0].
    IndicatorResultSet& set = *w.m_subSets[0];
    set.name = row.name;
    if (row.data) {
      set.valid = 1;
      set.lineCount = 1;
      set.minimum = row.min;
      set.maximum = row.max;
      set.lines[0].style = row.style;
    }
    EXPECT_EQ(w.GetPaneDigits(1), row.digits) << row.what;
    w.CalcPaneScale(1);
    EXPECT_NEAR(w.m_panes[1]->minimum, row.lo, 1e-4) << row.what;
    EXPECT_NEAR(w.m_panes[1]->maximum, row.hi, 1e-4) << row.what;
  }
  // A language without the texts makes no formula with an empty category count whole numbers.
  CLangPublic::GetInstance()->Release();
  // Makes sure the text is really gone; were it still loaded, PLAIN would get its 3 digits without
  // touching the empty case.
  ASSERT_TRUE(LoadLangString(6132).IsEmpty());
  CFenShiWnd w;
  w.m_nDigits = 3;
  w.m_subSets[0]->name = u"PLAIN";
  EXPECT_EQ(w.GetPaneDigits(1), 3);
  // A pane number as high as 7 gets 0, not the window's 3 digits.
  EXPECT_EQ(w.GetPaneDigits(7), 0);
}

// A shown day of 0 means the current day; otherwise it is a day key. A live price of 2399.5 lifts
// the stored high of 2346 only in the first case, and neither a NaN nor a zero may alter it.
TEST_F(FenShiDataTest, TheLivePriceWidensTheRangeOnlyForTheCurrentDay) {
  const DWORD d1 = kDay - 86400;
  SaveDay(d1, 2340, {Minute(d1, 1, 2341)}, 0, d1 - 86400);
  SaveDay(kDay, 2345, {Minute(kDay, 1, 2346)});
  const struct {
    const char* what;
    DWORD shownDay;
    float last;
    float high;
  } rows[] = {
      {"current day, the live price above", 0, 2399.5f, 2399.5f},
      {"current day, no price", 0, NoValue(), 2346.0f},
      {"current day, a zero price", 0, 0.0f, 2346.0f},
      {"a past day ignores the live price", d1, 2399.5f, 2341.0f},
  };
  for (const auto& row : rows) {
    SaveQuote(kGold, 2345, row.last, 2346, 2344);
    CFenShiWnd w;
    Host(w);
    // The members are set directly, so that the one load below already sees the chosen day.
    w.m_bActive = TRUE;
    w.m_bData = TRUE;
    w.m_nId = kGold;
    w.m_nShownDay = int(row.shownDay);
    ASSERT_TRUE(w.LoadData(FALSE, TRUE)) << row.what;
    EXPECT_EQ(w.m_days->maxHigh, row.high) << row.what;
    DestroyHost();
  }
}

TEST_F(FenShiDataTest, RoundingHelpers) {
  const struct {
    float v;
    // Mode +1 rounds up and -1 rounds down towards minus infinity, so -1.2345 becomes -1.24. A
    // value just short of a step counts as on it: 2.9999 is 299.99 hundredths and stays 3.00 even
    // when rounding down, while 2.991 is 299.1 and needs +1 to get there.
    int digits, mode;
    float snapped;
  } snaps[] = {
      {2.991f, 2, +1, 3.00f},   {2.9999f, 2, -1, 3.00f}, {1.2345f, 2, 0, 1.23f},  {1.2345f, 2, +1, 1.24f},
      {-1.2345f, 2, -1, -1.24f}, {-1.2345f, 2, 0, -1.23f}, {1234.5f, -1, 0, 1230.0f}, {2.0f, 2, +1, 2.0f},
      {1.0f / 0.0f, 2, 0, 1.0f / 0.0f},
  };
  for (const auto& s : snaps) EXPECT_FLOAT_EQ(SnapToDigits(s.v, s.digits, s.mode), s.snapped) << s.v << " " << s.mode;
  const struct {
    float v;
    // Cuts towards zero unless the next whole number is very near: 5.995 gives 6 but 5.98 gives 5,
    // and -2.5 gives -2. A NaN gives 0, and 3e12 stops at 2000000000, which still fits an int.
    int n;
  } rounds[] = {{5.995f, 6}, {5.98f, 5}, {5.005f, 5}, {-2.995f, -3}, {-2.5f, -2}, {std::nanf(""), 0}, {3e12f, 2000000000}};
  for (const auto& r : rounds) EXPECT_EQ(RoundNearInt(r.v), r.n) << r.v;
}

// The right end is excluded, so x(1) to x(4) yields points 1, 2 and 3. A reversed or empty range,
// or an end outside the points, yields nothing instead of a shortened range.
TEST_F(FenShiDataTest, PricesBetweenTwoXAreCollectedOnlyForAForwardRangeOfPoints) {
  SaveDay(kDay, 2350, {Minute(kDay, 1, 2351), Minute(kDay, 2, 2352), Minute(kDay, 3, 2353)});
  CFenShiWnd w;
  Host(w, 3000, 500);  // over two pixels a minute
  w.SetActive(TRUE);
  w.SetProduct(kGold, FALSE);
  ASSERT_EQ(w.PointCount(), 11);
  // Rounds up, because a pixel cut down to the left of a point's exact position would belong to
  // the minute before.
  auto x = [&](int i) { return int(std::ceil(w.IndexToX(i))); };
  // The rows by hand: the scale 2347 .. 2353 (three either side of the previous close) over the
  // plot's rows 13 .. 478: 2351 on row 168, 2352 on 90 (90.5), 2353 on 13.
  ASSERT_EQ(w.m_panes[0]->minimum, 2347.0);
  ASSERT_EQ(w.m_panes[0]->maximum, 2353.0);
  const HandRows main{13, 478, 2347, 2353};
  EXPECT_EQ((std::vector<int>{main.Row(2351), main.Row(2352), main.Row(2353)}), (std::vector<int>{168, 90, 13}));
  const struct {
    const char* what;
    int x1, x2, field;
    std::vector<int> prices;  // of the collected points
  } rows[] = {
      {"points 1 to 3, the last excluded", x(1), x(4), 1, {2351, 2352, 2353}},
      {"fields 2 and 3 read the price too", x(2), x(3), 3, {2352}},
      {"another field keeps 0", x(2), x(4), 7, {0, 0}},
      {"reversed", x(4), x(1), 1, {}},
      {"one point", x(2), x(2), 1, {}},
      {"past the last point", x(2), x(40), 1, {}},
      {"left of the plot", 0, x(3), 1, {}},
  };
  for (const auto& row : rows) {
    std::vector<POINT> out;
    w.CollectPricesBetween(row.x1, row.x2, row.field, out);
    std::vector<int> ys, expected;
    for (const POINT& p : out) ys.push_back(p.y);
    // A price of 0 goes through the scale as well, so for the unknown field the expected row is
    // that of the value 0, not y = 0.
    for (int price : row.prices) expected.push_back(main.Row(price));
    EXPECT_EQ(ys, expected) << row.what;
    // The first point lies at its minute's own position, cut to a whole pixel, and not at the x
    // passed in, which was rounded up. The plot begins at x = 66.
    if (!out.empty()) EXPECT_EQ(out[0].x, LONG(w.XToIndex(row.x1) * w.m_dMinuteStep + 66)) << row.what;
  }
}

}  // namespace
