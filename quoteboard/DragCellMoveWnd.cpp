/*
 * Carries a dragged item's image from the press to its end point. Arm notes the press and DragMove
 * follows the cursor; EndDrag picks a destination and starts a timer that SlideStep uses to move
 * and fade the window. The handler hears of a drop when the slide is over, not at the release, so
 * dropTarget has to last through the slide.
 */
#include "quoteboard/DragCellMoveWnd.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "shell/view/MainView.h"

namespace {
// One pixel nearer 0.
int TowardsZero(int step) { return step > 0 ? step - 1 : step < 0 ? step + 1 : 0; }
}  // namespace

void CDragCellMoveWnd::AddDropTarget(DropTargetTest isTarget) {
  if (isTarget) m_dropTargets.push_back(std::move(isTarget));
}

void CDragCellMoveWnd::Arm(int x, int y, int offsetX, int offsetY) {
  this->offsetX = offsetX;
  this->offsetY = offsetY;
  startX = lastX = x;
  startY = lastY = y;
  armed = TRUE;
  started = FALSE;
  justStarted = FALSE;
  if (!m_hWnd) return;
  ShowWindow(SW_HIDE);
  SetLayeredWindowAttributes(m_hWnd, 0, kAlpha, LWA_ALPHA);
  KillTimer(kSlideTimer);
}

BOOL CDragCellMoveWnd::DragMove(int x, int y) {
  const BOOL wasStarted = started;
  const BOOL moved = CDragShowWnd::DragMove(x, y);
  if (!wasStarted && started && m_hWnd) KillTimer(kSlideTimer);
  return moved;
}

// A release without a started drag takes neither branch: it disarms and nothing slides.
void CDragCellMoveWnd::EndDrag(BOOL cancel, int x, int y) {
  if (cancel) {
    if (m_hWnd) ShowWindow(SW_HIDE);
    dropTarget = nullptr;
  } else if (armed && started) {
    dropTarget = FindAnyDropTarget(x, y);
    // The item's top left corner at the press: a press at x 500, 20 pixels into the item, gives
    // 480.
    POINT destination{startX - offsetX, startY - offsetY};
    if (dropTarget) {
      CRect target;
      ::GetWindowRect(dropTarget, &target);
      const CPoint centre = target.CenterPoint();
      destination = POINT{centre.x - imageRect.Width() / 2, centre.y - imageRect.Height() / 2};
    }
    StartSlide(destination);
  }
  armed = FALSE;
  started = FALSE;
  justStarted = FALSE;
}

HWND CDragCellMoveWnd::FindAnyDropTarget(int x, int y) const {
  for (const DropTargetTest& isTarget : m_dropTargets)
    if (HWND found = FindDropTarget(isTarget, x, y)) return found;
  return nullptr;
}

HWND CDragCellMoveWnd::FindDropTarget(const DropTargetTest& isTarget, int x, int y) const {
  CWnd* view = GetMainViewInstance();
  if (!view || !::IsWindow(view->m_hWnd)) return nullptr;
  // Only the view's direct children count, not whatever window lies deepest under the cursor.
  POINT p{x, y};
  view->ScreenToClient(&p);
  HWND child = ::ChildWindowFromPointEx(view->m_hWnd, p, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
  // The view itself comes back when the point lies in it but on no child.
  if (!child || child == view->m_hWnd) return nullptr;
  // A child without a permanent window object arrives as null, so a test must cope with null; the
  // dynamic_cast of the template version turns it down.
  return isTarget(CWnd::FromHandlePermanent(child)) ? child : nullptr;
}

void CDragCellMoveWnd::StartSlide(POINT destination) {
  CRect now;
  GetWindowRect(&now);
  // A step of n pixels covers n + (n - 1) + ... + 1 pixels: about sqrt(2 x distance) ticks.
  stepX = int(std::sqrt(float(std::abs(now.left - destination.x)) * 2.0f));
  stepY = int(std::sqrt(float(std::abs(now.top - destination.y)) * 2.0f));
  // The longer axis sets the fade: 200 pixels make 20 steps, so 3 percent a tick. With both steps
  // 0 the division is skipped and the first tick ends the slide.
  if (stepX || stepY) alphaStep = kSlideStartPercent / std::max(stepX, stepY);
  if (destination.x < now.left) stepX = -stepX;
  if (destination.y < now.top) stepY = -stepY;
  tick = 0;
  SetTimer(kSlideTimer, kSlideMs);
}

void CDragCellMoveWnd::SlideStep() {
  if (stepX == 0 && stepY == 0) {
    ShowWindow(SW_HIDE);
    SetLayeredWindowAttributes(m_hWnd, 0, kAlpha, LWA_ALPHA);
    KillTimer(kSlideTimer);
    // The target may have died during the slide; the handler checks the handle, not this window.
    if (dropTarget) {
      // Copied and cleared before the call, so no old target is left while the handler runs.
      const HWND target = dropTarget;
      dropTarget = nullptr;
      if (m_pHandler) m_pHandler->DropOnWindow(target);
    }
    return;
  }
  CRect now;
  GetWindowRect(&now);
  SetWindowPos(&wndTopMost, now.left + stepX, now.top + stepY, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
  // The axis with fewer steps reaches 0 first and rests there while the other goes on.
  stepX = TowardsZero(stepX);
  stepY = TowardsZero(stepY);
  const int percent = kSlideStartPercent - alphaStep * tick;
  SetLayeredWindowAttributes(m_hWnd, 0, BYTE(percent * 255 / 100), LWA_ALPHA);
  ++tick;
  // Holds the tick at the last percentage that is not negative, as a negative one would wrap in
  // the BYTE: at 3 a tick it stays at 23, which gives 1 percent.
  if (kSlideStartPercent - alphaStep * tick < 0) --tick;
}

BOOL CDragCellMoveWnd::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_TIMER && wParam == kSlideTimer) {
    SlideStep();
    *result = 0;
    return TRUE;
  }
  return CDragShowWnd::OnWndMsg(msg, wParam, lParam, result);
}
