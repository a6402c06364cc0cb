// The two sessions of the trading side: server lists and the first server, the connect, the
// login record and answer, failover through the list, the rules when every server failed, the
// reconnect countdowns, kick-out, stop, close and logout. UI thread only.
#include <cstdio>
#include <cstdlib>

#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "platform/lexora/TextRes.h"
#include "platform/netmoor/GroupListAckCmd.h"
#include "platform/netmoor/ZkConSession.h"
#include "platform/win/Clock.h"
#include "platform/win/CrtNumbers.h"
#include "platform/win/Files.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/WinThread.h"
#include "platform/win/qt/CursorService.h"
#include "trading/InterfaceSymbol.h"
#include "trading/LoginDlg.h"
#include "trading/LoginSeam.h"
#include "trading/MachineInfo.h"
#include "trading/PellantDlg.h"
#include "trading/ProxySettings.h"
#include "trading/ShellSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeMessages.h"

namespace {

CString PellantDlgConnectText(UINT id) { return CTextRes::GetInstance()->LoadStringW(id, 1); }

const char16_t* SectionOf(int session) { return session == 0 ? u"ZKGAMESVR" : u"ZKMARKETSVR"; }

CString EnvironmentList() {
  CString file;
  CConfig::GetInstance()->GetServerIniPath(file);
  return file;
}

// How long a connected trade server has to answer the login before the next one is tried.
constexpr UINT kTradeLoginWaitMs = 15000;

// The account name is a folder below config, so each account has its own list. The format puts no
// separator after the first %s, so the application directory has to end in one.
CString AccountList() {
  return FormatString(u"%sconfig\\%s\\zksvr.ini", GetAppDirectory(), CConfig::GetInstance()->GetAccountName());
}

// The list that counts the servers: the environment list when its flag says so, else the
// account's own list when it exists, else the environment list.
CString CountingList(const char16_t** which) {
  // The account list is taken only when the environment flag is off and the account flag is on.
  // The word stored in which serves the log line of LoadServerSelection; it points to a literal
  // and stays valid after the return.
  CConfig::ParkedValues& p = CConfig::GetInstance()->Parked();
  if (!p.loginFlags[CConfig::kLoginFlagUseEnvironmentList] && p.loginFlags[CConfig::kLoginFlagAccountList]) {
    *which = u"account";
    return AccountList();
  }
  *which = u"environment";
  return EnvironmentList();
}

int ReadInt(const CString& file, const char16_t* section, const CString& key, int def) {
  // An absent file, section or key yields def.
  return int(GetPrivateProfileIntW(section, key.GetString(), def, file.GetString()));
}

CString ReadText(const CString& file, const char16_t* section, const CString& key, const char16_t* def) {
  // Room for 255 characters and the terminator; a longer value is cut.
  WCHAR buffer[256] = {};
  GetPrivateProfileStringW(section, key.GetString(), def, buffer, 256, file.GetString());
  return CString(buffer);
}

std::string PellantDlgConnectAnsi(const CString& text) { return CStringToStdString(text); }

void ShowButton(ISkinButton* button, UINT textId) {
  if (!button) return;
  button->SetText(PellantDlgConnectText(textId));
  ::ShowWindow(button->GetHwnd(), SW_SHOW);
}

}  // namespace

// ---------------------------------------------------------------- server selection

int CPellantDlg::FindTradeServerIndex() {
  // The result is a 1-based position, as in the host1, port1 keys. The configured host and port
  // win when the list holds them; otherwise a random entry is taken. A count below 1 returns 1
  // here and is caught later by OnStartConnect.
  const char16_t* which = nullptr;
  CString file = CountingList(&which);
  int count = ReadInt(file, u"ZKGAMESVR", u"count", 1);
  if (count < 1) return 1;
  CConfig* config = CConfig::GetInstance();
  CString host = config->GetTradeServerHost();
  WORD port = config->GetTradePort();
  for (int n = 1; n <= count; ++n) {
    // Host names compare without regard to case.
    CString h = ReadText(file, u"ZKGAMESVR", FormatString(u"host%d", n), u"0.0.0.0");
    int p = ReadInt(file, u"ZKGAMESVR", FormatString(u"port%d", n), 0);
    if (h.CompareNoCase(host) == 0 && p == port) return n;
  }
  // The test above keeps count at 1 or more, so the modulo cannot divide by zero. With count 3 and
  // a random value of 7: 7 % 3 = 1, plus 1 gives server 2.
  return std::rand() % count + 1;
}

void CPellantDlg::LoadServerSelection() {
  const char16_t* which = nullptr;
  CString file = CountingList(&which);
  for (int c = 0; c < 2; ++c) {
    // Only the fields change here; no socket is closed. StopSession disconnects nothing for an
    // idle session, so a running one must be stopped before its state is overwritten.
    m_nSessionState[c] = sessionstate::kIdle;
    m_nServerIndex[c] = 1;
    m_nServerCount[c] = ReadInt(file, SectionOf(c), u"count", 1);
    m_nServersTried[c] = 0;
  }
  // Seeded before both picks below, since FindTradeServerIndex may draw a random number too.
  std::srand(unsigned(GetTickCount()));
  // The message server is counted in the environment list whatever list the trade servers use;
  // this replaces the count read in the loop.
  m_nServerCount[1] = ReadInt(EnvironmentList(), u"ZKMARKETSVR", u"count", 1);
  m_nServerIndex[1] = m_nServerCount[1] >= 1 ? std::rand() % m_nServerCount[1] + 1 : 1;
  m_nServerIndex[0] = FindTradeServerIndex();
  WriteLog(1, u"Trade servers counted in the %s list: %d, first %d", which, m_nServerCount[0], m_nServerIndex[0]);
}

void CPellantDlg::ReconnectAfterServerChoice() {
  // Only a server the user chose by hand is worth a new connection.
  if (!CConfig::GetInstance()->Parked().tradeServerChosenByHand) return;
  WriteLog(1, u"Trade server chosen by hand: reconnecting.");
  // The sessions stop (not a full Reset): the speed-test dialog that chose the server is still
  // open and must not be ended under its own command.
  StopSessions();
  // StopSessions has set the link state to 0 without telling the login dialog, so it is passed on
  // here.
  PassLinkState();
  if (m_hWnd) LoadServerSelection();
  // OnStartConnect refuses to run unless session 0 is idle, which StopSessions has ensured.
  OnStartConnect(0);
}

// ---------------------------------------------------------------- connect

void CPellantDlg::OpenSession() {
  // The session object is created once and reused by later calls. CloseSessions deletes it and
  // clears the pointer, after which a new one is opened here.
  if (!m_pSession) m_pSession = CZkConSession::Open(this);
  m_pSession->SetTradeData(CTradeData::GetInstance());
  m_nLinkState = 0;
  m_nAutoReconnect = 0;
  m_nKicked = 0;
  m_nKickKind = 0;
  LoadServerSelection();
}

// Either pointer may be null. The outputs are written even when the result is false.
bool CPellantDlg::CurrentServerListed(int c, CString* host, int* port) const {
  // Hosts always come from the environment list, whichever list counted them.
  CString file = EnvironmentList();
  CString h = ReadText(file, SectionOf(c), FormatString(u"host%d", m_nServerIndex[c]), u"0.0.0.0");
  int p = ReadInt(file, SectionOf(c), FormatString(u"port%d", m_nServerIndex[c]), 0);
  if (host) *host = h;
  if (port) *port = p;
  return !(h == u"0.0.0.0" && p == 0);
}

bool CPellantDlg::ConnectCurrent(int c) {
  CString host;
  int port = 0;
  // An empty entry returns before the state or anything else has changed, so the caller can go
  // straight on to another server.
  if (!CurrentServerListed(c, &host, &port)) return false;
  // Set before the connect starts, because OnConnect ignores an answer for a session that is not
  // connecting.
  m_nSessionState[c] = sessionstate::kConnecting;
  WriteLog(1, u"Connect IP:%s Port:%d!", host, port);
  ConnectWithProxy(c, host, WORD(port));
  if (c == 0) SetLoginState(0, 2, 0);
  return true;
}

void CPellantDlg::ConnectWithProxy(int c, const CString& host, WORD port) {
  ProxySettings proxy;
  // Loaded again for each attempt, so changed proxy settings take effect at the next connect.
  proxy.Load();
  int type = proxy.type;
  if (type < 0 || type > 2) {
    WriteLog(1, u"ERR: proxy type %d unknown, connecting without a proxy", type);
    type = 0;
  }
  if (m_pSession)
    m_pSession->Connect(c, host, port, type, proxy.address, WORD(proxy.port), proxy.userName, proxy.password);
}

void CPellantDlg::OnStartConnect(WPARAM wParam) {
  // The value 1 asks for a stop: everything is reset and automatic reconnecting is switched off,
  // so no countdown starts the connection again. Other values ask for a connect.
  if (wParam == 1) {
    SetLoginState(-1, 1, 0);
    Reset();
    m_nAutoReconnect = 0;
    KillTimer(trademsg::kTimerReconnect);
    PassLinkState();
    return;
  }
  // A second request while session 0 is connecting, connected or logged in is ignored, so a
  // running attempt is not disturbed.
  if (m_nSessionState[0] != sessionstate::kIdle) return;
  KillTimer(trademsg::kTimerReconnect);
  KillTimer(trademsg::kTimerMsgSvrReconnect);
  m_nKicked = 0;
  m_nKickKind = 0;
  if (m_pReconnectButton) ::ShowWindow(m_pReconnectButton->GetHwnd(), SW_HIDE);
  m_nLinkState = 1;
  if (g_pLoginDlg) g_pLoginDlg->SetLinkState(linkstate::kConnecting);
  SetLoginState(-1, 0, 0);
  // The first server already counts as tried; FailoverStep compares this number with the size of
  // the list.
  m_nServersTried[0] = 1;
  // Set here as well as in ConnectCurrent, so that after a failure StopSession takes its
  // connecting branch and brings the session back to idle.
  m_nSessionState[0] = sessionstate::kConnecting;
  if (m_nServerCount[0] < 1 || !ConnectCurrent(0)) {
    // No server, or an empty entry: counted as a failed connect, never left "connecting".
    StopSession(0);
    FailoverStep(0, FailRule::kFull);
  }
}

VRM2_USERLOGIN CPellantDlg::BuildLoginRecord(const CString& account, const CString& password) const {
  VRM2_USERLOGIN login;
  TradeLoginServices& logic = GetTradeLoginServices();
  // In phone mode the account name is a phone number: the record gets type 3 and carries the same
  // text in both loginName and phone.
  bool phone = logic.GetPhoneLoginFlag() != 0;
  login.loginType = phone ? 3 : 0;
  login.loginName = account;
  if (phone) login.phone = account;
  login.password = password;
  login.option = 1;
  char mac[18] = {};
  // The machine field is filled only when the address lookup returns 0; on failure it keeps its
  // initial value and the login goes on.
  if (GetMacAddressNetbios(mac) == 0) login.machine = StdStringToCString(mac);
  login.companyId = _wtoi(CConfig::GetInstance()->GetLoginCompanyId().GetString());
  // The clock counts milliseconds, the record takes seconds.
  login.loginTime = vclock::NowUtcMs() / 1000;
  return login;
}

void CPellantDlg::OnConnect(int c, LPARAM failed) {
  // An answer for a session that was stopped meanwhile finds another state and is dropped. A
  // nonzero failed means that the connect failed.
  if (c < 0 || c > 1 || m_nSessionState[c] != sessionstate::kConnecting) return;
  WriteLog(3, u"OnConnect socket=%d, nCode=%d", c, int(failed));
  if (failed) {
    WriteLog(1, u"OnConnect Fail! socket=%d", c);
    StopSession(c);
    FailoverStep(c, FailRule::kFull);
    return;
  }
  if (c == 0) SetLoginState(0, 3, 0);
  m_nSessionState[c] = sessionstate::kConnected;
  // The boxes are read when the connection stands, so the login uses the text they hold at this
  // moment.
  if (g_pLoginDlg) {
    g_pLoginDlg->account = GetWindowCString(::GetDlgItem(g_pLoginDlg->m_hWnd, CLoginDlg::kAccountBox));
    g_pLoginDlg->password = GetWindowCString(::GetDlgItem(g_pLoginDlg->m_hWnd, CLoginDlg::kPasswordBox));
  }
  CConfig* config = CConfig::GetInstance();
  CTradeData* store = CTradeData::GetInstance();
  if (c == 0) {
    // An environment name already set is kept. ConnectMessageServer later builds its file name
    // from it, for example zksvrDemo.ini.
    if (m_strEnvironment.IsEmpty()) m_strEnvironment = config->IsDemo() ? u"Demo" : u"Real";
    TradeLoginServices& logic = GetTradeLoginServices();
    // Replaces the text of the account box and must come before the account is copied below, so
    // that the store and the login record hold the same name.
    if (logic.GetPhoneLoginFlag() && g_pLoginDlg) g_pLoginDlg->account = u"86" + logic.GetMobilePhone();
    CString account = g_pLoginDlg ? g_pLoginDlg->account : CString();
    CString password = g_pLoginDlg ? g_pLoginDlg->password : CString();
    // TryMessageServerLogin takes the account for the second session from the store.
    store->SetLoginAccount(account);
    store->SetText3(password);
    VRM2_USERLOGIN login = BuildLoginRecord(account, password);
    m_nListRequestState = 0;
    logic.SetCompanyId(login.companyId);
    store->SetCompanyId(login.companyId);
    if (m_pSession) m_pSession->Login2(login);
    // The wait starts once the login is sent. OnLogin ends it with the answer, StopSession when
    // the connection is given up.
    SetTimer(trademsg::kTimerLoginTimeout, kTradeLoginWaitMs);
    SetLoginState(0, 5, 0);
    DeleteWebMessageFiles();
    return;
  }
  // The result can be ignored: without a token the call starts its own timer, which repeats the
  // attempt.
  TryMessageServerLogin();
  SetTimer(trademsg::kTimerMsgSvrLogin, 15000);
  KillTimer(trademsg::kTimerMsgSvrReconnect);
}

// Returns false when there is no token yet and asks again a second later. After true the timer
// handler stops the token timer.
bool CPellantDlg::TryMessageServerLogin() {
  CString token;
  std::int64_t id = 0;
  CConfig::GetInstance()->GetMessageLoginInfo(token, id);
  if (token.IsEmpty()) {
    SetTimer(trademsg::kTimerMsgSvrToken, 1000);
    return false;
  }
  CString company = FormatString(u"%d", ReadClientIniInt(clientini::kLoginCompanyId));
  // The three texts are held in local strings because the call below takes bare pointers, which
  // must stay valid until it returns.
  std::string tokenText = PellantDlgConnectAnsi(token), account = PellantDlgConnectAnsi(CTradeData::GetInstance()->LoginAccount()),
              companyText = PellantDlgConnectAnsi(company);
  if (m_pSession)
    m_pSession->LoginMsgSvr(1, ULONGLONG(id), tokenText.c_str(), account.c_str(), companyText.c_str(),
                            CConfig::GetInstance()->IsDemo() ? "demo" : "real");
  return true;
}

void CPellantDlg::ConnectMessageServer() {
  m_nServersTried[1] = 1;
  m_nSessionState[1] = sessionstate::kConnecting;
  // Needs the environment name, which the connect of the trade session fills in. Both callers
  // therefore check that session 0 is logged in.
  CString file = FormatString(u"%sconfig\\zksvr%s.ini", GetAppDirectory(), m_strEnvironment);
  CString host = ReadText(file, u"ZKMARKETSVR", FormatString(u"host%d", m_nServerIndex[1]), u"0.0.0.0");
  // One port key serves all the hosts of this section here.
  int port = ReadInt(file, u"ZKMARKETSVR", u"port", 0);
  ConnectWithProxy(1, host, WORD(port));
}

// ---------------------------------------------------------------- failover

void CPellantDlg::FailoverStep(int c, FailRule rule) {
  // The caller has stopped the session before. The number of servers tried is kept between calls,
  // so each failed connect reported to OnConnect moves one step further through the list.
  int count = m_nServerCount[c];
  // A list without servers has nothing to move to: straight to the end-of-list rule.
  for (;;) {
    // Steps round the list. With 3 servers and a start at 2, the index goes to 3 (tried 2), then 1
    // (tried 3), then 2 (tried 4), and 4 > 3 ends the round. The check of count avoids a modulo by
    // zero.
    if (count >= 1) m_nServerIndex[c] = m_nServerIndex[c] % count + 1;
    ++m_nServersTried[c];
    if (count < 1 || m_nServersTried[c] > count) {
      AllServersFailed(c, rule);
      return;
    }
    // True means only that a connect has begun; its outcome arrives later in OnConnect.
    if (ConnectCurrent(c)) return;
    // An empty entry counts as a failed connect: go on with the next one.
  }
}

void CPellantDlg::AllServersFailed(int c, FailRule rule) {
  // A failed message server does not touch the trade login. It waits 30 ticks of one second, then
  // OnTimer starts a new round if the trade session is logged in.
  if (c == 1) {
    m_nSessionState[1] = sessionstate::kIdle;
    m_nMsgSvrCountdown = 30;
    m_nServersTried[1] = 0;
    SetTimer(trademsg::kTimerMsgSvrReconnect, 1000);
    return;
  }
  CConfig::ParkedValues& flags = CConfig::GetInstance()->Parked();
  // After a timeout there is no change to the environment list. The user sees state 9 and, when
  // automatic reconnecting is on, a fixed countdown of 10 seconds.
  if (rule == FailRule::kTimeout) {
    WriteLog(4, u" CPellantDlg::OnTimer DestroySocket");
    StopSession(0);
    SetLoginState(0, 9, 0);
    if (m_nAutoReconnect) {
      m_nReconnectCountdown = 10;
      SetTimer(trademsg::kTimerReconnect, 1000);
      ShowButton(m_pReconnectButton.get(), 12021);
      SetLoginState(0, 13, 0);
      Invalidate();
    }
    return;
  }
  flags.loginFlags[CConfig::kLoginFlagServersFailed] = 1;
  // Read before the flag is changed below. On the next full failure it is true, so the switch to
  // the environment list is not repeated in an endless loop.
  bool useEnvironment = flags.loginFlags[CConfig::kLoginFlagUseEnvironmentList] != 0;
  if (!useEnvironment && flags.loginFlags[CConfig::kLoginFlagLoginCentre]) {
    flags.loginFlags[CConfig::kLoginFlagUseEnvironmentList] = 1;
    // The flag must be set first, because CountingList reads it to choose the file.
    LoadServerSelection();
    GetTradeLoginServices().OnTypeStates(0);
    WriteLog(1, u"Login With backini!");
    return;
  }
  if (rule == FailRule::kShort || (!useEnvironment && !m_nAutoReconnect)) {
    Reset();
    PassLinkState();
    SetLoginState(0, 4, 1);
    return;
  }
  // The kTimeout and kShort rules have returned by now, and either the environment list is in use
  // or automatic reconnecting is on.
  if (useEnvironment) {
    Reset();
    PassLinkState();
  }
  if (m_nAutoReconnect) StartReconnectCountdown();
}

void CPellantDlg::StartReconnectCountdown() {
  POINT cursor = CCursorService::Instance().Position();
  // The cursor position is mixed into the seed, so clients that lose a server together tend to
  // come back at different times.
  std::srand(unsigned(GetTickCount() + cursor.x + cursor.y));
  // Gives 5 to 20 seconds: a random value of 37 leaves 37 % 16 = 5, plus 5 makes 10.
  m_nReconnectCountdown = std::rand() % 16 + 5;
  SetTimer(trademsg::kTimerReconnect, 1000);
  ShowButton(m_pReconnectButton.get(), 12024);
  SetLoginState(0, 13, 0);
  Invalidate();
}

void CPellantDlg::ShowReconnectButton(UINT textId) { ShowButton(m_pReconnectButton.get(), textId); }

void CPellantDlg::PassLinkState() {
  // A link state outside 0 to 3 is not passed on, and the login dialog keeps what it shows.
  if (g_pLoginDlg && m_nLinkState >= 0 && m_nLinkState <= 3) g_pLoginDlg->SetLinkState(m_nLinkState);
}

void CPellantDlg::ResetAfterLoss() {
  WriteLog(1, u"Reset.");
  CloseTradeWindowsAfterLostAnswers();
  // The sessions stop before their data is reset, so messages still queued for them are removed
  // first. This also clears the kick fields and kills the reconnect timer: callers that need
  // either must set them afterwards.
  StopSessions();
  ResetSessionData();
}

void CPellantDlg::OnDisconnect(int c) {
  if (c == 0) {
    WriteLog(1, u"CPellantDlg::OnDisconnect!");
    // Both lists are reached through static calls and are not tied to the session object, so they
    // are emptied here when the connection ends.
    vrm2::CGroupSymbolListAckCmd::ResetList();
    vrm2::CGroupTradeTimeListAckCmd::ResetList();
    if (m_nAutoReconnect) {
      ResetAfterLoss();
      PassLinkState();
      // Must follow ResetAfterLoss, which would otherwise kill the timer started here.
      StartReconnectCountdown();
    } else {
      // Without automatic reconnecting the next server in the list is tried at once. Under kShort
      // the end of the list leads to a reset and a failure message, unless the environment list
      // can still be switched to.
      StopSession(0);
      FailoverStep(0, FailRule::kShort);
    }
    return;
  }
  if (c != 1) return;
  StopSession(1);
  m_nSessionState[1] = sessionstate::kIdle;
  m_nMsgSvrCountdown = 30;
  m_nServersTried[1] = 0;
  KillTimer(trademsg::kTimerMsgSvrReconnect);
  // The message server is reconnected only beside a logged-in trade session.
  if (m_nSessionState[0] != sessionstate::kLoggedIn) return;
  // A session still waiting for its login token was closed by the server for not logging in:
  // counting down to connect again would only be closed again. The token wait (timer 301) goes
  // on and connects once the token is there.
  if (!HasMessageLoginToken()) {
    WriteLog(2, u"Message server closed the session before its login; waiting for the login token");
    SetTimer(trademsg::kTimerMsgSvrToken, 1000);
    return;
  }
  SetTimer(trademsg::kTimerMsgSvrReconnect, 1000);
}

bool CPellantDlg::HasMessageLoginToken() const {
  CString token;
  std::int64_t id = 0;
  // Asked anew on each call, so a token that arrives later is seen at the next timer tick. The id
  // plays no part in the decision.
  CConfig::GetInstance()->GetMessageLoginInfo(token, id);
  return !token.IsEmpty();
}

// ---------------------------------------------------------------- login answer and kick-out

void CPellantDlg::OnLogin(int c, LPARAM lParam) {
  // For session 0, lParam is a heap record that this method takes over and frees; the sender must
  // not use it again. For session 1 it is the result code itself, with 0 for success.
  int result = 1;
  if (c == 0) {
    // Only a record counts as session 0's answer; anything else is a refused login (code 1).
    std::unique_ptr<LoginInfoRecord> record(reinterpret_cast<LoginInfoRecord*>(lParam));
    if (record) {
      result = record->result;
      CTradeData* store = CTradeData::GetInstance();
      store->SetUserFromItem(record->user);
      store->SetAccountFromItem(record->account);
      m_strLoginToken = StdStringToCString(record->token);
      if (result == 0)
        WriteLog(2, u"OnLogin id(%u) ret(%d) len(%d)", record->id, result, 1177);
    }
  } else if (c == 1) {
    result = int(lParam);
  } else {
    return;
  }
  // The session number is added to the timer id, so the ids of the two sessions must be
  // neighbours. The keep-alive timers work the same way.
  KillTimer(trademsg::kTimerLoginTimeout + UINT_PTR(c));
  if (result == 0) {
    m_nSessionState[c] = sessionstate::kLoggedIn;
    // A login answer is an answer: a session that has answered before is timed from here, so a
    // reconnected session is not found silent before its first keep-alive answer.
    if (m_dwLastKeepAlive[c]) m_dwLastKeepAlive[c] = GetTickCount();
    SetTimer(trademsg::kTimerKeepAlive0 + UINT_PTR(c), 10000);
    if (c == 0) {
      SetLoginState(0, 6, 0);
      // What an earlier login left behind is cleared before InitLoginInfo begins the new one.
      CInterfaceSymbol::GetInstance()->Clear();
      CTradeData::GetInstance()->ClearSessionLists();
      if (m_pSession) m_pSession->InitLoginInfo();
    }
    return;
  }
  // A refused message login leaves the trade session alone and is tried again after 30 seconds,
  // provided that session is logged in.
  if (c == 1) {
    StopSession(1);
    m_nSessionState[1] = sessionstate::kIdle;
    m_nServersTried[1] = 0;
    m_nMsgSvrCountdown = 30;
    if (m_nSessionState[0] == sessionstate::kLoggedIn) SetTimer(trademsg::kTimerMsgSvrReconnect, 1000);
    return;
  }
  SetLoginState(0, 7, result);
  ResetAfterLoss();
  PassLinkState();
  // The countdown starts only after ResetAfterLoss, which kills the reconnect timer. Without
  // automatic reconnecting the button is shown and nothing starts by itself.
  if (m_nAutoReconnect) {
    m_nReconnectCountdown = 10;
    SetTimer(trademsg::kTimerReconnect, 1000);
    ShowButton(m_pReconnectButton.get(), 12021);
    SetLoginState(0, 13, 0);
  } else {
    ShowButton(m_pReconnectButton.get(), 12027);
  }
  Invalidate();
}

void CPellantDlg::OnKickOut(WPARAM wParam, LPARAM lParam) {
  int c = int(wParam), code = int(lParam);
  WriteLog(1, u"Notify KickOut .code=%d, token=%s", code, m_strLoginToken);
  // A kick-out of session 1 reports no login state, but it still ends both sessions below.
  if (c != 1) SetLoginState(c, 11, 0);
  ResetAfterLoss();
  // Switched off so that no countdown logs the user in again after the kick-out.
  m_nAutoReconnect = 0;
  // Set after ResetAfterLoss, because StopSessions clears both kick fields.
  m_nKicked = 1;
  m_nKickKind = code ? 2 : 0;
  PassLinkState();
  ShowButton(m_pReconnectButton.get(), 12027);
  Invalidate();
  // Codes 1 and 2 share one text and 3 has its own; the rest, including 0, get the last one.
  UINT text = (code == 1 || code == 2) ? 26012 : code == 3 ? 62576 : 60027;
  GetTradeShellServices().ReturnToLogin(PellantDlgConnectText(text));
}

// ---------------------------------------------------------------- stop, close, logout

void CPellantDlg::LogOut() {
  if (!m_pSession) return;
  CTradeData* store = CTradeData::GetInstance();
  DWORD account = store->HasAccount(DWORD(store->GetUserInfo().accountNumber));
  m_pSession->LogOut2(account, store->GetCompanyId());
}

void CPellantDlg::StopSession(int c) {
  if (c < 0 || c > 1) return;
  switch (m_nSessionState[c]) {
    case sessionstate::kConnecting:
      // In each branch the state turns idle before the disconnect, so a connect answer arriving
      // later is ignored by OnConnect.
      m_nSessionState[c] = sessionstate::kIdle;
      if (m_pSession) m_pSession->Disconnect(c);
      break;
    case sessionstate::kConnected:
      KillTimer(trademsg::kTimerLoginTimeout + UINT_PTR(c));
      m_nSessionState[c] = sessionstate::kIdle;
      Sleep(20);
      if (m_pSession) m_pSession->Disconnect(c);
      break;
    case sessionstate::kLoggedIn:
      KillTimer(trademsg::kTimerKeepAlive0 + UINT_PTR(c));
      m_nSessionState[c] = sessionstate::kIdle;
      // Only the trade session logs out, and it must do so while its socket is still open.
      if (c == 0) LogOut();
      // The pause the broker expects between the logout and the close; Disconnect itself waits
      // (bounded) until the socket has taken the queued logout, so it is not lost under load.
      Sleep(20);
      if (m_pSession) m_pSession->Disconnect(c);
      break;
    default:
      break;
  }
  // Late messages of the stopped session are dropped, and their payloads freed.
  UINT first = c == 0 ? 0x593 : 0x5B8, last = c == 0 ? 0x5B7 : 0x5C5;
  MSG msg;
  while (PeekMessageW(&msg, m_hWnd, first, last, PM_REMOVE)) {
  }
}

void CPellantDlg::StopSessions() {
  for (UINT_PTR id : {trademsg::kTimerQuotes, UINT_PTR(103), UINT_PTR(101), trademsg::kTimerMsgSvrReconnect,
                      trademsg::kTimerReconnect, trademsg::kTimerSecond})
    KillTimer(id);
  // The login dialog is not told here; callers follow up with PassLinkState.
  m_nLinkState = 0;
  for (int c = 0; c < 2; ++c) {
    StopSession(c);
    m_nServersTried[c] = 0;
  }
  m_nKicked = 0;
  m_nKickKind = 0;
}

void CPellantDlg::CloseSessions() {
  for (UINT_PTR id : {trademsg::kTimerQuotes, UINT_PTR(103), UINT_PTR(101)}) KillTimer(id);
  // StopSession still needs the session object for the logout and the disconnect, so it is deleted
  // only afterwards.
  for (int c = 0; c < 2; ++c) StopSession(c);
  if (m_pSession) {
    m_pSession->Close();
    delete m_pSession;
    m_pSession = nullptr;
  }
}

void CPellantDlg::LogoutAndClose() {
  LogOut();
  // Leaves the logout a moment to go out before closing begins.
  if (m_pSession) Sleep(20);
  OnClose();
}

void CPellantDlg::DeleteWebMessageFiles() {
  if (HasWindow(m_pDlgReport[0].get())) m_pDlgReport[0]->RequestWebLogin(0);
  // The results are ignored: a file that does not exist needs no deleting.
  DeleteFileW((GetAppDirectory() + u"config\\webmsg.txt").GetString());
  DeleteFileW((GetAppDirectory() + u"config\\webmsgD.txt").GetString());
  if (m_pNoticeDialogs) m_pNoticeDialogs->HideMessageCentreAndReload();
}

// ---------------------------------------------------------------- timers of the connection

void CPellantDlg::OnTimer(UINT_PTR id) {
  switch (id) {
    case trademsg::kTimerLoginTimeout: {
      // A tick that comes after the answer or after a stop finds another state and does nothing.
      if (m_nSessionState[0] != sessionstate::kConnected) return;
      // The user is told the trade server did not answer; the log says which one.
      const CString file = EnvironmentList();
      const int index = m_nServerIndex[0];
      WriteLog(1, u"Trade login timed out: %s:%d (server %d of %d) did not answer within %d s",
               ReadText(file, SectionOf(0), FormatString(u"host%d", index), u"0.0.0.0"),
               ReadInt(file, SectionOf(0), FormatString(u"port%d", index), 0), index, m_nServerCount[0],
               int(kTradeLoginWaitMs / 1000));
      // The old connection is stopped before the next server is tried.
      StopSession(0);
      // The timeout rule matters only at the end of the list; until then the next server is simply
      // tried.
      FailoverStep(0, FailRule::kTimeout);
      return;
    }
    case trademsg::kTimerReconnect:
      if (m_nSessionState[0] != sessionstate::kIdle) return;
      KillTimer(trademsg::kTimerReconnect);
      if (--m_nReconnectCountdown <= 0) OnStartConnect(0);
      // The timer is set again only while the session is idle, so it ends once a connect is under
      // way. A countdown of 10 connects on the tenth tick.
      if (m_nSessionState[0] == sessionstate::kIdle) SetTimer(trademsg::kTimerReconnect, 1000);
      Invalidate();
      return;
    case trademsg::kTimerMsgSvrReconnect:
      --m_nMsgSvrCountdown;
      std::printf("### reconnect %d\n", m_nMsgSvrCountdown);
      WriteLog(3, u"### reconnect %d", m_nMsgSvrCountdown);
      if (m_nMsgSvrCountdown <= 0) {
        KillTimer(trademsg::kTimerMsgSvrReconnect);
        if (m_nSessionState[0] == sessionstate::kLoggedIn) ConnectMessageServer();
        Invalidate();
      }
      return;
    case trademsg::kTimerMsgSvrToken:
      // A connected session logs in as soon as the token is there, an idle one is connected again
      // first, and a logged-in one needs the timer no more. While connecting, the timer just runs
      // on.
      if (m_nSessionState[1] == sessionstate::kConnected) {
        if (TryMessageServerLogin()) KillTimer(trademsg::kTimerMsgSvrToken);
      } else if (m_nSessionState[1] == sessionstate::kIdle && HasMessageLoginToken()) {
        // The session was closed while it waited: the token connects it again.
        KillTimer(trademsg::kTimerMsgSvrToken);
        if (m_nSessionState[0] == sessionstate::kLoggedIn) ConnectMessageServer();
      } else if (m_nSessionState[1] == sessionstate::kLoggedIn) {
        KillTimer(trademsg::kTimerMsgSvrToken);
      }
      return;
    default:
      OnTimerTick(id);
      return;
  }
}
