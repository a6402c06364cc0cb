#include "drawlines/TickDrawLineMgr.h"

namespace {
int g_tickCursorLoads = 0;
}  // namespace

void CTickDrawLineMgr::LoadCursors() { ++g_tickCursorLoads; }
int CTickDrawLineMgr::CursorLoads() { return g_tickCursorLoads; }

CTickDrawLineMgr::CTickDrawLineMgr() : CDrawLineMgr(LineFamily::kTick) { m_pChart = &m_wndChart; }
