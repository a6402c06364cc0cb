// The one function through which the trading store posts its change notices to windows, so the
// store needs nothing of the window layer. Tests install a recording poster.
#pragma once

#include "platform/win/WinTypes.h"

// An opaque, pointer-sized window handle as the store keeps it in its notify list.
using NotifyWindow = void*;

// Posts `msg` to `wnd` without waiting for it; false when the window is gone.
using NotifyPostFn = bool (*)(NotifyWindow wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Installs the poster for every later post; null restores the default (which posts nothing and
// reports failure until the program's message layer is plugged in here).
void SetNotifyPoster(NotifyPostFn fn);
bool PostNotify(NotifyWindow wnd, UINT msg, WPARAM wParam, LPARAM lParam);
