/*
 * Keeps the arrow ids and their images in parallel arrays: the constructor fills slot k from id k
 * and drawing finds the slot by id, so both must keep one order.
 */
#include "intraday/TickArrows.h"

#include "core/ImageHelpers.h"
#include "intraday/TickRows.h"

namespace {
constexpr UINT kIds[4] = {kTickArrowUpRed, kTickArrowDownRed, kTickArrowUpGreen, kTickArrowDownGreen};
}

CTickArrows::CTickArrows() {
  for (int k = 0; k < 4; ++k) {
    Gdiplus::Image* image = nullptr;
    LoadPngResource(kIds[k], &image);
    m_images[k].reset(image);
  }
}

void CTickArrows::Draw(CDC* dc, UINT id, int x, int y) const {
  for (const auto& image : m_images)
    if (!image) return;
  for (int k = 0; k < 4; ++k)
    if (kIds[k] == id) DrawImage(dc, m_images[k].get(), x, y);
}
