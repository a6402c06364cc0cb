// The store sits on the paths that restore pages and colour schemes and that read the
// cached symbol lists at login: two-call loads and single-blob saves are measured here.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/storvik/Storvik.h"
#include "tests/support/TempHome.h"

namespace {

// The order of set-up and tear-down matters here. Both members are built before the constructor
// body opens the database and fills it, and the destructor body releases the store before `home`
// is destroyed, so the store is let go first.
struct StoreWithBlobs {
  TempHome home;
  std::vector<BYTE> page = std::vector<BYTE>(4096, 0x5A);
  std::vector<BYTE> list = std::vector<BYTE>(200 * 1024, 0xA5);
  StoreWithBlobs() {
    // Released first so that the `GetInstance` below does not pick up a store an earlier benchmark
    // used.
    CStorvik::ReleaseInstance();
    CStorvik& s = *CStorvik::GetInstance();
    s.OpenDb(u"bench");
    // Names run from "page 0" to "page 19". The layout loads ask for "page 7", so it must stay
    // among them.
    for (int i = 0; i < 20; ++i)
      s.SavUserLayoutBlobInfo(DB_CONFIG_PAGE, CString::FromUtf8("page " + std::to_string(i)), i, 0, page.data(),
                              int(page.size()));
    // Only the first 200 bytes of `page` are saved, which is exactly what the fixed array in
    // `BM_LoadUserConfigTwoCalls` holds; change both together.
    s.SavUserConfigParamBlobInfo(DB_CONFIG_SWITCH, page.data(), 200);
    s.InitTradeInfo(u"config\\zksvrdemo.ini");
    tagTradeInfoDB info;
    info.pData = list.data();
    info.nDataSize = int(list.size());
    // `BM_LoadTradeInfoList` asks for this same group id, 7.
    info.dwGroupId = 7;
    s.SaveTradeInfoBlobInfo1(&info);
  }
  ~StoreWithBlobs() { CStorvik::ReleaseInstance(); }
};

void BM_LoadUserLayoutTwoCalls(benchmark::State& state) {
  StoreWithBlobs fixture;
  CStorvik& s = *CStorvik::GetInstance();
  std::vector<BYTE> buffer;
  for (auto _ : state) {
    int size = 0;
    // With no buffer the call is there to fill in `size`, 4096 for this page. The resize then
    // allocates on the first pass only, since later passes need the same length.
    s.LoadUserLayoutBlobInfo(DB_CONFIG_PAGE, u"page 7", nullptr, size);
    buffer.resize(std::size_t(size));
    benchmark::DoNotOptimize(s.LoadUserLayoutBlobInfo(DB_CONFIG_PAGE, u"page 7", buffer.data(), size));
  }
}
BENCHMARK(BM_LoadUserLayoutTwoCalls);

void BM_LoadUserLayoutList(benchmark::State& state) {
  StoreWithBlobs fixture;
  CStorvik& s = *CStorvik::GetInstance();
  LayoutInfoList list;
  for (auto _ : state) benchmark::DoNotOptimize(s.LoadUserAllLayoutBlobInfo(DB_CONFIG_PAGE, list));
}
BENCHMARK(BM_LoadUserLayoutList);

void BM_LoadUserConfigTwoCalls(benchmark::State& state) {
  StoreWithBlobs fixture;
  CStorvik& s = *CStorvik::GetInstance();
  BYTE buffer[200];
  for (auto _ : state) {
    int size = 0;
    s.LoadUserConfigParamBlobInfo(DB_CONFIG_SWITCH, nullptr, size);
    benchmark::DoNotOptimize(s.LoadUserConfigParamBlobInfo(DB_CONFIG_SWITCH, buffer, size));
  }
}
BENCHMARK(BM_LoadUserConfigTwoCalls);

// Each save is one synced transaction, so this measures the disk as much as the code.
void BM_SaveUserLayout(benchmark::State& state) {
  StoreWithBlobs fixture;
  CStorvik& s = *CStorvik::GetInstance();
  for (auto _ : state)
    benchmark::DoNotOptimize(s.SavUserLayoutBlobInfo(DB_CONFIG_PAGE, u"最新页面", 0, 1, fixture.page.data(),
                                                     int(fixture.page.size())));
}
BENCHMARK(BM_SaveUserLayout);

void BM_LoadTradeInfoList(benchmark::State& state) {
  StoreWithBlobs fixture;
  CStorvik& s = *CStorvik::GetInstance();
  // Allocated outside the loop, so the timing leaves out a 204800-byte allocation.
  std::vector<BYTE> buffer(fixture.list.size());
  for (auto _ : state) {
    // A fresh `info` for each pass keeps the buffer pointer of the previous pass out of the sizing
    // call.
    tagTradeInfoDB info;
    info.dwGroupId = 7;
    s.LoadTradeInfoBlobInfo1(&info);
    info.pData = buffer.data();
    benchmark::DoNotOptimize(s.LoadTradeInfoBlobInfo1(&info));
  }
  // The blob's bytes are counted once per pass, although two calls are made.
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(buffer.size()));
}
BENCHMARK(BM_LoadTradeInfoList);

}  // namespace
