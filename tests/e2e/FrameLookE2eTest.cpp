// The frame's look during a trader's session: the English menu picked from the language menu,
// the light and the dark style from the Style popup, the status bar hidden from the View popup,
// and full screen entered from the menu and left again as the floating bar's cell leaves it.
#include <QAction>
#include <QMenu>

#include <functional>

#include "E2eHarness.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/SystemInfo.h"
#include "shell/frame/MenuBar.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {

class FrameLookE2e : public E2eTest {
 protected:
  // Opens the menu bar's entry `index` as a click does and picks command `id` in its popup.
  void PickCommand(CMenuBar* bar, int index, UINT id) {
    bool asked = false, found = false;
    SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
      asked = true;
      QAction* action = FindMenuAction(menu, id);
      found = action != nullptr;
      return action;
    });
    const CRect rc = bar->GetControlRect(index);
    input::Click(bar->m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
    EXPECT_TRUE(Terminal().RunUntil([&] { return asked; }, 10s)) << "entry " << index << " opened no popup";
    SetMenuChooser(nullptr);
    EXPECT_TRUE(found) << "no item " << id;
  }
  // Renders the frame after the queued repaints (kind 16 reaches many windows) ran.
  void Picture(CMainFrame* frame, const std::string& name) {
    Terminal().RunFor(300ms);
    frame->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_FALSE(Terminal().RenderPng(frame, name).empty()) << name;
  }
};

TEST_F(FrameLookE2e, LanguageStylesStatusBarAndFullScreenFromTheMenus) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CMainFrame* frame = t.Frame();
  CMenuBar* bar = frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return frame->IsZoomed() != FALSE; }, 10s)) << "the frame opens maximised";

  // English from the language menu: the menu bar shows the English main menu.
  PickCommand(bar, 0, 32862);
  ASSERT_TRUE(t.RunUntil([&] { return bar->GetControlText(0) == u"System(S)"; }, 10s))
      << "the English menu did not come: " << bar->GetControlText(0).ToUtf8();
  EXPECT_EQ(CLangPublic::GetInstance()->GetLanguage(), 2);

  // "White-Black": the light theme.
  PickCommand(bar, 0, 33213);
  ASSERT_TRUE(t.RunUntil([&] { return CConfig::GetInstance()->GetStyle() == 1; }, 10s)) << "still dark";
  EXPECT_EQ(CColorManager::GetInstance()->m_nSkin, CColorManager::kWhiteSkin);
  EXPECT_EQ(frame->m_nTheme, 1);
  Picture(frame, "e2e-framelook-white-black.png");

  // "Quenlor": dark again.
  PickCommand(bar, 0, 33211);
  ASSERT_TRUE(t.RunUntil([&] { return CConfig::GetInstance()->GetStyle() == 0; }, 10s)) << "still light";
  EXPECT_EQ(CColorManager::GetInstance()->m_nSkin, 0);
  Picture(frame, "e2e-framelook-quenlor.png");

  // "Status Bar": the status bar hides.
  ASSERT_TRUE(frame->GetStatusBar()->IsWindowVisible());
  PickCommand(bar, 0, 33222);
  EXPECT_TRUE(t.RunUntil([&] { return !frame->GetStatusBar()->IsWindowVisible(); }, 10s)) << "the status bar stayed";

  // "Full Screen": the frame covers the screen with the title and tool bar hidden, the floating
  // bar at the top edge.
  CRect before;
  frame->GetWindowRect(&before);
  PickCommand(bar, 0, 33226);
  const CRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  ASSERT_TRUE(t.RunUntil([&] {
    CRect now;
    frame->GetWindowRect(&now);
    return frame->m_bFullScreen && now == screen;
  }, 10s)) << "the frame does not cover the screen";
  EXPECT_FALSE(frame->GetTitleBar()->IsWindowVisible());
  EXPECT_FALSE(frame->GetToolBar()->IsWindowVisible());
  CFloatingToolbar& floating = frame->GetMainView()->m_wndFloatingToolbar;
  EXPECT_TRUE(floating.IsWindowVisible());
  CRect barRect;
  floating.GetWindowRect(&barRect);
  EXPECT_LE(barRect.top, 0) << "the floating bar is at the top edge";
  Picture(frame, "e2e-framelook-fullscreen.png");

  // The floating bar's cell posts 33226 (the menu bar is hidden): back at the saved placement.
  frame->PostMessage(WM_COMMAND, MAKEWPARAM(33226, 0), 0);
  ASSERT_TRUE(t.RunUntil([&] {
    CRect now;
    frame->GetWindowRect(&now);
    return !frame->m_bFullScreen && now == before;
  }, 10s)) << "the frame did not come back";
  EXPECT_TRUE(frame->GetTitleBar()->IsWindowVisible());
  EXPECT_TRUE(frame->GetToolBar()->IsWindowVisible());
  EXPECT_FALSE(floating.IsWindowVisible());
  EXPECT_FALSE(frame->GetStatusBar()->IsWindowVisible()) << "full screen never touches the status bar";
}

}  // namespace e2e
