/*
 * Counts cursor loads for the K-line family and switches the snail calendar. The switch and its
 * base live in state shared by the K-line windows, which the pane's engine reads on later paints.
 */
#include "drawlines/KlineDrawLineMgr.h"

#include "drawlines/DrawLineGestures.h"
#include "drawlines/KlineDrawLine.h"
#include "kline/KLineWnd.h"
#include "shell/view/BusinessWnd.h"

namespace {
int g_klineCursorLoads = 0;
}  // namespace

void CKlineDrawLineMgr::LoadCursors() {
  ++g_klineCursorLoads;
  LoadDrawLineCursors(LineFamily::kKLine);
}
int CKlineDrawLineMgr::CursorLoads() { return g_klineCursorLoads; }

CKlineDrawLineMgr::CKlineDrawLineMgr() : CDrawLineMgr(LineFamily::kKLine) { m_pChart = &m_wndChart; }

void CKlineDrawLineMgr::ToggleSnailCalendar() {
  constexpr UINT kSnailCalendarCommand = 719;
  KLineWndShared& shared = GetKLineWndShared();
  if (shared.snailCalendarOn) {
    shared.snailCalendarOn = 0;
    ReportCommandState(kSnailCalendarCommand, FALSE);
    Repaint();
    return;
  }
  // The cast relies on this manager's engine being a CKlineDrawLine.
  auto* engine = static_cast<CKlineDrawLine*>(Engine());
  IDrawLineChart* chart = engine->Chart();
  CDC* dc = chart ? chart->BorrowLayerDC() : nullptr;
  // Checked before anything changes, so a failed borrow leaves the switch and the command state
  // alone.
  if (!dc) return;
  Repaint();
  engine->RefreshPlot();
  engine->DrawSnailCalendar(dc, 0, CKlineDrawLine::SnailCalendarColour());
  chart->ReturnLayerDC(dc);
  shared.snailCalendarOn = 1;
  // Base 0 is resolved at each paint, so a calendar left on past midnight counts from the new day.
  shared.snailCalendarBase = 0;
  ReportCommandState(kSnailCalendarCommand, TRUE);
}
