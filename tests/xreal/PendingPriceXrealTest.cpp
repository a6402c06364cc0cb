// The pending price typed after one click on the order form's 掛單 tab, on a real X display with
// and without a window manager, keys and pointer through the X server, checked against the
// broker's book: the form opened from gold's buy price on the quote board has the keys in its
// price box; one click on 掛單 fills the box with the form's default price and leaves it selected,
// so a price typed at once replaces it whole and Return places a buy limit at exactly that price.
// Then the same in English.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "XrealKit.h"
#include "demoserver/Broker.h"

namespace xreal {
namespace {

constexpr int kPendingPriceBoxId = 1557;  // the order form's price box (the band on the market tab)

class PendingPriceXreal : public XrealBareOrOpenboxTest {
 protected:
  std::vector<VRM2_DATA_ORDER> BrokerOrders() {
    return Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().OrdersOf(80001); });
  }
  double BrokerGoldAsk() {
    return Brk().Server().WithBroker([](demo::Broker& b) {
      demo::BrokerQuote q;
      if (const VRM2_DATA_SYMBOL* gold = b.Book().FindSymbolByName(u"XAUUSD")) b.Book().Quote(*gold, &q);
      return q.ask;
    });
  }
  // The order form (its price box's shown top-level parent) on the screen, or null.
  const UiWindow* Form(const UiLayout& now) {
    const UiWindow* price = now.Find([](const UiWindow& w) { return w.Id() == kPendingPriceBoxId && w.Visible(); });
    const UiWindow* f = price ? now.ByHwnd(price->Parent()) : nullptr;
    return f && f->Visible() && !f->Child() && OnScreen(f->Xid()) ? f : nullptr;
  }
  QString KeysAt() {
    const std::optional<UiLayout> now = Term().Layout();
    const UiWindow* f = now ? now->ByHwnd(now->focus) : nullptr;
    return f ? f->Class() + " id " + QString::number(f->Id()) + " \"" + f->Text() + "\"" : QString("nothing");
  }

  // The form opened by one click on gold's buy price, one click on 掛單, `price` typed and Return:
  // the broker books one buy limit more, at exactly `price`.
  void PlaceTypedLimit(const std::string& step, const std::string& price) {
    SCOPED_TRACE(step);
    std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return FindGoldBuyPriceCell(now).has_value(); }, 30s);
    ASSERT_TRUE(l) << "no gold buy price on the quote board";
    std::optional<QPoint> at = SpotPoint(*FindGoldBuyPriceCell(*l));
    ASSERT_TRUE(at);
    HumanClick(*at);
    QString form, box;
    l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* f = Form(now);
      const UiWindow* b = f ? now.Control(f->Hwnd(), kPendingPriceBoxId) : nullptr;
      if (!b || !TakesKeys(now, b->Hwnd()) || !f->Spot("mode-tab:1")) return false;
      form = f->Hwnd(), box = b->Hwnd();
      return true;
    }, 30s);
    ASSERT_TRUE(l) << "no order form with the keys in its price box (keys on " << KeysAt().toStdString() << ")";
    const QString band = l->ByHwnd(box)->Text();
    Term().Shot(step + "-1-form");

    // One click on the pending tab: the box takes the default price (a price, not the band).
    at = Term().SpotCentre(*l->ByHwnd(form), "mode-tab:1");
    ASSERT_TRUE(at);
    HumanClick(*at);
    QString filled;
    l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* b = now.ByHwnd(box);
      filled = b ? b->Text() : QString();
      return b && filled != band && filled.contains('.') && TakesKeys(now, box);
    }, 20s);
    ASSERT_TRUE(l) << "the pending tab left the price box reading \"" << filled.toStdString() << "\" (keys on "
                   << KeysAt().toStdString() << ")";
    ASSERT_NE(filled.toStdString(), price) << "the price to type is the default one";
    Term().Shot(step + "-2-pending");

    // Typed at once, the price replaces the default whole.
    X().Type(price);
    QString reads;
    l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* b = now.ByHwnd(box);
      reads = b ? b->Text() : QString();
      return reads == QString::fromStdString(price);
    }, 20s);
    ASSERT_TRUE(l) << "\"" << price << "\" typed reads \"" << reads.toStdString() << "\"";
    Term().Shot(step + "-3-typed");

    const std::size_t before = BrokerOrders().size();
    X().Key("Return");
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return BrokerOrders().size() == before + 1; }, 30s))
        << "Return placed no order";
    const VRM2_DATA_ORDER placed = BrokerOrders().back();
    EXPECT_EQ(placed.type, 2) << "not a limit order";
    EXPECT_EQ(placed.direction, 1) << "not a buy";
    EXPECT_NEAR(placed.price, std::stod(price), 1e-9) << "the broker booked another price than the one typed";
    ASSERT_TRUE(WaitInputTaken());
    EXPECT_EQ(BrokerOrders().size(), before + 1) << "more than one order";
    Term().Shot(step + "-4-placed");
    X().Key("Escape");
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return Form(now) == nullptr; }, 20s)) << "Escape left the form up";
  }

  // A buy limit `below` dollars under gold's ask, as the trader types it.
  std::string LimitPrice(double below) {
    const double ask = BrokerGoldAsk();
    EXPECT_GT(ask, 100);
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::round((ask - below) * 100) / 100);
    return text;
  }
};

TEST_P(PendingPriceXreal, OneClickOnThePendingTabThenAPriceTypedPlacesExactlyThatPrice) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  // A price four dollars and a few cents under the ask: inside the band, away from where the walk
  // takes gold while the scenario runs, and other than the default.
  ASSERT_NO_FATAL_FAILURE(PlaceTypedLimit("tc", LimitPrice(4.25)));
  ASSERT_TRUE(ChooseMenu({QString::fromUtf8("系統")}, {{QString::fromUtf8("語言")}, {"English"}})) << "no language menu";
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) {
    return FindSpot(now, [](const UiWindow&, const QJsonObject& s) { return s["text"].toString().startsWith("System"); }).has_value();
  }, 20s)) << "no English menu";
  ASSERT_NO_FATAL_FAILURE(PlaceTypedLimit("en", LimitPrice(5.75)));
  EXPECT_EQ(BrokerOrders().size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(, PendingPriceXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderOpenbox" : "Bare"; });

}  // namespace
}  // namespace xreal
