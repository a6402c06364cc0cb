// The tool bar on a real X display, with the pointer only: a period button changes the active
// chart's period, and in a narrow frame a hidden period is picked from the overflow menu.
#include <gtest/gtest.h>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kToolBarPeriodListId = 5105;  // the chart's period list, which shows its period
constexpr int kToolBarRestoreId = 10002;     // the title bar's maximise or restore button

const UiWindow* ToolBarXrealBar(const UiLayout& l, const QString& spot) {
  return l.Find([&](const UiWindow& w) { return w.Visible() && w.Spot(spot).has_value(); });
}

class ToolBarXreal : public XrealTest {};

TEST_F(ToolBarXreal, APeriodButtonAndTheOverflowMenuUnderThePointer) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());

  // The chart is made active by a click into it (below its period list).
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Id() == kToolBarPeriodListId && w.Visible(); }) &&
           ToolBarXrealBar(now, "toolbar:32891");
  });
  ASSERT_TRUE(l) << "no chart or no tool bar";
  const UiWindow* period = l->Find([](const UiWindow& w) { return w.Id() == kToolBarPeriodListId && w.Visible(); });
  const QString periodHwnd = period->Hwnd();
  const QString before = period->Text();
  std::optional<QPoint> at = Term().Centre(*period);
  ASSERT_TRUE(at);
  X().Click(*at + QPoint(0, 200));
  Term().Shot("1-main-frame");

  // The first period button the bar shows that the chart does not show yet.
  const UiWindow* bar = ToolBarXrealBar(*l, "toolbar:32891");
  QString pick;
  for (const char* id : {"toolbar:32891", "toolbar:32890"}) {
    const QString caption = bar->Spot(id)->value("text").toString();
    if (pick.isEmpty() && !caption.isEmpty() && !before.startsWith(caption.left(1))) pick = id;
  }
  ASSERT_FALSE(pick.isEmpty());
  at = Term().SpotCentre(*bar, pick);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* p = now.ByHwnd(periodHwnd);
    return p && p->Text() != before;
  }, 20s);
  ASSERT_TRUE(l) << "the chart's period stayed " << before.toStdString();
  const QString afterButton = l->ByHwnd(periodHwnd)->Text();
  Term().Shot("2-period-button");

  // The frame opens maximised; restored to its normal size it is narrow on this screen: the
  // overflow button lists the hidden periods; a click on "Day"/"日线" in its menu changes the
  // chart again.
  const UiWindow* restore = l->Find([](const UiWindow& w) { return w.Id() == kToolBarRestoreId && w.Visible() && w.Child(); });
  ASSERT_NE(restore, nullptr);
  at = Term().Centre(*restore);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([](const UiLayout& now) { return ToolBarXrealBar(now, "toolbar:33430") != nullptr; }, 20s);
  ASSERT_TRUE(l) << "no overflow button on a narrow frame";
  at = Term().SpotCentre(*ToolBarXrealBar(*l, "toolbar:33430"), "toolbar:33430");
  ASSERT_TRUE(at);
  // The pointer rests on the button before the click, as a user's does.
  X().MoveTo(*at);
  Term().Layout();
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) { return !now.popups.isEmpty() && X().PointerGrabbed(); }, 10s);
  ASSERT_TRUE(l) << "the overflow menu did not open";
  Term().Layout();
  Term().Shot("3-overflow-menu");
  const QJsonObject menu = l->popups.first().toObject();
  QRect item;
  for (const QJsonValue& v : menu["items"].toArray()) {
    const QString text = v.toObject()["text"].toString();
    if (text == QStringLiteral("日线") || text == QStringLiteral("日線") || text == QStringLiteral("Day")) {
      const QJsonObject r = v.toObject()["rect"].toObject();
      item = QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt());
    }
  }
  ASSERT_FALSE(item.isEmpty()) << "no day entry in the overflow menu";
  std::optional<QPoint> origin = X().Origin(menu["xid"].toString().toULong());
  ASSERT_TRUE(origin);
  X().Click(*origin + item.center());
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* p = now.ByHwnd(periodHwnd);
    return p && p->Text() != afterButton;
  }, 20s);
  ASSERT_TRUE(l) << "the chart did not follow the overflow menu";
  Term().Shot("4-day-from-the-menu");
}

}  // namespace
}  // namespace xreal
