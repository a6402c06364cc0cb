/*
 * Lays out the top bar's three parts and turns presses on its logo into caption and system-menu
 * actions. RecalcLayout computes the rectangles that both child placement and hit testing use; it
 * runs after creation, on resizing, when a menu bar is set and when that bar's width changes.
 * Presses are caught in PreTranslateMessage, and a choice from the pop-up system menu returns as
 * WM_COMMAND and is passed on to the frame.
 */
#include "shell/bars/TitlBar.h"

#include "core/LangPublic.h"
#include "controls/ColorManager.h"
#include "shell/frame/MenuBar.h"

namespace {
// The colour manager's entries of the title bar's background and of its menu texts.
constexpr int kTitlBarBackgroundEntry = 6;
constexpr int kMenuTextEntry = 10;
constexpr UINT kTitlBarLogoId = 2;
}  // namespace

CTitlBar::CTitlBar() { m_nDefaultHeight = kHeight; }

CTitlBar::~CTitlBar() = default;

BOOL CTitlBar::Create(CWnd* parent) {
  if (!CreateEx(parent, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_TOP | WS_CLIPCHILDREN, AFX_IDW_TOOLBAR))
    return FALSE;
  m_nDefaultHeight = kHeight;
  // Created with an empty rectangle like the top logo bar; RecalcLayout below gives both their
  // places. A failure here does not fail Create.
  m_wndTitleLogo.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP,
                          CRect(), this, kTitlBarLogoId);
  if (!m_wndTopLogo.Create(this)) return FALSE;
  RecalcLayout();
  return TRUE;
}

void CTitlBar::SetMenuBar(CMenuBar* bar) {
  // The handler captures this bar, so a menu bar that is replaced must stop calling it.
  if (m_pMenuBar && m_pMenuBar != bar) m_pMenuBar->SetWidthChangedHandler(nullptr);
  m_pMenuBar = bar;
  // The bar's window is as wide as its items whenever they change (a language, an inserted menu).
  if (bar) bar->SetWidthChangedHandler([this] { RecalcLayout(); });
  RecalcLayout();
}

void CTitlBar::FillBackground(CDC* dc, const CRect& rc) {
  // The colour is fetched at each call, so a changed entry shows with the next repaint.
  dc->FillSolidRect(&rc, CColorManager::GetInstance()->GetColor(kTitlBarBackgroundEntry));
}

// Places the parts from left to right. With a client width of 1200 and menu items 400 wide, the
// logo takes 0 to 220, the menu 220 to 622 and the top logo bar the rest. Without a menu bar the
// top logo bar starts at 220.
void CTitlBar::RecalcLayout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  m_rcLogo.SetRect(client.left, client.top, client.left + kLogoWidth, client.bottom);
  const int menuWidth = m_pMenuBar ? m_pMenuBar->GetTotalWidth() + 2 : 0;
  m_rcMenu.SetRect(client.left + kLogoWidth, client.top, client.left + kLogoWidth + menuWidth, client.bottom);
  m_rcTopLogo.SetRect(m_rcMenu.right, client.top, client.right, client.bottom);
  m_rcSystemMenu.SetRect(client.left + 3, client.top, client.left + 19, client.bottom);
  // Widened only after the top logo bar has taken its left edge from it, so that edge is not
  // shifted. The menu window now overlaps its neighbours by a pixel and is therefore raised to the
  // top below.
  m_rcMenu.InflateRect(1, 1);
  if (m_pMenuBar && m_pMenuBar->m_hWnd) {
    const COLORREF background = CColorManager::GetInstance()->GetColor(kTitlBarBackgroundEntry);
    m_pMenuBar->m_clrBackground = background;
    m_pMenuBar->m_clrText = CColorManager::GetInstance()->GetColor(kMenuTextEntry);
    m_pMenuBar->MoveWindow(&m_rcMenu);
    m_pMenuBar->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  if (m_wndTitleLogo.m_hWnd) m_wndTitleLogo.MoveWindow(&m_rcLogo);
  if (m_wndTopLogo.m_hWnd) m_wndTopLogo.MoveWindow(&m_rcTopLogo);
}

void CTitlBar::TrackSystemMenu(CPoint screen) {
  CWnd* frame = GetParent();
  if (!frame) return;
  // Built anew for each opening, so the greyed items match the frame's present state: a maximised
  // frame can be restored or minimised, but not maximised.
  m_menuSystem.DestroyMenu();
  if (!m_menuSystem.CreatePopupMenu()) return;
  const bool zoomed = frame->IsZoomed() != FALSE, iconic = frame->IsIconic() != FALSE;
  m_menuSystem.AppendMenu(MF_STRING | (zoomed || iconic ? 0 : MF_GRAYED), SC_RESTORE, LanguageText(u"还原(&R)", u"還原(&R)", u"&Restore"));
  m_menuSystem.AppendMenu(MF_STRING | (iconic ? MF_GRAYED : 0), SC_MINIMIZE, LanguageText(u"最小化(&N)", u"最小化(&N)", u"Mi&nimize"));
  m_menuSystem.AppendMenu(MF_STRING | (zoomed ? MF_GRAYED : 0), SC_MAXIMIZE, LanguageText(u"最大化(&X)", u"最大化(&X)", u"Ma&ximize"));
  m_menuSystem.AppendMenu(MF_SEPARATOR, 0, nullptr);
  m_menuSystem.AppendMenu(MF_STRING, SC_CLOSE, LanguageText(u"关闭(&C)\tAlt+F4", u"關閉(&C)\tAlt+F4", u"&Close\tAlt+F4"));
  m_menuSystem.TrackPopupMenu(TPM_LEFTALIGN, screen.x, screen.y, this);
}

BOOL CTitlBar::PreTranslateMessage(MSG* msg) {
  if ((msg->message == WM_LBUTTONDOWN || msg->message == WM_LBUTTONDBLCLK) && m_hWnd) {
    // The position decides, not the target window, because the logo's own window covers this area.
    CPoint at = msg->pt;
    ScreenToClient(&at);
    if (m_rcLogo.PtInRect(at)) {
      if (msg->message == WM_LBUTTONDOWN) {
        // Reported as a press on a caption, from which the system starts moving the frame.
        if (CWnd* frame = GetParent()) frame->SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(at.x, at.y));
      } else if (m_wndTopLogo.m_hWnd) {
        // Takes the same path as the maximise button.
        m_wndTopLogo.PostMessage(CTopLogoWnd::WM_TOPLOGO_MAXIMIZE, 0, 0);
      }
    }
    if (m_rcSystemMenu.PtInRect(at)) TrackSystemMenu(msg->pt);
  }
  return CToolBar::PreTranslateMessage(msg);
}

BOOL CTitlBar::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_COMMAND) {
    // The system menu's choice goes to the frame as the system command it is.
    if (CWnd* frame = GetParent()) {
      // The menu's item ids are SC_ values, so wParam can be passed on unchanged.
      frame->PostMessage(WM_SYSCOMMAND, wParam, lParam);
      frame->SetActiveWindow();
    }
  }
  BOOL handled = CToolBar::OnWndMsg(msg, wParam, lParam, result);
  if (msg == WM_SIZE) RecalcLayout();
  return handled;
}

void CTitlBar::OnPaintBar(CDC* dc, const CRect& client) {
  // Only a bar that sits in its frame paints.
  if (!GetParent()) return;
  FillBackground(dc, client);
}
