// RecordingKDataCallBack: the market-data libraries' callback for tests. Records every call in order
// as a text ("state 1 2 1", "login 2 0 0", "quote 3223601", "kline 3223601 500", ...), copies every
// record and the elements it points to while the call runs (they are not valid after it), and
// counts calls that overlap one another.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kdata/KDataInterface.h"
#include "support/Waiter.h"

// Turns the callbacks of the market-data interface into short texts that a test can wait for and
// compare. An override builds its text from a few fields of the record and hands it to Call,
// usually with a lambda that stores a copy. Call runs that lambda and appends the text in one
// waiter update, so a test that sees the event also finds the copy. WaitFor, Count and Only read
// through the same waiter; the public vectors are bare, so read them inside waiter.Read or once
// calls have stopped.
class RecordingKDataCallBack : public IKDataCallBack {
 public:
  // One delivered message that outlives its callback: the fixed part plus an owned copy of its
  // elements.
  template <class Head, class Element>
  struct Copy {
    Head head;  // as delivered: its element pointer is not valid after the call, `elements` is
    std::vector<Element> elements;
  };

  Waiter waiter;
  std::vector<std::string> events;
  std::vector<MarketQuoteRecord> quotes, snapshots;
  std::vector<Copy<MarketPage, MarketQuoteRecord>> pages;
  std::vector<int> pageNotifyFlags;
  std::vector<Copy<KLinePacket, KLinePacketBar>> klines;
  std::vector<Copy<TickPacket, TickRecord>> ticks;
  std::vector<Copy<UptrendPacket, UptrendPacketPoint>> uptrends;
  std::vector<Copy<DictMessage, DictRecord>> dicts, pastDicts;
  std::vector<Copy<FinanceMessage, FinanceEntry>> finances;
  std::vector<Copy<BoursePacket, BourseInfoEntry>> bourses;
  std::vector<SpreadInfoMessage> spreads;
  std::vector<BuySellRecord> buySells;
  std::vector<CodeRecord> codeRecords;
  std::vector<PriceNotifyRecord> nominalPrices, fairPrices, settlementPrices;
  std::vector<NetStateRecord> states;
  std::vector<LoginStateRecord> logins;

  // Runs inside every call, after it was recorded (a test may call InformExit from here).
  std::function<void(const std::string& event)> inside;
  // Slept after the event is recorded and while the call still counts as running, so a larger
  // value makes overlapping calls easier to provoke.
  std::chrono::milliseconds delay{0};  // each call takes at least this long
  // Raised after the event is published, so a test woken by WaitFor may still read the old number
  // here.
  std::atomic<int> calls{0};
  std::atomic<int> running{0};
  // Counts calls that began while another was running: three calls at once give 2. A callback
  // triggered from `inside` on the same thread counts too.
  std::atomic<int> overlaps{0};

  // Compares the whole text and counts from the start of the recording, not from this call. To
  // wait for a second "quote 5" after one has been seen, pass times = 2; with 1 the condition
  // already holds.
  bool WaitFor(const std::string& event, int times = 1, std::chrono::milliseconds deadline = std::chrono::seconds(10)) {
    return waiter.WaitUntil([&] { return int(std::count(events.begin(), events.end(), event)) >= times; }, deadline);
  }
  int Count(const std::string& event) {
    return waiter.Read([&] { return int(std::count(events.begin(), events.end(), event)); });
  }
  // The events that start with `prefix`, in order.
  std::vector<std::string> Only(const std::string& prefix) {
    // Filters inside the waiter's read and returns copies, so the result stays valid while new
    // events arrive.
    return waiter.Read([&] {
      std::vector<std::string> out;
      for (const std::string& e : events)
        if (e.rfind(prefix, 0) == 0) out.push_back(e);
      return out;
    });
  }

  int OnRecvNotifyMarket(const MarketQuoteRecord* q, int) override {
    return Call("quote " + std::to_string(q->codeId), [&] { quotes.push_back(*q); });
  }
  int OnRecvMarket(const MarketPage* p, int notify) override {
    // The notify flag is not part of the text. It is stored in the same update as the page, so
    // pageNotifyFlags[i] belongs to pages[i].
    return Call("page " + std::to_string(p->count), [&] {
      pages.push_back(CopyOf(*p, p->rows, p->count));
      pageNotifyFlags.push_back(notify);
    });
  }
  int OnRecvKLine(const KLinePacket* p) override {
    return Call("kline " + std::to_string(p->codeId) + " " + std::to_string(p->count),
                [&] { klines.push_back(CopyOf(*p, p->bars, p->count)); });
  }
  int OnRecvPriPriceFeed(const ValueRecord* v) override { return Call("pricefeed " + std::to_string(v->value)); }
  int OnRecvTick(const TickPacket* p) override {
    return Call("ticks " + std::to_string(p->count), [&] { ticks.push_back(CopyOf(*p, p->ticks, p->count)); });
  }
  int OnRecvFinance(const FinanceMessage* m) override {
    return Call("finance " + std::to_string(m->count), [&] { finances.push_back(CopyOf(*m, m->entries, m->count)); });
  }
  int OnRecvDict(const DictMessage* m) override {
    return Call("dict " + std::to_string(m->count), [&] { dicts.push_back(CopyOf(*m, m->records, m->count)); });
  }
  int OnRecvUptrend(const UptrendPacket* p) override {
    return Call("uptrend " + std::to_string(p->count), [&] { uptrends.push_back(CopyOf(*p, p->points, p->count)); });
  }
  int OnRecvServerTime(int t) override { return Call("time " + std::to_string(t)); }
  int OnRecvServerState(const NetStateRecord* s) override {
    // The numbers are state, serverType and kind in that order: "state 1 2 1" is state 1 of server
    // type 2 with kind 1.
    return Call("state " + std::to_string(s->state) + " " + std::to_string(s->serverType) + " " +
                    std::to_string(s->kind),
                [&] { states.push_back(*s); });
  }
  int OnRecvBourseInfo(const BoursePacket* p) override {
    return Call("bourse " + std::to_string(p->count), [&] { bourses.push_back(CopyOf(*p, p->entries, p->count)); });
  }
  int OnRecvBuySell(const BuySellRecord* r) override {
    return Call("buysell " + std::to_string(r->codeId), [&] { buySells.push_back(*r); });
  }
  int OnRecvSnapShotMarket(const MarketQuoteRecord* q) override {
    return Call("snapshot " + std::to_string(q->codeId), [&] { snapshots.push_back(*q); });
  }
  int OnRecvLoginState(const LoginStateRecord* s) override {
    // Here the server comes first, unlike in the "state" text: "login 2 0 0" is serverKind 2,
    // state 0, userType 0.
    return Call("login " + std::to_string(s->serverKind) + " " + std::to_string(s->state) + " " +
                    std::to_string(s->userType),
                [&] { logins.push_back(*s); });
  }
  int OnRecvSpreadInfo(const SpreadInfoMessage* m) override {
    return Call("spread", [&] { spreads.push_back(*m); });
  }
  int OnRecvNotifyMarketState(const MarketStateRecord* s) override {
    return Call("marketstate " + std::to_string(s->kind) + " " + std::to_string(s->state));
  }
  int OnRecvNotifySnapshotNum(const ValueRecord* v) override { return Call("snapshotnum " + std::to_string(v->value)); }
  // Same message type as OnRecvDict, but with its own prefix and list, so that a test can tell
  // which of the two callbacks delivered it.
  int OnRecvPastDictNotify(const DictMessage* m) override {
    return Call("pastdict " + std::to_string(m->count), [&] { pastDicts.push_back(CopyOf(*m, m->records, m->count)); });
  }
  int OnRecvNominalPrice(const PriceNotifyRecord* p) override {
    return Call("nominal " + std::to_string(p->codeId), [&] { nominalPrices.push_back(*p); });
  }
  int OnRecvFairPrice(const PriceNotifyRecord* p) override {
    return Call("fair " + std::to_string(p->codeId), [&] { fairPrices.push_back(*p); });
  }
  int OnRecvJiesuanPrice(const PriceNotifyRecord* p) override {
    return Call("settlement " + std::to_string(p->codeId), [&] { settlementPrices.push_back(*p); });
  }
  int OnRecvDataSrcState(const ValueRecord* v) override { return Call("datasrc " + std::to_string(v->value)); }
  int OnRecvNetFlow(const NetFlowRecord* f) override {
    return Call("netflow " + std::to_string(f->total) + " " + std::to_string(f->current));
  }
  int OnRecvPackageNum(const ValueRecord* v) override { return Call("packages " + std::to_string(v->value)); }
  int OnRecvCodeRecord(const CodeRecord* r) override {
    return Call("coderecord " + std::to_string(r->codeId), [&] { codeRecords.push_back(*r); });
  }
  // The reserved slots bypass Call: they add no event, do not raise `calls` and ignore `delay` and
  // `inside`.
  int Reserved25() override { return 0; }
  int Reserved26() override { return 0; }
  int Reserved27() override { return 0; }
  int Reserved28() override { return 0; }
  int Reserved30() override { return 0; }
  int Reserved31() override { return 0; }

 private:
  // Must run while the callback is still active, because it reads `count` elements through the
  // library's pointer. A count of 0 gives an empty vector.
  template <class Head, class Element, class Count>
  static Copy<Head, Element> CopyOf(const Head& head, const Element* elements, Count count) {
    Copy<Head, Element> copy{head, std::vector<Element>(elements, elements + count)};
    return copy;
  }

  // For callbacks whose text already holds what tests need; nothing is stored besides the event.
  int Call(const std::string& event) {
    return Call(event, [] {});
  }
  template <class F>
  int Call(const std::string& event, F&& keep) {
    // fetch_add returns the number of calls already running, so anything above 0 means this one
    // overlaps. It comes first so that the time spent recording is covered as well.
    if (running.fetch_add(1) > 0) ++overlaps;
    waiter.Update([&] {
      // The copy is stored before the text and within the same update, so no reader going through
      // the waiter finds an event without its record.
      keep();
      events.push_back(event);
    });
    ++calls;
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    // Runs after the update has finished, so the hook may use Count or Only, and the event is
    // already in the list it sees.
    if (inside) inside(event);
    // Comes last, so that `delay` and the hook belong to the measured span of the call.
    running.fetch_sub(1);
    return 0;
  }
};
