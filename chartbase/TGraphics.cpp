/*
 * Draws a line with softened edges by sharing the colour of each step between two neighbouring
 * pixels. DrawSmoothLine walks along the longer axis and hands each pair to Blend, which mixes the
 * line's colour with the pixel already there. Inside has to pass before TGraphicsAt is used, since
 * the latter computes the address with no check of its own.
 */
#include "chartbase/TGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {

bool Inside(const LayerBits* l, int x, int y) {
  const int px = x + l->originX, py = y + l->originY;
  return px >= 0 && px < l->width && py >= 0 && py < l->height;
}

DWORD& TGraphicsAt(LayerBits* l, int x, int y) {
  return l->bits[std::size_t(y + l->originY) * std::size_t(l->width) + std::size_t(x + l->originX)];
}

// The layer image keeps its alpha byte opaque; only the colour bytes carry meaning.
void Put(LayerBits* l, int x, int y, COLORREF c) {
  if (!Inside(l, x, y)) return;
  TGraphicsAt(l, x, y) = 0xFF000000u | (DWORD(GetRValue(c)) << 16) | (DWORD(GetGValue(c)) << 8) | DWORD(GetBValue(c));
}

// Outside pixels read as black.
COLORREF Get(LayerBits* l, int x, int y) {
  if (!Inside(l, x, y)) return 0;
  const DWORD p = TGraphicsAt(l, x, y);
  return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

// Both products are cut to whole numbers before adding: old 200 at 0.25 and new 100 at 0.75 give
// 50 + 75 = 125.
int Channel(int old, int colour, float oldWeight, float newWeight) {
  const int v = int(float(old) * oldWeight) + int(float(colour) * newWeight);
  return std::clamp(v, 0, 255);
}

// oldWeight is the share of the present pixel that stays: 0 paints the full colour, 1 leaves the
// pixel nearly or wholly as it was.
void Blend(LayerBits* l, int x, int y, COLORREF colour, float oldWeight) {
  if (!Inside(l, x, y)) return;
  const COLORREF old = Get(l, x, y);
  const float w = 1.0f - oldWeight;
  Put(l, x, y,
      RGB(Channel(GetRValue(old), GetRValue(colour), oldWeight, w), Channel(GetGValue(old), GetGValue(colour), oldWeight, w),
          Channel(GetBValue(old), GetBValue(colour), oldWeight, w)));
}

}  // namespace

void CTGraphics::DrawSmoothLine(LayerBits* layer, int x1, int y1, int x2, int y2, COLORREF colour) {
  if (!layer || !layer->bits) return;
  const int dx = x2 - x1, dy = y2 - y1;
  Put(layer, x1, y1, colour);
  Put(layer, x2, y2, colour);
  if (std::abs(dy) < std::abs(dx)) {
    if (x2 < x1) {
      std::swap(x1, x2);
      std::swap(y1, y2);
    }
    const float slope = float(y2 - y1) / float(x2 - x1);
    // The end points are already set, so the walk leaves them out. Clipping moves the first column
    // but not the base of the slope, so a partly hidden line keeps its course: with originX 10 the
    // first column is -10.
    const int from = std::max(x1 + 1, -layer->originX);
    const int to = std::min(x2, layer->width - layer->originX);
    for (int c = from; c < to; ++c) {
      const float yc = float(y1) + slope * float(c - x1);
      // For yc = 20.25, row 20 takes three quarters of the colour and row 21 one quarter.
      const int r = int(yc);
      const float f = yc - float(r);
      Blend(layer, c, r, colour, f);
      Blend(layer, c, r + 1, colour, 1.0f - f);
    }
    return;
  }
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // In this branch the height is at least the width, so equal rows mean a single point. It is
  // already drawn, and going on would divide by zero.
  if (y2 == y1) return;
  const float slope = float(x2 - x1) / float(y2 - y1);
  const int from = std::max(y1 + 1, -layer->originY);
  const int to = std::min(y2, layer->height - layer->originY);
  for (int r = from; r < to; ++r) {
    const float xc = float(x1) + slope * float(r - y1);
    const int c = int(xc);
    const float f = xc - float(c);
    Blend(layer, c, r, colour, f);
    Blend(layer, c + 1, r, colour, 1.0f - f);
  }
}
