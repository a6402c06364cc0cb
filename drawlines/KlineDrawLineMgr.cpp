#include "drawlines/KlineDrawLineMgr.h"

#include "drawlines/DrawLineGestures.h"

namespace {
int g_klineCursorLoads = 0;
}  // namespace

void CKlineDrawLineMgr::LoadCursors() {
  ++g_klineCursorLoads;
  LoadDrawLineCursors(LineFamily::kKLine);
}
int CKlineDrawLineMgr::CursorLoads() { return g_klineCursorLoads; }

CKlineDrawLineMgr::CKlineDrawLineMgr() : CDrawLineMgr(LineFamily::kKLine) { m_pChart = &m_wndChart; }
