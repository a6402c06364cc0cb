/*
 * Turns login progress and link states into posts for the window that CCurrentUser names.
 * SetLoginState picks a text by state and hands it to the dialog, which keeps it and posts a heap
 * copy; SetLinkState posts bare numbers the same way. The receiver tells the posts apart by
 * wParam: 0 and 1 carry a text, 2 and 3 a number. State 13 starts a timer whose ticks come back
 * through OnWndMsg and rewrite the text.
 */
#include "trading/LoginDlg.h"

#include <cstdlib>

#include "core/CurrentUser.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/ComboBox.h"
#include "platform/win/qt/Edit.h"
#include "trading/TradeHelpers.h"

CLoginDlg* g_pLoginDlg = nullptr;

namespace {

DialogTemplate LoginProgressTemplate() {
  DialogTemplate t;
  t.style = WS_POPUP | DS_MODALFRAME;
  t.rect = RECT{0, 0, 186, 90};
  t.fontPoints = 8;
  t.Add(u"ComboBox", u"", CLoginDlg::kAccountBox, 40, 20, 120, 80,
        CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP);
  t.Add(u"Edit", u"", CLoginDlg::kPasswordBox, 40, 44, 120, 14, ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  return t;
}

// Disposer for a text post that isn't delivered; a delivered CString belongs to the receiver.
void FreeText(WPARAM, LPARAM lParam) { delete reinterpret_cast<CString*>(lParam); }

// The notify target is read at every post: the login window may be re-created between logins.
// A post that fails (no target yet, or one that is gone) runs the disposer at once.
void PostNotify(WPARAM wParam, LPARAM lParam, PayloadDisposer dispose) {
  CCurrentUser* user = CCurrentUser::GetInstance();
  ::PostMessageW(user->hWnd, user->message, wParam, lParam, dispose);
}

CString LoginDlgText(UINT id) { return CTextRes::GetInstance()->LoadStringW(id, 1); }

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

BOOL CLoginDlg::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_TIMER && wParam == kTimerCountdown) {
    OnCountdownTick();
    *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(msg, wParam, lParam, result);
}

bool CLoginDlg::HasAccountEntries() const {
  HWND box = ::GetDlgItem(m_hWnd, kAccountBox);
  // A missing box gives false, and so does CB_ERR, which is -1.
  return box && ::SendMessageW(box, CB_GETCOUNT, 0, 0) > 0;
}

void CLoginDlg::SetStateText(const CString& text, int isError) {
  stateText = text;
  // Folds the flag to 0 or 1, because wParam 2 and 3 mean other things: a flag of 3 passed through
  // would read as a link state.
  PostNotify(isError ? 1 : 0, LPARAM(new CString(text)), &FreeText);
}

void CLoginDlg::SetLinkState(int state) {
  auto enableBoxes = [this](BOOL enable) {
    ::EnableWindow(::GetDlgItem(m_hWnd, kAccountBox), enable);
    ::EnableWindow(::GetDlgItem(m_hWnd, kPasswordBox), enable);
  };
  switch (state) {
    case linkstate::kNotConnected:
      enableBoxes(TRUE);
      PostNotify(3, 0, nullptr);
      break;
    case linkstate::kConnecting:
      enableBoxes(FALSE);
      PostNotify(3, 1, nullptr);
      break;
    // Leaves the boxes as they were, so after kConnecting they stay disabled.
    case linkstate::kLoggedIn:
      PostNotify(2, 1, nullptr);
      PostNotify(3, 2, nullptr);
      break;
    case linkstate::kSwitching:
      enableBoxes(TRUE);
      break;
    default:
      break;
  }
}

void CLoginDlg::OnCountdownTick() {
  --retryCountdown;
  // From 10, the first four ticks (9 to 6) change nothing; the fifth shows 5.
  if (retryCountdown > 5) return;
  // Below 1 the wait has run out: the text shows 0 until the next attempt stops the timer.
  CString text;
  text.Format(LoginDlgText(23221).GetString(), retryCountdown < 1 ? 0 : retryCountdown);
  SetStateText(text, 0);
}

void SetLoginState(int session, int state, int code) {
  CLoginDlg* dlg = g_pLoginDlg;
  if (!dlg) return;
  bool trade = session == 0;
  switch (state) {
    case 0:
    case 1:
      // A timer left running would write the countdown over the cleared text.
      dlg->KillTimer(CLoginDlg::kTimerCountdown);
      dlg->SetStateText(CString(), 0);
      break;
    case 2:
      if (trade) dlg->SetStateText(LoginDlgText(7009), 0);
      break;
    case 4:
      if (trade) dlg->SetStateText(LoginDlgText(7012), code);
      break;
    case 5:
      if (trade) dlg->SetStateText(LoginDlgText(7021), 0);
      break;
    case 7:
      if (trade) dlg->SetStateText(GetErrorText(code), 1);
      break;
    case 8:
      if (trade) dlg->SetStateText(LoginDlgText(23230), 1);
      break;
    case 9:
      if (trade) dlg->SetStateText(LoginDlgText(23239), 1);
      break;
    case 12:
      if (trade) dlg->SetStateText(LoginDlgText(23248), 1);
      break;
    case 13:
      dlg->retryCountdown = 10;
      // The period is drawn once per start, from 500 to 4999 ms, so the count is in ticks, not
      // seconds: ten ticks take about 5 to 50 seconds.
      dlg->SetTimer(CLoginDlg::kTimerCountdown, UINT(std::rand() % 4500 + 500));
      break;
    default:
      break;
  }
}
