// Against the demo broker, trade and market servers both: the broker's quote pushes reach the
// trading products and the order entry through the quote store's change batch, and both sessions'
// keep-alives are answered for ten minutes of test clock without a reset.
#include "MarketBrokerKit.h"
#include "core/DataChangeKind.h"
#include "marketdata/MarketHelpers.h"

namespace {

class TimersBrokerTest : public MarketBrokerTest {
 protected:
  FakeOrderDialogOdd& Odd() { return *static_cast<FakeOrderDialogOdd*>(C().m_pDlgOdd.get()); }
};

TEST_F(TimersBrokerTest, PushedQuotesReachTheProductsAndKeepAlivesAreAnswered) {
  StartBroker();
  WriteServers({broker->TradePort()});
  Start(TRUE, 0, "80001", "demo123", u"Demo");
  ASSERT_TRUE(PumpUntil([] { return g_pPellantDlg && g_pPellantDlg->m_bMainWindowShown; }, 20000));
  // The message server's token, which the login configuration leaves, for timer 301's next try.
  CConfig::GetInstance()->Parked().messageLoginText = C().m_strLoginToken;
  ASSERT_TRUE(PumpUntil([this] {
    vclock::Advance(1000);
    return C().m_nSessionState[1] == sessionstate::kLoggedIn;
  }, 10000));

  // The dictionary and its start-up pages: the quote pass gives the products their quotes (or
  // subscribes those without one). XAUUSD is then subscribed as a watch-list code is.
  ASSERT_TRUE(BindMarketData());
  ASSERT_TRUE(PumpUntil([] { return IsDictionaryLoaded(); }, 10000));
  const ProductEntry* product = CTradeData::GetInstance()->FindProduct("XAUUSD");
  ASSERT_TRUE(PumpUntil([&] { return product->quoted || product->subscribed; }, 10000));
  const int gold = int(PackCode3("101"));
  CDataInterface::GetInstance()->AddWatchCode(gold);
  CDataInterface::GetInstance()->SubscribeMarket(false);

  // The broker's market walks on: wait for a push of a newer quote.
  StoredQuote before;
  ASSERT_TRUE(PumpUntil([&] { return Market()->CopyStoredQuote(gold, &before); }, 10000));
  ASSERT_TRUE(PumpUntil([&] {
    clock.Advance(1);
    broker->Tick();
    StoredQuote now;
    return Market()->CopyStoredQuote(gold, &now) && now.time != before.time;
  }, 10000));
  journal.clear();
  Market()->FlushChanged();
  PumpMessages();
  MarketItem quote;
  ASSERT_TRUE(Market()->GetOneMarket(gold, &quote, nullptr, false));
  EXPECT_EQ(product->buyPrice, double(quote.buyPrice));
  EXPECT_EQ(product->sellPrice, double(quote.sellPrice));
  EXPECT_EQ(product->last, double(quote.last));
  const std::string heard = FormatString(u"quote XAUUSD XAUUSD %.2f %.2f order", double(quote.sellPrice),
                                         double(quote.buyPrice)).ToUtf8();
  EXPECT_NE(std::find(journal.begin(), journal.end(), heard), journal.end()) << heard;

  // Ten minutes of keep-alives, each answered before the next.
  for (int tick = 0; tick < 60; ++tick) {
    vclock::Advance(10000);
    PumpMessages();
    const DWORD now = GetTickCount();
    ASSERT_TRUE(PumpUntil([&] { return C().m_dwLastKeepAlive[0] == now && C().m_dwLastKeepAlive[1] == now; }, 10000))
        << "tick " << tick;
  }
  EXPECT_EQ(C().m_nSessionState[0], sessionstate::kLoggedIn);
  EXPECT_EQ(C().m_nSessionState[1], sessionstate::kLoggedIn);
  EXPECT_EQ(Log().find("KEEPALIVE timeout"), std::string::npos);
}

}  // namespace
