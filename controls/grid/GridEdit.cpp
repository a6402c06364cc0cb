// CGridCtrl: the in-place edit's life cycle (start, stop, the end notices of the editors and the
// checks before a new text is stored) and the owner's veto at each step.
#include <cmath>

#include "controls/grid/GridCtrl.h"
#include "controls/grid/InPlaceEdit.h"
#include "platform/win/CrtNumbers.h"

namespace {

// The spin button's control id beside the editor's (GRID_EDITOR_NOTIFY_ID).
constexpr UINT kEditorSpinId = 7;

bool IsEditKey(LONG key) { return key == VK_TAB || (key >= VK_PRIOR && key <= VK_DOWN); }

}  // namespace

void CGridCtrl::StartCellEdit(int row, int col, POINT point, UINT ch) {
  HideTitleTip();
  if (!IsValid(row, col) || !IsCellEditable(row, col)) return;
  EnsureVisible(row, col);
  CRect rect;
  if (!IsCellVisible(row, col) || !GetCellRect(row, col, &rect)) return;
  if (NotifyOwner(GVN_BEGINLABELEDIT, row, col) < 0) return;
  CGridCellBase* cell = GetCell(row, col);
  if (!cell) return;
  cell->Edit(row, col, rect, point, GRID_EDITOR_NOTIFY_ID, ch, kEditorSpinId);
  if (cell->IsEditing()) {
    editCell = CCellID(row, col);
    editing = 1;
  }
}

void CGridCtrl::StopEditing() {
  // The cell being edited, which a press may have opened without the focus cell following it.
  const CCellID at = editing && IsValid(editCell) ? editCell : focusCell;
  if (!IsValid(at)) return;
  if (CGridCellBase* cell = GetCell(at.row, at.col)) cell->EndEdit();
}

BOOL CGridCtrl::ValidateCellEdit(int row, int col, const WCHAR* text) {
  CGridCellBase* cell = GetCell(row, col);
  return cell ? cell->ValidateEdit(text) : TRUE;
}

void CGridCtrl::FinishCellEdit(int row, int col, const WCHAR* text) {
  const CString old = GetItemText(row, col);
  CString now(text ? text : u"");
  if (now != old) {
    // Compared as the limits are kept: in single precision, through a tolerance of 1e-4.
    const float value = float(_wtof(now));
    const float tolerance = float(std::pow(10.0, -4));
    if (value - float(numericMax) > tolerance || value - float(numericMin) < -tolerance) now = old;
  }
  SetItemText(row, col, now);
  if (ValidateCellEdit(row, col, now) && NotifyOwner(GVN_ENDLABELEDIT, row, col) >= 0) {
    SetModified(TRUE, row, col);
    RedrawCell(row, col);
  } else {
    SetItemText(row, col, old);
  }
  if (CGridCellBase* cell = GetCell(row, col)) cell->OnEndEdit();
  editCell = CCellID();
  editing = 0;
}

LRESULT CGridCtrl::FinishNumericEdit(int row, int col, const WCHAR* text) {
  const CString old = GetItemText(row, col);
  CString now(text ? text : u"");
  if (now == old) return 0;
  const double value = _wtof(now);
  if (value > numericMax || value < numericMin) now = old;
  SetItemText(row, col, now);
  if (ValidateCellEdit(row, col, now) && NotifyOwner(GVN_NUMERICEDIT, row, col) >= 0) {
    SetModified(TRUE, row, col);
    RedrawCell(row, col);
    return 1;
  }
  SetItemText(row, col, old);
  return -1;
}

void CGridCtrl::ValidateAndModifyCellContents(int row, int col, const WCHAR* text) {
  CGridCellBase* cell = GetCell(row, col);
  if (!cell || !cell->IsEditable() || !editable || (cell->GetState() & GVIS_READONLY)) return;
  if (NotifyOwner(GVN_BEGINLABELEDIT, row, col) < 0) return;
  const CString old = GetItemText(row, col);
  const CString now(text ? text : u"");
  if (now == old) return;
  SetItemText(row, col, now);
  if (ValidateCellEdit(row, col, now) && NotifyOwner(GVN_ENDLABELEDIT, row, col) >= 0) {
    SetModified(TRUE, row, col);
    RedrawCell(row, col);
  } else {
    SetItemText(row, col, old);
  }
}

BOOL CGridCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  auto* note = reinterpret_cast<GridDisplayRequest*>(lParam);
  if (note && note->hdr.idFrom == GRID_EDITOR_NOTIFY_ID) {
    const int code = int(note->hdr.code);
    if (code == GVN_ENDLABELEDIT) {
      // The editor is closing: read what it sent now, it may be gone after the calls below.
      const int row = note->item.row, col = note->item.column;
      const CString text = note->item.text;
      const LONG key = note->item.data;
      FinishCellEdit(row, col, text);
      if (IsEditKey(key)) {
        SendMessage(WM_KEYDOWN, WPARAM(key), 0);
        // The key may have taken the keyboard out of the grid (Tab on to the dialog's next box).
        if (::GetFocus() == m_hWnd) StartCellEdit(focusCell.row, focusCell.col, CPoint(-1, -1), UINT(key));
      }
      if (result) *result = 0;
      return TRUE;
    }
    if (code == GVN_NUMERICEDIT) {
      LRESULT answer = FinishNumericEdit(note->item.row, note->item.column, note->item.text);
      if (result) *result = answer;
      return TRUE;
    }
  }
  return CWnd::OnNotify(wParam, lParam, result);
}
