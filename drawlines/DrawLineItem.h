// DrawLineItem: one line the user drew on a chart pane, as the drawn-line managers keep it and the
// chart state streams save and restore it (pixel points are recomputed, never stored).
#pragma once

#include <cstdint>

#include "platform/win/String.h"
#include "platform/win/qt/GdiTypes.h"

struct DrawLineItem {
  int type = 0;  // the drawing tool's code
  POINT points[2]{};
  CString text;
  LOGFONTW font{};
  COLORREF colours[2] = {0xFF00FF, 0xFF00FF};
  std::int32_t beginTime = 0;
  double beginOffset = 0;
  float beginPrice = 0;
  std::int32_t endTime = 0;
  double endOffset = 0;
  float endPrice = 0;
};
