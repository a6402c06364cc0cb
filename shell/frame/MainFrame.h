// CMainFrame: the terminal's top-level window. The document template creates it hidden at
// start-up; CCorvaneApp::ShowMainWindow shows it after a login and ShowReLoginDlg hides it again
// when the login ends. Around the main view it carries the title bar (with the menu bar), the
// tool bar, the status bar and the floating drawing palette; it owns the timers, the speed test
// of the market servers, the road back to the login window and the one road out of the program.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "controls/PngMenu.h"
#include "platform/pingbench/Pingbench.h"
#include "platform/win/WinMessages.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/TrayIcon.h"
#include "shell/app/DocTemplate.h"
#include "shell/bars/TitlBar.h"
#include "shell/bars/ZKStatusBar.h"
#include "shell/bars/ZKToolBar.h"
#include "shell/frame/FrameCommands.h"
#include "shell/frame/MenuBar.h"
#include "shell/frame/ToolBar.h"
#include "shell/panes/PaneDrag.h"

class CMainView;

// One market-data server found by the speed test.
struct DataSourceEntry {
  int type = 1;  // the frame adds type 1; the login window also knows type 2
  CString address;
  int port = 0;
};

// The frame's own messages.
constexpr UINT WM_COMMAND_STATE = 0x403;      // wParam a command id, lParam 1 checked / 0 unchecked
constexpr UINT WM_FRAME_SPEED_TEST = 0x464;   // Pingbench: results ready, lParam the kind
constexpr UINT WM_LOGIN_SERVERS_READY = 0x465;  // to the login window: wParam 2, the market list
constexpr UINT WM_STATUSBAR_TRADE_KIND = 0x4C6;  // to the status bar: trade kinds 172, 173
constexpr UINT WM_ACTIVE_SHOW = 0x5BC;         // a second start (wParam 100) or an activation
constexpr UINT WM_NET_BREAK = 0x5BD;           // wParam the text id of the message to show
constexpr UINT WM_HIDE_POPUPS = 0x5BE;         // mini mode entered (0) or left (1)
constexpr UINT WM_TRAY_NOTIFY = 0x214C;
constexpr UINT WM_FRAME_IGNORED = 0x2AAD;      // answered 0, nothing else
// Commands the frame handles itself.
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_UPLOAD_LOGS = 40026;
constexpr UINT ID_SPEED_TEST = 33738;
// The formula manager: full (two menu entries), add a common indicator, remove one.
constexpr UINT ID_FORMULA_MANAGER = 33333, ID_FORMULA_MANAGER_2 = 51061, ID_ADD_COMMON_INDICATOR = 33265,
               ID_REMOVE_COMMON_INDICATOR = 33266;

// Runs the formula manager over the frame in mode 0 (full), 1 (add) or 2 (remove); the formula
// dialogs register it at start-up. Without one the commands do nothing.
using FormulaManagerEntry = std::function<void(CWnd* owner, int mode)>;
void SetFormulaManagerEntry(FormulaManagerEntry entry);
const FormulaManagerEntry& GetFormulaManagerEntry();
constexpr UINT ID_FILE_PRINT_PREVIEW_CLOSE = 0xE300;
// The appearance commands: skins, the English menu's Style popup, languages, the View popup.
constexpr UINT ID_SKIN_FIRST = 33447, ID_SKIN_LAST = 33453;
constexpr UINT ID_STYLE_FIRST = 33211, ID_STYLE_LAST = 33220, ID_STYLE_WHITE_BLACK = 33213;
constexpr UINT ID_LANGUAGE_FIRST = 32860, ID_LANGUAGE_LAST = 32862;
constexpr UINT ID_VIEW_TOOLBAR = 33221, ID_VIEW_STATUSBAR = 33222, ID_VIEW_FULLSCREEN = 33226;
// The View popup's fixed positions.
constexpr int kViewPopupToolBarPos = 1;
constexpr int kViewPopupStatusBarPos = 2;

// The theme a command of the English Style popup stands for: "White-Black" (33213) the light
// theme, every other entry the dark one.
int ThemeOfStyleCommand(UINT id);

// Runs the hint shown before full screen, modal over `owner`; IDOK goes on into full screen,
// anything else leaves the frame as it was. Without a runner set, the hint dialog
// (CFullScreenTishi) runs; tests put their own answer in.
using FullScreenHintRunner = std::function<int(CWnd* owner)>;
void SetFullScreenHintRunner(FullScreenHintRunner runner);
int RunFullScreenHint(CWnd* owner);
// The frame's timers.
constexpr UINT_PTR kTimerKeepAlive = 204;
constexpr UINT_PTR kTimerDailyWork = 206;
constexpr UINT_PTR kTimerSpeedRetry = 207;
constexpr UINT_PTR kTimerQuoteFlush = 208;
// The keep-alive watchdog's period: ten ticks in a row without a frame from the market servers
// (3 s each, a keep-alive asked at every tick) and the eleventh returns to the login window, so a
// silent market server is told within 33 s.
constexpr UINT kKeepAlivePeriodMs = 3000;
// The drawing palette: tool-bar resource 216 with the 29 drawing commands 697-725.
constexpr UINT kDrawToolBarResource = 216;
constexpr UINT kFirstDrawToolCommand = 697;
constexpr int kDrawToolCount = 29;

class CMainFrame : public CFrameWnd {
 public:
  static constexpr int kMinTrackWidth = 1024;
  static constexpr int kMinTrackHeight = 580;

  CMainFrame();
  ~CMainFrame() override;

  // --- operations other parts call
  // Returns every service bound to the login to its start state.
  virtual void ResetData();
  // Goes back to the login window with `text` as its message (empty: none).
  virtual void ShowReLoginDlg(const CString& text);
  // Arms the keep-alive watchdog (timer 204) from a count of 0: the main window has shown.
  void StartKeepAliveWatch();
  // Pop-ups above the frame: the modal ones end with 1013, the others hide. ClosePopups spares
  // the trade windows that stay open in mini mode; CloseAllPopups closes the order panel too.
  void ClosePopups();
  void CloseAllPopups();
  // The speed test of the market-data servers (the login window, timer 207, kind 33).
  void StartSpeedTest(int mode);
  // The speed test of the trading servers of a backup or per-account login.
  void StartLoginSpeedTest(int mode);
  // Empties the market-server list, zeroes the reply count and stops the test.
  void ClearSpeedTest();
  // --- appearance (FrameAppearance.cpp)
  // The user's saved theme: stored back, the rise/fall shades, then SwitchTheme.
  virtual void ApplyDefaultSettings();
  // The user's chart mode (one, two or four charts) on the page when the count differs.
  virtual void ApplyChartLayout();
  // 0 dark, 1 light: colours, skin, bars, menus and every registered window follow.
  virtual void SwitchTheme(int theme);
  // TRUE: the chart menu of the language is loaded and its analysis popup goes into the main
  // menu, built for the active chart; FALSE: the popup leaves the menu. Nothing when already so.
  virtual void ShowChartMenu(BOOL show);
  // A skin of the skin table (33447-33453).
  virtual void OnSkin(UINT id);
  // 32860-32862: the interface language id - 32860 unless it is the checked one.
  virtual void OnLanguage(UINT id);
  virtual void OnViewToolBar();
  virtual void OnViewStatusBar();
  // Into full screen (after the hint) or back out of it.
  virtual void OnFullScreen();
  // Back from full screen: every step of entering undone, the saved placement restored.
  virtual void LeaveFullScreen();
  // The tool-tip text of a chart period command (TTN_GETDISPINFOW); TRUE for every id.
  virtual BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);
  // The appearance commands above; FALSE for any other id.
  BOOL OnAppearanceCommand(UINT id);
  // Lays the frame out again and repaints it with every child.
  void RefreshSkin();
  // The View popup of the main menu's system popup (position 1 with the language menu, else 0);
  // null without a menu.
  HMENU GetViewPopup() const;
  // Sends the recent daily logs to the broker's support service on a worker (command 40026);
  // never blocks the UI thread. Defined in LogUpload.cpp.
  virtual void UploadLogs();
  // The close path (WM_CLOSE, the Exit command, the mini window's close button). Runs the
  // program's teardown once; a close during a login only cancels that login.
  virtual void OnClose();
  // FALSE: moves the frame onto the work area; TRUE: onto the whole screen.
  void FitToScreen(BOOL fullScreen);
  // Moves the network tip near the frame's lower right corner.
  void PlaceNetTip();

  CZKStatusBar* GetStatusBar() { return &m_wndStatusBar; }
  CZKToolBar* GetToolBar() { return &m_wndToolBar; }
  CTitlBar* GetTitleBar() { return &m_wndTitleBar; }
  CMenuBar* GetMenuBar() const { return m_pMenuBar.get(); }
  CToolBar* GetDrawToolBar() { return &m_wndDrawTool; }
  CMainView* GetMainView() const;
  // The check state the program's windows last reported for a command (WM_COMMAND_STATE: the
  // snail calendar's 719); FALSE for a command never reported.
  BOOL IsCommandChecked(UINT id) const;

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The view and the active page window take a command first; what they leave goes to the
  // frame's command table (FrameCommands.cpp).
  BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) override;
  // Exit: the exit flag, then the close path (no exit question).
  void OnAppExit();
  // The state an update handler gives a command: 1 enabled, 0 greyed, -1 none of its business.
  int OnUpdateCommandUI(UINT id);
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void RecalcLayout(BOOL notify = TRUE) override;
  // The print preview opens (TRUE) or closes.
  virtual void OnSetPreviewMode(BOOL preview);

  // --- the notification-area icon and its menu
  // Adds the icon (id 128, callback 0x214C, the main title as its tip).
  void InitTray();
  // 0x214C: a left click restores, a right click shows the menu; 1 for another icon.
  LRESULT OnTrayNotify(WPARAM id, LPARAM mouse);
  // Brings back what belongs in front: the login window before login, else the frame or the
  // mini window.
  void RestoreFromTray();
  // Builds the menu for the environment (kept while the environment stays); it is not tracked.
  void ShowTrayMenu();
  // 8525 restore, 8526 customer centre, 8527 deposit, 8528 exit without the exit dialog.
  void OnTrayCommand(UINT id);
  CPngMenu m_trayMenu;
  NOTIFYICONDATAW m_trayData;
  HICON m_hTrayIcon = nullptr;
  // The demo flag seen when the tray menu was last discarded (-1 before the first time).
  static int s_nTrayDemoFlag;

  // --- members, in the order of their roles
  int m_nSkinCommand = 0;       // the skin command last chosen
  int m_nTheme = 0;             // 0 dark, 1 light
  int m_nLanguage = 0;          // the language carrying the check mark in the language menu
  // The window the user worked in when he chose a language from the frame's menu; the frame hands
  // the activation back to it when the menu's click activates the frame.
  HWND m_hLanguageReturn = nullptr;
  HWND m_hActiveBefore = nullptr;  // the window active before the frame took the activation
  int m_nLoginInfo = 0;         // 1 once the trading side handled the server's login information
  int m_bFirstRunDialog = 0;    // 1 while the login window shows the first-run dialog
  HWND m_hOpenTradeDlg = nullptr;  // the trade dialog the frame opened; the trading side clears it
  int m_nExitFlag = 0;           // 1 when the user asked to leave the program
  int m_bFullScreen = 0;
  WINDOWPLACEMENT m_wpPrev;     // the placement before full screen
  HMENU m_hChartMenu = nullptr;  // the analysis pop-up inserted while a chart is active
  int m_nEdgeSides[4] = {-1, -1, -1, -1};  // frame edges taken (the main view reads them)
  int m_nKeepAliveMisses = 0;
  std::uint64_t m_nKeepAliveFrames = 0;  // the market libraries' received frames at the last tick
  int m_bClosing = 0;           // 1 once the teardown ran
  std::vector<DataSourceEntry> m_dataSources;  // the market servers the speed test found
  int m_nSpeedReplies = 0;
  BYTE m_bSpeedRetry = 0;
  CString m_strServerAddress1;  // the current type-1 and type-2 market server addresses
  CString m_strServerAddress2;
  int m_bMainWndActive = 1;
  int m_bPrintPreview = 0;
  int m_nSpeedMode = 0;
  std::map<UINT, BOOL> m_commandChecks;  // WM_COMMAND_STATE's reports

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  // The bars' creation, one virtual each so a failure can be shown; FALSE fails OnCreate.
  virtual BOOL CreateStatusBar();
  virtual BOOL InitStatusBar();
  virtual BOOL CreateTitleBar();
  virtual BOOL CreateToolBar();
  // The menu bar in the title bar, showing the main view's menu; -1 without one.
  int CreateMenuBar();
  // The floating palette of the drawing tools (once per process).
  void CreateDrawToolBar();

  // --- message handlers (the message map's entries)
  LRESULT OnCloseMessage(WPARAM, LPARAM);
  LRESULT OnSize(WPARAM type, LPARAM size);
  LRESULT OnMove(WPARAM, LPARAM);
  LRESULT OnGetMinMaxInfo(WPARAM, LPARAM mmi);
  LRESULT OnQueryOpen(WPARAM, LPARAM);
  LRESULT OnShowWindow(WPARAM show, LPARAM);
  LRESULT OnTimerMessage(WPARAM id, LPARAM);
  LRESULT OnNothing(WPARAM, LPARAM);
  // Menus' owner-drawn entries: the tray menu's are measured and drawn by it.
  LRESULT OnMeasureItem(WPARAM, LPARAM mis);
  LRESULT OnDrawItem(WPARAM, LPARAM dis);
  LRESULT OnCommandState(WPARAM id, LPARAM checked);
  // The frame's command table; FALSE for a command it has no row for.
  BOOL OnFrameCommand(UINT id);
  // The update handlers applied to the items of a popup about to show.
  void OnInitMenuPopup(HMENU popup);
  void OnTimer(UINT_PTR id);
  LRESULT OnDataSourceState(WPARAM kind, LPARAM value);
  LRESULT OnActiveShow(WPARAM wParam, LPARAM lParam);
  LRESULT OnNetBreakProcess(WPARAM textId, LPARAM lParam);
  LRESULT OnHidePopups(WPARAM wParam, LPARAM lParam);
  LRESULT OnSpeedTestResult(WPARAM wParam, LPARAM kind);
  // Kind 23: title, palette caption, the system popup's check marks, menus and texts.
  void OnLanguageChanged();
  // A shown, enabled top-level window of the program other than the frame.
  bool IsOtherTopWindow(HWND wnd) const;

  CZKStatusBar m_wndStatusBar;
  CZKToolBar m_wndToolBar;
  CTitlBar m_wndTitleBar;
  // The order panel's dragging: its floating window, the docking band and the preview.
  CPaneDragController m_dragController;
  std::unique_ptr<CMenuBar> m_pMenuBar;
  CToolBar m_wndDrawTool;

 private:
  struct MessageEntry {
    UINT msg;
    LRESULT (CMainFrame::*handler)(WPARAM, LPARAM);
  };
  static const MessageEntry kMessageMap[];
  int m_bFitting = 0;  // FitToScreen's move is under way

  // The speed test's two result lists.
  void OnMarketServersTested(const std::vector<ServerTestResult>& results);
  void OnTradeServersTested(const std::vector<ServerTestResult>& results);
  // The login works from the account's own trade-server list.
  static bool PerAccountList();
  // Tells both market-data libraries to exit (state word cleared first).
  void InformMarketDataExit();
  // The teardown of the close path, steps 3-10.
  void Teardown();
  void ClosePopupsAbove(bool all);
  void EnterFullScreen();
  CString m_strToolTip;  // the text OnToolTipText handed out last (the tip reads it later)
};

// The main frame of the application, null when there is none.
CMainFrame* GetMainFrame();
// The file of the frame's icon: the client settings' main icon picture, else img/main.ico of the
// program folder.
CString MainIconPath();
// The full-screen bar's first slide step for a bar whose bottom edge is at `bottom` (screen):
// -sqrt(2 * max(bottom - 5, 0)) in single precision, truncated toward zero.
int FullScreenBarSlide(int bottom);
// Tests: the next frame makes its drawing palette again.
void ReviveDrawToolBarForTests();
// The message filter of the drawing palette's floating frame: a close clears the main view's
// palette flag, any text set becomes language-table text 2046.
void FilterDrawPaletteFrame(CMiniDockFrameWnd& frame, UINT msg, WPARAM& wParam, LPARAM& lParam);
