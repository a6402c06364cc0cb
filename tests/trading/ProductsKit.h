// ProductsTest: the fixture of the product tests: a temporary program folder with a client file,
// the account "80001" for its OrderInfo.ini and a log to read; emptied afterwards. And helpers for
// any trading test that put symbols into the registry and the process-wide store, trade times into
// the store and codes into the market dictionary.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TradeDataTestAccess.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/Log.h"
#include "marketdata/Data.h"
#include "marketdata/MarketHelpers.h"
#include "marketdata/TimeHelpers.h"
#include "platform/win/MessageQueue.h"
#include "support/MarketFixtures.h"
#include "support/TempHome.h"
#include "trading/InterfaceSymbol.h"
#include "trading/ServerKindKnown.h"
#include "trading/TradeData.h"

// The process-wide trading store.
inline CTradeData& Store() { return *CTradeData::GetInstance(); }
// A symbol record; the source defaults to the name.
inline VRM2_DATA_SYMBOL Symbol(DWORD id, const char16_t* name, const char16_t* source = nullptr, BYTE digits = 2) {
  VRM2_DATA_SYMBOL s;
  s.id = id;
  s.Groupid = 9;
  s.Name = name;
  s.DipName = name;
  s.Source = source ? source : name;
  s.Digits = digits;
  s.Enable = 1;
  s.Tradable = 1;
  s.Contract = 100;
  s.PipsRatio = 10;
  return s;
}
// Into the registry, then a product of it, as the symbol list does.
inline void Load(const VRM2_DATA_SYMBOL& s) {
  CInterfaceSymbol::GetInstance()->Add(s);
  Store().AddProductFromSymbol(s);
}
// Every day, all day, for the symbol.
inline void TradeAllWeek(DWORD symbolId) {
  CScopedLock lock(TradeDataTestAccess::ModelLock(Store()));
  auto& model = TradeDataTestAccess::Get(Store());
  for (BYTE day = 0; day < 7; ++day) {
    auto* t = new VRM2_TRADETIME_INFO;
    t->ID = DWORD(model.tradeTimes.size() + 1);
    t->SymbolID = symbolId;
    t->DayOfWeek = day;
    t->StartTime = 0;
    t->EndTime = 1440;
    t->Enable = 1;
    model.tradeTimes[t->ID] = t;
    model.tradeTimeList.push_back(t);
  }
}
// A dictionary record of the source's code with the code text and three names.
inline DictRecord Code(const char* source, const std::u16string& code, const std::u16string& sc = u"",
                       const std::u16string& tc = u"", const std::u16string& en = u"", BYTE digits = 2,
                       WORD pips = 10) {
  DictRecord r = fixtures::Dict(PackCode3(source), code, sc, tc, en);
  r.priceDigits = digits;
  r.attributeWord = pips;
  return r;
}
inline void FileDict(const std::vector<DictRecord>& records) {
  const DictMessage message{DWORD(records.size()), records.data()};
  CData::GetInstance()->GetDict()->ProcessDict(&message);
}

class ProductsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.MakeDir("log");
    home.Write("config/zkclt.ini", "[CONFIGVALUE]\ncode-xauusd=GOLDX\ncode-xagusd=SILVX\n");
    ASSERT_TRUE(SetLogFileName(u"products.txt"));
    g_nLogLevel = 4;
    CMessageQueue::Instance().Open();
    CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
  }
  void TearDown() override {
    CInterfaceSymbol::GetInstance()->Clear();
    CTradeData::TeardownInstance();
    SetServerKindKnown(false);
    SetTradeServerTime(0);
    CData::DeleteInstance();
    delete CClientConfig::GetInstance();  // forgets the cached codes and company mode
    CConfig::GetInstance()->SetLoginAccount(u"", u"", 0);
    CConfig::GetInstance()->SetDemo(0);
    g_nLogLevel = 0;
  }

  std::string Log() const { return home.Read("log/products.txt"); }

  TempHome home;
};
