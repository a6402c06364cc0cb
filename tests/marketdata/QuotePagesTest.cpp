/*
 * Checks the rows that category and block requests return, then the comparison that orders them.
 * The page tests file codes in the dictionary, save library records as pages and read them back
 * into a page the caller owns; a request slot adds traffic that the fakes record and Requests()
 * hands out and empties. The RowOrder tests call CompareMarketItems directly, with the order in
 * the high 16 bits of the sort value and the key in the low 16. They go from single keys through
 * missing values to the ordering rules std::sort depends on.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "QuoteTestSupport.h"
#include "core/DataChangeKind.h"
#include "marketdata/MarketHelpers.h"

namespace {

using QuotePagesTest = QuoteStoreTest;

// Stores the records as one page of `typeKey`, sort key 0, rows counted from the start.
void StorePage(DWORD typeKey, std::vector<MarketQuoteRecord>& rows, WORD sortKey = 0, WORD order = 0) {
  // The page only points at the caller's rows, so the vector must outlive the save. Its row count
  // is a WORD and can describe at most 65535 rows.
  const MarketPage page{typeKey, sortKey, order, 0, WORD(rows.size()), rows.data()};
  // With false as the second argument the save posts no window messages.
  CData::GetInstance()->GetMarketData()->SaveMarketPage(&page, false);
}

// The last price rises by 0.001 per row, so sorting by last, ascending, gives code order. The type
// key is built from kind 8, the byte 3 and b0: the default 2 gives 0x80302, which must match the
// arguments the codes were filed with.
std::vector<MarketQuoteRecord> Quotes(int first, int n, BYTE b0 = 2) {
  std::vector<MarketQuoteRecord> rows;
  for (int i = 0; i < n; ++i) {
    MarketQuoteRecord q = KindQuote(first + i, 8, 1, 1, 2, 1, 1.5f + float(i) / 1000, 1.6f, 1.4f);
    q.typeKey = DWORD(8) << 16 | 0x0300 | b0;
    rows.push_back(q);
  }
  return rows;
}

std::vector<int> PageCodes(const MarketItemPage& page) {
  std::vector<int> codes;
  for (int i = 0; i < page.count; ++i) codes.push_back(page.items[i].codeId);
  return codes;
}

// A request for 600 rows is cut to the page's 500. Row numbers start at 1 while positions start at
// 0, and the request writes the numbers of the rows it filled back into the code set: 1499 at
// position 499 gets 500, while 1599, beyond the page, keeps its position 599.
TEST_F(QuotePagesTest, CategoryPagesComeFromTheStoredRows) {
  File(Codes(1000, 600, 2, 3, 8));
  std::vector<MarketQuoteRecord> rows = Quotes(1000, 600);
  StorePage(0x80302, rows);
  auto page = std::make_unique<MarketItemPage>();
  Market()->RequestCategoryMarkets(0x80302, 0, 0, 600, page.get(), nullptr, false);
  ASSERT_EQ(page->count, 500);
  for (int i : {0, 1, 499}) {
    EXPECT_EQ(page->items[i].codeId, 1000 + i);
    EXPECT_EQ(page->items[i].row, i + 1);
    EXPECT_EQ(page->items[i].valid, 1);
  }
  const CodeSet set = Hub()->GetCodeSet(0x80302);
  EXPECT_EQ(set.at(1000), 1u);    // filled rows: their row number
  EXPECT_EQ(set.at(1499), 500u);
  EXPECT_EQ(set.at(1599), 599u);  // the others: their position

  // Rows counted from the end.
  std::vector<MarketQuoteRecord> last = Quotes(1590, 10);
  // Save empties the stored rows, so only the ten records that follow can answer the next request.
  Market()->Save();
  const MarketPage fromEnd{0x80302, 0, 2, 0, WORD(last.size()), last.data()};
  Market()->SaveMarketPage(&fromEnd, false);
  Market()->RequestCategoryMarkets(0x80302, 0, 2, 3, page.get(), nullptr, false);
  // Order 2 counts from the end both when storing and when reading: record 0 of the page, 1590,
  // takes the last position and is the first row read back.
  EXPECT_EQ(PageCodes(*page), (std::vector<int>{1590, 1591, 1592}));
}

TEST_F(QuotePagesTest, UnknownPagesGiveNoRowsAndTheRequest) {
  BindFakes();
  File(Codes(1000, 3, 2, 3, 8));
  // Takes out the requests sent while the dictionary was filed, so that the later comparison sees
  // only this test's own.
  Requests();
  auto page = std::make_unique<MarketItemPage>();
  // A count left over from earlier use must be overwritten even when no rows are found.
  page->count = 7;
  RequestSlot slot{5, 0x77, 12};
  const int id = slot.nextId;
  Market()->RequestCategoryMarkets(0x80309, 21, 1, 100, page.get(), &slot, true);
  EXPECT_EQ(page->count, 0);
  // The cancel names the slot's own key, 0x77 = 119, and its active id 5. The page request goes
  // out under the next id for 0x80309 = 525065, and sort key 21 is sent as 0, since the spread
  // order is worked out locally.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"cancel 119 0 5", "page " + std::to_string(id) + " 525065 0 1 100"}));
  std::vector<MarketQuoteRecord> rows = Quotes(1000, 3);
  StorePage(0x80302, rows);
  // Rows are held per type key and sort key. The page stored under sort key 0 therefore does not
  // answer for key 3.
  Market()->RequestCategoryMarkets(0x80302, 3, 1, 100, page.get(), nullptr, false);  // a sort key not stored
  EXPECT_EQ(page->count, 0);
}

TEST_F(QuotePagesTest, SpreadSortAndIndexOrdersAreLocal) {
  // Spreads of 10, 15 and 5 points at five digits (reduced to four).
  File(Codes(1000, 3, 2, 3, 8));
  // The spread is measured in points, so each product needs its digits.
  for (int code : {1000, 1001, 1002}) trade.Know(code, true, CString(), 5);
  std::vector<MarketQuoteRecord> rows = Quotes(1000, 3);
  // Against the common sell price of 1.0990 the differences are 0.0010, 0.0015 and 0.0005. Order 1
  // thus gives 1002, 1000, 1001, and order 2 the reverse.
  const float buys[] = {1.1000f, 1.1005f, 1.0995f};
  for (int i = 0; i < 3; ++i) rows[std::size_t(i)].buyPrice = buys[i], rows[std::size_t(i)].sellPrice = 1.0990f;
  StorePage(0x80302, rows);
  auto page = std::make_unique<MarketItemPage>();
  Market()->RequestCategoryMarkets(0x80302, 21, 1, 3, page.get(), nullptr, false);
  EXPECT_EQ(PageCodes(*page), (std::vector<int>{1002, 1000, 1001}));
  Market()->RequestCategoryMarkets(0x80302, 21, 2, 3, page.get(), nullptr, false);
  EXPECT_EQ(PageCodes(*page), (std::vector<int>{1001, 1000, 1002}));
  // A count below the category's size sorts only the filled rows (order 2 counts them from the
  // end: 1002 and 1001).
  Market()->RequestCategoryMarkets(0x80302, 21, 2, 2, page.get(), nullptr, false);
  // The two rows are picked before the sort: 1002 and 1001 have spreads of 5 and 15 points, so the
  // descending order puts 1001 first. 1000 is not considered although its 10 points exceed those
  // of 1002.
  EXPECT_EQ(PageCodes(*page), (std::vector<int>{1001, 1002}));
  // The request before left 1002 in this entry, so a zero here shows that entries past the count
  // are cleared.
  EXPECT_EQ(page->items[2].codeId, 0);

  // Region ranks for 0x80305: no parentheses first, then by rank, the highest first.
  File({Record(2001, u"I1", 5, 3, 8, u"", u"", u"HK50 Index"), Record(2002, u"I2", 5, 3, 8, u"", u"", u"China300"),
        Record(2003, u"I3", 5, 3, 8, u"", u"", u"SP500 (cash)"), Record(2004, u"I4", 5, 3, 8, u"", u"", u"JPN225"),
        Record(2005, u"I5", 5, 3, 8, u"", u"", u"Other")});
  std::vector<MarketQuoteRecord> regions = Quotes(2001, 5, 5);
  StorePage(0x80305, regions);
  // Sort key 0 returns stored row order for 0x80302, but for 0x80305 the rows are arranged again
  // by name. Only 2003 has parentheses in its name, which puts it last.
  Market()->RequestCategoryMarkets(0x80305, 0, 0, 5, page.get(), nullptr, false);
  EXPECT_EQ(PageCodes(*page), (std::vector<int>{2005, 2001, 2002, 2004, 2003}));

  // Quote codes for 0x80304: texts of up to five characters first, then by text.
  File({Record(3001, u"F1", 4, 3, 8, u"", u"", u"CLF6"), Record(3002, u"F2", 4, 3, 8, u"", u"", u"BZ5"),
        Record(3003, u"F3", 4, 3, 8, u"", u"", u"HK50"), Record(3004, u"F4", 4, 3, 8, u"", u"", u"ABCDE"),
        Record(3005, u"F5", 4, 3, 8, u"", u"", u"ABCDEFG")});
  std::vector<MarketQuoteRecord> futures = Quotes(3001, 5, 4);
  StorePage(0x80304, futures);
  Market()->RequestCategoryMarkets(0x80304, 0, 0, 5, page.get(), nullptr, false);
  // BZ5 and CLF6 are short as filed, but the texts compared are UKOil1512 and USOil1601, which
  // sort behind ABCDEFG. ABCDE and HK50 have at most five characters and lead.
  EXPECT_EQ(PageCodes(*page), (std::vector<int>{3004, 3003, 3005, 3002, 3001}));  // ... UKOil1512, USOil1601
}

// A block request sorts the whole block before it cuts out the page. Starting at offset 20, the
// 100 rows are codes 2020 to 2119 with row numbers 21 to 120, although the block lists its codes
// backwards.
TEST_F(QuotePagesTest, WatchListBlocksServeOneHundredSortedRows) {
  BindFakes();
  File(Codes(2000, 150, 1, 3, 8));
  Requests();
  std::vector<MarketQuoteRecord> rows = Quotes(2000, 150, 1);
  StorePage(0x80301, rows);
  // The held-products block, which takes more than 50 codes.
  std::vector<int> block;
  for (int i = 149; i >= 0; --i) block.push_back(2000 + i);  // the block lists them backwards
  block.push_back(9999);                                      // a code the dictionary does not know
  ASSERT_EQ(Blocks()->SetCodes(kHeldBlockName, block), 0);

  auto page = std::make_unique<MarketItemPage>();
  // An active id of 0 means nothing is outstanding, so one request goes out and no cancel precedes
  // it.
  RequestSlot slot{0, 0, 77};
  Market()->GetBlockMarkets(kHeldBlockName, 0xFF, 1, 1, 20, page.get(), &slot, true);  // by last, ascending
  ASSERT_EQ(page->count, 100);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(page->items[i].codeId, 2020 + i);
    EXPECT_EQ(page->items[i].row, 21 + i);
  }
  const std::vector<std::string> requests = Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The request keeps the block's own order, so 2149 leads although it has the highest price.
  EXPECT_EQ(requests[0].substr(0, 14), "zixuan 77 2149");
  // One space stands before the id and one before each of the 151 codes, so the unknown 9999 is
  // requested along with the rest.
  EXPECT_EQ(std::count(requests[0].begin(), requests[0].end(), ' '), 1 + 151);  // every code of the block
  // The number 1 is the place of 2149 in the block's list; sorted by last it would be the 150th
  // row.
  EXPECT_EQ(Hub()->GetCodeSet(CData::kAllCodesKey).at(2149), 1u);           // the row number it got

  // With 0x080301 as the second argument the page ends empty and nothing is requested, even though
  // subscribing is asked for. The full page from the call before must not show through.
  Market()->GetBlockMarkets(kHeldBlockName, 0x080301, 1, 1, 0, page.get(), &slot, true);
  EXPECT_EQ(page->count, 0);
  EXPECT_TRUE(Requests().empty());
  Market()->GetBlockMarkets(u"none", 0xFF0000, 1, 1, 0, page.get(), &slot, true);
  EXPECT_EQ(page->count, 0);
}

// --- row order (its own hub: key 21 reads digits through the dictionary)

using RowOrder = MarketDataTest;

// Precedence 1 marks a row that has prices, and the third type key byte carries the kind that some
// keys look at.
MarketItem Item(int code, BYTE kind = 8) {
  MarketItem item;
  item.codeId = code;
  item.precedence = 1;
  item.typeKey[2] = kind;
  return item;
}

// Each case writes 1 into one row and 3 into another through the field its key should read, so a
// key wired to the wrong field compares equal and fails. Order 1 must put the 1 first and order 2
// the 3.
TEST_F(RowOrder, EveryKeyInBothOrders) {
  using Set = std::function<void(MarketItem&, float)>;
  struct Case {
    WORD key;
    Set set;      // writes the compared value
    // Some keys read a different field for each kind: key 14 takes extra4 for kind 1, derived1 for
    // kind 2 and extra1 for kind 4.
    BYTE kind = 8;
  } cases[] = {
      {0, [](MarketItem& i, float v) { i.code = v < 2 ? u"ZZ" : u"AAA"; }},  // the shorter text first
      {1, [](MarketItem& i, float v) { i.last = v; }},
      {2, [](MarketItem& i, float v) { i.buyPrice = v; }},
      {3, [](MarketItem& i, float v) { i.sellPrice = v; }},
      {4, [](MarketItem& i, float v) { i.change = v; }},
      {5, [](MarketItem& i, float v) { i.time = v < 2 ? 5u : 0x90000000u; }},  // unsigned
      {6, [](MarketItem& i, float v) { i.curVolume = v; }},
      {7, [](MarketItem& i, float v) { i.volume = v; }},
      {8, [](MarketItem& i, float v) { i.name = v < 2 ? u"A" : u"B"; }},
      {9, [](MarketItem& i, float v) { i.open = v; }},
      {10, [](MarketItem& i, float v) { i.high = v; }},
      {11, [](MarketItem& i, float v) { i.low = v; }},
      {12, [](MarketItem& i, float v) { i.prevClose = v; }},
      {13, [](MarketItem& i, float v) { i.amount = v; }, 1},
      {14, [](MarketItem& i, float v) { i.extra4 = v; }, 1},
      {14, [](MarketItem& i, float v) { i.derived1 = v; }, 2},
      {14, [](MarketItem& i, float v) { i.extra1 = v; }, 4},
      {15, [](MarketItem& i, float v) { i.finance.values[1] = v; }},
      {16, [](MarketItem& i, float v) { i.finance.values[0] = v; }},
      {17, [](MarketItem& i, float v) { i.extra5 = v; }, 1},
      {17, [](MarketItem& i, float v) { i.derived2 = v; }, 2},
      {17, [](MarketItem& i, float v) { i.extra2 = v; }, 8},
      {18, [](MarketItem& i, float v) { i.valueB = v; }},
      {19, [](MarketItem& i, float v) { i.valueA = v; }},
      {21, [](MarketItem& i, float v) { i.buyPrice = 1 + v, i.sellPrice = 1; }},
      {26, [](MarketItem& i, float v) { i.row = v < 2 ? 9 : 3; }},  // reversed: the larger number first
      {276, [](MarketItem& i, float v) { i.extra3 = v; }, 1},
      {277, [](MarketItem& i, float v) { i.finance.values[4] = v; }, 1},
      {278, [](MarketItem& i, float v) { i.finance.values[5] = v; }, 1},
      {279, [](MarketItem& i, float v) { i.extra2 = v; }, 1},
      {280, [](MarketItem& i, float v) { i.finance.values[2] = v; }, 1},
      {281, [](MarketItem& i, float v) { i.finance.values[2] = v; }, 1},
      {532, [](MarketItem& i, float v) { i.extra1 = v; }, 2},
      {533, [](MarketItem& i, float v) { i.extra3 = v; }, 2},
  };
  for (const Case& c : cases) {
    MarketItem small = Item(1, c.kind), large = Item(2, c.kind);
    // Setters for texts, times and row numbers cannot store the value itself and pick one of two
    // constants by v < 2. Key 21 turns 1 and 3 into spreads of 2 - 1 and 4 - 1.
    c.set(small, 1);
    c.set(large, 3);
    EXPECT_LT(CompareMarketItems(small, large, 1u << 16 | c.key), 0) << c.key << " kind " << int(c.kind);
    EXPECT_GT(CompareMarketItems(small, large, 2u << 16 | c.key), 0) << c.key << " kind " << int(c.kind);
    EXPECT_EQ(CompareMarketItems(small, small, 1u << 16 | c.key), 0) << c.key;
    // A row without prices comes after one with them in both orders, whatever the values.
    large.precedence = 0;
    EXPECT_LT(CompareMarketItems(small, large, 1u << 16 | c.key), 0) << c.key;
    // By value the 3 would come first in order 2, so this shows that precedence is decided before
    // the direction is applied.
    EXPECT_LT(CompareMarketItems(small, large, 2u << 16 | c.key), 0) << c.key;
  }
  // Keys of no meaning compare equal.
  MarketItem a = Item(1), b = Item(2);
  // The values and code ids differ, so an equal result also rules out a hidden fallback to another
  // field.
  a.last = 1, b.last = 2;
  EXPECT_EQ(CompareMarketItems(a, b, 1u << 16 | 20), 0);
  EXPECT_EQ(CompareMarketItems(a, b, 1u << 16 | 999), 0);
}

// Key 13 reads the amount in kind 1 rows only. A row of another kind counts as having nothing to
// compare, so two such rows are equal whatever their amounts.
TEST_F(RowOrder, KindOnlyKeysAndNoValues) {
  MarketItem one = Item(1, 1), other = Item(2, 8);
  one.amount = 5, other.amount = 1;
  EXPECT_GT(CompareMarketItems(one, other, 1u << 16 | 13), 0);  // only one is kind 1: second with order 1
  EXPECT_LT(CompareMarketItems(one, other, 2u << 16 | 13), 0);  // and first otherwise
  EXPECT_EQ(CompareMarketItems(other, Item(3, 8), 1u << 16 | 13), 0);  // neither: equal
  MarketItem none = Item(4), some = Item(5);
  // -1e30 is far below any real price, yet the row without a value still comes last in both
  // orders: a missing value has no place on the number scale.
  none.last = NoValueFloat, some.last = -1e30f;
  for (std::uint32_t order : {1u, 2u}) {
    EXPECT_GT(CompareMarketItems(none, some, order << 16 | 1), 0) << order;
    EXPECT_LT(CompareMarketItems(some, none, order << 16 | 1), 0) << order;
  }
  MarketItem none2 = Item(6);
  none2.last = NoValueFloat;
  // Two missing values must be equal, or each would come before the other and the sort order would
  // contradict itself.
  EXPECT_EQ(CompareMarketItems(none, none2, 1u << 16 | 1), 0);
}

// Rows with missing prices, cleared rows and rows without prices mixed: every key gives a strict weak
// order, and sorting 500 such rows keeps every row exactly once.
TEST_F(RowOrder, SortingMixedRowsIsAStrictWeakOrder) {
  // The fixed seed makes the generator give the same numbers on each run, so a failure can be
  // repeated.
  std::mt19937 random(17);
  // Values come from 0 to 6 so that ties are frequent, and about one in five is missing. The
  // stated return type is needed because the branches return both int and float.
  auto value = [&]() -> float {
    switch (random() % 5) {
      case 0: return NoValueFloat;
      case 1: return 0;
      default: return float(random() % 7);
    }
  };
  std::vector<MarketItem> rows(500);
  for (int i = 0; i < 500; ++i) {
    MarketItem& r = rows[std::size_t(i)];
    r = Item(i + 1, BYTE(std::vector<int>{1, 2, 4, 8}[random() % 4]));
    r.precedence = random() % 3 ? 1 : 0;
    for (float* f : {&r.last, &r.buyPrice, &r.sellPrice, &r.change, &r.amount, &r.extra1, &r.extra2, &r.extra3,
                     &r.extra4, &r.extra5, &r.derived1, &r.derived2, &r.finance.values[2]})
      *f = value();
    r.row = int(random() % 20);
    // Assigning through the base reference replaces only the MarketItemNumbers part, so the code
    // id survives for the count at the end. Row 0 is cleared too, which brings such a row into the
    // 30 that are checked in triples.
    if (i % 50 == 0) static_cast<MarketItemNumbers&>(r) = MarketItemNumbers{};  // a cleared row
  }
  for (WORD key : {0, 1, 2, 4, 13, 14, 17, 21, 26, 279, 532}) {
    for (std::uint32_t order : {1u, 2u}) {
      const std::uint32_t sortValue = order << 16 | key;
      auto less = [&](const MarketItem& x, const MarketItem& y) { return CompareMarketItems(x, y, sortValue) < 0; };
      // Irreflexive and asymmetric; order and equivalence are transitive (the first 30 rows).
      auto equivalent = [&](int x, int y) { return !less(rows[std::size_t(x)], rows[std::size_t(y)]) &&
                                                   !less(rows[std::size_t(y)], rows[std::size_t(x)]); };
      // Trying every triple costs 30 x 30 x 30 = 27,000 steps per key and order; with all 500 rows
      // it would be 125 million. These checks come before std::sort, whose behaviour is undefined
      // for a comparison that breaks them.
      for (int x = 0; x < 30; ++x) {
        ASSERT_FALSE(less(rows[std::size_t(x)], rows[std::size_t(x)]));
        for (int y = 0; y < 30; ++y) {
          const bool xy = less(rows[std::size_t(x)], rows[std::size_t(y)]);
          ASSERT_FALSE(xy && less(rows[std::size_t(y)], rows[std::size_t(x)])) << key;
          for (int z = 0; z < 30; ++z) {
            if (xy && less(rows[std::size_t(y)], rows[std::size_t(z)])) {
              ASSERT_TRUE(less(rows[std::size_t(x)], rows[std::size_t(z)])) << key << " order " << order;
            }
            // This catches a missing value treated as equal to everything: it would match both 3
            // and 5, while 3 and 5 are not equal to each other.
            if (equivalent(x, y) && equivalent(y, z)) { ASSERT_TRUE(equivalent(x, z)) << key << " order " << order; }
          }
        }
      }
      // Sorting a copy lets every key and order start from the same mixed rows.
      std::vector<MarketItem> sorted = rows;
      std::sort(sorted.begin(), sorted.end(), less);
      ASSERT_TRUE(std::is_sorted(sorted.begin(), sorted.end(), less)) << key;
      std::vector<int> codes;
      for (const MarketItem& r : sorted) codes.push_back(r.codeId);
      // After sorting, the ids must read 1 to 500 without a gap, so a lost or doubled row shows at
      // the first wrong place.
      std::sort(codes.begin(), codes.end());
      for (int i = 0; i < 500; ++i) ASSERT_EQ(codes[std::size_t(i)], i + 1) << key;
    }
  }
}

}  // namespace
