#include "login/window/LoginSeams.h"

#include "core/UnboundSeam.h"

namespace {

ILoginFrame* g_frame = nullptr;
ILoginTrading* g_trading = nullptr;
ILoginTopLogo* g_topLogo = nullptr;

// Both names arrive as literals typed into each override, so renaming an interface member means
// changing its text here too.
void LoginSeamsRefuse(const char* seam, const char* member) { ReportUnboundSeam(seam, member); }

class UnboundLoginFrame final : public ILoginFrame {
 public:
  std::vector<DataSourceEntry> GetMarketServerList() override {
    LoginSeamsRefuse("ILoginFrame", "GetMarketServerList");
    return {};
  }
  void SetCurrentServerAddress(int, const CString&) override {
    LoginSeamsRefuse("ILoginFrame", "SetCurrentServerAddress");
  }
  void ClearSpeedTestRetry() override { LoginSeamsRefuse("ILoginFrame", "ClearSpeedTestRetry"); }
  void StartSpeedTest(int) override { LoginSeamsRefuse("ILoginFrame", "StartSpeedTest"); }
  void StartLoginSpeedTest(int) override { LoginSeamsRefuse("ILoginFrame", "StartLoginSpeedTest"); }
  void ResetData() override { LoginSeamsRefuse("ILoginFrame", "ResetData"); }
  bool IsFrameVisible() override {
    LoginSeamsRefuse("ILoginFrame", "IsFrameVisible");
    return false;
  }
  void SetChoiceRunning(bool) override { LoginSeamsRefuse("ILoginFrame", "SetChoiceRunning"); }
  void ApplyDefaultSettings() override { LoginSeamsRefuse("ILoginFrame", "ApplyDefaultSettings"); }
  void LoadUserPages() override { LoginSeamsRefuse("ILoginFrame", "LoadUserPages"); }
  void ReloadViewsAfterSwitch() override { LoginSeamsRefuse("ILoginFrame", "ReloadViewsAfterSwitch"); }
  void RefreshTimeZoneBox() override { LoginSeamsRefuse("ILoginFrame", "RefreshTimeZoneBox"); }
  // False is also the answer when no dialog is built, so a caller needs no extra case for a
  // missing frame.
  bool RunFirstRunDialog() override {
    LoginSeamsRefuse("ILoginFrame", "RunFirstRunDialog");
    return false;
  }
};

class UnboundLoginTrading final : public ILoginTrading {
 public:
  int GetLoginInfoFlag() override {
    LoginSeamsRefuse("ILoginTrading", "GetLoginInfoFlag");
    return 0;
  }
  void ReconnectAfterServerChoice() override { LoginSeamsRefuse("ILoginTrading", "ReconnectAfterServerChoice"); }
  void ResetAfterListRefusal() override { LoginSeamsRefuse("ILoginTrading", "ResetAfterListRefusal"); }
};

class UnboundLoginTopLogo final : public ILoginTopLogo {
 public:
  void LoadAd() override { LoginSeamsRefuse("ILoginTopLogo", "LoadAd"); }
};

}  // namespace

// The lambda reads the pointer when it is called, not when the slot is constructed, so a
// registration made later is seen.
const SeamSlot kLoginFrameSlot("ILoginFrame", [] { return g_frame != nullptr; });
const SeamSlot kLoginTradingSlot("ILoginTrading", [] { return g_trading != nullptr; });
const SeamSlot kLoginTopLogoSlot("ILoginTopLogo", [] { return g_topLogo != nullptr; });

void SetLoginTopLogo(ILoginTopLogo* topLogo) { g_topLogo = topLogo; }

ILoginTopLogo& GetLoginTopLogo() {
  static UnboundLoginTopLogo unbound;
  return g_topLogo ? *g_topLogo : unbound;
}

void SetLoginFrame(ILoginFrame* frame) { g_frame = frame; }

ILoginFrame& GetLoginFrame() {
  static UnboundLoginFrame unbound;
  return g_frame ? *g_frame : unbound;
}

void SetLoginTrading(ILoginTrading* trading) { g_trading = trading; }

ILoginTrading& GetLoginTrading() {
  static UnboundLoginTrading unbound;
  return g_trading ? *g_trading : unbound;
}
