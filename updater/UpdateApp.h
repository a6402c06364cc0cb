// The Update program's start-up. One executable runs as three processes:
// - the first stage ("-first", started by the terminal from the program folder) copies the
//   updater into a fresh temporary folder and starts the copy;
// - the second stage (the copy) shows the update dialog, then starts the program folder's
//   updater with "-clean";
// - the clean stage removes the temporary copy, and only a temporary copy a first stage made.
// Every stage runs inside InitInstance, which returns FALSE so that the process ends afterwards.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/String.h"
#include "platform/win/qt/WinApp.h"

class CDlgUpdate;

// The file names of the two programs and what the first stage copies (relative to the program
// folder, in this order). A missing file stops the first stage.
inline constexpr const char16_t* kUpdaterProgramName = u"update";
inline constexpr const char16_t* kMainProgramName = u"vrm2";
inline constexpr const char16_t* kUpdaterCopyList[] = {u"update", u"config/zksvr.ini", u"updateInfo.html"};
// The temporary copy's folder is "<temporary directory>/uc_update_tq_XXXXXX/" and holds this
// marker, which the clean stage requires before it deletes anything.
inline constexpr const char* kTempCopyPrefix = "uc_update_tq_";
inline constexpr const char* kTempCopyMarker = ".vrm2-update-copy";

// The package job's files of one run (downloads and the extraction folder, all in the temporary
// directory) are listed, as they are made, in "<temporary copy>/.vrm2-run-files"; the run empties
// the list before it removes them. A run killed before its end leaves them listed, and the next
// first stage removes the copy and what its list names (RemoveStaleUpdaterFiles).
inline constexpr const char* kRunFilesList = ".vrm2-run-files";
// Adds `path` to the list of the running copy (g_strModuleFolder); forgets the whole list.
void RecordRunFile(const std::string& path);
void ForgetRunFiles();
// Removes every temporary copy of an earlier run that no running process runs from, with the
// files its list names. Only names the job makes, directly in the temporary directory and this
// user's, are removed (a hostile list names nothing else); a copy in use is left whole.
void RemoveStaleUpdaterFiles();

// --- process-wide values (set by the start-up; see each)
extern int g_nLanguage;              // 0 simplified Chinese, 1 traditional Chinese, 2 English
extern CString g_strModuleFolder;    // the folder Update works from, ending in "/"
extern CString g_strTempFolder;      // the first stage's temporary copy, ending in "/"
extern CString g_strDesFolder;       // the program folder to update, without a trailing "/"
extern CString g_strCompany;         // -cmy:
extern CString g_strUrl;             // -url:
extern CString g_strComment;         // -comment: ("平台功能优化" once the notes page is prepared)
extern CString g_strVersion;         // -version:
extern CString g_strRestartExe;      // -restart_exe:, kMainProgramName when missing
extern CString g_strSourceFolder;    // the extracted package (set by the package job)
extern CDlgUpdate* g_pUpdateDlg;     // the update dialog while it exists

// The parsed command line. Arguments come as the framework hands them over: a leading "-" or "/"
// removed and `flag` set.
class CMyCommandLineInfo : public CCommandLineInfo {
 public:
  void ParseParam(const WCHAR* param, BOOL flag, BOOL last) override;
  // Whether `param` (without its "-" or "/") names one of Update's switches.
  static bool IsSwitch(const CString& param);

  CString m_strFileName;  // the first plain parameter
  CString m_strDes;
  CString m_strCompany;
  CString m_strUrl;
  CString m_strComment;
  CString m_strVersion;
  CString m_strRestartExe;
  int m_nLanguage = 0;
  int m_bFirst = 0;
  int m_bClean = 0;

 private:
  bool m_bHaveFileName = false;
};

// Hands `args` to `info` as the framework does, with one difference for this system's paths: an
// argument beginning with "/" is a switch only when it names one of Update's switches, otherwise
// it is a plain parameter (an absolute path) and keeps its "/".
void ParseUpdaterArguments(const std::vector<CString>& args, CMyCommandLineInfo& info);

// Texts of the updater's own beyond the table's: an installation that was cancelled, a terminal
// that could not be ended, and the wait after a cancel.
inline constexpr UINT kTextInstallCancelled = 171;
inline constexpr UINT kTextProgramStillRunning = 172;
// The dialog's status while a cancelled job winds down.
inline constexpr UINT kTextCancelWait = 173;
// The box of a start without an update address or version; the notes page's text for an update
// that came without a comment.
inline constexpr UINT kTextParameterError = 174;
inline constexpr UINT kTextDefaultNotes = 175;
// Boxes of a failed start or self-copy: "%s" a program; "(%d)" the system's error number then
// "%s" a file; "%s" a folder.
inline constexpr UINT kTextStartFailed = 176;
inline constexpr UINT kTextCreateFailed = 177;
inline constexpr UINT kTextCreateFolderFailed = 178;
inline constexpr UINT kTextCopyFailed = 179;

// The failure texts that name their cause: the installation could not write the program folder,
// the package could not be extracted, the running programs could not be listed; and the causes.
inline constexpr UINT kTextWriteFolderFailed = 180;  // "%s", the program folder
inline constexpr UINT kTextExtractFailed = 181;
inline constexpr UINT kTextCannotListPrograms = 182;
inline constexpr UINT kTextCauseDiskFull = 183;
inline constexpr UINT kTextCauseReadOnly = 184;
inline constexpr UINT kTextCauseNoPermission = 185;
inline constexpr UINT kTextCauseCrossDevice = 186;
inline constexpr UINT kTextCauseDiskError = 187;  // "%d", the system's error number
inline constexpr UINT kTextCausePackageDamaged = 188;

// The cause of a failed file operation in the dialog's language, by the system's error number
// (disk full, read-only folder, no permission, another disk; any other as a disk error with its
// number). `fallback` names the cause of an error number 0.
CString UpdateFailureCause(int error, UINT fallback = kTextCauseDiskError);

// The text of string-table entry `id` in the language g_nLanguage ("" for another language or a
// missing entry).
CString LoadUpdateText(UINT id);
// The same for an explicit language.
CString LoadUpdateTextIn(UINT id, int language);

// The update dialog as the second stage runs it: made, run modally, answered.
class IUpdateDialog {
 public:
  virtual ~IUpdateDialog() = default;
  virtual INT_PTR DoModal() = 0;
};
class CUpdateApp;
using UpdateDialogFactory = std::function<std::unique_ptr<IUpdateDialog>(CUpdateApp& app)>;
// Replaces the dialog (an empty function restores the program's own).
void SetUpdateDialogFactory(UpdateDialogFactory factory);

// The folder a stage works from, ending in "/": the first stage's is the program folder
// (GetProgramFolder: what it copies from and what it passes on), the second and clean stages' the
// folder of their own executable. Tests that run a stage in process replace it.
using ModuleFolderService = std::function<CString(bool firstStage)>;
void SetModuleFolderService(ModuleFolderService service);
CString GetUpdaterModuleFolder(bool firstStage);

// The temporary directory (TMPDIR, else /tmp), ending in "/".
CString GetUpdaterTempDirectory();

// Whether the clean stage may delete `folder`: a real folder (no link) directly below the
// temporary directory, named kTempCopyPrefix..., holding the marker, and neither the running
// program's folder nor an ancestor of it. On refusal `why` says what failed.
bool IsUpdaterTempCopy(const CString& folder, CString* why);

class CUpdateApp : public CWinApp {
 public:
  CUpdateApp();
  ~CUpdateApp() override;

  // The whole run of one stage; always FALSE (the process ends afterwards).
  BOOL InitInstance() override;
  int ExitInstance() override;

  // Writes the version notes page into the module folder when it is missing; returns its path.
  CString PrepareNotesPage();

  // Step 2: the installation (its failure text into `result`, empty on success); step 3: the
  // restart of the terminal; any other step does nothing. `result` is emptied first.
  void RunStep(CString& result, int step);
  // Ends the terminal of the program folder, installs g_strSourceFolder over g_strDesFolder.
  void InstallPackage(CString& result);
  // Starts g_strDesFolder/g_strRestartExe without arguments; a start that fails is shown.
  void RestartMainProgram();
  // The end of the second stage's dialog (Cancel, close, or leaving it after a failure): the old
  // terminal started again unless a file of the program folder changed or it was restarted already.
  void RestartUnchangedProgram();

  // Set to stop the running package job (the dialog's cancel); the installation rolls back.
  std::atomic<bool> m_bCancel{false};
  // A file of the program folder changed (an installation, or one that could not be undone whole);
  // the terminal was started again. When the second stage ends with neither, it starts the old
  // terminal again: the terminal ended itself for the update.
  bool m_bFolderChanged = false;
  bool m_bRestarted = false;

  std::string m_strUpdateText;                    // GBK
  std::list<std::string> m_lstPackageUrls;        // GBK
  std::list<std::string> m_lstCompanyPackageUrls; // GBK

 private:
  void RunFirstStage(const CMyCommandLineInfo& info);
  void RunSecondStage(const CMyCommandLineInfo& info);
  void RunCleanStage(const CMyCommandLineInfo& info);
};

// The running application object of the updater, null when none exists.
CUpdateApp* GetUpdateApp();

namespace updater {
// The version notes page as the updater writes it (UTF-8, CR LF, 77 lines); the version is
// HTML-escaped, the comment is HTML as it stands. A file that cannot be written is not written.
void WriteVersionNotesPage(const CString& path, const CString& version, const CString& comment);
}  // namespace updater
