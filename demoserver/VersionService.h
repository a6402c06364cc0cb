// VersionService: the broker's client-version service "/queryVersion", which the login window asks
// at every start whether a newer terminal exists, and the start-up statistics "/public/app/startLog",
// which it reports each start to. By default no newer version is announced; SetOffer announces one
// (optionally mandatory). DemoServer owns one; its handlers run on the HTTP threads.
#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "demoserver/HttpService.h"

namespace demo {

class VersionService {
 public:
  static constexpr char kVersionPath[] = "/queryVersion";
  static constexpr char kStartLogPath[] = "/public/app/startLog";
  static constexpr char kUpdatePath[] = "/update/";  // the announced package's address below the HTTP base
  static constexpr std::size_t kMaxReports = 1000;   // the oldest reports go first past it

  explicit VersionService(HttpService& http);

  // Announces `version` (digits and dots) from now on, mandatory when `force`; an empty version
  // announces none. Any thread.
  void SetOffer(const std::string& version, bool force);
  // The bodies of the start-up reports received, oldest first. Any thread.
  std::vector<std::string> StartReports() const;

 private:
  HttpResponse ServeVersion(const HttpRequest& request);
  HttpResponse ServeStartLog(const HttpRequest& request);

  mutable std::mutex mutex_;  // everything below
  std::string offerVersion_;
  bool force_ = false;
  std::deque<std::string> reports_;
};

}  // namespace demo
