// CCorvaneApp: the terminal's application object. InitInstance brings every process-wide service
// into a known state, creates the frame hidden and shows the login window; the login side calls
// ShowMainWindow, the trading side ReturnToLogin; ExitInstance tears down and ends the process.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/qt/WinApp.h"
#include "shell/app/DocTemplate.h"

class CAboutDlg;
class CDlgMessage;
class CDLGKeyAngel;
class CEdit;
class IPingbench;

class CCorvaneApp : public CWinApp {
 public:
  // Sets the flags to 0 and fills the instance window-class name (VRM2_HOME must already count).
  CCorvaneApp();
  ~CCorvaneApp() override;

  // The start-up sequence; FALSE ends the process (through ExitInstance).
  BOOL InitInstance() override;
  // The exit sequence; it ends the process through the process-exit service and never returns
  // to its caller while that service is the real one.
  int ExitInstance() override;
  // The hot keys (HotKeys.cpp): every key passes here before any window sees it.
  BOOL PreTranslateMessage(MSG* msg) override;
  // After a login: shows the main frame with the start page. 1 when it was shown, 0 without a
  // main window or while the market connection of server type 1 is neither up (1) nor back (3).
  int ShowMainWindow();
  // The application's own commands the frame passes on: 57664 shows the About box. FALSE for any
  // other id.
  virtual BOOL OnAppCommand(UINT id);
  // The server ended the login: clears the mini-mode flag of CState and shows the login window
  // again with `text` (ShowReLoginDlg of the main frame).
  void ReturnToLogin(const CString& text);

  // The warm-up windows while InitInstance pumps (null before and after).
  HWND GetWarmUpMessageBox() const;
  HWND GetWarmUpAboutDlg() const;

  int m_bMainWindowShown = 0;  // 1 from the first ShowMainWindow on, for the rest of the run
  int m_bStarted = 0;          // 1 once InitInstance completed
  // The process's exit status: 0, kExitHandedOver when this start only brought the running
  // terminal to the front, kExitStartFailed when the start-up failed (its box said why).
  static constexpr int kExitHandedOver = 3;
  static constexpr int kExitStartFailed = 7;
  int m_nExitStatus = 0;
  CString m_strAppPath;        // the program folder, with its trailing separator

 protected:
  // The single-document template of the program: document CStockDoc, frame CMainFrame, view
  // CMainView. Tests put their own classes in; null is a failed creation.
  virtual CSingleDocTemplate* CreateDocTemplate();
  // Registers the creators of the login-time windows with their holder.
  virtual void RegisterLoginWindows();

 private:
  void LoadConfiguration();
  void InstallCrashReporter();
  void RegisterServices();
  void WarmUp();
  void DestroyWarmUp();

  std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
  CEdit* m_pWarmEdit = nullptr;
  CDlgMessage* m_pWarmBox = nullptr;
  CAboutDlg* m_pWarmAbout = nullptr;
};

// The application object as CCorvaneApp; null when none exists.
CCorvaneApp* GetCorvaneApp();

// The instance window-class name: the "wndclass-name" text of config/zkclt.ini, else
// "B11A6AC2-8CCD-49ad-A021-CD18669B7685". The main frame registers its class under it.
const CString& GetInstanceWndClassName();
// The speed-test interface start-up obtained (null before InitInstance and after exit).
IPingbench* GetAppPingbench();
// Tests put a fake in (null: none); start-up and exit set it themselves.
void SetAppPingbench(IPingbench* bench);
// The two indicator-name lists of the chart menus (0 and 1), filled at start-up with the same
// 13 names.
const std::vector<CString>& GetIndicatorNameList(int which);
// Fills both lists (start-up).
void FillIndicatorNameLists();
// The keyboard wizard created by the first ShowMainWindow; null before.
CDLGKeyAngel* GetKeyWizard();

// The guest-login flag: 1 after the login window's guest login, else 0.
int GuestMode();
void SetGuestMode(int guest);

// What the shell (ShowMainWindow, the main frame's close, timers and return to the login window)
// asks of the trading side; the trading controller and the mini window register their answers at
// start-up, tests their fakes. An empty member answers "none" (0, null) or does nothing.
struct AppTradeSide {
  std::function<HWND()> controllerWindow;  // the trading controller's window
  std::function<int()> miniModeActive;     // 1 while the user works in mini mode
  std::function<HWND()> miniModeWindow;    // the mini-mode window
  std::function<void(int flag)> showMiniMode;
  std::function<HWND()> popupWindow;       // the pop-up the controller keeps (closed on a restore)
  std::function<HWND()> orderPanelWindow;  // the order and position panel
  std::function<void()> stopTradeSession;  // the session stopped, timer 203 killed
  std::function<void()> shutdownTrade;     // logged out, the controller deleted
  std::function<void()> resetController;   // the controller's Reset
  std::function<void(int session, int state, int code)> setLoginState;  // login-progress state
  std::function<int()> linkState;          // the controller's login (link) state
  std::function<int()> sessionState;       // the controller's trading session state (3 logged in)
  std::function<void(int state)> setLinkState;  // the login-progress window's link state
  std::function<void()> killControllerTimer;    // the controller's timer 203
  std::function<bool(HWND)> isMiniKeepOpenWindow;  // a trade window that stays open in mini mode
  std::function<void()> pickTradeServers;  // the controller re-reads and picks its trade servers
  std::function<void()> showIndentPanel;   // the order and position panel brought back
  std::function<void()> switchDemoToReal;  // the controller's switch of environment
  std::function<void()> switchRealToDemo;
  std::function<void()> applyDialogSkins;  // the controller re-skins its dialogs and the mini window
};
void SetAppTradeSide(const AppTradeSide& side);
const AppTradeSide& GetAppTradeSide();

// Tests: each service call of start-up, ShowMainWindow, exit and the return to the login window
// as one line, in order.
using AppTrace = std::function<void(const std::string& call)>;
void SetAppTrace(AppTrace trace);
// Writes one line to the trace when a test set one (the frame's road back to the login uses it).
void TraceAppCall(const std::string& call);

// The crash-reporter decision: installed when `useDump` is not 0 and the Windows version is at
// most the configured one; a configured main version of 0 stands for 6.1.
bool ShouldInstallCrashReporter(int osMajor, int osMinor, int cfgMain, int cfgMinor, int useDump);
