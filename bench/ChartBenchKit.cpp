/*
 * Fills the process-wide market data stores with repeatable made-up prices and supplies the
 * window, language tables and line drawing that chart benchmarks need. The fillers build records
 * in local arrays and hand them to the stores of the single CData hub as packets, so charts read
 * them from there. FillStore enters the product in the dictionary, then saves minute bars through
 * FillPeriod and loads the formulas. Bars come from a seeded generator, intraday points and ticks
 * from plain arithmetic.
 */
#include "bench/ChartBenchKit.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <random>
#include <vector>

#include "bench/BenchApp.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/ServerTime.h"
#include "formula/FormulaSet.h"
#include "marketdata/Data.h"
#include "marketdata/DetailData.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/Pen.h"

namespace chartbench {

void EnsureApp() { benchapp::EnsureApp(); }

bool FillStore(int count, unsigned seed) {
  g_nLogLevel = 0;
  CData* hub = CData::GetInstance();
  DictRecord r;
  r.codeId = kCode;
  r.typeKey[0] = 1, r.typeKey[1] = 3, r.typeKey[2] = 1;
  r.priceDigits = 2;
  const char16_t code[] = u"XAUUSD";
  // Seven characters: the six letters and the closing zero.
  std::copy(code, code + 7, r.code);
  const DictMessage dict{1, &r};
  hub->GetDict()->ProcessDict(&dict);

  // The start is rounded down to a whole minute: 1700000000 leaves 20 over, so the first bar is at
  // 1699999980.
  FillPeriod(35, count, seed, 1700000000u - 1700000000u % 60u, 60u);

  const CString file = CString::FromUtf8(std::string(VRM2_PROGRAM_DIR) + "/DATA/Formular");
  CFormulaRegistry& registry = hub->GetKLineData()->GetFormulaRegistry();
  // The first path names no real file, so the formulas have to come from the program folder.
  SerializeFormularSet(true, registry, CString(u"/nonexistent/formular.dat"), file);
  if (registry.GetFormulaCount() == 0) {
    std::fprintf(stderr, "chart bench: the formula set %s could not be read\n", file.ToUtf8().c_str());
    return false;
  }
  return true;
}

void FillPeriod(int period, int count, unsigned seed, std::uint32_t first, std::uint32_t step) {
  std::mt19937 random(seed);
  std::normal_distribution<float> move(0.0f, 0.8f);
  std::vector<KLinePacketBar> bars(static_cast<std::size_t>(count));
  float price = 2350;
  for (int i = 0; i < count; ++i) {
    // Each bar opens at the previous close and takes four draws in a fixed order; another draw in
    // between would change the bars after it for the same seed.
    const float open = price, close = price + move(random);
    const float high = std::max(open, close) + std::abs(move(random)), low = std::min(open, close) - std::abs(move(random));
    const float volume = 5 + std::abs(move(random)) * 20;
    bars[std::size_t(i)] = {first + step * std::uint32_t(i), open, high, low, close, volume, volume * close};
    price = close;
  }
  const KLinePacket packet{kCode, period, 0, DWORD(bars.size()), bars.data()};
  CData::GetInstance()->GetKLineData()->SaveKLine(kCode, period, &packet);
}

void FillIntradayDays() {
  constexpr DWORD kToday = 1717545600;  // the key of the trading day 2024-06-04 18:00 - 06-05 18:00 UTC
  CData* hub = CData::GetInstance();
  CodeRecord record{};
  record.codeId = kCode, record.dayStartMinutes = 18 * 60;
  hub->SaveCodeRecord(&record);
  SetMarketServerTime(kToday + 12 * 3600);
  float price = 2350;
  // Oldest day first, because the price runs on: each day's reference close is the price at which
  // the day before ended.
  for (int d = 7; d >= 0; --d) {
    const DWORD day = kToday - DWORD(d) * 86400;
    std::vector<UptrendPacketPoint> points;
    const float close = price;
    for (int m = 1; m <= 1440; ++m) {
      // A step lies between -0.40 and +0.40: for d = 7, m = 1 the remainder is 21, so the price
      // rises by 0.02.
      price += float((m * 7919 + d * 131) % 41 - 20) * 0.02f;
      // The key is midnight UTC and the session opens six hours earlier, matching dayStartMinutes;
      // minute 1 is 18:01, minute 1440 is 18:00 on the key's date.
      points.push_back({day - 6 * 3600 + DWORD(m) * 60, price, price, float(5 + m % 17)});
    }
    const UptrendPacket packet{kCode, day, close, {7, 0, 0}, DWORD(points.size()), points.data()};
    hub->GetUptrendData()->SaveUptrend(kCode, day, &packet);
  }
}

void FillTicks() {
  std::vector<TickRecord> ticks(5000);
  float price = 2350;
  for (std::size_t i = 0; i < ticks.size(); ++i) {
    price += float((int(i) * 7919) % 41 - 20) * 0.01f;
    // Starts at 10:00 UTC on the running day of FillIntradayDays and ends before its 12:00 clock.
    ticks[i].time = 1717581600 + DWORD(i);
    ticks[i].price = price;
    ticks[i].volume = float(1 + i % 13);
    ticks[i].index = int(i) + 1;
  }
  const TickPacket packet{kCode, DWORD(ticks.size()), 0, ticks.data()};
  CData::GetInstance()->GetDetailData()->SaveTicks(kCode, &packet);
}

void UseLanguageTables() {
  // The home folder goes when the process ends.
  struct Home {
    std::string path;
    Home() {
      char folder[] = "/tmp/vrm2-chart-bench-XXXXXX";
      if (!::mkdtemp(folder)) return;
      path = folder;
      const std::string lang = std::string(VRM2_PROGRAM_DIR) + "/lang";
      (void)!::symlink(lang.c_str(), (path + "/lang").c_str());
      ::setenv("VRM2_HOME", path.c_str(), 1);
      // Comes after VRM2_HOME is set, so that the language is set again under the new home.
      CLangPublic::GetInstance()->Release();
      CTextRes::DestroyInstance();
      CLangPublic::GetInstance()->SetLanguage(0);
    }
    ~Home() {
      // Removes the link itself, not the language folder it points to; an empty path means no
      // folder was made.
      if (!path.empty()) std::filesystem::remove_all(path);
    }
  };
  static Home home;
}

BenchScreen::BenchScreen(int width, int height) {
  host.CreateEx(0, nullptr, u"bench", WS_POPUP, 0, 0, width, height, nullptr, 0);
  screen.CreateScreen(&host, RECT{0, 0, width, height}, 1);
  for (int layer : {0, 1, 2}) screen.AddLayer(layer);
}

BenchScreen::~BenchScreen() {
  screen.DestroyWindow();
  host.DestroyWindow();
  PumpMessages();
}

LineStandIn::LineStandIn(int pane, int count, int width, int top, int height)
    : count_(count), width_(width), top_(top), height_(height) {
  m_nPane = pane;
}

void LineStandIn::Draw(CDC* dc) {
  CPen pen(PS_SOLID, 1, RGB(255, 0, 255));
  CPen* old = dc->SelectObject(&pen);
  for (int k = 0; k < count_; ++k) {
    dc->MoveTo(10 + k * 37 % std::max(width_ - 20, 1), top_ + (k * 53) % std::max(height_, 1));
    dc->LineTo(width_ - 80 - k * 23 % std::max(width_ / 2, 1), top_ + (k * 29 + height_ / 2) % std::max(height_, 1));
  }
  // The pen is local, so the DC must let go of it before it is destroyed.
  dc->SelectObject(old);
}

}  // namespace chartbench
