// The update dialog's worker and the package job it runs: fetch the package (and a second,
// company package when one is configured), extract it into a fresh folder, install it, and tell
// the dialog how it ended. The job reaches the dialog only through its window messages.
#pragma once

#include <atomic>
#include <functional>
#include <map>

#include "platform/vandrel/Vandrel.h"
#include "platform/win/String.h"
#include "platform/win/WinMessages.h"
#include "updater/PackageDownloader.h"

// The update dialog's messages.
enum UpdaterMessages : UINT {
  WM_UPDATE_STATUS = 1516,    // sent; low word of wParam: show in every state; lParam: the text (const WCHAR*)
  WM_UPDATE_FINISHED = 1518,  // posted
  WM_UPDATE_FAILED = 1519,    // sent
  WM_UPDATE_PROGRESS = 1525,  // posted; wParam: total (unsigned), lParam: done
  WM_UPDATE_START = 1526,
  WM_UPDATE_RESTART = 1527,
  WM_UPDATE_CANCEL = 1528,
  WM_UPDATE_RETRY = 1529,
  WM_UPDATE_WORKER_ENDED = 1530,  // posted by a worker after its final report
};

// The window of the update dialog while it exists (null otherwise): the job's messages go there.
HWND GetUpdateDialogWindow();
void SetUpdateDialogWindow(HWND window);
// Posts 1525 with (total, done) to the dialog's window when there is one: the download's progress.
void PostDownloadProgress(int total, int done);

// What the job fetches, extracts and installs through. Empty members are the program's own:
// QueryPackageSize, CPackageDownloader, UnzipToFolder (which may throw) and the installation step.
struct PackageJobServices {
  std::function<int(const CString& url, int* error, const std::atomic<bool>* cancel)> querySize;
  std::function<BOOL(const CString& url, const CString& file, const DownloadProgressFn& progress, int total,
                     int offset, const std::atomic<bool>* cancel, int* error)>
      download;
  std::function<BOOL(const CString& archive, const CString& folder)> unzip;
  std::function<void(CString& result)> install;
};
// Replaces the services (tests); a default-made value restores the program's own.
void SetPackageJobServices(PackageJobServices services);

// A unit of the dialog's work on a thread of its own; its report sends the outcome to the dialog.
class CWorkThread : public ucThread {
 public:
  explicit CWorkThread(BYTE run) : m_bRun(run) {}
  // The final report, then the word that no worker runs any more.
  void report() override;
  // Sends 1516 with wParam ((!m_bRun) << 16) | (m_bFailed != 0) and the report text, when the
  // dialog's window exists.
  void ReportStatus();

  CString m_strReport;
  BYTE m_bRun = 0;
  BYTE m_bFailed = 0;
  bool m_bCancelled = false;  // the job stopped at the user's cancel
};

class CInnerThread : public CWorkThread {
 public:
  // Mode 1 is the package job.
  CInnerThread(int mode, BYTE run);
  bool run() override { return Run(0); }
  // The work of m_nMode; false when the mode has none.
  bool Run(int argument);
  // The package job (mode 1): always false.
  bool DownloadAndInstall(int argument);

  int m_nMode = 0;
  std::map<int, bool (CInnerThread::*)(int)> m_mapModes;
};
