// The market-data tests' common ground: a fixture with its own program folder, log file, pinned
// time zone (east of UTC) and open message queue, which resets the market singletons afterwards;
// a journal that merges the log lines with the calls of a recording sink in the order they came.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "fakes/FakeKDataLibrary.h"
#include "fakes/RecordingWindow.h"
#include "marketdata/Data.h"
#include "marketdata/DataInterface.h"
#include "marketdata/MarketDataSink.h"
#include "marketdata/State.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "support/TempHome.h"

// Log lines as "<level> <text>", in file order, interleaved with whatever the test adds.
class LogJournal {
 public:
  explicit LogJournal(std::string path) : path_(std::move(path)) {}

  // Appends the lines written to the log since the last call.
  void Sync() {
    std::ifstream in(path_, std::ios::binary);
    if (!in) return;
    in.seekg(std::streamoff(offset_));
    std::string line;
    while (std::getline(in, line)) {
      offset_ += line.size() + 1;
      entries.push_back(Parse(line));
    }
  }
  void Add(const std::string& entry) {
    Sync();
    entries.push_back(entry);
  }
  // Everything so far, and a fresh start.
  std::vector<std::string> Take() {
    Sync();
    std::vector<std::string> out;
    out.swap(entries);
    return out;
  }
  // Only the log lines so far (the rest is dropped).
  std::vector<std::string> TakeLog() {
    std::vector<std::string> out;
    for (std::string& e : Take()) {
      if (e.size() > 1 && e[0] >= '0' && e[0] <= '9' && e[1] == ' ') out.push_back(e);
    }
    return out;
  }

  std::vector<std::string> entries;

 private:
  // "[4] [0x1:0x2] [2024-01-02 03:04:05 006] text" -> "4 text".
  static std::string Parse(const std::string& line) {
    std::size_t pos = 0;
    for (int i = 0; i < 3 && pos != std::string::npos; ++i) {
      pos = line.find("] ", pos);
      if (pos != std::string::npos) pos += 2;
    }
    const std::string level = line.size() > 2 ? line.substr(1, line.find(']') - 1) : "?";
    return level + " " + (pos == std::string::npos ? line : line.substr(pos));
  }

  std::string path_;
  std::size_t offset_ = 0;
};

class MarketDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) oldTz_ = tz, hadTz_ = true;
    ::setenv("TZ", "JST-9", 1);  // east of UTC, no daylight time
    ::tzset();
    home.MakeDir("log");
    ASSERT_TRUE(SetLogFileName(u"market.txt"));
    g_nLogLevel = 5;
    CMessageQueue::Instance().Open();
    FakeKDataLibrary::ResetBoth();
    CState::GetInstance()->SetCallbacksEnabled(true);
  }
  void TearDown() override {
    CDataInterface::DeleteInstance();
    CState::DeleteInstance();
    CData::DeleteInstance();
    SetGuestLoginQuery(nullptr);
    CMessageQueue::Instance().Shutdown();
    g_nLogLevel = 0;
    vclock::UseRealClock();
    if (hadTz_) ::setenv("TZ", oldTz_.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

  // Binds the process-wide data interface to the two fakes.
  static CDataInterface* BindFakes() {
    CDataInterface* di = CDataInterface::GetInstance();
    di->BindLibraries(&FakeKDataLibrary::CandleEntry, &FakeKDataLibrary::QuoteEntry, {});
    FakeKDataLibrary::ResetBoth();  // the registrations are not what the tests look at
    return di;
  }

  // The kinds (wParam) and lParams of the data-change messages the window received.
  static std::vector<std::pair<int, long long>> Changes(const RecordingWindow& w) {
    std::vector<std::pair<int, long long>> out;
    for (const RecordingWindow::Received& r : w.Of(0x401)) out.push_back({int(r.wParam), (long long)r.lParam});
    return out;
  }

  TempHome home;
  LogJournal journal{home.Path("log/market.txt")};

 private:
  std::string oldTz_;
  bool hadTz_ = false;
};

// Records every sink call in the journal as "<operation> <arguments>"; records the test passes in
// are named by their tags, so "forwarded unchanged" reads as the same tag.
class RecordingSink : public IMarketDataSink {
 public:
  explicit RecordingSink(LogJournal& journal) : journal_(journal) {}

  std::map<const void*, std::string> tags;
  bool stale = false;  // what IsTickDataStale answers

  void SaveOneMarket(int codeId, const MarketQuoteRecord* q, int mode) override { Add("SaveOneMarket", codeId, Tag(q), mode); }
  void SaveMarketPage(const MarketPage* p, bool notify) override { Add("SaveMarketPage", Tag(p), notify); }
  void SaveSnapshot(int codeId, const MarketQuoteRecord* q) override { Add("SaveSnapshot", codeId, Tag(q)); }
  void SaveFinance(const FinanceMessage* m) override { Add("SaveFinance", Tag(m)); }
  void SaveNominalPrice(int codeId, const PriceNotifyRecord* p) override { Add("SaveNominalPrice", codeId, Tag(p)); }
  void SaveFairPrice(int codeId, const PriceNotifyRecord* p) override { Add("SaveFairPrice", codeId, Tag(p)); }
  void SaveJiesuanPrice(int codeId, const PriceNotifyRecord* p) override { Add("SaveJiesuanPrice", codeId, Tag(p)); }
  void SaveKLine(int codeId, int type, const KLinePacket* p) override { Add("SaveKLine", codeId, type, Tag(p)); }
  bool IsTickDataStale(int codeId, const TickPacket* p) override {
    Add("IsTickDataStale", codeId, Tag(p));
    return stale;
  }
  void ClearCode(int codeId) override { Add("ClearCode", codeId); }
  void SaveTicks(int codeId, const TickPacket* p) override { Add("SaveTicks", codeId, Tag(p)); }
  void SaveUptrend(int codeId, DWORD day, const UptrendPacket* p) override { Add("SaveUptrend", codeId, day, Tag(p)); }
  void ProcessDict(const DictMessage* d) override { Add("ProcessDict", Tag(d)); }
  void SavePastDict(const DictMessage* d) override { Add("SavePastDict", Tag(d)); }
  void SaveSpreadInfo(const SpreadInfoMessage* m) override { Add("SaveSpreadInfo", Tag(m)); }
  void SaveBuySell(DWORD codeId, const BuySellRecord* r) override { Add("SaveBuySell", codeId, Tag(r)); }
  void NotifyHub(int kind, LPARAM lParam) override { Add("NotifyHub", kind, (long long)lParam); }
  void UpdateDaylightBounds() override { Add("UpdateDaylightBounds"); }
  void SaveBourseInfo(const BoursePacket* p) override { Add("SaveBourseInfo", Tag(p)); }
  void ClearMarketKind(std::uint8_t kind) override { Add("ClearMarketKind", int(kind)); }
  void SetSnapshotCount(int count) override { Add("SetSnapshotCount", count); }
  void SetNetFlow(const NetFlowRecord* f) override { Add("SetNetFlow", Tag(f)); }
  void SetPackageCount(int count) override { Add("SetPackageCount", count); }
  void SaveCodeRecord(const CodeRecord* r) override { Add("SaveCodeRecord", Tag(r)); }
  void ChangeNetState(const NetStateRecord& r) override { Add("ChangeNetState", r.state, r.serverType, r.kind); }
  void ClearLoginData(const LoginStateRecord& r) override { Add("ClearLoginData", r.serverKind, r.state, r.userType); }
  void SetDataSourceConnected(bool connected) override { Add("SetDataSourceConnected", connected); }
  void SetTradeServerTime(__int64 t) override { Add("SetTradeServerTime", (long long)t); }

 private:
  std::string Tag(const void* p) const {
    auto it = tags.find(p);
    return it == tags.end() ? "?" : it->second;
  }
  template <class... A>
  void Add(const char* op, const A&... args) {
    std::ostringstream out;
    out << op;
    ((out << ' ' << args), ...);
    journal_.Add(out.str());
  }

  LogJournal& journal_;
};
