#include "controls/GridCtrl2.h"

namespace CtrlDll {

void CGridCtrl2::AutoSizeColumns(int style, int padding) {
  for (int col = 0; col < GetColumnCount(); ++col)
    if (AutoSizeColumn(col, style, FALSE)) SetColumnWidth(col, GetColumnWidth(col) + padding);
  ResetScrollBars();
}

}  // namespace CtrlDll
