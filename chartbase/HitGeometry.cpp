/*
 * Measures the distance from a point to another point or to a segment, the latter by way of the
 * segment's nearest point in whole pixels.
 */
#include "chartbase/HitGeometry.h"

#include <algorithm>
#include <cmath>

double PointDistance(int x1, int y1, int x2, int y2) {
  const double dx = double(x1) - x2, dy = double(y1) - y2;
  return std::sqrt(dx * dx + dy * dy);
}

double PointToSegmentDistance(int px, int py, int x1, int y1, int x2, int y2) {
  // Equal ends would make the divisor `d2` zero.
  if (x1 == x2 && y1 == y2) return PointDistance(px, py, x1, y1);
  // The foot of the perpendicular in whole pixels (64-bit: products of screen coordinates).
  const long long dy = y1 - y2, dx = x2 - x1;
  // For the segment (0,0)-(10,0) and the point (3,4), h is -30, c 0 and d2 100, so the foot is
  // (3,0) and the distance 4.
  const long long h = py * dy - px * dx, c = (long long)x1 * y2 - (long long)y1 * x2;
  const long long d2 = dy * dy + dx * dx;
  long long footX = (h * dx + dy * c) / -d2;
  long long footY = (dy * h - c * dx) / d2;
  // On a vertical segment x can't tell which end was passed, so y is clamped instead.
  if (x1 == x2) {
    if (footY < std::min(y1, y2)) footY = std::min(y1, y2);
    if (footY > std::max(y1, y2)) footY = std::max(y1, y2);
    footX = x1;
  } else if (footX < std::min(x1, x2) || footX > std::max(x1, x2)) {
    // Beyond an end: that end point.
    const bool low = footX < std::min(x1, x2);
    const bool firstIsThatEnd = low ? x1 < x2 : x1 > x2;
    footX = firstIsThatEnd ? x1 : x2;
    footY = firstIsThatEnd ? y1 : y2;
  }
  return PointDistance(px, py, int(footX), int(footY));
}
