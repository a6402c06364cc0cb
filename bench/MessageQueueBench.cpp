// The message queue under a market-data flood: posts from library threads drained by the
// UI thread, and a cross-thread send round trip.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "platform/win/MessageQueue.h"

namespace {

struct Sink : IMessageTarget {
  std::int64_t sum = 0;
  LRESULT WindowProc(UINT, WPARAM, LPARAM lParam) override {
    sum += lParam;
    return lParam;
  }
};

// Posts `state.range(0)` notifications from one thread, then drains them.
void BM_PostThenPump(benchmark::State& state) {
  CMessageQueue::Instance().Open();
  Sink sink;
  HWND h = RegisterMessageTarget(&sink);
  for (auto _ : state) {
    for (int i = 0; i < state.range(0); ++i) PostMessageW(h, WM_USER + 1, 16, i);
    PumpMessages();
  }
  benchmark::DoNotOptimize(sink.sum);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  DestroyWindow(h);
}
BENCHMARK(BM_PostThenPump)->Arg(1000)->Arg(100000);

// A worker sends while the UI thread serves: the round trip of one SendMessage.
void BM_WorkerSendRoundTrip(benchmark::State& state) {
  CMessageQueue& queue = CMessageQueue::Instance();
  queue.Open();
  Sink sink;
  HWND h = RegisterMessageTarget(&sink);
  std::atomic<bool> stop{false}, serving{false};
  std::thread ui([&] {
    queue.Open();  // this thread serves the sends
    serving = true;
    while (!stop) {
      queue.WaitForWork(1);
      queue.DispatchPending();
    }
  });
  while (!serving) std::this_thread::yield();
  for (auto _ : state) benchmark::DoNotOptimize(SendMessageW(h, WM_USER + 2, 0, 1));
  stop = true;
  queue.Wake();
  ui.join();
  queue.Open();
  DestroyWindow(h);
}
BENCHMARK(BM_WorkerSendRoundTrip)->UseRealTime();

}  // namespace
