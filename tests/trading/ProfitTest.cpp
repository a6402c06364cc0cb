// Profit in the account currency: the dollar pair of a product, pair prices from products or
// quotes, the profit rate by pair kind, dollars in the account currency and the floating profit.
#include "ProductsKit.h"
#include "marketdata/MarketData.h"
#include "marketdata/ProfitHelpers.h"
#include "shell/TradeSymbolMapping.h"

namespace {

// Loads six pairs into the store, gives four of them prices and sets the account to dollars, so
// each test starts from the same rates. The pairs cover the three conversions: profit already in
// dollars, profit converted by the product's own price, and profit converted through another
// dollar pair.
class ProfitTest : public ProductsTest {
 protected:
  void SetUp() override {
    ProductsTest::SetUp();
    // name, source, digits, base, profit currency, contract
    AddPair(1, u"XAUUSD", u"101", 2, u"XAU", u"USD", 100);
    AddPair(2, u"USDJPY", u"102", 3, u"USD", u"JPY", 100000);
    AddPair(3, u"EURGBP", u"103", 5, u"EUR", u"GBP", 100000);
    AddPair(4, u"GBPUSD", u"104", 5, u"GBP", u"USD", 100000);
    AddPair(5, u"AUDCHF", u"105", 5, u"AUD", u"CHF", 100000);
    AddPair(6, u"USDCHF", u"106", 5, u"USD", u"CHF", 100000);
    // Prices go into entries that AddPair has created, so these calls come after it. EURGBP and
    // AUDCHF stay unpriced, and their conversions use GBPUSD and USDCHF instead.
    SetPrices("XAUUSD", 2352.70, 2352.35, 2352.5);
    SetPrices("USDJPY", 150.02, 150.0, 150.0);
    SetPrices("GBPUSD", 1.25002, 1.25, 1.25);
    SetPrices("USDCHF", 0.90002, 0.9, 0.9);
    Account(u"USD");
  }
  static void AddPair(DWORD id, const char16_t* name, const char16_t* source, BYTE digits, const char16_t* base,
                      const char16_t* profit, DWORD contract) {
    VRM2_DATA_SYMBOL s = Symbol(id, name, source, digits);
    s.strBaseCurrency_ = base;
    s.strProfitCurrency_ = profit;
    s.Contract = contract;
    Load(s);
  }
  // The product must be loaded already, because the lookup result is used directly.
  static void SetPrices(const char* name, double buy, double sell, double last) {
    ProductEntry* p = Store().FindProduct(name);
    p->buyPrice = buy, p->sellPrice = sell, p->last = last;
  }
  static void Account(const char16_t* currency) {
    VRM2_GROUP_INFO group;
    group.Currency = currency;
    Store().SetGroupInfo(group);
  }
  static ProductEntry* P(const char* name) { return Store().FindProduct(name); }
};

// Profit is the price difference times contract size times lots, converted to dollars: (2352.35 -
// 2350.00) x 100 x 0.10 = 23.5. For USDJPY, 1.0 x 100000 yen divided by 150 gives 666.67.
TEST_F(ProfitTest, FloatingProfit) {
  const struct {
    const char* what;
    const char* product;
    BYTE direction;
    double open, lots, profit;
  } rows[] = {
      {"buy at the sell price", "XAUUSD", 1, 2350.00, 0.10, 23.5},
      {"sell at the buy price", "XAUUSD", 2, 2353.70, 0.10, 10.0},
      {"lots rounded to the nearest thousandth", "XAUUSD", 1, 2350.00, 0.1009, 23.735},
      // Lot sizes whose binary double lies just below them count in full: 2.35 x 100 x lots.
      {"2.01 lots", "XAUUSD", 1, 2350.00, 2.01, 472.35},
      {"4.02 lots sold", "XAUUSD", 2, 2353.70, 4.02, 402.00},
      {"8.03 lots", "XAUUSD", 1, 2350.00, 8.03, 1887.05},
      {"1000.00 lots", "XAUUSD", 1, 2350.00, 1000.00, 235000.00},
      {"no points", "XAUUSD", 1, 2352.35, 1, 0},
      {"USDJPY: yen through its own price", "USDJPY", 1, 149.0, 1, 666.67},
      {"EURGBP: pounds through GBPUSD", "EURGBP", 1, 0.85, 1, 0},  // no prices of its own
  };
  // Half a cent is tight enough to catch a lost thousandth of a lot: cutting 2.01 to 2.009 would
  // give 472.115 instead of 472.35.
  for (const auto& row : rows)
    EXPECT_NEAR(CalcFloatingProfit(row.direction, P(row.product), row.open, row.lots), row.profit, 0.005) << row.what;
  EXPECT_EQ(CalcFloatingProfit(1, nullptr, 1, 1), 0);
  // A buy is valued at the sell price, which is still set here, yet the zeros in the other prices
  // are enough to make the profit 0.
  SetPrices("XAUUSD", 0, 2352.35, 0);
  EXPECT_EQ(CalcFloatingProfit(1, P("XAUUSD"), 2350, 1), 0) << "a zero price";
  auto* noSymbol = new ProductEntry;
  noSymbol->source = "999";
  noSymbol->displayName = u"BARE";
  Store().AddProduct(noSymbol);
  EXPECT_EQ(CalcFloatingProfit(1, P("BARE"), 1, 1), 0);
}

TEST_F(ProfitTest, RatesByPairKind) {
  const struct {
    const char* what;
    const char* product;
    int direction;
    // For kind 2 the price comes from the arguments: USDJPY is priced in SetUp, yet zeros passed
    // here leave 150 unchanged. Kind 3 uses the stored price of the other pair: 2 x 1.25 = 2.5 for
    // EURGBP, and 0.9 / 0.9 = 1.0 for AUDCHF.
    double value, buy, sell, rate;
  } rows[] = {
      {"kind 1 leaves the value", "XAUUSD", 1, 10, 0, 0, 10},
      {"kind 2 divides by the pair's sell price", "USDJPY", 1, 150, 150.02, 150.0, 1.0},
      {"kind 2 by the buy price when selling", "USDJPY", 2, 300, 150.0, 149.0, 2.0},
      {"kind 2 with no price leaves it", "USDJPY", 1, 150, 0, 0, 150},
      {"kind 3 multiplies by GBPUSD", "EURGBP", 1, 2, 0, 0, 2.5},
      {"kind 3 divides by USDCHF when only that exists", "AUDCHF", 1, 0.9, 0, 0, 1.0},
      {"another direction leaves it", "USDJPY", 3, 7, 150, 150, 7},
  };
  for (const auto& row : rows)
    EXPECT_NEAR(GetProfitRate(row.direction, P(row.product), row.value, row.buy, row.sell), row.rate, 1e-6) << row.what;
}

TEST_F(ProfitTest, PairPricesAndDollarPairs) {
  int digits = 0;
  // Direction 2 reads the buy price and direction 1 the sell price.
  EXPECT_EQ(GetPairPrice(&digits, 2, u"GBPUSD"), 1.25002);
  EXPECT_EQ(digits, 5);
  digits = 0;
  EXPECT_EQ(GetPairPrice(&digits, 1, u"XAUUSD"), 2352.35);
  EXPECT_EQ(digits, 2);
  digits = 0;
  EXPECT_EQ(GetPairPrice(&digits, 1, u"NONE"), 0);
  EXPECT_EQ(digits, 2) << "at least 2";

  // A product without prices takes them from its quote.
  SetServerKindKnown(true);
  ClassifyServerKind();  // a group of kind 0: codes through the dictionary
  // The dictionary links the name EURGBP to code 103, under which the quote below is stored.
  FileDict({Code("103", u"EURGBP", u"", u"", u"", 5)});
  MarketQuoteRecord quote{};
  quote.codeId = int(PackCode3("103"));
  quote.buyPrice = 0.86f, quote.sellPrice = 0.85f, quote.last = 0.855f;
  ASSERT_TRUE(CData::GetInstance()->GetMarketData()->AddOneMarket(quote.codeId, &quote));
  digits = 0;
  // The quote holds floats, so 0.86 comes back slightly off and an exact comparison would fail.
  EXPECT_NEAR(GetPairPrice(&digits, 2, u"EURGBP"), 0.86, 1e-6);
  EXPECT_NEAR(GetPairPrice(&digits, 1, u"EURGBP"), 0.85, 1e-6);

  AddPair(8, u"AUDNZD", u"108", 5, u"AUD", u"NZD", 100000);
  const struct {
    const char* product;
    // The code of the pair that converts the profit currency to dollars: pounds use GBPUSD, 104,
    // and francs USDCHF, 106. AUDNZD gives 0 because no pair joins NZD and USD.
    int value;
  } pairs[] = {{"EURGBP", int(PackCode3("104"))}, {"AUDCHF", int(PackCode3("106"))}, {"USDJPY", int(PackCode3("102"))},
               {"XAUUSD", int(PackCode3("101"))}, {"AUDNZD", 0}};
  for (const auto& p : pairs) EXPECT_EQ(GetUsdPairValue(P(p.product)), p.value) << p.product;
  EXPECT_EQ(GetUsdPairValue(nullptr), 0);
}

TEST_F(ProfitTest, DollarsInTheAccountCurrency) {
  AddPair(7, u"USDCNY", u"107", 4, u"USD", u"CNY", 100000);
  SetPrices("USDCNY", 7.1, 7.0, 7.05);
  SetServerKindKnown(true);
  ClassifyServerKind();
  FileDict({Code("108", u"USDHKD", u"", u"", u"", 4)});
  MarketQuoteRecord quote{};
  quote.codeId = int(PackCode3("108"));
  quote.buyPrice = 7.9f, quote.sellPrice = 7.8f, quote.last = 7.8f;
  ASSERT_TRUE(CData::GetInstance()->GetMarketData()->AddOneMarket(quote.codeId, &quote));
  // The last price is the rate: 10 x 7.05 from the USDCNY product, and 10 x 7.8 from the USDHKD
  // quote, which has no product. With no dollar pair for EUR the amount stays 10.
  const struct {
    const char16_t* currency;
    double converted;
  } rows[] = {{u"USD", 10}, {u"CNY", 70.5}, {u"HKD", 78.0}, {u"EUR", 10}};
  for (const auto& row : rows) {
    Account(row.currency);
    EXPECT_NEAR(ConvertUsdToAccountCurrency(10), row.converted, 1e-4) << CString(row.currency).ToUtf8();
  }

  // Back to dollars after the loop left EUR set, so that only the rounding affects the value.
  Account(u"USD");
  double value = 10.456;
  Store().CalcProfit(&value, true, 0, "XAUUSD", 0);
  EXPECT_DOUBLE_EQ(value, 10.46) << "rounded to 2 decimals";
  value = 10;
  Store().CalcProfit(&value, true, 0, "NONE", 0);
  // An unknown product overwrites the 10 with 0 rather than leaving it unconverted.
  EXPECT_EQ(value, 0) << "no product";
}

}  // namespace
