// CGridCtrl: the program's spreadsheet-like grid window: fixed header rows, sized rows and
// columns, a focus cell and a selection. The quote board and the trade panels show rows in it.
#pragma once

#include "controls/grid/GridModel.h"

class CGridCtrl : public CGridModel {
 public:
  // Always starts empty; the four counts are accepted and ignored.
  CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
  ~CGridCtrl() override;
};
