// Full screen during a trader's session: the hint before it (told not to come again), the
// floating bar that slides down under the pointer and up when it leaves, its order-panel cell,
// the double click on its logo that ends full screen, and the next full screen without a hint.
#include <QAction>
#include <QMenu>

#include "E2eHarness.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/SystemInfo.h"
#include "shell/bars/FloatingToolbar.h"
#include "shell/frame/FullScreenFlag.h"
#include "shell/frame/FullScreenTishi.h"
#include "shell/frame/MenuBar.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgIndent.h"
#include "trading/PellantDlg.h"

namespace e2e {

class FullScreenE2e : public E2eTest {
 protected:
  void PickFullScreen(CMenuBar* bar) {
    bool asked = false;
    SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
      asked = true;
      return FindMenuAction(menu, 33226);
    });
    const CRect rc = bar->GetControlRect(0);
    input::Click(bar->m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
    EXPECT_TRUE(Terminal().RunUntil([&] { return asked; }, 10s)) << "the system popup did not open";
    SetMenuChooser(nullptr);
  }
  CRect BarRect(CFloatingToolbar& bar) {
    CRect rc;
    bar.GetWindowRect(&rc);
    return rc;
  }
};

TEST_F(FullScreenE2e, TheHintTheSlidingBarItsCellsAndItsLogo) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CMainFrame* frame = t.Frame();
  CMenuBar* menuBar = frame->GetMenuBar();
  CFloatingToolbar& bar = frame->GetMainView()->m_wndFloatingToolbar;
  ASSERT_TRUE(t.RunUntil([&] { return frame->IsZoomed() != FALSE; }, 10s)) << "the frame opens maximised";
  CRect before;
  frame->GetWindowRect(&before);

  // "全屏显示": the hint comes; "总是进行提示" unticked, OK.
  int hints = 0;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto* hint = dynamic_cast<CFullScreenTishi*>(&d);
    if (!hint) return IDOK;
    ++hints;
    t.RunFor(100ms);
    EXPECT_FALSE(t.RenderPng(hint, "e2e-fullscreen-hint.png").empty());
    CWnd* box = hint->GetDlgItem(CFullScreenTishi::kShowAgainId);
    CRect boxRect;
    box->GetClientRect(&boxRect);
    input::Click(box->m_hWnd, 6, boxRect.CenterPoint().y);
    EXPECT_TRUE(t.RunUntil([&] { return hint->IsDlgButtonChecked(CFullScreenTishi::kShowAgainId) == BST_UNCHECKED; },
                           5s));
    CRect ok;
    hint->m_btnOk.GetClientRect(&ok);
    input::Click(hint->m_btnOk.m_hWnd, ok.CenterPoint().x, ok.CenterPoint().y);
    EXPECT_TRUE(t.RunUntil([&] { return !hint->IsModalLoopRunning(); }, 5s)) << "OK did not close the hint";
    return IDOK;
  });
  PickFullScreen(menuBar);
  ASSERT_TRUE(t.RunUntil([&] { return frame->m_bFullScreen != 0; }, 10s)) << "full screen did not start";
  EXPECT_EQ(hints, 1);
  int stored = -1;
  EXPECT_TRUE(ReadFullScreenFlag(&stored));
  EXPECT_EQ(stored, 0) << "the user's \"fullscreen\" setting";

  // The bar goes up until 5 pixels stay at the top edge.
  ASSERT_TRUE(t.RunUntil([&] { return BarRect(bar).bottom == 5 && bar.m_nSlide == 0; }, 10s))
      << "the bar did not slide up: " << BarRect(bar).top;
  // The pointer on the strip: down to top 0.
  input::Move(bar.m_hWnd, 350, 47);
  ASSERT_TRUE(t.RunUntil([&] { return BarRect(bar).top == 0 && bar.m_nSlide == 0; }, 10s))
      << "the bar did not slide down: " << BarRect(bar).top;
  EXPECT_FALSE(t.RenderPng(&bar, "e2e-fullscreen-bar.png").empty());

  // The order-panel cell: 51054 reaches the frame and the panel shows.
  auto* panel = g_pPellantDlg ? dynamic_cast<CDlgIndent*>(g_pPellantDlg->m_pDlgIndent.get()) : nullptr;
  ASSERT_NE(panel, nullptr);
  if (panel->IsWindowVisible()) panel->ShowWindow(SW_HIDE);
  const CPoint cell = bar.GetCellRect(CFloatingToolbar::kMenuCount + 1).CenterPoint();
  input::Move(bar.m_hWnd, cell.x, cell.y);
  EXPECT_TRUE(t.RunUntil([&] { return bar.m_nHot == CFloatingToolbar::kMenuCount + 1; }, 5s));
  input::Click(bar.m_hWnd, cell.x, cell.y);
  EXPECT_TRUE(t.RunUntil([&] { return panel->IsWindowVisible() != FALSE; }, 10s)) << "the order panel stayed hidden";

  // The pointer over the bar after the click, then away: back up to bottom 5.
  input::Move(bar.m_hWnd, cell.x + 3, cell.y);
  input::Move(frame->m_hWnd, 600, 500);
  ASSERT_TRUE(t.RunUntil([&] { return BarRect(bar).bottom == 5 && bar.m_nSlide == 0; }, 10s))
      << "the bar did not slide back: " << BarRect(bar).bottom;

  // A double click on the logo: full screen ends, the frame is back where it was.
  const CRect logo = bar.GetLogoRect();
  input::Move(bar.m_hWnd, logo.CenterPoint().x, 47);
  ASSERT_TRUE(t.RunUntil([&] { return BarRect(bar).top == 0 && bar.m_nSlide == 0; }, 10s));
  input::DoubleClick(bar.m_hWnd, logo.CenterPoint().x, logo.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] {
    CRect now;
    frame->GetWindowRect(&now);
    return !frame->m_bFullScreen && now == before;
  }, 10s)) << "full screen did not end";
  EXPECT_FALSE(bar.IsWindowVisible());

  // Full screen again: no hint this time.
  PickFullScreen(menuBar);
  ASSERT_TRUE(t.RunUntil([&] { return frame->m_bFullScreen != 0; }, 10s));
  EXPECT_EQ(hints, 1);
  frame->PostMessage(WM_COMMAND, MAKEWPARAM(33226, 0), 0);
  EXPECT_TRUE(t.RunUntil([&] { return frame->m_bFullScreen == 0; }, 10s));
}

}  // namespace e2e
