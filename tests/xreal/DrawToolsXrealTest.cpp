// The drawing tools of a chart page on a real X display: the user makes the chart active with a
// click, opens the drawing-tool palette with the title bar's button and finds it beside the
// product box; maximising the quote board hides the chart and the palette with it, and restoring
// the board shows the chart again without the palette.
#include <gtest/gtest.h>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kDrawToolsTitleTool = 26;      // the title bar's drawing-tool button
constexpr int kDrawToolsProductBoxId = 5103;  // the title bar's product box
constexpr int kDrawToolsMaximiseId = 5100; // a page window's maximise / restore button

// The K-line view's screen window (it offers the chart's spots), shown in K-line mode with its
// main pane laid out.
const UiWindow* DrawToolsChartScreen(const UiLayout& l) {
  return l.Find([](const UiWindow& w) {
    const std::optional<QJsonObject> mode = w.Spot("mode");
    return w.Visible() && mode && (*mode)["text"].toString() == "0" && w.Spot("kline-plot") && w.Spot("title-tool:26");
  });
}

QString DrawToolsSpotText(const UiWindow& w, const QString& name) {
  const std::optional<QJsonObject> spot = w.Spot(name);
  return spot ? (*spot)["text"].toString() : QString();
}

bool DrawToolsIsAncestor(const UiLayout& l, const QString& ancestor, QString hwnd) {
  for (int depth = 0; depth < 64 && !hwnd.isEmpty(); ++depth) {
    if (hwnd == ancestor) return true;
    const UiWindow* w = l.ByHwnd(hwnd);
    if (!w) return false;
    hwnd = w->Parent();
  }
  return false;
}

class DrawToolsXreal : public XrealTest {
 protected:
  // The palette: the top-level window the chart view owns.
  static const UiWindow* Palette(const UiLayout& l, const QString& viewHwnd) {
    return l.Find([&](const UiWindow& w) { return !w.Child() && w.Parent() == viewHwnd; });
  }
  // The quote board's maximise button (the one page window that holds the board).
  static const UiWindow* BoardMaximise(const UiLayout& l) {
    const UiWindow* board = l.Find([](const UiWindow& w) { return w.Class() == "MFCGridCtrl" && w.Visible(); });
    if (!board) return nullptr;
    return l.Find([&](const UiWindow& w) {
      return w.Id() == kDrawToolsMaximiseId && w.Visible() && w.Child() && DrawToolsIsAncestor(l, w.Parent(), board->Hwnd());
    });
  }
  // The screen rectangle of a child window, from X and the layout.
  std::optional<QRect> ScreenRect(const UiWindow& w) {
    std::optional<QPoint> origin = X().Origin(w.Xid());
    if (!origin) return std::nullopt;
    return w.Rect().translated(*origin);
  }
};

TEST_F(DrawToolsXreal, TheTitleBarsButtonShowsThePaletteBesideTheProductBoxAndItHidesWithThePage) {
  ASSERT_TRUE(Term().Start());
  ASSERT_TRUE(WaitForLoginWindow());
  ASSERT_NO_FATAL_FAILURE(FillLogin("80001", "demo123"));
  X().Key("Return");
  ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not open";

  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return DrawToolsChartScreen(now) != nullptr; });
  ASSERT_TRUE(l) << "the default page shows no K-line chart";
  const QString screenHwnd = DrawToolsChartScreen(*l)->Hwnd();
  const QString viewHwnd = DrawToolsChartScreen(*l)->Parent();

  // A click into the chart makes it the active page window.
  std::optional<QPoint> at = Term().SpotCentre(*DrawToolsChartScreen(*l), "kline-plot");
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* s = now.ByHwnd(screenHwnd);
    return s && DrawToolsSpotText(*s, "active") == "1";
  }, 20s);
  ASSERT_TRUE(l) << "the clicked chart did not become active";
  const UiWindow* palette = Palette(*l, viewHwnd);
  ASSERT_NE(palette, nullptr) << "the chart has no palette window";
  EXPECT_FALSE(palette->Visible());
  Term().Shot("1-chart-active");

  // The title bar's drawing-tool button.
  at = Term().SpotCentre(*l->ByHwnd(screenHwnd), QString("title-tool:%1").arg(kDrawToolsTitleTool));
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* p = Palette(now, viewHwnd);
    return p && p->Visible() && p->Xid() != 0;
  }, 20s);
  ASSERT_TRUE(l) << "the palette did not show";
  const UiWindow* product = l->Find([&](const UiWindow& w) {
    return w.Id() == kDrawToolsProductBoxId && w.Visible() && DrawToolsIsAncestor(*l, viewHwnd, w.Hwnd());
  });
  ASSERT_NE(product, nullptr);
  std::optional<QRect> box = ScreenRect(*product);
  std::optional<QPoint> placed = X().Origin(Palette(*l, viewHwnd)->Xid());
  ASSERT_TRUE(box && placed);
  // Its top-left at the product box's right edge, level with the box's top.
  EXPECT_EQ(*placed, QPoint(box->x() + box->width(), box->y()));
  Term().Layout();  // one more turn of the program's loop: the palette has painted itself
  Term().Shot("2-palette-shown");

  // The quote board maximised: the chart's page window hides, and the palette with it.
  const UiWindow* maximise = BoardMaximise(*l);
  ASSERT_NE(maximise, nullptr) << "no maximise button on the quote board";
  const QString maximiseHwnd = maximise->Hwnd();
  at = Term().Centre(*maximise);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* view = now.ByHwnd(viewHwnd);
    return view && !view->Visible();
  }, 20s);
  ASSERT_TRUE(l) << "maximising the board did not hide the chart";
  EXPECT_FALSE(Palette(*l, viewHwnd)->Visible()) << "the palette stayed on screen without its chart";
  Term().Shot("3-board-maximised");

  // Restored: the chart shows again, the palette stays hidden.
  const UiWindow* restore = l->ByHwnd(maximiseHwnd);
  ASSERT_NE(restore, nullptr);
  at = Term().Centre(*restore);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* view = now.ByHwnd(viewHwnd);
    return view && view->Visible();
  }, 20s);
  ASSERT_TRUE(l) << "restoring the board did not show the chart again";
  l = Term().Layout();
  ASSERT_TRUE(l);
  EXPECT_FALSE(Palette(*l, viewHwnd)->Visible()) << "the palette came back with the chart";
  Term().Shot("4-board-restored");
}

}  // namespace
}  // namespace xreal
