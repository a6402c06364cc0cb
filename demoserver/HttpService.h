// HttpService: the demo broker's one HTTP listener on 127.0.0.1, serving every HTTP service of the
// broker (account web service, login configuration, notices, statistics, update files): handlers
// register by path. The listener is held to limits a server anyone on loopback can reach must keep:
// bounded bodies, read and write time-outs and a fixed number of serving threads.
// DemoServer owns one; handlers run on its serving threads.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/WinTypes.h"

namespace Json {
class Value;
}

namespace demo {

struct HttpRequest {
  std::string method;  // "GET" or "POST"
  std::string path;
  std::string body;
  std::string query;                          // the raw text after "?" (empty without one)
  std::multimap<std::string, std::string> headers;  // names as received
};

struct HttpResponse {
  int status = 200;
  std::string body;
  std::string contentType = "application/json;charset=UTF-8";
  // Further header lines (a redirect's Location).
  std::vector<std::pair<std::string, std::string>> headers{};

  // A body made in pieces instead of `body`, so a large one never sits in memory: `stream` hands
  // each piece to `write` (false: the client is gone) and returns false to cut the answer off (the
  // connection closes). With `streamLength` >= 0 the answer announces that length; fewer bytes
  // sent cut it off. Otherwise it is sent chunked.
  using Writer = std::function<bool(const char* data, std::size_t size)>;
  std::function<bool(const Writer& write)> stream{};
  std::int64_t streamLength = -1;
};

// A multipart form read part by part, so a large file part never sits in memory.
class FormStream {
 public:
  struct PartHead {
    std::string name;
    std::string filename;
  };
  using PartFn = std::function<bool(const PartHead& head)>;
  using DataFn = std::function<bool(const char* data, std::size_t size)>;
  virtual ~FormStream() = default;
  // Calls `part` at the start of each part and `data` with its bytes, in pieces; false from either
  // stops reading. True when the whole form was read; false for a body that is no multipart form.
  virtual bool Read(const PartFn& part, const DataFn& data) = 0;
};

class HttpService {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;
  // `head` has no body: the handler reads the form from `form`.
  using FormHandler = std::function<HttpResponse(const HttpRequest& head, FormStream& form)>;

  // Limits of every connection: a body beyond a path's limit is refused (413) before it is read.
  static constexpr std::size_t kMaxBody = 256 * 1024;
  static constexpr std::size_t kMaxFormBody = 17 * 1024 * 1024;  // the most any form path allows
  static constexpr int kServingThreads = 8;
  static constexpr int kTimeoutSeconds = 5;

  HttpService();
  ~HttpService();
  HttpService(const HttpService&) = delete;
  HttpService& operator=(const HttpService&) = delete;

  // Serves `path` (GET and POST) with `handler` from then on; a later call for the path replaces
  // it. Any thread, also while serving.
  void Handle(const std::string& path, Handler handler);
  // Serves every path beginning with `prefix` that no exact path serves (the longest prefix
  // wins) with `handler`.
  void HandlePrefix(const std::string& prefix, Handler handler);
  // Serves POSTs of multipart forms at `path`, with bodies up to `maxBody` (at most kMaxFormBody).
  void HandleForm(const std::string& path, std::size_t maxBody, FormHandler handler);

  // Listens on address:port (a free port for 0) and serves on threads of its own. The port, or 0
  // (logged, nothing listening) when it cannot bind.
  WORD Start(const std::string& address, WORD port);
  WORD Port() const { return port_; }
  // Stops listening and waits for the requests being served. Not from a handler.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  WORD port_ = 0;
};

// "%XX" sequences decoded and "+" read as a blank, as in a form body.
std::string FormDecode(const std::string& text);
// Splits "a=1&b=2" at "&" and each piece at its first "="; names and values are taken as they
// are (no decoding); the first occurrence of a name counts.
std::map<std::string, std::string> SplitPairs(const std::string& text);
// Reads a JSON text a client sent into `out`. False (`out` null) for text that is not JSON or nests
// deeper than `depthLimit`: the reader's depth check throws, and a throw would reach the client
// as an empty 500 instead of the service's own refusal.
bool ReadClientJson(const std::string& text, int depthLimit, Json::Value* out);

}  // namespace demo
