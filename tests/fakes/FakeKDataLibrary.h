// FakeKDataLibrary: a stand-in for candlefetch or quotefetch that records every slot call (with a
// copy of the record and the pointer it was given) for tests of the data interface; safe to call
// from several threads. Two process-wide fakes back the test entry points.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kdata/KDataInterface.h"

class FakeKDataLibrary : public IKDataInterface {
 public:
  struct Call {
    int slot = 0;
    const void* record = nullptr;   // the pointer the slot was given
    std::vector<BYTE> bytes;        // a copy of the record (registration: the whole record)
    std::u16string text;            // slot 10: the user name
    std::vector<int> codes;         // slot 13: the used codes; slot 2: code ids of the entries
    std::vector<int> tail;          // slot 13: the unused rest of the 128 codes
    IKDataCallBack* callback = nullptr;  // slot 0
    int sequence = 0;               // order across both fakes
  };

  // The entry points the data interface binds in tests; each counts how often it was asked.
  static FakeKDataLibrary& Candle() {
    static FakeKDataLibrary fake;
    return fake;
  }
  static FakeKDataLibrary& Quote() {
    static FakeKDataLibrary fake;
    return fake;
  }
  static IKDataInterface* CandleEntry() {
    ++Candle().entryCalls;
    return &Candle();
  }
  static IKDataInterface* QuoteEntry() {
    ++Quote().entryCalls;
    return &Quote();
  }
  static IKDataInterface* NullEntry() { return nullptr; }

  // Forgets the calls of both fakes and sets their results back to 1.
  static void ResetBoth() {
    for (FakeKDataLibrary* f : {&Candle(), &Quote()}) {
      std::lock_guard<std::mutex> guard(f->lock_);
      f->calls_.clear();
      f->entryCalls = 0;
      f->result = 1;
      f->keepAlives = 0;
      f->receivedFrames = 0;
    }
  }

  // The calls of both fakes in the order they came, each as `line` writes it (an empty line leaves
  // the call out); both fakes are reset after.
  template <class Line>
  static std::vector<std::string> TakeCallLines(Line line) {
    std::vector<Call> calls = Candle().Calls();
    for (const auto& c : Quote().Calls()) calls.push_back(c);
    std::sort(calls.begin(), calls.end(), [](const auto& a, const auto& b) { return a.sequence < b.sequence; });
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (std::string text = line(c); !text.empty()) out.push_back(std::move(text));
    ResetBoth();
    return out;
  }
  // The record a call was given, read back from its copy.
  template <class Record>
  static Record RecordOf(const Call& c) {
    Record r{};
    std::memcpy(&r, c.bytes.data(), std::min(sizeof r, c.bytes.size()));
    return r;
  }
  // A cancel (slot 6) as "cancel <word> <code> <id>".
  static std::string CancelLine(const Call& c) {
    const CancelRecord r = RecordOf<CancelRecord>(c);
    std::ostringstream line;
    line << "cancel " << r.cancelWord << ' ' << r.codeId << ' ' << r.requestId;
    return line.str();
  }

  std::vector<Call> Calls() const {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
  }
  std::vector<Call> CallsOf(int slot) const {
    std::vector<Call> out;
    for (const Call& c : Calls()) {
      if (c.slot == slot) out.push_back(c);
    }
    return out;
  }
  std::vector<int> Slots() const {
    std::vector<int> out;
    for (const Call& c : Calls()) out.push_back(c.slot);
    return out;
  }

  int Register(IKDataCallBack* callback, const BYTE* record, DWORD size) override {
    Call c = Make(0, record, record ? std::vector<BYTE>(record, record + size) : std::vector<BYTE>{});
    c.callback = callback;
    return Add(std::move(c));
  }
  int RequestMarket(const MarketPageRequest* r) override { return Add(Make(1, r, Bytes(r))); }
  int RequestZiXuan(const ZiXuanRequest* r) override {
    Call c = Make(2, r, Bytes(r));
    if (r && r->entries) {
      for (WORD i = 0; i < r->count; ++i) c.codes.push_back(r->entries[i].codeId);
    }
    return Add(std::move(c));
  }
  int RequestUptrend(const UptrendRequest* r) override { return Add(Make(3, r, Bytes(r))); }
  int RequestKLine(const KLineRequest* r) override { return Add(Make(4, r, Bytes(r))); }
  int RequestTick(const TickRequest* r) override { return Add(Make(5, r, Bytes(r))); }
  int CancelRequest(const CancelRecord* r) override { return Add(Make(6, r, Bytes(r))); }
  int Reserved7() override { return 0; }
  int Reserved8() override { return 0; }
  int Reserved9() override { return 0; }
  int Login(const WCHAR* userName) override {
    Call c = Make(10, userName, {});
    if (userName) c.text = userName;
    return Add(std::move(c));
  }
  int InformExit() override { return Add(Make(11, nullptr, {})); }
  int ClearData(const ClearDataRequest* r) override { return Add(Make(12, r, Bytes(r))); }
  int SubscribeMarket(const SubscribeList* list) override {
    Call c = Make(13, list, Bytes(list));
    if (list && list->codes && list->count >= 0 && list->count <= SubscribeList::kMaxCodes) {
      c.codes.assign(list->codes, list->codes + list->count);
      c.tail.assign(list->codes + list->count, list->codes + SubscribeList::kMaxCodes);
    }
    return Add(std::move(c));
  }

  // Keep-alives are counted, not recorded: the frame asks for them on a timer, and the tests that
  // read the calls look at requests.
  int KeepAlive() override {
    ++keepAlives;
    return result.load();
  }
  std::uint64_t ReceivedFrames() const override { return receivedFrames.load(); }

  std::atomic<int> keepAlives{0};
  std::atomic<std::uint64_t> receivedFrames{0};  // what ReceivedFrames reports
  std::atomic<int> entryCalls{0};
  std::atomic<int> result{1};  // what every slot returns

 private:
  template <class T>
  static std::vector<BYTE> Bytes(const T* r) {
    if (!r) return {};
    std::vector<BYTE> b(sizeof(T));
    std::memcpy(b.data(), r, sizeof(T));
    return b;
  }
  static Call Make(int slot, const void* record, std::vector<BYTE> bytes) {
    Call c;
    c.slot = slot;
    c.record = record;
    c.bytes = std::move(bytes);
    return c;
  }
  int Add(Call c) {
    static std::atomic<int> sequence{0};
    c.sequence = ++sequence;
    std::lock_guard<std::mutex> guard(lock_);
    calls_.push_back(std::move(c));
    return result.load();
  }

  mutable std::mutex lock_;
  std::vector<Call> calls_;
};
