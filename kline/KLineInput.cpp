// The K-line window's mouse and keys: the time-strip drag, the band, zoom, the cross cursor and its
// step, the title buttons' check boxes and headers, the keys the view hands on, and what goes to
// the drawn-line managers and the order lines first.
#include <algorithm>

#include "chartbase/ChartInput.h"
#include "chartwnd/ChartView.h"
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "kline/KLineOrderLines.h"
#include "kline/KLineWnd.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Keyboard.h"

// ---------------------------------------------------------------- cursor and hover

BOOL CKLineWnd::OnSetCursor(int x, int y) {
  // The cursor is offered in order of precedence: time strip, band selection, drawn-line managers,
  // order lines. FALSE means that nobody here has set one.
  const bool inStrip =
      InTimeStrip(x, y, m_nTimeStripTop, kTimeStripHeight, GetKLineLeftAxisWidth(), GetKLinePlotRight());
  if (ShowTimeStripCursor(m_bLButtonDown, m_bTimeDrag, inStrip)) return TRUE;
  if (m_bLButtonDown && m_bBandSelecting) return FALSE;
  BOOL handled = FALSE;
  // The loop does not stop at the first taker, so each shown pane's manager is asked.
  if (m_ppDrawLineMgrs)
    for (int i = 0; i < kPaneCount; ++i)
      if (m_panes[std::size_t(i)]->shown && m_ppDrawLineMgrs[i] && m_ppDrawLineMgrs[i]->OnSetCursor(x, y)) handled = TRUE;
  if (handled) return TRUE;
  if (m_panes[0]->shown && m_pOrderLines) return m_pOrderLines->OnSetCursor(x, y);
  return FALSE;
}

void CKLineWnd::OnMouseEnter() {
  m_bMouseInside = TRUE;
  if (m_ppDrawLineMgrs)
    for (int i = 0; i < kPaneCount; ++i)
      if (m_panes[std::size_t(i)]->shown && m_ppDrawLineMgrs[i]) m_ppDrawLineMgrs[i]->OnMouseEnter();
  if (m_panes[0]->shown && m_pOrderLines) m_pOrderLines->OnMouseEnter();
}

void CKLineWnd::OnMouseLeave() {
  m_bMouseInside = FALSE;
  // The managers' hold on the pointer is released here. The order lines are told even when the
  // main pane is hidden, because their OnMouseLeave frees the cursor clip.
  if (m_ppDrawLineMgrs)
    for (int i = 0; i < kPaneCount; ++i)
      if (m_panes[std::size_t(i)]->shown && m_ppDrawLineMgrs[i]) m_ppDrawLineMgrs[i]->ReleaseCursorClip();
  if (m_pOrderLines) m_pOrderLines->OnMouseLeave();
  if (m_pScreen) m_pScreen->InvalidateChild(2, this, nullptr);
}

// ---------------------------------------------------------------- moves

void CKLineWnd::OnMouseMove(int x, int y) {
  // A repeated position is dropped here. StepCursor relies on this: it stores the new position
  // before it moves the pointer, so the move that follows does not undo its work.
  if (!m_bData || !HasBars() || (x == m_nMouseX && y == m_nMouseY)) return;
  if (m_bTimeDrag) {
    DragTimeStrip(x);
    return;
  }
  // The band's rectangles are asked for before the corner moves and again after it, so that both
  // the old and the new outline are repainted.
  if (m_bBandSelecting) {
    std::vector<RECT> rects;
    CollectBandRects(rects);
    m_ptBandCurrent = POINT{x, y};
    CollectBandRects(rects);
    if (m_pScreen)
      for (const RECT& r : rects) m_pScreen->InvalidateChild(2, this, &r);
    return;
  }
  if (m_ppDrawLineMgrs)
    for (int i = 0; i < kPaneCount; ++i)
      if (m_panes[std::size_t(i)]->shown && m_ppDrawLineMgrs[i]) m_ppDrawLineMgrs[i]->OnMouseMove(x, y);
  // Title buttons light up under the pointer.
  std::vector<RECT> lit;
  for (int i = 1; i < kPaneCount; ++i)
    if (m_panes[std::size_t(i)]->shown) HighlightTitleButtons(m_panes[std::size_t(i)]->titleButtons, x, y, lit);
  for (auto& buttons : m_mainTitleButtons) HighlightTitleButtons(buttons, x, y, lit);
  if (m_pScreen)
    for (const RECT& r : lit) m_pScreen->InvalidateChild(2, this, &r);
  if (m_panes[0]->shown && m_pOrderLines) m_pOrderLines->OnMouseMove(x, y);
  // The cursor marks are invalidated twice: here at the old position and again after
  // BuildCursorInfo at the new one. Storing the new position first would leave the old marks on
  // the screen.
  InvalidateCursorMarks();
  m_nMouseX = x;
  m_nMouseY = y;
  m_dMouseY = y;
  BuildCursorInfo();
  InvalidateCursorMarks();
}

// Dragging the time strip: every whole bar step scrolls the bars under the pointer; a step in the
// same direction with the first shown bar unchanged (stalled at the oldest bar) loads nothing.
void CKLineWnd::DragTimeStrip(int x) {
  // Division drops the fraction toward zero, so less than one whole step does nothing in either
  // direction. With a step of 8, a last x of 100 and x at 121, c is 2, the last x becomes 116, and
  // the 5 pixels left over count toward the next move.
  const int step = m_nBarWidth + m_nBarGap;
  const int c = step > 0 ? (x - m_nDragLastX) / step : 0;
  if (c == 0) return;
  m_nDragLastX += c * step;
  // A drag to the right gives 1 and one to the left 0; OnLButtonDown starts at -1, which matches
  // neither.
  const int direction = c > 0 ? 1 : 0;
  const std::uint32_t firstTime = Bar(m_kline.windowStart).time;
  if (direction == m_nDragDirection && firstTime == m_nDragFirstTime) return;
  m_nDragDirection = direction;
  m_nDragFirstTime = firstTime;
  const int first = m_kline.windowStart, last = first + BarCount() - 1, shown = BarCount();
  bool scrolled = false;
  if (c > 0) {
    // A drag to the right uses up the blank slots first and loads no older bars in that step: 3
    // blank slots and c = 5 leave 0 slots.
    if (m_nRightBlankBars > 0) {
      m_nRightBlankBars = std::max(0, m_nRightBlankBars - c);
      // ScrollTo returns FALSE without loading when the anchor and flags are already in force. The
      // second call, with anchor 0, then makes the window load with the new number of blank slots.
      scrolled = ScrollTo(Bar(last).time, FALSE, FALSE) || ScrollTo(0, FALSE, FALSE);
    } else if (c >= shown) {
      // The page methods rebuild the cursor info themselves, so scrolled stays false here.
      ScrollPageLeft();
    } else {
      // c is below the number of shown bars, so last - c is still inside the window: with bars 100
      // to 149 and c = 10 the anchor is bar 139.
      scrolled = ScrollTo(Bar(last - c).time, FALSE, FALSE);
    }
  } else {
    const int n = -c;
    // Dragging to the left goes through newer bars while there are some. At the newest bar it
    // opens blank slots on the right instead.
    if (!m_kline.atNewest) {
      if (n >= shown) ScrollPageRight();
      else scrolled = ScrollTo(Bar(first + n).time, FALSE, TRUE);
    } else {
      m_nRightBlankBars += n;
      const int capacity = GetBarCapacity();
      if (m_nRightBlankBars >= capacity) {
        // One slot always remains for a bar: with a capacity of 60 the blanks stop at 59.
        m_nRightBlankBars = capacity - 1;
      } else {
        // min keeps the anchor inside the shown bars when the drag is longer than the window.
        scrolled = ScrollTo(Bar(std::min(first + n, last)).time, FALSE, TRUE) || ScrollTo(0, FALSE, FALSE);
      }
    }
  }
  if (scrolled) BuildCursorInfo();
  ResetPaneTitles();
}

void CKLineWnd::OnMouseWheel(int delta) {
  if (delta > 0) ZoomIn();
  else if (delta < 0) ZoomOut();
}

// ---------------------------------------------------------------- buttons

void CKLineWnd::OnLButtonDown(int x, int y) {
  // Set before the data check, because OnSetCursor reads the flag and OnLButtonUp clears it, with
  // or without bars.
  m_bLButtonDown = TRUE;
  if (!m_bData || !HasBars()) return;
  // A press in the time strip starts a drag and goes no further; drawn lines, titles and order
  // lines never see it.
  if (InTimeStrip(x, y, m_nTimeStripTop, kTimeStripHeight, GetKLineLeftAxisWidth(), GetKLinePlotRight())) {
    m_bTimeDrag = TRUE;
    m_nDragLastX = x;
    // Neither start value matches a real step, so the first step of a new drag passes the stall
    // check in DragTimeStrip.
    m_nDragFirstTime = std::uint32_t(-1);
    m_nDragDirection = -1;
    ResetPaneTitles();
    return;
  }
  bool accepted = false;
  // Each shown pane's manager gets the press. While none has accepted it, a refusal leads to a
  // selection attempt at that point; after an acceptance SelectAt is no longer called.
  if (m_ppDrawLineMgrs)
    for (int i = 0; i < kPaneCount; ++i) {
      if (!m_panes[std::size_t(i)]->shown || !m_ppDrawLineMgrs[i]) continue;
      if (m_ppDrawLineMgrs[i]->OnLButtonDown(x, y)) accepted = true;
      else if (!accepted) SelectAt(x, y);
    }
  // A check box hides or shows its line; a header opens the indicator's parameters.
  auto toggle = [this](TitleButton& b) {
    b.lineShown = b.lineShown ? 0 : 1;
    if (m_pScreen) {
      m_pScreen->InvalidateChild(2, this, &b.rect);
      m_pScreen->InvalidateChild(0, this, nullptr);
    }
  };
  // The selection has to be set before the command is posted, since the command itself carries no
  // indicator.
  for (int pane = 1; pane < kPaneCount; ++pane) {
    if (!m_panes[std::size_t(pane)]->shown) continue;
    for (TitleButton& b : m_panes[std::size_t(pane)]->titleButtons) {
      if (!ChartPtIn(b.rect, x, y)) continue;
      if (b.header) {
        m_nSelectedPane = pane;
        m_pSelectedSet = m_subSets[std::size_t(pane - 1)].get();
        PostChartCommand(m_pScreen, kChartIndicatorParamsCommand);
        break;
      }
      toggle(b);
    }
  }
  // Buttons and sets are matched by index, and the shorter of the two lists ends the loop, so
  // m_mainSets[i] exists for each button used.
  for (std::size_t i = 0; i < m_mainTitleButtons.size() && i < m_mainSets.size(); ++i)
    for (TitleButton& b : m_mainTitleButtons[i]) {
      if (!ChartPtIn(b.rect, x, y)) continue;
      if (b.header) {
        m_nSelectedPane = 0;
        m_pSelectedSet = m_mainSets[i].get();
        PostChartCommand(m_pScreen, kChartIndicatorParamsCommand);
      } else {
        toggle(b);
      }
    }
  // The order lines are asked only when no drawn line took the press. If they refuse as well, or
  // are not there, the press starts a band that is still a single point.
  if (!accepted && (!m_panes[0]->shown || !m_pOrderLines || !m_pOrderLines->OnLButtonDown(x, y))) {
    m_bBandSelecting = TRUE;
    m_ptBandStart = m_ptBandCurrent = POINT{x, y};
    ResetPaneTitles();
  }
}

void CKLineWnd::OnLButtonUp(int x, int y) {
  // The button, drag and band states are cleared before the data check, so a drag also ends when
  // the bars have gone in the meantime.
  m_bLButtonDown = FALSE;
  if (m_bTimeDrag) {
    m_bTimeDrag = FALSE;
    ResetPaneTitles();
    return;
  }
  if (m_bBandSelecting) {
    // The rectangles are gathered while the band is still on and invalidated after it is off, so
    // the repaint leaves it out.
    std::vector<RECT> rects;
    CollectBandRects(rects);
    m_bBandSelecting = FALSE;
    if (m_pScreen)
      for (const RECT& r : rects) m_pScreen->InvalidateChild(2, this, &r);
    return;
  }
  if (!m_bData || !HasBars()) return;
  if (m_ppDrawLineMgrs)
    for (int i = 0; i < kPaneCount; ++i)
      if (m_panes[std::size_t(i)]->shown && m_ppDrawLineMgrs[i]) m_ppDrawLineMgrs[i]->OnLButtonUp(x, y);
  if (m_panes[0]->shown && m_pOrderLines) m_pOrderLines->OnLButtonUp(x, y);
}

void CKLineWnd::SwitchCrossCursor(BOOL on) {
  m_bCrossCursor = on;
  SaveState();
  BuildCursorInfo();
  // The box's bar time is written anew, so the next rebuild repaints the time-cycle drawing.
  GetKLineWndShared().snailCalendarBase = _time64(nullptr);
}

void CKLineWnd::OnLButtonDblClk(int x, int y) {
  // The double click always toggles the cross cursor and drops the old selection. A hit on an
  // indicator then selects that one and opens its parameters.
  SwitchCrossCursor(!m_bCrossCursor);
  m_nSelectedPane = -1;
  m_pSelectedSet = nullptr;
  m_pSelectedOverlay = nullptr;
  int pane = 0, part = 0;
  if (m_bData && HasBars() && HitTest(m_nMouseX, m_nMouseY, &pane, &part)) {
    // Main-pane indicators can be hit here only while no product is superimposed. Part 1 is
    // searched by title, part 3 by the indicator lines, where the first set hit wins.
    if (pane == 0 && m_overlays.empty()) {
      IndicatorResultSet* hit = nullptr;
      if (part == 1) {
        HitMainTitle(&hit, x, y);
      } else if (part == 3) {
        for (const auto& set : m_mainSets)
          if (HitIndicatorLines(set.get(), 0, x, y)) {
            hit = set.get();
            break;
          }
      }
      if (hit) {
        m_nSelectedPane = 0;
        m_pSelectedSet = hit;
        PostChartCommand(m_pScreen, kChartIndicatorParamsCommand);
      }
    } else if (pane > 0) {
      IndicatorResultSet* set = m_subSets[std::size_t(pane - 1)].get();
      if (HitIndicatorLines(set, pane, x, y) || HitSubPaneTitle(set->name, pane, x, y)) {
        m_nSelectedPane = pane;
        m_pSelectedSet = set;
        PostChartCommand(m_pScreen, kChartIndicatorParamsCommand);
        // Makes the hit pane the current one, so the next sub-pane indicator chosen through
        // SelectIndicator lands there.
        m_nCurrentSubPane = pane;
        if (m_pSwitchWnd) m_pSwitchWnd->Rebuild();
      }
    }
  }
  ResetPaneTitles();
}

void CKLineWnd::OnRButtonDown(int x, int y) {
  SelectAt(x, y);
  ResetPaneTitles();
}

void CKLineWnd::OnRButtonUp(int x, int y) {
  bool accepted = false;
  if (m_bData && HasBars()) {
    if (m_ppDrawLineMgrs)
      for (int i = 0; i < kPaneCount; ++i)
        if (m_panes[std::size_t(i)]->shown && m_ppDrawLineMgrs[i] && m_ppDrawLineMgrs[i]->OnRButtonUp(x, y))
          accepted = true;
    // The order lines get the release only if no manager took it. They accept it when a line is
    // armed, which cancels the carry and keeps the context menu closed.
    if (!accepted && m_panes[0]->shown && m_pOrderLines) accepted = m_pOrderLines->OnRButtonUp(x, y) != FALSE;
  }
  if (accepted) return;
  if (IChartView* view = ChartViewOf(m_pScreen)) view->ShowContextMenu();
}

// ---------------------------------------------------------------- keys

void CKLineWnd::OnKeyDown(UINT key) {
  IChartView* view = ChartViewOf(m_pScreen);
  // GetKeyState reports a key that is down in the high bit, which makes the SHORT negative.
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  switch (key) {
    case VK_UP: ZoomIn(); break;
    case VK_DOWN: ZoomOut(); break;
    case VK_ESCAPE:
      // Escape works in two stages: the first press takes off the cross cursor, the next one
      // leaves the chart.
      if (m_bData && m_bCrossCursor) {
        SwitchCrossCursor(FALSE);
        ResetPaneTitles();
      } else if (view) {
        view->LeaveChartByEscape();
      }
      break;
    case VK_LEFT:
    case VK_RIGHT:
      if (ctrl) {
        if (key == VK_LEFT) ScrollPageLeft();
        else ScrollPageRight();
      } else {
        StepCursor(key == VK_LEFT);
      }
      break;
    case VK_DELETE:
      // Delete goes to one target, in this order: the selected superimposed product, the selected
      // indicator, and with neither selected the drawn lines of the shown panes.
      if (m_pSelectedOverlay) {
        RemoveSelectedOverlay();
        if (m_pSwitchWnd) m_pSwitchWnd->Rebuild();
      } else if (!m_pSelectedSet) {
        if (m_ppDrawLineMgrs)
          for (int i = 0; i < kPaneCount; ++i)
            if (m_panes[std::size_t(i)]->shown && m_ppDrawLineMgrs[i]) m_ppDrawLineMgrs[i]->DeleteOnKey();
      } else {
        PostChartCommand(m_pScreen, kChartDeleteIndicatorCommand);
      }
      break;
    default: HandKeyToView(view, key); break;
  }
}

// Left/Right: the cross cursor one bar back or on, scrolling by a bar at the edges; the pointer
// follows it.
void CKLineWnd::StepCursor(bool back) {
  if (!m_bData || !HasBars()) return;
  const int first = m_kline.windowStart, last = first + BarCount() - 1;
  int bar = last;
  bool scrolled = false;
  // The old marks go as the cursor moves (a key moves it without a mouse move).
  InvalidateCursorMarks();
  // The first key press turns the cursor on and enters from the far side: with bars 100 to 149
  // shown, Left starts at 149 and Right at 100.
  if (!m_bCrossCursor) {
    m_bCrossCursor = TRUE;
    SaveState();
    GetKLineWndShared().snailCalendarBase = _time64(nullptr);
    bar = back ? last : first;
  } else {
    const int k = XToIndex(m_nMouseX);
    const bool one = BarCount() == 1;
    // A pointer that is not over a shown bar puts the cursor on the last bar, whichever key was
    // pressed.
    if (k < first || k > last) {
      bar = last;
    } else if (back) {
      if (k > first) {
        bar = k - 1;
      } else {
        // At the left edge the window moves back one bar by anchoring on the last but one: bars
        // 100 to 149 anchor on 148. A window of a single bar has no such neighbour, so it anchors
        // on its own bar and excludes it. If nothing was loaded the cursor stays where it was.
        if (!ScrollTo(Bar(one ? last : last - 1).time, one ? TRUE : FALSE, FALSE)) return;
        scrolled = true;
        // The load may have changed the window, so the index is read from m_kline again; first and
        // last still describe the old one.
        bar = m_kline.windowStart;
      }
    } else {
      if (k < last) {
        bar = k + 1;
      } else {
        if (m_kline.atNewest) return;
        // The mirror case at the right edge: bars 100 to 149 anchor on 101, going forward, and the
        // cursor lands on the new last bar.
        if (!ScrollTo(Bar(one ? first : first + 1).time, one ? TRUE : FALSE, TRUE)) return;
        scrolled = true;
        bar = m_kline.windowStart + BarCount() - 1;
      }
    }
  }
  // The cursor sits at the height of the bar's close. Where that cannot be drawn, the top of the
  // main plot is used instead.
  const double y = AxisToY(float(ValueToAxis(Bar(bar).close, FALSE, -1)), 0);
  // Half a bar width on from the bar's left edge: x 200 and a width of 6 give 203.
  m_nMouseX = IndexToX(bar) + m_nBarWidth / 2;
  m_nMouseY = IsDrawable(y) ? RoundNearIntK(float(y)) : GetPlotTop(0);
  // The unrounded height is kept beside the whole pixel.
  m_dMouseY = IsDrawable(y) ? y : m_nMouseY;
  BuildCursorInfo();
  if (scrolled) ResetPaneTitles();
  else InvalidateCursorMarks();
  MovePointerTo(m_pScreen, this, m_nMouseX, m_nMouseY);
}
