// A product whose record from the broker gives 15 or 255 price decimals, or whose dictionary entry
// gives -1, on a real X display: the program takes them within 0 and 10 (ten, the most a double
// carries) everywhere. One click on the product's buy price on the quote board opens the order
// form for it and brings it into the chart and the tick pane beside the board, which show its
// prices at the decimals taken (the trade record's); the form's buy of 0.01 lots goes to
// the broker and the form shows the broker's answer (this broker counts its range in points of
// the record's own decimals, so it may refuse the price: the form then says so in words). The tick
// pane's head draws the last price whole at 6, 7, 8 and 10 decimals, within its box.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "XrealKit.h"
#include "demoserver/Broker.h"
#include "platform/wire/SessionCommands.h"

namespace xreal {
namespace {

constexpr int kOddProductListId = 5103;  // a chart's title bar: the product it shows
constexpr int kOddPriceBoxId = 1557;     // the order form's price box (the band on the market tab)
constexpr int kOddLotsBoxId = 1338;      // its lots box
constexpr int kOddConfirmId = 1362;      // its confirm (on the result page its first button)

constexpr int kOddKeep = 1000;  // a figure the broker leaves as its catalogue has it

struct OddDigitsRow {
  const char* symbol;
  int recordDigits;      // the trade record's price decimals
  int dictionaryDigits;  // the market dictionary's
  int shown;             // the decimals the tick pane shows
  bool openbox;
};

bool IsSilverName(const QString& s) {
  return s == QStringLiteral("现货白银") || s == QStringLiteral("現貨白銀") || s == QStringLiteral("Spot Silver") ||
         s == QStringLiteral("XAGUSD");
}

class OddDigitsXreal : public XrealTest, public ::testing::WithParamInterface<OddDigitsRow> {
 protected:
  void SetUp() override {
    XrealTest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    if (GetParam().openbox && !StartWindowManager()) GTEST_SKIP() << "openbox is not installed";
  }
  // Whether `s` names the row's product as the board, the chart or the tick pane does.
  static bool IsProductName(const QString& s) {
    return std::string(GetParam().symbol) == "XAUUSD" ? IsGoldName(s) : IsSilverName(s);
  }
  // The quote board's cell of the product's buy price.
  static std::optional<FoundSpot> BuyPriceCell(const UiLayout& l) { return FindBuyPriceCell(l, IsProductName); }
  static QString SpotText(const UiLayout& l, const char* name) {
    const std::optional<FoundSpot> f =
        FindSpot(l, [name](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == name; });
    return f ? f->spot["text"].toString() : QString();
  }
  static const UiWindow* Form(const UiLayout& now) {
    const UiWindow* price = now.Find([](const UiWindow& w) { return w.Id() == kOddPriceBoxId && w.Visible(); });
    const UiWindow* f = price ? now.ByHwnd(price->Parent()) : nullptr;
    return f && f->Visible() && !f->Child() ? f : nullptr;
  }
  static bool ChartShowsProduct(const UiLayout& now) {
    for (const UiWindow& w : now.windows)
      if (w.Id() == kOddProductListId && w.Visible() && IsProductName(w.Text())) return true;
    return false;
  }
  std::size_t OrderRequests() {
    return Brk().Server().WithBroker(
        [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_ORDER_ADD).size(); });
  }
};

TEST_P(OddDigitsXreal, OneClickOnTheBuyPriceChartsAndTradesTheProductAtTheDecimalsTaken) {
  const OddDigitsRow row = GetParam();
  Brk().Server().WithBroker([&](demo::Broker& b) {
    if (row.recordDigits != kOddKeep)
      for (auto& [id, symbol] : b.Book().symbols)
        if (symbol.Name == CString::FromUtf8(row.symbol)) symbol.Digits = BYTE(row.recordDigits);
    if (row.dictionaryDigits != kOddKeep) b.Market().SetDictionaryDigits(row.symbol, row.dictionaryDigits);
    return 0;
  });
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return BuyPriceCell(now).has_value(); }, 60s);
  ASSERT_TRUE(l) << "no buy price of " << row.symbol << " on the quote board";
  ASSERT_FALSE(ChartShowsProduct(*l)) << "the chart shows the product before the click";
  Term().Shot("1-board");
  std::optional<QPoint> at = SpotPoint(*BuyPriceCell(*l));
  ASSERT_TRUE(at);
  HumanClick(*at);

  // The form for the product, and the chart and the tick pane on it.
  l = Term().WaitFor([&](const UiLayout& now) { return Form(now) && OnScreen(Form(now)->Xid()); }, 30s);
  ASSERT_TRUE(l) << "one click on the buy price opened no order form";
  l = Term().WaitFor([&](const UiLayout& now) { return ChartShowsProduct(now) && IsProductName(SpotText(now, "trade-title")); }, 30s);
  const std::optional<UiLayout> now = Term().Layout();
  ASSERT_TRUE(l) << "the chart and the tick pane did not take the product: the tick pane shows "
                 << (now ? SpotText(*now, "trade-title").toStdString() : "?");
  // The tick pane's buy price at the decimals taken.
  const QRegularExpression decimals(QString("\\d+\\.\\d{%1}$").arg(row.shown));
  l = Term().WaitFor([&](const UiLayout& n) { return decimals.match(SpotText(n, "trade-buy")).hasMatch(); }, 30s);
  ASSERT_TRUE(l) << "the tick pane buys at " << SpotText(*Term().Layout(), "trade-buy").toStdString();
  // The head's last price: at the decimals taken, with every digit before the point the buy price
  // has, and on the screen within its box: clear of both edges, where a price cut at the box's
  // edges runs into them.
  l = Term().WaitFor([&](const UiLayout& n) { return decimals.match(SpotText(n, "trade-last")).hasMatch(); }, 30s);
  ASSERT_TRUE(l) << "the tick pane's head reads " << SpotText(*Term().Layout(), "trade-last").toStdString();
  const QRegularExpression whole("(\\d+)\\.\\d+$");
  const QString head = SpotText(*l, "trade-last"), buy = SpotText(*l, "trade-buy");
  EXPECT_EQ(whole.match(head).captured(1).size(), whole.match(buy).captured(1).size())
      << "the head reads " << head.toStdString() << " beside a buy price of " << buy.toStdString();
  const std::optional<FoundSpot> box =
      FindSpot(*l, [](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "trade-last"; });
  ASSERT_TRUE(box);
  const std::optional<QPoint> origin = X().Origin(box->window->Xid());
  ASSERT_TRUE(origin);
  const QJsonObject r = box->spot["rect"].toObject();
  const QRect area(*origin + box->window->Rect().topLeft() + QPoint(r["x"].toInt(), r["y"].toInt()),
                   QSize(r["w"].toInt(), r["h"].toInt()));
  const QImage drawn = SettledScreen(area);
  ASSERT_FALSE(drawn.isNull());
  const QRgb ground = drawn.pixel(0, 0);
  const auto inked = [&](int x) {
    for (int y = 0; y < drawn.height(); ++y)
      if (drawn.pixel(x, y) != ground) return true;
    return false;
  };
  int ink = 0;
  for (int x = 0; x < drawn.width(); ++x) ink += inked(x);
  EXPECT_GT(ink, 0) << "nothing drawn in the head's box";
  EXPECT_FALSE(inked(0) && inked(drawn.width() - 1)) << "the head's price runs into both edges of its box: cut";
  Term().Shot("2-charted");

  // The form's buy at the market, its lots 0.01, is booked.
  const QString form = Form(*Term().Layout())->Hwnd();
  l = Term().WaitFor([&](const UiLayout& n) {
    const UiWindow* lots = n.Control(form, kOddLotsBoxId);
    return lots && lots->Visible();
  }, 20s);
  ASSERT_TRUE(l);
  at = Term().Centre(*l->Control(form, kOddLotsBoxId));
  ASSERT_TRUE(at);
  HumanClick(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& n) { return TakesKeys(n, n.Control(form, kOddLotsBoxId)->Hwnd()); }, 20s));
  X().Key("End");
  for (int i = 0; i < 8; ++i) X().Key("BackSpace");
  X().Type("0.01");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& n) { return n.Control(form, kOddLotsBoxId)->Text() == "0.01"; }, 20s));
  const QString confirmLabel = l->Control(form, kOddConfirmId)->Text();
  X().Key("Return");
  // One request, and the form shows the broker's answer: a position, or its refusal in words.
  const auto resultPicture = [&](const UiLayout& n) {
    return FindSpot(n, [&](const UiWindow& w, const QJsonObject& s) {
      return w.Hwnd() == form && s["name"].toString() == "result-icon";
    });
  };
  l = Term().WaitFor([&](const UiLayout& n) {
    const UiWindow* button = n.Control(form, kOddConfirmId);
    return button && button->Visible() && button->Text() != confirmLabel && !button->Text().isEmpty();
  }, 30s);
  ASSERT_TRUE(l) << "the form shows no answer to the buy";
  EXPECT_EQ(OrderRequests(), 1u);
  // The page's picture is drawn as the page is painted, which may come a turn after its words.
  if (!resultPicture(*l)) l = Term().WaitFor([&](const UiLayout& n) { return resultPicture(n).has_value(); }, 10s).value_or(*l);
  EXPECT_TRUE(resultPicture(*l).has_value()) << "the result page drew no picture";
  Term().Shot("3-answered");

  // The broker's figure reached the program, which said once what it took instead (a figure the
  // program takes as it is goes unsaid).
  if (row.recordDigits != kOddKeep && row.recordDigits <= 10) return;
  const std::string said = row.recordDigits != kOddKeep
                               ? "product " + std::string(row.symbol) + ": " + std::to_string(row.recordDigits) +
                                     " price decimals from the broker taken as 10"
                               : "code " + std::string(row.symbol) + ": " + std::to_string(row.dictionaryDigits) +
                                     " price decimals from the broker taken as 0";
  int times = 0;
  for (const std::string& line : Term().LogLines()) times += line.find(said) != std::string::npos;
  EXPECT_EQ(times, 1) << "the log does not say once: " << said;
}

INSTANTIATE_TEST_SUITE_P(, OddDigitsXreal, ::testing::Values(OddDigitsRow{"XAGUSD", 15, kOddKeep, 10, true}, OddDigitsRow{"XAUUSD", 255, kOddKeep, 10, false},
                                           OddDigitsRow{"XAGUSD", kOddKeep, -1, 3, false},
                                           OddDigitsRow{"XAUUSD", 6, kOddKeep, 6, true}, OddDigitsRow{"XAUUSD", 7, kOddKeep, 7, false},
                                           OddDigitsRow{"XAUUSD", 8, kOddKeep, 8, true}, OddDigitsRow{"XAUUSD", 10, kOddKeep, 10, false}),
                         [](const auto& info) {
                           return std::string(info.param.symbol) +
                                  (info.param.recordDigits != kOddKeep ? "Record" + std::to_string(info.param.recordDigits)
                                                                       : "DictionaryMinus" + std::to_string(-info.param.dictionaryDigits)) + (info.param.openbox ? "UnderOpenbox" : "Bare");
                         });

}  // namespace
}  // namespace xreal
