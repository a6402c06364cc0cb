// CDlgFlashTradeShow: the one-click panel (template 504). With trade mode 1 or 2 a click or a
// double click on a price sends a market order through it: it shows the order while the user's
// order delay runs, numbers, registers (kind 2) and sends it, then shows the opened position, the
// server's refusal or a time-out. The trading controller owns it and starts it (StartSubmit).
#pragma once

#include <vector>

#include "controls/BaseSkinDialog.h"
#include "controls/PngButtonEx.h"
#include "platform/win/qt/GdiPlus.h"
#include "trading/OrderEntrySeam.h"

class CDlgFlashTradeShow : public IBaseSkinDialog, public IDlgFlashTradeShow {
 public:
  static constexpr UINT kTemplateId = 504;
  static constexpr UINT kButtonId = 4058;
  static constexpr UINT kMsgButton = 0x46F;
  static constexpr UINT_PTR kTimerSubmit = 204;
  static constexpr UINT_PTR kTimerTimeout = 100;
  static constexpr int kWidth = 441, kHeight = 260, kTimeoutHeight = 350;

  CDlgFlashTradeShow();
  ~CDlgFlashTradeShow() override;
  static void RegisterTemplate();

  BOOL CreateTradeWindow(UINT templateId, HWND parent) override;
  HWND GetTradeHwnd() const override { return m_hWnd; }
  void ChangeLanguage() override { LoadTexts(); }
  void ApplySkin() override;
  int ShowingFlag() const override;
  VRM2_DATA_ORDER* StoredOrder() override { return &m_serverOrder; }
  void SetServerOrder(const VRM2_DATA_ORDER& order, DWORD requestId) override;
  BOOL AbandonAnswer() override;
  BOOL TakeLostOutcome(const LostRequestOutcome& outcome) override;
  // The panel shows its order's progress and outcome, no live price: a quote changes nothing.
  void OnQuote(const QuoteNotice&, const std::string&) override {}
  // TRUE for a null order (nothing done) or a started one; FALSE when a waiting order is still
  // shown (the panel is raised and the new order dropped).
  int StartSubmit(const VRM2_DATA_ORDER& order) override { return StartSubmit(&order); }
  BOOL StartSubmit(const VRM2_DATA_ORDER* order);
  void OnOrderResult(const VRM2_CHICANG_INDENT* position, int result, DWORD requestId) override;

  void LoadTexts();
  void BeginSubmit();
  void SaveOrderInfo();
  void OnOK() override;
  void OnCancel() override;
  void OnCloseBox() override;
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnInitDialog() override;

  VRM2_DATA_ORDER m_serverOrder;
  VRM2_DATA_ORDER m_shownOrder;
  VRM2_DATA_ORDER m_sentOrder;
  VRM2_CHICANG_INDENT m_result;
  CString m_strResultName;
  int m_bWaiting = 0;  // an order shown and not answered yet (a panel that sent nothing waits for nothing)
  int m_bSubmitPending = 0;
  ULONGLONG m_startTime = 0, m_lastTick = 0;
  int m_bSuccess = 0;
  int m_nResultCode = 0;
  int m_nDigits = 2;
  DWORD m_dwRequestId = 0;  // the request the panel sent and takes answers of
  DWORD m_dwLostRequestId = 0;  // the request whose unknown result the panel shows
  DWORD m_dwLostTicket = 0;     // what the lists of the next login showed it made
  // The time-out view as last painted: its title and each sentence of the advice, with the box
  // each was drawn in.
  struct DrawnSentence {
    CString text;
    CRect rect;
  };
  DrawnSentence m_titleDrawn;
  std::vector<DrawnSentence> m_adviceDrawn;
  CPngButtonEx m_button;
  CFont m_fonts[4];  // 14 px, 12 px, 14 px bold, 12 px
  Gdiplus::Image* m_pImages[3] = {};  // 503, 501, 499

 private:
  // The order was never sent (the connection dropped first): nothing registered, the panel says so.
  void ShowNotSent();
  void OnPaint();
  void DrawTextInRect(CDC* dc, const CString& text, const RECT& rc, int font, COLORREF colour);
  void LayoutButton();
  void Separator(CDC* dc, int y);
  void OrderRow(CDC* dc, int y, const std::string& symbol, BYTE direction, double volume, double price);
  void StopTimers();
  // Hides the panel. After a time-out the advice says OK asks for every list again (the order may
  // have been filled): the panel put away from that view, by any road, does so.
  void PutAway();
};
