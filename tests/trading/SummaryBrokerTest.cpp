// Against the demo broker with market data: after a login every product of the group has its
// first prices, and positions opened before the login appear once in their product's list and
// once among the order panel's position rows.
#include <algorithm>

#include "MarketBrokerKit.h"
#include "platform/netmoor/CommTools.h"
#include "trading/TradeOrders.h"

namespace {

class SummaryBrokerTest : public MarketBrokerTest {
 protected:
  void Buy(const char16_t* symbol, double lots) {
    VRM2_DATA_ORDER o;
    CCommTools::ZeroStruct(&o);
    o.accountId = Store().GetUserInfo().accountNumber;
    o.type = 1, o.direction = 1, o.status = 1, o.validity = 1, o.symbol = symbol, o.volume = lots;
    o.requestId = ++TradeRequestSequence;
    Store().RegisterRequest(o.requestId, requestkind::kMarket);
    C().m_pSession->PendOrder(0, o);
  }
};

TEST_F(SummaryBrokerTest, FirstPricesAndPositionsOpenedBefore) {
  StartBroker();
  WriteServers({broker->TradePort()});
  Login();
  // Market data comes after the login: the dictionary's first quotes and the quote passes price
  // every product of the group.
  ASSERT_TRUE(BindMarketData());
  auto priced = [](const ProductEntry* p) { return p->buyPrice != 0 && p->sellPrice != 0; };
  const bool allPriced = PumpUntil([&] {
    const std::vector<ProductEntry*> products = Store().GetProducts();
    return !products.empty() && std::all_of(products.begin(), products.end(), priced);
  }, 10000);
  for (const ProductEntry* p : Store().GetProducts()) EXPECT_TRUE(priced(p)) << p->name;
  ASSERT_TRUE(allPriced);

  Buy(u"XAUUSD", 0.10);
  Buy(u"EURUSD", 0.20);
  ASSERT_TRUE(PumpUntil([] { return Store().CopyPositionEntries().size() == 2; }, 10000));
  std::vector<CString> keys;
  for (const auto& [key, record] : Store().CopyPositionEntries()) keys.push_back(key);

  // The next login finds them in the position list, the dictionary already there.
  ShutdownTrade();
  journal.clear();
  Login();
  for (const CString& key : keys) {
    const VRM2_CHICANG_INDENT* entry = Store().FindPositionEntry(key);
    ASSERT_NE(entry, nullptr) << key.ToUtf8();
    ASSERT_NE(entry->product, nullptr) << key.ToUtf8();
    EXPECT_TRUE(priced(entry->product)) << key.ToUtf8();
    const auto& list = entry->product->positions;
    EXPECT_EQ(std::count_if(list.begin(), list.end(), [&](const VRM2_CHICANG_INDENT* e) { return e->key == key; }), 1)
        << key.ToUtf8();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "position add " + key.ToUtf8() + " panel"), 1) << key.ToUtf8();
  }
  EXPECT_DOUBLE_EQ(Store().GetTotalMargin(), 100 + 200);
}

}  // namespace
