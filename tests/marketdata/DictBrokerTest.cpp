// The dictionary as the demo broker delivers it: the data interface bound to the two market-data
// libraries, both connected to the broker's market port in process.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "BrokerTestSupport.h"
#include "core/DataChangeKind.h"
#include "demoserver/Catalogue.h"

namespace {

using DictBrokerTest = WithBroker<DictTest>;

TEST_F(DictBrokerTest, TheBrokersDictionaryIsFiledAndAnnounced) {
  RecordingWindow window;
  // The window is added before the connection is made, so that it cannot miss the first notice
  // about the broker's dictionary.
  Dict()->AddWnd(window.hwnd);
  ASSERT_TRUE(BindToBroker());

  std::vector<int> kinds;
  ASSERT_TRUE(PumpUntil([&] {
    // Each poll builds the list anew from what the window has received so far; without the clear,
    // notices seen by an earlier poll would be counted again and three could be reached too early.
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
  // The three types are the bytes of the category key, with byType[2] at the top: 8, 3 and 1 give
  // 0x80301, and the kind 8 alone gives 0x80000.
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
  // GetCodes answers in the order of the code texts, so the list is compared without sorting it.
  EXPECT_EQ(texts, (std::vector<std::string>{"AUDUSD", "EURGBP", "EURJPY", "EURUSD", "GBPUSD", "USDCAD", "USDCHF",
                                             "USDJPY"}));
  EXPECT_EQ(FenLei()->GetCount(0x80304), 0);
  EXPECT_EQ(FenLei()->GetCount(0x80307), 0);
}

}  // namespace
