// The profit of a position and the money of the trading side in the account currency: the
// currency pair that converts a product's profit currency into US dollars, the prices of such a
// pair, and the dollars in the account's own currency. The trading store, the position upkeep and
// the trade panels call them on the user-interface thread (they read the store's products).
#pragma once

#include "platform/win/String.h"
#include "platform/win/WinTypes.h"

struct ProductEntry;

// The code id that converts the product's profit into dollars: the product's own unless it is a
// cross pair, then that of "<profit currency>USD", else "USD<profit currency>", else 0.
int GetUsdPairValue(const ProductEntry* product);
// The price of the product with that display name for the direction (2: its buy price, else its
// sell price), from the quote store when the product has none; `digits` is raised to the
// product's digits and to at least 2.
double GetPairPrice(int* digits, int direction, const CString& symbol);
// `value` (one unit of profit in the product's profit currency) in the account currency; 0 for a
// product without its symbol record.
double GetProfitRate(int direction, const ProductEntry* product, double value, double buyPrice, double sellPrice);
// Dollars in the account currency, through "USD<currency>"'s current price or, without such a
// product, its quote's last price; unchanged for a dollar account or when neither is known.
double ConvertUsdToAccountCurrency(double amount);
// The floating profit of `lots` opened at `openPrice` at the product's current prices, in the
// account currency; 0 without product, symbol or prices.
double CalcFloatingProfit(BYTE direction, const ProductEntry* product, double openPrice, double lots);
