// What the grid-manager and cell-writer tests share: a manager that records the rows it writes,
// the fixture tables of the column titles, and a fixture with the real grid in a window, fake
// trading and market seams, a program folder, a log and a pinned user time zone.
#pragma once

#include <gtest/gtest.h>

#include "TileTestKit.h"
#include "core/Log.h"
#include "core/StockPublic.h"
#include "fakes/FakeKDataLibrary.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketTestSupport.h"
#include "marketdata/TimeHelpers.h"
#include "quoteboard/GridManager.h"

struct Written {
  int row, index, family;
  bool operator==(const Written&) const = default;
};

class RecordingManager : public CGridManager {
 public:
  void WriteRow(int row, int itemIndex, int family) override {
    written.push_back({row, itemIndex, family});
    CGridManager::WriteRow(row, itemIndex, family);
  }
  std::vector<Written> written;
};

// The ids of the column titles (language strings and text library) that the fixture tables hold.
inline const std::vector<int> kStrings = {300, 301, 304, 305, 306, 307, 308, 309, 310, 311, 312, 313, 317, 318, 319, 320,
                                   321, 322, 323, 324, 325, 326, 327, 330, 331, 332, 334, 335, 336, 337, 338, 339,
                                   302, 303, 50128, 33634, 33677, 33678};
inline const std::vector<int> kTexts = {64500, 62509, 62506, 63306, 40621, 60748, 46129, 46132};

class GridFixture : public WndTest {
 protected:
  void SetUp() override {
    WndTest::SetUp();
    LoadFixtureLanguage(home, kStrings, kTexts);
    CStockPublic::GetInstance()->LoadTexts();
    home.MakeDir("log");
    ASSERT_TRUE(SetLogFileName(u"grid.txt"));
    g_nLogLevel = 5;
    FakeKDataLibrary::ResetBoth();
    for (const char* text : {"XAUUSD", "XAGUSD", "EURUSD", "GBPUSD", "USDJPY", "AUDUSD"})
      trading.AddProduct(text, 2, 1, {0.1, 1}, 10, 1);
    ASSERT_TRUE(owner.CreatePopup({40, 40, 640, 440}));
    ASSERT_TRUE(manager.Create(&owner));
    manager.m_pGrid->MoveWindow(0, 0, 600, 400, TRUE);
    manager.ApplyColours();
    CGridManager::ResetSharedWriterState();
  }
  void TearDown() override {
    SetTimeZone(0);
    CDataInterface::DeleteInstance();
    CData::DeleteInstance();
    g_nLogLevel = 0;
    WndTest::TearDown();
  }
  CGridCtrl& Grid() { return *manager.m_pGrid; }
  // The header keys of the grid's columns.
  std::vector<int> Keys() {
    std::vector<int> out;
    for (int c = 0; c < Grid().GetColumnCount(); ++c) out.push_back(int(Grid().GetCell(0, c)->GetData()));
    return out;
  }
  // A quote of the category of `key` (type bytes lowest first).
  static MarketItem Quote(const std::string& text, int key, double bid = 1.1, double ask = 1.2) {
    MarketItem item = MakeQuote(text, bid, ask, bid);
    item.typeKey[0] = BYTE(key & 0xFF);
    item.typeKey[1] = BYTE((key >> 8) & 0xFF);
    item.typeKey[2] = BYTE((key >> 16) & 0xFF);
    return item;
  }
  std::vector<std::u16string> Column0() {
    std::vector<std::u16string> out;
    for (int r = 1; r < Grid().GetRowCount(); ++r) out.push_back(Grid().GetItemText(r, 0).Str());
    return out;
  }

  TempHome home;
  FixedTextMetrics metrics{8, 16};
  ScopedTextMetrics useMetrics{&metrics};
  FakeTrading trading;
  FakeMarket market;
  RecordingWnd owner;
  RecordingManager manager;
  LogJournal journal{home.Path("log/grid.txt")};
};

