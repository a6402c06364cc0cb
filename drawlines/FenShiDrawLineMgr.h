// CFenShiDrawLineMgr: the drawn-line manager of one pane of an intraday chart: the pane's lines
// and their file per product (CDrawLineMgr), and the family's drawing cursors, which the chart
// applies itself.
#pragma once

#include "drawlines/DrawLineMgr.h"
#include "drawlines/WndLineCharts.h"
#include "platform/win/qt/GdiTypes.h"

class CFenShiWnd;

class CFenShiDrawLineMgr : public CDrawLineMgr {
 public:
  // Loads the five drawing cursors of the family (the main view's creation).
  static void LoadCursors();
  // How often LoadCursors ran.
  static int CursorLoads();
  // The family's cursors once loaded (null until the tools exist).
  enum Cursor { kHoverCursor, kMoveCursor, kSelectCursor, kEraseCursor, kDrawCursor, kCursorCount };
  static HCURSOR GetCursor(Cursor which);

  CFenShiDrawLineMgr();

  CFenShiWnd* m_pWnd = nullptr;

 private:
  FenShiWndLineChart m_wndChart{m_pWnd};
};
