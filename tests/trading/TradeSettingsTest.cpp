// The account's trade files: the trade-settings block in TradeSetting.ini and the one-click volume
// in OrderInfo.ini.
#include "ProductsKit.h"
#include "trading/TradeSettingsFiles.h"

namespace {

// Each test puts ini text under UserData/80001 in the fixture's home folder, runs the store or
// SaveOneClickVolume on it, and compares either the values loaded or the exact text written.
// Loading replaces what the store holds, so the steps alternate between setting memory and reading
// the file to tell the two apart. The login account held by CConfig picks the folder, which is why
// the second test changes it only after its ordinary writes.
TEST_F(ProductsTest, TradeSettingsLoadAndSave) {
  // No field is zero, so one that a failed load left alone would show against the six zeros below.
  TradeSettings dirty{2, 1, true, 3, 4, 5};
  Store().SetTradeSettings(dirty);
  EXPECT_FALSE(Store().LoadTradeSetting()) << "no file";
  const TradeSettings zero = Store().GetTradeSettings();
  EXPECT_EQ((std::vector<double>{double(zero.TradeMode), double(zero.CloseMode), double(zero.IsConstVol), zero.ConstVol,
                                 zero.LastVol, zero.CurrentVol}),
            (std::vector<double>(6, 0.0)));

  const struct {
    const char* file;
    int tradeMode, closeMode;
    bool constant;
    double constVol, lastVol;
  } loads[] = {
      {"[TradeSet]\nTradeMode=1\nCloseMode=2\n[VOLSet]\nIsConstVol=7\nConstVol=1.50\nLastVol=0.20\n", 1, 2, true, 1.5, 0.2},
      {"[VOLSet]\nConstVol=abc\nLastVol=\n", 0, 0, false, 0.0, 0.0},
      {"", 0, 0, false, 0.0, 0.0},
  };
  // The rows share one store: the zeros of the second also prove that 1.5 and 0.20 from the first
  // do not linger. An empty file still counts as loaded, unlike a missing one.
  for (const auto& l : loads) {
    home.Write("UserData/80001/TradeSetting.ini", l.file);
    EXPECT_TRUE(Store().LoadTradeSetting()) << l.file;
    const TradeSettings s = Store().GetTradeSettings();
    EXPECT_EQ(s.TradeMode, l.tradeMode) << l.file;
    EXPECT_EQ(s.CloseMode, l.closeMode) << l.file;
    EXPECT_EQ(s.IsConstVol, l.constant) << l.file;
    EXPECT_DOUBLE_EQ(s.ConstVol, l.constVol) << l.file;
    EXPECT_DOUBLE_EQ(s.LastVol, l.lastVol) << l.file;
  }

  // Saved in key order, volumes with two decimals, the flag as 1.
  home.Write("UserData/80001/TradeSetting.ini", "");
  // The 9 is CurrentVol, which has no key in the expected text.
  Store().SetTradeSettings(TradeSettings{1, 0, true, 1.5, 0.2, 9});
  Store().SaveTradeSetting();
  EXPECT_EQ(home.Read("UserData/80001/TradeSetting.ini"),
            "[TradeSet]\nTradeMode=1\nCloseMode=0\n[VOLSet]\nIsConstVol=1\nConstVol=1.50\nLastVol=0.20\n");
  // Memory is zeroed first, so the 1.5 below can only come from the file.
  Store().SetTradeSettings(TradeSettings{});
  EXPECT_TRUE(Store().LoadTradeSetting());
  EXPECT_DOUBLE_EQ(Store().GetTradeSettings().ConstVol, 1.5);
}

TEST_F(ProductsTest, OneClickVolume) {
  const std::string before = "[XAUUSD]\nBand=3\nnPips=7\n";
  home.Write("UserData/80001/OrderInfo.ini", before);
  SaveOneClickVolume(0.5, u"");
  EXPECT_EQ(home.Read("UserData/80001/OrderInfo.ini"), before) << "no symbol, no change";
  SaveOneClickVolume(0.5, u"XAUUSD");
  EXPECT_EQ(home.Read("UserData/80001/OrderInfo.ini"), "[XAUUSD]\nBand=3\nnPips=7\nHands=0.50\n");

  // An account that cannot be a folder name writes nothing and says so.
  CConfig::GetInstance()->SetLoginAccount(u"../x", u"", 0);
  SaveOneClickVolume(1, u"XAUUSD");
  Store().SaveTradeSetting();
  // From UserData, "../x" would resolve to x beside it.
  EXPECT_FALSE(home.Exists("x"));
  EXPECT_FALSE(home.Exists("UserData/x"));
  EXPECT_NE(Log().find("OrderInfo.ini of account \"../x\" not used"), std::string::npos);
}

}  // namespace
