// MessageQueryService: the broker's web message service "/queryMsg/query", which the terminal's
// latest-notice page asks for the newest notices of column 4 in the interface language and for
// the detail of one notice by its dataid. The seeded notices come in simplified and traditional
// Chinese. DemoServer owns one; its handler runs on the HTTP threads.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "demoserver/HttpService.h"

namespace demo {

struct WebNotice {
  std::int64_t dataid = 0;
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
  static constexpr int kMaxLimit = 100;
  static constexpr std::size_t kMaxKept = 1000;  // requests kept for tests, the oldest go first

  explicit MessageQueryService(HttpService& http);

  // What a request asked: a list (by column and language) or the detail of one dataid.
  struct Query {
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
  // The seeded notices, newest first.
  static std::vector<WebNotice> SeededNotices();

 private:
  HttpResponse Serve(const HttpRequest& request);

  std::vector<WebNotice> notices_;
  mutable std::mutex mutex_;  // queries_
  std::deque<Query> queries_;
};

}  // namespace demo
