// The grid window's own messages: paint, erase, size, timers, scrolling, system colours, font
// and cursor.
#include <algorithm>

#include "controls/XCMemDC.h"
#include "controls/grid/GridCtrl.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/SystemInfo.h"

// Messages with a case here end in TRUE, with the answer stored through `result` unless that is
// null. The rest, and the few that a helper turns down, go to CWnd::OnWndMsg. A handler that also
// needs the window's standard behaviour calls Default() itself.
BOOL CGridCtrl::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case WM_PAINT: {
      // The update region, read before painting validates it: a refresh that changed a few
      // scattered cells repaints those cells, not the box around them.
      CRgn update;
      // GetUpdateRgn fills an existing region, so an empty one is made first. A single rectangle
      // needs no extra clipping; just COMPLEXREGION takes the path below.
      const bool scattered = update.CreateRectRgn(0, 0, 0, 0) &&
                             ::GetUpdateRgn(m_hWnd, HRGN(update.m_hObject), FALSE) == COMPLEXREGION;
      CPaintDC dc(this);
      if (scattered) {
        CRect box;
        dc.GetClipBox(&box);
        CRgn boxRgn;
        boxRgn.CreateRectRgnIndirect(&box);
        update.CombineRgn(&update, &boxRgn, RGN_AND);
        dc.SelectClipRgn(&update);
      }
      if (doubleBuffer) {
        // The buffer lives in this inner scope, so it is destroyed while `dc` is still open.
        XCMemDC buffer(&dc);
        DrawGrid(&buffer);
      } else {
        DrawGrid(&dc);
      }
      break;
    }
    case WM_ERASEBKGND:
      // DrawGrid paints the background.
      answer = TRUE;
      break;
    case WM_SIZE: OnSize(UINT(wParam), LOWORD(lParam), HIWORD(lParam)); break;
    case WM_TIMER: OnTimer(UINT_PTR(wParam)); break;
    // The position in the high word has 16 bits, so it can't express a value above 65535.
    case WM_VSCROLL: OnVScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)); break;
    case WM_HSCROLL: OnHScroll(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam)); break;
    case WM_SYSCOLORCHANGE: OnSysColorChange(); break;
    case WM_SETFONT: OnSetFont(reinterpret_cast<HFONT>(wParam), BOOL(LOWORD(lParam))); break;
    case WM_GETFONT: answer = reinterpret_cast<LRESULT>(OnGetFont()); break;
    case WM_SETCURSOR: answer = OnSetCursor(LOWORD(lParam)); break;
    case WM_MOUSELEAVE: OnGridMouseLeave(); break;
    case WM_GETDLGCODE: answer = OnGetDlgCode(reinterpret_cast<const MSG*>(lParam)); break;
    case WM_KEYDOWN:
      // Space held down ticks its row once: its repeats tell the owner nothing more.
      if (!(wParam == VK_SPACE && spaceTellsOwner && (lParam & kKeyPreviousState))) OnKeyDown(UINT(wParam));
      break;
    case WM_SYSKEYDOWN:
      // A key the grid has no use for must reach the base class, or Alt combinations such as the
      // one for the system menu would stop working.
      if (!RunMenuKey(UINT(wParam))) return CWnd::OnWndMsg(msg, wParam, lParam, result);
      break;
    case WM_SETFOCUS: OnSetFocus(); break;
    case WM_KILLFOCUS: OnKillFocus(); break;
    case WM_CHAR: OnChar(UINT(wParam)); break;
    case WM_IME_CHAR: OnImeChar(UINT(wParam)); break;
    case WM_MOUSEWHEEL: OnMouseWheel(GET_WHEEL_DELTA_WPARAM(wParam)); break;
    // The coordinates are read as signed values: with the mouse captured they can be negative, and
    // LOWORD would turn -1 into 65535.
    case WM_MOUSEMOVE: OnMouseMove(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); break;
    case WM_LBUTTONDOWN: OnLButtonDown(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); break;
    case WM_LBUTTONUP: OnLButtonUp(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); break;
    case WM_RBUTTONDOWN: OnRButtonDown(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); break;
    case WM_RBUTTONUP: OnRButtonUp(UINT(wParam), CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))); break;
    case WM_CAPTURECHANGED: OnCaptureChanged(reinterpret_cast<HWND>(lParam)); break;
    case WM_COMMAND:
      // A zero lParam means the command came from a menu or an accelerator. Commands from child
      // controls carry their window handle and go on to the base class.
      if (lParam == 0 && RunCommand(LOWORD(wParam))) break;
      return CWnd::OnWndMsg(msg, wParam, lParam, result);
    default: return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

// The parent is told of the new size before the scroll bars are worked out, so whatever it changes
// in reply is already taken into account.
void CGridCtrl::OnSize(UINT, int, int) {
  // Resizing from inside the handler (an owner answering 0x369) does not start it again.
  if (inSize) return;
  inSize = TRUE;
  StopEditing();
  Default();
  if (virtualRowMode)
    if (HWND parent = ::GetParent(m_hWnd)) ::SendMessageW(parent, WM_GRID_RESIZING, WPARAM(GetDlgCtrlID()), 0);
  ResetScrollBars();
  PlaceScrollBar();
  if (virtualRowMode) {
    // Setting a timer that is already running restarts its countdown, so a drag that sends many
    // sizes ends in one request once it pauses.
    const CCellRange visible = GetVisibleNonFixedCellRange();
    if (visible.IsValid() && visible.minRow != 0) SetTimer(GRID_RESIZE_REQUEST_TIMER, GRID_RESIZE_REQUEST_DELAY);
  }
  // This must be reached on each path after the flag was set: an early return in between would
  // leave the grid ignoring later resizes.
  inSize = FALSE;
}

void CGridCtrl::OnTimer(UINT_PTR id) {
  switch (id) {
    case GRID_FLASH_TIMER: ClearFlashes(); break;
    case GRID_SCROLL_REQUEST_TIMER:
    case GRID_RESIZE_REQUEST_TIMER:
      // One-shot: only the last of a burst of scrolls or resizes asks for rows.
      KillTimer(id);
      // As many data rows are asked for as there are rows below the fixed ones, starting at
      // `firstDataRow`.
      RequestVisibleRows(firstDataRow, rowCount - fixedRowCount);
      break;
    case GRID_AUTOSCROLL_TIMER: AutoScroll(); break;
    default: Default(); break;
  }
}

// The flash column is the first whose header cell carries data 1; its flashing cells stop.
void CGridCtrl::ClearFlashes() {
  // -1 stands for "not found yet" and also ends the loop at the first match.
  int column = -1;
  for (int col = 0; col < columnCount && column < 0; ++col) {
    CGridCellBase* header = GetCell(headerRow, col);
    if (header && header->GetData() == 1) column = col;
  }
  if (column < 0) return;
  for (int row = fixedRowCount; row < rowCount; ++row) {
    CGridCellBase* cell = GetCell(row, column);
    if (!cell || !cell->IsFlashing()) continue;
    cell->SetFlash(FALSE);
    CRect rect;
    // A cell scrolled off above or to the left has no rectangle. Its flash is stopped all the
    // same; there is just nothing to invalidate.
    if (GetCellRect(row, column, &rect)) {
      ++rect.right;
      ++rect.bottom;
      InvalidateGridRect(&rect, TRUE);
    }
  }
}

// While the mouse selects outside the client area the grid moves the focus that way and
// stretches the selection to the cell at the edge.
void CGridCtrl::AutoScroll() {
  CPoint point;
  if (!GetCursorPos(&point)) return;
  ScreenToClient(&point);
  const CRect client = GetGridClientRect();
  const int fixedRowHeight = GetFixedRowHeight();
  const int fixedColWidth = GetFixedColumnWidth();
  // With selection disabled the key messages below are still sent, and just the stretching is left
  // out.
  auto extend = [this](int x, int y) {
    if (selectionEnabled) SelectByMouseMode(GetCellFromPt(CPoint(x, y)));
  };
  // The cursor is pulled back to the client edge so that the hit test can find a cell. In a client
  // area 400 wide and 300 high, a cursor at (120, 350) sends VK_DOWN and then extends to the cell
  // at (120, 300).
  const int x = std::clamp<int>(point.x, client.left, client.right);
  const int y = std::clamp<int>(point.y, client.top, client.bottom);
  if (point.y > client.bottom) {
    // SendMessage runs the key handler to its end before `extend` looks up the cell, so the lookup
    // uses the scroll position the key left behind. A posted key would come too late.
    SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    extend(x, client.bottom);
  } else if (point.y < fixedRowHeight) {
    SendMessage(WM_KEYDOWN, VK_UP, 0);
    // One pixel below the fixed rows lies in the first scrolling row: with 20 pixels of fixed rows
    // the point tested is y = 21.
    extend(x, fixedRowHeight + 1);
  }
  // A separate test, not an `else`, so a cursor beyond a corner moves the focus both ways in one
  // tick.
  if (point.x > client.right) {
    SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    extend(client.right, y);
  } else if (point.x < fixedColWidth) {
    SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    extend(fixedColWidth + 1, y);
  }
}

// Colours the grid took from the system follow it; colours an owner chose stay.
void CGridCtrl::OnSysColorChange() {
  Default();
  const COLORREF windowText = GetSysColor(COLOR_WINDOWTEXT);
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW);
  for (CGridDefaultCell* def : {&defaultCell, &fixedColumnDefault, &fixedRowDefault, &fixedCornerDefault}) {
    const bool plain = def == &defaultCell;
    // A colour equal to the remembered system colour counts as taken from the system. An owner's
    // colour that happens to match it therefore follows the system too.
    if (def->GetTextClr() == sysWindowText) def->SetTextClr(windowText);
    if (def->GetBackClr() == (plain ? sysWindow : sys3DFace)) def->SetBackClr(plain ? window : face);
  }
  if (gridBkColour == sysShadow) gridBkColour = shadow;
  // The remembered colours are replaced last, because the comparisons above need the old ones.
  sysWindowText = windowText;
  sysWindow = window;
  sys3DFace = face;
  sysShadow = shadow;
}

void CGridCtrl::OnSetFont(HFONT font, BOOL) {
  Default();
  LOGFONTW lf;
  // Only the font's description is copied, so the caller keeps ownership of the handle. A null
  // handle, or one GetObject can't read, leaves the fonts as they were.
  if (!font || !::GetObject(font, sizeof(lf), &lf)) return;
  for (CGridDefaultCell* def : {&defaultCell, &fixedColumnDefault, &fixedRowDefault, &fixedCornerDefault})
    def->SetFont(&lf);
  ResetScrollBars();
  if (allowDraw) InvalidateGridRect(nullptr, TRUE);
}

// The handle still belongs to the default cell's font object, so the caller must not delete it.
// Null is the answer WM_GETFONT defines for the system font.
HFONT CGridCtrl::OnGetFont() const {
  std::shared_ptr<CFont> font = defaultCell.GetFontObject();
  return font ? HFONT(font->m_hObject) : nullptr;
}

// The order of the tests sets the priority: borders and scroll bars go to the standard handling,
// then a divider under the mouse wins over the cell, and the arrow is what remains.
BOOL CGridCtrl::OnSetCursor(UINT hitTest) {
  if (int(hitTest) != HTCLIENT) return BOOL(Default());
  if (mouseMode == GRID_MOUSE_OVER_ROW_DIVIDE) {
    SetCursor(LoadCursor(nullptr, IDC_SIZENS));
    return TRUE;
  }
  if (mouseMode == GRID_MOUSE_OVER_COL_DIVIDE) {
    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
    return TRUE;
  }
  // In virtual mode GetCell would ask the owner for the cell's whole contents on each mouse
  // movement, just to choose a cursor.
  if (!virtualMode) {
    CPoint point;
    GetCursorPos(&point);
    ScreenToClient(&point);
    const CCellID id = GetCellFromPt(point);
    if (IsValid(id))
      if (CGridCellBase* cell = GetCell(id.row, id.col)) return cell->OnSetCursor();
  }
  SetCursor(LoadCursor(nullptr, IDC_ARROW));
  return TRUE;
}
