// The order form on a real X display under a window manager, driven with the real pointer and
// keys: a key the lots box refuses shows the tip naming what it takes and changes nothing else;
// an error box of the form is modal to it (the lots box and the confirm behind it take nothing,
// and no order leaves); a real double click on a pending order's confirm places one order, and a
// slower one whose second click lands on the result page leaves that page as it is.
#include <gtest/gtest.h>

#include <chrono>
#include <iostream>

#include "XrealKit.h"
#include "demoserver/Broker.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/wire/SessionCommands.h"

namespace xreal {
namespace {

constexpr int kOrderFormConfirmId = 1362;    // the order dialog's confirm button
constexpr int kOrderFormLotsId = 1338;       // its lots box
constexpr int kOrderFormPriceId = 1557;      // its price box (the pending price)
constexpr int kOrderFormSecondId = 1363;     // the button beside the confirm
// The program's double-click interval: a second click within it of one that sent an order places
// nothing.
constexpr auto kOrderFormDoubleClickInterval = std::chrono::milliseconds(kDefaultDoubleClickTime);

class OrderFormXreal : public XrealTest {
 protected:
  std::vector<_st_Data2_Pos> BrokerPositions() {
    return Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001); });
  }
  std::vector<VRM2_DATA_ORDER> BrokerOrders() {
    return Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().OrdersOf(80001); });
  }
  std::size_t OrderRequests() {
    return Brk().Server().WithBroker(
        [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_ORDER_ADD).size(); });
  }
  double BrokerGoldAsk() {
    return Brk().Server().WithBroker([](demo::Broker& b) {
      demo::BrokerQuote q;
      if (const VRM2_DATA_SYMBOL* gold = b.Book().FindSymbolByName(u"XAUUSD")) b.Book().Quote(*gold, &q);
      return q.ask;
    });
  }
  // The order dialog's window (the confirm button's parent) in the answer.
  const UiWindow* Dialog(const UiLayout& l) {
    const UiWindow* confirm = l.Find([](const UiWindow& w) { return w.Id() == kOrderFormConfirmId && w.Visible(); });
    return confirm ? l.ByHwnd(confirm->Parent()) : nullptr;
  }
  // Clicks into a box of the dialog and waits until it takes the keys; then empties it.
  void FocusAndEmpty(int id) {
    // The box as the program shows it once it has taken the click before (a tab's page shown).
    const auto shownBox = [&](const UiLayout& now) -> const UiWindow* {
      const UiWindow* dialog = Dialog(now);
      const UiWindow* box = dialog ? now.Control(dialog->Hwnd(), id) : nullptr;
      return box && box->Visible() && box->Enabled() ? box : nullptr;
    };
    // A tab's page moves the boxes it shares with the other page: the box is clicked where it
    // stays in two answers in a row. A loaded program can also take a click before the window
    // manager has handed the dialog the keyboard again; the user then clicks once more.
    QString hwnd;
    bool takes = false;
    for (int attempt = 0; attempt < 3 && !takes; ++attempt) {
      std::optional<QRect> last;
      std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
        const UiWindow* box = shownBox(now);
        const std::optional<QRect> rect = box ? std::optional<QRect>(box->Rect()) : std::nullopt;
        const bool steady = rect && last && *rect == *last;
        last = rect;
        return steady;
      }, 10s);
      ASSERT_TRUE(l) << "the box is not shown";
      const UiWindow* box = shownBox(*l);
      std::optional<QPoint> at = Term().Centre(*box);
      ASSERT_TRUE(at);
      hwnd = box->Hwnd();
      X().Click(*at);
      takes = Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, hwnd); }, 5s).has_value();
    }
    ASSERT_TRUE(takes) << "the box took no keys: " << [&] {
      const std::optional<UiLayout> now = Term().Layout();
      const UiWindow* b = now ? now->ByHwnd(hwnd) : nullptr;
      const UiWindow* f = now ? now->ByHwnd(now->focus) : nullptr;
      const std::string focusWindow = f ? " (" + f->Class().toStdString() + " id " + std::to_string(f->Id()) + " of " +
                                              f->Parent().toStdString() + (f->Visible() ? ", shown" : ", hidden") + ")"
                                        : std::string(" (no such window)");
      return "program focus " + (now ? now->focus.toStdString() : std::string("?")) + focusWindow + ", capture " +
             (now ? now->capture.toStdString() : std::string("?")) + ", active " + (now ? now->active.toStdString() : std::string("?")) + ", box " + hwnd.toStdString() +
             ", X keyboard in the box's window " + (b && X().KeyboardFocusRelated(b->Xid()) ? "yes" : "no");
    }();
    X().Key("End");
    for (int i = 0; i < 12; ++i) X().Key("BackSpace");
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* b = now.ByHwnd(hwnd);
      return b && b->Text().isEmpty();
    }, 10s)) << "the box did not empty";
  }
  QString BoxText(const UiLayout& l, int id) {
    const UiWindow* dialog = Dialog(l);
    const UiWindow* box = dialog ? l.Control(dialog->Hwnd(), id) : nullptr;
    return box ? box->Text() : QString("<none>");
  }
  // The shown top-level window whose text begins with `head` (the input tip).
  const UiWindow* TopWithText(const UiLayout& l, const QString& head) {
    return l.Find([&](const UiWindow& w) { return w.Visible() && !w.Child() && w.Text().startsWith(head); });
  }
  // A shown dialog window owned by the order dialog (its message box).
  const UiWindow* OwnedBox(const UiLayout& l) {
    const UiWindow* dialog = Dialog(l);
    if (!dialog) return nullptr;
    return l.Find([&](const UiWindow& w) { return w.Visible() && !w.Child() && w.Parent() == dialog->Hwnd() && w.Class() == "#32770"; });
  }
};

TEST_F(OrderFormXreal, UnderAWindowManagerTheFormRefusesKeysVisiblyItsBoxesBlockItAndADoubleClickPlacesOnce) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());

  // Gold's ask on the board opens the order dialog for a buy.
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindGoldBuyPriceCell(now).has_value(); });
  ASSERT_TRUE(l) << "no gold buy price on the quote board";
  std::optional<FoundSpot> ask = FindGoldBuyPriceCell(*l);
  std::optional<QPoint> at = SpotPoint(*ask);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = Dialog(now);
    return d && OnScreen(d->Xid());
  }, 20s);
  ASSERT_TRUE(l) << "no order dialog";
  const QString dialogHwnd = Dialog(*l)->Hwnd();
  const unsigned long dialogXid = Dialog(*l)->Xid();

  // 1. "-1" typed into the lots box: the minus is refused with the tip under the box (in the
  // program's language, traditional Chinese here), "1" stays.
  ASSERT_NO_FATAL_FAILURE(FocusAndEmpty(kOrderFormLotsId));
  X().Key("minus");
  const QString tipHead = QString::fromUtf8("只能輸入");
  l = Term().WaitFor([&](const UiLayout& now) { return TopWithText(now, tipHead) != nullptr; }, 10s);
  ASSERT_TRUE(l) << "no tip for the refused minus";
  const UiWindow* tip = TopWithText(*l, tipHead);
  EXPECT_EQ(tip->Text(), QString::fromUtf8("只能輸入 0.00 至 50.00 的數字，最多 2 位小數"));
  EXPECT_TRUE(X().Viewable(tip->Xid(), false)) << "the tip is not on the screen";
  EXPECT_EQ(BoxText(*l, kOrderFormLotsId), QString()) << "the refused minus changed the box";
  X().Key("1");
  X().Key("e");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return BoxText(now, kOrderFormLotsId) == "1"; }, 10s))
      << "the box shows " << BoxText(*Term().Layout(), kOrderFormLotsId).toStdString();
  Term().Shot("1-refused-keys");

  // 2. Lots of 0: the confirm's error box is modal to the dialog. Behind it, a click into the lots
  // box with keys and a click on the confirm change nothing; no order leaves.
  ASSERT_NO_FATAL_FAILURE(FocusAndEmpty(kOrderFormLotsId));
  X().Key("0");
  l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* confirm = l->Control(dialogHwnd, kOrderFormConfirmId);
  ASSERT_NE(confirm, nullptr);
  const std::optional<QPoint> confirmAt = Term().Centre(*confirm);
  const std::optional<QPoint> lotsAt = Term().Centre(*l->Control(dialogHwnd, kOrderFormLotsId));
  ASSERT_TRUE(confirmAt && lotsAt);
  X().Click(*confirmAt);
  l = Term().WaitFor([&](const UiLayout& now) { return OwnedBox(now) && OnScreen(OwnedBox(now)->Xid()); }, 20s);
  ASSERT_TRUE(l) << "no error box owned by the dialog";
  const QString boxHwnd = OwnedBox(*l)->Hwnd();
  const unsigned long boxXid = OwnedBox(*l)->Xid();
  EXPECT_FALSE(l->ByHwnd(dialogHwnd)->Enabled()) << "the dialog takes input behind its box";
  EXPECT_EQ(X().TransientFor(boxXid), dialogXid) << "the box does not belong to the dialog";
  EXPECT_TRUE(X().StackedAbove(boxXid, dialogXid)) << "the box lies below the dialog";
  EXPECT_TRUE(WaitUntil([&] { return X().KeyboardFocusRelated(boxXid); }, 20s)) << "the box has not the keyboard";
  Term().Shot("2-error-box");
  X().Click(*lotsAt);
  X().Type("5");
  X().Click(*confirmAt);
  ASSERT_TRUE(WaitInputTaken()) << "the program did not take the clicks and the key";
  l = Term().Layout();
  ASSERT_TRUE(l);
  EXPECT_EQ(BoxText(*l, kOrderFormLotsId), "0") << "the lots box took keys behind the box";
  EXPECT_TRUE(BrokerPositions().empty()) << "an order left while the box was up";
  EXPECT_EQ(OrderRequests(), 0u);
  std::size_t boxes = 0;
  for (const UiWindow& w : l->windows) boxes += w.Visible() && !w.Child() && w.Class() == "#32770" && w.Parent() == dialogHwnd;
  EXPECT_EQ(boxes, 1u) << "a second box stacked up";
  // The clicks behind it neither buried the box nor took its keyboard; Return answers it and the
  // dialog has the keyboard again. The window manager gives the clicked dialog the activation and
  // the program hands it back to the box: on a loaded machine that round trip is still under way
  // when the program has taken the clicks, so the box is given the time the round trip takes.
  EXPECT_TRUE(WaitUntil([&] { return X().StackedAbove(boxXid, dialogXid); }, 10s)) << "a click on the dialog buried its box";
  EXPECT_TRUE(WaitUntil([&] { return X().KeyboardFocusRelated(boxXid); }, 10s))
      << "a click on the dialog took the box's keyboard";
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* b = now.ByHwnd(boxHwnd);
    const UiWindow* d = now.ByHwnd(dialogHwnd);
    return (!b || !b->Visible()) && d && d->Enabled() && X().KeyboardFocusRelated(dialogXid);
  }, 20s)) << "Return did not answer the box, or the dialog stayed disabled or without the keyboard";

  // 3. The pending tab; a buy limit four dollars below the ask (further than the demo walk moves
  // gold while the scenario runs: a limit a dollar below was filled now and then, and its position
  // was taken for a second market order); a real double click on the confirm.
  std::optional<QPoint> origin = X().Origin(dialogXid);
  ASSERT_TRUE(origin);
  X().Click(*origin + QPoint(130, 15));
  ASSERT_NO_FATAL_FAILURE(FocusAndEmpty(kOrderFormPriceId));
  const double price = BrokerGoldAsk() - 4.00;
  const std::string typed = QString::number(price, 'f', 2).toStdString();
  for (char c : typed) X().Key(c == '.' ? "period" : std::string(1, c).c_str());
  ASSERT_NO_FATAL_FAILURE(FocusAndEmpty(kOrderFormLotsId));
  X().Type("1");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return BoxText(now, kOrderFormPriceId) == QString::fromStdString(typed); }, 10s));
  // A quick double click on the confirm, as a hand gives it: the first click sends; the second
  // reaches the program while the order waits for its send.
  const QString formLabel = l->Control(dialogHwnd, kOrderFormConfirmId)->Text();
  X().DoubleClick(*confirmAt);
  ASSERT_TRUE(WaitInputTaken()) << "the program did not take the double click";
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return !BrokerOrders().empty(); }, 30s)) << "no order at the broker";
  // The result page, once the answer is in: its first button sits where the confirm was.
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* button = now.Control(dialogHwnd, kOrderFormConfirmId);
    return button && button->Visible() && button->Text() != formLabel;
  }, 30s);
  EXPECT_TRUE(l) << "the double click left the form on the screen, not the order's result";
  // The program took the double click before its answer came: the page it shows now is the one
  // the double click leaves. It still shows in the next answer (a second send would have put the
  // progress in its place) and one order left.
  l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* button = l->Control(dialogHwnd, kOrderFormConfirmId);
  EXPECT_TRUE(button && button->Visible() && button->Text() != formLabel) << "the result page did not stay";
  EXPECT_EQ(BrokerOrders().size(), 1u) << "the double click placed more than one order";
  EXPECT_EQ(OrderRequests(), 1u);
  Term().Shot("3-double-click");

  // 4. A slower double click on a market order's confirm: its second click comes once the result
  // page shows, within the double-click interval, and lands on the page's first button, which would
  // bring the form back for a second order. The page stays and no second order leaves. (Within the
  // toolkit's own pairing interval the button gets the second press as a double click, which it
  // leaves alone; after it, as a click, which the form's guard leaves alone.)
  const UiWindow* second = l->Control(dialogHwnd, kOrderFormSecondId);
  ASSERT_TRUE(second && second->Visible());
  at = Term().Centre(*second);
  ASSERT_TRUE(at);
  X().Click(*at);  // the result page's second button puts the dialog away
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = now.ByHwnd(dialogHwnd);
    return !d || !d->Visible();
  }, 20s)) << "the result page's second button left the dialog up";
  l = Term().WaitFor([&](const UiLayout& now) { return FindGoldBuyPriceCell(now).has_value(); });
  ASSERT_TRUE(l);
  at = SpotPoint(*FindGoldBuyPriceCell(*l));
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = now.ByHwnd(dialogHwnd);
    return d && d->Visible() && OnScreen(d->Xid());
  }, 20s)) << "the order dialog did not open again";
  ASSERT_NO_FATAL_FAILURE(FocusAndEmpty(kOrderFormLotsId));
  X().Type("1");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return BoxText(now, kOrderFormLotsId) == "1"; }, 10s));
  l = Term().Layout();
  ASSERT_TRUE(l);
  const QString marketLabel = l->Control(dialogHwnd, kOrderFormConfirmId)->Text();
  const auto resultShown = [&](const UiLayout& now) {
    const UiWindow* b = now.Control(dialogHwnd, kOrderFormConfirmId);
    return b && b->Visible() && b->Text() != marketLabel;
  };
  // The program measures the interval as it handles the clicks, each some time after it was sent:
  // both were handled between the first click's sending and the moment the program has taken all
  // input. Only when that span lies within the interval did the program surely get a double click.
  const auto firstSent = std::chrono::steady_clock::now();
  const std::optional<std::chrono::milliseconds> gap = X().DoubleClickWhen(*confirmAt, [&] {
    const std::optional<UiLayout> now = Term().Layout(5s);
    return now && resultShown(*now);
  }, kOrderFormDoubleClickInterval);
  std::optional<std::chrono::milliseconds> handledWithin;
  if (gap) {
    ASSERT_TRUE(WaitInputTaken()) << "the program did not take the second click";
    handledWithin = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - firstSent);
  }
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return !BrokerPositions().empty(); }, 30s)) << "no position at the broker";
  if (gap) {
    std::cout << "the second click came " << gap->count() << " ms after the first; the program took both within "
              << handledWithin->count() << " ms\n";
    l = Term().Layout();
    ASSERT_TRUE(l);
    if (*handledWithin < kOrderFormDoubleClickInterval) {
      // The result page showed before the second click was sent.
      EXPECT_TRUE(resultShown(*l)) << "the second click brought the form back";
    } else {
      std::cout << "the program may have taken the second click after its double-click interval: whether the result "
                   "page stays is not judged\n";
    }
    EXPECT_EQ(BrokerPositions().size(), 1u) << "the slow double click placed more than one order";
    EXPECT_EQ(OrderRequests(), 2u) << "the pending order's and the market order's requests only";
    Term().Shot("4-slow-double-click");
  } else {
    std::cout << "the result page came after the double-click interval: the second click was not sent\n";
  }
}

}  // namespace
}  // namespace xreal
