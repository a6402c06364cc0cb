// ProxyStub: an HTTP proxy on loopback that asks for credentials (407) on every request without
// a Proxy-Authorization header and answers a request with one by `reply`. Point libcurl at it with
// the http_proxy environment variable (ProxyEnvironment) and count its requests.
#pragma once

#include <cstdlib>
#include <string>

#include "support/HttpTestServer.h"

class ProxyStub : public HttpTestServer {
 public:
  explicit ProxyStub(std::string reply)
      : HttpTestServer([reply = std::move(reply)](const Request& request, int) {
          if (request.Header("Proxy-Authorization").empty())
            return Reply(407, "", "Proxy-Authenticate: Basic realm=\"stub\"\r\n");
          return reply;
        }) {}
};

// Sets http_proxy for the scope (and clears no_proxy, which would skip 127.0.0.1).
class ProxyEnvironment {
 public:
  explicit ProxyEnvironment(const std::string& proxy) {
    for (Saved& s : saved_) {
      const char* v = std::getenv(s.name);
      s.had = v != nullptr;
      if (v) s.value = v;
      ::unsetenv(s.name);
    }
    ::setenv("http_proxy", proxy.c_str(), 1);
  }
  ~ProxyEnvironment() {
    for (const Saved& s : saved_) {
      if (s.had) ::setenv(s.name, s.value.c_str(), 1);
      else ::unsetenv(s.name);
    }
  }
  ProxyEnvironment(const ProxyEnvironment&) = delete;
  ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

 private:
  struct Saved {
    const char* name;
    std::string value;
    bool had = false;
  };
  Saved saved_[3] = {{"http_proxy", "", false}, {"no_proxy", "", false}, {"NO_PROXY", "", false}};
};
