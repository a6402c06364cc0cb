// CGridCtrl: the program's spreadsheet-like grid window: fixed header rows, sized rows and
// columns, a focus cell and a selection. The quote board and the trade panels show rows in it.
#pragma once

#include <memory>

#include "controls/grid/DragShowWnd.h"
#include "controls/grid/GridModel.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/ScrollBar.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "platform/win/qt/Wnd.h"

// The window class and style of every grid.
inline constexpr const WCHAR* GRIDCTRL_CLASSNAME = u"MFCGridCtrl";
constexpr DWORD GRID_WINDOW_STYLE = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;
// The grid's vertical scroll bar control.
constexpr UINT GRID_VSCROLLBAR_ID = 5678;
// Timers: clearing the flash marks, the row request after a scroll and after a resize.
constexpr UINT_PTR GRID_FLASH_TIMER = 123;
constexpr UINT GRID_FLASH_PERIOD = 2000;
constexpr UINT_PTR GRID_SCROLL_REQUEST_TIMER = 124;
constexpr UINT_PTR GRID_RESIZE_REQUEST_TIMER = 125;
// The drag preview's opacity (of 255).
constexpr BYTE GRID_DRAG_ALPHA = 178;

class CGridCtrl : public CWnd, public CGridModel {
 public:
  // Always starts empty; the four counts are accepted and ignored.
  CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
  ~CGridCtrl() override;

  // Creates the child window, its vertical scroll bar and the drag preview, sizes every row and
  // column to the default cell and starts the flash timer. FALSE when the window or the
  // arrays cannot be made.
  virtual BOOL Create(const RECT& rect, CWnd* parent, UINT id);

  void InvalidateGridRect(const RECT* rect, BOOL erase) override;

  // ---- Rows in view (GridCtrlRows.cpp).
  // Virtual-row mode: scrolls so that data row `row` shows (beyond the data: row 1), focuses and
  // selects it; a new first data row is posted to the parent (WM_USER+1, 1) and requested later.
  void ScrollRowIntoView(int row);
  // Scrolls line by line until the cell shows; the keyboard focus stays where it was.
  void EnsureVisible(int row, int col);
  void EnsureVisible(const CCellID& cell) { EnsureVisible(cell.row, cell.col); }
  // The client-area band of the first selected row; empty without a selection in view.
  CRect GetSelectedRowRect() const;

  // ---- Cell tips (GridCtrlTips.cpp).
  // Shows `text` as the tip of `rect`, making the tip control on first use.
  void ShowCellTip(const WCHAR* text, const RECT& rect, int delay);
  // Relays input to the tip control while the cell under the cursor has a tip.
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  CToolTipCtrl toolTip;
  CDragShowWnd dragShowWnd;
  std::unique_ptr<CScrollBar> vertScrollBar;
  CFont printerFont;

 protected:
  CRect GetGridClientRect() const override;
  int GetVertScrollPos() const override;
  int GetOwnHorzScrollPos() const override;
  HWND GetGridHwnd() const override { return m_hWnd; }
  HWND GetOwnerHwnd() const override;
  UINT GetGridCtrlId() const override { return m_hWnd ? UINT(GetDlgCtrlID()) : 0; }
  BOOL IsGridShown() const override;

  // The mouse left the window: the last hovered button cell goes back to normal.
  void OnGridMouseLeave();

 private:
  // Registers "MFCGridCtrl" once per run; FALSE when it cannot be registered.
  static BOOL RegisterWindowClass();
};
