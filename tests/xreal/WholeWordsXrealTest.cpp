// Every word a trader reads is whole and in the interface language, on a 1024 x 640 real display
// with and without a window manager, read on the screen: the quote list's titles (none under the
// board's caption button), the quote cards' names (a long one ends in dots before the lots label),
// the trade settings' first tab, the English intraday chart's period box, the status line's last
// trade after a switch, the mini window after a switch (its bottom button too, and no logo between
// its title buttons at its narrowest), the file dialog in simplified Chinese (kinds and dates) with
// the formula manager's unavailable buttons drawn as buttons and in English (its side bar's
// places), and the tool bar and status bar hidden and shown (no band left where they stood), and
// in English the contract specifications' items and the reference lines' caption.
#include <gtest/gtest.h>

#include <QImage>
#include <QRegularExpression>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "XrealKit.h"
#include "demoserver/Broker.h"

namespace xreal {
namespace {

constexpr int kWordsBoardGridId = 12348;      // the quote board's grid
constexpr int kWordsCaptionButtonId = 5100;   // a page window's caption button
constexpr int kWordsTileHostId = 55000;       // the quote cards' host
constexpr int kWordsSettingsTabBarId = 12001;  // the trade settings' tab strip
constexpr int kWordsPeriodButtonId = 5105;    // the chart title strip's period box
constexpr int kWordsOrderConfirmId = 1362;    // the order form's confirm button
constexpr int kWordsMiniButtonId = 10004;     // the title bar's button to the mini window
constexpr int kWordsMiniRestoreId = 6502;     // the mini window's title buttons: back ("M"), ...
constexpr int kWordsMiniPanelId = 6507;       // ... the order panel ("T")
constexpr int kWordsMiniBottomId = 6506;      // the mini window's bottom button
constexpr int kWordsMiniNarrowest = 200;
constexpr int kWordsManagerDeleteId = 4044;   // the formula manager's buttons (see Buttons below)
constexpr int kWordsPageId = 0xE900;          // the frame's page (the main view)
constexpr int kWordsSpecGridId = 10001;       // the contract specifications' grid
constexpr int kWordsReferenceEditId = 33703;  // the reference lines' first price box

// The three interface languages: the menus' words and the words the screen must show.
struct WordsLanguage {
  int id;
  const char* name;
  QString system, language, charts, trade, view, toolBar, statusBar, tradeSettings, indicators;
  QString quoteList, quoteCards, intraday;
  QString spread, settingsTab;
};
const WordsLanguage kEnglish{2,
                             "english",
                             "System",
                             "Language",
                             "Charts",
                             "Transaction",
                             "View",
                             "Tool Bar",
                             "Status Bar",
                             "Trade Settings",
                             "Indicators Setting",
                             "Quote List",
                             "Quote Cards",
                             "Intraday",
                             "Spread",
                             "Order mode"};
const WordsLanguage kSimplified{0,         "simplified", "系统",     "语言",     "图表",     "交易",
                                "视图",     "常用工具条", "状态栏",   "交易设置", "指标管理", "报价列表",
                                "报价卡片", "分时图",     "点差",     "下单方式"};
const WordsLanguage kTraditional{1,         "traditional", "系統",     "語言",     "圖表",     "交易",
                                 "視圖",     "常用工具條",  "狀態欄",   "交易設置", "指標管理", "報價列表",
                                 "報價卡片", "分時圖",      "點差",     "下單方式"};
const char* const kWordsLanguageItems[3] = {"简体中文", "繁體中文", "English"};

// ---------------------------------------------------------------- reading the screen

// The colour most of `area` has (its background).
QRgb WordsBackground(const QImage& screen, const QRect& area) {
  std::map<QRgb, int> counts;
  const QRect r = area.intersected(screen.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) ++counts[screen.pixel(x, y) | 0xFF000000u];
  QRgb most = 0;
  int n = -1;
  for (const auto& [colour, count] : counts)
    if (count > n) most = colour, n = count;
  return most;
}

bool WordsInk(QRgb pixel, QRgb background) {
  return std::abs(qGray(pixel) - qGray(background)) > 40 || std::abs(qRed(pixel) - qRed(background)) > 60 ||
         std::abs(qGreen(pixel) - qGreen(background)) > 60 || std::abs(qBlue(pixel) - qBlue(background)) > 60;
}

// The columns of `area` that hold ink (a text's strokes), left to right, and the rows each covers.
struct WordsInkColumn {
  int x, top, bottom;
};
std::vector<WordsInkColumn> WordsInkColumns(const QImage& screen, const QRect& area, QRgb background) {
  std::vector<WordsInkColumn> out;
  const QRect r = area.intersected(screen.rect());
  for (int x = r.left(); x <= r.right(); ++x) {
    int top = -1, bottom = -1;
    for (int y = r.top(); y <= r.bottom(); ++y)
      if (WordsInk(screen.pixel(x, y), background)) {
        if (top < 0) top = y;
        bottom = y;
      }
    if (top >= 0) out.push_back({x, top, bottom});
  }
  return out;
}

// Whether a text's ink ends in dots (an ellipsis): its last columns are as short as a dot.
bool WordsEndsInDots(const std::vector<WordsInkColumn>& ink) {
  if (ink.size() < 3) return false;
  for (std::size_t i = ink.size() - 2; i < ink.size(); ++i)
    if (ink[i].bottom - ink[i].top > 2) return false;
  return true;
}

// Whether a text's ink holds an ellipsis anywhere (a window manager cuts a caption in its middle):
// three dots in a row, each a group of at most three columns as short as a dot, a few columns apart.
bool WordsHoldsDots(const std::vector<WordsInkColumn>& ink) {
  int dots = 0, lastEnd = -100;
  for (std::size_t i = 0; i < ink.size();) {
    std::size_t j = i;
    while (j + 1 < ink.size() && ink[j + 1].x == ink[j].x + 1) ++j;
    bool dot = j - i < 3;
    for (std::size_t k = i; k <= j && dot; ++k) dot = ink[k].bottom - ink[k].top <= 2;
    dots = dot ? (dots > 0 && ink[i].x - lastEnd <= 5 ? dots + 1 : 1) : 0;
    if (dots >= 3) return true;
    lastEnd = ink[j].x;
    i = j + 1;
  }
  return false;
}

QRect WordsSpotRect(const QJsonObject& spot) {
  const QJsonObject r = spot["rect"].toObject();
  return QRect(r["x"].toInt(), r["y"].toInt(), r["w"].toInt(), r["h"].toInt());
}

const UiWindow* WordsBoard(const UiLayout& l) {
  return l.Find([](const UiWindow& w) { return w.Visible() && w.Id() == kWordsBoardGridId && w.Spot("cell:0,0"); });
}
const UiWindow* WordsShown(const UiLayout& l, int id) {
  return l.Find([id](const UiWindow& w) { return w.Visible() && w.Id() == id; });
}

class WholeWordsXreal : public XrealBareOrOpenboxTest {
 protected:
  QSize ScreenSize() const override { return QSize(1024, 640); }
  std::string Step(const std::string& step) const { return std::string(GetParam() ? "openbox-" : "bare-") + step; }

  // Where window `w` is on the screen.
  std::optional<QRect> OnScreenRect(const UiWindow& w) {
    const std::optional<QPoint> origin = X().Origin(w.Xid());
    if (!origin) return std::nullopt;
    return w.Rect().translated(*origin);
  }
  std::optional<QRect> SpotOnScreen(const UiWindow& w, const QJsonObject& spot) {
    const std::optional<QPoint> origin = X().Origin(w.Xid());
    if (!origin) return std::nullopt;
    return WordsSpotRect(spot).translated(*origin + w.Rect().topLeft());
  }
  // The screen once the program has gone round its loop twice (what it queued is painted).
  QImage SettledScreen() {
    Term().Layout();
    Term().Layout();
    return X().Screen();
  }

  bool SwitchLanguage(const WordsLanguage& from, const WordsLanguage& to) {
    return ChooseMenu({from.system}, {{from.language}, {QString::fromUtf8(kWordsLanguageItems[to.id])}});
  }
  bool ClickWindow(const UiWindow& w) {
    const std::optional<QPoint> at = Term().Centre(w);
    if (!at) return false;
    X().MoveTo(*at);
    Term().Layout();
    X().Click(*at);
    return true;
  }

  // A person's drag with the left button: pressed at `from`, moved left `pixels` in ten steps,
  // released; the program is asked for its layout between the stages, as a person pauses.
  void DragLeft(const QPoint& from, int pixels) {
    X().MoveTo(from);
    Term().Layout();
    X().Press(1);
    Term().Layout();
    for (int step = 1; step <= 10; ++step) X().MoveTo(from - QPoint(pixels * step / 10, 0));
    Term().Layout();
    X().Release(1);
  }

  // ---- the checks, each on the screen

  // The board's titles read `language`'s words, and the last one's ink ends before the caption
  // button standing over the title row.
  void ExpectBoardTitlesWhole(const WordsLanguage& language) {
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& at) {
      const UiWindow* board = WordsBoard(at);
      if (!board) return false;
      for (const QJsonValue& v : board->o["spots"].toArray())
        if (CellOf(v.toObject()).first == 0 && v.toObject()["text"].toString() == language.spread) return true;
      return false;
    }, 30s);
    ASSERT_TRUE(l) << language.name << ": the board's titles do not read " << language.spread.toStdString();
    const QImage screen = SettledScreen();
    l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* board = WordsBoard(*l);
    ASSERT_NE(board, nullptr);
    QJsonObject last;
    for (const QJsonValue& v : board->o["spots"].toArray())
      if (CellOf(v.toObject()).first == 0 && (last.isEmpty() || CellOf(v.toObject()).second > CellOf(last).second))
        last = v.toObject();
    ASSERT_EQ(last["text"].toString(), language.spread) << language.name;
    const std::optional<QRect> cell = SpotOnScreen(*board, last);
    ASSERT_TRUE(cell);
    const UiWindow* button = l->Control(board->Parent(), kWordsCaptionButtonId);
    const std::optional<QRect> corner = button ? OnScreenRect(*button) : std::nullopt;
    const int end = corner && corner->intersects(*cell) ? corner->left() : cell->right();
    const QRect text(cell->left() + 1, cell->top() + 2, end - cell->left() - 1, cell->height() - 4);
    const std::vector<WordsInkColumn> ink = WordsInkColumns(screen, text, WordsBackground(screen, text));
    ASSERT_FALSE(ink.empty()) << language.name << ": no title drawn";
    // Clear of the button by a few pixels, not against its edge.
    EXPECT_LE(ink.back().x, end - 5) << language.name << ": \"" << language.spread.toStdString()
                                     << "\" runs under the caption button";
    EXPECT_FALSE(WordsEndsInDots(ink)) << language.name << ": the title is cut";
  }

  // Every card's name ends at least 3 px before its lots label; the English long name in dots.
  void ExpectCardNamesBeforeTheLabel(const WordsLanguage& language) {
    std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& at) {
      const UiWindow* host = WordsShown(at, kWordsTileHostId);
      return host && host->Spot("tile-lots:0") && host->Spot("tile-name:0") &&
             !(*host->Spot("tile-name:0"))["text"].toString().isEmpty();
    }, 30s);
    ASSERT_TRUE(l) << language.name << ": no card with a lots label";
    // The pointer rests where the menu item was, over the bar above the cards: the bar's tool
    // strip comes up over the first card's name. The user moves it aside to read the cards.
    if (const UiWindow* board = WordsBoard(*l))
      if (const std::optional<QRect> at = OnScreenRect(*board)) X().MoveTo(QPoint(at->center().x(), at->bottom() - 30));
    const QImage screen = SettledScreen();
    l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* host = WordsShown(*l, kWordsTileHostId);
    ASSERT_NE(host, nullptr);
    const std::optional<QRect> hostRect = OnScreenRect(*host);
    ASSERT_TRUE(hostRect);
    int cards = 0;
    for (int i = 0;; ++i) {
      const std::optional<QJsonObject> name = host->Spot(QString("tile-name:%1").arg(i));
      const std::optional<QJsonObject> label = host->Spot(QString("tile-lots:%1").arg(i));
      if (!name || !label) break;
      const std::optional<QRect> nameRect = SpotOnScreen(*host, *name), labelRect = SpotOnScreen(*host, *label);
      if (!hostRect->contains(*labelRect)) continue;  // a card scrolled partly out of view
      ++cards;
      const QString words = (*name)["text"].toString();
      // The title row from the name's start to the label's end: the name's ink, a gap, the label's.
      const QRect row(nameRect->left(), labelRect->top() + 2, labelRect->right() - nameRect->left(), labelRect->height() - 4);
      const QRgb background = WordsBackground(screen, row);
      std::vector<WordsInkColumn> nameInk, labelInk;
      for (const WordsInkColumn& c : WordsInkColumns(screen, row, background))
        (c.x < labelRect->left() ? nameInk : labelInk).push_back(c);
      ASSERT_FALSE(nameInk.empty()) << language.name << ": no name on the card of " << words.toStdString();
      ASSERT_FALSE(labelInk.empty()) << language.name << ": no lots label on the card of " << words.toStdString();
      EXPECT_LE(nameInk.back().x, labelInk.front().x - 4)
          << language.name << ": " << words.toStdString() << " runs into its lots label";
      if (words == "British Pound vs US Dollar") {
        EXPECT_TRUE(WordsEndsInDots(nameInk)) << "the long name does not end in an ellipsis";
      }
    }
    EXPECT_GT(cards, 0) << language.name;
  }

  // Trade > trade settings: the first tab reads the language's words for what its page holds.
  void ExpectSettingsTab(const WordsLanguage& language) {
    ASSERT_TRUE(ChooseMenu({language.trade}, {{language.tradeSettings}})) << language.name << ": no trade settings entry";
    std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& at) {
      const UiWindow* tabs = at.Find([](const UiWindow& w) { return w.Id() == kWordsSettingsTabBarId && w.Visible() && w.Spot("tab:0"); });
      return tabs != nullptr;
    }, 20s);
    ASSERT_TRUE(l) << language.name << ": the trade settings did not open";
    const UiWindow* tabs = l->Find([](const UiWindow& w) { return w.Id() == kWordsSettingsTabBarId && w.Visible() && w.Spot("tab:0"); });
    EXPECT_EQ((*tabs->Spot("tab:0"))["text"].toString(), language.settingsTab) << language.name;
    Term().Layout();
    Term().Shot(Step(std::string(language.name) + "-trade-settings"));
    // Escape closes the dialog, once, as a person presses it.
    X().Key("Escape");
    ASSERT_TRUE(Term().WaitFor([](const UiLayout& at) {
      return at.Find([](const UiWindow& t) { return t.Id() == kWordsSettingsTabBarId && t.Visible(); }) == nullptr;
    }, 20s)) << "the trade settings stayed open";
  }
};

// The broker's 80001 trades with one-click quick trading on: the cards show their lots label.
void WordsQuickTrading(const std::string& home) {
  std::filesystem::create_directories(home + "/UserData/80001");
  std::ofstream(home + "/UserData/80001/TradeSetting.ini")
      << "[TradeSet]\nTradeMode=2\nCloseMode=0\n[VOLSet]\nIsConstVol=0\nConstVol=1.00\nLastVol=1.00\n";
}

TEST_P(WholeWordsXreal, TheBoardTheCardsTheSettingsAndThePeriodBoxReadWholeInEachLanguage) {
  WordsQuickTrading(Term().Home());
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_TRUE(Term().WaitFor([](const UiLayout& now) { return WordsBoard(now) != nullptr; })) << "no quote board";
  CloseNotice();
  // The user narrows the board by dragging the strip at its right 50 pixels to the left: its last
  // column is then narrow enough that a title centred in the whole column would run under the
  // board's caption button.
  {
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* board = l->ByHwnd(WordsBoard(*l)->Parent());
    ASSERT_NE(board, nullptr);
    const std::optional<QRect> before = OnScreenRect(*board);
    ASSERT_TRUE(before);
    const QPoint strip(before->right() + 2, before->top() + before->height() / 2);
    DragLeft(strip, 50);
    const QString hwnd = board->Hwnd();
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& at) {
      const UiWindow* b = at.ByHwnd(hwnd);
      return b && b->Rect().width() <= before->width() - 40;
    }, 20s)) << "the board did not narrow";
  }
  const WordsLanguage* now = &kTraditional;
  for (const WordsLanguage* language : {&kEnglish, &kSimplified, &kTraditional}) {
    SCOPED_TRACE(language->name);
    ASSERT_TRUE(SwitchLanguage(*now, *language)) << "no language menu";
    now = language;
    ASSERT_NO_FATAL_FAILURE(ExpectBoardTitlesWhole(*language));
    Term().Shot(Step(std::string(language->name) + "-list"));
    ASSERT_NO_FATAL_FAILURE(ExpectSettingsTab(*language));
    if (language->id == 2) {
      // The chart beside the board as the English intraday chart: its period box reads
      // "Intraday" whole.
      ASSERT_TRUE(ChooseMenu({language->charts}, {{language->intraday}})) << "no intraday chart in the menu";
      std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& at) {
        const UiWindow* box = WordsShown(at, kWordsPeriodButtonId);
        return box && box->Text() == "Intraday";
      }, 30s);
      ASSERT_TRUE(l) << "the period box does not read Intraday";
      const QImage screen = SettledScreen();
      l = Term().Layout();
      const UiWindow* box = WordsShown(*l, kWordsPeriodButtonId);
      ASSERT_NE(box, nullptr);
      const std::optional<QRect> rect = OnScreenRect(*box);
      ASSERT_TRUE(rect);
      // The caption left of the drop arrow (the last 12 px), inside the frame.
      const QRect text(rect->left() + 2, rect->top() + 2, rect->width() - 16, rect->height() - 4);
      const std::vector<WordsInkColumn> ink = WordsInkColumns(screen, text, WordsBackground(screen, text));
      ASSERT_FALSE(ink.empty()) << "the period box shows no word";
      EXPECT_FALSE(WordsEndsInDots(ink)) << "the period box reads \"Intra...\"";
      EXPECT_LE(ink.back().x, text.right() - 1) << "the word runs into the drop arrow";
      Term().Shot(Step("english-intraday"));
    }
    // The chart's place as quote cards, then as a quote list.
    ASSERT_TRUE(ChooseMenu({language->charts}, {{language->quoteCards}})) << "no quote cards in the menu";
    ASSERT_NO_FATAL_FAILURE(ExpectCardNamesBeforeTheLabel(*language));
    Term().Shot(Step(std::string(language->name) + "-cards"));
    ASSERT_TRUE(ChooseMenu({language->charts}, {{language->quoteList}})) << "no quote list in the menu";
  }
}

// The status line's last trade and the mini window follow each language switch: the trade's words
// in the new language, the mini window's bottom button painted anew, and at the mini window's
// narrowest no part of the logo between or under its title buttons.
TEST_P(WholeWordsXreal, TheStatusLineAndTheMiniWindowFollowEachSwitch) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  // The broker's clock is the wall clock shifted by whole seconds, and the session's first server
  // time came before the frame showed: the deals of that second are the ones the broker repeats at
  // a login, and make no message.
  const std::time_t frameShownAt = std::time(nullptr);
  CloseNotice();

  // Gold bought from the board's ask through the order form.
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) { return FindGoldBuyPriceCell(now).has_value(); });
  ASSERT_TRUE(l) << "no gold buy price on the quote board";
  std::optional<QPoint> at = SpotPoint(*FindGoldBuyPriceCell(*l));
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  Term().Layout();
  X().Click(*at);
  l = Term().WaitFor([](const UiLayout& now) {
    const UiWindow* confirm = WordsShown(now, kWordsOrderConfirmId);
    return confirm && confirm->Enabled();
  }, 20s);
  ASSERT_TRUE(l) << "no order form";
  const QString formLabel = WordsShown(*l, kWordsOrderConfirmId)->Text();
  // A trader takes more than the login's second to read the form; a machine that runs this
  // scenario faster waits for the next second, so the trade is news.
  while (std::time(nullptr) <= frameShownAt) std::this_thread::sleep_for(50ms);
  ASSERT_TRUE(ClickWindow(*WordsShown(*l, kWordsOrderConfirmId)));
  std::vector<_st_Data2_Pos> positions;
  ASSERT_TRUE(WaitUntil([&] {
    positions = Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001); });
    return !positions.empty();
  }, 30s)) << "the broker holds no gold position";
  const _st_Data2_Pos gold = positions.front();
  const QString id = QString("#%1").arg(gold.PositionId), lots = QString::asprintf("%.2f", gold.volume),
                price = QString::asprintf("%.2f", gold.openPrice);
  // The trade as each language words it (the stops, unset, may follow).
  const std::map<int, QString> trade = {
      {1, QString::fromUtf8("現貨黃金 %1 市價開倉 買入 %2手 @%3").arg(id, lots, price)},
      {2, QString("Spot Gold %1 Market open Buy %2 lots @%3").arg(id, lots, price)},
      {0, QString::fromUtf8("现货黄金 %1 市价开仓 买入 %2手 @%3").arg(id, lots, price)},
  };
  // The answer is in once the form shows its result page (its first button no longer the
  // confirm); the trader reads it and puts it away.
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* button = WordsShown(now, kWordsOrderConfirmId);
    return button && button->Text() != formLabel;
  }, 30s)) << "the order form shows no result";
  X().Key("Escape");  // the order form's result page
  Term().WaitFor([](const UiLayout& now) { return WordsShown(now, kWordsOrderConfirmId) == nullptr; }, 10s);

  // The status line: its notice's words (as the bar tells them) and its pixels, which change with
  // the language.
  QImage noticeBefore;
  const auto expectNotice = [&](int language, const std::string& step) {
    QRect area;
    std::string seen;
    const std::optional<UiLayout> shown = Term().WaitFor([&](const UiLayout& now) {
      const std::optional<FoundSpot> notice =
          FindSpot(now, [](const UiWindow&, const QJsonObject& sp) { return sp["name"].toString() == "statusbar-notice"; });
      if (!notice) return false;
      const QString text = notice->spot["text"].toString();
      seen = text.toStdString();
      // "<date> <time>  <the trade>"
      const QString words = text.section(QStringLiteral("  "), 1);
      if (!words.startsWith(trade.at(language))) return false;
      const std::optional<QRect> r = SpotOnScreen(*notice->window, notice->spot);
      if (!r) return false;
      area = *r;
      if (noticeBefore.isNull()) return true;
      // The screen shows the new words: the notice's pixels are not the old ones.
      return X().Screen().copy(area) != noticeBefore;
    }, 30s);
    EXPECT_TRUE(shown) << step << ": the status line reads \"" << seen << "\", not \""
                       << trade.at(language).toStdString() << "\"";
    noticeBefore = SettledScreen().copy(area);
    Term().Shot(Step(step));
  };
  expectNotice(1, "status-traditional");

  // The mini window and back: its bottom button as the screen shows it.
  const auto openMini = [&]() -> std::optional<UiLayout> {
    std::optional<UiLayout> now = Term().WaitFor([](const UiLayout& at) { return WordsShown(at, kWordsMiniButtonId) != nullptr; }, 20s);
    if (!now || !ClickWindow(*WordsShown(*now, kWordsMiniButtonId))) return std::nullopt;
    return Term().WaitFor([&](const UiLayout& at) {
      const UiWindow* bottom = WordsShown(at, kWordsMiniBottomId);
      return bottom && OnScreen(bottom->Xid());
    }, 30s);
  };
  const auto closeMini = [&] {
    std::optional<UiLayout> now = Term().Layout();
    ASSERT_TRUE(now && WordsShown(*now, kWordsMiniRestoreId));
    ASSERT_TRUE(ClickWindow(*WordsShown(*now, kWordsMiniRestoreId)));
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& at) {
      const UiWindow* frame = at.ByHwnd(frameHwnd_);
      return frame && frame->Visible() && WordsShown(at, kWordsMiniBottomId) == nullptr;
    }, 30s)) << "the frame did not come back";
  };
  const auto bottomPicture = [&](const UiLayout& now) {
    const UiWindow* bottom = WordsShown(now, kWordsMiniBottomId);
    const std::optional<QRect> r = bottom ? OnScreenRect(*bottom) : std::nullopt;
    return r ? SettledScreen().copy(*r) : QImage();
  };

  // English: the status line's trade in English, then the mini window.
  ASSERT_TRUE(SwitchLanguage(kTraditional, kEnglish));
  expectNotice(2, "status-english");
  l = openMini();
  ASSERT_TRUE(l) << "no mini window";
  EXPECT_EQ(WordsShown(*l, kWordsMiniBottomId)->Text(), QStringLiteral("Add products"));
  const QImage englishBottom = bottomPicture(*l);
  ASSERT_FALSE(englishBottom.isNull());
  Term().Shot(Step("mini-english"));
  ASSERT_NO_FATAL_FAILURE(closeMini());

  // Simplified Chinese: the status line, then the mini window with every word simplified, its
  // bottom button's too, on the screen.
  ASSERT_TRUE(SwitchLanguage(kEnglish, kSimplified));
  expectNotice(0, "status-simplified");
  l = openMini();
  ASSERT_TRUE(l) << "no mini window";
  EXPECT_EQ(WordsShown(*l, kWordsMiniBottomId)->Text(), QString::fromUtf8("添加自选品种"));
  EXPECT_TRUE(WaitUntil([&] {
    const std::optional<UiLayout> now = Term().Layout();
    return now && bottomPicture(*now) != englishBottom;
  }, 10s)) << "the bottom button still shows its English words";
  Term().Shot(Step("mini-simplified"));

  // The right edge dragged in as far as it goes: nothing of the logo shows right of the first title
  // button (the logo's fill, dark or light theme, is a colour nothing else there has).
  const UiWindow* restore = WordsShown(*l, kWordsMiniRestoreId);
  const UiWindow* mini = l->ByHwnd(restore->Parent());
  ASSERT_NE(mini, nullptr);
  const unsigned long miniXid = mini->Xid();
  // The hand goes for the edge where the window stands once it has come to rest: on a loaded
  // machine the window manager or the program may still be placing it when its words are up.
  WaitManagerSettled();
  std::optional<QRect> before;
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) {
    const std::optional<QRect> now = X().Geometry(miniXid);
    const bool steady = now && before && *now == *before;
    before = now;
    return steady;
  }, 20s)) << "the mini window did not come to rest";
  const QPoint edge(before->right(), before->top() + before->height() / 2);
  DragLeft(edge, 150);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) {
    const std::optional<QRect> now = X().Geometry(miniXid);
    return now && now->width() == kWordsMiniNarrowest;
  }, 20s)) << "the mini window did not narrow to " << kWordsMiniNarrowest << " pixels";
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* r = WordsShown(now, kWordsMiniRestoreId);
    return r && r->Rect().right() < kWordsMiniNarrowest;
  }, 10s);
  ASSERT_TRUE(l) << "the title buttons did not move in";
  const QImage screen = SettledScreen();
  const std::optional<QRect> window = X().Geometry(miniXid);
  ASSERT_TRUE(window);
  int buttonsLeft = window->right();
  for (int id : {kWordsMiniPanelId, kWordsMiniRestoreId})
    if (const UiWindow* b = WordsShown(*l, id))
      if (const std::optional<QRect> r = OnScreenRect(*b)) buttonsLeft = std::min(buttonsLeft, r->left());
  const QRgb logoFills[] = {qRgb(0xC8, 0xA0, 0x32), qRgb(0x2D, 0x6C, 0xB0)};
  int logoRight = -1, logoPixels = 0;
  for (int y = window->top(); y < window->top() + 32; ++y)
    for (int x = window->left(); x <= window->right(); ++x) {
      const QRgb c = screen.pixel(x, y) | 0xFF000000u;
      if (c != logoFills[0] && c != logoFills[1]) continue;
      ++logoPixels;
      logoRight = std::max(logoRight, x);
    }
  EXPECT_GT(logoPixels, 50) << "no logo in the caption strip";
  EXPECT_LT(logoRight, buttonsLeft) << "the logo shows under or between the title buttons";
  Term().Shot(Step("mini-narrowest"));
  ASSERT_NO_FATAL_FAILURE(closeMini());
}

// Each file's size as the dialog's list writes it, by the file's name.
std::map<QString, QString> WordsSizes(const std::map<int, std::map<int, QString>>& rows) {
  std::map<QString, QString> sizes;
  for (const auto& [row, cells] : rows)
    if (cells.count(0) && cells.count(1)) sizes[cells.at(0)] = cells.at(1);
  return sizes;
}

// The formula manager's unavailable buttons are drawn as buttons (simplified Chinese), and the file
// dialog its import opens writes the files' sizes in the interface language, traditional and
// simplified; in simplified Chinese it also names the kinds of its entries, writes their dates in
// Chinese and shows the formula files' pattern in its type box; in English its side bar's places
// read whole.
TEST_P(WholeWordsXreal, TheFileDialogAndTheFormulaManagerReadInEachLanguage) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  CloseNotice();
  constexpr int kNew = 999, kModify = 1126, kDelete = 1127, kCommon = 4, kImport = 3, kExit = 2;
  std::ofstream(Term().Home() + "/small.xj", std::ios::binary) << std::string(131, 'x');
  std::ofstream(Term().Home() + "/large.xj", std::ios::binary) << std::string(6206, 'x');
  const auto openManager = [&](const WordsLanguage& language, const char* remove) {
    EXPECT_TRUE(ChooseMenu({language.charts}, {{language.indicators}})) << language.name << ": no formula manager in the menu";
    std::optional<UiLayout> shown = Term().WaitFor([this, remove](const UiLayout& now) {
      const UiWindow* button = WordsShown(now, kDelete);
      return WordsShown(now, kNew) && button && !button->Enabled() && button->Text() == QString::fromUtf8(remove) &&
             OnScreen(button->Xid());
    }, 20s);
    // Its buttons where the window manager put it: a click aimed before that lands beside it.
    if (shown && WaitManagerSettled()) shown = Term().Layout();
    return shown;
  };
  // The import: the toolkit's file dialog over the program folder with its two formula files; its
  // list (the cells' texts by row and column) once it shows them.
  const auto importList = [&](const UiWindow& import) {
    std::map<int, std::map<int, QString>> rows;
    if (!ClickWindow(import)) return rows;
    QJsonObject list;
    const std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
      for (const QJsonValue& w : now.toolkitWindows)
        for (const QJsonValue& v : w.toObject()["lists"].toArray())
          for (const QJsonValue& c : v.toObject()["cells"].toArray())
            if (c.toObject()["text"].toString() == QStringLiteral("small.xj")) {
              list = v.toObject();
              return true;
            }
      return false;
    }, 30s);
    if (!l) return rows;
    Term().Layout();
    for (const QJsonValue& v : list["cells"].toArray())
      rows[v.toObject()["row"].toInt()][v.toObject()["column"].toInt()] = v.toObject()["text"].toString();
    return rows;
  };
  const auto closeFileDialog = [&] {
    X().Key("Escape");
    return Term().WaitFor([](const UiLayout& now) {
      for (const QJsonValue& w : now.toolkitWindows)
        if (w.toObject()["kind"].toString() == "QFileDialog") return false;
      return true;
    }, 20s).has_value();
  };
  // The manager's exit button closes it.
  const auto closeManager = [&] {
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return WordsShown(now, kNew) != nullptr; }, 10s);
    ASSERT_TRUE(l);
    const QString manager = WordsShown(*l, kNew)->Parent();
    const UiWindow* exit = l->Control(manager, kExit);
    ASSERT_NE(exit, nullptr) << "no exit button on the manager";
    ASSERT_TRUE(ClickWindow(*exit));
    EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* w = now.ByHwnd(manager);
      return !w || !w->Visible();
    }, 20s)) << "the manager stayed";
  };

  // Traditional Chinese, the first login's language: the sizes in its words.
  {
    std::optional<UiLayout> l = openManager(kTraditional, "刪除");
    ASSERT_TRUE(l) << "no formula manager in traditional Chinese";
    const std::map<QString, QString> sizes = WordsSizes(importList(*WordsShown(*l, kImport)));
    Term().Shot(Step("file-dialog-traditional"));
    EXPECT_EQ(sizes.count(QStringLiteral("small.xj")) ? sizes.at(QStringLiteral("small.xj")).toStdString() : "no row",
              "131 位元組");
    EXPECT_EQ(sizes.count(QStringLiteral("large.xj")) ? sizes.at(QStringLiteral("large.xj")).toStdString() : "no row",
              "6.06 KB");
    ASSERT_TRUE(closeFileDialog()) << "the file dialog stayed";
    ASSERT_NO_FATAL_FAILURE(closeManager());
  }

  ASSERT_TRUE(SwitchLanguage(kTraditional, kSimplified));
  std::optional<UiLayout> l = openManager(kSimplified, "删除");
  ASSERT_TRUE(l) << "no formula manager with its unavailable buttons";
  QImage screen = SettledScreen();
  l = Term().Layout();
  // Each unavailable button shows the face the available one shows (near its left edge, clear of
  // its label), not the bare window under it.
  const std::optional<QRect> available = OnScreenRect(*WordsShown(*l, kNew));
  ASSERT_TRUE(available);
  const QPoint faceAt(4, available->height() / 2);
  const QRgb face = screen.pixel(available->topLeft() + faceAt);
  for (int id : {kModify, kDelete, kCommon}) {
    const UiWindow* b = WordsShown(*l, id);
    ASSERT_NE(b, nullptr) << id;
    EXPECT_FALSE(b->Enabled()) << b->Text().toStdString();
    const std::optional<QRect> r = OnScreenRect(*b);
    ASSERT_TRUE(r);
    EXPECT_EQ(screen.pixel(r->topLeft() + faceAt), face) << b->Text().toStdString() << " is drawn without its face";
  }
  Term().Shot(Step("formula-manager-simplified"));

  const std::map<int, std::map<int, QString>> rows = importList(*WordsShown(*l, kImport));
  ASSERT_FALSE(rows.empty()) << "no file dialog with its list in simplified Chinese";
  Term().Shot(Step("file-dialog-simplified"));
  const QRegularExpression chineseDate(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\d{2}:\\d{2}$"));
  int folders = 0;
  for (const auto& [row, cells] : rows) {
    const QString name = cells.count(0) ? cells.at(0) : QString();
    if (cells.count(3)) {
      EXPECT_TRUE(chineseDate.match(cells.at(3)).hasMatch()) << name.toStdString() << ": " << cells.at(3).toStdString();
    }
    if (name.isEmpty() || !std::filesystem::is_directory(Term().Home() + "/" + name.toStdString())) continue;
    ++folders;
    EXPECT_EQ(cells.count(2) ? cells.at(2) : QString(), QString::fromUtf8("文件夹")) << name.toStdString();
  }
  EXPECT_GT(folders, 2) << "the dialog lists no folders of the program folder";
  // The sizes in Chinese words, and the type box names the kind without an empty description.
  std::map<QString, QString> sizes = WordsSizes(rows);
  EXPECT_EQ(sizes[QStringLiteral("small.xj")].toStdString(), "131 字节");
  EXPECT_EQ(sizes[QStringLiteral("large.xj")].toStdString(), "6.06 KB");
  QString typeBox;
  const std::optional<UiLayout> shown = Term().Layout();
  ASSERT_TRUE(shown);
  for (const QJsonValue& w : shown->toolkitWindows)
    for (const QJsonValue& b : w.toObject()["boxes"].toArray())
      if (b.toObject()["name"].toString() == QStringLiteral("fileTypeCombo")) typeBox = b.toObject()["text"].toString();
  EXPECT_EQ(typeBox.toStdString(), "*.xj");
  EXPECT_TRUE(closeFileDialog()) << "the file dialog stayed: " << [&] {
    std::string kinds;
    if (const std::optional<UiLayout> now = Term().Layout())
      for (const QJsonValue& w : now->toolkitWindows) kinds += w.toObject()["kind"].toString().toStdString() + " ";
    return kinds;
  }();
  ASSERT_NO_FATAL_FAILURE(closeManager());

  // English: the side bar's places read whole ("Computer" was cut to "Com..." where the Chinese
  // names fit).
  ASSERT_TRUE(SwitchLanguage(kSimplified, kEnglish));
  l = openManager(kEnglish, "Delete");
  ASSERT_TRUE(l) << "no formula manager in English";
  ASSERT_FALSE(importList(*WordsShown(*l, kImport)).empty()) << "no file dialog with its list in English";
  screen = SettledScreen();
  Term().Shot(Step("file-dialog-english"));
  const std::optional<UiLayout> dialogShown = Term().Layout();
  ASSERT_TRUE(dialogShown);
  int places = 0;
  bool computer = false;
  for (const QJsonValue& w : dialogShown->toolkitWindows) {
    if (w.toObject()["kind"].toString() != "QFileDialog") continue;
    const std::optional<QPoint> origin = X().Origin(w.toObject()["xid"].toString().toULong());
    ASSERT_TRUE(origin);
    for (const QJsonValue& v : w.toObject()["lists"].toArray()) {
      const QJsonObject list = v.toObject();
      // The side bar: the list of one column (the files' list has four).
      if (list["titles"].toArray().size() != 1) continue;
      const QRect bar = WordsSpotRect(list).translated(*origin);
      for (const QJsonValue& c : list["cells"].toArray()) {
        const QString name = c.toObject()["text"].toString();
        const QRect cell = WordsSpotRect(c.toObject()).translated(*origin);
        // The row from its icon to the bar's right edge.
        const QRect row(cell.left(), cell.top() + 2, bar.right() - 2 - cell.left(), cell.height() - 4);
        const std::vector<WordsInkColumn> ink = WordsInkColumns(screen, row, WordsBackground(screen, row));
        ++places;
        computer = computer || name == QStringLiteral("Computer");
        EXPECT_FALSE(ink.empty()) << name.toStdString() << " is not drawn";
        // An ellipsis anywhere in the row (a name ending in "r" ends in short columns too).
        EXPECT_FALSE(WordsHoldsDots(ink)) << "the side bar cuts " << name.toStdString();
      }
    }
  }
  EXPECT_GT(places, 0) << "no side bar in the file dialog";
  EXPECT_TRUE(computer) << "the side bar does not offer the computer";
  ASSERT_TRUE(closeFileDialog()) << "the file dialog stayed";
  ASSERT_NO_FATAL_FAILURE(closeManager());
}

// The tool bar and the status bar hidden from the View menu leave no band: the page takes their
// room at once, and shown again they take it back (traditional Chinese, English, simplified).
TEST_P(WholeWordsXreal, HidingTheToolBarOrTheStatusBarLeavesNoBand) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  CloseNotice();
  const auto frameChild = [&](const UiLayout& now, int id) { return now.Control(frameHwnd_, id); };
  // The bars by what they show: the tool bar's buttons, the status bar's notice line.
  const auto barWith = [&](const UiLayout& now, const char* spot) {
    return now.Find([&](const UiWindow& w) {
      if (!w.Visible() || w.Parent() != frameHwnd_) return false;
      for (const QJsonValue& v : w.o["spots"].toArray())
        if (v.toObject()["name"].toString().startsWith(QString::fromLatin1(spot))) return true;
      return false;
    });
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    return frameChild(now, kWordsPageId) && barWith(now, "toolbar:") && barWith(now, "statusbar-notice");
  }, 20s);
  ASSERT_TRUE(l) << "no page, tool bar or status bar";
  const QString toolBarHwnd = barWith(*l, "toolbar:")->Hwnd(), statusBarHwnd = barWith(*l, "statusbar-notice")->Hwnd();
  const QRect page = frameChild(*l, kWordsPageId)->Rect(), toolBar = l->ByHwnd(toolBarHwnd)->Rect(),
              statusBar = l->ByHwnd(statusBarHwnd)->Rect();
  ASSERT_EQ(page.top(), toolBar.bottom() + 1);
  ASSERT_EQ(page.bottom() + 1, statusBar.top());
  const std::optional<QPoint> origin = X().Origin(frameChild(*l, kWordsPageId)->Xid());
  ASSERT_TRUE(origin);

  // Toggles a bar from the View menu of `language` and checks the page's edges and the band.
  bool toolBarHidden = false, statusBarHidden = false;
  const auto toggle = [&](const WordsLanguage& language, bool tool, bool hide, const std::string& step) {
    (tool ? toolBarHidden : statusBarHidden) = hide;
    const QRect band = tool ? toolBar : statusBar;
    ASSERT_TRUE(ChooseMenu({language.system}, {{language.view}, {tool ? language.toolBar : language.statusBar}}))
        << step << ": no such View entry";
    QRect want = page;
    if (toolBarHidden) want.setTop(toolBar.top());
    if (statusBarHidden) want.setBottom(statusBar.bottom());
    std::string seen;
    const std::optional<UiLayout> done = Term().WaitFor([&](const UiLayout& now) {
      const UiWindow* bar = now.ByHwnd(tool ? toolBarHwnd : statusBarHwnd);
      const UiWindow* p = frameChild(now, kWordsPageId);
      if (!p || !bar || bar->Visible() == hide) return false;
      const QRect r = p->Rect();
      seen = std::to_string(r.top()) + ".." + std::to_string(r.bottom());
      return r == want;
    }, 20s);
    EXPECT_TRUE(done) << step << ": the page spans " << seen << ", not " << want.top() << ".." << want.bottom();
    // On the screen: where the bar stood the page draws (no band of one colour), or the bar again.
    const QImage screen = SettledScreen();
    const QRect onScreen = band.translated(*origin);
    long same = 0;
    const QRgb background = WordsBackground(screen, onScreen);
    for (int y = onScreen.top(); y <= onScreen.bottom(); ++y)
      for (int x = onScreen.left(); x <= onScreen.right(); ++x) same += (screen.pixel(x, y) | 0xFF000000u) == background;
    EXPECT_LT(double(same) / double(onScreen.width() * onScreen.height()), 0.9) << step << ": a band of one colour is left";
    Term().Shot(Step(step));
  };
  ASSERT_NO_FATAL_FAILURE(toggle(kTraditional, true, true, "toolbar-hidden-traditional"));
  ASSERT_NO_FATAL_FAILURE(toggle(kTraditional, true, false, "toolbar-shown-traditional"));
  ASSERT_TRUE(SwitchLanguage(kTraditional, kEnglish));
  ASSERT_NO_FATAL_FAILURE(toggle(kEnglish, false, true, "statusbar-hidden-english"));
  ASSERT_NO_FATAL_FAILURE(toggle(kEnglish, false, false, "statusbar-shown-english"));
  ASSERT_TRUE(SwitchLanguage(kEnglish, kSimplified));
  ASSERT_NO_FATAL_FAILURE(toggle(kSimplified, true, true, "toolbar-hidden-simplified"));
  ASSERT_NO_FATAL_FAILURE(toggle(kSimplified, false, true, "statusbar-hidden-simplified"));
}

// English on the small screen: Transaction > Contract Specifications shows every item whole (its
// column as wide as its words: "Min. stop dist..." and "Swap (long/sh..." were cut in 105 pixels
// while the values had room) with the window on the screen; Analysis > Reference Lines is wide
// enough for the window manager to show its caption whole (186 pixels showed "Refe... Lines").
TEST_P(WholeWordsXreal, TheSpecificationsAndTheReferenceLinesReadWholeInEnglish) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  CloseNotice();
  ASSERT_TRUE(SwitchLanguage(kTraditional, kEnglish));
  ASSERT_TRUE(ChooseMenu({kEnglish.trade}, {{"Contract Specifications"}})) << "no specifications in the menu";
  const auto specGrid = [](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Visible() && w.Id() == kWordsSpecGridId && w.Spot("cell:1,0"); });
  };
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* grid = specGrid(now);
    const UiWindow* dialog = grid ? now.ByHwnd(grid->Parent()) : nullptr;
    return dialog && dialog->Xid() && OnScreen(dialog->Xid());
  }, 30s);
  ASSERT_TRUE(l) << "the contract specifications did not show";
  if (GetParam()) WaitManagerSettled();
  QImage screen = SettledScreen();
  l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* grid = specGrid(*l);
  ASSERT_NE(grid, nullptr);
  const UiWindow* dialog = l->ByHwnd(grid->Parent());
  ASSERT_NE(dialog, nullptr);
  const std::optional<QRect> whole = OnScreenRect(*dialog);
  ASSERT_TRUE(whole);
  EXPECT_TRUE(QRect(QPoint(0, 0), ScreenSize()).contains(*whole)) << "the window runs off the screen";
  int items = 0;
  for (const QJsonValue& v : grid->o["spots"].toArray()) {
    const QJsonObject spot = v.toObject();
    const auto [row, column] = CellOf(spot);
    if (row < 1 || column != 0 || spot["text"].toString().isEmpty()) continue;
    const std::optional<QRect> cell = SpotOnScreen(*grid, spot);
    ASSERT_TRUE(cell);
    if (!QRect(QPoint(0, 0), ScreenSize()).contains(*cell)) continue;  // a row scrolled out of view
    ++items;
    const QRect text(cell->left() + 1, cell->top() + 2, cell->width() - 2, cell->height() - 4);
    const std::vector<WordsInkColumn> ink = WordsInkColumns(screen, text, WordsBackground(screen, text));
    const std::string words = spot["text"].toString().toStdString();
    ASSERT_FALSE(ink.empty()) << words << ": not drawn";
    EXPECT_FALSE(WordsEndsInDots(ink)) << words << " is cut";
    EXPECT_LE(ink.back().x, cell->right() - 2) << words << " runs to its cell's edge";
  }
  EXPECT_GT(items, 8) << "the grid shows too few items";
  Term().Shot(Step("specifications-english"));
  X().Key("Escape");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return specGrid(now) == nullptr; }, 20s))
      << "Escape left the specifications open";

  // The chart made active by a click into it brings the Analysis menu.
  const auto chart = [](const UiLayout& now) {
    return now.Find([](const UiWindow& w) {
      const std::optional<QJsonObject> mode = w.Spot("mode");
      return w.Visible() && mode && (*mode)["text"].toString() == "0" && w.Spot("kline-plot");
    });
  };
  l = Term().WaitFor([&](const UiLayout& now) { return chart(now) != nullptr; }, 20s);
  ASSERT_TRUE(l) << "the page shows no K-line chart";
  const std::optional<QPoint> plot = Term().SpotCentre(*chart(*l), "kline-plot");
  ASSERT_TRUE(plot);
  X().Click(*plot);
  ASSERT_TRUE(ChooseMenu({"Analysis"}, {{"Reference Lines"}})) << "no reference lines in the Analysis menu";
  const auto referenceWindow = [](const UiLayout& now) {
    const UiWindow* edit = now.Find([](const UiWindow& w) { return w.Visible() && w.Id() == kWordsReferenceEditId; });
    return edit ? now.ByHwnd(edit->Parent()) : nullptr;
  };
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* w = referenceWindow(now);
    return w && w->Xid() && OnScreen(w->Xid());
  }, 20s);
  ASSERT_TRUE(l) << "the reference lines did not show";
  const UiWindow* reference = referenceWindow(*l);
  ASSERT_NE(reference, nullptr);
  EXPECT_EQ(reference->Text().toStdString(), "Reference Lines");
  const unsigned long referenceXid = reference->Xid();
  if (GetParam()) {
    // The window manager's title bar over the window: the caption's ink, left of the buttons.
    WaitManagerSettled();
    std::optional<QPoint> close, origin;
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) {
      close = X().CloseButton(referenceXid);
      origin = X().Origin(referenceXid);
      return close && origin;
    }, 20s)) << "the window manager drew no title bar";
    screen = SettledScreen();
    const int bar = 2 * (origin->y() - close->y());
    const QRect caption(origin->x(), origin->y() - bar + 3, close->x() - bar - origin->x(), bar - 6);
    const std::vector<WordsInkColumn> ink = WordsInkColumns(screen, caption, WordsBackground(screen, caption));
    EXPECT_GT(ink.size(), 40u) << "no caption in the title bar";
    EXPECT_FALSE(WordsHoldsDots(ink)) << "the window manager cut the caption";
  }
  const std::optional<QRect> frame = X().Geometry(referenceXid);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(QRect(QPoint(0, 0), ScreenSize()).contains(*frame)) << "the window runs off the screen";
  Term().Shot(Step("reference-lines-english"));
  X().Key("Escape");
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) { return referenceWindow(now) == nullptr; }, 20s))
      << "Escape left the reference lines open";
}

std::string WholeWordsManagerName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "UnderOpenbox" : "Bare";
}
INSTANTIATE_TEST_SUITE_P(, WholeWordsXreal, ::testing::Values(false, true), WholeWordsManagerName);

}  // namespace
}  // namespace xreal
