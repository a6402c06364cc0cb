#include "shell/app/CorvaneApp.h"
#include "shell/bars/TitlBar.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "chartview/KLineView.h"
#include "chartview/KLineViewCommandLayer.h"
#include "chartview/KLineViewPort.h"
#include "controls/ColorManager.h"
#include "controls/DlgMessage.h"
#include "controls/SkinResources.h"
#include "controls/grid/InPlaceEdit.h"
#include "core/BehaviorStats.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/CurrentUser.h"
#include "core/GridPublic.h"
#include "core/HttpClient.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/LoginIdentity.h"
#include "core/StockPublic.h"
#include "core/TradingAccount.h"
#include "core/UnboundSeam.h"
#include "formula/FormulaExchange.h"
#include "formula/FormulaServices.h"
#include "formula/FormulaTexts.h"
#include "formula/dialogs/DlgZhibiaoSetting.h"
#include "formula/dialogs/FormulaDialogOpeners.h"
#include "formula/dialogs/KlineIndicatorsManage.h"
#include "login/dialogs/DlgLoginSM.h"
#include "login/dialogs/DlgNetTip.h"
#include "login/websvc/Logic.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginSeams.h"
#include "login/window/LoginTradeServices.h"
#include "login/window/LoginWindowHolder.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/HubMarketData.h"
#include "marketdata/KDataDecode.h"
#include "marketdata/MarketData.h"
#include "marketdata/State.h"
#include "marketdata/dialogs/DlgEditBlockName.h"
#include "marketdata/dialogs/EditBlockStock.h"
#include "orders/OrderDialogServices.h"
#include "orders/OrderEntry.h"
#include "platform/faultcast/Faultcast.h"
#include "platform/lexora/TextRes.h"
#include "platform/panelix/GameNameLookup.h"
#include "platform/pingbench/Pingbench.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/Clock.h"
#include "platform/win/DebugOutput.h"
#include "platform/win/Files.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Paths.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/Process.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/GdiPlus.h"
#include "platform/win/qt/InstanceChannel.h"
#include "platform/win/qt/MessageBox.h"
#include "platform/win/qt/SystemInfo.h"
#include "quoteboard/DLGKeyAngel.h"
#include "quoteboard/DlgSpecifications.h"
#include "quoteboard/ReportView.h"
#include "shell/app/AboutDlg.h"
#include "shell/app/AutoRun.h"
#include "shell/app/DlgDefaultSetting.h"
#include "shell/app/ProgramQuoteBoardShell.h"
#include "shell/app/ShellTradeServices.h"
#include "shell/app/StockDoc.h"
#include "shell/app/WebProtocolCommandLineInfo.h"
#include "shell/bars/ZKStatusBar.h"
#include "shell/bars/ZKToolBar.h"
#include "shell/dialogs/RenYiZhouqi.h"
#include "shell/frame/MainFrame.h"
#include "shell/panes/PaneManager.h"
#include "shell/view/MainView.h"
#include "tradepanels/DlgMiniMode.h"
#include "tradepanels/TradePanels.h"
#include "trading/LoginDlg.h"
#include "trading/PellantDlg.h"
#include "trading/ShellSeam.h"
#include "trading/SkinSeam.h"
#include "trading/TradeData.h"
#include "trading/TradeHelperFunctions.h"
#include "trading/TradeMessages.h"
#include "trading/TradePanelSeam.h"
#include "trading/TradeStart.h"
#include "trading/WebPageSeam.h"
#include "updater/InstallStep.h"
#include "web/WebPages.h"

namespace {

constexpr const char16_t* kDefaultWndClassName = u"B11A6AC2-8CCD-49ad-A021-CD18669B7685";
// Where a crash report would be mailed; the stand-in reporter only writes the record file.
constexpr const char16_t* kCrashMailbox = u"crash-reports@vrm2.invalid";
constexpr UINT kMsgControllerShowMain = 0x71F;
constexpr UINT kMsgQuoteListShown = 0x4C8;
constexpr int kKindQuoteList = 1;
constexpr int kKindDepthRefresh = 36;
constexpr int kKindQuotesRefresh = 29;
constexpr DWORD kWarmUpMs = 500;
constexpr int kWarmUpMessages = 5;
constexpr WPARAM kSecondStartActivation = 100;  // wParam of 0x5BC from a second start

CString g_strWndClassName;
IPingbench* g_pPingbench = nullptr;
ULONG_PTR g_gdiplusToken = 0;
CDLGKeyAngel* g_pKeyWizard = nullptr;
int g_nGuestMode = 0;
std::vector<CString> g_indicatorNames[2];
AppTradeSide g_tradeSide;

AppTrace& Trace() {
  static AppTrace trace;
  return trace;
}
void Record(const std::string& call) {
  if (Trace()) Trace()(call);
}

CString CurrentUserAccount() {
  CString account;
  return CCurrentUser::GetInstance()->GetAccount(account);
}
int TextLanguage() { return CTextRes::GetInstance()->GetLangType(); }
CString TradingLoginAccount() { return CTradeData::GetInstance()->LoginAccount(); }

// What the login window's progress asks of the main frame.
class CFrameLoginSide : public ILoginFrame, public ILoginTrading, public ILoginTopLogo {
 public:
  std::vector<DataSourceEntry> GetMarketServerList() override {
    CMainFrame* f = Frame();
    return f ? f->m_dataSources : std::vector<DataSourceEntry>{};
  }
  void SetCurrentServerAddress(int type, const CString& address) override {
    if (CMainFrame* f = Frame()) (type == 1 ? f->m_strServerAddress1 : f->m_strServerAddress2) = address;
  }
  void ClearSpeedTestRetry() override {
    if (CMainFrame* f = Frame()) f->m_bSpeedRetry = 0;
  }
  void StartSpeedTest(int mode) override {
    if (CMainFrame* f = Frame()) f->StartSpeedTest(mode);
  }
  void ResetData() override {
    if (CMainFrame* f = Frame()) f->ResetData();
  }
  void StartLoginSpeedTest(int mode) override {
    if (CMainFrame* f = Frame()) f->StartLoginSpeedTest(mode);
  }
  void ResetAfterListRefusal() override {
    if (!g_pPellantDlg || !::IsWindow(g_pPellantDlg->GetSafeHwnd())) return;
    g_pPellantDlg->Reset();
    if (g_pLoginDlg) g_pLoginDlg->SetLinkState(0);
    g_pPellantDlg->m_nLinkState = 4;
  }
  void SetChoiceRunning(bool running) override {
    if (CMainFrame* f = Frame()) f->m_bFirstRunDialog = running ? 1 : 0;
  }
  void ApplyDefaultSettings() override {
    if (CMainFrame* f = Frame()) f->ApplyDefaultSettings();
  }
  void LoadUserPages() override {
    if (CMainView* view = GetMainView()) view->LoadPageList();
  }
  void ReloadViewsAfterSwitch() override {
    if (CMainView* view = GetMainView()) view->ReloadAfterAccountSwitch();
  }
  bool IsFrameVisible() override {
    CMainFrame* f = Frame();
    return f && ::IsWindowVisible(f->GetSafeHwnd());
  }
  // The status bar's box selects the user's zone and applies it.
  void RefreshTimeZoneBox() override {
    if (CZKStatusBar* bar = GetZKStatusBar(); bar && bar->GetSafeHwnd()) bar->SyncTimeZoneCombo();
  }
  // The first-run appearance choice, modal; a confirmed choice shapes the page at once (the
  // frame shows later with the theme applied).
  bool RunFirstRunDialog() override {
    CDlgDefaultSettingFirst choice(nullptr);
    if (choice.DoModal() == IDOK)
      if (CMainFrame* f = Frame()) f->ApplyChartLayout();
    return true;
  }
  // The trading side sets the frame's login-information flag.
  int GetLoginInfoFlag() override {
    CMainFrame* f = Frame();
    return f ? f->m_nLoginInfo : 0;
  }
  void ReconnectAfterServerChoice() override {
    if (g_pPellantDlg && ::IsWindow(g_pPellantDlg->GetSafeHwnd())) g_pPellantDlg->ReconnectAfterServerChoice();
  }
  // The top logo bar shows the cached promotional picture (once the frame has its title bar).
  void LoadAd() override {
    if (CMainFrame* f = Frame(); f && f->GetTitleBar() && f->GetTitleBar()->GetTopLogo().m_hWnd)
      f->GetTitleBar()->GetTopLogo().LoadAd();
  }

 private:
  static CMainFrame* Frame() { return dynamic_cast<CMainFrame*>(AfxGetMainWnd()); }
};

// The trading side's answers to the shell.
AppTradeSide TradingControllerSide() {
  AppTradeSide side;
  auto controller = [] { return g_pPellantDlg && ::IsWindow(g_pPellantDlg->GetSafeHwnd()) ? g_pPellantDlg : nullptr; };
  side.controllerWindow = [] { return g_pPellantDlg ? g_pPellantDlg->GetSafeHwnd() : HWND(nullptr); };
  side.applyDialogSkins = [controller] {
    if (CPellantDlg* c = controller()) c->ApplyTradeDialogSkins();
  };
  side.miniModeActive = [] { return g_nMiniMode ? 1 : 0; };
  side.miniModeWindow = [] { return g_pMiniMode ? g_pMiniMode->GetTradeHwnd() : HWND(nullptr); };
  side.popupWindow = [controller] { return controller() ? GetWebPageWindows().FindOpenPopup() : HWND(nullptr); };
  side.orderPanelWindow = [controller] {
    CPellantDlg* c = controller();
    return c && c->m_pDlgIndent ? c->m_pDlgIndent->GetTradeHwnd() : HWND(nullptr);
  };
  side.stopTradeSession = [] { StopTradeSession(); };
  side.shutdownTrade = [] { ShutdownTrade(); };
  side.resetController = [controller] {
    if (CPellantDlg* c = controller()) c->Reset();
  };
  side.setLoginState = [](int session, int state, int code) { SetLoginState(session, state, code); };
  side.linkState = [controller] { return controller() ? controller()->m_nLinkState : 0; };
  side.sessionState = [controller] { return controller() ? controller()->m_nSessionState[0] : 0; };
  side.setLinkState = [](int state) {
    if (g_pLoginDlg) g_pLoginDlg->SetLinkState(state);
  };
  side.killControllerTimer = [controller] {
    if (CPellantDlg* c = controller()) c->KillTimer(trademsg::kTimerReconnect);
  };
  side.pickTradeServers = [controller] {
    if (CPellantDlg* c = controller()) c->LoadServerSelection();
  };
  side.showIndentPanel = [controller] {
    if (CPellantDlg* c = controller()) c->ShowIndentPanel();
  };
  side.showMiniMode = [](int flag) { ShowMiniMode(flag ? TRUE : FALSE); };
  // The mini window and the trade windows that mini mode keeps on top stay open when the frame
  // closes its pop-ups.
  side.isMiniKeepOpenWindow = [controller](HWND h) {
    if (!h) return false;
    if (g_pMiniMode && g_pMiniMode->GetTradeHwnd() == h) return true;
    CPellantDlg* c = controller();
    if (!c) return false;
    if (c->GetSafeHwnd() == h) return true;
    const ITradeWindow* kept[] = {c->m_pDlgOdd.get(),     c->m_pDlgIndent.get(),    c->m_pDlgPingCang.get(),
                                  c->m_pDlgStopLose.get(), c->m_pDlgReport[0].get(), c->m_pDlgReport[1].get(),
                                  c->m_pDlgReport[2].get(), c->m_pDlgAccount.get(),  c->m_pDlgIntrest.get(),
                                  c->m_pDlgLiveRoom.get()};
    for (const ITradeWindow* w : kept)
      if (w && w->GetTradeHwnd() == h) return true;
    return false;
  };
  side.switchDemoToReal = [controller] {
    if (CPellantDlg* c = controller()) c->switchdemo2real();
  };
  side.switchRealToDemo = [controller] {
    if (CPellantDlg* c = controller()) c->switchreal2demo();
  };
  return side;
}

}  // namespace

CCorvaneApp* GetCorvaneApp() { return dynamic_cast<CCorvaneApp*>(AfxGetApp()); }
const CString& GetInstanceWndClassName() { return g_strWndClassName; }
IPingbench* GetAppPingbench() { return g_pPingbench; }
void SetAppPingbench(IPingbench* bench) { g_pPingbench = bench; }
const std::vector<CString>& GetIndicatorNameList(int which) { return g_indicatorNames[which == 1 ? 1 : 0]; }

void FillIndicatorNameLists() {
  for (auto& list : g_indicatorNames) {
    list.clear();
    for (const char16_t* name : {u"VOL", u"MACD", u"KD", u"KDJ", u"OBV", u"RSI", u"W&R", u"LW&R", u"PSY", u"ASI",
                                 u"ROC", u"B3612", u"BIAS"})
      list.emplace_back(name);
  }
}
CDLGKeyAngel* GetKeyWizard() { return g_pKeyWizard; }

int GuestMode() { return g_nGuestMode; }
void SetGuestMode(int guest) { g_nGuestMode = guest; }
void SetAppTradeSide(const AppTradeSide& side) { g_tradeSide = side; }
const AppTradeSide& GetAppTradeSide() { return g_tradeSide; }
void SetAppTrace(AppTrace trace) { Trace() = std::move(trace); }
void TraceAppCall(const std::string& call) { Record(call); }

bool ShouldInstallCrashReporter(int osMajor, int osMinor, int cfgMain, int cfgMinor, int useDump) {
  if (cfgMain == 0) cfgMain = 6, cfgMinor = 1;
  if (useDump == 0) return false;
  return osMajor < cfgMain || (osMajor == cfgMain && osMinor <= cfgMinor);
}

CCorvaneApp::CCorvaneApp() : CWinApp(u"VRM2") {
  g_strWndClassName = CClientConfig::GetInstance()->GetText(4);
  if (g_strWndClassName.IsEmpty()) g_strWndClassName = kDefaultWndClassName;
}

CCorvaneApp::~CCorvaneApp() { DestroyWarmUp(); }

HWND CCorvaneApp::GetWarmUpMessageBox() const { return m_pWarmBox ? m_pWarmBox->GetSafeHwnd() : nullptr; }
BOOL CCorvaneApp::OnAppCommand(UINT id) {
  if (id != CAboutDlg::kCommand) return FALSE;
  CAboutDlg about;
  about.DoModal();
  return TRUE;
}

HWND CCorvaneApp::GetWarmUpAboutDlg() const { return m_pWarmAbout ? m_pWarmAbout->GetSafeHwnd() : nullptr; }

CSingleDocTemplate* CCorvaneApp::CreateDocTemplate() {
  return new CSingleDocTemplate(
      CStockDoc::kResourceId, [] { return new CStockDoc; }, [] { return new CMainFrame; },
      [] { return new CMainView; });
}

BOOL CCorvaneApp::InitInstance() {
  // Common controls, OLE, the rich-edit control and the framework's registry and profile settings
  // need no set-up here: those calls succeed and do nothing.
  Gdiplus::GdiplusStartupInput gdiplusInput;
  Gdiplus::GdiplusStartup(&g_gdiplusToken, &gdiplusInput, nullptr);
  CWinApp::InitInstance();
  m_strAppPath = GetProgramFolder();

  // A second start hands the running instance its activation and ends before it makes any
  // window, log file or desktop entry. Without a window of the instance class to take it, the
  // start goes on as a first instance.
  const CString exePath = GetExecutablePath();
  CString exeName = exePath.Mid(exePath.ReverseFind(u'/') + 1);
  if (exeName.IsEmpty()) exeName = u"vrm2";
  if (CountRunningInstances(FALSE, nullptr, exeName) >= 2 &&
      PostToRunningInstance(g_strWndClassName, WM_ACTIVE_SHOW, kSecondStartActivation)) {
    // Said where the start came from (a shell, a script), which otherwise ends without a word;
    // the exit status tells a script that no terminal of its own runs.
    std::fputs("vrm2: a terminal is already running; it was brought to the front\n", stderr);
    std::fflush(stderr);
    m_nExitStatus = kExitHandedOver;
    return FALSE;
  }

  // An update killed half way is undone (or, when its last file was in place, finished) before
  // the program folder is read further, so the terminal runs one whole version. Only the instance
  // that goes on running does it: a second start hands over above and touches nothing.
  RecoverInterruptedInstall(m_strAppPath);

  const int registered = RegisterUrlProtocol(exePath);
  if (registered != 1 && registered != 2) OutputDebugStringW(u"注册webProtocol失败!\r\n");
  InitAutoRunAndShortcuts();

  g_pPingbench = GetPingbenchInterface();
  g_pPingbench->Init();
  Record("Pingbench.Init");

  LoadConfiguration();

  SYSTEMTIME now;
  GetLocalTime(&now);
  CString logName;
  logName.Format(u"%d-%d-%d.txt", int(now.wYear), int(now.wMonth), int(now.wDay));
  CreateDirectoryW(m_strAppPath + u"log");  // the log writer drops lines without its folder
  SetLogFileName(logName);
  g_nLogLevel = 1;
  WriteLog(1, u"It is starting...");

  RegisterServices();

  InstallCrashReporter();

  CGridPublic::GetInstance()->LoadResources();
  CLangPublic::GetInstance()->LoadLanguage();
  // The Chinese product-name forms follow the interface language; the English form stays.
  CConfig::GetInstance()->AlignSymbolNameMode(CLangPublic::GetInstance()->GetLanguage());
  CStockPublic::GetInstance()->Init();

  {
    KDataDecode cache;
    cache.SetBaseDir(m_strAppPath + u"KData");
    cache.ClearFiles();
  }
  CState::GetInstance()->SetCallbacksEnabled(true);
  WriteLog(1, u"6...");
  CColorManager::GetInstance();
  WriteLog(1, u"7...");

  FillIndicatorNameLists();

  EnableControlContainer();
  SetRegistryKey(u"Local AppWizard-Generated Applications");
  LoadStdProfileSettings(4);

  m_pDocTemplate.reset(CreateDocTemplate());
  WriteLog(1, u"7.5...");
  if (!m_pDocTemplate) {
    AfxMessageBox(u"initinstance DocTemplate error.");
    return FALSE;
  }

  WarmUp();

  // Either way the shell command is the default one, which creates the document, the main frame
  // and the main view: a login request only fills the login window afterwards.
  CWebProtocolCommandLineInfo cmdInfo;
  ParseCommandLine(cmdInfo);
  WriteLog(1, u"7.7...");
  if (cmdInfo.m_nLoginRequest) {
    WriteLog(1, u"7.8...");
  } else {
    WriteLog(1, u"7.9...");
    CCommandLineInfo plain;
    ParseCommandLine(plain);
    WriteLog(1, u"7.91...");
  }
  if (!m_pDocTemplate->OpenDocumentFile(nullptr)) {
    DestroyWarmUp();
    AfxMessageBox(u"Failed to create empty document.");
    return FALSE;
  }

  if (m_pMainWnd) m_pMainWnd->ShowWindow(SW_HIDE);
  WriteLog(1, u"8...");
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  CDlgLogin* login = holder ? holder->GetLoginDlg() : nullptr;
  if (login) {
    WriteLog(1, u"initinstance 10...");
    login->StartFadeIn();
    login->ShowWindow(SW_SHOW);
    WriteLog(1, u"initinstance 11...");
  } else {
    WriteLog(1, u"initinstance 10 fail...");
  }

  DestroyWarmUp();

  // The login window takes the account type as its environment number (1 real, 0 demo) and
  // does not use it; the token stays here.
  if (cmdInfo.m_nLoginRequest && login)
    login->AutoLogin(cmdInfo.m_strLanguage, cmdInfo.m_strAccountType.CompareNoCase(u"demo") == 0 ? 0 : 1,
                     cmdInfo.m_strLoginName, cmdInfo.m_strPassword);

  WriteLog(1, u"initinstance 16...");
  m_bStarted = 1;
  Record("TrackEvent(Main, Start, 1, )");
  CBehaviorStats::GetInstance()->TrackEvent("Main", "Start", "1", "");
  WriteLog(1, u"initinstance 16.1..");
  return TRUE;
}

void CCorvaneApp::LoadConfiguration() {
  CConfig* config = CConfig::GetInstance();
  Record("LoadTradeServers");
  config->LoadTradeServers();
  Record("LoadUserIniInfo");
  config->LoadUserIniInfo();
  Record("LoadTimeZones");
  config->LoadTimeZones();
  Record("LoadDefaultColourSchemes");
  config->LoadDefaultColourSchemes();
  Record("LoadDefaultFonts");
  config->LoadDefaultFonts();
  Record("SetLoadedFlag(1)");
  config->SetLoadedFlag(1);
}

void CCorvaneApp::InstallCrashReporter() {
  OSVERSIONINFOW version;
  int major = 0, minor = 0;
  if (GetVersionExW(&version)) major = int(version.dwMajorVersion), minor = int(version.dwMinorVersion);
  WriteLog(1, u"os ver:%d.%d", major, minor);

  const CString file = m_strAppPath + u"config/zksvr.ini";
  const int cfgMain = int(GetPrivateProfileIntW(u"dumpMinOSVer", u"main", 0, file));
  const int cfgMinor = int(GetPrivateProfileIntW(u"dumpMinOSVer", u"minor", 0, file));
  const int useDump = int(GetPrivateProfileIntW(u"dumpMinOSVer", u"usedmp", 1, file));
  if (!ShouldInstallCrashReporter(major, minor, cfgMain, cfgMinor, useDump)) {
    WriteLog(1, u"NOT use dump");
    return;
  }
  WriteLog(1, u"use dump");
  // The reporter takes two fixed 128-character buffers.
  WCHAR mailbox[128] = {};
  WCHAR subject[128] = {};
  std::u16string_view(kCrashMailbox).copy(mailbox, 127);
  std::u16string_view(u"error report").copy(subject, 127);
  Faultcast::Install(nullptr, mailbox, subject);
  Faultcast::SetReportOptions(Faultcast::kOptionCaption, u"错误报告");
  Faultcast::SetReportOptions(Faultcast::kOptionMiniDump, 1);
  Faultcast::SetReportOptions(Faultcast::kOptionProduct, u"VRM2");
}

// The seams of the lower libraries whose answers live above them, registered once before the
// login window shows.
void CCorvaneApp::RegisterServices() {
  static CFrameLoginSide loginSide;
  InstallLogSink();
  SetFormulaServices({&CurrentUserAccount, &TextLanguage});
  // The hub as core reads it: the dictionary, the categories, the watch lists the login loads.
  RegisterMarketDataSeams();
  SetLoginAccountGetter(&TradingLoginAccount);
  SetLoginIdentity(Logic::GetInstance());
  CHttpClient::GetInstance();  // initialises libcurl before any worker sends
  RegisterTradeStarter();
  RegisterQuoteInfoLookup();
  RegisterShellTradeServices();
  RegisterTradeSkinServices();
  RegisterLoginTradeServices();
  RegisterWebPageWindows();
  RegisterOrderDialogServices();
  SetAppTradeSide(TradingControllerSide());
  InstallInPlaceEditors();
  RegisterIndicatorBarSettingDialog();
  RegisterFormulaDialogOpener();
  RegisterFormulaManager();
  RegisterFormulaExchange();
  // The formula compiler's messages come from the text library.
  SetFormulaTextLoader(&LoadTextRes);
  RegisterSpecificationsDialog();
  RegisterOrderEntryWindows();
  RegisterTradePanelWindows();
  RegisterTradeOrderOpeners();
  RegisterKLineViewCommands();
  RegisterQuoteBoardShell();
  // The main view's watch-list dialogs: the block editor, and the name of a new block.
  CMainView::SetBlockDialogOpener(CMainView::kDialogBlockEditor,
                                  [](CWnd* parent, CString*) { return RunWatchBlockEditor(parent); });
  CMainView::SetBlockDialogOpener(CMainView::kDialogBlockName, [](CWnd* parent, CString* name) {
    CDlgEditBlockName dialog(parent);
    dialog.m_nMode = CDlgEditBlockName::kModeNew;
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK && name) *name = dialog.GetName();
    return result;
  });
  // A watch-list block may not take the name of a quote-board page.
  SetBlockPageNameCheck([](const CString& name) {
    CMainView* view = GetMainView();
    if (!view) return false;
    for (CWnd* wnd : view->CollectBusinessWnds(kBusinessKindQuoteBoard))
      if (auto* board = dynamic_cast<CReportView*>(wnd); board && board->m_pTabBar && board->m_pTabBar->HasName(name))
        return true;
    return false;
  });
  // The charts' custom period is asked in the shell's dialog: the kind it chose, 0 when cancelled.
  SetCustomPeriodDialogRunner([](CWnd* parent) {
    CRenYiZhouqi dialog(parent);
    return dialog.DoModal() == IDOK ? dialog.m_nPeriodKind : 0;
  });
  // Linked charts announce a product they were moved to through the main view.
  SetLinkedChartsShowCode([](int codeId, int flag) {
    if (CMainView* view = GetMainView()) view->ShowCode(codeId, flag);
  });
  SetTradeWindowKindTest(TradeWindowSlot::kPaneManager,
                         [](const CWnd* w) { return dynamic_cast<const CPaneManager*>(w) != nullptr; });
  SetGameNameLookup([](const CString& symbol) { return CTradeData::GetInstance()->GetProductShowNameW(symbol); });
  SetLoginFrame(&loginSide);
  SetPingbenchLoginAccountSource([] { return CConfig::GetInstance()->GetAccountName(); });
  SetLoginTrading(&loginSide);
  SetLoginTopLogo(&loginSide);
  RegisterLoginWindows();
  // A seam left unbound here answers nothing wherever it is called: name each in the log.
  for (const std::string& seam : UnboundSeams()) WriteLog(0, u"start-up: seam %S is not bound", seam.c_str());
}

void CCorvaneApp::RegisterLoginWindows() {
  LoginWindowHolder::SetLoginDlgCreator(&CDlgLogin::CreateForHolder);
  LoginWindowHolder::SetLoginSMDlgCreator(&CDlgLoginSM::CreateHidden);
  LoginWindowHolder::SetNetTipCreator(&CDlgNetTip::CreateTip);
  // The market login names a guest by a random number.
  SetGuestLoginQuery([] { return GuestMode() != 0; });
}

void CCorvaneApp::WarmUp() {
  m_pWarmEdit = new CEdit;
  m_pWarmBox = new CDlgMessage(nullptr);
  m_pWarmAbout = new CAboutDlg;
  m_pWarmBox->Create(CDlgMessage::kTemplateId, nullptr);
  m_pWarmEdit->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_WANTRETURN,
                      RECT{0, 0, 10, 10}, m_pWarmBox, 1000);
  m_pWarmAbout->Create(CAboutDlg::kTemplateId, nullptr);

  // Lets the windows' first messages run for a moment, on the layer's clock: at most 500 ms or
  // five dispatched messages. It waits on the queue rather than spinning; under a test clock
  // nothing arrives by itself, so an empty queue ends it.
  const DWORD start = GetTickCount();
  if (start <= 0xFFFFFFFFu - kWarmUpMs) {
    int dispatched = 0;
    for (;;) {
      const DWORD elapsed = GetTickCount() - start;
      if (elapsed >= kWarmUpMs) break;
      MSG msg;
      if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          PostQuitMessage(int(msg.wParam));  // for the loop that owns it
          break;
        }
        WriteLog(1, u"dealy dll:msg=0x%x...", msg.message);
        DispatchMessageW(&msg);
        if (++dispatched == kWarmUpMessages) {
          WriteLog(1, u"initinstance 9 i=%d...", dispatched);
          break;
        }
        continue;
      }
      if (vclock::IsTestClock()) break;
      CMessageQueue::Instance().WaitForWork(kWarmUpMs - elapsed);
    }
  }
  WriteLog(1, u"after delay load library...");
}

void CCorvaneApp::DestroyWarmUp() {
  delete m_pWarmEdit;
  m_pWarmEdit = nullptr;
  for (CDialog* dlg : {static_cast<CDialog*>(m_pWarmBox), static_cast<CDialog*>(m_pWarmAbout)}) {
    if (!dlg) continue;
    dlg->DestroyWindow();
    delete dlg;
  }
  m_pWarmBox = nullptr;
  m_pWarmAbout = nullptr;
}

int CCorvaneApp::ShowMainWindow() {
  if (!m_pMainWnd) return 0;
  auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd);
  const int netState = CState::GetInstance()->GetNetState();
  if (netState != 1 && netState != 3) {
    Record("ShowReLoginDlg()");
    if (frame) frame->ShowReLoginDlg(CString());
    return 0;
  }
  CConfig::GetInstance()->SetMainWindowShown(true);
  if (frame) frame->m_bMainWndActive = 1;
  CCurrentUser::GetInstance();
  Record("MainShown");

  HWND controller = g_tradeSide.controllerWindow ? g_tradeSide.controllerWindow() : nullptr;
  if (controller && IsWindow(controller)) {
    Record("Send 0x71F");
    SendMessageW(controller, kMsgControllerShowMain, 0, 0);
  }

  if (!(g_tradeSide.miniModeActive && g_tradeSide.miniModeActive())) {
    Record("SW_SHOW, SW_MAXIMIZE");
    m_pMainWnd->ShowWindow(SW_SHOW);
    m_pMainWnd->ShowWindow(SW_MAXIMIZE);
  } else {
    HWND mini = g_tradeSide.miniModeWindow ? g_tradeSide.miniModeWindow() : nullptr;
    if (mini && IsWindow(mini) && g_tradeSide.showMiniMode) {
      Record("ShowMiniMode(1)");
      g_tradeSide.showMiniMode(1);
    }
  }

  m_bMainWindowShown = 1;
  // From here a market server that goes silent is noticed and told (the keep-alive watchdog).
  if (frame) frame->StartKeepAliveWatch();
  auto* view = frame ? dynamic_cast<CMainView*>(frame->GetActiveView()) : nullptr;
  if (view) {
    view->LoadStartPage();
    int kind = 0;
    CWnd* active = view->GetActiveBusinessWnd(&kind);
    if (active && kind == kKindQuoteList) {
      Record("Post 0x4C8");
      active->PostMessage(kMsgQuoteListShown, 0, 0);
    }
  }
  m_pMainWnd->UpdateWindow();
  if (view) view->RecalcPaneLayout();

  // One wizard for the run: a return to the login window and a new login keep it.
  if (!g_pKeyWizard) {
    Record("CreateKeyWizard");
    g_pKeyWizard = new CDLGKeyAngel;
    g_pKeyWizard->CreateModeless();
  }
  m_pMainWnd->SetActiveWindow();

  Record("Notify 36, 29");
  CDeepReportData::GetInstance()->NotifyAll(kKindDepthRefresh, 0);
  CData::GetInstance()->GetMarketData()->NotifyAll(kKindQuotesRefresh, 0);
  return 1;
}

void CCorvaneApp::ReturnToLogin(const CString& text) {
  CState::GetInstance()->SetInMiniMode(0);
  if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) frame->ShowReLoginDlg(text);
}

int CCorvaneApp::ExitInstance() {
  if (m_bStarted == 1) {
    Record("TrackEvent(Main, Quit, , )");
    CBehaviorStats::GetInstance()->TrackEvent("Main", "Quit", "", "");
  }

  // The data libraries deliver quotes on their own threads: they stop, finishing what they are
  // delivering, before the stores they write into are deleted.
  Record("InformMarketDataExit");
  CDataInterface* dataInterface = CDataInterface::GetInstance();
  if (dataInterface->IsKLineLibraryBound() || dataInterface->IsQuoteLibraryBound()) dataInterface->InformExit();

  Record("DeleteData, DeleteConfig, DeleteClientConfig, DeleteState");
  UnregisterMarketDataSeams();
  CData::DeleteInstance();
  CConfig::DeleteInstance();
  CClientConfig::DeleteInstance();
  CState::DeleteInstance();

  Record("ReleaseLanguage, ReleaseStorvik, DeleteDataInterface, DeleteKeyWizard");
  CLangPublic::GetInstance()->Release();
  CStorvik::ReleaseInstance();
  CDataInterface::DeleteInstance();
  if (g_pKeyWizard) {
    g_pKeyWizard->DestroyWindow();
    delete g_pKeyWizard;
    g_pKeyWizard = nullptr;
  }

  Record("FreeSkinResources, GdiplusShutdown");
  FreeSkinResources();
  Gdiplus::GdiplusShutdown(g_gdiplusToken);
  g_gdiplusToken = 0;

  if (g_pPingbench) {
    Record("Pingbench.Uninit, ReleasePingbenchInterface");
    g_pPingbench->Uninit();
    ReleasePingbenchInterface(g_pPingbench);
    g_pPingbench = nullptr;
  }

  StopInstanceListener();
  Record("TerminateProcess(0)");
  TerminateCurrentProcess(m_nExitStatus);
  return m_nExitStatus;
}
