#include "trading/LoginSeam.h"

namespace {
TradeLoginServices* g_services = nullptr;
}

void SetTradeLoginServices(TradeLoginServices* services) { g_services = services; }
TradeLoginServices& GetTradeLoginServices() {
  static TradeLoginServices defaults;
  return g_services ? *g_services : defaults;
}
