// The program's standard message boxes on a real X display, with and without a window manager:
// the one-click order refused because positions and pending orders together reach 100, a dialog's
// refused field (the custom period's count) and the updater's failure. Each box lies above the
// window it belongs to and holds the keyboard; that window takes no input while the box shows (a
// click on it neither acts nor buries the box); Return answers the box and gives the keyboard back.
#include <gtest/gtest.h>

#include <algorithm>

#include "XrealKit.h"
#include "demoserver/Broker.h"

namespace xreal {
namespace {

constexpr int kBoxesBoardGridId = 12348;    // the quote board's grid
constexpr int kBoxesGold = 0x313031;        // XAUUSD
constexpr int kBoxesPeriodListId = 5105;    // a chart's title bar: its period list
constexpr int kBoxesWizardEditId = 15001;   // the keyboard wizard's edit
constexpr int kBoxesCountEditId = 1000;     // the custom period's count box
constexpr int kBoxesOkId = 1;               // a dialog's OK

class BoxesXreal : public XrealBareOrOpenboxTest {
 protected:
  // The shown windows that are not the program's own windows of `l` (a standard box is the
  // toolkit's window) and were not shown in `before`.
  std::vector<unsigned long> NewWindows(const std::vector<unsigned long>& before, const UiLayout* l) {
    std::vector<unsigned long> out;
    for (unsigned long w : X().ShownTopLevels()) {
      if (std::find(before.begin(), before.end(), w) != before.end()) continue;
      if (l && l->Find([&](const UiWindow& o) { return o.Xid() == w; })) continue;
      out.push_back(w);
    }
    return out;
  }

  // Waits for the one new window (the box) to show and hold the keyboard; 0 when none did.
  unsigned long WaitForBox(const std::vector<unsigned long>& before, bool program = true) {
    unsigned long box = 0;
    const auto shown = [&] {
      std::optional<UiLayout> l = program ? Term().Layout() : std::nullopt;
      if (program && !l) return false;
      const std::vector<unsigned long> fresh = NewWindows(before, l ? &*l : nullptr);
      box = fresh.size() == 1 ? fresh.front() : 0;
      return box != 0 && OnScreen(box) && X().KeyboardFocusRelated(box);
    };
    return WaitUntil(shown, 60s) ? box : 0;
  }

  // What the X server says of `box` against the window `owner` it belongs to: a transient of the
  // window the user sees (`transientFor`), stacked above `owner`, holding the keyboard.
  ::testing::AssertionResult AboveWithKeys(unsigned long box, unsigned long owner, unsigned long transientFor) {
    if (!OnScreen(box)) return ::testing::AssertionFailure() << "the box is not on the screen";
    if (transientFor && X().TransientFor(box) != transientFor)
      return ::testing::AssertionFailure() << "the box belongs to " << X().TransientFor(box) << ", not to " << transientFor;
    if (owner && !X().StackedAbove(box, owner)) return ::testing::AssertionFailure() << "the box lies below its window";
    if (!X().KeyboardFocusRelated(box))
      return ::testing::AssertionFailure() << "the box has not the keyboard (it is at " << X().KeyboardFocusWindow() << ")";
    return ::testing::AssertionSuccess();
  }

  // Return answers the box: it goes, and `owner` holds the keyboard again.
  void AnswerWithReturn(unsigned long box, unsigned long owner) {
    X().Key("Return");
    const auto gone = [&] {
      const std::vector<unsigned long> shown = X().ShownTopLevels();
      return std::find(shown.begin(), shown.end(), box) == shown.end();
    };
    ASSERT_TRUE(WaitUntil([&] { return gone() && (!owner || X().KeyboardFocusRelated(owner)); }, 30s))
        << (gone() ? "the window the box belonged to did not get the keyboard back (it is at " +
                         std::to_string(X().KeyboardFocusWindow()) + ")"
                   : std::string("Return did not answer the box"));
  }


  // Pending orders of the demo account, held by the broker before the login: with them the
  // account holds `count` positions and orders.
  void SeedOrders(int count) {
    for (int i = 0; i < count; ++i) SeedGoldLimit(1500.00 + i, 0.01);
  }

  std::size_t BrokerPositions() {
    return Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001).size(); });
  }
};

// The one-click buy of an account that holds 100 positions and orders: the refusal's box lies over
// the frame with the keyboard, a click on the buy behind it sends nothing and opens no second box,
// and Return answers it.
TEST_P(BoxesXreal, TheOneClickRefusalBoxIsOverTheFrameWithTheKeys) {
  SeedOrders(100);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());

  // Gold picked on the board: the trade panel beside the chart trades it.
  const auto goldName = [](const UiWindow& w, const QJsonObject& s) {
    return s["name"].toString().startsWith("cell:") && IsGoldName(s["text"].toString()) && w.Id() == kBoxesBoardGridId;
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, goldName).has_value(); }, 30s);
  ASSERT_TRUE(l) << "no gold row on the quote board";
  std::optional<QPoint> goldAt = SpotPoint(*FindSpot(*l, goldName));
  ASSERT_TRUE(goldAt);
  X().Click(*goldAt);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    return FindSpot(now, [](const UiWindow&, const QJsonObject& s) {
             return s["name"].toString() == "tick-product" && s["text"].toString().toInt() == kBoxesGold;
           }).has_value();
  }, 30s)) << "the trade panel did not follow the board to gold";

  // The order-mode button, past the disclaimer, to the single click.
  const auto tradeSpot = [](const QString& name) {
    return [name](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == name; };
  };
  const auto agree = [](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Child() && w.Visible() && w.Enabled() && w.Text() == QStringLiteral("同意"); });
  };
  const auto modeText = [&](const UiLayout& now) {
    std::optional<FoundSpot> mode = FindSpot(now, tradeSpot("trade-mode"));
    return mode ? mode->spot["text"].toString() : QString();
  };
  l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, tradeSpot("trade-mode")).has_value(); }, 30s);
  ASSERT_TRUE(l) << "no order-mode button on the trade panel";
  for (int step = 0; step < 3 && !modeText(*l).contains(QStringLiteral("單擊")); ++step) {
    const QString was = modeText(*l);
    std::optional<QPoint> modeAt = SpotPoint(*FindSpot(*l, tradeSpot("trade-mode")));
    ASSERT_TRUE(modeAt);
    X().MoveTo(*modeAt);
    Term().Layout();
    X().Click(*modeAt);
    l = Term().WaitFor([&](const UiLayout& now) { return agree(now) != nullptr || modeText(now) != was; }, 30s);
    ASSERT_TRUE(l) << "the order-mode button did nothing";
    if (const UiWindow* yes = agree(*l)) {
      std::optional<QPoint> yesAt = Term().Centre(*yes);
      ASSERT_TRUE(yesAt);
      X().Click(*yesAt);
      l = Term().WaitFor([&](const UiLayout& now) { return !agree(now) && modeText(now) != was; }, 30s);
      ASSERT_TRUE(l) << "the disclaimer did not lead to another order mode";
    }
  }
  ASSERT_TRUE(modeText(*l).contains(QStringLiteral("單擊"))) << "no single-click mode: " << modeText(*l).toStdString();

  const unsigned long frameXid = l->ByHwnd(frameHwnd_)->Xid();
  const std::vector<unsigned long> before = X().ShownTopLevels();
  std::optional<QPoint> buyAt = SpotPoint(*FindSpot(*l, tradeSpot("trade-buy")));
  ASSERT_TRUE(buyAt);
  X().MoveTo(*buyAt);
  Term().Layout();
  X().Click(*buyAt);
  const unsigned long box = WaitForBox(before);
  ASSERT_NE(box, 0u) << "no box with the keyboard after the one-click buy";
  EXPECT_TRUE(AboveWithKeys(box, frameXid, frameXid));
  Term().Shot(std::string("one-click-refused-") + (GetParam() ? "managed" : "bare"));

  // The buy behind the box, clicked again: nothing is sent, no second box opens, and the box stays
  // on top with the keys.
  X().Click(*buyAt);
  l = Term().Layout();
  ASSERT_TRUE(l);
  ASSERT_TRUE(WaitManagerSettled());
  l = Term().Layout();
  ASSERT_TRUE(l);
  EXPECT_EQ(NewWindows(before, &*l).size(), 1u) << "a second box opened behind the first";
  EXPECT_TRUE(AboveWithKeys(box, frameXid, frameXid)) << "after a click on the frame";
  EXPECT_EQ(BrokerPositions(), 0u) << "an order left behind the box";

  ASSERT_NO_FATAL_FAILURE(AnswerWithReturn(box, frameXid));
  EXPECT_EQ(BrokerPositions(), 0u);
}

// A count the custom period refuses: the refusal's box lies over the dialog with the keyboard, a
// click and a key into the count box behind it change nothing, and Return answers it and gives the
// dialog the keyboard back.
TEST_P(BoxesXreal, ADialogsFieldCheckBoxIsOverTheDialogWithTheKeys) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());

  // A click into the chart of the first page, then "D" and Enter: the custom period dialog.
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Id() == kBoxesPeriodListId && w.Visible(); }) != nullptr;
  });
  ASSERT_TRUE(l) << "no chart on the first page";
  const UiWindow* period = l->Find([](const UiWindow& w) { return w.Id() == kBoxesPeriodListId && w.Visible(); });
  const QString screen = period->Parent();
  std::optional<QPoint> at = Term().Centre(*period);
  ASSERT_TRUE(at);
  X().Click(*at + QPoint(0, 200));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, screen); }, 30s)) << "the chart took no keys";
  X().Type("d");
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) {
    const UiWindow* edit = now.Find([](const UiWindow& w) { return w.Id() == kBoxesWizardEditId && w.Visible(); });
    return edit && edit->Text() == "D";
  }, 30s)) << "the keyboard wizard does not show D";
  X().Key("Return");
  const auto dialogOf = [](const UiLayout& now) -> const UiWindow* {
    const UiWindow* count = now.Find([](const UiWindow& w) { return w.Id() == kBoxesCountEditId && w.Visible(); });
    return count ? now.ByHwnd(count->Parent()) : nullptr;
  };
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = dialogOf(now);
    return d && OnScreen(d->Xid()) && X().KeyboardFocusRelated(d->Xid());
  }, 30s);
  ASSERT_TRUE(l) << "no custom period dialog with the keyboard";
  const QString dialogHwnd = dialogOf(*l)->Hwnd();
  const unsigned long dialogXid = dialogOf(*l)->Xid();
  const unsigned long frameXid = l->ByHwnd(frameHwnd_)->Xid();
  const UiWindow* count = l->Control(dialogHwnd, kBoxesCountEditId);
  const QString countHwnd = count->Hwnd();
  std::optional<QPoint> countAt = Term().Centre(*count);
  ASSERT_TRUE(countAt);

  // A count of 0, and OK.
  X().Click(*countAt);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, countHwnd); }, 30s)) << "the count box took no keys";
  X().Key("End");
  for (int i = 0; i < 6; ++i) X().Key("BackSpace");
  X().Type("0");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* c = now.ByHwnd(countHwnd);
    return c && c->Text() == "0";
  }, 30s)) << "the count box does not show 0";
  l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* ok = l->Find([&](const UiWindow& w) { return w.Parent() == dialogHwnd && w.Id() == kBoxesOkId && w.Visible(); });
  ASSERT_NE(ok, nullptr) << "no OK on the dialog";
  std::optional<QPoint> okAt = Term().Centre(*ok);
  ASSERT_TRUE(okAt);
  const std::vector<unsigned long> before = X().ShownTopLevels();
  X().Click(*okAt);
  const unsigned long box = WaitForBox(before);
  ASSERT_NE(box, 0u) << "no box with the keyboard for the refused count";
  EXPECT_TRUE(AboveWithKeys(box, dialogXid, 0));
  EXPECT_TRUE(X().TransientFor(box) == dialogXid || X().TransientFor(box) == frameXid)
      << "the box belongs to no window of the program";
  Term().Shot(std::string("field-check-") + (GetParam() ? "managed" : "bare"));

  // Behind the box a click into the count box and a key change nothing, a click on OK opens no
  // second box, and the box stays on top with the keys.
  X().Click(*countAt);
  X().Type("5");
  X().Click(*okAt);
  ASSERT_TRUE(WaitManagerSettled());
  l = Term().Layout();
  ASSERT_TRUE(l);
  EXPECT_EQ(l->ByHwnd(countHwnd)->Text(), "0") << "the count box took keys behind the box";
  EXPECT_EQ(NewWindows(before, &*l).size(), 1u) << "a second box opened behind the first";
  EXPECT_TRUE(AboveWithKeys(box, dialogXid, 0)) << "after a click on the dialog";

  ASSERT_NO_FATAL_FAILURE(AnswerWithReturn(box, dialogXid));
  l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* dialog = l->ByHwnd(dialogHwnd);
  EXPECT_TRUE(dialog && dialog->Visible()) << "the refused count closed the dialog";
}

// The updater started without its arguments: its failure box is on top with the keyboard, and
// Return answers it and ends the program.
TEST_P(BoxesXreal, TheUpdatersFailureBoxIsOnTopWithTheKeys) {
  Child update;
  const std::vector<unsigned long> before = X().ShownTopLevels();
  ASSERT_TRUE(StartBuiltProgram(update, "update", {}));
  const unsigned long box = WaitForBox(before, false);
  ASSERT_NE(box, 0u) << "no box with the keyboard from the updater";
  EXPECT_TRUE(AboveWithKeys(box, 0, 0));
  const std::vector<unsigned long> shown = X().ShownTopLevels();
  EXPECT_EQ(shown.back(), box) << "the box is not the top window";
  Term().Shot(std::string("update-failure-") + (GetParam() ? "managed" : "bare"));
  ASSERT_NO_FATAL_FAILURE(AnswerWithReturn(box, 0));
  EXPECT_EQ(update.WaitExit(30s).value_or(-1), 0) << "the updater did not end once its box was answered";
}

INSTANTIATE_TEST_SUITE_P(, BoxesXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderAWindowManager" : "WithoutAWindowManager"; });

}  // namespace
}  // namespace xreal
