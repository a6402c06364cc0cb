// CCellRange: a rectangle of grid cells (minimum row and column, maximum row and column), as
// the grid's selection, visible ranges and cache hints give it to the grid's owners.
#pragma once

#include "controls/grid/CellID.h"

struct CCellRange {
  int minRow = -1;
  int minCol = -1;
  int maxRow = -1;
  int maxCol = -1;

  CCellRange() = default;
  CCellRange(int r1, int c1, int r2, int c2) : minRow(r1), minCol(c1), maxRow(r2), maxCol(c2) {}

  // All four 0 or more and neither maximum below its minimum; a maximum of -1 is never valid.
  bool IsValid() const {
    return minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0 && minRow <= maxRow && minCol <= maxCol;
  }
  bool InRange(int row, int col) const { return row >= minRow && row <= maxRow && col >= minCol && col <= maxCol; }
  bool InRange(const CCellID& cell) const { return InRange(cell.row, cell.col); }
  CCellID GetTopLeft() const { return CCellID(minRow, minCol); }
  friend bool operator==(const CCellRange& a, const CCellRange& b) {
    return a.minRow == b.minRow && a.minCol == b.minCol && a.maxRow == b.maxRow && a.maxCol == b.maxCol;
  }
  friend bool operator!=(const CCellRange& a, const CCellRange& b) { return !(a == b); }
};
