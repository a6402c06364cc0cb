// The quote store's hot paths: one live push of a quoted code (the library's thread), and a
// 500-row category page read in page order and read with the local sort by spread (key 21).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "core/Log.h"
#include "marketdata/Data.h"
#include "platform/win/PrivateProfile.h"

namespace {

constexpr int kCodes = 500;

MarketQuoteRecord Quote(int code, int n) {
  MarketQuoteRecord q;
  q.prevClose = 1.08f, q.open = 1.081f, q.high = 1.09f, q.low = 1.07f, q.last = 1.085f + float(n % 97) / 1e5f;
  q.buyPrice = q.last + 0.0001f * float(1 + n % 7), q.sellPrice = q.last, q.time = 1717581600u + DWORD(n);
  q.precedence = 1, q.typeKey = 0x080302, q.codeId = code;
  return q;
}

// A hub with kCodes codes in category 0x80302, each quoted once by a page; the built program
// folder's settings files, as the program reads them.
CData* FilledHub() {
  ::setenv("VRM2_HOME", VRM2_PROGRAM_DIR "/", 1);
  g_nLogLevel = 0;
  CData* hub = CData::GetInstance();
  static bool filled = false;
  if (filled) return hub;
  filled = true;
  std::vector<DictRecord> records(kCodes);
  std::vector<MarketQuoteRecord> rows;
  for (int i = 0; i < kCodes; ++i) {
    DictRecord& r = records[std::size_t(i)];
    r.codeId = DWORD(10000 + i);
    r.typeKey[0] = 2, r.typeKey[1] = 3, r.typeKey[2] = 8;
    r.priceDigits = 5;
    const char16_t code[] = {u'F', char16_t(u'0' + i / 100), char16_t(u'0' + i / 10 % 10), char16_t(u'0' + i % 10), 0};
    std::copy(code, code + 5, r.code);
    rows.push_back(Quote(10000 + i, i * 31));
  }
  const DictMessage dict{DWORD(records.size()), records.data()};
  hub->GetDict()->ProcessDict(&dict);
  const MarketPage page{0x80302, 0, 0, 0, WORD(rows.size()), rows.data()};
  hub->GetMarketData()->SaveMarketPage(&page, false);
  return hub;
}

// A forex quote: the path with the trading day check, which reads the day's start from the
// client settings file.
void BM_LivePush(benchmark::State& state) {
  CMarketData* market = FilledHub()->GetMarketData();
  MarketQuoteRecord q = Quote(10007, 1);
  int n = 0;
  const std::uint64_t readsBefore = ProfileFilesRead();
  for (auto _ : state) {
    q.last = 1.085f + float(++n % 97) / 1e5f;
    if (!market->SaveOneMarket(10007, &q, 2)) state.SkipWithError("the push was not stored");
  }
  state.counters["files_read_per_push"] =
      double(ProfileFilesRead() - readsBefore) / double(std::max<std::int64_t>(state.iterations(), 1));
  state.SetLabel("goal: no file read per quote (files_read_per_push 0); forex, with the trading day check");
}
BENCHMARK(BM_LivePush);

void BM_CategoryPage(benchmark::State& state) {
  CMarketData* market = FilledHub()->GetMarketData();
  auto page = std::make_unique<MarketItemPage>();
  const WORD sortKey = WORD(state.range(0));
  for (auto _ : state) market->RequestCategoryMarkets(0x80302, sortKey, 2, kCodes, page.get(), nullptr, false);
  if (page->count != kCodes || !page->items[kCodes - 1].valid) state.SkipWithError("the page was not filled");
  state.SetLabel(sortKey == 21 ? "read and sort 500 rows by spread" : "read 500 rows in page order");
}
BENCHMARK(BM_CategoryPage)->Arg(21)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
