// CDlgMiniMode: the compact mode of the terminal: a narrow top-most window of 240 x 560 with a
// caption strip (logo, close, minimise, back to the full window, order panel), the account summary
// in three or eight rows with buttons to hide the amounts, switch demo to real (or deposit) and
// fold the rows, the quote list of the user's own products and the button that opens the product
// chooser. Dragged against a screen edge it docks and slides away (CMiniDock).
// StartTradingDialogs makes the one instance (TradePanelWindows::MakeMiniWindow), hidden; the main
// frame, the application and the controller show it through ShowMiniMode.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "controls/GridCtrl2.h"
#include "controls/PngButtonEx.h"
#include "marketdata/MarketData.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/Font.h"
#include "platform/win/qt/GdiPlus.h"
#include "tradepanels/MiniDock.h"
#include "trading/TradePanelSeam.h"

class CDlgMiniMode : public CDialog, public IDlgMiniMode {
 public:
  static constexpr UINT kTemplateId = 630;
  static constexpr UINT kGridId = 6003;
  static constexpr int kWidth = 240;
  static constexpr int kHeight = 560;
  static constexpr int kRows = 8;
  // The buttons' ids and the messages their clicks post.
  static constexpr UINT kCloseId = 6500, kMinimizeId = 6501, kRestoreId = 6502, kHideId = 6503, kDemoRealId = 6504,
                        kFoldId = 6505, kChooserId = 6506, kPanelId = 6507;
  static constexpr UINT kMsgClose = 0xC35, kMsgMinimize = 0xC36, kMsgRestore = 0xC37, kMsgHide = 0xC38,
                        kMsgDemoReal = 0xC39, kMsgFold = 0xC3A, kMsgChooser = 0xC3B, kMsgPanel = 0xC3C;
  static constexpr UINT_PTR kTimerLeave = 1, kTimerSlide = 2;

  CDlgMiniMode();
  ~CDlgMiniMode() override;
  static void RegisterTemplates();

  // --- ITradeWindow
  BOOL CreateTradeWindow(UINT templateId, HWND parent) override;
  HWND GetTradeHwnd() const override { return m_hWnd; }
  void ChangeLanguage() override;
  // The button images and logo of the theme now set, the colours, the list rebuilt, repainted.
  void ApplySkin() override;
  // --- IDlgMiniMode
  // Rebuilds the quote list of the user's custom products and repaints.
  void RefreshCustomProductList() override;
  // After an account switch: "MiniMode: notifyswitchaccount count=%d", then the list rebuilt.
  void OnAccountSwitched() override;
  // 0x401 kinds (see the table of the window's messages); 0.
  LRESULT OnDataUpdate(int kind, LPARAM lParam) override;

  // Main frame hidden (bMini) or shown, the controller's mini-mode switch, the first call centres
  // the window, SC_RESTORE, shown without activation (bMini) or hidden, brought to the top.
  void ShowMiniWindow(BOOL mini);
  // The eight account values from the trading store, their colours and the margin warning.
  void RefreshAccount();
  // The account refreshes the terminal sends: a hidden window only notes that its values are
  // old (it shows nothing and the shown panels sound the margin warning); showing it refreshes.
  void RefreshAccountWhenShown();
  // Hide amounts (0xC38) and fold (0xC3A).
  void ToggleAccountHide();
  void ToggleRows();
  // The big icon from the configured picture (kind 9) or img/main.ico.
  void SetBigIcon();

  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  // Only the Enter and Escape key messages are consumed (a posted 0x401 of kind 13 goes on).
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

  // The rectangles of the layout (client coordinates).
  struct Layout {
    CRect logo, close, minimize, restore, hide, demoReal, fold, grid, bottom, panel;
    CRect label[kRows], value[kRows];
  };
  const Layout& GetLayout() const { return m_layout; }
  void RecalcLayout();
  CPngButtonEx& Button(UINT id);
  // --- the quote list of the custom products (grid 6003)
  static constexpr int kQuoteSlots = 500;
  static constexpr int kFlashEntries = 100;
  // Menu commands of the list: 4002 the product's specification, 4003-4008 the optional columns
  // (also the column ids kept in their header cells).
  static constexpr UINT kCmdSpecification = 4002, kCmdHigh = 4003, kCmdLow = 4004, kCmdTime = 4005,
                        kCmdSaleRate = 4006, kCmdBuyRate = 4007, kCmdChange = 4008;
  // A quote of one listed code changed (kinds 1 and 4): that row rewritten from the store.
  void OnQuoteChanged(int codeId);
  // Rewrites every cell of a data row from the quote; the flash rule of a single-row update.
  void UpdateQuoteRow(int row, const MarketItem& item);
  // Every column to its widest cell plus padding, then the four base columns laid into the list's
  // width (FitBaseColumns); the optional columns follow them, shown as the window is widened.
  void FitListColumns();
  // The widths of the name, sell, buy and spread columns in `available` pixels: `natural` (the
  // widest cell plus padding) where they fit; else the padding goes first, the same from each,
  // down to `tight` (the widest cell), and then the name column narrows down to `nameFloor` (its
  // header whole; a long name ends in an ellipsis and its title tip shows it whole). Prices,
  // spreads and headers are never cut: below their sum the columns stay at that sum.
  static void FitBaseColumns(int available, const int natural[4], const int tight[4], int nameFloor, int out[4]);
  // Adds (flag set) or removes the optional columns 4003-4008.
  void SetOptionalColumns(bool high, bool low, bool time, bool saleRate, bool buyRate, bool change);
  // The first data row carrying the code; -1 when none.
  int FindRowByCode(int codeId) const;
  // Rise, fall or neutral text colour of a value against its reference (grey: no reference).
  static COLORREF GetChangeColor(float value, float reference, int digits);
  // Background of a kept move: 1 rise, 2 fall, 0 otherwise.
  static COLORREF GetFlashColor(int state);
  // Keeps the direction of a price move for the product (at most 100 products keep one).
  void RecordPriceFlash(float newPrice, float oldPrice, int codeId, int digits);
  // The kept move of the product: 0 none (or not kept), 1 up, 2 down.
  int GetFlashState(int codeId) const;
  // The context menu of the list (at the cursor) and its commands.
  void ShowListMenu();
  void OnListCommand(UINT id);
  void OnListDoubleClick(int row, int column);
  // The codes now listed, in row order.
  const std::list<int>& GetListedCodes() const { return m_listCodes; }
  // The quote last drawn in a data row (slot = row).
  const MarketItem& GetQuoteSlot(int slot) const { return m_quoteSlots[std::size_t(slot)]; }

  // Replaces the product chooser the bottom button (0xC3B) runs (empty: the modal CDlgMiniProduct).
  static void SetProductChooser(std::function<void(CDlgMiniMode&)> chooser);
  // The process-wide margin-warning latch of the mini window and the first-show flag.
  static BYTE s_marginWarned;
  static BOOL s_bFirstShow;

  CtrlDll::CGridCtrl2 m_grid;
  CPngButtonEx m_btnClose, m_btnMinimize, m_btnRestore, m_btnBottom, m_btnHide, m_btnDemoReal, m_btnFold, m_btnPanel;
  int m_bRowsExpanded = 1;
  int m_bAccountHide = 0;
  BOOL m_bAccountStale = FALSE;  // an account refresh came while the window was hidden
  COLORREF m_crEquity = 0;
  COLORREF m_crFloat = 0;
  Gdiplus::Image* m_pLogo = nullptr;
  int m_bShowLogo = 1;
  CFont m_fontTitle, m_fontLabel, m_fontValue, m_fontList, m_fontSpare1, m_fontSpare2;
  CString m_strValues[kRows];
  UINT m_nHideImage = 0, m_nDemoRealImage = 0, m_nFoldImage = 0;
  CString m_strLogoFile;
  HICON m_hBigIcon = nullptr;
  CMiniDock m_dock;

 private:
  void CreateButtons();
  void InitGrid();
  // The grid's cells in palette entries 97 (background), 98 (text), 101 (selected text), rows 24.
  void SkinGrid();
  void LoadLogo(const CString& path);
  void OnPaint();
  // The logo in the caption strip, left of the title buttons.
  void DrawLogo(CDC* dc);
  void OnClose();
  void OnRestore();
  void OnDemoReal();
  LRESULT OnNcHitTest(LPARAM lParam);
  void OnTimer(UINT_PTR id);
  // The screen the docking works on (primary screen) and the task bar's height.
  static int ScreenWidth();
  static int ScreenHeight();
  static int TaskBarHeight();

  // Writes the cells of a data row; `rebuild`: a price without a move and without a kept one
  // turns grey rather than keeping its background.
  void WriteQuoteCells(int row, const MarketItem& item, bool rebuild);
  // The price of the first quote slot carrying the code (0 when none): sell (1) or buy (2).
  float OldSlotPrice(int codeId, int column) const;
  // The column carrying an optional column id in its header cell; -1 when none.
  int FindOptionalColumn(UINT id) const;
  // The header row in the interface language: the four base columns and the optional ones shown.
  void RelabelGridHeaders();
  void StyleOptionalCells();

  Layout m_layout;
  std::list<int> m_listCodes;
  std::vector<MarketItem> m_quoteSlots = std::vector<MarketItem>(kQuoteSlots);
  struct FlashEntry {
    int codeId = 0;
    int state = 0;
  };
  FlashEntry m_flash[kFlashEntries];
  int m_nFlashUsed = 0;
  RequestSlot m_quoteRequest;
};

// Enters (TRUE) or leaves mini mode: the window's task-bar style and big icon, ShowMiniWindow,
// the account and the quote list refreshed. Nothing without a mini window.
void ShowMiniMode(BOOL mini);
// After an account switch: the mini window's own step.
void NotifySwitchAccount();
