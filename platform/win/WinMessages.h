// The message vocabulary of the program: window handles, message numbers and records, and
// the calls that post, send, time and pump messages through the UI thread's queue.
#pragma once

#include "platform/win/WinTypes.h"

struct HWND__;
// An opaque window id: pointer-sized so it travels in WPARAM/LPARAM, never reused within a
// run; a handle outlives its window as a dead id.
using HWND = HWND__*;

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_COPYDATA = 0x004A;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
// Shorter timer periods are raised to this.
constexpr UINT USER_TIMER_MINIMUM = 10;

struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  DWORD time = 0;
  POINT pt;
};
using LPMSG = MSG*;

// The head of every WM_NOTIFY record; a control's record extends it with its payload.
struct NMHDR {
  HWND hwndFrom = nullptr;
  UINT_PTR idFrom = 0;
  UINT code = 0;
};
using LPNMHDR = NMHDR*;

// The record of WM_COPYDATA (lParam); within the process the data pointer is used as it is.
struct COPYDATASTRUCT {
  ULONG_PTR dwData = 0;
  DWORD cbData = 0;
  void* lpData = nullptr;
};
using PCOPYDATASTRUCT = COPYDATASTRUCT*;

using TIMERPROC = void (*)(HWND hwnd, UINT message, UINT_PTR idEvent, DWORD ticks);

// Frees a post's heap payload when the message is never delivered (dead target, purge,
// window destroyed with the message queued, shutdown). A delivered payload is the receiver's.
using PayloadDisposer = void (*)(WPARAM wParam, LPARAM lParam);
template <class T>
void DeleteLParam(WPARAM, LPARAM lParam) {
  delete reinterpret_cast<T*>(lParam);
}
template <class T>
void DeleteWParam(WPARAM wParam, LPARAM) {
  delete reinterpret_cast<T*>(wParam);
}

// False once the window is destroyed; any thread.
BOOL IsWindow(HWND hWnd);
// Appends to the UI thread's queue from any thread; delivered in posting order. FALSE for a
// dead or dying handle: then `dispose` (when given) has run, else the payload stays the caller's.
BOOL PostMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, PayloadDisposer dispose = nullptr);
inline BOOL PostMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam, PayloadDisposer dispose = nullptr) {
  return PostMessageW(hWnd, msg, wParam, lParam, dispose);
}
// On the UI thread calls the window procedure directly. From a worker blocks until the UI
// thread has handled it and returns its result; a dead or dying target answers 0 at once,
// and a target destroyed (or a queue shut down) while the worker waits releases it with 0.
LRESULT SendMessageW(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
inline LRESULT SendMessage(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return SendMessageW(hWnd, msg, wParam, lParam);
}
// UI thread: sends WM_DESTROY then WM_NCDESTROY, then retires the handle: its queued
// messages are dropped (disposers run), its timers killed, workers sending to it released.
// FALSE for a dead handle, a window already being destroyed, or a call from a worker.
BOOL DestroyWindow(HWND hWnd);

// Starts or restarts (same window and id) a periodic WM_TIMER (wParam id, lParam `proc`); with a
// `proc` the layer calls it instead of the window procedure. Returns the id (1 for id 0), 0 for a dead window.
UINT_PTR SetTimer(HWND hWnd, UINT_PTR idEvent, UINT elapseMs, TIMERPROC proc = nullptr);
// After KillTimer the timer never fires again, even when it was due. FALSE when there was none.
BOOL KillTimer(HWND hWnd, UINT_PTR idEvent);

// The one-shot callback timer (the multimedia timer's stand-in): fires once, on the UI thread.
using LPTIMECALLBACK = void (*)(UINT timerId, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);
using MMRESULT = UINT;
constexpr UINT TIME_ONESHOT = 0x0000;
constexpr UINT TIME_PERIODIC = 0x0001;
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
// Returns the timer id, 0 when refused (only TIME_ONESHOT is offered).
MMRESULT timeSetEvent(UINT delayMs, UINT resolutionMs, LPTIMECALLBACK fn, DWORD_PTR user, UINT flags);
MMRESULT timeKillEvent(UINT timerId);

// UI thread. Takes the first queued message of `hWnd` (any window when null) within
// [min, max] (all when both are 0), else a due WM_TIMER in range. With PM_REMOVE the message
// leaves the queue: DispatchMessageW delivers it; when it is not dispatched before the next
// PeekMessageW or pump, its disposer runs (a purge loop frees what it removes).
BOOL PeekMessageW(MSG* msg, HWND hWnd, UINT msgMin, UINT msgMax, UINT removeFlags);
inline BOOL PeekMessage(MSG* msg, HWND hWnd, UINT msgMin, UINT msgMax, UINT removeFlags) {
  return PeekMessageW(msg, hWnd, msgMin, msgMax, removeFlags);
}
// Delivers a message taken by PeekMessageW to its window (or its timer procedure); 0 for a dead window.
LRESULT DispatchMessageW(const MSG* msg);
inline LRESULT DispatchMessage(const MSG* msg) { return DispatchMessageW(msg); }

// Queues WM_QUIT: the loop that takes it ends (the Qt event loop exits with `exitCode`).
void PostQuitMessage(int exitCode);

// UI thread: runs pending Qt events (when an event loop is attached), then delivers pending
// sends, posted messages and due timers (against the clock) until none is left.
// Returns FALSE when it took WM_QUIT (what was posted after it stays queued).
BOOL PumpMessages();
