// Start-up and exit of the application object on a temporary program folder.
#include <algorithm>
#include <set>

#include "AppTestKit.h"
#include "core/CurrentUser.h"
#include "core/LoginIdentity.h"
#include "formula/FormulaServices.h"
#include "login/websvc/Logic.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/PrivateProfile.h"

namespace {

// The start-up's own step lines, in the order they must appear.
const std::vector<std::string> kStepLines = {
    "It is starting...", "os ver:6.1",     "use dump",          "6...",
    "7...",              "7.5...",         "after delay load library...", "7.7...",
    "7.9...",            "7.91...",        "8...",              "initinstance 10...",
    "initinstance 11...", "initinstance 16...", "initinstance 16.1.."};

// Keeps the step lines in the order they were logged, repeats included, and drops the rest.
// Comparing the result with kStepLines therefore fails on a missing, repeated or misplaced step,
// while other log lines may stand between the steps.
std::vector<std::string> StepLines(const std::vector<std::string>& texts) {
  const std::set<std::string> wanted(kStepLines.begin(), kStepLines.end());
  std::vector<std::string> out;
  std::copy_if(texts.begin(), texts.end(), std::back_inserter(out), [&](const std::string& t) { return wanted.count(t); });
  return out;
}

}  // namespace

TEST_F(AppTest, StartUpRunsItsStepsInOrderAndShowsTheLoginWindow) {
  // Set before the start so that the account the formula engine reports further down can be told
  // from an empty one.
  CCurrentUser::GetInstance()->account = u"80001";
  TestApp& a = MakeApp();
  ASSERT_TRUE(a.InitInstance());

  EXPECT_EQ(StepLines(LogTexts()), kStepLines);
  EXPECT_TRUE(home.Exists("log/2024-3-5.txt"));
  // The whole trace is compared, so an extra call fails the test just as a missing or misplaced
  // one does.
  EXPECT_EQ(rec.trace, (std::vector<std::string>{"Pingbench.Init", "LoadTradeServers", "LoadUserIniInfo",
                                                 "LoadTimeZones", "LoadDefaultColourSchemes", "LoadDefaultFonts",
                                                 "SetLoadedFlag(1)", "TrackEvent(Main, Start, 1, )"}));
  EXPECT_EQ(rec.faultcast, (std::vector<std::string>{"Install(null, crash-reports@vrm2.invalid, error report)",
                                                     "SetReportOptions(2, 错误报告)", "SetReportOptions(6, 1)",
                                                     "SetReportOptions(9, VRM2)"}));
  ASSERT_NE(a.m_pMainWnd, nullptr);
  EXPECT_TRUE(IsWindow(a.m_pMainWnd->m_hWnd));
  // The frame exists from the start but stays hidden; what the user sees first is the login
  // window.
  EXPECT_FALSE(IsWindowVisible(a.m_pMainWnd->m_hWnd));
  CDlgLogin* login = LoginWindowHolder::GetInstance()->GetLoginDlg();
  ASSERT_NE(login, nullptr);
  EXPECT_TRUE(IsWindowVisible(login->m_hWnd));
  EXPECT_EQ(a.m_bStarted, 1);
  EXPECT_EQ(GetIndicatorNameList(0), GetIndicatorNameList(1));
  EXPECT_EQ(GetIndicatorNameList(0),
            (std::vector<CString>{u"VOL", u"MACD", u"KD", u"KDJ", u"OBV", u"RSI", u"W&R", u"LW&R", u"PSY", u"ASI",
                                  u"ROC", u"B3612", u"BIAS"}));
  // The formula engine now asks the current user and the text library.
  EXPECT_EQ(GetFormulaAccount(), CString(u"80001"));
  EXPECT_EQ(GetFormulaLanguage(), CTextRes::GetInstance()->GetLangType());
  // The remembered-account writer asks the account web-service client for the login user.
  EXPECT_EQ(GetLoginIdentity(), static_cast<ILoginIdentity*>(Logic::GetInstance()));
  EXPECT_TRUE(RenderWindowToPng(login, VRM2_TEST_OUTPUT_DIR "/shell/startup-login.png"));

  // Leaves the calls of the exit alone in the trace.
  rec.trace.clear();
  Exit();
  // The quit event goes out first, while the services still exist, and the process ends last,
  // after the releases. Some entries name several releases that are recorded as one step.
  EXPECT_EQ(rec.trace, (std::vector<std::string>{"TrackEvent(Main, Quit, , )", "InformMarketDataExit",
                                                 "DeleteData, DeleteConfig, DeleteClientConfig, DeleteState",
                                                 "ReleaseLanguage, ReleaseStorvik, DeleteDataInterface, DeleteKeyWizard",
                                                 "FreeSkinResources, GdiplusShutdown",
                                                 "Pingbench.Uninit, ReleasePingbenchInterface", "TerminateProcess(0)"}));
  EXPECT_EQ(rec.exits, std::vector<int>{0});
  EXPECT_EQ(GetAppPingbench(), nullptr);
}

TEST(CrashReporterDecision, FollowsTheConfiguredVersion) {
  struct Case {
    int osMajor, osMinor, cfgMain, cfgMinor, useDump;
    bool installed;
  } cases[] = {
      {6, 1, 0, 0, 1, true},    // section absent: 6.1 and older install
      {6, 0, 0, 0, 1, true},    //
      {5, 9, 0, 0, 1, true},    //
      {6, 2, 0, 0, 1, false},   // section absent: 6.2 does not
      {10, 0, 0, 0, 1, false},  //
      {6, 1, 0, 0, 0, false},   // usedmp=0 never installs
      {5, 1, 10, 0, 0, false},  //
      {6, 2, 6, 2, 1, true},    // at most the configured version
      {6, 3, 6, 2, 1, false},   //
      {7, 0, 10, 0, 1, true},   //
      {10, 1, 10, 0, 1, false}, //
      {6, 1, 0, 9, 1, true},    // main=0 means 6.1 whatever minor says
      {6, 5, 0, 9, 1, false},   //
  };
  for (const Case& c : cases)
    EXPECT_EQ(ShouldInstallCrashReporter(c.osMajor, c.osMinor, c.cfgMain, c.cfgMinor, c.useDump), c.installed)
        << c.osMajor << "." << c.osMinor << " main=" << c.cfgMain << " minor=" << c.cfgMinor << " usedmp=" << c.useDump;
}

TEST_F(AppTest, ACrashReporterTheSettingsRefuseIsNotInstalled) {
  // Written before InitInstance, which reads the setting while it starts. The empty record then
  // shows that neither the installation nor its report options were called.
  WritePrivateProfileStringW(u"dumpMinOSVer", u"usedmp", u"0", CString::FromUtf8(home.Path("config/zksvr.ini")));
  ASSERT_TRUE(MakeApp().InitInstance());
  EXPECT_TRUE(rec.faultcast.empty());
  const auto texts = LogTexts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "NOT use dump"), texts.end());
}

// A missing template or a refused frame makes InitInstance fail with a message box. A missing
// login window does not: the start returns TRUE, shows no box, and its exit sends the quit event
// like a normal run.
TEST_F(AppTest, FailedStartsEndWithTheirMessageAndSendNoQuit) {
  struct Case {
    const char* name;
    bool noTemplate, failFrame, noLogin;
    bool started;
    const char16_t* box;     // the message shown, null for none
    const char* logLine;     // a line the start must have written
  } cases[] = {
      {"no template", true, false, false, false, u"initinstance DocTemplate error.", "7.5..."},
      {"frame refuses", false, true, false, false, u"Failed to create empty document.", "7.91..."},
      {"no login window", false, false, true, true, nullptr, "initinstance 10 fail..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec = AppRecord{};
    exited = false;
    TestApp& a = MakeApp();
    // The switches belong to the new application object, so they are set between MakeApp and
    // InitInstance.
    a.noTemplate = c.noTemplate;
    a.failFrame = c.failFrame;
    a.noLoginWindow = c.noLogin;
    EXPECT_EQ(a.InitInstance(), c.started ? TRUE : FALSE);
    if (c.box) EXPECT_EQ(rec.boxes, std::vector<CString>{CString(c.box)});
    else EXPECT_TRUE(rec.boxes.empty());
    const auto texts = LogTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.logLine), texts.end());
    // A frame that refused to be created must not stay behind as the main window.
    if (c.failFrame) { EXPECT_EQ(a.m_pMainWnd, nullptr); }
    rec.trace.clear();
    // The exit is run after a failed start as well and has to end the process with status 0 in the
    // three cases.
    Exit();
    const bool quit = std::find(rec.trace.begin(), rec.trace.end(), "TrackEvent(Main, Quit, , )") != rec.trace.end();
    EXPECT_EQ(quit, c.started);
    EXPECT_EQ(rec.exits, std::vector<int>{0});
    if (a.m_pMainWnd && IsWindow(a.m_pMainWnd->m_hWnd)) a.m_pMainWnd->DestroyWindow();
    LoginWindowHolder::ReviveForTests();
    app.reset();
    // The cases share one program folder. Without this, a log line of an earlier case could
    // satisfy the search for the next case's line.
    std::filesystem::remove_all(home.Path("log"));
  }
}

TEST_F(AppTest, TheDocumentFillsTheTreeImageList) {
  ASSERT_TRUE(MakeApp().InitInstance());
  // The count and the width of 16 come from the document's own filling of the list, which
  // InitInstance must have reached by now.
  EXPECT_EQ(GetDocImageList().GetImageCount(), 4);
  IMAGEINFO info{};
  ASSERT_TRUE(GetDocImageList().GetImageInfo(0, &info));
  EXPECT_EQ(info.rcImage.right - info.rcImage.left, 16);
}

TEST_F(AppTest, TheFramesFinalCloseTakesTheLoginWindowsAlong) {
  TestApp& a = MakeApp();
  ASSERT_TRUE(a.InitInstance());
  // Both handles are taken beforehand, because after the close the holder returns null and the
  // login object can no longer be asked.
  HWND login = LoginWindowHolder::GetInstance()->GetLoginDlg()->m_hWnd;
  HWND frame = a.m_pMainWnd->m_hWnd;
  // SendMessageW returns after the close has been handled, so the checks need no message pump.
  SendMessageW(frame, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(login));
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(LoginWindowHolder::GetInstance(), nullptr);  // none is made again during the shutdown
  // The window is already destroyed, so the application must not keep a pointer to it for the
  // teardown.
  a.m_pMainWnd = nullptr;
}
