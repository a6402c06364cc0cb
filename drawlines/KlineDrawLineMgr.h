// CKlineDrawLineMgr: the drawn-line manager of one pane of a K-line window. So far what the
// window asks of it (reload the pane's lines, recompute their points), counted; the lines
// themselves come with the drawn-line tools' work.
#pragma once

class CKLineWnd;

class CKlineDrawLineMgr {
 public:
  // Loads the five drawing cursors of the K-line family (the main view's creation).
  static void LoadCursors();
  // How often LoadCursors ran.
  static int CursorLoads();

  virtual ~CKlineDrawLineMgr() = default;
  // Reads the pane's lines for the window's product and period.
  virtual void LoadLines() { ++m_nLoads; }
  // Recomputes the pixel points of the pane's lines after a scale change.
  virtual void UpdateLinePoints() { ++m_nPointUpdates; }

  CKLineWnd* m_pKLineWnd = nullptr;
  int m_nPane = 0;
  int m_nLoads = 0;
  int m_nPointUpdates = 0;
};
