// The intraday chart's layer 0: the time-axis and price-grid plans as tables, and the painters on
// an offscreen layer over a day of gold filed into the real uptrend store, probed by pixel and by
// the texts they draw.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "FenShiTestKit.h"
#include "HandRows.h"
#include "platform/win/qt/DC.h"
#include "marketdata/PriceHelpers.h"
#include "platform/win/qt/TextMetrics.h"

namespace {

std::string Labels(const TimeAxisPlan& plan) {
  std::string out;
  for (const AxisLabel& l : plan.labels) {
    if (!out.empty()) out += ' ';
    out += l.text.ToUtf8() + "@" + std::to_string(l.x) + (l.widened ? "+" : "");
  }
  return out;
}

class FenShiPaintTest : public FenShiTest {
 protected:
  void SetUp() override {
    FenShiTest::SetUp();
    UseShippedLook();
    UseSkin(0);
  }
  void TearDown() override {
    SetDrawTextHook(nullptr);
    CConfig::GetInstance()->SetSwitch(CConfig::kSwitchSmoothLine, 0);
    FenShiTest::TearDown();
  }
  // Gold's running day (minutes 0..10) with the prices given from minute 1 on, on an active
  // window of 800 x 500 (or `width` x `height`) with `panes` panes.
  void Load(CFenShiWnd& w, float prevClose, const std::vector<float>& prices, int panes = 1, int width = 800,
            int height = 500) {
    std::vector<UptrendPacketPoint> points;
    for (std::size_t i = 0; i < prices.size(); ++i) points.push_back(Minute(kDay, int(i) + 1, prices[i], float(i + 1)));
    SaveDay(kDay, prevClose, points);
    Host(w, width, height);
    w.SetPaneCount(panes);
    w.SetActive(TRUE);
    w.SetProduct(kGold, FALSE);
    ASSERT_EQ(w.LoadedDays(), 1);
  }
  COLORREF Palette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
  COLORREF Scheme(int entry) { return CConfig::GetInstance()->GetCurrentColourScheme().colours[std::size_t(entry)]; }
  // A window wide enough for 4 pixels a minute.
  static constexpr int kWide = 1441 * 4 + 132;
};

TEST_F(FenShiPaintTest, TheTimeAxisIsAPlanOfLabelsAndLines) {
  const struct {
    const char* what;
    std::vector<TradingSpan> spans;
    int zone;
    double step;
    std::string labels;
    std::vector<int> lines;
  } rows[] = {
      {"21:00 in zone +8 reads 05:00; the end label may run past the edge", {{21, 0, 22, 0}}, 8, 2.0,
       "05:00@66 06:00@186+", {66, 126, 186}},
      {"03:00 in zone -12 reads 15:00", {{3, 0, 4, 0}}, -12, 2.0, "15:00@66 16:00@186+", {66, 126, 186}},
      {"hour labels 40 px apart at least", {{9, 0, 12, 0}}, 0, 1.0, "09:00@66 10:00@126 11:00@186 12:00@246+",
       {66, 96, 126, 156, 186, 216, 246}},
      {"a start at :45: the first mark at the next hour", {{9, 45, 11, 0}}, 0, 2.0, "09:45@66 11:00@216+",
       {66, 96, 156, 216}},
      {"hour labels closer than 40 px: only the first, every line", {{9, 0, 11, 0}}, 0, 0.5, "09:00@66 11:00@126+",
       {66, 81, 96, 111, 126}},
      {"two spans end to end, the gap takes no room", {{9, 0, 10, 0}, {13, 0, 14, 0}}, 0, 1.0,
       "09:00@66 10:00@126+ 14:00@186+", {66, 96, 126, 156, 186}},
  };
  for (const auto& row : rows) {
    const TimeAxisPlan plan = PlanIntradayTimeAxis(row.spans, row.zone, row.step);
    EXPECT_EQ(Labels(plan), row.labels) << row.what;
    EXPECT_EQ(plan.lines, row.lines) << row.what;
  }
  const TimeAxisPlan days = PlanIntradayDayAxis({{0, 6, 3}, {1441, 6, 4}, {2882, 6, 5}}, 0.25);
  EXPECT_EQ(Labels(days), "06/03@66 06/04@426 06/05@786");
  EXPECT_EQ(days.lines, (std::vector<int>{66, 426, 786}));
}

TEST_F(FenShiPaintTest, ThePriceGridHasElevenRowsAroundThePreviousClose) {
  const std::vector<PriceGridRow> rows = PlanPriceGrid(1234.5f, 1228.85, 1240.15, 2);
  std::vector<float> values;
  std::vector<int> sides;
  for (const PriceGridRow& r : rows) values.push_back(r.value), sides.push_back(r.side);
  const std::vector<float> expected = {1228.85f, 1229.98f, 1231.11f, 1232.24f, 1233.37f, 1234.5f,
                                       1235.63f, 1236.76f, 1237.89f, 1239.02f, 1240.15f};
  ASSERT_EQ(values.size(), expected.size());
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], expected[i], 1e-3) << i;
  EXPECT_EQ(sides, (std::vector<int>{-1, -1, -1, -1, -1, 0, 1, 1, 1, 1, 1}));

  SaveQuote(kGold, 2350, 2351.5f, 2352, 2351);
  CFenShiWnd w;
  Load(w, 2350, {2351, 2353, 2349});
  w.m_bShowAskLine = w.m_bShowBidLine = FALSE;
  const auto texts = PaintTexts(w);
  const KLinePane& pane = *w.m_panes[0];
  const int digits = w.GetPaneDigits(0);
  const COLORREF rise = CColorManager::GetInstance()->GetRiseColor(FALSE);
  const COLORREF fall = CColorManager::GetInstance()->GetFallColor(FALSE);
  // By hand: the scale is the previous close 2350 three either side (the day's farthest price,
  // 2353, rounded up to five ticks' multiple), over the plot's rows 13 .. 478 (500 rows less the
  // 16-row time strip, 13 title rows, a 6-row margin). The eleven rows 0.60 apart stand 46.5 rows
  // apart from the bottom up, each on the row its height falls in.
  ASSERT_EQ(pane.minimum, 2347.0);
  ASSERT_EQ(pane.maximum, 2353.0);
  const std::vector<int> gridRows = {478, 431, 385, 338, 292, 245, 199, 152, 106, 59, 13};
  const std::vector<PriceGridRow> planned = PlanPriceGrid(w.PrevClose(), pane.minimum, pane.maximum, digits);
  ASSERT_EQ(planned.size(), gridRows.size());
  for (std::size_t k = 0; k < planned.size(); ++k) {
    const PriceGridRow& row = planned[k];
    const int y = gridRows[k];
    const COLORREF line = row.side == 0 ? RGB(0x47, 0x47, 0x47) : Scheme(2);
    // Rows run from the left axis to width - 68 (x 405 is clear of the time lines); the right
    // axis stays clear.
    EXPECT_EQ(LayerPixel(405, y), line) << row.value;
    EXPECT_EQ(LayerPixel(732, y), line) << row.value;
    EXPECT_EQ(LayerPixel(734, y), Scheme(0)) << row.value;
    CString price;
    price.Format(u"%0.*f", digits, double(row.value));
    const DrawTextCall* label = Find(texts, price.Str());
    ASSERT_NE(label, nullptr) << row.value;
    EXPECT_EQ(label->textColor, row.side < 0 ? fall : row.side > 0 ? rise : Palette(174)) << row.value;
    EXPECT_EQ(label->rect.right, 62);
    EXPECT_TRUE(label->format & DT_NOCLIP);
  }
  const DrawTextCall* zero = Find(texts, u"0.00%");
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(zero->textColor, Palette(174));
  EXPECT_EQ(zero->rect.left, 800 - 62);

  // Without a previous close: no rows, no percentages and no sub-pane grid; the price and
  // average lines and the time axis stay.
  AddFormula(u"F1", u"A:C;");
  w.SetPaneCount(2);
  Paint(&w);
  // Two panes share 483 rows (a splitter) 3 : 0.8: the price pane 381 rows, its plot 13 .. 375;
  // the sub-pane from row 382, its plot 395 .. 478, its middle grid row on 436 (436.5).
  const HandRows main{13, 375, 2347, 2353};
  const int subY = 436;
  ASSERT_EQ(LayerPixel(405, subY), Scheme(2));
  const float close = w.PrevClose();
  w.m_days->referenceClose = 0;
  const auto bare = PaintTexts(w);
  for (const DrawTextCall& c : bare) EXPECT_EQ(c.text.find(u'%'), std::u16string::npos) << CString(c.text).ToUtf8();
  EXPECT_NE(Find(bare, u"02:00"), nullptr);  // the axis: the session's 18:00 in zone +8
  EXPECT_EQ(LayerPixel(405, main.Row(close)), Scheme(0));
  EXPECT_EQ(LayerPixel(405, subY), Scheme(0));
  EXPECT_EQ(LayerPixel(w.PointX(5), main.Row(2349)), Palette(81));  // minutes 3..10 at 2349
}

// A low plot draws the grid rows it can show apart: the previous close's, then the scale's ends,
// then the others outward, each at least a label's height from those drawn (a plot of 20 rows got
// all eleven two rows apart: a band that hid the price line).
TEST_F(FenShiPaintTest, ALowPlotDrawsOnlyTheGridRowsItCanShowApart) {
  const struct {
    const char* what;
    std::vector<int> ys;
    std::size_t close;
    std::vector<int> drawn;
  } rows[] = {
      {"46 rows apart: all", {478, 431, 385, 338, 292, 245, 199, 152, 106, 59, 13}, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {"2 rows apart: the close's alone", {33, 31, 29, 27, 25, 23, 21, 19, 17, 15, 13}, 5, {5}},
      {"6 rows apart: the close's, the ends and one between on each side",
       {73, 67, 61, 55, 49, 43, 37, 31, 25, 19, 13}, 5, {0, 3, 5, 7, 10}},
      {"the close at the scale's bottom: its rows on one",
       {43, 43, 43, 43, 43, 43, 37, 31, 25, 19, 13}, 5, {5, 7, 10}},
      {"no close row: none", {33, 31}, 2, {}},
  };
  for (const auto& row : rows) {
    const std::vector<bool> drawn = ThinPriceGridRows(row.ys, row.close, 12);
    std::vector<int> indexes;
    for (std::size_t k = 0; k < drawn.size(); ++k)
      if (drawn[k]) indexes.push_back(int(k));
    EXPECT_EQ(indexes, row.drawn) << row.what;
  }

  // On the screen: a window 56 rows high (the bars hidden on a small screen's four-chart page).
  // By hand: the price pane's 40 rows put its plot on rows 13 .. 34 under the title row; the scale
  // is the previous close 2350 three either side, so the eleven rows stand 2.1 rows apart and
  // none but the close's is a label's height from it.
  CFenShiWnd w;
  Load(w, 2350, {2351, 2353, 2349}, 1, 800, 56);
  w.m_bShowAskLine = w.m_bShowBidLine = FALSE;
  Paint(&w);
  ASSERT_EQ(w.m_panes[0]->minimum, 2347.0);
  ASSERT_EQ(w.m_panes[0]->maximum, 2353.0);
  const HandRows plot{13, 34, 2347, 2353};
  ASSERT_EQ(w.GetPlotBottom(0), 34);
  std::vector<int> gridRows;
  for (int y = 13; y <= 34; ++y) {
    const COLORREF c = LayerPixel(405, y);
    if (c == Scheme(2) || c == RGB(0x47, 0x47, 0x47)) gridRows.push_back(y);
  }
  EXPECT_EQ(gridRows, std::vector<int>{plot.Row(2350)});
  // The price line reads on rows of its own: minutes 3 .. 10 at 2349.
  EXPECT_EQ(LayerPixel(w.PointX(6), plot.Row(2349)), Palette(81));
  EXPECT_TRUE(RenderWindow(screen->m_hWnd).copy(0, 0, 800, 56).save(QString::fromStdString(OutputPath("intraday-low-plot.png"))));
}

// A quote inside the running minute: the earlier minutes stay as filed, the last point and the
// last-price tag take the quote, and the window draws exactly what a chart loading the day whole
// draws (the quote lifts the price scale's top to 2356.50).
TEST_F(FenShiPaintTest, AQuoteInsideTheRunningMinuteDrawsAsTheWholeDayWould) {
  const std::vector<float> prices{2351, 2353, 2349, 2352, 2350, 2354, 2348, 2351, 2352, 2353};
  CFenShiWnd w;
  Load(w, 2350, prices, 2);
  CUptrendData* store = CData::GetInstance()->GetUptrendData();
  auto quote = [&](DWORD t, float last, float volume) {
    At(t);
    MarketQuoteRecord q{};
    q.time = t, q.last = last, q.curVolume = volume;
    q.typeKey = DWORD(Entry(kGold).byType[2]) << 16;
    q.codeId = kGold;
    store->UpdateLiveUptrend(kGold, &q);
    SaveQuote(kGold, 2350, last, last + 0.5f, last - 0.5f);
  };
  quote(kDayStart + 10 * 60 + 40, 2352.5f, 2);
  w.UpdateData(kGold, FALSE);
  const int count = w.PointCount();
  quote(kDayStart + 10 * 60 + 50, 2356.5f, 30);
  {
    UptrendResult probe = *w.m_days;
    ASSERT_TRUE(store->CopyRunningMinute(kGold, &probe)) << "the chart's read takes the running minute alone";
  }
  w.UpdateData(kGold, FALSE);
  ASSERT_EQ(w.PointCount(), count);
  EXPECT_FLOAT_EQ(w.Point(0).price, 2350);  // the minute before the first trade: the previous close
  for (std::size_t i = 0; i < prices.size() && int(i) + 1 < count - 1; ++i)
    EXPECT_FLOAT_EQ(w.Point(int(i) + 1).price, prices[i]) << "minute " << i + 1;
  EXPECT_FLOAT_EQ(w.Point(count - 1).price, 2356.5f);
  EXPECT_NE(Find(PaintTexts(w), u"2356.50"), nullptr) << "the last-price tag";
  const std::string running = OutputPath("running-minute.png"), whole = OutputPath("running-minute-whole.png");
  ASSERT_TRUE(RenderWindowToPng(screen.get(), running));
  DestroyHost();

  CFenShiWnd fresh;  // the same day read whole
  Host(fresh, 800, 500);
  fresh.SetPaneCount(2);
  fresh.SetActive(TRUE);
  fresh.SetProduct(kGold, FALSE);
  ASSERT_EQ(fresh.PointCount(), count);
  ASSERT_TRUE(RenderWindowToPng(screen.get(), whole));
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_TRUE(bytes(running) == bytes(whole)) << running << " and " << whole << " differ";
}

// A window lower than a pane's least height (the four-chart page on a 1024 x 640 screen): the
// price pane takes every row, without the time strip, the title row or the grid rows but the
// previous close's (eleven rows in thirty would hide the price line).
TEST_F(FenShiPaintTest, ACrowdedPricePaneKeepsThePreviousCloseRowAlone) {
  CFenShiWnd w;
  Load(w, 2350, {2351, 2353, 2349});
  w.m_bShowAskLine = w.m_bShowBidLine = FALSE;
  screen->MoveChild(&w, RECT{0, 0, 800, 30});
  w.LayoutPanes();
  const auto texts = PaintTexts(w);
  EXPECT_EQ(w.m_panes[0]->height, 30);
  // By hand: the scale 2347 .. 2353 over the plot's rows 1 .. 28, the previous close halfway.
  std::vector<int> closeRows, gridRows;
  for (int y = 0; y < 30; ++y) {
    if (LayerPixel(405, y) == RGB(0x47, 0x47, 0x47)) closeRows.push_back(y);
    if (LayerPixel(405, y) == Scheme(2)) gridRows.push_back(y);
  }
  ASSERT_EQ(closeRows.size(), 1u);
  EXPECT_NEAR(closeRows[0], 14.5, 0.5);
  EXPECT_EQ(gridRows, std::vector<int>{});
  for (const DrawTextCall& c : texts) EXPECT_LT(c.rect.top, 30) << CString(c.text).ToUtf8() << " under the window";
  EXPECT_EQ(Find(texts, LoadLangString(6024).Str()), nullptr) << "a title over the plot";
}

TEST_F(FenShiPaintTest, PriceLinesAndTagsKeepInsideThePlot) {
  CFenShiWnd w;
  Load(w, 2350, {2351, 2353, 2349});
  const KLinePane& pane = *w.m_panes[0];
  const int plotTop = w.GetPaneTitleHeight(0);
  // By hand, as for the grid: the scale 2347 .. 2353 over the plot's rows 13 .. 478.
  ASSERT_EQ(plotTop, 13);
  ASSERT_EQ(pane.minimum, 2347.0);
  ASSERT_EQ(pane.maximum, 2353.0);
  const HandRows main{13, 478, 2347, 2353};
  const struct {
    const char* what;
    float last, ask, bid;
    BOOL askLine, bidLine;
    bool lastTagAtTop;
    bool bidRow, bidTag;
  } rows[] = {
      {"in range: the last tag above its row", 2351.5f, 2352.0f, 2351.0f, TRUE, TRUE, false, true, true},
      {"last at the top: its tag moves down to the plot", float(pane.maximum), 2352.0f, 2351.0f, TRUE, TRUE, true, true,
       true},
      {"bid far below the range: no row, no tag", 2351.5f, 2352.0f, float(pane.minimum) - 100, TRUE, TRUE, false, false,
       false},
      {"bid just above the plot: no row, its tag below it still overlaps", 2351.5f, 2352.0f,
       float(main.Value(plotTop - 3)), TRUE, TRUE, false, false, true},
      {"bid flag cleared", 2351.5f, 2352.0f, 2351.0f, TRUE, FALSE, false, false, false},
  };
  for (const auto& row : rows) {
    w.m_quote.valid = 1;
    w.m_quote.last = row.last;
    w.m_quote.buyPrice = row.ask;
    w.m_quote.sellPrice = row.bid;
    w.m_bShowAskLine = row.askLine;
    w.m_bShowBidLine = row.bidLine;
    const auto texts = PaintTexts(w);
    CString last, bid;
    FormatFloatOrDash(last, w.m_nDigits, row.last, false);
    FormatFloatOrDash(bid, w.m_nDigits, row.bid, false);
    const DrawTextCall* lastTag = nullptr;
    for (const DrawTextCall& c : texts)
      if (c.text == last.Str() && c.rect.left == 800 - 62) lastTag = &c;
    ASSERT_NE(lastTag, nullptr) << row.what;
    if (row.lastTagAtTop) EXPECT_EQ(lastTag->rect.top, plotTop) << row.what;
    else EXPECT_EQ(lastTag->rect.bottom, main.Row(row.last)) << row.what;
    EXPECT_EQ(lastTag->rect.right - lastTag->rect.left, 5 + TextMetrics().Extent(lastTag->font, last.Str()).cx)
        << row.what;
    const DrawTextCall* bidTag = nullptr;
    for (const DrawTextCall& c : texts)
      if (c.text == bid.Str() && c.rect.right == 800 - 64) bidTag = &c;
    EXPECT_EQ(bidTag != nullptr, row.bidTag) << row.what;
    // The dotted bid row: some pixel of it in the last-price colour.
    const int yb = main.Row(row.bid);
    bool dotted = false;
    for (int x = 300; x < 320; ++x) dotted = dotted || LayerPixel(x, yb) == Palette(67);
    EXPECT_EQ(dotted, row.bidRow) << row.what;
  }
}

TEST_F(FenShiPaintTest, IndicatorLinesFollowTheirStylesAndCheckBoxes) {
  CFenShiWnd w;
  Load(w, 2350, {2351, 2353, 2349, 2352, 2355, 2350}, 2, kWide);
  w.m_panes[1]->shown = TRUE;
  IndicatorResultSet& set = *w.m_subSets[0];
  set.Clear();
  set.name = u"HAND";
  auto line = [&](int index, int style, int kind, COLORREF colour, std::vector<double> values) {
    IndicatorLine& l = set.lines[std::size_t(index)];
    l.Reserve(int(values.size()));
    std::copy(values.begin(), values.end(), l.values);
    l.begin = 0;
    l.end = int(values.size());
    l.style = style;
    l.kind = kind;
    l.colour = int(colour);
    set.lineCount = std::max(set.lineCount, index + 1);
    return &l;
  };
  // A STICKLINE line (never listed), a style-0 kind-2 line, then a plain line: the plain line's
  // check box is the second one, whatever the STICKLINE line before it.
  IndicatorLine* sticks = line(0, 0, kSeriesStickLine, RGB(0, 200, 0), {5, 5, 5, 5, 5, 5, 5});
  sticks->points = {{3, 1.0}};
  sticks->stickWidths.assign(7, 3.0f);
  line(1, 0, kSeriesPolyLine, RGB(1, 2, 3), {4, 4, 4, 4, 4, 4, 4});
  line(2, 0, kSeriesPlain, RGB(200, 0, 200), {2, 2, 2, 2, 2, 2, 2});
  line(3, 6, kSeriesPlain, RGB(9, 9, 9), {-3, -3, 3, 3, -3, 3, 3});
  w.m_panes[1]->minimum = -10;
  w.m_panes[1]->maximum = 10;
  TitleButton header, shown, hidden;
  header.header = 1;
  hidden.lineShown = 0;
  w.m_panes[1]->titleButtons = {header, shown, hidden};
  Paint(&w);
  // By hand: the sub-pane's plot rows 395 .. 478 (two panes in 500 rows, as the grid test works
  // out) under the scale -10 .. 10 set above.
  const HandRows sub{395, 478, -10, 10};
  const int plainY = sub.Row(2);
  EXPECT_NE(LayerPixel(w.PointX(4), plainY), RGB(200, 0, 200));  // box 2 hides the plain line
  EXPECT_EQ(LayerPixel(w.PointX(3), sub.Row(4.5)), RGB(0, 200, 0));  // the stick is drawn
  // Colour sticks: scheme 8 above 0, scheme 9 otherwise.
  EXPECT_EQ(LayerPixel(w.PointX(2), sub.Row(1)), Scheme(8));
  EXPECT_EQ(LayerPixel(w.PointX(4), sub.Row(-1)), Scheme(9));
  w.m_panes[1]->titleButtons[2].lineShown = 1;
  Paint(&w);
  EXPECT_EQ(LayerPixel(w.PointX(4), plainY), RGB(200, 0, 200));

  // VOL and AMOUNT without indicator data: sticks of the points' volumes (AMOUNT's scale is 0..0,
  // so its sticks sit on the plot bottom).
  for (const char16_t* name : {u"VOL", u"AMOUNT"}) {
    set.Clear();
    set.name = name;
    w.m_panes[1]->titleButtons.clear();
    w.CalcPaneScale(1);
    Paint(&w);
    const int i = 5;  // minute 5 traded 5 lots
    int stick = 0;
    for (int y = w.GetPaneTitleHeight(1); y < w.GetPlotBottom(1); ++y) stick += LayerPixel(w.PointX(i), y) == RGB(0xC0, 0xC0, 0x00);
    // VOL's scale is 0 .. 6, the busiest minute's lots: 5 lots stand 69.2 of the plot's 83 rows,
    // from row 408 (408.8) down to the plot's last row, 478.
    if (name == std::u16string(u"VOL")) EXPECT_EQ(stick, 478 - 408);
    else EXPECT_EQ(stick, 0);  // 0 .. 0: every stick lies on the plot bottom
  }
}

TEST_F(FenShiPaintTest, SelectionMarksFallOnEveryTwentiethPointPerTenDays) {
  At(kDayStart + 45 * 60 + 30);  // minutes 0..45 of the day
  CFenShiWnd w;
  Load(w, 2350, {2351}, 1, kWide);
  ASSERT_EQ(w.PointCount(), 46);
  IndicatorResultSet set;
  set.name = u"HAND";
  set.lineCount = 1;
  IndicatorLine& l = set.lines[0];
  l.Reserve(46);
  std::fill(l.values, l.values + 46, 2350.5);
  l.begin = 0;
  l.end = 46;
  l.colour = 0x123456;
  w.m_nSelectedPane = 0;
  w.m_pSelectedSet = &set;
  // By hand: the day never went further than 1 from the previous close: the scale 2349 .. 2351 over
  // the plot's rows 13 .. 478; 2350.5 falls on row 129 (129.25).
  ASSERT_EQ(w.m_panes[0]->minimum, 2349.0);
  ASSERT_EQ(w.m_panes[0]->maximum, 2351.0);
  const int y = 129;
  auto marked = [&] {
    Paint(&w);
    std::vector<int> out;
    for (int i = 0; i < w.PointCount(); ++i)
      if (LayerPixel(w.PointX(i) + 1, y + 1) == Palette(70)) out.push_back(i);
    return out;
  };
  EXPECT_EQ(marked(), (std::vector<int>{0, 20, 40}));
  w.m_days->daysCopied = 11;  // eleven days: every 40th point
  EXPECT_EQ(marked(), (std::vector<int>{0, 40}));
  w.m_days->daysCopied = 1;
  w.m_pSelectedSet = nullptr;
  EXPECT_EQ(marked(), std::vector<int>{});
}

// Small panes (a chart of the four-chart page, a small window): the price and percentage columns
// and the sub-panes' labels keep apart and inside their own pane, the price pane keeps its
// highest and lowest price, and every sub-pane keeps a label (they once ran into each other).
TEST_F(FenShiPaintTest, SmallPanesDrawNoAxisLabelOverAnother) {
  AddFormula(u"HL", u"A:C;", true, false, {20, 50, 80});
  AddFormula(u"PLAIN", u"A:C;");
  CFenShiWnd w;
  Load(w, 2350, {2351, 2353, 2349}, 4);
  const struct {
    int height, panes;
    bool flat;  // the sub-panes' ranges flat: their rows all fall on one row
  } sizes[] = {{500, 4, false}, {424, 4, false}, {300, 4, false}, {300, 4, true}, {200, 2, false}, {90, 1, false}};
  for (const auto& size : sizes) {
    LayOutSmallPanes(w, size.height, size.panes, size.flat);
    // The picture of the window alone (the screen keeps rows of a taller size under it).
    const std::string picture =
        OutputPath("intraday-small-panes-" + std::to_string(size.height) + (size.flat ? "-flat" : "") + ".png");
    EXPECT_TRUE(RenderWindow(screen->m_hWnd).copy(0, 0, 800, size.height).save(QString::fromStdString(picture)));
    const auto labels = PaneTexts(w, [&](CDC* dc, int pane) {
      if (pane == 0) w.DrawPriceGrid(dc);
      else w.DrawSubPaneGrid(dc, pane);
    });
    const std::string at = std::to_string(size.height) + " rows, price pane " + std::to_string(w.m_panes[0]->height) +
                           (size.panes > 1 ? ", sub-panes " + std::to_string(w.m_panes[1]->height) : std::string()) +
                           (size.flat ? ", flat" : "");
    for (const std::string& fault : CrowdedLabels(w, labels)) ADD_FAILURE() << at << ": " << fault;
    // By hand: the scale is the previous close 2350 three either side at every height, 0.13% of it.
    std::vector<std::u16string> prices, percents;
    for (const auto& [pane, c] : labels)
      if (pane == 0) (c.rect.left == 0 ? prices : percents).push_back(c.text);
    for (const char16_t* end : {u"2353.00", u"2347.00"})
      EXPECT_NE(std::find(prices.begin(), prices.end(), end), prices.end()) << at << ": " << CString(end).ToUtf8();
    EXPECT_EQ(std::count(percents.begin(), percents.end(), u"0.13%"), 2) << at;
    EXPECT_EQ(prices.size(), percents.size()) << at << ": a price without its percentage";
    for (int pane = 1; pane < size.panes; ++pane)
      EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const auto& l) { return l.first == pane; }))
          << at << ": sub-pane " << pane << " lost every label";
  }
}

TEST_F(FenShiPaintTest, SplittersTakeTheSkinsColourOnShownPanes) {
  CFenShiWnd w;
  w.m_panes[1]->shown = TRUE;
  w.m_panes[3]->splitter.m_crDragColor = 0x123456;
  for (int style : {1, 0}) {
    home.Write("UserData/User.ini", "[INFO]\nnStyle=" + std::to_string(style) + "\n");
    CConfig::GetInstance()->LoadUserIniInfo();
    w.ApplySkinToSplitters();
    EXPECT_EQ(w.m_panes[1]->splitter.m_crDragColor, style == 1 ? 0x1A1A1Au : 0xFFFFFFu);
    EXPECT_EQ(w.m_panes[3]->splitter.m_crDragColor, 0x123456u);  // hidden: kept
  }
}

}  // namespace
