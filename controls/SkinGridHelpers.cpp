/*
 * Styles grids from palette entries and the shared cell font, either while setting them up or
 * again later. Both Init functions follow one path: BuildHeader sets the switches, sizes and
 * header texts, a loop colours the cells the grid then has, and FinishTable sets the line colour
 * and fits the columns. When a size is refused they stop before any cell is coloured. The two
 * re-apply functions share ApplyColours, which leaves texts and row counts alone.
 */
#include "controls/SkinGridHelpers.h"

#include "controls/ColorManager.h"
#include "controls/SkinResources.h"
#include "platform/lexora/TextRes.h"

namespace {

// Looks the entry up on each call, so a later re-apply picks up whatever the palette holds by
// then.
COLORREF SkinGridHelpersPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

// The three switches of the library's grid that the skinned grids rely on being off.
void ClearSwitches(CtrlDll::CGridCtrl2* grid) {
  grid->editable = FALSE;
  grid->sortOnClick = FALSE;
  grid->titleTips = FALSE;
}

// The sizes and the header texts; false when the grid could not grow (it reported that).
template <class TextIdOf>
bool BuildHeader(CtrlDll::CGridCtrl2* grid, int rows, int columns, TextIdOf textIdOf) {
  grid->gridBkColour = SkinGridHelpersPalette(94);
  ClearSwitches(grid);
  // The chain ends at the first refusal. The row and column totals go before the fixed counts,
  // which are part of them.
  if (!grid->SetRowCount(rows) || !grid->SetColumnCount(columns) || !grid->SetFixedRowCount(1) ||
      !grid->SetFixedColumnCount(0))
    return false;
  for (int i = 0; i < columns; ++i) {
    _GV_ITEM item;
    item.row = 0;
    item.column = i;
    item.mask = GVIF_TEXT;
    item.format = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;
    item.text = CTextRes::GetInstance()->LoadStringW(textIdOf(i), 1);
    grid->SetItem(&item);
  }
  return true;
}

// Comes after the texts and fonts are set, because both decide how wide a column's text is.
void FinishTable(CtrlDll::CGridCtrl2* grid) {
  grid->gridLineColour = SkinGridHelpersPalette(99);
  grid->AutoSizeColumns(0, 20);
}

}  // namespace

void InitGridTable(CtrlDll::CGridCtrl2* grid, int rows, int columns, UINT firstTextId) {
  if (!grid) return;
  // Header ids go up by 3: with a first id of 500, columns 0, 1 and 2 take 500, 503 and 506.
  if (!BuildHeader(grid, rows, columns, [&](int i) { return firstTextId + 3 * UINT(i); })) return;
  for (int row = 0; row < grid->GetRowCount(); ++row) {
    for (int col = 0; col < grid->GetColumnCount(); ++col) {
      if (row == 0) {
        grid->SetItemBkColour(row, col, SkinGridHelpersPalette(95));
        grid->SetItemFgColour(row, col, SkinGridHelpersPalette(96));
      } else {
        grid->SetItemBkColour(row, col, SkinGridHelpersPalette(97));
        grid->SetItemFgColour(row, col, SkinGridHelpersPalette(98));
        grid->SetItemFgColour(row, col, SkinGridHelpersPalette(101));
      }
      grid->SetItemFont(row, col, &SkinTextLogFont);
    }
    grid->SetRowHeight(row, 30);
  }
  FinishTable(grid);
}

void InitGridHeader(CtrlDll::CGridCtrl2* grid, int columns, const UINT* textIds) {
  // A null id array is accepted only when no column is asked for, since one id is read per column.
  if (!grid || (columns > 0 && !textIds)) return;
  if (!BuildHeader(grid, 0, columns, [&](int i) { return textIds[i]; })) return;
  for (int row = 0; row < grid->GetRowCount(); ++row) {
    for (int col = 0; col < grid->GetColumnCount(); ++col) {
      if (row == 0) {
        grid->SetItemBkColour(row, col, SkinGridHelpersPalette(95));
        grid->SetItemFgColour(row, col, SkinGridHelpersPalette(96));
      } else {
        // Odd data rows take entry 97 and even ones share the header's 95, so row 1 gets 97 and
        // row 2 gets 95.
        grid->SetItemBkColour(row, col, SkinGridHelpersPalette(row % 2 == 0 ? 95 : 97));
        grid->SetItemFgColour(row, col, SkinGridHelpersPalette(98));
        grid->SetItemSelectedBkColour(row, col, SkinGridHelpersPalette(100));
      }
      grid->SetItemFont(row, col, &SkinTextLogFont);
    }
    grid->SetRowHeight(row, 30);
  }
  FinishTable(grid);
  grid->Invalidate();
}

namespace {

// `keepColumn` (-1 for none) keeps its text colour in the data rows.
void ApplyColours(CtrlDll::CGridCtrl2* grid, int keepColumn) {
  if (!grid) return;
  grid->gridBkColour = SkinGridHelpersPalette(94);
  for (int row = 0; row < grid->GetRowCount(); ++row) {
    for (int col = 0; col < grid->GetColumnCount(); ++col) {
      if (row == 0) {
        grid->SetItemBkColour(row, col, SkinGridHelpersPalette(95));
        grid->SetItemFgColour(row, col, SkinGridHelpersPalette(96));
        // The header row gets its two colours only; its font and selected colour stay, and
        // keepColumn has no effect on it.
        continue;
      }
      grid->SetItemBkColour(row, col, SkinGridHelpersPalette(row % 2 == 0 ? 95 : 97));
      grid->SetItemFont(row, col, &SkinTextLogFont);
      grid->SetItemSelectedBkColour(row, col, SkinGridHelpersPalette(100));
      // Columns count from 0, so -1 matches none and every data cell is recoloured.
      if (col != keepColumn) grid->SetItemFgColour(row, col, SkinGridHelpersPalette(98));
    }
  }
  FinishTable(grid);
  grid->Invalidate(FALSE);
}

}  // namespace

// Column 4 is an index from 0, the fifth column on screen.
void ApplyGridRowColors(CtrlDll::CGridCtrl2* grid, BOOL keepColumn4) { ApplyColours(grid, keepColumn4 ? 4 : -1); }

void ApplyGridRowColorsExcept(CtrlDll::CGridCtrl2* grid, int column) { ApplyColours(grid, column); }
