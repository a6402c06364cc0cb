// The batch close's lots typed on a real X display, with and without a window manager, keys and
// clicks through the X server: one click on a position's lots cell, the new lots typed once, the
// close confirmed once. What was typed replaces the position's lots, a key the cell refuses says
// why under the cell, and the broker closes what the trader typed. Driven by keys alone, Return
// edits a lots cell and never sends the batch; only the confirm button does; the close dialog
// opened next (the batch's window) takes the lots typed.
#include <gtest/gtest.h>

#include <cmath>

#include "XrealKit.h"
#include "demoserver/Broker.h"

namespace xreal {
namespace {

constexpr int kBatchLotsPositionsGridId = 1370;  // the order panel's positions list
constexpr int kBatchLotsButtonId = 5002;         // the positions page's batch close
constexpr int kBatchLotsProductId = 2101;        // the batch close's product list
constexpr int kBatchLotsGridId = 1376;           // the batch close's positions
constexpr int kBatchLotsConfirmId = 1364;        // its confirm button (確定)
constexpr int kBatchLotsColumn = 2;              // the lots column of a batch row
constexpr int kBatchLotsTicketColumn = 1;        // its ticket column
constexpr int kBatchLotsCancelId = 1365;         // the close dialogs' cancel (then close) button
constexpr int kBatchLotsCloseLotsId = 1338;      // the close dialog's lots box (手數)

class BatchLotsXreal : public XrealBareOrOpenboxTest {
 protected:
  // The lots the broker holds of position `id`; 0 once it is closed whole.
  double BrokerLots(DWORD id) {
    return Brk().Server().WithBroker([id](demo::Broker& b) {
      for (const _st_Data2_Pos& p : b.Book().PositionsOf(80001))
        if (p.PositionId == id) return p.volume;
      return 0.0;
    });
  }
  // Whether the screen shows tip window `xid` drawn: most of its pixels in the tip's background.
  bool TipDrawn(unsigned long xid) {
    const std::optional<QRect> r = X().Geometry(xid);
    if (!r || r->isEmpty()) return false;
    const QImage screen = X().Screen().copy(*r);
    long tipColoured = 0;
    for (int y = 0; y < screen.height(); ++y)
      for (int x = 0; x < screen.width(); ++x) tipColoured += (screen.pixel(x, y) & 0xFFFFFFu) == 0xFFFFE1u;
    return tipColoured * 2 > long(screen.width()) * screen.height();
  }
  // The batch grid's cell (row of position `id`, `column`), nullopt while the grid shows no such row.
  static std::optional<FoundSpot> BatchCell(const UiLayout& now, DWORD id, int column) {
    int row = -1;
    FindSpot(now, [&](const UiWindow& w, const QJsonObject& s) {
      const auto [r, c] = CellOf(s);
      if (w.Id() == kBatchLotsGridId && c == kBatchLotsTicketColumn && s["text"].toString() == QString::number(id)) row = r;
      return false;
    });
    if (row < 0) return std::nullopt;
    return FindSpot(now, [&](const UiWindow& w, const QJsonObject& s) {
      return w.Id() == kBatchLotsGridId && CellOf(s) == std::make_pair(row, column);
    });
  }
};

// One click on the lots cell of the 0.50-lot position, "0.205" typed (its last key a third decimal),
// 確定: the cell took 0.20 in place of 0.50, the refused key's tip named the cell's rule, and the
// broker closed 0.20 of the position.
TEST_P(BatchLotsXreal, TypedLotsReplaceThePositionsAndTheBrokerClosesThem) {
  const DWORD id = DWORD(SeedGoldPosition(0.50));
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());

  // The position's row on the order panel, then the positions page's batch close.
  const auto positionCell = [](const UiWindow& w, const QJsonObject& s) {
    return w.Id() == kBatchLotsPositionsGridId && w.Xid() != 0 && s["name"].toString() == "cell:1,0" &&
           !s["text"].toString().isEmpty();
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, positionCell).has_value(); }, 30s);
  ASSERT_TRUE(l) << "no position row on the order panel";
  std::optional<QPoint> at = SpotPoint(*FindSpot(*l, positionCell));
  ASSERT_TRUE(at);
  HumanClick(*at);
  l = Term().WaitFor([](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Id() == kBatchLotsButtonId && w.Visible(); }) != nullptr;
  }, 20s);
  ASSERT_TRUE(l) << "the positions page shows no batch close";
  at = Term().Centre(*l->Find([](const UiWindow& w) { return w.Id() == kBatchLotsButtonId && w.Visible(); }));
  ASSERT_TRUE(at);
  HumanClick(*at);

  // The batch close's row of the position, its lots as the broker holds them.
  const QString idText = QString::number(id);
  int row = -1;
  const auto lotsCell = [&](const UiLayout& now) -> std::optional<FoundSpot> {
    const UiWindow* d = DialogWith(now, kBatchLotsProductId);
    if (!d || !d->Xid() || !OnScreen(d->Xid())) return std::nullopt;
    row = -1;
    FindSpot(now, [&](const UiWindow& w, const QJsonObject& s) {
      const auto [r, c] = CellOf(s);
      if (w.Id() == kBatchLotsGridId && c == 1 && s["text"].toString() == idText) row = r;
      return false;
    });
    return FindSpot(now, [&](const UiWindow& w, const QJsonObject& s) {
      return w.Id() == kBatchLotsGridId && CellOf(s) == std::make_pair(row, kBatchLotsColumn);
    });
  };
  l = Term().WaitFor([&](const UiLayout& now) { return lotsCell(now).has_value(); }, 20s);
  ASSERT_TRUE(l) << "the batch close shows no row of position " << id;
  std::optional<FoundSpot> cell = lotsCell(*l);
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->spot["text"].toString(), QStringLiteral("0.50"));
  const QString dialog = DialogWith(*l, kBatchLotsProductId)->Hwnd();
  const QString grid = cell->window->Hwnd();
  at = SpotPoint(*cell);
  ASSERT_TRUE(at);
  HumanClick(*at);

  // The editor over the cell holds the keyboard; the lots typed once, a third decimal last.
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* f = now.ByHwnd(now.focus);
    return f && f->Parent() == grid && f->Text() == QStringLiteral("0.50") && TakesKeys(now, now.focus);
  }, 20s);
  ASSERT_TRUE(l) << "one click on the lots cell opened no editor with the keyboard";
  const QString editor = l->focus;
  Term().Shot("1-editor");
  X().Type("0.205");
  const QString rule = QStringLiteral("只能輸入 0.00 至 0.50 的數字，最多 2 位小數");
  // The tip lies on the screen above the batch close, where the trader looks.
  const unsigned long dialogXid = DialogWith(*l, kBatchLotsProductId)->Xid();
  QString shown;
  bool tip = false;
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* e = now.ByHwnd(editor);
    shown = e ? e->Text() : QString();
    const UiWindow* t = now.Find([&](const UiWindow& w) { return w.Visible() && !w.Child() && w.Text() == rule; });
    const bool tipNow = t && t->Xid() && X().Viewable(t->Xid(), false) && X().StackedAbove(t->Xid(), dialogXid) &&
                        TipDrawn(t->Xid());
    if (tipNow && !tip) Term().Shot("2-tip");
    tip = tip || tipNow;
    return shown == QStringLiteral("0.20") && tip;
  }, 20s);
  ASSERT_TRUE(l) << "the editor shows \"" << shown.toStdString() << "\"" << (tip ? "" : ", no tip of its rule over the dialog");

  at = Term().Centre(*l->Control(dialog, kBatchLotsConfirmId));
  ASSERT_TRUE(at);
  HumanClick(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return std::fabs(BrokerLots(id) - 0.30) < 1e-9; }, 30s))
      << "the broker holds " << BrokerLots(id) << " lots of position " << id << " (0.30 after closing 0.20)";
  // The order panel shows what is left.
  EXPECT_TRUE(Term().WaitFor([](const UiLayout& now) {
    return FindSpot(now, [](const UiWindow& w, const QJsonObject& s) {
      return w.Id() == kBatchLotsPositionsGridId && s["name"].toString() == "cell:1,2" && s["text"].toString() == "0.30";
    }).has_value();
  }, 30s)) << "the order panel does not show the 0.30 lots left";
  Term().Shot("3-closed");
}

// Two positions (0.50 and 0.30 lots) closed in one batch by keys alone: one click on the first
// row's ticket cell, Right, Return opens the lots cell's editor with its number selected, "0.2"
// typed over it, Return ends the edit and leaves the keyboard on the cell; Down, Return, "0.1",
// Return the same for the second row. None of these Returns closes anything; Tab to 確定 and
// Return closes 0.2 and 0.1 as the broker's book shows. The batch put away with its button, the
// close dialog opened from the second position's row has the keyboard in its lots: "0.03" typed
// (no click into the box) is what it closes.
TEST_P(BatchLotsXreal, KeysAloneEditTheLotsAndOnlyTheConfirmButtonSendsThem) {
  const DWORD first = DWORD(SeedGoldPosition(0.50)), second = DWORD(SeedGoldPosition(0.30));
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(CloseNotice());
  std::optional<UiLayout> l = OpenBatchClose();
  ASSERT_TRUE(l);
  l = Term().WaitFor([&](const UiLayout& now) { return BatchCell(now, first, 1) && BatchCell(now, second, 1); }, 20s);
  ASSERT_TRUE(l) << "the batch close does not list both positions";
  const QString dialog = DialogWith(*l, kBatchLotsProductId)->Hwnd();
  const QString grid = BatchCell(*l, first, kBatchLotsTicketColumn)->window->Hwnd();
  std::optional<QPoint> at = SpotPoint(*BatchCell(*l, first, kBatchLotsTicketColumn));
  ASSERT_TRUE(at);
  HumanClick(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, grid); }, 20s))
      << "one click on a ticket cell gave the grid no keys";
  X().Key("Right");
  const struct {
    DWORD id;
    const char* typed;
    const char* shown;   // in the editor once typed
    const char* cell;    // in the cell once the edit ended
    const char* before;  // in the editor as it opened
  } edits[] = {{first, "0.2", "0.2", "0.20", "0.50"}, {second, "0.1", "0.1", "0.10", "0.30"}};
  int step = 1;
  for (const auto& edit : edits) {
    if (edit.id == second) X().Key("Down");
    X().Key("Return");
    QString editor;
    l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* f = now.ByHwnd(now.focus);
      if (!f || f->Parent() != grid || f->Text() != QString(edit.before) || !TakesKeys(now, now.focus)) return false;
      editor = now.focus;
      return true;
    }, 20s);
    ASSERT_TRUE(l) << "Return on the lots cell of " << edit.id << " opened no editor with the keys";
    Term().Shot(std::to_string(++step) + "-editor");
    X().Type(edit.typed);
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* e = now.ByHwnd(editor);
      return e && e->Text() == QString(edit.shown);
    }, 20s)) << "the typed lots did not replace the selected number";
    X().Key("Return");
    l = Term().WaitFor([&](const UiLayout& now) {
      const std::optional<FoundSpot> cell = BatchCell(now, edit.id, kBatchLotsColumn);
      return cell && cell->spot["text"].toString() == QString(edit.cell) && TakesKeys(now, grid);
    }, 20s);
    ASSERT_TRUE(l) << "Return did not end the edit with " << edit.cell << " in the cell and the keys on the grid (focus "
                   << Term().Layout()->focus.toStdString() << ")";
  }
  ASSERT_TRUE(WaitInputTaken());
  EXPECT_DOUBLE_EQ(BrokerLots(first), 0.50) << "a Return closed lots";
  EXPECT_DOUBLE_EQ(BrokerLots(second), 0.30) << "a Return closed lots";
  Term().Shot(std::to_string(++step) + "-typed");

  // Tab goes on from the grid to the confirm button, which takes Return.
  const auto confirmHolds = [&](const UiLayout& now) {
    const UiWindow* confirm = now.Control(dialog, kBatchLotsConfirmId);
    return confirm && TakesKeys(now, confirm->Hwnd());
  };
  bool onConfirm = false;
  for (int i = 0; i < 8 && !onConfirm; ++i) {
    const QString before = Term().Layout()->focus;
    X().Key("Tab");
    l = Term().WaitFor([&](const UiLayout& now) { return now.focus != before; }, 10s);
    ASSERT_TRUE(l) << "Tab did not move the keyboard";
    onConfirm = confirmHolds(*l);
  }
  ASSERT_TRUE(onConfirm) << "Tab does not reach the confirm button";
  X().Key("Return");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) {
    return std::fabs(BrokerLots(first) - 0.30) < 1e-9 && std::fabs(BrokerLots(second) - 0.20) < 1e-9;
  }, 30s)) << "the broker holds " << BrokerLots(first) << " and " << BrokerLots(second) << " lots (0.30 and 0.20 after closing 0.2 and 0.1)";
  Term().Shot(std::to_string(++step) + "-closed");

  // The batch put away with its button (the pointer now rests on it).
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* b = now.Control(dialog, kBatchLotsCancelId);
    return b && b->Visible() && b->Enabled();
  }, 20s);
  ASSERT_TRUE(l) << "the batch shows no close button";
  at = Term().Centre(*l->Control(dialog, kBatchLotsCancelId));
  ASSERT_TRUE(at);
  HumanClick(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = now.ByHwnd(dialog);
    return !d || !d->Visible();
  }, 20s)) << "the batch close stayed";
  // The second position's row on the order panel (its lots now 0.20), double-clicked.
  const auto secondRow = [&](const UiLayout& now) -> std::optional<FoundSpot> {
    int row = -1;
    FindSpot(now, [&](const UiWindow& w, const QJsonObject& s) {
      const auto [r, c] = CellOf(s);
      if (w.Id() == kBatchLotsPositionsGridId && w.Visible() && r >= 1 && c == 2 && s["text"].toString() == "0.20") row = r;
      return false;
    });
    if (row < 0) return std::nullopt;
    return FindSpot(now, [&](const UiWindow& w, const QJsonObject& s) {
      return w.Id() == kBatchLotsPositionsGridId && w.Visible() && CellOf(s) == std::make_pair(row, 0);
    });
  };
  const std::optional<QString> opened = OpenCloseByRow(secondRow, second, "0.20");
  ASSERT_TRUE(opened);
  const QString closeDialog = *opened;
  const QString lotsBox = Term().Layout()->Control(closeDialog, kBatchLotsCloseLotsId)->Hwnd();
  X().Type("0.03");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* box = now.ByHwnd(lotsBox);
    return box && box->Text() == "0.03";
  }, 20s)) << "\"0.03\" typed did not replace the lots";
  Term().Shot(std::to_string(++step) + "-close-lots");
  at = Term().Centre(*Term().Layout()->Control(closeDialog, kBatchLotsConfirmId));
  ASSERT_TRUE(at);
  HumanClick(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return std::fabs(BrokerLots(second) - 0.17) < 1e-9; }, 30s))
      << "the broker holds " << BrokerLots(second) << " lots of " << second << " (0.17 after closing 0.03)";
  Term().Shot(std::to_string(++step) + "-closed-0.03");
}

INSTANTIATE_TEST_SUITE_P(, BatchLotsXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderAWindowManager" : "WithoutAWindowManager"; });

}  // namespace
}  // namespace xreal
