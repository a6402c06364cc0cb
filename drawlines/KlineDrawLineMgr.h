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
  // Command 719 on the main pane: shows the snail calendar at once (counting from today) and
  // keeps it on every paint, or hides it; the main frame is told the command's check state.
  // Without a layer-1 DC to draw on nothing changes.
  virtual void ToggleSnailCalendar();

  CKLineWnd* m_pKLineWnd = nullptr;

 private:
  KLineWndLineChart m_wndChart{m_pKLineWnd};
};
