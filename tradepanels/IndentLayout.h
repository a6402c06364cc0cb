// IndentLayout: where every part of the order and position panel goes for a client rectangle:
// title strip, tabs, account column, lists, summaries, buttons. One pure function, so the panel's
// LayoutControls only applies it and tests read the rectangles as a table.
#pragma once

#include "platform/win/WinTypes.h"

struct IndentLayout {
  static constexpr int kAccountRows = 8;

  int titleHeight = 0;  // 25 while the pane manager shows the panel docked (placement 2), else 0
  CRect title;
  CRect tabs[5];        // before the captions are measured
  // The rest is laid out only when the panel's grids exist (`withGrids`).
  bool placed = false;
  CRect accountBand;
  CRect accountLabels[kAccountRows];
  CRect accountValues[kAccountRows];
  CRect accountHideButton;  // 5007
  CRect depositButton;      // 5008
  CRect listArea;           // the lists' area before the 10-pixel margin
  CRect positions;          // 1370, and 1373 (today's profit)
  CRect wideLists;          // 1371, 1372, 1374: to 5 pixels from the right edge
  CRect closeOptionButton;  // 5006
  CRect closeModeButton;    // 5005
  CRect closeButton;        // 5001
  CRect batchButton;        // 5002
  CRect modifyButton;       // 5003
  CRect cancelButton;       // 5004
  CRect closeCaption;       // the button row's caption of how positions close (texts 63509 and 7678)
  CRect expandBar;          // 6001, a bar from the lists' top to the bottom
  CRect summaries;          // 2801 and 2804; empty while collapsed or folded for want of room
};

// The panel's rectangles for its client area. `placement` is the pane manager's state of the
// panel, `english` widens the tabs. `listNeed` is the width the positions and profit lists need to
// show their columns up to the profit (0: not known): an expanded summary narrows to leave them that
// width, and folds away (the collapsed layout) when it would be narrower than it can be read.
IndentLayout LayoutIndentPanel(const CRect& client, int placement, bool expanded, bool english, bool withGrids,
                               int listNeed = 0);

// The width of a counted tab for its caption's measured width: at least 83, else the text and 20.
int IndentTabWidth(int textWidth);
