// The chart's menus and the watch lists on a real X display under a window manager, in simplified
// Chinese: the Analysis menu's drawing tools place a horizontal line on the chart; a formula made
// in the indicator manager shows on the indicator strip's tab of the user's own formulas and a
// click puts it into the chart; the watch-list editor's categories list the broker's products,
// and the indices added from one show on the board's watch list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "XrealKit.h"
#include "demoserver/Catalogue.h"

namespace xreal {
namespace {

constexpr int kChartMenusManagerNewId = 999;     // the indicator manager's New button
constexpr int kChartMenusManagerExitId = 2;      // and its Exit button
constexpr int kChartMenusNameId = 917;           // the formula editor's name edit
constexpr int kChartMenusBodyId = 922;           // and its formula text
constexpr int kChartMenusEditorOkId = 1;         // and its OK button
constexpr int kChartMenusCategoryId = 993;       // the watch-list editor's category list
constexpr int kChartMenusAddAllId = 975;         // its "add all" button
constexpr int kChartMenusCommitId = 2065;        // its OK button
constexpr int kChartMenusBlockListId = 1014;     // its list of the block's products

// The K-line view's screen window in K-line mode (it offers the chart's spots).
const UiWindow* ChartMenusScreen(const UiLayout& l) {
  return l.Find([](const UiWindow& w) {
    const std::optional<QJsonObject> mode = w.Spot("mode");
    return w.Visible() && mode && (*mode)["text"].toString() == "0" && w.Spot("kline-plot");
  });
}

QString ChartMenusSpotText(const UiWindow& w, const QString& name) {
  const std::optional<QJsonObject> spot = w.Spot(name);
  return spot ? (*spot)["text"].toString() : QString();
}

class ChartMenusXreal : public XrealTest {
 protected:
  void ClickWindow(const UiWindow& w) {
    std::optional<QPoint> at = Term().Centre(w);
    ASSERT_TRUE(at);
    HumanClick(*at);
  }
  // A shown top-level window that holds control `id`, on the screen.
  const UiWindow* DialogWith(const UiLayout& l, int id) {
    return l.Find([&](const UiWindow& w) {
      return !w.Child() && w.Visible() && l.Control(w.Hwnd(), id) && w.Xid() && OnScreen(w.Xid());
    });
  }
  // Clicks into edit `id` of `dialog` until it takes the keys, then types `text`.
  void TypeInto(const QString& dialog, int id, const std::string& text) {
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* edit = l->Control(dialog, id);
    ASSERT_NE(edit, nullptr) << "no edit " << id;
    const QString hwnd = edit->Hwnd();
    for (int attempt = 0; attempt < 3; ++attempt) {
      ASSERT_NO_FATAL_FAILURE(ClickWindow(*edit));
      if (Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, hwnd); }, 3s)) break;
    }
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, hwnd); }, 3s)) << "edit " << id << " takes no keys";
    X().Type(text);
  }
};

TEST_F(ChartMenusXreal, DrawingToolsUserFormulaStripAndWatchListCategories) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(ChooseMenu({"系統"}, {{"語言"}, {"简体中文"}})) << "no language menu";
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    return FindSpot(now, [](const UiWindow&, const QJsonObject& s) {
             return s["name"].toString() == "menubar:0" && s["text"].toString().startsWith(QStringLiteral("系统"));
           }).has_value();
  }, 20s)) << "the menus did not turn simplified";

  // The chart made active by a click into it brings the Analysis menu.
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return ChartMenusScreen(now) != nullptr; });
  ASSERT_TRUE(l) << "the default page shows no K-line chart";
  const QString screen = ChartMenusScreen(*l)->Hwnd();
  // The line is placed on the candles: on a loaded machine the chart shows before its bars come.
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* s = now.ByHwnd(screen);
    return s && ChartMenusSpotText(*s, "kline-bars").toInt() > 0;
  }, 20s);
  ASSERT_TRUE(l) << "the chart shows no bars";
  std::optional<QPoint> plot = Term().SpotCentre(*ChartMenusScreen(*l), "kline-plot");
  ASSERT_TRUE(plot);
  HumanClick(*plot + QPoint(0, 60));

  // Analysis → Drawing tools → Horizontal line; a click in the chart places it, stored in the
  // chart's line file.
  ASSERT_TRUE(ChooseMenu({"分析"}, {{"画线工具"}, {"水平线"}})) << "no drawing tools in the Analysis menu";
  Term().Shot("1-horizontal-chosen");
  l = Term().Layout();
  ASSERT_TRUE(l);
  plot = Term().SpotCentre(*l->ByHwnd(screen), "kline-plot");
  ASSERT_TRUE(plot);
  HumanClick(*plot - QPoint(40, 30));
  std::string stored;
  const bool placed = Term().WaitFor([&](const UiLayout&) {
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(Term().Home() + "/UserData", error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
      if (it->path().parent_path().filename() != "DrawLineData") continue;
      std::ifstream in(it->path());
      stored.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      // Tool code 1 is the horizontal line.
      if (stored.find("<DrawLine type=\"1\"") != std::string::npos) return true;
    }
    return false;
  }, 20s).has_value();
  EXPECT_TRUE(placed) << "no horizontal line in the chart's line file; last read: " << stored;
  Term().Layout();
  Term().Shot("2-horizontal-placed");

  // A formula of the user's own, made in the indicator manager's editor.
  ASSERT_TRUE(ChooseMenu({"图表"}, {{"指标管理"}})) << "no indicator manager in the Charts menu";
  l = Term().WaitFor([&](const UiLayout& now) { return DialogWith(now, kChartMenusManagerNewId) != nullptr; });
  ASSERT_TRUE(l) << "the indicator manager did not show";
  const QString manager = DialogWith(*l, kChartMenusManagerNewId)->Hwnd();
  ASSERT_NO_FATAL_FAILURE(ClickWindow(*l->Control(manager, kChartMenusManagerNewId)));
  l = Term().WaitFor([&](const UiLayout& now) { return DialogWith(now, kChartMenusBodyId) != nullptr; });
  ASSERT_TRUE(l) << "New opened no formula editor";
  const QString editor = DialogWith(*l, kChartMenusBodyId)->Hwnd();
  ASSERT_NO_FATAL_FAILURE(TypeInto(editor, kChartMenusNameId, "MYAVG"));
  ASSERT_NO_FATAL_FAILURE(TypeInto(editor, kChartMenusBodyId, "MA(CLOSE,5);"));
  Term().Shot("3-formula-editor");
  l = Term().Layout();
  ASSERT_TRUE(l);
  ASSERT_NO_FATAL_FAILURE(ClickWindow(*l->Control(editor, kChartMenusEditorOkId)));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* e = now.ByHwnd(editor);
    return !e || !e->Visible();
  }, 20s)) << "the formula editor stayed open";
  l = Term().Layout();
  ASSERT_TRUE(l);
  ASSERT_NO_FATAL_FAILURE(ClickWindow(*l->Control(manager, kChartMenusManagerExitId)));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !DialogWith(now, kChartMenusManagerNewId); }, 20s))
      << "the indicator manager stayed open";

  // The strip's tab of the user's own formulas offers it; a click puts it into the chart.
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* w = now.ByHwnd(screen);
    return w && w->Spot("strip-tab:1");
  }, 20s);
  ASSERT_TRUE(l) << "no indicator strip under the chart";
  std::optional<QPoint> tab = Term().SpotCentre(*l->ByHwnd(screen), "strip-tab:1");
  ASSERT_TRUE(tab);
  HumanClick(*tab);
  QString itemSpot;
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* w = now.ByHwnd(screen);
    if (!w || ChartMenusSpotText(*w, "strip-tab:1") != "1") return false;
    for (const QJsonValue& v : w->o["spots"].toArray())
      if (v.toObject()["name"].toString().startsWith("strip-item:") && v.toObject()["text"].toString() == "MYAVG")
        itemSpot = v.toObject()["name"].toString();
    return !itemSpot.isEmpty();
  }, 20s);
  ASSERT_TRUE(l) << "the tab of the user's own formulas does not offer MYAVG";
  Term().Shot("4-user-tab");
  std::optional<QPoint> item = Term().SpotCentre(*l->ByHwnd(screen), itemSpot);
  ASSERT_TRUE(item);
  HumanClick(*item);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* w = now.ByHwnd(screen);
    return w && ChartMenusSpotText(*w, "kline-indicator") == "MYAVG";
  }, 20s);
  ASSERT_TRUE(l) << "a click on MYAVG did not put it into the chart";
  Term().Layout();
  Term().Shot("5-user-formula-charted");

  // The watch-list editor: its indices category lists the broker's indices; all of them added to
  // the watch list show on the board's watch-list tab, by the names the broker gives them.
  ASSERT_TRUE(ChooseMenu({"工具"}, {{"自定义板块"}})) << "no block editor in the Tools menu";
  l = Term().WaitFor([&](const UiLayout& now) { return DialogWith(now, kChartMenusCategoryId) != nullptr; });
  ASSERT_TRUE(l) << "the block editor did not show";
  const QString blocks = DialogWith(*l, kChartMenusCategoryId)->Hwnd();
  ASSERT_NO_FATAL_FAILURE(ClickWindow(*l->Control(blocks, kChartMenusCategoryId)));
  ASSERT_TRUE(ChooseFromPopup([](const QString& t) { return t == QStringLiteral("指数"); })) << "no indices category";
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* c = now.Control(blocks, kChartMenusCategoryId);
    return c && c->Text() == QStringLiteral("指数");
  }, 10s));
  l = Term().Layout();
  ASSERT_TRUE(l);
  ASSERT_NO_FATAL_FAILURE(ClickWindow(*l->Control(blocks, kChartMenusAddAllId)));
  Term().Layout();
  Term().Shot("6-block-editor");
  l = Term().Layout();
  ASSERT_TRUE(l);
  ASSERT_NO_FATAL_FAILURE(ClickWindow(*l->Control(blocks, kChartMenusCommitId)));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !DialogWith(now, kChartMenusCategoryId); }, 20s))
      << "the block editor stayed open";
  std::vector<QStringList> indices;
  for (const demo::CatalogueProduct& p : demo::CatalogueProducts())
    if (p.category == demo::kIndices)
      indices.push_back({QString::fromUtf8(p.nameSc), QString::fromUtf8(p.nameTc), QString::fromUtf8(p.nameEn)});
  ASSERT_FALSE(indices.empty());
  std::vector<QString> missing;
  l = Term().WaitFor([&](const UiLayout& now) {
    missing.clear();
    for (const QStringList& names : indices)
      if (!FindSpot(now, [&](const UiWindow& w, const QJsonObject& s) {
            return w.Class() == "MFCGridCtrl" && s["name"].toString().startsWith("cell:") && names.contains(s["text"].toString());
          }))
        missing.push_back(names.front());
    return missing.empty();
  }, 30s);
  EXPECT_TRUE(l) << "the board's watch list lacks " << missing.size() << " of the indices, first "
                 << (missing.empty() ? std::string() : missing.front().toStdString());
  Term().Layout();
  Term().Shot("7-watch-list");
}

}  // namespace
}  // namespace xreal
