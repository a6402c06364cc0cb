// Every confirm of the order road given twice before its answer, against the demo broker: a
// double click on the confirm button, Return pressed twice, the one-click of a quote tile and of
// the chart's trade panel clicked again once its order left, a pending order's cancel asked for
// twice. Each sends one
// request (the batch one per ticked row), and the broker's book ends as the user asked.
#include <functional>

#include "OrderRoadKit.h"

namespace {

class ConfirmTwiceBrokerTest : public OrderRoadTest {
 protected:
  // The broker's positions in id order, and its pending orders.
  std::vector<_st_Data2_Pos> Positions() {
    std::vector<_st_Data2_Pos> out;
    for (const auto& [id, p] : BrokerPositions()) out.push_back(p);
    return out;
  }
  // The terminal's lists caught up with the broker's.
  bool StoreFollows() {
    return Store().CopyPositionEntries().size() == BrokerPositions().size() &&
           Store().CopyOrders().size() == BrokerOrders().size();
  }
  void HideOrderWindows() {
    for (CWnd* w : std::initializer_list<CWnd*>{&Odd(), &Close(), &Sl(), &OneClick()})
      if (w->IsWindowVisible()) w->ShowWindow(SW_HIDE);
    PumpMessages();
  }
  void TypeLots(const char* lots) { Keys(Odd().m_editLots, lots); }
  void OpenPending(const char* price) {
    OpenOrderEntry(DWORD(gold), 1, 1, "XAUUSD");
    Keys(Odd().m_editPrice, price);
    TypeLots("0.20");
  }
  void OpenModify(DWORD order, const char* price) {
    EditTradeLine(DWORD(gold), order, 4);
    PumpMessages();
    Keys(Odd().m_editPrice, price);
  }
  void OpenStops(DWORD position, const char* takeProfit) {
    EditTradeLine(DWORD(gold), position, 0);
    PumpMessages();
    if (!Sl().m_chkTakeProfit.m_bChecked) input::Click(Sl().m_chkTakeProfit.m_hWnd, 5, 8);
    PumpMessages();
    Keys(Sl().m_editTakeProfit, takeProfit);
  }
  void OpenClose(DWORD position) {
    CloseOrCancelTradeLine(DWORD(gold), position, 0);
    PumpMessages();
    Close().FocusBandEdit();
    PumpMessages();
  }
  void OpenBatch() {
    Close().OnBatchClose("XAUUSD", TRUE);
    Close().Popup();
    Close().FocusBandEdit();
    PumpMessages();
  }
  DWORD PositionId(std::size_t i) { return Positions().at(i).PositionId; }
  DWORD OrderId(std::size_t i) { return BrokerOrders().at(i).id; }
  double OrderPrice(DWORD id) {
    for (const VRM2_DATA_ORDER& o : BrokerOrders())
      if (o.id == id) return o.price;
    return 0;
  }
};

TEST_F(ConfirmTwiceBrokerTest, EachConfirmGivenTwiceSendsOneRequestAndTheBookEndsAsAsked) {
  ASSERT_NO_FATAL_FAILURE(LoginAndQuote());
  // Ids the later rows act on, taken when their row opens its window.
  DWORD order = 0, position = 0;
  const struct {
    const char* name;
    std::function<void()> open;   // the window opened and filled as the user does
    std::function<void()> twice;  // the confirm given twice, nothing run between
    std::size_t requests;         // what the broker receives
    std::function<bool()> asked;  // the broker's book as the user asked
  } rows[] = {
      {"market, double click", [&] { OpenOrderEntry(DWORD(gold), 1, 0, "XAUUSD"), TypeLots("0.10"); },
       [&] { DoubleClick(Odd().m_btnConfirm); }, 1, [&] { return Positions().size() == 1; }},
      {"market, Return twice", [&] { OpenOrderEntry(DWORD(gold), 1, 0, "XAUUSD"), TypeLots("0.10"); },
       [&] { EnterTwice(Odd()); }, 1, [&] { return Positions().size() == 2; }},
      {"pending, double click", [&] { OpenPending("2349.00"); }, [&] { DoubleClick(Odd().m_btnConfirm); }, 1,
       [&] { return BrokerOrders().size() == 1; }},
      {"pending, Return twice", [&] { OpenPending("2348.00"); }, [&] { EnterTwice(Odd()); }, 1,
       [&] { return BrokerOrders().size() == 2; }},
      {"modify, double click", [&] { OpenModify(order = OrderId(0), "2348.50"); },
       [&] { DoubleClick(Odd().m_btnConfirm); }, 1, [&] { return OrderPrice(order) == 2348.50; }},
      {"modify, Return twice", [&] { OpenModify(order = OrderId(1), "2347.50"); }, [&] { EnterTwice(Odd()); }, 1,
       [&] { return OrderPrice(order) == 2347.50; }},
      // The order line's cancel mark clicked twice, each question answered yes.
      {"cancel pending, twice", [&] { order = OrderId(0); },
       [&] {
         CloseOrCancelTradeLine(DWORD(gold), order, 4);
         CloseOrCancelTradeLine(DWORD(gold), order, 4);
         PumpMessages();
       },
       1, [&] { return BrokerOrders().size() == 1 && OrderPrice(order) == 0; }},
      {"stops, double click", [&] { OpenStops(position = PositionId(0), "2352.00"); },
       [&] { DoubleClick(Sl().m_btnSubmit); }, 1,
       [&] { return BrokerPositions().at(position).TakeProfit == 2352.00; }},
      {"stops, Return twice", [&] { OpenStops(position = PositionId(1), "2352.50"); }, [&] { EnterTwice(Sl()); }, 1,
       [&] { return BrokerPositions().at(position).TakeProfit == 2352.50; }},
      {"close, double click", [&] { OpenClose(position = PositionId(0)); },
       [&] { DoubleClick(Close().m_btnConfirm); }, 1, [&] { return Positions().size() == 1; }},
      {"close, Return twice", [&] { OpenClose(position = PositionId(0)); }, [&] { EnterTwice(Close()); }, 1,
       [&] { return Positions().empty(); }},
      // The one-click order leaves on the panel's timer: the second click comes once it has left,
      // while it waits for its answer.
      {"tile one-click, twice", [] {},
       [&] {
         transport.afterSend = [&] { TileOneClick(gold, 0.10); };
         TileOneClick(gold, 0.10);
       },
       1, [&] { return Positions().size() == 1; }},
      {"chart one-click, twice", [] {},
       [&] {
         transport.afterSend = [&] { ChartOneClick(gold, 0.20); };
         ChartOneClick(gold, 0.20);
       },
       1, [&] { return Positions().size() == 2; }},
      {"batch close, double click", [&] { OpenBatch(); }, [&] { DoubleClick(Close().m_btnConfirm); }, 2,
       [&] { return Positions().empty(); }},
      // The batch goes by its confirm button only: the keyboard on it (Tab brings it there).
      {"batch close, Return twice on its confirm button",
       [&] {
         for (int i = 0; i < 2; ++i) {
           ASSERT_TRUE(TileOneClick(gold, 0.10));
           ASSERT_TRUE(Until([&] { return Positions().size() == std::size_t(i + 1) && !OneClick().m_bWaiting; }));
           OneClick().ShowWindow(SW_HIDE);
         }
         ASSERT_TRUE(Until([&] { return StoreFollows(); }));
         OpenBatch();
       },
       [&] {
         Close().m_btnConfirm.SetFocus();
         EnterTwice(Close());
       },
       2, [&] { return Positions().empty(); }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NO_FATAL_FAILURE(row.open());
    const DWORD before = TradeRequestSequence;
    row.twice();
    // Answered: the book as asked, nothing left waiting, the terminal's lists caught up.
    ASSERT_TRUE(Until([&] {
      for (DWORD id = before + 1; id <= TradeRequestSequence; ++id)
        if (Store().FindRequest(id)) return false;
      return row.asked() && StoreFollows();
    })) << TradeRequestSequence - before << " request(s) sent";
    // A second request would have left by now (the order dialog sends on its timer).
    for (int i = 0; i < 10; ++i) vclock::Advance(100), PumpMessages();
    EXPECT_EQ(TradeRequestSequence - before, row.requests);
    EXPECT_EQ(ReceivedAfter(before), row.requests);
    EXPECT_TRUE(row.asked());
    HideOrderWindows();
  }
  ExpectRegistryEmptyAndEachRequestOnce();
}

// An order sent by the keys leaves no click to pair with: the result page's continue, clicked at
// once, brings the form back (the pause a second click of a double click needs is for the pointer).
TEST_F(ConfirmTwiceBrokerTest, AfterAnOrderSentByTheKeysOneClickAtOnceContinues) {
  ASSERT_NO_FATAL_FAILURE(LoginAndQuote());
  const struct {
    const char* name;
    std::function<void()> send;
  } rows[] = {
      {"Return in the lots box", [&] { input::Key(Odd().m_editLots.m_hWnd, Qt::Key_Return); }},
      {"Space on the focused confirm",
       [&] {
         Odd().m_btnConfirm.SetFocus();
         input::Key(Odd().m_btnConfirm.m_hWnd, Qt::Key_Space);
       }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OpenOrderEntry(DWORD(gold), 1, 0, "XAUUSD");
    TypeLots("0.10");
    const std::size_t held = Positions().size();
    row.send();
    PumpMessages();  // the button's click is posted
    // The form sends on its timer; the broker answers at once: the click comes well inside the
    // double-click interval of the confirm.
    vclock::Advance(310);
    ASSERT_TRUE(PumpUntil([&] { return Odd().m_nSubmitState == 2 && Positions().size() == held + 1; }));
    ASSERT_LT(310, int(GetDoubleClickTime()));
    ClickNow(Odd().m_btnConfirm.m_hWnd, 10, 10);
    PumpMessages();
    EXPECT_EQ(Odd().m_nSubmitState, 0) << "one click on continue did not bring the form back";
    HideOrderWindows();
  }
}

}  // namespace
