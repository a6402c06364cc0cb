// The four-chart page and the default page's chart in four panes, on a small screen (1024 x 640)
// and a large one (1600 x 1000), in the three languages, under a window manager with the frame
// maximised: chosen from the menus as a trader does, each chart drawn, the screen pictured; the
// tool bar's week button in the menus' word.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "XrealKit.h"

namespace xreal {
namespace {

// The chart views of the page by their mode (0 K-line, 1 intraday, 2 tick).
std::vector<const UiWindow*> FourChartsViews(const UiLayout& l, int mode) {
  std::vector<const UiWindow*> out;
  for (const UiWindow& w : l.windows) {
    const std::optional<QJsonObject> m = w.Spot("mode");
    if (w.Visible() && m && (*m)["text"].toString().toInt() == mode) out.push_back(&w);
  }
  return out;
}

// The number a spot of the window shows, -1 without the spot.
int FourChartsSpotNumber(const UiWindow& w, const QString& name) {
  const std::optional<QJsonObject> spot = w.Spot(name);
  return spot ? (*spot)["text"].toString().toInt() : -1;
}

// The menu words of one language: the layouts menu and its four-chart page, the analysis menu,
// its combinations and their four-pane entry; and the tool bar's week button, which says what the
// menus' week entry says.
struct FourChartsWords {
  const char* layouts;
  const char* fourPage;
  const char* analysis;
  const char* combinations;
  const char* fourPanes;
  const char* week;
};

class FourChartsXreal : public XrealTest, public ::testing::WithParamInterface<std::tuple<QSize, int>> {
 protected:
  QSize ScreenSize() const override { return std::get<0>(GetParam()); }
};

TEST_P(FourChartsXreal, TheFourChartPageAndFourPanesAreDrawnOnTheScreen) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  const int language = std::get<1>(GetParam());
  static const FourChartsWords kWords[] = {
      {"图表", "四图页面", "分析", "视图组合", "四图组合", "周线"},
      {"圖表", "四圖頁面", "分析", "視圖組合", "四圖組合", "週線"},
      {"Layouts", "Four Charts Layout", "Analysis", "Combinations", "Four Charts", "Week"},
  };
  const FourChartsWords& words = kWords[language];
  const std::string tag = std::to_string(X().Width()) + "x" + std::to_string(X().Height()) + "-lang" +
                          std::to_string(language);
  Term().SetStartLanguage(language);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());

  // The pushed notice pops up over the bottom right of the screen; the user closes it.
  std::optional<UiLayout> notice =
      Term().WaitFor([](const UiLayout& now) { return now.Find(IsPushedNotice) != nullptr; }, 30s);
  if (notice) {
    X().CloseWindow(notice->Find(IsPushedNotice)->Xid());
    Term().WaitFor([](const UiLayout& now) { return now.Find(IsPushedNotice) == nullptr; }, 20s);
  }

  // The tool bar's week button (on the small screen it may have gone behind the bar's arrow).
  std::optional<UiLayout> bar = Term().Layout();
  ASSERT_TRUE(bar);
  const std::optional<FoundSpot> week = FindSpot(*bar, [](const UiWindow&, const QJsonObject& s) {
    return s["name"].toString() == "toolbar:32897";
  });
  if (week || X().Width() >= 1600) {
    ASSERT_TRUE(week) << "no week button on the tool bar";
    EXPECT_EQ(week->spot["text"].toString().toStdString(), words.week);
  }

  // The default page's chart: clicked into, then four panes from the analysis menu.
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) {
    const auto charts = FourChartsViews(now, 0);
    return !charts.empty() && charts.front()->Spot("kline-plot").has_value();
  });
  ASSERT_TRUE(l) << "the default page shows no K-line chart";
  const UiWindow* chart = FourChartsViews(*l, 0).front();
  std::optional<QPoint> plot = Term().SpotCentre(*chart, "kline-plot");
  ASSERT_TRUE(plot);
  X().MoveTo(*plot);
  Term().Layout();
  X().Click(*plot);
  Term().Layout();
  ASSERT_TRUE(ChooseMenu({QString::fromUtf8(words.analysis)},
                         {{QString::fromUtf8(words.combinations)}, {QString::fromUtf8(words.fourPanes)}}))
      << "no four panes in the analysis menu";
  l = Term().WaitFor([](const UiLayout& now) {
    const auto charts = FourChartsViews(now, 0);
    return !charts.empty() && FourChartsSpotNumber(*charts.front(), "kline-panes") == 4 &&
           FourChartsSpotNumber(*charts.front(), "kline-bars") > 1;
  }, 30s);
  ASSERT_TRUE(l) << "the chart did not show four panes of its bars";
  Term().Layout();
  Term().Shot(tag + "-1-default-four-panes");


  // The four-chart page from the layouts menu: two K-lines, the tick chart and the intraday chart.
  ASSERT_TRUE(ChooseMenu({QString::fromUtf8(words.layouts)}, {{QString::fromUtf8(words.fourPage)}}))
      << "no four-chart page in the menus";
  l = Term().WaitFor([](const UiLayout& now) {
    const auto klines = FourChartsViews(now, 0);
    return klines.size() == 2 && FourChartsViews(now, 1).size() == 1 && FourChartsViews(now, 2).size() == 1 &&
           std::all_of(klines.begin(), klines.end(),
                       [](const UiWindow* w) { return FourChartsSpotNumber(*w, "kline-bars") > 1; });
  });
  ASSERT_TRUE(l) << "the four-chart page did not show its four charts";
  Term().Layout();
  Term().Layout();
  Term().Shot(tag + "-2-four-chart-page");
  // Each K-line's plot has rows of its own inside its chart (a chart lower than its panes once
  // laid its plot upside down, over its title and time strip).
  for (const UiWindow* w : FourChartsViews(*l, 0)) {
    std::optional<QJsonObject> plot = w->Spot("kline-plot");
    ASSERT_TRUE(plot) << tag << ": a K-line without its plot";
    const QJsonObject r = (*plot)["rect"].toObject();
    const QRect area(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt());
    EXPECT_GT(area.height(), 0) << tag << ": the plot of a " << w->Rect().width() << " x " << w->Rect().height()
                                << " chart has no rows";
    EXPECT_TRUE(QRect(QPoint(0, 0), w->Rect().size()).contains(area))
        << tag << ": the plot leaves its chart: " << area.y() << ".." << area.bottom();
  }
}

INSTANTIATE_TEST_SUITE_P(, FourChartsXreal,
                         ::testing::Combine(::testing::Values(QSize(1024, 640), QSize(1600, 1000)),
                                            ::testing::Values(0, 1, 2)),
                         [](const auto& info) {
                           const QSize size = std::get<0>(info.param);
                           return std::to_string(size.width()) + "x" + std::to_string(size.height()) + "_lang" +
                                  std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace xreal
