// CKLineView: the chart page window (page kind 2) of the main view. One real child window hosting
// a window-layer screen with the title bar, the K-line, intraday and tick charts, the full-window
// tick list and the indicator strip; it shows one product in one display mode, moves through the
// products of a category or watch list, routes the stores' change notices to its charts and
// refreshes its data at most every 5 s. The main view's page code creates and drives it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "chartwnd/ChartView.h"
#include "chartwnd/TitleWnd.h"
#include "chartwnd/ToolStripChartSettings.h"
#include "chartwnd/VirtualBorderWnd.h"
#include "chartwnd/VirtualScreen.h"
#include "chartwnd/VirtualSplitterWnd.h"
#include "chartwnd/ZhiBiaoSwitchWnd.h"
#include "drawlines/DlgDrawTool.h"
#include "drawlines/FenShiDrawLineMgr.h"
#include "drawlines/KlineDrawLineMgr.h"
#include "drawlines/TickDrawLineMgr.h"
#include "intraday/FenShiWnd.h"
#include "intraday/FullFenBiWnd.h"
#include "intraday/TickWnd.h"
#include "kline/ChartMenuLayout.h"
#include "kline/KLineOrderLines.h"
#include "kline/KLineWnd.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "platform/win/qt/UiProbe.h"
#include "shell/view/BusinessWnd.h"

// The program-wide price-line switches of the chart tool strip (stored in [ChartParas]); every
// new chart takes the bid and ask lines, the order lines read theirs. Only the strip changes them.
extern BOOL g_bKLineShowBidLine;
extern BOOL g_bKLineShowAskLine;
extern BOOL g_bKLineShowDealLine;
extern BOOL g_bKLineShowDealAverageLine;
extern BOOL g_bKLineShowConsignLine;

// Shows a product in the main view's quote, tick and linked chart views (code id, flag: 1 skips
// the quote views). The main view's page requests set it; unset, a linked step announces nothing.
using LinkedChartsShowCode = std::function<void(int codeId, int flag)>;
void SetLinkedChartsShowCode(LinkedChartsShowCode hook);
// Announces a linked step's product through the hook (nothing while it is unset).
void ShowCodeInLinkedCharts(int codeId, int flag);
// The installed hook (empty when none).
const LinkedChartsShowCode& GetLinkedChartsShowCode();

class CKLineView : public IBusinessWnd, public CVirtualSplitterWndEventHandler, public IChartView {
 public:
  // Display modes: -1 before the first switch.
  static constexpr int kModeNone = -1, kModeKLine = 0, kModeIntraday = 1, kModeTick = 2, kModeFullTicks = 4;
  // The view's own messages.
  static constexpr UINT kShowMessageBox = 0x5F4;  // wParam: a heap CString, shown and freed
  static constexpr UINT kLineTextEntry = 0x5F5;   // wParam: pane index
  static constexpr UINT kLineColour = 0x5F7;      // lParam: COLORREF
  static constexpr UINT kPaletteReset = 0x659;
  static constexpr UINT kRestoreChartSettings = 0x1103;
  // The title bar's notifications the view acts on (with the real buttons' 1934-1940).
  static constexpr UINT kTitleDrawTools = 0x778, kTitleRefresh = 0x779, kTitleCombo = 0x4CD;
  static constexpr UINT kToggleQuoteList = 0x798, kToggleTickView = 0x799;
  static constexpr UINT kLinkageCommand = 33349;
  // The title bar's pane-count button: wParam, lParam the client point under it.
  static constexpr UINT kPaneCountPopup = 0x5F6;
  static constexpr DWORD kRefreshPeriodMs = 5000;
  static constexpr int kTitleHeight = 25, kStripHeight = 17;
  // Where the view's record keeps its chart number (1..4), so a chart of a saved page comes back
  // with its own per-chart settings; records written before it was kept hold 0 there.
  static constexpr int kRecordChartNumberAt = 44;

  // Nothing is created as a window yet; chart number 1, no product.
  explicit CKLineView(ITreeNode* parentNode = nullptr);
  // Drops the product's live-quote watch and records the product and period as the last closed.
  ~CKLineView() override;

  // --- page-window operations
  int GetKind() override { return kBusinessKindKLine; }
  // The page's record of the view: the 24-byte header, the view block (product, mode, chart
  // number, flags, watch-list block) and the three chart windows' state streams; the caller frees it.
  BusinessWndLayoutRecord* GetLayoutRecord() override;
  // Restores a record from disk or from another window; every length in it is checked first, and
  // what is damaged is skipped with one log line. Null is ignored. The chart number stays: the
  // page code gives it before the window is created.
  void SetLayoutRecord(const BusinessWndLayoutRecord* record) override;
  // The record's length plus the page writer's leading byte.
  int GetSaveSize() override;
  // At most once in 5000 ms: reloads the current chart's data (0 when too early, else 1).
  BOOL OnPeriodicQuery() override;
  // The skin update (through the view's command layer); the whole chart is drawn again.
  void UpdateCaptionButtons() override;
  // The full tick list's two volume boxes keep every key typed into them, hot keys included.
  BOOL KeepsKeys(HWND target) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // The K-line period kind a period command sets (1 minute to month); 0 for any other id.
  static int PeriodOfCommand(UINT id);

  // --- products
  // Shows a product (type word: its three type bytes); mode -1 keeps the mode (a view without
  // one takes the K-line chart); keepState keeps the charts' drawn lines.
  virtual void SetProduct(int productId, int typeWord, int mode, BOOL keepState);
  // The first product of a new view: the last closed product and period win when recorded.
  virtual void InitProduct(int productId, int typeWord, int mode, int unused = 0);
  // Stores the product (and its type bytes when given), shows it, updates the title bar.
  void ChangeProduct(int productId, int typeWord);
  // The next or previous tradable product of the view's category or watch-list block; linked
  // views follow.
  void StepProduct(BOOL forward) override;

  // --- display modes
  // Shows the chart of mode 0, 1 or 2, or the full tick list (4); the current mode does nothing.
  void SwitchChartMode(int mode) override;
  // Enter: K-line -> intraday (on the cursor's day) -> tick -> K-line.
  void ToggleChartMode() override;
  // The chart context menu of the display mode at the pointer (the chart windows' right button);
  // the indicator menu while the chart shown has a selected indicator; nothing in mode 4.
  void ShowContextMenu() override;
  // The pane-count popup at a client point (the title bar's 0x5F6); one at a time.
  void ShowPaneCountMenu(POINT clientPoint);
  // The user's choice of 1..5 panes for the chart shown: its count and the indicators of its
  // sub-panes are stored for the chart's slot (a K-line's count stands for the intraday and tick
  // charts too, an intraday chart's for the tick chart), and the indicator strip is rebuilt.
  void ApplyPaneCount(int n);
  // Appends the chart-combination popup (8006-8008, the current combination checked).
  void AddChartComboMenu(CMenu* menu);
  // What the menus' check marks read, taken once.
  ChartMenuState GetMenuState() const;
  // The indicator commands (the 74 fixed ones, 41000-50000, 32975/32976, 33267, 33414-33417);
  // FALSE for any other id.
  BOOL OnIndicatorCommand(UINT id);
  // Escape on a chart with nothing of its own to undo: back to the mode the view left, or, when
  // there is none, the page asks its parent to leave it (0x464, 11).
  void LeaveChartByEscape() override;
  // Places every pane for the view's size, flags and mode.
  void RecalcLayout();
  void OnSplitterMoved(int) override { RecalcLayout(); }
  // The current chart's shown panes, main pane included (0 in the other modes).
  int GetVisiblePaneCount() const;
  // The keyboard wizard's indicator: the K-line chart takes any; the intraday and tick charts
  // their listed built-ins and sub-pane formulas.
  void SelectIndicatorByName(const CString& name);

  // --- drawing tools
  static constexpr UINT kDrawingPaletteCommand = 33442, kDrawingPaletteForward = 5004;
  // Commands 697-729: the drawing tool of the family on show (697 none, 698 unset, 699-726 the
  // tools and the eraser), 719 the snail calendar (K-line only), 727 and 729 delete the selected
  // line or all lines (every K-line pane; panes 0 and 1 of the intraday and tick charts), 728
  // the selected line's properties. Nothing in a mode without drawn lines.
  void OnDrawToolCommand(UINT command);
  // The tool code a drawing command stores (34 none, -1 unset, 33 the eraser); -2 for the
  // commands that store none.
  static int ToolOfDrawCommand(UINT command);
  // Shows the drawing-tool palette; the first time it is placed at the right edge of the title
  // bar's product box. Nothing in the full tick list or without the palette's window.
  void OnDrawingPalette();
  // The view hidden (a page switch): a shown palette is hidden with it.
  void OnShowWindow(BOOL show, UINT status);

  // Where the view's drawn parts are, for a driver outside the program (host client
  // coordinates of the screen window): "mode", "product" and "active" (texts: the display mode,
  // the product id, 1 while this is the active page window), "title-tool:<id>" for each
  // tool button on show, "kline-plot" (the main pane's plot while the K-line chart shows) and
  // "order-line:<kind>:<id>" (a drawn order line's label box, its price as text).
  std::vector<UiProbeSpot> ProbeSpots() const;

  // --- reference lines
  static constexpr UINT kReferenceLineCommand = 32919;
  // The reference-line dialog over the product's saved prices; OK stores what the user kept and
  // the K-line chart shows it at once (a failed write is told and the lines still show).
  void OnReferenceLine();

  // --- price lines and skin (the tool strip and the page code)
  virtual void SetShowBidLine(BOOL show);
  virtual void SetShowAskLine(BOOL show);
  // The tool strip's program-wide average-price and pending-order switches taken into the K-line
  // chart; the order lines follow while the main pane shows.
  void ApplyDealAverageLineSetting();
  void ApplyConsignLineSetting();
  // 20 empty slots right of the newest bar (tick) or none; the intraday chart has no room.
  void SetRightBlankSpace(BOOL on);
  // What the tool strip calls on this chart (the view's own calls unless replaced; null restores).
  IToolStripChartSettings* GetToolStripSettings() { return m_pStripSettings ? m_pStripSettings : &m_ownStripSettings; }
  void SetToolStripSettings(IToolStripChartSettings* settings) { m_pStripSettings = settings; }
  // The linkage toggle: joins or leaves the main view's linkage map and stores "Linkage".
  void OnLinkage();
  // The title bar's product button passes a text of the product; nothing is done with it.
  void OnTitleProductRequest(const std::string& text);
  // The K-line type of a line-type command (0..6); -1 for any other id.
  static int KlineTypeOfCommand(UINT id);
  // Reloads the intraday chart for its shown day and day count and repaints it.
  void ReloadIntraday();
  void OnSkinChanged();

  // --- IChartView
  int GetDisplayMode() const override { return m_nDisplayMode; }
  int GetPeriodKind() const override;
  int GetPreviousDisplayMode() const override { return m_nPrevMode; }
  int GetProductId() const override { return m_nProductId; }
  int GetChartNumber() const override { return m_nChartNumber; }
  BOOL GetLinkage() const override { return m_bLinkage; }
  void ChangeProduct(int productId, COLORREF typeWord) override { ChangeProduct(productId, int(typeWord)); }
  void SetKlineTypeByCommand(UINT command) override;
  BOOL IsAskLineShown() const override { return m_pKLineWnd->m_bShowAskLine; }
  BOOL IsBidLineShown() const override { return m_pKLineWnd->m_bShowBidLine; }
  BOOL IsAveragePriceLineShown() const override { return m_pKLineWnd->m_bDisplayFlagA; }
  BOOL IsTradeLineShown() const override { return m_pOrderLines->m_bShowDealLine; }
  std::vector<CString> GetIntradayIndicatorNames() const override;
  std::vector<CString> GetTickIndicatorNames() const override;

  // --- the parts, owned (tests put recording ones in before the window is created)
  CKLineWnd* GetKLineWnd() { return m_pKLineWnd.get(); }
  CFenShiWnd* GetFenShiWnd() { return m_pFenShiWnd.get(); }
  CTickWnd* GetTickWnd() { return m_pTickWnd.get(); }
  CFullFenBiWnd* GetFullFenBiWnd() { return m_pFullFenBiWnd.get(); }
  CTitleWnd* GetTitleWnd() { return m_pTitleWnd.get(); }
  CZhiBiaoSwitchWnd* GetSwitchWnd() { return m_pSwitchWnd.get(); }
  CKLineOrderLines* GetOrderLines() { return m_pOrderLines.get(); }
  CVirtualScreen* GetScreen() { return &m_screen; }

  // --- the data model
  int m_bPalettePlaced = 0;
  int m_nDisplayMode = kModeNone;
  int m_nPrevMode = kModeNone;
  BOOL m_bInfoBar = TRUE;
  BOOL m_bStrip = TRUE;
  BOOL m_bTitle = TRUE;
  BOOL m_bWatchBlock = FALSE;  // the product list is a watch-list block, else the category
  CString m_strWatchBlock;
  int m_nProductId = 0;
  int m_nProductType = 0;      // the three type bytes, low byte first
  int m_nWatchedProduct = 0;   // registered for live quotes
  int m_nChartNumber = 1;      // 1..4: [Chart<n>] and the ViewCount keys; 5: a chart beyond the four, no settings
  CToolTipCtrl m_toolTip;
  CDlgDrawTool m_palette;
  CKlineDrawLineMgr* m_klineManagers[5] = {};
  CFenShiDrawLineMgr* m_fenShiManagers[5] = {};
  CTickDrawLineMgr* m_tickManagers[5] = {};

  // The strip's calls on this view, as the view does them.
  class OwnStripSettings : public IToolStripChartSettings {
   public:
    explicit OwnStripSettings(CKLineView& view) : m_view(view) {}
    void SetRightBlankSpace(BOOL on) override { m_view.SetRightBlankSpace(on); }
    void ApplyConsignLineSetting() override { m_view.ApplyConsignLineSetting(); }
    void ApplyDealAverageLineSetting() override { m_view.ApplyDealAverageLineSetting(); }

   private:
    CKLineView& m_view;
  };
  OwnStripSettings m_ownStripSettings{*this};
  IToolStripChartSettings* m_pStripSettings = nullptr;

  // The views alive (tests count the windows a page made and cleared).
  static int LiveCount();

 protected:
  // The command layer works on the view's parts directly.
  friend class CKLineViewCommandLayer;
  int OnCreate() override;
  // The page window's own creation; non-zero when it failed.
  virtual int CreateBase();
  virtual void OnDestroy();
  // The data-change notice (0x401); always answers 0.
  virtual void OnDataUpdate(int kind, LPARAM lParam);
  void OnRestoreChartSettings();
  // The pane count (where the chart number stores one) and sub-pane indicators of the chart of
  // `mode` (K-line, intraday, tick) from setting.ini: at creation and after a saved state reset
  // that chart's panes.
  void RestorePanes(int mode);
  void OnKeyDown(UINT key);
  // The title bar's notices 0x778, 0x779, 0x4CD, 1934-1940; 0x798 and 0x799 show or hide a side
  // page window and answer FALSE when the request went to the main view instead.
  BOOL OnTitleNotice(const MSG& msg);
  void ToggleSidePage(int which);
  // The indicator commands' steps.
  void OnIndicatorMenuCommand(UINT id);
  void OnStepIndicator(bool next);
  void OnDeleteIndicator();
  void OnIndicatorParams();
  void OnEditFormula();
  void OnFormulaNotes();
  // The current chart's selected sub-pane indicator and selected formula ("" in other modes).
  CString CurrentIndicatorName() const;
  CString CurrentFormulaName() const;
  // The menu's indicator popup filled by the main view's builders for the mode.
  void BuildIndicatorPopups(CMenu* popup, int mode) const;
  // The chart window of a mode (null for 4 and -1) and its line managers' tool tip.
  CVirtualWnd* ChartOf(int mode) const;
  void SetChartActive(int mode, BOOL active);
  void InvalidateCurrentChart(int layer);

  CVirtualScreen m_screen;
  std::unique_ptr<CTitleWnd> m_pTitleWnd;
  CVirtualBorderWnd m_titleRule;
  std::unique_ptr<CKLineWnd> m_pKLineWnd;
  CVirtualBorderWnd m_stripRule;
  std::unique_ptr<CZhiBiaoSwitchWnd> m_pSwitchWnd;
  std::unique_ptr<CKlineDrawLineMgr> m_klineManagerStore[5];
  std::unique_ptr<CFenShiDrawLineMgr> m_fenShiManagerStore[5];
  std::unique_ptr<CTickDrawLineMgr> m_tickManagerStore[5];
  std::unique_ptr<CKLineOrderLines> m_pOrderLines;
  std::unique_ptr<CFenShiWnd> m_pFenShiWnd;
  std::unique_ptr<CTickWnd> m_pTickWnd;
  std::unique_ptr<CFullFenBiWnd> m_pFullFenBiWnd;
};
