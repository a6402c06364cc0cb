// The installation step on a program folder of the test's own: the files replaced whole or not at
// all (failures, cancels and kills at each point of the staging and the commit), the log, the
// running terminal ended first, the restart, and the straight folder copy.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <thread>
#include <vector>

#include "platform/win/Clock.h"
#include "platform/win/CodePage.h"
#include "platform/win/Process.h"
#include "platform/win/qt/MessageBox.h"
#include "support/TempHome.h"
#include "updater/InstallStep.h"
#include "updater/UpdateApp.h"

namespace {

namespace fs = std::filesystem;

// Whether process `pid` has ended: no entry of it, or one that waits to be reaped (StartProgram
// reaps the programs it started on a thread of its own, a moment later).
bool ProcessEnded(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(in, text)) return true;
  const std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && (text[close + 2] == 'Z' || text[close + 2] == 'X');
}

void WriteFile(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
  fs::create_directories(fs::path(path).parent_path());
  ::chmod(path.c_str(), 0644);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  ::chmod(path.c_str(), mode);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Every entry below `root` (links not followed): path, kind, mode, and bytes or link target. The
// copy's log is left out; so are the installation's own folders (stages, stages set aside) when
// `withStages` is false.
std::string Tree(const std::string& root, bool withStages = true) {
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string rel = fs::relative(it->path(), root).string();
    if (rel == "Update2.log") continue;
    if (!withStages && rel.rfind(".update-", 0) == 0) {
      if (it->is_directory()) it.disable_recursion_pending();
      continue;
    }
    struct stat st;
    ::lstat(it->path().c_str(), &st);
    std::string what = std::to_string(st.st_mode & 07777) + " ";
    if (S_ISLNK(st.st_mode)) what += "link " + fs::read_symlink(it->path()).string();
    else if (S_ISDIR(st.st_mode)) what += "dir";
    else what += "file " + ReadFile(it->path());
    entries[rel] = what;
  }
  std::string out;
  for (const auto& [rel, what] : entries) out += rel + ": " + what + "\n";
  return out;
}

std::string Sha256(const std::string& bytes) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), md, &length, EVP_sha256(), nullptr);
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    char two[3];
    std::snprintf(two, sizeof two, "%02x", md[i]);
    hex += two;
  }
  return hex;
}

// A journal's last change in format 2 or 3, and its end: a new file "vrm3" still staged as f9
// (the commit had not reached it).
std::string StagedLast(int format) {
  return format == 2 ? "F\t9\t0\tvrm3\nE\n" : "F\t9\t0\t6\t" + Sha256("staged") + "\tvrm3\nE\n";
}

std::vector<std::string> StageFolders(const std::string& root) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(root))
    if (e.path().filename().string().rfind(".update-stage-", 0) == 0) found.push_back(e.path().string());
  return found;
}

class InstallStepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    des_ = home_.Path("prog");
    src_ = home_.Path("extracted");
    WriteFile(des_ + "/vrm2", "old terminal", 0755);
    WriteFile(des_ + "/config/zksvr.ini", "[Version]\r\nMajor=2\r\n");
    WriteFile(des_ + "/lang/x.txt", "old language", 0444);
    WriteFile(des_ + "/KData/day.dat", "cache");
    WriteFile(des_ + "/KData/sub/min.dat", "cache");
    WriteFile(des_ + "/sub/keep.txt", "the user's");
    WriteFile(des_ + "/untouched.txt", "not in the package");
    WriteFile(src_ + "/vrm2", "new terminal", 0755);
    WriteFile(src_ + "/config/zksvr.ini", "[Version]\r\nMajor=9\r\n");
    WriteFile(src_ + "/lang/x.txt", "new language");
    WriteFile(src_ + "/new.txt", "new");
    WriteFile(src_ + "/deep/a/b.txt", "nested");
  }
  void TearDown() override {
    SetInstallObserver(nullptr);
    SetProcessStartService(nullptr);
    SetMessageBoxService(nullptr);
  }
  // The files of the package, in staging order (a folder's files before its subfolders).
  static constexpr int kFiles = 5;

  InstallOutcome Install(const std::atomic<bool>* cancel = nullptr) {
    return InstallExtractedTree(CString::FromUtf8(des_), CString::FromUtf8(src_), u"vrm2", cancel);
  }
  void ExpectInstalled() {
    const std::pair<const char*, const char*> files[] = {{"vrm2", "new terminal"},
                                                         {"config/zksvr.ini", "[Version]\r\nMajor=9\r\n"},
                                                         {"lang/x.txt", "new language"},
                                                         {"new.txt", "new"},
                                                         {"deep/a/b.txt", "nested"}};
    for (const auto& [rel, bytes] : files) EXPECT_EQ(ReadFile(des_ + "/" + rel), bytes) << rel;
    EXPECT_EQ(ReadFile(des_ + "/sub/keep.txt"), "the user's");
    EXPECT_EQ(ReadFile(des_ + "/untouched.txt"), "not in the package");
    EXPECT_FALSE(fs::exists(des_ + "/KData"));
    EXPECT_TRUE(StageFolders(des_).empty());
  }

  TempHome home_;
  std::string des_, src_;
};

TEST_F(InstallStepTest, TheExtractedTreeReplacesTheProgramsFilesAndIsLoggedFileByFile) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  vclock::SetTestClock(1765616887000);  // 09:08:07 UTC
  ASSERT_EQ(Install(), InstallOutcome::Installed);
  vclock::UseRealClock();
  ExpectInstalled();
  struct stat st;
  ::stat((des_ + "/vrm2").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  ::stat((des_ + "/lang/x.txt").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0644u);  // the package's mode, not the old read-only one
  EXPECT_FALSE(fs::exists(src_));

  const auto folder = [&](const std::string& s, const std::string& d) {
    return "09:08:07: copy folder, src folder path \"" + s + "\", dest folder path \"" + d + "\"\r\n";
  };
  const auto file = [&](const std::string& rel) {
    return "09:08:07: copy file, src file path \"" + src_ + "/" + rel + "\", dest file path \"" + des_ + "/" + rel +
           "\"\r\n";
  };
  EXPECT_EQ(ReadFile(des_ + "/Update2.log"),
            folder(src_, des_) + file("new.txt") + file("vrm2") + folder(src_ + "/config", des_ + "/config") +
                file("config/zksvr.ini") + folder(src_ + "/deep", des_ + "/deep") +
                folder(src_ + "/deep/a", des_ + "/deep/a") + file("deep/a/b.txt") +
                folder(src_ + "/lang", des_ + "/lang") + file("lang/x.txt"));
}

TEST_F(InstallStepTest, TheLogIsGbkAppendedAndCutsLongEvents) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  vclock::SetTestClock(1765616887000);
  const CString folder = CString::FromUtf8(des_);
  WriteUpdateLog(folder, u"升级 one");
  WriteUpdateLog(folder, CString(u'x', 2000));
  vclock::UseRealClock();
  const std::string log = ReadFile(des_ + "/Update2.log");
  const std::string first = "09:08:07: " + WideToGbk(u"升级 one") + "\r\n";
  ASSERT_EQ(log.substr(0, first.size()), first);
  EXPECT_EQ(log.substr(first.size()), "09:08:07: " + std::string(1023, 'x') + "\r\n");
}

TEST_F(InstallStepTest, AFailedStagingChangesNothingAndKeepsTheExtractedTree) {
  const std::string before = Tree(des_);
  const std::string srcBefore = Tree(src_);
  SetInstallObserver([](InstallPhase phase, int done) { return !(phase == InstallPhase::Staged && done == 3); });
  CUpdateApp app;
  g_strDesFolder = CString::FromUtf8(des_);
  g_strSourceFolder = CString::FromUtf8(src_);
  g_strRestartExe = u"vrm2";
  CString result;
  app.RunStep(result, 2);
  // The folder and the cause in the dialog's language (the observer's refusal is an I/O error).
  EXPECT_EQ(result, CString::FromUtf8("无法写入程序文件夹 " + des_ + "：读写错误（错误码 5）。"));
  EXPECT_EQ(Tree(des_), before);
  EXPECT_EQ(Tree(src_), srcBefore);
  const std::string log = ReadFile(des_ + "/Update2.log");
  EXPECT_EQ(log.substr(log.size() - 20), ": CopyFile error 5\r\n");
}

TEST_F(InstallStepTest, AFailureOrACancelDuringTheCommitRollsEverythingBack) {
  const std::string before = Tree(des_);
  const std::string srcBefore = Tree(src_);
  for (bool cancel : {false, true}) {
    for (int k : {0, 1, kFiles - 1}) {
      SCOPED_TRACE(std::string(cancel ? "cancel" : "failure") + " after " + std::to_string(k));
      std::atomic<bool> flag{false};
      SetInstallObserver([&](InstallPhase phase, int done) {
        if (phase != InstallPhase::Committed || done != k) return true;
        if (cancel) flag = true;
        return cancel;
      });
      EXPECT_EQ(Install(&flag), cancel ? InstallOutcome::Cancelled : InstallOutcome::CopyFailed);
      EXPECT_EQ(Tree(des_), before);
      EXPECT_EQ(Tree(src_), srcBefore);
    }
  }
  // Through the application: a cancel has its own text.
  CUpdateApp app;
  g_strDesFolder = CString::FromUtf8(des_);
  g_strSourceFolder = CString::FromUtf8(src_);
  g_strRestartExe = u"vrm2";
  SetInstallObserver([&](InstallPhase phase, int done) {
    if (phase == InstallPhase::Committed && done == 1) app.m_bCancel = true;
    return true;
  });
  CString result;
  app.InstallPackage(result);
  EXPECT_EQ(result, LoadUpdateText(kTextInstallCancelled));
  EXPECT_FALSE(result.IsEmpty());
  EXPECT_EQ(Tree(des_), before);
}

// Runs the installation in a child process that kills itself at one point; the child's end.
int InstallKilledAt(const std::string& des, const std::string& src, InstallPhase phase, int at) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    SetInstallObserver([phase, at](InstallPhase p, int done) {
      if (p == phase && done == at) ::raise(SIGKILL);
      return true;
    });
    InstallExtractedTree(CString::FromUtf8(des), CString::FromUtf8(src), u"vrm2", nullptr);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST_F(InstallStepTest, AKilledInstallationIsUndoneOrFinishedByTheNextStart) {
  const std::string before = Tree(des_);
  struct Case {
    InstallPhase phase;
    int at;
    bool finished;  // the last rename was done: the new version stays
  } cases[] = {
      {InstallPhase::Staged, 2, false},    {InstallPhase::Committed, 0, false},
      {InstallPhase::Committed, 1, false}, {InstallPhase::Committed, kFiles - 1, false},
      {InstallPhase::Committed, kFiles, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.phase)) + " " + std::to_string(c.at));
    const int status = InstallKilledAt(des_, src_, c.phase, c.at);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(StageFolders(des_).size(), 1u);
    if (c.phase == InstallPhase::Staged) { EXPECT_EQ(Tree(des_, false), before); }  // nothing touched yet
    RecoverInterruptedInstall(CString::FromUtf8(des_));
    if (c.finished) {
      ExpectInstalled();
      // The extracted package lies outside the program folder: the recovery never touches it.
      EXPECT_EQ(ReadFile(src_ + "/vrm2"), "new terminal");
    } else {
      EXPECT_EQ(Tree(des_), before);
      EXPECT_TRUE(StageFolders(des_).empty());
    }
  }
}

// The terminal's executable goes in last, so that a terminal started on a folder the commit left
// half done always finds the new version once its executable is there: killed right after that
// rename, the installation is finished, never undone.
TEST_F(InstallStepTest, AKillAfterTheExecutablesRenameRollsForward) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    SetInstallObserver([this](InstallPhase phase, int) {
      if (phase == InstallPhase::Committed && ReadFile(des_ + "/vrm2") == "new terminal") ::raise(SIGKILL);
      return true;
    });
    InstallExtractedTree(CString::FromUtf8(des_), CString::FromUtf8(src_), u"vrm2", nullptr);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  RecoverInterruptedInstall(CString::FromUtf8(des_));
  ExpectInstalled();
}

// A recovery run while an installation is under way (a terminal started on the folder during the
// staging or the commit) leaves the installer's stage alone: the installation ends as it would
// have without it.
TEST_F(InstallStepTest, ARecoveryDuringAnInstallationLeavesItsStageAlone) {
  for (const InstallPhase phase : {InstallPhase::Staged, InstallPhase::Committed}) {
    SCOPED_TRACE(int(phase));
    SetUp();  // the old version again
    std::atomic<bool> reached{false}, released{false};
    SetInstallObserver([&](InstallPhase p, int done) {
      if (p == phase && done == 2) {
        reached = true;
        reached.notify_all();
        released.wait(false);
      }
      return true;
    });
    InstallOutcome outcome = InstallOutcome::CopyFailed;
    std::thread installer([&] { outcome = Install(); });
    reached.wait(false);
    ASSERT_EQ(StageFolders(des_).size(), 1u);
    RecoverInterruptedInstall(CString::FromUtf8(des_));
    EXPECT_EQ(StageFolders(des_).size(), 1u);
    released = true;
    released.notify_all();
    installer.join();
    SetInstallObserver(nullptr);
    EXPECT_EQ(outcome, InstallOutcome::Installed);
    ExpectInstalled();
    const std::string log = ReadFile(des_ + "/Update2.log");
    EXPECT_NE(log.find("is in use by a running installation, left alone"), std::string::npos) << log;
  }
}

// The stage (or its folder of old copies) removed under a running commit: the commit stops, and
// the undoing stops too, for it can account for nothing. Every file of the package is still in the
// program folder, the old or the new one; none was deleted.
TEST_F(InstallStepTest, ACommitWhoseStageIsGoneStopsAndDeletesNothing) {
  const std::pair<const char*, const char*> files[] = {{"vrm2", "terminal"},
                                                       {"config/zksvr.ini", "Major="},
                                                       {"lang/x.txt", "language"},
                                                       {"sub/keep.txt", "the user's"},
                                                       {"untouched.txt", "not in the package"}};
  for (const char* removed : {"", "/old"}) {
    SCOPED_TRACE(std::string("removed: stage") + removed);
    SetUp();
    SetInstallObserver([&](InstallPhase phase, int done) {
      if (phase == InstallPhase::Committed && done == 2) fs::remove_all(StageFolders(des_).at(0) + removed);
      return true;
    });
    bool changed = false;
    EXPECT_EQ(InstallExtractedTree(CString::FromUtf8(des_), CString::FromUtf8(src_), u"vrm2", nullptr, nullptr, &changed),
              InstallOutcome::CopyFailed);
    EXPECT_TRUE(changed);
    for (const auto& [rel, part] : files) EXPECT_NE(ReadFile(des_ + "/" + rel).find(part), std::string::npos) << rel;
    const std::string log = ReadFile(des_ + "/Update2.log");
    EXPECT_NE(log.find("is gone"), std::string::npos) << log;
  }
}

// A damaged or hostile stage as it was found in a program folder: two of the user's files named as
// new files of an installation (existed 0, no staged copy left), in the previous journal format.
// The recovery deleted both. Now neither goes, and the undoing says it was not whole.
TEST_F(InstallStepTest, ARecoveryNeverDeletesWhatItCannotProveItPutThere) {
  WriteFile(des_ + "/UserData/User.ini", "[account]\r\ncount=1\r\nname1=80001\r\n");
  WriteFile(des_ + "/DATA/formular.dat", std::string("\x05\0\0\0formulas", 12));
  const std::string stage = des_ + "/.update-stage-abc123";
  fs::create_directories(stage + "/new");
  fs::create_directories(stage + "/old");
  WriteFile(stage + "/new/f2", "staged");
  WriteFile(stage + "/journal",
            "vrm2-install-journal 2\nF\t0\t0\tUserData/User.ini\nF\t1\t0\tDATA/formular.dat\nF\t2\t1\tzzz-not-there\nE\n");
  RecoverInterruptedInstall(CString::FromUtf8(des_));
  EXPECT_EQ(ReadFile(des_ + "/UserData/User.ini"), "[account]\r\ncount=1\r\nname1=80001\r\n");
  EXPECT_EQ(ReadFile(des_ + "/DATA/formular.dat"), std::string("\x05\0\0\0formulas", 12));
  const std::string log = ReadFile(des_ + "/Update2.log");
  EXPECT_EQ(log.find("was undone"), std::string::npos) << log;
  EXPECT_NE(log.find("\"UserData/User.ini\" left as it is"), std::string::npos) << log;
  EXPECT_NE(log.find("\"DATA/formular.dat\" left as it is"), std::string::npos) << log;
  EXPECT_NE(log.find("could not be undone whole"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(stage));
  EXPECT_TRUE(fs::exists(des_ + "/.update-set-aside-abc123/journal"));

  // A journal of the previous format that a killed installation left is still undone where that
  // loses nothing: the old copy goes back over the new one.
  const std::string before = Tree(des_, false);
  WriteFile(des_ + "/lang/x.txt", "new language");
  const std::string stage2 = des_ + "/.update-stage-def456";
  WriteFile(stage2 + "/new/f1", "new terminal");
  WriteFile(stage2 + "/old/f0", "old language", 0444);
  WriteFile(stage2 + "/journal", "vrm2-install-journal 2\nF\t0\t1\tlang/x.txt\nF\t1\t1\tvrm2\nE\n");
  RecoverInterruptedInstall(CString::FromUtf8(des_));
  EXPECT_EQ(Tree(des_, false), before);
  EXPECT_FALSE(fs::exists(stage2));
}

// While the commit replaces a file, its name holds the old file or the new one at every moment: a
// terminal started then finds its executable. The watch sees every name leave its folder.
TEST_F(InstallStepTest, EveryReplacedNameHoldsAFileThroughoutTheCommit) {
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  std::map<int, std::string> folders;
  for (const char* folder : {"", "/config", "/lang"})
    folders[::inotify_add_watch(watch, (des_ + folder).c_str(), IN_MOVED_FROM | IN_DELETE)] = folder;
  ASSERT_EQ(Install(), InstallOutcome::Installed);
  ExpectInstalled();
  std::vector<std::string> gone;
  alignas(inotify_event) char buffer[65536];
  for (ssize_t n; (n = ::read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(at);
      if (e->len) gone.push_back(folders[e->wd] + "/" + e->name);
      at += sizeof(inotify_event) + e->len;
    }
  }
  ::close(watch);
  for (const char* replaced : {"/vrm2", "/config/zksvr.ini", "/lang/x.txt"})
    EXPECT_EQ(std::count(gone.begin(), gone.end(), replaced), 0) << replaced << " left its folder";
  // The watch sees names go: the stage and the cache folder did.
  EXPECT_NE(std::count(gone.begin(), gone.end(), "/KData"), 0);
}

// Journals that name what is not theirs, as a hostile or damaged stage folder holds them. The
// recovery acts on none of it: the folder outside the program folder and the program folder stay
// as they were, and an untrusted journal's stage is set aside (renamed, not removed) and logged.
TEST_F(InstallStepTest, AJournalNamingWhatIsNotItsOwnIsNeverActedOn) {
  const std::string outside = home_.Path("outside");
  const std::string stage = des_ + "/.update-stage-hostil";
  const auto stageWith = [&](const std::string& journal) {
    fs::create_directories(stage + "/new");
    fs::create_directories(stage + "/old");
    WriteFile(stage + "/journal", journal);
  };
  struct Case {
    const char* what;
    std::function<void()> make;
    bool trusted;  // the journal is read; what it names through a link is left as it is
  };
  const std::string v2 = "vrm2-install-journal 2\n";
  const std::vector<Case> cases = {
      {"the extracted package named in an earlier format",
       [&] { stageWith("vrm2-install-journal 1\nS\t" + outside + "\nE\n"); }, false},
      {"a source folder line", [&] { stageWith(v2 + "S\t" + outside + "\nE\n"); }, false},
      {"a path out of the folder", [&] { stageWith(v2 + "F\t0\t0\t../outside/keep.txt\nE\n"); }, false},
      {"an absolute path", [&] { stageWith(v2 + "F\t0\t0\t" + outside + "/keep.txt\nE\n"); }, false},
      {"a path into another stage", [&] { stageWith(v2 + "M\t0\t1\t.update-stage-other\nE\n"); }, false},
      {"a journal without its end", [&] { stageWith(v2 + "F\t0\t0\tuntouched.txt\n"); }, false},
      {"a staged entry named twice", [&] { stageWith(v2 + "F\t0\t1\tvrm2\nF\t0\t1\tlang/x.txt\nE\n"); }, false},
      {"an index that is no number", [&] { stageWith(v2 + "F\t-1\t1\tvrm2\nE\n"); }, false},
      {"bytes that are no journal", [&] { stageWith(std::string("\0\xff\x01garbage\n", 11)); }, false},
      {"folders of old copies that are a link", [&] {
         stageWith(v2 + "F\t0\t1\tvrm2\nE\n");
         fs::remove_all(stage + "/old");
         fs::create_directory_symlink(outside, stage + "/old");
       }, false},
      // Trusted journals that cannot show a file in place is theirs, or that name the user's own
      // data: what they name stays.
      // Each names last a file still staged: the commit had not ended, so it is undone.
      {"a new file in the previous format, which notes no digest", [&] {
         stageWith(v2 + "F\t0\t0\tuntouched.txt\nF\t9\t0\tvrm3\nE\n");
         WriteFile(stage + "/new/f9", "staged");
       }, true},
      {"a new file whose digest is another file's", [&] {
         stageWith("vrm2-install-journal 3\nF\t0\t0\t18\t" + std::string(64, 'a') + "\tuntouched.txt\n" + StagedLast(3));
         WriteFile(stage + "/new/f9", "staged");
       }, true},
      {"the user's settings as a new file with their own digest", [&] {
         WriteFile(des_ + "/UserData/80001/setting.ini", "[MainGrid]\n");
         stageWith("vrm2-install-journal 3\nF\t0\t0\t11\t" + Sha256("[MainGrid]\n") +
                   "\tUserData/80001/setting.ini\n" + StagedLast(3));
         WriteFile(stage + "/new/f9", "staged");
       }, true},
      {"the user folder as a folder of links", [&] {
         WriteFile(des_ + "/UserData/User.ini", "[account]\n");
         stageWith(v2 + "M\t0\t1\tUserData\n" + StagedLast(2));
         fs::create_directory_symlink(outside, stage + "/old/m0");
         WriteFile(stage + "/new/f9", "staged");
       }, true},
      {"a folder of links that holds a file of its own", [&] {
         stageWith(v2 + "M\t0\t1\tsub\n" + StagedLast(2));
         fs::create_directory_symlink(outside, stage + "/old/m0");
         WriteFile(stage + "/new/f9", "staged");
       }, true},
      // Trusted journals whose paths reach through a link in the program folder: not followed.
      {"a new file through a linked folder", [&] {
         fs::create_directory_symlink(outside, des_ + "/linked");
         stageWith(v2 + "F\t0\t0\tlinked/keep.txt\nF\t1\t0\tvrm3\nE\n");
         WriteFile(stage + "/new/f1", "staged");
       }, true},
      {"an old file through a linked folder", [&] {
         fs::create_directory_symlink(outside, des_ + "/linked");
         stageWith(v2 + "F\t0\t1\tlinked/keep.txt\nF\t1\t0\tvrm3\nE\n");
         WriteFile(stage + "/new/f1", "staged");
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(des_);
    fs::remove_all(outside);
    SetUp();
    WriteFile(outside + "/keep.txt", "precious");
    WriteFile(outside + "/sub/more.txt", "precious too");
    c.make();
    const std::string before = Tree(des_, false);
    const std::string outsideBefore = Tree(outside);
    RecoverInterruptedInstall(CString::FromUtf8(des_));
    EXPECT_EQ(Tree(outside), outsideBefore);
    EXPECT_EQ(Tree(des_, false), before);
    std::vector<std::string> aside;
    for (const auto& e : fs::directory_iterator(des_))
      if (e.path().filename().string().rfind(".update-set-aside-", 0) == 0) aside.push_back(e.path().string());
    const std::string log = ReadFile(des_ + "/Update2.log");
    ASSERT_EQ(aside.size(), 1u) << log;
    EXPECT_TRUE(fs::exists(aside[0] + "/journal"));
    EXPECT_FALSE(fs::exists(stage));
    EXPECT_NE(log.find(c.trusted ? "left as it is" : "not trusted"), std::string::npos) << log;
    // Once aside, no later start looks at it again.
    RecoverInterruptedInstall(CString::FromUtf8(des_));
    EXPECT_TRUE(fs::exists(aside[0] + "/journal"));
    fs::remove(des_ + "/linked");
  }
}

TEST_F(InstallStepTest, EveryStageOfTheUpdaterRecoversFirst) {
  const std::string before = Tree(des_);
  ASSERT_TRUE(WIFSIGNALED(InstallKilledAt(des_, src_, InstallPhase::Committed, 2)));
  SetMessageBoxService([](HWND, const CString&, const CString&, UINT) { return IDOK; });
  // A second stage started without its address still recovers its program folder before it
  // complains.
  AfxSetCommandLine({CString::FromUtf8("-des:" + des_ + "/"), u"-version:9.0.0"});
  CUpdateApp app;
  app.InitInstance();
  EXPECT_EQ(Tree(des_), before);
}

TEST_F(InstallStepTest, TheRunningTerminalOfTheProgramFolderIsEndedFirstAndNoOtherOne) {
  const std::string other = home_.Path("elsewhere");
  fs::create_directories(other);
  fs::copy_file("/bin/sleep", des_ + "/vrm2", fs::copy_options::overwrite_existing);
  fs::copy_file("/bin/sleep", other + "/vrm2");
  SetProcessStartService(nullptr);
  const int mine = StartProgram(des_ + "/vrm2", {"60"});
  const int theirs = StartProgram(other + "/vrm2", {"60"});
  ASSERT_GT(mine, 0);
  ASSERT_GT(theirs, 0);
  int endedBeforeCopy = -1;
  SetInstallObserver([&](InstallPhase phase, int done) {
    if (phase == InstallPhase::Staged && done == 1 && endedBeforeCopy < 0) {
      endedBeforeCopy = ProcessEnded(mine) ? 1 : 0;
    }
    return true;
  });
  CUpdateApp app;
  g_strDesFolder = CString::FromUtf8(des_);
  g_strSourceFolder = CString::FromUtf8(src_);
  g_strRestartExe = u"vrm2";
  CString result;
  app.InstallPackage(result);
  const bool theirsAlive = !ProcessEnded(theirs);
  ::kill(theirs, SIGKILL);
  if (endedBeforeCopy != 1) ::kill(mine, SIGKILL);
  EXPECT_TRUE(result.IsEmpty()) << result.ToUtf8();
  EXPECT_EQ(endedBeforeCopy, 1);
  EXPECT_TRUE(theirsAlive);
  EXPECT_EQ(ReadFile(des_ + "/vrm2"), "new terminal");
}

// Folders laid out as a demo folder is link their terminal to one built program: the terminal that
// runs on the folder being updated is ended, the one running the same program on another folder
// is not.
TEST_F(InstallStepTest, ALinkedTerminalIsEndedOnlyWhereItRunsOnTheFolder) {
  const std::string built = home_.Path("build/vrm2");
  fs::create_directories(home_.Path("build"));
  fs::copy_file("/bin/sleep", built);
  fs::remove(des_ + "/vrm2");
  fs::create_symlink(built, des_ + "/vrm2");
  const std::string other = home_.Path("elsewhere");
  fs::create_directories(other);
  fs::create_symlink(built, other + "/vrm2");
  SetProcessStartService(nullptr);
  const std::string saved = std::getenv("VRM2_HOME") ? std::getenv("VRM2_HOME") : "";
  const auto startOn = [&](const std::string& folder) {
    ::setenv("VRM2_HOME", (folder + "/").c_str(), 1);
    return StartProgram(built, {"60"});
  };
  const int mine = startOn(des_), theirs = startOn(other);
  ::setenv("VRM2_HOME", saved.c_str(), 1);
  ASSERT_GT(mine, 0);
  ASSERT_GT(theirs, 0);
  EXPECT_EQ(EndRunningProgram(CString::FromUtf8(des_ + "/vrm2")), EndProgramResult::Ended);
  EXPECT_TRUE(ProcessEnded(mine)) << "the folder's terminal still runs";
  EXPECT_FALSE(ProcessEnded(theirs)) << "the other folder's terminal was ended";
  for (const int pid : {mine, theirs}) ::kill(pid, SIGKILL);
}

TEST_F(InstallStepTest, LinksIntoABuildAreReplacedNeverWrittenThrough) {
  // A program folder laid out as scripts/demo-home does: files and folders linked into bin/.
  const std::string bin = home_.Path("bin");
  WriteFile(bin + "/vrm2", "built terminal", 0755);
  WriteFile(bin + "/lang/x.txt", "built language");
  WriteFile(bin + "/lang/y.txt", "built other language");
  fs::remove(des_ + "/vrm2");
  fs::remove_all(des_ + "/lang");
  fs::create_symlink(bin + "/vrm2", des_ + "/vrm2");
  fs::create_directory_symlink(bin + "/lang", des_ + "/lang");
  const std::string binBefore = Tree(bin);
  const std::string before = Tree(des_);

  // A failed commit puts the links back.
  SetInstallObserver([](InstallPhase phase, int done) { return !(phase == InstallPhase::Committed && done == kFiles); });
  EXPECT_EQ(Install(), InstallOutcome::CopyFailed);
  EXPECT_EQ(Tree(des_), before);
  EXPECT_EQ(Tree(bin), binBefore);

  SetInstallObserver(nullptr);
  ASSERT_EQ(Install(), InstallOutcome::Installed);
  EXPECT_EQ(Tree(bin), binBefore);
  EXPECT_FALSE(fs::is_symlink(des_ + "/vrm2"));
  EXPECT_EQ(ReadFile(des_ + "/vrm2"), "new terminal");
  EXPECT_FALSE(fs::is_symlink(des_ + "/lang"));
  EXPECT_EQ(ReadFile(des_ + "/lang/x.txt"), "new language");
  EXPECT_TRUE(fs::is_symlink(des_ + "/lang/y.txt"));  // the rest of the linked folder still links
  EXPECT_EQ(ReadFile(des_ + "/lang/y.txt"), "built other language");
}

TEST_F(InstallStepTest, TheRestartStartsTheNewTerminalWithoutArguments) {
  std::vector<std::pair<std::string, std::vector<std::string>>> starts;
  int answer = 777;
  SetProcessStartService([&](const std::string& program, const std::vector<std::string>& args) {
    starts.emplace_back(program, args);
    return answer;
  });
  std::vector<std::string> boxes;
  SetMessageBoxService([&](HWND, const CString& text, const CString&, UINT) {
    boxes.push_back(text.ToUtf8());
    return IDOK;
  });
  CUpdateApp app;
  g_strDesFolder = CString::FromUtf8(des_);
  g_strRestartExe = u"vrm2";
  CString result = u"stale";
  app.RunStep(result, 3);
  EXPECT_TRUE(result.IsEmpty());
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].first, des_ + "/vrm2");
  EXPECT_TRUE(starts[0].second.empty());
  EXPECT_TRUE(boxes.empty());
  answer = -1;
  // The box is in the language the updater was started in.
  const std::pair<int, const char*> failures[] = {{1, "無法啟動 "}, {2, "Failed to start "}, {0, "无法启动 "}};
  for (const auto& [language, words] : failures) {
    boxes.clear();
    g_nLanguage = language;
    app.RunStep(result, 3);
    EXPECT_EQ(boxes, std::vector<std::string>{words + des_ + "/vrm2"}) << language;
  }
  app.RunStep(result, 7);  // no such step
  EXPECT_EQ(starts.size(), 4u);  // one start, then one try in each language
}

TEST_F(InstallStepTest, TheStraightFolderCopyStopsAtTheFirstFailingFile) {
  const std::string to = home_.Path("copy");
  ASSERT_TRUE(CopyFolderTree(CString::FromUtf8(to), CString::FromUtf8(src_), CString::FromUtf8(to)));
  EXPECT_EQ(Tree(to), Tree(src_));

  // A folder where the package has a file: that file fails, what came before it stays.
  const std::string blocked = home_.Path("blocked");
  fs::create_directories(blocked + "/vrm2/inside");
  EXPECT_FALSE(CopyFolderTree(CString::FromUtf8(blocked), CString::FromUtf8(src_), CString::FromUtf8(blocked)));
  EXPECT_EQ(ReadFile(blocked + "/new.txt"), "new");
  EXPECT_FALSE(fs::exists(blocked + "/config"));
  const std::string log = ReadFile(blocked + "/Update2.log");
  EXPECT_NE(log.find("CopyFile error 21\r\n"), std::string::npos) << log;  // EISDIR
}

TEST_F(InstallStepTest, DeletingATreeFollowsNoLink) {
  const std::string outside = home_.Path("outside/keep.txt");
  WriteFile(outside, "precious");
  fs::create_symlink(home_.Path("outside"), des_ + "/KData/link");
  DeleteFolderTree(u"");
  EXPECT_TRUE(fs::exists(des_));
  DeleteFolderTree(CString::FromUtf8(des_));
  EXPECT_FALSE(fs::exists(des_));
  EXPECT_EQ(ReadFile(outside), "precious");
}

TEST(UpdateFailureCause, EachCauseIsNamedInTheDialogsLanguage) {
  const struct {
    int error;
    int language;
    const char16_t* cause;
  } cases[] = {
      {ENOSPC, 0, u"磁盘空间不足。"},
      {ENOSPC, 1, u"磁碟空間不足。"},
      {ENOSPC, 2, u"the disk is full."},
      {EDQUOT, 0, u"磁盘空间不足。"},
      {EROFS, 0, u"文件夹是只读的。"},
      {EROFS, 2, u"the folder is read-only."},
      {EACCES, 1, u"沒有寫入權限。"},
      {EPERM, 2, u"permission denied."},
      {EXDEV, 0, u"文件夹跨越不同的磁盘，文件无法替换。"},
      {EXDEV, 2, u"the folder spans another disk, so its files cannot be replaced."},
      {EIO, 0, u"读写错误（错误码 5）。"},
      {EIO, 2, u"input/output error (code 5)."},
  };
  for (const auto& c : cases) {
    g_nLanguage = c.language;
    EXPECT_EQ(UpdateFailureCause(c.error), CString(c.cause)) << c.error << " in " << c.language;
  }
  g_nLanguage = 0;
  EXPECT_EQ(UpdateFailureCause(0, kTextCausePackageDamaged), CString(u"更新包已损坏或不完整。"));
}

}  // namespace
