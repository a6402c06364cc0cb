// The four helpers that style the control library's grids (CtrlDll::CGridCtrl2) with the
// skin palette: a header row of texts by id, banded data rows, the skin cell font. The
// trade panels and account dialogs call them after creating their grids.
#pragma once

#include "controls/GridCtrl2.h"

// `rows` rows (row 0 the header), `columns` columns whose header texts are the text-library
// ids first, first + 3, ... Stops with the grid as far as it got when the grid cannot grow.
void InitGridTable(CtrlDll::CGridCtrl2* grid, int rows, int columns, UINT firstTextId);
// The header only (no data rows), one text id per column from `textIds`.
void InitGridHeader(CtrlDll::CGridCtrl2* grid, int columns, const UINT* textIds);
// Re-applies the skin colours to every cell; with `keepColumn4` the text colour of column 4
// of the data rows is left alone.
void ApplyGridRowColors(CtrlDll::CGridCtrl2* grid, BOOL keepColumn4);
// The same, leaving the text colour of `column` in every data row.
void ApplyGridRowColorsExcept(CtrlDll::CGridCtrl2* grid, int column);
