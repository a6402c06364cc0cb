// LogUploadService: the broker's support service "/public/app/uploadLog", where the terminal posts its
// packed logs as a multipart form. An archive of at most 16 MB is kept in the upload folder under a
// name the broker makes (never the sent file name), or read and dropped without a folder. DemoServer
// owns one; its handler runs on the HTTP threads.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "demoserver/HttpService.h"

namespace demo {

class LogUploadService {
 public:
  static constexpr char kPath[] = "/public/app/uploadLog";
  static constexpr std::size_t kMaxArchive = 16 * 1024 * 1024;
  static constexpr std::size_t kMaxField = 4096;

  explicit LogUploadService(HttpService& http);

  // Where archives are kept (created when missing); empty: archives are read and dropped.
  void SetFolder(const std::string& folder);
  // Archives kept so far.
  unsigned KeptCount() const { return kept_; }

 private:
  HttpResponse Serve(const HttpRequest& head, FormStream& form);

  std::mutex mutex_;  // folder_
  std::string folder_;
  std::atomic<unsigned> next_{1};
  std::atomic<unsigned> kept_{0};
};

}  // namespace demo
