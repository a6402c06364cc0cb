// What the desktop does with the pointer on its own, tried on a real X display with and without a
// window manager, the pointer and the keys through the X server at a person's pace: the floating
// order panel sized by its bottom edge (and the size kept over a restart), the main frame's close
// button at its very edge taking its clicks while the edges beside it size the frame, a double
// click whose first click closes the batch close (the second press opens nothing under it), and the
// positions list's tip gone once the pointer leaves the list after the stops dialog opened from its
// menu, or for another program's window; the title bar's close button and the mini window's
// minimise button take no keys from the window that had them.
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
constexpr int kMouseMaximizeId = 10002;  // the title bar's maximise and restore button
constexpr int kMouseCloseId = 10003;     // the title bar's close button
constexpr int kMouseExitOk = 1, kMouseExitCancel = 2;  // the exit question's buttons
constexpr int kMouseMiniModeId = 10004;     // the title bar's button to the mini window
constexpr int kMouseMiniMinimizeId = 6501;  // the mini window's ▁

class DesktopMouseXreal : public XrealBareOrOpenboxTest {
 protected:
  // A shown button of a window's title bar (or another child control) by its id.
  static const UiWindow* TitleButton(const UiLayout& now, int id) {
    return now.Find([id](const UiWindow& w) { return w.Id() == id && w.Visible() && w.Child(); });
  }
  // The frame, opened maximised after the login, restored by a click on its title bar's button;
  // the frame's X window. Fails the test unless it is restored.
  void RestoreFrame(unsigned long* frameXid) {
    std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return FrameState(now) == "zoomed"; }, 30s);
    ASSERT_TRUE(l) << "the frame did not open maximised";
    *frameXid = l->ByHwnd(frameHwnd_)->Xid();
    std::optional<QPoint> at = Term().Centre(*TitleButton(*l, kMouseMaximizeId));
    ASSERT_TRUE(at);
    HumanClick(*at);
    ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return FrameState(now) == "normal"; }, 20s))
        << "the restore button did not restore the frame";
  }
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
    }, 20s);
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
  // Button `id` of the exit question when it shows: a window of its own with OK beside Cancel.
  const UiWindow* ExitQuestionButton(const UiLayout& l, int id) {
    const unsigned long frameXid = l.ByHwnd(frameHwnd_) ? l.ByHwnd(frameHwnd_)->Xid() : 0;
    return l.Find([&](const UiWindow& w) {
      return w.Id() == id && w.Visible() && w.Child() && w.Xid() != 0 && w.Xid() != frameXid &&
             l.Control(w.Parent(), kMouseExitOk) != nullptr && l.Control(w.Parent(), kMouseExitCancel) != nullptr;
    });
  }
  // The exit question the close button asked, on the screen: a click on its button `id` once the
  // window manager has placed it (a click on a box still being placed can miss it). False when no
  // question came.
  bool AnswerExitQuestion(int id, const std::string& shot) {
    const auto placed = [&](const UiLayout& now) {
      const UiWindow* b = ExitQuestionButton(now, id);
      return b && OnScreen(b->Xid());
    };
    if (!Term().WaitFor(placed, 20s) || !WaitManagerSettled()) return false;
    const std::optional<UiLayout> l = Term().WaitFor(placed, 20s);
    const std::optional<QPoint> at = l ? Term().Centre(*ExitQuestionButton(*l, id)) : std::nullopt;
    if (!at) return false;
    Term().Shot(shot);
    HumanClick(*at);
    return true;
  }
  // The main frame's place on the screen once it has stayed the same for a moment (a window
  // manager, or the program, may still be placing it).
  std::optional<QRect> SettledFrame(unsigned long frameXid) {
    WaitManagerSettled();
    std::optional<QRect> seen = X().Geometry(frameXid);
    for (int still = 0; still < 3;) {
      Term().Layout();
      const std::optional<QRect> now = X().Geometry(frameXid);
      still = now == seen ? still + 1 : 0;
      seen = now;
    }
    return seen;
  }
  // The hand takes the left button down at `from` and moves it by `by` in steps at a hand's pace,
  // then lets go where it ends (over the program); the program has taken it all when this returns.
  void Drag(QPoint from, QPoint by) {
    X().MoveTo(from - by / 4);
    X().MoveTo(from);
    ASSERT_TRUE(WaitInputTaken());
    X().Press(1);
    for (int step = 1; step <= 8; ++step) {
      std::this_thread::sleep_for(30ms);  // a hand's pace, not a budget
      X().MoveTo(from + by * step / 8);
    }
    X().Release(1);
    // A drag outwards lets go beyond the window's old edge: the window grows under the pointer once
    // the program took the release, and only then does the pointer's next press reach it.
    ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return (now.buttons & 0x1) == 0; }, 10s));
    ASSERT_TRUE(WaitInputTaken());
  }
  // The user leaves the program from its menu and starts it again; the frame comes up.
  void Restart() {
    ASSERT_TRUE(ChooseMenu({QStringLiteral("系統")}, {{QStringLiteral("退出")}})) << "no exit in the System menu";
    ASSERT_TRUE(Term().Process().WaitExit(60s)) << "the program did not end";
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
    std::this_thread::sleep_for(30ms);  // a hand's pace, not a budget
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

// The main frame, restored from maximised: its close button ends a pixel short of the frame's right
// edge and stands at its top, where the frame's sizing border lies (four pixels inside the frame,
// which draws its own title bar). The hand presses the close button's top and pulls down: the frame
// keeps its size, and nothing closes (the button was let go elsewhere). A click on the close button
// a pixel inside the right edge asks whether to leave; Cancel keeps the frame as it was. The right
// edge beside the pages, the bottom edge and the top edge over the logo still size the frame. At
// last a click on the close button a pixel inside the right edge again and OK: the program ends.
TEST_P(DesktopMouseXreal, TheCloseButtonAtTheFramesEdgeTakesItsClicksAndTheEdgesBesideItSizeTheFrame) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  unsigned long frameXid = 0;
  ASSERT_NO_FATAL_FAILURE(RestoreFrame(&frameXid));
  std::optional<QRect> frame = SettledFrame(frameXid);
  ASSERT_TRUE(frame);
  ASSERT_LT(frame->width(), X().Width()) << "the restored frame is as wide as the screen";
  // Where the close button stands on the screen.
  std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  const auto closeRect = [&](const UiLayout& now) {
    const std::optional<QPoint> origin = X().Origin(frameXid);
    return origin && TitleButton(now, kMouseCloseId) ? TitleButton(now, kMouseCloseId)->Rect().translated(*origin) : QRect();
  };
  QRect close = closeRect(*l);
  const QPoint insideRight(frame->right() - 1, close.center().y());
  const QPoint onTop(close.center().x(), frame->top());
  ASSERT_TRUE(close.contains(insideRight) && close.contains(onTop))
      << "the close button (" << close.x() << "," << close.y() << " " << close.width() << "x" << close.height()
      << ") is not at the top right edge of the frame (" << frame->x() << "," << frame->y() << " " << frame->width()
      << "x" << frame->height() << ")";
  Term().Shot("1-restored");

  // The close button's top pressed and pulled down, let go below the button.
  ASSERT_NO_FATAL_FAILURE(Drag(onTop, QPoint(0, 40)));
  const std::optional<QRect> afterPull = SettledFrame(frameXid);
  EXPECT_EQ(afterPull, frame) << "pulling at the close button's top moved the frame's edge to " << afterPull->x()
                              << "," << afterPull->y() << " " << afterPull->width() << "x" << afterPull->height();
  l = Term().Layout();
  ASSERT_TRUE(l);
  EXPECT_EQ(ExitQuestionButton(*l, kMouseExitCancel), nullptr) << "a press let go off the close button closed the frame";
  Term().Shot("2-close-button-top-pulled");

  // A click a pixel inside the right edge: the question, and Cancel keeps the frame.
  HumanClick(insideRight);
  ASSERT_TRUE(AnswerExitQuestion(kMouseExitCancel, "3-exit-question"))
      << "a click on the close button a pixel inside the frame's right edge asked nothing";
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* f = now.ByHwnd(frameHwnd_);
    return ExitQuestionButton(now, kMouseExitCancel) == nullptr && f && f->Visible();
  }, 20s);
  ASSERT_TRUE(l) << "Cancel did not put the question away and leave the frame shown";
  EXPECT_TRUE(Term().Process().Running()) << "the program ended on Cancel";
  EXPECT_EQ(SettledFrame(frameXid), frame) << "the frame moved after Cancel";

  // The edges beside the button still size the frame (it opens at its smallest size): the right
  // edge beside the pages 60 pixels out, the bottom edge 80 down, then the top edge over the logo
  // 40 down.
  struct EdgeDrag {
    const char* name;
    QPoint (*at)(const QRect& frame);
    QPoint by;
    QMargins grown;  // how the frame's place changes
  };
  const EdgeDrag drags[] = {
      {"right-edge", [](const QRect& f) { return QPoint(f.right() - 1, f.center().y()); }, {60, 0}, {0, 0, 60, 0}},
      {"bottom-edge", [](const QRect& f) { return QPoint(f.center().x(), f.bottom() - 1); }, {0, 80}, {0, 0, 0, 80}},
      {"top-edge", [](const QRect& f) { return QPoint(f.left() + 100, f.top()); }, {0, 40}, {0, -40, 0, 0}},
  };
  std::optional<QRect> sized = frame;
  for (const EdgeDrag& drag : drags) {
    SCOPED_TRACE(drag.name);
    const QRect before = *sized;
    ASSERT_NO_FATAL_FAILURE(Drag(drag.at(before), drag.by));
    sized = SettledFrame(frameXid);
    ASSERT_TRUE(sized);
    EXPECT_EQ(*sized, before.marginsAdded(drag.grown))
        << "dragged by " << drag.by.x() << "," << drag.by.y() << ": the frame is at " << sized->x() << "," << sized->y()
        << " " << sized->width() << "x" << sized->height();
    Term().Shot(std::string("4-") + drag.name + "-dragged");
  }
  const std::optional<QRect> lowered = sized;

  // The close button a pixel inside the right edge where it is now, and OK: the program ends.
  l = Term().Layout();
  ASSERT_TRUE(l && lowered);
  close = closeRect(*l);
  const QPoint insideRightNow(lowered->right() - 1, close.center().y());
  ASSERT_TRUE(close.contains(insideRightNow)) << "the close button left the frame's right edge";
  HumanClick(insideRightNow);
  ASSERT_TRUE(AnswerExitQuestion(kMouseExitOk, "5-exit-question-again")) << "the second click on the close button asked nothing";
  EXPECT_TRUE(Term().Process().WaitExit(60s).has_value()) << "the program still runs after OK";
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

// The pointer rests on a position's row and the list's tip shows; another program's window opens
// over part of the list beside the pointer, and the hand moves onto it: the program hears of no
// move there, only that the pointer left its window. The tip is gone within a moment and stays
// gone; the hand comes back onto the list and the tip shows again.
TEST_P(DesktopMouseXreal, TheListsTipGoesWhenThePointerGoesOntoAnotherProgramsWindow) {
  SeedGoldPosition(0.50);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  const std::optional<QPoint> row = PositionRow();
  ASSERT_TRUE(row) << "no position row on the order panel";
  X().MoveTo(*row + QPoint(0, -20));
  X().MoveTo(*row);
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return ListTip(now) != nullptr; }, 10s))
      << "the list's tip did not show under the resting pointer";
  const QRect other(*row + QPoint(60, -40), QSize(240, 120));
  const unsigned long otherXid = X().ShowOtherProgramWindow(other);
  ASSERT_NE(otherXid, 0u) << "the other program's window did not show";
  Term().Shot("1-other-program-window");
  X().MoveTo(other.center());
  EXPECT_TRUE(Term().WaitFor([](const UiLayout& now) { return ListTip(now) == nullptr; }, 5s))
      << "the list's tip \"平倉確認\" stays with the pointer on another program's window";
  std::this_thread::sleep_for(testwait::Budget(2s));
  std::optional<UiLayout> later = Term().Layout();
  ASSERT_TRUE(later);
  EXPECT_EQ(ListTip(*later), nullptr) << "the list's tip came back with the pointer on another program's window";
  Term().Shot("2-pointer-on-the-other-window");
  X().MoveTo(*row);
  EXPECT_TRUE(Term().WaitFor([](const UiLayout& now) { return ListTip(now) != nullptr; }, 10s))
      << "back on the list, its tip did not show again";
  Term().Shot("3-back-on-the-list");
  X().DestroyWindow(otherXid);
}

// The frame restored, the quote board given the keys by a click on gold's name; one click on the
// title bar's ×: the exit question, which Escape cancels. The keys are back on the board, not on
// the ×: Space asks nothing. Under a window manager the mini window's ▁ clicked makes it an icon;
// back by Alt+Tab, Space does not make it an icon again.
TEST_P(DesktopMouseXreal, ACaptionButtonTakesNoKeysSoSpaceAfterItAsksNothing) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  unsigned long frameXid = 0;
  ASSERT_NO_FATAL_FAILURE(RestoreFrame(&frameXid));
  SettledFrame(frameXid);

  // The board takes the keys by a click on gold's name.
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return FindGoldBuyPriceCell(now).has_value(); }, 30s);
  ASSERT_TRUE(l) << "no gold on the quote board";
  const std::optional<FoundSpot> price = FindGoldBuyPriceCell(*l);
  const QString board = price->window->Hwnd();
  const std::optional<FoundSpot> name = FindSpot(*l, [&](const UiWindow& w, const QJsonObject& s) {
    return w.Hwnd() == board && CellOf(s) == std::make_pair(CellOf(price->spot).first, 0);
  });
  ASSERT_TRUE(name);
  std::optional<QPoint> at = SpotPoint(*name);
  ASSERT_TRUE(at);
  HumanClick(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, board); }, 20s)) << "the board took no keys";

  l = Term().Layout();
  ASSERT_TRUE(l);
  at = Term().Centre(*TitleButton(*l, kMouseCloseId));
  ASSERT_TRUE(at);
  HumanClick(*at);
  const auto asked = [&](const UiLayout& now) {
    const UiWindow* b = ExitQuestionButton(now, kMouseExitCancel);
    return b && OnScreen(b->Xid());
  };
  ASSERT_TRUE(Term().WaitFor(asked, 20s)) << "the × asked nothing";
  ASSERT_TRUE(WaitManagerSettled());
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return asked(now) && TakesKeys(now, now.focus); }, 20s))
      << "the exit question has not the keys";
  Term().Shot("caption-1-exit-question");
  X().Key("Escape");
  l = Term().WaitFor([&](const UiLayout& now) { return !ExitQuestionButton(now, kMouseExitCancel) && TakesKeys(now, board); }, 20s);
  ASSERT_TRUE(l) << "after Escape the keys are not back on the board (they are on " << [&] {
    const std::optional<UiLayout> now = Term().Layout();
    const UiWindow* f = now ? now->ByHwnd(now->focus) : nullptr;
    return f ? f->Class().toStdString() + " id " + std::to_string(f->Id()) : std::string("nothing");
  }() << ")";
  X().Key("space");
  EXPECT_FALSE(Term().WaitFor(asked, 3s)) << "Space asked to exit again";
  EXPECT_TRUE(Term().Process().Running());
  Term().Shot("caption-2-space-asked-nothing");

  if (!GetParam()) return;  // without a window manager no Alt+Tab brings an icon back
  l = Term().Layout();
  ASSERT_TRUE(l);
  at = Term().Centre(*TitleButton(*l, kMouseMiniModeId));
  ASSERT_TRUE(at);
  HumanClick(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* b = TitleButton(now, kMouseMiniMinimizeId);
    return b && b->Xid() && OnScreen(b->Xid());
  }, 30s);
  ASSERT_TRUE(l) << "the mini window did not show";
  ASSERT_TRUE(WaitManagerSettled());
  const unsigned long mini = l->ByHwnd(TitleButton(*l, kMouseMiniMinimizeId)->Parent())->Xid();
  const QString miniHwnd = TitleButton(*l, kMouseMiniMinimizeId)->Parent();
  at = Term().Centre(*TitleButton(*l, kMouseMiniMinimizeId));
  ASSERT_TRUE(at);
  HumanClick(*at);
  ASSERT_TRUE(WaitUntil([&] { return X().WmState(mini) == 3L; }, 20s)) << "▁ did not make the mini window an icon";
  Term().Shot("caption-3-mini-icon");
  // Alt held, Tab, then Alt let go once the window manager took the cycle it started.
  X().KeyDown("Alt_L");
  X().Key("Tab");
  ASSERT_TRUE(WaitManagerSettled());
  std::this_thread::sleep_for(testwait::Budget(300ms));
  X().KeyUp("Alt_L");
  ASSERT_TRUE(WaitUntil([&] { return X().WmState(mini) == 1L; }, 20s)) << "Alt+Tab did not bring the mini window back";
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* f = now.ByHwnd(now.focus);
    return f && TopLevelOf(now, f->Hwnd()) && TopLevelOf(now, f->Hwnd())->Hwnd() == miniHwnd && TakesKeys(now, now.focus);
  }, 20s)) << "the mini window back has not the keys";
  Term().Shot("caption-4-mini-back");
  X().Key("space");
  ASSERT_TRUE(WaitInputTaken());
  EXPECT_FALSE(WaitUntil([&] { return X().WmState(mini) == 3L; }, 3s)) << "Space made the mini window an icon again";
}

INSTANTIATE_TEST_SUITE_P(, DesktopMouseXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderAWindowManager" : "WithoutAWindowManager"; });

}  // namespace
}  // namespace xreal
