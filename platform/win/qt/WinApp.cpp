#include "platform/win/qt/WinApp.h"

#include "platform/win/qt/CursorService.h"

#include <QCoreApplication>
#include <QStringList>

namespace {
CWinApp* g_app = nullptr;
}

CWinApp::CWinApp(const WCHAR* appName) : m_strAppName(appName ? appName : u"") { g_app = this; }

CWinApp::~CWinApp() {
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) { return CWnd::WalkPreTranslateTree(nullptr, msg); }

HCURSOR CWinApp::LoadStandardCursor(const WCHAR* id) const { return LoadCursorW(nullptr, id); }

void ParseCommandLineArgs(CCommandLineInfo& info, const std::vector<CString>& args) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    CString arg = args[i];
    const bool flag = !arg.IsEmpty() && (arg[0] == u'-' || arg[0] == u'/');
    if (flag) arg = arg.Mid(1);
    info.ParseParam(arg.GetString(), flag ? TRUE : FALSE, i + 1 == args.size() ? TRUE : FALSE);
  }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  std::vector<CString> args;
  if (QCoreApplication::instance()) {
    const QStringList all = QCoreApplication::arguments();
    for (qsizetype i = 1; i < all.size(); ++i) args.push_back(CString::FromUtf8(all[i].toStdString()));
  }
  ParseCommandLineArgs(info, args);
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
