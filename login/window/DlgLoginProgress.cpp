// The login window's progress from the login click to the main frame: the trading start, the
// trading side's results, the market-server list and the binding of the market-data libraries,
// the connection and dictionary notifications with their time-outs, and the opening of the frame.
#include <cstdlib>
#include <memory>

#include "core/BehaviorStats.h"
#include "core/Config.h"
#include "core/CurrentUser.h"
#include "core/DamagedFiles.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/StatsEventNames.h"
#include "controls/ShowMessageBox.h"
#include "core/UserUsageHabit.h"
#include "formula/FormulaSet.h"
#include "login/dialogs/DlgLoginSM.h"
#include "login/websvc/Logic.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginSeams.h"
#include "login/window/LoginWindowHolder.h"
#include "marketdata/Data.h"
#include "marketdata/State.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/qt/WinApp.h"
#include "shell/app/CorvaneApp.h"
#include "shell/app/DataInterfaceRebind.h"

bool CDlgLogin::s_bFirstBinding = true;

namespace {

constexpr int kDlgLoginProgressKindNetState = 18;
constexpr int kKindLoginState = 22;
constexpr int kKindDictionary = 27;
constexpr int kKindLinkUp = 39;
constexpr int kStateConnected = 1;
constexpr int kStateReconnected = 3;
constexpr int kStateFailed = 4;
constexpr UINT kDictionaryTimeoutMs = 60000;
constexpr UINT kMarketConnectTimeoutMs = 120000;
constexpr int kMaxAddressLength = 1024;

void ResetToLogin() { GetLoginFrame().ResetData(); }

}  // namespace

void CDlgLogin::OnTypeStates(int code, int) {
  switch (code) {
    case 0: {
      if (m_nChosenServer > m_nTradeServerCount) return;
      SetTipText(LoadLangString(33656), 0);
      ShowBusy(true);
      m_bLoginUnderFrame = GetLoginFrame().IsFrameVisible();
      Logic* logic = Logic::GetInstance();
      const CString account = logic->GetAccount(), password = logic->GetPassword();
      const CString phone = logic->GetMobilePhone();
      const int byPhone = logic->GetByPhone();
      const CString line =
          FormatString(u"[login]: OnTypeStates StartLinkSrv Rivenal::start acc=%s,phone=%s,bloginbyphone=%d\n", account,
                       phone, byPhone);
      OutputDebugStringW(line);
      WriteLogText(1, line);
      CWnd* main = AfxGetMainWnd();
      CCurrentUser::GetInstance()->StartLinkSrv(m_hWnd, account, password, main ? main->GetSafeHwnd() : nullptr, 1);
      break;
    }
    case 6:
      ShowBusy(false);
      KillTimer(kTimerMarketConnect);
      SetTipText(LoadLangString(33659), 1);
      WriteLog(4, u"ERR: connect market server.");
      ResetToLogin();
      break;
    case 7:
      WriteLog(1, u"Success connect market server, start get init information...");
      KillTimer(kTimerMarketConnect);
      SetTimer(kTimerDictionary, kDictionaryTimeoutMs, nullptr);
      break;
    case 8:
      ShowBusy(false);
      KillTimer(kTimerMarketConnect);
      ResetToLogin();
      SetTipText(LoadTextRes(10171), 1);
      WriteLog(1, u"ERR: connect market server timeout.");
      break;
    case 9:
      ShowBusy(false);
      KillTimer(kTimerDictionary);
      SetTipText(LoadLangString(33799), 1);
      WriteLog(1, u"ERR: load dictionary timeout.");
      ResetToLogin();
      break;
    case 13:
      SetTipText(LoadLangString(33661), 1);
      ShowBusy(false);
      break;
    default:
      break;
  }
}

void CDlgLogin::OnLinkState(WPARAM wParam, LPARAM lParam) {
  CState* state = CState::GetInstance();
  switch (wParam) {
    case 0:
    case 1: {
      std::unique_ptr<CString> text(reinterpret_cast<CString*>(lParam));
      if (wParam == 1) {
        ShowBusy(false);
        SetTipText(text ? *text : CString(), 0);
      }
      break;
    }
    case 2:
      if (state->GetReconnectFlag() == 1) {
        state->SetReconnectFlag(0);  // a reconnect of the trading side, not a login
        break;
      }
      if (lParam == 1) {
        WriteLog(1, u"Start test market server....");
        SetTimer(kTimerMarketConnect, kMarketConnectTimeoutMs, nullptr);
        GetLoginFrame().ClearSpeedTestRetry();
        GetLoginFrame().StartSpeedTest(0);
      } else {
        ShowBusy(false);
        ResetToLogin();
        if (m_bNewSkin) m_nRemember = 1;
        m_comboAccount.Invalidate(FALSE);
        m_editPassword.Invalidate(FALSE);
      }
      break;
    case 3:
      if (lParam == 0) {
        WriteLog(1, u"Set trade server reconnect state!!!");
        state->SetReconnectFlag(1);
      }
      state->SetTradeServerState(int(lParam));
      break;
    default:
      break;
  }
}

void CDlgLogin::OnMarketServerList() {
  ILoginFrame& frame = GetLoginFrame();
  const std::vector<DataSourceEntry> tested = frame.GetMarketServerList();
  if (tested.empty()) {
    if (m_nMarketRetry) {
      SetTipText(LoadLangString(33659), 1);
      ShowBusy(false);
      WriteLog(4, u"ERR: test connect market server.");
      ResetToLogin();
    } else {
      m_nMarketRetry = 1;
      frame.ClearSpeedTestRetry();
      frame.StartSpeedTest(1);
    }
    return;
  }
  std::vector<MarketServer> servers;
  for (const DataSourceEntry& e : tested) {
    WriteLog(4, u"ip(%s) Length(%d).", e.address, e.address.GetLength());
    MarketServer server{e.type, CString(), e.port};
    if (e.address.GetLength() < kMaxAddressLength) {
      server.address = e.address;
      if (e.type == 1 || e.type == 2) frame.SetCurrentServerAddress(e.type, e.address);
      WriteLog(4, u"OK ip(%s) port(%d).", e.address, e.port);
    }
    servers.push_back(server);
  }
  BindMarketServers(servers);
}

void CDlgLogin::BindMarketServers(const std::vector<MarketServer>& servers) {
  WriteLog(1, u"CDataInterface::Initialize start.");
  CDataInterface* data = CDataInterface::GetInstance();
  if (s_bFirstBinding) {
    s_bFirstBinding = false;
    data->BindLibraries(m_candlefetch, m_quotefetch, servers);
  } else {
    StartDataInterfaceRebind({data, m_candlefetch, m_quotefetch, servers});
  }
  WriteLog(1, u"CDataInterface::Initialize end.");
}

void CDlgLogin::OnDataChange(WPARAM kind, LPARAM lParam) {
  CState* state = CState::GetInstance();
  switch (int(kind)) {
    case CLangPublic::kLanguageChanged:
      SetTipText(CString(), 0);
      ApplyLanguageTexts();
      break;
    case kDlgLoginProgressKindNetState:
      if (!IsWindowVisible()) break;
      if (state->GetNetState() == kStateFailed) OnTypeStates(6);
      else if (state->GetNetState() == kStateConnected) OnTypeStates(7);
      break;
    case kKindLoginState:
      if (lParam == -4147 || lParam == -4116) {
        WriteLog(4, u"ERR: login market server.");
        SetTipText(FormatString(u"%s-%x)", LoadLangString(50130), unsigned(std::labs(long(lParam)))), 1);
        ShowBusy(false);
        ResetToLogin();
      }
      break;
    case kKindDictionary:
      CData::GetInstance()->Load();
      m_nDictLoaded = 1;
      OpenMainAfterLogin();
      break;
    case kKindLinkUp: {
      CDataInterface* data = CDataInterface::GetInstance();
      if (state->GetNetState() == kStateReconnected ||
          (state->GetNetState() == kStateConnected && !data->GetRegistry().GetActiveCodes().empty()))
        data->SubscribeMarket(false);
      break;
    }
    default:
      break;
  }
}

void CDlgLogin::OpenMainAfterLogin() {
  CState* state = CState::GetInstance();
  const int link = state->GetNetState();
  if (link != kStateConnected && link != kStateReconnected) return;
  KillTimer(kTimerDictionary);
  ILoginFrame& frame = GetLoginFrame();
  if (state->GetReconnectFlag() == 1 || link == kStateReconnected) {
    state->SetReconnectFlag(0);
    // A reconnection while the main frame is up (a real/demo switch among them) needs nothing
    // more than the login window leaving its busy state, so a later login click is taken. After
    // a return to the login window the frame is hidden: then this dictionary ends a new login,
    // and the frame must open.
    if (frame.IsFrameVisible()) {
      ShowBusy(false);
      // A login under the frame (the real/demo switch) made a new market-data side: the views
      // that asked before it was there ask again.
      if (m_bLoginUnderFrame) frame.ReloadViewsAfterSwitch();
      m_bLoginUnderFrame = false;
      return;
    }
  }

  // The user's settings, in this order; the configuration's reload loads the watch lists too.
  CUserUsageHabit::GetInstance()->LoadFxNoticeFlag();
  int theme = 0, chartMode = 0, upDown = 0;
  ReadDefaultModeSettings(theme, chartMode, upDown);
  CConfig* config = CConfig::GetInstance();
  config->ReloadAll();
  frame.LoadUserPages();
  config->NotifyFormulaChanged();
  config->NotifyColumnsChanged();
  config->NotifyLoginSettings();

  ShowWindow(SW_HIDE);
  ShowBusy(false);

  if (IsDefaultModeUnset() && !frame.IsFrameVisible()) {
    frame.SetChoiceRunning(true);
    if (!frame.RunFirstRunDialog()) WriteLog(1, u"[login] no first-run appearance dialog; going on");
    frame.SetChoiceRunning(false);
    if (frame.IsFrameVisible()) frame.ApplyDefaultSettings();
  }

  if (!frame.IsFrameVisible()) {
    frame.ApplyDefaultSettings();
    // The login statement goes first unless the user ticked do-not-show-again (or a mini-mode or
    // login-information flag says the session is already under way).
    const bool statement = (!GetDisclaimerNotShowAgain() && state->GetInMiniMode() == 0 &&
                            GetLoginTrading().GetLoginInfoFlag() == 0) ||
                           IsWindowVisible();
    LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
    CDlgLoginSM* sm = statement && holder ? holder->GetLoginSMDlg() : nullptr;
    if (sm) {
      // The window is kept between logins: the skin or the language may have changed since.
      sm->ApplySkin();
      sm->ShowWindow(SW_SHOW);
      sm->CenterWindow();
      sm->BringWindowToTop();
    } else {
      if (statement) WriteLog(1, u"[login] no login statement window; showing the main window");
      CUserUsageHabit::GetInstance()->TouchDisclaimerTime();
      if (CCorvaneApp* app = GetCorvaneApp()) app->ShowMainWindow();
    }
  }

  LoadTimeZone();
  frame.RefreshTimeZoneBox();

  const bool demo = config->GetDemoFlag() != 0;
  config->SetLastAccount(demo, m_checkRemember.GetCheck() == BST_CHECKED ? m_strAccount : CString());

  SetAppLoggedIn(true);
  CBehaviorStats::GetInstance()->TrackEvent(statsevent::kMain, statsevent::kLogin, "", "");

  // Files found damaged at this start and login (the formula file, the settings store, a watch list,
  // drawn lines): the user hears once, in one box, what was kept and what not.
  CString notice = TakeFormulaSetNotice();
  if (const CString notes = TakeDamagedFileNotes(); !notes.IsEmpty())
    notice = notice.IsEmpty() ? notes : notice + u"\n" + notes;
  if (!notice.IsEmpty()) {
    WriteLog(1, u"[login] %s", notice);
    ShowMessageBox(notice, MB_ICONWARNING, AfxGetMainWnd() ? AfxGetMainWnd()->m_hWnd : nullptr);
  }
}

void CDlgLogin::SelectMarketServer(const CString& address, int port) {
  if (!AfxGetMainWnd()) return;
  ILoginFrame& frame = GetLoginFrame();
  std::vector<MarketServer> servers{{1, address.GetLength() < kMaxAddressLength ? address : CString(), port}};
  for (const DataSourceEntry& e : frame.GetMarketServerList())
    if (e.address != address || e.port != port)
      servers.push_back({e.type, e.address.GetLength() < kMaxAddressLength ? e.address : CString(), e.port});
  for (const MarketServer& s : servers)
    if ((s.kind == 1 || s.kind == 2) && !s.address.IsEmpty()) frame.SetCurrentServerAddress(s.kind, s.address);
  StartDataInterfaceRebind({CDataInterface::GetInstance(), m_candlefetch, m_quotefetch, servers});
}

void CDlgLogin::SelectTradeServer(const CString& address, int port) {
  CConfig* config = CConfig::GetInstance();
  config->Parked().tradeServerChosenByHand = 1;
  config->SetTradeServerHost(address);
  config->SetTradePort(WORD(port));
  GetLoginTrading().ReconnectAfterServerChoice();
}
