/*
 * Checks how CTradeData fans a notification out to its registered windows. The fixture installs
 * RecordingPoster::Record as the posting function, so a NotifyWindows call ends up as entries in a
 * static list that the tests compare as a whole. Because that list and the set of destroyed
 * windows are static, SetUp empties both before each test.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "TradeDataTestAccess.h"
#include "core/DataChangeKind.h"

namespace {

struct Post {
  NotifyWindow wnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Post&) const = default;
};

// Stands in for the message layer: records what reaches a living window.
struct RecordingPoster {
  static inline std::vector<Post> posts;
  static inline std::set<NotifyWindow> destroyed;
  static bool Record(NotifyWindow wnd, UINT msg, WPARAM w, LPARAM l) {
    if (destroyed.count(wnd)) return false;
    posts.push_back({wnd, msg, w, l});
    return true;
  }
};

class TradeDataNotify : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingPoster::posts.clear();
    RecordingPoster::destroyed.clear();
    SetNotifyPoster(&RecordingPoster::Record);
  }
  void TearDown() override { SetNotifyPoster(nullptr); }
};

NotifyWindow Wnd(int n) { return reinterpret_cast<NotifyWindow>(std::uintptr_t(0x1000 + n)); }

TEST_F(TradeDataNotify, EveryWindowInRegistrationOrderTwiceWhenAddedTwice) {
  CTradeData store;
  for (int n : {1, 2, 1, 3}) store.AddNotifyWnd(Wnd(n));
  // Record returns false for window 2. The expected list shows that a refused post neither keeps
  // window 3 from being reached nor stops the second notification.
  RecordingPoster::destroyed.insert(Wnd(2));

  store.NotifyWindows(kKindSymbolAdded, 4711);
  store.NotifyWindows(kKindAccountChanged, 0);

  const std::vector<Post> expected = {
      {Wnd(1), 0x401, 153, 4711}, {Wnd(1), 0x401, 153, 4711}, {Wnd(3), 0x401, 153, 4711},
      {Wnd(1), 0x401, 174, 0},    {Wnd(1), 0x401, 174, 0},    {Wnd(3), 0x401, 174, 0},
  };
  EXPECT_EQ(RecordingPoster::posts, expected);
}

TEST_F(TradeDataNotify, NoWindowsNoPosts) {
  CTradeData store;
  store.NotifyWindows(kKindHolidayAdded, 1);
  EXPECT_TRUE(RecordingPoster::posts.empty());
}

}  // namespace
