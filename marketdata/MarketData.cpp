/*
 * Keeps the newest quote per code and, per category and sort key, the row order the quote library
 * delivered, and turns both into display rows. Full quotes and pages replace stored fields, while
 * live pushes are merged into them and then passed on to the tick, uptrend and K-line stores.
 * Reads start from the stored quote, round it and compute change, ratio and amplitude in the copy;
 * page and block reads build on that single-code read and sort the result. One lock guards quotes,
 * row orders and the snapshot; a second guards the changed codes, which collect until a flush
 * posts them to the windows.
 */
#include "marketdata/MarketData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

#include "core/CommonHelpers.h"
#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "core/Log.h"
#include "core/ScopedLock.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "trading/TradeDataReader.h"

// The quote fields share one layout in the delivered record, the stored quote and the item: the
// first 84 bytes, copied as bytes so that the no-value pattern survives every copy.
static_assert(offsetof(MarketQuoteRecord, extra5) == 80 && offsetof(StoredQuote, extra5) == 80 &&
              offsetof(MarketItemNumbers, extra5) == 80);
// The 84-byte quote copy ends before the finance block at 88 and the tail at 128, so overwriting a
// stored quote leaves both alone; AddOneMarket and SaveFinance set them separately.
static_assert(offsetof(StoredQuote, finance) == 88 && offsetof(StoredQuote, tail) == 128);

namespace {

// Offset 80 of extra5 plus its four bytes.
constexpr std::size_t kQuoteBytes = 84;
// Starting size of working_; GetBlockMarkets enlarges it when a block holds more codes.
constexpr int kWorkingItems = 50;
// Bounds the writes into out->items in GetBlockMarkets, so it must not exceed the page's array.
constexpr int kBlockRows = 100;

// Packs the low byte first, which puts the product kind into bits 16 to 23: the bytes 4, 3, 8 give
// 0x80304.
DWORD MarketDataTypeKeyOf(const BYTE (&bytes)[3]) { return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16; }

// "Zero" for a float: strictly between -1e-8 and 1e-8.
bool IsNearZero(float v) { return v > -1e-8f && v < 1e-8f; }
// A divisor or reference that counts: neither zero nor a missing value.
bool IsUsable(float v) { return !IsNearZero(v) && !std::isnan(v); }
// "Zero at 4 decimals".
bool IsZero4(float v) { return IsZeroAtDigits(4, v, 0.00001); }

// The 21 quote fields, byte for byte.
void CopyQuoteFields(void* to, const void* from) { std::memcpy(to, from, kQuoteBytes); }

// With all bytes 0xFF the floats read as NaN, so a field nobody has delivered yet counts as
// missing instead of as a price of 0.
std::unique_ptr<StoredQuote> NewStoredQuote() {
  auto quote = std::make_unique<StoredQuote>();
  std::memset(static_cast<void*>(quote.get()), 0xFF, sizeof(StoredQuote));
  return quote;
}

// Touches just the numeric base of the item; the strings in the derived part are objects and would
// be destroyed by a byte fill.
void FillNoValue(MarketItem* item) {
  std::memset(static_cast<void*>(static_cast<MarketItemNumbers*>(item)), 0xFF, sizeof(MarketItemNumbers));
}

// The trading product's symbol record of a code, found by its source text.
bool FindSymbol(int codeId, VRM2_DATA_SYMBOL* symbol) {
  // Works on a copy of the product. On false *symbol is not written, so callers may read it after
  // true alone.
  ProductSnapshot product;
  if (!GetTradeDataReader().CopyProductBySource(UnpackCode3(DWORD(codeId)), &product) || !product.hasSymbol) return false;
  *symbol = product.symbol;
  return true;
}

// Rounds a price to the product's digits; the no-value pattern stays as it is.
void RoundPrice(float& v, int digits) {
  if (!std::isnan(v)) v = float(RoundToDigits(double(v), digits));
}

// The reference price of the change: the previous close, else the open.
float ReferencePrice(float prevClose, float open) { return IsNearZero(prevClose) ? open : prevClose; }

const char16_t* const kStatusHeld = u"CDMPX";  // kind-1 statuses that keep the stored quote
bool IsHeldStatus(BYTE status) { return status != 0 && std::u16string_view(kStatusHeld).find(char16_t(status)) != std::u16string_view::npos; }

// The status travels in the lowest byte of a float field, so the bits are read, not the value: the
// bits 0x00000043 give 0x43, the letter C, one of the held ones.
BYTE LowByte(float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  return BYTE(bits & 0xFF);
}

// --- row order

int Directed(int c, bool ascending) { return ascending ? c : -c; }

// Numbers: no value after every number in both orders, equal among themselves.
int CompareNumbers(double x, double y, bool ascending) {
  // NaN has to be settled before the comparisons below: it is neither smaller nor greater than a
  // number, and the sort needs a consistent order. Its result skips Directed, which keeps missing
  // values last both ways.
  const bool nx = std::isnan(x), ny = std::isnan(y);
  if (nx || ny) return nx == ny ? 0 : (nx ? 1 : -1);
  if (x == y) return 0;
  return Directed(x < y ? -1 : 1, ascending);
}

int CompareTexts(const CString& a, const CString& b) { return a.Str() < b.Str() ? -1 : (b.Str() < a.Str() ? 1 : 0); }

BYTE MarketDataKindOf(const MarketItem& item) { return item.typeKey[2]; }

// The value a kind-only key compares: both of kind N compare values; a single one of kind N comes
// second with order 1 and first otherwise.
int CompareKindOnly(const MarketItem& a, const MarketItem& b, BYTE kind, float va, float vb, bool ascending) {
  const bool ka = MarketDataKindOf(a) == kind, kb = MarketDataKindOf(b) == kind;
  if (ka && kb) return CompareNumbers(va, vb, ascending);
  if (ka != kb) return Directed(ka ? 1 : -1, ascending);
  // Two rows of other kinds tie whatever they hold, so their order among themselves is left open.
  return 0;
}

// Reads the field where CopyIntoItem left the ratio for the row's kind, so the two switches must
// change together. Kinds not listed compare as 0.
float ChangeRatio(const MarketItem& i) {
  switch (MarketDataKindOf(i)) {
    case 1: return i.extra4;
    case 2: return i.derived1;
    case 4: case 8: return i.extra1;
    default: return 0;
  }
}

// The counterpart of ChangeRatio for the amplitude, tied to the same switch in CopyIntoItem.
float Amplitude(const MarketItem& i) {
  switch (MarketDataKindOf(i)) {
    case 1: return i.extra5;
    case 2: return i.derived2;
    case 4: case 8: return i.extra2;
    default: return 0;
  }
}

// Sort key 21: the spread in points, rounded to 4 decimals.
double SpreadPoints(const MarketItem& i) {
  // A missing side gives NaN, which CompareSpreads passes on to CompareNumbers, so the row goes to
  // the end. With 4 reduced digits, prices of 1.2345 and 1.2343 give 2 points.
  if (std::isnan(i.buyPrice) || std::isnan(i.sellPrice)) return NAN;
  const double points = (double(i.buyPrice) - double(i.sellPrice)) * PowInt(10.0, GetReducedDigits(i.codeId));
  return RoundFloat(4, float(points));
}

int CompareSpreads(double a, double b, bool ascending) {
  // The tolerance is a tenth of the 0.0001 step SpreadPoints rounds to: it absorbs floating-point
  // noise without merging neighbouring steps.
  if (!std::isnan(a) && !std::isnan(b) && std::fabs(a - b) <= 1e-5) return 0;
  return CompareNumbers(a, b, ascending);
}

// The key's comparison without the precedence rule; key 21 takes its values from `spreads`
// (one per row) when given.
int CompareByKey(const MarketItem& a, const MarketItem& b, WORD key, bool asc) {
  switch (key) {
    case 0: {
      // Shorter codes come first and text decides among equal lengths, which puts numeric codes in
      // number order: 700 before 1000, where plain text order would reverse them.
      const int byLength = a.code.GetLength() - b.code.GetLength();
      return Directed(byLength != 0 ? (byLength < 0 ? -1 : 1) : CompareTexts(a.code, b.code), asc);
    }
    case 1: return CompareNumbers(a.last, b.last, asc);
    case 2: return CompareNumbers(a.buyPrice, b.buyPrice, asc);
    case 3: return CompareNumbers(a.sellPrice, b.sellPrice, asc);
    case 4: return CompareNumbers(a.change, b.change, asc);
    case 5: return a.time == b.time ? 0 : Directed(a.time < b.time ? -1 : 1, asc);
    case 6: return CompareNumbers(a.curVolume, b.curVolume, asc);
    case 7: return CompareNumbers(a.volume, b.volume, asc);
    case 8: return Directed(CompareTexts(a.name, b.name), asc);
    case 9: return CompareNumbers(a.open, b.open, asc);
    case 10: return CompareNumbers(a.high, b.high, asc);
    case 11: return CompareNumbers(a.low, b.low, asc);
    case 12: return CompareNumbers(a.prevClose, b.prevClose, asc);
    case 13: return CompareKindOnly(a, b, 1, a.amount, b.amount, asc);
    case 14: return CompareNumbers(ChangeRatio(a), ChangeRatio(b), asc);
    case 15: return CompareNumbers(a.finance.values[1], b.finance.values[1], asc);
    case 16: return CompareNumbers(a.finance.values[0], b.finance.values[0], asc);
    case 17: return CompareNumbers(Amplitude(a), Amplitude(b), asc);
    case 18: return CompareNumbers(a.valueB, b.valueB, asc);
    case 19: return CompareNumbers(a.valueA, b.valueA, asc);
    case 21: return CompareSpreads(SpreadPoints(a), SpreadPoints(b), asc);
    // Runs against the other keys: order 1 puts the greater row number first.
    case 26: return a.row == b.row ? 0 : Directed(a.row > b.row ? -1 : 1, asc);
    // From here the high byte of the key is the product kind it compares: 276 is 0x114 for kind 1,
    // 532 is 0x214 for kind 2.
    case 276: return CompareKindOnly(a, b, 1, a.extra3, b.extra3, asc);
    case 277: return CompareKindOnly(a, b, 1, a.finance.values[4], b.finance.values[4], asc);
    case 278: return CompareKindOnly(a, b, 1, a.finance.values[5], b.finance.values[5], asc);
    case 279: return CompareKindOnly(a, b, 1, a.extra2, b.extra2, asc);
    case 280: case 281: return CompareKindOnly(a, b, 1, a.finance.values[2], b.finance.values[2], asc);
    case 532: return CompareKindOnly(a, b, 2, a.extra1, b.extra1, asc);
    case 533: return CompareKindOnly(a, b, 2, a.extra3, b.extra3, asc);
    // An unknown key makes the rows tie, leaving precedence as the sole criterion.
    default: return 0;
  }
}

// Not passed through Directed, so flagged rows stay on top in both sort orders.
int ComparePrecedence(const MarketItem& a, const MarketItem& b) {
  const bool pa = a.precedence != 0, pb = b.precedence != 0;
  return pa == pb ? 0 : (pa ? -1 : 1);
}

// The English name of an index row, or its code text when the dictionary does not know it.
CString IndexDisplayName(const MarketItem& item) {
  CodeDictItem entry;
  return CData::GetInstance()->GetDict()->GetOneDict(item.codeId, &entry) ? entry.strNameEn : item.code;
}

int IndexRegionRank(CString text) {
  text.MakeUpper();
  int rank = 10;
  const struct {
    const char16_t* prefix;
    int rank;
  } prefixes[] = {{u"HK", 6}, {u"CHINA", 5}, {u"JPN", 4}, {u"DJ", 3}, {u"SP", 2}, {u"TECH", 1}};
  // The first matching prefix wins; a text without a match keeps 10, the highest plain rank.
  for (const auto& p : prefixes) {
    if (text.Str().starts_with(p.prefix)) {
      rank = p.rank;
      break;
    }
  }
  // The added 100 marks names with parentheses. Plain ranks stay at 10 or below, so
  // CompareIndexTexts can split the two groups by testing for 100: a HK name gets 6, or 106 with
  // parentheses.
  if (text.Find(u'(') >= 0 && text.Find(u')') >= 0) rank += 100;
  return rank;
}

// Sorts the rows by precomputed keys so that expensive keys are taken once per row.
template <class Compare>
void SortRows(MarketItem* items, int n, Compare compare) {
  // Also stops a negative n before it is converted to an unsigned size.
  if (n < 2) return;
  std::vector<int> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0);
  // Sorts index numbers and leaves the items in place, so keys computed per original position stay
  // valid until the order is final; only then are the items moved.
  std::sort(order.begin(), order.end(), [&](int x, int y) { return compare(x, y) < 0; });
  std::vector<MarketItem> sorted;
  sorted.reserve(std::size_t(n));
  for (int i : order) sorted.push_back(std::move(items[i]));
  std::move(sorted.begin(), sorted.end(), items);
}

void SortByKey(MarketItem* items, int n, std::uint32_t sortValue) {
  // The low word is the key and the high word the order, where 1 means ascending and other values
  // descending: 0x10015 is key 21 ascending.
  const WORD key = WORD(sortValue & 0xFFFF);
  const bool asc = (sortValue >> 16) == 1;
  if (key == 21) {
    // The digits lookup behind a spread is done once per row here instead of in each comparison.
    std::vector<double> spreads(std::size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) spreads[std::size_t(i)] = SpreadPoints(items[i]);
    SortRows(items, n, [&](int x, int y) {
      const int p = ComparePrecedence(items[x], items[y]);
      return p != 0 ? p : CompareSpreads(spreads[std::size_t(x)], spreads[std::size_t(y)], asc);
    });
    return;
  }
  SortRows(items, n, [&](int x, int y) { return CompareMarketItems(items[x], items[y], sortValue); });
}

// The text an index row sorts by: the quote code of its English name for 0x80304, the name for 0x80305.
CString IndexSortText(const MarketItem& item, DWORD categoryKey) {
  CString text = IndexDisplayName(item);
  // The source is passed as a separate copy, so the call does not read the string it is writing.
  if (categoryKey == 0x80304) ConvertFuturesCode(&text, CString(text));
  return text;
}

int CompareIndexTexts(const CString& a, const CString& b, DWORD categoryKey) {
  if (categoryKey == 0x80304) {
    // Texts of up to five characters before longer ones, then by text (a total order, so the sort
    // never reads outside the page).
    const int ga = a.GetLength() > 5, gb = b.GetLength() > 5;
    return ga != gb ? ga - gb : CompareTexts(a, b);
  }
  if (categoryKey == 0x80305) {
    // Names without parentheses come first, and within a group the higher rank leads: an unmatched
    // name (10), then HK (6), then DJ (3), and after these a HK name with parentheses (106).
    const int ra = IndexRegionRank(a), rb = IndexRegionRank(b);
    const int sa = ra >= 100, sb = rb >= 100;
    if (sa != sb) return sa - sb;
    return ra == rb ? 0 : (ra > rb ? -1 : 1);
  }
  return 0;
}

void SortIndexRows(MarketItem* items, int n, DWORD categoryKey) {
  std::vector<CString> texts(std::size_t(std::max(n, 0)));
  // Each text costs a dictionary lookup, so it is fetched once per row before sorting.
  for (int i = 0; i < n; ++i) texts[std::size_t(i)] = IndexSortText(items[i], categoryKey);
  SortRows(items, n, [&](int x, int y) { return CompareIndexTexts(texts[std::size_t(x)], texts[std::size_t(y)], categoryKey); });
}

}  // namespace

int CompareMarketItems(const MarketItem& a, const MarketItem& b, std::uint32_t sortValue) {
  const int p = ComparePrecedence(a, b);
  if (p != 0) return p;
  return CompareByKey(a, b, WORD(sortValue & 0xFFFF), (sortValue >> 16) == 1);
}

int CompareIndexRows(const MarketItem& a, const MarketItem& b) {
  // The category comes from the first row alone, so both rows must belong to the same one. The
  // texts are looked up on each call; sorting a page goes through SortIndexRows instead.
  const DWORD key = MarketDataTypeKeyOf(a.typeKey);
  return CompareIndexTexts(IndexSortText(a, key), IndexSortText(b, key), key);
}

void MarketItemPage::Clear() {
  // Strings of an earlier fill stay in the items, so readers must check valid before using name or
  // code.
  for (MarketItem& item : items) {
    static_cast<MarketItemNumbers&>(item) = MarketItemNumbers{};
    item.codeId = 0;
    item.valid = 0;
  }
  count = 0;
}

CMarketData::CMarketData() : working_(kWorkingItems) {}

CMarketData::~CMarketData() = default;

// --- reads

bool CMarketData::GetOneMarket(int codeId, MarketItem* out, RequestSlot* slot, bool subscribe) {
  if (!out) return false;
  // Done before the lookups so that a failed read cannot show the numbers of an earlier one. A
  // known code without a stored quote still gets its texts and valid 1 although the result is
  // false, so callers have to look at the return value.
  FillNoValue(out);
  CodeDictItem entry;
  if (!CData::GetInstance()->GetDict()->GetOneDict(codeId, &entry)) return false;
  const DWORD typeKey = MarketDataTypeKeyOf(entry.byType);
  // Happens before the quote is looked up: a code with nothing stored is requested too.
  if (subscribe && slot) {
    CDataInterface* di = CDataInterface::GetInstance();
    di->CancelMarketRequest(slot->activeId, typeKey, codeId);
    ZiXuanEntry code{codeId, int(typeKey)};
    ZiXuanRequest request{slot->nextId, 1, &code};
    di->RequestZiXuan(&request);
  }
  out->code = entry.strCode;
  out->name = entry.strName;
  std::copy(std::begin(entry.byType), std::end(entry.byType), out->typeKey);
  out->zero = 0;
  out->valid = 1;
  out->codeId = codeId;
  out->filled = 0;

  // RequestCategoryMarkets calls in with lock1_ already held, so the lock must allow re-entry.
  CScopedLock guard(lock1_);
  auto it = quotes_.find(std::uint32_t(codeId));
  if (it == quotes_.end()) {
    WriteLog(5, u"GetOneMarket: id=%d, marketmap not FOUND. size=%d", codeId, int(quotes_.size()));
    return false;
  }
  CopyIntoItem(*it->second, out);
  return true;
}

// Expects codeId and typeKey to be set in the item and lock1_ to be held, since `stored` refers to
// a map element. The computed values go into the item; the stored quote keeps its raw fields.
void CMarketData::CopyIntoItem(const StoredQuote& stored, MarketItem* out) const {
  CopyQuoteFields(static_cast<MarketItemNumbers*>(out), &stored);
  out->finance = stored.finance;

  VRM2_DATA_SYMBOL symbol;
  // Rounded before the change and ratios are taken, so that these agree with the prices on
  // display.
  if (FindSymbol(out->codeId, &symbol)) {
    for (float* price : {&out->last, &out->buyPrice, &out->sellPrice, &out->high, &out->low, &out->prevClose, &out->open})
      RoundPrice(*price, symbol.Digits);
  }

  // With a previous close of 100, last 102, high 103 and low 99, the change is 2, the ratio 0.02
  // and the amplitude 0.04. A missing previous close does not fall back to the open: NaN is not
  // near zero, so haveD becomes false.
  const float d = ReferencePrice(out->prevClose, out->open);
  const bool haveD = IsUsable(d);
  out->change = haveD ? out->last - d : 0;
  const float ratio = haveD ? (out->last - d) / d : NoValueFloat;
  const bool haveHigh = IsUsable(out->high);
  const float amplitude = haveD && haveHigh ? (out->high - out->low) / d : NoValueFloat;
  const bool haveVolume = IsUsable(out->volume);
  switch (out->typeKey[2]) {
    case 1:
      out->extra4 = ratio;
      out->extra5 = amplitude;
      // Cleared first, so an unusable divisor below shows 0 instead of the raw field. A volume of
      // 5000 with a divisor of 1000000 gives 0.5 in extra3.
      out->extra3 = 0;
      out->finance.values[5] = 0;
      // Average price; without a usable volume derived1 stays as the caller prepared it.
      if (haveVolume) out->derived1 = out->amount / out->volume;
      if (out->finance.turnoverDivisor != 0 && !std::isnan(out->finance.turnoverDivisor))
        out->extra3 = float(double(out->volume) / out->finance.turnoverDivisor * 100);
      if (IsUsable(out->finance.peDivisor)) out->finance.values[5] = out->last / out->finance.peDivisor;
      break;
    case 2:
      out->derived1 = ratio;
      out->derived2 = amplitude;
      if (haveVolume) out->derived3 = out->amount / out->volume;
      break;
    case 3:
      out->extra4 = ratio;
      out->extra5 = amplitude;
      if (haveVolume) out->derived1 = out->amount / out->volume;
      break;
    case 4:
    case 8:
      // These kinds show 0, not a missing value, when there is no usable reference price.
      out->extra1 = haveD ? ratio : 0;
      out->extra2 = haveD ? (out->high - out->low) / d : 0;
      break;
    default:
      break;
  }
}

void CMarketData::RequestCategoryMarkets(DWORD typeKey, WORD sortKey, WORD order, WORD count, MarketItemPage* out,
                                         RequestSlot* slot, bool subscribe) {
  // Keeps the loop below within the page's item array.
  count = std::min<WORD>(count, MarketItemPage::kCapacity);
  // Key 21 is computed on this side: the page is looked up and requested under key 0, then sorted
  // by spread after it is filled, so the order covers just the rows of this page.
  const bool localSpreadSort = sortKey == 21;
  if (localSpreadSort) sortKey = 0;  // the library knows the page by key 0
  if (out) out->Clear();
  CData* hub = CData::GetInstance();
  const int total = hub->GetFenLei()->GetCount(typeKey);
  CodeSet positions;
  bool known = false;
  {
    CScopedLock guard(lock1_);
    auto byType = rows_.find(typeKey);
    const Rows* rows = nullptr;
    if (byType != rows_.end()) {
      auto bySort = byType->second.find(sortKey);
      if (bySort != byType->second.end()) rows = &bySort->second;
    }
    known = rows != nullptr;
    if (known && out) {
      const bool haveSet = hub->HasCodeSet(typeKey);
      if (haveSet) {
        for (const auto& [position, code] : *rows) {
          // Mirroring against a total that is too small can give a negative position, which would
          // turn into a huge number as unsigned.
          if (position >= 0) positions[std::uint32_t(code)] = std::uint32_t(position);
        }
      }
      for (int i = 0; i < count; ++i) {
        MarketItem& item = out->items[i];
        item.valid = 0;
        item.row = i + 1;
        // The map holds ascending positions, so order 2 reads it from the end: with a total of
        // 500, row 0 takes position 499 and row 1 takes 498. SaveMarketPage mirrors the same way
        // when storing.
        const int position = order == 2 ? total - i - 1 : i;
        auto at = rows->find(position);
        // A position not delivered yet leaves a cleared row with valid 0.
        if (at == rows->end()) continue;
        item.codeId = at->second;
        if (GetOneMarket(at->second, &item, slot, false) && haveSet) positions[std::uint32_t(at->second)] = std::uint32_t(i + 1);
      }
      // Only the filled rows are sorted; cleared rows past them stay where they are.
      const int n = std::min<int>(count, total);
      // The literal 21 is needed because sortKey was set to 0 above.
      if (localSpreadSort) SortByKey(out->items, n, std::uint32_t(order) << 16 | 21);
      // These two categories end up in name order whatever sort key was asked for.
      if (typeKey == 0x80304 || typeKey == 0x80305) SortIndexRows(out->items, n, typeKey);
    }
  }
  if (!positions.empty()) hub->SetCodeSetValues(typeKey, positions);
  // A count of 0 says that no row order is stored yet. Otherwise it is the requested count, gaps
  // included, so readers still check valid.
  if (out) out->count = known ? count : 0;
  if (subscribe) RequestMarketData(typeKey, sortKey, order, count, slot);
}

void CMarketData::RequestMarketData(DWORD typeKey, WORD sortKey, WORD order, WORD count, RequestSlot* slot) {
  if (!slot) return;
  CDataInterface* di = CDataInterface::GetInstance();
  // The old request is dropped even when the library turns out not to be bound and no new one
  // follows.
  if (slot->activeId != 0) di->CancelMarketRequest(slot->activeId, slot->cancelWord, 0);
  if (!di->IsQuoteLibraryBound()) return;
  WriteLog(4, u"REQ Market, ID:%d, Bourse:%d, Seq:%d, Order:%d, Pos:%d, Num:%d", slot->nextId, typeKey, sortKey,
           order, 0, count);
  MarketPageRequest request{slot->nextId, typeKey, sortKey, order, 0, count};
  di->RequestMarket(&request);
}

void CMarketData::GetBlockMarkets(const CString& block, DWORD typeKey, WORD sortKey, WORD order, WORD firstRow,
                                  MarketItemPage* out, RequestSlot* slot, bool subscribe) {
  if (!out) return;
  out->Clear();
  // Goes on only when the low byte or the kind byte is 0xFF; a concrete key such as 0x80304
  // returns the empty page.
  if ((typeKey & 0xFF) != 0xFF && ((typeKey >> 16) & 0xFF) != 0xFF) return;
  CData* hub = CData::GetInstance();
  std::vector<int> codes;
  {
    CZiXuan* watch = hub->GetZiXuan();
    // The codes are copied out and this lock released before GetOneMarket takes lock1_, so the two
    // are not held together here.
    CScopedLock guard(watch->GetLock());
    const int count = watch->GetCodeCount(block);
    for (int j = 0; j < count; ++j) codes.push_back(watch->GetCodeAt(block, j));
  }
  const int e = int(codes.size());
  // working_ is reused between calls and not locked here, so calls must not overlap. It grows but
  // does not shrink; entries past e are leftovers and are not read.
  if (std::size_t(e) > working_.size()) working_.assign(std::size_t(e), MarketItem{});

  CodeSet allCodes;
  std::vector<ZiXuanEntry> entries;
  for (int j = 0; j < e; ++j) {
    MarketItem& item = working_[std::size_t(j)];
    // The slot still holds a row of an earlier call; a code of 0 leaves it invalid and it is
    // skipped when copying.
    item.valid = 0;
    const int code = codes[std::size_t(j)];
    if (code == 0) continue;
    item.codeId = code;
    // The position in the watch list, which sort key 26 compares; the copy handed out gets its
    // display number instead.
    item.row = j;
    const bool filled = GetOneMarket(code, &item, slot, false);
    // Overrides the valid flag that GetOneMarket also sets for a code without a quote, so such
    // rows are left out of the page.
    item.valid = filled ? 1 : 0;
    if (filled) allCodes[std::uint32_t(code)] = std::uint32_t(j + 1);
    CodeDictItem entry;
    const DWORD key = hub->GetDict()->GetOneDict(code, &entry) ? MarketDataTypeKeyOf(entry.byType) : 0;
    // Codes without a quote are included as well, since the subscription is what brings one.
    entries.push_back({code, int(key)});
  }
  if (!allCodes.empty()) hub->SetCodeSetValues(CData::kAllCodesKey, allCodes);
  if (subscribe && slot) {
    CDataInterface* di = CDataInterface::GetInstance();
    di->CancelMarketRequest(slot->activeId, 0, 0);
    if (!entries.empty()) {
      // The count field is a WORD, hence the cap.
      ZiXuanRequest request{slot->nextId, WORD(std::min<std::size_t>(entries.size(), 0xFFFF)), entries.data()};
      di->RequestZiXuan(&request);
    }
  }
  // The whole block is sorted before the page is cut, so firstRow counts positions in the sorted
  // list.
  SortByKey(working_.data(), e, std::uint32_t(order) << 16 | sortKey);

  int copied = 0;
  for (int j = firstRow; j < e && copied < kBlockRows; ++j) {
    const MarketItem& item = working_[std::size_t(j)];
    if (!item.valid) continue;
    MarketItem& row = out->items[copied];
    static_cast<MarketItemNumbers&>(row) = item;
    std::copy(std::begin(item.typeKey), std::end(item.typeKey), row.typeKey);
    row.zero = item.zero;
    row.codeId = item.codeId;
    row.name = item.name;
    row.code = item.code;
    row.valid = item.valid;
    // Numbered by rows copied, not by j, so skipped rows leave no gaps: from firstRow 100 the
    // first copied row is 101.
    row.row = firstRow + 1 + copied;
    ++copied;
  }
  out->count = copied;
}

bool CMarketData::CancelCodeRequest(int codeId) {
  CodeDictItem entry;
  if (!CData::GetInstance()->GetDict()->GetOneDict(codeId, &entry)) return false;
  // The code itself stands where SaveOneMarket passes a request id.
  CancelRecord record{MarketDataTypeKeyOf(entry.byType), codeId, codeId};
  CDataInterface::GetInstance()->CancelRequest(&record);
  return true;
}

// --- feeds

bool CMarketData::AddOneMarket(int codeId, const MarketQuoteRecord* quote) {
  if (!quote) return false;
  CScopedLock guard(lock1_);
  // Keeps an existing entry as it is; replacing and merging belong to SaveOneMarket.
  if (quotes_.count(std::uint32_t(codeId))) return false;
  std::unique_ptr<StoredQuote> stored = NewStoredQuote();
  CopyQuoteFields(stored.get(), quote);
  // Lies outside the copied quote bytes. The finance block stays at no value until SaveFinance
  // fills it.
  stored->tail = quote->tail;
  WriteLog(4, u"AddOneMarket: nid=%d", codeId);
  quotes_.emplace(std::uint32_t(codeId), std::move(stored));
  return true;
}

// Mode 2 is a live push, merged field by field and forwarded to the other stores; other modes
// replace the quote fields and stop there. False for a null record, for a code the dictionary does
// not know and for a push without a stored quote.
bool CMarketData::SaveOneMarket(int codeId, const MarketQuoteRecord* record, int mode) {
  if (!record) return false;
  MarketQuoteRecord q = *record;  // the library's record is only lent
  if (q.time == 0) {
    q.time = 0xFFFFFFFF;
    WriteLog(2, u"CMarketData::SaveOneMarket(), Market time is illegal!");
  }
  CData* hub = CData::GetInstance();
  CodeDictItem entry;
  if (!hub->GetDict()->GetOneDict(codeId, &entry)) return false;
  const BYTE kind = BYTE(q.typeKey >> 16);
  // The field that carries the status depends on the kind; the others have none and get 0.
  const BYTE status = kind == 1 ? LowByte(q.extra4) : kind == 2 ? BYTE(q.kind2Status & 0xFF) : kind == 3 ? LowByte(q.extra5) : 0;

  // The trading product's spread moves the two prices the client trades at.
  bool adjusted = false;
  VRM2_DATA_SYMBOL symbol;
  if (FindSymbol(codeId, &symbol)) {
    // With 5 digits, spread 20 and spread2 5, the scale is 100000: the sell price drops by 0.00005
    // and the buy price rises by 0.00015, widening the gap by the full 20 points.
    const double scale = PowInt(10.0, symbol.Digits);
    if (!std::isnan(q.sellPrice)) q.sellPrice = float(q.sellPrice - symbol.spread2 / scale);
    if (!std::isnan(q.buyPrice)) q.buyPrice = float(q.buyPrice + (symbol.spread - symbol.spread2) / scale);
    adjusted = true;
  }

  const bool push = mode == 2;
  const bool held = kind == 1 && IsHeldStatus(status);
  float oldLast = 0;
  bool dayChanged = false;
  DWORD oldTime = 0, oldDay = 0, newDay = 0;
  {
    CScopedLock guard(lock1_);
    auto it = quotes_.find(std::uint32_t(codeId));
    if (it == quotes_.end()) {
      // A push carries changes, so without a full quote to merge into it is dropped before it
      // reaches the other stores.
      if (push) return false;
      AddOneMarket(codeId, &q);
      return true;
    }
    StoredQuote& s = *it->second;
    if (!push) {
      // Without a trading product the two stored prices are kept and the delivered ones ignored.
      if (!adjusted) {
        q.buyPrice = s.buyPrice;
        q.sellPrice = s.sellPrice;
      }
      CopyQuoteFields(&s, &q);
      return true;
    }
    // Taken before the merge overwrites them: the old price serves held quotes and the first-price
    // test, the old time the day comparison.
    oldLast = s.last;
    oldTime = s.time;
    // A held status leaves the stored quote untouched.
    if (!held) {
      s.curVolume = q.curVolume;
      s.amount = q.amount;
      s.time = q.time;
      s.volume = q.volume;
      // A value still at zero counts as not set and takes the first price; without that test the
      // low would stay at 0 for good.
      if (IsZero4(s.open)) s.open = q.last;
      if (q.last > s.high) s.high = q.last;
      if (IsZero4(s.low) || s.low > q.last) s.low = q.last;
      // Other kinds keep the last price and change that a full quote or SaveNominalPrice stored.
      if (kind == 4 || kind == 8) {
        s.last = q.last;
        if (adjusted) {
          s.buyPrice = q.buyPrice;
          s.sellPrice = q.sellPrice;
        }
        const float d = ReferencePrice(s.prevClose, s.open);
        s.change = IsUsable(d) ? s.last - d : 0;
      }
      if (q.buyPrice > s.extra1) s.extra1 = q.buyPrice;
      if (IsNearZero(s.extra2) || s.extra2 > q.buyPrice) s.extra2 = q.buyPrice;
      if (q.sellPrice > s.extra3) s.extra3 = q.sellPrice;
      if (IsNearZero(s.extra4) || s.extra4 > q.sellPrice) s.extra4 = q.sellPrice;
      std::memcpy(&s.extra4, &q.extra4, 3);  // the status letters
      if (kind == 4 || kind == 8) {
        oldDay = TradingDayStart(oldTime, q.typeKey);
        newDay = TradingDayStart(q.time, q.typeKey);
        dayChanged = oldDay != newDay;
      }
    }
  }
  if (!push) return true;
  // Runs after lock1_ is released and before the tick is passed on, so the clearing precedes the
  // new day's first tick.
  if (dayChanged) {
    WriteLog(1, u"Clear forex local data. oldtime=%lld,newtime=%lld,oldday=%lld,newday=%lld", (long long)oldTime,
             (long long)q.time, (long long)oldDay, (long long)newDay);
    hub->ClearMarketKind(8);
  }

  // Gets the delivered price even for a held quote; the old price is put in afterwards, for the
  // chart stores alone.
  hub->GetDetailData()->AddLiveTick(codeId, &q);
  if (held) {
    // The bars then take the old price as their close while the quote's volume is still added to
    // them.
    q.last = oldLast;
    hub->GetUptrendData()->UpdateLiveUptrend(codeId, &q);
    // A kind 2 or 3 quote with a status other than 0 or 1, handled next, goes to the bars alone.
    hub->GetKLineData()->UpdateLiveBars(codeId, &q);
  } else if ((kind == 2 || kind == 3) && status != 0 && status != 1) {
    q.last = oldLast;
    hub->GetKLineData()->UpdateLiveBars(codeId, &q);
  } else {
    hub->GetUptrendData()->UpdateLiveUptrend(codeId, &q);
    hub->GetKLineData()->UpdateLiveBars(codeId, &q);
  }

  std::uint32_t statusWord;
  std::memcpy(&statusWord, &q.extra4, 4);
  // Quotes whose last was set back to oldLast cannot pass the first test. The second compares the
  // whole 32-bit word, not just its low byte.
  const bool firstPrice = (IsZero4(oldLast) && !IsZero4(q.last)) || (kind == 1 && statusWord == 85);
  if (firstPrice) {
    if (!hub->GetDict()->GetOneDict(codeId, &entry)) return false;
    const DWORD typeKey = MarketDataTypeKeyOf(entry.byType);
    const int id = NextMarketRequestId();
    CDataInterface* di = CDataInterface::GetInstance();
    ZiXuanEntry code{codeId, int(typeKey)};
    ZiXuanRequest request{id, 1, &code};
    di->RequestZiXuan(&request);
    // Cancelled right after the request under the same fresh id, so no subscription is left open
    // for it.
    CancelRecord cancel{typeKey, codeId, id};
    di->CancelRequest(&cancel);
  }
  MarkChanged(codeId);
  return true;
}

void CMarketData::SaveMarketPage(const MarketPage* page, bool notify) {
  // An empty page is accepted without a row array; a count without rows is not.
  if (!page || (page->count > 0 && !page->rows)) return;
  CData* hub = CData::GetInstance();
  const int total = hub->GetFenLei()->GetCount(page->typeKey);
  CodeSet positions;
  {
    CScopedLock guard(lock1_);
    Rows& rows = rows_[page->typeKey][page->sortKey];
    for (int i = 0; i < page->count; ++i) {
      // Descending pages are stored at mirrored ascending positions, so one map serves both
      // orders: with a total of 500, the first row of an order 2 page goes to 499.
      const int position = page->order == 2 ? total - (page->firstRow + i) - 1 : page->firstRow + i;
      rows[position] = page->rows[i].codeId;
    }
    // Covers the rows of earlier pages as well, not just those of this one.
    for (const auto& [position, code] : rows) {
      if (position >= 0) positions[std::uint32_t(code)] = std::uint32_t(position);
    }
  }
  hub->FillCodeSetIfEmpty(page->typeKey, positions);
  // Outside the lock, since SaveOneMarket locks for itself; mode 1 stores full quotes without
  // forwarding ticks.
  for (int i = 0; i < page->count; ++i) SaveOneMarket(page->rows[i].codeId, &page->rows[i], 1);
  MarkChanged(page->count > 0 ? page->rows[page->count - 1].codeId : 0);
  if (notify) {
    // A single row is announced by its code, other pages by their type key.
    NotifyAll(kKindQuoteStored, page->count == 1 ? LPARAM(page->rows[0].codeId) : LPARAM(page->typeKey));
    NotifyAll(kKindRedrawAll, -1);
  }
}

void CMarketData::SaveSnapshot(int codeId, const MarketQuoteRecord* quote) {
  if (!quote) return;
  {
    CScopedLock guard(lock1_);
    CopyQuoteFields(&snapshot_, quote);
    snapshotCode_ = codeId;
  }
  // Posted after the lock is released.
  NotifyAll(kKindSnapshotStored, codeId);
}

void CMarketData::SaveFinance(const FinanceMessage* message) {
  if (!message || (message->count > 0 && !message->entries)) return;
  CScopedLock guard(lock1_);
  for (WORD i = 0; i < message->count; ++i) {
    const FinanceEntry& e = message->entries[i];
    auto it = quotes_.find(std::uint32_t(e.codeId));
    // Finance data may come before the quote. The new entry holds it with the other fields at no
    // value, and a later full quote overwrites just the quote bytes.
    if (it == quotes_.end()) it = quotes_.emplace(std::uint32_t(e.codeId), NewStoredQuote()).first;
    it->second->finance = e.block;
  }
}

void CMarketData::SaveNominalPrice(int codeId, const PriceNotifyRecord* price) {
  if (!price) return;
  CScopedLock guard(lock1_);
  auto it = quotes_.find(std::uint32_t(codeId));
  // A price for a code without a stored quote is dropped, here and in the two methods below.
  if (it == quotes_.end()) return;
  it->second->last = price->value1;
  it->second->change = price->value1 - it->second->prevClose;
  // Takes lock2_ while lock1_ is held; code holding lock2_ must therefore not ask for lock1_.
  MarkChanged(codeId);
}

void CMarketData::SaveFairPrice(int codeId, const PriceNotifyRecord* price) {
  if (!price) return;
  CScopedLock guard(lock1_);
  auto it = quotes_.find(std::uint32_t(codeId));
  if (it == quotes_.end()) return;
  it->second->extra2 = price->value1;
  it->second->extra5 = price->value2;
  MarkChanged(codeId);
}

void CMarketData::SaveJiesuanPrice(int codeId, const PriceNotifyRecord* price) {
  if (!price) return;
  CScopedLock guard(lock1_);
  auto it = quotes_.find(std::uint32_t(codeId));
  if (it == quotes_.end()) return;
  it->second->extra1 = price->value1;
  MarkChanged(codeId);
}

// --- change batches

void CMarketData::MarkChanged(int codeId) {
  CScopedLock guard(lock2_);
  // Repeated changes of a code before the next flush collapse into one flag.
  changed_[codeId] = 1;
}

void CMarketData::FlushChanged() {
  std::vector<int> codes;
  {
    CScopedLock guard(lock2_);
    for (auto& [code, flag] : changed_) {
      if (flag) codes.push_back(code);
      // The flag is reset and the entry kept, so a code that changes again reuses it.
      flag = 0;
    }
  }
  // Notified from the copied list with lock2_ released, so MarkChanged is not blocked meanwhile.
  for (int code : codes) {
    NotifyAll(kKindQuoteChanged, code);
    NotifyAll(kKindTickAppended, code);
  }
}

void CMarketData::NotifyCleared() { NotifyAll(kKindMarketCleared, 0); }

// Empties quotes and row orders and writes nothing out; the snapshot and the change flags stay.
void CMarketData::Save() {
  CScopedLock guard(lock1_);
  quotes_.clear();
  rows_.clear();
}

// --- copies

bool CMarketData::CopyStoredQuote(int codeId, StoredQuote* out) const {
  CScopedLock guard(lock1_);
  auto it = quotes_.find(std::uint32_t(codeId));
  if (it == quotes_.end()) return false;
  // A null `out` turns the call into a test for existence. The byte copy keeps the no-value
  // pattern intact.
  if (out) std::memcpy(static_cast<void*>(out), it->second.get(), sizeof(StoredQuote));
  return true;
}

StoredQuote CMarketData::CopySnapshot(int* codeId) const {
  CScopedLock guard(lock1_);
  // Read under the same lock as the quote, so code and numbers belong together.
  if (codeId) *codeId = snapshotCode_;
  StoredQuote copy;
  std::memcpy(static_cast<void*>(&copy), &snapshot_, sizeof(StoredQuote));
  return copy;
}

std::map<int, int> CMarketData::CopyRows(DWORD typeKey, WORD sortKey) const {
  CScopedLock guard(lock1_);
  // Looked up with find, so asking for an unknown category or key adds no empty entry.
  auto byType = rows_.find(typeKey);
  if (byType == rows_.end()) return {};
  auto bySort = byType->second.find(sortKey);
  return bySort == byType->second.end() ? std::map<int, int>{} : bySort->second;
}

std::size_t CMarketData::GetQuoteCount() const {
  CScopedLock guard(lock1_);
  // Includes entries that so far hold finance data alone.
  return quotes_.size();
}
