#include "controls/GifImage.h"

#include <algorithm>

CGifImage::~CGifImage() {
  if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

void CGifImage::StartFrameTimer() {
  LONG delay = m_nCurrentFrame < int(m_frameDelays.size()) ? m_frameDelays[std::size_t(m_nCurrentFrame)] : 0;
  // A zero delay runs at the system's shortest timer, as Windows does.
  ::SetTimer(m_hWnd, kFrameTimer, std::max<UINT>(USER_TIMER_MINIMUM, UINT(std::max<LONG>(0, delay)) * 10), nullptr);
}

BOOL CGifImage::Create(HWND parent, int x, int y, int width, int height) {
  if (!CSkinImage::Create(parent, x, y, width, height)) return FALSE;
  m_nFrameCount = m_frameDimensions.empty() ? 0 : m_pImage->GetFrameCount(&m_frameDimensions[0]);
  m_nCurrentFrame = 0;
  bool ok = m_nFrameCount == 1;
  if (m_nFrameCount > 1) {
    UINT size = m_pImage->GetPropertyItemSize(Gdiplus::PropertyTagFrameDelay);
    std::vector<unsigned char> buffer(std::max<UINT>(size, sizeof(Gdiplus::PropertyItem)));
    auto* item = reinterpret_cast<Gdiplus::PropertyItem*>(buffer.data());
    if (size && m_pImage->GetPropertyItem(Gdiplus::PropertyTagFrameDelay, size, item) == Gdiplus::Ok &&
        item->type == Gdiplus::PropertyTagTypeLong) {
      const LONG* values = static_cast<const LONG*>(item->value);
      m_frameDelays.assign(values, values + item->length / sizeof(LONG));
      StartFrameTimer();
      ok = true;
    }
  }
  // No half-made window is left behind: a failed animation takes its window away.
  if (!ok) ::DestroyWindow(m_hWnd);
  return ok ? TRUE : FALSE;
}

BOOL CGifImage::Release() {
  if (m_hWnd && ::IsWindow(m_hWnd)) ::KillTimer(m_hWnd, kFrameTimer);
  m_frameDelays.clear();
  m_nCurrentFrame = 0;
  m_nFrameCount = 0;
  m_bResting = false;
  return CSkinImage::Release();
}

BOOL CGifImage::HandleMessage(UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_PAINT) {
    // Shown again: the animation goes on from the frame it rested on.
    if (m_bResting) {
      m_bResting = false;
      StartFrameTimer();
    }
    return FALSE;
  }
  if (msg != WM_TIMER || wParam != kFrameTimer) return FALSE;
  if (m_nFrameCount == 0 || !m_pImage || m_frameDimensions.empty()) return TRUE;
  if (!::IsWindowVisible(m_hWnd)) {
    // Nobody sees it (a hidden waiting dialog keeps its picture): it rests until painted again
    // instead of waking the program at every frame.
    ::KillTimer(m_hWnd, kFrameTimer);
    m_bResting = true;
    return TRUE;
  }
  m_nCurrentFrame = (m_nCurrentFrame + 1) % int(m_nFrameCount);
  m_pImage->SelectActiveFrame(&m_frameDimensions[0], UINT(m_nCurrentFrame));
  StartFrameTimer();
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
  return TRUE;
}
