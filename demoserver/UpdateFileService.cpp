/*
 * Streams files from one folder over HTTP, either properly or with a chosen fault. The constructor
 * registers one handler for the whole path prefix; a request copies folder and pace under the
 * mutex, takes an optional fault segment off the path, checks the remaining name and opens the
 * file. The body is sent by a closure holding its own copies, so a setter called meanwhile affects
 * later requests, not a running download.
 */
#include "demoserver/UpdateFileService.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <thread>

namespace demo {

namespace update_file_service {

bool SafeName(const std::string& name) {
  // The explicit length 3 puts the NUL itself into the forbidden set; without it the literal would
  // end there and a name with an embedded NUL would pass.
  return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

HttpResponse NotFound() {
  HttpResponse r;
  r.status = 404;
  r.body = "no such update file";
  r.contentType = "text/plain";
  return r;
}

}  // namespace update_file_service

using update_file_service::NotFound;
using update_file_service::SafeName;

UpdateFileService::UpdateFileService(HttpService& http) {
  http.HandlePrefix(kPrefix, [this](const HttpRequest& request) { return Serve(request); });
}

void UpdateFileService::SetFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mutex_);
  folder_ = folder;
}

void UpdateFileService::SetSlowPace(std::chrono::milliseconds pace) {
  std::lock_guard<std::mutex> lock(mutex_);
  pace_ = std::clamp(pace, std::chrono::milliseconds(0), std::chrono::milliseconds(4000));
}

HttpResponse UpdateFileService::Serve(const HttpRequest& request) {
  std::string folder;
  std::chrono::milliseconds pace;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    folder = folder_;
    pace = pace_;
  }
  std::string rest = request.path.substr(std::char_traits<char>::length(kPrefix));
  std::string fault;
  if (rest.rfind("fault/", 0) == 0) {
    // For "fault/short/a.zip" the search starts at 6, past "fault/", and finds the slash at 11:
    // fault is "short", rest is "a.zip".
    const std::size_t slash = rest.find('/', 6);
    if (slash == std::string::npos) return NotFound();
    fault = rest.substr(6, slash - 6);
    rest = rest.substr(slash + 1);
    if (fault != "404" && fault != "short" && fault != "nolength" && fault != "slow") return NotFound();
  }
  if (folder.empty() || !SafeName(rest) || fault == "404") return NotFound();
  const std::string path = folder + "/" + rest;
  auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
  struct stat st;
  if (!*file || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return NotFound();

  HttpResponse r;
  r.contentType = "application/zip";
  const std::int64_t size = st.st_size;
  r.streamLength = fault == "nolength" ? -1 : size;
  // A 1001-byte file is announced as 1001 bytes but stops after 500.
  const std::int64_t limit = fault == "short" ? size / 2 : size;
  const bool slow = fault == "slow";
  r.stream = [file, limit, slow, pace](const HttpResponse::Writer& write) {
    std::int64_t sent = 0;
    char block[kBlock];
    while (sent < limit) {
      if (slow) std::this_thread::sleep_for(pace);
      const std::streamsize want = std::streamsize(std::min<std::int64_t>(kBlock, limit - sent));
      file->read(block, want);
      const std::streamsize got = file->gcount();
      // A file that shrank after its size was taken reads 0 bytes here and ends the stream as
      // failed.
      if (got <= 0 || !write(block, std::size_t(got))) return false;
      sent += got;
    }
    return true;  // a short answer is cut off by the service: fewer bytes than announced
  };
  return r;
}

}  // namespace demo
