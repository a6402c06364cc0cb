#include "trading/LoginSeam.h"

#include "core/UnboundSeam.h"

namespace {

TradeLoginServices* g_services = nullptr;

void LoginSeamRefuse(const char* member) { ReportUnboundSeam("TradeLoginServices", member); }

class UnboundTradeLoginServices final : public TradeLoginServices {
 public:
  void OnTypeStates(int) override { LoginSeamRefuse("OnTypeStates"); }
  int GetPhoneLoginFlag() override {
    LoginSeamRefuse("GetPhoneLoginFlag");
    return 0;
  }
  CString GetMobilePhone() override {
    LoginSeamRefuse("GetMobilePhone");
    return CString();
  }
  void SetCompanyId(int) override { LoginSeamRefuse("SetCompanyId"); }
  void InstallRealDemoCallbacks(HWND) override { LoginSeamRefuse("InstallRealDemoCallbacks"); }
};

}  // namespace

void SetTradeLoginServices(TradeLoginServices* services) { g_services = services; }
TradeLoginServices& GetTradeLoginServices() {
  static UnboundTradeLoginServices unbound;
  return g_services ? *g_services : unbound;
}
