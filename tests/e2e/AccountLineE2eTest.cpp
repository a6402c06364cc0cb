// The account line of the order panel as a trader sees it: the broker's balance after the login
// with no false margin alarm, margin, free margin and the broker's floating profit and equity
// after a buy, and the mask switch that is kept in the user's settings.
#include <string>
#include <vector>

#include "E2eHarness.h"
#include "OrderPanelE2eKit.h"
#include "core/CurrentUser.h"
#include "core/UserUsageHabit.h"
#include "demoserver/Broker.h"
#include "marketdata/PriceHelpers.h"
#include "orders/DlgOdd.h"
#include "platform/panelix/RivenalWnd.h"
#include "platform/win/qt/Sound.h"
#include "support/WndTestKit.h"
#include "tradepanels/DlgAccount.h"
#include "tradepanels/DlgIndent.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"
#include "trading/TradeOrders.h"

namespace e2e {

// Drives one full session against the demo broker and checks that the text the windows show
// matches the broker's own account figures. The fixture reads those figures straight from the
// broker's book and formats them as the expected strings, while a sound hook records each
// requested sound from before the login. The single test is one chain: login, quote, buy, account
// summary, mask. Each stage needs the state left by the one before, so the steps cannot be
// reordered. Waits that later steps depend on are fatal assertions.
class AccountLineE2e : public E2eTest {
 protected:
  void SetUp() override {
    E2eTest::SetUp();
    SetSoundService([this](const SoundRequest& r) {
      sounds.push_back(r.path.ToUtf8());
      return TRUE;
    });
  }
  void TearDown() override {
    // The base teardown runs first, so a sound requested during it still reaches the recorder. The
    // hook captures this fixture and must be replaced before the fixture is destroyed.
    E2eTest::TearDown();
    SetSoundService({});
  }
  demo::AccountFigures BrokerFigures() {
    // The book is read inside the broker's callback and the figures are returned as a result. If
    // account 80001 is not found, default figures come back instead of a null dereference.
    return Broker().Server().WithBroker([](demo::Broker& b) {
      const demo::DemoAccount* account = b.Book().FindAccount(80001);
      return account ? b.Book().Figures(*account) : demo::AccountFigures{};
    });
  }
  // Expected values are compared as text, so they are rounded to two decimals first: 100000
  // becomes "100000.00".
  static CString Money(double value) { return FormatString(u"%.2f", RoundToDigits(value, 2)); }
  std::vector<std::string> sounds;
};

TEST_F(AccountLineE2e, TheLineShowsTheBrokersAccountFollowsABuyAndIsMaskedOnRequest) {
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  ASSERT_TRUE(t.RunUntil([] { return panelkit::ShownPanel() != nullptr; })) << "no order panel";
  CDlgIndent& panel = *panelkit::ShownPanel();
  const demo::AccountFigures start = BrokerFigures();
  ASSERT_TRUE(t.RunUntil([&] { return panel.m_strAccount[1] == Money(start.balance); }))
      << "balance " << panel.m_strAccount[1].ToUtf8();
  // The wait above only proves that panel and broker agree; this pins the starting balance itself.
  EXPECT_EQ(panel.m_strAccount[1], CString(u"100000.00"));
  EXPECT_EQ(panel.m_strAccount[7], CString(u"---")) << "no margin without positions";
  EXPECT_EQ(CDlgIndent::s_marginWarned, 0) << "a false margin alarm after the login";
  EXPECT_NE(CCurrentUser::GetInstance()->orderValue, 4);
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-account-line.png").empty());

  // A buy of gold: the margin the broker holds shows, free margin and the level with it.
  ASSERT_TRUE(t.RunUntil([&] {
    // Each look moves the broker's clock on, so quotes keep coming until gold has a buy price.
    Broker().Advance(1);
    const ProductEntry* gold = CTradeData::GetInstance()->FindProduct("XAUUSD");
    return gold && gold->buyPrice > 0;
  })) << "no gold quote";
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); }));
  OpenOrderEntry(panelkit::kGold, 1, 0, "XAUUSD");
  auto* order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
  ASSERT_NE(order, nullptr);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_hWnd && order->IsWindowVisible(); }, 10s)) << "no order dialog";
  panelkit::ClickWindow(::GetDlgItem(order->m_hWnd, CDlgOdd::kConfirmButton));
  // A refused order also ends the wait, so the assertion below reports its result code at once
  // instead of after a timeout.
  ASSERT_TRUE(t.RunUntil([&] { return BrokerFigures().margin > 0 || (order->m_nSubmitState == 2 && !order->m_bSucceeded); }));
  const demo::AccountFigures bought = BrokerFigures();
  ASSERT_GT(bought.margin, 0) << "the broker opened nothing: result " << order->m_nResultCode;
  EXPECT_TRUE(t.RunUntil([&] { return panel.m_strAccount[4] == Money(bought.margin); }))
      << "margin " << panel.m_strAccount[4].ToUtf8() << " against " << bought.margin;
  EXPECT_NE(panel.m_strAccount[5], CString(u"---"));
  EXPECT_NE(panel.m_strAccount[7], CString(u"---"));
  EXPECT_EQ(CDlgIndent::s_marginWarned, 0);
  ASSERT_NO_FATAL_FAILURE(panelkit::EscapeAnswered(t, *order));
  // With the clock standing, the floating profit and the equity the line draws are the broker's.
  demo::AccountFigures now;
  // The figures are read afresh at each look and compared in that same look, because the floating
  // profit may have moved since the purchase. The last reading stays in `now` for the failure
  // message.
  EXPECT_TRUE(t.RunUntil([&] {
    now = BrokerFigures();
    return TerminalHasBrokerGold(Broker()) && panel.m_strAccount[6] == Money(now.floating) &&
           panel.m_strAccount[2] == Money(now.equity);
  })) << "floating " << panel.m_strAccount[6].ToUtf8() << " against the broker's " << now.floating << ", equity "
      << panel.m_strAccount[2].ToUtf8() << " against " << now.equity;

  // The account summary from the trading window's account button: the same broker figures.
  CPellantDlg& trading = *g_pPellantDlg;
  if (!trading.IsWindowVisible()) trading.ShowWindow(SW_SHOW);
  auto* summary = dynamic_cast<CDlgAccount*>(trading.m_pDlgAccount.get());
  ASSERT_NE(summary, nullptr) << "the running program has no account summary";
  const CRect accountButton(trading.ItemRect(14));
  input::Move(trading.m_hWnd, accountButton.CenterPoint().x, accountButton.CenterPoint().y);
  input::Click(trading.m_hWnd, accountButton.CenterPoint().x, accountButton.CenterPoint().y);
  ASSERT_TRUE(t.RunUntil([&] { return summary->IsWindowVisible(); }, 10s)) << "the account summary did not show";
  // The figures taken right after the buy still serve here, as the test places no further order.
  EXPECT_TRUE(t.RunUntil([&] {
    return summary->m_grid.GetItemText(1, 3) == Money(bought.balance) &&
           summary->m_grid.GetItemText(2, 3) == Money(bought.margin);
  })) << "balance " << summary->m_grid.GetItemText(1, 3).ToUtf8() << ", margin "
      << summary->m_grid.GetItemText(2, 3).ToUtf8();
  // The panel's text is cut before its first parenthesis: for "80001(x)" Find gives 5 and Left(5)
  // leaves "80001".
  EXPECT_EQ(summary->m_grid.GetItemText(0, 1), panel.m_strAccount[0].Left(panel.m_strAccount[0].Find(u'(')));
  EXPECT_NE(summary->m_grid.GetItemText(4, 3), CString(u"---"));
  EXPECT_EQ(CDlgAccount::s_marginWarned, 0);
  EXPECT_FALSE(t.RenderPng(summary, "e2e-account-summary.png").empty());
  input::Key(summary->m_hWnd, Qt::Key_Escape);
  ASSERT_TRUE(t.RunUntil([&] { return !summary->IsWindowVisible(); }, 10s));

  // The mask button: every value hidden, the choice kept in the user's settings.
  panelkit::ClickWindow(panel.m_btnAccountHide.m_hWnd);
  ASSERT_TRUE(t.RunUntil([&] { return panel.m_nAccountHide == 1; }, 10s)) << "the mask did not switch on";
  // The fallback is 0, so reading 1 proves that the choice was stored.
  EXPECT_EQ(GetUserSettingInt(u"IndentInfo", u"AccountHide", 0), 1);
  EXPECT_FALSE(t.RenderPng(&panel, "e2e-account-line-masked.png").empty());
  // The recorder has run since SetUp, so this covers the login, the buy and the summary together.
  for (const std::string& sound : sounds) EXPECT_EQ(sound.find("margin_warn"), std::string::npos) << sound;
}

}  // namespace e2e
