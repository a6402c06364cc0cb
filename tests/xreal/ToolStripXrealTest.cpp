// The chart tool strip on a real X display, with the pointer only: the pointer on the charts' bar
// brings the icons up, and the left-pane icon folds the quote board away and back (the bar, above
// the first chart, widens to the left and narrows again).
#include <gtest/gtest.h>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kToolStripXrealBarId = 99;

const UiWindow* ToolStripXrealBar(const UiLayout& l) {
  return l.Find([](const UiWindow& w) { return w.Id() == kToolStripXrealBarId && w.Visible(); });
}
const UiWindow* ToolStripXrealStrip(const UiLayout& l) {
  return l.Find([](const UiWindow& w) { return w.Visible() && w.Spot("toolstrip:101").has_value(); });
}

class ToolStripXreal : public XrealTest {};

TEST_F(ToolStripXreal, ThePointerBringsTheStripUpAndItsPaneIconFoldsTheBoard) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return ToolStripXrealBar(now) != nullptr; });
  ASSERT_TRUE(l) << "no chart bar";
  const QString barHwnd = ToolStripXrealBar(*l)->Hwnd();
  const int left = ToolStripXrealBar(*l)->Rect().left();

  // Onto the bar, then the left-pane icon: the board folds and the bar reaches further left.
  auto clickPaneIcon = [&](const std::function<bool(int)>& barLeftIs) {
    std::optional<QPoint> at = Term().Centre(*ToolStripXrealBar(*l));
    ASSERT_TRUE(at);
    X().MoveTo(*at + QPoint(0, -1));
    X().MoveTo(*at);
    l = Term().WaitFor([](const UiLayout& now) { return ToolStripXrealStrip(now) != nullptr; }, 20s);
    ASSERT_TRUE(l) << "the strip did not come up";
    at = Term().SpotCentre(*ToolStripXrealStrip(*l), "toolstrip:101");
    ASSERT_TRUE(at);
    X().MoveTo(*at);
    X().Click(*at);
    l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* bar = now.ByHwnd(barHwnd);
      return bar && barLeftIs(bar->Rect().left());
    }, 20s);
    ASSERT_TRUE(l) << "the bar's left edge did not move";
  };
  ASSERT_NO_FATAL_FAILURE(clickPaneIcon([&](int now) { return now < left - 100; }));
  Term().Shot("1-board-folded");
  ASSERT_NO_FATAL_FAILURE(clickPaneIcon([&](int now) { return now == left; }));
  Term().Shot("2-board-back");
}

}  // namespace
}  // namespace xreal
