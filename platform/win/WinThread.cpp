#include "platform/win/WinThread.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/win/LogSink.h"
#include "platform/win/MessageQueue.h"

namespace {
struct Workers {
  std::mutex mutex;
  std::condition_variable ended;
  int running = 0;
};
// Never destroyed: detached workers may still end while the process exits.
Workers& State() {
  static Workers* workers = new Workers;
  return *workers;
}

void WorkerEnded() {
  {
    std::lock_guard lock(State().mutex);
    --State().running;
    State().ended.notify_all();
  }
  // A UI thread that serves messages while it waits for workers wakes up to look again
  // (the queue, like the count, lives until the process ends).
  CMessageQueue::Instance().Wake();
}

// Workers are detached, so the process can reach its exit while one still runs: then the
// libraries it uses (the TLS library's clean-up above all) are torn down under it and it
// crashes the exit. The exit waits a bounded time for them instead.
constexpr DWORD kWinThreadExitWaitMs = 5000;

void WinThreadWaitAtExit() {
  // The log may already be torn down here: standard error it is.
  if (!vthread::WaitForWorkers(kWinThreadExitWaitMs)) {
    std::fprintf(stderr, "exit: %d worker thread(s) still running\n", vthread::RunningWorkers());
  }
}
}  // namespace

CWinThread* AfxBeginThread(AFX_THREADPROC fn, LPVOID param) {
  if (!fn) return nullptr;
  static std::once_flag exitWaitRegistered;
  std::call_once(exitWaitRegistered, [] { std::atexit(WinThreadWaitAtExit); });
  auto* thread = new CWinThread;
  {
    std::lock_guard lock(State().mutex);
    ++State().running;
  }
  try {
    std::thread([fn, param, thread] {
      try {
        fn(param);
      } catch (const std::exception& e) {
        vlog::Write(1, u"Worker thread ended by an exception: %S", e.what());
      } catch (...) {
        vlog::Write(1, u"Worker thread ended by an unknown exception");
      }
      delete thread;
      WorkerEnded();
    }).detach();
  } catch (const std::system_error& e) {
    vlog::Write(1, u"Worker thread not started: %S", e.what());
    delete thread;
    WorkerEnded();
    return nullptr;
  }
  return thread;
}

void Sleep(DWORD ms) {
  if (ms == 0) std::this_thread::yield();
  else std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

BOOL SwitchToThread() {
  std::this_thread::yield();
  return TRUE;
}

namespace vthread {
bool StartWorker(std::function<void()> body) {
  auto* owned = new std::function<void()>(std::move(body));
  auto run = [](LPVOID p) -> UINT {
    std::unique_ptr<std::function<void()>> f(static_cast<std::function<void()>*>(p));
    (*f)();
    return 0;
  };
  if (AfxBeginThread(run, owned)) return true;
  delete owned;
  return false;
}

int RunningWorkers() {
  std::lock_guard lock(State().mutex);
  return State().running;
}

bool WaitForWorkers(DWORD ms) {
  Workers& w = State();
  std::unique_lock lock(w.mutex);
  auto none = [&w] { return w.running == 0; };
  if (ms == INFINITE) {
    w.ended.wait(lock, none);
    return true;
  }
  return w.ended.wait_for(lock, std::chrono::milliseconds(ms), none);
}
}  // namespace vthread
