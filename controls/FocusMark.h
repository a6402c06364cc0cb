// The mark a control draws while it holds the keyboard: a dotted rectangle inside its bounds, as
// the desktop draws round the focused button, in a colour that reads on what lies under it. The
// skin buttons, check boxes, radios and the grid's focused cell draw it.
#pragma once

#include "platform/win/qt/DC.h"
#include "platform/win/qt/Wnd.h"

// Whether `wnd` shows the mark now: it holds the keyboard and Tab reaches it (a control that only
// a click focuses keeps its plain face).
bool ShowsFocusMark(const CWnd& wnd);
// A one-pixel dotted rectangle (every other pixel) just inside `rect`, in `colour` made readable
// against the pixel under the rectangle's top-left corner.
void DrawFocusMark(CDC* dc, const CRect& rect, COLORREF colour);
