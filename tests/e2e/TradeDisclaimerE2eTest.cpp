// The trade disclaimer as a trader meets it: the tick view's trade-mode button asks for it before
// trading without confirmation; agreed (the harness answers modal dialogs with OK), the new mode
// is on and kept in the user's trade settings.
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "chartwnd/TradeWndEx.h"
#include "chartwnd/VirtualScreen.h"
#include "core/EnvironmentFiles.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "intraday/FenbiView.h"
#include "platform/win/PrivateProfile.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"
#include "trading/TradeData.h"

namespace e2e {

class TradeDisclaimerE2e : public E2eTest {};

TEST_F(TradeDisclaimerE2e, TheTradeModeButtonAsksTheDisclaimerAndKeepsTheNewMode) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CMainView* view = t.Frame()->GetMainView();
  ASSERT_NE(view, nullptr);
  std::vector<IBusinessWnd*> found;
  view->CollectBusinessWnds(view->m_pRoot, kBusinessKindTickView, found);
  ASSERT_FALSE(found.empty()) << "no tick view";
  auto* ticks = dynamic_cast<CFenbiView*>(found.front());
  ASSERT_NE(ticks, nullptr);
  CTradeWndEx* panel = ticks->GetTradePanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return panel->m_pScreen && panel->m_pScreen->FindNode(&panel->m_btnMode); }, 10s))
      << "the trade panel is not on its screen";
  ASSERT_EQ(CTradeWndEx::CurrentTradeMode(), 0) << "a fresh user confirms every order";
  ASSERT_EQ(CUserUsageHabit::GetInstance()->m_nTradeNoticeOff, 0);

  CVirtualScreen* screen = panel->m_pScreen;
  CRect button;
  screen->GetNodeRect(&button, screen->FindNode(&panel->m_btnMode));
  ASSERT_FALSE(button.IsRectEmpty()) << "the mode button is not shown";
  input::Move(screen->m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
  input::Click(screen->m_hWnd, button.CenterPoint().x, button.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([] { return CTradeWndEx::CurrentTradeMode() != 0; }, 10s)) << "the mode stayed";

  // The disclaimer was the modal dialog the harness agreed to.
  const CString caption = u"免責聲明";
  bool asked = false;
  for (const std::string& line : t.LogTexts())
    asked = asked || line.find("modal dialog answered: " + caption.ToUtf8()) != std::string::npos;
  EXPECT_TRUE(asked) << "the disclaimer was not asked";
  // The mode cycles 0 -> 2 -> 1 (the landed tick panel's order); it is kept in the user's file.
  EXPECT_EQ(CTradeWndEx::CurrentTradeMode(), 2);
  CString file;
  ASSERT_TRUE(GetUserFilePath(u"TradeSetting.ini", file));
  EXPECT_EQ(GetPrivateProfileIntW(u"TradeSet", u"TradeMode", -1, file), 2u);
  EXPECT_FALSE(t.RenderPng(screen, "e2e-tick-panel-trade-mode.png").empty());
}

}  // namespace e2e
