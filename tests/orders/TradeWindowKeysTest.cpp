// The trade windows' keys, one row per control and key: what the close, the batch close, the order
// form and the stops dialog do with Return, Space and Escape where the keyboard is, what they send
// (the requests that leave, read from the transport) and where the keyboard is afterwards. A push
// button that holds the keyboard takes Return and Space as its click, so Return on a cancel or
// close button never sends anything; Return elsewhere is the window's confirm; a refusal that names
// a box leaves the keyboard there with its text selected; a form that opens or comes back for the
// next order has its box's number selected, so what is typed replaces it.
#include <QTest>
#include <QTimer>

#include "OrderDialogKit.h"
#include "controls/DlgMessage.h"
#include "orders/DlgPingCang.h"
#include "orders/DlgSettingStopLoseWin.h"
#include "support/WndTestKit.h"

namespace {

class TradeWindowKeysTest : public OrderDialogTest {
 protected:
  void SetUp() override {
    OrderDialogTest::SetUp();
    VRM2_DATA_SYMBOL* s = CInterfaceSymbol::GetInstance()->Find(1);
    s->PipsRatio = 10, s->StopLevel = 50, s->MaxStopL = 100000;
    ASSERT_TRUE(close.CreateTradeWindow(CDlgPingCang::kTemplateId, owner.m_hWnd));
    ASSERT_TRUE(stops.CreateTradeWindow(CDlgSettingStopLoseWin::kTemplateId, owner.m_hWnd));
    Store().SetProductQuote(Store().FindProduct("XAUUSD"), 2350.35, 2350.00, 2350.00);
    // A refusal box takes the keyboard while it is up, as the program's box does, and gives the
    // activation back to its owner when it goes.
    shell.onOwnedBox = [](HWND owner) {
      CWnd box;
      if (!box.CreateEx(0, nullptr, u"box", WS_POPUP, 40, 40, 120, 60, owner, 0)) return;
      box.ShowWindow(SW_SHOWNORMAL);
      box.SetForegroundWindow();
      ::SetFocus(box.m_hWnd);
      Settle();
      box.DestroyWindow();
    };
  }
  void TearDown() override {
    shell.onOwnedBox = nullptr;
    stops.DestroyWindow();
    close.DestroyWindow();
    OrderDialogTest::TearDown();
  }
  static void Settle() {
    for (int i = 0; i < 5; ++i) {
      QApplication::processEvents();
      PumpMessages();
    }
  }
  // A buy of `lots` XAUUSD opened at 2340.00 (position `id`), stored, as the positions list shows it.
  static VRM2_CHICANG_INDENT Position(double lots, DWORD id) {
    _st_Data2_Pos p;
    p.PositionId = id, p.direction = 1, p.volume = lots, p.symbol = u"XAUUSD", p.openPrice = 2340.00;
    Store().RemovePosition(id);
    Store().AddPosition(p);
    VRM2_CHICANG_INDENT d;
    d.key = FormatString(u"%u", id), d.symbol = "XAUUSD", d.volume = lots, d.direction = 1, d.openPrice = 2340.00;
    d.product = Store().FindProduct("XAUUSD");
    return d;
  }
  // `window` shown and active, the keyboard on `control`.
  static void KeyboardOn(CWnd& window, CWnd& control) {
    window.SetForegroundWindow();
    Settle();
    control.SetFocus();
    Settle();
  }
  // One key where the keyboard is (the window itself while none of its controls has it).
  static void Press(CWnd& window, Qt::Key key) {
    const HWND focus = ::GetFocus();
    input::Key(focus && ::IsWindowVisible(focus) ? focus : window.m_hWnd, key);
    Settle();
  }
  static void Type(const char* text) {
    QTest::keyClicks(input::Widget(::GetFocus()), text);
    Settle();
  }

  // The close of 0.30 of position 5001 (1.00 lots): its lots typed, the keyboard on `control`.
  void OpenClose(CWnd& control) {
    QuoteNotice q;
    q.symbol = "XAUUSD", q.bid = 2350.00, q.ask = 2350.35, q.last = 2350.00;
    close.OnQuote(q, "XAUUSD");
    close.OpenForPosition(Position(1.00, 5001), 0, TRUE, 0);
    close.Popup();
    close.m_editLots.SetWindowText(u"0.30");
    KeyboardOn(close, control);
  }
  // The batch close of XAUUSD's buys (positions 6001 and 6002), the keyboard on `control`.
  void OpenBatch(CWnd& control) {
    Position(1.00, 6001), Position(0.50, 6002);
    close.OnBatchClose("XAUUSD", TRUE);
    close.Popup();
    KeyboardOn(close, control);
  }
  // The order form for a buy of XAUUSD at the market, its lots 0.30, the keyboard on `control`.
  void OpenForm(CWnd& control) {
    ASSERT_TRUE(Open());
    dlg.m_editLots.SetWindowText(u"0.30");
    KeyboardOn(dlg, control);
  }
  // The stops of a 0.10 buy opened at 1800.00 (bid 1800.50): stop loss ticked at `level` (and take
  // profit at `takeProfit` when given), the keyboard on `control`.
  void OpenStops(const char16_t* level, CWnd& control, const char16_t* takeProfit = nullptr) {
    QuoteNotice q;
    q.symbol = "XAUUSD", q.bid = 1800.50, q.ask = 1800.85, q.last = 1800.50;
    stops.OnQuote(q, "XAUUSD");
    _st_Data2_Pos p;
    p.PositionId = 4001, p.direction = 1, p.volume = 0.10, p.symbol = u"XAUUSD", p.openPrice = 1800.00;
    Store().RemovePosition(4001);
    Store().AddPosition(p);
    VRM2_CHICANG_INDENT d;
    d.key = u"4001", d.symbol = "XAUUSD", d.volume = 0.10, d.direction = 1, d.openPrice = 1800.00;
    stops.OpenForPosition(d, -1);
    stops.ResetView(-1);
    stops.m_chkStopLoss.m_bChecked = TRUE;
    stops.SendMessage(CDlgSettingStopLoseWin::kMsgStopLossBox);
    stops.m_editStopLoss.SetWindowText(level);
    if (takeProfit) {
      stops.m_chkTakeProfit.m_bChecked = TRUE;
      stops.SendMessage(CDlgSettingStopLoseWin::kMsgTakeProfitBox);
      stops.m_editTakeProfit.SetWindowText(takeProfit);
    }
    KeyboardOn(stops, control);
  }

  // What left, in a few words: "nothing sent", or each request's kind and figures.
  std::string Sent() const {
    if (transport.sent.empty()) return "nothing sent";
    std::string out;
    for (const SentRequest& r : transport.sent) {
      if (!out.empty()) out += "; ";
      if (r.kind == SentRequest::kPosition)
        out += "stops of " + std::to_string(r.position.PositionId) + " S/L " + FormatString(u"%.2f", r.position.StopLoss).ToUtf8();
      else if (r.order.posid)
        out += "close " + FormatString(u"%.2f", r.order.volume).ToUtf8() + " of " + std::to_string(r.order.posid);
      else
        out += "order " + FormatString(u"%.2f", r.order.volume).ToUtf8();
    }
    return out;
  }
  // Whether `window` shows, and what was sent.
  std::string Outcome(const CWnd& window) const {
    return std::string(window.IsWindowVisible() ? "shown, " : "hidden, ") + Sent();
  }
  // Where the keyboard is: the box's name and whether its whole text is selected, then its text.
  static std::string Keyboard(const std::vector<std::pair<const CWnd*, const char*>>& boxes) {
    const HWND focus = ::GetFocus();
    for (const auto& [box, name] : boxes) {
      if (box->m_hWnd != focus) continue;
      DWORD from = 0, to = 0;
      ::SendMessageW(focus, EM_GETSEL, WPARAM(&from), LPARAM(&to));
      const CString text = TextOf(*box);
      const bool all = from == 0 && int(to) == text.GetLength() && to > 0;
      return std::string("keys in ") + name + (all ? " (all selected)" : " (caret)") + ": " + text.ToUtf8();
    }
    return "keys elsewhere";
  }

  // A question box (OK and Cancel) run as the program runs it; `act` once it is up, with the keyboard
  // on `keyboardOn` (1 its first button, 2 its second, 0 the box itself). What it answers: the
  // callers send only on 1.
  static INT_PTR AnswerBox(int keyboardOn, Qt::Key key) {
    CDlgMessage box;
    box.m_strMessage = u"T31018";
    box.m_nStyle = MB_OKCANCEL;
    QTimer::singleShot(0, [&] {
      CWnd* on = keyboardOn == 1 ? static_cast<CWnd*>(&box.m_btnFirst) : keyboardOn == 2 ? static_cast<CWnd*>(&box.m_btnSecond) : &box;
      on->SetFocus();
      input::Key(on->m_hWnd, key);
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] { box.EndDialog(-99); });
    guard.start(10000);
    return box.DoModal();
  }

  CDlgPingCang close;
  CDlgSettingStopLoseWin stops;
};

TEST_F(TradeWindowKeysTest, ReturnSpaceAndEscapeDoWhatTheControlWithTheKeyboardSays) {
  struct Row {
    const char* window;
    const char* keyboardOn;
    const char* keys;
    std::function<std::string()> run;
    std::string expected;
  } rows[] = {
      {"close", "取消", "Return",
       [&] {
         OpenClose(close.m_btnClose);
         Press(close, Qt::Key_Return);
         return Outcome(close);
       },
       "hidden, nothing sent"},
      {"close", "取消", "Space",
       [&] {
         OpenClose(close.m_btnClose);
         Press(close, Qt::Key_Space);
         return Outcome(close);
       },
       "hidden, nothing sent"},
      {"close", "確定", "Return",
       [&] {
         OpenClose(close.m_btnConfirm);
         Press(close, Qt::Key_Return);
         Wait(300);
         return Sent();
       },
       "close 0.30 of 5001"},
      {"close", "確定", "Space",
       [&] {
         OpenClose(close.m_btnConfirm);
         Press(close, Qt::Key_Space);
         Wait(300);
         return Sent();
       },
       "close 0.30 of 5001"},
      {"close", "手數", "Return (the confirm)",
       [&] {
         OpenClose(close.m_editLots);
         Press(close, Qt::Key_Return);
         Wait(300);
         return Sent();
       },
       "close 0.30 of 5001"},
      {"close", "手數", "Escape",
       [&] {
         OpenClose(close.m_editLots);
         Press(close, Qt::Key_Escape);
         return Outcome(close);
       },
       "hidden, nothing sent"},
      {"close", "確定, the lots 0 refused", "Return, then 0.2 typed",
       [&] {
         OpenClose(close.m_btnConfirm);
         close.m_editLots.SetWindowText(u"0");
         Press(close, Qt::Key_Return);
         Type("0.2");
         return Sent() + ", " + Keyboard({{&close.m_editLots, "手數"}, {&close.m_editBand, "價格偏差"}});
       },
       "nothing sent, keys in 手數 (caret): 0.2"},
      {"batch close", "取消", "Return",
       [&] {
         OpenBatch(close.m_btnClose);
         Press(close, Qt::Key_Return);
         return Outcome(close);
       },
       "hidden, nothing sent"},
      {"batch close", "價格偏差", "Return",
       [&] {
         OpenBatch(close.m_editBand);
         Press(close, Qt::Key_Return);
         Wait(300);
         return Outcome(close);
       },
       "shown, nothing sent"},
      {"order form", "可接受價格, given the form's focus on opening (F4, the tool bar, the menu)", "5 typed",
       [&] {
         OpenForm(dlg.m_btnConfirm);
         dlg.FocusPriceEdit();
         Wait(100);
         Type("5");
         return Keyboard({{&dlg.m_editPrice, "可接受價格"}, {&dlg.m_editLots, "手數"}});
       },
       "keys in 可接受價格 (caret): 5"},
      {"order form", "取消", "Return",
       [&] {
         OpenForm(dlg.m_btnSecond);
         Press(dlg, Qt::Key_Return);
         Wait(300);
         return Outcome(dlg);
       },
       "hidden, nothing sent"},
      {"order form", "手數", "Return (the confirm)",
       [&] {
         OpenForm(dlg.m_editLots);
         Wait(600);
         Press(dlg, Qt::Key_Return);
         Wait(300);
         return Sent();
       },
       "order 0.30"},
      {"order form", "手數", "Escape",
       [&] {
         OpenForm(dlg.m_editLots);
         Press(dlg, Qt::Key_Escape);
         return Outcome(dlg);
       },
       "hidden, nothing sent"},
      {"order form", "手數 1.3, the band 0 refused", "Return, then 30 typed",
       [&] {
         OpenForm(dlg.m_editLots);
         dlg.m_editPrice.SetWindowText(u"0");
         dlg.m_editLots.SetWindowText(u"1.3");
         Press(dlg, Qt::Key_End);
         Wait(600);
         Press(dlg, Qt::Key_Return);
         Type("30");
         return Sent() + ", " + Keyboard({{&dlg.m_editPrice, "可接受價格"}, {&dlg.m_editLots, "手數"}}) + ", 手數 " +
                TextOf(dlg.m_editLots).ToUtf8();
       },
       "nothing sent, keys in 可接受價格 (caret): 30, 手數 1.3"},
      {"order form", "its result page (繼續下單)", "Return",
       [&] {
         OpenForm(dlg.m_editLots);
         Wait(600);
         Press(dlg, Qt::Key_Return);
         Wait(300);
         if (transport.sent.empty()) return std::string("no order");
         dlg.OnMarketOrderResult(nullptr, 0, transport.sent.back().requestId);
         Wait(600);
         Press(dlg, Qt::Key_Return);
         return std::string(dlg.m_nSubmitState == 0 ? "the form back, " : "the result page, ") +
                Keyboard({{&dlg.m_editPrice, "可接受價格"}, {&dlg.m_editLots, "手數"}});
       },
       "the form back, keys in 手數 (all selected): 0.30"},
      {"stops", "取消", "Return",
       [&] {
         OpenStops(u"1794.00", stops.m_btnCancel);
         Press(stops, Qt::Key_Return);
         return Outcome(stops);
       },
       "hidden, nothing sent"},
      {"stops", "止損 (in range)", "Return (the submit)",
       [&] {
         OpenStops(u"1794.00", stops.m_editStopLoss);
         Press(stops, Qt::Key_Return);
         return Sent();
       },
       "stops of 4001 S/L 1794.00"},
      {"stops", "止損 above the bid, refused", "Return, then 1790 typed, Return",
       [&] {
         OpenStops(u"1809.88", stops.m_editStopLoss);
         Press(stops, Qt::Key_End);
         Press(stops, Qt::Key_Return);
         const std::string refused = Sent();
         Type("1790");
         const std::string keys = Keyboard({{&stops.m_editStopLoss, "止損"}, {&stops.m_editTakeProfit, "止盈"}});
         Press(stops, Qt::Key_Return);
         return refused + ", " + keys + ", then " + Sent();
       },
       "nothing sent, keys in 止損 (caret): 1790, then stops of 4001 S/L 1790.00"},
      {"stops, both levels ticked", "止盈 (in range), 止損 above the bid refused", "Return, then 1790 typed, Return",
       [&] {
         OpenStops(u"1809.88", stops.m_editTakeProfit, u"1810.00");
         Press(stops, Qt::Key_Return);
         const std::string refused = Sent() + ", " + Keyboard({{&stops.m_editStopLoss, "止損"}, {&stops.m_editTakeProfit, "止盈"}});
         Type("1790");
         Press(stops, Qt::Key_Return);
         return refused + ", then " + Sent() + " T/P " + FormatString(u"%.2f", transport.sent.empty() ? 0.0 : transport.sent[0].position.TakeProfit).ToUtf8();
       },
       "nothing sent, keys in 止損 (all selected): 1809.88, then stops of 4001 S/L 1790.00 T/P 1810.00"},
      {"refusal or question box", "its second button (取消)", "Return", [] { return std::to_string(AnswerBox(2, Qt::Key_Return)); }, "2"},
      {"refusal or question box", "its first button (確定)", "Return", [] { return std::to_string(AnswerBox(1, Qt::Key_Return)); }, "1"},
      {"refusal or question box", "the box", "Return", [] { return std::to_string(AnswerBox(0, Qt::Key_Return)); }, "1"},
      {"refusal or question box", "its first button (確定)", "Escape", [] { return std::to_string(AnswerBox(1, Qt::Key_Escape)); }, "2"},
      {"stops", "止損", "Escape",
       [&] {
         OpenStops(u"1794.00", stops.m_editStopLoss);
         Press(stops, Qt::Key_Escape);
         return Outcome(stops);
       },
       "hidden, nothing sent"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.window) + " | " + row.keyboardOn + " | " + row.keys);
    transport.sent.clear();
    shell.boxes.clear();
    for (DWORD id = 1; id <= TradeRequestSequence; ++id) Store().RemoveRequest(id);
    EXPECT_EQ(row.run(), row.expected);
    for (CWnd* w : {static_cast<CWnd*>(&close), static_cast<CWnd*>(&dlg), static_cast<CWnd*>(&stops)}) w->ShowWindow(SW_HIDE);
    close.m_nSubmitState = 0, dlg.m_nSubmitState = 0, stops.m_nState = 0;
    Settle();
  }
}

}  // namespace
