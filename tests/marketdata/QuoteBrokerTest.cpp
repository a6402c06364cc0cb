// The quote store fed by the demo broker: the start-up pages, a category page, and a live push of a
// subscribed product reaching the windows through the change batch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BrokerTestSupport.h"
#include "QuoteTestSupport.h"
#include "core/DataChangeKind.h"
#include "marketdata/PriceHelpers.h"

namespace {

using QuoteBrokerTest = WithBroker<QuoteStoreTest>;

TEST_F(QuoteBrokerTest, PagesAndALivePushOfASubscribedProduct) {
  trade.AddProduct("101", 2);  // XAUUSD is a product of two digits
  ASSERT_TRUE(BindToBroker());
  // The first dictionary asks for the start-up pages; the broker answers them. The library's
  // thread stores a page's rows before their quotes, so the wait is for both.
  ASSERT_TRUE(PumpUntil([&] {
    const std::map<int, int> rows = Market()->CopyRows(0x80302, 0);
    return rows.size() == 8 && std::all_of(rows.begin(), rows.end(), [&](const auto& row) {
             return Market()->CopyStoredQuote(row.second, nullptr);
           });
  }));

  auto page = std::make_unique<MarketItemPage>();
  Market()->RequestCategoryMarkets(0x80302, 0, 0, 100, page.get(), nullptr, false);
  EXPECT_EQ(page->count, 100);
  std::set<std::string> fx;
  for (int i = 0; i < 8; ++i) {
    const MarketItem& row = page->items[i];
    ASSERT_EQ(row.valid, 1) << i;
    EXPECT_LT(row.sellPrice, row.buyPrice) << row.code.ToUtf8();  // the bid below the ask
    fx.insert(row.code.ToUtf8());
  }
  EXPECT_EQ(fx, (std::set<std::string>{"AUDUSD", "EURGBP", "EURJPY", "EURUSD", "GBPUSD", "USDCAD", "USDCHF", "USDJPY"}));
  EXPECT_EQ(page->items[8].valid, 0);

  CDataInterface* di = CDataInterface::GetInstance();
  di->AddWatchCode(0x313031);
  di->SubscribeMarket(false);
  ASSERT_TRUE(WaitUntilFollowed(0x313031));
  Market()->FlushChanged();
  Posted();
  hooks.Take();
  // One broker tick: it pushes the product's newest quote once, and nothing moves after it. The
  // hook runs before the store marks the change, so the wait is on the notices themselves.
  Advance(1);
  bool pushed = false;
  std::vector<std::pair<int, long long>> posted;
  const auto noticed = [&](int kind) {
    return std::find(posted.begin(), posted.end(), std::pair<int, long long>{kind, 0x313031}) != posted.end();
  };
  ASSERT_TRUE(PumpUntil([&] {
    for (const std::string& h : hooks.Take()) pushed = pushed || h.starts_with("tick 3223601 ");
    Market()->FlushChanged();
    for (const auto& p : Posted()) posted.push_back(p);
    return pushed && noticed(kKindQuoteChanged) && noticed(kKindTickAppended);
  }));

  StoredQuote stored;
  ASSERT_TRUE(Market()->CopyStoredQuote(0x313031, &stored));
  MarketItem gold;
  ASSERT_TRUE(Market()->GetOneMarket(0x313031, &gold, nullptr, false));
  EXPECT_FLOAT_EQ(gold.last, float(RoundToDigits(stored.last, 2)));  // the pushed last, at two digits
  EXPECT_NEAR(double(gold.last) * 100, std::round(double(gold.last) * 100), 0.05);  // float precision
  EXPECT_LT(gold.sellPrice, gold.buyPrice);
}

}  // namespace
