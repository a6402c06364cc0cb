// CScreenshot: ends a screenshot: copies the user's selection from the screenshot window into
// a bitmap and closes that window. The main view owns one; the shell sets its window when a
// screenshot starts, and the main frame calls Capture on the finishing gesture.
#pragma once

#include "platform/win/qt/DC.h"
#include "platform/win/qt/Wnd.h"

// The screenshot window as the capture needs it: the captured screen in a memory DC and the
// selection (left, top, right, bottom). The shell implements it; deleting it closes it.
class IScreenshotWindow {
 public:
  virtual ~IScreenshotWindow() = default;
  virtual CDC* GetMemDC() = 0;
  virtual CRect GetSelection() const = 0;
  virtual HWND GetHwnd() const = 0;
};

class CScreenshot {
 public:
  ~CScreenshot();
  // Null without a window. Otherwise the selection as a new bitmap (null for an empty one; the
  // caller deletes it); WM_QUIT is sent to the window, which is deleted and forgotten.
  HBITMAP Capture();
  // A bitmap of the selection copied from the window's memory DC; null for an empty selection.
  static HBITMAP CaptureSelection(IScreenshotWindow* window);

  IScreenshotWindow* m_pWindow = nullptr;  // owned while a screenshot is in progress
};
