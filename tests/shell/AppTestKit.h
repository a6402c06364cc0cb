// AppTestKit: a temporary program folder with the shipped settings, a pinned clock and time
// zone, and an application object whose frame, view and login window record what start-up and
// ShowMainWindow do to them. Exit is recorded instead of ending the test program.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/TradeStarter.h"
#include "core/TradingAccount.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginSeams.h"
#include "login/window/LoginWindowHolder.h"
#include "platform/faultcast/Faultcast.h"
#include "platform/win/Clock.h"
#include "platform/win/Process.h"
#include "platform/win/qt/MessageBox.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/app/CorvaneApp.h"
#include "shell/app/StockDoc.h"
#include "shell/frame/MainFrame.h"
#include "shell/view/MainView.h"
#include "support/GuiApp.h"
#include "support/MessageLoop.h"
#include "trading/ShellSeam.h"
#include "support/TempHome.h"

// A window that records the numbers of the messages it receives.
class RecordingCWnd : public CWnd {
 public:
  RecordingCWnd() { CreateEx(0, nullptr, u"", WS_POPUP, RECT{0, 0, 20, 20}, nullptr, 0); }
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    received.push_back(msg);
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<UINT> received;
};

struct AppRecord {
  std::vector<std::string> trace;
  std::vector<CString> reLogins;
  std::vector<CString> boxes;
  std::vector<int> exits;
  std::vector<std::string> faultcast;
  std::vector<std::pair<WPARAM, LPARAM>> activations;  // 0x5BC on the frame
  RecordingCWnd* activeWnd = nullptr;
  int activeKind = 0;
};

class RecordingFrame : public CMainFrame {
 public:
  explicit RecordingFrame(AppRecord* r, bool fail) : r_(r), fail_(fail) {}
  void ShowReLoginDlg(const CString& text) override { r_->reLogins.push_back(text); }
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_ACTIVE_SHOW) r_->activations.emplace_back(wParam, lParam);
    return CMainFrame::OnWndMsg(msg, wParam, lParam, result);
  }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override { return fail_ ? -1 : CMainFrame::OnCreate(cs); }

 private:
  AppRecord* r_;
  bool fail_;
};

class RecordingView : public CMainView {
 public:
  explicit RecordingView(AppRecord* r) : r_(r) {}
  void LoadStartPage() override { r_->trace.push_back("view: LoadStartPage"); }
  void RecalcPaneLayout() override { r_->trace.push_back("view: RecalcPaneLayout"); }
  CWnd* GetActiveBusinessWnd(int* kind) const override {
    *kind = r_->activeKind;
    return r_->activeWnd;
  }

 private:
  AppRecord* r_;
};

class TestApp : public CCorvaneApp {
 public:
  explicit TestApp(AppRecord* r) : r_(r) {}
  bool noTemplate = false;
  bool failFrame = false;
  bool noLoginWindow = false;
  // Runs right before the warm-up (when the template is made).
  std::function<void()> beforeWarmUp;

 protected:
  CSingleDocTemplate* CreateDocTemplate() override {
    if (beforeWarmUp) beforeWarmUp();
    if (noTemplate) return nullptr;
    AppRecord* r = r_;
    bool fail = failFrame;
    return new CSingleDocTemplate(
        CStockDoc::kResourceId, [] { return new CStockDoc; }, [r, fail] { return new RecordingFrame(r, fail); },
        [r] { return new RecordingView(r); });
  }
  void RegisterLoginWindows() override {
    if (noLoginWindow) LoginWindowHolder::SetLoginDlgCreator(nullptr);
    else CCorvaneApp::RegisterLoginWindows();
  }

 private:
  AppRecord* r_;
};

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    ::setenv("TZ", "CST-8", 1);  // Beijing time
    ::tzset();
    vclock::SetTestClock(1709600822045LL);  // 2024-03-05 09:07:02.045 in Beijing
    for (const char* dir : {"config", "lang"})
      std::filesystem::copy(std::string(VRM2_SOURCE_DIR) + "/resources/" + dir, home.Path(dir),
                            std::filesystem::copy_options::recursive);
    SetAppTrace([this](const std::string& call) { rec.trace.push_back(call); });
    SetMessageBoxService([this](HWND, const CString& text, const CString&, UINT) {
      rec.boxes.push_back(text);
      return IDOK;
    });
    SetProcessExitService([this](int code) { rec.exits.push_back(code); });
    Faultcast::SetCallRecorder([this](const std::string& call) { rec.faultcast.push_back(call); });
  }

  void TearDown() override {
    // The workers the test started (the login window's start-up report and version query among
    // them) end first: one still inside libcurl when the test program exits dies in the crypto
    // library's exit handlers, and one reading the stores would race their deletion below.
    // The exit's own report (a quit event) may start one more.
    const auto waitForWorkers = [] {
      EXPECT_TRUE(PumpUntil([] { return vthread::RunningWorkers() == 0; })) << "a worker is still running";
    };
    waitForWorkers();
    if (app && app->m_pMainWnd && IsWindow(app->m_pMainWnd->m_hWnd)) app->m_pMainWnd->DestroyWindow();
    LoginWindowHolder::ReviveForTests();
    Exit();
    waitForWorkers();
    app.reset();
    delete rec.activeWnd;
    SetAppTradeSide({});
    SetTradeShellServices(nullptr);
    SetTradeStarter(nullptr);
    SetLoginAccountGetter(nullptr);
    SetLoginFrame(nullptr);
    SetLoginTrading(nullptr);
    SetAppTrace(nullptr);
    SetMessageBoxService(nullptr);
    SetProcessExitService(nullptr);
    Faultcast::SetCallRecorder(nullptr);
    LoginWindowHolder::SetLoginDlgCreator(nullptr);
    vclock::UseRealClock();
    ::unsetenv("TZ");
    ::tzset();
  }

  TestApp& MakeApp() {
    app = std::make_unique<TestApp>(&rec);
    return *app;
  }

  // Ends the run as the program would (the singletons go), once.
  void Exit() {
    if (app && !exited) app->ExitInstance();
    exited = true;
  }

  // The texts of today's log lines, without their prefix.
  std::vector<std::string> LogTexts() const {
    std::vector<std::string> out;
    std::istringstream in(home.Read("log/2024-3-5.txt"));
    static const std::regex prefix(R"(^\[\d+\] \[[^\]]*\] \[[^\]]*\] (.*)$)");
    std::smatch m;
    for (std::string line; std::getline(in, line);)
      if (std::regex_match(line, m, prefix)) out.push_back(m[1]);
    return out;
  }

  TempHome home;
  AppRecord rec;
  std::unique_ptr<TestApp> app;
  bool exited = false;
};
