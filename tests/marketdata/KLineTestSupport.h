// The K-line store tests' common ground: a hub whose K-line store opens its maps to the test, bar
// packets, and readers of the requests the fake candlefetch and quotefetch received.
#pragma once

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "DictTestSupport.h"
#include "core/ServerTime.h"
#include "marketdata/KLineData.h"

// The store with its maps and request step reachable from the test.
struct OpenKLine : CKLineData {
  using CKLineData::codes_;
  using CKLineData::KLineSeries;
  using CKLineData::OpenLiveBar;
  using CKLineData::RequestKLineData;
  KLineSeries& Series(int code, std::uint32_t key) { return codes_[std::uint32_t(code)].series[key]; }
};

// A packet bar at `time` with prices around `price`.
inline KLinePacketBar PacketBar(std::uint32_t time, float price, float volume = 10.5f) {
  return KLinePacketBar{time, price, price + 2, price - 2, price + 1, volume, volume * price};
}

// A window of the K-line store frees the request marks it receives, as every such window must.
inline void FreeMarks(RecordingWindow& window) {
  window.onMessage = [](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    if (message == 0x401 && wParam == 34) delete reinterpret_cast<KLineRequestMark*>(lParam);
    return 0;
  };
}

class KLineTest : public DictTest {
 protected:
  void SetUp() override {
    DictTest::SetUp();
    CData::Stores stores;
    auto kline = std::make_unique<OpenKLine>();
    store = kline.get();
    stores.kline = std::move(kline);
    CData::CreateInstance(std::move(stores));
    vclock::SetTestClock(kNow * 1000LL, 1000);
    SetMarketServerTime(DWORD(kNow));
  }
  void TearDown() override {
    SetMarketServerTime(0);
    DictTest::TearDown();
  }
  // Saves the bars as one packet of `kind`, oldest first (order 0) or newest first (order 1).
  void Save(int code, int kind, std::vector<KLinePacketBar> bars, int order = 0) {
    if (order == 1) std::reverse(bars.begin(), bars.end());
    const KLinePacket packet{code, kind, order, DWORD(bars.size()), bars.data()};
    store->SaveKLine(code, kind, &packet);
  }
  // `n` bars of `kind` ending at `last`, one period apart.
  void SaveRun(int code, int kind, std::uint32_t last, int n, std::uint32_t period) {
    std::vector<KLinePacketBar> bars;
    for (int i = n - 1; i >= 0; --i) bars.push_back(PacketBar(last - std::uint32_t(i) * period, 100.0f + float(i % 7)));
    Save(code, kind, bars);
  }
  // The requests the fakes received since the last call: "kline <id> <key> <code> <start> <count>
  // <kind> <newest>", "cancel <word> <code> <id>", "clear <dataKind> <kind> <code>".
  static std::vector<std::string> Requests() {
    return FakeKDataLibrary::TakeCallLines([](const FakeKDataLibrary::Call& c) {
      if (c.slot == 6) return FakeKDataLibrary::CancelLine(c);
      std::ostringstream line;
      if (c.slot == 4) {
        const auto r = FakeKDataLibrary::RecordOf<KLineRequest>(c);
        line << "kline " << r.requestId << ' ' << r.typeKey << ' ' << r.codeId << ' ' << r.startTime << ' ' << r.count
             << ' ' << r.klineType << ' ' << r.newestTime;
      } else if (c.slot == 12) {
        const auto r = FakeKDataLibrary::RecordOf<ClearDataRequest>(c);
        line << "clear " << r.dataKind << ' ' << r.klineType << ' ' << r.codeId;
      }
      return line.str();
    });
  }

  static constexpr std::int64_t kNow = 1717581600;  // 2024-06-05 10:00 UTC, a Wednesday
  OpenKLine* store = nullptr;
};
