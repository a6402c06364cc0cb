// IMessageTarget: what a window is to the message layer, the receiver of every sent, posted and
// timer message of its handle. CWnd implements it; tests use a recording target.
#pragma once

#include "platform/win/WinMessages.h"

class IMessageTarget {
 public:
  // Handles one message on the UI thread and returns its result. DestroyWindow ends with
  // WM_NCDESTROY, after which the layer never touches the target again (it may delete itself).
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;

 protected:
  ~IMessageTarget() = default;
};

// UI thread: gives `target` a new handle, never used before in this run. Destroy the handle
// (DestroyWindow) before the target object goes away.
HWND RegisterMessageTarget(IMessageTarget* target);
// UI thread: the target of a live handle; null for a dead or unknown one.
IMessageTarget* FindMessageTarget(HWND hWnd);
