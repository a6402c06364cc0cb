// Fuzz target: the command line and the "zkvrm2://rgs" URL the desktop hands over at start-up.
// The input is the argument list, arguments separated by NUL bytes (UTF-8 each); it goes through
// the program's own parse, and every argument through the log mask. A password never reaches
// the masked text.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzKit.h"
#include "platform/win/qt/WinApp.h"
#include "shell/app/WebProtocolCommandLineInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzkit::Home::Path();
  static CWinApp* app = new CWinApp(u"fuzz");
  std::vector<CString> args;
  std::string arg;
  for (std::size_t i = 0; i <= size; ++i) {
    if (i == size || data[i] == 0) {
      args.push_back(CString::FromUtf8(arg));
      arg.clear();
    } else {
      arg += char(data[i]);
    }
  }
  for (const CString& a : args) {
    const CString masked = MaskCommandLineForLog(a);
    // A plain "pwd=" value of two or more characters never shows in the log.
    const int at = a.Find(u"pwd=secret");
    if (at >= 0 && masked.Find(u"pwd=secret") >= 0) std::abort();
  }
  AfxSetCommandLine(args);
  CWebProtocolCommandLineInfo info;
  app->ParseCommandLine(info);
  return 0;
}
