/*
 * Follows records into the quote store and checks what is kept, what is derived on reading and who
 * is told. SaveOneMarket takes them with mode 1 for a page row, which may create a code, or mode 2
 * for a live push, which only changes a code already held. CopyStoredQuote shows the stored bytes,
 * and GetOneMarket the row worked out from them. Codes must be filed before their quotes are
 * saved. Requests(), Posted(), hooks.Take() and journal.TakeLog() hand out what has gathered and
 * start afresh, so a bare call to one of them drops the traces of the set-up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "QuoteTestSupport.h"
#include "core/DataChangeKind.h"
#include "marketdata/MarketHelpers.h"

namespace {

constexpr float kNV = NoValueFloat;

// A missing value has all bits set, which as a float is a NaN and equals nothing, itself included.
// It therefore has to be recognised by IsNoValue instead of being compared.
void ExpectFloat(float got, float want, const std::string& what) {
  if (IsNoValue(want)) EXPECT_TRUE(IsNoValue(got)) << what << ": " << got;
  else EXPECT_FLOAT_EQ(got, want) << what;
}

TEST_F(QuoteStoreTest, StoredQuotesStartAsNoValueBytesAndKeepThePatternThroughCopies) {
  File({Record(1, u"A", 1, 3, 8)});
  MarketQuoteRecord q = fixtures::Quote(1);  // extra3 holds the no-value pattern
  ASSERT_TRUE(Market()->AddOneMarket(1, &q));
  // A second add for a held code is refused.
  EXPECT_FALSE(Market()->AddOneMarket(1, &q));
  StoredQuote s;
  ASSERT_TRUE(Market()->CopyStoredQuote(1, &s));
  // The record's first 84 bytes are stored unchanged. They are compared as bytes because a float
  // comparison would fail on the missing value in extra3.
  EXPECT_EQ(std::memcmp(&s, &q, 84), 0);
  EXPECT_EQ(s.reserved84, 0xFFFFFFFFu);
  EXPECT_EQ(s.tail, q.tail);
  const BYTE* finance = reinterpret_cast<const BYTE*>(&s.finance);
  // No finance message has come for this code, so its whole finance block must still hold the 0xFF
  // fill.
  for (std::size_t i = 0; i < sizeof(FinanceBlock); ++i) ASSERT_EQ(finance[i], 0xFF) << i;

  MarketItem item;
  EXPECT_TRUE(Market()->GetOneMarket(1, &item, nullptr, false));
  EXPECT_EQ(Bits(item.extra3), 0xFFFFFFFFu);
  EXPECT_EQ(Bits(item.extra4), 0x55u);  // the status letters travel as bytes
}

// Change, ratio and amplitude are measured against the previous close, or against the open when
// that is zero. With last 105, high 110 and low 90, a previous close of 100 gives 5, 0.05 and 0.2;
// an open of 95 gives 10, about 0.105 and about 0.211. With neither, the change is 0.
TEST_F(QuoteStoreTest, ReadingACodeByKind) {
  struct Case {
    BYTE kind;
    float prevClose, open;
  } cases[] = {{1, 100, 95}, {1, 0, 95}, {1, 0, 0}, {2, 100, 95}, {2, 0, 95}, {2, 0, 0}, {3, 100, 95},
               {3, 0, 95},   {3, 0, 0},  {4, 100, 95}, {4, 0, 0},  {8, 100, 95}, {8, 0, 95}, {8, 0, 0},
               {5, 100, 95}, {5, 0, 0}};
  int code = 100;
  for (const Case& c : cases) {
    // A new code per case keeps one case's stored quote from reaching the next.
    ++code;
    File({Record(DWORD(code), u"K", 1, 3, c.kind)});
    MarketQuoteRecord q = KindQuote(code, c.kind, c.prevClose, c.open, 110, 90, 105, 105.5f, 104.5f);
    q.volume = 10, q.amount = 1050;
    // Five different values show which extras a kind overwrites and which it passes on.
    q.extra1 = 1, q.extra2 = 2, q.extra3 = 3, q.extra4 = 4, q.extra5 = 5;
    ASSERT_TRUE(Market()->SaveOneMarket(code, &q, 1));
    MarketItem item;
    ASSERT_TRUE(Market()->GetOneMarket(code, &item, nullptr, false));

    const float d = c.prevClose != 0 ? c.prevClose : c.open;
    const bool haveD = d != 0;
    const float ratio = haveD ? (105.0f - d) / d : kNV;
    const float amplitude = haveD ? (110.0f - 90.0f) / d : kNV;
    const float average = 1050.0f / 10.0f;
    // Starts as the result for a kind without rules of its own, such as 5: the extras pass through
    // and the derived values stay missing. The switch then changes what each kind computes.
    float want[9] = {1, 2, 3, 4, 5, kNV, kNV, kNV, haveD ? 105.0f - d : 0};  // extra1-5, derived1-3, change
    switch (c.kind) {
      // Kind 1 uses extra3 for the turnover, which is 0 here because no finance block was saved
      // for the code.
      case 1: want[3] = ratio, want[4] = amplitude, want[2] = 0, want[5] = average; break;
      case 2: want[5] = ratio, want[6] = amplitude, want[7] = average; break;
      case 3: want[3] = ratio, want[4] = amplitude, want[5] = average; break;
      // Without a base price these two kinds report 0 for ratio and amplitude, where kinds 1 to 3
      // report no value.
      case 4: case 8: want[0] = haveD ? ratio : 0, want[1] = haveD ? amplitude : 0; break;
      default: break;
    }
    const float got[9] = {item.extra1, item.extra2, item.extra3, item.extra4, item.extra5,
                          item.derived1, item.derived2, item.derived3, item.change};
    const char* names[9] = {"extra1", "extra2", "extra3", "extra4", "extra5", "derived1", "derived2", "derived3", "change"};
    for (int i = 0; i < 9; ++i) {
      ExpectFloat(got[i], want[i], "kind " + std::to_string(c.kind) + " prev " + std::to_string(c.prevClose) + " " + names[i]);
    }
    EXPECT_EQ(item.valid, 1);
    EXPECT_EQ(item.code, u"K");
    EXPECT_EQ(item.typeKey[2], c.kind);
  }
}

TEST_F(QuoteStoreTest, KindOneTakesTurnoverAndPriceEarningsFromTheFinanceBlock) {
  File({Record(7, u"S", 1, 3, 1)});
  MarketQuoteRecord q = KindQuote(7, 1, 100, 95, 110, 90, 105);
  q.volume = 10;
  Market()->SaveOneMarket(7, &q, 1);
  FinanceEntry entry;
  entry.codeId = 7;
  entry.block.turnoverDivisor = 1000;
  entry.block.peDivisor = 2;
  const FinanceMessage finance{1, &entry};
  // The finance block joins the quote already held under code 7, and the row read next combines
  // both: the volume and last come from the quote, the two divisors from the block.
  Market()->SaveFinance(&finance);
  MarketItem item;
  ASSERT_TRUE(Market()->GetOneMarket(7, &item, nullptr, false));
  EXPECT_FLOAT_EQ(item.extra3, 1.0f);             // 10 / 1000 x 100
  EXPECT_FLOAT_EQ(item.finance.values[5], 52.5f);  // 105 / 2
}

// Both reads return false, but they leave different rows. An unknown code keeps the caller's text
// and only loses its numbers; a filed code without a quote gets its code, name and valid = 1.
// Neither valid nor the return value alone tells a caller everything.
TEST_F(QuoteStoreTest, UnknownAndUnquotedCodes) {
  File({Record(1, u"A", 1, 3, 8, u"甲")});
  Dict()->ApplyLanguage(0);
  MarketItem item;
  item.code = u"old";
  EXPECT_FALSE(Market()->GetOneMarket(2, &item, nullptr, false));
  EXPECT_EQ(item.code, u"old");
  EXPECT_TRUE(IsNoValue(item.last));
  journal.TakeLog();
  EXPECT_FALSE(Market()->GetOneMarket(1, &item, nullptr, false));
  EXPECT_EQ(item.code, u"A");
  EXPECT_EQ(item.name, u"甲");
  EXPECT_EQ(item.valid, 1);
  EXPECT_TRUE(IsNoValue(item.last) && IsNoValue(item.derived3) && IsNoValue(item.finance.values[0]));
  EXPECT_EQ(journal.TakeLog(), (std::vector<std::string>{"5 GetOneMarket: id=1, marketmap not FOUND. size=0"}));
}

TEST_F(QuoteStoreTest, PricesAreRoundedToTheProductsDigits) {
  File({Record(0x313031, u"XAUUSD", 1, 3, 8)});
  // The bytes 0x31, 0x30 and 0x31 of the code are the characters 1, 0, 1, which is how the trade
  // side names this product.
  trade.AddProduct("101", 2);
  // 2350.125 is exact as a float, so it is a true tie and shows that halves round up, to 2350.13.
  // The missing low must stay missing and not be rounded into a number.
  MarketQuoteRecord q = KindQuote(0x313031, 8, 2350.125f, 2349.994f, 2360.456f, kNV, 2355.5551f, 2355.996f, 2355.004f);
  Market()->SaveOneMarket(0x313031, &q, 1);
  MarketItem item;
  ASSERT_TRUE(Market()->GetOneMarket(0x313031, &item, nullptr, false));
  const struct {
    const char* what;
    float got, want;
  } rows[] = {{"last", item.last, 2355.56f},  {"buy", item.buyPrice, 2356.0f}, {"sell", item.sellPrice, 2355.0f},
              {"high", item.high, 2360.46f},  {"low", item.low, kNV},         {"prev", item.prevClose, 2350.13f},
              {"open", item.open, 2349.99f}};
  for (const auto& r : rows) ExpectFloat(r.got, r.want, r.what);
}

// The slot holds the active id, a key and the next id. The cancel carries the active id 7 with the
// code's type key 0x80301 = 525057, and goes out before the new request under id 9.
TEST_F(QuoteStoreTest, SubscribingCancelsTheSlotsRequestAndAsksUnderItsNextId) {
  BindFakes();
  File({Record(0x313031, u"XAUUSD", 1, 3, 8)});
  Requests();  // the start-up requests of the first dictionary
  RequestSlot slot{7, 0, 9};
  MarketItem item;
  Market()->GetOneMarket(0x313031, &item, &slot, true);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"cancel 525057 3223601 7", "zixuan 9 3223601"}));
  // The store does not advance the slot; moving nextId to activeId and drawing a new one is left
  // to the caller.
  EXPECT_EQ(slot.activeId, 7);
  EXPECT_EQ(slot.nextId, 9);
  // With no active id there is nothing to cancel, so only the new request is sent.
  slot.activeId = 0;
  Market()->GetOneMarket(0x313031, &item, &slot, true);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"zixuan 9 3223601"}));
  Market()->GetOneMarket(5, &item, &slot, true);  // not in the dictionary: nothing sent
  EXPECT_TRUE(Requests().empty());
}

// The stored quote and the hook calls after one live push.
class LivePushTest : public QuoteStoreTest {
 protected:
  // Files `code` of `kind` and stores a page row: prev 100, open 0, high 110, low 0, last 105,
  // buy 105.5, sell 104.5, extremes 0, time T.
  void Stored(int code, BYTE kind) {
    File({Record(DWORD(code), u"P", 1, 3, kind)});
    // Open, low and the extremes are zero because a push treats zero as not yet set and fills it
    // from its own prices.
    MarketQuoteRecord q = KindQuote(code, kind, 100, 0, 110, 0, 105, 105.5f, 104.5f);
    q.extra1 = q.extra2 = q.extra3 = q.extra4 = 0;
    q.time = kTime;
    // A failed ASSERT leaves only this helper, so the calling test would still run on.
    ASSERT_TRUE(Market()->SaveOneMarket(code, &q, 1));
    hooks.Take();
  }
  // A push: last 112, buy 112.5, sell 111.5, volumes 3 and 20, amount 2000, time T + 5.
  static MarketQuoteRecord Push(int code, BYTE kind) {
    // The 999 in previous close, open, high and low is a trap: none of them may reach the stored
    // quote, which derives these fields from the push's last price.
    MarketQuoteRecord q = KindQuote(code, kind, 999, 999, 999, 999, 112, 112.5f, 111.5f);
    q.curVolume = 3, q.volume = 20, q.amount = 2000, q.time = kTime + 5;
    return q;
  }
  static StoredQuote Get(int code) {
    StoredQuote s;
    EXPECT_TRUE(Market()->CopyStoredQuote(code, &s));
    return s;
  }
  static constexpr DWORD kTime = 1717581600;  // 2024-06-05 10:00 UTC
};

// Each kind starts from the same page row and gets the same push. All of them update volumes,
// time, open, high, low and the price extremes, but only kinds 4 and 8 take over the last price
// and recompute the change, 112 - 100 = 12 from the stored previous close.
TEST_F(LivePushTest, FieldsAPushMovesByKind) {
  for (BYTE kind : {1, 2, 3, 4, 8}) {
    const int code = 10 + kind;
    Stored(code, kind);
    MarketQuoteRecord q = Push(code, kind);
    ASSERT_TRUE(Market()->SaveOneMarket(code, &q, 2));
    const StoredQuote s = Get(code);
    const bool forex = kind == 4 || kind == 8;
    const std::string k = "kind " + std::to_string(kind);
    ExpectFloat(s.curVolume, 3, k + " curVolume");
    ExpectFloat(s.volume, 20, k + " volume");
    ExpectFloat(s.amount, 2000, k + " amount");
    EXPECT_EQ(s.time, kTime + 5) << k;
    ExpectFloat(s.open, 112, k + " open (was zero)");
    ExpectFloat(s.high, 112, k + " high");
    ExpectFloat(s.low, 112, k + " low (was zero)");
    ExpectFloat(s.last, forex ? 112 : 105, k + " last");
    ExpectFloat(s.change, forex ? 12 : 5.25f, k + " change");  // 5.25: the page row's change
    ExpectFloat(s.buyPrice, 105.5f, k + " buy (not adjusted)");
    ExpectFloat(s.sellPrice, 104.5f, k + " sell (not adjusted)");
    // Both buy extremes started at zero, so the first push sets the highest and the lowest to the
    // same 112.5.
    ExpectFloat(s.extra1, 112.5f, k + " highest buy");
    ExpectFloat(s.extra2, 112.5f, k + " lowest buy");
    ExpectFloat(s.extra3, 111.5f, k + " highest sell");
    // The lowest sell shares its four bytes with the status letters, which occupy the lower three.
    // 111.5 is 0x42DF0000 as a float, so 0x42000000 is what remains.
    EXPECT_EQ(Bits(s.extra4), Bits(111.5f) & 0xFF000000u) << k << " lowest sell under the status letters";
    // The hooks run in this order, and each gets the push's price even for kinds whose stored last
    // did not move.
    EXPECT_EQ(hooks.Take(), (std::vector<std::string>{"tick " + std::to_string(code) + " 112.00",
                                                      "uptrend " + std::to_string(code) + " 112.00",
                                                      "kline " + std::to_string(code) + " 112.00"}))
        << k;
  }
}

// Depending on kind and status, a push may leave the stored quote alone, skip the uptrend hook or
// give the minute line the old price. The tick hook gets the pushed 112 in every case; a 105 in
// the other hooks is the price stored before the push.
TEST_F(LivePushTest, StatusesThatHoldTheQuoteOrTheMinuteLine) {
  struct Case {
    BYTE kind;
    // Writes the status into the push. The literals have three characters and a terminator, so
    // copying four bytes stays within them and zeroes the rest of the field.
    std::function<void(MarketQuoteRecord&)> status;
    bool stored;  // the stored quote took the push
    std::vector<const char*> hooks;
  } cases[] = {
      {1, [](MarketQuoteRecord& q) { std::memcpy(&q.extra4, "D\0\0", 4); }, false, {"tick 112", "uptrend 105", "kline 105"}},
      {1, [](MarketQuoteRecord& q) { std::memcpy(&q.extra4, "X\0\0", 4); }, false, {"tick 112", "uptrend 105", "kline 105"}},
      {1, [](MarketQuoteRecord& q) { std::memcpy(&q.extra4, "T\0\0", 4); }, true, {"tick 112", "uptrend 112", "kline 112"}},
      {2, [](MarketQuoteRecord& q) { q.kind2Status = 5; }, true, {"tick 112", "kline 105"}},
      {2, [](MarketQuoteRecord& q) { q.kind2Status = 1; }, true, {"tick 112", "uptrend 112", "kline 112"}},
      {3, [](MarketQuoteRecord& q) { std::memcpy(&q.extra5, "\x07\0\0", 4); }, true, {"tick 112", "kline 105"}},
  };
  int code = 50;
  for (const Case& c : cases) {
    ++code;
    Stored(code, c.kind);
    const StoredQuote before = Get(code);
    MarketQuoteRecord q = Push(code, c.kind);
    c.status(q);
    ASSERT_TRUE(Market()->SaveOneMarket(code, &q, 2));
    const StoredQuote after = Get(code);
    // Comparing every byte finds a change in any field, and missing values cause no false
    // difference as they would in float comparisons.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(StoredQuote)) == 0, !c.stored) << code;
    std::vector<std::string> want;
    for (const char* h : c.hooks) {
      const std::string line = h;
      const std::size_t space = line.find(' ');
      // Puts the code between name and price and adds the decimals: "tick 112" becomes "tick 51
      // 112.00" for the first case.
      want.push_back(line.substr(0, space) + " " + std::to_string(code) + line.substr(space) + ".00");
    }
    EXPECT_EQ(hooks.Take(), want) << code;
  }
}

TEST_F(LivePushTest, AForexPushOnANewTradingDayClearsTheKindsLocalData) {
  Stored(40, 4);
  Posted();
  journal.TakeLog();
  MarketQuoteRecord q = Push(40, 4);
  // Both times are 10:00 UTC, one day apart. The log shows each cut back to its midnight,
  // 1717545600 and 1717632000, and it is these two days that are compared.
  q.time = kTime + 86400;
  ASSERT_TRUE(Market()->SaveOneMarket(40, &q, 2));
  const std::vector<std::string> log = journal.TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "1 Clear forex local data. oldtime=1717581600,newtime=1717668000,oldday=1717545600,newday=1717632000"),
            log.end());
  // The clear comes before the tick, so the first tick of the new day is not among the data thrown
  // away. A push of kind 4 clears under kind 8.
  EXPECT_EQ(hooks.Take(), (std::vector<std::string>{"clear kind 8", "tick 40 112.00", "uptrend 40 112.00", "kline 40 112.00"}));
  EXPECT_EQ(Posted(), (std::vector<std::pair<int, long long>>{{kKindMarketCleared, 0}}));
  // The same day again: nothing cleared.
  q.time += 60;
  // The push before moved the stored time into the new day, so one 60 seconds later finds the same
  // day.
  Market()->SaveOneMarket(40, &q, 2);
  EXPECT_EQ(hooks.Take().front(), "tick 40 112.00");
}

TEST_F(LivePushTest, TheFirstPriceAsksOnceForTheQuoteAndCancelsAtOnce) {
  BindFakes();
  File({Record(60, u"F", 1, 3, 8)});
  // The page row has a last price of 0, which counts as no price yet and makes the next push ask
  // for the full quote.
  MarketQuoteRecord page = KindQuote(60, 8, 0, 0, 0, 0, 0);
  Market()->SaveOneMarket(60, &page, 1);
  Requests();
  // The counter must be read before the push, which uses this value as its request id.
  const int id = MarketRequestCounter.load();
  MarketQuoteRecord q = Push(60, 8);
  Market()->SaveOneMarket(60, &q, 2);
  // The request is cancelled under the same id straight away, so one answer is asked for and no
  // subscription stays open.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"zixuan " + std::to_string(id) + " 60",
                                                  "cancel 525057 60 " + std::to_string(id)}));
  Market()->SaveOneMarket(60, &q, 2);  // the last is set now
  EXPECT_TRUE(Requests().empty());
}

TEST_F(LivePushTest, PushesOfCodesTheStoreDoesNotHoldAndQuotesWithoutATime) {
  File({Record(70, u"N", 1, 3, 8)});
  MarketQuoteRecord q = Push(70, 8);
  // A refused push must leave no trace: it returns false and none of the hooks is called.
  EXPECT_FALSE(Market()->SaveOneMarket(70, &q, 2));  // no page delivered it yet
  EXPECT_FALSE(Market()->SaveOneMarket(71, &q, 1));  // not in the dictionary
  EXPECT_TRUE(hooks.Take().empty());
  journal.TakeLog();
  q.time = 0;
  // A time of 0 is logged but does not stop the row from being stored; the time is kept as
  // missing, with all bits set.
  EXPECT_TRUE(Market()->SaveOneMarket(70, &q, 1));  // a page row creates the code
  EXPECT_EQ(Get(70).time, 0xFFFFFFFFu);
  EXPECT_EQ(journal.TakeLog(), (std::vector<std::string>{"2 CMarketData::SaveOneMarket(), Market time is illegal!",
                                                         "4 AddOneMarket: nid=70"}));
}

TEST_F(LivePushTest, TheTradeSpreadMovesBothPricesOfTheRecord) {
  File({Record(0x313031, u"XAUUSD", 1, 3, 8)});
  // Two digits make a point 0.01. The buy price rises by (3 - 1) x 0.01 to 100.02 and the sell
  // price falls by 1 x 0.01 to 98.99, which widens the gap by the full spread of 3 points.
  trade.AddProduct("101", 2, 3, 1);  // spread 3, second spread 1, two digits
  MarketQuoteRecord page = KindQuote(0x313031, 8, 100, 100, 101, 99, 100, 100.5f, 99.5f);
  Market()->SaveOneMarket(0x313031, &page, 1);
  MarketQuoteRecord q = Push(0x313031, 8);
  q.buyPrice = 100.0f, q.sellPrice = 99.0f;
  Market()->SaveOneMarket(0x313031, &q, 2);
  // With a trade product the pushed prices replace the page row's 100.5 and 99.5. In
  // FieldsAPushMovesByKind, which adds no product, the stored buy and sell prices stay as they
  // were.
  const StoredQuote s = Get(0x313031);
  EXPECT_FLOAT_EQ(s.buyPrice, 100.02f);  // + (s - t) / 100
  EXPECT_FLOAT_EQ(s.sellPrice, 98.99f);  // - t / 100
  EXPECT_FLOAT_EQ(q.buyPrice, 100.0f);   // the library's record is not touched
}

// A page's records go to positions given by its first row and order. With 40 codes, order 2 and
// first 0 mean position 39, while order 0 and first 3 put three records at 3, 4 and 5.
TEST_F(QuoteStoreTest, PagesStoreRowsNotifyAndFillEmptyCodeSets) {
  File(Codes(1000, 40, 2, 3, 8));  // 0x80302
  struct Case {
    WORD order, first;
    std::vector<int> codes;
    std::map<int, int> rows;  // position -> code, added by this page
    // The stored message carries the code when the page has a single row, and the type key when it
    // has several.
    std::vector<std::pair<int, long long>> posted;
  } cases[] = {
      {2, 0, {1005}, {{39, 1005}}, {{kKindQuoteStored, 1005}, {kKindRedrawAll, -1}}},
      {0, 3, {1001, 1002, 1003}, {{3, 1001}, {4, 1002}, {5, 1003}}, {{kKindQuoteStored, 0x80302}, {kKindRedrawAll, -1}}},
  };
  for (const Case& c : cases) {
    // Clears the rows of the case before, so CopyRows shows this page alone. The code set is not
    // cleared with them, which the check after the loop relies on.
    Market()->Save();
    std::vector<MarketQuoteRecord> rows;
    for (int code : c.codes) rows.push_back(KindQuote(code, 8, 1, 1, 1, 1, 1));
    const MarketPage page{0x80302, 0, c.order, c.first, WORD(rows.size()), rows.data()};
    Posted();
    Market()->SaveMarketPage(&page, true);
    EXPECT_EQ(Market()->CopyRows(0x80302, 0), c.rows);
    EXPECT_EQ(Posted(), c.posted);
    // A null target only asks whether the code is held.
    for (int code : c.codes) EXPECT_TRUE(Market()->CopyStoredQuote(code, nullptr)) << code;
  }
  // The first page filled the empty code set of the key; the second left it as it was.
  EXPECT_EQ(Hub()->GetCodeSet(0x80302), (CodeSet{{1005, 39}}));
  const MarketPage silent{0x80302, 0, 0, 0, 0, nullptr};
  // An empty page with a null row pointer is accepted, and with false nothing is posted.
  Market()->SaveMarketPage(&silent, false);
  EXPECT_TRUE(Posted().empty());
}

TEST_F(QuoteStoreTest, ChangeBatchesFeedsAndSave) {
  File({Record(1, u"A", 1, 3, 8), Record(2, u"B", 1, 3, 8)});
  MarketQuoteRecord q = KindQuote(1, 8, 100, 100, 100, 100, 100);
  Market()->SaveOneMarket(1, &q, 1);
  Posted();
  // Changed codes are collected and announced together: marked as 2, 1, they are posted as 1, 2,
  // with two messages each. Code 2 has no quote yet, so marking does not depend on the store
  // holding the code.
  Market()->MarkChanged(2);
  Market()->MarkChanged(1);
  Market()->FlushChanged();
  EXPECT_EQ(Posted(), (std::vector<std::pair<int, long long>>{{kKindQuoteChanged, 1}, {kKindTickAppended, 1},
                                                              {kKindQuoteChanged, 2}, {kKindTickAppended, 2}}));
  Market()->FlushChanged();
  EXPECT_TRUE(Posted().empty());

  // Each price message goes to fields of its own. The nominal price becomes the last price and
  // gives a change of 103 - 100 = 3, the fair price message fills extra2 and extra5, and the
  // settlement price goes to extra1.
  const PriceNotifyRecord nominal{1, 103, 0}, fair{1, 7, 8}, settle{1, 9, 0};
  Market()->SaveNominalPrice(1, &nominal);
  Market()->SaveFairPrice(1, &fair);
  Market()->SaveJiesuanPrice(1, &settle);
  // The code argument decides where the price goes, not the code inside the record, which is 1
  // here.
  Market()->SaveNominalPrice(2, &nominal);  // not held: ignored
  StoredQuote s;
  ASSERT_TRUE(Market()->CopyStoredQuote(1, &s));
  EXPECT_FLOAT_EQ(s.last, 103);
  EXPECT_FLOAT_EQ(s.change, 3);
  EXPECT_FLOAT_EQ(s.extra2, 7);
  EXPECT_FLOAT_EQ(s.extra5, 8);
  EXPECT_FLOAT_EQ(s.extra1, 9);
  EXPECT_FALSE(Market()->CopyStoredQuote(2, nullptr));

  FinanceEntry entry;
  entry.codeId = 3;
  entry.block.values[0] = 42;
  const FinanceMessage finance{1, &entry};
  // Unlike the price messages, finance data is kept for a code the store does not hold: it creates
  // a quote whose prices are all missing.
  Market()->SaveFinance(&finance);  // creates a finance-only quote
  ASSERT_TRUE(Market()->CopyStoredQuote(3, &s));
  EXPECT_FLOAT_EQ(s.finance.values[0], 42);
  EXPECT_TRUE(IsNoValue(s.last));
  Market()->FlushChanged();
  // Three price messages for code 1 were gathered into one announcement, and the finance data for
  // code 3 caused none.
  EXPECT_EQ(Posted(), (std::vector<std::pair<int, long long>>{{kKindQuoteChanged, 1}, {kKindTickAppended, 1}}));

  // The snapshot is filed under the code passed in, 2, although the record itself says 1.
  Market()->SaveSnapshot(2, &q);
  int snapCode = 0;
  EXPECT_FLOAT_EQ(Market()->CopySnapshot(&snapCode).last, 100);
  EXPECT_EQ(snapCode, 2);
  Market()->NotifyCleared();
  EXPECT_EQ(Posted(), (std::vector<std::pair<int, long long>>{{kKindSnapshotStored, 2}, {kKindMarketCleared, 0}}));

  const MarketPage page{0x80301, 0, 0, 0, 1, &q};
  Market()->SaveMarketPage(&page, false);
  Market()->MarkChanged(2);
  // Save drops quotes and rows, but neither the snapshot nor the codes waiting to be announced.
  // The flush below therefore still posts codes whose quotes are gone, and a receiver must cope
  // with finding none.
  Market()->Save();
  EXPECT_EQ(Market()->GetQuoteCount(), 0u);
  EXPECT_TRUE(Market()->CopyRows(0x80301, 0).empty());
  EXPECT_EQ(Market()->CopySnapshot(&snapCode).last, 100);  // the snapshot stays
  Market()->FlushChanged();                                // and so do the changed codes
  EXPECT_EQ(Posted(), (std::vector<std::pair<int, long long>>{{kKindQuoteChanged, 1}, {kKindTickAppended, 1},
                                                              {kKindQuoteChanged, 2}, {kKindTickAppended, 2}}));
}

}  // namespace
