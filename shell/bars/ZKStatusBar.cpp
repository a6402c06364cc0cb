#include "shell/bars/ZKStatusBar.h"

#include "controls/ColorManager.h"

namespace {
CZKStatusBar* g_pStatusBar = nullptr;
// The colour manager's status-bar entries: its strip (as the tool bar's) and its text.
constexpr int kZKStatusBarBackgroundEntry = 9;
constexpr int kZKStatusBarTextEntry = 7;
constexpr int kPageNameChars = 260;
}  // namespace

CZKStatusBar* GetZKStatusBar() { return g_pStatusBar; }

CZKStatusBar::CZKStatusBar() {
  g_pStatusBar = this;
  m_clrBackground = CColorManager::GetInstance()->GetColor(kZKStatusBarBackgroundEntry);
  m_clrText = CColorManager::GetInstance()->GetColor(kZKStatusBarTextEntry);
}

CZKStatusBar::~CZKStatusBar() {
  if (g_pStatusBar == this) g_pStatusBar = nullptr;
}

BOOL CZKStatusBar::Init() {
  static const UINT kPanes[] = {0, 4007, 4006, 4030};
  if (!SetIndicators(kPanes, 4)) return FALSE;
  SetPaneInfo(1, 4007, SBPS_NORMAL, 20);
  SetPaneInfo(2, 4006, SBPS_NORMAL, 120);
  SetPaneInfo(3, 4030, SBPS_NORMAL, 132);
  for (int i = 0; i < GetCount(); ++i) SetPaneText(i, u"");
  return TRUE;
}

BOOL CZKStatusBar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_STATUSBAR_PAGE_NAME) {
    const auto* text = reinterpret_cast<const WCHAR*>(wParam);
    CString name;
    for (int i = 0; text && i < kPageNameChars && text[i]; ++i) name += text[i];
    m_strPageName = name;
    SetPaneText(0, m_strPageName);
    if (result) *result = 0;
    return TRUE;
  }
  return CStatusBar::OnWndMsg(msg, wParam, lParam, result);
}
