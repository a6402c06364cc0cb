// The four-chart page (the daily K-line in four panes, the weekly K-line, the tick chart, the
// intraday chart) and the default page's chart in four panes, each at the size a 1024 x 640 and a
// 1600 x 1000 screen give it, in the three languages, painted as the screen paints them: every
// text a chart draws is whole, lies inside its pane or its time strip and clear of every other
// text and of the price line; the price line and the last price are drawn.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "FenShiTestKit.h"
#include "chartbase/ChartShared.h"
#include "chartview/KLineView.h"
#include "formula/FormulaSet.h"
#include "intraday/TickWnd.h"
#include "kline/KLineWnd.h"
#include "marketdata/Data.h"
#include "platform/win/qt/TextLayout.h"
#include "shell/view/BusinessLayout.h"

namespace {

// A gold product of the page's own: the fixture's gold holds a quote without ask and bid.
constexpr int kPageGold = 0x323031;

// The prices the store holds, by hand: the daily series' highest high and lowest low, and the
// quote.
constexpr float kDailyHigh = 2412.34f, kDailyLow = 2288.80f;
constexpr float kLast = 2350.25f, kAsk = 2350.37f, kBid = 2350.13f, kPrevClose = 2350.00f;
constexpr std::u16string_view kLastText = u"2350.25", kHighText = u"2412.34", kLowText = u"2288.80";

// One text as a chart drew it, in the chart window's coordinates.
struct DrawnText {
  std::u16string text;
  // The text's box: its width, and the rows of its glyphs' bodies, from the top of the font's
  // capitals to its baseline (the leading over them and the descent under them lie between lines
  // of text and are shared with what is next).
  RECT cell{};
  RECT clip{};     // the rectangle it was drawn into (the whole window for an unclipped text)
  COLORREF colour = 0;
  RECT Visible() const {
    RECT r;
    return IntersectRect(&r, &cell, &clip) ? r : RECT{};
  }
};

// A part of a chart window that texts may be drawn in: a shown pane or the time strip.
struct ChartRegion {
  std::string name;
  RECT rect{};
};

std::string Utf8(const std::u16string& s) { return CString(s).ToUtf8(); }

std::string Describe(const DrawnText& t) {
  const RECT r = t.Visible();
  return "'" + Utf8(t.text) + "' at " + std::to_string(r.left) + "," + std::to_string(r.top) + ".." +
         std::to_string(r.right) + "," + std::to_string(r.bottom);
}

bool Overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;
}

// A chart window's panes that have rows and its time strip (when its top lies in the window),
// from the window's own layout, within the window. A pane's labels may reach the row under its
// foot (the bar over the next pane, or the strip's border); the strip's labels lie in its 15 rows.
template <class W>
std::vector<ChartRegion> RegionsOf(const W& w) {
  constexpr int kStripRows = 15;
  std::vector<ChartRegion> out;
  for (int pane = 0; pane < W::kPaneCount; ++pane) {
    const KLinePane& p = *w.m_panes[std::size_t(pane)];
    if (!p.shown || p.height <= 0) continue;
    const int top = w.GetPaneTop(pane);
    out.push_back({"pane " + std::to_string(pane), RECT{0, top, w.m_nWidth, std::min(top + p.height + 1, w.m_nHeight)}});
  }
  const int t = w.m_nTimeStripTop;
  if (t >= 0 && t < w.m_nHeight) out.push_back({"time strip", RECT{0, t, w.m_nWidth, std::min(t + kStripRows, w.m_nHeight)}});
  return out;
}

class FourChartPageTest : public FenShiTest {
 protected:
  void SetUp() override {
    FenShiTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(UseShippedLook());
    UseChartSkin(0);
    ResetKLineWndShared();
    CTickWnd::ResetSnapshot();
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("UserData/alice");
    // The program's own formula set: the titles read as the program's do.
    CFormulaRegistry& registry = CData::GetInstance()->GetKLineData()->GetFormulaRegistry();
    SerializeFormularSet(true, registry, CString(u"/nonexistent/formular.dat"),
                         CString::FromUtf8(VRM2_PROGRAM_DIR "/DATA/Formular"));
    ASSERT_GT(registry.GetFormulaCount(), 0);
    trade.Know(kPageGold, true, u"XAUUSD", 2);
    File({Record(kPageGold, u"XAUUSD", 1, 3, 8, u"黄金", u"黃金", u"Gold")});
    CodeRecord session{};
    session.codeId = kPageGold, session.dayStartMinutes = 18 * 60;
    CData::GetInstance()->SaveCodeRecord(&session);
    // 20:00 of the trading day: twenty hours of minutes behind.
    At(kDayStart + 20 * 3600 + 30);
    // The weekly chart builds its bars from these days.
    FillDays();
    std::vector<UptrendPacketPoint> points;
    for (int m = 1; m <= 20 * 60; ++m) points.push_back(Minute(kDay, m, 2350.0f + float((m * 13) % 21 - 10) * 0.5f, 3));
    ASSERT_NO_FATAL_FAILURE(SaveDay(kDay, kPrevClose, points, 0, 0, kPageGold));
    ASSERT_NO_FATAL_FAILURE(SaveTicks(kPageGold, Ticks(1, 300, {2349.5f, 2350.0f, 2350.5f, 2351.0f})));
    ASSERT_NO_FATAL_FAILURE(SaveQuote(kPageGold, kPrevClose, kLast, kAsk, kBid));
    // The ask and bid lines with their tags, as the tool strip's switches show them at first.
    keptLines = {g_bKLineShowBidLine, g_bKLineShowAskLine};
    g_bKLineShowBidLine = g_bKLineShowAskLine = TRUE;
  }
  void TearDown() override {
    std::tie(g_bKLineShowBidLine, g_bKLineShowAskLine) = keptLines;
    SetDrawTextHook(nullptr);
    SetTextRunHook(nullptr);
    layout.reset();
    if (pageHost.m_hWnd) pageHost.DestroyWindow();
    PumpMessages();
    ResetKLineWndShared();
    CTickWnd::ResetSnapshot();
    FenShiTest::TearDown();
  }

  // 200 daily bars ending the day before the running one, between 2340 and 2360 but for the
  // highest high 8 bars and the lowest low 16 bars from the newest; the newest closes at the last
  // price.
  static void FillDays() {
    constexpr int kCount = 200;
    std::vector<KLinePacketBar> bars(kCount);
    for (int i = 0; i < kCount; ++i) {
      const float base = 2350.0f + float((i * 7) % 11 - 5);
      const float open = i % 2 ? base + 1 : base - 1, close = i % 2 ? base - 1 : base + 1;
      KLinePacketBar& b = bars[std::size_t(i)];
      b.time = kDay - DWORD(kCount - i) * 86400;
      b.open = open, b.close = close;
      b.high = std::max(open, close) + 2, b.low = std::min(open, close) - 2;
      b.volume = 100 + float(i % 9) * 10, b.amount = b.volume * close;
    }
    bars[kCount - 8].high = kDailyHigh;
    bars[kCount - 16].low = kDailyLow;
    bars.back().close = kLast;
    const KLinePacket packet{kPageGold, klineperiod::kDay, 0, DWORD(bars.size()), bars.data()};
    CData::GetInstance()->GetKLineData()->SaveKLine(kPageGold, klineperiod::kDay, &packet);
  }

  // The page in a host of `width` x `height`, as the main view builds it from a chart of gold:
  // the daily chart top left (in four panes), the weekly chart beside it, the tick chart and the
  // intraday chart under them; or (`fourPage` false) the one chart alone in four panes.
  std::vector<CKLineView*> BuildPage(int width, int height, bool fourPage) {
    ResetKLineWndShared();
    pageHost.CreateEx(0, nullptr, u"page", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height, nullptr, 0);
    layout = std::make_unique<CBusinessLayout>();
    layout->m_pHost = &pageHost;
    layout->m_nPageProduct = kPageGold;
    CKLineView* first = layout->CreateKLinePage(0, TRUE, kPageGold, 1);
    first->GetKLineWnd()->SetPaneCount(4);
    layout->m_pFirstWnd = first;
    layout->m_pRoot = first;
    if (fourPage) layout->BuildFourChartPage();
    layout->m_pRoot->Activate();
    layout->RecalcLayout(nullptr);
    std::vector<CKLineView*> charts;
    for (auto& [id, wnd] : layout->m_registry)
      if (auto* chart = dynamic_cast<CKLineView*>(wnd)) charts.push_back(chart);
    for (CKLineView* chart : charts) {
      if (CKLineWnd* k = chart->GetKLineWnd()) k->UpdateData(-1, FALSE);
      if (CFenShiWnd* f = chart->GetFenShiWnd()) f->UpdateData(kPageGold, FALSE);
      if (CTickWnd* t = chart->GetTickWnd()) t->UpdateData(kPageGold, FALSE);
    }
    PumpMessages();
    return charts;
  }

  // Every text the chart window of `view` draws when its screen paints all its layers, with
  // where each went; the picture of the screen after it.
  std::vector<DrawnText> PaintedTexts(CKLineView& view, CVirtualWnd& chart, QImage* picture) {
    std::vector<DrawnText> texts;
    CVirtualScreen& screen = *view.GetScreen();
    RECT node{};
    screen.GetNodeRect(&node, screen.FindNode(&chart));
    std::optional<DrawTextCall> call;
    SetDrawTextHook([&](HDC, const DrawTextCall& c) { call = c; });
    SetTextRunHook([&](HDC h, const TextRun& run) {
      const std::optional<DrawTextCall> from = call;
      call.reset();
      POINT origin{};
      ::GetViewportOrgEx(h, &origin);
      if (origin.x != node.left || origin.y != node.top) return;  // another window of the screen
      SIZE size{};
      ::GetTextExtentPoint32W(h, run.text.c_str(), int(run.text.size()), &size);
      TEXTMETRICW tm{};
      ::GetTextMetricsW(h, &tm);
      DrawnText t;
      t.text = run.text;
      t.cell = RECT{run.x, run.y + tm.tmInternalLeading, run.x + size.cx, run.y + tm.tmAscent + 1};
      t.clip = from && !(from->format & DT_NOCLIP) ? from->rect : RECT{-100000, -100000, 100000, 100000};
      t.colour = from ? from->textColor : CLR_INVALID;
      texts.push_back(t);
    });
    for (int layer : {0, 1, 2}) screen.InvalidateChild(layer, &chart, nullptr);
    UpdateWindow(screen.m_hWnd);
    SetDrawTextHook(nullptr);
    SetTextRunHook(nullptr);
    const QImage whole = RenderWindow(screen.m_hWnd);
    *picture = whole.copy(node.left, node.top, node.right - node.left, node.bottom - node.top);
    return texts;
  }

  // A chart window as its screen painted it: its texts, its parts, its picture, its rectangle and
  // its price pane's.
  struct ChartPaint {
    std::vector<DrawnText> texts;
    std::vector<ChartRegion> regions;
    QImage picture;
    RECT window{}, pricePane{};
  };
  template <class W>
  ChartPaint PaintChart(CKLineView& view, W& w) {
    ChartPaint paint;
    paint.texts = PaintedTexts(view, w, &paint.picture);
    paint.regions = RegionsOf(w);
    paint.window = RECT{0, 0, w.m_nWidth, w.m_nHeight};
    paint.pricePane = RECT{0, w.GetPaneTop(0), w.m_nWidth, w.GetPaneTop(0) + w.m_panes[0]->height};
    return paint;
  }

  // What is wrong with the texts of a chart window: a text cut by the box it was drawn into, one
  // outside the window or outside every part that may hold it, one over another, parts over each
  // other; and price pixels (colours `price`) under a text.
  static std::vector<std::string> Faults(const std::vector<DrawnText>& texts, const std::vector<ChartRegion>& regions,
                                         const RECT& window, const QImage& picture, const std::vector<COLORREF>& price) {
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < regions.size(); ++i) {
      if (!Inside(regions[i].rect, window)) faults.push_back(regions[i].name + " leaves the window");
      for (std::size_t j = i + 1; j < regions.size(); ++j)
        if (Overlap(regions[i].rect, regions[j].rect)) faults.push_back(regions[i].name + " over " + regions[j].name);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const DrawnText& t = texts[i];
      const RECT v = t.Visible();
      if (t.cell.left < t.clip.left || t.cell.right > t.clip.right) faults.push_back(Describe(t) + " is cut");
      if (!Inside(v, window)) faults.push_back(Describe(t) + " leaves the window");
      else if (std::none_of(regions.begin(), regions.end(), [&](const ChartRegion& r) { return Inside(v, r.rect); }))
        faults.push_back(Describe(t) + " leaves its pane");
      for (std::size_t j = i + 1; j < texts.size(); ++j)
        if (Overlap(v, texts[j].Visible())) faults.push_back(Describe(t) + " over " + Describe(texts[j]));
      // The text's own strokes: the pixels of its colour within it; a price drawn there shows
      // through between them.
      const RECT ink = InkOf(picture, v, t.colour);
      if (ink.right <= ink.left) continue;
      if (std::any_of(price.begin(), price.end(), [&](COLORREF c) { return c != t.colour && Count(picture, ink, c) > 0; }))
        faults.push_back(Describe(t) + " lies over the price line");
    }
    return faults;
  }
  static QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }
  // How many pixels of `r` have colour `c`.
  static int Count(const QImage& image, const RECT& r, COLORREF c) {
    int n = 0;
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, image.height()); ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, image.width()); ++x)
        n += (image.pixel(x, y) & 0xFFFFFF) == (Rgb(c) & 0xFFFFFF);
    return n;
  }
  // The box of the pixels of colour `c` within `r`; empty when none.
  static RECT InkOf(const QImage& image, const RECT& r, COLORREF c) {
    RECT ink{100000, 100000, -100000, -100000};
    if (c == CLR_INVALID) return RECT{};
    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, image.height()); ++y)
      for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, image.width()); ++x)
        if ((image.pixel(x, y) & 0xFFFFFF) == (Rgb(c) & 0xFFFFFF))
          ink = RECT{std::min<int>(ink.left, x), std::min<int>(ink.top, y), std::max<int>(ink.right, x + 1),
                     std::max<int>(ink.bottom, y + 1)};
    return ink.right > ink.left ? ink : RECT{};
  }

  CWnd pageHost;
  std::unique_ptr<CBusinessLayout> layout;
  std::pair<BOOL, BOOL> keptLines;
};

TEST_F(FourChartPageTest, EveryTextIsWholeInItsPaneAndClearOfTheRestAndThePriceShows) {
  const struct Size {
    const char* screen;
    const char* tag;  // of its pictures
    int width, height;  // the page's chart part on that screen, as the program lays it out
    bool fourPage;
    int viewWidth, viewHeight;  // each chart's window there
  } sizes[] = {
      {"1024x640 four-chart page", "1024x640-page", 1020, 142, true, 507, 68},
      {"1600x1000 four-chart page", "1600x1000-page", 1596, 452, true, 795, 223},
      {"1024x640 default page", "1024x640-default", 320, 328, false, 314, 322},
      {"1600x1000 default page", "1600x1000-default", 896, 688, false, 890, 682},
  };
  for (int language : {1, 0, 2}) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(language));
    for (const Size& size : sizes) {
      const std::vector<CKLineView*> charts = BuildPage(size.width, size.height, size.fourPage);
      ASSERT_EQ(charts.size(), size.fourPage ? 4u : 1u) << size.screen;
      const std::string at = std::string(size.screen) + ", language " + std::to_string(language);
      for (CKLineView* view : charts) {
        RECT client{};
        view->GetClientRect(&client);
        EXPECT_EQ(client.right, size.viewWidth) << at;
        EXPECT_EQ(client.bottom, size.viewHeight) << at;
        ChartPaint paint;
        std::string chart;
        std::vector<COLORREF> price;  // the price line's colours
        bool extremes = false;        // the highest and lowest prices labelled
        if (view->GetDisplayMode() == CKLineView::kModeKLine) {
          CKLineWnd& w = *view->GetKLineWnd();
          chart = w.m_nPeriod == klineperiod::kWeek ? "weekly K-line" : "daily K-line";
          paint = PaintChart(*view, w);
          price = {CColorManager::GetInstance()->GetRiseColor(FALSE), CColorManager::GetInstance()->GetFallColor(FALSE)};
          extremes = !w.IsPaneCrowded(0);
        } else if (view->GetDisplayMode() == CKLineView::kModeIntraday) {
          chart = "intraday";
          paint = PaintChart(*view, *view->GetFenShiWnd());
          price = {CColorManager::GetInstance()->GetColor(81)};
        } else {
          chart = "tick";
          paint = PaintChart(*view, *view->GetTickWnd());
          price = {CColorManager::GetInstance()->GetColor(81)};
        }
        const std::string where = at + ", " + chart + " (" + std::to_string(paint.window.right) + "x" +
                                  std::to_string(paint.window.bottom) + ")";
        for (const std::string& fault : Faults(paint.texts, paint.regions, paint.window, paint.picture, price))
          ADD_FAILURE() << where << ": " << fault;
        // By hand: the last price is the quote's 2350.25; the daily bars' highest high 2412.34 and
        // lowest low 2288.80 (the weekly bars hold the same days), labelled where the price pane has
        // its least height.
        std::vector<std::u16string_view> onPricePane = {kLastText};
        if (extremes) onPricePane.insert(onPricePane.end(), {kHighText, kLowText});
        for (std::u16string_view text : onPricePane) {
          const auto found = std::find_if(paint.texts.begin(), paint.texts.end(),
                                          [&](const DrawnText& t) { return t.text == text; });
          if (found == paint.texts.end()) ADD_FAILURE() << where << ": no " << Utf8(std::u16string(text));
          else EXPECT_TRUE(Inside(found->Visible(), paint.pricePane)) << where << ": " << Describe(*found) << " off the price pane";
        }
        // The price line and the dotted line of the last price on the price pane.
        int drawn = 0;
        for (COLORREF c : price) drawn += Count(paint.picture, paint.pricePane, c);
        EXPECT_GT(drawn, 0) << where << ": no price line";
        EXPECT_GT(Count(paint.picture, paint.pricePane, CColorManager::GetInstance()->GetColor(67)), 0)
            << where << ": no line of the last price";
      }
      const std::string picture = OutputPath(std::string("four-charts-") + size.tag + "-lang" + std::to_string(language) + ".png");
      EXPECT_TRUE(RenderWindow(pageHost.m_hWnd).save(QString::fromStdString(picture)));
      layout.reset();
      pageHost.DestroyWindow();
      PumpMessages();
    }
  }
}

}  // namespace
