// CCellID: the address of one grid cell (row, column); (-1, -1) is "no cell". The grid, its
// cells and every window that talks to a grid pass cells by it.
#pragma once

struct CCellID {
  int row = -1;
  int col = -1;

  CCellID() = default;
  CCellID(int r, int c) : row(r), col(c) {}

  // Both parts 0 or more; whether the grid holds the cell is the grid's IsValid.
  bool IsValid() const { return row >= 0 && col >= 0; }
  friend bool operator==(const CCellID& a, const CCellID& b) { return a.row == b.row && a.col == b.col; }
  friend bool operator!=(const CCellID& a, const CCellID& b) { return !(a == b); }
  // Row first, then column: the order of the selected-cell set.
  friend bool operator<(const CCellID& a, const CCellID& b) {
    return a.row != b.row ? a.row < b.row : a.col < b.col;
  }
};
