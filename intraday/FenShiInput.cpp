// The intraday chart's mouse, wheel and keys: the drawn-line cursors and pointer confinement, the
// cross cursor and its key stepping, indicator selection, the sub-pane title buttons, the day
// keys and the keys the view acts on.
#include <algorithm>

#include "chartwnd/ChartView.h"
#include "chartwnd/VirtualScreen.h"
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "drawlines/FenShiDrawLineMgr.h"
#include "intraday/ChartFamily.h"
#include "intraday/FenShiWnd.h"
#include "platform/win/qt/CursorService.h"

namespace {

constexpr int kIntradayFamily = 1;
constexpr int kEraserTool = 33;

}  // namespace

// The order of the tests sets the priority: a handle beats everything, the eraser over a line
// beats a move, and a drawing tool counts only when no flag is set. The eraser away from a line
// gives -1, which makes OnSetCursor skip the pane.
int IntradayCursorFor(BOOL onHandle, BOOL isMoving, BOOL isHovering, int tool) {
  if (onHandle) return CFenShiDrawLineMgr::kSelectCursor;
  if (tool == kEraserTool && isHovering) return CFenShiDrawLineMgr::kEraseCursor;
  if (isMoving) return CFenShiDrawLineMgr::kMoveCursor;
  if (isHovering) return CFenShiDrawLineMgr::kHoverCursor;
  if (tool >= 0 && tool <= 32) return CFenShiDrawLineMgr::kDrawCursor;
  return -1;
}

CFenShiDrawLineMgr* CFenShiWnd::ShownManager(int pane) const { return ChartFamily::ShownManager(*this, pane); }

void CFenShiWnd::PostToView(UINT command) { PostChartCommand(m_pScreen, command); }

BOOL CFenShiWnd::OnSetCursor(int, int) {
  const int tool = GetKLineWndShared().currentTool[kIntradayFamily];
  BOOL set = FALSE;
  for (int i = 0; i < kPaneCount; ++i) {
    const CFenShiDrawLineMgr* m = ShownManager(i);
    if (!m) continue;
    const int which = IntradayCursorFor(m->onHandle, m->isMoving, m->isHovering, tool);
    if (which < 0) continue;
    // A later pane's cursor wins; a cursor the tools have not loaded leaves the shape alone.
    if (HCURSOR cursor = CFenShiDrawLineMgr::GetCursor(CFenShiDrawLineMgr::Cursor(which))) {
      ::SetCursor(cursor);
      set = TRUE;
    }
  }
  return set;
}

void CFenShiWnd::OnMouseEnter() { ChartFamily::ConfinePointer(*this, kAxisWidth, m_nWidth - kAxisWidth); }

void CFenShiWnd::OnMouseLeave() { ChartFamily::MouseLeave(*this); }

void CFenShiWnd::OnMouseMove(int x, int y) {
  // Windows can send a mouse move without a change of position; such repeats stop here.
  if (!m_bData || m_points.empty() || (x == m_nMouseX && y == m_nMouseY)) return;
  ChartFamily::TrackPointer(*this, x, y);
}

void CFenShiWnd::OnMouseWheel(int delta) {
  ChartFamily::Wheel(*this, delta, &CFenShiWnd::StepUp, &CFenShiWnd::StepDown);
}

void CFenShiWnd::OnLButtonDblClk(int x, int y) {
  // Toggles first, so a double click switches the cross cursor whether or not it hits an
  // indicator. The redraw at the end is unconditional for the same reason.
  ChartFamily::ToggleCrossCursor(*this);
  int pane = 0, part = 0;
  if (m_bData && HasDays() && !m_points.empty() && HitTest(m_nMouseX, m_nMouseY, &pane, &part)) {
    IndicatorResultSet* hit = nullptr;
    if (pane == 0 && part == 1) {
      HitTestMainTitle(&hit, x, y);
    } else if (pane == 0 && part == 2) {
      for (const auto& set : m_mainSets)
        if (HitTestIndicator(set.get(), 0, x, y)) {
          hit = set.get();
          break;
        }
    } else if (pane > 0) {
      IndicatorResultSet* set = m_subSets[std::size_t(pane - 1)].get();
      if (HitTestIndicator(set, pane, x, y)) hit = set;
      // The sub-pane becomes current even when the click misses its indicator, and the switch
      // window is rebuilt after that change.
      m_nCurrentSubPane = pane;
      if (m_pSwitchWnd) m_pSwitchWnd->Rebuild();
    }
    if (hit) {
      // The selection is stored before the command is posted, so it is in place when the view
      // handles the command.
      m_nSelectedPane = pane;
      m_pSelectedSet = hit;
      PostToView(ChartFamily::kIndicatorParamsCommand);
    }
  }
  Invalidate(0);
}

void CFenShiWnd::OnLButtonDown(int x, int y) {
  if (!m_bData || m_points.empty()) return;
  // Selecting comes first, so it takes effect even when PressLinesAndTitles then handles the
  // press.
  SelectIndicatorAt(x, y);
  if (!ChartFamily::PressLinesAndTitles(*this, x, y)) Invalidate(0);
}

void CFenShiWnd::OnLButtonUp(int x, int y) {
  if (!m_bData || m_points.empty()) return;
  ChartFamily::ReleaseLines(*this, x, y);
}

void CFenShiWnd::OnRButtonDown(int x, int y) {
  SelectIndicatorAt(x, y);
  Invalidate(0);
}

void CFenShiWnd::OnRButtonUp(int x, int y) { ChartFamily::RButtonUp(*this, x, y, m_bData && !m_points.empty()); }

void CFenShiWnd::OnKeyDown(UINT key) { ChartFamily::KeyDown(*this, key, &CFenShiWnd::StepUp, &CFenShiWnd::StepDown); }

// Steps by minute index and not by pixels, so the cursor lands exactly on a point. With 241 points
// and no cursor shown, left starts at 240 and right at 0; a second left then goes to 239. At
// either end a step further out does nothing.
void CFenShiWnd::StepCrossCursor(bool left) {
  if (!m_bData || m_points.empty()) return;
  const int n = PointCount();
  int i;
  if (m_bCrossCursor) {
    const int k = XToIndex(m_dMouseX);
    // The cursor can stand where there is no point, such as in minutes still to come; either
    // direction then leads to the last point.
    if (k < 0 || k > n - 1) {
      i = n - 1;
    } else if (left) {
      if (k == 0) return;
      i = k - 1;
    } else {
      if (k == n - 1) return;
      i = k + 1;
    }
  } else {
    m_bCrossCursor = TRUE;  // shown by a key: no snapshot
    i = left ? n - 1 : 0;
  }
  // The height comes from the minute's price on the main pane's scale, so key steps follow the
  // price line wherever the pointer was.
  ChartFamily::MoveCrossCursorTo(*this, i * m_dMinuteStep + kAxisWidth, ValueToY(Point(i).price, 0));
}
