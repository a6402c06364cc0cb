/*
 * Receives log archives as multipart forms and answers with a small JSON code. The constructor
 * registers Serve with the HTTP service; Serve writes the file part to a numbered ".part" file as
 * it arrives, collects the other fields in memory, and renames the file once the form is complete.
 * SetFolder may change the target between uploads, so the folder is guarded by a mutex and copied
 * at the start of each one.
 */
#include "demoserver/LogUploadService.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "platform/win/LogSink.h"

namespace demo {

namespace {

// The HTTP status is 200 for failures too; the outcome is in "code", where "0" means success. The
// texts are inserted without escaping, so they must contain no quotes or backslashes.
HttpResponse Reply(const char* code, const char* message) {
  return HttpResponse{200, std::string("{\"code\":\"") + code + "\",\"msg\":\"" + message + "\"}"};
}

}  // namespace

LogUploadService::LogUploadService(HttpService& http) {
  // The 64 KiB on top leave room for the part headers and text fields around a full-size archive.
  // The handler keeps `this`, so this object must live as long as requests can arrive.
  http.HandleForm(kPath, kMaxArchive + 64 * 1024,
                  [this](const HttpRequest& head, FormStream& form) { return Serve(head, form); });
}

void LogUploadService::SetFolder(const std::string& folder) {
  std::error_code ec;
  // The error code is ignored here: if the folder cannot be made, opening the part file fails and
  // the upload is answered with code 4.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  std::lock_guard<std::mutex> lock(mutex_);
  folder_ = folder;
}

HttpResponse LogUploadService::Serve(const HttpRequest&, FormStream& form) {
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    folder = folder_;
  }
  const unsigned number = next_++;
  // Without a folder the path stays empty: the archive is still read, counted and answered, but
  // nothing is stored.
  const std::string part = folder.empty() ? std::string() : folder + "/upload-" + std::to_string(number) + ".part";
  int fd = -1;
  std::map<std::string, std::string> fields;
  std::string current;
  bool inFile = false, haveFile = false, tooLarge = false, writeFailed = false;
  std::size_t fileBytes = 0;

  const bool read = form.Read(
      [&](const FormStream::PartHead& head) {
        current = head.name;
        inFile = head.name == "file";
        if (inFile && !haveFile) {
          haveFile = true;
          if (!part.empty()) fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
          // A failed open does not stop the reading; the bytes are then only counted and the
          // failure is reported after the form ends.
          if (!part.empty() && fd < 0) writeFailed = true;
        }
        return true;
      },
      [&](const char* data, std::size_t size) {
        if (!inFile) {
          std::string& value = fields[current];
          if (value.size() + size > kMaxField) return false;
          value.append(data, size);
          return true;
        }
        fileBytes += size;
        // The assignment sets the flag and its negation gives the false that stops the reader.
        if (fileBytes > kMaxArchive) return !(tooLarge = true);
        // A write may take fewer bytes than offered, so it repeats from where the last one ended.
        for (std::size_t at = 0; fd >= 0 && at < size;) {
          const ssize_t n = ::write(fd, data + at, size - at);
          if (n <= 0) return !(writeFailed = true);
          at += std::size_t(n);
        }
        return true;
      });
  // Close can report an error from an earlier write, so its result counts as well.
  if (fd >= 0 && ::close(fd) != 0) writeFailed = true;

  auto dropPart = [&] {
    if (!part.empty()) std::remove(part.c_str());
  };
  // Tested before `read`, because an oversized archive also ends the read early and would
  // otherwise be answered with code 3.
  if (tooLarge) {
    dropPart();
    return Reply("1", "archive larger than 16 MB");
  }
  if (!read) {
    dropPart();
    return Reply("3", "not a multipart form");
  }
  if (!haveFile) return Reply("2", "no file part");
  if (writeFailed) {
    dropPart();
    return Reply("4", "the archive could not be kept");
  }
  std::string kept = "dropped";
  if (!part.empty()) {
    kept = folder + "/log-" + std::to_string(number) + ".zip";
    // Renamed only after the close, so an upload still in progress is seen as ".part" and not as a
    // ".zip".
    std::rename(part.c_str(), kept.c_str());
  }
  ++kept_;
  vlog::Write(1, u"Demo server: log upload of %u bytes (phone %S, version %S): %S", unsigned(fileBytes),
              fields["phone"].c_str(), fields["appVerCode"].c_str(), kept.c_str());
  return Reply("0", "ok");
}

}  // namespace demo
