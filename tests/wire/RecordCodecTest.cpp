/*
 * Checks that sample wire records come back unchanged from encoding and decoding, and that damaged
 * or oversized input is refused. A table of encoded samples, paired with decoders that hide the
 * record type, feeds three tests: the round trip, truncation at each length and a surplus byte.
 * The later tests go past the table: they patch counts inside valid encodings, or build texts at
 * and just over their limits. A record added to the table gets the first three checks with no
 * further code.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/wire/SessionCodec.h"
#include "support/SessionFixtures.h"

namespace {

using RecordCodecBytes = std::vector<std::uint8_t>;
using namespace fixtures;

struct RecordCodecRow {
  std::string name;
  RecordCodecBytes bytes;  // a valid encoding
  std::function<bool(const std::uint8_t*, std::size_t)> decodesToOriginal;
  // Succeeds on a decode to any value. The rejection tests need this one: decodesToOriginal would
  // also be false for a truncated record that wrongly decoded to something else.
  std::function<bool(const std::uint8_t*, std::size_t)> decodes;
};

template <class T>
RecordCodecRow RecordCodecMakeRow(std::string name, const T& value) {
  RecordCodecRow row{std::move(name), {}, nullptr, nullptr};
  // EXPECT, since ASSERT cannot be used in a function that returns a value. The message reads
  // row.name because name has already been moved from.
  EXPECT_TRUE(wire::Encode(value, &row.bytes)) << row.name;
  // Captures a copy of value: the row outlives the temporaries passed in by RecordCodecRows().
  row.decodesToOriginal = [value](const std::uint8_t* p, std::size_t n) {
    T out;
    return wire::Decode(p, n, &out) && out == value;
  };
  row.decodes = [](const std::uint8_t* p, std::size_t n) {
    T out;
    return wire::Decode(p, n, &out);
  };
  return row;
}

// Builds a last page: offset plus the entries reaches total, so two symbols give offset 40 and
// total 42.
template <class T>
wire::ListPage<T> Page(std::vector<T> list) {
  wire::ListPage<T> page;
  page.finished = 1;
  page.offset = 40;
  // Must be computed before the move below, after which list's size can no longer be relied on.
  page.total = 40 + DWORD(list.size());
  page.list = std::move(list);
  return page;
}

std::vector<RecordCodecRow> RecordCodecRows() {
  using namespace wire;
  wire::DealTodayPage deals;
  deals.finished = 0;
  deals.offset = 2;
  deals.deals = {9, 1717000000, {Deal(1), Deal(2)}};
  wire::MarginLevelBatchPage batch;
  batch.symbolId = 101;
  batch.finished = 1;
  batch.offset = 3;
  // Total equals offset here although the list has two entries, unlike in Page(). The row must
  // still round-trip, so the codec has to carry these numbers as given and not check them against
  // the list.
  batch.total = 3;
  batch.list = {MarginLevel(1), MarginLevel(2)};
  VRM2_DATA_POSHISTORYLIST history;
  history.list = {Position(1), Position(0xFFFFFFFF)};
  return {
      // records of the trading store
      RecordCodecMakeRow("symbol", Symbol()),
      RecordCodecMakeRow("position", Position()),
      RecordCodecMakeRow("order", Order()),
      RecordCodecMakeRow("deal", Deal()),
      RecordCodecMakeRow("holiday", Holiday()),
      RecordCodecMakeRow("trade time", TradeTime()),
      RecordCodecMakeRow("margin level", MarginLevel()),
      RecordCodecMakeRow("account", Account()),
      RecordCodecMakeRow("group", Group()),
      RecordCodecMakeRow("login user", User()),
      // login
      RecordCodecMakeRow("login request", UserLogin()),
      RecordCodecMakeRow("login information with both items", LoginInfo()),
      RecordCodecMakeRow("user login information", UserLoginInfo()),
      // answers
      RecordCodecMakeRow("list version item", VRM2_GROUP_LIST_VERSION_ITEM{1, 0x1122334455667788ull, 2, 99}),
      RecordCodecMakeRow("deal-today list", deals),
      RecordCodecMakeRow("position history list", history),
      RecordCodecMakeRow("simple response", SimpleResponse()),
      RecordCodecMakeRow("settlement 0x100C", SettlementNotice{77, 1, 1717200000}),
      RecordCodecMakeRow("server time 0x100D", ServerTime{1717200001}),
      RecordCodecMakeRow("id 0x1103/0x1222/0x1E03", IdNotice{0xFFFFFFFF}),
      RecordCodecMakeRow("logout 0x1308/0x1315", LogoutResult{3, u"已退出 %d"}),
      RecordCodecMakeRow("force logout 0x1316", ForceLogout{42, 1}),
      RecordCodecMakeRow("order delete 0x1703", OrderDelete{80001, 9001}),
      RecordCodecMakeRow("order cancel 0x1709", OrderCancel{80001, 9001, 0, 43, Order(43)}),
      RecordCodecMakeRow("company 0x2304", CompanyInfo{5, 1}),
      RecordCodecMakeRow("margin level update 0x1221", MarginLevelUpdate{31, MarginLevel()}),
      RecordCodecMakeRow("symbol list page", Page<VRM2_DATA_SYMBOL>({Symbol(1), Symbol(2)})),
      RecordCodecMakeRow("trade-time list page", Page<VRM2_TRADETIME_INFO>({TradeTime(1), TradeTime(2)})),
      RecordCodecMakeRow("margin level list page", Page<VRM2_SYMBOL_MARGIN_LEVEL>({MarginLevel(1)})),
      RecordCodecMakeRow("order list page", Page<VRM2_DATA_ORDER>({Order(1), Order(2)})),
      RecordCodecMakeRow("position list page", Page<_st_Data2_Pos>({Position(1), Position(2)})),
      RecordCodecMakeRow("margin batch page", batch),
      RecordCodecMakeRow("account list", std::vector<VRM2_ACCOUNT_INFO>{Account(1), Account(2)}),
      RecordCodecMakeRow("holiday list", std::vector<VRM2_HOLIDAY_INFO>{Holiday(), Holiday()}),
      RecordCodecMakeRow("trade-time list", std::vector<VRM2_TRADETIME_INFO>{TradeTime(1), TradeTime(2)}),
      // requests
      RecordCodecMakeRow("keep-alive request", KeepLiveRequest{42}),
      RecordCodecMakeRow("logout request", LogoutRequest{80001, 1}),
      RecordCodecMakeRow("list request", ListRequest{7, 40}),
      RecordCodecMakeRow("pend order request", PendOrderRequest{0, Order()}),
      RecordCodecMakeRow("cancel order request", CancelOrderRequest{9001, 80001, 44, 7}),
      RecordCodecMakeRow("update position request", UpdatePositionRequest{45, Position()}),
      // message server
      RecordCodecMakeRow("message login request", MsgLoginRequest{1234567890123ull, "tok", "80001", "1", "demo"}),
      RecordCodecMakeRow("message login result", MsgLoginResult{5}),
      RecordCodecMakeRow("notice push", NoticePush{1, R"({"data":{"title":"\u516c\u544a","lang":"zh_CN"}})"}),
      RecordCodecMakeRow("status code", StatusCode{0x1F}),
  };
}

TEST(RecordCodec, EveryRecordAndPayloadRoundTrips) {
  for (const RecordCodecRow& row : RecordCodecRows()) {
    // EXPECT lets the loop go on, so one broken record does not hide the others.
    EXPECT_TRUE(row.decodesToOriginal(row.bytes.data(), row.bytes.size())) << row.name;
  }
}

TEST(RecordCodec, EveryTruncatedPrefixIsRejectedWithoutReadingPastIt) {
  for (const RecordCodecRow& row : RecordCodecRows()) {
    // Starts at 0, so empty input must be refused too, where data() may be null. Stops one byte
    // short of the full encoding, which is valid.
    for (std::size_t n = 0; n < row.bytes.size(); ++n) {
      // An exactly sized heap copy, so a read past its end is caught under AddressSanitizer.
      const RecordCodecBytes prefix(row.bytes.begin(), row.bytes.begin() + std::ptrdiff_t(n));
      // ASSERT ends the test at the first accepted prefix instead of reporting a failure for each
      // further length.
      ASSERT_FALSE(row.decodes(prefix.data(), prefix.size())) << row.name << " prefix " << n;
    }
  }
}

TEST(RecordCodec, BytesAfterTheRecordAreRejected) {
  for (const RecordCodecRow& row : RecordCodecRows()) {
    RecordCodecBytes longer = row.bytes;
    // Decoding has to use up the input exactly; even a single zero byte left over makes it fail.
    longer.push_back(0);
    EXPECT_FALSE(row.decodes(longer.data(), longer.size())) << row.name;
  }
}

template <class T>
std::function<bool(const RecordCodecBytes&)> DecoderOf() {
  return [](const RecordCodecBytes& bytes) {
    // A fresh value for each call, so nothing left from an earlier decode can influence the next.
    T out;
    return wire::Decode(bytes, &out);
  };
}

template <class T>
RecordCodecBytes Encoded(const T& value) {
  RecordCodecBytes bytes;
  EXPECT_TRUE(wire::Encode(value, &bytes));
  return bytes;
}

// A count or length field patched to more than the bytes after it hold.
TEST(RecordCodec, ACountTheRemainingBytesCannotHoldIsRejected) {
  struct Case {
    const char* name;
    RecordCodecBytes bytes;
    std::size_t at;  // offset of the field
    // The list counts below are 4 bytes wide, the text's unit count 2.
    int width;       // 2 or 4 bytes
    std::uint32_t value;
    std::function<bool(const RecordCodecBytes&)> decode;
  };
  // Two entries in each list, so a patched count of 3 is the smallest that overruns. The count of
  // 2^32-1 catches a decoder that reserves room, or multiplies by the entry size, before comparing
  // the count with the bytes left.
  const RecordCodecBytes accounts = Encoded(std::vector<VRM2_ACCOUNT_INFO>{Account(1), Account(2)});
  const RecordCodecBytes page = Encoded(Page<VRM2_DATA_SYMBOL>({Symbol(1), Symbol(2)}));
  const RecordCodecBytes deals = Encoded(wire::DealTodayPage{0, 0, {2, 1, {Deal(1), Deal(2)}}});
  const RecordCodecBytes logout = Encoded(wire::LogoutResult{1, u"再见"});
  const Case cases[] = {
      {"account list, one more", accounts, 0, 4, 3, DecoderOf<std::vector<VRM2_ACCOUNT_INFO>>()},
      {"account list, 2^32-1", accounts, 0, 4, 0xFFFFFFFF, DecoderOf<std::vector<VRM2_ACCOUNT_INFO>>()},
      {"symbol page, one more", page, 9, 4, 3, DecoderOf<wire::SymbolListPage>()},
      {"symbol page, 2^32-1", page, 9, 4, 0xFFFFFFFF, DecoderOf<wire::SymbolListPage>()},
      {"deal list, one more", deals, 17, 4, 3, DecoderOf<wire::DealTodayPage>()},
      {"text units", logout, 1, 2, 0xFFFF, DecoderOf<wire::LogoutResult>()},
  };
  for (const Case& c : cases) {
    // The untouched bytes must decode first; otherwise the refusal below could have a cause other
    // than the patched field.
    ASSERT_TRUE(c.decode(c.bytes)) << c.name;
    RecordCodecBytes bytes = c.bytes;
    // Writes the value low byte first: 3 over four bytes becomes 03 00 00 00.
    for (int i = 0; i < c.width; ++i) bytes[c.at + std::size_t(i)] = std::uint8_t(c.value >> (8 * i));
    EXPECT_FALSE(c.decode(bytes)) << c.name;
  }
}

TEST(RecordCodec, AnEightBitTextLongerThanItsFieldIsRefusedBothWays) {
  // Writing: one byte over the width fails the whole record.
  LoginInfoRecord login = LoginInfo();
  // Relies on the fixture filling the field to its full width, so that one more byte is too many.
  // The same holds for the user text and the token below; a shorter fixture value would make these
  // checks fail.
  login.comment += 'x';
  RecordCodecBytes out;
  EXPECT_FALSE(wire::Encode(login, &out));
  CItemUser user = UserItem();
  user.texts[0] += 'x';
  EXPECT_FALSE(wire::Encode(user, &out));
  VRM2_USERLOGININFO info = UserLoginInfo();
  info.token += 'x';
  EXPECT_FALSE(wire::Encode(info, &out));

  // Reading: the environment text (the last field, 1024 bytes wide) announced at 1024 and 1025.
  for (std::size_t length : {std::size_t(1024), std::size_t(1025)}) {
    RecordCodecBytes bytes;
    ASSERT_TRUE(wire::Encode(wire::MsgLoginRequest{1, "t", "a", "c", ""}, &bytes));
    // The empty last text is encoded as just its two-byte length. Dropping that lets the loop
    // announce its own: 1024 is 00 04, 1025 is 01 04.
    bytes.resize(bytes.size() - 2);
    bytes.push_back(std::uint8_t(length));
    bytes.push_back(std::uint8_t(length >> 8));
    // Supplies as many bytes as announced, so 1025 is refused for exceeding the field and not for
    // being truncated.
    bytes.insert(bytes.end(), length, 'r');
    wire::MsgLoginRequest decoded;
    EXPECT_EQ(wire::Decode(bytes, &decoded), length == 1024) << length;
  }
}

TEST(RecordCodec, ATextBeyondTheUnitCountIsRefused) {
  // The character is a single UTF-16 unit, so the string's length is its unit count: one over the
  // limit here, exactly at it below.
  wire::LogoutResult result{0, CString(std::u16string(wire::kMaxTextUnits + 1, u'字'))};
  RecordCodecBytes out;
  EXPECT_FALSE(wire::Encode(result, &out));
  result.comment = CString(std::u16string(wire::kMaxTextUnits, u'字'));
  EXPECT_TRUE(wire::Encode(result, &out));
}

}  // namespace
