// The login's progress: the trading start, the trading side's results, the market-server list and
// the binding of the market-data libraries, the notifications, the time-outs and the opening of
// the main frame, against recording fakes of the frame and the libraries.
#include "LoginWindowKit.h"

#include "core/CurrentUser.h"
#include "core/TradeStarter.h"
#include "fakes/FakeKDataLibrary.h"
#include "login/window/LoginSeams.h"
#include "login/window/LoginWindowHolder.h"
#include "login/dialogs/DlgLoginSM.h"
#include "platform/kdata/MarketServerRecord.h"
#include "platform/win/WinThread.h"
#include "platform/win/qt/WinApp.h"
#include "shell/frame/MainFrame.h"
#include "fakes/NullLoginSeams.h"
#include "support/MessageLoop.h"

namespace {

// Keeps the names of the calls in order, so a test can compare the whole list and also catch an
// extra call or a wrong order. Server addresses and the visibility query are left out of that
// list; tests read or set them through their own fields.
class RecordingFrame : public NullLoginFrame {
 public:
  std::vector<DataSourceEntry> GetMarketServerList() override {
    calls.push_back("GetMarketServerList");
    return list;
  }
  // Type 1 goes to slot 0, any other type to slot 1, and a later address of the same type replaces
  // the earlier one.
  void SetCurrentServerAddress(int type, const CString& address) override { current[type == 1 ? 0 : 1] = address; }
  void ClearSpeedTestRetry() override { calls.push_back("ClearSpeedTestRetry"); }
  // The mode is part of the text, which tells the first speed test (0) from the retry (1).
  void StartSpeedTest(int mode) override { calls.push_back("StartSpeedTest(" + std::to_string(mode) + ")"); }
  void ResetData() override { calls.push_back("ResetData"); }
  bool IsFrameVisible() override { return visible; }
  void SetChoiceRunning(bool running) override { calls.push_back(running ? "ChoiceRunning(1)" : "ChoiceRunning(0)"); }
  void ApplyDefaultSettings() override { calls.push_back("ApplyDefaultSettings"); }
  void LoadUserPages() override { calls.push_back("LoadUserPages"); }
  void ReloadViewsAfterSwitch() override { calls.push_back("ReloadViewsAfterSwitch"); }
  void RefreshTimeZoneBox() override { calls.push_back("RefreshTimeZoneBox"); }

  std::vector<DataSourceEntry> list;
  CString current[2];
  std::vector<std::string> calls;
  bool visible = false;
};

// Holds copies of the strings, so the record stays valid after the caller's arguments are gone.
struct StarterCall {
  HWND owner;
  std::string account, password;
  int language;
  BOOL connect;
  CString environment;
};
// Global because the starter is a plain function without an object to hold state; SetUp therefore
// has to empty it.
std::vector<StarterCall> g_starts;
// Records the call and starts nothing; the null result means that no window came of it.
HWND RecordStart(HWND owner, const std::string& account, const std::string& password, int language, BOOL connect,
                 const CString& environment) {
  g_starts.push_back({owner, account, password, language, connect, environment});
  return nullptr;
}

// The login window with its real progress.
class ProgressLoginDlg : public CDlgLogin {};

// Runs the real login progress with fakes around it. The virtual clock moves only when a test
// moves it, and TearDown lets the workers finish before it takes the window and the fakes away.
class LoginRoadTest : public LoginWindowTest {
 protected:
  void SetUp() override {
    LoginWindowTest::SetUp();
    vclock::SetTestClock(1709600822045LL);
    // The frame and the starter are in place before the window is created, so none of its code
    // runs without them.
    SetLoginFrame(&frame);
    SetTradeStarter(&RecordStart);
    g_starts.clear();
    FakeKDataLibrary::ResetBoth();
    // The flag is static and survives a window. True makes the next binding run in place, false
    // sends it to a worker.
    CDlgLogin::s_bFirstBinding = true;
    login = std::make_unique<ProgressLoginDlg>();
    ASSERT_TRUE(login->Create(CDlgLogin::kTemplateId, nullptr));
    // The library entries are replaced before any server list arrives, so the first binding
    // already reaches the fakes.
    login->m_candlefetch = &FakeKDataLibrary::CandleEntry;
    login->m_quotefetch = &FakeKDataLibrary::QuoteEntry;
    // The window has to be visible, because it ignores the store's notifications while hidden.
    login->ShowWindow(SW_SHOW);
  }
  void TearDown() override {
    // A worker can be waiting for the window's answer to a message it sent, so a plain wait here
    // could block both sides. The window may go only after the last worker has ended.
    PumpUntil([] { return vthread::RunningWorkers() == 0; });  // serving what the workers send meanwhile
    login.reset();
    // Drops the bound libraries, so that the next test begins with a new interface.
    CDataInterface::DeleteInstance();
    // Comes after the login window's end, so the window never meets a missing frame.
    SetLoginFrame(nullptr);
    SetTradeStarter(nullptr);
    LoginWindowHolder::ReviveForTests();
    LoginWindowHolder::SetLoginSMDlgCreator(nullptr);
    vclock::UseRealClock();
    LoginWindowTest::TearDown();
  }
  // Moves the virtual clock, then pumps, so that timers that have come due are handled before it
  // returns.
  void Advance(int ms) {
    vclock::Advance(ms);
    PumpMessages();
  }

  RecordingFrame frame;
  std::unique_ptr<ProgressLoginDlg> login;
};

// The chosen server counts from 1 and must not exceed the count: 2 of 3 starts, 3 of 2 and 1 of 0
// do not.
TEST_F(LoginRoadTest, CodeZeroStartsTheTradingSideWhenTheChosenServerIsListed) {
  Logic::GetInstance()->SetLoginUser(u"", u"61000011", u"secret", 1, 0);
  // The starter receives this key as its environment argument. The current user is a singleton, so
  // the key is emptied again at the end.
  CCurrentUser::GetInstance()->companyKey = u"Real";
  struct Case {
    int chosen, count;
    bool starts;
  } cases[] = {{1, 1, true}, {2, 3, true}, {3, 2, false}, {1, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.chosen << " of " << c.count);
    g_starts.clear();
    login->ShowBusy(false);
    login->SetTipText(CString(), 0);
    login->m_nChosenServer = c.chosen;
    login->m_nTradeServerCount = c.count;
    login->OnTypeStates(0);
    // Asserted, not just expected, because the lines below index the first start.
    ASSERT_EQ(g_starts.size(), c.starts ? 1u : 0u);
    EXPECT_EQ(login->m_nBusy, c.starts ? 1 : 0);
    EXPECT_EQ(login->m_strTip, c.starts ? CString(u"正在连接交易服务器...") : CString());
    // A refused start is silent here: busy stays 0 and no tip appears.
    if (!c.starts) continue;
    EXPECT_EQ(g_starts[0].account, "61000011");
    EXPECT_EQ(g_starts[0].password, "secret");
    EXPECT_EQ(g_starts[0].connect, TRUE);
    EXPECT_EQ(g_starts[0].environment, CString(u"Real"));
    // Besides calling the starter, the start leaves this window's handle and a message number in
    // the current user.
    EXPECT_EQ(CCurrentUser::GetInstance()->hWnd, login->m_hWnd);
    EXPECT_EQ(CCurrentUser::GetInstance()->message, 0x46Bu);
  }
  EXPECT_NE(LogText().find("[login]: OnTypeStates StartLinkSrv Rivenal::start acc=61000011,phone=,bloginbyphone=0"),
            std::string::npos);
  CCurrentUser::GetInstance()->companyKey.Empty();
}

TEST_F(LoginRoadTest, FailureCodesEndTheLoginWithTheirTips) {
  struct Case {
    int code;
    const char16_t* tip;
    // Codes 6, 8 and 9 make the frame reset its data; 13 only shows its tip and stops the busy
    // state.
    bool reset;
    const char* log;
  } cases[] = {
      {6, u"连接行情服务器失败，请稍后重试", true, "ERR: connect market server."},
      {8, u"连接行情服务器超时，请重新登录", true, "ERR: connect market server timeout."},
      {9, u"加载商品信息超时，请重新登录", true, "ERR: load dictionary timeout."},
      {13, u"没有可用的交易服务器，请稍后重试", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    frame.calls.clear();
    login->ShowBusy(true);
    login->OnTypeStates(c.code);
    EXPECT_EQ(login->m_nBusy, 0);
    EXPECT_EQ(login->m_strTip, CString(c.tip));
    EXPECT_EQ(login->m_nTipKind, 1);
    // Compares the whole list, so a second reset or any other recorded call fails as well.
    EXPECT_EQ(frame.calls, c.reset ? std::vector<std::string>{"ResetData"} : std::vector<std::string>{});
    // The closing full stop matters: without it the text for code 6 would also match the time-out
    // line of code 8.
    if (c.log) { EXPECT_NE(LogText().find(c.log), std::string::npos); }
  }
  // An unknown code does nothing.
  login->SetTipText(u"kept", 0);
  login->OnTypeStates(42);
  EXPECT_EQ(login->m_strTip, CString(u"kept"));
}

TEST_F(LoginRoadTest, TheTimeOutsActWhateverTheRetryState) {
  // A successful trade login arms the 120 s market time-out; no market retry was made.
  login->PostMessage(CDlgLogin::kMsgLinkState, 2, 1);
  PumpMessages();
  EXPECT_EQ(frame.calls, (std::vector<std::string>{"ClearSpeedTestRetry", "StartSpeedTest(0)"}));
  login->ShowBusy(true);
  // 119 s must change nothing; the next second reaches 120 s exactly and ends the login.
  Advance(119000);
  EXPECT_EQ(login->m_nBusy, 1);
  Advance(1000);
  EXPECT_EQ(login->m_strTip, CString(u"连接行情服务器超时，请重新登录"));
  EXPECT_EQ(login->m_nBusy, 0);

  // Code 7 stops it and arms the 60 s dictionary time-out.
  login->SetTipText(CString(), 0);
  // The first time-out is spent, so a second successful login arms it again for code 7 to stop.
  login->PostMessage(CDlgLogin::kMsgLinkState, 2, 1);
  PumpMessages();
  login->OnTypeStates(7);
  // One jump passes both the 60 s and the 120 s deadline, so a market time-out still running would
  // have fired too.
  Advance(120000);
  EXPECT_EQ(login->m_strTip, CString(u"加载商品信息超时，请重新登录"));  // the dictionary's, at 60 s; the market's was killed
}

TEST_F(LoginRoadTest, TradingSideResults) {
  CState* state = CState::GetInstance();
  // 0 and 1 hand over a text that is taken once; 1 shows it.
  login->ShowBusy(true);
  // The text is allocated here and only its pointer travels in the LPARAM. The function passed
  // along can delete it, so that the text has an end even when no handler takes it.
  PostMessageW(login->m_hWnd, CDlgLogin::kMsgLinkState, 1, LPARAM(new CString(u"账号或密码错误")),
               [](WPARAM, LPARAM l) { delete reinterpret_cast<CString*>(l); });
  // Posted after the error and handled after it, yet the error's tip stays: the text of kind 0 is
  // not shown.
  PostMessageW(login->m_hWnd, CDlgLogin::kMsgLinkState, 0, LPARAM(new CString(u"连接中")),
               [](WPARAM, LPARAM l) { delete reinterpret_cast<CString*>(l); });
  PumpMessages();
  EXPECT_EQ(login->m_strTip, CString(u"账号或密码错误"));
  EXPECT_EQ(login->m_nBusy, 0);

  // A failed trade login resets.
  frame.calls.clear();
  login->ShowBusy(true);
  login->OnLinkState(2, 0);
  EXPECT_EQ(login->m_nBusy, 0);
  EXPECT_EQ(frame.calls, std::vector<std::string>{"ResetData"});

  // While the trading side reconnects, its login result only clears the flag.
  frame.calls.clear();
  // Kind 3 carries the trade server's state. 0 means the link is lost and raises the reconnect
  // flag.
  login->OnLinkState(3, 0);
  EXPECT_EQ(state->GetReconnectFlag(), 1);
  EXPECT_EQ(state->GetTradeServerState(), 0);
  EXPECT_NE(LogText().find("Set trade server reconnect state!!!"), std::string::npos);
  // The same arguments start a speed test in a normal login. With the flag raised they only lower
  // it, so the frame gets no call.
  login->OnLinkState(2, 1);
  EXPECT_EQ(state->GetReconnectFlag(), 0);
  EXPECT_TRUE(frame.calls.empty());
  // A value other than 0 is stored as the state and does not raise the flag.
  login->OnLinkState(3, 5);
  EXPECT_EQ(state->GetTradeServerState(), 5);
  EXPECT_EQ(state->GetReconnectFlag(), 0);
}

TEST_F(LoginRoadTest, TheTestedServersReachBothLibrariesInOrder) {
  // 1024 characters is one more than fits; the longest address that gets through has 1023.
  const CString longAddress(std::u16string(1024, u'a').c_str());
  struct Case {
    const char* name;
    std::vector<DataSourceEntry> list;
  } cases[] = {
      {"one", {{1, u"127.0.0.1", 18602}}},
      {"three", {{1, u"10.0.0.1", 1}, {2, u"10.0.0.2", 2}, {1, u"10.0.0.3", 3}}},
      {"a long address", {{2, longAddress, 4}, {1, u"10.0.0.5", 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeKDataLibrary::ResetBoth();
    // Set again for each case, so that every binding runs in place and its calls are there once
    // the pump returns.
    CDlgLogin::s_bFirstBinding = true;
    // The environment travels in the record too and is read back below as 1.
    CConfig::GetInstance()->SetDemo(1);
    frame.list = c.list;
    frame.current[0] = frame.current[1] = CString();
    login->PostMessage(CDlgLogin::kMsgFrameReady, 2, 0);
    PumpMessages();
    const auto quote = FakeKDataLibrary::Quote().CallsOf(0), candle = FakeKDataLibrary::Candle().CallsOf(0);
    ASSERT_EQ(quote.size(), 1u);
    ASSERT_EQ(candle.size(), 1u);
    // The numbers come from two fakes, so this comparison relies on one count shared by both.
    EXPECT_LT(quote[0].sequence, candle[0].sequence);  // quotefetch registers first
    EXPECT_EQ(quote[0].bytes, candle[0].bytes);
    MarketServerList parsed;
    ASSERT_TRUE(ParseMarketServerRecord(quote[0].bytes.data(), quote[0].bytes.size(), &parsed));
    EXPECT_EQ(parsed.environment, 1);
    ASSERT_EQ(parsed.servers.size(), c.list.size());
    CString lastOfType[2];
    for (std::size_t i = 0; i < c.list.size(); ++i) {
      const bool fits = c.list[i].address.GetLength() < 1024;
      EXPECT_EQ(parsed.servers[i].kind, c.list[i].type);
      EXPECT_EQ(parsed.servers[i].port, c.list[i].port);
      // An address that is too long arrives empty, but its entry keeps its place, kind and port,
      // so the number of servers does not change.
      EXPECT_EQ(parsed.servers[i].address, fits ? c.list[i].address : CString());
      if (fits) lastOfType[c.list[i].type - 1] = c.list[i].address;
    }
    EXPECT_EQ(frame.current[0], lastOfType[0]);
    EXPECT_EQ(frame.current[1], lastOfType[1]);
    EXPECT_NE(LogText().find("CDataInterface::Initialize start."), std::string::npos);
    EXPECT_NE(LogText().find("CDataInterface::Initialize end."), std::string::npos);
  }
}

TEST_F(LoginRoadTest, AnEmptyListIsRetriedOnce) {
  frame.list.clear();
  login->ShowBusy(true);
  // The first empty list does not fail the login: it counts a retry and asks for another speed
  // test, with mode 1.
  login->OnMarketServerList();
  EXPECT_EQ(login->m_nMarketRetry, 1);
  EXPECT_EQ(frame.calls, (std::vector<std::string>{"GetMarketServerList", "ClearSpeedTestRetry", "StartSpeedTest(1)"}));
  frame.calls.clear();
  login->OnMarketServerList();
  // The second empty list starts no further test; it resets the frame and ends the login with the
  // tip.
  EXPECT_EQ(frame.calls, (std::vector<std::string>{"GetMarketServerList", "ResetData"}));
  EXPECT_EQ(login->m_strTip, CString(u"连接行情服务器失败，请稍后重试"));
  EXPECT_EQ(login->m_nBusy, 0);
  EXPECT_NE(LogText().find("ERR: test connect market server."), std::string::npos);
}

TEST_F(LoginRoadTest, LaterLoginsRebindOnTheWorker) {
  frame.list = {{1, u"127.0.0.1", 18602}};
  login->OnMarketServerList();  // the first of the run, in place
  ASSERT_EQ(FakeKDataLibrary::Quote().CallsOf(0).size(), 1u);
  EXPECT_FALSE(CDlgLogin::s_bFirstBinding);

  // Another address and port, so that the second registration can be told from the first.
  frame.list = {{1, u"127.0.0.2", 18700}};
  login->OnMarketServerList();
  PumpUntil([] { return vthread::RunningWorkers() == 0; });  // serving what the workers send meanwhile
  // The worker told both libraries to stop (candlefetch first), then registered them again.
  const auto candle = FakeKDataLibrary::Candle().Calls(), quote = FakeKDataLibrary::Quote().Calls();
  ASSERT_EQ(FakeKDataLibrary::Candle().CallsOf(11).size(), 1u);
  ASSERT_EQ(FakeKDataLibrary::Quote().CallsOf(11).size(), 1u);
  // With the check on the second registration below, this fixes the order: candlefetch stops,
  // quotefetch stops, quotefetch registers again.
  EXPECT_LT(FakeKDataLibrary::Candle().CallsOf(11)[0].sequence, FakeKDataLibrary::Quote().CallsOf(11)[0].sequence);
  const auto registered = FakeKDataLibrary::Quote().CallsOf(0);
  ASSERT_EQ(registered.size(), 2u);
  EXPECT_GT(registered[1].sequence, FakeKDataLibrary::Quote().CallsOf(11)[0].sequence);
  MarketServerList parsed;
  ASSERT_TRUE(ParseMarketServerRecord(registered[1].bytes.data(), registered[1].bytes.size(), &parsed));
  ASSERT_EQ(parsed.servers.size(), 1u);
  EXPECT_EQ(parsed.servers[0].address, CString(u"127.0.0.2"));
  EXPECT_NE(LogText().find("Inform Exit!"), std::string::npos);
}

TEST_F(LoginRoadTest, WithoutQuotefetchNothingRegisters) {
  // Replaced before the first binding; this entry gives the window no quotefetch interface.
  login->m_quotefetch = &FakeKDataLibrary::NullEntry;
  frame.list = {{1, u"127.0.0.1", 18602}};
  login->OnMarketServerList();
  // The candle library is bound, as the checks below show, but it gets no server record either:
  // registration needs both libraries.
  EXPECT_TRUE(FakeKDataLibrary::Candle().CallsOf(0).empty());
  EXPECT_EQ(FakeKDataLibrary::Candle().entryCalls, 1);
  EXPECT_TRUE(CDataInterface::GetInstance()->IsKLineLibraryBound());
}

TEST_F(LoginRoadTest, StoreNotificationsWhileTheWindowIsVisible) {
  CState* state = CState::GetInstance();
  // Kind 18: state 4 fails the login, state 1 arms the dictionary time-out; hidden, nothing.
  state->ChangeNetState({4, 1, 0});
  PumpMessages();
  EXPECT_EQ(login->m_strTip, CString(u"连接行情服务器失败，请稍后重试"));
  login->SetTipText(CString(), 0);
  login->ShowWindow(SW_HIDE);
  // Leaves state 4 first, so that the next line is a real change and the missing tip comes from
  // the hidden window.
  state->ChangeNetState({2, 1, 0});
  state->ChangeNetState({4, 1, 0});
  PumpMessages();
  EXPECT_TRUE(login->m_strTip.IsEmpty());
  login->ShowWindow(SW_SHOW);

  struct Case {
    // The shown number is chosen per code and is no fixed offset: -4147 becomes -1033 (3114
    // apart), -4116 becomes -1014 (3102 apart). -3 has no tip.
    LPARAM code;
    const char16_t* tail;  // after text 50130; null: no change
  } cases[] = {{-4147, u"-1033)"}, {-4116, u"-1014)"}, {-3, nullptr}};
  for (const Case& c : cases) {
    login->SetTipText(u"before", 0);
    frame.calls.clear();
    login->OnDataChange(22, c.code);
    if (c.tail) {
      EXPECT_EQ(login->m_strTip, CString(u"登录行情服务器失败(") + c.tail);
      EXPECT_EQ(frame.calls, std::vector<std::string>{"ResetData"});
    } else {
      EXPECT_EQ(login->m_strTip, CString(u"before"));
      EXPECT_TRUE(frame.calls.empty());
    }
  }
}

TEST_F(LoginRoadTest, TheMainFrameOpensOnceTheDictionaryArrives) {
  CWinApp* none = AfxGetApp();
  // The app made below becomes the current one, so none may be left over from an earlier test.
  ASSERT_EQ(none, nullptr);
  CCorvaneApp app;
  // Made with new because a frame window deletes itself when its window is destroyed, as in MFC;
  // nothing here deletes it.
  auto* main = new CMainFrame;
  CCreateContext context;
  ASSERT_TRUE(main->LoadFrame(129, WS_OVERLAPPEDWINDOW, nullptr, &context));
  app.m_pMainWnd = main;
  CState* state = CState::GetInstance();
  // The path holds the account that is logged in next. NotShowAgain=1 keeps the statement window
  // away, so the main frame opens directly.
  home.Write("UserData/61000011/setting.ini", "[MZSM]\nNotShowAgain=1\n[DefaultMode]\nLastTime=1\n");
  CConfig::GetInstance()->SetLoginAccount(u"61000011", u"", 1);

  // Not connected: nothing.
  login->OpenMainAfterLogin();
  EXPECT_TRUE(frame.calls.empty());
  EXPECT_TRUE(login->IsWindowVisible());

  // A reconnect while the main frame is up only clears the flag.
  state->ChangeNetState({3, 1, 0});
  state->SetReconnectFlag(1);
  frame.visible = true;
  // Busy is set by hand to show that this short path ends it too.
  login->m_nBusy = 1;
  login->OpenMainAfterLogin();
  EXPECT_EQ(state->GetReconnectFlag(), 0);
  EXPECT_TRUE(frame.calls.empty());
  EXPECT_EQ(login->m_nBusy, 0) << "a later login click is taken";
  // A login started under the frame (the real/demo switch) has the views ask for data again.
  state->SetReconnectFlag(1);
  // This flag works once: the call below reloads the views and clears it, so a later reconnect
  // does not reload them.
  login->m_bLoginUnderFrame = true;
  login->OpenMainAfterLogin();
  EXPECT_EQ(frame.calls, std::vector<std::string>{"ReloadViewsAfterSwitch"});
  EXPECT_FALSE(login->m_bLoginUnderFrame);
  frame.calls.clear();
  // With the frame hidden again, the next call takes the full opening and not the reconnect path.
  frame.visible = false;

  // The first login: the loads in order, the login window hidden, the main frame shown.
  state->ChangeNetState({1, 1, 0});
  // The account and the tick are what the opening stores as the last account, checked below.
  login->m_strAccount = u"61000011";
  login->m_checkRemember.SetCheck(BST_CHECKED);
  login->OpenMainAfterLogin();
  // The user's pages are loaded before the default settings are applied, and the time zone box is
  // refreshed last.
  EXPECT_EQ(frame.calls, (std::vector<std::string>{"LoadUserPages", "ApplyDefaultSettings", "RefreshTimeZoneBox"}));
  EXPECT_FALSE(login->IsWindowVisible());
  EXPECT_TRUE(IsWindowVisible(main->m_hWnd));
  EXPECT_EQ(app.m_bMainWindowShown, 1);
  EXPECT_TRUE(IsAppLoggedIn());
  EXPECT_EQ(CConfig::GetInstance()->GetLastAccount(false), CString(u"61000011"));
  // The logged-in flag belongs to the whole process and would otherwise stay set for later tests.
  SetAppLoggedIn(false);
  main->DestroyWindow();
  // The frame is gone after DestroyWindow, so the app must not keep its pointer.
  app.m_pMainWnd = nullptr;
}

TEST_F(LoginRoadTest, AReconnectedLinkWithTheFrameHiddenEndsANewLogin) {
  // After a return to the login window the libraries log in again and report state 3; the
  // dictionary that follows must still open the frame.
  CConfig::GetInstance()->SetLoginAccount(u"61000013", u"", 1);
  home.Write("UserData/61000013/setting.ini", "[MZSM]\nNotShowAgain=1\n[DefaultMode]\nLastTime=1\n");
  CState* state = CState::GetInstance();
  state->ChangeNetState({3, 1, 0});
  state->SetReconnectFlag(1);
  // The state and the flag are those of a reconnect, but the recording frame is hidden by default.
  // That alone turns the call into a full opening.
  login->OpenMainAfterLogin();
  EXPECT_EQ(state->GetReconnectFlag(), 0);
  // Asserted because front() on an empty vector is undefined.
  ASSERT_FALSE(frame.calls.empty());
  EXPECT_EQ(frame.calls.front(), "LoadUserPages");
  EXPECT_FALSE(login->IsWindowVisible());
  SetAppLoggedIn(false);
}

TEST_F(LoginRoadTest, TheStatementComesFirstUnlessTheUserDeclinedIt) {
  CConfig::GetInstance()->SetLoginAccount(u"61000012", u"", 1);
  // Has no NotShowAgain entry, and that is what brings up the statement.
  home.Write("UserData/61000012/setting.ini", "[DefaultMode]\nLastTime=1\n");
  // Static, so that the creator function below can reach it without capturing anything.
  static CDlgLoginSM* made = nullptr;
  LoginWindowHolder::SetLoginSMDlgCreator([](CWnd*) {
    // The template is registered only if it is not there yet, as registrations outlast this test.
    if (!FindDialogTemplate(CDlgLoginSM::kTemplateId, nullptr))
      RegisterDialogTemplate(CDlgLoginSM::kTemplateId, [] { DialogTemplate t; t.style = WS_POPUP; t.rect = {0, 0, 80, 60}; return t; });
    made = new CDlgLoginSM;
    made->Create(CDlgLoginSM::kTemplateId, nullptr);
    return made;
  });
  CState::GetInstance()->ChangeNetState({1, 1, 0});
  login->OpenMainAfterLogin();
  // Still null if the opening never asked for the statement window.
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(IsWindowVisible(made->m_hWnd));
  SetAppLoggedIn(false);
}

TEST_F(LoginRoadTest, ChoosingServersByHand) {
  CWinApp app;
  CWnd main;
  main.CreateEx(0, nullptr, u"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0);
  app.m_pMainWnd = &main;
  frame.list = {{1, u"10.0.0.1", 1}, {2, u"10.0.0.2", 2}, {1, u"10.0.0.9", 9}};
  // The chosen server moves to the front and the others keep their order. It is moved, not added:
  // three servers go in and three come out, and it keeps its kind 1 from the list.
  login->SelectMarketServer(u"10.0.0.9", 9);
  PumpUntil([] { return vthread::RunningWorkers() == 0; });  // serving what the workers send meanwhile
  const auto registered = FakeKDataLibrary::Quote().CallsOf(0);
  ASSERT_EQ(registered.size(), 1u);
  MarketServerList parsed;
  ASSERT_TRUE(ParseMarketServerRecord(registered[0].bytes.data(), registered[0].bytes.size(), &parsed));
  ASSERT_EQ(parsed.servers.size(), 3u);
  EXPECT_EQ(parsed.servers[0], (MarketServer{1, u"10.0.0.9", 9}));
  EXPECT_EQ(parsed.servers[1], (MarketServer{1, u"10.0.0.1", 1}));
  EXPECT_EQ(parsed.servers[2], (MarketServer{2, u"10.0.0.2", 2}));

  // A port is stored in 16 bits, so 70000 becomes 70000 - 65536 = 4464.
  login->SelectTradeServer(u"10.1.1.1", 70000);
  CConfig* config = CConfig::GetInstance();
  EXPECT_EQ(config->Parked().tradeServerChosenByHand, 1);
  EXPECT_EQ(config->GetTradeServerHost(), CString(u"10.1.1.1"));
  EXPECT_EQ(config->GetTradePort(), WORD(70000 & 0xFFFF));
  main.DestroyWindow();
}

TEST_F(LoginRoadTest, TheUiThreadReadsTheInterfaceWhileTheWorkerRebinds) {
  frame.list = {{1, u"127.0.0.1", 18602}};
  // The first binding runs in place, so the interface exists and is bound before the rounds begin
  // on the worker.
  login->OnMarketServerList();
  CDataInterface* data = CDataInterface::GetInstance();
  for (int round = 0; round < 20; ++round) {
    frame.list = {{1, u"127.0.0.1", 18602 + round}};
    login->OnMarketServerList();
    // What the UI thread reads while the worker replaces the libraries.
    for (int i = 0; i < 200; ++i) {
      // Has to stay true throughout, also while the worker is replacing the library.
      EXPECT_TRUE(data->IsKLineLibraryBound());
      // The answer may change during a rebind, so it is not checked; the call only has to run
      // alongside the worker.
      data->IsQuoteLibraryBound();
      data->SubscribeMarket(true);
    }
    // The UI thread serves messages meanwhile, as the program's does: another worker of the login
    // window (the login configuration's fetch) sends it its result and waits for the answer.
    ASSERT_TRUE(PumpUntil([] { return vthread::RunningWorkers() == 0; }));
  }
  // One registration in place and one for each of the 20 rounds, so no rebind was lost or doubled.
  EXPECT_EQ(FakeKDataLibrary::Quote().CallsOf(0).size(), 21u);
}

}  // namespace
