#include "orders/OrderTransport.h"

#include "platform/netmoor/ZkConSession.h"
#include "trading/PellantDlg.h"

namespace {

class SessionTransport : public IOrderTransport {
 public:
  void PendOrder(const VRM2_DATA_ORDER& order) override {
    if (CZkConSession* s = Session()) s->PendOrder(0, order);
  }
  void UpdateOrder(const VRM2_DATA_ORDER& order) override {
    if (CZkConSession* s = Session()) s->UpdateOrder(order);
  }
  void UpdatePosition(const _st_Data2_Pos& position, DWORD requestId) override {
    if (CZkConSession* s = Session()) s->UpdatePosition(position, requestId);
  }

 private:
  static CZkConSession* Session() { return g_pPellantDlg ? g_pPellantDlg->m_pSession : nullptr; }
};

SessionTransport g_session;
IOrderTransport* g_transport = nullptr;

}  // namespace

void SetOrderTransport(IOrderTransport* transport) { g_transport = transport; }

IOrderTransport& GetOrderTransport() { return g_transport ? *g_transport : g_session; }
