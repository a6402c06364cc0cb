// The drawing tools of a chart page on a real X display: the user widens the chart by dragging
// the bar beside it, makes it active with a click, opens the drawing-tool palette with the title
// bar's button and finds it beside the product box, below the chart's title strip; with the
// palette's text tool a click in the chart opens the text dialog with the keyboard in its edit (on
// a bare display and under a window manager), and the line typed there is stored as the pane's text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kDrawToolsTitleTool = 26;      // the title bar's drawing-tool button
constexpr int kDrawToolsProductBoxId = 5103;  // the title bar's product box
constexpr int kDrawToolsTextTool = 19;         // the palette's text tool
constexpr int kDrawToolsTextLineType = 22;     // the text among the chart's line types
constexpr int kDrawToolsTextEditId = 1000, kDrawToolsFontButtonId = 2068;  // the text dialog's

// The K-line view's screen window (it offers the chart's spots), shown in K-line mode.
const UiWindow* DrawToolsChartScreen(const UiLayout& l) {
  return l.Find([](const UiWindow& w) {
    const std::optional<QJsonObject> mode = w.Spot("mode");
    return w.Visible() && mode && (*mode)["text"].toString() == "0" && w.Spot("kline-plot");
  });
}

// What the chart windows offered, for a failure message.
std::string DrawToolsChartsSeen(const std::optional<UiLayout>& l) {
  std::string out;
  if (!l) return "no layout";
  for (const UiWindow& w : l->windows) {
    if (!w.Spot("mode")) continue;
    out += "[" + w.Class().toStdString() + (w.Visible() ? " shown:" : " hidden:");
    for (const QJsonValue& v : w.o["spots"].toArray())
      out += " " + v.toObject()["name"].toString().toStdString() + "=" + v.toObject()["text"].toString().toStdString();
    out += "] ";
  }
  return out;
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
  // Logs in, widens the default page's chart until its title bar's tools show, clicks it active
  // and opens its drawing-tool palette with the title bar's button; the chart's screen and view
  // windows and the layout with the palette shown.
  void OpenPalette(QString& screenHwnd, QString& viewHwnd, std::optional<UiLayout>& l) {
    ASSERT_TRUE(Term().Start());
    ASSERT_TRUE(WaitForLoginWindow());
    ASSERT_NO_FATAL_FAILURE(FillLogin("80001", "demo123"));
    X().Key("Return");
    ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not open";

    l = Term().WaitFor([](const UiLayout& now) { return DrawToolsChartScreen(now) != nullptr; });
    ASSERT_TRUE(l) << "the default page shows no K-line chart: " << DrawToolsChartsSeen(Term().Layout());
    screenHwnd = DrawToolsChartScreen(*l)->Hwnd();
    viewHwnd = DrawToolsChartScreen(*l)->Parent();
    // A person draws on the candles: a loaded machine can show the chart before its bars come, and a
    // tool placed on a chart without bars has nothing to stand on.
    l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* s = now.ByHwnd(screenHwnd);
      return s && DrawToolsSpotText(*s, "kline-bars").toInt() > 0;
    }, 20s);
    ASSERT_TRUE(l) << "the chart shows no bars";

    // The chart is narrow beside the board: the user drags the bar at its left edge to the left
    // (and the one at its right edge, if any, to the right) until the title bar's tools show.
    std::optional<QPoint> screenOrigin = X().Origin(DrawToolsChartScreen(*l)->Xid());
    ASSERT_TRUE(screenOrigin);
    const QRect chartOnScreen = DrawToolsChartScreen(*l)->Rect().translated(*screenOrigin);
    const UiWindow* mainView = l->Find([](const UiWindow& w) { return w.Visible() && w.Spot("separator:0"); });
    ASSERT_NE(mainView, nullptr) << "the main view offers no separators";
    std::optional<QPoint> viewOrigin = X().Origin(mainView->Xid());
    ASSERT_TRUE(viewOrigin);
    std::vector<std::pair<QRect, int>> drags;  // a bar and how far to drag it
    for (const QJsonValue& v : mainView->o["spots"].toArray()) {
      const QJsonObject r = v.toObject()["rect"].toObject();
      const QRect onScreen = QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt())
                                 .translated(*viewOrigin + mainView->Rect().topLeft());
      if (onScreen.height() <= onScreen.width()) continue;
      if (std::abs(onScreen.right() - chartOnScreen.left()) <= 8) drags.push_back({onScreen, -250});
      if (std::abs(onScreen.left() - chartOnScreen.right()) <= 8) drags.push_back({onScreen, 250});
    }
    ASSERT_FALSE(drags.empty()) << "no bar beside the chart";
    if (!DrawToolsChartScreen(*l)->Spot(QString("title-tool:%1").arg(kDrawToolsTitleTool)))
      for (const auto& [bar, by] : drags) {
        const QPoint from = bar.center();
        X().MoveTo(from);
        X().Press(1);
        for (int step = 1; step <= 5; ++step) X().MoveTo(from + QPoint(by * step / 5, 0));
        X().Release(1);
      }
    l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* s = now.ByHwnd(screenHwnd);
      return s && s->Spot(QString("title-tool:%1").arg(kDrawToolsTitleTool));
    }, 20s);
    ASSERT_TRUE(l) << "the drawing-tool button does not show on the widened chart";

    // A click into the chart makes it the active page window.
    std::optional<QPoint> at = Term().SpotCentre(*l->ByHwnd(screenHwnd), "kline-plot");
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

    // Its left edge at the product box's right edge, its top just below the chart's title strip:
    // it covers none of the strip's lists and buttons.
    const UiWindow* product = l->Find([&](const UiWindow& w) {
      return w.Id() == kDrawToolsProductBoxId && w.Visible() && DrawToolsIsAncestor(*l, viewHwnd, w.Hwnd());
    });
    ASSERT_NE(product, nullptr);
    std::optional<QRect> box = ScreenRect(*product);
    std::optional<QRect> placed = X().Geometry(Palette(*l, viewHwnd)->Xid());
    std::optional<QPoint> hostOrigin = X().Origin(l->ByHwnd(screenHwnd)->Xid());
    std::optional<QJsonObject> titleSpot = l->ByHwnd(screenHwnd)->Spot("title-strip");
    ASSERT_TRUE(box && placed && hostOrigin && titleSpot);
    const QJsonObject r = (*titleSpot)["rect"].toObject();
    const QRect title = QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt())
                            .translated(*hostOrigin + l->ByHwnd(screenHwnd)->Rect().topLeft());
    EXPECT_EQ(placed->topLeft(), QPoint(box->x() + box->width(), title.bottom() + 1));
    EXPECT_FALSE(placed->intersects(title)) << "the palette covers the title strip";
  }
  // The screen rectangle of a child window, from X and the layout.
  std::optional<QRect> ScreenRect(const UiWindow& w) {
    std::optional<QPoint> origin = X().Origin(w.Xid());
    if (!origin) return std::nullopt;
    return w.Rect().translated(*origin);
  }
};

TEST_F(DrawToolsXreal, TheTitleBarsButtonShowsThePaletteBelowTheTitleStrip) {
  QString screenHwnd, viewHwnd;
  std::optional<UiLayout> l;
  ASSERT_NO_FATAL_FAILURE(OpenPalette(screenHwnd, viewHwnd, l));
  Term().Layout();  // one more turn of the program's loop: the palette has painted itself
  Term().Shot("2-palette-shown");

  // The palette's segment button stays selected until the segment is placed in the chart.
  const QString paletteHwnd = Palette(*l, viewHwnd)->Hwnd();
  std::optional<QPoint> segment = Term().SpotCentre(*l->ByHwnd(paletteHwnd), "tool:1");
  ASSERT_TRUE(segment) << "the palette offers no segment button";
  X().MoveTo(*segment);
  X().Click(*segment);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* p = now.ByHwnd(paletteHwnd);
    return p && DrawToolsSpotText(*p, "tool:1") == "1";
  }, 20s);
  ASSERT_TRUE(l) << "the segment button is not selected after its click";
  Term().Shot("3-segment-selected");
  std::optional<QPoint> plotCentre = Term().SpotCentre(*l->ByHwnd(screenHwnd), "kline-plot");
  ASSERT_TRUE(plotCentre);
  const QPoint from = *plotCentre - QPoint(80, 40), to = *plotCentre + QPoint(80, 40);
  X().MoveTo(from);
  X().Click(from);
  for (int step = 1; step <= 4; ++step) X().MoveTo(from + (to - from) * step / 4);
  X().Click(to);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* p = now.ByHwnd(paletteHwnd);
    return p && DrawToolsSpotText(*p, "tool:1") == "0";
  }, 20s);
  ASSERT_TRUE(l) << "the palette kept the segment after the line was placed";
  Term().Shot("4-segment-placed");

  // Dragged by its top strip the palette moves with the pointer; a press on a button does not.
  std::optional<QPoint> origin = X().Origin(l->ByHwnd(paletteHwnd)->Xid());
  ASSERT_TRUE(origin);
  const QPoint strip = *origin + QPoint(200, 8);
  X().MoveTo(strip);
  X().Press(1);
  for (int step = 1; step <= 5; ++step) X().MoveTo(strip + QPoint(8 * step, 6 * step));
  X().Release(1);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* p = now.ByHwnd(paletteHwnd);
    std::optional<QPoint> at = p ? X().Origin(p->Xid()) : std::nullopt;
    return at && *at == *origin + QPoint(40, 30);
  }, 20s);
  ASSERT_TRUE(l) << "the top strip did not drag the palette";
  Term().Shot("5-palette-dragged");

  // The close button hides it.
  const UiWindow* close = l->Control(paletteHwnd, 2212);
  ASSERT_NE(close, nullptr) << "the palette has no close button";
  std::optional<QPoint> closeAt = Term().Centre(*close);
  ASSERT_TRUE(closeAt);
  X().MoveTo(*closeAt);
  X().Click(*closeAt);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* p = now.ByHwnd(paletteHwnd);
    return p && !p->Visible();
  }, 20s);
  ASSERT_TRUE(l) << "the close button did not hide the palette";
}

// On a bare X server and under a window manager.
class DrawToolsTextXreal : public DrawToolsXreal, public ::testing::WithParamInterface<bool> {};

TEST_P(DrawToolsTextXreal, TheTextToolTakesALineTypedIntoItsDialog) {
  if (GetParam() && !StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  QString screenHwnd, viewHwnd;
  std::optional<UiLayout> l;
  ASSERT_NO_FATAL_FAILURE(OpenPalette(screenHwnd, viewHwnd, l));
  const QString paletteHwnd = Palette(*l, viewHwnd)->Hwnd();

  // The palette's text tool, then a click in the chart: the text dialog opens.
  std::optional<QPoint> tool = Term().SpotCentre(*l->ByHwnd(paletteHwnd), QString("tool:%1").arg(kDrawToolsTextTool));
  ASSERT_TRUE(tool) << "the palette offers no text tool";
  X().MoveTo(*tool);
  X().Click(*tool);
  // The palette shows the tool chosen, and the chart has it (the palette's choice reaches the
  // chart by a posted command).
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* p = now.ByHwnd(paletteHwnd);
    const UiWindow* s = now.ByHwnd(screenHwnd);
    return p && s && DrawToolsSpotText(*p, QString("tool:%1").arg(kDrawToolsTextTool)) == "1" &&
           DrawToolsSpotText(*s, "draw-tool") == QString::number(kDrawToolsTextLineType);
  }, 20s);
  ASSERT_TRUE(l) << "the text tool is not selected after its click";
  std::optional<QPoint> plotCentre = Term().SpotCentre(*l->ByHwnd(screenHwnd), "kline-plot");
  ASSERT_TRUE(plotCentre);
  X().MoveTo(*plotCentre);
  X().Click(*plotCentre);
  auto textEdit = [](const UiLayout& now) -> const UiWindow* {
    const UiWindow* font = now.Find([](const UiWindow& w) { return w.Id() == kDrawToolsFontButtonId && w.Visible(); });
    return font ? now.Control(font->Parent(), kDrawToolsTextEditId) : nullptr;
  };
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* edit = textEdit(now);
    return edit && edit->Xid() != 0;
  }, 20s);
  if (!l) {
    // What the program was doing instead, for the one who reads the failure.
    Term().Shot("text-no-dialog");
    const std::optional<UiLayout> now = Term().Layout();
    const UiWindow* s = now ? now->ByHwnd(screenHwnd) : nullptr;
    const UiWindow* active = now ? now->ByHwnd(now->active) : nullptr;
    FAIL() << "the text dialog did not open; the chart's tool " << (s ? DrawToolsSpotText(*s, "draw-tool").toStdString() : "?")
           << ", the active window " << (active ? active->Class().toStdString() + " \"" + active->Text().toStdString() + "\"" : "none")
           << (now && now->Find(IsPushedNotice) ? ", the pushed notice up" : "");
  }

  // The dialog opens with the keyboard in its edit: the user types at once and presses the
  // dialog's OK button.
  const QString editHwnd = textEdit(*l)->Hwnd();
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, editHwnd); }, 20s))
      << "the text dialog opened without the keyboard in its edit";
  X().Type("Support 2350");
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* edit = textEdit(now);
    return edit && edit->Text() == "Support 2350";
  }, 20s);
  ASSERT_TRUE(l) << "the typed text did not reach the edit";
  Term().Shot("text-typed");
  const QString dialogHwnd = textEdit(*l)->Parent();
  const UiWindow* ok = l->Control(dialogHwnd, 1);
  ASSERT_NE(ok, nullptr);
  std::optional<QPoint> okAt = Term().Centre(*ok);
  ASSERT_TRUE(okAt);
  X().Click(*okAt);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !textEdit(now); }, 20s)) << "the dialog stayed";

  // The text is the pane's line, in its file.
  std::string stored;
  const bool found = Term().WaitFor([&](const UiLayout&) {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(Term().Home(), error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->path().parent_path().filename() != "DrawLineData") continue;
      std::ifstream in(it->path());
      stored.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      if (stored.find("Support 2350") != std::string::npos) return true;
    }
    return false;
  }, 20s).has_value();
  EXPECT_TRUE(found) << "no line file holds the text; last read: " << stored;
  Term().Layout();  // one more turn of the program's loop: the chart has painted the text
  Term().Shot("text-placed");
}

INSTANTIATE_TEST_SUITE_P(, DrawToolsTextXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderAWindowManager" : "OnABareDisplay"; });

}  // namespace
}  // namespace xreal
