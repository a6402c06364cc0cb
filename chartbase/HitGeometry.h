// Distances for pointing at chart lines: from a point to a point and to a segment, in pixels. The
// K-line, intraday and tick charts' hit tests use them to select an indicator line.
#pragma once

// sqrt((x1 - x2)^2 + (y1 - y2)^2).
double PointDistance(int x1, int y1, int x2, int y2);
// The distance from (px, py) to the segment (x1, y1)-(x2, y2): to the foot of the perpendicular
// (in whole pixels) when it lies on the segment, else to the nearer end point on that side; to the
// point itself when both ends are equal.
double PointToSegmentDistance(int px, int py, int x1, int y1, int x2, int y2);
