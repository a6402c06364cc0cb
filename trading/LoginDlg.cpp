#include "trading/LoginDlg.h"

#include "platform/win/qt/ComboBox.h"
#include "platform/win/qt/Edit.h"

CLoginDlg* g_pLoginDlg = nullptr;

namespace {

DialogTemplate LoginProgressTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | DS_MODALFRAME;
  t.rect = RECT{0, 0, 186, 90};
  t.Add(u"ComboBox", u"", CLoginDlg::kAccountBox, 40, 20, 120, 80, CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP);
  t.Add(u"Edit", u"", CLoginDlg::kPasswordBox, 40, 44, 120, 14, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  return t;
}

}  // namespace

CLoginDlg::CLoginDlg() : CDialog(kTemplateId) {}

void CLoginDlg::RegisterTemplate() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterDialogTemplate(kTemplateId, &LoginProgressTemplate);
}

BOOL CLoginDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SendMessageW(::GetDlgItem(m_hWnd, kPasswordBox), EM_LIMITTEXT, 16, 0);
  return TRUE;
}

bool CLoginDlg::HasAccountEntries() const {
  HWND box = ::GetDlgItem(m_hWnd, kAccountBox);
  return box && ::SendMessageW(box, CB_GETCOUNT, 0, 0) > 0;
}

void SetLoginState(int session, int state, int code) {
  if (!g_pLoginDlg) return;
  g_pLoginDlg->stateCalls.push_back({session, state, code});
}
