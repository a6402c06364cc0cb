#include "controls/grid/GridCtrl.h"

CGridCtrl::CGridCtrl(int, int, int, int) {}

CGridCtrl::~CGridCtrl() {
  destroying = 1;
  FreeAllCells();
}
