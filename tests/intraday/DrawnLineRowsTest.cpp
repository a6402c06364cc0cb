// Drawn lines on the intraday and the tick chart, placed as a trader places them (the horizontal
// tool, one click on the chart's screen) and read back from a pane's file: each keeps the price the
// plot shows at its row and is drawn on that row, the rows worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "FenShiTestKit.h"
#include "HandRows.h"
#include "TickChartTestKit.h"
#include "drawlines/DrawLineGestures.h"
#include "drawlines/DrawLineTools.h"
#include "kline/KLineWnd.h"

namespace {

// The rows of column `x` of the drawn-line layer that changed between two readings.
template <class ColumnAt>
std::set<int> DrawnLineRowsChanged(ColumnAt column, const std::vector<COLORREF>& before) {
  const std::vector<COLORREF> after = column();
  std::set<int> rows;
  for (std::size_t y = 0; y < after.size() && y < before.size(); ++y)
    if (after[y] != before[y]) rows.insert(int(y));
  return rows;
}

// The click of the horizontal tool at (x, y) on the host screen, the chart at its top-left.
void DrawnLineRowsClick(CVirtualScreen& screen, int family, int x, int y) {
  GetKLineWndShared().currentTool[family] = linetool::kHorizontal;
  screen.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
  screen.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
  screen.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

class DrawnLineRowsFenShiTest : public FenShiTest {
 protected:
  void SetUp() override {
    FenShiTest::SetUp();
    ResetKLineWndShared();
    UseShippedLook();
    UseSkin(0);
  }
  void TearDown() override {
    ResetKLineWndShared();
    FenShiTest::TearDown();
  }
  // The window hosted with the managers a chart view gives it: they take the clicks.
  void HostWithLines() {
    Host(w, 800, 500);
    for (int i = 0; i < 5; ++i) {
      lines[i].m_nPane = i;
      lines[i].m_pWnd = &w;
      lineLinks[i] = &lines[i];
    }
    w.m_ppDrawLineMgrs = lineLinks;
  }
  std::vector<COLORREF> Column(int x) {
    screen->InvalidateChild(1, &w, nullptr);
    UpdateWindow(screen->m_hWnd);
    std::vector<COLORREF> out;
    for (int y = 0; y < 500; ++y) out.push_back(LayerPixel(x, y, 1));
    return out;
  }
  CFenShiWnd w;
  DrawLineGestures<CFenShiDrawLineMgr> lines[5];
  CFenShiDrawLineMgr* lineLinks[5] = {};
};

class DrawnLineRowsTickTest : public TickChartTest {
 protected:
  void SetUp() override {
    TickChartTest::SetUp();
    ResetKLineWndShared();
    UseShippedLook();
    UseSkin(0);
  }
  void TearDown() override {
    ResetKLineWndShared();
    TickChartTest::TearDown();
  }
  // The window hosted with the managers a chart view gives it: they take the clicks.
  void HostWithLines() {
    Host(w, 800, 500, false);
    for (int i = 0; i < 5; ++i) {
      lines[i].m_nPane = i;
      lines[i].m_pWnd = &w;
      lineLinks[i] = &lines[i];
    }
    w.m_ppDrawLineMgrs = lineLinks;
    w.SetActive(TRUE);
    w.SetProduct(kGold, FALSE);
  }
  std::vector<COLORREF> Column(int x) {
    screen->InvalidateChild(1, &w, nullptr);
    UpdateWindow(screen->m_hWnd);
    std::vector<COLORREF> out;
    for (int y = 0; y < 500; ++y) out.push_back(LayerPixel(x, y, 1));
    return out;
  }
  CTickWnd w;
  DrawLineGestures<CTickDrawLineMgr> lines[5];
  CTickDrawLineMgr* lineLinks[5] = {};
};

TEST_F(DrawnLineRowsFenShiTest, AHorizontalLineStandsOnTheRowOfItsPrice) {
  SaveDay(kDay, 2350, {Minute(kDay, 1, 2351), Minute(kDay, 2, 2353), Minute(kDay, 3, 2349)});
  HostWithLines();
  w.SetActive(TRUE);
  w.SetProduct(kGold, FALSE);
  ASSERT_EQ(w.LoadedDays(), 1);
  // By hand: the scale 2347 .. 2353 (three either side of the previous close) over the plot's
  // rows 13 .. 478 (500 rows less the 16-row time strip, 13 title rows, a 6-row margin): 77.5 rows
  // a unit, 2351 on row 168.
  ASSERT_EQ(w.m_panes[0]->minimum, 2347.0);
  ASSERT_EQ(w.m_panes[0]->maximum, 2353.0);
  const HandRows main{13, 478, 2347, 2353};
  ASSERT_EQ(main.Row(2351), 168);

  // A click on row 168: the line keeps 2351 (within half a row) and is drawn on row 168, in a
  // column away from the click.
  const std::vector<COLORREF> before = Column(600);
  DrawnLineRowsClick(*screen, 1, 300, 168);
  ASSERT_EQ(lines[0].m_lines.size(), 1u) << "no line was placed";
  EXPECT_EQ(lines[0].m_lines[0].type, linetool::kHorizontal);
  EXPECT_NEAR(lines[0].m_lines[0].beginPrice, 2351.0, 0.5 * 6 / 465.0);
  EXPECT_EQ(main.Row(lines[0].m_lines[0].beginPrice), 168);
  EXPECT_EQ(DrawnLineRowsChanged([&] { return Column(600); }, before), (std::set<int>{168}));
  EXPECT_TRUE(RenderWindowToPng(screen.get(), OutputPath("intraday-horizontal-line.png")));

  // A line of the pane's file at 2349.45 stands on row 288: 2.45 above the scale's foot is 189.9
  // rows up from row 478, height 288.1.
  DrawLineItem stored = lines[0].m_lines[0];
  stored.beginPrice = stored.endPrice = 2349.45f;
  lines[0].m_lines.clear();
  lines[0].UpdateLinePoints();
  const std::vector<COLORREF> empty = Column(600);
  lines[0].m_lines = {stored};
  lines[0].UpdateLinePoints();
  EXPECT_EQ(DrawnLineRowsChanged([&] { return Column(600); }, empty), (std::set<int>{288}));
}

TEST_F(DrawnLineRowsTickTest, AHorizontalLineStandsOnTheRowOfItsPrice) {
  SaveTicks(kGold, Ticks(1, 300, {2350.0f, 2350.5f, 2351.0f}));
  HostWithLines();
  ASSERT_TRUE(w.HasTicks());
  // By hand: the default two panes share 484 rows less a splitter and the 15-row time strip, the
  // price pane 3 parts of 3.8: 381 rows, its plot rows 13 .. 375; the scale from the lowest price,
  // 2350.00, a multiple of three ticks past the highest, to 2351.02: 354.9 rows a unit.
  ASSERT_EQ(w.m_panes[0]->minimum, 2350.0);
  ASSERT_NEAR(w.m_panes[0]->maximum, 2351.02, 1e-4);
  const HandRows main{13, 375, 2350.0, 2351.02};

  // A click on row 199: the line keeps 2350.4959 (within half a row) and is drawn on row 199.
  const std::vector<COLORREF> before = Column(200);
  DrawnLineRowsClick(*screen, 2, 100, 199);
  ASSERT_EQ(lines[0].m_lines.size(), 1u) << "no line was placed";
  EXPECT_EQ(lines[0].m_lines[0].type, linetool::kHorizontal);
  EXPECT_NEAR(main.Value(199), 2350.4959, 1e-4);
  EXPECT_NEAR(lines[0].m_lines[0].beginPrice, 2350.4959, 0.5 * 1.02 / 362);
  EXPECT_EQ(main.Row(lines[0].m_lines[0].beginPrice), 199);
  EXPECT_EQ(DrawnLineRowsChanged([&] { return Column(200); }, before), (std::set<int>{199}));
  EXPECT_TRUE(RenderWindowToPng(screen.get(), OutputPath("tick-horizontal-line.png")));
}

// --- every row of the price plot, for a product of 2 and one of 5 digits

inline constexpr int kEuro = 0x555245;  // a 5-digit FX product

// One click of the horizontal tool on every row from the plot's first row to `last`: each line
// keeps the value of its row by hand (within half a row) and is drawn on the row clicked, in a
// column away from the click. Each line is taken away before the next click.
template <class Lines, class ColumnAt>
void DrawnLineRowsEveryRow(CVirtualScreen& screen, int family, int clickX, Lines& lines, ColumnAt column,
                           const HandRows& hand, int last) {
  lines.m_lines.clear();
  lines.UpdateLinePoints();
  const std::vector<COLORREF> empty = column();
  const double halfRow = 0.5 * hand.PerRow();
  std::vector<std::string> off;
  int clicked = 0;
  for (int y = int(hand.top); y <= last; ++y, ++clicked) {
    DrawnLineRowsClick(screen, family, clickX, y);
    if (lines.m_lines.size() != 1u) {
      ADD_FAILURE() << "no line was placed at row " << y;
      return;
    }
    const double kept = lines.m_lines[0].beginPrice;
    EXPECT_NEAR(kept, hand.Value(y), halfRow) << "the line placed at row " << y;
    const std::set<int> drawn = DrawnLineRowsChanged(column, empty);
    if (drawn != std::set<int>{y}) {
      std::string rows;
      for (int r : drawn) rows += " " + std::to_string(r);
      off.push_back("row " + std::to_string(y) + " drawn on" + (rows.empty() ? std::string(" none") : rows));
    }
    lines.m_lines.clear();
    lines.UpdateLinePoints();
  }
  std::string first;
  for (std::size_t i = 0; i < off.size() && i < 8; ++i) first += "\n  " + off[i];
  EXPECT_TRUE(off.empty()) << off.size() << " of " << clicked << " lines are drawn off the row clicked:" << first;
  // One line left on the chart for the picture: on row 100.
  DrawnLineRowsClick(screen, family, clickX, 100);
}

// The intraday chart: a day of each product, its scale the day's widest move from the previous
// close, up to a multiple of five ticks, either side of it, over the plot's rows 13 .. 478.
TEST_F(DrawnLineRowsFenShiTest, ALineClickedOnAnyRowIsDrawnOnThatRow) {
  trade.Know(kEuro, true, u"EURUSD", 5);
  File({Record(kGold, u"XAUUSD", 1, 3, 8, u"黄金", u"黃金", u"Gold"), Record(kCorn, u"C01", 1, 2, 1, u"玉米", u"玉米", u"Corn"),
        Record(kEuro, u"EURUSD", 1, 3, 8, u"欧元", u"歐元", u"Euro")});
  CodeRecord euro{};
  euro.codeId = kEuro, euro.dayStartMinutes = 18 * 60;
  CData::GetInstance()->SaveCodeRecord(&euro);
  Quote(kEuro, 1.08f);
  struct Case {
    const char* name;
    const char* file;
    int code;
    float prevClose;
    std::vector<float> prices;
    HandRows hand;
  } cases[] = {
      {"gold, 2 digits", "gold", kGold, 2350, {2351, 2353, 2349}, {13, 478, 2347, 2353}},
      {"gold on a quiet day", "gold-quiet", kGold, 2350, {2350.2f, 2350.5f, 2349.9f}, {13, 478, 2349.5, 2350.5}},
      // A day that moves less than 1% is shown from 1% under its high: 1.0803 less 1% is 1.069497,
      // 1051 ticks under the close, 1055 on the scale.
      {"euro, 5 digits", "euro", kEuro, 1.08f, {1.08012f, 1.0803f, 1.0799f}, {13, 478, 1.06945, 1.09055}},
  };
  HostWithLines();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SaveDay(kDay, c.prevClose, {Minute(kDay, 1, c.prices[0]), Minute(kDay, 2, c.prices[1]), Minute(kDay, 3, c.prices[2])},
            0, 0, c.code);
    w.SetActive(TRUE);
    w.SetProduct(c.code, FALSE);
    ASSERT_EQ(w.LoadedDays(), 1);
    // The window holds its scale in single precision: the hand scale's ends as the chart stores them.
    ASSERT_EQ(w.m_panes[0]->minimum, double(float(c.hand.lowest)));
    ASSERT_EQ(w.m_panes[0]->maximum, double(float(c.hand.highest)));
    const HandRows hand = c.hand.AsStored();
    DrawnLineRowsEveryRow(*screen, 1, 300, lines[0], [&] { return Column(600); }, hand, 478);
    EXPECT_TRUE(RenderWindowToPng(screen.get(), OutputPath(std::string("intraday-line-row-100-") + c.file + ".png")));
    lines[0].m_lines.clear();
    lines[0].UpdateLinePoints();
  }
}

// The tick chart: ticks of each product, the scale from the lowest price to a multiple of three
// ticks past the highest over the price plot's rows 13 .. 375.
TEST_F(DrawnLineRowsTickTest, ALineClickedOnAnyRowIsDrawnOnThatRow) {
  trade.Know(kEuro, true, u"EURUSD", 5);
  File({Record(kGold, u"XAUUSD", 1, 3, 8, u"黄金", u"黃金", u"Gold"), Record(kCorn, u"C01", 1, 2, 1, u"玉米", u"玉米", u"Corn"),
        Record(kEuro, u"EURUSD", 1, 3, 8, u"欧元", u"歐元", u"Euro")});
  Quote(kEuro, 1.08f);
  struct Case {
    const char* name;
    const char* file;
    int code;
    std::vector<float> prices;
    HandRows hand;
  } cases[] = {
      {"gold, 2 digits", "gold", kGold, {2350.0f, 2350.5f, 2351.0f}, {13, 375, 2350.0, 2351.02}},
      {"euro, 5 digits", "euro", kEuro, {1.08f, 1.0805f, 1.081f}, {13, 375, 1.08, 1.08102}},
  };
  SaveTicks(kGold, Ticks(1, 300, cases[0].prices));
  SaveTicks(kEuro, Ticks(1, 300, cases[1].prices));
  HostWithLines();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    w.SetProduct(c.code, FALSE);
    ASSERT_TRUE(w.HasTicks());
    ASSERT_EQ(w.m_panes[0]->minimum, double(float(c.hand.lowest)));
    ASSERT_EQ(w.m_panes[0]->maximum, double(float(c.hand.highest)));
    const HandRows hand = c.hand.AsStored();
    DrawnLineRowsEveryRow(*screen, 2, 100, lines[0], [&] { return Column(200); }, hand, 375);
    EXPECT_TRUE(RenderWindowToPng(screen.get(), OutputPath(std::string("tick-line-row-100-") + c.file + ".png")));
    lines[0].m_lines.clear();
    lines[0].UpdateLinePoints();
  }
}

}  // namespace
