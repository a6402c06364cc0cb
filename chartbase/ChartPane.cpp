/*
 * Decides where chart pixels, axis labels and quote tags go when rounding or lack of room gets in
 * the way. Labels and tags are settled in a fixed order of priority, and one that collides with
 * something already placed is dropped rather than moved aside. Spans are half-open throughout, so
 * neighbours may touch without counting as overlapping.
 */
#include "chartbase/ChartPane.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {
constexpr float kPixelSnap = 0.01f;
}  // namespace

// 99.995 truncates to 99 with a remainder of 0.995, within 0.01 of 1, and gives 100; 99.98 stays
// 99. The limits come before the cast because converting a float outside the int range is
// undefined.
int RoundNearIntK(float f) {
  if (!std::isfinite(f)) return 0;
  constexpr float kLimit = 2.0e9f;
  if (f > kLimit) return int(kLimit);
  if (f < -kLimit) return -int(kLimit);
  const int t = int(f);
  const float r = f - float(t);
  if (std::fabs(r - 1.0f) < kPixelSnap) return t + 1;
  if (std::fabs(r + 1.0f) < kPixelSnap) return t - 1;
  return t;
}

bool IsDrawable(double v) { return std::isfinite(v); }

void FitValueAxisLabels(std::vector<ValueAxisRow>& rows, int textHeight, int top, int bottom,
                        const std::vector<std::pair<int, int>>& taken) {
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rows[a].y < rows[b].y; });
  // Five rows sorted by y as 0 1 2 3 4 are tried as 0 4 1 2 3, so the outermost labels claim their
  // space first.
  if (order.size() > 2) std::rotate(order.begin() + 1, order.end() - 1, order.end());  // top, bottom, the rest
  std::vector<std::pair<int, int>> kept = taken;  // what is kept: [top, bottom) spans
  for (std::size_t i : order) {
    const int from = rows[i].y - textHeight / 2, to = from + textHeight;
    bool fits = from >= top && to <= bottom;
    for (const auto& [a, b] : kept) fits = fits && (to <= a || from >= b);
    rows[i].labelled = fits;
    if (fits) kept.push_back({from, to});
  }
}

// A tag taller than the band is lined up with one edge, still sticks out at the other, and gives
// false.
bool MoveTagInto(RECT* tag, int top, int bottom) {
  if (tag->top < top) OffsetRect(tag, 0, top - tag->top);
  else if (tag->bottom > bottom) OffsetRect(tag, 0, bottom - tag->bottom);
  return tag->top >= top && tag->bottom <= bottom;
}

void PlaceQuoteTags(QuoteTagPlace* ask, SIZE askSize, int askY, QuoteTagPlace* bid, SIZE bidSize, int bidY,
                    bool reversed, int right, int plotTop, int plotBottom, int top, int bottom) {
  auto place = [&](QuoteTagPlace* tag, SIZE size, int y, bool above) {
    tag->rect = above ? RECT{right - 3 - size.cx, y - size.cy - 1, right - 3, y - 1}
                      : RECT{right - 3 - size.cx, y + 2, right - 3, y + 2 + size.cy};
    // Widens the tag by 5 pixels, so it ends 2 pixels past `right`.
    tag->rect.right += 5;
    // A tag passed in as hidden stays hidden and is not moved. The overlap with the plot is tested
    // before the tag is shifted into the band.
    tag->shown = tag->shown && plotTop < tag->rect.bottom && tag->rect.top < plotBottom &&
                 MoveTagInto(&tag->rect, top, bottom);
  };
  place(ask, askSize, askY, !reversed);
  place(bid, bidSize, bidY, reversed);
  RECT both{};
  // When both tags overlap after shifting, the ask tag is the one kept.
  if (ask->shown && bid->shown && IntersectRect(&both, &ask->rect, &bid->rect)) bid->shown = false;
}
