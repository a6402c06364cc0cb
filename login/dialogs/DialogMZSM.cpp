/*
 * Shows a local disclaimer page in a modal dialog until its one button is pressed.
 * RunShortDisclaimer registers the template and then runs the dialog; OnInitDialog loads the page,
 * makes the PNG button and posts WM_SIZE, on which Layout places it. The button's click returns as
 * kMsgClose, which ends the dialog with IDOK. Language and skin are read once, at opening.
 */
#include "login/dialogs/DialogMZSM.h"

#include "controls/ColorManager.h"
#include "core/CommonHelpers.h"
#include "core/LangPublic.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DialogTemplate.h"

namespace dialogmzsm {

DialogTemplate ShortDisclaimerTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 300, 250};
  t.caption = u"";
  t.Add(u"Static", u"", CDialogMZSM::kBrowser, 7, 7, 286, 205, 0);
  t.Add(u"Button", u"OK", IDOK, 125, 224, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  return t;
}

bool ShortDisclaimerWhiteSkin() { return CColorManager::GetInstance()->m_nSkin == CColorManager::kWhiteSkin; }

}  // namespace dialogmzsm

CDialogMZSM::CDialogMZSM() : CDialog(kTemplateId, nullptr) {
  m_fontBold.CreateFont(13, 0, 0, 0, 700, 0, 0, 0, 136, 0, 0, 0, 0, u"宋体");
}

CDialogMZSM::~CDialogMZSM() {
  // The window goes before the font, because the button inside it draws through a pointer to
  // m_fontBold.
  if (m_hWnd) DestroyWindow();
  m_fontBold.DeleteObject();
}

void CDialogMZSM::RegisterTemplates() { RegisterDialogTemplate(kTemplateId, &dialogmzsm::ShortDisclaimerTemplate); }

CString CDialogMZSM::PageName(int language, bool white) {
  // For example, language 2 with the white skin gives Disclaimer_meg_en_white.html, and language 0
  // without it gives Disclaimer_meg.html.
  if (language == 1) return white ? u"htmlpage/Disclaimer_meg_tr_white.html" : u"htmlpage/Disclaimer_meg_tr.html";
  if (language == 2) return white ? u"htmlpage/Disclaimer_meg_en_white.html" : u"htmlpage/Disclaimer_meg_en.html";
  return white ? u"htmlpage/Disclaimer_meg_white.html" : u"htmlpage/Disclaimer_meg.html";
}

BOOL CDialogMZSM::OnInitDialog() {
  CDialog::OnInitDialog();
  m_browser.CreateFromControl(kBrowser, this);
  // The two parts are joined as they are, so the separator has to come from GetAppDirectory.
  m_browser.Navigate(GetAppDirectory() + PageName(GetCurrentLanguage(), dialogmzsm::ShortDisclaimerWhiteSkin()));

  const bool white = dialogmzsm::ShortDisclaimerWhiteSkin();
  CColorManager* colors = CColorManager::GetInstance();
  // Created with an empty rectangle; it has no visible size until Layout runs.
  m_btnOk.Create(LoadLangString(2061), CRect(0, 0, 0, 0), this, kButtonId, kMsgClose);
  m_btnOk.m_pFont = &m_fontBold;
  m_btnOk.m_image.SetImage(UINT(white ? 640 : 645), 3, CImageObj::kStacked, u"png");
  m_btnOk.m_clrText = m_btnOk.m_clrDisabledText = colors->GetColor(93);
  m_btnOk.m_clrBackground = m_btnOk.m_clrPressedBackground = colors->GetColor(177);
  m_btnOk.SetFocus();

  if (HWND ok = ::GetDlgItem(m_hWnd, IDOK)) ::ShowWindow(ok, SW_HIDE);
  PostMessage(WM_SIZE, 0, 0);
  SetWindowText(LoadLangString(4637));
  return FALSE;  // the focus is on the button
}

void CDialogMZSM::Layout() {
  // WM_SIZE can arrive while the window is being created, before OnInitDialog has made the button.
  if (!m_hWnd || !m_btnOk.m_hWnd) return;
  CRect client;
  GetClientRect(&client);
  // Centres the 100-pixel button and leaves 10 pixels below it: a client of 450 x 400 puts it at x
  // 175, y 365.
  m_btnOk.MoveWindow(client.Width() / 2 - 50, client.Height() - 35, 100, 25);
}

BOOL CDialogMZSM::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case kMsgClose:
      EndDialog(IDOK);
      if (result) *result = 0;
      return TRUE;
    case WM_SIZE: {
      // The base class handles the new size first, and its answer is the one returned.
      const BOOL handled = CDialog::OnWndMsg(msg, wParam, lParam, result);
      Layout();
      return handled;
    }
    default:
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
}

INT_PTR RunShortDisclaimer() {
  // The constructor passes only the template id, so the template must be registered before DoModal
  // looks it up.
  CDialogMZSM::RegisterTemplates();
  CDialogMZSM dialog;
  return dialog.DoModal();
}
