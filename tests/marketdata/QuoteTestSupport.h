// The quote-store tests' common ground: a hub whose tick, uptrend and K-line stores record what
// live pushes hand them, a watch-list store with blocks of the test's making, quote records by
// kind, and readers of the requests the fake quotefetch received.
#pragma once

#include <cstring>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "DictTestSupport.h"

// Calls of the live-push hooks, as "<store> <code> <last>" (last with two decimals).
class HookLog {
 public:
  void Add(const std::string& line) {
    std::lock_guard<std::mutex> guard(lock_);
    lines_.push_back(line);
  }
  std::vector<std::string> Take() {
    std::lock_guard<std::mutex> guard(lock_);
    std::vector<std::string> out;
    out.swap(lines_);
    return out;
  }
  static std::string Line(const char* store, int code, const MarketQuoteRecord* q) {
    std::ostringstream out;
    out.setf(std::ios::fixed);
    out.precision(2);
    out << store << ' ' << code << ' ' << q->last;
    return out.str();
  }

 private:
  std::mutex lock_;
  std::vector<std::string> lines_;
};

struct HookDetail : CDetailData {
  explicit HookDetail(HookLog& l) : log(l) {}
  void AddLiveTick(int code, MarketQuoteRecord* q) override { log.Add(HookLog::Line("tick", code, q)); }
  void ClearCodesOfKind(std::uint8_t kind) override { log.Add("clear kind " + std::to_string(kind)); }
  HookLog& log;
};
struct HookUptrend : CUptrendData {
  explicit HookUptrend(HookLog& l) : log(l) {}
  void UpdateLiveUptrend(int code, MarketQuoteRecord* q) override { log.Add(HookLog::Line("uptrend", code, q)); }
  HookLog& log;
};
struct HookKLine : CKLineData {
  explicit HookKLine(HookLog& l) : log(l) {}
  bool UpdateLiveBars(int code, MarketQuoteRecord* q) override {
    log.Add(HookLog::Line("kline", code, q));
    return true;
  }
  HookLog& log;
};

// A quote of `kind` (type key 0x0301 in bytes 0 and 1) with every price given.
inline MarketQuoteRecord KindQuote(int code, BYTE kind, float prevClose, float open, float high, float low, float last,
                                   float buy = 0, float sell = 0) {
  MarketQuoteRecord q = fixtures::Quote(code);
  q.typeKey = DWORD(kind) << 16 | 0x0301;
  q.prevClose = prevClose, q.open = open, q.high = high, q.low = low, q.last = last;
  q.buyPrice = buy, q.sellPrice = sell;
  q.extra4 = 0, q.extra5 = 0, q.kind2Status = 0;
  return q;
}

inline std::uint32_t Bits(float v) {
  std::uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

class QuoteStoreTest : public DictTest {
 protected:
  void SetUp() override {
    DictTest::SetUp();
    CData::Stores stores;
    stores.detail = std::make_unique<HookDetail>(hooks);
    stores.uptrend = std::make_unique<HookUptrend>(hooks);
    stores.kline = std::make_unique<HookKLine>(hooks);
    CData::CreateInstance(std::move(stores));
    Hub()->Init();  // the code sets and the two default watch-list blocks
    Market()->AddWnd(window.hwnd);
  }
  static CMarketData* Market() { return Hub()->GetMarketData(); }
  static CZiXuan* Blocks() { return Hub()->GetZiXuan(); }
  // The codes `first` .. `first + n - 1` with texts "C000", "C001", ... in one category.
  static std::vector<DictRecord> Codes(int first, int n, BYTE b0, BYTE b1, BYTE kind) {
    std::vector<DictRecord> records;
    for (int i = 0; i < n; ++i) {
      char16_t text[8] = {u'C', char16_t(u'0' + i / 100 % 10), char16_t(u'0' + i / 10 % 10), char16_t(u'0' + i % 10), 0};
      records.push_back(Record(DWORD(first + i), text, b0, b1, kind));
    }
    return records;
  }
  // The kinds and lParams the store's window received since the last call.
  std::vector<std::pair<int, long long>> Posted() {
    PumpMessages();
    auto out = Changes(window);
    window.received.clear();
    return out;
  }
  // The quote requests the fake quotefetch received since the last call: "zixuan <id> <codes...>",
  // "cancel <word> <code> <id>", "page <id> <key> <sort> <order> <count>".
  static std::vector<std::string> Requests() {
    std::vector<std::string> out;
    for (const FakeKDataLibrary::Call& c : FakeKDataLibrary::Quote().Calls()) {
      std::ostringstream line;
      if (c.slot == 2) {
        ZiXuanRequest r;
        std::memcpy(&r, c.bytes.data(), sizeof r);
        line << "zixuan " << r.requestId;
        for (int code : c.codes) line << ' ' << code;
      } else if (c.slot == 6) {
        CancelRecord r;
        std::memcpy(&r, c.bytes.data(), sizeof r);
        line << "cancel " << r.cancelWord << ' ' << r.codeId << ' ' << r.requestId;
      } else if (c.slot == 1) {
        MarketPageRequest r;
        std::memcpy(&r, c.bytes.data(), sizeof r);
        line << "page " << r.requestId << ' ' << r.typeKey << ' ' << r.sortKey << ' ' << r.order << ' ' << r.count;
      } else {
        continue;
      }
      out.push_back(line.str());
    }
    FakeKDataLibrary::ResetBoth();
    return out;
  }

  HookLog hooks;
  RecordingWindow window;
};
