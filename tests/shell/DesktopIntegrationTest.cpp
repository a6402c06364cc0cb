// What the program leaves on the user's desktop: the "zkvrm2" URL handler, the count of its
// running copies, and the auto-start entries. Every folder is a temporary one.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "AppTestKit.h"
#include "core/Config.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/DesktopEntry.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/Process.h"
#include "shell/app/AutoRun.h"
#include "shell/app/WebProtocolCommandLineInfo.h"
#include "shell/frame/MainFrame.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

// Points the desktop folders into `home` for the scope: data/, config/, the system-wide
// etc-xdg/ (or, when `systemWritable` is false, a path below a plain file, which nobody can make)
// and run/. The previous values come back afterwards.
class ScopedDesktop {
 public:
  // The plain file is written first because a path below it cannot be created whoever runs the
  // tests; folder permissions would not stop root. Tests may set these variables again inside the
  // scope, since the destructor restores what was there before it.
  ScopedDesktop(const TempHome& home, bool systemWritable = true) {
    home.Write("blocker", "a file, so nothing can be made below it");
    Set("XDG_DATA_HOME", home.Path("data"));
    Set("XDG_CONFIG_HOME", home.Path("config-home"));
    Set("XDG_CONFIG_DIRS", systemWritable ? home.Path("etc-xdg") : home.Path("blocker/etc-xdg"));
    Set("XDG_RUNTIME_DIR", home.Path("run"));
  }
  ~ScopedDesktop() {
    for (auto& [name, value] : old_) ::setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  void Set(const char* name, const std::string& value) {
    const char* old = std::getenv(name);
    // The old value is copied before setenv runs, which may invalidate the pointer from getenv. A
    // variable that was not set is kept as empty text.
    old_.emplace_back(name, old ? old : "");
    ::setenv(name, value.c_str(), 1);
  }
  std::vector<std::pair<std::string, std::string>> old_;
};

// Returns the keys as UTF-8 so a failed comparison prints readably. An entry that cannot be read
// gives an empty map, which then fails against the expected keys.
std::map<std::string, std::string> EntryKeys(const std::string& path) {
  std::map<CString, CString> keys;
  std::map<std::string, std::string> out;
  if (ReadDesktopEntry(CString::FromUtf8(path), keys))
    for (auto& [k, v] : keys) out[k.ToUtf8()] = v.ToUtf8();
  return out;
}

// Uses the program's own formatter, so a comparison with it proves which program and field were
// written but not the quoting. The URL handler test pins the quoting with a literal.
std::string ExecOf(const CString& program, const char* field = "") {
  return FormatExecLine(program, CString::FromUtf8(field)).ToUtf8();
}

// In the auto-start tests "this program" is the running test executable.
std::string Exe() { return GetExecutablePath().ToUtf8(); }
std::string ExeFolder() { return Exe().substr(0, Exe().rfind('/')); }

}  // namespace

// ------------------------------------------------------------------------ the URL handler

TEST(UrlProtocol, RegistersOnceAndKeepsForeignAssociations) {
  TempHome home;
  ScopedDesktop desktop(home);
  // The scheme already has a line under Added Associations. Registration has to add its own under
  // Default Applications and leave this one, the other default and the comment alone.
  const std::string mimeapps =
      "[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\n"
      "x-scheme-handler/zkvrm2=other.desktop;\n# kept comment\n";
  home.Write("config-home/mimeapps.list", mimeapps);
  // A desktop tool on PATH is started for the folder, never through a shell.
  home.Write("tools/update-desktop-database", "#!/bin/sh\n");
  ::chmod(home.Path("tools/update-desktop-database").c_str(), 0755);
  // Kept so that PATH can be put back after the call. The test PATH starts with a relative folder,
  // and the start expected below names the tool by its absolute path.
  const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", ("relative:" + home.Path("tools")).c_str(), 1);
  std::vector<std::string> started;
  // Records the program and its first argument in place of a real start. The lambda refers to a
  // local vector, so the service must be reset before the test returns.
  SetProcessStartService([&](const std::string& program, const std::vector<std::string>& args) {
    started.push_back(program + " " + (args.empty() ? "" : args[0]));
    return 4242;
  });

  // The answer is 0 for failure, 1 for a new registration and 2 when an entry was already there.
  // An empty program path fails before even the folder is made.
  EXPECT_EQ(RegisterUrlProtocol(CString()), 0);
  EXPECT_FALSE(home.Exists("data/applications"));

  // The space in the path forces the quotes that the Exec line is checked for.
  const CString exe = u"/opt/VRM2 terminal/vrm2";
  EXPECT_EQ(RegisterUrlProtocol(exe), 1);
  SetProcessStartService(nullptr);
  ::setenv("PATH", oldPath.c_str(), 1);
  const std::string entry = home.Path("data/applications/zkvrm2.desktop");
  EXPECT_EQ(EntryKeys(entry), (std::map<std::string, std::string>{
                                  {"Type", "Application"},
                                  {"Name", "zkvrm2Protocol"},
                                  {"Exec", ExecOf(exe, "%u")},
                                  {"Icon", EscapeDesktopString(MainIconPath()).ToUtf8()},
                                  {"MimeType", "x-scheme-handler/zkvrm2;"},
                                  {"NoDisplay", "true"},
                              }));
  // Spelled out by hand: the path is quoted because of its space, while %u stays outside the
  // quotes.
  EXPECT_EQ(ExecOf(exe, "%u"), R"("/opt/VRM2 terminal/vrm2" %u)");
  const std::string after = home.Read("config-home/mimeapps.list");
  for (const char* line : {"text/html=firefox.desktop", "[Added Associations]", "x-scheme-handler/zkvrm2=other.desktop;",
                           "# kept comment"})
    EXPECT_NE(after.find(line), std::string::npos) << line << "\n" << after;
  const CString list = CString::FromUtf8(home.Path("config-home/mimeapps.list"));
  // Read through the profile functions with an empty default, so a line placed in the wrong group
  // would come back empty and fail.
  EXPECT_EQ(GetProfileStringValue(u"Default Applications", u"x-scheme-handler/zkvrm2", u"", list),
            CString(u"zkvrm2.desktop"));
  // Comparing the whole vector also proves that the tool was started exactly once.
  EXPECT_EQ(started, std::vector<std::string>{home.Path("tools/update-desktop-database") + " " +
                                              home.Path("data/applications")});

  // Found again: nothing is written, not even over an entry that has gone stale.
  home.Write("data/applications/zkvrm2.desktop", "[Desktop Entry]\nExec=/old/place/vrm2 %u\n");
  // Puts back the list without the new default, so that any write by the second call would show as
  // a difference.
  home.Write("config-home/mimeapps.list", mimeapps);
  // The existing entry file decides the answer: it names another program and the list has no
  // default for the scheme, yet the result is 2.
  EXPECT_EQ(RegisterUrlProtocol(u"/new/place/vrm2"), 2);
  EXPECT_EQ(home.Read("data/applications/zkvrm2.desktop"), "[Desktop Entry]\nExec=/old/place/vrm2 %u\n");
  EXPECT_EQ(home.Read("config-home/mimeapps.list"), mimeapps);
}

TEST(UrlProtocol, AFolderThatCannotBeWrittenGivesZero) {
  TempHome home;
  ScopedDesktop desktop(home);
  struct Case {
    const char* what;
    const char* dataHome;
    const char* configHome;
  } cases[] = {
      {"data folder", "blocker/data", "config-home"},
      {"settings folder", "data", "blocker/config"},
  };
  // Each round blocks one of the two places written to. In the second the data folder is usable
  // and only the list fails, so the entry must be absent even though it could have been made.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("XDG_DATA_HOME", home.Path(c.dataHome).c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", home.Path(c.configHome).c_str(), 1);
    EXPECT_EQ(RegisterUrlProtocol(u"/opt/vrm2/vrm2"), 0);
    // Nothing is left that would make the next start take the scheme as registered.
    EXPECT_FALSE(home.Exists("data/applications/zkvrm2.desktop"));
    // The half-written file must be gone too, not only the finished entry.
    EXPECT_FALSE(home.Exists("data/applications/zkvrm2.desktop.part"));
  }
}

TEST(UrlProtocol, CreateClassesRootKeyMakesEveryLevel) {
  TempHome home;
  EXPECT_FALSE(CreateClassesRootKey(CString()));
  EXPECT_TRUE(CreateClassesRootKey(CString::FromUtf8(home.Path("a/b/c"))));
  EXPECT_TRUE(fs::is_directory(home.Path("a/b/c")));
  // A folder that already exists counts as success, and a trailing slash adds no further level.
  EXPECT_TRUE(CreateClassesRootKey(CString::FromUtf8(home.Path("a/b/c/"))));
  home.Write("file", "x");
  // A plain file in the middle of the path cannot become a folder, so the call fails.
  EXPECT_FALSE(CreateClassesRootKey(CString::FromUtf8(home.Path("file/d"))));
}

TEST_F(AppTest, StartUpRegistersTheHandlerAndGoesOnWhenItCannot) {
  static std::vector<CString> debugLines;
  // The vector is static and outlives the test, so lines from an earlier run in the same process
  // are dropped.
  debugLines.clear();
  SetDebugOutputSink([](const CString& text) { debugLines.push_back(text); });
  const CString failed = u"注册webProtocol失败!\r\n";
  {
    ScopedDesktop desktop(home);
    ASSERT_TRUE(MakeApp().InitInstance());
    EXPECT_EQ(EntryKeys(home.Path("data/applications/zkvrm2.desktop"))["Exec"], ExecOf(GetExecutablePath(), "%u"));
    EXPECT_EQ(std::count(debugLines.begin(), debugLines.end(), failed), 0);
    // The first start is taken down completely here, because the second block makes another
    // application in the same fixture.
    Exit();
    // The main window may already be gone after Exit, so its handle is tested before it is
    // destroyed.
    if (app->m_pMainWnd && IsWindow(app->m_pMainWnd->m_hWnd)) app->m_pMainWnd->DestroyWindow();
    LoginWindowHolder::ReviveForTests();
    app.reset();
  }
  {
    // The first block left an entry in the data folder under the same home. Moving the data folder
    // below the plain file hides that entry as well as making the write fail; otherwise the
    // handler would be found as registered.
    ScopedDesktop desktop(home);
    ::setenv("XDG_DATA_HOME", home.Path("blocker/data").c_str(), 1);
    exited = false;
    // Failing to register is only reported, once, to the debugger output; start-up itself still
    // succeeds.
    EXPECT_TRUE(MakeApp().InitInstance());
    EXPECT_EQ(std::count(debugLines.begin(), debugLines.end(), failed), 1);
  }
  SetDebugOutputSink(nullptr);
}

// ------------------------------------------------------------------------ running copies

TEST(RunningInstances, CountsByExecutableThroughTheProcessTree) {
  TempHome proc;
  // Builds one process folder with its exe link. The targets need not exist, since a link's text
  // can be read without following it.
  auto process = [&](const char* pid, const char* exe) {
    proc.MakeDir(pid);
    fs::create_symlink(exe, proc.Path(std::string(pid) + "/exe"));
  };
  process("100", "/opt/VRM2/vrm2");
  process("101", "/home/u/other/VRM2");
  process("102", "/usr/bin/bash");
  process("104", "/opt/vrm2/vrm2 (deleted)");  // replaced by an update while it runs
  process("self", "/opt/vrm2/vrm2");           // the tree's alias of the reader, not a process
  proc.MakeDir("103");                         // a kernel thread: no executable
  proc.Write("105/exe", "not a link");         // unreadable, as another user's process
  proc.Write("106", "a file");

  struct Case {
    BOOL fullPath;
    const char* path;
    std::vector<DWORD> ids;
  } cases[] = {
      {FALSE, "vrm2", {100, 101, 104}},
      {FALSE, "VRM2", {100, 101, 104}},
      {FALSE, "bash", {102}},
      {FALSE, "vrm", {}},
      {TRUE, "/opt/vrm2/vrm2", {100, 104}},
      {TRUE, "/home/u/other/vrm2", {101}},
      {TRUE, "/elsewhere/vrm2", {}},
  };
  // Names are compared whole and without regard to case: "vrm2" finds 100, 101 and 104, but "vrm"
  // finds none. With a full path the folder counts too, so "/opt/vrm2/vrm2" gives 100 and 104; the
  // latter matches only once " (deleted)" is taken off its link.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<DWORD> ids = {7};  // appended to, not replaced
    const int n = CountRunningInstances(c.fullPath, &ids, CString::FromUtf8(c.path), proc.Path());
    EXPECT_EQ(n, int(c.ids.size()));
    // A folder's entries come in no fixed order, so the ids found are sorted. The sort starts
    // after the 7, which must still be in front.
    std::sort(ids.begin() + 1, ids.end());
    std::vector<DWORD> want = {7};
    want.insert(want.end(), c.ids.begin(), c.ids.end());
    EXPECT_EQ(ids, want);
  }
  // The id list is optional, and a process tree that does not exist counts as no copies.
  EXPECT_EQ(CountRunningInstances(FALSE, nullptr, u"vrm2", proc.Path("missing")), 0);

  // On the real tree the caller is one of them.
  const CString exe = GetExecutablePath();
  for (BOOL full : {FALSE, TRUE}) {
    std::vector<DWORD> ids;
    // Other copies of the test program may be running, so the count is only bounded from below,
    // and the caller's own id is looked for instead. Without the full path, only the text after
    // the last slash is passed.
    EXPECT_GE(CountRunningInstances(full, &ids, full ? exe : exe.Mid(exe.ReverseFind(u'/') + 1)), 1);
    EXPECT_NE(std::find(ids.begin(), ids.end(), DWORD(::getpid())), ids.end());
  }
}

// ------------------------------------------------------------------------ auto-start

namespace {

class AutoRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The tests rewrite zksvr.ini, so they work on a copy and leave the source tree as it is.
    std::filesystem::copy(std::string(VRM2_SOURCE_DIR) + "/resources/config", home.Path("config"),
                          std::filesystem::copy_options::recursive);
  }
  // The configuration object is shared by the process; deleting it makes the next test load its
  // own folder's files.
  void TearDown() override { CConfig::DeleteInstance(); }
  // Has to run before the configuration is first loaded in a round, as it changes only the file.
  void SetSwitch(bool on) {
    const CString file = CString::FromUtf8(home.Path("config/zksvr.ini"));
    WritePrivateProfileStringW(u"system", u"autorun", on ? u"1" : u"0", file);
    WritePrivateProfileStringW(u"system", u"autorun_name", u"VRM2 Trader", file);
  }
  std::string SystemEntry() const { return home.Path("etc-xdg/autostart/VRM2 Trader.desktop"); }
  std::string UserEntry() const { return home.Path("config-home/autostart/VRM2 Trader.desktop"); }
  // Takes a full path. A missing file reads as empty text, so absence has to be checked with
  // exists.
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  static void Write(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before the code under test reads it.
    std::ofstream(path, std::ios::binary) << text;
  }
  TempHome home;
};

// What a file should hold afterwards.
enum class Want { Absent, Ours, OursWithFolder, Unchanged };

TEST_F(AutoRunTest, StartUpRepairsTheEntryItFinds) {
  // The same program in capitals, followed by a comment line. A rewrite would lose both, so an
  // unchanged file proves that the entry was recognised as this program's and left alone.
  const std::string upper = "[Desktop Entry]\nExec=" + ExecOf(CString::FromUtf8(Exe()).MakeUpper()) + "\n# mine\n";
  const std::string other = "[Desktop Entry]\nType=Application\nExec=/usr/bin/other\n";
  struct Case {
    const char* what;
    bool autorun, systemWritable;
    const char* systemBefore;  // null: no file
    const char* userBefore;
    Want system, user;
  } cases[] = {
      {"nothing yet", true, true, nullptr, nullptr, Want::Ours, Want::Absent},
      {"no administrator", true, false, nullptr, nullptr, Want::Absent, Want::OursWithFolder},
      {"names this program in other case", true, true, "upper", nullptr, Want::Unchanged, Want::Absent},
      {"names another program", true, true, "other", nullptr, Want::Ours, Want::Absent},
      {"malformed: no group", true, true, "[Desktop]\nExec=x\n", nullptr, Want::Ours, Want::Absent},
      {"malformed: open quote", true, true, "[Desktop Entry]\nExec=\"/x\n", nullptr, Want::Ours, Want::Absent},
      {"user shortcut already there", true, false, nullptr, "other", Want::Absent, Want::Unchanged},
      {"switched off removes nothing", false, true, "other", "other", Want::Unchanged, Want::Unchanged},
      {"switched off makes nothing", false, true, nullptr, nullptr, Want::Absent, Want::Absent},
  };
  // Turns a table cell into file text: "upper" and "other" pick the prepared entries, which cannot
  // be literals in the table because one depends on the executable's path. Other text is used as
  // it stands.
  auto text = [&](const char* before) -> std::string {
    if (!before) return "";
    if (std::string(before) == "upper") return upper;
    if (std::string(before) == "other") return other;
    return before;
  };
  auto check = [&](const std::string& path, Want want, const char* before, const char* which) {
    SCOPED_TRACE(which);
    switch (want) {
      case Want::Absent: EXPECT_FALSE(fs::exists(path)); break;
      case Want::Unchanged: EXPECT_EQ(Read(path), text(before)); break;
      case Want::Ours:
      case Want::OursWithFolder: {
        std::map<std::string, std::string> keys = {
            {"Type", "Application"}, {"Name", "VRM2 Trader"}, {"Exec", ExecOf(CString::FromUtf8(Exe()))}};
        // Only the user's shortcut carries the Path key. As the whole map is compared, this also
        // tells which of the two kinds of entry was written.
        if (want == Want::OursWithFolder) keys["Path"] = ExeFolder();
        EXPECT_EQ(EntryKeys(path), keys);
        break;
      }
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each round starts without either folder, so an entry made by an earlier case cannot pass for
    // this one's result.
    fs::remove_all(home.Path("etc-xdg"));
    fs::remove_all(home.Path("config-home"));
    ScopedDesktop desktop(home, c.systemWritable);
    SetSwitch(c.autorun);
    if (c.systemBefore) Write(SystemEntry(), text(c.systemBefore));
    if (c.userBefore) Write(UserEntry(), text(c.userBefore));
    InitAutoRunAndShortcuts();
    // Without write access the system-wide place lies below the plain file, so the check has to
    // look there. Looking in etc-xdg would find nothing whatever the code did.
    check(c.systemWritable ? SystemEntry() : home.Path("blocker/etc-xdg/autostart/VRM2 Trader.desktop"), c.system,
          c.systemBefore, "system-wide");
    check(UserEntry(), c.user, c.userBefore, "user");
    // Drops the loaded settings so that the switch the next round writes is the one that is read.
    CConfig::DeleteInstance();
  }
}

TEST_F(AutoRunTest, RunValueAndShortcutOperations) {
  ScopedDesktop desktop(home);
  EXPECT_EQ(GetRunKeyPath().ToUtf8(), home.Path("etc-xdg/autostart"));
  EXPECT_TRUE(EnableDebugPrivilege());

  EXPECT_FALSE(HasRunValue(u"VRM2 Trader"));
  // Deleting an entry that is not there answers false; after EnsureRunValue the same call
  // succeeds.
  EXPECT_FALSE(DeleteRunValue(u"VRM2 Trader"));
  EXPECT_TRUE(EnsureRunValue(u"VRM2 Trader"));
  EXPECT_TRUE(HasRunValue(u"VRM2 Trader"));
  EXPECT_TRUE(DeleteRunValue(u"VRM2 Trader"));
  EXPECT_FALSE(HasRunValue(u"VRM2 Trader"));

  // A name that cannot be a file name makes nothing.
  for (const char16_t* bad : {u"", u"..", u"a/b"}) {
    // An empty name would give a file called just ".desktop", which is looked for below, and a
    // name with a slash would point into another folder.
    EXPECT_FALSE(EnsureRunValue(bad));
    EXPECT_FALSE(CreateStartupShortcut(bad));
    EXPECT_FALSE(HasRunValue(bad));
  }
  EXPECT_FALSE(fs::exists(home.Path("etc-xdg/autostart/.desktop")));

  // Both shortcuts go; the answer carries nothing.
  Write(SystemEntry(), "[Desktop Entry]\nExec=/x\n");
  Write(UserEntry(), "[Desktop Entry]\nExec=/x\n");
  // False here does not mean failure: both files are gone afterwards, so a caller has to check the
  // folders and not the answer.
  EXPECT_FALSE(DeleteStartupShortcuts(u"VRM2 Trader"));
  EXPECT_FALSE(fs::exists(SystemEntry()));
  EXPECT_FALSE(fs::exists(UserEntry()));

  CString target;
  Write(home.Path("x.desktop"), "[Desktop Entry]\nExec=\"/a b/vrm2\" %u\n");
  // The target is the program alone: the quotes are removed, the space inside them is kept, and
  // the %u field is dropped.
  EXPECT_TRUE(ResolveShortcutTarget(CString::FromUtf8(home.Path("x.desktop")), target));
  EXPECT_EQ(target, CString(u"/a b/vrm2"));
  EXPECT_FALSE(ResolveShortcutTarget(CString::FromUtf8(home.Path("none.desktop")), target));
}

TEST_F(AutoRunTest, FindsOnlyRegularShortcutsToItself) {
  ScopedDesktop desktop(home);
  const std::string folder = home.Path("etc-xdg/autostart");
  // In capitals, so the search also has to ignore case when it compares the path with its own.
  const std::string self = "[Desktop Entry]\nExec=" + ExecOf(CString::FromUtf8(Exe()).MakeUpper()) + "\n";
  EXPECT_FALSE(FindStartupShortcutToSelf());  // no folder
  fs::create_directories(folder);
  EXPECT_FALSE(FindStartupShortcutToSelf());  // empty
  // From here the folder fills with entries that must not count: another program, a link to a
  // matching file, a folder with the right ending, a pipe, and a matching file with the wrong
  // ending.
  Write(folder + "/a.desktop", "[Desktop Entry]\nExec=/usr/bin/other\n");
  Write(home.Path("elsewhere/self.desktop"), self);
  fs::create_symlink(home.Path("elsewhere/self.desktop"), folder + "/b.desktop");
  fs::create_directories(folder + "/c.desktop");
  // Opening a pipe for reading normally waits for a writer, so a search that opened it without
  // checking the file type would hang.
  ASSERT_EQ(::mkfifo((folder + "/d.desktop").c_str(), 0600), 0);
  Write(folder + "/e.desktop.bak", self);
  EXPECT_FALSE(FindStartupShortcutToSelf());
  // The same text as in the link's target and the .bak file, now in a regular file with the right
  // ending. The change to true therefore comes from the kind of file and its name, and the other
  // entries do not stop the search.
  Write(folder + "/f.desktop", self);
  EXPECT_TRUE(FindStartupShortcutToSelf());
}

}  // namespace
