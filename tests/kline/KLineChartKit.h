// A K-line window over a fixed twelve-bar series on a test screen, and order lines placed by
// hand over it: the charts that the painting and the order-line tests draw on.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "FakeKLineStore.h"
#include "chartwnd/ScreenTestKit.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "kline/KLineOrderLines.h"
#include "kline/KLineWnd.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/DC.h"
#include "support/TempHome.h"

namespace klinechartkit {

inline constexpr int kKLinePaintGold = 0x313031;

struct Ohlc {
  float open, high, low, close;
};

class KLinePaintTest : public ScreenTest {
 protected:
  void SetUp() override {
    CMessageQueue::Instance().Open();
    ScreenTest::SetUp();
    ResetKLineWndShared();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("UserData/alice");
    store.AddProduct(kKLinePaintGold, 2);
    back = CColorManager::GetInstance()->GetColor(48);
  }
  void TearDown() override {
    CConfig::GetInstance()->SetSwitch(CConfig::kSwitchSolidRisingCandle, 1);
    CConfig::GetInstance()->SetSwitch(CConfig::kSwitchHollowFallingCandle, 0);
    CUserUsageHabit::GetInstance()->m_nUpDownColorMode = 0;
    ScreenTest::TearDown();
    windows.clear();
    ResetKLineWndShared();
    delete CConfig::GetInstance();
  }
  // Twelve bars around 100 with the given ones at the end, on a one-pane window of 400 x 300.
  CKLineWnd& Chart(std::vector<Ohlc> last, int type = 0, int width = 400) {
    std::vector<KLineBar>& list = store.bars[kKLinePaintGold];
    list.clear();
    last.insert(last.begin(), 12 - last.size(), Ohlc{100, 104, 96, 101});
    for (std::size_t i = 0; i < last.size(); ++i) {
      KLineBar b;
      b.time = 1704067200u + std::uint32_t(i) * 86400u;
      b.open = last[i].open, b.high = last[i].high, b.low = last[i].low, b.close = last[i].close;
      b.volume = 10;
      list.push_back(b);
    }
    for (auto& earlier : windows) screen.ShowChild(earlier.get(), FALSE);  // one chart shows at a time
    windows.push_back(std::make_unique<CKLineWnd>());
    CKLineWnd& w = *windows.back();
    screen.AddChild(&w, nullptr, TRUE, RECT{0, 0, width, 300});
    w.SetPaneCount(1);
    w.m_nKlineType = type;
    w.m_nBarWidth = 9;
    w.m_nBarGap = 4;
    w.m_nRightBlankBars = 0;  // 26 slots: all twelve bars show
    w.SetActive(TRUE);
    w.SetProduct(kKLinePaintGold, FALSE);
    Repaint(w);
    return w;
  }
  bool VisibleHost() const override { return true; }
  // A quote at `last` (bid and ask a quarter away) that moves the newest bar, told to the window.
  void Quote(CKLineWnd& w, float last) {
    KLineBar& newest = store.bars[kKLinePaintGold].back();
    newest.close = last;
    newest.high = std::max(newest.high, last);
    newest.low = std::min(newest.low, last);
    MarketItem& q = store.quotes[kKLinePaintGold];
    q.last = last;
    q.buyPrice = last + 0.25f;
    q.sellPrice = last - 0.25f;
    w.UpdateData(kKLinePaintGold, FALSE);
  }
  // Two panes, the cross cursor and the bid and ask lines over a quote at 101, painted whole: the
  // chart that cross-hair moves and ticks repaint in part.
  CKLineWnd& CrossHairChart() {
    CKLineWnd& w = Chart({{100, 103, 97, 101}});
    w.SetPaneCount(2);
    w.m_bCrossCursor = TRUE;
    w.m_bShowBidLine = w.m_bShowAskLine = TRUE;
    Quote(w, 101);
    for (int layer : {0, 1, 2}) screen.InvalidateChild(layer, &w, nullptr);
    Paint();
    return w;
  }
  // Step `step` of the cross hair's walk over the bars of both panes (jumps and single pixels,
  // now and then off the plot), painted.
  void CrossHairStep(int step) {
    Mouse(WM_MOUSEMOVE, 5 + (step * 37) % 380, 5 + (step * 53) % 290);
    Paint();
  }
  void Repaint(CKLineWnd& w) {
    screen.InvalidateChild(0, &w, nullptr);
    Paint();
  }
  static int Y(const CKLineWnd& w, float v) {
    int y = -1;
    EXPECT_TRUE(w.PriceY(v, -1, &y));
    return y;
  }
  // Bar k of the twelve (0 the oldest).
  static int X(const CKLineWnd& w, int k) { return w.IndexToX(w.m_kline.windowStart + k); }
  COLORREF Rise(BOOL redUp = FALSE) const { return CColorManager::GetInstance()->GetRiseColor(redUp); }
  COLORREF Fall(BOOL redUp = FALSE) const { return CColorManager::GetInstance()->GetFallColor(redUp); }

  TempHome home;
  FakeKLineStore store;
  std::vector<std::unique_ptr<CKLineWnd>> windows;
  COLORREF back = 0;
};

// Order lines placed by hand over a chart (the store-driven building has its own tests).
class PaintedOrderLines : public CKLineOrderLines {
 public:
  OrderLineItem& Add(WORD kind, WORD direction, double price, int labelPos = 0) {
    auto line = std::make_unique<OrderLineItem>();
    line->kind = kind, line->direction = direction, line->price = price, line->labelPos = labelPos;
    line->id = DWORD(m_lines.size() + 1);
    line->volume = 1;
    m_lines.push_back(std::move(line));
    return *m_lines.back();
  }
};

class KLineOrderLinesPaintTest : public KLinePaintTest {
 protected:
  void TearDown() override {
    SetDrawTextHook(nullptr);
    for (auto& w : windows) w->m_pOrderLines = nullptr;
    KLinePaintTest::TearDown();
  }
  // The default chart (lows 96, highs 104) with the lines on it, painted on every layer.
  CKLineWnd& ChartWith(PaintedOrderLines& lines) {
    CKLineWnd& w = Chart({});
    w.m_pOrderLines = &lines;
    lines.m_pOwner = &w;
    for (int layer : {0, 1, 2}) screen.InvalidateChild(layer, &w, nullptr);
    Paint();
    return w;
  }
  void RepaintAll(CKLineWnd& w) {
    for (int layer : {0, 1, 2}) screen.InvalidateChild(layer, &w, nullptr);
    Paint();
  }
  // The first price whose row is exactly y.
  static float PriceAtRow(const CKLineWnd& w, int y) {
    for (float p = 90; p < 110; p += 0.001f) {
      int row = -1;
      if (w.PriceY(p, -1, &row) && row == y) return p;
    }
    ADD_FAILURE() << "no price on row " << y;
    return 0;
  }
  // The on/off runs of the line colour along row y from x, up to `count` runs.
  std::vector<int> Runs(int layer, int x, int y, int count) {
    std::vector<int> runs;
    bool on = LayerPixel(layer, x, y) == CKLineOrderLines::kLineColour;
    int n = 0;
    for (; x < 400 && int(runs.size()) < count; ++x) {
      const bool here = LayerPixel(layer, x, y) == CKLineOrderLines::kLineColour;
      if (here == on) {
        ++n;
        continue;
      }
      runs.push_back(on ? n : -n);
      on = here, n = 1;
    }
    if (int(runs.size()) < count) runs.push_back(on ? n : -n);
    return runs;
  }
};

// A 32-bit top-down bitmap description of `width` x `height` pixels.
inline BITMAPINFO TopDownBitmapInfo(int width, int height) {
  BITMAPINFO info{};
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

}  // namespace klinechartkit
