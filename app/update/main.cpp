// update: the updater. All of its work happens inside the start-up of one stage; the process then
// ends (it sets no exit code of its own).
#include <curl/curl.h>

#include <QApplication>

#include <utility>
#include <vector>

#include "platform/win/Process.h"
#include "updater/UpdateApp.h"

int main(int argc, char** argv) {
  MakeDescriptorsCloseOnExec();
  // Once per process, before any thread exists: the package download uses libcurl.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  QApplication qt(argc, argv);
  std::vector<CString> args;
  for (int i = 1; i < argc; ++i) args.push_back(CString::FromUtf8(argv[i]));
  AfxSetCommandLine(std::move(args));
  {
    CUpdateApp app;
    app.InitInstance();
    app.ExitInstance();
  }
  curl_global_cleanup();
  return 0;
}
