// What the trading side takes from the login and account services: restarting the login as the
// login button does, the phone-login fields of the account web-service client, the real/demo
// reply callbacks, and for the real/demo switch the account requests, the binding dialogs and the
// login window's boxes. Subsystem 4 registers its implementation at start-up
// (SetTradeLoginServices).
// The running program binds every member; fakes live in tests/fakes.
#pragma once

#include "login/websvc/LogicResults.h"
#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

// What the password confirmation of the real/demo switch is opened with.
struct ConfirmPasswordRequest {
  CString loginName;  // the customer number of a real bind
  CString account;    // the customer number of a demo bind
  CString prompt;
  // 1: the typed password binds the login name in the real environment; 0: the account in the
  // demo environment (the situations 4102, 4103 and 4110 bind the login name in the real one).
  int bindLoginName = 0;
  // 1: the result handed on names the login name as a real account; 0: the account as a demo one.
  int reportLoginName = 0;
  int situation = 0;  // 0: none
};

class TradeLoginServices {
 public:
  virtual ~TradeLoginServices() = default;
  // CDlgLogin::OnTypeStates: starts the login with the login window's account and password.
  virtual void OnTypeStates(int state) = 0;
  // The account web-service client's phone-login flag and mobile number; its company id.
  virtual int GetPhoneLoginFlag() = 0;
  virtual CString GetMobilePhone() = 0;
  virtual void SetCompanyId(int companyId) = 0;
  // Installs the four real/demo reply callbacks that post to the controller: the real query
  // (0x7F0), the demo list (0x7F1), the new demo account (0x7F2) and the real list (0x2217), each
  // with wParam 0 and the result record as lParam, which the controller frees.
  virtual void InstallRealDemoCallbacks(HWND controller) = 0;

  // --- the real/demo switch. Requests return at once; their results come as messages.
  // The login-configuration address for the credentials (real: 1 the real environment).
  virtual CString BuildLoginConfigUrl(const CString& account, const CString& password, int real) = 0;
  // Starts the download worker; a new DownloadResult comes as `message` (wParam the query type).
  virtual bool StartLoginConfigRequest(const CString& url, HWND window, UINT message, int queryType) = 0;
  // Starts the phone lookup of `mode` (1 the demo list, 2 the real query, 3 and 4 the real list).
  virtual void StartPhoneQuery(const CString& phone, const CString& password, int mode, HWND window) = 0;
  // Starts the new-demo-account request; its result comes as 0x7F2.
  virtual void StartNewDemoAccount(const CString& uuid, const CString& login, const CString& phone) = 0;
  // The phone of the last lookup.
  virtual CString GetQueryPhone() = 0;
  // The credentials the next login takes (the client's phone, account, password, environment).
  virtual void SetLoginUser(const CString& phone, const CString& account, const CString& password, int real,
                            int byPhone) = 0;
  // The query string of the account web pages (empty for a company without pages).
  virtual CString BuildWebPageQuery(int company, const CString& login, const CString& mobile,
                                    const CString& prefix, const CString& uuid) = 0;
  // The demo bind of the login account that ends in the open-real-account question: the pending
  // flags set (with `openWithoutAsking`), the demo bind's busy marker set, the worker started; its
  // result comes as 0x14CE to `window`.
  virtual void StartOpenRealBind(int openWithoutAsking, const CString& account, const CString& password,
                                 HWND window) = 0;
  // Reads and clears the open-real pending flag and its open-without-asking flag.
  virtual bool TakeOpenRealPending(int* openWithoutAsking) = 0;
  // Clears the busy marker of the real (true) or the demo bind.
  virtual void ClearBindBusy(bool real) = 0;
  // The binding dialogs, modal over `owner`; each returns the dialog's result (1 confirmed). A
  // confirmed dialog has posted its bind result (0x14CD or 0x14CE) to `owner`.
  virtual int RunConfirmPassword(const ConfirmPasswordRequest& request, HWND owner) = 0;
  virtual int RunBindDemoAccount(const CustomerList& accounts, const CString& loginAccount, int situation,
                                 HWND owner) = 0;
  virtual int RunBindRealAccount(const CString& account, const CustomerInfo& customer, const CString& loginAccount,
                                 int situation, HWND owner) = 0;
  // The login window (made when needed): its account and password strings and boxes.
  virtual void SetLoginWindowCredentials(const CString& account, const CString& password) = 0;
  // The application's speed test measures the demo (non-zero) or the real servers.
  virtual void SetSpeedTestDemo(int demo) = 0;
};

// The object must outlive its registration; null unregisters it. Unregistered, the getter answers
// with a stand-in that logs each member once and refuses (no phone login, nothing started).
void SetTradeLoginServices(TradeLoginServices* services);
TradeLoginServices& GetTradeLoginServices();
