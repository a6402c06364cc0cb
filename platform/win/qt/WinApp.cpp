#include "platform/win/qt/WinApp.h"

#include "platform/win/qt/CursorService.h"

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(const WCHAR* appName) : m_strAppName(appName ? appName : u"") { g_app = this; }

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) { return CWnd::WalkPreTranslateTree(nullptr, msg); }

HCURSOR CWinApp::LoadStandardCursor(const WCHAR* id) const { return LoadCursorW(nullptr, id); }

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
