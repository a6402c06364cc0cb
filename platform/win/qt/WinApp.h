// CWinApp: the application object. Its PreTranslateMessage sees every input and posted
// message first (before the window chain) and may swallow it; start-up code sets the main
// window. Exactly one exists at a time; tests make their own.
#pragma once

#include <vector>

#include "platform/win/qt/Wnd.h"

// What the framework makes of the command line. The program's document opens no files, so the
// framework's own parse keeps nothing; a program's own parser derives from it.
class CCommandLineInfo {
 public:
  virtual ~CCommandLineInfo() = default;
  // One argument: `param` without its leading "-" or "/", `flag` set when it had one, `last`
  // set for the final argument.
  virtual void ParseParam(const WCHAR* param, BOOL flag, BOOL last) {}
};

class CWinApp {
 public:
  explicit CWinApp(const WCHAR* appName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Default: the window chain from the message's window up (CWnd::WalkPreTranslateTree).
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL InitInstance() { return TRUE; }
  virtual int ExitInstance() { return 0; }
  // Start-up calls of the design; they do nothing here.
  void EnableControlContainer() {}
  void LoadStdProfileSettings(UINT = 4) {}
  void SetRegistryKey(const WCHAR*) {}
  HCURSOR LoadStandardCursor(const WCHAR* id) const;
  // Hands every argument of the process's command line (AfxSetCommandLine) to `info`, in order.
  void ParseCommandLine(CCommandLineInfo& info);

  CWnd* m_pMainWnd = nullptr;
  CString m_strAppName;
};

// The application object, null when none exists.
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
// The process's arguments after the program name, as main() received them (tests set their own).
void AfxSetCommandLine(std::vector<CString> args);
const std::vector<CString>& AfxGetCommandLine();
