// CDlgSettingStopLoseWin: the small pop-up (template 466) in which the user sets, changes or
// removes one position's stop-loss and take-profit: the nearest allowed levels, each level's band
// and the profit at it, one UpdatePosition request sent at once, then success, the server's
// refusal or a time-out. The trading controller owns it and opens it (OpenForPosition, then
// ResetView) from the position panel and the chart's position lines.
#pragma once

#include <map>
#include <string>

#include "controls/BaseSkinDialog.h"
#include "controls/PngButtonEx.h"
#include "controls/SkinCheckBox.h"
#include "platform/panelix/TradeEdit2.h"
#include "platform/win/qt/GdiPlus.h"
#include "trading/OrderEntrySeam.h"

class CDlgSettingStopLoseWin : public IBaseSkinDialog, public IDlgSettingStopLoseWin {
 public:
  static constexpr UINT kTemplateId = 466;
  static constexpr UINT kMsgSubmit = 0x46F;
  static constexpr UINT kMsgCancel = 0x470;
  static constexpr UINT kMsgPriceMode = 0x472;
  static constexpr UINT kMsgStopLossBox = 0x473;
  static constexpr UINT kMsgTakeProfitBox = 0x474;
  static constexpr UINT kMsgStatus = 0x475;
  static constexpr UINT kMsgDataNotify = 0x401;
  static constexpr UINT kSubmitButton = 1001;
  static constexpr UINT kCancelButton = 1002;
  static constexpr UINT kStatusButton = 1003;
  static constexpr UINT kPriceModeBox = 1004;
  static constexpr UINT kStopLossBox = 1005;
  static constexpr UINT kTakeProfitBox = 1006;
  static constexpr UINT kStopLossEdit = 4050;
  static constexpr UINT kTakeProfitEdit = 4051;
  static constexpr UINT_PTR kTimerRepeat = 2000;
  static constexpr UINT_PTR kTimerTimeout = 6001;
  static constexpr UINT_PTR kTimerAnimation = 6002;
  static constexpr int kWidth = 460;
  static constexpr int kHeight = 240;
  // Hot areas of the pointer.
  static constexpr int kStopLossUp = 201, kStopLossDown = 202, kTakeProfitUp = 203, kTakeProfitDown = 204;
  static constexpr int kCloseArea = 501;
  // Where the result page draws its picture.
  static constexpr CRect kResultIconRect{30, 38, 62, 70};

  CDlgSettingStopLoseWin();
  ~CDlgSettingStopLoseWin() override;
  static void RegisterTemplate();

  // --- the order-entry seam
  BOOL CreateTradeWindow(UINT templateId, HWND parent) override;
  HWND GetTradeHwnd() const override { return m_hWnd; }
  void ChangeLanguage() override { ReloadTexts(); }
  void ApplySkin() override;
  int ShowingFlag() const override;
  _st_Data2_Pos* StoredPosition() override { return &m_acknowledged; }
  // The dialog works on a position and keeps no order: the controller's order answers never
  // match it.
  VRM2_DATA_ORDER* StoredOrder() override { return nullptr; }
  void SetServerOrder(const VRM2_DATA_ORDER&, DWORD) override {}
  void OnQuote(const QuoteNotice& quote, const std::string& symbol) override;
  // Loads the position (kind -1 the stored levels, 1 and 2 a dragged stop-loss or take-profit)
  // and its product; nothing while the dialog's own request is pending. An unknown product
  // shows "产品数据装载中..." and the dialog does not open.
  void OpenForPosition(const VRM2_CHICANG_INDENT& position, int kind) override;
  // Caption, boxes and edits for the opening, then shown on top.
  void ResetView(int kind) override;
  void OnUpdateResult(const _st_Data2_Pos* position, int result, DWORD requestId) override;
  BOOL AbandonAnswer() override;
  BOOL TakeLostOutcome(const LostRequestOutcome& outcome) override;
  void OnPositionClosed(DWORD positionId) override;

  void ReloadTexts();
  // The controller's pushed position update while shown: hides for the removal of the shown one.
  void CloseIfPositionRemoved(const _st_Data2_Pos& record);
  LRESULT Submit();
  void OnCancelButton();
  void OnOK() override;
  void OnCancel() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;
  HBRUSH OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor) override;

  // --- levels
  double CurrentPrice() const;
  void ComputeNearestLevels(double* stopLoss, double* takeProfit) const;
  void RefreshRangeTexts();
  void FillDefaultLevel(BOOL stopLoss);
  // True (and the message) when the value lies outside the level's band; side 1 above, 2 below.
  bool ValidateLevel(CString* message, int side, BOOL stopLoss, double value, double price) const;
  bool IsLevelOutOfRange(double value, double price, int side) const;
  void PipsToPrices(double lossPips, double winPips, double* stopLoss, double* takeProfit) const;
  void EstimateProfits();
  void RefreshProductInfo();
  // The store's product of the position, looked up anew on every call: a new login replaces the
  // store's products, and the dialog may stay in view across it (with a result not known yet), so
  // it keeps only the names it finds the product by. Null while the products are not loaded.
  ProductEntry* Product() const;
  void StepStopLoss(BOOL up);
  void StepTakeProfit(BOOL up);
  void AutoStep(int area);
  void SetViewMode(int mode);
  // The result page's title and text, as drawn.
  CString ResultTitle() const;
  CString ResultText() const;
  void UpdateButtons();

  int m_nState = 0;  // 0 input, 1 submitting, 2 result
  int m_nResult = 0;
  int m_bPipsMode = 0;
  DWORD m_dwRequestId = 0;
  DWORD m_dwLostRequestId = 0;  // the request whose unknown result the dialog shows
  DWORD m_dwLostTicket = 0;
  VRM2_CHICANG_INDENT m_position;  // as opened, without the store's product pointer
  double m_dStoredStopLoss = 0, m_dStoredTakeProfit = 0;
  CString m_strShowName;
  std::string m_strProduct;  // the mapped symbol
  double m_dPipSize = 0, m_dPointSize = 0;
  int m_nDigits = 2;
  DWORD m_dwSymbolId = 0;
  DWORD m_nContract = 0;
  DWORD m_nPipsRatio = 1;
  double m_dMinDistance = 0, m_dMaxDistance = 0;  // in pips
  std::map<std::string, QuoteNotice> m_quotes;
  QuoteNotice m_quote;
  _st_Data2_Pos m_acknowledged;
  double m_dNearestStopLoss = 0, m_dNearestTakeProfit = 0;
  CString m_strStopLossRange, m_strTakeProfitRange;
  double m_dStopLossEstimate = 0, m_dTakeProfitEstimate = 0;
  CString m_strStopLossEstimate = u"---", m_strTakeProfitEstimate = u"---";
  CString m_strNotSet;
  int m_nHot = 0;
  BOOL m_bHeld = FALSE;
  BOOL m_bClosePressedHere = FALSE;

  CPngButtonEx m_btnSubmit, m_btnCancel, m_btnStatus;
  CMySkinCheckBox m_chkPriceMode, m_chkStopLoss, m_chkTakeProfit;
  CTradeEdit2 m_editStopLoss, m_editTakeProfit;
  CFont m_fonts[4];  // 14 px, 12 px, 13 px bold, 12 px
  Gdiplus::Image* m_pImages[3] = {};  // 503, 501, 499

 private:
  void CreateControls();
  void Layout();
  void OnPaint();
  void DrawInputView(CDC* dc);
  void DrawResultView(CDC* dc);
  void DrawLabel(CDC* dc, const CString& text, const RECT& rc, COLORREF colour, int font, UINT format = 0x8024);
  void ConfigureEdits();
  void StopTimers();
  int HitTest(CPoint p) const;
  CString EditText(const CWnd& edit) const;
  bool IsSet(double v) const { return v <= -0.001 || v >= 0.001; }
  bool Buy() const { return m_position.direction == 1; }
  COLORREF Palette(int entry) const;
};
