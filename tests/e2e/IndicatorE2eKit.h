// What the indicator scenarios share: the default page's chart, the sub-pane showing an indicator,
// and a click on that indicator's lines as the user selects it.
#pragma once

#include <string>
#include <vector>

#include "ChartE2eKit.h"

namespace e2e {

// A click in the middle of a window (a button of a dialog).
inline void ClickMiddle(CWnd& wnd) {
  CRect rc;
  wnd.GetClientRect(&rc);
  input::Click(wnd.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
}

// The sub-pane showing `name`; 0 when none shows it.
inline int SubPaneShowing(CKLineWnd* w, const CString& name) {
  for (int pane = 1; pane < int(w->m_panes.size()); ++pane)
    if (w->m_panes[std::size_t(pane)]->shown && w->m_subSets[std::size_t(pane - 1)]->name == name) return pane;
  return 0;
}

// Waits for the default page's day chart to show `name` computed, then clicks one of its lines;
// the chart, or null with `why` set when a step failed.
inline CKLineView* ClickIndicatorLines(TerminalRun& t, DemoBrokerRun& broker, const CString& name, std::string* why) {
  CKLineView* chart = DefaultPageChart(t.Frame()->GetMainView());
  if (!chart) return *why = "the default page has no chart", nullptr;
  CKLineWnd* kline = chart->GetKLineWnd();
  if (!t.RunUntil([&] {
        broker.Advance(1);
        return chart->GetProductId() != 0 && chart->GetDisplayMode() == CKLineView::kModeKLine && kline->HasBars() &&
               SubPaneShowing(kline, name) > 0;
      }))
    return *why = "no day chart with " + name.ToUtf8(), nullptr;
  const int pane = SubPaneShowing(kline, name);
  IndicatorResultSet* set = kline->m_subSets[std::size_t(pane - 1)].get();
  if (!t.RunUntil([&] { return set->lineCount > 0; }, 30s)) return *why = name.ToUtf8() + " was not computed", nullptr;
  // The lines' places come from the pane's value range, which the next paint after the
  // computation sets: until then the search may find nothing, so it is asked again as the loop runs.
  POINT onLine{-1, -1};
  auto findPointOnLines = [&] {
    const int right = kline->GetKLinePlotRight();
    for (int y = kline->GetPlotTop(pane); y < kline->GetPlotBottom(pane) && onLine.x < 0; ++y)
      for (int x = right / 2; x < right - 10 && onLine.x < 0; x += 2)
        if (kline->HitIndicatorLines(set, pane, x, y)) onLine = {x, y};
    return onLine.x >= 0;
  };
  if (!t.RunUntil(findPointOnLines, 10s)) return *why = "no point of the lines found", nullptr;
  POINT at{};
  chart->GetScreen()->ChildToHost(&at, kline, onLine.x, onLine.y);
  HWND host = chart->GetScreen()->m_hWnd;
  input::Move(host, at.x, at.y);
  input::Click(host, at.x, at.y);
  if (!t.RunUntil([&] { return GetActiveBusinessWnd() == chart && kline->GetCurrentFormulaName() == name; }, 10s))
    return *why = "the click did not select " + name.ToUtf8(), nullptr;
  return chart;
}

}  // namespace e2e
