#include "chartbase/ChartPane.h"

#include <cmath>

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
