// The new-order dialog's price arithmetic and input aids: stop limits and the values a switched-on
// stop receives, points mode and its conversions, the pending price and its bands, keys, spin
// zones, lot presets, the pending-kind radios, the stop edits' placeholder and red out-of-band text.
#include <QTest>

#include "OrderBrokerKit.h"
#include "support/WndTestKit.h"
#include "trading/ProductHelpers.h"

namespace {

// Fixture for tests that drive a real dialog object through its own messages and read back its
// edits, limit texts and colours. A test first writes the product figures into the shared symbol
// record and opens the dialog with a quote, then flips switches, types, sends quotes or confirms.
// Dialog state carries over between table rows unless a row reopens the dialog, so in many of the
// tables the row order is part of the test.
class LimitsTest : public OrderDialogTest {
 protected:
  // The product XAUUSD with these figures, the dialog opened for it at ask `ask` (bid 0.35 below).
  void OpenWith(BYTE digits, BYTE ratio, DWORD stopLevel, double ask, int direction = 1, int pending = 0) {
    // The record is written before the dialog opens, so the opening already works with these
    // figures. Find(1) is the same record that the XAUUSD product points to.
    VRM2_DATA_SYMBOL* s = CInterfaceSymbol::GetInstance()->Find(1);
    s->Digits = digits, s->PipsRatio = ratio, s->StopLevel = stopLevel;
    ASSERT_TRUE(Open(direction, pending, "XAUUSD", ask - 0.35, ask));
  }
  // The message carries no on/off value, so the box state has to be set before it is sent; the
  // other way round the handler would run with the old state.
  void Switch(CMySkinCheckBox& box, UINT message, BOOL on) {
    box.m_bChecked = on;
    dlg.SendMessage(message);
  }
  // Runs the dialog's colour handler on a memory DC, so no painting is needed. A new DC starts
  // with black text, so 0x000000 is also the result when the handler sets no colour at all.
  COLORREF TextColourOf(CWnd& edit) {
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    dlg.OnCtlColor(&dc, &edit, CTLCOLOR_EDIT);
    return dc.GetTextColor();
  }
};

// A buy's limits are measured from the ask, a sell's from the bid. Buy at 1950.37 with StopLevel
// 50: 1950.37 - 0.50 gives the limit 1949.87, and the box gets 1949.80, the next tenth further
// away. Sell at bid 1950.02: 1950.02 + 0.50 = 1950.52 is filled as 1950.60. With 0 digits the same
// rounding goes to tens: 1947 becomes 1940, 1953 becomes 1960. In points the box gets the distance
// itself, divided by the ratio, and the range texts are empty.
TEST_F(LimitsTest, SwitchingAStopOnFillsTheNearestLevelRoundedAwayFromTheMarket) {
  const struct {
    const char* name;
    BYTE digits, ratio;
    DWORD stopLevel;
    double ask;
    int direction;
    int points;
    const char16_t *stopLoss, *takeProfit, *slRange, *tpRange;
  } rows[] = {
      {"buy", 2, 1, 50, 1950.37, 1, 0, u"1949.80", u"1950.90", u"≤1949.87", u"≥1950.87"},
      {"buy in points", 2, 1, 50, 1950.37, 1, 1, u"50", u"50", u"", u""},
      {"ratio 10", 2, 10, 50, 1950.37, 1, 1, u"5.0", u"5.0", u"", u""},
      {"sell: sides and roundings swap", 2, 1, 50, 1950.37, 2, 0, u"1950.60", u"1949.50", u"≥1950.52", u"≤1949.52"},
      {"digits 0, down and up", 0, 1, 3, 1950.0, 1, 0, u"1940", u"1960", u"≤1947", u"≥1953"},
      {"StopLevel 0", 2, 1, 0, 1950.37, 1, 0, u"1950.30", u"1950.40", u"≤1950.37", u"≥1950.37"},
      {"StopLevel 0 in points", 2, 1, 0, 1950.37, 1, 1, u"0", u"0", u"", u""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    OpenWith(row.digits, row.ratio, row.stopLevel, row.ask, row.direction);
    // Points mode is set before the stops go on, so the points rows test the direct fill and not
    // the conversion of a price already in the box.
    Switch(dlg.m_chkPoints, CDlgOdd::kMsgPoints, row.points);
    Switch(dlg.m_chkStopLoss, CDlgOdd::kMsgStopLoss, TRUE);
    Switch(dlg.m_chkTakeProfit, CDlgOdd::kMsgTakeProfit, TRUE);
    EXPECT_EQ(TextOf(dlg.m_editStopLoss), CString(row.stopLoss));
    EXPECT_EQ(TextOf(dlg.m_editTakeProfit), CString(row.takeProfit));
    EXPECT_EQ(dlg.m_strStopLossRange, CString(row.slRange));
    EXPECT_EQ(dlg.m_strTakeProfitRange, CString(row.tpRange));
    Switch(dlg.m_chkPoints, CDlgOdd::kMsgPoints, FALSE);
    Switch(dlg.m_chkStopLoss, CDlgOdd::kMsgStopLoss, FALSE);
    Switch(dlg.m_chkTakeProfit, CDlgOdd::kMsgTakeProfit, FALSE);
  }
}

TEST_F(LimitsTest, TheSwitchesEnableTheirEditAndThePointsBoxWhileAStopIsOn) {
  OpenWith(2, 1, 50, 1950.37);
  // The rows build on each other: each flips one switch and leaves the other as it was. The points
  // box depends on both, so it stays enabled in the third row, where only the take-profit is still
  // on, and goes off in the last.
  const struct {
    CMySkinCheckBox* box;
    UINT message;
    BOOL on;
    bool slEnabled, tpEnabled, points;
  } rows[] = {
      {&dlg.m_chkStopLoss, CDlgOdd::kMsgStopLoss, TRUE, true, false, true},
      {&dlg.m_chkTakeProfit, CDlgOdd::kMsgTakeProfit, TRUE, true, true, true},
      {&dlg.m_chkStopLoss, CDlgOdd::kMsgStopLoss, FALSE, false, true, true},
      {&dlg.m_chkTakeProfit, CDlgOdd::kMsgTakeProfit, FALSE, false, false, false},
  };
  for (const auto& row : rows) {
    Switch(*row.box, row.message, row.on);
    EXPECT_EQ(dlg.m_editStopLoss.IsWindowEnabled() != FALSE, row.slEnabled);
    EXPECT_EQ(dlg.m_editTakeProfit.IsWindowEnabled() != FALSE, row.tpEnabled);
    EXPECT_EQ(dlg.m_chkPoints.IsWindowEnabled() != FALSE, row.points);
    // A switched-off stop shows the placeholder text again, so the level filled earlier does not
    // stay behind in a disabled edit.
    if (!row.slEnabled) { EXPECT_EQ(TextOf(dlg.m_editStopLoss), T(43141)); }
    if (!row.tpEnabled) { EXPECT_EQ(TextOf(dlg.m_editTakeProfit), T(43141)); }
    EXPECT_EQ(dlg.m_strStopLossRange, CString(u"≤1949.87")) << "the limit texts are rebuilt";
  }
}

// A buy stop-loss counts points down from the ask: 1950.37 - 1949.80 = 0.57, which is 57 points at
// ratio 1, and switching back must restore exactly 1949.80.
TEST_F(LimitsTest, PointsModeConvertsTheStopsBothWays) {
  OpenWith(2, 1, 50, 1950.37);
  Switch(dlg.m_chkStopLoss, CDlgOdd::kMsgStopLoss, TRUE);
  Switch(dlg.m_chkTakeProfit, CDlgOdd::kMsgTakeProfit, TRUE);
  Type(dlg.m_editStopLoss, u"1949.80");
  Type(dlg.m_editTakeProfit, u"0");
  Switch(dlg.m_chkPoints, CDlgOdd::kMsgPoints, TRUE);
  EXPECT_EQ(TextOf(dlg.m_editStopLoss), CString(u"57"));
  EXPECT_EQ(TextOf(dlg.m_editTakeProfit), CString(u"0")) << "a 0 stays 0";
  Switch(dlg.m_chkPoints, CDlgOdd::kMsgPoints, FALSE);
  EXPECT_EQ(TextOf(dlg.m_editStopLoss), CString(u"1949.80"));
  // The placeholder stands for an empty edit. It has to pass through the conversion as text, since
  // reading it as a number would turn it into a level.
  Type(dlg.m_editTakeProfit, T(43141));
  Switch(dlg.m_chkPoints, CDlgOdd::kMsgPoints, TRUE);
  EXPECT_EQ(TextOf(dlg.m_editTakeProfit), T(43141)) << "an empty edit stays empty";

  // A sell stop-loss below the bid gives a negative distance; the decimals follow the ratio.
  const struct {
    BYTE ratio;
    const char16_t* points;
  } rows[] = {{1, u"-60"}, {10, u"-6.0"}, {100, u"-0.60"}};
  // For a sell the distance is the stop-loss minus the bid: 1949.42 - 1950.02 = -0.60. That is -60
  // points of 0.01, -6.0 at ratio 10 and -0.60 at ratio 100, so the decimals shown are 0, 1 and 2.
  for (const auto& row : rows) {
    OpenWith(2, row.ratio, 50, 1950.37, 2);
    Switch(dlg.m_chkStopLoss, CDlgOdd::kMsgStopLoss, TRUE);
    Type(dlg.m_editStopLoss, u"1949.42");
    Switch(dlg.m_chkPoints, CDlgOdd::kMsgPoints, TRUE);
    EXPECT_EQ(TextOf(dlg.m_editStopLoss), CString(row.points)) << "ratio " << int(row.ratio);
    EXPECT_EQ(dlg.GetPointsDecimals(), row.ratio == 1 ? 0 : row.ratio == 10 ? 1 : 2);
    Switch(dlg.m_chkPoints, CDlgOdd::kMsgPoints, FALSE);
    Switch(dlg.m_chkStopLoss, CDlgOdd::kMsgStopLoss, FALSE);
  }
}

TEST_F(LimitsTest, APendingKindGetsItsDefaultPriceAndBand) {
  // The farthest allowed distance, in points: 200 points of 0.01 make the 2.00 that sets the outer
  // edges of the bands below.
  CInterfaceSymbol::GetInstance()->Find(1)->MaxStopL = 200;
  OpenWith(2, 1, 50, 1950.45, 2, 1);  // bid 1950.10
  // Four edges from the ask 1950.45, then the same four from the bid 1950.10: far and near edge
  // below the price, near and far edge above it. For the ask that is -2.00, -0.50, +0.50 and
  // +2.00.
  const double bands[8] = {1948.45, 1949.95, 1950.95, 1952.45, 1948.10, 1949.60, 1950.60, 1952.10};
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(dlg.m_pendingBands[i], bands[i], 1e-9) << i;
  const struct {
    UINT radio;
    const char16_t *price, *hint;
  } rows[] = {{0x4E5, u"1949.95", u"≤1949.95"}, {0x4E6, u"1950.60", u"≥1950.60"},
              {0x4E3, u"1950.95", u"≥1950.95"}, {0x4E4, u"1949.60", u"≤1949.60"}};
  // Each message picks a kind, and the default is the near edge on that kind's side: buy limit
  // 1950.45 - 0.50, sell limit 1950.10 + 0.50, buy stop 1950.45 + 0.50, sell stop 1950.10 - 0.50.
  for (const auto& row : rows) {
    dlg.SendMessage(row.radio);
    EXPECT_EQ(TextOf(dlg.m_editPrice), CString(row.price));
    EXPECT_EQ(dlg.GetPendingBandText(), CString(row.hint));
  }
  double ask = 0, bid = 0, dmin = 0, dmax = 0;
  int digits = 0;
  dlg.GetPendingBandInputs(&ask, &bid, &digits, &dmin, &dmax);
  EXPECT_DOUBLE_EQ(dmax, 100);
  EXPECT_DOUBLE_EQ(dmin, 0.5);
  // Without its symbol record the default is the market price.
  Store().FindProduct("XAUUSD")->symbol = nullptr;
  // The kind is picked again because that is what writes a new default. A sell limit is priced
  // from the bid, so 1950.10 is expected and not the ask.
  dlg.SendMessage(0x4E6);
  EXPECT_EQ(TextOf(dlg.m_editPrice), CString(u"1950.10"));
  Store().FindProduct("XAUUSD")->symbol = CInterfaceSymbol::GetInstance()->Find(1);
}

// The default price of each pending kind is the nearest level of the product's digits inside the
// band the form shows, also where the quote carries more decimals than the product: a buy limit
// and a sell stop round down from their edge, a sell limit and a buy stop up. The box reads the
// hint's own level, it is not drawn red, and the confirm's band check passes it.
TEST_F(LimitsTest, ThePendingDefaultIsTheNearestLevelInsideTheBandShown) {
  const struct {
    const char* name;
    BYTE digits;
    DWORD stopLevel;
    double ask;  // the bid lies 0.35 below
    const char16_t* prices[4];  // buy limit, sell limit, buy stop, sell stop
  } rows[] = {
      {"2 digits, a quote of 3", 2, 50, 1950.457, {u"1949.95", u"1950.61", u"1950.96", u"1949.60"}},
      {"2 digits on the grid", 2, 50, 1950.45, {u"1949.95", u"1950.60", u"1950.95", u"1949.60"}},
      {"5 digits, a quote of 7", 5, 15, 1.0903249, {u"1.09017", u"0.74048", u"1.09048", u"0.74017"}},
      {"0 digits", 0, 3, 1950.4, {u"1947", u"1954", u"1954", u"1947"}},
      {"3 digits, stop level 0", 3, 0, 29.4805, {u"29.480", u"29.131", u"29.481", u"29.130"}},
  };
  // Indexed by kind, in the order of the prices column. The message numbers do not follow that
  // order: 0x4E5 is kind 0 and 0x4E3 is kind 2.
  const UINT radios[4] = {0x4E5, 0x4E6, 0x4E3, 0x4E4};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // First row, ask 1950.457 and bid 1950.107: the buy limit edge 1949.957 goes down to 1949.95,
    // the sell limit edge 1950.607 up to 1950.61. Plain rounding would give 1949.96 for the buy
    // limit, which lies outside the band.
    OpenWith(row.digits, 1, row.stopLevel, row.ask, 1, 1);
    for (int kind = 0; kind < 4; ++kind) {
      SCOPED_TRACE(kind);
      dlg.SendMessage(radios[kind]);
      EXPECT_EQ(TextOf(dlg.m_editPrice), CString(row.prices[kind]));
      EXPECT_EQ(dlg.GetPendingBandText(), (kind == 0 || kind == 3 ? u"≤" : u"≥") + CString(row.prices[kind]));
      EXPECT_EQ(TextColourOf(dlg.m_editPrice), 0x000000u) << "the default is drawn out of its band";
      // Buy kinds are checked against the ask and sell kinds against the bid, the same sides the
      // defaults were computed from.
      const double side = kind == 0 || kind == 2 ? dlg.m_quote.ask : dlg.m_quote.bid;
      // Code 6 goes with the kinds whose price must lie below the market, buy limit and sell stop,
      // and 5 with those above it. A result of 0 means the price passed.
      EXPECT_EQ(dlg.CheckStopBand(nullptr, kind == 0 || kind == 3 ? 6 : 5, _wtof(TextOf(dlg.m_editPrice)), side), 0);
    }
  }
  // First argument 0 is the buy limit, which rounds down. A bare floor would turn 2339.999999999
  // into 2339.99, a whole level too low; the next line checks the same tolerance for rounding up,
  // where 2340.01 would be wrong.
  EXPECT_DOUBLE_EQ(NearestPendingLevel(0, 2339.999999999, 2), 2340.00) << "a binary hair under a level is that level";
  EXPECT_DOUBLE_EQ(NearestPendingLevel(1, 2340.000000001, 2), 2340.00);
  // 255 digits are cut to 10, so 1.23456789012 loses only its last decimal.
  EXPECT_DOUBLE_EQ(NearestPendingLevel(0, 1.23456789012, 255), 1.2345678901) << "digits beyond the bound are the bound";
}

// The default follows the band as quotes move while the box holds it untouched; a price the
// trader typed or a caret he put into the box stays as it is.
TEST_F(LimitsTest, TheUntouchedDefaultFollowsTheBandAndATypedPriceStays) {
  OpenWith(2, 1, 50, 1950.45, 1, 1);  // buy limit: ask - 0.50
  ASSERT_EQ(TextOf(dlg.m_editPrice), CString(u"1949.95"));
  // The new ask 1949.45 less 0.50 gives 1948.95. The figures passed to Quote are bid first, then
  // ask.
  Quote("XAUUSD", 1949.10, 1949.45);
  EXPECT_EQ(TextOf(dlg.m_editPrice), CString(u"1948.95")) << "the default left behind by the band";
  dlg.m_editPrice.SetFocus();
  // A whole selection is what a fill leaves behind, so it must not count as the trader working in
  // the box.
  dlg.m_editPrice.SetSel(0, -1);
  Quote("XAUUSD", 1949.00, 1949.35);
  EXPECT_EQ(TextOf(dlg.m_editPrice), CString(u"1948.85")) << "selected whole, the default still follows";
  int start = -1, end = -1;
  dlg.m_editPrice.GetSel(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 7) << "the box that has the keys keeps its new text selected";
  dlg.m_editPrice.SetSel(3, 3);  // a caret put into the text
  // Following this quote would give 1949.25 - 0.50 = 1948.75; the caret in the middle of the text
  // has ended that. The second quote shows that it stays ended and was not merely late by one
  // tick.
  Quote("XAUUSD", 1948.90, 1949.25);
  EXPECT_EQ(TextOf(dlg.m_editPrice), CString(u"1948.85")) << "the box changed under the trader's caret";
  Quote("XAUUSD", 1948.80, 1949.15);
  EXPECT_EQ(TextOf(dlg.m_editPrice), CString(u"1948.85"));

  // The new default comes from the latest ask: 1949.15 - 0.50 = 1948.65.
  dlg.SendMessage(0x4E5);  // the kind picked again: a new default that follows
  EXPECT_EQ(TextOf(dlg.m_editPrice), CString(u"1948.65"));
  Type(dlg.m_editPrice, u"1940.00");
  Quote("XAUUSD", 1948.60, 1948.95);
  EXPECT_EQ(TextOf(dlg.m_editPrice), CString(u"1940.00")) << "a typed price moved";
}

// Whatever fills a box the keyboard is in leaves its text selected, so the next key replaces it:
// the pending tab, a pending kind, a lot preset, the market tab. A key a box refused leaves the
// confirm sending nothing: the form says which box and what it reads, the box has the keys, and
// a confirm after that (or after a change) sends.
TEST_F(LimitsTest, AFillOfTheBoxWithTheKeysIsSelectedAndARefusedKeySendsNothing) {
  OpenWith(2, 1, 50, 1950.45);
  // The rows run on one dialog and in this order: the pending tab opens the mode in which a kind
  // is picked, and the market tab comes last, so the confirms further down start from market mode.
  const struct {
    const char* name;
    CTradeEdit2* box;
    UINT message;
    WPARAM wParam;
  } rows[] = {
      {"the pending tab", &dlg.m_editPrice, CDlgOdd::kMsgModeTab, 1},
      {"a pending kind", &dlg.m_editPrice, 0x4E6, 0},
      {"a lot preset", &dlg.m_editLots, CDlgOdd::kMsgPreset + 3, 0},
      {"the market tab", &dlg.m_editPrice, CDlgOdd::kMsgModeTab, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.box->SetFocus();
    // With the caret at the end nothing is selected, so a full selection afterwards can only come
    // from the fill.
    row.box->SetSel(row.box->GetWindowTextLength(), row.box->GetWindowTextLength());
    const CString before = TextOf(*row.box);
    dlg.SendMessage(row.message, row.wParam);
    EXPECT_NE(TextOf(*row.box), before) << "nothing was filled";
    int start = -1, end = -1;
    row.box->GetSel(start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, TextOf(*row.box).GetLength());
  }

  // A letter typed into the lots: refused, the box reads as before; the confirm sends nothing.
  dlg.m_editLots.SetFocus();
  const CString lots = TextOf(dlg.m_editLots);
  dlg.m_editLots.SendMessage(WM_CHAR, u'x', 0);
  EXPECT_EQ(TextOf(dlg.m_editLots), lots);
  ASSERT_TRUE(dlg.m_editLots.RefusedUnchanged());
  Confirm();
  // Gives a send time to reach the transport; without the wait, an empty list would prove nothing.
  Wait(300);
  EXPECT_TRUE(transport.sent.empty()) << "the confirm sent a value the trader's key did not change";
  // The message must name the box and quote the value it still holds, and the focus must return to
  // that box, so the trader sees what would have been sent.
  const std::vector<CString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].Find(T(61524)), -1) << boxes[0].ToUtf8();
  EXPECT_NE(boxes[0].Find(lots), -1) << boxes[0].ToUtf8();
  EXPECT_EQ(CWnd::GetFocus(), &dlg.m_editLots);
  // Told once: the next confirm sends what the box reads.
  Confirm();
  Wait(300);
  EXPECT_EQ(transport.sent.size(), 1u);
  // A refusal followed by a change the box took is no refusal any more.
  dlg.m_nSubmitState = 0;
  transport.sent.clear();
  // A second refused key sets the flag again; the accepted text after it must clear the flag
  // without a confirm in between.
  dlg.m_editLots.SendMessage(WM_CHAR, u'-', 0);
  EXPECT_TRUE(dlg.m_editLots.RefusedUnchanged());
  Type(dlg.m_editLots, u"0.20");
  EXPECT_FALSE(dlg.m_editLots.RefusedUnchanged());
}

TEST_F(LimitsTest, KeysStepTheFocusedEditAndReturnConfirmsButNotWhileSubmitting) {
  OpenWith(2, 1, 50, 1950.37);
  // Calls PreTranslateMessage directly. The message is addressed to the dialog and not to an edit,
  // so the step can only find its target through the keyboard focus. The result tells whether the
  // dialog consumed the key.
  auto key = [&](WPARAM vk) {
    MSG m{dlg.m_hWnd, WM_KEYDOWN, vk, 0, 0, {}};
    return dlg.PreTranslateMessage(&m);
  };
  MSG hot{dlg.m_hWnd, 0x312, 0, 0, 0, {}};
  EXPECT_TRUE(dlg.PreTranslateMessage(&hot)) << "WM_HOTKEY is eaten";
  // The rows share one dialog. The lots left at 0.29 by the second row are what the last row
  // expects to find unchanged, and the stop-loss is off in the third row and switched on in the
  // fourth. The take-profit is filled as 1950.90, becomes 1950.90 - 1950.37 = 53 points and steps
  // down to 52.
  const struct {
    const char* name;
    CWnd* focus;
    WPARAM vk;
    std::function<void()> setup;
    CTradeEdit2* edit;
    const char16_t* text;
  } rows[] = {
      {"band up", &dlg.m_editPrice, VK_UP, [&] { Type(dlg.m_editPrice, u"20"); }, &dlg.m_editPrice, u"21"},
      {"lots down a step", &dlg.m_editLots, VK_DOWN, [&] { Type(dlg.m_editLots, u"0.30"); }, &dlg.m_editLots, u"0.29"},
      // Focus empties the placeholder; switched off, nothing steps.
      {"a stop-loss off does not step", &dlg.m_editStopLoss, VK_UP, [] {}, &dlg.m_editStopLoss, u""},
      {"a stop-loss on steps a point", &dlg.m_editStopLoss, VK_UP,
       [&] { Switch(dlg.m_chkStopLoss, CDlgOdd::kMsgStopLoss, TRUE); }, &dlg.m_editStopLoss, u"1949.81"},
      {"in points by 1", &dlg.m_editTakeProfit, VK_DOWN,
       [&] {
         Switch(dlg.m_chkTakeProfit, CDlgOdd::kMsgTakeProfit, TRUE);
         Switch(dlg.m_chkPoints, CDlgOdd::kMsgPoints, TRUE);
       },
       &dlg.m_editTakeProfit, u"52"},
      {"other focus", &dlg.m_comboProduct, VK_UP, [] {}, &dlg.m_editLots, u"0.29"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Setup runs before the focus is set, so the edit already holds its starting text when the key
    // arrives.
    row.setup();
    const CString before = TextOf(*row.edit);
    row.focus->SetFocus();
    key(row.vk);
    EXPECT_EQ(TextOf(*row.edit), row.text ? CString(row.text) : before);
  }
  // Any second confirm must be ignored while a request is under way. The unchanged sequence shows
  // that no request number was used up either.
  dlg.m_nSubmitState = 1;
  key(VK_RETURN);  // goes on to the dialog's own keys: OnOK ignores it while submitting
  Wait(300);
  EXPECT_TRUE(transport.sent.empty());
  EXPECT_EQ(TradeRequestSequence, 100u);
  dlg.m_nSubmitState = 0;
  // Back to prices, 56 and 52 points read 1949.81 and 1950.89. Both lie inside the limits 1949.87
  // and 1950.87, so the confirm is not held up by the band check.
  Switch(dlg.m_chkPoints, CDlgOdd::kMsgPoints, FALSE);
  EXPECT_TRUE(key(VK_RETURN));
  Wait(300);
  EXPECT_EQ(transport.sent.size(), 1u) << "Return confirms in the input view";
}

TEST_F(LimitsTest, SpinZonesStepTheirEditAndLotsStopAtTheMinimum) {
  OpenWith(2, 1, 50, 1950.37);
  Switch(dlg.m_chkStopLoss, CDlgOdd::kMsgStopLoss, TRUE);
  Switch(dlg.m_chkTakeProfit, CDlgOdd::kMsgTakeProfit, TRUE);
  Type(dlg.m_editPrice, u"20");
  Type(dlg.m_editLots, u"0.10");
  // Zones come in pairs, the even one stepping up and the odd one down. Each pair ends where it
  // began, so the stops step from their filled levels 1949.80 and 1950.90.
  const struct {
    int zone;
    CTradeEdit2* edit;
    const char16_t* text;
  } rows[] = {{50, &dlg.m_editPrice, u"21"},         {51, &dlg.m_editPrice, u"20"},
              {52, &dlg.m_editLots, u"0.11"},        {53, &dlg.m_editLots, u"0.10"},
              {54, &dlg.m_editStopLoss, u"1949.81"}, {55, &dlg.m_editStopLoss, u"1949.80"},
              {56, &dlg.m_editTakeProfit, u"1950.91"}, {57, &dlg.m_editTakeProfit, u"1950.90"}};
  for (const auto& row : rows) {
    dlg.RepeatStep(row.zone);
    EXPECT_EQ(TextOf(*row.edit), CString(row.text)) << "zone " << row.zone;
  }
  Type(dlg.m_editLots, u"0.03");
  // The third step would reach 0.00; the lots stay at the minimum 0.01 instead.
  for (const char16_t* want : {u"0.02", u"0.01", u"0.01"}) {
    dlg.RepeatStep(53);
    EXPECT_EQ(TextOf(dlg.m_editLots), CString(want));
  }
  // Zone 52 while modifying a pending order: the lots stay.
  dlg.m_bPending = 1, dlg.m_bModify = 1;
  dlg.RepeatStep(52);
  EXPECT_EQ(TextOf(dlg.m_editLots), CString(u"0.01"));
  // Held down: the step repeats every 300 ms until the button is released.
  dlg.m_bPending = 0, dlg.m_bModify = 0;
  // Sets the state of a mouse button held on the lots' up zone. 900 ms hold three ticks of 300 ms,
  // so 0.01 becomes 0.04.
  dlg.m_bButtonHeld = 1, dlg.m_nPressedZone = 52;
  dlg.SetTimer(CDlgOdd::kTimerRepeat, 300);
  Wait(900);
  EXPECT_EQ(TextOf(dlg.m_editLots), CString(u"0.04"));
  // The timer is not stopped here; clearing the held flag alone must end the stepping, through two
  // more periods.
  dlg.m_bButtonHeld = 0;
  Wait(600);
  EXPECT_EQ(TextOf(dlg.m_editLots), CString(u"0.04"));
}

TEST_F(LimitsTest, LotPresetsWriteAtLeastTheMinimumAndMissingOnesDoNothing) {
  // Two presets, the first below the minimum of 0.01, and no third one.
  CInterfaceSymbol::GetInstance()->Find(1)->volumeList = {0.005, 2};
  CInterfaceSymbol::GetInstance()->Find(1)->minVolume = 0.01;
  OpenWith(2, 1, 50, 1950.37);
  // The larger preset goes first, so that the 0.01 written by the next one is a visible change.
  // Preset 0 asks for 0.005 and is raised to the minimum; index 2 is past the end of the list and
  // leaves the box alone.
  dlg.SendMessage(CDlgOdd::kMsgPreset + 1);
  EXPECT_EQ(TextOf(dlg.m_editLots), CString(u"2.00"));
  dlg.SendMessage(CDlgOdd::kMsgPreset + 0);
  EXPECT_EQ(TextOf(dlg.m_editLots), CString(u"0.01"));
  dlg.SendMessage(CDlgOdd::kMsgPreset + 2);
  EXPECT_EQ(TextOf(dlg.m_editLots), CString(u"0.01"));
}

TEST_F(LimitsTest, ThePendingRadiosSetKindAndSideAndClearTheOthers) {
  OpenWith(2, 1, 50, 1950.37, 1, 1);
  Switch(dlg.m_chkStopLoss, CDlgOdd::kMsgStopLoss, TRUE);
  const struct {
    UINT message;
    int kind, buy;
  } rows[] = {{0x4E5, 0, 1}, {0x4E6, 1, 0}, {0x4E3, 2, 1}, {0x4E4, 3, 0}};
  for (const auto& row : rows) {
    // Set anew for each row, so that picking another kind has a checked and locked radio to clear.
    dlg.m_radioPending[2].m_nState = CMySkinRadioButton::kCheckedLocked;  // a checked, locked look elsewhere
    dlg.SendMessage(row.message);
    EXPECT_EQ(dlg.m_nPendingKind, row.kind);
    EXPECT_EQ(dlg.m_bBuy, row.buy);
    for (int k = 0; k < 4; ++k) {
      // Bit 0 of the state is the check mark. Clearing a locked radio must drop only that bit,
      // hence the unchecked but still locked state expected below.
      const int state = dlg.m_radioPending[k].m_nState;
      if (k == row.kind) EXPECT_EQ(state & 1, 1);
      else EXPECT_EQ(state & 1, 0) << "radio of kind " << k;
    }
    if (row.kind != 2) { EXPECT_EQ(dlg.m_radioPending[2].m_nState, CMySkinRadioButton::kUncheckedLocked); }
    // The switched-on stop-loss follows the kind's default price.
    double sl = 0, tp = 0;
    // The expected text is built from the limit the dialog reports for the side just picked, and
    // rounded down for a buy and up for a sell, so a stop-loss left over from the previous kind
    // would show.
    dlg.GetStopLimits(dlg.m_bBuy, &sl, &tp, nullptr, TRUE);
    EXPECT_EQ(TextOf(dlg.m_editStopLoss), FormatPriceWithDigits(2, !dlg.m_bBuy, sl));
  }
}

TEST_F(LimitsTest, StopEditsShowTheirPlaceholderAndOutOfBandValuesTurnRed) {
  OpenWith(2, 1, 50, 1950.37);
  Switch(dlg.m_chkStopLoss, CDlgOdd::kMsgStopLoss, TRUE);
  const struct {
    const char16_t* text;
    const char16_t* afterFocus;
    const char16_t* afterLeave;
  } rows[] = {{nullptr, u"", nullptr}, {u"0", u"0", nullptr}, {u"1949.00", u"1949.00", u"1949.00"}};
  // A null text stands for the placeholder. Focus removes it so the trader types into an empty
  // box, and leaving an empty box brings it back. A 0 survives the focus but also becomes the
  // placeholder on leaving, while a real price is kept.
  for (const auto& row : rows) {
    Type(dlg.m_editStopLoss, row.text ? CString(row.text) : T(43141));
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgOdd::kStopLossEdit, EN_SETFOCUS), 0);
    EXPECT_EQ(TextOf(dlg.m_editStopLoss), CString(row.afterFocus));
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgOdd::kStopLossEdit, EN_KILLFOCUS), 0);
    EXPECT_EQ(TextOf(dlg.m_editStopLoss), row.afterLeave ? CString(row.afterLeave) : T(43141));
  }
  // COLORREF keeps red in the low byte, so 0x0000FF is red. The rows build on each other: pending
  // mode, switched on for the buy limit, still holds for the rows after it. With ask 1950.37 and
  // bid 1950.02, 1951.00 is above the buy limit edge 1949.87 and turns red, but is past the sell
  // limit edge 1950.52 and stays black.
  const struct {
    const char* name;
    std::function<void()> setup;
    CWnd* edit;
    COLORREF colour;
  } colours[] = {
      {"a buy stop-loss above its band", [&] { Type(dlg.m_editStopLoss, u"1950.00"); }, &dlg.m_editStopLoss, 0x0000FF},
      {"inside its band", [&] { Type(dlg.m_editStopLoss, u"1949.00"); }, &dlg.m_editStopLoss, 0x000000},
      {"the placeholder", [&] { Type(dlg.m_editStopLoss, T(43141)); }, &dlg.m_editStopLoss, 0x000000},
      {"0", [&] { Type(dlg.m_editStopLoss, u"0"); }, &dlg.m_editStopLoss, 0x000000},
      {"a buy take-profit below its band", [&] { Type(dlg.m_editTakeProfit, u"1950.50"); }, &dlg.m_editTakeProfit, 0x0000FF},
      {"a buy limit above the ask", [&] {
         dlg.m_bPending = 1;
         dlg.SendMessage(0x4E5);
         Type(dlg.m_editPrice, u"1951.00");
       }, &dlg.m_editPrice, 0x0000FF},
      {"a sell limit above the bid", [&] {
         dlg.SendMessage(0x4E6);
         Type(dlg.m_editPrice, u"1951.00");
       }, &dlg.m_editPrice, 0x000000},
      {"an unknown product", [&] {
         // Without a symbol record there is no band to judge by, so even 1.00 keeps the normal
         // colour.
         Store().FindProduct("XAUUSD")->symbol = nullptr;
         Type(dlg.m_editPrice, u"1.00");
       }, &dlg.m_editPrice, 0x000000},
  };
  for (const auto& row : colours) {
    row.setup();
    EXPECT_EQ(TextColourOf(*row.edit), row.colour) << row.name;
  }
  Store().FindProduct("XAUUSD")->symbol = CInterfaceSymbol::GetInstance()->Find(1);
}

// The same band as above, but driven by real clicks and key strokes on the widgets, from the
// switch to the sent request.
TEST_F(LimitsTest, ScriptedStopLossIsRefusedOutOfBandAndSentInside) {
  OpenWith(2, 1, 50, 1950.37);
  dlg.OnToggleExpand();
  input::Click(dlg.m_chkStopLoss.m_hWnd, 5, 8);
  PumpMessages();
  ASSERT_EQ(dlg.m_bStopLoss, 1);
  dlg.m_editStopLoss.SetFocus();
  dlg.m_editStopLoss.SetWindowText(u"");
  QTest::keyClicks(input::Widget(dlg.m_editStopLoss.m_hWnd), "1950.50");
  PumpMessages();
  EXPECT_EQ(TextColourOf(dlg.m_editStopLoss), COLORREF(0x0000FF));
  Picture("input-stoploss-red");
  QTest::keyClick(input::Widget(dlg.m_editStopLoss.m_hWnd), Qt::Key_Return);
  PumpMessages();
  const std::vector<CString> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  // The upper figure is the limit 1950.37 - 0.50; the lower one lies 1000 below the ask.
  EXPECT_EQ(boxes[0], T(63441) + u"\r\n(950.37 - 1949.87)");
  dlg.m_editStopLoss.SetWindowText(u"");
  QTest::keyClicks(input::Widget(dlg.m_editStopLoss.m_hWnd), "1949.50");
  QTest::keyClick(input::Widget(dlg.m_editStopLoss.m_hWnd), Qt::Key_Return);
  PumpMessages();
  Wait(300);
  // Exactly one request after two Return keys shows that the refused one sent nothing.
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_DOUBLE_EQ(transport.sent[0].order.stopLoss, 1949.50);
}

// The filled levels against the demo broker: StopLevel 50 with PipsRatio 10 is 5 points of 0.1.
using LimitsBrokerTest = OrderBrokerTest;

TEST_F(LimitsBrokerTest, TheFilledLevelsAreAcceptedForAMarketOrderAndABuyLimit) {
  // A fatal failure inside a helper ends only that helper, so the wrapper is needed to stop the
  // test when the login fails.
  ASSERT_NO_FATAL_FAILURE(Login());
  ShowStops();
  const struct {
    int pending;
    const char16_t *stopLoss, *takeProfit;
  } rows[] = {{0, u"2349.80", u"2350.90"}, {1, u"2349.30", u"2350.40"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.pending ? "buy limit" : "market buy");
    ASSERT_TRUE(OpenGold(1, row.pending));
    // 50 / 10 = 5 points and 0.01 * 10 = 0.1 per point: the distance is still 0.50, as with ratio
    // 1.
    EXPECT_DOUBLE_EQ(Odd().m_dStopLevel, 5);
    EXPECT_DOUBLE_EQ(Odd().m_dPointSize, 0.1);
    // Typed before the stops go on, because a pending order's stops are measured from its own
    // price: 2349.85 - 0.50 = 2349.35 is filled as 2349.30, and 2350.35 as 2350.40.
    if (row.pending) Type(Odd().m_editPrice, u"2349.85");
    Type(Odd().m_editLots, u"0.10");
    Odd().m_chkStopLoss.m_bChecked = TRUE;
    Odd().SendMessage(CDlgOdd::kMsgStopLoss);
    Odd().m_chkTakeProfit.m_bChecked = TRUE;
    Odd().SendMessage(CDlgOdd::kMsgTakeProfit);
    EXPECT_EQ(TextOf(Odd().m_editStopLoss), CString(row.stopLoss));
    EXPECT_EQ(TextOf(Odd().m_editTakeProfit), CString(row.takeProfit));
    Confirm();
    ASSERT_TRUE(WaitResult());
    ASSERT_EQ(Odd().m_nResultCode, 0) << Odd().m_result.errorText.ToUtf8();
    const double sl = _wtof(CString(row.stopLoss)), tp = _wtof(CString(row.takeProfit));
    if (row.pending) {
      // The levels are compared twice, in the broker's book and in the client's store, so a value
      // lost on the way out or on the way back would both show.
      const auto orders = broker->WithBroker([](demo::Broker& b) { return b.Book().OrdersOf(80001); });
      ASSERT_EQ(orders.size(), 1u);
      EXPECT_DOUBLE_EQ(orders[0].stopLoss, sl);
      EXPECT_DOUBLE_EQ(orders[0].takeProfit, tp);
      ASSERT_NE(Store().FindOrder(orders[0].id), nullptr);
      EXPECT_DOUBLE_EQ(Store().FindOrder(orders[0].id)->stopLoss, sl);
      EXPECT_DOUBLE_EQ(Store().FindOrder(orders[0].id)->takeProfit, tp);
    } else {
      const auto positions = BrokerPositions();
      ASSERT_EQ(positions.size(), 1u);
      const _st_Data2_Pos& p = positions.begin()->second;
      EXPECT_DOUBLE_EQ(p.StopLoss, sl);
      EXPECT_DOUBLE_EQ(p.TakeProfit, tp);
      // The store looks positions up by their id as decimal text, hence the formatting.
      const VRM2_CHICANG_INDENT* entry = Store().FindPositionEntry(FormatString(u"%u", p.PositionId));
      ASSERT_NE(entry, nullptr);
      EXPECT_DOUBLE_EQ(entry->stopLoss, sl);
      EXPECT_DOUBLE_EQ(entry->takeProfit, tp);
    }
    ExpectRegistryEmptyAndEachRequestOnce();
    // Leaves the result view and closes the dialog, so the next row opens it afresh.
    Odd().OnOrderConfirm();
    Odd().CloseAfterResult();
  }
}

}  // namespace
