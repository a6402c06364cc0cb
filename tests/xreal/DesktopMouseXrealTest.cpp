// What the desktop does with the pointer on its own, tried on a real X display with and without a
// window manager, the pointer and the keys through the X server at a person's pace: the floating
// order panel sized by its bottom edge (and the size kept over a restart), a double click whose
// first click closes the batch close (the second press opens nothing under it), and the positions
// list's tip gone once the pointer leaves the list after the stops dialog opened from its menu.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kMousePositionsGridId = 1370;  // the order panel's positions list
constexpr int kMouseBatchCloseId = 5002;     // the positions page's batch close
constexpr int kMouseBatchProductId = 2101;   // the batch close's product list
constexpr int kMouseBatchCancelId = 1365;    // the batch close's 取消
// The desktop's double-click interval (the toolkit's own on X): a second press later than this is
// no double click whatever the program does.
constexpr auto kMouseDoubleClickInterval = 400ms;
const QString kMouseCloseModeTip = QStringLiteral("平倉確認");  // the positions list's tip

class DesktopMouseXreal : public XrealBareOrOpenboxTest {
 protected:
  // The top-level window that holds the order panel when it floats, placed on the screen.
  const UiWindow* FloatingWindow(const UiLayout& l) {
    const UiWindow* panel = OrderPanelWindow(l);
    const UiWindow* top = panel ? TopLevelOf(l, panel->Hwnd()) : nullptr;
    if (!top || !top->Visible() || !top->Xid() || top->Hwnd() == frameHwnd_ || !OnScreen(top->Xid())) return nullptr;
    return top;
  }
  // The floating window's place on the screen once the window manager has placed it.
  std::optional<QRect> WaitFloating() {
    const auto floating = [&](const UiLayout& now) { return FloatingWindow(now) != nullptr; };
    if (!Term().WaitFor(floating, 30s)) return std::nullopt;
    WaitManagerSettled();
    const std::optional<UiLayout> l = Term().WaitFor(floating, 20s);
    return l ? X().Geometry(FloatingWindow(*l)->Xid()) : std::nullopt;
  }
  // The floating window's size once it is `size` (read from X), nullopt when it did not get there.
  std::optional<QRect> WaitFloatingSize(QSize size, QRect* last) {
    std::optional<QRect> seen;
    const bool got = WaitUntil([&] {
      const std::optional<UiLayout> l = Term().Layout(5s);
      const UiWindow* top = l ? FloatingWindow(*l) : nullptr;
      seen = top ? X().Geometry(top->Xid()) : std::nullopt;
      if (seen) *last = *seen;
      return seen && seen->size() == size;
    }, testwait::Budget(20s));
    return got ? seen : std::nullopt;
  }
  // The position's row on the order panel: the centre of its first cell.
  std::optional<QPoint> PositionRow() {
    const auto cell = [](const UiWindow& w, const QJsonObject& s) {
      return w.Id() == kMousePositionsGridId && w.Xid() != 0 && s["name"].toString() == "cell:1,0" &&
             !s["text"].toString().isEmpty();
    };
    const std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, cell).has_value(); }, 30s);
    return l ? SpotPoint(*FindSpot(*l, cell)) : std::nullopt;
  }
  // Whether the K-line chart shows its cross cursor ("1"), as the chart tells it.
  static QString CrossCursor(const UiLayout& l) {
    const std::optional<FoundSpot> f = FindSpot(l, [](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "kline-cross"; });
    return f ? f->spot["text"].toString() : QString();
  }
  // The visible top-level windows a user sees as windows (tips aside).
  static std::set<QString> ShownWindows(const UiLayout& l) {
    std::set<QString> shown;
    for (const UiWindow& w : l.windows)
      if (!w.Child() && w.Visible() && w.Class() != "tooltips_class32") shown.insert(w.Hwnd());
    return shown;
  }
  static const UiWindow* BatchClose(const UiLayout& l) {
    return l.Find([&](const UiWindow& w) { return !w.Child() && w.Visible() && l.Control(w.Hwnd(), kMouseBatchProductId); });
  }
  // The positions list's tip when it shows.
  static const UiWindow* ListTip(const UiLayout& l) {
    return l.Find([](const UiWindow& w) { return !w.Child() && w.Visible() && w.Text() == kMouseCloseModeTip; });
  }
  // The user leaves the program from its menu and starts it again; the frame comes up.
  void Restart() {
    ASSERT_TRUE(ChooseMenu({QStringLiteral("系統")}, {{QStringLiteral("退出")}})) << "no exit in the System menu";
    ASSERT_TRUE(Term().Process().WaitExit(testwait::Budget(60s))) << "the program did not end";
    ASSERT_TRUE(Term().Start());
    ASSERT_TRUE(WaitForLoginWindow()) << "the login window did not show again";
    ASSERT_NO_FATAL_FAILURE(TypePassword("demo123"));
    X().Key("Return");
    ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not open again";
  }
};

// F12 floats the order panel; the hand takes its bottom edge (a pixel inside it) and drags it 100
// pixels down: the window is 100 pixels taller. Left and started again, the panel floats at that
// size.
TEST_P(DesktopMouseXreal, TheFloatingPanelsBottomEdgeSizesItAndTheSizeIsKeptOverARestart) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  X().Key("F12");
  std::optional<QRect> before = WaitFloating();
  ASSERT_TRUE(before) << "F12 did not float the order panel";
  Term().Shot("1-floating");

  const QPoint edge(before->center().x(), before->bottom() - 1);
  X().MoveTo(edge - QPoint(0, 40));
  X().MoveTo(edge);
  ASSERT_TRUE(WaitInputTaken());
  X().Press(1);
  for (int down = 10; down <= 100; down += 10) {
    std::this_thread::sleep_for(testwait::Budget(30ms));  // a hand's pace
    X().MoveTo(edge + QPoint(0, down));
  }
  X().Release(1);
  ASSERT_TRUE(WaitInputTaken());
  const QSize taller(before->width(), before->height() + 100);
  QRect last;
  std::optional<QRect> after = WaitFloatingSize(taller, &last);
  Term().Shot("2-bottom-edge-dragged");
  ASSERT_TRUE(after) << "dragged 100 pixels down from " << before->width() << "x" << before->height()
                     << ", the floating window is " << last.width() << "x" << last.height();
  EXPECT_EQ(after->topLeft(), before->topLeft()) << "the window moved instead of growing downwards";
  // The hand moves on: the window keeps its size.
  X().MoveTo(edge + QPoint(0, 160));
  ASSERT_TRUE(WaitInputTaken());
  ASSERT_TRUE(WaitFloatingSize(taller, &last)) << "the window changed to " << last.width() << "x" << last.height();

  ASSERT_NO_FATAL_FAILURE(Restart());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  if (!Term().WaitFor([&](const UiLayout& now) { return FloatingWindow(now) != nullptr; }, 10s)) X().Key("F12");
  ASSERT_TRUE(WaitFloating()) << "the order panel does not float after the restart";
  EXPECT_TRUE(WaitFloatingSize(taller, &last)) << "after the restart the floating window is " << last.width() << "x"
                                               << last.height() << ", not " << taller.width() << "x" << taller.height();
  Term().Shot("3-after-restart");
}

// The batch close opened from the positions page over the chart, whose lower pane the trader had
// clicked; a double click on its 取消 at a person's pace (the second press once the window has gone,
// within the double-click interval): the batch close is gone, no window opened under it and the
// chart under it took a press, not a double click (which turns its cross cursor on, or opens the
// settings of the indicator line under the pointer).
TEST_P(DesktopMouseXreal, ADoubleClickOnTheBatchClosesCancelClosesItAndOpensNothingUnderIt) {
  SeedGoldPosition(0.50);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  // The trader has clicked the chart's lower pane (the MACD pane, over the indicator strip): the
  // chart keeps the pane clicked last.
  const auto stripItem = [](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "strip-item:0"; };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, stripItem).has_value(); }, 30s);
  ASSERT_TRUE(l) << "no indicator strip under the chart";
  std::optional<QPoint> at = SpotPoint(*FindSpot(*l, stripItem));
  ASSERT_TRUE(at);
  HumanClick(*at - QPoint(0, 60));
  at = PositionRow();
  ASSERT_TRUE(at) << "no position row on the order panel";
  HumanClick(*at);
  l = Term().WaitFor([](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Id() == kMouseBatchCloseId && w.Visible(); }) != nullptr;
  }, 20s);
  ASSERT_TRUE(l) << "the positions page shows no batch close";
  const std::set<QString> before = ShownWindows(*l);
  at = Term().Centre(*l->Find([](const UiWindow& w) { return w.Id() == kMouseBatchCloseId && w.Visible(); }));
  ASSERT_TRUE(at);
  HumanClick(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = BatchClose(now);
    return d && d->Xid() && OnScreen(d->Xid()) && now.Control(d->Hwnd(), kMouseBatchCancelId);
  }, 20s);
  ASSERT_TRUE(l) << "the batch close did not open";
  const QString dialog = BatchClose(*l)->Hwnd();
  const QString cross = CrossCursor(*l);
  ASSERT_FALSE(cross.isEmpty()) << "the chart tells nothing of its cross cursor";
  at = Term().Centre(*l->Control(dialog, kMouseBatchCancelId));
  ASSERT_TRUE(at);
  X().MoveTo(*at + QPoint(0, 30));
  X().MoveTo(*at);
  ASSERT_TRUE(WaitInputTaken());
  Term().Shot("1-batch-close");

  const std::optional<std::chrono::milliseconds> gap = X().DoubleClickWhen(*at, [&] {
    const std::optional<UiLayout> now = Term().Layout(5s);
    const UiWindow* d = now ? now->ByHwnd(dialog) : nullptr;
    return now && (!d || !d->Visible());
  }, kMouseDoubleClickInterval);
  if (!gap) GTEST_SKIP() << "the batch close went after the double-click interval: no double click was given";
  std::cout << "the second press came " << gap->count() << " ms after the first\n";
  ASSERT_TRUE(WaitInputTaken()) << "the program did not take the second click";
  // What a window the second press opened needs to show.
  l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* d = l->ByHwnd(dialog);
  EXPECT_TRUE(!d || !d->Visible()) << "the batch close is still open";
  // A double click on the chart turns its cross cursor on or off; a plain press does not.
  EXPECT_EQ(CrossCursor(*l).toStdString(), cross.toStdString()) << "the second press was a double click on the chart";
  for (const QString& shown : ShownWindows(*l))
    EXPECT_TRUE(before.count(shown)) << "the second press opened window " << shown.toStdString() << " \""
                                     << l->ByHwnd(shown)->Text().toStdString() << "\" (" << l->ByHwnd(shown)->Class().toStdString() << ")";
  Term().Shot("2-after-the-double-click");
}

// A position's row: its menu (right button), Stop loss/take profit chosen; the stops dialog opens
// while the pointer rests on the list where the menu was. The hand then goes up onto the chart:
// the list's tip is gone within a moment and stays gone.
TEST_P(DesktopMouseXreal, TheListsTipGoesWhenThePointerLeavesForTheChartAfterTheStopsDialogOpened) {
  SeedGoldPosition(0.50);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  std::optional<QPoint> at = PositionRow();
  ASSERT_TRUE(at) << "no position row on the order panel";
  X().MoveTo(*at + QPoint(0, -20));
  X().MoveTo(*at);
  ASSERT_TRUE(WaitInputTaken());
  X().Click(*at, 3);
  ASSERT_TRUE(ChooseFromPopup([](const QString& t) { return t == QStringLiteral("止損止盈"); }))
      << "the position's menu shows no 止損止盈";
  const std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) {
    return now.Find([](const UiWindow& w) {
      return !w.Child() && w.Visible() && w.Class() == "#32770" && w.Text().contains(QStringLiteral("止損"));
    }) != nullptr;
  }, 20s);
  ASSERT_TRUE(l) << "the stops dialog did not open";
  // The pointer rests where the menu left it, on the list: the list's tip shows there (the list had
  // a move under the still pointer once the menu went, as the desktop gives one).
  const std::optional<UiLayout> resting = Term().WaitFor([](const UiLayout& now) { return ListTip(now) != nullptr; }, 10s);
  Term().Shot("1-stops-dialog");
  ASSERT_TRUE(resting) << "the list's tip did not show under the resting pointer";
  const UiWindow* grid = resting->Find([](const UiWindow& w) { return w.Id() == kMousePositionsGridId && w.Visible() && w.Xid(); });
  ASSERT_NE(grid, nullptr);
  const std::optional<QPoint> origin = X().Origin(grid->Xid());
  ASSERT_TRUE(origin);
  // The hand goes up onto the chart above the order panel (a quick move: the pointer is reported on
  // the chart, not on the way there).
  const QPoint chart = *origin + grid->Rect().topLeft() + QPoint(grid->Rect().width() / 3, -200);
  X().MoveTo(chart + QPoint(0, 40));
  X().MoveTo(chart);
  EXPECT_TRUE(Term().WaitFor([](const UiLayout& now) { return ListTip(now) == nullptr; }, 5s))
      << "the list's tip \"平倉確認\" stays with the pointer on the chart";
  std::this_thread::sleep_for(testwait::Budget(2s));
  const std::optional<UiLayout> later = Term().Layout();
  ASSERT_TRUE(later);
  EXPECT_EQ(ListTip(*later), nullptr) << "the list's tip came back with the pointer on the chart";
  Term().Shot("2-pointer-on-the-chart");
}

INSTANTIATE_TEST_SUITE_P(, DesktopMouseXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderAWindowManager" : "WithoutAWindowManager"; });

}  // namespace
}  // namespace xreal
