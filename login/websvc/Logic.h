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
#include <functional>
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
  // Tests: every request StartRequest is given goes to `taker` instead of a worker (its answer is
  // StartRequest's); null starts workers again.
  using RequestTaker = std::function<bool(std::unique_ptr<Request>)>;
  static void SetRequestTaker(RequestTaker taker);

  // --- phone lookup
  // One lookup as its worker sees it: its own copy of everything the request and its result need.
  struct PhoneQuery {
    CString phone;
    CString password;
    int mode = 0;           // 0 login (slot 1), 1 demo list (slot 3), 2 real query (slot 2), 3 and 4 (slot 5)
    HWND context = nullptr;  // handed to the slot's callback
    int companyId = 1;
    std::string loginPassword;  // ANSI: the password of the last LoginByPhone
    CString bindPassword;       // mode 2 reports it
  };
  // Keeps the lookup (phone, password, mode, context window), empties the customer lists and starts
  // the lookup worker; its result reaches the mode's slot. Returns 0. UI thread.
  int StartPhoneQuery(const CString& phoneText, const CString& passwordText, int mode, HWND context);
  // Keeps phone and password (ANSI) for the login and, when the phone is a phone number, starts
  // the mode-0 lookup for `window`. UI thread.
  void LoginByPhone(const CString& phoneText, const CString& passwordText, HWND window);
  // The lookup on the calling worker: posts the request, parses the reply into the lists and hands
  // the mode's record to its slot. Returns the lookup's result (transfer code, -10 or the parser's).
  int getcustomerbymobile(const PhoneQuery& query);
  // The lookup reply into the lists (emptied first), ids, uuid and phone: -1 not readable JSON
  // (wrong types included), 1 top-level code not "SUCCESS", 2 result code not "OK", 5 success
  // with an error object, 0 success.
  int parsephoneaccountjson(const std::string& reply);
  // The classification of the lists (kAccountsNone .. kAccountsOwnRealAndDemoManyDemo); refreshes realFront and demoFront.
  int ClassifyAccounts();
  // realList entries whose phone is the lookup's phone (bytes compared as ANSI).
  int CountRealByPhone();
  // The result builders of modes 0-4: each builds the mode's record from the lists and hands it to
  // its slot with the query's context; they return the status (mode 0: the record's).
  int OnLoginByPhoneResult(const PhoneQuery& query, int result);
  int querydemobyreal(const PhoneQuery& query, int result);
  int OnRealQueryResult(const PhoneQuery& query, int result);
  int OnRealListResult(const PhoneQuery& query, int result, int flag);

  // What the last lookup left, copied under the lock.
  struct LookupState {
    CustomerList boundReal, boundDemo, demoList, realList;
    std::string uuid;
    CString phone;
    int realCustomerId = 0;
    int demoCustomerId = 0;
    std::string lastErrorCode;
    std::string lastErrorMessage;
  };
  LookupState GetLookupState() const;

  // --- bind
  // One bind as its worker sees it.
  struct BindRequest : Request {
    CString customerNumber;
    CString password;
    int real = 0;
    HWND window = nullptr;
    void Run(Logic& logic) override { logic.BindCustomer(customerNumber, password, real, window); }
  };
  // Fills the bind request, marks the environment's bind as pending, logs and starts the bind
  // worker; the BindResult comes as WM_BIND_REAL_RESULT (real) or WM_BIND_DEMO_RESULT to `window`.
  bool StartBindCustomer(int real, const CString& customerNumber, const CString& passwordText, HWND window);
  // The bind on the calling worker; returns the status posted as wParam.
  int BindCustomer(const CString& customerNumber, const CString& passwordText, int real, HWND window);
  // The bind reply into lastBind (reset first): -1 not JSON, -3 code not "SUCCESS", -2 result not
  // an object (or a field of the wrong type), -5 an error code or message, else 0 (ok) or -1.
  int ParseBindCustomerReply(const std::string& reply);
  BindResult GetLastBind() const;

  // --- new demo account
  struct NewDemoRequest {
    std::string uuid, login, phone;  // ANSI
    std::string queryPhone;          // ANSI: the phone of the last lookup
    int companyId = 1;
    HWND context = nullptr;          // the last lookup's context window
  };
  // Keeps uuid, login and phone (ANSI) and starts the new-demo worker; the result reaches slot 4
  // with the last lookup's context. Returns 0. UI thread.
  int StartNewDemoAccount(const CString& uuidText, const CString& login, const CString& phoneText);
  // The request on the calling worker: the company's body posted to WebUrl, the reply parsed.
  void newdemoaccount(const NewDemoRequest& request);
  // The new-demo replies into slot 4's working record, emptied first: companies 1 and 8 (-1 to -4, 0)
  // and 2 (-1 to -3, 0). Every non-zero result leaves a refusal there (status non-zero, no account).
  int parsenewdemojson(const std::string& reply);
  int parsenewdemojson2(const std::string& reply);
  // Slot 4's working record becomes a refusal with `status` (no account, no password); a non-empty
  // `message` replaces its error text.
  void RefuseNewDemo(int status, const std::string& message);

  // --- activation time
  // Asks for the activation time of the demo or real customer id (by the configuration's demo flag)
  // and sets the activated flag and CConfig's product type. Blocks for the transfer on the calling
  // thread: call it off the UI thread. The transfer result, -10, or the parser's -1, 1 or 2.
  int CheckAccountActivateTime();
  // -1 not JSON, 1 code not "SUCCESS", 2 read (activated or not).
  int parseAccountActivateTimeInfoJsonResult(const std::string& reply);
  int GetActivated() const;
  // The report page dialog sets one of the ids from its reply.
  void SetCustomerIds(int real, int demo);
  // Sets the demo (`demo` true) or the real id only; the web sign-on sets the environment's one.
  void SetCustomerId(bool demo, int id);

  // --- download
  // Fills the download request and starts the download worker, which posts `message` with
  // wParam = queryType and a new DownloadResult to `window`.
  bool StartDownload(const CString& url, HWND window, UINT message, int queryType);
  // The download on the calling worker.
  void threaddownload(const CString& url, UINT message, int queryType, HWND window);

  // --- login configuration
  // "<[NEWS] redirect>/loginApi?apiUser=<LoginName>&param=<p>": p is the user's credentials
  // ("userId=..&password=..&lang=zh_CN&userType=REAL|DEMO&companyId=..&platTypeKey=ploq&
  // timeStamp=<secs>000") RSA-enciphered in pieces with "<program folder><LoginName>.pem" (the
  // built-in key when that file is missing), base64-encoded and escaped. p is empty when any piece
  // fails. Makes no request. UI thread (it reads the company id).
  CString generanalloginconfigcenterurl(const CString& account, const CString& passwordText, int real);

  // --- web pages
  // The query string of the account web pages for the company (values AES hex), empty for a
  // company without pages. The prefix is not used.
  static CString BuildWebPageQuery(int company, const CString& login, const CString& mobile, const CString& prefix,
                                   const CString& uuidText);

  // --- result slots. Install a kind's callback before starting its first request; a result of
  // a kind without callback is freed and logged. Any thread.
  void SetPhoneLoginCallback(ResultSlot<PhoneLoginResult>::Callback callback);  // slot 1, query mode 0
  void SetRealQueryCallback(ResultSlot<AccountListResult>::Callback callback);  // slot 2, query mode 2
  void SetDemoQueryCallback(ResultSlot<DemoListResult>::Callback callback);     // slot 3, query mode 1
  void SetNewDemoCallback(ResultSlot<NewDemoResult>::Callback callback);        // slot 4, new demo account
  void SetRealListCallback(ResultSlot<AccountListResult>::Callback callback);   // slot 5, query modes 3 and 4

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
  // The last bind and download requests as their starters filled them (the workers use copies).
  int bindIsReal = 0;
  CString bindCustomerNumber;
  CString bindPassword;
  HWND bindWindow = nullptr;
  CString downloadUrl;
  HWND downloadWindow = nullptr;
  UINT downloadMessage = 0;
  int downloadQueryType = 0;

 private:
  Logic() = default;
  Logic(const Logic&) = delete;
  Logic& operator=(const Logic&) = delete;

  template <class Record>
  void Deliver(ResultSlot<Record>& slot, HWND context, Record* record, const char16_t* kind);
  // The builders proper, under the lock; the callers deliver what they return.
  PhoneLoginResult* BuildLoginResult(const PhoneQuery& query, int result);
  DemoListResult* BuildDemoListResult(const PhoneQuery& query, int result);
  AccountListResult* BuildRealQueryResult(const PhoneQuery& query, int result);
  AccountListResult* BuildRealListResult(const PhoneQuery& query, int result, int flag);
  void RefreshFronts();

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

// The AES key of a company's web-page values: the second web key for company 2, the first for
// every other company.
std::string SelectPageKey(int company);
