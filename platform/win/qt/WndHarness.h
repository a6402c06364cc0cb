// The headless harness: renders any window with its children into an image or a PNG file,
// for tests of the program's windows under QT_QPA_PLATFORM=offscreen.
#pragma once

#include <string>

#include "platform/win/qt/Wnd.h"

class QImage;

// The window as it would show: its painting (WM_ERASEBKGND, WM_PAINT) and its children.
// A null image for a dead handle.
QImage RenderWindow(HWND h);
// Writes RenderWindow to `path` (folders made as needed); FALSE when it could not.
bool RenderWindowToPng(HWND h, const std::string& path);
inline bool RenderWindowToPng(CWnd* wnd, const std::string& path) {
  return wnd && RenderWindowToPng(wnd->m_hWnd, path);
}
// Drags the thumb of the window's own bar (SB_HORZ or SB_VERT) to `pos` as a user would: the bar's
// track position becomes `pos` and the window receives SB_THUMBTRACK with its low 16 bits and no
// control handle.
void DragOwnScrollThumb(HWND h, int bar, int pos);
