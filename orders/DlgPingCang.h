// CDlgPingCang: the close-position dialog (template 1667). The single close closes all or part of
// one position at market after the user confirms (quick close without waiting); the batch close
// closes the ticked positions of one product and side at once. The trading controller owns it,
// opens it from the position panel and its own commands, hands it quotes and the server's answers.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "controls/BaseSkinDialog.h"
#include "controls/GridCtrl2.h"
#include "controls/PngButtonEx.h"
#include "controls/SkinCheckBox.h"
#include "controls/SkinRadioButton.h"
#include "platform/panelix/TradeComboboxEx.h"
#include "platform/panelix/TradeEdit2.h"
#include "platform/win/qt/GdiPlus.h"
#include "trading/OrderEntrySeam.h"

class CDlgPingCang : public IBaseSkinDialog, public IDlgPingCang {
 public:
  static constexpr UINT kTemplateId = 1667;
  static constexpr UINT kMsgConfirm = 0x4DE;
  static constexpr UINT kMsgClose = 0x4DF;
  static constexpr UINT kMsgStatus = 0x4E4;
  static constexpr UINT kMsgBuyRadio = 0x4E2;
  static constexpr UINT kMsgSellRadio = 0x4E3;
  static constexpr UINT kMsgSellTab = 0x546;
  static constexpr UINT kMsgBuyTab = 0x547;
  static constexpr UINT kMsgDataNotify = 0x401;
  static constexpr UINT kMsgCellEdited = 0xBD9;
  static constexpr UINT kLotsEdit = 1338;
  static constexpr UINT kBandEdit = 1557;
  static constexpr UINT kConfirmButton = 1364;
  static constexpr UINT kCloseButton = 1365;
  static constexpr UINT kStatusButton = 2011;
  static constexpr UINT kProductList1 = 2101;
  static constexpr UINT kProductList2 = 2102;
  static constexpr UINT kGrid = 1376;
  static constexpr UINT kBuyRadio = 1501;
  static constexpr UINT kSellRadio = 1502;
  static constexpr UINT kBuyTab = 1503;
  static constexpr UINT kSellTab = 1504;
  static constexpr UINT_PTR kTimerSubmit = 304;
  static constexpr UINT_PTR kTimerTimeout = 111;
  static constexpr UINT_PTR kTimerFocus = 112;
  static constexpr UINT_PTR kTimerRepeat = 2000;
  static constexpr int kSingleWidth = 412, kSingleHeight = 268;
  static constexpr int kBatchWidth = 718, kBatchHeight = 342;
  // Where the result pages draw their picture.
  static constexpr CRect kResultIconRect{30, 36, 62, 68};
  // The batch grid's columns (tick, position, lots, open price, profit) at their usual widths.
  static constexpr int kBatchColumnWidths[5] = {40, 50, 50, 70, 70};

  CDlgPingCang();
  ~CDlgPingCang() override;
  static void RegisterTemplate();

  // --- the order-entry seam
  BOOL CreateTradeWindow(UINT templateId, HWND parent) override;
  HWND GetTradeHwnd() const override { return m_hWnd; }
  void ChangeLanguage() override { ReloadTexts(); }
  void ApplySkin() override;
  int ShowingFlag() const override;
  VRM2_DATA_ORDER* StoredOrder() override { return &m_keptOrder; }
  _st_Data2_Pos* StoredPosition() override { return &m_keptPosition; }
  void SetServerOrder(const VRM2_DATA_ORDER& order, DWORD requestId) override;
  BOOL AbandonAnswer() override;
  BOOL TakeLostOutcome(const LostRequestOutcome& outcome) override;
  void OnQuote(const QuoteNotice& quote, const std::string& symbol) override;
  void Clear() override { ClearPositions(); }
  void ScrollToTopLeft() override;
  void OpenForPosition(const VRM2_CHICANG_INDENT& position, int flag, BOOL noQuickClose, double price) override;
  void Popup() override;
  void ShowWindowEx(int cmd) override;
  void FocusBandEdit() override;
  void OnCloseResult(const _st_Data2_Pos* position, int result, DWORD requestId) override;
  void TakeDeal(const VRM2_DATA_DEAL& deal) override;
  ClosingPosition Closing() const override;
  void OnBatchClose(const std::string& product, BOOL buySide) override;
  void OnPositionsChanged() override;

  // --- the single close
  LRESULT OnMarketClose();
  void OnCloseButton();
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  // 1 when the close may go; with `show` the message boxes say why not.
  BOOL ValidateClose(BOOL show);
  // At the confirm: a box (lots, band, a batch row's lots cell) that refused what the trader typed
  // and still reads what it read before stops it; the trader is told which, the box gets the keys
  // and TRUE comes back. Nothing is sent then.
  BOOL TellRefusedInput();
  BOOL IsLotMultiple(const std::string& name, double lots) const;
  void StepLots(BOOL up);
  void BeginSubmit();
  void WithdrawUnsent(const char16_t* why);
  // The close waiting out its submit delay as the connection goes is never sent: it is kept to be
  // told at the account's next login (the road back to the login window hides this dialog).
  void KeepUnsent();
  void SetSubmitState(int state);
  void SetCaptionAndBand();
  void RefreshProductInfo();
  void UpdateEstimate();
  void ReloadTexts();
  void ClearPositions();
  int LoadBand(const CString& section) const;
  int BandLimit() const;
  int StartingBand(const CString& section) const;
  void SaveBand(const CString& section, const CString& text) const;
  bool QuickCloseWithoutBand() const;
  // The price row's label of the bid or the ask.
  CString PriceLabel(BOOL ask) const;
  // The single close's accepted range: the close price -/+ the band in points of the digits.
  CString BandRangeText() const;
  // The success view's trade: the side traded (a buy is closed by selling), lots and price.
  CString ResultTradeLine() const;
  // The success page's number line: the product and the closed position's number, the number the
  // positions list shows it under.
  CString ResultNumberLine() const;
  // The single close's result title, as drawn.
  CString ResultTitle() const;

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnInitDialog() override;

  // --- the batch close (the positions of one product and side)
  // The rows from the store; `keep`: ticks stay for rows present before, new rows come unticked.
  void FillBatchRows(BOOL keep);
  void UpdateProfitCells();
  void SelectBatchProduct(int index);
  void SwitchBatchSide(BOOL buy);
  void UpdateBatchRange();
  void UpdateBatchSelection();
  void OnGridClick(int row, int column);
  // Lots typed for a position's row; the position is the one the row held when the edit ended.
  void OnLotsCellEdited(DWORD positionId, const CString& text);
  void SubmitBatch();
  // 0 when `lots` may close from the position, else the id of the text that says why not.
  UINT BatchLotsProblem(const _st_Data2_Pos& position, double lots) const;
  // The lots typed for the position's row, else its whole volume.
  double BatchLotsOf(const _st_Data2_Pos& position) const;
  ProductEntry* BatchProduct() const;
  // The store's product the dialog works on (the batch's, else the position's), looked up anew on
  // every call: a new login replaces the store's products, so the dialog, which may stay in view
  // across it, keeps only the names it finds them by. Null while the products are not loaded.
  ProductEntry* Product() const;
  // Closes the whole or part of a position at once: one request of its own, registered as kind 5.
  DWORD ClosePositionNow(const _st_Data2_Pos& position, double lots, double price, WORD range);
  bool BatchCloseInFlight(DWORD positionId);

  // One close of the batch and what became of it.
  struct BatchClose {
    DWORD positionId = 0;
    DWORD requestId = 0;
    CString symbol;  // the trade symbol
    CString name;    // the product as the dialog named it when the close left
    double lots = 0;
    int state = 0;  // 0 waiting for its answer, 1 closed, 2 refused, 3 lost with the connection
    double price = 0;  // closed: the close price
    int code = 0;      // refused: the broker's code
    LostRequestOutcome outcome;  // lost: what the lists of the new login show of it
  };
  // The answer to a batch close (code 0: closed at `price`); once every close the batch sent has
  // its answer, the dialog shows what became of each.
  void OnBatchCloseAnswer(DWORD requestId, int code, double price);
  // The connection went: the closes still waiting are lost; the dialog shows their result as not
  // known yet. FALSE when none was waiting.
  BOOL AbandonBatchAnswers();
  // What the lists of the new login show of a lost batch close; the message over the frame tells
  // it too, in the same words (so this answers FALSE).
  BOOL TakeBatchLostOutcome(const LostRequestOutcome& outcome);
  // The result page of the batch: the title, and one line per close.
  CString BatchResultTitle() const;
  CString BatchCloseLine(const BatchClose& close) const;

  int m_nSubmitState = 0;
  BOOL m_bBatch = FALSE;
  int m_nResultCode = 0;
  BOOL m_bSucceeded = TRUE;
  DWORD m_dwRequestId = 0;
  DWORD m_dwLostRequestId = 0;  // the request whose unknown result the dialog shows
  VRM2_CHICANG_INDENT m_position;  // as opened, without the store's product pointer
  int m_nSymbolId = 0;
  int m_nDigits = 2;
  double m_dPriceUnit = 0.01;
  double m_dPipSize = 0.01;
  int m_nContractSize = 0;
  double m_dMinLots = 0.05, m_dLotStep = 0.1, m_dProductMaxLots = 0.05, m_dMaxLots = 0;
  double m_dBand = 100;
  CString m_strLastSymbol, m_strLastPositionId;
  CString m_strShowName;
  double m_dSentLots = 0;
  QuoteNotice m_quote;
  std::map<std::string, QuoteNotice> m_quotes;
  int m_nBidMove = 0, m_nAskMove = 0;  // the last change of each price: 1 up, -1 down, 0 none
  VRM2_DATA_ORDER m_keptOrder;
  _st_Data2_Pos m_keptPosition;
  _st_Data2_Pos m_resultPosition;
  VRM2_DATA_DEAL m_deal;  // the close's deal as the server booked it
  VRM2_DATA_ORDER m_closeOrder;
  BOOL m_bSendPending = FALSE;
  ULONGLONG m_submitStart = 0;
  BOOL m_bAutoRepeat = FALSE;
  int m_nHot = -1;
  int m_nWatchCode = 0;
  double m_dEstimate = 0;
  CString m_strErrorText;

  // Batch close.
  std::string m_strBatchProduct;
  // The trade symbols behind the product lists' rows, which show the products' names.
  std::vector<std::string> m_batchSymbols;
  std::vector<DWORD> m_batchCodes;
  // Fills both product lists with the products' names in the language now set.
  void FillBatchProductLists(int selected);
  BOOL m_bBatchBuy = TRUE;
  double m_dRangeLow = 0, m_dRangeHigh = 0;
  double m_dSelectedProfit = 0, m_dSelectedLots = 0;
  int m_nSelectedCount = 0;
  std::map<DWORD, double> m_rowLots;  // lots typed into a row, by position id
  std::map<DWORD, double> m_rowVolumes;  // the volume each row showed when it was filled or typed into
  // Edits the grid ended but whose notice is still queued: by row, the position and text of then.
  std::map<int, std::pair<DWORD, CString>> m_endedEdits;
  BOOL m_bRefillAfterEdit = FALSE;  // the positions changed while a lots cell was being edited
  // The positions whose lots cell refused what was typed and ended its edit reading what it read
  // before: their lots are not what the trader typed until the cell is edited again.
  std::set<DWORD> m_rowsRefused;
  std::map<DWORD, DWORD> m_batchSent;  // the request id of each position's batch close, by position id
  std::vector<BatchClose> m_batchCloses;  // the closes the batch sent, until the next batch is sent

  CTradeEdit2 m_editLots, m_editBand, m_editHidden[2];
  CPngButtonEx m_btnConfirm, m_btnClose, m_btnStatus;
  CTradeComboboxEx m_comboProducts[2];
  CtrlDll::CGridCtrl2 m_grid;
  CMySkinCheckBox m_chkHidden[2];
  CMySkinRadioButton m_radioBuy, m_radioSell, m_tabBuy, m_tabSell;
  CFont m_fonts[3];  // 14 px bold, 14 px regular, 12 px regular
  Gdiplus::Image* m_pImages[3] = {};  // 503, 501, 499
  Gdiplus::Image* m_pArrows[4] = {};  // 459, 460, 681, 680
  Gdiplus::Image* m_pRadioImages[4] = {};

 private:
  void CreateControls();
  void Layout();
  void UpdateControls();
  void OnPaint();
  void DrawSingleInput(CDC* dc);
  void DrawBatchInput(CDC* dc);
  void DrawBatchResult(CDC* dc);
  void ShowBatchResult();
  void DrawSuccess(CDC* dc);
  void DrawFailure(CDC* dc);
  void DrawLabel(CDC* dc, const CString& text, const RECT& rc, COLORREF colour, int font, UINT format = 0x8024);
  void DrawPrices(CDC* dc, int x, int y, int labelWidth, int priceWidth, int gap);
  void SetUpBatchGrid();
  void FitBatchColumns();
  void PlaceBatchGrid();
  // The grid's background, lines and header in the colours of the theme; the rows are refilled.
  void ApplyGridSkin();
  std::string BatchQuoteKey() const;
  bool IsBatchPosition(const _st_Data2_Pos& position) const;
  int HitTest(CPoint p) const;
  void Step(int area);
  CString EditText(const CWnd& edit) const;
  std::string MappedName() const;
  double ClosePrice() const { return m_position.direction == 1 ? m_quote.bid : m_quote.ask; }
  WORD AccountRange(const VRM2_DATA_SYMBOL& symbol, WORD other) const;
  COLORREF Palette(int entry) const;
  void StopTimers();
};
