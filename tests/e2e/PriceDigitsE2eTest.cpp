// Gold's price decimals as the broker's product record gives them, 0, 10, 15 and 255, and what the
// trader then reads: the quote board's buy and sell prices at the quote store's prices and the
// chart's value-axis labels, each at the decimals a double carries (ten at most, as written in the
// rows); and the log says once that a record asked for more.
#include <QRegularExpression>

#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "BoardE2eKit.h"
#include "ChartE2eKit.h"
#include "E2eHarness.h"
#include "demoserver/Broker.h"
#include "marketdata/Data.h"
#include "marketdata/MarketData.h"
#include "shell/TradeSymbolMapping.h"

namespace e2e {
namespace {

// A row: the decimals the broker's record gives gold, those the trader reads.
struct DigitsRow {
  int sent;
  int shown;
};

class PriceDigitsE2e : public E2eTest, public ::testing::WithParamInterface<DigitsRow> {};

// Whether `text` shows `value` to within half a unit of its last decimal.
bool PriceDigitsShows(const std::string& text, double value, int decimals) {
  return !text.empty() && std::fabs(std::strtod(text.c_str(), nullptr) - value) <= 0.5 * std::pow(10.0, -decimals) + 1e-9;
}

// Whether `text` is a number written with exactly `decimals` decimals.
bool PriceDigitsHasDecimals(const std::string& text, int decimals) {
  const QString pattern = decimals == 0 ? QString("^-?\\d+$") : QString("^-?\\d+\\.\\d{%1}$").arg(decimals);
  return QRegularExpression(pattern).match(QString::fromStdString(text)).hasMatch();
}

TEST_P(PriceDigitsE2e, TheBoardAndTheChartShowTheDecimalsADoubleCarries) {
  const DigitsRow row = GetParam();
  Broker().Server().WithBroker([&](demo::Broker& b) {
    for (auto& [id, symbol] : b.Book().symbols)
      if (symbol.Name == CString(u"XAUUSD")) symbol.Digits = BYTE(row.sent);
    return 0;
  });
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  int gold = 0;
  ASSERT_TRUE(t.RunUntil([&] { return TradeSymbolToCodeId("XAUUSD", gold) && gold != 0; })) << "no gold code";
  CMainView* view = t.Frame()->GetMainView();
  CKLineView* chart = view ? DefaultPageChart(view) : nullptr;
  CReportView* board = DefaultPageBoard(t.Frame());
  ASSERT_NE(chart, nullptr);
  ASSERT_NE(board, nullptr);
  CKLineWnd* w = chart->GetKLineWnd();
  // Gold on the board and in the chart, with bars.
  ASSERT_TRUE(RunAdvancing(t, Broker(), [&] {
    if (board->GetSelectedProduct() != gold) view->ShowCode(gold, 0);
    return board->GetSelectedProduct() == gold && chart->GetProductId() == gold && w->BarCount() > 1;
  })) << "the page did not show gold";

  // The board's gold row: its buy and sell prices, and the store's record they show.
  CGridCtrl* grid = board->m_gridManager.m_pGrid;
  ASSERT_NE(grid, nullptr);
  int buyColumn = -1, sellColumn = -1;
  for (int c = 0; c < grid->GetColumnCount(); ++c) {
    if (int(grid->GetCell(0, c)->GetData()) == 2) buyColumn = c;
    if (int(grid->GetCell(0, c)->GetData()) == 3) sellColumn = c;
  }
  ASSERT_GE(buyColumn, 0);
  ASSERT_GE(sellColumn, 0);
  std::string buy, sell;
  MarketItem store;
  ASSERT_TRUE(t.RunUntil([&] {
    const int r = board->m_gridManager.FindRowByCode(gold, FALSE);
    if (r < 0 || !CData::GetInstance()->GetMarketData()->GetOneMarket(gold, &store, nullptr, false)) return false;
    buy = grid->GetItemText(r, buyColumn).ToUtf8();
    sell = grid->GetItemText(r, sellColumn).ToUtf8();
    return PriceDigitsShows(buy, store.buyPrice, row.shown) && PriceDigitsShows(sell, store.sellPrice, row.shown);
  })) << "the board shows " << buy << " / " << sell << " for the store's " << store.buyPrice << " / " << store.sellPrice
      << " at " << row.shown << " decimals";
  EXPECT_TRUE(PriceDigitsHasDecimals(buy, row.shown)) << buy;
  EXPECT_TRUE(PriceDigitsHasDecimals(sell, row.shown)) << sell;

  // The chart's value axis: labels at those decimals, as many different values as rows.
  std::vector<ValueAxisRow> axis;
  ASSERT_TRUE(t.RunUntil([&] {
    axis.clear();
    w->PlanValueAxis(0, axis);
    return axis.size() >= 3;
  })) << "no value axis";
  std::set<std::string> values;
  for (const ValueAxisRow& label : axis) {
    const std::string text = label.text.ToUtf8();
    EXPECT_TRUE(PriceDigitsHasDecimals(text, row.shown)) << "the label " << text;
    values.insert(text);
  }
  EXPECT_EQ(values.size(), axis.size()) << "labels repeat";
  EXPECT_EQ(w->m_nDigits, row.shown);
  t.RenderPng(chart, "e2e-price-digits-" + std::to_string(row.sent) + ".png");

  // Said once for gold in the log, when the record asked for more than a double carries.
  int said = 0;
  for (const std::string& line : t.LogTexts())
    if (line.find("product XAUUSD: " + std::to_string(row.sent) + " price decimals from the broker taken as") !=
        std::string::npos)
      ++said;
  EXPECT_EQ(said, row.sent == row.shown ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(, PriceDigitsE2e, ::testing::Values(DigitsRow{0, 0}, DigitsRow{10, 10}, DigitsRow{15, 10}, DigitsRow{255, 10}),
                         [](const auto& info) { return "Sent" + std::to_string(info.param.sent); });

}  // namespace
}  // namespace e2e
