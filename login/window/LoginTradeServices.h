// LoginTradeServices: the login side's answers to the trading controller: the login window's
// progress restart, the phone-login fields and the company id of the account web-service client,
// and for the real/demo switch the client's requests and result slots, the binding dialogs and
// the login window's boxes. RegisterLoginTradeServices registers one at start-up.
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
  // The client's slots 2-5 post their records to the controller (0x7F0, 0x7F1, 0x7F2, 0x2217).
  void InstallRealDemoCallbacks(HWND controller) override;

  CString BuildLoginConfigUrl(const CString& account, const CString& password, int real) override;
  bool StartLoginConfigRequest(const CString& url, HWND window, UINT message, int queryType) override;
  void StartPhoneQuery(const CString& phone, const CString& password, int mode, HWND window) override;
  void StartNewDemoAccount(const CString& uuid, const CString& login, const CString& phone) override;
  CString GetQueryPhone() override;
  void SetLoginUser(const CString& phone, const CString& account, const CString& password, int real,
                    int byPhone) override;
  CString BuildWebPageQuery(int company, const CString& login, const CString& mobile, const CString& prefix,
                            const CString& uuid) override;
  void StartOpenRealBind(int openWithoutAsking, const CString& account, const CString& password, HWND window) override;
  bool TakeOpenRealPending(int* openWithoutAsking) override;
  void ClearBindBusy(bool real) override;
  int RunConfirmPassword(const ConfirmPasswordRequest& request, HWND owner) override;
  int RunBindDemoAccount(const CustomerList& accounts, const CString& loginAccount, int situation, HWND owner) override;
  int RunBindRealAccount(const CString& account, const CustomerInfo& customer, const CString& loginAccount,
                         int situation, HWND owner) override;
  void SetLoginWindowCredentials(const CString& account, const CString& password) override;
  void SetSpeedTestDemo(int demo) override;
};

void RegisterLoginTradeServices();
