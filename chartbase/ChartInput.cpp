// The chart windows' shared input steps that need no window type.
#include "chartbase/ChartInput.h"

#include <algorithm>

#include "chartbase/ChartTitleArt.h"
#include "chartwnd/ChartView.h"
#include "chartwnd/VirtualScreen.h"
#include "platform/win/qt/CursorService.h"

// Right and bottom edges are outside, so two rectangles sharing an edge never both contain a
// point.
bool ChartPtIn(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

IChartView* ChartViewOf(CVirtualScreen* screen) { return FindChartView(screen); }

void PostChartCommand(CVirtualScreen* screen, UINT command) {
  if (!screen || !screen->m_hWnd) return;
  // Posted rather than sent, so the caller returns before the view handles the command.
  if (HWND view = ::GetParent(screen->m_hWnd)) ::PostMessageW(view, WM_COMMAND, command, 0);
}

bool HandKeyToView(IChartView* view, UINT key) {
  switch (key) {
    case VK_RETURN:
      if (view) view->ToggleChartMode();
      return true;
    case VK_PRIOR:
      if (view) view->StepProduct(FALSE);
      return true;
    case VK_NEXT:
      if (view) view->StepProduct(TRUE);
      return true;
    default: return false;
  }
}

void AppendBandEdges(std::vector<RECT>& out, POINT start, POINT current) {
  const int x1 = std::min(start.x, current.x), x2 = std::max(start.x, current.x);
  const int y1 = std::min(start.y, current.y), y2 = std::max(start.y, current.y);
  // The +1 takes in the end pixel, as a RECT excludes its right and bottom. From (10, 20) to (4,
  // 25) the top edge is {4, 20, 11, 21}. When both points coincide, four equal one-pixel
  // rectangles are added.
  out.push_back(RECT{x1, y1, x2 + 1, y1 + 1});
  out.push_back(RECT{x1, y2, x2 + 1, y2 + 1});
  out.push_back(RECT{x1, y1, x1 + 1, y2 + 1});
  out.push_back(RECT{x2, y1, x2 + 1, y2 + 1});
}

bool InTimeStrip(int x, int y, int top, int height, int left, int right) {
  return y >= top && y < top + height && x >= left && x < right;
}

bool ShowTimeStripCursor(BOOL buttonDown, BOOL dragging, bool onStrip) {
  // While the button is down only `dragging` counts, so the arrows stay when a drag leaves the
  // strip.
  if (buttonDown ? !dragging : !onStrip) return false;
  ::SetCursor(ChartTitleArt().resizeCursor);
  return true;
}

void HighlightTitleButtons(std::vector<TitleButton>& buttons, int x, int y, std::vector<RECT>& changed) {
  for (TitleButton& b : buttons) {
    const BYTE inside = ChartPtIn(b.rect, x, y) ? 1 : 0;
    // Unchanged buttons add nothing, which keeps the repaint small. `changed` is not cleared here,
    // so rectangles already in it remain.
    if (b.highlighted == inside) continue;
    b.highlighted = inside;
    changed.push_back(b.rect);
  }
}

void MovePointerTo(CVirtualScreen* screen, CVirtualWnd* wnd, int x, int y) {
  if (!screen || !screen->m_hWnd) return;
  POINT p{};
  // The point goes from window to host and then to screen coordinates, which `SetCursorPos`
  // expects.
  screen->ChildToHost(&p, wnd, x, y);
  ::ClientToScreen(screen->m_hWnd, &p);
  ::SetCursorPos(p.x, p.y);
}
