// CShellTradeServices: the shell's answers to the trading side (the return to the login window,
// the message box, the main view's K-line views and pages, the bars, the main frame).
// RegisterShellTradeServices registers one at start-up.
#pragma once

#include "trading/ShellSeam.h"

class CShellTradeServices : public TradeShellServices {
 public:
  void ReturnToLogin(const CString& message) override;
  int ShowMessageBox(const CString& text, int style, HWND owner) override;
  int ShowMessageBoxEx(const CString& text, const CString& caption, int style) override;
  int ShowOwnedMessageBox(HWND owner, const CString& text, const CString& caption, int style) override;
  void NotifyKLineViewsOfCode(int codeId, DWORD id, int kind, int action) override;
  void RefreshKLineOrderLines() override;
  void RefreshTickViewsAndCharts() override;
  void RefreshNoticeName() override;
  bool HasMainView() override;
  void ShowCode(int codeId, int flag) override;
  HWND GetMainWindow() override;
  HWND GetPaneManager() override;
  int GetPaneLayoutMode() override;
  void AddStatusBarLog(const TradeLogRecord& record) override;
  void RepaintStatusBar() override;
  void ResetToolBarTradeButtons() override;
  void ClearOpenTradeDialog() override;
  bool IsProgramMessageBox(HWND wnd) override;
  bool IsLoginWindow(HWND wnd) override;
  bool HasMainFrame() override;
  void ClearStatusBarLoginTexts() override;
  void UpdateAccountLabel() override;
  void ApplySwitchedUserSettings() override;
  void RefreshFrameAppearance() override;
  void ApplyDefaultSettings() override;
  void ReloadToolBar() override;
  void RefreshQuoteListPages() override;
  void ReloadMainViewAfterSwitch() override;
  void SyncStatusBarTimeZone() override;
  void TrackUsageEvent(const CString& category, const CString& action, const CString& value,
                       const CString& label) override;
};

void RegisterShellTradeServices();
