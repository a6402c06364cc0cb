// The new-order dialog's hand-over: the request record by kind, its number and registration,
// the delayed send and time-out on the test clock, the results with their sounds, saved values
// and summary lines, and the answers matched to the request they belong to.
#include <filesystem>

#include "OrderDialogKit.h"
#include "orders/SubmitProgress.h"

namespace {

// The rows of a test share one dialog, store and transport, so a row has to end its request and
// clear what it recorded before the next one can count sends from zero.
class SubmitTest : public OrderDialogTest {
 protected:
  // Confirms the market or pending order now shown and waits for its send; the record sent.
  VRM2_DATA_ORDER ConfirmAndSend() {
    Confirm();
    // With no order delay a request leaves 300 ms after the confirmation, so this wait just
    // reaches the send. A test that sets submitDelay has to wait longer by itself.
    Wait(300);
    // A refused request leaves the list empty. The blank record then stands in for back(), which
    // must not be called on an empty vector, and the caller checks the number of sends itself.
    return transport.sent.empty() ? VRM2_DATA_ORDER() : transport.sent.back().order;
  }
  // A pending order of the store, as the order panel would open it for a modification.
  VRM2_DATA_ORDER StoredOrder(DWORD id = 5001) {
    VRM2_DATA_ORDER o;
    // Type 4 with direction 2 is a sell stop, so its price of 2340.00 lies below the bid of
    // 2350.00 that the tests quote.
    o.id = id, o.type = 4, o.direction = 2, o.status = 1, o.symbol = u"XAUUSD", o.volume = 0.2;
    o.price = 2340.00, o.validity = 2, o.requestId = 0;
    Store().AddOrder(&o);
    return o;
  }
  // The server's answer to a market order. Its volume stays 0.1 whatever lots a test types, which
  // lets a check tell values taken from the position from values taken from the form.
  static VRM2_CHICANG_INDENT Position(const char16_t* key) {
    VRM2_CHICANG_INDENT p;
    p.key = key, p.symbol = "XAUUSD", p.volume = 0.1, p.direction = 1, p.openPrice = 2350.35, p.openTime = kServerTime;
    p.takeProfit = 2360.00, p.stopLoss = 2340.00;
    return p;
  }
  std::string OrderInfo() const { return home.Read("UserData/80001/OrderInfo.ini"); }
};

// A product without a saved band shows, and sends, the range of the account kind.
TEST_F(SubmitTest, AMarketOrderCarriesTheAccountTheQuoteAndTheRangeOfItsAccountKind) {
  // A buy (direction 1) goes out at the ask, 2350.35, and a sell at the bid, 2350.00. The last
  // three rows vary only the account kind: 2 gives a range of 20, 4 gives 30, and 7 gives 50 as
  // kind 0 does.
  const struct {
    int direction;
    BYTE accountKind;
    double price;
    WORD range;
  } rows[] = {{1, 0, 2350.35, 50}, {2, 0, 2350.00, 50}, {1, 2, 2350.35, 20}, {1, 4, 2350.35, 30}, {1, 7, 2350.35, 50}};
  for (const auto& row : rows) {
    VRM2_ACCOUNT_INFO account = Store().GetCurrentAccount();
    account.Status = row.accountKind;
    Store().SetCurrentAccount(account);
    transport.sent.clear();
    // The band of a sent order is remembered in this file. Without the removal the kind 2 row
    // would start from the 50 saved by the row before it and not from its own 20.
    std::filesystem::remove(home.Path("UserData/80001/OrderInfo.ini"));
    ASSERT_TRUE(Open(row.direction));
    Type(dlg.m_editLots, u"0.10");
    const VRM2_DATA_ORDER o = ConfirmAndSend();
    SCOPED_TRACE(testing::Message() << "direction " << row.direction << " kind " << int(row.accountKind));
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].kind, SentRequest::kPend);
    EXPECT_EQ(o.direction, row.direction);
    EXPECT_EQ(o.type, 1);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.symbol, CString(u"XAUUSD"));
    EXPECT_DOUBLE_EQ(o.volume, 0.10);
    EXPECT_DOUBLE_EQ(o.price, row.price);
    EXPECT_EQ(o.validity, 1);
    EXPECT_EQ(o.groupId, 1u);
    EXPECT_EQ(o.accountId, 80001u);
    EXPECT_EQ(o.userId, 7u);
    EXPECT_EQ(o.range, row.range);
    // A new order has no number of the server yet, so both fields stay 0; a modification fills
    // both with the number of the order it changes.
    EXPECT_EQ(o.id, 0u);
    EXPECT_EQ(o.refId, 0u);
    EXPECT_EQ(dlg.m_orderInfo.band, FormatString(u"%u", unsigned(row.range)));
    // The volume is remembered on the product as soon as the order is sent: no answer has been
    // given at this point.
    EXPECT_DOUBLE_EQ(Store().FindProduct("XAUUSD")->lastVolume, 0.10);
    // The answer must carry the number of the record just sent, or the dialog ignores it and stays
    // in the submitting state for the next row.
    dlg.OnMarketOrderResult(nullptr, 0, o.requestId);
    dlg.CloseAfterResult();
  }
}

// The band typed in the market band edit is the range sent and the one remembered for the
// product; a band outside 1..the account kind's range (50, kind 2: 20) is refused before it
// takes a number.
TEST_F(SubmitTest, TheTypedMarketBandIsSentWithinTheAccountKindsRange) {
  // Blanks around the number are accepted, as in " 50 ". Zero, a fraction and a value above the
  // range get the text with the allowed range, while an empty box gets a text of its own without
  // one.
  const struct {
    BYTE accountKind;
    const char16_t* band;
    WORD range;  // 0: refused
    CString box;
  } rows[] = {
      {0, u"12", 12, {}},
      {0, u" 50 ", 50, {}},
      {2, u"20", 20, {}},
      {0, u"51", 0, T(30693) + u"(1 50)"},
      {2, u"21", 0, T(30693) + u"(1 20)"},
      {0, u"0", 0, T(30693) + u"(1 50)"},
      {0, u"1.5", 0, T(30693) + u"(1 50)"},
      {0, u"", 0, T(30684)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "kind " << int(row.accountKind) << " band '" << CString(row.band).ToUtf8() << "'");
    VRM2_ACCOUNT_INFO account = Store().GetCurrentAccount();
    account.Status = row.accountKind;
    Store().SetCurrentAccount(account);
    transport.sent.clear();
    shell.boxes.clear();
    ASSERT_TRUE(Open(1));
    Type(dlg.m_editLots, u"0.10");
    Type(dlg.m_editPrice, row.band);
    // Read after the dialog is open and before the confirmation, so the comparison below covers
    // just what confirming does to the counter.
    const DWORD before = TradeRequestSequence;
    const VRM2_DATA_ORDER o = ConfirmAndSend();
    if (row.range == 0) {
      EXPECT_EQ(Boxes(), std::vector<CString>{row.box});
      EXPECT_TRUE(transport.sent.empty());
      EXPECT_EQ(TradeRequestSequence, before) << "a refused band takes no id";
      // The state is 0 while the form can be edited, 1 while a request is under way and 2 once a
      // result is shown. A refusal has to leave the form editable.
      EXPECT_EQ(dlg.m_nSubmitState, 0);
      continue;
    }
    EXPECT_EQ(Boxes(), std::vector<CString>{});
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(o.range, row.range);
    dlg.OnMarketOrderResult(nullptr, 0, o.requestId);
    dlg.CloseAfterResult();
    // The next order of the product starts from the band just sent.
    ASSERT_TRUE(Open(1));
    // The band is read from the edit and not from the record, which proves that the saved value
    // reached the form of the newly opened dialog.
    CString shown;
    dlg.m_editPrice.GetWindowText(shown);
    EXPECT_EQ(shown, FormatString(u"%u", unsigned(row.range)));
  }
}

TEST_F(SubmitTest, APendingOrderTakesItsKindTheTypedPriceAndTheValidity) {
  // The radio alone decides type and direction. Type 2 is a limit order, so a buy at 2349.123 lies
  // below the market and a sell at 2351.456 above it; type 4 is a stop order, with the sides the
  // other way round. List index 0 sends validity 1, and index 1 sends 2.
  const struct {
    UINT radio;
    const char16_t* price;
    int validityIndex;
    BYTE type, direction, validity;
  } rows[] = {{0x4E5, u"2349.123", 0, 2, 1, 1},
              {0x4E6, u"2351.456", 1, 2, 2, 2},
              {0x4E3, u"2351.456", 1, 4, 1, 2},
              {0x4E4, u"2349.123", 0, 4, 2, 1}};
  for (const auto& row : rows) {
    transport.sent.clear();
    ASSERT_TRUE(Open(1, 1));
    dlg.SendMessage(row.radio);
    dlg.m_comboValidity.SetCurSel(row.validityIndex);
    // Selecting an entry from code raises no change notice in Win32, so the handler is called by
    // hand; without it the dialog would not learn of the new validity.
    dlg.OnValidityChanged();
    Type(dlg.m_editPrice, row.price);
    Type(dlg.m_editLots, u"0.20");
    const VRM2_DATA_ORDER o = ConfirmAndSend();
    SCOPED_TRACE(testing::Message() << "radio " << std::hex << row.radio);
    EXPECT_EQ(Boxes(), std::vector<CString>{});
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(o.type, row.type);
    EXPECT_EQ(o.direction, row.direction);
    // The price is expected with all three typed decimals, so it must not be rounded on its way
    // into the record.
    EXPECT_DOUBLE_EQ(o.price, _wtof(CString(row.price)));
    EXPECT_EQ(o.validity, row.validity);
    // The band belongs to market orders; a pending order waits for its own price and sends 0.
    EXPECT_EQ(o.range, 0);
    // The registration holds the kind of request under its number: 1 for a market order, 3 for a
    // new pending order and 4 for a modification.
    EXPECT_EQ(*Store().FindRequest(o.requestId), 3);
    dlg.OnPendingOrderResult(nullptr, 0, 0, o.requestId);
    dlg.CloseAfterResult();
  }
}

TEST_F(SubmitTest, AModificationCopiesTheKeptOrderAndIsRefusedWhenNothingChangedOrTheOrderIsGone) {
  const VRM2_DATA_ORDER stored = StoredOrder();
  ASSERT_TRUE(dlg.OpenModifyOrder(&stored, -1));
  Quote("XAUUSD", 2350.00, 2350.35);
  Confirm();
  EXPECT_EQ(Boxes(), std::vector<CString>{T(46180)}) << "nothing changed";
  // The counter still has its starting value of 100, so the refusal came before a number was taken
  // and the next request gets 101.
  EXPECT_EQ(TradeRequestSequence, 100u);

  // Only the price is edited. Type, direction, validity and volume in the record below must
  // therefore come from the order the dialog was opened with.
  Type(dlg.m_editPrice, u"2339.50");
  const VRM2_DATA_ORDER o = ConfirmAndSend();
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(transport.sent[0].kind, SentRequest::kUpdate);
  EXPECT_EQ(o.id, 5001u);
  EXPECT_EQ(o.refId, 5001u);
  EXPECT_EQ(o.type, 4);
  EXPECT_EQ(o.direction, 2);
  EXPECT_EQ(o.validity, 2);
  EXPECT_DOUBLE_EQ(o.price, 2339.50);
  EXPECT_DOUBLE_EQ(o.volume, 0.20);
  EXPECT_EQ(*Store().FindRequest(101), 4);
  // The third argument tells the answer to a modification (1) from the answer to a new pending
  // order (0).
  dlg.OnPendingOrderResult(nullptr, 0, 1, 101);
  dlg.CloseAfterResult();

  ASSERT_TRUE(dlg.OpenModifyOrder(&stored, -1));
  // The order disappears after the dialog has opened, so the confirmation has to look it up in the
  // store again; the copy taken on opening would still look valid.
  Store().RemoveOrder(5001);
  // The price must differ from the stored one, otherwise the confirmation could be refused for
  // having changed nothing and the missing order would go untested.
  Type(dlg.m_editPrice, u"2338.00");
  Confirm();
  ASSERT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, T(46141));
  EXPECT_EQ(shell.boxes[0].caption, T(31018));
  EXPECT_EQ(TradeRequestSequence, 101u) << "a refused request takes no id";
}

TEST_F(SubmitTest, StopsArePricesAtTheDigitsOrDistancesFromTheOrderPrice) {
  ShowStops();
  // Four digits and a ratio of 100 make one typed point worth 100 x 0.0001 = 0.01 in price.
  VRM2_DATA_SYMBOL fx = Symbol(2, u"EURUSD", u"102", 4);
  fx.PipsRatio = 100, fx.minVolume = 0.01, fx.volumeStep = 0.01, fx.maxVolume = 50;
  AddProduct(fx);
  FileDict({Code("101", u"XAUUSD"), Code("102", u"EURUSD", u"", u"", u"", 4)});
  // For a buy at 1.2345, 20 points give a stop loss of 1.2345 - 0.20 = 1.0345 and 30 points a take
  // profit of 1.2345 + 0.30 = 1.5345. The market record carries the points as typed, 20, and the
  // pending one multiplied by the ratio, 2000 and 3000. Typed prices are rounded to four digits,
  // so 1.24006 becomes 1.2401.
  const struct {
    const char* name;
    int pending;
    int points;
    const char16_t* stopLoss;    // null: switched off
    const char16_t* takeProfit;
    double wantStopLoss, wantTakeProfit;
    WORD lossPoints, winPoints;
  } rows[] = {
      {"prices at the digits", 0, 0, u"1.23004", u"1.24006", 1.2300, 1.2401, 0, 0},
      {"points, market", 0, 1, u"20", nullptr, 1.0345, 0, 20, 0},
      {"points, pending: times the ratio byte", 1, 1, u"20", u"30", 1.0345, 1.5345, 2000, 3000},
      {"a distance below 0.001 gives 0", 0, 1, u"20", u"0.0005", 1.0345, 0, 20, 0},
      {"both off", 0, 0, nullptr, nullptr, 0, 0, 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    transport.sent.clear();
    ASSERT_TRUE(Open(1, row.pending, "EURUSD", 1.2343, 1.2345));
    // The same figure as the ask, so the market and the pending rows measure their distances from
    // one base price.
    if (row.pending) Type(dlg.m_editPrice, u"1.2345");
    Type(dlg.m_editLots, u"0.10");
    dlg.m_bPointsMode = row.points;
    dlg.m_bStopLoss = row.stopLoss != nullptr;
    dlg.m_bTakeProfit = row.takeProfit != nullptr;
    if (row.stopLoss) Type(dlg.m_editStopLoss, row.stopLoss);
    if (row.takeProfit) Type(dlg.m_editTakeProfit, row.takeProfit);
    const VRM2_DATA_ORDER o = ConfirmAndSend();
    EXPECT_EQ(Boxes(), std::vector<CString>{});
    ASSERT_EQ(transport.sent.size(), 1u);
    // A level worked out from a distance carries floating point error, hence the tolerance and not
    // an exact comparison.
    EXPECT_NEAR(o.stopLoss, row.wantStopLoss, 1e-9);
    EXPECT_NEAR(o.takeProfit, row.wantTakeProfit, 1e-9);
    EXPECT_EQ(o.losspoint, row.lossPoints);
    EXPECT_EQ(o.winpoint, row.winPoints);
    // This field stays 0 in points mode too: the record carries finished prices next to the
    // points.
    EXPECT_EQ(o.usedip, 0);
    if (row.pending) dlg.OnPendingOrderResult(nullptr, 0, 0, o.requestId);
    else dlg.OnMarketOrderResult(nullptr, 0, o.requestId);
    dlg.CloseAfterResult();
  }
}

// A stop ticked in the stops section and the section put away again with "+": what goes out is
// what the form shows. A new order leaves without the level; a changed pending order keeps the
// levels it holds (it is never stripped of them unseen); shown again, the section has its ticks
// and levels as they were, and they go out. A pending order that carries stops opens with the
// section shown.
TEST_F(SubmitTest, ACollapsedStopsSectionSendsNoLevelsAndKeepsThemForWhenItShowsAgain) {
  const struct {
    const char* name;
    int pending;
    int modify;
    double hiddenStopLoss;  // sent while the section is put away
  } rows[] = {
      {"market order", 0, 0, 0},
      {"new pending order", 1, 0, 0},
      {"a changed pending order keeps its own", 1, 1, 2370.00},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // The row before leaves the section shown, and this toggle must start from the hidden state
    // for the later toggles to go the right way.
    if (dlg.m_bStopsShown) dlg.OnToggleExpand();
    if (row.modify) {
      VRM2_DATA_ORDER o = StoredOrder();
      o.stopLoss = 2370.00;
      // StoredOrder has already stored the order without a stop under the same number. It is
      // replaced, so that the store and the record given to the dialog agree on 2370.00.
      Store().RemoveOrder(o.id);
      Store().AddOrder(&o);
      Quote("XAUUSD", 2350.00, 2350.35);
      ASSERT_EQ(dlg.OpenModifyOrder(&o, -1), 1);
      EXPECT_EQ(dlg.m_bStopsShown, 1) << "the order's stop is not shown";
      EXPECT_EQ(TextOf(dlg.m_editStopLoss), CString(u"2370.00"));
      Type(dlg.m_editPrice, u"2341.00");
      // Deliberately not the 2370.00 the order holds: with the section hidden the record must
      // carry 2370.00, and with it shown again 2380.00, so the two sources cannot be confused.
      Type(dlg.m_editStopLoss, u"2380.00");
    } else {
      ASSERT_TRUE(Open(1, row.pending));
      if (row.pending) Type(dlg.m_editPrice, u"2340.00");
      ShowStops();
      // Both steps of a click are needed here: the tick itself and the message that makes the
      // dialog act on it and fill the level box.
      dlg.m_chkStopLoss.m_bChecked = TRUE;
      dlg.SendMessage(CDlgOdd::kMsgStopLoss);
    }
    const CString level = TextOf(dlg.m_editStopLoss);
    ASSERT_NE(level, T(43141));
    dlg.OnToggleExpand();
    ASSERT_EQ(dlg.m_bStopsShown, 0);
    EXPECT_FALSE(dlg.m_chkStopLoss.IsWindowVisible());
    transport.sent.clear();
    VRM2_DATA_ORDER o = ConfirmAndSend();
    ASSERT_EQ(transport.sent.size(), 1u) << (Boxes().empty() ? "" : Boxes()[0].ToUtf8());
    EXPECT_DOUBLE_EQ(o.stopLoss, row.hiddenStopLoss);
    EXPECT_DOUBLE_EQ(o.takeProfit, 0);
    if (row.pending) dlg.OnPendingOrderResult(nullptr, 0, row.modify, o.requestId);
    else dlg.OnMarketOrderResult(nullptr, 0, o.requestId);
    // Back to the form (a failed change comes back to it; a new order's continue does).
    if (row.modify) {
      // The answer above carried code 0. Turning the outcome into a failure by hand makes the next
      // confirmation lead back to the form with its contents.
      dlg.m_bSucceeded = FALSE;
      dlg.m_nResultCode = 1;
    }
    Wait(1000);
    // In the result state the same button handler means continue, so it sends nothing and brings
    // back state 0.
    dlg.OnOrderConfirm();
    ASSERT_EQ(dlg.m_nSubmitState, 0);
    dlg.OnToggleExpand();
    EXPECT_TRUE(dlg.m_chkStopLoss.IsWindowVisible());
    EXPECT_TRUE(dlg.m_chkStopLoss.m_bChecked);
    EXPECT_EQ(TextOf(dlg.m_editStopLoss), level) << "the level came back changed";
    transport.sent.clear();
    if (row.pending && !row.modify) Type(dlg.m_editPrice, u"2340.00");
    Wait(1000);
    o = ConfirmAndSend();
    ASSERT_EQ(transport.sent.size(), 1u) << (Boxes().empty() ? "" : Boxes()[0].ToUtf8());
    // The level sent now is the one in the box. For the changed order that is 2380.00, where the
    // hidden section sent 2370.00.
    EXPECT_DOUBLE_EQ(o.stopLoss, _wtof(level));
    if (row.pending) dlg.OnPendingOrderResult(nullptr, 0, row.modify, o.requestId);
    else dlg.OnMarketOrderResult(nullptr, 0, o.requestId);
    dlg.CloseAfterResult();
  }
}

// A change confirmed with the section put away sends the order's own levels, so they are checked
// against the new price as shown ones are: a level the new price puts on the wrong side (or too
// near) sends nothing, brings the section back with that level in its box and names the box.
// The sell stop at 2340.00 of the store; bid 2350.00, stop level 0.50.
TEST_F(SubmitTest, AChangeWithTheSectionPutAwayChecksTheKeptLevelsItSends) {
  // For a sell the stop loss must lie above the order price and the take profit below it. 2344.80
  // is on the right side of 2345.00 but only 0.20 away, less than the 0.50 required; 2341.00
  // leaves 4.00 to the stop loss and 6.00 to the take profit, so it passes.
  const struct {
    const char* name;
    double stopLoss, takeProfit;
    const char16_t* price;
    int refusal;  // the title of the refusal; 0: the change goes out with the kept levels
    // A pointer to member lets each row name the edit that must show the refused level; the row
    // that is sent has none, and leaves the loop body before it would be used.
    CTradeEdit2 CDlgOdd::*box;
    const char16_t* boxReads;
  } rows[] = {
      {"the new price above the stop loss", 2345.00, 0, u"2346.00", 63441, &CDlgOdd::m_editStopLoss, u"2345.00"},
      {"the stop loss nearer than the stop level", 2345.00, 0, u"2344.80", 63441, &CDlgOdd::m_editStopLoss, u"2345.00"},
      {"the new price below the take profit", 0, 2335.00, u"2334.00", 63447, &CDlgOdd::m_editTakeProfit, u"2335.00"},
      {"both on their sides go out", 2345.00, 2335.00, u"2341.00", 0, nullptr, nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    VRM2_DATA_ORDER o = StoredOrder();
    o.stopLoss = row.stopLoss, o.takeProfit = row.takeProfit;
    Store().RemoveOrder(o.id);
    Store().AddOrder(&o);
    Quote("XAUUSD", 2350.00, 2350.35);
    ASSERT_EQ(dlg.OpenModifyOrder(&o, -1), 1);
    // The trader clears the shown stop loss box and puts the section away: the kept levels go out.
    if (row.stopLoss) Type(dlg.m_editStopLoss, u"2399.00");
    // An order that carries stops opens with the section shown, so it is toggled away here. The
    // 2399.00 typed above must then count neither for the check nor for the record.
    if (dlg.m_bStopsShown) dlg.OnToggleExpand();
    Type(dlg.m_editPrice, row.price);
    transport.sent.clear();
    const VRM2_DATA_ORDER sent = ConfirmAndSend();
    if (!row.refusal) {
      ASSERT_EQ(transport.sent.size(), 1u) << (Boxes().empty() ? "" : Boxes()[0].ToUtf8());
      EXPECT_DOUBLE_EQ(sent.stopLoss, row.stopLoss);
      EXPECT_DOUBLE_EQ(sent.takeProfit, row.takeProfit);
      dlg.OnPendingOrderResult(nullptr, 0, 1, sent.requestId);
      dlg.CloseAfterResult();
      continue;
    }
    EXPECT_TRUE(transport.sent.empty()) << "a kept level on the wrong side went out";
    const std::vector<CString> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // Only the title is compared, since the text goes on after it. The test texts read as T and
    // their number, which makes six characters.
    EXPECT_EQ(boxes[0].Left(6), T(row.refusal)) << boxes[0].ToUtf8();
    EXPECT_EQ(dlg.m_bStopsShown, 1) << "the section stayed put away";
    EXPECT_TRUE((dlg.*row.box).IsWindowVisible());
    // The box has to return to the kept level, 2345.00 in the stop loss rows, and not to the
    // 2399.00 typed before the section was hidden. Otherwise the refusal would name a level the
    // trader cannot see.
    EXPECT_EQ(TextOf(dlg.*row.box), CString(row.boxReads)) << "the box does not read the refused level";
    EXPECT_EQ(dlg.m_nSubmitState, 0);
    // Nothing was sent, so there is no answer to give; hiding the dialog is enough before the next
    // row opens it.
    dlg.ShowWindow(SW_HIDE);
  }
}

TEST_F(SubmitTest, RequestsTheRecordCannotCarryAreRefusedBeforeTheyTakeANumber) {
  ShowStops();
  VRM2_DATA_SYMBOL fx = Symbol(2, u"EURUSD", u"102", 4);
  fx.PipsRatio = 100, fx.minVolume = 0.01, fx.volumeStep = 0.01, fx.maxVolume = 50;
  AddProduct(fx);
  FileDict({Code("101", u"XAUUSD"), Code("102", u"EURUSD", u"", u"", u"", 4)});
  const struct {
    const char* name;
    std::function<void()> setup;
    CString box;
  } rows[] = {
      // (at a price where 700 points below is still a price: a stop-loss under zero is refused
      // by its band first)
      {"a pending stop-loss of 700 points goes out as 70000",
       [&] {
         // 700 points are 7.00 in price, so from 9.2345 the stop loss is 2.2345, still above zero.
         // The points field is 16 bits wide and cannot hold 700 x 100 = 70000.
         Open(1, 1, "EURUSD", 9.2343, 9.2345);
         Type(dlg.m_editPrice, u"9.2345");
         dlg.m_bPointsMode = 1, dlg.m_bStopLoss = 1;
         Type(dlg.m_editStopLoss, u"700");
       },
       T(63441) + u"(0 - 65535)"},
      {"a take-profit likewise",
       [&] {
         Open(1, 1, "EURUSD", 1.2343, 1.2345);
         Type(dlg.m_editPrice, u"1.2345");
         dlg.m_bPointsMode = 1, dlg.m_bTakeProfit = 1;
         // The smallest whole number that no longer fits: 656 x 100 = 65600 is above 65535, while
         // 655 would give 65500.
         Type(dlg.m_editTakeProfit, u"656");
       },
       T(63447) + u"(0 - 65535)"},
      {"no quote yet",
       [&] {
         Open(1);
         // The quote is taken away after opening, so the check has to happen at the confirmation
         // and not only when the dialog is shown.
         Quote("XAUUSD", 0, 0);
       },
       u"产品数据装载中..."},
      {"the product lost its symbol record",
       [&] {
         Open(1);
         Store().FindProduct("XAUUSD")->symbol = nullptr;
       },
       u"产品数据装载中..."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.setup();
    Type(dlg.m_editLots, u"0.10");
    Confirm();
    // Waiting past the normal send time shows that the refusal left no delayed send behind.
    Wait(300);
    EXPECT_EQ(Boxes(), std::vector<CString>{row.box});
    EXPECT_TRUE(transport.sent.empty());
    EXPECT_EQ(TradeRequestSequence, 100u);
    EXPECT_EQ(dlg.m_nSubmitState, 0);
    // The last row clears this pointer in the shared store. It is put back after each row, so no
    // later step meets a product without its symbol record.
    Store().FindProduct("XAUUSD")->symbol = CInterfaceSymbol::GetInstance()->Find(1);
  }
}

TEST_F(SubmitTest, EachRequestIsNumberedRegisteredThenLoggedOnce) {
  // Market, pending, modification: one of each, in order.
  ASSERT_TRUE(Open(1));
  Type(dlg.m_editLots, u"0.10");
  Confirm();
  // A double click must not order twice: the counter moves by one only, from 100 to 101.
  Confirm();  // ignored while submitting
  EXPECT_EQ(TradeRequestSequence, 101u);
  // The clock is not moved anywhere in this test, so number, registration and log line must all
  // exist at the confirmation, before the record leaves. An answer can then be matched however
  // early it comes.
  EXPECT_EQ(*Store().FindRequest(101), 1);
  dlg.OnMarketOrderResult(nullptr, 0, 101);
  dlg.CloseAfterResult();

  ASSERT_TRUE(Open(2, 1));
  // The radio picks the limit order on the sell side; the price typed next, 2351.00, accordingly
  // lies above the bid.
  dlg.SendMessage(0x4E6);
  Type(dlg.m_editPrice, u"2351.00");
  Type(dlg.m_editLots, u"0.20");
  Confirm();
  EXPECT_EQ(*Store().FindRequest(102), 3);
  dlg.OnPendingOrderResult(nullptr, 0, 0, 102);
  dlg.CloseAfterResult();

  const VRM2_DATA_ORDER stored = StoredOrder();
  ASSERT_TRUE(dlg.OpenModifyOrder(&stored, -1));
  Type(dlg.m_editPrice, u"2339.50");
  Confirm();
  EXPECT_EQ(*Store().FindRequest(103), 4);

  const std::string log = Log();
  for (const char* line : {
           "【市价下单】accountid=80001,dir=1,type=1,status=1,symbol=XAUUSD,volume=0.10,range=50,price=2350.350000,"
           "usedip=0,stoploss=0.000000,takeprofit=0.000000,losspoint=0,winpoint=0",
           "【挂单下单】accountid=80001,dir=2,type=2,status=1,symbol=XAUUSD,volume=0.20,Type=2,price=2351.000000,"
           "usedip=0,stoploss=0.000000,takeprofit=0.000000,losspoint=0,winpoint=0",
           "【修改挂单】accountid=80001,dir=2,utype=4,status=1,symbol=XAUUSD,volume=0.20,Type=2,price=2339.500000,"
           "usedip=0,stoploss=0.000000,takeprofit=0.000000,losspoint=0,winpoint=0",
       }) {
    const std::size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    // The search goes on one character after the first hit, so any second copy of the line is
    // found.
    EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "logged once";
    // The level tag stands at the start of the line, so the search goes back to the previous line
    // break. If there is none, npos + 1 wraps to 0 and the start of the log is used.
    EXPECT_EQ(log.substr(at > 2 ? log.rfind('\n', at) + 1 : 0, 4), "[3] ") << "level 3";
  }
}

TEST_F(SubmitTest, TheRecordLeavesAfterTheOrderDelayAndTimesOutSixtySecondsAfterTheSend) {
  const struct {
    const char* name;
    int delay;
    bool modify;
    int sendAt;  // ms after the confirmation
  } rows[] = {{"no delay", 0, false, 300}, {"three seconds", 3, false, 3000}, {"a modification", 0, true, 300}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    transport.sent.clear();
    // The delay is in seconds and belongs to the shared user object, so it outlives the dialog and
    // is reset at the end of the test.
    CCurrentUser::GetInstance()->submitDelay = std::uint8_t(row.delay);
    if (row.modify) {
      const VRM2_DATA_ORDER stored = StoredOrder();
      ASSERT_TRUE(dlg.OpenModifyOrder(&stored, -1));
      Type(dlg.m_editPrice, u"2338.00");
    } else {
      ASSERT_TRUE(Open(1));
    }
    Confirm();
    std::vector<CString> progress;
    // The loop stops 100 ms short of the send. For 3000 it waits 29 times, 2900 ms in all, and
    // samples the text at 300, 600 and so on up to 2700, which makes nine samples.
    for (int t = 100; t < row.sendAt; t += 100) {
      Wait(100);
      if (t % 300 == 0) progress.push_back(TextOf(dlg.m_btnProgress));
    }
    EXPECT_TRUE(transport.sent.empty()) << "nothing before " << row.sendAt << " ms";
    Wait(100);
    ASSERT_EQ(transport.sent.size(), 1u);
    EXPECT_EQ(transport.sent[0].kind, row.modify ? SentRequest::kUpdate : SentRequest::kPend);
    if (row.delay == 3) {
      EXPECT_EQ(progress.size(), 9u);
      // The dots change every 300 ms and start again after three. Blanks keep the text at one
      // length, so it does not shift on the button.
      EXPECT_EQ(progress[0], CString(u"提交中.  "));
      EXPECT_EQ(progress[1], CString(u"提交中.. "));
      EXPECT_EQ(progress[2], CString(u"提交中..."));
      EXPECT_EQ(progress[3], CString(u"提交中.  "));
    }
    // Counted from the send, 59900 ms is just inside the limit. With the three second delay 62900
    // ms have passed since the confirmation, so a timer started there would already have fired.
    Wait(59900);
    EXPECT_EQ(dlg.m_nSubmitState, 1) << "the time-out counts from the send";
    Wait(100);
    EXPECT_EQ(dlg.m_nSubmitState, 2);
    EXPECT_EQ(dlg.m_nResultCode, -2);
    // A time-out ends the waiting in the dialog but not the request: the server may still carry it
    // out, so the registration stays for its answer.
    EXPECT_NE(Store().FindRequest(transport.sent[0].requestId), nullptr) << "a late answer still lands";
    dlg.OnOrderConfirm();
  }
  CCurrentUser::GetInstance()->submitDelay = 0;
}

TEST_F(SubmitTest, HidingBeforeTheSendWithdrawsTheRegistration) {
  CCurrentUser::GetInstance()->submitDelay = 3;
  ASSERT_TRUE(Open(1));
  Confirm();
  // One of the three seconds has passed: the request is numbered and registered but has not left
  // yet.
  Wait(1000);
  EXPECT_NE(Store().FindRequest(101), nullptr);
  dlg.ShowWindow(SW_HIDE);
  // Together with the first second this goes well past the 3000 ms mark, so a send timer that
  // survived the hiding would show up here.
  Wait(5000);
  EXPECT_TRUE(transport.sent.empty()) << "no order leaves later by surprise";
  EXPECT_EQ(Store().FindRequest(101), nullptr);
  EXPECT_EQ(dlg.m_nSubmitState, 0);
  EXPECT_NE(Log().find("requestid=101"), std::string::npos);
  CCurrentUser::GetInstance()->submitDelay = 0;
}

TEST_F(SubmitTest, ResultsSaveTheValuesPlayTheirSoundAndWriteSummaryLinesOnSuccess) {
  const VRM2_CHICANG_INDENT position = Position(u"7001");
  // The sound follows the kind of order and not its outcome: a refusal and a time-out play the
  // same file as a success. The summary is written for a success alone, a market order to the
  // status text and a pending order as three lines.
  const struct {
    const char* name;
    int pending;
    int result;
    bool sounds, summary;
    int lastSound;
    const char16_t* file;
    size_t summaryLines;
    bool status;
    CString error;
  } rows[] = {
      {"market success", 0, 0, true, true, 0, u"sound\\deal_build.wav", 0, true, CString()},
      {"market success, sounds off", 0, 0, false, false, 0, nullptr, 0, false, CString()},
      {"market refusal", 0, 10, true, true, 0, u"sound\\deal_build.wav", 0, false, GetErrorText(10)},
      {"market time-out keeps no text", 0, -2, true, true, 0, u"sound\\deal_build.wav", 0, false, CString()},
      {"pending success", 1, 0, true, true, 2, u"sound\\pending_order.wav", 3, false, CString()},
      {"pending refusal", 1, 23, true, true, 2, u"sound\\pending_order.wav", 0, false, GetErrorText(23)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    sounds.calls.clear();
    services.lines.clear();
    services.status.Empty();
    services.summary = row.summary;
    CCurrentUser::GetInstance()->orderFlag = row.sounds;
    // A value no order kind uses, so the check below proves that the result wrote it. It is
    // written even in the row with the sounds off.
    CCurrentUser::GetInstance()->orderValue = -1;
    // The values must come from this row, so the file starts empty. They are saved on a refusal
    // and a time-out as well.
    home.Write("UserData/80001/OrderInfo.ini", "");
    ASSERT_TRUE(Open(1, row.pending));
    if (row.pending) Type(dlg.m_editPrice, u"2349.00");
    Type(dlg.m_editLots, u"0.30");
    Confirm();
    Wait(300);
    // The server's answer is built from the record that was sent, so it carries the right request
    // number; only the order number is new.
    VRM2_DATA_ORDER placed = transport.sent.back().order;
    placed.id = 6001, placed.status = 1;
    if (row.pending) dlg.OnPendingOrderResult(row.result == 0 ? &placed : nullptr, row.result, 0, placed.requestId);
    else dlg.OnMarketOrderResult(row.result == 0 ? &position : nullptr, row.result, placed.requestId);
    EXPECT_EQ(dlg.m_nSubmitState, 2);
    EXPECT_EQ(dlg.m_result.errorText, row.error);
    EXPECT_EQ(CCurrentUser::GetInstance()->orderValue, row.lastSound);
    if (row.file) {
      ASSERT_EQ(sounds.calls.size(), 1u);
      EXPECT_TRUE(sounds.calls[0].path.ToUtf8().ends_with(CString(row.file).ToUtf8()));
      EXPECT_EQ(sounds.calls[0].flags, 0x22013u);
    } else {
      EXPECT_TRUE(sounds.calls.empty());
    }
    const std::string ini = OrderInfo();
    // Pending orders save under keys of their own that begin with Con, so the two kinds do not
    // overwrite each other's last values.
    if (row.pending) {
      // 2349.00 was typed, yet 0 is expected here, so this key does not hold the typed price.
      EXPECT_NE(ini.find("ConPrice=0"), std::string::npos) << ini;
      EXPECT_NE(ini.find("ConHands=0.30"), std::string::npos) << ini;
      EXPECT_NE(ini.find("ConPips=0"), std::string::npos) << ini;
    } else {
      EXPECT_NE(ini.find("Band=50"), std::string::npos) << ini;
      EXPECT_NE(ini.find("Hands=0.30"), std::string::npos) << ini;
      EXPECT_NE(ini.find("nPips=0"), std::string::npos) << ini;
    }
    EXPECT_EQ(services.lines.size(), row.summaryLines);
    EXPECT_EQ(!services.status.IsEmpty(), row.status);
    if (row.status) {
      // The figures are those of the position: the volume reads 0.100000 although 0.30 lots were
      // typed.
      EXPECT_EQ(services.status, CString(u"市价开仓成功,交易账号=\"80001\",订单号=\"7001\",方向=\"T23410\",手数=\"0.100000\","
                                         u"产品=\"XAUUSD\",价格=\"2350.350000\",止盈=\"2360.000000\",止损=\"2340.000000\""));
    }
    if (row.summaryLines == 3) {
      // Here the figures come from the answered order, so the volume is the typed 0.30 and the
      // levels, which were never switched on, read 0.
      EXPECT_EQ(services.lines[0], CString(u"挂单成功,交易账号=\"80001\",订单号=\"6001\",方向=\"T23410\",手数=\"0.300000\","
                                           u"产品=\"XAUUSD\",价格=\"2349.000000\",止盈=\"0.000000\",止损=\"0.000000\""));
      // Each grid cell has a different text, so a field filled from the wrong column would be
      // noticed.
      EXPECT_EQ(services.lines[1], CString(u"仓位动态-挂单,交易账号=\"80001\",订单号=\"g0r1c9\",方向=\"g0r1c1\",手数=\"g0r1c2\","
                                           u"产品=\"g0r1c0\",价格=\"g0r1c4\",类型=\"g0r1c3\",有效期=\"g0r1c7\""));
      EXPECT_EQ(services.lines[2], CString(u"仓位动态-实时动态,交易账号=\"80001\",时间=\"g1r1c0\",状态=\"g1r1c1\",信息=\"g1r1c2\""));
    }
    if (row.result == 0 && !row.pending) {
      EXPECT_EQ(dlg.m_result.id, CString(u"7001"));
      EXPECT_DOUBLE_EQ(dlg.m_result.price, 2350.35);
      EXPECT_DOUBLE_EQ(dlg.m_result.takeProfit, 2360.00);
    }
    if (row.result == 0 && row.pending) { EXPECT_EQ(dlg.m_result.id, CString(u"6001")); }
    dlg.OnOrderConfirm();
    dlg.CloseAfterResult();
  }
  // The flag belongs to the shared user object; one row switched the sounds off, and later tests
  // expect them on.
  CCurrentUser::GetInstance()->orderFlag = 1;
}

TEST_F(SubmitTest, AnswersOfAnotherRequestChangeNothing) {
  ASSERT_TRUE(Open(1));
  Confirm();
  Wait(300);
  const DWORD current = transport.sent.back().requestId;
  VRM2_DATA_ORDER late;
  // One below the current number, as an answer to the previous request would carry when it arrives
  // late.
  late.id = 9, late.posid = 99, late.requestId = current - 1;
  VRM2_DATA_ORDER answer;
  answer.id = 10, answer.posid = 100, answer.requestId = current;
  const VRM2_CHICANG_INDENT other = Position(u"99"), mine = Position(u"100");

  // The rows build on each other and must keep their order. The order record alone leaves the
  // dialog waiting in state 1 and is only kept; the position then completes the request and clears
  // the kept record, so its posid goes from 0 to 100 and back to 0.
  const struct {
    const char* name;
    std::function<void()> act;
    int state;
    DWORD keptPosition;
  } rows[] = {
      {"an earlier request's order record", [&] { dlg.SetServerOrder(late, late.requestId); }, 1, 0},
      {"its position", [&] { dlg.OnMarketOrderResult(&other, 0, late.requestId); }, 1, 0},
      {"its refusal", [&] { dlg.OnMarketOrderResult(nullptr, 17, late.requestId); }, 1, 0},
      {"the current order record", [&] { dlg.SetServerOrder(answer, current); }, 1, 100},
      {"the current position completes", [&] { dlg.OnMarketOrderResult(&mine, 0, current); }, 2, 0},
      {"a repeated answer after the result", [&] { dlg.OnMarketOrderResult(&other, 5, current); }, 2, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.act();
    EXPECT_EQ(dlg.m_nSubmitState, row.state);
    EXPECT_EQ(dlg.m_keptOrder.posid, row.keptPosition);
  }
  // The repeated answer carried position 99 and code 5. The first result must stand, so the dialog
  // still shows 100 and code 0.
  EXPECT_EQ(dlg.m_result.id, CString(u"100"));
  EXPECT_EQ(dlg.m_nResultCode, 0);
  // Nothing of the finished request may remain in the kept record, or the next order would start
  // out with its numbers.
  EXPECT_EQ(dlg.m_keptOrder.id, 0u);
  EXPECT_EQ(dlg.m_keptOrder.refId, 0u);
}

}  // namespace
