// CDrawLineMgr: what the drawn-line managers of the three chart families share: one manager per
// pane keeps the pane's lines, reads them from the pane's file when the chart's product or period
// changes and rewrites the file after every change. The K-line view owns five managers of each
// family (CKlineDrawLineMgr, CFenShiDrawLineMgr, CTickDrawLineMgr); the chart windows call them.
#pragma once

#include <memory>
#include <vector>

#include "drawlines/DrawLineChart.h"
#include "drawlines/DrawLineFile.h"
#include "drawlines/DrawLineItem.h"
#include "drawlines/FenShiDrawLine.h"
#include "platform/win/qt/DC.h"

class CToolTipCtrl;

class CDrawLineMgr {
 public:
  explicit CDrawLineMgr(LineFamily family);
  virtual ~CDrawLineMgr();
  CDrawLineMgr(const CDrawLineMgr&) = delete;
  CDrawLineMgr& operator=(const CDrawLineMgr&) = delete;

  LineFamily Family() const { return m_family; }
  // The chart the manager serves, null while none is bound.
  IDrawLineChart* Chart() const { return m_pChart && m_pChart->Window() ? m_pChart : nullptr; }

  // --- the pane's file
  // The pane's file for the chart's product (and K-line period); false (logged) without a chart
  // or for an account name that cannot be a folder. With `forWriting` the folders are made.
  bool GetFilePath(CString& path, bool forWriting = false) const;
  // Rewrites the pane's file with the lines; false (logged, the lines kept) when that failed.
  // After a save the other managers of the family that show the same file read it again.
  bool SaveLines();
  // Replaces the lines by the file's and recomputes their points; true when a file was read.
  virtual bool LoadLines();
  // A restored layout's lines are older than the pane's file: the file's lines replace them, and
  // they stand only where the pane has no file.
  void LoadLinesOverRestored();

  // The pane's line-tool engine, bound to the manager's chart and pane.
  CFenShiDrawLine* Engine();

  // --- what the chart windows and the view call (the tools fill these in)
  // Recomputes the pixel points of the pane's lines from their anchors after every change of the
  // chart's mapping and of the list, and rebuilds the engine's shapes. Without data in the chart
  // the shapes stay as they were.
  virtual void UpdateLinePoints();
  // The pane's lines on layer 1, and the rubber band of a line being drawn on the window DC.
  virtual void Draw(CDC* dc);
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
  // Deletes the selected line while the pointer is on one; TRUE when one was deleted.
  virtual BOOL DeleteOnKey() { return FALSE; }
  virtual void DeleteSelectedLine() {}
  virtual void DeleteAllLines() { m_lines.clear(); }
  virtual void EditLineProperties() {}
  virtual void OnSkinChanged() {}

  // The gesture state the window's cursor and confinement rules read: over a line's end point,
  // moving a line, over a line, placing a new line.
  BOOL onHandle = FALSE;
  BOOL isMoving = FALSE;
  BOOL isHovering = FALSE;
  BOOL isPlacing = FALSE;

  // --- links set by the view, and the pane's lines
  IDrawLineChart* m_pChart = nullptr;  // the family's window chart unless a test binds another
  int m_nPane = 0;
  CToolTipCtrl* m_pToolTip = nullptr;  // the view's
  COLORREF m_clrDraw = 0xFF00FF;       // colour of new lines (the palette's colour)
  std::vector<DrawLineItem> m_lines;   // in creation (or file) order, the file's order
  int m_nLoads = 0;
  int m_nPointUpdates = 0;
  // One flag per line: shown on the pane since the last rebuild of the shapes.
  std::vector<char> m_shown;

 protected:
  // Ends a gesture under way (another view changed the pane's file).
  virtual void EndGesture();
  // Layer 1 of the chart again.
  void Repaint();
  // The shapes again from the lines' anchors; false without a chart or data.
  bool RebuildShapes();

 private:
  // The colour XOR-ed into the draw colour of text lines read from a file.
  COLORREF FileTextXor() const;
  // Another manager saved the file this one shows.
  void ReloadAfterOtherSave();

  const LineFamily m_family;
  std::unique_ptr<CFenShiDrawLine> m_pEngine;
};

// The managers of a chart's panes read their files (the product or the period changed); with
// `keepState` a restored layout's lines stand where a pane has no file. Null entries are skipped.
template <class Manager>
void ReloadPaneLines(Manager* const* managers, int count, bool keepState) {
  if (!managers) return;
  for (int i = 0; i < count; ++i) {
    if (!managers[i]) continue;
    if (keepState) managers[i]->LoadLinesOverRestored();
    else managers[i]->LoadLines();
  }
}
