// The Trade menu and the order panel on a real X display under a window manager, with the pointer
// and the keys: the trade settings store a fixed volume; the account report and the trade-record
// page show the broker's pages for the session; a bought lot of gold is closed with the positions
// page's batch close (the row menu offers it too); the account pages and the tool bar's deposit
// open the broker's pages in the desktop's browser; the contract specifications show gold's sheet.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "XrealKit.h"
#include "demoserver/Broker.h"
#include "demoserver/ReportPageService.h"

namespace xreal {
namespace {

constexpr int kTradeMenuSettingsOkId = 4058;      // the trade settings' OK button
constexpr int kTradeMenuFixedRadioId = 4056;      // page 2: the fixed volume
constexpr int kTradeMenuVolumeBoxId = 4057;       // page 2: the fixed volume's box
constexpr int kTradeMenuOrderConfirmId = 1362;    // the order dialog's confirm button
constexpr int kTradeMenuOrderLotsId = 1338;       // the order dialog's lots box
constexpr int kTradeMenuPositionsGridId = 1370;   // the order panel's positions list
constexpr int kTradeMenuBatchButtonId = 5002;     // the positions page's batch close
constexpr int kTradeMenuCloseConfirmId = 1364;    // the close dialog's confirm button
constexpr int kTradeMenuCloseCancelId = 1365;     // and its cancel button
constexpr int kTradeMenuBatchProductId = 2101;    // the batch close's product list
constexpr int kTradeMenuSpecsGridId = 10001;      // the specifications' sheet
constexpr int kTradeMenuSpecsTitleId = 33801;     // and the product name over it

std::string TradeMenuFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class TradeMenuXreal : public XrealTest {
 protected:
  std::vector<_st_Data2_Pos> BrokerPositions() {
    return Brk().Server().WithBroker([](demo::Broker& b) { return b.Book().PositionsOf(80001); });
  }
  // The digests of 80001's session tokens, as the broker's pages accept them.
  std::vector<std::string> SessionDigests() {
    return Brk().Server().WithBroker([](demo::Broker& b) {
      std::vector<std::string> out;
      for (const std::string& token : b.Book().accounts.at(80001).tokens) out.push_back(demo::DigestText(token));
      return out;
    });
  }
  // A click at a user's pace: the pointer rests on the window, and the button is held until the
  // program has taken the press.
  void Click(const UiWindow& w) {
    std::optional<QPoint> at = Term().Centre(w);
    ASSERT_TRUE(at);
    HumanClick(*at);
  }
  // A shown top-level window that holds control `id`.
  static const UiWindow* DialogWith(const UiLayout& l, int id) {
    return l.Find([&](const UiWindow& w) { return !w.Child() && w.Visible() && l.Control(w.Hwnd(), id); });
  }
  // A shown window that shows a page titled `title`.
  static const UiWindow* PageTitled(const UiLayout& l, const QString& title) {
    return l.Find([&](const UiWindow& w) {
      if (!w.Visible()) return false;
      for (const QJsonValue& p : w.Pages())
        if (p.toObject()["title"].toString() == title) return true;
      return false;
    });
  }
  // The page the desktop's opener was handed last, as the browser shows it.
  FetchedPage OpenedPage(size_t before) {
    std::vector<std::string> calls;
    Term().WaitFor([&](const UiLayout&) { return (calls = Term().ProgramCalls("xdg-open")).size() > before; }, 30s);
    if (calls.size() <= before) return {};
    return FetchPage(calls.back());
  }
};

TEST_F(TradeMenuXreal, SettingsReportsBatchCloseAccountPagesAndSpecifications) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  Term().AddProgram("xdg-open");
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());

  // --- Trade settings: the second tab, a fixed volume of 0.30, OK: the user's file holds it.
  ASSERT_TRUE(ChooseMenu({"交易"}, {{"交易設置"}})) << "no trade settings in the Trade menu";
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = DialogWith(now, kTradeMenuSettingsOkId);
    return d && d->Xid() && OnScreen(d->Xid());
  });
  ASSERT_TRUE(l) << "the trade settings did not show";
  const QString settings = DialogWith(*l, kTradeMenuSettingsOkId)->Hwnd();
  Term().Shot("1-trade-settings");
  std::optional<FoundSpot> tab = FindSpot(*l, [&](const UiWindow& w, const QJsonObject& s) {
    return w.Parent() == settings && s["name"].toString() == "tab:1";
  });
  ASSERT_TRUE(tab) << "no second tab";
  std::optional<QPoint> at = SpotPoint(*tab);
  ASSERT_TRUE(at);
  HumanClick(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Id() == kTradeMenuVolumeBoxId && w.Visible() && w.Class() != "Button"; });
  }, 10s);
  ASSERT_TRUE(l) << "the second tab shows no volume box";
  const UiWindow* fixed = l->Find([](const UiWindow& w) { return w.Id() == kTradeMenuFixedRadioId && w.Visible(); });
  ASSERT_NE(fixed, nullptr);
  ASSERT_NO_FATAL_FAILURE(Click(*fixed));
  const UiWindow* box = l->Find([](const UiWindow& w) { return w.Id() == kTradeMenuVolumeBoxId && w.Visible() && w.Class() != "Button"; });
  const UiWindow* boxEdit = l->Control(box->Hwnd(), 1001);
  // The box takes the keys once a click has given it the focus (a click while the radio's release
  // is being handled may not: the user clicks again).
  const QString boxHwnd = box->Hwnd(), editHwnd = boxEdit ? boxEdit->Hwnd() : QString();
  const auto boxTakesKeys = [&](const UiLayout& now) { return TakesKeys(now, boxHwnd) || (!editHwnd.isEmpty() && TakesKeys(now, editHwnd)); };
  ASSERT_NO_FATAL_FAILURE(Click(boxEdit ? *boxEdit : *box));
  for (int attempt = 0; attempt < 3 && !Term().WaitFor(boxTakesKeys, 2s); ++attempt)
    ASSERT_NO_FATAL_FAILURE(Click(boxEdit ? *boxEdit : *box));
  ASSERT_TRUE(Term().WaitFor(boxTakesKeys, 5s)) << "the volume box takes no keys";
  X().Key("End");
  for (int i = 0; i < 8; ++i) X().Key("BackSpace");
  X().Type("0.30");
  Term().Shot("2-fixed-volume");
  l = Term().Layout();
  ASSERT_TRUE(l);
  ASSERT_NO_FATAL_FAILURE(Click(*l->Control(settings, kTradeMenuSettingsOkId)));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = now.ByHwnd(settings);
    return !d || !d->Visible();
  }, 10s)) << "OK left the trade settings open";
  const std::string stored = TradeMenuFile(Term().Home() + "/UserData/80001/TradeSetting.ini");
  EXPECT_NE(stored.find("IsConstVol=1"), std::string::npos) << stored;
  EXPECT_NE(stored.find("ConstVol=0.30"), std::string::npos) << stored;

  // --- Gold bought from the board's buy price, at the fixed volume.
  l = Term().WaitFor([&](const UiLayout& now) { return FindGoldBuyPriceCell(now).has_value(); });
  ASSERT_TRUE(l) << "no gold buy price on the quote board";
  std::optional<FoundSpot> ask = FindGoldBuyPriceCell(*l);
  at = SpotPoint(*ask);
  ASSERT_TRUE(at);
  HumanClick(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* confirm = now.Find([](const UiWindow& w) { return w.Id() == kTradeMenuOrderConfirmId && w.Visible() && w.Enabled(); });
    return confirm && confirm->Xid() != 0;
  }, 20s);
  ASSERT_TRUE(l) << "no order dialog";
  const UiWindow* confirm = l->Find([](const UiWindow& w) { return w.Id() == kTradeMenuOrderConfirmId && w.Visible(); });
  const QString orderHwnd = confirm->Parent();
  // The order opens with the fixed volume just set, not the product's smallest lots (0.10).
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = now.ByHwnd(orderHwnd);
    return d && d->Xid() && OnScreen(d->Xid());
  }, 10s);
  ASSERT_TRUE(l) << "the order dialog is not on the screen";
  confirm = l->Control(orderHwnd, kTradeMenuOrderConfirmId);
  ASSERT_NE(confirm, nullptr);
  const UiWindow* lots = l->Control(orderHwnd, kTradeMenuOrderLotsId);
  ASSERT_NE(lots, nullptr) << "the order dialog has no lots box";
  EXPECT_EQ(lots->Text(), "0.30");
  Term().Shot("2b-order-fixed-volume");
  ASSERT_NO_FATAL_FAILURE(Click(*confirm));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return BrokerPositions().size() == 1; }, 30s)) << "the broker holds no position";
  EXPECT_DOUBLE_EQ(BrokerPositions()[0].volume, 0.30) << "the broker's position is not of the fixed volume";
  // The broker books the fill a moment before the dialog hears of it, and the dialog ignores
  // Escape while it still shows the submission (the user must see the outcome). A user presses
  // Escape on the result page: its first button then offers a new order.
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* next = now.Control(orderHwnd, kTradeMenuOrderConfirmId);
    return next && next->Text() == QStringLiteral("繼續下單");
  }, 30s)) << "the order dialog shows no result";
  X().Key("Escape");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = now.ByHwnd(orderHwnd);
    return !d || !d->Visible();
  }, 10s)) << "Escape left the order dialog open";

  // --- The account report: the broker's page for this session, in the terminal's language,
  // centred on the screen. Its first opening starts the web engine, which takes a second or more:
  // the window shows the (dark theme's) busy page meanwhile, never a blank white window.
  ASSERT_TRUE(ChooseMenu({"交易"}, {{"報表"}})) << "no report item";
  const QString reportTitle = QStringLiteral("賬戶報表 80001");
  const auto reportCame = [&](const UiLayout& now) { return PageTitled(now, reportTitle) != nullptr; };
  int blankSamples = 0, busySamples = 0;
  for (const auto end = std::chrono::steady_clock::now() + testwait::Budget(30s); std::chrono::steady_clock::now() < end;) {
    const std::optional<UiLayout> before = Term().Layout();
    if (!before || reportCame(*before)) break;
    const UiWindow* window = before->Find([](const UiWindow& w) {
      return !w.Child() && w.Visible() && w.Xid() && w.Text() == QStringLiteral("賬戶報表");
    });
    if (!window || !OnScreen(window->Xid())) continue;
    const std::optional<QPoint> at = X().Origin(window->Xid());
    if (!at) continue;
    const QColor seen = X().Screen().pixelColor(*at + QPoint(window->Rect().left() + 8, window->Rect().bottom() - 8));
    if (seen == QColor(0x16, 0x18, 0x1D)) ++busySamples;
    // White while the report had still not come (asked after the picture): a blank window.
    const std::optional<UiLayout> after = Term().Layout();
    if (seen == QColor(Qt::white) && after && !reportCame(*after)) ++blankSamples;
  }
  EXPECT_EQ(blankSamples, 0) << "the report window stood blank and white before the report came";
  std::cout << "report window: " << busySamples << " pictures of the busy page, " << blankSamples
            << " of a blank window before the report\n";
  l = Term().WaitFor([&](const UiLayout& now) { return PageTitled(now, reportTitle) != nullptr; }, 30s);
  ASSERT_TRUE(l) << "the report window shows no account report; pages shown: " << [&] {
    std::string shown;
    if (const auto last = Term().Layout())
      last->Find([&](const UiWindow& w) {
        for (const QJsonValue& p : w.Pages())
          shown += (p.toObject()["url"].toString() + " '" + p.toObject()["title"].toString() + "' ").toStdString();
        return false;
      });
    return shown;
  }();
  const UiWindow* report = PageTitled(*l, reportTitle);
  const UiWindow* reportTop = report->Child() ? l->Find([&](const UiWindow& w) { return w.Xid() == report->Xid() && !w.Child(); }) : report;
  ASSERT_NE(reportTop, nullptr);
  std::optional<QPoint> origin = X().Origin(reportTop->Xid());
  ASSERT_TRUE(origin);
  // The page fills the window: its white reaches the window's lower left corner once it is drawn
  // (the login's notice at the bottom right of the screen may lie over the other one).
  const QPoint corner = *origin + QPoint(reportTop->Rect().left() + 8, reportTop->Rect().bottom() - 8);
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout&) { return X().Screen().pixelColor(corner) == QColor(Qt::white); }, 20s))
      << "the report page does not fill its window";
  Term().Shot("3-account-report");
  // A captioned window: the window manager's title bar reads the page's title and has a close
  // button; the window with its title bar lies inside the screen.
  EXPECT_TRUE(X().CloseButton(reportTop->Xid()).has_value()) << "the report window has no title bar";
  EXPECT_EQ(X().Title(reportTop->Xid()), QStringLiteral("賬戶報表"));
  if (std::optional<QRect> g = X().Geometry(reportTop->Xid())) {
    EXPECT_TRUE(QRect(0, 20, X().Width(), X().Height() - 20).contains(*g)) << "the report window leaves the screen";
  }
  const QPoint centre = *origin + reportTop->Rect().center();
  EXPECT_LE(std::abs(centre.x() - X().Width() / 2), 40) << "the report window stands at x " << origin->x();
  EXPECT_LE(std::abs(centre.y() - X().Height() / 2), 60) << "the report window stands at y " << origin->y();
  const std::vector<std::string> digests = SessionDigests();
  EXPECT_NE(std::find(digests.begin(), digests.end(), Brk().Server().ReportPages().LastAcceptedSession()), digests.end())
      << "the broker served the report to another session";
  // Escape closes it as it opened: with the keyboard, no click into the page first.
  X().Key("Escape");
  EXPECT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !PageTitled(now, reportTitle); }, 10s))
      << "Escape left the report window open";

  // --- The trade record: signed on, the broker's page of the day's deals.
  ASSERT_TRUE(ChooseMenu({"交易"}, {{"交易記錄"}})) << "no trade-record item";
  const QString recordTitle = QStringLiteral("交易記錄 80001");
  l = Term().WaitFor([&](const UiLayout& now) { return PageTitled(now, recordTitle) != nullptr; }, 30s);
  ASSERT_TRUE(l) << "the trade-record item opened no trade-record page";
  Term().Layout();
  Term().Shot("4-trade-record");
  EXPECT_NE(std::find(digests.begin(), digests.end(), Brk().Server().ReportPages().LastAcceptedSession()), digests.end());
  // The close button of the window's caption closes it.
  std::optional<QPoint> close = X().CloseButton(PageTitled(*l, recordTitle)->Xid());
  ASSERT_TRUE(close) << "the trade-record window has no caption";
  X().MoveTo(*close);
  Term().Layout();
  X().Click(*close);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !PageTitled(now, recordTitle); }, 10s))
      << "the trade-record page stayed open";

  // --- The positions row: its menu offers the batch close; the page's button does it.
  const auto positionCell = [](int row, int column) {
    return [row, column](const UiWindow& w, const QJsonObject& s) {
      return w.Id() == kTradeMenuPositionsGridId && w.Xid() != 0 && s["name"].toString() == QString("cell:%1,%2").arg(row).arg(column);
    };
  };
  l = Term().WaitFor([&](const UiLayout& now) {
    std::optional<FoundSpot> cell = FindSpot(now, positionCell(1, 0));
    return cell && !cell->spot["text"].toString().isEmpty();
  }, 20s);
  ASSERT_TRUE(l) << "no position row on the order panel";
  at = SpotPoint(*FindSpot(*l, positionCell(1, 0)));
  ASSERT_TRUE(at);
  // A right click lost under load is made again, as a user would.
  bool chosen = false;
  for (int attempt = 0; attempt < 3 && !chosen; ++attempt) {
    X().MoveTo(*at);
    X().Click(*at, 3);
    chosen = ChooseFromPopup([](const QString& t) { return t == QStringLiteral("批量平倉"); });
  }
  ASSERT_TRUE(chosen) << "the row menu offers no batch close";
  const auto batchDialog = [](const UiLayout& now) { return DialogWith(now, kTradeMenuBatchProductId); };
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = batchDialog(now);
    return d && d->Xid() && OnScreen(d->Xid());
  }, 20s);
  ASSERT_TRUE(l) << "the row menu opened no batch close";
  // The product by its name, as the board and the panel name it, not by its code.
  EXPECT_EQ(l->Control(batchDialog(*l)->Hwnd(), kTradeMenuBatchProductId)->Text(), QStringLiteral("現貨黃金"))
      << l->Control(batchDialog(*l)->Hwnd(), kTradeMenuBatchProductId)->Text().toStdString();
  Term().Shot("5-batch-from-the-menu");
  ASSERT_NO_FATAL_FAILURE(Click(*l->Control(batchDialog(*l)->Hwnd(), kTradeMenuCloseCancelId)));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !batchDialog(now); }, 10s)) << "Cancel left the batch close open";
  l = Term().Layout();
  ASSERT_TRUE(l);
  at = SpotPoint(*FindSpot(*l, positionCell(1, 0)));
  ASSERT_TRUE(at);
  HumanClick(*at);
  const UiWindow* batch = l->Find([](const UiWindow& w) { return w.Id() == kTradeMenuBatchButtonId && w.Visible(); });
  ASSERT_NE(batch, nullptr) << "the positions page shows no batch close";
  ASSERT_NO_FATAL_FAILURE(Click(*batch));
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = batchDialog(now);
    return d && d->Xid() && OnScreen(d->Xid()) && now.Control(d->Hwnd(), kTradeMenuCloseConfirmId);
  }, 20s);
  ASSERT_TRUE(l) << "the batch button opened no batch close";
  Term().Shot("6-batch-close");
  ASSERT_NO_FATAL_FAILURE(Click(*l->Control(batchDialog(*l)->Hwnd(), kTradeMenuCloseConfirmId)));
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return BrokerPositions().empty(); }, 30s))
      << "the broker still holds " << BrokerPositions().size() << " position(s)";
  X().Key("Escape");

  // --- The account pages and the tool bar's deposit: the broker's pages in the desktop's browser.
  const struct {
    const char* item;
    const char* title;
  } pages[] = {{"取款", "Withdrawal"}, {"更改密碼", "Change password"}, {"更改個人資料", "Personal details"}};
  for (const auto& page : pages) {
    const size_t before = Term().ProgramCalls("xdg-open").size();
    ASSERT_TRUE(ChooseMenu({"交易"}, {{QString::fromUtf8(page.item)}})) << "no " << page.item;
    const FetchedPage shown = OpenedPage(before);
    EXPECT_EQ(shown.status, 200) << page.item;
    EXPECT_EQ(shown.title, page.title) << page.item;
  }
  const size_t before = Term().ProgramCalls("xdg-open").size();
  l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* bar = l->Find([](const UiWindow& w) { return w.Visible() && w.Spot("toolbar:51056"); });
  ASSERT_NE(bar, nullptr) << "no deposit button on the tool bar";
  at = Term().SpotCentre(*bar, "toolbar:51056");
  ASSERT_TRUE(at);
  HumanClick(*at);
  const FetchedPage deposit = OpenedPage(before);
  EXPECT_EQ(deposit.title, "Deposit");

  // --- The contract specifications of the board's product (gold, picked on the board).
  l = Term().Layout();
  ASSERT_TRUE(l);
  const std::optional<FoundSpot> gold = FindSpot(*l, [](const UiWindow& w, const QJsonObject& s) {
    return s["name"].toString().startsWith("cell:") && IsGoldName(s["text"].toString()) && w.Class() == "MFCGridCtrl";
  });
  ASSERT_TRUE(gold) << "no gold row on the quote board";
  at = SpotPoint(*gold);
  ASSERT_TRUE(at);
  HumanClick(*at);
  Term().Layout();
  ASSERT_TRUE(ChooseMenu({"交易"}, {{"合約細則"}})) << "no specifications item";
  // Gold's sheet: its name over the rows, and the broker's base currency of gold among them.
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* title = now.Find([](const UiWindow& w) { return w.Id() == kTradeMenuSpecsTitleId && w.Visible(); });
    return title && IsGoldName(title->Text()) && FindSpot(now, [](const UiWindow& w, const QJsonObject& s) {
             return w.Id() == kTradeMenuSpecsGridId && s["text"].toString() == QStringLiteral("XAU");
           }).has_value();
  }, 20s);
  ASSERT_TRUE(l) << "no specifications sheet of gold";
  Term().Shot("7-specifications");
  X().Key("Escape");
}

}  // namespace
}  // namespace xreal
