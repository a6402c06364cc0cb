// CKlineDrawLineMgr: the drawn-line manager of one pane of a K-line window. So far what the view
// and the window ask of it, kept as plain state (its list of lines, which the state streams fill)
// and answering "not handled" to every mouse event; the tools come with the drawn-line work.
#pragma once

#include <vector>

#include "drawlines/DrawLineItem.h"
#include "platform/win/qt/DC.h"

class CKLineWnd;
class CToolTipCtrl;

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
  // The pane's lines on layer 1, and the rubber band of a line being drawn on the window DC.
  virtual void Draw(CDC* dc) {}
  virtual void DrawOverlay(CDC* dc) {}
  // Mouse events offered before the window acts: TRUE when the manager took the event.
  virtual BOOL OnLButtonDown(int x, int y) { return FALSE; }
  virtual BOOL OnLButtonUp(int x, int y) { return FALSE; }
  virtual BOOL OnMouseMove(int x, int y) { return FALSE; }
  virtual BOOL OnRButtonUp(int x, int y) { return FALSE; }
  virtual BOOL OnMouseEnter() { return FALSE; }
  virtual BOOL OnSetCursor(int x, int y) { return FALSE; }
  // The mouse left the chart: the pointer is no longer held inside the pane.
  virtual void ReleaseCursorClip() {}
  // Opens the text dialog of the text tool for the pane (the view's 0x5F5).
  virtual void BeginTextEntry() {}
  virtual void DeleteSelectedLine() {}
  virtual void DeleteAllLines() { m_lines.clear(); }
  virtual void EditLineProperties() {}
  virtual void ToggleSnailCalendar() {}
  virtual void OnSkinChanged() {}

  CKLineWnd* m_pKLineWnd = nullptr;
  int m_nPane = 0;
  CToolTipCtrl* m_pToolTip = nullptr;  // the view's
  COLORREF m_clrDraw = 0;              // colour of new lines
  std::vector<DrawLineItem> m_lines;
  int m_nLoads = 0;
  int m_nPointUpdates = 0;
};
