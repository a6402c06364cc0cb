// The one-click panel's time-out on a real X display, bare and under a window manager: one-click
// trading on the tick pane, the broker keeps the connection and answers everything but the one
// buy it is sent, which it never executes nor answers. After the panel's time-out the panel draws
// its title and advice, every sentence whole in the interface language, read on the picture; the
// broker's book holds nothing of the order (it was sent once, never twice). The panel's OK asks for
// every list again, as the advice says: the notice of the requests left unanswered tells the buy
// not executed; the next one-click buy is answered and booked once.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "XrealKit.h"
#include "demoserver/AdminCommands.h"
#include "demoserver/Broker.h"
#include "platform/wire/SessionCommands.h"

namespace xreal {
namespace {

constexpr int kTimeOutButtonId = 4058;  // the one-click panel's button
constexpr int kTimeOutPanelWidth = 441;
// The panel's advice font has a 14 px cell: it draws a Chinese character, a full-width comma or stop
// included, 12 px wide.
constexpr int kTimeOutEm = 12;
constexpr int kTimeOutBoxButtonId = 1;  // a message box's OK
// How long after its stamp the broker takes a request, and the terminal's margin for the broker's
// clock and its whole-second stamps: a request older than that is decided by the lists of a login.
constexpr auto kTimeOutDecided = std::chrono::seconds(60 + 5 + 1);

struct TimeOutRow {
  int language;  // 0 simplified, 1 traditional, 2 English
  bool openbox;
};
void PrintTo(const TimeOutRow& row, std::ostream* out) { *out << "language " << row.language << (row.openbox ? ", openbox" : ", bare X"); }

struct TimeOutWords {
  const char* name;
  QString oneClick;      // the order-mode button in one-click trading
  QStringList agree;     // the disclaimer's button
  QString ok;            // the panel's button once it shows an outcome
  QString notExecuted;   // how the lost request's notice ends the line of the order
  QString title;         // the time-out view's title
  bool spaced;           // words stand apart by spaces
  QStringList sentences;  // the advice, sentence by sentence, as a trader reads it
};

TimeOutWords WordsOf(int language) {
  if (language == 0)
    return {"Simplified",
            QString::fromUtf8("单击下单"),
            {QString::fromUtf8("同意")},
            QString::fromUtf8("确定"),
            QString::fromUtf8("：没有执行"),
            QString::fromUtf8("请求超时"),
            false,
            {QString::fromUtf8("服务器没有在规定时间内回复。"), QString::fromUtf8("订单可能已成交，也可能没有成交。"),
             QString::fromUtf8("请在持仓和挂单列表中核对结果。"), QString::fromUtf8("确定后将重新请求全部列表。"),
             QString::fromUtf8("如有疑问请联系客服。"),
             QString::fromUtf8("网络延迟或服务器繁忙都可能造成请求超时，订单状态以服务器为准。"),
             QString::fromUtf8("请不要重复下单，以免产生多余的持仓。")}};
  if (language == 1)
    return {"Traditional",
            QString::fromUtf8("單擊下單"),
            {QString::fromUtf8("同意")},
            QString::fromUtf8("確定"),
            QString::fromUtf8("：沒有執行"),
            QString::fromUtf8("請求超時"),
            false,
            {QString::fromUtf8("伺服器沒有在規定時間內回覆。"), QString::fromUtf8("訂單可能已成交，也可能沒有成交。"),
             QString::fromUtf8("請在持倉和掛單列表中核對結果。"), QString::fromUtf8("確定後將重新請求全部列表。"),
             QString::fromUtf8("如有疑問請聯繫客服。"),
             QString::fromUtf8("網絡延遲或伺服器繁忙都可能造成請求超時，訂單狀態以伺服器為準。"),
             QString::fromUtf8("請不要重複下單，以免產生多餘的持倉。")}};
  return {"English",
          QStringLiteral("One Click"),
          {QStringLiteral("Agree"), QStringLiteral("I Agree")},
          QStringLiteral("OK"),
          QStringLiteral(": not executed"),
          QStringLiteral("Request timed out"),
          true,
          {QStringLiteral("The server did not answer in time."), QStringLiteral("The order may or may not have been filled."),
           QStringLiteral("Check the positions and orders lists."), QStringLiteral("OK requests every list again."),
           QStringLiteral("Contact support if in doubt."),
           QStringLiteral("A slow network or a busy server can delay the answer; the server's records decide."),
           QStringLiteral("Do not place the order again, or you may hold it twice.")}};
}

// What a box of drawn text holds on the picture: its lines (bands of rows with ink), and on each
// line the runs of ink apart by at least `space` columns (words, in a spaced language: letters
// stand closer) and the width from its first ink to its last.
struct InkLine {
  int top = 0, bottom = 0;
  int runs = 0;
  int extent = 0;
  int last = 0;  // its last column of ink
};
std::vector<InkLine> InkLines(const QImage& image, const QRect& box, QRgb ground, int space) {
  const auto ink = [&](int x, int y) {
    const QRgb p = image.pixel(x, y);
    return std::abs(qRed(p) - qRed(ground)) + std::abs(qGreen(p) - qGreen(ground)) + std::abs(qBlue(p) - qBlue(ground)) > 120;
  };
  const QRect r = box.intersected(image.rect());
  const auto rowInked = [&](int y) {
    for (int x = r.left(); x <= r.right(); ++x)
      if (ink(x, y)) return true;
    return false;
  };
  std::vector<InkLine> lines;
  for (int y = r.top(); y <= r.bottom();) {
    if (!rowInked(y)) {
      ++y;
      continue;
    }
    InkLine line;
    line.top = y;
    while (y <= r.bottom() && rowInked(y)) ++y;
    line.bottom = y - 1;
    int gap = space, first = -1, last = -1;
    for (int x = r.left(); x <= r.right(); ++x) {
      bool column = false;
      for (int row = line.top; row <= line.bottom && !column; ++row) column = ink(x, row);
      if (!column) {
        ++gap;
        continue;
      }
      if (gap >= space) ++line.runs;
      gap = 0;
      if (first < 0) first = x;
      last = x;
    }
    line.extent = last - first + 1;
    line.last = last;
    lines.push_back(line);
  }
  return lines;
}

class OneClickTimeOutXreal : public XrealTest, public ::testing::WithParamInterface<TimeOutRow> {
 protected:
  void SetUp() override {
    XrealTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    if (GetParam().openbox && !StartWindowManager()) GTEST_SKIP() << "openbox is not installed";
  }
  std::string Step(const std::string& step) const {
    return std::string(WordsOf(GetParam().language).name) + (GetParam().openbox ? "-openbox-" : "-bare-") + step;
  }
  static std::optional<FoundSpot> TradeSpot(const UiLayout& l, const char* name) {
    return FindSpot(l, [name](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == name; });
  }
  static QString TradeSpotText(const UiLayout& l, const char* name) {
    const std::optional<FoundSpot> f = TradeSpot(l, name);
    return f ? f->spot["text"].toString() : QString();
  }
  // The one-click panel while it shows.
  static const UiWindow* Panel(const UiLayout& l) {
    return l.Find([&](const UiWindow& w) {
      return !w.Child() && w.Visible() && w.Rect().width() == kTimeOutPanelWidth && l.Control(w.Hwnd(), kTimeOutButtonId);
    });
  }
  // The broker's book of 80001 as its admin interface tells it.
  QJsonObject Book() {
    const std::string reply = Brk().Server().WithBroker([](demo::Broker& b) { return demo::RunAdminCommand(b, "book 80001"); });
    EXPECT_EQ(reply.rfind("ok ", 0), 0u) << reply;
    return reply.size() > 3 ? QJsonDocument::fromJson(QByteArray::fromStdString(reply.substr(3))).object() : QJsonObject();
  }
  std::size_t OrderRequests() {
    return Brk().Server().WithBroker(
        [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_ORDER_ADD).size(); });
  }
  void ClickAt(QPoint at) {
    X().MoveTo(at);
    Term().Layout();
    X().Click(at);
  }

  // The tick pane's order-mode button, stepped (past its disclaimer) to one-click trading.
  void OneClickTrading(const TimeOutWords& words) {
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return TradeSpot(now, "trade-mode").has_value(); }, 30s);
    ASSERT_TRUE(l) << "no order-mode button on the tick pane";
    const auto agree = [&](const UiLayout& now) {
      return now.Find([&](const UiWindow& w) { return w.Child() && w.Visible() && w.Enabled() && words.agree.contains(w.Text()); });
    };
    for (int step = 0; step < 3 && TradeSpotText(*l, "trade-mode") != words.oneClick; ++step) {
      const QString was = TradeSpotText(*l, "trade-mode");
      const std::optional<QPoint> at = SpotPoint(*TradeSpot(*l, "trade-mode"));
      ASSERT_TRUE(at);
      ClickAt(*at);
      l = Term().WaitFor([&](const UiLayout& now) { return agree(now) != nullptr || TradeSpotText(now, "trade-mode") != was; }, 30s);
      ASSERT_TRUE(l) << "the order-mode button did nothing";
      if (const UiWindow* yes = agree(*l)) {
        const std::optional<QPoint> yesAt = Term().Centre(*yes);
        ASSERT_TRUE(yesAt);
        ClickAt(*yesAt);
        l = Term().WaitFor([&](const UiLayout& now) { return !agree(now) && TradeSpotText(now, "trade-mode") != was; }, 30s);
        ASSERT_TRUE(l) << "the disclaimer did not lead to another order mode";
      }
    }
    ASSERT_EQ(TradeSpotText(*l, "trade-mode"), words.oneClick);
  }

  // One click on the tick pane's buy price; the one-click panel comes up for it.
  void ClickBuy() {
    std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return TradeSpot(now, "trade-buy").has_value(); }, 30s);
    ASSERT_TRUE(l) << "no buy price on the tick pane";
    const std::optional<QPoint> at = SpotPoint(*TradeSpot(*l, "trade-buy"));
    ASSERT_TRUE(at);
    boughtAt_ = std::chrono::steady_clock::now();
    ClickAt(*at);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Panel(now) && OnScreen(Panel(now)->Xid()); }, 30s))
        << "no one-click panel";
  }

  // The title and the advice the panel draws after its time-out: each sentence whole, in its own
  // box inside the panel and above its button, one under the other, and on the picture every word
  // of it (in a spaced language the words counted on each line; else the characters the lines' ink
  // spans); the title whole on one line, clear of its box's end.
  void AdviceReadsWhole(const UiLayout& l, const TimeOutWords& words) {
    const UiWindow* panel = Panel(l);
    ASSERT_NE(panel, nullptr);
    const std::optional<QPoint> origin = X().Origin(panel->Xid());
    ASSERT_TRUE(origin);
    const QPoint corner = *origin + panel->Rect().topLeft();
    const UiWindow* button = l.Control(panel->Hwnd(), kTimeOutButtonId);
    ASSERT_NE(button, nullptr);
    const QRect panelArea(corner, panel->Rect().size());
    const int buttonTop = corner.y() + button->Rect().top() - panel->Rect().top();
    ASSERT_FALSE(SettledScreen(panelArea).isNull());
    const QImage screen = X().Screen();
    Term().Shot(Step("2-timed-out"));
    const QRgb ground = screen.pixel(panelArea.left() + 2, buttonTop - 4);
    // The words or characters of `text` the picture holds on each line of `lines`.
    const auto counted = [&](const std::vector<InkLine>& lines) {
      int n = 0;
      // A line's characters: its ink spans all but the last's right part (a stop's is small).
      for (const InkLine& line : lines) n += words.spaced ? line.runs : (line.extent + kTimeOutEm - 1) / kTimeOutEm;
      return n;
    };
    const auto expected = [&](const QString& text) {
      return words.spaced ? int(text.split(' ', Qt::SkipEmptyParts).size()) : int(text.size());
    };
    // The title, on one line, with room to spare before its box's end: not cut there.
    const std::optional<QJsonObject> title = panel->Spot("advice-title");
    ASSERT_TRUE(title) << "no title";
    EXPECT_EQ((*title)["text"].toString(), words.title);
    const QJsonObject t = (*title)["rect"].toObject();
    const QRect titleBox = QRect(t["x"].toInt(), t["y"].toInt(), t["w"].toInt(), t["h"].toInt()).translated(corner);
    EXPECT_TRUE(panelArea.contains(titleBox)) << "the title's box leaves the panel";
    // The bold title's letters touch or stand a column apart, its words two.
    const std::vector<InkLine> titleLines = InkLines(screen, titleBox, ground, 2);
    ASSERT_EQ(titleLines.size(), 1u) << "the title is not one line";
    EXPECT_EQ(counted(titleLines), expected(words.title)) << "the title reads not whole: ink over " << titleLines[0].extent << " px";
    EXPECT_LT(titleLines[0].last, titleBox.right() - 3) << "the title runs to its box's end: cut";
    int below = panelArea.top();
    for (int i = 0; i < words.sentences.size(); ++i) {
      const QString& sentence = words.sentences[i];
      SCOPED_TRACE(sentence.toStdString());
      const std::optional<QJsonObject> spot = panel->Spot(QString("advice:%1").arg(i));
      ASSERT_TRUE(spot) << "no sentence " << i << " of the advice";
      EXPECT_EQ((*spot)["text"].toString(), sentence);
      const QJsonObject r = (*spot)["rect"].toObject();
      const QRect box = QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt()).translated(corner);
      EXPECT_TRUE(panelArea.contains(box)) << "the sentence's box leaves the panel";
      EXPECT_LE(box.bottom(), buttonTop) << "the sentence runs under the button";
      EXPECT_GE(box.top(), below) << "over the sentence before";
      below = box.bottom();
      // Read a pixel wider than its box: ink cut at the box's edge shows as ink on the border.
      const std::vector<InkLine> lines = InkLines(screen, box.adjusted(-2, -1, 2, 1), ground, 3);
      ASSERT_FALSE(lines.empty()) << "nothing drawn";
      std::string seen;
      for (const InkLine& line : lines) {
        seen += " [" + std::to_string(line.top) + ".." + std::to_string(line.bottom) + " runs " + std::to_string(line.runs) +
                " extent " + std::to_string(line.extent) + "]";
        EXPECT_GE(line.top, box.top()) << "ink above the box";
        EXPECT_LE(line.bottom, box.bottom()) << "ink below the box";
      }
      EXPECT_EQ(counted(lines), expected(sentence)) << "the picture holds not every " << (words.spaced ? "word" : "character") << " of it, in "
                                   << lines.size() << " lines:" << seen << " box " << box.x() << "," << box.y() << " " << box.width() << "x" << box.height();
    }
  }

  std::chrono::steady_clock::time_point boughtAt_;  // the latest click on the buy price
};

TEST_P(OneClickTimeOutXreal, ABrokerThatNeverAnswersTheOrderGetsTheWholeAdviceAndTheNextOrderIsTaken) {
  const TimeOutWords words = WordsOf(GetParam().language);
  Term().SetStartLanguage(GetParam().language);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_NO_FATAL_FAILURE(OneClickTrading(words));
  Term().Shot(Step("1-one-click-trading"));

  // The broker keeps the connection and answers everything but the next order.
  const qsizetype positionsBefore = Book()["positions"].toArray().size();
  const std::size_t ordersBefore = OrderRequests();
  ASSERT_EQ(Brk().Server().WithBroker([](demo::Broker& b) { return demo::RunAdminCommand(b, "drop-next 80001 silent"); }), "ok");
  ASSERT_NO_FATAL_FAILURE(ClickBuy());
  ASSERT_TRUE(WaitUntil([&] { return OrderRequests() == ordersBefore + 1; }, 30s)) << "the buy did not reach the broker";

  // The panel's time-out (a minute from the send): the advice.
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* panel = Panel(now);
    return panel && panel->Spot("advice:0").has_value() && now.Control(panel->Hwnd(), kTimeOutButtonId)->Text() == words.ok;
  }, 150s);
  ASSERT_TRUE(l) << "the panel showed no time-out";
  ASSERT_NO_FATAL_FAILURE(AdviceReadsWhole(*l, words));

  // Sent once and never booked: the broker holds nothing of it.
  EXPECT_EQ(OrderRequests(), ordersBefore + 1) << "the order was sent again";
  EXPECT_EQ(Book()["positions"].toArray().size(), positionsBefore) << "the unanswered order was booked";

  // The trader reads the advice; by the time OK is clicked the broker's time for the request has
  // run out. OK asks for every list again (a new login of the trade session): the notice of the
  // requests the connection left unanswered says the buy was not executed.
  const auto decided = boughtAt_ + kTimeOutDecided;
  ASSERT_TRUE(WaitUntil([&] { return std::chrono::steady_clock::now() >= decided; }, kTimeOutDecided));
  const UiWindow* button = l->Control(Panel(*l)->Hwnd(), kTimeOutButtonId);
  ASSERT_NE(button, nullptr);
  std::optional<QPoint> at = Term().Centre(*button);
  ASSERT_TRUE(at);
  ClickAt(*at);
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return Panel(now) == nullptr; }, 30s)) << "the panel stayed";
  QString told, notice;
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = now.Find([](const UiWindow& w) { return !w.Child() && w.Visible() && w.Class() == "#32770" && w.Spot("message"); });
    if (!box || !OnScreen(box->Xid())) return false;
    told = (*box->Spot("message"))["text"].toString();
    notice = box->Hwnd();
    return true;
  }, 60s);
  ASSERT_TRUE(l) << "no notice of the unanswered buy after OK";
  Term().Shot(Step("3-lists-again"));
  // Read as one text: the box breaks its lines where they fill it.
  const QString whole = QString(told).replace('\n', words.spaced ? QStringLiteral(" ") : QString());
  EXPECT_EQ(whole.count(words.notExecuted), 1) << "the notice reads: " << told.toStdString();
  at = Term().Centre(*l->Control(notice, kTimeOutBoxButtonId));
  ASSERT_TRUE(at);
  ClickAt(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = now.ByHwnd(notice);
    return !box || !box->Visible();
  }, 20s)) << "the notice stayed";
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  EXPECT_EQ(Book()["positions"].toArray().size(), positionsBefore);

  // The next buy is answered and booked once.
  ASSERT_NO_FATAL_FAILURE(ClickBuy());
  ASSERT_TRUE(WaitUntil([&] { return Book()["positions"].toArray().size() == positionsBefore + 1; }, 30s))
      << "the next buy was not booked";
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* panel = Panel(now);
    return panel && !panel->Spot("advice:0") && now.Control(panel->Hwnd(), kTimeOutButtonId)->Text() == words.ok;
  }, 30s);
  EXPECT_TRUE(l) << "the panel does not show the next buy's outcome";
  EXPECT_EQ(OrderRequests(), ordersBefore + 2);
  Term().Shot(Step("4-next-order"));
}

INSTANTIATE_TEST_SUITE_P(, OneClickTimeOutXreal,
                         ::testing::Values(TimeOutRow{1, false}, TimeOutRow{1, true}, TimeOutRow{2, false}, TimeOutRow{2, true},
                                           TimeOutRow{0, true}),
                         [](const auto& info) {
                           return std::string(WordsOf(info.param.language).name) + (info.param.openbox ? "UnderOpenbox" : "Bare");
                         });

}  // namespace
}  // namespace xreal
