// The indicator strip's settings box (設置), opened by a click on its button under the chart and
// closed each way a user closes it (Escape, its 取消, the window's close), on the bare X server and
// under openbox: each next click on the button opens the box again; then the strip's ">>" menu of
// the names that do not fit, opened by a click and closed by Escape, twice; once they are closed a
// click on an indicator of the strip puts that indicator into the chart's sub-pane.
#include <gtest/gtest.h>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kStripShownListId = 742;  // the settings box's list of the indicators shown
constexpr int kStripCancelId = 2;

class StripSettingsXreal : public XrealBareOrOpenboxTest {
 protected:
  static std::optional<FoundSpot> Settings(const UiLayout& l) {
    return FindSpot(l, [](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "strip-settings"; });
  }
  static const UiWindow* Box(const UiLayout& l) {
    const UiWindow* list = l.Find([](const UiWindow& w) { return w.Id() == kStripShownListId && w.Visible(); });
    return list ? l.ByHwnd(list->Parent()) : nullptr;
  }
  // Whether the box has the keyboard: the program's focus is in it and the X server gives it the keys.
  bool BoxTakesKeys(const UiLayout& now) {
    const UiWindow* box = Box(now);
    const UiWindow* top = TopLevelOf(now, now.focus);
    return box && top && top->Hwnd() == box->Hwnd() && box->Xid() && OnScreen(box->Xid()) && TakesKeys(now, now.focus);
  }
  // One click on the settings button; the box once it shows and takes the keys (nullopt when it
  // did not open).
  std::optional<UiLayout> OpenBox() {
    std::optional<UiLayout> l = Term().Layout();
    if (!l || !Settings(*l)) return std::nullopt;
    std::optional<QPoint> at = SpotPoint(*Settings(*l));
    if (!at) return std::nullopt;
    X().MoveTo(*at);
    X().Click(*at);
    return Term().WaitFor([&](const UiLayout& now) { return BoxTakesKeys(now); }, 20s);
  }
};

TEST_P(StripSettingsXreal, TheBoxOpensAgainAfterEachWayOfClosingItAndTheStripActsAfterIt) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return Settings(now).has_value(); }, 60s))
      << "no settings button on the chart's indicator strip";

  struct Way {
    const char* name;
    std::function<void(const UiLayout&)> close;
  };
  const std::vector<Way> ways = {
      {"Escape", [&](const UiLayout&) { X().Key("Escape"); }},
      {"cancel", [&](const UiLayout& l) {
         const UiWindow* cancel = l.Control(Box(l)->Hwnd(), kStripCancelId);
         ASSERT_NE(cancel, nullptr);
         std::optional<QPoint> at = Term().Centre(*cancel);
         ASSERT_TRUE(at);
         X().MoveTo(*at);
         X().Click(*at);
       }},
      {"the window's close", [&](const UiLayout& l) { X().CloseWindow(Box(l)->Xid()); }},
      {"Escape again", [&](const UiLayout&) { X().Key("Escape"); }},
  };
  int step = 0;
  for (const Way& way : ways) {
    SCOPED_TRACE(std::string("closed by ") + way.name);
    std::optional<UiLayout> l = OpenBox();
    if (!l) {
      const std::optional<UiLayout> now = Term().Layout();
      FAIL() << "a click on the settings button opened no box; the program's capture "
             << (now ? now->capture.toStdString() : "?") << ", buttons held " << (now ? now->buttons : -1)
             << ", focus " << (now ? now->focus.toStdString() : "?") << ", active " << (now ? now->active.toStdString() : "?")
             << (now && Box(*now) ? ", the box shows" : "");
    }
    Term().Shot(std::to_string(++step) + "-box-open");
    ASSERT_NO_FATAL_FAILURE(way.close(*l));
    ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return Box(now) == nullptr; }, 20s)) << "the box stayed";
  }
  // The ">>" menu opens at each click, Escape closing it each time.
  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE("the >> menu, time " + std::to_string(round));
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const std::optional<FoundSpot> more =
        FindSpot(*l, [](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "strip-more"; });
    ASSERT_TRUE(more) << "no >> cell on the strip";
    std::optional<QPoint> at = SpotPoint(*more);
    ASSERT_TRUE(at);
    X().MoveTo(*at);
    X().Click(*at);
    l = Term().WaitFor([](const UiLayout& now) { return !now.popups.isEmpty() && now.buttons == 0; }, 20s);
    ASSERT_TRUE(l) << "a click on >> opened no menu";
    Term().Shot(std::to_string(++step) + "-more-menu");
    X().Key("Escape");
    ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return now.popups.isEmpty(); }, 20s)) << "the menu stayed";
  }
  // The box and the menu closed by Escape with the pointer still on their buttons: one click on an
  // indicator the sub-pane does not show puts it there.
  std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  const auto subPanes = [](const UiLayout& now) {
    const std::optional<FoundSpot> f =
        FindSpot(now, [](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "sub-panes"; });
    return f ? f->spot["text"].toString() : QString();
  };
  const QString before = subPanes(*l);
  const std::optional<FoundSpot> item = FindSpot(*l, [&](const UiWindow&, const QJsonObject& s) {
    return s["name"].toString().startsWith("strip-item:") && !before.split(',').contains(s["text"].toString());
  });
  ASSERT_TRUE(item) << "no indicator on the strip that the chart does not show: " << before.toStdString();
  const QString name = item->spot["text"].toString();
  std::optional<QPoint> at = SpotPoint(*item);
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) { return subPanes(now).split(',').contains(name); }, 20s);
  Term().Shot(std::to_string(++step) + "-indicator-clicked");
  EXPECT_TRUE(l) << "a click on " << name.toStdString() << " left the sub-panes at " << subPanes(*Term().Layout()).toStdString();
}

INSTANTIATE_TEST_SUITE_P(, StripSettingsXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderAWindowManager" : "WithoutAWindowManager"; });

}  // namespace
}  // namespace xreal
