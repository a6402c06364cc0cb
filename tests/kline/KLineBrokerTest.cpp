// The K-line window against the demo broker: a test screen hosting one window, the hub's K-line
// store filled by candlefetch, and the store's kind 6 forwarded to UpdateData as the view does.
#include <gtest/gtest.h>

#include <filesystem>

#include "chartwnd/VirtualScreen.h"
#include "controls/ColorManager.h"
#include "core/Config.h"
#include "core/DataChangeKind.h"
#include "formula/FormulaTestSupport.h"
#include "kline/KLineWnd.h"
#include "marketdata/BrokerTestSupport.h"
#include "marketdata/KLineTestSupport.h"
#include "platform/win/qt/WndHarness.h"
#include "support/GuiApp.h"

namespace {

constexpr int kGold = 0x313031;

using KLineWndBrokerTest = WithBroker<KLineTest>;

TEST_F(KLineWndBrokerTest, ADayChartOfGoldFillsAfterTheStoresNotice) {
  EnsureGuiApp();
  ResetKLineWndShared();
  store->AddFormula(MakeRecord(u"MACD", u"DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);").release());
  for (int i = 0; i < 14; ++i) store->FindFormula(u"MACD")->periodEnabled[std::size_t(i)] = 1;
  ASSERT_TRUE(BindToBroker());
  ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(kGold); }));
  RecordingWindow view;  // stands for the view: it hears the store and frees the request marks
  FreeMarks(view);
  store->AddWnd(view.hwnd);

  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"host", WS_POPUP, 0, 0, 800, 500, nullptr, 0));
  CVirtualScreen screen;
  ASSERT_TRUE(screen.CreateScreen(&host, RECT{0, 0, 800, 500}, 1));
  for (int layer : {0, 1, 2}) screen.AddLayer(layer);
  std::error_code ec;
  std::filesystem::copy_file(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "load.gif",
                             home.Path("load.gif"), ec);
  const std::string out = std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/";
  {
    CKLineWnd wnd;
    auto render = [&](const std::string& name) {
      screen.InvalidateChild(0, &wnd, nullptr);
      UpdateWindow(screen.m_hWnd);
      EXPECT_TRUE(RenderWindowToPng(&screen, out + name)) << name;
    };
    screen.AddChild(&wnd, nullptr, TRUE, RECT{0, 0, 800, 500});
    wnd.SetProduct(kGold, FALSE);
    wnd.SetActive(TRUE);
    EXPECT_EQ(wnd.m_kline.count, -1);  // nothing stored yet: the request is out
    render("broker-gold-loading.png");
    ASSERT_TRUE(PumpUntil([&] {
      for (const auto& r : view.Of(0x401))
        if (r.wParam == kKindKLineStored && r.lParam == kGold) return true;
      return false;
    }));
    wnd.UpdateData(kGold, FALSE);
    ASSERT_EQ(wnd.m_kline.count, wnd.GetBarCapacity() - 20);
    EXPECT_EQ(wnd.m_kline.atNewest, 1);
    const std::uint32_t today = std::uint32_t(demo::TradingDayKey(clock.Now()) * demo::kSecondsPerDay);
    EXPECT_EQ(wnd.Bar(wnd.m_kline.windowStart + wnd.m_kline.count - 1).time, today);
    const IndicatorResultSet& macd = *wnd.m_subSets[0];
    EXPECT_EQ(macd.name, CString(u"MACD"));
    ASSERT_EQ(macd.lineCount, 2);
    // The run reaches the spare bar after the window (the store's bound); painting stops at the window.
    EXPECT_LE(macd.lines[0].begin, wnd.m_kline.windowStart + 40);
    EXPECT_GE(macd.lines[0].end, wnd.m_kline.windowStart + wnd.m_kline.count - 1);
    EXPECT_LT(wnd.m_panes[1]->minimum, wnd.m_panes[1]->maximum);
    EXPECT_LT(wnd.m_panes[0]->minimum, wnd.m_panes[0]->maximum);
    render("broker-gold-day.png");
    wnd.SetKlineType(1);
    render("broker-gold-day-ohlc.png");
    wnd.SetKlineType(2);
    render("broker-gold-day-tower.png");
    wnd.SetKlineType(0);
    // The white skin, with the scheme's background following it as a skin change makes it.
    CColorManager::GetInstance()->m_nSkin = CColorManager::kWhiteSkin;
    COLORREF& schemeBack = CConfig::GetInstance()->GetCurrentColourScheme().colours[0];
    const COLORREF darkBack = schemeBack;
    schemeBack = CColorManager::GetInstance()->GetColor(48);
    render("broker-gold-day-white.png");
    schemeBack = darkBack;
    CColorManager::GetInstance()->m_nSkin = 0;
  }
  screen.DestroyWindow();
  host.DestroyWindow();
  PumpMessages();
  ResetKLineWndShared();
}

// A window on the screen, active on a product, after the store's first answer came.
struct BrokerChart {
  CWnd host;
  CVirtualScreen screen;
  std::vector<std::unique_ptr<CKLineWnd>> windows;
  ~BrokerChart() {
    screen.DestroyWindow();
    host.DestroyWindow();
    PumpMessages();
    windows.clear();
  }
  bool Create() {
    if (!host.CreateEx(0, nullptr, u"host", WS_POPUP, 0, 0, 800, 500, nullptr, 0)) return false;
    if (!screen.CreateScreen(&host, RECT{0, 0, 800, 500}, 1)) return false;
    for (int layer : {0, 1, 2}) screen.AddLayer(layer);
    return true;
  }
  CKLineWnd& Open(int product, int period) {
    windows.push_back(std::make_unique<CKLineWnd>());
    CKLineWnd& w = *windows.back();
    screen.AddChild(&w, nullptr, TRUE, RECT{0, 0, 800, 500});
    w.SetPeriod(period, FALSE);
    w.SetProduct(product, FALSE);
    w.SetActive(TRUE);
    return w;
  }
};

bool StoreAnswered(RecordingWindow& view, int product) {
  return PumpUntil([&] {
    for (const auto& r : view.Of(0x401))
      if (r.wParam == kKindKLineStored && r.lParam == product) return true;
    return false;
  });
}

TEST_F(KLineWndBrokerTest, LinkedFiveMinuteChartsScrollTogether) {
  EnsureGuiApp();
  ResetKLineWndShared();
  ASSERT_TRUE(BindToBroker());
  ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(kGold); }));
  RecordingWindow view;
  FreeMarks(view);
  store->AddWnd(view.hwnd);
  BrokerChart chart;
  ASSERT_TRUE(chart.Create());
  CKLineWnd& lead = chart.Open(kGold, 1);
  CKLineWnd& follower = chart.Open(kGold, 1);
  ASSERT_TRUE(StoreAnswered(view, kGold));
  for (CKLineWnd* w : {&lead, &follower}) {
    w->UpdateData(kGold, FALSE);
    ASSERT_EQ(w->m_kline.count, 85);
    w->m_bLinkage = TRUE;
  }
  for (int page = 0; page < 3; ++page) lead.ScrollPageLeft();
  ASSERT_EQ(lead.m_kline.count, 85);
  EXPECT_EQ(follower.Bar(follower.m_kline.windowStart).time, lead.Bar(lead.m_kline.windowStart).time);
  EXPECT_EQ(lead.m_kline.atNewest, 0);
  ResetKLineWndShared();
}

TEST_F(KLineWndBrokerTest, AnOverlayHoldsABarForEveryShownMainBar) {
  EnsureGuiApp();
  ResetKLineWndShared();
  constexpr int kEuro = 0x313131;
  ASSERT_TRUE(BindToBroker());
  ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(kEuro); }));
  RecordingWindow view;
  FreeMarks(view);
  store->AddWnd(view.hwnd);
  BrokerChart chart;
  ASSERT_TRUE(chart.Create());
  CKLineWnd& w = chart.Open(kGold, 5);
  ASSERT_TRUE(StoreAnswered(view, kGold));
  w.UpdateData(kGold, FALSE);
  ASSERT_GT(w.m_kline.count, 0);
  w.SetOverlay(kEuro);
  ASSERT_TRUE(StoreAnswered(view, kEuro));
  w.UpdateData(kEuro, FALSE);
  const KLineResult& ov = w.m_overlays[0]->series;
  ASSERT_GT(ov.count, 0);
  int j = ov.windowStart;
  for (int i = w.m_kline.windowStart; i < w.m_kline.windowStart + w.m_kline.count; ++i) {
    while (j < ov.windowStart + ov.count && w.CompareBarTimes(ov.bars[std::size_t(j)].time, w.Bar(i).time) < 0) ++j;
    ASSERT_LT(j, ov.windowStart + ov.count) << i;
    EXPECT_EQ(w.CompareBarTimes(ov.bars[std::size_t(j)].time, w.Bar(i).time), 0) << i;
  }
  EXPECT_EQ(w.m_nCoordinateType, 1);
  ResetKLineWndShared();
}

}  // namespace
