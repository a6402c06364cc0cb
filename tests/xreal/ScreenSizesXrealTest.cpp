// The order panel and the one-click panel on the screens a trader has, under a window manager with
// the frame maximised: on a 1024 x 768 screen and on a 1600 x 1000 one the positions list shows a
// position's floating profit without scrolling and scrolls sideways to its last column, and while
// the one-click panel shows its result the chart behind it stays drawn.
#include <gtest/gtest.h>

#include <map>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kSizesPositionsGridId = 1370;
constexpr int kSizesListBarId = 6002;
constexpr int kSizesFloatingProfitColumn = 9;
constexpr int kSizesGold = 0x313031;  // XAUUSD
constexpr int kSizesBoardGridId = 12348;  // the quote board's grid

// The grid's cell `name` on the screen, whole, and the grid window's client area on the screen.
std::optional<QRect> SizesSpotOnScreen(XServer& x, const UiWindow& w, const QString& name) {
  std::optional<QJsonObject> spot = w.Spot(name);
  std::optional<QPoint> origin = x.Origin(w.Xid());
  if (!spot || !origin) return std::nullopt;
  const QJsonObject r = (*spot)["rect"].toObject();
  return QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt()).translated(*origin + w.Rect().topLeft());
}

// How many pixels of `area` differ from the colour most of them have: the strokes drawn on a
// cell's background (its text).
int SizesStrokePixels(const QImage& image, const QRect& area) {
  std::map<QRgb, int> counts;
  const QRect r = area.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++counts[image.pixel(x, y)];
  int most = 0;
  for (const auto& c : counts) most = std::max(most, c.second);
  return r.width() * r.height() - most;
}

// The share of the pixels of `area` (outside `skip`) that differ between two pictures.
double SizesChangedShare(const QImage& a, const QImage& b, const QRect& area, const QRect& skip) {
  long changed = 0, all = 0;
  const QRect r = area.intersected(a.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      if (skip.contains(x, y)) continue;
      ++all;
      changed += a.pixel(x, y) != b.pixel(x, y);
    }
  return all ? double(changed) / double(all) : 0;
}

class ScreenSizesXreal : public XrealTest, public ::testing::WithParamInterface<QSize> {
 protected:
  QSize ScreenSize() const override { return GetParam(); }
};

TEST_P(ScreenSizesXreal, ThePositionsShowTheirProfitAndTheChartStaysDrawnBehindTheOneClickPanel) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  SeedGoldPosition(0.10);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  const std::string size = std::to_string(X().Width()) + "x" + std::to_string(X().Height());

  // The pushed notice pops up over the bottom right of the screen; the user closes it.
  ASSERT_NO_FATAL_FAILURE(CloseNotice());

  // Gold picked on the board: the trade panel beside the chart trades it.
  const auto goldName = [](const UiWindow& w, const QJsonObject& s) {
    return s["name"].toString().startsWith("cell:") && IsGoldName(s["text"].toString()) && w.Id() == kSizesBoardGridId;
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, goldName).has_value(); }, 20s);
  ASSERT_TRUE(l) << "no gold row on the quote board";
  std::optional<QPoint> goldAt = SpotPoint(*FindSpot(*l, goldName));
  ASSERT_TRUE(goldAt);
  X().MoveTo(*goldAt);
  Term().Layout();
  X().Click(*goldAt);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    return FindSpot(now, [](const UiWindow&, const QJsonObject& s) {
             return s["name"].toString() == "tick-product" && s["text"].toString().toInt() == kSizesGold;
           }).has_value();
  }, 20s)) << "the trade panel did not follow the board to gold";

  // The docked positions list shows the position's floating profit whole, without scrolling.
  const QString profitCell = QString("cell:1,%1").arg(kSizesFloatingProfitColumn);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* grid = now.Find([](const UiWindow& w) { return w.Id() == kSizesPositionsGridId && w.Visible(); });
    return grid && grid->Spot("cell:1,0") && !(*grid->Spot("cell:1,0"))["text"].toString().isEmpty();
  }, 60s);
  ASSERT_TRUE(l) << "the positions list shows no position";
  Term().Layout();  // one more turn of the program's loop: the list has painted its row
  const UiWindow* grid = l->Find([](const UiWindow& w) { return w.Id() == kSizesPositionsGridId && w.Visible(); });
  std::optional<QPoint> gridOrigin = X().Origin(grid->Xid());
  ASSERT_TRUE(gridOrigin);
  const QRect gridOnScreen = grid->Rect().translated(*gridOrigin);
  std::optional<QRect> profit = SizesSpotOnScreen(X(), *grid, profitCell);
  ASSERT_TRUE(profit) << "the floating profit is not in view on a " << size << " screen";
  EXPECT_TRUE(gridOnScreen.contains(*profit)) << "the floating profit is cut off on a " << size << " screen";
  EXPECT_TRUE(QRect(0, 0, X().Width(), X().Height()).contains(*profit));
  const QImage positions = X().Screen();
  Term().Shot("1-positions");
  // The picture: the profit's figure is drawn in its cell (strokes on the cell's background).
  EXPECT_GT(SizesStrokePixels(positions, profit->adjusted(1, 1, -1, -1)), 10) << "no figure drawn in the profit cell";

  // Where the columns are wider than the list, the bar under it brings the last column whole.
  const int lastColumn = [&] {
    int last = -1;
    for (const QJsonValue& v : grid->o["spots"].toArray()) {
      const auto [row, column] = CellOf(v.toObject());
      if (row == 0) last = std::max(last, column);
    }
    return last;
  }();
  if (const UiWindow* bar = l->Control(grid->Parent(), kSizesListBarId)) {
    std::optional<QPoint> origin = X().Origin(bar->Xid());
    ASSERT_TRUE(origin);
    const QRect barOnScreen = bar->Rect().translated(*origin);
    EXPECT_EQ(barOnScreen.top(), gridOnScreen.bottom() + 1) << "the bar lies under the list";
    const QString gridHwnd = grid->Hwnd();
    const QString lastCell = "cell:1," + QString::number(11);
    for (int click = 0; click < 8; ++click) {
      std::optional<UiLayout> now = Term().Layout();
      ASSERT_TRUE(now);
      const UiWindow* g = now->ByHwnd(gridHwnd);
      std::optional<QRect> cell = g ? SizesSpotOnScreen(X(), *g, lastCell) : std::nullopt;
      if (cell && gridOnScreen.contains(*cell)) break;
      X().Click(QPoint(barOnScreen.right() - 24, barOnScreen.center().y()));  // the page-right part
    }
    l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* g = now.ByHwnd(gridHwnd);
      std::optional<QRect> cell = g ? SizesSpotOnScreen(X(), *g, lastCell) : std::nullopt;
      return cell && gridOnScreen.contains(*cell);
    }, 10s);
    EXPECT_TRUE(l) << "the bar did not bring the last column into view";
    Term().Shot("2-scrolled");
  }
  (void)lastColumn;

  // One-click trading: the order-mode button, past the disclaimer, to a click on the price.
  const auto tradeSpot = [](const QString& name) {
    return [name](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == name; };
  };
  l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, tradeSpot("trade-mode")).has_value(); }, 20s);
  ASSERT_TRUE(l) << "no order-mode button on the trade panel";
  // The button steps from the normal order to the double click and on to the single click; the
  // disclaimer comes first.
  const auto agree = [](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Child() && w.Visible() && w.Enabled() && w.Text() == QStringLiteral("同意"); });
  };
  const auto modeText = [&](const UiLayout& now) {
    std::optional<FoundSpot> mode = FindSpot(now, tradeSpot("trade-mode"));
    return mode ? mode->spot["text"].toString() : QString();
  };
  for (int step = 0; step < 3 && !modeText(*l).contains(QStringLiteral("單擊")); ++step) {
    const QString was = modeText(*l);
    std::optional<QPoint> modeAt = SpotPoint(*FindSpot(*l, tradeSpot("trade-mode")));
    ASSERT_TRUE(modeAt);
    X().MoveTo(*modeAt);
    Term().Layout();
    X().Click(*modeAt);
    l = Term().WaitFor([&](const UiLayout& now) { return agree(now) != nullptr || modeText(now) != was; }, 20s);
    ASSERT_TRUE(l) << "the order-mode button did nothing";
    if (const UiWindow* yes = agree(*l)) {
      std::optional<QPoint> yesAt = Term().Centre(*yes);
      ASSERT_TRUE(yesAt);
      X().Click(*yesAt);
      l = Term().WaitFor([&](const UiLayout& now) { return !agree(now) && modeText(now) != was; }, 20s);
      ASSERT_TRUE(l) << "the disclaimer did not lead to another order mode";
    }
  }
  ASSERT_TRUE(modeText(*l).contains(QStringLiteral("單擊"))) << "no single-click mode: " << modeText(*l).toStdString();
  const UiWindow* chart = l->Find([](const UiWindow& w) { return w.Visible() && w.Spot("kline-plot").has_value(); });
  ASSERT_NE(chart, nullptr);
  std::optional<QRect> plot = SizesSpotOnScreen(X(), *chart, "kline-plot");
  ASSERT_TRUE(plot);
  const UiLayout beforeBuy = *l;
  const QImage before = X().Screen();
  std::optional<QPoint> at = SpotPoint(*FindSpot(*l, tradeSpot("trade-buy")));
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  Term().Layout();
  X().Click(*at);

  // The one-click panel shows the order's outcome; the chart around it keeps its picture.
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* w = now.Find([&](const UiWindow& t) {
      const UiWindow* was = beforeBuy.ByHwnd(t.Hwnd());
      return !t.Child() && t.Visible() && t.Xid() != 0 && t.Rect().width() == 441 && (!was || !was->Visible());
    });
    return w && OnScreen(w->Xid());
  }, 30s);
  ASSERT_TRUE(l) << "no one-click panel";
  const UiWindow* panel = l->Find([&](const UiWindow& t) { return !t.Child() && t.Visible() && t.Rect().width() == 441; });
  std::optional<QRect> panelArea = X().Geometry(panel->Xid());
  ASSERT_TRUE(panelArea);
  // The broker fills the order; the panel shows the opened position.
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) {
    return Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001).size(); }) == 2;
  }, 30s)) << "the one-click order was not filled";
  // The answer reaches the terminal before the position it opened: once the positions list shows
  // the second position the panel has its result, painted after one more turn of the program's loop.
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) {
    const UiWindow* grid = now.Find([](const UiWindow& w) { return w.Id() == kSizesPositionsGridId && w.Visible(); });
    if (!grid) return false;
    // Any cell of the second row in view (the list may be scrolled sideways).
    for (const QJsonValue& v : grid->o["spots"].toArray())
      if (v.toObject()["name"].toString().startsWith("cell:2,") && !v.toObject()["text"].toString().isEmpty()) return true;
    return false;
  }, 30s)) << "the positions list does not show the one-click position";
  ASSERT_TRUE(Term().Layout());
  const QImage during = X().Screen();
  Term().Shot("3-one-click-panel");
  // A few candles and the price line move with the quotes; an unpainted chart is a black block.
  EXPECT_LT(SizesChangedShare(before, during, *plot, panelArea->adjusted(-12, -40, 12, 12)), 0.25)
      << "the chart behind the one-click panel lost its picture";
}

INSTANTIATE_TEST_SUITE_P(, ScreenSizesXreal, ::testing::Values(QSize(1024, 768), QSize(1600, 1000)),
                         [](const auto& info) {
                           return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace xreal
