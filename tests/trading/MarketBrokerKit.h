// MarketBrokerTest: the session fixture with the data interface bound to a quotefetch and a
// candlefetch on the demo broker's market port, as the login binds them, for tests that need
// quotes and the dictionary beside the trading session.
#pragma once

#include <memory>
#include <vector>

#include "SessionKit.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "platform/kdata/KDataClient.h"
#include "platform/kdata/MarketServerRecord.h"

namespace marketkit {
// The libraries the data interface binds, made per test.
inline std::unique_ptr<CKDataClient> quotes;
inline std::unique_ptr<CKDataClient> candles;
inline IKDataInterface* QuoteEntry() { return quotes.get(); }
inline IKDataInterface* CandleEntry() { return candles.get(); }
}  // namespace marketkit

class MarketBrokerTest : public SessionTest {
 protected:
  void TearDown() override {
    CDataInterface::DeleteInstance();  // the libraries stop calling back
    marketkit::quotes.reset();
    marketkit::candles.reset();
    SessionTest::TearDown();
    CData::DeleteInstance();
    CState::DeleteInstance();
  }
  // Logs 80001 in and waits for the main window and today's deals.
  void Login() {
    Start(TRUE, 0, "80001", "demo123", u"Demo");
    ASSERT_TRUE(PumpUntil([] { return g_pPellantDlg && g_pPellantDlg->m_bMainWindowShown; }, 20000));
    ASSERT_TRUE(PumpUntil([] { return g_pPellantDlg->m_bDealsReceived != 0; }));
    PumpMessages();
  }
  // The data interface bound to both market libraries on the broker's market port.
  bool BindMarketData() {
    CState::GetInstance()->SetCallbacksEnabled(true);  // as the application's start-up leaves it
    marketkit::quotes = std::make_unique<CKDataClient>(CKDataClient::Role::kQuote);
    marketkit::candles = std::make_unique<CKDataClient>(CKDataClient::Role::kKLine);
    const std::vector<MarketServer> servers = {{1, CString(u"127.0.0.1"), int(broker->MarketPort())}};
    return CDataInterface::GetInstance()->BindLibraries(&marketkit::CandleEntry, &marketkit::QuoteEntry, servers);
  }
  static CMarketData* Market() { return CData::GetInstance()->GetMarketData(); }
  static CTradeData& Store() { return *CTradeData::GetInstance(); }
};
