// CTickArrows: the four direction arrows of the tick lists (program PNG resources 5645, 590, 589,
// 5647), loaded once per list. The panel and the full-window list draw them beside a price.
#pragma once

#include <memory>

#include "platform/win/qt/DC.h"
#include "platform/win/qt/GdiPlus.h"

class CTickArrows {
 public:
  // Loads the four images.
  CTickArrows();
  // Draws the arrow of that id with its top-left corner at (x, y); nothing for id 0, an unknown
  // id, or when any of the four images failed to load.
  void Draw(CDC* dc, UINT id, int x, int y) const;

 private:
  std::unique_ptr<Gdiplus::Image> m_images[4];
};
