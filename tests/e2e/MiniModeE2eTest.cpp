// A trader switches to the compact mini window from the title bar, folds its account rows and
// goes back to the full window with its restore button.
#include <string>

#include "E2eHarness.h"
#include "shell/bars/TitlBar.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgMiniMode.h"
#include "trading/TradeData.h"
#include "trading/TradeStart.h"

namespace e2e {

class MiniModeE2e : public E2eTest {
 protected:
  void ClickCentre(CWnd& wnd) {
    CRect rc;
    wnd.GetClientRect(&rc);
    input::Click(wnd.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  }
};

TEST_F(MiniModeE2e, TheTitleBarsMiniButtonTheFoldAndTheWayBack) {
  StartTerminal();
  TerminalRun& t = Terminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  CMainFrame* frame = t.Frame();

  // After login the mini window exists, hidden.
  auto* mini = dynamic_cast<CDlgMiniMode*>(g_pMiniMode.get());
  ASSERT_NE(mini, nullptr);
  ASSERT_TRUE(mini->m_hWnd);
  EXPECT_FALSE(mini->IsWindowVisible());

  // The title bar's mini button: the frame goes, the mini window shows the broker's balance.
  ClickCentre(frame->GetTitleBar()->GetTopLogo().Button(CTopLogoWnd::kMiniModeId));
  ASSERT_TRUE(t.RunUntil([&] { return mini->IsWindowVisible() && !frame->IsWindowVisible(); }, 10s))
      << "the mini window did not take the frame's place " << mini->IsWindowVisible() << frame->IsWindowVisible()
      << g_nMiniMode;
  const CString balance = FormatString(u"%.2f", CTradeData::GetInstance()->GetCurrentAccount().Balance);
  EXPECT_TRUE(t.RunUntil([&] { return mini->m_strValues[1] == balance; }, 10s)) << mini->m_strValues[1].ToUtf8();
  EXPECT_NE(mini->m_strValues[0].Find(u"80001"), -1) << mini->m_strValues[0].ToUtf8();
  EXPECT_EQ(g_nMiniMode, 1);
  EXPECT_FALSE(t.RenderPng(mini, "e2e-mini-expanded.png").empty());

  // The fold button folds the rows: the list moves up.
  ClickCentre(mini->Button(CDlgMiniMode::kFoldId));
  ASSERT_TRUE(t.RunUntil([&] { return mini->m_bRowsExpanded == 0; }, 10s)) << "the rows did not fold";
  EXPECT_EQ(mini->GetLayout().grid.top, 107);
  EXPECT_FALSE(t.RenderPng(mini, "e2e-mini-folded.png").empty());

  // The restore button brings the frame back.
  ClickCentre(mini->Button(CDlgMiniMode::kRestoreId));
  ASSERT_TRUE(t.RunUntil([&] { return frame->IsWindowVisible() && !mini->IsWindowVisible(); }, 10s))
      << "the frame did not come back";
  EXPECT_EQ(g_nMiniMode, 0);
}

}  // namespace e2e
