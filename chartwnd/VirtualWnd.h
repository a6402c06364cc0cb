// CVirtualWnd: a window-less window hosted by a CVirtualScreen, which owns its rectangle and
// visibility and calls it to draw and to take input. Every chart pane and chart-side panel is one.
#pragma once

#include "platform/win/qt/DC.h"
#include "platform/win/qt/WndTypes.h"

class CVirtualScreen;

// The base does nothing: a window overrides what it needs. Points it receives are in its own
// coordinates ((0, 0) is its top-left corner); (-1, -1) on a button-up means the press was cancelled.
class CVirtualWnd {
 public:
  virtual ~CVirtualWnd() = default;

  // Command routing for the window's real controls (CBN_SELCHANGE and the like): owners answer
  // with a switch on id and code; TRUE when handled.
  virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) { return FALSE; }

  // Called once by CVirtualScreen::AddChild, right after the window joined the tree.
  virtual void Create(CVirtualScreen* screen, int width, int height) {}
  virtual void Detach() {}
  // Called by CVirtualScreen::MoveChild every time, even with an unchanged size.
  virtual void SetSize(int width, int height) {}
  // Layer 0, 1 or 2 into that layer's memory DC, -1 straight onto the window; the DC's origin
  // is the window's top-left corner and drawing is clipped to what is visible and dirty.
  virtual void Draw(int layer, CDC* dc) {}
  virtual BOOL WantsFocus() { return TRUE; }
  // TRUE when the window set the cursor.
  virtual BOOL OnSetCursor(int x, int y) { return FALSE; }
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  virtual void OnMouseMove(int x, int y) {}
  virtual void OnMouseWheel(int delta) {}
  virtual void OnLButtonDblClk(int x, int y) {}
  virtual void OnLButtonDown(int x, int y) {}
  virtual void OnLButtonUp(int x, int y) {}
  virtual void OnRButtonDown(int x, int y) {}
  virtual void OnRButtonUp(int x, int y) {}
  virtual void OnKeyUp(UINT key) {}
  // Not called by the screen: the host view forwards its WM_KEYDOWN to the focus window.
  virtual void OnKeyDown(UINT key) {}
  virtual void OnChar(UINT ch) {}
  // A scroll bar attached to the window moved to `pos`.
  virtual void OnScroll(UINT id, int pos) {}
  // The window's own timer id (CVirtualScreen::SetChildTimer).
  virtual void OnTimer(UINT id) {}
  // A private message the window registered (CVirtualScreen::RegisterChildMessage).
  virtual void OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {}
  // A message for one of the window's real controls is about to be dispatched; TRUE eats it.
  virtual BOOL PreTranslateMessage(MSG* msg) { return FALSE; }
};
