// The money of the open positions: a display record's floating profit, swap, total and margin,
// the per-product totals of the position panel, and the recalculation when a quote moves a
// product. The trading controller's position handlers and quote handling call them, on the
// user-interface thread (they change the trading store's display entries in place).
#pragma once

#include "platform/wire/SessionRecords.h"

// Recomputes the record's floating profit and swap (2 decimals each) and its total (commission +
// profit + swap, 2 decimals); returns the total. Without a product or its symbol record it logs
// "RecaleChicangProfit error." at level 2, keeps the record and returns 0.
double RecaleChicangProfit(VRM2_CHICANG_INDENT* record);

// The record's margin (the symbol's holiday margin per lot while the symbol is on holiday, its
// initial margin per lot otherwise, times the lots, 2 decimals), also stored in the record; 0
// without a product or its symbol record.
double CalcRowMargin(VRM2_CHICANG_INDENT* record);

// The record's lots, amount (lots x open price) and total on its side of the store's product
// totals: added, taken away, or (new minus old, on the new side) moved; nothing without `old`.
void AddRowToProductTotals(const VRM2_CHICANG_INDENT& record);
void RemoveRowFromProductTotals(const VRM2_CHICANG_INDENT& record);
void AddRowDeltaToProductTotals(const VRM2_CHICANG_INDENT& now, const VRM2_CHICANG_INDENT* old);

// Recomputes every position of a quoted product, rebuilds the product's totals and, with
// `addDelta`, moves the account's position total by the change; with `withMargin` also
// recomputes the margins and sums them into `marginSum` (may be null). Returns the sum of the
// positions' totals. A product that never had a quote is left alone (0, margin sum 0).
double RecalcProductProfit(ProductEntry* product, double* marginSum, bool addDelta, bool withMargin);

// The quoted product, then once each every other product holding a position whose profit is
// converted through `usdPairValue` (the quoted pair's code), with the account total moved.
void RecalcProfitForQuote(ProductEntry* product, DWORD usdPairValue);
