// The order and position panel's account line: the hidden account table and the stripes behind
// the line's rows.
#include "controls/ColorManager.h"
#include "core/LangPublic.h"
#include "tradepanels/DlgIndent.h"

namespace {

constexpr int kAccountTableRows = 9;
constexpr int kAccountRowHeight = 24;

COLORREF DlgIndentAccountPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

}  // namespace

void CDlgIndent::InitAccountTable() {
  CtrlDll::CGridCtrl2& grid = m_gridAccount;
  grid.gridBkColour = DlgIndentAccountPalette(94);
  grid.SetGridLines(0);
  grid.EnableSelection(FALSE);
  grid.editable = FALSE;
  if (!grid.SetRowCount(kAccountTableRows) || !grid.SetColumnCount(3)) return;
  grid.SetRowHeight(0, 0);
  grid.SetItemText(0, 1, u"             ");
  for (int row = 1; row < kAccountTableRows; ++row) {
    const UINT label = row <= 6 ? 16015 + 3 * UINT(row) : row == 7 ? 46156 : 46159;
    grid.SetItemText(row, 0, LoadTextRes(label));
    grid.SetRowHeight(row, kAccountRowHeight);
    for (int col = 0; col < 3; ++col) grid.SetItemFormat(row, col, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  }
  const int widths[3] = {80, 138, 22};
  for (int col = 0; col < 3; ++col) grid.SetColumnWidth(col, widths[col]);
  grid.SetItemUserData(1, 2, 4, 0);
  grid.SetCellImage(1, 2, 654, 4, CImageObj::kStacked);
  grid.SetItemUserData(2, 2, 4, 0);
  grid.SetCellImage(2, 2, 653, 4, CImageObj::kStacked);
}

void CDlgIndent::PaintAccountCells(CDC* dc) {
  for (int n = 0; n < IndentLayout::kAccountRows; ++n) {
    const CRect stripe(m_rcAccountBand.left, m_rcAccountLabels[n].top, m_rcAccountBand.right,
                       m_rcAccountLabels[n].bottom);
    dc->FillSolidRect(&stripe, DlgIndentAccountPalette(n % 2 == 0 ? 95 : 97));
  }
}
