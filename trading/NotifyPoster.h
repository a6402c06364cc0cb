// The one function through which the trading store posts its change notices to windows, so the
// store needs nothing of the window layer. Tests install a recording poster.
#pragma once

#include "platform/win/WinMessages.h"

// The window handle as the store keeps it in its notify list.
using NotifyWindow = HWND;

// Posts `msg` to `wnd` without waiting for it; false when the window is gone.
using NotifyPostFn = bool (*)(NotifyWindow wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Installs the poster for every later post; null restores the default, PostMessageW.
void SetNotifyPoster(NotifyPostFn fn);
bool PostNotify(NotifyWindow wnd, UINT msg, WPARAM wParam, LPARAM lParam);
