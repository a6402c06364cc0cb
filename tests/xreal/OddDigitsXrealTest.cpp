// A product whose record from the broker gives 15 or 255 price decimals, on a real X display: the
// program takes ten, the most a double carries, everywhere. One click on the product's buy price
// on the quote board opens the order form for it and brings it into the chart and the tick pane
// beside the board, which show its prices at ten decimals; the form's buy of 0.01 lots is booked.
#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cmath>

#include "XrealKit.h"
#include "demoserver/Broker.h"

namespace xreal {
namespace {

constexpr int kOddProductListId = 5103;  // a chart's title bar: the product it shows
constexpr int kOddPriceBoxId = 1557;     // the order form's price box (the band on the market tab)
constexpr int kOddLotsBoxId = 1338;      // its lots box

struct OddDigitsRow {
  int digits;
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
  std::vector<_st_Data2_Pos> BrokerPositions() {
    return Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001); });
  }
  // The quote board's cell of silver's buy price.
  static std::optional<FoundSpot> SilverBuyPriceCell(const UiLayout& l) {
    constexpr int kBuyPriceData = 2;
    for (const UiWindow& w : l.windows) {
      if (w.Class() != "MFCGridCtrl" || !w.Visible()) continue;
      int row = -1, column = -1;
      for (const QJsonValue& v : w.o["spots"].toArray()) {
        const QJsonObject s = v.toObject();
        const QString name = s["name"].toString();
        if (row < 0 && name.startsWith("cell:") && IsSilverName(s["text"].toString())) row = CellOf(s).first;
        if (name.startsWith("head:") && name.section(':', 2).toInt() == kBuyPriceData) column = name.section(':', 1, 1).toInt();
      }
      if (row < 0 || column < 0) continue;
      const QString board = w.Hwnd();
      return FindSpot(l, [&](const UiWindow& g, const QJsonObject& s) {
        return g.Hwnd() == board && s["name"].toString() == QString("cell:%1,%2").arg(row).arg(column);
      });
    }
    return std::nullopt;
  }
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
  static bool ChartShowsSilver(const UiLayout& now) {
    for (const UiWindow& w : now.windows)
      if (w.Id() == kOddProductListId && w.Visible() && IsSilverName(w.Text())) return true;
    return false;
  }
};

TEST_P(OddDigitsXreal, OneClickOnTheBuyPriceChartsAndTradesTheProductAtTenDecimals) {
  const OddDigitsRow row = GetParam();
  Brk().Server().WithBroker([&](demo::Broker& b) {
    for (auto& [id, symbol] : b.Book().symbols)
      if (symbol.Name == CString(u"XAGUSD")) symbol.Digits = BYTE(row.digits);
    return 0;
  });
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return SilverBuyPriceCell(now).has_value(); }, 60s);
  ASSERT_TRUE(l) << "no silver buy price on the quote board";
  ASSERT_FALSE(ChartShowsSilver(*l)) << "the chart shows silver before the click";
  Term().Shot("1-board");
  std::optional<QPoint> at = SpotPoint(*SilverBuyPriceCell(*l));
  ASSERT_TRUE(at);
  HumanClick(*at);

  // The form for silver, and the chart and the tick pane on silver.
  l = Term().WaitFor([&](const UiLayout& now) { return Form(now) && OnScreen(Form(now)->Xid()); }, 30s);
  ASSERT_TRUE(l) << "one click on silver's buy price opened no order form";
  l = Term().WaitFor([&](const UiLayout& now) { return ChartShowsSilver(now) && IsSilverName(SpotText(now, "trade-title")); }, 30s);
  const std::optional<UiLayout> now = Term().Layout();
  ASSERT_TRUE(l) << "the chart and the tick pane did not take silver: the tick pane shows "
                 << (now ? SpotText(*now, "trade-title").toStdString() : "?");
  // The tick pane's buy price at ten decimals.
  const QRegularExpression tenDecimals("\\d+\\.\\d{10}$");
  l = Term().WaitFor([&](const UiLayout& n) { return tenDecimals.match(SpotText(n, "trade-buy")).hasMatch(); }, 30s);
  ASSERT_TRUE(l) << "the tick pane buys at " << SpotText(*Term().Layout(), "trade-buy").toStdString();
  Term().Shot("2-silver-charted");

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
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) {
    for (const _st_Data2_Pos& p : BrokerPositions())
      if (p.symbol == CString(u"XAGUSD") && std::fabs(p.volume - 0.01) < 1e-9) return true;
    return false;
  }, 30s)) << "no silver position of 0.01 lots at the broker";
  Term().Shot("3-bought");
}

INSTANTIATE_TEST_SUITE_P(, OddDigitsXreal, ::testing::Values(OddDigitsRow{15, true}, OddDigitsRow{255, false}),
                         [](const auto& info) {
                           return "Digits" + std::to_string(info.param.digits) + (info.param.openbox ? "UnderOpenbox" : "Bare");
                         });

}  // namespace
}  // namespace xreal
