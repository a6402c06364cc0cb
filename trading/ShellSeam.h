// What the trading side takes from the application shell: the return to the login window, the
// program's message box, the main window, the pane manager, the status and tool bars and the
// usage statistics. The shell registers its implementation at start-up (SetTradeShellServices);
// until then, and in tests without one, the defaults below answer.
#pragma once

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

struct TradeLogRecord;

class TradeShellServices {
 public:
  virtual ~TradeShellServices() = default;
  // Clears the logged-in state and shows the re-login window with `message` (empty: none).
  virtual void ReturnToLogin(const CString& message) {}
  // The program-wide modal message box; by default the controls' ShowMessageBox.
  virtual int ShowMessageBox(const CString& text, int style, HWND owner);
  // The application's main window (by default the framework's main window, null without one).
  virtual HWND GetMainWindow();
  // The pane manager that takes 0x66C, null while it does not exist; its layout mode.
  virtual HWND GetPaneManager() { return nullptr; }
  virtual int GetPaneLayoutMode() { return 0; }
  // The status bar's scrolling log line takes a trade log record; its repaint.
  virtual void AddStatusBarLog(const TradeLogRecord& record) {}
  virtual void RepaintStatusBar() {}
  // The tool bar's trade buttons go back to their first state.
  virtual void ResetToolBarTradeButtons() {}
  // The main frame forgets its open trade dialog.
  virtual void ClearOpenTradeDialog() {}
  // Whether the window is the program's own message box, which closing the trade windows spares.
  virtual bool IsProgramMessageBox(HWND wnd) { return false; }
  // Records a usage-statistics event (category, action, value, label).
  virtual void TrackUsageEvent(const CString& category, const CString& action, const CString& value,
                               const CString& label) {}
};

// Null restores the defaults. The object must outlive its registration.
void SetTradeShellServices(TradeShellServices* services);
TradeShellServices& GetTradeShellServices();
