// Window DCs: CPaintDC for WM_PAINT handlers and CClientDC/CWindowDC for drawing
// outside painting (rubber bands, live previews). They draw into the window's back
// buffer through IWindowSurface; the window layer makes its windows surfaces.
#pragma once

#include "platform/win/qt/DC.h"
#include "platform/win/qt/WindowSurface.h"

// Draws into the back buffer; when released after drawing it requests one update.
// A null surface gives the screen DC (measuring only).
class CClientDC : public CDC {
 public:
  explicit CClientDC(IWindowSurface* wnd) { Attach(CreateSurfaceDC(wnd, false)); }
};

// Frameless windows: the window area is the client area.
class CWindowDC : public CDC {
 public:
  explicit CWindowDC(IWindowSurface* wnd) { Attach(CreateSurfaceDC(wnd, false)); }
};

// Clipped to the area to repaint; EndPaint shows the result.
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(IWindowSurface* wnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps;

 private:
  IWindowSurface* wnd_;
};
