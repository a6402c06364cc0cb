// A position closed from its line on the chart, on a real X display: the user (who keeps the
// chart's trade lines on) picks gold on the quote board, buys from its price, clicks the set icon
// of the position's line on the chart, chooses the market close and confirms: the book is flat.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "XrealKit.h"
#include "demoserver/Broker.h"

namespace xreal {
namespace {

constexpr int kOrderLinesGold = 0x313031;        // XAUUSD
constexpr int kOrderLinesAskData = 2;            // the board's column of the price a buy pays
constexpr int kOrderLinesBuyConfirmId = 1362;    // the order dialog's confirm button
constexpr int kOrderLinesCloseConfirmId = 1364;  // the close dialog's confirm button

// The K-line view's screen window showing gold in K-line mode.
const UiWindow* OrderLinesGoldChart(const UiLayout& l) {
  return l.Find([](const UiWindow& w) {
    const std::optional<QJsonObject> mode = w.Spot("mode"), product = w.Spot("product");
    return w.Visible() && mode && product && (*mode)["text"].toString() == "0" &&
           (*product)["text"].toString().toInt() == kOrderLinesGold;
  });
}

// The top-level window holding `w`.
QString OrderLinesTopLevel(const UiLayout& l, const UiWindow& w) {
  const UiWindow* at = &w;
  while (at->Child()) {
    const UiWindow* up = l.ByHwnd(at->Parent());
    if (!up) break;
    at = up;
  }
  return at->Hwnd();
}

// Whether the program hands keys to `top`: its focus is `top` or a window inside it, or nothing
// has the focus and `top` is the active window.
bool OrderLinesKeysGoTo(const UiLayout& l, const QString& top) {
  const UiWindow* w = l.ByHwnd(l.focus);
  if (!w) return l.active == top;
  for (; w; w = w->Child() ? l.ByHwnd(w->Parent()) : nullptr)
    if (w->Hwnd() == top) return true;
  return false;
}

class OrderLinesXreal : public XrealTest {
 protected:
  void BuyAndCloseFromTheLine();
  std::vector<_st_Data2_Pos> BrokerPositions() {
    return Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001); });
  }
};

// The whole road: login, gold on the board, a buy, the line's set icon, the market close.
void OrderLinesXreal::BuyAndCloseFromTheLine() {
  ASSERT_TRUE(Term().Start());
  // The user keeps the trade lines of the charts switched on (the chart settings' "DealLine").
  {
    std::filesystem::create_directories(Term().Home() + "/UserData/80001");
    std::ofstream(Term().Home() + "/UserData/80001/setting.ini") << "[ChartParas]\r\nDealLine=1\r\n";
  }
  ASSERT_TRUE(WaitForLoginWindow());
  ASSERT_NO_FATAL_FAILURE(FillLogin("80001", "demo123"));
  X().Key("Return");
  ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not open";

  // Gold on the board: the linked chart follows.
  const auto goldName = [](const UiWindow& w, const QJsonObject& s) {
    return s["name"].toString().startsWith("cell:") && IsGoldName(s["text"].toString()) && w.Class() == "MFCGridCtrl";
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, goldName).has_value(); });
  ASSERT_TRUE(l) << "no gold row on the quote board";
  std::optional<FoundSpot> gold = FindSpot(*l, goldName);
  const QString boardHwnd = gold->window->Hwnd();
  const int goldRow = CellOf(gold->spot).first;
  std::optional<QPoint> at = SpotPoint(*gold);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([](const UiLayout& now) { return OrderLinesGoldChart(now) != nullptr; });
  ASSERT_TRUE(l) << "the chart did not follow the board to gold";
  const QString chartHwnd = OrderLinesGoldChart(*l)->Hwnd();

  // A buy from gold's price on the board.
  int askColumn = -1;
  for (const QJsonValue& s : l->ByHwnd(boardHwnd)->o["spots"].toArray()) {
    const QString name = s.toObject()["name"].toString();
    if (name.startsWith("head:") && name.section(':', 2).toInt() == kOrderLinesAskData) askColumn = name.section(':', 1, 1).toInt();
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
    const UiWindow* confirm = now.Find([](const UiWindow& w) { return w.Id() == kOrderLinesBuyConfirmId && w.Visible() && w.Enabled(); });
    return confirm && confirm->Xid() != 0;
  }, 20s);
  ASSERT_TRUE(l) << "no order dialog";
  const UiWindow* buyConfirm = l->Find([](const UiWindow& w) { return w.Id() == kOrderLinesBuyConfirmId && w.Visible(); });
  const unsigned long orderDialogXid = buyConfirm->Xid();
  at = Term().Centre(*buyConfirm);
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return !BrokerPositions().empty(); }, 30s)) << "the broker holds no position";
  const DWORD position = BrokerPositions().front().PositionId;
  // The order dialog stays open after a buy, on its result page; Escape closes it once it has the
  // keyboard: the program hands keys to the dialog and the X server the keyboard to its window. A
  // window manager may hand the keyboard to the frame when the filled order docks the order
  // panel: the user then clicks the dialog's empty corner first. (A key sent before then went to
  // the frame, and the dialog stayed over the chart, covering the line's set icon.)
  const QString dialogHwnd = OrderLinesTopLevel(*l, *buyConfirm);
  const auto dialogTakesKeys = [&](const UiLayout& now) {
    return OrderLinesKeysGoTo(now, dialogHwnd) && X().KeyboardFocusRelated(orderDialogXid);
  };
  // The broker books the fill a moment before the dialog hears of it, and the dialog ignores
  // Escape while it still shows the submission: the user presses it on the result page, whose
  // first button offers a new order.
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* next = now.Control(dialogHwnd, kOrderLinesBuyConfirmId);
    return next && next->Text() == QStringLiteral("繼續下單");
  }, 30s);
  ASSERT_TRUE(l) << "the order dialog shows no result";
  if (!dialogTakesKeys(*l)) {
    std::optional<QPoint> corner = X().Origin(orderDialogXid);
    ASSERT_TRUE(corner);
    X().Click(*corner + QPoint(4, 4));
    ASSERT_TRUE(Term().WaitFor(dialogTakesKeys, 20s)) << "the order dialog did not take the keyboard";
  }
  X().Key("Escape");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* dialog = now.ByHwnd(dialogHwnd);
    return !dialog || !dialog->Visible();
  }, 20s)) << "the order dialog did not close";

  // The position's line on the chart; its set icon at the label's left end.
  const QString lineSpot = QString("order-line:0:%1").arg(position);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* chart = now.ByHwnd(chartHwnd);
    return chart && chart->Spot(lineSpot);
  }, 30s);
  ASSERT_TRUE(l) << "no line of position " << position << " on the chart";
  Term().Shot("1-position-line");
  // The set icon at the label's left end, read again before each try: the broker's ticks may
  // rescale the chart and move the line between the answer and the click.
  bool chosen = false;
  for (int attempt = 0; attempt < 4 && !chosen; ++attempt) {
    l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* chart = l->ByHwnd(chartHwnd);
    if (!chart || !chart->Spot(lineSpot)) continue;
    const QJsonObject label = (*chart->Spot(lineSpot))["rect"].toObject();
    std::optional<QPoint> chartOrigin = X().Origin(chart->Xid());
    ASSERT_TRUE(chartOrigin);
    const QPoint icon = *chartOrigin + chart->Rect().topLeft() +
                        QPoint(label["x"].toInt() + 10, label["y"].toInt() + label["h"].toInt() / 2);
    X().MoveTo(icon + QPoint(0, -30));
    X().Click(icon);
    // The terminal runs in traditional Chinese here: the menu reads in it.
    chosen = ChooseFromPopup([](const QString& text) { return text == QStringLiteral("市價平倉"); }, 15s);
  }
  ASSERT_TRUE(chosen) << "no market-close entry in the line's menu";

  // The close dialog, confirmed: the book is flat.
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* confirm = now.Find([](const UiWindow& w) { return w.Id() == kOrderLinesCloseConfirmId && w.Visible() && w.Enabled(); });
    return confirm && confirm->Xid() != 0;
  }, 20s);
  ASSERT_TRUE(l) << "no close dialog";
  Term().Shot("2-close-dialog");
  at = Term().Centre(*l->Find([](const UiWindow& w) { return w.Id() == kOrderLinesCloseConfirmId && w.Visible(); }));
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return BrokerPositions().empty(); }, 30s)) << "the position stayed open";
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* c = now.ByHwnd(chartHwnd);
    return c && !c->Spot(lineSpot);
  }, 30s);
  EXPECT_TRUE(l) << "the closed position's line stayed on the chart";
  Term().Shot("3-closed");
}

TEST_F(OrderLinesXreal, APositionIsClosedFromItsLinesSetIconMenu) { BuyAndCloseFromTheLine(); }

// Under a window manager, which reparents and decorates the frame, its dialogs and pop-up menus,
// the same road from the login to the flat book.
TEST_F(OrderLinesXreal, UnderAWindowManagerAPositionIsClosedFromItsLinesSetIconMenu) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  BuyAndCloseFromTheLine();
}

}  // namespace
}  // namespace xreal
