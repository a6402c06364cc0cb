#include "drawlines/FenShiDrawLineMgr.h"

namespace {
int g_fenShiCursorLoads = 0;
}  // namespace

void CFenShiDrawLineMgr::LoadCursors() { ++g_fenShiCursorLoads; }
int CFenShiDrawLineMgr::CursorLoads() { return g_fenShiCursorLoads; }

HCURSOR CFenShiDrawLineMgr::GetCursor(Cursor) { return nullptr; }

CFenShiDrawLineMgr::CFenShiDrawLineMgr() : CDrawLineMgr(LineFamily::kIntraday) { m_pChart = &m_wndChart; }
