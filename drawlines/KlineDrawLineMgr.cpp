#include "drawlines/KlineDrawLineMgr.h"

namespace {
int g_loads = 0;
}  // namespace

void CKlineDrawLineMgr::LoadCursors() { ++g_loads; }
int CKlineDrawLineMgr::CursorLoads() { return g_loads; }
