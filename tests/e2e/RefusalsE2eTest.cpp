// What a trader sees when an order is refused: a table of inputs (a market buy whose price moved
// beyond its band, a buy limit inside the stop level, a stop-loss too near the price, lots above
// the maximum), each showing the broker's reason in the program's language, with exactly one
// request in the broker's journal and the book unchanged; or, where the terminal's own checks stop
// the input first, its message and no request at all.
#include <functional>

#include "OrderRoadE2eKit.h"
#include "controls/ShowMessageBox.h"
#include "marketdata/PriceHelpers.h"
#include "orders/DlgOdd.h"
#include "orders/DlgSettingStopLoseWin.h"
#include "platform/wire/SessionCommands.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeOrders.h"

namespace e2e {

class RefusalsE2e : public E2eTest {
 protected:
  RefusalsE2e() { brokerOptions.fixedPrices = true; }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    E2eTest::TearDown();
  }
  // What the broker holds, to see that a refusal changed nothing.
  std::string Book() {
    std::string out;
    for (const _st_Data2_Pos& p : roadkit::BrokerPositions(Broker()))
      out += "position " + std::to_string(p.PositionId) + " " + std::to_string(p.volume) + " sl " +
             std::to_string(p.StopLoss) + ";";
    for (const VRM2_DATA_ORDER& o : roadkit::BrokerOrders(Broker())) out += "order " + std::to_string(o.id) + ";";
    return out;
  }
  std::size_t TradingRequestsAfter(DWORD after) {
    const std::vector<demo::JournalEntry> all = Broker().Server().WithBroker(
        [](demo::Broker& b) { return std::vector<demo::JournalEntry>(b.Journal().Entries().begin(), b.Journal().Entries().end()); });
    std::size_t n = 0;
    for (const demo::JournalEntry& e : all)
      n += e.kind == demo::JournalEntry::Kind::kRequest && e.server == demo::ServerKind::kTrade && e.sequence > after &&
                   (e.command == wire::CMD_ORDER_ADD || e.command == wire::CMD_POSITION_UPDATE)
               ? 1
               : 0;
    return n;
  }
};

TEST_F(RefusalsE2e, EachRefusalShowsTheBrokersReasonAndChangesNothing) {
  using namespace roadkit;
  StartTerminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  TerminalRun& t = Terminal();
  ASSERT_TRUE(t.RunUntil([] { return panelkit::ShownPanel() != nullptr; })) << "no order panel";
  CDlgIndent& panel = *panelkit::ShownPanel();
  ASSERT_TRUE(t.RunUntil([] { return g_pPellantDlg->m_bPositionsReceived && g_pPellantDlg->m_bOrdersReceived; }));
  ASSERT_TRUE(t.RunUntil(Advancing(Broker(), [&] {
    const ProductEntry* gold = CTradeData::GetInstance()->FindProduct("XAUUSD");
    return gold && gold->sellPrice > 0;
  })));
  Broker().FixPricesAtTheWalk();
  ASSERT_TRUE(t.RunUntil([&] { return TerminalHasBrokerGold(Broker()); })) << "the terminal's gold lags the broker's";
  std::vector<CString> boxes;
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    boxes.push_back(text);
    return IDOK;
  });
  auto* order = dynamic_cast<CDlgOdd*>(g_pPellantDlg->m_pDlgOdd.get());
  auto* stops = dynamic_cast<CDlgSettingStopLoseWin*>(g_pPellantDlg->m_pDlgStopLose.get());
  ASSERT_NE(order, nullptr);
  ASSERT_NE(stops, nullptr);

  // A position for the stop-loss row.
  OpenOrderEntry(kGold, 1, 0, "XAUUSD");
  ASSERT_TRUE(t.RunUntil([&] { return order->IsWindowVisible() != FALSE; }, 10s));
  ClickButton(*order, CDlgOdd::kConfirmButton);
  ASSERT_TRUE(t.RunUntil([&] { return order->m_nSubmitState == 2; }));
  ASSERT_TRUE(order->m_bSucceeded) << order->m_result.errorText.ToUtf8();
  input::Key(order->m_hWnd, Qt::Key_Escape);
  ASSERT_TRUE(t.RunUntil([&] { return !order->IsWindowVisible(); }, 10s));
  const CString position = FormatString(u"%u", BrokerPositions(Broker()).front().PositionId);
  ASSERT_TRUE(t.RunUntil([&] { return panel.FindPositionRow(position) > 0; }));
  const demo::BrokerQuote gold = BrokerGold(Broker());
  auto price = [](double p) { return CRivenalWnd::FormatPrice(RoundToDigits(p, 2), 2).ToUtf8(); };

  const struct {
    int code;            // the broker's reason
    bool checkedLocally;  // the terminal's own check stops it: a message, nothing sent
    WORD command;
    std::function<void()> enter;  // the window opened and the input given, up to the confirm
    CWnd* window;
  } rows[] = {
      // The market buy: the broker's ask rises 2.00 after the dialog showed 1.00 of band.
      {17, false, wire::CMD_ORDER_ADD,
       [&] {
         OpenOrderEntry(kGold, 1, 0, "XAUUSD");
         ASSERT_TRUE(t.RunUntil([&] { return order->IsWindowVisible() != FALSE; }, 10s));
         Broker().Prices()->SetBid("101", gold.bid + 2.00);
         ClickButton(*order, CDlgOdd::kConfirmButton);
       },
       order},
      // A buy limit 0.20 below the ask, inside the 0.50 stop level.
      {23, true, wire::CMD_ORDER_ADD,
       [&] {
         OpenOrderEntry(kGold, 1, 1, "XAUUSD");
         ASSERT_TRUE(t.RunUntil([&] { return order->IsWindowVisible() != FALSE; }, 10s));
         Keys(order->m_editPrice, price(gold.ask - 0.20).c_str());
         ClickButton(*order, CDlgOdd::kConfirmButton);
       },
       order},
      // A stop-loss 0.20 below the position's close price.
      {19, true, wire::CMD_POSITION_UPDATE,
       [&] {
         panelkit::ClickCell(panel.m_gridPositions, panel.FindPositionRow(position), 5);
         ASSERT_TRUE(t.RunUntil([&] { return stops->IsWindowVisible() != FALSE; }, 10s));
         if (!stops->m_chkStopLoss.m_bChecked) input::Click(stops->m_chkStopLoss.m_hWnd, 5, 8);
         ASSERT_TRUE(t.RunUntil([&] { return stops->m_editStopLoss.IsWindowEnabled() != FALSE; }, 10s));
         Keys(stops->m_editStopLoss, price(gold.bid - 0.20).c_str());
         ClickButton(*stops, CDlgSettingStopLoseWin::kSubmitButton);
       },
       stops},
      // 60 lots, above the product's maximum.
      {12, true, wire::CMD_ORDER_ADD,
       [&] {
         OpenOrderEntry(kGold, 1, 0, "XAUUSD");
         ASSERT_TRUE(t.RunUntil([&] { return order->IsWindowVisible() != FALSE; }, 10s));
         Keys(order->m_editLots, "60");
         ClickButton(*order, CDlgOdd::kConfirmButton);
       },
       order},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.code);
    const std::string book = Book();
    const DWORD before = TradeRequestSequence;
    boxes.clear();
    ASSERT_NO_FATAL_FAILURE(row.enter());
    auto result = [&] { return row.window == order ? order->m_nSubmitState == 2 : stops->m_nState == 2; };
    ASSERT_TRUE(t.RunUntil([&] { return result() || !boxes.empty(); })) << "neither a result nor a message";
    if (row.checkedLocally) {
      // Stopped before it left: the terminal's message, no request, nothing registered.
      EXPECT_FALSE(boxes.empty());
      EXPECT_FALSE(result());
      EXPECT_EQ(TradeRequestSequence, before);
      t.RunFor(300ms);
      EXPECT_EQ(TradingRequestsAfter(before), 0u);
    } else {
      // The broker's reason in the program's language; one request; the registry let go of it.
      ASSERT_TRUE(result());
      const DWORD request = TradeRequestSequence;
      EXPECT_EQ(request, before + 1);
      EXPECT_EQ(Received(Broker(), row.command, request), 1u);
      EXPECT_EQ(CTradeData::GetInstance()->FindRequest(request), nullptr);
      const int code = row.window == order ? order->m_nResultCode : stops->m_nResult;
      EXPECT_EQ(code, row.code);
      ASSERT_EQ(row.code, 17) << "the broker's only refusal here: a price that moved out of range";
      EXPECT_GE(order->m_result.errorText.Find(u"價格超出範圍"), 0) << order->m_result.errorText.ToUtf8();
    }
    EXPECT_EQ(Book(), book) << "the broker's book changed";
    EXPECT_FALSE(t.RenderPng(row.window, "e2e-refused-" + std::to_string(row.code) + ".png").empty());
    Broker().FixPricesAtTheWalk();
    row.window->ShowWindow(SW_HIDE);
    ASSERT_TRUE(t.RunUntil([&] { return g_pPellantDlg->NoTradeDialogOpen(); }, 10s));
  }
  EXPECT_EQ(CTradeData::GetInstance()->CountRequests(), 0u);
}

}  // namespace e2e
