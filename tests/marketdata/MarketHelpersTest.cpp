/*
 * Checks the market server clock, which runs on the tick count, then the pair classification and
 * the unpacking of integer codes into text.
 */
#include <gtest/gtest.h>

#include "MarketTestSupport.h"
#include "marketdata/MarketHelpers.h"
#include "platform/wire/SessionRecords.h"

namespace {

TEST(MarketHelpers, TheMarketServerTimeAdvancesByWholeSecondsOfTheTickCount) {
  // The start value lies 4096 ms before the 32-bit wrap, so only the 10'000 ms step crosses it;
  // 11000 ms in all must still read as 11 seconds.
  vclock::SetTestClock(1'700'000'000'000, 0xFFFFF000u);  // the tick count wraps during the test
  SetMarketServerTime(1717171717);
  EXPECT_EQ(GetMarketServerTime(), 1717171717u);
  vclock::Advance(999);
  EXPECT_EQ(GetMarketServerTime(), 1717171717u);
  vclock::Advance(1);
  EXPECT_EQ(GetMarketServerTime(), 1717171718u);
  vclock::Advance(10'000);
  EXPECT_EQ(GetMarketServerTime(), 1717171728u);
  vclock::UseRealClock();
}

TEST(MarketHelpers, PairKindAndCodeTexts) {
  struct Case {
    const char16_t* base;
    const char16_t* profit;
    int kind;
  };
  // USD as profit currency decides first, so USD/USD is kind 1, not 2.
  for (const Case& c : {Case{u"EUR", u"USD", 1}, Case{u"USD", u"USD", 1}, Case{u"USD", u"JPY", 2},
                        Case{u"EUR", u"GBP", 3}, Case{u"", u"", 3}}) {
    VRM2_DATA_SYMBOL s;
    s.strBaseCurrency_ = c.base;
    s.strProfitCurrency_ = c.profit;
    EXPECT_EQ(GetPairKind(&s), c.kind);
  }
  EXPECT_EQ(GetPairKind(nullptr), 0);
  EXPECT_EQ(UnpackCode3(0x00445355), "USD");
  EXPECT_EQ(UnpackCode3(0x4C494F55), "UOIL");
  EXPECT_EQ(UnpackCode3(0x00004241), "AB");
  EXPECT_EQ(UnpackCode3(0), "");
}

}  // namespace
