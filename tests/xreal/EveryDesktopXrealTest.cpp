// The terminal keeps the desktop's ways under every window manager a trader uses, and on a bare X
// server: xfwm4, metacity, openbox and none, the pointer and keys through the X server. The frame
// maximised, made an icon and restored by its own boxes, after a drag by its caption and by the
// window manager (as a taskbar asks) comes back in the state it had and laid out for the size it
// has; back from the mini window no stray window stays and the frame is maximised as it was, with
// its restore size.
#include <gtest/gtest.h>

#include <string>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kDeskMinimiseId = 10001;  // the title bar's minimise box
constexpr int kDeskMaximiseId = 10002;  // its maximise (or restore) box
constexpr int kDeskCloseId = 10003;     // its close box
constexpr int kDeskMiniId = 10004;      // its box to the mini window
constexpr int kDeskMiniBackId = 6502;   // the mini window's M, back to the full window
constexpr long kDeskWmIconic = 3;       // WM_STATE's iconic state

class EveryDesktopXreal : public XrealEveryDesktopTest {
 protected:
  static const UiWindow* Shown(const UiLayout& l, int id) {
    return l.Find([id](const UiWindow& w) { return w.Id() == id && w.Visible(); });
  }
  unsigned long FrameXid() {
    const std::optional<UiLayout> l = Term().Layout();
    const UiWindow* f = l ? l->ByHwnd(frameHwnd_) : nullptr;
    return f ? f->Xid() : 0;
  }
  QRect ScreenArea() { return QRect(0, 0, X().Width(), X().Height()); }

  // The frame is an icon: the window manager says so; on a bare server it is off the screen.
  bool Iconic(unsigned long xid) { return Managed() ? X().WmState(xid) == kDeskWmIconic : !X().Viewable(xid, false); }

  // Why the frame is not laid out for the size it has: its caption boxes lie at its right edge,
  // inside it, and the title bar spans it ("" when it is).
  std::string NotWhole(const UiLayout& l) {
    const UiWindow* frame = l.ByHwnd(frameHwnd_);
    const std::optional<QRect> g = frame ? X().Geometry(frame->Xid()) : std::nullopt;
    if (!g) return "no frame on the screen";
    for (int id : {kDeskMinimiseId, kDeskMaximiseId, kDeskCloseId}) {
      const UiWindow* box = Shown(l, id);
      if (!box) return "no caption box " + std::to_string(id);
      if (TopLevelOf(l, box->Hwnd()) != frame) return "box " + std::to_string(id) + " is not the frame's";
      if (box->Rect().right() >= g->width() || box->Rect().left() < g->width() / 2)
        return "box " + std::to_string(id) + " at x " + std::to_string(box->Rect().left()) + " in a frame " +
               std::to_string(g->width()) + " wide";
    }
    if (Shown(l, kDeskCloseId)->Rect().right() < g->width() - 40)
      return "the close box ends at " + std::to_string(Shown(l, kDeskCloseId)->Rect().right()) + " in a frame " +
             std::to_string(g->width()) + " wide";
    return "";
  }

  // The frame maximised: as the title bar tells it, as the window manager keeps it, filling the screen.
  bool Zoomed(const UiLayout& l) {
    const unsigned long xid = l.ByHwnd(frameHwnd_) ? l.ByHwnd(frameHwnd_)->Xid() : 0;
    return FrameState(l) == "zoomed" && (!Managed() || X().NetMaximised(xid)) && X().Geometry(xid) == ScreenArea() &&
           NotWhole(l).empty();
  }
  // The frame normal at `size`, whole.
  bool NormalAt(const UiLayout& l, QSize size) {
    const unsigned long xid = l.ByHwnd(frameHwnd_) ? l.ByHwnd(frameHwnd_)->Xid() : 0;
    const std::optional<QRect> g = X().Geometry(xid);
    return FrameState(l) == "normal" && (!Managed() || !X().NetMaximised(xid)) && g && g->size() == size &&
           NotWhole(l).empty();
  }
  std::string Seen() {
    const std::optional<UiLayout> l = Term().Layout();
    if (!l) return "no answer";
    const unsigned long xid = FrameXid();
    const std::optional<QRect> g = X().Geometry(xid);
    std::string s = "title bar " + FrameState(*l).toStdString() + ", WM_STATE " + std::to_string(X().WmState(xid).value_or(-1)) +
                    (X().NetMaximised(xid) ? ", maximised by the manager" : "");
    if (g) s += ", " + std::to_string(g->width()) + "x" + std::to_string(g->height()) + " at " + std::to_string(g->x()) + "," + std::to_string(g->y());
    const std::string why = NotWhole(*l);
    return s + (why.empty() ? ", whole" : ", " + why);
  }

  // Between two acts of a person: the window manager has done what it was asked, the program
  // has heard it and answered, and the manager has done what the program asked in turn.
  void Settle() {
    ASSERT_TRUE(WaitManagerSettled());
    ASSERT_TRUE(Term().Layout());
    ASSERT_TRUE(WaitManagerSettled());
  }
  // One click on a caption box of the frame, where the hand rests first.
  void ClickBox(int id) {
    ASSERT_NO_FATAL_FAILURE(Settle());
    const std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return Shown(now, id) != nullptr; }, 20s);
    ASSERT_TRUE(l) << "no caption box " << id;
    const std::optional<QPoint> at = Term().Centre(*Shown(*l, id));
    ASSERT_TRUE(at);
    HumanClick(*at);
  }
  // The frame brought back from its icon as the desktop does it: the taskbar's activation under a
  // window manager; on a bare server, where nothing else could, the program started again.
  void BringBack() {
    ASSERT_NO_FATAL_FAILURE(Settle());
    if (Managed()) X().ActivateAsTaskbar(FrameXid());
    else ASSERT_TRUE(Term().StartAgain()) << "the second start did not end";
  }
  // One drag of the frame by its caption (the title bar beside its boxes) by `by`, in small steps.
  void DragCaption(QPoint by) {
    const std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* logo = l->Find([](const UiWindow& w) { return w.Visible() && w.Spot("toplogo-frame").has_value(); });
    ASSERT_NE(logo, nullptr);
    const std::optional<QPoint> origin = X().Origin(logo->Xid());
    ASSERT_TRUE(origin);
    // The first point of the title bar that no box and no picture covers (the window's rectangles
    // are in the top-level window's points, a picture's in its window's).
    const QRect bar = logo->Rect();
    QRect ad;
    if (const std::optional<QJsonObject> spot = logo->Spot("toplogo-ad")) {
      const QJsonObject r = (*spot)["rect"].toObject();
      ad = QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt()).translated(bar.topLeft());
    }
    std::optional<QPoint> grip;
    for (int x = bar.left() + 4; x < bar.right() && !grip; x += 6) {
      const QPoint p(x, bar.center().y());
      bool covered = ad.contains(p);
      for (const UiWindow& w : l->windows)
        covered = covered || (w.Visible() && w.Child() && w.Parent() == logo->Hwnd() && w.Rect().contains(p));
      if (!covered) grip = p;
    }
    ASSERT_TRUE(grip) << "no bare stretch of the title bar";
    const QPoint from = *origin + *grip;  // the rectangles are the top-level window's
    X().MoveTo(from);
    ASSERT_TRUE(WaitInputTaken());
    X().Press(1);
    Term().Layout();
    for (int step = 1; step <= 5; ++step) {
      X().MoveTo(from + by * step / 5);
      Term().Layout();
    }
    X().Release(1);
    ASSERT_TRUE(WaitInputTaken());
  }
};

// The frame's own boxes, the window manager and the mini window, one after the other:
//  - maximised at the login, its minimise box makes it an icon (an icon it stays); brought back it
//    is maximised and whole;
//  - restored by its box to its restore size, dragged once by its caption, maximised by its box,
//    made an icon by its minimise box and brought back: maximised and whole, and its restore box
//    gives the restore size again;
//  - the window manager maximises it, makes it an icon, brings it back and takes the maximised
//    state away (as a taskbar asks): the frame follows each time, whole;
//  - maximised again, its mini box shows the mini window and the mini window's M brings the frame
//    back maximised, the mini window gone from the screen; its restore box gives the restore size.
TEST_P(EveryDesktopXreal, TheFrameKeepsItsStateAndItsLayoutThroughItsBoxesTheManagerAndTheMiniWindow) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Zoomed(now); }, 30s)) << "the frame did not open maximised: " << Seen();
  const unsigned long xid = FrameXid();
  Term().Shot("1-maximised");

  // The maximised frame's own minimise box.
  ASSERT_NO_FATAL_FAILURE(ClickBox(kDeskMinimiseId));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return FrameState(now) == "iconic" && Iconic(xid); }, 20s))
      << "the minimise box of the maximised frame did not make it an icon: " << Seen();
  ASSERT_TRUE(WaitManagerSettled());
  EXPECT_FALSE(WaitUntil([&] { return !Iconic(xid); }, 2s)) << "the icon came back by itself: " << Seen();
  const QImage asIcon = X().Screen();
  ASSERT_NO_FATAL_FAILURE(BringBack());
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Zoomed(now); }, 30s)) << "back from the icon: " << Seen();
  EXPECT_TRUE(WaitDrawn(ScreenArea(), asIcon, 0.5)) << "the frame came back undrawn";
  Term().Shot("2-back-from-the-icon");

  // Restored, dragged by the caption, maximised, an icon, back.
  ASSERT_NO_FATAL_FAILURE(ClickBox(kDeskMaximiseId));
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const std::optional<QRect> g = X().Geometry(xid);
    return FrameState(now) == "normal" && g && g->width() < X().Width() && NotWhole(now).empty();
  }, 20s);
  ASSERT_TRUE(l) << "the restore box did not restore the frame: " << Seen();
  const QRect restored = *X().Geometry(xid);
  ASSERT_NO_FATAL_FAILURE(DragCaption(QPoint(40, 30)));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    return X().Geometry(xid) == restored.translated(40, 30) && NormalAt(now, restored.size());
  }, 20s)) << "the drag by the caption: " << Seen();
  Term().Shot("3-dragged");
  ASSERT_NO_FATAL_FAILURE(ClickBox(kDeskMaximiseId));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Zoomed(now); }, 20s)) << "maximised after the drag: " << Seen();
  ASSERT_NO_FATAL_FAILURE(ClickBox(kDeskMinimiseId));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return FrameState(now) == "iconic" && Iconic(xid); }, 20s))
      << "the minimise box after the drag: " << Seen();
  ASSERT_TRUE(WaitManagerSettled());
  ASSERT_NO_FATAL_FAILURE(BringBack());
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Zoomed(now); }, 30s)) << "back from the icon after the drag: " << Seen();
  Term().Shot("4-back-after-the-drag");
  ASSERT_NO_FATAL_FAILURE(ClickBox(kDeskMaximiseId));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return NormalAt(now, restored.size()); }, 20s))
      << "the restore box after the drag: " << Seen();

  if (Managed()) {
    // The window manager's own ways, as a taskbar asks for them.
    ASSERT_NO_FATAL_FAILURE(Settle());
    X().MaximiseAsTaskbar(xid, true);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Zoomed(now); }, 20s)) << "maximised by the manager: " << Seen();
    ASSERT_NO_FATAL_FAILURE(Settle());
    X().IconifyAsTaskbar(xid);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return FrameState(now) == "iconic" && Iconic(xid); }, 20s))
        << "made an icon by the manager: " << Seen();
    ASSERT_NO_FATAL_FAILURE(Settle());
    X().ActivateAsTaskbar(xid);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Zoomed(now); }, 20s)) << "brought back by the manager: " << Seen();
    ASSERT_NO_FATAL_FAILURE(Settle());
    X().MaximiseAsTaskbar(xid, false);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return NormalAt(now, restored.size()); }, 20s))
        << "the maximised state taken away by the manager: " << Seen();
    Term().Shot("5-by-the-manager");
  }

  // The mini window and back.
  ASSERT_NO_FATAL_FAILURE(ClickBox(kDeskMaximiseId));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Zoomed(now); }, 20s)) << "maximised before the mini window: " << Seen();
  ASSERT_NO_FATAL_FAILURE(ClickBox(kDeskMiniId));
  QString mini;
  unsigned long miniXid = 0;
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* back = Shown(now, kDeskMiniBackId);
    const UiWindow* top = back ? TopLevelOf(now, back->Hwnd()) : nullptr;
    const UiWindow* frame = now.ByHwnd(frameHwnd_);
    if (!top || !OnScreen(top->Xid()) || !frame || frame->Visible()) return false;
    mini = top->Hwnd(), miniXid = top->Xid();
    return true;
  }, 30s);
  ASSERT_TRUE(l) << "the mini box did not show the mini window in the frame's place";
  Term().Shot("6-mini-window");
  ASSERT_NO_FATAL_FAILURE(ClickBox(kDeskMiniBackId));
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* m = now.ByHwnd(mini);
    return Zoomed(now) && m && !m->Visible() && !X().Viewable(miniXid, false);
  }, 30s);
  ASSERT_TRUE(WaitManagerSettled());
  EXPECT_FALSE(X().Viewable(miniXid, false)) << "the mini window stays on the screen, WM_STATE " << X().WmState(miniXid).value_or(-1);
  ASSERT_TRUE(l) << "back from the mini window: " << Seen();
  Term().Shot("7-back-from-the-mini-window");
  ASSERT_NO_FATAL_FAILURE(ClickBox(kDeskMaximiseId));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return NormalAt(now, restored.size()); }, 20s))
      << "the restore box after the mini window: " << Seen();
  EXPECT_FALSE(X().Viewable(miniXid, false)) << "the mini window came back on the screen";
  Term().Shot("8-restored");
}

INSTANTIATE_TEST_SUITE_P(, EveryDesktopXreal,
                         ::testing::Values(Desktop::kBareX, Desktop::kOpenbox, Desktop::kXfwm4, Desktop::kMetacity),
                         DesktopParamName);

}  // namespace
}  // namespace xreal
