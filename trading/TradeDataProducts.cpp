// CTradeData's products: the product table over the symbol registry, the name aliases, the
// figures and tradability of a symbol, the mapping between trade symbols and market-data codes,
// product names and the per-product totals.
//
// The model lock guards the maps, the entries and the registry's records; what is read under it
// is copied out, and the dictionary, the clock and the log are called only after it is released
// (the dictionary calls into this store while it holds its own lock).
#include <algorithm>
#include <set>

#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/Log.h"
#include "core/ScopedLock.h"
#include "marketdata/Data.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/CodePage.h"
#include "shell/TradeSymbolMapping.h"
#include "trading/DeferredFree.h"
#include "trading/InterfaceSymbol.h"
#include "trading/ProductHelpers.h"
#include "trading/TradeData.h"
#include "trading/TradeSettingsFiles.h"
#include "trading/TradeStart.h"

namespace {

CString TradeDataProductsWide(const std::string& gbk) { return CString(GbkToWide(gbk)); }

// What the tradability checks read of a symbol.
struct TradeFacts {
  DWORD id = 0;
  BYTE type = 0;
  BYTE enable = 0;
  BYTE tradable = 0;
  __int64 start = 0;
  __int64 end = 0;
};

// The braces fill TradeFacts by position, so a field added to or moved in that struct has to be
// added or moved here in the same place.
TradeFacts FactsOf(const VRM2_DATA_SYMBOL& s) { return {s.id, s.type, s.Enable, s.Tradable, s.starttime, s.endtime}; }

// Steps 3-5 of the tradability check on a known symbol; `closable` also accepts close-only ones.
bool IsTradableNow(const TradeFacts& f, int* state, bool closable) {
  // The trading hours are checked first, so a symbol that is both outside its hours and outside
  // its validity reports 406, not 405.
  if (!IsInTradingTimeSpan(int(f.id))) {
    if (state) *state = 406;
    return false;
  }
  // A tradable byte of 3 passes only for callers that accept close-only symbols; a byte of 1
  // passes for both kinds.
  const bool tradable = f.tradable == 1 || (closable && f.tradable == 3);
  // Only type 2 has a validity window. Both ends belong to it: a time equal to start or end still
  // passes.
  if (f.type == 2) {
    const __int64 now = GetServerTime();
    if (now < f.start || now > f.end) {
      if (state) *state = 405;
      return false;
    }
    // The state gets the raw byte even when the answer is false: an open check on a close-only
    // symbol returns false with state 3.
    if (state) *state = f.tradable;
    // Type 2 needs an enable byte of exactly 1, while the other types below accept any value but
    // 0, so an enable byte of 2 passes there and fails here.
    return f.enable == 1 && tradable;
  }
  if (state) *state = f.tradable;
  return f.enable != 0 && tradable;
}

}  // namespace

// Resolves the name through the alias table and hands the symbol record to `read` while the model
// lock is held. The callback should only copy fields out; the record must not be kept or used
// after the call. False means that no product or no attached symbol was found, and `read` was not
// called.
template <class F>
bool CTradeData::ReadSymbolOfName(const std::string& name, F&& read) const {
  CScopedLock lock(modelLock_);
  auto alias = model_.nameToDisplay.find(name);
  // A missing or empty alias falls back to the name itself. The reference may point into the map,
  // so it is good only while the lock is held.
  const std::string& display = alias == model_.nameToDisplay.end() || alias->second.empty() ? name : alias->second;
  const ProductEntry* product = FindProductByCodeLocked(TradeDataProductsWide(display));
  if (!product || !product->symbol) return false;
  read(*product->symbol);
  return true;
}

// Same contract as ReadSymbolOfName, but the code id is unpacked to the source text that keys
// productsBySource, so no alias is involved.
template <class F>
bool CTradeData::ReadSymbolOfCode(int codeId, F&& read) const {
  CScopedLock lock(modelLock_);
  auto it = model_.productsBySource.find(UnpackCode3(DWORD(codeId)));
  if (it == model_.productsBySource.end() || !it->second->symbol) return false;
  read(*it->second->symbol);
  return true;
}

// --- the product table

int CTradeData::AddProductFromSymbol(const VRM2_DATA_SYMBOL& symbol) {
  const std::string source = WideToGbk(symbol.Source.Str());
  const std::string name = WideToGbk(symbol.Name.Str());
  {
    CScopedLock lock(modelLock_);
    auto it = model_.productsBySource.find(source);
    if (it != model_.productsBySource.end()) {
      // A known source only has its name refreshed; its display name, symbol pointer and default
      // volume stay as they were first set.
      it->second->name = name;
      return 1;
    }
  }
  auto* entry = new ProductEntry;
  entry->name = name;
  entry->source = source;
  entry->displayName = symbol.DipName;
  // The code id is packed from the source, so UnpackCode3 on it leads back to this entry's key in
  // productsBySource.
  entry->codeId = PackCode3(source);
  {
    CScopedLock lock(modelLock_);
    // The entry points at the registry's own record, not at the caller's `symbol`, which need not
    // outlive this call. When the registry has no such id the pointer is null and the default
    // volume keeps its initial value.
    entry->symbol = CInterfaceSymbol::GetInstance()->Find(symbol.id);
    // The first preset lot, at single precision as the order entry shows it.
    if (entry->symbol && !entry->symbol->volumeList.empty()) entry->defaultVolume = double(float(entry->symbol->volumeList[0]));
  }
  // AddProduct takes over the entry and may delete it, so it must not be touched after this call.
  AddProduct(entry);
  return 1;
}

// The vector is a copy but the entries are the store's own: callers must not delete them, and
// DeleteProduct can retire one later.
std::vector<ProductEntry*> CTradeData::GetProducts() const {
  CScopedLock lock(modelLock_);
  std::vector<ProductEntry*> out;
  for (const auto& [source, entry] : model_.productsBySource) out.push_back(entry);
  return out;
}

// The prices and the quoted mark change under one lock, so a reader holding that lock never sees
// half of an update.
void CTradeData::SetProductQuote(ProductEntry* product, double buyPrice, double sellPrice, double last) {
  if (!product) return;
  CScopedLock lock(modelLock_);
  product->buyPrice = buyPrice;
  product->sellPrice = sellPrice;
  product->last = last;
  product->quoted = 1;
}

// Takes ownership of the entry. Neither map replaces an existing key, so an entry whose source is
// taken but whose display name is free ends up in productsByName alone. Code that removes or
// changes entries therefore has to look at both maps.
void CTradeData::AddProduct(ProductEntry* entry) {
  if (!entry) return;
  WriteLog(1, u"AddProduct source=%S", entry->source.c_str());
  bool kept = false;
  {
    CScopedLock lock(modelLock_);
    // `|=` evaluates its right side in any case, so the second map is tried even when the first
    // has taken the entry; `||` would skip it.
    kept |= model_.productsBySource.emplace(entry->source, entry).second;
    kept |= model_.productsByName.emplace(entry->displayName, entry).second;
  }
  if (!kept) delete entry;  // in neither map: nobody else can hold it
}

// Call with the model lock held, as DeleteProduct does. Slots are matched by pointer, not by key,
// because another entry may own the same source or display name.
void CTradeData::RemoveProductSlots(ProductEntry* entry) {
  std::erase_if(model_.productsBySource, [entry](const auto& slot) { return slot.second == entry; });
  std::erase_if(model_.productsByName, [entry](const auto& slot) { return slot.second == entry; });
  // Positions outlive their product: they lose the pointer here, and AttachPositionProducts can
  // bind them again, since it picks entries whose product is null.
  for (auto& [key, position] : model_.positionEntries)
    if (position->product == entry) position->product = nullptr;
  // Only the list of pointers is emptied; the position records belong to positionEntries.
  entry->positions.clear();
}

// Removes the first entry in each map whose attached symbol has this id. Entries without a symbol
// are never matched, so a call after DetachProductSymbols finds nothing.
bool CTradeData::DeleteProduct(DWORD symbolId) {
  auto ofSymbol = [symbolId](const auto& slot) { return slot.second->symbol && slot.second->symbol->id == symbolId; };
  // One entry usually sits in both maps; the set makes sure that it is released once.
  std::set<ProductEntry*> removed;
  bool inNameMap = false;
  {
    CScopedLock lock(modelLock_);
    auto bySource = std::find_if(model_.productsBySource.begin(), model_.productsBySource.end(), ofSymbol);
    if (bySource != model_.productsBySource.end()) removed.insert(bySource->second);
    auto byName = std::find_if(model_.productsByName.begin(), model_.productsByName.end(), ofSymbol);
    if (byName != model_.productsByName.end()) {
      removed.insert(byName->second);
      inNameMap = true;
    }
    // An entry leaves every slot that holds it, so no map keeps a pointer to a freed entry.
    for (ProductEntry* entry : removed) RemoveProductSlots(entry);
  }
  // Other methods hand out raw entry pointers, so the entry goes to DeferFree instead of being
  // deleted on the spot.
  for (ProductEntry* entry : removed) DeferFree(entry);
  if (!inNameMap) WriteLog(1, u"MapProduct delete");
  // The result speaks for the name map only: a product found just by source is removed too, yet
  // the call logs a line and returns false.
  return inNameMap;
}

ProductEntry* CTradeData::FindProduct(const std::string& displayName) const { return FindProductByCode(TradeDataProductsWide(displayName)); }

ProductEntry* CTradeData::FindProductByNameW(const CString& source) const {
  return FindProductByName(WideToGbk(source.Str()));
}

// The first match in the map's own order. The enable byte must be exactly 1, and products without
// a symbol are passed over.
ProductEntry* CTradeData::FindFirstEnabledProduct() const {
  CScopedLock lock(modelLock_);
  for (const auto& [source, entry] : model_.productsBySource)
    if (entry->symbol && entry->symbol->Enable == 1) return entry;
  return nullptr;
}

std::vector<ProductEntry*> CTradeData::CopyProductList() const {
  CScopedLock lock(modelLock_);
  std::vector<ProductEntry*> out;
  out.reserve(model_.productsBySource.size());
  for (const auto& [source, entry] : model_.productsBySource) out.push_back(entry);
  return out;
}

// The first pairing wins in each direction, independently. After A to X and then B to X, both
// names lead to X, but MapDisplayName turns X back into A.
void CTradeData::AddNameAlias(const std::string& name, const std::string& displayName) {
  CScopedLock lock(modelLock_);
  model_.nameToDisplay.emplace(name, displayName);
  model_.displayToName.emplace(displayName, name);
}

std::string CTradeData::MapDisplayName(const std::string& displayName) const {
  CScopedLock lock(modelLock_);
  auto it = model_.displayToName.find(displayName);
  return it == model_.displayToName.end() || it->second.empty() ? displayName : it->second;
}

// Both maps are walked because an entry may be in only one of them. The entries stay, but until a
// symbol is attached again the readers above treat them as unknown.
void CTradeData::DetachProductSymbols() {
  CScopedLock lock(modelLock_);
  for (auto& [key, entry] : model_.productsBySource) entry->symbol = nullptr;
  for (auto& [key, entry] : model_.productsByName) entry->symbol = nullptr;
}

// --- figures

int CTradeData::GetDigits(const std::string& name) const {
  int digits = 0;
  if (ReadSymbolOfName(name, [&](const VRM2_DATA_SYMBOL& s) { digits = s.Digits; })) return digits;
  SymbolSearchItem info;
  // GetQuoteInfo takes the lock itself and calls the dictionary, so it runs after the symbol read
  // has released the lock. It fails here only for a dictionary code whose product has no symbol;
  // that case gives 5.
  return GetQuoteInfo(&info, nullptr, name) ? info.nDigits : 5;
}

int CTradeData::GetDigitsByCode(int codeId) const {
  int digits = 0;
  if (ReadSymbolOfCode(codeId, [&](const VRM2_DATA_SYMBOL& s) { digits = s.Digits; })) return digits;
  CodeDictItem entry;
  return LookUpDictEntry(codeId, &entry) ? entry.nDigits : 2;
}

DWORD CTradeData::GetContractSize(const std::string& name) const {
  // An unknown name leaves 1, which is neutral when the size is used as a factor.
  DWORD contract = 1;
  ReadSymbolOfName(name, [&](const VRM2_DATA_SYMBOL& s) { contract = s.Contract; });
  return contract;
}

double CTradeData::GetPointSize(const std::string& name) const {
  int digits = 0;
  if (!ReadSymbolOfName(name, [&](const VRM2_DATA_SYMBOL& s) { digits = s.Digits; })) return 1.0;
  // With 3 digits the point is 10^-3 = 0.001.
  return PowInt(10.0, -digits);
}

double CTradeData::GetPipSize(const std::string& name) const {
  int digits = 0, ratio = 0;
  if (!ReadSymbolOfName(name, [&](const VRM2_DATA_SYMBOL& s) { digits = s.Digits, ratio = GetPipsRatio(s); })) return 1.0;
  // A pip is the point times the symbol's ratio: 5 digits and a ratio of 10 give 0.00001 * 10 =
  // 0.0001.
  const double value = PowInt(10.0, -digits) * ratio;
  WriteLog(1, u"nScale=%d, GetPipsRatio=%d, fValue=%f", digits, ratio, value);
  return value;
}

double CTradeData::GetQuotePointSize(const std::string& name) const {
  SymbolSearchItem info;
  // The divisor is tested for zero because GetQuoteInfo can succeed with an nValue of 0.
  if (!GetQuoteInfo(&info, nullptr, name) || info.nValue == 0) return 1.0;
  // The inverse of a pip size: 5 digits and a ratio of 10 give 100000 / 10 = 10000 pips per unit
  // of price.
  return PowInt(10.0, info.nDigits) / info.nValue;
}

// Unknown and disabled symbols both give 2; use GetSymbolFlags, which leaves -1 for an unknown
// one, to tell them apart.
int CTradeData::GetSymbolState(const std::string& name) const {
  int enable = 0;
  if (!ReadSymbolOfName(name, [&](const VRM2_DATA_SYMBOL& s) { enable = s.Enable; })) return 2;
  return enable != 0 ? 1 : 2;
}

void CTradeData::GetSymbolFlags(const std::string& name, int* enable, int* tradable) const {
  if (enable) *enable = -1;
  if (tradable) *tradable = -1;
  ReadSymbolOfName(name, [&](const VRM2_DATA_SYMBOL& s) {
    if (enable) *enable = s.Enable;
    if (tradable) *tradable = s.Tradable;
  });
}

// For an unknown code the limits are 0 and 1 and `values` is left untouched, so the caller should
// pass an empty vector.
void CTradeData::GetVolumeLimits(int codeId, double* minVolume, double* maxVolume, std::vector<double>* values) const {
  if (minVolume) *minVolume = 0.0;
  if (maxVolume) *maxVolume = 1.0;
  ReadSymbolOfCode(codeId, [&](const VRM2_DATA_SYMBOL& s) {
    if (minVolume) *minVolume = s.minVolume;
    if (maxVolume) *maxVolume = s.maxVolume;
    if (values) *values = s.volumeList;
  });
}

// --- tradability

bool CTradeData::IsSymbolTradable(int* state, const std::string& name) const {
  // Set before the lookup so that an unknown symbol leaves 404; IsTradableNow overwrites it for a
  // known one.
  if (state) *state = 404;
  TradeFacts facts;
  // The facts are copied out so that the clock and the trading hours are consulted without the
  // model lock.
  if (!ReadSymbolOfName(name, [&](const VRM2_DATA_SYMBOL& s) { facts = FactsOf(s); })) return false;
  return IsTradableNow(facts, state, false);
}

bool CTradeData::IsSymbolTradableByName(int codeId, int* state) const {
  if (state) *state = 404;
  TradeFacts facts;
  if (!ReadSymbolOfCode(codeId, [&](const VRM2_DATA_SYMBOL& s) { facts = FactsOf(s); })) return false;
  return IsTradableNow(facts, state, false);
}

bool CTradeData::IsSymbolClosable(const std::string& name) const {
  TradeFacts facts;
  if (!ReadSymbolOfName(name, [&](const VRM2_DATA_SYMBOL& s) { facts = FactsOf(s); })) return false;
  return IsTradableNow(facts, nullptr, true);
}

// Works in two passes: sources and facts are copied under the lock, then the dictionary is asked
// with the lock released.
int CTradeData::CountTradableProducts() const {
  std::vector<std::pair<std::string, TradeFacts>> known;
  {
    CScopedLock lock(modelLock_);
    for (const auto& [source, entry] : model_.productsBySource)
      if (entry->symbol) known.emplace_back(source, FactsOf(*entry->symbol));
  }
  int count = 0;
  for (const auto& [source, facts] : known) {
    CodeDictItem entry;
    if (!LookUpDictEntry(int(PackCode3(source)), &entry) || !IsOfferedToCompany(entry)) continue;
    // Only the tradable byte and the trading hours decide here; the enable byte and the type 2
    // window play no part in the count.
    if (facts.tradable == 1 && IsInTradingTimeSpan(int(facts.id))) ++count;
  }
  return count;
}

// --- mapping to market data

BOOL CTradeData::GetQuoteInfo(SymbolSearchItem* info, const CodeDictItem* given, const std::string& symbol) const {
  if (!info) return FALSE;
  // The short form starts after the first slash: "FX/XAUUSD" becomes "XAUUSD", and "A/B/C" becomes
  // "B/C".
  const std::size_t slash = symbol.find('/');
  const std::string shortSymbol = slash == std::string::npos ? symbol : symbol.substr(slash + 1);
  const CString shortText = TradeDataProductsWide(shortSymbol);
  // Defaults come first, so every return below leaves these fields filled; 404 stays in nCategory
  // unless an attached symbol replaces it with its tradable byte.
  info->bTradable = 1;
  info->strText = info->strSymbol = info->strQuoteCode = shortText;
  info->nDigits = 2;
  info->nCategory = 404;
  info->bInDict = 1;

  CodeDictItem found;
  // A caller that already has the dictionary entry passes it and saves the search. Otherwise the
  // search uses the full symbol, slash included, and comes before the model lock is taken.
  const CodeDictItem* entry = given;
  if (!entry) {
    CDict* dict = CData::GetInstance()->GetDict();
    if (dict && dict->FindByName(TradeDataProductsWide(symbol), &found)) entry = &found;
  }
  if (!entry) info->bInDict = 0;
  if (entry && !IsOfferedToCompany(*entry)) info->bTradable = 0;

  if (entry) {
    bool hasProduct = false, hasSymbol = false;
    {
      CScopedLock lock(modelLock_);
      auto it = model_.productsBySource.find(UnpackCode3(DWORD(entry->nCodeId)));
      if (it != model_.productsBySource.end()) {
        hasProduct = true;
        if (const VRM2_DATA_SYMBOL* s = it->second->symbol) {
          hasSymbol = true;
          info->strText = s->DipName;
          info->strSymbol = s->Name;
          info->strQuoteCode = shortText;
          info->nDigits = s->Digits;
          info->nValue = GetPipsRatio(*s);
          info->nCategory = s->Tradable;
        }
      }
    }
    // A product settles the answer: without a symbol the call returns FALSE and does not fall back
    // to the dictionary's figures.
    if (hasProduct) return hasSymbol ? TRUE : FALSE;
  }

  // No product: the dictionary's figures, or the known digits of common codes, with what the
  // user's order information stored last.
  info->bTradable = 0;
  int storedDigits = 0, storedPips = -1;
  const bool stored = ReadSymbolOrderInfo(shortText, &storedDigits, &storedPips);
  if (entry) {
    info->nDigits = entry->nDigits;
    info->nValue = entry->wAttr;
    // For a dictionary code the stored order information overrides only the pip value; for a code
    // the dictionary lacks it overrides the digits as well.
    if (stored) info->nValue = storedPips;
    return TRUE;
  }
  // An empty code never matches, otherwise an empty short text, as from "ABC/", would equal a
  // configured code that is empty.
  auto is = [&shortText](const CString& code) { return !code.IsEmpty() && shortText == code; };
  if (is(u"XAGUSD") || shortText.Find(u"JPY") >= 0) {
    info->nDigits = 3;
  } else if (is(u"XAUUSD") || is(u"CLWTI") || is(u"USDX") || is(u"LLG") || is(GetXauusdCode())) {
    info->nDigits = 2;
  } else if (is(u"LLS") || is(GetXagusdCode())) {
    info->nDigits = 3;
  } else {
    info->nDigits = CClientConfig::GetInstance()->GetConfigInt(4);
  }
  if (stored) {
    info->nDigits = storedDigits;
    info->nValue = storedPips;
  }
  return TRUE;
}

bool CTradeData::GetCodeTradeInfo(int codeId, SymbolSearchItem* out) const {
  SymbolSearchItem info;
  info.nDigits = 3;
  info.bTradable = 1;
  info.nCategory = 404;
  info.bInDict = 1;
  std::string symbol;
  CodeIdToTradeSymbol(codeId, symbol);
  CodeDictItem entry;
  const bool inDict = LookUpDictEntry(codeId, &entry);
  bool mapped = false;
  // The entry found by code is passed on so that GetQuoteInfo uses it and does not search by name.
  // An empty trade symbol skips the call and takes the unmapped path below.
  if (!symbol.empty()) mapped = GetQuoteInfo(&info, inDict ? &entry : nullptr, symbol) != FALSE;
  if (inDict && !IsOfferedToCompany(entry)) info.bTradable = info.bInDict = 0;
  // This runs after GetQuoteInfo, which may have set the flag again, so on a demo account the code
  // ends up not tradable either way.
  if (DWORD(codeId) == PackCode3("121") && CConfig::GetInstance()->IsDemo()) info.bTradable = 0;
  bool result = mapped;
  // Without a mapping the dictionary's figures are used and the call succeeds only if they exist.
  // `out` is filled in every case, with 2 digits and a pip value of 10 as the last resort.
  if (!mapped) {
    info.nDigits = inDict ? entry.nDigits : 2;
    info.nValue = inDict ? entry.wAttr : 10;
    result = inDict;
  }
  if (out) *out = info;
  return result;
}

// --- names

CString CTradeData::GetShowNameForLanguage(const std::string& name, int language, bool* found) const {
  const ProductEntry* product = FindProduct(MapProductName(name));
  CString out;
  GetProductLanguageName(out, product, language, found);
  return out.IsEmpty() ? TradeDataProductsWide(name) : out;
}

// Prefers the name in the given language; when none is found it uses the part of the symbol's name
// after the last slash, so "FX/EURUSD" is shown as "EURUSD".
CString CTradeData::GetProductShortName(int language, const std::string& name) const {
  bool found = false;
  const CString shown = GetShowNameForLanguage(name, language, &found);
  if (found) return shown;
  const ProductEntry* product = FindProduct(MapProductName(name));
  if (!product) return TradeDataProductsWide(name);
  CString symbolName;
  {
    // The symbol pointer can be detached by another call, so it is tested and read under one lock.
    CScopedLock lock(modelLock_);
    symbolName = product->symbol ? product->symbol->Name : TradeDataProductsWide(product->name);
  }
  return AfterLastSlash(symbolName);
}

CString CTradeData::GetProductShowName(const std::string& name) const {
  return GetProductShortName(CTextRes::GetInstance()->GetLangType(), name);
}

CString CTradeData::GetProductShowNameW(const CString& name) const { return GetProductShowName(WideToGbk(name.Str())); }

// An unknown product leaves all the given outputs empty, whereas a known one with a blank
// dictionary name gets `name` in that place.
void CTradeData::GetProductNames(CString* nameGb, CString* nameBig5, CString* nameEn, const std::string& name) const {
  CString* outs[] = {nameGb, nameBig5, nameEn};
  for (CString* out : outs)
    if (out) out->Empty();
  const ProductEntry* product = FindProduct(MapProductName(name));
  CodeDictItem entry;
  if (!product || !LookUpDictEntry(int(PackCode3(product->source)), &entry)) return;
  // The order must match `outs` above, because the loop pairs them by index.
  const CString names[] = {entry.strNameGB, entry.strNameBig5, entry.strNameEn};
  for (int i = 0; i < 3; ++i)
    if (outs[i]) *outs[i] = names[i].IsEmpty() ? TradeDataProductsWide(name) : names[i];
}

// --- per-product totals

void CTradeData::AddProductInfo(const ProductTotalsInput& input) {
  bool broken = false;
  {
    CScopedLock lock(modelLock_);
    // The slot is created with a null pointer first, so a record is allocated only for a new
    // symbol.
    auto [it, added] = model_.productTotals.try_emplace(input.symbol, nullptr);
    if (added) {
      it->second = new ProductTotals;
      it->second->symbol = input.symbol;
    } else if (!it->second) {
      broken = true;
    }
    if (it->second) {
      // Direction 2 is the sell side and any other value counts as buy. Slots 0, 1 and 2 hold
      // lots, amount and total.
      double* side = input.direction == 2 ? it->second->sell : it->second->buy;
      side[0] += input.lots;
      side[1] += input.amount;
      side[2] += input.total;
    }
  }
  if (broken) WriteLog(1, u" CTradeData::AddProductInfo2");
}

void CTradeData::DeleteProductInfo(const ProductTotalsInput& input) {
  bool missing = false;
  {
    CScopedLock lock(modelLock_);
    auto it = model_.productTotals.find(input.symbol);
    // A symbol without a record is skipped without a log line; only a null record is logged.
    if (it == model_.productTotals.end()) return;
    ProductTotals* totals = it->second;
    if (!totals) {
      missing = true;
    } else {
      double* side = input.direction == 2 ? totals->sell : totals->buy;
      side[0] -= input.lots;
      side[1] -= input.amount;
      side[2] -= input.total;
      // Lots summed and subtracted in binary leave residues such as 5e-17: a side whose lots are
      // below a billionth is empty, so closing the last position removes the record.
      constexpr double kNoLots = 1e-9;
      // Amount and total are zeroed along with the lots, so their own residues go too. Adding 0.1
      // and 0.2 lots and taking off 0.3 leaves about 5.6e-17, which clears the side.
      if (side[0] < kNoLots) side[0] = side[1] = side[2] = 0;
      // Both sides must be empty: a symbol with sells left keeps its record after the last buy is
      // closed.
      if (totals->buy[0] < kNoLots && totals->sell[0] < kNoLots) {
        delete totals;
        model_.productTotals.erase(it);
      }
    }
  }
  if (missing) WriteLog(1, u" CTradeData::DeleteProductInfo");
}

// Resets the figures but keeps the record in the map, so pointers from FindProductInfo stay valid,
// unlike when DeleteProductInfo removes it.
void CTradeData::ClearOneProductInfo(const std::string& symbol) {
  bool missing = false;
  {
    CScopedLock lock(modelLock_);
    auto it = model_.productTotals.find(symbol);
    if (it == model_.productTotals.end() || !it->second) {
      missing = true;
    } else {
      *it->second = ProductTotals{symbol};
    }
  }
  if (missing) WriteLog(1, u" CTradeData::ClearOneProductInfo");
}

// Returns the store's own record, not a copy; it is gone once DeleteProductInfo empties both
// sides.
ProductTotals* CTradeData::FindProductInfo(const std::string& symbol) const {
  CScopedLock lock(modelLock_);
  auto it = model_.productTotals.find(symbol);
  return it == model_.productTotals.end() ? nullptr : it->second;
}

double CTradeData::SumProductVolumes() const {
  CScopedLock lock(modelLock_);
  double sum = 0;
  for (const auto& [symbol, totals] : model_.productTotals)
    if (totals) sum += totals->buy[0] + totals->sell[0];
  return sum;
}

// --- account group

void CTradeData::SetGroupInfo(const VRM2_GROUP_INFO& group) {
  // CalcMargin takes its margin mode and account currency from this record.
  CScopedLock lock(modelLock_);
  model_.group = group;
}

VRM2_GROUP_INFO CTradeData::GetGroupInfo() const {
  CScopedLock lock(modelLock_);
  return model_.group;
}
