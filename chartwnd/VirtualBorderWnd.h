// CVirtualBorderWnd: a strip in the skin's frame colour (palette entry 166), the frame and
// separator lines of the chart windows and panels, which own and place it.
#pragma once

#include "chartwnd/VirtualWnd.h"

class CVirtualBorderWnd : public CVirtualWnd {
 public:
  static constexpr int kFramePaletteEntry = 166;

  void Create(CVirtualScreen* screen, int width, int height) override;
  void SetSize(int width, int height) override;
  // Layer 0 only: the whole strip in palette entry 166 of the current skin.
  void Draw(int layer, CDC* dc) override;

  CVirtualScreen* m_pScreen = nullptr;
  int m_nWidth = 0;
  int m_nHeight = 0;
};
