#include "drawlines/FenShiDrawLineMgr.h"

namespace {
int g_loads = 0;
}  // namespace

void CFenShiDrawLineMgr::LoadCursors() { ++g_loads; }
int CFenShiDrawLineMgr::CursorLoads() { return g_loads; }

HCURSOR CFenShiDrawLineMgr::GetCursor(Cursor) { return nullptr; }
