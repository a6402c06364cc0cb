// LoginTradeServices: the login side's answers to the trading controller: the login window's
// progress restart, the phone-login fields and the company id of the account web-service client.
// RegisterLoginTradeServices registers one at start-up.
#pragma once

#include "trading/LoginSeam.h"

class LoginTradeServices : public TradeLoginServices {
 public:
  // The login window's OnTypeStates (nothing when the window cannot be made).
  void OnTypeStates(int state) override;
  // The account client's "made by phone" flag and mobile number.
  int GetPhoneLoginFlag() override;
  CString GetMobilePhone() override;
  // The account client takes the login company id.
  void SetCompanyId(int companyId) override;
  // The real/demo switch replies are not received by the controller yet: no callback is
  // installed, so the account client logs and frees each reply it cannot deliver.
  void InstallRealDemoCallbacks(HWND controller) override;
};

void RegisterLoginTradeServices();
