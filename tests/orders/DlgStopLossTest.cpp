// The stop-loss and take-profit dialog: opening by kind, the nearest levels and bands, the band
// test, the request it sends at once, the estimates, the results matched to its own request,
// closing, stepping, pictures, and runs against the demo broker.
#include <QTest>

#include "OrderBrokerKit.h"
#include "support/NumberBoxKit.h"
#include "controls/ColorManager.h"
#include "orders/DlgSettingStopLoseWin.h"
#include "support/WndTestKit.h"

namespace {

// Fixture that drives one real dialog window against the base class's stores, fakes and test
// clock. Tests call the dialog's handlers and read its members directly. The same window serves
// all rows of a table, so the mode, the quote and the open view carry over from row to row unless
// a test puts them back.
class StopLossTest : public OrderDialogTest {
 protected:
  // The base part runs first: the symbol record found here is dereferenced at once, so it has to
  // exist by then.
  void SetUp() override {
    OrderDialogTest::SetUp();
    // XAUUSD here: two digits, pips ratio 10 (a pip is 0.1), StopLevel 50 points: 5 pips.
    VRM2_DATA_SYMBOL* s = CInterfaceSymbol::GetInstance()->Find(1);
    // The farthest distance of 100000 points is 10000 pips of 0.1, or 1000.00 in price. At a bid
    // of 1800.50 this gives the far ends 800.50 and 2800.50 that the messages below quote.
    s->PipsRatio = 10, s->StopLevel = 50, s->MaxStopL = 100000;
    // With USD as the profit currency the estimate test can expect 1.00 x 0.10 x 100 = 10.00 with
    // no rate in between.
    s->strProfitCurrency_ = u"USD", s->strBaseCurrency_ = u"XAU";
    ASSERT_TRUE(sl.CreateTradeWindow(CDlgSettingStopLoseWin::kTemplateId, owner.m_hWnd));
  }
  // The member's destructor runs only after TearDown, so the window is destroyed here, before the
  // base takes down what it was created on.
  void TearDown() override {
    sl.DestroyWindow();
    OrderDialogTest::TearDown();
  }
  // A stored buy (or sell) position of 0.10 XAUUSD opened at `open`, with its display record.
  VRM2_CHICANG_INDENT Position(BYTE direction = 1, double open = 1800.00, double stopLoss = 0, double takeProfit = 0,
                               DWORD id = 4001) {
    // Two records are built on purpose: the stored position goes into the store, while the display
    // record is handed to the dialog by the caller. In both, a level of 0 means that none is set.
    _st_Data2_Pos p;
    p.PositionId = id, p.direction = direction, p.volume = 0.10, p.symbol = u"XAUUSD", p.openPrice = open;
    p.StopLoss = stopLoss, p.TakeProfit = takeProfit;
    // Tables call this helper again and again with the same id, so an earlier row's position is
    // taken out before the new one goes in.
    Store().RemovePosition(id);
    Store().AddPosition(p);
    VRM2_CHICANG_INDENT d;
    // The key is the id as decimal text, the same form the broker tests use to look an entry up in
    // the store.
    d.key = FormatString(u"%u", id), d.symbol = "XAUUSD", d.volume = 0.10, d.direction = direction, d.openPrice = open;
    d.stopLoss = stopLoss, d.takeProfit = takeProfit;
    return d;
  }
  // Hands the quote straight to the dialog. The tests call it before opening, and once is enough
  // for a whole table: the dialog keeps the bid and ask across openings and measures its bands
  // from them.
  void SlQuote(double bid, double ask) {
    QuoteNotice q;
    q.symbol = "XAUUSD", q.bid = bid, q.ask = ask, q.last = bid;
    sl.OnQuote(q, "XAUUSD");
  }
  // Opens in two steps with the same kind for both: the record first, then the view. Kind -1 opens
  // with the stored levels, kind 1 with a dragged stop-loss. The pump lets posted messages run
  // before a test reads the controls.
  void OpenSl(const VRM2_CHICANG_INDENT& d, int kind = -1) {
    sl.OpenForPosition(d, kind);
    sl.ResetView(kind);
    PumpMessages();
  }
  // Stands in for a click: setting the flag alone would not run the dialog's handler. SendMessage
  // returns only when the handler is done, so the edits can be read right after it.
  void Check(CMySkinCheckBox& box, UINT message, BOOL on) {
    box.m_bChecked = on;
    sl.SendMessage(message);
  }
  // Asks the dialog for the edit's colour as Windows does before painting. The handler sets it on
  // the device context it is given, so a memory context is enough and nothing needs to be drawn.
  COLORREF TextColourOf(CWnd& edit) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    sl.OnCtlColor(&dc, &edit, CTLCOLOR_EDIT);
    return dc.GetTextColor();
  }
  // Pending painting is finished first, so the picture shows the current state. The file is for
  // looking at; nothing is compared here.
  void SlPicture(const std::string& name) {
    sl.UpdateWindow();
    RenderWindowToPng(&sl, std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/" + name + ".png");
  }

  CDlgSettingStopLoseWin sl;
};

TEST_F(StopLossTest, OpeningTakesTheStoredOrTheDraggedLevels) {
  SlQuote(1800.50, 1800.85);
  OpenSl(Position(1, 1800.00, 1795.00, 0), -1);
  EXPECT_EQ(sl.ShowingFlag(), 1);
  EXPECT_EQ(TextOf(sl), FormatString(u"%s #%s", T(62006), CString(u"4001")));
  EXPECT_TRUE(sl.m_chkStopLoss.m_bChecked);
  EXPECT_EQ(TextOf(sl.m_editStopLoss), CString(u"1795.00"));
  EXPECT_TRUE(sl.m_editStopLoss.IsWindowEnabled());
  EXPECT_FALSE(sl.m_chkTakeProfit.m_bChecked);
  // An unchecked level shows a text instead of a number and its edit is disabled, so reading this
  // edit as a price makes no sense until the box is checked.
  EXPECT_EQ(TextOf(sl.m_editTakeProfit), T(43141));
  EXPECT_FALSE(sl.m_editTakeProfit.IsWindowEnabled());
  EXPECT_DOUBLE_EQ(sl.m_dStoredStopLoss, 1795.00);

  // A dragged stop-loss (kind 1) shows in its edit; the stored levels of the -1 opening stay.
  VRM2_CHICANG_INDENT dragged = Position(1, 1800.00, 1797.00, 0);
  OpenSl(dragged, 1);
  EXPECT_EQ(TextOf(sl.m_editStopLoss), CString(u"1797.00"));
  EXPECT_DOUBLE_EQ(sl.m_dStoredStopLoss, 1795.00);

  // While its own request is pending an opening changes nothing.
  sl.m_nState = 1;
  OpenSl(Position(1, 1800.00, 1790.00, 0), -1);
  EXPECT_EQ(TextOf(sl.m_editStopLoss), CString(u"1797.00"));
  // Put back to idle, or the pending state and not the unknown product could be what stops the
  // opening further down.
  sl.m_nState = 0;

  // An unknown product: the message and no opening.
  sl.ShowWindow(SW_HIDE);
  VRM2_CHICANG_INDENT unknown = Position();
  unknown.symbol = "NOPE";
  // ResetView is left out, and the window was hidden just before, so a showing flag of 0 means
  // that OpenForPosition itself declined.
  sl.OpenForPosition(unknown, -1);
  EXPECT_EQ(shell.boxes.size(), 1u);
  EXPECT_EQ(shell.boxes[0].text, CString(u"产品数据装载中..."));
  EXPECT_EQ(sl.ShowingFlag(), 0);
}

TEST_F(StopLossTest, TheNearestLevelsFillTheBoxesRoundedAwayFromThePrice) {
  // The nearest distance is 5 pips of 0.1, or 0.50, taken from the bid for a buy and from the ask
  // for a sell. The range text keeps the exact limit, while the box gets it moved to a whole pip
  // away from the price: 1800.07 - 0.50 = 1799.57 fills 1799.50, and 1800.07 + 0.50 = 1800.57
  // fills 1800.60. The sell mirrors this: 1799.07 + 0.50 = 1799.57 fills 1799.60.
  const struct {
    const char* name;
    BYTE direction;
    double bid, ask;
    const char16_t *slRange, *tpRange, *stopLoss, *takeProfit;
  } rows[] = {
      {"buy at bid 1800.50", 1, 1800.50, 1800.85, u"≤1800.00", u"≥1801.00", u"1800.00", u"1801.00"},
      {"a nearest level below the price cuts down", 1, 1800.07, 1800.42, u"≤1799.57", u"≥1800.57", u"1799.50", u"1800.60"},
      {"a sell's stop-loss above the price rounds up", 2, 1798.72, 1799.07, u"≥1799.57", u"≤1798.57", u"1799.60", u"1798.50"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    SlQuote(row.bid, row.ask);
    OpenSl(Position(row.direction));
    EXPECT_EQ(sl.m_strStopLossRange, CString(row.slRange));
    EXPECT_EQ(sl.m_strTakeProfitRange, CString(row.tpRange));
    // These positions have no stored levels, so checking a box is what fills in the nearest one.
    Check(sl.m_chkStopLoss, CDlgSettingStopLoseWin::kMsgStopLossBox, TRUE);
    Check(sl.m_chkTakeProfit, CDlgSettingStopLoseWin::kMsgTakeProfitBox, TRUE);
    EXPECT_EQ(TextOf(sl.m_editStopLoss), CString(row.stopLoss));
    EXPECT_EQ(TextOf(sl.m_editTakeProfit), CString(row.takeProfit));
  }
  Check(sl.m_chkPriceMode, CDlgSettingStopLoseWin::kMsgPriceMode, FALSE);
  // The box is still checked from the last row. It is unchecked first so that the next check is a
  // real change, which is the moment the edit is filled.
  Check(sl.m_chkStopLoss, CDlgSettingStopLoseWin::kMsgStopLossBox, FALSE);
  Check(sl.m_chkStopLoss, CDlgSettingStopLoseWin::kMsgStopLossBox, TRUE);
  EXPECT_EQ(TextOf(sl.m_editStopLoss), CString(u"0")) << "pips mode fills 0";
}

TEST_F(StopLossTest, TheBandTestIncludesItsEndsAndColoursTheEdits) {
  SlQuote(1800.50, 1800.85);
  OpenSl(Position(1, 1799.00));
  // For a buy at bid 1800.50 the stop-loss band is 800.50 to 1800.00 and the take-profit band
  // 1801.00 to 2800.50. In pips mode the value is first turned into a price from the open price:
  // 10 pips give 1799.00 - 1.00 = 1798.00, inside; 15 pips give 1799.00 + 1.50 = 1800.50, short of
  // 1801.00.
  const struct {
    const char* name;
    int pips;
    // 2 goes with a level under the price (a buy's stop-loss, a sell's take-profit), 1 with a
    // buy's take-profit above it.
    int side;
    BOOL stopLoss;
    double value;
    // ValidateLevel returns true for a level outside the band, not for a good one. The message
    // then names the band, and stays empty when the level passes.
    bool out;
    CString message;
  } rows[] = {
      {"the upper end of a buy's stop-loss band", 0, 2, TRUE, 1800.00, false, {}},
      {"a cent above it", 0, 2, TRUE, 1800.01, true, T(63441) + u"\r\n(800.50 - 1800.00)"},
      {"a take-profit above the price", 0, 1, FALSE, 1801.00, false, {}},
      {"a take-profit too near", 0, 1, FALSE, 1800.99, true, T(63447) + u"\r\n(1801.00 - 2800.50)"},
      {"pips from the open price: 1799.00 - 10 x 0.1", 1, 2, TRUE, 10, false, {}},
      {"pips too near: 1799.00 + 15 x 0.1 above", 1, 1, FALSE, 15, true, T(63447) + u"\r\n(1801.00 - 2800.50)"},
  };
  for (const auto& row : rows) {
    // Sets the mode without the check box's handler, so the edits are not refilled between rows.
    // That is why it has to be set back by hand after the loop.
    sl.m_bPipsMode = row.pips;
    CString message;
    EXPECT_EQ(sl.ValidateLevel(&message, row.side, row.stopLoss, row.value, sl.CurrentPrice()), row.out) << row.name;
    EXPECT_EQ(message, row.message) << row.name;
  }
  sl.m_bPipsMode = 0;
  Check(sl.m_chkStopLoss, CDlgSettingStopLoseWin::kMsgStopLossBox, TRUE);
  // Only 1800.01, a cent over the nearest level, turns red. "0" lies outside the band as well but
  // stays black, because it stands for no level; the null row types the text of an unchecked box,
  // which is no number.
  const struct {
    const char16_t* text;
    COLORREF colour;
  } colours[] = {{u"1800.01", RGB(255, 0, 0)}, {u"1799.00", RGB(0, 0, 0)}, {u"0", RGB(0, 0, 0)}, {nullptr, RGB(0, 0, 0)}};
  for (const auto& row : colours) {
    Type(sl.m_editStopLoss, row.text ? CString(row.text) : T(43141));
    EXPECT_EQ(TextColourOf(sl.m_editStopLoss), row.colour);
  }
  // Without its symbol record every level passes.
  Store().FindProduct("XAUUSD")->symbol = nullptr;
  // Opened again so that the dialog takes up the product without its record.
  OpenSl(Position(1, 1799.00));
  // With the record, 1800.40 would fail, since the band ends at 1800.00. The null pointer shows
  // that a caller may go without the message.
  EXPECT_FALSE(sl.ValidateLevel(nullptr, 2, TRUE, 1800.40, sl.CurrentPrice()));
  Store().FindProduct("XAUUSD")->symbol = CInterfaceSymbol::GetInstance()->Find(1);
}

// A farthest distance beyond the price (100000 pips of 0.1 = 10000.00 here): the band starts at
// the smallest price, 0.01, and no level at or below zero passes, typed as a price or as pips from
// the open price.
TEST_F(StopLossTest, TheBandStartsAboveZero) {
  // Changed before the first opening, because that is when the dialog takes the limits. The far
  // end would now be 1800.50 - 10000.00 = -8199.50, so it is raised to 0.01.
  CInterfaceSymbol::GetInstance()->Find(1)->MaxStopL = 1000000;
  const struct {
    const char* name;
    BYTE direction;
    int pips;
    int side;
    BOOL stopLoss;
    double value;
    bool out;
    // Null for a level that passes, when no message may be written. The sell's near end comes from
    // the ask: 1800.85 - 0.50 = 1800.35.
    const char16_t* band;
  } rows[] = {
      {"a buy's stop-loss at the smallest price", 1, 0, 2, TRUE, 0.01, false, nullptr},
      {"a buy's stop-loss at zero", 1, 0, 2, TRUE, 0.00, true, u"\r\n(0.01 - 1800.00)"},
      {"a buy's stop-loss below zero", 1, 0, 2, TRUE, -5.00, true, u"\r\n(0.01 - 1800.00)"},
      {"17980 pips below 1799.00: 1.00", 1, 1, 2, TRUE, 17980, false, nullptr},
      {"17990 pips below 1799.00: 0.00", 1, 1, 2, TRUE, 17990, true, u"\r\n(0.01 - 1800.00)"},
      {"30000 pips below 1799.00: -1201.00", 1, 1, 2, TRUE, 30000, true, u"\r\n(0.01 - 1800.00)"},
      {"a sell's take-profit below the ask 1800.85", 2, 0, 2, FALSE, -1.00, true, u"\r\n(0.01 - 1800.35)"},
      {"a sell's take-profit near zero", 2, 0, 2, FALSE, 0.05, false, nullptr},
  };
  SlQuote(1800.50, 1800.85);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OpenSl(Position(row.direction, 1799.00));
    sl.m_bPipsMode = row.pips;
    CString message;
    EXPECT_EQ(sl.ValidateLevel(&message, row.side, row.stopLoss, row.value, sl.CurrentPrice()), row.out);
    // The text in front of the band depends on the level tested, 63441 for a stop-loss and 63447
    // for a take-profit.
    EXPECT_EQ(message, row.band ? T(row.stopLoss ? 63441 : 63447) + row.band : CString());
  }
  sl.m_bPipsMode = 0;
}

TEST_F(StopLossTest, SubmitSendsOneRequestAtOnceOrSaysThereIsNothingToDo) {
  SlQuote(1800.50, 1800.85);
  // A row with a box text expects that message and no request; a row with an empty one expects
  // exactly one request holding the two sent levels. In the first row 1795.0004 rounds to 1795.00
  // at two digits, equal to the stored level, so there is nothing to send.
  const struct {
    const char* name;
    double storedSl, storedTp;
    // Runs after the row's opening, as the opening would overwrite what was typed before it.
    std::function<void()> input;
    CString box;
    double sentSl, sentTp;
  } rows[] = {
      {"unchanged at the digits", 1795.00, 0, [&] { Type(sl.m_editStopLoss, u"1795.0004"); }, T(23735), 0, 0},
      {"nothing to set, nothing to remove", 0, 0, [] {}, T(23735), 0, 0},
      {"both unchecked removes both", 1795.00, 1805.00,
       [&] {
         Check(sl.m_chkStopLoss, CDlgSettingStopLoseWin::kMsgStopLossBox, FALSE);
         Check(sl.m_chkTakeProfit, CDlgSettingStopLoseWin::kMsgTakeProfitBox, FALSE);
       },
       {}, 0, 0},
      {"a checked 0 removes its level unchecked by the band", 1795.00, 1805.00,
       [&] { Type(sl.m_editStopLoss, u"0"); }, {}, 0, 1805.00},
      {"a new take-profit", 1795.00, 0,
       [&] {
         // The box is checked before typing: this position has no take-profit, so its edit is
         // disabled until then.
         Check(sl.m_chkTakeProfit, CDlgSettingStopLoseWin::kMsgTakeProfitBox, TRUE);
         Type(sl.m_editTakeProfit, u"1810.00");
       },
       {}, 1795.00, 1810.00},
      {"out of band", 1795.00, 0, [&] { Type(sl.m_editStopLoss, u"1800.40"); }, T(63441) + u"\r\n(800.50 - 1800.00)", 0, 0},
      {"150.55 pips below the open price, at the digits as the broker books it", 0, 0,
       [&] {
         // The mode changes before the box is checked, so the edit starts from 0 and the typed
         // number is read as pips, not as a price.
         Check(sl.m_chkPriceMode, CDlgSettingStopLoseWin::kMsgPriceMode, FALSE);
         Check(sl.m_chkStopLoss, CDlgSettingStopLoseWin::kMsgStopLossBox, TRUE);
         Type(sl.m_editStopLoss, u"150.55");
       },
       {}, 1784.95, 0},  // 1800.00 - 15.055 = 1784.945
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    transport.sent.clear();
    // The request numbers run on through the whole test, so each row compares with the number it
    // started from.
    const DWORD before = TradeRequestSequence;
    OpenSl(Position(1, 1800.00, row.storedSl, row.storedTp));
    row.input();
    sl.SendMessage(CDlgSettingStopLoseWin::kMsgSubmit);
    const std::vector<CString> boxes = Boxes();
    if (!row.box.IsEmpty()) {
      EXPECT_EQ(boxes, std::vector<CString>{row.box});
      EXPECT_TRUE(transport.sent.empty());
      // A refused submit must not use up a request number either.
      EXPECT_EQ(TradeRequestSequence, before);
      sl.OnCancelButton();
      continue;
    }
    EXPECT_TRUE(boxes.empty());
    // Fatal, because the next line reads the first element.
    ASSERT_EQ(transport.sent.size(), 1u) << "sent at once, without a delay";
    const SentRequest& r = transport.sent[0];
    EXPECT_EQ(r.kind, SentRequest::kPosition);
    EXPECT_EQ(r.requestId, before + 1);
    // FindRequest gives null for an id that is not waited for, so this line also needs the request
    // to be registered by the time the submit returns.
    EXPECT_EQ(*Store().FindRequest(r.requestId), 7);
    EXPECT_EQ(r.position.PositionId, 4001u);
    EXPECT_EQ(r.position.Login, 80001u);
    // A request carries both levels, and 0 removes one. A level the user left alone has to be sent
    // again, as the 1805.00 beside a removed stop-loss shows, or the change would wipe it out.
    EXPECT_DOUBLE_EQ(r.position.StopLoss, row.sentSl);
    EXPECT_DOUBLE_EQ(r.position.TakeProfit, row.sentTp);
    EXPECT_EQ(sl.m_nState, 1);
    // Answered before closing, so that no request of this row is still waiting when the next one
    // opens.
    sl.OnUpdateResult(nullptr, 0, r.requestId);
    sl.OnCancelButton();
  }
}

// Both price boxes with the same inputs typed or pasted: what each shows, whether the tip names
// what it takes, and what the submit sends (-1: nothing). The buy position opened at 1800.00 holds
// a stop-loss of 1795.00; the bid is 1800.50. With no other level set, an empty box or "0.00"
// removes the levels; beside a level that stays, it is a price outside the band.
TEST_F(StopLossTest, TypedAndPastedLevelsAreTakenAsShownOrRefusedWithTheTip) {
  SlQuote(1800.50, 1800.85);
  // The inner rows belong to the entries of numberbox::Inputs by position. An input added, removed
  // or moved there needs the same change in both lists here, and in the array's size.
  const struct {
    bool stopLoss;
    const char* valid;
    struct {
      const char16_t* shown;
      bool tip;
      // -1 marks that nothing is sent; 0 cannot, since a sent 0 is a real request that removes the
      // level.
      double sent;
    } rows[7];
  } boxes[] = {
      // (letters or a paste refused whole leave the box as it was: nothing goes out, the box is named)
      {true, "1790.00",
       {{u"1790.00", false, 1790.00}, {u"1", true, -1}, {u"13", true, -1}, {u"0.00", true, 0}, {u"", true, -1},
        {u"", true, -1}, {u"", false, 0}}},
      // (with the stop-loss still set, "0.00" or nothing is a take-profit price, outside its band)
      {false, "1810.00",
       {{u"1810.00", false, 1810.00}, {u"1", true, -1}, {u"13", true, -1}, {u"0.00", true, -1}, {u"", true, -1},
        {u"", true, -1}, {u"", false, -1}}},
  };
  for (const auto& b : boxes) {
    const std::vector<numberbox::Input> inputs = numberbox::Inputs(b.valid);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      SCOPED_TRACE(std::string(b.valid) + " / " + inputs[i].name);
      transport.sent.clear();
      // For the stop-loss box no take-profit is stored, so emptying it leaves no level at all. For
      // the take-profit box the stop-loss of 1795.00 stays, and beside it "0.00" is a price under
      // the band.
      OpenSl(Position(1, 1800.00, 1795.00, b.stopLoss ? 0 : 1815.00));
      Check(b.stopLoss ? sl.m_chkStopLoss : sl.m_chkTakeProfit,
            b.stopLoss ? CDlgSettingStopLoseWin::kMsgStopLossBox : CDlgSettingStopLoseWin::kMsgTakeProfitBox, TRUE);
      CTradeEdit2& box = b.stopLoss ? sl.m_editStopLoss : sl.m_editTakeProfit;
      numberbox::Enter(box.m_hWnd, inputs[i]);
      PumpMessages();
      EXPECT_EQ(numberbox::Shown(box.m_hWnd), CString(b.rows[i].shown));
      EXPECT_EQ(CInputTip::ShownBox() == box.m_hWnd, b.rows[i].tip);
      if (b.rows[i].tip) { EXPECT_EQ(CInputTip::ShownText(), CString(u"T65620 0.00 999999.99 2")); }
      sl.SendMessage(CDlgSettingStopLoseWin::kMsgSubmit);
      // Takes the messages of a refused submit off the list; this test does not look at their
      // texts.
      Boxes();
      if (b.rows[i].sent < 0) {
        EXPECT_TRUE(transport.sent.empty()) << "nothing goes out";
      } else {
        ASSERT_EQ(transport.sent.size(), 1u);
        const _st_Data2_Pos& p = transport.sent[0].position;
        EXPECT_DOUBLE_EQ(b.stopLoss ? p.StopLoss : p.TakeProfit, b.rows[i].sent);
        // Only a sent request can be answered, so this sits in the branch that found one.
        sl.OnUpdateResult(nullptr, 0, transport.sent[0].requestId);
      }
      sl.OnCancelButton();
    }
  }
}

TEST_F(StopLossTest, PipsBecomePricesFromTheOpenPriceAndEstimatesUseThem) {
  SlQuote(1800.50, 1800.85);
  // Each level at the product's digits, rounded by hand from the open price and the pips of 0.1.
  const struct {
    BYTE direction;
    double open, lossPips, winPips, stopLoss, takeProfit;
  } rows[] = {{1, 1800.00, 10, 20, 1799.00, 1802.00},       {2, 1800.00, 10, 20, 1801.00, 1798.00},
              {1, 1800.00, 0.00001, 0, 0, 0},              {1, 2313.35, 2283.35, 0, 2085.02, 0},  // 2085.015
              {1, 2313.35, 150.55, 150.54, 2298.30, 2328.40},                                    // 2298.295, 2328.404
              {2, 1800.00, 150.54, 150.56, 1815.05, 1784.94}};                                   // 1815.054, 1784.944
  for (const auto& row : rows) {
    OpenSl(Position(row.direction, row.open));
    // Started at -1 so that an output left unwritten would fail the rows that expect 0.
    double slv = -1, tpv = -1;
    sl.PipsToPrices(row.lossPips, row.winPips, &slv, &tpv);
    EXPECT_NEAR(slv, row.stopLoss, 1e-9);
    EXPECT_NEAR(tpv, row.takeProfit, 1e-9);
  }
  // Estimates: price mode reads prices, pips mode the prices the pips will be sent as.
  OpenSl(Position(1, 1800.00));
  // Neither box is checked yet, so there is no level to estimate.
  EXPECT_EQ(sl.m_strStopLossEstimate, CString(u"---"));
  Check(sl.m_chkTakeProfit, CDlgSettingStopLoseWin::kMsgTakeProfitBox, TRUE);
  Type(sl.m_editTakeProfit, u"1801.00");
  EXPECT_EQ(sl.m_strTakeProfitEstimate, CString(u"10.00")) << "1.00 x 0.10 lots x 100";
  EXPECT_EQ(sl.m_strStopLossEstimate, CString(u"---"));
  Check(sl.m_chkPriceMode, CDlgSettingStopLoseWin::kMsgPriceMode, FALSE);
  // The 10 now means pips: 10 x 0.1 = 1.00 over the open price, the same level as the 1801.00
  // typed before, and so the same estimate.
  Type(sl.m_editTakeProfit, u"10");
  EXPECT_EQ(sl.m_strTakeProfitEstimate, CString(u"10.00")) << "10 pips of 0.1 above the open price";
  Check(sl.m_chkStopLoss, CDlgSettingStopLoseWin::kMsgStopLossBox, TRUE);
  Type(sl.m_editStopLoss, u"5");
  // A loss is shown with its sign: 5 pips are 0.50, and 0.50 x 0.10 lots x 100 = 5.00.
  EXPECT_EQ(sl.m_strStopLossEstimate, CString(u"-5.00"));
}

TEST_F(StopLossTest, AQuoteOfTheConversionPairRefreshesTheEstimates) {
  // EURJPY earns in JPY, so its estimate needs a rate from another product. USDJPY is added below
  // to serve as that pair.
  VRM2_DATA_SYMBOL yen = Symbol(2, u"EURJPY", u"102", 3);
  yen.strBaseCurrency_ = u"EUR", yen.strProfitCurrency_ = u"JPY";
  AddProduct(yen);
  AddProduct(Symbol(3, u"USDJPY", u"103", 3));
  VRM2_CHICANG_INDENT d;
  d.key = u"4002", d.symbol = "EURJPY", d.volume = 1, d.direction = 1, d.openPrice = 160.000, d.takeProfit = 161.000;
  _st_Data2_Pos p;
  p.PositionId = 4002, p.symbol = u"EURJPY", p.volume = 1, p.direction = 1, p.openPrice = 160;
  Store().AddPosition(p);
  OpenSl(d);
  // A marker written over the estimate: it survives only if the dialog does not recompute. The
  // test is about when the refresh happens, so the new value itself is not checked.
  sl.m_strTakeProfitEstimate = u"stale";
  QuoteNotice q;
  q.symbol = "EURUSD", q.bid = 1.1, q.ask = 1.1;
  sl.OnQuote(q, "EURUSD");
  EXPECT_EQ(sl.m_strTakeProfitEstimate, CString(u"stale")) << "another product";
  q.symbol = "USDJPY", q.bid = q.ask = 150;
  sl.OnQuote(q, "USDJPY");
  EXPECT_NE(sl.m_strTakeProfitEstimate, CString(u"stale"));
}

TEST_F(StopLossTest, ResultsShowTheirViewPlayTheSoundAndSetTheButtons) {
  SlQuote(1800.50, 1800.85);
  // The time-out row has to stay last, because the picture in the second skin after the loop is
  // taken of the view it leaves open.
  const struct {
    const char* name;
    int result;
    // Whether the answer brings a position record with it; the refusal comes with none, and the
    // time-out has no answer at all.
    bool record;
    bool submit, cancel, status;
    CString submitText, statusText;
  } rows[] = {
      {"success", 0, true, true, true, false, T(61548), {}},
      {"refusal", 19, false, true, true, false, u"返回", {}},
      {"time-out", -2, false, false, false, true, {}, T(23711)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    sounds.calls.clear();
    OpenSl(Position(1, 1800.00, 1795.00));
    // The level must differ from the stored one, or the submit would only say that there is
    // nothing to do.
    Type(sl.m_editStopLoss, u"1794.00");
    sl.SendMessage(CDlgSettingStopLoseWin::kMsgSubmit);
    ASSERT_EQ(sl.m_nState, 1);
    _st_Data2_Pos ack = transport.sent.back().position;
    ack.PositionTime = kServerTime;
    // No result is passed in for the time-out: 60 seconds go by on the test clock and the dialog
    // reaches the result by itself.
    if (row.result == -2) Wait(60000);
    else sl.OnUpdateResult(row.record ? &ack : nullptr, row.result, transport.sent.back().requestId);
    EXPECT_EQ(sl.m_nState, 2);
    EXPECT_EQ(sl.m_nResult, row.result);
    EXPECT_EQ(sl.m_btnSubmit.IsWindowVisible() != FALSE, row.submit);
    EXPECT_EQ(sl.m_btnCancel.IsWindowVisible() != FALSE, row.cancel);
    EXPECT_EQ(sl.m_btnStatus.IsWindowVisible() != FALSE, row.status);
    if (row.submit) { EXPECT_EQ(TextOf(sl.m_btnSubmit), row.submitText); }
    if (row.status) { EXPECT_EQ(TextOf(sl.m_btnStatus), row.statusText); }
    // The result view takes the place of the inputs.
    EXPECT_FALSE(sl.m_editStopLoss.IsWindowVisible());
    EXPECT_EQ(CCurrentUser::GetInstance()->orderValue, 3);
    ASSERT_EQ(sounds.calls.size(), 1u);
    EXPECT_TRUE(sounds.calls[0].path.ToUtf8().ends_with("pl_set.wav"));
    SlPicture(std::string("stoploss-") + (row.result == 0 ? "success" : row.result == -2 ? "timeout" : "failure"));
  }
  SetSkin(1);
  sl.ApplySkin();
  SlPicture("stoploss-timeout-white");
}

// A change done: the result page's view button shows its whole word in each language, from the
// shipped tables.
TEST_F(StopLossTest, TheResultPagesViewButtonIsAWholeWordInEachLanguage) {
  UseShippedTexts();
  SlQuote(1800.50, 1800.85);
  const struct {
    int language;
    const char16_t* view;
  } rows[] = {{0, u"查看"}, {1, u"查看"}, {2, u"View"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.language);
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(row.language));
    OpenSl(Position(1, 1800.00, 1795.00));
    Type(sl.m_editStopLoss, u"1794.00");
    sl.SendMessage(CDlgSettingStopLoseWin::kMsgSubmit);
    ASSERT_EQ(sl.m_nState, 1);
    _st_Data2_Pos ack = transport.sent.back().position;
    sl.OnUpdateResult(&ack, 0, transport.sent.back().requestId);
    EXPECT_EQ(TextOf(sl.m_btnSubmit), CString(row.view));
    SlPicture("stoploss-success-words-" + std::to_string(row.language));
  }
  // The language sits in a shared instance that outlives this dialog, so it is set back to the
  // first one.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
}

TEST_F(StopLossTest, OnlyTheAnswerOfItsOwnRequestWhileSubmittingCounts) {
  SlQuote(1800.50, 1800.85);
  OpenSl(Position(1, 1800.00, 1795.00));
  Type(sl.m_editStopLoss, u"1794.00");
  sl.SendMessage(CDlgSettingStopLoseWin::kMsgSubmit);
  const DWORD mine = transport.sent.back().requestId;
  // A refusal that would end the waiting if it carried this dialog's own number.
  sl.OnUpdateResult(nullptr, 19, mine - 1);
  EXPECT_EQ(sl.m_nState, 1) << "another request's answer";
  // Closed while waiting and opened again: the old request's time-out never reaches the new view.
  sl.OnCancelButton();
  OpenSl(Position(1, 1800.00, 1795.00));
  // One second past the 60 after which a waiting request times out. The new view must stay idle,
  // play no sound and ask for no lists.
  Wait(61000);
  EXPECT_EQ(sl.m_nState, 0);
  EXPECT_TRUE(sounds.calls.empty());
  EXPECT_TRUE(services.calls.empty());
  // A late success for the old request, arriving when the dialog shows a fresh view of the same
  // position.
  sl.OnUpdateResult(nullptr, 0, mine);
  EXPECT_EQ(sl.m_nState, 0) << "not submitting: nothing changes";
}

TEST_F(StopLossTest, ClosingKeysAndNotices) {
  SlQuote(1800.50, 1800.85);
  OpenSl(Position(1, 1800.00, 1795.00));
  Type(sl.m_editStopLoss, u"1794.00");
  sl.SendMessage(CDlgSettingStopLoseWin::kMsgSubmit);
  sl.OnCancel();
  EXPECT_TRUE(sl.IsWindowVisible()) << "Escape does nothing while submitting";
  Wait(60000);
  // After the time-out: the status button, the close box and Escape re-request the lists first.
  const struct {
    const char* name;
    std::function<void()> close;
    bool lists;
  } rows[] = {
      {"status button", [&] { sl.SendMessage(CDlgSettingStopLoseWin::kMsgStatus); }, true},
      {"Escape", [&] { sl.OnCancel(); }, true},
      {"close box", [&] {
         // The close box is an area of the dialog and not a child window, so the press and the
         // release go to the dialog itself, at the middle of that area in client coordinates.
         const CPoint p = sl.m_rcClose.CenterPoint();
         sl.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
         sl.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
       }, true},
  };
  for (const auto& row : rows) {
    services.calls.clear();
    // Each close ends the time-out view, so state and result are put back by hand and the window
    // is shown again for the next row.
    sl.m_nState = 2, sl.m_nResult = -2;
    sl.ShowWindow(SW_SHOW);
    row.close();
    EXPECT_FALSE(sl.IsWindowVisible()) << row.name;
    EXPECT_EQ(services.calls, row.lists ? std::vector<std::string>{"request lists"} : std::vector<std::string>{}) << row.name;
  }
  // Return where no button holds the keyboard is the submit button's: after the time-out it brings
  // the levels back, and requests nothing.
  services.calls.clear();
  sl.m_nState = 2, sl.m_nResult = -2;
  sl.ShowWindow(SW_SHOW);
  sl.OnOK();
  EXPECT_TRUE(sl.IsWindowVisible());
  EXPECT_EQ(sl.m_nState, 0);
  EXPECT_TRUE(services.calls.empty());
  // The shown position removed by the server hides the dialog; another's removal does not.
  OpenSl(Position(1, 1800.00, 1795.00));
  _st_Data2_Pos removed;
  // The same action is used for both calls; only the id decides whether the dialog hides.
  removed.PositionId = 4999, removed.UpdateAction = 2;
  sl.CloseIfPositionRemoved(removed);
  EXPECT_TRUE(sl.IsWindowVisible());
  removed.PositionId = 4001;
  sl.CloseIfPositionRemoved(removed);
  EXPECT_FALSE(sl.IsWindowVisible());
  // 152 for the shown symbol re-reads the product; other symbols are ignored.
  OpenSl(Position(1, 1800.00, 1795.00));
  // 100 points at 10 points a pip make 10 pips. The record is already changed here, yet the dialog
  // keeps its own 5 until the notice for symbol 1 arrives.
  CInterfaceSymbol::GetInstance()->Find(1)->StopLevel = 100;
  sl.SendMessage(CDlgSettingStopLoseWin::kMsgDataNotify, 152, 99);
  EXPECT_DOUBLE_EQ(sl.m_dMinDistance, 5);
  sl.SendMessage(CDlgSettingStopLoseWin::kMsgDataNotify, 152, 1);
  EXPECT_DOUBLE_EQ(sl.m_dMinDistance, 10);
}

TEST_F(StopLossTest, StepsMoveACheckedLevelByOnePointAndRepeatWhileHeld) {
  SlQuote(1800.50, 1800.85);
  OpenSl(Position(1, 1800.00, 1795.00));
  const CRect edit = [&] {
    CRect r;
    sl.m_editStopLoss.GetWindowRect(&r);
    sl.ScreenToClient(&r);
    return r;
  }();
  // The up arrow lies just right of the edit, near its top. It is drawn by the dialog, so the
  // mouse messages go to the dialog in client coordinates.
  const CPoint up(edit.right + 5, edit.top + 4);
  sl.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(up.x, up.y));
  sl.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(up.x, up.y));
  EXPECT_EQ(TextOf(sl.m_editStopLoss), CString(u"1795.01")) << "once at the press";
  // 600 ms hold two repeats of 300 ms: 1795.01 goes to 1795.03.
  Wait(600);
  EXPECT_EQ(TextOf(sl.m_editStopLoss), CString(u"1795.03")) << "then every 300 ms";
  sl.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
  Wait(600);
  EXPECT_EQ(TextOf(sl.m_editStopLoss), CString(u"1795.03"));
  // The logged value is the pip of 0.1, although in price mode a step moves the level by 0.01.
  EXPECT_NE(Log().find("bCheckPips=0, m_fCurPrdPriceByOnePoint=0.100000"), std::string::npos);
  // The arrow keys step the focused edit; an unchecked box's edit never steps.
  sl.m_editTakeProfit.SetFocus();
  // The message names the dialog as its window; the edit to step follows from the keyboard focus,
  // which is why the focus is set before each key.
  MSG key{sl.m_hWnd, WM_KEYDOWN, VK_UP, 0, 0, {}};
  sl.PreTranslateMessage(&key);
  EXPECT_EQ(TextOf(sl.m_editTakeProfit), CString(u""));
  sl.AutoStep(CDlgSettingStopLoseWin::kTakeProfitUp);
  EXPECT_EQ(TextOf(sl.m_editTakeProfit), CString(u""));
  sl.m_editStopLoss.SetFocus();
  key.wParam = VK_DOWN;
  sl.PreTranslateMessage(&key);
  EXPECT_EQ(TextOf(sl.m_editStopLoss), CString(u"1795.02"));
}

TEST_F(StopLossTest, ScriptedTakeProfitSteppedTwiceIsSent) {
  SlQuote(1800.50, 1800.85);
  OpenSl(Position(1, 1800.00, 1795.00));
  // This test uses clicks on the real controls from the check box to the submit, where the others
  // set the flag and send the message.
  input::Click(sl.m_chkTakeProfit.m_hWnd, 5, 8);
  PumpMessages();
  ASSERT_TRUE(sl.m_chkTakeProfit.m_bChecked);
  EXPECT_EQ(TextOf(sl.m_editTakeProfit), CString(u"1801.00"));
  CRect edit;
  sl.m_editTakeProfit.GetWindowRect(&edit);
  sl.ScreenToClient(&edit);
  for (int i = 0; i < 2; ++i) {
    input::Click(sl.m_hWnd, edit.right + 5, edit.top + 4);
    PumpMessages();
  }
  EXPECT_EQ(TextOf(sl.m_editTakeProfit), CString(u"1801.02"));
  Type(sl.m_editStopLoss, u"1800.40");  // out of band: red in the picture
  SlPicture("stoploss-input");
  // Brought back into the band and to the stored level; with 1800.40 left in the edit the submit
  // would be refused.
  Type(sl.m_editStopLoss, u"1795.00");
  input::Click(sl.m_btnSubmit.m_hWnd, 10, 10);
  PumpMessages();
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_DOUBLE_EQ(transport.sent[0].position.TakeProfit, 1801.02);
  EXPECT_DOUBLE_EQ(transport.sent[0].position.StopLoss, 1795.00);
}

// Against the demo broker: a 0.10 buy opened through the session, its levels set, changed,
// removed and refused.
class StopLossBrokerTest : public OrderBrokerTest {
 protected:
  // The dialog under test here belongs to the controller, so it takes part in the session's real
  // message path. The unchecked cast relies on the controller keeping this class in that member.
  CDlgSettingStopLoseWin& Sl() { return *static_cast<CDlgSettingStopLoseWin*>(C().m_pDlgStopLose.get()); }
  // Needs a position the store already lists, since the entry found is dereferenced. The quote is
  // passed in by hand, so the bands start from 2350.00 whatever the broker's price is.
  void Open() {
    QuoteNotice q;
    q.symbol = "XAUUSD", q.bid = 2350.00, q.ask = 2350.35, q.last = 2350.00;
    Sl().OnQuote(q, "XAUUSD");
    Sl().OpenForPosition(*Store().FindPositionEntry(FormatString(u"%u", position)), -1);
    Sl().ResetView(-1);
    PumpMessages();
  }
  bool WaitSlResult() {
    return PumpUntil([&] { return Sl().m_nState == 2; }, 10000);
  }
  // Returns a copy made inside WithBroker, so the tests never hold a reference into the broker's
  // book. The lookup throws if the position is gone.
  _st_Data2_Pos Broker() {
    return broker->WithBroker([&](demo::Broker& b) { return b.Book().positions.at(position); });
  }
  DWORD position = 0;
};

TEST_F(StopLossBrokerTest, LevelsAreSetChangedRemovedAndRefusedByTheBroker) {
  // A fatal failure inside a helper only leaves that helper; the wrapper stops the test here as
  // well.
  ASSERT_NO_FATAL_FAILURE(Login());
  ASSERT_NO_FATAL_FAILURE(BuyTenthGoldPosition(&position));

  // Set: both boxes checked, the nearest levels from the bid and 5 pips of 0.1.
  Open();
  Sl().m_chkStopLoss.m_bChecked = TRUE;
  Sl().SendMessage(CDlgSettingStopLoseWin::kMsgStopLossBox);
  Sl().m_chkTakeProfit.m_bChecked = TRUE;
  Sl().SendMessage(CDlgSettingStopLoseWin::kMsgTakeProfitBox);
  EXPECT_EQ(TextOf(Sl().m_editStopLoss), CString(u"2349.50"));
  EXPECT_EQ(TextOf(Sl().m_editTakeProfit), CString(u"2350.50"));
  Sl().SendMessage(CDlgSettingStopLoseWin::kMsgSubmit);
  ASSERT_TRUE(WaitSlResult());
  ASSERT_EQ(Sl().m_nResult, 0);
  EXPECT_DOUBLE_EQ(Broker().StopLoss, 2349.50);
  EXPECT_DOUBLE_EQ(Broker().TakeProfit, 2350.50);
  EXPECT_EQ(Sl().m_acknowledged.PositionTime, Broker().PositionTime);
  const VRM2_CHICANG_INDENT* entry = Store().FindPositionEntry(FormatString(u"%u", position));
  EXPECT_DOUBLE_EQ(entry->stopLoss, 2349.50);
  EXPECT_DOUBLE_EQ(entry->takeProfit, 2350.50);
  ExpectRegistryEmptyAndEachRequestOnce();
  Sl().SendMessage(CDlgSettingStopLoseWin::kMsgSubmit);  // the success hides

  // Change and remove: the take-profit stepped up twice, the stop-loss unchecked.
  Open();
  Sl().AutoStep(CDlgSettingStopLoseWin::kTakeProfitUp);
  Sl().AutoStep(CDlgSettingStopLoseWin::kTakeProfitUp);
  Sl().m_chkStopLoss.m_bChecked = FALSE;
  Sl().SendMessage(CDlgSettingStopLoseWin::kMsgStopLossBox);
  Sl().SendMessage(CDlgSettingStopLoseWin::kMsgSubmit);
  ASSERT_TRUE(WaitSlResult());
  ASSERT_EQ(Sl().m_nResult, 0);
  EXPECT_DOUBLE_EQ(Broker().StopLoss, 0);
  EXPECT_DOUBLE_EQ(Broker().TakeProfit, 2350.52);
  // Looked up again after the answer, since the earlier pointer need not survive an update of the
  // store.
  entry = Store().FindPositionEntry(FormatString(u"%u", position));
  EXPECT_DOUBLE_EQ(entry->stopLoss, 0);
  EXPECT_DOUBLE_EQ(entry->takeProfit, 2350.52);
  ExpectRegistryEmptyAndEachRequestOnce();
  Sl().SendMessage(CDlgSettingStopLoseWin::kMsgSubmit);

  // Refused: the bid moved to 2349.80 after the dialog took its quote.
  Open();
  // Only the broker sees the new bid. The dialog still allows up to 2350.00 - 0.50 = 2349.50, so
  // the level passes its own test and goes out, while the broker's limit is now 2349.80 - 0.50 =
  // 2349.30 and it refuses.
  prices.SetBid("101", 2349.80);
  Sl().m_chkStopLoss.m_bChecked = TRUE;
  Sl().SendMessage(CDlgSettingStopLoseWin::kMsgStopLossBox);
  Type(Sl().m_editStopLoss, u"2349.50");
  Sl().SendMessage(CDlgSettingStopLoseWin::kMsgSubmit);
  ASSERT_TRUE(WaitSlResult());
  EXPECT_EQ(Sl().m_nResult, 19);
  EXPECT_DOUBLE_EQ(Broker().StopLoss, 0);
  EXPECT_DOUBLE_EQ(Broker().TakeProfit, 2350.52);
  entry = Store().FindPositionEntry(FormatString(u"%u", position));
  EXPECT_DOUBLE_EQ(entry->stopLoss, 0);
  ExpectRegistryEmptyAndEachRequestOnce();
  Sl().UpdateWindow();
  RenderWindowToPng(&Sl(), std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/broker-stoploss-refused.png");
}

}  // namespace
