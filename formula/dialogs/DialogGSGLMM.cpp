/*
 * Asks for a password and compares it with the string the caller put in m_strExpected before
 * showing the dialog. OnOK pulls the edit's text into m_strTyped through DoDataExchange, then
 * either ends the dialog or reports the mismatch and waits for another try.
 */
#include "formula/dialogs/DialogGSGLMM.h"

#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"
#include "platform/win/qt/Static.h"

namespace {

DialogTemplate PasswordTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 200, 68};
  t.caption = u"公式密码";
  // The label ends at 60, just before the edit at 62; the edit and the Cancel button both end at
  // 190.
  t.Add(u"Static", u"", CDialogGSGLMM::kLabelId, 10, 12, 50, 10, SS_LEFT);
  t.Add(u"Edit", u"", CDialogGSGLMM::kPasswordEditId, 62, 10, 128, 14,
        WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD);
  t.Add(u"Button", u"OK", IDOK, 84, 44, 50, 15, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"Cancel", IDCANCEL, 140, 44, 50, 15, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

}  // namespace

void RegisterPasswordTemplate() { RegisterDialogTemplate(CDialogGSGLMM::kTemplateId, PasswordTemplate); }

CDialogGSGLMM::CDialogGSGLMM(CWnd* parent) : CDialog(kTemplateId, parent) { RegisterPasswordTemplate(); }

void CDialogGSGLMM::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kPasswordEditId, m_strTyped); }

BOOL CDialogGSGLMM::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CWnd* edit = GetDlgItem(kPasswordEditId)) edit->SetFocus();
  SetWindowText(LoadLangString(4156));
  SetDlgItemText(kLabelId, LoadLangString(4157));
  SetDlgItemText(IDOK, LoadLangString(4649));
  SetDlgItemText(IDCANCEL, LoadLangString(2062));
  // TRUE would let the dialog manager move the focus to its own default control.
  return FALSE;
}

void CDialogGSGLMM::OnOK() {
  // This has to come before the comparison, which would otherwise see the text of an earlier
  // exchange.
  UpdateData(TRUE);
  if (m_strTyped != m_strExpected) {
    ShowMessageBox(LoadLangString(kWrongPasswordText), 0, m_hWnd);
    if (CWnd* edit = GetDlgItem(kPasswordEditId)) edit->SetFocus();
    return;
  }
  EndDialog(IDOK);
}
