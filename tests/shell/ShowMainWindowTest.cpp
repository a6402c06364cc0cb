// ShowMainWindow and ReturnToLogin against recording fakes of the trading side and the view.
#include "AppTestKit.h"
#include "core/Config.h"
#include "marketdata/Data.h"
#include "marketdata/DeepReportData.h"
#include "marketdata/MarketData.h"
#include "marketdata/State.h"
#include "quoteboard/DLGKeyAngel.h"

namespace {

// The fake's callbacks read this when they are called. It points at a window on the stack of the
// running case, so it goes back to null before that window dies.
RecordingCWnd* g_controller = nullptr;
RecordingCWnd* g_mini = nullptr;
int g_miniActive = 0;
std::vector<int> g_miniShown;

// The callbacks capture nothing and look up the globals at call time; a null global becomes a null
// window handle.
AppTradeSide FakeTradeSide() {
  AppTradeSide side;
  side.controllerWindow = [] { return g_controller ? g_controller->m_hWnd : HWND(nullptr); };
  side.miniModeActive = [] { return g_miniActive; };
  side.miniModeWindow = [] { return g_mini ? g_mini->m_hWnd : HWND(nullptr); };
  side.showMiniMode = [](int flag) { g_miniShown.push_back(flag); };
  return side;
}

void SetNetState(int state) { CState::GetInstance()->ChangeNetState({state, 1, 0}); }

}  // namespace

// Net states 1 and 3 lead to the main window, 2 and 4 back to the login. In mini mode the call
// still succeeds and sets the shown flags, yet the frame stays hidden because ShowMiniMode(1)
// takes the place of SW_SHOW.
TEST_F(AppTest, ShowMainWindowAfterALogin) {
  struct Case {
    const char* name;
    int netState;
    int miniActive;
    int result;
    std::vector<std::string> trace;
    bool visible;
  } cases[] = {
      {"market down", 2, 0, 0, {"ShowReLoginDlg()"}, false},
      {"connect failed", 4, 0, 0, {"ShowReLoginDlg()"}, false},
      {"connected",
       1,
       0,
       1,
       {"MainShown", "Send 0x71F", "SW_SHOW, SW_MAXIMIZE", "view: LoadStartPage", "Post 0x4C8",
        "view: RecalcPaneLayout", "CreateKeyWizard", "Notify 36, 29"},
       true},
      {"reconnected, mini mode",
       3,
       1,
       1,
       {"MainShown", "Send 0x71F", "ShowMiniMode(1)", "view: LoadStartPage", "Post 0x4C8", "view: RecalcPaneLayout",
        "CreateKeyWizard", "Notify 36, 29"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through the whole loop, so what the previous case recorded has to go
    // first.
    rec = AppRecord{};
    exited = false;
    TestApp& a = MakeApp();
    ASSERT_TRUE(a.InitInstance());
    RecordingCWnd controller, mini, depthWnd, quotesWnd;
    // On the heap because the record keeps a plain pointer to it; the end of the case deletes it
    // after the application is gone.
    rec.activeWnd = new RecordingCWnd;
    rec.activeKind = 1;
    g_controller = &controller;
    g_mini = &mini;
    g_miniActive = c.miniActive;
    g_miniShown.clear();
    SetAppTradeSide(FakeTradeSide());
    CDeepReportData::GetInstance()->AddWnd(depthWnd.m_hWnd);
    CData::GetInstance()->GetMarketData()->AddWnd(quotesWnd.m_hWnd);
    SetNetState(c.netState);
    PumpMessages();
    // Drops the calls made by start-up and by the net state change, so that the trace begins with
    // ShowMainWindow.
    rec.trace.clear();
    // The frame is constructed active; a return to the login window leaves it inactive.
    static_cast<CMainFrame*>(a.m_pMainWnd)->m_bMainWndActive = 0;

    EXPECT_EQ(a.ShowMainWindow(), c.result);
    // Delivers what the call posted, such as 0x4C8, before the counts of received messages are
    // taken.
    PumpMessages();
    EXPECT_EQ(rec.trace, c.trace);
    EXPECT_EQ(IsWindowVisible(a.m_pMainWnd->m_hWnd) != FALSE, c.visible);
    const bool shown = c.result == 1;
    EXPECT_EQ(rec.reLogins, shown ? std::vector<CString>{} : std::vector<CString>{CString()});
    EXPECT_EQ(a.m_bMainWindowShown, shown ? 1 : 0);
    EXPECT_EQ(CConfig::GetInstance()->IsMainWindowShown(), shown);
    EXPECT_EQ(static_cast<CMainFrame*>(a.m_pMainWnd)->m_bMainWndActive, shown ? 1 : 0);
    auto count = [](const RecordingCWnd& w, UINT m) { return std::count(w.received.begin(), w.received.end(), m); };
    EXPECT_EQ(count(controller, 0x71F), shown ? 1 : 0);
    EXPECT_EQ(count(*rec.activeWnd, 0x4C8), shown ? 1 : 0);
    EXPECT_EQ(count(depthWnd, 0x401) > 0, shown);
    EXPECT_EQ(count(quotesWnd, 0x401) > 0, shown);
    EXPECT_EQ(g_miniShown, c.miniActive && shown ? std::vector<int>{1} : std::vector<int>{});
    EXPECT_EQ(GetKeyWizard() != nullptr, shown);

    if (shown) {
      // A second login in the same run keeps the one keyboard wizard.
      CDLGKeyAngel* wizard = GetKeyWizard();
      rec.trace.clear();
      EXPECT_EQ(a.ShowMainWindow(), 1);
      EXPECT_EQ(GetKeyWizard(), wizard);
      EXPECT_EQ(std::count(rec.trace.begin(), rec.trace.end(), "CreateKeyWizard"), 0);
    }
    // The exit runs while the fakes are still in place. The globals are cleared before the windows
    // on this stack frame die, and the login holder is revived because it makes no login windows
    // after a shutdown, which would stop the next case's start.
    Exit();
    g_controller = g_mini = nullptr;
    SetAppTradeSide({});
    if (a.m_pMainWnd && IsWindow(a.m_pMainWnd->m_hWnd)) a.m_pMainWnd->DestroyWindow();
    LoginWindowHolder::ReviveForTests();
    app.reset();
    delete rec.activeWnd;
    rec.activeWnd = nullptr;
  }
}

// InitInstance is left out, so there is no frame. The net state is the connected one, which makes
// the missing frame the reason for the zero, and no login is asked for either.
TEST_F(AppTest, ShowMainWindowWithoutAMainWindowGivesZero) {
  TestApp& a = MakeApp();
  SetNetState(1);
  EXPECT_EQ(a.ShowMainWindow(), 0);
  EXPECT_TRUE(rec.reLogins.empty());
}

TEST_F(AppTest, ReturnToLoginClearsTheMiniModeFlagAndShowsTheLogin) {
  TestApp& a = MakeApp();
  ASSERT_TRUE(a.InitInstance());
  // Set by hand so that the zero below can come from ReturnToLogin alone.
  CState::GetInstance()->SetInMiniMode(1);
  a.ReturnToLogin(u"服务器已断开");
  EXPECT_EQ(CState::GetInstance()->GetInMiniMode(), 0);
  EXPECT_EQ(rec.reLogins, std::vector<CString>{CString(u"服务器已断开")});
}
