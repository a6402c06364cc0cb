/*
 * Lets the user type a line of text and choose its font and colour, all held in public members.
 * The constructor registers the template, so it is in place before DoModal needs it. OnInitDialog
 * then puts language texts over the template's captions, and OnCommand sends a click on the font
 * button to ChooseFont.
 */
#include "shell/dialogs/InputText.h"

#include "core/LangPublic.h"
#include "platform/win/qt/CommonDialog.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/Edit.h"

namespace {

DialogTemplate InputTextTemplate() {
  DialogTemplate t;
  t.rect = RECT{0, 0, 220, 62};
  t.caption = u"请输入文字";
  t.fontFace = u"宋体";
  t.Add(u"Edit", u"", CInputText::kTextEditId, 8, 8, 204, 14, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL);
  t.Add(u"Button", u"字体(&F)", CInputText::kFontButtonId, 8, 38, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"确定", IDOK, 106, 38, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"取消", IDCANCEL, 162, 38, 50, 14, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

}  // namespace

void RegisterInputTextTemplate() { RegisterDialogTemplate(CInputText::kTemplateId, InputTextTemplate); }

CInputText::CInputText(CWnd* parent) : CDialog(kTemplateId, parent) { RegisterInputTextTemplate(); }

void CInputText::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, int(kTextEditId), m_strText); }

BOOL CInputText::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(LoadLangString(5009));
  SetDlgItemText(IDOK, LoadLangString(4649));
  SetDlgItemText(IDCANCEL, LoadLangString(2062));
  SetDlgItemText(int(kFontButtonId), LoadLangString(50277));
  return TRUE;
}

void CInputText::ChooseFont() {
  CFontDialog dialog(&m_logFont, CF_EFFECTS | CF_SCREENFONTS, nullptr, this);
  // Set by hand because the constructor receives only the LOGFONT; without it the dialog would not
  // open on the current colour.
  dialog.m_cf.rgbColors = m_clrText;
  if (dialog.DoModal() != IDOK) return;
  // Cancel has already returned above, so font and colour are taken over together or not at all.
  dialog.GetCurrentFont(&m_logFont);
  m_clrText = dialog.GetColor();
}

BOOL CInputText::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kFontButtonId && HIWORD(wParam) == BN_CLICKED) {
    ChooseFont();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}
