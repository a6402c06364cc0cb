#include "updater/PackageDownloader.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <memory>

#include "core/CurlSockets.h"
#include "platform/win/Clock.h"

namespace {

constexpr std::size_t kBlock = 8192;

struct EasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// The settings of every request: no caching anywhere on the way, certificates verified, the
// environment's proxy, redirects followed (a few at most), a connect time-out. Instead of a total
// time-out, a Watch ends a transfer that stalls (a package may take long, and shows progress).
void Prepare(CURL* c, const std::string& url, const PackageDownloadOptions& o, curl_slist* headers,
             bool emptyProxyCredentials) {
  curl_easy_reset(c);
  UseCloseOnExecSockets(c);
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!o.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, o.caFile.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, o.connectTimeoutMs);
  curl_easy_setopt(c, CURLOPT_BUFFERSIZE, long(kBlock));
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Update");
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  if (emptyProxyCredentials) {
    curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, "");
    curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, "");
    curl_easy_setopt(c, CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
  }
}

long StatusOf(CURL* c) {
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (status == 0) {
    // A proxy refusing a tunnel (https) reports its status here.
    long connect = 0;
    curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &connect);
    if (connect == 407) status = 407;
  }
  return status;
}

// The server answered, but with no number in its status line: that status reads as 0.
bool AnsweredWithoutStatus(CURL* c, CURLcode result) {
  if (result != CURLE_UNSUPPORTED_PROTOCOL && result != CURLE_WEIRD_SERVER_REPLY) return false;
  curl_off_t connected = 0;
  curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connected);
  return connected > 0;
}

bool ConnectFailed(CURL* c, CURLcode result) {
  if (result == CURLE_COULDNT_CONNECT) return true;
  if (result != CURLE_OPERATION_TIMEDOUT) return false;
  curl_off_t connected = 0;
  curl_easy_getinfo(c, CURLINFO_CONNECT_TIME_T, &connected);
  return connected == 0;
}

// One request with the client's retries: one more connect after a refused or timed-out one, and
// one resend with empty proxy credentials after a 407. `setup` prepares the handle for an attempt
// (and resets what the callbacks collect). Returns the final status (0 without a reply).
template <typename Setup>
long Perform(CURL* c, const PackageDownloadOptions& o, Setup setup, CURLcode* result) {
  setup(false);
  *result = curl_easy_perform(c);
  if (ConnectFailed(c, *result)) {
    vclock::Pause(DWORD(std::max(0L, o.connectRetryDelayMs)));
    setup(false);
    *result = curl_easy_perform(c);
  }
  long status = StatusOf(c);
  if (status == 407) {
    setup(true);
    *result = curl_easy_perform(c);
    status = StatusOf(c);
  }
  return status;
}

std::unique_ptr<curl_slist, ListFree> NoCacheHeaders() {
  curl_slist* list = curl_slist_append(nullptr, "Cache-Control: no-cache");
  list = curl_slist_append(list, "Pragma: no-cache");
  return std::unique_ptr<curl_slist, ListFree>(list);
}

bool Cancelled(const std::atomic<bool>* flag) { return flag && flag->load(); }

// Ends a transfer when the cancel flag is set or when no byte has arrived for the stall time.
// libcurl calls it at least once a second, also while nothing arrives.
struct Watch {
  const std::atomic<bool>* cancel = nullptr;
  long stallMs = 0;
  curl_off_t lastBytes = -1;
  std::uint64_t lastChange = 0;
  bool cancelled = false;
  bool stalled = false;

  void Reset() {
    lastBytes = -1;
    cancelled = stalled = false;
  }
  bool Stop(curl_off_t received) {
    if (Cancelled(cancel)) return cancelled = true;
    const std::uint64_t now = vclock::NowTicks();
    if (received != lastBytes) {
      lastBytes = received;
      lastChange = now;
    } else if (now - lastChange >= std::uint64_t(stallMs)) {
      return stalled = true;
    }
    return false;
  }
};

int OnWatch(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  return static_cast<Watch*>(user)->Stop(received) ? 1 : 0;
}

void SetWatch(CURL* c, Watch* watch) {
  watch->Reset();
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &OnWatch);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, watch);
}

// The body of one download attempt, streamed into the part file.
struct Sink {
  CURL* curl = nullptr;
  std::string partPath;
  const DownloadProgressFn* callback = nullptr;
  Watch watch;
  int total = -1;
  int offset = 0;

  int fd = -1;
  curl_off_t length = -1;  // announced; -1 until the first body bytes
  curl_off_t left = 0;
  long long reportedTotal = 0;
  long long remaining = 0;
  bool noLength = false;
  bool fileFailed = false;

  void Reset() {
    CloseFile();
    if (length >= 0) ::unlink(partPath.c_str());
    length = -1;
    left = 0;
    noLength = fileFailed = false;
  }
  bool CloseFile() {
    if (fd < 0) return true;
    bool ok = ::close(fd) == 0;
    fd = -1;
    return ok;
  }
  bool Start() {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status != 200) return false;  // the status decides; its body is not needed
    curl_off_t announced = -1;
    curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
    // Progress values are ints, so a package must fit one.
    if (announced <= 0 || announced > INT_MAX) {
      noLength = true;
      return false;
    }
    length = left = announced;
    reportedTotal = total == -1 ? length : total;
    remaining = total == -1 ? length : (long long)total - offset;
    fd = ::open(partPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fileFailed = true;
    return fd >= 0;
  }
  bool Write(const char* data, std::size_t n) {
    while (n > 0) {
      ssize_t w = ::write(fd, data, n);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) return false;
      data += w;
      n -= std::size_t(w);
    }
    return true;
  }
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* s = static_cast<Sink*>(user);
  const std::size_t n = size * count;
  if (s->length < 0 && !s->Start()) return 0;
  // Bytes past the announced length are dropped.
  std::size_t take = std::size_t(std::min<curl_off_t>(curl_off_t(n), s->left));
  for (std::size_t at = 0; at < take;) {
    if (Cancelled(s->watch.cancel)) {
      s->watch.cancelled = true;
      return 0;
    }
    std::size_t piece = std::min(kBlock, take - at);
    if (!s->Write(data + at, piece)) {
      s->fileFailed = true;
      return 0;
    }
    at += piece;
    s->left -= curl_off_t(piece);
    s->remaining -= (long long)piece;
    if (*s->callback) (*s->callback)(int(s->reportedTotal), int(s->reportedTotal - s->remaining));
  }
  return n;
}

}  // namespace

BOOL CPackageDownloader::Download(const CString& url, const CString& file, const DownloadProgressFn& callback,
                                  int total, int offset) {
  m_strAddress = url;
  m_strTargetFile = file;
  m_nError = 0;
  m_bCancelled = false;
  std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
  if (!curl) {
    m_nError = kErrorTransfer;
    return FALSE;
  }
  const std::string address = url.ToUtf8();
  const std::string target = file.ToUtf8();
  auto headers = NoCacheHeaders();
  Sink sink;
  sink.curl = curl.get();
  sink.partPath = target + ".part";
  sink.callback = &callback;
  sink.watch.cancel = options_.cancel;
  sink.watch.stallMs = options_.stallTimeoutMs;
  sink.total = total;
  sink.offset = offset;

  CURLcode result = CURLE_OK;
  const long status = Perform(curl.get(), options_,
                              [&](bool emptyProxyCredentials) {
                                sink.Reset();
                                Prepare(curl.get(), address, options_, headers.get(), emptyProxyCredentials);
                                curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &OnBody);
                                curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &sink);
                                SetWatch(curl.get(), &sink.watch);
                              },
                              &result);
  if (!sink.CloseFile()) sink.fileFailed = true;

  bool ok = false;
  if (sink.watch.cancelled || Cancelled(options_.cancel)) {
    m_bCancelled = true;
    m_nError = kErrorTransfer;
  } else if (sink.fileFailed) {
    m_nError = kErrorFile;
  } else if (status == 0) {
    m_nError = AnsweredWithoutStatus(curl.get(), result) ? 0 : kErrorTransfer;
  } else if (status != 200) {
    m_nError = int(status);
  } else if (sink.noLength || sink.length <= 0) {
    // A reply without a length cannot be told from a cut one.
    m_nError = kErrorShortBody;
  } else if (sink.left > 0) {
    // A stall is a transfer error; a connection that closed early is a short body.
    m_nError = sink.watch.stalled ? kErrorTransfer : kErrorShortBody;
  } else if (std::rename(sink.partPath.c_str(), target.c_str()) != 0) {
    m_nError = kErrorFile;
  } else {
    ok = true;
  }
  if (!ok && sink.length >= 0) ::unlink(sink.partPath.c_str());
  return ok ? TRUE : FALSE;
}

namespace {
// Ends the request at the end of a final reply's headers: the body is never read. A redirect goes
// on to its target, and an interim reply (1xx) to the real one.
std::size_t OnQueryHeader(char* data, std::size_t size, std::size_t count, void* user) {
  const std::size_t n = size * count;
  const bool blank = (n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n');
  if (!blank) return n;
  long status = 0;
  curl_easy_getinfo(static_cast<CURL*>(user), CURLINFO_RESPONSE_CODE, &status);
  if (status < 200 || (status >= 300 && status < 400)) return n;
  return 0;
}

std::size_t OnQueryBody(char*, std::size_t, std::size_t, void*) { return 0; }
}  // namespace

int QueryPackageSize(const CString& url, int* error, const PackageDownloadOptions& options) {
  std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
  auto fail = [error](int code) {
    if (error) *error = code;
    return -1;
  };
  if (!curl) return fail(CPackageDownloader::kErrorTransfer);
  const std::string address = url.ToUtf8();
  auto headers = NoCacheHeaders();
  Watch watch;
  watch.cancel = options.cancel;
  watch.stallMs = options.stallTimeoutMs;
  CURLcode result = CURLE_OK;
  const long status = Perform(curl.get(), options,
                              [&](bool emptyProxyCredentials) {
                                // After Prepare, whose reset would drop the watch: a silent server
                                // then stalls out and a cancel ends the query.
                                Prepare(curl.get(), address, options, headers.get(), emptyProxyCredentials);
                                curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, &OnQueryHeader);
                                curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, curl.get());
                                curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, &OnQueryBody);
                                SetWatch(curl.get(), &watch);
                              },
                              &result);
  if (watch.cancelled || Cancelled(options.cancel)) return fail(CPackageDownloader::kErrorTransfer);
  if (status == 0) return fail(AnsweredWithoutStatus(curl.get(), result) ? 0 : CPackageDownloader::kErrorTransfer);
  if (status != 200) return fail(int(status));
  if (result != CURLE_OK && result != CURLE_WRITE_ERROR) return fail(CPackageDownloader::kErrorTransfer);
  curl_off_t length = -1;
  curl_easy_getinfo(curl.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  if (length > INT_MAX) return fail(CPackageDownloader::kErrorTransfer);
  return length < 0 ? 0 : int(length);
}
