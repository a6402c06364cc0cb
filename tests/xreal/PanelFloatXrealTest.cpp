// The order panel floated and docked again and again on a real X display under a window manager,
// floated by F12 and by the docked panel's △, docked by the floating window's ▽, keys and clicks
// through the X server: the floating window comes back at the same size every time, never below
// the smallest a trader can drag it to, and every label and figure of the account line lies on the
// screen, inside the panel and inside the floating window.
#include <gtest/gtest.h>

#include <string>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kFloatPlacementId = 20002;  // the docked panel's △ and the floating window's ▽
constexpr int kFloatMinWidth = 1130;      // the floating window's smallest size a trader can drag it to
constexpr int kFloatMinHeight = 320;
constexpr int kFloatAccountRows = 8;

// Where the panel is and what a trader sees of the account line there.
struct FloatSeen {
  bool floating = false;
  QSize window;        // the top-level window that holds the panel
  QString cut;         // the first label or figure not wholly on the screen, empty when none
};

class PanelFloatXreal : public XrealTest {
 protected:
  std::optional<FloatSeen> Seen(const UiLayout& l) {
    const UiWindow* panel = OrderPanelWindow(l);
    const UiWindow* top = panel ? TopLevelOf(l, panel->Hwnd()) : nullptr;
    if (!panel || !top || !top->Visible() || top->Xid() == 0) return std::nullopt;
    const std::optional<QRect> geometry = X().Geometry(top->Xid());
    const std::optional<QPoint> origin = X().Origin(top->Xid());
    if (!geometry || !origin) return std::nullopt;
    FloatSeen seen;
    seen.floating = top->Hwnd() != frameHwnd_;
    seen.window = geometry->size();
    const QRect inTop(QPoint(0, 0), geometry->size());
    const QRect screen(0, 0, X().Width(), X().Height());
    for (int n = 0; n < kFloatAccountRows && seen.cut.isEmpty(); ++n) {
      for (const char* kind : {"account-label:", "account-value:"}) {
        const std::optional<QJsonObject> spot = panel->Spot(QString(kind) + QString::number(n));
        if (!spot) return std::nullopt;
        const QJsonObject r = (*spot)["rect"].toObject();
        const QRect row(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt());
        const QRect inWindow = row.translated(panel->Rect().topLeft());
        if (row.isEmpty() || !QRect(QPoint(0, 0), panel->Rect().size()).contains(row) || !inTop.contains(inWindow) ||
            !screen.contains(inWindow.translated(*origin))) {
          seen.cut = QString(kind) + QString::number(n) + " \"" + (*spot)["text"].toString() + "\"";
          break;
        }
      }
    }
    return seen;
  }

  // Waits until the panel is floating (or docked) and what it shows has settled on the screen.
  std::optional<FloatSeen> WaitPlaced(bool floating, std::string* last) {
    std::optional<FloatSeen> seen;
    const auto placed = [&](const UiLayout& now) {
      seen = Seen(now);
      if (!seen) return false;
      *last = std::string(seen->floating ? "floating " : "docked ") + std::to_string(seen->window.width()) + "x" +
              std::to_string(seen->window.height()) + (seen->cut.isEmpty() ? "" : ", cut: " + seen->cut.toStdString());
      return seen->floating == floating && OnScreen(TopLevelOf(now, OrderPanelWindow(now)->Hwnd())->Xid());
    };
    if (!Term().WaitFor(placed, 30s)) return std::nullopt;
    // Once the window manager has placed it, the size it keeps (the program's next answer on a
    // loaded machine may come late: it is waited for, not taken as a failure).
    WaitManagerSettled();
    return Term().WaitFor(placed, 20s) ? seen : std::nullopt;
  }

  // Clicks the placement button on the screen: the docked panel's △ in the main window, or the
  // floating window's ▽.
  void ClickPlacement(bool floating) {
    const auto find = [&](const UiLayout& now) {
      return now.Find([&](const UiWindow& w) {
        const UiWindow* top = w.Id() == kFloatPlacementId && w.Visible() && w.Child() ? TopLevelOf(now, w.Hwnd()) : nullptr;
        return top && (top->Hwnd() != frameHwnd_) == floating;
      });
    };
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return find(now) != nullptr; }, 20s);
    ASSERT_TRUE(l) << "no placement button on the screen";
    const UiWindow* button = find(*l);
    const std::optional<QPoint> at = Term().Centre(*button);
    ASSERT_TRUE(at);
    // The hand comes to the button from below it, as it does from wherever it was.
    X().MoveTo(*at + QPoint(0, 60));
    X().MoveTo(*at + QPoint(0, 20));
    X().MoveTo(*at);
    X().Click(*at);
  }

  // Ten rounds of floating by `act` and docking by the floating window's ▽: the floating window's
  // size of the first round comes back at every one, at least the smallest size, the account line
  // whole in it. (The hot keys are the main window's: F12 floats the docked panel.)
  void TenRounds(const std::function<void()>& act, const char* by) {
    std::optional<QSize> first;
    for (int round = 1; round <= 10; ++round) {
      SCOPED_TRACE(std::string(by) + ", round " + std::to_string(round));
      std::string last;
      act();
      std::optional<FloatSeen> seen = WaitPlaced(true, &last);
      ASSERT_TRUE(seen) << "the panel did not float; seen: " << last;
      if (round == 1 || round == 10) Term().Shot(std::string("float-") + by + "-" + std::to_string(round));
      if (!first) first = seen->window;
      EXPECT_EQ(seen->window, *first) << "the floating window changed its size; seen: " << last;
      EXPECT_GE(seen->window.width(), kFloatMinWidth) << last;
      EXPECT_GE(seen->window.height(), kFloatMinHeight) << last;
      EXPECT_TRUE(seen->cut.isEmpty()) << "the account line is cut: " << last;
      ASSERT_NO_FATAL_FAILURE(ClickPlacement(true));
      ASSERT_TRUE(WaitPlaced(false, &last)) << "the panel did not dock; seen: " << last;
      // The hand leaves the button for the page before the next round.
      X().MoveTo(QPoint(X().Width() / 4, X().Height() / 4));
    }
  }
};

TEST_F(PanelFloatXreal, TenFloatsByF12AndByTheTitleButtonsKeepTheWindowsSizeAndTheAccountLineWhole) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  std::string last;
  ASSERT_TRUE(WaitPlaced(false, &last)) << "the order panel is not docked at the start; seen: " << last;
  Term().Shot("docked");

  TenRounds([this] { X().Key("F12"); }, "F12");
  TenRounds([this] { ClickPlacement(false); }, "button");
}

}  // namespace
}  // namespace xreal
