// CDlgIndent: the order and position panel at the bottom of the trading window: five tabbed lists
// (positions, pending orders, today's deals, today's profit, trade messages), the account line
// down the left, the button row, the expandable summary grids and the message strip. The trading
// controller owns it (template 1663) and calls its list operations as the session reports
// positions, orders, deals and quotes; the pane manager docks or floats it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/GridCtrl2.h"
#include "controls/PngButtonEx.h"
#include "controls/SkinButton.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/GdiPlus.h"
#include "platform/win/qt/ScrollBar.h"
#include "tradepanels/DlgIndentTop.h"
#include "tradepanels/IndentTabStrip.h"
#include "tradepanels/IndentLayout.h"
#include "trading/TradePanelSeam.h"
#include "trading/WebPageSeam.h"

class CDlgIndent : public CDialog, public IDlgIndent {
 public:
  static constexpr UINT kTemplateId = 1663;
  // The grids.
  static constexpr UINT kPositionsGrid = 1370;
  static constexpr UINT kDealsGrid = 1371;
  static constexpr UINT kPendingGrid = 1372;
  static constexpr UINT kProfitGrid = 1373;
  static constexpr UINT kMessagesGrid = 1374;
  static constexpr UINT kAccountGrid = 1375;
  static constexpr UINT kPositionSummary = 2801;
  static constexpr UINT kPendingSummary = 2802;
  static constexpr UINT kDealSummary = 2803;
  static constexpr UINT kProfitSummary = 2804;
  // The buttons and the messages they post to the panel.
  static constexpr UINT kCloseButton = 5001;
  static constexpr UINT kBatchButton = 5002;
  static constexpr UINT kModifyButton = 5003;
  static constexpr UINT kCancelButton = 5004;
  static constexpr UINT kCloseModeButton = 5005;
  static constexpr UINT kCloseOptionButton = 5006;
  static constexpr UINT kAccountHideButton = 5007;
  static constexpr UINT kDepositButton = 5008;
  static constexpr UINT kExpandButton = 6001;
  static constexpr UINT kListScrollBar = 6002;
  // The columns of the profit: a position's floating profit, a closed position's profit.
  static constexpr int kPositionsProfitColumn = 9;
  static constexpr int kClosedProfitColumn = 7;
  static constexpr UINT kMsgClose = 0x5FF;
  static constexpr UINT kMsgBatch = 0x600;
  static constexpr UINT kMsgModify = 0x601;
  static constexpr UINT kMsgCancel = 0x602;
  static constexpr UINT kMsgCloseMode = 0x603;
  static constexpr UINT kMsgCloseOption = 0x604;
  static constexpr UINT kMsgAccountHide = 0x605;
  static constexpr UINT kMsgDeposit = 0x606;
  static constexpr UINT kMsgExpand = 0x608;
  // The positions grid's hint column: the pointer entered (0x856) or left (0x857) a data cell.
  static constexpr UINT kMsgPositionsTipEnter = WM_GRID_HINT_ENTER;
  static constexpr UINT kMsgPositionsTipLeave = WM_GRID_HINT_LEAVE;
  // The report page's template.
  static constexpr UINT kReportTemplate = 493;
  static constexpr int kPageCount = 5;

  CDlgIndent();
  ~CDlgIndent() override;
  // Registers template 1663 (and the title strip's); once is enough, again does no harm.
  static void RegisterTemplates();

  // --- ITradeWindow
  BOOL CreateTradeWindow(UINT templateId, HWND parent) override;
  HWND GetTradeHwnd() const override { return m_hWnd; }
  // Re-applies every text of the language now set (headers, captions, the language-dependent row
  // texts); rebuilds only the trade messages.
  void ChangeLanguage() override;
  // Re-reads colours and images of the skin now set (rows, buttons, pictures, the title strip).
  void ApplySkin() override;

  // --- IDlgIndent
  void AddTradeLog(const TradeLogRecord& record) override;
  // Empties the nine list and summary grids; the account table keeps its rows.
  void Clear() override;
  // Scrolls the five lists to the top, then shows the panel with `cmd`.
  void ShowWindowEx(int cmd) override;
  void ResetAccountSummary() override;
  void ShowPositionsPage() override;
  void ShowPendingOrdersPage() override;
  void ShowProfitPage() override;
  void RestoreFloatSize() override;
  CString GetItemText(Grid grid, int row, int column) const override;
  // The positions grid (1370): one row per open position, newest on top. A row keeps the
  // position's id (column 11's text and item data); the store's record is looked up by it on
  // every use, never held, since the store may free it first.
  void InsertChiCangList(const VRM2_CHICANG_INDENT& record) override;
  // Rewrites the row of the record (`row` 0: looked up by its id) with `digits` (0: looked up);
  // with `refreshPrice` the close price is read again (from the market data when the product has
  // no prices).
  void UpdateChiCangList(const VRM2_CHICANG_INDENT& record, int row, int digits, int refreshPrice) override;
  void RemoveChiCangList(const VRM2_CHICANG_INDENT& record) override;
  // A quote of the product: the price cells of its rows, the profit cell of the rows it converts for.
  void OnQuote(const QuoteNotice& quote, int codeId, const std::string& productName) override;
  // The live refreshes: every product-name column in the name mode now set (the six refreshers
  // in order), every time cell in the user's time zone, the account line and message strip.
  void RefreshAllProductNames() override;
  void RefreshPositionNames() override;
  void RefreshPendingOrderNames() override;
  void RefreshDealNames() override;
  void RefreshTodayProfitNames() override;
  void RefreshSecondPositionNames() override;
  void RefreshSummaryNames() override;
  void RebuildTimeRows() override;
  void RepaintStatusArea() override;

  BOOL OnInitDialog() override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The positions tip's enter and leave messages show (close mode not 0) or hide the tip's text;
  // every message then goes to the dialog's own translation.
  BOOL PreTranslateMessage(MSG* msg) override;
  // Return and Escape do not hide the panel.
  void OnOK() override {}
  void OnCancel() override {}

  // --- pages
  // Page 4, after a click on the message strip.
  void ShowMessagesPage();
  // Shows the list, summaries and buttons of the current page and hides the others.
  void UpdatePageLayout();
  // The expand button's caption: text 60903 on page 3, else 60900, with "》" expanded, "《" not.
  void UpdateToggleCaption();
  int CurrentPage() const { return m_nCurPage; }
  // Shows page `page` (0-4) as a click on its tab does.
  void SelectPage(int page);
  // The row of page tabs into `dc`, in the panel's client coordinates: their faces, captions and
  // separators, and with `marked` the keyboard's mark round the page's tab (the tab strip over
  // the row shows it so).
  void PaintTabRow(CDC* dc, bool marked);
  // The hit code of the frame: the side and corner codes become HTNOWHERE, so a floating panel
  // is sized only by its top and bottom edges.
  static LRESULT PanelHitCode(LRESULT hit);

  // --- positions list
  // Deletes the row whose column 11 shows `id`; then captions, quote subscriptions and the
  // collapse of the summaries follow in every case. True when a row went.
  bool RemovePositionRow(const CString& id);
  // A quote (buy = ask, sale = bid) of the row's product: columns 3 and 4, then the row.
  void UpdatePositionPrice(double buyPrice, double salePrice, const VRM2_CHICANG_INDENT& record, int row);
  // Column 9 only: the floating profit.
  void UpdateProfitCell(const VRM2_CHICANG_INDENT& record, int row);
  // The insertion's near-level colours of columns 5 and 6 (symbol record digits and unit).
  void MarkNearStopLevels(int row, const VRM2_CHICANG_INDENT& record);
  // A click on the positions grid: the product header cycles the name mode, the close price
  // closes the position, a level opens the stop-loss dialog.
  void OnPositionClick(int row, int column);
  // The row (from 1) whose column 11 shows the id; 0 when none.
  int FindPositionRow(const CString& id) const;
  // The store's record of the row's position; null when the row has none (any more).
  const VRM2_CHICANG_INDENT* PositionOfRow(int row) const;
  // The panel's quote subscriptions for the shown products: the positions' codes (page 0 or flag
  // 0) with their USD pairs, the pending orders' codes (page 1 or flag 1) without; one code per
  // row (the registry counts), the old codes given back first, then sent when the set changed.
  virtual void SubscribePanelQuotes(int flag);
  // What the panel holds registered: the positions' codes (expanded) and the pending orders'.
  std::vector<int> m_positionCodes;
  std::vector<int> m_pendingCodes;
  // Collapses the summary grids when no position row is left.
  virtual void CollapseWhenNoPositions();
  // The expand button (0x608): shows the summaries of the page beside the list, or hides all four;
  // the configuration's copy of the flag follows.
  LRESULT OnToggleExpand(WPARAM wParam, LPARAM lParam);

  // --- position commands: 1379 the close dialog, 1381 the stop-loss dialog of the current row
  static constexpr UINT kCmdClosePosition = 1379;
  static constexpr UINT kCmdPositionStops = 1381;
  static constexpr UINT kCmdBatchClose = 1382;  // the row menu's batch close of the row's product and side
  // The checks every order path makes: closable (else the state message), no trade dialog up
  // (else it is raised), connected (else its own message); true when the dialog may open.
  bool PassPositionChecks(const VRM2_CHICANG_INDENT& position);
  int CurrentPositionRow() const;
  void RunPositionCommand(UINT command);
  // The right-click menu of a position row (1379, 1382, separator, 1381).
  void ShowPositionsMenu(int row);
  // Columns 0-3 and 7-11 open the close dialog; column 4 closes at once in close mode 2.
  void OnPositionsDoubleClick(int row, int column);

  // --- buttons and notices
  // 0x5FF: the close dialog of the first selected position at the closing side's market price.
  LRESULT OnCloseSelectedPosition(WPARAM wParam, LPARAM lParam);
  // 0x600: the batch close of the chosen row's product and side, with the focus in its slippage
  // edit; without a chosen row the user is asked to choose one.
  LRESULT OnBatchCloseButton(WPARAM wParam, LPARAM lParam);
  // The batch close dialog for the positions of `position`'s product and side.
  void OpenBatchClose(const VRM2_CHICANG_INDENT& position);
  // 0x603: close mode 1 goes back to 0 at once (answers 1); 0 and 2 advance behind the trade
  // disclaimer, unless the user turned it off.
  LRESULT OnCloseModeButton(WPARAM wParam, LPARAM lParam);
  // The cycle 0 -> 2 -> 1 -> 0 (any other value -> 0), stored and saved.
  void AdvanceCloseMode();
  // The caption of the close mode stored now; both close option flags back to 1.
  void SetCloseModeCaption();
  // 0x604: the close option flag flips, the controller's follows.
  LRESULT OnCloseOptionButton(WPARAM wParam, LPARAM lParam);
  // 0x401 from the configuration, the user's habits and the trade store: placement (133),
  // colour mode (181), a symbol changed (152), the account changed (174).
  LRESULT OnDataChanged(WPARAM wParam, LPARAM lParam);
  // The close mode stored and saved; caption, option button and tip follow.
  void ShowCloseMode(int mode);

  // --- pending-order list (grid 1372, page 1)
  static constexpr UINT kCmdModifyOrder = 1377;
  static constexpr UINT kCmdCancelOrder = 1378;
  static constexpr UINT kCmdCancelAllOrders = 1478;
  // A row per order of a known product, newest on top; the row keeps the order's id (item data
  // of column 0, and only when the store has the order) and reads the store's record by it.
  void AddPendingOrderRow(const VRM2_DATA_ORDER& order) override;
  void UpdatePendingOrderRow(const VRM2_DATA_ORDER& order) override;
  void RemovePendingOrderRow(const VRM2_DATA_ORDER& order) override;
  // Column 4's near-market colour of the symbol's rows, after a quote.
  void RecolourPendingOrders(const std::string& symbol);
  // The row (from 1) whose column 9 shows the id; 0 when none.
  int FindPendingRow(DWORD orderId) const;
  // The store's record of the row's order; null for a row without one.
  const VRM2_DATA_ORDER* OrderOfRow(int row) const;
  // Column 4's text colour: orange within 20 points of the market, else the row's.
  void MarkPendingNearLevel(int row, const VRM2_DATA_ORDER& order, const ProductEntry* product);
  // The commands of the lists' menus and clicks (modify, cancel, cancel all).
  void OnCancelOrder(UINT command);
  // The modify (0x601) and cancel (0x602) buttons, on the first selected row.
  LRESULT OnModifySelectedOrder(WPARAM wParam, LPARAM lParam);
  LRESULT OnCancelOrderMessage(WPARAM wParam, LPARAM lParam);
  // A notification of the pending grid (click, double click, right click, picture click).
  void OnPendingNotify(int code, int row, int column);
  // The pending summary's share of an order (1 added, 0 removed, 2 changed): grid 2802, one row
  // per product and direction with its volume and count.
  void UpdatePendingSummary(int mode, const VRM2_DATA_ORDER& order);
  static CString PendingSummarySide(BYTE direction);
  void RelabelPendingAndDealSummaries();

  // --- the lists of the trading day (1371, 1373) and the summaries
  // Every deal of the day (newest on top); the closing deals again in the profit list.
  void AddDeal(const VRM2_DATA_DEAL& deal) override;
  void AddProfitDeal(const VRM2_DATA_DEAL& deal) override;
  // A fresh deal list: the deals, the profit list and its summary emptied.
  void ClearSettlementGrids() override;
  // Grid 2801: the symbol's buy and sell rows from the store's product totals (`flag` 1 moves
  // changed rows to the top), then the totals row last.
  void RefreshPendingOrderRows(int flag, const std::string& symbol) override;
  // One side's row of 2801 (side 1 buy, 0 sell): written, moved to the top, or removed at volume 0.
  void WriteProductSummaryRow(int side, const std::string& symbol, double volume, double average, double profit,
                              int moveToTop);
  // Grid 2803: today's deals by product and the side they traded.
  void UpdateDealSummary(const VRM2_DATA_DEAL& deal);
  // Grid 2804: today's profit by product and side, with the totals row rebuilt last.
  void UpdateProfitSummary(const VRM2_DATA_DEAL& deal);
  // Rewrites the four summaries from the store: 2801 from the product totals, 2802 from the
  // orders of the pending list, 2803 and 2804 from the store's records of the deals their lists show.
  void RefreshSummary() override;
  // A click on the deals (1371) or profit (1373) grid: its product header cycles the names.
  void OnDealsNotify(UINT gridId, int code, int row, int column);
  // Command 1380: the warning that closing everything is not offered here.
  void ShowCloseAllWarning();
  // The record of a summary row, owned by the panel and found through the row's item data.
  struct SummaryRecord {
    std::string key;     // trade symbol (GBK); "all" for a totals row
    BYTE direction = 0;  // side or direction; 0 for a totals row
    CString symbol;
    double volume = 0;
    double swap = 0;
    double profit = 0;
    double commission = 0;
    int count = 0;
  };
  SummaryRecord* SummaryOfRow(int grid, int row);
  void RefreshSummaryRowNames(int summary);

  // --- layout, captions, skin
  // Applies LayoutIndentPanel to the controls, then scrolls every grid to the top.
  void LayoutControls();
  // Measures the four counted captions and sizes the tabs; the fifth is text 16012, 83 wide.
  void UpdateTabCaptions();
  // "%s(%d)" of the tab's text and the grid's data rows; the text alone without rows.
  CString BuildPositionsTabCaption() const;
  CString BuildPendingTabCaption() const;
  CString BuildDealsTabCaption() const;
  CString BuildProfitTabCaption() const;
  // The signed columns of the lists re-coloured by sign (threshold exactly 0).
  void RecolourLists();
  // The pending-order price cell's pictures of the skin now set.
  Gdiplus::Image* PriceLeftImage() const;
  Gdiplus::Image* PriceRightImage() const;
  // The pane manager's placement of the panel (1 floating, 2 docked, 3 closed), 0 without one.
  int PanePlacement() const;

  // --- painting helpers
  // One text single-line and vertically centred with an end ellipsis: font 1 is 14 px bold,
  // otherwise 13 px; alignment 0 centred, else left.
  void DrawTextInRect(const CString& text, const RECT& rect, COLORREF colour, CDC* dc, int font, int alignment);
  // The account line's figures from the store (masked by the stored AccountHide, "---" while the
  // trade server is not logged in); sounds the margin warning once as equity reaches stop-out.
  void RefreshAccountLine() override;
  bool RefreshAccountLineOnQuote() override;
  // Button 5007 (0x605): flips the stored AccountHide; button 5008 (0x606): the deposit page, or
  // the real-account registration, as the server settings' gofrontid says. A guest has neither.
  LRESULT OnAccountHideButton(WPARAM wParam, LPARAM lParam);
  LRESULT OnDepositButton(WPARAM wParam, LPARAM lParam);
  void ToggleAccountHide();
  // The panel's margin-warning latch (its own; process-wide).
  static BYTE s_marginWarned;
  // What opens the real-account registration (the controller registers it).
  static void SetRealAccountRegistration(std::function<void()> open);
  void DrawAccountLine(CDC* dc);
  // The positions page's caption of how positions close, right of the tabs.
  void DrawCloseCaption(CDC* dc);
  // The tab strip over the tabs as they are laid out now.
  void PlaceTabStrip();

  // The trade message row (page 4, newest on top) and the message strip.
  void AddTradeMessageRow(const TradeLogRecord& item);

  // --- account line
  // The hidden account table 1375: 9 rows, labels and the two pictures.
  void InitAccountTable();
  // The stripes behind the account line's rows, alternately entries 95 and 97.
  void PaintAccountCells(CDC* dc);

  // --- members
  CRect m_rcTabs[kPageCount];
  int m_nHoverTab = -1;  // 1-based tab under the cursor, -1 none
  CFont m_fontBold14;
  CFont m_font14;
  CFont m_fontBold12;
  CFont m_font13;
  CFont m_fontAccountLabel;  // 13 px
  CFont m_fontAccountValue;  // 12 px bold
  CtrlDll::CGridCtrl2 m_gridPositions;
  CtrlDll::CGridCtrl2 m_gridDeals;
  CtrlDll::CGridCtrl2 m_gridPending;
  CtrlDll::CGridCtrl2 m_gridProfit;
  CtrlDll::CGridCtrl2 m_gridMessages;
  CtrlDll::CGridCtrl2 m_gridAccount;
  CtrlDll::CGridCtrl2 m_gridSummary[4];  // 2801 to 2804
  int m_nAccountHide = 0;
  std::unique_ptr<IDlgReportHtml> m_pReportPage;
  CRect m_rcAccountBand;
  CBitmap m_bmpHover;   // the grids' hover picture in the dark skin
  CBitmap m_bmpButton;  // the skinned buttons' face
  CString m_strTabCaptions[kPageCount];
  // The message strip: the whole strip, its text part, its right part, its icon; the texts.
  CRect m_rcStrip;
  CRect m_rcStripText;
  CRect m_rcStripRight;
  CRect m_rcStripIcon;
  CString m_strMessage;
  CString m_strMessageTime;
  CSkinButton m_btnExpand;    // 6001
  CIndentTabStrip m_tabStrip;  // 6004: the keyboard's place on the tabs
  // The lists leave their horizontal range to the panel: this bar under the shown list scrolls it
  // while the list's columns are wider than the list.
  CScrollBar m_hbarLists;
  bool m_bPlacingListBar = false;
  CSkinButton m_btnClose;     // 5001
  CSkinButton m_btnBatch;     // 5002
  CPngButtonEx m_btnCloseMode;    // 5005
  CPngButtonEx m_btnCloseOption;  // 5006
  CPngButtonEx m_btnModify;       // 5003
  CPngButtonEx m_btnCancel;       // 5004
  CRect m_rcCloseCaption;      // "平仓：可成交价格" (texts 63509 and 7678) on page 0
  BYTE m_byCloseOption = 1;
  int m_bExpanded = 0;
  int m_nCurPage = 0;
  std::unique_ptr<CDlgIndentTop> m_pTitle;  // the title strip, shown only while docked
  // The compact docked height (1) the pane manager starts with; the title strip hands it to the
  // manager with each placement it asks for, so floating and docking again keep that height.
  int m_nCollapsed = 1;
  // The account line: the eight values (account, balance, equity, stop-out, margin, free margin,
  // floating profit, margin level), their rectangles, the two colours of equity and profit.
  CString m_strAccount[IndentLayout::kAccountRows];
  CRect m_rcAccountLabels[IndentLayout::kAccountRows];
  CRect m_rcAccountValues[IndentLayout::kAccountRows];
  // The label and value texts of the account line as its last painting drew them (masked values
  // as their stars), offered to a driver outside the program.
  CString m_strDrawnAccountLabels[IndentLayout::kAccountRows];
  CString m_strDrawnAccountValues[IndentLayout::kAccountRows];
  CPngButtonEx m_btnAccountHide;  // 5007
  CPngButtonEx m_btnDeposit;      // 5008
  COLORREF m_clrEquity = 0;
  COLORREF m_clrProfit = 0;
  // The pending-order price pictures, light and dark skin.
  std::unique_ptr<Gdiplus::Image> m_imgPriceLeftLight;
  std::unique_ptr<Gdiplus::Image> m_imgPriceRightLight;
  std::unique_ptr<Gdiplus::Image> m_imgPriceLeftDark;
  std::unique_ptr<Gdiplus::Image> m_imgPriceRightDark;

 protected:
  // The account line's figures, colours and mask from the store, and the margin warning.
  void ComputeAccountLine();
  void OnPaint();
  void OnSize();
  void OnMouseMove(POINT p);
  void OnLButtonUp(POINT p);
  BOOL OnSetCursor();
  LRESULT OnNcHitTest(LPARAM lParam);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void WritePendingCells(int row, const VRM2_DATA_ORDER& order, int digits, const ProductEntry* product);
  void RunPendingCommand(UINT command);
  void OpenModifyDialog(const VRM2_DATA_ORDER& order);
  int FirstSelectedOrderRow() const;
  void ShowPendingMenu(int row);
  void AttachSummary(int grid, int row, const SummaryRecord& record);
  void DeleteSummaryRow(int grid, int row);
  void ClearSummary(int grid);
  void WriteProfitSummaryCells(int row, const SummaryRecord& record);
  std::map<LONG, SummaryRecord> m_summaryRecords[4];  // by the rows' item data, one map per summary grid
  LONG m_nextSummaryRecord = 0;
  // The close-mode caption of the trade settings: 63505, 63507 or 64103.
  static CString CloseModeCaption();
  // The grid of a list page (0-4), and of the seam's grid names.
  CtrlDll::CGridCtrl2& ListGrid(int page);
  const CtrlDll::CGridCtrl2* SeamGrid(Grid grid) const;
  // Deletes every data row of the grid with its drawing held.
  static void EmptyGrid(CtrlDll::CGridCtrl2& grid);
  // Header texts of every list and summary grid, with the configured commission name.
  void ApplyHeaderTexts();
  void ApplyCommissionName();
  // The language-dependent texts of the rows (names, sides, kinds); other cells stay.
  void RelabelRows();
  // For a guest login: the stored AccountHide becomes 1 (written once when it was not).
  void MaskForGuest();
  // The panel's layout for its client area now.
  IndentLayout CurrentLayout() const;
  // The width the positions and profit lists need to show their columns up to the profit.
  int ListNeed() const;
  // The summary beside the lists shows: expanded, and the panel wide enough for both.
  bool SummaryShown() const { return m_bExpanded && !CurrentLayout().summaries.IsRectEmpty(); }
  // Shows the horizontal bar under the shown list while its columns are wider than it (the list
  // gives up the bar's height), else hides it and scrolls the list back to its first column.
  void UpdateListScrollBar();
  void OnListScroll(UINT code, int trackPos);
  void CreateGrids();
  void CreateButtons();
};
