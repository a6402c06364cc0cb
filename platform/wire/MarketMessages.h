// The payloads of the market-data protocol that own their lists (the in-memory records of
// MarketRecords.h point at elements they do not own), and the conversions between the two: a library
// decodes a frame into one of these and hands the callback a view of it; the demo broker fills them
// and encodes them. Payloads without a list travel as the records themselves.
#pragma once

#include <vector>

#include "platform/wire/MarketRecords.h"
#include "platform/win/String.h"

namespace wire {

constexpr std::size_t kMaxWordCount = 0xFFFF;  // lists whose count field is 16 bits wide

// --- requests

struct MarketLoginRequest {  // CMD_MKT_REQ_LOGIN
  CString userName;
  friend bool operator==(const MarketLoginRequest&, const MarketLoginRequest&) = default;
};

struct ZiXuanMessage {  // CMD_MKT_REQ_ZIXUAN
  int requestId = 0;
  std::vector<ZiXuanEntry> entries;  // at most kMaxWordCount
};

struct SubscribeMessage {  // CMD_MKT_REQ_SUBSCRIBE
  int reserved = 0;
  std::vector<int> codes;  // at most SubscribeList::kMaxCodes
};

// --- answers and pushes

struct MarketLoginResult {  // CMD_MKT_LOGIN_STATE
  int state = 0;            // 0 logged in, negative refused
  int userType = 0;
};

struct MarketPageMessage {  // CMD_MKT_PAGE
  DWORD typeKey = 0;
  WORD sortKey = 0;
  WORD order = 0;
  WORD firstRow = 0;
  int notify = 1;  // handed to the callback as its notify flag
  std::vector<MarketQuoteRecord> rows;  // at most kMaxWordCount
};

struct KLineMessage {  // CMD_MKT_KLINE
  int codeId = 0;
  int klineType = 0;
  int order = 0;
  std::vector<KLinePacketBar> bars;
};

struct TickMessage {  // CMD_MKT_TICK
  int codeId = 0;
  DWORD reserved = 0;
  std::vector<TickRecord> ticks;
};

struct UptrendMessage {  // CMD_MKT_UPTREND
  int codeId = 0;
  DWORD dayKey = 0;
  float prevClose = 0;
  DWORD kept[3] = {};
  std::vector<UptrendPacketPoint> points;
};

struct DictMessageData {  // CMD_MKT_DICT, CMD_MKT_PAST_DICT
  std::vector<DictRecord> records;
};

struct FinanceMessageData {  // CMD_MKT_FINANCE
  std::vector<FinanceEntry> entries;  // at most kMaxWordCount
};

struct BourseMessage {  // CMD_MKT_BOURSE
  std::vector<BourseInfoEntry> entries;  // at most kMaxWordCount
};

// --- a record the program handed in, as a payload (the request's elements are copied)

inline ZiXuanMessage ToMessage(const ZiXuanRequest& r) {
  ZiXuanMessage m{r.requestId, {}};
  if (r.entries) m.entries.assign(r.entries, r.entries + r.count);
  return m;
}

// The caller checks that count is within 0..kMaxCodes.
inline SubscribeMessage ToMessage(const SubscribeList& r) {
  SubscribeMessage m{r.reserved, {}};
  if (r.codes && r.count > 0) m.codes.assign(r.codes, r.codes + r.count);
  return m;
}

// --- a decoded payload as the record a callback receives; valid while the payload lives

inline MarketPage ViewOf(const MarketPageMessage& m) {
  return {m.typeKey, m.sortKey, m.order, m.firstRow, WORD(m.rows.size()), m.rows.data()};
}
inline KLinePacket ViewOf(const KLineMessage& m) {
  return {m.codeId, m.klineType, m.order, DWORD(m.bars.size()), m.bars.data()};
}
inline TickPacket ViewOf(const TickMessage& m) {
  return {m.codeId, DWORD(m.ticks.size()), m.reserved, m.ticks.data()};
}
inline UptrendPacket ViewOf(const UptrendMessage& m) {
  return {m.codeId, m.dayKey, m.prevClose, {m.kept[0], m.kept[1], m.kept[2]}, DWORD(m.points.size()),
          m.points.data()};
}
inline DictMessage ViewOf(const DictMessageData& m) { return {DWORD(m.records.size()), m.records.data()}; }
inline FinanceMessage ViewOf(const FinanceMessageData& m) { return {WORD(m.entries.size()), m.entries.data()}; }
inline BoursePacket ViewOf(const BourseMessage& m) { return {WORD(m.entries.size()), m.entries.data()}; }

}  // namespace wire
