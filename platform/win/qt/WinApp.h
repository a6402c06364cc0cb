// CWinApp: the application object. Its PreTranslateMessage sees every input and posted
// message first (before the window chain) and may swallow it; start-up code sets the main
// window. Exactly one exists at a time; tests make their own.
#pragma once

#include <vector>

#include "platform/win/qt/Wnd.h"

// The command line's receiver: the framework passes each argument after the program name to
// ParseParam, a leading "-" or "/" stripped and `flag` set for it, `last` set for the final one.
class CCommandLineInfo {
 public:
  virtual ~CCommandLineInfo() = default;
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
  // Hands the process's arguments (the Qt application's, less the program name) to `info`.
  void ParseCommandLine(CCommandLineInfo& info);

  CWnd* m_pMainWnd = nullptr;
  CString m_strAppName;
};

// Hands `args` (without the program name) to `info` one by one, as ParseCommandLine does.
void ParseCommandLineArgs(CCommandLineInfo& info, const std::vector<CString>& args);

// The application object, null when none exists.
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
