// What the trading side takes from the login and account services: restarting the login as the
// login button does, the phone-login fields of the account web-service client, the real/demo
// reply callbacks. Subsystem 4 registers its implementation at start-up
// (SetTradeLoginServices).
// The running program binds every member; fakes live in tests/fakes.
#pragma once

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

class TradeLoginServices {
 public:
  virtual ~TradeLoginServices() = default;
  // CDlgLogin::OnTypeStates: starts the login with the login window's account and password.
  virtual void OnTypeStates(int state) = 0;
  // The account web-service client's phone-login flag and mobile number; its company id.
  virtual int GetPhoneLoginFlag() = 0;
  virtual CString GetMobilePhone() = 0;
  virtual void SetCompanyId(int companyId) = 0;
  // Installs the four real/demo reply callbacks that post to the controller.
  virtual void InstallRealDemoCallbacks(HWND controller) = 0;
};

// The object must outlive its registration; null unregisters it. Unregistered, the getter answers
// with a stand-in that logs each member once and refuses (no phone login, nothing started).
void SetTradeLoginServices(TradeLoginServices* services);
TradeLoginServices& GetTradeLoginServices();
