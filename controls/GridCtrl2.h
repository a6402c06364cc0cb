// CtrlDll::CGridCtrl2: the control library's grid as the trade panels and dialogs call it, an
// adapter over the program's own grid. The skin helpers style it; the trade-panel work adds
// the rest of its operations here.
#pragma once

#include "controls/grid/GridCtrl.h"
#include "controls/grid/GridItem.h"

// The control library's name for a cell record: the grid's GridItem. Its text is a CString
// value, so destroying a record frees only the text.
using _GV_ITEM = GridItem;

namespace CtrlDll {

class CGridCtrl2 : public CGridCtrl {
 public:
  // The counts are accepted and ignored, as the grid's own constructor does.
  CGridCtrl2(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0)
      : CGridCtrl(rows, cols, fixedRows, fixedCols) {}

  // Creates the grid child window; the name and style are the library's and are not needed.
  BOOL Create(const RECT& rect, CWnd* parent, UINT id, const WCHAR* name, DWORD style) {
    return CGridCtrl::Create(rect, parent, id);
  }
  using CGridCtrl::Create;

  // Applies the record's fields to its cell (text, colours, format, font as its mask says).
  BOOL SetItem(const _GV_ITEM* item) { return CGridCtrl::SetItem(item); }
  // Every column to its widest cell (style as the grid's AutoSizeColumn flags, 0 the grid's
  // own), plus `padding` pixels.
  void AutoSizeColumns(int style, int padding);
  using CGridCtrl::AutoSizeColumns;
};

}  // namespace CtrlDll
