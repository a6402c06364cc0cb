// What the trading side takes from the application shell: the return to the login window, the
// program's message box, the main window, the pane manager, the status and tool bars and the
// usage statistics. The shell registers its implementation at start-up (SetTradeShellServices).
// The running program binds every member; fakes live in tests/fakes.
#pragma once

#include "platform/win/String.h"
#include "platform/win/WinMessages.h"

struct TradeMessage;
using TradeLogRecord = TradeMessage;

class TradeShellServices {
 public:
  virtual ~TradeShellServices() = default;
  // Clears the logged-in state and shows the re-login window with `message` (empty: none).
  virtual void ReturnToLogin(const CString& message) = 0;
  // The program-wide modal message box.
  virtual int ShowMessageBox(const CString& text, int style, HWND owner) = 0;
  // The same with a caption (styles 0x21 OK/Cancel with the question icon, 0x30 warning; 1 is OK).
  virtual int ShowMessageBoxEx(const CString& text, const CString& caption, int style) = 0;
  // The captioned box modal to `owner`: the owner's window and its controls take no input until
  // the box is answered.
  virtual int ShowOwnedMessageBox(HWND owner, const CString& text, const CString& caption, int style) = 0;
  // Tells every K-line view that shows the market-data code of a position (kind 3) or an order
  // (kind 7) that it was removed (action 0), added (1) or changed (2); every K-line view reloads
  // the order lines of its code. Only while the main view exists.
  virtual void NotifyKLineViewsOfCode(int codeId, DWORD id, int kind, int action) = 0;
  virtual void RefreshKLineOrderLines() = 0;
  // After product names changed: the main view's tick views and charts refresh, the status bar
  // re-reads its product's name (each only while it exists).
  virtual void RefreshTickViewsAndCharts() = 0;
  virtual void RefreshNoticeName() = 0;
  // Whether the main view exists; it shows a quote code in its views (the flag as the caller
  // gives it).
  virtual bool HasMainView() = 0;
  virtual void ShowCode(int codeId, int flag) = 0;
  // The application's main window, null without one.
  virtual HWND GetMainWindow() = 0;
  // The pane manager that takes 0x66C, null while it does not exist; its layout mode.
  virtual HWND GetPaneManager() = 0;
  virtual int GetPaneLayoutMode() = 0;
  // The status bar's scrolling log line takes a trade log record; its repaint.
  virtual void AddStatusBarLog(const TradeLogRecord& record) = 0;
  virtual void RepaintStatusBar() = 0;
  // The tool bar's trade buttons go back to their first state.
  virtual void ResetToolBarTradeButtons() = 0;
  // The main frame forgets its open trade dialog.
  virtual void ClearOpenTradeDialog() = 0;
  // Whether the window is the program's own message box, which closing the trade windows spares.
  virtual bool IsProgramMessageBox(HWND wnd) = 0;
  // Whether the window is the login window, which closing the trade windows spares too: a
  // refused or lost login goes back to it.
  virtual bool IsLoginWindow(HWND wnd) = 0;
  // --- the login information and the main window's first showing
  // Whether the main frame exists.
  virtual bool HasMainFrame() = 0;
  // The status bar clears the two texts a new login makes stale (when it exists).
  virtual void ClearStatusBarLoginTexts() = 0;
  // The title bar's account label shows the environment of the new login (when it exists).
  virtual void UpdateAccountLabel() = 0;
  // After an account switch: the user's appearance (chart mode, theme, up/down colours) applied,
  // the dark-theme flags set, the frame's chart layout rebuilt when it is visible and its trade
  // flag set, the notice flag, the configuration and the hot keys reloaded.
  virtual void ApplySwitchedUserSettings() = 0;
  // The main frame's appearance refreshed; its default settings applied.
  virtual void RefreshFrameAppearance() = 0;
  virtual void ApplyDefaultSettings() = 0;
  // The tool bar rebuilds its buttons (load, lay out, overflow), when it exists.
  virtual void ReloadToolBar() = 0;
  // The main view's quote-list pages refresh (kind 17), when the main view exists.
  virtual void RefreshQuoteListPages() = 0;
  // After an account switch: the main view reloads its pages, gives its K-line views their
  // products again and runs command 33235 (when it exists); the status bar's time-zone box is
  // synchronised and its selection applied and saved (when it exists).
  virtual void ReloadMainViewAfterSwitch() = 0;
  virtual void SyncStatusBarTimeZone() = 0;
  // Records a usage-statistics event (category, action, value, label).
  virtual void TrackUsageEvent(const CString& category, const CString& action, const CString& value,
                               const CString& label) = 0;
};

// The object must outlive its registration; null unregisters it. Before a registration (and after
// it is withdrawn) the getter answers with a stand-in that logs each member once and refuses: no
// main view, no windows, false; its message box still shows the controls' box, so a message is
// never lost.
void SetTradeShellServices(TradeShellServices* services);
TradeShellServices& GetTradeShellServices();
