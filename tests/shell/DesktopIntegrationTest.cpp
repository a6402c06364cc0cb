// The terminal on the Linux desktop: the zkvrm2 scheme's desktop entry and default association,
// counting the running copies through /proc, and the auto-start entries, all in temporary XDG
// folders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/Config.h"
#include "platform/win/Process.h"
#include "shell/app/DesktopIntegration.h"
#include "shell/frame/MainFrame.h"
#include "support/TempHome.h"

namespace fs = std::filesystem;

namespace {

// XDG folders of the test's own, restored afterwards.
class XdgFolders {
 public:
  explicit XdgFolders(const std::string& root) {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS"}) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    }
    ::setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/config-home").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (root + "/xdg:" + root + "/xdg2").c_str(), 1);
  }
  ~XdgFolders() {
    for (const auto& [name, value] : saved_) {
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

TEST(DesktopIntegration, TheUrlSchemeIsRegisteredOnce) {
  TempHome home;
  XdgFolders xdg(home.Path("x"));
  home.Write("x/config-home/mimeapps.list",
             "[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\nimage/png=eog.desktop\n");
  EXPECT_EQ(RegisterUrlProtocol(CString()), 0);
  EXPECT_EQ(RegisterUrlProtocol(u"/opt/vrm2/vrm2"), 1);
  const std::string entry = Read(home.Path("x/data/applications/zkvrm2.desktop"));
  for (const char* line : {"[Desktop Entry]\n", "Type=Application\n", "Name=zkvrm2Protocol\n",
                           "Exec=\"/opt/vrm2/vrm2\" %u\n", "MimeType=x-scheme-handler/zkvrm2;\n", "NoDisplay=true\n"})
    EXPECT_NE(entry.find(line), std::string::npos) << line << entry;
  EXPECT_NE(entry.find("Icon=" + MainIconPath().ToUtf8() + "\n"), std::string::npos) << entry;
  EXPECT_EQ(Read(home.Path("x/config-home/mimeapps.list")),
            "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/zkvrm2=zkvrm2.desktop\n\n"
            "[Added Associations]\nimage/png=eog.desktop\n");
  // Found again: nothing is written.
  home.Write("x/config-home/mimeapps.list", "[Default Applications]\n");
  EXPECT_EQ(RegisterUrlProtocol(u"/elsewhere/vrm2"), 2);
  EXPECT_EQ(Read(home.Path("x/config-home/mimeapps.list")), "[Default Applications]\n");
  // An unwritable data folder gives 0.
  fs::remove_all(home.Path("x/data"));
  home.Write("x/data", "a file where the folder should be");
  EXPECT_EQ(RegisterUrlProtocol(u"/opt/vrm2/vrm2"), 0);
}

TEST(DesktopIntegration, RunningCopiesAreCountedThroughTheExecutableLinks) {
  TempHome home;
  const std::string proc = home.Path("proc");
  const auto process = [&](const char* pid, const char* exe) {
    fs::create_directories(proc + "/" + pid);
    fs::create_symlink(exe, proc + "/" + pid + "/exe");
  };
  process("11", "/opt/vrm2/vrm2");
  process("12", "/opt/VRM2/VRM2");
  process("13", "/home/u/vrm2");
  process("14", "/usr/bin/bash");
  fs::create_directories(proc + "/15");  // another user's process: no readable link
  fs::create_directories(proc + "/self");
  std::vector<DWORD> ids;
  EXPECT_EQ(CountRunningInstances(FALSE, &ids, u"vrm2", proc), 3);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<DWORD>{11, 12, 13}));
  EXPECT_EQ(CountRunningInstances(TRUE, nullptr, u"/opt/vrm2/vrm2", proc), 2);
  // The real process table: the calling process counts.
  ids.clear();
  EXPECT_GE(CountRunningInstances(FALSE, &ids, GetExecutablePath()), 1);
  EXPECT_NE(std::find(ids.begin(), ids.end(), DWORD(::getpid())), ids.end());
}

TEST(DesktopIntegration, AutoStartEntries) {
  TempHome home;
  XdgFolders xdg(home.Path("x"));
  const std::string system = home.Path("x/xdg/autostart/VRM2.desktop");
  const std::string user = home.Path("x/config-home/autostart/VRM2.desktop");
  const std::string self = GetExecutablePath().ToUtf8();
  std::string selfUpper = self;
  for (char& ch : selfUpper) ch = char(std::toupper(static_cast<unsigned char>(ch)));

  // Without the system folder (not writable for a user) the user's entry is made.
  EXPECT_FALSE(EnsureRunValue(u"VRM2"));
  EXPECT_TRUE(CreateStartupShortcut(u"VRM2"));
  EXPECT_TRUE(fs::exists(user));
  EXPECT_NE(Read(user).find("Exec=\"" + self + "\"\n"), std::string::npos);
  EXPECT_NE(Read(user).find("Path=" + fs::path(self).parent_path().string() + "\n"), std::string::npos);

  // With it: the system entry; one that names this program in other letter case stays as it is,
  // one that names something else or is malformed is rewritten.
  fs::create_directories(home.Path("x/xdg/autostart"));
  struct Case {
    std::string before;  // "" : none
    bool rewritten;
  } cases[] = {{"", true},
               {"[Desktop Entry]\nExec=\"" + selfUpper + "\"\nX-Mark=1\n", false},
               {"[Desktop Entry]\nExec=/usr/bin/other\n", true},
               {"garbage", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    fs::remove(system);
    if (!c.before.empty()) home.Write("x/xdg/autostart/VRM2.desktop", c.before);
    EXPECT_TRUE(EnsureRunValue(u"VRM2"));
    EXPECT_TRUE(HasRunValue(u"VRM2"));
    EXPECT_EQ(Read(system) != c.before, c.rewritten);
    EXPECT_TRUE(FindStartupShortcutToSelf());
  }
  EXPECT_TRUE(DeleteRunValue(u"VRM2"));
  EXPECT_FALSE(HasRunValue(u"VRM2"));
  EXPECT_FALSE(FindStartupShortcutToSelf());
  // Only regular files count as entries.
  fs::create_symlink(user, system);
  EXPECT_FALSE(FindStartupShortcutToSelf());
  fs::remove(system);
  EXPECT_FALSE(DeleteStartupShortcuts(u"VRM2"));
  EXPECT_FALSE(fs::exists(user));
}
