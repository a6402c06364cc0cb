// The dictionary tests' common ground: the market-data fixture with a fake trading store, an
// empty client file, and helpers that build dictionary records and file them through the hub.
#pragma once

#include <string>
#include <vector>

#include "MarketTestSupport.h"
#include "core/ClientConfig.h"
#include "fakes/FakeTradeDataReader.h"
#include "marketdata/Dict.h"
#include "marketdata/FenLei.h"
#include "support/MarketFixtures.h"

// A record of code `id` with text `code`, type key bytes b0, b1, kind and the three names.
inline DictRecord Record(DWORD id, const std::u16string& code, BYTE b0, BYTE b1, BYTE kind,
                         const std::u16string& sc = u"", const std::u16string& tc = u"",
                         const std::u16string& en = u"") {
  DictRecord r = fixtures::Dict(id, code, sc, tc, en);
  r.typeKey[0] = b0;
  r.typeKey[1] = b1;
  r.typeKey[2] = kind;
  return r;
}

class DictTest : public MarketDataTest {
 protected:
  void SetUp() override {
    MarketDataTest::SetUp();
    home.Write("config/zkclt.ini", "");
  }
  void TearDown() override {
    delete CClientConfig::GetInstance();  // forgets the cached company mode
    MarketDataTest::TearDown();
  }
  static CData* Hub() { return CData::GetInstance(); }
  static CDict* Dict() { return Hub()->GetDict(); }
  static CFenLei* FenLei() { return Hub()->GetFenLei(); }
  // Files the records as one dictionary message.
  static void File(const std::vector<DictRecord>& records) {
    const DictMessage message{DWORD(records.size()), records.data()};
    Dict()->ProcessDict(&message);
  }
  static CodeDictItem Entry(int id) {
    CodeDictItem item;
    EXPECT_TRUE(Dict()->GetOneDict(id, &item)) << id;
    return item;
  }

  FakeTradeDataReader trade;
};
