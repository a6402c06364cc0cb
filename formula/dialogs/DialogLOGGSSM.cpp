/*
 * Runs a small modal text box whose owner sets the text, the read-only flag and the caption choice
 * before opening it. OnInitDialog applies those settings and adds two drawn buttons, whose private
 * messages OnWndMsg turns into OnOK or OnCancel. Only OnOK reads the edited text back, so a
 * cancelled dialog leaves m_strText as it was given.
 */
#include "formula/dialogs/DialogLOGGSSM.h"

#include "core/LangPublic.h"
#include "formula/dialogs/FormulaDialogButtons.h"
#include "platform/win/qt/Button.h"
#include "platform/win/qt/DataExchange.h"
#include "platform/win/qt/DialogTemplate.h"
#include "platform/win/qt/Edit.h"

namespace {

DialogTemplate TextDialogTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.rect = {0, 0, 280, 170};
  t.caption = u"说明";
  t.Add(u"Edit", u"", CDialogLOGGSSM::kTextEditId, 7, 7, 266, 134,
        WS_BORDER | WS_VSCROLL | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
  t.Add(u"Button", u"OK", IDOK, 163, 148, 50, 15, BS_DEFPUSHBUTTON | WS_TABSTOP);
  t.Add(u"Button", u"Cancel", IDCANCEL, 223, 148, 50, 15, BS_PUSHBUTTON | WS_TABSTOP);
  return t;
}

}  // namespace

void RegisterTextDialogTemplate() { RegisterDialogTemplate(CDialogLOGGSSM::kTemplateId, TextDialogTemplate); }

CDialogLOGGSSM::CDialogLOGGSSM(CWnd* parent) : CDialog(kTemplateId, parent) {
  RegisterTextDialogTemplate();
  m_font.CreateFont(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, 136, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                    PROOF_QUALITY, FF_SWISS, u"宋体");
}

void CDialogLOGGSSM::DoDataExchange(CDataExchange* dx) { DDX_Text(dx, kTextEditId, m_strText); }

BOOL CDialogLOGGSSM::OnInitDialog() {
  // Only the value 1 locks the box; any other number leaves it editable. The read-only state stops
  // typing but not text set by the program, so it can be applied this early.
  if (m_nReadOnly == 1)
    if (CWnd* edit = GetDlgItem(kTextEditId)) edit->SendMessage(EM_SETREADONLY, TRUE);
  CDialog::OnInitDialog();
  SetWindowText(LoadLangString(m_bExplanation ? kExplanationCaptionText : kGuideCaptionText));
  SetFont(&m_font, FALSE);
  CreateFormulaDialogButtons(this, m_btnOk, LoadLangString(4649), m_btnCancel, LoadLangString(2062));
  return TRUE;
}

void CDialogLOGGSSM::OnOK() {
  // Must run before the dialog ends: it is what calls DoDataExchange in the saving direction.
  UpdateData(TRUE);
  EndDialog(IDOK);
}

BOOL CDialogLOGGSSM::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (msg) {
    case WM_FORMULA_DIALOG_OK:
      OnOK();
      *result = 0;
      return TRUE;
    case WM_FORMULA_DIALOG_CANCEL:
      OnCancel();
      *result = 0;
      return TRUE;
    default:
      return CDialog::OnWndMsg(msg, wParam, lParam, result);
  }
}
