// CVirtualSplitterWnd: a bar the user drags between two panes of a chart window; it moves
// itself during the drag and reports the end to its owner (CVirtualSplitterWndEventHandler),
// which lays its panes out again and sets the drag limits for the next drag.
#pragma once

#include "chartwnd/VirtualWnd.h"

class CVirtualSplitterWndEventHandler {
 public:
  virtual ~CVirtualSplitterWndEventHandler() = default;
  virtual void OnSplitterMoved(int id) = 0;
};

class CVirtualSplitterWnd : public CVirtualWnd {
 public:
  static constexpr int kHorizontal = 0;  // a horizontal bar dragged up and down
  static constexpr int kVertical = 1;    // a vertical bar dragged left and right

  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  // Layer 0 only, and only while dragging: the bar in the drag colour.
  void Draw(int layer, CDC* dc) override;
  // The resize cursor over the bar, and anywhere during a drag.
  BOOL OnSetCursor(int x, int y) override;
  void OnLButtonDown(int x, int y) override;
  // While dragging: moves the bar to the pointer, kept within [minimum, maximum].
  void OnMouseMove(int x, int y) override;
  // Ends a drag (also the cancelled release at (-1, -1)) and reports it to the handler.
  void OnLButtonUp(int x, int y) override;

  CVirtualScreen* m_pScreen = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nOrientation = kHorizontal;
  int m_nId = 0;
  CVirtualSplitterWndEventHandler* m_pHandler = nullptr;  // not owned
  // The drag range in the bar's own coordinates (y for horizontal bars, x for vertical ones).
  int m_nMin = 0;
  int m_nMax = 0;
  BOOL m_bDragging = FALSE;
  COLORREF m_crDragColor = RGB(255, 255, 255);
};
