/*
 * Turns the trading side's requests into calls on the main view, the main frame, the status bar,
 * the tool bar and the application. The object has no fields: it fetches the target through a
 * global getter on each call, so one instance serves the whole run and holds no pointer that could
 * go stale. Where the target is absent, notifications are dropped and queries answer false, null
 * or 0, which lets trading code call in while the windows are still being built or already gone.
 * Message boxes and usage events go straight through without such a check.
 */
#include "shell/app/ShellTradeServices.h"

#include "controls/DlgMessage.h"
#include "controls/ShowMessageBox.h"
#include "core/BehaviorStats.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginWindowHolder.h"
#include "platform/win/qt/WinApp.h"
#include "shell/app/CorvaneApp.h"
#include "shell/bars/ZKStatusBar.h"
#include "shell/bars/ZKToolBar.h"
#include "shell/frame/MainFrame.h"
#include "shell/view/MainView.h"

void CShellTradeServices::ReturnToLogin(const CString& message) {
  if (CCorvaneApp* app = GetCorvaneApp()) app->ReturnToLogin(message);
}

// The method has the same name as the global function, so the :: is needed to reach that one; the
// two message box methods below rely on it too.
int CShellTradeServices::ShowMessageBox(const CString& text, int style, HWND owner) {
  return ::ShowMessageBox(text.GetString(), UINT(style), owner);
}

int CShellTradeServices::ShowMessageBoxEx(const CString& text, const CString& caption, int style) {
  return ::ShowMessageBoxEx(text.GetString(), caption.GetString(), UINT(style));
}

int CShellTradeServices::ShowOwnedMessageBox(HWND owner, const CString& text, const CString& caption, int style) {
  // The owner comes first in this interface but last in the global function; the two orders must
  // not be mixed up when either signature changes.
  return ::ShowOwnedMessageBox(text.GetString(), caption.GetString(), UINT(style), owner);
}

void CShellTradeServices::NotifyKLineViewsOfCode(int codeId, DWORD id, int kind, int action) {
  if (CMainView* view = GetMainView()) view->NotifyKLineViewsOfCode(codeId, id, kind, action);
}

void CShellTradeServices::RefreshKLineOrderLines() {
  if (CMainView* view = GetMainView()) view->RefreshKLineOrderLines();
}

void CShellTradeServices::RefreshTickViewsAndCharts() {
  if (CMainView* view = GetMainView()) view->RefreshTickViewsAndCharts();
}

void CShellTradeServices::RefreshNoticeName() {
  // A bar object can exist before its window is created or after it is destroyed, so both are
  // tested; the other status bar methods follow the same pattern.
  if (CZKStatusBar* bar = GetZKStatusBar(); bar && bar->GetSafeHwnd()) bar->RefreshNoticeName();
}

bool CShellTradeServices::HasMainView() { return GetMainView() != nullptr; }

void CShellTradeServices::ShowCode(int codeId, int flag) {
  if (CMainView* view = GetMainView()) view->ShowCode(codeId, flag);
}

HWND CShellTradeServices::GetMainWindow() {
  CWnd* main = AfxGetMainWnd();
  return main ? main->m_hWnd : nullptr;
}

HWND CShellTradeServices::GetPaneManager() {
  CMainView* view = GetMainView();
  return view ? view->m_wndPaneManager.GetSafeHwnd() : nullptr;
}

// The dock host keeps only its state so far: docked or floating stands for its layout mode.
int CShellTradeServices::GetPaneLayoutMode() {
  // The result is 0 without a main view, so a caller that must tell this from a state of 0 has to
  // ask HasMainView first.
  CMainView* view = GetMainView();
  return view ? view->m_wndPaneManager.GetState() : 0;
}

void CShellTradeServices::AddStatusBarLog(const TradeLogRecord& record) {
  // Only the address of the caller's record is handed on here; no copy is made in this method.
  if (CZKStatusBar* bar = GetZKStatusBar(); bar && bar->GetSafeHwnd()) bar->SetNotice(&record);
}

void CShellTradeServices::RepaintStatusBar() {
  if (CZKStatusBar* bar = GetZKStatusBar(); bar && bar->GetSafeHwnd()) bar->Invalidate();
}

void CShellTradeServices::ResetToolBarTradeButtons() {
  if (CZKToolBar* bar = GetZKToolBar()) bar->ResetButtonStates();
}

void CShellTradeServices::ClearOpenTradeDialog() {
  // Clears only the frame's remembered handle; the dialog window itself is not closed or destroyed
  // here.
  if (CMainFrame* frame = GetMainFrame()) frame->m_hOpenTradeDlg = nullptr;
}

bool CShellTradeServices::IsProgramMessageBox(HWND wnd) {
  // The permanent map holds only windows that have a C++ object attached, so no temporary wrapper
  // is made for a foreign handle. Such a lookup gives null, the cast of null gives null, and the
  // answer is false.
  return wnd && dynamic_cast<CDlgMessage*>(CWnd::FromHandlePermanent(wnd)) != nullptr;
}

bool CShellTradeServices::IsLoginWindow(HWND wnd) {
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  CDlgLogin* login = holder ? holder->GetLoginDlg() : nullptr;
  return login && login->m_hWnd == wnd;
}

bool CShellTradeServices::HasMainFrame() { return GetMainFrame() != nullptr; }

void CShellTradeServices::ClearStatusBarLoginTexts() {
  if (CZKStatusBar* bar = GetZKStatusBar(); bar && bar->GetSafeHwnd()) bar->ClearNotice();
}

void CShellTradeServices::UpdateAccountLabel() {
  // The frame alone is not enough: the logo sits in the title bar and must have its own window
  // before its text and advert are updated.
  if (CMainFrame* frame = GetMainFrame(); frame && frame->GetTitleBar()->GetTopLogo().m_hWnd) {
    frame->GetTitleBar()->GetTopLogo().UpdateAccountText();
    // The advert of the environment now logged in.
    frame->GetTitleBar()->GetTopLogo().LoadAd();
  }
}

// After an account switch the other user's theme and chart layout apply.
void CShellTradeServices::ApplySwitchedUserSettings() {
  // This asks for the frame's window as well as its object, while ApplyDefaultSettings further
  // down asks only for the object.
  if (CMainFrame* frame = GetMainFrame(); frame && frame->GetSafeHwnd()) {
    frame->ApplyDefaultSettings();
    frame->ApplyChartLayout();
  }
}

void CShellTradeServices::RefreshFrameAppearance() {
  if (CMainFrame* frame = GetMainFrame(); frame && frame->GetSafeHwnd()) frame->RefreshSkin();
}

void CShellTradeServices::ApplyDefaultSettings() {
  if (CMainFrame* frame = GetMainFrame()) frame->ApplyDefaultSettings();
}

void CShellTradeServices::ReloadToolBar() {
  if (CZKToolBar* bar = GetZKToolBar()) bar->ReloadAll();
}

void CShellTradeServices::RefreshQuoteListPages() {
  if (CMainView* view = GetMainView()) view->RefreshQuoteListPages();
}

void CShellTradeServices::ReloadMainViewAfterSwitch() {
  if (CMainView* view = GetMainView()) view->ReloadAfterAccountSwitch();
}

void CShellTradeServices::SyncStatusBarTimeZone() {
  if (CZKStatusBar* bar = GetZKStatusBar(); bar && bar->GetSafeHwnd()) bar->SyncTimeZoneCombo();
}

void CShellTradeServices::TrackUsageEvent(const CString& category, const CString& action, const CString& value,
                                          const CString& label) {
  // The UTF-8 temporaries live until the whole call has returned. Value goes before label, in the
  // order of this method's own parameters.
  CBehaviorStats::GetInstance()->TrackEvent(category.ToUtf8(), action.ToUtf8(), value.ToUtf8(), label.ToUtf8());
}

void RegisterShellTradeServices() {
  // A function-local static outlives its registration, as the trading side keeps using the pointer
  // for the rest of the run.
  static CShellTradeServices services;
  SetTradeShellServices(&services);
}
