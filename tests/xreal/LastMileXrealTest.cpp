// Small faults a trader met on the screen, each seen mended on a real display under a window
// manager: the quote board's column titles follow every language switch on the screen and read
// whole; the English menus offer what the Chinese ones do, with their words spelt right; Trade >
// 賬戶信息 shows the order panel with the account's figures, and the tool bar's 下單 the order
// form.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <string>
#include <vector>

#include "XrealKit.h"
#include "demoserver/Broker.h"
#include "support/ScriptKit.h"

namespace xreal {
namespace {

// The quote board: the grid whose cells name gold.
const UiWindow* LastMileBoard(const UiLayout& l) {
  const std::optional<FoundSpot> gold = FindSpot(l, [](const UiWindow& w, const QJsonObject& s) {
    return w.Visible() && w.Class() == "MFCGridCtrl" && s["name"].toString().startsWith("cell:") &&
           (IsGoldName(s["text"].toString()) || s["text"].toString() == "Spot Gold");
  });
  return gold ? gold->window : nullptr;
}

// The board's column titles as shown, left to right, with their cells.
struct LastMileHeader {
  QString text;
  QRect rect;  // in the board window
};
std::vector<LastMileHeader> LastMileHeaders(const UiWindow& board) {
  std::vector<LastMileHeader> out;
  for (const QJsonValue& v : board.o["spots"].toArray()) {
    const QJsonObject s = v.toObject();
    if (CellOf(s).first != 0) continue;
    const QJsonObject r = s["rect"].toObject();
    out.push_back({s["text"].toString(), QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt())});
  }
  std::sort(out.begin(), out.end(), [](const LastMileHeader& a, const LastMileHeader& b) { return a.rect.x() < b.rect.x(); });
  return out;
}

std::string LastMileJoined(const std::vector<LastMileHeader>& headers) {
  std::string out;
  for (const LastMileHeader& h : headers) out += "[" + h.text.toStdString() + "]";
  return out;
}

bool LastMileHasLatin(const QString& s) {
  for (QChar c : s)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

constexpr int kLastMileOrderConfirmId = 1362;   // the order form's confirm button

// The top-level window that holds window `hwnd`.
QString LastMileTopOf(const UiLayout& l, QString hwnd) {
  for (int depth = 0; depth < 64; ++depth) {
    const UiWindow* w = l.ByHwnd(hwnd);
    if (!w || !w->Child()) return hwnd;
    hwnd = w->Parent();
  }
  return hwnd;
}

// The account line as the panel drew it: its eight label and value texts, top to bottom.
struct LastMileAccountLine {
  QStringList labels, values;
};
std::optional<LastMileAccountLine> LastMileDrawnAccountLine(const UiWindow& panel) {
  LastMileAccountLine line;
  for (int n = 0; n < 8; ++n) {
    const std::optional<QJsonObject> label = panel.Spot(QString("account-label:%1").arg(n));
    const std::optional<QJsonObject> value = panel.Spot(QString("account-value:%1").arg(n));
    if (!label || !value) return std::nullopt;
    // The row lies inside the panel, below the one before it.
    const QJsonObject r = (*value)["rect"].toObject();
    const QRect row(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt());
    if (row.isEmpty() || row.bottom() >= panel.Rect().height() || row.right() >= panel.Rect().width()) return std::nullopt;
    line.labels << (*label)["text"].toString();
    line.values << (*value)["text"].toString();
  }
  return line;
}

// The account line's labels as a trader reads them in each interface language.
const char* const kLastMileAccountLabels[3][8] = {
    {"账户", "余额", "净值", "强平金额", "已用保证金", "可用保证金", "浮动盈亏", "保证金比例"},
    {"賬戶", "餘額", "淨值", "強平金額", "已用保證金", "可用保證金", "浮動盈虧", "保證金比例"},
    {"Account", "Balance", "Equity", "Stop-out", "Used margin", "Free margin", "Floating P/L", "Margin level"},
};

class LastMileXreal : public XrealTest {
 protected:
  // The titles once every one reads in `language` (0 simplified, 2 English); empty when they did not.
  std::vector<LastMileHeader> HeadersIn(int language, std::string* seen) {
    const scriptkit::Scripts& scripts = scriptkit::GetScripts();
    std::vector<LastMileHeader> headers;
    const auto inLanguage = [&](const UiLayout& now) {
      const UiWindow* board = LastMileBoard(now);
      if (!board) return false;
      headers = LastMileHeaders(*board);
      *seen = LastMileJoined(headers);
      if (headers.size() < 3) return false;
      for (const LastMileHeader& h : headers) {
        if (h.text.isEmpty()) continue;  // the lot column's title may be blank
        if (!scripts.Foreign(h.text.toStdString(), language).empty()) return false;
        if (language != 2 && LastMileHasLatin(h.text)) return false;
      }
      return true;
    };
    if (!Term().WaitFor(inLanguage, 30s)) return {};
    return headers;
  }

  // The board's title row as the screen shows it.
  QImage TitleStrip() {
    std::optional<UiLayout> l = Term().Layout();
    const UiWindow* board = l ? LastMileBoard(*l) : nullptr;
    if (!board) return {};
    QRect strip;
    for (const LastMileHeader& h : LastMileHeaders(*board)) strip = strip.united(h.rect);
    const std::optional<QPoint> origin = X().Origin(board->Xid());
    if (!origin || strip.isEmpty()) return {};
    return X().Screen().copy(strip.translated(*origin + board->Rect().topLeft()));
  }
  // Waits until the title row on the screen differs from `before` (it was painted anew).
  bool TitleStripChangesFrom(const QImage& before) {
    return Term().WaitFor([&](const UiLayout&) {
      const QImage now = TitleStrip();
      return !now.isNull() && now != before;
    }, 20s).has_value();
  }

  // The entries of the menu bar's menu whose title starts with `title`, opened with the pointer
  // and closed again with Escape.
  QStringList MenuItems(const QString& title, const std::string& shot) {
    const auto entry = [&](const UiWindow&, const QJsonObject& s) {
      return s["name"].toString().startsWith("menubar:") && s["text"].toString().startsWith(title);
    };
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, entry).has_value(); }, 20s);
    if (!l) return {};
    const std::optional<QPoint> at = SpotPoint(*FindSpot(*l, entry));
    if (!at) return {};
    X().Click(*at);
    l = Term().WaitFor([](const UiLayout& now) { return !now.popups.isEmpty() && now.buttons == 0; }, 15s);
    QStringList items;
    if (l)
      for (const QJsonValue& v : l->popups.first().toObject()["items"].toArray()) items << v.toObject()["text"].toString();
    Term().Shot(shot);
    X().Key("Escape");
    Term().WaitFor([](const UiLayout& now) { return now.popups.isEmpty(); }, 15s);
    return items;
  }

  // The rightmost column of a title's ink in its cell, counted from the cell's right edge: 0 when
  // the text runs to the edge (cut), -1 when the cell shows no ink.
  int InkGapToRightEdge(const UiWindow& board, const QRect& cell) {
    const std::optional<QPoint> origin = X().Origin(board.Xid());
    if (!origin) return -1;
    const QImage screen = X().Screen();
    const QRect r = cell.translated(*origin + board.Rect().topLeft()).adjusted(1, 2, -1, -2);
    const QRgb background = screen.pixel(r.left(), r.top());
    for (int x = r.right(); x >= r.left(); --x)
      for (int y = r.top(); y <= r.bottom(); ++y)
        if (qGray(screen.pixel(x, y)) - qGray(background) > 40 || qGray(background) - qGray(screen.pixel(x, y)) > 40)
          return r.right() - x;
    return -1;
  }

  // The broker's own figures of 80001 as the account line writes them, in its order: account,
  // balance, equity, stop-out amount, used margin, free margin, floating profit, margin level.
  QStringList BrokerAccountLine() {
    return Brk().Server().WithBroker([](demo::Broker& b) {
      const demo::AccountFigures f = b.Book().Figures(b.Book().accounts.at(80001));
      const QString currency = QString::fromStdString(CString(b.Book().group.Currency).ToUtf8());
      const auto money = [](double v) { return QString::asprintf("%.2f", v); };
      return QStringList{"80001(" + currency + ")", money(f.balance), money(f.equity), money(f.stopOut),
                         money(f.margin), money(f.freeMargin), money(f.floating),
                         f.margin > 0 ? QString::asprintf("%.2f%%", f.marginLevel) : QString("---")};
    });
  }

  // Chooses the Trade menu's account information in `language` with the pointer and waits until
  // the order panel is on the screen, docked in main window `frame` or floating in a window of its
  // own as `docked` says, and its account line reads the broker's figures of the moment under the
  // language's labels. The layout of that moment; fails the test otherwise.
  std::optional<UiLayout> AccountInformationShowsTheFigures(int language, const QStringList& menu, const QStringList& item,
                                                            const QString& frame, bool docked, const std::string& shot) {
    QStringList labels;
    for (const char* label : kLastMileAccountLabels[language]) labels << QString::fromUtf8(label);
    const bool chosen = ChooseMenu(menu, {item});
    EXPECT_TRUE(chosen) << "no account information in the Trade menu";
    if (!chosen) return std::nullopt;
    std::string seen;
    QStringList broker;
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* panel = OrderPanelWindow(now);
      if (!panel || !now.popups.isEmpty()) return false;
      const UiWindow* top = now.ByHwnd(LastMileTopOf(now, panel->Hwnd()));
      if (!top || !top->Visible() || !OnScreen(top->Xid())) return false;
      // Floating, the panel is held by the floating window (not left on its own on the way).
      const QString place = top->Hwnd() == frame ? "docked" : top->Hwnd() == panel->Hwnd() ? "on its own" : "floating";
      seen = "the panel " + place.toStdString();
      if (place != (docked ? "docked" : "floating")) return false;
      const std::optional<LastMileAccountLine> line = LastMileDrawnAccountLine(*panel);
      if (!line) return false;
      // The broker's figures of the same moment: the market moves the floating profit.
      broker = BrokerAccountLine();
      seen += ", labels [" + line->labels.join("|").toStdString() + "] values [" + line->values.join("|").toStdString() + "]";
      return line->labels == labels && line->values == broker;
    }, 60s);
    // The picture once the screen has caught up with the program.
    Term().Layout();
    Term().Layout();
    Term().Shot(shot);
    EXPECT_TRUE(l) << "the order panel (" << (docked ? "docked" : "floating") << ") did not show the broker's figures ["
                   << broker.join("|").toStdString() << "]; seen: " << seen;
    return l;
  }
};

TEST_F(LastMileXreal, BoardTitlesFollowEveryLanguageSwitchAndTheEnglishMenusAreWhole) {
  const scriptkit::Scripts& scripts = scriptkit::GetScripts();
  ASSERT_TRUE(scripts.Loaded()) << scripts.Error();
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return LastMileBoard(now) != nullptr; })) << "no quote board";

  Term().Shot("0-traditional-board");
  const QImage traditional = TitleStrip();
  ASSERT_FALSE(traditional.isNull()) << "the board shows no titles";

  // English: every title English on the screen at once, each whole in its cell.
  ASSERT_TRUE(ChooseMenu({"系統"}, {{"語言"}, {"English"}})) << "no language menu";
  std::string seen;
  std::vector<LastMileHeader> headers = HeadersIn(2, &seen);
  ASSERT_FALSE(headers.empty()) << "the board's titles did not turn English: " << seen;
  EXPECT_TRUE(TitleStripChangesFrom(traditional)) << "the screen still shows the traditional titles";
  Term().Shot("1-english-board");
  const QImage english = TitleStrip();
  std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* board = LastMileBoard(*l);
  ASSERT_NE(board, nullptr);
  bool spread = false;
  for (const LastMileHeader& h : LastMileHeaders(*board)) {
    if (h.text.isEmpty()) continue;
    spread = spread || h.text == "Spread";
    EXPECT_GE(InkGapToRightEdge(*board, h.rect), 2) << "the title " << h.text.toStdString() << " runs to its cell's edge";
  }
  EXPECT_TRUE(spread) << seen;

  // The English Transaction menu offers the finance video; Help spells its online services.
  const QStringList trade = MenuItems("Transaction", "2-english-transaction");
  EXPECT_TRUE(trade.contains("Finance Video")) << trade.join(" | ").toStdString();
  const QStringList help = MenuItems("Help", "2-english-help");
  EXPECT_TRUE(help.contains("Online Services")) << help.join(" | ").toStdString();

  // Then simplified Chinese: every title follows at once, without a restart.
  ASSERT_TRUE(ChooseMenu({"System"}, {{"Language"}, {"简体中文"}})) << "no language menu";
  headers = HeadersIn(0, &seen);
  EXPECT_FALSE(headers.empty()) << "the board's titles did not turn simplified Chinese: " << seen;
  EXPECT_TRUE(TitleStripChangesFrom(english)) << "the screen still shows the English titles";
  Term().Shot("3-simplified-board");
  // Not the traditional picture either: 名称, 买入价, 点差 are written otherwise there.
  EXPECT_NE(TitleStrip(), traditional);
}

// Trade > 賬戶信息 shows the order panel, whose account line carries the account's figures (the
// broker's, with a gold position open) in each interface language; the tool bar's 下單 opens
// the order form and leaves the panel where it was.
TEST_F(LastMileXreal, AccountInformationShowsTheAccountAndTheOrderButtonOpensTheOrderForm) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  SeedGoldPosition(0.10);
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return OrderPanelWindow(now) != nullptr; });
  ASSERT_TRUE(l) << "no order panel";
  const QString frame = LastMileTopOf(*l, OrderPanelWindow(*l)->Hwnd());

  // The order panel, from its dock to a window of its own above the main window.
  l = AccountInformationShowsTheFigures(1, {"交易"}, {"賬戶信息"}, frame, false, "4-account-information");
  ASSERT_TRUE(l);
  const QString floating = LastMileTopOf(*l, OrderPanelWindow(*l)->Hwnd());
  const unsigned long panelXid = l->ByHwnd(floating)->Xid(), frameXid = l->ByHwnd(frame)->Xid();
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout&) { return X().StackedAbove(panelXid, frameXid); }, 10s))
      << "the order panel is not above the main window";

  l = Term().WaitFor([](const UiLayout& now) {
    return FindSpot(now, [](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "toolbar:50900"; }).has_value();
  }, 10s);
  ASSERT_TRUE(l) << "the tool bar has no order button";
  const std::optional<FoundSpot> order =
      FindSpot(*l, [](const UiWindow&, const QJsonObject& s) { return s["name"].toString() == "toolbar:50900"; });
  EXPECT_EQ(order->spot["text"].toString(), QStringLiteral("下單"));
  const std::optional<QPoint> at = SpotPoint(*order);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Id() == kLastMileOrderConfirmId && w.Visible(); }) != nullptr;
  }, 20s);
  ASSERT_TRUE(l) << "the tool bar's 下單 opened no order form";
  Term().Layout();
  Term().Layout();
  Term().Shot("5-toolbar-order");
  const UiWindow* panel = OrderPanelWindow(*l);
  EXPECT_TRUE(panel && LastMileTopOf(*l, panel->Hwnd()) == floating) << "the order panel left its place";
  X().Key("Escape");
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Id() == kLastMileOrderConfirmId && w.Visible(); }) == nullptr;
  }, 20s)) << "Escape left the order form open";

  // Simplified Chinese, then English: the panel (docked again, then floating) shows the figures
  // under the language's labels.
  ASSERT_TRUE(ChooseMenu({"系統"}, {{"語言"}, {"简体中文"}})) << "no language menu";
  ASSERT_TRUE(AccountInformationShowsTheFigures(0, {"交易"}, {"账户信息"}, frame, true, "6-account-information-simplified"));
  ASSERT_TRUE(ChooseMenu({"系统"}, {{"语言"}, {"English"}})) << "no language menu";
  ASSERT_TRUE(AccountInformationShowsTheFigures(2, {"Transaction"}, {"Account"}, frame, false, "7-account-information-english"));
}

}  // namespace
}  // namespace xreal
