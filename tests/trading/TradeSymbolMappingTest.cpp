// The account group's kind and the two translations between trade symbols and market-data codes.
#include "ProductsKit.h"
#include "shell/TradeSymbolMapping.h"

namespace {

// The tests set a group name in the store, let ClassifyServerKind derive the account kind, and
// check what follows from it. The first covers the kind itself, the second how that kind steers
// CodeIdToTradeSymbol and TradeSymbolToCodeId. Letter case does not matter, qvpm wins over pm, and
// a name with both pm and FX counts as neither.
TEST_F(ProductsTest, TheGroupNameGivesTheAccountKind) {
  const struct {
    const char16_t* group;
    int kind;
  } rows[] = {{u"QVPM-pm", kAccountKindQvpm},  {u"x-qvpm", kAccountKindQvpm}, {u"demo-pm", kAccountKindPreciousMetals},
              {u"PM", kAccountKindPreciousMetals}, {u"demo-fx", kAccountKindForex}, {u"FX", kAccountKindForex},
              {u"pm-FX", kAccountKindOther},   {u"plain", kAccountKindOther},  {u"", kAccountKindOther}};
  for (const auto& row : rows) {
    VRM2_GROUP_INFO group;
    group.Name = row.group;
    Store().SetGroupInfo(group);
    EXPECT_EQ(ClassifyServerKind(), row.kind != kAccountKindOther ? TRUE : FALSE) << CString(row.group).ToUtf8();
    EXPECT_EQ(GetAccountKind(), row.kind) << CString(row.group).ToUtf8();
  }
}

TEST_F(ProductsTest, SymbolsAndCodesTranslate) {
  DictRecord masked = Code("401", u"HIDDEN");
  // With this mask the code is in the dictionary but not offered: its row gets FALSE, yet the name
  // HIDDEN is still filled in.
  masked.visibilityMask = 0x2;
  FileDict({Code("101", u"XAUUSD"), Code("201", u"EURUSD"), masked});
  // XAU is not in the dictionary, so only the precious-metals row, which unpacks the code's own
  // text, can translate it.
  const int gold = int(PackCode3("101")), xau = int(PackCode3("XAU"));
  const struct {
    const char* step;
    const char16_t* group;  // null: the group is not known yet
    int code;
    BOOL toSymbol;
    const char* symbol;
    // Independent of the code above: the last row turns gold into XAUUSD but looks up HIDDEN.
    const char* fromSymbol;
    BOOL toCode;
    int expectedCode;
  } rows[] = {
      {"before the group: codes through the dictionary", nullptr, gold, TRUE, "XAUUSD", "XAUUSD", FALSE, 0},
      {"before the group: a code not offered", nullptr, int(PackCode3("401")), FALSE, "HIDDEN", "HIDDEN", FALSE, 0},
      {"before the group: an unknown code", nullptr, xau, FALSE, "", "XAU", FALSE, 0},
      {"pm: packed texts both ways", u"demo-pm", xau, TRUE, "XAU", "XAU", TRUE, xau},
      {"pm and FX: the dictionary", u"pm-FX", gold, TRUE, "XAUUSD", "XAUUSD", TRUE, gold},
      {"fx: names without '/'", u"demo-fx", int(PackCode3("201")), TRUE, "EURUSD", "EUR/USD", TRUE, int(PackCode3("201"))},
      {"fx: a symbol the dictionary does not offer", u"demo-fx", gold, TRUE, "XAUUSD", "HIDDEN", FALSE, 0},
  };
  for (const auto& row : rows) {
    // Set for each row, since without a known group even XAUUSD gets no code.
    SetServerKindKnown(row.group != nullptr);
    VRM2_GROUP_INFO group;
    group.Name = row.group ? row.group : u"";
    Store().SetGroupInfo(group);
    ClassifyServerKind();
    std::string symbol;
    EXPECT_EQ(CodeIdToTradeSymbol(row.code, symbol), row.toSymbol) << row.step;
    EXPECT_EQ(symbol, row.symbol) << row.step;
    // Starts at 0, the value expected after a failed lookup.
    int code = 0;
    EXPECT_EQ(TradeSymbolToCodeId(row.fromSymbol, code), row.toCode) << row.step;
    EXPECT_EQ(code, row.expectedCode) << row.step;
  }
}

}  // namespace
