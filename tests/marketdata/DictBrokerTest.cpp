// The dictionary as the demo broker delivers it: the data interface bound to the two market-data
// libraries, both connected to the broker's market port in process.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DictTestSupport.h"
#include "core/DataChangeKind.h"
#include "demoserver/Catalogue.h"
#include "demoserver/DemoServer.h"
#include "demoserver/TradingDay.h"
#include "platform/kdata/KDataClient.h"
#include "platform/kdata/MarketServerRecord.h"
#include "support/MessageLoop.h"

namespace {

// The libraries the data interface binds, made per test.
std::unique_ptr<CKDataClient> g_quote;
std::unique_ptr<CKDataClient> g_kline;
IKDataInterface* QuoteEntry() { return g_quote.get(); }
IKDataInterface* KLineEntry() { return g_kline.get(); }

class DictBrokerTest : public DictTest {
 protected:
  void SetUp() override {
    DictTest::SetUp();
    demo::BrokerSetup setup;
    setup.seed = 7;
    server = std::make_unique<demo::DemoServer>(setup, clock);
    ASSERT_TRUE(server->Start("127.0.0.1", 0));
    g_quote = std::make_unique<CKDataClient>(CKDataClient::Role::kQuote);
    g_kline = std::make_unique<CKDataClient>(CKDataClient::Role::kKLine);
  }
  void TearDown() override {
    CDataInterface::DeleteInstance();  // tells both libraries to stop calling back
    g_quote.reset();
    g_kline.reset();
    server->Stop();
    DictTest::TearDown();
  }

  demo::ManualClock clock{demo::DaysFromCivil(2024, 6, 5) * demo::kSecondsPerDay + 10 * 3600};
  std::unique_ptr<demo::DemoServer> server;
};

TEST_F(DictBrokerTest, TheBrokersDictionaryIsFiledAndAnnounced) {
  RecordingWindow window;
  Dict()->AddWnd(window.hwnd);
  const std::vector<MarketServer> servers = {{1, CString(u"127.0.0.1"), int(server->MarketPort())}};
  ASSERT_TRUE(CDataInterface::GetInstance()->BindLibraries(&KLineEntry, &QuoteEntry, servers));

  std::vector<int> kinds;
  ASSERT_TRUE(PumpUntil([&] {
    kinds.clear();
    for (const auto& [kind, lParam] : Changes(window)) kinds.push_back(kind);
    return kinds.size() >= 3;
  }));
  EXPECT_EQ(kinds, (std::vector<int>{kKindDictMerged, kKindDictSecondNotice, kKindDictThirdNotice}));

  for (const demo::CatalogueProduct& p : demo::CatalogueProducts()) {
    CodeDictItem item;
    ASSERT_TRUE(Dict()->GetOneDict(int(p.CodeId()), &item)) << p.name;
    EXPECT_EQ(item.strCode, CString(p.name));
    EXPECT_EQ(item.nDigits, p.digits) << p.name;
    EXPECT_EQ(item.strNameGB, CString(p.nameSc)) << p.name;
  }
  CodeDictItem gold;
  ASSERT_TRUE(Dict()->GetOneDict(0x313031, &gold));
  EXPECT_EQ(gold.strCode, u"XAUUSD");
  EXPECT_EQ(gold.nDigits, 2);
  EXPECT_EQ((std::vector<int>{gold.byType[0], gold.byType[1], gold.byType[2]}), (std::vector<int>{1, 3, 8}));
  EXPECT_EQ(FenLei()->GetCount(0x80000), int(demo::CatalogueProducts().size()));  // one entry per product

  std::vector<int> fx;
  ASSERT_TRUE(FenLei()->GetCodes(0x80302, &fx));
  std::vector<std::string> texts;
  for (int code : fx) {
    CodeDictItem item;
    Dict()->GetOneDict(code, &item);
    texts.push_back(item.strCode.ToUtf8());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"AUDUSD", "EURGBP", "EURJPY", "EURUSD", "GBPUSD", "USDCAD", "USDCHF",
                                             "USDJPY"}));
  EXPECT_EQ(FenLei()->GetCount(0x80304), 0);
  EXPECT_EQ(FenLei()->GetCount(0x80307), 0);
}

}  // namespace
