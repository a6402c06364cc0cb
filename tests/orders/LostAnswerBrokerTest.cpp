// The order dialogs when the connection drops with their request in flight, against the demo
// broker: the connection goes before the broker executes the request or after it executed it and
// before it answered. Either way the dialog ends in the "result unknown" view and stays in sight,
// nothing is sent again, the lists after the automatic re-login show what the broker holds, and the
// next order goes at once.
#include <QTest>

#include <filesystem>

#include "OrderBrokerKit.h"
#include "core/DataChangeKind.h"
#include "marketdata/State.h"
#include "orders/DlgFlashTradeShow.h"
#include "orders/DlgOdd.h"
#include "orders/DlgPingCang.h"
#include "orders/DlgSettingStopLoseWin.h"
#include "support/MarketFixtures.h"
#include "support/WndTestKit.h"
#include "trading/PellantDlg.h"
#include "trading/TradeHelpers.h"
#include "trading/TradeOrders.h"

namespace {

using Point = demo::TradeServer::DropPoint;

class LostAnswerBrokerTest : public OrderBrokerTest {
 protected:
  void SetUp() override {
    OrderBrokerTest::SetUp();
    // The program's own texts, so the pictures show what a user reads.
    for (const char* lang : {"langGB", "langBig5", "langEn"})
      std::filesystem::copy_file(std::string(VRM2_SOURCE_DIR) + "/resources/lang/" + lang + "/lexora.txt",
                                 home.Path(std::string("lang/") + lang + "/lexora.txt"),
                                 std::filesystem::copy_options::overwrite_existing);
    CTextRes::DestroyInstance();
  }
  void LoginAndQuote() {
    ASSERT_NO_FATAL_FAILURE(Login());
    CState::GetInstance()->ChangeNetState(NetStateRecord{3, 1, 0});
    gold = int(Store().FindProduct("XAUUSD")->codeId);
    MarketQuote(2350.00, 2350.35);
    C().m_nAutoReconnect = 1;
  }
  void MarketQuote(double bid, double ask) {
    MarketQuoteRecord q = fixtures::Quote(gold, ++quotes);
    q.sellPrice = float(bid), q.buyPrice = float(ask), q.last = float(bid);
    ASSERT_TRUE(CData::GetInstance()->GetMarketData()->SaveOneMarket(gold, &q, 1));
    ::SendMessageW(C().m_hWnd, kDataChangeMessage, kKindQuoteChanged, gold);
    PumpMessages();
  }
  static void Keys(CWnd& edit, const char* text) {
    edit.SetFocus();
    edit.SetWindowText(u"");
    QTest::keyClicks(input::Widget(edit.m_hWnd), text);
    PumpMessages();
  }
  // A double click: the second click must not send the request again.
  static void DoubleClick(CWnd& button) {
    input::DoubleClick(button.m_hWnd, 10, 10);
    PumpMessages();
  }
  void Arm(Point point) {
    broker->WithBroker([point](demo::Broker& b) {
      b.Trade().DropOnNextRequest(80001, point);
      return 0;
    });
  }
  // The request leaves on the dialog's timer, the connection drops with it and the controller
  // resets: wait for that on the test clock.
  bool WaitForTheDrop() {
    return PumpUntil([&] {
      vclock::Advance(100);
      return C().m_nSessionState[0] != sessionstate::kLoggedIn;
    }, 10000);
  }
  // The countdown cut to one second; the lists of the new login fetched.
  bool LogInAgain() {
    C().m_nReconnectCountdown = 1;
    vclock::Advance(1000);
    if (!WaitState(0, sessionstate::kLoggedIn)) return false;
    return PumpUntil([] { return g_pPellantDlg->m_bDealsReceived && g_pPellantDlg->m_bPositionsReceived; }, 10000);
  }
  std::size_t Received(DWORD request) {
    std::size_t n = 0;
    for (const demo::JournalEntry& e : Journal())
      if (e.kind == demo::JournalEntry::Kind::kRequest && e.server == demo::ServerKind::kTrade && e.sequence == request)
        ++n;
    return n;
  }
  DWORD OnlyPosition() {
    const auto positions = BrokerPositions();
    return positions.size() == 1 ? positions.begin()->first : 0;
  }
  CDlgPingCang& Close() { return *static_cast<CDlgPingCang*>(C().m_pDlgPingCang.get()); }
  CDlgSettingStopLoseWin& Sl() { return *static_cast<CDlgSettingStopLoseWin*>(C().m_pDlgStopLose.get()); }
  CDlgFlashTradeShow& OneClick() { return *static_cast<CDlgFlashTradeShow*>(C().m_pDlgFlashTrade.get()); }

  int gold = 0;
  int quotes = 0;
};

enum class Step { kMarket, kClose, kStops, kOneClick };

TEST_F(LostAnswerBrokerTest, EachConfirmEndsInAClearViewWhenItsAnswerIsLost) {
  ASSERT_NO_FATAL_FAILURE(LoginAndQuote());
  const struct {
    const char* name;
    Step confirm;
    Point point;
    std::size_t positions;  // what the broker holds afterwards, and so the store after the re-login
  } rows[] = {
      {"market-before", Step::kMarket, Point::kBeforeExecuting, 0},
      {"market-after", Step::kMarket, Point::kAfterExecuting, 1},
      {"close-before", Step::kClose, Point::kBeforeExecuting, 1},
      {"stops-before", Step::kStops, Point::kBeforeExecuting, 1},
      {"stops-after", Step::kStops, Point::kAfterExecuting, 1},
      {"close-after", Step::kClose, Point::kAfterExecuting, 0},
      {"oneclick-before", Step::kOneClick, Point::kBeforeExecuting, 0},
      {"oneclick-after", Step::kOneClick, Point::kAfterExecuting, 1},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const DWORD position = OnlyPosition();
    const double takeProfit = position ? BrokerPositions().at(position).TakeProfit : 0;
    Arm(row.point);
    const DWORD request = TradeRequestSequence + 1;
    CWnd* dialog = nullptr;
    switch (row.confirm) {
      case Step::kMarket:
        OpenOrderEntry(DWORD(gold), 1, 0, "XAUUSD");
        Keys(Odd().m_editLots, "0.10");
        DoubleClick(Odd().m_btnConfirm);
        dialog = &Odd();
        break;
      case Step::kClose:
        ASSERT_NE(position, 0u);
        CloseOrCancelTradeLine(DWORD(gold), position, 0);
        PumpMessages();
        DoubleClick(Close().m_btnConfirm);
        dialog = &Close();
        break;
      case Step::kStops:
        ASSERT_NE(position, 0u);
        EditTradeLine(DWORD(gold), position, 0);
        PumpMessages();
        if (!Sl().m_chkTakeProfit.m_bChecked) input::Click(Sl().m_chkTakeProfit.m_hWnd, 5, 8);
        PumpMessages();
        Keys(Sl().m_editTakeProfit, "2352.00");
        DoubleClick(Sl().m_btnSubmit);
        dialog = &Sl();
        break;
      case Step::kOneClick:
        ASSERT_TRUE(SubmitOneClickOrder(DWORD(gold), 1, 100, 0.10));
        dialog = &OneClick();
        break;
    }
    ASSERT_TRUE(WaitForTheDrop());
    PumpMessages();

    // The dialog says the result is unknown, in sight; its request is no longer waited for.
    EXPECT_TRUE(dialog->IsWindowVisible());
    switch (row.confirm) {
      case Step::kMarket:
        EXPECT_EQ(Odd().m_nSubmitState, 2);
        EXPECT_EQ(Odd().m_nResultCode, kResultUnknown);
        EXPECT_EQ(Odd().m_result.errorText, ResultUnknownText());
        break;
      case Step::kClose:
        EXPECT_EQ(Close().m_nSubmitState, 2);
        EXPECT_EQ(Close().m_nResultCode, kResultUnknown);
        break;
      case Step::kStops:
        EXPECT_EQ(Sl().m_nState, 2);
        EXPECT_EQ(Sl().m_nResult, kResultUnknown);
        break;
      case Step::kOneClick:
        EXPECT_FALSE(OneClick().m_bWaiting);
        EXPECT_EQ(OneClick().m_nResultCode, kResultUnknown);
        break;
    }
    EXPECT_EQ(Store().FindRequest(request), nullptr);
    dialog->UpdateWindow();
    RenderWindowToPng(dialog, std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/lost-" + row.name + ".png");

    // After the re-login the lists show what the broker holds; nothing went again.
    ASSERT_TRUE(LogInAgain());
    PumpMessages();
    EXPECT_EQ(TradeRequestSequence, request) << "one request, never sent again";
    EXPECT_EQ(Received(request), 1u);
    const auto positions = BrokerPositions();
    ASSERT_EQ(positions.size(), row.positions);
    EXPECT_EQ(Store().CopyPositionEntries().size(), row.positions);
    for (const auto& [id, p] : positions) {
      const VRM2_CHICANG_INDENT* shown = Store().FindPositionEntry(FormatString(u"%u", id));
      ASSERT_NE(shown, nullptr);
      EXPECT_DOUBLE_EQ(shown->volume, p.volume);
      EXPECT_DOUBLE_EQ(shown->takeProfit, p.TakeProfit);
    }
    if (row.confirm == Step::kStops)
      EXPECT_DOUBLE_EQ(positions.at(position).TakeProfit, row.point == Point::kAfterExecuting ? 2352.00 : takeProfit);
    MarketQuote(2350.00, 2350.35);
    // Whatever the dialog shows, the user closes it as always.
    dialog->ShowWindow(SW_HIDE);
    PumpMessages();
  }

  // The next order goes at once, with the next request id, and is answered.
  const DWORD next = TradeRequestSequence + 1;
  OpenOrderEntry(DWORD(gold), 1, 0, "XAUUSD");
  ASSERT_TRUE(Odd().IsWindowVisible());
  EXPECT_EQ(Odd().m_nSubmitState, 0);
  Keys(Odd().m_editLots, "0.10");
  input::Click(Odd().m_btnConfirm.m_hWnd, 10, 10);
  ASSERT_TRUE(WaitResult());
  EXPECT_EQ(Odd().m_nResultCode, 0) << Odd().m_result.errorText.ToUtf8();
  EXPECT_EQ(TradeRequestSequence, next);
  EXPECT_EQ(BrokerPositions().size(), 2u);
}

}  // namespace
