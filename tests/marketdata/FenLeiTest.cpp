/*
 * Exercises a store that files codes with a text under a type key, returns them in text order and
 * steps among the tradable ones. Each case starts from a new CFenLei, files a few codes and reads
 * them back through several methods, so lists, counts, positions and membership have to agree. The
 * walks take their tradable flags from a fake trading store, and the last test reads the fixture's
 * journal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "MarketTestSupport.h"
#include "fakes/FakeTradeDataReader.h"
#include "marketdata/FenLei.h"

namespace {

using FenLeiTest = MarketDataTest;

// The list starts with -1 in it, so GetCodes has to replace old content: appending would turn {5}
// into {-1, 5}. A missing category also reads as {-1}, which keeps it apart from an empty list.
std::vector<int> Codes(const CFenLei& f, std::uint32_t key) {
  std::vector<int> codes = {-1};
  if (!f.GetCodes(key, &codes)) return {-1};
  return codes;
}

TEST_F(FenLeiTest, FilingAndReadingTable) {
  struct Case {
    const char* what;
    std::function<void(CFenLei&)> file;
    std::uint32_t key;
    std::vector<int> codes;  // {-1}: no such category
  } cases[] = {
      {"the same pair twice is held once", [](CFenLei& f) { f.SaveOneStock(1, u"A", 5), f.SaveOneStock(1, u"A", 5); },
       1, {5}},
      {"one text, two codes, in filing order",
       [](CFenLei& f) { f.SaveOneStock(1, u"A", 9), f.SaveOneStock(1, u"B", 3), f.SaveOneStock(1, u"A", 4); }, 1,
       {9, 4, 3}},
      {"ordered by UTF-16 units, a prefix first",
       [](CFenLei& f) {
         // B is 0x42 and b is 0x62, so the order is B, BA, b, U+10000, U+FF21, which gives codes
         // 2, 3, 1, 5, 4. Comparing whole code points would swap the last two.
         f.SaveOneStock(1, u"b", 1), f.SaveOneStock(1, u"B", 2), f.SaveOneStock(1, u"BA", 3);
         f.SaveOneStock(1, u"\xFF21", 4), f.SaveOneStock(1, u"\U00010000", 5);  // a surrogate (0xD800) sorts below 0xFF21
       },
       1, {2, 3, 1, 5, 4}},
      {"only the low 24 bits of the key", [](CFenLei& f) { f.SaveOneStock(0x7F080301, u"A", 1); }, 0x080301, {1}},
      {"high byte found everywhere", [](CFenLei& f) { f.SaveOneStock(0x080301, u"A", 1); }, 0xFF080301, {1}},
      {"missing category", [](CFenLei&) {}, 7, {-1}},
      {"Clear empties", [](CFenLei& f) { f.SaveOneStock(1, u"A", 1), f.Clear(); }, 1, {-1}},
  };
  for (const Case& c : cases) {
    CFenLei f;
    c.file(f);
    EXPECT_EQ(Codes(f, c.key), c.codes) << c.what;
    const int count = c.codes == std::vector<int>{-1} ? 0 : int(c.codes.size());
    EXPECT_EQ(f.GetCount(c.key), count) << c.what;
    // The key is masked here because GetCodeAt, unlike GetCount and Contains, does not drop the
    // high byte itself.
    EXPECT_EQ(f.GetCodeAt(c.key & 0xFFFFFF, count), 0) << c.what;  // at GetCount: none
    if (count > 0) {
      EXPECT_EQ(f.GetCodeAt(c.key & 0xFFFFFF, 0), c.codes[0]) << c.what;
      EXPECT_TRUE(f.Contains(c.key, c.codes[0])) << c.what;
    }
  }
}

TEST_F(FenLeiTest, CodeAtTakesTheKeyAsGiven) {
  CFenLei f;
  f.SaveOneStock(0x080301, u"A", 11);
  EXPECT_EQ(f.GetCodeAt(0x080301, 0), 11);
  EXPECT_EQ(f.GetCodeAt(0xFF080301, 0), 0);
  EXPECT_EQ(f.GetCodeAt(0x080301, -1), 0);
  EXPECT_FALSE(f.Contains(0x080301, 12));
}

// A walk starts beside the current code, wraps at either end and stops at the first tradable one.
// After a fruitless full turn, or when the current code is not filed, the argument comes back
// unchanged.
TEST_F(FenLeiTest, TradableWalksWrapAndCount) {
  CFenLei f;
  // A, B, C in text order (code ids 1, 2, 3).
  f.SaveOneStock(9, u"C", 3), f.SaveOneStock(9, u"A", 1), f.SaveOneStock(9, u"B", 2);
  struct Case {
    std::vector<int> tradable;
    int current;
    int next, prev;
  } cases[] = {
      {{1}, 2, 1, 1},     // B: the walk wraps to A both ways
      {{1}, 1, 1, 1},     // A: a full turn finds no other tradable code
      {{1}, 3, 1, 1},
      {{1, 3}, 1, 3, 3},
      {{2, 3}, 2, 3, 3},  // back from B: A is not tradable, C (wrapping) is
      {{}, 2, 2, 2},      // nothing tradable
      {{1, 2, 3}, 7, 7, 7},  // not in the category
  };
  for (const Case& c : cases) {
    FakeTradeDataReader store;
    for (int code : c.tradable) store.Know(code, true);
    for (int code : {1, 2, 3}) {
      if (std::find(c.tradable.begin(), c.tradable.end(), code) == c.tradable.end()) store.Know(code, false);
    }
    EXPECT_EQ(f.NextTradableCode(c.current, 9), c.next) << c.current;
    EXPECT_EQ(f.PrevTradableCode(c.current, 9), c.prev) << c.current;
    EXPECT_EQ(f.CountTradableCodes(0xAB000009), int(c.tradable.size()));
  }
  EXPECT_EQ(f.NextTradableCode(2, 8), 2);  // missing category
  EXPECT_EQ(f.PrevTradableCode(2, 8), 2);
  EXPECT_EQ(f.CountTradableCodes(8), 0);
}

TEST_F(FenLeiTest, FilingIsLogged) {
  CFenLei f;
  // The log shows both numbers in decimal: 0x080301 is 525057 and 0x313031 is 3223601.
  f.SaveOneStock(0x080301, u"XAUUSD", 0x313031);
  EXPECT_EQ(journal.TakeLog(), (std::vector<std::string>{"1 SaveOneStock 525057 XAUUSD 3223601"}));
}

}  // namespace
