/*
 * Shows a local disclaimer page between two painted headings and returns the user's answer as the
 * modal result. OnInitDialog creates the browser and the skinned controls with empty rectangles,
 * sizes and centres the window, and leaves the placing to Layout. OnPaint then reads the browser's
 * real position to put the second heading under it. Only agreeing stores the check box.
 */
#include "tradepanels/DlgTradeMZSM.h"

#include "core/CommonHelpers.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"

CDlgTradeMZSM::CDlgTradeMZSM(CWnd* parent) : CDisclaimerDialog(parent, kMsgCheck) {}

// Destroying the window here, while m_browser and this class's overrides still exist, keeps the
// closing messages from reaching a half-destroyed object.
CDlgTradeMZSM::~CDlgTradeMZSM() {
  if (m_hWnd) DestroyWindow();
}

// A language other than 1 or 2 falls back to the simplified Chinese page.
CString CDlgTradeMZSM::PageName(int language, bool white) {
  switch (language) {
    case 1: return white ? u"htmlpage/DisclaimerTrade_tr_white.html" : u"htmlpage/DisclaimerTrade_tr.html";
    case 2: return white ? u"htmlpage/DisclaimerTrade_en_white.html" : u"htmlpage/DisclaimerTrade_en.html";
    default: return white ? u"htmlpage/DisclaimerTrade_white.html" : u"htmlpage/DisclaimerTrade.html";
  }
}

void CDlgTradeMZSM::LoadPage() {
  // The folder and the page name are joined without a separator, so GetAppDirectory has to end
  // with one.
  if (!m_browser.m_hWnd) return;
  // A local page of the installation: opened as a file, never as an address from elsewhere.
  m_browser.Navigate2(GetAppDirectory() + PageName(GetCurrentLanguage(), WhiteSkin()));
}

BOOL CDlgTradeMZSM::OnInitDialog() {
  CDialog::OnInitDialog();
  RegisterTemplates();
  LoadBackground();
  m_browser.m_kind = WebViewKind::Local;
  m_browser.CreateFromControl(kBrowser, this);
  // Needs the browser window, which the line above creates; earlier it would return without
  // loading anything.
  LoadPage();
  const CRect none(0, 0, 0, 0);
  // Both buttons share kButtonId, so only their messages, kMsgAgree and kMsgDisagree, tell them
  // apart.
  m_btnAgree.Create(LoadLangString(33665), none, this, kButtonId, kMsgAgree);
  m_btnAgree.SetWindowText(LoadTextRes(60997));
  m_btnDisagree.Create(LoadLangString(33666), none, this, kButtonId, kMsgDisagree);
  m_btnAgree.m_pFont = m_btnDisagree.m_pFont = &m_fontBold;
  m_check.Create(LoadTextRes(64105), none, this, kSkinCheckId, kMsgCheck);
  m_check.m_bBoxLeft = TRUE;
  ApplySkinImages();
  // 1 and 2 are the standard IDOK and IDCANCEL buttons of the template; the skinned pair takes
  // their place.
  for (UINT id : {1u, 2u})
    if (HWND button = ::GetDlgItem(m_hWnd, int(id))) ::ShowWindow(button, SW_HIDE);
  if (HWND check = ::GetDlgItem(m_hWnd, int(kTemplateCheck))) ::ShowWindow(check, m_bShowTemplateCheck ? SW_SHOW : SW_HIDE);
  CLangPublic::GetInstance()->AddWnd(m_hWnd);
  SetWindowText(LoadLangString(4637));
  // The size has to be final before CenterWindow computes the position and Layout reads the client
  // area.
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  Layout();
  return TRUE;
}

// The palette's entry 176 is the panel background of both skins and 93 the text on it; the check
// box and the buttons sit on that background with readable labels (19 is white, readable only on
// the light skin's blue agree button).
void CDlgTradeMZSM::ApplySkinImages() {
  const bool white = WhiteSkin();
  m_check.ApplySkin(white ? TRUE : FALSE);
  m_check.m_clrBk = Palette(176);
  m_check.m_clrLabel = m_check.m_clrText = Palette(93);
  LoadButtonImages(4);
  for (CPngButtonEx* button : {&m_btnAgree, &m_btnDisagree}) {
    button->m_clrBackground = button->m_clrPressedBackground = Palette(176);
    button->m_clrText = Palette(white ? 19 : 93);
    if (button->m_hWnd) button->Invalidate(FALSE);
  }
}

void CDlgTradeMZSM::Layout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  // A client area of 650 by 550 gives a page of 586 by 373 that ends at 458, above the buttons at
  // 485. A window too small for a positive size leaves the browser where it is.
  if (m_browser.m_hWnd && w - 64 > 0 && h - 177 > 0) m_browser.MoveWindow(32, 85, w - 64, h - 177);
  if (HWND second = ::GetDlgItem(m_hWnd, int(kSmallBrowser))) ::MoveWindow(second, w - 77, h - 57, 45, 20, TRUE);
  if (m_btnAgree.m_hWnd) m_btnAgree.MoveWindow(295, h - 65, 120, 28);
  if (m_btnDisagree.m_hWnd) m_btnDisagree.MoveWindow(445, h - 65, 120, 28);
  if (m_check.m_hWnd) m_check.MoveWindow(45, h - 65, 240, 28);
}

void CDlgTradeMZSM::OnAgree() {
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  // An unticked box stores 0, so agreeing can also clear a flag set earlier.
  habit->m_nTradeNoticeOff = m_check.m_bChecked ? 1 : 0;
  habit->SaveFxNoticeFlag();
  EndDialog(IDOK);
}

void CDlgTradeMZSM::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  PaintBackdrop(dc, client);
  CFont font;
  font.CreateFont(14, 0, 0, 0, 700, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  CFont* oldFont = dc.SelectObject(&font);
  // The second heading ("read the above") sits just under the page, wherever the window's size
  // puts the page's bottom.
  int below = 257;
  if (m_browser.m_hWnd) {
    CRect page;
    m_browser.GetWindowRect(&page);
    ScreenToClient(&page);
    below = int(page.bottom);
  }
  DrawHeadings(dc, {{LoadTextRes(61000), 65}, {LoadTextRes(61003), below}});
  // The local font must be out of the DC before it is destroyed at the end of the function.
  dc.SelectObject(oldFont);
}

int RunTradeDisclaimerDialog() {
  CDlgTradeMZSM dialog;
  return int(dialog.DoModal());
}
