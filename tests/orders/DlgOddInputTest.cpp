// The new-order dialog as the user meets it: opening for a product or on a pending order, the
// saved values, the confirm checks in their order, the result actions, the pending price band,
// the product list and its order, a product's figures, the lots check, keys, captions and quotes.
#include <QImage>
#include <QTest>

#include <algorithm>

#include "OrderDialogKit.h"
#include "platform/win/qt/SystemInfo.h"
#include "support/NumberBoxKit.h"
#include "login/window/DlgLogin.h"
#include "login/window/LoginWindowHolder.h"
#include "marketdata/DataInterface.h"
#include "shell/app/CorvaneApp.h"
#include "platform/win/qt/WndHarness.h"
#include "support/WndTestKit.h"
#include "trading/ProductHelpers.h"
#include "trading/TradeStart.h"

namespace {

// Adds to the kit's fixture what the input tests share: reading the product list back, building
// products with plain gold-like limits, and counting list fills through the log. The tests drive
// one dialog object, and several write its members directly, so a table row has to undo what the
// next row must not see.
class InputTest : public OrderDialogTest {
 protected:
  // Guest mode is switched on in the middle of one test. Resetting it here rather than at that
  // test's end covers an ASSERT that returns early, since TearDown still runs then. It comes
  // before the base class takes the rest down.
  void TearDown() override {
    SetGuestMode(0);
    OrderDialogTest::TearDown();
  }
  // The product list's texts in order.
  std::vector<CString> ListedProducts() {
    std::vector<CString> out;
    for (int i = 0; i < dlg.m_comboProduct.GetCount(); ++i) {
      CString text;
      dlg.m_comboProduct.GetLBText(i, text);
      out.push_back(text);
    }
    return out;
  }
  // Starts from a two-digit symbol and gives it lots from 0.01 to 50 by 0.01. Tests then change
  // single fields of the returned copy, such as Digits or StopLevel, before they add it.
  static VRM2_DATA_SYMBOL Product(DWORD id, const char16_t* name, const char* source, BYTE type = 0) {
    VRM2_DATA_SYMBOL s = Symbol(id, name, CString(source).GetString(), 2);
    s.type = type, s.minVolume = 0.01, s.volumeStep = 0.01, s.maxVolume = 50;
    return s;
  }
  // Counts the log entries of a list fill. The search restarts one character past the last hit, so
  // an entry is counted once and npos ends the loop; a log without the text gives 0.
  int CountAdded() const {
    const std::string log = Log();
    int n = 0;
    for (std::size_t at = log.find("_AddProductComboBox"); at != std::string::npos; at = log.find("_AddProductComboBox", at + 1)) ++n;
    return n;
  }
};

TEST_F(InputTest, OpeningForABuyPreparesEveryInputAndRefusalsChangeNothing) {
  Quote("XAUUSD", 2350.00, 2350.35);
  OrderOpenRequest r;
  r.symbol = "XAUUSD", r.direction = 1, r.lots = 0.1, r.productCode = int(Store().FindProduct("XAUUSD")->codeId);
  ASSERT_EQ(dlg.OpenOrder(&r), 1);
  // PM_NOREMOVE leaves the WM_SIZE in the queue, so the pump below still delivers it to the
  // dialog. The check has to stand before PumpMessages, which would have used the message up.
  MSG m;
  EXPECT_TRUE(PeekMessageW(&m, dlg.m_hWnd, WM_SIZE, WM_SIZE, PM_NOREMOVE)) << "a WM_SIZE is posted";
  PumpMessages();
  EXPECT_EQ(dlg.ShowingFlag(), 1);
  EXPECT_EQ(dlg.m_nPendingKind, 0);
  EXPECT_EQ(dlg.m_radioPending[0].m_nState, CMySkinRadioButton::kChecked) << "radio 2206";
  EXPECT_EQ(dlg.m_radioPending[1].m_nState, CMySkinRadioButton::kUnchecked);
  EXPECT_EQ(dlg.m_comboValidity.GetCount(), 2);
  EXPECT_EQ(dlg.m_comboValidity.GetCurSel(), 1);
  // Without a stop the two edits show a text in place of a price and are disabled. The tests that
  // type a stop first set the flag or run the switch handler.
  for (CTradeEdit2* e : {&dlg.m_editStopLoss, &dlg.m_editTakeProfit}) {
    EXPECT_EQ(TextOf(*e), T(43141));
    EXPECT_FALSE(e->IsWindowEnabled());
  }
  EXPECT_EQ(CountAdded(), 1) << "the product list filled once";
  EXPECT_EQ(TextOf(dlg), T(46207));
  EXPECT_EQ(TextOf(dlg.m_editPrice), CString(u"50")) << "the saved band, or the maximum";
  EXPECT_EQ(TextOf(dlg.m_editLots), CString(u"0.10")) << "the smallest preset";

  // Refusals: nothing changes.
  dlg.m_bBuy = 0;
  EXPECT_EQ(dlg.OpenOrder(nullptr), 0);
  OrderOpenRequest unknown;
  unknown.symbol = "NOPE", unknown.productCode = 999999;
  EXPECT_EQ(dlg.OpenOrder(&unknown), 0);
  // The same request opened the dialog with 1 above, so here the submitting state alone makes the
  // refusal. The side was set to 0 beforehand as a marker: r asks for a buy, so a refusal that had
  // already begun to take the request over would show in m_bBuy.
  dlg.m_nSubmitState = 1;
  EXPECT_EQ(dlg.OpenOrder(&r), 0);
  dlg.m_nSubmitState = 0;
  EXPECT_EQ(dlg.m_bBuy, 0) << "the dialog stays as it was";

  // Client type 1 puts an English lead before the caption, which was the bare text above. The type
  // is a global that outlives the test, so it is set to 2 at the end.
  g_nClientType = 1;
  dlg.OpenOrder(&r);
  EXPECT_EQ(TextOf(dlg), u"Open Position For " + T(46207));
  g_nClientType = 2;
}

TEST_F(InputTest, SavedValuesAreCappedRaisedAndTakenFromThePresets) {
  // Band 80 is cut to the maximum 50, and 0 or a missing key gives 50 as well. Saved lots of 0.005
  // rise to the minimum 0.01, and 99 falls to 50.00. With lots saved as 0 the presets decide: five
  // of them give the smallest, 0.50, while a list of three gives the minimum 0.01.
  const struct {
    const char* ini;
    std::vector<double> presets;
    const char16_t* band;
    const char16_t* lots;
    bool points;
  } rows[] = {
      {"Band=80\nHands=0\n", {0.5, 1, 2, 5, 10}, u"50", u"0.50", false},
      {"Band=20\nHands=0.005\nnPips=1\n", {0.5, 1, 2, 5, 10}, u"20", u"0.01", true},
      {"Band=0\nHands=0\n", {0.5, 1, 2}, u"50", u"0.01", false},
      {"Hands=99\n", {}, u"50", u"50.00", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ini);
    // The file and the preset list are both written before Open, because opening is what turns
    // them into the texts of the edits.
    home.Write("UserData/80001/OrderInfo.ini", std::string("[XAUUSD]\n") + row.ini);
    CInterfaceSymbol::GetInstance()->Find(1)->volumeList = row.presets;
    ASSERT_TRUE(Open(1));
    EXPECT_EQ(TextOf(dlg.m_editPrice), CString(row.band));
    EXPECT_EQ(TextOf(dlg.m_editLots), CString(row.lots));
    EXPECT_EQ(dlg.m_bPointsMode != 0, row.points);
  }
  // Preset captions carry no padding zeros, unlike the lots edit: 1 reads "1" and not "1.00".
  // Three volumes leave the fourth button without a value, so it is hidden.
  CInterfaceSymbol::GetInstance()->Find(1)->volumeList = {0.1, 1, 2.5};
  ASSERT_TRUE(Open(1));
  EXPECT_EQ(TextOf(dlg.m_btnPresets[0]), CString(u"0.1"));
  EXPECT_EQ(TextOf(dlg.m_btnPresets[1]), CString(u"1"));
  EXPECT_EQ(TextOf(dlg.m_btnPresets[2]), CString(u"2.5"));
  EXPECT_FALSE(dlg.m_btnPresets[3].IsWindowVisible());
}

// The fixed volume a trader sets in the trade settings opens every new order, market or pending,
// over the product's last lots and within its limits (0.01 to 50); without it the last lots stand.
TEST_F(InputTest, TheTradeSettingsFixedVolumeIsTheLotsOfANewOrder) {
  // Hands=0.70 is the last market volume and ConHands=0.20 the last pending one, so the two rows
  // without a fixed volume also show which key is read for which mode. A fixed 0.004 is raised to
  // 0.01 and 80 is cut to 50.00. The presets start at 0.5, a value no row expects, so they cannot
  // be mistaken for the source.
  const struct {
    bool fixed;
    double volume;
    int pending;
    const char16_t* lots;
  } rows[] = {
      {true, 0.30, 0, u"0.30"}, {true, 0.30, 1, u"0.30"}, {false, 0.30, 0, u"0.70"}, {false, 0.30, 1, u"0.20"},
      {true, 0.004, 0, u"0.01"}, {true, 80, 0, u"50.00"},
  };
  CTradeData& store = *CTradeData::GetInstance();
  // The trade settings live in the shared store, so the values found here serve as the base of the
  // rows and are put back after the loop.
  const TradeSettings before = store.GetTradeSettings();
  CInterfaceSymbol::GetInstance()->Find(1)->volumeList = {0.5, 1, 2, 5, 10};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.fixed << " " << row.volume << " pending " << row.pending);
    home.Write("UserData/80001/OrderInfo.ini", "[XAUUSD]\nHands=0.70\nConHands=0.20\n");
    TradeSettings s = before;
    s.IsConstVol = row.fixed, s.ConstVol = row.volume;
    store.SetTradeSettings(s);
    ASSERT_TRUE(Open(1, row.pending));
    EXPECT_EQ(TextOf(dlg.m_editLots), CString(row.lots));
  }
  store.SetTradeSettings(before);
}

TEST_F(InputTest, OpeningOnAPendingOrderShowsItAndKeepsTheDraggedField) {
  // Type and direction together choose the kind: type 2 as a buy is kind 0, type 1 as a buy is
  // kind 1, and type 4 as a sell is kind 3. The order carries both a stop price, 2340, and a
  // distance, 15; usedip decides which one the edit shows. Validity 1 is the list's index 0.
  const struct {
    BYTE type, direction;
    int kind;
    BYTE usedip;
    const char16_t* stopLoss;
  } rows[] = {{2, 1, 0, 0, u"2340.00"}, {4, 2, 3, 1, u"15"}, {1, 1, 1, 0, u"2340.00"}};
  for (const auto& row : rows) {
    VRM2_DATA_ORDER o;
    o.id = 7007, o.type = row.type, o.direction = row.direction, o.symbol = u"XAUUSD", o.volume = 0.3, o.price = 2345.5;
    o.stopLoss = 2340, o.losspoint = 15, o.usedip = row.usedip, o.validity = 1;
    ASSERT_EQ(dlg.OpenModifyOrder(&o, -1), 1);
    SCOPED_TRACE(testing::Message() << "type " << int(row.type));
    EXPECT_EQ(TextOf(dlg), FormatString(u"%s #%s", T(46201).Left(4), CString(u"7007")));
    EXPECT_EQ(dlg.m_nPendingKind, row.kind);
    // The locked radio states are numbered from kUncheckedLocked upwards, so one comparison
    // accepts a locked radio whether checked or not. A resting order's kind cannot be changed from
    // the form.
    for (const auto& radio : dlg.m_radioPending) EXPECT_GE(radio.m_nState, CMySkinRadioButton::kUncheckedLocked);
    EXPECT_EQ(TextOf(dlg.m_editPrice), CString(u"2345.50"));
    EXPECT_EQ(TextOf(dlg.m_editLots), CString(u"0.30"));
    EXPECT_EQ(TextOf(dlg.m_editStopLoss), CString(row.stopLoss));
    EXPECT_EQ(TextOf(dlg.m_editTakeProfit), T(43141));
    EXPECT_EQ(dlg.m_comboValidity.GetCurSel(), 0);
  }
  // A dragged stop-loss: the edit shows the new value, the unchanged test compares with the store.
  VRM2_DATA_ORDER stored;
  stored.id = 7008, stored.type = 2, stored.direction = 1, stored.symbol = u"XAUUSD", stored.volume = 0.3;
  stored.price = 2345.50, stored.stopLoss = 2340.00, stored.validity = 2;
  // The order has to be in the store before the dialog opens, because the stored copy is what the
  // kept order is checked against. The dragged copy differs from it in the stop-loss alone.
  Store().AddOrder(&stored);
  VRM2_DATA_ORDER dragged = stored;
  dragged.stopLoss = 2338.00;
  ASSERT_EQ(dlg.OpenModifyOrder(&dragged, 5), 1);
  EXPECT_EQ(TextOf(dlg.m_editStopLoss), CString(u"2338.00"));
  // The kept order holds the old 2340.00 while the edit shows 2338.00. That difference is what
  // lets the confirm go through: if the dragged value were kept too, the order would look
  // unchanged although the user had moved the line.
  EXPECT_DOUBLE_EQ(dlg.m_keptOrder.stopLoss, 2340.00);
  Quote("XAUUSD", 2350.00, 2350.35);
  Confirm();
  Wait(300);
  EXPECT_EQ(Boxes(), std::vector<CString>{});
  ASSERT_EQ(transport.sent.size(), 1u);
  EXPECT_DOUBLE_EQ(transport.sent[0].order.stopLoss, 2338.00);
}

TEST_F(InputTest, TheConfirmChecksRunInOrderAndTheFirstFailureEndsTheHandler) {
  ShowStops();
  std::map<DWORD, _st_Data2_Pos> none;
  // A row opens the dialog, breaks one thing, and names the box it expects. "All valid" has to
  // stay last: the sent list and the request number are not reset between rows, so a failing row
  // after it would find one request sent and the number at 101.
  const struct {
    const char* name;
    std::function<void()> setup;
    CString text;  // the box (empty: none)
    bool handedOver;
    bool hidden;
  } rows[] = {
      {"pending price 0",
       [&] {
         Open(1, 1);
         Type(dlg.m_editPrice, u"0");
       },
       u"挂单价格不能小于0！", false, false},
      {"lots off the step",
       [&] {
         ProductSettings s = MakeProductSettings(gold);
         s.volumeStep = 0.1;
         ProductSettingsMap::Instance().Set("XAUUSD", s);
         Open(1);
         Type(dlg.m_editLots, u"0.15");
       },
       u"T31006 0.01 50.00 0.10", false, false},
      {"a disabled symbol",
       [&] {
         Open(1);
         // The symbol is disabled after the dialog has opened, so it is the confirm that meets it.
         // This failure differs from the others in the table: the form is hidden as well.
         CInterfaceSymbol::GetInstance()->Find(1)->Enable = 0;
       },
       T(16057), false, true},
      {"100 positions and orders",
       [&] {
         Open(1);
         // Positions and orders count together towards the limit: 60 positions and 40 pending
         // orders make exactly 100, and reaching 100 is enough to refuse a further order.
         for (DWORD i = 1; i <= 60; ++i) {
           _st_Data2_Pos p;
           p.PositionId = i, p.symbol = u"XAUUSD", p.volume = 0.1, p.direction = 1;
           Store().AddPosition(p);
         }
         for (DWORD i = 1; i <= 40; ++i) {
           VRM2_DATA_ORDER o;
           o.id = 9000 + i, o.type = 2, o.symbol = u"XAUUSD";
           Store().AddOrder(&o);
         }
       },
       u"T46174 100", false, false},
      {"a buy limit above the ask",
       [&] {
         Open(1, 1);
         Type(dlg.m_editPrice, u"2351.00");
       },
       T(63438) + u"\r\n(1350.35 - 2349.85)", false, false},
      {"take-profit out of band",
       [&] {
         Open(1);
         dlg.m_bTakeProfit = 1;
         Type(dlg.m_editTakeProfit, u"2350.50");
       },
       T(63447) + u"\r\n(2350.85 - 3350.35)", false, false},
      {"stop-loss out of band",
       [&] {
         Open(1);
         dlg.m_bStopLoss = 1;
         Type(dlg.m_editStopLoss, u"2350.00");
       },
       T(63441) + u"\r\n(1350.35 - 2349.85)", false, false},
      {"all valid", [&] { Open(1); }, CString(), true, false},
  };
  // The farthest level is 100000 points of 0.01, that is 1000.00, and the nearest is 0.50. From
  // the ask 2350.35 this gives the bands in the table: 1350.35 to 2349.85 below and 2350.85 to
  // 3350.35 above.
  gold.MaxStopL = 100000;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    row.setup();
    Confirm();
    Wait(300);
    const std::vector<CString> boxes = Boxes();
    if (row.text.IsEmpty()) {
      EXPECT_TRUE(boxes.empty());
    } else {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], row.text);
    }
    EXPECT_EQ(transport.sent.size(), row.handedOver ? 1u : 0u);
    // The number starts at 100 and is taken when a request is made. An unchanged 100 therefore
    // shows more than an empty sent list: the handler ended before it built a request at all.
    EXPECT_EQ(TradeRequestSequence, row.handedOver ? 101u : 100u) << "no later step ran";
    EXPECT_EQ(dlg.IsWindowVisible() == FALSE, row.hidden);
    // Back to a clean store and symbol for the next row.
    CInterfaceSymbol::GetInstance()->Find(1)->Enable = 1;
    ProductSettingsMap::Instance().Set("XAUUSD", MakeProductSettings(gold));
    // The positions are copied into a local map first, so that removing them from the store does
    // not disturb the container being walked.
    std::map<DWORD, _st_Data2_Pos> positions;
    Store().CopyPositions(&positions);
    for (const auto& [id, p] : positions) Store().RemovePosition(id);
    for (const auto& [id, o] : Store().CopyOrders()) Store().RemoveOrder(id);
  }
}

TEST_F(InputTest, ResultActionsFollowTheOutcome) {
  // A real, visible window stands in for the program's main window. The guest part at the end
  // needs it to show that going back to the login window hides the main one.
  CWnd main;
  main.CreateEx(0, nullptr, u"main", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, 0);
  shell.mainWindow = main.m_hWnd;
  // Modify success closes and refreshes the panel after an order.
  std::vector<CString> boxes;
  VRM2_DATA_ORDER stored = ModifyConfirmed(&boxes);
  EXPECT_EQ(boxes, std::vector<CString>{});
  // The answer must carry the id of the request the dialog is waiting for, so the id is read from
  // the dialog after the confirm.
  dlg.OnPendingOrderResult(&stored, 0, 1, dlg.m_dwRequestId);
  EXPECT_EQ(TextOf(dlg.m_btnConfirm), T(61548));
  EXPECT_EQ(TextOf(dlg.m_btnSecond), T(61539));
  Wait(int(GetDoubleClickTime()));  // a click of its own, not the second of the confirm's
  Confirm();
  EXPECT_EQ(services.calls, std::vector<std::string>{"after order"});
  EXPECT_FALSE(dlg.IsWindowVisible());

  // A new order's time-out re-requests the lists and closes.
  services.calls.clear();
  Open(1);
  Confirm();
  // No answer is fed to the dialog, so a little over 60 seconds of waiting brings up the time-out
  // view. It has a single button in the middle, and confirming it asks for the lists again because
  // the outcome of the order is unknown.
  Wait(60300);
  EXPECT_FALSE(dlg.m_btnConfirm.IsWindowVisible());
  EXPECT_TRUE(dlg.m_btnProgress.IsWindowVisible());
  EXPECT_EQ(TextOf(dlg.m_btnProgress), T(23711));
  Confirm();
  EXPECT_EQ(services.calls, std::vector<std::string>{"request lists"});
  EXPECT_FALSE(dlg.IsWindowVisible());

  // Code 39 in the real environment: the deposit button opens the page and the dialog stays.
  services.calls.clear();
  // The demo setting is turned off before the form opens, so that code 39 offers the deposit
  // button. The deposit action leaves the dialog visible, unlike the closing actions above.
  CConfig::GetInstance()->SetDemo(0);
  Open(1);
  Confirm();
  Wait(300);
  dlg.OnMarketOrderResult(nullptr, 39, dlg.m_dwRequestId);
  EXPECT_EQ(TextOf(dlg.m_btnConfirm), CString(u"返回"));
  EXPECT_EQ(TextOf(dlg.m_btnSecond), T(7072));
  dlg.SendMessage(CDlgOdd::kMsgSecond);
  EXPECT_EQ(services.calls, std::vector<std::string>{"page 存款"});
  EXPECT_TRUE(dlg.IsWindowVisible());

  // Guest mode: only the log-in button, which leads back to the login window.
  RegisterDialogTemplate(231, [] {
    DialogTemplate t;
    t.style = WS_POPUP;
    t.rect = {0, 0, 50, 40};
    return t;
  });
  LoginWindowHolder::ReviveForTests();
  // The login window is built on demand when the log-in button is used, so the template and this
  // creator must both be in place before that message is sent. The bare template 231 gives the
  // dialog something to be created from.
  LoginWindowHolder::SetLoginDlgCreator([](CWnd*) {
    auto* login = new CDlgLogin;
    login->Create(231, nullptr);
    return login;
  });
  SetGuestMode(1);
  Open(1);
  EXPECT_FALSE(dlg.m_btnConfirm.IsWindowVisible());
  EXPECT_FALSE(dlg.m_btnSecond.IsWindowVisible());
  EXPECT_FALSE(dlg.m_btnProgress.IsWindowVisible());
  EXPECT_TRUE(dlg.m_btnLogin.IsWindowVisible());
  EXPECT_EQ(TextOf(dlg.m_btnLogin), CString(u"请登录"));
  dlg.SendMessage(CDlgOdd::kMsgLogin);
  EXPECT_FALSE(main.IsWindowVisible());
  EXPECT_FALSE(dlg.IsWindowVisible());
  CDlgLogin* login = LoginWindowHolder::GetInstance()->GetLoginDlg();
  ASSERT_NE(login, nullptr);
  EXPECT_TRUE(login->IsWindowVisible());
  EXPECT_TRUE(login->m_strAccount.IsEmpty());
  // Taken down in this order: the login window goes first, then its creator, and the shell forgets
  // the main window's handle before that window is destroyed, so nothing is left pointing at a
  // dead window.
  LoginWindowHolder::GetInstance()->DestroyAll();
  LoginWindowHolder::SetLoginDlgCreator(nullptr);
  shell.mainWindow = nullptr;
  main.DestroyWindow();
}

TEST_F(InputTest, ThePendingPriceBandAcceptsBothSidesOfTheMarketWithinTheirDistances) {
  ASSERT_TRUE(Open(1, 1, "XAUUSD", 1799.65, 1800.00));
  // The bands around the ask 1800.00 run from 0.50 to 100.00 away, and their ends have a tolerance
  // of about 0.001. So 1799.501 still counts as 1799.50 and 1900.001 as 1900.00, while 1799.502
  // and 1900.002 are refused.
  const struct {
    const char16_t* price;
    BOOL ok;
  } rows[] = {{u"1699.999", TRUE}, {u"1799.501", TRUE}, {u"1799.502", FALSE}, {u"1800.499", TRUE},
              {u"1900.001", TRUE}, {u"1900.002", FALSE}, {u"0.000005", FALSE}};
  for (const auto& row : rows) {
    Type(dlg.m_editPrice, row.price);
    CString hint;
    EXPECT_EQ(dlg.CheckPendingPriceRange(&hint), row.ok) << CString(row.price).ToUtf8();
  }
  CString hint;
  dlg.CheckPendingPriceRange(&hint);
  EXPECT_EQ(hint, CString(u"挂单价格可输入范围\n(1800.50 - 1900.00)\n(1700.00 - 1799.50)"));
  // A sell measures from the bid 1799.65 instead of the ask: minus 100.00 and minus 0.50 give
  // 1699.65 to 1799.15, plus 0.50 and plus 100.00 give 1800.15 to 1899.65. The order of the two
  // lines turns round as well; for the buy the upper band came first.
  dlg.SendMessage(0x4E6);  // a sell limit: the bid's bands, below first
  dlg.CheckPendingPriceRange(&hint);
  EXPECT_EQ(hint, CString(u"挂单价格可输入范围\n(1699.65 - 1799.15)\n(1800.15 - 1899.65)"));
  // The lead in the interface language.
  const struct {
    int language;
    const char16_t* hint;
  } languages[] = {{1, u"掛單價格可輸入範圍\n(1699.65 - 1799.15)\n(1800.15 - 1899.65)"},
                   {2, u"Pending order price range\n(1699.65 - 1799.15)\n(1800.15 - 1899.65)"}};
  for (const auto& l : languages) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(l.language));
    dlg.CheckPendingPriceRange(&hint);
    EXPECT_EQ(hint, CString(l.hint));
  }
  // The language belongs to a shared object, so it is set to 0 again for the tests that follow.
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
}

// Every numeric box of the new-order dialog, with the same inputs typed or pasted: what the box
// shows, whether the tip names what it takes, and what the confirm then sends (the lots and prices
// as shown, or nothing). Gold: lots 0.01-50 by 0.01, the ask 2350.35, stops at least 0.50 away.
TEST_F(InputTest, TypedAndPastedNumbersAreTakenAsShownOrRefusedWithTheTip) {
  ShowStops();
  // The enumerators are the row index into the table of expected results below, so a new box needs
  // its row at the same place there.
  enum Box { kLots, kPendingPrice, kStopLoss, kStopPoints, kModifyPrice };
  const struct {
    Box box;
    const char* valid;
    const char16_t* tip;  // the words naming what the box takes
  } boxes[] = {{kLots, "0.20", u"T65620 0.00 50.00 2"},
               {kPendingPrice, "2340.00", u"T65620 0.00 99999.99 2"},
               {kStopLoss, "2340.00", u"T65620 0.00 999999.99 2"},
               {kStopPoints, "100", u"T65623 -999999 999999"},
               {kModifyPrice, "2344.00", u"T65620 0.00 99999.99 2"}};
  // Per box, per input (in numberbox::Inputs order): shown, tip, and the value sent (-1: nothing).
  const struct {
    // In the last column -1 and 0 differ: -1 means that no request goes out, 0 that an order goes
    // out without a stop. In the points rows the value sent is a price: 100 points of 0.01 below
    // 2350.35 is 2349.35. 13 points are 0.13 and 0005 is 0.05, both nearer than the 0.50 allowed,
    // so they are refused.
    const char16_t* shown;
    bool tip;
    double sent;
  } expected[5][7] = {
      // lots: what is shown is sent; nothing for 0 lots
      {{u"0.20", false, 0.20}, {u"1", true, 1.00}, {u"13", true, 13.00}, {u"0.00", true, -1},
       {u"", true, -1}, {u"", true, -1}, {u"", false, -1}},
      // a buy limit's price: only a price in the band below the ask goes out
      {{u"2340.00", false, 2340.00}, {u"1", true, -1}, {u"13", true, -1}, {u"0.00", true, -1},
       {u"", true, -1}, {u"", true, -1}, {u"", false, -1}},
      // a market buy's stop-loss price: an empty box is no stop-loss (sent as 0); "0.00" is a price
      // outside the band; a box that refused all that was typed reads as before, and the confirm
      // says so rather than sending the order without the stop typed
      {{u"2340.00", false, 2340.00}, {u"1", true, -1}, {u"13", true, -1}, {u"0.00", true, -1},
       {u"", true, -1}, {u"", true, -1}, {u"", false, 0}},
      // the stop-loss in points (whole points): 100 points below the ask; a sign is a distance too
      {{u"100", false, 2349.35}, {u"-1", false, -1}, {u"13", true, -1}, {u"0005", true, -1},
       {u"", true, -1}, {u"", true, -1}, {u"", false, 0}},
      // a pending order's new price
      {{u"2344.00", false, 2344.00}, {u"1", true, -1}, {u"13", true, -1}, {u"0.00", true, -1},
       {u"", true, -1}, {u"", true, -1}, {u"", false, -1}},
  };
  // A buy limit resting at 2345.50, below the ask. The valid input 2344.00 is a different price on
  // the same side, so the confirm sees a change it can send. The order is added anew for each
  // input, because the end of the loop empties the store.
  VRM2_DATA_ORDER resting;
  resting.id = 7020, resting.type = 2, resting.direction = 1, resting.symbol = u"XAUUSD", resting.volume = 0.3;
  resting.price = 2345.50, resting.validity = 2;
  for (const auto& b : boxes) {
    const std::vector<numberbox::Input> inputs = numberbox::Inputs(b.valid);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      SCOPED_TRACE(std::string(b.valid) + " / " + inputs[i].name);
      CTradeEdit2* box = &dlg.m_editLots;
      if (b.box == kModifyPrice) {
        Store().AddOrder(&resting);
        Quote("XAUUSD", 2350.00, 2350.35);
        ASSERT_EQ(dlg.OpenModifyOrder(&resting, -1), 1);
        PumpMessages();
        box = &dlg.m_editPrice;
      } else {
        ASSERT_TRUE(Open(1, b.box == kPendingPrice ? 1 : 0));
      }
      if (b.box == kPendingPrice) box = &dlg.m_editPrice;
      // The flag is set and then the handler called, as a click on the check box would do. Points
      // mode comes after the stop is on and before anything is entered, because it changes what
      // the edit takes: whole points with a sign instead of a price with two decimals.
      if (b.box == kStopLoss || b.box == kStopPoints) {
        dlg.m_chkStopLoss.m_bChecked = TRUE;
        dlg.OnStopLossSwitch();
        if (b.box == kStopPoints) {
          dlg.m_chkPoints.m_bChecked = TRUE;
          dlg.OnPointsModeSwitch();
        }
        box = &dlg.m_editStopLoss;
      }
      numberbox::Enter(box->m_hWnd, inputs[i]);
      PumpMessages();
      const auto& want = expected[b.box][i];
      EXPECT_EQ(numberbox::Shown(box->m_hWnd), CString(want.shown));
      // The tip is compared by the window it belongs to, so a tip shown for another box does not
      // count. Its words are checked just when one is expected.
      EXPECT_EQ(CInputTip::ShownBox() == box->m_hWnd, want.tip);
      if (want.tip) { EXPECT_EQ(CInputTip::ShownText(), CString(b.tip)); }
      Confirm();
      Wait(300);
      if (want.sent < 0) {
        EXPECT_TRUE(transport.sent.empty()) << "nothing goes out";
      } else {
        ASSERT_EQ(transport.sent.size(), 1u);
        const VRM2_DATA_ORDER& o = transport.sent[0].order;
        // The value is read from the field the box feeds: the volume for lots, the stop-loss for
        // both stop boxes, otherwise the order's price.
        const double value = b.box == kLots ? o.volume : (b.box == kStopLoss || b.box == kStopPoints) ? o.stopLoss : o.price;
        EXPECT_NEAR(value, want.sent, 1e-9);
      }
      // The dialog and the transport live on through the loop. The submit state must return to 0,
      // since OpenOrder refuses while it is 1, and the stop and points flags would otherwise carry
      // over to the next box.
      transport.sent.clear();
      Boxes();
      dlg.m_nSubmitState = 0;
      dlg.m_bStopLoss = 0;
      dlg.m_chkStopLoss.m_bChecked = FALSE;
      dlg.m_chkPoints.m_bChecked = FALSE;
      dlg.m_bPointsMode = 0;
      for (const auto& [id, o] : Store().CopyOrders()) Store().RemoveOrder(id);
    }
  }
}

// A band whose far end lies at or below zero (a distant farthest level, or none at all) is named
// from the product's smallest price; an unbounded band above the market is named by its start.
TEST_F(InputTest, RefusedPricesNameBandsWithinThePricesTheProductCanHave) {
  ShowStops();
  const struct {
    const char* name;
    DWORD maxStop;  // points
    int pending;    // 1: a buy limit typed at the price; 0: a market buy with the stop typed
    int side;       // 0 pending price, 1 stop-loss, 2 take-profit
    const char16_t* typed;
    CString box;
  } rows[] = {
      {"a buy limit above the ask, far level 10000.00", 1000000, 1, 0, u"2351.00", T(63438) + u"\r\n(0.01 - 2349.85)"},
      {"a buy limit above the ask, no far level", 0, 1, 0, u"2351.00", T(63438) + u"\r\n(0.01 - 2349.85)"},
      {"a stop-loss above the ask, far level 10000.00", 1000000, 0, 1, u"2350.00", T(63441) + u"\r\n(0.01 - 2349.85)"},
      {"a take-profit below the band, no far level", 0, 0, 2, u"2350.50", T(63447) + u"\r\n(≥ 2350.85)"},
      {"a take-profit inside a near band", 100, 0, 2, u"2352.00", T(63447) + u"\r\n(2350.85 - 2351.35)"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Points are 0.01 here. A farthest level of 1000000 points is 10000.00, more than the ask
    // itself, so the lower end would be negative and 0.01 is named instead. 0 means no farthest
    // level: downwards that also ends at 0.01, upwards only the start 2350.85 is named. 100 points
    // are 1.00, which puts the upper end at 2351.35.
    CInterfaceSymbol::GetInstance()->Find(1)->MaxStopL = row.maxStop;
    ASSERT_TRUE(Open(1, row.pending));
    if (row.side == 0) Type(dlg.m_editPrice, row.typed);
    // The comma joins the flag and the typing into one statement, so the if governs both.
    // Splitting the line without braces would type the stop in the other rows too.
    if (row.side == 1) dlg.m_bStopLoss = 1, Type(dlg.m_editStopLoss, row.typed);
    if (row.side == 2) dlg.m_bTakeProfit = 1, Type(dlg.m_editTakeProfit, row.typed);
    Confirm();
    Wait(300);
    EXPECT_EQ(Boxes(), std::vector<CString>{row.box});
    EXPECT_TRUE(transport.sent.empty());
    dlg.m_bStopLoss = dlg.m_bTakeProfit = 0;
  }

  // The pending price hint of a product near 1: its band below the market starts at 0.00001.
  VRM2_DATA_SYMBOL euro = Symbol(2, u"EURUSD", u"102", 5);
  // The stop level of 10 points of 0.00001 is 0.00010, so the bands start at 1.08030 and 1.08010
  // around the ask 1.08020. The far distance of 100.00 is harmless above, giving 101.08020, but
  // would be negative below, hence the 0.00001.
  euro.PipsRatio = 1, euro.minVolume = 0.01, euro.volumeStep = 0.01, euro.maxVolume = 50, euro.StopLevel = 10;
  AddProduct(euro);
  FileDict({Code("101", u"XAUUSD"), Code("102", u"EURUSD", u"", u"", u"", 5)});
  ASSERT_TRUE(Open(1, 1, "EURUSD", 1.08000, 1.08020));
  CString hint;
  dlg.CheckPendingPriceRange(&hint);
  EXPECT_EQ(hint, CString(u"挂单价格可输入范围\n(1.08030 - 101.08020)\n(0.00001 - 1.08010)"));
}

TEST_F(InputTest, TheProductListFollowsTheCompanyModeAndTheListOrder) {
  // Two of these appear in no mode: NODICT has no dictionary entry and CLOSED is made not tradable
  // below. XAUUSD.Weekly is of type 2 and comes last wherever it is listed.
  const VRM2_DATA_SYMBOL products[] = {
      Product(2, u"XAGUSD", "102"), Product(3, u"Copper", "103"), Product(4, u"EURUSD", "104"),
      Product(5, u"XAUUSD.Weekly", "105", 2), Product(6, u"NODICT", "106"), Product(7, u"CLOSED", "107"),
  };
  for (const VRM2_DATA_SYMBOL& s : products) AddProduct(s);
  CInterfaceSymbol::GetInstance()->Find(7)->Tradable = 0;
  DictRecord euro = Code("104", u"EURUSD");
  euro.typeKey[0] = 6, euro.typeKey[1] = 3, euro.typeKey[2] = 8;  // type bytes 8, 3, 6 (bytes 6, 5, 4)
  DictRecord copper = Code("103", u"Copper");
  copper.typeKey[0] = 2, copper.typeKey[1] = 3, copper.typeKey[2] = 8;  // 8, 3, 2
  std::vector<DictRecord> dict = {Code("101", u"XAUUSD"), Code("102", u"XAGUSD"), copper, euro,
                                  Code("105", u"XAUUSD.Weekly"), Code("107", u"CLOSED")};
  for (DictRecord& d : dict) d.visibilityMask = ~0ull;  // offered to every company
  FileDict(dict);
  // Copper and EURUSD share the type bytes 8 and 3 and part at the third, 2 against 6. Mode 1
  // lists both, modes 4 and 5 take copper but not EURUSD, and modes 2 and 3 take neither.
  const struct {
    int mode;
    std::vector<CString> listed;
  } rows[] = {
      {3, {u"XAUUSD", u"XAGUSD", u"XAUUSD.Weekly"}},
      {5, {u"XAUUSD", u"XAGUSD", u"Copper", u"XAUUSD.Weekly"}},
      {2, {u"XAUUSD", u"XAGUSD", u"XAUUSD.Weekly"}},
      {4, {u"XAUUSD", u"XAGUSD", u"Copper", u"XAUUSD.Weekly"}},
      {1, {u"XAUUSD", u"XAGUSD", u"Copper", u"EURUSD", u"XAUUSD.Weekly"}},
  };
  for (const auto& row : rows) {
    home.Write("config/zkclt.ini", "[CONFIGVALUE]\ncompany-mode=" + std::to_string(row.mode) + "\n");
    // The configuration object is dropped after the file is written, so that the refill works with
    // the mode of this row and not with one read earlier.
    delete CClientConfig::GetInstance();
    dlg.RefillProductList();
    EXPECT_EQ(ListedProducts(), row.listed) << "company mode " << row.mode;
  }
}

// A product for quotes only (kind 3 by the first byte of its dictionary type, as the energy
// board's crude oil) chosen in the list: the form says it cannot be traded, goes back to the
// product it held, and what a confirm sends is never an order for it.
TEST_F(InputTest, TheProductListRefusesAProductForQuotesOnly) {
  AddProduct(Product(2, u"CLWTI", "141"));
  DictRecord oil = Code("141", u"CLWTI");
  oil.typeKey[0] = 3;
  std::vector<DictRecord> dict = {Code("101", u"XAUUSD"), oil};
  for (DictRecord& d : dict) d.visibilityMask = ~0ull;
  FileDict(dict);
  ASSERT_TRUE(Open(1));
  // Reading the boxes also empties the list, so the comparison further down sees just the refusal
  // raised by the choice.
  Boxes();
  const int oilRow = dlg.m_comboProduct.FindStringExact(-1, u"CLWTI");
  ASSERT_GE(oilRow, 0) << "listed as the board lists it";
  dlg.m_comboProduct.SetCurSel(oilRow);
  // Setting the selection from code raises no CBN_SELCHANGE, so the notification a user's pick
  // would cause is sent by hand. Without it the dialog would not learn of the choice.
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgOdd::kProductList, CBN_SELCHANGE), LPARAM(dlg.m_comboProduct.m_hWnd));
  PumpMessages();
  EXPECT_EQ(Boxes(), std::vector<CString>{T(32030)});
  CString selected;
  dlg.m_comboProduct.GetLBText(dlg.m_comboProduct.GetCurSel(), selected);
  EXPECT_EQ(selected, CString(u"XAUUSD")) << "back to the product the form holds";
  EXPECT_EQ(dlg.m_strSymbol, "XAUUSD");
  Type(dlg.m_editLots, u"0.10");
  Confirm();
  Wait(1000);
  // The loop holds for an empty list too. What it rules out is a request for CLWTI, whether or not
  // the gold order went out by now.
  for (const SentRequest& r : transport.sent) EXPECT_EQ(r.order.symbol, CString(u"XAUUSD"));
}

TEST_F(InputTest, TypeTwoProductsFollowTheOthersWhenTheListIsOrdered) {
  AddProduct(Product(2, u"B", "102", 2));
  AddProduct(Product(3, u"C", "103"));
  FileDict({Code("101", u"XAUUSD"), Code("102", u"B"), Code("103", u"C"), Code("104", u"D")});
  // B has the lower id but is of type 2, so by default it goes behind C. With orderlist-sequence=0
  // that step is left out and the products keep their own order, B before C.
  const struct {
    const char* ini;
    std::vector<CString> listed;
  } rows[] = {{"", {u"XAUUSD", u"C", u"B"}}, {"[FUNCCTL]\norderlist-sequence=0\n", {u"XAUUSD", u"B", u"C"}}};
  for (const auto& row : rows) {
    home.Write("config/zkclt.ini", row.ini);
    dlg.RefillProductList();
    EXPECT_EQ(ListedProducts(), row.listed) << row.ini;
  }
  // A type-2 product announced later joins at the end; a refill keeps the selection by name.
  home.Write("config/zkclt.ini", "");
  dlg.RefillProductList();
  AddProduct(Product(4, u"D", "104", 2));
  // The notification carries the product's id, 4, so the record has to be in the store before it
  // is sent. D has been in the dictionary from the start and was missing from the list for want of
  // a record.
  dlg.SendMessage(CDlgOdd::kMsgDataNotify, 152, 4);
  EXPECT_EQ(ListedProducts(), (std::vector<CString>{u"XAUUSD", u"C", u"B", u"D"}));
  ASSERT_TRUE(Open(1, 0, "C"));
  dlg.RefillProductList();
  CString selected;
  dlg.m_comboProduct.GetLBText(dlg.m_comboProduct.GetCurSel(), selected);
  EXPECT_EQ(selected, CString(u"C"));
}

TEST_F(InputTest, AProductsFiguresComeFromItsRecord) {
  VRM2_DATA_SYMBOL fx = Product(2, u"EURUSD", "102");
  // With 4 digits the plain point is 0.0001, and the ratio of 10 makes the dialog's point 0.001.
  // The stop level shrinks by the same ratio, 30 to 3, so the distance in price stays 0.003.
  fx.Digits = 4, fx.PipsRatio = 10, fx.uRange_ = 0, fx.StopLevel = 30, fx.maxVolume = 20;
  AddProduct(fx);
  FileDict({Code("101", u"XAUUSD"), Code("102", u"EURUSD", u"", u"", u"", 4)});
  CSubscribeRegistry& watches = CDataInterface::GetInstance()->GetRegistry();
  const int goldCode = int(Store().FindProduct("XAUUSD")->codeId);
  const int euroCode = int(Store().FindProduct("EURUSD")->codeId);
  // The counts are compared with what was there before, since other holders may watch the same
  // product. Opening for gold adds one watch; opening for EURUSD must give that one back and add
  // its own, or watches would pile up with each change of product.
  const int goldBefore = watches.GetCount(goldCode), euroBefore = watches.GetCount(euroCode);
  ASSERT_TRUE(Open(1));
  EXPECT_EQ(watches.GetCount(goldCode), goldBefore + 1);
  ASSERT_TRUE(Open(1, 0, "EURUSD", 1.1000, 1.1002));
  EXPECT_EQ(dlg.m_strSymbol, "EURUSD");
  EXPECT_EQ(dlg.m_nMaxBand, 1) << "a zero range";
  EXPECT_DOUBLE_EQ(dlg.m_dPointSize, 0.001);
  EXPECT_DOUBLE_EQ(dlg.m_dPointSizeByDigits, 0.0001);
  EXPECT_DOUBLE_EQ(dlg.m_dStopLevel, 3);
  EXPECT_EQ(watches.GetCount(goldCode), goldBefore) << "the watch moved once";
  EXPECT_EQ(watches.GetCount(euroCode), euroBefore + 1);
  EXPECT_EQ(dlg.m_editLots.m_nDecimals, 2);
  EXPECT_DOUBLE_EQ(dlg.m_editLots.m_dMinimum, 0);
  EXPECT_DOUBLE_EQ(dlg.m_editLots.m_dMaximum, 20);

  // Buy and sell radios clear their partner; 0x4C9/0x4CA only set the side.
  dlg.m_radioBuy.m_nState = CMySkinRadioButton::kCheckedLocked;
  // Clearing the partner radio keeps its lock: a checked, locked buy radio becomes unchecked and
  // still locked, not simply unchecked.
  dlg.SendMessage(CDlgOdd::kMsgSell);
  EXPECT_EQ(dlg.m_bBuy, 0);
  EXPECT_EQ(dlg.m_radioBuy.m_nState, CMySkinRadioButton::kUncheckedLocked);
  // This message changes the side and leaves the radios alone, so the sell radio stays checked
  // although m_bBuy is 1 again.
  dlg.SendMessage(CDlgOdd::kMsgSetBuy);
  EXPECT_EQ(dlg.m_bBuy, 1);
  EXPECT_EQ(dlg.m_radioSell.m_nState, CMySkinRadioButton::kChecked);
  // A pick in the pending-kind list keeps the kind; no validity selection reads as 0.
  dlg.m_nPendingKind = 2;
  dlg.m_comboKind.SetCurSel(0);
  dlg.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgOdd::kPendingKindList, CBN_SELCHANGE), 0);
  EXPECT_EQ(dlg.m_nPendingKind, 2);
  dlg.m_comboValidity.SetCurSel(-1);
  dlg.OnValidityChanged();
  EXPECT_EQ(dlg.m_nValidityIndex, 0);
}

TEST_F(InputTest, TheLotsCheckTestsStepAndRangeOfEveryVolume) {
  ASSERT_TRUE(Open(1));
  // Steps count from zero, not from the minimum: 0.3 passes with a minimum of 0.01 and a step of
  // 0.1. The maximum passes even off the step, so 50 is fine with a step of 0.3 while 49.9, about
  // 166.3 steps, is not. A volume off the step leaves the range text empty; one outside the
  // limits, such as 0 or 5.2 of 5, fills it in.
  const struct {
    double min, max, step;
    const char16_t* lots;
    BOOL ok;
    const char16_t* range;
  } rows[] = {
      {0.01, 50, 0.1, u"0.3", TRUE, u""},        {0.01, 50, 0.1, u"0.15", FALSE, u""},
      {0.01, 50, 0.3, u"50", TRUE, u""},         {0.01, 50, 0.3, u"49.9", FALSE, u""},
      {0.01, 50, 0.01, u"0", FALSE, u"T40409(0.01-50.00)"}, {0.01, 50, 0.0005, u"0.0005", FALSE, u"T40409(0.01-50.00)"},
      {0.1, 5, 0.1, u"5.2", FALSE, u"T40409(0.10-5.00)"},
  };
  for (const auto& row : rows) {
    ProductSettings s = MakeProductSettings(gold);
    s.minVolume = row.min, s.maxVolume = row.max, s.volumeStep = row.step;
    ProductSettingsMap::Instance().Set("XAUUSD", s);
    Type(dlg.m_editLots, row.lots);
    CString range;
    EXPECT_EQ(dlg.CheckLots(&range, FALSE, "XAUUSD"), row.ok) << CString(row.lots).ToUtf8();
    EXPECT_EQ(range, CString(row.range)) << CString(row.lots).ToUtf8();
  }
  ProductSettingsMap::Instance().Clear();
  Type(dlg.m_editLots, u"0.15");
  EXPECT_EQ(dlg.CheckLots(nullptr, TRUE, "XAUUSD"), TRUE) << "a product without settings passes";
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(InputTest, KeysClosingAndCaptions) {
  ASSERT_TRUE(Open(1));
  dlg.m_nSubmitState = 2;
  dlg.OnOK();
  EXPECT_TRUE(transport.sent.empty()) << "Return confirms only in the input view";
  dlg.m_nSubmitState = 1;
  dlg.OnCancel();
  EXPECT_TRUE(dlg.IsWindowVisible()) << "not while submitting";
  // Result code -2 ends like the time-out: closing the result asks for the lists again, because
  // the form cannot tell what became of the order.
  dlg.m_nSubmitState = 2, dlg.m_nResultCode = -2;
  dlg.OnCancel();
  EXPECT_EQ(services.calls, std::vector<std::string>{"request lists"});
  EXPECT_FALSE(dlg.IsWindowVisible());

  ASSERT_TRUE(Open(1));
  // A leftover order id stands for an earlier modification. Closing must clear both it and the
  // submit state, so that the next opening starts from a plain input form.
  dlg.m_keptOrder.id = 55;
  dlg.m_nSubmitState = 2;
  dlg.CloseAfterResult();
  EXPECT_EQ(dlg.m_keptOrder.id, 0u);
  EXPECT_EQ(dlg.m_nSubmitState, 0);

  ASSERT_TRUE(Open(1));
  dlg.m_comboValidity.SetCurSel(0);
  // The same texts go into the three language files, so the outcome does not depend on the
  // language in use. The text object is then destroyed, because it would otherwise go on answering
  // with what it had already loaded. Validity index 0 is chosen beforehand as opening selects 1,
  // so a reset to the default would show.
  for (const char* lang : {"langGB", "langBig5", "langEn"}) home.Write(std::string("lang/") + lang + "/lexora.txt", "12033\tB\n12036\tS\n23711\tOK\n");
  CTextRes::DestroyInstance();
  dlg.LoadTexts();
  EXPECT_EQ(TextOf(dlg.m_radioBuy), CString(u"B"));
  EXPECT_EQ(TextOf(dlg.m_radioPending[3]), CString(u"S"));
  EXPECT_EQ(TextOf(dlg.m_btnConfirm), CString(u"OK"));
  EXPECT_EQ(dlg.m_comboValidity.GetCurSel(), 0) << "the validity choice stays";
}

TEST_F(InputTest, QuotesAreKeptPerProductAndTheDialogsProductTicks) {
  ASSERT_TRUE(Open(1));
  Quote("EURUSD", 1.1, 1.2);
  EXPECT_DOUBLE_EQ(dlg.m_quotes["EURUSD"].ask, 1.2);
  EXPECT_DOUBLE_EQ(dlg.m_quote.ask, 2350.35) << "another product's quote";
  // A row is judged against the quote of the row before, so their order matters. 2350.36 is up
  // from the opening 2350.35; 2350.360001 differs too little to count as a tick and clears both
  // flags; 2350.30 is a tick down.
  const struct {
    double ask;
    int tick, up;
  } rows[] = {{2350.36, 1, 1}, {2350.360001, 0, 0}, {2350.30, 1, 0}};
  for (const auto& row : rows) {
    Quote("XAUUSD", row.ask - 0.35, row.ask);
    EXPECT_EQ(dlg.m_bTick, row.tick) << row.ask;
    EXPECT_EQ(dlg.m_bTickUp, row.up) << row.ask;
  }
  // The tabs switch the mode (not while modifying); the band edit is integer-limited.
  dlg.SwitchMode(TRUE);
  EXPECT_EQ(dlg.m_bPending, 1);
  dlg.SwitchMode(FALSE);
  EXPECT_EQ(dlg.m_bPending, 0);
  // The same edit holds the band in market mode and the price in pending mode, so switching back
  // must restore whole numbers up to 50.
  EXPECT_EQ(dlg.m_editPrice.m_nDecimals, 0);
  EXPECT_DOUBLE_EQ(dlg.m_editPrice.m_dMaximum, 50);
  dlg.m_bModify = 1;
  dlg.SwitchMode(TRUE);
  EXPECT_EQ(dlg.m_bPending, 0);
}

// The direction row: each price's change arrow keeps clear of what stands right of it (the sell
// price's arrow touched the buy radio), rising or falling, in both colour orders.
TEST_F(InputTest, ThePriceArrowsKeepClearOfTheBuyRadio) {
  ASSERT_TRUE(Open(1));
  dlg.ShowWindow(SW_SHOW);
  // Both fills are looked for on either side of the radio, so the check does not depend on which
  // colour means rising.
  const QRgb arrows[] = {qRgb(0x1E, 0xB4, 0x3C), qRgb(0xE0, 0x40, 0x3A)};  // the arrows' fills
  CRect radio;
  dlg.m_radioBuy.GetWindowRect(&radio);
  // The radio's rectangle comes in screen coordinates, while the picture's pixels are counted from
  // the dialog's client corner. Without the conversion the comparison with x would be meaningless.
  dlg.ScreenToClient(&radio);
  CRect client;
  dlg.GetClientRect(&client);
  const struct {
    const char* name;
    double ask;
  } ticks[] = {{"up", 2350.36}, {"down", 2350.30}};
  for (const auto& t : ticks) {
    SCOPED_TRACE(t.name);
    Quote("XAUUSD", t.ask - 0.35, t.ask);
    ASSERT_EQ(dlg.m_bTick, 1);
    dlg.Invalidate(FALSE);
    // In RGB32 a pixel reads back fully opaque, as qRgb makes its values, so the colours can be
    // compared for equality.
    const QImage shot = RenderWindow(dlg.m_hWnd).convertToFormat(QImage::Format_RGB32);
    shot.save(QString::fromStdString(std::string(VRM2_TEST_OUTPUT_DIR) + "/orders/input-direction-arrows-" + t.name + ".png"));
    // The arrow pixels of the row, left of the radio (the sell price's) and right of it.
    int sellRight = -1, buyLeft = client.right, buyRight = -1;
    for (int y = 74; y < 98; ++y)
      for (int x = 100; x < shot.width(); ++x) {
        const QRgb c = shot.pixel(x, y);
        if (c != arrows[0] && c != arrows[1]) continue;
        // The rightmost arrow pixel left of the radio belongs to the sell price. sellRight starts
        // at -1, so a missing arrow fails the ASSERT below instead of passing as one that keeps
        // its distance. Pixels under the radio itself are counted for neither price.
        if (x < radio.left) sellRight = std::max(sellRight, x);
        else if (x > radio.right) buyLeft = std::min(buyLeft, x), buyRight = std::max(buyRight, x);
      }
    ASSERT_GE(sellRight, 0) << "no arrow by the sell price";
    EXPECT_LE(sellRight, radio.left - 4) << "the sell price's arrow touches the buy radio";
    ASSERT_GE(buyRight, 0) << "no arrow by the buy price";
    EXPECT_LT(buyRight, client.right - 2);
  }
}

TEST_F(InputTest, TheSymbolPointSizeIsTheDigitsPowerInSinglePrecision) {
  // The expected sizes are divided as floats and then widened, and the comparison is exact. 1.0f /
  // 100.0f is slightly less than 0.01 as a double, so a size worked out in double precision would
  // fail here.
  const struct {
    BYTE digits;
    double size;
  } rows[] = {{0, 1.0}, {2, double(1.0f / 100.0f)}, {5, double(1.0f / 100000.0f)}};
  for (const auto& row : rows) {
    VRM2_DATA_SYMBOL s;
    s.Digits = row.digits;
    EXPECT_EQ(GetSymbolPointSize(s), row.size) << int(row.digits);
  }
  LoginUserInfo user;
  user.loginName = u"a", user.phone = u"p", user.text16 = u"z", user.accountNumber = 5;
  // Source and target are the same object. The texts must survive, so the copy may not clear the
  // target before it has read the source.
  CopyLoginUserInfo(user, user);
  EXPECT_EQ(user.loginName, CString(u"a"));
  EXPECT_EQ(user.phone, CString(u"p"));
  EXPECT_EQ(user.text16, CString(u"z"));
}

TEST_F(InputTest, ScriptedInputSellsTheTypedLots) {
  ASSERT_TRUE(Open(1));
  dlg.ShowWindow(SW_SHOW);
  dlg.m_editLots.SetFocus();
  dlg.m_editLots.SetWindowText(u"");
  // The keys go through the widget as real typing does, after the opening lots have been cleared
  // from the edit. The text stays "0.3" as typed; it is not padded to two decimals.
  QTest::keyClicks(input::Widget(dlg.m_editLots.m_hWnd), "0.3");
  PumpMessages();
  EXPECT_EQ(TextOf(dlg.m_editLots), CString(u"0.3"));
  input::Click(dlg.m_radioSell.m_hWnd, 5, 8);
  PumpMessages();
  EXPECT_EQ(dlg.m_bBuy, 0);
  Picture("input-market-sell");
  input::Click(dlg.m_btnConfirm.m_hWnd, 10, 10);
  PumpMessages();
  Wait(300);
  ASSERT_EQ(transport.sent.size(), 1u);
  // Direction 2 is a sell; the buys in these tests use 1. The click on the sell radio has to reach
  // the request, not just the form.
  EXPECT_EQ(transport.sent[0].order.direction, 2);
  EXPECT_DOUBLE_EQ(transport.sent[0].order.volume, 0.30);
}

}  // namespace
