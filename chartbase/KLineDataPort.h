// IKLineDataPort: where the K-line window reads bars, quotes, dictionary entries and formulas
// and cancels its requests. The market-data hub answers unless something else was bound
// (tests bind a fake store).
#pragma once

#include <vector>

#include "core/MarketData.h"
#include "marketdata/IndicatorResultSet.h"
#include "marketdata/KLineData.h"
#include "marketdata/MarketData.h"

class CFormularContent;

// One registered formula as SetPaneCount walks the list.
struct KLineFormulaEntry {
  CString name;
  bool mainPane = false;  // drawn over the bars
  bool enabled = false;
};

class IKLineDataPort {
 public:
  virtual ~IKLineDataPort() = default;
  // The K-line store's window read (CKLineData::GetOneKLine).
  virtual bool GetOneKLine(int codeId, int kind, std::uint32_t pos, int num, KLineResult* out, RequestSlot* slot,
                           bool request, int n, int noRefresh, bool snap) = 0;
  // The store's formula run over [minBegin, end) of `bars` (barsHeld bars in the array).
  virtual bool RunFormula(const CString& name, const KLineBar* bars, int barsHeld, int periodKind, int minBegin,
                          int end, int firstValid, IndicatorResultSet* out) = 0;
  // The registered formula of that name, or null; the first enabled one that is not hidden.
  virtual const CFormularContent* FindFormula(const CString& name) = 0;
  virtual const CFormularContent* GetFirstFormula() = 0;
  // A copy of the registered formulas in registration order.
  virtual std::vector<KLineFormulaEntry> CopyFormulaList() = 0;
  // The stored quote of the code, without subscribing; false when there is none.
  virtual bool GetOneMarket(int codeId, MarketItem* out) = 0;
  virtual bool GetOneDict(int codeId, CodeDictItem* out) = 0;
  // Decimals of the code (3 when it is not listed).
  virtual int GetSymbolDigits(int codeId) = 0;
  // The K-line store's marked bar times of a period kind; false when it keeps none.
  virtual bool GetPeriodMarkers(int kind, std::vector<int>* out) = 0;
  // Cancels a K-line request (nothing for id 0); the data interface logs the cancel line.
  virtual void CancelMarketRequest(int requestId, DWORD key, int codeId) = 0;
};

// The bound port: the market-data hub until another port is bound.
IKLineDataPort& KLineDataPort();
// Binds `port` (not owned; it must outlive its use); null binds the hub again.
void BindKLineDataPort(IKLineDataPort* port);
