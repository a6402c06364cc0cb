#include "quoteboard/QuoteBoardOrders.h"

#include "core/Log.h"
#include "core/UnboundSeam.h"

namespace {

// Until the trade helpers register the real openers: log the request, open nothing.
class UnregisteredOrders : public IQuoteBoardOrders {
 public:
  void OpenOrderDialog(int codeId, int direction, int volumeFlag) override {
    WriteLog(3, u"quote board: no order entry registered (code %d, direction %d, flag %d)", codeId, direction,
             volumeFlag);
  }
  bool OpenOrderDialogAtPrice(int codeId, int direction, int range, double volume) override {
    WriteLog(3, u"quote board: no one-click order registered (code %d, direction %d, range %d, volume %.2f)", codeId,
             direction, range, volume);
    // False is the interface's answer for a refused order.
    return false;
  }
};

UnregisteredOrders g_unregistered;
IQuoteBoardOrders* g_orders = nullptr;

}  // namespace

// The lambda reads g_orders when it is called, so it tells the state of that moment.
const SeamSlot kQuoteBoardOrdersSlot("IQuoteBoardOrders", [] { return g_orders != nullptr; });

IQuoteBoardOrders& QuoteBoardOrders() { return g_orders ? *g_orders : g_unregistered; }

void SetQuoteBoardOrders(IQuoteBoardOrders* orders) { g_orders = orders; }
