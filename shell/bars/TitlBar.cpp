#include "shell/bars/TitlBar.h"

#include "controls/ColorManager.h"
#include "shell/frame/MenuBar.h"

namespace {
// The colour manager's entries of the title bar's background and of its menu texts.
constexpr int kTitlBarBackgroundEntry = 6;
constexpr int kMenuTextEntry = 10;
}  // namespace

CTitlBar::CTitlBar() { m_nDefaultHeight = kHeight; }

CTitlBar::~CTitlBar() = default;

BOOL CTitlBar::Create(CWnd* parent) {
  if (!CreateEx(parent, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | WS_CLIPCHILDREN, AFX_IDW_TOOLBAR))
    return FALSE;
  m_nDefaultHeight = kHeight;
  return TRUE;
}

void CTitlBar::SetMenuBar(CMenuBar* bar) {
  m_pMenuBar = bar;
  RecalcLayout();
}

void CTitlBar::RecalcLayout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  m_rcLogo.SetRect(client.left, client.top, client.left + kLogoWidth, client.bottom);
  const int menuWidth = m_pMenuBar ? m_pMenuBar->GetTotalWidth() + 2 : 0;
  m_rcMenu.SetRect(client.left + kLogoWidth, client.top, client.left + kLogoWidth + menuWidth, client.bottom);
  if (m_pMenuBar && m_pMenuBar->m_hWnd) {
    CRect rc = m_rcMenu;
    rc.InflateRect(1, 1);
    const COLORREF background = CColorManager::GetInstance()->GetColor(kTitlBarBackgroundEntry);
    m_pMenuBar->m_clrBackground = background;
    m_pMenuBar->m_clrText = CColorManager::GetInstance()->GetColor(kMenuTextEntry);
    m_pMenuBar->MoveWindow(&rc);
    m_pMenuBar->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
}

BOOL CTitlBar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  BOOL handled = CToolBar::OnWndMsg(msg, wParam, lParam, result);
  if (msg == WM_SIZE) RecalcLayout();
  return handled;
}

void CTitlBar::OnPaintBar(CDC* dc, const CRect& client) {
  // Only a bar that sits in its frame paints.
  if (!GetParent()) return;
  dc->FillSolidRect(&client, CColorManager::GetInstance()->GetColor(kTitlBarBackgroundEntry));
}
