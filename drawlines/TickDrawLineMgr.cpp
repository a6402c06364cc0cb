/*
 * Creates a tick chart's line manager with its own chart adaptor, and counts each loading of the
 * family's cursors.
 */
#include "drawlines/TickDrawLineMgr.h"

#include "drawlines/DrawLineGestures.h"

namespace {
int g_tickCursorLoads = 0;
}  // namespace

void CTickDrawLineMgr::LoadCursors() {
  ++g_tickCursorLoads;
  LoadDrawLineCursors(LineFamily::kTick);
}
int CTickDrawLineMgr::CursorLoads() { return g_tickCursorLoads; }

CTickDrawLineMgr::CTickDrawLineMgr() : CDrawLineMgr(LineFamily::kTick) { m_pChart = &m_wndChart; }
