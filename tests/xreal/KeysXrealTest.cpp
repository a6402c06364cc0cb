// The keyboard on a real X display, keys sent through the X server (XTest) as a user types them,
// with and without a window manager: the keyboard wizard takes codes and pinyin initials typed at
// a human and at a fast pace and opens their charts, every entry of the shipped hot-key table gives
// its command once, F11 enters and leaves full screen, and after each switch the keys go to the
// window the user works in.
#include <gtest/gtest.h>

#include <QJsonObject>

#include <cctype>
#include <set>
#include <thread>

#include "XrealKit.h"
#include "platform/win/DesktopPrograms.h"

namespace xreal {
namespace {

constexpr int kKeysProductListId = 5103;  // a chart's title bar: its product,
constexpr int kKeysModeListId = 5104;     // its display mode
constexpr int kKeysPeriodListId = 5105;   // and its period
constexpr int kKeysWizardEditId = 15001;  // the keyboard wizard's edit
constexpr int kKeysStatusBarId = 0xE801;
constexpr int kKeysOrderConfirmId = 1362;  // the order dialog's confirm button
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
    ASSERT_NO_FATAL_FAILURE(ClickIntoChart());
  }

  void ClickIntoChart() {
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
    const unsigned long xfocus = X().KeyboardFocusWindow();
    const UiWindow* holder = l ? l->Find([&](const UiWindow& w) { return !w.Child() && w.Xid() == xfocus; }) : nullptr;
    return ::testing::AssertionFailure() << "after " << after << " the keys do not reach the chart (focus "
                                         << (l ? l->focus.toStdString() : "?") << ", X focus window 0x" << std::hex << xfocus
                                         << (holder ? " of " + holder->Class().toStdString() + " '" + holder->Text().toStdString() + "'" : "")
                                         << ")";
  }

  // One key of the text at a time: each key is seen in the wizard before the next is typed, as a
  // user looks at what was typed. False when the wizard does not show the text so far.
  bool TypeWatching(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      X().Type(text.substr(i, 1));
      const QString sofar = QString::fromStdString(text.substr(0, i + 1)).toUpper();
      if (!Term().WaitFor([&](const UiLayout& now) { return KeysWizardOf(now).shown && KeysWizardOf(now).text == sofar; }, 10s))
        return false;
      std::this_thread::sleep_for(150ms);  // a person's pace between keys, on purpose: not a wait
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

// What an entry of the hot-key table does, as the table of actions has it.
enum class KeysTarget {
  kChart,       // a command posted to the active chart
  kFrame,       // a command posted to the main window
  kEnterKey,    // Enter posted to the active page window (F5)
  kClose,       // WM_CLOSE posted to the main window (Alt+F4): the exit question opens
  kMaximise,    // the active page window fills the view (F7, posted as a private message)
  kFullTicks,   // the chart shows its full tick list (Ctrl+2, run directly)
  kNewOrder,    // the order dialog opens (F4, run directly)
  kNothing,     // no action (Esc)
};

// What the scenario does after checking a row, so the next row starts from the chart again.
enum class KeysUndo {
  kNone,
  kAgain,     // the same keys once more (a toggle), checked the same way
  kDaily,     // 6+ENTER: the chart back to daily K-lines
  kDismiss,   // the window the keys opened is closed (Esc, else its cancel or close button)
  kDesktop,   // the desktop's calculator started (the kit's, which opens nothing)
};

struct KeysRow {
  const char* keys;  // as the hot-key dialog lists them
  KeysTarget target;
  unsigned command;
  KeysUndo undo;
};

// The shipped table, every entry that has keys, in an order where each row leaves the chart as
// the next row needs it (Esc last: the chart leaves for the quote list on it).
const KeysRow kKeysTable[] = {
    {"0+ENTER", KeysTarget::kChart, 33231, KeysUndo::kNone},
    {"CTRL+1", KeysTarget::kChart, 33232, KeysUndo::kNone},
    {"1+ENTER", KeysTarget::kChart, 32891, KeysUndo::kNone},
    {"2+ENTER", KeysTarget::kChart, 32890, KeysUndo::kNone},
    {"3+ENTER", KeysTarget::kChart, 32889, KeysUndo::kNone},
    {"4+ENTER", KeysTarget::kChart, 32888, KeysUndo::kNone},
    {"5+ENTER", KeysTarget::kChart, 32892, KeysUndo::kNone},
    {"7+ENTER", KeysTarget::kChart, 32897, KeysUndo::kNone},
    {"8+ENTER", KeysTarget::kChart, 32898, KeysUndo::kNone},
    {"6+ENTER", KeysTarget::kChart, 32896, KeysUndo::kNone},
    {"D+ENTER", KeysTarget::kChart, 32899, KeysUndo::kDismiss},
    {"CTRL+2", KeysTarget::kFullTicks, 0, KeysUndo::kDaily},
    {"CTRL+O", KeysTarget::kFrame, 32933, KeysUndo::kDismiss},
    {"ALT+2", KeysTarget::kChart, 33325, KeysUndo::kNone},
    {"ALT+3", KeysTarget::kChart, 33326, KeysUndo::kNone},
    {"ALT+4", KeysTarget::kChart, 33327, KeysUndo::kNone},
    {"ALT+5", KeysTarget::kChart, 33328, KeysUndo::kNone},
    {"ALT+1", KeysTarget::kChart, 33324, KeysUndo::kNone},
    {"CTRL+Q", KeysTarget::kChart, 33370, KeysUndo::kNone},
    {"CTRL+N", KeysTarget::kChart, 33365, KeysUndo::kNone},
    {"CTRL+R", KeysTarget::kChart, 33371, KeysUndo::kAgain},
    {"CTRL+X", KeysTarget::kChart, 33442, KeysUndo::kDismiss},
    {"CTRL+F", KeysTarget::kFrame, 33333, KeysUndo::kDismiss},
    {"CTRL+J", KeysTarget::kFrame, 33454, KeysUndo::kDesktop},
    {"F5", KeysTarget::kEnterKey, 0, KeysUndo::kDaily},
    {"F7", KeysTarget::kMaximise, 0, KeysUndo::kAgain},
    {"F8", KeysTarget::kChart, 33479, KeysUndo::kNone},
    {"SHIFT+F8", KeysTarget::kChart, 32971, KeysUndo::kNone},
    {"HOME", KeysTarget::kChart, 32975, KeysUndo::kNone},
    {"END", KeysTarget::kChart, 32976, KeysUndo::kNone},
    {"F9", KeysTarget::kFrame, 33237, KeysUndo::kNone},
    {"CTRL+S", KeysTarget::kFrame, 32974, KeysUndo::kNone},
    {"F11", KeysTarget::kFrame, 33226, KeysUndo::kDismiss},
    {"F4", KeysTarget::kNewOrder, 0, KeysUndo::kDismiss},
    {"F12", KeysTarget::kFrame, 33722, KeysUndo::kDismiss},
    {"F3", KeysTarget::kFrame, 33723, KeysUndo::kDismiss},
    {"F2", KeysTarget::kFrame, 33732, KeysUndo::kDismiss},
    {"ALT+F4", KeysTarget::kClose, 0, KeysUndo::kDismiss},
    {"ESC", KeysTarget::kNothing, 0, KeysUndo::kNone},
};

const KeysRow kKeysDaily = {"6+ENTER", KeysTarget::kChart, 32896, KeysUndo::kNone};

// The X keys of a hot-key text: "CTRL+1" is held together; "1+ENTER" is typed one after the
// other (the digit opens the wizard, Enter picks its row).
std::vector<std::vector<std::string>> KeysStrokes(const std::string& text) {
  std::vector<std::string> parts;
  for (std::size_t from = 0;;) {
    const std::size_t plus = text.find('+', from);
    parts.push_back(text.substr(from, plus - from));
    if (plus == std::string::npos) break;
    from = plus + 1;
  }
  const auto keysym = [](const std::string& p) -> std::string {
    if (p == "CTRL") return "Control_L";
    if (p == "ALT") return "Alt_L";
    if (p == "SHIFT") return "Shift_L";
    if (p == "ENTER") return "Return";
    if (p == "ESC") return "Escape";
    if (p == "HOME") return "Home";
    if (p == "END") return "End";
    if (p.size() == 1) return std::string(1, char(std::tolower(static_cast<unsigned char>(p[0]))));
    return p;  // F1-F12
  };
  if (parts.size() == 2 && parts[1] == "ENTER") return {{keysym(parts[0])}, {"Return"}};
  std::vector<std::string> chord;
  for (const std::string& p : parts) chord.push_back(keysym(p));
  return {chord};
}

class KeysTableXreal : public KeysXreal, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    KeysXreal::SetUp();
    if (GetParam() && !StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
    managed_ = GetParam();
  }

  bool managed_ = false;
  // The table runs on a machine that has its own calculator, opener and browsers on the PATH:
  // what CTRL+J starts is the kit's calculator, and the machine's never takes the keyboard.
  MachineDesktop machine_;

  // The visible top-level windows of the program.
  static std::set<QString> Tops(const UiLayout& l) {
    std::set<QString> out;
    for (const UiWindow& w : l.windows)
      if (!w.Child() && w.Visible() && w.Class() != "tooltips_class32") out.insert(w.Hwnd());
    return out;
  }

  void Type(const KeysRow& row) {
    for (const std::vector<std::string>& chord : KeysStrokes(row.keys)) {
      if (chord.size() == 1) X().Key(chord.front().c_str());
      else X().Chord(chord);
    }
  }

  // Types the row and checks what reached which window (and nothing else of the kind).
  void Check(const KeysRow& row) {
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const qint64 seq = KeysLastPosted(*l);
    const std::set<QString> tops = Tops(*l);
    const std::optional<KeysChart> chart = KeysChartOf(*l);
    ASSERT_TRUE(chart);
    const UiWindow* page = l->ByHwnd(chart->page);
    const QRect pageRect = page ? page->Rect() : QRect();
    Type(row);
    const QString frame = frameHwnd_;
    const auto commands = [&](const std::vector<QJsonObject>& p, const QString& hwnd) { return KeysCount(p, hwnd, kKeysCommand); };
    const auto newTop = [&](const UiLayout& now, const std::function<bool(const UiWindow&)>& match) {
      for (const UiWindow& w : now.windows)
        if (!w.Child() && w.Visible() && !tops.count(w.Hwnd()) && match(w)) return true;
      return false;
    };
    std::optional<UiLayout> done;
    switch (row.target) {
      case KeysTarget::kChart:
      case KeysTarget::kFrame: {
        const QString to = row.target == KeysTarget::kChart ? chart->page : frame;
        done = Term().WaitFor([&](const UiLayout& now) { return KeysCount(KeysPostedSince(now, seq), to, kKeysCommand, row.command) > 0; }, 20s);
        break;
      }
      case KeysTarget::kEnterKey:
        done = Term().WaitFor([&](const UiLayout& now) { return KeysCount(KeysPostedSince(now, seq), chart->page, kKeysKeyDown, kKeysReturn) > 0; }, 20s);
        break;
      case KeysTarget::kClose:
        // The exit question opens: a window manager takes Alt+F4 itself and closes the frame the
        // desktop's way, which asks the same question.
        done = Term().WaitFor([&](const UiLayout& now) {
          return newTop(now, [](const UiWindow& w) { return w.Class() == "#32770"; }) &&
                 (managed_ || KeysCount(KeysPostedSince(now, seq), frame, kKeysClose) > 0);
        }, 20s);
        break;
      case KeysTarget::kMaximise:
        done = Term().WaitFor([&](const UiLayout& now) {
          const UiWindow* p = now.ByHwnd(chart->page);
          return p && p->Visible() && p->Rect().width() * p->Rect().height() != pageRect.width() * pageRect.height();
        }, 20s);
        break;
      case KeysTarget::kFullTicks:
        done = Term().WaitFor([&](const UiLayout& now) {
          const UiWindow* mode = now.Find([&](const UiWindow& w) { return w.Id() == kKeysModeListId && w.Parent() == chart->screen; });
          return mode && (!mode->Visible() || mode->Text() != chart->mode);
        }, 20s);
        break;
      case KeysTarget::kNewOrder:
        done = Term().WaitFor([&](const UiLayout& now) {
          return newTop(now, [&](const UiWindow& w) { return now.Control(w.Hwnd(), kKeysOrderConfirmId) != nullptr; });
        }, 20s);
        break;
      case KeysTarget::kNothing:
        // Nothing is to come: a while to watch for what should not (no condition to wait on).
        std::this_thread::sleep_for(1500ms);
        done = Term().Layout();
        break;
    }
    if (!done) {
      std::optional<UiLayout> now = Term().Layout();
      const UiWindow* f = now ? now->ByHwnd(now->focus) : nullptr;
      const UiWindow* a = now ? now->ByHwnd(now->active) : nullptr;
      FAIL() << "nothing of the action arrived; focus " << (f ? f->Class().toStdString() + " " + std::to_string(f->Id()) : "none")
             << ", active " << (a ? a->Class().toStdString() + " '" + a->Text().toStdString() + "'" : "none")
             << (now ? KeysDescribe(KeysPostedSince(*now, seq)) : "");
    }
    // Whatever else a slow key brings in comes within a moment: look again after one (a while to
    // watch for a second command, which no condition announces).
    std::this_thread::sleep_for(500ms);
    done = Term().Layout();
    ASSERT_TRUE(done);
    const std::vector<QJsonObject> posted = KeysPostedSince(*done, seq);
    const int toChart = commands(posted, chart->page), toFrame = commands(posted, frame);
    switch (row.target) {
      case KeysTarget::kChart:
        EXPECT_EQ(KeysCount(posted, chart->page, kKeysCommand, row.command), 1) << KeysDescribe(posted);
        EXPECT_EQ(toChart + toFrame, 1) << KeysDescribe(posted);
        break;
      case KeysTarget::kFrame:
        EXPECT_EQ(KeysCount(posted, frame, kKeysCommand, row.command), 1) << KeysDescribe(posted);
        EXPECT_EQ(toChart + toFrame, 1) << KeysDescribe(posted);
        break;
      default:
        EXPECT_EQ(toChart + toFrame, 0) << KeysDescribe(posted);
        break;
    }
    // Only F5 sends the page an Enter: the Enter of a wizard pick is the wizard's.
    EXPECT_EQ(KeysCount(posted, chart->page, kKeysKeyDown, kKeysReturn), row.target == KeysTarget::kEnterKey ? 1 : 0)
        << KeysDescribe(posted);
    if (!managed_ || row.target != KeysTarget::kClose) {
      EXPECT_EQ(KeysCount(posted, frame, kKeysClose), row.target == KeysTarget::kClose ? 1 : 0) << KeysDescribe(posted);
    }
  }

  // Closes what the row opened and waits until the chart takes the keys again.
  void Dismiss(const std::set<QString>& before) {
    const auto opened = [&](const UiLayout& now) {
      std::vector<const UiWindow*> out;
      for (const UiWindow& w : now.windows)
        if (!w.Child() && w.Visible() && !before.count(w.Hwnd()) && w.Class() != "tooltips_class32") out.push_back(&w);
      return out;
    };
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return !opened(now).empty(); }, 10s);
    if (!l) return;  // nothing of its own opened (the news go to the desktop's browser)
    Term().Shot(std::string("opened-") + std::to_string(++shots_));
    const UiWindow* top = opened(*l).front();
    if (Term().WaitFor([&](const UiLayout& now) { return now.active == top->Hwnd() && X().KeyboardFocusRelated(top->Xid()); }, 10s)) {
      X().Key("Escape");
      if (Term().WaitFor([&](const UiLayout& now) { return opened(now).empty(); }, 3s)) return;
    }
    // Windows that keep Esc for themselves: their cancel or close button, as a user clicks it.
    l = Term().Layout();
    ASSERT_TRUE(l);
    for (const UiWindow* w : opened(*l)) {
      const UiWindow* button = l->Find([&](const UiWindow& c) {
        const QString t = c.Text();
        return c.Parent() == w->Hwnd() && c.Visible() && (t == QString::fromUtf8("取消") || t == "Cancel" || t == QString::fromUtf8("×"));
      });
      if (!button) continue;
      std::optional<QPoint> at = Term().Centre(*button);
      ASSERT_TRUE(at);
      X().Click(*at);
    }
    if (Term().WaitFor([&](const UiLayout& now) { return opened(now).empty(); }, 5s)) return;
    // A panel that stays (the order panel floating): a click on the status bar takes the keyboard
    // back to the frame.
    l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* status = l->Find([](const UiWindow& w) { return w.Id() == kKeysStatusBarId && w.Visible(); });
    ASSERT_NE(status, nullptr);
    std::optional<QPoint> at = X().Origin(status->Xid());
    ASSERT_TRUE(at);
    X().Click(*at + status->Rect().topLeft() + QPoint(status->Rect().width() / 3, status->Rect().height() / 2));
  }

  int shots_ = 0;
};

TEST_P(KeysTableXreal, EveryShippedHotKeyGivesItsCommandOnce) {
  ASSERT_NO_FATAL_FAILURE(OpenChart());
  for (const KeysRow& row : kKeysTable) {
    SCOPED_TRACE(row.keys);
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const std::set<QString> before = Tops(*l);
    const std::size_t calculators = Term().ProgramCalls(kDesktopCalculators[0]).size();
    ASSERT_NO_FATAL_FAILURE(Check(row));
    switch (row.undo) {
      case KeysUndo::kNone: break;
      case KeysUndo::kAgain: ASSERT_NO_FATAL_FAILURE(Check(row)); break;
      case KeysUndo::kDaily: ASSERT_NO_FATAL_FAILURE(Check(kKeysDaily)); break;
      case KeysUndo::kDismiss: ASSERT_NO_FATAL_FAILURE(Dismiss(before)); break;
      case KeysUndo::kDesktop:
        // (Not fatal: where another calculator started, the keys after it tell whether it took them.)
        EXPECT_TRUE(Term().WaitFor([&](const UiLayout&) {
          return Term().ProgramCalls(kDesktopCalculators[0]).size() > calculators;
        }, 20s)) << "the kit's calculator did not start";
        break;
    }
    if (row.target != KeysTarget::kNothing) { ASSERT_TRUE(ChartTakesKeys(row.keys)); }
  }
  Term().Shot("after-the-table");
  EXPECT_EQ(Term().ProgramCalls(kDesktopCalculators[0]).size(), 1u) << "CTRL+J started the calculator more than once";
  EXPECT_EQ(machine_.Runs(), std::vector<std::string>{}) << "a program of the machine's ran";
}

constexpr int kKeysMiniModeId = 10004;     // the title bar's button to the mini window
constexpr int kKeysMiniRestoreId = 6502;   // the mini window's button back to the full window
constexpr int kKeysMenuBarId = 129;
constexpr int kKeysViewId = 0xE900;        // the frame's view, whose children are the page windows

class KeysSwitchXreal : public KeysXreal, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    KeysXreal::SetUp();
    if (GetParam() && !StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  }

  // Whether the keys typed now reach a page window of the frame's view (the program's focus is in
  // it and X gives the frame the keyboard).
  bool PageTakesKeys(const UiLayout& l) {
    const UiWindow* focus = l.ByHwnd(l.focus);
    if (!focus || !focus->Visible() || !TakesKeys(l, l.focus)) return false;
    for (const UiWindow* w = focus; w; w = l.ByHwnd(w->Parent())) {
      const UiWindow* parent = l.ByHwnd(w->Parent());
      if (parent && parent->Id() == kKeysViewId && parent->Parent() == frameHwnd_) return true;
    }
    return false;
  }

  // Opens the frame's menu entry `menu` and chooses `item` from its pop-up, with the pointer.
  void ChooseMenu(const QString& menu, const QString& item) {
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      return FindSpot(now, [&](const UiWindow& w, const QJsonObject& s) { return w.Id() == kKeysMenuBarId && s["text"].toString().startsWith(menu); }).has_value();
    }, 10s);
    ASSERT_TRUE(l) << "no menu " << menu.toStdString();
    std::optional<QPoint> at = SpotPoint(*FindSpot(*l, [&](const UiWindow& w, const QJsonObject& s) {
      return w.Id() == kKeysMenuBarId && s["text"].toString().startsWith(menu);
    }));
    ASSERT_TRUE(at);
    X().Click(*at);
    ASSERT_TRUE(ChooseFromPopup([&](const QString& text) { return text.startsWith(item); })) << "no entry " << item.toStdString();
  }
};

TEST_P(KeysSwitchXreal, AfterEachSwitchTheKeysGoToTheWindowInUse) {
  // The login window gives way to the frame: the keys go to the frame's page.
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return PageTakesKeys(now); }, 20s))
      << "after the login the keys do not reach the frame";
  ASSERT_NO_FATAL_FAILURE(ClickIntoChart());

  // F11: the full-screen hint takes the keys, Enter confirms it, the frame fills the screen
  // without its title bar, and F11 there brings the title bar back.
  X().Key("F11");
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* a = now.ByHwnd(now.active);
    return a && a->Class() == "#32770" && a->Visible() && TakesKeys(now, now.focus);
  }, 20s);
  ASSERT_TRUE(l) << "the full-screen hint does not take the keys";
  Term().Shot("1-full-screen-hint");
  X().Key("Return");
  const auto titleShown = [](const UiLayout& now) {
    const UiWindow* bar = now.Find([](const UiWindow& w) { return w.Id() == kKeysMenuBarId; });
    return bar && bar->Visible();
  };
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !titleShown(now); }, 20s)) << "no full screen";
  ASSERT_TRUE(ChartTakesKeys("entering full screen"));
  Term().Shot("2-full-screen");
  X().Key("F11");
  ASSERT_TRUE(Term().WaitFor(titleShown, 20s)) << "F11 in full screen did not leave it";
  ASSERT_TRUE(ChartTakesKeys("leaving full screen"));
  Term().Shot("3-full-screen-left");

  // The mini window and back.
  l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* mini = l->Find([](const UiWindow& w) { return w.Id() == kKeysMiniModeId && w.Visible(); });
  ASSERT_NE(mini, nullptr);
  std::optional<QPoint> at = Term().Centre(*mini);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* restore = now.Find([](const UiWindow& w) { return w.Id() == kKeysMiniRestoreId && w.Visible(); });
    const UiWindow* frame = now.ByHwnd(frameHwnd_);
    return restore && frame && !frame->Visible() && now.active == restore->Parent() && X().KeyboardFocusRelated(restore->Xid());
  }, 20s);
  ASSERT_TRUE(l) << "the mini window does not take the keys";
  Term().Shot("4-mini-window");
  at = Term().Centre(*l->Find([](const UiWindow& w) { return w.Id() == kKeysMiniRestoreId && w.Visible(); }));
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(ChartTakesKeys("the mini window"));
  Term().Shot("5-back-from-the-mini-window");

  // Another page, then a pane closed: the keys go to a window of the page.
  ASSERT_NO_FATAL_FAILURE(ChooseMenu(QString::fromUtf8("圖表"), QString::fromUtf8("四圖頁面")));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return PageTakesKeys(now) && KeysChartOf(now); }, 20s))
      << "after a page change the keys do not reach the page";
  Term().Shot("6-four-chart-page");
  ASSERT_NO_FATAL_FAILURE(ChooseMenu(QString::fromUtf8("圖表"), QString::fromUtf8("關閉窗口")));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return PageTakesKeys(now); }, 20s))
      << "after a pane was closed the keys do not reach the page";
  Term().Shot("7-pane-closed");
}

std::string KeysWindowManagerName(const ::testing::TestParamInfo<bool>& i) { return i.param ? "Openbox" : "NoWindowManager"; }
INSTANTIATE_TEST_SUITE_P(, KeysWizardXreal, ::testing::Values(false, true), KeysWindowManagerName);
INSTANTIATE_TEST_SUITE_P(, KeysTableXreal, ::testing::Values(false, true), KeysWindowManagerName);
INSTANTIATE_TEST_SUITE_P(, KeysSwitchXreal, ::testing::Values(false, true), KeysWindowManagerName);

}  // namespace
}  // namespace xreal
