/*
 * Runs the client's main window: it builds the bars around the view, answers window messages,
 * drives the periodic timers and moves the user between the main window, the login window and the
 * exit. Messages enter through one dispatcher, which deals with a few special cases itself, then
 * looks in a handler table and leaves the rest to the frame base class. Notifications from the
 * data stores, speed-test replies and timer ticks come in the same way. A lost connection, a
 * silent server or an explicit call leads back to the login window, which resets the session but
 * keeps the process. Closing either cancels a login, hides or minimises the frame, or runs a
 * one-time teardown whose steps depend on their order. Flags for the active window, full screen,
 * retry, exit and closing decide which road each event takes.
 */
#include "shell/frame/MainFrame.h"

#include <algorithm>
#include <cmath>

#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/EnvironmentFiles.h"
#include "core/GridPublic.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/StockPublic.h"
#include "login/dialogs/DialogMZSM.h"
#include "login/dialogs/DlgNetTip.h"
#include "login/dialogs/DlgTestServerSpeed.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginWindowHolder.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "marketdata/TimeHelpers.h"
#include "core/ServerTime.h"
#include "platform/pingbench/Pingbench.h"
#include "platform/win/Paths.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/InstanceChannel.h"
#include "platform/win/qt/Resources.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "platform/win/qt/TrayIcon.h"
#include "shell/app/CorvaneApp.h"
#include "quoteboard/DLGKeyAngel.h"
#include "shell/bars/ExitMarket.h"
#include "shell/frame/FrameSkin.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/DlgIndentTop.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"

namespace {

// The MFC frame style that adds the document title to the caption; PreCreateWindow clears it so
// that the window text stays what SetWindowText was given.
constexpr DWORD FWS_ADDTOTITLE = 0x00008000;
constexpr UINT WM_SETTINGCHANGE = 0x001A;
constexpr UINT kAcceleratorTable = 128;
constexpr UINT kMenuResource = 129;
// Teardown puts this id in the tray data before it removes the icon.
constexpr UINT kTrayIconId = 128;
constexpr UINT kTextLatestPageName = 4135;
constexpr UINT kTextPaletteFrame = 2046;
constexpr UINT kTextPaletteCaption = 4158;
constexpr const char16_t* kLatestPage = u"最新页面";
// The road back to the login window.
constexpr UINT kTextNetBreak = 33725;
constexpr UINT kTextKeepAliveTimeout = 33729;
constexpr UINT kTextKeyWizard = 4935;
// A WM_ACTIVE_SHOW with this wParam comes from a second start of the program; OnActiveShow treats
// other values as a plain request to come to the front.
constexpr WPARAM kActiveShowSecondStart = 100;
// What DoModal returns for a dialog that ClosePopupsAbove ended. It differs from IDOK (1) and
// IDCANCEL (2), so a caller can tell a forced end from the user's choice.
constexpr int kPopupClosedResult = 1013;
constexpr std::uint8_t kDailyWorkKind = 4;
// The notification kinds the frame hears.
constexpr int kKindLoginSettings = 16;
constexpr int kKindNetState = 18;
constexpr int kKindLanguage = 23;
constexpr int kKindSourceDisconnected = 33;
constexpr int kKindTradeMessages = 172;
constexpr int kKindTradeMessagesRead = 173;
// The system popup's items and the language sub-menu's first command.
constexpr UINT kLanguageCommandBase = 32860;
constexpr UINT kCommandToolBar = 33221;
constexpr UINT kCommandStatusBar = 33222;
constexpr UINT kCommandFullScreen = 33226;
constexpr int kFeatureLanguageMenu = 11;  // "audiomenu-show"
// The net tip's box, placed from the frame's lower right corner.
// The short disclaimer's command.
constexpr int kTipRight = 315;
// Left minus right gives the box's width, 495 - 315 = 180, and top minus bottom its height, 143 -
// 35 = 108. The size test in PlaceNetTip uses the same two figures, so change them together.
constexpr int kTipLeft = 495;
constexpr int kTipBottom = 35;
constexpr int kTipTop = 143;

// The drawing palette is made once per process.
bool g_drawToolBarMade = false;

// The trade side is reached through a table of function pointers that may be unset, so test a
// pointer before calling through it.
const AppTradeSide& Trade() { return GetAppTradeSide(); }

// Null both when no controller is provided and when its handle no longer names a window, so
// callers need just the one test.
HWND ControllerWindow() {
  const AppTradeSide& t = Trade();
  HWND h = t.controllerWindow ? t.controllerWindow() : nullptr;
  return h && ::IsWindow(h) ? h : nullptr;
}

// The title strip of the order panel, which the user drags the panel by; null without one.
HWND OrderPanelTitleStrip() {
  // The cast gives null when the panel held there is not a CDlgIndent, and then there is no strip
  // to drag by.
  auto* panel = g_pPellantDlg ? dynamic_cast<CDlgIndent*>(g_pPellantDlg->m_pDlgIndent.get()) : nullptr;
  return panel && panel->m_pTitle && panel->m_pTitle->m_hWnd ? panel->m_pTitle->m_hWnd : nullptr;
}

bool MiniModeActive() {
  const AppTradeSide& t = Trade();
  return t.miniModeActive && t.miniModeActive() != 0;
}

// Null once the holder has been destroyed by Teardown, so callers check the result even late in
// the program's life.
CDlgLogin* HolderLoginWindow() {
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  return holder ? holder->GetLoginDlg() : nullptr;
}

// The palette's tool-bar resource: the 29 drawing commands in order, one image each.
void RegisterDrawToolResource() {
  // A resource that is already registered is kept, which makes a second call harmless.
  if (FindToolBarResource(kDrawToolBarResource, nullptr)) return;
  ToolBarResource resource;
  resource.bitmapId = kDrawToolBarResource;
  // The command ids are consecutive, so the position in this list ties button, image and command
  // together: image 0 belongs to the first id, image 28 to the first id plus 28.
  for (int i = 0; i < kDrawToolCount; ++i) resource.commands.push_back(kFirstDrawToolCommand + UINT(i));
  RegisterToolBarResource(kDrawToolBarResource, resource);
}

}  // namespace

CString MainIconPath() {
  // The configured picture wins; the icon in the program folder is used when the configuration
  // names none.
  CString icon = CClientConfig::GetInstance()->GetPicturePath(9);
  return icon.IsEmpty() ? GetProgramFolder() + u"img/main.ico" : icon;
}

// Clears the once-per-process mark, so the next frame created makes a palette again.
void ReviveDrawToolBarForTests() { g_drawToolBarMade = false; }

CMainFrame* GetMainFrame() {
  CWinApp* app = AfxGetApp();
  // Null before the application object exists, and also while its main window is of another type.
  return app ? dynamic_cast<CMainFrame*>(app->m_pMainWnd) : nullptr;
}

// Sees the palette frame's messages before the frame handles them. The parameters come by
// reference, so a change made here is what the frame then acts on.
void FilterDrawPaletteFrame(CMiniDockFrameWnd&, UINT msg, WPARAM&, LPARAM& lParam) {
  if (msg == WM_CLOSE) {
    // Keeps the view's own flag in step when the user closes the palette from its frame.
    if (CMainView* view = GetMainView()) view->m_bDrawPaletteShown = FALSE;
  } else if (msg == WM_SETTEXT) {
    // Whatever the framework names the palette's frame, it shows the palette's own caption.
    static CString caption;
    // The text is static because lParam carries a bare pointer to it, which must stay valid after
    // this function returns. It is loaded again for each message, so a change of language shows at
    // once.
    caption = LoadLangString(kTextPaletteFrame);
    lParam = LPARAM(caption.GetString());
  }
}

// ---------------------------------------------------------------- construction

CMainFrame::CMainFrame() {
  // Skin entry 0 is loaded here, in the constructor, so that it is in place before any bar of the
  // frame is created.
  CClientConfig* client = CClientConfig::GetInstance();
  CString display, file, ini;
  client->GetSkinEntry(0, display, file, ini);
  CString path;
  path.Format(u"%s/%s", client->GetSkinDir(), file);
  WriteLog(1, u"cmainframe loadskin<%s>...", path);
  LoadFrameSkin(path, ini);

  WriteLog(1, u"cmainframe construct...");
  // Windows requires the length field to be filled in before the structure is passed to the window
  // placement calls.
  m_wpPrev.length = sizeof(WINDOWPLACEMENT);
  // Remembers which language item is ticked in the menu; OnLanguageChanged needs the old value to
  // remove that tick.
  m_nLanguage = GetCurrentLanguage();
  WriteLog(1, u"cmainframe construct end...");
}

CMainFrame::~CMainFrame() {
  // The registration is withdrawn only if it still points at this frame, so that a newer frame's
  // registration survives the end of an older one.
  if (m_hWnd && GetCommandStateWnd() == m_hWnd) SetCommandStateWnd(nullptr);
}

// Null until a view is active, and when the active view is of another type; the handlers here test
// for it.
CMainView* CMainFrame::GetMainView() const { return dynamic_cast<CMainView*>(GetActiveView()); }

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CFrameWnd::PreCreateWindow(cs)) return FALSE;
  // The clip styles keep the frame from painting over the bars and the view, and siblings from
  // painting over each other.
  cs.style = LONG((DWORD(cs.style) & ~FWS_ADDTOTITLE) | WS_CLIPCHILDREN | WS_CLIPSIBLINGS);

  const CString& className = GetInstanceWndClassName();
  WNDCLASSW existing;
  // The class outlives the frame that registered it, so a later frame in the same process finds it
  // and skips the registration.
  if (!GetClassInfoW(nullptr, className, &existing)) {
    const CString icon = MainIconPath();
    WNDCLASSW wc;
    // Without this class style a window gets no double-click messages.
    wc.style = CS_DBLCLKS;
    wc.hIcon = static_cast<HICON>(LoadImageW(nullptr, icon, IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = className;
    RegisterClassW(&wc);
  }
  // A second start finds the instance through the class: the frame listens with it (again for a
  // frame made after an earlier one's exit stopped listening).
  if (GetClassInfoW(nullptr, className, &existing)) StartInstanceListener(className);
  // The class name has to be set here, before the window is created: the listener started above
  // works under the same name.
  cs.lpszClass = className;
  return TRUE;
}

BOOL CMainFrame::CreateStatusBar() {
  return m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM | CBRS_BORDER_TOP, AFX_IDW_STATUS_BAR);
}
BOOL CMainFrame::InitStatusBar() { return m_wndStatusBar.Init(); }
BOOL CMainFrame::CreateTitleBar() { return m_wndTitleBar.Create(this); }
BOOL CMainFrame::CreateToolBar() { return m_wndToolBar.Create(this); }

// Builds the frame in a fixed order: status bar, title bar, menu bar, tool bar, palette, then
// layout, timers and registrations. A result of -1 makes the creation of the window fail, which
// happens when the status, title or tool bar cannot be made.
int CMainFrame::OnCreate(LPCREATESTRUCT cs) {
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  WriteLog(1, u"cmainframe oncreate 1...");

  // The title bar replaces the system caption.
  ModifyStyle(WS_CAPTION, 0);
  WriteLog(1, u"cmainframe oncreate 2...");
  WriteLog(1, u"zkstatusbar::init ");
  if (!CreateStatusBar()) {
    WriteLog(1, u"zkstatusbar::init create fail");
    WriteLog(1, u"cmainframe oncreate create statusbar fail...");
    return -1;
  }
  if (!InitStatusBar()) {
    WriteLog(1, u"cmainframe oncreate create statusbar fail...");
    return -1;
  }
  WriteLog(1, u"cmainframe oncreate 1...");

  if (!CreateTitleBar()) {
    WriteLog(1, u"cmainframe oncreate create toolbar fail...");
    return -1;
  }
  WriteLog(1, u"cmainframe oncreate 4...");

  // The command-bar site is this frame itself: it always exists.
  WriteLog(1, u"cmainframe oncreate 6...");

  // The menu bar is a child of the title bar and so comes after it. Its failure is just logged,
  // and the frame then runs without a menu bar.
  CreateMenuBar();
  WriteLog(1, u"cmainframe oncreate 7...");
  if (m_pMenuBar && m_pMenuBar->m_hWnd) m_wndTitleBar.SetMenuBar(m_pMenuBar.get());
  WriteLog(1, u"cmainframe oncreate 8...");
  if (!m_pMenuBar) WriteLog(1, u"cmainframe oncreate create commandbars fail...");
  WriteLog(1, u"cmainframe oncreate 9...");

  if (!CreateToolBar()) {
    WriteLog(1, u"cmainframe oncreate toolbar fail...");
    return -1;
  }
  WriteLog(1, u"cmainframe oncreate 10...");

  // The painting theme and the command bars' display options are those of our own bars.
  WriteLog(1, u"cmainframe oncreate 11...");
  WriteLog(1, u"cmainframe oncreate 12...");
  // The keys of accelerator table 128 are the hot keys', which the hot-key routing handles.
  (void)kAcceleratorTable;
  WriteLog(1, u"cmainframe oncreate 13...");

  // The frame must allow docking before a bar can be floated, so this comes ahead of the palette.
  EnableDocking(CBRS_ALIGN_ANY);
  CreateDrawToolBar();
  WriteLog(1, u"cmainframe oncreate 14...");

  // Lays out the bars made so far in one pass; the range covers the standard control-bar ids,
  // among them the status bar's.
  RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, 0);
  WriteLog(1, u"cmainframe oncreate 15...");

  // One tick a minute matches the test in OnTimer, which looks for one particular minute of the
  // day.
  SetTimer(kTimerDailyWork, 60000);
  WriteLog(1, u"cmainframe oncreate 16...");

  // The order panel's floating window and docking indicators, given to the view's dock host.
  if (CMainView* view = GetMainView()) {
    // The controller is created before it is published through SetPaneDragController, so nobody
    // can be handed an unfinished one. Without a view this step is skipped.
    m_dragController.Create(this, &view->m_wndPaneManager);
    SetPaneDragController(&m_dragController);
    m_dragController.PlaceDockIndicators();
  }
  WriteLog(1, u"cmainframe oncreate 17...");

  // From here on the stores know this window. The bars and the palette that OnDataSourceState
  // updates have been made by now.
  CState::GetInstance()->AddWnd(m_hWnd);
  CLangPublic::GetInstance()->AddWnd(m_hWnd);
  CConfig::GetInstance()->AddWnd(m_hWnd);
  CTradeData::GetInstance()->AddNotifyWnd(m_hWnd);
  WriteLog(1, u"cmainframe oncreate 18...");

  // Ties the speed test's replies to OnSpeedTestResult by way of the message table.
  if (IPingbench* bench = GetAppPingbench()) bench->SetNotifyWindow(m_hWnd, WM_FRAME_SPEED_TEST);
  WriteLog(1, u"cmainframe oncreate 19...");

  SetWindowText(CClientConfig::GetInstance()->GetText(3));
  WriteLog(1, u"cmainframe oncreate 20...");

  InitTray();
  WriteLog(1, u"cmainframe oncreate 21...");

  PlaceNetTip();
  WriteLog(1, u"cmainframe oncreate 22...");

  // Killing and setting the timer again starts a full 500 ms period; OnDataSourceState does the
  // same after the flush was stopped.
  KillTimer(kTimerQuoteFlush);
  SetTimer(kTimerQuoteFlush, 500);
  // The chart tools report the check state of their commands here.
  SetCommandStateWnd(m_hWnd);
  WriteLog(1, u"cmainframe oncreate 23...");
  WriteLog(1, u"cmainframe oncreate end...");
  return 0;
}

// The bar is built in a local pointer and handed over at the end, so m_pMenuBar stays null after a
// failure. OnCreate tests exactly that.
int CMainFrame::CreateMenuBar() {
  auto bar = std::make_unique<CMenuBar>();
  if (!bar->Create(&m_wndTitleBar, this, u"Menu Bar", kMenuResource)) return -1;
  // The bar can neither dock to an edge nor float, and shows no gripper.
  bar->ClearFlags(xtpFlagAlignAny);
  bar->ShowGripper(FALSE);
  if (CMainView* view = GetMainView())
    if (HMENU menu = view->GetMainMenu()) bar->SetMenu(menu);
  m_pMenuBar = std::move(bar);
  return 0;
}

// Makes the floating palette of drawing tools: register the resource, create the bar, arrange its
// buttons in rows, then float it hidden near the right of the screen.
void CMainFrame::CreateDrawToolBar() {
  if (g_drawToolBarMade) return;
  // Marked before the work starts, so a failed attempt is not repeated by a later frame either.
  g_drawToolBarMade = true;
  RegisterDrawToolResource();
  if (!m_wndDrawTool.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | CBRS_TOOLTIPS | CBRS_SIZE_FIXED, AFX_IDW_TOOLBAR) ||
      !m_wndDrawTool.LoadToolBar(kDrawToolBarResource)) {
    WriteLog(1, u"cmainframe createtooldrawline fail...");
    return;
  }
  for (int i = 0; i < m_wndDrawTool.GetCount(); ++i) {
    UINT style = m_wndDrawTool.GetButtonStyle(i);
    // Three buttons to a row: those at index 2, 5, 8 and so on end a row. With 29 buttons this
    // gives nine full rows and a last one of two. The wrap style is also removed from the other
    // buttons, whatever they had before.
    if ((i + 1) % 3 == 0) style |= TBBS_WRAPPED;
    else style &= ~TBBS_WRAPPED;
    m_wndDrawTool.SetButtonStyle(i, style);
  }
  // No edge is allowed, so the palette can float but not dock.
  m_wndDrawTool.EnableDocking(0);
  m_wndDrawTool.SetWindowText(LoadLangString(kTextPaletteCaption));
  // Hidden before it is floated, so the palette starts out closed.
  ShowControlBar(&m_wndDrawTool, FALSE, FALSE);
  // On a screen of 1920 by 1080 this is the point (1520, 270).
  const POINT at{GetSystemMetrics(SM_CXSCREEN) - 400, GetSystemMetrics(SM_CYSCREEN) / 4};
  FloatControlBar(&m_wndDrawTool, at);
  if (CMiniDockFrameWnd* floating = m_wndDrawTool.GetFloatingFrame()) {
    // The floating frame exists only after FloatControlBar, so this is the first moment the filter
    // can be attached.
    floating->SetMessageFilter(&FilterDrawPaletteFrame);
    // Once the filter is in place the frame's caption follows it.
    floating->SetWindowText(LoadLangString(kTextPaletteCaption));
  }
  WriteLog(1, u"cmainframe createtooldrawline end...");
}

// ---------------------------------------------------------------- window rules

void CMainFrame::PlaceNetTip() {
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  if (!holder) return;  // destroyed by the final close: never made again
  CDlgNetTip* tip = holder->GetNetTipWnd();
  if (!tip || !::IsWindow(tip->m_hWnd) || !m_hWnd) return;
  CRect rc;
  GetWindowRect(&rc);
  // A frame that is not wider than the tip's 180 or lower than 109 leaves the tip where it was.
  if (rc.Width() <= 180 || rc.Height() < 109) return;
  // For a frame whose right edge is at 1920 and bottom edge at 1040 the tip goes to (1425, 897),
  // 180 wide and 108 high, which leaves 315 free on its right and 35 below.
  tip->MoveWindow(rc.right - kTipLeft, rc.bottom - kTipTop, kTipLeft - kTipRight, kTipTop - kTipBottom);
}

// Gives a maximised frame its exact rectangle: the work area, which leaves the taskbar free, or
// the whole primary screen in full-screen mode.
void CMainFrame::FitToScreen(BOOL fullScreen) {
  CRect target;
  if (!fullScreen) {
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &target, 0);
  } else {
    // Our frame has no borders of its own: the whole screen is the client area.
    target.SetRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  }
  CRect now;
  GetWindowRect(&now);
  // Moving just on a difference spares a needless round of size messages.
  if (now != target) MoveWindow(&target, TRUE);
}

void CMainFrame::RecalcLayout(BOOL notify) {
  CFrameWnd::RecalcLayout(notify);
  // The base class may lay out before the title bar has a window, hence the test; the title bar's
  // own parts follow once its new size is known.
  if (m_wndTitleBar.m_hWnd) m_wndTitleBar.RecalcLayout();
}

// ClosePopupsAbove reads this flag to close an open print preview first.
void CMainFrame::OnSetPreviewMode(BOOL preview) { m_bPrintPreview = preview ? 1 : 0; }

LRESULT CMainFrame::OnSize(WPARAM type, LPARAM size) {
  // The base lays the bars and the view out.
  LRESULT r = 0;
  CFrameWnd::OnWndMsg(WM_SIZE, type, size, &r);
  // FitToScreen moves the window, which sends WM_SIZE again while this one is still being handled.
  // The flag stops that nested call from fitting once more.
  if (type == SIZE_MAXIMIZED && !m_bFitting) {
    m_bFitting = 1;
    FitToScreen(m_bFullScreen);
    m_bFitting = 0;
  }
  PlaceNetTip();
  m_dragController.PlaceDockIndicators();
  // The full-screen bar stays centred over the frame.
  if (CMainView* view = GetMainView(); view && view->m_wndFloatingToolbar.m_hWnd) {
    CRect rc;
    GetWindowRect(&rc);
    view->m_wndFloatingToolbar.CenterIn(rc.left, rc.right);
  }
  return 0;
}

// The tip and the dock indicators have screen positions of their own, so a move without a change
// of size must place them again too.
LRESULT CMainFrame::OnMove(WPARAM, LPARAM) {
  Default();
  PlaceNetTip();
  m_dragController.PlaceDockIndicators();
  return 0;
}

LRESULT CMainFrame::OnGetMinMaxInfo(WPARAM, LPARAM lParam) {
  if (auto* mmi = reinterpret_cast<MINMAXINFO*>(lParam)) {
    // The smallest size the user can drag the frame to; the default handling then sees the
    // structure with these values in it.
    mmi->ptMinTrackSize.x = kMinTrackWidth;
    mmi->ptMinTrackSize.y = kMinTrackHeight;
  }
  return Default();
}

// Zero refuses to open the window from its icon. That holds while the login window has taken over,
// after ShowReLoginDlg has cleared the flag.
LRESULT CMainFrame::OnQueryOpen(WPARAM, LPARAM) { return m_bMainWndActive ? Default() : 0; }

// Reports the frame's visibility to the state store. Hiding the frame also hides the chart
// palettes, but showing it does not bring them back here.
LRESULT CMainFrame::OnShowWindow(WPARAM show, LPARAM) {
  const LRESULT r = Default();
  CState::GetInstance()->SetFrameShown(show ? 1 : 0);
  if (!show)
    if (CMainView* view = GetMainView()) view->HideChartPalettes();
  return r;
}

BOOL CMainFrame::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_SYSCOMMAND && msg->hwnd == m_hWnd) {
    // Windows uses the low four bits of a system command itself: a double click on a caption
    // arrives as 0xF032, and the mask turns it into SC_MAXIMIZE, 0xF030.
    const UINT command = UINT(msg->wParam) & 0xFFF0;
    if (command == SC_MAXIMIZE || command == SC_MINIMIZE || command == SC_RESTORE) {
      if (command == SC_RESTORE && ControllerWindow())
        if (HWND popup = Trade().popupWindow ? Trade().popupWindow() : nullptr) ::PostMessageW(popup, WM_CLOSE, 0, 0);
      // Swallows the command while the login window is in charge, so the main window cannot come
      // back behind it.
      if (!m_bMainWndActive) return TRUE;
    }
  }
  // The view is told of each mouse move in screen coordinates, whichever window of the program the
  // message is for.
  if (msg->message == WM_MOUSEMOVE)
    if (CMainView* view = GetMainView()) view->TrackToolsStrip(msg->pt);
  // The order panel's drag controller follows the mouse; the message goes on to its window.
  if (msg->message >= WM_MOUSEFIRST && msg->message <= WM_MOUSELAST)
    m_dragController.OnMouseMessage(msg, OrderPanelTitleStrip());
  return CFrameWnd::PreTranslateMessage(msg);
}

// ---------------------------------------------------------------- message map

// The frame's messages; WM_COMMAND and WM_SETTINGCHANGE are routed in OnWndMsg.
const CMainFrame::MessageEntry CMainFrame::kMessageMap[] = {
    {WM_CLOSE, &CMainFrame::OnCloseMessage},
    {WM_SIZE, &CMainFrame::OnSize},
    {WM_MOVE, &CMainFrame::OnMove},
    {WM_GETMINMAXINFO, &CMainFrame::OnGetMinMaxInfo},
    {WM_QUERYOPEN, &CMainFrame::OnQueryOpen},
    {WM_SHOWWINDOW, &CMainFrame::OnShowWindow},
    {WM_TIMER, &CMainFrame::OnTimerMessage},
    {WM_USER + 1, &CMainFrame::OnDataSourceState},
    {WM_ACTIVE_SHOW, &CMainFrame::OnActiveShow},
    {WM_NET_BREAK, &CMainFrame::OnNetBreakProcess},
    {WM_HIDE_POPUPS, &CMainFrame::OnHidePopups},
    {WM_FRAME_SPEED_TEST, &CMainFrame::OnSpeedTestResult},
    {WM_TRAY_NOTIFY, &CMainFrame::OnTrayNotify},
    {WM_FRAME_IGNORED, &CMainFrame::OnNothing},
    {WM_COMMAND_STATE, &CMainFrame::OnCommandState},
};

// Accepts a live window that could take the activation: visible, not a child, not this frame, and
// not disabled, as the owner of a modal dialog is.
bool CMainFrame::IsOtherTopWindow(HWND wnd) const {
  return wnd && wnd != m_hWnd && ::IsWindow(wnd) && ::IsWindowVisible(wnd) && ::IsWindowEnabled(wnd) &&
         !(::GetWindowLongW(wnd, GWL_STYLE) & WS_CHILD);
}

// Dispatch order matters here: activation is noted and passes on, the special messages are
// answered, then the table, then the base class. A message found in the table reaches the base
// class only if its handler passes it on.
BOOL CMainFrame::OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
    // On activation lParam names the window that loses it; it is null when that window belongs to
    // another process.
    m_hActiveBefore = reinterpret_cast<HWND>(lParam);
    const HWND back = m_hLanguageReturn;
    // Cleared before the window is used, because SetForegroundWindow sets off further activation
    // messages. The return therefore happens once, and not at all if another window was active
    // before.
    m_hLanguageReturn = nullptr;
    if (back && back == m_hActiveBefore && IsOtherTopWindow(back)) ::SetForegroundWindow(back);
  }
  // The menus' update handlers, before a popup of the menu bar shows.
  if (msg == WM_INITMENUPOPUP) {
    OnInitMenuPopup(reinterpret_cast<HMENU>(wParam));
    if (result) *result = 0;
    return TRUE;
  }
  // The tool tips of the drawing palette ask the frame for their texts.
  if (msg == WM_NOTIFY && lParam) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->code == TTN_GETDISPINFOW) {
      LRESULT answer = 0;
      // When the frame has no text for this id the message goes on to the base class.
      if (OnToolTipText(UINT(header->idFrom), header, &answer)) {
        if (result) *result = answer;
        return TRUE;
      }
    }
  }
  // The tray menu's owner-drawn entries; every other item goes the usual way.
  if ((msg == WM_MEASUREITEM && OnMeasureItem(wParam, lParam)) || (msg == WM_DRAWITEM && OnDrawItem(wParam, lParam))) {
    if (result) *result = TRUE;
    return TRUE;
  }
  // A minimised frame answers a settings change itself, and the base class does not get to see it.
  if (msg == WM_SETTINGCHANGE && IsIconic()) {
    if (result) *result = 1;
    return TRUE;
  }
  for (const MessageEntry& entry : kMessageMap) {
    if (entry.msg != msg) continue;
    const LRESULT answer = (this->*entry.handler)(wParam, lParam);
    if (result) *result = answer;
    return TRUE;
  }
  BOOL handled = CFrameWnd::OnWndMsg(msg, wParam, lParam, result);
  // Runs after the usual routing and does not alter its answer, so a command handled elsewhere
  // starts the upload as well.
  if (msg == WM_COMMAND && LOWORD(wParam) == ID_UPLOAD_LOGS) UploadLogs();
  return handled;
}

// The default handling would destroy the window at once; here OnClose decides, and the window goes
// away only through Teardown.
LRESULT CMainFrame::OnCloseMessage(WPARAM, LPARAM) {
  OnClose();
  return 0;
}

// Marks a message as handled without doing anything, which keeps it from the base class.
LRESULT CMainFrame::OnNothing(WPARAM, LPARAM) { return 0; }

// Keeps the last reported state for each command id, for IsCommandChecked to look up.
LRESULT CMainFrame::OnCommandState(WPARAM id, LPARAM checked) {
  m_commandChecks[UINT(id)] = checked ? TRUE : FALSE;
  return 0;
}

// A command whose state was never reported counts as unchecked.
BOOL CMainFrame::IsCommandChecked(UINT id) const {
  const auto it = m_commandChecks.find(id);
  return it != m_commandChecks.end() && it->second;
}

LRESULT CMainFrame::OnTimerMessage(WPARAM id, LPARAM) {
  OnTimer(UINT_PTR(id));
  // Every tick ends with the default handling.
  return Default();
}

namespace {
// The static inside the function is made at first use, so the entry can be set or read during
// start-up without depending on the order in which files are initialised.
FormulaManagerEntry& FrameFormulaManager() {
  static FormulaManagerEntry entry;
  return entry;
}
}  // namespace

void SetFormulaManagerEntry(FormulaManagerEntry entry) { FrameFormulaManager() = std::move(entry); }
const FormulaManagerEntry& GetFormulaManagerEntry() { return FrameFormulaManager(); }


// ---------------------------------------------------------------- timers and notifications

void CMainFrame::OnTimer(UINT_PTR id) {
  switch (id) {
    case kTimerKeepAlive:
      // A frame from a market server since the last tick (the answer to the keep-alive asked then,
      // or anything else) is a sign of life: the count of missed ticks starts again.
      if (const std::uint64_t received = CDataInterface::GetInstance()->KeepAlive(); received != m_nKeepAliveFrames) {
        // The new count becomes the mark for the next tick: it is the change that shows life, not
        // the size of the number.
        m_nKeepAliveFrames = received;
        m_nKeepAliveMisses = 0;
        break;
      }
      // Ten silent ticks raise the count from 0 to 10 and the eleventh gives up. The break is thus
      // noticed after eleven periods in a row without a frame; a single frame in between starts
      // the count from 0.
      if (m_nKeepAliveMisses <= 9) {
        ++m_nKeepAliveMisses;
        break;
      }
      {
        // The count is saved for the log, then the timer stops before the login window is shown,
        // so no further tick can report the same break again.
        const int missed = m_nKeepAliveMisses;
        m_nKeepAliveMisses = 0;
        KillTimer(kTimerKeepAlive);
        WriteLog(1, u"OnTimer keepalive timeout.count=%d", missed);
        ShowReLoginDlg(LoadLangString(kTextKeepAliveTimeout));
      }
      break;
    case kTimerDailyWork: {
      // The market server's clock, split as it is (no zone): the daily work belongs to 04:05
      // of server time whatever the local zone is.
      DateParts parts;
      SplitGmtTime(__int64(GetMarketServerTime()), &parts);
      // Hour and minute must both match, and with a period of one minute this comes up about once
      // a day.
      if (parts.hour == 4 && parts.minute == 5) CData::GetInstance()->ClearMarketKind(kDailyWorkKind);
      break;
    }
    case kTimerSpeedRetry:
      // The flag sends the result down the reconnect branch of OnMarketServersTested; the test
      // repeats the mode of the last one.
      m_bSpeedRetry = 1;
      StartSpeedTest(m_nSpeedMode);
      break;
    case kTimerQuoteFlush:
      // The quotes that changed since the last tick reach their windows (kinds 1 and 11).
      if (CMarketData* market = CData::GetInstance()->GetMarketData()) market->FlushChanged();
      break;
    default:
      break;
  }
}

// Handles the stores' notifications by kind. The answer is -1 for each of them, known or not.
LRESULT CMainFrame::OnDataSourceState(WPARAM wParam, LPARAM lParam) {
  switch (int(wParam)) {
    case kKindLoginSettings:
      KillTimer(kTimerQuoteFlush);
      SetTimer(kTimerQuoteFlush, 500);
      break;
    case kKindNetState: {
      const int state = CState::GetInstance()->GetNetState();
      // State 2 counts as a break only while the main window is not marked as shown; state 4
      // counts in either case.
      if (state == 4 || (state == 2 && !CConfig::GetInstance()->IsMainWindowShown())) {
        KillTimer(kTimerKeepAlive);
        CDlgLogin* login = HolderLoginWindow();
        // Posted rather than called, so the notification returns before the session is torn down.
        // Nothing is posted when the login window is already visible.
        if (!login || !login->m_hWnd || !login->IsWindowVisible()) PostMessage(WM_NET_BREAK, kTextNetBreak, 0);
      }
      break;
    }
    case kKindLanguage:
      OnLanguageChanged();
      break;
    case kKindSourceDisconnected:
      WriteLog(3, u"data src state disconnected from(%d).", int(lParam));
      // In state 1 no new test is started; in the others the servers are measured again with the
      // last mode.
      if (CState::GetInstance()->GetNetState() != 1) {
        m_bSpeedRetry = 1;
        StartSpeedTest(m_nSpeedMode);
      }
      break;
    case kKindTradeMessages:
    case kKindTradeMessagesRead:
      // Both kinds reach the status bar as the same message without parameters, so the bar is not
      // told which one it was.
      if (m_wndStatusBar.m_hWnd) m_wndStatusBar.PostMessage(WM_STATUSBAR_TRADE_KIND, 0, 0);
      break;
    default:
      break;
  }
  return LRESULT(-1);
}

// Applies a new language to whatever already exists: window texts, menu ticks, tool bar, stock
// texts and the key wizard. A part without a window is passed over.
void CMainFrame::OnLanguageChanged() {
  SetWindowText(CClientConfig::GetInstance()->GetText(3));
  if (CMiniDockFrameWnd* floating = m_wndDrawTool.GetFloatingFrame())
    floating->SetWindowText(LoadLangString(kTextPaletteFrame));
  CMainView* view = GetMainView();
  HMENU mainMenu = view ? view->GetMainMenu() : nullptr;
  if (mainMenu) {
    HMENU system = ::GetSubMenu(mainMenu, 0);
    if (CClientConfig::GetInstance()->IsFeatureOn(kFeatureLanguageMenu)) {
      // The old item loses its tick before m_nLanguage takes the new value; in the other order the
      // old tick would remain. The new item is then found as the base command plus the language
      // number, so language 2 is 32862.
      if (HMENU languages = system ? ::GetSubMenu(system, 0) : nullptr) {
        ::CheckMenuItem(languages, kLanguageCommandBase + UINT(m_nLanguage), MF_BYCOMMAND | MF_UNCHECKED);
        m_nLanguage = CLangPublic::GetInstance()->GetLanguage();
        ::CheckMenuItem(languages, kLanguageCommandBase + UINT(m_nLanguage), MF_BYCOMMAND | MF_CHECKED);
      }
    }
    if (system) {
      // The bars' own visibility, whether or not the frame shows right now.
      const bool toolBar = m_wndToolBar.m_hWnd && (m_wndToolBar.GetStyle() & WS_VISIBLE);
      ::CheckMenuItem(system, kCommandToolBar, MF_BYCOMMAND | (toolBar ? MF_CHECKED : MF_UNCHECKED));
      if (!toolBar && m_bFullScreen) ::EnableMenuItem(system, kCommandToolBar, MF_BYCOMMAND | MF_GRAYED);
      const bool statusBar = m_wndStatusBar.m_hWnd && (m_wndStatusBar.GetStyle() & WS_VISIBLE);
      ::CheckMenuItem(system, kCommandStatusBar, MF_BYCOMMAND | (statusBar ? MF_CHECKED : MF_UNCHECKED));
      if (m_bFullScreen) ::CheckMenuItem(system, kCommandFullScreen, MF_BYCOMMAND | MF_CHECKED);
    }
  }
  if (view) {
    view->UpdateMenus();
    int kind = 0;
    if (view->GetActiveBusinessWnd(&kind)) view->UpdateMenus();
  }
  m_wndToolBar.ApplyLanguage();
  CStockPublic::GetInstance()->LoadTexts();
  if (CDLGKeyAngel* wizard = GetKeyWizard(); wizard && wizard->m_hWnd)
    wizard->SetWindowText(LoadLangString(kTextKeyWizard));
}

// Brings the program to the front. A second start affects the main or mini window after login;
// other requests raise the first visible window of three, or fall back to the login window.
LRESULT CMainFrame::OnActiveShow(WPARAM wParam, LPARAM) {
  const bool mini = MiniModeActive();
  if (wParam == kActiveShowSecondStart) {
    // Before login a second start changes nothing.
    if (!IsAppLoggedIn()) return 0;
    WriteLog(1, u"recv active [%s]...m_bExitApp=%d", GetInstanceWndClassName(), m_nExitFlag ? 1 : 0);
    if (Trade().miniModeWindow && Trade().miniModeWindow() && Trade().showMiniMode) Trade().showMiniMode(mini ? 1 : 0);
    if (!mini) {
      // A frame hidden in the tray stays hidden; a minimised one comes back without activation.
      if (IsWindowVisible()) {
        if (IsIconic()) ShowWindow(SW_SHOWNOACTIVATE);
        SetForegroundWindow();
      }
    }
    WriteLog(1, u"recv active end...");
    return 0;
  }
  if (mini) return 0;
  // One UI thread here: the foreground window's input is already ours, nothing to attach.
  CDlgLogin* login = HolderLoginWindow();
  LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
  CWnd* statement = holder ? reinterpret_cast<CWnd*>(holder->ExistingLoginSMDlg()) : nullptr;
  // The order is the priority: the frame, then the statement dialog, then the login window. The
  // first visible one is restored if minimised and raised, and the search ends there.
  for (CWnd* wnd : {static_cast<CWnd*>(this), statement, static_cast<CWnd*>(login)}) {
    if (!wnd || !wnd->m_hWnd || !wnd->IsWindowVisible()) continue;
    if (wnd->IsIconic()) wnd->ShowWindow(SW_SHOWNOACTIVATE);
    wnd->SetForegroundWindow();
    wnd->BringWindowToTop();
    return 0;
  }
  WriteLog(1, u"MainFrm OnActiveShow.");
  // None of the three was visible, so the login window comes back with an empty tip.
  ShowReLoginDlg(CString());
  return 0;
}

// The wParam is the id of the text that the login window will show as the reason.
LRESULT CMainFrame::OnNetBreakProcess(WPARAM textId, LPARAM) {
  WriteLog(4, u"OnNetBreakProcess");
  ::ReleaseCapture();
  CState::GetInstance()->SetReconnectFlag(0);
  const CString text = LoadLangString(UINT(textId));
  // Popups go first, while the frame is still in place; ShowReLoginDlg goes over them once more
  // after hiding it.
  CloseAllPopups();
  if (ControllerWindow()) {
    const AppTradeSide& t = Trade();
    if (t.setLoginState) t.setLoginState(-1, 1, 0);
    if (t.resetController) t.resetController();
    if (t.killControllerTimer) t.killControllerTimer();
    const int link = t.linkState ? t.linkState() : 0;
    if (link <= 3 && t.setLinkState) t.setLinkState(link);
  }
  WriteLog(1, u"MainFrm NetBreakProcess ");
  ShowReLoginDlg(text);
  return 0;
}

// With wParam 0 the popups close; with 1 the floating tool bar comes back, in full-screen mode
// only. Other values do nothing, and the answer is 1 in each case.
LRESULT CMainFrame::OnHidePopups(WPARAM wParam, LPARAM) {
  if (wParam == 0) {
    ClosePopups();
  } else if (wParam == 1 && m_bFullScreen) {
    CMainView* view = GetMainView();
    CFloatingToolbar* bar = view ? &view->m_wndFloatingToolbar : nullptr;
    if (bar && bar->m_hWnd) {
      bar->ShowWindow(SW_SHOW);
      bar->SetTimer(CFloatingToolbar::kTimerSlide, 20, nullptr);
      CRect rc;
      bar->GetWindowRect(&rc);
      // The step of the slide is worked out from where the bar's lower edge is now, and the 20 ms
      // timer started above carries the movement on.
      bar->m_nSlide = FullScreenBarSlide(rc.bottom);
    }
  }
  return 1;
}

int FullScreenBarSlide(int bottom) { return CFloatingToolbar::SlideUpSpeed(bottom); }

void CMainFrame::ClosePopups() { ClosePopupsAbove(false); }

void CMainFrame::CloseAllPopups() { ClosePopupsAbove(true); }

// With all set, the panes are told to close as well, and windows that mini mode would keep open
// are not spared.
void CMainFrame::ClosePopupsAbove(bool all) {
  TraceAppCall(all ? "frame: CloseAllPopups" : "frame: ClosePopups");
  // Sent, not posted, so the preview is closed before the walk over the windows begins.
  if (m_bPrintPreview) SendMessage(WM_COMMAND, ID_FILE_PRINT_PREVIEW_CLOSE, 0);
  if (all)
    if (CMainView* view = GetMainView(); view && view->m_wndPaneManager.m_hWnd)
      view->m_wndPaneManager.SendMessage(WM_PANE_COMMAND, 3, 0);
  const bool minimised = IsIconic();
  const bool mini = MiniModeActive();
  // Owned windows lie above their owner in the z-order, so walking upwards from the frame passes
  // the program's popups. It also meets windows of other programs, which are sorted out below.
  HWND next = ::GetWindow(m_hWnd, GW_HWNDPREV);
  while (next) {
    HWND wnd = next;
    // Taken before the window is touched: an ended dialog goes away once its loop unwinds.
    next = ::GetWindow(wnd, GW_HWNDPREV);
    // Only windows attached to an object of this program have a permanent entry; others are passed
    // over untouched.
    CWnd* permanent = CWnd::FromHandlePermanent(wnd);
    if (!permanent) continue;
    if (!(::GetWindowLongW(wnd, GWL_STYLE) & WS_POPUP)) continue;
    // Windows hides the owned popups of a minimised frame, so in that case an invisible one still
    // has to be dealt with, or it would reappear on restoring.
    if (!::IsWindowVisible(wnd) && !minimised) continue;
    if (!all && mini && Trade().isMiniKeepOpenWindow && Trade().isMiniKeepOpenWindow(wnd)) continue;
    auto* dialog = dynamic_cast<CDialog*>(permanent);
    WCHAR className[16] = {};
    ::GetClassNameW(wnd, className, 16);
    // A modal dialog must be ended rather than hidden: a hidden one would keep its loop running
    // and its owner disabled. A window of the system dialog class without a CDialog object is left
    // as it is.
    if ((dialog && dialog->IsModalLoopRunning()) || CString(className) == u"#32770") {
      if (dialog) dialog->EndDialog(kPopupClosedResult);
    } else {
      ::ShowWindow(wnd, SW_HIDE);
    }
  }
}

// ---------------------------------------------------------------- speed test

void CMainFrame::StartSpeedTest(int mode) {
  // Old replies and the old server list are dropped first, since results are appended to the list.
  // This happens even when there is no test engine and nothing can start.
  ClearSpeedTest();
  IPingbench* bench = GetAppPingbench();
  if (!bench) return;
  bench->SetTestMode(mode);
  // Kept for the retry timer and the disconnect notification, which both repeat the test in this
  // mode.
  m_nSpeedMode = mode;
  CConfig* config = CConfig::GetInstance();
  bench->SetDemo(config->GetDemoFlag() != 0);
  // A demo flag of 3 (demo, chosen by the account's number) is the plain demo flag from here on.
  if (config->GetDemoFlag()) {
    config->SetDemo(1);
    bench->SetDemo(TRUE);
  } else {
    bench->SetDemo(FALSE);
  }
  bench->SetAccountName(PerAccountList() ? config->GetAccountName() : CString());
  std::vector<ServerTestResult> scratch;
  // TRUE starts the test and the vector is not read. The results are fetched later by
  // OnSpeedTestResult, which calls the same method with FALSE.
  bench->ServerTest(TRUE, kPingbenchMarketKind, scratch);
}

// Tests the trade servers. It leaves m_nSpeedMode alone, so a later market retry still uses the
// mode of the last market test.
void CMainFrame::StartLoginSpeedTest(int mode) {
  ClearSpeedTest();
  IPingbench* bench = GetAppPingbench();
  if (!bench) return;
  bench->SetTestMode(mode);
  bench->SetOption(1);
  bench->SetAccountName(PerAccountList() ? CConfig::GetInstance()->GetAccountName() : CString());
  std::vector<ServerTestResult> scratch;
  bench->ServerTest(TRUE, kPingbenchTradeKind, scratch);
}

// Tells whether the tests should send the account name; OnTradeServersTested can switch this off
// after a test without results.
bool CMainFrame::PerAccountList() {
  return CConfig::GetInstance()->Parked().loginFlags[CConfig::kLoginFlagAccountList] != 0;
}

void CMainFrame::ClearSpeedTest() {
  m_nSpeedReplies = 0;
  m_dataSources.clear();
  if (IPingbench* bench = GetAppPingbench()) bench->StopTest();
}

// The lParam names the kind of server tested, and it is used both to fetch the results and to
// choose who handles them.
LRESULT CMainFrame::OnSpeedTestResult(WPARAM, LPARAM lParam) {
  ++m_nSpeedReplies;
  const int kind = int(lParam);
  std::vector<ServerTestResult> results;
  IPingbench* bench = GetAppPingbench();
  if (bench) bench->ServerTest(FALSE, kind, results);
  if (kind == kPingbenchMarketKind) OnMarketServersTested(results);
  else if (kind == kPingbenchTradeKind) OnTradeServersTested(results);
  return 0;
}

// Handles the first login and a reconnect alike, with m_bSpeedRetry telling them apart. Without
// results a reconnect waits for the next try, while a login reports the failure to its window.
void CMainFrame::OnMarketServersTested(const std::vector<ServerTestResult>& results) {
  if (!results.empty()) {
    std::vector<DataSourceEntry> unreachable;
    for (const ServerTestResult& r : results) {
      if (r.sourceState == 1) {
        m_dataSources.push_back({1, r.address, int(r.port)});
      } else {
        WriteLog(3, u"ERR: DataSource ip(%s) port(%d).", r.address, int(r.port));
        unreachable.push_back({1, r.address, int(r.port)});
      }
    }
    // With no reachable server the login window still has every server to try.
    if (m_dataSources.empty()) m_dataSources = unreachable;
  } else if (m_bSpeedRetry) {
    // The next try comes in 20 seconds; a timer with the same id is replaced, so tries do not pile
    // up.
    SetTimer(kTimerSpeedRetry, 20000);
    return;
  }
  if (m_bSpeedRetry) {
    KillTimer(kTimerSpeedRetry);
    // Nothing to do when the connection has come back in the meantime, or when there is no server
    // address to return to.
    if (CState::GetInstance()->IsDataSourceConnected() || m_strServerAddress1.IsEmpty()) return;
    CState::GetInstance()->ChangeNetState({5, 1, 0});
    WriteLog(1, u"Test speed over, begin connect server!");
    InformMarketDataExit();
  }
  CDlgLogin* login = HolderLoginWindow();
  if (!results.empty()) {
    // Posted, so the login window acts on the list after this handler has finished filling it.
    if (login && login->m_hWnd) login->PostMessage(WM_LOGIN_SERVERS_READY, 2, 0);
  } else {
    if (login) login->OnTypeStates(6);
    // Without a server there are no quotes to pass on; the login-settings notification starts this
    // timer again.
    KillTimer(kTimerQuoteFlush);
  }
}

void CMainFrame::OnTradeServersTested(const std::vector<ServerTestResult>& results) {
  CConfig* config = CConfig::GetInstance();
  CDlgLogin* login = HolderLoginWindow();
  if (!results.empty()) {
    // The first result is the one used, so the order of the list decides the server.
    config->SetTradeServerHost(results.front().address);
    config->SetTradePort(results.front().port);
    if (ControllerWindow() && Trade().pickTradeServers) Trade().pickTradeServers();
    if (login) login->OnTypeStates(0);
    WriteLog(1, u"Test speed over, begin connect server!");
    return;
  }
  // Without results each failed test takes back one choice: the environment list first, the
  // per-account list at the next failure. Once the latter is off, PerAccountList is false and the
  // tests send an empty account name.
  int* flags = config->Parked().loginFlags;
  if (flags[CConfig::kLoginFlagUseEnvironmentList]) {
    flags[CConfig::kLoginFlagUseEnvironmentList] = 0;
    if (login) login->OnTypeStates(13);
  } else {
    flags[CConfig::kLoginFlagAccountList] = 0;
  }
}

// ---------------------------------------------------------------- the road back to the login window

void CMainFrame::StartKeepAliveWatch() {
  // The current frame count is the starting mark, so frames received before the watch began do not
  // count as signs of life.
  m_nKeepAliveMisses = 0;
  m_nKeepAliveFrames = CDataInterface::GetInstance()->KeepAlive();
  SetTimer(kTimerKeepAlive, kKeepAlivePeriodMs);
}

// Brings the session back to its state before login while the windows stay alive. Timers stop
// first, then the controller and the stores are dealt with, and the market data and the speed test
// are stopped last.
void CMainFrame::ResetData() {
  WriteLog(4, u"CMainFrame::ResetData()");
  CDlgLogin* login = HolderLoginWindow();
  if (login && login->m_hWnd) {
    login->StopTimers();
    TraceAppCall("login: StopTimers");
  }
  // Stopped before the data interface is told to exit, so the silence that follows is not counted
  // as a lost connection.
  KillTimer(kTimerKeepAlive);
  m_nKeepAliveMisses = 0;
  KillTimer(kTimerDailyWork);
  TraceAppCall("frame: KillTimer(204, 206)");
  if (ControllerWindow() && Trade().resetController) Trade().resetController();
  CState::GetInstance()->Save();
  CData::GetInstance()->Save();
  CConfig::GetInstance()->SetMainWindowShown(false);
  TraceAppCall("stores: Reset, main-shown 0");
  InformMarketDataExit();
  TraceAppCall("data: InformExit");
  KillTimer(kTimerSpeedRetry);
  ClearSpeedTest();
  TraceAppCall("frame: KillTimer(207), ClearSpeedTest");
  // A hidden login window does not get the focus here; ShowReLoginDlg sets it after showing the
  // window.
  if (login && login->m_hWnd && login->IsWindowVisible()) {
    login->SetFocus();
    TraceAppCall("login: SetFocus");
  }
  // The daily work keeps its minute after a return to the login window and the next login.
  SetTimer(kTimerDailyWork, 60000);
  TraceAppCall("frame: SetTimer(206)");
}

// The common way back to login, for a network break, a keep-alive timeout and an activation that
// found no visible window. It may be called with an empty text.
void CMainFrame::ShowReLoginDlg(const CString& text) {
  WriteLog(4, u"ShowReLoginDlg %s", text);
  CDlgLogin* login = HolderLoginWindow();
  CConfig* config = CConfig::GetInstance();
  config->SaveStoredMarker();
  TraceAppCall("config: SaveStoredMarker");
  ResetData();
  // From now on OnQueryOpen and PreTranslateMessage refuse to restore the frame. The flag is
  // cleared before the frame is hidden, so there is no gap in which it could be reopened.
  m_bMainWndActive = 0;
  if (m_bFullScreen) LeaveFullScreen();
  ShowWindow(SW_HIDE);
  TraceAppCall("frame: Hide");
  CloseAllPopups();
  // The window is prepared only when it was hidden. UpdateData(FALSE) writes the stored values
  // into the fields and would overwrite what the user is typing in a visible one.
  if (login && login->m_hWnd && !login->IsWindowVisible()) {
    login->BeginFadeIn();
    login->ApplyLanguageTexts();
    login->SetDemoSelection(config->GetDemoFlag() != 0);
    login->UpdateData(FALSE);
    TraceAppCall("login: Prepare");
  }
  // The style is read before the command is sent and put back afterwards, so a change made while
  // it is handled does not last.
  const int style = config->GetStyle();
  SendMessage(WM_COMMAND, 0, 0);
  config->SetStyle(style);
  if (login && login->m_hWnd) {
    login->ShowWindow(SW_SHOW);
    if (login->m_comboAccount.m_hWnd) login->m_comboAccount.SetFocus();
    login->ShowBusy(false);
    // The reason for the return is set last, after the busy display has been ended.
    login->SetTipText(text, 1);
    TraceAppCall("login: Show");
  }
}

// ---------------------------------------------------------------- close and exit

void CMainFrame::InformMarketDataExit() {
  // The data interface's state word is cleared as it is told to exit.
  CDataInterface::GetInstance()->InformExit();
}

// Decides what a close means: cancel a running login, go to the tray, minimise, ask the user, or
// end the program. Only the last one reaches Teardown.
void CMainFrame::OnClose() {
  if (m_bClosing) return;  // the teardown runs once, whichever road reached it
  CCorvaneApp* app = GetCorvaneApp();
  // The application's flag is read, not the window's visibility, because a frame hidden in the
  // tray still belongs to a finished login.
  const bool mainShown = app && app->m_bMainWindowShown;
  HWND controller = ControllerWindow();

  // A close while a login is under way only cancels that login.
  if (!mainShown && !m_nExitFlag && controller) {
    ::ShowWindow(controller, SW_HIDE);
    ShowWindow(SW_HIDE);
    if (Trade().stopTradeSession) Trade().stopTradeSession();
    m_nLoginInfo = 0;
    InformMarketDataExit();
    if (CDlgLogin* login = HolderLoginWindow()) {
      // Puts the login window back to where the user can try again, with no tip and no busy
      // display, and returns without a teardown.
      login->StopTimers();
      login->SetTipText(CString(), 0);
      login->m_comboAccount.SetFocus();
      login->ShowBusy(false);
      login->UpdateData(FALSE);
      login->ShowWindow(SW_RESTORE);
    }
    return;
  }

  const bool mini = MiniModeActive();
  // A frame that is neither visible nor in mini mode skips the questions and goes straight to the
  // teardown.
  if (IsWindowVisible() || mini) {
    // In mini mode the controller owns the exit dialog in place of the frame.
    CWnd* owner = mini ? (controller ? CWnd::FromHandle(controller) : nullptr) : this;
    // With the exit flag set the decision has been made already, so neither the tray nor the
    // dialog may hold it up.
    if (!m_nExitFlag) {
      // Without a tray on the desktop nothing could bring a hidden window back: it minimises.
      if (IsTrayMode() && !DesktopShowsTrayIcons()) {
        if (HWND miniWnd = mini && Trade().miniModeWindow ? Trade().miniModeWindow() : nullptr) ::ShowWindow(miniWnd, SW_MINIMIZE);
        else ShowWindow(SW_MINIMIZE);
        return;
      }
      if (IsTrayMode()) {
        // The program runs on in the tray: both windows are hidden and the state store learns that
        // neither is showing.
        ShowWindow(SW_HIDE);
        if (HWND miniWnd = Trade().miniModeWindow ? Trade().miniModeWindow() : nullptr) ::ShowWindow(miniWnd, SW_HIDE);
        CState::GetInstance()->SetFrameShown(0);
        CState::GetInstance()->SetInMiniMode(0);
        return;
      }
      CExitMarket dialog(owner);
      // Any answer but OK leaves everything as it was.
      if (dialog.DoModal() != IDOK) return;
    }
  }
  Teardown();
}

// Ends the program in dependent steps: silence the data sources, save, release the shared objects,
// then destroy the windows and end the message loop.
void CMainFrame::Teardown() {
  CCorvaneApp* app = GetCorvaneApp();
  const bool mainShown = app && app->m_bMainWindowShown;
  m_trayData.uID = kTrayIconId;
  // The icon is identified by window and id, so it must go while the window still exists;
  // otherwise it would linger in the tray after the program has ended.
  Shell_NotifyIconW(NIM_DELETE, &m_trayData);
  InformMarketDataExit();
  // Callbacks are turned off before the stores are saved and released below, so none arrives
  // halfway through.
  CState::GetInstance()->SetCallbacksEnabled(false);

  if (CMainView* view = GetMainView()) {
    const int order = view->GetPageOrder(LoadLangString(kTextLatestPageName));
    // The page is saved only after the main window was shown. A close from the login window would
    // otherwise replace the user's last layout with an unused one.
    if (mainShown) {
      // Stored over the last one: the store replaces a page of the same name, so a page that
      // cannot be saved leaves the one from before.
      int size = 0;
      // The page enters the list only if it was really saved.
      if (view->SavePage(kLatestPage, order, 0, &size)) view->KeepLatestPageInList(order);
      WriteLog(1, u"MainFrm: OnClose. BlobInfo");
    }
  }
  // The command bars' state is not saved: nothing reads it back.

  CData::GetInstance()->Save();
  if (ControllerWindow() && Trade().shutdownTrade) Trade().shutdownTrade();
  CConfig::GetInstance()->Save();
  // The trade side and the configuration are finished with before this shared object is released.
  CStockPublic::Release();
  CGridPublic* grid = CGridPublic::GetInstance();
  grid->m_bitmapCellBack.DeleteObject();
  grid->m_bitmapCheckBox.DeleteObject();
  grid->m_font.DeleteObject();
  grid->m_secondFont.DeleteObject();

  // Set before the windows are destroyed, so a close message sent meanwhile finds OnClose
  // returning at once instead of starting a second teardown.
  m_bClosing = 1;
  // After this GetInstance gives null, which PlaceNetTip and HolderLoginWindow check for when
  // destroying the frame sends further messages.
  LoginWindowHolder::DestroyInstance();
  // An MFC frame deletes itself at the end of its destruction, so no member may be touched after
  // this line.
  DestroyWindow();
  PostQuitMessage(0);
}
