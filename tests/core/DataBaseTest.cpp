/*
 * Drives a CDataBase through its list of window handles: AddWnd fills the list, NotifyAll posts
 * message 0x401 carrying two numbers to the listed windows, and PumpMessages delivers the posts to
 * windows that record them. The fixture opens the shared message queue before a test and shuts it
 * down afterwards, so checks on received messages have to come after a pump.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/DataBase.h"
#include "fakes/RecordingWindow.h"
#include "platform/win/MessageQueue.h"

namespace {

class TestStore : public CDataBase {
 public:
  using CDataBase::GetWndCount;
};

class DataBaseTest : public ::testing::Test {
 protected:
  void SetUp() override { CMessageQueue::Instance().Open(); }
  void TearDown() override { CMessageQueue::Instance().Shutdown(); }
};

TEST_F(DataBaseTest, NotifyAllPostsToEveryRegistrationInOrder) {
  RecordingWindow a, b;
  std::vector<std::pair<HWND, RecordingWindow::Received>> arrivals;
  for (RecordingWindow* w : {&a, &b}) {
    // Both windows append to one vector, because separate per-window records could not show the
    // order across windows.
    w->onMessage = [&arrivals, w](UINT m, WPARAM wParam, LPARAM lParam) -> LRESULT {
      arrivals.push_back({w->hwnd, {m, wParam, lParam, {}}});
      return 0;
    };
  }
  TestStore store;
  store.AddWnd(a.hwnd);
  store.AddWnd(b.hwnd);
  store.AddWnd(a.hwnd);  // twice: two notifications
  store.NotifyAll(23, 0);
  PumpMessages();
  ASSERT_EQ(arrivals.size(), 3u);
  const HWND order[] = {a.hwnd, b.hwnd, a.hwnd};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(arrivals[i].first, order[i]) << i;
    EXPECT_EQ(arrivals[i].second.message, 0x401u);
    EXPECT_EQ(arrivals[i].second.wParam, 23u);
    EXPECT_EQ(arrivals[i].second.lParam, 0);
  }
}

TEST_F(DataBaseTest, TheBaseStoreLoadsNothingSavesNothingAndNotifiesNoOne) {
  TestStore store;
  EXPECT_TRUE(store.Load());
  store.Save();
  store.NotifyAll(23, 0);
  // Checked without pumping first, since a pump would remove a stray post before it could be seen.
  EXPECT_FALSE(CMessageQueue::Instance().HasPendingWork());
  EXPECT_EQ(store.GetWndCount(), 0u);
}

TEST_F(DataBaseTest, WindowsThatAreGoneLeaveTheList) {
  RecordingWindow stays;
  TestStore store;
  store.AddWnd(stays.hwnd);
  for (int i = 0; i < 3; ++i) {
    // Destroyed at the end of each pass while the store still holds its handle. Adding does not
    // prune, so the count reaches 1 + 3 = 4.
    RecordingWindow dialog;  // a dialog opened and closed again
    store.AddWnd(dialog.hwnd);
  }
  EXPECT_EQ(store.GetWndCount(), 4u);
  store.NotifyAll(16, 600);
  // Read before the pump: NotifyAll itself drops the dead handles, not the later delivery.
  EXPECT_EQ(store.GetWndCount(), 1u);
  PumpMessages();
  ASSERT_EQ(stays.Of(0x401).size(), 1u);
  EXPECT_EQ(stays.Of(0x401)[0].lParam, 600);
}

TEST_F(DataBaseTest, LibraryThreadsNotifyWhileTheUiThreadRegisters) {
  constexpr int kThreads = 4, kNotifies = 300, kWindows = 100;
  TestStore store;
  std::vector<std::unique_ptr<RecordingWindow>> windows;
  // Holds the threads back until the last one exists, so that their NotifyAll calls can overlap
  // the AddWnd calls below.
  std::atomic<bool> go{false};
  std::vector<std::thread> libraries;
  for (int t = 0; t < kThreads; ++t) {
    libraries.emplace_back([&] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kNotifies; ++i) store.NotifyAll(7, i);
    });
  }
  go = true;
  for (int i = 0; i < kWindows; ++i) {
    windows.push_back(std::make_unique<RecordingWindow>());
    store.AddWnd(windows.back()->hwnd);
  }
  // Joined before pumping, so no post can arrive after the queue is drained.
  for (auto& t : libraries) t.join();
  PumpMessages();
  for (auto& w : windows) {
    // How many notifications a window gets depends on timing, so only their content is checked.
    for (const auto& r : w->Of(0x401)) ASSERT_EQ(r.wParam, 7u);
    w->received.clear();
  }
  // Once all have registered, one notification reaches every window once, in order.
  std::vector<HWND> order;
  for (auto& w : windows) {
    RecordingWindow* self = w.get();
    w->onMessage = [&order, self](UINT, WPARAM, LPARAM) -> LRESULT {
      order.push_back(self->hwnd);
      return 0;
    };
  }
  store.NotifyAll(8, 0);
  PumpMessages();
  ASSERT_EQ(order.size(), std::size_t(kWindows));
  for (int i = 0; i < kWindows; ++i) EXPECT_EQ(order[i], windows[i]->hwnd);
}

}  // namespace
