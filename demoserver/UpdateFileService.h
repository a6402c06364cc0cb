// UpdateFileService: the update packages the version service announces, served from a folder as
// "/update/<name>" with their length, streamed in blocks (a package never sits in memory). Paths
// for tests of a client's failure handling serve the same files badly:
//   /update/fault/404/<name>       answers 404;
//   /update/fault/short/<name>     announces the whole length, sends half and closes;
//   /update/fault/nolength/<name>  sends the file chunked, without a length;
//   /update/fault/slow/<name>      one block per pace (SetSlowPace).
// Names holding "/" or "\", "." and "..", and names of anything but a plain file are 404.
// DemoServer owns one; it serves on the HTTP threads.
#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "demoserver/HttpService.h"

namespace demo {

class UpdateFileService {
 public:
  static constexpr char kPrefix[] = "/update/";
  static constexpr std::size_t kBlock = 8192;

  explicit UpdateFileService(HttpService& http);

  // The folder whose plain files are served; empty serves none. Any thread.
  void SetFolder(const std::string& folder);
  // The pause before each block of the slow path (default 50 ms, at most 4 s so that the HTTP
  // write time-out never ends it). Any thread.
  void SetSlowPace(std::chrono::milliseconds pace);

 private:
  HttpResponse Serve(const HttpRequest& request);

  std::mutex mutex_;  // both below
  std::string folder_;
  std::chrono::milliseconds pace_{50};
};

}  // namespace demo
