// A new user's first login: the appearance choice by its tiles (white skin, four charts, red for
// falling prices), the main window in that look; then the system settings from the menu, the
// tray switch ticked, and the frame's close hiding it instead of asking.
#include "platform/win/qt/TrayIcon.h"
#include <QAction>
#include <QMenu>

#include <fstream>
#include <sstream>

#include "E2eHarness.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "platform/win/qt/Menu.h"
#include "shell/app/DlgDefaultSetting.h"
#include "shell/app/DlgSysSetting.h"
#include "shell/frame/MenuBar.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {

namespace {

// The point is taken from the client rectangle, so it is relative to the window itself and lands
// in the middle whatever size the tile, button or check box was laid out at.
void SettingsE2eClick(CWnd& wnd) {
  CRect rc;
  wnd.GetClientRect(&rc);
  input::Click(wnd.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
}

// A file that cannot be opened gives an empty string rather than an error, so the caller's search
// for a key then fails and prints an empty text.
std::string SettingsE2eRead(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

class SettingsE2e : public E2eTest {};

TEST_F(SettingsE2e, TheFirstRunChoiceThenTheTraySwitchFromTheSettings) {
  // A desktop with a tray, where hiding to it is possible (offscreen there is none).
  SetDesktopShowsTrayIconsForTest(true);
  // The override outlives the terminal and is global to the process, so a destructor clears it: a
  // failed ASSERT returns from the test body early and would skip a plain reset at the end.
  struct AskTheDesktopAgain {
    ~AskTheDesktopAgain() { SetDesktopShowsTrayIconsForTest(std::nullopt); }
  } askAgain;
  StartTerminal();
  TerminalRun& t = Terminal();
  int firstRuns = 0, settings = 0;
  // Installed before the login because the appearance choice comes up during it. Each dialog is
  // driven here by clicks while the test waits, and any other dialog is answered with IDOK at
  // once.
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    if (auto* choice = dynamic_cast<CDlgDefaultSettingFirst*>(&d)) {
      ++firstRuns;
      t.RunFor(100ms);
      // Each tile is waited for before the next click. The three picks are what setting.ini is
      // checked for after the login: Theme=1, ChartMode=4 and UpDownColorMode=0.
      for (UINT id : {CDlgDefaultSetting::kWhiteTile, CDlgDefaultSetting::kFourChartTile, CDlgDefaultSetting::kRedDownTile}) {
        SettingsE2eClick(choice->Tile(id));
        t.RunUntil([&] { return choice->IsTileSelected(id) != FALSE; }, 5s);
      }
      EXPECT_FALSE(t.RenderPng(choice, "e2e-settings-firstrun.png").empty());
      SettingsE2eClick(choice->m_btnConfirm);
      EXPECT_TRUE(t.RunUntil([&] { return !choice->IsModalLoopRunning(); }, 5s)) << "the choice stayed open";
      return IDOK;
    }
    if (auto* dialog = dynamic_cast<CDlgSysSetting*>(&d)) {
      ++settings;
      t.RunFor(100ms);
      // With fewer than two tabs the rectangle stays empty and the click goes to 0,0; the wait for
      // the tray box then reports the missing tab instead of an index running past the end.
      const CRect general = dialog->m_tabBar.m_tabs.size() > 1 ? dialog->m_tabBar.m_tabs[1].rect : CRect();
      input::Click(dialog->m_tabBar.m_hWnd, general.CenterPoint().x, general.CenterPoint().y);
      EXPECT_TRUE(t.RunUntil([&] { return dialog->m_chkTray.IsWindowVisible() != FALSE; }, 5s)) << "no general tab";
      // A click toggles the box, so this relies on the tray switch being off at first.
      SettingsE2eClick(dialog->m_chkTray);
      EXPECT_TRUE(t.RunUntil([&] { return dialog->m_chkTray.m_bChecked != FALSE; }, 5s));
      EXPECT_FALSE(t.RenderPng(dialog, "e2e-settings-general.png").empty());
      SettingsE2eClick(dialog->m_btnOk);
      EXPECT_TRUE(t.RunUntil([&] { return !dialog->IsModalLoopRunning(); }, 5s)) << "OK did not close the settings";
      return IDOK;
    }
    return IDOK;
  });

  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  EXPECT_EQ(firstRuns, 1);
  const std::string setting = SettingsE2eRead(t.Home() + "/UserData/80001/setting.ini");
  EXPECT_NE(setting.find("Theme=1"), std::string::npos) << setting;
  EXPECT_NE(setting.find("ChartMode=4"), std::string::npos) << setting;
  EXPECT_NE(setting.find("UpDownColorMode=0"), std::string::npos) << setting;

  CMainFrame* frame = t.Frame();
  CMainView* view = frame->GetMainView();
  EXPECT_TRUE(t.RunUntil([&] { return view->m_layout.m_registry.size() == 4; }, 10s))
      << "charts on the page: " << view->m_layout.m_registry.size();
  EXPECT_EQ(CColorManager::GetInstance()->m_nSkin, CColorManager::kWhiteSkin);
  t.RunFor(300ms);
  // RDW_UPDATENOW paints before the call returns, so the picture below shows the new skin.
  frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  EXPECT_FALSE(t.RenderPng(frame, "e2e-settings-four-charts-light.png").empty());

  // "系统设置" from the system popup.
  bool asked = false;
  // If the popup lacks the command, no dialog is counted and the wait below fails.
  SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
    asked = true;
    return FindMenuAction(menu, 32933);
  });
  CMenuBar* bar = frame->GetMenuBar();
  const CRect entry = bar->GetControlRect(0);
  input::Click(bar->m_hWnd, entry.CenterPoint().x, entry.CenterPoint().y);
  EXPECT_TRUE(t.RunUntil([&] { return asked && settings == 1; }, 10s)) << "the settings did not open";
  SetMenuChooser(nullptr);
  EXPECT_NE(SettingsE2eRead(t.Home() + "/config/zksvr.ini").find("tray=1"), std::string::npos);

  // The close hides the frame to the tray instead of asking.
  frame->PostMessage(WM_CLOSE, 0, 0);
  // A destroyed window is not visible either, so the two checks after this one tell hiding from
  // closing: the handle still exists and no exit was recorded.
  EXPECT_TRUE(t.RunUntil([&] { return !frame->IsWindowVisible(); }, 10s)) << "the frame stayed";
  EXPECT_TRUE(::IsWindow(frame->m_hWnd)) << "hidden, not closed";
  EXPECT_TRUE(t.Exits().empty());
}

}  // namespace e2e
