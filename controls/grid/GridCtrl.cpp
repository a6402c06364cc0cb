#include "controls/grid/GridCtrl.h"

CGridCtrl::CGridCtrl(int, int, int, int) {
  for (CGridDefaultCell* def : {&defaultCell, &fixedColumnDefault, &fixedRowDefault, &fixedCornerDefault})
    def->SetGrid(this);
}

CGridCtrl::~CGridCtrl() {
  destroying = 1;
  FreeAllCells();
}
