// A tap on a quote board row, as a touchpad gives it (the press and the release reach the X server
// together), right after the chart had the keyboard (by a click into it, or by a code typed into
// its keyboard wizard): the board picks the row and the chart and the tick pane beside it turn to
// that row's product, and the board keeps no capture. The English board's names are longer than
// their column: the pointer resting on one brings up the name's tip, which the tap lands on. Five
// taps, the products taking turns, on the bare X server and under openbox.
#include <gtest/gtest.h>

#include <thread>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kTapProductListId = 5103;  // a chart's title bar: its product
constexpr int kTapWizardEditId = 15001;  // the keyboard wizard's edit

bool TapIsPound(const QString& s) { return s == QStringLiteral("British Pound vs US Dollar"); }
bool TapIsEuro(const QString& s) { return s == QStringLiteral("Euro vs US Dollar"); }
bool TapIsSilver(const QString& s) { return s == QStringLiteral("Spot Silver"); }

// The board's name cell of the product `is` names.
std::optional<FoundSpot> TapRow(const UiLayout& l, bool (*is)(const QString&)) {
  return FindSpot(l, [is](const UiWindow& w, const QJsonObject& s) {
    return w.Class() == "MFCGridCtrl" && CellOf(s).first >= 1 && is(s["text"].toString());
  });
}

// The chart's title bar's product list (its parent is the chart's screen).
const UiWindow* TapChartTitle(const UiLayout& l) {
  return l.Find([](const UiWindow& w) { return w.Id() == kTapProductListId && w.Visible(); });
}

QString TapTickPaneProduct(const UiLayout& l) {
  const std::optional<FoundSpot> f =
      FindSpot(l, [](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "trade-title"; });
  return f ? f->spot["text"].toString() : QString();
}

// The board does not hold the pointer (a tip over a name may: it shows while the pointer rests).
bool TapBoardFree(const UiLayout& l) {
  const UiWindow* capture = l.ByHwnd(l.capture);
  return !capture || capture->Class() != "MFCGridCtrl";
}

bool TapWizardShown(const UiLayout& l) {
  const UiWindow* edit = l.Find([](const UiWindow& w) { return w.Id() == kTapWizardEditId; });
  const UiWindow* body = edit ? l.ByHwnd(edit->Parent()) : nullptr;
  const UiWindow* popup = body ? l.ByHwnd(body->Parent()) : nullptr;
  return popup && popup->Visible();
}

class BoardTapXreal : public XrealBareOrOpenboxTest {};

TEST_P(BoardTapXreal, ATapOnARowRightAfterTheChartHadTheKeysTurnsTheChartToItsProduct) {
  Term().SetStartLanguage(2);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) {
    return TapChartTitle(now) && !TapTickPaneProduct(now).isEmpty() && TapRow(now, TapIsPound) && TapRow(now, TapIsEuro);
  }, 60s);
  ASSERT_TRUE(l) << "no board with the pound and the euro beside a chart and its tick pane";
  const QString screen = TapChartTitle(*l)->Parent();

  for (int round = 0; round < 5; ++round) {
    bool (*is)(const QString&) = round % 2 == 0 ? TapIsPound : TapIsEuro;
    const bool byWizard = round % 2 == 1;
    SCOPED_TRACE("tap " + std::to_string(round + 1) + (byWizard ? " after the wizard" : " after a click into the chart"));
    // A person's pace between rounds: the tap is no second click of the last one.
    std::this_thread::sleep_for(1s);
    // The chart takes the keyboard by a click into it.
    l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* chart = l->ByHwnd(screen);
    ASSERT_NE(chart, nullptr);
    std::optional<QPoint> at = Term().Centre(*chart);
    ASSERT_TRUE(at);
    X().Click(*at + QPoint(0, chart->Rect().height() / 5));
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, screen); }, 20s))
        << "a click into the chart did not give it the keys";
    if (byWizard) {
      // Silver typed into the chart's wizard, key by key at a person's pace, and Return.
      for (const char* key : {"X", "A", "G"}) {
        X().Type(key);
        std::this_thread::sleep_for(150ms);
      }
      ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return TapWizardShown(now); }, 10s)) << "no keyboard wizard";
      X().Key("Return");
      ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) {
        const UiWindow* title = TapChartTitle(now);
        return !TapWizardShown(now) && title && TapIsSilver(title->Text());
      }, 20s)) << "the wizard did not turn the chart to silver";
    }
    // Then the pointer onto the row's name and a tap there.
    l = Term().WaitFor([&](const UiLayout& now) {
      const std::optional<FoundSpot> row = TapRow(now, is);
      return row && SpotPoint(*row).has_value();
    }, 20s);
    ASSERT_TRUE(l) << "the board lost the row";
    at = SpotPoint(*TapRow(*l, is));
    X().MoveTo(*at);
    Term().Layout();
    X().Tap(*at);
    l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* title = TapChartTitle(now);
      return title && is(title->Text()) && is(TapTickPaneProduct(now)) && TapBoardFree(now) && now.buttons == 0;
    }, 20s);
    Term().Shot("tap-" + std::to_string(round + 1));
    if (!l) {
      const std::optional<UiLayout> now = Term().Layout();
      const UiWindow* title = now ? TapChartTitle(*now) : nullptr;
      FAIL() << "after the tap the chart shows " << (title ? title->Text().toStdString() : "?") << ", the tick pane "
             << (now ? TapTickPaneProduct(*now).toStdString() : "?")
             << (now && !TapBoardFree(*now) ? ", and the board holds the pointer" : "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(, BoardTapXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderAWindowManager" : "WithoutAWindowManager"; });

}  // namespace
}  // namespace xreal
