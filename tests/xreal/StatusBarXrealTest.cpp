// The status bar on a real X display, with the pointer only: the zone box's list moves the clock
// into the picked zone, the disclaimer link asks for the disclaimer and the connection icon opens
// the server speed test.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kZoneBoxId = 3103;
constexpr int kSpeedTestStartId = 1227;  // the speed-test dialog's start button
constexpr int kSpeedTestBackId = 1229;   // and its back button, which closes it

const UiWindow* StatusBarXrealBar(const UiLayout& l) {
  return l.Find([](const UiWindow& w) { return w.Visible() && w.Spot("statusbar-clock").has_value(); });
}

QDateTime StatusBarXrealClock(const UiWindow& bar) {
  QDateTime t = QDateTime::fromString(bar.Spot("statusbar-clock")->value("text").toString(), "yyyy-MM-dd HH:mm:ss");
  t.setTimeZone(QTimeZone::utc());
  return t;
}

class StatusBarXreal : public XrealTest {};

TEST_F(StatusBarXreal, TheZoneBoxTheLinkAndTheIconUnderThePointer) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());

  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) {
    const UiWindow* bar = StatusBarXrealBar(now);
    return bar && StatusBarXrealClock(*bar).isValid() &&
           now.Find([](const UiWindow& w) { return w.Id() == kZoneBoxId && w.Visible(); });
  });
  ASSERT_TRUE(l) << "no status bar with its clock and zone box";
  // The notice pushed at login pops up at the bottom right of the screen, over the end of the
  // status bar where the zone box is: the user closes it first.
  Term().WaitFor([&](const UiLayout& now) { return now.Find(IsPushedNotice) != nullptr; }, 10s);
  for (int closed = 0; closed < 5; ++closed) {
    const std::optional<UiLayout> now = Term().Layout();
    const UiWindow* popup = now ? now->Find(IsPushedNotice) : nullptr;
    if (!popup) break;
    const QString hwnd = popup->Hwnd();
    if (const std::optional<QPoint> close = X().CloseButton(popup->Xid())) X().Click(*close);
    else X().CloseWindow(popup->Xid());
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& after) {
      const UiWindow* w = after.ByHwnd(hwnd);
      return !w || !w->Visible();
    }, 10s)) << "the notice did not close";
  }
  l = Term().Layout();
  ASSERT_TRUE(l);
  const QDateTime before = StatusBarXrealClock(*StatusBarXrealBar(*l));
  Term().Shot("1-status-bar");

  // The zone box: a click opens its list, a click on "GMT+8(北京,香港)" picks it.
  const UiWindow* box = l->Find([](const UiWindow& w) { return w.Id() == kZoneBoxId && w.Visible(); });
  std::optional<QPoint> at = Term().Centre(*box);
  ASSERT_TRUE(at);
  // Qt shows the list before the X server maps it and hands it the pointer: a click before then
  // lands on the frame beneath and closes the list unpicked.
  const auto listOpen = [&](const UiLayout& now) { return !now.popups.isEmpty() && X().PointerGrabbed(); };
  // The list opens on the press and stays open through the release only when the release comes
  // within the double-click interval; a program loaded so that it takes longer to reach the
  // release closes the list again (the release picks the zone under it, the one already picked).
  // Once the program has taken the release, a list still open stays open; a closed one is opened
  // again, as the user would.
  for (int attempt = 0; attempt < 3; ++attempt) {
    X().Click(*at);
    if (!Term().WaitFor(listOpen, 10s)) continue;
    l = Term().WaitFor([](const UiLayout& now) { return now.buttons == 0; }, 10s);
    if (l && listOpen(*l)) break;
    ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return now.popups.isEmpty(); }, 10s));
  }
  ASSERT_TRUE(l && listOpen(*l)) << "the zone list did not open";
  Term().Shot("2-zone-list");
  const QJsonObject list = l->popups.first().toObject();
  QRect item;
  for (const QJsonValue& v : list["items"].toArray())
    if (v.toObject()["text"].toString() == QStringLiteral("GMT+8(北京,香港)")) {
      const QJsonObject r = v.toObject()["rect"].toObject();
      item = QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt());
    }
  ASSERT_FALSE(item.isEmpty()) << "no GMT+8 entry in the visible part of the list";
  std::optional<QPoint> listOrigin = X().Origin(list["xid"].toString().toULong());
  ASSERT_TRUE(listOrigin);
  X().Click(*listOrigin + item.center());

  // The clock runs eight hours ahead of where it ran (the user's zone was the server's).
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* bar = StatusBarXrealBar(now);
    if (!bar) return false;
    const qint64 moved = before.secsTo(StatusBarXrealClock(*bar));
    return moved >= 8 * 3600 && moved < 8 * 3600 + 120;
  }, 20s);
  ASSERT_TRUE(l) << "the clock did not move into GMT+8";
  Term().Shot("3-gmt8");

  // The disclaimer link opens the short disclaimer; its button closes it.
  const UiWindow* bar = StatusBarXrealBar(*l);
  at = Term().SpotCentre(*bar, "statusbar-link");
  ASSERT_TRUE(at);
  X().Click(*at);
  const auto disclaimerShown = [](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Id() == 2031 && w.Visible(); }) != nullptr;
  };
  l = Term().WaitFor(disclaimerShown, 20s);
  ASSERT_TRUE(l) << "the link opened no disclaimer";
  Term().Layout();  // one more turn: the dialog has painted itself
  Term().Shot("3b-disclaimer");
  const UiWindow* ok = l->Find([](const UiWindow& w) { return w.Id() == 110001 && w.Visible(); });
  ASSERT_NE(ok, nullptr);
  at = Term().Centre(*ok);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) { return !disclaimerShown(now); }, 20s);
  ASSERT_TRUE(l) << "the disclaimer's button did not close it";
  bar = StatusBarXrealBar(*l);
  ASSERT_NE(bar, nullptr);

  // The connection icon opens the server speed test.
  at = Term().SpotCentre(*bar, "statusbar-icon");
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Id() == kSpeedTestStartId && w.Visible(); }) != nullptr;
  }, 20s);
  ASSERT_TRUE(l) << "the icon did not open the speed test";
  Term().Layout();  // one more turn: the dialog has painted itself
  Term().Shot("4-speed-test");
  const UiWindow* back = l->Find([](const UiWindow& w) { return w.Id() == kSpeedTestBackId && w.Visible(); });
  ASSERT_NE(back, nullptr);
  at = Term().Centre(*back);
  ASSERT_TRUE(at);
  X().Click(*at);
  EXPECT_TRUE(Term().WaitFor([](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Id() == kSpeedTestStartId && w.Visible(); }) == nullptr;
  }, 20s)) << "the speed test stayed open";
}

}  // namespace
}  // namespace xreal
