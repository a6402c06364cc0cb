// The single-instance channel that stands for finding another process's window by class name: a
// local socket named after the window class in the user's runtime folder. The running instance
// listens (its main frame's class registration starts it) and posts what a second start sends
// to its window of that class; the second start sends before it creates any window.
#pragma once

#include "platform/win/String.h"

// The socket's path for a window class (unsafe characters of the name as "_"); empty without a
// runtime folder.
CString InstanceChannelPath(const CString& className);

// Listens on the class's channel (UI thread; answers run from the Qt event loop). A socket file
// left by an instance that ended without closing it is replaced; a live one is left to its
// owner and false returned. True when this process listens (also when it already did).
bool StartInstanceListener(const CString& className);
// Closes the channel and removes its socket file (exit, tests).
void StopInstanceListener();

// The second start's side: asks the running instance to post `msg` (wParam, lParam 0) to its
// top-level window of class `className`. TRUE only when a live instance answered that it found
// such a window and posted; no listener, a stale socket file, no window, a listener that goes
// away or no answer within 30 s give FALSE. Only application messages (WM_USER to 0x7FFF) are
// carried.
BOOL PostToRunningInstance(const CString& className, UINT msg, WPARAM wParam);
