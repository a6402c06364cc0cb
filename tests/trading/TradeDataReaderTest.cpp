/*
 * Checks what a CTradeData answers through ITradeDataReader when it holds aliases and a currency
 * but no products, and how the process-wide reader can be swapped. The first test fills the model
 * under its lock and reads back through the interface. The second installs a substitute that
 * GetTradeDataReader hands out until the pointer is set back to null.
 */
#include <gtest/gtest.h>

#include <string>

#include "TradeDataTestAccess.h"
#include "marketdata/MarketHelpers.h"

namespace {

using A = TradeDataTestAccess;

TEST(TradeDataReader, AliasesCurrencyAndCodesWithoutProducts) {
  CTradeData store;
  {
    CScopedLock lock(A::ModelLock(store));
    A::Get(store).nameToDisplay = {{"XAUUSD", "GOLD"}, {"EMPTY", ""}};
    A::Get(store).group.Currency = u"CNY";
  }
  const ITradeDataReader& reader = store;
  struct Case {
    // An alias that is an empty string counts as none, so EMPTY maps to itself just like EURUSD,
    // which has no entry.
    std::string name, mapped;
  } cases[] = {{"XAUUSD", "GOLD"}, {"EMPTY", "EMPTY"}, {"EURUSD", "EURUSD"}, {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(reader.MapProductName(c.name), c.mapped) << c.name;
  EXPECT_EQ(reader.GetAccountCurrency(), u"CNY");

  // No product and no dictionary entry: the code cannot be mapped.
  SymbolSearchItem info;
  EXPECT_FALSE(reader.GetCodeTradeInfo(0x313031, &info));
  EXPECT_FALSE(IsCodeTradable(0x313031));
  EXPECT_EQ(info.nDigits, 2);
  EXPECT_EQ(info.nValue, 10);
}

TEST(TradeDataReader, ATestReaderStandsInForTheStoreWhileInstalled) {
  struct Reader : ITradeDataReader {
    bool CopyProductBySource(const std::string&, ProductSnapshot*) const override { return false; }
    bool CopyProductByDisplayName(const CString&, ProductSnapshot*) const override { return false; }
    std::vector<VRM2_TRADETIME_INFO> CopyTradeTimesOfSymbol(DWORD) const override { return {}; }
    std::vector<VRM2_HOLIDAY_INFO> CopyHolidaysOfSymbol(const CString&) const override { return {}; }
    bool GetCodeTradeInfo(int, SymbolSearchItem*) const override { return true; }
    int GetDigitsByCode(int) const override { return 2; }
    bool IsSymbolTradableByName(int, int*) const override { return false; }
    std::string MapProductName(const std::string& name) const override { return name; }
    CString GetAccountCurrency() const override { return u"TEST"; }
  } fake;
  SetTradeDataReaderForTest(&fake);
  EXPECT_EQ(&GetTradeDataReader(), &fake);
  // The substitute is a local object, so it must be uninstalled before the test returns; null
  // makes the accessor give the singleton again.
  SetTradeDataReaderForTest(nullptr);
  EXPECT_EQ(&GetTradeDataReader(), static_cast<ITradeDataReader*>(CTradeData::GetInstance()));
}

}  // namespace
