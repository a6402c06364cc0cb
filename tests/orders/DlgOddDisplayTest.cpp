// The new-order dialog's face: the four views and the rectangles of the result rows, the tabs and
// the product label, the live values and their colours, notices, the section toggle, the skin's
// images, the controls of each state, the frame and the pointer, read through what DrawText gets.
#include <QTest>
#include <filesystem>
#include <QWindow>

#include "OrderDialogKit.h"
#include "controls/ColorManager.h"
#include "core/UserUsageHabit.h"
#include "platform/panelix/RivenalWnd.h"
#include "marketdata/DataInterface.h"
#include "shell/app/CorvaneApp.h"
#include "support/Canvas.h"
#include "support/WndTestKit.h"
#include "trading/TradeStart.h"

namespace {

// Fixture that reads the dialog through its paint: a test brings the dialog into a state, Paint
// gathers the DrawText calls, and Find picks one out by its text so that its rectangle, colour,
// format or font can be checked. The three result helpers take an order all the way to its answer
// by calling the dialog's result handlers directly, with the id of the request the dialog is
// waiting for.
class DisplayTest : public OrderDialogTest {
 protected:
  void TearDown() override {
    // The draw hook and the guest mode are set outside the fixture's own members, so both are put
    // back before the base class tears down. A test that stops early on a failed assertion then
    // leaves neither behind for the next one.
    SetDrawTextHook(nullptr);
    SetGuestMode(0);
    OrderDialogTest::TearDown();
  }
  // Every text the dialog's paint draws, with its rectangle and colour.
  std::vector<DrawTextCall> Paint() {
    // The hook writes into this local vector by reference, so it has to be removed before the
    // function returns; a later paint would otherwise append to a vector that no longer exists.
    // UpdateWindow forces the paint at once, and PumpMessages lets posted painting finish while
    // the hook is still in place.
    std::vector<DrawTextCall> calls;
    SetDrawTextHook([&](HDC, const DrawTextCall& c) { calls.push_back(c); });
    dlg.Invalidate(FALSE);
    dlg.UpdateWindow();
    PumpMessages();
    SetDrawTextHook(nullptr);
    return calls;
  }
  static const DrawTextCall* Find(const std::vector<DrawTextCall>& calls, const CString& text) {
    // Only a call whose whole text is equal counts, leading and trailing spaces included, and the
    // first one drawn wins. The pointer points into the caller's vector, so a search in a
    // temporary Paint() result is good only for a null check within the same expression.
    for (const DrawTextCall& c : calls)
      if (c.text == text.Str()) return &c;
    return nullptr;
  }
  static COLORREF Colour(int entry) { return CColorManager::GetInstance()->GetColor(entry); }
  // A market order confirmed and answered by the position (or a code).
  void MarketResult(int code, double stopLoss = 0, double takeProfit = 0) {
    // A failed ASSERT in a void helper leaves the helper only; the calling test runs on, with the
    // failure recorded.
    ASSERT_TRUE(Open(1));
    Type(dlg.m_editLots, u"0.10");
    Confirm();
    Wait(300);
    VRM2_CHICANG_INDENT p;
    p.key = u"7001", p.symbol = "XAUUSD", p.volume = 0.10, p.direction = 1, p.openPrice = 2350.35;
    p.openTime = kServerTime, p.stopLoss = stopLoss, p.takeProfit = takeProfit;
    // A refusal carries no position, so any code but 0 passes null. The answer has to name the
    // request the dialog is waiting for, hence m_dwRequestId, read after the confirmation.
    dlg.OnMarketOrderResult(code == 0 ? &p : nullptr, code, dlg.m_dwRequestId);
  }
  void PendingResult(int code) {
    ASSERT_TRUE(Open(1, 1));
    Type(dlg.m_editPrice, u"2349.00");
    Confirm();
    Wait(300);
    // The answer is built from the order that was really sent, with a number added as a broker
    // would. The wait before it matters: back() needs the request to have reached the transport
    // already.
    VRM2_DATA_ORDER o = transport.sent.back().order;
    o.id = 6001;
    dlg.OnPendingOrderResult(code == 0 ? &o : nullptr, code, 0, dlg.m_dwRequestId);
  }
  // A resting order's price changed and the change answered done.
  void ModifyResult() {
    VRM2_DATA_ORDER stored = ModifyConfirmed();
    // The third argument is 1 for a change and 0 for a new order, as in PendingResult. The stored
    // order is removed afterwards so that a caller running this in a loop does not find the
    // previous round's order.
    dlg.OnPendingOrderResult(&stored, 0, 1, dlg.m_dwRequestId);
    Store().RemoveOrder(stored.id);
  }
};

TEST_F(DisplayTest, TheResultViewsPlaceTheirRowsInTheirRectangles) {
  // Market: the stops row only with a level.
  MarketResult(0);
  std::vector<DrawTextCall> calls = Paint();
  CRect client;
  dlg.GetClientRect(&client);
  const int w = client.Width();
  const struct {
    CString text;
    RECT rect;
  } rows[] = {{u"#7001", {115, 140, w + 80, 165}}, {u"2024-06-05 10:00:00", {215, 140, w + 80, 165}}};
  for (const auto& row : rows) {
    const DrawTextCall* c = Find(calls, row.text);
    ASSERT_NE(c, nullptr) << row.text.ToUtf8();
    EXPECT_EQ(c->rect.left, row.rect.left);
    EXPECT_EQ(c->rect.top, row.rect.top);
    EXPECT_EQ(c->rect.bottom, row.rect.bottom);
  }
  const DrawTextCall* title = Find(calls, T(46198));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->rect.left, 165);
  EXPECT_EQ(title->rect.top, 90);
  EXPECT_EQ(title->textColor, Colour(117));
  // The deal row is drawn as four separate texts, one per piece, so each is looked up alone. They
  // share the top 165, which is 25 below the number row at 140; the spaces around the lots belong
  // to the drawn text.
  for (const CString& piece : {T(12033), CString(u" 0.10 手  "), CString(u"XAUUSD"), CString(u" @2350.35")}) {
    const DrawTextCall* c = Find(calls, piece);
    ASSERT_NE(c, nullptr) << piece.ToUtf8();
    EXPECT_EQ(c->rect.top, 165);
  }
  EXPECT_EQ(Find(calls, T(30162) + u": " + T(43141)), nullptr) << "no stops row without a level";
  dlg.OnOrderConfirm();

  // A level of 0 means not set. With only the stop-loss given, the row appears at 190, the next
  // step of 25 below the deal row, and the take-profit half reads as not set.
  MarketResult(0, 2340.00);
  calls = Paint();
  const DrawTextCall* stops = Find(calls, T(30162) + u":  @2340.00");
  ASSERT_NE(stops, nullptr);
  EXPECT_EQ(stops->rect.top, 190);
  EXPECT_NE(Find(calls, T(46165) + u": " + T(43141)), nullptr);
  dlg.OnOrderConfirm();

  // Pending: its own rectangles, the stops row always.
  PendingResult(0);
  // The order behind this result has neither stop-loss nor take-profit, yet the row at 150 is
  // expected: unlike the market view, the pending view does not drop it.
  calls = Paint();
  const DrawTextCall* number = Find(calls, u"#6001");
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->rect.left, 120);
  EXPECT_EQ(number->rect.top, 100);
  ASSERT_NE(Find(calls, T(46204)), nullptr);
  EXPECT_EQ(Find(calls, T(46204))->rect.top, 50);
  ASSERT_NE(Find(calls, T(30162) + u": " + T(43141)), nullptr);
  EXPECT_EQ(Find(calls, T(30162) + u": " + T(43141))->rect.top, 150);
  Picture("pending-success");
}

TEST_F(DisplayTest, ARefusalIsAFailureViewWithTheReasonAndATimeOutShowsItsAdvice) {
  const struct {
    const char* name;
    bool pending;
    int code;
    CString title;
    CString text;
  } rows[] = {{"market refusal", false, 17, T(46249), T(26051) + u"(17)"},
              {"pending refusal", true, 23, T(46249), GetErrorText(23)},
              {"time-out", false, -2, T(7748), T(62141)}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.code == -2) {
      ASSERT_TRUE(Open(1));
      Confirm();
      // Nothing answers here, so the dialog runs into its own limit of 60 s after the send; the
      // extra 300 ms cover the delay between the confirmation and the send.
      Wait(60300);
    } else if (row.pending) {
      PendingResult(row.code);
    } else {
      MarketResult(row.code);
    }
    const std::vector<DrawTextCall> calls = Paint();
    EXPECT_NE(Find(calls, row.title), nullptr);
    EXPECT_NE(Find(calls, row.text), nullptr);
    EXPECT_EQ(Find(calls, T(46198)), nullptr) << "never the success title";
    // Since Find compares whole texts, this catches a number row drawn with an empty number, which
    // would be a bare "#".
    EXPECT_EQ(Find(calls, u"#"), nullptr) << "no number row";
    Picture(std::string("result-") + (row.code == -2 ? "timeout" : row.pending ? "pending-failure" : "market-failure"));
    SetSkin(1);
    dlg.ApplySkin();
    Picture(std::string("result-") + (row.code == -2 ? "timeout" : row.pending ? "pending-failure" : "market-failure") +
            "-white");
    SetSkin(0);
    dlg.ApplySkin();
    // Brings the dialog back from the result to the input view, from which the next row can open
    // it again.
    dlg.CloseAfterResult();
  }
  // The advice belongs to the time-out view only.
  ASSERT_TRUE(Open(1));
  // The time-out is the last row of the table, so this opening directly follows it and would show
  // advice left over from that view.
  EXPECT_EQ(Find(Paint(), T(62141)), nullptr);
}

TEST_F(DisplayTest, TheTabsMarkTheModeAndTheProductLabelShowsTheModifiedProduct) {
  ASSERT_TRUE(Open(1));
  std::vector<DrawTextCall> calls = Paint();
  // The tab captions are drawn with two leading spaces, which the exact search needs. Colour 113
  // marks the active tab and 112 the other one, and the two swap when SwitchMode changes the mode.
  const DrawTextCall* market = Find(calls, u"  " + T(23684));
  const DrawTextCall* pending = Find(calls, u"  " + T(16009));
  ASSERT_NE(market, nullptr);
  ASSERT_NE(pending, nullptr);
  EXPECT_EQ(market->textColor, Colour(113));
  EXPECT_EQ(pending->textColor, Colour(112));
  EXPECT_EQ(pending->rect.left, 90);
  EXPECT_EQ(Find(calls, T(61635))->textColor, Colour(114));
  dlg.SwitchMode(TRUE);
  calls = Paint();
  EXPECT_EQ(Find(calls, u"  " + T(23684))->textColor, Colour(112));
  EXPECT_EQ(Find(calls, u"  " + T(16009))->textColor, Colour(113));

  VRM2_DATA_ORDER o;
  o.id = 42, o.type = 2, o.direction = 1, o.symbol = u"XAUUSD", o.volume = 0.1, o.price = 2340, o.validity = 1;
  // The width of the single tab depends on the language: 140 for 1, 80 for 2. The value is global,
  // so it is set back to 2 after the loop.
  for (int language : {2, 1}) {
    g_nClientType = language;
    dlg.OpenModifyOrder(&o, -1);
    calls = Paint();
    EXPECT_EQ(Find(calls, u"  " + T(23684)), nullptr) << "one tab while modifying";
    const DrawTextCall* tab = Find(calls, u"  " + T(16009));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->rect.right - tab->rect.left, language == 1 ? 140 : 80);
    EXPECT_NE(Find(calls, u"XAUUSD"), nullptr) << "the modified product's name";
  }
  g_nClientType = 2;
}

TEST_F(DisplayTest, LiveValuesAreComputedByEventsAndColouredBySign) {
  // The range text: the price -/+ the typed band; empty for an unknown product and for a band the
  // account kind's range (50 / 20 / 30) refuses.
  ASSERT_TRUE(Open(1));
  const struct {
    BYTE kind;
    const char16_t* band;
    const char16_t* text;
  } ranges[] = {{0, u"50", u"(2349.85 - 2350.85)"}, {0, u"12", u"(2350.23 - 2350.47)"},
                {2, u"20", u"(2350.15 - 2350.55)"}, {2, u"21", u""},
                {4, u"30", u"(2350.05 - 2350.65)"}, {4, u"0", u""},
                {0, u"", u""}};
  for (const auto& row : ranges) {
    // The account is read, changed in its Status alone and written back, so the other fields keep
    // their values. The last row uses kind 0 again, which leaves the later parts of the test on
    // that kind.
    VRM2_ACCOUNT_INFO a = Store().GetCurrentAccount();
    a.Status = row.kind;
    Store().SetCurrentAccount(a);
    // In market mode the price edit holds the band in points, not a price. With a point of 0.01, a
    // band of 12 is 0.12, and around the ask of 2350.35 that gives 2350.23 to 2350.47. For kind 2,
    // 20 is still accepted and 21 empties the text.
    dlg.m_editPrice.SetWindowText(row.band);
    dlg.UpdateMarketRangeText();
    EXPECT_EQ(dlg.m_strRangeText, CString(row.text)) << int(row.kind) << " band " << CString(row.band).ToUtf8();
  }
  dlg.m_strSymbol = "NOPE";
  dlg.UpdateMarketRangeText();
  EXPECT_TRUE(dlg.m_strRangeText.IsEmpty());
  // Opening again replaces the unknown symbol set above; the estimates need a product whose
  // contract size and quote can be found.
  ASSERT_TRUE(Open(1));

  // Market estimates: off, empty, tiny -> "---"; else the profit at the exit price.
  const struct {
    const char* name;
    int points;
    bool on;
    const char16_t* value;
    const char16_t* text;
  } estimates[] = {{"off", 0, false, u"2360.35", u"---"},
                   {"tiny", 0, true, u"0.0005", u"---"},
                   {"a take-profit 10.00 above", 0, true, u"2360.35", u"100.00"},
                   {"points: 1000 points of 0.01", 1, true, u"1000", u"100.00"},
                   {"a take-profit on the wrong side", 0, true, u"2340.35", u"-100.00"}};
  // The entry is the ask, 2350.35: an exit at 2360.35 is 10.00 away, and 10.00 x 100 x 0.10 lots
  // gives 100.00. In points mode 1000 x 0.01 is the same 10.00. The row order matters, because the
  // last one leaves -100.00 in the dialog for the paint check that follows.
  for (const auto& row : estimates) {
    dlg.m_bPointsMode = row.points;
    dlg.m_bTakeProfit = row.on;
    Type(dlg.m_editTakeProfit, row.value);
    dlg.UpdateProfitEstimates();
    EXPECT_EQ(dlg.m_strTakeProfitEstimate, CString(row.text)) << row.name;
  }
  std::vector<DrawTextCall> calls;
  // The estimates are drawn in the stops section, so it is opened before painting. A loss takes
  // the fall colour, while the separator and the empty value have neutral colours of their own.
  dlg.OnToggleExpand();
  calls = Paint();
  ASSERT_NE(Find(calls, u"-100.00"), nullptr);
  EXPECT_EQ(Find(calls, u"-100.00")->textColor, CColorManager::GetInstance()->GetFallColor(FALSE));
  EXPECT_EQ(Find(calls, u"/")->textColor, Colour(118));
  EXPECT_EQ(Find(calls, u"---")->textColor, Colour(174));

  // The pending preview: a buy at 1940.00, 1 lot, contract 100, take-profit 1945.00 -> 500.00.
  ASSERT_TRUE(Open(1, 1, "XAUUSD", 1949.65, 1950.00));
  Type(dlg.m_editPrice, u"1940.00");
  Type(dlg.m_editLots, u"1");
  dlg.m_bTakeProfit = 1, dlg.m_bStopLoss = 1;
  Type(dlg.m_editTakeProfit, u"1945.00");
  Type(dlg.m_editStopLoss, u"0");
  dlg.UpdatePendingProfitTexts();
  EXPECT_EQ(dlg.m_strPendingTakeProfitProfit, CString(u"500.00"));
  EXPECT_EQ(dlg.m_strPendingStopLossProfit, CString(u"---")) << "a switched-on edit holding 0";
}

TEST_F(DisplayTest, ThePricesTakeTheTickColour) {
  ASSERT_TRUE(Open(1));
  const struct {
    double bid;
    COLORREF colour;
  } rows[] = {{2350.00, Colour(174)},
              {2350.10, CColorManager::GetInstance()->GetRiseColor(FALSE)},
              {2349.90, CColorManager::GetInstance()->GetFallColor(FALSE)}};
  // The bids are successive ticks: the first stays at the opening 2350.00 and is neutral, 2350.10
  // rises and 2349.90 falls. A constant spread of 0.35 keeps the ask moving the same way.
  for (const auto& row : rows) {
    Quote("XAUUSD", row.bid, row.bid + 0.35);
    const std::vector<DrawTextCall> calls = Paint();
    const DrawTextCall* bid = Find(calls, CRivenalWnd::FormatPrice(row.bid, 2));
    ASSERT_NE(bid, nullptr);
    EXPECT_EQ(bid->textColor, row.colour) << row.bid;
  }
}

// The side prices read whole at every number of decimals a product may have: a figure too wide for
// its box is drawn in a smaller font, never elided. The figures are the book's 2359.8125 / 2360.0625,
// written out by hand.
TEST_F(DisplayTest, TheSidePricesReadWholeAtEveryDecimals) {
  ASSERT_TRUE(Open(1));
  const struct {
    int decimals;
    const char16_t *bid, *ask;
  } rows[] = {
      {2, u"2359.81", u"2360.06"},
      {6, u"2359.812500", u"2360.062500"},
      {7, u"2359.8125000", u"2360.0625000"},
      {8, u"2359.81250000", u"2360.06250000"},
      {10, u"2359.8125000000", u"2360.0625000000"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.decimals);
    // The decimals are set on the dialog itself, after opening and before the quote that redraws
    // the prices. Both figures are multiples of 1/16 and so exact in binary, which is why the
    // longer texts end in plain zeros.
    dlg.m_nDigits = row.decimals;
    Quote("XAUUSD", 2359.8125, 2360.0625);
    const std::vector<DrawTextCall> calls = Paint();
    for (const char16_t* price : {row.bid, row.ask}) {
      const DrawTextCall* drawn = Find(calls, CString(price));
      ASSERT_NE(drawn, nullptr) << CString(price).ToUtf8() << " is not drawn";
      // Finding the text is not enough, because the hook sees what was passed to DrawText, even if
      // the screen shows less. So the ellipsis flag must be absent, and the width, measured in the
      // font actually used, must fit the rectangle.
      EXPECT_EQ(drawn->format & DT_END_ELLIPSIS, 0u) << "an elided price";
      CClientDC dc(&dlg);
      const int extent = WidthInDrawnFont(dc, drawn->font, CString(price));
      EXPECT_LE(extent, drawn->rect.right - drawn->rect.left) << CString(price).ToUtf8() << " is cut";
    }
  }
}

TEST_F(DisplayTest, DataNoticesReloadAddOrRepaint) {
  ASSERT_TRUE(Open(1));
  const struct {
    WPARAM kind;
    LPARAM symbol;
    bool reloads;
  } rows[] = {{152, 1, true}, {153, 0, true}, {154, 0, true}, {156, 0, true}, {158, 0, true}, {159, 0, true},
              {160, 0, true}, {155, 0, false}, {157, 0, false}, {181, 0, false}, {999, 0, false}};
  for (const auto& row : rows) {
    // The caption serves as a marker: a reload writes the button text anew and wipes out "stale",
    // while a notice that only repaints leaves it standing.
    dlg.m_btnConfirm.SetWindowText(u"stale");
    dlg.SendMessage(CDlgOdd::kMsgDataNotify, row.kind, row.symbol);
    EXPECT_EQ(TextOf(dlg.m_btnConfirm) != CString(u"stale"), row.reloads) << row.kind;
  }
  // A new tradable type-2 symbol is only added to the list.
  VRM2_DATA_SYMBOL weekly = Symbol(9, u"XAUUSD.Weekly", u"109", 2);
  weekly.type = 2;
  AddProduct(weekly);
  FileDict({Code("101", u"XAUUSD"), Code("109", u"XAUUSD.Weekly")});
  // Counted after the symbol and its code are filed but before the notice, so the one extra entry
  // can come only from handling the notice. The untouched caption then shows that no full reload
  // took place.
  const int before = dlg.m_comboProduct.GetCount();
  dlg.m_btnConfirm.SetWindowText(u"stale");
  dlg.SendMessage(CDlgOdd::kMsgDataNotify, 152, 9);
  EXPECT_EQ(dlg.m_comboProduct.GetCount(), before + 1);
  EXPECT_EQ(TextOf(dlg.m_btnConfirm), CString(u"stale"));
}

TEST_F(DisplayTest, TheSectionToggleResizesAndIsRefusedToGuests) {
  ASSERT_TRUE(Open(1));
  CRect before;
  dlg.GetWindowRect(&before);
  dlg.SendMessage(CDlgOdd::kMsgExpand);
  CRect after;
  dlg.GetWindowRect(&after);
  EXPECT_EQ(after.Width(), 412);
  EXPECT_EQ(after.Height(), 455);
  EXPECT_EQ(after.TopLeft(), before.TopLeft());
  EXPECT_TRUE(dlg.m_editStopLoss.IsWindowVisible());
  dlg.SendMessage(CDlgOdd::kMsgExpand);
  dlg.GetWindowRect(&after);
  EXPECT_EQ(after.Height(), 300);
  EXPECT_FALSE(dlg.m_editStopLoss.IsWindowVisible());
  // The guest's attempt starts with the section closed, so a toggle that went through would show
  // as m_bStopsShown = 1.
  SetGuestMode(1);
  dlg.SendMessage(CDlgOdd::kMsgExpand);
  EXPECT_EQ(dlg.m_bStopsShown, 0);
  SetGuestMode(0);
  // Hiding releases the watched code; the focus goes to the price edit now and after timer 101.
  CSubscribeRegistry& watches = CDataInterface::GetInstance()->GetRegistry();
  const int code = int(Store().FindProduct("XAUUSD")->codeId);
  // The registry counts the watchers of a code, and others may watch it as well, so the test
  // compares with the count before hiding instead of expecting zero.
  const int watched = watches.GetCount(code);
  dlg.ShowWindow(SW_HIDE);
  EXPECT_EQ(watches.GetCount(code), watched - 1);
  EXPECT_EQ(dlg.m_nWatchCodeId, 0);
  ASSERT_TRUE(Open(1));
  dlg.m_editLots.SetFocus();
  dlg.FocusPriceEdit();
  EXPECT_EQ(CWnd::GetFocus(), &dlg.m_editPrice);
  // Moving the focus in code does not count as the trader's choice, so the timer still brings it
  // back to the price edit; the 100 ms wait outlasts that timer.
  dlg.m_editLots.SetFocus();
  Wait(100);
  EXPECT_EQ(CWnd::GetFocus(), &dlg.m_editPrice) << "again once the dialog has appeared";
  // ...unless the trader's own key came first: a Tab pressed as the form appears (before its
  // second focus) is where the keyboard stays.
  dlg.FocusPriceEdit();
  // A real key event, unlike the SetFocus above, has to call off the pending second focus. Without
  // that, someone typing quickly would have the keyboard pulled from the lots edit back to the
  // price.
  input::Key(dlg.m_editPrice.m_hWnd, Qt::Key_Tab);
  ASSERT_EQ(CWnd::GetFocus(), &dlg.m_editLots);
  Wait(100);
  EXPECT_EQ(CWnd::GetFocus(), &dlg.m_editLots) << "the form took the keyboard back";
}

TEST_F(DisplayTest, TheConfirmButtonImageFollowsStateSideAndSkin) {
  const struct {
    int white;
    int state;
    int buy;
    UINT image;
  } rows[] = {{1, 0, 1, 119}, {1, 0, 0, 120}, {0, 0, 1, 121}, {0, 0, 0, 122}, {1, 1, 1, 640}, {0, 2, 0, 645}};
  ASSERT_TRUE(Open(1));
  for (const auto& row : rows) {
    SetSkin(row.white);
    // State and side are written straight into the members, so no order has to run. In state 0 the
    // skin and the side together choose among four images; the rows for states 1 and 2 expect
    // images outside that group.
    dlg.m_nSubmitState = row.state;
    dlg.m_radioBuy.m_nState = row.buy ? CMySkinRadioButton::kChecked : CMySkinRadioButton::kUnchecked;
    dlg.UpdateConfirmButtonImages();
    EXPECT_EQ(dlg.m_nConfirmImage, row.image) << row.white << row.state << row.buy;
  }
  // Back to the input state, since the skin checks and the section pictures below are about the
  // input view.
  dlg.m_nSubmitState = 0;
  // The skin's colours on the controls.
  for (int white : {0, 1}) {
    SetSkin(white);
    dlg.ApplySkin();
    EXPECT_EQ(dlg.m_radioSell.m_clrBase, Colour(107));
    EXPECT_EQ(dlg.m_radioSell.m_clrText, Colour(112));
    EXPECT_EQ(dlg.m_radioSell.m_clrHighlight, Colour(121));
    EXPECT_EQ(dlg.m_radioBuy.m_clrHighlight, Colour(120));
    EXPECT_EQ(dlg.m_chkStopLoss.m_clrBk, Colour(107));
    EXPECT_EQ(dlg.m_btnConfirm.m_clrText, white ? 0x000000u : 0xFFFFFFu);
    EXPECT_EQ(dlg.m_comboProduct.m_nSkin, 1);
    dlg.OnToggleExpand();
    Picture(std::string("input-market-section-") + (white ? "white" : "black"));
    dlg.OnToggleExpand();
  }
  SetSkin(0);
}

TEST_F(DisplayTest, EachStateShowsItsControls) {
  const struct {
    const char* name;
    // The rows run in order and build on each other: "result" answers the request that
    // "submitting" confirmed, so moving or removing one of them breaks the other.
    std::function<void()> enter;
    bool product, lots, lotsEnabled, direction, pendingRadios, validity, expand, expandEnabled;
  } rows[] = {
      {"market input", [&] { Open(1); }, true, true, true, true, false, false, true, true},
      {"pending input", [&] { Open(1, 1); }, true, true, true, false, true, true, true, true},
      {"modify", [&] {
         VRM2_DATA_ORDER o;
         o.id = 42, o.type = 2, o.direction = 1, o.symbol = u"XAUUSD", o.volume = 0.1, o.price = 2340, o.validity = 1;
         dlg.OpenModifyOrder(&o, -1);
       }, false, true, false, false, true, true, true, true},
      {"submitting", [&] {
         Open(1);
         // There is no wait after the confirmation, so the checks see the dialog while the request
         // is still open: lots and the section button remain visible but are disabled.
         Confirm();
       }, true, true, false, true, false, false, true, false},
      {"result", [&] { Wait(300), dlg.OnMarketOrderResult(nullptr, 0, dlg.m_dwRequestId); }, false, false, false,
       false, false, false, false, false},
  };
  for (const auto& row : rows) {
    row.enter();
    SCOPED_TRACE(row.name);
    EXPECT_EQ(dlg.m_comboProduct.IsWindowVisible() != FALSE, row.product);
    EXPECT_EQ(dlg.m_editLots.IsWindowVisible() != FALSE, row.lots);
    EXPECT_EQ(dlg.m_editLots.IsWindowEnabled() != FALSE, row.lotsEnabled);
    EXPECT_EQ(dlg.m_radioBuy.IsWindowVisible() != FALSE, row.direction);
    EXPECT_EQ(dlg.m_radioPending[0].IsWindowVisible() != FALSE, row.pendingRadios);
    EXPECT_EQ(dlg.m_comboValidity.IsWindowVisible() != FALSE, row.validity);
    EXPECT_EQ(dlg.m_btnExpand.IsWindowVisible() != FALSE, row.expand);
    EXPECT_EQ(dlg.m_btnExpand.IsWindowEnabled() != FALSE, row.expandEnabled);
    EXPECT_FALSE(dlg.m_comboKind.IsWindowVisible());
    for (CTradeEdit2& e : dlg.m_hiddenEdits) EXPECT_FALSE(e.IsWindowVisible());
  }
  // With the section hidden the stop edits stay hidden even when a stop is on.
  Open(1);
  // Stands in for a click: the box's state is set first, then the message it would send is
  // delivered. RefreshControls then has to weigh the closed section above the switched-on stop.
  dlg.m_chkStopLoss.m_bChecked = TRUE;
  dlg.SendMessage(CDlgOdd::kMsgStopLoss);
  dlg.RefreshControls();
  EXPECT_FALSE(dlg.m_editStopLoss.IsWindowVisible());
}

TEST_F(DisplayTest, TheFrameDragsTheTabsSwitchAndTheCloseBoxHides) {
  ASSERT_TRUE(Open(1));
  CRect client;
  dlg.GetClientRect(&client);
  EXPECT_EQ(dlg.m_rcClose, CRect(client.right - 20, 3, client.right - 5, 18));
  auto hit = [&](int x, int y) {
    // WM_NCHITTEST carries screen coordinates, so the client point is converted first.
    CPoint p(x, y);
    dlg.ClientToScreen(&p);
    return dlg.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(p.x, p.y));
  };
  EXPECT_EQ(hit(300, 250), HTCAPTION) << "the background drags the dialog";
  // If the close box also answered as caption, a press there would start a window drag and the
  // client button-up that hides the dialog would not arrive.
  EXPECT_NE(hit(dlg.m_rcClose.CenterPoint().x, dlg.m_rcClose.CenterPoint().y), HTCAPTION);
  // The hand over the tabs in the input view.
  dlg.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(130, 15));
  // The pending tab starts at x = 90, so 130 lies inside it. The move has to come first: it
  // records the zone, and the cursor message after it carries no position of its own.
  EXPECT_EQ(dlg.m_nZone, 2);
  EXPECT_TRUE(dlg.SendMessage(WM_SETCURSOR, WPARAM(dlg.m_hWnd), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
  // Button-up: the pending tab switches the mode; the close box hides.
  dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(130, 15));
  dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(130, 15));
  EXPECT_EQ(dlg.m_bPending, 1);
  Picture("input-pending");
  const CPoint close = dlg.m_rcClose.CenterPoint();
  dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(close.x, close.y));
  dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(close.x, close.y));
  EXPECT_FALSE(dlg.IsWindowVisible());
  // After a time-out the close box re-requests the lists and runs the second button's action.
  ASSERT_TRUE(Open(1));
  Confirm();
  Wait(60300);
  dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(close.x, close.y));
  dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(close.x, close.y));
  // The comparison covers the whole list, so a second request for the lists would fail it too.
  EXPECT_EQ(services.calls, std::vector<std::string>{"request lists"});
  EXPECT_FALSE(dlg.IsWindowVisible());
}

TEST_F(DisplayTest, ScriptedPendingTabSectionTakeProfitDragAndClose) {
  ASSERT_TRUE(Open(1));
  // The same actions as with direct messages, but sent as Qt mouse events to the window, so that
  // hit testing and the routing to child controls take part.
  input::Click(dlg.m_hWnd, 130, 15);  // the pending tab
  PumpMessages();
  EXPECT_EQ(dlg.m_bPending, 1);
  input::Click(dlg.m_btnExpand.m_hWnd, 5, 5);
  PumpMessages();
  EXPECT_EQ(dlg.m_bStopsShown, 1);
  input::Click(dlg.m_chkTakeProfit.m_hWnd, 5, 8);
  PumpMessages();
  EXPECT_EQ(dlg.m_bTakeProfit, 1);
  Picture("input-pending-section");
  dlg.SetWindowPos(nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  CRect before;
  dlg.GetWindowRect(&before);
  QWindow* win = input::TopWindow(dlg.m_hWnd);
  const QPoint start = input::InWindow(dlg.m_hWnd, 380, 120);  // the background
  // The window moves under the pointer during the drag, so a fixed point inside it would not stay
  // put on the screen. The target is therefore held in global coordinates and mapped back into the
  // window for the move and again for the release.
  const QPoint startGlobal = win->mapToGlobal(start);
  QTest::mousePress(win, Qt::LeftButton, {}, start);
  QTest::mouseMove(win, win->mapFromGlobal(startGlobal + QPoint(30, 20)));
  QTest::mouseRelease(win, Qt::LeftButton, {}, win->mapFromGlobal(startGlobal + QPoint(30, 20)));
  PumpMessages();
  CRect after;
  dlg.GetWindowRect(&after);
  EXPECT_EQ(after.TopLeft(), CPoint(before.left + 30, before.top + 20)) << "dragged by its background";
  const CPoint close = dlg.m_rcClose.CenterPoint();
  input::Click(dlg.m_hWnd, close.x, close.y);
  PumpMessages();
  EXPECT_FALSE(dlg.IsWindowVisible());
}

// The words the paint draws itself, in each interface language, against the shipped tables: the
// labels beside the inputs, the deal row's unit, the stops row and the buttons of the result views
// (whole words: the view button after a resting order's change too).
TEST_F(DisplayTest, TheDrawnWordsAreInTheInterfaceLanguage) {
  UseShippedTexts();
  const struct {
    int language;
    const char* name;
    const char16_t* side;
    const char16_t* validity;
    const char16_t* buy;
    const char16_t* lots;
    const char16_t* takeProfit;
    const char16_t* submitting;
    const char16_t* back;
    const char16_t* view;
  } rows[] = {
      {0, "simplified", u"方    向:", u"有 效 期:", u"买入", u" 0.10 手  ", u"止盈: 没有设置", u"提交中.  ", u"返回", u"查看"},
      {1, "traditional", u"方    向:", u"有 效 期:", u"買入", u" 0.10 手  ", u"止盈: 沒有設置", u"提交中.  ", u"返回", u"查看"},
      {2, "English", u"Side", u"Validity", u"Buy", u" 0.10 lots  ", u"Take profit: Not set", u"Submitting.  ",
       u"Back", u"View"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(row.language));
    dlg.LoadTexts();  // as a language change does
    const std::string suffix = std::string("-") + row.name;
    // Market input, then submitting: the side label and the progress button.
    ASSERT_TRUE(Open(1));
    Type(dlg.m_editLots, u"0.10");
    EXPECT_NE(Find(Paint(), row.side), nullptr) << "side label";
    Picture("words-market" + suffix);
    Confirm();
    // Read straight after the confirmation, before any wait, so this is the first text the
    // progress button shows; the trailing spaces are part of it.
    EXPECT_EQ(TextOf(dlg.m_btnProgress), CString(row.submitting));
    Wait(300);
    VRM2_CHICANG_INDENT p;
    p.key = u"7001", p.symbol = "XAUUSD", p.volume = 0.10, p.direction = 1, p.openPrice = 2350.35;
    // The stop-loss is there to make the market view draw its stops row at all; the take-profit
    // stays unset so that the row has to show the words for a missing level.
    p.openTime = kServerTime, p.stopLoss = 2340.00;
    dlg.OnMarketOrderResult(&p, 0, dlg.m_dwRequestId);
    std::vector<DrawTextCall> calls = Paint();
    EXPECT_NE(Find(calls, row.buy), nullptr) << "deal side";
    EXPECT_NE(Find(calls, row.lots), nullptr) << "deal lots";
    EXPECT_NE(Find(calls, row.takeProfit), nullptr) << "take-profit row";
    Picture("words-market-result" + suffix);
    dlg.OnOrderConfirm();
    // Pending input: the validity label; a refusal offers the way back.
    ASSERT_TRUE(Open(1, 1));
    EXPECT_NE(Find(Paint(), row.validity), nullptr) << "validity label";
    Picture("words-pending" + suffix);
    // The helper opens a fresh pending order itself, so the input view pictured just before does
    // not carry over into the refusal.
    PendingResult(23);
    EXPECT_EQ(TextOf(dlg.m_btnConfirm), CString(row.back));
    Picture("words-pending-refusal" + suffix);
    dlg.OnOrderConfirm();
    // A resting order's change done: the whole word of the button that shows the orders.
    ModifyResult();
    EXPECT_EQ(TextOf(dlg.m_btnConfirm), CString(row.view));
    Picture("words-modify-result" + suffix);
    dlg.OnOrderConfirm();
  }
  // The language lives in a singleton that outlasts the test, so it goes back to 0 after the last
  // round.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
}

}  // namespace
