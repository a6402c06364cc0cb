// CReportView: the quote board, business window kind 1 of a page. A tab strip of the watch
// list and the product categories; the products of the current tab as a grid (CGridManager) or
// as quote tiles (CDeepReportWnd), following live quotes with one refresh per 250 ms at most; a
// subscription kept equal to the codes shown; per-tab memory of row, product and sort; menus,
// keys, the layout record and row drags onto a chart. The main view creates and restores it.
#pragma once

#include <memory>
#include <vector>

#include "controls/DragMoveCellHander.h"
#include "controls/PageWnd.h"
#include "controls/PngButtonEx.h"
#include "platform/win/qt/ScrollBar.h"
#include "quoteboard/DeepReportWnd.h"
#include "quoteboard/DragCellMoveWnd.h"
#include "quoteboard/GridManager.h"
#include "shell/view/BusinessWnd.h"

class CReportView : public IBusinessWnd, public IDragMoveCellHander {
 public:
  static constexpr DWORD kStyle = 0x56010000;
  static constexpr UINT kSideButtonId = 1001;
  static constexpr UINT kSideButtonMessage = 0x465;
  static constexpr UINT kScrollBarId = 12334;
  static constexpr UINT kTabChanged = WM_PAGE_SELECTED;  // 0x4C8
  static constexpr UINT kHasTabBar = 0x6BC;
  static constexpr UINT kFrameCommandMessage = 0x52C;
  static constexpr UINT_PTR kRefreshTimer = 123;
  static constexpr UINT kRefreshMs = 250;
  static constexpr UINT_PTR kRestoreTimer = 8080;
  static constexpr UINT kRestoreMs = 3000;
  static constexpr int kTabStripHeight = 22;
  static constexpr int kScrollBarHeight = 16;
  static constexpr int kTopGap = 36;
  static constexpr int kMaxWatchCodes = 20;
  static constexpr int kRecordSize = 104;
  static constexpr int kMaxRecordPayload = 80;
  static constexpr int kChartRecordSize = 124;

  CReportView();
  ~CReportView() override;

  // --- IBusinessWnd
  int GetKind() override { return kBusinessKindQuoteBoard; }
  // A new 104-byte record of the board's state; the caller frees it.
  BusinessWndLayoutRecord* GetLayoutRecord() override;
  // Restores from a record; kind 0, or one this board did not write, gives the default state.
  void SetLayoutRecord(const BusinessWndLayoutRecord* record) override;
  // 105: the page blob's type byte and the record.
  int GetSaveSize() override { return 1 + kRecordSize; }
  // A forced refresh at most once per 5000 ms; TRUE when it ran.
  BOOL OnPeriodicQuery() override;
  // The quote list's own keys: those of the windows inside its grid (the grid's grandchildren).
  BOOL KeepsKeys(HWND target) override;
  void UpdateCaptionButtons() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // --- IDragMoveCellHander
  int BeginDrag(int x, int y, int offsetX, int offsetY) override;
  int DragMove(int x, int y, RECT itemRect) override;
  int EndDrag(int x, int y, int cancel) override;
  int IsDragging() override;
  // Writes the dragged product and the tab into a chart's record; 1 for any live window, 0
  // for a dead handle.
  int DropOnWindow(HWND target) override;

  // --- called by the main view
  // The code id of the selected row (grid) or tile; 0 when none.
  int GetSelectedProduct();
  // The three type bytes of the selected product (first lowest); 0 when none.
  int GetSelectedTypeBytes();
  // The current tab; {"", -1} without a tab bar.
  void GetCurrentTab(PageInfo* tab) const;
  // The current tab's key bytes and a zero byte; zeros without a tab bar.
  void GetCurrentTabKey(BYTE key[4]) const;
  // Selects the product, switching to a tab whose category holds it when needed.
  void ShowCode(int code);
  // 1 shows the grid, 0 the tiles; nothing without a current tab.
  void ShowTileBoard(int mode);
  // Gives the keys to the body this view shows: the grid, or the tiles' window in tile mode.
  void HandKeysToShownBody();
  // The default state of a board without a saved record.
  void InitZiXuanTab();
  // TRUE when the window's grandparent is the tile host.
  BOOL IsTileBoardChild(HWND wnd) const;

  // The process-wide last tab key (three bytes and a zero byte) a destroyed board leaves.
  static DWORD GetLastTabKey();
  static void SetLastTabKey(DWORD key);
  // Boards alive (tests count the windows a page made).
  static int LiveCount();

  // --- what the board keeps (read by tests)
  CBitmap m_bmpRow;
  CPngButtonEx m_btnSide;
  CGridManager m_gridManager;
  std::unique_ptr<CScrollBar> m_pScrollBar;
  std::unique_ptr<CPageWnd> m_pTabBar;
  std::vector<int> m_subscribed;
  int m_bRowsChanged = 0;
  int m_bRefreshPending = 0;
  // Whether the refresh timer runs: from the first quote that asks for a refresh until a beat
  // finds nothing asked (an idle board wakes nobody).
  bool m_bRefreshTimer = false;
  // The tab a saved page's record asked of a board that did not have its tabs yet: taken when the
  // dictionary brings the tabs (kind 26), then forgotten; -1 for none.
  int m_nPendingTab = -1;
  // Set for a board of a saved page until the user's first press or key in it: the dictionary's
  // arrival, a tab shown again and a row the board selects as it fills do not hand a product to the
  // linked windows, which keep the products the page was left with.
  BOOL m_bKeepsLinkedProducts = FALSE;
  int m_bTopGap = 0;
  HCURSOR m_hDragCursor = nullptr;
  CDragCellMoveWnd m_dragWnd;
  CDeepReportWnd m_tileBoard;
  int m_nGridMode = 1;
  BYTE m_optionalColumns[6] = {0, 0, 0, 0, 0, 0};
  // The grid flags the tab sets (they only need to be kept).
  BOOL m_bWatchListTab = FALSE;
  BOOL m_bHeldProductsTab = FALSE;
  BOOL m_bQuoteSourceTab = FALSE;
  // 1 while the column set is wider than the grid.
  int m_bWiderThanView = 0;
  // Set while the horizontal bar is shown or hidden and the view laid out again: the refit of the
  // columns that follows reports the bar's range anew, and that report must not toggle it again.
  bool m_bPlacingBar = false;
  // What the grid's last report of its horizontal range said: its columns are wider than it.
  bool m_bColumnsWider = false;

  // The commands of the optional columns: key and width, in command order 52222..52227.
  struct OptionalColumn {
    int key;
    int width;
  };
  static constexpr OptionalColumn kOptionalColumns[6] = {{10, 65}, {11, 65}, {5, 140}, {15, 65}, {16, 65}, {14, 65}};

 protected:
  int OnCreate() override;
  void OnSize() override;

  // --- tabs and rows
  void CreateChildWindows();
  void RecalcLayout();
  void LoadBlockTabs();
  void FillDefaultWatchList();
  LRESULT OnDataUpdate(WPARAM kind, LPARAM code);
  void RefreshRows(BOOL force, const GridRowRequest* request = nullptr);
  // Shows the current tab's rows again; `handOn` also shows the selected product in the linked
  // windows (a new tab does, a new look does not).
  void OnShowTypeInner(BOOL handOn = TRUE);
  LRESULT OnTabChanged(WPARAM position);
  void SetupGridForTab();
  void ShowTabRows(const GridRowRequest* request, int firstRow);
  void ApplyTabSort(int sortKey, int ascending);
  void RestoreTabScroll(BOOL handOn = TRUE);
  void UpdateSubscription();
  BOOL IsSubscriptionStale();
  void OnGridSelChanged();
  void SelectCode(int code);
  BOOL TabHoldsCode(const PageInfo& tab, int code) const;
  int TabTradableCount(const PageInfo& tab) const;
  void RememberRow(int row, int code);
  void OpenChart(int kind, int link);
  void MoveWheel(short delta);
  void OnKeyDown(UINT key);
  void OnTimer(UINT_PTR id);
  // Asks for a refresh of the rows at the board's next beat, starting the beat when it rests.
  void MarkRefreshPending();
  void OnDestroy();
  void ApplyLayoutRecord(const BusinessWndLayoutRecord& record);

  // --- menus, commands, columns (ReportViewCommands.cpp)
  void OnGridClick(const GridNotify* notify);
  void OnGridRightClick();
  void OnTileRightClick();
  void OnWatchListCommand(UINT id);
  void OnChartCommand(UINT id);
  void OnToggleColumn(UINT id);
  void SyncColumnToggles();
  LRESULT OnComboDropDown();
  LRESULT OnComboEndEdit(const GridNotify* notify);
  void OnColumnResized(int column);
  void OnColumnsReordered();
  void OnRowDragMoved(int fromRow, int toRow);
  void OnHScroll(UINT code, int trackPos);
  void OnScrollInfo(const SCROLLINFO* info);
  void OnSideButton();
  void FitColumns();
  int GetTotalColumnWidth() const;
  LRESULT OnTileNotify(WPARAM wParam, LPARAM lParam);
  // The common column set, which every board's grid is built from.
  static ColumnSet GetColumnList();

  DWORD m_dwLastTabTick = 0;
};
