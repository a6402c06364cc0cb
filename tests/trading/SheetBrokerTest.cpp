// The specification sheet of the demo broker's XAUUSD after a login with market data: the
// broker's contract size, digits, volumes and a trading-hours text for each weekday; the
// controller shows it in the registered specification dialog.
#include <json/json.h>

#include <sstream>

#include "MarketBrokerKit.h"
#include "marketdata/MarketHelpers.h"
#include "quoteboard/DlgSpecifications.h"
#include "trading/QuoteBoardSeam.h"

namespace {

using SheetBrokerTest = MarketBrokerTest;

TEST_F(SheetBrokerTest, TheBrokersGold) {
  StartBroker();
  WriteServers({broker->TradePort()});
  Login();
  ASSERT_TRUE(BindMarketData());
  ASSERT_TRUE(PumpUntil([] { return IsDictionaryLoaded(); }, 10000));
  const VRM2_DATA_SYMBOL gold = broker->WithBroker([](demo::Broker& b) { return *b.Book().FindSymbolByName(u"XAUUSD"); });

  std::string text;
  ASSERT_TRUE(Store().BuildProductInfoText(int(PackCode3("101")), &text));
  Json::Value sheet;
  std::istringstream in(text);
  Json::CharReaderBuilder builder;
  ASSERT_TRUE(Json::parseFromStream(builder, in, &sheet, nullptr)) << text;
  EXPECT_EQ(sheet["symbolID"].asUInt(), gold.id);
  EXPECT_EQ(sheet["contractSize"].asString(), FormatString(u"%.2f", double(gold.Contract)).ToUtf8());
  EXPECT_EQ(sheet["digits"].asInt(), int(gold.Digits));
  EXPECT_EQ(sheet["minVolume"].asString(), FormatString(u"%.2f", gold.minVolume).ToUtf8());
  EXPECT_EQ(sheet["maxVolume"].asString(), FormatString(u"%.2f", gold.maxVolume).ToUtf8());
  EXPECT_EQ(sheet["volumeStep"].asString(), FormatString(u"%.2f", gold.volumeStep).ToUtf8());
  ASSERT_EQ(sheet["tradeTime"].size(), 7u);
  int tradingDays = 0;
  for (const Json::Value& day : sheet["tradeTime"]) tradingDays += !day.asString().empty();
  EXPECT_GE(tradingDays, 5) << text;

  // The controller opens the dialog once over that sheet: gold's rows, its name as the title.
  RegisterSpecificationsDialog();
  int opened = 0;
  CDialog::SetModalAnswerer([&](CDialog& d) {
    auto& dialog = static_cast<CDlgSpecifications&>(d);
    ++opened;
    EXPECT_EQ(dialog.m_nProductId, int(PackCode3("101")));
    EXPECT_EQ(dialog.m_strReply, text);
    EXPECT_EQ(dialog.m_strTitle, CString::FromUtf8(sheet["showName"].asString()));
    EXPECT_GT(dialog.m_grid.GetRowCount(), 20);
    EXPECT_EQ(dialog.m_grid.GetItemText(1, 1), FormatString(u"%.2f", double(gold.Contract)));
    return IDOK;
  });
  g_pPellantDlg->ShowProductSpecifications(int(PackCode3("101")));
  CDialog::SetModalAnswerer(nullptr);
  SetSpecificationsDialog(nullptr);
  EXPECT_EQ(opened, 1);
}

}  // namespace
