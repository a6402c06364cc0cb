// CMiniDock: the mini window's edge docking as geometry: a drag against the left, right or top
// screen edge docks it (side docking stretches it to the work area's height and remembers the old
// height), the resize limits, the hit test of its caption and borders and the slide steps that
// hide it to a 2-pixel strip and bring it back. Rectangles and points in, rectangles and codes out;
// CDlgMiniMode applies them and runs the timers.
#pragma once

#include "platform/win/WinTypes.h"

class CMiniDock {
 public:
  static constexpr int kMinWidth = 200;
  static constexpr int kMinHeight = 400;
  static constexpr int kSideNone = 0, kSideTop = 1, kSideLeft = 3, kSideRight = 4;

  // WM_CREATE: the task bar's height and SM_CYEDGE; the visible strip becomes 2.
  void OnCreate(int taskBarHeight, int edgeHeight);
  // WM_MOVING: docks or undocks the proposed rectangle `r` on a CX x CY screen (`currentHeight`
  // is the window's height now). True when the leave watch (timer 1) must be stopped.
  bool OnMoving(RECT& r, int currentHeight, int cx, int cy);
  // WM_SIZING: never below 200 x 400, corrected at the edge being dragged (WMSZ_*).
  static void OnSizing(UINT edge, RECT& r);
  // WM_NCHITTEST at client point `p` (client W x H, screen width CX), the caption buttons' client
  // rectangles (close, minimise, restore). 0: the default hit test. `startSlide` is set when the
  // docked window was touched: timers 1 and 2 start and it slides in.
  LRESULT HitTest(POINT p, int w, int h, int cx, const RECT (&buttons)[3], bool* startSlide);
  // Timer 1: true when the visible window's cursor left the window grown by 10 pixels: timer 1
  // stops and the slide out starts (timer 2).
  bool OnLeaveCheck(bool visible, const RECT& window, POINT cursor);
  // Timer 2: one slide step of the window rectangle `r` (nothing undocked: false). The step that
  // reaches the end sets the slide done.
  bool SlideStep(RECT& r, int cx, int cy);

  int m_bHeightChanged = 0;
  int m_bTrackTimer = 0;
  int m_nOldHeight = 400;
  int m_nTaskBarHeight = 30;
  int m_nEdgeHeight = 0;
  int m_nEdgeWidth = 0;
  int m_nDockSide = kSideNone;
  int m_bSlideDone = 1;
  int m_bHiding = 0;
};
