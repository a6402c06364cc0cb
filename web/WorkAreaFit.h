// Fitting a captioned top-level window of the web pages (the account report, the trade record) to
// the screen it opens on; the report window and the trade-record dialog call it as they open.
#pragma once

#include "platform/win/qt/Wnd.h"

// Gives `wnd` a client area of `width` x `height` at most, so that with the frame the window
// manager puts around it (the title bar above, a border on the other sides; the window's own
// frame once it shows) it lies whole in the work area, and centres it there. A page wider or
// taller than a small screen is narrowed or shortened, never pushed past the screen's edges.
void FitToWorkArea(CWnd& wnd, int width, int height);
