/*
 * Revalues open positions and keeps two sums in step with them: the per-product totals and the
 * account's position total. A quote enters at RecalcProfitForQuote, which runs RecalcProductProfit
 * for the quoted product and those converted through it; that in turn reprices each record in
 * place. A full recalculation clears and rebuilds a product's totals, while the row functions
 * adjust them for a single record. All of it works on the one trading store.
 */
#include "trading/PositionUpkeep.h"

#include <list>
#include <set>

#include "core/Log.h"
#include "marketdata/PriceHelpers.h"
#include "marketdata/ProfitHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "trading/TradeData.h"

namespace {

CTradeData& PositionUpkeepStore() { return *CTradeData::GetInstance(); }

ProductTotalsInput TotalsOf(const VRM2_CHICANG_INDENT& r) {
  return ProductTotalsInput{r.symbol, r.direction, r.volume, r.volume * r.openPrice, r.total};
}

}  // namespace

double RecaleChicangProfit(VRM2_CHICANG_INDENT* record) {
  if (!record) return 0;
  if (!record->product || !record->product->symbol) {
    WriteLog(2, u"RecaleChicangProfit error.");
    return 0;
  }
  record->profit = RoundToDigits(CalcFloatingProfit(record->direction, record->product, record->openPrice, record->volume), 2);
  record->swap = RoundToDigits(record->swap, 2);
  // The parts are rounded before they are added, so the total agrees with the rounded parts:
  // -1.254, 10.126 and -0.333 give -1.25 + 10.13 - 0.33 = 8.55, where rounding the raw sum would
  // give 8.54.
  record->total = RoundToDigits(RoundToDigits(record->commission, 2) + record->profit + record->swap, 2);
  return record->total;
}

double CalcRowMargin(VRM2_CHICANG_INDENT* record) {
  if (!record || !record->product || !record->product->symbol) return 0;
  const VRM2_DATA_SYMBOL& symbol = *record->product->symbol;
  const double perLot = IsSymbolOnHoliday(symbol.Source) ? symbol.holidayMarginInitial : symbol.marginInitial;
  record->margin = RoundToDigits(perLot * record->volume, 2);
  return record->margin;
}

void AddRowToProductTotals(const VRM2_CHICANG_INDENT& record) { PositionUpkeepStore().AddProductInfo(TotalsOf(record)); }

// Subtracts the record's present values, so call it before the record changes.
void RemoveRowFromProductTotals(const VRM2_CHICANG_INDENT& record) { PositionUpkeepStore().DeleteProductInfo(TotalsOf(record)); }

void AddRowDeltaToProductTotals(const VRM2_CHICANG_INDENT& now, const VRM2_CHICANG_INDENT* old) {
  if (!old) return;
  // Going from 2 lots to 1 at a price of 1.10 adds -1 lot and -1.10 to the amount.
  PositionUpkeepStore().AddProductInfo(ProductTotalsInput{now.symbol, now.direction, now.volume - old->volume,
                                            now.volume * now.openPrice - old->volume * old->openPrice,
                                            now.total - old->total});
}

double RecalcProductProfit(ProductEntry* product, double* marginSum, bool addDelta, bool withMargin) {
  // Set first, so the early returns leave a defined 0.
  if (marginSum) *marginSum = 0;
  if (!product || !product->quoted) return 0;
  // A copy of the list: the entries stay the store's, the walk does not depend on the list.
  const std::list<VRM2_CHICANG_INDENT*> entries = product->positions;
  if (entries.empty()) return 0;  // no positions, no totals record to rebuild
  const std::string symbol = entries.front()->symbol;
  CTradeData& store = PositionUpkeepStore();
  store.ClearOneProductInfo(symbol);
  ProductTotalsInput buy{symbol, 1}, sell{symbol, 2};
  double sum = 0, delta = 0, margins = 0;
  for (VRM2_CHICANG_INDENT* r : entries) {
    // Must be read before the next call overwrites the total; 12.30 turning into 11.80 moves the
    // account by -0.50.
    const double old = RoundToDigits(r->total, 2);
    RecaleChicangProfit(r);
    sum += r->total;
    delta += r->total - old;
    if (withMargin) margins += CalcRowMargin(r);
    ProductTotalsInput& side = r->direction == 2 ? sell : buy;
    side.lots += r->volume;
    side.amount += r->volume * r->openPrice;
    side.total += r->total;
  }
  store.AddProductInfo(buy);
  store.AddProductInfo(sell);
  if (addDelta) store.AddAccountFigures(RoundToDigits(delta, 2), 0);
  if (marginSum) *marginSum = margins;
  return sum;
}

void RecalcProfitForQuote(ProductEntry* product, DWORD usdPairValue) {
  RecalcProductProfit(product, nullptr, true, false);
  // Without this return, a 0 would match every record whose own pair code is 0.
  if (!usdPairValue) return;
  // Products converted through the quoted pair: each once, however many positions it holds.
  std::set<ProductEntry*> done{product};
  for (const auto& [key, record] : PositionUpkeepStore().CopyPositionEntries()) {
    if (record.usdPairValue != usdPairValue || !record.product || done.count(record.product)) continue;
    done.insert(record.product);
    RecalcProductProfit(record.product, nullptr, true, false);
  }
}
