// A trader moves the order panel: docked under the page after the login, torn off by its title
// strip into a window of its own, docked again by that window's dock button; floated by its
// strip's button and closed by the floating window's close button ("ClosePane" is stored); the
// title bar's panel button shows it again.
#include <string>

#include "E2eHarness.h"
#include "core/UserUsageHabit.h"
#include "shell/app/CorvaneApp.h"
#include "shell/frame/MainFrame.h"
#include "shell/panes/PaneDrag.h"
#include "shell/panes/PaneManager.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgIndent.h"
#include "tradepanels/DlgIndentTop.h"
#include "trading/PellantDlg.h"

namespace e2e {
namespace {

CDlgIndent* OrderDockPanel() {
  return g_pPellantDlg ? dynamic_cast<CDlgIndent*>(g_pPellantDlg->m_pDlgIndent.get()) : nullptr;
}

}  // namespace

class OrderDockE2e : public E2eTest {};

TEST_F(OrderDockE2e, ThePanelTornOffFloatsDocksAgainAndClosesFromItsWindow) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));
  TerminalRun& t = Terminal();
  CMainFrame* frame = t.Frame();
  CMainView* view = frame->GetMainView();
  ASSERT_NE(view, nullptr);
  CPaneManager& host = view->m_wndPaneManager;
  ASSERT_NE(GetPaneDragController(), nullptr);
  CPaneDragController& drag = *GetPaneDragController();
  CDragWnd& floating = drag.m_floatWnd;
  ASSERT_EQ(host.m_pFloatWnd, &floating);
  CDlgIndent* panel = nullptr;
  ASSERT_TRUE(t.RunUntil([&] {
    panel = OrderDockPanel();
    return panel && panel->m_hWnd && host.GetContent() == panel->m_hWnd && host.IsWindowVisible();
  })) << "the panel was not docked after the login";
  const auto dockedHeight = [&] {
    return view->m_nBottomHeight == CPaneManager::kCompactHeight || view->m_nBottomHeight == CPaneManager::kNormalHeight;
  };
  EXPECT_TRUE(dockedHeight()) << view->m_nBottomHeight;
  EXPECT_EQ(::GetParent(panel->m_hWnd), host.m_hWnd);
  EXPECT_FALSE(t.RenderPng(frame, "e2e-order-dock-docked.png").empty());

  // The strip torn off: three pixels keep it docked, ten float it.
  ASSERT_TRUE(panel->m_pTitle && panel->m_pTitle->m_hWnd);
  const HWND strip = panel->m_pTitle->m_hWnd;
  ASSERT_TRUE(::IsWindowVisible(strip));
  input::Move(strip, 200, 12);
  input::Press(strip, 200, 12);
  ASSERT_TRUE(drag.m_bDragging);
  input::Move(strip, 203, 12);
  t.RunFor(std::chrono::milliseconds(100));
  EXPECT_EQ(host.GetState(), CPaneManager::kStateDocked);
  EXPECT_EQ(host.GetContent(), panel->m_hWnd);
  input::Move(strip, 210, 14);
  ASSERT_TRUE(t.RunUntil([&] { return host.GetState() == CPaneManager::kStateFloating && floating.IsWindowVisible(); }))
      << "the panel did not float";
  EXPECT_EQ(floating.m_hContent, panel->m_hWnd);
  EXPECT_EQ(::GetParent(panel->m_hWnd), floating.m_hWnd);
  EXPECT_EQ(view->m_nBottomHeight, 0);
  EXPECT_FALSE(t.RenderPng(&floating, "e2e-order-dock-floating.png").empty());

  // The button let go; the pointer moves on with it up. (The offscreen window system keeps no
  // grab: it loses the events of a press whose window moved into another top-level window, so
  // the drop on the band is scripted in the unit tests.)
  input::Release(strip, 210, 14);
  POINT aside{300, 15};
  ::ClientToScreen(floating.m_hWnd, &aside);
  ::ScreenToClient(frame->m_hWnd, &aside);
  input::Move(frame->m_hWnd, aside.x, aside.y);
  ASSERT_TRUE(t.RunUntil([&] { return !drag.m_bDragging; })) << "the drag did not end";
  EXPECT_NE(::GetCapture(), floating.m_hWnd);
  EXPECT_FALSE(drag.m_aimWnd.IsWindowVisible());
  EXPECT_EQ(host.GetState(), CPaneManager::kStateFloating);

  // The floating window's dock button docks it again.
  CRect button;
  floating.m_btnDock.GetClientRect(&button);
  input::Click(floating.m_btnDock.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return host.GetState() == CPaneManager::kStateDocked && host.GetContent() == panel->m_hWnd; }))
      << "the dock button did not dock the panel";
  EXPECT_FALSE(floating.IsWindowVisible());
  EXPECT_TRUE(dockedHeight()) << view->m_nBottomHeight;
  EXPECT_FALSE(t.RenderPng(frame, "e2e-order-dock-docked-again.png").empty());

  // Floated by the strip's button, then closed by the floating window's close button.
  ASSERT_TRUE(t.RunUntil([&] { return panel->m_pTitle->m_btnPlacement.IsWindowVisible(); }));
  panel->m_pTitle->m_btnPlacement.GetClientRect(&button);
  input::Click(panel->m_pTitle->m_btnPlacement.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return host.GetState() == CPaneManager::kStateFloating && floating.IsWindowVisible(); }))
      << "the strip's button did not float the panel";
  ASSERT_TRUE(t.RunUntil([&] { return floating.m_btnClose.IsWindowVisible(); }));
  floating.m_btnClose.GetClientRect(&button);
  input::Click(floating.m_btnClose.m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return host.GetState() == CPaneManager::kStateClosed && !floating.IsWindowVisible(); }))
      << "the close button did not close the panel";
  EXPECT_EQ(GetUserSettingInt(u"IndentInfo", u"ClosePane", 0), 1);
  EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nIndentClosed, 1);

  // The title bar's panel button shows it again (docked: it was closed).
  const AppTradeSide& side = GetAppTradeSide();
  ASSERT_TRUE(side.showIndentPanel);
  side.showIndentPanel();
  ASSERT_TRUE(t.RunUntil([&] { return host.GetState() == CPaneManager::kStateDocked && host.GetContent() == panel->m_hWnd; }))
      << "the panel did not come back";
  EXPECT_TRUE(::IsWindowVisible(panel->m_hWnd));
}

}  // namespace e2e
