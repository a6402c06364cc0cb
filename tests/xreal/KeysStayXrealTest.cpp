// What a trader types stays where he types it, on a real X display with and without a window
// manager, keys sent through the X server at a person's pace: numbers typed into the tick panel's
// lots and points boxes and a quote card's lots box stay in them (a refused key shows the tip and
// the keys after it go on), the keyboard wizard opens over none of them and the broker books the
// lots typed; a code picked in the wizard reaches the chart and the tick pane beside it, on the
// default page and on a page with quote cards; a style change keeps the product; a dialog opened
// while the floating order panel has the keyboard gets it; Return held over a one-click order's
// outcome sends nothing more.
#include <gtest/gtest.h>

#include <QJsonObject>

#include <algorithm>
#include <cmath>
#include <string>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

#include "XrealKit.h"
#include "demoserver/Broker.h"
#include "platform/wire/SessionCommands.h"

namespace xreal {
namespace {

constexpr int kStayLotsBoxId = 6510;     // the tick panel's lots box
constexpr int kStayPointsBoxId = 6511;   // its points (price range) box
constexpr int kStayCardLotsId = 55667;   // a quote card's lots box
constexpr int kStayWizardEditId = 15001;  // the keyboard wizard's edit
constexpr int kStayProductListId = 5103;  // a chart's title bar: its product
constexpr int kStayModeListId = 5104;     // its display mode (a K-line chart's)
constexpr int kStayPeriodListId = 5105;   // its period, or the display mode of another chart
constexpr int kStayTradePanelButtonId = 10015;  // the title bar's "T": floats the order panel
constexpr int kStayDockButtonId = 20002;        // the floating order panel's dock button
constexpr int kStayOrderPriceId = 1557;         // the order form's price box
constexpr int kStayHotKeyGridId = 33464;        // the hot-key dialog's table
constexpr int kStayHotKeyOkId = 1135;           // its OK button
constexpr int kStayFormulaImportId = 3;         // the formula manager's import button

// The products as the first-run language (traditional Chinese) names them.
const QString kStaySilver = QString::fromUtf8("現貨白銀");
const QString kStayGold = QString::fromUtf8("現貨黃金");

bool StaySpotNamed(const QJsonObject& s, const char* name) { return s["name"].toString() == name; }

// With a window manager (openbox), as a trader's desktop has, and without one.
class KeysStayXreal : public XrealBareOrOpenboxTest {
 protected:
  static bool WizardShown(const UiLayout& l) {
    const UiWindow* edit = l.Find([](const UiWindow& w) { return w.Id() == kStayWizardEditId; });
    const UiWindow* body = edit ? l.ByHwnd(edit->Parent()) : nullptr;
    const UiWindow* popup = body ? l.ByHwnd(body->Parent()) : nullptr;
    return popup && popup->Visible();
  }
  static const UiWindow* Shown(const UiLayout& l, int id) {
    return l.Find([id](const UiWindow& w) { return w.Id() == id && w.Visible(); });
  }
  static std::optional<FoundSpot> Spot(const UiLayout& l, const char* name) {
    return FindSpot(l, [name](const UiWindow&, const QJsonObject& s) { return StaySpotNamed(s, name); });
  }
  static QString SpotText(const UiLayout& l, const char* name) {
    const std::optional<FoundSpot> f = Spot(l, name);
    return f ? f->spot["text"].toString() : QString("<none>");
  }

  std::vector<_st_Data2_Pos> Positions() {
    return Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001); });
  }

  // Clicks on a spot of the program's windows and waits for `done`.
  void ClickSpot(const char* name, const std::function<bool(const UiLayout&)>& done, const char* what) {
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return Spot(now, name).has_value(); }, 20s);
    ASSERT_TRUE(l) << "no " << name;
    std::optional<QPoint> at = SpotPoint(*Spot(*l, name));
    ASSERT_TRUE(at);
    X().MoveTo(*at);
    Term().Layout();
    X().Click(*at);
    ASSERT_TRUE(Term().WaitFor(done, 20s)) << what;
  }

  // Double-click trading from the tick panel's order-mode button, past the disclaimer.
  void TradeByDoubleClick() {
    const auto agree = [](const UiLayout& now) {
      return now.Find([](const UiWindow& w) { return w.Child() && w.Visible() && w.Enabled() && w.Text() == QStringLiteral("同意"); });
    };
    const QString doubleClick = QString::fromUtf8("雙擊");
    for (int step = 0; step < 3; ++step) {
      std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return Spot(now, "trade-mode").has_value(); }, 20s);
      ASSERT_TRUE(l) << "no order-mode button on the tick panel";
      const QString was = SpotText(*l, "trade-mode");
      if (was.contains(doubleClick)) return;
      ASSERT_NO_FATAL_FAILURE(ClickSpot("trade-mode", [&](const UiLayout& now) { return agree(now) || SpotText(now, "trade-mode") != was; },
                                        "the order-mode button did nothing"));
      l = Term().Layout();
      ASSERT_TRUE(l);
      if (const UiWindow* yes = agree(*l)) {
        std::optional<QPoint> at = Term().Centre(*yes);
        ASSERT_TRUE(at);
        X().Click(*at);
        ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !agree(now) && SpotText(now, "trade-mode") != was; }, 20s))
            << "the disclaimer did not lead to another order mode";
      }
    }
    FAIL() << "no double-click mode";
  }

  // One click into the box (its edit part, for a combo box), as a user gives it the keyboard, then
  // End and Backspace empty it as a user does.
  QString FocusAndEmpty(int id) {
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* b = Shown(now, id);
      return b && b->Enabled();
    }, 20s);
    if (!l) {
      ADD_FAILURE() << "box " << id << " is not there to click into";
      return QString();
    }
    const UiWindow* box = Shown(*l, id);
    const UiWindow* edit = l->Find([&](const UiWindow& w) { return w.Parent() == box->Hwnd() && w.Class() == "Edit" && w.Visible(); });
    const UiWindow* into = edit ? edit : box;
    std::optional<QPoint> at = Term().Centre(*into);
    if (!at) {
      ADD_FAILURE() << "box " << id << " is not on the screen";
      return QString();
    }
    X().Click(*at);
    const QString target = box->Hwnd(), editHwnd = into->Hwnd();
    if (!Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, editHwnd) || TakesKeys(now, target); }, 10s)) {
      Term().Shot("box-" + std::to_string(id) + "-took-no-keys");
      ADD_FAILURE() << "one click into box " << id << " did not give it the keyboard";
      return QString();
    }
    X().Key("End");
    for (int i = 0; i < 8; ++i) X().Key("BackSpace");
    EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* b = now.ByHwnd(target);
      return b && b->Text().isEmpty();
    }, 10s)) << "box " << id << " did not empty";
    return target;
  }

  // One key at a time with a person's pause between them.
  void TypePaced(const std::string& text) {
    for (char c : text) {
      X().Type(std::string(1, c));
      Term().Layout();
      std::this_thread::sleep_for(150ms);
    }
  }

  // Types `typed` into the box and checks what the screen shows: the box's text, no keyboard wizard,
  // the box still taking the keys, and the input tip when a key was refused.
  void TypeInto(int id, const std::string& typed, const QString& shown, bool refused) {
    SCOPED_TRACE("box " + std::to_string(id) + " typed " + typed);
    const QString box = FocusAndEmpty(id);
    ASSERT_FALSE(box.isEmpty());
    TypePaced(typed);
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* b = now.ByHwnd(box);
      return b && b->Text() == shown;
    }, 10s);
    std::optional<UiLayout> now = Term().Layout();
    ASSERT_TRUE(now);
    const UiWindow* b = now->ByHwnd(box);
    EXPECT_TRUE(l) << "the box shows " << (b ? b->Text().toStdString() : "nothing");
    EXPECT_FALSE(WizardShown(*now)) << "the keyboard wizard opened over the box";
    const UiWindow* edit = now->Find([&](const UiWindow& w) { return w.Parent() == box && w.Class() == "Edit"; });
    EXPECT_TRUE(TakesKeys(*now, box) || (edit && TakesKeys(*now, edit->Hwnd()))) << "the box lost the keyboard";
    if (refused) {
      const QString tipHead = QString::fromUtf8("只能輸入");
      EXPECT_TRUE(now->Find([&](const UiWindow& w) { return w.Visible() && !w.Child() && w.Text().startsWith(tipHead); }))
          << "no tip for the refused key";
    }
  }

  // A real double click on a buy button (the tick panel's, or the spot named); the broker books one
  // more position, of `lots`.
  void DoubleClickBuy(double lots, const char* button = "trade-buy") {
    std::set<DWORD> before;
    for (const _st_Data2_Pos& p : Positions()) before.insert(p.PositionId);
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l && Spot(*l, button)) << "no " << button;
    std::optional<QPoint> at = SpotPoint(*Spot(*l, button));
    ASSERT_TRUE(at);
    X().MoveTo(*at);
    Term().Layout();
    // Both presses go out together: two separate clicks can fall further apart than the
    // double-click time when the machine is loaded, and then nothing is ordered.
    X().DoubleClick(*at);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return Positions().size() > before.size(); }, 30s)) << "no position at the broker";
    const std::vector<_st_Data2_Pos> now = Positions();
    ASSERT_EQ(now.size(), before.size() + 1) << "the double click bought more than once";
    for (const _st_Data2_Pos& p : now) {
      if (!before.count(p.PositionId)) {
        EXPECT_NEAR(p.volume, lots, 1e-9) << "the broker booked " << p.volume << " lots";
      }
    }
    // The outcome shows in a box of its own; its button closes it.
    const QString ok = QString::fromUtf8("確定");
    const auto okButton = [&](const UiLayout& now) {
      return now.Find([&](const UiWindow& w) {
        const UiWindow* top = now.ByHwnd(w.Parent());
        return w.Child() && w.Visible() && w.Text() == ok && top && !top->Child() && top->Visible();
      });
    };
    l = Term().WaitFor([&](const UiLayout& now) { return okButton(now) != nullptr; }, 20s);
    ASSERT_TRUE(l) << "no outcome of the order";
    Term().Shot("order-" + QString::number(lots, 'f', 2).toStdString());
    std::optional<QPoint> okAt = Term().Centre(*okButton(*l));
    ASSERT_TRUE(okAt);
    X().Click(*okAt);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return okButton(now) == nullptr; }, 20s)) << "the outcome stayed";
  }

  // A chart of the page: its screen (which takes the keys), its product and what its title bar
  // shows of its display mode and period.
  struct StayChart {
    QString screen, product, mode;
  };
  static std::vector<StayChart> Charts(const UiLayout& l) {
    std::vector<StayChart> out;
    for (const UiWindow& w : l.windows) {
      if (w.Id() != kStayProductListId || !w.Visible()) continue;
      StayChart c;
      c.screen = w.Parent();
      c.product = w.Text();
      for (int id : {kStayPeriodListId, kStayModeListId})
        if (const UiWindow* list = l.Find([&](const UiWindow& m) { return m.Id() == id && m.Parent() == w.Parent() && m.Visible(); }))
          c.mode += (c.mode.isEmpty() ? "" : " ") + list->Text();
      out.push_back(c);
    }
    return out;
  }

  // Types a code over the window the keys go to now, at a person's pace, and Enter.
  void PickByWizard(const std::string& code) {
    for (std::size_t i = 0; i < code.size(); ++i) {
      X().Type(code.substr(i, 1));
      const QString sofar = QString::fromStdString(code.substr(0, i + 1)).toUpper();
      ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
        const UiWindow* edit = now.Find([](const UiWindow& w) { return w.Id() == kStayWizardEditId; });
        return WizardShown(now) && edit && edit->Text() == sofar;
      }, 10s)) << "the wizard does not show " << sofar.toStdString();
      std::this_thread::sleep_for(150ms);
    }
    X().Key("Return");
    ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return !WizardShown(now); }, 10s)) << "the wizard stayed open";
  }

  // Whether the tick pane's buy price is the broker's ask of `symbol` (within a few tenths of a
  // per cent: the price may move between the two reads).
  bool BuyPriceNear(const UiLayout& l, const char* symbol) {
    const QString text = SpotText(l, "trade-buy");
    QString digits;
    for (QChar c : text)
      if (c.isDigit() || c == '.') digits += c;
    const double shown = digits.toDouble();
    const double ask = Brk().Server().WithBroker([&](demo::Broker& b) {
      demo::BrokerQuote q;
      if (const VRM2_DATA_SYMBOL* s = b.Book().FindSymbolByName(CString::FromUtf8(symbol).GetString())) b.Book().Quote(*s, &q);
      return q.ask;
    });
    return ask > 0 && std::fabs(shown - ask) <= ask * 0.003;
  }

  // The share of light points over the chart's screen `screen` as the user sees it now.
  double LightShare(const UiLayout& l, const QString& screen) {
    const UiWindow* s = l.ByHwnd(screen);
    std::optional<QPoint> origin = s ? X().Origin(s->Xid()) : std::nullopt;
    if (!s || !origin) return 0;
    const QRect area = s->Rect().translated(*origin);
    const QImage shot = X().Screen();
    int light = 0, all = 0;
    for (int y = area.top(); y < area.bottom(); y += 7)
      for (int x = area.left(); x < area.right(); x += 7) {
        if (!shot.valid(x, y)) continue;
        ++all;
        if (qGray(shot.pixel(x, y)) > 200) ++light;
      }
    return all ? double(light) / all : 0;
  }

  // One click on gold's name in the quote list, and the list takes the keys (its row is chosen).
  void ClickQuoteRow() {
    std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return FindGoldBuyPriceCell(now).has_value(); }, 20s);
    ASSERT_TRUE(l) << "no quote list";
    const std::optional<FoundSpot> gold = FindGoldBuyPriceCell(*l);
    const QString grid = gold->window->Hwnd();
    const int row = CellOf(gold->spot).first;
    const std::optional<FoundSpot> name = FindSpot(*l, [&](const UiWindow& w, const QJsonObject& s) {
      return w.Hwnd() == grid && CellOf(s) == std::make_pair(row, 0);
    });
    ASSERT_TRUE(name) << "no name cell on gold's row";
    std::optional<QPoint> at = SpotPoint(*name);
    ASSERT_TRUE(at);
    X().Click(*at);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, grid); }, 20s)) << "the quote list did not take the keys";
  }

  // Tab pressed `steps` times, one at a time, from the control `from`: after each, the control that
  // `focused` names (the same again where the keyboard stayed: the wait's end says so).
  std::vector<int> WalkByTab(int from, int steps, const std::function<int(const UiLayout&)>& focused) {
    std::vector<int> walked;
    int at = from;
    for (int step = 0; step < steps; ++step) {
      X().Key("Tab");
      if (std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return focused(now) != at; }, 5s)) at = focused(*l);
      walked.push_back(at);
    }
    return walked;
  }

  // A quote card as the screen shows it: its lots box, the box's edit part and the spot of its buy
  // button; the card is found by its product's name.
  struct StayCard {
    QString box, edit;
    std::string buy;
  };
  static std::optional<StayCard> Card(const UiLayout& l, const QString& product) {
    for (const UiWindow& host : l.windows) {
      if (!host.Visible()) continue;
      for (const QJsonValue& v : host.o["spots"].toArray()) {
        const QJsonObject s = v.toObject();
        const QString name = s["name"].toString();
        if (!name.startsWith("tile:") || s["text"].toString() != product) continue;
        const QJsonObject r = s["rect"].toObject();
        const QRect tile = QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt()).translated(host.Rect().topLeft());
        const UiWindow* box = l.Find([&](const UiWindow& w) {
          return w.Id() == kStayCardLotsId && w.Visible() && w.Parent() == host.Hwnd() && tile.contains(w.Rect().center());
        });
        if (!box) return std::nullopt;
        const UiWindow* edit = l.Find([&](const UiWindow& w) { return w.Parent() == box->Hwnd() && w.Class() == "Edit" && w.Visible(); });
        return StayCard{box->Hwnd(), edit ? edit->Hwnd() : box->Hwnd(), "tile-buy:" + name.section(':', 1).toStdString()};
      }
    }
    return std::nullopt;
  }

  // Clicks into the middle of a chart's screen and waits until it takes the keys.
  void ClickIntoChart(const QString& screen) {
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* s = l->ByHwnd(screen);
    ASSERT_NE(s, nullptr);
    std::optional<QPoint> at = Term().Centre(*s);
    ASSERT_TRUE(at);
    X().Click(*at + QPoint(0, s->Rect().height() / 5));
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, screen); }, 20s)) << "a click into the chart did not give it the keys";
  }
};

// The tick panel's lots and points boxes and a quote card's lots box keep what is typed into them;
// the lots typed are the lots a double click on the buy button books.
TEST_P(KeysStayXreal, TypedNumbersStayInTheirBoxesAndTheLotsTyped) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(TradeByDoubleClick());
  Term().Shot("1-double-click-trading");

  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayLotsBoxId, "15", "15", false));
  ASSERT_NO_FATAL_FAILURE(DoubleClickBuy(15.0));
  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayLotsBoxId, "0.5", "0.5", false));
  ASSERT_NO_FATAL_FAILURE(DoubleClickBuy(0.5));
  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayLotsBoxId, "-1", "1", true));
  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayLotsBoxId, "1e3", "13", true));
  Term().Shot("2-lots-box");

  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayPointsBoxId, "15", "15", false));
  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayPointsBoxId, "0.5", "05", true));
  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayPointsBoxId, "-1", "1", true));
  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayPointsBoxId, "1e3", "13", true));
  Term().Shot("3-points-box");

  // The quote list (a click on a row of it) becomes quote cards, each with its lots box in
  // one-click trading.
  std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  const std::optional<FoundSpot> gold = FindGoldBuyPriceCell(*l);
  ASSERT_TRUE(gold) << "no quote list";
  const int goldRow = CellOf(gold->spot).first;
  std::optional<FoundSpot> name = FindSpot(*l, [&](const UiWindow& w, const QJsonObject& s) {
    return w.Hwnd() == gold->window->Hwnd() && CellOf(s) == std::make_pair(goldRow, 0);
  });
  ASSERT_TRUE(name) << "no name cell on gold's row";
  std::optional<QPoint> at = SpotPoint(*name);
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(ChooseMenu({QString::fromUtf8("圖表")}, {{QString::fromUtf8("報價卡片")}})) << "no quote cards in the Charts menu";
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return Shown(now, kStayCardLotsId) != nullptr; }, 20s)) << "no lots box on the quote cards";
  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayCardLotsId, "15", "15", false));
  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayCardLotsId, "0.5", "0.5", false));
  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayCardLotsId, "-1", "1", true));
  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayCardLotsId, "1e3", "13", true));
  Term().Shot("4-card-lots-box");
}

// On the default page a code picked in the wizard reaches the chart and the tick pane beside it
// (its title and its buy price); a style change keeps the product on both.
TEST_P(KeysStayXreal, APickReachesTheChartAndTheTickPaneAndAStyleKeepsIt) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return Charts(now).size() == 1 && Spot(now, "trade-title"); }, 60s);
  ASSERT_TRUE(l) << "no chart and tick pane on the default page";
  const QString screen = Charts(*l).front().screen;
  ASSERT_NO_FATAL_FAILURE(ClickIntoChart(screen));
  Term().Shot("1-default-page");

  const auto both = [&](const QString& product, const char* symbol) {
    return [&, product, symbol](const UiLayout& now) {
      const std::vector<StayChart> charts = Charts(now);
      return charts.size() == 1 && charts.front().product == product && SpotText(now, "trade-title") == product &&
             BuyPriceNear(now, symbol);
    };
  };
  for (const auto& [code, product, symbol] : {std::tuple{"XAG", kStaySilver, "XAGUSD"}, std::tuple{"XAU", kStayGold, "XAUUSD"}}) {
    SCOPED_TRACE(code);
    ASSERT_NO_FATAL_FAILURE(PickByWizard(code));
    l = Term().WaitFor(both(product, symbol), 30s);
    std::optional<UiLayout> now = Term().Layout();
    ASSERT_TRUE(l) << "the chart shows " << (now && !Charts(*now).empty() ? Charts(*now).front().product.toStdString() : "?")
                   << ", the tick pane " << (now ? SpotText(*now, "trade-title").toStdString() : "?") << " buying at "
                   << (now ? SpotText(*now, "trade-buy").toStdString() : "?");
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& n) { return TakesKeys(n, screen); }, 20s)) << "the chart lost the keys";
  }
  Term().Shot("2-gold-picked");

  // The style (the English menu lists the styles): colours only.
  ASSERT_TRUE(ChooseMenu({QString::fromUtf8("系統")}, {{QString::fromUtf8("語言")}, {"English"}})) << "no language menu";
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) {
    return FindSpot(now, [](const UiWindow&, const QJsonObject& s) { return s["text"].toString().startsWith("System"); }).has_value();
  }, 20s)) << "no English menu";
  l = Term().WaitFor([](const UiLayout& now) { return !Charts(now).empty() && Charts(now).front().product == "Spot Gold"; }, 20s);
  ASSERT_TRUE(l) << "the chart left gold with the language";
  ASSERT_TRUE(ChooseMenu({"System"}, {{"Style"}, {"White-Black"}})) << "no style in the System menu";
  // The style is on once the chart is drawn light; whatever it does to the product it does by then
  // (the products would have changed before the chart took the new colours).
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return LightShare(now, screen) > 0.5; }, 30s))
      << "the chart was not drawn in the light style";
  l = Term().Layout();
  ASSERT_TRUE(l);
  EXPECT_TRUE(both("Spot Gold", "XAUUSD")(*l)) << "after the style the chart shows " << Charts(*l).front().product.toStdString()
                                             << ", the tick pane " << SpotText(*l, "trade-title").toStdString();
  Term().Shot("3-after-the-style");
}

// On a page the trader built, quote cards on top and a tick chart and an intraday chart below
// (none of them linked), a code picked over the intraday chart reaches both charts.
TEST_P(KeysStayXreal, APickReachesTheChartsOfAPageWithQuoteCards) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return Charts(now).size() == 1; }, 60s));
  const QString charts = QString::fromUtf8("圖表");
  ASSERT_TRUE(ChooseMenu({charts}, {{QString::fromUtf8("新建頁面")}})) << "no new page";
  // The new page holds no chart: until it shows, a click would split the default page.
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return Charts(now).empty(); }, 30s)) << "the new page did not show";
  // Each pane by a click into it and a menu entry, as a user builds the page. A pane is the page
  // window whose rectangle `better` prefers (by its top-left): the lowest, the leftmost...
  const auto inPane = [&](const std::function<bool(QPoint, QPoint)>& better, const QString& item) {
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* view = nullptr;
    QRect pane;
    for (const UiWindow& w : l->windows) {
      if (!w.Visible()) continue;
      for (const QJsonValue& v : w.o["spots"].toArray()) {
        const QJsonObject sp = v.toObject();
        if (!sp["name"].toString().startsWith("page-window:")) continue;
        const QJsonObject r = sp["rect"].toObject();
        const QRect rect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt());
        if (rect.height() < 50) continue;  // the tool strip
        if (!view || better(rect.topLeft(), pane.topLeft())) view = &w, pane = rect;
      }
    }
    ASSERT_NE(view, nullptr) << "no page window";
    std::optional<QPoint> origin = X().Origin(view->Xid());
    ASSERT_TRUE(origin);
    X().Click(*origin + view->Rect().topLeft() + pane.center());
    Term().Layout();
    ASSERT_TRUE(ChooseMenu({charts}, {{item}})) << "no " << item.toStdString();
    Term().Layout();
  };
  const auto any = [](QPoint, QPoint) { return false; };
  const auto lower = [](QPoint a, QPoint b) { return a.y() > b.y(); };
  const auto upper = [](QPoint a, QPoint b) { return a.y() < b.y(); };
  const auto lowerLeft = [](QPoint a, QPoint b) { return a.y() > b.y() || (a.y() == b.y() && a.x() < b.x()); };
  const auto lowerRight = [](QPoint a, QPoint b) { return a.y() > b.y() || (a.y() == b.y() && a.x() > b.x()); };
  ASSERT_NO_FATAL_FAILURE(inPane(any, QString::fromUtf8("上下分割")));
  ASSERT_NO_FATAL_FAILURE(inPane(lower, QString::fromUtf8("左右分割")));
  ASSERT_NO_FATAL_FAILURE(inPane(upper, QString::fromUtf8("報價卡片")));
  ASSERT_NO_FATAL_FAILURE(inPane(lowerLeft, QString::fromUtf8("閃電圖")));
  ASSERT_NO_FATAL_FAILURE(inPane(lowerRight, QString::fromUtf8("分時圖")));
  const QString tickMode = QString::fromUtf8("閃電圖"), intradayMode = QString::fromUtf8("分時圖");
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const std::vector<StayChart> cs = Charts(now);
    return cs.size() == 2 && ((cs[0].mode == tickMode && cs[1].mode == intradayMode) || (cs[1].mode == tickMode && cs[0].mode == intradayMode));
  }, 30s);
  ASSERT_TRUE(l) << "no tick chart and intraday chart on the page";
  Term().Shot("1-page-with-quote-cards");

  // The intraday chart is the one on the right.
  QString right;
  int rightX = -1;
  for (const StayChart& c : Charts(*l)) {
    const UiWindow* s = l->ByHwnd(c.screen);
    if (s && s->Rect().x() > rightX) rightX = s->Rect().x(), right = c.screen;
  }
  ASSERT_NO_FATAL_FAILURE(ClickIntoChart(right));
  std::vector<QString> modes;
  for (const StayChart& c : Charts(*l)) modes.push_back(c.mode);
  for (const auto& [code, product] : {std::pair{"XAG", kStaySilver}, std::pair{"XAU", kStayGold}}) {
    SCOPED_TRACE(code);
    ASSERT_NO_FATAL_FAILURE(PickByWizard(code));
    // Each chart shows the product in its own mode.
    l = Term().WaitFor([&](const UiLayout& now) {
      const std::vector<StayChart> cs = Charts(now);
      return cs.size() == 2 && cs[0].product == product && cs[1].product == product && cs[0].mode == modes[0] &&
             cs[1].mode == modes[1];
    }, 30s);
    std::optional<UiLayout> now = Term().Layout();
    std::string shown;
    if (now)
      for (const StayChart& c : Charts(*now)) shown += " " + c.product.toStdString() + " (" + c.mode.toStdString() + ")";
    ASSERT_TRUE(l) << "the charts show" << shown;
  }
  Term().Shot("2-gold-picked");
}

// The floating order panel has the keyboard; the product dialog the tool bar opens takes it:
// Escape closes the dialog.
TEST_P(KeysStayXreal, ADialogOpenedOverTheFloatingOrderPanelTakesTheKeys) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  // The floating window's dock button (the docked panel's float button has the same id).
  const auto floatingPanel = [](const UiLayout& now) -> const UiWindow* {
    const UiWindow* b = now.Find([&](const UiWindow& w) {
      const UiWindow* top = w.Id() == kStayDockButtonId && w.Visible() ? now.ByHwnd(w.Parent()) : nullptr;
      return top && !top->Child() && top->Visible();
    });
    return b ? now.ByHwnd(b->Parent()) : nullptr;
  };
  // The title bar's "T" floats the docked order panel, which takes the keys.
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return Shown(now, kStayTradePanelButtonId) != nullptr; }, 20s);
  ASSERT_TRUE(l) << "no order-panel button on the title bar";
  std::optional<QPoint> at = Term().Centre(*Shown(*l, kStayTradePanelButtonId));
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* top = floatingPanel(now);
    // Placed as a floating window (it shows first at the width it had docked, then takes its own).
    const std::optional<QRect> placed = top ? X().Geometry(top->Xid()) : std::nullopt;
    return top && now.active == top->Hwnd() && OnScreen(top->Xid()) && X().KeyboardFocusRelated(top->Xid()) && placed &&
           placed->width() < X().Width() * 9 / 10;
  }, 30s);
  ASSERT_TRUE(l) << "the order panel did not float with the keys";
  Term().Shot("1-floating-order-panel");
  const auto productDialog = [](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return !w.Child() && w.Visible() && w.Text() == QString::fromUtf8("選擇商品"); });
  };
  ASSERT_NO_FATAL_FAILURE(ClickSpot("toolbar:33244", [&](const UiLayout& now) { return productDialog(now) != nullptr; }, "no product dialog"));
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = productDialog(now);
    return d && now.active == d->Hwnd() && TakesKeys(now, now.focus) && X().KeyboardFocusRelated(d->Xid());
  }, 20s);
  Term().Shot("2-product-dialog");
  ASSERT_TRUE(l) << "the product dialog does not take the keys";
  X().Key("Escape");
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) { return productDialog(now) == nullptr; }, 20s)) << "Escape did not close the dialog";
}

// The trader reads the chart (or picks a row of the quote list) and clicks ONCE into a box of another
// page window: the box takes the keyboard at once. What he types stays in it (no keyboard wizard),
// and the lots he typed are the lots the broker books; the points box and a quote card's lots box
// the same. With the caret in the card's box F4, the new-order key, opens the order form.
TEST_P(KeysStayXreal, OneClickIntoABoxFromAnotherWindowGivesItTheKeys) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(TradeByDoubleClick());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return Charts(now).size() == 1; }, 60s);
  ASSERT_TRUE(l) << "no chart on the default page";
  const QString screen = Charts(*l).front().screen;

  ASSERT_NO_FATAL_FAILURE(ClickIntoChart(screen));
  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayLotsBoxId, "0.5", "0.5", false));
  Term().Shot("1-lots-from-the-chart");
  ASSERT_NO_FATAL_FAILURE(DoubleClickBuy(0.5));

  ASSERT_NO_FATAL_FAILURE(ClickQuoteRow());
  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayLotsBoxId, "0.3", "0.3", false));
  Term().Shot("2-lots-from-the-quote-list");
  ASSERT_NO_FATAL_FAILURE(DoubleClickBuy(0.3));

  ASSERT_NO_FATAL_FAILURE(ClickIntoChart(screen));
  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayPointsBoxId, "15", "15", false));
  Term().Shot("3-points-from-the-chart");

  // The quote list as quote cards, each with its lots box in one-click trading.
  ASSERT_NO_FATAL_FAILURE(ClickQuoteRow());
  ASSERT_TRUE(ChooseMenu({QString::fromUtf8("圖表")}, {{QString::fromUtf8("報價卡片")}})) << "no quote cards in the Charts menu";
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return Shown(now, kStayCardLotsId) != nullptr; }, 20s)) << "no lots box on the quote cards";
  ASSERT_NO_FATAL_FAILURE(ClickIntoChart(screen));
  ASSERT_NO_FATAL_FAILURE(TypeInto(kStayCardLotsId, "0.5", "0.5", false));
  Term().Shot("4-card-lots-from-the-chart");

  const auto orderForm = [this](const UiLayout& now) -> const UiWindow* {
    const UiWindow* price = Shown(now, kStayOrderPriceId);
    const UiWindow* form = price ? now.ByHwnd(price->Parent()) : nullptr;
    return form && form->Visible() && !form->Child() && OnScreen(form->Xid()) ? form : nullptr;
  };
  l = Term().Layout();
  ASSERT_TRUE(l);
  ASSERT_EQ(orderForm(*l), nullptr) << "an order form is open already";
  const QImage beforeF4 = X().Screen();
  X().Key("F4");
  l = Term().WaitFor([&](const UiLayout& now) { return orderForm(now) != nullptr; }, 20s);
  ASSERT_TRUE(l) << "F4 with the caret in a card's lots box opened no order form";
  const std::optional<QRect> area = X().Geometry(orderForm(*l)->Xid());
  ASSERT_TRUE(area);
  // Dark on the dark chart: its frame, texts and buttons differ from what lay there.
  EXPECT_TRUE(WaitDrawn(*area, beforeF4, 0.15)) << "the order form was not drawn";
  // The key acted as the new-order key only: the box's list did not drop over the cards.
  EXPECT_FALSE(X().PointerGrabbed()) << "a pop-up holds the pointer";
  Term().Shot("5-f4-in-the-card-box");
}

// On the quote cards the trader clicks once at the left end of silver's lots box, the caret before
// its "0.10", and presses End, BackSpace four times and 2: the box reads 2, and a double click on
// the card's buy button books 2 lots. That made silver's card the chosen one; from the chart he
// clicks once into gold's lots box and presses F4: the order form comes for gold.
TEST_P(KeysStayXreal, ACardsLotsBoxTakesEndAndF4OpensTheFormForItsCard) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(TradeByDoubleClick());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return Charts(now).size() == 1; }, 60s);
  ASSERT_TRUE(l) << "no chart on the default page";
  const QString screen = Charts(*l).front().screen;
  ASSERT_NO_FATAL_FAILURE(ClickQuoteRow());
  ASSERT_TRUE(ChooseMenu({QString::fromUtf8("圖表")}, {{QString::fromUtf8("報價卡片")}})) << "no quote cards in the Charts menu";
  const auto boxText = [](const UiLayout& now, const QString& product) {
    const std::optional<StayCard> card = Card(now, product);
    const UiWindow* box = card ? now.ByHwnd(card->box) : nullptr;
    return box ? box->Text() : QString("<no card>");
  };
  const auto silverNow = [&] {
    const std::optional<UiLayout> now = Term().Layout();
    return now ? boxText(*now, kStaySilver).toStdString() : std::string("<no answer>");
  };
  l = Term().WaitFor([&](const UiLayout& now) { return !boxText(now, kStaySilver).isEmpty() && Card(now, kStayGold); }, 30s);
  Term().Shot("card-1-quote-cards");
  ASSERT_TRUE(l) << "no lots boxes on silver's and gold's cards (silver's: " << silverNow() << ")";
  const StayCard silver = *Card(*l, kStaySilver);
  ASSERT_EQ(boxText(*l, kStaySilver), "0.10") << "silver's lots box does not hold its default lots";

  // One click at the left end of the box's text.
  const UiWindow* edit = l->ByHwnd(silver.edit);
  std::optional<QPoint> origin = X().Origin(edit->Xid());
  ASSERT_TRUE(origin);
  X().Click(*origin + QPoint(edit->Rect().left() + 3, edit->Rect().center().y()));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, silver.edit) || TakesKeys(now, silver.box); }, 20s))
      << "one click did not give silver's lots box the keys";
  X().Key("End");
  for (int i = 0; i < 4; ++i) X().Key("BackSpace");
  X().Type("2");
  l = Term().WaitFor([&](const UiLayout& now) { return boxText(now, kStaySilver) == "2"; }, 10s);
  Term().Shot("card-2-lots-typed");
  ASSERT_TRUE(l) << "silver's lots box reads " << silverNow();
  ASSERT_NO_FATAL_FAILURE(DoubleClickBuy(2.0, silver.buy.c_str()));

  // From the chart, one click into gold's lots box, and F4.
  ASSERT_NO_FATAL_FAILURE(ClickIntoChart(screen));
  l = Term().Layout();
  ASSERT_TRUE(l);
  const std::optional<StayCard> gold = Card(*l, kStayGold);
  ASSERT_TRUE(gold);
  std::optional<QPoint> at = Term().Centre(*l->ByHwnd(gold->edit));
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, gold->edit) || TakesKeys(now, gold->box); }, 20s))
      << "one click did not give gold's lots box the keys";
  X().Key("F4");
  constexpr int kProductListId = 1119;  // the order form's product
  const auto formProduct = [&](const UiLayout& now) -> const UiWindow* {
    const UiWindow* price = Shown(now, kStayOrderPriceId);
    const UiWindow* form = price ? now.ByHwnd(price->Parent()) : nullptr;
    if (!form || !form->Visible() || form->Child() || !OnScreen(form->Xid())) return nullptr;
    return now.Control(form->Hwnd(), kProductListId);
  };
  l = Term().WaitFor([&](const UiLayout& now) { return formProduct(now) && !formProduct(now)->Text().isEmpty(); }, 20s);
  Term().Shot("card-3-f4-from-gold");
  ASSERT_TRUE(l) << "F4 in gold's lots box opened no order form";
  EXPECT_EQ(formProduct(*l)->Text().toStdString(), kStayGold.toStdString()) << "the order form is for another product";
}

// System > 熱鍵定義 by the pointer and the keys: one click on a key cell, the keys pressed, and the
// cell shows them; a key another row has is refused with its message; OK, and the new key acts over
// the chart at once.
TEST_P(KeysStayXreal, TheHotKeyDialogTakesTheKeysPressedOnACell) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return Charts(now).size() == 1; }, 60s);
  ASSERT_TRUE(l) << "no chart on the default page";
  const QString screen = Charts(*l).front().screen;
  const QString periodBefore = Charts(*l).front().mode;
  ASSERT_TRUE(ChooseMenu({QString::fromUtf8("系統")}, {{QString::fromUtf8("熱鍵定義")}})) << "no hot-key entry in the System menu";
  // A key cell by the key it shows (the names are the menus' words).
  const auto cellOf = [](const UiLayout& now, const QString& keys) -> std::optional<FoundSpot> {
    const UiWindow* grid = Shown(now, kStayHotKeyGridId);
    if (!grid) return std::nullopt;
    return FindSpot(now, [&](const UiWindow& w, const QJsonObject& s) {
      return w.Hwnd() == grid->Hwnd() && CellOf(s).second == 1 && s["text"].toString() == keys;
    });
  };
  l = Term().WaitFor([&](const UiLayout& now) { return cellOf(now, "3+ENTER").has_value(); }, 20s);
  ASSERT_TRUE(l) << "the hot-key dialog did not show its table";
  const QString grid = Shown(*l, kStayHotKeyGridId)->Hwnd();
  const QString dialog = Shown(*l, kStayHotKeyGridId)->Parent();
  // The editor one click opens on a cell: an edit of the grid's, with the keyboard.
  const auto editor = [&](const UiLayout& now) {
    return now.Find([&](const UiWindow& w) { return w.Parent() == grid && w.Class() == "Edit" && w.Visible() && TakesKeys(now, w.Hwnd()); });
  };
  const auto clickCell = [&](const QString& keys) {
    std::optional<UiLayout> now = Term().Layout();
    ASSERT_TRUE(now);
    const std::optional<FoundSpot> cell = cellOf(*now, keys);
    ASSERT_TRUE(cell) << "no cell " << keys.toStdString();
    std::optional<QPoint> at = SpotPoint(*cell);
    ASSERT_TRUE(at);
    X().Click(*at);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& n) { return editor(n) != nullptr; }, 10s)) << "one click on " << keys.toStdString() << " opened no editor";
  };

  // Ctrl+1 belongs to another row: refused with its message when the edit ends.
  ASSERT_NO_FATAL_FAILURE(clickCell("2+ENTER"));
  X().Chord({"Control_L", "1"});
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return editor(now) && editor(now)->Text() == "CTRL+1"; }, 10s))
      << "the editor does not show the keys pressed";
  X().Key("Return");
  const QString refusal = QString::fromUtf8("該熱鍵已被其他功能使用！");
  // The program's message box: a shown top-level window whose message reads `refusal`.
  const auto messageBox = [&](const UiLayout& now) {
    return now.Find([&](const UiWindow& w) {
      const std::optional<QJsonObject> message = w.Visible() && !w.Child() ? w.Spot("message") : std::nullopt;
      return message && (*message)["text"].toString() == refusal;
    });
  };
  l = Term().WaitFor([&](const UiLayout& now) { return messageBox(now) != nullptr; }, 20s);
  Term().Shot("hotkeys-1-refused");
  ASSERT_TRUE(l) << "no message for a key another row has";
  const QString box = messageBox(*l)->Hwnd();
  const UiWindow* ok = l->Find([&](const UiWindow& w) { return w.Parent() == box && w.Visible() && w.Text() == QString::fromUtf8("確定"); });
  ASSERT_NE(ok, nullptr);
  std::optional<QPoint> at = Term().Centre(*ok);
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !messageBox(now) && cellOf(now, "2+ENTER"); }, 20s))
      << "the refused cell lost its key";

  // Ctrl+3 on 15分鐘's cell, then OK.
  ASSERT_NO_FATAL_FAILURE(clickCell("3+ENTER"));
  X().Chord({"Control_L", "3"});
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return editor(now) && editor(now)->Text() == "CTRL+3"; }, 10s))
      << "the editor does not show the keys pressed";
  Term().Shot("hotkeys-2-ctrl-3");
  l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* okButton = l->Control(dialog, kStayHotKeyOkId);
  ASSERT_NE(okButton, nullptr);
  at = Term().Centre(*okButton);
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !Shown(now, kStayHotKeyGridId); }, 20s)) << "OK did not close the dialog";

  // Ctrl+3 over the chart: its period is 15 minutes now.
  ASSERT_NO_FATAL_FAILURE(ClickIntoChart(screen));
  X().Chord({"Control_L", "3"});
  l = Term().WaitFor([&](const UiLayout& now) {
    const std::vector<StayChart> charts = Charts(now);
    return charts.size() == 1 && charts.front().mode.contains(QString::fromUtf8("15分鐘"));
  }, 20s);
  Term().Shot("hotkeys-3-chart-15-minutes");
  EXPECT_TRUE(l) << "Ctrl+3 over the chart did not show 15 minutes (it showed " << periodBefore.toStdString() << " before)";
}

// The toolkit's own file dialog (the formula manager's import): the user types into its name box and
// ONE Escape closes it, leaving the formula manager open.
TEST_P(KeysStayXreal, OneEscapeClosesTheFileDialog) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(ChooseMenu({QString::fromUtf8("圖表")}, {{QString::fromUtf8("指標管理")}})) << "no formula manager entry";
  const auto importButton = [](const UiLayout& now) {
    return now.Find([&](const UiWindow& w) {
      const UiWindow* top = w.Id() == kStayFormulaImportId && w.Visible() ? now.ByHwnd(w.Parent()) : nullptr;
      return top && !top->Child() && top->Visible() && now.active == top->Hwnd();
    });
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return importButton(now) != nullptr; }, 20s);
  ASSERT_TRUE(l) << "the formula manager did not open";
  const QString manager = importButton(*l)->Parent();
  const unsigned long managerXid = l->ByHwnd(manager)->Xid();
  const std::vector<unsigned long> before = X().ShownTopLevels();
  const QImage screenBefore = X().Screen();
  std::optional<QPoint> at = Term().Centre(*importButton(*l));
  ASSERT_TRUE(at);
  X().Click(*at);
  // The file dialog: a window of the toolkit's that came on the screen with the keyboard.
  unsigned long files = 0;
  ASSERT_TRUE(WaitUntil([&] {
    for (unsigned long xid : X().ShownTopLevels())
      if (std::find(before.begin(), before.end(), xid) == before.end() && X().KeyboardFocusRelated(xid)) files = xid;
    return files != 0;
  }, 30s)) << "no file dialog with the keyboard";
  // Above the formula manager it belongs to, and drawn.
  EXPECT_TRUE(WaitUntil([&] { return X().StackedAbove(files, managerXid); }, 20s)) << "the file dialog lies below the formula manager";
  const std::optional<QRect> area = X().Geometry(files);
  ASSERT_TRUE(area);
  EXPECT_TRUE(WaitDrawn(*area, screenBefore, 0.3)) << "the file dialog was not drawn";
  X().Type("abc");
  Term().Shot("file-dialog-1-open");
  X().Key("Escape");
  const auto shown = [&] {
    const std::vector<unsigned long> now = X().ShownTopLevels();
    return std::find(now.begin(), now.end(), files) != now.end();
  };
  EXPECT_TRUE(WaitUntil([&] { return !shown(); }, 20s)) << "one Escape left the file dialog open";
  Term().Shot("file-dialog-2-after-escape");
  l = Term().WaitFor([&](const UiLayout& now) { return now.active == manager; }, 20s);
  EXPECT_TRUE(l) << "the formula manager did not get the keyboard back";
}

// With the trade settings open the user switches the language in the frame's menu: the dialog keeps
// the keyboard (it is the active window and X gives it the keys), so his next Escape closes it.
TEST_P(KeysStayXreal, ADialogOpenThroughALanguageSwitchKeepsTheKeys) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(ChooseMenu({QString::fromUtf8("交易")}, {{QString::fromUtf8("交易設置")}})) << "no trade settings entry";
  const auto settings = [](const UiLayout& now) {
    return now.Find([](const UiWindow& w) {
      return !w.Child() && w.Visible() && (w.Text() == QString::fromUtf8("交易設定") || w.Text() == "Trade settings");
    });
  };
  const auto keysThere = [&](const UiLayout& now) {
    const UiWindow* d = settings(now);
    return d && now.active == d->Hwnd() && X().KeyboardFocusRelated(d->Xid());
  };
  ASSERT_TRUE(Term().WaitFor(keysThere, 20s)) << "the trade settings did not open with the keys";
  ASSERT_TRUE(ChooseMenu({QString::fromUtf8("系統")}, {{QString::fromUtf8("語言")}, {"English"}})) << "no language menu";
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return settings(now) && settings(now)->Text() == "Trade settings"; }, 30s))
      << "the dialog did not turn English";
  std::optional<UiLayout> l = Term().WaitFor(keysThere, 20s);
  Term().Shot("language-1-english");
  ASSERT_TRUE(l) << "after the language switch the keys go elsewhere (active " << (Term().Layout() ? Term().Layout()->active.toStdString() : "?") << ")";
  X().Key("Escape");
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) { return settings(now) == nullptr; }, 20s)) << "Escape did not close the dialog";
}

// Tab walks the pending-order form's inputs in their reading order (the tabs, product, kind, price,
// lots and their presets, validity, the stops section's +) and comes round again.
TEST_P(KeysStayXreal, TabWalksThePendingOrderForm) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return Charts(now).size() == 1; }, 60s);
  ASSERT_TRUE(l) << "no chart on the default page";
  ASSERT_NO_FATAL_FAILURE(ClickIntoChart(Charts(*l).front().screen));
  X().Key("F4");
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* price = Shown(now, kStayOrderPriceId);
    const UiWindow* form = price ? now.ByHwnd(price->Parent()) : nullptr;
    // Mapped where the window manager put it: before that its origin is the one it asked for.
    return form && form->Visible() && !form->Child() && now.active == form->Hwnd() && OnScreen(form->Xid());
  }, 20s);
  ASSERT_TRUE(l) << "F4 opened no order form";
  const QString form = Shown(*l, kStayOrderPriceId)->Parent();
  constexpr int kLots = 1338, kProduct = 1119, kValidity = 1120, kExpand = 3001, kTabs = 3002, kBuyLimit = 2206;
  std::optional<QPoint> origin = X().Origin(l->ByHwnd(form)->Xid());
  ASSERT_TRUE(origin);
  X().Click(*origin + QPoint(130, 15));  // the pending tab
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Shown(now, kValidity) != nullptr; }, 20s))
      << "the click on the pending tab left the form on the market tab";
  const QString price = FocusAndEmpty(kStayOrderPriceId);
  ASSERT_FALSE(price.isEmpty());
  // The control of the form that has the keyboard (a list holds its edit).
  const auto focused = [&](const UiLayout& now) {
    const UiWindow* w = now.ByHwnd(now.focus);
    while (w && w->Parent() != form) w = now.ByHwnd(w->Parent());
    return w ? w->Id() : 0;
  };
  const std::vector<int> walked = WalkByTab(kStayOrderPriceId, 13, focused);
  Term().Shot("tab-pending-form");
  EXPECT_EQ(walked, (std::vector<int>{kLots, 9001, 9002, 9003, 9004, 9005, kValidity, kExpand, kTabs, kProduct, kBuyLimit,
                                      kStayOrderPriceId, kLots}));
}

// The trade settings' lots tab: Tab goes from the fixed-lots box to the tab strip, the dialog's OK,
// Cancel and defaults buttons, the tab's two radios and back to the box; Space on a radio chooses it.
TEST_P(KeysStayXreal, TabWalksTheTradeSettingsLotsTab) {
  constexpr int kTabBar = 12001, kLastRadio = 4055, kFixedRadio = 4056, kLotsBox = 4057;
  constexpr int kOk = 4058, kCancel = 4059, kRestore = 4060;
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(ChooseMenu({QString::fromUtf8("交易")}, {{QString::fromUtf8("交易設置")}})) << "no trade settings entry";
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* tabs = now.Find([&](const UiWindow& w) { return w.Id() == kTabBar && w.Visible() && w.Spot("tab:1"); });
    return tabs && X().KeyboardFocusRelated(now.ByHwnd(tabs->Parent())->Xid());
  }, 20s);
  ASSERT_TRUE(l) << "the trade settings did not open with the keyboard";
  const UiWindow* tabs = l->Find([&](const UiWindow& w) { return w.Id() == kTabBar && w.Visible() && w.Spot("tab:1"); });
  const std::optional<QPoint> lotsTab = Term().SpotCentre(*tabs, "tab:1");
  ASSERT_TRUE(lotsTab);
  X().Click(*lotsTab);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Shown(now, kFixedRadio) != nullptr; }, 20s)) << "no lots tab";
  // The fixed lots, by the pointer, and then the box.
  l = Term().Layout();
  ASSERT_TRUE(l);
  std::optional<QPoint> fixed = Term().Centre(*Shown(*l, kFixedRadio));
  ASSERT_TRUE(fixed);
  X().Click(*fixed);
  const QString box = FocusAndEmpty(kLotsBox);
  ASSERT_FALSE(box.isEmpty());
  // The control of the dialog's page that has the keyboard (the box holds its edit).
  const auto focused = [&](const UiLayout& now) {
    for (const UiWindow* w = now.ByHwnd(now.focus); w; w = now.ByHwnd(w->Parent()))
      if (const int id = w->Id(); id == kLastRadio || id == kFixedRadio || id == kLotsBox || id == kOk || id == kCancel ||
                                  id == kRestore || id == kTabBar)
        return id;
    return 0;
  };
  const std::vector<int> walked = WalkByTab(kLotsBox, 7, focused);
  Term().Shot("tab-trade-settings");
  EXPECT_EQ(walked, (std::vector<int>{kTabBar, kOk, kCancel, kRestore, kLastRadio, kFixedRadio, kLotsBox}));
  // Back on the first radio, Space chooses the last trade's lots: the fixed lots' mark goes.
  for (int i = 0; i < 5; ++i) X().Key("Tab");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return focused(now) == kLastRadio; }, 10s));
  const auto mark = [&] { return X().Screen().copy(QRect(*fixed - QPoint(14, 8), QSize(28, 16))); };
  const QImage chosen = mark();
  X().Key("space");
  EXPECT_TRUE(WaitUntil([&] { return mark() != chosen; }, 10s)) << "Space did not choose the radio";
  Term().Shot("tab-trade-settings-space");
}

// Double-click trading; on the quote cards, one double click on gold's buy: one order, its outcome
// in the one-click panel. A finger resting on Return there for 1.5 s (the server repeating it)
// sends nothing more: the broker received the one order and holds one position more.
TEST_P(KeysStayXreal, AReturnHeldOverTheOneClickOutcomeSendsNothingMore) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_NO_FATAL_FAILURE(TradeByDoubleClick());
  ASSERT_NO_FATAL_FAILURE(ClickQuoteRow());
  ASSERT_TRUE(ChooseMenu({QString::fromUtf8("圖表")}, {{QString::fromUtf8("報價卡片")}})) << "no quote cards in the Charts menu";
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const std::optional<StayCard> gold = Card(now, kStayGold);
    return gold && Spot(now, gold->buy.c_str());
  }, 30s);
  ASSERT_TRUE(l) << "no card of gold with its buy button";
  const std::string buy = Card(*l, kStayGold)->buy;
  const auto orders = [&] {
    return Brk().Server().WithBroker(
        [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_ORDER_ADD).size(); });
  };
  const std::size_t ordersBefore = orders(), positionsBefore = Positions().size();
  std::optional<QPoint> at = SpotPoint(*Spot(*l, buy.c_str()));
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  Term().Layout();
  X().DoubleClick(*at);
  const QString ok = QString::fromUtf8("確定");
  const auto outcome = [&](const UiLayout& now) {
    return now.Find([&](const UiWindow& w) {
      const UiWindow* top = now.ByHwnd(w.Parent());
      return w.Child() && w.Visible() && w.Text() == ok && top && !top->Child() && top->Visible();
    });
  };
  l = Term().WaitFor([&](const UiLayout& now) { return outcome(now) && Positions().size() == positionsBefore + 1; }, 30s);
  ASSERT_TRUE(l) << "the double click on the card placed no order with its outcome shown";
  Term().Shot("held-1-one-click-outcome");
  X().KeyDown("Return");
  std::this_thread::sleep_for(1500ms);
  X().KeyUp("Return");
  std::this_thread::sleep_for(testwait::Budget(1500ms));
  Term().Layout();
  EXPECT_EQ(orders(), ordersBefore + 1) << "Return held over the outcome sent orders";
  EXPECT_EQ(Positions().size(), positionsBefore + 1);
  Term().Shot("held-2-after-return-held");
}

std::string KeysStayWindowManagerName(const ::testing::TestParamInfo<bool>& i) { return i.param ? "Openbox" : "NoWindowManager"; }
INSTANTIATE_TEST_SUITE_P(, KeysStayXreal, ::testing::Values(false, true), KeysStayWindowManagerName);

}  // namespace
}  // namespace xreal
