// CKlineDrawLineMgr: the drawn-line manager of one pane of a K-line window: the pane's lines and
// their file per product and period (CDrawLineMgr), and the snail calendar of the main pane.
#pragma once

#include "drawlines/DrawLineMgr.h"
#include "drawlines/WndLineCharts.h"

class CKLineWnd;

class CKlineDrawLineMgr : public CDrawLineMgr {
 public:
  // Loads the five drawing cursors of the K-line family (the main view's creation).
  static void LoadCursors();
  // How often LoadCursors ran.
  static int CursorLoads();

  CKlineDrawLineMgr();
  virtual void ToggleSnailCalendar() {}

  CKLineWnd* m_pKLineWnd = nullptr;

 private:
  KLineWndLineChart m_wndChart{m_pKLineWnd};
};
