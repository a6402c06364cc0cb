#include "E2eHarness.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/Log.h"
#include "demoserver/Broker.h"
#include "demoserver/Catalogue.h"
#include "platform/panelix/RivenalWnd.h"
#include "fakes/RecordingSessionHandler.h"
#include "login/window/LoginWindowHolder.h"
#include "support/DesktopFakes.h"
#include "support/WaitBudget.h"
#include "support/WndTestKit.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/Process.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/MessageBox.h"
#include "platform/win/qt/WndHarness.h"
#include "platform/netmoor/AckCmds.h"
#include "platform/netmoor/ZkConSession.h"
#include "platform/wire/SessionCommands.h"
#include "shell/app/DlgDefaultSetting.h"
#include "trading/TradeData.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"

namespace e2e {

namespace fs = std::filesystem;

namespace {

// The offscreen screen of the run: 1280 x 800, as the demo's headless run has it. Set before the
// one QApplication of the process is made.
void UseDemoScreen() {
  if (QCoreApplication::instance()) return;
  // One file for every run of this user: the programs a scenario starts inherit the setting and
  // read the file as they start, so it must outlive this process; written whole, then renamed.
  const fs::path file = fs::temp_directory_path() / ("vrm2-e2e-screen-1280x800-" + std::to_string(::getuid()) + ".json");
  if (!fs::exists(file)) {
    const fs::path part = file.string() + "." + std::to_string(::getpid());
    std::ofstream(part) << R"({ "screens": [ { "name": "e2e", "x": 0, "y": 0, "width": 1280, "height": 800,)"
                           R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })";
    std::error_code ignored;
    fs::rename(part, file, ignored);
    fs::remove(part, ignored);
  }
  ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + file.string()).c_str(), 1);
  EnsureGuiApp();
}

std::string MakeTempFolder() { return MakeTestFolder("vrm2-e2e-"); }

}  // namespace

std::string BuiltProgramFolder() { return std::string(VRM2_BUILD_DIR) + "/bin"; }

std::string TestOutputFolder() { return std::string(VRM2_BUILD_DIR) + "/test-output"; }

// ---------------------------------------------------------------- the broker

namespace {
// The broker's clock starts now; VRM2_E2E_BROKER_START (UTC seconds) puts it elsewhere, so a
// scenario that fails at one time of day can be run again at that time.
std::int64_t BrokerStartSeconds() {
  if (const char* at = std::getenv("VRM2_E2E_BROKER_START"); at && *at) return std::strtoll(at, nullptr, 10);
  return vclock::NowUtcMs() / 1000;
}
}  // namespace

DemoBrokerRun::DemoBrokerRun(const BrokerOptions& options)
    : clock_(options.start != 0 ? options.start : BrokerStartSeconds()) {
  demo::BrokerSetup setup;
  setup.seed = 7;
  setup.orderDelay = options.orderDelay;
  // Scenarios move this clock by hand, often far faster than the terminal's own: a request stamped
  // by the terminal would read as minutes old.
  setup.requestTtl = 0;
  if (options.fixedPrices) {
    prices_ = std::make_unique<demo::FixedPriceSource>();
    server_ = std::make_unique<demo::DemoServer>(setup, clock_, *prices_);
  } else {
    server_ = std::make_unique<demo::DemoServer>(setup, clock_);
  }
  started_ = server_->Start("127.0.0.1", 0);
  // The fixed prices start where the walk the market server publishes stands.
  if (prices_) FixPricesAtTheWalk();
}

void DemoBrokerRun::FixPricesAtTheWalk() {
  if (!prices_) return;
  server_->Tick();
  server_->WithBroker([this](demo::Broker& b) {
    for (const demo::CatalogueProduct& p : demo::CatalogueProducts()) {
      demo::BrokerQuote quote;
      if (b.Walk().GetQuote(p.source, &quote)) prices_->SetQuote(p.source, quote.bid, quote.ask);
    }
    return 0;
  });
}

DemoBrokerRun::~DemoBrokerRun() { server_->Stop(); }

demo::BrokerPorts DemoBrokerRun::Ports() const {
  return {server_->TradePort(), server_->MessagePort(), server_->MarketPort(), server_->HttpPort()};
}

void DemoBrokerRun::Advance(int seconds) {
  clock_.Advance(seconds);
  server_->Tick();
  ticked_ = std::chrono::steady_clock::now();
}

void DemoBrokerRun::TickAgain() {
  if (std::chrono::steady_clock::now() - ticked_ < std::chrono::milliseconds(200)) return;
  Advance(0);
}

// ---------------------------------------------------------------- the terminal

TerminalRun::TerminalRun(DemoBrokerRun& broker, int logLevel, const std::string& home)
    : home_(home.empty() ? MakeTempFolder() : home) {
  const std::string layout = "'" VRM2_SOURCE_DIR "/scripts/demo-home' '" + BuiltProgramFolder() + "' '" + home_ + "'";
  EXPECT_EQ(std::system(layout.c_str()), 0) << layout;
  std::string error;
  EXPECT_TRUE(demo::WriteClientHome(home_, broker.Ports(), &error)) << error;
  for (const char* env : {"demo", "real"}) {
    const CString file = CString::FromUtf8(home_ + "/config/" + env + "/candlefetch.ini");
    WritePrivateProfileStringW(u"log", u"client_loglevel", CString::FromUtf8(std::to_string(logLevel)), file);
  }
  ::setenv("VRM2_HOME", home_.c_str(), 1);
  // The desktop entries and the single-instance socket stay inside the run's folder.
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS"}) {
    const std::string folder = home_ + "/xdg/" + name;
    std::filesystem::create_directories(folder);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    ::setenv(name, folder.c_str(), 1);
  }
  desktopfakes::WriteAll(home_ + "/programs");
  const char* path = std::getenv("PATH");
  path_ = path ? path : "";
  ::setenv("PATH", (home_ + "/programs" + (path_.empty() ? "" : ":" + path_)).c_str(), 1);
}

TerminalRun::~TerminalRun() {
  if (started_ && app_) app_->ExitInstance();
  app_.reset();
  CDialog::SetModalAnswerer(nullptr);
  SetMessageBoxService(nullptr);
  SetProcessExitService(nullptr);
  SetProcessStartService(nullptr);
  ::unsetenv("VRM2_HOME");
  ::setenv("PATH", path_.c_str(), 1);
  std::error_code ignored;
  if (!home_.empty() && !keepHome_ && !::testing::Test::HasFailure()) fs::remove_all(home_, ignored);
}

bool TerminalRun::Start() {
  UseDemoScreen();
  // The program's exit is recorded rather than ending the test; boxes and modal dialogs are
  // answered (a scenario that meets one sees it in its log). On the login road a new user's
  // appearance choice is left without a choice, so the scenarios start on the default page (a
  // confirmed choice would lay the page out anew); the choice's own scenario answers it itself.
  SetProcessExitService([this](int code) { exits_.push_back(code); });
  SetProcessStartService([this](const std::string& program, const std::vector<std::string>& args) {
    std::vector<std::string> start{program};
    start.insert(start.end(), args.begin(), args.end());
    starts_.push_back(start);
    return 4242;
  });
  SetMessageBoxService([](HWND, const CString& text, const CString&, UINT) {
    WriteLog(1, u"e2e: message box answered: %s", text);
    return IDOK;
  });
  CDialog::SetModalAnswerer([](CDialog& dialog) -> INT_PTR {
    CString caption;
    dialog.GetWindowText(caption);
    WriteLog(1, u"e2e: modal dialog answered: %s", caption);
    return dynamic_cast<CDlgDefaultSettingFirst*>(&dialog) ? IDCANCEL : IDOK;
  });
  // A scenario after another in the same process (a direct run of the program) starts afresh.
  LoginWindowHolder::ReviveForTests();
  quitsAtStart_ = CMessageQueue::Instance().QuitsDispatched();
  app_ = std::make_unique<CCorvaneApp>();
  started_ = app_->InitInstance() != FALSE;
  frameHwnd_ = app_->m_pMainWnd ? app_->m_pMainWnd->m_hWnd : nullptr;
  return started_;
}

CMainFrame* TerminalRun::Frame() const { return app_ ? dynamic_cast<CMainFrame*>(app_->m_pMainWnd) : nullptr; }

CDlgLogin* TerminalRun::Login() const {
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  return holder ? holder->GetLoginDlg() : nullptr;
}

void TerminalRun::TypeAndClickLogin(const CString& account, const CString& password) {
  CDlgLogin* login = Login();
  ASSERT_NE(login, nullptr);
  login->m_comboAccount.SetWindowText(account);
  login->m_editPassword.SetWindowText(password);
  login->PostMessage(CDlgLogin::kMsgLoginClick, 0, 0);
}

void TerminalRun::ClickGuestLink() {
  CDlgLogin* login = Login();
  ASSERT_NE(login, nullptr);
  const RECT& spot = login->m_rcHot[CDlgLogin::kSpotGuest];
  const LPARAM at = MAKELPARAM((spot.left + spot.right) / 2, (spot.top + spot.bottom) / 2);
  login->PostMessage(WM_MOUSEMOVE, 0, at);
  login->PostMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  login->PostMessage(WM_LBUTTONUP, 0, at);
}

bool TerminalRun::RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + testwait::Budget(bound);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return done();
    // The program's queue and timers, then Qt's own events; waits for work up to 20 ms.
    CMessageQueue& queue = CMessageQueue::Instance();
    // The quit may be taken here or by the Qt side's batch inside processEvents below, which only
    // ends Qt's loop: the queue's count of quits sees it either way.
    queue.DispatchPending();
    if (queue.QuitsDispatched() != quitsAtStart_ && frameHwnd_ && !::IsWindow(frameHwnd_)) {
      quitPosted_ = true;
      // The program's message loop ends on the quit its frame's final close posted, and the
      // application exits, unless it already ended its process itself. (A quit left over from an
      // earlier run finds this run's frame alive.)
      if (started_ && app_ && exits_.empty()) {
        started_ = false;
        app_->ExitInstance();
      }
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!queue.HasPendingWork()) {
      const std::int64_t timer = queue.MsUntilNextTimer();
      queue.WaitForWork(DWORD(timer < 0 || timer > 20 ? 20 : timer));
    }
  }
}

void TerminalRun::RunFor(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  RunUntil([end] { return std::chrono::steady_clock::now() >= end; }, span + 1s);
}

std::vector<std::string> TerminalRun::LogTexts() const {
  std::vector<std::string> out;
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(home_ + "/log"))
    if (entry.path().extension() == ".txt") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  static const std::regex prefix(R"(^\[\d+\] \[[^\]]*\] \[[^\]]*\] (.*)$)");
  for (const fs::path& file : files) {
    std::ifstream in(file);
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (std::regex_match(line, m, prefix)) out.push_back(m[1]);
    }
  }
  return out;
}

std::string TerminalRun::RenderPng(CWnd* wnd, const std::string& name) const {
  const std::string path = TestOutputFolder() + "/" + name;
  return RenderWindowToPng(wnd, path) ? path : std::string();
}

// ---------------------------------------------------------------- broker positions

bool TerminalHasBrokerGold(DemoBrokerRun& broker) {
  const demo::BrokerQuote quote = broker.Server().WithBroker([](demo::Broker& b) {
    demo::BrokerQuote q;
    if (const VRM2_DATA_SYMBOL* gold = b.Book().FindSymbolByName(u"XAUUSD")) b.Book().Quote(*gold, &q);
    return q;
  });
  const ProductEntry* gold = CTradeData::GetInstance()->FindProduct("XAUUSD");
  return gold && quote.bid > 0 && CRivenalWnd::FormatPrice(gold->sellPrice, 2) == CRivenalWnd::FormatPrice(quote.bid, 2) &&
         CRivenalWnd::FormatPrice(gold->buyPrice, 2) == CRivenalWnd::FormatPrice(quote.ask, 2);
}

_st_Data2_Pos OpenGoldPosition(DemoBrokerRun& broker) {
  RecordingSessionHandler handler;
  CTradeData store;
  std::unique_ptr<CZkConSession> session(CZkConSession::Open(&handler));
  session->SetTradeData(&store);
  session->Connect(0, u"127.0.0.1", broker.Ports().trade, 0, CString(), 0, CString(), CString());
  EXPECT_TRUE(handler.WaitFor("slot0 s0"));
  VRM2_USERLOGIN login;
  login.loginName = u"80001";
  login.password = u"demo123";
  login.option = 1;
  login.companyId = 1;
  session->Login2(login);
  EXPECT_TRUE(handler.WaitFor("slot7 s0"));
  VRM2_DATA_ORDER order;
  order.accountId = 80001;
  order.direction = 1;
  order.type = 1;
  order.status = 1;
  order.symbol = u"XAUUSD";
  order.volume = 0.10;
  order.validity = 1;
  order.requestId = 7;
  session->PendOrder(0, order);
  _st_Data2_Pos position;
  // The order, the deal, the position and the account come back; the position is the one kept.
  for (int popped = 0; popped < 8 && position.PositionId == 0; ++popped) {
    if (!handler.WaitFor("slot6", popped + 1)) break;
    std::unique_ptr<vrm2::CAckCmdBase> answer(store.PopCommand());
    if (answer && answer->GetCmd() == wire::CMD_POSITION_ADD)
      static_cast<vrm2::CPosAddAckCmd*>(answer.get())->GetPosInfo(position);
  }
  session->LogOut2(80001, 1);
  session->Close();
  return position;
}

// ---------------------------------------------------------------- scenarios

void E2eTest::SetUp() {
  vclock::UseRealClock();  // a real network run: the terminal keeps the wall clock
  broker_ = std::make_unique<DemoBrokerRun>(brokerOptions);
  ASSERT_TRUE(broker_->Started());
}

void E2eTest::TearDown() {
  terminal_.reset();  // the terminal goes before the broker it is connected to
  broker_.reset();
}

void E2eTest::StartTerminal(const std::string& home) {
  terminal_ = std::make_unique<TerminalRun>(*broker_, logLevel, home);
  ASSERT_TRUE(terminal_->Start());
  ASSERT_NE(terminal_->Frame(), nullptr);
  ASSERT_NE(terminal_->Login(), nullptr);
  EXPECT_TRUE(terminal_->Login()->IsWindowVisible());
  EXPECT_FALSE(terminal_->Frame()->IsWindowVisible());
}

void E2eTest::RestartTerminal() {
  ASSERT_NE(terminal_, nullptr);
  const std::string home = terminal_->Home();
  terminal_->KeepHome();
  terminal_.reset();
  StartTerminal(home);
}

bool E2eTest::FrameUp() const {
  CMainFrame* frame = terminal_->Frame();
  CDlgLogin* login = terminal_->Login();
  return frame && frame->IsWindowVisible() && login && !login->IsWindowVisible() && login->m_nBusy == 0;
}

CDlgLoginSM* TerminalRun::ShownStatement() const {
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  CDlgLoginSM* statement = holder ? holder->ExistingLoginSMDlg() : nullptr;
  return statement && statement->m_hWnd && statement->IsWindowVisible() ? statement : nullptr;
}

void TerminalRun::ClickAgree() {
  CDlgLoginSM* statement = ShownStatement();
  if (!statement || !statement->m_btnAgree.m_hWnd) return;
  CRect rc;
  statement->m_btnAgree.GetClientRect(&rc);
  input::Click(statement->m_btnAgree.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
}

bool E2eTest::LogIn(const CString& account, const CString& password) {
  terminal_->TypeAndClickLogin(account, password);
  return ReachFrame();
}

bool E2eTest::ReachFrame() {
  // The login statement shows first unless the user declined it: the user agrees.
  bool agreed = false;
  return terminal_->RunUntil([&] {
    if (!agreed && terminal_->ShownStatement()) {
      agreed = true;
      terminal_->ClickAgree();
    }
    return FrameUp();
  });
}

}  // namespace e2e
