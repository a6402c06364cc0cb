// FenShiTestKit: what the intraday chart tests share: the tick-list fixture (dictionary, quotes,
// language tables, host screen) with gold on a 24-hour session from 18:00 UTC, days filed into the
// hub's real uptrend store through SaveUptrend, formulas registered with the K-line store, a
// recording drawn-line manager, and the uptrend requests and cancels the fake libraries received.
#pragma once

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "TickListTestKit.h"
#include "core/ServerTime.h"
#include "drawlines/FenShiDrawLineMgr.h"
#include "formula/FormulaTestSupport.h"
#include "intraday/FenShiWnd.h"
#include "marketdata/KLineData.h"
#include "marketdata/UptrendData.h"
#include "platform/win/qt/DC.h"
#include "platform/win/ByteReader.h"

// 2024-06-05 00:00 UTC: the key of the trading day that runs from 06-04 18:00 to 06-05 18:00 UTC.
inline constexpr DWORD kDay = 1717545600;
inline constexpr DWORD kDayStart = kDay - 6 * 3600;  // 18:00 UTC the evening before

// A drawn-line manager that answers LoadLines as told and counts what the window asks of it.
class RecordingFenShiMgr : public CFenShiDrawLineMgr {
 public:
  bool LoadLines() override {
    ++m_nLoads;
    if (!fileLines.empty() || hasFile) m_lines = fileLines;
    return hasFile;
  }
  BOOL DeleteOnKey() override {
    ++deleteKeys;
    return FALSE;
  }
  bool hasFile = false;
  int deleteKeys = 0;
  std::vector<DrawLineItem> fileLines;
};

// One record of a state stream: its field id and fixed data.
struct StreamRecord {
  int id = -1;
  std::vector<std::uint8_t> data;
};
// The records of a stream, up to the first damaged one.
inline std::vector<StreamRecord> Records(const StateStream& s) {
  std::vector<StreamRecord> out;
  std::size_t pos = 0;
  while (pos + 12 <= s.size()) {
    ByteReader r(s.data() + pos, 12);
    const int size = r.I32(), dataSize = r.I32(), id = r.I32();
    if (size < 12 || pos + std::size_t(size) > s.size()) break;
    out.push_back({id, std::vector<std::uint8_t>(s.begin() + std::ptrdiff_t(pos + 12),
                                                 s.begin() + std::ptrdiff_t(pos + 12 + std::size_t(dataSize)))});
    pos += std::size_t(size);
  }
  return out;
}

// The indicator names of the shown sub-panes, and of the main-pane list.
inline std::vector<CString> SubNames(const CFenShiWnd& w) {
  std::vector<CString> out;
  for (int i = 1; i < 5; ++i)
    if (w.m_panes[std::size_t(i)]->shown) out.push_back(w.m_subSets[std::size_t(i - 1)]->name);
  return out;
}

inline std::vector<CString> MainNames(const CFenShiWnd& w) {
  std::vector<CString> out;
  for (const auto& s : w.m_mainSets) out.push_back(s->name);
  return out;
}

class FenShiTest : public TickListTest {
 protected:
  void SetUp() override {
    TickListTest::SetUp();
    CFenShiWnd::ResetSnapshot();
    CodeRecord gold{};
    gold.codeId = kGold, gold.dayStartMinutes = 18 * 60;
    CData::GetInstance()->SaveCodeRecord(&gold);
    At(kDayStart + 10 * 60 + 30);  // 18:10:30: minute 10 of the day is running
    for (int i = 0; i < 5; ++i) {
      managers[i].m_nPane = i;
      managerLinks[i] = &managers[i];
    }
  }
  void TearDown() override {
    CFenShiWnd::ResetSnapshot();
    SetMarketServerTime(0);
    TickListTest::TearDown();
  }
  // The market server clock at t.
  static void At(DWORD t) {
    vclock::SetTestClock(std::int64_t(t) * 1000, 1000);
    SetMarketServerTime(t);
  }
  // A point at the end of minute `minute` of the day `day`.
  static UptrendPacketPoint Minute(DWORD day, int minute, float price, float volume = 1) {
    return UptrendPacketPoint{day - 6 * 3600 + DWORD(minute) * 60, price, price, volume};
  }
  // Files one day of gold; kept[1] the newer and kept[2] the older traded day of a past day.
  static void SaveDay(DWORD day, float prevClose, const std::vector<UptrendPacketPoint>& points, DWORD newer = 0,
                      DWORD older = 0, int code = kGold) {
    const UptrendPacket packet{code, day, prevClose, {7, newer, older}, DWORD(points.size()), points.data()};
    ASSERT_TRUE(CData::GetInstance()->GetUptrendData()->SaveUptrend(code, day, &packet));
  }
  // Registers a formula with the K-line store; enabled ones are usable on every chart. `levels` are
  // its reference lines (none by default).
  static CFormularContent* AddFormula(const CString& name, const CString& body, bool enabled = true,
                                      bool mainPane = false, std::vector<float> levels = {}) {
    auto record = MakeRecord(name, body);
    record->hLines.fill(-1e30f);
    for (std::size_t i = 0; i < levels.size() && i < record->hLines.size(); ++i) record->hLines[i] = levels[i];
    record->periodEnabled.fill(enabled ? 1 : 0);
    record->onMainChart = mainPane ? 1 : 0;
    CFormularContent* added = record.get();
    CData::GetInstance()->GetKLineData()->AddFormula(record.release());
    return added;
  }
  // The stored quote of a code with its last and quote prices.
  static void SaveQuote(int code, float prevClose, float last, float buy, float sell) {
    MarketQuoteRecord q{};
    q.prevClose = prevClose, q.last = last, q.buyPrice = buy, q.sellPrice = sell, q.time = kDayStart + 600;
    q.precedence = 1;
    q.typeKey = DWORD(Entry(code).byType[2]) << 16;
    q.codeId = code;
    ASSERT_TRUE(CData::GetInstance()->GetMarketData()->SaveOneMarket(code, &q, 0));
  }
  // Hosts the window on the screen, sized, with the recording managers.
  void Host(CFenShiWnd& w, int width = 800, int height = 500) {
    if (!screen) MakeHost(0, width, height);
    w.m_ppDrawLineMgrs = managerLinks;
    for (auto& m : managers) m.m_pWnd = &w;
    screen->AddChild(&w, nullptr, TRUE, RECT{0, 0, width, height});
  }
  // The uptrend requests and cancels since the last call: "uptrend <id> <key> <days>",
  // "cancel <word> <code> <id>".
  static std::vector<std::string> UptrendCalls() {
    return FakeKDataLibrary::TakeCallLines([](const FakeKDataLibrary::Call& c) {
      if (c.slot == 6) return FakeKDataLibrary::CancelLine(c);
      if (c.slot != 3) return std::string();
      const auto r = FakeKDataLibrary::RecordOf<UptrendRequest>(c);
      std::ostringstream line;
      line << "uptrend " << r.requestId << ' ' << r.dayKey << ' ' << r.days;
      return line.str();
    });
  }

  RecordingFenShiMgr managers[5];
  CFenShiDrawLineMgr* managerLinks[5] = {};
};
