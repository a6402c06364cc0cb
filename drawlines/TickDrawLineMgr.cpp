#include "drawlines/TickDrawLineMgr.h"

namespace {
int g_loads = 0;
}  // namespace

void CTickDrawLineMgr::LoadCursors() { ++g_loads; }
int CTickDrawLineMgr::CursorLoads() { return g_loads; }
