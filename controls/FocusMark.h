// The keyboard's place among a dialog's controls: which skin controls Tab reaches, and the mark a
// control draws while it holds the keyboard (a dotted rectangle inside its bounds, as the desktop
// draws round the focused button, in a colour that reads on what lies under it). The skin buttons,
// check boxes, radios, tab strips and the grid's focused cell draw it.
#pragma once

#include <initializer_list>

#include "platform/win/qt/DC.h"
#include "platform/win/qt/Wnd.h"

// The tab stop a skin control takes as it is created in `parent`: WS_TABSTOP when the parent is
// (or lies in) a dialog window of its own, whose keys walk its tab stops, as the desktop's dialogs
// give their buttons; 0 elsewhere (tool bars, title bars, the frame's views), where Tab walks
// nothing. A window that wants a control otherwise (a caption button: never) changes the bit after
// creating it.
DWORD DialogTabStop(const CWnd* parent);
// Leaves the created controls out of Tab's walk: a caption button, or an action the window's own
// Return and Escape carry out.
void LeaveOutOfTabWalk(std::initializer_list<CWnd*> controls);

// Whether `message` is the user's own act by the keys or a pointer's button: from it on, the
// keyboard is where the user put it, and a focus the window still meant to give (once more, after
// it appeared) is no longer wanted.
inline bool IsUsersInput(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      return true;
    default:
      return false;
  }
}
// Whether `wnd` shows the mark now: it holds the keyboard, Tab reaches it (a control that only
// a click focuses keeps its plain face) and its window shows the keyboard's cues (only while the
// keys move the keyboard, not after a click by the pointer: WM_QUERYUISTATE).
bool ShowsFocusMark(const CWnd& wnd);
// Whether a press by the pointer gives `control` the keyboard, as a press gives a desktop's
// button: only a control Tab reaches (a caption button, or any button that is no tab stop, leaves
// the keys where they were), and not in a window whose boxes keep the keys while the pointer picks
// (IBaseSkinDialog::m_bPressesLeaveKeys: the trade windows).
bool PressTakesKeyboard(const CWnd& control);
// A one-pixel dotted rectangle (every other pixel) just inside `rect`, in `colour` made readable
// against the pixel under the rectangle's top-left corner.
void DrawFocusMark(CDC* dc, const CRect& rect, COLORREF colour);
