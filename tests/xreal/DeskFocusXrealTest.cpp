// The keyboard and the activation where a desktop looks after them, on a real X display with and
// without a window manager, pointer and keys through the X server: a dialog opens with its first
// box's text chosen, so a name typed at once replaces it; one click on the frame's minimise makes
// it an icon until it is restored, and it comes back whole; the floating order panel docked gives
// the keys back to the chart, or to the positions list when it had them, never to a box the user
// never clicked; one click into a box of an order form that is not the active window gives that
// box the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "XrealKit.h"
#include "platform/storvik/BlobDatabase.h"

namespace xreal {
namespace {

constexpr int kDeskMinimizeId = 10001;       // the title bar's minimise button
constexpr int kDeskPageNameEditId = 997;     // the page dialog's name box
constexpr int kDeskPositionsGridId = 1370;   // the order panel's positions list
constexpr int kDeskDockButtonId = 20002;     // the floating order panel's ▽
constexpr int kDeskCloseButtonId = 20003;    // and its ×
constexpr int kDeskZoneBoxId = 3103;         // the status bar's time zone
constexpr int kDeskLotsBoxId = 6510;         // the tick panel's lots box
constexpr int kDeskPointsBoxId = 6511;       // its points box
constexpr int kDeskWizardEditId = 15001;     // the keyboard wizard's edit
constexpr int kDeskProductListId = 5103;     // a chart's title bar: its product (child of the chart's screen)
constexpr int kDeskFormPriceId = 1557;       // the order form's price box
constexpr int kDeskFormLotsId = 1338;        // its lots box
constexpr long kDeskWmIconic = 3;            // WM_STATE's iconic state

class DeskFocusXreal : public XrealBareOrOpenboxTest {
 protected:
  static const UiWindow* Shown(const UiLayout& l, int id) {
    return l.Find([id](const UiWindow& w) { return w.Id() == id && w.Visible(); });
  }
  static QString TextOf(const UiLayout& l, int id) {
    const UiWindow* w = Shown(l, id);
    return w ? w->Text() : QString("<none>");
  }
  // The chart's screen on the default page (it takes the keys of the chart).
  static QString ChartScreen(const UiLayout& l) {
    const UiWindow* product = Shown(l, kDeskProductListId);
    return product ? product->Parent() : QString();
  }
  static bool WizardShown(const UiLayout& l) {
    const UiWindow* edit = l.Find([](const UiWindow& w) { return w.Id() == kDeskWizardEditId; });
    const UiWindow* body = edit ? l.ByHwnd(edit->Parent()) : nullptr;
    const UiWindow* popup = body ? l.ByHwnd(body->Parent()) : nullptr;
    return popup && popup->Visible();
  }
  // The box itself or its edit part: whichever has the keys.
  bool BoxTakesKeys(const UiLayout& now, const QString& box) {
    if (TakesKeys(now, box)) return true;
    const UiWindow* f = now.ByHwnd(now.focus);
    return f && f->Parent() == box && TakesKeys(now, f->Hwnd());
  }
  // Its edit part, where a click places the caret (the box itself when it has none).
  static const UiWindow* EditPart(const UiLayout& l, const UiWindow& box) {
    const UiWindow* edit = l.Find([&](const UiWindow& w) { return w.Parent() == box.Hwnd() && w.Class() == "Edit" && w.Visible(); });
    return edit ? edit : &box;
  }
  // A button of the floating order panel's title once the window is on the screen with the keys.
  const UiWindow* FloatingTitleButton(const UiLayout& now, int id) {
    return now.Find([&](const UiWindow& w) {
      const UiWindow* top = w.Id() == id && w.Visible() && w.Child() ? TopLevelOf(now, w.Hwnd()) : nullptr;
      return top && top->Hwnd() != frameHwnd_ && top->Visible() && OnScreen(top->Xid()) && now.active == top->Hwnd();
    });
  }
  // One click into the chart's screen, in its upper left quarter (clear of a form in the middle of
  // the screen); it takes the keys.
  void ClickIntoChart(const QString& screen) {
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* s = l->ByHwnd(screen);
    ASSERT_NE(s, nullptr);
    std::optional<QPoint> origin = X().Origin(s->Xid());
    ASSERT_TRUE(origin);
    const QPoint at = *origin + s->Rect().topLeft() + QPoint(s->Rect().width() / 6, s->Rect().height() / 4);
    X().MoveTo(at);
    X().Click(at);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, screen); }, 20s)) << "a click into the chart did not give it the keys";
  }
  // The names of the pages in the user's store.
  std::vector<std::u16string> StoredPages() {
    BlobDatabase db;
    std::vector<std::u16string> names;
    if (!db.OpenWritable(Term().Home() + "/UserData/80001/storvik.db")) return names;
    LayoutInfoList list;
    db.LoadList(1, list);
    for (const _LayoutInfo& page : list) names.push_back(page.name.Str());
    return names;
  }
};

// Charts > Save page: the name box holds the page's name with all of it chosen; "Desk8" typed at
// once (a slip taken back with BackSpace) and Return save the page as "Desk8".
TEST_P(DeskFocusXreal, SavePageTakesTheNameTypedAtOnce) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(ChooseMenu({QString::fromUtf8("圖表")}, {{QString::fromUtf8("保存頁面")}})) << "no Save page in the Charts menu";
  const auto nameBox = [](const UiLayout& now) -> const UiWindow* {
    const UiWindow* box = Shown(now, kDeskPageNameEditId);
    const UiWindow* dialog = box ? now.ByHwnd(box->Parent()) : nullptr;
    return dialog && !dialog->Child() && dialog->Visible() && dialog->Class() == "#32770" ? box : nullptr;
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = nameBox(now);
    return box && !box->Text().isEmpty() && TakesKeys(now, box->Hwnd());
  }, 30s);
  ASSERT_TRUE(l) << "the page dialog did not open with the keys in its name box";
  const QString box = nameBox(*l)->Hwnd();
  Term().Shot("save-1-opened");
  X().Type("Desk8x");
  X().Key("BackSpace");
  l = Term().WaitFor([&](const UiLayout& now) { return now.ByHwnd(box) && now.ByHwnd(box)->Text() == "Desk8"; }, 10s);
  Term().Shot("save-2-typed");
  ASSERT_TRUE(l) << "the name box reads " << (Term().Layout() && Term().Layout()->ByHwnd(box) ? Term().Layout()->ByHwnd(box)->Text().toStdString() : "?");
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !nameBox(now); }, 20s)) << "Return left the dialog open";
  const std::vector<std::u16string> pages = StoredPages();
  std::string listed;
  for (const std::u16string& p : pages) listed += " [" + CString(p).ToUtf8() + "]";
  EXPECT_NE(std::find(pages.begin(), pages.end(), u"Desk8"), pages.end()) << "the stored pages:" << listed;
}

// The order panel floating beside the frame, one click on the title bar's minimise: the frame is an
// icon (the window manager says so; on a bare display it is off the screen), the floating panel goes
// with it, and the frame stays an icon; started again, the program brings both back whole.
TEST_P(DeskFocusXreal, OneClickOnMinimiseLeavesTheFrameAnIconUntilRestored) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  X().Key("F12");
  std::optional<UiLayout> floating = Term().WaitFor([&](const UiLayout& n) { return FloatingTitleButton(n, kDeskDockButtonId) != nullptr; }, 30s);
  ASSERT_TRUE(floating) << "F12 did not float the order panel";
  const QString panel = TopLevelOf(*floating, FloatingTitleButton(*floating, kDeskDockButtonId)->Hwnd())->Hwnd();
  // Whether the floating panel's window is on the screen (its X window as the program names it now).
  const auto panelShown = [&] {
    const std::optional<UiLayout> now = Term().Layout();
    const UiWindow* w = now ? now->ByHwnd(panel) : nullptr;
    return w && w->Visible() && X().Viewable(w->Xid(), false);
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FrameState(now) == "zoomed" && Shown(now, kDeskMinimizeId); }, 30s);
  ASSERT_TRUE(l) << "the frame did not open maximised";
  const unsigned long frameXid = l->ByHwnd(frameHwnd_)->Xid();
  const std::optional<QRect> whole = X().Geometry(frameXid);
  ASSERT_TRUE(whole);
  const auto iconic = [&] {
    return GetParam() ? X().WmState(frameXid) == kDeskWmIconic : !X().Viewable(frameXid, false);
  };
  std::optional<QPoint> at = Term().Centre(*Shown(*l, kDeskMinimizeId));
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return FrameState(now) == "iconic" && iconic(); }, 20s))
      << "one click on minimise did not make the frame an icon (WM_STATE " << X().WmState(frameXid).value_or(-1) << ")";
  EXPECT_TRUE(WaitUntil([&] { return !panelShown(); }, 10s)) << "the floating panel stayed on the screen";
  // Once what the click asked of the window manager is dealt with, still an icon a while later.
  ASSERT_TRUE(WaitManagerSettled());
  EXPECT_FALSE(WaitUntil([&] { return !iconic(); }, 3s)) << "the frame came back by itself (WM_STATE "
                                                           << X().WmState(frameXid).value_or(-1) << ")";
  l = Term().Layout();
  ASSERT_TRUE(l);
  const QImage asIcon = X().Screen();
  Term().Shot("minimise-1-icon");
  EXPECT_EQ(FrameState(*l), "iconic");

  ASSERT_TRUE(Term().StartAgain()) << "the second start did not end";
  l = Term().WaitFor([&](const UiLayout& now) {
    return FrameState(now) == "zoomed" && !iconic() && X().Viewable(frameXid, false) && X().Geometry(frameXid) == whole;
  }, 30s);
  ASSERT_TRUE(l) << "the frame did not come back maximised (" << FrameState(*Term().Layout()).toStdString() << ")";
  EXPECT_TRUE(WaitDrawn(*whole, asIcon, 0.5)) << "the frame came back undrawn";
  EXPECT_TRUE(WaitUntil(panelShown, 20s)) << "the floating panel did not come back with the frame";
  Term().Shot("minimise-2-restored");
}

// The chart has the keys; F12 floats the order panel, which takes them; one click on its ▽ docks it
// and the keys are back on the chart: "6" opens the keyboard wizard over it, Down and Escape go to the
// wizard, and the time zone and the tick panel's boxes keep what they showed. A positions row
// clicked before F12: after ▽ the keys are on the positions list again. After the floating panel is
// closed with its ×: no box the user never clicked takes the keys.
TEST_P(DeskFocusXreal, DockingOrClosingTheFloatingPanelGivesNoBoxTheKeys) {
  SeedGoldPosition(0.10);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) {
    return !ChartScreen(now).isEmpty() && Shown(now, kDeskZoneBoxId) && Shown(now, kDeskLotsBoxId) && Shown(now, kDeskPointsBoxId);
  }, 60s);
  ASSERT_TRUE(l) << "no chart, time zone or tick panel boxes";
  const QString screen = ChartScreen(*l);
  const std::vector<std::pair<int, QString>> boxes = {{kDeskZoneBoxId, TextOf(*l, kDeskZoneBoxId)},
                                                      {kDeskLotsBoxId, TextOf(*l, kDeskLotsBoxId)},
                                                      {kDeskPointsBoxId, TextOf(*l, kDeskPointsBoxId)}};
  // What the boxes show now that they did not, and which of them has the keys.
  const auto boxesTouched = [&](const UiLayout& now) {
    std::string touched;
    for (const auto& [id, text] : boxes) {
      if (TextOf(now, id) != text) touched += " box " + std::to_string(id) + " reads " + TextOf(now, id).toStdString();
      const UiWindow* box = Shown(now, id);
      const UiWindow* f = now.ByHwnd(now.focus);
      if (box && f && (f->Hwnd() == box->Hwnd() || f->Parent() == box->Hwnd())) touched += " box " + std::to_string(id) + " has the keys";
    }
    return touched;
  };
  const auto floatByF12 = [&](const char* step) {
    X().Key("F12");
    std::optional<UiLayout> now = Term().WaitFor([&](const UiLayout& n) { return FloatingTitleButton(n, kDeskDockButtonId) != nullptr; }, 30s);
    ASSERT_TRUE(now) << step << ": F12 did not float the order panel with the keys";
    WaitManagerSettled();
  };
  // One click on a button of the floating window's title; the panel is docked or closed.
  const auto clickTitleButton = [&](int id, const char* step) {
    std::optional<UiLayout> now = Term().WaitFor([&](const UiLayout& n) { return FloatingTitleButton(n, id) != nullptr; }, 20s);
    ASSERT_TRUE(now) << step << ": no button " << id << " on the floating window";
    std::optional<QPoint> at = Term().Centre(*FloatingTitleButton(*now, id));
    ASSERT_TRUE(at);
    HumanClick(*at);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& n) {
      const UiWindow* panel = OrderPanelWindow(n);
      const UiWindow* top = panel ? TopLevelOf(n, panel->Hwnd()) : nullptr;
      return !FloatingTitleButton(n, id) && (!top || top->Hwnd() == frameHwnd_);
    }, 30s)) << step << ": the floating window stayed";
    ASSERT_TRUE(WaitInputTaken());
    WaitManagerSettled();
  };
  // "6", Down and Escape: the wizard takes them when the keys are on the chart or the frame; no box
  // changes or takes the keys.
  const auto typeSixDownEscape = [&](const std::string& step) {
    X().Type("6");
    X().Key("Down");
    X().Key("Escape");
    ASSERT_TRUE(WaitInputTaken());
    std::optional<UiLayout> now = Term().WaitFor([](const UiLayout& n) { return !WizardShown(n); }, 10s);
    ASSERT_TRUE(now) << step << ": Escape left the wizard open";
    Term().Shot("dock-" + step);
    EXPECT_EQ(boxesTouched(*now), "") << step << ": a box took keys meant for the page";
  };

  // The keys on the chart, the panel floated and docked again.
  ASSERT_NO_FATAL_FAILURE(ClickIntoChart(screen));
  ASSERT_NO_FATAL_FAILURE(floatByF12("from the chart"));
  Term().Shot("dock-1-floating");
  ASSERT_NO_FATAL_FAILURE(clickTitleButton(kDeskDockButtonId, "from the chart"));
  // The keys back on `hwnd` after a dock; else what has them is told.
  const auto keysBackOn = [&](const QString& hwnd, const char* what) {
    if (Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, hwnd); }, 20s)) return;
    const std::optional<UiLayout> now = Term().Layout();
    const UiWindow* f = now ? now->ByHwnd(now->focus) : nullptr;
    ADD_FAILURE() << "the keys are not back on " << what << " after the dock but on "
                  << (f ? f->Class().toStdString() + " id " + std::to_string(f->Id()) : "nothing");
  };
  keysBackOn(screen, "the chart");
  X().Type("6");
  EXPECT_TRUE(Term().WaitFor([](const UiLayout& now) {
    const UiWindow* edit = now.Find([](const UiWindow& w) { return w.Id() == kDeskWizardEditId; });
    return WizardShown(now) && edit && edit->Text() == "6";
  }, 10s)) << "\"6\" did not open the keyboard wizard over the chart";
  X().Key("Down");
  X().Key("Escape");
  ASSERT_TRUE(WaitInputTaken());
  l = Term().WaitFor([](const UiLayout& now) { return !WizardShown(now); }, 10s);
  ASSERT_TRUE(l) << "Escape left the wizard open";
  Term().Shot("dock-2-chart-keys");
  EXPECT_EQ(boxesTouched(*l), "") << "a box took keys meant for the chart";

  // A positions row clicked, the panel floated and docked again.
  const auto positionCell = [](const UiWindow& w, const QJsonObject& s) {
    return w.Id() == kDeskPositionsGridId && w.Xid() != 0 && s["name"].toString() == "cell:1,0" && !s["text"].toString().isEmpty();
  };
  l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, positionCell).has_value(); }, 30s);
  ASSERT_TRUE(l) << "no position row on the order panel";
  const QString grid = FindSpot(*l, positionCell)->window->Hwnd();
  std::optional<QPoint> at = SpotPoint(*FindSpot(*l, positionCell));
  ASSERT_TRUE(at);
  HumanClick(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, grid); }, 20s)) << "the positions list did not take the keys";
  ASSERT_NO_FATAL_FAILURE(floatByF12("from the positions"));
  ASSERT_NO_FATAL_FAILURE(clickTitleButton(kDeskDockButtonId, "from the positions"));
  // The positions list that had the keys has them again, docked.
  keysBackOn(grid, "the positions list");
  ASSERT_NO_FATAL_FAILURE(typeSixDownEscape("3-docked-from-the-positions"));

  // Floated again and closed with its ×.
  ASSERT_NO_FATAL_FAILURE(floatByF12("closed"));
  ASSERT_NO_FATAL_FAILURE(clickTitleButton(kDeskCloseButtonId, "closed"));
  ASSERT_NO_FATAL_FAILURE(typeSixDownEscape("4-closed"));
}

// F4 opens the order form; its pending tab, a price typed. One click on the chart, then one click at
// the left end of the form's lots box: the box takes the keys (End, BackSpace and the lots typed
// land there) and the price stays as typed.
TEST_P(DeskFocusXreal, OneClickIntoTheLotsBoxOfAnInactiveFormTakesTheLots) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return !ChartScreen(now).isEmpty(); }, 60s);
  ASSERT_TRUE(l) << "no chart on the default page";
  const QString screen = ChartScreen(*l);
  ASSERT_NO_FATAL_FAILURE(ClickIntoChart(screen));
  X().Key("F4");
  const auto form = [](const UiLayout& now) -> const UiWindow* {
    const UiWindow* price = Shown(now, kDeskFormPriceId);
    const UiWindow* f = price ? now.ByHwnd(price->Parent()) : nullptr;
    return f && f->Visible() && !f->Child() ? f : nullptr;
  };
  l = Term().WaitFor([&](const UiLayout& now) { return form(now) && now.active == form(now)->Hwnd() && OnScreen(form(now)->Xid()); }, 20s);
  ASSERT_TRUE(l) << "F4 opened no order form";
  const QString formHwnd = form(*l)->Hwnd();
  std::optional<QPoint> origin = X().Origin(form(*l)->Xid());
  ASSERT_TRUE(origin);
  X().Click(*origin + QPoint(130, 15));  // the pending tab
  ASSERT_TRUE(WaitInputTaken());

  // The price typed into its box.
  const auto clickInto = [&](int id, bool leftEnd) {
    std::optional<UiLayout> now = Term().WaitFor([&](const UiLayout& n) { return Shown(n, id) && Shown(n, id)->Enabled(); }, 20s);
    ASSERT_TRUE(now) << "no box " << id;
    const UiWindow* edit = EditPart(*now, *Shown(*now, id));
    std::optional<QPoint> o = X().Origin(edit->Xid());
    ASSERT_TRUE(o);
    const QPoint point = *o + (leftEnd ? QPoint(edit->Rect().left() + 3, edit->Rect().center().y()) : edit->Rect().center());
    X().MoveTo(point);
    X().Click(point);
    const QString box = Shown(*now, id)->Hwnd();
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& n) { return BoxTakesKeys(n, box); }, 10s))
        << "one click did not give box " << id << " the keys (focus " << Term().Layout()->focus.toStdString() << ")";
  };
  ASSERT_NO_FATAL_FAILURE(clickInto(kDeskFormPriceId, false));
  X().Key("End");
  for (int i = 0; i < 10; ++i) X().Key("BackSpace");
  X().Type("1.26");
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return TextOf(now, kDeskFormPriceId) == "1.26"; }, 10s))
      << "the price box reads " << TextOf(*Term().Layout(), kDeskFormPriceId).toStdString();

  // The chart takes the keys; the form is no longer the active window.
  ASSERT_NO_FATAL_FAILURE(ClickIntoChart(screen));
  l = Term().WaitFor([&](const UiLayout& now) { return now.active != formHwnd && form(now); }, 10s);
  ASSERT_TRUE(l) << "the form stayed the active window";
  Term().Shot("form-1-chart-clicked");

  ASSERT_NO_FATAL_FAILURE(clickInto(kDeskFormLotsId, true));
  X().Key("End");
  for (int i = 0; i < 4; ++i) X().Key("BackSpace");
  X().Type("0.3");
  l = Term().WaitFor([](const UiLayout& now) { return TextOf(now, kDeskFormLotsId) == "0.3"; }, 10s);
  Term().Shot("form-2-lots-typed");
  ASSERT_TRUE(l) << "the lots box reads " << TextOf(*Term().Layout(), kDeskFormLotsId).toStdString();
  EXPECT_EQ(TextOf(*l, kDeskFormPriceId).toStdString(), "1.26") << "the price box took keys meant for the lots";
  EXPECT_EQ(l->active, formHwnd) << "the form is not the active window";
}

// By the keys alone: Shift+F10 on the chart opens the chart's own menu and Escape closes it;
// Alt+C opens 圖表 and Right walks the menu bar to the next entry's menu; 圖表 > 報價卡片 shows the
// quote cards, and Escape then brings the chart back with the keys on it.
TEST_P(DeskFocusXreal, TheMenuKeysOpenTheChartsMenuWalkTheMenuBarAndEscapeLeavesTheCards) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return !ChartScreen(now).isEmpty(); }, 60s);
  ASSERT_TRUE(l) << "no chart";
  const QString screen = ChartScreen(*l);
  ASSERT_NO_FATAL_FAILURE(ClickIntoChart(screen));
  // The texts of the pop-ups open now.
  const auto popupTexts = [](const UiLayout& now) {
    std::vector<QString> texts;
    for (const QJsonValue& p : now.popups)
      for (const QJsonValue& v : p.toObject()["items"].toArray()) texts.push_back(v.toObject()["text"].toString().remove('&'));
    return texts;
  };
  const auto holds = [](const std::vector<QString>& texts, const QString& part) {
    return std::any_of(texts.begin(), texts.end(), [&](const QString& t) { return t.contains(part); });
  };

  X().Chord("Shift_L", "F10");
  l = Term().WaitFor([&](const UiLayout& now) { return holds(popupTexts(now), QStringLiteral("聯動")); }, 20s);
  ASSERT_TRUE(l) << "Shift+F10 on the chart opened no chart menu";
  Term().Shot("menus-1-chart-menu");
  X().Key("Escape");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return now.popups.isEmpty(); }, 10s)) << "Escape left the chart's menu open";

  X().Chord("Alt_L", "c");
  l = Term().WaitFor([&](const UiLayout& now) { return holds(popupTexts(now), QStringLiteral("報價卡片")); }, 20s);
  ASSERT_TRUE(l) << "Alt+C opened no 圖表 menu";
  const std::vector<QString> charts = popupTexts(*l);
  X().Key("Right");
  l = Term().WaitFor([&](const UiLayout& now) {
    const std::vector<QString> texts = popupTexts(now);
    return !texts.empty() && !holds(texts, QStringLiteral("報價卡片"));
  }, 20s);
  ASSERT_TRUE(l) << "Right in the 圖表 menu did not open the next menu of the bar";
  Term().Shot("menus-2-right");
  X().Key("Escape");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return now.popups.isEmpty(); }, 10s));

  ASSERT_TRUE(ChooseMenu({QString::fromUtf8("圖表")}, {{QString::fromUtf8("報價卡片")}})) << "no quote cards in the Charts menu";
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return ChartScreen(now).isEmpty(); }, 20s)) << "the cards did not take the chart's place";
  ASSERT_TRUE(WaitInputTaken());
  Term().Shot("menus-3-cards");
  X().Key("Escape");
  l = Term().WaitFor([&](const UiLayout& now) {
    const QString back = ChartScreen(now);
    return !back.isEmpty() && TakesKeys(now, back);
  }, 20s);
  EXPECT_TRUE(l) << "Escape after the quote cards did not bring the chart back with the keys";
  Term().Shot("menus-4-chart-back");
}

INSTANTIATE_TEST_SUITE_P(, DeskFocusXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderOpenbox" : "Bare"; });

}  // namespace
}  // namespace xreal
