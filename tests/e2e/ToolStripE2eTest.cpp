// A trader uses the chart tool strip: the pointer on the bar under the chart brings the icons up;
// the left-pane icon folds the quote board away and back; the ask-line icon switches every chart's
// ask line and the user's settings keep it; the combination icon's menu makes a two-chart page.
#include <QAction>
#include <QMenu>

#include "E2eHarness.h"
#include "chartview/KLineView.h"
#include "controls/PngButtonEx.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/Menu.h"
#include "shell/panes/ToolsView.h"
#include "shell/panes/ToolsWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {

class ToolStripE2e : public E2eTest {};

TEST_F(ToolStripE2e, TheStripFoldsTheBoardSwitchesTheAskLineAndMakesTwoCharts) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CMainView* view = t.Frame()->GetMainView();
  ASSERT_TRUE(view && view->m_pToolsView);
  CToolsView* bar = view->m_pToolsView;
  CToolsWnd* strip = bar->GetStrip();
  ASSERT_NE(strip, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return !CToolsWnd::RegisteredCharts().empty(); })) << "no chart on the page";

  // The pointer onto the 3-pixel bar: the strip comes up over it.
  CRect area;
  bar->GetClientRect(&area);
  input::Move(bar->m_hWnd, area.CenterPoint().x, 1);
  ASSERT_TRUE(t.RunUntil([&] { return strip->IsWindowVisible(); })) << "the strip did not show";
  for (const CXDIButton& icon : strip->m_icons) {
    if (icon.GetId()) { EXPECT_TRUE(icon.HasPicture()) << "icon " << icon.GetId() << " has no picture"; }
  }
  EXPECT_EQ(CPngButtonEx::s_pHoverOverlay, &strip->m_hoverOverlay) << "no shared hover frame";
  t.RenderPng(t.Frame(), "e2e-toolstrip-shown.png");
  t.RenderPng(strip, "e2e-toolstrip-strip.png");
  auto clickIcon = [&](UINT id) {
    for (const CXDIButton& icon : strip->m_icons) {
      if (icon.GetId() != id) continue;
      RECT rc;
      icon.GetWindowRect(&rc);
      input::Click(strip->m_hWnd, (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
      return true;
    }
    return false;
  };

  // The left-pane icon: the board to 1 pixel, then back to its width.
  ITreeNode* board = view->m_layout.m_pReportView;
  ASSERT_NE(board, nullptr);
  const int width = board->area.right - board->area.left;
  ASSERT_GT(width, 1);
  ASSERT_TRUE(clickIcon(101));
  ASSERT_TRUE(t.RunUntil([&] { return board->collapsed && board->area.right - board->area.left == 1; }))
      << "the board did not fold";
  t.RenderPng(t.Frame(), "e2e-toolstrip-board-folded.png");
  if (!strip->IsWindowVisible()) input::Move(bar->m_hWnd, area.CenterPoint().x, 1);
  ASSERT_TRUE(t.RunUntil([&] { return strip->IsWindowVisible(); }));
  ASSERT_TRUE(clickIcon(101));
  ASSERT_TRUE(t.RunUntil([&] { return !board->collapsed && board->area.right - board->area.left == width; }))
      << "the board did not come back";

  // The ask-line icon: off on every chart and stored, then on again.
  const BOOL before = g_bKLineShowAskLine;
  for (BOOL expected : {BOOL(!before), before}) {
    if (!strip->IsWindowVisible()) input::Move(bar->m_hWnd, area.CenterPoint().x, 1);
    ASSERT_TRUE(t.RunUntil([&] { return strip->IsWindowVisible(); }));
    ASSERT_TRUE(clickIcon(109));
    EXPECT_TRUE(t.RunUntil([&] {
      if (g_bKLineShowAskLine != expected) return false;
      for (CKLineView* chart : CToolsWnd::RegisteredCharts())
        if (chart->GetKLineWnd()->m_bShowAskLine != expected) return false;
      return true;
    })) << "the charts' ask line is not " << expected;
    EXPECT_EQ(GetUserSettingInt(u"ChartParas", u"AskPrice", -1), expected ? 1 : 0);
  }
  EXPECT_EQ(GetUserSettingInt(u"ChartParas", u"AskPrice", -1), 1);

  // The combination icon's menu: two charts.
  if (!strip->IsWindowVisible()) input::Move(bar->m_hWnd, area.CenterPoint().x, 1);
  ASSERT_TRUE(t.RunUntil([&] { return strip->IsWindowVisible(); }));
  bool asked = false;
  SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
    asked = true;
    menu.adjustSize();
    menu.grab().save(QString::fromStdString(TestOutputFolder() + "/e2e-toolstrip-combination-menu.png"));
    return FindMenuAction(menu, 2);
  });
  ASSERT_TRUE(clickIcon(103));
  EXPECT_TRUE(t.RunUntil([&] { return asked; }, 10s)) << "no combination menu";
  SetMenuChooser(nullptr);
  EXPECT_TRUE(t.RunUntil([&] { return CToolsWnd::RegisteredCharts().size() == 2; })) << "no two-chart page";
  EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nChartMode, 1);
  t.RenderPng(t.Frame(), "e2e-toolstrip-two-charts.png");
}

}  // namespace e2e
