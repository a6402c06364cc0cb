/*
 * Stresses the quote store with a forex and a stock feeder that call the data interface while the
 * test thread reads pages, flushes changes and pumps messages. Codes, block and trade product are
 * set up before the threads start. The final counts are read after both joins, when no push can
 * still arrive.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "QuoteTestSupport.h"
#include "marketdata/MarketHelpers.h"

namespace {

using QuoteConcurrencyTest = QuoteStoreTest;

// Two library threads push 100,000 quotes and pages while the UI thread reads pages and blocks,
// flushes the changes and subscribes.
TEST_F(QuoteConcurrencyTest, LibraryThreadsFeedWhileTheUiThreadReads) {
  constexpr int kCodes = 200;
  constexpr int kPushesPerThread = 50000;
  g_nLogLevel = 0;  // the log is not what this test looks at
  CDataInterface* di = BindFakes();
  File(Codes(1000, kCodes, 2, 3, 8));
  File(Codes(2000, kCodes, 1, 3, 1));
  std::vector<int> block;
  for (int i = 0; i < kCodes; i += 2) block.push_back(1000 + i);
  Blocks()->SetCodes(kHeldBlockName, block);
  trade.AddProduct(UnpackCode3(1000), 5, 2, 1);

  auto library = [&](int first, BYTE kind, DWORD typeKey) {
    std::vector<MarketQuoteRecord> rows;
    for (int i = 0; i < kCodes; ++i) {
      rows.push_back(KindQuote(first + i, kind, 1, 1, 2, 1, 1.5f, 1.6f, 1.4f));
      rows.back().typeKey = typeKey;
    }
    for (int n = 0; n < kPushesPerThread; ++n) {
      // The page at n = 0 comes first because a push is refused for a code that no page has
      // delivered.
      if (n % 5000 == 0) {
        const MarketPage page{typeKey, 0, WORD(n % 2 ? 2 : 0), 0, WORD(rows.size()), rows.data()};
        di->OnRecvMarket(&page, 1);
      }
      MarketQuoteRecord q = rows[std::size_t(n % kCodes)];
      q.last = 1.5f + float(n % 100) / 1000;
      // One second per 1000 pushes moves the time by at most 49 seconds, so no forex push starts a
      // new trading day and clears data.
      q.time = 1717581600 + DWORD(n / 1000);
      di->OnRecvNotifyMarket(&q, 0);
    }
  };
  std::thread forex(library, 1000, BYTE(8), DWORD(0x80302));
  std::thread stocks(library, 2000, BYTE(1), DWORD(0x10301));

  auto page = std::make_unique<MarketItemPage>();
  RequestSlot slot{0, 0, 1};
  for (int round = 0; round < 300; ++round) {
    Market()->RequestCategoryMarkets(0x80302, round % 2 ? 21 : 1, WORD(1 + round % 2), 100, page.get(), &slot, true);
    Market()->GetBlockMarkets(kHeldBlockName, 0xFF, 1, 2, 0, page.get(), &slot, round % 10 == 0);
    MarketItem item;
    Market()->GetOneMarket(2000 + round % kCodes, &item, &slot, round % 7 == 0);
    Market()->FlushChanged();
    di->ReplaceWatchCode(1000 + round % kCodes, 1000 + (round + 1) % kCodes, false);
    PumpMessages();
    window.received.clear();
    // The store leaves the slot's ids alone, so the caller draws a fresh one for each round.
    slot.nextId = NextMarketRequestId();
  }
  forex.join();
  stocks.join();
  EXPECT_EQ(Market()->GetQuoteCount(), std::size_t(2 * kCodes));
  Market()->RequestCategoryMarkets(0x80302, 0, 1, 500, page.get(), nullptr, false);
  // The count is the 500 asked for, although 200 rows exist; item 199 is the last filled one.
  EXPECT_EQ(page->count, 500);
  EXPECT_EQ(page->items[kCodes - 1].valid, 1);
}

}  // namespace
