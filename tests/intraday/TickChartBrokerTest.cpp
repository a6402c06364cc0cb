// The tick chart against the demo broker in process: gold's ticks through the real tick store,
// followed as the broker's clock moves on and the store's notices arrive as the K-line view
// routes them, and paged back and forth.
#include <gtest/gtest.h>

#include "HandRows.h"
#include "TickChartTestKit.h"
#include "core/DataChangeKind.h"
#include "kline/KLineWnd.h"
#include "marketdata/BrokerTestSupport.h"
#include "marketdata/PriceHelpers.h"

namespace {

class TickChartBrokerTest : public WithBroker<TickChartTest> {
 protected:
  void Connect() {
    // Gold's symbol record as the trading login brings it (source "101", floating spread): the
    // quote store takes the pushed ask and bid only for a product the trading store knows.
    trade.AddProduct("101", 2);
    ASSERT_TRUE(BindToBroker());
    ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(0x313131); }));
  }
  // Forwards the tick store's notices (kinds 10 and 11) and live quotes (kind 1) to the window,
  // as the K-line view does, for as long as the returned object lives.
  [[nodiscard]] RecordingWindow::Handling Forward(CTickWnd& w) {
    for (CDataBase* store : {static_cast<CDataBase*>(CData::GetInstance()->GetDetailData()),
                             static_cast<CDataBase*>(CData::GetInstance()->GetMarketData())})
      store->AddWnd(notices.hwnd);
    notices.onMessage = [&w](UINT message, WPARAM kind, LPARAM id) -> LRESULT {
      if (message == 0x401 && (kind == 1 || kind == 10 || kind == 11)) w.UpdateData(int(id), FALSE);
      return 0;
    };
    return {notices};
  }
  RecordingWindow notices;
};

TEST_F(TickChartBrokerTest, GoldsTicksAreFollowedLiveAndPagedBackAndForth) {
  Connect();
  CTickWnd w;
  Host(w, 800, 500, false);
  const auto forwarding = Forward(w);
  CDataInterface::GetInstance()->ReplaceWatchCode(0, kGold, false);  // the view watches its product
  w.SetActive(TRUE);
  w.SetProduct(kGold, FALSE);
  ASSERT_TRUE(PumpUntil([&] { return w.HasTicks(); }));
  EXPECT_EQ(w.m_nAnchorKey, -1);
  EXPECT_EQ(w.KeyOf(w.Last()), w.m_ticks.lastIndex);
  const int newest = w.KeyOf(w.Last());
  // New ticks, once the broker has the subscription: the window moves on with them.
  ASSERT_TRUE(WaitUntilFollowed(kGold));
  Advance(5);
  ASSERT_TRUE(PumpUntil([&] { return w.HasTicks() && w.KeyOf(w.Last()) > newest; }));
  EXPECT_EQ(w.m_nAnchorKey, -1);
  EXPECT_EQ(w.KeyOf(w.Last()), w.m_ticks.lastIndex);
  // A page back anchors the window; a page forward from there follows the newest tick again.
  const int last = w.KeyOf(w.Last());
  w.ScrollPageLeft();
  ASSERT_TRUE(w.HasTicks());
  EXPECT_NE(w.m_nAnchorKey, -1);
  EXPECT_LT(w.KeyOf(w.Last()), last);
  w.ScrollPageRight();
  EXPECT_EQ(w.m_nAnchorKey, -1);
  EXPECT_EQ(w.KeyOf(w.Last()), w.m_ticks.lastIndex);
  notices.onMessage = nullptr;  // nothing reaches the window once its screen has gone
  DestroyHost();
}

// Following the newest tick, the ask and bid lines and their tags show at the broker's prices.
TEST_F(TickChartBrokerTest, TheAskAndBidLinesShowAtTheBrokersPrices) {
  Connect();
  UseShippedLook();
  CTickWnd w;
  Host(w, 600, 400, false);
  const auto forwarding = Forward(w);
  CDataInterface::GetInstance()->ReplaceWatchCode(0, kGold, false);
  w.SetActive(TRUE);
  w.SetProduct(kGold, FALSE);
  ASSERT_TRUE(PumpUntil([&] { return w.HasTicks(); }));
  ASSERT_TRUE(WaitUntilFollowed(kGold));
  Advance(5);
  ASSERT_TRUE(PumpUntil([&] { return w.m_quote.valid && w.m_quote.buyPrice > w.m_quote.sellPrice; }));
  const float ask = w.m_quote.buyPrice, bid = w.m_quote.sellPrice;
  EXPECT_GT(bid, 2000.0f);
  EXPECT_LT(ask - bid, 1.0f);  // the broker's spread, a few tenths of a dollar
  ASSERT_EQ(w.m_nAnchorKey, -1);
  // Both prices inside the plot, so both lines are drawn.
  w.m_fLow = std::min(w.m_fLow, bid) - 2, w.m_fHigh = std::max(w.m_fHigh, ask) + 2;
  w.m_bShowAskLine = w.m_bShowBidLine = TRUE;
  const std::vector<DrawTextCall> texts = PaintTexts(w);
  const COLORREF dots = CColorManager::GetInstance()->GetColor(67);
  const int left = w.GetTickLeftAxisWidth(), right = w.GetPlotRight();
  // The rows by hand: two panes in 384 rows (less a splitter and the 15-row strip), the price pane
  // 3 parts of 3.8: 302 rows, its plot 13 .. 296; the scale as the right axis prints it.
  const HandRows main = HandRowsFromLabels(
      texts, [](const DrawTextCall& c) { return c.rect.left == 600 - 62 && (c.format & DT_NOCLIP) && (c.rect.top + c.rect.bottom) / 2 < 302; },
      13, 296);
  ASSERT_LT(main.lowest, main.highest) << "no price labels";
  for (float price : {ask, bid}) {
    const int y = main.Row(price);
    EXPECT_TRUE(AnyPixel(RECT{left, y, right, y + 1}, dots)) << price;
    CString text;
    FormatFloatOrDash(text, 2, price, false);
    EXPECT_NE(Find(texts, text.Str()), nullptr) << price;
  }
  EXPECT_TRUE(RenderWindowToPng(screen.get(), OutputPath("tick-gold-ask-bid.png")));
  notices.onMessage = nullptr;  // nothing reaches the window once its screen has gone
  DestroyHost();
}

TEST_F(TickChartBrokerTest, GoldsTickChartWithVolumeMacdAndTheCursorInBothSkins) {
  std::filesystem::create_directories(home.Path("DATA"));
  std::filesystem::copy_file(VRM2_PROGRAM_DIR "/DATA/Formular", home.Path("DATA/Formular"));
  ASSERT_TRUE(CData::GetInstance()->GetKLineData()->Load());
  Connect();
  UseShippedLook();
  CKLineWnd::LoadResources();
  CTickWnd w;
  // 400 ticks at 2 pixels with 20 blank ticks: 66 + 2 * 420 pixels wide.
  Host(w, 66 + 2 * 420, 600, false);
  const auto forwarding = Forward(w);
  w.m_dTickStep = 2.0;
  w.SetPaneCount(3);
  w.m_nCurrentSubPane = 1;
  w.SetSubChartIndicator(u"VOL");
  w.m_nCurrentSubPane = 2;
  w.SetSubChartIndicator(u"MACD");
  CDataInterface::GetInstance()->ReplaceWatchCode(0, kGold, false);
  w.SetActive(TRUE);
  w.SetProduct(kGold, FALSE);
  for (int i = 0; i < 120 && w.VisibleCount() < 400; ++i) {
    Advance(10);
    PumpUntil([&] { return w.VisibleCount() >= 400; }, 200);
  }
  ASSERT_EQ(w.VisibleCount(), 400);
  ASSERT_EQ(w.m_subSets[0]->name, CString(u"VOL"));
  ASSERT_EQ(w.m_subSets[1]->name, CString(u"MACD"));
  const int i = w.First() + 260;
  w.m_bMouseInside = TRUE;
  w.m_bCrossCursor = TRUE;
  w.OnMouseMove(w.PointX(i), w.ValueY(w.Tick(i).price, 0) - 15);
  ASSERT_FALSE(w.m_infoRows.empty());
  for (int skin : {0, 1}) {
    UseChartSkin(skin);
    w.OnColoursChanged();
    w.ApplySkinToSplitters();
    const std::vector<DrawTextCall> drawn = PaintTexts(w);
    screen->InvalidateChild(2, &w, nullptr);
    UpdateWindow(screen->m_hWnd);
    EXPECT_EQ(LayerPixel(2, 20), CConfig::GetInstance()->GetCurrentColourScheme().colours[0]) << skin;
    // The rows by hand: three panes in 584 rows, the price pane 379 of them, its plot 13 .. 373;
    // the scale as the right axis prints it.
    const HandRows main = HandRowsFromLabels(
        drawn, [](const DrawTextCall& c) { return c.rect.left == 66 + 2 * 420 - 62 && (c.format & DT_NOCLIP) && (c.rect.top + c.rect.bottom) / 2 < 379; },
        13, 373);
    ASSERT_LT(main.lowest, main.highest) << "no price labels";
    bool path = false;
    for (int k = w.First(); k <= w.Last(); k += 5)
      path = path || LayerPixel(w.PointX(k), main.Row(w.Tick(k).price)) == CColorManager::GetInstance()->GetColor(81);
    EXPECT_TRUE(path) << skin;
    const std::string name = std::string("tick-gold-vol-macd-cursor") + (skin ? "-white" : "-black") + ".png";
    EXPECT_TRUE(RenderWindowToPng(screen.get(), OutputPath(name))) << name;
  }
  notices.onMessage = nullptr;  // nothing reaches the window once its screen has gone
  DestroyHost();
}

}  // namespace
