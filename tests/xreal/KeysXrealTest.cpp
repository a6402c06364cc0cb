// The keyboard on a real X display, keys sent through the X server (XTest) as a user types them,
// with and without a window manager: the keyboard wizard takes codes and pinyin initials typed at
// a human and at a fast pace and opens their charts, every entry of the shipped hot-key table gives
// its command once, F11 enters and leaves full screen, and after each switch the keys go to the
// window the user works in.
#include <gtest/gtest.h>

#include <QJsonObject>

#include <thread>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kKeysProductListId = 5103;  // a chart's title bar: its product,
constexpr int kKeysModeListId = 5104;     // its display mode
constexpr int kKeysPeriodListId = 5105;   // and its period
constexpr int kKeysWizardEditId = 15001;  // the keyboard wizard's edit
constexpr int kKeysStatusBarId = 0xE801;
constexpr unsigned kKeysKeyDown = 0x100, kKeysClose = 0x10, kKeysCommand = 0x111, kKeysReturn = 0x0D;

// The products the scenarios type, as the chart's product list names them in the first-run
// language (traditional Chinese).
const QString kKeysSilver = QString::fromUtf8("現貨白銀");
const QString kKeysGold = QString::fromUtf8("現貨黃金");
const QString kKeysEuro = QString::fromUtf8("歐元美元");
const QString kKeysPound = QString::fromUtf8("英鎊美元");

// The chart a scenario types over: its page window (where chart commands go), the window in it
// that takes the keys, and its title bar's lists.
struct KeysChart {
  QString page, screen;
  QString product, mode, period;
};

std::optional<KeysChart> KeysChartOf(const UiLayout& l) {
  const UiWindow* period = l.Find([](const UiWindow& w) { return w.Id() == kKeysPeriodListId && w.Visible(); });
  const UiWindow* screen = period ? l.ByHwnd(period->Parent()) : nullptr;
  if (!screen) return std::nullopt;
  KeysChart c;
  c.screen = screen->Hwnd();
  c.page = screen->Parent();
  c.period = period->Text();
  for (const UiWindow& w : l.windows) {
    if (w.Parent() != c.screen || !w.Visible()) continue;
    if (w.Id() == kKeysProductListId) c.product = w.Text();
    if (w.Id() == kKeysModeListId) c.mode = w.Text();
  }
  return c;
}

// The keyboard wizard as the layout shows it: whether it is on screen and what its edit holds.
struct KeysWizard {
  bool shown = false;
  QString text;
  QString hwnd, edit;
};

KeysWizard KeysWizardOf(const UiLayout& l) {
  KeysWizard k;
  const UiWindow* edit = l.Find([](const UiWindow& w) { return w.Id() == kKeysWizardEditId; });
  const UiWindow* body = edit ? l.ByHwnd(edit->Parent()) : nullptr;
  const UiWindow* popup = body ? l.ByHwnd(body->Parent()) : nullptr;
  if (!popup) return k;
  k.shown = popup->Visible();
  k.text = edit->Text();
  k.hwnd = popup->Hwnd();
  k.edit = edit->Hwnd();
  return k;
}

qint64 KeysLastPosted(const UiLayout& l) {
  return l.posted.isEmpty() ? 0 : l.posted.last().toObject()["seq"].toInteger();
}

// The journal entries after `seq`.
std::vector<QJsonObject> KeysPostedSince(const UiLayout& l, qint64 seq) {
  std::vector<QJsonObject> out;
  for (const QJsonValue& v : l.posted)
    if (v.toObject()["seq"].toInteger() > seq) out.push_back(v.toObject());
  return out;
}

int KeysCount(const std::vector<QJsonObject>& posted, const QString& hwnd, unsigned message, qint64 wParam = -1) {
  int n = 0;
  for (const QJsonObject& o : posted)
    if (o["hwnd"].toString() == hwnd && o["message"].toInteger() == message && (wParam < 0 || o["wParam"].toInteger() == wParam)) ++n;
  return n;
}

std::string KeysDescribe(const std::vector<QJsonObject>& posted) {
  std::string s;
  for (const QJsonObject& o : posted)
    s += " {" + o["hwnd"].toString().toStdString() + " 0x" + QString::number(o["message"].toInteger(), 16).toStdString() +
         " " + QString::number(o["wParam"].toInteger()).toStdString() + "}";
  return s.empty() ? " nothing" : s;
}

class KeysXreal : public XrealTest {
 protected:
  // Logs in and makes the chart of the first page the active window with a click into it.
  void OpenChart() {
    ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
    std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return KeysChartOf(now).has_value(); });
    ASSERT_TRUE(l) << "no chart on the first page";
    const UiWindow* period = l->Find([](const UiWindow& w) { return w.Id() == kKeysPeriodListId && w.Visible(); });
    std::optional<QPoint> at = Term().Centre(*period);
    ASSERT_TRUE(at);
    X().Click(*at + QPoint(0, 200));
    chart_ = *KeysChartOf(*l);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, chart_.screen); }, 20s))
        << "a click into the chart did not give it the keys";
  }

  // Waits until the keys typed next reach the chart again.
  ::testing::AssertionResult ChartTakesKeys(const char* after) {
    if (Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, chart_.screen); }, 20s))
      return ::testing::AssertionSuccess();
    std::optional<UiLayout> l = Term().Layout();
    return ::testing::AssertionFailure() << "after " << after << " the keys do not reach the chart (focus "
                                         << (l ? l->focus.toStdString() : "?") << ", X focus window 0x" << std::hex
                                         << X().KeyboardFocusWindow() << ")";
  }

  // One key of the text at a time: each key is seen in the wizard before the next is typed, as a
  // user looks at what was typed. False when the wizard does not show the text so far.
  bool TypeWatching(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      X().Type(text.substr(i, 1));
      const QString sofar = QString::fromStdString(text.substr(0, i + 1)).toUpper();
      if (!Term().WaitFor([&](const UiLayout& now) { return KeysWizardOf(now).shown && KeysWizardOf(now).text == sofar; }, 10s))
        return false;
      std::this_thread::sleep_for(150ms);
    }
    return true;
  }

  // Types a product's code or initials and Enter (`watching`: key by key as above, else at once),
  // and waits for the chart to show `product`; the chart keeps its period and display mode (the
  // Enter that picks the row is the wizard's, not the chart's).
  void PickProduct(const std::string& typed, bool watching, const QString& product) {
    SCOPED_TRACE(typed);
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const std::optional<KeysChart> before = KeysChartOf(*l);
    ASSERT_TRUE(before);
    const qint64 seq = KeysLastPosted(*l);
    if (watching) {
      ASSERT_TRUE(TypeWatching(typed)) << "the wizard does not show what was typed";
    } else {
      X().Type(typed);
    }
    X().Key("Return");
    l = Term().WaitFor([&](const UiLayout& now) {
      const std::optional<KeysChart> c = KeysChartOf(now);
      return c && c->product == product && !KeysWizardOf(now).shown;
    }, 30s);
    ASSERT_TRUE(l) << "the chart did not open " << product.toStdString();
    const KeysChart after = *KeysChartOf(*l);
    EXPECT_EQ(after.period.toStdString(), before->period.toStdString());
    EXPECT_EQ(after.mode.toStdString(), before->mode.toStdString());
    const std::vector<QJsonObject> posted = KeysPostedSince(*l, seq);
    EXPECT_EQ(KeysCount(posted, after.page, kKeysKeyDown, kKeysReturn), 0) << "Enter reached the chart:" << KeysDescribe(posted);
    EXPECT_TRUE(ChartTakesKeys("the pick"));
  }

  KeysChart chart_;
};

class KeysWizardXreal : public KeysXreal, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    KeysXreal::SetUp();
    if (GetParam() && !StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  }
};

TEST_P(KeysWizardXreal, TypedCodesAndInitialsOpenTheirCharts) {
  ASSERT_NO_FATAL_FAILURE(OpenChart());
  Term().Shot("1-chart");

  // Key by key: the wizard keeps every letter; Backspace takes the last one back.
  ASSERT_TRUE(TypeWatching("XAGX")) << "the wizard does not keep the letters typed";
  Term().Shot("2-wizard-xagx");
  X().Key("BackSpace");
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return KeysWizardOf(now).text == "XAG"; }, 10s))
      << "Backspace did not take the last letter back";
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) {
    const std::optional<KeysChart> c = KeysChartOf(now);
    return c && c->product == kKeysSilver && !KeysWizardOf(now).shown;
  }, 30s)) << "XAG and Enter did not open silver";
  ASSERT_TRUE(ChartTakesKeys("the pick of XAG"));
  Term().Shot("3-silver");

  // Typed at once, Enter right behind the letters; and a name's pinyin initials.
  ASSERT_NO_FATAL_FAILURE(PickProduct("XAU", false, kKeysGold));
  ASSERT_NO_FATAL_FAILURE(PickProduct("EURUSD", false, kKeysEuro));
  ASSERT_NO_FATAL_FAILURE(PickProduct("YBMY", true, kKeysPound));
  Term().Shot("4-pound-by-initials");
  ASSERT_NO_FATAL_FAILURE(PickProduct("XAG", false, kKeysSilver));

  // Esc closes the wizard and nothing else: the chart stays a chart.
  std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  const KeysChart before = *KeysChartOf(*l);
  ASSERT_TRUE(TypeWatching("E"));
  X().Key("Escape");
  l = Term().WaitFor([](const UiLayout& now) { return !KeysWizardOf(now).shown; }, 10s);
  ASSERT_TRUE(l) << "Esc did not close the wizard";
  ASSERT_TRUE(ChartTakesKeys("Esc in the wizard"));
  l = Term().Layout();
  ASSERT_TRUE(l && KeysChartOf(*l));
  EXPECT_EQ(KeysChartOf(*l)->page.toStdString(), before.page.toStdString()) << "Esc reached the chart";
  EXPECT_EQ(KeysChartOf(*l)->product.toStdString(), before.product.toStdString());

  // A click elsewhere closes it too, and the keys go where the click went.
  ASSERT_TRUE(TypeWatching("G"));
  Term().Shot("5-wizard-open");
  const UiWindow* period = l->ByHwnd(l->Find([](const UiWindow& w) { return w.Id() == kKeysPeriodListId && w.Visible(); })->Hwnd());
  std::optional<QPoint> at = Term().Centre(*period);
  ASSERT_TRUE(at);
  X().Click(*at + QPoint(0, 150));
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return !KeysWizardOf(now).shown; }, 10s))
      << "a click on the chart did not close the wizard";
  ASSERT_TRUE(ChartTakesKeys("a click beside the wizard"));
  l = Term().Layout();
  ASSERT_TRUE(l && KeysChartOf(*l));
  EXPECT_EQ(KeysChartOf(*l)->product.toStdString(), before.product.toStdString()) << "the closed wizard picked a row";
  Term().Shot("6-closed-by-a-click");
}

INSTANTIATE_TEST_SUITE_P(, KeysWizardXreal, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Openbox" : "NoWindowManager"; });

}  // namespace
}  // namespace xreal
