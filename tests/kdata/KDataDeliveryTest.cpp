/*
 * Runs a CKDataClient against scripted servers on real sockets and checks what reaches a recording
 * callback. A Connection binds the library to a MarketServerScript and waits until both ends are
 * up; a test then pushes frames, waits for an event that can only follow them, and compares the
 * recorded events and records with what was sent. That wait has to come before the checks, because
 * delivery is asynchronous. The tests cover content and order of delivery, frames that end the
 * connection, unknown frames that are dropped, and the count of received frames.
 */
#include <gtest/gtest.h>

#include "KDataTestKit.h"
#include "fakes/RecordingKDataCallBack.h"
#include "support/MarketFixtures.h"

namespace {

using namespace fixtures;
using namespace std::chrono_literals;
using KDataDeliveryRole = CKDataClient::Role;

// Event text expected after a connect. The leading 1 marks it, against the 4 in
// KDataDeliveryFailed; the last two numbers depend on the role, so kQuote ends in "1 0" and kKLine
// in "2 1".
const char* KDataDeliveryConnected(KDataDeliveryRole role) { return role == KDataDeliveryRole::kQuote ? "state 1 1 0" : "state 1 2 1"; }
const char* KDataDeliveryFailed(KDataDeliveryRole role) { return role == KDataDeliveryRole::kQuote ? "state 4 1 0" : "state 4 2 1"; }

// A library connected to a scripted server.
struct Connection {
  // Both waits are needed: the library can report its connection before the server has listed the
  // client, and Push returns false while that list is empty. They use EXPECT because GoogleTest's
  // ASSERT macros return from the function and cannot be used in a constructor.
  explicit Connection(KDataDeliveryRole role, MarketServerScript::Script script = nullptr)
      : server(std::move(script)), library(role), role(role) {
    Bind(&library, &callback, server.Port());
    EXPECT_TRUE(callback.WaitFor(KDataDeliveryConnected(role)));
    EXPECT_TRUE(server.WaitForClients(1));
  }
  // Declaration order matters. Members are destroyed in reverse, so the library goes first, while
  // the server and the callback it was bound to still exist.
  RecordingKDataCallBack callback;
  MarketServerScript server;
  CKDataClient library;
  KDataDeliveryRole role;
};

const std::u16string k24 = u"ABCDEFGHIJKLMNOPQRSTUVWX";  // the longest code text that keeps its zero
// Built from k24, so it must stay below it: within one source file such globals are initialised in
// the order of their definitions.
const std::u16string k25 = k24 + u"Y";

// Sends a series of different messages over one connection, checks the complete event list, then
// compares the recorded contents with the objects that were sent. The loop repeats this for both
// roles with a new server and library, so nothing recorded for one role carries over to the other.
TEST(KDataDelivery, EveryCallbackSlotDeliversWhatTheServerSentFieldForField) {
  for (KDataDeliveryRole role : {KDataDeliveryRole::kQuote, KDataDeliveryRole::kKLine}) {
    Connection c(role);
    MarketServerScript& s = c.server;

    wire::MarketPageMessage page{0x80301, 8, 2, 0, 1, {}};
    // Each row differs in id and in its second argument, the ids running from 3223601 to 3223640,
    // so a swapped or repeated row would show up in the comparison below.
    for (int i = 0; i < 40; ++i) page.rows.push_back(Quote(0x313031 + i, i));
    const wire::DictMessageData dict{{Dict(1, u"XAUUSD", u"伦敦金", u"倫敦金", u"London Gold"),
                                      Dict(2, k24, u"美元指数", u"美元指數", u"US Dollar Index"),
                                      Dict(3, k25, u"", u"", u"Long code")}};
    const wire::DictMessageData past{{Dict(9, u"OLD", u"旧合约", u"舊合約", u"Old")}};
    // Both K-line messages have the same id and 500 bars, so both are recorded as "kline 3223601
    // 500". Only the order and klineType checks further down, 1 and 5 against 0 and 35, tell them
    // apart.
    const wire::KLineMessage newestFirst{0x313031, 5, 1, Bars(500, true)};
    const wire::KLineMessage oldestFirst{0x313031, 35, 0, Bars(500, false)};
    const wire::TickMessage ticks{0x313031, 0, {Tick(1), Tick(2), Tick(3)}};
    BuySellRecord firstOnly = BuySell(0x313231);
    firstOnly.flags = BuySellRecord::kFirstHalf;

    ASSERT_TRUE(s.Push(wire::CMD_MKT_NOTIFY_MARKET, Quote()));
    // A sequence other than 0 makes Push send the frame as an answer; without one it goes out as a
    // push. The test itself has requested nothing, so 41 and the later 44 to 47 are simply numbers
    // it picked.
    ASSERT_TRUE(s.Push(wire::CMD_MKT_PAGE, page, 41));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_KLINE, newestFirst, 44));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_KLINE, oldestFirst, 45));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_PRICE_FEED, ValueRecord{-2}));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_TICK, ticks, 46));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_FINANCE, Finance()));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_DICT, dict));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_UPTREND, UptrendDay(241), 47));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_SERVER_TIME, ValueRecord{1717171717}));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_BOURSE, Bourse()));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_BUYSELL, BuySell()));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_BUYSELL, firstOnly));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_SNAPSHOT, Quote(0x313231, 5)));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_SPREAD, Spread()));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_MARKET_STATE, MarketStateRecord{1, 5}));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_SNAPSHOT_NUM, ValueRecord{40}));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_PAST_DICT, past));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_NOMINAL_PRICE, PriceNotifyRecord{0x313031, 2356.5f, 0}));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_FAIR_PRICE, PriceNotifyRecord{0x313032, 2357.25f, 2357.75f}));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_JIESUAN_PRICE, PriceNotifyRecord{0x313033, 2350.0f, 0}));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_DATA_SRC_STATE, ValueRecord{0}));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_NET_FLOW, NetFlowRecord{1200, -35}));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_PACKAGE_NUM, ValueRecord{987}));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_CODE_RECORD, Code(0x313031)));
    ASSERT_TRUE(s.Push(wire::CMD_MKT_CODE_RECORD, Code(0x313231)));
    // This is the last frame pushed, and its id 0x313231 (3224113) differs from the code record
    // before it. Waiting for any earlier event would let the checks start before the list is
    // complete.
    ASSERT_TRUE(c.callback.WaitFor("coderecord " + std::to_string(0x313231)));

    RecordingKDataCallBack& got = c.callback;
    // An exact comparison, so a missing, additional or reordered callback fails. Ids appear in
    // decimal: 0x313031 is 3223601. A new push above needs its entry at the same position here.
    const std::vector<std::string> expected = {
        KDataDeliveryConnected(role), "quote 3223601", "page 40", "kline 3223601 500", "kline 3223601 500", "pricefeed -2",
        "ticks 3", "finance 3", "dict 3", "uptrend 241", "time 1717171717", "bourse 2", "buysell 3223601",
        "buysell 3224113", "snapshot 3224113", "spread", "marketstate 1 5", "snapshotnum 40", "pastdict 1",
        "nominal 3223601", "fair 3223602", "settlement 3223603", "datasrc 0", "netflow 1200 -35", "packages 987",
        "coderecord 3223601", "coderecord 3224113"};
    EXPECT_EQ(got.Only(""), expected);
    EXPECT_EQ(got.overlaps, 0);

    // The size is asserted before indexing, here and below, because reading element 0 of an empty
    // vector is undefined.
    ASSERT_EQ(got.quotes.size(), 1u);
    EXPECT_TRUE(SameBytes(got.quotes[0], Quote()));  // the no-value float and status letters included
    ASSERT_EQ(got.pages.size(), 1u);
    EXPECT_EQ(got.pages[0].head.typeKey, 0x80301u);
    EXPECT_EQ(got.pages[0].head.sortKey, 8);
    EXPECT_EQ(got.pages[0].head.order, 2);
    EXPECT_EQ(got.pages[0].head.firstRow, 0);
    // The page was built with 1 as its fifth value; it is checked here, apart from the four head
    // fields above.
    EXPECT_EQ(got.pageNotifyFlags, std::vector<int>{1});
    EXPECT_TRUE(SameElements(got.pages[0].elements.data(), page.rows, page.rows.size()));
    ASSERT_EQ(got.klines.size(), 2u);
    EXPECT_EQ(got.klines[0].head.order, 1);
    EXPECT_EQ(got.klines[0].head.klineType, 5);
    EXPECT_TRUE(SameElements(got.klines[0].elements.data(), newestFirst.bars, 500));
    EXPECT_EQ(got.klines[1].head.order, 0);
    EXPECT_EQ(got.klines[1].head.klineType, 35);
    EXPECT_TRUE(SameElements(got.klines[1].elements.data(), oldestFirst.bars, 500));
    ASSERT_EQ(got.ticks.size(), 1u);
    EXPECT_EQ(got.ticks[0].head.codeId, 0x313031);
    EXPECT_TRUE(SameElements(got.ticks[0].elements.data(), ticks.ticks, 3));
    ASSERT_EQ(got.uptrends.size(), 1u);
    const wire::UptrendMessage day = UptrendDay(241);
    EXPECT_EQ(got.uptrends[0].head.dayKey, day.dayKey);
    EXPECT_EQ(got.uptrends[0].head.prevClose, day.prevClose);
    EXPECT_EQ(got.uptrends[0].head.kept[1], 0xFFFFFFFFu);
    EXPECT_TRUE(SameElements(got.uptrends[0].elements.data(), day.points, 241));
    ASSERT_EQ(got.finances.size(), 1u);
    EXPECT_TRUE(SameElements(got.finances[0].elements.data(), Finance().entries, 3));
    ASSERT_EQ(got.bourses.size(), 1u);
    EXPECT_TRUE(SameElements(got.bourses[0].elements.data(), Bourse().entries, 2));
    ASSERT_EQ(got.spreads.size(), 1u);
    EXPECT_TRUE(SameBytes(got.spreads[0], Spread()));
    ASSERT_EQ(got.buySells.size(), 2u);
    EXPECT_TRUE(SameBytes(got.buySells[0], BuySell()));
    EXPECT_TRUE(SameBytes(got.buySells[1], firstOnly));
    ASSERT_EQ(got.snapshots.size(), 1u);
    EXPECT_TRUE(SameBytes(got.snapshots[0], Quote(0x313231, 5)));
    ASSERT_EQ(got.codeRecords.size(), 2u);
    EXPECT_TRUE(SameBytes(got.codeRecords[1], Code(0x313231)));
    // at(0) throws on an empty list, which GoogleTest reports as a failure, so no size assertion
    // is needed first.
    EXPECT_TRUE(SameBytes(got.fairPrices.at(0), PriceNotifyRecord{0x313032, 2357.25f, 2357.75f}));
    EXPECT_TRUE(SameBytes(got.nominalPrices.at(0), PriceNotifyRecord{0x313031, 2356.5f, 0}));
    EXPECT_TRUE(SameBytes(got.settlementPrices.at(0), PriceNotifyRecord{0x313033, 2350.0f, 0}));

    // The dictionary: Chinese names as sent, a 24-unit code text whole, a 25-unit one cut to 24.
    ASSERT_EQ(got.dicts.size(), 1u);
    const std::vector<DictRecord>& records = got.dicts[0].elements;
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(SameBytes(records[0], dict.records[0]));
    EXPECT_EQ(std::u16string(records[0].nameSc), u"伦敦金");
    EXPECT_EQ(std::u16string(records[1].nameTc), u"美元指數");
    // Building the string from the array reads up to the first zero unit, so this also requires a
    // zero right after the 24 units.
    EXPECT_EQ(std::u16string(records[1].code), k24);
    EXPECT_EQ(std::u16string(records[2].code), k24);
    // Comparing the whole record shows that cutting the code to 24 units left the number and the
    // long name behind it unchanged.
    EXPECT_TRUE(SameBytes(records[2], Dict(3, k24, u"", u"", u"Long code")));
    ASSERT_EQ(got.pastDicts.size(), 1u);
    EXPECT_TRUE(SameBytes(got.pastDicts[0].elements.at(0), past.records[0]));
  }
}

// Frames that must end the connection: state 4 follows what came before, and nothing after them
// (nor any part of them) reaches a callback.
TEST(KDataDelivery, AFrameThatDoesNotDecodeClosesTheConnectionAndReportsState4) {
  // Every payload but the two empty ones starts as a valid encoding and is then changed in one
  // place, so the refusal can be put down to that change.
  Bytes quote;
  ASSERT_TRUE(wire::Encode(Quote(), &quote));
  Bytes page;
  ASSERT_TRUE(wire::Encode(wire::MarketPageMessage{0x80301, 0, 0, 0, 1, {Quote(1), Quote(2)}}, &page));
  // Dropping the last 104 bytes removes the second row; everything before it stays as encoded for
  // two rows.
  Bytes pageOneRowShort(page.begin(), page.end() - 104);
  Bytes dict;
  ASSERT_TRUE(wire::Encode(wire::DictMessageData{{Dict(1, u"A", u"", u"", u"")}}, &dict));
  Bytes dictTextTooLong = dict;
  dictTextTooLong[4 + 18] = 26;  // the code text announced longer than its field
  Bytes kline;
  ASSERT_TRUE(wire::Encode(wire::KLineMessage{1, 5, 0, Bars(3, false)}, &kline));
  Bytes klineTrailing = kline;
  klineTrailing.push_back(0);
  Bytes spread;
  ASSERT_TRUE(wire::Encode(Spread(), &spread));
  Bytes spreadGroupTooLarge = spread;
  // The length stays the same, so it is the value that must be refused, not a size mismatch.
  spreadGroupTooLarge[8] = 52;

  struct Case {
    const char* name;
    WORD command;
    Bytes payload;
  };
  const Case cases[] = {
      {"short quote", wire::CMD_MKT_NOTIFY_MARKET, Bytes(quote.begin(), quote.end() - 1)},
      {"page missing a row", wire::CMD_MKT_PAGE, pageOneRowShort},
      {"dictionary text longer than its field", wire::CMD_MKT_DICT, dictTextTooLong},
      {"K-lines with a trailing byte", wire::CMD_MKT_KLINE, klineTrailing},
      {"spread group of 52", wire::CMD_MKT_SPREAD, spreadGroupTooLarge},
      {"empty login state", wire::CMD_MKT_LOGIN_STATE, {}},
      {"empty server time", wire::CMD_MKT_SERVER_TIME, {}},
  };
  for (const Case& bad : cases) {
    // Declared before the connection so that it captures from the start and outlives the library.
    // Its constructor clears earlier lines, which lets the count below be exactly 1 for each case.
    LogCapture log;
    Connection c(KDataDeliveryRole::kQuote);
    ASSERT_TRUE(c.server.PushRaw(wire::CMD_MKT_NOTIFY_MARKET, quote));
    ASSERT_TRUE(c.server.PushRaw(bad.command, bad.payload));
    c.server.PushRaw(wire::CMD_MKT_NOTIFY_MARKET, quote);  // fails once the library has closed
    ASSERT_TRUE(c.callback.WaitFor(KDataDeliveryFailed(KDataDeliveryRole::kQuote))) << bad.name;
    // The good quote must appear once. A second "quote 3223601" would mean that the frame after
    // the bad one was still delivered.
    EXPECT_EQ(c.callback.Only(""), (std::vector<std::string>{KDataDeliveryConnected(KDataDeliveryRole::kQuote), "quote 3223601",
                                                             KDataDeliveryFailed(KDataDeliveryRole::kQuote)}))
        << bad.name;
    EXPECT_EQ(log.Count("does not decode"), 1) << bad.name;
    // The library now waits for slot 11 and slot 0; the server saw its connection end.
    EXPECT_EQ(c.library.Login(u"x"), 0) << bad.name;
  }
}

TEST(KDataDelivery, AFrameAboveTheSizeLimitClosesTheConnectionAndReportsState4) {
  std::uint8_t header[wire::kFrameHeaderSize];
  // The header announces one byte more than the limit and no payload follows it, so the library
  // has to refuse on the header alone.
  wire::WriteFrameHeader({wire::kMaxFramePayload + 1, wire::CMD_MKT_DICT, wire::kFramePush, 0}, header);
  rawtcp::BytesServer server(Bytes(header, header + sizeof(header)));
  RecordingKDataCallBack callback;
  CKDataClient library(KDataDeliveryRole::kQuote);
  Bind(&library, &callback, server.Port());
  ASSERT_TRUE(callback.WaitFor(KDataDeliveryFailed(KDataDeliveryRole::kQuote)));
  EXPECT_EQ(callback.Only(""), (std::vector<std::string>{KDataDeliveryConnected(KDataDeliveryRole::kQuote), KDataDeliveryFailed(KDataDeliveryRole::kQuote)}));
}

TEST(KDataDelivery, AnUnknownFrameIsDroppedAndTheConnectionStays) {
  Connection c(KDataDeliveryRole::kKLine);
  ASSERT_TRUE(c.server.PushRaw(0x8109, {1, 0, 0, 0}));  // no frame of the server reports a state
  ASSERT_TRUE(c.server.PushRaw(0x7FFF, {}));
  // A known frame sent last serves as a marker: its delivery shows that the connection survived
  // the two unknown ones.
  ASSERT_TRUE(c.server.Push(wire::CMD_MKT_PACKAGE_NUM, ValueRecord{5}));
  ASSERT_TRUE(c.callback.WaitFor("packages 5"));
  EXPECT_EQ(c.callback.Only("state"), std::vector<std::string>{KDataDeliveryConnected(KDataDeliveryRole::kKLine)});
}

}  // namespace

TEST(KDataDelivery, AKeepAliveGoesOutAndEveryFrameThatComesBackIsCounted) {
  // The server answers the keep-alive, then pushes a count: once the count is delivered, the
  // answer before it has come too.
  Connection c(Role::kQuote, [](const MarketServerScript::Conn& conn, wire::Frame& f) {
    if (f.command != wire::CMD_MKT_REQ_KEEPALIVE) return;
    conn->Send(wire::CMD_MKT_KEEPALIVE, wire::kFrameAnswer, f.sequence, {});
    // Sequence 0 makes this a push, while the line above echoes the request's sequence as an
    // answer.
    MarketServerScript::Answer(conn, wire::CMD_MKT_PACKAGE_NUM, 0, ValueRecord{5});
  });
  // Read before the keep-alive goes out, so the difference is exactly two frames: the answer and
  // the pushed count.
  const std::uint64_t before = c.library.ReceivedFrames();
  EXPECT_EQ(c.library.KeepAlive(), 1);
  ASSERT_TRUE(c.callback.WaitFor("packages 5"));
  EXPECT_EQ(c.library.ReceivedFrames(), before + 2);
  // The answer reached no slot and closed nothing.
  EXPECT_EQ(c.callback.Only("state"), std::vector<std::string>{Connected(Role::kQuote)});
  // Unbound: nothing to ask.
  EXPECT_EQ(c.library.InformExit(), 1);
  EXPECT_EQ(c.library.KeepAlive(), 0);
}
