// The item under the pointer in windows that light up their items on hover (the frame's menu bar
// and tool bar): the window asks for the leave message while an item is hot and repaints on each
// change.
#pragma once

#include "platform/win/qt/Wnd.h"

// Makes `now` (-1: none) the hot item of `wnd`; a first hot item asks for WM_MOUSELEAVE.
inline void SetHotItem(CWnd& wnd, int& hot, int now) {
  if (now == hot) return;
  if (hot < 0) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = wnd.m_hWnd;
    TrackMouseEvent(&tme);
  }
  hot = now;
  wnd.Invalidate(FALSE);
}
