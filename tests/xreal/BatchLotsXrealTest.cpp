// The batch close's lots typed on a real X display, with and without a window manager, keys and
// clicks through the X server: one click on a position's lots cell, the new lots typed once, the
// close confirmed once. What was typed replaces the position's lots, a key the cell refuses says
// why under the cell, and the broker closes what the trader typed.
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
  static const UiWindow* DialogWith(const UiLayout& l, int id) {
    return l.Find([&](const UiWindow& w) { return !w.Child() && w.Visible() && l.Control(w.Hwnd(), id); });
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

INSTANTIATE_TEST_SUITE_P(, BatchLotsXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderAWindowManager" : "WithoutAWindowManager"; });

}  // namespace
}  // namespace xreal
