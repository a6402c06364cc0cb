// Products of the trading store over the symbol registry: the product table and aliases, the
// figures and tradability of a symbol, the mapping between trade symbols and market-data codes,
// names, per-product totals and the order information the session's symbols leave behind.
#include <cmath>

#include "ProductsKit.h"
#include "chartwnd/ChartProductPort.h"
#include "demoserver/BrokerTestKit.h"
#include "trading/DeferredFree.h"
#include "trading/ProductHelpers.h"
#include "trading/TradeSettingsFiles.h"

namespace {

// The steps share one store and build on each other: the rename, the second entry and the
// deletions each start from what the step before left. A product's source is its key in one map
// and its display name the key in the other, and the steps check that both maps stay in agreement
// or differ only where intended.
TEST_F(ProductsTest, TheProductTableJoinsSymbolsBySourceAndDisplayName) {
  VRM2_DATA_SYMBOL gold = Symbol(1, u"XAUUSD", u"101");
  gold.volumeList = {0.1, 0.5};
  Load(gold);
  Load(Symbol(2, u"EURUSD", u"201"));                    // no preset lots
  // Added to the store without a Load, so this product exists while its symbol pointer stays null.
  Store().AddProductFromSymbol(Symbol(3, u"NOREC", u"301"));  // not in the registry
  const struct {
    const char* source;
    const char* name;
    const char16_t* display;
    DWORD symbolId;  // 0: no registry record
    // Compared exactly, so the float step matters: the first preset lot, 0.1, passes through a
    // float, and 0.1f widened to double is not equal to 0.1. Without preset lots the default is
    // 1.0.
    double defaultVolume;
  } rows[] = {{"101", "XAUUSD", u"XAUUSD", 1, double(0.1f)}, {"201", "EURUSD", u"EURUSD", 2, 1.0},
              {"301", "NOREC", u"NOREC", 0, 1.0}};
  for (const auto& row : rows) {
    ProductEntry* p = Store().FindProductByName(row.source);
    ASSERT_TRUE(p) << row.source;
    EXPECT_EQ(p->name, row.name);
    EXPECT_EQ(p->displayName, CString(row.display));
    // Pointer equality: the product refers to the registry's own record and not to a copy, which
    // is why clearing the registry has to reset this field.
    EXPECT_EQ(p->symbol, row.symbolId ? CInterfaceSymbol::GetInstance()->Find(row.symbolId) : nullptr) << row.source;
    EXPECT_EQ(p->defaultVolume, row.defaultVolume) << row.source;
    EXPECT_EQ(Store().FindProductByCode(row.display), p);
    EXPECT_EQ(Store().FindProductByNameW(CString(row.source)), p);
  }
  EXPECT_EQ(Store().FindProductByCode(u"XAU.USD"), Store().FindProductByName("101")) << "found without its '.'";
  EXPECT_EQ(Store().FindProduct("XAUUSD"), Store().FindProductByName("101"));

  // A symbol whose source is stored only renames the product.
  VRM2_DATA_SYMBOL renamed = Symbol(1, u"GOLD", u"101");
  renamed.DipName = u"GOLD";
  // The return value is 1 although no product is created. Only the name changes: the display-name
  // map gains no GOLD key, even though DipName is GOLD as well.
  EXPECT_EQ(Store().AddProductFromSymbol(renamed), 1);
  EXPECT_EQ(Store().FindProductByName("101")->name, "GOLD");
  EXPECT_EQ(Store().FindProductByCode(u"GOLD"), nullptr);

  // A second entry of a stored source enters only the display-name map.
  auto* second = new ProductEntry;
  // The store keeps this very pointer, as the display-name lookup below returns it, and the test
  // does not delete it after AddProduct.
  second->source = "101";
  second->displayName = u"XAU2";
  Store().AddProduct(second);
  EXPECT_NE(Store().FindProductByName("101"), second);
  EXPECT_EQ(Store().FindProductByCode(u"XAU2"), second);
  EXPECT_NE(Log().find("AddProduct source=101"), std::string::npos);

  EXPECT_EQ(Store().FindFirstEnabledProduct(), Store().FindProductByName("101"));

  // Deleting: an unknown symbol is logged, a known one leaves both maps.
  EXPECT_FALSE(Store().DeleteProduct(99));
  EXPECT_NE(Log().find("MapProduct delete"), std::string::npos);
  // Taken right before the deletion, so that the check measures a difference and does not depend
  // on what earlier steps queued. A thread that looked the entry up earlier may still be reading
  // it, hence the delayed free.
  const std::size_t deferred = DeferredFreeCount();
  // The argument is the symbol id, 2, while the lookups below use the source 201 and the display
  // name.
  EXPECT_TRUE(Store().DeleteProduct(2));
  EXPECT_EQ(Store().FindProductByName("201"), nullptr);
  EXPECT_EQ(Store().FindProductByCode(u"EURUSD"), nullptr);
  EXPECT_EQ(DeferredFreeCount(), deferred + 1) << "freed later, not at once";

  // Aliases both ways, falling back to the input.
  Store().AddNameAlias("XAUUSD", "GOLD");
  Store().AddNameAlias("XAUUSD", "OTHER");  // a present key keeps its value
  const struct {
    const char* in;
    const char* mapped;
    const char* back;
  } aliases[] = {{"XAUUSD", "GOLD", "XAUUSD"}, {"GOLD", "GOLD", "XAUUSD"}, {"EURUSD", "EURUSD", "EURUSD"}};
  // MapProductName goes from key to alias and MapDisplayName from alias to key. GOLD is no key and
  // XAUUSD is no alias, so each comes back unchanged from the direction that does not know it;
  // EURUSD is in neither.
  for (const auto& a : aliases) {
    EXPECT_EQ(Store().MapProductName(a.in), a.mapped) << a.in;
    EXPECT_EQ(Store().MapDisplayName(a.in), a.back) << a.in;
  }

  // The registry's clear leaves no product pointing at a freed record, whichever runs first.
  CInterfaceSymbol::GetInstance()->Clear();
  // The product outlives the registry: it is still found here, with a null symbol, and disappears
  // only with ClearProducts.
  EXPECT_EQ(Store().FindProductByName("101")->symbol, nullptr);
  Store().ClearProducts();
  EXPECT_EQ(Store().FindProductByName("101"), nullptr);
  EXPECT_NE(Log().find("MapProduct clear."), std::string::npos);
}

// A figure comes from the product's registry record if there is one, then from the dictionary for
// lookups by code, and last from defaults, some of them chosen by the name. The rows cover each of
// these sources.
TEST_F(ProductsTest, FiguresOfASymbol) {
  VRM2_DATA_SYMBOL gold = Symbol(1, u"XAUUSD", u"101", 2);
  gold.minVolume = 0.01, gold.maxVolume = 50, gold.volumeList = {0.1, 1};
  Load(gold);
  VRM2_DATA_SYMBOL euro = Symbol(2, u"EURUSD", u"201", 5);
  // The two ratios differ so that the pip size shows which one is used: 1e-5 x 10 gives 1e-4,
  // while PipsRatio would give 1e-5.
  euro.Contract = 100000, euro.LargePipsRatio = 10, euro.PipsRatio = 1;
  Load(euro);
  VRM2_DATA_SYMBOL off = Symbol(3, u"OFF", u"301", 1);
  // With a ratio of 0 the pip size becomes 0.1 x 0 = 0.0, while the point size stays 0.1. Enable 0
  // is what turns the state to 2.
  off.Enable = 0, off.PipsRatio = 0;
  Load(off);
  // After the source and name come the three language names, then digits and ratio. Entry 401 has
  // no product, and 501 has 0 for both digits and ratio to reach the edge cases below.
  FileDict({Code("101", u"XAUUSD"), Code("401", u"DICTONLY", u"", u"", u"", 4), Code("501", u"ZERO", u"", u"", u"", 0, 0)});

  const struct {
    const char* name;
    int digits;
    DWORD contract;
    // For a known symbol the point is 10^-digits and the pip is the point times the ratio: XAUUSD
    // has 10^-2 = 0.01 and 0.01 x 10 = 0.1. Without a product both are 1.0, whatever digits the
    // name yields.
    double point, pip;
    int state, enable, tradable;
  } rows[] = {
      {"XAUUSD", 2, 100, 0.01, 0.1, 1, 1, 1},
      {"EURUSD", 5, 100000, 1e-5, 1e-4, 1, 1, 1},  // LargePipsRatio wins
      {"OFF", 1, 100, 0.1, 0.0, 2, 0, 1},
      {"UNKNOWN", 5, 1, 1.0, 1.0, 2, -1, -1},      // the configured default digits
      {"XAGUSD", 3, 1, 1.0, 1.0, 2, -1, -1},
      {"EURJPY", 3, 1, 1.0, 1.0, 2, -1, -1},
      {"GOLDX", 2, 1, 1.0, 1.0, 2, -1, -1},        // the configured gold code
      {"SILVX", 3, 1, 1.0, 1.0, 2, -1, -1},
      {"CLWTI", 2, 1, 1.0, 1.0, 2, -1, -1},
  };
  // Without a product the digits depend on the name alone: the silver names and EURJPY give 3,
  // GOLDX and CLWTI give 2, and a name that matches nothing gives 5.
  for (const auto& row : rows) {
    EXPECT_EQ(Store().GetDigits(row.name), row.digits) << row.name;
    EXPECT_EQ(Store().GetContractSize(row.name), row.contract) << row.name;
    EXPECT_DOUBLE_EQ(Store().GetPointSize(row.name), row.point) << row.name;
    EXPECT_DOUBLE_EQ(Store().GetPipSize(row.name), row.pip) << row.name;
    EXPECT_EQ(Store().GetSymbolState(row.name), row.state) << row.name;
    // Both start at 0, so the -1 expected for an unknown name proves that the call writes its
    // outputs even when it finds nothing.
    int enable = 0, tradable = 0;
    Store().GetSymbolFlags(row.name, &enable, &tradable);
    EXPECT_EQ(enable, row.enable) << row.name;
    EXPECT_EQ(tradable, row.tradable) << row.name;
  }
  EXPECT_NE(Log().find("nScale=2, GetPipsRatio=10, fValue=0.100000"), std::string::npos);

  const struct {
    const char* source;
    int digits, reduced;
  } codes[] = {{"101", 2, 2},    // XAUUSD keeps 2
               {"201", 5, 4},    // the product's digits before the dictionary's
               {"401", 4, 3},    // only in the dictionary
               {"501", 0, 1},    // a code of 0 digits
               {"999", 2, 1}};   // nowhere
  // The reduced count is one less than the digits but not below 1: 5 gives 4, and 0 gives 1.
  // XAUUSD is the exception and stays at 2, whereas the unknown 999, also with 2 digits, drops to
  // 1.
  for (const auto& c : codes) {
    EXPECT_EQ(Store().GetDigitsByCode(int(PackCode3(c.source))), c.digits) << c.source;
    EXPECT_EQ(GetReducedDigits(int(PackCode3(c.source))), c.reduced) << c.source;
  }

  double minVolume = -1, maxVolume = -1;
  // The leftover 9 shows that the call replaces the list; appending would give {9, 0.1, 1}.
  std::vector<double> values{9};
  Store().GetVolumeLimits(int(PackCode3("101")), &minVolume, &maxVolume, &values);
  EXPECT_EQ(minVolume, 0.01);
  EXPECT_EQ(maxVolume, 50);
  EXPECT_EQ(values, (std::vector<double>{0.1, 1}));
  // The variables still hold 0.01 and 50 from the call before, so 0.0 and 1.0 can only be defaults
  // written for an unknown code.
  Store().GetVolumeLimits(int(PackCode3("999")), &minVolume, &maxVolume, &values);
  EXPECT_EQ(minVolume, 0.0);
  EXPECT_EQ(maxVolume, 1.0);

  // 10^digits over the pip ratio of the quote information; 1.0 without a ratio.
  EXPECT_DOUBLE_EQ(Store().GetQuotePointSize("XAUUSD"), 10.0);
  // Entry 501 has 0 digits and ratio 0, so the formula would be 10^0 / 0; the fixed 1.0 avoids
  // that division.
  EXPECT_DOUBLE_EQ(Store().GetQuotePointSize("ZERO"), 1.0) << "a ratio of 0";
}

TEST_F(ProductsTest, TradabilityNow) {
  const __int64 now = kit::Utc(2024, 6, 5, 10);
  // Pinning the server time keeps the validity windows and trading hours below independent of the
  // machine's clock.
  SetTradeServerTime(now);
  auto make = [](DWORD id, const char16_t* name, BYTE type, BYTE enable, BYTE tradable, __int64 start = 0,
                 __int64 end = 0) {
    // The source is 100 plus the id, so id 4 has code 104. The dictionary entries further down
    // rely on this numbering.
    CString source = FormatString(u"%d", 100 + int(id));
    VRM2_DATA_SYMBOL s = Symbol(id, name, source.GetString());
    s.type = type, s.Enable = enable, s.Tradable = tradable, s.starttime = start, s.endtime = end;
    return s;
  };
  const struct {
    VRM2_DATA_SYMBOL symbol;
    // False leaves the symbol without any trading hours, which is what produces state 406 for
    // NIGHT.
    bool inTradeTime;
    bool tradable;
    // 404 stands for an unknown symbol, 405 for one outside its validity and 406 for one outside
    // trading time; otherwise the state is the Tradable value. State 1 alone does not mean
    // tradable: DISABLED and FUTOFF report 1 together with a false result, so callers need the
    // return value too.
    int state;
    // Differs from tradable for CLOSEONLY: with Tradable 3 a position may be closed, though the
    // symbol does not count as tradable.
    bool closable;
  } rows[] = {
      {make(1, u"OPEN", 0, 1, 1), true, true, 1, true},
      {make(2, u"NIGHT", 0, 1, 1), false, false, 406, false},
      {make(3, u"EXPIRED", 2, 1, 1, now - 7200, now - 1), true, false, 405, false},
      {make(4, u"LIVE", 2, 1, 1, now - 7200, now), true, true, 1, true},       // both ends included
      {make(5, u"EARLY", 2, 1, 1, now + 1, now + 7200), true, false, 405, false},
      {make(6, u"CLOSEONLY", 0, 1, 3), true, false, 3, true},
      {make(7, u"DISABLED", 0, 0, 1), true, false, 1, false},
      {make(8, u"REFERENCE", 0, 1, 2), true, false, 2, false},
      {make(9, u"FUTOFF", 2, 2, 1, now - 7200, now + 7200), true, false, 1, false},  // type 2 needs Enable 1
  };
  for (const auto& row : rows) {
    Load(row.symbol);
    if (row.inTradeTime) TradeAllWeek(row.symbol.id);
  }
  for (const auto& row : rows) {
    const std::string name = row.symbol.Name.ToUtf8();
    int state = 0, byCode = 0;
    EXPECT_EQ(Store().IsSymbolTradable(&state, name), row.tradable) << name;
    EXPECT_EQ(state, row.state) << name;
    // The lookup by code has to agree with the one by name in both result and state, so the same
    // row serves both.
    EXPECT_EQ(Store().IsSymbolTradableByName(int(PackCode3(row.symbol.Source.ToUtf8())), &byCode), row.tradable) << name;
    EXPECT_EQ(byCode, row.state) << name;
    EXPECT_EQ(Store().IsSymbolClosable(name), row.closable) << name;
  }
  int state = 0;
  EXPECT_FALSE(Store().IsSymbolTradable(&state, "NONE"));
  EXPECT_EQ(state, 404);
  EXPECT_FALSE(Store().IsSymbolTradableByName(int(PackCode3("999")), &state));
  EXPECT_EQ(state, 404);
  // A null state pointer is accepted, for callers that want only the answer.
  EXPECT_FALSE(Store().IsSymbolTradable(nullptr, "NONE"));

  // Counted: a symbol, a dictionary entry offered to the company, Tradable 1, in trading time.
  DictRecord hidden = Code("104", u"LIVE");
  hidden.visibilityMask = 0x2;  // the company mode is 1
  FileDict({Code("101", u"OPEN"), Code("102", u"NIGHT"), hidden, Code("106", u"CLOSEONLY"), Code("103", u"EXPIRED")});
  // Of the five entries LIVE drops out by its mask, NIGHT for lack of trading time and CLOSEONLY
  // because its Tradable is 3, which leaves two.
  EXPECT_EQ(Store().CountTradableProducts(), 2) << "OPEN and EXPIRED (the count does not check validity)";

  DictRecord quoteKind = Code("701", u"Q");
  // No product has code 701, so the positive answer rests on this first typeKey byte in the
  // dictionary.
  quoteKind.typeKey[0] = 3;
  FileDict({quoteKind});
  EXPECT_TRUE(IsTradableQuoteCode(int(PackCode3("701"))));
  EXPECT_FALSE(IsTradableQuoteCode(int(PackCode3("101"))));
  EXPECT_FALSE(IsTradableQuoteCode(int(PackCode3("999"))));
}

// GetQuoteInfo fills one item from several places: the product and its record, the dictionary, the
// stored OrderInfo.ini section and finally digits chosen by the name. Each row leaves out some of
// these to show which one takes over.
TEST_F(ProductsTest, QuoteInformationOfATradeSymbol) {
  VRM2_DATA_SYMBOL gold = Symbol(1, u"XAUUSD", u"101", 2);
  gold.DipName = u"Gold";
  Load(gold);
  Store().AddProductFromSymbol(Symbol(5, u"NOSYM", u"501"));  // a product without a record
  DictRecord masked = Code("401", u"MASKED", u"", u"", u"", 3, 8);
  masked.visibilityMask = 0x2;
  FileDict({Code("101", u"XAUUSD"), Code("501", u"NOSYM"), Code("301", u"NOPROD", u"", u"", u"", 4, 7), masked});
  // A section counts only if it has Pips: DIGITONLY keeps the 5 digits chosen by name, although
  // Digit=1 is stored. Digits above 10 are cut to 10, so 15 and 255 end up the same.
  home.Write("UserData/80001/OrderInfo.ini",
             "[STORED]\nDigit=4\nPips=9\n[PIPSONLY]\nPips=3\n[DIGITONLY]\nDigit=1\n[WIDE]\nDigit=15\nPips=9\n"
             "[WIDEST]\nDigit=255\nPips=9\n");

  const struct {
    const char* symbol;
    // NOSYM gives FALSE with bTradable 1, so the result has to be tested before the flag is used.
    BOOL result;
    int tradable, state, digits, ratio, inDict;
    // For XAUUSD this is the DipName, Gold, while the name stays XAUUSD. In the other rows both
    // are the same.
    const char16_t* text;
    const char16_t* name;
  } rows[] = {
      {"XAUUSD", TRUE, 1, 1, 2, 10, 1, u"Gold", u"XAUUSD"},
      {"NOSYM", FALSE, 1, 404, 2, -5, 1, u"NOSYM", u"NOSYM"},
      {"NOPROD", TRUE, 0, 404, 4, 7, 1, u"NOPROD", u"NOPROD"},
      {"FX/EURJPY", TRUE, 0, 404, 3, -5, 0, u"EURJPY", u"EURJPY"},  // the part after '/' counts
      {"GOLDX", TRUE, 0, 404, 2, -5, 0, u"GOLDX", u"GOLDX"},
      {"SILVX", TRUE, 0, 404, 3, -5, 0, u"SILVX", u"SILVX"},
      {"LLS", TRUE, 0, 404, 3, -5, 0, u"LLS", u"LLS"},
      {"ZZZ", TRUE, 0, 404, 5, -5, 0, u"ZZZ", u"ZZZ"},
      {"STORED", TRUE, 0, 404, 4, 9, 0, u"STORED", u"STORED"},        // stored Digit and Pips win
      {"DIGITONLY", TRUE, 0, 404, 5, -5, 0, u"DIGITONLY", u"DIGITONLY"},  // no Pips: nothing stored
      // More price decimals than any price carries: read as the most the program shows.
      {"WIDE", TRUE, 0, 404, 10, 9, 0, u"WIDE", u"WIDE"},
      {"WIDEST", TRUE, 0, 404, 10, 9, 0, u"WIDEST", u"WIDEST"},
  };
  for (const auto& row : rows) {
    SymbolSearchItem info;
    info.nValue = -5;  // left alone where nothing sets the ratio
    EXPECT_EQ(Store().GetQuoteInfo(&info, nullptr, row.symbol), row.result) << row.symbol;
    EXPECT_EQ(info.bTradable, row.tradable) << row.symbol;
    EXPECT_EQ(info.nCategory, row.state) << row.symbol;
    EXPECT_EQ(info.nDigits, row.digits) << row.symbol;
    EXPECT_EQ(info.nValue, row.ratio) << row.symbol;
    EXPECT_EQ(info.bInDict, row.inDict) << row.symbol;
    EXPECT_EQ(info.strText, CString(row.text)) << row.symbol;
    EXPECT_EQ(info.strSymbol, CString(row.name)) << row.symbol;
  }
  // A stored Pips replaces the dictionary's ratio of a code without a product.
  home.Write("UserData/80001/OrderInfo.ini", "[NOPROD]\nDigit=1\nPips=3\n");
  SymbolSearchItem stored;
  Store().GetQuoteInfo(&stored, nullptr, "NOPROD");
  // Only the ratio is replaced, from 7 to 3. The stored Digit=1 loses to the dictionary's 4,
  // unlike STORED above, which has no dictionary entry and takes both stored values.
  EXPECT_EQ(stored.nDigits, 4);
  EXPECT_EQ(stored.nValue, 3);
}

TEST_F(ProductsTest, TradeInformationOfACode) {
  Load(Symbol(1, u"XAUUSD", u"101", 2));
  Load(Symbol(2, u"SPOT", u"121", 3));
  DictRecord masked = Code("401", u"MASKED", u"", u"", u"", 3, 8);
  masked.visibilityMask = 0x2;
  FileDict({Code("101", u"XAUUSD"), Code("121", u"SPOT"), Code("301", u"NOPROD", u"", u"", u"", 4, 7), masked});
  const struct {
    const char* source;
    int demo;
    bool result;
    // MASKED shows that a hidden entry still supplies its digits and ratio, 3 and 8, while inDict
    // is 0. For 999 the lookup fails, yet tradable is 1, so here too the result has to be tested
    // first.
    int tradable, state, digits, ratio, inDict;
  } rows[] = {
      {"101", 0, true, 1, 1, 2, 10, 1},
      {"121", 0, true, 1, 1, 3, 10, 1},
      {"121", 1, true, 0, 1, 3, 10, 1},   // "121" is not traded in the demo environment
      {"301", 0, true, 0, 404, 4, 7, 1},  // dictionary only
      {"401", 0, true, 0, 404, 3, 8, 0},  // not offered to the company
      {"999", 0, false, 1, 404, 2, 10, 1},
  };
  for (const auto& row : rows) {
    // Set for each row because the switch lives in the shared configuration: the demo value of the
    // second 121 row would otherwise carry over into the rows after it.
    CConfig::GetInstance()->SetDemo(row.demo);
    SymbolSearchItem info;
    EXPECT_EQ(Store().GetCodeTradeInfo(int(PackCode3(row.source)), &info), row.result) << row.source;
    EXPECT_EQ(info.bTradable, row.tradable) << row.source << " demo " << row.demo;
    EXPECT_EQ(info.nCategory, row.state) << row.source;
    EXPECT_EQ(info.nDigits, row.digits) << row.source;
    EXPECT_EQ(info.nValue, row.ratio) << row.source;
    EXPECT_EQ(info.bInDict, row.inDict) << row.source;
  }
}

TEST_F(ProductsTest, CodeTexts) {
  // The letter before the digit is the futures month, F for January up to Z for December, and the
  // digit is the year: CLF6 is CL, F = 01 and 6 = 16, giving USOil1601. In BA5 the A is no month
  // letter, so only the year appears. CL6 has no letter left for the month and fails. Text after a
  // space does not change the result.
  const struct {
    const char16_t* code;
    bool ok;
    const char16_t* out;
  } futures[] = {{u"BZ5", true, u"UKOil1512"}, {u"CLF6", true, u"USOil1601"}, {u"BA5", true, u"UKOil15"},
                 {u"HK50", true, u"HK50"},     {u"XSP500", true, u"XSP500"},  {u"ABC", false, u"ABC"},
                 {u"CL6", false, u"CL6"},      {u"BZ5 2015/12", true, u"UKOil1512"},
                 {u"CLF6 Futures 2016/01", true, u"USOil1601"}};
  for (const auto& f : futures) {
    // The junk shows that the output is overwritten even when the conversion returns false; it
    // then holds the input.
    CString out = u"junk";
    EXPECT_EQ(ConvertFuturesCode(&out, f.code), f.ok) << CString(f.code).ToUtf8();
    EXPECT_EQ(out, CString(f.out)) << CString(f.code).ToUtf8();
  }
  // The price moves to a multiple of 10^(1 - digits), one decimal coarser than shown, and is
  // printed with all its digits. With 2 digits the step is 0.1, so 1.23 becomes 1.30 or 1.20; with
  // 0 digits it is 10, so 123.4 becomes 120. A price already on a step, such as 1.20, must not
  // move up another one.
  const struct {
    int digits;
    bool up;
    double price;
    const char16_t* text;
  } prices[] = {{2, true, 1.23, u"1.30"}, {2, false, 1.23, u"1.20"}, {2, true, 1.20, u"1.20"},
                {2, true, 1.99, u"2.00"}, {3, true, 2350.101, u"2350.110"}, {0, false, 123.4, u"120"}};
  for (const auto& p : prices)
    EXPECT_EQ(FormatPriceWithDigits(p.digits, p.up, p.price), CString(p.text)) << p.price << " " << p.up;
  // Anything up to the '/' is dropped, then come the leading letters and the digits directly after
  // them. AB12C3 stops at the C, so the final 3 is lost.
  const struct {
    const char16_t* code;
    const char16_t* letters;
    const char16_t* digits;
  } splits[] = {{u"X/IF2312", u"IF", u"2312"}, {u"AB12C3", u"AB", u"12"}, {u"ABC", u"ABC", u""}, {u"123", u"", u"123"}};
  for (const auto& s : splits) {
    CString letters, digits;
    SplitLettersDigits(s.code, &letters, &digits);
    EXPECT_EQ(letters, CString(s.letters)) << CString(s.code).ToUtf8();
    EXPECT_EQ(digits, CString(s.digits)) << CString(s.code).ToUtf8();
  }
  // In these rows kind 1 is type 2 with Enable 1, and kind 2 is type 0, 1 or 2 with Enable 0 or 2.
  // An enabled type 0 symbol, type 3 and Enable 5 all give -1.
  const struct {
    BYTE type, enable;
    bool empty;
    int kind;
  } classes[] = {{2, 1, false, 1}, {2, 0, false, 2}, {2, 2, false, 2}, {2, 5, false, -1}, {2, 1, true, -1},
                 {0, 0, false, 2}, {1, 2, false, 2}, {0, 1, false, -1}, {3, 0, false, -1}};
  for (const auto& c : classes) {
    VRM2_DATA_SYMBOL s = Symbol(1, c.empty ? u"" : u"X");
    // Name2 is blanked along with the name. Type 2 with Enable 1 would otherwise be kind 1, so the
    // missing names alone account for the -1.
    s.Name2 = c.empty ? u"" : u"Y";
    s.type = c.type, s.Enable = c.enable;
    EXPECT_EQ(ClassifySymbolRecord(s), c.kind) << int(c.type) << " " << int(c.enable) << " " << c.empty;
  }
}

TEST_F(ProductsTest, NamesInTheLanguages) {
  Load(Symbol(1, u"XAUUSD", u"101"));
  VRM2_DATA_SYMBOL oil = Symbol(2, u"OIL", u"CLF6");
  oil.type = 2;
  Load(oil);
  VRM2_DATA_SYMBOL index = Symbol(3, u"IDX", u"IDX1");
  index.type = 2;
  Load(index);
  Load(Symbol(4, u"FX/NODICT", u"401"));
  Load(Symbol(5, u"EMPTYN", u"501"));
  FileDict({Code("101", u"XAUUSD", u"黄金", u"黃金", u"Gold"), Code("CLF6", u"CLF6", u"原油", u"", u"CLF6"),
            Code("IDX1", u"IDX1", u"指数", u"指數", u"X/ABC"), Code("501", u"EMPTYN")});
  const struct {
    const char* name;
    // 0 picks the simplified Chinese name, 1 the traditional one and 2 the English one.
    int language;
    const char16_t* shown;
    bool found;
  } rows[] = {
      {"XAUUSD", 0, u"黄金", true}, {"XAUUSD", 1, u"黃金", true}, {"XAUUSD", 2, u"Gold", true},
      {"OIL", 2, u"USOil1601", true},   // a type-2 English name is a futures name
      {"OIL", 1, u"CLF6", true},        // the dictionary fills a missing name from the English one
      {"EMPTYN", 0, u"EMPTYN", true},   // an empty name gives the input back
      {"IDX", 2, u"ABC", true},         // or, not one, the text after its last '/'
      {"FX/NODICT", 0, u"FX/NODICT", false},
      {"NONE", 0, u"NONE", false},
  };
  for (const auto& row : rows) {
    // Starts as the opposite of the expected value, so a call that never writes the flag fails the
    // check.
    bool found = !row.found;
    // The English CLF6 of OIL passes through the futures conversion and becomes USOil1601, whereas
    // language 1 shows the same text unconverted. X/ABC of IDX is not a futures code, so its part
    // after the '/' is used.
    EXPECT_EQ(Store().GetShowNameForLanguage(row.name, row.language, &found), CString(row.shown))
        << row.name << " " << row.language;
    EXPECT_EQ(found, row.found) << row.name;
  }
  EXPECT_EQ(Store().GetProductShowName("XAUUSD"), CString(u"黄金")) << "Lexora's language 0";
  // GetShowNameForLanguage returns the whole FX/NODICT for the same product; only this call cuts
  // the prefix, and only for a known product, as A/B below shows.
  EXPECT_EQ(Store().GetProductShowNameW(u"FX/NODICT"), CString(u"NODICT")) << "no entry: after the last '/'";
  EXPECT_EQ(Store().GetProductShowName("A/B"), CString(u"A/B")) << "unknown product: the input";
  EXPECT_EQ(Store().GetProductShortName(2, "XAUUSD"), CString(u"Gold"));
  // The charts ask by the quote source.
  const struct {
    int selector;
    const char* source;
    const char16_t* label;
  } chartLabels[] = {{0, "101", u"黄金"}, {1, "101", u"黃金"}, {2, "101", u"Gold"}, {0, "999", u"999"}};
  for (const auto& c : chartLabels)
    EXPECT_EQ(ChartProductPort().GetProductShortName(c.selector, c.source), CString(c.label)) << c.selector << c.source;

  CString gb = u"x", big5 = u"x", en = u"x";
  // These are the dictionary's names as stored: the English one stays CLF6, without the futures
  // conversion applied when it is shown.
  Store().GetProductNames(&gb, &big5, &en, "OIL");
  EXPECT_EQ(gb, CString(u"原油"));
  EXPECT_EQ(big5, CString(u"CLF6"));
  EXPECT_EQ(en, CString(u"CLF6"));
  Store().GetProductNames(&gb, &big5, &en, "EMPTYN");
  EXPECT_EQ(gb, CString(u"EMPTYN"));
  EXPECT_EQ(big5, CString(u"EMPTYN"));
  EXPECT_EQ(en, CString(u"EMPTYN"));
  // All three still hold EMPTYN, so finding them empty proves that an unknown name clears the
  // outputs.
  Store().GetProductNames(&gb, &big5, &en, "NONE");
  EXPECT_TRUE(gb.IsEmpty() && big5.IsEmpty() && en.IsEmpty());
}

TEST_F(ProductsTest, PerProductTotals) {
  // Direction 1 is a buy and 2 a sell. The amounts grow in proportion to the lots, so the expected
  // figures follow from the lots alone: 1.5 x 2350 = 3525.
  auto in = [](BYTE direction, double lots) { return ProductTotalsInput{"XAUUSD", direction, lots, lots * 2350, lots * 10}; };
  // The rows work on one record and must run in this order. Removing 1.2 of 1.0 buy lots sets the
  // whole side to 0; plain subtraction would leave -0.2 lots and an amount of -470. The record
  // goes only once the sell side is empty too.
  const struct {
    const char* step;
    bool add;
    ProductTotalsInput input;
    bool present;
    double buyLots, sellLots, buyAmount;
  } rows[] = {
      {"first buy creates", true, in(1, 1.0), true, 1.0, 0, 2350},
      {"buy accumulates", true, in(1, 0.5), true, 1.5, 0, 3525},
      {"sell on its side", true, in(2, 2.0), true, 1.5, 2.0, 3525},
      {"part of the buys", false, in(1, 0.5), true, 1.0, 2.0, 2350},
      {"buys to zero zero the side", false, in(1, 1.2), true, 0, 2.0, 0},
      {"sells to zero remove the record", false, in(2, 2.0), false, 0, 0, 0},
      {"unknown symbol does nothing", false, in(2, 1.0), false, 0, 0, 0},
  };
  for (const auto& row : rows) {
    if (row.add) Store().AddProductInfo(row.input);
    else Store().DeleteProductInfo(row.input);
    ProductTotals* t = Store().FindProductInfo("XAUUSD");
    ASSERT_EQ(t != nullptr, row.present) << row.step;
    if (!t) continue;
    EXPECT_DOUBLE_EQ(t->buy[0], row.buyLots) << row.step;
    EXPECT_DOUBLE_EQ(t->sell[0], row.sellLots) << row.step;
    EXPECT_DOUBLE_EQ(t->buy[1], row.buyAmount) << row.step;
  }
  Store().AddProductInfo(in(1, 1.0));
  Store().AddProductInfo({"EURUSD", 2, 3.0, 0, 0});
  // Buys and sells are added, not netted: 1.0 bought plus 3.0 sold is 4.0.
  EXPECT_DOUBLE_EQ(Store().SumProductVolumes(), 4.0);
  Store().ClearOneProductInfo("XAUUSD");
  ASSERT_TRUE(Store().FindProductInfo("XAUUSD"));
  EXPECT_EQ(Store().FindProductInfo("XAUUSD")->buy[0], 0.0) << "cleared, the record stays";
  Store().ClearOneProductInfo("NONE");
  EXPECT_NE(Log().find(" CTradeData::ClearOneProductInfo"), std::string::npos);
}

TEST_F(ProductsTest, TheSymbolRegistry) {
  CInterfaceSymbol& registry = *CInterfaceSymbol::GetInstance();
  VRM2_DATA_SYMBOL first = Symbol(10, u"XAUUSD");
  first.Name2 = u"00388.HK";
  first.DipName = u"Gold";
  registry.Add(first);
  VRM2_DATA_SYMBOL again = first;
  again.Digits = 7;
  registry.Add(again);
  EXPECT_EQ(registry.Find(10)->Digits, 2) << "a present id keeps its first record";
  VRM2_DATA_SYMBOL euro = Symbol(20, u"EURUSD");
  euro.Name2 = u"eurusd";
  registry.Add(euro);

  // Same name but another group: the update is refused with 0, and no new record is created for id
  // 99.
  VRM2_DATA_SYMBOL otherGroup = Symbol(99, u"XAUUSD");
  otherGroup.Groupid = 8;
  EXPECT_EQ(registry.Update(otherGroup), 0);
  EXPECT_EQ(registry.Find(99), nullptr);
  // The record is matched by name and group, not by id: id 99 updates record 10, which keeps its
  // id and DipName. The incoming DipName lands in Name2.
  VRM2_DATA_SYMBOL update = Symbol(99, u"XAUUSD", u"102", 3);
  update.DipName = u"New gold";
  EXPECT_EQ(registry.Update(update), 1);
  const VRM2_DATA_SYMBOL* updated = registry.Find(10);
  ASSERT_TRUE(updated);
  EXPECT_EQ(updated->id, 10u);
  EXPECT_EQ(updated->DipName, CString(u"Gold"));
  EXPECT_EQ(updated->Name2, CString(u"New gold"));
  EXPECT_EQ(updated->Digits, 3);
  EXPECT_EQ(updated->Source, CString(u"102"));
  EXPECT_EQ(registry.Find(99), nullptr);

  // The update above overwrote Name2, and HKEX is found only through this value.
  registry.Find(10)->Name2 = u"00388.HK";
  const struct {
    const char16_t* name;
    DWORD id;  // 0: none
  } names[] = {{u"HKEX", 10}, {u"hkex", 0}, {u"EUR/USD", 20}, {u"EUR.USD", 20}, {u"Eur/Usd", 20}, {u"00388.HK", 10},
               {u"Apple Inc", 0}};
  // The separator in a currency pair is ignored, and so is its case, as Eur/Usd shows. The
  // exchange name is case-sensitive: hkex finds nothing.
  for (const auto& n : names) {
    const VRM2_DATA_SYMBOL* found = registry.FindByName(n.name);
    EXPECT_EQ(found ? found->id : 0u, n.id) << CString(n.name).ToUtf8();
  }
  // The log holds a code and not the text asked for, so the name is translated before the search.
  EXPECT_NE(Log().find("AAPL"), std::string::npos) << "a name not found is logged";

  EXPECT_EQ(registry.MarkWithdrawn(77), 0);
  EXPECT_EQ(registry.MarkWithdrawn(20), 1);
  // A withdrawn symbol stays in the registry and can still be found; only its Enable value
  // changes.
  EXPECT_EQ(registry.Find(20)->Enable, 2);
  registry.Clear();
  EXPECT_EQ(registry.Count(), 0u);
}

TEST_F(ProductsTest, OrderInformationOfTheSymbols) {
  VRM2_DATA_SYMBOL s = Symbol(1, u"XAUUSD", u"101", 2);
  // With LargePipsRatio at 0, PipsRatio is the value that ends up under Pips in the file.
  s.LargePipsRatio = 0, s.PipsRatio = 10;
  int digits = -7, pips = -7;
  EXPECT_FALSE(ReadSymbolOrderInfo(u"101", &digits, &pips));
  EXPECT_EQ(digits, -7) << "no file: outputs untouched";
  EXPECT_EQ(pips, -7);
  SaveSymbolOrderInfo(s);
  EXPECT_EQ(home.Read("UserData/80001/OrderInfo.ini"), "[101]\nDigit=2\nPips=10\n");
  EXPECT_TRUE(ReadSymbolOrderInfo(u"101", &digits, &pips));
  EXPECT_EQ(digits, 2);
  EXPECT_EQ(pips, 10);
  home.Write("UserData/80001/OrderInfo.ini", "[101]\nDigit=4\n");
  EXPECT_FALSE(ReadSymbolOrderInfo(u"101", &digits, &pips)) << "\"Digit\" without \"Pips\" is nothing stored";
  // A failed read may still change the outputs: once the section exists, the digits found are
  // written and the missing pips become -1. Only without a file do both stay untouched.
  EXPECT_EQ(digits, 4);
  EXPECT_EQ(pips, -1);
}

}  // namespace
