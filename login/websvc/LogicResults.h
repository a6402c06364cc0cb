// The records the account web-service client (Logic) hands to its receivers: one customer account
// of a phone lookup, the result record of each request kind and the slot a kind's results go through.
// Built on Logic's workers; the login window, binding dialogs and trading controller own what they get.
#pragma once

#include <string>
#include <vector>

#include "platform/win/WinMessages.h"

// Bind results posted to the window of the bind request: wParam the status, lParam a new BindResult.
constexpr UINT WM_BIND_REAL_RESULT = 0x14CD;
constexpr UINT WM_BIND_DEMO_RESULT = 0x14CE;

// The classification of a phone lookup's accounts (Logic::ClassifyAccounts): which of the customer's
// own real and demo accounts and of the listed accounts were found; "many" is two or more listed
// demo accounts.
constexpr int kAccountsNone = 0x1004;
constexpr int kAccountsListedDemo = 0x1005;
constexpr int kAccountsListedReal = 0x1006;
constexpr int kAccountsListedRealAndDemo = 0x1007;
constexpr int kAccountsOwnDemo = 0x1008;
constexpr int kAccountsOwnDemoListedReal = 0x1009;
constexpr int kAccountsOwnReal = 0x100A;
constexpr int kAccountsOwnRealListedDemo = 0x100B;
constexpr int kAccountsOwnRealAndDemo = 0x100C;
constexpr int kAccountsManyListedDemo = 0x100D;
constexpr int kAccountsListedRealManyDemo = 0x100E;
constexpr int kAccountsOwnDemoManyListed = 0x100F;
constexpr int kAccountsOwnDemoListedRealManyDemo = 0x1010;
constexpr int kAccountsOwnRealManyDemo = 0x1011;
constexpr int kAccountsOwnRealAndDemoManyDemo = 0x1012;

// The status of a login by phone (PhoneLoginResult::status): what the login window does next.
constexpr int kPhoneStatusLookupFailed = 1;
constexpr int kPhoneStatusRealAccount = 0x10;        // log in to the own real account
constexpr int kPhoneStatusManyDemo = 0x200;          // several demo accounts: ask for an account number
constexpr int kPhoneStatusConfirmPassword = 0x400;   // the password fits no account: confirm it
constexpr int kPhoneStatusNoAccount = 0x800;         // no account fits the phone and password
constexpr int kPhoneStatusManyAccounts = 0x1000;     // several accounts: ask for an account number
constexpr int kPhoneStatusDemoAccount = 0x1002;      // log in to the own demo account

// One account of a phone lookup. Texts are the reply's UTF-8 bytes.
struct CustomerInfo {
  int type = 0;  // 0 real account, 1 demo account
  int companyId = 0;
  int customerId = 0;
  std::string customerNumber;  // the trading account number
  BYTE bound = 0;              // 1 for the customer's own accounts, 0 for list entries
  std::string mobilePhone;
  std::string mobilePhonePrefix;
  std::string uuid;  // own accounts only
  BYTE matchPassword = 0;
};
using CustomerList = std::vector<CustomerInfo>;

// Texts a record copies from a reply keep the reply's UTF-8 bytes; texts the client makes itself
// (Lexora texts, transfer texts, the request's phone and password) are ANSI (GBK).

// Query mode 0 (slot 1): the login by phone.
struct PhoneLoginResult {
  int envReal = 0;  // 1 a real account of the customer was found
  int byPhone = 0;
  std::string account;  // the account to log in with (status 16 and 4098)
  std::string password;
  int status = 0;  // 16, 512, 2048, 4096 or 4098
  BYTE matchPassword = 0;
  int result = 0;  // the transfer result, -10, or the reply parser's result
  std::string errorCode;
  std::string errorMessage;
  int transferCode = 0;  // transfer result + 3000
  std::string transferText;
  BYTE realMatchPassword = 0;
  BYTE demoMatchPassword = 0;
  int classification = 0;
  std::string realAccount;
  std::string demoAccount;
};

// Query mode 1 (slot 3): the customer's demo accounts.
struct DemoListResult {
  int status = 0;  // 1 to 4
  std::string account;
  std::string uuid;
  int result = 0;
  std::string errorCode;
  std::string errorMessage;
  BYTE matchPassword = 0;
  std::string resultText;  // result as decimal text
  std::string transferText;
  int classification = 0;
  CustomerList accounts;
};

// Query modes 2 (slot 2), 3 and 4 (slot 5): the customer's real accounts.
struct AccountListResult {
  int status = 0;
  std::string account;
  std::string password;
  std::string uuid;
  int result = 0;
  std::string errorCode;
  std::string errorMessage;
  int flag = 0;  // 0 for mode 3, 1 for mode 4, 0 otherwise
  std::string phone;  // modes 3 and 4
  int classification = 0;
  std::string resultText;
  std::string transferText;
  CustomerList accounts;
};

// A new demo account (slot 4).
struct NewDemoResult {
  int status = 0;  // 0 success, -1 to -4 failures
  std::string account;
  std::string password;
  std::string errorCode;
  std::string errorMessage;
};

// A bind request's answer, posted as WM_BIND_REAL_RESULT or WM_BIND_DEMO_RESULT.
struct BindResult {
  BYTE isReal = 0;  // the requested environment
  int code = 0;     // 0 success, -1 failure
  std::string customerNumber;
  std::string password;
  std::string errorCode;
  std::string errorMessage;
  std::string uuid;
  std::string mobilePhone;
  BYTE matchPassword = 0;
};

// A download's answer, posted with the caller's message and wParam = the query type.
struct DownloadResult {
  HWND window = nullptr;
  int status = 0;  // 200 when the transfer succeeded, else 1
  UINT messageId = 0;
  int queryType = 0;
  std::vector<char> data;  // the reply bytes followed by one zero byte (length + 1 bytes)
  int length = 0;
  std::string text;  // always empty
};

// The route of one result kind: the callback its owner installed, and the working record the
// result builder fills and reuses from one request to the next. The callback runs on the worker
// thread with the context window and a new record, which is its own from then on; it only posts.
template <class Record>
struct ResultSlot {
  using Callback = int (*)(HWND context, Record* record);
  Callback callback = nullptr;
  Record working;
};
