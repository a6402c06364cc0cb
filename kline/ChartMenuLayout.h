// ChartMenuLayout: what the K-line view's context menu holds in each display mode, in one place:
// the entries in order (commands, popups taken from the language menus by one of their commands,
// the indicator popup, the chart-combination popup), and the commands checked for a state of the
// view. The view builds its menus from these; tests compare them.
#pragma once

#include <vector>

#include "platform/win/WinTypes.h"

// One entry of a context menu.
struct ChartMenuEntry {
  enum Kind { kCommand, kSeparator, kPopup, kIndicators, kChartCombo };
  Kind kind = kCommand;
  UINT id = 0;                 // the command, or for a popup a command it holds (its title)
  std::vector<UINT> children;  // a popup's commands in order (0: a separator)
  UINT textId = 0;             // a command's own text (text library), when not the menu's
};

// The state of the view and its charts that the menus' check marks read, taken once.
struct ChartMenuState {
  int mode = -1;
  bool crossCursor = false;      // of the chart shown
  bool reverse = false;          // main and sub-pane coordinate reversal
  bool subReverse = false;
  int coordinateType = 0;
  int klineType = 0;
  int period = 5;
  int paneCount = 1;             // of the chart shown
  bool indicatorOverlay = false;
  bool overlayProduct = false;
  int exRights = 0;
  bool solidRising = false, hollowFalling = false, smooth = false;
  bool dealLines = false;
  bool intradayCurrentDays = false;  // the intraday chart shows the current day(s) with data
  int dayCount = 1;
  bool infoBar = false, strip = false, title = false, linkage = false;
  int chartCombo = 0;
};

// The language menu of a mode (105 K-line, 184 intraday, 183 tick; 157 the indicator menu), 0 for
// a mode without one.
UINT ChartMenuResource(int mode);
// The entries of the mode's context menu; empty for a mode without one.
std::vector<ChartMenuEntry> ChartMenuLayout(int mode);
// The commands the state checks in the menu of its mode (or in the indicator menu with
// `indicatorMenu`: only the final checks).
std::vector<UINT> ChartMenuChecks(const ChartMenuState& state, bool indicatorMenu);
// The bar period kind a period command sets (1 minute to month); 0 for any other id.
int ChartPeriodOfCommand(UINT id);
// The period command that sets a bar period kind (the inverse of the above); 0 for a kind that no
// command sets (the custom periods among them).
UINT CommandOfChartPeriod(int kind);
