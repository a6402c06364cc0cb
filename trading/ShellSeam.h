// What the trading side takes from the application shell: the return to the login window, the
// program's message box, the main window, the pane manager, the status and tool bars and the
// usage statistics. The shell registers its implementation at start-up (SetTradeShellServices);
// until then, and in tests without one, the defaults below answer.
#pragma once

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

struct TradeMessage;
using TradeLogRecord = TradeMessage;

class TradeShellServices {
 public:
  virtual ~TradeShellServices() = default;
  // Clears the logged-in state and shows the re-login window with `message` (empty: none).
  virtual void ReturnToLogin(const CString& message) {}
  // The program-wide modal message box; by default the controls' ShowMessageBox.
  virtual int ShowMessageBox(const CString& text, int style, HWND owner);
  // The same with a caption (styles 0x21 OK/Cancel with the question icon, 0x30 warning; 1 is OK).
  virtual int ShowMessageBoxEx(const CString& text, const CString& caption, int style);
  // Tells every K-line view that shows the market-data code of a position (kind 3) or an order
  // (kind 7) that it was removed (action 0), added (1) or changed (2); every K-line view reloads
  // the order lines of its code. Only while the main view exists.
  virtual void NotifyKLineViewsOfCode(int codeId, DWORD id, int kind, int action) {}
  virtual void RefreshKLineOrderLines() {}
  // After product names changed: the main view's tick views and charts refresh, the status bar
  // re-reads its product's name (each only while it exists).
  virtual void RefreshTickViewsAndCharts() {}
  virtual void RefreshNoticeName() {}
  // Whether the main view exists; it shows a quote code in its views (the flag as the caller
  // gives it).
  virtual bool HasMainView() { return false; }
  virtual void ShowCode(int codeId, int flag) {}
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
  // Whether the window is the login window, which closing the trade windows spares too: a
  // refused or lost login goes back to it.
  virtual bool IsLoginWindow(HWND wnd) { return false; }
  // --- the login information and the main window's first showing
  // Whether the main frame exists.
  virtual bool HasMainFrame() { return false; }
  // The status bar clears the two texts a new login makes stale (when it exists).
  virtual void ClearStatusBarLoginTexts() {}
  // After an account switch: the user's appearance (chart mode, theme, up/down colours) applied,
  // the dark-theme flags set, the frame's chart layout rebuilt when it is visible and its trade
  // flag set, the notice flag, the configuration and the hot keys reloaded.
  virtual void ApplySwitchedUserSettings() {}
  // The main frame's appearance refreshed; its default settings applied.
  virtual void RefreshFrameAppearance() {}
  virtual void ApplyDefaultSettings() {}
  // The tool bar rebuilds its buttons (load, lay out, overflow), when it exists.
  virtual void ReloadToolBar() {}
  // The main view's quote-list pages refresh (kind 17), when the main view exists.
  virtual void RefreshQuoteListPages() {}
  // After an account switch: the main view reloads its pages, gives its K-line views their
  // products again and runs command 33235 (when it exists); the status bar's time-zone box is
  // synchronised and its selection applied and saved (when it exists).
  virtual void ReloadMainViewAfterSwitch() {}
  virtual void SyncStatusBarTimeZone() {}
  // Records a usage-statistics event (category, action, value, label).
  virtual void TrackUsageEvent(const CString& category, const CString& action, const CString& value,
                               const CString& label) {}
};

// Null restores the defaults. The object must outlive its registration.
void SetTradeShellServices(TradeShellServices* services);
TradeShellServices& GetTradeShellServices();
