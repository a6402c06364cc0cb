// MessageQueryService: the broker's web message service. "/queryMsg/query" lists the public
// notices (the latest-notice page asks for the newest of column 4, the message centre for all of
// a language) and gives one by its dataid; "/queryPrivateMsg/queryAll" and "queryById" serve the
// private messages of the account a web sign-on's sid belongs to. The seeded notices come in
// simplified and traditional Chinese; account 80001 has three private messages. DemoServer owns
// one; its handlers run on the HTTP threads.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "demoserver/HttpService.h"

namespace demo {

class DemoServer;

struct WebNotice {
  std::int64_t dataid = 0;
  std::uint32_t account = 0;  // private messages: the owner; 0 for public notices
  bool deleted = false;
  std::int64_t updatetimestamp = 0;  // milliseconds since 1970
  std::string lang;     // "zh_CN" or "zh_TW"
  int column = 4;
  int subcolumn = 1;
  std::string title;    // UTF-8
  std::string content;  // HTML
  std::string updatetime;
  std::string url;
  bool isvalid = true;
};

class MessageQueryService {
 public:
  static constexpr char kQueryPath[] = "/queryMsg/query";
  static constexpr char kPrivateListPath[] = "/queryPrivateMsg/queryAll";
  static constexpr char kPrivateByIdPath[] = "/queryPrivateMsg/queryById";
  static constexpr int kMaxLimit = 100;
  static constexpr std::size_t kMaxKept = 1000;  // requests kept for tests, the oldest go first

  MessageQueryService(HttpService& http, DemoServer& server);

  // What a request asked: a list (by column and language) or the detail of one dataid.
  struct Query {
    std::string path;
    bool detail = false;
    std::int64_t dataid = 0;
    std::string column;
    std::string lang;
    int limit = 0;
    int skip = 0;
    std::string sid;
  };
  // The requests served, oldest first. Any thread.
  std::vector<Query> Queries() const;
  // The seeded notices, newest first, and the private messages.
  static std::vector<WebNotice> SeededNotices();
  static std::vector<WebNotice> SeededPrivateMessages();

 private:
  HttpResponse Serve(const HttpRequest& request);
  HttpResponse ServePrivateList(const HttpRequest& request);
  HttpResponse ServePrivateById(const HttpRequest& request);
  void Keep(const Query& q);

  DemoServer& server_;
  std::vector<WebNotice> private_;
  std::vector<WebNotice> notices_;
  mutable std::mutex mutex_;  // queries_
  std::deque<Query> queries_;
};

}  // namespace demo
