// An update as a user takes it: the broker offers a newer version, the terminal's login window
// offers it, the box is answered OK and the terminal starts the updater of its program folder;
// that start, run as the updater's first stage, copies the updater into a temporary folder and
// starts the copy with the program folder to update.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <csignal>
#include <functional>
#include <map>
#include <thread>
#include <memory>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "E2eHarness.h"
#include "core/Config.h"
#include "platform/win/Process.h"
#include "updater/InstallStep.h"
#include "platform/win/qt/MessageBox.h"
#include "updater/DlgUpdate.h"
#include "updater/UpdateApp.h"
#include "updater/UpdateWorker.h"
#include "updater/PackageDownloader.h"
#include "platform/win/PrivateProfile.h"
#include "support/ZipFixture.h"
#include "platform/webview/PlainWebView.h"
#include "platform/win/qt/Bitmap.h"
#include "platform/win/qt/WndHarness.h"
#include "support/GuiApp.h"
#include "support/MessageLoop.h"
#include "updater/UnzipToFolder.h"
#include "support/WndTestKit.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// TMPDIR points at a folder of the scenario while it runs.
class ScenarioTmp {
 public:
  ScenarioTmp() {
    std::string made = (fs::temp_directory_path() / "vrm2-e2e-tmp-XXXXXX").string();
    if (::mkdtemp(made.data())) path_ = made;
    if (const char* old = std::getenv("TMPDIR")) old_ = old, hadOld_ = true;
    ::setenv("TMPDIR", path_.c_str(), 1);
  }
  ~ScenarioTmp() {
    if (hadOld_) ::setenv("TMPDIR", old_.c_str(), 1);
    else ::unsetenv("TMPDIR");
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const std::string& Path() const { return path_; }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(path_, ec)) names.push_back(e.path().string());
    return names;
  }

 private:
  std::string path_, old_;
  bool hadOld_ = false;
};

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// What an installation may change in the program folder: each file of the package as the folder
// holds it (absent, or its mode and bytes), and the stage folders left behind. The files the
// terminal itself writes while it runs (logs, caches, replies) are no part of it.
std::string Tree(const std::string& root) {
  std::string out;
  for (const char* rel : {"config/zksvr.ini", "release-notes.txt", "vrm2"}) {
    struct stat st;
    const std::string path = root + "/" + rel;
    if (::lstat(path.c_str(), &st) != 0) {
      out += std::string(rel) + ": absent\n";
      continue;
    }
    out += std::string(rel) + ": " + std::to_string(st.st_mode & 07777) + " " +
           (S_ISLNK(st.st_mode) ? "link " + fs::read_symlink(path).string() : ReadAll(path)) + "\n";
  }
  for (const auto& e : fs::directory_iterator(root))
    if (e.path().filename().string().rfind(".update-stage-", 0) == 0) out += "stage " + e.path().string() + "\n";
  return out;
}

// Every entry under `root` but those named in `skip` with its mode and its bytes' hash, link
// target or nothing (folders), in name order: two equal answers mean a byte-identical folder.
std::string FolderTree(const std::string& root, const std::vector<std::string>& skip = {}) {
  std::vector<std::string> lines;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string path = it->path().string();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) continue;
    const std::string name = it->path().lexically_relative(root).string();
    // A skipped name ending in '/' skips what is under that folder.
    if (std::any_of(skip.begin(), skip.end(), [&](const std::string& k) {
          return k == name || (!k.empty() && k.back() == '/' && name.rfind(k, 0) == 0);
        }))
      continue;
    std::string line = name + " " + std::to_string(st.st_mode);
    if (S_ISLNK(st.st_mode)) line += " -> " + fs::read_symlink(it->path()).string();
    else if (S_ISREG(st.st_mode)) line += " " + std::to_string(std::hash<std::string>{}(ReadAll(path)));
    lines.push_back(line);
  }
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

// A package entry with Unix modes.
ZipFixtureEntry PackageEntry(const std::string& name, const std::string& data, unsigned mode = 0644) {
  ZipFixtureEntry e;
  e.name = name;
  e.data = data;
  e.versionMadeBy = 3 << 8 | 20;
  e.externalAttributes = std::uint32_t(0100000 | mode) << 16;
  return e;
}

// The job's download step, the real downloader with `hook` called after each of its progress
// reports reaches the job.
decltype(PackageJobServices::download) HookedDownload(std::function<void(int total, int done)> hook) {
  return [hook](const CString& url, const CString& file, const DownloadProgressFn& progress, int total, int offset,
                const std::atomic<bool>* cancel, int* error) -> BOOL {
    PackageDownloadOptions options;
    options.cancel = cancel;
    CPackageDownloader downloader(options);
    const BOOL ok = downloader.Download(
        url, file,
        [&](int all, int done) {
          progress(all, done);
          hook(all, done);
        },
        total, offset);
    *error = downloader.m_nError;
    return ok;
  };
}

// Runs one stage of the updater in this process with `command`'s arguments.
void RunUpdaterStage(const std::vector<std::string>& command) {
  std::vector<CString> args;
  for (std::size_t i = 1; i < command.size(); ++i) args.push_back(CString::FromUtf8(command[i]));
  AfxSetCommandLine(args);
  CUpdateApp app;
  EXPECT_FALSE(app.InitInstance());
  app.ExitInstance();
}

class UpdateE2e : public E2eTest {};

TEST_F(UpdateE2e, TheTerminalsOfferStartsTheFirstStageOfTheUpdater) {
  Broker().Server().Versions().SetOffer("9.0.0", false);
  StartTerminal();
  TerminalRun& t = Terminal();
  const std::string home = t.Home();
  ASSERT_TRUE(fs::exists(home + "/update")) << "the built updater is not linked into the program folder";
  ASSERT_GT(fs::file_size(BuiltProgramFolder() + "/update"), 100000u) << "the built updater was written over";
  ASSERT_TRUE(t.RunUntil([&] { return !t.Starts().empty(); }, 20s)) << "no update was offered";
  const std::vector<std::string> start = t.Starts().front();
  ASSERT_EQ(start.size(), 7u);
  EXPECT_EQ(start[2].rfind("-lang:", 0), 0u);
  EXPECT_EQ(start[5].rfind("-restart_exe:", 0), 0u);  // the terminal's own executable name
  EXPECT_EQ(fs::path(start[0]), fs::path(home) / "update");
  EXPECT_EQ(t.Exits(), std::vector<int>{0});
  t.KeepHome();
  ResetTerminal();

  // The recorded start, run as the updater's first stage in this process. The terminal's run has
  // ended, so the program folder is named here (its VRM2_HOME is gone).
  ScenarioTmp tmp;
  const std::string program = (fs::path(home) / "").string();
  SetModuleFolderService([&](bool) { return CString::FromUtf8(program); });
  std::vector<std::vector<std::string>> relaunches;
  SetProcessStartService([&](const std::string& exe, const std::vector<std::string>& args) {
    std::vector<std::string> s{exe};
    s.insert(s.end(), args.begin(), args.end());
    relaunches.push_back(s);
    return 4343;
  });
  std::vector<std::string> boxes;
  SetMessageBoxService([&](HWND, const CString& text, const CString&, UINT) {
    boxes.push_back(text.ToUtf8());
    return IDOK;
  });
  RunUpdaterStage(start);
  SetModuleFolderService(nullptr);
  SetProcessStartService(nullptr);
  SetMessageBoxService(nullptr);

  EXPECT_TRUE(boxes.empty()) << boxes.front();
  const std::vector<std::string> entries = tmp.Entries();
  ASSERT_EQ(entries.size(), 1u);
  const std::string copy = entries[0] + "/";
  EXPECT_EQ(fs::path(entries[0]).filename().string().rfind(kTempCopyPrefix, 0), 0u);
  // The copy holds the updater (the built program, not the layout's link) and its companions.
  EXPECT_FALSE(fs::is_symlink(copy + "update"));
  EXPECT_EQ(ReadAll(copy + "update"), ReadAll(BuiltProgramFolder() + "/update"));
  EXPECT_TRUE((fs::status(copy + "update").permissions() & fs::perms::owner_exec) != fs::perms::none);
  EXPECT_EQ(ReadAll(copy + "config/zksvr.ini"), ReadAll(program + "config/zksvr.ini"));
  EXPECT_EQ(ReadAll(copy + "updateInfo.html"), ReadAll(program + "updateInfo.html"));
  EXPECT_NE(ReadAll(copy + "updateInfo.html").find("9.0.0"), std::string::npos);

  ASSERT_EQ(relaunches.size(), 1u);
  const std::vector<std::string> relaunch = relaunches[0];
  EXPECT_EQ(relaunch[0], copy + "update");
  EXPECT_EQ(std::vector<std::string>(relaunch.begin() + 1, relaunch.end()),
            (std::vector<std::string>{start.at(2), "-cmy:", "-version:9.0.0",
                                      "-url:http://127.0.0.1:" + std::to_string(Broker().Ports().http) +
                                          "/update/vrm2-9.0.0.zip",
                                      "-comment:updateInfo.html", start.at(5), "-des:" + program}));

  // The second stage: the relaunch run in this process from the copy, with a scripted package
  // job (a download held at 40 % until its picture is taken; the installation writes the new
  // version into the program folder's configuration).
  std::atomic<bool> held{true};
  PackageJobServices job;
  job.download = [&](const CString&, const CString& file, const DownloadProgressFn& progress, int, int,
                     const std::atomic<bool>*, int* error) -> BOOL {
    std::ofstream(file.ToUtf8(), std::ios::binary) << "package";
    progress(1000, 400);
    held.wait(true);
    progress(1000, 1000);
    *error = 0;
    return TRUE;
  };
  job.unzip = [](const CString&, const CString&) -> BOOL { return TRUE; };
  job.install = [&](CString& result) {
    fs::remove(program + "config/zksvr.ini");  // the layout's link is replaced, never written through
    WriteFile(program + "config/zksvr.ini", "[Version]\r\nMajor=9\r\nMinor=0\r\nThirdVer=0\r\n");
    result.Empty();
  };
  SetPackageJobServices(job);
  SetModuleFolderService([&](bool) { return CString::FromUtf8(copy); });
  relaunches.clear();
  SetProcessStartService([&](const std::string& exe, const std::vector<std::string>& args) {
    std::vector<std::string> s{exe};
    s.insert(s.end(), args.begin(), args.end());
    relaunches.push_back(s);
    return 4344;
  });
  SetMessageBoxService([&](HWND, const CString& text, const CString&, UINT) {
    boxes.push_back(text.ToUtf8());
    return IDOK;
  });
  std::vector<std::string> pictures;
  CDialog::SetModalAnswerer([&](CDialog& dialog) -> INT_PTR {
    auto& d = dynamic_cast<CDlgUpdate&>(dialog);
    PumpMessages();
    EXPECT_EQ(d.m_nState, 1);
    // The updater's own button strip, not the terminal's image under the same id.
    BITMAP strip{};
    d.m_bmpButtons.GetBitmap(&strip);
    EXPECT_EQ(strip.bmWidth, 72);
    EXPECT_EQ(strip.bmHeight, 88);
    // The notes toggle shows the page the terminal wrote.
    input::Move(d.m_hWnd, 15, 190);
    input::Press(d.m_hWnd, 15, 190);
    input::Release(d.m_hWnd, 15, 190);
    PumpMessages();
    EXPECT_FALSE(d.m_bCompact);
    auto* view = dynamic_cast<PlainWebView*>(d.m_explorer.GetView());
    EXPECT_NE(view, nullptr);
    if (view) {
      EXPECT_EQ(fs::path(view->GetCurrentUrl().ToUtf8()).filename(), "updateInfo.html");
      EXPECT_TRUE(view->Source().contains(u"9.0.0"_qs));
    }
    pictures.push_back(Terminal().RenderPng(&d, "update-state1-notes.png"));
    // Enter starts the job; the download shows its progress.
    input::Key(d.m_hWnd, Qt::Key_Return);
    EXPECT_TRUE(PumpUntil([&] { return d.m_strPercent == CString(u"40%"); }));
    EXPECT_EQ(d.m_nState, 2);
    pictures.push_back(Terminal().RenderPng(&d, "update-state2.png"));
    held = false;
    held.notify_all();
    EXPECT_TRUE(PumpUntil([&] { return d.m_nState == 3 && !d.m_bWorkerRunning; }));
    EXPECT_FLOAT_EQ(d.m_fProgress, 1.0f);
    EXPECT_EQ(d.m_strStatus, LoadUpdateText(108) + u"9.0.0");
    pictures.push_back(Terminal().RenderPng(&d, "update-state3.png"));
    // Restart starts the terminal of the program folder and ends the dialog.
    input::Click(d.m_btnRestart.m_hWnd, 20, 10);
    PumpMessages();
    EXPECT_FALSE(d.IsModalLoopRunning());
    return IDCANCEL;
  });
  RunUpdaterStage(relaunch);
  CDialog::SetModalAnswerer(nullptr);
  SetPackageJobServices({});
  SetModuleFolderService(nullptr);
  SetProcessStartService(nullptr);
  SetMessageBoxService(nullptr);
  EXPECT_TRUE(boxes.empty()) << boxes.front();
  for (const std::string& p : pictures) EXPECT_FALSE(p.empty());
  ASSERT_EQ(relaunches.size(), 2u);
  EXPECT_EQ(relaunches[0], std::vector<std::string>{program + start.at(5).substr(13)});  // -restart_exe:
  EXPECT_EQ(relaunches[1], (std::vector<std::string>{program + "update", "-clean", copy}));
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{entries[0]});  // the job's files are gone; the copy awaits its clean
  std::error_code ignored;
  fs::remove_all(home, ignored);
}

// An updater killed during the commit: the terminal started next on the folder runs one whole
// version, the old one unless the last rename was done.
TEST_F(UpdateE2e, AKilledInstallationLeavesTheTerminalAWholeVersion) {
  StartTerminal();
  const std::string home = Terminal().Home();
  const int oldVersion = CConfig::GetInstance()->GetVersionNumber();
  Terminal().KeepHome();
  ResetTerminal();  // the terminal ended for the update (its folder stays for the next start)
  ScenarioTmp tmp;
  const std::string src = tmp.Path() + "/ucupdate-extracted";
  const auto makePackage = [&] {
    WriteFile(src + "/config/zksvr.ini", "[Version]\r\nMajor=9\r\nMinor=0\r\nThirdVer=0\r\n");
    WriteFile(src + "/release-notes.txt", "9.0.0");
    WriteFile(src + "/vrm2", "the new terminal");
  };
  constexpr int kFiles = 3;
  struct Case {
    int renames;
    bool newVersion;
  } cases[] = {{1, false}, {kFiles - 1, false}, {kFiles, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renames);
    makePackage();
    const std::string before = Tree(home);
    const pid_t pid = ::fork();
    if (pid == 0) {
      SetInstallObserver([&c](InstallPhase phase, int done) {
        if (phase == InstallPhase::Committed && done == c.renames) ::raise(SIGKILL);
        return true;
      });
      InstallExtractedTree(CString::FromUtf8(home), CString::FromUtf8(src), u"vrm2", nullptr);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;

    StartTerminal(home);
    const int version = CConfig::GetInstance()->GetVersionNumber();
    Terminal().KeepHome();
    ResetTerminal();
    if (c.newVersion) {
      EXPECT_EQ(version, (9 << 16) * 100);
      EXPECT_EQ(ReadAll(home + "/vrm2"), "the new terminal");
      EXPECT_TRUE(fs::exists(src)) << "the recovery reached outside the program folder";
    } else {
      EXPECT_EQ(version, oldVersion);
      EXPECT_EQ(Tree(home), before);
    }
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
}

// A stage found in the program folder whose journal (of the previous format) names two of the
// user's files as new files of an installation, with no staged copy of them left: the terminal's
// start-up recovery used to delete both. They stay, the stage is set aside for a person to look
// at, and the user logs in with the account list the file holds.
TEST_F(UpdateE2e, AStageNamingTheUsersFilesLeavesThemAtTheStart) {
  StartTerminal();
  const std::string home = Terminal().Home();
  Terminal().KeepHome();
  ResetTerminal();
  const std::string accounts = "[account]\r\ncount=1\r\nname1=80001\r\nlang1=2\r\n[INFO]\r\nnLang=2\r\n";
  const std::string formulas = ReadAll(BuiltProgramFolder() + "/DATA/Formular");
  ASSERT_FALSE(formulas.empty());
  WriteFile(home + "/UserData/User.ini", accounts);
  WriteFile(home + "/DATA/formular.dat", formulas);
  const std::string stage = home + "/.update-stage-abc123";
  fs::create_directories(stage + "/old");
  WriteFile(stage + "/new/f2", "staged");
  WriteFile(stage + "/journal",
            "vrm2-install-journal 2\nF\t0\t0\tUserData/User.ini\nF\t1\t0\tDATA/formular.dat\nF\t2\t1\tzzz-not-there\nE\n");

  StartTerminal(home);
  EXPECT_EQ(ReadAll(home + "/DATA/formular.dat"), formulas);
  ASSERT_TRUE(fs::exists(home + "/UserData/User.ini")) << "the recovery deleted the account list";
  EXPECT_NE(ReadAll(home + "/UserData/User.ini").find("name1=80001"), std::string::npos);
  EXPECT_FALSE(fs::exists(stage));
  EXPECT_TRUE(fs::exists(home + "/.update-set-aside-abc123/journal"));
  const std::string log = ReadAll(home + "/Update2.log");
  EXPECT_EQ(log.find("was undone"), std::string::npos) << log;
  EXPECT_NE(log.find("could not be undone whole"), std::string::npos) << log;
  // The account the file names is the login window's.
  CString shown;
  Terminal().Login()->GetDlgItem(890)->GetWindowText(shown);
  EXPECT_EQ(shown, CString(u"80001"));
  EXPECT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  EXPECT_TRUE(fs::exists(home + "/UserData/User.ini"));
  EXPECT_EQ(ReadAll(home + "/DATA/formular.dat"), formulas);
}

// A terminal started on the program folder while an installation runs (held by the installation's
// test hook in the staging, then in the commit, so the start falls inside it every time): its
// start-up recovery leaves the installation's stage alone, the installation ends whole, and the
// program folder holds the new version, file by file.
TEST_F(UpdateE2e, ATerminalStartedDuringTheStagingOrTheCommitLeavesTheInstallationWhole) {
  StartTerminal();
  const std::string home = Terminal().Home();
  Terminal().KeepHome();
  ResetTerminal();
  ScenarioTmp tmp;
  const std::string src = tmp.Path() + "/ucupdate-extracted";
  const struct Case {
    InstallPhase phase;
    const char* version;
  } cases[] = {{InstallPhase::Staged, "9.0.0"}, {InstallPhase::Committed, "9.1.0"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string minor = c.version[2] == '1' ? "1" : "0";
    WriteFile(src + "/config/zksvr.ini", "[Version]\r\nMajor=9\r\nMinor=" + minor + "\r\nThirdVer=0\r\n");
    WriteFile(src + "/release-notes.txt", c.version);
    WriteFile(src + "/vrm2", std::string("the new terminal ") + c.version);
    const std::string newVersion = Tree(src);
    int held[2], go[2];
    ASSERT_EQ(::pipe(held), 0);
    ASSERT_EQ(::pipe(go), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      SetInstallObserver([&](InstallPhase phase, int done) {
        if (phase == c.phase && done == 1) {
          char byte = 'h';
          if (::write(held[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(3);
        }
        return true;
      });
      const InstallOutcome outcome = InstallExtractedTree(CString::FromUtf8(home), CString::FromUtf8(src), u"vrm2", nullptr);
      ::_exit(outcome == InstallOutcome::Installed ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    ::close(held[1]);
    ::close(go[0]);
    char byte = 0;
    ASSERT_EQ(::read(held[0], &byte, 1), 1) << "the installation did not reach its hook";
    StartTerminal(home);  // the recovery of a start-up, while the installation waits in its hook
    Terminal().KeepHome();
    ResetTerminal();
    ASSERT_EQ(::write(go[1], &byte, 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(held[0]);
    ::close(go[1]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the installation failed: " << status;
    EXPECT_EQ(Tree(home), newVersion);
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
}

// The whole update on loopback: the broker offers 9.0.0 and serves its package, the terminal's
// offer starts the updater, whose stages run in this process with the real package job: download,
// extraction, installation over the program folder, restart and clean-up. The terminal then
// started on the folder runs 9.0.0 and is offered nothing.
TEST_F(UpdateE2e, AnOfferedUpdateIsDownloadedInstalledAndTheNewTerminalRuns) {
  std::string packages = (fs::temp_directory_path() / "vrm2-e2e-packages-XXXXXX").string();
  ASSERT_NE(::mkdtemp(packages.data()), nullptr);
  StartTerminal();
  const std::string home = Terminal().Home();
  const std::string program = home + "/";
  const int oldVersion = CConfig::GetInstance()->GetVersionNumber();
  ASSERT_NE(oldVersion, (9 << 16) * 100);
  // The package: a new terminal, the configuration at 9.0.0 (the folder's own with its version
  // changed) and a new file, with Unix modes.
  const std::string ini = packages + "/zksvr.ini";
  fs::copy_file(home + "/config/zksvr.ini", ini);
  WritePrivateProfileStringW(u"Version", u"Major", u"9", CString::FromUtf8(ini));
  WritePrivateProfileStringW(u"Version", u"Minor", u"0", CString::FromUtf8(ini));
  WritePrivateProfileStringW(u"Version", u"ThirdVer", u"0", CString::FromUtf8(ini));
  const auto entry = [](const std::string& name, const std::string& data, unsigned mode) {
    ZipFixtureEntry e;
    e.name = name;
    e.data = data;
    e.versionMadeBy = 3 << 8 | 20;
    e.externalAttributes = std::uint32_t(0100000 | mode) << 16;
    return e;
  };
  ZipFixture zip;
  zip.entries = {entry("vrm2", "#!/bin/sh\nexit 0\n", 0755), entry("config/zksvr.ini", ReadAll(ini), 0644),
                 entry("release-notes.txt", "VRM2 9.0.0\n", 0644), entry("data/chart.bin", std::string(400000, 'c'), 0644)};
  zip.entries.back().method = 0;  // stored: a package large enough to arrive in many pieces
  WriteFile(packages + "/vrm2-9.0.0.zip", zip.Build());
  Broker().Server().UpdateFiles().SetFolder(packages);
  Broker().Server().Versions().SetOffer("9.0.0", false);
  // Files the update clears and one it cannot write over.
  WriteFile(program + "KData/day/600000.day", "bars");
  WriteFile(program + "readonly.txt", "kept");
  ::chmod((program + "readonly.txt").c_str(), 0444);
  Terminal().KeepHome();
  ResetTerminal();

  // 1. The terminal starts and offers the update; OK starts the updater of its folder.
  StartTerminal(home);
  TerminalRun& t = Terminal();
  ASSERT_TRUE(t.RunUntil([&] { return !t.Starts().empty(); }, 20s)) << "no update was offered";
  const std::vector<std::string> start = t.Starts().front();
  ASSERT_EQ(fs::path(start.at(0)), fs::path(program) / "update");
  t.KeepHome();
  ResetTerminal();
  const std::string restartExe = start.at(5).substr(std::string("-restart_exe:").size());

  ScenarioTmp tmp;
  std::vector<std::vector<std::string>> starts;
  SetProcessStartService([&](const std::string& exe, const std::vector<std::string>& args) {
    std::vector<std::string> s{exe};
    s.insert(s.end(), args.begin(), args.end());
    starts.push_back(s);
    return 4400 + int(starts.size());
  });
  std::vector<std::string> boxes;
  SetMessageBoxService([&](HWND, const CString& text, const CString&, UINT) {
    boxes.push_back(text.ToUtf8());
    return IDOK;
  });
  // 2. The first stage makes the temporary copy and starts it.
  SetModuleFolderService([&](bool) { return CString::FromUtf8(program); });
  RunUpdaterStage(start);
  ASSERT_EQ(starts.size(), 1u);
  const std::string copy = fs::path(starts[0][0]).parent_path().string() + "/";

  // 3-7. The second stage shows the dialog; Enter starts the real job, whose download is held at
  // its first progress report while its picture is taken.
  std::atomic<bool> held{true};
  PackageJobServices heldDownload;
  heldDownload.download = HookedDownload([&](int, int) { held.wait(true); });
  SetPackageJobServices(heldDownload);
  SetModuleFolderService([&](bool) { return CString::FromUtf8(copy); });
  std::vector<std::string> pictures;
  CDialog::SetModalAnswerer([&](CDialog& dialog) -> INT_PTR {
    auto& d = dynamic_cast<CDlgUpdate&>(dialog);
    PumpMessages();
    pictures.push_back(t.RenderPng(&d, "update-run-state1.png"));
    input::Key(d.m_hWnd, Qt::Key_Return);
    EXPECT_TRUE(PumpUntil([&] { return !d.m_strPercent.IsEmpty() && d.m_strPercent != CString(u"0%"); }));
    EXPECT_EQ(d.m_nState, 2);
    pictures.push_back(t.RenderPng(&d, "update-run-state2.png"));
    held = false;
    held.notify_all();
    EXPECT_TRUE(PumpUntil([&] { return d.m_nState != 2 && !d.m_bWorkerRunning; }, 60000));
    EXPECT_EQ(d.m_nState, 3) << d.m_strStatus.ToUtf8();
    EXPECT_EQ(d.m_strStatus, LoadUpdateText(108) + u"9.0.0");  // in the terminal's language
    pictures.push_back(t.RenderPng(&d, "update-run-state3.png"));
    input::Click(d.m_btnRestart.m_hWnd, 20, 10);  // 7. Restart
    PumpMessages();
    return IDCANCEL;
  });
  RunUpdaterStage(starts[0]);
  CDialog::SetModalAnswerer(nullptr);
  SetPackageJobServices({});
  for (const std::string& p : pictures) EXPECT_FALSE(p.empty());

  // 6. The files are the package's (the layout's links replaced, the build untouched), KData is
  // gone, the log names every file, and the job left nothing in TMPDIR but the copy.
  EXPECT_FALSE(fs::is_symlink(program + "vrm2"));
  EXPECT_EQ(ReadAll(program + "vrm2"), "#!/bin/sh\nexit 0\n");
  EXPECT_EQ(fs::status(program + "vrm2").permissions() & fs::perms::all, fs::perms(0755));
  EXPECT_EQ(ReadAll(program + "release-notes.txt"), "VRM2 9.0.0\n");
  EXPECT_NE(ReadAll(BuiltProgramFolder() + "/vrm2"), "#!/bin/sh\nexit 0\n");
  EXPECT_FALSE(fs::exists(program + "KData"));
  EXPECT_EQ(ReadAll(program + "readonly.txt"), "kept");
  const std::string log = ReadAll(program + "Update2.log");
  for (const char* name : {"vrm2", "config/zksvr.ini", "release-notes.txt"})
    EXPECT_NE(log.find(name), std::string::npos) << name << "\n" << log;
  EXPECT_EQ(tmp.Entries(), std::vector<std::string>{fs::path(copy).parent_path().string()});
  // 7. Restart started the new terminal; the clean stage, started next, removes the copy.
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[1], std::vector<std::string>{program + restartExe});
  ASSERT_EQ(starts[2].size(), 3u);
  EXPECT_EQ(starts[2][1], "-clean");
  SetModuleFolderService([&](bool) { return CString::FromUtf8(program); });
  RunUpdaterStage(starts[2]);
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_TRUE(tmp.Entries().empty());
  SetModuleFolderService(nullptr);
  SetProcessStartService(nullptr);
  SetMessageBoxService(nullptr);
  EXPECT_TRUE(boxes.empty()) << boxes.front();

  // 8. The terminal started again on the folder runs 9.0.0, is offered nothing, and logs in.
  StartTerminal(home);
  EXPECT_EQ(CConfig::GetInstance()->GetVersionNumber(), (9 << 16) * 100);
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the updated terminal does not reach its main frame";
  EXPECT_TRUE(Terminal().Starts().empty());
  EXPECT_FALSE(Terminal().RenderPng(Terminal().Frame(), "update-run-frame.png").empty());
  Terminal().KeepHome();
  ResetTerminal();
  std::error_code ignored;
  fs::remove_all(home, ignored);
  fs::remove_all(packages, ignored);
}

// The updater's second stage with the real job, reached as a user reaches it: the broker offers
// 9.0.0 and serves packages from a folder of the scenario, the terminal's offer is taken, the first
// stage makes the temporary copy. Each run of the second stage is given the package's address.
class UpdateJobE2e : public E2eTest {
 protected:
  void ReachSecondStage() {
    packages = (fs::temp_directory_path() / "vrm2-e2e-packages-XXXXXX").string();
    ASSERT_NE(::mkdtemp(packages.data()), nullptr);
    Broker().Server().UpdateFiles().SetFolder(packages);
    Broker().Server().Versions().SetOffer("9.0.0", false);
    WritePackage("good.zip", GoodEntries());
    StartTerminal();
    TerminalRun& first = Terminal();
    home = first.Home();
    program = home + "/";
    oldVersion = CConfig::GetInstance()->GetVersionNumber();
    ASSERT_TRUE(first.RunUntil([&] { return !first.Starts().empty(); }, 20s)) << "no update was offered";
    const std::vector<std::string> start = first.Starts().front();
    firstStart = start;
    first.KeepHome();
    ResetTerminal();

    tmp = std::make_unique<ScenarioTmp>();
    RecordStartsAndBoxes();
    SetModuleFolderService([this](bool) { return CString::FromUtf8(program); });
    RunUpdaterStage(start);
    ASSERT_EQ(starts.size(), 1u);
    relaunch = starts[0];
    copy = fs::path(relaunch[0]).parent_path().string() + "/";
    SetModuleFolderService([this](bool) { return CString::FromUtf8(copy); });
  }
  // The updater's process starts and message boxes recorded (a terminal's run sets its own).
  void RecordStartsAndBoxes() {
    SetProcessStartService([this](const std::string& exe, const std::vector<std::string>& args) {
      std::vector<std::string> started{exe};
      started.insert(started.end(), args.begin(), args.end());
      starts.push_back(started);
      return 4500 + int(starts.size());
    });
    SetMessageBoxService([this](HWND, const CString& text, const CString&, UINT) {
      boxes.push_back(text.ToUtf8());
      return IDOK;
    });
  }
  void TearDown() override {
    CDialog::SetModalAnswerer(nullptr);
    SetInstallObserver(nullptr);
    SetModuleFolderService(nullptr);
    SetProcessStartService(nullptr);
    SetMessageBoxService(nullptr);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    tmp.reset();
    std::error_code ignored;
    if (!home.empty()) fs::remove_all(home, ignored);
    if (!packages.empty()) fs::remove_all(packages, ignored);
    E2eTest::TearDown();
  }

  static std::vector<ZipFixtureEntry> GoodEntries() {
    return {PackageEntry("vrm2", "#!/bin/sh\nexit 0\n", 0755),
            PackageEntry("config/zksvr.ini", "[Version]\r\nMajor=9\r\nMinor=0\r\nThirdVer=0\r\n"),
            PackageEntry("release-notes.txt", "VRM2 9.0.0\n"), PackageEntry("data/chart.bin", std::string(300000, 'c'))};
  }
  void WritePackage(const std::string& name, std::vector<ZipFixtureEntry> entries) {
    ZipFixture zip;
    zip.entries = std::move(entries);
    for (ZipFixtureEntry& e : zip.entries) e.method = 0;  // stored: the package arrives in many pieces
    WriteFile(packages + "/" + name, zip.Build());
  }
  std::string Url(const std::string& path) {
    return "http://127.0.0.1:" + std::to_string(Broker().Ports().http) + "/update/" + path;
  }
  // The second stage on the package at `path`, the dialog driven by `drive`.
  void RunSecondStage(const std::string& path, const std::function<void(CDlgUpdate&)>& drive) {
    std::vector<std::string> command = relaunch;
    for (std::string& arg : command) {
      if (arg.rfind("-url:", 0) == 0) arg = "-url:" + Url(path);
      if (arg.rfind("-restart_exe:", 0) == 0 && !restartExe.empty()) arg = "-restart_exe:" + restartExe;
    }
    CDialog::SetModalAnswerer([&](CDialog& dialog) -> INT_PTR {
      auto& d = dynamic_cast<CDlgUpdate&>(dialog);
      PumpMessages();
      drive(d);
      return IDCANCEL;
    });
    RunUpdaterStage(command);
    CDialog::SetModalAnswerer(nullptr);
  }
  // The terminal's start as the updater makes it: the program folder's executable of the offer's
  // name (or restartExe), without arguments.
  std::vector<std::string> TerminalStart() const {
    std::string name = restartExe;
    for (const std::string& arg : relaunch)
      if (name.empty() && arg.rfind("-restart_exe:", 0) == 0) name = arg.substr(13);
    return {program + name};
  }
  int TerminalStarts() const { return int(std::count(starts.begin(), starts.end(), TerminalStart())); }
  // Only the temporary copy is left in TMPDIR.
  bool OnlyTheCopyInTmp() const { return tmp->Entries() == std::vector<std::string>{fs::path(copy).parent_path().string()}; }
  // The terminal started on the folder runs the old version and is offered the update again.
  void ExpectTheOldVersionOfferedAgain() {
    StartTerminal(home);
    TerminalRun& again = Terminal();
    EXPECT_EQ(CConfig::GetInstance()->GetVersionNumber(), oldVersion);
    EXPECT_TRUE(again.RunUntil([&] { return !again.Starts().empty(); }, 20s)) << "the update was not offered again";
    again.KeepHome();
    ResetTerminal();
  }

  std::string packages, home, program, copy;
  // The terminal's executable name the second stage is given, when not the offer's (the test
  // program's own name: the offering terminal runs inside it).
  std::string restartExe;
  int oldVersion = 0;
  std::vector<std::string> relaunch;
  std::vector<std::string> firstStart;  // the terminal's start of the updater's first stage
  std::unique_ptr<ScenarioTmp> tmp;
  std::vector<std::vector<std::string>> starts;
  std::vector<std::string> boxes;
};

// Bad packages as the broker serves them: the real job refuses each, the dialog ends in its
// failed state with the reason, the program folder is byte for byte as it was, and nothing lands
// outside the extraction folder.
TEST_F(UpdateJobE2e, BadPackagesAreRefusedAndLeaveTheProgramFolderAsItWas) {
  ReachSecondStage();
  const std::string escape = "vrm2-e2e-escape-" + std::to_string(::getpid());
  const auto withEntry = [&](ZipFixtureEntry extra) {
    std::vector<ZipFixtureEntry> entries = GoodEntries();
    entries.push_back(std::move(extra));
    return entries;
  };
  WritePackage("parent.zip", withEntry(PackageEntry("../" + escape, "escaped")));
  WritePackage("absolute.zip", withEntry(PackageEntry("/tmp/" + escape, "escaped")));
  WritePackage("longname.zip", withEntry(PackageEntry(std::string(300, 'n'), "long")));
  std::vector<ZipFixtureEntry> corrupted = GoodEntries();
  corrupted[1].crc = Crc32Of(corrupted[1].data) ^ 1u;
  WritePackage("crc.zip", corrupted);
  // Where an escaping name would land: beside the extraction folder, its parent, and /tmp.
  const std::vector<std::string> landings = {tmp->Path() + "/" + escape,
                                             fs::path(tmp->Path()).parent_path().string() + "/" + escape,
                                             "/tmp/" + escape, tmp->Path() + "/tmp/" + escape};
  for (const std::string& l : landings) ASSERT_FALSE(fs::exists(l)) << l;

  // A refused package is named as damaged in the updater's language.
  const char16_t* const damaged[] = {u"无法解压更新包：更新包已损坏或不完整。", u"無法解壓更新包：更新包已損壞或不完整。",
                                     u"The update package could not be extracted: the package is damaged or incomplete."};
  const CString extractFailed = damaged[g_nLanguage >= 0 && g_nLanguage <= 2 ? g_nLanguage : 0];
  const struct Case {
    const char* name;
    std::string path;
    CString text;
  } cases[] = {
      {"a name into the parent folder", "parent.zip", extractFailed},
      {"an absolute name", "absolute.zip", extractFailed},
      {"a 300-byte name", "longname.zip", extractFailed},
      {"a corrupted CRC", "crc.zip", extractFailed},
      {"no length", "fault/nolength/good.zip", LoadUpdateText(113)},
      {"not found", "fault/404/good.zip", LoadUpdateText(113)},
  };
  // What the running terminal writes meanwhile (its log, the HTTP client's cookie jar) is no part
  // of the program.
  const std::vector<std::string> running = {"cookie.txt", "log/"};
  const std::string before = FolderTree(home, running);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int state = -1;
    CString status;
    RunSecondStage(c.path, [&](CDlgUpdate& d) {
      input::Key(d.m_hWnd, Qt::Key_Return);
      EXPECT_TRUE(PumpUntil([&] { return d.m_nState == 4 && !d.m_bWorkerRunning; }, 30000)) << d.m_nState;
      state = d.m_nState;
      status = d.m_strStatus;
      if (&c == &cases[0]) { EXPECT_TRUE(RenderWindowToPng(d.m_hWnd, TestOutputFolder() + "/update-refused-state4.png")); }
    });
    EXPECT_EQ(state, 4);
    EXPECT_EQ(status, c.text) << status.ToUtf8();
    EXPECT_EQ(FolderTree(home, running), before);
    EXPECT_EQ(TerminalStarts(), 1) << "the old terminal was not started again after the failure";
    starts.clear();
    for (const std::string& l : landings) EXPECT_FALSE(fs::exists(l)) << l;
    EXPECT_TRUE(OnlyTheCopyInTmp()) << "the job left temporary files";
  }
  ExpectTheOldVersionOfferedAgain();
}

// The user cancels while the package arrives slowly, and while it is being installed (the
// installation held after its first staged file): the dialog ends, the folder is as it was, the
// job's temporary files are gone, and the terminal runs the old version.
TEST_F(UpdateJobE2e, ACancelDuringTheDownloadOrTheInstallationLeavesTheOldVersion) {
  ReachSecondStage();
  Broker().Server().UpdateFiles().SetSlowPace(200ms);
  std::atomic<bool> staged{false}, released{false};
  SetInstallObserver([&](InstallPhase phase, int done) {
    if (phase == InstallPhase::Staged && done == 1) {
      staged = true;
      staged.notify_all();
      released.wait(false);
    }
    return true;
  });
  const struct Case {
    const char* name;
    std::string path;
    bool atInstall;
  } cases[] = {{"a slow download", "fault/slow/good.zip", false}, {"the installation", "good.zip", true}};
  // The installation's log records the attempt and its undoing; it is no part of the program, nor
  // are what the running terminal writes meanwhile: its own log and the HTTP client's cookie jar,
  // which the cancelled download's connection stores when it ends, at a moment of its own.
  const std::vector<std::string> log = {"Update2.log", "cookie.txt", "log/"};
  const std::string before = FolderTree(home, log);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    staged = false, released = false;
    bool ended = false;
    RunSecondStage(c.path, [&](CDlgUpdate& d) {
      input::Key(d.m_hWnd, Qt::Key_Return);
      if (c.atInstall) {
        EXPECT_TRUE(PumpUntil([&] { return staged.load(); }, 30000)) << "the installation did not start";
      } else {
        EXPECT_TRUE(PumpUntil([&] { return !d.m_strPercent.IsEmpty() && d.m_strPercent != CString(u"0%"); }, 30000));
      }
      EXPECT_EQ(d.m_nState, 2);
      input::Click(d.m_btnCancel.m_hWnd, 20, 10);
      PumpMessages();
      released = true;
      released.notify_all();
      ended = PumpUntil([&] { return !d.m_bWorkerRunning && !d.IsModalLoopRunning(); }, 30000);
      EXPECT_NE(d.m_nState, 3) << "the update finished";
    });
    released = true;
    released.notify_all();
    EXPECT_TRUE(ended) << "the dialog did not end after the cancel";
    EXPECT_EQ(FolderTree(home, log), before);
    EXPECT_EQ(TerminalStarts(), 1) << "the old terminal was not started again";
    starts.clear();
    EXPECT_EQ(fs::exists(home + "/Update2.log"), c.atInstall);
    EXPECT_TRUE(OnlyTheCopyInTmp()) << "the job left temporary files";
  }
  ExpectTheOldVersionOfferedAgain();
}

// The updater's second stage as a process of its own, killed at a point of its job: the child of
// UpdateJobE2e.AJobKilledWhileItRunsLeavesTheOldVersion (the test program started again with this
// test only). The point, the temporary copy and the stage's arguments come in the environment.
TEST(UpdateJobChild, DISABLED_RunsTheSecondStageUntilKilled) {
  const char* at = std::getenv("VRM2_E2E_KILL_AT");
  const char* copyFolder = std::getenv("VRM2_E2E_COPY");
  const char* lines = std::getenv("VRM2_E2E_ARGS");
  if (!at || !copyFolder || !lines) GTEST_SKIP() << "run by its parent scenario only";
  const std::string point = at, copy = copyFolder;
  std::vector<std::string> command;
  for (std::string rest = lines; !rest.empty();) {
    const std::size_t nl = rest.find('\n');
    command.push_back(rest.substr(0, nl));
    rest = nl == std::string::npos ? std::string() : rest.substr(nl + 1);
  }
  EnsureGuiApp();
  SetModuleFolderService([&](bool) { return CString::FromUtf8(copy); });
  SetProcessStartService([](const std::string&, const std::vector<std::string>&) { return 1; });
  SetMessageBoxService([](HWND, const CString&, const CString&, UINT) { return IDOK; });
  PackageJobServices job;
  if (point == "download") job.download = HookedDownload([](int, int done) {
    if (done > 0) ::raise(SIGKILL);
  });
  job.unzip = [&](const CString& archive, const CString& folder) -> BOOL {
    if (point == "extraction") {
      // Killed as soon as the first entry lands, while the rest is still being written.
      const std::string watched = folder.ToUtf8();
      std::thread([watched] {
        for (;;) {
          std::error_code ec;
          if (fs::directory_iterator(watched, ec) != fs::directory_iterator()) ::raise(SIGKILL);
          std::this_thread::yield();
        }
      }).detach();
    }
    const BOOL ok = UnzipToFolder(archive, folder);
    if (point == "extraction") ::raise(SIGKILL);
    return ok;
  };
  SetPackageJobServices(job);
  SetInstallObserver([&](InstallPhase phase, int done) {
    if (point == "staging" && phase == InstallPhase::Staged && done == 1) ::raise(SIGKILL);
    return true;
  });
  CDialog::SetModalAnswerer([](CDialog& dialog) -> INT_PTR {
    input::Key(dialog.m_hWnd, Qt::Key_Return);
    PumpUntil([] { return false; }, 60000);  // the kill ends the wait
    return IDCANCEL;
  });
  RunUpdaterStage(command);
  ADD_FAILURE() << "the job was not killed at " << point;
}

// A job killed while it downloads, extracts or stages the package (the updater's process ended by
// SIGKILL): the terminal started next on the folder runs its old version, every file of the
// package as it was and no stage folder left.
TEST_F(UpdateJobE2e, AJobKilledWhileItRunsLeavesTheOldVersion) {
  ReachSecondStage();
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  std::string args;
  for (std::string arg : relaunch) {
    if (arg.rfind("-url:", 0) == 0) arg = "-url:" + Url("good.zip");
    args += (args.empty() ? "" : "\n") + arg;
  }
  const std::string before = Tree(home);
  for (const char* point : {"download", "extraction", "staging"}) {
    SCOPED_TRACE(point);
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("VRM2_E2E_KILL_AT", point, 1);
      ::setenv("VRM2_E2E_COPY", copy.c_str(), 1);
      ::setenv("VRM2_E2E_ARGS", args.c_str(), 1);
      ::execl(self.c_str(), self.c_str(), "--gtest_filter=UpdateJobChild.DISABLED_RunsTheSecondStageUntilKilled",
              "--gtest_also_run_disabled_tests", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child ended with " << status;
    // Killed while staging, the stage folder is still there for the terminal's start to undo.
    bool staged = false;
    for (const auto& e : fs::directory_iterator(home))
      staged = staged || e.path().filename().string().rfind(".update-stage-", 0) == 0;
    EXPECT_EQ(staged, std::string(point) == "staging");

    StartTerminal(home);
    EXPECT_EQ(CConfig::GetInstance()->GetVersionNumber(), oldVersion);
    EXPECT_EQ(Tree(home), before);
    EXPECT_FALSE(fs::exists(home + "/data/chart.bin"));
    Terminal().KeepHome();
    ResetTerminal();
  }
  // The killed runs left their downloads and extraction folders in TMPDIR; the next update's first
  // stage removes them with the earlier copy, and TMPDIR holds its own new copy only (of what the
  // updater names; the killed test programs leave folders of their own there too).
  const auto updaterEntries = [&] {
    std::vector<std::string> found;
    for (const std::string& e : tmp->Entries())
      if (fs::path(e).filename().string().rfind("u", 0) == 0) found.push_back(e);  // upd…, ucupdate…, uc_update_tq_…
    return found;
  };
  EXPECT_GT(updaterEntries().size(), 1u) << "the killed runs left nothing behind";
  starts.clear();
  RecordStartsAndBoxes();
  SetModuleFolderService([this](bool) { return CString::FromUtf8(program); });
  RunUpdaterStage(firstStart);
  ASSERT_EQ(starts.size(), 1u);
  const std::string newCopy = fs::path(starts[0][0]).parent_path().string();
  EXPECT_NE(newCopy + "/", copy);
  EXPECT_EQ(updaterEntries(), std::vector<std::string>{newCopy});
}

// The terminal really running while the update installs: a stand-in for it (a copy of the shell,
// so the process runs the program folder's own executable) is ended by the job before the first
// file is put in place, and Restart, with the real process start, runs the package's new terminal
// from the program folder.
TEST_F(UpdateJobE2e, TheRunningTerminalIsEndedAndTheNewOneStartedAsProcesses) {
  ReachSecondStage();
  restartExe = "vrm2";
  const std::string ran = packages + "/new-terminal-ran.txt", oldRan = packages + "/old-terminal-ran.txt";
  std::vector<ZipFixtureEntry> entries = GoodEntries();
  entries[0] = PackageEntry("vrm2", "#!/bin/sh\necho \"$$ $*\" > " + ran + "\n", 0755);
  WritePackage("processes.zip", entries);
  const std::string fifo = packages + "/hold";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string terminal = program + "vrm2";
  fs::remove(terminal);
  fs::copy_file(fs::canonical("/bin/sh"), terminal);
  fs::permissions(terminal, fs::perms(0755));
  // The stand-in says it runs, then waits on a pipe nobody writes (no child process of its own).
  const std::string script = "echo \"$$ $*\" > " + oldRan + "; read x < " + fifo;
  const pid_t old = ::fork();
  if (old == 0) {
    ::execl(terminal.c_str(), terminal.c_str(), "-c", script.c_str(), "vrm2", "-login", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ASSERT_GT(old, 0);
  std::atomic<bool> reaped{false};
  // However the scenario ends, the stand-in does not outlive it.
  const std::unique_ptr<void, std::function<void(void*)>> standInGone(this, [&](void*) {
    if (reaped) return;
    ::kill(old, SIGKILL);
    int ignored = 0;
    ::waitpid(old, &ignored, 0);
  });
  ASSERT_TRUE(PumpUntil([&] { return ReadAll(oldRan) == std::to_string(old) + " -login\n"; }, 20000))
      << "the stand-in did not start: " << ReadAll(oldRan);

  std::atomic<bool> endedBeforeCommit{false};
  std::atomic<int> standInStatus{0};
  SetInstallObserver([&](InstallPhase phase, int done) {
    if (phase == InstallPhase::Committed && done == 0) {
      int status = 0;
      endedBeforeCommit = ::waitpid(old, &status, WNOHANG) == old;
      standInStatus = status;
      reaped = endedBeforeCommit.load();
    }
    return true;
  });
  int state = -1;
  CString shown;
  RunSecondStage("processes.zip", [&](CDlgUpdate& d) {
    input::Key(d.m_hWnd, Qt::Key_Return);
    EXPECT_TRUE(PumpUntil([&] { return (d.m_nState == 3 || d.m_nState == 4) && !d.m_bWorkerRunning; }, 60000));
    state = d.m_nState;
    shown = d.m_strStatus;
    if (state != 3) return;
    // Restart with the program's own process start; the recorder again for what follows.
    SetProcessStartService(nullptr);
    input::Click(d.m_btnRestart.m_hWnd, 20, 10);
    PumpMessages();
    SetProcessStartService([this](const std::string& exe, const std::vector<std::string>& args) {
      std::vector<std::string> started{exe};
      started.insert(started.end(), args.begin(), args.end());
      starts.push_back(started);
      return 4600;
    });
  });
  ASSERT_EQ(state, 3) << "the update did not finish: " << shown.ToUtf8();
  EXPECT_TRUE(endedBeforeCommit) << "the running terminal was still there when files were put in place";
  EXPECT_TRUE(WIFSIGNALED(standInStatus.load()) && WTERMSIG(standInStatus.load()) == SIGKILL) << standInStatus;
  // The new terminal ran from the program folder; it ends by itself, and the updater that started
  // it reaps it: no process of it stays behind.
  ASSERT_TRUE(PumpUntil([&] { return !ReadAll(ran).empty(); }, 20000)) << "the new terminal did not run";
  const pid_t started = pid_t(std::stol(ReadAll(ran)));
  EXPECT_EQ(ReadAll(ran), std::to_string(started) + " \n");
  EXPECT_TRUE(PumpUntil([&] { return !ProgramRunning(int(started)) && !fs::exists("/proc/" + std::to_string(started)); },
                        20000))
      << "the new terminal's ended process stays behind";
  EXPECT_EQ(ReadAll(terminal), entries[0].data);
  ASSERT_FALSE(starts.empty());
  EXPECT_EQ(starts.back(), (std::vector<std::string>{program + "update", "-clean", copy}));
}

// The processes of this user running `exe` (its real path; with a trailing "/", any program below
// that folder) with VRM2_HOME `home`.
std::vector<pid_t> RestartedProcessesOf(const std::string& exe, const std::string& home) {
  std::vector<pid_t> found;
  for (const auto& e : fs::directory_iterator("/proc")) {
    const std::string name = e.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code ec;
    const std::string running = fs::read_symlink(e.path() / "exe", ec).string();
    if (ec || (exe.back() == '/' ? running.rfind(exe, 0) != 0 : running != exe)) continue;
    const std::string environ = ReadAll(e.path().string() + "/environ");
    if (environ.find(std::string("VRM2_HOME=") + home + '\0') != std::string::npos) found.push_back(pid_t(std::stoi(name)));
  }
  return found;
}

// Asks a terminal started with VRM2_UI_PROBE=`probe` where its windows are (request `n`); its
// answer, empty when none came within a few seconds.
QJsonArray AskRestartedWindows(const std::string& probe, int n) {
  const std::string answer = probe + "/layout-" + std::to_string(n) + ".json";
  std::ofstream(probe + "/ask-" + std::to_string(n)).put('\n');
  if (!PumpUntil([&] { return fs::exists(answer); }, 5000)) return {};
  QFile file(QString::fromStdString(answer));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QJsonDocument::fromJson(file.readAll()).object()["windows"].toArray();
}

// A user cancels the offered update before it starts: no file changed, and the updater starts the
// old terminal again, for real: the program folder's terminal, which the demo layout links to the
// built program, and whose login window shows. No box.
TEST_F(UpdateJobE2e, ACancelStartsTheOldTerminalAgainAndItsLoginWindowShows) {
  ReachSecondStage();
  restartExe = "vrm2";
  const std::string built = fs::canonical(BuiltProgramFolder() + "/vrm2").string();
  std::error_code noFile;
  ASSERT_EQ(fs::canonical(program + "vrm2", noFile).string(), built) << "the folder's terminal is not the build's";
  const std::string probe = home + "/probe";
  fs::create_directories(probe);
  // What the updater's starts inherit: the program folder (the terminal that started the updater
  // ran on it) and the probe through which the test asks the restarted terminal for its windows.
  ::setenv("VRM2_HOME", home.c_str(), 1);
  ::setenv("VRM2_UI_PROBE", probe.c_str(), 1);
  Broker().Server().Versions().SetOffer("", false);  // the restarted terminal is offered nothing
  const std::unique_ptr<void, std::function<void(void*)>> noneLeft(this, [&](void*) {
    // The terminal, and any updater it might have started from a copy in TMPDIR.
    for (const pid_t pid : RestartedProcessesOf(built, home)) ::kill(pid, SIGKILL);
    for (const pid_t pid : RestartedProcessesOf(tmp->Path() + "/", home)) ::kill(pid, SIGKILL);
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    ::unsetenv("VRM2_UI_PROBE");
    ::unsetenv("VRM2_HOME");
  });
  SetProcessStartService(nullptr);  // the terminal and the clean stage start as processes
  bool ended = false;
  RunSecondStage("good.zip", [&](CDlgUpdate& d) {
    EXPECT_EQ(d.m_nState, 1);
    input::Click(d.m_btnCancel.m_hWnd, 20, 10);
    PumpMessages();
    ended = !d.IsModalLoopRunning();
  });
  RecordStartsAndBoxes();
  EXPECT_TRUE(ended) << "the dialog did not end at the cancel";
  ASSERT_TRUE(PumpUntil([&] { return !RestartedProcessesOf(built, home).empty(); }, 20000)) << "no terminal runs";
  int asked = 0;
  bool loginShown = false;
  PumpUntil([&] {
    const QJsonArray windows = AskRestartedWindows(probe, ++asked);
    for (const QJsonValue& v : windows) {
      const QJsonObject w = v.toObject();
      if (w["id"].toInt() != int(CDlgLogin::kLoginButtonId) || w["class"].toString() != "Button" || !w["visible"].toBool())
        continue;
      for (const QJsonValue& p : windows)
        if (p.toObject()["hwnd"] == w["parent"] && p.toObject()["visible"].toBool()) loginShown = true;
    }
    return loginShown;
  }, 60000);
  EXPECT_TRUE(loginShown) << "the restarted terminal shows no login window";
}

// The updater's stages as the processes they are: the terminal's recorded start, run for real from
// the program folder's own copy of the updater, makes the temporary copy and starts the second
// stage from it; that process is seen running with the program folder to update, stopped, and the
// clean stage, run for real, removes the copy.
TEST_F(UpdateJobE2e, TheFirstAndCleanStagesRunAsProcesses) {
  packages = (fs::temp_directory_path() / "vrm2-e2e-packages-XXXXXX").string();
  ASSERT_NE(::mkdtemp(packages.data()), nullptr);
  Broker().Server().Versions().SetOffer("9.0.0", false);
  StartTerminal();
  TerminalRun& first = Terminal();
  home = first.Home();
  program = home + "/";
  ASSERT_TRUE(first.RunUntil([&] { return !first.Starts().empty(); }, 20s)) << "no update was offered";
  const std::vector<std::string> start = first.Starts().front();
  first.KeepHome();
  ResetTerminal();
  ASSERT_EQ(start.at(1), "-first");
  // The program folder's own updater (the layout links the built one, which would run as the build's).
  const std::string updater = program + "update";
  fs::remove(updater);
  fs::copy_file(BuiltProgramFolder() + "/update", updater);
  fs::permissions(updater, fs::perms(0755));
  tmp = std::make_unique<ScenarioTmp>();
  const std::string output = packages + "/stages.txt";
  const auto run = [&](const std::vector<std::string>& command) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      std::vector<char*> argv;
      for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    return pid;
  };
  // The processes running an updater from a folder of TMPDIR, with their arguments.
  const auto copiesRunning = [&] {
    std::vector<std::pair<pid_t, std::string>> found;
    for (const auto& e : fs::directory_iterator("/proc")) {
      const std::string name = e.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code ec;
      const std::string exe = fs::read_symlink(e.path() / "exe", ec).string();
      if (ec || exe.rfind(tmp->Path() + "/", 0) != 0) continue;
      std::string args = ReadAll(e.path().string() + "/cmdline");
      std::replace(args.begin(), args.end(), '\0', ' ');
      found.emplace_back(pid_t(std::stoi(name)), args);
    }
    return found;
  };
  // However the scenario ends, no stage it started keeps running.
  const std::unique_ptr<void, std::function<void(void*)>> noneLeft(this, [&](void*) {
    for (const auto& [pid, args] : copiesRunning()) ::kill(pid, SIGKILL);
  });

  const pid_t firstStage = run(start);
  ASSERT_GT(firstStage, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(firstStage, &status, 0), firstStage);
  EXPECT_TRUE(WIFEXITED(status)) << status << "\n" << ReadAll(output);
  std::vector<std::pair<pid_t, std::string>> second;
  ASSERT_TRUE(PumpUntil([&] { return !(second = copiesRunning()).empty(); }, 30000))
      << "no second stage runs from a copy\n" << ReadAll(output);
  ASSERT_EQ(second.size(), 1u);
  const auto [secondPid, secondArgs] = second[0];
  ASSERT_EQ(tmp->Entries().size(), 1u);
  const std::string copyFolder = tmp->Entries()[0];
  EXPECT_EQ(fs::path(copyFolder).filename().string().rfind(kTempCopyPrefix, 0), 0u);
  EXPECT_EQ(fs::read_symlink("/proc/" + std::to_string(secondPid) + "/exe").string(), copyFolder + "/update");
  EXPECT_NE(secondArgs.find("-des:" + program), std::string::npos) << secondArgs;
  EXPECT_NE(secondArgs.find("-version:9.0.0"), std::string::npos) << secondArgs;
  // The second stage waits for the user; the test stops it, as a user closing it would leave the copy.
  ::kill(secondPid, SIGKILL);
  EXPECT_TRUE(PumpUntil([&] { return copiesRunning().empty(); }, 20000)) << "the second stage did not stop";
  ASSERT_TRUE(fs::exists(copyFolder + "/update"));

  const pid_t clean = run({updater, "-clean", copyFolder + "/"});
  ASSERT_GT(clean, 0);
  ASSERT_EQ(::waitpid(clean, &status, 0), clean);
  EXPECT_TRUE(WIFEXITED(status)) << status << "\n" << ReadAll(output);
  EXPECT_FALSE(fs::exists(copyFolder)) << "the clean stage left the copy\n" << ReadAll(output);
  EXPECT_TRUE(tmp->Entries().empty());
}

}  // namespace
}  // namespace e2e
