// DrawLineItem: one line the user drew on a chart pane, as the drawn-line managers keep it, its
// pane's file stores it and the chart state streams save and restore it. A line is anchored in
// data terms (a time, an offset in data steps from it and a price per anchor); its pixel points
// are recomputed from the anchors, never stored.
#pragma once

#include <cstdint>

#include "platform/win/String.h"
#include "platform/win/qt/GdiTypes.h"

struct DrawLineItem {
  // The two colours: colours[kColor] is the line's own colour (what the file and the state
  // record carry); colours[kDrawColor] is the colour handed to the line-tool engine, derived
  // from the own colour and the skin whenever the pane's shapes are rebuilt.
  enum : int { kColor = 0, kDrawColor = 1 };

  int type = 0;         // the drawing tool's code
  POINT points[2]{};    // x1, y1 and x2, y2 in the chart window's pixels; the second unused by
                        // one-anchor tools
  CString text;         // the text of a text line, else empty
  LOGFONTW font{};      // the text's font; all zero for other lines
  COLORREF colours[2] = {0xFF00FF, 0xFF00FF};
  std::int32_t beginTime = 0;  // time of the data point of the first anchor
  double beginOffset = 0;      // distance from beginTime in data steps (0 once normalised)
  float beginPrice = 0;
  std::int32_t endTime = 0;    // the second anchor; not used by one-anchor tools
  double endOffset = 0;
  float endPrice = 0;

  COLORREF& Color() { return colours[kColor]; }
  COLORREF Color() const { return colours[kColor]; }
  COLORREF& DrawColor() { return colours[kDrawColor]; }
  COLORREF DrawColor() const { return colours[kDrawColor]; }
};
