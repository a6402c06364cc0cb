/*
 * Holds the one registered TradeLoginServices object and hands it out to the trading side. While
 * none is registered, callers get a local object that reports the member called and returns a
 * neutral value, so they need no null check. The registration is a plain pointer without a lock
 * and without ownership.
 */
#include "trading/LoginSeam.h"

#include "core/UnboundSeam.h"

namespace {

TradeLoginServices* g_services = nullptr;

void LoginSeamRefuse(const char* member) { ReportUnboundSeam("TradeLoginServices", member); }

// A member added to the interface needs an override here too, or this class stays abstract and
// GetTradeLoginServices no longer builds.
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
  CString BuildLoginConfigUrl(const CString&, const CString&, int) override {
    LoginSeamRefuse("BuildLoginConfigUrl");
    return CString();
  }
  // False tells the caller that no worker was started, so no result message will follow.
  bool StartLoginConfigRequest(const CString&, HWND, UINT, int) override {
    LoginSeamRefuse("StartLoginConfigRequest");
    return false;
  }
  void StartPhoneQuery(const CString&, const CString&, int, HWND) override { LoginSeamRefuse("StartPhoneQuery"); }
  void StartNewDemoAccount(const CString&, const CString&, const CString&) override {
    LoginSeamRefuse("StartNewDemoAccount");
  }
  CString GetQueryPhone() override {
    LoginSeamRefuse("GetQueryPhone");
    return CString();
  }
  void SetLoginUser(const CString&, const CString&, const CString&, int, int) override {
    LoginSeamRefuse("SetLoginUser");
  }
  CString BuildWebPageQuery(int, const CString&, const CString&, const CString&, const CString&) override {
    LoginSeamRefuse("BuildWebPageQuery");
    return CString();
  }
  void StartOpenRealBind(int, const CString&, const CString&, HWND) override { LoginSeamRefuse("StartOpenRealBind"); }
  // The out parameter is not written, so a caller must set it beforehand or read it only after
  // true.
  bool TakeOpenRealPending(int*) override {
    LoginSeamRefuse("TakeOpenRealPending");
    return false;
  }
  void ClearBindBusy(bool) override { LoginSeamRefuse("ClearBindBusy"); }
  // 0 differs from the confirmed result 1, so callers don't wait for a posted bind result.
  int RunConfirmPassword(const ConfirmPasswordRequest&, HWND) override {
    LoginSeamRefuse("RunConfirmPassword");
    return 0;
  }
  int RunBindDemoAccount(const CustomerList&, const CString&, int, HWND) override {
    LoginSeamRefuse("RunBindDemoAccount");
    return 0;
  }
  int RunBindRealAccount(const CString&, const CustomerInfo&, const CString&, int, HWND) override {
    LoginSeamRefuse("RunBindRealAccount");
    return 0;
  }
  void SetLoginWindowCredentials(const CString&, const CString&) override {
    LoginSeamRefuse("SetLoginWindowCredentials");
  }
  void SetSpeedTestDemo(int) override { LoginSeamRefuse("SetSpeedTestDemo"); }
};

}  // namespace

// The lambda reads the pointer when it is called, so the slot reflects later registrations and
// removals.
const SeamSlot kTradeLoginSlot("TradeLoginServices", [] { return g_services != nullptr; });

void SetTradeLoginServices(TradeLoginServices* services) { g_services = services; }
TradeLoginServices& GetTradeLoginServices() {
  // Built on the first call and kept until exit. The choice is made anew on each call, so a
  // reference kept across SetTradeLoginServices still names the earlier object.
  static UnboundTradeLoginServices unbound;
  return g_services ? *g_services : unbound;
}
