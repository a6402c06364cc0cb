// CGifImage: an image window that plays an animated GIF: each frame shows for its own delay on
// the window's timer 1, then the next, wrapping after the last. The login and waiting windows use it.
#pragma once

#include <vector>

#include "controls/SkinImage.h"

class CGifImage : public CSkinImage {
 public:
  static constexpr UINT_PTR kFrameTimer = 1;

  ~CGifImage() override;
  // As CSkinImage::Create; FALSE (and no window) for an image without frames or an animation
  // without its frame delays. One frame starts no timer.
  BOOL Create(HWND parent, int x, int y, int width, int height) override;
  BOOL Release() override;
  BOOL HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;

  int m_nCurrentFrame = 0;
  UINT m_nFrameCount = 0;
  std::vector<LONG> m_frameDelays;  // hundredths of a second per frame
  bool m_bResting = false;           // hidden: no frame timer until the window is painted again

 private:
  void StartFrameTimer();
};
