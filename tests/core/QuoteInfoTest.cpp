// The trading side's product lookup as core reaches it: forwarded while registered, a plain
// "not known" without it.
#include <gtest/gtest.h>

#include "core/QuoteInfo.h"

namespace {

TEST(QuoteInfoTest, SymbolSearchItemStartsWithItsDefaults) {
  SymbolSearchItem item;
  EXPECT_EQ(item.nDigits, 2);
  EXPECT_EQ(item.bTradable, 0);
  EXPECT_EQ(item.nCategory, 0);
  EXPECT_TRUE(item.strText.IsEmpty());
  EXPECT_TRUE(item.strSymbol.IsEmpty());
  EXPECT_TRUE(item.strQuoteCode.IsEmpty());
  EXPECT_EQ(item.nValue, 1);
  EXPECT_EQ(item.nReserved, 0);
  EXPECT_EQ(item.bInDict, 1);
}

TEST(QuoteInfoTest, ForwardsToTheRegisteredLookupOnly) {
  SymbolSearchItem item;
  // Nothing is registered yet, so the answer is FALSE and the item keeps its defaults.
  EXPECT_FALSE(GetQuoteInfo(&item, nullptr, "XAUUSD"));
  EXPECT_EQ(item.bTradable, 0);

  std::string seenSymbol;
  const CodeDictItem* seenEntry = nullptr;
  // The lookup captures locals by reference, so it has to be unregistered before this test
  // returns.
  SetQuoteInfoLookup([&](SymbolSearchItem* out, const CodeDictItem* entry, const std::string& symbol) {
    seenSymbol = symbol;
    seenEntry = entry;
    out->bTradable = 1;
    out->strQuoteCode = u"XAUUSD";
    return TRUE;
  });
  CodeDictItem entry;
  EXPECT_TRUE(GetQuoteInfo(&item, &entry, "XAUUSD"));
  EXPECT_EQ(seenSymbol, "XAUUSD");
  EXPECT_EQ(seenEntry, &entry);
  EXPECT_EQ(item.bTradable, 1);
  // The registered lookup would write through the null item, so this FALSE shows that the call is
  // refused before it gets there.
  EXPECT_FALSE(GetQuoteInfo(nullptr, nullptr, "XAUUSD"));

  SetQuoteInfoLookup(nullptr);
  // A new item is needed, because the first one still holds what the lookup wrote.
  SymbolSearchItem fresh;
  EXPECT_FALSE(GetQuoteInfo(&fresh, nullptr, "XAUUSD"));
  EXPECT_TRUE(fresh.strQuoteCode.IsEmpty());
}

}  // namespace
