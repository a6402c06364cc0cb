#include "shell/bars/ZKToolBar.h"

#include "controls/ColorManager.h"

namespace {
CZKToolBar* g_pToolBar = nullptr;
constexpr int kBackgroundEntry = 9;  // the colour manager's tool-bar background
constexpr int kHeight = 27;
}  // namespace

CZKToolBar* GetZKToolBar() { return g_pToolBar; }

CZKToolBar::CZKToolBar() { g_pToolBar = this; }

CZKToolBar::~CZKToolBar() {
  if (g_pToolBar == this) g_pToolBar = nullptr;
}

BOOL CZKToolBar::Create(CWnd* parent) {
  m_clrBackground = CColorManager::GetInstance()->GetColor(kBackgroundEntry);
  if (!CreateEx(parent, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, AFX_IDW_TOOLBAR))
    return FALSE;
  m_nDefaultHeight = kHeight;
  return TRUE;
}
