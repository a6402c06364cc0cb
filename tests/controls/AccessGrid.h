// AccessGrid: a TestGrid that notes every cell it is asked to redraw, made of ProbeCells whose
// hidden flags tests read. The owner and the grid's own handle are recording windows.
#pragma once

#include <utility>
#include <vector>

#include "controls/grid/GridCell.h"
#include "fakes/RecordingWindow.h"
#include "fakes/TestGrid.h"

class ProbeCell : public CGridCell {
 public:
  using CGridCellBase::m_bShowSelection;
  using CGridCellBase::m_nButtonPhase;
};

class AccessGrid : public TestGrid {
 public:
  AccessGrid() {
    cellClass = [] { return static_cast<CGridCellBase*>(new ProbeCell); };
  }
  BOOL RedrawCell(int row, int col) override {
    redrawn.emplace_back(row, col);
    return TRUE;
  }
  ProbeCell* Probe(int row, int col) const { return dynamic_cast<ProbeCell*>(GetCell(row, col)); }

  // Gives the grid a handle and an owner, so that it may send the owner its messages.
  void Attach(RecordingWindow& ownerWnd, RecordingWindow& selfWnd) {
    owner = ownerWnd.hwnd;
    self = selfWnd.hwnd;
  }

  std::vector<std::pair<int, int>> redrawn;
};
