// CGridCtrl: the keyboard. Keys move the focus and the selection; in virtual-row mode the
// window of data rows scrolls at the edges instead. Characters open the in-place editor; the Menu
// key and Shift+F10 ask the owner for the focused row's menu.
#include "controls/grid/GridCtrl.h"
#include "platform/win/qt/Keyboard.h"

namespace {

bool Held(int vk) { return GetKeyState(vk) < 0; }

}  // namespace

UINT CGridCtrl::OnGetDlgCode(const MSG* msg) const {
  UINT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
  if (handleTabKey && !Held(VK_CONTROL)) code |= DLGC_WANTTAB;
  // Return on a cell that can be edited opens its editor, in a dialog as elsewhere: the dialog's
  // default button never takes it (it would act on what the cell shows, unreviewed).
  if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && !virtualRowMode && IsValid(focusCell) &&
      IsCellEditable(focusCell.row, focusCell.col))
    code |= DLGC_WANTMESSAGE;
  return code;
}

void CGridCtrl::OnChar(UINT ch) {
  if (ch == VK_SPACE && spaceTellsOwner) return;  // the key went to the owner
  // The focus cell needs no check, as StartCellEdit refuses an invalid one. The Ctrl test keeps
  // shortcut characters from opening an editor.
  if (!Held(VK_CONTROL) && mouseMode == GRID_MOUSE_NOTHING && ch != VK_ESCAPE && !(ch == VK_TAB && handleTabKey))
    StartCellEdit(focusCell.row, focusCell.col, CPoint(-1, -1), ch);
  Default();
}

// Unlike OnChar this does not call Default: the system answers WM_IME_CHAR with a WM_CHAR, which
// would bring the same character in again.
void CGridCtrl::OnImeChar(UINT ch) {
  if (!Held(VK_CONTROL) && mouseMode == GRID_MOUSE_NOTHING && ch != VK_ESCAPE)
    StartCellEdit(focusCell.row, focusCell.col, CPoint(-1, -1), ch);
}

// Ctrl and Shift commands that run before any move; TRUE when the key is done with.
bool CGridCtrl::RunKeyCommands(UINT key) {
  // A Ctrl command still ends in false, so the caller's switch sees the key too: Ctrl+C goes on to
  // Default there, and Ctrl+Home passes through here to become a move.
  if (Held(VK_CONTROL)) {
    switch (key) {
      case VK_INSERT:
      case 'C': CopyToClipboard(); break;
      case 'A': SelectAllCells(); break;
      case 'V': PasteFromClipboard(); break;
      case 'X': CutToClipboard(); break;
      case VK_ADD:
        AutoSizeColumns();
        InvalidateGridRect(nullptr, TRUE);
        break;
      default: break;
    }
  }
  if (Held(VK_SHIFT) && key == VK_INSERT) {
    PasteFromClipboard();
    Default();
    return true;
  }
  return false;
}

// Searches from the row after `from` up to and including `limit`, skipping rows of height 0; -1
// means none is left. With rows 3 and 4 hidden, from 2 with step +1 gives 5. A step of 0 would
// never advance.
int CGridCtrl::NextShownRow(int from, int step, int limit) const {
  for (int r = from + step; step > 0 ? r <= limit : r >= limit; r += step)
    if (GetRowHeight(r) > 0) return r;
  return -1;
}

int CGridCtrl::NextShownColumn(int from, int step, int limit) const {
  for (int c = from + step; step > 0 ? c <= limit : c >= limit; c += step)
    if (GetColumnWidth(c) > 0) return c;
  return -1;
}

// Tab and Shift+Tab: the next (previous) shown cell, wrapping at the row's end. `wrapped` tells
// whether it went to another row.
CCellID CGridCtrl::TabTarget(bool back, bool* wrapped) const {
  *wrapped = false;
  const int r = focusCell.row, c = focusCell.col;
  if (!back) {
    int col = NextShownColumn(c, +1, columnCount - 1);
    if (col >= 0) return CCellID(r, col);
    // The row is used up. With one fixed column and columns 1 to 4 shown, Tab on (3, 4) goes to
    // (4, 1), and Shift+Tab there comes back.
    int row = NextShownRow(r, +1, rowCount - 1);
    int first = NextShownColumn(fixedColumnCount - 1, +1, columnCount - 1);
    if (row < 0 || first < 0) return focusCell;
    *wrapped = true;
    return CCellID(row, first);
  }
  int col = NextShownColumn(c, -1, fixedColumnCount);
  if (col >= 0) return CCellID(r, col);
  int row = NextShownRow(r, -1, fixedRowCount);
  int last = NextShownColumn(columnCount, -1, fixedColumnCount);
  if (row < 0 || last < 0) return focusCell;
  *wrapped = true;
  return CCellID(row, last);
}

// Moves the focus and, outside a mouse selection, the selection to `target` as a key does.
void CGridCtrl::SelectByKey(const CCellID& target, UINT key, bool focusFirst) {
  if (mouseMode != GRID_MOUSE_NOTHING) return;
  previousSelection.clear();
  // The key borrows the mouse's selection mode for the call to SelectByMouseMode. It must be reset
  // at the end, or later keys would be taken for keys pressed during a mouse selection.
  mouseMode = listMode ? GRID_MOUSE_SELECT_ROW : GRID_MOUSE_SELECT_CELLS;
  // The start cell anchors a range: Shift+Down from row 2 to row 3 leaves it at 2, so the range
  // grows. Shift+Tab is a plain move back and resets it.
  if (!Held(VK_SHIFT) || key == VK_TAB) selectionStartCell = target;
  if (focusFirst) SetFocusCell(target);
  NotifyOwner(GVN_SELCHANGING, target.row, target.col);
  SelectByMouseMode(target);
  NotifyOwner(GVN_SELCHANGED, target.row, target.col);
  mouseMode = GRID_MOUSE_NOTHING;
}

BOOL CGridCtrl::FocusEntryCell() {
  const int row = NextShownRow(fixedRowCount - 1, +1, rowCount - 1);
  const bool entryShown = keyEntryColumn >= fixedColumnCount && keyEntryColumn < columnCount && GetColumnWidth(keyEntryColumn) > 0;
  const int col = entryShown ? keyEntryColumn : NextShownColumn(fixedColumnCount - 1, +1, columnCount - 1);
  if (row < 0 || col < 0 || mouseMode != GRID_MOUSE_NOTHING) return FALSE;
  const CCellID target(row, col);
  // VK_TAB makes SelectByKey start the range afresh even with Shift down, as when Shift+Tab
  // brought the keyboard here.
  SelectByKey(target, VK_TAB, true);
  EnsureVisible(target);
  return TRUE;
}

bool CGridCtrl::RunLeadingKeys(UINT key) {
  if (key == VK_TAB && tabLeavesGrid && !Held(VK_CONTROL)) {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_NEXTDLGCTL, Held(VK_SHIFT) ? 1 : 0, 0);
    return true;
  }
  // The key counts as used even with no data row focused; OnChar drops the character that follows,
  // so no editor opens.
  if (key == VK_SPACE && spaceTellsOwner && !Held(VK_CONTROL)) {
    if (IsValid(focusCell) && focusCell.row >= fixedRowCount) NotifyOwner(GVN_ROWSPACE, focusCell.row, focusCell.col);
    return true;
  }
  return false;
}

bool CGridCtrl::RunMenuKey(UINT key) {
  const bool shiftF10 = key == VK_F10 && Held(VK_SHIFT) && !Held(VK_CONTROL) && !Held(VK_MENU);
  if (key != VK_APPS && !shiftF10) return false;
  if (mouseMode != GRID_MOUSE_NOTHING) return true;
  StopEditing();
  const bool onRow = IsValid(focusCell) && focusCell.row >= fixedRowCount;
  if (onRow) EnsureVisible(focusCell);
  // Set only around the notice: an owner that calls GetRowMenuPoint while handling it gets a point
  // at the focused cell, and one that calls later gets the mouse position.
  menuByKeys = true;
  NotifyOwner(GVN_RCLICK, onRow ? focusCell.row : -1, onRow ? focusCell.col : -1);
  menuByKeys = false;
  return true;
}

CPoint CGridCtrl::GetRowMenuPoint() const {
  CPoint at;
  if (!menuByKeys) {
    ::GetCursorPos(&at);
    return at;
  }
  CRect cell;
  if (IsValid(focusCell) && focusCell.row >= fixedRowCount && GetCellRect(focusCell, &cell))
    at = CPoint(cell.left, cell.bottom + 1);
  ::ClientToScreen(m_hWnd, &at);
  return at;
}

void CGridCtrl::OnSetFocus() {
  Default();
  // The keyboard arriving (Tab) starts on the entry cell; a press picks its own.
  if (keyEntryColumn >= 0 && !virtualRowMode && !leftButtonDown && !IsValid(focusCell)) FocusEntryCell();
  InvalidateFocusCell();
}

void CGridCtrl::OnKillFocus() {
  Default();
  InvalidateFocusCell();
}

void CGridCtrl::InvalidateFocusCell() {
  CRect rect;
  if (!IsValid(focusCell) || !GetCellRect(focusCell, &rect)) return;
  // A rectangle leaves out its right and bottom edges, so a cell from 10 to 50 is invalidated as
  // 10 to 51 to take in the line at 50.
  CRect area(rect.left, rect.top, rect.right + 1, rect.bottom + 1);
  InvalidateGridRect(&area, TRUE);
}

// A move is worked out in `next` first; selection and focus follow, then the scrolling that brings
// the cell into view. Menu and leading keys come before the mode and focus tests, so they also
// work in virtual-row mode and with no cell focused.
void CGridCtrl::OnKeyDown(UINT key) {
  if (RunMenuKey(key) || RunLeadingKeys(key)) return;
  if (virtualRowMode) {
    OnVirtualRowKeyDown(key);
    return;
  }
  if (!IsValid(focusCell)) {
    // With no cell focused the first move goes to the entry cell.
    const bool move = key == VK_DOWN || key == VK_UP || key == VK_LEFT || key == VK_RIGHT || key == VK_HOME ||
                      key == VK_END || key == VK_NEXT || key == VK_PRIOR;
    if (!(move && keyEntryColumn >= 0 && FocusEntryCell())) Default();
    return;
  }
  if (RunKeyCommands(key)) return;
  const bool ctrl = Held(VK_CONTROL), shift = Held(VK_SHIFT);
  const int r = focusCell.row, c = focusCell.col;
  CCellID next = focusCell;
  bool wrapped = false, vScrolled = false, hScrolled = false;
  switch (key) {
    case VK_DELETE:
      ClearSelectedText();
      return;
    case VK_F2:
      StartCellEdit(r, c, CPoint(-1, -1), 1);
      return;
    case VK_DOWN:
      if (int row = NextShownRow(r, +1, rowCount - 1); row >= 0) next.row = row;
      break;
    case VK_UP:
      if (int row = NextShownRow(r, -1, fixedRowCount); row >= 0) next.row = row;
      break;
    case VK_RIGHT:
      if (int col = NextShownColumn(c, +1, columnCount - 1); col >= 0) next.col = col;
      break;
    case VK_LEFT:
      if (int col = NextShownColumn(c, -1, fixedColumnCount); col >= 0) next.col = col;
      break;
    case VK_TAB:
      next = TabTarget(shift, &wrapped);
      if (!wrapped) Default();
      break;
    case VK_NEXT:
    case VK_PRIOR: {
      const int before = GetTopLeftNonFixedCell(TRUE).row;
      SendMessage(WM_VSCROLL, key == VK_NEXT ? SB_PAGEDOWN : SB_PAGEUP, 0);
      vScrolled = true;
      const int moved = GetTopLeftNonFixedCell(TRUE).row - before;
      // The focus moves as far as the top row did: from row 12, with the top going from 5 to 15,
      // to row 22, or to the last row if that comes first. If the top did not move, the focus goes
      // to the last row.
      if (key == VK_NEXT) next.row = moved > 0 ? std::min(r + moved, rowCount - 1) : rowCount - 1;
      else next.row = moved < 0 ? std::max(r + moved, fixedRowCount) : fixedRowCount;
      break;
    }
    case VK_HOME:
      if (ctrl) {
        SendMessage(WM_VSCROLL, SB_TOP, 0);
        vScrolled = true;
        next.row = fixedRowCount;
      }
      SendMessage(WM_HSCROLL, SB_LEFT, 0);
      hScrolled = true;
      if (int col = NextShownColumn(fixedColumnCount - 1, +1, columnCount - 1); col >= 0) next.col = col;
      if (GetRowHeight(next.row) <= 0)
        if (int row = NextShownRow(next.row, +1, rowCount - 1); row >= 0) next.row = row;
      break;
    case VK_END:
      if (ctrl) {
        SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
        vScrolled = true;
        next.row = rowCount - 1;
      }
      SendMessage(WM_HSCROLL, SB_RIGHT, 0);
      hScrolled = true;
      {
        int col = columnCount - 1;
        while (col > fixedColumnCount + 1 && GetColumnWidth(col) <= 0) --col;
        next.col = col;
      }
      if (GetRowHeight(next.row) <= 0)
        if (int row = NextShownRow(next.row, -1, fixedRowCount); row >= 0) next.row = row;
      break;
    default:
      Default();
      return;
  }
  if (next == focusCell) return;

  SelectByKey(next, key, true);
  // SelectByKey does nothing during a mouse selection, so in that case the focus moves here.
  SetFocusCell(next);
  if (!IsCellFullyVisible(next.row, next.col)) {
    switch (key) {
      case VK_DOWN: SendMessage(WM_VSCROLL, SB_LINEDOWN, 0), vScrolled = true; break;
      case VK_UP: SendMessage(WM_VSCROLL, SB_LINEUP, 0), vScrolled = true; break;
      case VK_RIGHT: SendMessage(WM_HSCROLL, SB_LINERIGHT, 0), hScrolled = true; break;
      case VK_LEFT: SendMessage(WM_HSCROLL, SB_LINELEFT, 0), hScrolled = true; break;
      case VK_TAB:
        if (wrapped) {
          SendMessage(WM_VSCROLL, shift ? SB_LINEUP : SB_LINEDOWN, 0);
          vScrolled = true;
          // A wrap lands at the other end of a row, so the position jumps to 0 for Tab and to
          // hScrollMax for Shift+Tab.
          SetScrollPos(SB_HORZ, shift ? hScrollMax : 0);
          hScrolled = true;
        }
        break;
      default: break;
    }
    EnsureVisible(next);
    InvalidateGridRect(nullptr, TRUE);
  }
  EnsureVisible(next);
  if (hScrolled) SendMessage(WM_HSCROLL, SB_ENDSCROLL, 0);
  if (vScrolled) SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
}

// The grid rows are a window on the data: row r shows data row firstDataRow + r - fixedRowCount. A
// move inside it changes the focus cell; a move past its edge holds the focus at the edge and
// scrolls the data.
void CGridCtrl::OnVirtualRowKeyDown(UINT key) {
  if (!IsValid(focusCell)) {
    Default();
    if (key == VK_UP || key == VK_DOWN) SelectRow(fixedRowCount);
    return;
  }
  if (RunKeyCommands(key)) return;
  const bool shift = Held(VK_SHIFT);
  const int r = focusCell.row, c = focusCell.col;
  CCellID next = focusCell;
  bool wrapped = false, vScrolled = false, hScrolled = false;
  switch (key) {
    case VK_DELETE:
      ClearSelectedText();
      return;
    case VK_F2:
      StartCellEdit(r, c, CPoint(-1, -1), 1);
      return;
    // With one fixed row and firstDataRow 11, grid row 5 shows data row 15. The test is then 16 <
    // 1 + virtualRowTotal: true for 16 data rows, false for 15.
    case VK_DOWN:
      // firstDataRow counts from 1: there is data below when the next data row exists.
      if (firstDataRow - 1 + r + 1 < fixedRowCount + virtualRowTotal) next.row = r + 1;
      break;
    case VK_UP:
      // The second branch yields a fixed row on purpose: it marks a move past the top edge, which
      // the clamp below turns into a scroll.
      if (r - 1 >= fixedRowCount) next.row = r - 1;
      else if (r - 1 == fixedRowCount - 1 && firstDataRow != 1) next.row = r - 1;
      break;
    case VK_RIGHT:
      if (int col = NextShownColumn(c, +1, columnCount - 1); col >= 0) next.col = col;
      break;
    case VK_LEFT:
      if (int col = NextShownColumn(c, -1, fixedColumnCount); col >= 0) next.col = col;
      break;
    case VK_TAB:
      next = TabTarget(shift, &wrapped);
      if (!wrapped) Default();
      break;
    case VK_NEXT:
    case VK_PRIOR:
      // The top-left row never moves in this mode: a page goes to the edge row.
      SendMessage(WM_VSCROLL, key == VK_NEXT ? SB_PAGEDOWN : SB_PAGEUP, 0);
      vScrolled = true;
      // The last row may lie beyond the last fitting one; the clamp below corrects that. The
      // scroll switch has no case for page keys, so the page is not scrolled twice.
      next.row = key == VK_NEXT ? rowCount - 1 : fixedRowCount;
      break;
    case VK_HOME:
      SendMessage(WM_HSCROLL, SB_LEFT, 0);
      hScrolled = true;
      if (int col = NextShownColumn(fixedColumnCount - 1, +1, columnCount - 1); col >= 0) next.col = col;
      break;
    case VK_END: {
      SendMessage(WM_HSCROLL, SB_RIGHT, 0);
      hScrolled = true;
      int col = columnCount - 1;
      while (col > fixedColumnCount + 1 && GetColumnWidth(col) <= 0) --col;
      next.col = col;
      break;
    }
    default:
      Default();
      return;
  }

  const int last = GetLastFittingRow();
  bool scroll = false;
  if (next.row > last) {
    // With one fixed row, firstDataRow 90, `last` 10 and 100 data rows, row 11 shows data row 100,
    // the final one, and may take the focus. Otherwise the focus stays on `last`.
    next.row = firstDataRow + last == virtualRowTotal ? last + 1 : last;
    scroll = true;
  } else if (next.row < fixedRowCount) {
    next.row = fixedRowCount;
    // firstDataRow is 0 until the first scroll, with data row 1 already on top. Up then has
    // nothing to scroll to and ends at the next test.
    scroll = firstDataRow > 0;
  }
  // At an edge the clamp can bring `next` back to the focus cell while the data must still move,
  // so equality alone does not end the key.
  if (next == focusCell && !scroll) return;

  // The focus is set only after the scroll messages, so it ends on `next` whatever they do to it.
  SelectByKey(next, key, false);
  if (scroll) {
    switch (key) {
      case VK_DOWN: SendMessage(WM_VSCROLL, SB_LINEDOWN, 0), vScrolled = true; break;
      case VK_UP: SendMessage(WM_VSCROLL, SB_LINEUP, 0), vScrolled = true; break;
      case VK_RIGHT: SendMessage(WM_HSCROLL, SB_LINERIGHT, 0), hScrolled = true; break;
      case VK_LEFT: SendMessage(WM_HSCROLL, SB_LINELEFT, 0), hScrolled = true; break;
      case VK_TAB:
        if (wrapped) {
          SendMessage(WM_VSCROLL, shift ? SB_LINEUP : SB_LINEDOWN, 0);
          vScrolled = true;
          SetScrollPos(SB_HORZ, shift ? hScrollMax : 0);
          hScrolled = true;
        }
        break;
      default: break;
    }
    InvalidateGridRect(nullptr, TRUE);
  }
  SetFocusCell(next);
  if (hScrolled) SendMessage(WM_HSCROLL, SB_ENDSCROLL, 0);
  if (vScrolled) SendMessage(WM_VSCROLL, SB_ENDSCROLL, 0);
}
