// The trade settings dialog left open while the trader picks another language from the System
// menu: it reads in the new language at once, and what he chose on it and did not store stays.
#include "E2eHarness.h"
#include "core/LangPublic.h"
#include "shell/frame/MainFrame.h"
#include "tradepanels/DlgTradeSetting.h"
#include "trading/PellantDlg.h"

namespace e2e {

class TradeSettingsE2e : public E2eTest {};

TEST_F(TradeSettingsE2e, AnOpenDialogFollowsTheLanguageMenuAndKeepsTheChoice) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  CMainFrame* frame = t.Frame();
  ASSERT_EQ(GetCurrentLanguage(), 1);

  // Trade > 交易設置.
  frame->SendMessage(WM_COMMAND, 33717);
  auto* settings = g_pPellantDlg ? dynamic_cast<CDlgTradeSetting*>(g_pPellantDlg->m_pDlgTradeSetting.get()) : nullptr;
  ASSERT_NE(settings, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return settings->m_hWnd && settings->IsWindowVisible(); })) << "the dialog did not open";
  EXPECT_EQ(GetWindowCString(settings->m_hWnd), CString(u"交易設定"));
  // One click trading chosen, not stored.
  settings->m_page1.SendMessage(WM_COMMAND, CDlgTradeSetting1::kTradeRadios[1], 0);
  EXPECT_FALSE(t.RenderPng(settings, "e2e-trade-settings-traditional.png").empty());

  // System > Language > English while it is open.
  frame->SendMessage(WM_COMMAND, ID_LANGUAGE_FIRST + 2);
  ASSERT_TRUE(t.RunUntil([&] { return GetCurrentLanguage() == 2; }));
  ASSERT_TRUE(t.RunUntil([&] { return GetWindowCString(settings->m_hWnd) == CString(u"Trade settings"); }))
      << "the title stayed " << GetWindowCString(settings->m_hWnd).ToUtf8();
  EXPECT_EQ(GetWindowCString(settings->m_btnOk.m_hWnd), CString(u"OK"));
  EXPECT_EQ(GetWindowCString(settings->m_btnCancel.m_hWnd), CString(u"Cancel"));
  EXPECT_EQ(GetWindowCString(settings->m_btnRestore.m_hWnd), CString(u"Restore Defaults"));
  ASSERT_EQ(settings->m_tabs.m_tabs.size(), 2u);
  EXPECT_EQ(settings->m_tabs.m_tabs[1].text, CString(u"Lots"));
  EXPECT_TRUE(settings->IsWindowVisible());
  int trade = -1, close = -1;
  settings->m_page1.Get(&trade, &close);
  EXPECT_EQ(trade, 1) << "the choice was lost";
  EXPECT_FALSE(t.RenderPng(settings, "e2e-trade-settings-english.png").empty());
  settings->SendMessage(CDlgTradeSetting::kMsgCancel, 0, 0);
}

}  // namespace e2e
