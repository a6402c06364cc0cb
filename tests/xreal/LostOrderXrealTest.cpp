// An order in flight when the broker's server goes away, on a real X display under a window
// manager, with the broker run as a program of its own that the scenario stops (SIGSTOP),
// continues (SIGCONT), kills (SIGKILL) and starts again on the same ports. The user confirms a
// market buy of gold; the terminal gives the connection up and shows the login window with its
// reason; the user logs in again with the keyboard; then one message box over the main frame says
// what the order was and what became of it, in words checked against the broker's book:
//   1. the broker stopped before the confirm and continued after the terminal gave up, before the
//      request's expiry: the broker filled it ("executed", the ticket, the position as listed);
//      continued after the expiry: the broker refused it ("not executed");
//   2. the broker stopped, then killed and started again: nothing of it is in the new book ("not
//      known yet" at once, as the request is younger than the expiry, then "not executed");
//   3. the company's order delay running when the broker is killed: the order never left ("not
//      sent").
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "XrealKit.h"
#include "demoserver/BrokerSetup.h"
#include "demoserver/Catalogue.h"
#include "trading/UnansweredRequests.h"

namespace xreal {
namespace {

constexpr int kLostConfirmId = 1362;  // the order dialog's confirm button
constexpr int kLostLotsId = 1338;     // its lots box
constexpr int kLostBoxButton = 1;
constexpr int kLostChartProductId = 5103;  // the chart's product list
constexpr int kLostGold = 0x313031;        // XAUUSD's code
// How long the broker goes on taking a market request after its stamp.
const auto kLostBrokerExpiry = std::chrono::seconds(demo::BrokerSetup().requestTtl);
// How long after its stamp the terminal holds a lost request's outcome open: the broker's expiry
// as the terminal knows it and its margin for the broker's clock.
constexpr auto kLostDecided =
    std::chrono::seconds(CUnansweredRequests::kBrokerExpirySeconds + CUnansweredRequests::kClockMarginSeconds);
// The terminal stamps in whole seconds of the broker's time: a request is that much older than its
// stamp says at most.
constexpr auto kLostStampRounding = 1s;

// The words the terminal uses, in the traditional Chinese interface the kit's terminal starts in.
const QString kLostTimedOut = QString::fromUtf8("與伺服器的連線逾時，請重新登入。");
const QString kLostBroken = QString::fromUtf8("網路連線已中斷，請重新登入。");
// The product as the lists name it.
const QString kLostGoldBuy = QString::fromUtf8("市價單 現貨黃金 買入 0.30 手");
const QString kLostNotKnownYet = QString::fromUtf8("結果尚未可知");
const QString kLostNotExecuted = QString::fromUtf8("沒有執行");
const QString kLostNotSent = QString::fromUtf8("未送出");
const QString kLostHeading = QString::fromUtf8("連線中斷時以下請求沒有得到答覆，重新登入後的清單顯示：");
const QString kLostFollowUp = QString::fromUtf8("先前結果尚未可知的請求，現在的結果：");

struct LostBookPosition {
  unsigned id = 0;
  QString symbol;
  int side = 0;
  double lots = 0, price = 0;
};

class LostOrderXreal : public XrealTest {
 protected:
  std::optional<std::vector<std::string>> BrokerProgramArgs() const override {
    std::vector<std::string> args{"--seed", "11"};
    if (orderDelay_) args.insert(args.end(), {"--order-delay", std::to_string(orderDelay_)});
    return args;
  }

  // The positions the broker's book holds for 80001, nullopt when the broker did not answer.
  std::optional<std::vector<LostBookPosition>> BookPositions() {
    const std::optional<std::string> reply = BrkProgram().Admin("book 80001");
    if (!reply || reply->rfind("ok ", 0) != 0) return std::nullopt;
    const QJsonObject book = QJsonDocument::fromJson(QByteArray::fromStdString(reply->substr(3))).object();
    std::vector<LostBookPosition> out;
    for (const QJsonValue& v : book["positions"].toArray()) {
      const QJsonObject p = v.toObject();
      out.push_back({unsigned(p["id"].toInteger()), p["symbol"].toString(), p["side"].toInt(), p["lots"].toDouble(),
                     p["price"].toDouble()});
    }
    return out;
  }

  // The order dialog's window (its confirm button's parent) in the answer.
  static const UiWindow* Dialog(const UiLayout& l) {
    const UiWindow* confirm = l.Find([](const UiWindow& w) { return w.Id() == kLostConfirmId && w.Visible(); });
    return confirm ? l.ByHwnd(confirm->Parent()) : nullptr;
  }

  // Gold's ask on the quote board opens the order dialog for a buy; 0.30 lots are typed in.
  void OpenGoldBuy() {
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindGoldBuyPriceCell(now).has_value(); });
    ASSERT_TRUE(l) << "no gold buy price on the quote board";
    std::optional<QPoint> at = SpotPoint(*FindGoldBuyPriceCell(*l));
    ASSERT_TRUE(at);
    X().Click(*at);
    l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* d = Dialog(now);
      return d && OnScreen(d->Xid()) && now.Control(d->Hwnd(), kLostLotsId);
    }, 20s);
    ASSERT_TRUE(l) << "no order dialog";
    const UiWindow* box = l->Control(Dialog(*l)->Hwnd(), kLostLotsId);
    const QString hwnd = box->Hwnd();
    bool takes = false;
    for (int attempt = 0; attempt < 3 && !takes; ++attempt) {
      // A loaded program can take the click before the window manager handed the dialog the keys.
      at = Term().Centre(*box);
      ASSERT_TRUE(at);
      X().Click(*at);
      takes = Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, hwnd); }, 5s).has_value();
    }
    ASSERT_TRUE(takes) << "the lots box took no keys";
    X().Key("End");
    for (int i = 0; i < 12; ++i) X().Key("BackSpace");
    X().Type("0.3");
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* b = now.ByHwnd(hwnd);
      return b && b->Text() == "0.3";
    }, 10s)) << "the lots box does not show 0.3";
  }

  void ClickConfirm() {
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* d = Dialog(*l);
    ASSERT_NE(d, nullptr);
    std::optional<QPoint> at = Term().Centre(*l->Control(d->Hwnd(), kLostConfirmId));
    ASSERT_TRUE(at);
    X().Click(*at);
    confirmedAt_ = std::chrono::steady_clock::now();
    // The click reached the dialog: it submits (its confirm button goes away). The request was
    // stamped and sent by the time the screen shows it.
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Dialog(now) == nullptr; }, 10s)) << "the confirm did not submit";
    sentBy_ = std::chrono::steady_clock::now();
    Term().Shot("1-submitting");
  }

  // The login window shows again with `reason` as its tip.
  void LoginWindowSays(const QString& reason, std::chrono::milliseconds bound) {
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* button = now.Find([](const UiWindow& w) { return w.Id() == kLoginButtonId && w.Class() == "Button"; });
      const UiWindow* login = button ? now.ByHwnd(button->Parent()) : nullptr;
      return login && login->Visible() && button->Visible() && button->Enabled() && OnScreen(login->Xid());
    }, bound);
    ASSERT_TRUE(l) << "the login window did not come back";
    const UiWindow* login = l->ByHwnd(loginHwnd_);
    ASSERT_NE(login, nullptr);
    const std::optional<QJsonObject> tip = login->Spot("tip");
    ASSERT_TRUE(tip);
    EXPECT_EQ((*tip)["text"].toString(), reason);
    const UiWindow* frame = l->ByHwnd(frameHwnd_);
    EXPECT_TRUE(!frame || !frame->Visible()) << "the main frame stayed";
    // The window fades in: the picture is taken once its middle is drawn.
    const std::optional<QRect> where = X().Geometry(login->Xid());
    ASSERT_TRUE(where);
    Term().WaitFor([&](const UiLayout&) { return X().Screen().pixelColor(where->center()) != QColor(Qt::black); }, 10s);
    Term().Shot("2-login-window");
  }

  // The login window kept the account (and its password box what was typed before); the password
  // typed again, Enter: the main frame comes back.
  void LogInAgain() {
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* account = l->Control(loginHwnd_, kAccountBoxId);
    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->Text(), "80001");
    // What the box still holds goes first; the password is typed anew.
    ASSERT_NO_FATAL_FAILURE(TypePassword("demo123"));
    X().Key("Return");
    ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not come back";
  }

  // The message box over the main frame (owned by it, stacked above it, its words drawn); its
  // words.
  struct Box {
    QString hwnd;
    QString text;
  };
  std::optional<Box> BoxOverFrame(std::chrono::milliseconds bound, const QString& skip = QString()) {
    std::optional<Box> found;
    Term().WaitFor([&](const UiLayout& now) {
      for (const UiWindow& w : now.windows) {
        if (!w.Visible() || w.Child() || w.Class() != "#32770" || w.Parent() != frameHwnd_ || w.Hwnd() == skip) continue;
        const std::optional<QJsonObject> message = w.Spot("message");
        if (!message || !OnScreen(w.Xid())) continue;
        // Above the frame, and its words drawn on the screen (not only held by the program).
        const UiWindow* frame = now.ByHwnd(frameHwnd_);
        if (!frame || !X().StackedAbove(w.Xid(), frame->Xid()) || TextPixels(w, (*message)["rect"].toObject()) < 200) continue;
        found = Box{w.Hwnd(), (*message)["text"].toString()};
        return true;
      }
      return false;
    }, bound);
    return found;
  }
  // The pixels of the box's message area (above its button) that are not its background: the
  // text's.
  int TextPixels(const UiWindow& box, const QJsonObject& r) {
    const std::optional<QPoint> origin = X().Origin(box.Xid());
    if (!origin) return 0;
    const QImage screen = X().Screen();
    const QRect area = QRect(*origin + box.Rect().topLeft() + QPoint(r["x"].toInt(), r["y"].toInt()),
                             QSize(r["w"].toInt(), r["h"].toInt() - 40))
                           .intersected(screen.rect());
    std::map<QRgb, int> colours;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) ++colours[screen.pixel(x, y)];
    int background = 0, all = 0;
    for (const auto& [colour, n] : colours) background = std::max(background, n), all += n;
    return all - background;
  }
  // The user answers the box with its button; it goes.
  void Dismiss(const Box& box) {
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* ok = l->Control(box.hwnd, kLostBoxButton);
    ASSERT_NE(ok, nullptr);
    std::optional<QPoint> at = Term().Centre(*ok);
    ASSERT_TRUE(at);
    X().Click(*at);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* b = now.ByHwnd(box.hwnd);
      return !b || !b->Visible();
    }, 20s)) << "the box did not go";
  }
  // No other box about the order comes for a while: it was told once.
  void NoFurtherBox(const QString& told) {
    const std::optional<Box> again = BoxOverFrame(3s, told);
    EXPECT_FALSE(again) << "told again: " << (again ? again->text.toStdString() : std::string());
  }
  std::chrono::steady_clock::duration SinceConfirm() const { return std::chrono::steady_clock::now() - confirmedAt_; }
  // At most the request's age: it was stamped before the screen showed it sent.
  std::chrono::steady_clock::duration SinceSent() const { return std::chrono::steady_clock::now() - sentBy_; }

  // The line of the box that names the order and its outcome (the heading is above it), and the
  // line after it (what the outcome means: the position as listed, the seconds left).
  static QString OrderLine(const QString& text, int after = 0) {
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i)
      if (lines[i].startsWith(kLostGoldBuy)) return i + after < lines.size() ? lines[i + after] : QString();
    return QString();
  }

  int orderDelay_ = 0;
  std::chrono::steady_clock::time_point confirmedAt_;
  std::chrono::steady_clock::time_point sentBy_;
};

// How long after the confirm the stopped broker goes on: before or after the request's expiry.
enum class LostContinued { kBeforeExpiry, kAfterExpiry };

class LostOrderContinuedXreal : public LostOrderXreal, public ::testing::WithParamInterface<LostContinued> {};

TEST_P(LostOrderContinuedXreal, TheBrokerStoppedAndContinuedTheOrderIsToldAtTheNextLogin) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(OpenGoldBuy());
  BrkProgram().Pause();
  ASSERT_NO_FATAL_FAILURE(ClickConfirm());
  // The market server's keep-alives go unanswered: the terminal gives the connection up.
  ASSERT_NO_FATAL_FAILURE(LoginWindowSays(kLostTimedOut, 90s));
  const bool filled = GetParam() == LostContinued::kBeforeExpiry;
  if (filled) {
    ASSERT_LT(SinceConfirm(), kLostBrokerExpiry - 8s) << "the terminal gave up too late for the broker to fill the order";
  } else {
    // The broker goes on once the request is older than its expiry, and older than the terminal
    // holds its outcome open: the box after the next login tells it final at once.
    const auto decided = std::max<std::chrono::steady_clock::duration>(kLostBrokerExpiry, kLostDecided) + kLostStampRounding;
    ASSERT_TRUE(WaitUntil([&] { return SinceSent() > decided; }, std::chrono::duration_cast<std::chrono::milliseconds>(decided) + 10s));
  }
  const auto continuedAfter = std::chrono::duration_cast<std::chrono::seconds>(SinceConfirm());
  BrkProgram().Continue();
  // The broker takes what was sent while it stood: a fill, or a refusal that books nothing.
  std::optional<std::vector<LostBookPosition>> book;
  Term().WaitFor([&](const UiLayout&) {
    book = BookPositions();
    return book && (book->size() == 1 || !filled);
  }, 30s);
  ASSERT_TRUE(book) << "the broker does not answer";
  ASSERT_EQ(book->size(), filled ? 1u : 0u) << "the broker went on " << continuedAfter.count() << " s after the confirm";
  ASSERT_NO_FATAL_FAILURE(LogInAgain());
  std::optional<Box> box = BoxOverFrame(30s);
  ASSERT_TRUE(box) << "no message box over the main frame tells what became of the order";
  Term().Shot("3-told");
  // Under the heading, the order is named by its price kind, product, side and lots.
  EXPECT_TRUE(box->text.startsWith(kLostHeading + "\n")) << box->text.toStdString();
  const QString line = OrderLine(box->text);
  ASSERT_FALSE(line.isEmpty()) << box->text.toStdString();
  if (filled) {
    const LostBookPosition& p = book->front();
    ASSERT_EQ(p.symbol, "XAUUSD");
    ASSERT_EQ(p.side, 1);
    ASSERT_DOUBLE_EQ(p.lots, 0.30);
    // Executed, with the broker's ticket and the position as the lists show it now.
    EXPECT_EQ(line, kLostGoldBuy + QString::fromUtf8("：已執行，單號 #%1").arg(p.id)) << box->text.toStdString();
    EXPECT_EQ(OrderLine(box->text, 1),
              QString::fromUtf8("清單中的持倉：現貨黃金 買入 0.30 手，開倉價 %1").arg(QString::number(p.price, 'f', 2)))
        << box->text.toStdString();
  } else {
    // The request was older than the broker's expiry when the box came: final at once.
    EXPECT_EQ(line, kLostGoldBuy + QString::fromUtf8("：") + kLostNotExecuted) << box->text.toStdString();
  }
  ASSERT_NO_FATAL_FAILURE(Dismiss(*box));
  NoFurtherBox(box->hwnd);
}

INSTANTIATE_TEST_SUITE_P(, LostOrderContinuedXreal, ::testing::Values(LostContinued::kBeforeExpiry, LostContinued::kAfterExpiry),
                         [](const auto& info) { return info.param == LostContinued::kBeforeExpiry ? "BeforeExpiry" : "AfterExpiry"; });

TEST_F(LostOrderXreal, TheBrokerKilledAndStartedAgainTheOrderIsNotKnownYetThenNotExecuted) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(OpenGoldBuy());
  BrkProgram().Pause();
  ASSERT_NO_FATAL_FAILURE(ClickConfirm());
  Term().WaitFor([&](const UiLayout&) { return SinceConfirm() > 3s; }, 10s);
  BrkProgram().Kill();
  ASSERT_NO_FATAL_FAILURE(LoginWindowSays(kLostBroken, 60s));
  std::string why;
  ASSERT_TRUE(BrkProgram().Start(&why)) << why;
  std::optional<std::vector<LostBookPosition>> book = BookPositions();
  ASSERT_TRUE(book);
  ASSERT_TRUE(book->empty());
  ASSERT_NO_FATAL_FAILURE(LogInAgain());
  ASSERT_LT(SinceConfirm(), kLostBrokerExpiry - 5s) << "logged in again too late to see the outcome not known yet";
  // The broker may still take it for all the terminal knows: not known yet.
  std::optional<Box> first = BoxOverFrame(30s);
  ASSERT_TRUE(first) << "no message box over the main frame tells what became of the order";
  Term().Shot("3-not-known-yet");
  EXPECT_TRUE(first->text.startsWith(kLostHeading + "\n")) << first->text.toStdString();
  const QString line = OrderLine(first->text);
  EXPECT_EQ(line, kLostGoldBuy + QString::fromUtf8("：") + kLostNotKnownYet) << first->text.toStdString();
  // The seconds the broker may still take it: at most its expiry (and the margin of the clocks).
  const QRegularExpressionMatch left =
      QRegularExpression(QString::fromUtf8("^伺服器在 (\\d+) 秒內仍可能執行它，屆時會再告知結果$")).match(OrderLine(first->text, 1));
  ASSERT_TRUE(left.hasMatch()) << first->text.toStdString();
  EXPECT_LE(left.captured(1).toInt(), kLostDecided.count());
  EXPECT_GE(left.captured(1).toInt(), 1);
  ASSERT_NO_FATAL_FAILURE(Dismiss(*first));
  // Once the expiry has passed, a second box tells the final outcome: nothing was executed.
  std::optional<Box> second = BoxOverFrame(kLostBrokerExpiry + 30s, first->hwnd);
  ASSERT_TRUE(second) << "no second box with the final outcome";
  Term().Shot("4-final");
  EXPECT_GE(SinceConfirm(), kLostBrokerExpiry) << "told before the broker's expiry had passed";
  EXPECT_TRUE(second->text.startsWith(kLostFollowUp + "\n")) << second->text.toStdString();
  EXPECT_EQ(OrderLine(second->text), kLostGoldBuy + QString::fromUtf8("：") + kLostNotExecuted) << second->text.toStdString();
  book = BookPositions();
  ASSERT_TRUE(book);
  EXPECT_TRUE(book->empty());
  ASSERT_NO_FATAL_FAILURE(Dismiss(*second));
  NoFurtherBox(second->hwnd);
}

class LostOrderDelayedXreal : public LostOrderXreal {
 protected:
  LostOrderDelayedXreal() { orderDelay_ = 10; }
};

TEST_F(LostOrderDelayedXreal, TheBrokerKilledWhileTheOrderWaitsForItsDelayItIsToldNotSent) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(OpenGoldBuy());
  ASSERT_NO_FATAL_FAILURE(ClickConfirm());
  Term().WaitFor([&](const UiLayout&) { return SinceConfirm() > 3s; }, 10s);
  BrkProgram().Kill();
  ASSERT_LT(SinceConfirm(), 9s) << "killed too late: the order delay may have run out";
  ASSERT_NO_FATAL_FAILURE(LoginWindowSays(kLostBroken, 60s));
  std::string why;
  ASSERT_TRUE(BrkProgram().Start(&why)) << why;
  ASSERT_NO_FATAL_FAILURE(LogInAgain());
  std::optional<Box> box = BoxOverFrame(30s);
  ASSERT_TRUE(box) << "no message box over the main frame tells what became of the order";
  Term().Shot("3-told");
  EXPECT_TRUE(box->text.startsWith(kLostHeading + "\n")) << box->text.toStdString();
  EXPECT_EQ(OrderLine(box->text), kLostGoldBuy + QString::fromUtf8("：") + kLostNotSent) << box->text.toStdString();
  EXPECT_EQ(OrderLine(box->text, 1), QString::fromUtf8("連線中斷時它還沒有送出")) << box->text.toStdString();
  std::optional<std::vector<LostBookPosition>> book = BookPositions();
  ASSERT_TRUE(book);
  EXPECT_TRUE(book->empty());
  ASSERT_NO_FATAL_FAILURE(Dismiss(*box));
  NoFurtherBox(box->hwnd);
}

// Gold picked on the quote board: the chart, the tick view and its trade panel show it. The broker
// killed, the login window, the password typed again: the frame comes back with gold on the chart,
// the tick view and the panel's prices, and keeps it once the new login's quotes have come in.
TEST_F(LostOrderXreal, TheBrokerKilledTheLoginWindowsLoginKeepsTheChartsOnTheProductChosen) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  const auto goldRow = [](const UiWindow& w, const QJsonObject& s) {
    return s["name"].toString().startsWith("cell:") && IsGoldName(s["text"].toString()) && w.Class() == "MFCGridCtrl";
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, goldRow).has_value(); });
  ASSERT_TRUE(l) << "no gold row on the quote board";
  std::optional<QPoint> at = SpotPoint(*FindSpot(*l, goldRow));
  ASSERT_TRUE(at);
  HumanClick(*at);
  // What the charts show: the chart's product list, the tick view's product and the name its
  // trade panel draws over the buy and sell prices, with the prices in.
  QString chart, ticks, panel, price;
  const auto onGold = [&](const UiLayout& now) {
    const UiWindow* product = now.Find([](const UiWindow& w) { return w.Id() == kLostChartProductId && w.Visible(); });
    chart = product ? product->Text() : QString();
    std::optional<FoundSpot> tick = FindSpot(now, [](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "tick-product"; });
    ticks = tick ? tick->spot["text"].toString() : QString();
    std::optional<FoundSpot> title = FindSpot(now, [](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "trade-title"; });
    panel = title ? title->spot["text"].toString() : QString();
    std::optional<FoundSpot> buy = FindSpot(now, [](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "trade-buy"; });
    price = buy ? buy->spot["text"].toString() : QString();
    // Gold's price on the buy button, not a rate of a currency.
    const QRegularExpressionMatch figure = QRegularExpression("(\\d+\\.\\d+)").match(price);
    const bool priced = figure.hasMatch() && figure.captured(1).toDouble() > 1000;
    return IsGoldName(chart) && ticks.toInt() == kLostGold && IsGoldName(panel) && priced;
  };
  const auto shown = [&] {
    return "chart \"" + chart.toStdString() + "\", tick view " + ticks.toStdString() + ", panel \"" + panel.toStdString() +
           "\", buy \"" + price.toStdString() + "\"";
  };
  ASSERT_TRUE(Term().WaitFor(onGold, 30s)) << "the charts did not follow the board to gold: " << shown();
  Term().Shot("1-gold");

  BrkProgram().Kill();
  ASSERT_NO_FATAL_FAILURE(LoginWindowSays(kLostBroken, 60s));
  std::string why;
  ASSERT_TRUE(BrkProgram().Start(&why)) << why;
  ASSERT_NO_FATAL_FAILURE(LogInAgain());
  ASSERT_TRUE(Term().WaitFor(onGold, 30s)) << "after the login the charts show " << shown();
  // The new login's lists and quotes keep coming in for a while: the charts stay where they are.
  const auto since = std::chrono::steady_clock::now();
  Term().WaitFor([&](const UiLayout& now) { return !onGold(now) || std::chrono::steady_clock::now() - since > 8s; }, 30s);
  Term().Shot("3-after-login");
  EXPECT_TRUE(onGold(*Term().Layout())) << "after the login the charts went to " << shown();
}


// The road where the terminal logs in again by itself: the broker (a program of its own, driven by
// its admin commands) drops the connection after taking a request, or holds the request. Each
// request is told once: in one box over the main frame, or by the dialog in view; never by a box
// that belongs to a hidden window (read from the X server: the window the box is transient for);
// and in words checked against the broker's book. After each, a new login and a new run of the
// program tell nothing again, and the account's record is gone.
class ToldOnceXreal : public LostOrderXreal {
 protected:
  static constexpr int kPendingGridId = 1372;      // the order panel's pending orders
  static constexpr int kPositionsGridId = 1370;    // and its positions
  static constexpr int kBatchButtonId = 5002;      // the positions page's batch close
  static constexpr int kBatchProductId = 2101;     // the batch close's product list
  static constexpr int kCloseConfirmId = 1364;     // the close dialog's confirm button
  static constexpr int kOrderSecondId = 1363;      // the order dialog's second button
  static constexpr int kPriceBoxId = 1557;         // the order dialog's price box

  // Starts the program (again) and logs `account` in with the pointer and the keys; the login
  // window of a later run shows the account it remembers.
  void LogInAs(const std::string& account) {
    ASSERT_TRUE(Term().Start());
    std::optional<UiLayout> l = WaitForLoginWindow();
    ASSERT_TRUE(l);
    const UiWindow* box = l->Control(loginHwnd_, kAccountBoxId);
    ASSERT_NE(box, nullptr);
    if (box->Text() != QString::fromStdString(account)) {
      ASSERT_NO_FATAL_FAILURE(FillLogin(account, "demo123"));
    } else {
      ASSERT_NO_FATAL_FAILURE(TypePassword("demo123"));
    }
    X().Key("Return");
    ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not open";
  }
  // How often the broker logged `account` in (its logs, one per start of the program).
  int Logins(const std::string& account) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string file = std::string(info->test_suite_name()) + "." + info->name();
    std::replace(file.begin(), file.end(), '/', '_');
    const std::string prefix = "broker-" + file + "-" + std::to_string(::getpid()) + ".log";
    const std::string line = "Trade server: account " + account + " logged in";
    int n = 0;
    for (const auto& entry : std::filesystem::directory_iterator(ShotFolder())) {
      if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
      std::ifstream in(entry.path());
      const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
    }
    return n;
  }
  // Every message box shown belongs to a window the user sees (the window X holds it transient
  // for is viewable); the words of those that did not are kept.
  void WatchBoxes(const UiLayout& l) {
    for (const UiWindow& w : l.windows) {
      if (!w.Visible() || w.Child() || w.Class() != "#32770" || !w.Xid()) continue;
      const std::optional<QJsonObject> message = w.Spot("message");
      if (!message || !X().Viewable(w.Xid(), false)) continue;
      const unsigned long owner = X().TransientFor(w.Xid());
      const bool ownerShown = owner && X().Viewable(owner, false);
      // A box answered a moment ago is gone from X before the program's layout says so: its owner
      // cannot be read then, and it is judged only while it is still on the screen.
      if (!ownerShown && X().Viewable(w.Xid(), false)) hiddenOwned_.insert((*message)["text"].toString().toStdString());
    }
  }
  std::optional<UiLayout> Watch(const std::function<bool(const UiLayout&)>& done, std::chrono::milliseconds bound) {
    return Term().WaitFor([&](const UiLayout& l) {
      WatchBoxes(l);
      return done(l);
    }, bound);
  }
  // The same for a watch in which `stays` must hold throughout: `quiet` stretched as a budget, but
  // never past the moment the program may rightly settle the held request (HeldOpenUntil). The
  // terminal must have logged in again before that moment, or the watch would judge its true word.
  void WatchHeldOpen(const std::function<void(const UiLayout&)>& stays, std::chrono::milliseconds quiet) {
    ASSERT_LT(std::chrono::steady_clock::now(), HeldOpenUntil())
        << "logged in again too late to watch the outcome stay not known (" << std::chrono::duration_cast<std::chrono::seconds>(SinceConfirm()).count()
        << " s after the confirm)";
    Term().WaitUntil([&](const UiLayout& l) {
      WatchBoxes(l);
      stays(l);
      return false;
    }, std::chrono::steady_clock::now() + testwait::Watch(quiet, HeldOpenUntil()));
  }
  // The last moment a held request confirmed at confirmedAt_ is still open however the test goes
  // on: the broker drops it at its expiry after the request's stamp (whole seconds, so up to a
  // second before the confirm), and a release must reach it, and its news the terminal, before the
  // terminal's own decision some seconds later.
  std::chrono::steady_clock::time_point HeldOpenUntil() const {
    return confirmedAt_ - kLostStampRounding + kLostBrokerExpiry - kLostAfterWatch;
  }
  static constexpr auto kLostAfterWatch = 15s;
  // The shown message boxes' words.
  static std::vector<QString> ShownBoxes(const UiLayout& l) {
    std::vector<QString> out;
    for (const UiWindow& w : l.windows)
      if (w.Visible() && !w.Child() && w.Class() == "#32770")
        if (const std::optional<QJsonObject> message = w.Spot("message")) out.push_back((*message)["text"].toString());
    return out;
  }
  // The broker's book of `account`.
  QJsonObject Book(const std::string& account) {
    const std::optional<std::string> reply = BrkProgram().Admin("book " + account);
    if (!reply || reply->rfind("ok ", 0) != 0) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(reply->substr(3))).object();
  }
  std::string RecordPath(const std::string& account) { return Term().Home() + "/UserData/" + account + "/UnansweredRequests.json"; }
  // The box over the frame, checked to belong to the frame as X has it.
  std::optional<Box> ToldBox(std::chrono::milliseconds bound, const QString& skip = QString()) {
    std::optional<Box> box;
    Watch([&](const UiLayout&) { return (box = BoxOverFrame(1s, skip)).has_value(); }, bound);
    if (!box) return box;
    std::optional<UiLayout> l = Term().Layout();
    if (l) {
      const UiWindow* b = l->ByHwnd(box->hwnd);
      const UiWindow* frame = l->ByHwnd(frameHwnd_);
      if (b && frame) { EXPECT_EQ(X().TransientFor(b->Xid()), frame->Xid()) << "the box belongs to the main frame"; }
    }
    return box;
  }
  // The user logs in again (the broker drops the session and the terminal logs in by itself), then
  // ends the program, starts it again and logs in: no box comes back; the record is gone.
  void NothingComesBack(const std::string& account) {
    const int before = Logins(account);
    ASSERT_EQ(BrkProgram().Admin("drop " + account), std::optional<std::string>("ok"));
    ASSERT_TRUE(Watch([&](const UiLayout&) { return Logins(account) > before; }, 90s)) << "the terminal did not log in again";
    std::vector<QString> seen;
    Watch([&](const UiLayout& now) {
      for (const QString& b : ShownBoxes(now)) seen.push_back(b);
      return false;
    }, 8s);
    EXPECT_TRUE(seen.empty()) << "told again after a new login: " << seen.front().toStdString();
    EXPECT_FALSE(std::filesystem::exists(RecordPath(account))) << "the record outlived its telling";
    Term().Shot("8-logged-in-again");
    Term().Process().Stop();
    ASSERT_NO_FATAL_FAILURE(LogInAs(account));
    Watch([&](const UiLayout& now) {
      for (const QString& b : ShownBoxes(now)) seen.push_back(b);
      return false;
    }, 10s);
    EXPECT_TRUE(seen.empty()) << "told again in a new run: " << seen.front().toStdString();
    EXPECT_FALSE(std::filesystem::exists(RecordPath(account)));
    Term().Shot("9-new-run");
    EXPECT_TRUE(hiddenOwned_.empty()) << "a box belonged to a hidden window: " << *hiddenOwned_.begin();
  }
  // A click at a user's pace on a window of the layout.
  void ClickOn(const UiWindow& w) {
    std::optional<QPoint> at = Term().Centre(w);
    ASSERT_TRUE(at);
    X().MoveTo(*at);
    Term().Layout();
    X().Click(*at);
  }
  // The order panel's page tab whose caption starts with `caption`, clicked.
  void ShowPanelPage(const QString& caption) {
    std::optional<FoundSpot> tab;
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      tab = FindSpot(now, [&](const UiWindow& w, const QJsonObject& s) {
        return w.Visible() && s["name"].toString().startsWith("tab:") && s["text"].toString().startsWith(caption) &&
               w.Spot("account-label:0").has_value();
      });
      return tab.has_value();
    }, 30s);
    ASSERT_TRUE(l) << "the order panel shows no " << caption.toStdString() << " page";
    std::optional<QPoint> at = SpotPoint(*tab);
    ASSERT_TRUE(at);
    X().MoveTo(*at);
    Term().Layout();
    X().Click(*at);
  }
  // The gold buy the order dialog offers from the board, confirmed and answered; the dialog put away.
  void BuyGold() {
    ASSERT_NO_FATAL_FAILURE(OpenGoldBuy());
    ASSERT_NO_FATAL_FAILURE(ClickConfirm());
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return Dialog(now) != nullptr; }, 30s);
    ASSERT_TRUE(l) << "no result";
    // "View positions": the dialog goes and the positions page shows.
    ASSERT_NO_FATAL_FAILURE(ClickOn(*l->Control(Dialog(*l)->Hwnd(), kOrderSecondId)));
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Dialog(now) == nullptr; }, 10s)) << "the dialog stayed";
  }
  // The order dialog's window (any state) and the words of its lost result.
  static const UiWindow* OrderForm(const UiLayout& l) {
    return l.Find([](const UiWindow& w) { return !w.Child() && w.Visible() && w.Spot("result-text").has_value(); });
  }
  static QString Spot(const UiWindow* w, const QString& name) {
    if (!w) return QString();
    const std::optional<QJsonObject> s = w->Spot(name);
    return s ? (*s)["text"].toString() : QString();
  }

  std::set<std::string> hiddenOwned_;
};

class ToldOnceCancelXreal : public ToldOnceXreal {};

// 80002's resting buy limit #200001, chosen on the pending page, cancelled from its menu; the broker
// cancels it and drops the connection before the answer. Nothing is said at the drop; after the
// automatic login one box over the frame says the cancel was executed; the book holds no order.
TEST_F(ToldOnceCancelXreal, ACancellationIsToldOnceAsExecuted) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_NO_FATAL_FAILURE(LogInAs("80002"));
  ASSERT_EQ(Book("80002")["orders"].toArray().size(), 1);
  const unsigned id = unsigned(Book("80002")["orders"].toArray()[0].toObject()["id"].toInteger());
  ASSERT_NO_FATAL_FAILURE(ShowPanelPage(QString::fromUtf8("掛單")));
  const auto row = [&](const UiWindow& w, const QJsonObject& s) {
    return w.Id() == kPendingGridId && w.Visible() && s["name"].toString().startsWith("cell:1,") &&
           s["text"].toString() == QString::number(id);
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, row).has_value(); }, 20s);
  ASSERT_TRUE(l) << "the pending page does not list #" << id;
  std::optional<QPoint> at = SpotPoint(*FindSpot(*l, row));
  ASSERT_TRUE(at);
  ASSERT_EQ(BrkProgram().Admin("drop-next 80002 after"), std::optional<std::string>("ok"));
  const int logins = Logins("80002");
  X().MoveTo(*at);
  Term().Layout();
  X().Click(*at, 3);
  ASSERT_TRUE(ChooseFromPopup([](const QString& t) { return t == QString::fromUtf8("撤單"); })) << "the row's menu offers no cancel";
  // The question, answered with its OK button.
  QString question;
  l = Watch([&](const UiLayout& now) {
    for (const UiWindow& w : now.windows)
      if (w.Visible() && !w.Child() && w.Class() == "#32770" && Spot(&w, "message").startsWith(QString::fromUtf8("確定要撤銷該掛單嗎？"))) {
        question = w.Hwnd();
        return now.Control(question, 1) != nullptr;
      }
    return false;
  }, 20s);
  ASSERT_TRUE(l) << "no question before the cancel";
  Term().Shot("1-question");
  ASSERT_NO_FATAL_FAILURE(ClickOn(*l->Control(question, 1)));
  // The connection goes; nothing is told until the lists of the new login show the outcome.
  std::vector<QString> atTheDrop;
  ASSERT_TRUE(Watch([&](const UiLayout& now) {
    for (const QString& b : ShownBoxes(now))
      if (!b.startsWith(QString::fromUtf8("確定要撤銷"))) atTheDrop.push_back(b);
    return Logins("80002") > logins;
  }, 90s)) << "the terminal did not log in again";
  std::optional<Box> box = ToldBox(60s);
  ASSERT_TRUE(box) << "no box over the frame tells what became of the cancel";
  Term().Shot("2-told");
  for (const QString& b : atTheDrop) EXPECT_EQ(b, box->text) << "told at the drop: " << b.toStdString();
  EXPECT_EQ(box->text, QString::fromUtf8("連線中斷時以下請求沒有得到答覆，重新登入後的清單顯示：\n撤銷掛單 #%1：已執行，單號 #%1").arg(id));
  EXPECT_TRUE(Book("80002")["orders"].toArray().isEmpty()) << "the broker holds the order still";
  ASSERT_NO_FATAL_FAILURE(Dismiss(*box));
  NoFurtherBox(box->hwnd);
  ASSERT_NO_FATAL_FAILURE(NothingComesBack("80002"));
}

class ToldOnceBatchXreal : public ToldOnceXreal {};

// Three gold buys closed in one batch; the broker closes the first and drops the connection (the
// other two never reach it). After the automatic login one box over the frame tells the three, and
// the batch dialog in view says the same of each; the broker's book decides which was closed.
// Once the broker can no longer take the other two, a second box says they were not executed,
// and the dialog says so too.
TEST_F(ToldOnceBatchXreal, ABatchCloseIsToldInOneBoxAndTheDialogAgrees) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  for (int i = 0; i < 3; ++i) ASSERT_NO_FATAL_FAILURE(BuyGold());
  ASSERT_EQ(Book("80001")["positions"].toArray().size(), 3);
  ASSERT_NO_FATAL_FAILURE(ShowPanelPage(QString::fromUtf8("持倉")));
  // A gold position chosen, then the page's batch close.
  const auto firstRow = [](const UiWindow& w, const QJsonObject& s) {
    return w.Id() == kPositionsGridId && w.Visible() && s["name"].toString() == "cell:1,0" && !s["text"].toString().isEmpty();
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    return FindSpot(now, firstRow).has_value() &&
           now.Find([](const UiWindow& w) { return w.Id() == kBatchButtonId && w.Visible(); }) != nullptr;
  }, 20s);
  ASSERT_TRUE(l) << "the positions page shows no position or no batch close";
  std::optional<QPoint> row = SpotPoint(*FindSpot(*l, firstRow));
  ASSERT_TRUE(row);
  X().MoveTo(*row);
  Term().Layout();
  X().Click(*row);
  ASSERT_TRUE(WaitInputTaken());
  ASSERT_NO_FATAL_FAILURE(ClickOn(*l->Find([](const UiWindow& w) { return w.Id() == kBatchButtonId && w.Visible(); })));
  const auto batch = [](const UiLayout& now) {
    return now.Find([&](const UiWindow& w) { return !w.Child() && w.Visible() && now.Control(w.Hwnd(), kBatchProductId); });
  };
  l = Term().WaitFor([&](const UiLayout& now) { return batch(now) && now.Control(batch(now)->Hwnd(), kCloseConfirmId); }, 20s);
  ASSERT_TRUE(l) << "no batch close";
  Term().Shot("1-batch");
  const QString dialog = batch(*l)->Hwnd();
  ASSERT_EQ(BrkProgram().Admin("drop-next 80001 after"), std::optional<std::string>("ok"));
  const int logins = Logins("80001");
  ASSERT_NO_FATAL_FAILURE(ClickOn(*l->Control(dialog, kCloseConfirmId)));
  std::vector<QString> atTheDrop;
  ASSERT_TRUE(Watch([&](const UiLayout& now) {
    for (const QString& b : ShownBoxes(now)) atTheDrop.push_back(b);
    return Logins("80001") > logins;
  }, 90s)) << "the terminal did not log in again";
  std::optional<Box> box = ToldBox(60s);
  ASSERT_TRUE(box) << "no box over the frame tells what became of the closes";
  for (const QString& b : atTheDrop) EXPECT_EQ(b, box->text) << "told at the drop: " << b.toStdString();
  Term().Shot("2-told");
  const QJsonArray left = Book("80001")["positions"].toArray();
  ASSERT_EQ(left.size(), 2) << "the broker closed one";
  EXPECT_TRUE(box->text.startsWith(kLostHeading + "\n")) << box->text.toStdString();
  // The dialog in view says of each close what the box says.
  l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* page = l->ByHwnd(dialog);
  ASSERT_TRUE(page && page->Visible()) << "the batch close is not in view";
  int executed = 0, notKnown = 0;
  for (int i = 0; i < 3; ++i) {
    const QString line = Spot(page, QString("batch-line:%1").arg(i));
    ASSERT_FALSE(line.isEmpty()) << "the dialog shows no line " << i;
    EXPECT_TRUE(box->text.split('\n').contains(line)) << "the box does not say: " << line.toStdString() << "\n" << box->text.toStdString();
    const unsigned position = QRegularExpression("#(\\d+)").match(line).captured(1).toUInt();
    bool listed = false;
    for (const QJsonValue& p : left) listed = listed || unsigned(p.toObject()["id"].toInteger()) == position;
    // In the product's name, as the lists show it; closed when the book no longer holds it.
    EXPECT_TRUE(line.contains(QString::fromUtf8("現貨黃金"))) << line.toStdString();
    if (listed) {
      EXPECT_TRUE(line.endsWith(QString::fromUtf8("：結果尚未可知"))) << line.toStdString();
      ++notKnown;
    } else {
      EXPECT_TRUE(line.endsWith(QString::fromUtf8("：已執行，單號 #%1").arg(position))) << line.toStdString();
      ++executed;
    }
  }
  EXPECT_EQ(executed, 1);
  EXPECT_EQ(notKnown, 2);
  ASSERT_NO_FATAL_FAILURE(Dismiss(*box));
  // Past the broker's expiry: a second box, and the dialog, say the two were not executed.
  std::optional<Box> second = ToldBox(kLostBrokerExpiry + 40s, box->hwnd);
  ASSERT_TRUE(second) << "nothing settles the two";
  Term().Shot("3-settled");
  EXPECT_TRUE(second->text.startsWith(kLostFollowUp + "\n")) << second->text.toStdString();
  EXPECT_EQ(Book("80001")["positions"].toArray().size(), 2);
  l = Term().Layout();
  ASSERT_TRUE(l);
  page = l->ByHwnd(dialog);
  ASSERT_TRUE(page);
  int notExecuted = 0;
  for (int i = 0; i < 3; ++i) {
    const QString line = Spot(page, QString("batch-line:%1").arg(i));
    if (!line.endsWith(QString::fromUtf8("：沒有執行"))) continue;
    ++notExecuted;
    EXPECT_TRUE(second->text.split('\n').contains(line)) << line.toStdString() << "\n" << second->text.toStdString();
  }
  EXPECT_EQ(notExecuted, 2);
  EXPECT_EQ(Spot(page, "batch-title"), QString::fromUtf8("部分持倉沒有平倉"));
  ASSERT_NO_FATAL_FAILURE(Dismiss(*second));
  X().Key("Escape");
  ASSERT_NO_FATAL_FAILURE(NothingComesBack("80001"));
}

// How the held pending order ends: carried out once the terminal has logged in again, or never.
enum class ToldOnceHeld { kReleased, kDropped };

class ToldOnceHeldXreal : public ToldOnceXreal, public ::testing::WithParamInterface<ToldOnceHeld> {};

// A buy limit the broker takes and holds, its connection dropped. The form in view says the result
// is not known yet, in a pending order's words, and still after the automatic login (the lists do
// not show it and the broker may still place it). Released: the broker rests it, the pending page
// lists it and the form says executed with its ticket. Never released in time: once the broker can
// no longer place it the form says not executed, and a release then places nothing. No box at all.
TEST_P(ToldOnceHeldXreal, AHeldPendingOrderIsNotKnownYetThenSettled) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(OpenGoldBuy());
  // The pending tab: the form offers a buy limit below the market.
  std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* form = Dialog(*l);
  ASSERT_NE(form, nullptr);
  const QString formHwnd = form->Hwnd();
  std::optional<QPoint> tab = Term().SpotCentre(*form, "mode-tab:1");
  ASSERT_TRUE(tab) << "the form shows no pending tab";
  X().MoveTo(*tab);
  Term().Layout();
  X().Click(*tab);
  ASSERT_TRUE(WaitInputTaken());
  // A buy limit ten dollars below the market: far enough that the broker places it whenever it
  // takes it, however the price moves meanwhile.
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* price = now.Control(formHwnd, kPriceBoxId);
    return price && price->Text().toDouble() > 100;
  }, 20s);
  ASSERT_TRUE(l) << "the pending price box shows no price";
  const UiWindow* price = l->Control(formHwnd, kPriceBoxId);
  const QString priceHwnd = price->Hwnd();
  const QString limit = QString::number(price->Text().toDouble() - 10.0, 'f', 2);
  ASSERT_NO_FATAL_FAILURE(ClickOn(*price));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, priceHwnd); }, 10s)) << "the price box took no keys";
  X().Key("End");
  for (int i = 0; i < 12; ++i) X().Key("BackSpace");
  X().Type(limit.toStdString());
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* b = now.ByHwnd(priceHwnd);
    return b && b->Text() == limit;
  }, 10s)) << "the price box does not show " << limit.toStdString();
  Term().Shot("1-pending");
  ASSERT_EQ(BrkProgram().Admin("drop-next 80001 hold"), std::optional<std::string>("ok"));
  const int logins = Logins("80001");
  ASSERT_NO_FATAL_FAILURE(ClickConfirm());
  const QString unknown = QString::fromUtf8(
      "連線已斷開，掛單請求的結果未知：掛單可能已經掛出，也可能沒有。伺服器仍可能執行它；重新連線後的清單會顯示結果，屆時會告知。");
  l = Watch([&](const UiLayout& now) { return Spot(now.ByHwnd(formHwnd), "result-text") == unknown; }, 60s);
  ASSERT_TRUE(l) << "the form does not say the result is not known: "
                 << Spot(Term().Layout() ? Term().Layout()->ByHwnd(formHwnd) : nullptr, "result-text").toStdString();
  ASSERT_TRUE(Watch([&](const UiLayout&) { return Logins("80001") > logins; }, 90s)) << "the terminal did not log in again";
  // The lists of the new login are in and do not show it: still not known, never "not executed".
  ASSERT_NO_FATAL_FAILURE(WatchHeldOpen([&](const UiLayout& now) { EXPECT_EQ(Spot(now.ByHwnd(formHwnd), "result-text"), unknown); }, 8s));
  EXPECT_TRUE(Book("80001")["orders"].toArray().isEmpty()) << "held, not placed";
  Term().Shot("2-not-known-yet");
  if (GetParam() == ToldOnceHeld::kReleased) {
    ASSERT_EQ(BrkProgram().Admin("release-held"), std::optional<std::string>("ok 1"));
    const QJsonArray orders = Book("80001")["orders"].toArray();
    ASSERT_EQ(orders.size(), 1) << "the broker placed nothing";
    const unsigned id = unsigned(orders[0].toObject()["id"].toInteger());
    const QString executed = QString::fromUtf8("連線中斷前送出的請求已經執行：單號 #%1（重新登入後的清單中可見）。").arg(id);
    ASSERT_TRUE(Watch([&](const UiLayout& now) { return Spot(now.ByHwnd(formHwnd), "result-text") == executed; }, 30s))
        << "the form does not say it was executed";
    Term().Shot("3-executed");
    ASSERT_NO_FATAL_FAILURE(ClickOn(*Term().Layout()->Control(formHwnd, kOrderSecondId)));
    ASSERT_NO_FATAL_FAILURE(ShowPanelPage(QString::fromUtf8("掛單")));
    EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      return FindSpot(now, [&](const UiWindow& w, const QJsonObject& s) {
        return w.Id() == kPendingGridId && w.Visible() && s["text"].toString() == QString::number(id);
      }).has_value();
    }, 20s)) << "the pending page does not list #" << id;
  } else {
    const QString notExecuted = QString::fromUtf8("連線中斷前送出的請求沒有執行（重新登入後的清單中沒有它），可以重新下單。");
    ASSERT_TRUE(Watch([&](const UiLayout& now) { return Spot(now.ByHwnd(formHwnd), "result-text") == notExecuted; },
                      kLostBrokerExpiry + 40s))
        << "the form does not say it was not executed";
    Term().Shot("3-not-executed");
    // The broker can no longer place it: released now, it is dropped.
    ASSERT_EQ(BrkProgram().Admin("release-held"), std::optional<std::string>("ok 1"));
    EXPECT_TRUE(Book("80001")["orders"].toArray().isEmpty()) << "placed after the terminal said it was not";
    ASSERT_NO_FATAL_FAILURE(ClickOn(*Term().Layout()->Control(formHwnd, kOrderSecondId)));
  }
  std::optional<Box> box = BoxOverFrame(3s);
  EXPECT_FALSE(box) << "the form tells it; a box said: " << box->text.toStdString();
  ASSERT_NO_FATAL_FAILURE(NothingComesBack("80001"));
}

INSTANTIATE_TEST_SUITE_P(, ToldOnceHeldXreal, ::testing::Values(ToldOnceHeld::kReleased, ToldOnceHeld::kDropped),
                         [](const auto& info) { return info.param == ToldOnceHeld::kReleased ? "Released" : "Dropped"; });


// The road of a request of every kind the broker takes and then drops the connection of, or holds:
// the terminal lives through its automatic login with a dialog of the lost request in view, the
// dialog or one box tells the request once, as the broker's book has it, and the lists show what
// the book holds. The picture beside a result's title is read from the screen: the green tick for
// executed, the red cross for not executed, the orange sign while not known yet (the colours of
// resources/art, not the program's choice of picture).
class ToldTrueXreal : public ToldOnceXreal {
 protected:
  static constexpr int kStopsPriceModeId = 1004;  // the stops dialog's "By price" tick box
  static constexpr int kStopLossBoxId = 1005;   // the stops dialog's stop-loss tick box
  static constexpr int kStopLossEditId = 4050;  // and its price box
  static constexpr int kStopsOkId = 1001;       // its OK (then Back) button
  static constexpr int kStopsCancelId = 1002;   // its Cancel (then Close) button

  enum class Picture { kExecuted, kFailed, kWaiting, kNone };
  static const char* Name(Picture p) {
    return p == Picture::kExecuted ? "executed (green)" : p == Picture::kFailed ? "failed (red)" : p == Picture::kWaiting ? "waiting (orange)" : "none";
  }
  // The picture the window drew beside its result's title ("result-icon"), judged by the colours
  // on the screen: the fill colour of one of the three pictures covering a good part of the spot.
  Picture DrawnPicture(const UiWindow& w) {
    const std::optional<QJsonObject> spot = w.Spot("result-icon");
    const std::optional<QPoint> origin = X().Origin(w.Xid());
    if (!spot || !origin) return Picture::kNone;
    const QJsonObject r = (*spot)["rect"].toObject();
    const QImage screen = X().Screen();
    const QRect area = QRect(*origin + w.Rect().topLeft() + QPoint(r["x"].toInt(), r["y"].toInt()), QSize(r["w"].toInt(), r["h"].toInt()))
                           .intersected(screen.rect());
    const std::pair<Picture, QColor> fills[3] = {
        {Picture::kExecuted, QColor("#2FA85A")}, {Picture::kFailed, QColor("#D54E3E")}, {Picture::kWaiting, QColor("#F0A02D")}};
    int counts[3] = {0, 0, 0};
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) {
        const QColor c = screen.pixelColor(x, y);
        for (int i = 0; i < 3; ++i) {
          const QColor& f = fills[i].second;
          if (std::abs(c.red() - f.red()) + std::abs(c.green() - f.green()) + std::abs(c.blue() - f.blue()) < 40) ++counts[i];
        }
      }
    const int all = std::max(1, area.width() * area.height());
    for (int i = 0; i < 3; ++i)
      if (counts[i] * 4 > all) return fills[i].first;
    return Picture::kNone;
  }
  // Waits until window `hwnd` shows a result titled `title` (with `text`, when given) beside
  // `picture`; what it showed last when it did not.
  void ResultShows(const QString& hwnd, const QString& title, const QString& text, Picture picture, std::chrono::milliseconds bound,
                   const std::string& step) {
    QString lastTitle, lastText;
    Picture last = Picture::kNone;
    const bool shown = Watch([&](const UiLayout& now) {
      const UiWindow* w = now.ByHwnd(hwnd);
      if (!w || !w->Visible()) return false;
      lastTitle = Spot(w, "result-title"), lastText = Spot(w, "result-text");
      if (lastTitle != title || (!text.isEmpty() && lastText != text)) return false;
      last = DrawnPicture(*w);
      return last == picture;
    }, bound).has_value();
    Term().Shot(step);
    ASSERT_TRUE(shown) << step << ": the dialog shows \"" << lastTitle.toStdString() << "\" / \"" << lastText.toStdString()
                       << "\" beside " << Name(last) << "; expected \"" << title.toStdString() << "\" beside " << Name(picture);
  }
  // The terminal runs on, answering, and has logged `account` in again since `before` logins.
  void LivesThroughTheLogin(const std::string& account, int before) {
    const bool again = Watch([&](const UiLayout&) { return Logins(account) > before; }, 90s).has_value();
    ASSERT_TRUE(Term().Process().Running()) << "the terminal ended at the break";
    ASSERT_TRUE(again) << "the terminal did not log in again";
    // The lists of the new login are in: the frame is back and the program answers.
    ASSERT_TRUE(WaitForMainFrame(60s)) << "the main frame did not come back";
    ASSERT_TRUE(Term().Process().Running()) << "the terminal ended after logging in again";
  }
  // Button `button` of `dialog` clicked with the broker set to take the request and drop the
  // connection before its answer: the dialog says the result is not known (in `unknownText`, when
  // given), the terminal logs in again by itself, and the dialog then says `executedText` beside
  // the green tick. `steps`: the names of the two pictures.
  void DroppedThenToldExecuted(const QString& dialog, int button, const QString& unknownText, const QString& executedText,
                               const std::pair<std::string, std::string>& steps) {
    ASSERT_EQ(BrkProgram().Admin("drop-next 80001 after"), std::optional<std::string>("ok"));
    const int logins = Logins("80001");
    const std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    ASSERT_NO_FATAL_FAILURE(ClickOn(*l->Control(dialog, button)));
    ASSERT_NO_FATAL_FAILURE(ResultShows(dialog, QStringLiteral("Result unknown"), unknownText, Picture::kWaiting, 60s, steps.first));
    ASSERT_NO_FATAL_FAILURE(LivesThroughTheLogin("80001", logins));
    ASSERT_NO_FATAL_FAILURE(ResultShows(dialog, QStringLiteral("Executed"), executedText, Picture::kExecuted, 30s, steps.second));
  }
  // The order panel's page `n` (0 positions, 1 pending orders), clicked.
  void ShowPanelTab(int n) {
    std::optional<FoundSpot> tab;
    const QString name = QString("tab:%1").arg(n);
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      tab = FindSpot(now, [&](const UiWindow& w, const QJsonObject& s) {
        return w.Visible() && s["name"].toString() == name && w.Spot("account-label:0").has_value();
      });
      return tab.has_value();
    }, 30s);
    ASSERT_TRUE(l) << "the order panel shows no page " << n;
    std::optional<QPoint> at = SpotPoint(*tab);
    ASSERT_TRUE(at);
    X().MoveTo(*at);
    Term().Layout();
    X().Click(*at);
  }
  // The row of `grid` that shows `key` in a cell in view; -1 when the grid lists none.
  static int RowOf(const UiLayout& l, int grid, const QString& key) {
    std::optional<FoundSpot> cell = FindSpot(l, [&](const UiWindow& w, const QJsonObject& s) {
      return w.Id() == grid && w.Visible() && CellOf(s).first >= 1 && s["text"].toString() == key;
    });
    return cell ? CellOf(cell->spot).first : -1;
  }
  static int RowOfId(const UiLayout& l, int grid, unsigned id) { return RowOf(l, grid, QString::number(id)); }
  // Whether `grid`'s row `row` shows `text` in one of its cells.
  static bool RowShows(const UiLayout& l, int grid, int row, const QString& text) {
    return FindSpot(l, [&](const UiWindow& w, const QJsonObject& s) {
             return w.Id() == grid && w.Visible() && CellOf(s).first == row && s["text"].toString() == text;
           }).has_value();
  }
  // The menu of the row that shows `key` (a right click on its first cell), and its item `item`
  // chosen.
  void RowMenu(int grid, const QString& key, const QString& item) {
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return RowOf(now, grid, key) >= 1; }, 20s);
    ASSERT_TRUE(l) << "the list shows no row with " << key.toStdString();
    const int row = RowOf(*l, grid, key);
    std::optional<FoundSpot> cell = FindSpot(*l, [&](const UiWindow& w, const QJsonObject& s) {
      return w.Id() == grid && w.Visible() && s["name"].toString() == QString("cell:%1,0").arg(row);
    });
    ASSERT_TRUE(cell);
    std::optional<QPoint> at = SpotPoint(*cell);
    ASSERT_TRUE(at);
    X().MoveTo(*at);
    Term().Layout();
    X().Click(*at, 3);
    ASSERT_TRUE(ChooseFromPopup([&](const QString& t) { return t == item; })) << "the row's menu offers no " << item.toStdString();
  }
  // Clicks box `id` of dialog `dialog` and types `text` into it over what it held.
  void TypeInto(const QString& dialog, int id, const QString& text) {
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* b = now.Control(dialog, id);
      return b && b->Enabled();
    }, 20s);
    ASSERT_TRUE(l) << "box " << id << " is not there to type into";
    const UiWindow* box = l->Control(dialog, id);
    const QString hwnd = box->Hwnd();
    ASSERT_NO_FATAL_FAILURE(ClickOn(*box));
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, hwnd); }, 10s)) << "box " << id << " took no keys";
    X().Key("End");
    for (int i = 0; i < 16; ++i) X().Key("BackSpace");
    X().Type(text.toStdString());
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* b = now.ByHwnd(hwnd);
      return b && b->Text() == text;
    }, 10s)) << "box " << id << " does not show " << text.toStdString();
  }
  // The user puts dialog `dialog` away with one click on its button `button`, once he sees the
  // dialog on the screen with the button available and no pop-up holding the pointer.
  void PutAway(const QString& dialog, int button) {
    const std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* d = now.ByHwnd(dialog);
      const UiWindow* b = now.Control(dialog, button);
      return d && d->Visible() && OnScreen(d->Xid()) && b && b->Visible() && b->Enabled() && !X().PointerGrabbed();
    }, 20s);
    ASSERT_TRUE(l) << "the dialog is not on the screen with its button " << button;
    ASSERT_NO_FATAL_FAILURE(ClickOn(*l->Control(dialog, button)));
    EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* d = now.ByHwnd(dialog);
      return !d || !d->Visible();
    }, 20s)) << "one click on its button left the dialog up";
  }
  // The top-level window holding control `id`, once it shows.
  std::optional<QString> DialogWith(int id, std::chrono::milliseconds bound = 20s) {
    std::optional<QString> found;
    Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* c = now.Find([&](const UiWindow& w) { return w.Id() == id && w.Visible(); });
      const UiWindow* d = c ? now.ByHwnd(c->Parent()) : nullptr;
      if (!d || !d->Visible() || !OnScreen(d->Xid())) return false;
      found = d->Hwnd();
      return true;
    }, bound);
    return found;
  }
  // The position or order `id` of the book's list `list`.
  QJsonObject BookEntry(const std::string& account, const char* list, unsigned id) {
    for (const QJsonValue& v : Book(account)[list].toArray())
      if (unsigned(v.toObject()["id"].toInteger()) == id) return v.toObject();
    return {};
  }
};

class ToldTrueStopsXreal : public ToldTrueXreal {
 protected:
  // Under a window manager, in English.
  void SetUp() override {
    ToldTrueXreal::SetUp();
    if (HasFatalFailure()) return;
    if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
    Term().SetStartLanguage(2);
  }
  // A gold buy as the book has it (its ticket and open price), the open price as the positions
  // list shows it, and its stops dialog.
  struct GoldBuy {
    unsigned id = 0;
    double open = 0;
    QString openText;
    QString stops;
  };
  // Logged in, a gold buy filled, and its stops dialog opened from its row's menu on the positions
  // list (the row found by its open price).
  void OpenStopsOfAGoldBuy(GoldBuy* buy) {
    ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
    ASSERT_NO_FATAL_FAILURE(BuyGold());
    const QJsonArray positions = Book("80001")["positions"].toArray();
    ASSERT_EQ(positions.size(), 1);
    buy->id = unsigned(positions[0].toObject()["id"].toInteger());
    buy->open = positions[0].toObject()["price"].toDouble();
    ASSERT_NO_FATAL_FAILURE(ShowPanelTab(0));
    // The positions list names a position by its product and figures: its open price is its own here.
    buy->openText = QString::number(buy->open, 'f', 2);
    ASSERT_NO_FATAL_FAILURE(RowMenu(kPositionsGridId, buy->openText, QStringLiteral("Stop loss/take profit")));
    const std::optional<QString> stops = DialogWith(kStopLossBoxId);
    ASSERT_TRUE(stops) << "no stops dialog";
    buy->stops = *stops;
  }
};

// In English. A gold buy's stop loss set from the positions list's menu, the broker setting it and
// then dropping the connection before the answer: the dialog says the result is not known, and
// the terminal lives through its automatic login (the dialog in view kept no pointer into the
// products the login loads anew); then the dialog, and nothing else, says the stops were set, as
// the book has them. The position's close the same way: the close dialog says it was executed and
// the book holds no position.
TEST_F(ToldTrueStopsXreal, StopsAndACloseLostAtABreakAreToldOnceAndTheTerminalLives) {
  GoldBuy buy;
  ASSERT_NO_FATAL_FAILURE(OpenStopsOfAGoldBuy(&buy));
  const auto& [id, open, openText, stops] = buy;
  std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  ASSERT_NO_FATAL_FAILURE(ClickOn(*l->Control(stops, kStopLossBoxId)));
  // Twenty dollars under the open price: below the market by far more than the nearest level.
  const QString stopLoss = QString::number(open - 20.0, 'f', 2);
  ASSERT_NO_FATAL_FAILURE(TypeInto(stops, kStopLossEditId, stopLoss));
  Term().Shot("1-stops");
  ASSERT_NO_FATAL_FAILURE(DroppedThenToldExecuted(
      stops, kStopsOkId,
      QStringLiteral("The connection was lost before the answer came: the stops may or may not have been set, and the server may "
                     "still set them. The lists after the reconnection will show it, and you will be told."),
      QString("The request sent before the connection dropped was executed: ticket #%1 (in the lists after the new login).").arg(id),
      {"2-stops-unknown", "3-stops-executed"}));
  EXPECT_DOUBLE_EQ(BookEntry("80001", "positions", id)["sl"].toDouble(), stopLoss.toDouble()) << "the book holds the stop loss";
  std::optional<Box> box = BoxOverFrame(3s);
  EXPECT_FALSE(box) << "the dialog tells it; a box said: " << box->text.toStdString();
  ASSERT_NO_FATAL_FAILURE(PutAway(stops, kStopsCancelId));

  // The position closed from the same menu, lost the same way.
  ASSERT_NO_FATAL_FAILURE(RowMenu(kPositionsGridId, openText, QStringLiteral("Close")));
  std::optional<QString> close = DialogWith(kCloseConfirmId);
  ASSERT_TRUE(close) << "no close dialog";
  Term().Shot("4-close");
  ASSERT_NO_FATAL_FAILURE(DroppedThenToldExecuted(
      *close, kCloseConfirmId, QString(),
      QString("The close sent before the connection dropped was executed: position #%1 (the lists after the new login show it).").arg(id),
      {"5-close-unknown", "6-close-executed"}));
  EXPECT_TRUE(Book("80001")["positions"].toArray().isEmpty()) << "the broker holds the position still";
  box = BoxOverFrame(3s);
  EXPECT_FALSE(box) << "the dialog tells it; a box said: " << box->text.toStdString();
  EXPECT_TRUE(hiddenOwned_.empty()) << "a box belonged to a hidden window: " << *hiddenOwned_.begin();
}

// In English. A gold buy's stop loss set in points ("By price" unticked): 150.55 points below the
// open price, the broker setting it and dropping the connection before the answer. After the
// automatic login the dialog says the stops were set, beside the green tick, and the book and
// the positions list hold the level worked out by hand: the open price less 150.55 pips of the
// broker's gold, rounded to its digits (the terminal sent it unrounded and then judged the level
// the broker booked to the cent as another: "not executed").
TEST_F(ToldTrueStopsXreal, AStopInPointsLostAtABreakIsToldSetAtTheLevelBooked) {
  GoldBuy buy;
  ASSERT_NO_FATAL_FAILURE(OpenStopsOfAGoldBuy(&buy));
  const auto& [id, open, openText, stops] = buy;
  // The level by hand: in ten-thousandths, then to the cent, a half up.
  const VRM2_DATA_SYMBOL gold = demo::MakeSymbol(*demo::FindCatalogueProduct("XAUUSD"), 1, 1);
  ASSERT_EQ(gold.Digits, 2);
  const long long ratio = gold.LargePipsRatio ? gold.LargePipsRatio : gold.PipsRatio;  // points of a pip
  const long long level = std::llround(open * 100) * 100 - 15055 * ratio;  // 150.55 pips of ratio / 100
  const double expected = double((level + 50) / 100) / 100;
  const QString expectedText = QString::number(expected, 'f', 2);
  std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  std::optional<QPoint> at = Term().Centre(*l->Control(stops, kStopsPriceModeId));
  ASSERT_TRUE(at);
  HumanClick(*at);
  Term().Shot("0-by-points");
  ASSERT_NO_FATAL_FAILURE(ClickOn(*l->Control(stops, kStopLossBoxId)));
  ASSERT_NO_FATAL_FAILURE(TypeInto(stops, kStopLossEditId, QStringLiteral("150.55")));
  Term().Shot("1-points");
  ASSERT_NO_FATAL_FAILURE(DroppedThenToldExecuted(
      stops, kStopsOkId, QString(),
      QString("The request sent before the connection dropped was executed: ticket #%1 (in the lists after the new login).").arg(id),
      {"2-unknown", "3-executed"}));
  EXPECT_DOUBLE_EQ(BookEntry("80001", "positions", id)["sl"].toDouble(), expected)
      << "the book holds another stop loss than " << expectedText.toStdString();
  // The positions list shows the level the book holds.
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const int row = RowOf(now, kPositionsGridId, openText);
    return row >= 1 && RowShows(now, kPositionsGridId, row, expectedText);
  }, 20s)) << "the positions list does not show the stop loss " << expectedText.toStdString();
  std::optional<Box> box = BoxOverFrame(3s);
  EXPECT_FALSE(box) << "the dialog tells it; a box said: " << box->text.toStdString();
  ASSERT_NO_FATAL_FAILURE(PutAway(stops, kStopsCancelId));
}

// How the held change and cancel end: carried out within the broker's time, or never.
enum class ToldTrueHeld { kReleased, kNeverReleased };

class ToldTrueHeldXreal : public ToldTrueXreal, public ::testing::WithParamInterface<ToldTrueHeld> {};

// 80002's resting buy limit #200001 at 2300.00, changed to 2295.00 from its row's menu, then
// cancelled from it; the broker holds each request and drops the connection. Released within the
// broker's time (in simplified Chinese): the form says the change was executed, beside the green
// tick, and the pending list shows 2295.00 as the book does; the cancel is told executed in the
// box that follows the not-known-yet one, and the list drops the order as the book does. Never
// released (in traditional Chinese): once the broker can no longer carry either out the form says
// the change was not executed, beside the red cross, the box says the cancel was not executed,
// the list keeps the order at 2300.00, and a release then changes nothing in the book.
TEST_P(ToldTrueHeldXreal, AHeldChangeAndCancelAreToldAsTheBookHasThem) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  const bool released = GetParam() == ToldTrueHeld::kReleased;
  const auto words = [released](const char* simplified, const char* traditional) {
    return QString::fromUtf8(released ? simplified : traditional);
  };
  Term().SetStartLanguage(released ? 0 : 1);
  ASSERT_NO_FATAL_FAILURE(LogInAs("80002"));
  const unsigned id = 200001;
  ASSERT_DOUBLE_EQ(BookEntry("80002", "orders", id)["price"].toDouble(), 2300.00);
  ASSERT_NO_FATAL_FAILURE(ShowPanelTab(1));

  // The change, from the row's menu.
  ASSERT_NO_FATAL_FAILURE(RowMenu(kPendingGridId, QString::number(id), words("修改", "修改")));
  std::optional<QString> form = DialogWith(kPriceBoxId);
  ASSERT_TRUE(form) << "no order form for the change";
  ASSERT_NO_FATAL_FAILURE(TypeInto(*form, kPriceBoxId, QStringLiteral("2295.00")));
  Term().Shot("1-change");
  ASSERT_EQ(BrkProgram().Admin("drop-next 80002 hold"), std::optional<std::string>("ok"));
  int logins = Logins("80002");
  ASSERT_NO_FATAL_FAILURE(ClickConfirm());
  ASSERT_NO_FATAL_FAILURE(ResultShows(*form, words("结果未知", "結果未知"),
                                      words("连接已断开，修改挂单的结果未知：挂单可能已经修改，也可能没有。服务器仍可能执行它；重新连接后的列表会显示结果，届时会告知。",
                                            "連線已斷開，修改掛單的結果未知：掛單可能已經修改，也可能沒有。伺服器仍可能執行它；重新連線後的清單會顯示結果，屆時會告知。"),
                                      Picture::kWaiting, 60s, "2-change-unknown"));
  ASSERT_NO_FATAL_FAILURE(LivesThroughTheLogin("80002", logins));
  // The lists of the new login are in (the pending list shows the order again) and do not show
  // the change: still not known yet.
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return RowOfId(now, kPendingGridId, id) >= 1; }, 30s))
      << "the new login's pending list does not show #" << id;
  ASSERT_NO_FATAL_FAILURE(
      WatchHeldOpen([&](const UiLayout& now) { EXPECT_EQ(Spot(now.ByHwnd(*form), "result-title"), words("结果未知", "結果未知")); }, 3s));
  QString price;
  if (released) {
    ASSERT_EQ(BrkProgram().Admin("release-held"), std::optional<std::string>("ok 1"));
    ASSERT_DOUBLE_EQ(BookEntry("80002", "orders", id)["price"].toDouble(), 2295.00) << "the broker changed it";
    ASSERT_NO_FATAL_FAILURE(ResultShows(*form, QString::fromUtf8("已执行"),
                                        QString::fromUtf8("连接断开前发出的请求已经执行：单号 #%1（重新登录后的列表中可见）。").arg(id),
                                        Picture::kExecuted, 30s, "3-change-executed"));
    // Told as the broker's news of the change came, not only once its time had run out.
    EXPECT_LT(SinceConfirm(), kLostDecided) << "the broker's news of the change did not reach the terminal";
    price = QStringLiteral("2295.00");
  } else {
    ASSERT_NO_FATAL_FAILURE(ResultShows(*form, QString::fromUtf8("沒有執行"),
                                        QString::fromUtf8("連線中斷前送出的請求沒有執行（重新登入後的清單顯示沒有變化），可以再次送出。"),
                                        Picture::kFailed, kLostBrokerExpiry + 40s, "3-change-not-executed"));
    EXPECT_GE(SinceConfirm(), kLostBrokerExpiry) << "told before the broker's time ran out";
    // The broker can no longer carry it out: released now, it changes nothing.
    ASSERT_EQ(BrkProgram().Admin("release-held"), std::optional<std::string>("ok 1"));
    EXPECT_DOUBLE_EQ(BookEntry("80002", "orders", id)["price"].toDouble(), 2300.00) << "changed after the terminal said it was not";
    price = QStringLiteral("2300.00");
  }
  // The pending list shows the order as the book has it.
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const int row = RowOfId(now, kPendingGridId, id);
    return row >= 1 && RowShows(now, kPendingGridId, row, price);
  }, 20s)) << "the pending list does not show #" << id << " at " << price.toStdString();
  Term().Shot("4-change-listed");
  std::optional<Box> box = BoxOverFrame(3s);
  EXPECT_FALSE(box) << "the form tells it; a box said: " << box->text.toStdString();
  ASSERT_NO_FATAL_FAILURE(PutAway(*form, kOrderSecondId));

  // The cancel, from the row's menu, and its question answered.
  std::optional<UiLayout> l;
  ASSERT_NO_FATAL_FAILURE(RowMenu(kPendingGridId, QString::number(id), words("撤单", "撤單")));
  QString question;
  l = Watch([&](const UiLayout& now) {
    for (const UiWindow& w : now.windows)
      if (w.Visible() && !w.Child() && w.Class() == "#32770" && Spot(&w, "message").startsWith(words("确定要撤销", "確定要撤銷"))) {
        question = w.Hwnd();
        return now.Control(question, 1) != nullptr;
      }
    return false;
  }, 20s);
  ASSERT_TRUE(l) << "no question before the cancel";
  ASSERT_EQ(BrkProgram().Admin("drop-next 80002 hold"), std::optional<std::string>("ok"));
  logins = Logins("80002");
  ASSERT_NO_FATAL_FAILURE(ClickOn(*l->Control(question, 1)));
  confirmedAt_ = std::chrono::steady_clock::now();
  ASSERT_NO_FATAL_FAILURE(LivesThroughTheLogin("80002", logins));
  // Not known yet while the broker may still carry it out: one box says so.
  const QString what = words("撤销挂单 #%1", "撤銷掛單 #%1").arg(id);
  std::optional<Box> first = ToldBox(60s);
  ASSERT_TRUE(first) << "no box tells the cancel";
  Term().Shot("5-cancel-not-known-yet");
  EXPECT_TRUE(first->text.split('\n').contains(what + words("：结果尚未可知", "：結果尚未可知"))) << first->text.toStdString();
  ASSERT_NO_FATAL_FAILURE(Dismiss(*first));
  if (released) {
    ASSERT_EQ(BrkProgram().Admin("release-held"), std::optional<std::string>("ok 1"));
  }
  std::optional<Box> second = ToldBox(released ? 30s : kLostBrokerExpiry + 40s, first->hwnd);
  ASSERT_TRUE(second) << "nothing settles the cancel";
  Term().Shot("6-cancel-settled");
  EXPECT_TRUE(second->text.startsWith(words("先前结果尚未可知的请求，现在的结果：\n", "先前結果尚未可知的請求，現在的結果：\n"))) << second->text.toStdString();
  if (released) {
    EXPECT_LT(SinceConfirm(), kLostDecided) << "the broker's news of the cancel did not reach the terminal";
    EXPECT_TRUE(second->text.split('\n').contains(what + QString::fromUtf8("：已执行，单号 #%1").arg(id))) << second->text.toStdString();
    EXPECT_TRUE(Book("80002")["orders"].toArray().isEmpty()) << "the broker holds the order still";
  } else {
    EXPECT_GE(SinceConfirm(), kLostBrokerExpiry) << "told before the broker's time ran out";
    EXPECT_TRUE(second->text.split('\n').contains(what + QString::fromUtf8("：沒有執行"))) << second->text.toStdString();
    ASSERT_EQ(BrkProgram().Admin("release-held"), std::optional<std::string>("ok 1"));
    EXPECT_EQ(Book("80002")["orders"].toArray().size(), 1) << "cancelled after the terminal said it was not";
  }
  ASSERT_NO_FATAL_FAILURE(Dismiss(*second));
  // The list as the book: the order gone, or still at its price.
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const int row = RowOfId(now, kPendingGridId, id);
    return released ? row < 0 : row >= 1 && RowShows(now, kPendingGridId, row, price);
  }, 20s)) << "the pending list does not show the book's orders";
  Term().Shot("7-cancel-listed");
  NoFurtherBox(second->hwnd);
  EXPECT_TRUE(hiddenOwned_.empty()) << "a box belonged to a hidden window: " << *hiddenOwned_.begin();
}

INSTANTIATE_TEST_SUITE_P(, ToldTrueHeldXreal, ::testing::Values(ToldTrueHeld::kReleased, ToldTrueHeld::kNeverReleased),
                         [](const auto& info) { return info.param == ToldTrueHeld::kReleased ? "Released" : "NeverReleased"; });


class QuotesOnlyXreal : public ToldOnceXreal, public ::testing::WithParamInterface<int> {
 protected:
  // The oil of the energy board (a product of kind 3: quotes only) as the market data names it.
  static constexpr int kOilCode = 0x31 + 0x34 * 256 + 0x31 * 65536;  // "141"

  // The box that says the product is for quotes only, over a window the user sees; answered.
  void Refused(const QString& words, const std::string& road) {
    std::optional<Box> refusal;
    Watch([&](const UiLayout& now) {
      for (const UiWindow& w : now.windows)
        if (w.Visible() && !w.Child() && w.Class() == "#32770" && Spot(&w, "message") == words && w.Xid() && OnScreen(w.Xid())) {
          refusal = Box{w.Hwnd(), words};
          return true;
        }
      return false;
    }, 30s);
    ASSERT_TRUE(refusal) << road << ": no box says the product is for quotes only";
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* box = l->ByHwnd(refusal->hwnd);
    ASSERT_NE(box, nullptr);
    const unsigned long owner = X().TransientFor(box->Xid());
    EXPECT_TRUE(owner && X().Viewable(owner, false)) << road << ": the box belongs to no window in view";
    // No order form came up for it.
    EXPECT_EQ(Dialog(*l), nullptr) << road << ": an order form opened";
    Term().Shot("refused-" + road);
    ASSERT_NO_FATAL_FAILURE(Dismiss(*refusal));
  }
};

// Crude oil on the energy board is a product for quotes only. Every road to an order on it refuses
// it in words of its own, in each of the three languages, and sends nothing: its buy price on the
// board, Trade > New Order, the buy button of the tick pane beside the chart, and that button's
// one-click order.
TEST_P(QuotesOnlyXreal, AProductForQuotesOnlyIsRefusedOnEveryRoadNothingSent) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  const int language = GetParam();
  const QString words[3] = {QString::fromUtf8("该产品只提供报价，不能交易"), QString::fromUtf8("該產品只提供報價，不能交易"),
                            QStringLiteral("This product is for quotes only and cannot be traded")};
  const QString oil[3] = {QString::fromUtf8("美国原油"), QString::fromUtf8("美國原油"), QStringLiteral("US Crude Oil WTI")};
  const QString oneClick[3] = {QString::fromUtf8("单击下单"), QString::fromUtf8("單擊下單"), QStringLiteral("One Click")};
  const QStringList agree = {QString::fromUtf8("同意"), QStringLiteral("Agree"), QStringLiteral("I Agree")};
  const QStringList trade = {QString::fromUtf8("交易"), QStringLiteral("Transaction")};
  const QStringList newOrder = {QString::fromUtf8("新订单"), QString::fromUtf8("新訂單"), QStringLiteral("New Order")};
  Term().SetStartLanguage(language);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());

  // The board's energy page.
  std::optional<FoundSpot> energy;
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    energy = FindSpot(now, [](const UiWindow& w, const QJsonObject& s) {
      const QString t = s["text"].toString();
      return w.Visible() && s["name"].toString().startsWith("page:") && (t == QString::fromUtf8("能源") || t == QStringLiteral("Energy"));
    });
    return energy.has_value();
  }, 30s);
  ASSERT_TRUE(l) << "the board has no energy page";
  std::optional<QPoint> at = SpotPoint(*energy);
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  Term().Layout();
  X().Click(*at);
  // The oil's row, and its buy price (the column of the price a buy pays).
  std::optional<FoundSpot> name, price;
  l = Term().WaitFor([&](const UiLayout& now) {
    name = FindSpot(now, [&](const UiWindow& w, const QJsonObject& s) {
      return w.Visible() && s["name"].toString().startsWith("cell:") && s["text"].toString() == oil[language];
    });
    if (!name) return false;
    const UiWindow* grid = name->window;
    int column = -1;
    for (const QJsonValue& v : grid->o["spots"].toArray()) {
      const QString n = v.toObject()["name"].toString();
      if (n.startsWith("head:") && n.section(':', 2).toInt() == 2) column = n.section(':', 1, 1).toInt();
    }
    const int row = CellOf(name->spot).first;
    price = FindSpot(now, [&](const UiWindow& w, const QJsonObject& s) {
      return w.Hwnd() == grid->Hwnd() && s["name"].toString() == QString("cell:%1,%2").arg(row).arg(column);
    });
    return price.has_value();
  }, 30s);
  ASSERT_TRUE(l) << "the energy page lists no " << oil[language].toStdString();
  Term().Shot("1-energy");

  // Road 1: the board's buy price.
  at = SpotPoint(*price);
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  Term().Layout();
  X().Click(*at);
  ASSERT_NO_FATAL_FAILURE(Refused(words[language], "board"));

  // Road 2: Trade > New Order, the oil being the product in hand.
  ASSERT_TRUE(ChooseMenu(trade, {newOrder})) << "no new order in the Trade menu";
  ASSERT_NO_FATAL_FAILURE(Refused(words[language], "menu"));

  // Road 3: the tick pane beside the chart follows the board to the oil; its buy button.
  const auto tradeSpot = [](const QString& n) { return [n](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == n; }; };
  l = Term().WaitFor([&](const UiLayout& now) {
    return FindSpot(now, [](const UiWindow&, const QJsonObject& s) {
             return s["name"].toString() == "tick-product" && s["text"].toString().toInt() == kOilCode;
           }).has_value() &&
           FindSpot(now, tradeSpot("trade-buy")).has_value();
  }, 30s);
  ASSERT_TRUE(l) << "the tick pane did not follow the board to the oil";
  at = SpotPoint(*FindSpot(*l, tradeSpot("trade-buy")));
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  Term().Layout();
  X().Click(*at);
  ASSERT_NO_FATAL_FAILURE(Refused(words[language], "tick-pane"));

  // Road 4: the tick pane's one-click order (the order-mode button, past its disclaimer).
  const auto modeText = [&](const UiLayout& now) {
    std::optional<FoundSpot> mode = FindSpot(now, tradeSpot("trade-mode"));
    return mode ? mode->spot["text"].toString() : QString();
  };
  const auto agreeButton = [&](const UiLayout& now) {
    return now.Find([&](const UiWindow& w) { return w.Child() && w.Visible() && w.Enabled() && agree.contains(w.Text()); });
  };
  l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, tradeSpot("trade-mode")).has_value(); }, 30s);
  ASSERT_TRUE(l) << "no order-mode button on the tick pane";
  for (int step = 0; step < 3 && modeText(*l) != oneClick[language]; ++step) {
    const QString was = modeText(*l);
    at = SpotPoint(*FindSpot(*l, tradeSpot("trade-mode")));
    ASSERT_TRUE(at);
    X().MoveTo(*at);
    Term().Layout();
    X().Click(*at);
    l = Term().WaitFor([&](const UiLayout& now) { return agreeButton(now) != nullptr || modeText(now) != was; }, 30s);
    ASSERT_TRUE(l) << "the order-mode button did nothing";
    if (const UiWindow* yes = agreeButton(*l)) {
      ASSERT_NO_FATAL_FAILURE(ClickOn(*yes));
      l = Term().WaitFor([&](const UiLayout& now) { return !agreeButton(now) && modeText(now) != was; }, 30s);
      ASSERT_TRUE(l) << "the disclaimer did not lead to another order mode";
    }
  }
  ASSERT_EQ(modeText(*l), oneClick[language]);
  at = SpotPoint(*FindSpot(*l, tradeSpot("trade-buy")));
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  Term().Layout();
  X().Click(*at);
  ASSERT_NO_FATAL_FAILURE(Refused(words[language], "one-click"));

  // Nothing was sent: the broker holds no position and no order of the account.
  const QJsonObject book = Book("80001");
  EXPECT_TRUE(book["positions"].toArray().isEmpty());
  EXPECT_TRUE(book["orders"].toArray().isEmpty());
  EXPECT_TRUE(book["deals"].toArray().isEmpty());
  EXPECT_TRUE(hiddenOwned_.empty()) << "a box belonged to a hidden window: " << *hiddenOwned_.begin();
}

INSTANTIATE_TEST_SUITE_P(, QuotesOnlyXreal, ::testing::Values(0, 1, 2),
                         [](const auto& info) { return std::string(info.param == 0 ? "Simplified" : info.param == 1 ? "Traditional" : "English"); });

}  // namespace
}  // namespace xreal
