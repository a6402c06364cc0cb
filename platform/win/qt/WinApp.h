// CWinApp: the application object. Its PreTranslateMessage sees every input and posted
// message first (before the window chain) and may swallow it; start-up code sets the main
// window. Exactly one exists at a time; tests make their own.
#pragma once

#include "platform/win/qt/Wnd.h"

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

  CWnd* m_pMainWnd = nullptr;
  CString m_strAppName;
};

// The application object, null when none exists.
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
