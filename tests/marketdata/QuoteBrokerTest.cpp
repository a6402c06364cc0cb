// The quote store fed by the demo broker: the start-up pages, a category page, and a live push of a
// subscribed product reaching the windows through the change batch.
#include <gtest/gtest.h>

#include <cmath>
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
  // The first dictionary asks for the start-up pages; the broker answers them.
  ASSERT_TRUE(PumpUntil([&] { return Market()->CopyRows(0x80302, 0).size() == 8; }));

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
  Market()->FlushChanged();
  Posted();
  hooks.Take();
  bool pushed = false;
  ASSERT_TRUE(PumpUntil([&] {
    Advance(10);
    for (const std::string& h : hooks.Take()) pushed = pushed || h.starts_with("tick 3223601 ");
    return pushed;
  }));
  Market()->FlushChanged();
  const auto posted = Posted();
  EXPECT_NE(std::find(posted.begin(), posted.end(), std::pair<int, long long>{kKindQuoteChanged, 0x313031}), posted.end());
  EXPECT_NE(std::find(posted.begin(), posted.end(), std::pair<int, long long>{kKindTickAppended, 0x313031}), posted.end());

  StoredQuote stored;
  ASSERT_TRUE(Market()->CopyStoredQuote(0x313031, &stored));
  MarketItem gold;
  ASSERT_TRUE(Market()->GetOneMarket(0x313031, &gold, nullptr, false));
  EXPECT_FLOAT_EQ(gold.last, float(RoundToDigits(stored.last, 2)));  // the pushed last, at two digits
  EXPECT_NEAR(double(gold.last) * 100, std::round(double(gold.last) * 100), 0.05);  // float precision
  EXPECT_LT(gold.sellPrice, gold.buyPrice);
}

}  // namespace
