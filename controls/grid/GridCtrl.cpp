/*
 * Sets up and tears down the grid's window and answers the model's questions about it. The
 * constructor only links the default cells and reads the wheel setting; Create then makes the
 * window, sizes the per-row and per-column arrays, and adds the scroll bar, flash timer, drag
 * preview and probe source, in that order. The small accessors at the end return zero, null or an
 * empty rectangle while there is no window, so they can be called before Create.
 */
#include "controls/grid/GridCtrl.h"

#include <new>

#include "controls/ShowMessageBox.h"
#include "platform/win/qt/Clipboard.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/UiProbe.h"

CGridCtrl::CGridCtrl(int, int, int, int) {
  for (CGridDefaultCell* def : {&defaultCell, &fixedColumnDefault, &fixedRowDefault, &fixedCornerDefault})
    def->SetGrid(this);
  UINT lines = 0;
  // Three lines stand in when the setting cannot be read or is 0.
  wheelScrollLines = SystemParametersInfo(SPI_GETWHEELSCROLLLINES, 0, &lines, 0) && lines ? int(lines) : 3;
}

CGridCtrl::~CGridCtrl() {
  // Set before anything is deleted, so code reached from the steps below can already see it.
  destroying = 1;
  DeleteAllItems();
  // The window goes while this object is still a whole CGridCtrl: messages sent during destruction
  // still find its members and its overrides.
  if (m_hWnd) DestroyWindow();
  // A copy this grid put on the clipboard keeps its text once the grid is gone.
  OleFlushClipboard();
  vertScrollBar.reset();
  rowRequest.reset();
  if (dragShowWnd.m_hWnd) dragShowWnd.DestroyWindow();
  rowOrder.clear();
}

BOOL CGridCtrl::RegisterWindowClass() {
  WNDCLASSW wc;
  // The class is shared by all grids, so finding it already registered counts as success.
  if (GetClassInfoW(nullptr, GRIDCTRL_CLASSNAME, &wc)) return TRUE;
  wc = WNDCLASSW{};
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &DefWindowProcW;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // Win32 takes a system colour index plus one in place of a brush handle.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(std::intptr_t(COLOR_BTNFACE + 1));
  wc.lpszClassName = GRIDCTRL_CLASSNAME;
  return RegisterClassW(&wc) != 0;
}

BOOL CGridCtrl::Create(const RECT& rect, CWnd* parent, UINT id) {
  if (!RegisterWindowClass()) return FALSE;
  // Messages sent while the window is being created are handled before the arrays are sized and
  // while vertScrollBar is still null.
  if (!CWnd::Create(GRIDCTRL_CLASSNAME, nullptr, GRID_WINDOW_STYLE, rect, parent, id)) return FALSE;
  try {
    rowHeights.resize(std::size_t(rowCount));
    rowData.resize(std::size_t(rowCount));
    columnWidths.resize(std::size_t(columnCount));
    columnResizable.resize(std::size_t(columnCount));
    columnData.resize(std::size_t(columnCount));
  } catch (const std::bad_alloc&) {
    ReportOutOfMemory();
    // The window already exists at this point; it stays until it is destroyed, at the latest by
    // the destructor.
    return FALSE;
  }
  for (int r = 0; r < rowCount; ++r) {
    rowHeights[std::size_t(r)] = defaultCell.GetDefaultHeight();
    rowData[std::size_t(r)] = 1;
  }
  for (int c = 0; c < columnCount; ++c) {
    columnWidths[std::size_t(OrderedColumn(c))] = defaultCell.GetDefaultWidth();
    columnResizable[std::size_t(c)] = 1;
    columnData[std::size_t(c)] = GRID_SORT_TEXT;
  }

  vertScrollBar = std::make_unique<CScrollBar>();
  // Starts with an empty rectangle; PlaceScrollBar gives it its position.
  vertScrollBar->Create(WS_CHILD | WS_VISIBLE | SBS_VERT, CRect(0, 0, 0, 0), this, GRID_VSCROLLBAR_ID);

  SetTimer(GRID_FLASH_TIMER, GRID_FLASH_PERIOD);

  dragShowWnd.Create(this);
  // The cells on view, for a driver outside the program: "cell:<row>,<column>" with the cell's
  // text, "head:<column>:<column data>" for the header row's cells, and "key-cell:<row>,<column>"
  // for the focused cell while the grid holds the keys.
  CUiProbe::SetSpotSource(m_hWnd, [this] {
    // Built anew on each call through the captured grid, so the spots follow scrolling and edits.
    std::vector<UiProbeSpot> spots;
    CRect client;
    GetClientRect(&client);
    for (int r = 0; r < rowCount; ++r) {
      for (int c = 0; c < columnCount; ++c) {
        RECT rc{};
        // A cell partly in view counts, one that merely touches the edge does not: in a client
        // area 300 wide, a cell from 290 to 350 is listed and one starting at 300 is skipped.
        if (!GetCellRect(r, c, &rc) || rc.right <= client.left || rc.left >= client.right || rc.bottom <= client.top ||
            rc.top >= client.bottom)
          continue;
        spots.push_back({"cell:" + std::to_string(r) + "," + std::to_string(c), rc, GetItemText(r, c)});
        if (focusCell == CCellID(r, c) && ::GetFocus() == m_hWnd)
          spots.push_back({"key-cell:" + std::to_string(r) + "," + std::to_string(c), rc, GetItemText(r, c)});
        if (r == headerRow)
          if (const CGridCellBase* head = GetCell(r, c))
            spots.push_back({"head:" + std::to_string(c) + ":" + std::to_string(head->GetData()), rc, CString()});
      }
    }
    return spots;
  });
  return TRUE;
}

CRect CGridCtrl::GetGridClientRect() const {
  CRect rc(0, 0, 0, 0);
  if (m_hWnd) GetClientRect(&rc);
  return rc;
}

// The window's own vertical information and the scroll bar always carry the same position.
int CGridCtrl::GetVertScrollPos() const { return m_hWnd ? GetScrollPos(SB_VERT) : 0; }

int CGridCtrl::GetOwnHorzScrollPos() const { return m_hWnd ? GetScrollPos(SB_HORZ) : 0; }

HWND CGridCtrl::GetOwnerHwnd() const {
  if (!m_hWnd) return nullptr;
  // A child window has no owner window, so a grid made with WS_CHILD falls through to its parent.
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  return owner ? owner : ::GetParent(m_hWnd);
}

BOOL CGridCtrl::IsGridShown() const { return m_hWnd && IsWindowVisible(); }

void CGridCtrl::InvalidateGridRect(const RECT* rect, BOOL erase) {
  // A null rectangle invalidates the whole client area.
  if (m_hWnd) InvalidateRect(rect, erase);
}
