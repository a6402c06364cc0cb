// What the chart windows share across windows and families: the live K-line windows, the settings
// snapshot later K-line windows start from, and the drawing tools the chart views share.
#pragma once

#include <cstdint>
#include <vector>

#include "chartbase/ChartStateStream.h"

class CKLineWnd;

// What lives once for all K-line charts: the windows alive now (in creation order), the settings
// snapshot later windows start from, and the values the chart views share.
struct KLineWndShared {
  std::vector<CKLineWnd*> liveWindows;
  StateStream snapshot;   // the short state stream of the last setting change (empty: none yet)
  int snapshotCount = 0;  // snapshots taken since the program (or the last reset) began
  // The product and K-line period of the last chart view that closed (0: none yet); a new view
  // starts with them.
  int lastClosedProduct = 0;
  int lastClosedPeriod = 0;
  // Per chart family (0 K-line, 1 intraday, 2 tick): the current drawing tool (34: none) and
  // the pane whose drawn-line manager is current.
  int currentTool[3] = {34, 34, 34};
  int selectedLinePane[3] = {0, 0, 0};
  // The time-cycle drawing tool: on while it is active (the drawn-line tools set it), and the
  // time of the bar it counts from (seconds; 0 = now), which the cursor box and the cursor switch
  // write.
  int snailCalendarOn = 0;
  std::int64_t snailCalendarBase = 0;
  // The drawing palettes' clicks on their time-cycle button (all palettes count together): an
  // odd count shows the button selected.
  int snailPaletteClicks = 0;
  // The tick chart's calendar switch: only deleting all lines of a tick pane clears it.
  int tickCalendarOn = 0;
};
KLineWndShared& GetKLineWndShared();
// Forgets the live list and the snapshot (tests, between cases).
void ResetKLineWndShared();
