#include "orders/OrderTransport.h"

#include "marketdata/TimeHelpers.h"
#include "platform/netmoor/ZkConSession.h"
#include "trading/PellantDlg.h"
#include "trading/UnansweredRequests.h"

namespace {

class SessionTransport : public IOrderTransport {
 public:
  void PendOrder(const VRM2_DATA_ORDER& order) override {
    CZkConSession* s = Session();
    if (!s) return;
    // Every request goes stamped with its send time on the broker's clock: one that reaches
    // execution after the terminal's answer time-out is refused there, so a request lost with
    // its connection is known not to be carried out once that time has passed. A change of a
    // pending order carries the order's own time otherwise: the stamp replaces it.
    VRM2_DATA_ORDER stamped = order;
    stamped.time = GetServerTime();
    Note(order.requestId, &stamped, nullptr, stamped.time);
    s->PendOrder(0, stamped);
  }
  void UpdateOrder(const VRM2_DATA_ORDER& order) override {
    CZkConSession* s = Session();
    if (!s) return;
    VRM2_DATA_ORDER stamped = order;
    stamped.time = GetServerTime();
    Note(order.requestId, &stamped, nullptr, stamped.time);
    s->UpdateOrder(stamped);
  }
  void UpdatePosition(const _st_Data2_Pos& position, DWORD requestId) override {
    CZkConSession* s = Session();
    if (!s) return;
    const __int64 stamp = GetServerTime();
    Note(requestId, nullptr, &position, stamp);
    s->UpdatePosition(position, requestId, stamp);
  }

 private:
  static CZkConSession* Session() { return g_pPellantDlg ? g_pPellantDlg->m_pSession : nullptr; }
  // What left, so that a request the session carries away unanswered can be found again.
  static void Note(DWORD requestId, const VRM2_DATA_ORDER* order, const _st_Data2_Pos* position, __int64 stamp) {
    SentTradeRequest sent;
    sent.requestId = requestId;
    if (order) sent.order = *order;
    if (position) sent.position = *position;
    sent.sentAt = stamp;
    sent.stamp = stamp;
    CUnansweredRequests::Instance().NoteSent(sent);
  }
};

SessionTransport g_session;
IOrderTransport* g_transport = nullptr;

}  // namespace

void SetOrderTransport(IOrderTransport* transport) { g_transport = transport; }

IOrderTransport& GetOrderTransport() { return g_transport ? *g_transport : g_session; }
