// What the trading side takes from the login and account services: restarting the login as the
// login button does, the phone-login fields of the account web-service client, the real/demo
// reply callbacks. Subsystem 4 registers its implementation at start-up
// (SetTradeLoginServices); until then the defaults below answer.
#pragma once

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

class TradeLoginServices {
 public:
  virtual ~TradeLoginServices() = default;
  // CDlgLogin::OnTypeStates: starts the login with the login window's account and password.
  virtual void OnTypeStates(int state) {}
  // The account web-service client's phone-login flag and mobile number; its company id.
  virtual int GetPhoneLoginFlag() { return 0; }
  virtual CString GetMobilePhone() { return CString(); }
  virtual void SetCompanyId(int companyId) {}
  // Installs the four real/demo reply callbacks that post to the controller.
  virtual void InstallRealDemoCallbacks(HWND controller) {}
};

// Null restores the defaults. The object must outlive its registration.
void SetTradeLoginServices(TradeLoginServices* services);
TradeLoginServices& GetTradeLoginServices();
