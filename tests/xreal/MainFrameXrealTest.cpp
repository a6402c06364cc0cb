// The main frame on a real X display: the user picks a product on the quote board, changes the
// chart's period from its list, buys from the board's price and closes the position again from the
// order panel's row, with the pointer only.
#include <gtest/gtest.h>

#include <algorithm>

#include "XrealKit.h"
#include "demoserver/Broker.h"

namespace xreal {
namespace {

constexpr int kGold = 0x313031;          // XAUUSD
constexpr int kPeriodButtonId = 5105;    // the chart's period list
constexpr int kProductButtonId = 5103;   // the chart's product list
constexpr int kOrderConfirmId = 1362;    // the order dialog's confirm button
constexpr int kAskData = 2;              // the board's column of the price a buy pays
constexpr int kViewPositionsId = 1363;   // the order dialog's second button after a fill
constexpr int kPositionsGridId = 1370;   // the order panel's positions list
constexpr int kClosePriceColumn = 4;     // a position row's close cell: it opens the close dialog
constexpr int kCloseConfirmId = 1364;    // the close dialog's confirm button
constexpr int kSummaryBarId = 6001;      // the bar beside the lists that folds the summaries

class MainFrameXreal : public XrealTest {
 protected:
  std::vector<_st_Data2_Pos> BrokerPositions() {
    return Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001); });
  }
};

TEST_F(MainFrameXreal, APickedProductIsChartedItsPeriodChangedBoughtAndClosed) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());

  // The gold row of the board (the fresh user's watch list holds it).
  const auto goldName = [](const UiWindow& w, const QJsonObject& s) {
    return s["name"].toString().startsWith("cell:") && IsGoldName(s["text"].toString()) && w.Class() == "MFCGridCtrl";
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, goldName).has_value(); });
  ASSERT_TRUE(l) << "no gold row on the quote board";
  Term().Shot("1-main-frame");
  std::optional<FoundSpot> gold = FindSpot(*l, goldName);
  const QString boardHwnd = gold->window->Hwnd();
  const int goldRow = CellOf(gold->spot).first;
  std::optional<QPoint> at = SpotPoint(*gold);
  ASSERT_TRUE(at);
  X().Click(*at);

  // The tick view and the linked chart follow the board.
  l = Term().WaitFor([&](const UiLayout& now) {
    const bool ticks = FindSpot(now, [](const UiWindow&, const QJsonObject& s) {
                         return s["name"].toString() == "tick-product" && s["text"].toString().toInt() == kGold;
                       }).has_value();
    const UiWindow* product = now.Find([](const UiWindow& w) { return w.Id() == kProductButtonId && w.Visible(); });
    return ticks && product && IsGoldName(product->Text());
  });
  ASSERT_TRUE(l) << "the tick view and the chart did not follow the board to gold";
  Term().Shot("2-gold-picked");

  // The chart's period list: a click opens it (a menu that grabs the pointer), a click on an
  // entry chooses it and the list's caption shows it.
  const UiWindow* period = l->Find([](const UiWindow& w) { return w.Id() == kPeriodButtonId && w.Visible(); });
  ASSERT_NE(period, nullptr);
  const QString periodHwnd = period->Hwnd(), before = period->Text();
  at = Term().Centre(*period);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) { return !now.popups.isEmpty() && X().PointerGrabbed(); }, 10s);
  ASSERT_TRUE(l) << "the period list did not open";
  Term().Layout();  // one more turn of the program's loop: the open menu has painted itself
  Term().Shot("3-period-list");
  const QJsonObject menu = l->popups.first().toObject();
  QString chosen;
  QRect item;
  for (const QJsonValue& v : menu["items"].toArray()) {
    const QJsonObject o = v.toObject();
    const QString text = o["text"].toString();
    if (o["enabled"].toBool() && text.startsWith(QStringLiteral("5")) && text != before) {
      chosen = text;
      const QJsonObject r = o["rect"].toObject();
      item = QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt());
      break;
    }
  }
  ASSERT_FALSE(chosen.isEmpty()) << "no five-minute entry in the period list";
  std::optional<QPoint> menuOrigin = X().Origin(menu["xid"].toString().toULong());
  ASSERT_TRUE(menuOrigin);
  X().Click(*menuOrigin + item.center());
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* p = now.ByHwnd(periodHwnd);
    return p && p->Text() != before;
  }, 20s);
  ASSERT_TRUE(l) << "the period list's caption stayed " << before.toStdString();
  EXPECT_TRUE(l->ByHwnd(periodHwnd)->Text().startsWith(QStringLiteral("5"))) << l->ByHwnd(periodHwnd)->Text().toStdString();
  Term().Shot("4-period-changed");

  // A click on gold's buy price on the board opens the order dialog; its confirm buys.
  int askColumn = -1;
  for (const QJsonValue& s : l->ByHwnd(boardHwnd)->o["spots"].toArray()) {
    const QString name = s.toObject()["name"].toString();
    if (name.startsWith("head:") && name.section(':', 2).toInt() == kAskData) askColumn = name.section(':', 1, 1).toInt();
  }
  ASSERT_GE(askColumn, 0) << "no buy-price column on the board";
  std::optional<FoundSpot> ask = FindSpot(*l, [&](const UiWindow& w, const QJsonObject& s) {
    return w.Hwnd() == boardHwnd && s["name"].toString() == QString("cell:%1,%2").arg(goldRow).arg(askColumn);
  });
  ASSERT_TRUE(ask);
  at = SpotPoint(*ask);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* confirm = now.Find([](const UiWindow& w) { return w.Id() == kOrderConfirmId && w.Visible() && w.Enabled(); });
    return confirm && confirm->Xid() != 0;
  }, 20s);
  ASSERT_TRUE(l) << "no order dialog";
  Term().Shot("5-order-dialog");
  const UiWindow* confirm = l->Find([](const UiWindow& w) { return w.Id() == kOrderConfirmId && w.Visible(); });
  const QString orderHwnd = confirm->Parent();
  at = Term().Centre(*confirm);
  ASSERT_TRUE(at);
  X().Click(*at);
  const auto goldHeld = [&] {
    for (const _st_Data2_Pos& p : BrokerPositions())
      if (p.symbol == CString(u"XAUUSD")) return true;
    return false;
  };
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return goldHeld(); }, 30s)) << "the broker holds no gold position";
  Term().Shot("6-bought");

  // The filled order offers the positions: the order panel shows with the gold row.
  l = Term().WaitFor([&](const UiLayout& now) { return now.Control(orderHwnd, kViewPositionsId) != nullptr; }, 20s);
  ASSERT_TRUE(l) << "the filled order dialog offers no view of the positions";
  at = Term().Centre(*l->Control(orderHwnd, kViewPositionsId));
  ASSERT_TRUE(at);
  X().Click(*at);
  const auto positionCell = [](int row, int column) {
    return [row, column](const UiWindow& w, const QJsonObject& s) {
      return w.Id() == kPositionsGridId && w.Xid() != 0 && s["name"].toString() == QString("cell:%1,%2").arg(row).arg(column);
    };
  };
  const auto rowShows = [&](int column) {
    return [&, column](const UiLayout& now) {
      const std::optional<FoundSpot> cell = FindSpot(now, positionCell(1, column));
      return cell && !cell->spot["text"].toString().isEmpty();
    };
  };
  l = Term().WaitFor(rowShows(0), 20s);
  ASSERT_TRUE(l) << "no position row on the order panel";
  if (!rowShows(kClosePriceColumn)(*l)) {
    // Docked in a frame narrower than the panel's lists and summaries, the summaries take the room
    // of the list's later columns: the user folds them away with the bar beside the list.
    const UiWindow* grid = l->Find([](const UiWindow& w) { return w.Id() == kPositionsGridId && w.Visible(); });
    ASSERT_NE(grid, nullptr);
    const UiWindow* bar = l->Control(grid->Parent(), kSummaryBarId);
    ASSERT_NE(bar, nullptr) << "no bar beside the positions list";
    Term().Shot("7-summaries-crowd-the-list");
    at = Term().Centre(*bar);
    ASSERT_TRUE(at);
    X().Click(*at);
    l = Term().WaitFor(rowShows(kClosePriceColumn), 20s);
    ASSERT_TRUE(l) << "the position row's close cell stayed out of view with the summaries folded";
  }
  Term().Layout();
  Term().Shot("7-positions");

  // Its close cell opens the close dialog; the dialog's confirm closes the position.
  at = SpotPoint(*FindSpot(*l, positionCell(1, kClosePriceColumn)));
  ASSERT_TRUE(at);
  X().Click(*at);
  const auto closeConfirm = [&](const UiLayout& now) {
    return now.Find([&](const UiWindow& w) {
      return w.Id() == kCloseConfirmId && w.Parent() != orderHwnd && w.Visible() && w.Enabled() && w.Xid() != 0;
    });
  };
  l = Term().WaitFor([&](const UiLayout& now) { return closeConfirm(now) != nullptr; }, 20s);
  ASSERT_TRUE(l) << "the close cell opened no close dialog";
  Term().Shot("8-close-dialog");
  at = Term().Centre(*closeConfirm(*l));
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return BrokerPositions().empty(); }, 30s))
      << "the broker still holds " << BrokerPositions().size() << " position(s)";
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* grid = now.Find([](const UiWindow& w) { return w.Id() == kPositionsGridId && w.Visible(); });
    return grid && FindSpot(now, positionCell(0, 0)) && !FindSpot(now, positionCell(1, 0));
  }, 20s);
  EXPECT_TRUE(l) << "the closed position's row stayed on the order panel";
  // The close dialog leaves its waiting state (it shows the outcome or hides), then the screen.
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* confirm = now.Find([&](const UiWindow& w) { return w.Id() == kCloseConfirmId && w.Parent() != orderHwnd; });
    return !confirm || !confirm->Visible() || confirm->Enabled();
  }, 20s)) << "the close dialog stayed waiting";
  Term().Layout();
  Term().Shot("9-closed");
}

}  // namespace
}  // namespace xreal
