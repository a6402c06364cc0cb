#include "updater/UpdateApp.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/vandrel/Vandrel.h"
#include "platform/win/CodePage.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/qt/MessageBox.h"
#include "updater/DlgUpdate.h"
#include "updater/InstallStep.h"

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

constexpr const char16_t* kParameterError = u"更新参数错误,请检查软件版本及更新地址！";
constexpr const char16_t* kEmptyComment = u"平台功能优化";
constexpr const char* kMarkerText = "temporary copy of the VRM2 updater\n";

std::mutex g_lock;
CUpdateApp* g_app = nullptr;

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
  for (const CString& a : args) bytes.push_back(WideToGbk(a.Str()));
  ScriptValue result;
  const bool called = CallScriptFunction(&result, name, bytes);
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
  if (!ok) *error = errno ? errno : EIO;
  close(in);
  if (close(out) != 0 && ok) ok = false, *error = errno;
  return ok;
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

CString ExecutableFolder() {
  const CString exe = GetExecutablePath();
  const int slash = exe.ReverseFind(u'/');
  return slash < 0 ? CString(u"./") : exe.Left(slash + 1);
}

// A leading and then a trailing double quote removed, for texts longer than two characters.
CString Unquoted(CString text) {
  if (text.GetLength() > 2) {
    if (text[0] == u'"') text = text.Mid(1);
    if (!text.IsEmpty() && text[text.GetLength() - 1] == u'"') text = text.Left(text.GetLength() - 1);
  }
  return text;
}

}  // namespace update_app

// --- command line

bool CMyCommandLineInfo::IsSwitch(const CString& param) {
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
    if (n >= 0 && n <= 2) m_nLanguage = int(n);
  }
}

void ParseUpdaterArguments(const std::vector<CString>& args, CMyCommandLineInfo& info) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const CString& arg = args[i];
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
  if (service) return service(firstStage);
  return firstStage ? GetProgramFolder() : update_app::ExecutableFolder();
}

CString GetUpdaterTempDirectory() {
  const char* env = std::getenv("TMPDIR");
  std::string dir = env && *env ? env : "/tmp";
  if (dir.back() != '/') dir += '/';
  return CString::FromUtf8(dir);
}

bool IsUpdaterTempCopy(const CString& folder, CString* why) {
  using namespace update_app;
  const auto refuse = [why](const char16_t* reason) {
    if (why) *why = reason;
    return false;
  };
  const std::string path = WithoutTrailingSlash(folder.ToUtf8());
  if (path.empty() || path[0] != '/') return refuse(u"not an absolute path");
  if (path == "/") return refuse(u"the root folder");
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return refuse(u"it does not exist");
  if (S_ISLNK(st.st_mode)) return refuse(u"it is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return refuse(u"it is not a folder");
  const std::size_t slash = path.rfind('/');
  const std::string name = path.substr(slash + 1);
  const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
  if (name.compare(0, std::string(kTempCopyPrefix).size(), kTempCopyPrefix) != 0)
    return refuse(u"it is not named as a temporary copy");
  const std::string tempDir = RealPath(WithoutTrailingSlash(GetUpdaterTempDirectory().ToUtf8()));
  if (tempDir.empty() || RealPath(parent) != tempDir) return refuse(u"it is not in the temporary directory");
  struct stat marker;
  if (lstat((path + "/" + kTempCopyMarker).c_str(), &marker) != 0 || !S_ISREG(marker.st_mode))
    return refuse(u"it holds no mark of a temporary copy");
  const std::string real = RealPath(path);
  for (const CString& running : {GetUpdaterModuleFolder(false), ExecutableFolder(), GetProgramFolder()}) {
    const std::string protectedFolder = RealPath(WithoutTrailingSlash(running.ToUtf8()));
    if (protectedFolder.empty()) continue;
    if (protectedFolder == real || protectedFolder.compare(0, real.size() + 1, real + "/") == 0)
      return refuse(u"it holds the running program");
  }
  return true;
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
  if (update_app::g_app == this) update_app::g_app = nullptr;
}

BOOL CUpdateApp::InitInstance() {
  EnableControlContainer();
  // The script library is built in, so there is no library to load and no load to fail.
  const std::vector<CString>& args = AfxGetCommandLine();
  CMyCommandLineInfo info;
  ParseUpdaterArguments(args, info);
  g_nLanguage = info.m_nLanguage;
  if (args.empty()) {
    update_app::ShowMessage(update_app::kParameterError);
    return FALSE;
  }
  if (info.m_bClean) {
    RecoverInterruptedInstall(GetProgramFolder());
    RunCleanStage(info);
    return FALSE;
  }
  g_strTempFolder.Empty();
  g_strModuleFolder = GetUpdaterModuleFolder(info.m_bFirst != 0);
  // An installation a killed updater left half done is undone (or finished) before anything else.
  RecoverInterruptedInstall(info.m_bFirst ? g_strModuleFolder : update_app::Unquoted(info.m_strDes));
  g_strRestartExe = info.m_strRestartExe.IsEmpty() ? CString(kMainProgramName) : info.m_strRestartExe;
  if (info.m_bFirst) RunFirstStage(info);
  else RunSecondStage(info);
  return FALSE;
}

int CUpdateApp::ExitInstance() { return CWinApp::ExitInstance(); }

void CUpdateApp::RunFirstStage(const CMyCommandLineInfo& info) {
  using namespace update_app;
  // A fresh folder only this user can enter, never a guessed name in a shared directory.
  std::string made = (GetUpdaterTempDirectory() + CString::FromUtf8(kTempCopyPrefix) + u"XXXXXX").ToUtf8();
  if (!mkdtemp(made.data())) {
    CString text;
    text.Format(u"(%d)Failed to create folder %s", errno, CString::FromUtf8(made));
    ShowMessage(text);
    return;
  }
  g_strTempFolder = CString::FromUtf8(made) + u"/";
  const auto fail = [](const CString& text) {
    ShowMessage(text);
    CallFolderFunction("del_path", {g_strTempFolder});
  };
  // The mark first, so that whatever happens next the clean stage knows the folder as ours.
  {
    const std::string markerPath = made + "/" + kTempCopyMarker;
    const int fd = open(markerPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    const bool written = fd >= 0 && write(fd, kMarkerText, std::strlen(kMarkerText)) == ssize_t(std::strlen(kMarkerText));
    const int error = errno;
    if (fd >= 0) close(fd);
    if (!written) {
      CString text;
      text.Format(u"(%d)Failed to create %s", error, CString::FromUtf8(markerPath));
      return fail(text);
    }
  }
  if (!CallFolderFunction("create_dir", {g_strTempFolder + u"config/"})) {
    CString text;
    text.Format(u"Failed to create folder %sconfig/", g_strTempFolder);
    return fail(text);
  }
  for (const char16_t* name : kUpdaterCopyList) {
    int error = 0;
    if (!CopyKeepingMode((g_strModuleFolder + name).ToUtf8(), (g_strTempFolder + name).ToUtf8(), &error)) {
      CString text;
      text.Format(u"(%d)Failed to copy %s", error, name);
      return fail(text);
    }
  }
  CString params;
  params.Format(u"%s -lang:%d -cmy:%s -version:%s -url:%s -comment:%s -restart_exe:\"%s\" -des:\"%s\"",
                info.m_strFileName, g_nLanguage, info.m_strCompany, info.m_strVersion, info.m_strUrl,
                info.m_strComment, g_strRestartExe, g_strModuleFolder);
  const CString program = g_strTempFolder + kUpdaterProgramName;
  if (!CallFolderFunction("exec", {program, params, u""})) {
    CString text;
    text.Format(u"Failed to start %s", program);
    fail(text);
  }
}

CString CUpdateApp::PrepareNotesPage() {
  const CString path = g_strModuleFolder + u"updateInfo.html";
  struct stat st;
  if (lstat(path.ToUtf8().c_str(), &st) != 0) {
    if (g_strComment.IsEmpty()) g_strComment = update_app::kEmptyComment;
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
  if (g_strUrl.IsEmpty() || g_strVersion.IsEmpty()) {
    ShowMessage(kParameterError);
    return;
  }
  PrepareNotesPage();
  m_lstPackageUrls.push_back(WideToGbk(g_strUrl.Str()));
  g_strDesFolder = Unquoted(g_strDesFolder);
  // The program folder arrives as "<folder>/"; paths below it are formed as "<folder>/<name>".
  if (g_strDesFolder.GetLength() > 1 && g_strDesFolder[g_strDesFolder.GetLength() - 1] == u'/')
    g_strDesFolder = g_strDesFolder.Left(g_strDesFolder.GetLength() - 1);

  UpdateDialogFactory factory;
  {
    std::lock_guard guard(g_lock);
    factory = DialogFactory();
  }
  std::unique_ptr<IUpdateDialog> dialog = factory ? factory(*this) : std::make_unique<CDlgUpdate>();
  OutputDebugStringW(info.m_strFileName);
  if (dialog) dialog->DoModal();
  dialog.reset();

  // Without a program folder there is no updater to clean up after this copy.
  if (g_strDesFolder.IsEmpty()) return;
  const CString program = g_strDesFolder + u"/" + kUpdaterProgramName;
  if (!CallFolderFunction("exec", {program, u"-clean \"" + g_strModuleFolder + u"\"", u""})) {
    CString text;
    text.Format(u"Failed to start %s", program);
    ShowMessage(text);
  }
}

void CUpdateApp::RunCleanStage(const CMyCommandLineInfo& info) {
  using namespace update_app;
  CString folder = Unquoted(info.m_strFileName);
  if (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == u'/') folder = folder.Left(folder.GetLength() - 1);
  OutputDebugStringW(folder + u" is to clean");
  CString why;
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
  result.Empty();
  if (step == 2) InstallPackage(result);
  else if (step == 3) RestartMainProgram();
}

void CUpdateApp::InstallPackage(CString& result) {
  result.Empty();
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
  int error = 0;
  switch (InstallExtractedTree(g_strDesFolder, g_strSourceFolder, g_strRestartExe, &m_bCancel, &error)) {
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
  const CString program = g_strDesFolder + u"/" + g_strRestartExe;
  if (StartProgram(program.ToUtf8(), {}) <= 0) {
    CString text;
    text.Format(u"Failed to start %s", program);
    update_app::ShowMessage(text);
  }
}
