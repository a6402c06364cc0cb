/*
 * Carries messages, blocking calls and timers from any thread to the message targets that run on
 * the UI thread. Posts, sends, timers and the window table share mutex_; targets, hooks, timer
 * callbacks and payload disposers are called with it released, so they may call back into the
 * queue. DispatchPending serves waiting sends first, then posts, then due timers, while Peek with
 * Dispatch gives a hand-written loop the same queue. A post owns its payload until it is
 * delivered. Shutdown drops what is queued and refuses new posts and timers until Open, which also
 * makes its caller the UI thread.
 */
#include "platform/win/MessageQueue.h"

#include <algorithm>
#include <chrono>

#include "platform/win/Clock.h"

namespace {
HWND ToHandle(std::uint64_t value) { return reinterpret_cast<HWND>(std::uintptr_t(value)); }

// Both limits zero mean no filter, otherwise both ends are included: 0x0100 to 0x0108 lets 0x0108
// through and stops 0x0109.
bool InRange(UINT message, UINT msgMin, UINT msgMax) {
  return (msgMin == 0 && msgMax == 0) || (message >= msgMin && message <= msgMax);
}

// Built during static initialisation, so the thread that runs main() is the UI thread
// unless Open() names another.
[[maybe_unused]] const bool g_created = (CMessageQueue::Instance(), true);
}  // namespace

CMessageQueue& CMessageQueue::Instance() {
  static CMessageQueue* queue = new CMessageQueue;
  return *queue;
}

CMessageQueue::CMessageQueue() : uiThread_(std::this_thread::get_id()) {
  // Tests move the clock instead of waiting: wake whoever fires the timers.
  vclock::SetAdvanceListener([] { CMessageQueue::Instance().Wake(); });
}

void CMessageQueue::SetEventLoop(const EventLoop& loop) {
  wake_ = loop.wake;
  runPendingEvents_ = loop.runPendingEvents;
  quit_ = loop.quit;
  {
    // A wake requested before the loop was attached must not block the next one.
    std::lock_guard lock(mutex_);
    wakePending_ = false;
  }
  Wake();
}

void CMessageQueue::SetPreTranslateHook(std::function<BOOL(MSG*)> hook) { preTranslate_ = std::move(hook); }

void CMessageQueue::SetDeliveryObserver(std::function<void(const MSG&)> observer) {
  deliveryObserver_ = std::move(observer);
}

void CMessageQueue::Open() {
  std::lock_guard lock(mutex_);
  uiThread_ = std::this_thread::get_id();
  closed_ = false;
}

void CMessageQueue::Shutdown() {
  std::deque<Posted> dropped;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    dropped.swap(posts_);
    if (held_) dropped.push_back(*held_), held_.reset();
    timers_.clear();
    windows_.clear();
    ReleaseSendsLocked(nullptr);
  }
  sendDone_.notify_all();
  for (const Posted& p : dropped) p.Dispose();
}

bool CMessageQueue::IsUiThread() const { return uiThread_.load() == std::this_thread::get_id(); }

// ---- handles ----

HWND CMessageQueue::Register(IMessageTarget* target) {
  std::lock_guard lock(mutex_);
  std::uint64_t value = nextHandle_++;
  windows_[value] = Window{target, false};
  return ToHandle(value);
}

const CMessageQueue::Window* CMessageQueue::FindLocked(HWND h) const {
  auto it = windows_.find(Key(h));
  return it == windows_.end() ? nullptr : &it->second;
}

// The gate for new posts, timers and sends from workers. A dying window fails here but is still
// found by Find, so the UI thread can send to it while it handles WM_DESTROY.
bool CMessageQueue::AcceptsLocked(HWND h) const {
  const Window* w = FindLocked(h);
  return !closed_ && w && !w->dying;
}

IMessageTarget* CMessageQueue::Find(HWND h) const {
  std::lock_guard lock(mutex_);
  const Window* w = FindLocked(h);
  return w ? w->target : nullptr;
}

bool CMessageQueue::IsAlive(HWND h) const {
  std::lock_guard lock(mutex_);
  return FindLocked(h) != nullptr;
}

// Runs in two locked phases with the handlers between them. Marking the window dying first stops
// new work and makes a nested Destroy from WM_DESTROY return FALSE; the entry itself goes only
// after WM_NCDESTROY, since handlers may still look the handle up. Posts and timers left for the
// handle are then removed.
BOOL CMessageQueue::Destroy(HWND h) {
  if (!IsUiThread()) return FALSE;
  IMessageTarget* target = nullptr;
  {
    std::lock_guard lock(mutex_);
    auto it = windows_.find(Key(h));
    if (it == windows_.end() || it->second.dying) return FALSE;
    it->second.dying = true;
    target = it->second.target;
    ReleaseSendsLocked(h);
  }
  sendDone_.notify_all();
  if (target) {
    target->WindowProc(WM_DESTROY, 0, 0);
    target->WindowProc(WM_NCDESTROY, 0, 0);  // the target may be gone after this
  }
  std::vector<Posted> dropped;
  {
    std::lock_guard lock(mutex_);
    windows_.erase(Key(h));
    for (auto it = posts_.begin(); it != posts_.end();) {
      if (it->hwnd == h) {
        dropped.push_back(*it);
        it = posts_.erase(it);
      } else {
        ++it;
      }
    }
    std::erase_if(timers_, [h](const Timer& t) { return t.hwnd == h; });
  }
  for (const Posted& p : dropped) p.Dispose();
  return TRUE;
}

// Needs mutex_ held, and the caller must notify sendDone_ afterwards. A send that ServeOneSend has
// already taken is no longer in the list and gets its answer there.
void CMessageQueue::ReleaseSendsLocked(HWND h) {
  for (auto it = sends_.begin(); it != sends_.end();) {
    if (!h || (*it)->hwnd == h) {
      (*it)->result = 0;
      (*it)->done = true;
      it = sends_.erase(it);
    } else {
      ++it;
    }
  }
}

// ---- posting and sending ----

void CMessageQueue::RequestWake(std::unique_lock<std::mutex>& lock) {
  // Needs the lock held and returns with it released. wakeSignal_ counts each request for
  // WaitForWork, while wakePending_ lets one call through to the event loop: three posts before
  // the next DispatchPending raise the counter by 3 and call wake_ once.
  ++wakeSignal_;
  bool first = !wakePending_;
  wakePending_ = true;
  lock.unlock();
  work_.notify_all();
  // One wake per batch: the event loop is not flooded by a burst of posts.
  if (first) {
    if (auto fn = wake_.load()) fn();
  }
}

void CMessageQueue::Wake() {
  std::unique_lock lock(mutex_);
  RequestWake(lock);
}

BOOL CMessageQueue::Post(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, PayloadDisposer dispose) {
  std::unique_lock lock(mutex_);
  // Post takes over the payload whether or not it succeeds: a refused message is disposed here, so
  // the caller must not free it after FALSE.
  if (!AcceptsLocked(h)) {
    lock.unlock();
    if (dispose) dispose(wParam, lParam);
    return FALSE;
  }
  posts_.push_back(Posted{h, msg, wParam, lParam, dispose});
  RequestWake(lock);
  return TRUE;
}

void CMessageQueue::PostQuit(int exitCode) {
  std::unique_lock lock(mutex_);
  if (closed_) return;
  posts_.push_back(Posted{nullptr, WM_QUIT, WPARAM(exitCode), 0, nullptr});
  RequestWake(lock);
}

LRESULT CMessageQueue::Send(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // On the UI thread the call goes straight to the target, ahead of whatever is queued; waiting
  // here would block the thread that serves the sends.
  if (IsUiThread()) {
    IMessageTarget* target = Find(h);
    return target ? target->WindowProc(msg, wParam, lParam) : 0;
  }
  auto send = std::make_shared<PendingSend>(PendingSend{h, msg, wParam, lParam});
  std::unique_lock lock(mutex_);
  if (!AcceptsLocked(h)) return 0;
  sends_.push_back(send);
  RequestWake(lock);
  // RequestWake has released the lock, so the answer may already be in; the wait tests done before
  // it sleeps and cannot miss it.
  lock.lock();
  sendDone_.wait(lock, [&] { return send->done; });
  return send->result;
}

// ---- timers ----

UINT_PTR CMessageQueue::SetWindowTimer(HWND h, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  // The lower bound keeps a re-armed timer in the future: an elapse of 0 becomes
  // USER_TIMER_MINIMUM, so DispatchPending does not fire the same timer again within one horizon.
  std::uint64_t period = std::clamp<std::uint64_t>(elapseMs, USER_TIMER_MINIMUM, 0x7FFFFFFF);
  std::unique_lock lock(mutex_);
  if (!AcceptsLocked(h)) return 0;
  std::uint64_t due = vclock::NowTicks() + period;
  auto it = std::find_if(timers_.begin(), timers_.end(),
                         [&](const Timer& t) { return t.hwnd == h && t.id == id; });
  if (it != timers_.end()) {
    it->period = period, it->due = due, it->proc = proc;  // setting again restarts the period
  } else {
    Timer t;
    t.hwnd = h, t.id = id, t.period = period, t.due = due, t.proc = proc;
    t.order = nextTimerOrder_++;
    timers_.push_back(t);
  }
  RequestWake(lock);  // an event loop re-arms its clock for the new due time
  return id ? id : 1;
}

BOOL CMessageQueue::KillWindowTimer(HWND h, UINT_PTR id) {
  // Callback timers are stored with a null window, so a null handle would match them here by id.
  if (!h) return FALSE;
  std::lock_guard lock(mutex_);
  return std::erase_if(timers_, [&](const Timer& t) { return t.hwnd == h && t.id == id; }) ? TRUE : FALSE;
}

UINT CMessageQueue::SetCallbackTimer(UINT delayMs, LPTIMECALLBACK fn, DWORD_PTR user) {
  if (!fn) return 0;
  std::unique_lock lock(mutex_);
  if (closed_) return 0;
  // Skips 0 when the counter wraps, because 0 is the failure answer.
  if (++nextCallbackTimer_ == 0) ++nextCallbackTimer_;
  Timer t;
  t.id = nextCallbackTimer_, t.due = vclock::NowTicks() + delayMs, t.callback = fn, t.user = user;
  t.order = nextTimerOrder_++;
  timers_.push_back(t);
  UINT id = nextCallbackTimer_;
  RequestWake(lock);
  return id;
}

BOOL CMessageQueue::KillCallbackTimer(UINT id) {
  std::lock_guard lock(mutex_);
  return std::erase_if(timers_, [&](const Timer& t) { return !t.hwnd && t.id == id; }) ? TRUE : FALSE;
}

// Picks the timer with the earliest due time up to the horizon; on a tie the one created first
// wins. With A (due 100, order 2), B (due 100, order 1) and a horizon of 120 the answer is B.
// Needs mutex_ held, and the iterator must not be used after timers_ changes.
std::vector<CMessageQueue::Timer>::iterator CMessageQueue::DueTimerLocked(std::uint64_t horizon, HWND h,
                                                                          bool windowsOnly) {
  auto best = timers_.end();
  for (auto it = timers_.begin(); it != timers_.end(); ++it) {
    if (it->due > horizon) continue;
    if (windowsOnly && !it->hwnd) continue;
    if (h && it->hwnd != h) continue;
    if (best == timers_.end() || it->due < best->due || (it->due == best->due && it->order < best->order))
      best = it;
  }
  return best;
}

std::int64_t CMessageQueue::MsUntilNextTimer() const {
  std::lock_guard lock(mutex_);
  if (timers_.empty()) return -1;
  std::uint64_t due = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
                        return a.due < b.due;
                      })->due;
  std::uint64_t now = vclock::NowTicks();
  // Both values are unsigned, so an overdue timer must be answered with 0 before subtracting: due
  // 1050 at 1000 gives 50, but due 990 would wrap.
  return due <= now ? 0 : std::int64_t(due - now);
}

// ---- dispatching ----

bool CMessageQueue::HasPendingWork() const {
  std::lock_guard lock(mutex_);
  return !sends_.empty() || !posts_.empty();
}

std::size_t CMessageQueue::PendingPostCount() const {
  std::lock_guard lock(mutex_);
  return posts_.size();
}

bool CMessageQueue::WaitForWork(DWORD ms) {
  std::unique_lock lock(mutex_);
  // Remembered under the lock so that a wake without a post or send, such as a new timer or an
  // advanced clock, also ends the wait.
  std::uint64_t seen = wakeSignal_;
  auto ready = [&] { return wakeSignal_ != seen || !sends_.empty() || !posts_.empty(); };
  if (ms == INFINITE) {
    work_.wait(lock, ready);
    return true;
  }
  return work_.wait_for(lock, std::chrono::milliseconds(ms), ready);
}

// Peek keeps the message it removed in held_ until Dispatch claims it. If the next Peek or
// DispatchPending comes first, the message counts as dropped and its payload is disposed.
void CMessageQueue::ReleaseHeld() {
  std::optional<Posted> held;
  {
    std::lock_guard lock(mutex_);
    held.swap(held_);
  }
  if (held) held->Dispose();
}

bool CMessageQueue::ServeOneSend() {
  std::shared_ptr<PendingSend> send;
  IMessageTarget* target = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (sends_.empty()) return false;
    send = sends_.front();
    sends_.pop_front();
    const Window* w = FindLocked(send->hwnd);
    target = w ? w->target : nullptr;
  }
  // The worker waits on this record: answer it even when the handler throws.
  struct Answer {
    CMessageQueue* queue;
    PendingSend* send;
    LRESULT result = 0;
    ~Answer() {
      {
        std::lock_guard lock(queue->mutex_);
        send->result = result;
        send->done = true;
      }
      queue->sendDone_.notify_all();
    }
  } answer{this, send.get()};
  if (target) answer.result = target->WindowProc(send->message, send->wParam, send->lParam);
  return true;
}

CMessageQueue::Result CMessageQueue::DispatchOnePost() {
  Posted p;
  {
    std::lock_guard lock(mutex_);
    if (posts_.empty()) return Result::Idle;
    p = posts_.front();
    posts_.pop_front();
  }
  if (!p.hwnd && p.message == WM_QUIT) {
    ++quitsDispatched_;
    if (auto fn = quit_.load()) fn(int(p.wParam));
    return Result::Quit;
  }
  MSG m;
  m.hwnd = p.hwnd, m.message = p.message, m.wParam = p.wParam, m.lParam = p.lParam, m.time = GetTickCount();
  // A message the hook takes counts as delivered: the payload is the hook owner's.
  if (preTranslate_ && preTranslate_(&m)) return Result::Worked;
  // Checked again after the hook: it may have destroyed the window.
  if (IMessageTarget* target = Find(m.hwnd)) {
    if (deliveryObserver_) deliveryObserver_(m);
    target->WindowProc(m.message, m.wParam, m.lParam);
  } else {
    p.Dispose();
  }
  return Result::Worked;
}

bool CMessageQueue::FireOneTimer(std::uint64_t horizon) {
  Timer t;
  {
    std::lock_guard lock(mutex_);
    if (!posts_.empty()) return false;  // posted messages go before WM_TIMER
    auto it = DueTimerLocked(horizon, nullptr, false);
    if (it == timers_.end()) return false;
    // Copied because the handler runs unlocked and may set or kill timers, which can invalidate
    // the iterator. A window timer due at 100 with period 50 that gets its turn at 420 is next due
    // at 470, so missed periods are not made up.
    t = *it;
    if (it->callback) timers_.erase(it);  // one-shot
    else it->due = vclock::NowTicks() + it->period;  // no catch-up after a stall
  }
  if (t.callback) {
    t.callback(UINT(t.id), 0, t.user, 0, 0);
    return true;
  }
  MSG m;
  m.hwnd = t.hwnd, m.message = WM_TIMER, m.wParam = t.id;
  m.lParam = LPARAM(reinterpret_cast<std::intptr_t>(t.proc)), m.time = GetTickCount();
  if (preTranslate_ && preTranslate_(&m)) return true;
  Dispatch(&m);
  return true;
}

CMessageQueue::Result CMessageQueue::DispatchPending(std::size_t maxPosts, std::uint64_t horizon) {
  ReleaseHeld();
  {
    std::lock_guard lock(mutex_);
    // Cleared before any work is taken, so a post arriving while handlers run asks for a new wake
    // instead of relying on one already used.
    wakePending_ = false;
  }
  // Only timers due when the call began fire, each at most once (its next due time lies
  // beyond): handlers slower than a period cannot trap the loop.
  if (horizon == kNow) horizon = vclock::NowTicks();
  bool worked = false;
  std::size_t posts = 0;
  for (;;) {
    // Each step returns to the top, so sends that arrive during a handler are served before the
    // next post or timer. The limit counts posts alone; while some remain queued past it,
    // FireOneTimer refuses and the call ends.
    if (ServeOneSend()) {
      worked = true;
      continue;
    }
    if (posts < maxPosts) {
      Result r = DispatchOnePost();
      if (r == Result::Quit) return r;
      if (r == Result::Worked) {
        ++posts, worked = true;
        continue;
      }
    }
    if (FireOneTimer(horizon)) {
      worked = true;
      continue;
    }
    return worked ? Result::Worked : Result::Idle;
  }
}

BOOL CMessageQueue::Peek(MSG* msg, HWND h, UINT msgMin, UINT msgMax, UINT removeFlags) {
  if (!msg) return FALSE;
  ReleaseHeld();
  // A worker blocked in Send would otherwise hang as long as the UI thread stays in its own peek
  // loop.
  while (ServeOneSend()) {
  }
  std::lock_guard lock(mutex_);
  for (auto it = posts_.begin(); it != posts_.end(); ++it) {
    if ((h && it->hwnd != h) || !InRange(it->message, msgMin, msgMax)) continue;
    *msg = MSG{};
    msg->hwnd = it->hwnd, msg->message = it->message, msg->wParam = it->wParam, msg->lParam = it->lParam;
    msg->time = GetTickCount();
    if (removeFlags & PM_REMOVE) {
      // MSG has no room for the disposer, so the whole record is kept for Dispatch or ReleaseHeld.
      held_ = *it;
      posts_.erase(it);
    }
    return TRUE;
  }
  if (!InRange(WM_TIMER, msgMin, msgMax)) return FALSE;
  // Timers come after matching posts. Callback timers are left out, since they have no window to
  // address; DispatchPending fires them.
  auto t = DueTimerLocked(vclock::NowTicks(), h, true);
  if (t == timers_.end()) return FALSE;
  *msg = MSG{};
  msg->hwnd = t->hwnd, msg->message = WM_TIMER, msg->wParam = t->id;
  msg->lParam = LPARAM(reinterpret_cast<std::intptr_t>(t->proc)), msg->time = GetTickCount();
  if (removeFlags & PM_REMOVE) t->due = vclock::NowTicks() + t->period;
  return TRUE;
}

LRESULT CMessageQueue::Dispatch(const MSG* msg) {
  if (!msg) return 0;
  std::optional<Posted> taken;
  {
    std::lock_guard lock(mutex_);
    // Claims the held post when all four fields agree, which moves responsibility for its payload
    // to this call.
    if (held_ && held_->hwnd == msg->hwnd && held_->message == msg->message && held_->wParam == msg->wParam &&
        held_->lParam == msg->lParam)
      taken.swap(held_);
  }
  if (msg->message == WM_TIMER && msg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    if (IsAlive(msg->hwnd)) proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  IMessageTarget* target = Find(msg->hwnd);
  if (!target) {
    if (taken) taken->Dispose();
    return 0;
  }
  if (taken && deliveryObserver_) deliveryObserver_(*msg);
  return target->WindowProc(msg->message, msg->wParam, msg->lParam);
}

void CMessageQueue::RunPendingLoopEvents() {
  if (auto fn = runPendingEvents_.load()) fn();
}

// ---- the Win32 calls ----

HWND RegisterMessageTarget(IMessageTarget* target) { return CMessageQueue::Instance().Register(target); }
IMessageTarget* FindMessageTarget(HWND hWnd) { return CMessageQueue::Instance().Find(hWnd); }
BOOL IsWindow(HWND hWnd) { return CMessageQueue::Instance().IsAlive(hWnd) ? TRUE : FALSE; }
BOOL DestroyWindow(HWND hWnd) { return CMessageQueue::Instance().Destroy(hWnd); }

BOOL PostMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, PayloadDisposer dispose) {
  return CMessageQueue::Instance().Post(hWnd, msg, wParam, lParam, dispose);
}

LRESULT SendMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return CMessageQueue::Instance().Send(hWnd, msg, wParam, lParam);
}

UINT_PTR SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapseMs, TIMERPROC proc) {
  return CMessageQueue::Instance().SetWindowTimer(hWnd, idEvent, elapseMs, proc);
}

BOOL KillTimer(HWND hWnd, UINT_PTR idEvent) { return CMessageQueue::Instance().KillWindowTimer(hWnd, idEvent); }

MMRESULT timeSetEvent(UINT delayMs, UINT, LPTIMECALLBACK fn, DWORD_PTR user, UINT flags) {
  if (flags & TIME_PERIODIC) return 0;
  return CMessageQueue::Instance().SetCallbackTimer(delayMs, fn, user);
}

MMRESULT timeKillEvent(UINT timerId) {
  return CMessageQueue::Instance().KillCallbackTimer(timerId) ? TIMERR_NOERROR : MMSYSERR_INVALPARAM;
}

BOOL PeekMessageW(MSG* msg, HWND hWnd, UINT msgMin, UINT msgMax, UINT removeFlags) {
  return CMessageQueue::Instance().Peek(msg, hWnd, msgMin, msgMax, removeFlags);
}

LRESULT DispatchMessageW(const MSG* msg) { return CMessageQueue::Instance().Dispatch(msg); }

void PostQuitMessage(int exitCode) { CMessageQueue::Instance().PostQuit(exitCode); }

BOOL PumpMessages() {
  CMessageQueue& queue = CMessageQueue::Instance();
  // Fixed once for all rounds. If each round took a new horizon, a 10 ms timer whose handler needs
  // 15 ms would be due again every time and the pump would not end.
  const std::uint64_t horizon = vclock::NowTicks();
  for (;;) {
    queue.RunPendingLoopEvents();
    CMessageQueue::Result r = queue.DispatchPending(SIZE_MAX, horizon);
    // FALSE tells the caller that WM_QUIT was dispatched; messages queued behind it stay there.
    if (r == CMessageQueue::Result::Quit) return FALSE;
    if (r == CMessageQueue::Result::Idle) return TRUE;
  }
}
