#include "marketdata/MarketData.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"

namespace {

constexpr DWORD TypeKeyOf(const BYTE (&bytes)[3]) { return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16; }

// Every byte of the item's numbers (quote fields, derived fields, finance block) set to 0xFF,
// the no-value pattern of each float.
void FillNoValue(MarketItem* item) {
  std::memset(static_cast<void*>(static_cast<MarketItemNumbers*>(item)), 0xFF, sizeof(MarketItemNumbers));
}

}  // namespace

void MarketItemPage::Clear() {
  for (MarketItem& item : items) {
    static_cast<MarketItemNumbers&>(item) = MarketItemNumbers{};
    item.codeId = 0;
    item.valid = 0;
  }
  count = 0;
}

bool CMarketData::GetOneMarket(int codeId, MarketItem* out, RequestSlot* slot, bool subscribe) {
  if (!out) return false;
  FillNoValue(out);
  CodeDictItem entry;
  if (!CData::GetInstance()->GetDict()->GetOneDict(codeId, &entry)) return false;
  const DWORD typeKey = TypeKeyOf(entry.byType);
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
  out->reserved0 = 0;
  WriteLog(5, u"GetOneMarket: id=%d, marketmap not FOUND. size=%d", codeId, 0);
  return false;
}

void CMarketData::RequestCategoryMarkets(DWORD typeKey, WORD sortKey, WORD order, WORD count, MarketItemPage* out,
                                         RequestSlot* slot, bool subscribe) {
  count = std::min<WORD>(count, MarketItemPage::kCapacity);
  if (sortKey == 21) sortKey = 0;  // key 21 is sorted here, the library knows it as 0
  if (out) {
    out->Clear();
    out->count = 0;
  }
  if (subscribe) RequestMarketData(typeKey, sortKey, order, count, slot);
}

void CMarketData::RequestMarketData(DWORD typeKey, WORD sortKey, WORD order, WORD count, RequestSlot* slot) {
  if (!slot) return;
  CDataInterface* di = CDataInterface::GetInstance();
  if (slot->activeId != 0) di->CancelMarketRequest(slot->activeId, slot->cancelWord, 0);
  if (!di->IsQuoteLibraryBound()) return;
  WriteLog(4, u"REQ Market, ID:%d, Bourse:%d, Seq:%d, Order:%d, Pos:%d, Num:%d", slot->nextId, typeKey, sortKey,
           order, 0, count);
  MarketPageRequest request{slot->nextId, typeKey, sortKey, order, 0, count};
  di->RequestMarket(&request);
}
