// The K-line main pane painted on offscreen layers over a fixed twelve-bar series: candles and the
// other K-line types, the tower, extreme markers, price lines and tags, collectors and the
// partial repaint of a quote that changes only the newest bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <optional>

#include "KLineChartKit.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "marketdata/PriceHelpers.h"
#include "core/LangPublic.h"
#include "drawlines/DrawLineTools.h"
#include "drawlines/KlineDrawLine.h"
#include "drawlines/WndLineCharts.h"
#include "kline/KLineOrderLines.h"
#include "kline/KLineWnd.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/DC.h"
#include "platform/win/MessageQueue.h"
#include "support/Canvas.h"
#include "support/TempHome.h"

namespace {

using klinechartkit::kKLinePaintGold;
using klinechartkit::KLineOrderLinesPaintTest;
using klinechartkit::KLinePaintTest;
using klinechartkit::Ohlc;
using klinechartkit::PaintedOrderLines;

TEST_F(KLinePaintTest, CandleBodiesAndWicksByDirectionAndSwitches) {
  struct Row {
    const char* what;
    Ohlc bar;
    int redUp, solid, hollow;
    bool filled;
    bool rising;
  };
  const Row rows[] = {
      {"rising, solid", {100, 112, 95, 110}, 0, 1, 0, true, true},
      {"rising with red up", {100, 112, 95, 110}, 1, 1, 0, true, true},
      {"rising outlined when not solid", {100, 112, 95, 110}, 0, 0, 0, false, true},
      {"falling, filled", {110, 112, 95, 100}, 0, 1, 0, true, false},
      {"falling outlined when hollow", {110, 112, 95, 100}, 0, 1, 1, false, false},
  };
  for (const Row& row : rows) {
    CUserUsageHabit::GetInstance()->m_nUpDownColorMode = row.redUp;
    CConfig::GetInstance()->SetSwitch(CConfig::kSwitchSolidRisingCandle, row.solid);
    CConfig::GetInstance()->SetSwitch(CConfig::kSwitchHollowFallingCandle, row.hollow);
    CKLineWnd& w = Chart({row.bar});
    const COLORREF colour = row.rising ? Rise(row.redUp) : Fall(row.redUp);
    const int x = X(w, 11), cx = x + 4;
    const int yTop = Y(w, std::max(row.bar.open, row.bar.close)), yBottom = Y(w, std::min(row.bar.open, row.bar.close));
    const int mid = (yTop + yBottom) / 2;
    EXPECT_EQ(LayerPixel(0, x, mid), colour) << row.what;                 // the body's left edge
    EXPECT_EQ(LayerPixel(0, x + 8, mid), colour) << row.what;             // and its right edge
    EXPECT_EQ(LayerPixel(0, x + 2, mid), row.filled ? colour : back) << row.what;
    EXPECT_EQ(LayerPixel(0, x + 2, yBottom), colour) << row.what;         // one row more at the bottom
    EXPECT_EQ(LayerPixel(0, x + 2, yBottom + 1), back) << row.what;
    EXPECT_EQ(LayerPixel(0, cx, Y(w, 112)), colour) << row.what;          // upper wick from the high
    EXPECT_EQ(LayerPixel(0, cx, Y(w, 96)), colour) << row.what;           // lower wick
    EXPECT_EQ(LayerPixel(0, cx + 1, Y(w, 112)), back) << row.what;        // in the centre column only
  }
}

TEST_F(KLinePaintTest, ADojiIsAFlatLineAndACloseAboveTheHighReachesTheWick) {
  CKLineWnd& doji = Chart({{105, 112, 95, 105}});
  const int x = X(doji, 11);
  const COLORREF flat = CConfig::GetInstance()->GetCurrentColourScheme().colours[36];
  for (int dx = 0; dx < 9; ++dx) EXPECT_EQ(LayerPixel(0, x + dx, Y(doji, 105)), flat) << dx;
  EXPECT_EQ(LayerPixel(0, x + 4, Y(doji, 112)), flat);
  EXPECT_EQ(LayerPixel(0, x + 4, Y(doji, 95) - 1), flat);  // a line leaves out its end point
  EXPECT_EQ(LayerPixel(0, x + 9, Y(doji, 105)), back);

  // The close lies above the high: the upper wick starts at the close, which is the body's top.
  CKLineWnd& above = Chart({{100, 108, 95, 115}});
  EXPECT_EQ(LayerPixel(0, X(above, 11) + 4, Y(above, 115)), Rise());
  EXPECT_EQ(LayerPixel(0, X(above, 11) + 4, Y(above, 115) - 1), back);
}

TEST_F(KLinePaintTest, OhlcTicksAndPriceLines) {
  CKLineWnd& ohlc = Chart({{100, 112, 95, 110}}, 1);
  const int x = X(ohlc, 11);
  EXPECT_EQ(LayerPixel(0, x, Y(ohlc, 100)), Rise());          // open tick, left
  EXPECT_EQ(LayerPixel(0, x + 7, Y(ohlc, 110)), Rise());      // close tick, right, to x + width - 1
  EXPECT_EQ(LayerPixel(0, x + 8, Y(ohlc, 110)), back);
  EXPECT_EQ(LayerPixel(0, x + 7, Y(ohlc, 100)), back);
  EXPECT_EQ(LayerPixel(0, x + 4, Y(ohlc, 105)), Rise());      // the high-low stroke
  struct Row {
    int type;
    float value;  // of the last bar the line passes through at its centre
  };
  for (const Row& row : {Row{3, 100}, Row{4, 110}, Row{5, 112}, Row{6, 95}}) {
    CKLineWnd& w = Chart({{100, 112, 95, 110}, {100, 112, 95, 110}}, row.type);
    EXPECT_EQ(LayerPixel(0, X(w, 10) + 4, Y(w, row.value)), CColorManager::GetInstance()->GetColor(70)) << row.type;
  }
}

TEST_F(KLinePaintTest, TowerBlocksFollowTheirTransitions) {
  // Up 100-110, up 110-115, a fall below the previous lower level 110 (split there), a bounce that
  // stays under the split level (still a falling block), then a rise above it (a rising reversal).
  CKLineWnd& w = Chart({{100, 111, 99, 110}, {110, 116, 109, 115}, {115, 116, 104, 105}, {105, 109, 104, 108},
                        {108, 114, 107, 113}},
                       2);
  const int x7 = X(w, 7), x8 = X(w, 8), x9 = X(w, 9), x10 = X(w, 10), x11 = X(w, 11);
  struct Row {
    const char* what;
    int x;
    float value;
    COLORREF colour;
  };
  const Row rows[] = {
      {"first block up", x7, 105, Rise()},
      {"second block up from the higher level", x8, 112.5f, Rise()},
      {"reversal: above the split level rising", x9, 112.5f, Rise()},
      {"reversal: below the split level falling", x9, 107, Fall()},
      {"a bounce under the split level stays falling", x10, 106.5f, Fall()},
      // The down block's upper level 108 is the split of the rising reversal that follows.
      {"a rise above the down block: falling part", x11, 106.5f, Fall()},
      {"a rise above the down block: rising part", x11, 110.5f, Rise()},
  };
  for (const Row& row : rows) EXPECT_EQ(LayerPixel(0, row.x + 3, Y(w, row.value)), row.colour) << row.what;
  // Up 100-110, up 110-115, a fall below the previous lower level 110 splits the block there. The row at the split level goes to one part only: the rising part in this falling reversal.
  EXPECT_EQ(LayerPixel(0, x9 + 3, Y(w, 110)), Rise());
  EXPECT_EQ(LayerPixel(0, x9 + 3, Y(w, 110) + 1), Fall());

  // A paint that starts at a positive repaint mark continues from the saved state: same pixels.
  std::vector<COLORREF> full;
  for (int y = 0; y < 300; ++y)
    for (int x = X(w, 10); x < X(w, 12); ++x) full.push_back(LayerPixel(0, x, y));
  w.m_panes[0]->repaintMark = w.m_kline.count - 2;
  const RECT tail{X(w, 10), 0, X(w, 12), 300};
  screen.InvalidateChild(0, &w, &tail);
  Paint();
  std::vector<COLORREF> partial;
  for (int y = 0; y < 300; ++y)
    for (int x = X(w, 10); x < X(w, 12); ++x) partial.push_back(LayerPixel(0, x, y));
  EXPECT_EQ(partial, full);
}

// The tower's transitions as a table: the state (A, B, C, S, D) before a bar with open o and close c,
// the block it gives (kind 0 up, 1 down, 2 falling reversal, 3 rising reversal; start level X,
// split level M, flag F) and the state after it.
TEST(KLineTowerTest, EveryStateAndFlagGivesItsBlock) {
  using State = CKLineWnd::TowerState;
  struct Row {
    const char* what;
    State before;
    bool fresh;
    double o, c;
    int kind;
    double level, split;
    int f;
    State after;
  };
  const Row rows[] = {
      {"fresh, rising", {}, true, 100, 110, 0, 100, 100, 0, {100, 100, 110, 0, 0}},
      {"fresh, falling", {}, true, 110, 100, 1, 110, 110, 1, {110, 110, 100, 1, 1}},
      {"S 0: above the lower level, up from the higher", {100, 100, 110, 0, 0}, false, 110, 105, 0, 110, 110, 1,
       {110, 110, 105, 0, 1}},
      {"S 0: below the lower level, a falling reversal there", {100, 100, 110, 0, 0}, false, 110, 95, 2, 110, 100, 0,
       {110, 100, 95, 2, 0}},
      {"S 1: below the higher level, down from the lower", {110, 110, 100, 1, 1}, false, 100, 104, 1, 100, 100, 0,
       {100, 100, 104, 1, 0}},
      {"S 1: above the higher level, a rising reversal there", {110, 110, 100, 1, 1}, false, 100, 115, 3, 100, 110, 1,
       {100, 110, 115, 3, 1}},
      {"S 3, D 0: at the split level is up", {100, 110, 115, 3, 0}, false, 115, 110, 0, 115, 115, 1, {115, 115, 110, 0, 1}},
      {"S 3, D 0: below it falls, F 0", {100, 110, 115, 3, 0}, false, 115, 105, 2, 115, 110, 0, {115, 110, 105, 2, 0}},
      {"S 3, D 1: at the split level falls, F 1", {100, 110, 115, 3, 1}, false, 115, 110, 2, 115, 110, 1,
       {115, 110, 110, 2, 1}},
      {"S 3, D 1: above it is up", {100, 110, 115, 3, 1}, false, 115, 111, 0, 115, 115, 1, {115, 115, 111, 0, 1}},
      {"S 2, D 1: at the split level is down", {110, 100, 95, 2, 1}, false, 95, 100, 1, 95, 95, 0, {95, 95, 100, 1, 0}},
      {"S 2, D 1: above it rises, F 1", {110, 100, 95, 2, 1}, false, 95, 105, 3, 95, 100, 1, {95, 100, 105, 3, 1}},
      {"S 2, D 0: at the split level rises, F 0", {110, 100, 95, 2, 0}, false, 95, 100, 3, 95, 100, 0,
       {95, 100, 100, 3, 0}},
      {"S 2, D 0: below it is down", {110, 100, 95, 2, 0}, false, 95, 99, 1, 95, 95, 0, {95, 95, 99, 1, 0}},
  };
  for (const Row& r : rows) {
    State s = r.before;
    const CKLineWnd::TowerBlock b = CKLineWnd::NextTowerBlock(s, r.fresh, r.o, r.c);
    EXPECT_EQ(b.kind, r.kind) << r.what;
    EXPECT_EQ(b.level, r.level) << r.what;
    if (b.kind >= 2) { EXPECT_EQ(b.split, r.split) << r.what; }
    EXPECT_EQ(b.f, r.f) << r.what;
    EXPECT_EQ((std::vector<double>{s.a, s.b, s.c, double(s.s), double(s.d)}),
              (std::vector<double>{r.after.a, r.after.b, r.after.c, double(r.after.s), double(r.after.d)}))
        << r.what;
  }
}

TEST_F(KLinePaintTest, ExtremeMarkersGoToTheFirstExtremeAndStayInThePlot) {
  CKLineWnd& w = Chart({{100, 120, 90, 101}, {100, 104, 96, 101}, {100, 120, 96, 101}, {100, 104, 96, 101}});
  std::vector<RECT> rects;
  w.CollectExtremeMarkerRects(rects);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].left, X(w, 8));  // the earlier of the two highs of 120
  EXPECT_EQ(rects[0].bottom, Y(w, 120));
  EXPECT_EQ(rects[1].top, Y(w, 90));
  w.m_bReverse = TRUE;
  w.RescalePane(0);
  rects.clear();
  w.CollectExtremeMarkerRects(rects);
  EXPECT_EQ(rects[0].top, Y(w, 120));     // reversed: the high's marker below it
  EXPECT_EQ(rects[1].bottom, Y(w, 90));
  // The newest bar holds the high: its marker is shifted left to end at the plot's right edge.
  CKLineWnd& last = Chart({{100, 130, 96, 101}}, 0, 216);  // the newest bar at 143, the plot ends at 155
  std::vector<RECT> shifted;
  last.CollectExtremeMarkerRects(shifted);
  ASSERT_FALSE(shifted.empty());
  EXPECT_EQ(shifted[0].right, last.GetKLinePlotRight());
  EXPECT_LT(shifted[0].left, X(last, 11));
}

// A price label cut at the window's edge reads as another price ("2351.060" shown "2351.06"): the
// value axis is as wide as the product's widest label and last-price tag need, and the bars end
// left of it.
TEST_F(KLinePaintTest, TheValueAxisHoldsTheWholeWidestPriceOfTheProduct) {
  struct Row {
    const char* what;
    float price;
    int digits;
    const char16_t* tag;
    bool wider;  // than the narrowest axis
  };
  const Row rows[] = {
      {"three figures", 103, 2, u"103.00", false},
      {"gold in three digits", 2351.06f, 3, u"2351.060", true},
      {"an index of eight characters", 38000.5f, 2, u"38000.50", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    store.AddProduct(kKLinePaintGold, row.digits);
    MarketItem quote;
    quote.last = row.price;
    quote.buyPrice = row.price;
    quote.sellPrice = row.price;
    store.quotes[kKLinePaintGold] = quote;
    const float s = row.price / 100;
    CKLineWnd& w = Chart(std::vector<Ohlc>(12, Ohlc{row.price, row.price + 4 * s, row.price - 4 * s, row.price}));
    EXPECT_EQ(w.GetKLineValueAxisLeft() < w.m_nWidth - CKLineWnd::kAxisWidth, row.wider);
    EXPECT_EQ(w.GetKLinePlotRight(), w.GetKLineValueAxisLeft() - 1);
    EXPECT_LE(X(w, 11) + w.m_nBarWidth, w.GetKLinePlotRight()) << "the newest bar ends left of the axis";

    std::vector<DrawTextCall> texts;
    SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back(c); });
    Repaint(w);
    SetDrawTextHook(nullptr);
    std::vector<RECT> rects;
    w.CollectPriceLineRects(rects);
    ASSERT_GE(rects.size(), 4u);
    const RECT& tag = rects[3];
    EXPECT_LE(tag.right, w.m_nWidth) << "the last-price tag ends inside the window";
    int axisLabels = 0;
    bool tagDrawn = false;
    for (const DrawTextCall& c : texts) {
      if (c.rect.left < w.GetKLineValueAxisLeft()) continue;
      // Measured in the font the label was drawn with: the whole text lies inside the window.
      CFont font;
      font.CreateFontIndirect(&c.font);
      CDC measure;
      measure.CreateCompatibleDC(nullptr);
      CFont* old = measure.SelectObject(&font);
      const int width = int(measure.GetTextExtent(CString(c.text)).cx);
      measure.SelectObject(old);
      const int left = (c.format & DT_CENTER) ? (c.rect.left + c.rect.right - width) / 2 : c.rect.left;
      EXPECT_LE(left + width, w.m_nWidth) << "cut: " << CString(c.text).ToUtf8();
      if (c.text == row.tag && ::PtInRect(&tag, POINT{(c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2}))
        tagDrawn = true;
      else ++axisLabels;
    }
    EXPECT_TRUE(tagDrawn) << "the tag prints the whole price";
    EXPECT_GT(axisLabels, 2);
  }
}

TEST_F(KLinePaintTest, PriceRowsOnlyOverTheBackgroundAndTagsInsideThePane) {
  MarketItem quote;
  quote.last = 103;
  quote.buyPrice = 103.5f;
  quote.sellPrice = 102.5f;
  store.quotes[kKLinePaintGold] = quote;
  CKLineWnd& w = Chart({{100, 112, 95, 110}});
  const int y = Y(w, 103);
  const COLORREF line = CColorManager::GetInstance()->GetColor(67);
  int dashes = 0;
  for (int x = 0; x < w.GetKLinePlotRight(); ++x) {
    const COLORREF under = LayerPixel(0, x, y);
    const COLORREF shown = LayerPixel(2, x, y);
    if (under != back) {
      EXPECT_EQ(shown, under) << x;  // bars keep their pixels
    } else if (x % 6 < 3) {
      EXPECT_EQ(shown, line) << x;
      ++dashes;
    } else {
      EXPECT_EQ(shown, back) << x;
    }
  }
  EXPECT_GT(dashes, 20);
  // The last-price tag sits on the value axis; the collector names the same places as the painters.
  std::vector<RECT> rects;
  w.CollectPriceLineRects(rects);
  // Three rows, the last tag, the ask and bid tags, the value labels beside the last tag.
  ASSERT_EQ(rects.size(), 7u);
  EXPECT_EQ(rects[3].left, w.GetKLineValueAxisLeft() + 7);
  EXPECT_LT(rects[4].bottom, Y(w, 103.5f));  // ask tag above its row
  EXPECT_GT(rects[5].top, Y(w, 102.5f));     // bid tag below
  // Each tag prints its own field of the quote: the last price, the ask, the bid.
  std::vector<DrawTextCall> texts;
  SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back(c); });
  Repaint(w);
  SetDrawTextHook(nullptr);
  auto textIn = [&](const RECT& tag) {
    std::u16string found;
    for (const DrawTextCall& c : texts) {
      const POINT centre{(c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2};
      if (::PtInRect(&tag, centre)) found = c.text;
    }
    return CString(found);
  };
  EXPECT_EQ(textIn(rects[3]), CString(u"103.00")) << "the last-price tag";
  EXPECT_EQ(textIn(rects[4]), CString(u"103.50")) << "the ask tag";
  EXPECT_EQ(textIn(rects[5]), CString(u"102.50")) << "the bid tag";
  w.m_bReverse = TRUE;
  w.RescalePane(0);
  rects.clear();
  w.CollectPriceLineRects(rects);
  EXPECT_GT(rects[4].top, Y(w, 103.5f));     // reversed: the ask tag below, as painted
  EXPECT_LT(rects[5].bottom, Y(w, 102.5f));

  struct Row {
    const char* what;
    float last;
    bool quote;
    std::uint32_t anchor;
  };
  const Row rows[] = {{"last price 0", 0, true, 0}, {"no quote", 103, false, 0}, {"not at the newest bar", 103, true, 1}};
  // (All twelve bars fit, so "not at the newest bar" is set by hand.)
  for (const Row& row : rows) {
    store.quotes.clear();
    if (row.quote) {
      quote.last = row.last;
      store.quotes[kKLinePaintGold] = quote;
    }
    CKLineWnd& c = Chart({{100, 112, 95, 110}});
    if (row.anchor) {
      c.m_kline.atNewest = 0;
      Repaint(c);
    }
    std::vector<RECT> none;
    c.CollectPriceLineRects(none);
    EXPECT_TRUE(none.empty()) << row.what;
    int drawn = 0;
    for (int x = 0; x < c.GetKLinePlotRight(); ++x)
      if (LayerPixel(2, x, Y(c, 103)) == line) ++drawn;
    EXPECT_EQ(drawn, 0) << row.what;
  }
}

TEST_F(KLinePaintTest, BarValuesForTheDrawingToolsAndSplitterColours) {
  CKLineWnd& w = Chart({{100, 112, 95, 110}, {110, 114, 108, 111}, {111, 113, 100, 101}});
  std::vector<POINT> points;
  w.CollectBarValues(X(w, 9) + 1, X(w, 11) + 1, 2, points);
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].x, X(w, 9) + 4);
  EXPECT_EQ(points[0].y, Y(w, 112));
  EXPECT_EQ(points[1].y, Y(w, 114));
  points.clear();
  w.CollectBarValues(X(w, 10), X(w, 10) + 3, 1, points);  // x2 on x1's bar
  EXPECT_TRUE(points.empty());
  w.CollectBarValues(X(w, 10), 2000, 1, points);  // x2 past the shown bars
  EXPECT_TRUE(points.empty());

  w.SetPaneCount(2);
  struct Row {
    int style;
    COLORREF colour;
  };
  for (const Row& row : {Row{1, RGB(0x1A, 0x1A, 0x1A)}, Row{0, RGB(0xFF, 0xFF, 0xFF)}}) {
    home.Write("UserData/User.ini", "[INFO]\nnStyle=" + std::to_string(row.style) + "\n");
    CConfig::GetInstance()->LoadUserIniInfo();
    w.ApplySkinToSplitters();
    EXPECT_EQ(w.m_panes[1]->splitter.m_crDragColor, row.colour) << row.style;
  }
}

// The drawing tools' engine on the chart's own bars: fans end at the data, regressions read the
// bars' closes, highs and lows.
TEST_F(KLinePaintTest, AFanOrSpeedLinesStartingPastTheDataAreNotDrawn) {
  CKLineWnd& w = Chart({});
  CKLineWnd* bound = &w;
  KLineWndLineChart lineChart(bound);
  CKlineDrawLine engine(&lineChart, 0);
  engine.RefreshPlot();
  // The data ends a bar's width before the slot after the last bar: the last bar's x + 13 - 9.
  const int last = X(w, 11);
  struct Case {
    int x1;
    bool drawn;
  } cases[] = {{X(w, 6), true}, {last + 4, true}, {last + 5, false}, {last + 40, false}};
  for (int type : {linetool::kGannFan, linetool::kSpeedLines})
    for (const Case& c : cases) {
      Canvas canvas(400, 300, RGB(0, 0, 0));
      DrawLineShape fan;
      fan.type = type;
      fan.x1 = c.x1, fan.y1 = Y(w, 98), fan.x2 = c.x1 + 30, fan.y2 = Y(w, 103);
      fan.colour = RGB(255, 0, 0);
      engine.DrawShape(&canvas.dc, fan);
      EXPECT_EQ(!canvas.Where(fan.colour).empty(), c.drawn) << type << " at the last bar + " << c.x1 - last;
    }
}

TEST_F(KLinePaintTest, RegressionsFitTheClosesAndBoundTheHighsAndLows) {
  // A rising series whose closes zig-zag; opens lie apart from the closes, highs 6 above, lows 2 below.
  std::vector<Ohlc> bars;
  for (int i = 0; i < 12; ++i) {
    const float close = 100.0f + 2.0f * float(i) + (i % 2 ? 1.0f : -1.0f);
    bars.push_back({close - 3, close + 6, close - 2, close});
  }
  CKLineWnd& w = Chart(bars);
  CKLineWnd* bound = &w;
  KLineWndLineChart lineChart(bound);
  CKlineDrawLine engine(&lineChart, 0);
  engine.RefreshPlot();
  // From bar 2 to bar 10: bars 2 to 9 take part.
  const std::optional<linegeom::RegressionFit> fit = engine.FitRegression(X(w, 2) + 1, X(w, 10) + 1);
  ASSERT_TRUE(fit.has_value());
  EXPECT_LT(fit->k, 0) << "a rising series climbs up the screen";
  double closeResiduals = 0, highGap = 1e9, lowGap = 1e9;
  for (int i = 2; i < 10; ++i) {
    const double x = X(w, i) + 9 / 2;  // the bar's middle
    const Ohlc& b = bars[std::size_t(i)];
    closeResiduals += Y(w, b.close) - (fit->k * x + fit->centre);
    const double high = Y(w, b.high) - (fit->k * x + fit->upper);  // at or below the upper line
    const double low = (fit->k * x + fit->lower) - Y(w, b.low);    // at or above the lower line
    EXPECT_GE(high, -1e-6) << "bar " << i << "'s high is above the upper line";
    EXPECT_GE(low, -1e-6) << "bar " << i << "'s low is below the lower line";
    highGap = std::min(highGap, high);
    lowGap = std::min(lowGap, low);
  }
  EXPECT_NEAR(closeResiduals, 0.0, 1e-6) << "the centre is the closes' fit";
  EXPECT_NEAR(highGap, 0.0, 1e-6) << "the upper line touches the highest high";
  EXPECT_NEAR(lowGap, 0.0, 1e-6) << "the lower line touches the lowest low";
  // No bars between the two points: nothing to fit.
  EXPECT_FALSE(engine.FitRegression(X(w, 4), X(w, 4) + 3).has_value());
  EXPECT_FALSE(engine.FitRegression(X(w, 4), 2000).has_value()) << "the end past the shown bars";
}

TEST_F(KLinePaintTest, AQuoteThatMovesOnlyTheNewestBarRepaintsTwoSlotsPerPane) {
  CKLineWnd& w = Chart({{100, 112, 95, 110}});
  w.SetPaneCount(2);
  w.UpdateData(kKLinePaintGold, FALSE);  // the first data repaints everything once
  Repaint(w);
  struct Row {
    const char* what;
    float newClose;  // of the newest bar
    bool partial;
  };
  const Row rows[] = {
      {"inside every range", 108, true},
      {"a new high moves the main range", 140, false},
  };
  for (const Row& row : rows) {
    std::vector<std::pair<int, RECT>> seen;
    screen.SetInvalidationObserver([&](int layer, const RECT& r) { seen.push_back({layer, r}); });
    store.bars[kKLinePaintGold].back().close = row.newClose;
    store.bars[kKLinePaintGold].back().high = std::max(112.0f, row.newClose);
    const int oldCount = w.m_kline.count;
    w.UpdateData(kKLinePaintGold, FALSE);
    screen.SetInvalidationObserver(nullptr);
    std::vector<RECT> layer0;
    for (const auto& [layer, r] : seen)
      if (layer == 0) layer0.push_back(r);
    ASSERT_FALSE(layer0.empty()) << row.what;
    const RECT& main = layer0[0];
    if (row.partial) {
      EXPECT_EQ(main.left, X(w, oldCount - 2) + 4) << row.what;
      EXPECT_EQ(main.right, w.IndexToX(w.m_kline.windowStart + w.m_kline.count)) << row.what;
      EXPECT_EQ(main.top, w.GetPlotTop(0)) << row.what;
      EXPECT_EQ(main.bottom, w.GetPlotTop(0) + w.GetPlotHeight(0)) << row.what;
      EXPECT_EQ(w.m_panes[0]->repaintMark, oldCount - 2) << row.what;
    } else {
      EXPECT_EQ(main.left, 0) << row.what;
      EXPECT_EQ(main.right, 400) << row.what;
      EXPECT_EQ(w.m_panes[0]->repaintMark, -1) << row.what;
    }
    // What the partial paint leaves equals a full repaint.
    Paint();
    std::vector<COLORREF> after;
    for (int y = 0; y < 300; y += 2)
      for (int x = 0; x < 400; x += 2) after.push_back(LayerPixel(0, x, y));
    Repaint(w);
    std::vector<COLORREF> full;
    for (int y = 0; y < 300; y += 2)
      for (int x = 0; x < 400; x += 2) full.push_back(LayerPixel(0, x, y));
    EXPECT_EQ(after, full) << row.what;
  }
}

// Reference prices: a line and a box only inside [lowest low, highest high]; the box of a price at
// the top moves down into the plot; a price of 0 prints "---".
TEST_F(KLinePaintTest, ReferenceLinesInsideTheRangeWithTheirBoxesInThePlot) {
  std::vector<DrawTextCall> texts;
  SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back(c); });
  auto box = [&](const std::u16string& text) -> const DrawTextCall* {
    for (const DrawTextCall& c : texts)
      if (c.text == text) return &c;
    return nullptr;
  };
  CKLineWnd& w = Chart({{100, 112, 95, 110}});  // lows down to 95, highs up to 112
  w.m_referencePrices = {100, 120, 90, 112};
  texts.clear();
  Repaint(w);
  const COLORREF line = RGB(0x47, 0x47, 0x47);
  const struct {
    float price;
    const char16_t* text;
    bool drawn;
  } rows[] = {{100, u"100.00", true}, {120, u"120.00", false}, {90, u"90.00", false}, {112, u"112.00", true}};
  for (const auto& r : rows) {
    EXPECT_EQ(box(r.text) != nullptr, r.drawn) << r.price;
    if (!r.drawn) continue;
    int across = 0;
    for (int x = w.GetKLineLeftAxisWidth(); x < w.GetKLinePlotRight(); ++x) across += LayerPixel(0, x, Y(w, r.price)) == line;
    EXPECT_GT(across, 100) << r.price;
  }
  EXPECT_EQ(box(u"100.00")->rect.bottom, Y(w, 100)) << "the box rests on its line";
  EXPECT_EQ(box(u"112.00")->rect.top, w.GetPlotTop(0)) << "moved down into the plot";
  // A chart whose lows reach 0: the reference price 0 is in range and prints "---".
  CKLineWnd& zero = Chart({{5, 112, 0, 110}});
  zero.m_referencePrices = {0};
  texts.clear();
  Repaint(zero);
  ASSERT_NE(box(u"---"), nullptr);
  EXPECT_EQ(box(u"---")->rect.bottom, Y(zero, 0));
  SetDrawTextHook(nullptr);
}

// A second product: its bars in scheme entry 12 where its times match the main bars, nothing where
// it has none, and no main indicator while it shows.
TEST_F(KLinePaintTest, OverlayBarsAlignByTimeAndHideTheMainIndicators) {
  constexpr int kSilver = 0x414741;
  store.AddProduct(kSilver, 3);
  CKLineWnd& w = Chart({{100, 112, 95, 110}});
  std::vector<KLineBar> silver = store.bars[kKLinePaintGold];
  for (KLineBar& b : silver) b.open *= 0.2f, b.high *= 0.2f, b.low *= 0.2f, b.close *= 0.2f;
  silver.erase(silver.begin() + 5);  // no bar at the sixth time
  store.bars[kSilver] = silver;
  auto set = std::make_unique<IndicatorResultSet>();
  set->name = u"MAIN";
  set->lineCount = 1;
  set->valid = 1;
  IndicatorLine& l = set->lines[0];
  l.colour = int(RGB(1, 2, 3));
  l.Reserve(w.m_kline.capacity + 1);
  l.begin = w.m_kline.windowStart;
  l.end = w.m_kline.windowStart + w.m_kline.count;
  for (int i = l.begin; i < l.end; ++i) l.values[i] = 103;
  w.m_mainSets.push_back(std::move(set));
  w.SetOverlay(kSilver);
  ASSERT_EQ(w.m_overlays.size(), 1u);
  ASSERT_GT(w.m_overlays[0]->series.count, 0);
  Repaint(w);
  const COLORREF overlay = CConfig::GetInstance()->GetCurrentColourScheme().colours[12];
  auto column = [&](int k, COLORREF c) {
    int n = 0;
    for (int y = w.GetPlotTop(0); y < w.GetPlotBottom(0); ++y) n += LayerPixel(0, X(w, k) + 4, y) == c;
    return n;
  };
  for (int k = 0; k < 12; ++k) EXPECT_EQ(column(k, overlay) > 0, k != 5) << k;
  int mainLine = 0;
  for (int k = 0; k < 12; ++k) mainLine += column(k, RGB(1, 2, 3));
  EXPECT_EQ(mainLine, 0) << "no main indicator over the overlays";
}

// Selection marks on every (count + 9) / 10-th bar of a selected line; bar marks from the period's
// marker list, 16 x 13 at the plot bottom, left arrows (269) or right arrows (268) by the mode.
TEST_F(KLinePaintTest, SelectionMarksAndBarMarks) {
  CKLineWnd& w = Chart({{100, 112, 95, 110}});
  auto set = std::make_unique<IndicatorResultSet>();
  set->name = u"MAIN";
  set->lineCount = 1;
  set->valid = 1;
  IndicatorLine& l = set->lines[0];
  l.colour = int(RGB(1, 2, 3));
  l.Reserve(w.m_kline.capacity + 1);
  l.begin = w.m_kline.windowStart;
  l.end = w.m_kline.windowStart + w.m_kline.count;
  for (int i = l.begin; i < l.end; ++i) l.values[i] = 90;  // under the bars
  w.m_mainSets.push_back(std::move(set));
  w.m_nSelectedPane = 0;
  w.m_pSelectedSet = w.m_mainSets.back().get();
  w.RescalePane(0);
  Repaint(w);
  const COLORREF mark = CColorManager::GetInstance()->GetColor(70);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(LayerPixel(0, X(w, k) + 4 - 2, Y(w, 90) - 2) == mark, k % 2 == 0) << k;
  w.m_pSelectedSet = nullptr;
  w.m_nSelectedPane = -1;

  store.markers[w.m_nPeriod] = {int(w.Bar(w.m_kline.windowStart + 3).time), int(w.Bar(w.m_kline.windowStart + 7).time)};
  const struct {
    int mode;
    COLORREF fill;  // of the arrow bitmap's middle
  } modes[] = {{1, RGB(0xD2, 0x3C, 0x3C)}, {2, RGB(0x3C, 0xA0, 0x3C)}, {0, 0}};
  for (const auto& m : modes) {
    CConfig::GetInstance()->SetSwitch(CConfig::kSwitchBarMarkMode, m.mode);
    Repaint(w);
    for (int k : {3, 4, 7}) {
      const COLORREF at = LayerPixel(0, X(w, k) + 8, w.GetPlotBottom(0) + 6);
      EXPECT_EQ(at == m.fill, m.mode != 0 && k != 4) << m.mode << " bar " << k;
    }
  }
  CConfig::GetInstance()->SetSwitch(CConfig::kSwitchBarMarkMode, 0);
}

// A new first bar, an overlay or a line that asks for whole repaints turn the two-slot repaint into
// whole panes; the partial case also repaints the markers and tags before and after the load.
TEST_F(KLinePaintTest, WholePanesWhenTheFirstBarAnOverlayOrAFlaggedLineChange) {
  const struct {
    const char* what;
    std::function<void(FakeKLineStore&, CKLineWnd&)> setup;
    bool wholeMain, wholeSub;
  } rows[] = {
      {"nothing special", nullptr, false, false},
      {"a new first bar", [](FakeKLineStore& s, CKLineWnd&) { s.bars[kKLinePaintGold].erase(s.bars[kKLinePaintGold].begin()); },
       true, true},
      {"an overlay", [](FakeKLineStore&, CKLineWnd& w) {
         w.m_overlays.push_back(std::make_unique<OverlayEntry>());
         w.m_overlays.back()->productId = 0x414741;
       }, true, true},
      {"a main line that repaints whole", [](FakeKLineStore& s, CKLineWnd& w) {
         s.AddFormula(u"BACKWARD", true);
         s.wholeRepaintFormulas = {"BACKWARD"};
         w.SelectIndicator(u"BACKWARD");
       }, true, false},
  };
  for (const auto& row : rows) {
    CKLineWnd& w = Chart({{100, 112, 95, 110}});
    w.SetPaneCount(2);
    w.UpdateData(kKLinePaintGold, FALSE);
    Repaint(w);
    if (row.setup) row.setup(store, w);
    std::vector<RECT> markersBefore, tagsBefore;
    w.CollectExtremeMarkerRects(markersBefore);
    w.CollectPriceLineRects(tagsBefore);
    std::vector<std::pair<int, RECT>> seen;
    screen.SetInvalidationObserver([&](int layer, const RECT& r) { seen.push_back({layer, r}); });
    store.bars[kKLinePaintGold].back().close = 108;
    w.UpdateData(kKLinePaintGold, FALSE);
    screen.SetInvalidationObserver(nullptr);
    std::vector<RECT> layers[3];
    for (const auto& [layer, r] : seen)
      if (layer >= 0 && layer < 3) layers[layer].push_back(r);
    ASSERT_FALSE(layers[0].empty()) << row.what;
    const bool wholeMain = layers[0][0].left == 0 && layers[0][0].right == 400;
    EXPECT_EQ(wholeMain, row.wholeMain) << row.what;
    if (row.wholeMain && row.wholeSub) continue;
    ASSERT_GE(layers[0].size(), 2u) << row.what;
    EXPECT_EQ(layers[0][1].left == 0, row.wholeSub) << row.what;
    // The markers' rectangles before and after the load (the same here: the extremes stay).
    std::vector<RECT> markersAfter;
    w.CollectExtremeMarkerRects(markersAfter);
    EXPECT_EQ(layers[1].size(), markersBefore.size() + markersAfter.size()) << row.what;
  }
}

// A bid too near the pane top: no row, while its tag (below the row) is still drawn when the tag
// itself ends below paneTop + 22.
TEST_F(KLinePaintTest, RowsNearThePaneTopAreLeftOutButTheirTagsMayShow) {
  MarketItem quote;
  quote.last = 103;
  quote.buyPrice = 104;
  store.quotes[kKLinePaintGold] = quote;
  CKLineWnd& w = Chart({{100, 112, 95, 110}});
  const int paneTop = w.GetPaneTop(0);
  // The bid price whose row lies 15 pixels under the pane top.
  float bid = 112;
  while (Y(w, bid) > paneTop + 15) bid += 0.05f;
  store.quotes[kKLinePaintGold].sellPrice = bid;
  w.UpdateData(kKLinePaintGold, FALSE);
  Repaint(w);
  const int y = Y(w, bid);
  ASSERT_LE(y, paneTop + 22);
  const COLORREF line = CColorManager::GetInstance()->GetColor(67);
  int dashes = 0;
  for (int x = w.GetKLineLeftAxisWidth(); x < w.GetKLinePlotRight(); ++x) dashes += LayerPixel(2, x, y) == line;
  EXPECT_EQ(dashes, 0) << "no bid row";
  std::vector<DrawTextCall> texts;
  SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back(c); });
  Repaint(w);
  SetDrawTextHook(nullptr);
  CString bidText;
  FormatFloatOrDash(bidText, 2, bid, false);
  const DrawTextCall* tag = nullptr;
  for (const DrawTextCall& c : texts)
    if (c.text == bidText.Str()) tag = &c;
  ASSERT_NE(tag, nullptr) << "the bid tag ends below paneTop + 22";
  EXPECT_EQ(tag->rect.top, y + 2);
}

// A bar whose prices cannot be placed is skipped; its neighbours are drawn as usual.
TEST_F(KLinePaintTest, ABarWithoutAPlaceIsSkipped) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  CKLineWnd& w = Chart({{100, 112, 95, 110}, {nan, nan, nan, nan}, {100, 112, 95, 110}});
  auto drawn = [&](int k) {
    int n = 0;
    for (int y = w.GetPlotTop(0); y < w.GetPlotBottom(0); ++y)
      for (int dx = 0; dx < 9; ++dx) n += LayerPixel(0, X(w, k) + dx, y) != back;
    return n;
  };
  EXPECT_GT(drawn(9), 0);
  EXPECT_EQ(drawn(10), 0);
  EXPECT_GT(drawn(11), 0);
}

TEST_F(KLinePaintTest, TheLoadingAnimationShowsOnlyWhileBarsAreMissing) {
  const std::filesystem::path gif = std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "load.gif";
  std::error_code ec;
  std::filesystem::copy_file(gif, home.Path("load.gif"), ec);
  windows.push_back(std::make_unique<CKLineWnd>());
  CKLineWnd& w = *windows.back();
  screen.AddChild(&w, nullptr, TRUE, RECT{0, 0, 400, 300});
  w.SetActive(TRUE);
  w.SetProduct(kKLinePaintGold, FALSE);  // nothing stored
  Repaint(w);
  EXPECT_NE(LayerPixel(2, 200, 150), back);
  store.AddBars(kKLinePaintGold, 20);
  w.UpdateData(kKLinePaintGold, FALSE);
  Repaint(w);
  EXPECT_EQ(LayerPixel(2, 200, 150), LayerPixel(0, 200, 150));
}


// ---------------------------------------------------------------- order lines


TEST_F(KLineOrderLinesPaintTest, PositionLinesAreSolidTheOthersDashedFromTheirAnchors) {
  PaintedOrderLines lines;
  lines.Add(0, 1, 100.5);
  lines.Add(1, 1, 99, 1);
  lines.Add(6, 2, 102, 2);
  OrderLineItem& custom = lines.Add(5, 2, 97.5);
  custom.custom = 1, custom.labelRatio = 0.5f;
  CKLineWnd& w = ChartWith(lines);
  const int left = w.GetKLineLeftAxisWidth(), right = w.GetKLinePlotRight();
  EXPECT_EQ(lines.m_plot.left, left);
  EXPECT_EQ(lines.m_plot.top, w.GetPlotTop(0));
  EXPECT_EQ(lines.m_plot.right, right);
  EXPECT_EQ(lines.m_plot.bottom, w.GetPlotTop(0) + w.GetPlotHeight(0));
  const struct {
    std::size_t index;
    int x1;
    bool solid;
  } rows[] = {{0, left + 101, true}, {1, left + (right - left) / 2, false}, {2, right - 110, false},
              {3, int(float(right - left) * 0.5f), false}};
  auto it = lines.Lines().begin();
  for (const auto& r : rows) {
    const OrderLineItem& l = **std::next(it, std::ptrdiff_t(r.index));
    const int y = Y(w, float(l.price));
    EXPECT_EQ(l.x1, r.x1) << r.index;
    EXPECT_EQ(l.y1, y) << r.index;
    EXPECT_EQ(l.x2, right) << r.index;
    EXPECT_EQ(l.label.left, r.x1 - 100) << r.index;
    EXPECT_EQ(l.label.top, y - 10) << r.index;
    EXPECT_EQ(l.label.right, r.x1) << r.index;
    EXPECT_EQ(l.label.bottom, y + 10) << r.index;
    if (r.solid) {
      EXPECT_EQ(Runs(1, r.x1, y, 2), (std::vector<int>{right - r.x1, -(400 - right)})) << r.index;
    } else {
      EXPECT_EQ(Runs(1, r.x1, y, 5), (std::vector<int>{7, -4, 7, -4, 7})) << r.index;
    }
    EXPECT_NE(LayerPixel(1, r.x1 - 1, y), CKLineOrderLines::kLineColour) << r.index;
  }
}

TEST_F(KLineOrderLinesPaintTest, LabelsCarryTheSideTagVolumeAndIdAndStayInThePlot) {
  // The tags' words come from the program's tables.
  std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"), std::filesystem::copy_options::recursive);
  CTextRes::DestroyInstance();
  struct TablesGo {
    ~TablesGo() { CTextRes::DestroyInstance(); }
  } tablesGo;
  std::vector<DrawTextCall> texts;
  SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back(c); });
  PaintedOrderLines lines;
  lines.Add(0, 1, 100.5);
  lines.Add(4, 2, 98);
  lines.Add(2, 1, 102, 1);
  CKLineWnd& w = ChartWith(lines);
  auto find = [&](const CString& text, int y) -> const DrawTextCall* {
    for (const DrawTextCall& c : texts)
      if (c.text == text.Str() && c.rect.top <= y && c.rect.bottom >= y) return &c;
    return nullptr;
  };
  const struct {
    std::size_t index;
    CString tag;
    COLORREF fill;
  } rows[] = {{0, CString(u"买入"), CKLineOrderLines::kBuyTagColour},
              {1, CString(u"卖出"), CKLineOrderLines::kSellTagColour},
              {2, CString(u"止盈"), CKLineOrderLines::kBuyTagColour}};
  auto it = lines.Lines().begin();
  for (const auto& r : rows) {
    const OrderLineItem& l = **std::next(it, std::ptrdiff_t(r.index));
    const DrawTextCall* tag = find(r.tag, l.y1);
    ASSERT_NE(tag, nullptr) << r.index;
    EXPECT_EQ(tag->rect.left, l.label.left + 19) << r.index;
    EXPECT_EQ(tag->rect.top, l.label.top) << r.index;
    EXPECT_EQ(tag->rect.bottom, l.label.bottom) << r.index;
    EXPECT_EQ(tag->textColor, RGB(255, 255, 255)) << r.index;
    EXPECT_EQ(LayerPixel(1, l.label.left + 20, l.label.top + 1), r.fill) << r.index;
    const DrawTextCall* volume = find(u"1.00", l.y1);
    ASSERT_NE(volume, nullptr) << r.index;
    EXPECT_EQ(volume->rect.left, tag->rect.right) << r.index;
    EXPECT_EQ(volume->textColor, RGB(205, 205, 205)) << r.index;
    const DrawTextCall* id = find(FormatString(u"#%u", l.id), l.y1 - 1);
    ASSERT_NE(id, nullptr) << r.index;
    EXPECT_EQ(id->rect.left, l.x1) << r.index;
    EXPECT_EQ(id->rect.bottom, l.y1) << r.index;
  }
  // A label near the plot top is cut at the plot's edge.
  const int top = w.GetPlotTop(0);
  OrderLineItem& high = lines.Add(0, 1, PriceAtRow(w, top + 3));
  RepaintAll(w);
  ASSERT_EQ(high.label.top, top - 7);
  EXPECT_NE(LayerPixel(1, high.label.left + 20, top - 1), CKLineOrderLines::kBuyTagColour);
  EXPECT_EQ(LayerPixel(1, high.label.left + 20, top + 1), CKLineOrderLines::kBuyTagColour);
}

TEST_F(KLineOrderLinesPaintTest, TheBandIsStrictForLinesAndInclusiveAtTheBottomForTags) {
  std::vector<DrawTextCall> texts;
  PaintedOrderLines lines;
  CKLineWnd& w = ChartWith(lines);
  const int top = w.GetPlotTop(0), bottom = w.GetPlotBottom(0);
  const float atTop = PriceAtRow(w, top), atBottom = PriceAtRow(w, bottom), nearTop = PriceAtRow(w, top + 1);
  lines.Add(0, 1, atTop);
  lines.Add(0, 1, atBottom);
  lines.Add(0, 1, nearTop);
  SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back(c); });
  RepaintAll(w);
  const int x = w.GetKLinePlotRight() - 5;
  EXPECT_NE(LayerPixel(1, x, top), CKLineOrderLines::kLineColour);
  EXPECT_NE(LayerPixel(1, x, bottom), CKLineOrderLines::kLineColour);
  EXPECT_EQ(LayerPixel(1, x, top + 1), CKLineOrderLines::kLineColour);
  auto tag = [&](float price) -> const DrawTextCall* {
    CString text;
    FormatFloatOrDash(text, w.m_nDigits, price, false);
    for (const DrawTextCall& c : texts)
      if (c.text == text.Str() && c.rect.left >= w.GetKLineValueAxisLeft()) return &c;
    return nullptr;
  };
  EXPECT_EQ(tag(atTop), nullptr);
  const DrawTextCall* low = tag(atBottom);
  ASSERT_NE(low, nullptr);
  EXPECT_EQ(low->rect.bottom, bottom) << "moved up to end at the band's bottom";
  EXPECT_EQ(low->rect.left, w.GetKLineValueAxisLeft() + 7);
  const DrawTextCall* high = tag(nearTop);
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->rect.top, top) << "pushed down to start at the plot top";
  EXPECT_EQ(LayerPixel(2, high->rect.left, high->rect.top + 3), CKLineOrderLines::kLineColour);
}

TEST_F(KLineOrderLinesPaintTest, AverageLinesOnlyWithTheirSwitchAndEnoughVolume) {
  PaintedOrderLines lines;
  CKLineWnd& w = ChartWith(lines);
  const struct {
    BOOL on;
    double buyVolume;
    bool drawn;
  } rows[] = {{TRUE, 1.5, true}, {FALSE, 1.5, false}, {TRUE, 0.0009, false}};
  for (const auto& r : rows) {
    lines.m_bShowAverageLine = r.on;
    lines.m_buyAverage = OrderLineAverage{1, r.buyVolume, 0, 100.5};
    RepaintAll(w);
    const int y = Y(w, 100.5f);
    EXPECT_EQ(LayerPixel(1, w.GetKLinePlotRight() - 5, y) == CKLineOrderLines::kAverageColour, r.drawn) << r.on;
    if (r.drawn) {
      EXPECT_EQ(lines.m_buyAverage.label.right, lines.m_buyAverage.x1 + 10);
      EXPECT_EQ(lines.m_buyAverage.label.left, lines.m_buyAverage.x1 - 100);
    }
  }
}

// The lines' clip ends with them: what the window paints afterwards on layer 1 is not cut.
TEST_F(KLineOrderLinesPaintTest, TheClipIsRestoredAfterTheLines) {
  PaintedOrderLines lines;
  CKLineWnd& w = ChartWith(lines);
  lines.Add(0, 1, 100.5);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, 400, 300);
  CBitmap* old = dc.SelectObject(&bitmap);
  lines.DrawLines(&dc);
  dc.SetPixel(395, 5, RGB(1, 2, 3));
  EXPECT_EQ(dc.GetPixel(395, 5), RGB(1, 2, 3));
  EXPECT_EQ(dc.GetPixel(w.GetKLinePlotRight() - 5, Y(w, 100.5f)), CKLineOrderLines::kLineColour);
  dc.SelectObject(old);
}

}  // namespace
