// The frame's look: skins, the dark and light themes, the interface language, the tool bar and
// status bar toggles, full screen and the tool tips of the chart period commands.
#include <set>
#include <string>
#include <vector>

#include "controls/ColorManager.h"
#include "controls/SeparateBar.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/ToolTipCtrl.h"
#include "shell/app/CorvaneApp.h"
#include "shell/bars/FloatingToolbar.h"
#include "shell/frame/FrameSkin.h"
#include "shell/frame/FullScreenFlag.h"
#include "shell/frame/FullScreenTishi.h"
#include "shell/frame/MainFrame.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"

namespace {

constexpr int kFrameLookLanguageMenuFeature = 11;  // "audiomenu-show"
constexpr UINT kFrameLookStyleLight = 1;

// The skin table: command, skin file, skin ini (folder "toolkit/styles/").
struct FrameLookSkinRow {
  UINT command;
  const char16_t* file;
  const char16_t* ini;
};
constexpr FrameLookSkinRow kFrameLookSkins[] = {
    {33447, u"DeepBeaut.cjstyles", u"Normalorange.ini"}, {33448, u"LiveXP.cjstyles", u"NormalDefault.ini"},
    {33449, u"DzVista.cjstyles", u"NormalDzVista.ini"},  {33450, u"Aquanox.cjstyles", u"NormalShallow.ini"},
    {33451, u"Vista.cjstyles", u"NormalBlack2.ini"},     {33452, u"market_Pink.cjstyles", u"NormalBlue.ini"},
    {33453, u"market_green.cjstyles", u"NormalBlue.ini"},
};
constexpr const char16_t* kFrameLookSkinFolder = u"toolkit/styles/";

// The tool-tip texts of the chart period commands (language-table ids); 727 and 728 have none.
struct FrameLookTipRow {
  UINT command;
  UINT text;
};
constexpr FrameLookTipRow kFrameLookTips[] = {
    {699, 4943}, {700, 4944}, {701, 4945}, {702, 4946}, {703, 4947}, {704, 4960}, {705, 5127}, {706, 5128},
    {707, 5129}, {708, 5130}, {709, 4950}, {710, 4949}, {711, 4952}, {712, 4951}, {713, 5131}, {714, 4956},
    {715, 4955}, {716, 4953}, {717, 4954}, {718, 4959}, {719, 5132}, {720, 4958}, {721, 5133}, {722, 5134},
    {723, 4957}, {724, 5135}, {725, 5136}, {726, 4961}, {729, 4962},
};

FullScreenHintRunner& FrameLookHintRunner() {
  static FullScreenHintRunner runner;
  return runner;
}

HWND FrameLookControllerWindow() {
  const AppTradeSide& t = GetAppTradeSide();
  HWND h = t.controllerWindow ? t.controllerWindow() : nullptr;
  return h && ::IsWindow(h) ? h : nullptr;
}

void FrameLookTrace(const std::string& step) { TraceAppCall("look: " + step); }

// Every business window under `node`, in the page's order.
void FrameLookPageWindows(ITreeNode* node, std::vector<IBusinessWnd*>& out) {
  if (!node) return;
  if (node->IsWindow()) {
    if (auto* wnd = dynamic_cast<IBusinessWnd*>(node)) out.push_back(wnd);
    return;
  }
  if (auto* bar = dynamic_cast<CSeparateBar*>(node)) {
    FrameLookPageWindows(bar->m_pFirst, out);
    FrameLookPageWindows(bar->m_pSecond, out);
  }
}

}  // namespace

int ThemeOfStyleCommand(UINT id) { return id == ID_STYLE_WHITE_BLACK ? 1 : 0; }

void SetFullScreenHintRunner(FullScreenHintRunner runner) { FrameLookHintRunner() = std::move(runner); }

int RunFullScreenHint(CWnd* owner) {
  if (FrameLookHintRunner()) return FrameLookHintRunner()(owner);
  CFullScreenTishi hint(owner);
  return int(hint.DoModal());
}

// ---------------------------------------------------------------- commands

BOOL CMainFrame::OnAppearanceCommand(UINT id) {
  if (id >= ID_SKIN_FIRST && id <= ID_SKIN_LAST) {
    OnSkin(id);
  } else if (id >= ID_STYLE_FIRST && id <= ID_STYLE_LAST) {
    // The Style popup's commands are not themes themselves: each stands for the dark or light one.
    SwitchTheme(ThemeOfStyleCommand(id));
  } else if (id >= ID_LANGUAGE_FIRST && id <= ID_LANGUAGE_LAST) {
    OnLanguage(id);
  } else if (id == ID_VIEW_TOOLBAR) {
    OnViewToolBar();
  } else if (id == ID_VIEW_STATUSBAR) {
    OnViewStatusBar();
  } else if (id == ID_VIEW_FULLSCREEN) {
    OnFullScreen();
  } else {
    // The application's own commands (the About box) come last.
    CCorvaneApp* app = GetCorvaneApp();
    return app && app->OnAppCommand(id);
  }
  return TRUE;
}

HMENU CMainFrame::GetViewPopup() const {
  CMainView* view = GetMainView();
  HMENU mainMenu = view ? view->GetMainMenu() : nullptr;
  HMENU system = mainMenu ? ::GetSubMenu(mainMenu, 0) : nullptr;
  if (!system) return nullptr;
  const int pos = CClientConfig::GetInstance()->IsFeatureOn(kFrameLookLanguageMenuFeature) ? 1 : 0;
  return ::GetSubMenu(system, pos);
}

void CMainFrame::RefreshSkin() {
  RecalcLayout();
  if (m_hWnd) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  if (m_pMenuBar && m_pMenuBar->m_hWnd) m_pMenuBar->Invalidate();
}

void CMainFrame::OnSkin(UINT id) {
  const FrameLookSkinRow* row = nullptr;
  for (const FrameLookSkinRow& r : kFrameLookSkins)
    if (r.command == id) row = &r;
  if (!row) return;
  if (HMENU popup = GetViewPopup()) {
    if (m_nSkinCommand) ::CheckMenuItem(popup, UINT(m_nSkinCommand), MF_BYCOMMAND | MF_UNCHECKED);
    ::CheckMenuItem(popup, id, MF_BYCOMMAND | MF_CHECKED);
  }
  m_nSkinCommand = int(id);
  if (CMainView* view = GetMainView()) view->UpdateMenus();
  if (!ApplyFrameStyle(CString(kFrameLookSkinFolder) + row->file, row->ini)) {
    WriteLog(1, u"cmainframe skin <%s> cannot be applied; the look stays", CString(row->ini));
    return;
  }
  RefreshSkin();
}

void CMainFrame::SwitchTheme(int theme) {
  // 1. The configuration and the frame.
  CConfig* config = CConfig::GetInstance();
  config->SetStyle(theme != 0 ? 1 : 0);
  m_nTheme = theme;
  FrameLookTrace("store " + std::to_string(theme));

  // 2. The active colour block from the user's colour sets, else the default ones: the first set
  // for the dark theme, the third for any other. Our default list holds one set per skin; when
  // the list has no third set, the light theme takes the last set of its style.
  const std::vector<ColourScheme>& user = config->GetUserColourSchemes();
  const std::vector<ColourScheme>& sets = user.empty() ? config->GetDefaultColourSchemes() : user;
  std::size_t index = theme == 0 ? 0 : 2;
  if (index >= sets.size()) {
    index = sets.size();
    for (std::size_t i = 0; i < sets.size(); ++i)
      if (sets[i].style == (theme != 0 ? 1 : 0)) index = i;
  }
  if (index < sets.size()) config->GetCurrentColourScheme().colours = sets[index].colours;
  FrameLookTrace("colour set " + (index < sets.size() ? std::to_string(index) : std::string("none")));

  // 3. The skin entry of the theme.
  CClientConfig* client = CClientConfig::GetInstance();
  CString display, file, ini;
  client->GetSkinEntry(theme, display, file, ini);
  CString path;
  path.Format(u"%s/%s", client->GetSkinDir(), file);
  const bool applied = ApplyFrameStyle(path, ini);
  FrameLookTrace("skin " + ini.ToUtf8() + (applied ? "" : " (kept the previous)"));

  // 4. The colour manager's skin, and the drawing colours the palette gives.
  CColorManager* colours = CColorManager::GetInstance();
  colours->m_nSkin = theme == int(kFrameLookStyleLight) ? CColorManager::kWhiteSkin : 0;
  ColourScheme& block = config->GetCurrentColourScheme();
  block.colours[0] = colours->GetColor(48);
  block.colours[24] = block.colours[28] = colours->GetColor(21);
  block.colours[30] = colours->GetColor(29);
  FrameLookTrace("palette " + std::to_string(colours->m_nSkin));

  // 5. The trading dialogs.
  if (FrameLookControllerWindow()) {
    const AppTradeSide& t = GetAppTradeSide();
    if (t.applyDialogSkins) t.applyDialogSkins();
    FrameLookTrace("trade dialogs");
  }

  // 6. Every window of the configuration repaints (kind 16).
  config->NotifyLoginSettings();
  FrameLookTrace("notify 16");

  // 7. Menus and the caption buttons of the page.
  CMainView* view = GetMainView();
  if (view) {
    view->UpdateMenus();
    if (view->m_pRoot) {
      // The registered windows and every window of the page's tree: a page read back from the
      // store holds windows the layout never registered (the board, the tick view), and they
      // take the style too.
      std::vector<IBusinessWnd*> windows;
      for (auto& [id, wnd] : view->m_layout.m_registry) windows.push_back(wnd);
      FrameLookPageWindows(view->m_pRoot, windows);
      std::set<IBusinessWnd*> done;
      for (IBusinessWnd* wnd : windows)
        if (wnd && wnd->m_hWnd && done.insert(wnd).second) wnd->UpdateCaptionButtons();
    }
  }
  FrameLookTrace("menus");

  // 8. The tool bar's pictures.
  if (m_wndToolBar.m_hWnd) m_wndToolBar.ApplySkin(theme == 1);
  FrameLookTrace("tool bar");

  // 9. The logo, the top logo and the title bar.
  if (m_wndTitleBar.m_hWnd) {
    if (m_wndTitleBar.GetTitleLogo().m_hWnd) m_wndTitleBar.GetTitleLogo().Invalidate();
    if (m_wndTitleBar.GetTopLogo().m_hWnd) m_wndTitleBar.GetTopLogo().ApplySkin(theme);
    m_wndTitleBar.Invalidate();
  }
  FrameLookTrace("title bar");

  // 10.
  RefreshSkin();
  FrameLookTrace("refresh");
}

void CMainFrame::ApplyDefaultSettings() {
  int theme = 0, chartMode = 0, upDown = 0;
  ReadDefaultModeSettings(theme, chartMode, upDown);
  CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
  // The user's file is the truth after a login or an account switch: the painters read the fields.
  habit->m_nChartMode = chartMode;
  habit->m_nUpDownColorMode = upDown;
  habit->SetTheme(theme);
  CColorManager::GetInstance()->SetUpDownShade(theme != 0);
  SwitchTheme(theme != 0 ? 1 : 0);
}

void CMainFrame::ApplyChartLayout() {
  CMainView* view = GetMainView();
  if (!view) return;
  CBusinessLayout& layout = view->m_layout;
  const int count = int(layout.m_registry.size());
  bool built = true;
  switch (CUserUsageHabit::GetInstance()->m_nChartMode) {
    case 0:
      if (count != 1) layout.KeepFirstWindowOnly(), FrameLookTrace("KeepFirstWindowOnly");
      else built = false;
      break;
    case 1:
      if (count != 2) layout.BuildTwoChartPage(), FrameLookTrace("BuildTwoChartPage");
      else built = false;
      break;
    case 2:
      if (count != 4) layout.BuildFourChartPage(), FrameLookTrace("BuildFourChartPage");
      else built = false;
      break;
    default:
      built = false;
      break;
  }
  if (!built) return;
  if (view->m_pRoot) view->m_pRoot->Activate();
  layout.RecalcLayout(nullptr);
  view->Invalidate();
}

void CMainFrame::OnLanguage(UINT id) {
  if (id == ID_LANGUAGE_FIRST + UINT(m_nLanguage)) return;
  // The check marks follow when the language change is announced (kind 23).
  CLangPublic::GetInstance()->ChooseLanguage(int(id - ID_LANGUAGE_FIRST));
  // A click on the frame's menu takes the activation from the window the user works in (a dialog
  // left open); the language is a setting, not a place to work: the keyboard goes back to that
  // window, so his next Escape or Return reaches it. The click's activation of the frame may come
  // before this command or after it.
  const HWND active = ::GetActiveWindow();
  if (active == m_hWnd) {
    if (IsOtherTopWindow(m_hActiveBefore)) ::SetForegroundWindow(m_hActiveBefore);
  } else if (IsOtherTopWindow(active)) {
    m_hLanguageReturn = active;
  }
}

void CMainFrame::OnViewToolBar() {
  const bool visible = m_wndToolBar.m_hWnd && (m_wndToolBar.GetStyle() & WS_VISIBLE);
  if (HMENU popup = GetViewPopup())
    ::CheckMenuItem(popup, kViewPopupToolBarPos, MF_BYPOSITION | (visible ? MF_UNCHECKED : MF_CHECKED));
  if (CMainView* view = GetMainView()) view->UpdateMenus();
  if (m_wndToolBar.m_hWnd) ShowControlBar(&m_wndToolBar, visible ? FALSE : TRUE, TRUE);
}

void CMainFrame::OnViewStatusBar() {
  const bool visible = m_wndStatusBar.m_hWnd && (m_wndStatusBar.GetStyle() & WS_VISIBLE);
  if (HMENU popup = GetViewPopup())
    ::CheckMenuItem(popup, kViewPopupStatusBarPos, MF_BYPOSITION | (visible ? MF_UNCHECKED : MF_CHECKED));
  if (CMainView* view = GetMainView()) view->UpdateMenus();
  if (m_wndStatusBar.m_hWnd) ShowControlBar(&m_wndStatusBar, visible ? FALSE : TRUE, TRUE);
}

// ---------------------------------------------------------------- full screen

void CMainFrame::OnFullScreen() {
  if (m_bFullScreen) LeaveFullScreen();
  else EnterFullScreen();
}

void CMainFrame::EnterFullScreen() {
  // The hint comes first; a cancelled hint leaves everything as it was, the menu too.
  if (ShouldShowFullScreenHint() && RunFullScreenHint(this) != IDOK) return;
  m_bFullScreen = 1;
  CMainView* view = GetMainView();
  CFloatingToolbar* bar = view && view->m_wndFloatingToolbar.m_hWnd ? &view->m_wndFloatingToolbar : nullptr;
  // Shown without taking the keyboard: the frame keeps it (it is activated again below, and a
  // window system that activates asynchronously could give the bar the last word).
  if (bar) bar->ShowWindow(SW_SHOWNOACTIVATE);

  m_wpPrev.length = sizeof(WINDOWPLACEMENT);
  GetWindowPlacement(&m_wpPrev);
  ModifyStyleEx(0, WS_EX_TOPMOST);
  if (m_wndTitleBar.m_hWnd) ShowControlBar(&m_wndTitleBar, FALSE, FALSE);
  if (m_wndToolBar.m_hWnd) m_wndToolBar.ShowWindow(SW_HIDE);
  ShowWindow(SW_SHOWMAXIMIZED);
  FitToScreen(TRUE);
  RecalcLayout();

  if (bar) {
    // The bar stays above the top-most frame.
    bar->SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    bar->SetTimer(CFloatingToolbar::kTimerSlide, 20, nullptr);
    CRect rc;
    bar->GetWindowRect(&rc);
    bar->m_nSlide = FullScreenBarSlide(rc.bottom);
  }

  if (view) {
    if (HMENU menu = view->GetMainMenu()) {
      ::CheckMenuItem(menu, ID_VIEW_TOOLBAR, MF_BYCOMMAND | MF_UNCHECKED);
      ::EnableMenuItem(menu, ID_VIEW_TOOLBAR, MF_BYCOMMAND | MF_GRAYED);
      ::CheckMenuItem(menu, ID_VIEW_FULLSCREEN, MF_BYCOMMAND | MF_CHECKED);
    }
    view->UpdateMenus();
  }
}

void CMainFrame::LeaveFullScreen() {
  m_bFullScreen = 0;
  CMainView* view = GetMainView();
  if (view && view->m_wndFloatingToolbar.m_hWnd) {
    view->m_wndFloatingToolbar.KillTimer(CFloatingToolbar::kTimerSlide);
    view->m_wndFloatingToolbar.ShowWindow(SW_HIDE);
  }
  ModifyStyleEx(WS_EX_TOPMOST, 0);
  if (m_wndTitleBar.m_hWnd) ShowControlBar(&m_wndTitleBar, TRUE, FALSE);
  if (m_wndToolBar.m_hWnd) m_wndToolBar.ShowWindow(SW_SHOW);
  SetWindowPlacement(&m_wpPrev);
  if (m_wpPrev.showCmd == SW_SHOWMAXIMIZED) {
    ShowWindow(SW_SHOWMAXIMIZED);
    FitToScreen(FALSE);
  }
  RecalcLayout();
  if (view) {
    if (HMENU menu = view->GetMainMenu()) {
      ::CheckMenuItem(menu, ID_VIEW_TOOLBAR, MF_BYCOMMAND | MF_CHECKED);
      ::EnableMenuItem(menu, ID_VIEW_TOOLBAR, MF_BYCOMMAND | MF_ENABLED);
      ::CheckMenuItem(menu, ID_VIEW_FULLSCREEN, MF_BYCOMMAND | MF_UNCHECKED);
    }
    view->UpdateMenus();
  }
}

// ---------------------------------------------------------------- tool tips

BOOL CMainFrame::OnToolTipText(UINT id, NMHDR* header, LRESULT* result) {
  if (result) *result = 0;
  for (const FrameLookTipRow& row : kFrameLookTips) {
    if (row.command != id) continue;
    // The tip reads the text after this returns: it stays in the frame until the next request.
    m_strToolTip = LoadLangString(row.text);
    if (header && header->code == TTN_GETDISPINFOW)
      reinterpret_cast<NMTTDISPINFOW*>(header)->lpszText = const_cast<WCHAR*>(m_strToolTip.GetString());
    break;
  }
  return TRUE;
}
