/*
 * Values a position in two steps: the price move in points times the volume gives money in the
 * product's profit currency, and GetProfitRate turns that into the account currency by way of US
 * dollars. GetPairKind decides how the dollar step is done, and GetPairPrice supplies the rate for
 * cross pairs. Products, quotes and the account currency come from the one CTradeData instance.
 */
#include "marketdata/ProfitHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/Config.h"
#include "marketdata/MarketData.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/PriceHelpers.h"
#include "platform/win/CodePage.h"
#include "trading/TradeData.h"

namespace {

bool ProfitHelpersIsZeroPrice(double price) { return IsZeroAtDigits(4, price, 0.00001); }

}  // namespace

int GetUsdPairValue(const ProductEntry* product) {
  if (!product) return 0;
  // A product without a symbol record has kind 0 and returns here, so the lines below can read the
  // symbol.
  if (GetPairKind(product->symbol) != 3) return int(product->codeId);
  const CString profit = product->symbol->strProfitCurrency_;
  CTradeData* store = CTradeData::GetInstance();
  // The order sets the preference: for a profit currency of GBP, "GBPUSD" is looked up before
  // "USDGBP".
  for (const CString& pair : {profit + u"USD", CString(u"USD") + profit}) {
    if (const ProductEntry* p = store->FindProductByCode(pair)) return int(p->codeId);
  }
  return 0;
}

double GetPairPrice(int* digits, int direction, const CString& symbol) {
  double price = 0;
  if (const ProductEntry* product = CTradeData::GetInstance()->FindProductByCode(symbol)) {
    price = direction == 2 ? product->buyPrice : product->sellPrice;
    if (digits && product->symbol && product->symbol->Digits > *digits) *digits = product->symbol->Digits;
  }
  // A product that is missing or has no price yet falls back to the quote; the result stays 0 when
  // that is unknown too.
  if (ProfitHelpersIsZeroPrice(price)) {
    MarketItem quote;
    if (CTradeData::GetInstance()->GetMarketOfSymbol(WideToGbk(symbol.Str()), &quote))
      price = direction == 2 ? quote.buyPrice : quote.sellPrice;
  }
  if (digits) *digits = std::max(*digits, 2);
  return price;
}

double GetProfitRate(int direction, const ProductEntry* product, double value, double buyPrice, double sellPrice) {
  if (!product || !product->symbol) return 0;
  int digits = std::max<int>(product->symbol->Digits, 2);
  const CString profit = product->symbol->strProfitCurrency_;
  const int kind = GetPairKind(product->symbol);
  if (direction == 1 || direction == 2) {
    const double price = direction == 2 ? buyPrice : sellPrice;
    // Kind 1 needs no step, as its profit is already in dollars. For kind 2 the product's own
    // price converts: one yen of USDJPY profit at 150 is 1 / 150 dollars.
    if (kind == 2) {
      if (!ProfitHelpersIsZeroPrice(price)) value = DivideRounded(digits, value, price);
    } else if (kind == 3) {
      // A cross pair multiplies by "<profit>USD" or, failing a price there, divides by
      // "USD<profit>". Each lookup may raise `digits`, and with it the precision of the rounding
      // after it. With neither price the value goes on unchanged.
      double rate = GetPairPrice(&digits, direction, profit + u"USD");
      if (!ProfitHelpersIsZeroPrice(rate)) {
        value = MultiplyRounded(digits, value, rate);
      } else {
        rate = GetPairPrice(&digits, direction, CString(u"USD") + profit);
        if (!ProfitHelpersIsZeroPrice(rate)) value = DivideRounded(digits, value, rate);
      }
    }
  }
  return ConvertUsdToAccountCurrency(value);
}

double ConvertUsdToAccountCurrency(double amount) {
  CTradeData* store = CTradeData::GetInstance();
  const CString currency = store->GetGroupInfo().Currency;
  if (currency == u"USD") return amount;
  const CString pair = CString(u"USD") + currency;
  // The rate counts account currency per dollar, hence the multiplication: 100 dollars at 7.2 are
  // 720.
  if (const ProductEntry* product = store->FindProductByCode(pair)) return amount * product->last;
  MarketItem quote;
  if (store->GetMarketOfSymbol(WideToGbk(pair.Str()), &quote)) return amount * quote.last;
  return amount;
}

double CalcFloatingProfit(BYTE direction, const ProductEntry* product, double openPrice, double lots) {
  if (!product || !product->symbol || ProfitHelpersIsZeroPrice(product->buyPrice) || ProfitHelpersIsZeroPrice(product->sellPrice)) return 0;
  const int digits = product->symbol->Digits;
  // Direction 2 gains when the price falls and is valued at the buy price; the other direction
  // gains on a rise and is valued at the sell price.
  const std::int32_t points = direction == 2 ? PricePointsBetween(digits, openPrice, product->buyPrice)
                                             : PricePointsBetween(digits, product->sellPrice, openPrice);
  if (points == 0) return 0;
  // Thousandths of a lot, rounded to the nearest: lots are binary fractions (2.01 is held as
  // 2.00999...), and cutting them off would count a lot size for less than the trader holds. A
  // volume no account holds (or not a number) earns nothing.
  if (!std::isfinite(lots) || std::fabs(lots) > 1e12) return 0;
  // The worth of one point for a thousandth of a lot. With a contract of 100000 and 5 digits it is
  // 0.001, so 0.5 lots (500) over 20 points make 10 in the profit currency.
  const double unit = double(product->symbol->Contract) / 1000 / PowInt(10.0, digits);
  const std::int64_t volume = std::llround(lots * 1000);
  return unit * (double(volume) * points) * GetProfitRate(direction, product, 1.0, product->buyPrice, product->sellPrice);
}
