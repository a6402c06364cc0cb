// Each interface language on a real display, as a new user meets it: every menu of the menu bar
// reads whole and in that language, the last entry of the bar is inside the bar's window, and the
// boxes that once came up empty (printing without a printer, the sub-chart reversal's question)
// hold their text, and the chart's own menu reads in the language. The screens are saved.
#include <gtest/gtest.h>

#include <QImage>

#include <map>
#include <string>

#include "XrealKit.h"
#include "support/ScriptKit.h"

namespace xreal {
namespace {

constexpr int kMessageBoxFirstButton = 1;      // the program-wide message box's buttons
constexpr int kMessageBoxSecondButton = 2011;
constexpr int kMessageBoxTextTop = 30;         // the message area starts this far below the box's top

// A menu entry as the user reads it: "打印(&P)\tCtrl+P" reads "打印(P)".
QString LanguageWalkShown(const QString& text) {
  QString shown = text.section(u'\t', 0, 0);
  shown.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
  shown.remove(u'&');
  shown.replace(u'\x01', u'&');
  return shown;
}

const UiWindow* LanguageWalkMenuBar(const UiLayout& l) {
  return l.Find([](const UiWindow& w) { return w.Visible() && w.Spot("menubar:0").has_value(); });
}

// The open message box: a shown top-level dialog with the program's box's first button.
const UiWindow* LanguageWalkBox(const UiLayout& l) {
  return l.Find([&](const UiWindow& top) {
    if (!top.Visible() || top.Child() || top.Class() != QStringLiteral("#32770")) return false;
    return l.Find([&](const UiWindow& w) {
             return w.Visible() && w.Child() && w.Id() == kMessageBoxFirstButton && w.Parent() == top.Hwnd();
           }) != nullptr;
  });
}

class LanguageWalkXreal : public XrealTest, public ::testing::WithParamInterface<int> {
 protected:
  // The pixels of the box's message area that are not its background: the text's.
  int BoxTextPixels(const UiWindow& box) {
    const std::optional<QPoint> origin = X().Origin(box.Xid());
    if (!origin) return -1;
    const QImage screen = X().Screen();
    // Between the caption strip and the buttons (which sit in the box's last 34 pixels).
    const QRect area(origin->x() + 10, origin->y() + kMessageBoxTextTop, box.Rect().width() - 20,
                     box.Rect().height() - kMessageBoxTextTop - 34);
    std::map<QRgb, int> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) ++colours[screen.pixel(x, y)];
    int background = 0, all = 0;
    for (const auto& [colour, n] : colours) background = std::max(background, n), all += n;
    return all - background;
  }

  // Waits for the message box, checks that its message area holds text, saves the screen and
  // answers it with its first or second button.
  void ExpectBoxWithText(const std::string& step, bool second) {
    std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return LanguageWalkBox(now) != nullptr; }, 20s);
    ASSERT_TRUE(l) << step << ": no message box came up";
    Term().Layout();  // one more turn: the box has painted itself
    l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* box = LanguageWalkBox(*l);
    ASSERT_NE(box, nullptr);
    Term().Shot(step);
    EXPECT_GT(BoxTextPixels(*box), 40) << step << ": the box shows no text";
    const int answer = second ? kMessageBoxSecondButton : kMessageBoxFirstButton;
    const UiWindow* button = l->Find([&](const UiWindow& w) {
      return w.Visible() && w.Child() && w.Id() == answer && w.Parent() == box->Hwnd();
    });
    ASSERT_NE(button, nullptr);
    const std::optional<QPoint> at = Term().Centre(*button);
    ASSERT_TRUE(at);
    X().Click(*at);
    ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return LanguageWalkBox(now) == nullptr; }, 20s))
        << step << ": the box did not close";
  }
};

TEST_P(LanguageWalkXreal, EveryMenuAndTheOnceEmptyBoxesReadInTheLanguage) {
  const int language = GetParam();
  const scriptkit::Scripts& scripts = scriptkit::GetScripts();
  ASSERT_TRUE(scripts.Loaded()) << scripts.Error();
  // Each language's own name in the language menu is written in its own script.
  const auto foreign = [&](QString text) {
    for (const char* name : {"简体中文", "繁體中文"}) text.remove(QString::fromUtf8(name));
    return scripts.Foreign(text.toStdString(), language);
  };
  const std::string tag = "lang" + std::to_string(language);
  // The entries of the open pop-up, each whole and in the language; how many there are.
  const auto checkEntries = [&](const UiLayout& now, const char* what) {
    int items = 0;
    for (const QJsonValue& v : now.popups.first().toObject()["items"].toArray()) {
      const QString text = LanguageWalkShown(v.toObject()["text"].toString());
      EXPECT_FALSE(text.trimmed().isEmpty()) << what << " without text";
      EXPECT_EQ(foreign(text), "") << text.toStdString();
      ++items;
    }
    return items;
  };

  Term().SetStartLanguage(language);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return LanguageWalkMenuBar(now) != nullptr; });
  ASSERT_TRUE(l) << "no menu bar";
  Term().Shot(tag + "-0-main");

  // Every menu of the bar: its title and entries whole and in the language; the entry's spot
  // lies inside the bar's window, so a click anywhere on it opens it.
  const UiWindow* bar = LanguageWalkMenuBar(*l);
  int entries = 0;
  while (bar->Spot("menubar:" + QString::number(entries))) ++entries;
  ASSERT_GE(entries, 4);
  for (int i = 0; i < entries; ++i) {
    const QString spot = "menubar:" + QString::number(i);
    const QJsonObject s = *bar->Spot(spot);
    const QString title = s["text"].toString();
    SCOPED_TRACE(title.toStdString());
    EXPECT_FALSE(title.isEmpty());
    EXPECT_EQ(foreign(title), "");
    const QJsonObject r = s["rect"].toObject();
    EXPECT_LE(r["x"].toInt() + r["w"].toInt(), bar->Rect().width()) << "the entry runs out of the bar's window";

    // Opened with a click on the entry's right part, where it once lay outside the bar.
    const std::optional<QPoint> centre = Term().SpotCentre(*bar, spot);
    ASSERT_TRUE(centre);
    X().Click(*centre + QPoint(r["w"].toInt() / 2 - 4, 0));
    l = Term().WaitFor([](const UiLayout& now) { return !now.popups.isEmpty() && now.buttons == 0; }, 15s);
    ASSERT_TRUE(l) << "the menu did not open";
    Term().Layout();
    Term().Shot(tag + "-menu-" + std::to_string(i));
    EXPECT_GT(checkEntries(*l, "an entry"), 0);
    X().Key("Escape");
    ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return now.popups.isEmpty(); }, 15s));
    l = Term().Layout();
    ASSERT_TRUE(l);
    bar = LanguageWalkMenuBar(*l);
    ASSERT_NE(bar, nullptr);
  }

  // Printing on a display without a printer: the box says why.
  const QString print[] = {QStringLiteral("打印"), QStringLiteral("列印"), QStringLiteral("Print")};
  const QString preview[] = {QStringLiteral("预览"), QStringLiteral("預覽"), QStringLiteral("Preview")};
  bool opened = false;
  for (int i = 0; i < entries && !opened; ++i) {
    const std::optional<QPoint> centre = Term().SpotCentre(*bar, "menubar:" + QString::number(i));
    ASSERT_TRUE(centre);
    X().Click(*centre);
    opened = ChooseFromPopup(
        [&](const QString& t) { return t.startsWith(print[language]) && !t.contains(preview[language]); }, 5s);
    if (!opened) {
      X().Key("Escape");
      ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return now.popups.isEmpty(); }, 15s));
    }
  }
  ASSERT_TRUE(opened) << "no print entry in the menus";
  ASSERT_NO_FATAL_FAILURE(ExpectBoxWithText(tag + "-1-print", false));

  // The chart's menu: axis, flip, the sub-charts too; the question before the chart turns over.
  // A K-line chart of the default page (its screen window tells its mode).
  const auto kline = [](const UiWindow& w) {
    const std::optional<QJsonObject> mode = w.Spot("mode");
    return w.Visible() && mode && (*mode)["text"].toString() == "0";
  };
  l = Term().WaitFor([&](const UiLayout& now) { return now.Find(kline) != nullptr; });
  ASSERT_TRUE(l) << "no K-line chart";
  const UiWindow* chart = l->Find(kline);
  const std::optional<QPoint> inChart = Term().Centre(*chart);
  ASSERT_TRUE(inChart);
  X().Click(*inChart, 3);
  const QString axis[] = {QStringLiteral("坐标"), QStringLiteral("座標"), QStringLiteral("Axis")};
  const QString flip[] = {QStringLiteral("坐标翻转"), QStringLiteral("座標翻轉"), QStringLiteral("Flip")};
  const QString subCharts[] = {QStringLiteral("翻转副图"), QStringLiteral("翻轉副圖"), QStringLiteral("Sub-charts Too")};
  // The flip entry sits in the axis entry, or beside it where the language's menu has it so.
  QString chosen;
  ASSERT_TRUE(ChooseFromPopup([&](const QString& t) {
    const QString shown = LanguageWalkShown(t);
    if (!shown.startsWith(axis[language]) && !shown.startsWith(flip[language])) return false;
    chosen = shown;
    return true;
  }));
  if (!chosen.startsWith(flip[language])) {
    ASSERT_TRUE(ChooseFromPopup([&](const QString& t) { return LanguageWalkShown(t).startsWith(flip[language]); }));
  }
  ASSERT_TRUE(ChooseFromPopup([&](const QString& t) { return LanguageWalkShown(t).startsWith(subCharts[language]); }));
  ASSERT_NO_FATAL_FAILURE(ExpectBoxWithText(tag + "-2-reverse-question", true));

  // The chart's own menu: every entry whole and in the language.
  X().Click(*inChart, 3);
  l = Term().WaitFor([](const UiLayout& now) { return !now.popups.isEmpty(); }, 15s);
  ASSERT_TRUE(l) << "the chart menu did not open";
  Term().Layout();
  Term().Shot(tag + "-3-chart-menu");
  EXPECT_GT(checkEntries(*l, "a chart menu entry"), 5);
  X().Key("Escape");
  EXPECT_TRUE(Term().WaitFor([](const UiLayout& now) { return now.popups.isEmpty(); }, 15s));
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageWalkXreal, ::testing::Values(0, 1, 2));

}  // namespace
}  // namespace xreal
