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
    // A market request (a new order, a close) goes stamped with its send time on the broker's
    // clock: one that reaches execution after the terminal's answer time-out is refused there.
    VRM2_DATA_ORDER stamped = order;
    if (order.type == 1 || order.type == 8) stamped.time = GetServerTime();
    Note(order.requestId, &stamped, nullptr);
    s->PendOrder(0, stamped);
  }
  void UpdateOrder(const VRM2_DATA_ORDER& order) override {
    CZkConSession* s = Session();
    if (!s) return;
    Note(order.requestId, &order, nullptr);
    s->UpdateOrder(order);
  }
  void UpdatePosition(const _st_Data2_Pos& position, DWORD requestId) override {
    CZkConSession* s = Session();
    if (!s) return;
    Note(requestId, nullptr, &position);
    s->UpdatePosition(position, requestId);
  }

 private:
  static CZkConSession* Session() { return g_pPellantDlg ? g_pPellantDlg->m_pSession : nullptr; }
  // What left, so that a request the session carries away unanswered can be found again.
  static void Note(DWORD requestId, const VRM2_DATA_ORDER* order, const _st_Data2_Pos* position) {
    SentTradeRequest sent;
    sent.requestId = requestId;
    if (order) sent.order = *order;
    if (position) sent.position = *position;
    sent.sentAt = GetServerTime();
    CUnansweredRequests::Instance().NoteSent(sent);
  }
};

SessionTransport g_session;
IOrderTransport* g_transport = nullptr;

}  // namespace

void SetOrderTransport(IOrderTransport* transport) { g_transport = transport; }

IOrderTransport& GetOrderTransport() { return g_transport ? *g_transport : g_session; }
