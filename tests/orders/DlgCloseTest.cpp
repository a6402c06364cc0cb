// The close dialog's single close: opening for a position, quick close, the checks, the close
// request with its delay and time-out, the results and their buttons, notices, the display, and
// runs against the demo broker.
#include <QTest>

#include <set>

#include "OrderBrokerKit.h"
#include "support/NumberBoxKit.h"
#include "orders/DlgPingCang.h"
#include "support/WndTestKit.h"
#include "trading/PellantDlg.h"

namespace {

// The dialog under test is a plain member, and googletest builds a new fixture object for each
// test, so quotes kept in the dialog by one test don't reach the next. Quotes go in through
// OnQuote, and positions are both stored and handed over.
class CloseTest : public OrderDialogTest {
 protected:
  void SetUp() override {
    // The base fixture has to be up first, because its owner window is the dialog's parent. A
    // failed ASSERT here makes googletest skip the test body.
    OrderDialogTest::SetUp();
    ASSERT_TRUE(close.CreateTradeWindow(CDlgPingCang::kTemplateId, owner.m_hWnd));
  }
  void TearDown() override {
    // Reverse order of SetUp: the dialog goes while its owner window is still there. googletest
    // runs TearDown even after a failed SetUp, so this line can also run when the window was not
    // created.
    close.DestroyWindow();
    OrderDialogTest::TearDown();
  }
  // A buy (or sell) position of `lots` XAUUSD opened at 2340.00, stored and as displayed.
  VRM2_CHICANG_INDENT Position(BYTE direction = 1, double lots = 1.00, DWORD id = 5001) {
    // Two records describe one position: the store takes the numeric id and a UTF-16 symbol, while
    // the dialog gets the id as decimal text in `key`, e.g. 5001 as "5001". Both must carry the
    // same values, or the dialog and the store would disagree.
    _st_Data2_Pos p;
    p.PositionId = id, p.direction = direction, p.volume = lots, p.symbol = u"XAUUSD", p.openPrice = 2340.00;
    Store().AddPosition(p);
    VRM2_CHICANG_INDENT d;
    d.key = FormatString(u"%u", id), d.symbol = "XAUUSD", d.volume = lots, d.direction = direction, d.openPrice = 2340.00;
    return d;
  }
  // Call this before OpenClose when the dialog should open with a price, since opening works from
  // the quote it already keeps.
  void CloseQuote(double bid, double ask) {
    QuoteNotice q;
    q.symbol = "XAUUSD", q.bid = bid, q.ask = ask, q.last = bid;
    close.OnQuote(q, "XAUUSD");
  }
  // `noQuickClose` defaults to TRUE, so opening sends nothing by itself whatever the settings say.
  // `price` matters when no quote is kept for the symbol. Messages are pumped at the end so that
  // anything posted during opening is handled before the checks.
  void OpenClose(const VRM2_CHICANG_INDENT& d, BOOL noQuickClose = TRUE, double price = 0) {
    close.OpenForPosition(d, 0, noQuickClose, price);
    close.Popup();
    PumpMessages();
  }
  // SendMessage returns after the handler has run, so the new state can be checked on the next
  // line. The same message serves the result view, where it presses whatever the confirm button
  // then stands for.
  void ConfirmClose() { close.SendMessage(CDlgPingCang::kMsgConfirm); }
  // Paints what is still pending before the window is rendered. The picture is written for
  // viewing; no check here compares it.
  void ClosePicture(const std::string& name) {
    close.UpdateWindow();
    RenderWindowToPng(&close, std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/" + name + ".png");
  }

  CDlgPingCang close;
};

TEST_F(CloseTest, OpeningOffersTheWholePositionWithItsBandAndDirection) {
  CloseQuote(2350.00, 2350.35);
  OpenClose(Position(1, 1.00));
  EXPECT_EQ(close.ShowingFlag(), 1);
  EXPECT_EQ(TextOf(close), FormatString(u"%s #%s", T(14000), CString(u"5001")));
  EXPECT_EQ(TextOf(close.m_editLots), CString(u"1.00"));
  // The most that can be closed is the position's own volume, here 1.00.
  EXPECT_DOUBLE_EQ(close.m_editLots.m_dMaximum, 1.00);
  EXPECT_EQ(close.m_editLots.m_nDecimals, 2);
  EXPECT_EQ(close.m_nDigits, 2);
  // Both radios are locked, the checked one included: they show the position's direction, which
  // the user can't change in a close.
  EXPECT_EQ(close.m_radioBuy.m_nState, CMySkinRadioButton::kCheckedLocked);
  EXPECT_EQ(close.m_radioSell.m_nState, CMySkinRadioButton::kUncheckedLocked);
  EXPECT_EQ(TextOf(close.m_editBand), CString(u"50")) << "the symbol's range";

  // Band maxima by account type: 0 / 2 / 4 take their range, others the first, as the new-order
  // dialog has them; 0 counts as 1.
  const struct {
    BYTE type;
    WORD kind0, kind2, kind4;
    double maximum;
  } rows[] = {{0, 50, 20, 30, 50}, {2, 50, 20, 30, 20}, {4, 50, 20, 30, 30}, {7, 50, 20, 30, 50}, {0, 0, 20, 30, 1}};
  // The account and the symbol are changed before each opening because the maximum is worked out
  // when the dialog opens. The three ranges differ, so reading the wrong one shows: type 2 must
  // give 20 and type 4 must give 30. In the last row, type 0 with a range of 0 gives 1.
  for (const auto& row : rows) {
    VRM2_ACCOUNT_INFO account = Store().GetCurrentAccount();
    account.Status = row.type;
    Store().SetCurrentAccount(account);
    VRM2_DATA_SYMBOL* s = CInterfaceSymbol::GetInstance()->Find(1);
    s->uRange_ = row.kind0, s->uRangeKind2 = row.kind2, s->uRangeKind4 = row.kind4;
    OpenClose(Position(1, 1.00));
    EXPECT_DOUBLE_EQ(close.m_editBand.m_dMaximum, row.maximum) << "type " << int(row.type);
  }

  // The loop writes to the shared symbol entry and its last row leaves the range at 0. It goes
  // back to 50 because the stored-band checks below count on that limit.
  CInterfaceSymbol::GetInstance()->Find(1)->uRange_ = 50;
  // A stored band wins; without a kept quote the passed price is the close side's price.
  home.Write("UserData/80001/OrderInfo.ini", "[XAUUSD]\nBand=7\n");
  // Without this the quote kept from the start of the test would win over the passed price. The
  // position is a sell, which is closed by buying, so 2351.10 must land in the ask.
  close.m_quotes.clear();
  OpenClose(Position(2, 0.50, 5002), TRUE, 2351.10);
  EXPECT_EQ(TextOf(close.m_editBand), CString(u"7"));
  EXPECT_DOUBLE_EQ(close.m_quote.ask, 2351.10);
  EXPECT_EQ(close.m_radioSell.m_nState, CMySkinRadioButton::kCheckedLocked);
  // A stored band beyond what the account kind may send is kept within it.
  home.Write("UserData/80001/OrderInfo.ini", "[XAUUSD]\nBand=70\n");
  OpenClose(Position(2, 0.50, 5002), TRUE, 2351.10);
  EXPECT_EQ(TextOf(close.m_editBand), CString(u"50"));

  // An unknown product: the message, nothing else.
  close.ShowWindow(SW_HIDE);
  // The stored position keeps XAUUSD; only the record handed to the dialog names the unknown
  // product, so the failed lookup must come from that record.
  VRM2_CHICANG_INDENT unknown = Position(1, 1, 5003);
  unknown.symbol = "NOPE";
  // Called directly, since OpenClose would go on to Popup and show the dialog anyway. It was
  // hidden before, so a showing flag of 0 proves that the refused opening did not bring it back.
  close.OpenForPosition(unknown, 0, TRUE, 0);
  EXPECT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, CString(u"产品数据装载中..."));
  EXPECT_EQ(close.ShowingFlag(), 0);
}

TEST_F(CloseTest, QuickCloseSendsWithoutAClickAndWithoutBandWhenTheFlagIsClear) {
  CloseQuote(2350.00, 2350.35);
  const struct {
    int closeMode;
    BYTE bandFlag;
    BOOL noQuickClose;
    bool sent;
    WORD range;
    bool bandSaved;
  } rows[] = {{1, 0, FALSE, true, 0, false}, {1, 1, FALSE, true, 50, true}, {1, 0, TRUE, false, 0, false},
              {0, 0, FALSE, false, 0, false}};
  // A quick close needs both CloseMode 1 and a clear noQuickClose; rows three and four each break
  // one of the two. The band flag then decides what goes out: range 0 and nothing stored when
  // clear, range 50 and the band stored when set.
  for (const auto& row : rows) {
    transport.sent.clear();
    // Emptied for each row, because the second row stores a band and the third expects none in the
    // file.
    home.Write("UserData/80001/OrderInfo.ini", "");
    TradeSettings settings;
    settings.CloseMode = row.closeMode;
    Store().SetTradeSettings(settings);
    services.bandFlag = row.bandFlag != 0;
    OpenClose(Position(1, 1.00), row.noQuickClose);
    // Lets the send timer run out; the request does not leave inside the opening call.
    Wait(300);
    SCOPED_TRACE(testing::Message() << "CloseMode " << row.closeMode << " flag " << int(row.bandFlag));
    ASSERT_EQ(transport.sent.size(), row.sent ? 1u : 0u);
    if (row.sent) { EXPECT_EQ(transport.sent[0].order.range, row.range); }
    if (row.sent && !row.bandFlag) { EXPECT_EQ(TextOf(close.m_editBand), CString(u"0")); }
    EXPECT_EQ(home.Read("UserData/80001/OrderInfo.ini").find("Band") != std::string::npos, row.bandSaved);
    // Ends the submission of the rows that sent something. For the others no submission is running
    // and the answer is ignored. Hiding and clearing the state then let the next row open in the
    // input view.
    close.OnCloseResult(nullptr, 5, close.m_dwRequestId);
    close.ShowWindow(SW_HIDE);
    close.m_nSubmitState = 0;
  }
}

TEST_F(CloseTest, ValidationRefusesLotsOffTheStepOrBeyondThePositionAndBadBands) {
  CloseQuote(2350.00, 2350.35);
  // A step of 0.1 makes 0.15 a refusal although it has no more than two decimals. It is set before
  // the dialog opens so that the checks work with it.
  ProductSettings s = MakeProductSettings(gold);
  s.volumeStep = 0.1;
  ProductSettingsMap::Instance().Set("XAUUSD", s);
  OpenClose(Position(1, 1.00));
  const struct {
    const char16_t *lots, *band;
    bool ok;
    CString box;
  } rows[] = {
      {u"0.15", u"10", false, u"T31000 0.10"}, {u"0.20", u"10", true, {}},  {u"0", u"10", false, u"T31000 0.10"},
      {u"1.10", u"10", false, u"T31000 0.10"}, {u"0.20", u"", false, T(30684)},
      {u"0.20", u"51", false, T(30693) + u"(1 50)"},
      // A range of 0 lets the server fill at any price: refused as the new-order dialog does.
      {u"0.20", u"0", false, T(30693) + u"(1 50)"},
  };
  // The dialog stays open over all rows, so both boxes are typed anew each time. 0.15 is off the
  // step, 0 is no volume and 1.10 exceeds the position of 1.00, and all three give the same text.
  // An empty band has a message of its own; 0 and 51 fall outside 1 to 50.
  for (const auto& row : rows) {
    Type(close.m_editLots, row.lots);
    Type(close.m_editBand, row.band);
    EXPECT_EQ(close.ValidateClose(TRUE) != FALSE, row.ok) << CString(row.lots).ToUtf8();
    // Takes the messages of this row alone, so a refusal must show exactly one box and an accepted
    // input none.
    const std::vector<CString> boxes = Boxes();
    if (row.box.IsEmpty()) EXPECT_TRUE(boxes.empty());
    else EXPECT_EQ(boxes, std::vector<CString>{row.box}) << CString(row.lots).ToUtf8();
  }
  // Stepping: at the position's volume up stays, down goes one step; near the minimum nothing.
  const struct {
    const char16_t* from;
    BOOL up;
    const char16_t* to;
  } steps[] = {{u"1.00", TRUE, u"1.00"}, {u"1.00", FALSE, u"0.90"}, {u"0.01", FALSE, u"0.01"}, {u"0.05", FALSE, u"0.01"}};
  // Written straight into the open dialog. From 0.05 one step down would be -0.05, so the result
  // stops at the minimum of 0.01; from 1.00 one step up would be 1.10, more than the position, so
  // the value stays.
  close.m_dLotStep = 0.1, close.m_dMinLots = 0.01;
  for (const auto& row : steps) {
    Type(close.m_editLots, row.from);
    close.StepLots(row.up);
    EXPECT_EQ(TextOf(close.m_editLots), CString(row.to)) << CString(row.from).ToUtf8();
  }
}

TEST_F(CloseTest, TheCloseRecordTakesTheOppositeSideAtItsPrice) {
  // The log line read at the end of the test depends on the log level.
  g_nLogLevel = 4;
  const struct {
    BYTE direction;
    BYTE closeDirection;
    double price;
  } rows[] = {{1, 2, 2350.00}, {2, 1, 2350.35}};
  // A buy (1) is closed by a sell (2) at the bid, and a sell by a buy at the ask. The quotes have
  // a third decimal on purpose: with two digits 2350.004 must go out as 2350.00 and 2350.346 as
  // 2350.35.
  for (const auto& row : rows) {
    transport.sent.clear();
    CloseQuote(2350.004, 2350.346);
    // Gives the positions the numbers 5011 and 5012, so the rows don't share an entry and the log
    // line can be tied to the first row.
    OpenClose(Position(row.direction, 0.30, 5010 + row.direction));
    Type(close.m_editBand, u"12");
    ConfirmClose();
    Wait(300);
    ASSERT_EQ(transport.sent.size(), 1u);
    const VRM2_DATA_ORDER& o = transport.sent[0].order;
    EXPECT_EQ(o.direction, row.closeDirection);
    EXPECT_DOUBLE_EQ(o.price, row.price) << "rounded to the digits";
    EXPECT_EQ(o.type, 8);
    EXPECT_EQ(o.status, 1);
    // id, refId and posid all carry the number of the position being closed. The request has a
    // number of its own, requestId, by which its answer is matched.
    EXPECT_EQ(o.id, 5010u + row.direction);
    EXPECT_EQ(o.refId, o.id);
    EXPECT_EQ(o.posid, o.id);
    EXPECT_EQ(o.accountId, 80001u);
    EXPECT_EQ(o.userId, 7u);
    EXPECT_DOUBLE_EQ(o.volume, 0.30);
    EXPECT_EQ(o.validity, 1);
    EXPECT_EQ(o.range, 12) << "the band the user set, in points (ratio 1)";
    // The request is still registered after the send, while its answer is awaited. FindRequest
    // gives null for an unknown number, so this dereference relies on the entry being there.
    EXPECT_EQ(*Store().FindRequest(o.requestId), 5);
    // Answers the request before the next row opens the dialog, so that row does not start in the
    // middle of a submission.
    close.OnCloseResult(nullptr, 5, o.requestId);
    close.ShowWindow(SW_HIDE);
  }
  // The first row's line: the direction is the traded side, 2 for a closed buy, and the price is
  // the rounded one, not 2350.004.
  EXPECT_NE(Log().find("【市价平仓】id=5011,posid=5011,accountid=80001,dir=2,type=8,status=1,symbol=XAUUSD,volume=0.30,"
                       "range=12,price=2350.000000"),
            std::string::npos)
      << Log();
}

TEST_F(CloseTest, TheCloseLeavesAfterTheDelayAndTimesOutAMinuteAfterTheSend) {
  // The delay is in seconds, so 3 means 3000 ms. The current user is a shared object, hence the
  // reset to 0 at the end of the test.
  CCurrentUser::GetInstance()->submitDelay = 3;
  CloseQuote(2350.00, 2350.35);
  OpenClose(Position());
  ConfirmClose();
  std::set<std::u16string> shown;
  // Nine waits of 300 ms come to 2700 ms; the single wait after the checks completes the 3000 ms
  // and releases the request. The texts are gathered in a set, so this proves that all three
  // appear and no others, but not their order.
  for (int t = 300; t < 3000; t += 300) {
    Wait(300);
    shown.insert(TextOf(close.m_btnStatus).Str());
  }
  EXPECT_EQ(shown, (std::set<std::u16string>{u"提交中.  ", u"提交中.. ", u"提交中..."})) << "the animation cycles";
  EXPECT_TRUE(transport.sent.empty()) << "nothing before 3000 ms";
  Wait(300);
  ASSERT_EQ(transport.sent.size(), 1u);
  // The minute counts from the send, not from the confirm 3000 ms earlier: after 59900 ms the
  // dialog is still submitting, and 100 ms more end it.
  Wait(59900);
  EXPECT_EQ(close.m_nSubmitState, 1);
  Wait(100);
  EXPECT_EQ(close.m_nSubmitState, 2);
  // No answer came in, so this code is the dialog's own. The time-out uses state 2 like a real
  // result, and the code is what tells them apart.
  EXPECT_EQ(close.m_nResultCode, -2);
  EXPECT_TRUE(close.m_btnStatus.IsWindowVisible());
  EXPECT_EQ(TextOf(close.m_btnStatus), T(23711));
  EXPECT_FALSE(close.m_btnConfirm.IsWindowVisible());
  ClosePicture("close-timeout");
  // Closing after the time-out re-requests the lists first.
  close.OnCancel();
  EXPECT_EQ(services.calls, std::vector<std::string>{"request lists"});
  CCurrentUser::GetInstance()->submitDelay = 0;
}

TEST_F(CloseTest, ResultsPlayTheCloseSoundAndWriteTheLineOnlyForASuccessWithARecord) {
  // The tests that read services.status switch this on first.
  services.summary = true;
  const struct {
    const char* name;
    int code;
    bool record;
    bool line;
    CString confirm, second;
  } rows[] = {{"success with the record", 0, true, true, T(61533), T(61536)},
              {"success without a record", 0, false, false, T(61533), T(61536)},
              {"refusal", 17, false, false, u"返回", T(61539)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    services.status.Empty();
    services.calls.clear();
    sounds.calls.clear();
    CloseQuote(2350.00, 2350.35);
    OpenClose(Position(1, 1.00));
    Type(close.m_editLots, u"0.40");
    // Comes before the confirm, when no request is out. Even a success code must not move the
    // dialog to the result view then.
    close.OnCloseResult(nullptr, 0, 0);
    EXPECT_EQ(close.m_nSubmitState, 0) << "not submitting: ignored";
    ConfirmClose();
    Wait(300);
    // Taken from what was really sent, so that adding 7 below gives a number that does not belong
    // to this request.
    const DWORD request = transport.sent.back().requestId;
    close.OnCloseResult(nullptr, 9, request + 7);
    EXPECT_EQ(close.m_nSubmitState, 1) << "another request's answer";
    _st_Data2_Pos p;
    // The position and order numbers differ on purpose; with equal ones the check of the status
    // line could not tell which was used.
    p.PositionId = 5001, p.orderId = 8001, p.direction = 1, p.symbol = u"XAUUSD", p.closePrice = 2350.00;
    close.OnCloseResult(row.record ? &p : nullptr, row.code, request);
    EXPECT_EQ(close.m_nSubmitState, 2);
    EXPECT_EQ(TextOf(close.m_btnConfirm), row.confirm);
    EXPECT_EQ(TextOf(close.m_btnClose), row.second);
    EXPECT_EQ(CCurrentUser::GetInstance()->orderValue, 1);
    // One sound per result, and the same one for the refusal as for the successes. The early
    // answer and the foreign answer above must have played none.
    ASSERT_EQ(sounds.calls.size(), 1u);
    EXPECT_TRUE(sounds.calls[0].path.ToUtf8().ends_with("deal_close.wav"));
    EXPECT_EQ(!services.status.IsEmpty(), row.line);
    // One number for the close, the position's, as the positions list names it (not the number
    // of the order that opened it, 8001).
    if (row.line) {
      // The lots are the 0.40 typed, since the record leaves its volume unset; the price is the
      // record's closing price, written with six decimals.
      EXPECT_EQ(services.status, CString(u"平仓成功,交易账号=\"80001\",订单号=\"5001\",方向=\"T23413\",手数=\"0.40\","
                                         u"产品=\"XAUUSD\"，价格=\"2350.000000\""));
    }
    // Holds for the row without a record too, so the line can't depend on the answer bringing one.
    if (row.code == 0) { EXPECT_EQ(close.ResultNumberLine(), CString(u"XAUUSD #5001")); }
    EXPECT_EQ(close.m_keptOrder.posid, 0u);
    // Checked for the refusal as well: storing the band does not depend on the close succeeding.
    EXPECT_NE(home.Read("UserData/80001/OrderInfo.ini").find("Band=50"), std::string::npos) << "the band is saved";
    ClosePicture(std::string("close-") + (row.code ? "failure" : "success"));
    // The result buttons.
    if (row.code == 0 && row.record) {
      // After a success either button hides the dialog, but they lead to different calls: the
      // confirm button leaves "after close" twice, the other one "after close" and then "bring
      // panel". Whole lists are compared, so an extra or swapped call fails.
      ConfirmClose();
      EXPECT_EQ(services.calls, (std::vector<std::string>{"after close", "after close"}));
      EXPECT_FALSE(close.IsWindowVisible());
    } else if (row.code == 0) {
      close.SendMessage(CDlgPingCang::kMsgClose);
      EXPECT_EQ(services.calls, (std::vector<std::string>{"after close", "bring panel"}));
      EXPECT_FALSE(close.IsWindowVisible());
    } else {
      // After a refusal the same button means going back: the dialog stays open and the user can
      // correct the input and send again.
      ConfirmClose();
      EXPECT_EQ(close.m_nSubmitState, 0) << "back to the input view";
      EXPECT_TRUE(close.m_editLots.IsWindowVisible());
    }
  }
}

// The close dialog's two numeric boxes with the same inputs typed or pasted: what each shows,
// whether the tip names what it takes, and what the confirm then closes (the lots and band as
// shown, or nothing). The position holds 1.00 lot; the band takes 0-50 whole points.
TEST_F(CloseTest, TypedAndPastedLotsAndBandsAreTakenAsShownOrRefusedWithTheTip) {
  // `rows` is matched by index with the list that numberbox::Inputs builds from `valid`, so its
  // order must follow that list. The same input can end differently per box: 13 exceeds the 1.00
  // lot and sends nothing, but is a proper band and goes out as 13.
  const struct {
    bool lots;
    const char* valid;
    const char16_t* tip;
    struct {
      const char16_t* shown;
      bool tip;
      double sent;  // lots or band points; -1: nothing
    } rows[7];
  } boxes[] = {
      {true, "0.40", u"T65620 0.00 1.00 2",
       {{u"0.40", false, 0.40}, {u"1", true, 1.00}, {u"13", true, -1}, {u"0.00", true, -1}, {u"", true, -1},
        {u"", true, -1}, {u"", false, -1}}},
      {false, "10", u"T65623 0 50",
       {{u"10", false, 10}, {u"1", true, 1}, {u"13", true, 13}, {u"0005", true, 5}, {u"", true, -1},
        {u"", true, -1}, {u"", false, -1}}},
  };
  CloseQuote(2350.00, 2350.35);
  for (const auto& b : boxes) {
    const std::vector<numberbox::Input> inputs = numberbox::Inputs(b.valid);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      SCOPED_TRACE(std::string(b.valid) + " / " + inputs[i].name);
      OpenClose(Position(1, 1.00));
      // Both boxes run through the same steps from here; `b.lots` decides which box gets the input
      // and which field of the order is compared.
      CTradeEdit2& box = b.lots ? close.m_editLots : close.m_editBand;
      numberbox::Enter(box.m_hWnd, inputs[i]);
      PumpMessages();
      EXPECT_EQ(numberbox::Shown(box.m_hWnd), CString(b.rows[i].shown));
      // The tip must belong to this very box. An empty box alone does not decide it: three inputs
      // end empty, two with the tip and the last without.
      EXPECT_EQ(CInputTip::ShownBox() == box.m_hWnd, b.rows[i].tip);
      if (b.rows[i].tip) { EXPECT_EQ(CInputTip::ShownText(), CString(b.tip)); }
      ConfirmClose();
      Wait(300);
      // A tip does not by itself block the close: 1 lot is entered with the tip showing and is
      // still sent as 1.00.
      if (b.rows[i].sent < 0) {
        EXPECT_TRUE(transport.sent.empty()) << "nothing goes out";
      } else {
        ASSERT_EQ(transport.sent.size(), 1u);
        const VRM2_DATA_ORDER& o = transport.sent[0].order;
        EXPECT_NEAR(b.lots ? o.volume : double(o.range), b.rows[i].sent, 1e-9);
      }
      // Puts everything back for the next input: sent requests, collected messages, window and
      // state. The position is removed because the next pass stores number 5001 again.
      transport.sent.clear();
      Boxes();
      close.ShowWindow(SW_HIDE);
      close.m_nSubmitState = 0;
      Store().RemovePosition(5001);
    }
  }
}

TEST_F(CloseTest, KeysNoticesAndTheSpinAreas) {
  CloseQuote(2350.00, 2350.35);
  OpenClose(Position(1, 1.00));
  // Spin areas step lots and band once at the press, then every 300 ms while held.
  Type(close.m_editBand, u"10");
  // This point lies on the band's up arrow. The press itself steps from 10 to 11, and 600 ms of
  // holding add two more steps, which gives 13.
  close.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(183, 118));
  EXPECT_EQ(TextOf(close.m_editBand), CString(u"11"));
  Wait(600);
  close.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(183, 118));
  EXPECT_EQ(TextOf(close.m_editBand), CString(u"13"));
  close.m_dLotStep = 0.1;
  // Twenty pixels higher are the lots, here the down arrow. Press and release with no time between
  // them make exactly one step, from 1.00 to 0.90.
  close.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(183, 98));
  close.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(183, 98));
  EXPECT_EQ(TextOf(close.m_editLots), CString(u"0.90"));
  // Enter confirms; while submitting Escape does nothing.
  MSG enter{close.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  // Handed straight to the dialog's filter; TRUE means the key was consumed and must not be
  // dispatched further.
  EXPECT_TRUE(close.PreTranslateMessage(&enter));
  EXPECT_EQ(close.m_nSubmitState, 1);
  // The request is on its way, so leaving now would lose its answer; the dialog has to stay
  // visible.
  close.OnCancel();
  EXPECT_TRUE(close.IsWindowVisible());
  // Hiding before the send withdraws the registration.
  const DWORD request = close.m_dwRequestId;
  // No time has passed since the confirm, so the request has not gone out yet. Its number was read
  // beforehand, to look it up after the hide.
  close.ShowWindow(SW_HIDE);
  EXPECT_EQ(Store().FindRequest(request), nullptr);
  // Twice the time after which other tests find the request sent, so a timer left running would
  // show.
  Wait(600);
  EXPECT_TRUE(transport.sent.empty());
  // 152 for the shown symbol re-reads the product; 181 repaints; other symbols are ignored.
  OpenClose(Position(1, 1.00));
  // The new step is in the symbol table, but the open dialog works with its own copy. It keeps
  // 0.01 after a notice for symbol 99 and takes 0.25 when the notice names symbol 1, which is
  // XAUUSD.
  CInterfaceSymbol::GetInstance()->Find(1)->volumeStep = 0.25;
  close.SendMessage(CDlgPingCang::kMsgDataNotify, 152, 99);
  EXPECT_DOUBLE_EQ(close.m_dLotStep, 0.01);
  close.SendMessage(CDlgPingCang::kMsgDataNotify, 152, 1);
  EXPECT_DOUBLE_EQ(close.m_dLotStep, 0.25);
}

TEST_F(CloseTest, EachViewShowsItsControls) {
  CloseQuote(2350.00, 2350.35);
  OpenClose(Position(1, 1.00));
  const struct {
    const char* view;
    std::function<void()> enter;
    bool lots, lotsEnabled, buttons, status, radios;
  } rows[] = {
      {"input", [] {}, true, true, true, false, true},
      {"submitting", [&] { ConfirmClose(); }, true, false, false, true, true},
      {"result", [&] {
         Wait(300);
         close.OnCloseResult(nullptr, 0, close.m_dwRequestId);
       }, false, false, true, false, false},
  };
  // The rows build on each other: each `enter` starts from the view the row before left, so they
  // can't be reordered or run alone.
  for (const auto& row : rows) {
    row.enter();
    SCOPED_TRACE(row.view);
    EXPECT_EQ(close.m_editLots.IsWindowVisible() != FALSE, row.lots);
    EXPECT_EQ(close.m_editLots.IsWindowEnabled() != FALSE, row.lotsEnabled);
    EXPECT_EQ(close.m_btnConfirm.IsWindowVisible() != FALSE, row.buttons);
    EXPECT_EQ(close.m_btnStatus.IsWindowVisible() != FALSE, row.status);
    EXPECT_EQ(close.m_radioBuy.IsWindowVisible() != FALSE, row.radios);
    // Stays disabled in all three views, even where the radio is visible.
    EXPECT_FALSE(close.m_radioBuy.IsWindowEnabled());
    EXPECT_FALSE(close.m_grid.IsWindowVisible());
    EXPECT_FALSE(close.m_editHidden[0].IsWindowVisible());
  }
}

TEST_F(CloseTest, ScriptedPartialCloseWithTheBandOneUp) {
  // With the usual range of 50 the up arrow could not take the band from 50 to 51.
  CInterfaceSymbol::GetInstance()->Find(1)->uRange_ = 100;
  CloseQuote(2350.00, 2350.35);
  OpenClose(Position(1, 1.00));
  Type(close.m_editBand, u"50");
  close.m_editLots.SetFocus();
  close.m_editLots.SetWindowText(u"");
  // Real key events sent to the box's widget, so the text passes the box's own key handling,
  // unlike a text set from code. The focus and the emptied text before it make the typed digits
  // the whole content.
  QTest::keyClicks(input::Widget(close.m_editLots.m_hWnd), "0.50");
  PumpMessages();
  input::Click(close.m_hWnd, 183, 118);  // the band's up arrow
  PumpMessages();
  EXPECT_EQ(TextOf(close.m_editBand), CString(u"51")) << "one above the band of 50";
  ClosePicture("close-input");
  // The skin is a global setting that the open dialog takes over through ApplySkin. It is set back
  // before the close goes on, and the values sent below show that the inputs survived both
  // switches.
  SetSkin(1);
  close.ApplySkin();
  ClosePicture("close-input-white");
  SetSkin(0);
  close.ApplySkin();
  input::Click(close.m_btnConfirm.m_hWnd, 10, 10);
  PumpMessages();
  Wait(300);
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_DOUBLE_EQ(transport.sent[0].order.volume, 0.50);
  EXPECT_EQ(transport.sent[0].order.range, 51);
}

// The band is one unit on the whole order road: points of the price digits, whatever the pips
// ratio. Each dialog shows band x point around its price and sends range = band, and the one key
// "Band" a dialog stores is what the other starts from.
TEST_F(CloseTest, TheBandIsInPointsOfThePriceDigitsInEveryDialogAndSharedBetweenThem) {
  VRM2_DATA_SYMBOL* s = CInterfaceSymbol::GetInstance()->Find(1);
  // Ratios of 10 tell the units apart: 30 points are 0.30 here, while 30 pips would be 3.00. The
  // range of 100 leaves room for the bands of 30 and 40.
  s->PipsRatio = 10, s->LargePipsRatio = 10, s->uRange_ = 100;
  // The new-order dialog: 30 points around the ask, sent as 30, stored.
  ASSERT_TRUE(Open(1));
  Type(dlg.m_editLots, u"0.10");
  Type(dlg.m_editPrice, u"30");
  dlg.UpdateMarketRangeText();
  // The ask of 2350.35 less and plus 30 x 0.01.
  EXPECT_EQ(dlg.m_strRangeText, CString(u"(2350.05 - 2350.65)"));
  Confirm();
  Wait(300);
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_EQ(transport.sent[0].order.range, 30);
  dlg.OnMarketOrderResult(nullptr, 0, transport.sent[0].order.requestId);
  dlg.CloseAfterResult();
  EXPECT_NE(home.Read("UserData/80001/OrderInfo.ini").find("Band=30"), std::string::npos);

  // The close starts from it: 30 points around the bid, sent as 30; 40 typed is stored.
  CloseQuote(2350.00, 2350.35);
  OpenClose(Position(1, 1.00));
  EXPECT_EQ(TextOf(close.m_editBand), CString(u"30"));
  // A close of a buy trades at the bid, so the range lies around 2350.00: 30 points give 0.30 to
  // either side, and 40 typed below give 0.40.
  EXPECT_EQ(close.BandRangeText(), CString(u"(2349.70 - 2350.30)"));
  Type(close.m_editBand, u"40");
  EXPECT_EQ(close.BandRangeText(), CString(u"(2349.60 - 2350.40)"));
  ConfirmClose();
  Wait(300);
  ASSERT_EQ(transport.sent.size(), 2u);
  EXPECT_EQ(transport.sent[1].order.range, 40);
  // Read before any answer has come in: the band is stored with the request, and the refusal that
  // follows does not matter to it.
  EXPECT_NE(home.Read("UserData/80001/OrderInfo.ini").find("Band=40"), std::string::npos);
  close.OnCloseResult(nullptr, 17, transport.sent[1].order.requestId);
  close.SendMessage(CDlgPingCang::kMsgClose);

  // The new-order dialog and the batch close start from what the close stored.
  ASSERT_TRUE(Open(1));
  EXPECT_EQ(TextOf(dlg.m_editPrice), CString(u"40"));
  // The batch close runs in the same dialog object as the single close, so the band it shows must
  // be read anew from the file.
  close.OnBatchClose("XAUUSD", TRUE);
  PumpMessages();
  EXPECT_EQ(TextOf(close.m_editBand), CString(u"40"));
  EXPECT_NEAR(close.m_dRangeLow, 2349.60, 1e-9);
  EXPECT_NEAR(close.m_dRangeHigh, 2350.40, 1e-9);
  // No wait follows: the batch request is already out when the confirm returns, unlike the single
  // close with its timer.
  ConfirmClose();
  ASSERT_EQ(transport.sent.size(), 3u);
  EXPECT_EQ(transport.sent[2].order.range, 40);
}

// A close trades the other side of its position: the status line and the success view name the
// side traded, and the price row names the bid and the ask.
TEST_F(CloseTest, SideTextsNameTheSideTraded) {
  services.summary = true;
  // FALSE asks for the bid's label, TRUE for the ask's.
  EXPECT_EQ(close.PriceLabel(FALSE), T(61518) + u"：");
  EXPECT_EQ(close.PriceLabel(TRUE), T(65611) + u"：");
  const struct {
    BYTE position;
    CString side;
    double price;
  } rows[] = {{1, T(23413), 2350.00}, {2, T(23410), 2350.35}};
  for (const auto& row : rows) {
    services.status.Empty();
    CloseQuote(2350.00, 2350.35);
    OpenClose(Position(row.position, 1.00));
    Type(close.m_editLots, u"0.40");
    ConfirmClose();
    Wait(300);
    _st_Data2_Pos p;
    // The record carries the direction of the position, not of the trade. The dialog has to turn
    // it round for its texts: position 1 must read as T(23413) at the bid and position 2 as
    // T(23410) at the ask.
    p.PositionId = 5001, p.orderId = 8001, p.direction = row.position, p.symbol = u"XAUUSD", p.closePrice = row.price;
    close.OnCloseResult(&p, 0, transport.sent.back().requestId);
    EXPECT_NE(services.status.Find(u"方向=\"" + row.side + u"\""), -1) << services.status.ToUtf8();
    EXPECT_EQ(close.ResultTradeLine(), FormatString(u"%s  %s 0.40手  @%.2f", T(14000), row.side, row.price));
    // Leaves the result view, so the next row opens with the inputs again.
    close.SendMessage(CDlgPingCang::kMsgClose);
  }
}

// Against the demo broker: a 0.10 buy opened through the session, closed in part, refused, then whole.
class CloseBrokerTest : public OrderBrokerTest {
 protected:
  // The dialog belongs to the main window here, not to the fixture. The cast is unchecked and the
  // pointer is dereferenced, so the dialog must exist before the first call.
  CDlgPingCang& Close() { return *static_cast<CDlgPingCang*>(C().m_pDlgPingCang.get()); }
  // Feeds the dialog a fixed quote of 2350.00 / 2350.35, whatever the broker's price is at that
  // moment. The position is read from the store and dereferenced, so it must still be there.
  // Passing TRUE keeps quick close from sending.
  void OpenForClose() {
    QuoteNotice q;
    q.symbol = "XAUUSD", q.bid = 2350.00, q.ask = 2350.35, q.last = 2350.00;
    Close().OnQuote(q, "XAUUSD");
    Close().OpenForPosition(*Store().FindPositionEntry(FormatString(u"%u", position)), 0, TRUE, 0);
    Close().Popup();
    PumpMessages();
  }
  // The virtual clock moves only while the dialog is submitting, 100 ms per pass, which lets the
  // send delay run out. A time-out ends in state 2 as well, so callers check m_nResultCode after
  // this returns true.
  bool WaitClose() {
    return PumpUntil([&] {
      if (Close().m_nSubmitState == 1) vclock::Advance(100);
      return Close().m_nSubmitState == 2;
    }, 10000);
  }
  // Filled in by the opening purchase; 0 until then.
  DWORD position = 0;
};

TEST_F(CloseBrokerTest, APartialCloseARefusalAndTheWholeRest) {
  ASSERT_NO_FATAL_FAILURE(Login());
  // A fatal failure inside a helper ends just that helper. The wrapper stops the test too;
  // otherwise it would run on with position number 0.
  ASSERT_NO_FATAL_FAILURE(BuyTenthGoldPosition(&position));

  // Partial: 0.05 at the broker's bid.
  OpenForClose();
  Type(Close().m_editLots, u"0.05");
  Close().SendMessage(CDlgPingCang::kMsgConfirm);
  ASSERT_TRUE(WaitClose());
  ASSERT_EQ(Close().m_nResultCode, 0) << Close().m_strErrorText.ToUtf8();
  // Lets outstanding messages through before the volumes are read. Broker and store must then
  // agree: 0.10 less 0.05 leaves 0.05 in both.
  PumpMessages();
  EXPECT_DOUBLE_EQ(Close().Closing().closePrice, 2350.00);
  EXPECT_DOUBLE_EQ(BrokerPositions().at(position).volume, 0.05);
  EXPECT_DOUBLE_EQ(Store().FindPositionEntry(FormatString(u"%u", position))->volume, 0.05);
  ExpectRegistryEmptyAndEachRequestOnce();
  Close().UpdateWindow();
  RenderWindowToPng(&Close(), std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/broker-close-partial.png");
  Close().SendMessage(CDlgPingCang::kMsgClose);

  // Refused: band 1 (0.10, sent as 10 points), the bid moved to 2349.80 after the dialog took its quote.
  const std::size_t deals = broker->WithBroker([](demo::Broker& b) { return b.Book().deals.size(); });
  // The order matters: the dialog opens with 2350.00 first and the broker's bid drops by 0.20
  // afterwards, so the request carries a price the broker no longer has.
  OpenForClose();
  prices.SetBid("101", 2349.80);
  Type(Close().m_editBand, u"1");
  Close().SendMessage(CDlgPingCang::kMsgConfirm);
  ASSERT_TRUE(WaitClose());
  EXPECT_EQ(Close().m_nResultCode, 17);
  EXPECT_EQ(Close().m_strErrorText, T(26051) + u"(17)");
  EXPECT_DOUBLE_EQ(BrokerPositions().at(position).volume, 0.05);
  // The count was taken before the attempt; an equal count shows that the refusal left no deal
  // behind, just as the volume above stayed at 0.05.
  EXPECT_EQ(broker->WithBroker([](demo::Broker& b) { return b.Book().deals.size(); }), deals);
  ExpectRegistryEmptyAndEachRequestOnce();
  Close().UpdateWindow();
  RenderWindowToPng(&Close(), std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/broker-close-refused.png");
  Close().SendMessage(CDlgPingCang::kMsgClose);

  // The whole rest, the bid set back.
  prices.SetBid("101", 2350.00);
  // No lots are typed: opening offers the whole remaining volume, 0.05, so confirming it closes
  // the position.
  OpenForClose();
  Close().SendMessage(CDlgPingCang::kMsgConfirm);
  ASSERT_TRUE(WaitClose());
  ASSERT_EQ(Close().m_nResultCode, 0);
  // The result can reach the dialog before the position leaves the store, so the removal is waited
  // for rather than checked at once.
  ASSERT_TRUE(PumpUntil([&] { return Store().FindPositionEntry(FormatString(u"%u", position)) == nullptr; }, 10000));
  EXPECT_TRUE(BrokerPositions().empty());
  ExpectRegistryEmptyAndEachRequestOnce();
}

}  // namespace
