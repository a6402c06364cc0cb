// Every item of the Trade menu on a small screen (1024 x 640) under a window manager, in simplified
// Chinese: each window it opens lies whole on the screen with the title bar the window manager
// puts above it, its close box included, and that close box closes it. The items that hand a page
// to the desktop's browser open no window of the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "XrealKit.h"

namespace xreal {
namespace {

// The shown top-level windows of the program (each once, by its X window).
std::set<unsigned long> FitTopLevels(const UiLayout& l) {
  std::set<unsigned long> out;
  for (const UiWindow& w : l.windows)
    if (w.Visible() && !w.Child() && w.Xid() && !IsPushedNotice(w)) out.insert(w.Xid());
  return out;
}

class TradeWindowsFitXreal : public XrealTest {
 protected:
  QSize ScreenSize() const override { return QSize(1024, 640); }
};

TEST_F(TradeWindowsFitXreal, EveryWindowTheTradeMenuOpensFitsASmallScreen) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  Term().AddProgram("xdg-open");
  Term().SetStartLanguage(0);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  const QRect screen(0, 0, X().Width(), X().Height());
  // The items the menu offers (the configuration leaves some out).
  std::vector<QString> items;
  {
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const auto isEntry = [](const UiWindow&, const QJsonObject& spot) {
      return spot["name"].toString().startsWith("menubar:") && spot["text"].toString().startsWith(QStringLiteral("交易"));
    };
    std::optional<FoundSpot> entry = FindSpot(*l, isEntry);
    ASSERT_TRUE(entry) << "no Trade menu";
    std::optional<QPoint> at = SpotPoint(*entry);
    ASSERT_TRUE(at);
    X().MoveTo(*at);
    X().Click(*at);
    l = Term().WaitFor([](const UiLayout& now) { return !now.popups.isEmpty(); }, 10s);
    ASSERT_TRUE(l) << "the Trade menu did not open";
    for (const QJsonValue& v : l->popups.first().toObject()["items"].toArray()) {
      const QString text = v.toObject()["text"].toString().section('\t', 0, 0).remove('&');
      if (!text.isEmpty() && v.toObject()["enabled"].toBool()) items.push_back(text);
    }
    X().Key("Escape");
    ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return now.popups.isEmpty(); }, 10s));
  }
  ASSERT_GE(items.size(), 8u);
  int windows = 0;
  for (const QString& item : items) {
    SCOPED_TRACE(item.toStdString());
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const std::set<unsigned long> before = FitTopLevels(*l);
    const size_t opened = Term().ProgramCalls("xdg-open").size();
    ASSERT_TRUE(ChooseMenu({"交易"}, {{item}})) << "no " << item.toStdString() << " in the Trade menu";
    // Windows of its own once the window manager has placed them, or a page handed to the browser.
    std::set<unsigned long> made;
    const auto came = [&](const UiLayout& now) {
      made.clear();
      for (unsigned long top : FitTopLevels(now))
        if (!before.count(top) && OnScreen(top) && X().Geometry(top)) made.insert(top);
      return !made.empty() || Term().ProgramCalls("xdg-open").size() > opened;
    };
    ASSERT_TRUE(Term().WaitFor(came, 30s)) << item.toStdString() << " opened nothing";
    if (made.empty()) continue;  // the browser shows it
    ++windows;
    // Where the window manager has put them once it is done.
    WaitManagerSettled();
    ASSERT_TRUE(Term().WaitFor(came, 10s));
    Term().Shot(std::string("item-") + std::to_string(windows));
    bool closeBoxes = true;
    for (unsigned long xid : made) {
      const std::optional<QRect> place = X().Geometry(xid);
      ASSERT_TRUE(place);
      std::cout << item.toStdString() << ": " << place->x() << "," << place->y() << " " << place->width() << "x"
                << place->height() << "\n";
      const std::optional<QPoint> close = X().CloseButton(xid);
      closeBoxes = closeBoxes && close;
      EXPECT_TRUE(screen.contains(*place)) << item.toStdString() << " opens at " << place->x() << "," << place->y()
                                           << " " << place->width() << "x" << place->height() << " on a 1024x640 screen";
      if (close) {
        EXPECT_TRUE(screen.contains(*close)) << item.toStdString() << ": the close box is off the screen at "
                                             << close->x();
      }
    }
    // The user closes it: with the close box of its title bar; a window that draws its own (the
    // order dialog) with Escape, the floating order panel with the same item again.
    for (unsigned long xid : made) {
      const std::optional<QPoint> close = X().CloseButton(xid);
      if (!close) continue;
      X().MoveTo(*close);
      Term().Layout();
      X().Click(*close);
    }
    const auto gone = [&](const UiLayout& now) {
      const std::set<unsigned long> shown = FitTopLevels(now);
      return std::none_of(made.begin(), made.end(), [&](unsigned long xid) { return shown.count(xid) > 0; });
    };
    if (!closeBoxes) {
      X().Key("Escape");
      if (!Term().WaitFor(gone, 5s)) {
        ASSERT_TRUE(ChooseMenu({"交易"}, {{item}}));
      }
    }
    if (!Term().WaitFor(gone, 15s)) {
      ADD_FAILURE() << item.toStdString() << " did not close";
      for (unsigned long xid : made) X().CloseWindow(xid);
      ASSERT_TRUE(Term().WaitFor(gone, 15s)) << item.toStdString() << " stays open";
    }
  }
  EXPECT_GE(windows, 5) << "the Trade menu opened fewer windows than the order, account, report, record and "
                           "settings windows";
}

}  // namespace
}  // namespace xreal
