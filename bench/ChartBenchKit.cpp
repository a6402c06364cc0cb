#include "bench/ChartBenchKit.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "bench/BenchApp.h"
#include "core/Log.h"
#include "formula/FormulaSet.h"
#include "marketdata/Data.h"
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
  std::copy(code, code + 7, r.code);
  const DictMessage dict{1, &r};
  hub->GetDict()->ProcessDict(&dict);

  std::mt19937 random(seed);
  std::normal_distribution<float> move(0.0f, 0.8f);
  std::vector<KLinePacketBar> bars(static_cast<std::size_t>(count));
  float price = 2350;
  const std::uint32_t first = 1700000000u - 1700000000u % 60u;
  for (int i = 0; i < count; ++i) {
    const float open = price, close = price + move(random);
    const float high = std::max(open, close) + std::abs(move(random)), low = std::min(open, close) - std::abs(move(random));
    const float volume = 5 + std::abs(move(random)) * 20;
    bars[std::size_t(i)] = {first + 60u * std::uint32_t(i), open, high, low, close, volume, volume * close};
    price = close;
  }
  const KLinePacket packet{kCode, 35, 0, DWORD(bars.size()), bars.data()};
  hub->GetKLineData()->SaveKLine(kCode, 35, &packet);

  const CString file = CString::FromUtf8(std::string(VRM2_PROGRAM_DIR) + "/DATA/Formular");
  CFormulaRegistry& registry = hub->GetKLineData()->GetFormulaRegistry();
  SerializeFormularSet(true, registry, CString(u"/nonexistent/formular.dat"), file);
  if (registry.GetFormulaCount() == 0) {
    std::fprintf(stderr, "chart bench: the formula set %s could not be read\n", file.ToUtf8().c_str());
    return false;
  }
  return true;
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
  dc->SelectObject(old);
}

}  // namespace chartbench
