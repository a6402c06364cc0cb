// The trade windows' controls by the keyboard, as one table: the order form (market and pending),
// the stops dialog, the close and the batch close. For each window the Tab walk once round; for
// each control whether it draws the keyboard's mark, what Space (or the arrows of a group) does
// there, what Return does there, what a held key does (as one press), where a click by the pointer
// leaves the keys, and that Escape puts the window away. Keys go through the window's own key
// handling as typed (Qt key events to the control that holds the keys).
#include <QTest>

#include <functional>

#include "OrderDialogKit.h"
#include "controls/FocusMark.h"
#include "controls/grid/InPlaceEdit.h"
#include "orders/DlgPingCang.h"
#include "orders/DlgSettingStopLoseWin.h"
#include "support/WindowKeysTable.h"
#include "support/WndTestKit.h"

namespace {

using Ids = std::vector<UINT>;

class TradeWindowControlsTest : public OrderDialogTest {
 protected:
  void SetUp() override {
    OrderDialogTest::SetUp();
    InstallInPlaceEditors();
    VRM2_DATA_SYMBOL* s = CInterfaceSymbol::GetInstance()->Find(1);
    s->PipsRatio = 10, s->StopLevel = 50, s->MaxStopL = 100000;
    s->strProfitCurrency_ = u"USD", s->strBaseCurrency_ = u"XAU";
    Store().SetProductQuote(Store().FindProduct("XAUUSD"), 2350.35, 2350.00, 2350.00);
    for (DWORD id : {6001u, 6002u}) {
      _st_Data2_Pos p;
      p.PositionId = id, p.direction = 1, p.volume = 1.00, p.symbol = u"XAUUSD", p.openPrice = 2340.00;
      Store().AddPosition(p);
    }
    ASSERT_TRUE(close.CreateTradeWindow(CDlgPingCang::kTemplateId, owner.m_hWnd));
    ASSERT_TRUE(stops.CreateTradeWindow(CDlgSettingStopLoseWin::kTemplateId, owner.m_hWnd));
    QuoteNotice q;
    q.symbol = "XAUUSD", q.bid = 2350.00, q.ask = 2350.35, q.last = 2350.00;
    close.OnQuote(q, "XAUUSD");
    stops.OnQuote(q, "XAUUSD");
  }
  void TearDown() override {
    stops.DestroyWindow();
    close.DestroyWindow();
    OrderDialogTest::TearDown();
  }

  // The windows in the states the table names; each opens afresh, nothing sent yet.
  CWnd* OpenMarket() { return OpenForm(0); }
  CWnd* OpenPending() { return OpenForm(1); }
  CWnd* OpenForm(int pending) {
    Reset();
    EXPECT_TRUE(Open(1, pending));
    ShowStops();
    return &dlg;
  }
  // The change of a resting order of 0.3 gold lots at 2345.50.
  CWnd* OpenChange() {
    Reset();
    VRM2_DATA_ORDER stored;
    stored.id = 7010, stored.type = 2, stored.direction = 1, stored.symbol = u"XAUUSD", stored.volume = 0.3;
    stored.price = 2345.50, stored.validity = 2;
    Store().RemoveOrder(7010);
    Store().AddOrder(&stored);
    Quote("XAUUSD", 2350.00, 2350.35);
    dlg.OpenModifyOrder(&stored, -1);
    ShowStops();
    PumpMessages();
    return &dlg;
  }
  // The 1.00-lot gold buy 6001 as the position panel hands it over.
  static VRM2_CHICANG_INDENT Buy6001() {
    VRM2_CHICANG_INDENT d;
    d.key = u"6001", d.symbol = "XAUUSD", d.volume = 1.00, d.direction = 1, d.openPrice = 2340.00;
    return d;
  }
  CWnd* OpenStops() {
    Reset();
    stops.OpenForPosition(Buy6001(), -1);
    stops.ResetView(-1);
    PumpMessages();
    return &stops;
  }
  CWnd* OpenClose() {
    Reset();
    close.OpenForPosition(Buy6001(), 0, TRUE, 0);
    close.Popup();
    PumpMessages();
    return &close;
  }
  CWnd* OpenBatch() {
    Reset();
    close.OnBatchClose("XAUUSD", TRUE);
    close.Popup();
    close.FocusBandEdit();
    Wait(100);  // its focus timer
    return &close;
  }
  // Every window back to its input view, its request answered, and hidden.
  void Reset() {
    if (dlg.m_nSubmitState == 1) {
      if (dlg.m_bPending) dlg.OnPendingOrderResult(nullptr, 0, 0, dlg.m_dwRequestId);
      else dlg.OnMarketOrderResult(nullptr, 0, dlg.m_dwRequestId);
    }
    if (dlg.m_nSubmitState == 2) dlg.CloseAfterResult();
    if (close.m_nSubmitState == 1) close.OnCloseResult(nullptr, 0, close.m_dwRequestId);
    close.m_nSubmitState = 0;
    if (stops.m_nState == 1) stops.OnUpdateResult(nullptr, 0, stops.m_dwRequestId);
    stops.m_nState = 0;
    for (CWnd* w : {static_cast<CWnd*>(&dlg), static_cast<CWnd*>(&stops), static_cast<CWnd*>(&close)}) w->ShowWindow(SW_HIDE);
    PumpMessages();
    for (DWORD id = 1; id <= TradeRequestSequence; ++id) Store().RemoveRequest(id);
    close.m_batchSent.clear();
    transport.sent.clear();
    shell.boxes.clear();
  }
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    input::Key(::GetFocus(), key, modifiers);
    PumpMessages();
  }
  // Every request a window has out answered (refused), as the broker answers while a key is held.
  void AnswerRequests() {
    Wait(300);
    if (dlg.m_nSubmitState == 1) {
      if (dlg.m_bPending) dlg.OnPendingOrderResult(nullptr, 0, 0, dlg.m_dwRequestId);
      else dlg.OnMarketOrderResult(nullptr, 0, dlg.m_dwRequestId);
    }
    if (close.m_nSubmitState == 1) close.OnCloseResult(nullptr, 0, close.m_dwRequestId);
    if (stops.m_nState == 1) stops.OnUpdateResult(nullptr, 0, stops.m_dwRequestId);
    PumpMessages();
  }
  // What the windows did: the requests sent, the boxes shown, which windows show.
  std::string Outcome() const {
    return std::to_string(transport.sent.size()) + " sent, " + std::to_string(shell.boxes.size()) + " boxes" +
           (dlg.IsWindowVisible() ? ", form" : "") + (close.IsWindowVisible() ? ", close" : "") +
           (stops.IsWindowVisible() ? ", stops" : "");
  }
  // The control of `window` with id `id` clicked by the pointer at its centre.
  static void ClickControl(CWnd* window, UINT id) {
    CWnd* control = CWnd::FromHandle(::GetDlgItem(window->m_hWnd, int(id)));
    CRect rc;
    control->GetClientRect(&rc);
    input::Click(control->m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
    PumpMessages();
  }
  // The controls Tab reaches from `first`, once round: their ids in order.
  static Ids TabWalk(CWnd* window, UINT first) {
    HWND start = ::GetDlgItem(window->m_hWnd, int(first));
    ::SetFocus(start);
    Ids walk;
    for (int i = 0; i < 30; ++i) {
      walk.push_back(UINT(::GetDlgCtrlID(::GetFocus())));
      Press(Qt::Key_Tab);
      if (::GetFocus() == start) break;
    }
    return walk;
  }

  CDlgPingCang close;
  CDlgSettingStopLoseWin stops;
};

// Each window's Tab walk, once round from its first control: every control that decides what is
// sent, in the reading order of the window; a group of radios is one stop at its checked radio;
// a disabled level box (its tick off) and the hidden ones are passed.
TEST_F(TradeWindowControlsTest, EachWindowsTabWalk) {
  const UINT presets[5] = {9001, 9002, 9003, 9004, 9005};
  const struct {
    const char* window;
    std::function<CWnd*()> open;
    Ids walk;
  } rows[] = {
      {"order form, market", [&] { return OpenMarket(); },
       {CDlgOdd::kModeTabs, CDlgOdd::kProductList, CDlgOdd::kBuyRadio, CDlgOdd::kPriceEdit, CDlgOdd::kLotsEdit,
        presets[0], presets[1], presets[2], presets[3], presets[4], CDlgOdd::kExpandButton, CDlgOdd::kStopLossBox,
        CDlgOdd::kTakeProfitBox}},
      {"order form, pending", [&] { return OpenPending(); },
       {CDlgOdd::kModeTabs, CDlgOdd::kProductList, CDlgOdd::kPendingBuyLimit, CDlgOdd::kPriceEdit, CDlgOdd::kLotsEdit,
        presets[0], presets[1], presets[2], presets[3], presets[4], CDlgOdd::kValidityList, CDlgOdd::kExpandButton,
        CDlgOdd::kStopLossBox, CDlgOdd::kTakeProfitBox}},
      {"order form, stop-loss ticked", [&] {
         OpenMarket();
         dlg.m_chkStopLoss.m_bChecked = TRUE;
         dlg.SendMessage(CDlgOdd::kMsgStopLoss);
         return &dlg;
       },
       {CDlgOdd::kModeTabs, CDlgOdd::kProductList, CDlgOdd::kBuyRadio, CDlgOdd::kPriceEdit, CDlgOdd::kLotsEdit,
        presets[0], presets[1], presets[2], presets[3], presets[4], CDlgOdd::kExpandButton, CDlgOdd::kStopLossBox,
        CDlgOdd::kStopLossEdit, CDlgOdd::kTakeProfitBox}},
      {"stops dialog", [&] { return OpenStops(); },
       {CDlgSettingStopLoseWin::kStopLossBox, CDlgSettingStopLoseWin::kTakeProfitBox, CDlgSettingStopLoseWin::kPriceModeBox}},
      {"stops dialog, stop-loss ticked", [&] {
         OpenStops();
         stops.m_chkStopLoss.m_bChecked = TRUE;
         stops.SendMessage(CDlgSettingStopLoseWin::kMsgStopLossBox);
         return &stops;
       },
       {CDlgSettingStopLoseWin::kStopLossBox, CDlgSettingStopLoseWin::kStopLossEdit,
        CDlgSettingStopLoseWin::kTakeProfitBox, CDlgSettingStopLoseWin::kPriceModeBox}},
      {"close", [&] { return OpenClose(); },
       {CDlgPingCang::kLotsEdit, CDlgPingCang::kBandEdit, CDlgPingCang::kConfirmButton, CDlgPingCang::kCloseButton}},
      {"batch close", [&] { return OpenBatch(); },
       {CDlgPingCang::kBandEdit, CDlgPingCang::kConfirmButton, CDlgPingCang::kCloseButton, CDlgPingCang::kBuyTab,
        CDlgPingCang::kProductList2, CDlgPingCang::kGrid}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.window);
    CWnd* window = row.open();
    EXPECT_EQ(TabWalk(window, row.walk.front()), row.walk);
    // Shift+Tab walks it back.
    Press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(UINT(::GetDlgCtrlID(::GetFocus())), row.walk.back());
  }
}

// Opened with no control holding the keys, a window gives them to its first control: the stops
// dialog to its stop-loss tick (the dialog itself never keeps them).
TEST_F(TradeWindowControlsTest, AWindowOpenedWithTheKeysOnNoControlGivesThemToItsFirst) {
  OpenStops();
  ::SetFocus(stops.m_hWnd);
  EXPECT_EQ(::GetFocus(), stops.m_chkStopLoss.m_hWnd);
}

// The table: per control of each window, the mark it draws while it holds the keys (the skin
// controls; the boxes and lists show their caret or selection) once keys moved the keyboard, what
// its choice key does (held down: once), what Return does there and what Return held down does
// (as one press, though the window's request is answered while it is held), where a click by the
// pointer leaves the keys (a click picks, it does not take the keys: they stay where they were, or
// go to the box the pick filled in, a preset's lots or a tick's level) and what Return does then,
// and Escape.
TEST_F(TradeWindowControlsTest, EachControlsMarkChoiceKeyReturnAndEscape) {
  enum class Enter { kConfirm, kOpensCellEditor, kNothing, kButtonsOwn };
  const UINT price = CDlgOdd::kPriceEdit, lots = CDlgOdd::kLotsEdit, firstTick = CDlgSettingStopLoseWin::kStopLossBox,
             closeLots = CDlgPingCang::kLotsEdit, band = CDlgPingCang::kBandEdit;
  const struct {
    const char* window;
    std::function<CWnd*()> open;
    UINT id;
    bool mark;
    Qt::Key key;                    // the choice key (Space, or an arrow of a group); 0 none
    std::function<bool()> chosen;   // what it did, read back
    Enter enter;
    UINT home;                      // where the keys are before the click (the box the trader types in)
    UINT afterClick;                // where a click on the control leaves them (the box it filled in,
                                    // else where they were); 0: not read (the click sent or put the
                                    // window away; a box takes the keys as the toolkit gives them)
    Enter enterAfterClick;
  } rows[] = {
      {"market: the tabs", [&] { return OpenMarket(); }, CDlgOdd::kModeTabs, true, Qt::Key_Right,
       [&] { return dlg.m_bPending == 1; }, Enter::kConfirm, price, price, Enter::kConfirm},
      {"market: the side", [&] { return OpenMarket(); }, CDlgOdd::kBuyRadio, true, Qt::Key_Left,
       [&] { return dlg.m_bBuy == 0 && ::GetFocus() == dlg.m_radioSell.m_hWnd; }, Enter::kConfirm, price, price,
       Enter::kConfirm},
      {"market: a lot preset", [&] { return OpenMarket(); }, 9004, true, Qt::Key_Space,
       [&] { return TextOf(dlg.m_editLots) == CString(u"2.00"); }, Enter::kButtonsOwn, price, lots, Enter::kConfirm},
      {"market: +", [&] { return OpenMarket(); }, CDlgOdd::kExpandButton, true, Qt::Key_Space,
       [&] { return dlg.m_bStopsShown == 0; }, Enter::kButtonsOwn, price, price, Enter::kConfirm},
      {"market: the stop-loss tick", [&] { return OpenMarket(); }, CDlgOdd::kStopLossBox, true, Qt::Key_Space,
       [&] { return dlg.m_bStopLoss == 1 && TextOf(dlg.m_editStopLoss) == CString(u"2349.80"); }, Enter::kConfirm,
       price, CDlgOdd::kStopLossEdit, Enter::kConfirm},
      {"market: the take-profit tick", [&] { return OpenMarket(); }, CDlgOdd::kTakeProfitBox, true, Qt::Key_Space,
       [&] { return dlg.m_bTakeProfit == 1 && TextOf(dlg.m_editTakeProfit) == CString(u"2350.90"); }, Enter::kConfirm,
       price, CDlgOdd::kTakeProfitEdit, Enter::kConfirm},
      {"market: the lots box", [&] { return OpenMarket(); }, CDlgOdd::kLotsEdit, false, Qt::Key(0), nullptr,
       Enter::kConfirm, price, 0, Enter::kNothing},
      {"pending: a kind", [&] { return OpenPending(); }, CDlgOdd::kPendingBuyLimit, true, Qt::Key_Right,
       [&] { return dlg.m_nPendingKind == 1 && ::GetFocus() == dlg.m_radioPending[1].m_hWnd; }, Enter::kConfirm, price,
       price, Enter::kConfirm},
      {"stops: the stop-loss tick", [&] { return OpenStops(); }, CDlgSettingStopLoseWin::kStopLossBox, true,
       Qt::Key_Space,
       [&] { return stops.m_chkStopLoss.m_bChecked && stops.m_editStopLoss.IsWindowEnabled(); }, Enter::kConfirm,
       CDlgSettingStopLoseWin::kPriceModeBox, CDlgSettingStopLoseWin::kStopLossEdit, Enter::kConfirm},
      {"stops: the take-profit tick", [&] { return OpenStops(); }, CDlgSettingStopLoseWin::kTakeProfitBox, true,
       Qt::Key_Space,
       [&] { return stops.m_chkTakeProfit.m_bChecked && stops.m_editTakeProfit.IsWindowEnabled(); }, Enter::kConfirm,
       firstTick, CDlgSettingStopLoseWin::kTakeProfitEdit, Enter::kConfirm},
      {"stops: by price", [&] { return OpenStops(); }, CDlgSettingStopLoseWin::kPriceModeBox, true, Qt::Key_Space,
       [&] { return stops.m_bPipsMode == 1; }, Enter::kConfirm, firstTick, firstTick, Enter::kConfirm},
      {"close: the lots box", [&] { return OpenClose(); }, CDlgPingCang::kLotsEdit, false, Qt::Key(0), nullptr,
       Enter::kConfirm, closeLots, closeLots, Enter::kConfirm},
      {"close: 確定", [&] { return OpenClose(); }, CDlgPingCang::kConfirmButton, true, Qt::Key_Space,
       [&] { return close.m_nSubmitState == 1; }, Enter::kButtonsOwn, closeLots, 0, Enter::kNothing},
      {"close: 取消", [&] { return OpenClose(); }, CDlgPingCang::kCloseButton, true, Qt::Key_Space,
       [&] { return !close.IsWindowVisible(); }, Enter::kButtonsOwn, closeLots, 0, Enter::kNothing},
      {"batch: the side", [&] { return OpenBatch(); }, CDlgPingCang::kBuyTab, true, Qt::Key_Right,
       [&] { return !close.m_bBatchBuy && ::GetFocus() == close.m_tabSell.m_hWnd; }, Enter::kNothing, band, band,
       Enter::kNothing},
      {"batch: the grid", [&] { return OpenBatch(); }, CDlgPingCang::kGrid, true, Qt::Key_Space,
       [&] { return close.m_grid.GetItemImage(1, 0) == CtrlDll::CGridCtrl2::kNotTicked; }, Enter::kOpensCellEditor,
       band, CDlgPingCang::kGrid, Enter::kOpensCellEditor},
  };
  // Return where the keys are now, or (`held`) Return held down: a press, then five repeats with
  // every request answered before each; what the windows did.
  const auto returnKey = [&](bool held) {
    if (held) {
      input::HoldKey(Qt::Key_Return, 5, [&] { AnswerRequests(); });
    } else {
      Press(Qt::Key_Return);
      AnswerRequests();
    }
    Wait(300);
    return Outcome();
  };
  const auto checkEnter = [&](Enter enter, CWnd* window) {
    switch (enter) {
      case Enter::kConfirm:
        // The window's confirm: a request left, or the window said why none could.
        EXPECT_TRUE(!transport.sent.empty() || !shell.boxes.empty() || close.m_nSubmitState == 1)
            << "Return did not run the confirm";
        break;
      case Enter::kOpensCellEditor:
        EXPECT_NE(close.m_grid.GetCell(1, 2)->GetEditWnd(), nullptr) << "no editor on the lots cell";
        EXPECT_TRUE(transport.sent.empty());
        break;
      case Enter::kNothing:
        EXPECT_TRUE(transport.sent.empty()) << "Return sent the batch";
        EXPECT_TRUE(window->IsWindowVisible());
        break;
      default: break;
    }
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.window);
    CWnd* window = row.open();
    CWnd* control = CWnd::FromHandle(::GetDlgItem(window->m_hWnd, int(row.id)));
    ASSERT_NE(control, nullptr);
    // The mark: the control drawn with the keys on the window's next control and with the keys,
    // the window's keyboard cues shown (keys moved the keyboard).
    if (row.mark) {
      ::SetFocus(control->m_hWnd);
      window->SendMessage(WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS));
      NextDialogTabStop(window->m_hWnd, control->m_hWnd, false);
      ASSERT_NE(::GetFocus(), control->m_hWnd);
      control->Invalidate(FALSE);
      const QImage away = RenderWindow(control->m_hWnd);
      ::SetFocus(control->m_hWnd);
      control->Invalidate(FALSE);
      const QImage held = RenderWindow(control->m_hWnd);
      EXPECT_NE(away, held) << "no mark where the keys are";
    }
    // The choice key, pressed and then held down.
    ::SetFocus(control->m_hWnd);
    ASSERT_EQ(::GetFocus(), control->m_hWnd);
    if (row.chosen) {
      Press(row.key);
      EXPECT_TRUE(row.chosen()) << "the choice key did not choose";
      if (row.key == Qt::Key_Space) {
        row.open();
        ::SetFocus(control->m_hWnd);
        input::HoldKey(Qt::Key_Space, 5);
        EXPECT_TRUE(row.chosen()) << "Space held down did not choose once";
      }
    }
    // Return there: pressed, and held down.
    row.open();
    ::SetFocus(control->m_hWnd);
    if (row.id == CDlgPingCang::kGrid) close.m_grid.SetFocusCell(1, 2);
    const std::string once = returnKey(false);
    if (row.enter != Enter::kButtonsOwn) checkEnter(row.enter, window);
    row.open();
    ::SetFocus(control->m_hWnd);
    if (row.id == CDlgPingCang::kGrid) close.m_grid.SetFocusCell(1, 2);
    EXPECT_EQ(returnKey(true), once) << "Return held down did more than one press";
    // A click by the pointer with the keys in the window's box, then Return.
    row.open();
    ::SetFocus(::GetDlgItem(window->m_hWnd, int(row.home)));
    ClickControl(window, row.id);
    if (row.afterClick) {
      EXPECT_EQ(UINT(::GetDlgCtrlID(::GetFocus())), row.afterClick) << "the click left the keys elsewhere";
      if (row.id == CDlgPingCang::kGrid) close.m_grid.SetFocusCell(1, 2);
      transport.sent.clear();
      shell.boxes.clear();
      Press(Qt::Key_Return);
      Wait(300);
      checkEnter(row.enterAfterClick, window);
    }
    // Escape puts the window away, whatever holds the keys.
    row.open();
    ::SetFocus(control->m_hWnd);
    ASSERT_EQ(::GetFocus(), control->m_hWnd);
    Press(Qt::Key_Escape);
    EXPECT_FALSE(window->IsWindowVisible()) << "Escape left the window up";
    EXPECT_TRUE(transport.sent.empty());
  }
}

// One click into a box, as a trader does (the caret goes after the text, nothing is selected), then
// a value typed at once, then Return: every key of it is refused (more decimals than the box
// takes), the box reads what it read before, and the confirm sends nothing and names the box; the
// box has the keys. A confirm after that sends what the box reads. The boxes of every window: the
// order form (market, pending, the change of a resting order), the stops in prices and in points,
// the close and the batch close.
TEST_F(TradeWindowControlsTest, OneClickIntoABoxThenTypedKeysItRefusedSendNothing) {
  const auto tick = [&](CWnd* window, UINT id) {
    ClickControl(window, id);
    return window;
  };
  const struct {
    const char* window;
    std::function<CWnd*()> open;
    UINT box;
    const char16_t* typed;
    const char16_t* reads;  // what the box reads before and after the keys
    UINT name;              // the text id of the box's name in the words
    UINT confirm = 0;       // the button that confirms; 0: Return in the box
  } rows[] = {
      {"stops: the stop loss", [&] { return tick(OpenStops(), CDlgSettingStopLoseWin::kStopLossBox); },
       CDlgSettingStopLoseWin::kStopLossEdit, u"2325.00", nullptr, 46162},
      {"stops: the take profit", [&] { return tick(OpenStops(), CDlgSettingStopLoseWin::kTakeProfitBox); },
       CDlgSettingStopLoseWin::kTakeProfitEdit, u"2375.00", nullptr, 46165},
      {"stops in points: the stop loss",
       [&] {
         CWnd* w = tick(OpenStops(), CDlgSettingStopLoseWin::kPriceModeBox);
         return tick(w, CDlgSettingStopLoseWin::kStopLossBox);
       },
       CDlgSettingStopLoseWin::kStopLossEdit, u"x", nullptr, 46162},
      {"close: the lots", [&] { return OpenClose(); }, CDlgPingCang::kLotsEdit, u"0.1", u"1.00", 61524},
      {"close: the band", [&] { return OpenClose(); }, CDlgPingCang::kBandEdit, u"x", nullptr, 13033},
      {"batch: the band", [&] { return OpenBatch(); }, CDlgPingCang::kBandEdit, u"x", nullptr, 61521,
       CDlgPingCang::kConfirmButton},
      {"market: the lots", [&] { return OpenMarket(); }, CDlgOdd::kLotsEdit, u"0.3", u"0.10", 61524},
      {"market: the stop loss", [&] { return tick(OpenMarket(), CDlgOdd::kStopLossBox); }, CDlgOdd::kStopLossEdit,
       u"2325", u"2349.80", 46162},
      {"market: the take profit", [&] { return tick(OpenMarket(), CDlgOdd::kTakeProfitBox); },
       CDlgOdd::kTakeProfitEdit, u"2375", u"2350.90", 46165},
      {"pending: the price", [&] { return OpenPending(); }, CDlgOdd::kPriceEdit, u"2340", nullptr, 46210},
      {"change of a resting order: the price", [&] { return OpenChange(); }, CDlgOdd::kPriceEdit, u"2340", u"2345.50", 46210},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.window);
    CWnd* window = row.open();
    window->ShowWindow(SW_SHOW);
    Wait(100);  // the window's own focus timer
    CWnd* box = CWnd::FromHandle(::GetDlgItem(window->m_hWnd, int(row.box)));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->IsWindowEnabled());
    const CString before = TextOf(*box);
    if (row.reads) {
      EXPECT_EQ(before, CString(row.reads));
    }
    ASSERT_FALSE(before.IsEmpty());
    // The click lands right of the text: the caret after it, the selection gone.
    CRect rc;
    box->GetClientRect(&rc);
    // The keys in the box (the click gives them there on a desktop: the real-display scenarios
    // click from another box), its text selected as a fill leaves it; then the click.
    window->SendMessage(WM_NEXTDLGCTL, WPARAM(box->m_hWnd), TRUE);
    input::Click(box->m_hWnd, rc.right - 3, rc.CenterPoint().y);
    PumpMessages();
    ASSERT_EQ(::GetFocus(), box->m_hWnd) << "the click left the keys on " << ::GetDlgCtrlID(::GetFocus());
    int start = -1, end = -1;
    static_cast<CEdit*>(box)->GetSel(start, end);
    EXPECT_EQ(start, before.GetLength());
    EXPECT_EQ(end, before.GetLength());
    transport.sent.clear();
    shell.boxes.clear();
    QTest::keyClicks(input::Widget(box->m_hWnd), QString::fromStdU16String(row.typed));
    PumpMessages();
    EXPECT_EQ(TextOf(*box), before) << "a key of the typed value went in";
    const auto confirm = [&] {
      if (row.confirm) ClickControl(window, row.confirm);
      else Press(Qt::Key_Return);
    };
    confirm();
    AnswerRequests();
    EXPECT_TRUE(transport.sent.empty()) << "the confirm sent what the box read before the keys";
    const std::vector<CString> words = Boxes();
    ASSERT_EQ(words.size(), 1u) << Outcome();
    EXPECT_NE(words[0].Find(T(int(row.name))), -1) << words[0].ToUtf8();
    EXPECT_NE(words[0].Find(before), -1) << words[0].ToUtf8();
    EXPECT_EQ(::GetFocus(), box->m_hWnd) << "the box named did not get the keys";
    // Told once: the confirm now sends what the box reads.
    confirm();
    AnswerRequests();
    EXPECT_TRUE(!transport.sent.empty() || close.m_nSubmitState != 0 || !shell.boxes.empty()) << Outcome();
  }
}

// After an order sent by the keys, the result page's two choices are where Tab goes (and only
// they: the form's controls are hidden), each draws the keyboard's mark, and Return on one is its
// own act. The form back, they leave Tab's walk again (Return and Escape act there).
TEST_F(TradeWindowControlsTest, TheResultPagesChoicesAreReachedByTab) {
  OpenMarket();
  dlg.ShowWindow(SW_SHOW);
  ::SetFocus(dlg.m_editLots.m_hWnd);
  Press(Qt::Key_Return);
  AnswerRequests();
  ASSERT_EQ(dlg.m_nSubmitState, 2);
  ASSERT_TRUE(dlg.m_btnConfirm.IsWindowVisible() && dlg.m_btnSecond.IsWindowVisible());
  dlg.SendMessage(WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS));
  std::vector<HWND> walk;
  for (int i = 0; i < 4; ++i) {
    Press(Qt::Key_Tab);
    walk.push_back(::GetFocus());
  }
  const std::vector<HWND> both{dlg.m_btnConfirm.m_hWnd, dlg.m_btnSecond.m_hWnd};
  EXPECT_TRUE(walk == std::vector<HWND>({both[0], both[1], both[0], both[1]}) ||
              walk == std::vector<HWND>({both[1], both[0], both[1], both[0]}))
      << "Tab on the result page reached something else than its two choices";
  for (CPngButtonEx* b : {&dlg.m_btnConfirm, &dlg.m_btnSecond}) {
    ::SetFocus(b->m_hWnd);
    EXPECT_TRUE(ShowsFocusMark(*b));
  }
  // Return on the first choice (back to the form): the form, its buttons out of the walk again.
  ::SetFocus(dlg.m_btnConfirm.m_hWnd);
  Press(Qt::Key_Return);
  EXPECT_EQ(dlg.m_nSubmitState, 0);
  EXPECT_TRUE(transport.sent.size() <= 1u) << "Return on the result page's choice sent again";
  EXPECT_FALSE(dlg.m_btnConfirm.GetStyle() & WS_TABSTOP);
  EXPECT_FALSE(dlg.m_btnSecond.GetStyle() & WS_TABSTOP);
}

// The keys table's rows (support/WindowKeysTable.h) of the trade windows, over the owner whose box
// has the keyboard: the order form (market, pending and the change of a resting order), the stops
// dialog, the close and the batch close. Return in a box is the window's confirm, Escape and the
// window's close put it away; the keyboard goes back to the owner's box.
TEST_F(TradeWindowControlsTest, ByTheKeys) {
  CWnd box;
  ASSERT_TRUE(box.CreateEx(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 120, 24, owner.m_hWnd, 7));
  owner.ShowWindow(SW_SHOW);
  const auto ownerKeys = [&] {
    owner.SetForegroundWindow();
    box.SetFocus();
    keystable::Settle();
  };
  const auto shown = [&](CWnd* w) {
    ownerKeys();
    w->ShowWindow(SW_SHOW);
    w->SetForegroundWindow();
    keystable::Settle();
    return w;
  };
  const UINT presets[5] = {9001, 9002, 9003, 9004, 9005};
  std::vector<keystable::Row> rows;
  rows.push_back(keystable::Row{"CDlgOdd", "market", [&] { return shown(OpenMarket()); },
                                {CDlgOdd::kModeTabs, CDlgOdd::kProductList, CDlgOdd::kBuyRadio, CDlgOdd::kPriceEdit,
                                 CDlgOdd::kLotsEdit, presets[0], presets[1], presets[2], presets[3], presets[4],
                                 CDlgOdd::kExpandButton, CDlgOdd::kStopLossBox, CDlgOdd::kTakeProfitBox}});
  rows.back().confirm = CDlgOdd::kConfirmButton, rows.back().cancel = CDlgOdd::kSecondButton;
  keystable::Row pending = rows.back();
  pending.opening = "pending";
  pending.open = [&] { return shown(OpenPending()); };
  pending.walk = {CDlgOdd::kModeTabs, CDlgOdd::kProductList, CDlgOdd::kPendingBuyLimit, CDlgOdd::kPriceEdit,
                  CDlgOdd::kLotsEdit, presets[0], presets[1], presets[2], presets[3], presets[4],
                  CDlgOdd::kValidityList, CDlgOdd::kExpandButton, CDlgOdd::kStopLossBox, CDlgOdd::kTakeProfitBox};
  rows.push_back(pending);
  keystable::Row change = rows.back();
  change.opening = "change of a resting order";
  change.open = [&] { return shown(OpenChange()); };
  change.walk = {CDlgOdd::kPriceEdit, CDlgOdd::kExpandButton, CDlgOdd::kStopLossBox, CDlgOdd::kTakeProfitBox};
  rows.push_back(change);
  rows.push_back(keystable::Row{"CDlgSettingStopLoseWin", "", [&] { return shown(OpenStops()); },
                                {CDlgSettingStopLoseWin::kStopLossBox, CDlgSettingStopLoseWin::kTakeProfitBox,
                                 CDlgSettingStopLoseWin::kPriceModeBox}});
  rows.back().confirm = CDlgSettingStopLoseWin::kSubmitButton, rows.back().cancel = CDlgSettingStopLoseWin::kCancelButton;
  rows.push_back(keystable::Row{"CDlgPingCang", "close", [&] { return shown(OpenClose()); },
                                {CDlgPingCang::kLotsEdit, CDlgPingCang::kBandEdit, CDlgPingCang::kConfirmButton,
                                 CDlgPingCang::kCloseButton}});
  rows.back().confirm = CDlgPingCang::kConfirmButton, rows.back().cancel = CDlgPingCang::kCloseButton;
  keystable::Row batch = rows.back();
  batch.opening = "batch close";
  batch.open = [&] { return shown(OpenBatch()); };
  batch.walk = {CDlgPingCang::kBandEdit, CDlgPingCang::kConfirmButton, CDlgPingCang::kCloseButton,
                CDlgPingCang::kBuyTab, CDlgPingCang::kProductList2, CDlgPingCang::kGrid};
  // Return sends no batch: only 確定 does (the grid's cell takes Return as its editor).
  batch.enter = keystable::Does::kNothing;
  rows.push_back(batch);
  for (keystable::Row& row : rows) {
    // The windows are made once and shown again for each opening; where the keyboard is as they
    // show is the trade windows' own tests' (the form's box, the close's lots).
    row.opensOn = keystable::Row::kAnywhere;
    row.dismiss = [](CWnd& w) { w.ShowWindow(SW_HIDE); };
    keystable::CheckRow(row);
  }
}

}  // namespace
