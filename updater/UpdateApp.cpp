/*
 * Carries out an update as up to three processes in turn, which InitInstance picks by the command
 * line. The first stage copies the updater into a fresh temporary folder and starts that copy; the
 * second stage, running from the copy, shows the dialog and can replace the program folder's
 * files; the clean stage, started from the program folder, removes the copy. The processes hand
 * state on through command-line switches and through files in the copy: a locked marker and a list
 * of the run's files. Within one process the g_ globals hold it, and they must be filled before
 * the dialog runs.
 */
#include "updater/UpdateApp.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <algorithm>
#include <cctype>
#include <sstream>

#include "platform/vandrel/Vandrel.h"
#include "platform/win/CodePage.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/ProcessList.h"
#include "platform/win/Process.h"
#include "platform/win/qt/MessageBox.h"
#include "platform/win/qt/ToolkitLanguage.h"
#include "updater/DlgUpdate.h"
#include "updater/InstallStep.h"

// State of the run, reset by the CUpdateApp constructor. g_strModuleFolder and g_strTempFolder are
// joined to names directly and so need their trailing slash, while g_strDesFolder loses its slash
// in RunSecondStage and is joined with "/".
int g_nLanguage = 0;
CString g_strModuleFolder;
CString g_strTempFolder;
CString g_strDesFolder;
CString g_strCompany;
CString g_strUrl;
CString g_strComment;
CString g_strVersion;
CString g_strRestartExe;
CString g_strSourceFolder;
CDlgUpdate* g_pUpdateDlg = nullptr;

namespace update_app {

constexpr const char* kMarkerText = "temporary copy of the VRM2 updater\n";

// Guards the two replaceable functions below. Users copy the function under the lock and call it
// after release, so a callback may call a setter without deadlock.
std::mutex g_lock;
CUpdateApp* g_app = nullptr;

// Created on first use and never destroyed, so neither static initialization order nor exit can
// leave a caller with a dead object.
UpdateDialogFactory& DialogFactory() {
  static auto* f = new UpdateDialogFactory;
  return *f;
}
ModuleFolderService& FolderService() {
  static auto* s = new ModuleFolderService;
  return *s;
}


void ShowMessage(const CString& text) { AfxMessageBox(text, MB_OK | MB_ICONERROR); }

// Calls one of the built-in script library's folder and process functions; true when it reports
// success.
bool CallFolderFunction(const char* name, const std::vector<CString>& args) {
  std::vector<std::string> bytes;
  // The script functions receive byte strings, so wide text is converted to GBK first.
  for (const CString& a : args) bytes.push_back(WideToGbk(a.Str()));
  ScriptValue result;
  const bool called = CallScriptFunction(&result, name, bytes);
  // The result is read before it is destroyed, and a call that did not go through counts as
  // failure whatever the result holds.
  const bool ok = called && ScriptValueInt(result) == 1;
  DestroyScriptValue(&result);
  return ok;
}

// Copies `from` (a link is followed) to `to` with the source's mode bits; errno on failure.
bool CopyKeepingMode(const std::string& from, const std::string& to, int* error) {
  const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return *error = errno, false;
  struct stat st;
  if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    *error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(in);
    return false;
  }
  // A newly created copy starts as 0600, so other users can't open it half written; the source's
  // mode comes only after all data is in, through fchmod, which the umask doesn't reduce.
  const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (out < 0) {
    *error = errno;
    close(in);
    return false;
  }
  char buffer[65536];
  bool ok = true;
  for (;;) {
    const ssize_t n = read(in, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      // A short write is continued from where it stopped; only a full block leads to the next
      // read.
      const ssize_t w = write(out, buffer + done, std::size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  if (ok && fchmod(out, st.st_mode & 07777) != 0) ok = false;
  // A write that returns 0 need not set errno, so EIO stands in when errno is zero and a failure
  // never reports 0.
  if (!ok) *error = errno ? errno : EIO;
  close(in);
  // Closing can reveal a delayed write error. It counts only when nothing failed earlier, so the
  // first cause is the one reported.
  if (close(out) != 0 && ok) ok = false, *error = errno;
  return ok;
}

// Resolves links and ".." components; an empty result means the path could not be resolved.
std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The root "/" is kept, so a non-empty path never becomes empty.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

CString ExecutableFolder() {
  const CString exe = GetExecutablePath();
  const int slash = exe.ReverseFind(u'/');
  // The slash stays in the result, so "/opt/a/update" gives "/opt/a/" and names can be appended
  // directly.
  return slash < 0 ? CString(u"./") : exe.Left(slash + 1);
}

// A descriptor closed with its holder (and with it any lock taken on it).
struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) close(fd);
  }
};

// A leading and then a trailing double quote removed, for texts longer than two characters.
CString Unquoted(CString text) {
  // Each quote is removed on its own, so a text with only one of them loses that one. A bare pair
  // of quotes is two characters long and stays as it is.
  if (text.GetLength() > 2) {
    if (text[0] == u'"') text = text.Mid(1);
    if (!text.IsEmpty() && text[text.GetLength() - 1] == u'"') text = text.Left(text.GetLength() - 1);
  }
  return text;
}

}  // namespace update_app

// --- command line

bool CMyCommandLineInfo::IsSwitch(const CString& param) {
  // These two must match whole, while the switches below match by prefix because their value
  // follows the colon. Case is ignored in both.
  if (param.CompareNoCase(u"first") == 0 || param.CompareNoCase(u"clean") == 0) return true;
  for (const char16_t* prefix : {u"des:", u"restart_exe:", u"cmy:", u"lang:", u"version:", u"url:", u"comment:"}) {
    const int n = CString(prefix).GetLength();
    if (param.GetLength() >= n && param.Left(n).CompareNoCase(prefix) == 0) return true;
  }
  return false;
}

void CMyCommandLineInfo::ParseParam(const WCHAR* param, BOOL flag, BOOL) {
  const CString p(param);
  if (!flag) {
    // Only the first plain argument is kept; later ones are dropped without a message, as are
    // unknown switches further down.
    if (!m_bHaveFileName) m_strFileName = p, m_bHaveFileName = true;
    return;
  }
  if (p.CompareNoCase(u"first") == 0) {
    m_bFirst = 1;
    return;
  }
  if (p.CompareNoCase(u"clean") == 0) {
    m_bClean = 1;
    return;
  }
  // Stores what follows the prefix with its case unchanged: "-DES:/Opt/A" puts "/Opt/A" in
  // m_strDes.
  const auto rest = [&p](const char16_t* prefix, CString* out) {
    const int n = CString(prefix).GetLength();
    if (p.GetLength() < n || p.Left(n).CompareNoCase(prefix) != 0) return false;
    *out = p.Mid(n);
    return true;
  };
  CString value;
  if (rest(u"des:", &m_strDes) || rest(u"restart_exe:", &m_strRestartExe) || rest(u"cmy:", &m_strCompany) ||
      rest(u"version:", &m_strVersion) || rest(u"url:", &m_strUrl) || rest(u"comment:", &m_strComment))
    return;
  if (rest(u"lang:", &value)) {
    // A decimal number as the C runtime reads it; only the three languages are kept.
    const long n = std::strtol(value.ToUtf8().c_str(), nullptr, 10);
    // "-lang:7" leaves the default in place, while text without digits reads as 0 and selects
    // language 0.
    if (n >= 0 && n <= 2) m_nLanguage = int(n);
  }
}

void ParseUpdaterArguments(const std::vector<CString>& args, CMyCommandLineInfo& info) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const CString& arg = args[i];
    // A leading "-" marks a switch in any case, but "/" does so only before a known name, since it
    // also begins absolute paths: "/first" is a switch, "/opt/a.zip" a file name.
    const bool flag =
        !arg.IsEmpty() && (arg[0] == u'-' || (arg[0] == u'/' && CMyCommandLineInfo::IsSwitch(arg.Mid(1))));
    info.ParseParam(flag ? arg.Mid(1) : arg, flag ? TRUE : FALSE, i + 1 == args.size() ? TRUE : FALSE);
  }
}

// --- seams

void SetUpdateDialogFactory(UpdateDialogFactory factory) {
  std::lock_guard guard(update_app::g_lock);
  update_app::DialogFactory() = std::move(factory);
}

void SetModuleFolderService(ModuleFolderService service) {
  std::lock_guard guard(update_app::g_lock);
  update_app::FolderService() = std::move(service);
}

CString GetUpdaterModuleFolder(bool firstStage) {
  ModuleFolderService service;
  {
    std::lock_guard guard(update_app::g_lock);
    service = update_app::FolderService();
  }
  // Without a replacement, the first stage works from the program folder and the second from the
  // folder of the running executable, which is the temporary copy.
  if (service) return service(firstStage);
  return firstStage ? GetProgramFolder() : update_app::ExecutableFolder();
}

CString GetUpdaterTempDirectory() {
  const char* env = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, which also keeps back() below from meeting an empty string.
  std::string dir = env && *env ? env : "/tmp";
  if (dir.back() != '/') dir += '/';
  return CString::FromUtf8(dir);
}

// Decides whether a folder may be removed with all it holds. RunCleanStage gets its path from the
// command line and RemoveStaleUpdaterFiles from a directory listing, so both ask here first, and
// one failed check is enough to refuse. `why` may be null.
bool IsUpdaterTempCopy(const CString& folder, CString* why) {
  using namespace update_app;
  const auto refuse = [why](const char16_t* reason) {
    if (why) *why = reason;
    return false;
  };
  // The slash has to go before the lstat below: with "link/" the system would follow the link and
  // report the folder behind it.
  const std::string path = WithoutTrailingSlash(folder.ToUtf8());
  if (path.empty() || path[0] != '/') return refuse(u"not an absolute path");
  if (path == "/") return refuse(u"the root folder");
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return refuse(u"it does not exist");
  if (S_ISLNK(st.st_mode)) return refuse(u"it is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return refuse(u"it is not a folder");
  const std::size_t slash = path.rfind('/');
  const std::string name = path.substr(slash + 1);
  // For "/name" the slash is at 0 and the parent is the root, not an empty string.
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  if (name.compare(0, std::string(kTempCopyPrefix).size(), kTempCopyPrefix) != 0)
    return refuse(u"it is not named as a temporary copy");
  const std::string tempDir = RealPath(WithoutTrailingSlash(GetUpdaterTempDirectory().ToUtf8()));
  // Both sides are resolved, so a temporary directory that is itself reached through a link still
  // matches.
  if (tempDir.empty() || RealPath(parent) != tempDir) return refuse(u"it is not in the temporary directory");
  struct stat marker;
  if (lstat((path + "/" + kTempCopyMarker).c_str(), &marker) != 0 || !S_ISREG(marker.st_mode))
    return refuse(u"it holds no mark of a temporary copy");
  const std::string real = RealPath(path);
  // A copy can't pass this check while it is the one running, which is why the clean stage is
  // started from the program folder.
  for (const CString& running : {GetUpdaterModuleFolder(false), ExecutableFolder(), GetProgramFolder()}) {
    const std::string protectedFolder = RealPath(WithoutTrailingSlash(running.ToUtf8()));
    if (protectedFolder.empty()) continue;
    // The added slash keeps the match to whole components: "/tmp/a1" covers "/tmp/a1/bin" but not
    // "/tmp/a12".
    if (protectedFolder == real || protectedFolder.compare(0, real.size() + 1, real + "/") == 0)
      return refuse(u"it holds the running program");
  }
  return true;
}

// --- the files of a run, and what killed runs left

namespace update_app {

// The running copy's list of its run's files.
std::string RunFilesListPath() { return (g_strModuleFolder + CString::FromUtf8(kRunFilesList)).ToUtf8(); }

// A name the package job gives: "upd" or "updRS" and six characters of mkstemp (with ".part"
// for a download under way), or "ucupdate" and six (the extraction folder).
bool IsRunFileName(const std::string& name, bool* folder) {
  const auto random6 = [](const std::string& s) {
    // isalnum is undefined for negative values other than EOF, hence the cast for bytes above 127.
    return s.size() == 6 && std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); });
  };
  *folder = name.rfind("ucupdate", 0) == 0;
  if (*folder) return random6(name.substr(8));
  std::string rest = name;
  // "updRSa1B2c3.part" becomes "updRSa1B2c3" here, and its last six characters then pass the test
  // for "updRS".
  if (rest.size() > 5 && rest.compare(rest.size() - 5, 5, ".part") == 0) rest.resize(rest.size() - 5);
  // A miss here isn't final: "updRSabcd" has only four characters after "updRS" but six after
  // "upd", and the next line accepts it.
  if (rest.rfind("updRS", 0) == 0 && random6(rest.substr(5))) return true;
  return rest.rfind("upd", 0) == 0 && random6(rest.substr(3));
}

// Removes `path` when it is a file (or, for the extraction, a folder) the job names, directly in
// the temporary directory `tempDir` (real path), this user's, not a link.
void RemoveListedRunFile(const std::string& path, const std::string& tempDir) {
  const std::size_t slash = path.rfind('/');
  if (path.empty() || path[0] != '/' || slash == std::string::npos) return;
  const std::string name = path.substr(slash + 1);
  bool folder = false;
  // For a file directly under the root the slash is at 0; taking at least one character makes the
  // parent "/" instead of an empty path.
  if (!IsRunFileName(name, &folder) || RealPath(path.substr(0, std::max<std::size_t>(slash, 1))) != tempDir) return;
  struct stat st;
  // The type must fit the name: a folder for the extraction name, a regular file for the others.
  // lstat looks at a link itself, and a link is neither.
  if (lstat(path.c_str(), &st) != 0 || st.st_uid != getuid() || (folder ? !S_ISDIR(st.st_mode) : !S_ISREG(st.st_mode)))
    return;
  VandrelRemoveTree(path);
}

}  // namespace update_app

// Appends one path per line to the list that RemoveStaleUpdaterFiles of a later run reads. The
// list is opened and closed on each call, so entries survive when this process is killed. Without
// a module folder nothing is recorded.
void RecordRunFile(const std::string& path) {
  if (g_strModuleFolder.IsEmpty()) return;
  const int fd = open(update_app::RunFilesListPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  const std::string line = path + "\n";
  const ssize_t written = write(fd, line.data(), line.size());
  (void)written;  // an unlisted file is only left behind, as before
  close(fd);
}

// With the list gone, a later sweep of this copy removes the copy alone.
void ForgetRunFiles() {
  if (!g_strModuleFolder.IsEmpty()) unlink(update_app::RunFilesListPath().c_str());
}

void RemoveStaleUpdaterFiles() {
  using namespace update_app;
  const std::string tempDir = RealPath(WithoutTrailingSlash(GetUpdaterTempDirectory().ToUtf8()));
  if (tempDir.empty()) return;
  DIR* dir = opendir(tempDir.c_str());
  if (!dir) return;
  // Names are collected first and folders removed later, so the directory doesn't change while
  // readdir walks it.
  std::vector<std::string> copies;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name.rfind(kTempCopyPrefix, 0) == 0) copies.push_back(tempDir + "/" + name);
  }
  closedir(dir);
  if (copies.empty()) return;
  // A copy is in use while a process runs from it (the second stage runs from its copy).
  std::vector<std::string> running;
  for (const RunningProcess& p : ListRunningProcesses()) running.push_back(p.exePath.ToUtf8());
  for (const std::string& copy : copies) {
    struct stat st;
    // Being named like a copy isn't enough: it must pass the checks of the clean stage and belong
    // to this user.
    if (!IsUpdaterTempCopy(CString::FromUtf8(copy), nullptr) || lstat(copy.c_str(), &st) != 0 || st.st_uid != getuid())
      continue;
    if (std::any_of(running.begin(), running.end(), [&](const std::string& exe) { return exe.rfind(copy + "/", 0) == 0; }))
      continue;
    // Its first stage is still filling it.
    const int marker = open((copy + "/" + kTempCopyMarker).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // RunFirstStage holds an exclusive lock on the marker while it fills the copy, so a failed
    // attempt means it is still at work. A marker that can't be opened counts the same, and the
    // copy is left alone. Closing the descriptor releases a lock gained here.
    const bool filling = marker < 0 || flock(marker, LOCK_EX | LOCK_NB) != 0;
    if (marker >= 0) close(marker);
    if (filling) continue;
    std::string listed;
    ReadNativeFile(copy + "/" + kRunFilesList, listed);
    std::istringstream list(listed);
    std::string line;
    // At most 64 lines are read, which bounds the work a damaged list can cause.
    for (int n = 0; n < 64 && std::getline(list, line); ++n) {
      RemoveListedRunFile(line, tempDir);
      // A download cut short may exist only under its ".part" name. For an extraction folder the
      // added suffix fails the name check, so this call does nothing.
      RemoveListedRunFile(line + ".part", tempDir);
    }
    OutputDebugStringW(u"removing the temporary copy of an earlier run: " + CString::FromUtf8(copy));
    // The copy goes last because it holds the list: if this run is killed earlier, the next one
    // can still find the remaining files.
    VandrelRemoveTree(copy);
  }
}

// --- the application

CUpdateApp* GetUpdateApp() { return update_app::g_app; }

// Set by the registrations of the updater's script host functions.
extern const bool g_bUpdaterScriptFunctionsRegistered;

CUpdateApp::CUpdateApp() : CWinApp(u"update") {
  update_app::g_app = this;
  // Read here so that the linker keeps the host functions, which register before main().
  if (!g_bUpdaterScriptFunctionsRegistered) OutputDebugStringW(u"the updater's script functions are missing\n");
  g_nLanguage = 0;
  g_strModuleFolder.Empty();
  g_strTempFolder.Empty();
  g_strDesFolder.Empty();
  g_strCompany.Empty();
  g_strUrl.Empty();
  g_strComment.Empty();
  g_strVersion.Empty();
  g_strRestartExe.Empty();
  g_strSourceFolder.Empty();
  g_pUpdateDlg = nullptr;
}

CUpdateApp::~CUpdateApp() {
  // Clears the pointer only when it still names this object, so a newer instance stays registered.
  if (update_app::g_app == this) update_app::g_app = nullptr;
}

// Does the whole job of the process and returns FALSE on each path, which in the MFC scheme means
// no main message loop follows.
BOOL CUpdateApp::InitInstance() {
  EnableControlContainer();
  // The script library is built in, so there is no library to load and no load to fail.
  const std::vector<CString>& args = AfxGetCommandLine();
  CMyCommandLineInfo info;
  ParseUpdaterArguments(args, info);
  g_nLanguage = info.m_nLanguage;
  // The boxes' buttons and the toolkit's other words in the terminal's language too.
  UseToolkitLanguage(g_nLanguage);
  if (args.empty()) {
    update_app::ShowMessage(LoadUpdateText(kTextParameterError));
    return FALSE;
  }
  if (info.m_bClean) {
    // No destination is passed to this stage, so recovery works on the program folder itself.
    RecoverInterruptedInstall(GetProgramFolder());
    RunCleanStage(info);
    return FALSE;
  }
  g_strTempFolder.Empty();
  // Must be set before the recovery below, which uses it in the first stage, and before the
  // run-file list, whose path is built from it.
  g_strModuleFolder = GetUpdaterModuleFolder(info.m_bFirst != 0);
  // An installation a killed updater left half done is undone (or finished) before anything else.
  RecoverInterruptedInstall(info.m_bFirst ? g_strModuleFolder : update_app::Unquoted(info.m_strDes));
  g_strRestartExe = info.m_strRestartExe.IsEmpty() ? CString(kMainProgramName) : info.m_strRestartExe;
  if (info.m_bFirst) RunFirstStage(info);
  else RunSecondStage(info);
  return FALSE;
}

int CUpdateApp::ExitInstance() { return CWinApp::ExitInstance(); }

// Fills a private copy of the updater and starts it with the same request. The copy exists so that
// the program folder, updater included, can be replaced while the updater runs from elsewhere.
void CUpdateApp::RunFirstStage(const CMyCommandLineInfo& info) {
  using namespace update_app;
  RemoveStaleUpdaterFiles();
  // A fresh folder only this user can enter, never a guessed name in a shared directory.
  std::string made = (GetUpdaterTempDirectory() + CString::FromUtf8(kTempCopyPrefix) + u"XXXXXX").ToUtf8();
  // mkdtemp writes the chosen name over the X characters in `made` and creates the folder with
  // mode 0700.
  if (!mkdtemp(made.data())) {
    const int error = errno;
    CString text, folder;
    folder.Format(LoadUpdateText(kTextCreateFolderFailed), CString::FromUtf8(made));
    text.Format(u"(%d)%s", error, folder);
    ShowMessage(text);
    return;
  }
  g_strTempFolder = CString::FromUtf8(made) + u"/";
  // Removes whatever g_strTempFolder names, so it may be used only after that has been set to the
  // new folder.
  const auto fail = [](const CString& text) {
    ShowMessage(text);
    CallFolderFunction("del_path", {g_strTempFolder});
  };
  // The mark first, so that whatever happens next the clean stage knows the folder as ours. It
  // stays locked while this stage fills the copy, so another run's first stage never takes the
  // copy for a stale one before its second stage runs from it.
  const OpenFile markerHeld{open((made + "/" + kTempCopyMarker).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)};
  const int marker = markerHeld.fd;
  {
    const std::string markerPath = made + "/" + kTempCopyMarker;
    const bool written = marker >= 0 && flock(marker, LOCK_EX) == 0 &&
                         write(marker, kMarkerText, std::strlen(kMarkerText)) == ssize_t(std::strlen(kMarkerText));
    // Saved at once, because building the message may change errno.
    const int error = errno;
    if (!written) {
      CString text;
      text.Format(LoadUpdateText(kTextCreateFailed), error, CString::FromUtf8(markerPath));
      return fail(text);
    }
  }
  if (!CallFolderFunction("create_dir", {g_strTempFolder + u"config/"})) {
    CString text;
    text.Format(LoadUpdateText(kTextCreateFolderFailed), g_strTempFolder + u"config/");
    return fail(text);
  }
  for (const char16_t* name : kUpdaterCopyList) {
    int error = 0;
    if (!CopyKeepingMode((g_strModuleFolder + name).ToUtf8(), (g_strTempFolder + name).ToUtf8(), &error)) {
      CString text;
      text.Format(LoadUpdateText(kTextCopyFailed), error, name);
      return fail(text);
    }
  }
  CString params;
  // The module folder of this stage is the program folder, and it travels on as -des, the place
  // the second stage installs into. The plain file name comes first, as ParseParam keeps the first
  // argument that is no switch.
  params.Format(u"%s -lang:%d -cmy:%s -version:%s -url:%s -comment:%s -restart_exe:\"%s\" -des:\"%s\"",
                info.m_strFileName, g_nLanguage, info.m_strCompany, info.m_strVersion, info.m_strUrl,
                info.m_strComment, g_strRestartExe, g_strModuleFolder);
  const CString program = g_strTempFolder + kUpdaterProgramName;
  if (!CallFolderFunction("exec", {program, params, u""})) {
    CString text;
    text.Format(LoadUpdateText(kTextStartFailed), program);
    fail(text);
  }
}

CString CUpdateApp::PrepareNotesPage() {
  const CString path = g_strModuleFolder + u"updateInfo.html";
  struct stat st;
  // A page already there is kept, and lstat makes even a dangling link count as there. Otherwise
  // g_strComment may be filled with the default notes as a side effect.
  if (lstat(path.ToUtf8().c_str(), &st) != 0) {
    if (g_strComment.IsEmpty()) g_strComment = LoadUpdateText(kTextDefaultNotes);
    updater::WriteVersionNotesPage(path, g_strVersion, g_strComment);
  }
  return path;
}

void CUpdateApp::RunSecondStage(const CMyCommandLineInfo& info) {
  using namespace update_app;
  g_strDesFolder = info.m_strDes;
  g_strCompany = info.m_strCompany;
  g_strUrl = info.m_strUrl;
  g_strComment = info.m_strComment;
  g_strVersion = info.m_strVersion;
  // Quotes go before the slash, since a closing quote would hide it: a quoted "/opt/a/" becomes
  // /opt/a/ and then /opt/a. A lone "/" is left.
  g_strDesFolder = Unquoted(g_strDesFolder);
  // The program folder arrives as "<folder>/"; paths below it are formed as "<folder>/<name>".
  if (g_strDesFolder.GetLength() > 1 && g_strDesFolder[g_strDesFolder.GetLength() - 1] == u'/')
    g_strDesFolder = g_strDesFolder.Left(g_strDesFolder.GetLength() - 1);
  if (g_strUrl.IsEmpty() || g_strVersion.IsEmpty()) {
    ShowMessage(LoadUpdateText(kTextParameterError));
    return;
  }
  PrepareNotesPage();
  m_lstPackageUrls.push_back(WideToGbk(g_strUrl.Str()));

  UpdateDialogFactory factory;
  {
    std::lock_guard guard(g_lock);
    factory = DialogFactory();
  }
  // A set factory may return null; then no dialog is shown, but the restart and the clean stage
  // below still follow.
  std::unique_ptr<IUpdateDialog> dialog = factory ? factory(*this) : std::make_unique<CDlgUpdate>();
  OutputDebugStringW(info.m_strFileName);
  if (dialog) dialog->DoModal();
  // Destroyed here rather than at the end of the function, so the dialog is gone before the
  // program may start again.
  dialog.reset();
  RestartUnchangedProgram();

  // Without a program folder there is no updater to clean up after this copy.
  if (g_strDesFolder.IsEmpty()) return;
  const CString program = g_strDesFolder + u"/" + kUpdaterProgramName;
  // The program folder's updater has to do this, because IsUpdaterTempCopy refuses a folder that
  // holds the running program.
  if (!CallFolderFunction("exec", {program, u"-clean \"" + g_strModuleFolder + u"\"", u""})) {
    CString text;
    text.Format(LoadUpdateText(kTextStartFailed), program);
    ShowMessage(text);
  }
}

void CUpdateApp::RunCleanStage(const CMyCommandLineInfo& info) {
  using namespace update_app;
  CString folder = Unquoted(info.m_strFileName);
  // The slash is cut after the quotes, for the same reason as in RunSecondStage.
  if (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == u'/') folder = folder.Left(folder.GetLength() - 1);
  OutputDebugStringW(folder + u" is to clean");
  CString why;
  // Recursive removal follows, so the path from the command line must first prove to be a copy; a
  // refusal leaves the folder as it is and shows the reason.
  if (!IsUpdaterTempCopy(folder, &why)) {
    CString text;
    text.Format(u"Refused to remove \"%s\": %s", folder, why);
    ShowMessage(text);
    return;
  }
  if (!CallFolderFunction("del_path", {folder})) {
    CString text;
    text.Format(u"Failed to remove %s", folder);
    ShowMessage(text);
  }
}

// --- installation and restart

void CUpdateApp::RunStep(CString& result, int step) {
  // An empty result means no error to report. Numbers other than 2 and 3 do nothing, and a failed
  // restart shows its own message instead of filling the result.
  result.Empty();
  if (step == 2) InstallPackage(result);
  else if (step == 3) RestartMainProgram();
}

void CUpdateApp::InstallPackage(CString& result) {
  result.Empty();
  // The program must have ended before its files are replaced; in the two cases that return early,
  // the folder is still untouched.
  switch (EndRunningProgram(g_strDesFolder + u"/" + g_strRestartExe)) {
    case EndProgramResult::CannotList:
      result = LoadUpdateText(kTextCannotListPrograms);
      return;
    case EndProgramResult::StillRunning:
      result = LoadUpdateText(kTextProgramStillRunning);
      return;
    case EndProgramResult::Ended:
      break;
  }
  bool changed = false;
  int error = 0;
  const InstallOutcome outcome =
      InstallExtractedTree(g_strDesFolder, g_strSourceFolder, g_strRestartExe, &m_bCancel, &error, &changed);
  // Noted before the outcome is looked at, because a failed or cancelled installation may have
  // changed files too, and RestartUnchangedProgram must then not start the program.
  if (changed) m_bFolderChanged = true;
  switch (outcome) {
    case InstallOutcome::Installed:
      break;
    case InstallOutcome::CopyFailed:
      // The folder and the cause, in the dialog's language ("无法写入程序文件夹 …：磁盘空间不足。").
      result.Format(LoadUpdateText(kTextWriteFolderFailed), g_strDesFolder);
      result += UpdateFailureCause(error);
      break;
    case InstallOutcome::Cancelled:
      result = LoadUpdateText(kTextInstallCancelled);
      break;
  }
}

void CUpdateApp::RestartMainProgram() {
  // Set before the attempt, so a failed start isn't tried again, with a second message, by
  // RestartUnchangedProgram.
  m_bRestarted = true;
  const CString program = g_strDesFolder + u"/" + g_strRestartExe;
  if (StartProgram(program.ToUtf8(), {}) <= 0) {
    CString text;
    text.Format(LoadUpdateText(kTextStartFailed), program);
    update_app::ShowMessage(text);
  }
}

void CUpdateApp::RestartUnchangedProgram() {
  // InstallPackage ends the program before it installs, so a run cancelled or failed without
  // changing a file would leave the user without it. It starts again here unless that was already
  // tried, files changed, or the folder is unknown.
  if (m_bRestarted || m_bFolderChanged || g_strDesFolder.IsEmpty()) return;
  OutputDebugStringW(u"no file of the program folder changed: the terminal starts again");
  RestartMainProgram();
}
