// vrm2: the terminal. The application object comes first (it reads the program folder's client
// settings); then Qt, the start-up, the message loop and the exit, which ends the process.
#include <QApplication>

#include "app/vrm2/DemoRun.h"
#include "shell/app/CorvaneApp.h"

int main(int argc, char** argv) {
  CCorvaneApp app;
  QApplication qt(argc, argv);
  if (!app.InitInstance()) {
    app.ExitInstance();
    return 1;
  }
  if (IsDemoRunRequested()) StartDemoRun(app);
  const int code = QApplication::exec();
  app.ExitInstance();
  return code;
}
