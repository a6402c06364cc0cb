// CDlgOdd: the new-order dialog (template 1657): market orders, new pending orders and the
// modification of a pending order, with lots, band, validity, stop-loss and take-profit. It
// checks the input, numbers, registers and sends the request after the user's order delay and
// shows the server's answer. The trading controller creates it once, opens it and hands it
// quotes and answers through the order-entry seam; it is hidden between uses, never destroyed.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "controls/BaseSkinDialog.h"
#include "controls/PngButtonEx.h"
#include "controls/SkinCheckBox.h"
#include "controls/SkinRadioButton.h"
#include "orders/OrderInfo.h"
#include "orders/OrderModeTabs.h"
#include "platform/panelix/TradeComboboxEx.h"
#include "platform/panelix/TradeEdit2.h"
#include "platform/win/qt/GdiPlus.h"
#include "trading/OrderEntrySeam.h"

// What a result view shows: the position or order of a result (Part of the dialog's display).
struct OrderResultFields {
  CString id;             // position or order number
  std::string symbol;
  CString displayName;
  double volume = 0;
  __int64 time = 0;       // open or placing time, seconds
  double price = 0;
  BYTE direction = 0;     // 1 buy
  double stopLoss = 0;
  double takeProfit = 0;
  BYTE usedip = 0;        // the stops are point distances
  WORD lossPoints = 0;
  WORD winPoints = 0;
  DWORD value91 = 0;      // the two halves of a pending order's time as the server sent them
  DWORD value95 = 0;
  int digits = 2;
  CString errorText;      // the text of a server code, kept for the failure view
};

class CDlgOdd : public IBaseSkinDialog, public IDlgOdd {
 public:
  static constexpr UINT kTemplateId = 1657;

  // Notify messages of the dialog's buttons, check boxes and radios.
  static constexpr UINT kMsgConfirm = 0x46F;
  static constexpr UINT kMsgSecond = 0x470;
  static constexpr UINT kMsgProgress = 0x5F5;
  static constexpr UINT kMsgLogin = 0x5F6;
  static constexpr UINT kMsgBuy = 0x4DD;
  static constexpr UINT kMsgSell = 0x4DE;
  static constexpr UINT kMsgSetBuy = 0x4C9;
  static constexpr UINT kMsgSetSell = 0x4CA;
  static constexpr UINT kMsgStopLoss = 0x4DF;
  static constexpr UINT kMsgTakeProfit = 0x4E0;
  static constexpr UINT kMsgPoints = 0x4E1;
  static constexpr UINT kMsgExpand = 0x4E2;
  static constexpr UINT kMsgPendingKind2 = 0x4E3;  // 0x4E3-0x4E6: pending kinds 2, 3, 0, 1
  static constexpr UINT kMsgPreset = 0x659;        // 0x659-0x65D: lot presets 0-4
  static constexpr UINT kMsgModeTab = 0x4E7;       // wParam 1: the pending tab picked, 0: the market tab
  static constexpr UINT kMsgDataNotify = 0x401;

  // Controls.
  static constexpr UINT kPriceEdit = 1557;
  static constexpr UINT kLotsEdit = 1338;
  static constexpr UINT kStopLossEdit = 4050;
  static constexpr UINT kTakeProfitEdit = 4051;
  static constexpr UINT kPendingKindList = 1118;
  static constexpr UINT kProductList = 1119;
  static constexpr UINT kValidityList = 1120;
  static constexpr UINT kConfirmButton = 1362;
  static constexpr UINT kSecondButton = 1363;
  static constexpr UINT kProgressButton = 1364;  // the template shares 1362; ours are distinct windows
  static constexpr UINT kLoginButton = 1365;
  static constexpr UINT kPresetButton = 9001;    // 9001-9005
  static constexpr UINT kExpandButton = 3001;
  static constexpr UINT kModeTabs = 3002;
  static constexpr UINT kStopLossBox = 8001;
  static constexpr UINT kTakeProfitBox = 8002;
  static constexpr UINT kPointsBox = 2233;
  static constexpr UINT kSecondBox = 2234;
  static constexpr UINT kSellRadio = 2201;
  static constexpr UINT kBuyRadio = 2202;
  static constexpr UINT kPendingSellStop = 2203;   // kind 3
  static constexpr UINT kPendingBuyStop = 2204;    // kind 2
  static constexpr UINT kPendingSellLimit = 2205;  // kind 1
  static constexpr UINT kPendingBuyLimit = 2206;   // kind 0

  // Timers.
  static constexpr UINT_PTR kTimerTimeout = 100;
  static constexpr UINT_PTR kTimerFocus = 101;
  static constexpr UINT_PTR kTimerSubmit = 204;
  static constexpr UINT_PTR kTimerRepeat = 2000;
  static constexpr UINT_PTR kTimerLotsHeld = 8010;

  // Window sizes with the stop-loss/take-profit section shown and hidden.
  static constexpr int kWidth = 412;
  static constexpr int kHeightShown = 455;
  static constexpr int kHeightHidden = 300;

  CDlgOdd();
  ~CDlgOdd() override;
  // Registers template 1657 (once per process is enough; later calls replace it).
  static void RegisterTemplate();

  // --- the order-entry seam
  BOOL CreateTradeWindow(UINT templateId, HWND parent) override;
  HWND GetTradeHwnd() const override { return m_hWnd; }
  void ChangeLanguage() override { LoadTexts(); }
  void ApplySkin() override;
  int ShowingFlag() const override;
  VRM2_DATA_ORDER* StoredOrder() override { return &m_keptOrder; }
  void SetServerOrder(const VRM2_DATA_ORDER& order, DWORD requestId) override;
  BOOL AbandonAnswer() override;
  BOOL TakeLostOutcome(const LostRequestOutcome& outcome) override;
  void OnQuote(const QuoteNotice& quote, const std::string& symbol) override;
  void OpenOrder(const OrderOpenRequest& request) override { OpenOrder(&request); }
  void FocusPriceEdit() override;
  void OpenModifyOrder(const VRM2_DATA_ORDER& order, int kind) override { OpenModifyOrder(&order, kind); }
  void UpdateMarginForLots() override;
  void ClearProductBox() override;
  bool WaitsForAnswer() const override { return m_nSubmitState == 1; }
  void OnMarketOrderResult(const VRM2_CHICANG_INDENT* position, int result, DWORD requestId) override;
  void OnPendingOrderResult(const VRM2_DATA_ORDER* order, int result, int modify, DWORD requestId) override;
  void LoadTexts() override;

  // --- opening (1 when opened; 0 for a null request, while submitting or for an unknown product)
  BOOL OpenOrder(const OrderOpenRequest* request);
  int OpenModifyOrder(const VRM2_DATA_ORDER* order, int fieldKind);

  // --- buttons and keys
  LRESULT OnOrderConfirm();
  // The dialog's message box, modal to it: its inputs and buttons take nothing until the box is
  // answered, and a confirm that reaches the dialog meanwhile (queued clicks) is dropped. A refusal
  // of what a box holds names it (`refused`): once answered, that box has the keyboard with its
  // text selected, so what the trader types next replaces the refused value.
  int ShowOwnedBox(const CString& text, const CString& caption, int style, CWnd* refused = nullptr);
  LRESULT OnOrderCancel();
  LRESULT OnClosePending();
  LRESULT OnLoginWindowReset();
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void CloseAfterResult();

  // --- the hand-over
  // Builds the request from the inputs, numbers, registers, logs and starts the submit; FALSE
  // (with its message) when the request is refused before it takes a number.
  BOOL BuildAndSubmit();
  // The largest market band (points) the current account may send for the symbol: its range
  // for the account's kind (other kinds take the kind-0 range), at least 1.
  int MarketBandLimit(const VRM2_DATA_SYMBOL& symbol) const;
  // The band typed in the market band edit when it is whole points from 1 to `limit`; else 0,
  // with the reason in `error` when one is asked for.
  int TypedMarketBand(int limit, CString* error) const;
  void BeginSubmit();
  void OnSubmitTimer(UINT_PTR id);
  void OnMarketTimeout();
  void OnPendingTimeout(int modify);
  // Stops the timers and, while the record waits for its delay, withdraws its registration.
  void WithdrawUnsent(const char16_t* why);
  // The order waiting out its submit delay as the connection goes is never sent: it is kept to be
  // told at the account's next login (the road back to the login window hides this dialog).
  void KeepUnsent();

  // --- inputs and products
  void AddProductToList(const ProductEntry* product);
  void AddProductBySymbol(const std::string& symbol);
  int GetProductInsertPosition(DWORD symbolId) const;
  void OnProductSelected();
  void LoadProduct(const VRM2_DATA_SYMBOL* symbol);
  void SelectProductBySymbol(const std::string& symbol);
  void RefillProductList();
  void OnBuySelected();
  void OnSellSelected();
  void OnPendingKindChanged();
  void OnValidityChanged();
  void OnLotsChanged();
  void OnPriceEditChanged();
  void OnStopEditChanged();
  BOOL CheckLots(CString* rangeText, BOOL show, const std::string& symbol);
  BOOL CheckPendingPriceRange(CString* text);
  void ReadOrderInfoOf(const std::string& symbol);
  void ApplyOrderInfo(BOOL market, BOOL setLots);
  void SaveOrderInfo();
  void SetPriceEditLimits();
  void SetStopEditLimits();
  void ChangeProductInputs();
  void UpdateQuickLotButtons();
  void SwitchMode(BOOL pending);
  void UpdateCaption();

  // --- limits (stops, pending price) and input aids
  void GetStopLimits(BOOL buy, double* stopLoss, double* takeProfit, double* points, BOOL pending);
  void FillStopEdits(BOOL stopLoss, BOOL takeProfit);
  LRESULT OnStopLossSwitch();
  LRESULT OnTakeProfitSwitch();
  LRESULT OnPointsModeSwitch();
  void ConvertPricesToPoints();
  void ConvertPointsToPrices();
  void UpdateStopRangeTexts();
  void UpdatePendingBands();
  // The price box takes the kind's nearest valid level (the box's fill).
  void SetDefaultPendingPrice();
  // A quote moved the band: a price box that still holds the form's fill, untouched by the trader,
  // takes the new nearest level, so what it reads lies within the band the form shows.
  void FollowBandWithFill();
  CString GetPendingBandText() const;
  void GetPendingBandInputs(double* ask, double* bid, int* digits, double* minDistance, double* maxDistance);
  int IsInStopBand(double value, double reference, int kind);
  int CheckStopBand(CString* text, int kind, double value, double reference);
  // The same test for a level given as a price (never as points): 1 with the band in `text`
  // when it lies outside.
  int CheckStopPriceBand(CString* text, int kind, double price, double reference);
  // A box that refused a key or a paste and reads as before is not what the trader typed: the
  // confirm sends nothing, says so naming the box, and the box has the keyboard with its text
  // selected. TRUE when it said so.
  BOOL TellRefusedKeys();
  // The order's own stops, as a change that leaves the section put away sends them, checked
  // against `reference` (the new price); FALSE, with the section shown and the refusal naming its
  // box, when one lies outside its band.
  BOOL CheckKeptStops(double reference, BOOL buy);
  // The ticks and level boxes of the stops section from `order`'s stops.
  void LoadOrderStops(const VRM2_DATA_ORDER& order);
  void StopPricesFromPoints(double* stopLoss, double* takeProfit, BOOL buy, double lossPoints, double winPoints,
                            double reference);
  BOOL CheckLotsQuietly();
  BOOL CheckPendingPriceQuietly();
  void StepFocusedEdit(int key);
  void RepeatStep(int zone);
  void StepPrice(BOOL up);
  void StepLots(BOOL up);
  void StepStopLoss(BOOL up);
  void StepTakeProfit(BOOL up);
  LRESULT OnLotPreset(int index);
  LRESULT OnPendingTypeRadio(UINT message);
  void OnStopEditSetFocus(CTradeEdit2& edit);
  void OnStopEditKillFocus(CTradeEdit2& edit);
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;
  int GetPointsDecimals() const;

  // --- display
  void UpdateMarketRangeText();
  void UpdateProfitEstimates();
  void UpdatePendingProfitTexts();
  void UpdateActionButtons();
  void SetButtonLabels(const CString& first, const CString& second);
  void UpdateConfirmButtonImages();
  void RefreshControls();
  // The form filled for an opening or a change: its buttons, layout and controls, then shown.
  void ShowFilledForm();
  LRESULT OnToggleExpand();
  LRESULT OnDataNotify(WPARAM kind, LPARAM detail);
  void DrawTextInRect(const CString& text, const RECT& rect, COLORREF colour, CDC* dc, int font, BOOL left);
  int HitTest(CPoint point) const;

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;

  // --- state (names of the design; public for the controller's seam and the tests)
  int m_nSubmitState = 0;  // 0 input view, 1 submitting, 2 result view
  int m_bPending = 0;
  int m_bModify = 0;
  int m_bBuy = 1;
  int m_nPendingKind = 0;  // 0 buy type 2, 1 sell type 2, 2 buy type 4, 3 sell type 4
  VRM2_DATA_ORDER m_submitOrder;
  VRM2_DATA_ORDER m_keptOrder;
  DWORD m_dwRequestId = 0;  // the request id of the submission whose answers this dialog takes
  DWORD m_dwLostRequestId = 0;  // the request whose unknown result the dialog shows
  int m_nRequestKind = 0;   // its registered kind
  int m_nResultCode = 0;
  int m_bSucceeded = 0;
  int m_bSendPending = 0;
  ULONGLONG m_submitStart = 0;  // tick count (ms) when the record was handed over
  ULONGLONG m_sentAt = 0;       // tick count when it was sent
  std::string m_strSymbol;
  int m_nDigits = 2;
  double m_dPointSize = 0.01;
  double m_dPointSizeByDigits = 0.01;
  double m_dMinLots = 0.01;
  double m_dMaxLots = 0;
  double m_dLotStep = 0;
  int m_nMaxBand = 1;
  int m_bStopLoss = 0;
  int m_bTakeProfit = 0;
  int m_bPointsMode = 0;
  int m_bStopsShown = 0;
  QuoteNotice m_quote;
  std::map<std::string, QuoteNotice> m_quotes;
  int m_bTick = 0;
  int m_bTickUp = 0;
  OrderInfoValues m_orderInfo;
  CString m_strNotSet;
  CString m_strRangeHint;
  int m_nValidityIndex = 1;
  CString m_strQuoteName;
  int m_nQuoteCodeId = 0;
  int m_nWatchCodeId = 0;
  DWORD m_nContract = 0;
  DWORD m_nPointsRatio = 0;
  BYTE m_nPointsRatioByte = 0;
  double m_dStopLevel = 0;
  double m_pendingBands[8] = {};
  CString m_strStopLossRange;
  CString m_strTakeProfitRange;
  CString m_strRangeText;
  double m_dStopLossEstimate = 0;
  double m_dTakeProfitEstimate = 0;
  CString m_strStopLossEstimate = u"---";
  CString m_strTakeProfitEstimate = u"---";
  double m_dPendingStopLossProfit = 0;
  double m_dPendingTakeProfitProfit = 0;
  CString m_strPendingStopLossProfit = u"---";
  CString m_strPendingTakeProfitProfit = u"---";
  float m_presets[5] = {};
  int m_nPresetCount = 0;
  OrderResultFields m_result;
  BOOL m_bDepositButton = FALSE;
  UINT m_nConfirmImage = 0;  // the image the confirm (and log-in) button shows now
  int m_nZone = -1;
  int m_bButtonHeld = 0;
  int m_nPressedZone = -1;
  int m_nBoxesUp = 0;  // message boxes of this dialog showing now
  ULONGLONG m_confirmedAt = 0;  // tick count of the confirm that handed the last request over
  ULONGLONG m_formShownAt = 0;  // tick count when the form came back after a result
  bool m_bConfirmByPointer = false;  // the confirm being handled is a click by the pointer
  BOOL m_bPriceIsFill = FALSE;    // the price box holds the form's own pending price, untouched
  BOOL m_bFillingPrice = FALSE;   // the form is writing that price now

  // Controls.
  CTradeEdit2 m_editPrice, m_editLots, m_editStopLoss, m_editTakeProfit;
  CTradeEdit2 m_hiddenEdits[4];
  CTradeComboboxEx m_comboKind, m_comboProduct, m_comboValidity;
  CPngButtonEx m_btnConfirm, m_btnSecond, m_btnProgress, m_btnLogin, m_btnExpand;
  CPngButtonEx m_btnPresets[5];
  CMySkinCheckBox m_chkStopLoss, m_chkTakeProfit, m_chkPoints, m_chkSecond;
  CMySkinRadioButton m_radioSell, m_radioBuy;
  CMySkinRadioButton m_radioPending[4];  // by pending kind 0-3: 2206, 2205, 2204, 2203
  COrderModeTabs m_modeTabs;              // over the painted tab strip while a new order is typed

  // Fonts: 14 px bold, 13 px bold, 14 px regular, 12 px regular, 13 px regular.
  CFont m_fonts[5];
  Gdiplus::Image* m_pResultIcon = nullptr;
  Gdiplus::Image* m_pFailureIcon = nullptr;
  Gdiplus::Image* m_pWaitIcon = nullptr;  // a lost request's outcome not known yet
  CRect m_rcResultIcon;                   // where the result page drew its picture
  Gdiplus::Image* m_pArrows[4] = {};  // 459 up, 460 down, 681 up (red up), 680 down (red up)
  Gdiplus::Image* m_pRadioImages[4] = {};  // 463 unchecked, 464 checked, 461 and 462 locked

 private:
  void CreateControls();
  void LayoutControls();
  void OnPaint();
  void DrawMarketInputView(CDC* dc);
  void DrawMarketResultView(CDC* dc);
  void DrawPendingInputView(CDC* dc);
  void DrawPendingResultView(CDC* dc);
  void DrawModeTabs(CDC* dc, const RECT& rect);
  void DrawProductLabel(CDC* dc);
  void DrawDirectionRow(CDC* dc);
  void DrawMarketRangeRow(CDC* dc);
  void DrawMarketLotsRow(CDC* dc);
  void DrawStopRangeRow(CDC* dc);
  void DrawProfitEstimateRow(CDC* dc, BOOL pending);
  void DrawSectionSeparator(CDC* dc, BOOL pending);
  void DrawPendingKindRow(CDC* dc);
  void DrawPendingBand(CDC* dc);
  void DrawPendingLotsRow(CDC* dc);
  void DrawValidityLabel(CDC* dc);
  void DrawPendingStopFrames(CDC* dc);
  void DrawResultRows(CDC* dc, const RECT rects[5], BOOL market);
  void DrawTimeoutAdvice(CDC* dc);
  void OnMouseMoveZone(UINT flags, CPoint point);
  void OnLButtonDownZone(UINT flags, CPoint point);
  void OnLButtonUpZone(UINT flags, CPoint point);
  void HideAfterResult();
  void ClearResultFields();
  BOOL IsInputView() const { return m_nSubmitState == 0; }
  double EditValue(const CTradeEdit2& edit) const;
  CString EditText(const CWnd& edit) const;
  BOOL StopEditIsSet(const CTradeEdit2& edit) const;
  double MarketPrice() const { return m_bBuy ? m_quote.ask : m_quote.bid; }
  const VRM2_DATA_SYMBOL* CurrentSymbol() const;
  BOOL IsGuest() const;
  BOOL IsWhite() const;
  COLORREF Palette(int entry) const;
  void ShowAndEnable(CWnd& wnd, BOOL show, BOOL enable);

  CRect m_rcProductLabel, m_rcModifyProduct, m_rcProfitLabel;
  CRect m_rcPendingLabel, m_rcPendingHint;
  BOOL m_bCreated = FALSE;
};

// The nearest price of `digits` decimals that a pending kind's band takes at its edge `edge`: at or
// below it for a buy limit (0) and a sell stop (3), at or above it for a sell limit (1) and a buy
// stop (2).
double NearestPendingLevel(int kind, double edge, int digits);

// The dialog's spelling of the request kinds and the points ratio of a symbol record: its
// 32-bit ratio, or its 8-bit one when that is 0.
DWORD PointsRatioOf(const VRM2_DATA_SYMBOL& symbol);
