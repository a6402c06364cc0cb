// The K-line view against the demo broker: a chart page of gold over the hub's stores filled by
// the market libraries, in its three display modes, and the step to the next tradable product of
// the category.
#include <gtest/gtest.h>

#include <filesystem>

#include "controls/ColorManager.h"
#include "core/LangPublic.h"
#include "platform/lexora/TextRes.h"
#include "formula/FormulaTestSupport.h"
#include "kline/KLineView.h"
#include "marketdata/BrokerTestSupport.h"
#include "marketdata/KLineTestSupport.h"
#include "platform/win/qt/WndHarness.h"
#include "support/GuiApp.h"

namespace {

constexpr int kGold = 0x313031;    // "101", XAUUSD
constexpr int kSilver = 0x323031;  // "102", XAGUSD

class KLineViewBrokerTest : public WithBroker<KLineTest> {
 protected:
  // The broker bound, gold and silver in the dictionary and known to the trading side, MACD in
  // the store, the shipped client configuration, images and Chinese texts in the program folder.
  void PrepareGoldPage() {
    EnsureGuiApp();
    ResetKLineWndShared();
    store->AddFormula(MakeRecord(u"MACD", u"DIF:EMA(CLOSE,12)-EMA(CLOSE,26);DEA:EMA(DIF,9);").release());
    for (int i = 0; i < 14; ++i) store->FindFormula(u"MACD")->periodEnabled[std::size_t(i)] = 1;
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "config" / "zkclt.ini",
                               home.Path("config/zkclt.ini"), std::filesystem::copy_options::overwrite_existing, ec);
    delete CClientConfig::GetInstance();
    std::filesystem::copy(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "lang", home.Path("lang"),
                          std::filesystem::copy_options::recursive, ec);
    CTextRes::DestroyInstance();
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    std::filesystem::copy(std::filesystem::path(VRM2_TEST_OUTPUT_DIR) / ".." / "bin" / "img", home.Path("img"),
                          std::filesystem::copy_options::recursive, ec);
    ASSERT_TRUE(BindToBroker());
    ASSERT_TRUE(PumpUntil([] {
      CDict* dict = CData::GetInstance()->GetDict();
      return dict->HasCode(kGold) && dict->HasCode(kSilver);
    }));
    // The trading side knows the two metals; London gold (next in the category) it does not.
    trade.Know(kGold, true, u"XAUUSD");
    trade.Know(kSilver, true, u"XAGUSD");
    trade.AddProduct("101", 2);
    trade.AddProduct("102", 3);
  }
  void TearDown() override {
    ResetKLineWndShared();
    CLangPublic::GetInstance()->Release();
    CTextRes::DestroyInstance();
    WithBroker<KLineTest>::TearDown();
  }
};

int TypeWordOf(int code) {
  CodeDictItem item;
  if (!CData::GetInstance()->GetDict()->GetOneDict(code, &item)) return 0;
  return int(item.byType[0]) | int(item.byType[1]) << 8 | int(item.byType[2]) << 16;
}

TEST_F(KLineViewBrokerTest, AChartPageOfGoldInItsThreeModesStepsToSilver) {
  PrepareGoldPage();
  const std::string out = std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/";
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 900, 560, nullptr, 0));
  {
    CKLineView view;
    ASSERT_TRUE(view.Create(nullptr, u"", 0x56010000, CRect(0, 0, 900, 560), &host, 100));
    // The dictionary's notice of its second part, as the hub posts it after a merge.
    view.SendMessage(0x401, 25, 0);
    view.SetProduct(kGold, TypeWordOf(kGold), 0, FALSE);
    ASSERT_TRUE(PumpUntil([&] { return view.GetKLineWnd()->HasBars(); }));
    auto render = [&](const std::string& name) {
      view.GetScreen()->InvalidateLayerRect(0, RECT{0, 0, 900, 560});
      UpdateWindow(view.GetScreen()->m_hWnd);
      EXPECT_TRUE(RenderWindowToPng(&view, out + name)) << name;
    };
    EXPECT_EQ(view.GetTitleWnd()->m_nSelectedProduct, kGold);
    render("view-gold-kline.png");
    view.SwitchChartMode(1);
    EXPECT_EQ(view.GetFenShiWnd()->m_nId, kGold);
    render("view-gold-intraday.png");
    view.ToggleChartMode();
    EXPECT_EQ(view.m_nDisplayMode, 2);
    render("view-gold-tick.png");
    view.ToggleChartMode();
    ASSERT_EQ(view.m_nDisplayMode, 0);
    // Back on the K-line chart the indicator button sits right of the style button again.
    CRect style, indicator;
    view.GetTitleWnd()->m_btnStyle.GetWindowRect(&style);
    view.GetTitleWnd()->m_btnIndicator.GetWindowRect(&indicator);
    EXPECT_TRUE(view.GetTitleWnd()->m_btnStyle.GetStyle() & WS_VISIBLE);
    EXPECT_GE(indicator.left, style.right);

    // Page Down: the next product of the category that the trading side knows.
    view.StepProduct(TRUE);
    EXPECT_EQ(view.m_nProductId, kSilver);
    EXPECT_EQ(view.GetKLineWnd()->m_nId, kSilver);
    EXPECT_EQ(view.GetTitleWnd()->m_nSelectedProduct, kSilver);
    ASSERT_TRUE(PumpUntil([&] { return view.GetKLineWnd()->HasBars(); }));
    render("view-silver-kline.png");
  }
  host.DestroyWindow();
  PumpMessages();
}

TEST_F(KLineViewBrokerTest, WheelDragDoubleClickAndMoveShowWiderBarsAndTheCursor) {
  PrepareGoldPage();
  CWnd host;
  ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 900, 560, nullptr, 0));
  {
    CKLineView view;
    ASSERT_TRUE(view.Create(nullptr, u"", 0x56010000, CRect(0, 0, 900, 560), &host, 100));
    view.SendMessage(0x401, 25, 0);
    view.SetProduct(kGold, TypeWordOf(kGold), 0, FALSE);
    CKLineWnd& w = *view.GetKLineWnd();
    ASSERT_TRUE(PumpUntil([&] { return w.HasBars(); }));
    CVirtualScreen& screen = *view.GetScreen();
    RECT r{};
    screen.GetChildRect(&r, &w);
    auto mouse = [&](UINT msg, int x, int y, WPARAM wParam = 0) {
      screen.SendMessage(msg, wParam, MAKELPARAM(WORD(x + r.left), WORD(y + r.top)));
    };
    mouse(WM_MOUSEMOVE, 300, 100);
    const int width = w.m_nBarWidth;
    for (int i = 0; i < 2; ++i) screen.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
    EXPECT_EQ(w.m_nBarWidth, width + 4);
    // Thirty bars into the past along the time strip.
    const std::uint32_t first = w.Bar(w.m_kline.windowStart).time;
    const int step = w.m_nBarWidth + w.m_nBarGap, y = w.m_nTimeStripTop + 5;
    mouse(WM_LBUTTONDOWN, 200, y, MK_LBUTTON);
    mouse(WM_MOUSEMOVE, 200 + 30 * step, y);
    mouse(WM_LBUTTONUP, 200 + 30 * step, y);
    PumpUntil([&] { return w.HasBars(); });
    EXPECT_LT(w.Bar(w.m_kline.windowStart).time, first);
    // A double click in the main pane, then onto a bar.
    const int bar = w.m_kline.windowStart + w.BarCount() / 2;
    const int bx = w.IndexToX(bar) + w.m_nBarWidth / 2;
    const int by = RoundNearIntK(float(w.AxisToY(w.Bar(bar).close, 0)));
    mouse(WM_MOUSEMOVE, bx - 20, by);
    mouse(WM_LBUTTONDOWN, bx - 20, by, MK_LBUTTON);
    mouse(WM_LBUTTONUP, bx - 20, by);
    mouse(WM_LBUTTONDBLCLK, bx - 20, by);
    mouse(WM_LBUTTONUP, bx - 20, by);
    ASSERT_TRUE(w.m_bCrossCursor);
    mouse(WM_MOUSEMOVE, bx, by);
    EXPECT_FALSE(w.m_cursorRows.empty());
    UpdateWindow(screen.m_hWnd);
    EXPECT_TRUE(RenderWindowToPng(&view, std::string(VRM2_TEST_OUTPUT_DIR) + "/kline/input-gold-cursor.png"));
  }
  host.DestroyWindow();
  PumpMessages();
}

}  // namespace
