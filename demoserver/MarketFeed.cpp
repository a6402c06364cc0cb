/*
 * Builds the market records from two sources, the fixed product catalogue and the random walk. The
 * start-up records need the catalogue alone. Everything with a price goes through MakeQuote, which
 * takes the newest tick and the figures of its trading day; the category page, the watch-list page
 * and the finance figures call it per product, while the nominal, fair and settlement prices are
 * derived from a quote already made. Prices stay whole points until PriceOf turns them into floats
 * for the record. Nothing is kept between calls.
 */
#include "demoserver/MarketFeed.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

#include "demoserver/TradingDay.h"
#include "platform/win/String.h"

namespace demo {

namespace {

// The field is zeroed first and takes at most N - 1 units, so the text always ends in a zero and
// no old units remain behind a shorter one. A longer text is cut.
template <std::size_t N>
void SetText(char16_t (&field)[N], const char* utf8) {
  const std::u16string text = CString::FromUtf8(utf8).Str();
  std::fill(std::begin(field), std::end(field), u'\0');
  std::copy_n(text.begin(), std::min(N - 1, text.size()), field);
}

// Writes the low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01. The
// cast to unsigned makes the shifts of a negative value plain bit moves.
void PutI32(BYTE* at, std::int32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = BYTE(std::uint32_t(v) >> (8 * i));
}
void PutF32(BYTE* at, float v) { PutI32(at, std::bit_cast<std::int32_t>(v)); }

// Category names of the bourse records, in ASCII.
const char* CategoryName(DWORD category) {
  switch (category) {
    case kMetals: return "metals";
    case kForex: return "forex";
    case kEnergy: return "energy";
    case kIndices: return "index CFDs";
    case kReference: return "reference";
    default: return "";
  }
}

// The top byte of the asked key is ignored. A key with only its third byte set selects a whole
// kind: 0x020000 matches a product filed under 0x020005, while 0x020004 does not.
bool InCategory(const CatalogueProduct& p, DWORD typeKey) {
  typeKey &= 0xFFFFFF;
  return typeKey == p.TypeKey() || typeKey == (p.TypeKey() & 0xFF0000);
}

// The code text order of the quote board: a shorter text first, then unit by unit.
bool CodeTextBefore(const CatalogueProduct& a, const CatalogueProduct& b) {
  // Length decides before the letters do: USDX comes before USDCNY although X sorts after C.
  const std::string_view x = a.name, y = b.name;
  return x.size() != y.size() ? x.size() < y.size() : x < y;
}

// The number a numeric sort key compares; keys without one (and 0, 8) compare equal here.
bool SortValue(WORD sortKey, const MarketQuoteRecord& q, double* value) {
  // Base of the two relative keys, 14 and 17. The open stands in when there is no previous close,
  // and if both are 0 those keys give 0 instead of dividing by it.
  const double base = q.prevClose != 0 ? q.prevClose : q.open;
  switch (sortKey) {
    case 1: *value = q.last; return true;
    case 2: *value = q.buyPrice; return true;
    case 3: *value = q.sellPrice; return true;
    case 4: *value = q.change; return true;
    case 5: *value = q.time; return true;
    case 6: *value = q.curVolume; return true;
    case 7: *value = q.volume; return true;
    case 9: *value = q.open; return true;
    case 10: *value = q.high; return true;
    case 11: *value = q.low; return true;
    case 12: *value = q.prevClose; return true;
    // A fraction, not a percentage: last 102 on a base of 100 gives 0.02.
    case 14: *value = base != 0 ? (q.last - base) / base : 0; return true;
    case 17: *value = base != 0 ? (q.high - q.low) / base : 0; return true;
    case 18: *value = q.valueB; return true;
    case 19: *value = q.valueA; return true;
    default: return false;
  }
}

}  // namespace

const CatalogueProduct* FindProductByCode(int codeId) {
  for (const CatalogueProduct& p : CatalogueProducts()) {
    if (int(p.CodeId()) == codeId) return &p;
  }
  return nullptr;
}

// 123456 points of a product with 2 digits give 1234.56. The division is done in double, so
// rounding to float happens once, at the end. Differences such as a quote's change are converted
// the same way.
float PriceOf(const CatalogueProduct& p, std::int64_t points) {
  return float(double(points) / std::pow(10.0, int(p.digits)));
}

// --- start-up records

std::vector<DictRecord> DictionaryRecords() {
  std::vector<DictRecord> records;
  for (const CatalogueProduct& p : CatalogueProducts()) {
    DictRecord d;
    d.codeId = p.CodeId();
    d.priceDigits = p.digits;
    SetText(d.code, p.name);
    SetText(d.nameSc, p.nameSc);
    SetText(d.nameTc, p.nameTc);
    SetText(d.nameEn, p.nameEn);
    d.attributeA = 0xFF;       // the company byte: offered to every company
    d.visibilityMask = ~0ull;  // every company mode sees every code
    // The product is filed under the watch-list editor's category first and then under the
    // quote board's: a code listed twice keeps the last record's key, the board's.
    for (const DWORD key : {p.EditorTypeKey(), p.TypeKey()}) {
      // The key goes in low byte first, so 0x020105 is stored as 05 01 02; its top byte is not
      // carried.
      d.typeKey[0] = BYTE(key);
      d.typeKey[1] = BYTE(key >> 8);
      d.typeKey[2] = BYTE(key >> 16);
      records.push_back(d);
    }
  }
  return records;
}

CodeRecord MakeCodeRecord(const CatalogueProduct& p) {
  CodeRecord r;
  r.codeId = p.CodeId();
  r.dayStartMinutes = kDayStartMinutes;
  return r;
}

SpreadInfoMessage SpreadInfo() {
  // One group, keyed by the product kind: {code id, narrowest, widest spread in points} per product.
  SpreadInfoMessage m;
  // The group takes its key from the first product, so the catalogue must not be empty.
  m.groupKeys[0] = WORD(CatalogueProducts().front().TypeKey() >> 16);
  for (const CatalogueProduct& p : CatalogueProducts()) {
    // A group has a fixed number of slots; products after the last slot are left out.
    if (m.counts[0] == SpreadInfoMessage::kEntriesPerGroup) break;
    // The count serves as the index of the next free slot and is raised in the same step. An entry
    // is three 32-bit numbers, at byte offsets 0, 4 and 8.
    BYTE* entry = m.entries[0][m.counts[0]++].data;
    PutI32(entry, std::int32_t(p.CodeId()));
    PutI32(entry + 4, p.spreadPoints);
    PutI32(entry + 8, p.maxSpreadPoints);
  }
  return m;
}

wire::BourseMessage BourseInfo() {
  // One record per category: the day's start in minutes, the number of its products, its name.
  wire::BourseMessage m;
  // A category without products still gets its record, with a count of 0.
  for (DWORD category : {kMetals, kForex, kEnergy, kIndices, kReference}) {
    BourseInfoEntry e;
    WORD count = 0;
    for (const CatalogueProduct& p : CatalogueProducts()) count += p.category == category;
    // Both numbers are stored low byte first: 1080 is 0x0438 and becomes 38 04.
    e.record.data[0] = BYTE(kDayStartMinutes);
    e.record.data[1] = BYTE(kDayStartMinutes >> 8);
    e.record.data[2] = BYTE(count);
    e.record.data[3] = BYTE(count >> 8);
    const std::string_view name = CategoryName(category);
    std::memcpy(e.record.data + 4, name.data(), std::min<std::size_t>(name.size(), 15));
    e.key = category;
    m.entries.push_back(e);
  }
  return m;
}

// --- quotes

bool MakeQuote(const RandomWalk& walk, const CatalogueProduct& p, std::int64_t until, MarketQuoteRecord* out) {
  WalkTick tick;
  // On failure *out is left untouched, so callers must not read it after false.
  if (!walk.LastTick(p, until, &tick)) return false;
  // The day is that of the tick, not of `until`: when the present day has no tick yet, the quote
  // shows the figures of the last day that traded.
  const std::int64_t day = TradingDayKey(tick.time);
  const DayFigures f = walk.Day(p, day, until);
  const std::int64_t previous = walk.PreviousClose(p, day);
  const int half = tick.spread / 2;
  MarketQuoteRecord q;
  q.prevClose = PriceOf(p, previous);
  q.open = PriceOf(p, f.open);
  q.high = PriceOf(p, f.high);
  q.low = PriceOf(p, f.low);
  q.last = PriceOf(p, tick.price);
  q.curVolume = float(tick.volume);
  q.volume = float(f.volume);
  q.amount = float(f.amount);
  // Subtracted in whole points before the conversion, which avoids the error of subtracting two
  // rounded floats.
  q.change = PriceOf(p, tick.price - previous);
  q.buyPrice = PriceOf(p, tick.Ask());
  q.sellPrice = PriceOf(p, tick.Bid());
  q.time = DWORD(tick.time);
  q.precedence = 1;
  // The day's extremes of both sides, at the spread of the moment.
  q.extra1 = PriceOf(p, f.high - half);
  // An odd spread does not split evenly: with a spread of 5 the half is 2, so the lower side lies
  // 2 points below the walk's price and the upper side 3 above it.
  q.extra2 = PriceOf(p, f.low - half);
  q.extra3 = PriceOf(p, f.high - half + tick.spread);
  q.extra4 = PriceOf(p, f.low - half + tick.spread);
  q.typeKey = p.TypeKey();
  q.codeId = int(p.CodeId());
  *out = q;
  return true;
}

wire::MarketPageMessage CategoryPage(const RandomWalk& walk, const MarketPageRequest& request, std::int64_t until) {
  wire::MarketPageMessage page;
  page.typeKey = request.typeKey;
  page.sortKey = request.sortKey;
  page.order = request.order;
  page.firstRow = 0;
  // The product travels with its quote because the tie-break and sort key 8 compare names, which
  // the quote does not hold.
  struct Row {
    const CatalogueProduct* product;
    MarketQuoteRecord quote;
  };
  std::vector<Row> rows;
  for (const CatalogueProduct& p : CatalogueProducts()) {
    Row row{&p, {}};
    if (InCategory(p, request.typeKey) && MakeQuote(walk, p, until, &row.quote)) rows.push_back(row);
  }
  const WORD key = request.sortKey;
  // Numeric keys decide first, then the English name for key 8. Equal values, and keys with no
  // order of their own, fall through to the code text, so the order does not depend on the
  // catalogue's.
  std::stable_sort(rows.begin(), rows.end(), [key](const Row& a, const Row& b) {
    double x = 0, y = 0;
    if (SortValue(key, a.quote, &x) && SortValue(key, b.quote, &y) && x != y) return x < y;
    if (key == 8) {
      const int byName = std::strcmp(a.product->nameEn, b.product->nameEn);
      if (byName != 0) return byName < 0;
    }
    return CodeTextBefore(*a.product, *b.product);
  });
  // Reversing before the cut makes order 2 return the largest values: of 1, 2, 3 with a count of 2
  // it gives 3, 2. Ties are reversed too.
  if (request.order == 2) std::reverse(rows.begin(), rows.end());
  if (rows.size() > request.count) rows.resize(request.count);
  for (const Row& row : rows) page.rows.push_back(row.quote);
  return page;
}

wire::MarketPageMessage WatchListPage(const RandomWalk& walk, const wire::ZiXuanMessage& request, std::int64_t until) {
  wire::MarketPageMessage page;
  page.typeKey = kWatchListTypeKey;
  for (const ZiXuanEntry& entry : request.entries) {
    const CatalogueProduct* p = FindProductByCode(entry.codeId);
    MarketQuoteRecord quote;
    // Unknown codes and products without a tick are skipped, so the page may be shorter than the
    // list. A repeated code would give a repeated row; MarketServer removes repeats beforehand.
    if (p && MakeQuote(walk, *p, until, &quote)) page.rows.push_back(quote);
  }
  return page;
}

// --- feeds

bool IsReferenceQuote(const CatalogueProduct& p) { return p.category == kReference; }

bool HasBuySellLevels(const CatalogueProduct& p) { return std::string_view(p.name) == "XAUUSD"; }

wire::FinanceMessageData FinanceOf(const RandomWalk& walk, const std::vector<const CatalogueProduct*>& products,
                                   std::int64_t until) {
  wire::FinanceMessageData m;
  for (const CatalogueProduct* p : products) {
    MarketQuoteRecord q;
    // The category is tested first, so no quote is worked out for products that carry no finance
    // figures.
    if (!IsReferenceQuote(*p) || !MakeQuote(walk, *p, until, &q)) continue;
    FinanceEntry e;
    e.block.values[0] = q.prevClose;
    e.block.values[1] = q.open;
    e.codeId = q.codeId;
    m.entries.push_back(e);
  }
  return m;
}

PriceNotifyRecord NominalPrice(const CatalogueProduct&, const MarketQuoteRecord& quote) {
  return {quote.codeId, quote.last, 0};
}

PriceNotifyRecord FairPrice(const CatalogueProduct& p, const MarketQuoteRecord& quote) {
  // The middle of the quote, and the day's average price.
  const float middle = float((double(quote.buyPrice) + double(quote.sellPrice)) / 2);
  // Amount over volume: 1000 over 4 gives 250. Without volume the last price is used, which avoids
  // a division by 0.
  const float average = quote.volume > 0 ? float(double(quote.amount) / double(quote.volume)) : quote.last;
  const double scale = std::pow(10.0, int(p.digits));
  // Both prices are rounded to the product's own digits: 12.346 with 2 digits becomes 12.35.
  return {quote.codeId, float(std::round(middle * scale) / scale), float(std::round(average * scale) / scale)};
}

PriceNotifyRecord SettlementPrice(const CatalogueProduct&, const MarketQuoteRecord& quote) {
  return {quote.codeId, quote.prevClose, 0};
}

BuySellRecord BuySellLevels(const CatalogueProduct& p, const WalkTick& tick) {
  BuySellRecord r;
  r.codeId = int(p.CodeId());
  r.flags = BuySellRecord::kFirstHalf | BuySellRecord::kSecondHalf;
  // A third of the spread between levels, but at least one point, so that levels never share a
  // price: a spread of 30 gives steps of 10, a spread of 2 gives 1.
  const std::int64_t step = std::max(1, tick.spread / 3);
  for (int level = 0; level < 5; ++level) {
    // Volumes grow away from the best price: a tick volume of 3 gives 3, 7, 11, 15, 19, the same
    // on both sides.
    const float volume = float(tick.volume * (level + 1) + level);
    // Each level takes 8 bytes, the price at offset 0 and the volume at 4, so five levels fill 40
    // bytes of a half.
    PutF32(r.firstHalf + 8 * level, PriceOf(p, tick.Bid() - step * level));
    PutF32(r.firstHalf + 8 * level + 4, volume);
    PutF32(r.secondHalf + 8 * level, PriceOf(p, tick.Ask() + step * level));
    PutF32(r.secondHalf + 8 * level + 4, volume);
  }
  return r;
}

}  // namespace demo
