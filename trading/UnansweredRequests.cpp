#include "trading/UnansweredRequests.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "platform/lexora/TextRes.h"
#include "trading/TradeData.h"
#include "trading/TradeOrders.h"

namespace unanswered {

constexpr std::size_t kUnansweredKept = 64;
// Deal reasons of the broker's records: a market fill, a pending fill, a client's close, whole or in part.
constexpr BYTE kUnansweredMarketFill = 1;
constexpr BYTE kUnansweredPendingFill = 2;
constexpr BYTE kUnansweredClose = 8;
constexpr BYTE kUnansweredPartialClose = 0x80;
// How far the broker's clock and the terminal's reckoning of it may lie apart, seconds.
constexpr __int64 kUnansweredClockSlack = 60;

CString UnansweredText(UINT id) { return CTextRes::GetInstance()->LoadStringW(id, 1); }

bool SameLots(double a, double b) { return std::fabs(a - b) < 1e-6; }
bool SamePrice(double a, double b) { return std::fabs(a - b) < 1e-6; }

// The deals of `store` that were not held when the request was lost.
std::vector<VRM2_DATA_DEAL> NewDeals(const CTradeData& store, const std::set<DWORD>& before) {
  std::vector<VRM2_DATA_DEAL> out;
  for (const VRM2_DATA_DEAL& d : store.CopyDealList())
    if (!before.count(d.id)) out.push_back(d);
  return out;
}

// New deals of the order's symbol, side and lots, with `reason`, not older than the send.
std::vector<VRM2_DATA_DEAL> Fills(const std::vector<VRM2_DATA_DEAL>& deals, const SentTradeRequest& sent, BYTE reason) {
  std::vector<VRM2_DATA_DEAL> out;
  for (const VRM2_DATA_DEAL& d : deals) {
    if (d.Reason != reason || d.Symbol != sent.order.symbol || d.direction != sent.order.direction) continue;
    if (!SameLots(d.volume, sent.order.volume)) continue;
    if (sent.sentAt != 0 && d.time != 0 && d.time + kUnansweredClockSlack < sent.sentAt) continue;
    out.push_back(d);
  }
  return out;
}

LostRequestOutcome Executed(DWORD request, DWORD ticket) { return {request, 1, ticket}; }
LostRequestOutcome NotExecuted(DWORD request) { return {request, 2, 0}; }
LostRequestOutcome Unknown(DWORD request) { return {request, 0, 0}; }

}  // namespace unanswered


CUnansweredRequests& CUnansweredRequests::Instance() {
  static CUnansweredRequests requests;
  return requests;
}

void CUnansweredRequests::NoteSent(const SentTradeRequest& request) {
  sent_.push_back(request);
  if (sent_.size() > unanswered::kUnansweredKept) sent_.erase(sent_.begin());
}

void CUnansweredRequests::TakeLost(DWORD account, const std::map<DWORD, int>& unanswered, const CTradeData& store) {
  std::set<DWORD> deals;
  for (const VRM2_DATA_DEAL& d : store.CopyDealList()) deals.insert(d.id);
  std::map<DWORD, _st_Data2_Pos> positions;
  store.CopyPositions(&positions);
  std::map<DWORD, double> lots;
  for (const auto& [id, p] : positions) lots[id] = p.volume;
  for (const auto& [id, kind] : unanswered) {
    const auto sent = std::find_if(sent_.begin(), sent_.end(), [id = id](const SentTradeRequest& s) { return s.requestId == id; });
    if (sent == sent_.end()) continue;  // never left: nothing to look for
    Lost lost;
    lost.request.sent = *sent;
    lost.request.sent.kind = kind;
    lost.request.account = account;
    lost.request.outcome = unanswered::Unknown(id);
    lost.dealsBefore = deals;
    lost.lotsBefore = lots;
    lost_.push_back(std::move(lost));
    sent_.erase(sent);
    WriteLog(3, u"【结果未知】requestid=%u,kind=%d,account=%u", unsigned(id), kind, unsigned(account));
  }
}

std::vector<LostTradeRequest> CUnansweredRequests::Resolve(DWORD account, const CTradeData& store) {
  std::vector<LostTradeRequest> out;
  for (auto it = lost_.begin(); it != lost_.end();) {
    if (it->request.account != account) {
      ++it;
      continue;
    }
    LostTradeRequest r = it->request;
    r.outcome = Judge(r.sent, it->dealsBefore, it->lotsBefore, store);
    WriteLog(3, u"【结果查明】requestid=%u,kind=%d,state=%d,ticket=%u", unsigned(r.sent.requestId), r.sent.kind,
             r.outcome.state, unsigned(r.outcome.ticket));
    out.push_back(r);
    it = lost_.erase(it);
  }
  return out;
}

void CUnansweredRequests::Clear() {
  sent_.clear();
  lost_.clear();
}

LostRequestOutcome CUnansweredRequests::Judge(const SentTradeRequest& sent, const std::set<DWORD>& dealsBefore,
                                              const std::map<DWORD, double>& lotsBefore, const CTradeData& store) {
  const DWORD request = sent.requestId;
  const std::vector<VRM2_DATA_DEAL> deals = unanswered::NewDeals(store, dealsBefore);
  std::map<DWORD, _st_Data2_Pos> positions;
  store.CopyPositions(&positions);
  const std::map<DWORD, VRM2_DATA_ORDER> orders = store.CopyOrders();
  switch (sent.kind) {
    case requestkind::kMarket:
    case requestkind::kOneClick: {
      // Nothing carries the request's id back: its fill is the one new market deal of its symbol,
      // side and lots; two such deals leave it open.
      const std::vector<VRM2_DATA_DEAL> fills = unanswered::Fills(deals, sent, unanswered::kUnansweredMarketFill);
      if (fills.size() == 1) return unanswered::Executed(request, fills[0].posid);
      return fills.empty() ? unanswered::NotExecuted(request) : unanswered::Unknown(request);
    }
    case requestkind::kNewPending: {
      // The broker lists a pending order with the request's id.
      for (const auto& [id, o] : orders)
        if (o.requestId == request) return unanswered::Executed(request, id);
      // Not resting: filled at once, or never placed.
      const bool filled = !unanswered::Fills(deals, sent, unanswered::kUnansweredPendingFill).empty();
      return filled ? unanswered::Unknown(request) : unanswered::NotExecuted(request);
    }
    case requestkind::kModifyPending: {
      const DWORD id = sent.order.refId ? sent.order.refId : sent.order.id;
      const auto o = orders.find(id);
      if (o == orders.end()) return unanswered::Unknown(request);  // filled or cancelled meanwhile
      return o->second.requestId == request ? unanswered::Executed(request, id) : unanswered::NotExecuted(request);
    }
    case requestkind::kClose: {
      const DWORD id = sent.order.posid ? sent.order.posid : sent.order.id;
      for (const VRM2_DATA_DEAL& d : deals)
        if (d.posid == id && (d.Reason == unanswered::kUnansweredClose || d.Reason == unanswered::kUnansweredPartialClose) &&
            unanswered::SameLots(d.volume, sent.order.volume))
          return unanswered::Executed(request, id);
      const auto now = positions.find(id);
      const auto before = lotsBefore.find(id);
      if (now != positions.end() && before != lotsBefore.end() && unanswered::SameLots(now->second.volume, before->second))
        return unanswered::NotExecuted(request);
      return unanswered::Unknown(request);
    }
    case requestkind::kStops: {
      const DWORD id = sent.position.PositionId;
      const auto now = positions.find(id);
      if (now == positions.end()) return unanswered::Unknown(request);
      const bool set = unanswered::SamePrice(now->second.StopLoss, sent.position.StopLoss) &&
                       unanswered::SamePrice(now->second.TakeProfit, sent.position.TakeProfit);
      return set ? unanswered::Executed(request, id) : unanswered::NotExecuted(request);
    }
    case requestkind::kCancel: {
      if (orders.count(sent.cancelId)) return unanswered::NotExecuted(request);
      for (const VRM2_DATA_DEAL& d : deals)
        if (d.orderId == sent.cancelId) return unanswered::NotExecuted(request);  // filled before the cancel
      return unanswered::Executed(request, sent.cancelId);
    }
    default:
      return unanswered::Unknown(request);
  }
}

CString CUnansweredRequests::Describe(const SentTradeRequest& sent) {
  const VRM2_DATA_ORDER& o = sent.order;
  const CString side = unanswered::UnansweredText(o.direction == 1 ? 23410 : 23413);
  switch (sent.kind) {
    case requestkind::kMarket:
    case requestkind::kOneClick:
      return FormatString(unanswered::UnansweredText(65662).GetString(), o.symbol, side, o.volume);
    case requestkind::kNewPending:
      return FormatString(unanswered::UnansweredText(65665).GetString(), o.symbol, side, o.volume);
    case requestkind::kModifyPending:
      return FormatString(unanswered::UnansweredText(65668).GetString(), unsigned(o.refId ? o.refId : o.id));
    case requestkind::kClose:
      return FormatString(unanswered::UnansweredText(65671).GetString(), unsigned(o.posid ? o.posid : o.id), o.volume);
    case requestkind::kStops:
      return FormatString(unanswered::UnansweredText(65674).GetString(), unsigned(sent.position.PositionId));
    case requestkind::kCancel:
      return FormatString(unanswered::UnansweredText(65677).GetString(), unsigned(sent.cancelId));
    default:
      return FormatString(u"#%u", unsigned(sent.requestId));
  }
}

CString CUnansweredRequests::MessageOf(const std::vector<LostTradeRequest>& told) {
  CString text = unanswered::UnansweredText(65650);
  for (const LostTradeRequest& r : told) {
    const CString what = Describe(r.sent);
    text += u"\n";
    if (r.outcome.state == 1) text += FormatString(unanswered::UnansweredText(65653).GetString(), what, unsigned(r.outcome.ticket));
    else if (r.outcome.state == 2) text += FormatString(unanswered::UnansweredText(65656).GetString(), what);
    else text += FormatString(unanswered::UnansweredText(65659).GetString(), what);
  }
  return text;
}
