// The quote board under a steady quote load: a 200-symbol page on a shown 1400 x 900 board, a feed
// thread sending 50 quotes a second (each a one-point step of one symbol's bid and ask, symbols in
// turn), posted to the UI thread as the market side posts its data notices, and the board's own
// cadence: a refresh every 250 ms when quotes came in, as the quote board view does. For ten
// seconds the UI thread runs the program's queue and Qt's events (painting included); the figure is
// the UI thread's processor time over the wall time (busy_pct).
//
// The argument 1 repaints the whole grid after every refresh (how the board painted before only
// changed cells were repainted), for comparison.
#include <benchmark/benchmark.h>

#include "bench/QuoteBoardBenchKit.h"

#include <QApplication>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <ctime>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "core/LangPublic.h"
#include "core/StockPublic.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/MessageQueue.h"
#include "quoteboard/ReportView.h"

namespace {

constexpr int kBoardSymbols = 200;
constexpr int kQuotesPerSecond = 50;
constexpr auto kRun = std::chrono::seconds(10);
constexpr UINT kQuoteNotice = WM_USER + 1;  // what the market side posts on new quotes

double ThreadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The application, and a program folder of its own whose language tables are the built ones:
// the column titles come from them.
struct BoardLoadAppFirst {
  BoardLoadAppFirst() {
    benchapp::EnsureApp();
    char folder[] = "/tmp/vrm2-board-load-XXXXXX";
    if (::mkdtemp(folder)) {
      home = folder;
      const std::string lang = std::string(VRM2_PROGRAM_DIR) + "/lang";
      (void)!::symlink(lang.c_str(), (home + "/lang").c_str());
      ::setenv("VRM2_HOME", home.c_str(), 1);
    }
    CLangPublic::GetInstance()->Release();
    CTextRes::DestroyInstance();
    CLangPublic::GetInstance()->SetLanguage(0);
    CStockPublic::GetInstance()->LoadTexts();
  }
  ~BoardLoadAppFirst() {
    if (!home.empty()) std::filesystem::remove_all(home);
  }
  std::string home;
};

// One quote of the feed: a symbol's new bid (the ask follows at its spread).
struct BoardLoadQuote {
  int index;
  float bid;
};

// The window the feed posts to: it takes the quotes into the board's page and refreshes the board
// on the view's timer when quotes came in.
class BoardLoadReceiver : public CWnd {
 public:
  BoardLoadReceiver(CGridManager& manager, FakeMarket& market, bool wholeGrid)
      : manager_(manager), market_(market), wholeGrid_(wholeGrid) {}

  void Push(const BoardLoadQuote& quote) {
    std::lock_guard<std::mutex> lock(lock_);
    queued_.push_back(quote);
  }
  int refreshes = 0;
  int quotes = 0;

  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == kQuoteNotice) {
      std::vector<BoardLoadQuote> taken;
      {
        std::lock_guard<std::mutex> lock(lock_);
        taken.swap(queued_);
      }
      for (const BoardLoadQuote& q : taken) {
        MarketItem& item = market_.page[std::size_t(q.index)];
        const float spread = item.buyPrice - item.sellPrice;
        item.sellPrice = q.bid;
        item.buyPrice = q.bid + spread;
        item.last = q.bid;
        item.high = std::max(item.high, q.bid);
        item.low = std::min(item.low, q.bid);
      }
      quotes += int(taken.size());
      pending_ = pending_ || !taken.empty();
      if (result) *result = 0;
      return TRUE;
    }
    if (msg == WM_TIMER && wParam == CReportView::kRefreshTimer) {
      if (pending_) {
        pending_ = false;
        manager_.UpdateMarketDataEx(PageInfo{u"外汇", 0x080302}, nullptr, FALSE);
        if (wholeGrid_) manager_.m_pGrid->Invalidate(FALSE);
        ++refreshes;
      }
      if (result) *result = 0;
      return TRUE;
    }
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }

 private:
  CGridManager& manager_;
  FakeMarket& market_;
  bool wholeGrid_;
  std::mutex lock_;
  std::vector<BoardLoadQuote> queued_;
  bool pending_ = false;
};

// The board: 200 offered products of one category on 18 columns, shown, and their quotes.
struct BoardLoad : BoardLoadAppFirst, benchboard::Board {
  BoardLoad() : benchboard::Board(kBoardSymbols, benchboard::Columns(18), {4, 1.1f, 0.01f, 0.0002f, 0.01f}) {
    manager.m_pGrid->MoveWindow(0, 0, 1400, 900, TRUE);
    owner.ShowWindow(SW_SHOW);
    manager.UpdateMarketDataEx(PageInfo{u"外汇", 0x080302}, nullptr, TRUE);
  }
};

// Runs the program's queue and Qt's events until `until`, waiting for work in between.
void RunBoardLoopUntil(std::chrono::steady_clock::time_point until) {
  CMessageQueue& queue = CMessageQueue::Instance();
  while (std::chrono::steady_clock::now() < until) {
    queue.DispatchPending();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!queue.HasPendingWork()) {
      const std::int64_t timer = queue.MsUntilNextTimer();
      queue.WaitForWork(DWORD(timer < 0 || timer > 20 ? 20 : timer));
    }
  }
}

void BM_QuoteBoardUnderLoad(benchmark::State& state) {
  BoardLoad board;
  BoardLoadReceiver receiver(board.manager, board.market, state.range(0) != 0);
  receiver.CreateEx(0, nullptr, u"feed", WS_POPUP, 0, 0, 10, 10, nullptr, 0);
  RunBoardLoopUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(500));  // first paint

  for (auto _ : state) {
    std::vector<float> bids;
    for (const MarketItem& item : board.market.page) bids.push_back(item.sellPrice);
    std::atomic<bool> stop{false};
    const HWND target = receiver.m_hWnd;
    std::thread feed([&] {
      std::mt19937 random(7);
      int next = 0;
      auto at = std::chrono::steady_clock::now();
      while (!stop) {
        at += std::chrono::microseconds(1000000 / kQuotesPerSecond);
        std::this_thread::sleep_until(at);
        float& bid = bids[std::size_t(next)];
        bid += (random() % 2 ? 0.0001f : -0.0001f);
        receiver.Push({next, bid});
        ::PostMessageW(target, kQuoteNotice, 12, 0);
        next = (next + 1) % kBoardSymbols;
      }
    });
    receiver.SetTimer(CReportView::kRefreshTimer, CReportView::kRefreshMs);
    const double cpu0 = ThreadCpuSeconds();
    const auto wall0 = std::chrono::steady_clock::now();
    RunBoardLoopUntil(wall0 + kRun);
    const double cpu = ThreadCpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    stop = true;
    feed.join();
    receiver.KillTimer(CReportView::kRefreshTimer);
    state.counters["busy_pct"] = 100.0 * cpu / wall;
    state.counters["ui_ms_per_s"] = 1000.0 * cpu / wall;
    state.counters["quotes_per_s"] = receiver.quotes / wall;
    state.counters["refreshes_per_s"] = receiver.refreshes / wall;
  }
  receiver.DestroyWindow();
  state.SetLabel(state.range(0) ? "whole grid repainted per refresh" : "changed cells repainted");
}
BENCHMARK(BM_QuoteBoardUnderLoad)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
