// The intraday chart against the demo broker in process: gold's current day from the broker's
// uptrend answers through the real uptrend store, reloaded on the store's notices as the K-line
// view forwards them.
#include <gtest/gtest.h>

#include "FenShiTestKit.h"
#include "HandRows.h"
#include "core/DataChangeKind.h"
#include "demoserver/Broker.h"
#include "marketdata/BrokerTestSupport.h"
#include "marketdata/PriceHelpers.h"

#include <cmath>
#include <filesystem>

namespace {

class FenShiBrokerTest : public WithBroker<FenShiTest> {
 protected:
  void SetUp() override {
    WithBroker<FenShiTest>::SetUp();
    // The broker's clock and its server-time reports run the market side here.
    vclock::UseRealClock();
    SetMarketServerTime(0);
    UseShippedLook();
  }
  void Connect() {
    // Gold's symbol record as the trading login brings it: the quote store takes the pushed ask
    // and bid only for a product the trading store knows.
    trade.AddProduct("101", 2);
    ASSERT_TRUE(BindToBroker());
    ASSERT_TRUE(PumpUntil([] { return CData::GetInstance()->GetDict()->HasCode(0x313131); }));
  }
  // Forwards the uptrend store's kind-8 notices to the window, as the K-line view does, for as long
  // as the returned object lives (an answer may still come after the window has gone).
  [[nodiscard]] RecordingWindow::Handling Forward(CFenShiWnd& w) {
    CData::GetInstance()->GetUptrendData()->AddWnd(notices.hwnd);
    notices.onMessage = [&w, this](UINT message, WPARAM kind, LPARAM id) -> LRESULT {
      if (message == 0x401 && kind == kKindUptrendStored) {
        ++stored;
        w.UpdateData(int(id), FALSE);
      }
      return 0;
    };
    return {notices};
  }
  // The first minute of the broker's trading day (18:00 UTC) up to now, and the minute that runs.
  std::int64_t BegunMinutes() const {
    const std::int64_t now = clock.Now();
    const std::int64_t today = (now + 21600) / 86400 * 86400;
    return (now - (today - 21600)) / 60 + 1;
  }

  RecordingWindow notices;
  int stored = 0;
};

TEST_F(FenShiBrokerTest, GoldsCurrentDayLoadsAndReloadsOnTheStoresNotices) {
  Advance(30);  // 10:00:30: inside a minute
  Connect();
  CFenShiWnd w;
  Host(w, 900, 500);
  const auto forwarding = Forward(w);
  w.SetActive(TRUE);
  w.SetProduct(kGold, FALSE);
  ASSERT_TRUE(PumpUntil([&] { return w.LoadedDays() == 1; }));
  const UptrendDayResult& day = w.m_days->days[0];
  EXPECT_EQ(day.count, BegunMinutes() + 1);
  EXPECT_EQ(w.PointCount(), day.count);
  for (int i = 0; i < w.PointCount(); ++i) {
    ASSERT_GE(w.Point(i).price, day.low) << i;
    ASSERT_LE(w.Point(i).price, day.high) << i;
  }
  // The price pane holds the day, centred on the previous close.
  EXPECT_LE(w.m_panes[0]->minimum, w.m_days->minLow);
  EXPECT_GE(w.m_panes[0]->maximum, w.m_days->maxHigh);
  EXPECT_NEAR((w.m_panes[0]->minimum + w.m_panes[0]->maximum) / 2, w.PrevClose(), 1e-3);
  EXPECT_GT(w.m_dMinuteStep, 0);

  // Every notice reloads: a second day asked for comes in through the same path.
  const DWORD todayKey = day.dayKey;
  const int before = stored;
  w.SetDayCount(2);
  // The older day comes first; the chart shows both days once the day before has come as well.
  ASSERT_TRUE(PumpUntil(
      [&] { return stored >= before + 2 && w.LoadedDays() == 2 && w.m_days->days[1].dayKey == todayKey - 86400; }));
  EXPECT_EQ((std::vector<DWORD>{w.m_days->days[0].dayKey, w.m_days->days[1].dayKey}),
            (std::vector<DWORD>{todayKey, todayKey - 86400}));
  // A notice still on its way must not reach the window once its screen has gone with the host.
  notices.onMessage = nullptr;
  DestroyHost();
}

TEST_F(FenShiBrokerTest, PicturesOfGoldWithVolumeAndMacdInBothSkins) {
  UseTestServices();
  std::filesystem::create_directories(home.Path("DATA"));
  std::filesystem::copy_file(VRM2_PROGRAM_DIR "/DATA/Formular", home.Path("DATA/Formular"));
  ASSERT_TRUE(CData::GetInstance()->GetKLineData()->Load());
  Advance(30);
  Connect();
  CFenShiWnd w;
  Host(w, 1000, 620);
  const auto forwarding = Forward(w);
  w.SetPaneCount(3);
  for (int pane : {1, 2}) {
    w.m_nCurrentSubPane = pane;
    w.SetSubChartIndicator(pane == 1 ? u"VOL" : u"MACD");
  }
  ASSERT_EQ(SubNames(w), (std::vector<CString>{u"VOL", u"MACD"}));
  // The broker's own quote of gold, not the one the kit filed: the view watches its product and
  // the broker pushes the quote; the clock then stands, and the store holds the broker's prices
  // before the chart asks for its day, so the day ends where the quote is.
  CDataInterface::GetInstance()->ReplaceWatchCode(0, kGold, false);
  ASSERT_TRUE(WaitUntilFollowed(kGold));
  MarketItem quote;
  ASSERT_TRUE(PumpUntil([&] {
    Advance(1);
    return CData::GetInstance()->GetMarketData()->GetOneMarket(kGold, &quote, nullptr, false) &&
           quote.sellPrice > 2000.0f && quote.buyPrice > quote.sellPrice && quote.last != 2350.0f;
  })) << "the broker's quote did not come";
  ASSERT_TRUE(PumpUntil([&] {
    const demo::BrokerQuote broker = server->WithBroker([](demo::Broker& b) {
      demo::BrokerQuote q;
      if (const VRM2_DATA_SYMBOL* gold = b.Book().FindSymbolByName(u"XAUUSD")) b.Book().Quote(*gold, &q);
      return q;
    });
    return CData::GetInstance()->GetMarketData()->GetOneMarket(kGold, &quote, nullptr, false) &&
           std::abs(quote.buyPrice - broker.ask) < 0.005 && std::abs(quote.sellPrice - broker.bid) < 0.005;
  })) << "the store lags the broker";
  w.SetActive(TRUE);
  w.SetProduct(kGold, FALSE);
  ASSERT_TRUE(PumpUntil([&] { return w.LoadedDays() == 1; }));
  ASSERT_EQ(w.m_quote.last, quote.last);
  ASSERT_EQ(w.m_quote.buyPrice, quote.buyPrice);
  ASSERT_EQ(w.m_quote.sellPrice, quote.sellPrice);
  // The tags: the last price is where the path ends; the ask and bid are the broker's.
  EXPECT_EQ(w.Point(w.PointCount() - 1).price, quote.last);
  w.m_bShowAskLine = w.m_bShowBidLine = TRUE;
  {
    const std::vector<DrawTextCall> texts = PaintTexts(w);
    for (float price : {quote.last, quote.buyPrice, quote.sellPrice}) {
      CString text;
      FormatFloatOrDash(text, w.m_nDigits, price, false);
      EXPECT_NE(Find(texts, text.Str()), nullptr) << text.ToUtf8();
    }
  }
  const DWORD today = w.m_days->days[0].dayKey;
  for (int days : {1, 3}) {
    if (days == 3) {
      w.SetDayCount(3);
      ASSERT_TRUE(PumpUntil([&] { return w.LoadedDays() == 3 && w.m_days->days[2].dayKey == today - 2 * 86400; }));
    }
    for (int skin : {0, 1}) {
      UseChartSkin(skin);
      w.OnColoursChanged();
      w.ApplySkinToSplitters();
      const std::vector<DrawTextCall> drawn = PaintTexts(w);
      const COLORREF back = CConfig::GetInstance()->GetCurrentColourScheme().colours[0];
      EXPECT_EQ(LayerPixel(2, 2), back) << days << " " << skin;
      // Somewhere on the previous close's row its own grey shows; the price path in palette 81. By
      // hand: three panes share 602 rows (604 less two splitters) 3 : 0.8 : 0.8, the price pane 392
      // rows, its plot 13 .. 386; the scale is centred on the previous close, so the close's row is
      // the plot's middle, 199 (199.5). The path's rows from the scale the left axis prints.
      const int y0 = 199;
      const HandRows main = HandRowsFromLabels(
          drawn, [](const DrawTextCall& c) { return c.rect.right == 62 && (c.rect.top + c.rect.bottom) / 2 < 392; }, 13, 386);
      ASSERT_LT(main.lowest, main.highest) << "no price labels";
      EXPECT_NEAR((main.lowest + main.highest) / 2, w.PrevClose(), 0.006);
      bool closeRow = false, pricePath = false;
      for (int x = 66; x < 1000 - 68; ++x) closeRow = closeRow || LayerPixel(x, y0) == RGB(0x47, 0x47, 0x47);
      for (int i = 1; i < w.PointCount(); i += 7)
        pricePath = pricePath || LayerPixel(w.PointX(i), main.Row(w.Point(i).price)) == CColorManager::GetInstance()->GetColor(81);
      EXPECT_TRUE(closeRow) << days << " " << skin;
      EXPECT_TRUE(pricePath) << days << " " << skin;
      const std::string name = "fenshi-gold-" + std::to_string(days) + "day" + (skin ? "-white" : "-black") + ".png";
      EXPECT_TRUE(RenderWindowToPng(screen.get(), OutputPath(name))) << name;
    }
  }

  // The cross cursor over the price pane with its box and tags; MACD's second line hidden.
  w.SetDayCount(1);
  w.UpdateData(kGold, FALSE);
  ASSERT_EQ(w.LoadedDays(), 1);
  CKLineWnd::LoadResources();
  std::vector<TitleButton>& macd = w.m_panes[2]->titleButtons;
  ASSERT_GE(macd.size(), 3u);
  macd[2].lineShown = 0;
  const int i = w.PointCount() * 2 / 3;
  w.m_bMouseInside = TRUE;
  w.m_bCrossCursor = TRUE;
  w.OnMouseMove(w.PointX(i), w.ValueY(w.Point(i).price, 0) - 20);
  ASSERT_FALSE(w.m_infoRows.empty());
  for (int skin : {0, 1}) {
    UseChartSkin(skin);
    w.OnColoursChanged();
    Paint(&w);
    const std::string name = std::string("fenshi-gold-cursor") + (skin ? "-white" : "-black") + ".png";
    EXPECT_TRUE(RenderWindowToPng(screen.get(), OutputPath(name))) << name;
  }
  // A notice still on its way must not reach the window once its screen has gone with the host.
  notices.onMessage = nullptr;
  DestroyHost();
}

}  // namespace
