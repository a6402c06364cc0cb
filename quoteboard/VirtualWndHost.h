// IVirtualWndHost: the one thing window-less elements ask of the real window that paints them
// beyond its CWnd: whether its vertical scroll bar shows. The tile host implements it; a host
// that does not answers "no scroll bar".
#pragma once

class IVirtualWndHost {
 public:
  virtual ~IVirtualWndHost() = default;
  virtual bool IsVScrollBarVisible() const = 0;
};
