// CTickDrawLineMgr: the drawn-line manager of one pane of a tick chart: the pane's lines and
// their file per product (CDrawLineMgr).
#pragma once

#include "drawlines/DrawLineMgr.h"
#include "drawlines/WndLineCharts.h"

class CTickWnd;

class CTickDrawLineMgr : public CDrawLineMgr {
 public:
  // Loads the five drawing cursors of the family (the main view's creation).
  static void LoadCursors();
  // How often LoadCursors ran.
  static int CursorLoads();

  CTickDrawLineMgr();

  CTickWnd* m_pWnd = nullptr;

 private:
  TickWndLineChart m_wndChart{m_pWnd};
};
