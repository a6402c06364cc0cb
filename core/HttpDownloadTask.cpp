/*
 * Runs downloads on worker threads, each worker owning a heap copy of what it needs. StartGet and
 * StartPost record the request in the task's fields and hand a Job to Start; GetWorker fetches
 * through its own handle with TakeBody, PostWorker through CHttpClient::Post. On success the file
 * is written before Finish, so the window hears of it when the file is already in place. Both
 * workers use the shared CHttpClient, so it should exist before one starts.
 */
#include "core/HttpDownloadTask.h"

#include <curl/curl.h>

#include <memory>
#include <string>

#include "core/CurlSockets.h"
#include "core/HttpClient.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "platform/win/Files.h"

namespace {

constexpr long kReadStep = 8192;

// What a worker works on: its own copies, so the task may be restarted or destroyed meanwhile.
struct Job {
  std::string url;
  CString filePath;
  HWND window = nullptr;
  LPARAM tag = 0;
  bool post = false;
};

struct HttpDownloadTaskEasyFree {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// The reply of a GET into a buffer of the announced length + 8; refuses a reply without a length,
// one longer than announced and one beyond the download budget.
struct Body {
  CURL* curl = nullptr;
  std::string bytes{};
  curl_off_t announced = -1;
  std::size_t received = 0;
};

std::size_t TakeBody(char* data, std::size_t size, std::size_t count, void* target) {
  auto* body = static_cast<Body*>(target);
  const std::size_t n = size * count;
  // The first piece fixes the budget: a Content-Length of 1000 makes a buffer of 1008 bytes, and a
  // piece that would bring the total to 1001 stops the transfer. A reply without the header reads
  // as -1 and is refused.
  if (body->announced < 0) {
    curl_off_t length = -1;
    curl_easy_getinfo(body->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length <= 0 || length > CHttpDownloadTask::kMaxDownload) return 0;  // stops the transfer
    body->announced = length;
    body->bytes.assign(std::size_t(length) + 8, '\0');
  }
  if (body->received + n > std::size_t(body->announced)) return 0;
  body->bytes.replace(body->received, n, data, n);
  body->received += n;
  return n;
}

// Sets the handle up for one GET of `url` into `body`.
void Prepare(CURL* curl, const std::string& url, const HttpOptions& options, Body& body) {
  // Starts the counters afresh, so that nothing of a first reply mixes into a resend.
  body = Body{curl};
  // Drops the options set earlier, which is why the lines below set them all again.
  curl_easy_reset(curl);
  UseCloseOnExecSockets(curl);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, options.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, options.connectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_BUFFERSIZE, kReadStep);
  curl_easy_setopt(curl, CURLOPT_USERAGENT, "VRM2");
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &TakeBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
}

// The transfer's result and the reply's status code (0 without a reply).
long Perform(CURL* curl, CURLcode* result) {
  *result = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

bool GetWhole(const Job& job, std::string& data) {
  std::unique_ptr<CURL, HttpDownloadTaskEasyFree> curl(curl_easy_init());
  if (!curl) return false;
  const HttpOptions options = CHttpClient::GetInstance()->GetOptions();
  Body body;
  Prepare(curl.get(), job.url, options, body);
  CURLcode result = CURLE_OK;
  long status = Perform(curl.get(), &result);
  if (status == 407) {
    // A proxy asking for credentials gets one resend with empty ones.
    Prepare(curl.get(), job.url, options, body);
    curl_easy_setopt(curl.get(), CURLOPT_PROXYUSERNAME, "");
    curl_easy_setopt(curl.get(), CURLOPT_PROXYPASSWORD, "");
    curl_easy_setopt(curl.get(), CURLOPT_PROXYAUTH, long(CURLAUTH_BASIC));
    status = Perform(curl.get(), &result);
  }
  if (status != 200 || result != CURLE_OK) return false;
  // An empty reply leaves `announced` at -1 and so counts as failed, as does one that ends short.
  if (body.announced <= 0 || body.received != std::size_t(body.announced)) return false;
  data.assign(body.bytes.data(), body.received);
  return true;
}

void Finish(const Job& job, bool written) {
  // SendMessageW returns after the window has handled the message, so the worker waits here; a
  // window thread that waited for this worker at the same time would hang.
  SendMessageW(job.window, DownloadFinished, written ? 1 : 0, job.tag);
}

UINT GetWorker(LPVOID param) {
  // Takes over the Job, which is then freed on each way out.
  std::unique_ptr<Job> job(static_cast<Job*>(param));
  if (!job) return 1;
  std::string data;
  const bool written = GetWhole(*job, data) && AtomicWriteFile(job->filePath, data);
  if (!written) WriteLog(1, u"CHttpDownloadTask: GET %S failed", job->url.c_str());
  Finish(*job, written);
  return 0;
}

UINT PostWorker(LPVOID param) {
  std::unique_ptr<Job> job(static_cast<Job*>(param));
  if (!job) return 1;
  std::string reply;
  int length = 0;
  const int result = CHttpClient::GetInstance()->Post(job->url.c_str(), job->url.c_str(), "", reply, length,
                                                      job->post, true, false);
  bool written = false;
  if (result == 0) {
    written = AtomicWriteFile(job->filePath, std::string_view(reply.c_str()));  // up to the first zero byte
  } else {
    WriteLog(1, u"CHttpDownloadTask: request %S failed (%d)", job->url.c_str(), result);
  }
  Finish(*job, written);
  return 0;
}

CWinThread* Start(AFX_THREADPROC worker, std::unique_ptr<Job> job) {
  // Ownership passes before the thread starts: once it runs, the worker may have deleted the Job
  // before this function continues. If no thread starts, the Job is still ours to delete.
  Job* handed = job.release();
  CWinThread* thread = AfxBeginThread(worker, handed);
  if (!thread) {
    WriteLog(1, u"CHttpDownloadTask: no worker thread could be started");
    // Sent on the caller's own thread, so the window can get the failure before StartGet or
    // StartPost returns.
    Finish(*handed, false);
    delete handed;
  }
  return thread;
}

}  // namespace

void CHttpDownloadTask::StartGet(const CString& urlText, const CString& path, HWND window, LPARAM tagValue) {
  url = urlText;
  filePath = path;
  targetWindow = window;
  tag = tagValue;
  auto job = std::make_unique<Job>();
  job->url = CStringToStdString(url);
  job->filePath = filePath;
  job->window = window;
  job->tag = tagValue;
  // A second start does not stop the first: `thread` then names the newer worker, and both report
  // with the tag they were given.
  thread = Start(&GetWorker, std::move(job));
}

void CHttpDownloadTask::StartPost(const CString& urlText, const CString& path, HWND window, int post,
                                  LPARAM tagValue) {
  url = urlText;
  filePath = path;
  targetWindow = window;
  postFlag = post;
  tag = tagValue;
  auto job = std::make_unique<Job>();
  job->url = CStringToStdString(url);
  job->filePath = filePath;
  job->window = window;
  job->tag = tagValue;
  job->post = post != 0;
  thread = Start(&PostWorker, std::move(job));
}
