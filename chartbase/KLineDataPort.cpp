/*
 * Gives chart code a replaceable way to reach market data. KLineDataPort() answers with the bound
 * port or, when none is bound, with a built-in one that asks CData for the store at each call and
 * forwards to it. A missing store turns into false, null or an empty list, so callers see it as no
 * data; symbol digits and request cancelling are forwarded without such a check.
 */
#include "chartbase/KLineDataPort.h"

#include "core/ScopedLock.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/Dict.h"
#include "marketdata/MarketHelpers.h"

namespace {

class HubKLineData : public IKLineDataPort {
 public:
  bool GetOneKLine(int codeId, int kind, std::uint32_t pos, int num, KLineResult* out, RequestSlot* slot, bool request,
                   int n, int noRefresh, bool snap) override {
    CKLineData* store = CData::GetInstance()->GetKLineData();
    return store && store->GetOneKLine(codeId, kind, pos, num, out, slot, request, n, noRefresh, snap);
  }
  bool RunFormula(const CString& name, const KLineBar* bars, int barsHeld, int periodKind, int minBegin, int end,
                  int firstValid, IndicatorResultSet* out) override {
    CKLineData* store = CData::GetInstance()->GetKLineData();
    return store && store->RunFormula(name, bars, barsHeld, periodKind, minBegin, end, firstValid, out);
  }
  const CFormularContent* FindFormula(const CString& name) override {
    CKLineData* store = CData::GetInstance()->GetKLineData();
    return store ? store->FindFormula(name) : nullptr;
  }
  const CFormularContent* GetFirstFormula() override {
    CKLineData* store = CData::GetInstance()->GetKLineData();
    return store ? store->GetFirstFormula() : nullptr;
  }
  std::vector<KLineFormulaEntry> CopyFormulaList() override {
    std::vector<KLineFormulaEntry> out;
    CKLineData* store = CData::GetInstance()->GetKLineData();
    if (!store) return out;
    CFormulaRegistry& registry = store->GetFormulaRegistry();
    // The lock is held for the whole walk, so the count and the entries belong to the same state
    // of the registry. Names and flags are copied out, which lets callers use the list after the
    // lock is gone.
    CScopedLock lock(registry.Lock());
    for (int i = 0, n = registry.GetFormulaCount(); i < n; ++i) {
      const CFormularContent* f = registry.GetFormulaAt(i);
      out.push_back({f->name, f->onMainChart != 0, f->IsEnabled()});
    }
    return out;
  }
  bool GetOneMarket(int codeId, MarketItem* out) override {
    CMarketData* store = CData::GetInstance()->GetMarketData();
    return store && store->GetOneMarket(codeId, out, nullptr, false);
  }
  bool GetOneDict(int codeId, CodeDictItem* out) override {
    CDict* dict = CData::GetInstance()->GetDict();
    return dict && dict->GetOneDict(codeId, out);
  }
  bool GetPeriodMarkers(int kind, std::vector<int>* out) override {
    CKLineData* store = CData::GetInstance()->GetKLineData();
    return store && store->GetPeriodMarkers(kind, out);
  }
  // The leading :: picks the free function; without it the method would call itself without end.
  int GetSymbolDigits(int codeId) override { return ::GetSymbolDigits(codeId); }
  void CancelMarketRequest(int requestId, DWORD key, int codeId) override {
    CDataInterface::GetInstance()->CancelMarketRequest(requestId, key, codeId);
  }
};

IKLineDataPort* g_port = nullptr;

}  // namespace

// The built-in port is made at the first call and lasts as long as the program. The choice is made
// anew at each call, so a reference kept across BindKLineDataPort still means the former port.
IKLineDataPort& KLineDataPort() {
  static HubKLineData hub;
  return g_port ? *g_port : hub;
}

void BindKLineDataPort(IKLineDataPort* port) { g_port = port; }
