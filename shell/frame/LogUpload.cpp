/*
 * Gathers the recent daily logs, packs them into one archive and posts it, with at most one upload
 * running at a time. CMainFrame::UploadLogs fills a job, and StartLogUpload takes the running flag
 * and passes a copy to a worker. The worker packs and posts through RunLogUpload, and
 * OnUploadReply judges the answer while it arrives. The flag is given back when the worker is
 * done.
 */
#include "shell/frame/LogUpload.h"

#include <atomic>
#include <ctime>
#include <memory>

#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/HttpClient.h"
#include "core/Log.h"
#include "login/websvc/Logic.h"
#include "platform/win/Clock.h"
#include "platform/win/CodePage.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/WinThread.h"
#include "shell/frame/LogArchive.h"
#include "shell/frame/MainFrame.h"

namespace {

// Compared byte for byte, so a reply with a space after the colon does not match.
constexpr char kSuccessMarker[] = "\"code\":\"0\"";
constexpr int kMaxLogDays = 10;
std::atomic<bool> g_uploadRunning{false};

CString Ansi(const std::string& text) { return CString(GbkToWide(text)); }

UINT UploadWorker(LPVOID param) {
  // The worker owns the job from here and frees it on return.
  std::unique_ptr<LogUploadJob> job(static_cast<LogUploadJob*>(param));
  RunLogUpload(*job);
  g_uploadRunning = false;
  return 0;
}

}  // namespace

std::vector<CString> ChooseLogFiles(const CString& programFolder, std::int64_t nowUtcMs) {
  std::vector<CString> names;
  const __time64_t now = __time64_t(nowUtcMs / 1000);
  for (int d = 0;; ++d) {
    const __time64_t when = now - __time64_t(d) * 86400;
    std::tm local{};
    // A day that cannot be converted adds no names but still counts towards the ten.
    if (_localtime64_s(&local, &when) == 0) {
      const CString day = FormatString(u"log/%d-%d-%d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
      for (const char16_t* suffix : {u".txt", u"_con.txt"}) {
        const CString name = day + suffix;
        if (_waccess(programFolder + name, 0) == 0) names.push_back(name);
      }
    }
    // Tested after a whole day, so a day's two files stay together. With two files a day the list
    // goes 2, 4 and stops; from 3 names one more day can bring it to 5, the most possible.
    if (!(names.size() <= 3 && d < kMaxLogDays - 1)) break;
  }
  return names;
}

std::size_t OnUploadReply(char* data, std::size_t size, std::size_t count, void* user) {
  auto* reply = static_cast<UploadReply*>(user);
  const std::size_t n = size * count;
  // Any return other than the size of the piece makes libcurl end the transfer. With 65000 bytes
  // held, a piece of 600 would pass 65536 and is refused.
  if (reply->text.size() + n > UploadReply::kMaxReply) return 0;
  reply->text.append(data, n);
  // The marker may be split across two pieces: the whole reply so far is searched.
  if (!reply->accepted && reply->text.find(kSuccessMarker) != std::string::npos) {
    // Set once, so later pieces neither search again nor repeat the deletion.
    reply->accepted = true;
    DeleteFileW(CString::FromUtf8(reply->archivePath));
  }
  WriteLog(2, u"******************************  strRet = %s", Ansi(reply->text).Left(kLogExcerptChars));
  return n;
}

int PostLogArchive(UploadReply& reply, const std::string& archivePath, const std::string& url,
                   const std::string& phone, const std::string& appVerCode) {
  // Must be set before the transfer starts, because OnUploadReply needs it during the post.
  reply.archivePath = archivePath;
  const std::vector<HttpFormPart> form = {
      {"companyId", "1", "", ""},
      {"phonePrefix", "86", "", ""},
      {"phone", phone, "", ""},
      {"deviceType", "ploqglobal", "", ""},
      {"platform", "1", "", ""},
      {"appVerCode", appVerCode, "", ""},
      {"file", "", archivePath, "log.zip"},
  };
  const std::vector<std::string> headers = {"Content-Type:multipart/form-data", "Connection:keep-alive"};
  const int ret = CHttpClient::GetInstance()->PostForm(url.c_str(), headers, form, &OnUploadReply, &reply);
  WriteLog(2, u"******************************  ret = %d, url = %s, des = %s, phone = %s", ret, Ansi(url),
           CString::FromUtf8(archivePath), Ansi(phone));
  return ret;
}

void RunLogUpload(const LogUploadJob& job) {
  const std::vector<CString> names = ChooseLogFiles(job.programFolder, job.nowUtcMs);
  const std::string archive = ResolvePath(job.programFolder + u"log/log.zip");
  if (!names.empty()) {
    std::vector<LogArchiveFile> files;
    // The folder is cut from the name inside the archive: "log/2024-3-5.txt" is stored as
    // "2024-3-5.txt".
    for (const CString& name : names)
      files.push_back({ResolvePath(job.programFolder + name), name.Mid(name.ReverseFind(u'/') + 1).ToUtf8()});
    std::string error;
    if (!AddFilesToArchive(archive, files, &error))
      WriteLog(1, u"ERR: log upload: the archive was not written: %S", error.c_str());
  }
  UploadReply reply;
  PostLogArchive(reply, archive, job.url, job.phone, job.appVerCode);
}

bool StartLogUpload(const LogUploadJob& job) {
  // Test and set are one atomic step, so two requests at once cannot both go on.
  if (g_uploadRunning.exchange(true)) {
    WriteLog(1, u"Log upload: an upload is still running; this request is ignored");
    return false;
  }
  // The worker gets its own copy on the heap, since the caller's job may be gone before the thread
  // reads it.
  if (!AfxBeginThread(&UploadWorker, new LogUploadJob(job))) {
    // No worker will clear the flag in this case; left set, it would block every later upload.
    g_uploadRunning = false;
    WriteLog(1, u"ERR: log upload: no worker thread could be started");
    return false;
  }
  return true;
}

bool IsLogUploadRunning() { return g_uploadRunning; }

void CMainFrame::UploadLogs() {
  LogUploadJob job;
  job.programFolder = GetProgramFolder();
  // Read once here, so the days are counted back from the moment of the request.
  job.nowUtcMs = vclock::NowUtcMs();
  job.url = WideToGbk((ReadClientIniString(u"log", u"Url", u"") + u"/public/app/uploadLog").Str());
  job.phone = WideToGbk(Logic::GetInstance()->GetMobilePhone().Str());
  job.appVerCode = WideToGbk(CConfig::GetInstance()->GetAppVerCode().Str());
  StartLogUpload(job);
}
