// A trader who works by the keyboard, on a real X display with and without a window manager, keys
// through the X server at a person's pace, every result read from the broker's book: the batch
// close's grid takes Tab in, its cell takes the keys (marked on the screen), Down moves it, Space
// leaves a row out, Tab leaves, and the confirm closes the ticked rows only; the stops dialog opens
// with the keys on its stop-loss tick and sets both levels by Tab, Space, digits and Return (a tick
// by the pointer gives its box the keys); a sell limit is placed from F4 by the keys alone;
// a stop ticked in the order form's stops section and the section put away again is not sent, and
// the section shown again has the tick and the level back. Beyond the trade windows, by the keys
// alone after the login: a position's row menu opened by Shift+F10 at its row on the positions list
// F12 gave the keys to, and a stop set from it; the formula manager's buttons reached by Tab and
// each used once by Space and Return; Alt+S opening the system menu, its hot-key entry chosen by
// its letter, and a hot key changed in the list by keys that works at once; the floating order
// panel walked round by Tab and a position closed from its list by the keys, in 繁體 and English.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <thread>

#include "XrealKit.h"
#include "demoserver/Broker.h"
#include "platform/win/DesktopPrograms.h"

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
constexpr int kTraderManagerTreeId = 1001;    // the formula manager's tree
constexpr int kTraderManagerCommonId = 4;     // its 設為常用 (取消常用 for a common formula)
constexpr int kTraderManagerExitId = 2;       // its 退出
constexpr int kTraderHotKeyGridId = 33464;    // the hot-key list
constexpr int kTraderHotKeyOkId = 1135;       // its OK
constexpr unsigned kTraderCommand = 0x111;    // WM_COMMAND in the program's journal
constexpr int kTraderPanelTabsId = 6004;         // the order panel's page tabs (持倉, 掛單, ...)
constexpr int kTraderPanelBatchId = 5002;        // its 批量平倉
constexpr int kTraderPanelCloseModeId = 5005;    // its 平倉確認
constexpr int kTraderPanelSummaryBarId = 6001;   // its 持倉匯總 bar
constexpr int kTraderWizardEditId = 15001;       // the keyboard wizard's edit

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
    EXPECT_TRUE(l) << why << " (the keys are on " << FocusName() << ")";
    return l;
  }
  void WalkAndCloseInTheFloatingPanel(int language, const QString& close);
  // The control that holds the program's keys, for a failure's words.
  std::string FocusName() {
    const std::optional<UiLayout> now = Term().Layout();
    const UiWindow* f = now ? now->ByHwnd(now->focus) : nullptr;
    if (!f) return "no control";
    return f->Class().toStdString() + " " + std::to_string(f->Id()) + (TakesKeys(*now, now->focus) ? "" : ", X gives its window no keys");
  }
  // The level box `id` of `window` once it is enabled and shows a level: its text; nullopt when it
  // does not come to that.
  std::optional<QString> LevelShown(const QString& window, int id) {
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* box = now.Control(window, id);
      return box && box->Enabled() && box->Text().contains('.');
    }, 10s);
    if (!l) return std::nullopt;
    return l->Control(window, id)->Text();
  }
  // Types `text` into box `id` of `window`, which holds the keys; whether the box then reads it.
  bool TypedInto(const QString& window, int id, const QString& text) {
    X().Type(text.toStdString());
    return Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* box = now.Control(window, id);
      return box && box->Text() == text;
    }, 10s).has_value();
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
  // Waits until the keys typed next reach a window of the main frame.
  ::testing::AssertionResult FrameTakesKeys(const char* after) {
    if (Term().WaitFor([&](const UiLayout& now) {
          const UiWindow* top = TopLevelOf(now, now.focus);
          return top && top->Hwnd() == frameHwnd_ && TakesKeys(now, now.focus);
        }, 30s))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "after " << after << " the keys do not reach the main frame";
  }
  // The open menu's item whose text (its mnemonic mark aside) holds `text`, with the menu.
  struct MenuItemSeen {
    QJsonObject menu, item;
  };
  static std::optional<MenuItemSeen> MenuItem(const UiLayout& l, const QString& text) {
    for (const QJsonValue& p : l.popups)
      for (const QJsonValue& v : p.toObject()["items"].toArray())
        if (v.toObject()["text"].toString().remove('&').contains(text)) return MenuItemSeen{p.toObject(), v.toObject()};
    return std::nullopt;
  }
  // The screen rectangle of a spot.
  std::optional<QRect> ScreenRect(const FoundSpot& f) {
    std::optional<QPoint> origin = X().Origin(f.window->Xid());
    if (!origin) return std::nullopt;
    const QJsonObject r = f.spot["rect"].toObject();
    return QRect(*origin + f.window->Rect().topLeft() + QPoint(r["x"].toInt(), r["y"].toInt()), QSize(r["w"].toInt(), r["h"].toInt()));
  }
  // The answer once the stops dialog shows with the keys on its stop-loss tick; nullopt when not.
  std::optional<UiLayout> StopsDialogWithTheKeys() {
    return Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* d = DialogWith(now, kTraderStopLossBoxId);
      return d && OnScreen(d->Xid()) && KeysOn(now, kTraderStopLossBoxId);
    }, 20s);
  }
  // Whether window `hwnd` is gone from the screen (within a while).
  bool Gone(const QString& hwnd) {
    return Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* d = now.ByHwnd(hwnd);
      return !d || !d->Visible();
    }, 10s).has_value();
  }
  // A while for what should not come (a second action of one key): no condition announces it.
  static void WatchAMoment() { std::this_thread::sleep_for(testwait::Budget(700ms)); }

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
  const QImage held = SettledScreen(cellArea);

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
  EXPECT_TRUE(MarkBetween(held, SettledScreen(cellArea), QRect(1, 1, cellArea.width() - 1, cellArea.height() - 1), &what))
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

// A gold buy's stops dialog from its row's menu: the keys are on the stop-loss tick; Space ticks
// it and fills the nearest level; Tab and Shift+Tab: the tick's mark on the screen once the keys
// moved; Tab takes the keys into its box with the level selected; a level typed there. The
// take-profit ticked with the pointer: its box has the keys with its level selected, a level
// typed. Return: the broker books both levels as typed.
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
  l = StopsDialogWithTheKeys();
  ASSERT_TRUE(l) << "the stops dialog did not open with the keys on its stop-loss tick";
  const QString dialog = DialogWith(*l, kTraderStopLossBoxId)->Hwnd();
  const UiWindow* tick = l->Control(dialog, kTraderStopLossBoxId);
  std::optional<QPoint> tickOrigin = X().Origin(tick->Xid());
  ASSERT_TRUE(tickOrigin);
  const QRect tickArea(*tickOrigin + tick->Rect().topLeft(), tick->Rect().size());
  Term().Shot("stops-1-opened");

  // Space ticks it: its box opens with the nearest level.
  X().Key("space");
  const std::optional<QString> opened = LevelShown(dialog, kTraderStopLossEditId);
  ASSERT_TRUE(opened) << "Space on the stop-loss tick opened no level";
  const double nearest = opened->toDouble();
  ASSERT_GT(nearest, 100);
  // The dialog came by the pointer (the row's menu): the mark shows once keys move the keyboard.
  // Tab to the box and Shift+Tab back: the tick is marked; Tab again takes the keys into the box.
  l = KeyTo("Tab", false, kTraderStopLossEditId, "Tab from the tick did not reach its box");
  ASSERT_TRUE(l);
  l = KeyTo("Tab", true, kTraderStopLossBoxId, "Shift+Tab from the box did not come back to the tick");
  ASSERT_TRUE(l);
  const QImage held = SettledScreen(tickArea);
  l = KeyTo("Tab", false, kTraderStopLossEditId, "Tab from the tick did not reach its box");
  ASSERT_TRUE(l);
  // Away from the tick now: its mark (round the whole tick) is gone.
  std::string what;
  EXPECT_TRUE(MarkBetween(held, SettledScreen(tickArea), QRect(QPoint(0, 0), tickArea.size()), &what))
      << "the tick's keyboard mark: " << what;
  // A level a dollar and a half farther from the price than the nearest, typed over the selected one.
  const QString stopLoss = QString::number(std::floor(nearest) - 1.5, 'f', 2);
  ASSERT_TRUE(TypedInto(dialog, kTraderStopLossEditId, stopLoss))
      << "the box does not read " << stopLoss.toStdString() << " (the typed level did not replace the selected one)";

  // The take-profit ticked with the pointer: its box takes the keys with the level it filled in.
  l = Term().Layout();
  ASSERT_TRUE(l);
  at = Term().Centre(*l->Control(dialog, kTraderTakeProfitBoxId));
  ASSERT_TRUE(at);
  HumanClick(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = now.Control(dialog, kTraderTakeProfitEditId);
    return box && box->Enabled() && box->Text().contains('.') && KeysOn(now, kTraderTakeProfitEditId);
  }, 10s);
  ASSERT_TRUE(l) << "a click on the take-profit tick opened no level with the keys";
  const double nearestProfit = l->Control(dialog, kTraderTakeProfitEditId)->Text().toDouble();
  const QString takeProfit = QString::number(std::ceil(nearestProfit) + 2.5, 'f', 2);
  ASSERT_TRUE(TypedInto(dialog, kTraderTakeProfitEditId, takeProfit))
      << "the take-profit box does not read " << takeProfit.toStdString();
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
  ASSERT_TRUE(TypedInto(form, kTraderFormPriceId, price)) << "the price box does not read " << price.toStdString();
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
  const std::optional<QString> filled = LevelShown(form, kTraderStopLossEditId);
  ASSERT_TRUE(filled) << "Space on the stop-loss tick filled no level";
  const QString level = *filled;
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

// A gold buy: F12 gives the keys to the order panel's positions list, on its row (marked);
// Shift+F10 opens the row's menu at the row, Up takes the keys to its last entry 止損止盈 and Return
// opens the stops dialog with the keys on its stop-loss tick; Space ticks it, Tab goes to its box,
// a level is typed and Return sets it: the broker books it.
TEST_P(KeyboardTraderXreal, AShiftF10RowMenuSetsAPositionsStopByTheKeys) {
  const DWORD id = DWORD(SeedGoldPosition(0.10));
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(FrameTakesKeys("the login"));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    return RowWith(now, kTraderPositionsGridId, -1, QString::number(id)) >= 1;
  }, 30s)) << "the positions list shows no row of " << id;
  X().Key("F12");
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    return KeysOn(now, kTraderPositionsGridId) && KeyCell(now, kTraderPositionsGridId).has_value();
  }, 30s);
  ASSERT_TRUE(l) << "F12 did not give the positions list the keys on a row (the keys are on " << FocusName() << ")";
  std::optional<FoundSpot> cell = KeyCell(*l, kTraderPositionsGridId);
  ASSERT_EQ(KeyCellOf(*cell).first, RowWith(*l, kTraderPositionsGridId, -1, QString::number(id)));
  const std::optional<QRect> row = ScreenRect(*cell);
  ASSERT_TRUE(row);
  Term().Shot("row-menu-1-keys-on-the-row");

  X().Key("F10", true);
  l = Term().WaitFor([&](const UiLayout& now) { return MenuItem(now, QStringLiteral("止損止盈")).has_value(); }, 20s);
  ASSERT_TRUE(l) << "Shift+F10 opened no menu with 止損止盈";
  const MenuItemSeen stops = *MenuItem(*l, QStringLiteral("止損止盈"));
  std::optional<QRect> menu = X().Geometry(stops.menu["xid"].toString().toULong());
  ASSERT_TRUE(menu);
  // At the row's lower left (moved up where the screen ends below it), not at the pointer.
  EXPECT_LE(std::abs(menu->left() - row->left()), 2) << "the menu is not at the row";
  EXPECT_TRUE(menu->top() <= row->bottom() + 3 && menu->bottom() >= row->bottom() - 3)
      << "the menu is not at the row (menu " << menu->top() << "-" << menu->bottom() << ", row ends " << row->bottom() << ")";
  Term().Shot("row-menu-2-menu-at-the-row");
  X().Key("Up");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const std::optional<MenuItemSeen> item = MenuItem(now, QStringLiteral("止損止盈"));
    return item && item->item["active"].toBool();
  }, 10s)) << "Up did not take the keys to 止損止盈";
  X().Key("Return");
  l = StopsDialogWithTheKeys();
  ASSERT_TRUE(l) << "the menu's 止損止盈 did not open the stops dialog with the keys on its stop-loss tick";
  const QString dialog = DialogWith(*l, kTraderStopLossBoxId)->Hwnd();
  X().Key("space");
  const std::optional<QString> nearest = LevelShown(dialog, kTraderStopLossEditId);
  ASSERT_TRUE(nearest) << "Space on the stop-loss tick opened no level";
  ASSERT_TRUE(KeyTo("Tab", false, kTraderStopLossEditId, "Tab from the tick did not reach its box"));
  const QString stopLoss = QString::number(std::floor(nearest->toDouble()) - 2.5, 'f', 2);
  ASSERT_TRUE(TypedInto(dialog, kTraderStopLossEditId, stopLoss)) << "the box does not read " << stopLoss.toStdString();
  Term().Shot("row-menu-3-level-typed");
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) {
    const std::optional<_st_Data2_Pos> p = BrokerPosition(id);
    return p && p->StopLoss > 0;
  }, 30s)) << "the broker set no stop on " << id;
  EXPECT_NEAR(BrokerPosition(id)->StopLoss, stopLoss.toDouble(), 0.001);
  EXPECT_EQ(BrokerPosition(id)->TakeProfit, 0);
  Term().Shot("row-menu-4-set");
}

// Ctrl+F opens the formula manager with the keys in its tree; Right and Down take a formula; Tab
// reaches 設為常用 (marked); Space flips the formula's common mark once, Return flips it back once;
// Tab reaches 退出 and Return closes the manager, the keys back in the main frame.
TEST_P(KeyboardTraderXreal, TheFormulaManagersButtonsAreReachedByTabAndActOnce) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(FrameTakesKeys("the login"));
  X().Chord("Control_L", "f");
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = DialogWith(now, kTraderManagerCommonId);
    return d && OnScreen(d->Xid()) && now.Control(d->Hwnd(), kTraderManagerTreeId) && KeysOn(now, kTraderManagerTreeId);
  }, 30s);
  ASSERT_TRUE(l) << "Ctrl+F opened no formula manager with the keys in its tree";
  const QString manager = DialogWith(*l, kTraderManagerTreeId)->Hwnd();
  // The first category opened, its first formula chosen: the common button can be had.
  X().Key("Right");
  X().Key("Down");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* common = now.Control(manager, kTraderManagerCommonId);
    return common && common->Enabled();
  }, 10s)) << "Right and Down in the tree chose no formula";
  l = TabUntil(false, kTraderManagerCommonId, 10);
  ASSERT_TRUE(l) << "Tab does not reach 設為常用";
  const QString before = l->Control(manager, kTraderManagerCommonId)->Text();
  Term().Shot("manager-1-keys-on-common");
  const auto commonReads = [&](const QString& text) {
    return Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* common = now.Control(manager, kTraderManagerCommonId);
      return common && common->Text() == text;
    }, 10s).has_value();
  };
  X().Key("space");
  std::optional<UiLayout> flipped = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* common = now.Control(manager, kTraderManagerCommonId);
    return common && common->Text() != before;
  }, 10s);
  ASSERT_TRUE(flipped) << "Space on the button did nothing";
  const QString after = flipped->Control(manager, kTraderManagerCommonId)->Text();
  WatchAMoment();
  EXPECT_TRUE(commonReads(after)) << "Space acted more than once";
  Term().Shot("manager-2-space");
  X().Key("Return");
  ASSERT_TRUE(commonReads(before)) << "Return on the button did not flip the mark back";
  WatchAMoment();
  EXPECT_TRUE(commonReads(before)) << "Return acted more than once";
  l = TabUntil(false, kTraderManagerExitId, 8);
  ASSERT_TRUE(l) << "Tab does not reach 退出";
  Term().Shot("manager-3-keys-on-exit");
  X().Key("Return");
  ASSERT_TRUE(Gone(manager)) << "Return on 退出 left the manager open";
  EXPECT_TRUE(FrameTakesKeys("the manager's 退出"));
}

// Alt+S opens the system menu (系統(S)) at the menu bar; its letter H chooses 熱鍵定義: the hot-key
// list opens with the keys on its first row's key. Down to the settings' row (CTRL+O), Return opens
// the cell's editor, Ctrl+K pressed there and Return take it; Tab to OK, Return. Ctrl+K then opens
// the settings.
TEST_P(KeyboardTraderXreal, AltSOpensTheSystemMenuAndAHotKeyIsChangedByTheKeys) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(FrameTakesKeys("the login"));
  const QImage before = X().Screen();
  X().Chord("Alt_L", "s");
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    return MenuItem(now, QStringLiteral("系統設置")).has_value() && MenuItem(now, QStringLiteral("熱鍵定義")).has_value();
  }, 20s);
  ASSERT_TRUE(l) << "Alt+S opened no system menu";
  // Under its entry of the menu bar.
  const std::optional<QRect> menu = X().Geometry(MenuItem(*l, QStringLiteral("熱鍵定義"))->menu["xid"].toString().toULong());
  const std::optional<FoundSpot> entry = FindSpot(*l, [](const UiWindow&, const QJsonObject& s) {
    return s["name"].toString().startsWith("menubar:") && s["text"].toString().startsWith(QStringLiteral("系統"));
  });
  ASSERT_TRUE(menu && entry);
  const std::optional<QRect> entryArea = ScreenRect(*entry);
  ASSERT_TRUE(entryArea);
  EXPECT_LE(std::abs(menu->left() - entryArea->left()), 2);
  EXPECT_LE(std::abs(menu->top() - (entryArea->bottom() + 1)), 2);
  EXPECT_TRUE(WaitDrawn(*menu, before, 0.3)) << "the menu is not drawn";
  Term().Shot("hotkey-1-system-menu");
  X().Key("h");
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = DialogWith(now, kTraderHotKeyOkId);
    const std::optional<FoundSpot> c = KeyCell(now, kTraderHotKeyGridId);
    return d && OnScreen(d->Xid()) && KeysOn(now, kTraderHotKeyGridId) && c && KeyCellOf(*c) == std::make_pair(1, 1);
  }, 20s);
  ASSERT_TRUE(l) << "H in the menu opened no hot-key list with the keys on its first row's key";
  const QString dialog = DialogWith(*l, kTraderHotKeyOkId)->Hwnd();
  const QString grid = l->Control(dialog, kTraderHotKeyGridId)->Hwnd();
  const int row = RowWith(*l, kTraderHotKeyGridId, 1, QStringLiteral("CTRL+O"));
  ASSERT_GE(row, 1) << "no row holds CTRL+O";
  for (int r = 2; r <= row; ++r) {
    X().Key("Down");
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      const std::optional<FoundSpot> c = KeyCell(now, kTraderHotKeyGridId);
      return c && KeyCellOf(*c) == std::make_pair(r, 1);
    }, 10s)) << "Down did not move the keys to row " << r;
  }
  Term().Shot("hotkey-2-keys-on-the-row");
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* f = now.ByHwnd(now.focus);
    return f && f->Parent() == grid && f->Class() == "Edit" && TakesKeys(now, now.focus);
  }, 10s)) << "Return on the key cell opened no editor";
  X().Chord("Control_L", "k");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* f = now.ByHwnd(now.focus);
    return f && f->Parent() == grid && f->Text() == "CTRL+K";
  }, 10s)) << "Ctrl+K did not show in the editor";
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    return KeysOn(now, kTraderHotKeyGridId) && RowWith(now, kTraderHotKeyGridId, 1, QStringLiteral("CTRL+K")) == row;
  }, 10s)) << "the row does not read CTRL+K with the keys back on the list";
  ASSERT_TRUE(KeyTo("Tab", false, kTraderHotKeyOkId, "Tab did not go from the list to OK"));
  Term().Shot("hotkey-3-keys-on-ok");
  X().Key("Return");
  ASSERT_TRUE(Gone(dialog)) << "Return on OK left the list open";
  ASSERT_TRUE(FrameTakesKeys("the hot-key list's OK"));
  l = Term().Layout();
  ASSERT_TRUE(l);
  const qint64 seq = l->posted.isEmpty() ? 0 : l->posted.last().toObject()["seq"].toInteger();
  X().Chord("Control_L", "k");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    for (const QJsonValue& v : now.posted) {
      const QJsonObject o = v.toObject();
      if (o["seq"].toInteger() > seq && o["hwnd"].toString() == frameHwnd_ && o["message"].toInteger() == kTraderCommand &&
          o["wParam"].toInteger() == 32933)
        return true;
    }
    return false;
  }, 20s)) << "Ctrl+K did not give the settings command";
  Term().Shot("hotkey-4-settings-by-ctrl-k");
}

// A gold buy; F12 floats the order panel with the keys on its positions list; Tab goes through
// every control of the panel (its page tabs, its buttons, the summary bar) and comes back to the
// list, Shift+Tab back the other way; Shift+F10 on the row, Down to the menu's close, Return, Tab
// to the close dialog's 確定 and Return: the broker's book no longer holds the position; Escape
// puts the close's result away with the keys back on the floating list; F12 again docks the
// panel with the keys on a window of the main frame that takes them, where a digit opens the
// keyboard wizard. `close` is the menu's word for the close in `language`.
void KeyboardTraderXreal::WalkAndCloseInTheFloatingPanel(int language, const QString& close) {
  const DWORD id = DWORD(SeedGoldPosition(0.10));
  Term().SetStartLanguage(language);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(FrameTakesKeys("the login"));
  X().Key("F12");
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* panel = OrderPanelWindow(now);
    const UiWindow* top = panel ? TopLevelOf(now, panel->Hwnd()) : nullptr;
    return top && top->Hwnd() != frameHwnd_ && OnScreen(top->Xid()) && KeysOn(now, kTraderPositionsGridId);
  }, 30s);
  ASSERT_TRUE(l) << "F12 did not float the panel with the keys on its positions list (they are on " << FocusName() << ")";
  const QString floating = TopLevelOf(*l, OrderPanelWindow(*l)->Hwnd())->Hwnd();
  Term().Shot("panel-1-floating");
  std::vector<int> walk{kTraderPositionsGridId};
  for (int i = 0; i < 20; ++i) {
    const QString before = l->focus;
    X().Key("Tab");
    l = Term().WaitFor([&](const UiLayout& now) { return now.focus != before && TakesKeys(now, now.focus); }, 10s);
    ASSERT_TRUE(l) << "Tab left the keys on " << walk.back() << " (they are on " << FocusName() << ")";
    const UiWindow* f = l->ByHwnd(l->focus);
    ASSERT_TRUE(f && TopLevelOf(*l, f->Hwnd()) && TopLevelOf(*l, f->Hwnd())->Hwnd() == floating)
        << "Tab took the keys out of the floating panel, to " << FocusName();
    if (f->Id() == kTraderPositionsGridId) break;
    walk.push_back(f->Id());
  }
  ASSERT_TRUE(KeysOn(*l, kTraderPositionsGridId)) << "Tab did not come back to the positions list";
  for (int id : {kTraderPanelTabsId, kTraderPanelBatchId, kTraderPanelCloseModeId, kTraderPanelSummaryBarId})
    EXPECT_NE(std::find(walk.begin(), walk.end(), id), walk.end()) << "Tab never reached control " << id;
  Term().Shot("panel-2-walked-round");
  ASSERT_TRUE(KeyTo("Tab", true, walk.back(), "Shift+Tab from the list did not go to the walk's last control"));
  ASSERT_TRUE(KeyTo("Tab", false, kTraderPositionsGridId, "Tab did not go back to the list"));

  // The position closed from the floating list by the keys alone. It is the broker's only one:
  // the list's one row (its number's column may lie past the floating list's right edge).
  ASSERT_EQ(BrokerPositions().size(), 1u);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const std::optional<FoundSpot> c = KeyCell(now, kTraderPositionsGridId);
    return c && KeyCellOf(*c).first == 1;
  }, 30s)) << "the floating list has the keys on no row of the position";
  X().Key("F10", true);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return MenuItem(now, close).has_value(); }, 20s))
      << "Shift+F10 on the floating list opened no menu with its close";
  X().Key("Down");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const std::optional<MenuItemSeen> item = MenuItem(now, close);
    return item && item->item["active"].toBool() && item->item["text"].toString().remove('&') == close;
  }, 10s)) << "Down did not light the menu's close";
  Term().Shot("panel-3-close-lit");
  X().Key("Return");
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = DialogWith(now, kTraderBatchConfirmId);
    const UiWindow* top = TopLevelOf(now, now.focus);
    return d && OnScreen(d->Xid()) && TakesKeys(now, now.focus) && top && top->Hwnd() == d->Hwnd();
  }, 20s);
  ASSERT_TRUE(l) << "the menu's close opened no close dialog with the keys (they are on " << FocusName() << ")";
  const QString closeDialog = DialogWith(*l, kTraderBatchConfirmId)->Hwnd();
  ASSERT_TRUE(TabUntil(false, kTraderBatchConfirmId, 6)) << "Tab does not reach the close dialog's 確定";
  Term().Shot("panel-4-keys-on-confirm");
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return !BrokerPosition(id).has_value(); }, 30s))
      << "the broker still holds " << BrokerLots(id) << " lots of " << id;
  Term().Shot("panel-5-result");
  // The dialog's result page, put away by Escape.
  X().Key("Escape");
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = now.ByHwnd(closeDialog);
    const UiWindow* top = TopLevelOf(now, now.focus);
    return (!d || !d->Visible()) && KeysOn(now, kTraderPositionsGridId) && top && top->Hwnd() == floating;
  }, 20s)) << "Escape on the close's result did not bring the keys back to the floating list (they are on "
            << FocusName() << ")";
  Term().Shot("panel-6-closed");

  X().Key("F12");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* panel = OrderPanelWindow(now);
    const UiWindow* top = panel ? TopLevelOf(now, panel->Hwnd()) : nullptr;
    return top && top->Hwnd() == frameHwnd_;
  }, 30s)) << "F12 did not dock the panel";
  ASSERT_TRUE(FrameTakesKeys("F12 docked the panel"));
  Term().Shot("panel-7-docked");
  X().Key("5");
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* edit = now.Find([](const UiWindow& w) { return w.Id() == kTraderWizardEditId && w.Visible(); });
    return edit && edit->Text() == QStringLiteral("5");
  }, 20s)) << "a digit after F12 opened no keyboard wizard (the keys are on " << FocusName() << ")";
  Term().Shot("panel-8-wizard");
}

TEST_P(KeyboardTraderXreal, TabWalksTheFloatingOrderPanelAndF12LeavesTheKeysWhereTheyAct) {
  WalkAndCloseInTheFloatingPanel(1, QStringLiteral("平倉"));
}

TEST_P(KeyboardTraderXreal, TabWalksTheFloatingOrderPanelAndF12LeavesTheKeysWhereTheyActInEnglish) {
  WalkAndCloseInTheFloatingPanel(2, QStringLiteral("Close"));
}

// A finger resting on a key acts once: Escape held over the formula manager closes the manager and
// nothing behind it (the page the frame shows stays); Ctrl+J held starts one calculator.
TEST_P(KeyboardTraderXreal, AHeldEscapeClosesOneWindowAndAHeldHotKeyActsOnce) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  ASSERT_TRUE(FrameTakesKeys("the login"));
  std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  const auto shownTops = [&](const UiLayout& now) {
    std::set<QString> tops;
    for (const UiWindow& w : now.windows)
      if (!w.Child() && w.Visible()) tops.insert(w.Hwnd());
    return tops;
  };
  const std::set<QString> before = shownTops(*l);
  X().Chord("Control_L", "f");
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = DialogWith(now, kTraderManagerCommonId);
    return d && OnScreen(d->Xid()) && KeysOn(now, kTraderManagerTreeId);
  }, 30s);
  ASSERT_TRUE(l) << "Ctrl+F opened no formula manager with the keys";
  const QString manager = DialogWith(*l, kTraderManagerTreeId)->Hwnd();
  X().KeyDown("Escape");
  std::this_thread::sleep_for(1500ms);
  X().KeyUp("Escape");
  ASSERT_TRUE(Gone(manager)) << "a held Escape left the manager open";
  ASSERT_TRUE(FrameTakesKeys("a held Escape"));
  WatchAMoment();
  l = Term().Layout();
  ASSERT_TRUE(l);
  EXPECT_EQ(shownTops(*l), before) << "the held Escape's repeats closed or opened more windows";
  Term().Shot("held-1-escape");

  const std::size_t calculators = Term().ProgramCalls(kDesktopCalculators[0]).size();
  X().KeyDown("Control_L");
  X().KeyDown("j");
  std::this_thread::sleep_for(1500ms);
  X().KeyUp("j");
  X().KeyUp("Control_L");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) {
    return Term().ProgramCalls(kDesktopCalculators[0]).size() > calculators;
  }, 20s)) << "Ctrl+J held started no calculator";
  WatchAMoment();
  EXPECT_EQ(Term().ProgramCalls(kDesktopCalculators[0]).size(), calculators + 1) << "Ctrl+J held started more than one calculator";
}

INSTANTIATE_TEST_SUITE_P(, KeyboardTraderXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderAWindowManager" : "WithoutAWindowManager"; });

}  // namespace
}  // namespace xreal
