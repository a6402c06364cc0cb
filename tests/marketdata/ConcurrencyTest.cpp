#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "MarketTestSupport.h"
#include "core/Config.h"
#include "trading/TradeData.h"

namespace {

using ConcurrencyTest = MarketDataTest;

// Two library threads deliver while the UI thread reads, subscribes and takes request ids; the
// program's own sink carries everything into the hub, the connection state and the trading store.
TEST_F(ConcurrencyTest, LibraryThreadsDeliverWhileTheUiThreadReads) {
  constexpr int kRounds = 400;
  CConfig::GetInstance();
  CTradeData::GetInstance();
  CData::GetInstance()->Init();
  CDataInterface* di = BindFakes();
  RecordingWindow stateWnd;
  CState::GetInstance()->AddWnd(stateWnd.hwnd);
  g_nLogLevel = 1;  // keep the file small; the lines are written all the same at level 1

  std::vector<int> libraryIds[2];
  auto library = [&](int which) {
    MarketQuoteRecord quote;
    DictMessage dict;
    for (int i = 0; i < kRounds; ++i) {
      const DWORD code = DWORD(1000 * (which + 1) + i % 50);
      quote.codeId = int(code);
      di->OnRecvNotifyMarket(&quote, 0);
      if (i % 100 == 0) di->OnRecvDict(&dict);
      BourseInfoEntry entry;
      entry.key = code;
      BoursePacket bourse{1, &entry};
      di->OnRecvBourseInfo(&bourse);
      CodeRecord record;
      record.codeId = code;
      record.dayStartMinutes = WORD(i % 1440);
      di->OnRecvCodeRecord(&record);
      NetStateRecord netState{1 + i % 4, 1 + which, which};
      di->OnRecvServerState(&netState);
      di->OnRecvServerTime(1717171717 + i);
      libraryIds[which].push_back(NextMarketRequestId());
    }
  };
  std::thread quotefetch(library, 0), candlefetch(library, 1);

  std::vector<int> uiIds;
  std::size_t seen = 0;
  for (int i = 0; i < kRounds; ++i) {
    seen += CData::GetInstance()->GetCodeSet(CData::kAllCodesKey).size();
    CodeRecord record;
    CData::GetInstance()->CopyCodeRecord(DWORD(1000 + i % 50), &record);
    int hour = 0, minute = 0;
    CData::GetInstance()->GetCodeDayStart(DWORD(2000 + i % 50), hour, minute);
    di->AddWatchCode(1 + i % 7);
    di->SubscribeMarket(true);
    uiIds.push_back(NextMarketRequestId());
    PumpMessages();
  }
  quotefetch.join();
  candlefetch.join();
  PumpMessages();

  std::set<int> ids;
  for (const auto* list : {&libraryIds[0], &libraryIds[1], &uiIds}) {
    for (int id : *list) EXPECT_TRUE(ids.insert(id).second) << id;
  }
  EXPECT_EQ(ids.size(), std::size_t(3 * kRounds));
  BourseInfoRecord bourse;
  EXPECT_TRUE(CData::GetInstance()->CopyBourseInfo(1049, &bourse));
  EXPECT_TRUE(CData::GetInstance()->CopyBourseInfo(2049, &bourse));
  EXPECT_FALSE(stateWnd.Of(0x401).empty());
  EXPECT_EQ(seen, 0u);
  EXPECT_EQ(FakeKDataLibrary::Quote().CallsOf(13).size(), 7u);  // one send per newly active code
}

}  // namespace
