// The K-line chart's price tags in the running program: the last-price, ask and bid tags on the
// value axis print the quote store's last, ask and bid of the chart's product, which are the
// broker's own prices, before and after a step of the broker's clock.
#include <functional>
#include <string>
#include <vector>

#include "BoardE2eKit.h"
#include "ChartE2eKit.h"
#include "E2eHarness.h"
#include "chartview/KLineView.h"
#include "core/Config.h"
#include "demoserver/Broker.h"
#include "kline/KLineWnd.h"
#include "marketdata/Data.h"
#include "marketdata/MarketData.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/GdiObjectData.h"
#include "shell/TradeSymbolMapping.h"
#include "shell/view/BusinessWnd.h"
#include "shell/view/MainView.h"

namespace e2e {
namespace {

std::string KLineTagsPrice(double value, int digits) {
  CString text;
  text.Format(u"%.*f", digits, value);
  return text.ToUtf8();
}

struct Tags {
  std::string last, ask, bid;
};

// The texts drawn inside the three tags' places while the chart is rendered; `all` takes every
// text drawn.
Tags DrawnTags(TerminalRun& t, CKLineView* chart, const std::string& png, std::vector<DrawTextCall>* all = nullptr) {
  CKLineWnd* w = chart->GetKLineWnd();
  std::vector<RECT> rects;
  w->CollectPriceLineRects(rects);
  std::vector<DrawTextCall> texts;
  SetDrawTextHook([&](HDC, const DrawTextCall& c) { texts.push_back(c); });
  // Every layer of the chart drawn again, not taken from what was drawn before.
  chart->GetScreen()->InvalidateChild(0, w, nullptr);
  t.RenderPng(chart, png);
  SetDrawTextHook(nullptr);
  // The rows first (one per line), then the last, ask and bid tags, then the value labels the
  // last price's tag leaves out.
  Tags out;
  if (rects.size() != 7) return out;
  auto textIn = [&](const RECT& tag) {
    std::u16string found;
    for (const DrawTextCall& c : texts) {
      const POINT centre{(c.rect.left + c.rect.right) / 2, (c.rect.top + c.rect.bottom) / 2};
      if (::PtInRect(&tag, centre)) found = c.text;
    }
    return CString(found).ToUtf8();
  };
  if (all) *all = texts;
  out.last = textIn(rects[3]);
  out.ask = textIn(rects[4]);
  out.bid = textIn(rects[5]);
  return out;
}

}  // namespace

class KLineTagsE2e : public E2eTest {
 protected:
  // The ask tag stands above its line and the bid tag below, and a tag beyond the main pane is not
  // drawn: the walk starts at a Wednesday noon, where gold and NAS100 stand inside their charts'
  // ranges (at other times the walk's new high or low put a tag off the pane, NAS100's bid tag on
  // Monday mornings).
  KLineTagsE2e() { brokerOptions.start = 1797422400; }  // 2026-12-16 12:00 UTC

  demo::BrokerQuote BrokerGold() { return BrokerQuoteOf(u"XAUUSD"); }
  // Logs in as 80001 and shows `symbol` in the default page's chart, waiting for its bars; the
  // chart with its ask and bid lines on and `code` set, or null with the failure recorded.
  CKLineView* ShowOnDefaultChart(const char* symbol, int* code) {
    StartTerminal();
    if (!LogIn(u"80001", u"demo123")) return ADD_FAILURE() << "the main frame did not show", nullptr;
    TerminalRun& t = Terminal();
    CMainView* view = t.Frame()->GetMainView();
    CKLineView* chart = view ? DefaultPageChart(view) : nullptr;
    if (!chart) return ADD_FAILURE() << "the default page has no chart", nullptr;
    if (!t.RunUntil([&] { return TradeSymbolToCodeId(symbol, *code) && *code != 0; }))
      return ADD_FAILURE() << "no " << symbol << " code", nullptr;
    // The pick goes to the board as well, which selects the product's row; until the board has
    // the tab that holds it, the row is not found, and the board's next rebuild (the trade
    // session's lists after the login) shows its own selection, gold, in the linked charts
    // again. A user picks from a board that shows its rows; the scenario picks again until the
    // board holds its pick.
    CReportView* board = DefaultPageBoard(t.Frame());
    if (!board) return ADD_FAILURE() << "the page has no quote board", nullptr;
    if (!RunAdvancing(t, Broker(), [&] {
          if (board->GetSelectedProduct() != *code) view->ShowCode(*code, 0);
          // More than the live bar: on a loaded machine the chart's history came after the
          // store's first quote, and a chart of one bar has a range of a cent, its tags off it.
          return board->GetSelectedProduct() == *code && chart->GetProductId() == *code &&
                 chart->GetKLineWnd()->BarCount() > 1;
        }))
      return ADD_FAILURE() << "the chart did not show " << symbol << " (the chart shows " << chart->GetProductId()
                           << ", the board " << board->GetSelectedProduct() << ")",
             nullptr;
    CKLineWnd* w = chart->GetKLineWnd();
    w->m_bShowAskLine = w->m_bShowBidLine = TRUE;
    return chart;
  }
  demo::BrokerQuote BrokerQuoteOf(const char16_t* name) {
    return Broker().Server().WithBroker([name](demo::Broker& b) {
      demo::BrokerQuote q;
      if (const VRM2_DATA_SYMBOL* symbol = b.Book().FindSymbolByName(name)) b.Book().Quote(*symbol, &q);
      return q;
    });
  }
};

TEST_F(KLineTagsE2e, TheTagsPrintTheStoresAndTheBrokersPrices) {
  int gold = 0;
  CKLineView* chart = ShowOnDefaultChart("XAUUSD", &gold);
  ASSERT_NE(chart, nullptr);
  TerminalRun& t = Terminal();
  CKLineWnd* w = chart->GetKLineWnd();

  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step == 0 ? "before the step" : "after the step");
    if (step == 1) Broker().Advance(5);
    // The clock stands: wait until the store holds the broker's ask and bid and the chart holds
    // the store's quote.
    MarketItem store;
    ASSERT_TRUE(t.RunUntil([&] {
      Broker().TickAgain();
      const demo::BrokerQuote broker = BrokerGold();
      if (!CData::GetInstance()->GetMarketData()->GetOneMarket(gold, &store, nullptr, false)) return false;
      return KLineTagsPrice(store.buyPrice, w->m_nDigits) == KLineTagsPrice(broker.ask, w->m_nDigits) &&
             KLineTagsPrice(store.sellPrice, w->m_nDigits) == KLineTagsPrice(broker.bid, w->m_nDigits) &&
             w->m_quote.last == store.last && w->m_quote.buyPrice == store.buyPrice &&
             w->m_quote.sellPrice == store.sellPrice;
    })) << "the store or the chart lags the broker";
    const Tags tags = DrawnTags(t, chart, "e2e-kline-tags-" + std::to_string(step) + ".png");
    EXPECT_EQ(tags.last, KLineTagsPrice(store.last, w->m_nDigits)) << "the last-price tag";
    EXPECT_EQ(tags.ask, KLineTagsPrice(store.buyPrice, w->m_nDigits)) << "the ask tag";
    EXPECT_EQ(tags.bid, KLineTagsPrice(store.sellPrice, w->m_nDigits)) << "the bid tag";
    const demo::BrokerQuote broker = BrokerGold();
    EXPECT_EQ(tags.ask, KLineTagsPrice(broker.ask, w->m_nDigits));
    EXPECT_EQ(tags.bid, KLineTagsPrice(broker.bid, w->m_nDigits));
  }
}

// The catalogue's widest price (five figures and two decimals) shows whole: the value axis widens
// for it, every label on it ends inside the window and the tags print all eight characters.
TEST_F(KLineTagsE2e, AnEightCharacterPriceShowsWholeOnTheValueAxis) {
  int index = 0;
  CKLineView* chart = ShowOnDefaultChart("NAS100", &index);
  ASSERT_NE(chart, nullptr);
  TerminalRun& t = Terminal();
  CKLineWnd* w = chart->GetKLineWnd();
  MarketItem store;
  ASSERT_TRUE(t.RunUntil([&] {
    const demo::BrokerQuote broker = BrokerQuoteOf(u"NAS100");
    if (!CData::GetInstance()->GetMarketData()->GetOneMarket(index, &store, nullptr, false)) return false;
    return KLineTagsPrice(store.buyPrice, w->m_nDigits) == KLineTagsPrice(broker.ask, w->m_nDigits) &&
           w->m_quote.last == store.last && w->m_quote.buyPrice == store.buyPrice;
  })) << "the store or the chart lags the broker";
  ASSERT_EQ(w->m_nDigits, 2);
  std::vector<DrawTextCall> texts;
  const Tags tags = DrawnTags(t, chart, "e2e-kline-nas100.png", &texts);
  EXPECT_EQ(tags.last.size(), 8u) << tags.last;
  EXPECT_EQ(tags.last, KLineTagsPrice(store.last, 2)) << "the last-price tag";
  EXPECT_EQ(tags.ask, KLineTagsPrice(store.buyPrice, 2)) << "the ask tag";
  EXPECT_EQ(tags.bid, KLineTagsPrice(store.sellPrice, 2)) << "the bid tag";
  EXPECT_LT(w->GetKLineValueAxisLeft(), w->m_nWidth - CKLineWnd::kAxisWidth) << "the axis did not widen";
  const LOGFONTW axisFont = CConfig::GetInstance()->GetFont(1);
  int labels = 0;
  for (const DrawTextCall& c : texts) {
    // The axis labels and tags: the chart's axis font, right of the plot, beside the main pane.
    if (vgdi::FontKeyOf(c.font) != vgdi::FontKeyOf(axisFont) || c.rect.left < w->GetKLineValueAxisLeft() ||
        c.rect.left >= w->m_nWidth || c.rect.top < w->GetPaneTop(0) || c.rect.bottom > w->m_nTimeStripTop)
      continue;
    CFont font;
    font.CreateFontIndirect(&c.font);
    CDC measure;
    measure.CreateCompatibleDC(nullptr);
    CFont* old = measure.SelectObject(&font);
    const int width = int(measure.GetTextExtent(CString(c.text)).cx);
    measure.SelectObject(old);
    const int left = (c.format & DT_CENTER) ? (c.rect.left + c.rect.right - width) / 2 : c.rect.left;
    EXPECT_LE(left + width, w->m_nWidth) << "cut: " << CString(c.text).ToUtf8();
    ++labels;
  }
  EXPECT_GT(labels, 3);
}

}  // namespace e2e
