// The start of the trading side: windows made once and re-used, the boxes and the connect post,
// the client type per language, and the controller's start-up steps in their order.
#include <algorithm>
#include <memory>

#include "core/ClientConfig.h"
#include "core/CurrentUser.h"
#include "fakes/RecordingWindow.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/MarketData.h"
#include "marketdata/State.h"
#include "trading/ControllerKit.h"
#include "trading/TradeData.h"
#include "trading/TradeMessageLog.h"
#include "trading/TradeMessages.h"

namespace {

// Counts the top-level windows of a class, owned ones included; child windows are not visited.
// EnumWindows takes a plain function, so the lambda captures nothing and reaches the counter
// through the LPARAM. Returning TRUE keeps the enumeration going to its end. The buffer holds 31
// characters of the class name, so a longer name would never match.
int CountClass(const char16_t* cls) {
  struct Count {
    const char16_t* cls;
    int n = 0;
  } count{cls};
  EnumWindows(
      [](HWND h, LPARAM p) -> BOOL {
        auto* c = reinterpret_cast<Count*>(p);
        WCHAR name[32] = {};
        GetClassNameW(h, name, 32);
        if (CString(name) == c->cls) ++c->n;
        return TRUE;
      },
      LPARAM(&count));
  return count.n;
}

// Needs a login window that exists, so call it only after a start.
CString BoxText(UINT id) { return GetWindowCString(::GetDlgItem(g_pLoginDlg->m_hWnd, int(id))); }

}  // namespace

TEST_F(ControllerTest, FirstStartCreatesTheWindowsAndPostsOneConnect) {
  // "张三" in GBK: the boxes hold it as UTF-16.
  HWND controller = Start(TRUE, 0, "\xD5\xC5\xC8\xFD", "pw1");
  ASSERT_TRUE(controller);
  EXPECT_EQ(CountClass(u"PellantDlg"), 1);
  ASSERT_TRUE(g_pLoginDlg && IsWindow(g_pLoginDlg->m_hWnd));
  EXPECT_FALSE(g_pLoginDlg->IsWindowVisible());
  EXPECT_TRUE(g_pLoginDlg->GetExStyle() & WS_EX_TOPMOST);
  EXPECT_EQ(GetParent(g_pLoginDlg->m_hWnd), owner.m_hWnd);
  // The owner is asked for explicitly here: the controller must be a top-level window owned by the
  // main one, not a child inside it.
  EXPECT_EQ(GetWindow(controller, GW_OWNER), owner.m_hWnd);
  EXPECT_FALSE(IsWindowVisible(controller));
  ASSERT_TRUE(HasWindow(g_pMiniMode.get()));
  EXPECT_FALSE(IsTradeWindowVisible(g_pMiniMode.get()));
  EXPECT_EQ(static_cast<FakeTradeWindow<IDlgMiniMode>*>(g_pMiniMode.get())->templateId_, 630u);
  EXPECT_EQ(BoxText(CLoginDlg::kAccountBox), CString(u"张三"));
  EXPECT_EQ(BoxText(CLoginDlg::kPasswordBox), CString(u"pw1"));
  // The connect request is posted, so it is still in the queue when Start returns. Pumping
  // messages before this line would dispatch it and the count would be 0.
  EXPECT_EQ(TakeQueued(controller, trademsg::kStartConnect), 1);
  EXPECT_EQ(g_pPellantDlg->m_strEnvironment, CString(u"Demo"));
}

TEST_F(ControllerTest, ClientTypeFollowsTheLanguage) {
  // The mapping is not the identity: 0 gives 2, 1 gives 3 and 2 gives 1. The global, the client
  // configuration and GetClientType have to agree. The later rows run on windows that already
  // exist, so the type must be set at each start and not just when the windows are made.
  const struct {
    int language;
    int clientType;
  } rows[] = {{0, 2}, {1, 3}, {2, 1}};
  for (const auto& row : rows) {
    Start(FALSE, row.language);
    EXPECT_EQ(g_nClientType, row.clientType) << row.language;
    EXPECT_EQ(CClientConfig::GetInstance()->GetClientType(), row.clientType) << row.language;
    EXPECT_EQ(GetClientType(), row.clientType) << row.language;
  }
}

TEST_F(ControllerTest, LaterStartsReuseTheWindowsAndResetFirst) {
  RecordingWindow notify;
  std::vector<CString> texts;
  // For wParam 0 and 1 the LPARAM is a CString on the heap that the receiver has to free, which
  // the unique_ptr does. For other values it is left alone, as it need not be a string pointer.
  notify.onMessage = [&](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (msg == trademsg::kLoginNotify && wParam <= 1) {
      std::unique_ptr<CString> text(reinterpret_cast<CString*>(lParam));
      texts.push_back(*text);
    }
    return 0;
  };
  // The notices go to the window and message stored in the current user, so both are set before
  // the first start.
  CCurrentUser::GetInstance()->hWnd = notify.hwnd;
  CCurrentUser::GetInstance()->message = trademsg::kLoginNotify;
  HWND controller = Start(TRUE, 0, "80001", "pw", u"Demo");
  // Takes the first start's connect post out of the queue, so that each later login can be
  // expected to add exactly one.
  TakeQueued(controller, trademsg::kStartConnect);
  int mini = int(panels.made.size());
  for (int login = 2; login <= 3; ++login) {
    // The timer is armed by hand so that the start has something to stop. KillTimer returns FALSE
    // further down only if no such timer is left.
    g_pPellantDlg->SetTimer(trademsg::kTimerReconnect, 1000);
    notify.received.clear();
    texts.clear();
    EXPECT_EQ(Start(TRUE, 0, "80002", "pw2", u"Real"), controller);
    // Taken before the pump, which would otherwise dispatch the connect request and start a real
    // connection attempt.
    EXPECT_EQ(TakeQueued(controller, trademsg::kStartConnect), 1);
    PumpMessages();
    EXPECT_EQ(CountClass(u"PellantDlg"), 1);
    EXPECT_EQ(int(panels.made.size()), mini) << "no second mini window or panel";
    // Progress state 1: one empty progress text.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_TRUE(texts[0].IsEmpty());
    EXPECT_EQ(notify.Of(trademsg::kLoginNotify)[0].wParam, 0u);
    EXPECT_FALSE(g_pPellantDlg->KillTimer(trademsg::kTimerReconnect)) << "timer 203 was stopped";
    EXPECT_EQ(g_pPellantDlg->m_strEnvironment, CString(u"Demo")) << "the first environment stays";
    EXPECT_EQ(BoxText(CLoginDlg::kAccountBox), CString(u"80002"));
  }
  std::string log = Log();
  std::size_t resets = 0;
  // Three starts give two "Reset." entries: the first start has nothing to reset, logins 2 and 3
  // each reset once.
  for (std::size_t at = log.find("Reset."); at != std::string::npos; at = log.find("Reset.", at + 1)) ++resets;
  EXPECT_EQ(resets, 2u);
}

TEST_F(ControllerTest, WithoutTheConnectFlagNothingIsPostedAndTheBoxesStay) {
  HWND controller = Start(FALSE, 0, "80001", "pw");
  EXPECT_EQ(TakeQueued(controller, trademsg::kStartConnect), 0);
  // The account and password were passed to Start, yet without the connect flag they must not
  // reach the boxes. The second start checks the same for a box that already has text.
  EXPECT_TRUE(BoxText(CLoginDlg::kAccountBox).IsEmpty());
  ::SetDlgItemTextW(g_pLoginDlg->m_hWnd, CLoginDlg::kPasswordBox, u"kept");
  Start(FALSE, 0, "80009", "other");
  EXPECT_EQ(TakeQueued(controller, trademsg::kStartConnect), 0);
  EXPECT_EQ(BoxText(CLoginDlg::kPasswordBox), CString(u"kept"));
}

namespace {

// A controller that records its start-up steps and the data-change posts it receives.
class StepController : public CPellantDlg {
 public:
  std::vector<std::string> steps;
  int dataPosts = 0;

 protected:
  // The overrides note the step and then call the base, so the real start-up still runs and later
  // steps find what they need. CheckSummarySwitch is the exception: it is recorded and goes no
  // further.
  void CreateReconnectButton() override {
    steps.push_back("button");
    CPellantDlg::CreateReconnectButton();
  }
  void InitSessionState() override {
    steps.push_back("session state");
    CPellantDlg::InitSessionState();
  }
  void OpenSession() override {
    steps.push_back("open session");
    CPellantDlg::OpenSession();
  }
  void CreateTradeWindows() override {
    steps.push_back("trade windows");
    CPellantDlg::CreateTradeWindows();
  }
  void RegisterForNotices() override {
    // KillTimer serves as a probe: it returns non-zero only if the timer was already running. As
    // the probe also stops the timer, the next line starts it again at 1000 ms.
    steps.push_back(KillTimer(trademsg::kTimerSecond) ? "notices after timer" : "notices");
    SetTimer(trademsg::kTimerSecond, 1000);
    // The style is read at this moment, so the expected list also fixes that the window has become
    // a tool window before it registers for notices.
    if (GetExStyle() & WS_EX_TOOLWINDOW) steps.push_back("tool window");
    CPellantDlg::RegisterForNotices();
  }
  void StartSpeedTest() override {
    steps.push_back("speed test");
    CPellantDlg::StartSpeedTest();
  }
  void CheckSummarySwitch() override { steps.push_back("summary switch"); }
  void InstallRealDemoCallbacks() override {
    steps.push_back("real/demo callbacks");
    CPellantDlg::InstallRealDemoCallbacks();
  }
  // Counts the post and passes it on, so the controller still handles it as usual.
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == trademsg::kDataChanged) ++dataPosts;
    return CPellantDlg::OnWndMsg(msg, wParam, lParam, result);
  }
};

}  // namespace

TEST_F(ControllerTest, InitialisationRunsItsStepsInOrderAndRegistersOnce) {
  // Drops the existing store, so that the start-up below does not work with one left from earlier
  // use.
  CTradeData::TeardownInstance();
  StepController controller;
  ASSERT_TRUE(controller.CreateController());
  EXPECT_EQ(controller.steps, (std::vector<std::string>{"button", "session state", "open session", "trade windows",
                                                        "notices after timer", "tool window", "speed test",
                                                        "summary switch", "real/demo callbacks"}));
  HWND button = ::GetDlgItem(controller.m_hWnd, CPellantDlg::kReconnectButtonId);
  ASSERT_TRUE(button);
  // The button is created with the window but must stay hidden after the start.
  EXPECT_FALSE(IsWindowVisible(button));
  EXPECT_FALSE(controller.GetExStyle() & WS_EX_APPWINDOW);

  CData* hub = CData::GetInstance();
  // Each of the four sources notifies once, and the controller has to receive exactly four posts.
  // A source it had registered with twice would make five, a forgotten one three. The notices are
  // posted, so they are counted after the pump.
  hub->GetMarketData()->NotifyAll(1, 0);
  hub->GetDict()->NotifyAll(2, 0);
  CState::GetInstance()->NotifyAll(3, 0);
  hub->NotifyAll(4, 0);
  PumpMessages();
  EXPECT_EQ(controller.dataPosts, 4);
  std::vector<HWND> logWnds = TradeMessageLog::GetInstance()->Windows();
  EXPECT_EQ(std::count(logWnds.begin(), logWnds.end(), controller.m_hWnd), 1);
  // The window is destroyed while the object is still a StepController. Left to the base
  // destructor, its last messages would no longer reach the overrides.
  controller.DestroyWindow();
}
