// The updater's start-up: the switches, the string table, and the three stages run in process on
// a program folder and a temporary directory of the test's own, with the process starts and
// message boxes recorded.
#include <gtest/gtest.h>
#include <QDialogButtonBox>
#include <QPushButton>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/vandrel/Vandrel.h"
#include "platform/win/CodePage.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Process.h"
#include "platform/win/qt/MessageBox.h"
#include "platform/win/qt/ToolkitLanguage.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"
#include "updater/InstallStep.h"
#include "updater/UpdateApp.h"

namespace {

namespace fs = std::filesystem;

// The list holds the arguments alone, with no program name in front, which is the form
// ParseUpdaterArguments and Run take.
std::vector<CString> Args(std::initializer_list<const char*> list) {
  std::vector<CString> out;
  for (const char* a : list) out.push_back(CString::FromUtf8(a));
  return out;
}

TEST(UpdaterCommandLine, SwitchesAsTheTableSays) {
  struct Case {
    const char* name;
    std::vector<CString> args;
    // Language 0 is both the starting value and what an unusable -lang leaves: 3, -1 and x all end
    // as 0, while 1 and 2 are taken over.
    int first, clean, language;
    const char* fileName;
    const char* des;
  } cases[] = {
      {"first", Args({"-first"}), 1, 0, 0, "", ""},
      {"/FIRST", Args({"/FIRST"}), 1, 0, 0, "", ""},
      {"clean wins over first", Args({"-first", "-clean", "/tmp/x/"}), 1, 1, 0, "/tmp/x/", ""},
      {"whole words only", Args({"-firstx", "-cleanup"}), 0, 0, 0, "", ""},
      {"-LANG:1", Args({"-LANG:1"}), 0, 0, 1, "", ""},
      {"-lang:2", Args({"-lang:2"}), 0, 0, 2, "", ""},
      {"-lang:3", Args({"-lang:3"}), 0, 0, 0, "", ""},
      {"-lang:-1", Args({"-lang:-1"}), 0, 0, 0, "", ""},
      {"-lang:x", Args({"-lang:x"}), 0, 0, 0, "", ""},
      {"later overwrites", Args({"-des:a", "-DES:b", "-lang:1", "-lang:2"}), 0, 0, 2, "", "b"},
      {"unknown flags are ignored", Args({"-nothing", "-x:1", "-des:d"}), 0, 0, 0, "", "d"},
      {"first plain parameter only", Args({"one", "-des:d", "two"}), 0, 0, 0, "one", "d"},
      // An absolute path keeps its "/" and is a plain parameter.
      {"absolute path", Args({"-clean", "/tmp/uc_update_tq_ab/"}), 0, 1, 0, "/tmp/uc_update_tq_ab/", ""},
      {"/des: is a switch", Args({"/des:/home/x/"}), 0, 0, 0, "", "/home/x/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row parses into a fresh object, so a switch from one row cannot show up in the next.
    CMyCommandLineInfo info;
    ParseUpdaterArguments(c.args, info);
    EXPECT_EQ(info.m_bFirst, c.first);
    EXPECT_EQ(info.m_bClean, c.clean);
    EXPECT_EQ(info.m_nLanguage, c.language);
    EXPECT_EQ(info.m_strFileName.ToUtf8(), c.fileName);
    EXPECT_EQ(info.m_strDes.ToUtf8(), c.des);
  }
  // A value is everything after the first colon, so "-comment:a:b" gives "a:b" and the address
  // keeps its own colon. A switch with nothing after the colon still counts: "-cmy:" comes after
  // "-CMY:acme" and leaves the company empty.
  CMyCommandLineInfo info;
  ParseUpdaterArguments(Args({"-restart_exe:vrm2", "-CMY:acme", "-url:http://h/u.zip", "-comment:a:b", "-version:9.0.0",
                              "-cmy:"}),
                        info);
  EXPECT_EQ(info.m_strRestartExe, CString(u"vrm2"));
  EXPECT_EQ(info.m_strCompany, CString(u""));
  EXPECT_EQ(info.m_strUrl, CString(u"http://h/u.zip"));
  EXPECT_EQ(info.m_strComment, CString(u"a:b"));
  EXPECT_EQ(info.m_strVersion, CString(u"9.0.0"));
}

// An id without a text (999) and a language outside 0 to 2 both give an empty string, not an
// error. The comparison is exact, so blanks and punctuation in the table count.
TEST(UpdaterTexts, ChosenByLanguage) {
  struct Case {
    UINT id;
    int language;
    const char16_t* text;
  } cases[] = {
      {112, 0, u"开始升级"},
      {112, 1, u"開始升級"},
      {112, 2, u"Upgrade"},
      {112, 3, u""},
      {112, -1, u""},
      {999, 0, u""},
      {102, 2, u"Error: Unable to load the upgrade script \\ n% s"},
      {105, 2, u"Can not download files, HTTP error code:% d"},
      {107, 2, u"Download successful ,start extracting update package ..."},
      {113, 2, u"Network Error:Retry Or Contact Customer service"},
      {104, 0, u"无法加载脚本库Brimwel.ucl"},
      {108, 1, u"升級完成,已經更新至"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LoadUpdateTextIn(c.id, c.language), CString(c.text)) << c.id << " " << c.language;
  // These ids hold the same text in all three languages.
  for (UINT id : {117u, 119u, 120u, 121u, 122u, 123u, 124u, 125u, 126u, 130u, 150u, 160u, 201u, 202u})
    for (int language = 0; language < 3; ++language) EXPECT_EQ(LoadUpdateTextIn(id, language), CString(u"VRM2")) << id;
  // LoadUpdateText takes its language from this global, unlike LoadUpdateTextIn. It goes back to 0
  // afterwards because the tests of one process share it.
  g_nLanguage = 1;
  EXPECT_EQ(LoadUpdateText(118), CString(u"重試"));
  g_nLanguage = 0;
}

// One stage's world: a program folder laid out as the terminal's, a temporary directory of its own
// (TMPDIR), and the process starts, message boxes and debugger lines recorded.
class UpdaterStageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The flag is kept beside the value so that TearDown can tell a TMPDIR that was empty from one
    // that was not set at all.
    if (const char* old = std::getenv("TMPDIR")) oldTmp_ = old, hadTmp_ = true;
    tmp_ = home_.Path("tmp");
    fs::create_directories(tmp_);
    ::setenv("TMPDIR", tmp_.c_str(), 1);
    // The trailing slash lets the tests append names directly, and it is also the form in which
    // the first stage passes the folder on in -des.
    program_ = home_.Path("prog") + "/";
    fs::create_directories(program_ + "config");
    // The three files get three different modes (0755, 0644, 0444), so a copy that loses the modes
    // cannot pass the first stage's test.
    WriteFile(program_ + "update", "#!updater", 0755);
    WriteFile(program_ + "config/zksvr.ini", "[Version]\r\nMajor=2\r\n", 0644);
    WriteFile(program_ + "updateInfo.html", "<html>notes</html>", 0444);
    // The lambda reads the members at the time of the call, so a test may change moduleFolder_
    // between runs. With first set it answers the program folder, otherwise the folder the test
    // has chosen for the later stages.
    SetModuleFolderService([this](bool first) { return CString::FromUtf8(first ? program_ : moduleFolder_); });
    // No process is started. The call is recorded, and the positive number returned looks like the
    // process id of a successful start.
    SetProcessStartService([this](const std::string& program, const std::vector<std::string>& args) {
      starts_.emplace_back(program, args);
      return 4242;
    });
    // The box is answered with OK at once, so a stage that reports an error does not wait for a
    // user. Only the text is kept, not the caption or the flags.
    SetMessageBoxService([this](HWND, const CString& text, const CString&, UINT) {
      boxes_.push_back(text.ToUtf8());
      return IDOK;
    });
    // The list is static and outlives the fixture, so lines of an earlier test have to be dropped
    // here.
    debugLines().clear();
    SetDebugOutputSink([](const CString& text) { debugLines().push_back(text.ToUtf8()); });
  }
  // The services capture this, and a dialog factory may refer to locals of a test body that has
  // already ended. Both must be removed before the fixture goes, or a later call would reach dead
  // objects.
  void TearDown() override {
    SetModuleFolderService(nullptr);
    SetProcessStartService(nullptr);
    SetMessageBoxService(nullptr);
    SetDebugOutputSink(nullptr);
    SetUpdateDialogFactory(nullptr);
    if (hadTmp_) ::setenv("TMPDIR", oldTmp_.c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

  static std::vector<std::string>& debugLines() {
    static std::vector<std::string> lines;
    return lines;
  }
  // Missing parent folders are created and an existing file is replaced. The mode is set after the
  // writing, so a read-only mode does not hinder it, and chmod makes it exact whatever the umask
  // is.
  static void WriteFile(const std::string& path, const std::string& bytes, mode_t mode) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
  }
  // A file that cannot be opened reads as an empty string.
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // lstat does not follow a symbolic link, so a link would show its own mode. A path that does not
  // exist gives 0, because the structure starts zeroed.
  static mode_t Mode(const std::string& path) {
    struct stat st{};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
  }
  // Only the direct entries are listed, by name and in no particular order.
  std::vector<std::string> TmpEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(tmp_)) names.push_back(e.path().filename().string());
    return names;
  }

  // Runs one stage as main() does.
  void Run(const std::vector<CString>& args) {
    // The command line has to be in place before InitInstance reads it. InitInstance is expected
    // to return false in every stage: the stage's whole work is done inside it and no message loop
    // follows.
    AfxSetCommandLine(args);
    CUpdateApp app;
    EXPECT_FALSE(app.InitInstance());
    app.ExitInstance();
  }
  // The first stage with the terminal's arguments; the temporary copy it made ("" when none).
  std::string RunFirstStage(const std::vector<CString>& args) {
    Run(args);
    const std::vector<std::string> entries = TmpEntries();
    // The copy is recognized as the only entry of the temporary directory. With anything else in
    // there the result is "" even if a copy was made, so a test that fills the directory first
    // calls Run itself.
    return entries.size() == 1 ? tmp_ + "/" + entries[0] + "/" : std::string();
  }
  std::vector<CString> TerminalArgs(const char* comment = "updateInfo.html") {
    // The arguments go through SplitCommandLine as one string, so a blank in the comment splits it
    // as it would on a real command line.
    std::vector<CString> args;
    for (const CString& a : SplitCommandLine(CString(u"-first -lang:1 -version:2.4.0 -url:http://127.0.0.1/u.zip "
                                                     u"-restart_exe:vrm2 -comment:") +
                                             CString::FromUtf8(comment)))
      args.push_back(a);
    return args;
  }

  TempHome home_;
  // No slash at the end here, unlike program_ and the folder RunFirstStage returns.
  std::string tmp_;
  std::string program_;
  // The folder the later stages are told they run from: the temporary copy for the second stage,
  // the program folder for the clean stage. It is empty until a test sets it.
  std::string moduleFolder_;
  // Program and arguments of each recorded start, in the order of the calls.
  std::vector<std::pair<std::string, std::vector<std::string>>> starts_;
  std::vector<std::string> boxes_;

 private:
  std::string oldTmp_;
  bool hadTmp_ = false;
};

TEST_F(UpdaterStageTest, TheFirstStageCopiesTheUpdaterAndStartsTheCopy) {
  const std::string copy = RunFirstStage(TerminalArgs());
  ASSERT_FALSE(copy.empty());
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  // parent_path() only strips the trailing slash here, so filename() is the folder's own name.
  // rfind with position 0 tests for a prefix.
  EXPECT_EQ(fs::path(copy).parent_path().filename().string().rfind("uc_update_tq_", 0), 0u);
  EXPECT_EQ(Mode(copy), 0700u);
  EXPECT_TRUE(fs::is_regular_file(copy + kTempCopyMarker));
  for (const char16_t* name : kUpdaterCopyList) {
    const std::string rel = CString(name).ToUtf8();
    EXPECT_EQ(ReadFile(copy + rel), ReadFile(program_ + rel)) << rel;
    EXPECT_EQ(Mode(copy + rel), Mode(program_ + rel)) << rel;
  }
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0].first, copy + "update");
  // The copy is not given -first, or it would make another copy. -cmy: is passed on although the
  // terminal gave none, and -des: is added so that the copy knows which folder to update.
  EXPECT_EQ(starts_[0].second,
            (std::vector<std::string>{"-lang:1", "-cmy:", "-version:2.4.0", "-url:http://127.0.0.1/u.zip",
                                      "-comment:updateInfo.html", "-restart_exe:vrm2", "-des:" + program_}));
}

// The command line splits into "-comment:new", "features" and "here". The first plain word becomes
// the file name and is passed on in front, and the second plain word is dropped.
TEST_F(UpdaterStageTest, ACommentWithABlankEndsThereAndItsNextWordBecomesTheFileName) {
  ASSERT_FALSE(RunFirstStage(TerminalArgs("new features here")).empty());
  ASSERT_EQ(starts_.size(), 1u);
  const std::vector<std::string>& args = starts_[0].second;
  ASSERT_FALSE(args.empty());
  EXPECT_EQ(args[0], "features");
  EXPECT_NE(std::find(args.begin(), args.end(), "-comment:new"), args.end());
  EXPECT_EQ(std::find(args.begin(), args.end(), "here"), args.end());
}

TEST_F(UpdaterStageTest, AFileThatCannotBeCopiedStopsTheFirstStage) {
  for (const char* missing : {"updateInfo.html", "config/zksvr.ini", "update"}) {
    SCOPED_TRACE(missing);
    const std::string saved = ReadFile(program_ + missing);
    fs::remove(program_ + missing);
    boxes_.clear();
    EXPECT_TRUE(RunFirstStage(TerminalArgs()).empty());
    EXPECT_EQ(boxes_, std::vector<std::string>{std::string("(2)無法複製 ") + missing});  // the terminal's -lang:1
    EXPECT_TRUE(TmpEntries().empty());  // the partly filled copy is gone
    // starts_ is not cleared between the rounds, so this covers all the rounds so far.
    EXPECT_TRUE(starts_.empty());
    // The file is put back so that the next round lacks one file only. Its old mode does not
    // matter, as modes are not compared here.
    WriteFile(program_ + missing, saved, 0644);
  }
}

TEST_F(UpdaterStageTest, WithoutArgumentsOrWithoutAnAddressTheSecondStageShowsTheParameterError) {
  moduleFolder_ = program_;
  // Three ways to fall short: no arguments at all, a version without an address, and an address
  // without a version.
  for (const std::vector<CString>& args :
       {std::vector<CString>{}, Args({"-version:2.4.0", "-des:/x/"}), Args({"-url:http://h/u.zip", "-des:/x/"})}) {
    boxes_.clear();
    Run(args);
    EXPECT_EQ(boxes_, std::vector<std::string>{"更新参数错误,请检查软件版本及更新地址！"});
  }
  EXPECT_TRUE(starts_.empty());
}

// The box in the language of the command line, its button too (the toolkit's word for OK).
TEST_F(UpdaterStageTest, TheParameterErrorIsInTheLanguageOfTheCommandLine) {
  // The button box below is a real widget, and Qt needs an application object before a widget is
  // made.
  EnsureGuiApp();
  moduleFolder_ = program_;
  const struct {
    const char* language;
    const char* words;
    const char16_t* ok;
  } cases[] = {
      {"-lang:0", "更新参数错误,请检查软件版本及更新地址！", u"确定"},
      {"-lang:1", "更新參數錯誤,請檢查軟體版本及更新地址！", u"確定"},
      {"-lang:2", "The update parameters are wrong: check the program's version and the update address.", u"OK"},
  };
  for (const auto& c : cases) {
    boxes_.clear();
    Run(Args({c.language, "-version:2.4.0", "-des:/x/"}));
    EXPECT_EQ(boxes_, std::vector<std::string>{c.words}) << c.language;
    // The button box is made after the run, so its button takes the word of the toolkit language
    // that the run has set.
    QDialogButtonBox buttons(QDialogButtonBox::Ok);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Ok)->text(), QString::fromUtf16(c.ok)) << c.language;
  }
  // The toolkit's language is shared by the process, so it is set back to English for the tests
  // that follow.
  UseToolkitLanguage(2);
}

TEST_F(UpdaterStageTest, TheSecondStageRunsTheDialogThenStartsTheCleanStage) {
  const std::string copy = RunFirstStage(TerminalArgs());
  ASSERT_FALSE(copy.empty());
  // These are the arguments the first stage really passed on, so the second stage is tested with
  // them and not with a list written by hand.
  const std::vector<std::string> relaunch = starts_.at(0).second;
  starts_.clear();
  fs::remove(copy + "updateInfo.html");  // written again by the copy, as the notes are missing

  // The dialog is handed over to the updater, so what it sees is written to this object, which the
  // test still owns when it checks.
  struct Seen {
    int dialogs = 0;
    std::string des, url, version, comment, restart;
    std::vector<std::string> packages;
  } seen;
  class RecordingDialog : public IUpdateDialog {
   public:
    RecordingDialog(Seen* seen, CUpdateApp& app) : seen_(seen), app_(app) {}
    // The globals are read while the dialog is up, which is when the real one would use them. It
    // runs no step, so no file of the program folder changes.
    INT_PTR DoModal() override {
      ++seen_->dialogs;
      seen_->des = g_strDesFolder.ToUtf8();
      seen_->url = g_strUrl.ToUtf8();
      seen_->version = g_strVersion.ToUtf8();
      seen_->comment = g_strComment.ToUtf8();
      seen_->restart = g_strRestartExe.ToUtf8();
      seen_->packages.assign(app_.m_lstPackageUrls.begin(), app_.m_lstPackageUrls.end());
      return IDOK;
    }
   private:
    Seen* seen_;
    CUpdateApp& app_;
  };
  SetUpdateDialogFactory([&seen](CUpdateApp& app) { return std::make_unique<RecordingDialog>(&seen, app); });
  moduleFolder_ = copy;  // the second stage runs from the copy
  std::vector<CString> args;
  for (const std::string& a : relaunch) args.push_back(CString::FromUtf8(a));
  // A later switch overwrites an earlier one, so this replaces the "-comment:updateInfo.html"
  // among the arguments.
  args.push_back(u"-comment:");  // an empty comment: the notes page gets the default text
  Run(args);

  EXPECT_TRUE(boxes_.empty());
  EXPECT_EQ(seen.dialogs, 1);
  // g_strDesFolder holds the folder without its trailing slash, although -des was passed with one.
  EXPECT_EQ(seen.des + "/", program_);
  EXPECT_EQ(seen.url, "http://127.0.0.1/u.zip");
  EXPECT_EQ(seen.version, "2.4.0");
  EXPECT_EQ(seen.comment, "平台功能優化");  // in the traditional Chinese of -lang:1
  EXPECT_EQ(seen.restart, "vrm2");
  EXPECT_EQ(seen.packages, std::vector<std::string>{"http://127.0.0.1/u.zip"});
  EXPECT_NE(ReadFile(copy + "updateInfo.html").find("平台功能優化"), std::string::npos);
  EXPECT_EQ(ReadFile(program_ + "updateInfo.html"), "<html>notes</html>");  // the terminal's page stays
  // Nothing was installed: the terminal, which ended itself for the update, is started again.
  ASSERT_EQ(starts_.size(), 2u);
  EXPECT_EQ(starts_[0].first, program_ + "vrm2");
  EXPECT_TRUE(starts_[0].second.empty());
  // The clean stage is started from the program folder and not from the copy, since the copy is
  // what it has to remove. It comes after the terminal's start.
  EXPECT_EQ(starts_[1].first, program_ + "update");
  EXPECT_EQ(starts_[1].second, (std::vector<std::string>{"-clean", copy}));
  EXPECT_NE(std::find(debugLines().begin(), debugLines().end(), ""), debugLines().end());

  // A notes page that exists is never rewritten.
  starts_.clear();
  WriteFile(copy + "updateInfo.html", "kept", 0644);
  Run(args);
  EXPECT_EQ(ReadFile(copy + "updateInfo.html"), "kept");
}

// However the dialog ends, the terminal runs afterwards: the old one started again when no file of
// the program folder changed (a cancel before the job, a failed installation undone), the new one
// only by Restart (an installation closed without it starts nothing: the folder is no longer the
// old version's).
TEST_F(UpdaterStageTest, TheOldTerminalStartsAgainWhenTheDialogEndsWithNoFileChanged) {
  const std::string copy = RunFirstStage(TerminalArgs());
  ASSERT_FALSE(copy.empty());
  std::vector<CString> args;
  for (const std::string& a : starts_.at(0).second) args.push_back(CString::FromUtf8(a));
  moduleFolder_ = copy;
  // The content tells the old program from the new one, so the check after the run can see whether
  // an installation took hold or was undone.
  WriteFile(program_ + "vrm2", "old terminal", 0755);
  const std::string src = home_.Path("extracted");
  struct Case {
    // What the dialog does in a row, and how often the terminal must then have been started: fails
    // stops the installation part way, installs runs step 2, restart runs step 3.
    const char* what;
    bool fails;
    bool installs;
    bool restart;
    int terminalStarts;
  } cases[] = {
      {"a cancel before the job", false, false, false, 1},
      {"a failed installation, undone", true, true, false, 1},
      {"an installation, closed", false, true, false, 0},
      {"an installation, then Restart", false, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(src + "/vrm2", "new terminal", 0755);
    WriteFile(src + "/config/zksvr.ini", "[Version]\r\nMajor=9\r\n", 0644);
    // Returning false makes the installation fail. That happens at Committed with done equal to 1,
    // while the source holds two files, so there is a change to undo.
    SetInstallObserver([&c](InstallPhase phase, int done) { return !(c.fails && phase == InstallPhase::Committed && done == 1); });
    class ScriptedDialog : public IUpdateDialog {
     public:
      ScriptedDialog(const Case& c, CUpdateApp& app, const std::string& src) : c_(c), app_(app), src_(src) {}
      INT_PTR DoModal() override {
        // A step reports its failure through this text. It stays empty when the step succeeds or
        // none is run, so it must be empty in every row but the failing one.
        CString result;
        // Nothing is downloaded or extracted here, so the source folder is set by hand before step
        // 2 installs from it.
        g_strSourceFolder = CString::FromUtf8(src_);
        if (c_.installs) app_.RunStep(result, 2);
        EXPECT_EQ(result.IsEmpty(), !c_.fails) << result.ToUtf8();
        if (c_.restart) app_.RunStep(result, 3);
        // Every row ends with the same result, so only the steps that were run can make the
        // difference.
        return IDCANCEL;
      }
     private:
      const Case& c_;
      CUpdateApp& app_;
      std::string src_;
    };
    SetUpdateDialogFactory([&](CUpdateApp& app) { return std::make_unique<ScriptedDialog>(c, app, src); });
    starts_.clear();
    Run(args);
    // TearDown does not remove the observer, so it is done here, before it can act on another
    // installation.
    SetInstallObserver(nullptr);
    EXPECT_EQ(ReadFile(program_ + "vrm2"), c.installs && !c.fails ? "new terminal" : "old terminal");
    int terminal = 0;
    // Only starts of vrm2 without arguments count as the terminal, which leaves out the start of
    // the clean stage.
    for (const auto& [program, arguments] : starts_) terminal += program == program_ + "vrm2" && arguments.empty();
    EXPECT_EQ(terminal, c.terminalStarts);
    ASSERT_FALSE(starts_.empty());
    EXPECT_EQ(starts_.back().second, (std::vector<std::string>{"-clean", copy}));
    // The next row begins with the old program again.
    WriteFile(program_ + "vrm2", "old terminal", 0755);
  }
}

// The first stage removes what runs killed before it left in the temporary directory: a copy no
// process runs from and no first stage fills, with the downloads and the extraction folder its
// list names. Nothing else goes: not a copy in use or being filled, not a file the list names
// outside the temporary directory, under another name or through a link, not an unlisted file.
TEST_F(UpdaterStageTest, TheFirstStageRemovesWhatKilledRunsLeftAndNothingElse) {
  const std::string outside = home_.Path("outside");
  WriteFile(outside + "/keep.txt", "precious", 0644);
  // Lays out a folder as a first stage leaves it: the marker, and the list of files the run made,
  // one path to a line.
  const auto copyWith = [&](const std::string& name, const std::vector<std::string>& listed) {
    const std::string folder = tmp_ + "/" + name;
    WriteFile(folder + "/" + kTempCopyMarker, "temporary copy of the VRM2 updater\n", 0600);
    std::string list;
    for (const std::string& l : listed) list += l + "\n";
    WriteFile(folder + "/" + kRunFilesList, list, 0600);
    return folder;
  };
  // The stale run: its copy, two downloads (one under way) and its extraction folder.
  for (const char* file : {"updAbC123", "updRSxyz789", "updRSxyz789.part", "updZZZ999", "upd123", "notes.txt"})
    WriteFile(tmp_ + "/" + file, "bytes", 0600);
  WriteFile(tmp_ + "/ucupdateQw3rty/vrm2", "extracted", 0644);
  // A link with the name of an extraction folder that leads out of the temporary directory.
  // Following it would put keep.txt at risk.
  fs::create_directory_symlink(outside, tmp_ + "/ucupdateLinked");
  // Of the listed paths only the first three may go, and the .part file goes with its download.
  // The others must stay: two lead to keep.txt outside, notes.txt and upd123 are not named as the
  // updater's files, and ucupdateLinked is a link.
  const std::string stale =
      copyWith("uc_update_tq_stale1", {tmp_ + "/updAbC123", tmp_ + "/updRSxyz789", tmp_ + "/ucupdateQw3rty",
                                       outside + "/keep.txt", tmp_ + "/notes.txt", tmp_ + "/upd123",
                                       tmp_ + "/ucupdateLinked", tmp_ + "/../outside/keep.txt"});
  // A run whose second stage runs from its copy.
  WriteFile(tmp_ + "/updInUse1", "bytes", 0600);
  const std::string running = copyWith("uc_update_tq_runnin", {tmp_ + "/updInUse1"});
  // A real process has to run from the copy for it to count as in use, so sleep is copied there
  // under the updater's name.
  fs::copy_file("/bin/sleep", running + "/update");
  // With the recorder in place StartProgram would start nothing, so it is taken out for this one
  // call and put back before the first stage runs.
  SetProcessStartService(nullptr);
  const int pid = StartProgram(running + "/update", {"30"});
  ASSERT_GT(pid, 0);
  // A copy another first stage is filling: it holds the marker's lock.
  const std::string filling = copyWith("uc_update_tq_fillin", {});
  // A flock lock belongs to the open file, not to the process. The stage opens the marker anew and
  // therefore finds it locked, although it runs in this same process.
  const int held = ::open((filling + "/" + kTempCopyMarker).c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  SetProcessStartService([this](const std::string& program, const std::vector<std::string>& args) {
    starts_.emplace_back(program, args);
    return 4242;
  });

  // Run is used and not RunFirstStage, because the directory holds more than the new copy.
  Run(TerminalArgs());
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(held);

  EXPECT_FALSE(fs::exists(stale));
  for (const char* gone : {"updAbC123", "updRSxyz789", "updRSxyz789.part", "ucupdateQw3rty"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp_ + "/" + gone))) << gone;
  // symlink_status looks at the link itself. updZZZ999 is named like a download but stands in no
  // list, and updInUse1 is listed by the run that is still going.
  for (const char* kept : {"updZZZ999", "upd123", "notes.txt", "updInUse1", "ucupdateLinked"})
    EXPECT_TRUE(fs::exists(fs::symlink_status(tmp_ + "/" + kept))) << kept;
  EXPECT_EQ(ReadFile(outside + "/keep.txt"), "precious");
  EXPECT_TRUE(fs::exists(running + "/update"));
  EXPECT_TRUE(fs::exists(filling + "/" + kTempCopyMarker));
  ASSERT_EQ(starts_.size(), 1u);  // and this run's own copy, started
  EXPECT_EQ(fs::path(starts_[0].first).parent_path().filename().string().rfind("uc_update_tq_", 0), 0u);
}

TEST_F(UpdaterStageTest, TheCleanStageRemovesTheCopyEvenWhileItsProgramStillRuns) {
  const std::string copy = RunFirstStage(TerminalArgs());
  ASSERT_FALSE(copy.empty());
  // The second stage's process, still running from the copy.
  fs::copy_file("/bin/sleep", copy + "update", fs::copy_options::overwrite_existing);
  SetProcessStartService(nullptr);
  const int pid = StartProgram(copy + "update", {"30"});
  ASSERT_GT(pid, 0);
  moduleFolder_ = program_;
  Run({u"-clean", CString::FromUtf8(copy)});
  // The result is taken while the process is still alive, which is the point of the test. The
  // checks wait until the process has been killed and reaped.
  const bool removed = !fs::exists(fs::symlink_status(copy));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_TRUE(removed);
  EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  EXPECT_TRUE(TmpEntries().empty());
  // The debugger line names the folder without its trailing slash, so the last character is cut
  // off.
  EXPECT_NE(std::find(debugLines().begin(), debugLines().end(), copy.substr(0, copy.size() - 1) + " is to clean"),
            debugLines().end());
}

// Most of the folders set up here meet all conditions for removal but one, so each refusal can be
// put down to a single rule.
TEST_F(UpdaterStageTest, TheCleanStageRefusesEverythingButATemporaryCopy) {
  const std::string copy = RunFirstStage(TerminalArgs());
  ASSERT_FALSE(copy.empty());
  // mkdtemp replaces the six X in place, so it needs a string it can write to. The folder has the
  // right place and name but no marker.
  std::string unmarked = tmp_ + "/uc_update_tq_XXXXXX";
  ASSERT_NE(::mkdtemp(unmarked.data()), nullptr);
  WriteFile(unmarked + "/keep", "x", 0644);
  // The link has a proper name and place, and the marker can be found through it. Only its being a
  // link speaks against it.
  const std::string link = tmp_ + "/uc_update_tq_link";
  fs::create_directory_symlink(copy, link);
  // Name and marker are right here, but the folder lies beside the temporary directory and not in
  // it.
  const std::string outside = home_.Path("uc_update_tq_outside");
  WriteFile(outside + "/" + kTempCopyMarker, "x", 0600);
  // Place and marker are right, the name is not.
  const std::string wrongName = tmp_ + "/other";
  WriteFile(wrongName + "/" + kTempCopyMarker, "x", 0600);

  struct Case {
    const char* name;
    std::string folder;
    std::string module;  // the running program's folder
  } cases[] = {
      {"no marker", unmarked + "/", program_},
      {"a symbolic link", link + "/", program_},
      {"outside the temporary directory", outside + "/", program_},
      {"not named as a copy", wrongName, program_},
      {"the program folder", program_, program_},
      {"the root folder", "/", program_},
      {"nothing", "", program_},
      {"the running program's folder", copy, copy},
      {"an ancestor of the running program's folder", copy, copy + "config/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes_.clear();
    // The last two rows name a real copy that could otherwise be removed. It is refused because
    // the running program's folder is the copy itself or lies inside it.
    moduleFolder_ = c.module;
    Run({u"-clean", CString::FromUtf8(c.folder)});
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].rfind("Refused to remove", 0), 0u) << boxes_[0];
  }
  EXPECT_TRUE(fs::exists(unmarked + "/keep"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(copy + "update"));
  EXPECT_TRUE(fs::exists(outside + "/" + kTempCopyMarker));
  EXPECT_TRUE(fs::exists(wrongName + "/" + kTempCopyMarker));
  EXPECT_TRUE(fs::exists(program_ + "update"));
}

// Splits at CR LF and drops the separators: "a\r\nb\r\n" gives "a" and "b", and at ends at 6, the
// size of the text. Text after the last CR LF is not returned but fails the check.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(text.substr(at, end - at));
  EXPECT_EQ(at, text.size()) << "the last line has no CR LF";
  return lines;
}

TEST_F(UpdaterStageTest, TheNotesPageMatchesItsGoldenFile) {
  moduleFolder_ = home_.Path("notes") + "/";
  fs::create_directories(moduleFolder_);
  {
    CUpdateApp app;
    // The page is made without InitInstance, so the folder and the version it needs are set here
    // by hand.
    g_strModuleFolder = CString::FromUtf8(moduleFolder_);
    g_strVersion = u"2.3.4";
    EXPECT_EQ(app.PrepareNotesPage(), CString::FromUtf8(moduleFolder_ + "updateInfo.html"));
  }
  const std::string page = ReadFile(moduleFolder_ + "updateInfo.html");
  // The comparison is byte for byte, so the version set above has to be the one in the golden
  // file.
  EXPECT_EQ(page, ReadFile(VRM2_SOURCE_DIR "/tests/fixtures/updater-notes-page.html"));
  const std::vector<std::string> lines = Lines(page);
  // The count is asserted first because the checks below index into the lines.
  ASSERT_EQ(lines.size(), 77u);
  // The page must not begin with a UTF-8 byte order mark.
  EXPECT_NE(page.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(lines[71].rfind("2.3.4", 0), 0u);
  EXPECT_NE(lines[73].find("平台功能优化"), std::string::npos);
  EXPECT_EQ(lines[13].substr(0, 2), "\t{");
  // These numbers count from 1 like an editor's, hence the n - 1.
  for (int n : {22, 23, 24, 44, 50, 57, 60}) EXPECT_NE(lines[std::size_t(n - 1)][0], '\t') << n;

  // The version is text, escaped; the comment is HTML and keeps its line breaks.
  const std::string other = moduleFolder_ + "other.html";
  updater::WriteVersionNotesPage(CString::FromUtf8(other), u"2.<b>", u"<b>one</b>\r\ntwo");
  const std::string written = ReadFile(other);
  // "2.<b>" must appear as "2.&lt;b&gt;", while the comment's own tags go into the page as they
  // are.
  EXPECT_NE(written.find("2.&lt;b&gt;</span></p>"), std::string::npos);
  EXPECT_NE(written.find("<p><b>one</b>\r\ntwo<o:p>"), std::string::npos);
}

}  // namespace
