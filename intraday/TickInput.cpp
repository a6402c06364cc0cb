// The tick chart's mouse, wheel and keys: the time-strip drag that scrolls the ticks, the band,
// the cross cursor and its key stepping, indicator selection, the sub-pane title buttons, zoom and
// the keys the view acts on.
#include <algorithm>
#include <cmath>

#include "chartwnd/ChartView.h"
#include "chartwnd/VirtualScreen.h"
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "drawlines/TickDrawLineMgr.h"
#include "intraday/ChartFamily.h"
#include "intraday/TickWnd.h"
#include "platform/win/qt/CursorService.h"

void CTickWnd::PostToView(UINT command) { PostChartCommand(m_pScreen, command); }

BOOL CTickWnd::OnSetCursor(int x, int y) {
  if (ShowTimeStripCursor(m_bLButtonDown, m_bTimeDrag, OnTimeStrip(x, y))) return TRUE;
  BOOL set = FALSE;
  for (int i = 0; i < kPaneCount; ++i)
    if (CTickDrawLineMgr* m = ShownManager(i)) set = m->OnSetCursor(x, y) || set;
  return set;
}

void CTickWnd::OnMouseEnter() {
  ChartFamily::ConfinePointer(*this, GetTickLeftAxisWidth(), GetTickLeftAxisWidth() + m_nWidth - kAxisWidth);
}

void CTickWnd::OnMouseLeave() { ChartFamily::MouseLeave(*this); }

// Turns pointer travel into whole ticks and keeps the rest for the next move. With a step of 4
// that UsableStep leaves as it is, 10 pixels to the right give k = 2; the origin advances by 8 and
// the other 2 pixels still count. A positive k brings in older ticks, a negative k newer ones.
void CTickWnd::DragTimeStrip(int x) {
  const int k = int(std::trunc((x - m_nDragLastX) / UsableStep(m_dTickStep)));
  // A further newer step is dropped when the first visible key is still the one from before the
  // last newer step, since that step moved nothing; dragging to the older side lifts the block.
  if (k == 0 || (k < 0 && !m_bDragOlder && KeyOf(First()) == m_nDragFirstKey)) return;
  m_nDragLastX += int(std::trunc(k * m_dTickStep));
  m_bDragOlder = k > 0;
  m_nDragFirstKey = KeyOf(First());
  const int first = First(), last = Last();
  if (k > 0) {
    // Older ticks come in from the left.
    if (m_nRightBlankTicks > 0) {
      // With 5 blanks and k = 2, 3 blanks remain, so the load asks for 2 more ticks and starts 2
      // earlier, which keeps the same last tick.
      m_nRightBlankTicks = std::max(0, m_nRightBlankTicks - k);
      // Never before the earliest tick the store kept.
      BOOL loaded = SetTickAnchor(KeyOf(KeptIndex(first - k)), FALSE, TRUE);
      // SetTickAnchor also returns FALSE when the paging state is unchanged, so reaching this
      // fallback does not have to mean that a load failed.
      if (!loaded) loaded = SetTickAnchor(-1, FALSE, FALSE);
      Reload(loaded);
      if (m_pScreen && m_pScreen->FindNode(this))
        if (CDC* dc = m_pScreen->GetChildDC(0, this)) {
          DrawTickLine(dc);
          m_pScreen->ReleaseChildDC(0, dc);
        }
      return;
    }
    if (k >= VisibleCount()) ScrollPageLeft();
    else {
      Reload(SetTickAnchor(KeyOf(last - k), FALSE, FALSE));
      Invalidate(0);
    }
    return;
  }
  // Newer ticks come in from the right.
  if (m_nAnchorKey == -1) {
    // On a full chart of 100 ticks, k = -5 makes 5 blanks; loading 95 ticks from first + 5 ends at
    // the newest again, and LoadData then sets the anchor back to -1.
    m_nRightBlankTicks += -k;
    const int capacity = GetTickCapacity();
    if (m_nRightBlankTicks <= 0) return;
    if (m_nRightBlankTicks >= capacity) {
      m_nRightBlankTicks = capacity - 2;
      return;
    }
    BOOL loaded = FALSE;
    // Past the newest tick the chart follows it.
    if (first - k <= last) loaded = SetTickAnchor(KeyOf(first - k), FALSE, TRUE);
    if (!loaded) loaded = SetTickAnchor(-1, FALSE, FALSE);
    Reload(loaded);
    Invalidate(0);
    return;
  }
  if (-k >= VisibleCount()) {
    ScrollPageRight();
  } else {
    Reload(SetTickAnchor(KeyOf(first - k), FALSE, TRUE));
    Invalidate(0);
  }
}

void CTickWnd::OnMouseMove(int x, int y) {
  if (!m_bData || !HasTicks() || (x == m_nMouseX && y == m_nMouseY)) return;
  if (m_bTimeDrag) {
    DragTimeStrip(x);
    return;
  }
  if (m_bBand) {
    // The rects are gathered both before and after the corner moves, so that the old outline is
    // erased when the new one is drawn.
    std::vector<RECT> rects;
    CollectBandRects(rects);
    m_ptBandCurrent = POINT{x, y};
    CollectBandRects(rects);
    ChartFamily::InvalidateRects(*this, rects);
    return;
  }
  ChartFamily::TrackPointer(*this, x, y);
}

void CTickWnd::OnMouseWheel(int delta) { ChartFamily::Wheel(*this, delta, &CTickWnd::ZoomIn, &CTickWnd::ZoomOut); }

void CTickWnd::OnLButtonDblClk(int x, int y) {
  ChartFamily::ToggleCrossCursor(*this);
  int pane = 0, part = 0;
  if (m_bData && HasTicks() && HitTest(m_nMouseX, m_nMouseY, &pane, &part) && pane > 0) {
    IndicatorResultSet* set = m_subSets[std::size_t(pane - 1)].get();
    if (HitTestIndicator(set, pane, x, y)) {
      m_nSelectedPane = pane;
      m_pSelectedSet = set;
      PostToView(ChartFamily::kIndicatorParamsCommand);
    }
    m_nCurrentSubPane = pane;
    if (m_pSwitchWnd) m_pSwitchWnd->Rebuild();
  }
  Invalidate(0);
}

void CTickWnd::OnLButtonDown(int x, int y) {
  m_bLButtonDown = TRUE;
  if (!m_bData || !HasTicks()) return;
  if (OnTimeStrip(x, y)) {
    m_bTimeDrag = TRUE;
    m_nDragLastX = x;
    m_nDragFirstKey = 0;
    return;
  }
  SelectAt(x, y);
  const BOOL taken = ChartFamily::PressLinesAndTitles(*this, x, y);
  if (!taken) {
    m_bBand = TRUE;
    m_ptBandStart = m_ptBandCurrent = POINT{x, y};
    Invalidate(0);
  }
}

void CTickWnd::OnLButtonUp(int x, int y) {
  m_bLButtonDown = FALSE;
  // A drag ends ahead of the data check: a load that failed during the drag must not leave
  // m_bTimeDrag set.
  if (m_bTimeDrag) {
    m_bTimeDrag = FALSE;
    Invalidate(0);
  }
  if (!m_bData || !HasTicks()) return;
  if (m_bBand) {
    // Releasing a band only erases it.
    std::vector<RECT> rects;
    CollectBandRects(rects);
    m_bBand = FALSE;
    ChartFamily::InvalidateRects(*this, rects);
    return;
  }
  ChartFamily::ReleaseLines(*this, x, y);
}

void CTickWnd::OnRButtonDown(int x, int y) {
  SelectAt(x, y);
  Invalidate(0);
}

void CTickWnd::OnRButtonUp(int x, int y) { ChartFamily::RButtonUp(*this, x, y, m_bData && HasTicks()); }

void CTickWnd::OnKeyDown(UINT key) { ChartFamily::KeyDown(*this, key, &CTickWnd::ZoomIn, &CTickWnd::ZoomOut); }

// Moves the cursor by one tick and, at an edge, shifts the loaded window by one first. With keys
// 10 to 19 filling the chart, a left step at 10 anchors on 18 backward, loads 9 to 18 and lands on
// 9; a right step at 19 anchors on 11 forward and lands on 20. The target index is taken after the
// load because that replaces the buffer.
void CTickWnd::StepCrossCursor(bool left) {
  if (!m_bData || !HasTicks()) return;
  int i;
  if (m_bCrossCursor) {
    const int k = XToIndex(m_dMouseX);
    if (k < First() || k > Last()) {
      i = Last();
    } else if (left && k == First()) {
      if (m_nAnchorKey == 0) return;
      // A lone tick has no visible neighbour to anchor on, so it anchors on itself with the extra
      // tick, which LoadData reads and then drops.
      const BOOL moved = VisibleCount() > 1 ? SetTickAnchor(KeyOf(Last() - 1), FALSE, FALSE)
                                            : SetTickAnchor(KeyOf(Last()), TRUE, FALSE);
      if (!moved) return;
      i = First();
    } else if (!left && k == Last()) {
      if (m_nAnchorKey == -1) return;
      const BOOL moved = VisibleCount() > 1 ? SetTickAnchor(KeyOf(First() + 1), FALSE, TRUE)
                                            : SetTickAnchor(KeyOf(First()), TRUE, TRUE);
      if (!moved) return;
      i = Last();
    } else {
      i = left ? k - 1 : k + 1;
    }
  } else {
    m_bCrossCursor = TRUE;
    SaveState(nullptr);
    i = left ? Last() : First();
  }
  if (!HasTicks()) return;
  ChartFamily::MoveCrossCursorTo(*this, IndexToX(i), ValueToY(Tick(i).price, 0));
}
