#include "web/WorkAreaFit.h"

#include <algorithm>

#include "platform/win/qt/SystemInfo.h"

void FitToWorkArea(CWnd& wnd, int width, int height) {
  if (!wnd.m_hWnd) return;
  RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  CRect window, client;
  wnd.GetWindowRect(&window);
  wnd.GetClientRect(&client);
  // A shown window knows its frame; before it shows, the window manager's title bar and borders
  // are allowed for, and its size is that of the client area.
  int frameWidth = window.Width() - client.Width(), frameHeight = window.Height() - client.Height();
  const bool framed = frameWidth > 0 || frameHeight > 0;
  if (!framed) {
    frameWidth = 2 * GetSystemMetrics(SM_CXBORDER);
    frameHeight = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYBORDER);
  }
  const int workWidth = work.right - work.left, workHeight = work.bottom - work.top;
  width = std::max(1, std::min(width, workWidth - frameWidth));
  height = std::max(1, std::min(height, workHeight - frameHeight));
  // The frame's top-left corner.
  const int x = work.left + (workWidth - width - frameWidth) / 2;
  const int y = work.top + (workHeight - height - frameHeight) / 2;
  if (framed) wnd.SetWindowPos(nullptr, x, y, width + frameWidth, height + frameHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  else wnd.SetWindowPos(nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}
