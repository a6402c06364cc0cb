/*
 * Checks that market messages encode and decode without loss and that damaged payloads are
 * refused. Rows builds one valid encoding per message type, and the first two tests run over that
 * table: a full round trip, then every shortened or lengthened form. The remaining tests take
 * single types for what the table can't show, such as exact record bytes, text cut to its field,
 * list counts that are too large, and views that share memory with their message.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/wire/MarketCodec.h"
#include "support/MarketFixtures.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace fixtures;

// Hides the message type behind two functions, so that one loop can treat all types alike.
struct Row {
  std::string name;
  Bytes bytes;  // a valid encoding
  // Decodes, and the decoded value encodes to the same bytes again.
  std::function<bool(const std::uint8_t*, std::size_t)> roundTrips;
  std::function<bool(const std::uint8_t*, std::size_t)> decodes;
};

// Encodes the value once and keeps only the bytes. The lambdas capture nothing and know T from the
// template, so a Row stays valid after the value is gone.
template <class T>
Row MakeRow(std::string name, const T& value) {
  Row row{std::move(name), {}, nullptr, nullptr};
  EXPECT_TRUE(wire::Encode(value, &row.bytes)) << row.name;
  row.roundTrips = [](const std::uint8_t* p, std::size_t n) {
    T out;
    Bytes again;
    return wire::Decode(p, n, &out) && wire::Encode(out, &again) && again == Bytes(p, p + n);
  };
  // Kept apart from roundTrips because that also returns false when encoding fails or differs; the
  // rejection test must see that Decode itself refuses.
  row.decodes = [](const std::uint8_t* p, std::size_t n) {
    T out;
    return wire::Decode(p, n, &out);
  };
  return row;
}

// A message type is covered by the round-trip and truncation tests only if it has a row here. The
// values mix negative numbers, empty and non-ASCII texts, and a raw float pattern.
std::vector<Row> Rows() {
  using namespace wire;
  MarketPageMessage page{0x80301, 8, 2, 0, 1, {Quote(1), Quote(2), Quote(3)}};
  // These arrays are local and the request structs refer to them, which is fine because each row
  // is encoded before the function returns.
  const int codes[] = {5, 6, 7};
  const ZiXuanEntry entries[] = {{0x313031, 0x80301}, {0x313231, 0x80302}};
  return {
      MakeRow("quote", Quote()),
      MakeRow("page", page),
      MakeRow("K-lines", KLineMessage{0x313031, 5, 1, Bars(3, true)}),
      MakeRow("ticks", TickMessage{0x313031, 9, {Tick(1), Tick(2)}}),
      MakeRow("uptrend day", UptrendDay()),
      MakeRow("dictionary", DictMessageData{{Dict(1, u"XAUUSD", u"伦敦金", u"倫敦金", u"London Gold"),
                                             Dict(2, u"", u"", u"", u"")}}),
      MakeRow("spread", Spread()),
      MakeRow("finance", Finance()),
      MakeRow("bourse", Bourse()),
      MakeRow("buy/sell", BuySell()),
      MakeRow("code record", Code()),
      MakeRow("price", PriceNotifyRecord{0x313031, 2355.5f, FloatBits(0xFFFFFFFF)}),
      MakeRow("market state", MarketStateRecord{1, 5}),
      MakeRow("net flow", NetFlowRecord{-7, 3}),
      MakeRow("value", ValueRecord{-1}),
      MakeRow("login result", MarketLoginResult{-3, 0}),
      MakeRow("page request", MarketPageRequest{41, 0x80301, 8, 2, 0, 500}),
      MakeRow("watch-list request", ToMessage(ZiXuanRequest{42, 2, entries})),
      MakeRow("uptrend request", UptrendRequest{43, 0x80301, 0x313031, 1717113600, -10, 0}),
      MakeRow("K-line request", KLineRequest{44, 0x80301, 0x313031, 1717000000, -500, 0, 35, 1717100000}),
      MakeRow("tick request", TickRequest{45, 0x80301, 0x313031, -1, -200, 900, 700}),
      MakeRow("cancel", CancelRecord{0x80301, 0x313031, 44}),
      MakeRow("clear data", ClearDataRequest{1, 0, 0x313031}),
      MakeRow("login request", MarketLoginRequest{u"张三demo"}),
      MakeRow("subscription", ToMessage(SubscribeList{0, 3, codes})),
  };
}

TEST(MarketCodec, EveryRecordAndPayloadRoundTrips) {
  for (const Row& row : Rows()) EXPECT_TRUE(row.roundTrips(row.bytes.data(), row.bytes.size())) << row.name;
}

TEST(MarketCodec, EveryTruncatedPrefixAndAnyTrailingByteIsRejected) {
  for (const Row& row : Rows()) {
    // Starts at 0, so an empty payload must be refused for each type as well.
    for (std::size_t n = 0; n < row.bytes.size(); ++n) {
      // An exactly sized heap copy, so a read past its end is caught under AddressSanitizer.
      const Bytes prefix(row.bytes.begin(), row.bytes.begin() + std::ptrdiff_t(n));
      ASSERT_FALSE(row.decodes(prefix.data(), prefix.size())) << row.name << " prefix " << n;
    }
    Bytes longer = row.bytes;
    // A decoder must use up its whole input: even a single zero byte left over makes the payload
    // invalid.
    longer.push_back(0);
    EXPECT_FALSE(row.decodes(longer.data(), longer.size())) << row.name;
  }
}

template <class T>
T RoundTrip(const T& value) {
  Bytes bytes;
  EXPECT_TRUE(wire::Encode(value, &bytes));
  // Value-initialised, so a field that Decode failed to set would show up as its default in the
  // comparison and not as leftover stack contents.
  T out{};
  EXPECT_TRUE(wire::Decode(bytes, &out));
  return out;
}

// The stores read these records by offset, floats with the no-value pattern or status letters in
// them included: every byte must come back.
TEST(MarketCodec, ScalarRecordsComeBackByteForByte) {
  EXPECT_TRUE(SameBytes(RoundTrip(Quote()), Quote()));
  EXPECT_TRUE(SameBytes(RoundTrip(BuySell()), BuySell()));
  EXPECT_TRUE(SameBytes(RoundTrip(Code()), Code()));
  EXPECT_TRUE(SameBytes(RoundTrip(Spread()), Spread()));
  EXPECT_TRUE(SameBytes(RoundTrip(Tick(77)), Tick(77)));
  const KLineRequest kline{44, 0x80301, 0x313031, 1717000000, -500, 0, 35, 1717100000};
  EXPECT_TRUE(SameBytes(RoundTrip(kline), kline));
  const DictRecord dict = Dict(1, u"XAUUSD", u"伦敦金", u"倫敦金", u"London Gold");
  EXPECT_TRUE(SameBytes(RoundTrip(dict), dict));
}

TEST(MarketCodec, ADictionaryTextAlwaysEndsWithAZeroInsideItsField) {
  struct Case {
    std::size_t units;     // code text length sent
    std::size_t arrives;   // length read back
  };
  // The field holds 25 units including the closing zero. 24 units fit and come back whole; 25 fill
  // the field, travel as 25, and lose the last unit to the zero on decoding.
  for (const Case& c : {Case{0, 0}, Case{24, 24}, Case{25, 24}}) {
    const std::u16string code(c.units, u'码');
    DictRecord sent = Dict(9, code, std::u16string(41, u'金'), std::u16string(61, u'銀'), std::u16string(64, u'E'));
    const DictRecord got = RoundTrip(sent);
    EXPECT_EQ(std::u16string(got.code), code.substr(0, c.arrives)) << c.units;
    EXPECT_EQ(got.code[DictRecord::kCodeUnits - 1], 0) << c.units;
    EXPECT_EQ(std::u16string(got.nameSc).size(), DictRecord::kNameScUnits - 1);
    EXPECT_EQ(std::u16string(got.nameTc).size(), DictRecord::kNameTcUnits - 1);
    EXPECT_EQ(std::u16string(got.nameEn).size(), DictRecord::kNameEnUnits - 1);
  }

  // A count above the field's width is refused: the code text announced with 26 units.
  Bytes bytes;
  ASSERT_TRUE(wire::Encode(Dict(9, std::u16string(25, u'x'), u"", u"", u""), &bytes));
  const std::size_t at = 18;  // after id, type bytes, digits, attribute word and bytes
  ASSERT_EQ(bytes[at], 25);
  bytes[at] = 26;
  // Adds a 26th unit right after the two count bytes, so the payload really holds what it
  // announces. The refusal then comes from the field's width and not from missing bytes.
  bytes.insert(bytes.begin() + std::ptrdiff_t(at + 2), {'y', 0});
  DictRecord out;
  EXPECT_FALSE(wire::Decode(bytes, &out));
}

// Lists whose count field is narrower than the wire's: refused beyond it, both ways.
TEST(MarketCodec, CountsBeyondTheRecordsFieldAreRefused) {
  Bytes bytes;
  // Exactly the maximum must still encode; one more code, added below, must not.
  wire::SubscribeMessage subscribe{0, std::vector<int>(SubscribeList::kMaxCodes, 1)};
  EXPECT_TRUE(wire::Encode(subscribe, &bytes));
  subscribe.codes.push_back(1);
  EXPECT_FALSE(wire::Encode(subscribe, &bytes));

  wire::MarketPageMessage page;
  page.rows.resize(wire::kMaxWordCount + 1);
  EXPECT_FALSE(wire::Encode(page, &bytes));

  SpreadInfoMessage spread = Spread();
  // Only the count is raised, without any entry behind it. The encoder has to check it before
  // reading, or it would run past the group's array.
  spread.counts[2] = SpreadInfoMessage::kEntriesPerGroup + 1;
  EXPECT_FALSE(wire::Encode(spread, &bytes));

  struct Case {
    const char* name;
    Bytes bytes;
    std::size_t at;  // offset of a 32- or 16-bit count
    int width;
    std::uint32_t value;
    std::function<bool(const Bytes&)> decode;
  };
  // The argument serves only to carry a type: decltype(tag) names the message to decode into, so
  // differently typed decoders fit the one std::function field.
  auto decoder = [](auto tag) {
    return [](const Bytes& b) {
      decltype(tag) out;
      return wire::Decode(b, &out);
    };
  };
  Bytes subscription, kline, spreadBytes, finance;
  wire::Encode(wire::SubscribeMessage{0, std::vector<int>(SubscribeList::kMaxCodes, 1)}, &subscription);
  wire::Encode(wire::KLineMessage{1, 5, 0, Bars(2, false)}, &kline);
  wire::Encode(Spread(), &spreadBytes);
  wire::Encode(Finance(), &finance);
  subscription.insert(subscription.end(), {1, 0, 0, 0});  // room for a 129th code
  // Each count is patched in place in an otherwise valid payload. The three-bar row claims one bar
  // more than its two. The count 2^32-1 must not slip through by overflowing a size calculation.
  // 65536 has its low 16 bits all zero, so a decoder that narrowed it first would take it for an
  // empty list.
  const Case cases[] = {
      {"129 codes", subscription, 4, 4, 129, decoder(wire::SubscribeMessage{})},
      {"bars, one more", kline, 12, 4, 3, decoder(wire::KLineMessage{})},
      {"bars, 2^32-1", kline, 12, 4, 0xFFFFFFFF, decoder(wire::KLineMessage{})},
      {"spread group of 52", spreadBytes, 10, 2, 52, decoder(SpreadInfoMessage{})},
      {"finance, 65536", finance, 0, 4, 65536, decoder(wire::FinanceMessageData{})},
  };
  for (const Case& c : cases) {
    Bytes patched = c.bytes;
    // Writes the count low byte first: 129 in four bytes becomes 81 00 00 00 in hex, and 52 in two
    // bytes becomes 34 00.
    for (int i = 0; i < c.width; ++i) patched[c.at + std::size_t(i)] = std::uint8_t(c.value >> (8 * i));
    EXPECT_FALSE(c.decode(patched)) << c.name;
  }
}

TEST(MarketCodec, ViewsPointIntoTheDecodedPayload) {
  const wire::KLineMessage bars{0x313031, 5, 1, Bars(500, true)};
  const KLinePacket packet = wire::ViewOf(bars);
  EXPECT_EQ(packet.count, 500u);
  // The same address, not equal contents: the packet owns nothing and is valid only while the
  // message lives and its vector is not changed.
  EXPECT_EQ(packet.bars, bars.bars.data());
  const ZiXuanEntry entries[] = {{1, 2}, {3, 4}};
  const wire::ZiXuanMessage m = wire::ToMessage(ZiXuanRequest{7, 2, entries});
  ASSERT_EQ(m.entries.size(), 2u);
  EXPECT_EQ(m.entries[1].codeId, 3);
  EXPECT_EQ(m.requestId, 7);
}

}  // namespace
