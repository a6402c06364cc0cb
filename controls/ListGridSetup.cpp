// The set-up and the shared look of the program's plain list grids: CGridPublic::InitGrid and
// CPublicDraw::ApplyGridStyle. Their classes live in core; these two reach the grid, which lies
// above core, so they are defined here in controls (the same library).
#include "controls/ColorManager.h"
#include "controls/grid/GridCtrl.h"
#include "core/GridPublic.h"
#include "core/PublicDraw.h"

namespace {

constexpr int kListGridSetupBackgroundEntry = 94;
constexpr int kHeaderTextEntry = 96;
constexpr int kListGridLines = GRID_LINES_FIXED_HORZ | GRID_LINES_FIXED_VERT | GRID_LINES_HORZ | GRID_LINES_VERT;
// DT_VCENTER takes effect only together with DT_SINGLELINE. A name too wide for its column ends in
// an ellipsis.
constexpr UINT kHeaderFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;  // 0x8025

}  // namespace

// Empties the grid, sets its switches, then makes the counts and fills the header. The counts come
// before the texts and colours because those need the header cells to exist. Without a live window
// or any names the grid is left untouched.
void CGridPublic::InitGrid(const CStringArray& names, CGridCtrl* grid) {
  if (!grid || !grid->m_hWnd || !::IsWindow(grid->m_hWnd) || names.IsEmpty()) return;
  CColorManager* colours = CColorManager::GetInstance();

  grid->DeleteAllItems();
  grid->cellBkBitmapFlag = 0;
  // The grid is handed the addresses of this object's bitmaps, so this object has to outlive the
  // grid's use of them.
  grid->cellBkBitmap = &m_bitmapCellBack;
  grid->checkBoxBitmap = &m_bitmapCheckBox;

  grid->gridBkColour = colours->GetColor(kListGridSetupBackgroundEntry);
  grid->changeMarking = FALSE;
  grid->gridLines = kListGridLines;
  grid->ResetScrollBars();
  if (grid->allowDraw) grid->Invalidate();

  grid->sortOnClick = FALSE;
  if (grid->sortColumn >= 0) grid->RedrawCell(0, grid->sortColumn);
  grid->sortColumn = -1;
  if (CGridCellBase* header = grid->GetCell(grid->headerRow, -1); header && header->GetData() != -1)
    grid->sortKey = int(header->GetData());

  grid->titleTips = FALSE;
  grid->editable = FALSE;
  grid->editOnDoubleClick = TRUE;
  grid->SetListMode(TRUE);
  grid->fixedColumnSelection = FALSE;
  grid->columnMoveEnabled = FALSE;
  grid->singleRowSelection = TRUE;
  grid->allowColumnHide = FALSE;
  grid->virtualRowMode = FALSE;
  grid->ownHorzScrollBar = TRUE;
  grid->scrollBarBelowHeader = TRUE;

  // The grid reports a failed allocation itself; the set-up then stops.
  if (!grid->SetRowCount(0) || !grid->SetColumnCount(names.GetSize()) || !grid->SetFixedRowCount(1) ||
      !grid->SetFixedColumnCount(0))
    return;

  for (int i = 0; i < names.GetSize(); ++i) {
    GridItem item;
    // The mask limits SetItem to text and format; the header's colours are set for the whole row
    // after the loop.
    item.mask = GVIF_TEXT | GVIF_FORMAT;
    item.row = 0;
    item.column = i;
    item.text = names[i];
    item.format = kHeaderFormat;
    grid->SetItem(&item);
  }

  grid->SetItemBkColour(0, -1, colours->GetColor(kListGridSetupBackgroundEntry));
  grid->SetItemFgColour(0, -1, colours->GetColor(kHeaderTextEntry));
  if (grid->GetRowCount() > 0) {
    grid->SetRowHeight(0, kHeaderHeight);
    grid->ResetScrollBars();
  }
  // The widths come last because they depend on the header texts.
  grid->AutoSizeColumns();
}

// Changes the look of a grid that is already set up and leaves its counts and texts alone. It also
// works before the window exists: the settings are stored, and the font and the repaint are
// skipped.
void CPublicDraw::ApplyGridStyle(CGridCtrl* grid) {
  if (!grid) return;
  constexpr int kListHeaderKind = 73;
  // Hides the file's constant of the same name and leaves out GRID_LINES_VERT, so these grids draw
  // no vertical lines between data cells.
  constexpr int kListGridLines = GRID_LINES_FIXED_HORZ | GRID_LINES_FIXED_VERT | GRID_LINES_HORZ;  // 7
  CBitmap* header = GetBrush(kListHeaderKind);
  if (grid->GetRowCount() > 0 && grid->GetColumnCount() > 0)
    for (int col = 0; col < grid->GetColumnCount(); ++col)
      if (CGridCellBase* cell = grid->GetCell(0, col)) cell->SetPicture(header->m_hObject, FALSE);
  if (grid->GetRowCount() > 0) {
    // Zeroed first, so without a bitmap the header height passed on is 0; a bitmap 24 pixels high
    // gives 24.
    BITMAP bm{};
    if (header->m_hObject) header->GetBitmap(&bm);
    grid->SetRowHeight(0, bm.bmHeight);
    grid->ResetScrollBars();
  }
  grid->rowStriping = 1;
  grid->oddRowColour = GetColor(20);
  grid->evenRowColour = GetColor(21);
  if (grid->m_hWnd) grid->SetFont(GetFont(10), TRUE);
  grid->gridLines = kListGridLines;
  grid->ResetScrollBars();
  if (grid->m_hWnd && grid->allowDraw) grid->Invalidate();
  grid->defaultCell.SetSelBackClr(0xDADADA);
  // A COLORREF holds blue, green and red from the high byte down: 0xDE9A69 is red 0x69, green
  // 0x9A, blue 0xDE.
  grid->fixedLineColour = 0xDE9A69;
  grid->gridLineColour = 0xF8E0CF;
  grid->gridBkColour = 0xFFFFFF;
  grid->SetItemFgColour(0, -1, 0x000000);
  grid->SetItemFgColour(0, -1, GetColor(35));
  // Sized after SetFont, since the text widths depend on the font.
  grid->AutoSizeColumns();
}
