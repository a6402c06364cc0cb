/*
 * Exercises the message queue, window handles and timers that stand in for their Windows
 * counterparts. The test thread acts as the UI thread: workers post or send, and handlers run when
 * this thread pumps. Recording windows keep what arrived, and a test clock moves only when told,
 * so timer results do not depend on real time. Two rules recur: a payload is freed exactly once,
 * by its receiver or by the queue's disposer, and a waiting sender is released even when its
 * window or the queue goes away.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <unordered_set>

#include "fakes/RecordingWindow.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinThread.h"
#include "support/MessageLoop.h"

namespace {

// Handles and pointers travel through the message parameters by casts, which would lose bits if
// the sizes differed.
static_assert(sizeof(HWND) == sizeof(WPARAM) && sizeof(HWND) == sizeof(LPARAM));

// A heap payload that counts how often one was freed.
struct Payload {
  // Shared by the tests, so SetUp sets it back to zero.
  static inline int freed = 0;
  ~Payload() { ++freed; }
};
// Plays the receiver of a delivered message, which owns the payload from then on. Messages with a
// zero lParam pass through as well, since deleting null does nothing.
LRESULT FreePayload(UINT, WPARAM, LPARAM lParam) {
  delete reinterpret_cast<Payload*>(lParam);
  return 0;
}

// Opens the queue and fixes the clock for each test. The end runs in a set order: the hook goes
// first because it may refer to a finished test's locals, then the shutdown releases workers still
// waiting in a send, and only then can waiting for the workers succeed.
class MessageQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();
    vclock::SetTestClock(1709600822045LL, 1000);
    Payload::freed = 0;
  }
  void TearDown() override {
    CMessageQueue::Instance().SetPreTranslateHook(nullptr);
    CMessageQueue::Instance().Shutdown();
    vclock::UseRealClock();
    ASSERT_TRUE(vthread::WaitForWorkers(20000));
  }
  // Waits (without serving) until a worker's message is queued.
  static bool WaitUntilQueued() {
    // Up to 4000 waits of 5 ms, about 20 seconds. The messages stay in the queue, because the
    // callers want to act before they are handled.
    for (int i = 0; i < 4000 && !CMessageQueue::Instance().HasPendingWork(); ++i)
      CMessageQueue::Instance().WaitForWork(5);
    return CMessageQueue::Instance().HasPendingWork();
  }
};

TEST_F(MessageQueueTest, PostsOfFiveThreadsArriveOnceEachInTheirSendersOrder) {
  constexpr int kSenders = 5, kEach = 500;  // sender 0 is the UI thread
  constexpr UINT kData = WM_USER + 10, kEcho = WM_USER + 11;
  RecordingWindow windows[3];
  // Needs no lock: the posts only fill the queue, and the handlers append here when this thread
  // pumps.
  std::vector<std::pair<int, int>> arrivals;  // (sender, sequence); the echo is (-1, -1)
  for (auto& w : windows) {
    w.onMessage = [&](UINT m, WPARAM sender, LPARAM seq) -> LRESULT {
      if (m == kData) {
        arrivals.emplace_back(int(sender), int(seq));
        if (sender == 0 && seq == 0) PostMessageW(windows[2].hwnd, kEcho, 0, 0);
      }
      if (m == kEcho) arrivals.emplace_back(-1, -1);
      return 0;
    };
  }
  std::atomic<int> refused{0};
  auto postAll = [&](int sender) {
    // Each sender deals its messages out to three windows in turn, so the order checked below is
    // that of the whole queue, not of one window.
    for (int i = 0; i < kEach; ++i)
      if (!PostMessageW(windows[i % 3].hwnd, kData, WPARAM(sender), LPARAM(i))) ++refused;
  };
  for (int s = 1; s < kSenders; ++s) ASSERT_TRUE(StartWorker([&, s] { postAll(s); }));
  postAll(0);
  // The posting must be complete before the pump starts. Otherwise a worker's late message could
  // land behind the echo, which has to be the last of the 5 * 500 + 1 = 2501 arrivals.
  ASSERT_TRUE(vthread::WaitForWorkers(20000));

  EXPECT_TRUE(PumpMessages());
  EXPECT_EQ(refused, 0);
  ASSERT_EQ(arrivals.size(), std::size_t(kSenders * kEach + 1));
  // The echo posted while handling the first message waits behind everything already queued.
  EXPECT_EQ(arrivals.back(), std::make_pair(-1, -1));
  std::map<int, int> next;
  // Stops one short of the end to leave out the echo. The map starts each sender at 0, so a lost,
  // doubled or swapped message breaks the count at once.
  for (std::size_t i = 0; i + 1 < arrivals.size(); ++i) {
    auto [sender, seq] = arrivals[i];
    ASSERT_EQ(seq, next[sender]) << "sender " << sender;
    ++next[sender];
  }
  for (int s = 0; s < kSenders; ++s) EXPECT_EQ(next[s], kEach);
}

TEST_F(MessageQueueTest, ADestroyedHandleIsDeadForEveryCall) {
  RecordingWindow w;
  HWND h = w.hwnd;
  ASSERT_TRUE(IsWindow(h));
  EXPECT_EQ(FindMessageTarget(h), &w);
  ASSERT_TRUE(DestroyWindow(h));
  // Both messages arrive during DestroyWindow itself, without a pump. The record is then cleared,
  // so that later arrivals would show.
  EXPECT_EQ(w.Numbers(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  w.received.clear();

  EXPECT_FALSE(IsWindow(h));
  BOOL fromWorker = TRUE;
  std::thread([&] { fromWorker = IsWindow(h); }).join();
  EXPECT_FALSE(fromWorker);
  EXPECT_EQ(FindMessageTarget(h), nullptr);
  EXPECT_FALSE(DestroyWindow(h));
  EXPECT_EQ(SetTimer(h, 1, 100), 0u);

  // With a disposer the layer frees the payload, exactly once; without one it stays the caller's.
  EXPECT_FALSE(PostMessageW(h, 0x5F4, 0, LPARAM(new Payload), DeleteLParam<Payload>));
  EXPECT_EQ(Payload::freed, 1);
  // Without a disposer a refused post leaves the payload with the caller, so the count stays at 1
  // until the delete below.
  auto* kept = new Payload;
  EXPECT_FALSE(PostMessageW(h, 0x5F4, 0, LPARAM(kept)));
  EXPECT_EQ(Payload::freed, 1);
  delete kept;

  EXPECT_EQ(SendMessageW(h, WM_USER, 0, 0), 0);
  LRESULT workerAnswer = -1;
  std::thread([&] { workerAnswer = SendMessageW(h, WM_USER, 0, 0); }).join();  // never blocks
  EXPECT_EQ(workerAnswer, 0);
  PumpMessages();
  EXPECT_TRUE(w.received.empty());
}

TEST_F(MessageQueueTest, HandleValuesAreNeverReused) {
  struct Silent : IMessageTarget {
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
  } target;
  std::unordered_set<std::uintptr_t> seen;
  for (int i = 0; i < 100000; ++i) {
    // Each handle is destroyed before the next is made, the moment at which a freed value would be
    // easiest to hand out again.
    HWND h = RegisterMessageTarget(&target);
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(seen.insert(reinterpret_cast<std::uintptr_t>(h)).second) << "cycle " << i;
    ASSERT_TRUE(DestroyWindow(h));
  }
}

TEST_F(MessageQueueTest, MessagesQueuedForADestroyedWindowAreDroppedWithTheirPayloads) {
  RecordingWindow other;
  other.onMessage = FreePayload;
  // Starts as TRUE, so the check also fails if the handler is never called.
  BOOL postedWhileDying = TRUE;
  {
    RecordingWindow doomed;
    doomed.onMessage = [&](UINT m, WPARAM, LPARAM) -> LRESULT {
      // The window already refuses posts while it handles WM_DESTROY, and the disposer frees the
      // payload at once.
      if (m == WM_DESTROY)
        postedWhileDying = PostMessageW(doomed.hwnd, 0x5F4, 0, LPARAM(new Payload), DeleteLParam<Payload>);
      return 0;
    };
    for (int i = 0; i < 3; ++i) PostMessageW(doomed.hwnd, 0x5F4, 0, LPARAM(new Payload), DeleteLParam<Payload>);
    PostMessageW(other.hwnd, 0x5F4, 0, LPARAM(new Payload), DeleteLParam<Payload>);
    ASSERT_TRUE(DestroyWindow(doomed.hwnd));
    EXPECT_EQ(doomed.Numbers(), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
  }
  EXPECT_FALSE(postedWhileDying);
  // Three queued messages and the refused one make four; the message to the other window must
  // survive the clean-up.
  EXPECT_EQ(Payload::freed, 4);
  PumpMessages();
  EXPECT_EQ(other.Numbers(), (std::vector<UINT>{0x5F4}));
  EXPECT_EQ(Payload::freed, 5);  // the delivered one, freed by its receiver
}

TEST_F(MessageQueueTest, AWorkersSendReturnsTheResultOfTheUiThreadsHandler) {
  RecordingWindow w;
  w.onMessage = [](UINT m, WPARAM wParam, LPARAM) -> LRESULT { return m == 0x4C8 ? LRESULT(wParam) * 10 : 0; };
  std::atomic<LRESULT> answer{-1};
  ASSERT_TRUE(StartWorker([&] { answer = SendMessageW(w.hwnd, 0x4C8, 7, 0); }));
  // The worker blocks in its send until this thread handles the message, so the pump has to run
  // while the worker is still alive. Simply waiting for it would never end.
  ASSERT_TRUE(PumpUntil([&] { return vthread::RunningWorkers() == 0; }));
  EXPECT_EQ(answer, 70);
  ASSERT_EQ(w.Of(0x4C8).size(), 1u);
  EXPECT_EQ(w.Of(0x4C8)[0].thread, std::this_thread::get_id());
}

TEST_F(MessageQueueTest, ASendIsAnsweredInsideANestedLoop) {
  constexpr UINT kOpenDialog = WM_USER + 20, kProgress = 1516;
  RecordingWindow w;
  bool inDialog = false, answeredInDialog = false;
  std::atomic<LRESULT> answer{-1};
  w.onMessage = [&](UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == kOpenDialog) {
      inDialog = true;
      StartWorker([&] { answer = SendMessageW(w.hwnd, kProgress, 0, 0); });
      // The outer pump is still inside this handler, so only the inner loop can answer the worker.
      // It ends once the answer has replaced the starting -1.
      PumpUntil([&] { return answer != -1; });  // the modal dialog's own loop
      inDialog = false;
    }
    if (m == kProgress) {
      answeredInDialog = inDialog;
      return 1;
    }
    return 0;
  };
  PostMessageW(w.hwnd, kOpenDialog, 0, 0);
  PumpMessages();
  EXPECT_EQ(answer, 1);
  EXPECT_TRUE(answeredInDialog);
}

TEST_F(MessageQueueTest, AWaitingSenderIsReleasedWithZero) {
  struct Row {
    const char* name;
    void (*end)(HWND);
  };
  const Row rows[] = {
      {"target destroyed", [](HWND h) { DestroyWindow(h); }},
      {"queue shut down", [](HWND) { CMessageQueue::Instance().Shutdown(); }},
  };
  for (const Row& row : rows) {
    // A row may have shut the queue down, so each one opens it again.
    CMessageQueue::Instance().Open();
    RecordingWindow w;
    w.onMessage = [](UINT, WPARAM, LPARAM) -> LRESULT { return 5; };
    std::atomic<LRESULT> answer{-1};
    ASSERT_TRUE(StartWorker([&] { answer = SendMessageW(w.hwnd, 1519, 0, 0); }));
    // The send must be in the queue before the row ends the window or the queue; otherwise the
    // test would cover a refused send instead of a waiting one. The handler would answer 5, so 0
    // proves that it did not run.
    ASSERT_TRUE(WaitUntilQueued()) << row.name;
    row.end(w.hwnd);
    ASSERT_TRUE(vthread::WaitForWorkers(20000)) << row.name;
    EXPECT_EQ(answer, 0) << row.name;
    PumpMessages();
    EXPECT_TRUE(w.Of(1519).empty()) << row.name;
  }
}

// The header comes first, so a pointer to the record can be read as a plain NMHDR too. The extra
// field shows that the receiver sees the sender's whole record.
struct NotifyRecord {
  NMHDR hdr;
  int payload = 0;
};

TEST_F(MessageQueueTest, NotifyReturnsTheReceiversResultToTheSender) {
  struct Row {
    int code;
    LRESULT result;  // negative: the receiver vetoes
  };
  const Row rows[] = {{-2, 0}, {-2, 1}, {-3, 1}, {-101, 0}, {-101, -1}, {1753, 1}, {1753, -1}};
  RecordingWindow parent, control;
  LRESULT nextResult = 0;
  NotifyRecord seen;
  parent.onMessage = [&](UINT m, WPARAM, LPARAM lParam) -> LRESULT {
    if (m != WM_NOTIFY) return 0;
    // Copied while the sender is still waiting, since the record is a local variable on its side.
    seen = *reinterpret_cast<NotifyRecord*>(lParam);
    return nextResult;
  };
  for (const Row& row : rows) {
    for (bool fromWorker : {false, true}) {
      NotifyRecord record{{control.hwnd, 1001, UINT(row.code)}, 42};
      nextResult = row.result;
      seen = NotifyRecord{};
      // -99 is no result of any row, so it can mean that no answer has come yet.
      std::atomic<LRESULT> got{-99};
      auto send = [&] { got = SendMessageW(parent.hwnd, WM_NOTIFY, record.hdr.idFrom, LPARAM(&record)); };
      if (fromWorker) {
        ASSERT_TRUE(StartWorker(send));
        ASSERT_TRUE(PumpUntil([&] { return got != -99; }));
      } else {
        // A send from the UI thread calls the handler directly and needs no pump.
        send();
      }
      EXPECT_EQ(got, row.result) << row.code << (fromWorker ? " from a worker" : "");
      EXPECT_EQ(seen.hdr.code, UINT(row.code));
      EXPECT_EQ(seen.hdr.hwndFrom, control.hwnd);
      EXPECT_EQ(seen.hdr.idFrom, 1001u);
      EXPECT_EQ(seen.payload, 42);
    }
  }
}

TEST_F(MessageQueueTest, RemovingARangeTakesOnlyItAndFreesThePayloads) {
  RecordingWindow controller, other;
  controller.onMessage = other.onMessage = FreePayload;
  // Both ends of the range count: 0x593, 0x5A0 and 0x5B7 are taken, while 0x592 and 0x5B8 just
  // outside stay queued.
  for (UINT m : {0x592u, 0x593u, 0x5A0u, 0x5B7u, 0x5B8u, 0x5C5u, 0x5C6u})
    PostMessageW(controller.hwnd, m, 0, LPARAM(new Payload), DeleteLParam<Payload>);
  PostMessageW(other.hwnd, 0x5A0, 0, LPARAM(new Payload), DeleteLParam<Payload>);

  MSG msg;
  int removed = 0;
  while (PeekMessageW(&msg, controller.hwnd, 0x593, 0x5B7, PM_REMOVE)) ++removed;
  EXPECT_EQ(removed, 3);
  EXPECT_EQ(Payload::freed, 3);
  PumpMessages();
  EXPECT_EQ(controller.Numbers(), (std::vector<UINT>{0x592, 0x5B8, 0x5C5, 0x5C6}));
  EXPECT_EQ(other.Numbers(), (std::vector<UINT>{0x5A0}));
  // Three freed on removal, four by the controller's handler and one by the other window.
  EXPECT_EQ(Payload::freed, 8);
}

TEST_F(MessageQueueTest, APeekedMessageIsDeliveredByDispatch) {
  RecordingWindow w;
  w.onMessage = FreePayload;
  PostMessageW(w.hwnd, 0x5F4, 3, LPARAM(new Payload), DeleteLParam<Payload>);
  MSG msg;
  // PM_NOREMOVE leaves the message in place, so the second call finds the same one and takes it.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.hwnd, w.hwnd);
  EXPECT_EQ(msg.message, 0x5F4u);
  EXPECT_EQ(msg.wParam, 3u);
  DispatchMessageW(&msg);
  // Finds the queue empty. The count below is still 1 after it, so the disposer did not free the
  // dispatched payload a second time.
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(w.Of(0x5F4).size(), 1u);
  EXPECT_EQ(Payload::freed, 1);  // by the receiver only
}

TEST_F(MessageQueueTest, TimersFollowTheTestClock) {
  struct Step {
    int advanceMs;
    bool setAgain;  // SetTimer with the same window and id before pumping
    // The running total since the row began, not the ticks of this step alone.
    std::size_t ticks;
  };
  struct Row {
    const char* name;
    std::vector<Step> steps;
  };
  // In the last row the second SetTimer comes at 60 ms, so at 100 ms only 40 of the new period
  // have passed; the tick comes at 160. After the 350 ms stall the missed periods are dropped, and
  // the next tick needs another full 100 ms.
  const Row rows[] = {
      {"fires once per period", {{99, false, 0}, {1, false, 1}, {0, false, 1}, {100, false, 2}}},
      {"a stall of 350 ms gives one tick", {{350, false, 1}, {0, false, 1}, {99, false, 1}, {1, false, 2}}},
      {"setting again restarts the period", {{60, true, 0}, {40, false, 0}, {60, false, 1}}},
  };
  for (const Row& row : rows) {
    RecordingWindow w;
    ASSERT_EQ(SetTimer(w.hwnd, 7, 100), 7u);
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
      const Step& step = row.steps[i];
      vclock::Advance(step.advanceMs);
      if (step.setAgain) SetTimer(w.hwnd, 7, 100);
      PumpMessages();
      EXPECT_EQ(w.Of(WM_TIMER).size(), step.ticks) << row.name << ", step " << i;
    }
    for (const auto& tick : w.Of(WM_TIMER)) EXPECT_EQ(tick.wParam, 7u);
  }
}

TEST_F(MessageQueueTest, PostedMessagesGoBeforeADueTimer) {
  RecordingWindow w;
  SetTimer(w.hwnd, 1, 100);
  // The timer is due before the posts are made, and still it comes last.
  vclock::Advance(100);
  PostMessageW(w.hwnd, WM_USER + 1, 0, 0);
  PostMessageW(w.hwnd, WM_USER + 2, 0, 0);
  PumpMessages();
  EXPECT_EQ(w.Numbers(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_TIMER}));
}

TEST_F(MessageQueueTest, AKilledTimerNeverFiresEvenWhenDue) {
  RecordingWindow w;
  SetTimer(w.hwnd, 1, 100);
  w.onMessage = [&](UINT m, WPARAM, LPARAM) -> LRESULT {
    // Runs ahead of the tick that is already due, so the kill must also stop that one. A second
    // kill later finds no timer.
    if (m == WM_USER) { EXPECT_TRUE(KillTimer(w.hwnd, 1)); }
    return 0;
  };
  vclock::Advance(100);                    // due now
  PostMessageW(w.hwnd, WM_USER, 0, 0);  // ahead of the WM_TIMER
  PumpMessages();
  vclock::Advance(1000);
  PumpMessages();
  EXPECT_EQ(w.Numbers(), (std::vector<UINT>{WM_USER}));
  EXPECT_FALSE(KillTimer(w.hwnd, 1));
}

TEST_F(MessageQueueTest, DestroyingAWindowKillsItsTimers) {
  RecordingWindow w;
  SetTimer(w.hwnd, 1, 100);
  DestroyWindow(w.hwnd);
  w.received.clear();
  vclock::Advance(500);
  PumpMessages();
  EXPECT_TRUE(w.received.empty());
  EXPECT_FALSE(KillTimer(w.hwnd, 1));
}

// The callback is a plain function and cannot capture a test's locals, so its calls are kept in a
// global that the test clears first.
std::vector<std::pair<DWORD_PTR, std::thread::id>> g_callbacks;
void OnTime(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  g_callbacks.emplace_back(user, std::this_thread::get_id());
}

TEST_F(MessageQueueTest, AOneShotCallbackTimerFiresOnceOnTheUiThread) {
  g_callbacks.clear();
  UINT id = timeSetEvent(100, 100, OnTime, 77, TIME_ONESHOT);
  ASSERT_NE(id, 0u);
  // Were it not cancelled, a second entry with the value 88 would appear among the callbacks.
  UINT cancelled = timeSetEvent(100, 100, OnTime, 88, TIME_ONESHOT);
  EXPECT_EQ(timeKillEvent(cancelled), TIMERR_NOERROR);
  // Periodic callback timers are refused with 0; only the one-shot kind is accepted.
  EXPECT_EQ(timeSetEvent(100, 100, OnTime, 99, TIME_PERIODIC), 0u);

  vclock::Advance(99);
  PumpMessages();
  EXPECT_TRUE(g_callbacks.empty());
  vclock::Advance(1);
  PumpMessages();
  vclock::Advance(1000);
  PumpMessages();
  ASSERT_EQ(g_callbacks.size(), 1u);
  EXPECT_EQ(g_callbacks[0].first, 77u);
  EXPECT_EQ(g_callbacks[0].second, std::this_thread::get_id());
  EXPECT_EQ(timeKillEvent(id), MMSYSERR_INVALPARAM);  // already spent
}

TEST_F(MessageQueueTest, PostedMessagesPassThePreTranslateHookAndSentOnesNever) {
  RecordingWindow w;
  std::vector<UINT> hooked;
  // TRUE means the message is used up and goes no further, so 0x778 is seen by the hook but not by
  // the window. Timer messages pass through here like posted ones.
  CMessageQueue::Instance().SetPreTranslateHook([&](MSG* m) -> BOOL {
    hooked.push_back(m->message);
    return m->message == 0x778;  // swallowed
  });
  std::atomic<bool> sent{false};
  ASSERT_TRUE(StartWorker([&] {
    SendMessageW(w.hwnd, 0x4CE, 0, 0);
    sent = true;
  }));
  ASSERT_TRUE(PumpUntil([&] { return sent.load(); }));
  SendMessageW(w.hwnd, 0x4CD, 0, 0);
  PostMessageW(w.hwnd, 0x778, 0, 0);
  PostMessageW(w.hwnd, 0x779, 0, 0);
  SetTimer(w.hwnd, 3, 100);
  vclock::Advance(100);
  PumpMessages();
  EXPECT_EQ(hooked, (std::vector<UINT>{0x778, 0x779, WM_TIMER}));
  EXPECT_EQ(w.Numbers(), (std::vector<UINT>{0x4CE, 0x4CD, 0x779, WM_TIMER}));
}

TEST_F(MessageQueueTest, QuitEndsThePumpAndLeavesLaterMessagesQueued) {
  RecordingWindow w;
  PostMessageW(w.hwnd, WM_USER + 1, 0, 0);
  PostQuitMessage(3);
  PostMessageW(w.hwnd, WM_USER + 2, 0, 0);
  // The quit request keeps its place among the posts: the first message is delivered, then the
  // pump stops and answers FALSE.
  EXPECT_FALSE(PumpMessages());
  EXPECT_EQ(w.Numbers(), (std::vector<UINT>{WM_USER + 1}));
  // The quit request was used up by the first pump, so this one delivers the rest and ends
  // normally.
  EXPECT_TRUE(PumpMessages());
  EXPECT_EQ(w.Numbers(), (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
}

}  // namespace
