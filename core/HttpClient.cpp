/*
 * Runs HTTP transfers with libcurl on the calling thread, with a fresh handle for each request.
 * GetInstance must come first, as it sets libcurl up; Post and PostForm then copy the shared
 * options under the lock and work on locals, so several threads may be in them at once. Post
 * gathers the reply in memory through AppendReply and hands it over after success, while PostForm
 * passes the pieces straight to the caller's function. The two text helpers use no shared state.
 */
#include "core/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/CommonHelpers.h"
#include "core/CurlSockets.h"
#include "platform/win/CodePage.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Paths.h"
#include "platform/win/RequestLanguage.h"

namespace {

constexpr char kUserAgent[] = "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:13.0) Gecko/20100101 Firefox/13.0.1";
constexpr std::size_t kQueryPieceMax = 259;

struct EasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListFree {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// A reply's bytes up to the reply limit; past it the transfer stops (the caller sees the reply
// refused as too large) instead of growing without end.
struct HttpClientReply {
  std::string bytes;
  bool tooLarge = false;
};

// Returning fewer bytes than were offered makes libcurl stop with a write error; the flag lets
// Post tell this case from other write errors. A reply of exactly kMaxReply bytes still passes.
std::size_t AppendReply(char* data, std::size_t size, std::size_t count, void* target) {
  auto* reply = static_cast<HttpClientReply*>(target);
  const std::size_t n = size * count;
  if (reply->bytes.size() + n > CHttpClient::kMaxReply) {
    reply->tooLarge = true;
    return 0;
  }
  reply->bytes.append(data, n);
  return n;
}

std::size_t AppendHeaders(char* data, std::size_t size, std::size_t count, void* target) {
  auto* headers = static_cast<std::string*>(target);
  const std::size_t n = size * count;
  // Header lines are kept only for the trace; a server sending endless headers gets them dropped.
  if (headers->size() + n <= CHttpClient::kMaxReply) headers->append(data, n);
  // The full count is returned even for dropped lines; a smaller one would end the transfer.
  return n;
}

}  // namespace

CHttpClient::CHttpClient() { curl_global_init(CURL_GLOBAL_DEFAULT); }

CHttpClient* CHttpClient::GetInstance() {
  static CHttpClient* const instance = new CHttpClient;
  return instance;
}

void CHttpClient::SetOptions(const HttpOptions& options) {
  std::lock_guard<std::mutex> lock(mutex_);
  options_ = options;
}

HttpOptions CHttpClient::GetOptions() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return options_;
}

int CHttpClient::Post(const char* header, const char* url, const char* body, std::string& reply, int& length,
                      bool post, bool keepCookies, bool json) {
  const HttpOptions options = GetOptions();
  std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
  if (!curl) return CURLE_FAILED_INIT;
  CURL* c = curl.get();
  UseCloseOnExecSockets(c);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // workers: no SIGALRM for name look-ups
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);

  curl_slist* list = nullptr;
  if (json) list = curl_slist_append(list, "Content-Type: application/json");
  // Callers pass a URL or host here too; it goes out as a header line as it is.
  if (header && *header) {
    // On failure curl_slist_append returns null and leaves the old list as it was, so the result
    // is checked before it replaces `list`; otherwise the lines gathered so far would be lost.
    curl_slist* grown = curl_slist_append(list, header);
    if (grown) list = grown;
  }
  // The service answers (its refusals too) in the interface language.
  if (const std::string language = RequestAcceptLanguage(); !language.empty()) {
    curl_slist* grown = curl_slist_append(list, ("Accept-Language: " + language).c_str());
    if (grown) list = grown;
  }
  std::unique_ptr<curl_slist, ListFree> headers(list);

  // The cookie file lies in the program folder: the current folder is not fixed here.
  const std::string cookies = ResolvePath(GetAppDirectory() + u"cookie.txt");
  curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
  // With COOKIEJAR the file is written when the handle is cleaned up, so on leaving this method,
  // not at the end of the transfer. COOKIEFILE loads cookies but saves none, so one request does
  // one or the other.
  curl_easy_setopt(c, keepCookies ? CURLOPT_COOKIEJAR : CURLOPT_COOKIEFILE, cookies.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_URL, url ? url : "");
  if (post) {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl keeps this pointer without copying the text and measures it up to its zero byte, so
    // `body` must stay valid until the transfer ends.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body ? body : "");
  }
  HttpClientReply received;
  std::string receivedHeaders;
  // A reply that announces more than the limit is refused before its body is read.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(kMaxReply));
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &AppendReply);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &received);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &AppendHeaders);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &receivedHeaders);

  const CURLcode result = curl_easy_perform(c);
  // Tested before the general error, since a reply stopped by AppendReply comes back as a write
  // error.
  if (received.tooLarge || result == CURLE_FILESIZE_EXCEEDED) return kReplyTooLarge;
  // The status code is not looked at: a 404 with a body returns 0 and that body, unlike in
  // PostForm.
  if (result != CURLE_OK) return int(result);
  const std::size_t shown = std::min(received.bytes.size(), kTraceBytes);
  OutputDebugStringW(CString(u"\r\n[post url]:") + CString(Utf8ToWide(std::string_view(received.bytes).substr(0, shown))) +
                     CString(u"\r\n"));
  // Counted before the move gives the bytes away; kMaxReply keeps the count well inside an int.
  length = int(received.bytes.size());
  reply = std::move(received.bytes);
  return 0;
}

// Redirects are not followed, as libcurl's default is left alone, so a 302 ends as a success whose
// body goes to `onReply`.
int CHttpClient::PostForm(const char* url, const std::vector<std::string>& headerLines,
                          const std::vector<HttpFormPart>& parts, HttpReplyFn onReply, void* user) {
  const HttpOptions options = GetOptions();
  std::unique_ptr<CURL, EasyFree> curl(curl_easy_init());
  if (!curl) return -1;
  CURL* c = curl.get();
  UseCloseOnExecSockets(c);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, options.caFile.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
  curl_easy_setopt(c, CURLOPT_URL, url ? url : "");
  // An error status is a failed post: its body never reaches `onReply`.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);

  curl_slist* list = nullptr;
  for (const std::string& line : headerLines) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown) list = grown;
  }
  // The body goes at once: no wait for a "100 Continue" that a plain service never sends.
  if (curl_slist* grown = curl_slist_append(list, "Expect:")) list = grown;
  std::unique_ptr<curl_slist, ListFree> headers(list);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

  std::unique_ptr<curl_mime, void (*)(curl_mime*)> form(curl_mime_init(c), &curl_mime_free);
  if (!form) return -1;
  for (const HttpFormPart& part : parts) {
    curl_mimepart* field = curl_mime_addpart(form.get());
    if (!field) return -1;
    curl_mime_name(field, part.name.c_str());
    if (part.filePath.empty()) {
      curl_mime_data(field, part.value.data(), part.value.size());
    } else {
      // A missing file is found when the transfer reads it.
      curl_mime_filedata(field, part.filePath.c_str());
      // Must follow curl_mime_filedata, which sets the sent name to the local file's own.
      curl_mime_filename(field, part.fileName.c_str());
    }
  }
  curl_easy_setopt(c, CURLOPT_MIMEPOST, form.get());
  if (onReply) {
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onReply);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, user);
  } else {
    // Takes and drops the reply; without a function libcurl would write it to standard output. The
    // plus makes the lambda a plain function pointer, which the variadic call needs.
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char*, std::size_t size, std::size_t count, void*) {
      return size * count;
    });
  }
  return int(curl_easy_perform(c));
}

bool CHttpClient::Utf8ToAnsi(const char* utf8, int length, std::string& out) {
  if (!utf8 || length <= 0) return false;
  const std::u16string wide = Utf8ToWide(std::string_view(utf8, std::size_t(length)));
  if (wide.empty()) return false;
  std::string ansi = WideToGbk(wide);
  if (ansi.empty()) return false;
  // The zero byte counts in the size: three ASCII characters give out.size() 4.
  ansi.push_back('\0');
  out = std::move(ansi);
  return true;
}

std::map<std::string, std::string>& CHttpClient::ParseQueryString(std::map<std::string, std::string>& out,
                                                                 const char* query) {
  out.clear();
  std::string_view text = query ? query : "";
  // Runs at least once, and once more after a closing "&": "a=1&" gives a=1 and an empty name with
  // an empty value.
  while (true) {
    const std::size_t amp = text.find('&');
    std::string_view piece = text.substr(0, amp);
    // Cut before the "=" is looked for: a name of 300 characters keeps its first 259 and loses its
    // value. `amp` still counts in the uncut text, so the next piece starts in the right place.
    if (piece.size() > kQueryPieceMax) piece = piece.substr(0, kQueryPieceMax);
    const std::size_t eq = piece.find('=');
    std::string key(piece.substr(0, eq));
    std::string value = eq == std::string_view::npos ? std::string() : std::string(piece.substr(eq + 1));
    out.emplace(std::move(key), std::move(value));  // the first occurrence counts
    if (amp == std::string_view::npos) break;
    text.remove_prefix(amp + 1);
  }
  return out;
}
