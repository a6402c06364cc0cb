/*
 * Checks the store that holds two 40-byte halves and a flag byte per code. Levels builds a record,
 * SaveBuySell merges it, CopyEntry reads the result back, and a RecordingWindow added to the store
 * collects the change posts. Posts wait in the window's message queue, so a test calls
 * PumpMessages before it reads Changes. The last test turns to the depth store, a singleton whose
 * rebuild request travels to windows the same way.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "MarketTestSupport.h"
#include "marketdata/BuySellData.h"
#include "marketdata/DeepReportData.h"

namespace {

// Gives each half one repeated byte, so a single value tells later which record a half came from.
BuySellRecord Levels(int code, int flags, BYTE first, BYTE second) {
  BuySellRecord r;
  r.codeId = code;
  r.flags = flags;
  std::memset(r.firstHalf, first, sizeof(r.firstHalf));
  std::memset(r.secondHalf, second, sizeof(r.secondHalf));
  return r;
}

bool Filled(const BYTE (&half)[40], BYTE value) {
  for (BYTE b : half) {
    if (b != value) return false;
  }
  return true;
}

using BuySellDataTest = MarketDataTest;

TEST_F(BuySellDataTest, EachHalfIsKeptUntilARecordCarriesIt) {
  struct Step {
    const char* what;
    bool saveFirst;  // run the store's Save before the record
    BuySellRecord record;
    BYTE wantFirst, wantSecond;
    int wantFlags;
  };
  // The steps share one store and run in this order, each starting from what the one before left.
  // For example, step three sends 0x10 with 0x22/0x33: the first half stays 0x11, the second
  // becomes 0x33, and the flags add up to 0x01 | 0x10 = 0x11.
  const Step steps[] = {
      {"flags 0 for a new code: a zeroed entry, no flag", false, Levels(7, 0, 0xAA, 0xBB), 0, 0, 0},
      {"bit 0 fills the first half", false, Levels(7, 0x01, 0x11, 0xBB), 0x11, 0, 0x01},
      {"only bit 4 leaves the earlier first half", false, Levels(7, 0x10, 0x22, 0x33), 0x11, 0x33, 0x11},
      {"both bits replace both halves", false, Levels(7, 0x11, 0x44, 0x55), 0x44, 0x55, 0x11},
      {"other bits are not kept", false, Levels(7, 0x0E, 0x66, 0x77), 0x44, 0x55, 0x11},
      {"after Save the next record starts from a zeroed entry", true, Levels(7, 0x10, 0x88, 0x99), 0, 0x99, 0x10},
  };
  CBuySellData store;
  RecordingWindow w;
  store.AddWnd(w.hwnd);
  int posts = 0;
  for (const Step& s : steps) {
    if (s.saveFirst) store.Save();
    ASSERT_TRUE(store.SaveBuySell(7, &s.record)) << s.what;
    ++posts;
    BuySellEntry e;
    ASSERT_TRUE(store.CopyEntry(7, &e)) << s.what;
    EXPECT_TRUE(Filled(e.firstHalf, s.wantFirst)) << s.what;
    EXPECT_TRUE(Filled(e.secondHalf, s.wantSecond)) << s.what;
    EXPECT_EQ(e.flags, s.wantFlags) << s.what;
  }
  // A null record is refused and must not post. It is left out of posts, so a post here would make
  // the list below one too long.
  EXPECT_FALSE(store.SaveBuySell(7, nullptr));
  PumpMessages();
  // Round brackets build a vector of posts equal pairs: six times {12, 7}, also for the records
  // whose flags changed nothing.
  EXPECT_EQ(Changes(w), (std::vector<std::pair<int, long long>>(posts, {12, 7})));
}

TEST_F(BuySellDataTest, EveryRecordPostsKindTwelveWithItsCodeFromAnyThread) {
  constexpr int kThreads = 3, kRecords = 200;
  CBuySellData store;
  RecordingWindow w;
  store.AddWnd(w.hwnd);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&store, t] {
      for (int i = 0; i < kRecords; ++i) {
        // Each thread writes a code of its own, 100 to 102, so a lost or doubled post shows up in
        // that code's count.
        BuySellRecord r = Levels(100 + t, 0x11, BYTE(i), BYTE(i));
        store.SaveBuySell(DWORD(r.codeId), &r);
      }
    });
  }
  // Joined before pumping, so that all 600 posts are queued when the messages are read.
  for (auto& th : threads) th.join();
  PumpMessages();
  std::map<long long, int> perCode;
  for (auto [kind, code] : Changes(w)) {
    EXPECT_EQ(kind, 12);
    ++perCode[code];
  }
  EXPECT_EQ(perCode, (std::map<long long, int>{{100, kRecords}, {101, kRecords}, {102, kRecords}}));
}

TEST_F(BuySellDataTest, TheDepthStoreHoldsItsProductsAndAsksForRebuilds) {
  CDeepReportData* depth = CDeepReportData::GetInstance();
  EXPECT_EQ(depth, CDeepReportData::GetInstance());
  EXPECT_EQ(depth->GetProductNames(), (std::vector<CString>{CString(u"USDX"), CString(u"CLWTI")}));
  EXPECT_EQ(depth->GetColourSet(), 1);
  RecordingWindow w;
  depth->AddWnd(w.hwnd);
  depth->NotifyRebuild();
  PumpMessages();
  // A rebuild concerns no single code, so kind 36 comes with 0.
  EXPECT_EQ(Changes(w), (std::vector<std::pair<int, long long>>{{36, 0}}));
}

}  // namespace
