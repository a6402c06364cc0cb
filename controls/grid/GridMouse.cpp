// CGridCtrl: the mouse: the wheel, hover (cursor, cells, tips, title tips), presses and releases
// (selection, sizing rows and columns, header clicks and sorting, check boxes, row drags), double
// clicks and the right button. mouseMode is the state machine between press and release.
#include <algorithm>
#include <cstdlib>

#include "controls/MemDCLy.h"
#include "controls/grid/GridCtrl.h"
#include "core/Config.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Keyboard.h"

namespace {

// The wheel preference of the configuration: a notch moves by the visible rows.
constexpr int kWheelByPageSwitch = 19;
// Header keys at or below this are no sort keys: a click on them is only a click.
constexpr int kLastPlainHeaderKey = 26;
// The wheel setting that scrolls whole pages.
constexpr int kWheelPageScroll = -1;

}  // namespace

// With no origin for the cell the result is (0, 0), which a caller can't tell from a hit exactly
// on the cell's top left corner.
CPoint CGridCtrl::GetPointInCell(int row, int col, POINT point) const {
  POINT origin;
  if (!GetCellOrigin(row, col, &origin)) return CPoint(0, 0);
  return CPoint(point.x - origin.x, point.y - origin.y);
}

// Draws by inverting pixels, so a second call with the same position wipes the line again. While a
// divider is dragged, each call must therefore pair up: OnLButtonDown draws the first line,
// OnMouseMove inverts at lastMousePoint and then at the new point, and OnLButtonUp wipes the last
// one. Painting in between or losing lastMousePoint would leave stripes behind.
void CGridCtrl::InvertTrackingLine(int pos, bool vertical) {
  CRect client = GetGridClientRect();
  CRect band = vertical ? CRect(pos, client.top, pos + 2, client.bottom) : CRect(client.left, pos, client.right, pos + 2);
  CClientDC dc(this);
  dc.InvertRect(&band);
}

// Gives back what a press may have taken: the capture, the cursor clip and the auto-scroll timer.
// mouseMode and leftButtonDown are left as they are, so the caller resets them itself.
void CGridCtrl::EndMouseAction() {
  if (GetCapture() == this) ReleaseCapture();
  ClipCursor(nullptr);
  if (autoScrollTimer) KillTimer(GRID_AUTOSCROLL_TIMER);
  autoScrollTimer = 0;
}

// ------------------------------------------------------------------ the wheel

void CGridCtrl::OnMouseWheel(short delta) {
  // In virtual-row mode the wheel moves the selected row instead of only scrolling. A positive
  // delta (wheel turned away from the user) gives a positive step and so a smaller row number.
  if (virtualRowMode) {
    const CCellRange visible = GetVisibleNonFixedCellRange();
    const int rows = visible.IsValid() ? visible.maxRow - visible.minRow : 0;
    const bool byPage = CConfig::GetInstance()->GetSwitch(kWheelByPageSwitch) == 1;
    // Integer division drops part notches: with WHEEL_DELTA 120, a delta of 60 gives step 0 by
    // rows, but 10 by page when rows is 20.
    const int step = byPage ? rows * delta / WHEEL_DELTA : delta / WHEEL_DELTA;
    const CCellRange selected = GetSelectedCellRange();
    const int current = selected.IsValid() ? selected.maxRow : fixedRowCount;
    const int last = GetLastFittingRow();
    const int target = current - step;
    int row = target, lines = 0;
    if (step < 0) {
      if (target >= last) row = last, lines = target - last;
    } else if (target <= fixedRowCount) {
      row = fixedRowCount, lines = std::abs(target - fixedRowCount);
    }
    SelectRow(row);
    // Sent rather than posted, so that all the scrolling is done before the row is selected again
    // below.
    for (int i = 0; i < lines; ++i) SendMessage(WM_VSCROLL, step > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
    SelectRow(row);
    return;
  }
  if (wheelScrollLines == kWheelPageScroll) {
    const int n = delta / WHEEL_DELTA;
    for (int i = 0; i < std::abs(n); ++i) PostMessage(WM_VSCROLL, n > 0 ? SB_PAGEUP : SB_PAGEDOWN, 0);
    return;
  }
  // Multiplying before dividing keeps part notches alive: at 3 lines a notch, a delta of 40 gives
  // 40 * 3 / 120 = 1 line, where dividing first would give 0.
  const int n = delta * wheelScrollLines / WHEEL_DELTA;
  for (int i = 0; i < std::abs(n); ++i) PostMessage(WM_VSCROLL, n > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
}

// ------------------------------------------------------------------- moving

// The divider under the pointer sets the sizing cursor and mode; away from them, mode 0.
void CGridCtrl::HitTestDividers(CPoint p) {
  // Where both kinds of divider are hit, the column wins. The cursor is set only when the mode
  // changes, not on each move. The last branch resets whatever mode is set, so this must not run
  // in the middle of a press that is selecting or sizing; OnMouseMove returns before it while the
  // left button is down, and OnLButtonDown calls it only in mode GRID_MOUSE_NOTHING.
  if (allowColumnResize && IsOverColumnResizeArea(p)) {
    if (mouseMode != GRID_MOUSE_OVER_COL_DIVIDE) SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    mouseMode = GRID_MOUSE_OVER_COL_DIVIDE;
  } else if (allowRowResize && IsOverRowResizeArea(p)) {
    if (mouseMode != GRID_MOUSE_OVER_ROW_DIVIDE) SetCursor(LoadCursor(nullptr, IDC_SIZENS));
    mouseMode = GRID_MOUSE_OVER_ROW_DIVIDE;
  } else if (mouseMode != GRID_MOUSE_NOTHING) {
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    mouseMode = GRID_MOUSE_NOTHING;
  }
}

void CGridCtrl::OnMouseMove(UINT flags, CPoint p) {
  if (!mouseTracking) {
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    ::TrackMouseEvent(&tme);
    mouseTracking = TRUE;
  }
  // An armed header drag gets the move first, then the drag handler. Whichever answers true uses
  // it up, and neither selection nor hover sees it; if both decline, the move goes on below.
  if (dragShowWnd.armed && DragCellMove(p.x, p.y)) {
    lastMousePoint = p;
    return;
  }
  if (dragHandler && dragHandler->IsDragging()) {
    CPoint screen = p;
    ClientToScreen(&screen);
    CRect row = GetSelectedRowRect();
    ClientToScreen(&row);
    if (dragHandler->DragMove(screen.x, screen.y, row)) {
      lastMousePoint = p;
      // Once the drag handler has taken over, the timer started by the press must not go on
      // scrolling the grid.
      if (autoScrollTimer) KillTimer(GRID_AUTOSCROLL_TIMER);
      autoScrollTimer = 0;
      return;
    }
  }

  // While the left button is down only selecting and sizing go on; hover, tips and divider tests
  // are skipped. A press that hit no cell left leftClickDownCell invalid, so its moves just record
  // the point.
  if (leftButtonDown) {
    if (mouseMode != GRID_MOUSE_NOTHING && IsValid(leftClickDownCell)) {
      switch (mouseMode) {
        case GRID_MOUSE_SELECT_COL:
        case GRID_MOUSE_SELECT_ROW:
        case GRID_MOUSE_SELECT_CELLS: {
          const CCellID cell = GetCellFromPt(p);
          // Moves within the focus cell do nothing, so the selection is worked out again only when
          // the pointer enters another cell. With row drags enabled the selection stays on the
          // dragged row while the focus still follows the pointer.
          if (IsValid(cell) && cell != focusCell) {
            if (!rowDragEnabled) SelectByMouseMode(cell);
            // When selecting cells only a data cell may take the focus; when selecting rows or
            // columns a fixed cell may take it too.
            if ((cell.row >= fixedRowCount && cell.col >= fixedColumnCount) || mouseMode != GRID_MOUSE_SELECT_CELLS)
              SetFocusCell(cell);
          }
          break;
        }
        case GRID_MOUSE_SIZING_ROW:
          InvertTrackingLine(lastMousePoint.y, false);
          InvertTrackingLine(p.y, false);
          break;
        case GRID_MOUSE_SIZING_COL:
          InvertTrackingLine(lastMousePoint.x, true);
          InvertTrackingLine(p.x, true);
          break;
        default:
          break;
      }
    }
    lastMousePoint = p;
    return;
  }

  HitTestDividers(p);
  const CCellID id = GetCellFromPt(p);
  CGridCellBase* cell = IsValid(id) ? GetCell(id.row, id.col) : nullptr;
  CRect cellRect;
  const bool hasRect = cell && GetCellRect(id, &cellRect);
  if (mouseMode == GRID_MOUSE_NOTHING) {
    // The cell under the pointer now chooses the hand (not the one a move before).
    if (cell && cell->HasHandCursor()) SetCursor(LoadCursor(nullptr, IDC_HAND));
    // hoverCell remembers only cells with a bitmap background, as these are the ones told about
    // entering and leaving. Leaving is reported before entering, so two cells are not hot at once.
    // OnMouseEnter is repeated for each move inside the cell, not just the first.
    if (!virtualMode || titleTips) {
      if (hoverCell != id) {
        if (CGridCellBase* old = GetCell(hoverCell.row, hoverCell.col)) {
          CRect oldRect;
          old->OnMouseLeave(this, GetCellRect(hoverCell, &oldRect) ? &oldRect : nullptr);
        }
        hoverCell = CCellID();
      }
      if (cell && cell->HasBitmapBackground()) {
        cell->OnMouseEnter(this, hasRect ? &cellRect : nullptr);
        hoverCell = id;
      }
    }
  }
  if (cell && hasRect && cell->IsTipEnabled() && !cell->GetTipText().IsEmpty()) {
    CRect tip(cell->GetTipRect(cellRect.left, cellRect.top, cellRect.right, cellRect.bottom));
    // The same tip rectangle as last time means the tip has already been asked for, so moving
    // about inside it does not restart the delay.
    if (tip != lastTipRect) {
      ShowCellTip(cell->GetTipText(), tip, toolTipDelay);
      lastTipRect = tip;
    }
  }
  if (titleTips && !rightButtonDown && cell && hasRect && !cell->IsEditing()) {
    const CString text = cell->GetTitleTipText();
    // GetTextRect works on the rectangle it is given, so it starts from a copy and cellRect stays
    // whole for the tip call. The tip window is created only when the first title tip is due.
    CRect textRect = cellRect;
    if (!text.IsEmpty() && cell->GetTextRect(textRect)) {
      if (!titleTip.created) titleTip.Create(this);
      titleTip.Show(text, &cellRect, cell->GetFont(), titleTipTextColour, titleTipBkColour, textRect);
    }
  }
  lastMousePoint = p;
}

// ------------------------------------------------------------- left button

void CGridCtrl::OnLButtonDown(UINT flags, CPoint p) {
  // Down before the focus comes: the press, not the keyboard's entry cell, picks the cell.
  leftButtonDown = TRUE;
  SetFocus();
  leftClickDownPoint = p;
  clickedHeaderColumn = -1;
  leftClickDownCell = GetCellFromPt(p);
  // A press outside all cells ends here with no capture and no mode set; the invalid
  // leftClickDownCell tells OnMouseMove and OnLButtonUp to leave the cells alone.
  if (!IsValid(leftClickDownCell)) return;
  lastClickedRow = leftClickDownCell.row;
  // Shift keeps the earlier anchor, so the selection can stretch from it to the pressed cell; with
  // no anchor yet, the focus cell serves. Without Shift the pressed cell becomes the new anchor.
  if (flags & MK_SHIFT) {
    if (!IsValid(selectionStartCell)) selectionStartCell = focusCell;
  } else {
    selectionStartCell = leftClickDownCell;
  }

  // The edit is closed before the cell pointer is fetched, so whatever closing it changes in the
  // grid has happened by then.
  StopEditing();
  CGridCellBase* cell = GetCell(leftClickDownCell.row, leftClickDownCell.col);
  if (!cell) return;
  CRect cellRect;
  GetCellRect(leftClickDownCell, &cellRect);
  cell->OnClickDown(GetPointInCell(leftClickDownCell.row, leftClickDownCell.col, p), this, &cellRect);

  CRect textRect = cellRect;
  const bool textHit = cell->GetTextRect(textRect) && textRect.PtInRect(p);
  // A press on the text of an editable cell only prepares the edit, and OnLButtonUp opens it.
  // mouseMode holds a selecting mode just for the SelectByMouseMode call and then becomes
  // GRID_MOUSE_PREPARE_EDIT. The return comes before SetCapture, so no drag or auto-scroll starts
  // from such a press.
  if (!editOnDoubleClick && !(flags & MK_CONTROL) && textHit && IsCellEditable(leftClickDownCell)) {
    SetFocusCell(leftClickDownCell);
    mouseMode = listMode ? GRID_MOUSE_SELECT_ROW : GRID_MOUSE_SELECT_CELLS;
    SelectByMouseMode(leftClickDownCell);
    mouseMode = GRID_MOUSE_PREPARE_EDIT;
    return;
  }

  if (IsCellSelected(leftClickDownCell.row, leftClickDownCell.col)) {
    SetFocusCell(leftClickDownCell);
    if (flags & MK_CONTROL) {
      // A Ctrl-press on a selected cell takes it (or its row) out of the selection.
      if (listMode) SelectRows(FALSE, FALSE, leftClickDownCell.row, leftClickDownCell.col);
      else SelectCells(FALSE, FALSE, leftClickDownCell.row, leftClickDownCell.col);
      return;
    }
  } else if (mouseMode != GRID_MOUSE_OVER_COL_DIVIDE && mouseMode != GRID_MOUSE_OVER_ROW_DIVIDE) {
    if (leftClickDownCell.row < fixedRowCount || leftClickDownCell.col < 0) SetFocusCell(-1, -1);
  }

  // With the capture, moves and the release arrive even when the pointer has left the window.
  SetCapture();
  // A press need not follow a move over the same spot, so the dividers are tested again if no mode
  // is set.
  if (mouseMode == GRID_MOUSE_NOTHING) HitTestDividers(p);

  const CRect client = GetGridClientRect();
  if (mouseMode == GRID_MOUSE_OVER_COL_DIVIDE) {
    mouseMode = GRID_MOUSE_SIZING_COL;
    const int lastCol = columnCount - 1;
    // A last column narrower than the capture range leaves too little to hit, so a press near the
    // right edge of the visible cells counts as one on it. This is how a column shrunk to nothing
    // can be reached.
    if (GetColumnWidth(lastCol) < resizeCaptureRange) {
      CRect visible;
      GetVisibleNonFixedCellRange(&visible);
      if (std::abs(p.x - visible.right) < resizeCaptureRange) leftClickDownCell.col = lastCol;
    }
    POINT start;
    if (!GetCellOrigin(0, leftClickDownCell.col, &start)) return;
    // A divider sizes the column on its left. With a capture range of 4 and column 3 spanning x
    // 200 to 300, a press at 202 is on the left edge and sizes column 2, while one at 298 sizes
    // column 3. The narrow last column picked above is exempt, as any press on it is close to its
    // left edge.
    const bool onLeftEdge = p.x - start.x < resizeCaptureRange;
    if (onLeftEdge && (leftClickDownCell.col < lastCol || GetColumnWidth(lastCol) >= resizeCaptureRange)) {
      if (!GetCellOrigin(0, --leftClickDownCell.col, &start)) return;
    }
    // A hidden column is never the one sized: look left for one with a width.
    if (!unhideColumns) {
      while (leftClickDownCell.col > 0 && GetColumnWidth(leftClickDownCell.col) <= 0) --leftClickDownCell.col;
      if (GetColumnWidth(leftClickDownCell.col) <= 0 || !GetCellOrigin(0, leftClickDownCell.col, &start)) return;
    }
    // The first tracking line; the moves and the release wipe it through lastMousePoint, which is
    // set to this same point at the end.
    InvertTrackingLine(p.x, true);
    // The band starts one pixel right of the column's left edge, so the pointer can't cross it and
    // turn the width negative. ClipCursor works in screen coordinates, hence the conversion.
    CRect band(start.x + 1, client.top, start.x + 1 + client.Width() - GetFixedColumnWidth(), client.bottom);
    ClientToScreen(&band);
    ClipCursor(&band);
  } else if (mouseMode == GRID_MOUSE_OVER_ROW_DIVIDE) {
    // Rows follow the same steps as columns with y for x: a thin last row is caught near the
    // bottom, a press near a top edge sizes the row above, and hidden rows are passed over upwards
    // unless unhideRows is set.
    mouseMode = GRID_MOUSE_SIZING_ROW;
    const int lastRow = rowCount - 1;
    if (GetRowHeight(lastRow) < resizeCaptureRange) {
      CRect visible;
      GetVisibleNonFixedCellRange(&visible);
      if (std::abs(p.y - visible.bottom) < resizeCaptureRange) leftClickDownCell.row = lastRow;
    }
    POINT start;
    if (!GetCellOrigin(leftClickDownCell.row, 0, &start)) return;
    const bool onTopEdge = p.y - start.y < resizeCaptureRange;
    if (onTopEdge && (leftClickDownCell.row < lastRow || GetRowHeight(lastRow) >= resizeCaptureRange)) {
      if (!GetCellOrigin(--leftClickDownCell.row, 0, &start)) return;
    }
    if (!unhideRows) {
      while (leftClickDownCell.row > 0 && GetRowHeight(leftClickDownCell.row) <= 0) --leftClickDownCell.row;
      if (GetRowHeight(leftClickDownCell.row) <= 0 || !GetCellOrigin(leftClickDownCell.row, 0, &start)) return;
    }
    InvertTrackingLine(p.y, false);
    CRect band(client.left, start.y + 1, client.right, start.y + 1 + client.Height() - GetFixedRowHeight());
    ClientToScreen(&band);
    ClipCursor(&band);
  } else {
    // Goes out before the selection changes; the answer is not looked at here.
    NotifyOwner(GVN_SELCHANGING, leftClickDownCell.row, leftClickDownCell.col);
    if (flags & MK_CONTROL) previousSelection = selectedCells;
    else previousSelection.clear();
    // Header cells select through OnFixedRowClick, which sets the mode itself. With
    // headerColumnClick the range is then dropped again and only the column is remembered, in
    // clickedHeaderColumn.
    if (leftClickDownCell.row >= headerRow && leftClickDownCell.row < fixedRowCount) {
      OnFixedRowClick(leftClickDownCell);
      if (headerColumnClick && leftClickDownCell.col >= fixedColumnCount) {
        ResetSelectedRange();
        clickedHeaderColumn = leftClickDownCell.col;
      }
    } else if (leftClickDownCell.col < fixedColumnCount) {
      OnFixedColumnClick(leftClickDownCell);
    } else {
      mouseMode = listMode ? GRID_MOUSE_SELECT_ROW : GRID_MOUSE_SELECT_CELLS;
      SelectByMouseMode(leftClickDownCell);
      // Only a press on a data cell starts auto-scrolling. The release, a lost capture or a drag
      // that takes over stops the timer.
      SetTimer(GRID_AUTOSCROLL_TIMER, UINT(autoScrollInterval));
      autoScrollTimer = int(GRID_AUTOSCROLL_TIMER);
    }
  }

  // This only arms the column drag, and only from headerRow. Whether the column really moves is
  // settled in EndDragCell.
  if (mouseMode == GRID_MOUSE_SELECT_COL && columnMoveEnabled) {
    columnMoveStart = selectionStartCell;
    if (leftClickDownCell.row == headerRow) BeginDragCell(p.x, p.y);
  }
  if (mouseMode == GRID_MOUSE_SELECT_ROW && rowDragEnabled) {
    rowDragFrom = rowDragTo = selectionStartCell.row;
    SetCursor(LoadCursor(nullptr, IDC_SIZENS));
  }
  if (dragHandler && leftClickDownCell.row >= fixedRowCount) {
    CPoint screen = p;
    ClientToScreen(&screen);
    const CRect row = GetSelectedRowRect();
    // The handler gets the pointer in screen coordinates plus its offset inside the selected row,
    // so the grab point within the row is known.
    dragHandler->BeginDrag(screen.x, screen.y, p.x - row.left, p.y - row.top);
  }
  lastMousePoint = p;
}

// A click on a check box: toggles it and keeps the column's other boxes and its header in step.
void CGridCtrl::ToggleCheckBox(int row, int col) {
  CGridCellBase* cell = GetCell(row, col);
  if (!cell || !cell->HasCheckBox() || cell->IsCheckBoxDisabled()) return;
  const BOOL checked = !(cell->GetState() & GVIS_CHECKED);
  // In exclusive mode checking a box first clears the others in the column; unchecking touches no
  // other box, so having none checked is allowed.
  if (checked && exclusiveCheck && col == checkBoxColumn) {
    for (int r = fixedRowCount; r < rowCount; ++r) {
      if (r == row) continue;
      if (CGridCellBase* other = GetCell(r, col); other && (other->GetState() & GVIS_CHECKED)) {
        other->SetStateBits(GVIS_CHECKED, FALSE);
        RedrawCell(r, col);
      }
    }
  }
  cell->SetStateBits(GVIS_CHECKED, checked);
  RedrawCell(row, col);
  if (col != checkBoxColumn) return;
  // A box in the fixed rows is a master switch: its new state is copied to each data row that has
  // a check box.
  if (row < fixedRowCount) {
    for (int r = fixedRowCount; r < rowCount; ++r)
      if (CGridCellBase* other = GetCell(r, col); other && other->HasCheckBox()) {
        other->SetStateBits(GVIS_CHECKED, checked);
        RedrawCell(r, col);
      }
  } else if (fixedRowCount > 0) {
    // The last fixed row holds the master box. It is recomputed after the cell's own state is set:
    // with five boxes and four checked, checking the fifth also checks the header, and unchecking
    // one clears it again.
    if (CGridCellBase* header = GetCell(fixedRowCount - 1, col); header && header->HasCheckBox()) {
      header->SetStateBits(GVIS_CHECKED, AreAllChecked());
      RedrawCell(fixedRowCount - 1, col);
    }
  }
}

void CGridCtrl::OnLButtonUp(UINT flags, CPoint p) {
  Default();
  ClipCursor(nullptr);
  // A copy, because the notifications and cell calls below may run code that changes
  // leftClickDownCell.
  const CCellID down = leftClickDownCell;

  if (mouseMode == GRID_MOUSE_PREPARE_EDIT) {
    StartCellEdit(focusCell.row, focusCell.col, GetPointInCell(focusCell.row, focusCell.col, p), 1);
  } else if (mouseMode == GRID_MOUSE_SIZING_COL) {
    InvertTrackingLine(lastMousePoint.x, true);
    // A release on the very point of the press is a click, not a drag, and leaves the width alone.
    if (p != leftClickDownPoint && p != CPoint(0, 0)) {
      POINT start;
      // The new width is the distance from the column's left edge to the pointer: start 200 and
      // release at 260 give 60. A release at 195 would give -5, which is raised to 1, or to 0
      // where columns may be hidden. The origin is read again at this point rather than kept from
      // the press.
      if (GetCellOrigin(0, down.col, &start)) {
        if (down.col >= 0 && down.col < int(columnResizable.size()) && columnResizable[std::size_t(down.col)])
          SetColumnWidth(down.col, std::max<int>(p.x - start.x, allowColumnHide ? 0 : 1));
        if (virtualRowMode) SendToOwner(WM_GRID_COLUMNSIZED, WPARAM(down.col), 0);
        ResetScrollBars();
        InvalidateGridRect(nullptr, TRUE);
      }
    }
  } else if (mouseMode == GRID_MOUSE_SIZING_ROW) {
    InvertTrackingLine(lastMousePoint.y, false);
    if (p != leftClickDownPoint && p != CPoint(0, 0)) {
      POINT start;
      if (GetCellOrigin(down.row, 0, &start)) {
        SetRowHeight(down.row, std::max<int>(p.y - start.y, allowRowHide ? 0 : 1));
        ResetScrollBars();
        InvalidateGridRect(nullptr, TRUE);
      }
    }
  } else {
    const bool onPressed = GetCellFromPt(p) == down;
    if (sortOnClick && onPressed && down.row == fixedRowCount - 1) {
      if (GetCapture() == this) ReleaseCapture();
      const bool columnMoved = columnMoveEnabled && dragShowWnd.started;
      if (!columnMoved) {
        const CGridCellBase* header = GetCell(headerRow, down.col);
        // With no header cell or a key of 26 or less, only GVN_CLICK goes out and the action ends
        // here, without focus change, GVN_SELCHANGED, OnClick or WM_COMMAND. Key 27 and up carries
        // on through the common path. No sorting happens on a single click; OnLButtonDblClk does
        // that.
        if (!header || header->GetData() <= kLastPlainHeaderKey) {
          NotifyOwner(GVN_CLICK, down.row, down.col);
          if (dragShowWnd.m_hWnd) dragShowWnd.ShowWindow(SW_HIDE);
          EndMouseAction();
          mouseMode = GRID_MOUSE_NOTHING;
          leftButtonDown = FALSE;
          return;
        }
      }
    }
    if (IsValid(down)) {
      // A press in row 0 neither takes the focus nor reports a changed selection, though its check
      // box can still toggle.
      if (down.row > 0) {
        SetFocusCell(down);
        NotifyOwner(GVN_SELCHANGED, down.row, down.col);
      }
      if (checkBoxesActive) ToggleCheckBox(down.row, down.col);
    }
  }

  // The rows are not moved here; the owner is told and the drop row is selected. A press on row 3
  // released on row 7 sends (3, 7). Released outside the cells, the target row is negative and
  // nothing is sent.
  if (mouseMode == GRID_MOUSE_SELECT_ROW && rowDragEnabled) {
    const CCellID over = GetCellFromPt(p);
    rowDragTo = over.row;
    if (rowDragTo != rowDragFrom && rowDragTo >= 0) {
      SendToOwner(WM_GRID_ROWMOVED, WPARAM(rowDragFrom), LPARAM(rowDragTo));
      if (IsValid(over) && selectionEnabled) SelectRows(FALSE, TRUE, over.row, over.col);
    }
    rowDragFrom = rowDragTo = -1;
  }

  // This must come before mouseMode is cleared, since both EndDragCell and the overDataRow test
  // read it.
  if (GetCapture() == this) {
    ReleaseCapture();
    if (autoScrollTimer) KillTimer(GRID_AUTOSCROLL_TIMER);
    autoScrollTimer = 0;
    EndDragCell(p.x, p.y);
    if (dragHandler && dragHandler->IsDragging()) {
      CPoint screen = p;
      ClientToScreen(&screen);
      const CCellID over = GetCellFromPt(p);
      const bool overDataRow = mouseMode == GRID_MOUSE_SELECT_ROW && rowDragEnabled && IsValid(over) &&
                               over.row >= fixedRowCount;
      dragHandler->EndDrag(screen.x, screen.y, overDataRow);
    }
  }
  // Kept for the click test below, which has to know that a column was being sized after the mode
  // is gone.
  const int endedMode = mouseMode;
  mouseMode = GRID_MOUSE_NOTHING;
  leftButtonDown = FALSE;
  SetCursor(LoadCursor(nullptr, IDC_ARROW));

  if (!IsValid(down)) return;
  const CCellID under = GetCellFromPt(p);
  int unused = 0;
  // The cell under the release must report itself pressed, yet the notification names the cell
  // where the press began. Sizing a column from row 0 does not count as a click.
  if (CGridCellBase* pressed = GetCell(under.row, under.col); pressed && pressed->IsPressed(unused))
    if (!(endedMode == GRID_MOUSE_SIZING_COL && down.row == 0)) NotifyOwner(GVN_CLICK, down.row, down.col);
  // The pressed cell gets OnClick even if the release was elsewhere, so the point passed may lie
  // outside its rectangle.
  if (CGridCellBase* cell = GetCell(down.row, down.col)) {
    CRect rect;
    GetCellRect(down, &rect);
    cell->OnClick(GetPointInCell(down.row, down.col, p), this, &rect);
  }
  if (IsValid(under)) SetFocusCell(under);
  // Posted, so the owner handles it after this release is finished. The high word of wParam is 0,
  // as in a button's BN_CLICKED.
  if (HWND owner = GetOwnerHwnd()) ::PostMessageW(owner, WM_COMMAND, WPARAM(GetDlgCtrlID()), LPARAM(m_hWnd));
}

void CGridCtrl::OnLButtonDblClk(UINT flags, CPoint p) {
  const CCellID cellId = GetCellFromPt(p);
  if (!IsValid(cellId)) return;
  // Double-clicking a divider fits the column on its left, by the same left edge rule as a press.
  // Zero-width columns are skipped leftwards whatever unhideColumns says, and if none is left
  // nothing happens.
  if (mouseMode == GRID_MOUSE_OVER_COL_DIVIDE) {
    POINT start;
    int col = cellId.col;
    if (GetCellOrigin(0, col, &start) && p.x - start.x < resizeCaptureRange) --col;
    while (col >= 0 && GetColumnWidth(col) <= 0) --col;
    if (col < 0) return;
    if (col < int(columnResizable.size()) && columnResizable[std::size_t(col)]) AutoSizeColumn(col, autoSizeStyle, TRUE);
    if (virtualRowMode) SendToOwner(WM_GRID_COLUMNSIZED, WPARAM(col), 0);
    InvalidateGridRect(nullptr, TRUE);
    Default();
    return;
  }
  if (mouseMode == GRID_MOUSE_OVER_ROW_DIVIDE) {
    POINT start;
    int row = cellId.row;
    if (GetCellOrigin(row, 0, &start) && p.y - start.y < resizeCaptureRange) --row;
    while (row >= 0 && GetRowHeight(row) <= 0) --row;
    if (row < 0) return;
    AutoSizeRow(row, TRUE);
    InvalidateGridRect(nullptr, TRUE);
    Default();
    return;
  }
  if (mouseMode != GRID_MOUSE_NOTHING) {
    Default();
    return;
  }

  CGridCellBase* cell = GetCell(cellId.row, cellId.col);
  CRect cellRect;
  GetCellRect(cellId, &cellRect);
  CRect textRect = cellRect;
  const bool textHit = cell && cell->GetTextRect(textRect) && textRect.PtInRect(p);
  if (editOnDoubleClick && IsValid(leftClickDownCell)) {
    // In list mode a double click anywhere in a valid cell starts the edit; otherwise it must hit
    // the text of a data cell.
    if ((cellId.row >= fixedRowCount && cellId.col >= fixedColumnCount && textHit) || listMode)
      StartCellEdit(cellId.row, cellId.col, GetPointInCell(cellId.row, cellId.col, p), 1);
  }
  if (sortOnClick && cellId.row == fixedRowCount - 1) {
    const CGridCellBase* header = GetCell(headerRow, cellId.col);
    const int key = header ? int(header->GetData()) : -1;
    // Key -1, which also stands for a missing header cell, never sorts. Key 26 sorts only with
    // specialSortKey, and others such as 5 or 30 always do. The order is the reverse of the
    // current sortAscending.
    if (key != -1 && (key != kLastPlainHeaderKey || specialSortKey)) {
      SetCursor(LoadCursor(nullptr, IDC_WAIT));
      SortItems(cellId.col, !sortAscending, 0, TRUE);
      SetCursor(LoadCursor(nullptr, IDC_ARROW));
      InvalidateGridRect(nullptr, TRUE);
    }
    if (key != -1 && virtualRowMode) SendToOwner(WM_GRID_HEADERDBLCLICK, 0, 0);
  }
  if (cell) cell->OnDblClick(GetPointInCell(cellId.row, cellId.col, p));
  // Double-clicking a data cell without a box of its own toggles the box of that row, taken from
  // column 0 when checkBoxColumn is negative.
  if (checkBoxesActive && cell && !cell->HasCheckBox() && cellId.row >= fixedRowCount && cellId.col != checkBoxColumn)
    ToggleCheckBox(cellId.row, checkBoxColumn < 0 ? 0 : checkBoxColumn);
  NotifyOwner(GVN_DBLCLICK, cellId.row, cellId.col);
  Default();
}

// ------------------------------------------------------------ right button

void CGridCtrl::OnRButtonDown(UINT flags, CPoint p) {
  Default();
  // While this is set, OnMouseMove shows no title tips.
  rightButtonDown = TRUE;
  CCellID cell = GetCellFromPt(p);
  selectionStartCell = cell;
  // Row 0 (or no cell) takes the header's rule, every other row the fixed column's.
  if (cell.row <= 0) OnFixedRowClick(cell);
  else OnFixedColumnClick(cell);
}

void CGridCtrl::OnRButtonUp(UINT flags, CPoint p) {
  Default();
  rightButtonDown = FALSE;
  StopEditing();
  const CCellID cell = GetCellFromPt(p);
  if (!IsValid(cell)) {
    NotifyOwner(GVN_RCLICK, -1, -1);
    return;
  }
  SetFocusCell(-1, -1);
  // The focus is pushed into the data area, but the owner hears the real cell: with one fixed row
  // and one fixed column, a release on (0, 3) focuses (1, 3) and reports (0, 3).
  SetFocusCell(std::max(cell.row, fixedRowCount), std::max(cell.col, fixedColumnCount));
  if (CGridCellBase* c = GetCell(cell.row, cell.col)) c->OnRClick(GetPointInCell(cell.row, cell.col, p));
  NotifyOwner(GVN_RCLICK, cell.row, cell.col);
}

// Sets the mode before SelectByMouseMode runs; a cell that also lies in the fixed rows selects
// everything. If fixed column selection is off, the mode stays untouched. OnRButtonDown calls this
// for data cells as well, so they select by row.
void CGridCtrl::OnFixedColumnClick(CCellID& cell) {
  if (!IsValid(cell) || !fixedColumnSelection) return;
  mouseMode = cell.row < fixedRowCount ? GRID_MOUSE_SELECT_ALL : GRID_MOUSE_SELECT_ROW;
  SelectByMouseMode(cell);
}

void CGridCtrl::OnFixedRowClick(CCellID& cell) {
  if (!IsValid(cell) || !fixedRowSelection) return;
  mouseMode = cell.col < fixedColumnCount ? GRID_MOUSE_SELECT_ALL : GRID_MOUSE_SELECT_COL;
  SelectByMouseMode(cell);
}

// --------------------------------------------------------- capture and drags

void CGridCtrl::OnCaptureChanged(HWND gaining) {
  // Taking the capture again ourselves loses nothing, so a running drag goes on.
  if (gaining == m_hWnd) return;
  if (autoScrollTimer) KillTimer(GRID_AUTOSCROLL_TIMER);
  autoScrollTimer = 0;
  CPoint cursor;
  // No mouse point comes with this call, so the drop position is read from the cursor, in screen
  // coordinates for the handler and client ones for the grid.
  GetCursorPos(&cursor);
  CPoint client = cursor;
  ScreenToClient(&client);
  EndDragCell(client.x, client.y);
  if (dragHandler && dragHandler->IsDragging() && virtualRowMode) {
    const CCellID over = GetCellFromPt(client);
    const bool overDataRow = mouseMode == GRID_MOUSE_SELECT_ROW && rowDragEnabled && IsValid(over) &&
                             over.row >= fixedRowCount;
    dragHandler->EndDrag(cursor.x, cursor.y, overDataRow);
  }
}

void CGridCtrl::BeginDragCell(int x, int y) {
  const CCellID cell = GetCellFromPt(CPoint(x, y));
  if (!IsValid(cell)) return;
  const CPoint inside = GetPointInCell(cell.row, cell.col, CPoint(x, y));
  CPoint screen(x, y);
  ClientToScreen(&screen);
  // The grab point inside the cell and the starting screen position are stored before any
  // movement. Arming is not starting: `started` is what tells a real drag from a plain click.
  dragShowWnd.offsetX = inside.x;
  dragShowWnd.offsetY = inside.y;
  dragShowWnd.armed = TRUE;
  dragShowWnd.startX = dragShowWnd.lastX = screen.x;
  dragShowWnd.startY = dragShowWnd.lastY = screen.y;
  if (dragShowWnd.m_hWnd) dragShowWnd.ShowWindow(SW_HIDE);
}

BOOL CGridCtrl::DragCellMove(int x, int y) {
  // Once the drag has started, the pressed cell is drawn afresh into a memory DC on each move and
  // cut out as the drag image. Source and screen rectangles both grow by one pixel right and down,
  // so their sizes stay equal.
  if (dragShowWnd.started && IsValid(leftClickDownCell)) {
    CRect client = GetGridClientRect();
    CRect cellRect;
    if (GetCellRect(leftClickDownCell, &cellRect) && client.Width() > 0 && client.Height() > 0) {
      CClientDC dc(this);
      CMemDCLy mem(&dc, &client);
      if (CGridCellBase* cell = GetCell(leftClickDownCell.row, leftClickDownCell.col))
        cell->Draw(&mem, leftClickDownCell.row, leftClickDownCell.col, cellRect, TRUE);
      CRect screenRect = cellRect;
      ++screenRect.right;
      ++screenRect.bottom;
      ClientToScreen(&screenRect);
      dragShowWnd.SetImageRect(screenRect);
      CRect source = cellRect;
      ++source.right;
      ++source.bottom;
      dragShowWnd.SetImage(&mem, source);
      // The memory DC is not copied back onto the window: only the image is wanted.
      mem.m_pDC = nullptr;
    }
  }
  CPoint cursor(x, y), down = leftClickDownPoint;
  ClientToScreen(&cursor);
  ClientToScreen(&down);
  // The y of the press is passed instead of the current one, so the image slides only sideways
  // along the header.
  return dragShowWnd.DragMove(cursor.x, down.y);
}

void CGridCtrl::EndDragCell(int x, int y) {
  if (!dragShowWnd.armed) return;
  // Read before EndDrag, which ends the state being asked about.
  const BOOL moved = dragShowWnd.started;
  dragShowWnd.EndDrag();
  if (!moved || mouseMode != GRID_MOUSE_SELECT_COL || !columnMoveEnabled) return;
  if (leftClickDownCell.row >= fixedRowCount || !IsValid(leftClickDownCell)) return;
  const CCellID over = GetCellFromPt(CPoint(x, y));
  // A column moves only when dropped on another cell of the same header row: from (0, 2) to (0, 5)
  // calls MoveColumn(2, 5), while a drop on a data row or back on the same column does nothing.
  if (!IsValid(over) || over.row != leftClickDownCell.row || over.col == leftClickDownCell.col) return;
  MoveColumn(leftClickDownCell.col, over.col);
  if (virtualRowMode) SendToOwner(WM_GRID_COLUMNSREORDERED, 0, 0);
}
