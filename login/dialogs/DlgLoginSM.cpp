#include "login/dialogs/DlgLoginSM.h"

#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/Resources.h"
#include "shell/app/CorvaneApp.h"
#include "shell/frame/MainFrame.h"

namespace dlgloginsm {

COLORREF StatementPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
bool StatementWhiteSkin() { return CColorManager::GetInstance()->m_nSkin == CColorManager::kWhiteSkin; }

}  // namespace dlgloginsm

DialogTemplate DisclaimerDialogTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CLIPCHILDREN;
  t.rect = {0, 0, CDlgLoginSM::kWidth * 4 / kDialogBaseUnitX, CDlgLoginSM::kHeight * 8 / kDialogBaseUnitY};
  t.caption = u"";
  t.Add(u"Button", u"同意", IDOK, 150, 300, 50, 14, WS_TABSTOP);
  t.Add(u"Button", u"不同意", IDCANCEL, 210, 300, 50, 14, WS_TABSTOP);
  t.Add(u"Static", u"", CDlgLoginSM::kBrowser, 20, 50, 390, 200, 0);
  // The small browser is a control without the visible style.
  DialogTemplate& withSmall = t.Add(u"Static", u"", CDlgLoginSM::kSmallBrowser, 380, 300, 30, 12, 0);
  withSmall.items.back().style &= ~DWORD(WS_VISIBLE);
  t.Add(u"Button", u"以后不再显示", CDlgLoginSM::kTemplateCheck, 20, 300, 100, 14, BS_AUTOCHECKBOX | WS_TABSTOP);
  return t;
}

CDlgLoginSM::CDlgLoginSM(CWnd* parent) : CDialog(kTemplateId, parent) {
  LoadBackground();
  m_strIconPath = CClientConfig::GetInstance()->GetPicturePath(9);
  if (m_strIconPath.IsEmpty()) m_strIconPath = GetAppDirectory() + u"img\\main.ico";
  m_hIcon = static_cast<HICON>(LoadImageW(nullptr, m_strIconPath, IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
  m_fontNormal.CreateFont(12, 0, 0, 0, 400, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  m_fontBold.CreateFont(13, 0, 0, 0, 700, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
}

CDlgLoginSM::~CDlgLoginSM() {
  if (m_hWnd) DestroyWindow();
  m_bmpBack.DeleteObject();
  if (m_hIcon) DestroyIcon(m_hIcon);
  m_fontNormal.DeleteObject();
  m_fontBold.DeleteObject();
}

void CDlgLoginSM::RegisterTemplates() { RegisterDialogTemplate(kTemplateId, &DisclaimerDialogTemplate); }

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
    case 2: return u"htmlpage/Disclaimer_en.html";
    default: return white ? u"htmlpage/Disclaimer_white.html" : u"htmlpage/Disclaimer.html";
  }
}

void CDlgLoginSM::LoadBackground() {
  m_bmpBack.DeleteObject();
  const bool white = dlgloginsm::StatementWhiteSkin();
  CString path = CClientConfig::GetInstance()->GetPicturePath(white ? 3 : 2);
  if (path.IsEmpty())
    path = GetAppDirectory() + (white ? u"img\\mianzeshengming-white-bk.bmp" : u"img\\mianzeshengming-bk.bmp");
  m_strBackPath = path;
  if (HGDIOBJ bitmap = LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION))
    m_bmpBack.Attach(HBITMAP(bitmap));
}

BOOL CDlgLoginSM::OnInitDialog() {
  CDialog::OnInitDialog();
  for (UINT id : {UINT(IDOK), UINT(IDCANCEL), kTemplateCheck})
    if (HWND control = ::GetDlgItem(m_hWnd, int(id))) ::ShowWindow(control, SW_HIDE);

  m_browser.CreateFromControl(kBrowser, this);
  if (m_smallBrowser.CreateFromControl(kSmallBrowser, this)) {
    m_smallBrowser.ShowWindow(SW_HIDE);
    m_smallBrowser.Navigate(GetAppDirectory() + u"htmlpage/sysmsgpage2.html");
  }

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
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  ApplySkin();
  Layout();
  m_btnAgree.SetFocus();
  return FALSE;
}

void CDlgLoginSM::ApplySkin() {
  const bool white = dlgloginsm::StatementWhiteSkin();
  LoadBackground();
  if (m_check.m_hWnd) m_check.ApplySkin(white ? TRUE : FALSE);
  m_btnAgree.m_image.SetImage(UINT(white ? 640 : 645), 3, CImageObj::kStacked, u"png");
  m_btnDisagree.m_image.SetImage(UINT(white ? 641 : 644), 3, CImageObj::kStacked, u"png");
  m_check.m_clrLabel = m_check.m_clrText = m_check.m_clrDisabledText = dlgloginsm::StatementPalette(93);
  m_check.m_clrBk = dlgloginsm::StatementPalette(176);
  for (CPngButtonEx* button : {&m_btnAgree, &m_btnDisagree}) {
    button->m_clrText = button->m_clrDisabledText = dlgloginsm::StatementPalette(93);
    button->m_clrBackground = button->m_clrPressedBackground = dlgloginsm::StatementPalette(19);
    if (button->m_hWnd) button->Invalidate(FALSE);
  }
  LoadPage();
  if (m_hWnd) Invalidate(TRUE);
}

void CDlgLoginSM::LoadPage() {
  m_browser.Navigate(GetAppDirectory() + PageName(GetCurrentLanguage(), dlgloginsm::StatementWhiteSkin()));
}

void CDlgLoginSM::Layout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  if (m_browser.m_hWnd && w - 64 > 0 && h - 157 > 0) m_browser.MoveWindow(32, 65, w - 64, h - 157);
  if (m_smallBrowser.m_hWnd) m_smallBrowser.MoveWindow(w - 77, h - 57, 45, 20);
  if (m_btnAgree.m_hWnd) m_btnAgree.MoveWindow(175, h - 65, 130, 28);
  if (m_btnDisagree.m_hWnd) m_btnDisagree.MoveWindow(385, h - 65, 130, 28);
  if (HWND box = ::GetDlgItem(m_hWnd, int(kTemplateCheck)); box && m_check.m_hWnd) {
    CRect rc;
    ::GetWindowRect(box, &rc);
    ScreenToClient(&rc);
    m_check.MoveWindow(&rc);
  }
}

void CDlgLoginSM::OnAgree() {
  UpdateData(TRUE);
  SetDisclaimerNotShowAgain(m_check.m_bChecked != FALSE);
  CUserUsageHabit::GetInstance()->TouchDisclaimerTime();
  CCorvaneApp* app = GetCorvaneApp();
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

BOOL CDlgLoginSM::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case kMsgAgree: OnAgree(); break;
    case kMsgDisagree: OnDisagree(); break;
    case kMsgCheck: break;
    case kDataChangeMessage:
      if (int(wParam) == CLangPublic::kLanguageChanged) {
        LoadPage();
        Invalidate(TRUE);
      }
      break;
    // The whole window drags.
    case WM_NCHITTEST: answer = HTCAPTION; break;
    case WM_PAINT: OnPaint(); break;
    case WM_ERASEBKGND: answer = TRUE; break;
    case WM_SIZE: {
      const BOOL handled = CDialog::OnWndMsg(msg, wParam, lParam, result);
      Layout();
      return handled;
    }
    default: return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
  if (result) *result = answer;
  return TRUE;
}

void CDlgLoginSM::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (m_bmpBack.GetSafeHandle()) {
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(&m_bmpBack);
    BITMAP info{};
    m_bmpBack.GetBitmap(&info);
    dc.StretchBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    memory.SelectObject(old);
  } else {
    dc.FillSolidRect(&client, dlgloginsm::StatementPalette(176));
  }
  CFont font;
  font.CreateFont(14, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  CFont* oldFont = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(dlgloginsm::StatementPalette(175));
  const CString title = LoadLangString(33664);
  const CSize size = dc.GetTextExtent(title);
  CRect box(40, 65, 40 + size.cx, 65 + size.cy);
  dc.DrawText(title, &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  dc.SelectObject(oldFont);
  if (m_check.m_hWnd) {
    m_check.SetWindowText(LoadTextRes(46183));
    m_check.Invalidate(FALSE);
  }
}
