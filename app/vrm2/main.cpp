// vrm2: the terminal. The application object comes first (it reads the program folder's client
// settings); then Qt, the start-up, the message loop and the exit, which ends the process.
#include <QApplication>

#include <cstdlib>
#include <utility>
#include <vector>

#include "app/vrm2/DemoRun.h"
#include "platform/webview/WebView.h"
#include "platform/win/Process.h"
#include "platform/win/qt/UiProbe.h"
#include "shell/app/CorvaneApp.h"

int main(int argc, char** argv) {
  MakeDescriptorsCloseOnExec();
  CCorvaneApp app;
  // The web engine needs its settings before the application exists; it starts only with the
  // first page that runs scripts.
  InitWebViewBackend();
  QApplication qt(argc, argv);
  // What Qt left of the arguments (it takes its own options out) is the program's command line.
  std::vector<CString> args;
  for (int i = 1; i < argc; ++i) args.push_back(CString::FromUtf8(argv[i]));
  AfxSetCommandLine(std::move(args));
  // A driver outside the program (the real-display tests) asks where the windows are.
  if (const char* probe = std::getenv("VRM2_UI_PROBE"); probe && *probe) CUiProbe::Start(QString::fromLocal8Bit(probe));
  if (!app.InitInstance()) {
    // A start that failed never ends as a success (a second start that handed over keeps its own).
    if (app.m_nExitStatus == 0) app.m_nExitStatus = CCorvaneApp::kExitStartFailed;
    app.ExitInstance();
    return app.m_nExitStatus;
  }
  if (IsDemoRunRequested()) StartDemoRun(app);
  const int code = QApplication::exec();
  app.ExitInstance();
  return code;
}
