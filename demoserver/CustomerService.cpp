/*
 * Answers the account web service's customer operations and the new-demo address from two stores:
 * the customer records held here under mutex_, and the accounts in the broker's book, reached
 * through WithBroker under the server's own lock. The constructor puts the accounts into the book
 * and registers the handlers. A request finds its customer first, then compares passwords or adds
 * an account in the book. No method here holds both locks at once, so they need no order between
 * them; keep it so when adding steps. A demo account opened over HTTP joins its customer's
 * demoList, so later lookups and binds find it.
 */
#include "demoserver/CustomerService.h"

#include <json/json.h>
#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "demoserver/DemoServer.h"

namespace demo {

namespace {

// The terminal's keys of the web-page values (company 2 uses the second).
constexpr char kWebKey1[] = "KPRWZEQN7061LBHY";
// DecipherHex refuses a key that is not 16 characters long, so both keys must keep that length.
constexpr char kWebKey2[] = "tqm#rodelvK.4ps8";

std::string CustomerServiceWrite(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

// The inner object of a refused operation: {"code":"FAIL","error":{"code":..,"message":..}}.
std::string Refused(const char* code, const char* message) {
  // A refusal goes through the same AcceptedReply as a success; the inner code FAIL is what tells
  // the terminal apart.
  Json::Value result(Json::objectValue);
  result["code"] = "FAIL";
  result["error"]["code"] = code;
  result["error"]["message"] = message;
  return AcceptedReply(CustomerServiceWrite(result));
}

// At most nine digits are taken, so the largest value, 999999999, fits a DWORD and std::stoul
// cannot throw. Zero is refused because it stands for "no account" in DemoCustomer.
bool ParseLogin(const std::string& text, DWORD* login) {
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  *login = DWORD(std::stoul(text));
  return *login != 0;
}

// The value of one hex digit, or -1, which DecipherHex takes as the sign of malformed text.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Rows are filled by position, in the order of DemoCustomer's fields. Mobile numbers, uuids and
// both kinds of id must stay distinct, as the searches below stop at the first match.
std::vector<DemoCustomer> DefaultCustomers() {
  return {
      // Both own accounts and one listed demo account: a phone login goes to the real account.
      {"13800000001", "6f1c2a40-0001-4a5e-9c1d-000000000001", 1001, 2001, 61000001, 51000001, {}, {51000002}, true},
      // Only an own demo account.
      {"13800000002", "6f1c2a40-0002-4a5e-9c1d-000000000002", 1002, 2002, 0, 51000003, {}, {}, false},
      // No own account; one listed real and two listed demo accounts.
      {"13800000003", "6f1c2a40-0003-4a5e-9c1d-000000000003", 1003, 2003, 0, 0, {61000004}, {51000004, 51000005},
       false},
      // An own real account and one listed demo account of another password: a phone login asks
      // for the password to be confirmed.
      {"13800000004", "6f1c2a40-0004-4a5e-9c1d-000000000004", 1004, 2004, 61000006, 0, {}, {51000007}, false},
  };
}

// Every login named by DefaultCustomers needs a row here, else the book may lack it. 51000004 and
// 51000007 have passwords of their own, so one password sent to Lookup matches some of a
// customer's accounts and not others.
std::vector<CustomerAccountSpec> DefaultCustomerAccounts() {
  return {{61000001, "demo123"}, {51000001, "demo123"}, {51000002, "demo123"}, {51000003, "demo123"},
          {61000004, "demo123"}, {51000004, "demo456"}, {51000005, "demo123"},
          {61000006, "demo123"}, {51000007, "demo789"}};
}

// For example 51000001 is demo and 61000001 is real, while 1001 is demo because it has four
// digits.
bool IsDemoNumber(DWORD login) {
  const std::string text = std::to_string(login);
  if (text.size() == 8 || text.size() == 9) return text.compare(0, 2, "51") == 0;
  return true;
}

// A cipher block is 16 bytes, or 32 hex digits, so text of another length is refused before any
// work. `plain` is written only on success.
bool DecipherHex(const std::string& hex, const std::string& key, std::string* plain) {
  if (hex.empty() || hex.size() % 32 != 0 || key.size() != 16) return false;
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const int hi = Hex(hex[i]), lo = Hex(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    bytes += char(hi * 16 + lo);
  }
  // The context is freed on each return path; a failed allocation is caught by the first test of
  // `ok`.
  std::unique_ptr<EVP_CIPHER_CTX, void (*)(EVP_CIPHER_CTX*)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // One spare block, since OpenSSL may write up to a block more than the input length during an
  // update.
  std::string out(bytes.size() + 16, '\0');
  int n = 0, tail = 0;
  // The chain stops at the first failing step. The final call checks the padding, which a wrong
  // key usually breaks but can pass by chance, so the caller still has to compare the plaintext
  // with a known value.
  const bool ok = ctx &&
                  EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr,
                                     reinterpret_cast<const unsigned char*>(key.data()), nullptr) == 1 &&
                  EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &n,
                                    reinterpret_cast<const unsigned char*>(bytes.data()), int(bytes.size())) == 1 &&
                  EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + n, &tail) == 1;
  // OpenSSL keeps errors in a queue per thread; one left by bad client input could be mistaken for
  // the failure of a later call on this thread.
  ERR_clear_error();
  if (!ok) return false;
  // A 36-character uuid is padded to 48 bytes, sent as 96 hex digits: the update yields 32 bytes,
  // the final call 4, and the text is cut to 36.
  out.resize(std::size_t(n + tail));
  *plain = out;
  return true;
}

// Uses the server's broker, account service and HTTP listener at once, so DemoServer must declare
// those members before this one. An account already in the book keeps its password and balance.
CustomerService::CustomerService(DemoServer& server) : server_(server), customers_(DefaultCustomers()) {
  server_.WithBroker([this](Broker& broker) {
    for (const CustomerAccountSpec& a : DefaultCustomerAccounts())
      if (!broker.Book().FindAccount(a.login)) broker.Book().AddAccount({a.login, a.password, 100000.00, true});
    // A phone login opens the customer's own real account, else the own demo one.
    for (const DemoCustomer& c : customers_) {
      // Keyed by country prefix and mobile number together. Own accounts that are 0 are left out,
      // and the accounts of realList and demoList do not take part in phone logins.
      std::vector<DWORD>& own = broker.Book().phoneLogins["86" + c.mobile];
      for (DWORD login : {c.ownReal, c.ownDemo})
        if (login) own.push_back(login);
    }
    return 0;
  });
  // The handlers keep `this`, so requests must have ended before the service is destroyed;
  // DemoServer's destructor calls Stop before its members go.
  AccountService& accounts = server_.Accounts();
  accounts.Handle("/related_account/getCustomerByMobileNoAndPassword",
                  [this](const AccountService::Fields& f) { return Lookup(f); });
  accounts.Handle("/related_account/bindCustomer", [this](const AccountService::Fields& f) { return Bind(f); });
  accounts.Handle("/account_ro/getAccountInfoActivateTimeByVrm2CustomerId",
                  [this](const AccountService::Fields& f) { return ActivateTime(f); });
  // Registered on the HTTP listener itself, so OpenDemo reads the raw body and its answer is not
  // wrapped by AcceptedReply.
  server_.Http().Handle(kNewDemoPath, [this](const HttpRequest& r) { return OpenDemo(r); });
}

// A copy made under the lock, because OpenDemo may be growing a demoList on another thread.
std::vector<DemoCustomer> CustomerService::Customers() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return customers_;
}

// Copies the values out while the broker is locked, so no pointer into the book leaves the call.
// Both outputs stay untouched when the account does not exist.
bool CustomerService::AccountPassword(DWORD login, std::string* password, bool* enabled) {
  return server_.WithBroker([&](Broker& broker) {
    const DemoAccount* account = broker.Book().FindAccount(login);
    if (!account) return false;
    *password = account->spec.password;
    *enabled = account->spec.enabled;
    return true;
  });
}

// Only an unknown mobile number is refused. A wrong password still gets the customer's accounts,
// with matchPassword false on those it does not fit.
std::string CustomerService::Lookup(const AccountService::Fields& fields) {
  const auto get = [&](const char* key) {
    const auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
  };
  const std::string mobile = get("mobileNo");
  const std::string password = get("password");
  DemoCustomer customer;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = std::find_if(customers_.begin(), customers_.end(),
                                 [&](const DemoCustomer& c) { return c.mobile == mobile; });
    if (it == customers_.end()) return Refused("RA0001", "wrong mobile number or password");
    // Works on a copy, so mutex_ is free again before `matches` takes the broker's lock.
    customer = *it;
  }
  // A login missing from the book counts as no match. Unlike Bind, this ignores whether the
  // account is enabled.
  const auto matches = [&](DWORD login) {
    std::string stored;
    bool enabled = false;
    return AccountPassword(login, &stored, &enabled) && stored == password;
  };
  Json::Value result(Json::objectValue);
  result["code"] = "OK";
  Json::Value& own = result["result"];
  own["companyId"] = 1;
  own["customerNumber"] = customer.ownReal ? std::to_string(customer.ownReal) : std::string();
  own["demoCustomerNumber"] = customer.ownDemo ? std::to_string(customer.ownDemo) : std::string();
  own["vrm2CustomerId"] = customer.customerId;
  own["vrm2DemoCustomerId"] = customer.demoCustomerId;
  // The own real account decides when there is one, else the own demo account. The row with ids
  // 61000006 and no own demo account is therefore judged by 61000006 alone.
  own["matchPassword"] = matches(customer.ownReal ? customer.ownReal : customer.ownDemo);
  own["mobilePhone"] = customer.mobile;
  own["mobilePhonePrefix"] = "86";
  own["uuid"] = customer.uuid;
  Json::Value& context = result["context"];
  const struct {
    const char* key;
    const std::vector<DWORD>* list;
  } lists[] = {{"realCustomerList", &customer.realList}, {"demoCustomerList", &customer.demoList}};
  for (const auto& l : lists) {
    // Assigning an array first makes a customer without listed accounts answer with [] and not
    // null.
    Json::Value& items = context[l.key] = Json::Value(Json::arrayValue);
    for (DWORD login : *l.list) {
      Json::Value item(Json::objectValue);
      item["companyId"] = 1;
      // Rows of the demo list carry customerId too, not demoCustomerId.
      item["vrm2CustomerId"] = customer.customerId;
      item["customerNumber"] = std::to_string(login);
      item["mobilePhone"] = customer.mobile;
      item["mobilePhonePrefix"] = "86";
      item["matchPassword"] = matches(login);
      items.append(item);
    }
  }
  return AcceptedReply(CustomerServiceWrite(result));
}

// Checks run from existence to password to enabled state, so a disabled account is reported as
// such only to a caller who knows its password.
std::string CustomerService::Bind(const AccountService::Fields& fields) {
  const auto get = [&](const char* key) {
    const auto it = fields.find(key);
    return it == fields.end() ? std::string() : it->second;
  };
  DWORD login = 0;
  std::string stored;
  bool enabled = false;
  const bool real = get("tradeEnvironment") == "REAL";
  // The number must suit the environment: REAL with 51000001 compares true with true and is
  // refused, and so is 61000001 under another or absent environment, false with false.
  if (!ParseLogin(get("customerNumber"), &login) || IsDemoNumber(login) == real ||
      !AccountPassword(login, &stored, &enabled))
    return Refused("RA0003", "no such account");
  if (stored != get("password")) return Refused("RA0004", "wrong account password");
  if (!enabled) return Refused("RA0005", "the account is disabled");

  Json::Value result(Json::objectValue);
  result["code"] = "OK";
  result["ok"] = true;
  Json::Value& data = result["result"];
  // The number goes out as a JSON number here, while Lookup writes its numbers as strings.
  data[real ? "customerNumber" : "demoCustomerNumber"] = Json::UInt(login);
  data["matchPassword"] = true;
  // Both stay empty when no customer holds the account; the bind succeeds all the same.
  data["uuid"] = "";
  data["mobilePhone"] = "";
  std::lock_guard<std::mutex> lock(mutex_);
  for (const DemoCustomer& c : customers_) {
    // `login` is not 0 here, so an absent own account cannot match by accident.
    const bool owns = c.ownReal == login || c.ownDemo == login ||
                      std::count(c.realList.begin(), c.realList.end(), login) ||
                      std::count(c.demoList.begin(), c.demoList.end(), login);
    if (owns) {
      data["uuid"] = c.uuid;
      data["mobilePhone"] = c.mobile;
      break;
    }
  }
  return AcceptedReply(CustomerServiceWrite(result));
}

// Answers with an array of at most one entry, empty when the id is unknown. Either of a customer's
// two ids finds it.
std::string CustomerService::ActivateTime(const AccountService::Fields& fields) {
  const auto it = fields.find("vrm2CustomerId");
  const std::string id = it == fields.end() ? std::string() : it->second;
  Json::Value list(Json::arrayValue);
  std::lock_guard<std::mutex> lock(mutex_);
  for (const DemoCustomer& c : customers_) {
    // Compared as text, so an id that is not a number needs no parsing and simply matches nobody.
    if (std::to_string(c.customerId) != id && std::to_string(c.demoCustomerId) != id) continue;
    Json::Value entry(Json::objectValue);
    if (c.activated) entry["activateTime"]["time"] = "2024-06-01 10:00:00";
    else entry["activateTime"] = Json::Value();
    list.append(entry);
    break;
  }
  return AcceptedReply(CustomerServiceWrite(list));
}

// Finds the customer by the enciphered uuid, opens an account in the book, then lists it under the
// customer. Customers are not removed while the service runs, so one found in the first step is
// still there in the last.
HttpResponse CustomerService::OpenDemo(const HttpRequest& request) {
  // Three request forms by company: a JSON object (company 1), "login=..&mobile=..&uuid=.." with
  // the second key (company 2) and "mobileNo=..&uuid=.." (company 8). Each is answered in its form.
  const bool json = !request.body.empty() && request.body[0] == '{';
  const bool secondForm = !json && request.body.find("login=") != std::string::npos;
  std::string uuidHex;
  if (json) {
    Json::Value body;
    // A body that does not parse, or lacks the field as a string, leaves uuidHex empty;
    // DecipherHex refuses that and the request ends as an unknown customer.
    if (ReadClientJson(request.body, 64, &body) && body.isObject() && body["relateCustomerUuid"].isString())
      uuidHex = body["relateCustomerUuid"].asString();
  } else {
    uuidHex = SplitPairs(request.body)["uuid"];
  }
  std::string uuid;
  const bool readable = DecipherHex(uuidHex, secondForm ? kWebKey2 : kWebKey1, &uuid);
  bool known = false;
  if (readable) {
    std::lock_guard<std::mutex> lock(mutex_);
    known = std::any_of(customers_.begin(), customers_.end(), [&](const DemoCustomer& c) { return c.uuid == uuid; });
  }
  HttpResponse response;
  Json::Value v(Json::objectValue);
  if (!known) {
    if (secondForm) {
      v["code"] = "FAIL";
      v["error"] = "unknown customer";
    } else {
      v["msg"] = "unknown customer";
      v["data"]["code"] = "FAIL";
    }
    response.body = CustomerServiceWrite(v);
    return response;
  }
  // The free number is sought and taken in one call under the broker's lock, so two requests at
  // once cannot get the same one. The password ends in the last four digits: 51000101 gets
  // demo0101.
  const DWORD login = server_.WithBroker([](Broker& broker) {
    DWORD next = kFirstNewDemo;
    while (broker.Book().FindAccount(next)) ++next;
    const std::string digits = std::to_string(next);
    broker.Book().AddAccount({next, "demo" + digits.substr(digits.size() - 4), 100000.00, true});
    return next;
  });
  const std::string digits = std::to_string(login);
  // Built by the same rule as in the call above; change both together, or the client is told a
  // password that does not log in.
  const std::string password = "demo" + digits.substr(digits.size() - 4);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (DemoCustomer& c : customers_)
      if (c.uuid == uuid) c.demoList.push_back(login);
  }
  if (secondForm) {
    v["code"] = "OK";
    v["error"] = "";
    v["account"]["customerNumber"] = digits;
    v["account"]["password"] = password;
  } else {
    // The JSON form and the mobileNo form share this shape, with the result nested under data.
    v["msg"] = "ok";
    v["data"]["code"] = "OK";
    v["data"]["context"]["VRM2"] = digits;
    v["data"]["context"]["password"] = password;
  }
  response.body = CustomerServiceWrite(v);
  return response;
}

}  // namespace demo
