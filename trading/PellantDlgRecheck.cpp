// The trading controller's recheck of the lists: the account's positions, orders and today's
// deals asked for again while logged in, and the store, the order panel and the dialogs in view
// brought into line with them. A lost request is settled short of executed only from lists asked
// for after its time with the broker ran out: the broker's news of what it did at the last moment
// may never have arrived.
#include <algorithm>
#include <cmath>
#include <map>

#include "core/Log.h"
#include "marketdata/TimeHelpers.h"
#include "platform/netmoor/ZkConSession.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeMessages.h"
#include "trading/UnansweredRequests.h"

namespace {

// A recheck unanswered this long (the broker's seconds) is asked for again.
constexpr __int64 kRecheckPatienceSeconds = 30;
constexpr int kRecheckPositions = 1, kRecheckOrders = 2, kRecheckDeals = 4;
// Order statuses and position actions as the broker writes them.
constexpr BYTE kRecheckCancelled = 2;
constexpr BYTE kRecheckFilled = 4;
constexpr BYTE kRecheckChanged = 1;
constexpr BYTE kRecheckClosed = 2;
constexpr BYTE kRecheckPartlyClosed = 5;

bool Same(double a, double b) { return std::fabs(a - b) < 1e-9; }

bool SameOrder(const VRM2_DATA_ORDER& a, const VRM2_DATA_ORDER& b) {
  return a.type == b.type && a.status == b.status && a.requestId == b.requestId && Same(a.price, b.price) &&
         Same(a.volume, b.volume) && Same(a.stopLoss, b.stopLoss) && Same(a.takeProfit, b.takeProfit);
}

bool SamePosition(const _st_Data2_Pos& a, const _st_Data2_Pos& b) {
  return Same(a.volume, b.volume) && Same(a.StopLoss, b.StopLoss) && Same(a.TakeProfit, b.TakeProfit);
}

bool ClosingReason(BYTE reason) { return reason == 8 || reason == 0x10 || reason == 0x20 || reason == 0x40 || reason == 0x80; }

}  // namespace

void CPellantDlg::RecheckLists() {
  if (!m_pSession || m_nSessionState[0] != sessionstate::kLoggedIn) return;
  const __int64 now = GetServerTime();
  if (m_nListsRecheck != 0 && now - m_llRecheckAskedAt < kRecheckPatienceSeconds) return;
  m_nListsRecheck = kRecheckPositions | kRecheckOrders | kRecheckDeals;
  m_llRecheckAskedAt = now;
  m_recheckPositions.clear();
  m_recheckOrders.clear();
  m_recheckDeals.clear();
  const DWORD account = CTradeData::GetInstance()->GetCurrentAccount().AccID;
  m_pSession->GetPositionList(0, m_dwAccountId, 0);
  m_pSession->GetOrderList(0, m_dwAccountId, 0);
  m_pSession->GetDealTodayList(account, 0);
  WriteLog(3, u"【清单复核】lists asked for again at %lld", now);
}

void CPellantDlg::OnListsRecheckPage(const std::vector<_st_Data2_Pos>& positions, bool last) {
  m_recheckPositions.insert(m_recheckPositions.end(), positions.begin(), positions.end());
  if (last) m_nListsRecheck &= ~kRecheckPositions;
  if (m_nListsRecheck == 0) ApplyRecheckedLists();
}

void CPellantDlg::OnListsRecheckPage(const std::vector<VRM2_DATA_ORDER>& orders, bool last) {
  m_recheckOrders.insert(m_recheckOrders.end(), orders.begin(), orders.end());
  if (last) m_nListsRecheck &= ~kRecheckOrders;
  if (m_nListsRecheck == 0) ApplyRecheckedLists();
}

void CPellantDlg::OnListsRecheckPage(const std::vector<VRM2_DATA_DEAL>& deals, bool last) {
  m_recheckDeals.insert(m_recheckDeals.end(), deals.begin(), deals.end());
  if (last) m_nListsRecheck &= ~kRecheckDeals;
  if (m_nListsRecheck == 0) ApplyRecheckedLists();
}

// Each difference goes through the handler the broker's own news of it would have reached: a new
// deal, a position opened, changed or closed, an order placed, changed, filled or cancelled.
void CPellantDlg::ApplyRecheckedLists() {
  CTradeData& store = *CTradeData::GetInstance();
  // Keyed by id: pages of an earlier recheck that came late are taken once.
  std::map<DWORD, _st_Data2_Pos> positions;
  for (const _st_Data2_Pos& p : m_recheckPositions) positions[p.PositionId] = p;
  std::map<DWORD, VRM2_DATA_ORDER> orders;
  for (const VRM2_DATA_ORDER& o : m_recheckOrders) orders[o.id] = o;
  std::map<DWORD, VRM2_DATA_DEAL> deals;
  for (const VRM2_DATA_DEAL& d : m_recheckDeals) deals[d.id] = d;
  m_recheckPositions.clear();
  m_recheckOrders.clear();
  m_recheckDeals.clear();
  int changes = 0;

  // In the order the broker booked them: the last one's balance is the account's.
  for (const auto& [id, deal] : deals) {
    if (!store.AddDeal(deal)) continue;
    OnDealAdded(deal, 0, TRUE);
    ++changes;
  }

  std::map<DWORD, _st_Data2_Pos> listed;
  store.CopyPositions(&listed);
  for (const auto& [id, fresh] : positions) {
    const auto was = listed.find(id);
    if (was == listed.end()) {
      OnPositionAdded(fresh, 0);
      store.AddPosition(fresh);
      ++changes;
    } else if (!SamePosition(was->second, fresh)) {
      _st_Data2_Pos update = fresh;
      update.UpdateAction = fresh.volume < was->second.volume - 1e-9 ? kRecheckPartlyClosed : kRecheckChanged;
      store.ReplacePosition(id, update);
      OnPositionUpdated(update, 0);
      ++changes;
    }
  }
  for (const auto& [id, was] : listed) {
    if (positions.count(id)) continue;
    // Closed: at its close deal's price and time when the day's deals hold it.
    _st_Data2_Pos closed = was;
    closed.UpdateAction = kRecheckClosed;
    for (const auto& [dealId, d] : deals)
      if (d.posid == id && ClosingReason(d.Reason)) closed.closePrice = d.price, closed.closeTime = d.time;
    OnPositionUpdated(closed, 0);
    ++changes;
  }

  const std::map<DWORD, VRM2_DATA_ORDER> resting = store.CopyOrders();
  for (const auto& [id, fresh] : orders) {
    const auto was = resting.find(id);
    if (was == resting.end()) {
      OnOrderAdded(fresh);
      ++changes;
    } else if (!SameOrder(was->second, fresh)) {
      OnOrderUpdated(fresh);
      ++changes;
    }
  }
  const DWORD account = DWORD(store.GetUserInfo().accountNumber);
  for (const auto& [id, was] : resting) {
    if (orders.count(id)) continue;
    VRM2_DATA_ORDER gone = was;
    const auto fill = std::find_if(deals.begin(), deals.end(), [id = id](const auto& d) { return d.second.orderId == id && d.second.Reason == 2; });
    if (fill != deals.end()) {
      gone.status = kRecheckFilled;
      gone.posid = fill->second.posid;
      gone.time = fill->second.time;
      OnOrderUpdated(gone);
    } else {
      // Cancelled: by the user when it is a lost cancel of the user's, else by the broker.
      gone.status = kRecheckCancelled;
      gone.cancelTime = GetServerTime();
      const bool byUser = CUnansweredRequests::Instance().HoldsCancelOf(account, id);
      OnOrderCancelled(id, gone, byUser ? 0 : 1, 0);
    }
    ++changes;
  }
  m_llListsAskedAt = m_llRecheckAskedAt;
  WriteLog(3, u"【清单复核】lists of %lld in, %d change(s)", m_llRecheckAskedAt, changes);
}
