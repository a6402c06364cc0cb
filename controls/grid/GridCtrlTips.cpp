// CGridCtrl: per-cell tips and the mouse leaving the window.
#include "controls/grid/GridCtrl.h"
#include "platform/win/qt/CursorService.h"

namespace {

// The one tool of the grid's tip control: it moves to whichever cell shows a tip.
constexpr UINT_PTR kCellTipTool = 1;
constexpr int kCellTipMaxWidth = 200;

}  // namespace

void CGridCtrl::ShowCellTip(const WCHAR* text, const RECT& rect, int delay) {
  if (toolTip.m_hWnd) {
    toolTip.SetToolRect(this, kCellTipTool, &rect);
    toolTip.UpdateTipText(text, this, kCellTipTool);
  } else {
    if (!toolTip.Create(this, TTS_ALWAYSTIP)) return;
    toolTip.AddTool(this, text ? text : u"", &rect, kCellTipTool);
    toolTip.SetMaxTipWidth(kCellTipMaxWidth);
    toolTip.Activate(TRUE);
  }
  toolTip.SetDelayTime(TTDT_AUTOMATIC, delay);
}

BOOL CGridCtrl::PreTranslateMessage(MSG* msg) {
  if (msg && toolTip.m_hWnd && m_hWnd) {
    POINT point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    const CCellID id = GetCellFromPt(point);
    const CGridCellBase* cell = GetCell(id.row, id.col);
    if (cell && cell->IsTipEnabled() && !cell->GetTipText().IsEmpty()) toolTip.RelayEvent(msg);
  }
  return CWnd::PreTranslateMessage(msg);
}

void CGridCtrl::OnGridMouseLeave() {
  // A row drag the owner runs ends where the pointer left, as a release there would end it.
  if (dragHandler && dragHandler->IsDragging()) {
    if (GetCapture() == this) ReleaseCapture();
    if (autoScrollTimer) KillTimer(GRID_AUTOSCROLL_TIMER);
    autoScrollTimer = 0;
    CPoint cursor;
    GetCursorPos(&cursor);
    CPoint client = cursor;
    ScreenToClient(&client);
    EndDragCell(client.x, client.y);
    const CCellID over = GetCellFromPt(client);
    const bool overDataRow = mouseMode == GRID_MOUSE_SELECT_ROW && rowDragEnabled && IsValid(over) &&
                             over.row >= fixedRowCount && over.row < rowCount;
    dragHandler->EndDrag(cursor.x, cursor.y, overDataRow);
  }
  mouseTracking = FALSE;
  CGridCellBase* cell = GetCell(hoverCell.row, hoverCell.col);
  if (!cell || !cell->HasBitmapBackground()) return;
  CRect rect;
  cell->OnMouseLeave(this, GetCellRect(hoverCell, &rect) ? &rect : nullptr);
}
