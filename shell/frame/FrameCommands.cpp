/*
 * Carries out the main frame's commands and sets the enabled and checked state of its menu items
 * as a popup opens. A command reaches OnCmdMsg, which offers it to the base class first and then
 * to OnFrameCommand; that tries the registered entries for the screenshot and the tray, then the
 * row table, then the appearance commands. Dialogs, page openers and trading actions go through
 * replaceable functions held in static slots, which are looked up each time a command runs, so a
 * replacement takes effect from the next command on. Where no replacement is set, the built-in
 * dialog, the trading dialog or a helper does the work.
 */
#include "shell/frame/FrameCommands.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <vector>

#include "controls/OpenWebPage.h"
#include "controls/ShowMessageBox.h"
#include "core/BehaviorStats.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "login/dialogs/DialogMZSM.h"
#include "login/dialogs/DlgTestServerSpeed.h"
#include "platform/win/DesktopPrograms.h"
#include "platform/win/Files.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/qt/ShellOpen.h"
#include "quoteboard/DlgProduct.h"
#include "shell/app/CorvaneApp.h"
#include "shell/app/DlgHotKey.h"
#include "shell/app/DlgSysSetting.h"
#include "shell/bars/FloatingToolbar.h"
#include "shell/frame/MainFrame.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "trading/PellantDlg.h"
#include "trading/TradeHelperFunctions.h"
#include "trading/TradePanelHelpers.h"
#include "tradepanels/DlgSetWeb.h"
#include "trading/WebPageSeam.h"

namespace {

// URL kinds of the client configuration.
constexpr int kFrameUrlRegisterReal = 1;
constexpr int kFrameUrlNewsComment = 8;
constexpr int kFrameUrlCommonQuestions = 10;
constexpr int kFrameUrlLiveRoom = 11;
constexpr int kFrameUrlOnlineService = 12;
constexpr int kFrameUrlQqService = 13;
// Texts: the formula manager's mode texts, the missing calculator and help file.
constexpr UINT kFrameTextNoCalculator = 4993;  // no desktop calculator installed: the ones looked for
constexpr UINT kFrameTextHelpMissing = 4992;
constexpr UINT kFrameTextHelpNotOpened = 4994;  // the help file is there; no program opened it: %s

// The slots are statics inside functions, built on first use, so a setter may run during another
// file's static initialisation without finding an object that is not constructed yet.
FrameDialogRunner& FrameDialogRunnerSlot() {
  static FrameDialogRunner runner;
  return runner;
}
std::map<FrameDialog, std::function<INT_PTR(CWnd*)>>& FrameDialogOpeners() {
  static std::map<FrameDialog, std::function<INT_PTR(CWnd*)>> openers;
  return openers;
}
// Only OnFrameCommand reads these entries, and only for ID_SAVE_IMAGE and the tray range; other
// ids go straight to the row table.
std::map<UINT, FrameCommandEntry>& FrameCommandEntries() {
  static std::map<UINT, FrameCommandEntry> entries;
  return entries;
}
// Each member may be empty: the handlers test a member before calling it and take their own route
// otherwise.
FrameCommandServices& FrameServices() {
  static FrameCommandServices services;
  return services;
}

const char* FrameDialogName(FrameDialog kind) {
  switch (kind) {
    case FrameDialog::kHotKeys: return "hot keys";
    case FrameDialog::kSettings: return "options";
    case FrameDialog::kSettingsAlone: return "options (no parent)";
    case FrameDialog::kDisclaimer: return "disclaimer";
    case FrameDialog::kProductLookup: return "product lookup";
    case FrameDialog::kSpeedTest: return "speed test";
    case FrameDialog::kNetworkSettings: return "network settings";
  }
  return "?";
}

// A registered opener wins over the built-in dialog. Both settings kinds run the same dialog here;
// they differ in the parent, which the row table passes as null for the kind without one. The
// disclaimer takes no parent at all.
INT_PTR FrameRunProgramDialog(FrameDialog kind, CWnd* parent) {
  // SetFrameDialogOpener stores an empty function as it is, and calling one would throw, so an
  // empty opener counts as not registered.
  if (auto it = FrameDialogOpeners().find(kind); it != FrameDialogOpeners().end() && it->second)
    return it->second(parent);
  switch (kind) {
    case FrameDialog::kProductLookup: {
      CDlgProduct dialog(parent);
      dialog.m_nMode = CDlgProduct::kModeBrowse;
      return dialog.DoModal();
    }
    case FrameDialog::kSettings:
    case FrameDialog::kSettingsAlone:
      return RunSysSettingDialog(parent);
    case FrameDialog::kHotKeys: {
      CDlgHotKey dialog(parent);
      return dialog.DoModal();
    }
    case FrameDialog::kSpeedTest: {
      CDlgTestServerSpeed dialog(parent);
      return dialog.DoModal();
    }
    case FrameDialog::kDisclaimer:
      return RunShortDisclaimer();
    case FrameDialog::kNetworkSettings: {
      CDlgSetWeb dialog(parent);
      return dialog.DoModal();
    }
    default:
      // A kind without a case is logged and answered as cancelled, so a caller that waits for
      // IDOK, such as FrameHotKeys, stores nothing.
      WriteLog(1, u"mainframe: no %s dialog is registered", CString::FromUtf8(FrameDialogName(kind)).GetString());
      return IDCANCEL;
  }
}

// Only web addresses are opened; an empty or other configured text, or a desktop without a
// browser, is told to the user.
void FrameOpenUrl(CMainFrame& frame, int kind) {
  OpenWebPage(CClientConfig::GetInstance()->GetUrl(kind), frame.m_hWnd, FormatString(u"mainframe: url kind %d", kind));
}

// The category and the action are fixed; only the value tells the services apart.
void FrameTrack(const char* value) {
  if (FrameServices().trackEvent) FrameServices().trackEvent("Advisory", "Begin", value, "");
  else CBehaviorStats::GetInstance()->TrackEvent("Advisory", "Begin", value, "");
}

void FrameAccountPage(const char16_t* text) {
  if (FrameServices().openAccountPage) FrameServices().openAccountPage(text);
  else OpenAccountMenuPage(text);
}

// The file `name` of the program folder, whatever the case of its letters; empty when missing.
CString FrameProgramFile(const CString& name) {
  // Folder and name are joined without a separator, so the folder has to bring its own.
  const CString path = ResolvePathW(GetProgramFolder() + name);
  return FileExists(path) ? path : CString();
}

// The language text serves as the format string and gets exactly one string argument: a
// translation may hold one %s and no other conversion.
void FrameMissing(UINT textId, const CString& path) {
  ShowMessageBox(FormatString(LoadLangString(textId).GetString(), path.GetString()), 0, nullptr);
}

// The desktop's calculator; without one the user is told which programs were looked for.
void FrameCalculator(CMainFrame&) {
  const std::string path = FindDesktopCalculator();
  // A negative result means the program did not start; that case goes on to the same message as a
  // missing calculator, with an extra log line naming the program that failed.
  if (!path.empty() && StartProgram(path, {}) >= 0) return;
  std::string names;
  // The separator goes before each name but the first, so two names A and B give "A, B".
  for (const std::string& name : DesktopCalculatorNames()) names += (names.empty() ? "" : ", ") + name;
  if (!path.empty()) WriteLog(1, u"mainframe: the calculator %s did not start", CString::FromUtf8(path).GetString());
  FrameMissing(kFrameTextNoCalculator, CString::FromUtf8(names));
}

// The program folder's help document in the desktop's viewer: a missing file and a desktop
// without a program that opens it are told apart.
void FrameHelpFile(CMainFrame& frame) {
  const CString name = ReadClientIniString(clientini::kHelpPdf);
  const CString path = FrameProgramFile(name);
  // FrameProgramFile answers a missing file with an empty string, so the path shown to the user is
  // put together again from the folder and the name.
  if (path.IsEmpty()) return FrameMissing(kFrameTextHelpMissing, GetProgramFolder() + name);
  // ShellExecute reports success with a value above 32; values up to 32 are error codes.
  if (INT_PTR(::ShellExecuteW(frame.m_hWnd, u"open", path, nullptr, nullptr, SW_SHOW)) > 32) return;
  WriteLog(1, u"mainframe: the help file was not opened: the desktop has no program that took it");
  FrameMissing(kFrameTextHelpNotOpened, path);
}

// After the formula manager: the analysis popup is built again from the changed formulas when the
// active window is announced again (always for the common-indicator modes, only for a chart else).
void FrameRunFormulaManager(CMainFrame& frame, UINT id) {
  const FormulaManagerEntry& entry = GetFormulaManagerEntry();
  if (!entry) return;
  // Both formula manager commands share mode 0; adding a common indicator is 1 and removing one is
  // 2.
  const int mode = id == ID_ADD_COMMON_INDICATOR ? 1 : id == ID_REMOVE_COMMON_INDICATOR ? 2 : 0;
  entry(&frame, mode);
  // Read after the manager has returned, so that a window activated in the meantime is the one
  // announced again.
  IBusinessWnd* active = GetActiveBusinessWnd();
  if (!active || (mode == 0 && active->GetKind() != kBusinessKindKLine)) return;
  if (CMainView* view = frame.GetMainView()) {
    // The old popup and the remembered chart mode have to go before the announcement below, which
    // is what brings the popup back.
    view->RemoveAnalysisPopup();
    view->m_nLastChartMode = -1;
  }
  SetActiveBusinessWnd(active);
}

void FrameHotKeys(CMainFrame& frame) {
  // The confirmed keys are stored at once: a crash before the next save loses nothing.
  if (RunFrameDialog(FrameDialog::kHotKeys, &frame) == IDOK) CConfig::GetInstance()->SaveHotKeys();
  // Runs after a cancelled dialog too; the menu texts are simply written again from the keys in
  // force.
  if (CMainView* view = frame.GetMainView()) {
    view->ApplyHotKeyTexts(&view->m_menuMain);
    view->UpdateMenus();
  }
}

void FrameRefreshData(CMainFrame& frame) {
  CMainView* view = frame.GetMainView();
  if (!view) return;
  // A copy: a window's query may change the registry.
  std::vector<IBusinessWnd*> windows;
  // Only the pointers are copied; the windows still belong to the layout.
  for (const auto& [id, wnd] : view->m_layout.m_registry) windows.push_back(wnd);
  for (IBusinessWnd* wnd : windows)
    if (wnd && wnd->m_hWnd) wnd->OnPeriodicQuery();
}

using FrameHandler = void (*)(CMainFrame&, UINT);
// Both ends of the range are included, so a row for a single command names its id twice. The
// handler is a plain function pointer: a lambda used here cannot capture anything.
struct FrameRow {
  UINT first, last;
  FrameHandler handler;
};

// Searched from the top, and the first row whose range holds the id wins. The row for the common
// indicators spans from the add to the remove command, so an id placed between the two would run
// the formula manager as well. A row with an empty handler still counts as served and keeps its id
// from reaching OnAppearanceCommand.
const FrameRow kFrameRows[] = {
    {ID_APP_EXIT, ID_APP_EXIT, [](CMainFrame& f, UINT) { f.OnAppExit(); }},
    {ID_SPEED_TEST, ID_SPEED_TEST, [](CMainFrame& f, UINT) { RunFrameDialog(FrameDialog::kSpeedTest, &f); }},
    {ID_NETWORK_SETTINGS, ID_NETWORK_SETTINGS,
     [](CMainFrame& f, UINT) { RunFrameDialog(FrameDialog::kNetworkSettings, &f); }},
    {ID_FORMULA_MANAGER, ID_FORMULA_MANAGER, FrameRunFormulaManager},
    {ID_FORMULA_MANAGER_2, ID_FORMULA_MANAGER_2, FrameRunFormulaManager},
    {ID_ADD_COMMON_INDICATOR, ID_REMOVE_COMMON_INDICATOR, FrameRunFormulaManager},
    {ID_HOT_KEYS, ID_HOT_KEYS, [](CMainFrame& f, UINT) { FrameHotKeys(f); }},
    {ID_SYSTEM_SETTINGS, ID_SYSTEM_SETTINGS, [](CMainFrame& f, UINT) { RunFrameDialog(FrameDialog::kSettings, &f); }},
    {ID_SYSTEM_SETTINGS_ALONE, ID_SYSTEM_SETTINGS_ALONE,
     [](CMainFrame&, UINT) { RunFrameDialog(FrameDialog::kSettingsAlone, nullptr); }},
    {ID_SYSTEM_SETTINGS_ALONE_2, ID_SYSTEM_SETTINGS_ALONE_2,
     [](CMainFrame&, UINT) { RunFrameDialog(FrameDialog::kSettingsAlone, nullptr); }},
    {ID_DISCLAIMER, ID_DISCLAIMER, [](CMainFrame& f, UINT) { RunFrameDialog(FrameDialog::kDisclaimer, &f); }},
    {ID_PRODUCT_LOOKUP, ID_PRODUCT_LOOKUP,
     [](CMainFrame& f, UINT) { RunFrameDialog(FrameDialog::kProductLookup, &f); }},
    {ID_CALCULATOR, ID_CALCULATOR, [](CMainFrame& f, UINT) { FrameCalculator(f); }},
    {ID_HELP_FILE, ID_HELP_FILE, [](CMainFrame& f, UINT) { FrameHelpFile(f); }},
    {ID_COMMON_QUESTIONS, ID_COMMON_QUESTIONS, [](CMainFrame& f, UINT) { FrameOpenUrl(f, kFrameUrlCommonQuestions); }},
    {ID_ONLINE_SERVICE, ID_ONLINE_SERVICE,
     [](CMainFrame& f, UINT) {
       FrameOpenUrl(f, kFrameUrlOnlineService);
       // The event is counted after the attempt to open the page, whether or not the page came up.
       FrameTrack("Live800");
     }},
    {ID_ONLINE_SERVICE_2, ID_ONLINE_SERVICE_2,
     [](CMainFrame& f, UINT) {
       FrameOpenUrl(f, kFrameUrlOnlineService);
       FrameTrack("Live800");
     }},
    {ID_QQ_SERVICE, ID_QQ_SERVICE,
     [](CMainFrame& f, UINT) {
       FrameOpenUrl(f, kFrameUrlQqService);
       FrameTrack("QQ");
     }},
    {ID_NEWS_COMMENT, ID_NEWS_COMMENT, [](CMainFrame& f, UINT) { FrameOpenUrl(f, kFrameUrlNewsComment); }},
    {ID_LIVE_ROOM, ID_LIVE_ROOM, [](CMainFrame& f, UINT) { FrameOpenUrl(f, kFrameUrlLiveRoom); }},
    {ID_LIVE_ROOM_2, ID_LIVE_ROOM_2, [](CMainFrame& f, UINT) { FrameOpenUrl(f, kFrameUrlLiveRoom); }},
    {ID_HOME_PAGE, ID_HOME_PAGE,
     [](CMainFrame& f, UINT) {
       // A demo login is led to the registration page instead of the account page.
       if (CConfig::GetInstance()->IsDemo()) FrameOpenUrl(f, kFrameUrlRegisterReal);
       else FrameAccountPage(u"首页");
     }},
    {ID_REGISTER_REAL, ID_REGISTER_REAL,
     [](CMainFrame& f, UINT) {
       // Guest mode is tested first and so wins over a registered replacement. With neither a
       // replacement nor a trading dialog the command does nothing.
       if (GuestMode()) FrameOpenUrl(f, kFrameUrlRegisterReal);
       else if (FrameServices().registerRealAccount) FrameServices().registerRealAccount();
       else if (g_pPellantDlg) g_pPellantDlg->toolbarClickRegisterRealAccount();
     }},
    {ID_DEPOSIT_BUTTON, ID_DEPOSIT_BUTTON, [](CMainFrame&, UINT) { FrameAccountPage(u"存款"); }},
    {ID_DEPOSIT, ID_DEPOSIT, [](CMainFrame&, UINT) { FrameAccountPage(u"存款"); }},
    {ID_CUSTOMER_CENTRE_BUTTON, ID_CUSTOMER_CENTRE_BUTTON, [](CMainFrame&, UINT) { FrameAccountPage(u"客户中心"); }},
    {ID_CUSTOMER_CENTRE, ID_CUSTOMER_CENTRE, [](CMainFrame&, UINT) { FrameAccountPage(u"客户中心"); }},
    {ID_RECOMMEND_FRIEND, ID_RECOMMEND_FRIEND, [](CMainFrame&, UINT) { FrameAccountPage(u"推荐好友"); }},
    {ID_TRADE_WEB_PAGE, ID_TRADE_WEB_PAGE,
     [](CMainFrame&, UINT) {
       if (FrameServices().openTradeWebPage) FrameServices().openTradeWebPage(4);
       else if (g_pPellantDlg) g_pPellantDlg->OpenTradeWebPage(4);
     }},
    {ID_ORDER_PANEL, ID_ORDER_PANEL,
     [](CMainFrame&, UINT) {
       if (FrameServices().showIndentPanel) FrameServices().showIndentPanel();
       else if (g_pPellantDlg) g_pPellantDlg->ShowIndentPanel();
     }},
    {ID_REPORT_PAGE, ID_REPORT_PAGE,
     [](CMainFrame&, UINT) {
       if (FrameServices().openReportPage) FrameServices().openReportPage(0);
       else if (g_pPellantDlg && g_pPellantDlg->m_pDlgReport[0]) g_pPellantDlg->m_pDlgReport[0]->OpenPage(0);
     }},
    {ID_NOTICE_PAGE, ID_NOTICE_PAGE,
     [](CMainFrame&, UINT) {
       // The conditional operator binds more loosely than &&, so the second branch is the whole
       // test: without a trading dialog the flag is false and no page opens.
       const bool flag = FrameServices().noticeFlag ? FrameServices().noticeFlag()
                                                    : g_pPellantDlg && g_pPellantDlg->m_bNoticeFlag;
       if (!flag) return;
       if (FrameServices().showNoticePage) FrameServices().showNoticePage(0, CString());
       else ShowWebNoticePage(0, CString());
     }},
    {ID_NEW_ORDER_BUTTON, ID_NEW_ORDER_BUTTON,
     [](CMainFrame& f, UINT) {
       // The button hands its click to the view as ID_NEW_ORDER, so both commands share the view's
       // one handler.
       if (CMainView* view = f.GetMainView()) view->OnCmdMsg(ID_NEW_ORDER, 0, nullptr, nullptr);
     }},
    {ID_HIDE_FLOATING_BAR, ID_HIDE_FLOATING_BAR,
     [](CMainFrame&, UINT) {
       if (IBusinessWnd* active = GetActiveBusinessWnd(); active && active->m_hWnd)
         active->PostMessage(WM_COMMAND, MAKEWPARAM(ID_FLOATING_BAR_UP, 0), 0);
     }},
    {ID_REFRESH_DATA, ID_REFRESH_DATA, [](CMainFrame& f, UINT) { FrameRefreshData(f); }},
    {ID_TOOLBAR_OVERFLOW, ID_TOOLBAR_OVERFLOW, [](CMainFrame& f, UINT) { f.GetToolBar()->ShowOverflowMenu(&f); }},
    // Commands without an action of their own.
    {33690, 33690, [](CMainFrame&, UINT) {}},
    {32968, 32968, [](CMainFrame&, UINT) {}},
    {51052, 51052, [](CMainFrame&, UINT) {}},
};

}  // namespace

// An empty runner brings the normal dialogs back.
void SetFrameDialogRunner(FrameDialogRunner runner) { FrameDialogRunnerSlot() = std::move(runner); }

void SetFrameDialogOpener(FrameDialog kind, std::function<INT_PTR(CWnd*)> opener) {
  FrameDialogOpeners()[kind] = std::move(opener);
}

// The runner comes before everything else: while one is set, neither the registered openers nor
// the built-in dialogs are reached.
INT_PTR RunFrameDialog(FrameDialog kind, CWnd* parent) {
  if (FrameDialogRunnerSlot()) return FrameDialogRunnerSlot()(kind, parent);
  return FrameRunProgramDialog(kind, parent);
}

// An empty entry is erased, never stored; OnFrameCommand relies on this and calls whatever it
// finds without testing it.
void SetFrameCommandEntry(UINT id, FrameCommandEntry entry) {
  if (entry) FrameCommandEntries()[id] = std::move(entry);
  else FrameCommandEntries().erase(id);
}

// Replaces the whole set at once: a member left empty in the new set falls back to the built-in
// route, even if it was filled before.
void SetFrameCommandServices(const FrameCommandServices& services) { FrameServices() = services; }

// Built once, on the first call; the reference stays valid until the program ends. The order of
// the names is the order of preference.
const std::vector<std::string>& DesktopCalculatorNames() {
  static const std::vector<std::string> names(kDesktopCalculators.begin(), kDesktopCalculators.end());
  return names;
}

// Names are the outer loop and folders the inner one, so the first name found in the last folder
// beats the second name in the first folder. Returns the full path, or an empty string when no
// name is found.
std::string FindDesktopCalculator() {
  const char* path = std::getenv("PATH");
  const std::string folders = path ? path : "/usr/bin:/bin";
  for (const std::string& name : DesktopCalculatorNames()) {
    // With "/usr/bin:/bin" (13 characters) the first pass finds the colon at 8, takes "/usr/bin"
    // and goes on at 9; the second finds none, so the end becomes 13, the folder is "/bin", and
    // start 14 ends the loop.
    for (std::size_t start = 0; start <= folders.size();) {
      const std::size_t end = std::min(folders.find(':', start), folders.size());
      const std::string folder = folders.substr(start, end - start);
      // Moved on before the checks below, since the skip of an empty folder would otherwise repeat
      // the same position forever.
      start = end + 1;
      if (folder.empty()) continue;
      const std::string candidate = folder + "/" + name;
      if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return {};
}

BOOL CMainFrame::OnFrameCommand(UINT id) {
  // Commands other parts serve: the screenshot, the tray menu.
  if ((id == ID_SAVE_IMAGE || (id >= ID_TRAY_FIRST && id <= ID_TRAY_LAST))) {
    // A registered entry comes first. Without one a tray command goes to OnTrayCommand, while the
    // screenshot command does nothing; both count as served.
    if (auto it = FrameCommandEntries().find(id); it != FrameCommandEntries().end()) it->second(*this, id);
    else if (id >= ID_TRAY_FIRST && id <= ID_TRAY_LAST) OnTrayCommand(id);
    return TRUE;
  }
  for (const FrameRow& row : kFrameRows)
    if (id >= row.first && id <= row.last) {
      row.handler(*this, id);
      return TRUE;
    }
  // Skins, styles, languages and the View popup's bars and full screen.
  return OnAppearanceCommand(id);
}

BOOL CMainFrame::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
  // The view and the active page window first; the frame's table only gets what they left.
  if (CFrameWnd::OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
  // In WM_COMMAND code 0 comes from a menu or a button click and 1 from an accelerator. Other
  // codes are control notifications, which must not run a command that happens to share the
  // control's id.
  return (code == 0 || code == 1) && OnFrameCommand(id);
}

void CMainFrame::OnAppExit() {
  // Set before OnClose, which runs at once and would otherwise still see the old value.
  m_nExitFlag = 1;
  OnClose();
}

// Answers 1 to enable the item, 0 to grey it and -1 for no opinion, in which case OnInitMenuPopup
// leaves its enabled state alone.
int CMainFrame::OnUpdateCommandUI(UINT id) {
  IBusinessWnd* active = GetActiveBusinessWnd();
  switch (id) {
    case ID_EDIT_COLUMN: return !active || active->GetKind() == kBusinessKindQuoteBoard;
    // Without an active window the item stays enabled; an active window that has no parent greys
    // it.
    case ID_CLOSE_WINDOW: return !active || active->parent != nullptr;
    default: return -1;
  }
}

void CMainFrame::OnInitMenuPopup(HMENU popup) {
  const int count = ::GetMenuItemCount(popup);
  for (int i = 0; i < count; ++i) {
    const UINT id = ::GetMenuItemID(popup, i);
    // Separators report id 0 and items that open a submenu report no command id, so there is no
    // state to set for them.
    if (id == 0 || id == kNoMenuItem) continue;
    // The view's update handlers first, as its commands come first.
    CMainView::CommandUiState viewState;
    if (CMainView* view = GetMainView(); view && view->OnUpdateCommandUI(id, i, &viewState)) {
      // A negative field means the view said nothing about that state, and the item keeps what it
      // has.
      if (viewState.enable >= 0)
        ::EnableMenuItem(popup, UINT(i), MF_BYPOSITION | (viewState.enable ? MF_ENABLED : MF_GRAYED));
      if (viewState.check >= 0)
        ::CheckMenuItem(popup, UINT(i), MF_BYPOSITION | (viewState.check ? MF_CHECKED : MF_UNCHECKED));
      // Once the view has answered for an item, the frame's own rules below are skipped, even if
      // the view left a state open.
      continue;
    }
    const int state = OnUpdateCommandUI(id);
    if (state >= 0) ::EnableMenuItem(popup, UINT(i), MF_BYPOSITION | (state ? MF_ENABLED : MF_GRAYED));
    // The bars' marks follow the bars as the popup opens: a menu loaded again (a language, a
    // configuration) starts without them.
    const CWnd* bar = id == ID_VIEW_TOOLBAR ? static_cast<const CWnd*>(&m_wndToolBar)
                             : id == ID_VIEW_STATUSBAR ? static_cast<const CWnd*>(&m_wndStatusBar)
                                                       : nullptr;
    if (bar) {
      // Tests the bar's own visibility bit rather than what is on the screen, so the mark does not
      // depend on whether the frame itself is showing.
      const bool shown = bar->m_hWnd && (bar->GetStyle() & WS_VISIBLE);
      ::CheckMenuItem(popup, UINT(i), MF_BYPOSITION | (shown ? MF_CHECKED : MF_UNCHECKED));
    } else if (id == ID_VIEW_FULLSCREEN) {
      ::CheckMenuItem(popup, UINT(i), MF_BYPOSITION | (m_bFullScreen ? MF_CHECKED : MF_UNCHECKED));
    }
  }
}
