// FrameTestKit: the application kit with the real main frame around a main view and a login
// window that record what the frame asks of them, a speed-test interface that records its calls,
// switches that make a bar fail, and a recording trading side. Tests of the frame, its timers,
// its speed test and its close path build on it.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "AppTestKit.h"
#include "fakes/NullPingbench.h"
#include "platform/pingbench/Pingbench.h"

// One record for the whole run of a test: the fakes below write into it.
struct FrameRecord {
  std::vector<std::string> calls;  // trading side, login window, view, speed test, in order
  std::vector<std::pair<UINT, WPARAM>> frameMessages;  // 0x401 kinds, timer ids, commands the frame got
  std::vector<POINT> stripPoints;                       // TrackToolsStrip
  HWND pingWindow = nullptr;
  UINT pingMessage = 0;
  std::map<int, std::vector<ServerTestResult>> results;  // ServerTest (0, kind) answers these
};

inline FrameRecord*& CurrentFrameRecord() {
  static FrameRecord* record = nullptr;
  return record;
}
inline void Note(const std::string& call) {
  if (CurrentFrameRecord()) CurrentFrameRecord()->calls.push_back(call);
}

class FakePingbench : public NullPingbench {
 public:
  int Init() override {
    Note("ping: Init");
    return 1;
  }
  void Uninit() override { Note("ping: Uninit"); }
  void SetNotifyWindow(HWND wnd, UINT msg) override {
    if (CurrentFrameRecord()) CurrentFrameRecord()->pingWindow = wnd, CurrentFrameRecord()->pingMessage = msg;
  }
  void SetDemo(BOOL demo) override { Note("ping: SetDemo(" + std::to_string(demo) + ")"); }
  void SetTestMode(int mode) override { Note("ping: SetTestMode(" + std::to_string(mode) + ")"); }
  void SetAccountName(const CString& account) override { Note("ping: SetAccountName(" + account.ToUtf8() + ")"); }
  void SetOption(int option) override { Note("ping: SetOption(" + std::to_string(option) + ")"); }
  void ServerTest(BOOL start, int kind, std::vector<ServerTestResult>& results) override {
    Note("ping: ServerTest(" + std::to_string(start) + ", " + std::to_string(kind) + ")");
    results.clear();
    if (!start && CurrentFrameRecord()) results = CurrentFrameRecord()->results[kind];
  }
  void StopTest() override { Note("ping: StopTest"); }
};

class TestFrame : public CMainFrame {
 public:
  bool failStatusCreate = false, failStatusInit = false, failTitle = false, failTool = false;

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if ((msg == WM_USER + 1 || msg == WM_TIMER || msg == WM_COMMAND || msg == WM_NET_BREAK) && CurrentFrameRecord())
      CurrentFrameRecord()->frameMessages.push_back({msg, wParam});
    return CMainFrame::OnWndMsg(msg, wParam, lParam, result);
  }

 protected:
  BOOL CreateStatusBar() override { return !failStatusCreate && CMainFrame::CreateStatusBar(); }
  BOOL InitStatusBar() override { return !failStatusInit && CMainFrame::InitStatusBar(); }
  BOOL CreateTitleBar() override { return !failTitle && CMainFrame::CreateTitleBar(); }
  BOOL CreateToolBar() override { return !failTool && CMainFrame::CreateToolBar(); }
};

class TestView : public CMainView {
 public:
  std::vector<UINT> commands;  // WM_COMMAND ids the view got
  std::vector<UINT> handled;   // ids its command handler was given (OnCmdMsg)
  // The page factory fails for windows of these kinds (plain windows included: kind 0); the
  // first `failCount` such windows fail, -1 all of them.
  std::vector<int> failKinds;
  int failCount = -1;
  std::vector<UINT> takes;  // commands the view handles itself (routing tests)
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return CMainView::OnWndMsg(msg, wParam, lParam, result);
  }
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override {
    handled.push_back(id);
    if (std::find(takes.begin(), takes.end(), id) != takes.end()) return TRUE;
    return CMainView::OnCmdMsg(id, code, extra, handlerInfo);
  }
  BOOL LoadPage(const BlobBytes& blob) override {
    Note("view: LoadPage(" + std::to_string(blob.size()) + " bytes)");
    return CMainView::LoadPage(blob);
  }
  void TrackToolsStrip(POINT screen) override {
    if (CurrentFrameRecord()) CurrentFrameRecord()->stripPoints.push_back(screen);
    CMainView::TrackToolsStrip(screen);
  }
  BOOL DeletePage(const CString& name) override {
    Note("view: DeletePage(" + name.ToUtf8() + ")");
    return CMainView::DeletePage(name);
  }
  BOOL SavePage(const CString& name, int order, int selected, int* size) override {
    Note("view: SavePage(" + name.ToUtf8() + ", " + std::to_string(order) + ", " + std::to_string(selected) + ")");
    return CMainView::SavePage(name, order, selected, size);
  }
  IBusinessWnd* CreateBusinessWnd(const BusinessWndLayoutRecord& record) override {
    const int kind = record.Get(BusinessWndLayoutRecord::kKind);
    const int made = kind == kBusinessKindQuoteBoard || kind == kBusinessKindKLine ? kind : kBusinessKindPlain;
    if (failCount != 0 && std::find(failKinds.begin(), failKinds.end(), made) != failKinds.end()) {
      if (failCount > 0) --failCount;
      return nullptr;
    }
    return CMainView::CreateBusinessWnd(record);
  }
};

// The login window with its login progress recorded (the rest is the real window).
class ProgressLogin : public CDlgLogin {
 public:
  using CDlgLogin::CDlgLogin;
  void OnTypeStates(int code, int extra) override { Note("login: OnTypeStates(" + std::to_string(code) + ")"); }
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == 0x465) Note("login: 0x465(" + std::to_string(wParam) + ", " + std::to_string(lParam) + ")");
    // Neither the stores' notices nor the frame's server list drive this window: a test sees only
    // what the frame asks, and no market connection starts.
    if (msg == WM_USER + 1 || msg == 0x465) {
      if (result) *result = 0;
      return TRUE;
    }
    return CDlgLogin::OnWndMsg(msg, wParam, lParam, result);
  }
  static CDlgLogin* Create(CWnd* parent) {
    auto* dlg = new ProgressLogin(parent);
    if (!dlg->CDialog::Create(kTemplateId, nullptr)) {
      delete dlg;
      return nullptr;
    }
    return dlg;
  }
};

class FrameApp : public TestApp {
 public:
  explicit FrameApp(AppRecord* r) : TestApp(r) {}
  // Applied to the frame before it is created.
  std::function<void(TestFrame&)> configure;
  bool recordLoginProgress = false;

 protected:
  CSingleDocTemplate* CreateDocTemplate() override {
    auto configureFrame = configure;
    return new CSingleDocTemplate(
        CStockDoc::kResourceId, [] { return new CStockDoc; },
        [configureFrame] {
          auto* frame = new TestFrame;
          if (configureFrame) configureFrame(*frame);
          return frame;
        },
        [] { return new TestView; });
  }
  void RegisterLoginWindows() override {
    if (recordLoginProgress) LoginWindowHolder::SetLoginDlgCreator(&ProgressLogin::Create);
    else TestApp::RegisterLoginWindows();
  }
};

// A window that records its messages and stays when asked to close.
class StayingCWnd : public RecordingCWnd {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg != WM_CLOSE) return RecordingCWnd::OnWndMsg(msg, wParam, lParam, result);
    received.push_back(msg);
    if (result) *result = 0;
    return TRUE;
  }
};

// A recording trading side: a controller window, a mini window, a pop-up of the controller.
struct FakeTrade {
  RecordingCWnd controller, mini;
  StayingCWnd popup;
  bool hasController = true;
  int miniMode = 0;
  int linkState = 0;
};

inline FakeTrade*& CurrentFakeTrade() {
  static FakeTrade* trade = nullptr;
  return trade;
}

inline AppTradeSide RecordingTradeSide() {
  AppTradeSide side;
  side.controllerWindow = [] {
    FakeTrade* t = CurrentFakeTrade();
    return t && t->hasController ? t->controller.m_hWnd : HWND(nullptr);
  };
  side.miniModeActive = [] { return CurrentFakeTrade() ? CurrentFakeTrade()->miniMode : 0; };
  side.miniModeWindow = [] { return CurrentFakeTrade() ? CurrentFakeTrade()->mini.m_hWnd : HWND(nullptr); };
  side.showMiniMode = [](int flag) { Note("trade: ShowMiniMode(" + std::to_string(flag) + ")"); };
  side.popupWindow = [] { return CurrentFakeTrade() ? CurrentFakeTrade()->popup.m_hWnd : HWND(nullptr); };
  side.stopTradeSession = [] { Note("trade: StopTradeSession"); };
  side.shutdownTrade = [] { Note("trade: ShutdownTrade"); };
  side.resetController = [] { Note("trade: Reset"); };
  side.setLoginState = [](int session, int state, int code) {
    Note("trade: SetLoginState(" + std::to_string(session) + ", " + std::to_string(state) + ", " +
         std::to_string(code) + ")");
  };
  side.linkState = [] { return CurrentFakeTrade() ? CurrentFakeTrade()->linkState : 0; };
  side.setLinkState = [](int state) { Note("trade: SetLinkState(" + std::to_string(state) + ")"); };
  side.killControllerTimer = [] { Note("trade: KillTimer(203)"); };
  side.pickTradeServers = [] { Note("trade: PickTradeServers"); };
  return side;
}

class FrameTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    CurrentFrameRecord() = &frec;
    trade = std::make_unique<FakeTrade>();  // its windows need the GUI application
    CurrentFakeTrade() = trade.get();
    SetPingbenchFactory([] { return new FakePingbench; });
  }
  void TearDown() override {
    CDialog::SetModalAnswerer(nullptr);
    AppTest::TearDown();
    SetPingbenchFactory(nullptr);
    CurrentFakeTrade() = nullptr;
    trade.reset();
    CurrentFrameRecord() = nullptr;
  }

  // Starts the application with the test frame; the frame, or null when the start failed.
  TestFrame* Start(std::function<void(TestFrame&)> configure = nullptr, bool recordLoginProgress = false) {
    auto* a = new FrameApp(&rec);
    a->configure = std::move(configure);
    a->recordLoginProgress = recordLoginProgress;
    app.reset(a);
    if (!app->InitInstance()) return nullptr;
    SetAppTradeSide(RecordingTradeSide());
    return dynamic_cast<TestFrame*>(app->m_pMainWnd);
  }
  TestView* View(TestFrame* frame) const { return dynamic_cast<TestView*>(frame->GetActiveView()); }
  CDlgLogin* Login() const {
    LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
    return holder ? holder->GetLoginDlg() : nullptr;
  }
  // The calls recorded since the last Take, emptied.
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(frec.calls);
    return out;
  }

  FrameRecord frec;
  std::unique_ptr<FakeTrade> trade;
};
