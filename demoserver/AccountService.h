// AccountService: the demo broker's account web service, "/invokeApi/invoke" on the HTTP listener.
// A request is the form "loginName=<name>&param=<escaped base64>"; the parameter is RSA-deciphered
// with the demo private key (demo data: keys/README.md), its `_url` names the operation, and the
// operation's handler answers with the service's JSON envelope. DemoServer owns one.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "demoserver/HttpService.h"

namespace demo {

class AccountService {
 public:
  using Fields = std::map<std::string, std::string>;
  // Answers one deciphered request (its fields as sent; `_url` decoded) with the reply body.
  using Operation = std::function<std::string(const Fields& fields)>;

  static constexpr char kEndpoint[] = "/invokeApi/invoke";

  // Registers the endpoint on `http`, which outlives the service.
  explicit AccountService(HttpService& http);

  // Serves the operation of `_url` path `path` ("/related_account/bindCustomer") from then on.
  void Handle(const std::string& path, Operation operation);

  // What the service received, for tests: the requests that reached the endpoint, and the last one
  // as deciphered (an empty text when it could not be deciphered).
  struct Received {
    std::string loginName;
    std::string text;
    std::string path;
  };
  int RequestCount() const;
  Received LastRequest() const;

 private:
  HttpResponse Serve(const HttpRequest& request);

  mutable std::mutex mutex_;
  std::map<std::string, Operation> operations_;
  int requests_ = 0;
  Received last_;
};

// The parameter text of a request, from the escaped base64 of the form: each 128-byte block
// deciphered with the demo private key and the pieces joined. Empty when anything fails.
std::string DecipherAccountParam(const std::string& escapedBase64);

// The envelopes of the service's replies: accepted ("SUCCESS") with `result` as the inner object,
// and refused with a code and a text.
std::string AcceptedReply(const std::string& resultJson);
std::string RefusedReply(const std::string& code, const std::string& text);

}  // namespace demo
