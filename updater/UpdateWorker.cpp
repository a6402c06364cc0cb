#include "updater/UpdateWorker.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/win/CodePage.h"
#include "updater/UnzipToFolder.h"
#include "updater/UpdateApp.h"

namespace update_worker {

std::mutex g_lock;
HWND g_window = nullptr;
PackageJobServices& Services() {
  static auto* s = new PackageJobServices;
  return *s;
}

constexpr const char16_t* kRetryNote = u"\n继续尝试下一个升级地址";      // after a size query or package 2
constexpr const char16_t* kRetryNoteFirst = u"\n继续尝试下一个升级地址.";  // after package 1
// A failed extraction in the dialog's language, with its cause: a full or unwritable temporary
// folder by its error number, anything else a damaged package.
CString ExtractFailedText(int error) {
  const bool fileSystem = error == ENOSPC || error == EDQUOT || error == EROFS || error == EACCES || error == EPERM;
  return LoadUpdateText(kTextExtractFailed) +
         (fileSystem ? UpdateFailureCause(error) : LoadUpdateText(kTextCausePackageDamaged));
}

PackageDownloadOptions OptionsWith(const std::atomic<bool>* cancel) {
  PackageDownloadOptions o;
  o.cancel = cancel;
  return o;
}

// The services, with the program's own where none was given.
PackageJobServices Resolved() {
  PackageJobServices s;
  {
    std::lock_guard guard(g_lock);
    s = Services();
  }
  if (!s.querySize)
    s.querySize = [](const CString& url, int* error, const std::atomic<bool>* cancel) {
      return QueryPackageSize(url, error, OptionsWith(cancel));
    };
  if (!s.download)
    s.download = [](const CString& url, const CString& file, const DownloadProgressFn& progress, int total,
                    int offset, const std::atomic<bool>* cancel, int* error) {
      CPackageDownloader downloader(OptionsWith(cancel));  // a fresh one for each address
      const BOOL ok = downloader.Download(url, file, progress, total, offset);
      *error = downloader.m_nError;
      return ok;
    };
  if (!s.unzip) s.unzip = [](const CString& archive, const CString& folder) { return UnzipToFolder(archive, folder); };
  if (!s.install)
    s.install = [](CString& result) {
      if (CUpdateApp* app = GetUpdateApp()) app->RunStep(result, 2);
      else result = u"Failed to copy file";
    };
  return s;
}

CString DownloadError(int code) {
  // Text 105 by its own id whatever the language.
  CString text;
  text.Format(LoadUpdateTextIn(105, 0), code);
  return text;
}

// The files and the folder of one run, removed however it ends; each is listed in the running
// copy as it is made, so that what a killed run leaves is found by the next run.
struct RunFiles {
  std::vector<std::string> files;
  std::string folder;
  ~RunFiles() {
    ForgetRunFiles();  // first: a name listed after its file went could be another run's later
    for (const std::string& f : files) {
      ::unlink(f.c_str());
      ::unlink((f + ".part").c_str());
    }
    if (!folder.empty()) VandrelRemoveTree(folder);
  }
  // A new empty file "<tmp><prefix>XXXXXX"; empty when none could be made.
  std::string MakeFile(const char* prefix) {
    std::string name = (GetUpdaterTempDirectory() + CString::FromUtf8(prefix) + u"XXXXXX").ToUtf8();
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return std::string();
    ::close(fd);
    RecordRunFile(name);
    files.push_back(name);
    return name;
  }
};

}  // namespace update_worker

HWND GetUpdateDialogWindow() {
  std::lock_guard guard(update_worker::g_lock);
  return update_worker::g_window;
}

void SetUpdateDialogWindow(HWND window) {
  std::lock_guard guard(update_worker::g_lock);
  update_worker::g_window = window;
}

void PostDownloadProgress(int total, int done) {
  if (HWND window = GetUpdateDialogWindow()) PostMessage(window, WM_UPDATE_PROGRESS, WPARAM(unsigned(total)), LPARAM(done));
}

void SetPackageJobServices(PackageJobServices services) {
  std::lock_guard guard(update_worker::g_lock);
  update_worker::Services() = std::move(services);
}

void CWorkThread::report() {
  ReportStatus();
  if (HWND window = GetUpdateDialogWindow()) PostMessage(window, WM_UPDATE_WORKER_ENDED, 0, 0);
}

void CWorkThread::ReportStatus() {
  HWND window = GetUpdateDialogWindow();
  if (!window || !IsWindow(window)) return;
  const WPARAM flags = (WPARAM(m_bRun == 0) << 16) | WPARAM(m_bFailed != 0);
  SendMessage(window, WM_UPDATE_STATUS, flags, LPARAM(m_strReport.GetString()));
}

CInnerThread::CInnerThread(int mode, BYTE run) : CWorkThread(run), m_nMode(mode) {
  m_mapModes[1] = &CInnerThread::DownloadAndInstall;
}

bool CInnerThread::Run(int argument) {
  const auto it = m_mapModes.find(m_nMode);
  return it != m_mapModes.end() && (this->*(it->second))(argument);
}

bool CInnerThread::DownloadAndInstall(int) {
  using namespace update_worker;
  if (!m_bRun) return false;
  CUpdateApp* app = GetUpdateApp();
  const std::atomic<bool>* cancel = app ? &app->m_bCancel : nullptr;
  const auto cancelled = [cancel] { return cancel && cancel->load(); };
  const PackageJobServices services = Resolved();
  const auto send = [](UINT message, WPARAM wParam, LPARAM lParam) {
    if (HWND window = GetUpdateDialogWindow()) SendMessage(window, message, wParam, lParam);
  };
  const auto fail = [&](const CString& text) {
    m_bFailed = 1;
    m_strReport = text;
    send(WM_UPDATE_FAILED, 0, 0);
    return false;
  };
  const auto stop = [&] {
    m_bCancelled = true;
    m_strReport = LoadUpdateText(kTextInstallCancelled);
    return false;
  };
  std::vector<CString> packageUrls, companyUrls;
  if (app) {
    for (const std::string& u : app->m_lstPackageUrls) packageUrls.emplace_back(GbkToWide(u));
    for (const std::string& u : app->m_lstCompanyPackageUrls) companyUrls.emplace_back(GbkToWide(u));
  }
  const bool twoPackages = !companyUrls.empty();
  int total = -1;
  int size1 = 0;

  RunFiles run;  // every temporary file and folder of this run goes when it ends
  const std::string file1 = run.MakeFile("upd");
  const std::string file2 = twoPackages ? run.MakeFile("updRS") : std::string();
  if (file1.empty() || (twoPackages && file2.empty())) return fail(LoadUpdateText(113));

  if (twoPackages) {
    // The sizes first, so that progress runs over both packages as one.
    const auto sizeOf = [&](const std::vector<CString>& urls, int* size) {
      for (const CString& url : urls) {
        int error = 0;
        const int n = services.querySize(url, &error, cancel);
        if (n > 0) return *size = n, true;
        if (cancelled()) return false;
        m_strReport = DownloadError(error) + kRetryNote;
      }
      return false;
    };
    int size2 = 0;
    if (!sizeOf(packageUrls, &size1) || !sizeOf(companyUrls, &size2))
      return cancelled() ? stop() : fail(LoadUpdateText(113));
    total = size1 + size2;
  }

  const DownloadProgressFn progress = [](int t, int done) { PostDownloadProgress(t, done); };
  const auto fetch = [&](const std::vector<CString>& urls, const std::string& file, int offset, const char16_t* note) {
    for (const CString& url : urls) {
      int error = 0;
      if (services.download(url, CString::FromUtf8(file), progress, total, offset, cancel, &error)) return true;
      if (cancelled()) return false;
      m_strReport = DownloadError(error) + note;
    }
    return false;
  };
  if (!fetch(packageUrls, file1, 0, kRetryNoteFirst)) return cancelled() ? stop() : fail(LoadUpdateText(113));
  if (twoPackages && !fetch(companyUrls, file2, size1, kRetryNote))
    return cancelled() ? stop() : fail(LoadUpdateText(113));
  const CString downloaded = LoadUpdateText(107);
  send(WM_UPDATE_STATUS, 0, LPARAM(downloaded.GetString()));

  VandrelPause(1000);
  if (cancelled()) return stop();
  std::string folder = (GetUpdaterTempDirectory() + u"ucupdateXXXXXX").ToUtf8();
  if (!::mkdtemp(folder.data())) return fail(ExtractFailedText(errno));
  RecordRunFile(folder);
  run.folder = folder;
  g_strSourceFolder = CString::FromUtf8(folder);
  // Every archive is checked whole (structure, names, CRCs) by the reader; whatever it raises is a
  // failed extraction, and nothing is installed.
  int extractError = 0;
  const auto extract = [&](const std::string& archive) {
    errno = 0;
    try {
      if (services.unzip(CString::FromUtf8(archive), g_strSourceFolder) != FALSE) return true;
      extractError = errno;
    } catch (...) {
    }
    return false;
  };
  if (!extract(file1) || (twoPackages && !extract(file2))) return fail(ExtractFailedText(extractError));
  if (cancelled()) return stop();

  CString result;
  services.install(result);
  if (cancelled() && result == LoadUpdateText(kTextInstallCancelled)) return stop();
  if (!result.IsEmpty()) return fail(result);
  m_strReport = LoadUpdateText(108);
  if (HWND window = GetUpdateDialogWindow()) PostMessage(window, WM_UPDATE_FINISHED, 0, 0);
  return false;
}
