// IVirtualWndHost: what window-less elements ask of the real window that paints them beyond its
// CWnd: whether its vertical scroll bar shows, and its one-line tip. The tile host implements
// it.
#pragma once

#include "platform/win/String.h"
#include "platform/win/qt/WndTypes.h"

class IVirtualWndHost {
 public:
  virtual ~IVirtualWndHost() = default;
  virtual bool IsVScrollBarVisible() const = 0;
  // Shows `text` in the host's tip window at a rectangle of its client area, or hides the tip.
  virtual void ShowTips(BOOL show, const CString& text, const RECT& rc) = 0;
};
