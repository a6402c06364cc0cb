// The page windows' requests to the main view (close, maximize, restore, split, another kind in
// place, back through the history), the kind switch with a ready record, the linked charts taking
// a board's product and the walks that carry refreshes to the page's windows.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MainViewTestKit.h"
#include "controls/SeparateBar.h"
#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "kline/KLineOrderLines.h"
#include "quoteboard/QuoteBoardShell.h"

namespace {

// A message waiting in a window's queue (left there), or nothing.
std::optional<MSG> PageRequestWaiting(HWND wnd, UINT msg) {
  MSG m;
  if (PeekMessageW(&m, wnd, msg, msg, PM_NOREMOVE)) return m;
  return std::nullopt;
}

// The chart records a chart was given, byte for byte.
class RecordingChart : public CKLineView {
 public:
  RecordingChart() : CKLineView(nullptr) {}
  void SetLayoutRecord(const BusinessWndLayoutRecord* record) override {
    if (record) given.push_back(record->bytes);
    CKLineView::SetLayoutRecord(record);
  }
  void SetProduct(int productId, int typeWord, int mode, BOOL keepState) override {
    calls.push_back("SetProduct(" + std::to_string(productId) + ", " + std::to_string(typeWord) + ", " +
                    std::to_string(mode) + ", " + std::to_string(keepState) + ")");
    CKLineView::SetProduct(productId, typeWord, mode, keepState);
  }
  void UpdateCaptionButtons() override {
    calls.push_back("UpdateCaptionButtons");
    CKLineView::UpdateCaptionButtons();
  }
  std::vector<std::vector<std::uint8_t>> given;
  std::vector<std::string> calls;
};

class RecordingTick : public CFenbiView {
 public:
  RecordingTick() : CFenbiView(nullptr) {}
  void SetProduct(int productId) override {
    products.push_back(productId);
    CFenbiView::SetProduct(productId);
  }
  std::vector<int> products;
};

}  // namespace

class PageRequestTest : public MainViewTest {
 protected:
  void SetUp() override {
    MainViewTest::SetUp();
    SetMessageBoxHook([this](const CString& text, UINT, HWND) {
      boxes.push_back(text);
      return 1;
    });
  }
  void TearDown() override {
    SetMessageBoxHook(nullptr);
    MainViewTest::TearDown();
  }
  // The view after the frame laid it out (a menu refresh lays the frame out again).
  TestView* SettledView() {
    TestView* view = ShownView();
    if (!view) return nullptr;
    view->UpdateMenus();
    PumpMessages();
    view->GetClientRect(&client);
    return view;
  }
  // A page of one plain window split once: [0] the old window (right or top), [1] the new one.
  std::vector<IBusinessWnd*> TwoWindowPage(TestView* view, int orientation = 0) {
    view->BuildBlankPage();
    auto* first = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
    IBusinessWnd* second = view->SplitActiveWindow(orientation, first);
    PumpMessages();
    return {first, second};
  }
  // Posts the request as a window does, then lets the view handle it.
  void Request(TestView* view, int code, IBusinessWnd* wnd) {
    view->PostMessage(WM_BUSINESS_REQUEST, WPARAM(code), reinterpret_cast<LPARAM>(wnd));
    PumpMessages();
  }
  std::vector<IBusinessWnd*> Windows(TestView* view) {
    std::vector<IBusinessWnd*> all;
    for (int kind : {kBusinessKindPlain, kBusinessKindQuoteBoard, kBusinessKindKLine, kBusinessKindTickView,
                     kBusinessKindToolStrip})
      view->CollectBusinessWnds(view->m_pRoot, kind, all);
    return all;
  }
  std::vector<CString> boxes;
  CRect client;
};

TEST_F(PageRequestTest, CloseMaximizeRestoreAndSplitActOnTheTreeTheEarlierRequestsLeft) {
  TestView* view = SettledView();
  ASSERT_NE(view, nullptr);
  const LONG w = client.right, h = client.bottom;

  // 0: the sibling becomes the root, not closable; the window alone on its page stays.
  std::vector<IBusinessWnd*> page = TwoWindowPage(view);
  ASSERT_TRUE(page[1]);
  EXPECT_TRUE(page[0]->m_bClosable);  // the split made the old root closable
  auto* bar = dynamic_cast<CSeparateBar*>(view->m_pRoot);
  ASSERT_NE(bar, nullptr);
  EXPECT_DOUBLE_EQ(bar->m_dRatio, 0.5);
  EXPECT_EQ(bar->m_nBarSize, 0);
  // Orientation 0: the new window on the left half, the old one on the right.
  const Rect newLeft = Place(view, page[1]), oldRight = Place(view, page[0]);
  EXPECT_EQ(newLeft[0], 3);
  EXPECT_EQ(newLeft[2], oldRight[0]);
  EXPECT_EQ(oldRight[2], w - 3);
  EXPECT_LE(std::abs((newLeft[2] - newLeft[0]) - (oldRight[2] - oldRight[0])), 2);
  Request(view, kRequestClose, page[1]);
  EXPECT_EQ(view->m_pRoot, page[0]);
  EXPECT_EQ(view->m_layout.m_pRoot, page[0]);
  EXPECT_FALSE(page[0]->m_bClosable);
  EXPECT_EQ(GetActiveBusinessWnd(), page[0]);
  EXPECT_EQ(Place(view, page[0]), (Rect{3, 3, w - 3, h - 3}));
  Request(view, kRequestClose, page[0]);
  EXPECT_EQ(view->m_pRoot, page[0]);
  EXPECT_TRUE(IsWindow(page[0]->m_hWnd));

  // 3 splits with the new window below, 4 on the left.
  IBusinessWnd* root = page[0];
  Request(view, kRequestSplitHorizontally, root);
  std::vector<IBusinessWnd*> all = Windows(view);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], root);
  IBusinessWnd* below = all[1];
  const LONG mid = Place(view, root)[3];
  EXPECT_EQ(Place(view, root), (Rect{3, 3, w - 3, mid}));
  EXPECT_EQ(Place(view, below), (Rect{3, mid, w - 3, h - 3}));
  Request(view, kRequestSplitVertically, below);
  all = Windows(view);
  ASSERT_EQ(all.size(), 3u);
  IBusinessWnd* left = all[2];
  const LONG centre = Place(view, below)[0];
  EXPECT_EQ(Place(view, below), (Rect{centre, mid, w - 3, h - 3}));
  EXPECT_EQ(Place(view, left), (Rect{3, mid, centre, h - 3}));

  // 1 maximizes: every other window hidden, the whole client area, active; a second maximize
  // releases the first.
  Request(view, kRequestMaximize, below);
  EXPECT_EQ(view->m_pMaximized, below);
  EXPECT_EQ(view->m_layout.m_pMaximized, below);
  EXPECT_TRUE(below->m_bMaximized);
  EXPECT_EQ(Place(view, below), (Rect{0, 0, w, h}));
  EXPECT_TRUE(below->IsWindowVisible());
  EXPECT_FALSE(root->IsWindowVisible());
  EXPECT_FALSE(left->IsWindowVisible());
  EXPECT_EQ(GetActiveBusinessWnd(), below);
  Request(view, kRequestMaximize, left);
  EXPECT_FALSE(below->m_bMaximized);
  EXPECT_TRUE(left->m_bMaximized);
  EXPECT_EQ(view->m_pMaximized, left);
  EXPECT_FALSE(below->IsWindowVisible());

  // Laying the page out with a maximized window moves only it, less the bottom reserve.
  view->m_layout.m_nBottomReserve = 100;
  view->m_layout.RecalcLayout(nullptr);
  EXPECT_EQ(Place(view, left), (Rect{0, 0, w, h - 100}));
  view->m_layout.m_nBottomReserve = 0;

  // 2 restores the page.
  Request(view, kRequestRestore, left);
  EXPECT_EQ(view->m_pMaximized, nullptr);
  EXPECT_EQ(view->m_layout.m_pMaximized, nullptr);
  EXPECT_FALSE(left->m_bMaximized);
  for (IBusinessWnd* wnd : Windows(view)) EXPECT_TRUE(wnd->IsWindowVisible());
  EXPECT_EQ(Place(view, left), (Rect{3, mid, centre, h - 3}));

  // Closing the maximized window shows the whole page again.
  Request(view, kRequestMaximize, left);
  Request(view, kRequestClose, left);
  EXPECT_EQ(view->m_pMaximized, nullptr);
  EXPECT_EQ(Place(view, below), (Rect{3, mid, w - 3, h - 3}));
  for (IBusinessWnd* wnd : Windows(view)) EXPECT_TRUE(wnd->IsWindowVisible());
}

TEST_F(PageRequestTest, RestoringTellsTheToolStrip) {
  TestView* view = SettledView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  PumpMessages();
  IBusinessWnd* chart = view->m_layout.m_pFirstWnd;
  ASSERT_TRUE(chart && view->GetToolsStripWnd());
  Request(view, kRequestMaximize, chart);
  view->SendMessage(WM_BUSINESS_REQUEST, kRequestRestore, reinterpret_cast<LPARAM>(chart));
  std::optional<MSG> track = PageRequestWaiting(view->m_pToolsView->m_hWnd, CMainView::kToolsStripTrack);
  ASSERT_TRUE(track);
  EXPECT_EQ(track->wParam, 0u);
  EXPECT_EQ(track->lParam, 1);
  PumpMessages();
  EXPECT_EQ(view->m_pMaximized, nullptr);
}

TEST_F(PageRequestTest, EveryCodeOnAPlainWindowABoardAndAChart) {
  TestView* view = SettledView();
  ASSERT_NE(view, nullptr);
  struct Case {
    int code;
    int startKind;       // of the requesting window (the right one of a two-window page)
    int kindAfter;       // of the window in its place, -1: the window was closed
    bool sameWindow;     // the requesting window is still the one in place
    UINT boardCommand;   // posted to the board, 0 none
    int historyAfter;    // records in the window's history afterwards
  } cases[] = {
      {5, kBusinessKindPlain, kBusinessKindQuoteBoard, false, 0, 0},  // command 33229: a board
      {6, kBusinessKindQuoteBoard, kBusinessKindQuoteBoard, true, 50001, 0},
      {7, kBusinessKindQuoteBoard, kBusinessKindQuoteBoard, true, 50002, 0},
      {8, kBusinessKindQuoteBoard, kBusinessKindQuoteBoard, true, 50003, 0},
      {9, kBusinessKindQuoteBoard, kBusinessKindQuoteBoard, true, 50004, 0},
      {6, kBusinessKindPlain, kBusinessKindKLine, false, 0, 0},
      {7, kBusinessKindPlain, kBusinessKindKLine, false, 0, 0},
      {8, kBusinessKindPlain, kBusinessKindKLine, false, 0, 0},
      {6, kBusinessKindKLine, kBusinessKindKLine, true, 0, 0},  // a chart asked for a chart
      {9, kBusinessKindKLine, kBusinessKindKLine, true, 0, 1},  // no kind 3: its record is kept
      {10, kBusinessKindKLine, kBusinessKindKLine, true, 0, 1},
      {10, kBusinessKindPlain, kBusinessKindPlain, true, 0, 0},
      {12, kBusinessKindPlain, kBusinessKindQuoteBoard, false, 0, 0},
      {12, kBusinessKindKLine, kBusinessKindQuoteBoard, false, 0, 1},
      {12, kBusinessKindQuoteBoard, kBusinessKindQuoteBoard, true, 0, 0},
      // Escape with nothing to go back to leaves every window as it is.
      {11, kBusinessKindPlain, kBusinessKindPlain, true, 0, 0},
      {11, kBusinessKindKLine, kBusinessKindKLine, true, 0, 0},
      {11, kBusinessKindQuoteBoard, kBusinessKindQuoteBoard, true, 0, 0},
      {13, kBusinessKindPlain, kBusinessKindPlain, true, 0, 0},
      {-1, kBusinessKindKLine, kBusinessKindKLine, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " on kind " + std::to_string(c.startKind));
    std::vector<IBusinessWnd*> page = TwoWindowPage(view);
    IBusinessWnd* wnd = page[0];
    if (c.startKind != kBusinessKindPlain) {
      wnd = c.startKind == kBusinessKindKLine ? view->ReplaceWithKLineView(wnd) : view->ReplaceWithReportView(wnd);
      ASSERT_NE(wnd, nullptr);
      BusinessWndLayoutRecord plain;
      plain.Set(BusinessWndLayoutRecord::kHeaderSizeAt, 24);
      plain.Set(BusinessWndLayoutRecord::kTotalSize, 24);
      wnd->SetLayoutRecord(&plain);
      PumpMessages();
    }
    SetActiveBusinessWnd(wnd);
    const CRect area(wnd->area);
    view->commands.clear();

    view->SendMessage(WM_BUSINESS_REQUEST, WPARAM(c.code), reinterpret_cast<LPARAM>(wnd));
    if (c.boardCommand) {
      std::optional<MSG> posted = PageRequestWaiting(wnd->m_hWnd, WM_COMMAND);
      ASSERT_TRUE(posted);
      EXPECT_EQ(LOWORD(posted->wParam), c.boardCommand);
    }
    if (c.code == 12 && c.kindAfter == kBusinessKindQuoteBoard && !c.sameWindow) {
      auto* now = dynamic_cast<IBusinessWnd*>(dynamic_cast<CSeparateBar*>(view->m_pRoot)->m_pFirst);
      EXPECT_TRUE(PageRequestWaiting(now->m_hWnd, WM_QUOTE_BOARD_REQUEST));
    }
    if (c.code == 12 && c.sameWindow) { EXPECT_FALSE(PageRequestWaiting(wnd->m_hWnd, WM_QUOTE_BOARD_REQUEST)); }
    PumpMessages();

    auto* bar = dynamic_cast<CSeparateBar*>(view->m_pRoot);
    ASSERT_NE(bar, nullptr);
    auto* now = dynamic_cast<IBusinessWnd*>(bar->m_pFirst);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->GetKind(), c.kindAfter);
    EXPECT_EQ(now == wnd, c.sameWindow);
    EXPECT_EQ(Place(view, now), R(area));  // the place of the window it replaced
    EXPECT_EQ(now->parent, bar);
    const int history = now->m_pHistory ? int(now->m_pHistory->size()) : 0;
    EXPECT_EQ(history, c.historyAfter);
    if (!c.sameWindow) {
      EXPECT_EQ(GetActiveBusinessWnd(), now);  // the active status goes with the place
      EXPECT_EQ(Windows(view).size(), 2u);     // the old window is gone
    }
    if (c.kindAfter == kBusinessKindKLine && !c.sameWindow) {
      EXPECT_EQ(dynamic_cast<CKLineView*>(now)->m_nDisplayMode, c.code - 6);
    }
    EXPECT_EQ(std::count(view->commands.begin(), view->commands.end(), 33229u), c.code == 5 ? 1 : 0);
    // The board commands were drained above; no box was shown.
    EXPECT_TRUE(boxes.empty());
  }
}

TEST_F(PageRequestTest, EscapeWalksBackThroughTheHistory) {
  TestView* view = SettledView();
  ASSERT_NE(view, nullptr);
  std::vector<IBusinessWnd*> page = TwoWindowPage(view);
  IBusinessWnd* plain = page[0];
  Request(view, kRequestMaximize, plain);

  // A plain window made a chart (nothing of the plain window is kept), the chart a quote board.
  Request(view, kRequestIntradayChart, plain);
  auto* chart = dynamic_cast<CKLineView*>(view->m_pMaximized);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->m_nDisplayMode, 1);
  EXPECT_TRUE(chart->m_bMaximized);
  EXPECT_EQ(chart->m_pHistory, nullptr);
  const int product = chart->m_nProductId;
  EXPECT_NE(product, 0);
  chart->m_bLinkage = FALSE;
  Request(view, kRequestQuoteBoard, chart);
  IBusinessWnd* board = view->m_pMaximized;
  ASSERT_NE(board, nullptr);
  ASSERT_EQ(board->GetKind(), kBusinessKindQuoteBoard);
  ASSERT_TRUE(board->m_pHistory);
  ASSERT_EQ(board->m_pHistory->size(), 1u);
  EXPECT_EQ(board->m_pHistory->front()->Get(BusinessWndLayoutRecord::kKind), kBusinessKindKLine);
  EXPECT_EQ(Place(view, board), (Rect{0, 0, client.right, client.bottom}));

  // Escape in the board brings the chart back from its record, with the board's current flags.
  board->m_bLinkage = TRUE;
  Request(view, kRequestEscape, board);
  auto* back = dynamic_cast<CKLineView*>(view->m_pMaximized);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_nDisplayMode, 1);
  EXPECT_EQ(back->m_nProductId, product);
  EXPECT_TRUE(back->m_bMaximized);
  EXPECT_TRUE(back->m_bLinkage);
  EXPECT_TRUE(back->m_pHistory && back->m_pHistory->empty());
  EXPECT_EQ(view->m_layout.m_linkedCharts.count(back->m_hWnd), 1u);
  EXPECT_EQ(GetActiveBusinessWnd(), back);

  // With its history walked back the chart stays the chart, with its product and mode.
  Request(view, kRequestEscape, back);
  EXPECT_EQ(view->m_pMaximized, back);
  EXPECT_EQ(back->m_nDisplayMode, 1);
  EXPECT_EQ(back->m_nProductId, product);
  EXPECT_EQ(Windows(view).size(), 2u);
}

// A window made a chart on a page that holds charts takes a chart number none of them holds (with
// another chart's it would read and write that chart's pane counts, period and linkage); a chart
// that comes back from a window's history takes its old number again while it is free.
TEST_F(PageRequestTest, AChartJoiningThePageTakesAChartNumberOfItsOwn) {
  TestView* view = SettledView();
  ASSERT_NE(view, nullptr);
  std::vector<IBusinessWnd*> page = TwoWindowPage(view);
  const auto chartAt = [&](bool first) {
    auto* bar = dynamic_cast<CSeparateBar*>(view->m_pRoot);
    return bar ? dynamic_cast<CKLineView*>(first ? bar->m_pFirst : bar->m_pSecond) : nullptr;
  };
  Request(view, kRequestKLineChart, page[0]);
  ASSERT_NE(chartAt(true), nullptr);
  EXPECT_EQ(chartAt(true)->m_nChartNumber, 1);
  Request(view, kRequestIntradayChart, page[1]);
  ASSERT_NE(chartAt(false), nullptr);
  EXPECT_EQ(chartAt(false)->m_nChartNumber, 2);

  // The first chart made a quote board and back: number 1 again; with 1 taken meanwhile, the
  // lowest free one.
  Request(view, kRequestQuoteBoard, chartAt(true));
  Request(view, kRequestEscape, dynamic_cast<IBusinessWnd*>(dynamic_cast<CSeparateBar*>(view->m_pRoot)->m_pFirst));
  ASSERT_NE(chartAt(true), nullptr);
  EXPECT_EQ(chartAt(true)->m_nChartNumber, 1);
  Request(view, kRequestQuoteBoard, chartAt(true));
  chartAt(false)->m_nChartNumber = 1;
  Request(view, kRequestEscape, dynamic_cast<IBusinessWnd*>(dynamic_cast<CSeparateBar*>(view->m_pRoot)->m_pFirst));
  ASSERT_NE(chartAt(true), nullptr);
  EXPECT_EQ(chartAt(true)->m_nChartNumber, 2);
}

TEST_F(PageRequestTest, ARequestForAWindowNoLongerOnThePageIsDropped) {
  TestView* view = SettledView();
  ASSERT_NE(view, nullptr);
  std::vector<IBusinessWnd*> page = TwoWindowPage(view);
  // Two closes for one window: the first removes it, the second finds it gone.
  view->PostMessage(WM_BUSINESS_REQUEST, kRequestClose, reinterpret_cast<LPARAM>(page[1]));
  view->PostMessage(WM_BUSINESS_REQUEST, kRequestClose, reinterpret_cast<LPARAM>(page[1]));
  PumpMessages();
  EXPECT_EQ(view->m_pRoot, page[0]);
  EXPECT_TRUE(IsWindow(page[0]->m_hWnd));
  // A window that never was on the page.
  IBusinessWnd stranger;
  Request(view, kRequestMaximize, &stranger);
  EXPECT_EQ(view->m_pMaximized, nullptr);

  // A 0x4C8 record is the view's once delivered: used or refused, it is freed (the sanitizer
  // build finds a leak otherwise).
  auto* refused = new BusinessWndLayoutRecord;
  refused->Set(BusinessWndLayoutRecord::kKind, kBusinessKindKLine);
  view->SendMessage(WM_PAGE_SELECTED, reinterpret_cast<WPARAM>(&stranger), reinterpret_cast<LPARAM>(refused));
  EXPECT_EQ(view->m_pRoot, page[0]);
  auto* used = new BusinessWndLayoutRecord;
  used->Set(BusinessWndLayoutRecord::kKind, kBusinessKindKLine);
  used->Set(BusinessWndLayoutRecord::kHeaderSizeAt, 24);
  used->Set(BusinessWndLayoutRecord::kTotalSize, 24);
  view->SendMessage(WM_PAGE_SELECTED, reinterpret_cast<WPARAM>(page[0]), reinterpret_cast<LPARAM>(used));
  EXPECT_EQ(dynamic_cast<IBusinessWnd*>(view->m_pRoot)->GetKind(), kBusinessKindKLine);
}

TEST_F(PageRequestTest, SplittingNeedsAHundredPixels) {
  TestView* view = SettledView();
  ASSERT_NE(view, nullptr);
  struct Case {
    int orientation;
    int width, height;
    bool splits;
  } cases[] = {{0, 99, 300, false}, {0, 100, 300, true}, {1, 300, 99, false}, {1, 300, 100, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.orientation) + ": " + std::to_string(c.width) + " x " + std::to_string(c.height));
    view->BuildBlankPage();
    auto* only = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
    ASSERT_FALSE(only->m_bClosable);
    only->area = RECT{10, 10, 10 + c.width, 10 + c.height};
    boxes.clear();
    IBusinessWnd* made = view->SplitActiveWindow(c.orientation, only);
    EXPECT_EQ(made != nullptr, c.splits);
    if (!c.splits) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0], CString(u"窗口太小，不能再分割。"));
      EXPECT_EQ(view->m_pRoot, only);
      EXPECT_FALSE(only->m_bClosable);
      continue;
    }
    EXPECT_TRUE(boxes.empty());
    auto* bar = dynamic_cast<CSeparateBar*>(view->m_pRoot);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(view->m_layout.m_pRoot, bar);
    EXPECT_EQ(bar->m_pFirst, only);
    EXPECT_EQ(bar->m_pSecond, made);
    EXPECT_TRUE(only->m_bClosable);
    EXPECT_TRUE(made->m_bClosable);
    EXPECT_DOUBLE_EQ(bar->m_dRatio, 0.5);
    EXPECT_EQ(bar->m_nOrientation, c.orientation == 0 ? CSeparateBar::kFirstRight : CSeparateBar::kFirstTop);
  }
}

TEST_F(PageRequestTest, TheLinkedChartsTakeTheBoardsProduct) {
  TestView* view = SettledView();
  ASSERT_NE(view, nullptr);
  view->BuildBlankPage();
  auto* sender = dynamic_cast<IBusinessWnd*>(view->m_pRoot);

  // No linked chart: 0, and the record stays the caller's.
  BusinessWndLayoutRecord kept;
  EXPECT_FALSE(view->ApplyRecordToAll(&kept, sender));
  EXPECT_EQ(view->m_layout.FindFirstKLineView(), nullptr);

  RecordingChart* charts[2];
  for (auto*& chart : charts) {
    chart = new RecordingChart;
    ASSERT_TRUE(chart->Create(nullptr, u"", 0x56010000, CRect(0, 0, 300, 300), view, 100));
    chart->m_bLinkage = TRUE;
    view->m_layout.m_linkedCharts[chart->m_hWnd] = chart;
  }
  std::sort(std::begin(charts), std::end(charts), [](auto* a, auto* b) { return a->m_hWnd < b->m_hWnd; });
  EXPECT_EQ(view->m_layout.FindFirstKLineView(), charts[0]);

  auto* record = new BusinessWndLayoutRecord;
  record->bytes.assign(124, 0xEE);
  record->Set(0, kBusinessKindKLine);
  record->Set(28, 30);
  record->Set(32, 0x7F040302);  // the fourth byte is not a type byte
  record->Set(48, 1);
  const char16_t name[] = u"自选板块";
  for (int i = 0; i < 30; ++i) {
    const char16_t c = i < 4 ? name[i] : 0;
    record->bytes[std::size_t(52 + 2 * i)] = std::uint8_t(c & 0xFF);
    record->bytes[std::size_t(52 + 2 * i + 1)] = std::uint8_t(c >> 8);
  }
  // The sender fills the page: the last chart handled takes over.
  view->m_layout.SetMaximizedWindow(sender);
  view->m_pMaximized = sender;
  EXPECT_TRUE(view->ApplyRecordToAll(record, sender));  // freed by the layout

  for (RecordingChart* chart : charts) {
    ASSERT_EQ(chart->given.size(), 1u);
    BusinessWndLayoutRecord got;
    got.bytes = chart->given[0];
    EXPECT_EQ(got.bytes.size(), 124u);
    EXPECT_EQ(got.Get(12), 124);
    EXPECT_EQ(got.Get(28), 30);
    EXPECT_EQ(got.Get(32), 0x040302);
    EXPECT_EQ(got.Get(48), 1);
    EXPECT_EQ(got.bytes[52], 0xEA);  // 自 = U+81EA
    EXPECT_EQ(got.bytes[53], 0x81);
    EXPECT_EQ(got.bytes[60], 0);     // the terminator
    EXPECT_EQ(chart->m_nProductId, 30);
    EXPECT_EQ(chart->m_strWatchBlock, CString(u"自选板块"));
  }
  EXPECT_EQ(view->m_pMaximized, charts[1]);
  EXPECT_EQ(view->m_layout.m_pMaximized, charts[1]);
  EXPECT_FALSE(sender->m_bMaximized);

  // A dead entry is skipped, never reached.
  const HWND gone = charts[0]->m_hWnd;
  view->m_layout.m_pMaximized = view->m_pMaximized = nullptr;
  for (RecordingChart* chart : charts) {
    chart->DestroyWindow();
    delete chart;
  }
  view->m_layout.m_linkedCharts[gone] = reinterpret_cast<CKLineView*>(charts[0]);
  EXPECT_EQ(view->m_layout.FindFirstKLineView(), nullptr);
  view->m_layout.m_linkedCharts.clear();
}

TEST_F(PageRequestTest, TheBoardAndTheChartsReachTheViewThroughTheirHooks) {
  TestView* view = SettledView();
  ASSERT_NE(view, nullptr);
  CUserUsageHabit::GetInstance()->m_nChartMode = 1;
  view->InitDefaultPage();
  const std::vector<CKLineView*> charts = Charts(view);
  ASSERT_EQ(charts.size(), 2u);
  for (CKLineView* chart : charts) ASSERT_EQ(view->m_layout.m_linkedCharts.count(chart->m_hWnd), 1u);

  // The quote board's route: a chart record for the linked charts.
  auto* record = new BusinessWndLayoutRecord;
  record->bytes.assign(124, 0);
  record->Set(0, kBusinessKindKLine);
  record->Set(28, 30);
  record->Set(32, 0x090402);
  EXPECT_TRUE(QuoteBoardShell().ApplyRecordToAll(record));
  for (CKLineView* chart : charts) EXPECT_EQ(chart->m_nProductId, 30);

  // A chart stepping through its products shows each on the page: the hook reaches ShowCode.
  auto* tick = First<CFenbiView>(view, kBusinessKindTickView);
  ASSERT_NE(tick, nullptr);
  tick->SetProduct(20);
  ASSERT_TRUE(GetLinkedChartsShowCode());
  GetLinkedChartsShowCode()(30, 0);
  EXPECT_EQ(tick->m_nProductId, 30);
}

TEST_F(PageRequestTest, TheWalksReachTheWindowsOfTheirKind) {
  TestView* view = SettledView();
  ASSERT_NE(view, nullptr);
  // A page of four: the tick view over chart B, chart A right of them, the board on the left.
  view->BuildBlankPage();
  auto* first = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
  IBusinessWnd* left = view->SplitActiveWindow(0, first);
  IBusinessWnd* right = view->SplitActiveWindow(0, first);
  IBusinessWnd* below = view->SplitActiveWindow(1, first);
  ASSERT_TRUE(left && right && below);
  auto* board = view->ReplaceBusinessWnd(left, new CReportView);
  auto* a = new RecordingChart;
  auto* b = new RecordingChart;
  auto* tick = new RecordingTick;
  ASSERT_EQ(view->ReplaceBusinessWnd(right, a), a);
  ASSERT_EQ(view->ReplaceBusinessWnd(below, b), b);
  ASSERT_EQ(view->ReplaceBusinessWnd(first, tick), tick);
  ASSERT_NE(board, nullptr);
  PumpMessages();
  a->SetProduct(20, 0x080301, 0, FALSE);
  b->SetProduct(30, 0x090402, 0, FALSE);
  tick->SetProduct(30);
  a->calls.clear(), b->calls.clear(), tick->products.clear();

  std::vector<IBusinessWnd*> charts;
  view->CollectChartWindows(charts);
  EXPECT_EQ(charts, (std::vector<IBusinessWnd*>{b, a}));  // pre-order: the split of the tick view's side first

  view->ReloadAllChartProducts();
  EXPECT_EQ(a->calls, (std::vector<std::string>{"SetProduct(0, 0, -1, 0)", "SetProduct(20, 525057, -1, 0)"}));
  EXPECT_EQ(b->calls, (std::vector<std::string>{"SetProduct(0, 0, -1, 0)", "SetProduct(30, 590850, -1, 0)"}));
  EXPECT_EQ(a->m_nProductId, 20);

  // After trade data changed: the tick view takes its product again, each chart gets kind 38,
  // the board kind 1. Under its other name too.
  PumpMessages();
  for (auto refresh : {&CMainView::RefreshTickViewsAndCharts, &CMainView::RefreshTradeWindows}) {
    tick->products.clear();
    (view->*refresh)();
    EXPECT_EQ(tick->products, std::vector<int>{30});
    for (CWnd* chart : {static_cast<CWnd*>(a), static_cast<CWnd*>(b)}) {
      std::optional<MSG> names = PageRequestWaiting(chart->m_hWnd, WM_USER + 1);
      ASSERT_TRUE(names);
      EXPECT_EQ(names->wParam, 38u);
    }
    std::optional<MSG> boardKind = PageRequestWaiting(board->m_hWnd, WM_USER + 1);
    ASSERT_TRUE(boardKind);
    EXPECT_EQ(boardKind->wParam, 1u);
    PumpMessages();
  }

  view->RefreshFirstQuoteBoard();
  std::optional<MSG> columns = PageRequestWaiting(board->m_hWnd, WM_USER + 1);
  ASSERT_TRUE(columns);
  EXPECT_EQ(columns->wParam, 17u);
  PumpMessages();

  a->calls.clear(), b->calls.clear();
  view->UpdateAllCaptionButtons(view->m_pRoot);
  EXPECT_EQ(a->calls, std::vector<std::string>{"UpdateCaptionButtons"});
  EXPECT_EQ(b->calls, std::vector<std::string>{"UpdateCaptionButtons"});
}

// A product picked in the keyboard wizard reaches every chart and tick view of the page, linked or
// not, whichever window the keys were typed over: the trader reads it on the chart and trades it
// in the tick view's panel beside it.
TEST_F(PageRequestTest, AWizardPickReachesEveryChartAndTickViewOfThePage) {
  TestView* view = SettledView();
  ASSERT_NE(view, nullptr);
  const auto pick = [](int code, int type) {
    auto* record = new BusinessWndLayoutRecord;
    record->bytes.assign(124, 0);
    record->Set(BusinessWndLayoutRecord::kKind, kBusinessKindKLine);
    record->Set(BusinessWndLayoutRecord::kHeaderSizeAt, BusinessWndLayoutRecord::kHeaderSize);
    record->Set(BusinessWndLayoutRecord::kTotalSize, 124);
    record->Set(24, 124);
    record->Set(28, code);
    record->Set(32, type);
    const BOOL taken = QuoteBoardShell().ApplyPickedProduct(record);
    if (!taken) delete record;
    PumpMessages();
    return taken != FALSE;
  };

  // The default page: the chart (linked), the tick view beside it and the board.
  view->InitDefaultPage();
  PumpMessages();
  std::vector<CKLineView*> charts = Charts(view);
  auto* tick = First<CFenbiView>(view, kBusinessKindTickView);
  auto* board = First<CReportView>(view, kBusinessKindQuoteBoard);
  ASSERT_EQ(charts.size(), 1u);
  ASSERT_TRUE(tick && board);
  tick->SetProduct(20);
  for (CKLineView* chart : charts) chart->ChangeProduct(20, 0x080301);
  SetActiveBusinessWnd(charts[0]);
  ASSERT_TRUE(pick(30, 0x090402));
  EXPECT_EQ(charts[0]->m_nProductId, 30);
  EXPECT_EQ(tick->m_nProductId, 30);
  EXPECT_EQ(tick->GetTradePanel()->m_nProductId, 30) << "the panel with the buy and sell buttons";
  std::unique_ptr<BusinessWndLayoutRecord> kept(tick->GetLayoutRecord());
  EXPECT_EQ(kept->Get(32) & 0xFFFFFF, 0x090402) << "the tick view keeps the product's type";
  // Typed over the tick view itself, the chart follows it.
  SetActiveBusinessWnd(tick);
  ASSERT_TRUE(pick(20, 0x080301));
  EXPECT_EQ(charts[0]->m_nProductId, 20);
  EXPECT_EQ(tick->m_nProductId, 20);
  // Over a maximized board the page goes to the chart that took the product.
  view->m_layout.SetMaximizedWindow(board);
  view->m_pMaximized = board;
  ASSERT_TRUE(pick(30, 0x090402));
  EXPECT_EQ(view->m_layout.m_pMaximized, charts[0]);
  EXPECT_EQ(view->m_pMaximized, charts[0]);
  view->m_layout.SetMaximizedWindow(nullptr);
  view->m_pMaximized = nullptr;

  // A page the trader built: quote cards on top, below a tick chart, a tick view and an
  // intraday chart, none of them linked.
  view->BuildBlankPage();
  auto* top = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
  IBusinessWnd* below = view->SplitActiveWindow(1, top);
  IBusinessWnd* middle = view->SplitActiveWindow(0, below);
  IBusinessWnd* left = view->SplitActiveWindow(0, middle);
  ASSERT_TRUE(below && middle && left);
  auto* cards = dynamic_cast<CReportView*>(view->SwitchWindowKind(top, kBusinessKindQuoteBoard, nullptr));
  ASSERT_NE(cards, nullptr);
  cards->ShowTileBoard(0);
  auto* tickChart = dynamic_cast<CKLineView*>(view->SwitchWindowKind(left, kBusinessKindKLine, nullptr));
  auto* intraday = dynamic_cast<CKLineView*>(view->SwitchWindowKind(below, kBusinessKindKLine, nullptr));
  auto* tickView = new CFenbiView(nullptr);
  ASSERT_EQ(view->ReplaceBusinessWnd(middle, tickView), tickView);
  ASSERT_TRUE(tickChart && intraday);
  PumpMessages();
  tickChart->SwitchChartMode(CKLineView::kModeTick);
  intraday->SwitchChartMode(CKLineView::kModeIntraday);
  tickView->SetProduct(20);
  ASSERT_FALSE(tickChart->m_bLinkage || intraday->m_bLinkage);
  SetActiveBusinessWnd(intraday);
  ASSERT_TRUE(pick(30, 0x090402));
  EXPECT_EQ(intraday->m_nProductId, 30);
  EXPECT_EQ(tickChart->m_nProductId, 30);
  EXPECT_EQ(tickView->m_nProductId, 30);
  EXPECT_EQ(intraday->m_nDisplayMode, CKLineView::kModeIntraday) << "the pick keeps each chart's mode";
  EXPECT_EQ(tickChart->m_nDisplayMode, CKLineView::kModeTick);

  // Keys typed over a window of no page pick nothing.
  IBusinessWnd stray;
  ASSERT_TRUE(stray.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), view, 300));
  SetActiveBusinessWnd(&stray);
  EXPECT_FALSE(pick(20, 0x080301));
  EXPECT_EQ(intraday->m_nProductId, 30);
  SetActiveBusinessWnd(nullptr);
  stray.DestroyWindow();
}
