/*
 * Packs lists of servers into bytes, parses those bytes back and compares the entry chosen for a
 * kind with the expected address. Other checks pin single byte positions and damage a good record
 * by its count, its length or a missing terminator. A refused record has to leave the caller's
 * list as it was, while an accepted record with one unreadable address still has to offer its
 * other entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kdata/MarketServerRecord.h"

namespace {

using Bytes = std::vector<BYTE>;

MarketServer Server(int kind, const std::u16string& address, int port) { return {kind, CString(address), port}; }

struct Case {
  const char* name;
  std::vector<MarketServer> servers;
  const char16_t* quoteAddress;  // chosen for kind 1; null: none
  const char16_t* klineAddress;  // chosen for kind 2
};

TEST(MarketServerRecord, EachLibraryChoosesItsKindThenTheFirstUsableEntry) {
  // The address field holds 1024 units including the closing zero, so 1023 characters is the
  // longest that fits. Both strings come before the table because a case keeps a bare pointer into
  // one of them.
  const std::u16string tooLong(1024, u'a');
  const std::u16string longest(1023, u'b');
  const Case cases[] = {
      {"kinds 1 and 2", {Server(2, u"10.0.0.2", 8002), Server(1, u"10.0.0.1", 8001)}, u"10.0.0.1", u"10.0.0.2"},
      {"first of each kind", {Server(1, u"q1", 1), Server(1, u"q2", 2), Server(2, u"k1", 3), Server(2, u"k2", 4)},
       u"q1", u"k1"},
      {"only kind 1: both take it", {Server(1, u"行情.example", 9000)}, u"行情.example", u"行情.example"},
      {"1024 characters: skipped", {Server(1, tooLong, 1), Server(2, u"k", 2)}, u"k", u"k"},
      {"1023 characters: kept", {Server(1, longest, 1)}, longest.c_str(), longest.c_str()},
      {"port 0 or above 65535: skipped", {Server(1, u"a", 0), Server(2, u"b", 65536), Server(3, u"c", 65535)}, u"c",
       u"c"},
      {"nothing usable", {Server(1, tooLong, 1), Server(2, u"", 2)}, nullptr, nullptr},
      {"no servers", {}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    const Bytes record = BuildMarketServerRecord(1, c.servers);
    // A 12-byte head, then 2056 bytes per entry: kind 4, address 2048, port 4. Two servers give
    // 4124 bytes.
    ASSERT_EQ(record.size(), 12 + 2056 * c.servers.size()) << c.name;
    MarketServerList list;
    ASSERT_TRUE(ParseMarketServerRecord(record.data(), record.size(), &list)) << c.name;
    EXPECT_EQ(list.environment, 1) << c.name;
    ASSERT_EQ(list.servers.size(), c.servers.size()) << c.name;  // unset entries still count
    for (int kind : {1, 2}) {
      const char16_t* expected = kind == 1 ? c.quoteAddress : c.klineAddress;
      const MarketServer* chosen = ChooseMarketServer(list, kind);
      if (!expected) {
        EXPECT_EQ(chosen, nullptr) << c.name << " kind " << kind;
      } else {
        ASSERT_NE(chosen, nullptr) << c.name << " kind " << kind;
        EXPECT_EQ(chosen->address, CString(expected)) << c.name << " kind " << kind;
      }
    }
  }
}

TEST(MarketServerRecord, TheBytesKeepTheirLayout) {
  const Bytes record = BuildMarketServerRecord(0, {Server(2, u"k", 7000)});
  const Bytes head = {2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'k', 0, 0, 0};
  EXPECT_EQ(Bytes(record.begin(), record.begin() + 20), head);
  // The first entry starts at byte 12 and its address at 16, so the port follows at 16 + 2048 =
  // 2064, low byte first: 7000 is 0x1B58, stored as 0x58, 0x1B.
  EXPECT_EQ(record[2064], 7000 & 0xFF);
  EXPECT_EQ(record[2065], 7000 >> 8);
}

// Records whose count does not fit their bytes, or whose address has no zero in its field; each
// parsed from an exactly sized heap copy so that a read past it shows under AddressSanitizer.
TEST(MarketServerRecord, ABadRecordIsRefusedAndNeverReadPast) {
  const Bytes two = BuildMarketServerRecord(0, {Server(1, u"a", 1), Server(2, u"b", 2)});
  // Takes the record by value, so the good one stays intact for the next case, and overwrites only
  // the count in bytes 8 to 11.
  auto withCount = [](Bytes bytes, std::uint32_t n) {
    for (int i = 0; i < 4; ++i) bytes[8 + std::size_t(i)] = BYTE(n >> (8 * i));
    return bytes;
  };
  struct Bad {
    const char* name;
    Bytes bytes;
  };
  const Bad bad[] = {
      {"empty", {}},
      {"short head", Bytes(two.begin(), two.begin() + 11)},
      {"n one more than the bytes hold", withCount(two, 3)},
      {"n of 2^31-1", withCount(two, 0x7FFFFFFF)},
      {"negative n", withCount(two, 0xFFFFFFFF)},
      {"last entry one byte short", Bytes(two.begin(), two.end() - 1)},
  };
  for (const Bad& b : bad) {
    MarketServerList list;
    list.environment = 77;
    EXPECT_FALSE(ParseMarketServerRecord(b.bytes.data(), b.bytes.size(), &list)) << b.name;
    EXPECT_EQ(list.environment, 77) << b.name;  // untouched
  }

  Bytes unterminated = BuildMarketServerRecord(0, {Server(1, u"a", 1), Server(2, u"b", 2)});
  // Fills all 1024 units of the first address, leaving no zero in the field. Parsing still
  // succeeds with that address empty, and the choice for kind 1 falls through to the second entry
  // although its kind is 2.
  for (std::size_t u = 0; u < 1024; ++u) unterminated[16 + 2 * u] = 'x';
  MarketServerList list;
  ASSERT_TRUE(ParseMarketServerRecord(unterminated.data(), unterminated.size(), &list));
  EXPECT_TRUE(list.servers[0].address.IsEmpty());
  EXPECT_EQ(list.servers[0].port, 1);
  EXPECT_EQ(ChooseMarketServer(list, 1)->address, CString(u"b"));
}

}  // namespace
