// The records the K-line, intraday and tick chart windows keep per pane (its rows, splitter,
// value range and title buttons), the rounding of a computed coordinate to a pixel that all
// three draw with, and the rule that leaves out the value labels a small pane has no room for.
#pragma once

#include <vector>

#include "chartwnd/VirtualSplitterWnd.h"
#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

// One clickable element of a pane's title line: the header (name and parameters) or the entry of
// one listed line with its check box.
struct TitleButton {
  RECT rect{};  // window coordinates
  BYTE highlighted = 0;
  BYTE unused1 = 0;
  BYTE header = 0;
  BYTE laidOut = 0;    // made by the layout; the painter ignores a button without it
  BYTE lineShown = 1;  // the check box of a listed line
  BYTE unused2[3] = {0, 0, 0};
};
static_assert(sizeof(TitleButton) == 24);

// One pane: the main pane (index 0) or a sub-pane (1..4) with the splitter bar above it.
struct KLinePane {
  BOOL shown = FALSE;
  int height = 0;
  double weight = 0;       // share of the height when the panes are laid out
  BOOL hasSplitter = FALSE;
  int splitterY = 0;
  CVirtualSplitterWnd splitter;
  int limitUp = 0;         // how far the splitter may move up and down
  int limitDown = 0;
  double minimum = 0;      // value range of the pane (axis values)
  double maximum = 0;
  int gridCount = 0;
  double firstGrid = 0;
  double gridStep = 0;
  int repaintMark = -1;    // -1 repaint all, -2 painted, n >= 0 repaint from visible bar n on
  std::vector<TitleButton> titleButtons;
};

// Rounds a coordinate computed from a value: truncation, snapped to the next integer when within
// 0.01 of it. A NaN or infinite value gives 0 (callers test IsDrawable first).
int RoundNearIntK(float f);
// False for a NaN or infinite axis value or y: that point is not drawn.
bool IsDrawable(double v);

// A grid row of a pane's value axis: its y and label.
struct ValueAxisRow {
  int y = 0;
  CString text;
  bool labelled = true;  // false: the row's label would not fit, only its grid row is drawn
};

// Leaves out the labels (one text line `textHeight` high, centred on its row) that would lie
// over another label or outside [top, bottom]: the highest and the lowest row are kept first,
// then the others from the top, each only where it touches no kept label.
void FitValueAxisLabels(std::vector<ValueAxisRow>& rows, int textHeight, int top, int bottom);
