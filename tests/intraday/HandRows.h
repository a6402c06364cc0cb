// HandRows: the pixel row an intraday or tick chart draws a value on, worked out in the test from
// numbers the test states (the plot's first and last rows, the scale's lowest and highest values),
// apart from the charts' own price-to-pixel mapping: a fault in that mapping moves the drawing off
// these rows, where a test asking the window for its rows would move with it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/String.h"
#include "platform/win/qt/DC.h"

struct HandRows {
  double top = 0, bottom = 0;       // the plot's first row (the highest value) and its last (the lowest)
  double lowest = 0, highest = 0;   // the scale

  // The exact height of a value: the scale laid straight over the plot.
  double Height(double value) const { return bottom - (value - lowest) * (bottom - top) / (highest - lowest); }
  // The row a value is drawn on: the whole part of its height (a hair short of the next row is that
  // row: float noise).
  int Row(double value) const {
    const double height = Height(value);
    const double whole = std::trunc(height);
    return int(height - whole > 0.99 ? whole + 1 : height - whole < -0.99 ? whole - 1 : whole);
  }
  // The value at a row's height.
  double Value(double row) const { return lowest + (bottom - row) * (highest - lowest) / (bottom - top); }
  // The value one row spans.
  double PerRow() const { return (highest - lowest) / (bottom - top); }
  // The scale as a chart holds it: its ends as 32-bit floats (1.0797 is not one).
  HandRows AsStored() const { return HandRows{top, bottom, double(float(lowest)), double(float(highest))}; }
};

// The scale a pane's value axis prints, for a test that cannot know the prices by hand (a broker's
// walk): its lowest and highest labels (the axis labels the scale's ends, each at its own digits)
// among the texts drawn that `onAxis` accepts, laid over the plot's rows `top` .. `bottom` as the
// test works them out. Lowest above highest when no label was drawn.
inline HandRows HandRowsFromLabels(const std::vector<DrawTextCall>& texts, const std::function<bool(const DrawTextCall&)>& onAxis,
                                   int top, int bottom) {
  HandRows rows{double(top), double(bottom), 1e300, -1e300};
  for (const DrawTextCall& c : texts) {
    if (!onAxis(c) || c.text.empty() || c.text.back() == u'%') continue;
    const double value = std::atof(CString(c.text.c_str()).ToUtf8().c_str());
    rows.lowest = std::min(rows.lowest, value);
    rows.highest = std::max(rows.highest, value);
  }
  return rows;
}
