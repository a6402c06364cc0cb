// The K-line line-tool engine on a fake chart: fans, cycles and regression tools dragged either
// way, level prices read through the pane's axis, the integer bar pitch of the Fibonacci cycle,
// texts in their own colour, and the snail calendar (its dates, where it is drawn, and command
// 719 on the main pane's manager).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <set>
#include <string>
#include <vector>

#include "chartwnd/VirtualScreen.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "drawlines/DrawLineGestures.h"
#include "drawlines/DrawLineTools.h"
#include "drawlines/KlineDrawLine.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "drawlines/LineCoords.h"
#include "fakes/FakeDrawLineChart.h"
#include "kline/KLineWnd.h"
#include "platform/win/qt/Wnd.h"
#include "shell/view/BusinessWnd.h"
#include "support/Canvas.h"
#include "support/GuiApp.h"

namespace {

using namespace linetool;

constexpr COLORREF kKlineBack = RGB(0, 0, 0);
constexpr COLORREF kKlineRed = RGB(255, 0, 0);
constexpr int kKlineW = 320, kKlineH = 240;

DrawLineShape KlineShape(int type, int x1, int y1, int x2 = 0, int y2 = 0, COLORREF colour = kKlineRed) {
  DrawLineShape s;
  s.type = type;
  s.x1 = x1, s.y1 = y1, s.x2 = x2, s.y2 = y2;
  s.colour = colour;
  return s;
}

class KlineEngineTest : public ::testing::Test {
 protected:
  KlineEngineTest() : engine(&chart, 0) {
    ResetLineFamilyStates();
    ResetKLineWndShared();
    chart.plot = {20, 20, 300, 220};
    chart.axisLeft = 20;
    engine.RefreshPlot();
  }
  ~KlineEngineTest() override {
    ResetKLineWndShared();
    ResetLineFamilyStates();
  }
  PixelSet DrawnBy(const DrawLineShape& s) {
    Canvas canvas(kKlineW, kKlineH, kKlineBack);
    engine.DrawShape(&canvas.dc, s);
    return canvas.Where(s.colour);
  }

  FakeDrawLineChart chart;
  CKlineDrawLine engine;
};

TEST_F(KlineEngineTest, FansAndCyclesAndRegressionsDrawTheSameDraggedEitherWay) {
  for (int x = 40; x < 260; x += 6) chart.points.push_back({x, 160 - (x - 40) / 4 + (x % 12 ? 3 : -3)});
  struct Case {
    int type;
    POINT a, b;
  } cases[] = {
      {kGannFan, {100, 200}, {130, 150}},        {kSpeedLines, {100, 180}, {160, 120}},
      {kCycleLines, {60, 100}, {95, 100}},       {kRegressionBand, {50, 100}, {200, 100}},
      {kRegressionChannel, {60, 100}, {180, 100}},
  };
  for (const Case& c : cases) {
    const PixelSet forward = DrawnBy(KlineShape(c.type, c.a.x, c.a.y, c.b.x, c.b.y));
    const PixelSet backward = DrawnBy(KlineShape(c.type, c.b.x, c.b.y, c.a.x, c.a.y));
    EXPECT_FALSE(forward.empty()) << c.type;
    EXPECT_EQ(forward, backward) << c.type;
  }
  // A fan with both points in one column, cycle lines and regressions on one point: nothing.
  for (const DrawLineShape& s : {KlineShape(kGannFan, 100, 200, 100, 150), KlineShape(kSpeedLines, 100, 200, 100, 150),
                                 KlineShape(kCycleLines, 80, 90, 80, 90), KlineShape(kRegressionBand, 80, 90, 80, 90)})
    EXPECT_TRUE(DrawnBy(s).empty()) << s.type;
}

TEST_F(KlineEngineTest, CyclesAndRegressionsHandTheLeftPointFirstBack) {
  for (int x = 40; x < 260; x += 6) chart.points.push_back({x, 160 - (x - 40) / 4});
  for (int type : {kCycleLines, kRegressionBand, kRegressionChannel}) {
    Canvas canvas(kKlineW, kKlineH, kKlineBack);
    POINT p1{200, 100}, p2{60, 100};
    engine.DrawTool(&canvas.dc, type, &p1, &p2, kKlineRed, nullptr);
    EXPECT_EQ(p1.x, 60) << type;
    EXPECT_EQ(p2.x, 200) << type;
  }
  // A fan keeps the caller's points.
  Canvas canvas(kKlineW, kKlineH, kKlineBack);
  POINT p1{200, 100}, p2{60, 150};
  engine.DrawTool(&canvas.dc, kGannFan, &p1, &p2, kKlineRed, nullptr);
  EXPECT_EQ(p1.x, 200);
  EXPECT_EQ(p2.x, 60);
}

TEST_F(KlineEngineTest, ALineDraggedBackwardIsFoundWithItsHandlesOnItsOwnPoints) {
  for (int x = 40; x < 260; x += 6) chart.points.push_back({x, 160 - (x - 40) / 4});
  // Cycle lines from 180 back to 120: a line every 60 px from 120 on.
  const DrawLineShape cycles = KlineShape(kCycleLines, 180, 100, 120, 100);
  EXPECT_TRUE(engine.HitTestShape(cycles, 240, 150));
  EXPECT_FALSE(engine.HitTestShape(cycles, 210, 150));
  // A fan dragged from its right point starts at the left one.
  const DrawLineShape fan = KlineShape(kGannFan, 160, 100, 100, 200);
  EXPECT_TRUE(engine.HitTestShape(fan, 130, 150));
  // The regression band's first handle stays on its first (right) point.
  Canvas canvas(kKlineW, kKlineH, kKlineBack);
  const DrawLineShape band = KlineShape(kRegressionBand, 200, 100, 60, 100);
  engine.DrawHandles(&canvas.dc, band);
  EXPECT_EQ(engine.Handle(0).left, 200 - 3);
  EXPECT_EQ(engine.Handle(1).left, 60 - 3);
}

TEST_F(KlineEngineTest, LevelPricesFollowThePanesAxis) {
  // A logarithmic axis: 10 at the bottom row, 1000 at the top one.
  chart.valueAt = [](int, int y) { return std::pow(10.0, 1.0 + 2.0 * (220.0 - y) / 200.0); };
  std::vector<std::u16string> texts;
  SetTextRunHook([&](HDC, const TextRun& run) { texts.push_back(run.text); });
  Canvas canvas(kKlineW, kKlineH, kKlineBack);
  engine.DrawShape(&canvas.dc, KlineShape(kGoldenSection, 100, 40, 200, 200));
  SetTextRunHook(nullptr);
  // The 50% level lies halfway (row 120): the axis shows 100 there, not the mean of the ends.
  const CString half = FormatString(u"%.3f", double(float(std::pow(10.0, 1.0 + 2.0 * 100.0 / 200.0))));
  bool found = false;
  for (const std::u16string& t : texts) found = found || CString(t.c_str()) == half;
  EXPECT_TRUE(found) << half.ToUtf8();
}

TEST_F(KlineEngineTest, FibonacciCycleStandsOnWholeBarPitches) {
  chart.barStep = 7;
  const PixelSet drawn = DrawnBy(KlineShape(kFibCycle, 30, 100));
  std::set<int> columns;
  for (const auto& [x, y] : drawn)
    if (y > 150 && y < 170) columns.insert(x);
  // 0, then 1, 2, 3, 5, 8, 13, 21, 34 bars of 7 px while inside the plot.
  EXPECT_EQ(columns, (std::set<int>{30, 37, 44, 51, 65, 86, 121, 177, 268}));
}

TEST_F(KlineEngineTest, TextsAndLevelLabelsShowInTheirOwnColour) {
  for (bool white : {false, true}) {
    CColorManager::GetInstance()->m_nSkin = white ? CColorManager::kWhiteSkin : 0;
    // The K-line chart's own background (not the palette's first entry).
    const COLORREF background = LineCoords::ChartBackground(LineFamily::kKLine);
    ASSERT_EQ(background, CColorManager::GetInstance()->GetColor(48) & 0xFFFFFF);
    const COLORREF colour = RGB(0, 200, 255);
    Canvas canvas(kKlineW, kKlineH, background);
    DrawLineShape text = KlineShape(kText, 60, 60, 0, 0, colour);
    text.hasText = true;
    text.text = u"WWWW";
    text.font.lfHeight = -20;
    engine.DrawShape(&canvas.dc, text);
    engine.DrawShape(&canvas.dc, KlineShape(kGoldenSection, 100, 120, 200, 200, colour));
    // Fully covered pixels of the text and of the labels show the colour itself; none shows the
    // colour XOR-ed with the background (what an uncorrected blit leaves).
    int textPixels = 0, labelPixels = 0, wrong = 0;
    for (int y = 0; y < kKlineH; ++y)
      for (int x = 0; x < kKlineW; ++x) {
        const COLORREF c = canvas.At(x, y);
        if (c == colour) (y < 100 ? textPixels : labelPixels)++;
        wrong += background != 0 && c == ((colour ^ background) & 0xFFFFFF);
      }
    EXPECT_GT(labelPixels, 10) << white;
    EXPECT_EQ(wrong, 0) << white;
    EXPECT_GT(textPixels, 10) << white;
  }
  CColorManager::GetInstance()->m_nSkin = 0;
}

// --- the snail calendar

class SnailCalendarZone {
 public:
  explicit SnailCalendarZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old, had_ = true;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~SnailCalendarZone() {
    if (had_) ::setenv("TZ", saved_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::string saved_;
  bool had_ = false;
};

std::int64_t LocalMidnight(int y, int m, int d) {
  std::tm t{};
  t.tm_year = y - 1900, t.tm_mon = m - 1, t.tm_mday = d, t.tm_isdst = -1;
  return std::int64_t(std::mktime(&t));
}

TEST(SnailCalendarTexts, DatesLieWholeDaysAfterTheBaseDate) {
  struct Case {
    const char* zone;
    int y, m, d;
    const char16_t *title, *sun1, *sun9, *moon1;
  } cases[] = {
      {"UTC0", 2026, 1, 1, u"26-01-01", u"26-01-26", u"26-07-06", u"26-01-30"},
      // The clocks go back on 25 October: a date after it is still whole days on.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2026, 10, 1, u"26-10-01", u"26-10-26", u"27-04-05", u"26-10-30"},
      // And forward on 29 March.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 2026, 3, 10, u"26-03-10", u"26-04-04", u"26-09-12", u"26-04-08"},
  };
  for (const Case& c : cases) {
    SnailCalendarZone zone(c.zone);
    const snailcalendar::Texts t = snailcalendar::Make(LocalMidnight(c.y, c.m, c.d));
    EXPECT_EQ(t.title, CString(c.title)) << c.zone;
    EXPECT_EQ(t.cells[0][0], CString(c.sun1)) << c.zone;
    EXPECT_EQ(t.cells[0][8], CString(c.sun9)) << c.zone;
    EXPECT_EQ(t.cells[1][0], CString(c.moon1)) << c.zone;
  }
  // Base 0 is today.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char today[16];
  std::strftime(today, sizeof today, "%y-%m-%d", &local);
  EXPECT_EQ(snailcalendar::Make(0).title.ToUtf8(), std::string(today));
}

TEST_F(KlineEngineTest, SnailCalendarShowsOnlyOnTheMainPaneWhileSwitchedOn) {
  const COLORREF yellow = CKlineDrawLine::SnailCalendarColour();
  EXPECT_EQ(yellow, 0x00FFFFu);
  auto boxDrawn = [&](CKlineDrawLine& e) {
    Canvas canvas(kKlineW, kKlineH, kKlineBack);
    e.RefreshPlot();
    e.DrawAll(&canvas.dc);
    // The box's top edge from the plot's corner.
    return canvas.At(20, 20) == yellow && canvas.At(120, 20) == yellow && canvas.At(20 + 211, 20 + 143) == yellow;
  };
  EXPECT_FALSE(boxDrawn(engine));
  GetKLineWndShared().snailCalendarOn = 1;
  EXPECT_TRUE(boxDrawn(engine));
  CKlineDrawLine subPane(&chart, 1);
  EXPECT_FALSE(boxDrawn(subPane));
}

// --- command 719 on the main pane's manager, on a real screen

class CommandStateSpy : public CWnd {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM w, LPARAM l, LRESULT* result) override {
    if (msg == 0x403) reports.push_back({UINT(w), int(l)});
    return CWnd::OnWndMsg(msg, w, l, result);
  }
  std::vector<std::pair<UINT, int>> reports;
};

class SnailCalendarCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ResetLineFamilyStates();
    ResetKLineWndShared();
    ASSERT_TRUE(view.CreateEx(0, nullptr, u"view", WS_POPUP, 100, 100, 600, 400, nullptr, 0));
    ASSERT_TRUE(screen.CreateScreen(&view, RECT{0, 0, 600, 400}, 1));
    for (int layer : {0, 1, 2}) screen.AddLayer(layer);
    screen.AddChild(&chart, nullptr, TRUE, RECT{0, 0, 600, 400});
    chart.screen = &screen;
    chart.plot = {0, 22, 539, 380};
    mgr.m_pChart = &chart;
    ASSERT_TRUE(spy.CreateEx(0, nullptr, u"spy", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    SetCommandStateWnd(spy.m_hWnd);
  }
  void TearDown() override {
    SetCommandStateWnd(nullptr);
    spy.DestroyWindow();
    screen.DestroyWindow();
    PumpMessages();
    ResetKLineWndShared();
    ResetLineFamilyStates();
  }

  CWnd view;
  CVirtualScreen screen;
  FakeDrawLineChart chart;
  DrawLineGestures<CKlineDrawLineMgr> mgr;
  CommandStateSpy spy;
};

TEST_F(SnailCalendarCommandTest, ToggleDrawsAtOnceAndTellsTheFrame) {
  KLineWndShared& shared = GetKLineWndShared();
  // Without a layer-1 DC nothing changes.
  mgr.ToggleSnailCalendar();
  EXPECT_EQ(shared.snailCalendarOn, 0);
  EXPECT_TRUE(spy.reports.empty());

  Canvas layer(600, 400, kKlineBack);
  chart.layerDC = &layer.dc;
  shared.snailCalendarBase = 12345;
  mgr.ToggleSnailCalendar();
  EXPECT_EQ(shared.snailCalendarOn, 1);
  EXPECT_EQ(shared.snailCalendarBase, 0);
  EXPECT_EQ(layer.At(0, 22), 0x00FFFFu) << "not drawn at once";
  EXPECT_EQ(chart.lent, 0);
  ASSERT_EQ(spy.reports.size(), 1u);
  EXPECT_EQ(spy.reports[0], std::make_pair(719u, 1));

  mgr.ToggleSnailCalendar();
  EXPECT_EQ(shared.snailCalendarOn, 0);
  ASSERT_EQ(spy.reports.size(), 2u);
  EXPECT_EQ(spy.reports[1], std::make_pair(719u, 0));

  // Shown again, then the delete-all command of the pane takes it away.
  mgr.ToggleSnailCalendar();
  EXPECT_EQ(shared.snailCalendarOn, 1);
  mgr.DeleteAllLines();
  EXPECT_EQ(shared.snailCalendarOn, 0);
}

TEST_F(SnailCalendarCommandTest, TheCalendarIsDrawnOnlyWhenItsBoxIsRepainted) {
  GetKLineWndShared().snailCalendarOn = 1;
  screen.UpdateWindow();
  PumpMessages();
  auto drawn = [&] {
    Canvas layer(600, 400, kKlineBack);
    mgr.Draw(&layer.dc);
    return layer.At(0, 22) == 0x00FFFFu;
  };
  // Only the far corner of the pane is repainted: the calendar is left as it is.
  RECT far{500, 300, 520, 320};
  screen.InvalidateChild(1, &chart, &far);
  EXPECT_FALSE(drawn());
  RECT inside{50, 50, 60, 60};
  screen.InvalidateChild(1, &chart, &inside);
  EXPECT_TRUE(drawn());
}

}  // namespace
