/*
 * Puts the statement between the login and the main window. CreateHidden builds the window without
 * showing it, and OnInitDialog swaps the template's controls for skinned ones, then applies the
 * skin and the layout. Both buttons carry the same control id, so their messages tell them apart.
 * Agreeing saves the choice and opens the main window; disagreeing hides this one and posts a
 * close to the main window.
 */
#include "login/dialogs/DlgLoginSM.h"

#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/Resources.h"
#include "shell/app/CorvaneApp.h"
#include "shell/frame/MainFrame.h"

CDlgLoginSM::CDlgLoginSM(CWnd* parent) : CDisclaimerDialog(parent, kMsgCheck) {
  m_strBackPath = LoadBackground();
  m_strIconPath = CClientConfig::GetInstance()->GetPicturePath(9);
  if (m_strIconPath.IsEmpty()) m_strIconPath = GetAppDirectory() + u"img\\main.ico";
  // Loaded from a file without sharing, so the icon belongs to this object and the destructor has
  // to destroy it.
  m_hIcon = static_cast<HICON>(LoadImageW(nullptr, m_strIconPath, IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  m_fontNormal.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
}

CDlgLoginSM::~CDlgLoginSM() {
  // The window goes first, while the font and browsers its handlers use still exist.
  if (m_hWnd) DestroyWindow();
  if (m_hIcon) DestroyIcon(m_hIcon);
  m_fontNormal.DeleteObject();
}

// The caller owns the returned dialog. Templates are registered first so that Create can find
// number 232.
CDlgLoginSM* CDlgLoginSM::CreateHidden(CWnd* parent) {
  RegisterTemplates();
  auto* dialog = new CDlgLoginSM(parent);
  if (!dialog->Create(kTemplateId, parent)) {
    delete dialog;
    return nullptr;
  }
  dialog->ShowWindow(SW_HIDE);
  return dialog;
}

CString CDlgLoginSM::PageName(int language, bool white) {
  switch (language) {
    case 1: return white ? u"htmlpage/Disclaimer_tr_white.html" : u"htmlpage/Disclaimer_tr.html";
    // The English page is the same for both skins.
    case 2: return u"htmlpage/Disclaimer_en.html";
    default: return white ? u"htmlpage/Disclaimer_white.html" : u"htmlpage/Disclaimer.html";
  }
}

BOOL CDlgLoginSM::OnInitDialog() {
  CDialog::OnInitDialog();
  // The template's buttons and box are hidden, not destroyed: Layout still reads the box's
  // rectangle to place the skinned one.
  for (UINT id : {UINT(IDOK), UINT(IDCANCEL), kTemplateCheck})
    if (HWND control = ::GetDlgItem(m_hWnd, int(id))) ::ShowWindow(control, SW_HIDE);

  m_browser.CreateFromControl(kBrowser, this);
  if (m_smallBrowser.CreateFromControl(kSmallBrowser, this)) {
    m_smallBrowser.ShowWindow(SW_HIDE);
    m_smallBrowser.Navigate(GetAppDirectory() + u"htmlpage/sysmsgpage2.html");
  }

  // The controls start empty and get their size from Layout below.
  const CRect none(0, 0, 0, 0);
  m_btnAgree.Create(LoadLangString(33665), none, this, kButtonId, kMsgAgree);
  m_btnAgree.m_pFont = &m_fontBold;
  m_btnDisagree.Create(LoadLangString(33666), none, this, kButtonId, kMsgDisagree);
  m_btnDisagree.m_pFont = &m_fontBold;
  m_check.Create(LoadTextRes(46183), none, this, kCheckId, kMsgCheck);
  m_check.m_bBoxLeft = TRUE;
  m_check.SetFont(&m_fontNormal);

  CLangPublic::GetInstance()->AddWnd(m_hWnd);
  SetWindowText(LoadLangString(4637));
  // Its own button on the task bar: the statement shows before any other window of the program.
  ModifyStyleEx(0, WS_EX_APPWINDOW);
  // The size is set before Layout, which works from the client area; the position of 0, 0 is
  // replaced by the centring.
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  ApplySkin();
  Layout();
  m_btnAgree.SetFocus();
  // FALSE tells the dialog manager to leave the focus on the agree button.
  return FALSE;
}

void CDlgLoginSM::ApplySkin() {
  m_strBackPath = LoadBackground();
  if (m_check.m_hWnd) m_check.ApplySkin(WhiteSkin() ? TRUE : FALSE);
  LoadButtonImages(3);
  m_check.m_clrLabel = m_check.m_clrText = m_check.m_clrDisabledText = Palette(93);
  m_check.m_clrBk = Palette(176);
  for (CPngButtonEx* button : {&m_btnAgree, &m_btnDisagree}) {
    button->m_clrText = button->m_clrDisabledText = Palette(93);
    button->m_clrBackground = button->m_clrPressedBackground = Palette(19);
    if (button->m_hWnd) button->Invalidate(FALSE);
  }
  LoadPage();
  if (m_hWnd) Invalidate(TRUE);
}

void CDlgLoginSM::LoadPage() {
  m_browser.Navigate(GetAppDirectory() + PageName(GetCurrentLanguage(), WhiteSkin()));
}

void CDlgLoginSM::Layout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // For a client of 680 by 580 the page is 616 by 403 and ends at 488, which leaves 27 pixels
  // above the buttons at 515.
  const int w = client.Width(), h = client.Height();
  // The page below the heading (drawn at 65), as in the trade disclaimer.
  if (m_browser.m_hWnd && w - 64 > 0 && h - 177 > 0) m_browser.MoveWindow(32, 85, w - 64, h - 177);
  if (m_smallBrowser.m_hWnd) m_smallBrowser.MoveWindow(w - 77, h - 57, 45, 20);
  if (m_btnAgree.m_hWnd) m_btnAgree.MoveWindow(175, h - 65, 130, 28);
  if (m_btnDisagree.m_hWnd) m_btnDisagree.MoveWindow(385, h - 65, 130, 28);
  if (HWND box = ::GetDlgItem(m_hWnd, int(kTemplateCheck)); box && m_check.m_hWnd) {
    CRect rc;
    ::GetWindowRect(box, &rc);
    // GetWindowRect answers in screen coordinates, while a child is moved in its parent's client
    // coordinates.
    ScreenToClient(&rc);
    m_check.MoveWindow(&rc);
  }
}

void CDlgLoginSM::OnAgree() {
  UpdateData(TRUE);
  SetDisclaimerNotShowAgain(m_check.m_bChecked != FALSE);
  CUserUsageHabit::GetInstance()->TouchDisclaimerTime();
  CCorvaneApp* app = GetCorvaneApp();
  // The statement hides only once the main window has opened; otherwise it stays up and can be
  // answered again.
  if (app && app->ShowMainWindow()) ShowWindow(SW_HIDE);
}

void CDlgLoginSM::OnDisagree() {
  // The frame's close during a login would only cancel that login: the exit flag makes it end
  // the program. The close is posted, because it destroys this window with the other login-time
  // windows.
  if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) {
    if (auto* frame = dynamic_cast<CMainFrame*>(main)) frame->m_nExitFlag = 1;
    ShowWindow(SW_HIDE);
    main->PostMessage(WM_CLOSE, 0, 0);
    return;
  }
  ShowWindow(SW_HIDE);
}

void CDlgLoginSM::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  PaintBackdrop(dc, client);
  CFont font;
  font.CreateFont(14, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  CFont* oldFont = dc.SelectObject(&font);
  DrawHeadings(dc, {{LoadLangString(33664), 65}});
  // The local font must leave the device context before it is destroyed at the end of the
  // function.
  dc.SelectObject(oldFont);
  if (m_check.m_hWnd) {
    // The label is read again at each paint, so a language change shows with the next one.
    m_check.SetWindowText(LoadTextRes(46183));
    m_check.Invalidate(FALSE);
  }
}
