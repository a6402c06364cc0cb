#include "app/vrm2/DemoRun.h"

#include <QTimer>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "controls/DlgMessage.h"
#include "formula/FormulaSet.h"
#include "login/dialogs/DlgLoginSM.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginWindowHolder.h"
#include "marketdata/FormulaRegistry.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/app/CorvaneApp.h"
#include "shell/app/DlgDefaultSetting.h"
#include "shell/view/MainView.h"

namespace {

constexpr UINT kMsgLoginClick = 0x466;

// Whether the page shows what a trader looks at first (the windows that show, each its data).
bool PageFilled() {
  CMainView* view = GetMainView();
  return view && view->PageShowsItsData();
}

// The message box on the screen, when one shows (a notice of the start or the login).
CDlgMessage* ShownMessageBox() {
  CDlgMessage* found = nullptr;
  ::EnumWindows(
      [](HWND h, LPARAM out) -> BOOL {
        auto* box = dynamic_cast<CDlgMessage*>(CWnd::FromHandlePermanent(h));
        if (!box || !box->IsWindowVisible()) return TRUE;
        *reinterpret_cast<CDlgMessage**>(out) = box;
        return FALSE;
      },
      LPARAM(&found));
  return found;
}

std::string Env(const char* name, const char* def) {
  const char* v = std::getenv(name);
  return v && *v ? std::string(v) : std::string(def);
}

// Seconds since this process started, from the kernel's records (the process's start tick and
// the time since boot), so the figure covers the loader and everything before main.
double DemoRunSecondsSinceStart() {
  std::string stat, uptimeText;
  if (!ReadNativeFile("/proc/self/stat", stat) || !ReadNativeFile("/proc/uptime", uptimeText)) return -1;
  std::istringstream uptimeFile(uptimeText);
  double uptime = 0;
  if (stat.empty() || !(uptimeFile >> uptime)) return -1;
  // The command name may hold spaces: the fields after it are counted from its closing bracket;
  // the start time is the 22nd field, the 20th after the bracket.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::istringstream after(stat.substr(close + 1));
  std::string field;
  for (int n = 0; n < 20; ++n) after >> field;
  const double ticks = std::strtod(field.c_str(), nullptr);
  return uptime - ticks / double(::sysconf(_SC_CLK_TCK));
}

// The figures of the start: wall time since the process started and the CPU time of the terminal
// process alone (all its threads; no child process), when the page had its data.
void PrintStartFigures() {
  rusage use{};
  ::getrusage(RUSAGE_SELF, &use);
  const double user = double(use.ru_utime.tv_sec) + double(use.ru_utime.tv_usec) / 1e6;
  const double system = double(use.ru_stime.tv_sec) + double(use.ru_stime.tv_usec) / 1e6;
  std::printf("vrm2: live frame %.2f s after the start; CPU %.2f s (user %.2f, system %.2f); max RSS %ld MB\n",
              DemoRunSecondsSinceStart(), user + system, user, system, long(use.ru_maxrss / 1024));
}

void Finish(CCorvaneApp& app, bool shown, const std::string& reason) {
  if (shown) PrintStartFigures();
  // The indicators the charts can draw: none means the formula file was lost.
  if (shown) {
    const CFormulaRegistry* formulas = GetFormulaSetRegistry();
    std::printf("vrm2: formulas: %d\n", formulas ? formulas->GetFormulaCount() : 0);
  }
  const std::string png = Env("VRM2_DEMO_PNG", (GetProgramFolder().ToUtf8() + "log/demo-run.png").c_str());
  CWnd* target = nullptr;
  if (shown) {
    target = app.m_pMainWnd;
  } else if (LoginWindowHolder* holder = LoginWindowHolder::GetInstance()) {
    target = holder->GetLoginDlg();
  }
  const bool written = target && RenderWindowToPng(target, png);
  if (shown && written && !reason.empty()) {
    std::printf("vrm2: main window: %s (%s)\n", png.c_str(), reason.c_str());
  } else if (shown && written) {
    std::printf("vrm2: main window: %s\n", png.c_str());
  } else if (written) {
    std::printf("vrm2: login window: %s (%s)\n", png.c_str(), reason.c_str());
  } else {
    std::printf("vrm2: no picture written: %s could not be saved%s%s%s\n", png.c_str(), reason.empty() ? "" : " (",
                reason.c_str(), reason.empty() ? "" : ")");
  }
  std::fflush(stdout);
  // Each outcome its own status, so the script can tell them apart (and from a terminal that was
  // already running, which ends with CCorvaneApp::kExitHandedOver).
  app.m_nExitStatus = !written          ? kDemoRunNoPicture
                      : !shown          ? kDemoRunNoMainFrame
                      : !reason.empty() ? kDemoRunPageNotFilled
                                        : 0;
  app.ExitInstance();
}

}  // namespace

bool IsDemoRunRequested() { return !Env("VRM2_DEMO_RUN", "").empty() && Env("VRM2_DEMO_RUN", "0") != "0"; }

void StartDemoRun(CCorvaneApp& app) {
  const CString account = CString::FromUtf8(Env("VRM2_DEMO_ACCOUNT", "80001"));
  const CString password = CString::FromUtf8(Env("VRM2_DEMO_PASSWORD", "demo123"));
  const int timeoutS = std::max(1, std::atoi(Env("VRM2_DEMO_TIMEOUT", "60").c_str()));
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  if (CDlgLogin* login = holder ? holder->GetLoginDlg() : nullptr) {
    // In the language the login window opened in, the folder's: the login stores the language it
    // logs in with, and the next start of the folder would come up in another.
    login->FillAccount(account, password);
    login->PostMessage(kMsgLoginClick, 0, 0);
  }

  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutS);
  auto* watch = new QTimer;
  watch->setInterval(100);
  // Once the main window shows, the picture waits until the page's quote board, chart and tick
  // list have their data: at least ten seconds, and up to the run's time-out (a loaded machine
  // takes longer for both).
  auto shownAt = std::make_shared<std::chrono::steady_clock::time_point>();
  QObject::connect(watch, &QTimer::timeout, [&app, watch, deadline, timeoutS, shownAt] {
    // The login statement: the run agrees, as the user would.
    LoginWindowHolder* statementHolder = LoginWindowHolder::GetInstance();
    if (CDlgLoginSM* statement = statementHolder ? statementHolder->ExistingLoginSMDlg() : nullptr;
        statement && statement->m_hWnd && statement->IsWindowVisible())
      statement->PostMessage(CDlgLoginSM::kMsgAgree, CDlgLoginSM::kButtonId, 0);
    // A message box: the run keeps a picture of it, prints its text and closes it, as a user who
    // read it would (a second box is a second picture).
    static std::set<HWND> answered;  // a box answered stays on the screen until its answer is handled
    if (CDlgMessage* box = ShownMessageBox(); box && answered.insert(box->m_hWnd).second) {
      static int boxes = 0;
      const std::string png = Env("VRM2_DEMO_PNG", (GetProgramFolder().ToUtf8() + "log/demo-run.png").c_str());
      const std::string boxPng = png.substr(0, png.rfind('.')) + "-box" + std::to_string(++boxes) + ".png";
      CString text = box->m_strMessage;
      text.Replace(u"\n", u" / ");
      std::printf("vrm2: message box: %s: %s\n", RenderWindowToPng(box, boxPng) ? boxPng.c_str() : "(no picture)",
                  text.ToUtf8().c_str());
      std::fflush(stdout);
      box->PostMessage(CDlgMessage::WM_FIRST_BUTTON, 0, 0);
      return;
    }
    if (app.m_bMainWindowShown) {
      const auto now = std::chrono::steady_clock::now();
      if (*shownAt == std::chrono::steady_clock::time_point{}) *shownAt = now;
      const bool filled = PageFilled();
      if (!filled && now < std::max(deadline, *shownAt + std::chrono::seconds(10))) return;
      watch->stop();
      Finish(app, true, filled ? "" : "the page's quotes, chart or ticks did not come within the time-out");
    } else if (CDlgDefaultSettingFirst* choice = CDlgDefaultSettingFirst::Showing()) {
      // A new user's first-run appearance choice: the unattended run takes it as offered.
      choice->PostMessage(CDlgDefaultSetting::WM_APPLY_DEFAULT, 0, 0);
    } else if (std::chrono::steady_clock::now() >= deadline) {
      watch->stop();
      Finish(app, false, "the main window was not shown within " + std::to_string(timeoutS) + " s");
    }
  });
  watch->start();
}
