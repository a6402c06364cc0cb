// Positions against the demo broker: positions opened by scripted orders become display records
// whose floating profit follows the broker's prices to the cent; closing them leaves nothing owed.
#include "SessionKit.h"
#include "platform/netmoor/CommTools.h"
#include "trading/PositionUpkeep.h"
#include "trading/TradeOrders.h"

namespace {

class PositionsBrokerTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    StartBroker();
    WriteServers({broker->TradePort()});
    Start(TRUE, 0, "80001", "demo123", u"Demo");
    ASSERT_TRUE(PumpUntil([] { return g_pPellantDlg && g_pPellantDlg->m_bMainWindowShown; }, 20000));
    ASSERT_TRUE(PumpUntil([] { return g_pPellantDlg->m_bDealsReceived != 0; }));
    PumpMessages();
  }
  static CTradeData& Store() { return *CTradeData::GetInstance(); }

  // The order dialogs' submit: a request registered under its kind, then the order sent.
  void Submit(const char16_t* symbol, BYTE type, BYTE direction, double lots, DWORD position = 0) {
    VRM2_DATA_ORDER o;
    CCommTools::ZeroStruct(&o);
    o.accountId = Store().GetUserInfo().accountNumber;
    o.type = type, o.direction = direction, o.status = 1, o.validity = 1;
    o.symbol = symbol, o.volume = lots, o.id = o.posid = position;
    o.requestId = ++TradeRequestSequence;
    Store().RegisterRequest(o.requestId, type == 8 ? requestkind::kClose : requestkind::kMarket);
    C().m_pSession->PendOrder(0, o);
  }
  // The broker's open positions of the account.
  std::map<DWORD, _st_Data2_Pos> BrokerPositions() {
    return broker->WithBroker([](demo::Broker& b) { return b.Book().positions; });
  }
  // The broker's own profit of a position at its close price now.
  double BrokerProfit(const _st_Data2_Pos& p) {
    return broker->WithBroker([&](demo::Broker& b) {
      double price = 0;
      EXPECT_TRUE(b.Book().ClosePrice(p, &price));
      return b.Book().Profit(p, p.volume, price);
    });
  }
  // A quote of the broker's price source applied to the product (ask = buy price, bid = sell price).
  static void ApplyQuote(const char* name, double bid, double ask) {
    ProductEntry* p = Store().FindProduct(name);
    ASSERT_NE(p, nullptr) << name;
    p->buyPrice = ask, p->sellPrice = bid, p->last = bid, p->quoted = 1;
    RecalcProfitForQuote(p, p->codeId);
  }
};

TEST_F(PositionsBrokerTest, FloatingProfitFollowsTheBrokersPrices) {
  Submit(u"XAUUSD", 1, 1, 0.10);
  Submit(u"EURUSD", 1, 2, 0.20);
  ASSERT_TRUE(PumpUntil([] { return Store().CopyPositionEntries().size() == 2; }, 10000));
  EXPECT_DOUBLE_EQ(Store().GetTotalMargin(), 100 + 200) << "1000 a lot each";

  const struct {
    const char* name;
    const char* source;
    double bid, ask;
  } moves[] = {
      {"XAUUSD", "101", 2360.00, 2360.35},
      {"EURUSD", "111", 1.08000, 1.08015},
      {"XAUUSD", "101", 2341.27, 2341.62},
      {"EURUSD", "111", 1.08911, 1.08926},
  };
  for (const auto& move : moves) {
    prices.SetQuote(move.source, move.bid, move.ask);
    ApplyQuote(move.name, move.bid, move.ask);
    int compared = 0;
    for (const auto& [id, position] : BrokerPositions()) {
      const VRM2_CHICANG_INDENT* r = Store().FindPositionEntry(FormatString(u"%u", id));
      ASSERT_NE(r, nullptr);
      if (r->product != Store().FindProduct(move.name)) continue;
      EXPECT_NEAR(r->profit, BrokerProfit(position), 0.001) << move.name << " at " << move.bid;
      EXPECT_NE(r->profit, 0) << move.name;
      ++compared;
    }
    EXPECT_EQ(compared, 1) << move.name;
    double total = 0;
    for (const auto& [key, r] : Store().CopyPositionEntries()) total += r.total;
    EXPECT_NEAR(Store().GetPositionTotal(), total, 0.001) << move.name;
  }

  for (const auto& [id, position] : BrokerPositions())
    Submit(position.symbol.GetString(), 8, position.direction == 1 ? 2 : 1, position.volume, id);
  ASSERT_TRUE(PumpUntil([] { return !Store().HasPositionEntries(); }, 10000));
  EXPECT_EQ(Store().GetPositionTotal(), 0.0);
  EXPECT_EQ(Store().GetTotalMargin(), 0.0);
  EXPECT_EQ(Store().FindProductInfo("XAUUSD"), nullptr);
  EXPECT_EQ(Store().FindProductInfo("EURUSD"), nullptr);
}

}  // namespace
