/*
 * Keeps a window's docking state and turns drags, hit tests and timer ticks into rectangles and
 * codes, without calling the window itself. OnMoving sets m_nDockSide, which HitTest and SlideStep
 * read. HitTest raises m_bTrackTimer and starts the slide in; OnLeaveCheck lowers it and turns the
 * direction with m_bHiding; SlideStep then moves the rectangle until m_bSlideDone is 1. OnCreate
 * has to run first, because both edge sizes start at 0.
 */
#include "tradepanels/MiniDock.h"

#include "platform/win/qt/WndTypes.h"

void CMiniDock::OnCreate(int taskBarHeight, int edgeHeight) {
  m_nTaskBarHeight = taskBarHeight;
  m_nEdgeHeight = edgeHeight;
  m_nEdgeWidth = 2;
}

bool CMiniDock::OnMoving(RECT& r, int currentHeight, int cx, int cy) {
  const int w = r.right - r.left;
  if (r.left <= 2 || r.right >= cx - 2) {
    // Only the first side docking saves the height: on later moves along the edge currentHeight is
    // already the stretched one, and saving that would lose the height to return to.
    if (!m_bHeightChanged) m_nOldHeight = currentHeight;
    const bool left = r.left <= 2;
    r.left = left ? 0 : cx - w;
    r.right = left ? w : cx;
    r.top = -m_nEdgeHeight;
    r.bottom = cy - m_nTaskBarHeight;
    m_bHeightChanged = 1;
    m_nDockSide = left ? kSideLeft : kSideRight;
    return false;
  }
  if (r.top < 2) {
    const int h = r.bottom - r.top;
    // m_bHeightChanged is left alone, so a window dragged from a side to the top still gets its
    // saved height back once it is free.
    r.top = -m_nEdgeHeight;
    r.bottom = h - m_nEdgeHeight;
    m_nDockSide = kSideTop;
    return false;
  }
  if (m_bHeightChanged) {
    r.bottom = r.top + m_nOldHeight;
    m_bHeightChanged = 0;
  }
  m_nDockSide = kSideNone;
  if (!m_bTrackTimer) return false;
  m_bTrackTimer = 0;
  return true;
}

void CMiniDock::OnSizing(UINT edge, RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  if (w >= kMinWidth && h >= kMinHeight) return;
  switch (edge) {
    case WMSZ_LEFT: r.left = r.right - kMinWidth; break;
    case WMSZ_RIGHT: r.right = r.left + kMinWidth; break;
    case WMSZ_TOP: r.top = r.bottom - kMinHeight; break;
    case WMSZ_BOTTOM: r.bottom = r.top + kMinHeight; break;
    case WMSZ_TOPLEFT:
      // A corner drag can break one limit alone, so each axis is tested by itself: at 150 x 500
      // only the left edge moves, to right - 200.
      if (w <= kMinWidth) r.left = r.right - kMinWidth;
      if (h <= kMinHeight) r.top = r.bottom - kMinHeight;
      break;
    case WMSZ_TOPRIGHT:
      if (w < kMinWidth) r.right = r.left + kMinWidth;
      if (h < kMinHeight) r.top = r.bottom - kMinHeight;
      break;
    case WMSZ_BOTTOMLEFT:
      if (w <= kMinWidth) r.left = r.right - kMinWidth;
      if (h <= kMinHeight) r.bottom = r.top + kMinHeight;
      break;
    case WMSZ_BOTTOMRIGHT:
      if (w < kMinWidth) r.right = r.left + kMinWidth;
      if (h < kMinHeight) r.bottom = r.top + kMinHeight;
      break;
    default: break;
  }
}

LRESULT CMiniDock::HitTest(POINT p, int w, int h, int cx, const RECT (&buttons)[3], bool* startSlide) {
  if (startSlide) *startSlide = false;
  // The raised m_bTrackTimer keeps further hit tests from restarting the slide. m_bSlideDone is
  // cleared ahead of the caption test, so this touch cannot start a drag.
  if (m_nDockSide != kSideNone && !m_bTrackTimer && p.x < cx + 10) {
    m_bTrackTimer = 1;
    m_bSlideDone = 0;
    m_bHiding = 0;
    if (startSlide) *startSlide = true;
  }
  const CRect caption(0, 0, w, 32);
  bool onButton = false;
  for (const RECT& b : buttons) onButton = onButton || CRect(b).PtInRect(p);
  if (caption.PtInRect(p) && !onButton && m_bSlideDone) return HTCAPTION;
  if (m_bSlideDone && m_nDockSide == kSideNone) {
    // The corner is tested first because the bottom strip overlaps it.
    if (CRect(w - 5, h - 5, w, h).PtInRect(p)) return HTBOTTOMRIGHT;
    if (CRect(w - 2, 100, w, h - 5).PtInRect(p)) return HTRIGHT;
    if (CRect(1, h - 2, w - 1, h).PtInRect(p)) return HTBOTTOM;
  }
  return 0;
}

bool CMiniDock::OnLeaveCheck(bool visible, const RECT& window, POINT cursor) {
  CRect grown(window);
  grown.InflateRect(10, 10);
  if (!visible || grown.PtInRect(cursor)) return false;
  // With the flag lowered, the next HitTest on the docked window can slide it in again.
  m_bTrackTimer = 0;
  m_bSlideDone = 0;
  m_bHiding = 1;
  return true;
}

bool CMiniDock::SlideStep(RECT& r, int cx, int cy) {
  if (m_nDockSide == kSideNone) return false;
  const int w = r.right - r.left, h = r.bottom - r.top;
  switch (m_nDockSide) {
    case kSideTop:
      if (m_bHiding) {
        // With h 400 and m_nEdgeHeight 1 the bottom goes 399, 359 and so on to 39; the tenth step
        // gives -1, which is clamped to 2, and the top becomes -398.
        r.bottom -= h / 10;
        if (r.bottom <= m_nEdgeWidth) {
          r.bottom = m_nEdgeWidth;
          m_bSlideDone = 1;
        }
        r.top = r.bottom - h;
      } else {
        r.top += h / 10;
        if (r.top >= -m_nEdgeHeight) {
          r.top = -m_nEdgeHeight;
          m_bSlideDone = 1;
        }
        r.bottom = r.top + h;
      }
      // Leaves before the lines below the switch, which stretch the window to the full height for
      // the two sides only.
      return true;
    case kSideLeft:
      if (m_bHiding) {
        r.right -= w / 10;
        if (r.right <= m_nEdgeWidth) {
          r.right = m_nEdgeWidth;
          m_bSlideDone = 1;
        }
      } else {
        r.right += w / 10;
        if (r.right >= w) {
          r.right = w;
          m_bSlideDone = 1;
        }
      }
      r.left = r.right - w;
      break;
    case kSideRight:
      if (m_bHiding) {
        r.left += w / 10;
        if (r.left >= cx - m_nEdgeWidth) {
          r.left = cx - m_nEdgeWidth;
          m_bSlideDone = 1;
        }
      } else {
        r.left -= w / 10;
        if (r.left <= cx - w) {
          r.left = cx - w;
          m_bSlideDone = 1;
        }
      }
      r.right = r.left + w;
      break;
    default: return false;
  }
  r.top = -m_nEdgeHeight;
  r.bottom = cy - m_nTaskBarHeight;
  return true;
}
