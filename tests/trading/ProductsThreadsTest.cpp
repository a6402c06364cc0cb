// The products as market-data threads read them while the user-interface thread reloads the
// symbol registry and the product table (run it under ThreadSanitizer and AddressSanitizer).
#include <atomic>
#include <thread>

#include "ProductsKit.h"
#include "shell/TradeSymbolMapping.h"

namespace {

TEST_F(ProductsTest, MarketDataReadsWhileTheRegistryAndProductsReload) {
  constexpr BYTE kDictDigits = 9;
  SetTradeServerTime(1717581600);  // a Wednesday, 10:00 UTC
  std::vector<VRM2_DATA_SYMBOL> symbols;
  std::vector<DictRecord> codes;
  for (int i = 0; i < 8; ++i) {
    const std::string source = std::to_string(101 + i);
    const CString name = FormatString(u"SYM%d", i);
    symbols.push_back(Symbol(DWORD(i + 1), name.GetString(), CString(source.c_str()).GetString(), BYTE(i % 6)));
    codes.push_back(Code(source.c_str(), name.Str(), u"", u"", u"", kDictDigits));
  }
  FileDict(codes);
  for (const auto& s : symbols) TradeAllWeek(s.id);

  std::atomic<bool> done{false};
  std::atomic<int> rounds{0}, wrongDigits{0};
  std::thread marketData([&] {
    const ITradeDataReader& reader = GetTradeDataReader();
    for (int round = 0; !done.load(); ++round, ++rounds) {
      const int i = round % 8;
      const int code = int(PackCode3(std::to_string(101 + i)));
      SymbolSearchItem info;
      // The symbol's digits, or while it is being reloaded the dictionary's, never anything else.
      if (reader.GetCodeTradeInfo(code, &info) && info.nDigits != i % 6 && info.nDigits != kDictDigits) ++wrongDigits;
      const int digits = reader.GetDigitsByCode(code);
      if (digits != i % 6 && digits != kDictDigits) ++wrongDigits;
      int state = 0;
      reader.IsSymbolTradableByName(code, &state);
      std::string symbol;
      CodeIdToTradeSymbol(code, symbol);
    }
  });
  while (rounds.load() == 0) std::this_thread::yield();
  for (int reload = 0; reload < 1000; ++reload) {
    CInterfaceSymbol::GetInstance()->Clear();
    Store().ClearProducts();
    for (const auto& s : symbols) Load(s);
  }
  done = true;
  marketData.join();
  EXPECT_EQ(wrongDigits.load(), 0);
  EXPECT_GT(rounds.load(), 0);
}

}  // namespace
