// The page on a real X display under a window manager, driven with the pointer and the keys only:
// the terminal closed with its close button and started again on the same program folder three
// times shows the page left at each exit (windows, kinds, products and rectangles within 1 px),
// the second time after the user dragged the bar beside the quote board, picked gold for the tick
// view and floated the order panel. And on one page: Escape in a chart with nothing to go back to,
// a tool-bar period button pressed while the quote board is active, and the chart title's page
// menu opening a saved page.
// And a new page of quote cards that Charts > Candles and Intraday turn into a chart.
// And a page of four charts through English, simplified Chinese, traditional Chinese and English
// again, each language with a restart: the same page (windows, products, periods) at every start
// and the page list stored in one form, also after a start on a list the old code left behind
// (the latest page's English name selected beside its stored name).
// And the four-chart page's charts in different pane counts and periods (the intraday chart with
// OBV in its second pane) beside a fifth chart, with the order panel floating: after an exit and a
// start each chart shows its own panes and period again and the panel floats at the size it had.
// And on the bare X server and under openbox: silver picked on the quote board is the row the
// board shows selected again after an exit, a start and the login (as the chart and the tick view
// show silver), read from the screen's pixels, until the user picks gold there; and the chart set to one pane and then to four by the
// tool bar shows the same sub-panes in the same order after an exit and a start; and a page store
// the previous version wrote shows its charts' sub-panes in the order that version showed.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "XrealKit.h"
#include "platform/storvik/BlobDatabase.h"

namespace xreal {
namespace {

constexpr int kPageXrealGold = 0x313031;   // XAUUSD
constexpr int kPageXrealSilver = 0x323031;  // XAGUSD
constexpr int kPageXrealPlacementId = 20002;  // the order panel's float/dock button
constexpr int kPageXrealPositionsId = 1370;     // the order panel's positions list
constexpr int kPageXrealChartKind = 2;

// One window of the page as the main view reports it.
struct PagePane {
  int kind = 0;
  int product = 0;
  QRect place;
  int mode = 0, period = 0;  // a chart's display mode and period
  int panes = 0;             // and the panes its chart shows
};

const UiWindow* PageXrealView(const UiLayout& l) {
  return l.Find([](const UiWindow& w) { return w.Visible() && w.Spot("page-window:0").has_value(); });
}

std::vector<PagePane> PageXrealShot(const UiLayout& l) {
  std::vector<PagePane> out;
  const UiWindow* view = PageXrealView(l);
  if (!view) return out;
  for (int i = 0;; ++i) {
    std::optional<QJsonObject> spot = view->Spot(QString("page-window:%1").arg(i));
    if (!spot) break;
    const QStringList kindProduct = (*spot)["text"].toString().split(' ');
    const QJsonObject r = (*spot)["rect"].toObject();
    out.push_back({kindProduct.value(0).toInt(), kindProduct.value(1).toInt(),
                   QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt()), kindProduct.value(2).toInt(),
                   kindProduct.value(3).toInt(), kindProduct.value(4).toInt()});
  }
  return out;
}

std::string PageXrealDescribe(const std::vector<PagePane>& page) {
  std::string s;
  for (const PagePane& p : page)
    s += "kind " + std::to_string(p.kind) + " product " + std::to_string(p.product) + " mode " + std::to_string(p.mode) +
         " period " + std::to_string(p.period) + " panes " + std::to_string(p.panes) + " at " +
         std::to_string(p.place.x()) + "," + std::to_string(p.place.y()) + " " + std::to_string(p.place.width()) + "x" +
         std::to_string(p.place.height()) + "\n";
  return s;
}

bool PageXrealSame(const std::vector<PagePane>& a, const std::vector<PagePane>& b) {
  if (a.size() != b.size() || a.empty()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const QRect &p = a[i].place, &q = b[i].place;
    if (a[i].kind != b[i].kind || a[i].product != b[i].product || a[i].mode != b[i].mode || a[i].period != b[i].period)
      return false;
    if (std::abs(p.left() - q.left()) > 1 || std::abs(p.top() - q.top()) > 1 || std::abs(p.right() - q.right()) > 1 ||
        std::abs(p.bottom() - q.bottom()) > 1)
      return false;
  }
  return true;
}

// Silver as the quote board names it in any of the three languages.
bool PageXrealIsSilverName(const QString& s) {
  return s == QStringLiteral("现货白银") || s == QStringLiteral("現貨白銀") || s == QStringLiteral("Spot Silver") ||
         s == QStringLiteral("XAGUSD");
}

// One row of the quote board's grid as the screen shows it: its name and the background of its
// name cell (the colour most of the cell's pixels have: the text covers few).
struct BoardRow {
  int row;
  QRgb back;
  QString name;
};

// The rows of the board that shows silver, read from the screen; empty when no board shows it.
std::vector<BoardRow> PageXrealBoardRows(XServer& x, const UiLayout& l) {
  std::vector<BoardRow> rows;
  const UiWindow* grid = l.Find([](const UiWindow& w) {
    if (w.Class() != "MFCGridCtrl" || !w.Visible()) return false;
    for (const QJsonValue& v : w.o["spots"].toArray())
      if (PageXrealIsSilverName(v.toObject()["text"].toString())) return true;
    return false;
  });
  const std::optional<QPoint> origin = grid ? x.Origin(grid->Xid()) : std::nullopt;
  if (!origin) return rows;
  int column = -1;
  // The name cell's own spot (the focused cell's mark names the same text and is no cell).
  for (const QJsonValue& v : grid->o["spots"].toArray())
    if (PageXrealIsSilverName(v.toObject()["text"].toString()) && CellOf(v.toObject()).first >= 0)
      column = CellOf(v.toObject()).second;
  const QImage screen = x.Screen();
  for (const QJsonValue& v : grid->o["spots"].toArray()) {
    const QJsonObject spot = v.toObject();
    const auto [row, col] = CellOf(spot);
    if (row < 1 || col != column) continue;
    const QJsonObject r = spot["rect"].toObject();
    const QRect cell = QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt())
                           .translated(*origin + grid->Rect().topLeft())
                           .adjusted(2, 2, -2, -2)
                           .intersected(screen.rect());
    if (cell.isEmpty()) continue;
    std::map<QRgb, int> counts;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int px = cell.left(); px <= cell.right(); ++px) ++counts[screen.pixel(px, y)];
    const auto most = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    rows.push_back({row, most->first, spot["text"].toString()});
  }
  return rows;
}

// The name of the one row drawn in the selection's colour `selected`; empty when none or several
// are. `seen` says what each row showed.
QString PageXrealDrawnPick(const std::vector<BoardRow>& rows, QRgb selected, std::string* seen = nullptr) {
  QString picked;
  int count = 0;
  for (const BoardRow& r : rows)
    if (r.back == selected) {
      picked = r.name;
      ++count;
    }
  if (seen) {
    *seen = std::to_string(rows.size()) + " rows:";
    for (const BoardRow& r : rows)
      *seen += " " + r.name.toStdString() + (r.back == selected ? " (selected)" : "") + ";";
  }
  return count == 1 ? picked : QString();
}

// Every chart of the page has its product.
bool PageXrealSettled(const std::vector<PagePane>& page) {
  if (page.empty()) return false;
  return std::all_of(page.begin(), page.end(), [](const PagePane& p) { return p.kind != kPageXrealChartKind || p.product != 0; });
}

// Whether the order panel floats (its list lives in a window of its own) or is docked in the frame.
std::optional<bool> PageXrealPanelFloats(const UiLayout& l, const QString& frame) {
  const UiWindow* grid = l.Find([](const UiWindow& w) { return w.Id() == kPageXrealPositionsId && w.Visible(); });
  const UiWindow* top = l.ByHwnd(frame);
  if (!grid || !top || grid->Xid() == 0) return std::nullopt;
  return grid->Xid() != top->Xid();
}

class PageRestoreXreal : public XrealTest {
 protected:
  // The page once its charts have their products and the order panel is where `floating` says;
  // the layout that showed it.
  std::optional<UiLayout> SettledPage(bool floating) {
    return Term().WaitFor([&](const UiLayout& now) {
      return PageXrealSettled(PageXrealShot(now)) && PageXrealPanelFloats(now, frameHwnd_) == floating;
    }, 60s);
  }
  // The program started again on its folder, the user logging in again.
  void StartAndLogInAgain() {
    ASSERT_TRUE(Term().Start());
    std::optional<UiLayout> l = WaitForLoginWindow();
    ASSERT_TRUE(l);
    Term().Shot("login-again");
    // The login window remembers the account: the user types only what it does not show.
    const UiWindow* account = l->Control(loginHwnd_, kAccountBoxId);
    ASSERT_NE(account, nullptr);
    if (account->Text() != QStringLiteral("80001")) {
      ASSERT_NO_FATAL_FAILURE(FillLogin("80001", "demo123"));
    } else {
      const UiWindow* pass = l->Control(loginHwnd_, kPasswordId);
      ASSERT_NE(pass, nullptr);
      const QString passHwnd = pass->Hwnd();
      std::optional<QPoint> at = Term().Centre(*pass);
      ASSERT_TRUE(at);
      X().Click(*at);
      ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, passHwnd); }, 10s));
      if (pass->Text().isEmpty()) X().Type("demo123");
    }
    X().Key("Return");
    ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not open again";
  }
  // Clicks the centre of the spot of a shown window.
  void ClickSpot(const std::function<bool(const UiWindow&, const QJsonObject&)>& match, const char* what) {
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, match).has_value(); }, 30s);
    ASSERT_TRUE(l) << "no " << what;
    std::optional<QPoint> at = SpotPoint(*FindSpot(*l, match));
    ASSERT_TRUE(at);
    X().MoveTo(*at);
    X().Click(*at);
  }
};

TEST_F(PageRestoreXreal, ThreeRestartsUnderAWindowManagerBringBackThePage) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  std::optional<UiLayout> l = SettledPage(false);
  ASSERT_TRUE(l) << "the default page did not settle";
  std::vector<PagePane> left = PageXrealShot(*l);
  ASSERT_EQ(left.size(), 4u) << PageXrealDescribe(left);
  Term().Shot("1-default-page");

  // First restart: the default page as it was.
  ASSERT_NO_FATAL_FAILURE(ExitWithThePointer());
  ASSERT_NO_FATAL_FAILURE(StartAndLogInAgain());
  l = Term().WaitFor([&](const UiLayout& now) {
    return PageXrealPanelFloats(now, frameHwnd_) == false && PageXrealSame(PageXrealShot(now), left);
  }, 60s);
  EXPECT_TRUE(l) << "before the exit:\n"
                 << PageXrealDescribe(left) << "after the start:\n"
                 << PageXrealDescribe(PageXrealShot(*Term().Layout()));
  Term().Shot("2-default-page-again");
  ASSERT_TRUE(l);

  // The bar beside the quote board dragged 150 pixels to the right with the pointer.
  const auto separator = [](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "separator:0"; };
  std::optional<FoundSpot> bar = FindSpot(*l, separator);
  ASSERT_TRUE(bar);
  ASSERT_GT(bar->spot["rect"].toObject()["w"].toInt(), 0) << "the bar beside the board cannot be taken";
  std::optional<QPoint> from = SpotPoint(*bar);
  ASSERT_TRUE(from);
  const int boardRight = PageXrealShot(*l)[0].place.right();
  X().MoveTo(*from);
  X().Press(1);
  X().MoveTo(*from + QPoint(75, 0));
  X().MoveTo(*from + QPoint(150, 0));
  X().Release(1);
  l = Term().WaitFor([&](const UiLayout& now) {
    const std::vector<PagePane> page = PageXrealShot(now);
    return !page.empty() && std::abs(page[0].place.right() - (boardRight + 150)) <= 2;
  }, 20s);
  ASSERT_TRUE(l) << "the drag did not move the bar";

  // Gold picked on the board: the tick view shows it.
  ClickSpot([](const UiWindow& w, const QJsonObject& s) {
    return w.Class() == "MFCGridCtrl" && s["name"].toString().startsWith("cell:") && IsGoldName(s["text"].toString());
  }, "gold row on the board");
  l = Term().WaitFor([&](const UiLayout& now) {
    const std::vector<PagePane> page = PageXrealShot(now);
    return std::any_of(page.begin(), page.end(), [](const PagePane& p) { return p.kind == 12 && p.product == kPageXrealGold; });
  }, 30s);
  ASSERT_TRUE(l) << "the tick view did not follow the board to gold";

  // The order panel floated by its title strip's button.
  const UiWindow* placement = l->Find([](const UiWindow& w) { return w.Id() == kPageXrealPlacementId && w.Visible(); });
  ASSERT_NE(placement, nullptr);
  std::optional<QPoint> at = Term().Centre(*placement);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = SettledPage(true);
  ASSERT_TRUE(l) << "the order panel did not float";
  // The charts followed gold too: wait for the page to stand still, then remember it.
  l = Term().WaitFor([&](const UiLayout& now) {
    const std::vector<PagePane> page = PageXrealShot(now);
    return PageXrealSettled(page) && std::all_of(page.begin(), page.end(), [](const PagePane& p) {
             return p.kind != kPageXrealChartKind || p.product == kPageXrealGold;
           });
  }, 30s);
  ASSERT_TRUE(l);
  left = PageXrealShot(*l);
  Term().Shot("3-changed-page");

  for (int start = 3; start <= 4; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    ASSERT_NO_FATAL_FAILURE(ExitWithThePointer());
    ASSERT_NO_FATAL_FAILURE(StartAndLogInAgain());
    l = Term().WaitFor([&](const UiLayout& now) {
      return PageXrealPanelFloats(now, frameHwnd_) == true && PageXrealSame(PageXrealShot(now), left);
    }, 60s);
    EXPECT_TRUE(l) << "before the exit:\n"
                   << PageXrealDescribe(left) << "after the start:\n"
                   << PageXrealDescribe(PageXrealShot(*Term().Layout()));
    Term().Shot(std::to_string(start + 1) + "-changed-page-again");
  }
}

TEST_F(PageRestoreXreal, EscapeAPeriodButtonFromTheBoardAndThePageMenuUnderThePointer) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(SettledPage(false)) << "the default page did not settle";
  // One exit first: the latest page is then in the page list the chart's page menu shows.
  ASSERT_NO_FATAL_FAILURE(ExitWithThePointer());
  ASSERT_NO_FATAL_FAILURE(StartAndLogInAgain());
  std::optional<UiLayout> l = SettledPage(false);
  ASSERT_TRUE(l) << "the latest page did not settle";
  const std::vector<PagePane> page = PageXrealShot(*l);
  ASSERT_EQ(page.size(), 4u) << PageXrealDescribe(page);
  const auto chartSpot = [](const QString& name) {
    return [name](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == name; };
  };

  // Escape twice in the chart (the first may only put the cross cursor away): nothing to go back
  // to, so the chart stays, on its product.
  ClickSpot(chartSpot("kline-plot"), "chart plot");
  X().Key("Escape");
  X().Key("Escape");
  Term().Layout();  // the requests the keys posted are answered before the next layout
  l = Term().Layout();
  ASSERT_TRUE(l);
  Term().Shot("1-after-escape");
  EXPECT_TRUE(PageXrealSame(PageXrealShot(*l), page)) << "before Escape:\n"
                                                      << PageXrealDescribe(page) << "after it:\n"
                                                      << PageXrealDescribe(PageXrealShot(*l));

  // Gold picked on the board (the board is the active window now), then the tool bar's weekly
  // button: the page's chart shows gold in weeks; the board stays the board.
  ClickSpot([](const UiWindow& w, const QJsonObject& s) {
    return w.Class() == "MFCGridCtrl" && s["name"].toString().startsWith("cell:") && IsGoldName(s["text"].toString());
  }, "gold row on the board");
  l = Term().WaitFor([](const UiLayout& now) {
    return FindSpot(now, [](const UiWindow&, const QJsonObject& s) {
      return s["name"].toString() == "product" && s["text"].toString().toInt() == kPageXrealGold;
    }).has_value();
  }, 30s);
  ASSERT_TRUE(l) << "the chart did not follow the board to gold";
  ClickSpot([](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "toolbar:32897"; }, "weekly button");
  l = Term().WaitFor([](const UiLayout& now) {
    return FindSpot(now, [](const UiWindow&, const QJsonObject& s) {
      return s["name"].toString() == "period" && s["text"].toString() == "6";
    }).has_value();
  }, 20s);
  EXPECT_TRUE(l) << "the weekly button pressed with the board active did not reach the chart";
  Term().Shot("2-weekly-from-the-board");
  l = Term().Layout();
  ASSERT_TRUE(l);
  ASSERT_FALSE(PageXrealShot(*l).empty());
  EXPECT_EQ(PageXrealShot(*l)[0].kind, 1) << "the board did not stay a board";

  // The page changed (the bar beside the board dragged), then the chart title's indicator menu,
  // its page entry and the latest page: the page comes back as it was saved.
  std::optional<FoundSpot> bar = FindSpot(*l, chartSpot("separator:0"));
  ASSERT_TRUE(bar);
  std::optional<QPoint> from = SpotPoint(*bar);
  ASSERT_TRUE(from);
  X().MoveTo(*from);
  X().Press(1);
  X().MoveTo(*from + QPoint(60, 0));
  X().MoveTo(*from + QPoint(120, 0));
  X().Release(1);
  l = Term().WaitFor([&](const UiLayout& now) {
    const std::vector<PagePane> shown = PageXrealShot(now);
    return !shown.empty() && shown[0].place.right() > page[0].place.right() + 100;
  }, 20s);
  ASSERT_TRUE(l) << "the drag did not move the bar";
  const UiWindow* indicators = l->Find([](const UiWindow& w) { return w.Id() == 5101 && w.Visible(); });
  ASSERT_NE(indicators, nullptr) << "no indicator button on the chart's title";
  std::optional<QPoint> at = Term().Centre(*indicators);
  ASSERT_TRUE(at);
  X().Click(*at);
  const auto pagesEntry = [](const QString& t) { return t.startsWith(QStringLiteral("頁面")) || t.startsWith(QStringLiteral("页面")); };
  ASSERT_TRUE(ChooseFromPopup(pagesEntry)) << "no page entry in the indicator menu";
  const auto latest = [](const QString& t) { return t.startsWith(QStringLiteral("最新頁面")) || t.startsWith(QStringLiteral("最新页面")); };
  ASSERT_TRUE(ChooseFromPopup(latest)) << "the page menu does not list the latest page";
  l = Term().WaitFor([&](const UiLayout& now) {
    const std::vector<PagePane> shown = PageXrealShot(now);
    return !shown.empty() && std::abs(shown[0].place.right() - page[0].place.right()) <= 1;
  }, 20s);
  EXPECT_TRUE(l) << "the latest page did not open from the page menu";
  Term().Shot("3-latest-page-from-the-menu");
}

// A new page in English made a page of quote cards, a card picked with one click: Charts > Candles
// turns the cards into a chart of that card's product (the page had no chart for the command),
// and Charts > Intraday then switches that chart.
TEST_F(PageRestoreXreal, ANewPageOfQuoteCardsTakesItsChartFromTheChartsMenu) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager";
  Term().SetStartLanguage(2);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(SettledPage(false)) << "the default page did not settle";
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  const auto onlyWindow = [](const std::vector<PagePane>& page, int kind) { return page.size() == 1 && page[0].kind == kind; };

  ASSERT_TRUE(ChooseMenu({"Layouts"}, {{"New Layout"}})) << "no new layout in the Layouts menu";
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return onlyWindow(PageXrealShot(now), 0); }, 20s))
      << "no new page: " << PageXrealDescribe(PageXrealShot(*Term().Layout()));
  // The user clicks into the empty page, then asks for the quote cards there.
  ClickSpot([](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "page-window:0"; }, "new page");
  ASSERT_TRUE(ChooseMenu({"Charts"}, {{"Quote Cards"}})) << "no quote cards in the Charts menu";
  const auto goldCard = [](const UiWindow&, const QJsonObject& s) {
    return s["name"].toString().startsWith("tile-name:") && IsGoldName(s["text"].toString());
  };
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    return onlyWindow(PageXrealShot(now), 1) && FindSpot(now, goldCard).has_value();
  }, 30s)) << "the page shows no quote cards with gold: " << PageXrealDescribe(PageXrealShot(*Term().Layout()));
  ClickSpot(goldCard, "gold's card");
  Term().Layout();
  Term().Shot("cards-1-gold-picked");

  ASSERT_TRUE(ChooseMenu({"Charts"}, {{"Candles"}})) << "no candles in the Charts menu";
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const std::vector<PagePane> page = PageXrealShot(now);
    return onlyWindow(page, kPageXrealChartKind) && page[0].mode == 0 && page[0].product == kPageXrealGold;
  }, 30s);
  Term().Shot("cards-2-candles");
  ASSERT_TRUE(l) << "Charts > Candles did not give the page a chart of gold: "
                 << PageXrealDescribe(PageXrealShot(*Term().Layout()));
  const QRect place = PageXrealShot(*l)[0].place;

  ASSERT_TRUE(ChooseMenu({"Charts"}, {{"Intraday"}})) << "no intraday in the Charts menu";
  l = Term().WaitFor([&](const UiLayout& now) {
    const std::vector<PagePane> page = PageXrealShot(now);
    return onlyWindow(page, kPageXrealChartKind) && page[0].mode == 1 && page[0].product == kPageXrealGold &&
           page[0].place == place;
  }, 30s);
  Term().Shot("cards-3-intraday");
  EXPECT_TRUE(l) << "Charts > Intraday did not switch the page's chart: " << PageXrealDescribe(PageXrealShot(*Term().Layout()));
}

// The page list in the user's store: each row's name and selected flag, in list order.
std::vector<std::pair<std::u16string, int>> PageXrealStoredList(const std::string& home) {
  BlobDatabase db;
  std::vector<std::pair<std::u16string, int>> rows;
  if (!db.OpenWritable(home + "/UserData/80001/storvik.db")) return rows;
  LayoutInfoList list;
  db.LoadList(1, list);
  for (const _LayoutInfo& page : list) rows.push_back({page.name.Str(), page.selected});
  return rows;
}

std::string PageXrealDescribeList(const std::vector<std::pair<std::u16string, int>>& rows) {
  std::string s;
  for (const auto& [name, selected] : rows) s += "[" + CString(name).ToUtf8() + (selected ? " selected]" : "]");
  return s;
}

// The list holds the latest page once, in its stored form, selected; no name shown for it in
// any language.
bool PageXrealListInOneForm(const std::vector<std::pair<std::u16string, int>>& rows) {
  int latest = 0;
  for (const auto& [name, selected] : rows) {
    if (name == u"Latest Page" || name == u"最新頁面") return false;
    if (name == u"最新页面") latest += selected ? 1 : 100;
  }
  return latest == 1;
}

// English, the four-chart page chosen from the Layouts menu; a restart in English; a start on the
// page list the old code left behind; then simplified Chinese, traditional Chinese and English
// again from the language menu, each with a restart. At every start the four-chart page, and
// after every exit the page list in one form.
TEST_F(PageRestoreXreal, AFourChartPageComesBackThroughEveryLanguageAndRestart) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager";
  Term().SetStartLanguage(2);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  Term().SetStartLanguage(-1);  // from now on the program's own choice
  ASSERT_TRUE(SettledPage(false)) << "the default page did not settle";
  ASSERT_TRUE(ChooseMenu({"Layouts"}, {{"Four Charts Layout"}})) << "no four-chart layout in the Layouts menu";
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const std::vector<PagePane> page = PageXrealShot(now);
    return PageXrealSettled(page) && std::count_if(page.begin(), page.end(), [](const PagePane& p) {
             return p.kind == kPageXrealChartKind;
           }) == 4;
  }, 60s);
  ASSERT_TRUE(l) << "no page of four charts: " << PageXrealDescribe(PageXrealShot(*Term().Layout()));
  const std::vector<PagePane> four = PageXrealShot(*l);
  Term().Shot("four-1-english");

  const auto restartShowsThePage = [&](const std::string& step) {
    ASSERT_NO_FATAL_FAILURE(ExitWithThePointer());
    const auto rows = PageXrealStoredList(Term().Home());
    EXPECT_TRUE(PageXrealListInOneForm(rows)) << step << ": the page list after the exit: " << PageXrealDescribeList(rows);
    ASSERT_NO_FATAL_FAILURE(StartAndLogInAgain());
    std::optional<UiLayout> again = Term().WaitFor([&](const UiLayout& now) { return PageXrealSame(PageXrealShot(now), four); }, 60s);
    Term().Shot("four-" + step);
    ASSERT_TRUE(again) << step << ": before the exit:\n"
                       << PageXrealDescribe(four) << "after the start:\n"
                       << PageXrealDescribe(PageXrealShot(*Term().Layout()));
  };

  ASSERT_NO_FATAL_FAILURE(restartShowsThePage("2-english-again"));

  // The list as the old code left it after a restart in English and an exit in another language:
  // the latest page's English name selected, its stored name beside it, the page under the latter.
  ASSERT_NO_FATAL_FAILURE(ExitWithThePointer());
  {
    BlobDatabase db;
    ASSERT_TRUE(db.OpenWritable(Term().Home() + "/UserData/80001/storvik.db"));
    ASSERT_TRUE(db.SaveList(1, LayoutInfoList{{u"Latest Page", 0, 1}, {u"最新页面", 1, 0}}));
  }
  ASSERT_NO_FATAL_FAILURE(StartAndLogInAgain());
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return PageXrealSame(PageXrealShot(now), four); }, 60s))
      << "the old list's latest page: " << PageXrealDescribe(PageXrealShot(*Term().Layout()));
  Term().Shot("four-3-old-list");

  // Each switch from the language menu, done once the menu bar reads in the new language and the
  // menu has closed.
  const auto switchTo = [&](const QString& system, const QString& languages, const QString& language, const QString& next) {
    ASSERT_TRUE(ChooseMenu({system}, {{languages}, {language}})) << "no language menu";
    const auto inNext = [&](const UiWindow&, const QJsonObject& spot) {
      return spot["name"].toString().startsWith("menubar:") && spot["text"].toString().startsWith(next);
    };
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return now.popups.isEmpty() && FindSpot(now, inNext).has_value(); }, 30s))
        << "the menu bar did not turn to " << language.toStdString();
  };
  ASSERT_NO_FATAL_FAILURE(switchTo("System", "Language", "简体中文", "系统"));
  ASSERT_NO_FATAL_FAILURE(restartShowsThePage("4-simplified"));
  ASSERT_NO_FATAL_FAILURE(switchTo("系统", "语言", "繁體中文", "系統"));
  ASSERT_NO_FATAL_FAILURE(restartShowsThePage("5-traditional"));
  ASSERT_NO_FATAL_FAILURE(switchTo("系統", "語言", "English", "System"));
  ASSERT_NO_FATAL_FAILURE(restartShowsThePage("6-english"));
}

// The four-chart page in English with its charts made different, the top-left K-line in four
// panes, the top-right one in months, the tick chart in one pane and the intraday chart in two with
// OBV, a fifth chart (the top-left one split) set to one pane, and the order panel floated: after
// the exit and a start each chart shows its panes and period again (the top-left one its four: the
// fifth chart wrote none of its settings), and the panel floats at the size it had.
TEST_F(PageRestoreXreal, EachChartOfTheFourChartPageAndTheFloatingPanelComeBackAsTheyWereLeft) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager";
  Term().SetStartLanguage(2);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(SettledPage(false)) << "the default page did not settle";
  ASSERT_TRUE(ChooseMenu({"Layouts"}, {{"Four Charts Layout"}})) << "no four-chart layout in the Layouts menu";
  const auto klines = [](const std::vector<PagePane>& page) {
    std::vector<PagePane> out;
    for (const PagePane& p : page)
      if (p.kind == kPageXrealChartKind && p.mode == 0) out.push_back(p);
    return out;
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const std::vector<PagePane> page = PageXrealShot(now);
    return PageXrealSettled(page) && klines(page).size() == 2;
  }, 60s);
  ASSERT_TRUE(l) << "no page of four charts: " << PageXrealDescribe(PageXrealShot(*Term().Layout()));
  // The broker's notice pops up over the bottom right chart: the user closes it.
  ASSERT_NO_FATAL_FAILURE(CloseNotice());

  // A click into a K-line's plot (the first K-line in the page's order is the top-left one) makes
  // its chart the active one.
  const auto clickPlot = [&](int index) {
    std::optional<UiLayout> now = Term().Layout();
    ASSERT_TRUE(now);
    std::vector<const UiWindow*> plots;
    for (const UiWindow& w : now->windows)
      if (w.Visible() && w.Spot("kline-plot")) plots.push_back(&w);
    std::sort(plots.begin(), plots.end(), [&](const UiWindow* a, const UiWindow* b) {
      const QPoint pa = X().Origin(a->Xid()).value_or(QPoint()) + a->Rect().topLeft();
      const QPoint pb = X().Origin(b->Xid()).value_or(QPoint()) + b->Rect().topLeft();
      return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
    });
    ASSERT_EQ(plots.size(), 2u);
    std::optional<QPoint> at = Term().SpotCentre(*plots[std::size_t(index)], "kline-plot");
    ASSERT_TRUE(at);
    X().MoveTo(*at);
    Term().Layout();
    X().Click(*at);
    Term().Layout();
  };
  // The top-left chart: four panes from the analysis menu.
  ASSERT_NO_FATAL_FAILURE(clickPlot(0));
  ASSERT_TRUE(ChooseMenu({"Analysis"}, {{"Combinations"}, {"Four Charts"}})) << "no four panes in the analysis menu";
  l = Term().WaitFor([&](const UiLayout& now) {
    const std::vector<PagePane> k = klines(PageXrealShot(now));
    return k.size() == 2 && k[0].panes == 4;
  }, 30s);
  ASSERT_TRUE(l) << "the top-left chart did not take four panes: " << PageXrealDescribe(PageXrealShot(*Term().Layout()));
  // The top-right chart: months from the tool bar.
  ASSERT_NO_FATAL_FAILURE(clickPlot(1));
  ClickSpot([](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "toolbar:32898"; }, "monthly button");
  l = Term().WaitFor([&](const UiLayout& now) {
    const std::vector<PagePane> k = klines(PageXrealShot(now));
    return k.size() == 2 && k[1].period == 7;
  }, 30s);
  ASSERT_TRUE(l) << "the top-right chart did not turn to months: " << PageXrealDescribe(PageXrealShot(*Term().Layout()));

  const std::vector<PagePane> leftK = klines(PageXrealShot(*l));
  ASSERT_EQ(leftK.size(), 2u);
  EXPECT_EQ(leftK[0].panes, 4);
  EXPECT_EQ(leftK[1].panes, 2) << "the top-right chart took the top-left one's panes";
  Term().Shot("as-left-1-two-klines");

  // The tick chart to one pane and the intraday chart to two with OBV in the second: each made
  // active by a click into it, then the tool bar's pane buttons and the indicator strip's OBV.
  const auto chartOfMode = [](const UiLayout& now, int mode) {
    return now.Find([mode](const UiWindow& w) {
      const std::optional<QJsonObject> m = w.Spot("mode");
      return w.Visible() && m && (*m)["text"].toString().toInt() == mode;
    });
  };
  const auto chartSpot = [&](const UiLayout& now, int mode, const QString& name) {
    const UiWindow* w = chartOfMode(now, mode);
    const std::optional<QJsonObject> spot = w ? w->Spot(name) : std::nullopt;
    return spot ? (*spot)["text"].toString() : QString();
  };
  const auto panesOfMode = [](const std::vector<PagePane>& page, int mode) {
    for (const PagePane& p : page)
      if (p.kind == kPageXrealChartKind && p.mode == mode) return p.panes;
    return -1;
  };
  const auto activate = [&](int mode) {
    std::optional<UiLayout> now = Term().Layout();
    ASSERT_TRUE(now);
    const UiWindow* chart = chartOfMode(*now, mode);
    ASSERT_NE(chart, nullptr) << "no chart of mode " << mode;
    std::optional<QPoint> at = Term().Centre(*chart);
    ASSERT_TRUE(at);
    HumanClick(*at);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& after) { return chartSpot(after, mode, "active") == "1"; }, 20s))
        << "a click did not make the chart of mode " << mode << " active";
  };
  const auto toolBar = [](UINT id) {
    return [id](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == QString("toolbar:%1").arg(id); };
  };
  ASSERT_NO_FATAL_FAILURE(activate(2));
  ClickSpot(toolBar(33324), "one-pane button");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return panesOfMode(PageXrealShot(now), 2) == 1; }, 20s))
      << "the tick chart did not take one pane: " << PageXrealDescribe(PageXrealShot(*Term().Layout()));
  ASSERT_NO_FATAL_FAILURE(activate(1));
  ClickSpot(toolBar(33325), "two-pane button");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return panesOfMode(PageXrealShot(now), 1) == 2; }, 20s))
      << "the intraday chart did not take two panes: " << PageXrealDescribe(PageXrealShot(*Term().Layout()));
  ClickSpot([&](const UiWindow& w, const QJsonObject& s) {
    const std::optional<QJsonObject> m = w.Spot("mode");
    return m && (*m)["text"].toString() == "1" && s["name"].toString().startsWith("strip-item:") &&
           s["text"].toString() == "OBV";
  }, "OBV on the intraday chart's strip");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return chartSpot(now, 1, "sub-panes") == "OBV"; }, 20s))
      << "the intraday chart's second pane does not show OBV: " << chartSpot(*Term().Layout(), 1, "sub-panes").toStdString();

  // A fifth chart: the top-left chart split, Charts > Candles in the new half, one pane from the
  // analysis menu. The top-left chart's four panes stay its own.
  // The menu bar offers the analysis menu while a chart is active; it is rebuilt when the active
  // window changes, and a menu is chosen from it once it is.
  const auto analysisOffered = [](const UiLayout& now) {
    return FindSpot(now, [](const UiWindow&, const QJsonObject& s) {
             return s["name"].toString().startsWith("menubar:") && s["text"].toString().startsWith("Analysis");
           }).has_value();
  };
  ASSERT_NO_FATAL_FAILURE(clickPlot(0));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* chart = now.Find([](const UiWindow& w) {
      const std::optional<QJsonObject> panes = w.Spot("kline-panes");
      return w.Visible() && panes && (*panes)["text"].toString() == "4";
    });
    const std::optional<QJsonObject> active = chart ? chart->Spot("active") : std::nullopt;
    return active && (*active)["text"].toString() == "1";
  }, 20s)) << "a click did not make the top-left chart active";
  ASSERT_TRUE(ChooseMenu({"Layouts"}, {{"Split Left"}})) << "no split in the Layouts menu";
  const auto plainHalf = [](const UiWindow&, const QJsonObject& s) {
    return s["name"].toString().startsWith("page-window:") && s["text"].toString().startsWith("0 ");
  };
  ClickSpot(plainHalf, "new half of the split");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !analysisOffered(now); }, 20s))
      << "a click did not make the new half active";
  ASSERT_TRUE(ChooseMenu({"Charts"}, {{"Candles"}})) << "no candles in the Charts menu";
  l = Term().WaitFor([&](const UiLayout& now) { return klines(PageXrealShot(now)).size() == 3 && analysisOffered(now); }, 30s);
  ASSERT_TRUE(l) << "the new half did not become a chart: " << PageXrealDescribe(PageXrealShot(*Term().Layout()));
  // The new chart took the left half of the split: the K-line furthest to the left.
  std::size_t fifth = 0;
  {
    const std::vector<PagePane> page = PageXrealShot(*l);
    int leftmost = INT_MAX;
    for (std::size_t i = 0; i < page.size(); ++i)
      if (page[i].kind == kPageXrealChartKind && page[i].mode == 0 && page[i].place.left() < leftmost) {
        leftmost = page[i].place.left();
        fifth = i;
      }
  }
  ASSERT_TRUE(ChooseMenu({"Analysis"}, {{"Combinations"}, {"One Chart"}})) << "no one pane in the analysis menu";
  l = Term().WaitFor([&](const UiLayout& now) {
    const std::vector<PagePane> page = PageXrealShot(now);
    return fifth < page.size() && page[fifth].panes == 1;
  }, 30s);
  ASSERT_TRUE(l) << "the fifth chart did not take one pane: " << PageXrealDescribe(PageXrealShot(*Term().Layout()));
  {
    std::ifstream in(Term().Home() + "/UserData/80001/setting.ini");
    const std::string settings((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(settings.find("ViewCount1=4"), std::string::npos) << "the fifth chart wrote the top-left one's count:\n"
                                                                 << settings;
  }
  // The order panel floated with F12.
  X().Key("F12");
  l = SettledPage(true);
  ASSERT_TRUE(l) << "the order panel did not float";
  WaitManagerSettled();
  const auto floatingSize = [&](const UiLayout& now) -> std::optional<QSize> {
    const UiWindow* grid = now.Find([](const UiWindow& w) { return w.Id() == kPageXrealPositionsId && w.Visible(); });
    if (!grid || !grid->Xid()) return std::nullopt;
    const std::optional<QRect> g = X().Geometry(grid->Xid());
    return g ? std::optional<QSize>(g->size()) : std::nullopt;
  };
  l = Term().Layout();
  ASSERT_TRUE(l);
  const std::optional<QSize> floated = floatingSize(*l);
  ASSERT_TRUE(floated) << "the floating panel's window is not on the screen";
  const std::vector<PagePane> left = PageXrealShot(*l);
  ASSERT_EQ(klines(left).size(), 3u);
  Term().Shot("as-left-1-before-exit");

  ASSERT_NO_FATAL_FAILURE(ExitWithThePointer());
  ASSERT_NO_FATAL_FAILURE(StartAndLogInAgain());
  // Every chart with the panes it was left with, but the fifth: a chart beyond the four keeps no
  // settings of its own.
  const auto sameCharts = [&](const std::vector<PagePane>& now) {
    if (!PageXrealSame(now, left)) return false;
    for (std::size_t i = 0; i < now.size(); ++i)
      if (i != fifth && now[i].panes != left[i].panes) return false;
    return true;
  };
  l = Term().WaitFor([&](const UiLayout& now) {
    return PageXrealPanelFloats(now, frameHwnd_) == true && sameCharts(PageXrealShot(now)) &&
           chartSpot(now, 1, "sub-panes") == "OBV";
  }, 60s);
  Term().Shot("as-left-2-after-start");
  EXPECT_TRUE(l) << "before the exit:\n"
                 << PageXrealDescribe(left) << "after the start:\n"
                 << PageXrealDescribe(PageXrealShot(*Term().Layout())) << "the intraday chart's sub-panes: "
                 << chartSpot(*Term().Layout(), 1, "sub-panes").toStdString();
  // The floating window once the window manager has placed it.
  WaitManagerSettled();
  std::optional<QSize> again;
  Term().WaitFor([&](const UiLayout& now) { return (again = floatingSize(now)) == floated; }, 20s);
  ASSERT_TRUE(again) << "the floating panel's window is not on the screen after the start";
  EXPECT_EQ(*again, *floated) << "the floating panel came back at " << again->width() << "x" << again->height()
                              << ", left at " << floated->width() << "x" << floated->height();
}

// The page's scenarios that run on the bare X server (false) and under openbox (true).
class PageRestoreBareOrOpenbox : public PageRestoreXreal, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    PageRestoreXreal::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (GetParam() && !StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  }
  // Whether the page's chart and tick view show `product`.
  static bool PageShows(const UiLayout& now, int product) {
    const std::vector<PagePane> page = PageXrealShot(now);
    return PageXrealSettled(page) && std::all_of(page.begin(), page.end(), [&](const PagePane& p) {
             return (p.kind != kPageXrealChartKind && p.kind != 12) || p.product == product;
           });
  }
};

TEST_P(PageRestoreBareOrOpenbox, TheBoardShowsThePickedProductSelectedAfterARestart) {
  Term().SetStartLanguage(2);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(SettledPage(false)) << "the default page did not settle";
  ClickSpot([](const UiWindow& w, const QJsonObject& s) {
    return w.Class() == "MFCGridCtrl" && s["name"].toString().startsWith("cell:") && PageXrealIsSilverName(s["text"].toString());
  }, "silver row on the board");
  // The row clicked shows the selection's colour, which no other row has.
  std::optional<QRgb> selected;
  std::string seen;
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    if (!PageShows(now, kPageXrealSilver)) return false;
    const std::vector<BoardRow> rows = PageXrealBoardRows(X(), now);
    for (const BoardRow& r : rows)
      if (PageXrealIsSilverName(r.name) && PageXrealIsSilverName(PageXrealDrawnPick(rows, r.back))) selected = r.back;
    return selected.has_value();
  }, 30s);
  Term().Shot("pick-1-silver");
  ASSERT_TRUE(l) << "the page did not follow the board to silver, or the board did not select it alone: "
                 << PageXrealDescribe(PageXrealShot(*Term().Layout()));

  ASSERT_NO_FATAL_FAILURE(ExitWithThePointer());
  ASSERT_NO_FATAL_FAILURE(StartAndLogInAgain());
  l = Term().WaitFor([&](const UiLayout& now) {
    return PageShows(now, kPageXrealSilver) &&
           PageXrealIsSilverName(PageXrealDrawnPick(PageXrealBoardRows(X(), now), *selected));
  }, 60s);
  Term().Shot("pick-2-after-start");
  ASSERT_TRUE(l) << "after the start: " << PageXrealDescribe(PageXrealShot(*Term().Layout())) << "the board shows "
                 << (PageXrealDrawnPick(PageXrealBoardRows(X(), *Term().Layout()), *selected, &seen), seen);
  // And it stays there once the board's restoring is over (it ends three seconds after the rows
  // come): the selection is looked at until then and a little longer.
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < until) {
    l = Term().Layout();
    ASSERT_TRUE(l);
    const QString drawn = PageXrealDrawnPick(PageXrealBoardRows(X(), *l), *selected, &seen);
    ASSERT_TRUE(PageXrealIsSilverName(drawn)) << "the board's selection left silver: " << seen;
  }
  Term().Shot("pick-3-stays");
  // The user's next pick on the board takes the selection, and the page follows it.
  ClickSpot([](const UiWindow& w, const QJsonObject& s) {
    return w.Class() == "MFCGridCtrl" && s["name"].toString().startsWith("cell:") && IsGoldName(s["text"].toString());
  }, "gold row on the board");
  l = Term().WaitFor([&](const UiLayout& now) {
    return PageShows(now, kPageXrealGold) && IsGoldName(PageXrealDrawnPick(PageXrealBoardRows(X(), now), *selected));
  }, 30s);
  Term().Shot("pick-4-gold");
  ASSERT_TRUE(l) << "after a click on gold: " << PageXrealDescribe(PageXrealShot(*Term().Layout())) << "the board shows "
                 << (PageXrealDrawnPick(PageXrealBoardRows(X(), *Term().Layout()), *selected, &seen), seen);
}

TEST_P(PageRestoreBareOrOpenbox, FourPanesFromTheToolBarComeBackInTheirOrder) {
  Term().SetStartLanguage(2);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(SettledPage(false)) << "the default page did not settle";
  const auto subPanes = [](const UiLayout& now) {
    const UiWindow* chart = now.Find([](const UiWindow& w) {
      const std::optional<QJsonObject> mode = w.Spot("mode");
      return w.Visible() && mode && (*mode)["text"].toString() == "0" && w.Spot("sub-panes");
    });
    return chart ? (*chart->Spot("sub-panes"))["text"].toString() : QString("(no K-line chart)");
  };
  const auto toolBar = [](UINT id) {
    return [id](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == QString("toolbar:%1").arg(id); };
  };
  // The chart made active by a click into its plot, then one pane and four from the tool bar.
  ClickSpot([](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "kline-plot"; }, "chart plot");
  ClickSpot(toolBar(33324), "one-pane button");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return subPanes(now).isEmpty(); }, 20s))
      << "the chart did not take one pane: " << subPanes(*Term().Layout()).toStdString();
  ClickSpot(toolBar(33327), "four-pane button");
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return subPanes(now).count(',') == 2; }, 20s);
  ASSERT_TRUE(l) << "the chart did not take four panes: " << subPanes(*Term().Layout()).toStdString();
  const QString left = subPanes(*l);
  Term().Shot("panes-1-four");

  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    ASSERT_NO_FATAL_FAILURE(ExitWithThePointer());
    ASSERT_NO_FATAL_FAILURE(StartAndLogInAgain());
    l = Term().WaitFor([&](const UiLayout& now) { return PageXrealSettled(PageXrealShot(now)) && subPanes(now) == left; }, 60s);
    Term().Shot("panes-" + std::to_string(start + 1) + "-after-start");
    ASSERT_TRUE(l) << "left with " << left.toStdString() << ", after the start " << subPanes(*Term().Layout()).toStdString();
  }
}

// A page store the previous version of the terminal wrote (tests/fixtures/previous-version-pages:
// the four-chart page, each of its charts set to one pane and then to four by the tool bar, where
// that version showed VOL, MACD and RSI from the top in each; setting.ini keeps the pane counts and
// no sub-pane names): each chart shows its sub-panes in that order, at the first start of this
// version and at the next.
TEST_P(PageRestoreBareOrOpenbox, APreviousVersionsPageShowsItsSubPanesInTheOrderItShowed) {
  namespace fs = std::filesystem;
  fs::create_directories(Term().Home());
  fs::copy(VRM2_SOURCE_DIR "/tests/fixtures/previous-version-pages/UserData", Term().Home() + "/UserData",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const auto& e : fs::recursive_directory_iterator(Term().Home() + "/UserData"))
    fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
  // Each chart of the page: its display mode (0 K-line, 1 intraday, 2 tick) and its sub-panes.
  const auto charts = [](const UiLayout& now) {
    std::vector<std::pair<QString, QString>> out;
    for (const UiWindow& w : now.windows) {
      const std::optional<QJsonObject> mode = w.Spot("mode");
      const std::optional<QJsonObject> sub = w.Spot("sub-panes");
      if (w.Visible() && mode && sub) out.emplace_back((*mode)["text"].toString(), (*sub)["text"].toString());
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  const std::vector<std::pair<QString, QString>> shown = {
      {"0", "VOL,MACD,RSI"}, {"0", "VOL,MACD,RSI"}, {"1", "VOL,MACD,RSI"}, {"2", "VOL,MACD,RSI"}};
  const auto describe = [&](const UiLayout& now) {
    std::string s;
    for (const auto& [mode, sub] : charts(now)) s += " mode " + mode.toStdString() + ": " + sub.toStdString() + ";";
    return s;
  };
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    if (start > 1) {
      ASSERT_NO_FATAL_FAILURE(ExitWithThePointer());
    }
    ASSERT_NO_FATAL_FAILURE(StartAndLogInAgain());
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      return PageXrealSettled(PageXrealShot(now)) && charts(now) == shown;
    }, 60s);
    Term().Shot("previous-version-" + std::to_string(start));
    ASSERT_TRUE(l) << "the charts show" << describe(*Term().Layout());
  }
}

INSTANTIATE_TEST_SUITE_P(, PageRestoreBareOrOpenbox, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderAWindowManager" : "WithoutAWindowManager"; });

}  // namespace
}  // namespace xreal
