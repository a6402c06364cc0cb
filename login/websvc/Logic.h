// Logic: the terminal's one client of the broker's account web service. It keeps the service
// settings, the login user's identity, the account tests that choose the login path, the framing of
// account requests and the five result slots through which results reach their windows.
// Used by the login window, the binding dialogs, the trading controller and the web-page dialogs.
//
// Threads: requests run on workers, each on its own copy of its request. The members a worker
// writes (lookup lists, last errors, working records, the phone and customer ids) are private and
// behind one lock; the public fields are the UI thread's and no worker touches them.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "core/LoginIdentity.h"
#include "core/MyCriticalSection.h"
#include "login/websvc/LogicResults.h"
#include "platform/win/String.h"

class Logic : public ILoginIdentity {
 public:
  // The client, created on the first call; it lives until the process ends. Any thread.
  static Logic* GetInstance();

  // --- settings: section [PhoneAccount] of config/zkclt.ini, read on every call (empty default)
  static CString GetCenterUrl();  // base of the account requests
  static CString GetWebUrl();     // address of the new-demo-account request
  static CString GetLoginName();  // sent with every request; stem of the key file name

  // --- the login user, parked here by the login window and the trading side
  void SetLoginMode(int mode, const CString& text);
  void SetLoginUser(const CString& phone, const CString& account, const CString& password, int real, int byPhone);
  CString GetMobilePhone() const;
  CString GetAccount() const;
  CString GetPassword() const;
  CString GetQueryPhone() const;
  // 1 when the current login was made by phone (set by SetLoginUser and by every login lookup).
  int GetByPhone() const;

  // ILoginIdentity, for CConfig::SaveAccounts: the phone of a phone login, else the account;
  // the password as typed.
  void GetUserName(CString& name) override;
  void GetPassword(CString& password) override;

  // --- the two account tests of the login window
  // True for exactly 11 characters beginning with '1'.
  static bool IsPhoneNumber(const CString& text);
  // The demo environment: an 8- or 9-character account is demo only when it begins with "51";
  // every other length is demo.
  static bool IsDemoAccountNumber(const CString& account);

  // --- the account request shared by every operation
  // Enciphers `param` (RsaEncryptParam with the LoginName key file) and posts
  // "loginName=<LoginName>&param=<escaped>" to "<CenterUrl>/invokeApi/invoke". Returns 0 with the
  // reply bytes and their count; -10 when the parameter cannot be enciphered (nothing is sent, the
  // outputs and the last transfer are left alone); otherwise the transfer's libcurl code, with the
  // last transfer code and text set. Blocks for the transfer: workers only, never the UI thread.
  int postrecenterurlparam(const CString& param, std::string& reply, int& length);
  // The last account request's transfer result + 3000 (3000 after success), and the text of the
  // last failed transfer.
  int GetLastTransferCode() const;
  std::string GetLastTransferText() const;

  // --- workers. Every request runs on a worker of its own, on its own copy of what it needs.
  struct Request {
    virtual ~Request() = default;
    virtual void Run(Logic& logic) = 0;
  };
  // Starts `request` on a new worker, which runs it and frees it; returns at once. False (the
  // request freed, logged) when no thread could be started.
  bool StartRequest(std::unique_ptr<Request> request);
  // The workers' thread function: runs and frees the Request it is given; 1 at once for none.
  static UINT RequestThread(LPVOID request);

  // --- result slots. Install a kind's callback before starting its first request; a result of
  // a kind without callback is freed and logged. Any thread.
  void SetPhoneLoginCallback(ResultSlot<PhoneLoginResult>::Callback callback);  // slot 1, query mode 0
  void SetRealQueryCallback(ResultSlot<AccountListResult>::Callback callback);  // slot 2, query mode 2
  void SetDemoQueryCallback(ResultSlot<DemoListResult>::Callback callback);     // slot 3, query mode 1
  void SetNewDemoCallback(ResultSlot<NewDemoResult>::Callback callback);        // slot 4, new demo account
  void SetRealListCallback(ResultSlot<AccountListResult>::Callback callback);   // slot 5, query modes 3 and 4

  // Starts the phone lookup of a login by phone; its result reaches `window` through slot 1.
  // Until the lookup is built the result comes at once and says nothing was found.
  void LoginByPhone(const CString& phone, const CString& password, HWND window);

  // Hands `record` (new, never null) to slot 1's callback on the calling thread with `context`;
  // the record is the callback's from then on. Without a callback the record is freed and the
  // drop logged. Never called under the lock.
  void DeliverPhoneLogin(HWND context, PhoneLoginResult* record);

  // --- fields of the UI thread (no worker reads or writes them)
  int switchFlag = 0;   // kept for the trading controller, which sets, reads and clears them
  int switchValue = 0;
  int loginMode = 0;    // SetLoginMode; read by the trading controller
  CString loginModeText;
  CString loginInput;   // the account-box text of the last login click
  int companyId = 1;    // the broker company: chooses request forms and keys
  // Bind results outstanding (1): set by the callers before a bind and cleared by the receiver of
  // its result; a real bind's worker sets the first again when it posts.
  std::atomic<int> realBindPending{0};
  std::atomic<int> demoBindPending{0};

 private:
  Logic() = default;
  Logic(const Logic&) = delete;
  Logic& operator=(const Logic&) = delete;

  template <class Record>
  void Deliver(ResultSlot<Record>& slot, HWND context, Record* record, const char16_t* kind);

  mutable CMyCriticalSection lock_;  // every member below

  CString account;
  CString password;
  int isReal = 1;
  CString phone;    // replaced by the phone of a successful lookup
  int byPhone = 0;  // set again by every login lookup
  CString queryPhone;
  CString queryPassword;
  int queryMode = 0;
  std::string lastErrorCode;
  std::string lastErrorMessage;
  int lastTransferCode = 0;  // transfer result + 3000
  std::string lastTransferText;
  int realCustomerId = 0;
  int demoCustomerId = 0;
  std::string loginPhone;     // ANSI
  std::string loginPassword;  // ANSI
  int activated = 0;
  CustomerList boundReal;
  CustomerList boundDemo;
  CustomerList demoList;
  CustomerList realList;
  std::string uuid;
  std::string newDemoLogin;
  std::string newDemoPhone;
  CustomerInfo realFront;
  CustomerInfo demoFront;
  BindResult lastBind;
  HWND callbackContext = nullptr;
  ResultSlot<PhoneLoginResult> phoneLoginSlot;   // 1
  ResultSlot<AccountListResult> realQuerySlot;   // 2
  ResultSlot<DemoListResult> demoQuerySlot;      // 3
  ResultSlot<NewDemoResult> newDemoSlot;         // 4
  ResultSlot<AccountListResult> realListSlot;    // 5
};
