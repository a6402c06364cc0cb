// CPaneManager: the bottom pane of the main view that docks the order and position panel. For now
// an empty child window with its state (2: docked) and height; the dock comes with its own work.
#pragma once

#include "platform/win/qt/Wnd.h"

// The pane commands sent to the dock host (float 1, dock 2, close 3, skin changed 180).
constexpr UINT WM_PANE_COMMAND = 0x66C;

class CPaneManager : public CWnd {
 public:
  static constexpr int kStateFloating = 1;
  static constexpr int kStateDocked = 2;

  // Creates the hidden child window of the view. FALSE when it could not be created.
  BOOL Create(CWnd* parent);
  int GetState() const { return m_nState; }
  int GetHeight() const { return m_nHeight; }
  void SetHeight(int height) { m_nHeight = height; }

  // 0x66C: until the dock host docks and frames panes itself, a pane asked to float or dock shows
  // as a window of its own (so "view positions" and the panel's button reach it) and a pane asked
  // to close hides.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  int m_nState = kStateDocked;
  int m_nHeight = 0;
  // The order panel's collapsed flag, handed over with a placement request.
  int m_nCollapsed = 0;
};

// The width and height a floating pane's frame adds to its client area; the height holds 30 more
// pixels for the frame's title. Both 0 when there is no floating frame.
void GetFloatFrameExtent(int* extraWidth, int* extraHeight);
// Replaces the measure (the dock host's floating frame, tests); null restores the fixed one.
using FloatFrameExtent = void (*)(int* extraWidth, int* extraHeight);
void SetFloatFrameExtent(FloatFrameExtent measure);
