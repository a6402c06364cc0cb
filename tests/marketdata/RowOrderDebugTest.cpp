// The row order under libstdc++'s debug mode (this file alone is built with _GLIBCXX_DEBUG): the
// checked sort refuses a comparator that is not a strict weak order. Only quote rows and the
// comparator cross into the library here, no container.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "marketdata/MarketData.h"
#include "marketdata/MarketHelpers.h"

namespace {

TEST(RowOrderDebug, CheckedSortOfRowsWithMissingPricesAndClearedRows) {
#ifndef _GLIBCXX_DEBUG
  GTEST_SKIP() << "built without libstdc++'s debug mode";
#endif
  std::mt19937 random(23);
  std::vector<MarketItem> rows(500);
  for (int i = 0; i < 500; ++i) {
    MarketItem& r = rows[std::size_t(i)];
    r.codeId = i + 1;
    r.typeKey[2] = BYTE(std::vector<int>{1, 2, 3, 4, 8}[random() % 5]);
    r.precedence = random() % 3 ? 1 : 0;
    for (float* f : {&r.last, &r.buyPrice, &r.change, &r.amount, &r.extra1, &r.extra2, &r.extra3, &r.extra4,
                     &r.extra5, &r.derived1, &r.derived2, &r.finance.values[0], &r.finance.values[2]}) {
      const unsigned pick = random() % 5;
      *f = pick == 0 ? NoValueFloat : pick == 1 ? 0.0f : float(random() % 9);
    }
    r.code = std::u16string(1 + random() % 3, char16_t(u'A' + random() % 3));
    r.row = int(random() % 30);
    if (i % 40 == 0) static_cast<MarketItemNumbers&>(r) = MarketItemNumbers{};
  }
  const WORD keys[] = {0, 1, 2, 4, 5, 7, 8, 13, 14, 16, 17, 26, 276, 279, 280, 532, 533, 999};
  for (WORD key : keys) {
    for (std::uint32_t order : {1u, 2u}) {
      std::vector<MarketItem> sorted = rows;
      std::sort(sorted.begin(), sorted.end(), [&](const MarketItem& a, const MarketItem& b) {
        return CompareMarketItems(a, b, order << 16 | key) < 0;
      });
      std::vector<int> codes;
      for (const MarketItem& r : sorted) codes.push_back(r.codeId);
      std::sort(codes.begin(), codes.end());
      for (int i = 0; i < 500; ++i) ASSERT_EQ(codes[std::size_t(i)], i + 1) << key;
    }
  }
}

}  // namespace
