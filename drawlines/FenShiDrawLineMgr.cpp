/*
 * Ties the intraday family to the shared cursor functions and its chart adapter; the load count is
 * one number for all panes.
 */
#include "drawlines/FenShiDrawLineMgr.h"

#include "drawlines/DrawLineGestures.h"

namespace {
int g_fenShiCursorLoads = 0;
}  // namespace

void CFenShiDrawLineMgr::LoadCursors() {
  ++g_fenShiCursorLoads;
  LoadDrawLineCursors(LineFamily::kIntraday);
}
int CFenShiDrawLineMgr::CursorLoads() { return g_fenShiCursorLoads; }

HCURSOR CFenShiDrawLineMgr::GetCursor(Cursor which) { return DrawLineCursor(LineFamily::kIntraday, int(which)); }

// The adapter member is built after the base class, so its address is handed over here.
CFenShiDrawLineMgr::CFenShiDrawLineMgr() : CDrawLineMgr(LineFamily::kIntraday) { m_pChart = &m_wndChart; }
