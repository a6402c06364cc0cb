// What the chart scenarios share: the default page's K-line chart, waits that let the broker's
// clock run, the chart made the active window with a click, a point of one of the chart's windows
// in the coordinates of the screen window that hosts them, a two-click line drawn there, and the
// title bar's drawing-tool palette.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "chartview/KLineView.h"
#include "chartwnd/VirtualScreen.h"
#include "kline/KLineWnd.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {

inline CKLineView* DefaultPageChart(CMainView* view) {
  std::vector<IBusinessWnd*> found;
  view->CollectBusinessWnds(view->m_pRoot, kBusinessKindKLine, found);
  return found.empty() ? nullptr : dynamic_cast<CKLineView*>(found.front());
}

// Runs the terminal's loop until `done`, the broker's clock a second further before each look.
inline bool RunAdvancing(TerminalRun& t, DemoBrokerRun& broker, const std::function<bool()>& done) {
  return t.RunUntil([&] {
    broker.Advance(1);
    return done();
  });
}

// Clicks the chart's middle and waits for it to be the active window.
inline bool ClickChartActive(TerminalRun& t, CKLineView* chart) {
  CRect area;
  chart->GetClientRect(&area);
  input::Click(chart->m_hWnd, area.CenterPoint().x, area.CenterPoint().y);
  return t.RunUntil([&] { return GetActiveBusinessWnd() == chart; }, std::chrono::seconds(10));
}

// After the log-in: the default page's chart once it has a product and bars (in the K-line mode
// when `klineMode`); null with `why` set when a step failed.
inline CKLineView* DefaultChartWithBars(TerminalRun& t, DemoBrokerRun& broker, bool klineMode, std::string* why) {
  CKLineView* chart = t.Frame() && t.Frame()->GetMainView() ? DefaultPageChart(t.Frame()->GetMainView()) : nullptr;
  if (!chart) return *why = "the default page has no chart", nullptr;
  CKLineWnd* bars = chart->GetKLineWnd();
  if (!RunAdvancing(t, broker, [&] {
        return chart->GetProductId() != 0 && (!klineMode || chart->GetDisplayMode() == CKLineView::kModeKLine) &&
               bars->HasBars();
      }))
    return *why = "the chart's bars did not come", nullptr;
  return chart;
}

// After the log-in: the default page's chart with a product and bars, clicked active, in the
// K-line mode; null with `why` set when a step failed.
inline CKLineView* ActiveDefaultKLineChart(TerminalRun& t, DemoBrokerRun& broker, std::string* why) {
  CKLineView* chart = DefaultChartWithBars(t, broker, false, why);
  if (!chart) return nullptr;
  if (!ClickChartActive(t, chart)) return *why = "the clicked chart is not active", nullptr;
  if (chart->GetDisplayMode() != CKLineView::kModeKLine)
    return *why = "the chart shows mode " + std::to_string(chart->GetDisplayMode()), nullptr;
  return chart;
}

// A point of `child` (one of the chart's windows) in the client coordinates of the screen window.
inline POINT ChartPointOnScreen(CKLineView* chart, CVirtualWnd* child, int x, int y) {
  POINT p{};
  chart->GetScreen()->ChildToHost(&p, child, x, y);
  return p;
}

// The two clicks of a line tool at `a` and `b` (screen-window coordinates), the pointer moving
// between them as a hand does.
inline void ClickLineEnds(TerminalRun& t, HWND host, POINT a, POINT b) {
  input::Move(host, a.x, a.y);
  input::Click(host, a.x, a.y);
  t.RunFor(std::chrono::milliseconds(50));
  input::Move(host, (a.x + b.x) / 2, (a.y + b.y) / 2);
  input::Move(host, b.x, b.y);
  t.RunFor(std::chrono::milliseconds(50));
  input::Click(host, b.x, b.y);
}

// Clicks the title bar's drawing-tool button and waits for the palette; false with `why` set
// when a step failed.
inline bool OpenDrawPalette(TerminalRun& t, CKLineView* chart, std::string* why) {
  constexpr int kPaletteTool = 26;
  CVirtualWnd* paletteButton = nullptr;
  for (const auto& tool : chart->GetTitleWnd()->m_tools[CKLineView::kModeKLine])
    if (tool->m_nId == kPaletteTool) paletteButton = tool.get();
  if (!paletteButton) return *why = "the title bar has no drawing-tool button", false;
  RECT button{};
  chart->GetScreen()->GetNodeRect(&button, chart->GetScreen()->FindNode(paletteButton));
  if (button.left >= button.right) return *why = "the drawing-tool button does not show", false;
  HWND host = chart->GetScreen()->m_hWnd;
  const int x = (button.left + button.right) / 2, y = (button.top + button.bottom) / 2;
  input::Move(host, x, y);
  input::Click(host, x, y);
  if (!t.RunUntil([&] { return chart->m_palette.IsWindowVisible() != FALSE; }, std::chrono::seconds(10)))
    return *why = "the palette did not show", false;
  return true;
}

}  // namespace e2e
