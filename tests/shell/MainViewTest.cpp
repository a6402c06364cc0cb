// The main view: default pages, the start page, the page list, splitter and edge drags, the tool
// strip, the data changes and the main menu's load, inside the real frame on a temporary folder.
#include <algorithm>
#include <array>

#include "MainViewTestKit.h"
#include "chartview/KLineView.h"
#include "controls/ColorManager.h"
#include "controls/SeparateBar.h"
#include "controls/ShowMessageBox.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "fakes/FakeTradeDataReader.h"
#include "intraday/FenBiWnd.h"
#include "intraday/FenShiWnd.h"
#include "intraday/FenbiView.h"
#include "intraday/TickWnd.h"
#include "kline/KLineWnd.h"
#include "marketdata/Data.h"
#include "marketdata/Dict.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/CursorService.h"
#include "quoteboard/ReportView.h"
#include "shell/bars/ZKToolBar.h"
#include "shell/panes/ToolsView.h"
#include "support/MarketFixtures.h"
#include "support/WndTestKit.h"

TEST_F(MainViewTest, TheDefaultPageLaysOutBoardChartsStripAndTickView) {
  Setting("MainGrid", "LeftFrameWidth", "250");
  struct Case {
    int chartMode;
    std::vector<int> slots;   // of the page's charts, in page order
    std::vector<int> modes;   // their display modes
  } cases[] = {
      {0, {1}, {0}},
      {1, {1, 2}, {0, 0}},
      {2, {1, 3, 2, 4}, {0, 0, 2, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chartMode);
    CUserUsageHabit::GetInstance()->m_nChartMode = c.chartMode;
    rec = AppRecord{};
    exited = false;
    LoginWindowHolder::ReviveForTests();
    TestView* view = ShownView();
    ASSERT_NE(view, nullptr);
    CRect client;
    view->GetClientRect(&client);
    ASSERT_EQ(R(client), (Rect{0, 0, 1280, 800}));

    view->InitDefaultPage();

    auto* root = dynamic_cast<CSeparateBar*>(view->m_pRoot);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_nOrientation, CSeparateBar::kFirstLeft);
    EXPECT_DOUBLE_EQ(root->m_dRatio, 300.0 / 1274);
    EXPECT_EQ(R(root->area), (Rect{3, 3, 1277, 797}));
    auto* board = First<CReportView>(view, kBusinessKindQuoteBoard);
    auto* tick = First<CFenbiView>(view, kBusinessKindTickView);
    auto* strip = First<CToolsView>(view, kBusinessKindToolStrip);
    ASSERT_TRUE(board && tick && strip);
    EXPECT_EQ(Place(view, board), (Rect{3, 3, 403, 797}));
    EXPECT_EQ(GetUserSettingInt(u"MainGrid", u"LeftFrameWidth", 0), 400);
    EXPECT_EQ(Place(view, tick), (Rect{977, 3, 1277, 797}));
    EXPECT_EQ(Place(view, strip), (Rect{405, 3, 977, 6}));
    // The board shows its grid on its default tab.
    EXPECT_EQ(board->m_nGridMode, 1);
    ASSERT_TRUE(board->m_pTabBar);

    const std::vector<CKLineView*> charts = Charts(view);
    std::vector<int> slots, modes;
    for (CKLineView* chart : charts) slots.push_back(chart->m_nChartNumber), modes.push_back(chart->m_nDisplayMode);
    EXPECT_EQ(slots, c.slots);
    EXPECT_EQ(modes, c.modes);
    // The first chart gets the first query product with its type word, candles; every other chart
    // of the page shows it too (none has an empty product box).
    EXPECT_EQ(charts[0]->m_nProductId, 20);
    EXPECT_EQ(charts[0]->m_nProductType, 0x080301);
    EXPECT_EQ(charts[0]->GetKLineWnd()->m_nId, 20);
    for (std::size_t i = 1; i < charts.size(); ++i) EXPECT_EQ(charts[i]->m_nProductId, 20) << i;
    // The chart part fills what the strip and the tick view leave.
    CRect chartPart(Place(view, charts[0])[0], 6, 977, 797);
    if (c.chartMode == 0) { EXPECT_EQ(Place(view, charts[0]), R(chartPart)); }
    if (c.chartMode == 1) {
      EXPECT_EQ(Place(view, charts[0]), (Rect{405, 6, 691, 797}));
      EXPECT_EQ(Place(view, charts[1]), (Rect{691, 6, 977, 797}));
    }
    if (c.chartMode == 2) {
      // Top left the first chart, top right weekly candles, bottom left ticks, bottom right intraday.
      EXPECT_EQ(Place(view, charts[0]), (Rect{405, 6, 691, 402}));
      EXPECT_EQ(Place(view, charts[1]), (Rect{691, 6, 977, 402}));
      EXPECT_EQ(Place(view, charts[2]), (Rect{405, 402, 691, 797}));
      EXPECT_EQ(Place(view, charts[3]), (Rect{691, 402, 977, 797}));
      EXPECT_EQ(charts[1]->GetKLineWnd()->GetPeriodKind(), 6);  // weekly
      EXPECT_EQ(GetZKToolBar()->m_nCurrentCommand, 32897u);
    }
    if (c.chartMode == 2) {
      EXPECT_TRUE(RenderWindowToPng(view, VRM2_TEST_OUTPUT_DIR "/shell/view-default-page-four.png"));
      QImage shot = RenderWindow(view->m_hWnd);
      const COLORREF bg = CColorManager::GetInstance()->GetColor(0);
      EXPECT_EQ(shot.pixel(1, 400) & 0xFFFFFF, QRgb((GetRValue(bg) << 16) | (GetGValue(bg) << 8) | GetBValue(bg)));
    }
    Exit();
  }
}

// A saved board width no drag can give (a damaged or hand-edited setting.ini) is brought within
// what the page holds, both ways: the board and the chart are on the page, and the width written
// back is the one shown, so the next start is whole too. 999999999 left a plain grey page.
TEST_F(MainViewTest, ASavedBoardWidthIsKeptWithinWhatThePageHolds) {
  CUserUsageHabit::GetInstance()->m_nChartMode = 0;
  struct Case {
    const char* stored;
    int width;  // of the board on the 1274-pixel page
  } cases[] = {
      // At most what leaves the bar, the 300-pixel tick view and a 400-pixel chart beside it.
      {"999999999", 1274 - 2 - 300 - 400},
      {"2147483647", 1274 - 2 - 300 - 400},
      {"-2147483648", 400},
      {"-5", 400},
      {"500", 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Setting("MainGrid", "LeftFrameWidth", c.stored);
    rec = AppRecord{};
    exited = false;
    LoginWindowHolder::ReviveForTests();
    TestView* view = ShownView();
    ASSERT_NE(view, nullptr);
    view->InitDefaultPage();
    auto* board = First<CReportView>(view, kBusinessKindQuoteBoard);
    const std::vector<CKLineView*> charts = Charts(view);
    ASSERT_TRUE(board && !charts.empty());
    EXPECT_EQ(Place(view, board), (Rect{3, 3, 3 + c.width, 797}));
    const Rect chart = Place(view, charts[0]);
    EXPECT_GE(chart[0], 3 + c.width);
    EXPECT_GE(chart[2] - chart[0], 400);
    EXPECT_LE(chart[2], 1277 - 300);
    EXPECT_EQ(GetUserSettingInt(u"MainGrid", u"LeftFrameWidth", 0), c.width);
    Exit();
  }
}

TEST_F(MainViewTest, TheTickViewRecordIsPatchedByteForByte) {
  const std::uint8_t plain[3] = {1, 3, 8};
  const std::uint8_t marked[3] = {0xFF, 3, 8};
  struct Case {
    const char* name;
    const std::uint8_t* type;
    CString tab;
    int tabId;
    int flag;
    CString stored;  // the name as the record holds it
  } cases[] = {
      {"plain", plain, u"自选", 3, 0, u"自选"},
      {"tab 255", plain, u"全部", 255, 1, u"全部"},
      {"type 0xFF", marked, u"外汇", 1, 1, u"外汇"},
      {"long name", plain, CString(u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"), 2, 0, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ012"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CFenbiView tick;
    BusinessWndLayoutRecord record = *std::unique_ptr<BusinessWndLayoutRecord>(tick.GetLayoutRecord());
    std::vector<std::uint8_t> expected = record.bytes;
    auto put32 = [&](int at, int v) {
      for (int i = 0; i < 4; ++i) expected[std::size_t(at + i)] = std::uint8_t(std::uint32_t(v) >> (8 * i));
    };
    put32(12, record.Get(24));  // the total becomes the fixed size the record names at 24
    put32(28, 20);
    expected[32] = c.type[0], expected[33] = c.type[1], expected[34] = c.type[2], expected[35] = 0;
    put32(48, c.flag);
    for (int i = 0; i < 30; ++i) {
      const char16_t ch = i < c.stored.GetLength() ? c.stored[i] : u'\0';
      expected[std::size_t(52 + 2 * i)] = std::uint8_t(ch & 0xFF);
      expected[std::size_t(53 + 2 * i)] = std::uint8_t(ch >> 8);
    }
    PatchTickViewRecord(record, 20, c.type, c.tab, c.tabId);
    EXPECT_EQ(record.bytes, expected);
  }
}

TEST_F(MainViewTest, HiddenBoardAndTickViewCollapseToOnePixel) {
  Setting("MainGrid", "ReportViewShow", "0");
  Setting("MainGrid", "FenbiViewShow", "0");
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  auto* board = First<CReportView>(view, kBusinessKindQuoteBoard);
  auto* tick = First<CFenbiView>(view, kBusinessKindTickView);
  ASSERT_TRUE(board && tick);
  EXPECT_EQ(Place(view, board), (Rect{3, 3, 4, 797}));
  EXPECT_EQ(board->savedWidth, 400);
  EXPECT_EQ(Place(view, tick), (Rect{1276, 3, 1277, 797}));
  EXPECT_EQ(tick->savedWidth, 300);
  view->SetPaneShown(board, TRUE);
  view->SetPaneShown(tick, TRUE);
  EXPECT_EQ(Place(view, board), (Rect{3, 3, 403, 797}));
  EXPECT_EQ(Place(view, tick), (Rect{977, 3, 1277, 797}));
  EXPECT_EQ(board->collapsed + tick->collapsed, 0);
}

TEST_F(MainViewTest, TheTickViewsCollapseButtonShrinksItsPageToOnePixelAndBack) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  auto* tick = First<CFenbiView>(view, kBusinessKindTickView);
  ASSERT_NE(tick, nullptr);
  const struct {
    Rect place;
    int collapsed;
    BOOL captionButtons;
  } steps[] = {{{1276, 3, 1277, 797}, 1, FALSE}, {{977, 3, 1277, 797}, 0, TRUE}};
  for (const auto& step : steps) {
    tick->SendMessage(CFenbiView::kCollapseMessage, CFenbiView::kCollapseButtonId, 0);
    EXPECT_EQ(Place(view, tick), step.place);
    EXPECT_EQ(tick->collapsed, step.collapsed);
    EXPECT_EQ(tick->m_bCollapsed, step.collapsed);
    EXPECT_EQ(tick->m_bShowCaptionButtons, step.captionButtons);
    EXPECT_EQ(tick->m_screen.IsWindowVisible(), step.captionButtons);
  }
  EXPECT_EQ(tick->savedWidth, 300);
}

// The page the view opens at start: the selected one, named in the store's form or shown in any of
// the three languages; when it cannot be opened, the latest page, then the other saved pages in
// list order; the default page only when no page is selected or none of them opens. The
// interface language is traditional Chinese.
TEST_F(MainViewTest, TheStartPage) {
  // A page of one plain window: the tag and its 24-byte header.
  std::vector<BYTE> onePlainWindow(25, 0);
  onePlainWindow[0] = 1;
  onePlainWindow[1 + 8] = 24;
  onePlainWindow[1 + 12] = 24;
  const std::vector<BYTE> damaged = {1, 2, 3};
  struct Stored {
    const char* name;
    const std::vector<BYTE>* blob;
  };
  struct Case {
    const char* name;
    LayoutInfoList pages;
    std::vector<Stored> stored;  // the user's page blobs
    std::vector<std::string> calls;
    bool builtIn;
    const char16_t* shown;  // the name in the status bar
  } cases[] = {
      {"latest page by its shown name", {{u"a", 0, 0}, {u"@4630", 1, 1}}, {{"最新页面", &onePlainWindow}},
       {"view: LoadPage(25 bytes)"}, false, u"最新頁面"},
      {"latest page by its English name (the old list)", {{u"Latest Page", 0, 1}, {u"最新页面", 1, 0}},
       {{"最新页面", &onePlainWindow}}, {"view: LoadPage(25 bytes)"}, false, u"最新頁面"},
      {"latest page by its traditional name", {{u"最新頁面", 0, 1}}, {{"最新页面", &onePlainWindow}},
       {"view: LoadPage(25 bytes)"}, false, u"最新頁面"},
      {"selected page without a blob: the latest page", {{u"mine", 0, 1}, {u"最新页面", 1, 0}},
       {{"最新页面", &onePlainWindow}}, {"view: LoadPage(25 bytes)"}, false, u"最新頁面"},
      {"selected page without a blob: the next saved page", {{u"mine", 0, 1}, {u"other", 1, 0}},
       {{"other", &onePlainWindow}}, {"view: LoadPage(25 bytes)"}, false, u"other"},
      {"selected page without a blob, nothing listed saved", {{u"mine", 0, 1}}, {{"unlisted", &onePlainWindow}}, {},
       true, u"默認頁面"},
      {"a damaged page and nothing else", {{u"mine", 0, 1}}, {{"mine", &damaged}}, {"view: LoadPage(3 bytes)"}, true,
       u"默認頁面"},
      {"a damaged page, the latest page saved", {{u"mine", 0, 1}}, {{"mine", &damaged}, {"最新页面", &onePlainWindow}},
       {"view: LoadPage(3 bytes)", "view: LoadPage(25 bytes)"}, false, u"最新頁面"},
      {"nothing selected: the system page, the user's choice", {{u"mine", 0, 0}}, {{"mine", &onePlainWindow}}, {},
       true, u"默認頁面"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec = AppRecord{};
    exited = false;
    LoginWindowHolder::ReviveForTests();
    TestView* view = ShownView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(CStorvik::GetInstance()->OpenDb(u"80001"));
    for (const Stored& page : c.stored)
      CStorvik::GetInstance()->SavUserLayoutBlobInfo(1, CString::FromUtf8(page.name), 0, 0, page.blob->data(),
                                                     int(page.blob->size()));
    view->m_pageList = c.pages;
    for (_LayoutInfo& page : view->m_pageList)
      if (page.name == u"@4630") page.name = LoadLangString(4630);
    view->m_nLastChartMode = 2;
    Take();

    view->LoadStartPage();

    EXPECT_EQ(Take(), c.calls);
    // The menus were built for the page's active chart (the built-in page's), else for none.
    EXPECT_EQ(view->m_nLastChartMode, c.builtIn ? 0 : -1);
    EXPECT_EQ(First<CReportView>(view, kBusinessKindQuoteBoard) != nullptr, c.builtIn);
    EXPECT_TRUE(view->m_pRoot);
    EXPECT_EQ(GetZKStatusBar()->GetPageName(), CString(c.shown));
    for (const Stored& page : c.stored) CStorvik::GetInstance()->DelUserLayoutBlobInfo(1, CString::FromUtf8(page.name));
    CStorvik::GetInstance()->CloseDb();
    Exit();
  }
}

TEST_F(MainViewTest, TheAlternativeDefaultPageHasTheBoardOnTopOfFourCharts) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage2();
  auto* root = dynamic_cast<CSeparateBar*>(view->m_pRoot);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->m_nOrientation, CSeparateBar::kFirstTop);
  EXPECT_DOUBLE_EQ(root->m_dRatio, 310.0 / 794);
  const std::vector<CKLineView*> charts = Charts(view);
  ASSERT_EQ(charts.size(), 4u);
  EXPECT_EQ(charts[0], view->m_layout.m_pFirstWnd);
  for (CKLineView* chart : charts) EXPECT_EQ(chart->m_nProductId, 20);
  EXPECT_EQ(charts[0]->m_nProductType, 0x00040301);
  EXPECT_EQ(charts[0]->m_nDisplayMode, 0);
  EXPECT_TRUE(charts[0]->m_bLinkage);
  EXPECT_EQ(view->m_layout.m_linkedCharts.count(charts[0]->m_hWnd), 1u);
  auto* board = dynamic_cast<CReportView*>(root->m_pFirst);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(Place(view, board), (Rect{3, 3, 1277, 3 + 310}));
}

TEST_F(MainViewTest, AProductChosenOnTheBoardReachesTheTickViewAndTheChartsThatFollow) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  // The board and the charts reach the view through its services.
  EXPECT_EQ(GetMainViewServices(), static_cast<IMainViewServices*>(view));
  view->InitDefaultPage();
  auto* tick = First<CFenbiView>(view, kBusinessKindTickView);
  const std::vector<CKLineView*> charts = Charts(view);
  ASSERT_NE(tick, nullptr);
  ASSERT_FALSE(charts.empty());
  CKLineView* chart = charts.front();
  struct Case {
    const char* name;
    BOOL linkage;
    int chartBefore;
    int chartAfter;
  } cases[] = {
      {"an unlinked chart keeps its product", FALSE, 20, 20},
      {"a linked chart follows", TRUE, 20, 30},
      {"a chart without a product takes it", FALSE, 0, 30},
  };
  for (const auto& c : cases) {
    tick->SetProduct(20);
    chart->m_bLinkage = c.linkage;
    chart->m_nProductId = c.chartBefore;
    GetMainViewServices()->ShowCode(30, 1);
    EXPECT_EQ(tick->m_nProductId, 30) << c.name;
    EXPECT_EQ(chart->m_nProductId, c.chartAfter) << c.name;
  }

  // A page built now shows the product picked last on all its charts. Without a tick view on the
  // page, even a linked chart keeps its product.
  view->InitDefaultPage2();
  const std::vector<CKLineView*> four = Charts(view);
  ASSERT_EQ(four.size(), 4u);
  for (CKLineView* each : four) EXPECT_EQ(each->m_nProductId, 30);
  ASSERT_TRUE(four.front()->m_bLinkage);
  view->ShowCode(20, 1);
  EXPECT_EQ(four.front()->m_nProductId, 30);
}

TEST_F(MainViewTest, ClearingAPageLeavesNothingBehind) {
  CUserUsageHabit::GetInstance()->m_nChartMode = 2;
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  const int before = LivePlaceholders();
  view->InitDefaultPage();
  EXPECT_EQ(LivePlaceholders() - before, 7);  // board, strip, tick view and four charts
  view->m_pMaximized = view->m_layout.m_pFirstWnd;
  view->m_layout.m_pMaximized = view->m_layout.m_pFirstWnd;
  ASSERT_NE(GetActiveBusinessWnd(), nullptr);

  view->ClearPage();

  EXPECT_EQ(LivePlaceholders(), before);
  EXPECT_EQ(view->m_pRoot, nullptr);
  EXPECT_EQ(view->m_layout.m_pRoot, nullptr);
  EXPECT_EQ(view->m_pMaximized, nullptr);
  EXPECT_EQ(view->m_layout.m_pMaximized, nullptr);
  EXPECT_EQ(GetActiveBusinessWnd(), nullptr);
  EXPECT_TRUE(view->m_layout.m_registry.empty());
  EXPECT_TRUE(view->m_layout.m_linkedCharts.empty());
  EXPECT_EQ(view->GetToolsStripWnd(), nullptr);

  view->BuildBlankPage();
  auto* blank = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->GetKind(), kBusinessKindPlain);
  EXPECT_FALSE(blank->m_bClosable);
  EXPECT_EQ(Place(view, blank), (Rect{3, 3, 1277, 797}));
}

TEST_F(MainViewTest, RemovingAWindowDropsItsRegistryEntries) {
  CUserUsageHabit::GetInstance()->m_nChartMode = 1;
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  std::vector<CKLineView*> charts = Charts(view);
  ASSERT_EQ(charts.size(), 2u);
  const HWND second = charts[1]->m_hWnd;
  ASSERT_EQ(view->m_layout.m_registry.size(), 2u);
  ASSERT_EQ(view->m_layout.m_linkedCharts.count(second), 1u);
  view->m_layout.RemoveWindow(charts[1]);
  EXPECT_FALSE(IsWindow(second));
  EXPECT_EQ(view->m_layout.m_registry.size(), 1u);
  EXPECT_EQ(view->m_layout.m_linkedCharts.count(second), 0u);
  for (auto& [id, wnd] : view->m_layout.m_registry) EXPECT_TRUE(IsWindow(wnd->m_hWnd));
  // The remaining chart takes the place of the bar.
  EXPECT_EQ(Place(view, charts[0]), (Rect{405, 6, 977, 797}));
  // Removing the last window of a page does nothing.
  CBusinessLayout alone;
  auto* only = new IBusinessWnd;
  alone.m_pRoot = only;
  alone.RemoveWindow(only);
  EXPECT_EQ(alone.m_pRoot, only);
  delete only;
}

TEST_F(MainViewTest, WindowIdsWrapAfter65535) {
  CBusinessLayout layout;
  layout.m_nNextId = 65535;
  EXPECT_EQ(layout.TakeWindowId(), 65535);
  EXPECT_EQ(layout.TakeWindowId(), 103);
  IBusinessWnd a, b;
  layout.RegisterWindow(103, &a);
  layout.RegisterWindow(103, &b);  // the id is taken: not overwritten
  EXPECT_EQ(layout.m_registry.at(103), &a);
  layout.m_registry.clear();
}

// ---------------------------------------------------------------- drags

class ViewDragTest : public MainViewTest {
 protected:
  TestView* Page() {
    TestView* view = ShownView();
    if (!view) return nullptr;
    view->InitDefaultPage();
    PumpMessages();
    return view;
  }
  // A drag of the left button on the view from one client point to another.
  void Drag(CWnd* view, CPoint from, CPoint to, const std::function<void()>& whileDragging = nullptr) {
    input::Move(view->m_hWnd, from.x, from.y);
    input::Press(view->m_hWnd, from.x, from.y);
    PumpMessages();
    input::Move(view->m_hWnd, to.x, to.y);
    PumpMessages();
    if (whileDragging) whileDragging();
    input::Release(view->m_hWnd, to.x, to.y);
    PumpMessages();
  }
};

TEST_F(ViewDragTest, TheRootBarFollowsTheDragAndRemembersTheBoardWidth) {
  // The release point kept 20 pixels inside the bar (3..1277) gives the board's share; the bar
  // turns it into the board's fixed width as the split bar rounds a ratio.
  auto widthOf = [](int share) { return int(1274 * (double(share) / 1274) - 0.5); };
  struct Case {
    int releaseX;
    int share;
  } cases[] = {
      {383, 380},   // 380 pixels wide: 400 is stored
      {603, 600},
      {5, 20},
      {1275, 1254},
  };
  TestView* view = Page();
  ASSERT_NE(view, nullptr);
  auto* board = First<CReportView>(view, kBusinessKindQuoteBoard);
  auto* root = dynamic_cast<CSeparateBar*>(view->m_pRoot);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.releaseX);
    const int stripX = int(root->m_rcBar.left);
    Drag(view, CPoint(stripX, 400), CPoint(c.releaseX, 400), [&] {
      // While dragging only the line moves: it shows over the page at the pointer.
      EXPECT_TRUE(view->m_wndDragLine.IsWindowVisible());
      EXPECT_EQ(Place(view, &view->m_wndDragLine)[0], std::min(c.releaseX, 1278));
      EXPECT_EQ(Place(view, &view->m_wndDragLine)[2] - Place(view, &view->m_wndDragLine)[0], 3);
      EXPECT_EQ(::GetWindow(view->m_hWnd, GW_CHILD), view->m_wndDragLine.m_hWnd);  // above the windows
      EXPECT_NE(Place(view, board)[2], 3 + widthOf(c.share));
    });
    EXPECT_FALSE(view->m_wndDragLine.IsWindowVisible());
    EXPECT_DOUBLE_EQ(root->m_dRatio, double(c.share) / 1274);
    EXPECT_EQ(Place(view, board)[2], 3 + widthOf(c.share));
    const int stored = std::max(widthOf(c.share), 400);
    EXPECT_EQ(GetUserSettingInt(u"MainGrid", u"LeftFrameWidth", 0), stored);
    EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nLeftFrameWidth, stored);
  }
}

TEST_F(ViewDragTest, ABarOfFiftyPixelsOrLessOnlyLaysOutAgain) {
  TestView* view = Page();
  ASSERT_NE(view, nullptr);
  auto* root = dynamic_cast<CSeparateBar*>(view->m_pRoot);
  root->area = RECT{3, 3, 53, 797};
  root->m_rcBar = RECT{30, 3, 32, 797};
  const double ratio = root->m_dRatio;
  Drag(view, CPoint(30, 400), CPoint(45, 400));
  EXPECT_DOUBLE_EQ(root->m_dRatio, ratio);
}

TEST_F(ViewDragTest, TheBottomEdgeSizesTheBottomPane) {
  struct Case {
    const char* name;
    int state;
    int takenSide;  // put in the frame's side list (-1 none)
    int releaseY;
    int height;     // the bottom pane's height afterwards
  } cases[] = {
      {"up", 2, -1, 500, 800 - 500 - 2},
      {"within 2 pixels", 2, -1, 598, 200},
      {"to the top", 2, -1, 5, 800 - 100 - 2},
      {"to the bottom", 2, -1, 799, 800 - 787 - 2},
      {"pane floating", 1, -1, 500, 200},
      {"bottom side taken", 2, 3, 500, 200},
  };
  TestView* view = Page();
  ASSERT_NE(view, nullptr);
  CMainFrame* frame = GetMainFrame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->m_wndPaneManager.m_nState = c.state;
    frame->m_nEdgeSides[2] = c.takenSide;
    view->SetBottomPaneHeight(200);
    ASSERT_EQ(R(view->m_rcEdge[1]), (Rect{3, 597, 1277, 599}));
    Drag(view, CPoint(600, 598), CPoint(600, c.releaseY));
    EXPECT_EQ(view->m_nBottomHeight, c.height);
    EXPECT_EQ(view->m_layout.m_nBottomReserve, c.height);
    // The page sits above the bottom pane.
    EXPECT_EQ(R(view->m_pRoot->area)[3], 800 - c.height - 3);
  }
  frame->m_nEdgeSides[2] = -1;
}

TEST_F(ViewDragTest, HitTestingAndCursors) {
  TestView* view = Page();
  ASSERT_NE(view, nullptr);
  auto* root = dynamic_cast<CSeparateBar*>(view->m_pRoot);
  view->SetBottomPaneHeight(200);
  const int stripX = int(root->m_rcBar.left);
  input::Move(view->m_hWnd, stripX, 300);
  PumpMessages();
  EXPECT_EQ(view->m_pHitBar, root);
  EXPECT_EQ(view->m_nHitEdge, -1);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
  input::Move(view->m_hWnd, 600, 598);
  PumpMessages();
  EXPECT_EQ(view->m_nHitEdge, 1);
  EXPECT_EQ(view->m_pHitBar, nullptr);
  EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZENS));
  // The left, right and top strips are never edges to drag.
  for (CPoint p : {CPoint(1, 300), CPoint(1278, 300), CPoint(600, 1)}) {
    input::Move(view->m_hWnd, p.x, p.y);
    PumpMessages();
    EXPECT_EQ(view->m_nHitEdge, -1);
  }
  // With a maximized window nothing is searched.
  view->m_pMaximized = view->m_layout.m_pFirstWnd;
  input::Move(view->m_hWnd, stripX, 300);
  PumpMessages();
  EXPECT_EQ(view->m_pHitBar, nullptr);
  view->m_pMaximized = nullptr;
}

TEST_F(ViewDragTest, TheToolStripShowsAsThePointerNears) {
  TestView* view = Page();
  ASSERT_NE(view, nullptr);
  auto* strip = First<CToolsView>(view, kBusinessKindToolStrip);
  ASSERT_NE(strip, nullptr);
  auto track = [&](int x, int y) {
    strip->m_tracks.clear();
    POINT p{x, y};
    view->ClientToScreen(&p);
    view->TrackToolsStrip(p);
    PumpMessages();
    return strip->m_tracks;
  };
  // The strip is (405, 3)-(977, 6): its hot area reaches 5 pixels higher and 1 lower.
  struct Case {
    int x, y;
    bool visible;
    std::vector<WPARAM> posted;
  } cases[] = {
      {500, 0, true, {0}}, {500, 6, true, {0}}, {500, 7, true, {1}}, {404, 4, true, {1}},
      {500, 7, false, {}}, {976, 5, false, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << (c.visible ? " shown" : " hidden"));
    strip->ShowWindow(c.visible ? SW_SHOW : SW_HIDE);
    EXPECT_EQ(track(c.x, c.y), c.posted);
  }
  // With a maximized chart the strip lies on the chart's top 3 pixels.
  strip->ShowWindow(SW_SHOW);
  CKLineView* chart = Charts(view)[0];
  chart->MoveWindow(3, 3, 1274, 794);
  view->m_pMaximized = chart;
  EXPECT_EQ(track(600, 0), std::vector<WPARAM>{0});
  EXPECT_EQ(Place(view, strip), (Rect{3, 3, 1277, 6}));
  view->m_pMaximized = nullptr;
}

// ---------------------------------------------------------------- notifications, list, menus

TEST_F(MainViewTest, DataChangesAnswerOneAndReachWhatTheyConcern) {
  CUserUsageHabit::GetInstance()->m_nChartMode = 1;
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  PumpMessages();
  auto* first = dynamic_cast<CKLineView*>(view->m_layout.m_pFirstWnd);
  ASSERT_NE(first, nullptr);
  for (int kind : {13, 15, 16, 23, 25, 29, 99}) {
    SCOPED_TRACE(kind);
    trade->mini.received.clear();
    view->commands.clear();
    view->m_pageList = {{u"最新页面", 0, 0}};
    const HMENU menuBefore = view->GetMainMenu();
    EXPECT_EQ(view->SendMessage(WM_USER + 1, WPARAM(kind), 0), 1);
    // The change notices the first chart has waiting (taken from the queue before it runs them).
    std::vector<WPARAM> toChart;
    for (MSG m; CMessageQueue::Instance().Peek(&m, first->m_hWnd, WM_USER + 1, WM_USER + 1, PM_REMOVE);)
      toChart.push_back(m.wParam);
    PumpMessages();
    EXPECT_EQ(std::count(trade->mini.received.begin(), trade->mini.received.end(), UINT(WM_USER + 1)),
              kind == 13 ? 1 : 0);
    EXPECT_EQ(view->commands, kind == 15 ? std::vector<UINT>{33235} : std::vector<UINT>{});
    EXPECT_EQ(toChart, kind == 25 || kind == 29 ? std::vector<WPARAM>{30} : std::vector<WPARAM>{});
    // The list keeps the stored name whatever the language: the shown one is made for showing.
    EXPECT_EQ(view->m_pageList[0].name, CString(u"最新页面"));
    EXPECT_EQ(view->GetMainMenu() != menuBefore, kind == 23);
  }
}

// What the unattended demo run waits for before its picture: every window of the page that shows
// has the data of what it shows: the tick and intraday charts of the four-chart page their ticks
// and minutes, not K-line bars they never load; a collapsed window or one behind a maximised
// chart is not waited for.
TEST_F(MainViewTest, ThePageShowsItsDataWhenEveryWindowThatShowsHasIt) {
  CUserUsageHabit::GetInstance()->m_nChartMode = 2;
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(view->PageShowsItsData());  // no page yet
  view->InitDefaultPage();
  const std::vector<CKLineView*> charts = Charts(view);
  ASSERT_EQ(charts.size(), 4u);
  // In page order: K-lines, weekly K-lines, ticks, intraday.
  ASSERT_EQ(charts[2]->m_nDisplayMode, CKLineView::kModeTick);
  ASSERT_EQ(charts[3]->m_nDisplayMode, CKLineView::kModeIntraday);
  auto* board = First<CReportView>(view, kBusinessKindQuoteBoard);
  auto* tick = First<CFenbiView>(view, kBusinessKindTickView);
  ASSERT_TRUE(board && tick && board->m_gridManager.m_pRows);
  MarketItemPage& rows = *board->m_gridManager.m_pRows;
  UptrendPoint minute{};
  // What the windows hold now, given back after each row.
  const MarketItem firstRow = rows.items[0];
  const int rowCount = rows.count, tickCount = tick->GetTickList()->m_buffer.count;
  std::vector<int> barCounts;
  for (CKLineView* chart : charts) barCounts.push_back(chart->GetKLineWnd()->m_kline.count);
  const int chartTicks = charts[2]->GetTickWnd()->m_ticks.count;
  const std::vector<UptrendPoint*> minutes = charts[3]->GetFenShiWnd()->m_points;

  struct Row {
    const char* name;
    const char* without;  // the window left without its data: "board", "ticks", "kline", "chart-ticks", "minutes"
    bool collapseTickView;
    bool maximiseFirstChart;
    bool shows;
  } table[] = {
      {"each window has the data of what it shows", "", false, false, true},
      {"the board without a quote", "board", false, false, false},
      {"the tick view without ticks", "ticks", false, false, false},
      {"a K-line chart without its history", "kline", false, false, false},
      {"the tick chart without ticks", "chart-ticks", false, false, false},
      {"the intraday chart without minutes", "minutes", false, false, false},
      {"the tick view collapsed, without ticks", "ticks", true, false, true},
      {"the first chart maximised, another without data", "minutes", false, true, true},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.name);
    const std::string without = row.without;
    if (row.collapseTickView) view->SetPaneShown(tick, FALSE);
    if (row.maximiseFirstChart) view->SendMessage(WM_BUSINESS_REQUEST, kRequestMaximize, LPARAM(charts[0]));
    // The data each window would have read from its store, taken away again before anything runs.
    rows.count = std::max(rows.count, 1);
    rows.items[0].valid = without == "board" ? 0 : 1;
    rows.items[0].precedence = without == "board" ? 0 : 1;
    tick->GetTickList()->m_buffer.count = without == "ticks" ? 0 : 1;
    charts[0]->GetKLineWnd()->m_kline.count = 2;
    charts[1]->GetKLineWnd()->m_kline.count = without == "kline" ? 1 : 2;
    charts[2]->GetTickWnd()->m_ticks.count = without == "chart-ticks" ? 0 : 1;
    if (without != "minutes") charts[3]->GetFenShiWnd()->m_points = {&minute};

    EXPECT_EQ(view->PageShowsItsData(), row.shows);

    rows.items[0] = firstRow;
    rows.count = rowCount;
    tick->GetTickList()->m_buffer.count = tickCount;
    for (std::size_t i = 0; i < charts.size(); ++i) charts[i]->GetKLineWnd()->m_kline.count = barCounts[i];
    charts[2]->GetTickWnd()->m_ticks.count = chartTicks;
    charts[3]->GetFenShiWnd()->m_points = minutes;
    if (row.maximiseFirstChart) view->SendMessage(WM_BUSINESS_REQUEST, kRequestRestore, LPARAM(charts[0]));
    if (row.collapseTickView) view->SetPaneShown(tick, TRUE);
  }
}

TEST_F(MainViewTest, ThePageListIsStoredWhenTheViewGoesAndReadBack) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(CStorvik::GetInstance()->OpenDb(u"80001"));
  view->m_pageList = {{u"b", 0, 0}, {LoadLangString(4630), 1, 1}, {u"a", 2, 0}};
  EXPECT_EQ(view->GetPageOrder(u"a"), 2);
  EXPECT_EQ(view->GetPageOrder(u"zz"), 3);
  EXPECT_TRUE(view->SelectPageByName(u"b"));
  GetMainFrame()->DestroyWindow();
  app->m_pMainWnd = nullptr;
  LayoutInfoList stored;
  ASSERT_TRUE(CStorvik::GetInstance()->LoadUserAllLayoutBlobInfo(1, stored));
  std::vector<std::pair<CString, int>> names;
  for (const _LayoutInfo& page : stored) names.push_back({page.name, page.selected});
  EXPECT_EQ(names, (std::vector<std::pair<CString, int>>{{u"b", 1}, {u"最新页面", 0}, {u"a", 0}}));
  CStorvik::GetInstance()->CloseDb();
}

TEST_F(MainViewTest, TheMainMenuFollowsTheLanguage) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  struct Case {
    int language;
    std::vector<CString> popups;
    std::vector<CString> system;
  } cases[] = {
      {0, {u"系统(&S)", u"图表(&C)", u"交易(&T)", u"工具(&O)", u"帮助(&H)"},
       {u"常用工具条", u"状态栏", u"全屏显示", u"系统测速", u"退出"}},
      {1, {u"系統(&S)", u"圖表(&C)", u"交易(&T)", u"工具(&O)", u"幫助(&H)"},
       {u"常用工具條", u"狀態欄", u"全屏顯示", u"系統測速", u"退出"}},
      {2, {u"System(&S)", u"Layouts(&L)", u"Charts(&C)", u"Transaction(&T)", u"Columns(&U)", u"Tools(&O)", u"Help(&H)"},
       {u"Tool Bar", u"Status Bar", u"Full Screen", u"TestSpeed", u"Exit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language));
    ASSERT_TRUE(view->LoadMainMenu());
    const std::vector<MenuItem>* top = GetMenuItems(view->GetMainMenu());
    ASSERT_NE(top, nullptr);
    std::vector<CString> popups;
    for (const MenuItem& item : *top) popups.push_back(item.text);
    EXPECT_EQ(popups, c.popups);
    HMENU system = GetSubMenu(view->GetMainMenu(), 0);
    HMENU languages = GetSubMenu(system, 0);
    EXPECT_EQ(GetMenuItemID(languages, 0), 32860u);
    EXPECT_EQ(GetMenuItemID(languages, 1), 32861u);
    std::vector<CString> texts;
    for (UINT id : {33221u, 33222u, 33226u, 33738u, 57665u}) {
      WCHAR text[64] = {};
      GetMenuStringW(system, id, text, 64, MF_BYCOMMAND);
      texts.push_back(text);
    }
    EXPECT_EQ(texts, c.system);
  }
  // A language library without the menu keeps the old one and says so.
  const HMENU kept = view->GetMainMenu();
  std::string table = home.Read("lang/langBig5/menus.txt");
  table = table.substr(0, table.find("menu\t1426"));
  home.Write("lang/langBig5/menus.txt", table);
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(1));
  std::vector<CString> boxes;
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    boxes.push_back(text);
    return IDOK;
  });
  EXPECT_FALSE(view->LoadMainMenu());
  SetMessageBoxHook(nullptr);
  EXPECT_EQ(view->GetMainMenu(), kept);
  EXPECT_EQ(boxes, std::vector<CString>{u"菜單資源加載失敗！"});
  CLangPublic::GetInstance()->SetLanguage(0);
}

TEST_F(MainViewTest, TheDefaultPageShowsInsideTheMaximisedFrame) {
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
  frame->ShowWindow(SW_SHOW);
  frame->ShowWindow(SW_MAXIMIZE);
  PumpMessages();
  TestView* view = View(frame);
  view->InitDefaultPage();
  PumpMessages();
  CRect client;
  view->GetClientRect(&client);
  auto* board = First<CReportView>(view, kBusinessKindQuoteBoard);
  auto* tick = First<CFenbiView>(view, kBusinessKindTickView);
  ASSERT_TRUE(board && tick);
  EXPECT_EQ(Place(view, board), (Rect{3, 3, 403, client.bottom - 3}));
  EXPECT_EQ(Place(view, tick), (Rect{client.right - 303, 3, client.right - 3, client.bottom - 3}));
  EXPECT_TRUE(RenderWindowToPng(frame, VRM2_TEST_OUTPUT_DIR "/shell/frame-default-page.png"));
  QImage shot = RenderWindow(view->m_hWnd);
  const COLORREF bg = CColorManager::GetInstance()->GetColor(0);
  EXPECT_EQ(shot.pixel(1, client.Height() / 2) & 0xFFFFFF,
            QRgb((GetRValue(bg) << 16) | (GetGValue(bg) << 8) | GetBValue(bg)));
}

TEST_F(MainViewTest, ChartCommandsReachingTheFrameChangeTheActiveChart) {
  CUserUsageHabit::GetInstance()->m_nChartMode = 2;  // four charts
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  PumpMessages();
  const std::vector<CKLineView*> charts = Charts(view);
  ASSERT_GE(charts.size(), 2u);
  CKLineView* active = charts.front();
  CKLineView* other = charts.back();
  SetActiveBusinessWnd(active);
  // The menu bar posts and the tool bar sends to the frame; the frame routes to the view, which
  // passes chart commands on to the active chart. Each case starts from another display mode.
  struct Case {
    UINT command;
    int startMode;
    int period;
  } cases[] = {
      {32890, CKLineView::kModeIntraday, klineperiod::kMinute5},
      {50245, CKLineView::kModeKLine, klineperiod::kHour4},
      {32897, CKLineView::kModeTick, klineperiod::kWeek},
  };
  for (const Case& c : cases) {
    active->SwitchChartMode(c.startMode);
    const int otherPeriod = other->GetKLineWnd()->GetPeriodKind();
    view->GetParent()->PostMessage(WM_COMMAND, c.command, 0);
    PumpMessages();
    EXPECT_EQ(active->GetKLineWnd()->GetPeriodKind(), c.period) << c.command;
    EXPECT_EQ(active->GetDisplayMode(), CKLineView::kModeKLine) << c.command;
    EXPECT_EQ(other->GetKLineWnd()->GetPeriodKind(), otherPeriod) << c.command;
  }

  // Without an active window a chart command is dropped.
  SetActiveBusinessWnd(nullptr);
  view->SendMessage(WM_COMMAND, 32896, 0);
  PumpMessages();
  EXPECT_EQ(active->GetKLineWnd()->GetPeriodKind(), klineperiod::kWeek);
}

// The tool bar and the active chart: the chart's period marks its button and is given again
// through the view's command handler (the shipped bar's period buttons follow its first nine).
TEST_F(MainViewTest, TheToolBarMarksAndReappliesTheActiveChartsPeriod) {
  CUserUsageHabit::GetInstance()->m_nChartMode = 2;  // four charts
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  PumpMessages();
  const std::vector<CKLineView*> charts = Charts(view);
  ASSERT_FALSE(charts.empty());
  CKLineView* active = charts.front();
  SetActiveBusinessWnd(active);
  CZKToolBar* bar = GetZKToolBar();
  ASSERT_NE(bar, nullptr);
  const struct {
    UINT setBy;  // the command that gives the chart its period
    int index;   // -1: the bar's mark stays and no command goes out
  } rows[] = {
      {32889, 11}, {32888, 12}, {32892, 13}, {32896, 14}, {32897, 15},
      {32898, 16}, {32891, 9},  {32890, 10}, {50243, -1}, {50245, -1},
  };
  for (const auto& r : rows) {
    view->GetParent()->PostMessage(WM_COMMAND, r.setBy, 0);
    PumpMessages();
    const int period = active->GetKLineWnd()->GetPeriodKind();
    bar->SetCurrentCommand(0);  // no button: the mark is -1
    view->handled.clear();
    bar->SendMessage(WM_COMMAND, kToolBarSyncPeriodCommand, 0);
    PumpMessages();
    EXPECT_EQ(bar->GetCurrentIndex(), r.index) << r.setBy;
    EXPECT_EQ(view->handled, r.index >= 0 ? std::vector<UINT>{r.setBy} : std::vector<UINT>{}) << r.setBy;
    EXPECT_EQ(active->GetKLineWnd()->GetPeriodKind(), period) << r.setBy;
  }
  // Without an active chart nothing happens.
  SetActiveBusinessWnd(nullptr);
  bar->SetCurrentCommand(0);
  view->handled.clear();
  bar->SendMessage(WM_COMMAND, kToolBarSyncPeriodCommand, 0);
  EXPECT_EQ(bar->GetCurrentIndex(), -1);
  EXPECT_TRUE(view->handled.empty());
}

TEST_F(MainViewTest, TheToolBarsCurrentButtonRepaintsTheViewAndHotButtonsEndWithAnActiveWindow) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  PumpMessages();
  CZKToolBar* bar = GetZKToolBar();
  ASSERT_NE(bar, nullptr);
  bar->MoveWindow(0, 0, 1600, 27);  // every shipped button shown
  const auto viewRepainted = [&](const std::function<void()>& act) {
    PumpMessages();
    view->ValidateRect(nullptr);
    act();
    return ::GetUpdateRect(view->m_hWnd, nullptr, FALSE) != FALSE;
  };
  EXPECT_TRUE(viewRepainted([&] { bar->SetCurrentCommand(32892); }));
  EXPECT_EQ(bar->GetCurrentIndex(), 13);
  EXPECT_TRUE(viewRepainted([&] { bar->SetCurrentCommand(99999); }));
  EXPECT_EQ(bar->GetCurrentIndex(), -1) << "a command without a button";
  bar->SetCurrentCommand(32892);
  // A release on another period button marks it without saving it; the restore goes back.
  const CPoint day = bar->GetCommandRect(32896).CenterPoint();
  ASSERT_FALSE(bar->GetCommandRect(32896).IsRectEmpty());
  bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(day.x, day.y));
  EXPECT_EQ(bar->GetCurrentIndex(), 14);
  EXPECT_TRUE(viewRepainted([&] { bar->RestoreCurrentCommand(); }));
  EXPECT_EQ(bar->GetCurrentIndex(), 13);

  // The hot button: kept by a paint, gone after one while a page window is active.
  const struct {
    bool active;
    int hotAfterPaint;
  } rows[] = {{false, 14}, {true, -1}};
  for (const auto& r : rows) {
    SetActiveBusinessWnd(r.active ? Charts(view).front() : nullptr);
    bar->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(day.x, day.y));
    ASSERT_EQ(bar->GetHotIndex(), 14);
    bar->Invalidate(FALSE);
    bar->UpdateWindow();
    EXPECT_EQ(bar->GetHotIndex(), r.hotAfterPaint) << r.active;
  }
  // A paint between press and release clears the hot button; the click still gives its command.
  view->handled.clear();
  bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(day.x, day.y));
  bar->Invalidate(FALSE);
  bar->UpdateWindow();
  EXPECT_EQ(bar->GetHotIndex(), -1);
  bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(day.x, day.y));
  PumpMessages();
  EXPECT_EQ(view->handled, std::vector<UINT>{32896});
  SetActiveBusinessWnd(nullptr);
}
