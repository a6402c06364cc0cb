// CTradeDispatcher: where the trading session's answers become program state. The trading
// controller runs it on 0x5C7: it drains the trading store's answer queue, switches on each
// answer's command id, writes what the answer carries into the store, tells the store's windows,
// asks for the next page of the paged lists, hands order, position and list answers to the
// controller's handlers (ITradeDispatchTarget), logs one line per record and frees every answer.
// User-interface thread only.
#pragma once

#include <vector>

#include "platform/netmoor/AckCmdBase.h"
#include "platform/wire/SessionMessages.h"
#include "platform/wire/SessionRecords.h"
#include "platform/win/String.h"

class CTradeData;
class CZkConSession;
namespace vrm2 {
class CGroupSymbolListAckCmd;
class CGroupTradeTimeListAckCmd;
}  // namespace vrm2

// The handlers and controller state the dispatcher reaches, with the names of the work that
// fills them; each default does nothing, so an answer whose handler has not been built yet is
// still stored, logged and freed. The trading controller implements it; tests record.
class ITradeDispatchTarget {
 public:
  virtual ~ITradeDispatchTarget() = default;

  // The session for the follow-up requests; null while there is none.
  virtual CZkConSession* Session() = 0;
  // The group id of the logged-in account (from the login information).
  virtual DWORD GroupId() const = 0;

  // Keep-alive answer of the trade session: the controller stamps its time (0x592).
  virtual void OnKeepAliveAnswer() = 0;
  // Login information, list versions, the group's symbol and trade-time list pages, single
  // symbols, the main window once the lists are in.
  virtual void OnLoginInfo(const VRM2_USERLOGININFO& info) = 0;
  virtual void OnListVersion(const VRM2_GROUP_LIST_VERSION_ITEM& version) = 0;
  virtual void OnSymbolListPage(vrm2::CGroupSymbolListAckCmd& page) = 0;
  virtual void OnTradeTimeListPage(vrm2::CGroupTradeTimeListAckCmd& page) = 0;
  virtual void ApplySymbol(const VRM2_DATA_SYMBOL& symbol) = 0;
  virtual void RemoveSymbol(DWORD symbolId) = 0;
  virtual void ShowMainWindow() = 0;
  // Order answers.
  virtual void OnOrderAdded(const VRM2_DATA_ORDER& order, DWORD seq) = 0;
  virtual void OnOrderUpdated(const VRM2_DATA_ORDER& order, DWORD seq) = 0;
  virtual void OnOrderCancelled(const wire::OrderCancel& cancel, bool bySystem) = 0;
  virtual void OnSimpleResponse(const VRM2_SIMPLE_RESPONSE& response) = 0;
  // Position upkeep and the panel's first fills.
  virtual void OnPositionAdded(const _st_Data2_Pos& position, DWORD seq) = 0;
  virtual void OnPositionUpdated(const _st_Data2_Pos& position, DWORD seq) = 0;
  virtual void FillPendingOrderRowsOnce() = 0;
  virtual void FillDealRowsOnce() = 0;
  virtual void FillPositionRowsOnce() = 0;
  // A deal the store took as new.
  virtual void OnDealAdded(const VRM2_DATA_DEAL& deal, DWORD seq, BOOL updateBalance) = 0;
  // The server ended the login (session, code).
  virtual void OnKickOut(int session, int code) = 0;
  // First quotes, positions linked to products, the trade summary, the status text.
  virtual void FirstReqTick() = 0;
  virtual void LinkPositionsToProducts() = 0;
  virtual void WriteTradeSummary() = 0;
  virtual void SetStatusText(const CString& text) = 0;
  // The orders, positions and today's deals asked for again while logged in, to hold the store
  // against the broker's book: true while their pages are awaited, and then each page goes to
  // OnListsRecheckPage (`last`: the list's last page) instead of into the store.
  virtual bool RecheckingLists() const = 0;
  virtual void OnListsRecheckPage(const std::vector<_st_Data2_Pos>& positions, bool last) = 0;
  virtual void OnListsRecheckPage(const std::vector<VRM2_DATA_ORDER>& orders, bool last) = 0;
  virtual void OnListsRecheckPage(const std::vector<VRM2_DATA_DEAL>& deals, bool last) = 0;
  // The loaded flags of the start-up sequence.
  virtual void SetOrdersLoaded() = 0;
  virtual void SetPositionsLoaded() = 0;
  virtual void SetDealsLoaded() = 0;
  // The order panel at a settlement: its today's-deals, today's-profit and summary grids emptied.
  virtual void ClearSettlementGrids() = 0;
  // The order panel's pane closed (0x66C, wParam 3, to the pane manager when it exists).
  virtual void ClosePanelPane() = 0;
  // A visible order dialog recomputes its margin for the entered lots.
  virtual void RecomputeOrderMargin() = 0;
  // A usage-statistics event.
  virtual void TrackUsageEvent(const CString& category, const CString& action, const CString& value,
                               const CString& label) = 0;
};

class CTradeDispatcher {
 public:
  CTradeDispatcher(ITradeDispatchTarget& target, CTradeData& store);

  // Pops and handles every answer queued now, each freed once whatever happens; the count.
  int Drain();
  // Handles one answer (the caller frees it). An id not in the table is dropped silently.
  void Handle(vrm2::CAckCmdBase& answer);

 private:
  ITradeDispatchTarget& target_;
  CTradeData& store_;
};
