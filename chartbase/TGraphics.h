// CTGraphics: draws one anti-aliased line segment straight into a layer's pixels, blending two
// pixels per step with what is there (Wu's method). The indicator painters of the K-line and
// tick charts use it for thin lines when the smooth-line switch is on.
#pragma once

#include "chartwnd/VirtualScreen.h"

class CTGraphics {
 public:
  virtual ~CTGraphics() = default;
  // Draws (x1, y1)-(x2, y2), window coordinates shifted by the layer's origin; pixels outside
  // the layer are skipped. The caller flushes GDI first.
  static void DrawSmoothLine(LayerBits* layer, int x1, int y1, int x2, int y2, COLORREF colour);
};
