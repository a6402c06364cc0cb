/*
 * Holds the application pointer and argument list that the Afx functions share. Constructing a
 * CWinApp publishes it, and ParseCommandLine feeds the stored arguments to a parser.
 */
#include "platform/win/qt/WinApp.h"

#include "platform/win/qt/CursorService.h"

namespace {
CWinApp* g_app = nullptr;
std::vector<CString> g_commandLine;
}

CWinApp::CWinApp(const WCHAR* appName) : m_strAppName(appName ? appName : u"") { g_app = this; }

CWinApp::~CWinApp() {
  // A newer object may have taken the pointer over; ending the older one must leave that in place.
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) { return CWnd::WalkPreTranslateTree(nullptr, msg); }

HCURSOR CWinApp::LoadStandardCursor(const WCHAR* id) const { return LoadCursorW(nullptr, id); }

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }

void AfxSetCommandLine(std::vector<CString> args) { g_commandLine = std::move(args); }
const std::vector<CString>& AfxGetCommandLine() { return g_commandLine; }

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  const std::vector<CString> args = g_commandLine;  // a parser may not change what it walks
  for (std::size_t i = 0; i < args.size(); ++i) {
    const CString& arg = args[i];
    const bool flag = !arg.IsEmpty() && (arg[0] == u'-' || arg[0] == u'/');
    // "/x" arrives as "x" with the flag set, a lone "-" as an empty flag. The text lasts for one
    // pass, so a parser copies what it keeps.
    const CString param = flag ? arg.Mid(1) : arg;
    info.ParseParam(param, flag ? TRUE : FALSE, i + 1 == args.size() ? TRUE : FALSE);
  }
}
