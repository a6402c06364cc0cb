#include "tradepanels/DlgTradeMZSM.h"

#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "core/CommonHelpers.h"
#include "core/DataChangeKind.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "login/dialogs/DlgLoginSM.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/Resources.h"

namespace dlgtrademzsm {

COLORREF DisclaimerPalette(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
bool DisclaimerWhiteSkin() { return CColorManager::GetInstance()->m_nSkin == CColorManager::kWhiteSkin; }

}  // namespace dlgtrademzsm

using namespace dlgtrademzsm;

CDlgTradeMZSM::CDlgTradeMZSM(CWnd* parent) : CDialog(kTemplateId, parent) {
  m_fontBold.CreateFont(13, 0, 0, 0, 700, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
}

CDlgTradeMZSM::~CDlgTradeMZSM() {
  if (m_hWnd) DestroyWindow();
  m_fontBold.DeleteObject();
  m_bmpBack.DeleteObject();
}

// The login statement's template: the same controls.
void CDlgTradeMZSM::RegisterTemplates() { RegisterDialogTemplate(kTemplateId, &DisclaimerDialogTemplate); }

CString CDlgTradeMZSM::PageName(int language, bool white) {
  switch (language) {
    case 1: return white ? u"htmlpage/DisclaimerTrade_tr_white.html" : u"htmlpage/DisclaimerTrade_tr.html";
    case 2: return white ? u"htmlpage/DisclaimerTrade_en_white.html" : u"htmlpage/DisclaimerTrade_en.html";
    default: return white ? u"htmlpage/DisclaimerTrade_white.html" : u"htmlpage/DisclaimerTrade.html";
  }
}

void CDlgTradeMZSM::LoadPage() {
  if (!m_browser.m_hWnd) return;
  // A local page of the installation: opened as a file, never as an address from elsewhere.
  m_browser.Navigate2(GetAppDirectory() + PageName(GetCurrentLanguage(), DisclaimerWhiteSkin()));
}

void CDlgTradeMZSM::LoadBackground() {
  m_bmpBack.DeleteObject();
  const bool white = DisclaimerWhiteSkin();
  CString path = CClientConfig::GetInstance()->GetPicturePath(white ? 3 : 2);
  if (path.IsEmpty())
    path = GetAppDirectory() + (white ? u"img\\mianzeshengming-white-bk.bmp" : u"img\\mianzeshengming-bk.bmp");
  if (HGDIOBJ bitmap = LoadImageW(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE))
    m_bmpBack.Attach(HBITMAP(bitmap));
}

BOOL CDlgTradeMZSM::OnInitDialog() {
  CDialog::OnInitDialog();
  RegisterTemplates();
  LoadBackground();
  m_browser.m_kind = WebViewKind::Local;
  m_browser.CreateFromControl(kBrowser, this);
  LoadPage();
  const CRect none(0, 0, 0, 0);
  m_btnAgree.Create(LoadLangString(33665), none, this, kButtonId, kMsgAgree);
  m_btnAgree.SetWindowText(LoadTextRes(60997));
  m_btnDisagree.Create(LoadLangString(33666), none, this, kButtonId, kMsgDisagree);
  m_btnAgree.m_pFont = m_btnDisagree.m_pFont = &m_fontBold;
  m_check.Create(LoadTextRes(64105), none, this, kSkinCheckId, kMsgCheck);
  m_check.m_bBoxLeft = TRUE;
  ApplySkinImages();
  for (UINT id : {1u, 2u})
    if (HWND button = ::GetDlgItem(m_hWnd, int(id))) ::ShowWindow(button, SW_HIDE);
  if (HWND check = ::GetDlgItem(m_hWnd, int(kTemplateCheck))) ::ShowWindow(check, m_bShowTemplateCheck ? SW_SHOW : SW_HIDE);
  CLangPublic::GetInstance()->AddWnd(m_hWnd);
  SetWindowText(LoadLangString(4637));
  SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CenterWindow();
  Layout();
  return TRUE;
}

// The palette's entry 176 is the panel background of both skins and 93 the text on it; the check
// box and the buttons sit on that background with readable labels (19 is white, readable only on
// the light skin's blue agree button).
void CDlgTradeMZSM::ApplySkinImages() {
  const bool white = DisclaimerWhiteSkin();
  m_check.ApplySkin(white ? TRUE : FALSE);
  m_check.m_clrBk = DisclaimerPalette(176);
  m_check.m_clrLabel = m_check.m_clrText = DisclaimerPalette(93);
  m_btnAgree.m_image.SetImage(UINT(white ? 640 : 645), 4, CImageObj::kStacked, u"png");
  m_btnDisagree.m_image.SetImage(UINT(white ? 641 : 644), 4, CImageObj::kStacked, u"png");
  for (CPngButtonEx* button : {&m_btnAgree, &m_btnDisagree}) {
    button->m_clrBackground = button->m_clrPressedBackground = DisclaimerPalette(176);
    button->m_clrText = DisclaimerPalette(white ? 19 : 93);
    if (button->m_hWnd) button->Invalidate(FALSE);
  }
}

void CDlgTradeMZSM::Layout() {
  if (!m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  const int w = client.Width(), h = client.Height();
  if (m_browser.m_hWnd && w - 64 > 0 && h - 177 > 0) m_browser.MoveWindow(32, 85, w - 64, h - 177);
  if (HWND second = ::GetDlgItem(m_hWnd, int(kSecondBrowser))) ::MoveWindow(second, w - 77, h - 57, 45, 20, TRUE);
  if (m_btnAgree.m_hWnd) m_btnAgree.MoveWindow(295, h - 65, 120, 28);
  if (m_btnDisagree.m_hWnd) m_btnDisagree.MoveWindow(445, h - 65, 120, 28);
  if (m_check.m_hWnd) m_check.MoveWindow(45, h - 65, 240, 28);
}

void CDlgTradeMZSM::Agree() {
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  habit->m_nTradeNoticeOff = m_check.m_bChecked ? 1 : 0;
  habit->SaveFxNoticeFlag();
  EndDialog(IDOK);
}

BOOL CDlgTradeMZSM::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  LRESULT answer = 0;
  switch (msg) {
    case kMsgAgree: Agree(); break;
    case kMsgDisagree: EndDialog(IDCANCEL); break;
    case kMsgCheck: break;
    case kDataChangeMessage:
      if (int(wParam) == CLangPublic::kLanguageChanged) {
        LoadPage();
        Invalidate(TRUE);
      }
      break;
    // The whole dialog drags.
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

void CDlgTradeMZSM::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  dc.FillSolidRect(&client, DisclaimerPalette(176));
  if (m_bmpBack.GetSafeHandle()) {
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    CBitmap* old = memory.SelectObject(&m_bmpBack);
    BITMAP info{};
    m_bmpBack.GetBitmap(&info);
    dc.StretchBlt(0, 0, client.Width(), client.Height(), &memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    memory.SelectObject(old);
  }
  CFont font;
  font.CreateFont(14, 0, 0, 0, 700, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
  CFont* oldFont = dc.SelectObject(&font);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(DisclaimerPalette(175));
  for (auto [text, top] : {std::pair{61000u, 65}, std::pair{61003u, 257}}) {
    const CString line = LoadTextRes(text);
    const CSize size = dc.GetTextExtent(line);
    CRect box(40, top, 40 + size.cx, top + size.cy);
    dc.DrawText(line, &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
  }
  dc.SelectObject(oldFont);
}

int RunTradeDisclaimerDialog() {
  CDlgTradeMZSM dialog;
  return int(dialog.DoModal());
}
