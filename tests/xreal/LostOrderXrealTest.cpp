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

#include <chrono>
#include <map>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kLostConfirmId = 1362;  // the order dialog's confirm button
constexpr int kLostLotsId = 1338;     // its lots box
constexpr int kLostBoxButton = 1;
// How long the broker goes on taking a market request after its stamp (demoserver/README.md).
constexpr auto kLostBrokerExpiry = 60s;

// The words the terminal uses, in the traditional Chinese interface the kit's terminal starts in.
const QString kLostTimedOut = QString::fromUtf8("與伺服器的連線逾時，請重新登入。");
const QString kLostBroken = QString::fromUtf8("網路連線已中斷，請重新登入。");
const QString kLostGoldBuy = QString::fromUtf8("市價單 XAUUSD 買入 0.30 手");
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
    // The click reached the dialog: it submits (its confirm button goes away).
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Dialog(now) == nullptr; }, 10s)) << "the confirm did not submit";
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
    const UiWindow* pass = l->Control(loginHwnd_, kPasswordId);
    ASSERT_NE(pass, nullptr);
    const QString hwnd = pass->Hwnd();
    std::optional<QPoint> at = Term().Centre(*pass);
    ASSERT_TRUE(at);
    X().Click(*at);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, hwnd); }, 10s))
        << "a click into the password box did not give it the focus";
    // What the box still holds goes first; the password is typed anew.
    X().Key("End");
    for (int i = 0; i < 20; ++i) X().Key("BackSpace");
    X().Type("demo123");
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
    // The broker goes on once the request is older than its expiry.
    Term().WaitFor([&](const UiLayout&) { return SinceConfirm() > kLostBrokerExpiry + 3s; }, kLostBrokerExpiry + 10s);
  }
  BrkProgram().Continue();
  // The broker takes what was sent while it stood: a fill, or a refusal that books nothing.
  std::optional<std::vector<LostBookPosition>> book;
  Term().WaitFor([&](const UiLayout&) {
    book = BookPositions();
    return book && (book->size() == 1 || !filled);
  }, 30s);
  ASSERT_TRUE(book) << "the broker does not answer";
  ASSERT_EQ(book->size(), filled ? 1u : 0u);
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
              QString::fromUtf8("清單中的持倉：XAUUSD 買入 0.30 手，開倉價 %1").arg(QString::number(p.price, 'f', 2)))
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
  EXPECT_LE(left.captured(1).toInt(), 65);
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

}  // namespace
}  // namespace xreal
