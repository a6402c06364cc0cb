// A trader draws a horizontal line on the K-line chart while it shows the percent axis and the
// log axis: placed at the height where the value axis prints a value, the line keeps the price
// that value stands for, is drawn at that height, and a click there selects it (the line menu's
// delete then removes it).
#include <QImage>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ChartE2eKit.h"
#include "chartview/KLineView.h"
#include "drawlines/DrawLineMgr.h"
#include "drawlines/DrawLineTools.h"
#include "kline/KLineWnd.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/WndHarness.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

// A value-axis label as the chart drew it: its text and the height of its middle (window pixels).
struct DrawLineAxesLabel {
  std::u16string text;
  int y = 0;
};

// The main pane's value-axis labels the chart draws in one whole repaint, of the axis asked for
// (per cent labels end in "%"; a paint of the axis before the switch may still come), without the
// price tags drawn on the axis.
std::vector<DrawLineAxesLabel> DrawLineAxesLabels(TerminalRun& t, CKLineView* chart, bool percent) {
  CKLineWnd* bars = chart->GetKLineWnd();
  const int labelLeft = bars->GetKLineValueAxisLeft() + 7;
  const int paneBottom = bars->GetPlotTop(0) + bars->m_panes[0]->height;
  std::vector<DrawLineAxesLabel> labels;
  SetDrawTextHook([&](HDC, const DrawTextCall& call) {
    const bool isPercent = !call.text.empty() && call.text.back() == u'%';
    // The scale's own labels; not the tags (the last price's, a line's), written centred in their
    // boxes, which stand where a box fits, a few pixels off their value when a label is near.
    const bool tag = (call.format & DT_CENTER) != 0;
    if (call.rect.left == labelLeft && call.rect.bottom <= paneBottom && isPercent == percent && !tag)
      labels.push_back({call.text, (call.rect.top + call.rect.bottom) / 2});
  });
  chart->GetScreen()->InvalidateChild(0, bars, nullptr);
  t.RunUntil([&] { return labels.size() >= 3; }, std::chrono::seconds(10));
  t.RunFor(std::chrono::milliseconds(100));  // the rest of the same paint
  SetDrawTextHook(nullptr);
  // A repaint may come more than once: one label per height, top to bottom.
  std::map<int, std::u16string> byHeight;
  for (const DrawLineAxesLabel& l : labels) byHeight[l.y] = l.text;
  std::vector<DrawLineAxesLabel> out;
  for (const auto& [y, text] : byHeight) out.push_back({text, y});
  return out;
}

// The rows of column `x` (host pixels) that differ between two pictures, between `top` and `bottom`.
std::vector<int> DrawLineAxesChangedRows(const QImage& before, const QImage& after, int x, int top, int bottom) {
  std::vector<int> rows;
  for (int y = top; y < bottom; ++y)
    if (before.pixel(x, y) != after.pixel(x, y)) rows.push_back(y);
  return rows;
}

}  // namespace

class DrawLineAxesE2e : public E2eTest {};

TEST_F(DrawLineAxesE2e, AHorizontalLineStandsWhereThePercentAndLogAxesPrintItsValue) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  TerminalRun& t = Terminal();
  std::string why;
  CKLineView* chart = ActiveDefaultKLineChart(t, Broker(), &why);
  ASSERT_NE(chart, nullptr) << why;
  CKLineWnd* bars = chart->GetKLineWnd();
  CDrawLineMgr* mgr = chart->m_klineManagers[0];
  HWND host = chart->GetScreen()->m_hWnd;
  ASSERT_TRUE(RunAdvancing(t, Broker(), [&] { return bars->BarCount() > 30; })) << "too few bars";

  struct Axis {
    const char* name;
    UINT command;
    int type;
    bool percent;  // the labels are per cent of the first bar's open, else prices
  } axes[] = {{"percent", 33370, 1, true}, {"log", 33369, 2, false}};
  for (const Axis& axis : axes) {
    SCOPED_TRACE(axis.name);
    chart->SendMessage(WM_COMMAND, axis.command, 0);
    ASSERT_TRUE(t.RunUntil([&] { return bars->m_nCoordinateType == axis.type; }, 10s));
    // The clock stands: the bars and the axis stay as they are while the line is drawn.
    t.RunFor(std::chrono::milliseconds(300));
    const std::vector<DrawLineAxesLabel> labels = DrawLineAxesLabels(t, chart, axis.percent);
    ASSERT_GE(labels.size(), 3u) << "the axis printed too few labels";
    const DrawLineAxesLabel& label = labels[labels.size() / 2];
    const DrawLineAxesLabel& next = labels[labels.size() / 2 + 1];
    // What the printed value stands for, by hand: a price, or a per cent of the first shown bar's open.
    const auto priceOf = [&](const std::u16string& text) {
      const double v = std::atof(CString(text.c_str()).ToUtf8().c_str());
      return axis.percent ? bars->Bar(bars->m_kline.windowStart).open * (1 + v / 100) : v;
    };
    const double price = priceOf(label.text);
    const double perPixel = std::fabs(priceOf(next.text) - price) / std::abs(next.y - label.y);

    // The horizontal-line tool (palette command 702), one click at the label's height.
    t.Frame()->PostMessage(WM_COMMAND, linetool::ToolCommand(linetool::kHorizontal), 0);
    ASSERT_TRUE(t.RunUntil([] { return GetKLineWndShared().currentTool[0] == linetool::kHorizontal; }, 10s));
    const RECT plot = mgr->Chart()->PlotRect(0);
    const int x = plot.left + (plot.right - plot.left) / 2;
    const QImage before = RenderWindow(host);
    const POINT at = ChartPointOnScreen(chart, bars, x, label.y);
    input::Move(host, at.x, at.y);
    input::Click(host, at.x, at.y);
    ASSERT_TRUE(t.RunUntil([&] { return mgr->m_lines.size() == 1; }, 10s)) << "no line was placed";
    EXPECT_EQ(mgr->m_lines[0].type, linetool::kHorizontal);
    EXPECT_NEAR(mgr->m_lines[0].beginPrice, price, 1.5 * perPixel)
        << "the line keeps another price; the label " << CString(label.text.c_str()).ToUtf8() << " at " << label.y
        << ", the next " << CString(next.text.c_str()).ToUtf8() << " at " << next.y;

    // Drawn on the row clicked, the label's middle: away from the click (no handle there), the
    // only row of a column that changes is the line's.
    input::Move(host, at.x, at.y - 60);
    const int column = ChartPointOnScreen(chart, bars, plot.left + 3, 0).x;
    const int top = ChartPointOnScreen(chart, bars, 0, plot.top).y, bottom = ChartPointOnScreen(chart, bars, 0, plot.bottom).y;
    std::vector<int> changed;
    EXPECT_TRUE(t.RunUntil([&] {
      changed = DrawLineAxesChangedRows(before, RenderWindow(host), column, top, bottom);
      return !changed.empty();
    }, 10s)) << "the line is not drawn in the plot";
    EXPECT_EQ(changed, std::vector<int>{at.y}) << "the line is not drawn on the row clicked, the label's " << at.y;
    t.RenderPng(chart, std::string("e2e-drawline-axis-") + axis.name + ".png");

    // A click on the line elsewhere selects it: the line menu's delete removes it.
    const POINT on = ChartPointOnScreen(chart, bars, plot.left + (plot.right - plot.left) / 4, label.y);
    input::Move(host, on.x, on.y);
    input::Click(host, on.x, on.y);
    t.RunFor(std::chrono::milliseconds(100));
    t.Frame()->PostMessage(WM_COMMAND, 727, 0);
    EXPECT_TRUE(t.RunUntil([&] { return mgr->m_lines.empty(); }, 10s)) << "the click did not select the line";
    mgr->DeleteAllLines();  // the next axis starts without a line whatever happened here
  }
}

}  // namespace e2e
