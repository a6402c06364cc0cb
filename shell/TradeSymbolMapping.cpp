/*
 * Translates between trade symbols and market-data code ids along one of two paths: packing the
 * code text for a precious metals group, or the dictionary for the rest. The first path needs both
 * an earlier ClassifyServerKind and a TRUE from IsServerKindKnown.
 */
#include "shell/TradeSymbolMapping.h"

#include <atomic>

#include "marketdata/Data.h"
#include "marketdata/MarketHelpers.h"
#include "platform/win/CodePage.h"
#include "trading/ProductHelpers.h"
#include "trading/ServerKindKnown.h"
#include "trading/TradeData.h"

namespace {
std::atomic<int> g_accountKind{kAccountKindOther};
}  // namespace

BOOL ClassifyServerKind() {
  g_accountKind = kAccountKindOther;
  const CString text = CTradeData::GetInstance()->GetGroupInfo().Name;
  auto has = [&text](const char16_t* a, const char16_t* b) { return text.Find(a) >= 0 || text.Find(b) >= 0; };
  int kind = kAccountKindOther;
  // Tested first because this text also contains pm. A name with both pm and fx, such as PMFX,
  // stays kAccountKindOther.
  if (has(u"qvpm", u"QVPM")) {
    kind = kAccountKindQvpm;
  } else {
    const bool pm = has(u"pm", u"PM"), fx = has(u"fx", u"FX");
    if (pm && !fx) kind = kAccountKindPreciousMetals;
    if (fx && !pm) kind = kAccountKindForex;
  }
  g_accountKind = kind;
  return kind != kAccountKindOther;
}

int GetAccountKind() { return g_accountKind.load(); }

BOOL CodeIdToTradeSymbol(int codeId, std::string& symbol) {
  if (IsServerKindKnown() && g_accountKind.load() == kAccountKindPreciousMetals) {
    symbol = UnpackCode3(DWORD(codeId));
    return TRUE;
  }
  CodeDictItem entry;
  if (!LookUpDictEntry(codeId, &entry)) return FALSE;
  symbol = WideToGbk(entry.strCode.Str());
  // The symbol is already written here, so a FALSE for a code that is not offered still leaves it
  // filled.
  return IsOfferedToCompany(entry);
}

BOOL TradeSymbolToCodeId(const std::string& symbol, int& codeId) {
  if (!IsServerKindKnown()) return FALSE;
  // The symbol is packed without asking the dictionary whether it exists.
  if (g_accountKind.load() == kAccountKindPreciousMetals) {
    codeId = int(PackCode3(symbol));
    return TRUE;
  }
  CDict* dict = CData::GetInstance()->GetDict();
  CodeDictItem entry;
  if (!dict || !dict->FindByName(CString(GbkToWide(symbol)), &entry)) return FALSE;
  codeId = entry.nCodeId;
  return TRUE;
}
