// A trader who works by the keyboard, on a real X display with and without a window manager, keys
// through the X server at a person's pace, every result read from the broker's book: the batch
// close's grid takes Tab in, its cell takes the keys (marked on the screen), Down moves it, Space
// leaves a row out, Tab leaves, and the confirm closes the ticked rows only; the stops dialog opens
// with the keys on its stop-loss tick and sets both levels by Tab, Space, digits and Return (a tick
// by the pointer leaves the next Tab to its box); a sell limit is placed from F4 by the keys alone;
// a stop ticked in the order form's stops section and the section put away again is not sent, and
// the section shown again has the tick and the level back.
#include <gtest/gtest.h>

#include <cmath>

#include "XrealKit.h"
#include "demoserver/Broker.h"

namespace xreal {
namespace {

constexpr int kTraderPositionsGridId = 1370;  // the order panel's positions list
constexpr int kTraderBatchGridId = 1376;      // the batch close's positions
constexpr int kTraderBatchBandId = 1557;      // the close dialogs' band box (價格偏差)
constexpr int kTraderBatchConfirmId = 1364;   // the close dialogs' confirm (確定)
constexpr int kTraderBatchProductId = 2102;   // the batch close's product list
constexpr int kTraderBatchLotsId = 1338;      // the lots the batch closes (手數)
constexpr int kTraderStopLossBoxId = 1005;    // the stops dialog's stop-loss tick
constexpr int kTraderTakeProfitBoxId = 1006;  // its take-profit tick
constexpr int kTraderStopLossEditId = 4050;   // the stops dialog's and the order form's stop-loss level
constexpr int kTraderTakeProfitEditId = 4051;  // their take-profit level
constexpr int kTraderFormTabsId = 3002;       // the order form's market and pending tabs
constexpr int kTraderFormPriceId = 1557;      // the order form's price box
constexpr int kTraderFormSellLimitId = 2205;  // its sell-limit kind
constexpr int kTraderFormExpandId = 3001;     // its stops section's "+"
constexpr int kTraderFormStopLossBoxId = 8001;  // its stop-loss tick
constexpr int kTraderFormConfirmId = 1362;    // its confirm (then continue) button

class KeyboardTraderXreal : public XrealBareOrOpenboxTest {
 protected:
  std::vector<_st_Data2_Pos> BrokerPositions() {
    return Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001); });
  }
  std::vector<VRM2_DATA_ORDER> BrokerOrders() {
    return Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().OrdersOf(80001); });
  }
  // The lots the broker holds of position `id`; 0 once it is closed.
  double BrokerLots(DWORD id) {
    for (const _st_Data2_Pos& p : BrokerPositions())
      if (p.PositionId == id) return p.volume;
    return 0;
  }
  std::optional<_st_Data2_Pos> BrokerPosition(DWORD id) {
    for (const _st_Data2_Pos& p : BrokerPositions())
      if (p.PositionId == id) return p;
    return std::nullopt;
  }
  // One key, then the answer once the keys are on control `id`; fails the test when they do not
  // come there.
  std::optional<UiLayout> KeyTo(const char* key, bool shift, int id, const std::string& why) {
    X().Key(key, shift);
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return KeysOn(now, id); }, 20s);
    EXPECT_TRUE(l) << why << " (the keys are on " << [&] {
      const std::optional<UiLayout> now = Term().Layout();
      const UiWindow* f = now ? now->ByHwnd(now->focus) : nullptr;
      return f ? std::to_string(f->Id()) : std::string("no control");
    }() << ")";
    return l;
  }
  // The screen inside `area` once its drawing has settled (the same across a turn of the program).
  QImage Settled(const QRect& area) {
    std::optional<QImage> last;
    QImage now;
    Term().WaitFor([&](const UiLayout&) {
      now = X().Screen().copy(area);
      const bool steady = last && *last == now;
      last = now;
      return steady;
    }, 10s);
    return now;
  }
  // Whether the two pictures of a control's area (its keys held, and away) differ on the dotted
  // rectangle `mark` (its edge pixels, in the area's coordinates) and nowhere else: the keyboard's
  // mark.
  static bool MarkBetween(const QImage& held, const QImage& away, const QRect& mark, std::string* what) {
    int onEdge = 0, off = 0;
    for (int y = 0; y < held.height() && y < away.height(); ++y)
      for (int x = 0; x < held.width() && x < away.width(); ++x) {
        if ((held.pixel(x, y) & 0xFFFFFF) == (away.pixel(x, y) & 0xFFFFFF)) continue;
        const bool edge = mark.contains(x, y) && (x == mark.left() || x == mark.right() || y == mark.top() || y == mark.bottom());
        (edge ? onEdge : off)++;
      }
    const int border = 2 * (mark.width() + mark.height()) - 4;
    *what = std::to_string(onEdge) + " pixels differ on the mark's rectangle of " + std::to_string(border) + ", " +
            std::to_string(off) + " off it";
    return off == 0 && onEdge * 3 >= border;
  }
  // The row of `grid` whose cell in `column` (any, for -1) shows `text`; -1 for none.
  static int RowWith(const UiLayout& l, int grid, int column, const QString& text) {
    int row = -1;
    FindSpot(l, [&](const UiWindow& w, const QJsonObject& s) {
      const auto [r, c] = CellOf(s);
      if (w.Id() == grid && w.Visible() && r >= 1 && (column < 0 || c == column) && s["text"].toString() == text) row = r;
      return false;
    });
    return row;
  }
  // The cell of `grid` that holds the keys: {row, column} and the spot, when one does.
  static std::optional<FoundSpot> KeyCell(const UiLayout& l, int grid) {
    return FindSpot(l, [&](const UiWindow& w, const QJsonObject& s) {
      return w.Id() == grid && w.Visible() && s["name"].toString().startsWith("key-cell:");
    });
  }
  static std::pair<int, int> KeyCellOf(const FoundSpot& f) {
    const QStringList parts = f.spot["name"].toString().mid(9).split(',');
    return {parts[0].toInt(), parts[1].toInt()};
  }
  // The order form opened by F4 from the chart, the keys in its price box.
  std::optional<UiLayout> OpenFormByF4() {
    std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) {
      return now.Find([](const UiWindow& w) { return w.Class() == "MFCGridCtrl" && w.Visible(); }) != nullptr;
    }, 60s);
    EXPECT_TRUE(l) << "the main frame shows no list";
    X().Key("F4");
    l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* form = DialogWith(now, kTraderFormConfirmId);
      return form && OnScreen(form->Xid()) && now.Control(form->Hwnd(), kTraderFormTabsId) && KeysOn(now, kTraderFormPriceId);
    }, 30s);
    EXPECT_TRUE(l) << "F4 opened no order form with the keys in its price box";
    return l;
  }
};

// Three gold positions (0.50, 0.30, 0.20) in the batch close, by the keys alone from its band box:
// Tab to the grid, whose first row's lots cell takes the keys (the dotted mark on the screen);
// Down to the second row, Space leaves it out; Tab leaves the grid for the band box, Shift+Tab
// comes back to the same cell; Tab to 確定 and Space: the broker closes the first and the third
// and keeps the second whole.
TEST_P(KeyboardTraderXreal, TheBatchGridTakesTabArrowsAndSpaceAndTheConfirmClosesTheTickedRows) {
  const DWORD ids[3] = {DWORD(SeedGoldPosition(0.50)), DWORD(SeedGoldPosition(0.30)), DWORD(SeedGoldPosition(0.20))};
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(OpenBatchClose());
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    return KeysOn(now, kTraderBatchBandId) && RowWith(now, kTraderBatchGridId, 1, QString::number(ids[0])) >= 1 &&
           RowWith(now, kTraderBatchGridId, 1, QString::number(ids[2])) >= 1;
  }, 20s);
  ASSERT_TRUE(l) << "the batch close does not list the three positions with the keys in its band box";
  const int rows[3] = {RowWith(*l, kTraderBatchGridId, 1, QString::number(ids[0])),
                       RowWith(*l, kTraderBatchGridId, 1, QString::number(ids[1])),
                       RowWith(*l, kTraderBatchGridId, 1, QString::number(ids[2]))};
  ASSERT_EQ(rows[0], 1);
  ASSERT_EQ(rows[1], 2);
  Term().Shot("batch-1-opened");

  // Tab until the grid holds the keys.
  bool inGrid = false;
  for (int i = 0; i < 8 && !inGrid; ++i) {
    const QString before = Term().Layout()->focus;
    X().Key("Tab");
    l = Term().WaitFor([&](const UiLayout& now) { return now.focus != before; }, 10s);
    ASSERT_TRUE(l) << "Tab did not move the keys";
    inGrid = KeysOn(*l, kTraderBatchGridId);
  }
  ASSERT_TRUE(inGrid) << "Tab does not reach the grid";
  l = Term().WaitFor([&](const UiLayout& now) { return KeyCell(now, kTraderBatchGridId).has_value(); }, 10s);
  ASSERT_TRUE(l) << "the grid holds the keys with no cell taking them";
  std::optional<FoundSpot> cell = KeyCell(*l, kTraderBatchGridId);
  EXPECT_EQ(KeyCellOf(*cell), std::make_pair(1, 2)) << "the keys are not on the first row's lots";
  Term().Shot("batch-2-grid-keys");
  X().Key("Down");
  l = Term().WaitFor([&](const UiLayout& now) {
    const std::optional<FoundSpot> c = KeyCell(now, kTraderBatchGridId);
    return c && KeyCellOf(*c) == std::make_pair(2, 2);
  }, 10s);
  ASSERT_TRUE(l) << "Down did not move the keys to the second row's lots";
  // The mark, on the screen: the second row's lots cell with the keys, and once they left the grid
  // (its selection stays): the dotted line one pixel inside the cell.
  cell = KeyCell(*l, kTraderBatchGridId);
  const QJsonObject r = cell->spot["rect"].toObject();
  std::optional<QPoint> origin = X().Origin(cell->window->Xid());
  ASSERT_TRUE(origin);
  const QRect cellArea(*origin + cell->window->Rect().topLeft() + QPoint(r["x"].toInt(), r["y"].toInt()),
                       QSize(r["w"].toInt(), r["h"].toInt()));
  const QImage held = Settled(cellArea);

  // Space leaves the second row out (its position stays whole): the lots the batch closes read
  // 0.70 of the 1.00 ticked before.
  const QString dialog = DialogWith(*l, kTraderBatchProductId)->Hwnd();
  EXPECT_EQ(l->Control(dialog, kTraderBatchLotsId)->Text().toStdString(), "1.00");
  X().Key("space");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* lots = now.Control(dialog, kTraderBatchLotsId);
    return lots && lots->Text() == "0.70";
  }, 10s)) << "Space did not leave the row out (the batch closes " << Term().Layout()->Control(dialog, kTraderBatchLotsId)->Text().toStdString() << " lots)";
  Term().Shot("batch-3-row-left-out");
  // Tab leaves the grid; Shift+Tab comes back to the cell that had the keys.
  l = KeyTo("Tab", false, kTraderBatchBandId, "Tab did not leave the grid for the band box");
  ASSERT_TRUE(l);
  std::string what;
  EXPECT_TRUE(MarkBetween(held, Settled(cellArea), QRect(1, 1, cellArea.width() - 1, cellArea.height() - 1), &what))
      << "the cell's keyboard mark: " << what;
  l = KeyTo("Tab", true, kTraderBatchGridId, "Shift+Tab did not come back into the grid");
  ASSERT_TRUE(l);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const std::optional<FoundSpot> c = KeyCell(now, kTraderBatchGridId);
    return c && KeyCellOf(*c) == std::make_pair(2, 2);
  }, 10s)) << "back in the grid the keys are not on the cell they left";
  EXPECT_DOUBLE_EQ(BrokerLots(ids[0]), 0.50) << "a key closed lots";
  l = KeyTo("Tab", false, kTraderBatchBandId, "Tab did not leave the grid for the band box");
  ASSERT_TRUE(l);
  l = KeyTo("Tab", false, kTraderBatchConfirmId, "Tab did not reach 確定");
  ASSERT_TRUE(l);
  Term().Shot("batch-4-keys-on-confirm");
  X().Key("space");
  // The result page lists two closes, and the broker's book has them.
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = now.ByHwnd(dialog);
    return d && d->Spot("batch-line:1") && !d->Spot("batch-line:2") && BrokerLots(ids[0]) == 0 && BrokerLots(ids[2]) == 0;
  }, 30s)) << "the broker holds " << BrokerLots(ids[0]) << " and " << BrokerLots(ids[2]) << " lots of the ticked rows";
  EXPECT_DOUBLE_EQ(BrokerLots(ids[1]), 0.30) << "the row left out was closed";
  Term().Shot("batch-5-closed");
}

// A gold buy's stops dialog from its row's menu: the keys are on the stop-loss tick (its mark on
// the screen); Space ticks it and fills the nearest level; Tab takes the keys into its box with
// the level selected; a level typed there. The take-profit ticked with the pointer; Tab goes to
// its box, a level typed. Return: the broker books both levels as typed.
TEST_P(KeyboardTraderXreal, TheStopsDialogSetsBothLevelsByTabSpaceDigitsAndReturn) {
  const DWORD id = DWORD(SeedGoldPosition(0.10));
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    return RowWith(now, kTraderPositionsGridId, -1, QString::number(id)) >= 1;
  }, 30s);
  ASSERT_TRUE(l) << "the positions list shows no row of " << id;
  const int row = RowWith(*l, kTraderPositionsGridId, -1, QString::number(id));
  std::optional<FoundSpot> rowCell = FindSpot(*l, [&](const UiWindow& w, const QJsonObject& s) {
    return w.Id() == kTraderPositionsGridId && w.Visible() && s["name"].toString() == QString("cell:%1,0").arg(row);
  });
  ASSERT_TRUE(rowCell);
  std::optional<QPoint> at = SpotPoint(*rowCell);
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  Term().Layout();
  X().Click(*at, 3);
  ASSERT_TRUE(ChooseFromPopup([](const QString& t) { return t == QStringLiteral("止損止盈"); }))
      << "the position's menu shows no 止損止盈";
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = DialogWith(now, kTraderStopLossBoxId);
    return d && OnScreen(d->Xid()) && KeysOn(now, kTraderStopLossBoxId);
  }, 20s);
  ASSERT_TRUE(l) << "the stops dialog did not open with the keys on its stop-loss tick";
  const QString dialog = DialogWith(*l, kTraderStopLossBoxId)->Hwnd();
  const UiWindow* tick = l->Control(dialog, kTraderStopLossBoxId);
  std::optional<QPoint> tickOrigin = X().Origin(tick->Xid());
  ASSERT_TRUE(tickOrigin);
  const QRect tickArea(*tickOrigin + tick->Rect().topLeft(), tick->Rect().size());
  Term().Shot("stops-1-opened");

  // Space ticks it: its box opens with the nearest level.
  X().Key("space");
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = now.Control(dialog, kTraderStopLossEditId);
    return box && box->Enabled() && box->Text().contains('.');
  }, 10s);
  ASSERT_TRUE(l) << "Space on the stop-loss tick opened no level";
  const double nearest = l->Control(dialog, kTraderStopLossEditId)->Text().toDouble();
  ASSERT_GT(nearest, 100);
  const QImage held = Settled(tickArea);
  l = KeyTo("Tab", false, kTraderStopLossEditId, "Tab from the tick did not reach its box");
  ASSERT_TRUE(l);
  // Away from the tick now: its mark (round the whole tick) is gone.
  std::string what;
  EXPECT_TRUE(MarkBetween(held, Settled(tickArea), QRect(QPoint(0, 0), tickArea.size()), &what))
      << "the tick's keyboard mark: " << what;
  // A level a dollar and a half farther from the price than the nearest, typed over the selected one.
  const QString stopLoss = QString::number(std::floor(nearest) - 1.5, 'f', 2);
  X().Type(stopLoss.toStdString());
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = now.Control(dialog, kTraderStopLossEditId);
    return box && box->Text() == stopLoss;
  }, 10s)) << "the box does not read " << stopLoss.toStdString() << " (the typed level did not replace the selected one)";

  // The take-profit ticked with the pointer; the next Tab reaches its box.
  l = Term().Layout();
  ASSERT_TRUE(l);
  at = Term().Centre(*l->Control(dialog, kTraderTakeProfitBoxId));
  ASSERT_TRUE(at);
  HumanClick(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = now.Control(dialog, kTraderTakeProfitEditId);
    return box && box->Enabled() && box->Text().contains('.') && KeysOn(now, kTraderTakeProfitBoxId);
  }, 10s);
  ASSERT_TRUE(l) << "a click on the take-profit tick opened no level";
  const double nearestProfit = l->Control(dialog, kTraderTakeProfitEditId)->Text().toDouble();
  l = KeyTo("Tab", false, kTraderTakeProfitEditId, "Tab after the click on the tick did not reach its box");
  ASSERT_TRUE(l);
  const QString takeProfit = QString::number(std::ceil(nearestProfit) + 2.5, 'f', 2);
  X().Type(takeProfit.toStdString());
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = now.Control(dialog, kTraderTakeProfitEditId);
    return box && box->Text() == takeProfit;
  }, 10s)) << "the take-profit box does not read " << takeProfit.toStdString();
  Term().Shot("stops-2-typed");

  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) {
    const std::optional<_st_Data2_Pos> p = BrokerPosition(id);
    return p && p->StopLoss > 0 && p->TakeProfit > 0;
  }, 30s)) << "the broker set no stops on " << id;
  const _st_Data2_Pos p = *BrokerPosition(id);
  EXPECT_NEAR(p.StopLoss, stopLoss.toDouble(), 0.001);
  EXPECT_NEAR(p.TakeProfit, takeProfit.toDouble(), 0.001);
  Term().Shot("stops-3-set");
}

// F4 opens the order form with the keys in its price box. Shift+Tab back to the tabs (marked),
// Right: the pending tab; Tab, Tab to the pending kind, Right: sell limit; Tab to the price box,
// a price a hundredth above the form's own typed over it; Return. The broker holds a sell limit
// at that price.
TEST_P(KeyboardTraderXreal, ASellLimitIsPlacedFromF4ByTheKeysAlone) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  std::optional<UiLayout> l = OpenFormByF4();
  ASSERT_TRUE(l);
  const QString form = DialogWith(*l, kTraderFormConfirmId)->Hwnd();
  // Key by key (the form puts the keys in its price box once more as it appears).
  l = TabUntil(true, kTraderFormTabsId, 6);
  ASSERT_TRUE(l) << "Shift+Tab from the price box does not reach the tabs";
  Term().Shot("limit-1-tabs");
  X().Key("Right");
  // The pending page: its kinds shown.
  l = Term().WaitFor([&](const UiLayout& now) { return now.Control(form, kTraderFormSellLimitId) != nullptr; }, 10s);
  ASSERT_TRUE(l) << "Right on the tabs did not show the pending page";
  X().Key("Tab");
  X().Key("Tab");
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* f = now.ByHwnd(now.focus);
    return f && f->Parent() == form && f->Class() != "ComboBox" && f->Id() >= 2203 && f->Id() <= 2206 && TakesKeys(now, now.focus);
  }, 10s);
  ASSERT_TRUE(l) << "Tab, Tab from the tabs does not reach the pending kind";
  X().Key("Right");
  l = Term().WaitFor([&](const UiLayout& now) { return KeysOn(now, kTraderFormSellLimitId); }, 10s);
  ASSERT_TRUE(l) << "Right did not choose the sell limit (the keys are elsewhere)";
  l = KeyTo("Tab", false, kTraderFormPriceId, "Tab from the kind did not reach the price box");
  ASSERT_TRUE(l);
  const QString shown = l->Control(form, kTraderFormPriceId)->Text();
  const int decimals = shown.contains('.') ? int(shown.size() - shown.indexOf('.') - 1) : 0;
  ASSERT_GT(shown.toDouble(), 0) << "the price box reads " << shown.toStdString();
  const QString price = QString::number(shown.toDouble() * 1.01, 'f', decimals);
  X().Type(price.toStdString());
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = now.Control(form, kTraderFormPriceId);
    return box && box->Text() == price;
  }, 10s)) << "the price box does not read " << price.toStdString();
  Term().Shot("limit-2-typed");
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return !BrokerOrders().empty(); }, 30s)) << "the broker holds no order";
  const std::vector<VRM2_DATA_ORDER> orders = BrokerOrders();
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].direction, 2) << "not a sell";
  EXPECT_EQ(orders[0].type, 2) << "not a limit";
  EXPECT_NEAR(orders[0].price, price.toDouble(), std::pow(10.0, -decimals) / 2);
  Term().Shot("limit-3-placed");
}

// F4's form by the keys: Tab to "+", Space shows the stops section; Tab to the stop-loss tick,
// Space ticks it (its level filled); Shift+Tab back to "+", Space puts the section away; Shift+Tab
// to the price box, Return: the broker opens the buy without a stop. The result page's continue
// clicked, "+" again: the tick is there and the level reads as before.
TEST_P(KeyboardTraderXreal, AStopTickedAndPutAwayIsNotSentAndComesBackWithTheSection) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  std::optional<UiLayout> l = OpenFormByF4();
  ASSERT_TRUE(l);
  const QString form = DialogWith(*l, kTraderFormConfirmId)->Hwnd();
  ASSERT_TRUE(TabUntil(false, kTraderFormExpandId, 12)) << "Tab does not reach the stops section's +";
  X().Key("space");
  l = Term().WaitFor([&](const UiLayout& now) { return now.Control(form, kTraderFormStopLossBoxId) != nullptr; }, 10s);
  ASSERT_TRUE(l) << "Space on + did not show the stops section";
  l = KeyTo("Tab", false, kTraderFormStopLossBoxId, "Tab from + did not reach the stop-loss tick");
  ASSERT_TRUE(l);
  X().Key("space");
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = now.Control(form, kTraderStopLossEditId);
    return box && box->Enabled() && box->Text().contains('.');
  }, 10s);
  ASSERT_TRUE(l) << "Space on the stop-loss tick filled no level";
  const QString level = l->Control(form, kTraderStopLossEditId)->Text();
  Term().Shot("hidden-1-ticked");
  l = KeyTo("Tab", true, kTraderFormExpandId, "Shift+Tab did not come back to +");
  ASSERT_TRUE(l);
  X().Key("space");
  l = Term().WaitFor([&](const UiLayout& now) { return now.Control(form, kTraderFormStopLossBoxId) == nullptr; }, 10s);
  ASSERT_TRUE(l) << "Space on + did not put the section away";
  Term().Shot("hidden-2-put-away");
  // Return on "+" would press it again: the trader confirms from the price box before it.
  ASSERT_TRUE(TabUntil(true, kTraderFormPriceId, 12)) << "Shift+Tab from + does not reach the price box";
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return !BrokerPositions().empty(); }, 30s)) << "no position opened";
  const std::vector<_st_Data2_Pos> positions = BrokerPositions();
  ASSERT_EQ(positions.size(), 1u);
  EXPECT_EQ(positions[0].StopLoss, 0) << "the stop put away was sent";
  EXPECT_EQ(positions[0].TakeProfit, 0);

  // The result page's continue, then "+": the tick and its level as they were.
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* b = now.Control(form, kTraderFormConfirmId);
    return b && b->Enabled() && now.Control(form, 1338) == nullptr;
  }, 30s);
  ASSERT_TRUE(l) << "no result page";
  std::optional<QPoint> at = Term().Centre(*l->Control(form, kTraderFormConfirmId));
  ASSERT_TRUE(at);
  // One click (the order went out by Return: no earlier click for this one to pair with).
  HumanClick(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return now.Control(form, kTraderFormExpandId) != nullptr; }, 20s))
      << "one click on continue did not bring the form back";
  l = Term().Layout();
  ASSERT_TRUE(l);
  at = Term().Centre(*l->Control(form, kTraderFormExpandId));
  ASSERT_TRUE(at);
  HumanClick(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = now.Control(form, kTraderStopLossEditId);
    return box && now.Control(form, kTraderFormStopLossBoxId);
  }, 10s);
  ASSERT_TRUE(l) << "+ did not show the section again";
  const UiWindow* box = l->Control(form, kTraderStopLossEditId);
  EXPECT_TRUE(box->Enabled()) << "the stop-loss is no longer ticked";
  EXPECT_EQ(box->Text().toStdString(), level.toStdString());
  Term().Shot("hidden-3-shown-again");
}

INSTANTIATE_TEST_SUITE_P(, KeyboardTraderXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderAWindowManager" : "WithoutAWindowManager"; });

}  // namespace
}  // namespace xreal
