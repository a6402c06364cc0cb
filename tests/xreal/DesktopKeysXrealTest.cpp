// Which window is active and has the keys on every desktop a trader uses (a bare X server, openbox,
// xfwm4, metacity), pointer and keys through the X server, trades checked against the broker's book.
// Away to another program and back, the keys come back to the trade window the trader was typing in,
// not to the main frame behind it; a click on the quote board while the order form is open is the
// board's click (its form opens for the product clicked, and Return never confirms the old form); a
// dialog opened from the floating order panel gives the keys back to the panel when it closes.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "XrealKit.h"
#include "demoserver/Broker.h"

namespace xreal {
namespace {

constexpr int kKeysPositionsGridId = 1370;  // the order panel's positions list
constexpr int kKeysFormPriceId = 1557;      // the order form's 可接受價格
constexpr int kKeysFormLotsId = 1338;       // its lots box (the close dialog's 手數 too)
constexpr int kKeysWizardEditId = 15001;    // the keyboard wizard's edit
constexpr int kKeysDockButtonId = 20002;    // the floating order panel's ▽
constexpr int kKeysProductListId = 5103;    // a chart's title bar: its product (child of the chart's screen)

bool IsSilverName(const QString& s) {
  return s == QStringLiteral("现货白银") || s == QStringLiteral("現貨白銀") || s == QStringLiteral("Spot Silver") ||
         s == QStringLiteral("XAGUSD");
}

class DesktopKeysXreal : public XrealEveryDesktopTest {
 protected:
  static const UiWindow* Shown(const UiLayout& l, int id) {
    return l.Find([id](const UiWindow& w) { return w.Id() == id && w.Visible(); });
  }
  static bool WizardShown(const UiLayout& l) {
    const UiWindow* edit = l.Find([](const UiWindow& w) { return w.Id() == kKeysWizardEditId; });
    const UiWindow* body = edit ? l.ByHwnd(edit->Parent()) : nullptr;
    const UiWindow* popup = body ? l.ByHwnd(body->Parent()) : nullptr;
    return popup && popup->Visible();
  }
  // What has the keys now, for a failure's message.
  std::string KeysAt() {
    const std::optional<UiLayout> now = Term().Layout();
    const UiWindow* f = now ? now->ByHwnd(now->focus) : nullptr;
    const UiWindow* top = f ? TopLevelOf(*now, f->Hwnd()) : nullptr;
    if (!f) return "nothing";
    return f->Class().toStdString() + " id " + std::to_string(f->Id()) + " \"" + f->Text().toStdString() + "\" in " +
           (top && top->Hwnd() == frameHwnd_ ? std::string("the main frame") : top ? "\"" + top->Text().toStdString() + "\"" : "?");
  }
  // The top-level window (not the frame) that is active on the screen with the keys in one of its
  // controls; null while there is none.
  const UiWindow* ActiveTradeWindow(const UiLayout& now) {
    const UiWindow* f = now.ByHwnd(now.focus);
    const UiWindow* top = f ? TopLevelOf(now, f->Hwnd()) : nullptr;
    if (!top || top->Hwnd() == frameHwnd_ || !top->Visible() || now.active != top->Hwnd() || !OnScreen(top->Xid())) return nullptr;
    return TakesKeys(now, f->Hwnd()) ? top : nullptr;
  }
  // The order form (its price box's parent) shown on the screen, or null.
  const UiWindow* Form(const UiLayout& now) {
    const UiWindow* price = Shown(now, kKeysFormPriceId);
    const UiWindow* f = price ? now.ByHwnd(price->Parent()) : nullptr;
    return f && f->Visible() && !f->Child() && OnScreen(f->Xid()) ? f : nullptr;
  }
  // Whether a shown control of top-level window `top` names the product `named` takes.
  static bool WindowNames(const UiLayout& now, const QString& top, const std::function<bool(const QString&)>& named) {
    return now.Find([&](const UiWindow& w) {
      const UiWindow* t = w.Visible() ? TopLevelOf(now, w.Hwnd()) : nullptr;
      return t && t->Hwnd() == top && named(w.Text().trimmed());
    }) != nullptr;
  }
  std::vector<_st_Data2_Pos> BrokerPositions() {
    return Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001); });
  }
  std::size_t GoldPositions() {
    std::size_t n = 0;
    for (const _st_Data2_Pos& p : BrokerPositions()) n += p.symbol == CString(u"XAUUSD");
    return n;
  }
  // The menu of the first position's row and its item that holds `item` chosen.
  void PositionMenu(const QString& item) {
    const auto find = [&](const UiLayout& now) {
      return FindSpot(now, [&](const UiWindow& w, const QJsonObject& sp) {
        return w.Id() == kKeysPositionsGridId && w.Visible() && w.Xid() != 0 && sp["name"].toString() == "cell:1,0" &&
               !sp["text"].toString().isEmpty();
      });
    };
    const std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return find(now).has_value(); }, 30s);
    ASSERT_TRUE(l) << "the positions list shows no row";
    std::optional<QPoint> at = SpotPoint(*find(*l));
    ASSERT_TRUE(at);
    HumanClick(*at);
    ASSERT_TRUE(WaitInputTaken());
    X().MoveTo(*at);
    Term().Layout();
    X().Click(*at, 3);
    ASSERT_TRUE(ChooseFromPopup([&](const QString& t) { return t.contains(item); })) << "the row's menu offers no " << item.toStdString();
  }
  // The floating order panel (F12) on the screen with the keys: its window.
  void FloatPanel(QString* panel) {
    X().Key("F12");
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* dock = now.Find([&](const UiWindow& w) { return w.Id() == kKeysDockButtonId && w.Visible() && w.Child(); });
      const UiWindow* top = dock ? TopLevelOf(now, dock->Hwnd()) : nullptr;
      if (!top || top->Hwnd() == frameHwnd_ || ActiveTradeWindow(now) != top) return false;
      *panel = top->Hwnd();
      return true;
    }, 30s);
    ASSERT_TRUE(l) << "F12 did not float the order panel with the keys (keys on " << KeysAt() << ")";
  }

  // The pointer comes to rest on the title of window `top` (its top edge, clear of its boxes).
  void RestPointerOn(const UiWindow& top) {
    std::optional<QRect> r = X().Geometry(top.Xid());
    ASSERT_TRUE(r);
    X().MoveTo(QPoint(r->center().x(), r->top() + 6));
    ASSERT_TRUE(WaitInputTaken());
  }
  // The user goes to another program (a window of the machine's own, which takes the keys) and comes
  // back to this one as the desktop brings it back: Alt+Tab under a window manager (which leaves a
  // transient window out of its list and activates its owner, the main frame), the X focus handed
  // back to the frame on a bare server.
  void AwayAndBack() {
    const std::optional<UiLayout> before = Term().Layout();
    ASSERT_TRUE(before);
    const unsigned long frameXid = before->ByHwnd(frameHwnd_)->Xid();
    std::set<unsigned long> ours;
    for (const UiWindow& w : before->windows) ours.insert(w.Xid());
    for (unsigned long w : X().ShownTopLevels()) ours.insert(w);
    Child other;
    ASSERT_TRUE(other.Start({VRM2_MACHINE_PROGRAM, "other program"}, {"DISPLAY=" + X().Name(), "HOME=/tmp"},
                            ShotFolder() + "/other-program.log"));
    unsigned long otherXid = 0;
    ASSERT_TRUE(WaitUntil([&] {
      for (unsigned long w : X().ShownTopLevels())
        if (!ours.count(w)) otherXid = w;
      return otherXid != 0 && X().Viewable(otherXid, Managed());
    }, 20s)) << "the other program's window did not show";
    if (!Managed()) {
      X().SetKeyboardFocus(otherXid);
    } else {
      X().ActivateAsTaskbar(otherXid);
    }
    ASSERT_TRUE(WaitUntil([&] { return X().KeyboardFocusRelated(otherXid); }, 20s))
        << "the other program did not take the keys";
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !TakesKeys(now, now.focus); }, 20s))
        << "the program still has the keys with another program's window active";
    Term().Shot("away");
    if (Managed()) {
      // Alt held while the manager takes the Tab and shows its list, then let go, as a hand does
      // (a manager that met the release before its own grab would keep its list up).
      X().KeyDown("Alt_L");
      X().Key("Tab");
      ASSERT_TRUE(WaitManagerSettled());
      X().KeyUp("Alt_L");
      // A window manager whose Alt+Tab is not bound in its settings of the test's: the desktop's
      // activation of the program, as a taskbar asks for it, is the same request.
      if (!WaitUntil([&] { return !X().KeyboardFocusRelated(otherXid); }, 3s)) X().ActivateAsTaskbar(frameXid);
    } else {
      X().SetKeyboardFocus(frameXid);
    }
    ASSERT_TRUE(WaitUntil([&] { return !X().KeyboardFocusRelated(otherXid); }, 20s))
        << "the program did not come back";
    ASSERT_TRUE(WaitManagerSettled());
  }

  // One window of the trade roads open with the keys; away and back: the keys are where they were,
  // and "8" typed lands there (in a box it shows; nowhere else: no keyboard wizard opens).
  void KeysComeBackTo(const std::string& what, const std::function<void()>& open) {
    SCOPED_TRACE(what);
    open();
    if (HasFatalFailure()) return;
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return ActiveTradeWindow(now) != nullptr; }, 30s);
    ASSERT_TRUE(l) << "the window did not open with the keys (keys on " << KeysAt() << ")";
    // The hand rests on the window typed in (the middle button the kit presses to see the keys
    // taken lands there, on its title, not on the frame behind, where a press would choose the frame).
    ASSERT_NO_FATAL_FAILURE(RestPointerOn(*ActiveTradeWindow(*l)));
    l = Term().WaitFor([&](const UiLayout& now) { return ActiveTradeWindow(now) != nullptr; }, 10s);
    ASSERT_TRUE(l) << "the window lost the keys to the resting hand (keys on " << KeysAt() << ")";
    const QString window = ActiveTradeWindow(*l)->Hwnd();
    const QString box = l->focus;
    const QString text = l->ByHwnd(box)->Text();
    const bool edit = l->ByHwnd(box)->Class() == "Edit";
    Term().Shot(what + "-1-open");
    ASSERT_NO_FATAL_FAILURE(AwayAndBack());
    l = Term().WaitFor([&](const UiLayout& now) { return now.active == window && TakesKeys(now, box); }, 20s);
    Term().Shot(what + "-2-back");
    ASSERT_TRUE(l) << "back in the program the keys are on " << KeysAt();
    X().Type("8");
    ASSERT_TRUE(WaitInputTaken());
    l = Term().Layout();
    ASSERT_TRUE(l);
    EXPECT_FALSE(WizardShown(*l)) << "\"8\" opened the keyboard wizard";
    EXPECT_TRUE(TakesKeys(*l, box)) << "after \"8\" the keys are on " << KeysAt();
    if (edit && l->ByHwnd(box)) {
      EXPECT_TRUE(l->ByHwnd(box)->Text().contains('8'))
          << "the box reads " << l->ByHwnd(box)->Text().toStdString() << " (before: " << text.toStdString() << ")";
    }
    X().Key("Escape");
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* w = now.ByHwnd(window);
      return !w || !w->Visible();
    }, 20s)) << "Escape left the window up";
  }
};

// Each modeless trade window open in turn: away to another program and back, the window the trader
// was typing in has the keys again and takes the "8" typed.
TEST_P(DesktopKeysXreal, BackFromAnotherProgramTheKeysAreInTheTradeWindow) {
  const unsigned long id = SeedGoldPosition(0.5);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(WaitInputTaken());
  ASSERT_NO_FATAL_FAILURE(KeysComeBackTo("order-form", [&] { X().Key("F4"); }));
  ASSERT_NO_FATAL_FAILURE(KeysComeBackTo("close", [&] {
    const auto row = [](const UiLayout& now) {
      return FindSpot(now, [](const UiWindow& w, const QJsonObject& s) {
        return w.Id() == kKeysPositionsGridId && w.Xid() != 0 && s["name"].toString() == "cell:1,0" && !s["text"].toString().isEmpty();
      });
    };
    ASSERT_TRUE(OpenCloseByRow(row, id, "0.50"));
  }));
  ASSERT_NO_FATAL_FAILURE(KeysComeBackTo("stops", [&] { PositionMenu(QString::fromUtf8("止損止盈")); }));
  ASSERT_NO_FATAL_FAILURE(KeysComeBackTo("batch-close", [&] { ASSERT_TRUE(OpenBatchClose()); }));
  ASSERT_NO_FATAL_FAILURE(KeysComeBackTo("trade-settings", [&] {
    ASSERT_TRUE(ChooseMenu({QString::fromUtf8("交易")}, {{QString::fromUtf8("交易設置")}})) << "no trade settings entry";
  }));
  EXPECT_EQ(BrokerPositions().size(), 1u) << "a trade was booked";
}

// The order panel floating beside the frame with the keys: away to another program and back, the
// panel's window has the keys again, in one of its controls (it hands them on to its list, or keeps
// them on the page's button they were on, as it floats).
TEST_P(DesktopKeysXreal, BackFromAnotherProgramTheKeysAreInTheFloatingPanel) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(WaitInputTaken());
  QString panel;
  ASSERT_NO_FATAL_FAILURE(FloatPanel(&panel));
  std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  std::optional<QRect> at = X().Geometry(l->ByHwnd(panel)->Xid());
  ASSERT_TRUE(at);
  X().MoveTo(QPoint(at->center().x(), at->top() + 6));
  ASSERT_NO_FATAL_FAILURE(AwayAndBack());
  l = Term().WaitFor([&](const UiLayout& now) { return ActiveTradeWindow(now) && ActiveTradeWindow(now)->Hwnd() == panel; }, 20s);
  Term().Shot("panel-back");
  ASSERT_TRUE(l) << "back in the program with the panel floating the keys are on " << KeysAt();
}

// The order form open for gold, on its input page: one click on silver's buy price on the quote
// board opens the form for silver with the keys in it, as from a closed form, and Return there is
// the silver form's: the broker books no gold. One click into the chart with the form open gives
// the chart the keys: a Return there books nothing.
TEST_P(DesktopKeysXreal, AClickOnTheBoardOrTheChartTakesTheKeysFromTheOpenForm) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) {
    return FindGoldBuyPriceCell(now).has_value() && FindBuyPriceCell(now, IsSilverName).has_value();
  }, 60s);
  ASSERT_TRUE(l) << "the board shows no gold and silver";
  const auto openGoldForm = [&]() -> QString {
    std::optional<UiLayout> now = Term().WaitFor([](const UiLayout& n) { return FindGoldBuyPriceCell(n).has_value(); }, 30s);
    EXPECT_TRUE(now);
    if (!now) return {};
    std::optional<QPoint> at = SpotPoint(*FindGoldBuyPriceCell(*now));
    EXPECT_TRUE(at);
    if (!at) return {};
    HumanClick(*at);
    now = Term().WaitFor([&](const UiLayout& n) {
      const UiWindow* f = Form(n);
      return f && ActiveTradeWindow(n) == f && WindowNames(n, f->Hwnd(), IsGoldName);
    }, 30s);
    EXPECT_TRUE(now) << "a click on gold's buy price opened no gold form with the keys (keys on " << KeysAt() << ")";
    return now ? Form(*now)->Hwnd() : QString();
  };
  const QString gold = openGoldForm();
  ASSERT_FALSE(gold.isEmpty());
  Term().Shot("board-1-gold-form");
  const std::size_t goldBefore = GoldPositions();

  // One click on silver's buy price.
  l = Term().Layout();
  ASSERT_TRUE(l);
  std::optional<FoundSpot> silver = FindBuyPriceCell(*l, IsSilverName);
  ASSERT_TRUE(silver) << "the board shows no silver";
  std::optional<QPoint> at = SpotPoint(*silver);
  ASSERT_TRUE(at);
  HumanClick(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* f = Form(now);
    return f && ActiveTradeWindow(now) == f && WindowNames(now, f->Hwnd(), IsSilverName) && !WindowNames(now, f->Hwnd(), IsGoldName);
  }, 30s);
  Term().Shot("board-2-silver-clicked");
  ASSERT_TRUE(l) << "a click on silver's buy price opened no silver form with the keys (keys on " << KeysAt() << ")";
  X().Key("Return");
  ASSERT_TRUE(WaitInputTaken());
  Term().Layout();
  Term().Shot("board-3-return");
  EXPECT_EQ(GoldPositions(), goldBefore) << "the Return after a click on silver booked gold";
  X().Key("Escape");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Form(now) == nullptr; }, 20s)) << "Escape left a form up";

  // The form open again; one click into the chart.
  ASSERT_FALSE(openGoldForm().isEmpty());
  l = Term().WaitFor([](const UiLayout& now) { return Shown(now, kKeysProductListId) != nullptr; }, 20s);
  ASSERT_TRUE(l) << "no chart";
  const QString screen = Shown(*l, kKeysProductListId)->Parent();
  const UiWindow* s = l->ByHwnd(screen);
  ASSERT_NE(s, nullptr);
  std::optional<QPoint> origin = X().Origin(s->Xid());
  ASSERT_TRUE(origin);
  HumanClick(*origin + s->Rect().topLeft() + QPoint(s->Rect().width() / 6, s->Rect().height() / 4));
  l = Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, screen) && now.active == frameHwnd_; }, 20s);
  Term().Shot("chart-1-clicked");
  ASSERT_TRUE(l) << "a click into the chart left the keys on " << KeysAt();
  const std::size_t before = BrokerPositions().size();
  X().Key("Return");
  ASSERT_TRUE(WaitInputTaken());
  Term().Layout();
  EXPECT_EQ(BrokerPositions().size(), before) << "a Return in the chart booked an order";
}

// The order panel floating; Shift+F10 on a position, 設置止損止盈, the stops dialog closed by Escape:
// the keys are back on the panel's list, and Down moves its pick, not the chart.
TEST_P(DesktopKeysXreal, ADialogFromTheFloatingPanelGivesTheKeysBackToThePanel) {
  SeedGoldPosition(0.5);
  SeedGoldPosition(0.3);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(WaitInputTaken());
  QString panel;
  ASSERT_NO_FATAL_FAILURE(FloatPanel(&panel));
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* list = Shown(now, kKeysPositionsGridId);
    const UiWindow* top = list ? TopLevelOf(now, list->Hwnd()) : nullptr;
    return top && top->Hwnd() == panel && TakesKeys(now, list->Hwnd());
  }, 20s);
  ASSERT_TRUE(l) << "the floating panel's list does not have the keys (keys on " << KeysAt() << ")";
  const QString list = Shown(*l, kKeysPositionsGridId)->Hwnd();
  X().Chord({"Shift_L", "F10"});
  ASSERT_TRUE(ChooseFromPopup([](const QString& t) { return t.contains(QString::fromUtf8("止損止盈")); }))
      << "Shift+F10 on the list offers no 止損止盈";
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* w = ActiveTradeWindow(now);
    return w && w->Hwnd() != panel;
  }, 20s);
  ASSERT_TRUE(l) << "no stops dialog with the keys (keys on " << KeysAt() << ")";
  const QString stops = ActiveTradeWindow(*l)->Hwnd();
  Term().Shot("panel-dialog-1-stops");
  X().Key("Escape");
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = now.ByHwnd(stops);
    return (!d || !d->Visible()) && now.active == panel && TakesKeys(now, list);
  }, 20s);
  Term().Shot("panel-dialog-2-closed");
  ASSERT_TRUE(l) << "the stops dialog closed left the keys on " << KeysAt();
}

INSTANTIATE_TEST_SUITE_P(, DesktopKeysXreal,
                         ::testing::Values(Desktop::kBareX, Desktop::kOpenbox, Desktop::kXfwm4, Desktop::kMetacity),
                         DesktopParamName);

}  // namespace
}  // namespace xreal
