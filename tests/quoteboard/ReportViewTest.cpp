// The quote board view on a test host: tabs, default state, data messages, the layout record,
// the watch list, keys and clicks, menus, the lot combo, drops and destruction, with fake
// trading, market and shell seams and a recording message box and menu chooser.
#include <QAction>
#include <QMenu>

#include <filesystem>
#include <memory>

#include "GridTestKit.h"
#include "chartview/KLineView.h"
#include "controls/ShowMessageBox.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/UserUsageHabit.h"
#include "fakes/FakeTradeDataReader.h"
#include "marketdata/DeepReportData.h"
#include "platform/win/qt/Keyboard.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/WndHarness.h"
#include "quoteboard/EditColumn.h"
#include "quoteboard/QuoteBoardShell.h"
#include "quoteboard/ReportView.h"
#include "shell/view/MainView.h"
#include "support/WndTestKit.h"
#include "trading/TradeData.h"

namespace {

constexpr int kReportViewMetals = 0x080301;
constexpr int kReportViewForex = 0x080302;
constexpr int kReportViewEnergy = 0x080303;
constexpr int kReportViewReference = 0x080306;

struct BoardMenuItem {
  UINT id;
  bool enabled;
  bool checked;
  bool operator==(const BoardMenuItem&) const = default;
};

// Records every tracked menu's entries (separators left out) and chooses nothing.
class MenuRecorder {
 public:
  MenuRecorder() {
    SetMenuChooser([this](QMenu& menu, const QPoint& at) -> QAction* {
      std::vector<BoardMenuItem> items;
      for (QAction* a : menu.actions())
        if (!a->isSeparator()) items.push_back({MenuActionId(a), a->isEnabled(), a->isChecked()});
      menus.push_back(items);
      places.push_back(at);
      return nullptr;
    });
  }
  ~MenuRecorder() { SetMenuChooser(nullptr); }
  std::vector<std::vector<BoardMenuItem>> menus;
  std::vector<QPoint> places;  // where each opened, on the screen
};

// The parent of the board: it takes (and frees) the chart records the board posts.
class HostWnd : public RecordingWnd {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == 0x4C8 && lParam) {
      records.emplace_back(reinterpret_cast<BusinessWndLayoutRecord*>(lParam));
      if (result) *result = 0;
      return TRUE;
    }
    return RecordingWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<std::unique_ptr<BusinessWndLayoutRecord>> records;
};

std::string Ini(const std::string& blocks, const std::string& extra = "") {
  return "[BLOCK]\n" + blocks + "[default]\nzixuan=12||0|7|\n[FUNCCTL]\nreportviewsort=1\n" + extra;
}

std::string Blocks(const std::vector<int>& keys) {
  std::string out;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string n = std::to_string(i + 1);
    out += "blockid" + n + "=" + std::to_string(keys[i]) + "\nblockname" + n + "=" +
           (keys[i] == 255 ? std::string("自选板块") : "t" + std::to_string(keys[i])) + "\n";
  }
  return out;
}

class ReportViewTest : public GridFixture {
 protected:
  void SetUp() override {
    GridFixture::SetUp();
    LoadFixtureLanguage(home, kStrings, {64500, 62509, 62506, 63306, 40621, 60748, 46129, 46132, 60066, 7510});
    CStockPublic::GetInstance()->LoadTexts();
    CStockPublic::GetInstance()->m_setK8 = {{8, 110}, {2, 65}, {3, 65}, {21, 45}};
    WriteIni(Ini(Blocks({255, kReportViewMetals, kReportViewForex, kReportViewReference, kReportViewEnergy})));
    CConfig::GetInstance()->Parked().productType = 1;
    CConfig::GetInstance()->SetQuoteRefresh(1);
    // Metals: XAUUSD, XAGUSD; forex: EURUSD, GBPUSD; reference: USDJPY; energy has no product.
    File(kReportViewMetals, "XAUUSD");
    File(kReportViewMetals, "XAGUSD");
    File(kReportViewForex, "EURUSD");
    File(kReportViewForex, "GBPUSD");
    File(kReportViewReference, "USDJPY");
    CData::GetInstance()->GetZiXuan()->AddBlock(kCustomBlockName);
    market.page = {Quote("XAUUSD", kReportViewMetals, 2350.10, 2350.45), Quote("XAGUSD", kReportViewMetals, 29.10, 29.14)};
    SetMessageBoxHook([this](const CString& text, UINT, HWND) {
      boxes.push_back(text.Str());
      return 1;
    });
    ASSERT_TRUE(host.CreatePopup({0, 0, 700, 700}));
  }
  void TearDown() override {
    view.reset();
    SetMessageBoxHook(nullptr);
    CReportView::SetLastTabKey(0);
    CConfig::GetInstance()->Parked().productType = 0;
    CTradeData::GetInstance()->SetBlockMap(BlockMap{});
    GridFixture::TearDown();
  }
  void WriteIni(const std::string& text) { home.Write("config/zkclt.ini", text); }
  void File(int key, const std::string& text) {
    const int code = FakeTrading::Code(text);
    CData::GetInstance()->GetFenLei()->SaveOneStock(std::uint32_t(key), CString(text).GetString(), code);
    reader.Know(code, true, CString(text));
  }
  CReportView& Make(int mode = 1) {
    view.reset();
    view = std::make_unique<CReportView>();
    EXPECT_TRUE(view->Create(nullptr, u"", CReportView::kStyle, CRect(0, 0, 420, 600), &host, 100));
    if (mode >= 0) view->ShowTileBoard(mode);
    PumpMessages();
    return *view;
  }
  std::vector<int> TabIds() {
    std::vector<int> out;
    for (const auto& [position, page] : view->m_pTabBar->m_mapPages) out.push_back(page.id);
    return out;
  }
  void SelectTab(int position) {
    view->m_pTabBar->SetCurPage(position);
    view->SendMessage(0x4C8, WPARAM(position), 0);
    PumpMessages();
  }
  // Menu 181 in the fixture language.
  void LoadQuoteMenu() {
    home.Write("lang/langGB/menus.txt",
               "menu\t181\npopup\tq\n\titem\t50001\tk\n\titem\t50003\tt\n\tseparator\n\titem\t33229\tl\n"
               "\titem\t33230\tc\n\tseparator\n\titem\t50006\ta\n\titem\t50007\td\n\titem\t50008\tm\n"
               "\titem\t52224\ts\n\titem\t50009\te\n\titem\t50010\to\n\titem\t50012\tx\nend\nend\n");
    CLangPublic::GetInstance()->Release();
    CTextRes::DestroyInstance();
    CLangPublic::GetInstance()->SetLanguage(0);
  }
  CGridCtrl& BoardGrid() { return *view->m_gridManager.m_pGrid; }
  int Reads() const { return int(market.reads.size()); }

  FakeTradeDataReader reader;
  RecordingShell shell;
  HostWnd host;
  std::unique_ptr<CReportView> view;
  std::vector<std::u16string> boxes;
};

TEST_F(ReportViewTest, TabsFollowTheProductTypeModeAndSkipCategoriesWithoutProducts) {
  struct Case {
    int mode;
    std::vector<int> tabs;
  } cases[] = {
      {1, {255, kReportViewMetals, kReportViewForex, kReportViewReference}},
      {2, {255, kReportViewMetals}},
      {4, {255, kReportViewMetals, kReportViewForex}},
      {3, {255}},
      {5, {255}},
      {0, {255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    CConfig::GetInstance()->Parked().productType = c.mode;
    Make();
    EXPECT_EQ(TabIds(), c.tabs);
    EXPECT_EQ(CData::GetInstance()->GetShownBlocks(), c.tabs);
    std::vector<DWORD> order(c.tabs.begin(), c.tabs.end());
    EXPECT_EQ(CTradeData::GetInstance()->GetBlockOrder(), order);
    EXPECT_EQ(CTradeData::GetInstance()->GetBlockMap().at(255), CString(u"自选板块"));
  }
  // The empty watch list took the default codes, zero entries left out.
  std::vector<int> codes;
  CData::GetInstance()->GetZiXuan()->GetCodes(kCustomBlockName, &codes);
  EXPECT_EQ(codes, (std::vector<int>{12, 7}));
}

// The headers read the new language as soon as the board hears of it, before any other window
// (the frame) has reloaded the shared titles.
TEST_F(ReportViewTest, HeadersFollowALanguageChangeAtOnce) {
  std::string english;
  for (int id : kStrings) english += std::to_string(id) + "\te" + std::to_string(id) + "\n";
  home.Write("lang/langEn/strings.txt", english);
  Make();
  SelectTab(1);
  CGridCtrl& grid = BoardGrid();
  const auto starting = [&](char16_t first) {
    const CString want(std::u16string(1, first).c_str());
    int n = 0;
    for (int c = 0; c < grid.GetColumnCount(); ++c) n += CString(grid.GetItemText(grid.headerRow, c)).Left(1) == want;
    return n;
  };
  ASSERT_GT(starting(u't'), 0) << "string-table titles in the first language";
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(2));
  PumpMessages();
  EXPECT_EQ(starting(u't'), 0);
  EXPECT_GT(starting(u'e'), 0);
}

// The board's caption button stands at its top right, over the title row: no title is drawn
// under it, whatever the board's width (a right-aligned last title ran under it).
TEST_F(ReportViewTest, NoTitleIsDrawnUnderTheCaptionButton) {
  for (int width : {260, 420, 700}) {
    SCOPED_TRACE(width);
    CReportView& v = Make();
    v.MoveWindow(0, 0, width, 600);
    PumpMessages();
    CGridCtrl& grid = BoardGrid();
    ASSERT_TRUE(v.m_btnMax.GetStyle() & WS_VISIBLE) << "the caption button shows";
    CRect button;
    v.m_btnMax.GetWindowRect(&button);
    grid.ScreenToClient(&button);
    std::vector<std::pair<std::u16string, CRect>> titles;
    SetDrawTextHook([&](HDC, const DrawTextCall& call) { titles.push_back({call.text, CRect(call.rect)}); });
    grid.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    PumpMessages();
    SetDrawTextHook(nullptr);
    const std::u16string last(grid.GetItemText(grid.headerRow, grid.GetColumnCount() - 1).GetString());
    ASSERT_FALSE(last.empty());
    int seen = 0;
    for (const auto& [text, rect] : titles) {
      if (rect.top >= grid.GetRowHeight(0)) continue;  // a data row
      ++seen;
      EXPECT_LE(rect.right, button.left - 2) << CString(text.c_str()).ToUtf8() << " runs under the button";
    }
    EXPECT_GE(seen, grid.GetColumnCount());
    EXPECT_TRUE(std::any_of(titles.begin(), titles.end(), [&](const auto& t) { return t.first == last; }));
    EXPECT_TRUE(RenderWindowToPng(v.m_hWnd, VRM2_TEST_OUTPUT_DIR "/quoteboard/board-titles-" + std::to_string(width) + ".png"));
  }
}

TEST_F(ReportViewTest, DefaultTabFollowsTheLastBoardsTabKey) {
  struct Case {
    DWORD lastKey;
    int position;
  } cases[] = {{0x080301, 1}, {0x080303, 2}, {0x080302, 0}, {0x000001, 0}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastKey);
    CReportView::SetLastTabKey(c.lastKey);
    Make(-1).InitZiXuanTab();
    EXPECT_EQ(view->m_pTabBar->m_nCurPage, c.position);
    view.reset();
    CReportView::SetLastTabKey(c.lastKey);
  }
}

TEST_F(ReportViewTest, AddZiXuanFillsTheWatchListByCompanyMaskOnFirstUse) {
  WriteIni(Ini(Blocks({255, kReportViewMetals, kReportViewForex}), "add-zixuan=1\n"));
  // The watch list already holds a tradable code: the last tab is chosen.
  CData::GetInstance()->GetZiXuan()->AddCode(kCustomBlockName, FakeTrading::Code("EURUSD"));
  Make(-1).InitZiXuanTab();
  EXPECT_EQ(view->m_pTabBar->m_nCurPage, 2);
}

TEST_F(ReportViewTest, DestroyedBoardLeavesItsTabKeyAndItsCodes) {
  Make();
  SelectTab(1);
  CDataInterface* data = CDataInterface::GetInstance();
  EXPECT_EQ(data->GetRegistry().GetCount(FakeTrading::Code("XAUUSD")), 1);
  view.reset();
  EXPECT_EQ(CReportView::GetLastTabKey(), DWORD(kReportViewMetals));
  EXPECT_EQ(data->GetRegistry().GetCount(FakeTrading::Code("XAUUSD")), 0);
}

TEST_F(ReportViewTest, DataKindsRefreshAsTabled) {
  Make();
  SelectTab(1);
  struct Case {
    int kind;
    int reads;  // market reads the message makes at once
  } cases[] = {{1, 1}, {3, 1}, {30, 1}, {40, 1}, {2, 0}, {4, 0}, {12, 0}, {29, 1}, {21, 1}, {152, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const int before = Reads();
    view->SendMessage(WM_USER + 1, WPARAM(c.kind), 0);
    EXPECT_EQ(Reads() - before, c.reads);
  }
  EXPECT_EQ(view->SendMessage(WM_USER + 1, 16, 0), 0);
  EXPECT_EQ(view->SendMessage(WM_USER + 1, 2, 0), 1);
}

TEST_F(ReportViewTest, BurstsOfKinds4And12GiveOneRefreshPer250Ms) {
  Make();
  SelectTab(1);
  PumpMessages();
  const int before = Reads();
  for (int i = 0; i < 100; ++i) {
    view->PostMessage(WM_USER + 1, 4, 0);
    view->PostMessage(WM_USER + 1, 12, 0);
  }
  PumpMessages();
  EXPECT_EQ(Reads(), before);
  vclock::Advance(250);
  PumpMessages();
  EXPECT_EQ(Reads() - before, 1);
  vclock::Advance(250);
  PumpMessages();
  EXPECT_EQ(Reads() - before, 1);  // nothing pending: nothing asked
}

TEST_F(ReportViewTest, TheBeatRestsWithoutQuotesAndComesBackWithTheNext) {
  Make();
  SelectTab(1);
  for (int beat = 0; beat < 16; ++beat) {  // what the board's making asked (the tab restore at 3 s) goes first
    vclock::Advance(250);
    PumpMessages();
  }
  // Steps: a quote notice or none, then time; the reads the step makes and whether the beat runs.
  struct Step {
    const char* what;
    int kind;  // 0: no notice
    int advanceMs;
    int reads;
    bool beat;
  } steps[] = {{"nothing asked", 0, 1000, 0, false},     {"a quote", 4, 249, 0, true},
               {"its beat", 0, 1, 1, true},               {"a beat with nothing", 0, 250, 0, false},
               {"quiet", 0, 2000, 0, false},             {"the next quote", 12, 250, 1, true},
               {"another within the beat", 4, 250, 1, true}, {"rest again", 0, 250, 0, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    const int before = Reads();
    if (s.kind) view->SendMessage(WM_USER + 1, WPARAM(s.kind), 0);
    vclock::Advance(s.advanceMs);
    PumpMessages();
    EXPECT_EQ(Reads() - before, s.reads);
    EXPECT_EQ(view->m_bRefreshTimer, s.beat);
  }
  EXPECT_FALSE(view->KillTimer(CReportView::kRefreshTimer)) << "a resting beat left its timer";
}

TEST_F(ReportViewTest, QuoteRefreshSwitchOffStartsNoTimer) {
  CConfig::GetInstance()->SetQuoteRefresh(0);
  Make();
  SelectTab(1);
  view->SendMessage(WM_USER + 1, 4, 0);
  vclock::Advance(1000);
  PumpMessages();
  EXPECT_EQ(view->m_bRefreshPending, 1);  // no timer took it
}

TEST_F(ReportViewTest, SubscriptionIsReplacedWholeWhenThePageChanges) {
  Make();
  SelectTab(1);
  CSubscribeRegistry& registry = CDataInterface::GetInstance()->GetRegistry();
  EXPECT_EQ(view->m_subscribed, (std::vector<int>{FakeTrading::Code("XAUUSD"), FakeTrading::Code("XAGUSD")}));
  // A page of equal length with other codes: the subscription follows it.
  market.page = {Quote("EURUSD", kReportViewForex, 1.08, 1.081), Quote("GBPUSD", kReportViewForex, 1.27, 1.271)};
  SelectTab(2);
  EXPECT_EQ(view->m_subscribed, (std::vector<int>{FakeTrading::Code("EURUSD"), FakeTrading::Code("GBPUSD")}));
  EXPECT_EQ(registry.GetCount(FakeTrading::Code("XAUUSD")), 0);
  EXPECT_EQ(registry.GetCount(FakeTrading::Code("EURUSD")), 1);
  // Grid and tiles keep one subscription.
  view->ShowTileBoard(0);
  PumpMessages();
  EXPECT_EQ(registry.GetCount(FakeTrading::Code("EURUSD")), 1);
  view->ShowTileBoard(1);
  EXPECT_EQ(registry.GetCount(FakeTrading::Code("EURUSD")), 1);
}

TEST_F(ReportViewTest, Kind26RestoresTheScrollThreeSecondsLaterAndTellsTheMainView) {
  Make();
  SelectTab(1);
  RecordingWnd mainView;
  ASSERT_TRUE(mainView.CreatePopup({0, 0, 10, 10}));
  SetMainViewInstance(&mainView);
  view->SendMessage(WM_USER + 1, 26, 0);
  PumpMessages();
  ASSERT_FALSE(shell.shown.empty());
  EXPECT_EQ(shell.shown.front(), FakeTrading::Code("XAUUSD"));
  EXPECT_EQ(mainView.Of(WM_USER + 1).size(), 1u);
  vclock::Advance(2999);
  PumpMessages();
  EXPECT_EQ(mainView.Of(WM_USER + 1).size(), 1u);
  vclock::Advance(1);
  PumpMessages();
  EXPECT_EQ(mainView.Of(WM_USER + 1).size(), 2u);
  EXPECT_EQ(mainView.Of(WM_USER + 1).back().wParam, 30u);
  SetMainViewInstance(nullptr);
}

// The tabs loaded again at a later login, while the linked windows show a product (the user's
// silver): the board hands on neither its first row nor, three seconds later, its selected one,
// and selects silver; the user's next pick on the board reaches the linked windows again.
TEST_F(ReportViewTest, Kind26OfALaterLoginLeavesTheLinkedWindowsOnTheirProductAndSelectsIt) {
  Make();
  SelectTab(1);
  BoardGrid().SelectRow(1);  // gold, as the board's first fill selects it
  PumpMessages();
  shell.shown.clear();
  shell.linked = FakeTrading::Code("XAGUSD");
  view->SendMessage(WM_USER + 1, 26, 0);
  PumpMessages();
  vclock::Advance(3000);
  PumpMessages();
  EXPECT_EQ(shell.shown, std::vector<int>{}) << "the board handed on its row over the linked windows' product";
  EXPECT_EQ(view->GetSelectedProduct(), FakeTrading::Code("XAGUSD"));
  // The user picks gold on the board.
  CRect cell;
  BoardGrid().GetCellRect(1, 0, &cell);
  input::Click(BoardGrid().m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y);
  PumpMessages();
  EXPECT_EQ(shell.shown, std::vector<int>{FakeTrading::Code("XAUUSD")});
}

// The board takes the keyboard with no row focused (the frame back after a login again, the
// linked windows on the user's silver): it picks no row, so nothing is handed on over silver.
TEST_F(ReportViewTest, TheKeyboardArrivingPicksNoRow) {
  Make();
  SelectTab(1);
  BoardGrid().SetFocusCell(-1, -1);
  PumpMessages();
  shell.shown.clear();
  shell.linked = FakeTrading::Code("XAGUSD");
  BoardGrid().SetFocus();
  PumpMessages();
  vclock::Advance(3000);
  PumpMessages();
  EXPECT_EQ(shell.shown, std::vector<int>{}) << "the keyboard's arrival handed a row on";
}

// The keys follow the body the board shows: into the tiles as the board turns to cards (the grid
// that had them is hidden, and a hidden window takes no key: Escape would never go back), into
// the grid as it turns back, and the board given the keys hands them to the body shown.
TEST_F(ReportViewTest, TheKeysFollowTheBodyTheBoardShows) {
  Make();
  SelectTab(1);
  BoardGrid().SetFocus();
  PumpMessages();
  const HWND tiles = view->m_tileBoard.m_host.m_hWnd;
  const struct {
    int mode;             // 1 the grid, 0 the tiles
    bool focusBoard;      // the board itself is given the keys after the switch
    HWND expected;
  } steps[] = {{0, false, tiles}, {0, true, tiles}, {1, false, BoardGrid().m_hWnd}, {1, true, BoardGrid().m_hWnd}};
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.mode) + (step.focusBoard ? ", the board focused" : ""));
    view->ShowTileBoard(step.mode);
    if (step.focusBoard) view->SetFocus();
    PumpMessages();
    EXPECT_EQ(::GetFocus(), step.expected);
    EXPECT_TRUE(::IsWindowVisible(::GetFocus()));
  }
}

// A saved page's board, restored with silver picked (its record), keeps silver selected as its
// rows are made again (the tab shown again, the data refreshed), not its first row, and hands no
// row on to the page's linked windows, until the user's first click: gold clicked stays selected
// as the rows are made again, and reaches the linked windows.
TEST_F(ReportViewTest, ASavedPagesBoardKeepsItsPickAsItsRowsAreMadeAgain) {
  Make();
  SelectTab(1);
  std::unique_ptr<BusinessWndLayoutRecord> record(view->GetLayoutRecord());
  record->Set(24, 1);
  record->Set(36, FakeTrading::Code("XAGUSD"));
  record->Set(92, 1);
  shell.shown.clear();
  view->SetLayoutRecord(record.get());
  PumpMessages();
  const auto selectedRowCode = [&] {
    const CCellRange range = BoardGrid().GetSelectedCellRange();
    const CGridCellBase* cell = range.IsValid() ? BoardGrid().GetCell(range.minRow, 0) : nullptr;
    return cell ? int(cell->GetData()) : 0;
  };
  // The tab shown again and the data refreshed: the rows are made again.
  const auto makeRowsAgain = [&] {
    view->SendMessage(CReportView::kTabChanged, WPARAM(1), 0);
    view->SendMessage(WM_USER + 1, 4, 0);
    PumpMessages();
    vclock::Advance(3000);
    PumpMessages();
  };
  EXPECT_EQ(selectedRowCode(), FakeTrading::Code("XAGUSD"));
  makeRowsAgain();
  EXPECT_EQ(selectedRowCode(), FakeTrading::Code("XAGUSD")) << "the rows made again selected another";
  EXPECT_EQ(shell.shown, std::vector<int>{}) << "the board handed on a row over the page's products";

  // The page lays the board out (the record applied alone leaves it without a size), and the user
  // clicks gold.
  view->MoveWindow(0, 0, 420, 600);
  PumpMessages();
  int goldRow = -1;
  for (int row = 1; row < BoardGrid().GetRowCount(); ++row)
    if (const CGridCellBase* c = BoardGrid().GetCell(row, 0); c && int(c->GetData()) == FakeTrading::Code("XAUUSD")) goldRow = row;
  ASSERT_GE(goldRow, 1) << "no gold row";
  CRect cell;
  BoardGrid().GetCellRect(goldRow, 0, &cell);
  input::Click(BoardGrid().m_hWnd, cell.CenterPoint().x, cell.CenterPoint().y);
  PumpMessages();
  makeRowsAgain();
  EXPECT_EQ(selectedRowCode(), FakeTrading::Code("XAUUSD")) << "the kept pick took the selection back from the user's";
  ASSERT_FALSE(shell.shown.empty()) << "the user's click reached no linked window";
  EXPECT_EQ(shell.shown.back(), FakeTrading::Code("XAUUSD"));
}

// A new look (the style, a maximized board) repaints the board: the linked windows keep the
// products they show. Showing the tab again hands its selected row on, as before.
TEST_F(ReportViewTest, ANewLookKeepsTheLinkedWindowsProducts) {
  Make();
  SelectTab(1);
  BoardGrid().SelectRow(1);
  PumpMessages();
  shell.shown.clear();
  view->UpdateCaptionButtons();
  PumpMessages();
  EXPECT_EQ(shell.shown, std::vector<int>{}) << "a new look showed the board's row in the linked windows";
  view->SendMessage(CReportView::kTabChanged, WPARAM(1), 0);
  PumpMessages();
  EXPECT_EQ(shell.shown, std::vector<int>{FakeTrading::Code("XAUUSD")});
}

TEST_F(ReportViewTest, PeriodicQueryRefreshesAtMostOncePer5000Ms) {
  Make();
  SelectTab(1);
  vclock::Advance(5000);
  EXPECT_TRUE(view->OnPeriodicQuery());
  EXPECT_FALSE(view->OnPeriodicQuery());
  vclock::Advance(4999);
  EXPECT_FALSE(view->OnPeriodicQuery());
  vclock::Advance(1);
  EXPECT_TRUE(view->OnPeriodicQuery());
}

// --- layout record

TEST_F(ReportViewTest, LayoutRecordIsThe104ByteFixture) {
  Make();
  SelectTab(2);
  market.page = {Quote("EURUSD", kReportViewForex, 1.08, 1.081), Quote("GBPUSD", kReportViewForex, 1.27, 1.271)};
  SelectTab(2);
  BoardGrid().SelectRow(2);
  std::unique_ptr<BusinessWndLayoutRecord> record(view->GetLayoutRecord());
  const GridRowRequest asked = BoardGrid().rowRequest ? *BoardGrid().rowRequest : GridRowRequest{};
  const int fields[26] = {1, 0, 24, 104, 0, 0, 2, 0, 0, FakeTrading::Code("GBPUSD"), asked.firstRow, asked.rowCount,
                          asked.sortKey, asked.sortOrder, 2, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  std::vector<std::uint8_t> expected;
  for (int v : fields)
    for (int b = 0; b < 4; ++b) expected.push_back(std::uint8_t((unsigned(v) >> (8 * b)) & 0xFF));
  const int tile = view->m_tileBoard.m_host.m_nSelected;
  for (int b = 0; b < 4; ++b) expected[100 + b] = std::uint8_t((unsigned(tile) >> (8 * b)) & 0xFF);
  EXPECT_EQ(record->bytes, expected);
  EXPECT_EQ(view->GetSaveSize(), 105);
}

TEST_F(ReportViewTest, RecordsOfAnotherShapeGiveTheDefaultState) {
  struct Case {
    const char* what;
    int kind, header, total;
    std::size_t bytes;
  } cases[] = {
      {"kind 0", 0, 24, 104, 104},
      {"kind 2", 2, 24, 104, 104},
      {"header 20", 1, 20, 104, 104},
      {"payload 81", 1, 24, 105, 105},
      {"negative payload", 1, 24, 10, 104},
      {"total beyond the bytes", 1, 24, 104, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CReportView::SetLastTabKey(0x080301);  // the default state is then tab 1
    Make();
    SelectTab(2);
    BusinessWndLayoutRecord record;
    record.bytes.assign(c.bytes, 0);
    record.Set(0, c.kind);
    record.Set(8, c.header);
    record.Set(12, c.total);
    if (c.bytes >= 28) record.Set(24, 2);
    view->SetLayoutRecord(&record);
    EXPECT_EQ(view->m_pTabBar->m_nCurPage, 1);
  }
  int refused = 0;
  for (const std::string& line : journal.TakeLog()) refused += line.find("layout record refused") != std::string::npos;
  EXPECT_EQ(refused, 5);  // one line for each refused record; kind 0 is no fault
}

TEST_F(ReportViewTest, SavedTopItemChoosesTheRowRequest) {
  Make();
  struct Case {
    int topItem;
    int firstDataRow;
  } cases[] = {{0, 1}, {2, 2}, {9, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topItem);
    market.reads.clear();
    std::unique_ptr<BusinessWndLayoutRecord> record(view->GetLayoutRecord());
    record->Set(24, 1);
    record->Set(60, c.topItem);
    record->Set(92, 1);
    view->SetLayoutRecord(record.get());
    EXPECT_EQ(view->m_pTabBar->m_nCurPage, 1);
    EXPECT_EQ(BoardGrid().firstDataRow, c.firstDataRow);
    ASSERT_FALSE(market.reads.empty());
  }
}

// --- watch list

TEST_F(ReportViewTest, WatchListTakesTwentyCodesFromTheBoard) {
  Make();
  SelectTab(1);
  CZiXuan* watch = CData::GetInstance()->GetZiXuan();
  watch->ClearCodes(kCustomBlockName);
  for (int code = 1; code <= 19; ++code) watch->AddCode(kCustomBlockName, 1000 + code);
  BoardGrid().SelectRow(1);
  view->SendMessage(WM_COMMAND, 50006, 0);  // the 20th
  EXPECT_EQ(watch->GetCodeCount(kCustomBlockName), 20);
  EXPECT_TRUE(boxes.empty());
  BoardGrid().SelectRow(2);
  view->SendMessage(WM_COMMAND, 50006, 0);  // the 21st
  EXPECT_EQ(watch->GetCodeCount(kCustomBlockName), 20);
  EXPECT_EQ(boxes, (std::vector<std::u16string>{u"自选股最多只能添加20个，数量超出"}));
}

TEST_F(ReportViewTest, AddWithoutSelectionAndRemoveOffTheWatchTabDoNothing) {
  Make();
  SelectTab(1);
  CZiXuan* watch = CData::GetInstance()->GetZiXuan();
  watch->SetCodes(kCustomBlockName, {FakeTrading::Code("XAUUSD")});
  BoardGrid().ResetSelectedRange();
  BoardGrid().SetFocusCell(-1, -1);
  BoardGrid().DeleteNonFixedRows();
  view->SendMessage(WM_COMMAND, 50006, 0);
  EXPECT_EQ(watch->GetCodeCount(kCustomBlockName), 1);
  SelectTab(1);
  BoardGrid().SelectRow(1);
  view->SendMessage(WM_COMMAND, 50007, 0);  // a category tab
  EXPECT_EQ(watch->GetCodeCount(kCustomBlockName), 1);
  market.page = {Quote("XAUUSD", kReportViewMetals, 2350.10, 2350.45)};
  SelectTab(0);
  BoardGrid().SelectRow(1);
  view->SendMessage(WM_COMMAND, 50007, 0);
  EXPECT_EQ(watch->GetCodeCount(kCustomBlockName), 0);
}

// --- input

TEST_F(ReportViewTest, WheelWrapsOneRowPerMessage) {
  Make();
  SelectTab(1);
  BoardGrid().SelectRow(1);
  auto wheel = [&](short delta) {
    MSG msg{view->m_hWnd, WM_MOUSEWHEEL, WPARAM(MAKEWPARAM(0, WORD(delta))), 0, 0, {}};
    view->PreTranslateMessage(&msg);
    return BoardGrid().GetFocusCell().row;
  };
  EXPECT_EQ(wheel(-120), 2);  // towards the user: down
  EXPECT_EQ(wheel(-120), 1);  // past the last data row: the first
  EXPECT_EQ(wheel(120), 2);   // up from the first: the last
  EXPECT_EQ(wheel(120), 1);
  EXPECT_EQ(shell.shown.back(), FakeTrading::Code("XAUUSD"));
}

TEST_F(ReportViewTest, TabKeySwitchesOncePer300MsAndWraps) {
  Make();
  const int count = view->m_pTabBar->m_nPageCount;
  vclock::Advance(300);
  view->SendMessage(WM_KEYDOWN, VK_TAB, 0);
  view->SendMessage(WM_KEYDOWN, VK_TAB, 0);
  PumpMessages();
  EXPECT_EQ(view->m_pTabBar->m_nCurPage, 1);
  view->m_pTabBar->SetCurPage(count - 1);
  vclock::Advance(300);
  view->SendMessage(WM_KEYDOWN, VK_TAB, 0);
  PumpMessages();
  EXPECT_EQ(view->m_pTabBar->m_nCurPage, 0);
}

TEST_F(ReportViewTest, EnterOpensTheChartOfTheSelectedRow) {
  Make();
  SelectTab(1);
  BoardGrid().SelectRow(1);
  view->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  ASSERT_EQ(shell.applied.size(), 1u);
  const BusinessWndLayoutRecord& r = *shell.applied[0];
  EXPECT_EQ(r.bytes.size(), 124u);
  struct Field {
    int offset, value;
  } fields[] = {{0, 2},   {8, 24},  {12, 124}, {24, 124}, {28, FakeTrading::Code("XAUUSD")},
                {32, kReportViewMetals}, {36, 0}, {40, -1},  {44, -1},  {48, 0}, {116, -1}, {120, -1}};
  for (const Field& f : fields) EXPECT_EQ(r.Get(f.offset), f.value) << f.offset;
  EXPECT_EQ(r.Get(52), int(u't') | int(u'5') << 16);  // the tab name's first two characters

  // Nobody takes it: the parent gets it with 0x4C8 and owns it.
  shell.takeRecords = false;
  view->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  PumpMessages();
  ASSERT_EQ(host.records.size(), 1u);
  EXPECT_EQ(host.records[0]->Get(28), FakeTrading::Code("XAUUSD"));
}

TEST_F(ReportViewTest, ChartRecordPostedToADeadParentIsFreed) {
  // A post that never arrives runs the disposer: nothing leaks (checked by the sanitizer build).
  Make();
  SelectTab(1);
  BoardGrid().SelectRow(1);
  shell.takeRecords = false;
  view->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  view.reset();
  host.DestroyWindow();
  PumpMessages();
  EXPECT_TRUE(host.records.empty());
}

TEST_F(ReportViewTest, HeaderFirstCellCyclesTheNameMode) {
  Make();
  SelectTab(1);
  BoardGrid().SetFocus();
  struct Case {
    int language;
    std::vector<int> modes;
  } cases[] = {{1, {2, 1, 2}}, {0, {2, 0, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    CLangPublic::GetInstance()->SetLanguage(c.language);
    CConfig::GetInstance()->SetSymbolNameMode(0);
    std::vector<int> seen;
    for (std::size_t i = 0; i < c.modes.size(); ++i) {
      GridNotify click{{BoardGrid().m_hWnd, CGridManager::kGridId, UINT(NM_CLICK)}, 0, 0, 0};
      view->SendMessage(WM_NOTIFY, CGridManager::kGridId, LPARAM(&click));
      seen.push_back(CConfig::GetInstance()->GetSymbolNameMode());
    }
    EXPECT_EQ(seen, c.modes);
  }
  CLangPublic::GetInstance()->SetLanguage(0);
  EXPECT_EQ(shell.tradeViews, 6);
}

TEST_F(ReportViewTest, PriceClicksOpenTheOrderEntryOnFilledRowsOnly) {
  Make();
  SelectTab(1);
  BoardGrid().SetFocus();
  RecordingOrders orders;
  auto click = [&](int row, int col) {
    BoardGrid().SelectRow(row);
    GridNotify n{{BoardGrid().m_hWnd, CGridManager::kGridId, UINT(NM_CLICK)}, row, col, 0};
    view->SendMessage(WM_NOTIFY, CGridManager::kGridId, LPARAM(&n));
  };
  click(1, 1);  // key 2
  click(1, 2);  // key 3
  click(1, 0);  // the name
  EXPECT_EQ(orders.calls, (std::vector<OrderCall>{{false, FakeTrading::Code("XAUUSD"), 0, 0, 0},
                                                   {false, FakeTrading::Code("XAUUSD"), 1, 0, 0}}));
  market.page.clear();
  view->SendMessage(WM_USER + 1, 29, 0);
  click(1, 1);  // the row holds no quote now
  EXPECT_EQ(orders.calls.size(), 2u);
}

// --- menus

TEST_F(ReportViewTest, GridMenuPerTabKind) {
  Make();
  MenuRecorder menus;
  SelectTab(1);
  BoardGrid().SelectRow(1);
  NMHDR none{BoardGrid().m_hWnd, CGridManager::kGridId, UINT(NM_RCLICK)};
  view->SendMessage(WM_NOTIFY, CGridManager::kGridId, LPARAM(&none));
  EXPECT_TRUE(menus.menus.empty());  // the language has no menu 181: no menu
  LoadQuoteMenu();
  NMHDR first{BoardGrid().m_hWnd, CGridManager::kGridId, UINT(NM_RCLICK)};
  view->SendMessage(WM_NOTIFY, CGridManager::kGridId, LPARAM(&first));
  ASSERT_EQ(menus.menus.size(), 1u);
  EXPECT_EQ(menus.menus[0], (std::vector<BoardMenuItem>{{50006, true, false},
                                                   {52221, true, false},
                                                   {52222, true, false},
                                                   {52223, true, false},
                                                   {52224, true, false},
                                                   {52225, true, false},
                                                   {52226, true, false},
                                                   {52227, true, false}}));
  // The watch list without a selection; product-type mode 3 offers no watch-list dialog.
  CConfig::GetInstance()->Parked().productType = 3;
  CData::GetInstance()->GetZiXuan()->ClearCodes(kCustomBlockName);
  market.page.clear();
  SelectTab(0);
  NMHDR rclick{BoardGrid().m_hWnd, CGridManager::kGridId, UINT(NM_RCLICK)};
  view->SendMessage(WM_NOTIFY, CGridManager::kGridId, LPARAM(&rclick));
  ASSERT_EQ(menus.menus.size(), 2u);
  EXPECT_EQ(menus.menus[1][0], (BoardMenuItem{52221, false, false}));
  EXPECT_EQ(menus.menus[1][3], (BoardMenuItem{52224, false, false}));
}

// The Menu key and Shift+F10 with the keys on the board open its menu as a right click does, at
// the lower left of the row that holds the keys.
TEST_F(ReportViewTest, TheMenuKeysOpenTheGridMenuAtTheFocusedRow) {
  Make();
  LoadQuoteMenu();
  SelectTab(1);
  MenuRecorder menus;
  NMHDR rclick{BoardGrid().m_hWnd, CGridManager::kGridId, UINT(NM_RCLICK)};
  view->SendMessage(WM_NOTIFY, CGridManager::kGridId, LPARAM(&rclick));
  ASSERT_EQ(menus.menus.size(), 1u);
  for (bool shiftF10 : {false, true}) {
    SCOPED_TRACE(shiftF10 ? "Shift+F10" : "the Menu key");
    BoardGrid().SelectRow(2);
    BoardGrid().SetFocus();
    CKeyboardState::Instance().SetDown(VK_SHIFT, shiftF10);
    BoardGrid().SendMessage(shiftF10 ? WM_SYSKEYDOWN : WM_KEYDOWN, shiftF10 ? VK_F10 : VK_APPS, 0);
    CKeyboardState::Instance().SetDown(VK_SHIFT, false);
    ASSERT_EQ(menus.menus.size(), shiftF10 ? 3u : 2u);
    EXPECT_EQ(menus.menus.back(), menus.menus.front());
    const CCellID focus = BoardGrid().GetFocusCell();
    ASSERT_EQ(focus.row, 2);
    CRect cell;
    ASSERT_TRUE(BoardGrid().GetCellRect(focus, &cell));
    CPoint place(cell.left, cell.bottom + 1);
    BoardGrid().ClientToScreen(&place);
    EXPECT_EQ(menus.places.back(), QPoint(place.x, place.y));
  }
}

TEST_F(ReportViewTest, OptionalColumnsEditTheCommonSetAndEveryBoardRebuilds) {
  Make();
  SelectTab(1);
  view->SendMessage(WM_COMMAND, 52222, 0);  // column 10, width 65
  EXPECT_EQ(CStockPublic::GetInstance()->m_setK8.back(), (ColumnEntry{10, 65}));
  PumpMessages();  // kind 17, then 0x4C8: the grid is rebuilt with the column
  bool shown = false;
  for (int c = 0; c < BoardGrid().GetColumnCount(); ++c) shown |= BoardGrid().GetCell(0, c)->GetData() == 10;
  EXPECT_TRUE(shown);
  EXPECT_EQ(view->m_optionalColumns[0], 1);
  view->SendMessage(WM_COMMAND, 52222, 0);
  EXPECT_EQ(CStockPublic::GetInstance()->m_setK8.size(), 4u);
}

TEST_F(ReportViewTest, ColumnEditorCommandSavesOnOkAndEveryBoardRebuilds) {
  Make();
  // The reference tab: the last tab of the common set's type, saved last.
  SelectTab(3);
  const ColumnSet before = CStockPublic::GetInstance()->m_setK8;
  for (INT_PTR answer : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(answer);
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      auto& editor = static_cast<CEditColumn&>(d);
      EXPECT_EQ(editor.m_tabCtrl.GetItemCount(), view->m_pTabBar->m_nPageCount);
      EXPECT_EQ(editor.m_tabCtrl.GetCurSel(), 3);
      for (int i = 0; i < editor.m_listAvailable.GetItemCount(); ++i)
        editor.m_listAvailable.SetItemState(i, editor.m_listAvailable.GetItemText(i, 0) == u"t310" ? LVIS_SELECTED : 0,
                                            LVIS_SELECTED);
      editor.OnAdd();
      return answer;
    });
    view->SendMessage(WM_COMMAND, 50009, 0);
    if (answer == IDCANCEL) EXPECT_EQ(CStockPublic::GetInstance()->m_setK8, before);
    else EXPECT_EQ(CStockPublic::GetInstance()->m_setK8.back(), (ColumnEntry{10, 80}));
    PumpMessages();  // kind 17: the board rebuilds its columns
    bool shown = false;
    for (int c = 0; c < BoardGrid().GetColumnCount(); ++c) shown |= BoardGrid().GetCell(0, c)->GetData() == 10;
    EXPECT_EQ(shown, answer == IDOK);
  }
  CDialog::SetModalAnswerer(nullptr);
}

TEST_F(ReportViewTest, LotComboEndSetsTheQuickLotAndTellsTheDepthStore) {
  Make();
  SelectTab(1);
  BoardGrid().SelectRow(1);
  RecordingWnd depthListener;
  ASSERT_TRUE(depthListener.CreatePopup({0, 0, 5, 5}));
  CDeepReportData::GetInstance()->AddWnd(depthListener.m_hWnd);
  BoardGrid().SetItemText(1, 1, u"0.50");
  GridNotify end{{BoardGrid().m_hWnd, CGridManager::kGridId, UINT(GVN_ENDLABELEDIT)}, 1, 1, 0};
  view->SendMessage(WM_NOTIFY, CGridManager::kGridId, LPARAM(&end));
  PumpMessages();
  EXPECT_EQ(trading.storedVolumes, (std::vector<std::pair<int, double>>{{FakeTrading::Code("XAUUSD"), 0.5}}));
  ASSERT_FALSE(depthListener.Of(WM_USER + 1).empty());
  EXPECT_EQ(depthListener.Of(WM_USER + 1).back().wParam, 36u);
  BoardGrid().SetItemText(1, 1, u"0.000001");
  view->SendMessage(WM_NOTIFY, CGridManager::kGridId, LPARAM(&end));
  EXPECT_EQ(trading.storedVolumes.size(), 1u);
}

// --- drops

TEST_F(ReportViewTest, DropOnAChartRewritesItsRecord) {
  Make();
  SelectTab(1);
  BoardGrid().SelectRow(2);
  CKLineView chart;
  ASSERT_TRUE(chart.Create(nullptr, u"", CReportView::kStyle, CRect(430, 0, 600, 200), &host, 101));
  EXPECT_EQ(view->DropOnWindow(chart.m_hWnd), 1);
  std::unique_ptr<BusinessWndLayoutRecord> record(chart.GetLayoutRecord());
  EXPECT_EQ(record->Get(28), FakeTrading::Code("XAGUSD"));
  EXPECT_EQ(record->Get(32), kReportViewMetals);
  EXPECT_EQ(record->Get(48), 0);
  EXPECT_EQ(view->DropOnWindow(host.m_hWnd), 1);  // not a chart: nothing changes
  HWND dead = chart.m_hWnd;
  chart.DestroyWindow();
  EXPECT_EQ(view->DropOnWindow(dead), 0);
}

// --- pictures

// The board's horizontal bar follows whether its columns are wider than the grid, also while the
// frame around it is hidden (the mini window stands in for it and nothing of the frame can be
// seen): the layout settles. It used to show the bar and lay the board out again for every report
// of the range, each refit of the columns reporting anew, until the stack ran out.
TEST_F(ReportViewTest, TheHorizontalBarSettlesWhileTheFrameIsHidden) {
  Make();
  const auto barShown = [&] { return (view->m_pScrollBar->GetStyle() & WS_VISIBLE) != 0; };
  const auto gridRect = [&] {
    CRect rc;
    BoardGrid().GetWindowRect(&rc);
    view->ScreenToClient(&rc);
    return rc;
  };
  EXPECT_FALSE(barShown());
  host.ShowWindow(SW_HIDE);
  // 200 px: narrower than the four columns' usual widths (110 + 65 + 65 + 45).
  view->MoveWindow(0, 0, 200, 600);
  PumpMessages();
  EXPECT_TRUE(barShown());
  CRect bar;
  view->m_pScrollBar->GetWindowRect(&bar);
  view->ScreenToClient(&bar);
  EXPECT_EQ(gridRect().bottom, bar.top) << "the grid does not end where the bar begins";
  EXPECT_EQ(bar.Width(), 198);
  // Wide enough again: the bar goes, the grid takes its place.
  view->MoveWindow(0, 0, 420, 600);
  PumpMessages();
  EXPECT_FALSE(barShown());
  EXPECT_EQ(gridRect().bottom, bar.bottom);
  host.ShowWindow(SW_SHOW);
  view->MoveWindow(0, 0, 200, 600);
  PumpMessages();
  EXPECT_TRUE(view->m_pScrollBar->IsWindowVisible());
}

TEST_F(ReportViewTest, BoardPictures) {
  market.page = {Quote("XAUUSD", kReportViewMetals, 2350.10, 2350.45), Quote("XAGUSD", kReportViewMetals, 29.10, 29.14)};
  Make();
  SelectTab(1);
  BoardGrid().SelectRow(1);
  const std::string dir = std::string(VRM2_TEST_OUTPUT_DIR) + "/quoteboard/";
  std::filesystem::create_directories(dir);
  EXPECT_TRUE(RenderWindowToPng(view.get(), dir + "report-view-grid.png"));
  view->ShowTileBoard(0);
  PumpMessages();
  EXPECT_TRUE(RenderWindowToPng(view.get(), dir + "report-view-tiles.png"));
}

}  // namespace
