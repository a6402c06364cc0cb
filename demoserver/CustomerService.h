// CustomerService: the demo broker's customers of the account web service (demo data, README):
// customers keyed by mobile number, each with its own real and demo accounts and listed accounts,
// and the operations over them: the phone lookup, the bind, the activation time and the opening of
// a demo account at the new-demo address. Every account lives in the trade server's book, so what
// the service hands out logs in. DemoServer owns one; its handlers run on the HTTP threads.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "demoserver/AccountService.h"
#include "platform/win/WinTypes.h"

namespace demo {

class DemoServer;

struct DemoCustomer {
  std::string mobile;
  std::string uuid;
  unsigned customerId = 0;      // vrm2CustomerId
  int demoCustomerId = 0;       // vrm2DemoCustomerId
  DWORD ownReal = 0;            // 0: none
  DWORD ownDemo = 0;
  std::vector<DWORD> realList;  // further accounts listed for the customer
  std::vector<DWORD> demoList;
  bool activated = false;
};

// The customers the broker starts with, and their accounts with passwords (demo data).
std::vector<DemoCustomer> DefaultCustomers();
struct CustomerAccountSpec {
  DWORD login;
  const char* password;
};
std::vector<CustomerAccountSpec> DefaultCustomerAccounts();

// True for a demo account number: 8 or 9 digits beginning "51", or any other length.
bool IsDemoNumber(DWORD login);

class CustomerService {
 public:
  // Where the new-demo requests go (the terminal's WebUrl).
  static constexpr char kNewDemoPath[] = "/account/openDemo";
  // The first number a new demo account may take.
  static constexpr DWORD kFirstNewDemo = 51000101;

  // Opens the customers' accounts in `server`'s book (those not there yet) and registers the
  // operations on its account service and the new-demo address on its HTTP listener.
  explicit CustomerService(DemoServer& server);

  // Copies, for tests.
  std::vector<DemoCustomer> Customers() const;

 private:
  std::string Lookup(const AccountService::Fields& fields);
  std::string Bind(const AccountService::Fields& fields);
  std::string ActivateTime(const AccountService::Fields& fields);
  HttpResponse OpenDemo(const HttpRequest& request);
  // The password of an account of the book, and whether it exists and is enabled.
  bool AccountPassword(DWORD login, std::string* password, bool* enabled);

  DemoServer& server_;
  mutable std::mutex mutex_;  // customers_
  std::vector<DemoCustomer> customers_;
};

// The AES-128-ECB (PKCS#7) plaintext of upper- or lower-case hex text; false when it is not.
bool DecipherHex(const std::string& hex, const std::string& key, std::string* plain);

}  // namespace demo
