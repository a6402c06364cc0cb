#include "chartbase/ChartPane.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace {
constexpr float kPixelSnap = 0.01f;
}  // namespace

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

void FitValueAxisLabels(std::vector<ValueAxisRow>& rows, int textHeight, int top, int bottom) {
  std::vector<std::size_t> order(rows.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rows[a].y < rows[b].y; });
  if (order.size() > 2) std::rotate(order.begin() + 1, order.end() - 1, order.end());  // top, bottom, the rest
  std::vector<std::pair<int, int>> kept;  // the kept labels' [top, bottom) spans
  for (std::size_t i : order) {
    const int from = rows[i].y - textHeight / 2, to = from + textHeight;
    bool fits = from >= top && to <= bottom;
    for (const auto& [a, b] : kept) fits = fits && (to <= a || from >= b);
    rows[i].labelled = fits;
    if (fits) kept.push_back({from, to});
  }
}
