// The order panel's quote dispatch, which runs for every applied quote while trading: a panel with
// 200 open positions over ten products and 100 pending orders, and 10 000 quotes cycling through
// the products (each touches the price and profit cells of its product's rows and recolours its
// pending orders). The time printed is per quote.
#include <benchmark/benchmark.h>

#include "bench/BenchApp.h"

#include <QApplication>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/Config.h"
#include "marketdata/MarketHelpers.h"
#include "platform/win/CodePage.h"
#include "platform/win/MessageQueue.h"
#include "tests/support/TempHome.h"
#include "tradepanels/DlgIndent.h"
#include "trading/InterfaceSymbol.h"
#include "trading/TradeData.h"

namespace {

// Measures how long the order panel takes to handle one quote. Panel builds the whole scene in its
// constructor: a temporary home folder, the login account, the products, the panel window, and
// then positions and pending orders put both into the shared CTradeData store and into the panel's
// rows. The benchmark then feeds prepared quotes to OnQuote, product after product, and Panel's
// destructor clears the process-wide stores again.
constexpr int kProducts = 10;
constexpr int kPositions = 200;
constexpr int kOrders = 100;
constexpr int kQuotes = 10000;

// A base class is constructed before any member of the derived class, so the application exists
// before Panel's owner and panel windows are constructed.
struct IndentBenchAppFirst {
  IndentBenchAppFirst() { benchapp::EnsureApp(); }
};

// Ten products "AAXUSD" ... "JAXUSD" whose sources pack to distinct codes.
std::string ProductName(int i) { return std::string{char('A' + i), 'A', 'X'} + "USD"; }

struct Panel : IndentBenchAppFirst {
  TempHome home;
  CWnd owner;
  CDlgIndent panel;
  std::vector<QuoteNotice> quotes;
  std::vector<int> codes;

  // The order matters: products go into the store first, because each position looks its product
  // up there, and the window is created before rows are inserted.
  Panel() {
    home.MakeDir("log");
    home.MakeDir("UserData/80001");
    home.Write("config/zkclt.ini", "[TEXT]\n");
    CMessageQueue::Instance().Open();
    CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
    CTradeData& store = *CTradeData::GetInstance();
    for (int i = 0; i < kProducts; ++i) {
      const std::string name = ProductName(i);
      VRM2_DATA_SYMBOL s;
      s.id = DWORD(i + 1);
      s.Groupid = 9;
      s.Name = s.DipName = s.Source = CString(GbkToWide(name));
      s.Digits = 2;
      s.Enable = s.Tradable = 1;
      s.Contract = 100;
      s.PipsRatio = 10;
      CInterfaceSymbol::GetInstance()->Add(s);
      store.AddProductFromSymbol(s);
      ProductEntry* product = store.FindProduct(name);
      // The comma joins both assignments under the one if. Buy is the ask side and sell the bid
      // side, matching the quote built below.
      if (product) product->buyPrice = 100.5 + i, product->sellPrice = 100.0 + i;
      QuoteNotice q;
      q.symbol = name;
      q.bid = 100.0 + i;
      q.ask = 100.5 + i;
      quotes.push_back(q);
      // Pushed even when the product was not found, so that codes and quotes stay parallel and
      // share one index.
      codes.push_back(product ? int(product->codeId) : 0);
    }
    owner.CreateEx(0, nullptr, u"owner", WS_POPUP, 0, 0, 1400, 900, nullptr, 0);
    panel.CreateTradeWindow(CDlgIndent::kTemplateId, owner.m_hWnd);
    panel.ShowWindow(SW_SHOW);
    for (int n = 0; n < kPositions; ++n) {
      auto* p = new VRM2_CHICANG_INDENT;
      p->key = CString(GbkToWide(std::to_string(1000 + n)));
      p->symbol = ProductName(n % kProducts);
      // Gives 1 or 2 by the parity of n. As kProducts is even, all 20 positions of one product get
      // the same direction.
      p->direction = BYTE(1 + n % 2);
      p->volume = 0.1;
      p->openPrice = 100.0 + n % kProducts;
      p->product = store.FindProduct(p->symbol);
      store.AddPositionEntry(p);
      panel.InsertChiCangList(*p);
    }
    for (int n = 0; n < kOrders; ++n) {
      VRM2_DATA_ORDER order;
      order.id = DWORD(5000 + n);
      order.direction = BYTE(1 + n % 2);
      order.type = 2;
      order.volume = 0.1;
      // Ten below the starting bid of the same product: 90 against 100 for the first one.
      order.price = 90.0 + n % kProducts;
      order.symbol = CString(GbkToWide(ProductName(n % kProducts)));
      store.AddOrder(&order);
      panel.AddPendingOrderRow(order);
    }
  }
  // Runs before the members are destroyed, so the temporary home still exists while the windows
  // close and the stores are emptied.
  ~Panel() {
    panel.DestroyWindow();
    owner.DestroyWindow();
    CInterfaceSymbol::GetInstance()->Clear();
    CTradeData::TeardownInstance();
  }
};

void BM_IndentQuoteDispatch(benchmark::State& state) {
  Panel p;
  for (auto _ : state) {
    for (int n = 0; n < kQuotes; ++n) {
      // Works on a copy, so the moves below do not add up from one quote to the next.
      QuoteNotice q = p.quotes[std::size_t(n % kProducts)];
      // Ranges from 0 to 0.06. A product returns every 10 quotes and 10 is no multiple of 7, so
      // within a pass its price differs each time: product 0 gets 0 at n = 0 and 0.03 at n = 10.
      const double move = (n % 7) * 0.01;
      q.bid += move;
      q.ask += move;
      p.panel.OnQuote(q, p.codes[std::size_t(n % kProducts)], q.symbol);
    }
  }
  state.SetItemsProcessed(state.iterations() * kQuotes);
  // Rate and invert together turn the quote count into seconds per quote: 10,000 quotes in 0.05 s
  // would show as 5 microseconds.
  state.counters["per_quote"] =
      benchmark::Counter(double(state.iterations()) * kQuotes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_IndentQuoteDispatch)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
