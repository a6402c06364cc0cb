// IDragMoveCellHander: receives the drag of a quote-board item (a grid row or a tile). The quote
// board implements it; the grid and the tile host call it while the user drags.
#pragma once

#include "platform/win/WinMessages.h"

class IDragMoveCellHander {
 public:
  virtual ~IDragMoveCellHander() = default;
  // A press that may start a drag: the cursor on screen and its offset inside the item.
  virtual int BeginDrag(int x, int y, int offsetX, int offsetY) = 0;
  // A move while the drag may run; nonzero when the handler took the move.
  virtual int DragMove(int x, int y, RECT itemRect) = 0;
  // The end of the drag at the cursor; `cancel` 0 means a drop.
  virtual int EndDrag(int x, int y, int cancel) = 0;
  // Nonzero between a begin and its end.
  virtual int IsDragging() = 0;
  // The drop landed on this window (called when the slide onto it has ended).
  virtual int DropOnWindow(HWND target) = 0;
};
