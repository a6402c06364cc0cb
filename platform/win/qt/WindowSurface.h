// IWindowSurface: what a window offers the drawing layer (its back buffer and a
// way to show it). The window layer implements it; CPaintDC and CClientDC draw on it.
#pragma once

#include "platform/win/qt/GdiTypes.h"

class QImage;

class IWindowSurface {
 public:
  virtual ~IWindowSurface() = default;
  // The client area's back buffer (Format_RGB32); null while the window has none.
  virtual QImage* BackBuffer() = 0;
  // Shows `rc` of the back buffer on screen soon; called once when a window DC that
  // drew something outside painting is released.
  virtual void RequestUpdate(const RECT& rc) = 0;
  // Starts painting: returns the area to repaint (and marks it valid).
  virtual RECT BeginPaint() = 0;
  // Ends painting: the repainted area goes to the screen.
  virtual void EndPaint() = 0;
};
