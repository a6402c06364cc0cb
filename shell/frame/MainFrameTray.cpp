// The main frame's notification-area icon and its picture menu.
#include "controls/PngMenu.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/EnvironmentFiles.h"
#include "core/ImageHelpers.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "login/dialogs/DlgLoginSM.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginWindowHolder.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Paths.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/Resources.h"
#include "shell/app/CorvaneApp.h"
#include "shell/frame/MainFrame.h"
#include "trading/TradeHelperFunctions.h"

namespace {

// The shell hands this id back with each callback, and OnTrayNotify rejects other values, so
// registration and check must share the constant.
constexpr UINT kMainFrameTrayId = 128;
constexpr UINT kMainFrameTrayIconResource = 128;
constexpr UINT kTrayMain = 8525, kTrayContact = 8526, kTrayDeposit = 8527, kTrayExit = 8528;

// Null both when the trading side has set no hook and when its window is already destroyed, so
// callers need one test for either case.
HWND MainFrameTrayController() {
  const AppTradeSide& t = GetAppTradeSide();
  HWND h = t.controllerWindow ? t.controllerWindow() : nullptr;
  return h && ::IsWindow(h) ? h : nullptr;
}

bool MainFrameTrayMini() {
  const AppTradeSide& t = GetAppTradeSide();
  return t.miniModeActive && t.miniModeActive() != 0;
}

HWND MainFrameTrayMiniWindow() {
  const AppTradeSide& t = GetAppTradeSide();
  HWND h = t.miniModeWindow ? t.miniModeWindow() : nullptr;
  return h && ::IsWindow(h) ? h : nullptr;
}

void MainFrameTrayShowMini(int flag) {
  if (GetAppTradeSide().showMiniMode) GetAppTradeSide().showMiniMode(flag);
}

// Whether an owner-drawn entry's data is a record of the tray menu.
bool MainFrameTrayOwns(const CPngMenu& menu, ULONG_PTR data) {
  // Compares addresses and never reads through `data`, since entries of other menus may carry item
  // data of another kind.
  for (const tagPNGMENUITEM* record : menu.m_items)
    if (reinterpret_cast<ULONG_PTR>(record) == data) return true;
  return false;
}

}  // namespace

int CMainFrame::s_nTrayDemoFlag = -1;

// Needs the frame's window to exist, because the shell sends the icon's callback to m_hWnd.
void CMainFrame::InitTray() {
  m_trayData = NOTIFYICONDATAW{};
  m_trayData.hWnd = m_hWnd;
  m_trayData.uID = kMainFrameTrayId;
  m_trayData.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  m_trayData.uCallbackMessage = WM_TRAY_NOTIFY;
  if (!m_hTrayIcon) m_hTrayIcon = LoadIconResource(kMainFrameTrayIconResource);
  m_trayData.hIcon = m_hTrayIcon;
  const bool chinese = CTextRes::GetInstance()->GetLangType() == 0;
  // szTip holds 128 characters, so the title is cut to 127 to leave room for the closing zero: a
  // title of 200 characters puts that zero in szTip[127].
  const CString tip = ReadClientIniString(u"TEXT", chinese ? u"main-title" : u"main-titlew", u"").Left(127);
  std::copy_n(tip.GetString(), tip.GetLength(), m_trayData.szTip);
  m_trayData.szTip[tip.GetLength()] = 0;
  // A desktop without a tray refuses nothing and shows nothing; the program goes on either way.
  Shell_NotifyIconW(NIM_ADD, &m_trayData);
  WriteLog(1, u"cmainframe inittray ...");
  WriteLog(1, u"cmainframe inittraydata ...");
}

// InitTray asks for no newer icon behaviour, so lParam is the plain mouse message and the cursor
// position has to be fetched separately.
LRESULT CMainFrame::OnTrayNotify(WPARAM id, LPARAM mouse) {
  if (id != kMainFrameTrayId) return 1;
  if (mouse == WM_LBUTTONUP) {
    RestoreFromTray();
  } else if (mouse == WM_RBUTTONUP) {
    // This call only builds the menu or keeps the present one; showing it is the job of
    // TrackPopupMenu below.
    ShowTrayMenu();
    POINT at{0, 0};
    ::GetCursorPos(&at);
    // Windows closes a tray icon's menu on a click elsewhere only if its owner window is in the
    // foreground, so this has to come before the tracking.
    SetForegroundWindow();
    if (m_trayMenu.m_hMenu) m_trayMenu.TrackPopupMenu(TPM_RIGHTBUTTON, at.x, at.y, this);
  }
  return 0;
}

void CMainFrame::RestoreFromTray() {
  if (m_bFirstRunDialog) return;
  CCorvaneApp* app = GetCorvaneApp();
  // Until the main window has been shown, a click concerns the login window, and that one stays as
  // it is while the statement dialog is visible.
  if (!app || !app->m_bMainWindowShown) {
    LoginWindowHolder* holder = LoginWindowHolder::GetInstance();
    CDlgLoginSM* statement = holder ? holder->ExistingLoginSMDlg() : nullptr;
    const bool statementUp = statement && statement->m_hWnd && statement->IsWindowVisible();
    CDlgLogin* login = holder ? holder->GetLoginDlg() : nullptr;
    if (!statementUp && login && login->m_hWnd) login->ShowWindow(SW_RESTORE);
    return;
  }
  const bool mini = MainFrameTrayMini();
  // Tested before IsWindowVisible because a minimised window still counts as visible and would be
  // left minimised by the return further down.
  if (IsIconic()) {
    if (mini && MainFrameTrayMiniWindow()) {
      MainFrameTrayShowMini(1);
    } else {
      // Restores the minimised frame to its former size and place without activating it; the next
      // two calls bring it to the front.
      ShowWindow(SW_SHOWNOACTIVATE);
      SetForegroundWindow();
      BringWindowToTop();
    }
    return;
  }
  if (IsWindowVisible()) return;
  if (mini) {
    HWND controller = MainFrameTrayController();
    if (controller && ::IsWindowVisible(controller)) return;
  }
  // A hidden frame comes back only in tray mode with a living mini window; the mini flag then
  // picks which of the two is shown.
  if (!IsTrayMode() || !MainFrameTrayMiniWindow()) return;
  if (mini) MainFrameTrayShowMini(1);
  else ShowWindow(SW_SHOW);
}

void CMainFrame::ShowTrayMenu() {
  const int demo = CConfig::GetInstance()->GetDemoFlag();
  // The flag is stored only when a menu is discarded. With demo at 0, the first call builds while
  // the static is still -1, the second finds 0 != -1 and rebuilds, and later calls keep that menu.
  if (m_trayMenu.m_hMenu && demo != s_nTrayDemoFlag) {
    s_nTrayDemoFlag = demo;
    m_trayMenu.DestroyMenu();
  }
  if (m_trayMenu.m_hMenu) return;
  if (!m_trayMenu.CreatePopupMenu()) return;
  // Flags 1 and 3 leave out the entries marked `real`, so two of the four remain.
  const bool demoEnvironment = demo == 1 || demo == 3;
  struct Entry {
    UINT id;
    CString text;
    const char16_t* icon;
    bool real;  // only in the real environment
  } const entries[] = {{kTrayMain, LanguageText(u"主界面", u"主介面", u"Main window"), u"main_icon.png", false},
                       {kTrayContact, LanguageText(u"客户中心", u"客戶中心", u"Customer centre"), u"contact_icon.png", true},
                       {kTrayDeposit, LoadTextRes(7072), u"deposit_icon.png", true},
                       {kTrayExit, LanguageText(u"退出", u"退出", u"Exit"), u"exit_icon.png", false}};
  for (const Entry& e : entries) {
    if (e.real && demoEnvironment) continue;
    // Taking the current count as the position leaves no gap after skipped entries: in a demo
    // environment Exit gets position 1, not 3.
    const UINT position = m_trayMenu.GetMenuItemCount();
    // After a failed append, m_items.back() would not be this entry's record, so the picture step
    // is skipped too.
    if (!m_trayMenu.AppendItem(position, MF_BYPOSITION | MF_STRING, e.id, e.text)) continue;
    // The picture files lie in the program folder's image folder, whatever its letters' case.
    const CString path = ResolvePathW(GetProgramFolder() + u"Img/" + e.icon);
    LoadImageFromFile(path.GetString(), &m_trayMenu.m_items.back()->icon);
  }
  // front() and back() are undefined on an empty list, which is what remains if no append
  // succeeded.
  if (!m_trayMenu.m_items.empty()) {
    m_trayMenu.m_pFirstItem = m_trayMenu.m_items.front();
    m_trayMenu.m_pLastItem = m_trayMenu.m_items.back();
  }
}

void CMainFrame::OnTrayCommand(UINT id) {
  switch (id) {
    case kTrayMain: RestoreFromTray(); break;
    case kTrayContact:
      if (MainFrameTrayController()) OpenAccountMenuPage(u"客户中心");
      break;
    case kTrayDeposit:
      if (MainFrameTrayController()) OpenAccountMenuPage(u"存款");
      break;
    case kTrayExit:
      m_trayMenu.DestroyMenu();
      // Set before the close is posted so that it already stands when WM_CLOSE arrives; posting
      // also lets this handler return before the close path runs.
      m_nExitFlag = 1;
      PostMessage(WM_CLOSE);
      break;
    default: break;
  }
}

LRESULT CMainFrame::OnMeasureItem(WPARAM, LPARAM lParam) {
  auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
  // Answers 0 for controls and for other menus' entries; only records held by the tray menu are
  // passed on to it.
  if (!mis || mis->CtlType != ODT_MENU || !MainFrameTrayOwns(m_trayMenu, mis->itemData)) return 0;
  // Every entry 120 x 36, then the menu's own rule (separators are thinner).
  mis->itemWidth = 120;
  mis->itemHeight = 36;
  m_trayMenu.MeasureItem(mis);
  return TRUE;
}

LRESULT CMainFrame::OnDrawItem(WPARAM, LPARAM lParam) {
  auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
  // The same test as in OnMeasureItem, so the entries measured there are the ones drawn here.
  if (!dis || dis->CtlType != ODT_MENU || !MainFrameTrayOwns(m_trayMenu, dis->itemData)) return 0;
  m_trayMenu.DrawItem(dis);
  return TRUE;
}
