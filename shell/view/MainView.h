// CMainView: the one view inside the main frame. It shows one page at a time, a split tree of
// business windows laid out by its CBusinessLayout, with the bottom pane below; builds the default
// page, opens the start page after a login, keeps the user's page list, lets the user drag the
// splitters and the bottom pane's edge, loads the menu bar's menu and hears the notifications that
// concern the whole page. Start-up, ShowMainWindow, the frame and the business windows call it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "chartwnd/MainViewServices.h"
#include "core/StoredBlobs.h"
#include "platform/storvik/StorvikTypes.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/PrintLoop.h"
#include "shell/app/DocTemplate.h"
#include "shell/bars/FloatingToolbar.h"
#include "shell/panes/PaneManager.h"
#include "shell/view/BusinessLayout.h"

class CSeparateBar;
class QImage;
class CToolsView;

// The drag feedback: a 3-pixel white line over the page's windows, a top-most child of the view.
class CDragLineWnd : public CWnd {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CMainView : public CView, public IMainViewServices {
 public:
  static constexpr int kPageInset = 3;
  static constexpr int kMinLeftFrameWidth = 400;
  static constexpr int kTickViewWidth = 300;
  // The narrowest chart a saved board width leaves on the default page.
  static constexpr int kMinChartWidth = 400;
  // The view's notification to the status bar and the tool strip's tracking message.
  static constexpr UINT kPageNameMessage = 0x40A;
  static constexpr UINT kToolsStripTrack = 0x7E9;

  CMainView();
  ~CMainView() override;

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The commands of the menus, the tool bars and the hot keys (the frame routes them here first).
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;

  // --- pages
  // Opens the page to show first after a login (the selected page, the default store's page or
  // the built-in default page) and shows its name in the status bar.
  virtual void LoadStartPage();
  // The built-in default page: quote board, charts by the user's choice with the tool strip, tick
  // view; the alternative page with the quote board on top of four charts.
  void InitDefaultPage();
  void InitDefaultPage2();
  // Destroys every window and node of the page and forgets them.
  void ClearPage();
  // A page of one plain business window that cannot be closed.
  void BuildBlankPage();
  // Replaces the page by the one the blob holds. A damaged blob (pageblob::CheckPage) is refused
  // with one log line before anything changes: FALSE, and the page shown stays. A window of the
  // blob that cannot be made is replaced by a plain window; a page whose windows cannot be made
  // at all is refused the same way. Each chart comes back with its chart number (the per-chart
  // settings it reads); the charts of a page saved before records kept one get them by their
  // places, column by column from the left (the four-chart page's slots 1 to 4).
  virtual BOOL LoadPage(const BlobBytes& blob);
  // Stores the current page under `name` (configuration type 1); *size gets its length. FALSE,
  // storing nothing, without a page; otherwise the store's answer.
  virtual BOOL SavePage(const CString& name, int order, int selected, int* size);
  // Reads the node at `data` (`left` bytes remain) and builds it: windows by CreateBusinessWnd,
  // bars with the splitter width their tag gives (0 for pages of the old form). *consumed advances
  // past the node; null when a window and its plain stand-in both failed (what was built is
  // destroyed). `oldStrip`: the window is a tool strip a page of the old form kept as a plain
  // window. The blob must have passed pageblob::CheckPage: the sizes are trusted here.
  ITreeNode* ReadPageNode(const std::uint8_t* data, std::size_t left, std::size_t* consumed, bool oldStrip = false);
  // The window factory of the page reader: a quote board for kind 1, a chart for kind 2 (with the
  // chart number its record holds, 1 for none), a tick view for kind 12 (id 102), a tool strip for
  // kind 13 (id 99, 3 pixels high), a plain window for any other kind (id 100), created as a child
  // of the view (style 0x56010000) on (0, 0, 10, 10).
  // Null when the window cannot be created. The record is applied later.
  virtual IBusinessWnd* CreateBusinessWnd(const BusinessWndLayoutRecord& record);
  // The user's page list from the store (at login), with the latest page's shown name.
  void LoadPageList();
  // After the latest page was stored at exit: the page list names it (under its shown name), so
  // the list written when the view goes keeps it; the first time it is stored it becomes the
  // start page unless the user chose one.
  void KeepLatestPageInList(int order);
  // Deletes the user's stored page of that name; a missing page is no error.
  virtual BOOL DeletePage(const CString& name);
  // A plain window at an edge of the page under a new root bar of orientation `side` (0: the new
  // window on the right, 1: at the bottom, 2: on the right, 3: at the bottom; it takes 1 - ratio
  // for sides 1 and 2, ratio for 0 and 3). FALSE when the window cannot be made.
  virtual BOOL AddWindowAtEdge(double ratio, int side);
  // A page marked modified (a new page never saved) is offered to the page manager; the mark goes.
  void AskSaveModifiedPage();
  // Opens the saved page of that name (stored or shown form; the system page is the default
  // page) in place of the page shown, after offering to save a new page, and shows its name.
  // FALSE, with a message and the page shown kept, when the store has no such page or refuses it.
  BOOL OpenPage(const CString& name);
  // The default store's page, else the built-in default page (or the four-chart page), named so.
  void OpenDefaultPage(bool fourCharts);

  // The modal dialogs the view's commands open, each through one replaceable runner. The block
  // name dialog gives the typed name in `text` on IDOK; the others ignore it.
  enum ViewDialog : int {
    kDialogPageSave = 1,
    kDialogPageManage = 2,
    kDialogPeriodOrder = 3,
    kDialogBlockEditor = 4,
    kDialogBlockName = 5,
  };
  using DialogRunner = std::function<INT_PTR(CMainView& view, int dialog, CString* text)>;
  // Null restores the real dialogs. Tests record the runs.
  static void SetDialogRunner(DialogRunner runner);
  INT_PTR RunDialog(int dialog, CString* text = nullptr);
  // The watch-list block dialogs live with the watch list's own windows, which register them here
  // once at start-up (parent: the main frame, or the view without one). Without one, IDCANCEL.
  using BlockDialogOpener = std::function<INT_PTR(CWnd* parent, CString* text)>;
  static void SetBlockDialogOpener(int dialog, BlockDialogOpener opener);

  // The trading side's windows the view's commands open. Each member calls the trading controller
  // (nothing while there is none); tests record the calls instead.
  struct TradeCalls {
    std::function<void(const CString& menuText)> openAccountPage;
    std::function<void(int kind)> openTradeWebPage;
    std::function<void()> showIndentPanel;
    std::function<void()> showAccountDialog;
    std::function<void()> showReportWindow;
    std::function<void(int codeId, int side, int range)> openOrderDialog;
    std::function<void()> showTradeSettings;
    std::function<void(int codeId)> showSpecifications;
  };
  // Null members restore the controller's calls.
  static void SetTradeCalls(const TradeCalls& calls);

  // The states the update handlers give a menu item: -1 leaves it as it is.
  struct CommandUiState {
    int enable = -1;
    int check = -1;
  };
  // The state of command `id` standing at `position` of its menu; FALSE when the view has no
  // handler for it (the frame's own then applies).
  BOOL OnUpdateCommandUI(UINT id, int position, CommandUiState* state) const;

  // Message 0x52C from the quote board's menu: `request` 32766 asks for a new watch-list block,
  // 32760-32765 add `code` to the block at that position. Answers 1.
  static constexpr UINT kWatchBlockMessage = 0x52C;
  LRESULT OnWatchBlockRequest(WPARAM request, LPARAM code);

  // The product a built-in page's charts and tick view show: the one the user picked last (on a
  // board or a chart) while the dictionary knows it, else the dictionary's first query product.
  int PageProduct() const;
  int m_nLastProduct = 0;

  // The page now shown is `name`: the status bar shows it (0x40A).
  void ShowPageName(const CString& name);

  // --- the page list
  // Selects every entry that names the page `name` names (SamePageName) and unselects the
  // others; TRUE when one matched.
  BOOL SelectPageByName(const CString& name);
  // The order of the first entry that names the page `name` names, else the number of pages.
  int GetPageOrder(const CString& name) const;
  void CopyPageList(const LayoutInfoList& list);
  // Brings the list's names into the one form the store keeps whatever the language (a name
  // shown for the latest or the system page in any language becomes its stored name; entries
  // that then name the same page become one, selected when either was). Names are made shown
  // only where they are shown.
  void LocalisePageNames();

  // --- layout and input
  // Lays the page out in the view's client area (less the bottom pane).
  virtual void RecalcPaneLayout();
  void SetBottomPaneHeight(int height);
  // Recomputes the edge strips and places the bottom pane, then the page.
  void LayoutBottomPane();
  // Collapses a node to 1 pixel (remembering its width) or expands it back; the node and the bar
  // holding it are laid out again when the state changed.
  void SetPaneShown(ITreeNode* node, BOOL show);
  // Shows or hides the chart tool strip as the pointer (a screen point) approaches it.
  virtual void TrackToolsStrip(POINT screen);
  // The tool strip's inner window, null without one.
  HWND GetToolsStripWnd() const;
  // Hides the drawing palette of every chart window of the page (the frame is being hidden).
  virtual void HideChartPalettes() {}
  // The active business window and its kind; null and 0 when none.
  virtual CWnd* GetActiveBusinessWnd(int* kind) const;
  // Whether `id` is a chart command the view passes on to the active business window.
  static bool IsForwardedCommand(UINT id);
  // Posts WM_COMMAND `id` to the window chart commands go to (ChartCommandTarget); nothing
  // without one.
  void ForwardToActiveWnd(UINT id);
  // The page's chart: the chart the user had active last while it is on the page, else the first
  // linked chart, else the page's first chart; null on a page without charts.
  IBusinessWnd* PageChart() const;
  // Where a chart command goes: the active business window, but for a quote board, a tick view
  // or the tool strip (which take none) the page's chart when the page has one.
  CWnd* ChartCommandTarget() const;
  // A drawing tool: the frame's hidden drawing palette is shown once and remembered.
  static bool IsDrawToolCommand(UINT id);
  void ShowDrawPaletteForTool();
  // Every window below `node` (pre-order) with a window and of `kind`; windows are leaves.
  void CollectBusinessWnds(ITreeNode* node, int kind, std::vector<IBusinessWnd*>& out) const;

  // --- what the charts and the quote board ask of the view
  HWND GetToolStripWindow() const override { return GetToolsStripWnd(); }
  BOOL IsDrawToolPaletteShown() const override { return m_bDrawPaletteShown; }
  std::vector<CWnd*> CollectBusinessWnds(int kind) const override;
  BOOL HasQuoteWindow() const override { return m_layout.m_pReportView != nullptr; }
  // A product chosen elsewhere: the board selects it unless it came from the board, the page's
  // tick view shows it, and so does every chart that is linked or has no product yet. A page
  // without a tick view changes nothing beyond the board.
  void ShowCode(int codeId, int fromQuoteBoard) override;
  // Replaces the entry at `position` of `parent` by a new popup titled `title` of the registered
  // formulas (a copy taken under the K-line store's lock becomes the formula map), in ordinal name
  // order: main chart 0 / common 0 the minor indicators in category popups (43000 + n), 1 / 0 the
  // main-chart ones (41000 + n), 0 / 1 the common ones (42000 + n, a separator, 42500 + m), 1 / 1
  // nothing. A name list leaves out the built-in formulas it does not hold.
  void BuildIndicatorMenu(CMenu* parent, int position, BYTE mainChart, BYTE common, const CString& title,
                          const std::vector<CString>* names) override;
  // Replaces the entry at `position` by the popup of the user's own formulas of the formula map
  // the last BuildIndicatorMenu left (45000 + n); greyed when there are none.
  void BuildCustomIndicatorMenu(CMenu* parent, int position, const std::vector<CString>* names) override;
  // Replaces the entry at `position` by a popup of the saved page names in list order (40000 + n),
  // the current page checked.
  void BuildPageMenu(CMenu* parent, int position) override;
  // Takes the analysis popup out of the main menu (destroying it); the slots behind it move back.
  void RemoveAnalysisPopup() override;
  // The page at `index` of the page list opens (OpenPage).
  void OpenListedPage(int index) override;

  // --- screenshot
  // The view's screenshot command and the frame's "save picture to file", which the frame passes
  // to the view first.
  static constexpr UINT kScreenCaptureCommand = 33332, kSaveScreenCommand = 33775;
  // Saves the whole primary screen as "screen/<UTC date and time>.bmp" beside the program, tells
  // the user where and opens the folder; nothing is shown when the picture could not be saved.
  void OnScreenCapture();

  // --- printing the page as it shows
  static constexpr UINT kPrintCommand = 57607, kPrintDirectCommand = 57608, kPrintPreviewCommand = 57609;
  // The snapshot of the page printed on one landscape page (after the print dialog) or shown in
  // the print preview; with no default printer the user is told (text 4753) and nothing happens.
  void OnFilePrint();
  // The print without the dialog, on the default printer as it is set up.
  void OnFilePrintDirect();
  void OnFilePrintPreview();
  // Hides the terminal's pop-ups over the page and takes the page's picture.
  void CaptureViewForPrint();
  // Hides this process's visible pop-up windows above the frame, remembering them.
  void HideOverlappingWindows();
  // Shows the remembered pop-ups again.
  void ShowHiddenWindows();
  // Starts the full-screen strip's slide up when it has a window.
  void SlideFloatingToolbarAway();
  // The print steps: landscape (in the preview a paper of the page's size, one page), the scales
  // from screen to printer resolution; the grey picture stretched onto the page; the end.
  void OnBeginPrinting(CDC* dc, CPrintInfo* info);
  void OnPrint(CDC* dc, CPrintInfo* info);
  void OnEndPrinting(CDC* dc, CPrintInfo* info);
  void OnEndPrintPreview();
  // The printed picture of a snapshot: scheme backgrounds white, light lines and the scheme's
  // line colours black, everything grey.
  static QImage PrintColours(const QImage& snapshot, const COLORREF* scheme, int count);

  CBitmap m_printSnapshot;
  CRect m_rcSnapshot;
  int m_nScreenDpiX = 96, m_nScreenDpiY = 96, m_nPrinterDpiX = 96, m_nPrinterDpiY = 96;
  float m_fPrintScaleX = 1, m_fPrintScaleY = 1;
  std::vector<HWND> m_hiddenWnds;

  // --- page window requests (WM_BUSINESS_REQUEST) and what they do to the page
  // A request posted by a window of the page: close, maximize, restore, split, switch kind, go
  // back. A request whose window is no longer on the page is dropped. Answers 0.
  LRESULT OnBusinessRequest(WPARAM code, LPARAM wnd);
  // 0x4C8: a window asks to become the record's kind with that record (owned from here on and
  // freed in every case).
  LRESULT OnSwitchRequest(WPARAM wnd, BusinessWndLayoutRecord* record);
  // Whether wnd is a live window of the current page (found by a walk over the tree).
  bool IsPageWindow(const IBusinessWnd* wnd) const;
  // Whether every window of the page that shows has what a trader looks at first: a quote board
  // a quoted row, a chart its history in the chart it shows (more than the live bar of K-lines,
  // the day's minutes, ticks), a tick view its ticks. A window hidden behind a maximised one or
  // collapsed is not waited for. False without a page.
  bool PageShowsItsData() const;
  // Takes the window off the page; when nothing is active then, the maximized window or the
  // root's first window becomes active.
  void CloseBusinessWnd(IBusinessWnd* wnd);
  // A plain window beside wnd (orientation 0: new on the left; 1: new below), both halves. Null,
  // with text 4735 and nothing changed, when wnd is under 100 pixels in that direction.
  virtual IBusinessWnd* SplitActiveWindow(int orientation, IBusinessWnd* wnd);
  // Replaces wnd by a window of `kind` (1 quote board, 2 chart), keeping wnd's record in its
  // history; a window already of that kind only takes the record. Null when nothing was made. A
  // quote board is left as it is (it opens charts itself).
  IBusinessWnd* SwitchWindowKind(IBusinessWnd* wnd, int kind, BusinessWndLayoutRecord* record);
  // The same for any window, a quote board too (the chart commands on a page without a chart).
  IBusinessWnd* TurnWindowInto(IBusinessWnd* wnd, int kind, BusinessWndLayoutRecord* record);
  IBusinessWnd* CreateWindowOfKind(IBusinessWnd* wnd, int kind, const BusinessWndLayoutRecord* record);
  // Escape: the last record of the window's history comes back; without one nothing changes.
  void GoBack(IBusinessWnd* wnd);
  IBusinessWnd* ReplaceWithReportView(IBusinessWnd* old);
  // The chart takes chart number `wanted` when no other chart of the page holds it, else the
  // lowest number none holds (CBusinessLayout::PickChartNumber).
  IBusinessWnd* ReplaceWithKLineView(IBusinessWnd* old, int wanted = 0);
  // `made` (owned) takes old's node place, area, history, maximized and active state and page
  // roles, and old is destroyed; null, old untouched, when made's window cannot be created.
  virtual IBusinessWnd* ReplaceBusinessWnd(IBusinessWnd* old, IBusinessWnd* made);
  // The page's live chart windows in pre-order.
  void CollectChartWindows(std::vector<IBusinessWnd*>& out) const;
  // The linked charts take the product of a quote board's chart record (see the layout's).
  BOOL ApplyRecordToAll(BusinessWndLayoutRecord* record, IBusinessWnd* sender);
  // A product picked in the keyboard wizard over `sender`, a window of the page: every chart and
  // tick view of the page takes the record's product. FALSE, the record kept by the caller, when
  // `sender` is no window of the page; otherwise the record is freed.
  BOOL ApplyPickedProduct(BusinessWndLayoutRecord* record, IBusinessWnd* sender);
  // Every chart drops its data and asks for its product again (the product lists changed).
  void ReloadAllChartProducts();
  // The first quote board queries now and rebuilds its list (0x401 kind 17).
  void RefreshFirstQuoteBoard();
  // Every window below node takes its caption buttons' pictures again (after a skin change).
  void UpdateAllCaptionButtons(ITreeNode* node);

  // --- what the trading side asks after trades and product changes
  // Every K-line view of the page that shows product `code` takes the change of a position
  // (kind 3) or an order (kind 7): removed (action 0), added (1), changed (2).
  void NotifyKLineViewsOfCode(int code, DWORD id, int kind, int action);
  // Every K-line view reloads the order lines of its product and repaints them.
  void RefreshKLineOrderLines();
  // After product names changed: the first tick view shows its product again, every chart
  // rebuilds its title's names (0x401 kind 38), the first quote board refreshes (kind 1).
  void RefreshTickViewsAndCharts();
  void RefreshTradeWindows() { RefreshTickViewsAndCharts(); }
  // Every quote board of the page rebuilds its list (0x401 kind 17).
  void RefreshQuoteListPages();
  // After an account switch: the quote boards refresh, the user's pages are loaded again, every
  // K-line view takes its product again and the windows refresh (command 33235).
  void ReloadAfterAccountSwitch();

  // --- menus
  // Loads the main menu of the interface language (129, 1426, 1427) and trims it: the traditional
  // Chinese item with "onlychsimple", deposit and customer centre for a demo account, the
  // configured deposit button in the trade popup. FALSE, with box 5008 and the old menu kept, for
  // a language without one.
  BOOL LoadMainMenu();
  // LoadMainMenu, then the hot-key texts and the language's check mark.
  void ReloadMenus();
  void ResetMenuPositions();
  // The frame's menu bar takes the main menu again.
  virtual void UpdateMenus();
  // The menus follow the newly active business window: a chart gets the analysis popup (built for
  // its display mode), any other window takes it out; then the configured trims.
  virtual void OnActiveWindowChanged(IBusinessWnd* wnd);
  HMENU GetMainMenu() const { return m_menuMain.GetSafeHmenu(); }
  // Inserts the analysis popup (which the main menu then owns) after slot 1; nothing while one is in.
  void InsertAnalysisPopup(HMENU popup, const CString& title);
  // The analysis popup's sub-menus for the active chart's display mode; `grey` greys the
  // main-chart indicators. Nothing when that mode was built last.
  void RebuildChartMenus(BOOL grey);
  // The view-combination items of the active chart (five in the candle mode, else its pane count).
  void BuildChartComboMenu(CMenu* combo);
  // Writes each entry's hot key behind its text (after a tab), sub-menus too.
  void ApplyHotKeyTexts(CMenu* menu);
  // Appends "\t" and the hot key of the item text; FALSE when the text has none.
  BOOL GetHotKeyText(CString& text);
  // Checks the entries of `menu` whose text is `name` (stored page names shown by their texts) and
  // clears the other checks; the view's page name becomes `name`.
  void CheckPageMenuItem(CMenu* menu, CString name);
  // The popup at a slot of the main menu; null when the slot holds none.
  CMenu* GetSlotPopup(int slot) const;

  // What the menus read of one formula, copied out of the registry.
  struct MenuFormula {
    CString name;
    CString description;
    CString category;
    int builtIn = 1;
    int common = 0;
    BYTE mainChart = 0;
  };
  // Ordinal (code-unit) order of formula names.
  struct OrdinalLess {
    bool operator()(const CString& a, const CString& b) const;
  };

  // --- fields
  CBusinessLayout m_layout;
  CRect m_rcEdge[4];  // left, bottom, right, top strips of the page
  ITreeNode* m_pRoot = nullptr;
  int m_nHitEdge = -1;
  CSeparateBar* m_pHitBar = nullptr;
  IBusinessWnd* m_pMaximized = nullptr;
  BOOL m_bDragging = FALSE;
  int m_nDragPos = 0;
  BOOL m_bTrackingLeave = FALSE;
  CRect m_rcBottomPane;
  BOOL m_bBottomDetached = FALSE;
  int m_nBottomHeight = 0;
  CToolsView* m_pToolsView = nullptr;
  CPaneManager m_wndPaneManager;
  CFloatingToolbar m_wndFloatingToolbar;
  CMenu m_menuMain;
  LayoutInfoList m_pageList;
  CString m_strPageName;
  int m_nMenuSlots[8] = {0, 1, -1, 2, 3, 4, 5, 6};
  int m_nLastChartMode = -1;
  std::map<CString, MenuFormula, OrdinalLess> m_formulaMap;  // the last indicator build's formulas
  CString m_strMenuPageName;  // the page name that last got a menu check mark
  // Set when a drawing command showed the frame's drawing palette; the palette's close clears it.
  BOOL m_bDrawPaletteShown = FALSE;
  BOOL m_bPageModified = FALSE;
  CDragLineWnd m_wndDragLine;
  HWND m_hLastChart = nullptr;  // the chart that was active last (kept by its handle: it may go)

 protected:
  virtual int OnCreate();
  virtual void OnDestroy();
  virtual LRESULT OnDataChange(WPARAM kind, LPARAM value);
  void OnSize();
  void OnPaint();
  void OnNcHitTest(POINT screen);
  BOOL OnSetCursor();

 private:
  // The page's copies of the layout's root and maximized window follow the layout.
  void SyncFromLayout();
  // The target strip of a drag: the edge strip, or the hit bar's splitter rectangle.
  CRect DragStrip() const;
  bool DragIsVertical() const;
  void ShowDragLine(bool show);
  void FinishDrag();
  void FinishBarDrag(CSeparateBar* bar);
  void FinishEdgeDrag(int edge);
  void ActivateAndLayout();
  // LoadMainMenu's trims of the freshly loaded menu.
  void TrimLoadedMenu();

  // The windows the page reader made, with the records they take once the old page is gone.
  struct ReadWindow {
    IBusinessWnd* wnd;
    BusinessWndLayoutRecord record;
  };
  std::vector<ReadWindow> m_readWindows;
  // The nodes the page reader found collapsed in the saved page.
  std::vector<ITreeNode*> m_readCollapsed;
};

// The default page's changes to the tick view's record: total size = the fixed size at offset 24,
// the product at 28, its type bytes at 32-34 (35 zero), the tab name at 52 (at most 30 units with
// its terminator), and at 48 1 for tab id 255 or a first type byte 0xFF, else 0.
void PatchTickViewRecord(BusinessWndLayoutRecord& record, int code, const std::uint8_t type[3], const CString& tabName,
                         int tabId);

// Page names as the store keeps them: the latest page is "最新页面" and the system page "系统页面",
// whatever the interface language; their traditional forms and their shown names (texts 4630 and
// 4629) in any of the three languages name the same pages. StoredPageName gives the stored form,
// ShownPageName the shown one in the language in force (other names stay), SamePageName compares
// two names that way, and StorePageNames turns a list's names into their stored form, entries
// naming the same page merged into the first (selected when any of them was).
CString StoredPageName(const CString& name);
CString ShownPageName(const CString& name);
bool SamePageName(const CString& a, const CString& b);
void StorePageNames(LayoutInfoList& list);

// The one main view while it exists (null before and after): the quote board's drag window looks
// for its drop target among the view's direct children. Tests may set any window.
CWnd* GetMainViewInstance();
void SetMainViewInstance(CWnd* view);
// The same view as a CMainView (null when none, or when a test set another window).
CMainView* GetMainView();
