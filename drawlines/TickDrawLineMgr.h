// CTickDrawLineMgr: the drawn-line manager of one pane of a tick chart. So far its shared drawing
// cursors and what the view and the window ask of it, kept as plain state and answering "not
// handled" to every mouse event; the tools come with the drawn-line work.
#pragma once

#include <vector>

#include "drawlines/DrawLineItem.h"
#include "platform/win/qt/DC.h"

class CTickWnd;
class CToolTipCtrl;

class CTickDrawLineMgr {
 public:
  // Loads the five drawing cursors of the family (the main view's creation).
  static void LoadCursors();
  // How often LoadCursors ran.
  static int CursorLoads();

  virtual ~CTickDrawLineMgr() = default;
  // Reads the pane's lines for the window's product; true when the pane's file was found.
  virtual bool LoadLines() {
    ++m_nLoads;
    return false;
  }
  // Recomputes the pixel points of the pane's lines after a layout change.
  virtual void UpdateLinePoints() { ++m_nPointUpdates; }
  // The pane's lines on layer 1, and the rubber band of a line being drawn on the window DC.
  virtual void Draw(CDC* dc) {}
  virtual void DrawOverlay(CDC* dc) {}
  // Mouse events offered before the window acts: TRUE when the manager took the event.
  virtual BOOL OnLButtonDown(int x, int y) { return FALSE; }
  virtual BOOL OnLButtonUp(int x, int y) { return FALSE; }
  virtual BOOL OnMouseMove(int x, int y) { return FALSE; }
  virtual BOOL OnRButtonUp(int x, int y) { return FALSE; }
  virtual BOOL OnSetCursor(int x, int y) { return FALSE; }
  // Opens the text dialog of the text tool for the pane (the view's 0x5F5).
  virtual void BeginTextEntry() {}
  // Deletes the selected line while the pointer is on one; TRUE when one was deleted.
  virtual BOOL DeleteOnKey() { return FALSE; }
  virtual void DeleteSelectedLine() {}
  virtual void DeleteAllLines() { m_lines.clear(); }
  virtual void EditLineProperties() {}
  virtual void OnSkinChanged() {}

  // The gesture state the window's pointer confinement reads: over a line's end point, moving a
  // line, over a line, placing a new line.
  BOOL onHandle = FALSE;
  BOOL isMoving = FALSE;
  BOOL isHovering = FALSE;
  BOOL isPlacing = FALSE;

  CTickWnd* m_pWnd = nullptr;
  int m_nPane = 0;
  CToolTipCtrl* m_pToolTip = nullptr;  // the view's
  COLORREF m_clrDraw = 0;              // colour of new lines
  std::vector<DrawLineItem> m_lines;
  int m_nLoads = 0;
  int m_nPointUpdates = 0;
};
