// The trade windows driven by the keys on a real X display, with and without a window manager, keys
// through the X server, every order checked against the broker's book. The close: Tab to 取消 and
// Return closes nothing, Tab to 確定 and Return closes the lots 手數 shows. The stops dialog: a level
// refused, the box answered with Return, "1.05" typed at once reads 1.05 and is booked at 1.05. The
// order form opened by F4, the tool bar's 下單 and 交易 > 新訂單 takes "5" as 5; after its result page
// (繼續下單) by Return the digits typed go to 手數. A finger resting on Return (the X server repeating
// it) sends one request in the form, the close, the batch close and a change of a pending order; a
// click on the form's sell and a lots preset leaves Return to confirm, and a preset acts as Space
// comes up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "XrealKit.h"
#include "demoserver/Broker.h"
#include "platform/wire/SessionCommands.h"
#include "platform/win/qt/SystemInfo.h"

namespace xreal {
namespace {

constexpr int kKeysPositionsGridId = 1370;  // the order panel's positions list
constexpr int kKeysCloseLotsId = 1338;      // the close dialog's lots box (手數), the order form's too
constexpr int kKeysConfirmId = 1364;        // the close dialog's 確定
constexpr int kKeysCancelId = 1365;         // its 取消
constexpr int kKeysStopLossTickId = 1005;   // the stops dialog's 止損 tick box
constexpr int kKeysStopLossBoxId = 4050;    // and its level box
constexpr int kKeysFormPriceId = 1557;      // the order form's 可接受價格
constexpr int kKeysFormConfirmId = 1362;    // its confirm (on the result page: 繼續下單)
// The program's double-click interval: a confirm within it of the one that placed an order is dropped.
constexpr auto kKeysDoubleClickInterval = std::chrono::milliseconds(kDefaultDoubleClickTime);
constexpr int kKeysPendingGridId = 1372;    // the order panel's pending orders
constexpr int kKeysFormSellRadioId = 2201;  // the order form's 賣出
constexpr int kKeysFormPresetOneId = 9003;  // its lot preset "1"
// How long a finger rests on a held key: the X server repeats it after 660 ms, then 25 times a second.
constexpr auto kKeysHeld = 1500ms;

// The words of the refusal scenario in one interface language.
struct RefusalWords {
  int language;        // the interface language the terminal starts in (-1: its own choice)
  const char* close;   // the close dialog's caption word
  const char* stops;   // the position menu's item of the stops dialog
  const char* lots;    // the close's lots box as its message names it
  const char* stopLoss;  // the stops dialog's stop loss box as its message names it
  const char* tip;     // the refusal tip of the close's lots of 0.50, whole; null: not checked
};
const RefusalWords kRefusalTraditional{-1, "平倉", "止損止盈", "手數", "止損", nullptr};
const RefusalWords kRefusalEnglish{2, "Close", "Stop loss/take profit", "Lots", "Stop loss",
                                   "Only a number from 0.00 to 0.50, at most 2 decimals"};

class TradeKeysXreal : public XrealBareOrOpenboxTest {
 protected:
  // The scenario of boxes that refused every key typed after one click into them, in the
  // language of `words` (below).
  void RefusedKeysSendNothing(const RefusalWords& words);
  std::vector<_st_Data2_Pos> BrokerPositions() {
    return Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001); });
  }
  // The lots the broker holds of position `id`; 0 once it is closed whole.
  double BrokerLots(DWORD id) {
    for (const _st_Data2_Pos& p : BrokerPositions())
      if (p.PositionId == id) return p.volume;
    return 0;
  }
  double BrokerStopLoss(DWORD id) {
    for (const _st_Data2_Pos& p : BrokerPositions())
      if (p.PositionId == id) return p.StopLoss;
    return -1;
  }
  static QString TextOf(const UiLayout& l, const QString& hwnd) {
    const UiWindow* w = l.ByHwnd(hwnd);
    return w ? w->Text() : QString("<none>");
  }
  // What has the keys now, for a failure's message.
  std::string KeysAt() {
    const std::optional<UiLayout> now = Term().Layout();
    const UiWindow* f = now ? now->ByHwnd(now->focus) : nullptr;
    return f ? f->Class().toStdString() + " id " + std::to_string(f->Id()) + " \"" + f->Text().toStdString() + "\""
             : std::string("nothing");
  }
  // The first cell of the positions row of `id` on the order panel.
  std::optional<FoundSpot> PositionRow(const UiLayout& l) {
    return FindSpot(l, [](const UiWindow& w, const QJsonObject& s) {
      return w.Id() == kKeysPositionsGridId && w.Xid() != 0 && s["name"].toString() == "cell:1,0" && !s["text"].toString().isEmpty();
    });
  }
  // Tab pressed until control `id` of `dialog` takes the keys (at most `most` times).
  void TabTo(const QString& dialog, int id, int most) {
    const auto holds = [&](const UiLayout& now) {
      const UiWindow* c = now.Control(dialog, id);
      return c && TakesKeys(now, c->Hwnd());
    };
    for (int i = 0; i < most; ++i) {
      const QString before = Term().Layout()->focus;
      X().Key("Tab");
      std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return now.focus != before; }, 10s);
      ASSERT_TRUE(l) << "Tab did not move the keys from " << KeysAt();
      if (holds(*l)) return;
    }
    FAIL() << "Tab does not reach control " << id << "; the keys are on " << KeysAt();
  }
  // The position's close dialog opened by a double click on its row.
  std::optional<QString> OpenClose(DWORD id, const QString& lots) {
    return OpenCloseByRow([&](const UiLayout& now) { return PositionRow(now); }, id, lots);
  }
  // Types `text` and waits until box `hwnd` reads `reads` (the text typed, unless given).
  void TypeAndRead(const QString& hwnd, const char* text, const char* reads = nullptr) {
    X().Type(text);
    const QString expected = QString(reads ? reads : text);
    QString shown;
    const bool read = Term().WaitFor([&](const UiLayout& now) {
      shown = TextOf(now, hwnd);
      return shown == expected;
    }, 10s).has_value();
    ASSERT_TRUE(read) << "\"" << text << "\" typed reads \"" << shown.toStdString() << "\", not \"" << expected.toStdString() << "\"";
  }
  // The requests of trading the broker received: orders, closes, changes, cancels and stops.
  std::size_t TradeRequests() {
    return Brk().Server().WithBroker([](demo::Broker& b) {
      std::size_t n = 0;
      for (WORD command : {wire::CMD_ORDER_ADD, wire::CMD_ORDER_UPDATE, wire::CMD_ORDER_MODIFY, wire::CMD_ORDER_CANCEL,
                           wire::CMD_POSITION_UPDATE})
        n += b.Journal().Requests(demo::ServerKind::kTrade, command).size();
      return n;
    });
  }
  std::vector<VRM2_DATA_ORDER> BrokerOrders() {
    return Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().OrdersOf(80001); });
  }
  // Return held down as a finger rests on it, the server repeating it, then let go; `requests`
  // are the trade requests it should have sent: the test fails unless exactly that many reached the
  // broker once the program has gone round its loop and the broker's answers are in (and, in the
  // time more repeats would have taken, no more came).
  void HoldReturn(std::size_t requests, const std::string& what) {
    const std::size_t before = TradeRequests();
    X().KeyDown("Return");
    std::this_thread::sleep_for(kKeysHeld);
    X().KeyUp("Return");
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return TradeRequests() >= before + requests; }, 30s))
        << what << ": Return held down sent " << TradeRequests() - before << " requests, not " << requests;
    std::this_thread::sleep_for(testwait::Budget(kKeysHeld));
    Term().Layout();
    EXPECT_EQ(TradeRequests() - before, requests) << what << ": Return held down sent more than one press does";
  }
  // The order panel's page `n` (0 positions, 1 pending orders) chosen by a click on its tab.
  void ShowPanelTab(int n) {
    const QString name = QString("tab:%1").arg(n);
    // The spot is looked up in the layout kept: it points into the layout it was found in.
    const auto find = [&](const UiLayout& now) {
      return FindSpot(now, [&](const UiWindow& w, const QJsonObject& sp) {
        return w.Visible() && sp["name"].toString() == name && w.Spot("account-label:0").has_value();
      });
    };
    const std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return find(now).has_value(); }, 30s);
    ASSERT_TRUE(l) << "the order panel shows no page " << n;
    std::optional<QPoint> at = SpotPoint(*find(*l));
    ASSERT_TRUE(at);
    HumanClick(*at);
  }
  // The menu of the row of `grid` that shows `key`, and its item `item` chosen.
  void RowMenu(int grid, const QString& key, const QString& item) {
    const auto find = [&](const UiLayout& now) {
      return FindSpot(now, [&](const UiWindow& w, const QJsonObject& sp) {
        return w.Id() == grid && w.Visible() && CellOf(sp).first >= 1 && sp["text"].toString() == key;
      });
    };
    const std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return find(now).has_value(); }, 30s);
    ASSERT_TRUE(l) << "the list shows no row of " << key.toStdString();
    std::optional<QPoint> at = SpotPoint(*find(*l));
    ASSERT_TRUE(at);
    X().MoveTo(*at);
    Term().Layout();
    X().Click(*at, 3);
    ASSERT_TRUE(ChooseFromPopup([&](const QString& t) { return t == item; })) << "the row's menu offers no " << item.toStdString();
  }
  // The stops dialog from the position row's menu (止損止盈), and its 止損 ticked by a click: the
  // dialog's hwnd once the level box is on, with that layout in `l`.
  void OpenStopsTickingStopLoss(QString* stops, std::optional<UiLayout>* l,
                                const QString& item = QStringLiteral("止損止盈")) {
    *l = Term().WaitFor([&](const UiLayout& now) { return PositionRow(now).has_value(); }, 30s);
    ASSERT_TRUE(*l) << "no position row on the order panel";
    std::optional<QPoint> at = SpotPoint(*PositionRow(**l));
    ASSERT_TRUE(at);
    X().MoveTo(*at);
    ASSERT_TRUE(WaitInputTaken());
    X().Click(*at, 3);
    ASSERT_TRUE(ChooseFromPopup([&](const QString& t) { return t == item; }))
        << "the position's menu shows no " << item.toStdString();
    *l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* tick = now.Find([](const UiWindow& w) { return w.Id() == kKeysStopLossTickId && w.Visible(); });
      const UiWindow* d = tick ? now.ByHwnd(tick->Parent()) : nullptr;
      if (!d || !d->Visible() || !OnScreen(d->Xid())) return false;
      *stops = d->Hwnd();
      return true;
    }, 20s);
    ASSERT_TRUE(*l) << "no stops dialog";
    at = Term().Centre(*(*l)->Control(*stops, kKeysStopLossTickId));
    ASSERT_TRUE(at);
    HumanClick(*at);
    *l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* box = now.Control(*stops, kKeysStopLossBoxId);
      return box && box->Enabled() && !box->Text().isEmpty();
    }, 20s);
    ASSERT_TRUE(*l) << "ticking 止損 left its level box off";
  }
  // The order form (its price box's parent) shown on the screen, or null.
  const UiWindow* Form(const UiLayout& now) {
    const UiWindow* price = now.Find([](const UiWindow& w) { return w.Id() == kKeysFormPriceId && w.Visible(); });
    const UiWindow* f = price ? now.ByHwnd(price->Parent()) : nullptr;
    return f && f->Visible() && !f->Child() && OnScreen(f->Xid()) ? f : nullptr;
  }
  // The order form `road` opened, once its price box has the keys: the form's and the box's hwnds.
  void FormWithKeysInPrice(const std::string& road, QString* form, QString* price) {
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* f = Form(now);
      const UiWindow* box = f ? now.Control(f->Hwnd(), kKeysFormPriceId) : nullptr;
      if (!box || !TakesKeys(now, box->Hwnd())) return false;
      *form = f->Hwnd(), *price = box->Hwnd();
      return true;
    }, 20s);
    ASSERT_TRUE(l) << road << " opened no form with the keys in its price box (keys on " << KeysAt() << ")";
    Term().Shot(road + "-1-opened");
  }
  // The order form opened by `open`: once its price box has the keys, "5" typed reads 5; Escape
  // puts the form away.
  void FormTakesFiveAsFive(const std::string& road, const std::function<void()>& open) {
    SCOPED_TRACE(road);
    open();
    QString form, price;
    ASSERT_NO_FATAL_FAILURE(FormWithKeysInPrice(road, &form, &price));
    ASSERT_NO_FATAL_FAILURE(TypeAndRead(price, "5"));
    Term().Shot(road + "-2-five");
    X().Key("Escape");
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Form(now) == nullptr; }, 20s)) << "Escape left the form up";
  }
};

// 0.50 lots of gold: its close dialog has the keys in 手數; Tab to 取消 (three Tabs) and Return put
// the dialog away and the broker holds 0.50 still. Opened again: "0.20" typed, Tab to 確定 and
// Return: the broker holds 0.30.
TEST_P(TradeKeysXreal, TheCloseByKeysClosesOnlyWhatItsConfirmSends) {
  const DWORD id = DWORD(SeedGoldPosition(0.50));
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  std::optional<QString> dialog = OpenClose(id, "0.50");
  ASSERT_TRUE(dialog);
  const QString lots = Term().Layout()->focus;
  ASSERT_NO_FATAL_FAILURE(TypeAndRead(lots, "0.20"));
  ASSERT_NO_FATAL_FAILURE(TabTo(*dialog, kKeysCancelId, 3));
  Term().Shot("close-1-on-cancel");
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = now.ByHwnd(*dialog);
    return !d || !d->Visible();
  }, 20s)) << "Return on 取消 left the close dialog up";
  ASSERT_TRUE(WaitInputTaken());
  EXPECT_DOUBLE_EQ(BrokerLots(id), 0.50) << "Return on 取消 closed lots";

  dialog = OpenClose(id, "0.50");
  ASSERT_TRUE(dialog);
  ASSERT_NO_FATAL_FAILURE(TypeAndRead(Term().Layout()->focus, "0.20"));
  ASSERT_NO_FATAL_FAILURE(TabTo(*dialog, kKeysConfirmId, 2));
  Term().Shot("close-2-on-confirm");
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return std::fabs(BrokerLots(id) - 0.30) < 1e-9; }, 30s))
      << "the broker holds " << BrokerLots(id) << " lots of " << id << " (0.30 after closing the 0.20 手數 showed)";
  Term().Shot("close-3-closed");
}

// A gold buy's stops from its row's menu; 止損 ticked (its level box fills), Tab into the box, a
// level above the market typed, Return: the refusal box; Return closes it and the keys are back in
// the level box with its text selected: "1.05" typed at once reads 1.05, and Return has the broker
// book a stop loss of 1.05.
TEST_P(TradeKeysXreal, ALevelTypedAtOnceAfterARefusalReplacesTheRefusedOne) {
  const DWORD id = DWORD(SeedGoldPosition(0.10));
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  QString stops;
  std::optional<UiLayout> l;
  ASSERT_NO_FATAL_FAILURE(OpenStopsTickingStopLoss(&stops, &l));
  const QString box = l->Control(stops, kKeysStopLossBoxId)->Hwnd();
  ASSERT_NO_FATAL_FAILURE(TabTo(stops, kKeysStopLossBoxId, 4));
  ASSERT_NO_FATAL_FAILURE(TypeAndRead(box, "9999"));
  Term().Shot("stops-1-above-the-market");
  X().Key("Return");
  // The refusal: a box of the stops dialog's own.
  const auto refusal = [&](const UiLayout& now) {
    return now.Find([&](const UiWindow& w) {
      return !w.Child() && w.Visible() && w.Parent() == stops && w.Class() == "#32770" && w.Spot("message") && OnScreen(w.Xid());
    });
  };
  l = Term().WaitFor([&](const UiLayout& now) { return refusal(now) && TakesKeys(now, now.focus) && now.focus != box; }, 20s);
  ASSERT_TRUE(l) << "no refusal box with the keys (keys on " << KeysAt() << ")";
  const QString told = refusal(*l)->Spot("message")->value("text").toString();
  EXPECT_TRUE(told.contains(QStringLiteral("止損"))) << "the refusal says " << told.toStdString();
  Term().Shot("stops-2-refused");
  X().Key("Return");
  l = Term().WaitFor([&](const UiLayout& now) { return !refusal(now) && TakesKeys(now, box); }, 20s);
  ASSERT_TRUE(l) << "the keys are not back in the level box after the refusal (keys on " << KeysAt() << ")";
  EXPECT_DOUBLE_EQ(BrokerStopLoss(id), 0) << "the refused level was booked";
  ASSERT_NO_FATAL_FAILURE(TypeAndRead(box, "1.05"));
  Term().Shot("stops-3-typed-at-once");
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return std::fabs(BrokerStopLoss(id) - 1.05) < 1e-9; }, 30s))
      << "the broker holds a stop loss of " << BrokerStopLoss(id) << " (1.05 typed)";
  Term().Shot("stops-4-booked");
}

// The order form opened by F4: "5" typed reads 5; "00" more make the band 500 and Return places the
// order; on the result page Return (繼續下單) brings the form back with the keys in 手數: "0.02"
// typed reads 0.02. The form opened by the tool bar's 下單 and by 交易 > 新訂單 takes "5" as 5 too.
TEST_P(TradeKeysXreal, TheFormTakesItsFirstDigitsInTheBoxWithTheKeys) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(WaitInputTaken());
  X().Key("F4");
  QString form, price;
  ASSERT_NO_FATAL_FAILURE(FormWithKeysInPrice("f4", &form, &price));
  ASSERT_NO_FATAL_FAILURE(TypeAndRead(price, "5"));
  ASSERT_NO_FATAL_FAILURE(TypeAndRead(price, "00", "500"));
  const std::size_t before = BrokerPositions().size();
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return BrokerPositions().size() == before + 1; }, 30s))
      << "Return in the price box placed no order";
  // The result page, its first button 繼續下單 shown; Return takes it.
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* p = now.ByHwnd(price);
    const UiWindow* next = now.Control(form, kKeysFormConfirmId);
    return p && !p->Visible() && next && next->Visible() && next->Text() == QStringLiteral("繼續下單");
  }, 30s);
  ASSERT_TRUE(l) << "no result page with 繼續下單";
  Term().Shot("form-2-result");
  // A person's pace: the form drops a confirm within the double-click interval of the one that
  // placed the order (a double Return places once); the page showed after that confirm was taken.
  std::this_thread::sleep_for(kKeysDoubleClickInterval + 200ms);
  X().Key("Return");
  QString lots;
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = now.Control(form, kKeysCloseLotsId);
    if (!box || !TakesKeys(now, box->Hwnd())) return false;
    lots = box->Hwnd();
    return true;
  }, 20s);
  ASSERT_TRUE(l) << "Return on the result page left the keys on " << KeysAt() << ", not in 手數";
  ASSERT_NO_FATAL_FAILURE(TypeAndRead(lots, "0.02"));
  Term().Shot("form-3-lots");
  X().Key("Escape");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Form(now) == nullptr; }, 20s)) << "Escape left the form up";
  EXPECT_EQ(BrokerPositions().size(), before + 1) << "an order more than the one placed";

  ASSERT_NO_FATAL_FAILURE(FormTakesFiveAsFive("toolbar", [&] {
    std::optional<UiLayout> now = Term().WaitFor([](const UiLayout& n) {
      return FindSpot(n, [](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "toolbar:50900"; }).has_value();
    }, 20s);
    ASSERT_TRUE(now) << "no 下單 on the tool bar";
    std::optional<QPoint> at = SpotPoint(*FindSpot(*now, [](const UiWindow&, const QJsonObject& s) {
      return s["name"].toString() == "toolbar:50900";
    }));
    ASSERT_TRUE(at);
    HumanClick(*at);
  }));
  ASSERT_NO_FATAL_FAILURE(FormTakesFiveAsFive("menu", [&] {
    ASSERT_TRUE(ChooseMenu({QString::fromUtf8("交易")}, {{QString::fromUtf8("新訂單")}})) << "no 新訂單 in the 交易 menu";
  }));
}

// A finger resting on Return acts once. The order form from F4 with the band 500: Return held
// 1.5 s (the server repeating it) places one order and the result page stays; the next press is
// the trader's 繼續下單, which brings the form back with the keys in 手數.
TEST_P(TradeKeysXreal, AReturnHeldDownInTheOrderFormPlacesOneOrder) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(WaitInputTaken());
  X().Key("F4");
  QString form, price;
  ASSERT_NO_FATAL_FAILURE(FormWithKeysInPrice("held", &form, &price));
  ASSERT_NO_FATAL_FAILURE(TypeAndRead(price, "5"));
  ASSERT_NO_FATAL_FAILURE(TypeAndRead(price, "00", "500"));
  const std::size_t positions = BrokerPositions().size();
  ASSERT_NO_FATAL_FAILURE(HoldReturn(1, "the order form"));
  EXPECT_EQ(BrokerPositions().size(), positions + 1) << "the broker's book holds another number of new positions";
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* next = now.Control(form, kKeysFormConfirmId);
    return next && next->Visible() && next->Text() == QStringLiteral("繼續下單");
  }, 30s);
  ASSERT_TRUE(l) << "the result page did not stay after the key came up";
  Term().Shot("held-1-one-order");
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = now.Control(form, kKeysCloseLotsId);
    return box && TakesKeys(now, box->Hwnd());
  }, 20s)) << "the next Return did not bring the form back (the keys are on " << KeysAt() << ")";
  Term().Shot("held-2-next-press");
  EXPECT_EQ(BrokerPositions().size(), positions + 1);
}

// Return held 1.5 s in the close of a 0.50 position with 0.20 typed closes 0.20 once; on the
// batch close's 確定, with what is left listed (three positions), it closes each once; in the
// change of a resting buy limit, with a price typed, it sends one change, and the book holds that
// price.
TEST_P(TradeKeysXreal, AReturnHeldDownClosesChangesAndClosesTheBatchOnce) {
  const DWORD others[2] = {DWORD(SeedGoldPosition(0.30)), DWORD(SeedGoldPosition(0.20))};
  const DWORD id = DWORD(SeedGoldPosition(0.50));  // the newest: the list's first row
  const DWORD limit = DWORD(SeedGoldLimit(2000.00, 0.10));
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());

  std::optional<QString> dialog = OpenClose(id, "0.50");
  ASSERT_TRUE(dialog);
  ASSERT_NO_FATAL_FAILURE(TypeAndRead(Term().Layout()->focus, "0.20"));
  ASSERT_NO_FATAL_FAILURE(HoldReturn(1, "the close"));
  EXPECT_DOUBLE_EQ(BrokerLots(id), 0.30) << "the close closed another number of lots";
  Term().Shot("held-close");
  X().Key("Escape");

  ASSERT_TRUE(OpenBatchClose());
  QString batch;
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* f = now.ByHwnd(now.focus);
    if (!f || f->Id() != 1557 || !TakesKeys(now, now.focus)) return false;
    batch = f->Parent();
    return true;
  }, 20s)) << "the batch close has not the keys in its band box (they are on " << KeysAt() << ")";
  // The batch goes out by its 確定 only.
  ASSERT_NO_FATAL_FAILURE(TabTo(batch, kKeysConfirmId, 2));
  ASSERT_NO_FATAL_FAILURE(HoldReturn(3, "the batch close"));
  for (DWORD p : {id, others[0], others[1]}) EXPECT_EQ(BrokerLots(p), 0) << "position " << p << " is open still";
  Term().Shot("held-batch");
  X().Key("Escape");

  ASSERT_NO_FATAL_FAILURE(ShowPanelTab(1));
  ASSERT_NO_FATAL_FAILURE(RowMenu(kKeysPendingGridId, QString::number(limit), QStringLiteral("修改")));
  QString form, price;
  ASSERT_NO_FATAL_FAILURE(FormWithKeysInPrice("held-change", &form, &price));
  ASSERT_NO_FATAL_FAILURE(TypeAndRead(price, "1995.00"));
  ASSERT_NO_FATAL_FAILURE(HoldReturn(1, "the change of a pending order"));
  const std::vector<VRM2_DATA_ORDER> orders = BrokerOrders();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_DOUBLE_EQ(orders[0].price, 1995.00);
  Term().Shot("held-change");
}

// F4, one click on 賣出 and one on the preset "1": the keys are in 手數 (1.00, selected); Return
// places a sell of 1.00 lots. Back on the form (Return: 繼續下單), "0.30" typed over the lots and
// Tab walked to the preset "1": it shows its mark; Space held there 1.5 s leaves the lots as
// typed while it is down, and they read 1.00 once it comes up.
TEST_P(TradeKeysXreal, AClickOnASideAndAPresetLeavesReturnToConfirm) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(WaitInputTaken());
  X().Key("F4");
  QString form, price;
  ASSERT_NO_FATAL_FAILURE(FormWithKeysInPrice("click", &form, &price));
  ASSERT_NO_FATAL_FAILURE(TypeAndRead(price, "5"));
  ASSERT_NO_FATAL_FAILURE(TypeAndRead(price, "00", "500"));
  for (int id : {kKeysFormSellRadioId, kKeysFormPresetOneId}) {
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* c = l->Control(form, id);
    ASSERT_NE(c, nullptr) << "no control " << id;
    std::optional<QPoint> at = Term().Centre(*c);
    ASSERT_TRUE(at);
    HumanClick(*at);
  }
  QString lots;
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = now.Control(form, kKeysCloseLotsId);
    if (!box || box->Text() != "1.00" || !TakesKeys(now, box->Hwnd())) return false;
    lots = box->Hwnd();
    return true;
  }, 20s);
  ASSERT_TRUE(l) << "after the clicks the keys are on " << KeysAt() << ", not in 手數 with 1.00";
  Term().Shot("click-1-preset-clicked");
  const std::size_t positions = BrokerPositions().size();
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return BrokerPositions().size() == positions + 1; }, 30s))
      << "Return after the clicks placed no order";
  const std::vector<_st_Data2_Pos> now = BrokerPositions();
  const auto placed = std::max_element(now.begin(), now.end(), [](const auto& a, const auto& b) { return a.PositionId < b.PositionId; });
  EXPECT_EQ(placed->direction, 2) << "not a sell";
  EXPECT_DOUBLE_EQ(placed->volume, 1.00);
  Term().Shot("click-2-sold");

  // At a person's pace, the result page's 繼續下單 by Return: the form back with the keys in 手數.
  std::this_thread::sleep_for(kKeysDoubleClickInterval + 200ms);
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, lots); }, 20s))
      << "Return on the result page left the keys on " << KeysAt();
  ASSERT_NO_FATAL_FAILURE(TypeAndRead(lots, "0.30"));
  ASSERT_NO_FATAL_FAILURE(TabTo(form, kKeysFormPresetOneId, 4));
  l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* preset = l->Control(form, kKeysFormPresetOneId);
  ASSERT_NE(preset, nullptr);
  const QString presetHwnd = preset->Hwnd();
  const std::optional<QPoint> origin = X().Origin(preset->Xid());
  ASSERT_TRUE(origin);
  const QRect area(*origin + preset->Rect().topLeft(), preset->Rect().size());
  const QImage marked = X().Screen().copy(area);
  Term().Shot("click-3-preset-by-tab");
  X().KeyDown("space");
  std::this_thread::sleep_for(kKeysHeld);
  l = Term().Layout();
  ASSERT_TRUE(l);
  EXPECT_EQ(TextOf(*l, lots).toStdString(), "0.30") << "the preset acted while Space was still down";
  X().KeyUp("space");
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TextOf(now, lots) == "1.00"; }, 10s))
      << "Space let go on the preset left the lots at " << TextOf(*Term().Layout(), lots).toStdString();
  // Shift+Tab away: the preset's face without the keys differs from its face with them (the mark).
  X().Key("Tab", true);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return now.focus != presetHwnd; }, 10s));
  Term().Layout();
  EXPECT_NE(X().Screen().copy(area), marked) << "the preset showed no mark with the keys on it";
}

// One click into a box as a trader makes it (right of its text: the caret after the text, the
// selection gone), then a value typed at once: every key refused (more decimals than the box
// takes), the box reads as before, and Return sends nothing: the window names the box in its own
// message, the broker holds what it held. The close of 0.50 lots with "0.1" typed into its lots;
// the stops dialog with a level typed after the stop loss tick filled its box. Where the words
// give the tip, the refusal tip under the close's lots reads those words, lies inside the screen
// and its drawn words end inside it.
void TradeKeysXreal::RefusedKeysSendNothing(const RefusalWords& words) {
  const DWORD id = DWORD(SeedGoldPosition(0.50));
  Term().SetStartLanguage(words.language);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  const auto message = [&](const UiLayout& now, const QString& owner) {
    return now.Find([&](const UiWindow& w) {
      return !w.Child() && w.Visible() && w.Parent() == owner && w.Class() == "#32770" && w.Spot("message") &&
             OnScreen(w.Xid());
    });
  };
  // Right of the box's text, inside the box.
  const auto clickIntoEnd = [&](const UiWindow& box) {
    const std::optional<QPoint> centre = Term().Centre(box);
    ASSERT_TRUE(centre);
    HumanClick(*centre + QPoint(box.Rect().width() / 2 - 4, 0));
  };
  // The refusal tip reads `whole`, lies inside the screen, and draws every word of it: the words
  // counted on the picture (runs of ink, what differs from the colour of its corner, apart by a
  // space's width, line by line) are the words of the sentence, and none runs into its edge.
  const auto tipWhole = [&](const char* whole) {
    const QString expected = QString::fromUtf8(whole);
    const auto isTip = [&](const UiWindow& w) { return !w.Child() && w.Visible() && w.Text() == expected; };
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return now.Find(isTip) != nullptr; }, 10s);
    ASSERT_TRUE(l) << "no refusal tip reading \"" << whole << "\"";
    const std::optional<QRect> at = X().Geometry(l->Find(isTip)->Xid());
    ASSERT_TRUE(at);
    const QImage screen = X().Screen();
    ASSERT_TRUE(screen.rect().contains(*at)) << "the tip lies at " << at->x() << "," << at->y() << " " << at->width()
                                             << "x" << at->height() << " outside the screen";
    const QImage drawn = screen.copy(*at);
    Term().Shot("lots-0-tip");
    const QRgb ground = drawn.pixel(1, 1);
    const auto ink = [&](int x, int y) {
      const QRgb p = drawn.pixel(x, y);
      return std::abs(qGray(p) - qGray(ground)) > 60;
    };
    constexpr int kSpace = 3;  // a space between words is at least this wide; letters stand closer
    int words = 0, right = -1, bottom = -1;
    for (int y = 1; y < drawn.height() - 1;) {
      const auto rowInked = [&](int row) {
        for (int x = 1; x < drawn.width() - 1; ++x)
          if (ink(x, row)) return true;
        return false;
      };
      if (!rowInked(y)) {
        ++y;
        continue;
      }
      int end = y;
      while (end < drawn.height() - 1 && rowInked(end)) ++end;
      int gap = kSpace;
      for (int x = 1; x < drawn.width() - 1; ++x) {
        bool column = false;
        for (int r = y; r < end && !column; ++r) column = ink(x, r);
        if (!column) {
          ++gap;
          continue;
        }
        if (gap >= kSpace) ++words;
        gap = 0, right = std::max(right, x);
      }
      bottom = std::max(bottom, end - 1);
      y = end;
    }
    EXPECT_EQ(words, int(expected.split(' ', Qt::SkipEmptyParts).size())) << "the tip draws not every word of \"" << whole << "\"";
    EXPECT_LT(right, drawn.width() - 3) << "the tip's words run into its right edge";
    EXPECT_LT(bottom, drawn.height() - 2) << "the tip's words run into its bottom edge";
  };
  const auto typeRefusedThenReturn = [&](const QString& window, int boxId, const char* typed, const char* name,
                                         const char* tip) {
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l && l->Control(window, boxId));
    const QString box = l->Control(window, boxId)->Hwnd();
    const QString before = l->Control(window, boxId)->Text();
    ASSERT_NO_FATAL_FAILURE(clickIntoEnd(*l->Control(window, boxId)));
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, box); }, 20s)) << "keys on " << KeysAt();
    X().Type(typed);
    ASSERT_TRUE(WaitInputTaken());
    EXPECT_EQ(TextOf(*Term().Layout(), box).toStdString(), before.toStdString()) << "a key of \"" << typed << "\" went in";
    if (tip) {
      ASSERT_NO_FATAL_FAILURE(tipWhole(tip));
    }
    Term().Shot(std::string(name) + "-1-typed");
    const std::size_t requests = TradeRequests();
    X().Key("Return");
    l = Term().WaitFor([&](const UiLayout& now) { return message(now, window) != nullptr; }, 20s);
    ASSERT_TRUE(l) << "Return after the refused keys showed no message (keys on " << KeysAt() << ")";
    const QString told = message(*l, window)->Spot("message")->value("text").toString();
    EXPECT_TRUE(told.contains(QString::fromUtf8(name)) && told.contains(before)) << "the message says " << told.toStdString();
    Term().Shot(std::string(name) + "-2-told");
    EXPECT_EQ(TradeRequests(), requests) << "Return sent what the box read before the keys";
    X().Key("Return");
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !message(now, window) && TakesKeys(now, box); }, 20s))
        << "the keys are not back in the box named (keys on " << KeysAt() << ")";
  };

  std::optional<QString> dialog = OpenCloseByRow([&](const UiLayout& now) { return PositionRow(now); }, id, "0.50",
                                                 QString::fromUtf8(words.close));
  ASSERT_TRUE(dialog);
  ASSERT_NO_FATAL_FAILURE(typeRefusedThenReturn(*dialog, kKeysCloseLotsId, "0.1", words.lots, words.tip));
  EXPECT_DOUBLE_EQ(BrokerLots(id), 0.50) << "the close sent lots the trader did not type";
  X().Key("Escape");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = now.ByHwnd(*dialog);
    return !d || !d->Visible();
  }, 20s));

  // The stops dialog from the row's menu; the stop loss tick fills its box.
  QString stops;
  std::optional<UiLayout> l;
  ASSERT_NO_FATAL_FAILURE(OpenStopsTickingStopLoss(&stops, &l, QString::fromUtf8(words.stops)));
  ASSERT_NO_FATAL_FAILURE(typeRefusedThenReturn(stops, kKeysStopLossBoxId, "2275.00", words.stopLoss, nullptr));
  EXPECT_DOUBLE_EQ(BrokerStopLoss(id), 0) << "a stop was set that the trader did not type";
  EXPECT_DOUBLE_EQ(BrokerLots(id), 0.50);
}

TEST_P(TradeKeysXreal, OneClickIntoABoxThenRefusedKeysSendNothingAndNameTheBox) {
  RefusedKeysSendNothing(kRefusalTraditional);
}
TEST_P(TradeKeysXreal, OneClickIntoABoxThenRefusedKeysSendNothingAndNameTheBoxInEnglish) {
  RefusedKeysSendNothing(kRefusalEnglish);
}

INSTANTIATE_TEST_SUITE_P(, TradeKeysXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderOpenbox" : "Bare"; });

}  // namespace
}  // namespace xreal
