#include "core/GridPublic.h"

#include "controls/ColorManager.h"
#include "controls/grid/GridCtrl.h"

namespace {

CGridPublic* g_pGridPublic = nullptr;

constexpr int kBackgroundEntry = 94;
constexpr int kHeaderTextEntry = 96;
constexpr int kListGridLines = GRID_LINES_FIXED_HORZ | GRID_LINES_FIXED_VERT | GRID_LINES_HORZ | GRID_LINES_VERT;
constexpr UINT kHeaderFormat = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;  // 0x8025

void MakeListFont(CFont& font) {
  font.CreateFont(14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                  PROOF_QUALITY, FF_SWISS, u"宋体");
}

}  // namespace

CGridPublic* CGridPublic::GetInstance() {
  if (!g_pGridPublic) g_pGridPublic = new CGridPublic;
  return g_pGridPublic;
}

CGridPublic::~CGridPublic() {
  if (g_pGridPublic == this) g_pGridPublic = nullptr;
}

void CGridPublic::LoadResources() {
  m_bitmapCellBack.DeleteObject();
  m_bitmapCheckBox.DeleteObject();
  m_font.DeleteObject();
  m_secondFont.DeleteObject();
  m_bitmapCellBack.LoadBitmap(kCellBackBitmap);
  m_bitmapCheckBox.LoadBitmap(kCheckBoxBitmap);
  MakeListFont(m_font);
  MakeListFont(m_secondFont);
}

void CGridPublic::InitGrid(const CStringArray& names, CGridCtrl* grid) {
  if (!grid || !grid->m_hWnd || !::IsWindow(grid->m_hWnd) || names.IsEmpty()) return;
  CColorManager* colours = CColorManager::GetInstance();

  grid->DeleteAllItems();
  grid->cellBkBitmapFlag = 0;
  grid->cellBkBitmap = &m_bitmapCellBack;
  grid->checkBoxBitmap = &m_bitmapCheckBox;

  grid->gridBkColour = colours->GetColor(kBackgroundEntry);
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
    item.mask = GVIF_TEXT | GVIF_FORMAT;
    item.row = 0;
    item.column = i;
    item.text = names[i];
    item.format = kHeaderFormat;
    grid->SetItem(&item);
  }

  grid->SetItemBkColour(0, -1, colours->GetColor(kBackgroundEntry));
  grid->SetItemFgColour(0, -1, colours->GetColor(kHeaderTextEntry));
  if (grid->GetRowCount() > 0) {
    grid->SetRowHeight(0, kHeaderHeight);
    grid->ResetScrollBars();
  }
  grid->AutoSizeColumns();
}
