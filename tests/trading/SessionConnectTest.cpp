// The trading session's connect road: the first server, the login record, a login against the
// demo broker and a refused one, failover through the list and its end-of-list rules, the lost
// session, kick-out and the stop of a session.
#include "SessionKit.h"

#include <chrono>
#include <thread>
#include "support/WaitBudget.h"

namespace {

using Kind = demo::JournalEntry::Kind;
using SessionConnectTest = SessionTest;

// A controller that notes how far the trade session is when it makes its trade windows and, for
// the session's connect answer, whether it was handled before or after they were made. It waits
// (bounded) for that answer to be queued before making them, so a too-early handling would show.
class OrderedStartController : public CPellantDlg {
 public:
  // Stays at -1 if the trade windows are not made at all, which none of the expected states should
  // match.
  int stateAtWindows = -1;
  bool answerQueuedBeforeWindows = false;
  bool windowsMade = false;
  int answersBeforeWindows = 0, answersAfterWindows = 0;

 protected:
  // Runs in the middle of the controller's start, at the point where the real trade windows are
  // made. It notes the state first, then holds the start back until the connect answer is in the
  // queue, and only then lets the base make the windows.
  void CreateTradeWindows() override {
    stateAtWindows = m_nSessionState[0];
    // The limit keeps a broker that does not answer from hanging the test. In that case the flag
    // stays false and the test reports it.
    const auto until = std::chrono::steady_clock::now() + testwait::Budget(std::chrono::seconds(10));
    MSG m;
    // The peek is both the loop's end condition and the recorded result. PM_NOREMOVE leaves the
    // answer in the queue for the normal message loop, and when the session is not connecting the
    // loop is skipped, so the flag stays false.
    while (stateAtWindows == sessionstate::kConnecting && std::chrono::steady_clock::now() < until &&
           !(answerQueuedBeforeWindows = PeekMessageW(&m, m_hWnd, trademsg::kConnect0, trademsg::kConnect0, PM_NOREMOVE)))
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    CPellantDlg::CreateTradeWindows();
    // Set after the base has returned, so an answer handled while the windows are still being made
    // counts as too early.
    windowsMade = true;
  }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // The message is counted before it is passed on, so each answer lands in exactly one of the
    // two counters, whatever the handler does with it.
    if (msg == trademsg::kConnect0) ++(windowsMade ? answersAfterWindows : answersBeforeWindows);
    return CPellantDlg::WindowProc(msg, wParam, lParam);
  }
};

}  // namespace

TEST_F(SessionConnectTest, AFreshStartAsksTheTradeServerBeforeMakingItsWindows) {
  // With a listed server the connect goes out before the trade windows are made, and its answer,
  // queued meanwhile, is handled only once they exist; without one (or without a connect asked)
  // the start stays as it was: the connect is a posted step of its own.
  StartBroker();
  const struct {
    const char* name;
    bool listed;
    bool connect;
    int stateAtWindows;
    bool connectedOnCreate;
  } rows[] = {{"listed server", true, true, sessionstate::kConnecting, true},
              {"empty entry", false, true, sessionstate::kIdle, false},
              {"no connect asked", true, false, sessionstate::kIdle, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Port 0 writes an entry without a usable server, which is how the second row gets an empty
    // list entry.
    WriteServers({row.listed ? int(broker->TradePort()) : 0});
    OrderedStartController controller;
    controller.m_bConnectOnCreate = row.connect;
    // The global controller pointer is aimed at this local object while it lives and put back
    // before the object goes out of scope at the end of the row.
    CPellantDlg* const kept = g_pPellantDlg;
    g_pPellantDlg = &controller;
    ASSERT_TRUE(controller.CreateController());
    EXPECT_EQ(controller.stateAtWindows, row.stateAtWindows);
    EXPECT_EQ(controller.m_bConnectedOnCreate, row.connectedOnCreate);
    if (row.connectedOnCreate) {
      EXPECT_TRUE(controller.answerQueuedBeforeWindows);
      // The answer is still queued at this point; pumping hands it to the window, and by now the
      // windows exist. The state must then have moved on from connecting.
      EXPECT_TRUE(PumpUntil([&] { return controller.answersAfterWindows > 0; }, 10000));
      EXPECT_NE(controller.m_nSessionState[0], sessionstate::kConnecting);
    }
    PumpMessages();
    // Checked after the last pump, so an early answer in any of the three rows would be seen,
    // including those that expect no connect during creation.
    EXPECT_EQ(controller.answersBeforeWindows, 0);
    // The session is reset while its window still exists; after that the window can go.
    controller.Reset();
    controller.DestroyWindow();
    g_pPellantDlg = kept;
  }
}

TEST_F(SessionConnectTest, TheLoginStartConnectsWhileMakingTheControllerAndLogsIn) {
  // The first start connects within itself (no posted connect step left behind); a later start
  // of the kept controller posts its connect as before.
  StartBroker();
  WriteServers({broker->TradePort()});
  HWND controller = Start(TRUE, 0, "80001", "demo123", u"Demo");
  ASSERT_TRUE(controller);
  // Looked at before anything is pumped, since pumping would handle a posted connect step and hide
  // it.
  EXPECT_EQ(TakeQueued(controller, trademsg::kStartConnect), 0);
  EXPECT_EQ(C().m_nSessionState[0], sessionstate::kConnecting);
  EXPECT_TRUE(WaitState(0, sessionstate::kLoggedIn));
  Start(TRUE, 0, "80001", "demo123", u"Demo");
  // The second start finds the controller already made, so creation cannot do the connecting and
  // one posted step has to be waiting.
  EXPECT_EQ(TakeQueued(controller, trademsg::kStartConnect), 1);
  C().Reset();
}

// Shows which list is read and which entry of it comes first. An entry is chosen when both host
// and port match the configured server; without a match the index is drawn at random from 1 to the
// count. Host2 is written in capitals, so the match must ignore case.
TEST_F(SessionConnectTest, FirstServerOfTheLists) {
  home.Write("config/zksvrdemo.ini",
             "[ZKGAMESVR]\ncount=3\nhost1=a.example\nport1=1\nhost2=TRADE.example\nport2=2\nhost3=c.example\nport3=3\n"
             "[ZKMARKETSVR]\ncount=4\n");
  CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
  // The account's own file has counts 5 and 6, unlike 3 and 4 in the environment file, so the
  // count alone tells which file was read.
  home.Write("config/80001/zksvr.ini", "[ZKGAMESVR]\ncount=5\n[ZKMARKETSVR]\ncount=6\n");
  Start(FALSE);
  CConfig* config = CConfig::GetInstance();
  auto& flags = config->Parked().loginFlags;
  const struct {
    int useEnvironment, accountList;
    const char* host;
    int port;
    int count;
    // Worked through the rows: trade.example with port 2 is entry 2; the same host with port 9
    // matches nothing, so it is random in 1 to 3. With the account list the count is 5. With both
    // flags set the environment list wins, giving count 3 and entry 1.
    int index;  // 0: random in 1..count
  } rows[] = {{0, 0, "trade.example", 2, 3, 2}, {0, 0, "trade.example", 9, 3, 0}, {0, 1, "x", 1, 5, 0},
              {1, 1, "a.example", 1, 3, 1}};
  for (const auto& row : rows) {
    flags[CConfig::kLoginFlagUseEnvironmentList] = row.useEnvironment;
    flags[CConfig::kLoginFlagAccountList] = row.accountList;
    config->SetTradeServerHost(CString(std::u16string(row.host, row.host + std::strlen(row.host))));
    config->SetTradePort(WORD(row.port));
    // The load is repeated ten times because an index may be random: one draw could fall into the
    // range by luck, and a matched index has to be the same on each draw.
    for (int draw = 0; draw < 10; ++draw) {
      C().LoadServerSelection();
      EXPECT_EQ(C().m_nServerCount[0], row.count) << row.host;
      if (row.index) { EXPECT_EQ(C().m_nServerIndex[0], row.index) << row.host; }
      EXPECT_GE(C().m_nServerIndex[0], 1);
      EXPECT_LE(C().m_nServerIndex[0], row.count);
      EXPECT_EQ(C().m_nServerCount[1], 4) << "session 1 always counts the environment list";
      EXPECT_GE(C().m_nServerIndex[1], 1);
      EXPECT_LE(C().m_nServerIndex[1], 4);
    }
  }
}

namespace {
// A network with a single adapter and no answers to the other lookups, so the machine text of the
// login record depends on these six bytes alone. They are joined as two-digit hex with dashes.
class OneAdapter : public INetworkInfo {
 public:
  std::vector<NetworkAdapter> Adapters() override {
    return {{"eth0", 2, false, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}, {}}};
  }
  bool HostName(std::string*) override { return false; }
  bool ResolveIpv4(const std::string&, std::uint32_t*) override { return false; }
  bool NeighbourHardware(std::uint32_t, std::vector<std::uint8_t>*) override { return false; }
};
}  // namespace

TEST_F(SessionConnectTest, LoginRecord) {
  Start(FALSE);
  OneAdapter net;
  SetNetworkInfo(&net);
  home.Write("config/zkclt.ini", "[CONFIGVALUE]\nlogin-companyid=7\n");
  CConfig::GetInstance()->Parked();
  VRM2_USERLOGIN record = C().BuildLoginRecord(u"80001", u"pw");
  // Without phone login the given name goes into loginName, the type is 0 and the phone field
  // stays empty.
  EXPECT_EQ(record.loginType, 0);
  EXPECT_EQ(record.loginName, CString(u"80001"));
  EXPECT_TRUE(record.phone.IsEmpty());
  EXPECT_EQ(record.password, CString(u"pw"));
  EXPECT_EQ(record.option, 1);
  EXPECT_EQ(record.machine, CString(u"00-1A-2B-3C-4D-5E"));
  EXPECT_EQ(record.loginTime, 1709600822);
  // Phone login changes the type to 3 and puts the name into both fields. The configured mobile
  // number differs from the name passed in, and the checks expect the passed one, with its leading
  // 86.
  login.phoneLogin = 1;
  login.mobile = u"13800000000";
  VRM2_USERLOGIN phone = C().BuildLoginRecord(u"8613800000000", u"pw");
  EXPECT_EQ(phone.loginType, 3);
  EXPECT_EQ(phone.loginName, CString(u"8613800000000"));
  EXPECT_EQ(phone.phone, CString(u"8613800000000"));
  // The registered network is a local of this test, so it has to be withdrawn before the test
  // ends.
  SetNetworkInfo(nullptr);
}

TEST_F(SessionConnectTest, LogsInAgainstTheBroker) {
  StartBroker();
  WriteServers({broker->TradePort()});
  HWND h = Start(TRUE, 0, "80001", "demo123", u"");
  ASSERT_TRUE(h);
  ASSERT_TRUE(WaitState(0, sessionstate::kLoggedIn));
  PumpMessages();
  // The whole list is compared, so an extra, missing or reordered status text fails. The pump
  // before it lets the handlers finish first.
  EXPECT_EQ(texts, (std::vector<CString>{u"", u"T7009", u"T7021"}));
  // KillTimer reports success only for a timer that was running, which makes it a probe. It also
  // stops the timer, so a test that still needs it must set it again.
  EXPECT_TRUE(C().KillTimer(trademsg::kTimerKeepAlive0)) << "timer 204 runs";
  LoginUserInfo user = CTradeData::GetInstance()->GetUserInfo();
  EXPECT_NE(user.id, 0u);
  EXPECT_EQ(CTradeData::GetInstance()->GetCurrentAccount().Balance, 100000.00);
  EXPECT_EQ(CTradeData::GetInstance()->LoginAccount(), CString(u"80001"));
  EXPECT_EQ(C().m_strEnvironment, CString(u"Demo")) << "filled from the demo flag";
  EXPECT_EQ(g_pLoginDlg->account, CString(u"80001"));
  // The login-time information was asked for: the broker received it after the login, and its
  // answers arrive in the store.
  ASSERT_TRUE(WaitJournal([](const auto& j) { return Find(j, Kind::kRequest, 0, wire::CMD_USER_LOGIN_INFO) >= 0; }));
  // Find gives a position in the broker's journal, and entries are added in order of arrival.
  // Comparing two positions therefore compares the order in which the broker saw the requests.
  EXPECT_LT(Find(Journal(), Kind::kRequest, 0, wire::CMD_USER_LOGIN), Find(Journal(), Kind::kRequest, 0, wire::CMD_USER_LOGIN_INFO));
  ASSERT_TRUE(PumpUntil([] { return CTradeData::GetInstance()->HasAccount(80001) != 0; }))
      << "the account list answered arrives in the store";
}

TEST_F(SessionConnectTest, LogoutReachesTheBrokerBeforeTheConnectionCloses) {
  StartBroker();
  WriteServers({broker->TradePort()});
  home.Write("config/zkclt.ini", "[CONFIGVALUE]\nlogin-companyid=7\n");
  CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
  Start(TRUE, 0, "80001", "demo123", u"Demo");
  ASSERT_TRUE(WaitState(0, sessionstate::kLoggedIn));
  PumpMessages();
  // The account list of the login-time answers holds the account.
  ASSERT_TRUE(PumpUntil([] { return CTradeData::GetInstance()->HasAccount(80001) != 0; }));
  C().LogoutAndClose();
  // Waits for the close, the last of the events looked at, so the logout is already in the journal
  // when it is copied.
  ASSERT_TRUE(WaitJournal([](const auto& j) { return Find(j, Kind::kClosed, 0) >= 0; }));
  // One copy serves all lookups below, so the positions stay comparable and the index of the
  // logout fits the same list.
  const std::deque<demo::JournalEntry> journal = Journal();
  const long logout = Find(journal, Kind::kRequest, 0, wire::CMD_USER_LOGOUT2);
  ASSERT_GE(logout, 0) << "the broker received the logout";
  // The close is searched for the session that sent the logout, since a close of another
  // connection would say nothing about this order.
  EXPECT_LT(logout, Find(journal, Kind::kClosed, journal[std::size_t(logout)].session));
  wire::LogoutRequest request;
  // The payload the broker really received is decoded, so the check covers the encoding of the
  // request and not just the call.
  ASSERT_TRUE(wire::Decode(journal[std::size_t(logout)].payload, &request));
  EXPECT_EQ(request.accountId, 80001u);
  // The store's company id: the login information's reset of the account figures sets it to 1,
  // whatever the connect step stored (7 here).
  EXPECT_EQ(request.companyId, CTradeData::GetInstance()->GetCompanyId());
  EXPECT_EQ(request.companyId, 1);
}

TEST_F(SessionConnectTest, AWrongPasswordIsRefused) {
  StartBroker();
  WriteServers({broker->TradePort()});
  Start(TRUE, 0, "80001", "wrong", u"Demo");
  // Waits for the refusal's text and not for the idle state, because a session is idle before it
  // connects too and that wait could end at once.
  ASSERT_TRUE(PumpUntil([&] { return std::find(texts.begin(), texts.end(), CString(u"T26108(36)")) != texts.end(); }));
  PumpMessages();
  EXPECT_EQ(C().m_nSessionState[0], sessionstate::kIdle);
  // After a refusal the session is reset and the user gets the reconnect button with text T12027,
  // instead of a countdown.
  HWND button = ::GetDlgItem(C().m_hWnd, CPellantDlg::kReconnectButtonId);
  EXPECT_TRUE(GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(GetWindowCString(button), CString(u"T12027"));
  EXPECT_NE(Log().find("Reset."), std::string::npos);
}

TEST_F(SessionConnectTest, FailoverGoesThroughTheList) {
  StartBroker();
  WriteServers({ClosedPort(), broker->TradePort(), ClosedPort()});
  CConfig::GetInstance()->SetTradeServerHost(u"127.0.0.1");
  std::string ini = home.Read("config/zksvrdemo.ini");
  // The login window chose server 1.
  CConfig::GetInstance()->SetTradePort(WORD(std::stoi(ini.substr(ini.find("port1=") + 6))));
  Start(TRUE, 0, "80001", "demo123", u"Demo");
  EXPECT_EQ(C().m_nServerIndex[0], 1);
  ASSERT_TRUE(WaitState(0, sessionstate::kLoggedIn));
  // Server 1 refuses and server 2 answers, so the index is 2 after two tries; the closed third
  // entry is not reached.
  EXPECT_EQ(C().m_nServerIndex[0], 2);
  EXPECT_EQ(C().m_nServersTried[0], 2);
}

// All three servers refuse, and the rows show what follows once the list is used up. The login
// centre setting switches to the environment list and tries again, auto-reconnect starts a
// countdown, and otherwise the session is reset. Text T7012 appears on a reset only when the
// environment list was not already in use.
TEST_F(SessionConnectTest, EndOfListRules) {
  WriteServers({ClosedPort(), ClosedPort(), ClosedPort()});
  auto& flags = CConfig::GetInstance()->Parked().loginFlags;
  const struct {
    const char* name;
    int useEnvironment, loginCentre, autoReconnect;
    bool typeStates, reset, state4, countdown;
  } rows[] = {
      {"login centre", 0, 1, 0, true, false, false, false},
      {"nothing set", 0, 0, 0, false, true, true, false},
      {"environment list", 1, 0, 0, false, true, false, false},
      {"auto-reconnect", 0, 0, 1, false, false, false, true},
  };
  Start(FALSE);
  for (const auto& row : rows) {
    flags[CConfig::kLoginFlagUseEnvironmentList] = row.useEnvironment;
    flags[CConfig::kLoginFlagLoginCentre] = row.loginCentre;
    // Cleared for each row, because it is both part of the wait below and one of the results
    // checked.
    flags[CConfig::kLoginFlagServersFailed] = 0;
    C().LoadServerSelection();
    C().m_nAutoReconnect = row.autoReconnect;
    // Starts at the last entry, so the walk has to wrap around: 3, then 1, then 2. The end of the
    // list is reached by the number of servers tried and not by a high index.
    C().m_nServerIndex[0] = 3;
    journal.clear();
    texts.clear();
    // The log is emptied for the row; otherwise a "Reset." or "Login With backini!" from an
    // earlier row would be found again.
    home.Write("log/ctl.txt", "");
    SendMessageW(C().m_hWnd, trademsg::kStartConnect, 0, 0);
    ASSERT_TRUE(PumpUntil([&] {
      return C().m_nSessionState[0] == sessionstate::kIdle || flags[CConfig::kLoginFlagServersFailed];
    })) << row.name;
    // The failed flag can be set while follow-up work is still going on, so this gives it time to
    // settle. The result is not asserted, as not each row has to end in one of these two states.
    PumpUntil([&] { return C().m_nServersTried[0] > 3 || C().m_nSessionState[0] == sessionstate::kIdle; });
    PumpMessages();
    EXPECT_EQ(flags[CConfig::kLoginFlagServersFailed], 1) << row.name;
    bool typeStates = std::find(journal.begin(), journal.end(), "type states 0") != journal.end();
    EXPECT_EQ(typeStates, row.typeStates) << row.name;
    if (row.typeStates) {
      EXPECT_EQ(flags[CConfig::kLoginFlagUseEnvironmentList], 1) << row.name;
      EXPECT_NE(Log().find("Login With backini!"), std::string::npos) << row.name;
    }
    EXPECT_EQ(Log().find("Reset.") != std::string::npos, row.reset) << row.name;
    bool state4 = std::find(texts.begin(), texts.end(), CString(u"T7012")) != texts.end();
    EXPECT_EQ(state4, row.state4) << row.name;
    // Besides showing whether the countdown timer ran, this stops it, so it cannot fire into the
    // next row.
    EXPECT_EQ(C().KillTimer(trademsg::kTimerReconnect) != 0, row.countdown) << row.name;
    if (row.countdown) {
      // The length of the countdown is not fixed here; just its bounds of 5 and 20 are promised.
      EXPECT_GE(C().m_nReconnectCountdown, 5);
      EXPECT_LE(C().m_nReconnectCountdown, 20);
    }
    // Ends whatever the row left going, so the next row starts from an idle session.
    C().Reset();
  }
}

TEST_F(SessionConnectTest, AnEmptyListOrEntryNeverLeavesTheSessionConnecting) {
  WriteServers({0, 0});
  Start(FALSE);
  // SendMessageW returns after the connect step has run, so the state can be checked straight
  // away. Both entries have to be given up within that one call, without waiting for a network
  // answer.
  SendMessageW(C().m_hWnd, trademsg::kStartConnect, 0, 0);
  EXPECT_EQ(C().m_nSessionState[0], sessionstate::kIdle);
  EXPECT_EQ(CConfig::GetInstance()->Parked().loginFlags[CConfig::kLoginFlagServersFailed], 1);
  home.Write("config/zksvrdemo.ini", "[ZKGAMESVR]\ncount=0\n[ZKMARKETSVR]\ncount=0\n");
  C().LoadServerSelection();
  // Even an empty list gives index 1, the lowest valid number, and not 0.
  EXPECT_EQ(C().m_nServerIndex[1], 1);
  C().Reset();
  SendMessageW(C().m_hWnd, trademsg::kStartConnect, 0, 0);
  EXPECT_EQ(C().m_nSessionState[0], sessionstate::kIdle);
}

// Auto-reconnect is turned on after the login, then the broker drops the account to imitate a lost
// session. The new login needs no further call from the test, just the passing of the countdown.
TEST_F(SessionConnectTest, ALostSessionCountsDownAndLogsInAgain) {
  StartBroker();
  WriteServers({broker->TradePort()});
  Start(TRUE, 0, "80001", "demo123", u"Demo");
  ASSERT_TRUE(WaitState(0, sessionstate::kLoggedIn));
  C().m_nAutoReconnect = 1;
  broker->WithBroker([](demo::Broker& b) { return b.Trade().DropAccount(80001); });
  ASSERT_TRUE(WaitState(0, sessionstate::kIdle));
  PumpMessages();
  EXPECT_GE(C().m_nReconnectCountdown, 5);
  EXPECT_LE(C().m_nReconnectCountdown, 20);
  // Shortens the chosen countdown to its last second, so one timer tick of 1000 ms is enough,
  // whichever length was drawn.
  C().m_nReconnectCountdown = 1;
  vclock::Advance(1000);
  ASSERT_TRUE(WaitState(0, sessionstate::kLoggedIn)) << "a countdown of 1 reconnects on the next tick";
}

TEST_F(SessionConnectTest, KickOut) {
  Start(FALSE);
  const struct {
    int code;
    const char16_t* text;
    // The kind is 0 for code 0 and 2 for the others. An unknown code such as 7 falls back to the
    // text of code 0 but keeps kind 2.
    int kind;
  } rows[] = {{1, u"T26012", 2}, {2, u"T26012", 2}, {3, u"T62576", 2}, {0, u"T60027", 0}, {7, u"T60027", 2}};
  for (const auto& row : rows) {
    shell.returns.clear();
    // Set to 1 for each row, so the 0 found afterwards shows that this kick-out switched
    // reconnecting off; a kicked session must not log in again by itself.
    C().m_nAutoReconnect = 1;
    SendMessageW(C().m_hWnd, trademsg::kKickOut, 0, row.code);
    ASSERT_EQ(shell.returns.size(), 1u) << row.code;
    EXPECT_EQ(shell.returns[0], CString(row.text)) << row.code;
    EXPECT_EQ(C().m_nAutoReconnect, 0);
    EXPECT_EQ(C().m_nKicked, 1);
    EXPECT_EQ(C().m_nKickKind, row.kind) << row.code;
    HWND button = ::GetDlgItem(C().m_hWnd, CPellantDlg::kReconnectButtonId);
    EXPECT_TRUE(GetWindowLongW(button, GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(GetWindowCString(button), CString(u"T12027"));
  }
}

// Messages already queued when a session stops belong to a connection that is over. Handling them
// later would act on the next one, so StopSession removes those of the session it is given and
// leaves the rest.
TEST_F(SessionConnectTest, StoppingASessionDropsItsQueuedMessages) {
  Start(FALSE);
  HWND h = C().m_hWnd;
  auto* record = new LoginInfoRecord;
  // The extra argument is a disposer that frees the payload if the message is dropped unhandled.
  // Without it the record would leak here, because no handler gets to see it.
  PostMessageW(h, trademsg::kLoginInfo0, 0, LPARAM(record), &DeleteLParam<LoginInfoRecord>);
  PostMessageW(h, trademsg::kConnect0, 0, 0);
  PostMessageW(h, trademsg::kConnect1, 1, 0);
  PostMessageW(h, trademsg::kPushNotice, 1, LPARAM(new char[3]{'{', '}', 0}),
               [](WPARAM, LPARAM l) { CZkConSession::FreeBuffer(reinterpret_cast<char*>(l)); });
  C().StopSession(0);
  EXPECT_EQ(TakeQueued(h, trademsg::kLoginInfo0), 0);
  EXPECT_EQ(TakeQueued(h, trademsg::kConnect0), 0);
  // TakeQueued also removes what it counts, so this message is out of the way before session 1 is
  // stopped below.
  EXPECT_EQ(TakeQueued(h, trademsg::kConnect1), 1) << "session 1's messages stay";
  // Gives session 1 something to lose; its connect message was taken out just above.
  PostMessageW(h, trademsg::kLoginResult1, 1, 0);
  C().StopSession(1);
  EXPECT_EQ(TakeQueued(h, trademsg::kLoginResult1), 0);
  EXPECT_EQ(TakeQueued(h, trademsg::kPushNotice), 1) << "notices are no session message";
}

TEST_F(SessionConnectTest, ALoginWithoutAnswerTimesOutServerByServer) {
  StartBroker();
  // The same working port is listed twice, so both entries accept the connection and the login
  // time-out is the one thing that can make the terminal move on.
  WriteServers({broker->TradePort(), broker->TradePort()});
  broker->WithBroker([](demo::Broker& b) {
    // The broker stays silent for 3600 seconds, far longer than the two time-outs of 15 seconds
    // this test runs through.
    b.Trade().IgnoreLogins(3600);
    return true;
  });
  Start(TRUE, 0, "80001", "demo123", u"Demo");
  ASSERT_TRUE(WaitState(0, sessionstate::kConnected));
  // Either entry may have come first, so the expected next one is computed: 1 % 2 + 1 is 2, and 2
  // % 2 + 1 is 1.
  int first = C().m_nServerIndex[0];
  C().m_nAutoReconnect = 1;
  // Virtual time is moved only once the broker holds the login request, so the time-out meets a
  // login really under way and its session number can be read from the journal.
  ASSERT_TRUE(WaitJournal([](const auto& j) { return Find(j, Kind::kRequest, 0, wire::CMD_USER_LOGIN) >= 0; }));
  const demo::SessionId old = Journal()[std::size_t(Find(Journal(), Kind::kRequest, 0, wire::CMD_USER_LOGIN))].session;
  vclock::Advance(15000);
  PumpMessages();
  EXPECT_EQ(C().m_nServerIndex[0], first % 2 + 1) << "the next server after 15 s";
  ASSERT_TRUE(WaitState(0, sessionstate::kConnected));
  // The broker saw the old connection close before the next one opened.
  ASSERT_TRUE(WaitJournal([old](const auto& j) {
    return Find(j, Kind::kClosed, old) >= 0 && Find(j, Kind::kOpened, old + 1) >= 0;
  }));
  // The broker numbers its sessions in sequence, so the following connection is old + 1. Closing
  // first means that the two connections do not overlap.
  EXPECT_LT(Find(Journal(), Kind::kClosed, old), Find(Journal(), Kind::kOpened, old + 1));
  EXPECT_FALSE(Journal()[std::size_t(Find(Journal(), Kind::kClosed, old))].byBroker) << "the terminal closed it";
  // Emptied so that the text checked below comes from the second time-out, the one that ends the
  // list.
  texts.clear();
  vclock::Advance(15000);
  PumpMessages();
  EXPECT_EQ(C().m_nSessionState[0], sessionstate::kIdle);
  EXPECT_NE(std::find(texts.begin(), texts.end(), CString(u"T23239")), texts.end()) << "state 9";
  // Each time-out the user is told of is in the log with its server.
  const std::string log = home.Read("log/ctl.txt");
  const std::string server = "127.0.0.1:" + std::to_string(broker->TradePort());
  // Both numbers are looked for, whichever server was first, so each of the two time-outs must
  // have written its own line.
  for (int n : {1, 2})
    EXPECT_NE(log.find("Trade login timed out: " + server + " (server " + std::to_string(n) +
                       " of 2) did not answer within 15 s"),
              std::string::npos)
        << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
  // Here the countdown is exactly 10, unlike the range of 5 to 20 after refused connections.
  EXPECT_EQ(C().m_nReconnectCountdown, 10);
  EXPECT_TRUE(C().KillTimer(trademsg::kTimerReconnect));
  HWND button = ::GetDlgItem(C().m_hWnd, CPellantDlg::kReconnectButtonId);
  EXPECT_EQ(GetWindowCString(button), CString(u"T12021"));
}

// Follows session 1 through its life: connected without a token it waits on a timer, with a token
// it logs in, and after a loss it counts down and returns. Session 0 stays logged in throughout,
// as the message server's token comes from its login.
TEST_F(SessionConnectTest, TheMessageServerLogsInWithTheToken) {
  StartBroker();
  WriteServers({broker->TradePort()});
  Start(TRUE, 0, "80001", "demo123", u"Demo");
  ASSERT_TRUE(WaitState(0, sessionstate::kLoggedIn));
  // Session 1 is taken over from the start-up here, so the connect below is made by the test, with
  // the token under its control.
  ASSERT_TRUE(WaitStartedAndTakeSessionOne());
  CConfig::ParkedValues& parked = CConfig::GetInstance()->Parked();
  parked.messageLoginText.Empty();
  C().ConnectMessageServer();
  ASSERT_TRUE(WaitState(1, sessionstate::kConnected));
  EXPECT_TRUE(C().KillTimer(trademsg::kTimerMsgSvrToken)) << "no token yet: timer 301 waits";
  // The check above stopped the timer while probing it, so it has to be started again for the
  // ticks that follow.
  C().SetTimer(trademsg::kTimerMsgSvrToken, 1000);
  vclock::Advance(1000);
  PumpMessages();
  // A tick without a token changes nothing: the session stays connected and the timer goes on, as
  // the next tick with a token shows.
  EXPECT_EQ(C().m_nSessionState[1], sessionstate::kConnected);
  parked.messageLoginText = C().m_strLoginToken;
  vclock::Advance(1000);
  ASSERT_TRUE(WaitState(1, sessionstate::kLoggedIn));
  EXPECT_TRUE(C().KillTimer(trademsg::kTimerKeepAlive1)) << "timer 205 runs";
  // Once logged in there is nothing left to wait for, so the token timer must be gone while the
  // keep-alive timer runs.
  EXPECT_FALSE(C().KillTimer(trademsg::kTimerMsgSvrToken));

  // A lost session 1 counts 30 ticks of timer 206, then connects again while session 0 is logged in.
  C().StopSession(1);
  // The loss is imitated by stopping the session and sending its disconnect message by hand. The
  // stop comes first because it drops queued session messages.
  SendMessageW(C().m_hWnd, trademsg::kDisconnect1, 1, 0);
  // Gives 29 ticks, each handled before the next one, and the session must still be idle. The
  // thirtieth tick below brings the countdown to 0 and connects.
  for (int tick = 1; tick < 30; ++tick) {
    vclock::Advance(1000);
    PumpMessages();
  }
  EXPECT_EQ(C().m_nSessionState[1], sessionstate::kIdle);
  vclock::Advance(1000);
  PumpMessages();
  EXPECT_NE(Log().find("### reconnect 0"), std::string::npos);
  ASSERT_TRUE(WaitState(1, sessionstate::kLoggedIn));
}

TEST_F(SessionConnectTest, AMessageSessionClosedWhileItWaitsForItsTokenWaitsQuietlyAndConnectsWithIt) {
  StartBroker();
  WriteServers({broker->TradePort()});
  Start(TRUE, 0, "80001", "demo123", u"Demo");
  ASSERT_TRUE(WaitState(0, sessionstate::kLoggedIn));
  ASSERT_TRUE(WaitStartedAndTakeSessionOne());
  CConfig::ParkedValues& parked = CConfig::GetInstance()->Parked();
  parked.messageLoginText.Empty();
  C().ConnectMessageServer();
  ASSERT_TRUE(WaitState(1, sessionstate::kConnected));
  // The broker closes a connection that has not logged in within its time-out. Its clock for
  // that starts at its accept, which can come after the terminal already counts the session as
  // connected (and the abandoned start-up connection can be accepted first): advance until the
  // broker has closed this one.
  ASSERT_TRUE(PumpUntil(
      [&] {
        // This is the broker's own clock, separate from the vclock that drives the terminal's
        // timers, so the broker can time out without a terminal timer firing. Tick makes the
        // broker look at the new time.
        clock.Advance(60);
        broker->Tick();
        return C().m_nSessionState[1] == sessionstate::kIdle;
      },
      10000));
  PumpMessages();
  // Forty ticks are more than the 30 of a reconnect countdown, so a countdown started by mistake
  // would have run out and shown itself.
  for (int tick = 0; tick < 40; ++tick) {
    vclock::Advance(1000);
    PumpMessages();
  }
  EXPECT_EQ(C().m_nSessionState[1], sessionstate::kIdle) << "no connect without a token";
  // The number is left out of the search, so a countdown line for any remaining count would be
  // found.
  EXPECT_EQ(Log().find("### reconnect"), std::string::npos) << "no countdown";
  EXPECT_FALSE(C().KillTimer(trademsg::kTimerMsgSvrReconnect));

  parked.messageLoginText = C().m_strLoginToken;
  // One tick with the token has to do more than in the test above: the connection is gone, so the
  // session must connect again before it can log in.
  vclock::Advance(1000);
  ASSERT_TRUE(WaitState(1, sessionstate::kLoggedIn));
  EXPECT_FALSE(C().KillTimer(trademsg::kTimerMsgSvrToken));
}

TEST_F(SessionConnectTest, ARefusedMessageServerLoginCountsDownAndTriesAgain) {
  StartBroker();
  WriteServers({broker->TradePort()});
  Start(TRUE, 0, "80001", "demo123", u"Demo");
  ASSERT_TRUE(WaitState(0, sessionstate::kLoggedIn));
  ASSERT_TRUE(WaitStartedAndTakeSessionOne());
  CConfig::ParkedValues& parked = CConfig::GetInstance()->Parked();
  parked.messageLoginText = u"not-a-token";
  // Set to 0 so that the 30 waited for below can only come from this refusal and not from an
  // earlier countdown.
  C().m_nMsgSvrCountdown = 0;
  C().ConnectMessageServer();
  ASSERT_TRUE(PumpUntil([&] { return C().m_nMsgSvrCountdown == 30; }, 10000)) << "the refusal starts the countdown";
  EXPECT_EQ(C().m_nSessionState[1], sessionstate::kIdle);
  const std::deque<demo::JournalEntry> journal = Journal();
  // Both the server kind and the command are compared, which proves the login got as far as the
  // message server and did not fail inside the terminal.
  EXPECT_TRUE(std::any_of(journal.begin(), journal.end(), [](const demo::JournalEntry& e) {
    return e.server == demo::ServerKind::kMessage && e.command == wire::CMD_MSG_LOGIN;
  })) << "the broker refused a login it received";

  // With the right token the next attempt, 30 ticks later, logs in.
  parked.messageLoginText = C().m_strLoginToken;
  // The right token is in place from the start of these 29 ticks, yet the session stays idle: a
  // new token does not cut the countdown short, and the attempt comes with the thirtieth tick.
  for (int tick = 1; tick < 30; ++tick) {
    vclock::Advance(1000);
    PumpMessages();
  }
  EXPECT_EQ(C().m_nSessionState[1], sessionstate::kIdle);
  vclock::Advance(1000);
  PumpMessages();
  ASSERT_TRUE(WaitState(1, sessionstate::kLoggedIn));
}
