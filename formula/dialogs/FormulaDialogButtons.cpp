/*
 * Lays two custom-drawn buttons over a dialog's plain ones: the rectangle is read from the plain
 * button, which is then hidden, and the new one takes its id.
 */
#include "formula/dialogs/FormulaDialogButtons.h"

#include "controls/SkinPngButton.h"

namespace {

void Replace(CWnd* dialog, UINT id, CPngButtonEx& button, const CString& label, UINT notify) {
  CRect rc;
  if (CWnd* plain = dialog->GetDlgItem(int(id))) {
    plain->GetWindowRect(&rc);
    // Create places a child window, so the screen rectangle must become a client one.
    dialog->ScreenToClient(&rc);
    plain->ShowWindow(SW_HIDE);
  }
  if (!button.Create(label, rc, dialog, id, notify)) return;
  SkinPngButton(dialog, &button);
  button.SetWindowText(label);
}

}  // namespace

void CreateFormulaDialogButtons(CWnd* dialog, CPngButtonEx& ok, const CString& okLabel, CPngButtonEx& cancel,
                                const CString& cancelLabel) {
  if (!dialog || !dialog->m_hWnd) return;
  Replace(dialog, IDOK, ok, okLabel, WM_FORMULA_DIALOG_OK);
  Replace(dialog, IDCANCEL, cancel, cancelLabel, WM_FORMULA_DIALOG_CANCEL);
}
