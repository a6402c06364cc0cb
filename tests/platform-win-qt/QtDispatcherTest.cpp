/*
 * Drives window messages, timers and Qt events through one Qt event loop and checks that they
 * reach each other. In most tests a RecordingWindow keeps what it receives, its onMessage handler
 * quits a QEventLoop on the awaited message, and the assertions read the record once the loop has
 * returned. Posts come from the test's own thread or from a worker, while delivery is expected on
 * the thread that runs the loop. The clock, the application and its dispatcher are shared by the
 * whole program, so the fixture sets the real clock before and after each test.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <thread>

#include "fakes/RecordingWindow.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/QtDispatcher.h"
#include "support/GuiApp.h"

namespace {

// The program's one application (a GUI one: the window tests share this program).
QCoreApplication& App() {
  EnsureGuiApp();
  return *QCoreApplication::instance();
}

class QtDispatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();  // installs the dispatcher
    vclock::UseRealClock();
  }
  void TearDown() override { vclock::UseRealClock(); }

  // Runs the event loop until a handler quits `loop`; the time-out only guards a failure.
  static void Run(QEventLoop& loop) {
    // With the loop as receiver, a shot still pending when a test finishes early is dropped with
    // the loop instead of firing into a later test.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
  }
};

TEST_F(QtDispatcherTest, TheApplicationHasOneDispatcher) {
  CQtDispatcher* installed = CQtDispatcher::Instance();
  ASSERT_NE(installed, nullptr);
  // A second install must neither replace the dispatcher nor make another one.
  CQtDispatcher::Install();
  EXPECT_EQ(CQtDispatcher::Instance(), installed);
  EXPECT_EQ(installed->parent(), &App());
}

TEST_F(QtDispatcherTest, AWorkersPostIsDeliveredByTheEventLoop) {
  RecordingWindow w;
  QEventLoop loop;
  w.onMessage = [&](UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == 0x5F4) loop.quit();
    return 0;
  };
  std::thread worker([&] { PostMessageW(w.hwnd, 0x5F4, 1, 2); });
  Run(loop);
  worker.join();
  ASSERT_EQ(w.Of(0x5F4).size(), 1u);
  // The handler ran on the thread that runs the loop, not on the worker that posted.
  EXPECT_EQ(w.Of(0x5F4)[0].thread, std::this_thread::get_id());
}

TEST_F(QtDispatcherTest, ATimerFiresOnRealTime) {
  RecordingWindow w;
  QEventLoop loop;
  w.onMessage = [&](UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == WM_TIMER) loop.quit();
    return 0;
  };
  SetTimer(w.hwnd, 1, 20);
  Run(loop);
  KillTimer(w.hwnd, 1);
  ASSERT_EQ(w.Of(WM_TIMER).size(), 1u);
  EXPECT_EQ(w.Of(WM_TIMER)[0].wParam, 1u);
}

TEST_F(QtDispatcherTest, AdvancingTheTestClockFiresTimersFromTheLoop) {
  // From here time stands still until Advance, so the 1000 ms timer below cannot come due by
  // itself.
  vclock::SetTestClock(1709600822045LL, 5000);
  RecordingWindow w;
  QEventLoop loop;
  w.onMessage = [&](UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == WM_TIMER) loop.quit();
    return 0;
  };
  SetTimer(w.hwnd, 2, 1000);
  // The zero shot runs only once the loop is turning, so the timer becomes due while the loop is
  // already waiting.
  QTimer::singleShot(0, [] { vclock::Advance(1000); });
  Run(loop);
  EXPECT_EQ(w.Of(WM_TIMER).size(), 1u);
}

// Counts the dispatcher's wake-up events.
struct WakeCounter : QObject {
  int wakes = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == CQtDispatcher::WakeEventType()) ++wakes;
    // False lets the event go on to the dispatcher; true would swallow the wake-up and leave the
    // posts undelivered.
    return false;
  }
};

TEST_F(QtDispatcherTest, AFloodOfPostsWakesTheLoopOnceAndEveryPostArrives) {
  constexpr int kPosts = 1000;
  RecordingWindow w;
  QEventLoop loop;
  w.onMessage = [&](UINT, WPARAM, LPARAM) -> LRESULT {
    if (w.Of(0x401).size() == kPosts) loop.quit();
    return 0;
  };
  WakeCounter counter;
  CQtDispatcher::Instance()->installEventFilter(&counter);
  // All posts are queued before the loop starts, so they form one batch; lParam carries the index
  // by which the order is checked afterwards.
  for (int i = 0; i < kPosts; ++i) PostMessageW(w.hwnd, 0x401, 16, i);  // the same kind: never merged
  Run(loop);
  CQtDispatcher::Instance()->removeEventFilter(&counter);
  ASSERT_EQ(w.Of(0x401).size(), std::size_t(kPosts));
  for (int i = 0; i < kPosts; ++i) ASSERT_EQ(w.Of(0x401)[i].lParam, i);
  EXPECT_LE(counter.wakes, 2);  // one for the batch (and at most one left from before)
}

// The handler of kOpenDialog runs a second loop inside the outer one. The worker's send must be
// answered by that inner loop, and only then does the worker post kDone, which ends it; the outer
// loop is quit last.
TEST_F(QtDispatcherTest, AWorkersSendIsAnsweredInsideANestedEventLoop) {
  constexpr UINT kOpenDialog = WM_USER + 20, kProgress = 1516, kDone = 1518;
  RecordingWindow w;
  QEventLoop outer;
  QEventLoop* dialog = nullptr;  // a modal dialog's loop while it runs
  bool answeredInDialog = false;
  // Written by the worker thread and read by the test's thread, hence atomic.
  std::atomic<LRESULT> answer{-1};
  w.onMessage = [&](UINT m, WPARAM, LPARAM) -> LRESULT {
    if (m == kOpenDialog) {
      QEventLoop loop;
      dialog = &loop;
      std::thread worker([&] {
        answer = SendMessageW(w.hwnd, kProgress, 0, 0);
        PostMessageW(w.hwnd, kDone, 0, 0);
      });
      Run(loop);
      worker.join();
      // The inner loop is a local of this block, so the pointer is cleared before the loop is
      // destroyed.
      dialog = nullptr;
      outer.quit();
    }
    if (m == kProgress) {
      answeredInDialog = dialog != nullptr;
      return 9;
    }
    if (m == kDone && dialog) dialog->quit();
    return 0;
  };
  PostMessageW(w.hwnd, kOpenDialog, 0, 0);
  Run(outer);
  EXPECT_EQ(answer, 9);
  EXPECT_TRUE(answeredInDialog);
}

TEST_F(QtDispatcherTest, PumpMessagesAlsoRunsPendingQtEvents) {
  RecordingWindow w;
  QObject context;
  // Queued, so the post happens only when Qt events are processed: the single PumpMessages call
  // has to run the event and then deliver the message it posted.
  QMetaObject::invokeMethod(&context, [&] { PostMessageW(w.hwnd, WM_USER + 5, 0, 0); }, Qt::QueuedConnection);
  PumpMessages();
  EXPECT_EQ(w.Numbers(), (std::vector<UINT>{WM_USER + 5}));
}

TEST_F(QtDispatcherTest, PostQuitMessageEndsTheMainLoopWithItsCode) {
  QTimer guard;  // ends a loop that would otherwise hang
  guard.setSingleShot(true);
  // 99 differs from the expected 7, so a loop ended by the guard fails the comparison below.
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  guard.start(10000);
  // Posted from within the running loop, because an exit requested before exec starts has no
  // effect on it.
  QTimer::singleShot(0, [] { PostQuitMessage(7); });
  EXPECT_EQ(QCoreApplication::exec(), 7);
}

}  // namespace
