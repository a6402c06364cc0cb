// BrokerMarketLibraries: the two real market-data libraries (quote and K-line) for a test that binds
// the process-wide data interface to a demo broker's market port in process. One object at a time;
// its destructor tells the data interface to stop calling back before the libraries go.
#pragma once

#include <memory>
#include <vector>

#include "marketdata/DataInterface.h"
#include "platform/kdata/KDataClient.h"
#include "platform/kdata/MarketServerRecord.h"

class BrokerMarketLibraries {
 public:
  BrokerMarketLibraries() {
    Quote() = std::make_unique<CKDataClient>(CKDataClient::Role::kQuote);
    KLine() = std::make_unique<CKDataClient>(CKDataClient::Role::kKLine);
  }
  ~BrokerMarketLibraries() {
    CDataInterface::DeleteInstance();
    Quote().reset();
    KLine().reset();
  }
  BrokerMarketLibraries(const BrokerMarketLibraries&) = delete;
  BrokerMarketLibraries& operator=(const BrokerMarketLibraries&) = delete;

  // Binds the data interface to both libraries, connected to the market server on 127.0.0.1.
  bool Bind(int marketPort) {
    const std::vector<MarketServer> servers = {{1, CString(u"127.0.0.1"), marketPort}};
    return CDataInterface::GetInstance()->BindLibraries(&KLineEntry, &QuoteEntry, servers);
  }

 private:
  static std::unique_ptr<CKDataClient>& Quote() {
    static std::unique_ptr<CKDataClient> quote;
    return quote;
  }
  static std::unique_ptr<CKDataClient>& KLine() {
    static std::unique_ptr<CKDataClient> kline;
    return kline;
  }
  static IKDataInterface* QuoteEntry() { return Quote().get(); }
  static IKDataInterface* KLineEntry() { return KLine().get(); }
};
