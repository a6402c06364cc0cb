// DrawLineShape: one drawn line in pixel form as a line-tool engine keeps it: the tool, its two
// points in the chart window's pixels, its colour and, for a text line, the text and its font.
// The managers build one per line from the line's anchors; the engines draw and hit-test them.
#pragma once

#include "platform/win/String.h"
#include "platform/win/qt/GdiTypes.h"

struct DrawLineShape {
  int type = 0;
  int x1 = 0, y1 = 0;
  int x2 = 0, y2 = 0;  // not used by one-anchor tools
  COLORREF colour = 0;
  bool hasText = false;
  CString text;
  LOGFONTW font{};  // all zero when the shape has no text

  POINT P1() const { return POINT{x1, y1}; }
  POINT P2() const { return POINT{x2, y2}; }
  // Same tool and same two points: how a shape is found again in a list.
  bool SameLine(const DrawLineShape& o) const {
    return type == o.type && x1 == o.x1 && y1 == o.y1 && x2 == o.x2 && y2 == o.y2;
  }
};

// The values one chart family's panes share: the hot shape (the line last found under the
// pointer in any pane of the family). Tests reset them with ResetLineFamilyStates.
struct LineFamilyState {
  DrawLineShape hotShape;
  CString lastTipText;  // the value tip's text last given to the view's tip
};

enum class LineFamily;
LineFamilyState& GetLineFamilyState(LineFamily family);
void ResetLineFamilyStates();
