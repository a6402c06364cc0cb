// CHttpClient: every HTTP request of the terminal (account web service, reports, statistics,
// downloads) as one libcurl transfer on the calling thread, with the project's time-outs and
// certificate checks; plus the UTF-8-to-ANSI and query-splitting helpers of its callers.
// Never call Post on the UI thread: it blocks until the transfer ends.
#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// What every request is held to. Certificates are always verified; `caFile` (when set) names the
// certificates to trust instead of the system's.
struct HttpOptions {
  long connectTimeoutMs = 10000;
  long totalTimeoutMs = 60000;
  std::string caFile;
};

// One part of a multipart form: a text field, or (with `filePath`) a file's content sent under
// `fileName`.
struct HttpFormPart {
  std::string name;
  std::string value;
  std::string filePath;
  std::string fileName;
};

// Takes reply bytes as they arrive (libcurl's write function); returns the bytes taken, and any
// other count ends the transfer.
using HttpReplyFn = std::size_t (*)(char* data, std::size_t size, std::size_t count, void* user);

class CHttpClient {
 public:
  // The longest reply Post takes: far above any reply of the services the terminal asks. A longer
  // one (announced or as it arrives) ends the transfer, which returns kReplyTooLarge.
  static constexpr std::size_t kMaxReply = 4 * 1024 * 1024;
  static constexpr int kReplyTooLarge = 63;  // libcurl's CURLE_FILESIZE_EXCEEDED
  // How much of a reply the debug trace shows.
  static constexpr std::size_t kTraceBytes = 512;

  // The process-wide client, created on the first call (which also initialises libcurl, so make
  // it before any worker runs). Never freed.
  static CHttpClient* GetInstance();

  // Replaces the options of later requests (a request copies them when it starts). Any thread.
  void SetOptions(const HttpOptions& options);
  HttpOptions GetOptions() const;

  // One request: a POST of the zero-terminated `body` when `post`, else a GET. The header list is
  // "Content-Type: application/json" (with `json`) followed by `header` as it is; the cookie file
  // cookie.txt of the program folder is written (`keepCookies`) or read. Returns 0 and stores the
  // reply bytes and their count on success; otherwise libcurl's result code (CURLE_FAILED_INIT when
  // no transfer could be made, kReplyTooLarge for a reply above kMaxReply) with `reply` and
  // `length` untouched.
  int Post(const char* header, const char* url, const char* body, std::string& reply, int& length, bool post,
           bool keepCookies, bool json);

  // A POST of `parts` as multipart/form-data, in their order, with the extra header lines `headers`,
  // under the same options and checks as Post. The reply goes to `onReply` with `user` as it arrives.
  // Returns 0 or libcurl's result code; -1 when no transfer could be made. A missing file fails the
  // transfer (CURLE_READ_ERROR); a status of 400 or above fails it (CURLE_HTTP_RETURNED_ERROR)
  // without handing its body over.
  int PostForm(const char* url, const std::vector<std::string>& headers, const std::vector<HttpFormPart>& parts,
               HttpReplyFn onReply, void* user);

  // `length` bytes of UTF-8 as ANSI (GBK) text followed by one zero byte. False, `out` untouched,
  // for an empty input or one with nothing convertible.
  static bool Utf8ToAnsi(const char* utf8, int length, std::string& out);

  // Splits "a=1&b&a=2" at "&" and each piece (cut to 259 characters) at its first "=": a piece
  // without "=" has an empty value, a name seen again keeps its first value; nothing is decoded.
  // An empty text gives one empty pair. Returns `out`, which is cleared first.
  static std::map<std::string, std::string>& ParseQueryString(std::map<std::string, std::string>& out,
                                                             const char* query);

 private:
  CHttpClient();
  mutable std::mutex mutex_;  // options_
  HttpOptions options_;
};
