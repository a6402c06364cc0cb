// CGridCtrl: the program's spreadsheet-like grid window: fixed header rows, sized rows and
// columns, a focus cell and a selection. The quote board and the trade panels show rows in it.
#pragma once

#include <vector>

#include <memory>

#include "controls/grid/DragShowWnd.h"
#include "controls/grid/GridModel.h"
#include "controls/grid/TitleTip.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/PrintLoop.h"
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
constexpr UINT GRID_SCROLL_REQUEST_DELAY = 1000;
constexpr UINT GRID_RESIZE_REQUEST_DELAY = 500;
// Auto-scroll while the mouse selects outside the client area (started by the mouse handling).
constexpr UINT_PTR GRID_AUTOSCROLL_TIMER = 513;
// Posted to the parent when the first shown data row changes: wParam 1 during a scroll-range
// reset, 3 by vertical scrolling; lParam 0.
constexpr UINT WM_GRID_FIRSTROWCHANGED = WM_USER + 1;
constexpr WPARAM GRID_FIRSTROW_RESET = 1;
constexpr WPARAM GRID_FIRSTROW_SCROLLED = 3;
// scrollBarState bits: the window's own bars that are shown.
constexpr int GRID_SB_HORZ_SHOWN = 1;
constexpr int GRID_SB_VERT_SHOWN = 2;
// Width of the vertical scroll bar control along the right edge.
constexpr int GRID_VSCROLLBAR_WIDTH = 16;
// What the owner's horizontal range (message 2022) adds beyond the columns, and its page.
constexpr int GRID_OWNER_HSCROLL_SLACK = 180;
constexpr UINT GRID_OWNER_HSCROLL_PAGE = 100;
// The drag preview's opacity (of 255).
constexpr BYTE GRID_DRAG_ALPHA = CDragShowWnd::kAlpha;

// The edit commands the grid answers (WM_COMMAND ids), and the id of its editors' notices.
constexpr UINT GRID_CMD_COPY = 57634;
constexpr UINT GRID_CMD_CUT = 57635;
constexpr UINT GRID_CMD_PASTE = 57637;
constexpr UINT GRID_CMD_SELECTALL = 57642;

class COleDataSource;
class COleDataObject;

class CGridCtrl : public CWnd, public CGridModel, public IPrintable {
 public:
  // Always starts empty; the four counts are accepted and ignored.
  CGridCtrl(int rows = 0, int cols = 0, int fixedRows = 0, int fixedCols = 0);
  ~CGridCtrl() override;

  using CWnd::Create;
  // Creates the child window, its vertical scroll bar and the drag preview, sizes every row and
  // column to the default cell and starts the flash timer. FALSE when the window or the
  // arrays cannot be made.
  virtual BOOL Create(const RECT& rect, CWnd* parent, UINT id);

  void InvalidateGridRect(const RECT* rect, BOOL erase) override;

  // ---- Painting.
  // Paints what lies in the DC's clip box: the background bands, the fixed cells, the
  // group-header spans, the column headers, the visible body and the grid lines.
  virtual void DrawGrid(CDC* dc);
  // Fills the fixed corner, fixed column, fixed row, cell area and the area outside the cells
  // with their default backgrounds, within the clip box.
  void EraseBackground(CDC* dc);
  // Draws one visible cell (and its lines) onto `dc`, or straight into the window when `dc` is
  // null, invalidating it instead when the window gives no DC. FALSE when nothing was drawn.
  BOOL PaintCell(int row, int col, CDC* dc);
  void PaintCell(int row, int col) override { PaintCell(row, col, nullptr); }
  // Draws a visible cell of a shown window straight into it; FALSE otherwise.
  BOOL RedrawCell(int row, int col) override;
  // Draw every cell of the row or column with one window DC; TRUE only when each was drawn.
  BOOL RedrawRow(int row) override;
  BOOL RedrawColumn(int col);

  // What the cells in view look like (the fixed rows and the rows in view, every column up to the
  // last in view) and the sizes they are laid out by.
  struct ViewLooks {
    CCellRange range;
    int rowCount = 0, columnCount = 0;
    bool lastRowBeyondData = false;  // painted as background, whatever its cells hold
    std::vector<int> rows;  // the fixed rows, then the rows in view
    std::vector<int> rowHeights, columnWidths;
    std::vector<GridCellLook> looks;  // row by row, columns 0 to range.maxCol
  };
  ViewLooks LooksInView() const;
  // Invalidates the cells in view whose look differs from `before`, so that the next paint draws
  // those alone; the whole grid when the view scrolled or a row or column changed size.
  void InvalidateChangedCells(const ViewLooks& before);

  // ---- Scrolling.
  // Recomputes both scroll ranges (and in virtual-row mode the first shown data row) and tells
  // the owner the horizontal range (message 2022) unless the grid keeps its own horizontal bar.
  void ResetScrollBars() override;
  // Moves the vertical scroll bar along the right edge, below the fixed rows unless
  // scrollBarBelowHeader is set.
  void PlaceScrollBar();

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // ---- Rows in view (GridCtrlRows.cpp).
  // Virtual-row mode: scrolls so that data row `row` shows (beyond the data: row 1), focuses and
  // selects it; a new first data row is posted to the parent (WM_USER+1, 1) and requested later.
  void ScrollRowIntoView(int row);
  // Scrolls line by line until the cell shows; the keyboard focus stays where it was.
  void EnsureVisible(int row, int col);
  void EnsureVisible(const CCellID& cell) { EnsureVisible(cell.row, cell.col); }
  // The client-area band of the first selected row; empty without a selection in view.
  CRect GetSelectedRowRect() const;
  // Draws the grid off screen and copies the selected row's band to (0, 0) of `dc`: the
  // picture of a row being dragged.
  void PaintToDC(CDC* dc);

  // ---- In-place editing (GridEdit.cpp). Owners of subsystems 7, 13 and 14 override these.
  // Opens the cell's editor with the first character (1: F2 or a click) when the cell is
  // editable, in view and the owner does not veto (-175).
  virtual void StartCellEdit(int row, int col, POINT point, UINT ch);
  // Ends the focus cell's edit.
  void StopEditing() override;
  // Stores an edited text after the numeric limits, the cell's check and the owner's veto (-176);
  // the old text stays when any refuses.
  virtual void FinishCellEdit(int row, int col, const WCHAR* text);
  virtual BOOL ValidateCellEdit(int row, int col, const WCHAR* text);
  // Stores a text the way an edit would, when the cell may be edited and the owner agrees.
  virtual void ValidateAndModifyCellContents(int row, int col, const WCHAR* text);
  // The editors' end (-176) and change (-199) notices, then the rest as any window.
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // ---- Clipboard and edit commands (GridClipboard.cpp); cut, paste and clearing act only in
  // the numeric column of an editable grid.
  virtual void ClearSelectedText();
  // The selection as tab-separated GBK text in a new data source; null without a selection.
  virtual COleDataSource* CopyTextFromGrid();
  // Spreads the text over the shown cells from `cell` on; FALSE without text or an editable cell.
  virtual BOOL PasteTextToGrid(CCellID cell, COleDataObject* data, BOOL selectPasted);
  virtual void CutToClipboard();
  virtual void CopyToClipboard();
  virtual void PasteFromClipboard();
  virtual void SelectAllCells();
  // The enable state of GRID_CMD_COPY, _CUT, _PASTE and _SELECTALL (FALSE for other ids).
  BOOL IsCommandEnabled(UINT id) const;
  // Runs one of those commands; FALSE for other ids.
  BOOL RunCommand(UINT id);

  // ---- Printing (GridPrint.cpp), driven by the print loop (PrintDocument). Each does nothing
  // without a DC or print information.
  // Makes the printer font, measures it, lays the rows out on pages down (and with WYSIWYG
  // printing the columns on pages across) and sets the page range from 1.
  void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
  // One page: header, row and column headings, the page's cells with their lines, footer.
  void OnPrint(CDC* dc, CPrintInfo* info) override;
  // Deletes the printer font.
  void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
  // Prints the cells of `row` from column `fromCol` to `toCol` in the band's rows: the first cell
  // starts one unit after band.left, which moves to the far edge of each cell printed; a cell
  // whose far edge reaches band.right is not printed, nor any after it. `firstLine` draws the
  // row's top line too.
  virtual void PrintFixedRowRange(int fromCol, int toCol, int row, CRect& band, CDC* dc, BOOL firstLine);
  virtual void PrintColumnHeadings(CDC* dc, CPrintInfo* info);
  virtual void PrintHeader(CDC* dc, CPrintInfo* info);
  virtual void PrintFooter(CDC* dc, CPrintInfo* info);
  virtual void PrintRowHeadings(CDC* dc, CPrintInfo* info);

  // The layout OnBeginPrinting makes and OnPrint uses.
  struct PrintState {
    int charWidth = 0;   // logical units
    int lineHeight = 0;
    CSize page;          // logical units
    CSize paper;         // device units
    int bodyHeight = 0;  // of the rows below the column headings
    int bodyWidth = 0;   // of the columns right of the row headings
    int pagesDown = 0;
    int pagesAcross = 0;
    int firstRow = 0;    // of the page OnPrint prints
    int firstColumn = 0;
  };
  PrintState printState;

  // ---- Mouse (GridMouse.cpp).
  virtual void OnFixedColumnClick(CCellID& cell);
  virtual void OnFixedRowClick(CCellID& cell);
  // Arms the header cell's drag at a client point; the drag starts 5 px further.
  virtual void BeginDragCell(int x, int y);
  // Moves the dragged header image; TRUE while the drag window follows the cursor.
  virtual BOOL DragCellMove(int x, int y);
  // Ends the header drag; over another header cell of its row the column moves there.
  virtual void EndDragCell(int x, int y);
  // The point relative to the cell's top-left corner; (0, 0) for a cell not in view.
  CPoint GetPointInCell(int row, int col, POINT point) const;
  // Where the owner opens the menu of a GVN_RCLICK, in screen coordinates: at the pointer after a
  // click; after the Menu key or Shift+F10, at the lower left of the focused cell (the grid's
  // top left without one).
  CPoint GetRowMenuPoint() const;

  // ---- Cell tips (GridCtrlTips.cpp).
  // Shows `text` as the tip of `rect`, making the tip control on first use.
  void ShowCellTip(const WCHAR* text, const RECT& rect, int delay);
  // Relays input to the tip control while the cell under the cursor has a tip.
  BOOL PreTranslateMessage(MSG* msg) override;

  CToolTipCtrl toolTip;
  // The pop-up with the whole text of a cut-off cell; hidden whenever the grid scrolls.
  CTitleTip titleTip;
  void HideTitleTip() override { titleTip.Hide(); }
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

  // Message handlers. A scroll message from `bar` (null: the window's own bar) carries the
  // 16-bit `pos` of the message.
  virtual void OnVScroll(UINT code, UINT pos, HWND bar);
  virtual void OnHScroll(UINT code, UINT pos, HWND bar);
  virtual void OnSize(UINT type, int cx, int cy);
  virtual void OnTimer(UINT_PTR id);
  void OnSysColorChange();
  void OnSetFont(HFONT font, BOOL redraw);
  HFONT OnGetFont() const;
  BOOL OnSetCursor(UINT hitTest);
  // The mouse left the window: a row drag the owner runs ends there, and the last hovered button
  // cell goes back to normal.
  void OnGridMouseLeave();
  // Keyboard and characters (GridKeys.cpp). `msg`: the key a dialog asks about, null for none.
  UINT OnGetDlgCode(const MSG* msg) const;
  virtual void OnKeyDown(UINT key);
  void OnVirtualRowKeyDown(UINT key);
  // The keyboard came or went: the entry cell takes the focus (keyEntryColumn), the focused
  // cell's mark shows or goes.
  void OnSetFocus();
  void OnKillFocus();
  void OnChar(UINT ch);
  void OnImeChar(UINT ch);
  // Mouse (GridMouse.cpp).
  void OnMouseWheel(short delta);
  void OnMouseMove(UINT flags, CPoint point);
  void OnLButtonDown(UINT flags, CPoint point);
  void OnLButtonUp(UINT flags, CPoint point);
  void OnLButtonDblClk(UINT flags, CPoint point);
  void OnRButtonDown(UINT flags, CPoint point);
  void OnRButtonUp(UINT flags, CPoint point);
  void OnCaptureChanged(HWND gaining);

 private:
  // Virtual-row mode: the last grid row would show a data row beyond the owner's last one.
  BOOL IsLastRowBeyondData() const;
  // Sets the vertical position on the window's own scroll information and on the scroll bar.
  void SetVertScrollPos(int pos);
  // The thumb's full position: the sending control's track position, the grid's own horizontal
  // bar's (ownBar SB_HORZ with ownHorzScrollBar set), else the message's 16 bits.
  int ThumbPosition(HWND sender, UINT messagePos, int ownBar = SB_CTL) const;
  // Moves the vertical position by the scroll code and invalidates what it uncovers.
  void ScrollVertically(UINT code, UINT pos, HWND bar);
  void VirtualRowHScroll(UINT code, UINT pos, HWND bar);
  void SetVerticalScrollInfo(int page);
  void ResetVirtualRowScrollBars(CRect rect);
  void ShowVertScrollBar(BOOL show);
  void ClearFlashes();
  void AutoScroll();
  void DrawCell(CDC* dc, int row, int col, const CRect& rect);
  // Keyboard helpers.
  bool RunKeyCommands(UINT key);
  // The next row (column) from `from` by `step` up to `limit` with a height (width); -1 for none.
  int NextShownRow(int from, int step, int limit) const;
  int NextShownColumn(int from, int step, int limit) const;
  CCellID TabTarget(bool back, bool* wrapped) const;
  void SelectByKey(const CCellID& target, UINT key, bool focusFirst);
  // The first data row's cell in keyEntryColumn (or the first shown column), focused and selected
  // as a key does; FALSE when the grid has no such cell.
  BOOL FocusEntryCell();
  // Keys taken before the focus cell counts: Tab leaving the grid, Space on a row; TRUE when done.
  bool RunLeadingKeys(UINT key);
  // The Menu key and Shift+F10: the owner hears GVN_RCLICK for the focused cell, as after a right
  // click on it; TRUE when `key` was one of them.
  bool RunMenuKey(UINT key);
  void InvalidateFocusCell();
  // The end of a numeric edit (-199): 1 stored, -1 refused, 0 unchanged.
  LRESULT FinishNumericEdit(int row, int col, const WCHAR* text);
  // Mouse helpers.
  void HitTestDividers(CPoint point);
  // The 2-px sizing line inverted through a window DC: drawing it twice leaves no trace.
  void InvertTrackingLine(int pos, bool vertical);
  void ToggleCheckBox(int row, int col);
  // Releases the capture, the cursor clip and the auto-scroll timer.
  void EndMouseAction();

  BOOL inSize = FALSE;
  // The owner is hearing a GVN_RCLICK the keys asked for.
  bool menuByKeys = false;

  // Registers "MFCGridCtrl" once per run; FALSE when it cannot be registered.
  static BOOL RegisterWindowClass();
};
