// A trading day of the terminal in a few minutes: the real program (offscreen, on the default page
// of a new user) logged in to the demo broker in this process, whose clock runs on in steps of a
// few seconds, each step ticking every product as the demo feed does. The figures are the memory
// the program holds at the start and at the end of each simulated hour: what a day of ticks adds,
// and what it still holds once the day has turned. A store that keeps the quotes of every day it
// saw grows by the same amount each hour; one bounded by the day levels off.
//
// Run: build/bench/bench_day_soak (scripts/bench runs it with the others). VRM2_SOAK_HOURS sets
// the simulated span (default 30: a whole day and the turn of the next), VRM2_SOAK_STEP the seconds
// of one step (default 5), VRM2_SOAK_PACE the milliseconds of wall time the program runs each step
// (default 2; 5000 with 5-second steps is the real pace, for what grows with the wall clock).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchApp.h"
#include "demoserver/BrokerClock.h"
#include "demoserver/BrokerSetup.h"
#include "demoserver/ClientHome.h"
#include "demoserver/DemoServer.h"
#include "demoserver/TradingDay.h"
#include "login/dialogs/DlgLoginSM.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginWindowHolder.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "marketdata/DetailData.h"
#include "marketdata/KLineData.h"
#include "marketdata/UptrendData.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Process.h"
#include "platform/win/qt/Dialog.h"
#include "platform/win/qt/MessageBox.h"
#include "shell/app/CorvaneApp.h"
#include "shell/app/DlgDefaultSetting.h"

namespace {

namespace fs = std::filesystem;

int EnvInt(const char* name, int def) {
  const char* v = std::getenv(name);
  const int n = v && *v ? std::atoi(v) : 0;
  return n > 0 ? n : def;
}

// The heap the program holds (every arena and the large blocks mapped on their own), in MB.
double HeapMb() {
  const struct mallinfo2 m = mallinfo2();
  return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

double RssMb() {
  long pages = 0, resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The program's queue and timers, then the toolkit's events, for `span` of wall time.
void RunFor(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  CMessageQueue& queue = CMessageQueue::Instance();
  do {
    queue.DispatchPending();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  } while (std::chrono::steady_clock::now() < end);
}

template <class F>
bool RunUntil(F&& done, std::chrono::seconds bound) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    RunFor(std::chrono::milliseconds(20));
  }
  return true;
}

// A new program folder laid out from the built one, as scripts/demo lays out its own.
std::string MakeProgramFolder(const demo::BrokerPorts& ports) {
  std::string home = (fs::temp_directory_path() / "vrm2-soak-XXXXXX").string();
  if (!::mkdtemp(home.data())) return std::string();
  const std::string layout =
      "'" VRM2_SOURCE_DIR "/scripts/demo-home' '" VRM2_BUILD_DIR "/bin' '" + home + "' > /dev/null";
  std::string error;
  if (std::system(layout.c_str()) != 0 || !demo::WriteClientHome(home, ports, &error)) return std::string();
  for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_DIRS"}) {
    const std::string folder = home + "/xdg/" + name;
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    ::setenv(name, folder.c_str(), 1);
  }
  ::setenv("VRM2_HOME", home.c_str(), 1);
  return home;
}

// What the terminal's stores hold of the dictionary's codes: ticks, the live K-line kinds' bars
// (1 and 5 minutes, an hour, a day), and how many codes each store keeps.
struct Holdings {
  std::size_t ticks = 0, bars = 0, tickCodes = 0, barCodes = 0, uptrendCodes = 0;
};
Holdings CountHoldings() {
  Holdings h;
  CData* hub = CData::GetInstance();
  h.tickCodes = hub->GetDetailData()->GetCodeCount();
  h.barCodes = hub->GetKLineData()->GetCodeCount();
  h.uptrendCodes = hub->GetUptrendData()->GetCodeCount();
  for (const CodeDictItem& item : hub->GetDict()->CopyEntries()) {
    h.ticks += hub->GetDetailData()->CopyTicks(item.nCodeId).size();
    for (std::uint32_t kind : {35u, 1u, 4u, 5u}) h.bars += hub->GetKLineData()->CopySeries(item.nCodeId, kind).size();
  }
  return h;
}

void BM_TradingDaySoak(benchmark::State& state) {
  const int hours = EnvInt("VRM2_SOAK_HOURS", 30);
  const int step = EnvInt("VRM2_SOAK_STEP", 5);
  const int pace = EnvInt("VRM2_SOAK_PACE", 2);
  // The offscreen screen of the demo's headless run, before the one application is made.
  const std::string screen = (fs::temp_directory_path() / "vrm2-soak-screen.json").string();
  std::ofstream(screen) << R"({ "screens": [ { "name": "soak", "x": 0, "y": 0, "width": 1280, "height": 800,)"
                           R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })";
  ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screen).c_str(), 1);
  benchapp::EnsureApp();

  // The broker's clock starts at the start of a trading day (a Tuesday's, the markets open).
  const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
  std::int64_t day = demo::TradingDayKey(now) - 7;
  while (demo::WeekdayOfDay(day) != 2) --day;
  demo::ManualClock clock(demo::TradingDayStart(day) + 3600);
  demo::BrokerSetup setup;
  setup.seed = 7;
  setup.requestTtl = 0;
  demo::DemoServer server(setup, clock);
  if (!server.Start("127.0.0.1", 0)) return state.SkipWithError("the demo broker did not start");
  const std::string home = MakeProgramFolder({server.TradePort(), server.MessagePort(), server.MarketPort(), server.HttpPort()});
  if (home.empty()) return state.SkipWithError("no program folder (build the programs first)");

  // Whatever the program would ask the user is answered as the default page's user would.
  std::vector<int> exits;
  SetProcessExitService([&](int code) { exits.push_back(code); });
  SetProcessStartService([](const std::string&, const std::vector<std::string>&) { return 4242; });
  SetMessageBoxService([](HWND, const CString&, const CString&, UINT) { return IDOK; });
  CDialog::SetModalAnswerer([](CDialog& dialog) -> INT_PTR { return dynamic_cast<CDlgDefaultSettingFirst*>(&dialog) ? IDCANCEL : IDOK; });
  auto app = std::make_unique<CCorvaneApp>();
  if (!app->InitInstance()) return state.SkipWithError("the terminal did not start");
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  CDlgLogin* login = holder ? holder->GetLoginDlg() : nullptr;
  if (!login) return state.SkipWithError("no login window");
  login->FillAccount(u"80001", u"demo123");
  login->PostMessage(CDlgLogin::kMsgLoginClick, 0, 0);
  const bool up = RunUntil([&] {
    if (CDlgLoginSM* statement = holder->ExistingLoginSMDlg(); statement && statement->m_hWnd && statement->IsWindowVisible())
      statement->PostMessage(CDlgLoginSM::kMsgAgree, CDlgLoginSM::kButtonId, 0);
    return app->m_bMainWindowShown != 0;
  }, std::chrono::seconds(120));
  if (!up) return state.SkipWithError("the main window did not show");
  // The page asks for its history and settles.
  for (int i = 0; i < 20; ++i) {
    clock.Advance(1);
    server.Tick();
    RunFor(std::chrono::milliseconds(100));
  }
  malloc_trim(0);
  const double heapStart = HeapMb(), rssStart = RssMb();
  const Holdings start = CountHoldings();
  std::printf("hour  heap MB   RSS MB   ticks held  bars held  codes (ticks/bars/intraday)\n");
  std::printf("%4d  %7.1f  %7.1f  %10zu  %9zu  %zu/%zu/%zu\n", 0, heapStart, rssStart, start.ticks, start.bars, start.tickCodes,
              start.barCodes, start.uptrendCodes);
  double heapAt24 = heapStart;  // at the end of the first day, or of the span when shorter
  for (auto _ : state) {
    for (int hour = 1; hour <= hours; ++hour) {
      for (int s = 0; s < 3600; s += step) {
        clock.Advance(step);
        server.Tick();
        RunFor(std::chrono::milliseconds(pace));
      }
      RunFor(std::chrono::milliseconds(200));
      malloc_trim(0);
      const Holdings h = CountHoldings();
      const double heap = HeapMb();
      if (hour == std::min(hours, 24)) heapAt24 = heap;
      std::printf("%4d  %7.1f  %7.1f  %10zu  %9zu  %zu/%zu/%zu\n", hour, heap, RssMb(), h.ticks, h.bars, h.tickCodes, h.barCodes,
                  h.uptrendCodes);
      std::fflush(stdout);
    }
  }
  const double heapEnd = HeapMb();
  state.counters["heap_start_MB"] = heapStart;
  state.counters["heap_day_MB"] = heapAt24 - heapStart;
  state.counters["heap_end_MB"] = heapEnd;
  state.counters["MB_per_hour"] = (heapEnd - heapStart) / hours;
  state.counters["rss_end_MB"] = RssMb();
  app->ExitInstance();
  app.reset();
  server.Stop();
  std::error_code ignored;
  fs::remove_all(home, ignored);
}
BENCHMARK(BM_TradingDaySoak)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
