// The tool bar during a trader's session: its "1小时" button turns the active chart to one-hour
// bars and stays marked; in a narrow frame the hidden periods are picked from the overflow menu.
#include <QAction>
#include <QMenu>

#include <functional>
#include <vector>

#include "ChartE2eKit.h"
#include "E2eHarness.h"
#include "chartview/KLineView.h"
#include "controls/ColorManager.h"
#include "kline/KLineWnd.h"
#include "platform/win/qt/Menu.h"
#include "shell/bars/ZKToolBar.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"

namespace e2e {

class ToolBarE2e : public E2eTest {
 protected:
  void ClickCommand(CZKToolBar* bar, UINT command) {
    const CRect rc = bar->GetCommandRect(command);
    ASSERT_FALSE(rc.IsRectEmpty()) << command << " is not on the bar";
    input::Click(bar->m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  }
  // Pictures of the bar in both skins.
  void Pictures(CZKToolBar* bar, const std::string& name) {
    for (int skin : {0, 1}) {
      CColorManager::GetInstance()->m_nSkin = skin;
      bar->ApplySkin(skin);
      Terminal().RenderPng(bar, "e2e-toolbar-" + name + (skin ? "-light.png" : "-dark.png"));
    }
    CColorManager::GetInstance()->m_nSkin = 0;
    bar->ApplySkin(FALSE);
  }
};

TEST_F(ToolBarE2e, APeriodButtonAndTheOverflowMenuChangeTheActiveChart) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  std::string why;
  CKLineView* chart = DefaultChartWithBars(t, Broker(), false, &why);
  ASSERT_NE(chart, nullptr) << why;
  CKLineWnd* bars = chart->GetKLineWnd();
  auto advancing = [&](const std::function<bool()>& done) { return RunAdvancing(t, Broker(), done); };
  ASSERT_TRUE(ClickChartActive(t, chart)) << "the clicked chart is not active";

  CZKToolBar* bar = GetZKToolBar();
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(bar, t.Frame()->GetToolBar());
  ASSERT_TRUE(bar->IsCommandShown(32892)) << "the shipped bar shows its periods in a wide frame";
  Pictures(bar, "wide");

  // "1小时": the chart shows one-hour bars and the bar marks the button.
  ClickCommand(bar, 32892);
  EXPECT_TRUE(advancing([&] { return bars->GetPeriodKind() == klineperiod::kMinute60 && bars->HasBars(); }))
      << "the chart's period stayed " << bars->GetPeriodKind();
  EXPECT_EQ(bar->GetCurrentIndex(), 13);
  EXPECT_EQ(bar->m_nCurrentCommand, 32892u);

  // A narrow frame hides the tail of the bar behind the overflow button; its menu picks a hidden
  // period, and the chart follows.
  t.Frame()->ShowWindow(SW_RESTORE);
  t.Frame()->MoveWindow(0, 0, 1024, 700);
  ASSERT_TRUE(t.RunUntil([&] { return !bar->GetHiddenCommands().empty(); }, 10s)) << "nothing hidden at 1024 px";
  const std::vector<UINT> hidden = bar->GetHiddenCommands();
  ASSERT_TRUE(std::find(hidden.begin(), hidden.end(), 32896u) != hidden.end()) << "the day button still shows";
  ASSERT_TRUE(bar->IsCommandShown(kToolBarOverflowCommand));
  Pictures(bar, "narrow");
  std::vector<UINT> listed;
  SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
    QAction* day = nullptr;
    for (QAction* a : menu.actions()) {
      listed.push_back(MenuActionId(a));
      if (MenuActionId(a) == 32896) day = a;
    }
    return day;
  });
  ClickCommand(bar, kToolBarOverflowCommand);
  EXPECT_TRUE(advancing([&] { return bars->GetPeriodKind() == klineperiod::kDay && bars->HasBars(); }))
      << "the chart's period stayed " << bars->GetPeriodKind();
  SetMenuChooser(nullptr);
  EXPECT_EQ(listed, hidden) << "the menu lists the hidden buttons by command";
  t.RenderPng(t.Frame(), "e2e-toolbar-narrow-frame.png");
}

}  // namespace e2e
