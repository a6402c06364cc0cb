// The trading controller as the dispatcher's target: what each answer of the session asks of the
// controller, its windows and the application shell.
#include "core/Log.h"
#include "platform/win/Clock.h"
#include "trading/PellantDlg.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeDispatcher.h"
#include "trading/TradeMessages.h"
#include "trading/TradeWindow.h"

// Hands the decoded answers of the trade session over to the controller, its windows and the
// application shell. DispatchServerCommands builds the target on the stack, and the dispatcher
// calls it back while it drains the waiting commands. Most calls go straight to the controller;
// the others set its loaded flags, guard windows that may not exist, or go to the shell. The
// target keeps no state of its own beyond a reference to the controller. Keep-alive answers take a
// detour through the message queue and end as time stamps.
class PellantDispatchTarget : public ITradeDispatchTarget {
 public:
  explicit PellantDispatchTarget(CPellantDlg& c) : c_(c) {}

  CZkConSession* Session() override { return c_.m_pSession; }
  DWORD GroupId() const override { return c_.m_dwGroupId; }
  // Posted instead of called, so draining goes on without waiting for the handler. The first
  // parameter 0 stands for the trade session.
  void OnKeepAliveAnswer() override { ::PostMessageW(c_.m_hWnd, trademsg::kKeepAlive, 0, 0); }
  void OnLoginInfo(const VRM2_USERLOGININFO& info) override { c_.OnLoginInfoAnswer(info); }
  void OnListVersion(const VRM2_GROUP_LIST_VERSION_ITEM& version) override { c_.OnListVersion(version); }
  void OnSymbolListPage(vrm2::CGroupSymbolListAckCmd& page) override { c_.OnSymbolListPage(page); }
  void OnTradeTimeListPage(vrm2::CGroupTradeTimeListAckCmd& page) override { c_.OnTradeTimeListPage(page); }
  void ApplySymbol(const VRM2_DATA_SYMBOL& symbol) override { c_.ApplySymbol(symbol, TRUE); }
  void RemoveSymbol(DWORD symbolId) override { c_.RemoveSymbol(symbolId); }
  void ShowMainWindow() override { c_.ShowMainWindow(); }
  void OnOrderAdded(const VRM2_DATA_ORDER& order, DWORD) override { c_.OnOrderAdded(order); }
  void OnOrderUpdated(const VRM2_DATA_ORDER& order, DWORD) override { c_.OnOrderUpdated(order); }
  void OnOrderCancelled(const wire::OrderCancel& cancel, bool bySystem) override {
    c_.OnOrderCancelled(cancel.orderId, cancel.order, bySystem ? 1 : 0, cancel.seq);
  }
  void OnSimpleResponse(const VRM2_SIMPLE_RESPONSE& response) override { c_.OnSimpleResponse(response); }
  void OnPositionAdded(const _st_Data2_Pos& position, DWORD seq) override { c_.OnPositionAdded(position, seq); }
  void OnPositionUpdated(const _st_Data2_Pos& position, DWORD seq) override { c_.OnPositionUpdated(position, seq); }
  void FillPendingOrderRowsOnce() override { c_.FillPendingOrderRowsOnce(); }
  void FillDealRowsOnce() override { c_.FillDealRowsOnce(); }
  void FillPositionRowsOnce() override { c_.FillPositionRowsOnce(); }
  void FirstReqTick() override { c_.FirstReqTick(); }
  void LinkPositionsToProducts() override { c_.LinkPositionsToProducts(); }
  void OnDealAdded(const VRM2_DATA_DEAL& deal, DWORD seq, BOOL updateBalance) override {
    c_.OnDealAdded(deal, seq, updateBalance);
  }
  // The controller's method has the signature of a message handler, hence the casts. It stops both
  // sessions while the dispatcher is still at work.
  void OnKickOut(int session, int code) override { c_.OnKickOut(WPARAM(session), LPARAM(code)); }
  void WriteTradeSummary() override { c_.WriteTradeSummary(); }
  void SetStatusText(const CString& text) override { c_.m_strStatusText = text; }
  bool RecheckingLists() const override { return c_.RecheckingLists(); }
  void OnListsRecheckPage(const std::vector<_st_Data2_Pos>& positions, bool last) override {
    c_.OnListsRecheckPage(positions, last);
  }
  void OnListsRecheckPage(const std::vector<VRM2_DATA_ORDER>& orders, bool last) override {
    c_.OnListsRecheckPage(orders, last);
  }
  void OnListsRecheckPage(const std::vector<VRM2_DATA_DEAL>& deals, bool last) override { c_.OnListsRecheckPage(deals, last); }
  void SetOrdersLoaded() override {
    // The flag is set before the call, so OnTradeListLoaded already sees this list as received.
    // The same order holds for positions and deals.
    c_.m_bOrdersReceived = TRUE;
    c_.OnTradeListLoaded();
  }
  void SetPositionsLoaded() override {
    c_.m_bPositionsReceived = TRUE;
    c_.OnTradeListLoaded();
  }
  void SetDealsLoaded() override {
    c_.m_bDealsReceived = TRUE;
    c_.OnTradeListLoaded();
  }
  void ClearSettlementGrids() override {
    if (HasWindow(c_.m_pDlgIndent.get())) c_.m_pDlgIndent->ClearSettlementGrids();
  }
  void ClosePanelPane() override {
    HWND paneManager = GetTradeShellServices().GetPaneManager();
    // Sent, not posted: the pane manager has handled the command when this returns.
    if (paneManager && c_.m_pDlgIndent)
      ::SendMessageW(paneManager, trademsg::kPaneCommand, 3, LPARAM(c_.m_pDlgIndent->GetTradeHwnd()));
  }
  void RecomputeOrderMargin() override {
    // Skipped while the order window is hidden or absent.
    if (IsTradeWindowVisible(c_.m_pDlgOdd.get())) c_.m_pDlgOdd->UpdateMarginForLots();
  }
  void TrackUsageEvent(const CString& category, const CString& action, const CString& value,
                       const CString& label) override {
    GetTradeShellServices().TrackUsageEvent(category, action, value, label);
  }

 private:
  // Not owned; the controller must outlive the target.
  CPellantDlg& c_;
};

LRESULT CPellantDlg::DispatchServerCommands() {
  // Lives only until this method returns, so nothing may keep a reference to it after the drain.
  PellantDispatchTarget target(*this);
  CTradeDispatcher(target, *CTradeData::GetInstance()).Drain();
  return 0;
}

void CPellantDlg::OnKeepAliveMessage(WPARAM session, LPARAM) {
  if (session == 0) {
    // OnLogin moves this stamp forward only when it is already nonzero, that is, after a first
    // answer has been recorded here.
    m_dwLastKeepAlive[0] = GetTickCount();
  } else if (session == 1) {
    m_dwLastKeepAlive[1] = GetTickCount();
    // An answer from the message server also puts its reconnect countdown back to the full 30
    // ticks. Session numbers other than 0 and 1 are ignored.
    m_nMsgSvrCountdown = 30;
  }
}
