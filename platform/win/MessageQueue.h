// CMessageQueue: the UI thread's queue behind PostMessage/SendMessage/SetTimer: window handles,
// posted and sent messages, timers. The Qt dispatcher and PumpMessages() drive it; Qt-free.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/win/MessageTarget.h"
#include "platform/win/WinMessages.h"

class CMessageQueue {
 public:
  // The one queue of the process; it lives until the process ends (workers may post at exit).
  static CMessageQueue& Instance();

  // What an event loop plugs in (the Qt dispatcher); every member may be null.
  struct EventLoop {
    void (*wake)() = nullptr;              // any thread: ask the UI thread to run a batch
    void (*runPendingEvents)() = nullptr;  // UI thread: run the loop's own pending events
    void (*quit)(int exitCode) = nullptr;  // UI thread: WM_QUIT was taken
  };
  void SetEventLoop(const EventLoop& loop);

  // Every message taken from the queue (posted ones and WM_TIMER, never sent ones) passes
  // this hook before dispatch; TRUE swallows it. Set on the UI thread.
  void SetPreTranslateHook(std::function<BOOL(MSG*)> hook);
  // Sees every posted message handed to its window procedure (after pre-translation), before the
  // window handles it: the UI probe's journal of what reached which window. Set on the UI thread.
  void SetDeliveryObserver(std::function<void(const MSG&)> observer);

  // Makes the calling thread the UI thread and accepts traffic again after Shutdown.
  void Open();
  // Ends all traffic: queued messages are dropped (disposers run), timers killed, every handle
  // dead, waiting senders released with 0; later posts fail and worker sends answer 0.
  void Shutdown();
  bool IsUiThread() const;

  enum class Result { Idle, Worked, Quit };
  static constexpr std::uint64_t kNow = UINT64_MAX;
  // UI thread: delivers sends, up to `maxPosts` posted messages and the timers due at tick
  // `horizon` (default: now), sends first, timers only when no posted message is pending.
  // Quit when it took WM_QUIT.
  Result DispatchPending(std::size_t maxPosts = SIZE_MAX, std::uint64_t horizon = kNow);
  bool HasPendingWork() const;  // a send or a posted message is waiting
  // How many quits have been dispatched, by whichever loop took them (the event loop's batches
  // take them too, and only tell the loop's own quit function).
  std::uint64_t QuitsDispatched() const { return quitsDispatched_.load(); }
  std::size_t PendingPostCount() const;
  // Milliseconds until the next timer is due (0 when one is due), -1 without timers.
  std::int64_t MsUntilNextTimer() const;
  // Blocks up to `ms` until something is queued or Wake is called; true when woken.
  bool WaitForWork(DWORD ms);
  // Any thread: rouses a waiting UI thread or the attached event loop.
  void Wake();

  // The operations behind the Win32 calls of WinMessages.h, with the same contracts.
  HWND Register(IMessageTarget* target);
  IMessageTarget* Find(HWND hWnd) const;
  bool IsAlive(HWND hWnd) const;
  BOOL Destroy(HWND hWnd);
  BOOL Post(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, PayloadDisposer dispose);
  void PostQuit(int exitCode);
  LRESULT Send(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
  UINT_PTR SetWindowTimer(HWND hWnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
  BOOL KillWindowTimer(HWND hWnd, UINT_PTR id);
  UINT SetCallbackTimer(UINT delayMs, LPTIMECALLBACK fn, DWORD_PTR user);
  BOOL KillCallbackTimer(UINT id);
  BOOL Peek(MSG* msg, HWND hWnd, UINT msgMin, UINT msgMax, UINT removeFlags);
  LRESULT Dispatch(const MSG* msg);
  void RunPendingLoopEvents();

 private:
  struct Window {
    IMessageTarget* target = nullptr;
    bool dying = false;  // inside DestroyWindow: no new traffic accepted
  };
  struct Posted {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    PayloadDisposer dispose = nullptr;
    void Dispose() const {
      if (dispose) dispose(wParam, lParam);
    }
  };
  struct PendingSend {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
    bool done = false;
  };
  struct Timer {
    HWND hwnd = nullptr;  // null for a callback timer
    UINT_PTR id = 0;
    std::uint64_t period = 0;
    std::uint64_t due = 0;
    std::uint64_t order = 0;  // ties of due times fire in the order the timers were set
    TIMERPROC proc = nullptr;
    LPTIMECALLBACK callback = nullptr;
    DWORD_PTR user = 0;
  };

  CMessageQueue();
  static std::uint64_t Key(HWND h) { return std::uint64_t(reinterpret_cast<std::uintptr_t>(h)); }
  const Window* FindLocked(HWND h) const;
  bool AcceptsLocked(HWND h) const;  // open, alive and not dying
  void ReleaseSendsLocked(HWND h);   // null: every waiting send
  void RequestWake(std::unique_lock<std::mutex>& lock);
  void ReleaseHeld();
  bool ServeOneSend();
  Result DispatchOnePost();
  bool FireOneTimer(std::uint64_t horizon);
  std::vector<Timer>::iterator DueTimerLocked(std::uint64_t horizon, HWND h, bool windowsOnly);

  mutable std::mutex mutex_;
  std::condition_variable sendDone_;
  std::condition_variable work_;
  std::atomic<std::thread::id> uiThread_;
  bool closed_ = false;
  bool wakePending_ = false;
  std::uint64_t wakeSignal_ = 0;
  std::uint64_t nextHandle_ = 0x10000;
  std::uint64_t nextTimerOrder_ = 0;
  UINT nextCallbackTimer_ = 0;
  std::unordered_map<std::uint64_t, Window> windows_;
  std::deque<Posted> posts_;
  std::deque<std::shared_ptr<PendingSend>> sends_;
  std::vector<Timer> timers_;
  std::optional<Posted> held_;  // taken by PeekMessageW, not yet dispatched
  std::atomic<void (*)()> wake_{nullptr};
  std::atomic<void (*)()> runPendingEvents_{nullptr};
  std::atomic<void (*)(int)> quit_{nullptr};
  std::atomic<std::uint64_t> quitsDispatched_{0};
  std::function<BOOL(MSG*)> preTranslate_;
  std::function<void(const MSG&)> deliveryObserver_;
};
