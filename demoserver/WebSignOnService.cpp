/*
 * Signs accounts in over HTTP and hands out two kinds of expiring keys. SignOn deciphers the
 * parameter, checks time stamp, account and password, looks up the customer and stores a new sid;
 * Register then exchanges a live sid for a ticket. AccountOfSid and AccountOfTicket resolve these
 * keys back to an account. Times come from the broker's clock, which is read before the mutex is
 * taken, so no call into the broker runs with that mutex held. The mutex guards the two maps, the
 * random generator and the record of what was last received.
 */
#include "demoserver/WebSignOnService.h"

#include <json/json.h>

#include <algorithm>

#include "demoserver/AccountService.h"
#include "demoserver/BrokerWords.h"
#include "demoserver/CustomerService.h"
#include "demoserver/DemoServer.h"

namespace demo {

namespace {

// One line: the terminal scans the first line of the reply only.
std::string WebSignOnServiceWrite(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  return Json::writeString(builder, value);
}

// A refusal, its words in `language` (the terminal shows them to the user as they are).
std::string Failed(const char* code, const char* message, int language) {
  Json::Value v(Json::objectValue);
  v["code"] = "fail";
  v["mobilePhone"] = "";
  Json::Value error(Json::objectValue);
  error["code"] = code;
  error["message"] = BrokerWord(message, language);
  v["errors"].append(error);
  return WebSignOnServiceWrite(v);
}

// Seconds followed by the literal "000".
bool IsSignOnTimeStamp(const std::string& text) {
  // "1700000000000" passes and "1700000000123" does not; a bare "000" fails too, since at least
  // one digit must precede the zeros.
  return text.size() > 3 && text.find_first_not_of("0123456789") == std::string::npos &&
         text.compare(text.size() - 3, 3, "000") == 0;
}

bool WebSignOnServiceParseLogin(const std::string& text, DWORD* login) {
  // Ten digits at most keep std::stoull from overflowing, and digits alone keep it from throwing.
  // The range check is still needed: 4294967296 has ten digits but does not fit a DWORD. Zero is
  // refused because the lookups below use 0 for "no account". The output is written on success
  // only.
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long long value = std::stoull(text);
  if (value == 0 || value > 0xFFFFFFFFull) return false;
  *login = DWORD(value);
  return true;
}

// The query pairs of a GET, or the form pairs of a POST body.
std::map<std::string, std::string> Pairs(const HttpRequest& request) {
  return SplitPairs(request.query.empty() ? request.body : request.query);
}

}  // namespace

// The generator is seeded from the broker's own random source, under a stream name of its own.
// Both handlers capture this object, so it must stay alive for as long as they can be called.
WebSignOnService::WebSignOnService(DemoServer& server)
    : server_(server), random_(server.WithBroker([](Broker& broker) { return broker.Random().Stream("web sign-on"); })) {
  server_.Http().Handle(kSignOnPath, [this](const HttpRequest& r) { return SignOn(r); });
  server_.Http().Handle(kRegisterPath, [this](const HttpRequest& r) { return Register(r); });
}

WebSignOnService::Received WebSignOnService::Last() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return last_;
}

// The caller must hold mutex_, because each draw advances the shared generator. One 64-bit draw
// gives 16 digits, lowest four bits first, and two draws make the 32.
std::string WebSignOnService::NewToken() {
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (int i = 0; i < 2; ++i) {
    std::uint64_t bits = random_();
    for (int k = 0; k < 16; ++k, bits >>= 4) token += kHex[bits & 15];
  }
  return token;
}

HttpResponse WebSignOnService::SignOn(const HttpRequest& request) {
  std::map<std::string, std::string> pairs = Pairs(request);
  const std::string text = DecipherAccountParam(pairs["param"]);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before any check, so refused sign-ons are counted as well.
    ++last_.signOns;
    last_.apiUser = FormDecode(pairs["apiUser"]);
    last_.text = text;
  }
  HttpResponse response;
  if (text.empty()) {
    // The language field is inside the text that could not be read, so the request itself is all
    // there is to go by.
    response.body = Failed("10001", "the parameter cannot be read", AskedLanguage(request, ""));
    return response;
  }
  // The deciphered text is again a list of pairs. Indexing the map yields an empty string for an
  // absent field, so a missing timeStamp or userId is refused by the same checks as a malformed
  // one.
  std::map<std::string, std::string> fields = SplitPairs(text);
  const int language = AskedLanguage(request, fields["lang"]);
  if (!IsSignOnTimeStamp(fields["timeStamp"])) {
    response.body = Failed("10003", "bad timeStamp", language);
    return response;
  }
  DWORD login = 0;
  std::int64_t now = 0;
  int ttl = 0;
  // A login that does not parse skips the broker call and leaves now and ttl at 0, which is
  // harmless because that path returns just below. An unknown account and a wrong password get the
  // same answer.
  const bool known = WebSignOnServiceParseLogin(fields["userId"], &login) && server_.WithBroker([&](Broker& broker) {
    now = broker.Book().Now();
    ttl = broker.Book().Setup().webSidTtl;
    const DemoAccount* account = broker.Book().FindAccount(login);
    return account && account->spec.password == fields["password"];
  });
  if (!known) {
    response.body = Failed("10002", "wrong account or password", language);
    return response;
  }
  // The customer that lists the account (none for most demo accounts).
  const std::vector<DemoCustomer> customers = server_.Customers().Customers();
  // The iterator points into the local copy of the customer list, which therefore has to live
  // until the reply is built.
  const auto customer = std::find_if(customers.begin(), customers.end(), [&](const DemoCustomer& c) {
    return c.ownReal == login || c.ownDemo == login || std::count(c.realList.begin(), c.realList.end(), login) ||
           std::count(c.demoList.begin(), c.demoList.end(), login);
  });
  // The login configuration's form (upper-case "REAL"/"DEMO") asks for the customer behind the
  // account, to switch to the customer's other environment; an account no customer lists has none,
  // and the answer says so in words the terminal shows.
  const std::string userType = fields["userType"];
  // The message names the other environment: "DEMO" asks for the real account behind a demo one.
  // With a different userType the sign-on goes on without a customer.
  if (customer == customers.end() && (userType == "DEMO" || userType == "REAL")) {
    response.body = Failed("10005", userType == "DEMO" ? "no real account" : "no demo account", language);
    return response;
  }
  Json::Value v(Json::objectValue);
  v["code"] = "success";
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Expired sids are purged before the size is tested, so a live one is given up only when 4096
    // live ones remain.
    for (auto it = sids_.begin(); it != sids_.end();) it = it->second.expiry <= now ? sids_.erase(it) : std::next(it);
    if (sids_.size() >= kMaxSids) {
      sids_.erase(std::min_element(sids_.begin(), sids_.end(),
                                   [](const auto& a, const auto& b) { return a.second.expiry < b.second.expiry; }));
    }
    const std::string sid = NewToken();
    sids_[sid] = SidEntry{now + ttl, login};
    v["data"]["token"] = NewToken();
    v["data"]["sid"] = sid;
  }
  if (customer != customers.end()) v["data"]["vrm2CustomerId"] = Json::UInt64(customer->customerId);
  // Expiry is kept in seconds but sent in milliseconds: now 1000 with a ttl of 60 is sent as
  // 1060000.
  v["data"]["expireTime"] = Json::Int64((now + ttl) * 1000);
  v["mobilePhone"] = customer != customers.end() ? customer->mobile : std::string();
  v["relatedCustomer"]["demoCustomerNumber"] = Json::UInt(customer != customers.end() ? customer->ownDemo : 0);
  response.body = WebSignOnServiceWrite(v);
  return response;
}

DWORD WebSignOnService::AccountOfSid(const std::string& sid) const {
  const std::int64_t now = server_.WithBroker([](Broker& broker) { return broker.Book().Now(); });
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = sids_.find(sid);
  // A sid issued at 1000 for 60 seconds is good through 1059 and dead at 1060. The expiry must be
  // tested here because dead entries stay in the map until the next successful sign-on purges
  // them.
  return it == sids_.end() || it->second.expiry <= now ? 0 : it->second.account;
}

DWORD WebSignOnService::AccountOfTicket(const std::string& ticket) const {
  const std::int64_t now = server_.WithBroker([](Broker& broker) { return broker.Book().Now(); });
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = tickets_.find(ticket);
  // Same rule as for sids; dead tickets linger until the next successful register request.
  return it == tickets_.end() || it->second.expiry <= now ? 0 : it->second.account;
}

HttpResponse WebSignOnService::Register(const HttpRequest& request) {
  std::map<std::string, std::string> pairs = Pairs(request);
  const std::string sid = FormDecode(pairs["_sid"]);
  const std::int64_t now = server_.WithBroker([](Broker& broker) { return broker.Book().Now(); });
  Json::Value v(Json::objectValue);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++last_.registers;
    last_.registerQuery = request.query;
    const auto it = sids_.find(sid);
    // The sid is looked up but not used up, so it can be exchanged for further tickets until it
    // expires.
    if (it == sids_.end() || it->second.expiry <= now) {
      HttpResponse response;
      response.body = Failed("10004", "the sid is unknown or has expired", AskedLanguage(request, ""));
      return response;
    }
    v["code"] = "success";
    const std::string ticket = "T" + NewToken();
    // Erasing tickets leaves the sid iterator valid, since it belongs to the other map; it is
    // still read below.
    for (auto t = tickets_.begin(); t != tickets_.end();) t = t->second.expiry <= now ? tickets_.erase(t) : std::next(t);
    if (tickets_.size() >= kMaxTickets) {
      tickets_.erase(std::min_element(tickets_.begin(), tickets_.end(),
                                      [](const auto& a, const auto& b) { return a.second.expiry < b.second.expiry; }));
    }
    // A ticket lives as long as the sid it was issued for.
    tickets_[ticket] = it->second;
    v["data"] = ticket;
  }
  HttpResponse response;
  response.body = WebSignOnServiceWrite(v);
  return response;
}

}  // namespace demo
