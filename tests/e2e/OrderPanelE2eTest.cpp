// The order and position panel as a trader meets it: after the login it is made and filled with
// what the broker holds; its tabs and its message strip switch its pages.
#include <map>

#include "E2eHarness.h"
#include "core/LangPublic.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgIndent.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"

namespace e2e {
namespace {

// The panel the controller made, shown as its own window until a dock hosts it.
CDlgIndent* ShownPanel() {
  auto* panel = g_pPellantDlg ? dynamic_cast<CDlgIndent*>(g_pPellantDlg->m_pDlgIndent.get()) : nullptr;
  if (panel && panel->m_hWnd && !panel->IsWindowVisible()) panel->ShowWindow(SW_SHOW);
  return panel;
}

void ClickIn(CWnd& wnd, const CRect& r) { input::Click(wnd.m_hWnd, r.CenterPoint().x, r.CenterPoint().y); }

}  // namespace

class OrderPanelE2e : public E2eTest {};

TEST_F(OrderPanelE2e, ThePanelIsMadeAfterTheLoginAndItsTabsSwitchPages) {
  const _st_Data2_Pos opened = OpenGoldPosition(Broker());
  ASSERT_NE(opened.PositionId, 0u);
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  ASSERT_TRUE(t.RunUntil([] { return ShownPanel() != nullptr; })) << "no order panel";
  CDlgIndent& panel = *ShownPanel();
  ASSERT_TRUE(t.RunUntil([&] { return g_pPellantDlg->m_bPositionsReceived; }));
  EXPECT_TRUE(panel.m_strTabCaptions[0].Find(CString(u"持倉")) == 0) << panel.m_strTabCaptions[0].ToUtf8();
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-panel-page0.png").empty());

  // The third tab shows today's deals.
  ClickIn(panel, panel.m_rcTabs[2]);
  EXPECT_TRUE(t.RunUntil([&] { return panel.CurrentPage() == 2; }, 10s));
  EXPECT_TRUE(panel.m_gridDeals.IsWindowVisible());
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-panel-page2.png").empty());

  // The message strip opens the messages only when it holds a message.
  ClickIn(panel, panel.m_rcStripText);
  t.RunFor(200ms);
  EXPECT_EQ(panel.CurrentPage(), panel.m_strMessage.IsEmpty() ? 2 : 4);
}

}  // namespace e2e
