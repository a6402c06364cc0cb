// An update as a user takes it: the broker offers a newer version, the terminal's login window
// offers it, the box is answered OK and the terminal starts the updater of its program folder;
// that start, run as the updater's first stage, copies the updater into a temporary folder and
// starts the copy with the program folder to update.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "E2eHarness.h"
#include "platform/win/Process.h"
#include "platform/win/qt/MessageBox.h"
#include "updater/UpdateApp.h"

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

}  // namespace

class UpdateE2e : public E2eTest {};

TEST_F(UpdateE2e, TheTerminalsOfferStartsTheFirstStageOfTheUpdater) {
  Broker().Server().Versions().SetOffer("9.0.0", false);
  StartTerminal();
  TerminalRun& t = Terminal();
  const std::string home = t.Home();
  ASSERT_TRUE(fs::exists(home + "/update")) << "the built updater is not linked into the program folder";
  ASSERT_TRUE(t.RunUntil([&] { return !t.Starts().empty(); }, 20s)) << "no update was offered";
  const std::vector<std::string> start = t.Starts().front();
  ASSERT_EQ(start.size(), 7u);
  EXPECT_EQ(start[2].rfind("-lang:", 0), 0u);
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
  std::vector<CString> args;
  for (std::size_t i = 1; i < start.size(); ++i) args.push_back(CString::FromUtf8(start[i]));
  AfxSetCommandLine(args);
  {
    CUpdateApp app;
    EXPECT_FALSE(app.InitInstance());
    app.ExitInstance();
  }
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
  const std::vector<std::string>& relaunch = relaunches[0];
  EXPECT_EQ(relaunch[0], copy + "update");
  EXPECT_EQ(std::vector<std::string>(relaunch.begin() + 1, relaunch.end()),
            (std::vector<std::string>{start.at(2), "-cmy:", "-version:9.0.0",
                                      "-url:http://127.0.0.1:" + std::to_string(Broker().Ports().http) +
                                          "/update/vrm2-9.0.0.zip",
                                      "-comment:updateInfo.html", "-restart_exe:vrm2", "-des:" + program}));
  std::error_code ignored;
  fs::remove_all(home, ignored);
}

}  // namespace e2e
