// The main frame's timers, its notifications and the road back to the login window: keep-alive
// watchdog, the daily work at 04:05 server time, the quote flush, ResetData, ShowReLoginDlg, the
// network break, the activation by a second start and the closing of the pop-ups.
#include <algorithm>

#include "FrameTestKit.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/ServerTime.h"
#include "fakes/FakeKDataLibrary.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/DialogTemplate.h"
#include "support/WndTestKit.h"
#include "trading/TradeData.h"

namespace {

// A window that records each message with its wParam.
class SpyWnd : public CWnd {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    got.push_back({msg, wParam});
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  int Count(UINT msg, WPARAM wParam) const {
    return int(std::count(got.begin(), got.end(), std::pair<UINT, WPARAM>{msg, wParam}));
  }
  std::vector<std::pair<UINT, WPARAM>> got;
};

// A window of the market store's list.
class QuoteListener : public SpyWnd {
 public:
  QuoteListener() {
    CreateEx(0, nullptr, u"", WS_POPUP, RECT{0, 0, 10, 10}, nullptr, 0);
    CData::GetInstance()->GetMarketData()->AddWnd(m_hWnd);
  }
};

// 2024-03-05 00:00:00 UTC.
constexpr DWORD kDay = 1709596800;
DWORD ServerClock(int hour, int minute, int second) { return kDay + DWORD(hour * 3600 + minute * 60 + second); }

constexpr UINT kTemplatePlainDialog = 64001;

void RegisterPlainDialog() {
  RegisterDialogTemplate(kTemplatePlainDialog, [] {
    DialogTemplate t;
    t.rect = {0, 0, 80, 40};
    t.style = WS_POPUP | WS_CAPTION;
    t.caption = u"test";
    return t;
  });
}

}  // namespace

class FrameReLoginTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    g_nLogLevel = 4;
    frame = Start(nullptr, true);
    ASSERT_NE(frame, nullptr);
    g_nLogLevel = 4;  // start-up set its own level
    login = Login();
    ASSERT_NE(login, nullptr);
    PumpMessages();
    // The trace of the frame, the trading side and the login window: one list.
    SetAppTrace([](const std::string& call) { Note(call); });
  }
  void TearDown() override {
    SetAppLoggedIn(false);
    CConfig::GetInstance()->SetMainWindowShown(false);
    SetMarketServerTime(0);
    FrameTest::TearDown();
    g_nLogLevel = 1;
  }

  // As after a login: the frame up, the login window hidden.
  void LoggedIn() {
    login->ShowWindow(SW_HIDE);
    frame->ShowWindow(SW_SHOW);
    CConfig::GetInstance()->SetMainWindowShown(true);
    SetAppLoggedIn(true);
    PumpMessages();
    Take();
  }
  void Tick(int ms) {
    vclock::Advance(ms);
    PumpMessages();
  }
  int FrameTicks(UINT_PTR id) const {
    return int(std::count(frec.frameMessages.begin(), frec.frameMessages.end(), std::pair<UINT, WPARAM>{WM_TIMER, id}));
  }
  bool LogHas(const std::string& line) const {
    const std::vector<std::string> lines = LogTexts();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // The login window as a return to it leaves it.
  void ExpectBackAtLogin(const char16_t* tip) {
    EXPECT_FALSE(frame->IsWindowVisible());
    EXPECT_TRUE(login->IsWindowVisible());
    EXPECT_EQ(login->m_nBusy, 0);
    EXPECT_EQ(login->m_strTip, CString(tip));
    EXPECT_EQ(login->m_nTipKind, 1);
    EXPECT_EQ(frame->m_bMainWndActive, 0);
    EXPECT_FALSE(CConfig::GetInstance()->IsMainWindowShown());
  }

  TestFrame* frame = nullptr;
  CDlgLogin* login = nullptr;
};

TEST_F(FrameReLoginTest, TheKeepAliveWatchdogReturnsToTheLoginOnItsEleventhTick) {
  LoggedIn();
  frame->SetTimer(kTimerKeepAlive, 1000);
  for (int i = 1; i <= 10; ++i) {
    Tick(1000);
    ASSERT_EQ(frame->m_nKeepAliveMisses, i);
    ASSERT_TRUE(frame->IsWindowVisible());
  }
  Tick(1000);
  EXPECT_EQ(frame->m_nKeepAliveMisses, 0);
  EXPECT_TRUE(LogHas("OnTimer keepalive timeout.count=10"));
  ExpectBackAtLogin(u"與伺服器的連線逾時，請重新登入。");
  frec.frameMessages.clear();
  Tick(5000);
  EXPECT_EQ(FrameTicks(kTimerKeepAlive), 0);  // killed by the time-out

  // ResetData kills it and resets the count; kind 18 (market state 4) kills it and keeps the
  // count (the login window is visible here, so no network break follows).
  struct Case {
    const char* what;
    std::function<void()> stop;
    int countAfter;
  } cases[] = {
      {"ResetData", [&] { frame->ResetData(); }, 0},
      {"kind 18, state 4", [] { CState::GetInstance()->ChangeNetState({4, 1, 0}); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame->SetTimer(kTimerKeepAlive, 1000);
    for (int i = 0; i < 3; ++i) Tick(1000);
    ASSERT_EQ(frame->m_nKeepAliveMisses, 3);
    c.stop();
    PumpMessages();
    EXPECT_EQ(frame->m_nKeepAliveMisses, c.countAfter);
    frec.frameMessages.clear();
    Tick(3000);
    EXPECT_EQ(FrameTicks(kTimerKeepAlive), 0);
    frame->m_nKeepAliveMisses = 0;
    CState::GetInstance()->ChangeNetState({1, 1, 0});
  }
}

TEST_F(FrameReLoginTest, TheDailyWorkRunsAtFourOFiveServerTimeAndAgainAfterAReturnToTheLogin) {
  // The test's zone is Beijing (UTC+8): 04:05 local time would be 20:05 server time.
  QuoteListener listener;
  const auto dailyRuns = [&] { return listener.Count(WM_USER + 1, 29); };
  SetMarketServerTime(ServerClock(4, 3, 30));
  frame->SetTimer(kTimerDailyWork, 60000);
  const int expected[] = {0, 1, 1};  // after 04:04:30, 04:05:30, 04:06:30
  for (int n : expected) {
    Tick(60000);
    EXPECT_EQ(dailyRuns(), n);
  }
  // Local 04:05 is not server 04:05.
  SetMarketServerTime(ServerClock(20, 4, 30));
  frame->SetTimer(kTimerDailyWork, 60000);
  Tick(60000);
  EXPECT_EQ(dailyRuns(), 1);

  // ResetData kills the timer and starts it again: the daily work keeps running.
  LoggedIn();
  frame->ResetData();
  SetMarketServerTime(ServerClock(4, 4, 30));
  Tick(60000);
  EXPECT_EQ(dailyRuns(), 2);
}

TEST_F(FrameReLoginTest, TheQuoteFlushRunsEveryHalfSecondAndKind16RestartsIt) {
  QuoteListener listener;
  CMarketData* market = CData::GetInstance()->GetMarketData();
  frame->SetTimer(kTimerQuoteFlush, 500);
  market->MarkChanged(0x313031);
  Tick(499);
  EXPECT_EQ(listener.Count(WM_USER + 1, 1), 0);
  Tick(1);
  EXPECT_EQ(listener.Count(WM_USER + 1, 1), 1);
  EXPECT_EQ(listener.Count(WM_USER + 1, 11), 1);

  // Kind 16 kills the timer and starts it again: the next flush comes 500 ms after it.
  market->MarkChanged(0x313031);
  Tick(300);
  CConfig::GetInstance()->NotifyLoginSettings();
  PumpMessages();
  Tick(300);
  EXPECT_EQ(listener.Count(WM_USER + 1, 1), 1);
  Tick(200);
  EXPECT_EQ(listener.Count(WM_USER + 1, 1), 2);
}

TEST_F(FrameReLoginTest, TheNetworkStateDecidesOnANetworkBreak) {
  struct Case {
    int state;
    bool mainShown;
    bool loginVisible;
    bool breaks;
  } cases[] = {
      {4, true, false, true},   {4, false, false, true}, {4, true, true, false},
      {2, false, false, true},  {2, true, false, false}, {2, false, true, false},
      {1, true, false, false}, {3, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " shown " << c.mainShown << " login " << c.loginVisible);
    CState::GetInstance()->ChangeNetState({1, 1, 0});
    LoggedIn();
    CConfig::GetInstance()->SetMainWindowShown(c.mainShown);
    login->ShowWindow(c.loginVisible ? SW_SHOW : SW_HIDE);
    frame->SetTimer(kTimerKeepAlive, 1000);
    frec.frameMessages.clear();
    CState::GetInstance()->ChangeNetState({c.state, 1, 0});
    PumpMessages();
    const bool posted = std::count(frec.frameMessages.begin(), frec.frameMessages.end(),
                                   std::pair<UINT, WPARAM>{WM_NET_BREAK, 33725}) == 1;
    EXPECT_EQ(posted, c.breaks);
    if (c.breaks) ExpectBackAtLogin(u"網路連線已中斷，請重新登入。");
    const bool watchdogStopped = c.state == 4 || (c.state == 2 && !c.mainShown);
    frec.frameMessages.clear();
    Tick(1000);
    EXPECT_EQ(FrameTicks(kTimerKeepAlive), watchdogStopped ? 0 : 1);
    frame->KillTimer(kTimerKeepAlive);
  }
}

TEST_F(FrameReLoginTest, OtherNotificationKinds) {
  // Kind 33: logged; a retried speed test unless the network state is 1.
  for (int state : {1, 4}) {
    SCOPED_TRACE(state);
    CState::GetInstance()->ChangeNetState({state, 1, 0});
    PumpMessages();
    frame->m_bSpeedRetry = 0;
    Take();
    frame->SendMessage(WM_USER + 1, 33, 7);
    const std::vector<std::string> calls = Take();
    const bool retried = std::count(calls.begin(), calls.end(), "ping: ServerTest(1, 1)") == 1;
    EXPECT_EQ(retried, state != 1);
    EXPECT_EQ(frame->m_bSpeedRetry, state != 1 ? 1 : 0);
  }
  EXPECT_TRUE(LogHas("data src state disconnected from(7)."));

  // Kinds 172 and 173 go on to the status bar as 0x4C6 (0, 0); every kind answers -1.
  for (int kind : {172, 173, 9999}) {
    SCOPED_TRACE(kind);
    EXPECT_EQ(frame->SendMessage(WM_USER + 1, kind, 5), LRESULT(-1));
    MSG msg{};
    const BOOL queued = PeekMessageW(&msg, frame->GetStatusBar()->m_hWnd, WM_STATUSBAR_TRADE_KIND,
                                     WM_STATUSBAR_TRADE_KIND, PM_REMOVE);
    EXPECT_EQ(queued != 0, kind != 9999);
    if (queued) { EXPECT_EQ(msg.wParam | msg.lParam, 0u); }
  }
}

TEST_F(FrameReLoginTest, ALanguageChangeRelabelsTheFrameAndMovesTheMenuMarks) {
  CMainView* view = frame->GetMainView();
  ASSERT_NE(view, nullptr);
  struct Case {
    int language;
    bool fullScreen;
    bool toolBarShown;
    bool languageMenu;  // "audiomenu-show"
  } cases[] = {
      {0, false, true, true},
      {1, true, false, true},
      {0, false, false, false},
  };
  // Each row changes the language (a language set again is not announced).
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(1));
  PumpMessages();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    WritePrivateProfileStringW(u"FUNCCTL", u"audiomenu-show", c.languageMenu ? u"1" : u"0",
                               CString::FromUtf8(home.Path("config/zkclt.ini")));
    const int before = frame->m_nLanguage;
    frame->m_bFullScreen = c.fullScreen;
    frame->GetToolBar()->ShowWindow(c.toolBarShown ? SW_SHOW : SW_HIDE);
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language));
    PumpMessages();
    EXPECT_EQ(GetWindowCString(frame->m_hWnd), CClientConfig::GetInstance()->GetText(3));
    HMENU system = GetSubMenu(view->GetMainMenu(), 0);
    HMENU languages = GetSubMenu(system, 0);
    const UINT mark = GetMenuState(languages, 32860 + UINT(c.language), MF_BYCOMMAND);
    EXPECT_EQ(frame->m_nLanguage, c.languageMenu ? c.language : before);
    EXPECT_NE(mark & MF_CHECKED, 0u);
    const UINT toolBar = GetMenuState(system, 33221, MF_BYCOMMAND);
    EXPECT_EQ((toolBar & MF_CHECKED) != 0, c.toolBarShown);
    EXPECT_EQ((toolBar & MF_GRAYED) != 0, !c.toolBarShown && c.fullScreen);
    EXPECT_NE(GetMenuState(system, 33222, MF_BYCOMMAND) & MF_CHECKED, 0u);  // the status bar shows
    EXPECT_EQ((GetMenuState(system, 33226, MF_BYCOMMAND) & MF_CHECKED) != 0, c.fullScreen);
    EXPECT_EQ(frame->GetMenuBar()->GetMenu(), view->GetMainMenu());
  }
  frame->m_bFullScreen = 0;
}

TEST_F(FrameReLoginTest, ResetDataRunsItsStepsInOrder) {
  LoggedIn();
  login->ShowWindow(SW_SHOW);
  frame->SetTimer(kTimerKeepAlive, 1000);
  frame->SetTimer(kTimerSpeedRetry, 20000);
  frame->m_nKeepAliveMisses = 4;
  login->SetTimer(CDlgLogin::kTimerDictionary, 30000, nullptr);
  login->m_nDictLoaded = 1;
  CState::GetInstance()->ChangeNetState({1, 1, 0});
  frame->ResetData();
  const std::vector<std::string> expected = {
      "login: StopTimers",      "frame: KillTimer(204, 206)",
      "trade: Reset",           "stores: Reset, main-shown 0",
      "data: InformExit",       "ping: StopTest",
      "frame: KillTimer(207), ClearSpeedTest", "login: SetFocus",
      "frame: SetTimer(206)",
  };
  EXPECT_EQ(Take(), expected);
  EXPECT_EQ(login->m_nDictLoaded, 0);
  EXPECT_EQ(frame->m_nKeepAliveMisses, 0);
  EXPECT_EQ(CState::GetInstance()->GetNetState(), 2);  // the state store's reset
  EXPECT_TRUE(LogHas("CMainFrame::ResetData()"));
  frec.frameMessages.clear();
  Tick(60000);
  EXPECT_EQ(FrameTicks(kTimerKeepAlive), 0);
  EXPECT_EQ(FrameTicks(kTimerSpeedRetry), 0);
  EXPECT_EQ(FrameTicks(kTimerDailyWork), 1);
}

TEST_F(FrameReLoginTest, ShowReLoginDlgHidesTheFrameBeforeThePopupsAndShowsTheLoginLast) {
  LoggedIn();
  CConfig* config = CConfig::GetInstance();
  config->SetDemo(1);
  config->SetStyle(1);
  login->m_nDemoSelected = 0;
  login->ShowBusy(true);
  frame->ShowReLoginDlg(u"bye");
  const std::vector<std::string> expected = {
      "config: SaveStoredMarker", "login: StopTimers",
      "frame: KillTimer(204, 206)", "trade: Reset",
      "stores: Reset, main-shown 0", "data: InformExit",
      "ping: StopTest", "frame: KillTimer(207), ClearSpeedTest",
      "frame: SetTimer(206)", "frame: Hide",
      "frame: CloseAllPopups", "login: Prepare",
      "login: Show",
  };
  EXPECT_EQ(Take(), expected);
  EXPECT_TRUE(LogHas("ShowReLoginDlg bye"));
  EXPECT_FALSE(frame->IsWindowVisible());
  EXPECT_TRUE(login->IsWindowVisible());
  EXPECT_EQ(login->m_nBusy, 0);
  EXPECT_EQ(login->m_strTip, CString(u"bye"));
  EXPECT_EQ(login->m_nTipKind, 1);
  EXPECT_EQ(login->m_nDemoSelected, 1);
  EXPECT_EQ(config->GetStyle(), 1);  // kept across the command
  config->SetDemo(0);
  config->SetStyle(0);

  // Full screen is left on the way.
  frame->m_bFullScreen = 1;
  frame->ShowWindow(SW_SHOW);
  frame->ShowReLoginDlg(u"");
  EXPECT_EQ(frame->m_bFullScreen, 0);
}

TEST_F(FrameReLoginTest, ANetworkBreakStopsTheTradingSideAndShowsItsText) {
  struct Case {
    int linkState;
    bool passed;
  } cases[] = {{3, true}, {0, true}, {4, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.linkState);
    LoggedIn();
    trade->linkState = c.linkState;
    CState::GetInstance()->SetReconnectFlag(1);
    frame->SendMessage(WM_NET_BREAK, 33725, 0);
    std::vector<std::string> calls = Take();
    calls.resize(std::min<std::size_t>(calls.size(), c.passed ? 6 : 5));
    std::vector<std::string> expected = {"frame: CloseAllPopups", "trade: SetLoginState(-1, 1, 0)", "trade: Reset",
                                         "trade: KillTimer(203)"};
    if (c.passed) expected.push_back("trade: SetLinkState(" + std::to_string(c.linkState) + ")");
    expected.push_back("config: SaveStoredMarker");
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(CState::GetInstance()->GetReconnectFlag(), 0);
    ExpectBackAtLogin(u"網路連線已中斷，請重新登入。");
  }
  EXPECT_TRUE(LogHas("OnNetBreakProcess"));
  EXPECT_TRUE(LogHas("MainFrm NetBreakProcess "));
}

TEST_F(FrameReLoginTest, ASecondStartOrAnActivationBringsTheRightWindowForward) {
  // Before any login a second start changes nothing.
  login->ShowWindow(SW_HIDE);
  Take();
  frame->SendMessage(WM_ACTIVE_SHOW, 100, 0);
  EXPECT_FALSE(frame->IsWindowVisible());
  EXPECT_FALSE(login->IsWindowVisible());
  EXPECT_TRUE(Take().empty());

  LoggedIn();
  // A minimised frame comes back; a frame hidden in the tray stays hidden.
  frame->ShowWindow(SW_MINIMIZE);
  frame->SendMessage(WM_ACTIVE_SHOW, 100, 0);
  EXPECT_FALSE(frame->IsIconic());
  EXPECT_TRUE(frame->IsWindowVisible());
  frame->ShowWindow(SW_HIDE);
  frame->SendMessage(WM_ACTIVE_SHOW, 100, 0);
  EXPECT_FALSE(frame->IsWindowVisible());
  EXPECT_TRUE(LogHas("recv active [" + GetInstanceWndClassName().ToUtf8() + "]...m_bExitApp=0"));
  EXPECT_TRUE(LogHas("recv active end..."));
  // In mini mode the mini window gets the flag, the frame stays as it is.
  trade->miniMode = 1;
  Take();
  frame->SendMessage(WM_ACTIVE_SHOW, 100, 0);
  EXPECT_EQ(Take(), std::vector<std::string>{"trade: ShowMiniMode(1)"});
  EXPECT_FALSE(frame->IsWindowVisible());
  // Another wParam in mini mode does nothing.
  frame->SendMessage(WM_ACTIVE_SHOW, 1, 0);
  EXPECT_FALSE(frame->IsWindowVisible());
  EXPECT_FALSE(login->IsWindowVisible());
  trade->miniMode = 0;

  // Another wParam: the first visible of frame and login window comes forward; with none
  // visible the login window opens with an empty message.
  login->ShowWindow(SW_SHOW);
  login->SetTipText(u"kept", 0);
  frame->SendMessage(WM_ACTIVE_SHOW, 1, 0);
  EXPECT_EQ(login->m_strTip, CString(u"kept"));
  login->ShowWindow(SW_HIDE);
  frame->SendMessage(WM_ACTIVE_SHOW, 1, 0);
  EXPECT_TRUE(LogHas("MainFrm OnActiveShow."));
  ExpectBackAtLogin(u"");
  EXPECT_EQ(frame->SendMessage(WM_ACTIVE_SHOW, 1, 0), 0);
}

TEST_F(FrameReLoginTest, TheFullScreenBarSlidesInFromItsBottomEdge) {
  struct Case {
    int bottom;
    int slide;
  } cases[] = {{0, 0}, {5, 0}, {6, -1}, {7, -2}, {55, -10}, {60, -10}, {-40, 0}, {1285, -50}};
  for (const Case& c : cases) EXPECT_EQ(FullScreenBarSlide(c.bottom), c.slide) << c.bottom;

  CFloatingToolbar& bar = frame->GetMainView()->m_wndFloatingToolbar;
  ASSERT_TRUE(bar.m_hWnd);
  // Outside full screen wParam 1 does nothing; both wParams answer 1.
  EXPECT_EQ(frame->SendMessage(WM_HIDE_POPUPS, 1, 0), 1);
  EXPECT_FALSE(bar.IsWindowVisible());
  frame->m_bFullScreen = 1;
  EXPECT_EQ(frame->SendMessage(WM_HIDE_POPUPS, 1, 0), 1);
  EXPECT_TRUE(bar.IsWindowVisible());
  CRect rc;
  bar.GetWindowRect(&rc);
  EXPECT_EQ(bar.m_nSlide, FullScreenBarSlide(rc.bottom));
  EXPECT_EQ(bar.KillTimer(CFloatingToolbar::kTimerSlide), TRUE);  // it was running
  bar.ShowWindow(SW_HIDE);
  frame->m_bFullScreen = 0;
}

TEST_F(FrameReLoginTest, ClosingThePopupsAboveTheFrame) {
  RegisterPlainDialog();
  LoggedIn();
  struct Case {
    bool all;
    bool miniMode;
    bool keptTradeWindowHidden;
  } cases[] = {{false, true, false}, {true, true, true}, {false, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "all " << c.all << " mini " << c.miniMode);
    trade->miniMode = c.miniMode;
    RecordingCWnd popup, tradeWindow;
    popup.ShowWindow(SW_SHOW);
    tradeWindow.ShowWindow(SW_SHOW);
    CDialog modeless;
    ASSERT_TRUE(modeless.Create(kTemplatePlainDialog, nullptr));
    modeless.ShowWindow(SW_SHOW);
    CWnd child;
    child.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 5, 5}, &popup, 7);
    RecordingCWnd hiddenPopup;  // invisible: not touched
    const HWND keptHandle = tradeWindow.m_hWnd;
    AppTradeSide side = RecordingTradeSide();
    side.isMiniKeepOpenWindow = [keptHandle](HWND h) { return h == keptHandle; };
    SetAppTradeSide(side);
    // The dock host hears 0x66C through a spy for the run.
    CMainView* view = frame->GetMainView();
    const HWND host = view->m_wndPaneManager.UnsubclassWindow();
    SpyWnd hostSpy;
    hostSpy.SubclassWindow(host);
    view->m_wndPaneManager.m_hWnd = host;  // the frame still finds its dock host

    // A modal dialog is open while the pop-ups close: it ends with 1013.
    INT_PTR modalResult = 0;
    CDialog::SetModalAnswerer([&](CDialog&) -> INT_PTR {
      if (c.all) frame->CloseAllPopups();
      else frame->SendMessage(WM_HIDE_POPUPS, 0, 0);
      return IDCANCEL;
    });
    CDialog modal(kTemplatePlainDialog, nullptr);
    modalResult = modal.DoModal();
    CDialog::SetModalAnswerer(nullptr);
    hostSpy.UnsubclassWindow();
    view->m_wndPaneManager.m_hWnd = nullptr;
    view->m_wndPaneManager.SubclassWindow(host);

    EXPECT_EQ(modalResult, 1013);
    EXPECT_FALSE(modeless.IsWindowVisible());
    EXPECT_EQ(EndDialog(modeless.m_hWnd, 0), TRUE);  // still a dialog: only hidden
    EXPECT_FALSE(popup.IsWindowVisible());
    EXPECT_EQ(::GetWindowLongW(child.m_hWnd, GWL_STYLE) & WS_VISIBLE, DWORD(WS_VISIBLE));
    EXPECT_EQ(!tradeWindow.IsWindowVisible(), c.keptTradeWindowHidden);
    EXPECT_FALSE(hiddenPopup.IsWindowVisible());
    EXPECT_EQ(hostSpy.Count(WM_PANE_COMMAND, 3), c.all ? 1 : 0);
    SetAppTradeSide(RecordingTradeSide());
  }
  trade->miniMode = 0;
}

TEST_F(FrameReLoginTest, AnOpenPrintPreviewIsClosedFirst) {
  LoggedIn();
  frame->m_bPrintPreview = 1;
  frec.frameMessages.clear();
  frame->SendMessage(WM_HIDE_POPUPS, 0, 0);
  ASSERT_FALSE(frec.frameMessages.empty());
  EXPECT_EQ(frec.frameMessages.front(), (std::pair<UINT, WPARAM>{WM_COMMAND, ID_FILE_PRINT_PREVIEW_CLOSE}));
  frame->m_bPrintPreview = 0;
}

TEST_F(FrameReLoginTest, TheWatchdogCountsOnlyTicksWithoutAFrameFromTheMarketServers) {
  ASSERT_TRUE(CDataInterface::GetInstance()->BindLibraries(&FakeKDataLibrary::CandleEntry,
                                                           &FakeKDataLibrary::QuoteEntry, {}));
  FakeKDataLibrary::ResetBoth();
  FakeKDataLibrary& quote = FakeKDataLibrary::Quote();
  FakeKDataLibrary& candle = FakeKDataLibrary::Candle();
  LoggedIn();
  frame->StartKeepAliveWatch();
  frec.frameMessages.clear();

  // Servers that answer: a frame between every two ticks, and nothing is missed however long.
  for (int i = 0; i < 30; ++i) {
    (i % 2 ? quote : candle).receivedFrames += 1;
    Tick(kKeepAlivePeriodMs);
    ASSERT_EQ(frame->m_nKeepAliveMisses, 0) << i;
  }
  EXPECT_EQ(FrameTicks(kTimerKeepAlive), 30);
  // Every tick asked both for a sign of life (and the start once more).
  EXPECT_EQ(quote.keepAlives.load(), 31);
  EXPECT_EQ(candle.keepAlives.load(), 31);

  // Silence: nine ticks missed, then one frame starts the count again.
  for (int i = 1; i <= 9; ++i) Tick(kKeepAlivePeriodMs);
  EXPECT_EQ(frame->m_nKeepAliveMisses, 9);
  quote.receivedFrames += 1;
  Tick(kKeepAlivePeriodMs);
  EXPECT_EQ(frame->m_nKeepAliveMisses, 0);
  EXPECT_TRUE(frame->IsWindowVisible());

  // Ten silent ticks and the eleventh: back at the login window with the time-out's message.
  for (int i = 1; i <= 10; ++i) Tick(kKeepAlivePeriodMs);
  ASSERT_TRUE(frame->IsWindowVisible());
  Tick(kKeepAlivePeriodMs);
  EXPECT_TRUE(LogHas("OnTimer keepalive timeout.count=10"));
  ExpectBackAtLogin(u"與伺服器的連線逾時，請重新登入。");
  frec.frameMessages.clear();
  Tick(10 * kKeepAlivePeriodMs);
  EXPECT_EQ(FrameTicks(kTimerKeepAlive), 0);  // killed by the time-out
}
