// The records of the market-data protocol as the program holds them in memory: the requests the
// terminal hands to the candlefetch and quotefetch libraries and the records those libraries hand
// back to IKDataCallBack. The market stores read the byte offsets these layouts keep (checked below);
// on the wire every record is still written field by field (MarketCodec.h).
//
// Records that carry a list (pages, bars, ticks, points, dictionary entries, ...) are a header plus
// a pointer to the elements. A record handed to a callback, and the elements it points to, belong to
// the library and are valid only during the call; the receiver copies what it keeps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win/WinTypes.h"

// --- records the libraries deliver

// One code's quote: a live push, a page row or a snapshot. 104 bytes. Floats holding the bit
// pattern 0xFFFFFFFF carry no value.
struct MarketQuoteRecord {
  float prevClose = 0;   // "CLOSE"
  float open = 0;        // "OPEN"
  float high = 0;
  float low = 0;
  float last = 0;        // "PRICE"
  float curVolume = 0;   // "CUR VOL": volume of the last trade
  float volume = 0;      // "VOL": volume of the day
  float amount = 0;      // "AMOUNT": amount of the day
  float change = 0;      // recomputed by the quote store
  float buyPrice = 0;    // "Buy": the ask, the higher price, at which the client buys
  float sellPrice = 0;   // "Sell": the bid, the lower price
  float valueA = 0;      // sort key 19
  float valueB = 0;      // sort key 18
  DWORD time = 0;        // "TIME": seconds since 1970 UTC
  DWORD precedence = 0;  // non-zero on every quote that carries prices
  DWORD reserved60 = 0;
  float extra1 = 0;      // highest buy price kept on live pushes; the settlement-price feed writes it
  float extra2 = 0;      // lowest buy price kept on live pushes; the fair-price feed writes it
  float extra3 = 0;      // highest sell price kept on live pushes; logged as "CUR AMOUNT"
  float extra4 = 0;      // lowest sell price; for kind 1 its bytes are the trading-status letters
  float extra5 = 0;      // the fair-price feed writes it; its first byte is kind 3's trading status
  DWORD reserved84 = 0;
  DWORD kind2Status = 0;  // the low byte is kind 2's trading status
  DWORD typeKey = 0;      // type bytes 0, 1, 2 (2 is the product kind), high byte 0
  int codeId = 0;         // "ID"
  DWORD tail = 0;         // kept by the quote store as it comes
};

// A page of quotes of one category and sort order (callback slot 1).
struct MarketPage {
  DWORD typeKey = 0;  // "Bourse"
  WORD sortKey = 0;   // "Seq"
  WORD order = 0;     // 2: rows counted from the end
  WORD firstRow = 0;  // "Pos"
  WORD count = 0;     // "Num"
  const MarketQuoteRecord* rows = nullptr;  // `count` rows
};

// One bar of a K-line packet. 28 bytes.
struct KLinePacketBar {
  DWORD time = 0;  // seconds since 1970 UTC
  float open = 0;
  float high = 0;
  float low = 0;
  float close = 0;
  float volume = 0;
  float amount = 0;
};

// Bars of one code and kind (callback slot 2).
struct KLinePacket {
  int codeId = 0;
  int klineType = 0;  // the kind the request asked for (a base kind)
  int order = 0;      // 1: the newest bar comes first; 0: the oldest first
  DWORD count = 0;
  const KLinePacketBar* bars = nullptr;
};

// One tick. 20 bytes.
struct TickRecord {
  DWORD time = 0;  // seconds since 1970 UTC; 0 marks an empty record
  float price = 0;
  float volume = 0;
  BYTE kept[4] = {};  // kept as received
  int index = 0;      // the tick's key within its code
};

// Ticks of one code (callback slot 4).
struct TickPacket {
  int codeId = 0;
  DWORD count = 0;
  DWORD reserved = 0;
  const TickRecord* ticks = nullptr;
};

// One minute of an uptrend day as the library delivers it. 16 bytes.
struct UptrendPacketPoint {
  DWORD time = 0;  // seconds since 1970 UTC
  float price = 0;
  float average = 0;
  float volume = 0;
};

// The minute points of one code and trading day (callback slot 7).
struct UptrendPacket {
  int codeId = 0;
  DWORD dayKey = 0;      // the trading day, seconds since 1970 UTC
  float prevClose = 0;
  DWORD kept[3] = {};    // three values the store keeps with the day
  DWORD count = 0;
  const UptrendPacketPoint* points = nullptr;
};

// One dictionary entry. 408 bytes; each text is UTF-16LE and ends with a zero inside its field (the
// library cuts a text that would fill its field one unit short).
struct DictRecord {
  static constexpr std::size_t kCodeUnits = 25;
  static constexpr std::size_t kNameScUnits = 41;
  static constexpr std::size_t kNameTcUnits = 61;
  static constexpr std::size_t kNameEnUnits = 64;

  DWORD codeId = 0;
  BYTE typeKey[3] = {};   // type bytes 0, 1, 2 (2 is the product kind)
  BYTE reserved7 = 0;
  int priceDigits = 0;    // decimals of the code's prices
  WORD attributeWord = 0;
  WORD reserved14 = 0;
  BYTE attributeA = 0;
  BYTE attributeB = 0;
  char16_t code[kCodeUnits] = {};
  char16_t nameSc[kNameScUnits] = {};  // simplified Chinese
  char16_t nameTc[kNameTcUnits] = {};  // traditional Chinese
  char16_t nameEn[kNameEnUnits] = {};  // English, also the fallback name
  std::uint64_t visibilityMask = 0;
};

// A dictionary, and the past dictionary of codes no longer listed (callback slots 6 and 17).
struct DictMessage {
  DWORD count = 0;
  const DictRecord* records = nullptr;
};

// One spread entry, carried as received. 12 bytes.
struct SpreadEntry {
  BYTE data[12] = {};
};

// The spread information (callback slot 14). 1852 bytes: three groups of up to 51 entries.
struct SpreadInfoMessage {
  static constexpr int kGroups = 3;
  static constexpr int kEntriesPerGroup = 51;

  WORD groupKeys[kGroups] = {};
  WORD reserved6 = 0;
  WORD counts[kGroups] = {};  // never above kEntriesPerGroup
  WORD reserved14 = 0;
  SpreadEntry entries[kGroups][kEntriesPerGroup] = {};
};

// The finance figures of one code. 40 bytes.
struct FinanceBlock {
  float values[6] = {};
  double turnoverDivisor = 0;
  float peDivisor = 0;  // divisor of the price/earnings ratio
  DWORD reserved36 = 0;
};

struct FinanceEntry {
  FinanceBlock block;
  DWORD reserved40 = 0;
  int codeId = 0;
};

// Finance figures of several codes (callback slot 5).
struct FinanceMessage {
  WORD count = 0;
  const FinanceEntry* entries = nullptr;
};

// A bourse record, kept as received. 20 bytes.
struct BourseInfoRecord {
  BYTE data[20] = {};
};

struct BourseInfoEntry {
  BourseInfoRecord record;
  DWORD key = 0;
};

// The bourse information (callback slot 10).
struct BoursePacket {
  WORD count = 0;
  const BourseInfoEntry* entries = nullptr;
};

// The buy/sell levels of one code (callback slot 11). 88 bytes.
struct BuySellRecord {
  static constexpr int kFirstHalf = 0x01;   // flag: firstHalf is present
  static constexpr int kSecondHalf = 0x10;  // flag: secondHalf is present

  int codeId = 0;
  int flags = 0;
  BYTE firstHalf[40] = {};
  BYTE secondHalf[40] = {};
};

// The per-code record of callback slot 24. 40 bytes.
struct CodeRecord {
  DWORD codeId = 0;
  BYTE reserved4[16] = {};
  WORD dayStartMinutes = 0;  // the trading day's start, minutes after midnight
  BYTE reserved22[18] = {};
};

// A nominal, fair or settlement price of a code (callback slots 18, 19, 20). The fair price uses
// both values; the other two the first.
struct PriceNotifyRecord {
  int codeId = 0;
  float value1 = 0;
  float value2 = 0;
};

// The state of a market kind (callback slot 15).
struct MarketStateRecord {
  BYTE kind = 0;
  BYTE state = 0;
};

// Net flow (callback slot 22).
struct NetFlowRecord {
  int total = 0;
  int current = 0;
};

// A single number: price-feed result (slot 3), snapshot count (16), data-source state (21),
// package count (23).
struct ValueRecord {
  int value = 0;
};

// A connection's state (callback slot 9): 1 connected, 3 logged in, 4 connect failed or lost.
struct NetStateRecord {
  int state = 0;
  int serverType = 0;  // quotefetch 1, candlefetch 2
  int kind = 0;        // quotefetch 0, candlefetch 1
};

// A login's outcome (callback slot 13): state 0 logged in, negative refused.
struct LoginStateRecord {
  int serverKind = 0;  // quotefetch 1, candlefetch 2
  int state = 0;
  int userType = 0;
};

// --- requests the program hands to the libraries

// A page of quotes of a category (quotefetch slot 1). 16 bytes.
struct MarketPageRequest {
  int requestId = 0;
  DWORD typeKey = 0;
  WORD sortKey = 0;
  WORD order = 0;
  WORD firstRow = 0;  // always 0
  WORD count = 0;
};

struct ZiXuanEntry {
  int codeId = 0;
  int typeKey = 0;
};

// Quotes of a list of codes (quotefetch slot 2).
struct ZiXuanRequest {
  int requestId = 0;
  WORD count = 0;
  const ZiXuanEntry* entries = nullptr;
};

// Uptrend days of a code (candlefetch slot 3). 20 bytes.
struct UptrendRequest {
  int requestId = 0;
  DWORD typeKey = 0;
  int codeId = 0;
  DWORD dayKey = 0;  // seconds since 1970
  short days = 0;    // negative: backward
  WORD reserved18 = 0;
};

// K-line bars of a code (candlefetch slot 4). 28 bytes.
struct KLineRequest {
  int requestId = 0;
  DWORD typeKey = 0;
  int codeId = 0;
  DWORD startTime = 0;
  short count = 0;  // positive: forward from the start time; negative: backward
  WORD reserved18 = 0;
  int klineType = 0;   // a base kind
  DWORD newestTime = 0;  // newest bar time already held, 0 when not given
};

// Ticks of a code (candlefetch slot 5). 28 bytes.
struct TickRequest {
  int requestId = 0;
  DWORD typeKey = 0;
  int codeId = 0;
  int position = 0;  // a tick index; -1 from the newest
  int count = 0;     // positive: ticks after the position; negative: before
  int newestIndex = 0;
  int firstIndex = 0;
};

// Cancels an earlier request (quotefetch slot 6). 12 bytes.
struct CancelRecord {
  DWORD cancelWord = 0;  // the type key, or the request slot's cancel word
  int codeId = 0;
  int requestId = 0;     // the request to cancel
};

// Drops what the library holds of a code (candlefetch slot 12). 12 bytes.
struct ClearDataRequest {
  int dataKind = 0;   // 0 K-lines, 1 uptrend points
  int klineType = 0;  // 0 for uptrend points
  int codeId = 0;
};

// The codes whose quotes are pushed live (quotefetch slot 13).
struct SubscribeList {
  static constexpr int kMaxCodes = 128;

  int reserved = 0;
  int count = 0;                    // at most kMaxCodes
  const int* codes = nullptr;       // an array of kMaxCodes, the first `count` used
};

// The byte layouts the stores read.
static_assert(sizeof(MarketQuoteRecord) == 104 && offsetof(MarketQuoteRecord, buyPrice) == 36 &&
              offsetof(MarketQuoteRecord, sellPrice) == 40 && offsetof(MarketQuoteRecord, time) == 52 &&
              offsetof(MarketQuoteRecord, precedence) == 56 && offsetof(MarketQuoteRecord, extra1) == 64 &&
              offsetof(MarketQuoteRecord, extra4) == 76 && offsetof(MarketQuoteRecord, kind2Status) == 88 &&
              offsetof(MarketQuoteRecord, typeKey) == 92 && offsetof(MarketQuoteRecord, codeId) == 96 &&
              offsetof(MarketQuoteRecord, tail) == 100);
static_assert(sizeof(KLinePacketBar) == 28 && offsetof(KLinePacketBar, amount) == 24);
static_assert(sizeof(TickRecord) == 20 && offsetof(TickRecord, kept) == 12 && offsetof(TickRecord, index) == 16);
static_assert(sizeof(UptrendPacketPoint) == 16 && offsetof(UptrendPacketPoint, volume) == 12);
static_assert(sizeof(DictRecord) == 408 && offsetof(DictRecord, priceDigits) == 8 &&
              offsetof(DictRecord, attributeWord) == 12 && offsetof(DictRecord, attributeA) == 16 &&
              offsetof(DictRecord, code) == 18 && offsetof(DictRecord, nameSc) == 68 &&
              offsetof(DictRecord, nameTc) == 150 && offsetof(DictRecord, nameEn) == 272 &&
              offsetof(DictRecord, visibilityMask) == 400);
static_assert(sizeof(SpreadInfoMessage) == 1852 && offsetof(SpreadInfoMessage, counts) == 8 &&
              offsetof(SpreadInfoMessage, entries) == 16);
static_assert(sizeof(FinanceBlock) == 40 && offsetof(FinanceBlock, turnoverDivisor) == 24 &&
              offsetof(FinanceBlock, peDivisor) == 32);
static_assert(sizeof(FinanceEntry) == 48 && offsetof(FinanceEntry, codeId) == 44);
static_assert(sizeof(BourseInfoEntry) == 24 && offsetof(BourseInfoEntry, key) == 20);
static_assert(sizeof(BuySellRecord) == 88 && offsetof(BuySellRecord, firstHalf) == 8 &&
              offsetof(BuySellRecord, secondHalf) == 48);
static_assert(sizeof(CodeRecord) == 40 && offsetof(CodeRecord, dayStartMinutes) == 20);
static_assert(sizeof(PriceNotifyRecord) == 12 && sizeof(MarketStateRecord) == 2 && sizeof(NetFlowRecord) == 8);
static_assert(sizeof(NetStateRecord) == 12 && sizeof(LoginStateRecord) == 12);
static_assert(sizeof(MarketPageRequest) == 16 && offsetof(MarketPageRequest, sortKey) == 8 &&
              offsetof(MarketPageRequest, count) == 14);
static_assert(sizeof(ZiXuanEntry) == 8);
static_assert(sizeof(UptrendRequest) == 20 && offsetof(UptrendRequest, days) == 16);
static_assert(sizeof(KLineRequest) == 28 && offsetof(KLineRequest, count) == 16 &&
              offsetof(KLineRequest, klineType) == 20 && offsetof(KLineRequest, newestTime) == 24);
static_assert(sizeof(TickRequest) == 28 && offsetof(TickRequest, firstIndex) == 24);
static_assert(sizeof(CancelRecord) == 12 && sizeof(ClearDataRequest) == 12);
