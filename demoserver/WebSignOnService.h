// WebSignOnService: the demo broker's web sign-on on the HTTP listener. "/loginApi" takes the
// terminal's RSA-enciphered account parameter (the web sign-on's and the login configuration's
// forms), checks account and password against the book and answers on one line with a token, a
// sid that lives for the setup's web-sid time and the customer's ids; "/sso/register" turns a live
// sid into a ticket. DemoServer owns one; its handlers run on the HTTP threads.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <random>
#include <string>

#include "demoserver/HttpService.h"

namespace demo {

class DemoServer;

class WebSignOnService {
 public:
  static constexpr char kSignOnPath[] = "/loginApi";
  static constexpr char kRegisterPath[] = "/sso/register";
  // Live sids kept at most; past it the one expiring first is forgotten.
  static constexpr std::size_t kMaxSids = 4096;

  explicit WebSignOnService(DemoServer& server);

  // What the service received last, for tests: the sign-on's apiUser and deciphered parameter
  // ("" when it could not be deciphered), and the register request's query as sent.
  struct Received {
    int signOns = 0;
    int registers = 0;
    std::string apiUser;
    std::string text;
    std::string registerQuery;
  };
  Received Last() const;
  // The account a live sid was issued to, 0 when the sid is unknown or has expired (the broker's
  // clock). Any thread.
  DWORD AccountOfSid(const std::string& sid) const;
  // The account a live report ticket (of "sso/register") was issued to; 0 when unknown or expired.
  DWORD AccountOfTicket(const std::string& ticket) const;
  // Live tickets kept at most; past it the one expiring first is forgotten.
  static constexpr std::size_t kMaxTickets = 4096;

 private:
  HttpResponse SignOn(const HttpRequest& request);
  HttpResponse Register(const HttpRequest& request);
  std::string NewToken();  // 32 hexadecimal digits

  DemoServer& server_;
  mutable std::mutex mutex_;  // everything below
  std::mt19937_64 random_;
  struct SidEntry {
    std::int64_t expiry = 0;  // seconds since 1970
    DWORD account = 0;
  };
  std::map<std::string, SidEntry> sids_;
  std::map<std::string, SidEntry> tickets_;
  Received last_;
};

}  // namespace demo
