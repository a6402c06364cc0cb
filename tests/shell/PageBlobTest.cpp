// Saved pages: the page writer's bytes, the reader that builds the page back, its refusal of damaged
// blobs, the window factory's stand-in, and the latest page stored at exit and opened at start.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <tuple>

#include "MainViewTestKit.h"
#include "PageBlobBytes.h"
#include "controls/SeparateBar.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/StoredBlobs.h"
#include "formula/FormularContent.h"
#include "marketdata/FormulaRegistry.h"
#include "marketdata/KLineData.h"
#include "platform/storvik/Storvik.h"
#include "platform/win/ByteReader.h"
#include "platform/win/ByteWriter.h"
#include "shell/view/PageBlob.h"

using namespace pagebytes;

namespace {

// One node of a stored page as the test reads it back: its tag, its node index, and for a window
// its kind, for a bar its record.
struct StoredNode {
  int tag;
  int index;
  int kind = 0;
  int orientation = 0;
  double ratio = 0;
  RECT area{};
  int firstIndex = 0, secondIndex = 0;
};

bool ReadStored(ByteReader& r, std::vector<StoredNode>& out) {
  StoredNode n{r.U8(), 0};
  if (r.Failed()) return false;
  if (n.tag == 1) {
    const std::size_t at = r.Position();
    n.kind = r.I32();
    n.index = r.I32();
    r.Skip(4);
    const int total = r.I32();
    out.push_back(n);
    return r.Ok() && r.Skip(std::size_t(total) - (r.Position() - at));
  }
  n.index = r.I32();
  n.area = {r.I32(), r.I32(), r.I32(), r.I32()};
  n.orientation = r.I32();
  n.ratio = r.F64();
  n.firstIndex = r.I32();
  n.secondIndex = r.I32();
  out.push_back(n);
  return ReadStored(r, out) && ReadStored(r, out);
}

// What a saved page should hold of a node of the live tree, in pre-order: for a bar, its splitter
// width in the tag and, in place of a ratio, the width (or height) its first child shows.
void Expected(ITreeNode* node, std::vector<StoredNode>& out) {
  if (node->IsWindow()) {
    BusinessWndLayoutRecord* record = dynamic_cast<IBusinessWnd*>(node)->GetLayoutRecord();
    out.push_back({1, 0, record->Get(BusinessWndLayoutRecord::kKind)});
    FreeLayoutRecord(record);
    return;
  }
  auto* bar = dynamic_cast<CSeparateBar*>(node);
  StoredNode n{bar->m_nBarSize ? 0x80 | bar->m_nBarSize : 0, 0};
  n.orientation = bar->m_nOrientation;
  const CRect first(bar->m_pFirst->area);
  n.ratio = bar->m_nOrientation % 2 == 0 ? first.Width() : first.Height();
  n.area = bar->area;
  out.push_back(n);
  Expected(bar->m_pFirst, out);
  Expected(bar->m_pSecond, out);
}

// The first child's width (or height) a bar read back from `stored` lays out: no child of a page
// read back has a fixed size.
int ShareReadBack(const StoredNode& stored) {
  CSeparateBar bar(stored.ratio, stored.area.left, stored.area.top, stored.area.right, stored.area.bottom,
                   stored.orientation, new ITreeNode, new ITreeNode, nullptr, stored.tag & 0x0F);
  const CRect first(bar.m_pFirst->area);
  return stored.orientation % 2 == 0 ? first.Width() : first.Height();
}

// The shape of a live tree: for each node in pre-order, a window's kind or a bar's orientation,
// ratio and splitter thickness.
struct Shape {
  bool window;
  int kind;
  int orientation;
  double ratio;
  int thickness;
};
void ShapeOf(ITreeNode* node, std::vector<Shape>& out) {
  if (node->IsWindow()) {
    out.push_back({true, dynamic_cast<IBusinessWnd*>(node)->GetKind(), 0, 0, 0});
    return;
  }
  auto* bar = dynamic_cast<CSeparateBar*>(node);
  out.push_back({false, 0, bar->m_nOrientation, bar->m_dRatio, bar->m_nBarSize});
  ShapeOf(bar->m_pFirst, out);
  ShapeOf(bar->m_pSecond, out);
}

void WindowsOf(ITreeNode* node, std::vector<IBusinessWnd*>& out) {
  if (!node) return;
  if (node->IsWindow()) {
    out.push_back(dynamic_cast<IBusinessWnd*>(node));
    return;
  }
  auto* bar = dynamic_cast<CSeparateBar*>(node);
  WindowsOf(bar->m_pFirst, out);
  WindowsOf(bar->m_pSecond, out);
}

}  // namespace

class PageBlobTest : public MainViewTest {
 protected:
  TestView* OpenView() {
    TestView* view = ShownView();
    if (view) CStorvik::GetInstance()->OpenDb(u"80001");
    return view;
  }
  void TearDown() override {
    if (CStorvik* store = CStorvik::GetInstance()) store->CloseDb();
    g_nLogLevel = 0;
    MainViewTest::TearDown();
  }
  std::optional<BlobBytes> Stored(const CString& name) { return LoadUserPageLayout(name); }
  int Refusals() {
    int n = 0;
    for (const std::string& line : LogTexts()) n += line.find("saved page refused") != std::string::npos;
    return n;
  }
};

TEST_F(PageBlobTest, SavingWritesEveryNodeOnceInPreOrder) {
  TestView* view = OpenView();
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* name;
    std::function<void()> build;
    bool storeOpen;
    BOOL answer;
  } cases[] = {
      {"no page", [&] { view->ClearPage(); }, true, FALSE},
      {"one plain window", [&] { view->BuildBlankPage(); }, true, TRUE},
      {"a bar over two plain windows",
       [&] {
         view->BuildBlankPage();
         auto* second = new IBusinessWnd;
         second->Create(nullptr, u"", 0x56010000, CRect(0, 0, 10, 10), view, 100);
         view->m_layout.SplitWindow(dynamic_cast<IBusinessWnd*>(view->m_pRoot), second, CSeparateBar::kFirstLeft,
                                    0.25);
       },
       true, TRUE},
      {"the default page", [&] { view->InitDefaultPage(); }, true, TRUE},
      {"the store refuses", [&] { view->BuildBlankPage(); }, false, FALSE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.build();
    CStorvik::GetInstance()->DelUserLayoutBlobInfo(1, u"p");
    if (!c.storeOpen) CStorvik::GetInstance()->CloseDb();
    int size = -1;

    EXPECT_EQ(view->SavePage(u"p", 4, 1, &size), c.answer);

    if (!c.storeOpen) { ASSERT_TRUE(CStorvik::GetInstance()->OpenDb(u"80001")); }
    const std::optional<BlobBytes> blob = Stored(u"p");
    if (!view->m_pRoot) {
      EXPECT_EQ(size, -1);
      EXPECT_FALSE(blob);
      continue;
    }
    EXPECT_EQ(size, view->m_pRoot->GetSaveSize());
    if (!c.answer) {
      EXPECT_FALSE(blob);
      continue;
    }
    ASSERT_TRUE(blob);
    EXPECT_EQ(int(blob->size()), size);

    std::vector<StoredNode> stored, expected;
    ByteReader r(*blob);
    ASSERT_TRUE(ReadStored(r, stored));
    EXPECT_EQ(r.Remaining(), 0u);
    Expected(view->m_pRoot, expected);
    ASSERT_EQ(stored.size(), expected.size());
    // Nodes numbered 0, 1, 2 ... in pre-order; a bar's children carry the numbers it names.
    for (std::size_t i = 0; i < stored.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(stored[i].index, int(i));
      EXPECT_EQ(stored[i].tag, expected[i].tag);
      EXPECT_EQ(stored[i].kind, expected[i].kind);
      if (stored[i].tag == 1) continue;
      EXPECT_EQ(stored[i].orientation, expected[i].orientation);
      EXPECT_EQ(ShareReadBack(stored[i]), int(expected[i].ratio));
      EXPECT_EQ(R(stored[i].area), R(expected[i].area));
      EXPECT_EQ(stored[i].firstIndex, int(i) + 1);
      EXPECT_EQ(stored[stored[i].secondIndex].index, stored[i].secondIndex);
    }
    if (std::string(c.name) == "one plain window") { EXPECT_EQ(size, 25); }
    if (std::string(c.name) == "a bar over two plain windows") {
      EXPECT_EQ(size, 91);
      EXPECT_EQ((*blob)[41], 1);
      EXPECT_EQ((*blob)[66], 1);
      EXPECT_EQ(stored[0].secondIndex, 2);
    }
    LayoutInfoList list;
    CStorvik::GetInstance()->LoadUserAllLayoutBlobInfo(1, list);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].order, 4);
    EXPECT_EQ(list[0].selected, 1);
  }
}

TEST_F(PageBlobTest, TheDefaultPageComesBackWithItsShapeAndWindows) {
  TestView* view = OpenView();
  ASSERT_NE(view, nullptr);
  CUserUsageHabit::GetInstance()->m_nChartMode = 1;  // two charts
  const int live = LivePlaceholders();
  view->InitDefaultPage();
  std::vector<CKLineView*> charts = Charts(view);
  ASSERT_EQ(charts.size(), 2u);
  charts[1]->ChangeProduct(30, 0x090402);
  charts[1]->SwitchChartMode(CKLineView::kModeIntraday);
  auto* tick = First<CFenbiView>(view, kBusinessKindTickView);
  ASSERT_NE(tick, nullptr);
  tick->SetProduct(30);
  std::vector<Shape> before;
  ShapeOf(view->m_pRoot, before);
  std::vector<IBusinessWnd*> windows;
  WindowsOf(view->m_pRoot, windows);
  std::vector<Rect> placesBefore;
  for (IBusinessWnd* w : windows) placesBefore.push_back(Place(view, w));
  int size = 0;
  ASSERT_TRUE(view->SavePage(u"two charts", 0, 0, &size));
  view->ClearPage();
  ASSERT_EQ(LivePlaceholders(), live);

  ASSERT_TRUE(view->LoadPage(*Stored(u"two charts")));

  // Every window comes back as itself, on the pixels it had: the fixed-width board and tick view,
  // the 3-pixel tool strip and the 2-pixel splitter beside the board included.
  std::vector<Shape> after;
  ShapeOf(view->m_pRoot, after);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(after[i].window, before[i].window);
    EXPECT_EQ(after[i].kind, before[i].kind);
    EXPECT_EQ(after[i].orientation, before[i].orientation);
    EXPECT_EQ(after[i].thickness, before[i].thickness);
  }
  windows.clear();
  WindowsOf(view->m_pRoot, windows);
  ASSERT_EQ(windows.size(), placesBefore.size());
  for (std::size_t i = 0; i < windows.size(); ++i) EXPECT_EQ(Place(view, windows[i]), placesBefore[i]) << i;
  // The charts took their records: products and display modes as saved, registered and linked.
  charts = Charts(view);
  ASSERT_EQ(charts.size(), 2u);
  EXPECT_EQ(charts[0]->m_nProductId, 20);
  EXPECT_EQ(charts[1]->m_nProductId, 30);
  EXPECT_EQ(charts[1]->m_nDisplayMode, CKLineView::kModeIntraday);
  EXPECT_EQ(view->m_layout.m_registry.size(), 2u);
  EXPECT_EQ(view->m_layout.m_pFirstWnd, charts[0]);
  EXPECT_EQ(view->m_layout.m_pReportView, First<CReportView>(view, kBusinessKindQuoteBoard));
  EXPECT_EQ(view->m_layout.m_linkedCharts.size(), 2u);
  // The tick view shows its product again; the tool strip is the page's strip.
  tick = First<CFenbiView>(view, kBusinessKindTickView);
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->m_nProductId, 30);
  EXPECT_EQ(view->m_layout.m_pFenbiView, tick);
  auto* strip = First<CToolsView>(view, kBusinessKindToolStrip);
  ASSERT_NE(strip, nullptr);
  EXPECT_EQ(view->m_pToolsView, strip);
  EXPECT_EQ(LivePlaceholders() - live, 5);  // the board, the two charts, the tick view and the strip
  for (IBusinessWnd* w : windows) {
    const int id = w == tick ? 102 : w == strip ? 99 : 100;
    EXPECT_EQ(::GetDlgCtrlID(w->m_hWnd), id);
    EXPECT_EQ(w->GetStyle() & 0xFFFF0000u, 0x56010000u);
    EXPECT_TRUE(w->m_bClosable);
  }

  // At another size the split follows proportionally; the strip stays 3 pixels high.
  CReportView* board = First<CReportView>(view, kBusinessKindQuoteBoard);
  const int boardWidth = Place(view, board)[2] - Place(view, board)[0];
  view->MoveWindow(0, 0, 1000, 700);
  PumpMessages();
  const double scaled = boardWidth * (1000.0 - 6) / (1280 - 6);
  EXPECT_NEAR(Place(view, board)[2] - Place(view, board)[0], scaled, 1.0);
  EXPECT_EQ(Place(view, strip)[3] - Place(view, strip)[1], 3);
  view->MoveWindow(0, 0, 1280, 800);
  PumpMessages();
  // Without a maximised window the first window in pre-order is active: the board.
  EXPECT_EQ(::GetActiveBusinessWnd(), windows.front());
  EXPECT_EQ(view->m_pMaximized, nullptr);
  EXPECT_TRUE(RenderWindowToPng(view, VRM2_TEST_OUTPUT_DIR "/shell/page-blob-reloaded.png"));

  // A page of one window: its root cannot be closed.
  view->BuildBlankPage();
  ASSERT_TRUE(view->SavePage(u"one", 0, 0, &size));
  ASSERT_TRUE(view->LoadPage(*Stored(u"one")));
  auto* alone = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
  ASSERT_NE(alone, nullptr);
  EXPECT_FALSE(alone->m_bClosable);
  EXPECT_EQ(::GetActiveBusinessWnd(), alone);
}

TEST_F(PageBlobTest, APageOfTheOldFormBringsItsTickViewAndToolStripBack) {
  TestView* view = OpenView();
  ASSERT_NE(view, nullptr);
  // The default page as it was stored before: plain bar tags, a tick view record of zeros after
  // its header, the strip a plain 24-byte window 3 pixels high above the chart.
  const RECT page{3, 3, 1277, 797};
  const RECT right{303, 3, 1277, 797}, chart{303, 3, 1057, 797};
  const Bytes strip = BarNode(WindowNode(kBusinessKindPlain), WindowNode(kBusinessKindPlain), 791.0 / 794, 0, chart,
                              CSeparateBar::kFirstBottom);
  const Bytes tickSide = BarNode(strip, WindowNode(kBusinessKindTickView, 136), 0.8, 0, right);
  const Bytes old = BarNode(WindowNode(kBusinessKindPlain), tickSide, 300.0 / 1274, 0, page);

  ASSERT_TRUE(view->LoadPage(old));

  auto* tick = First<CFenbiView>(view, kBusinessKindTickView);
  ASSERT_NE(tick, nullptr);
  EXPECT_EQ(tick->m_nProductId, 20);  // the dictionary's first query product: the record kept none
  auto* toolStrip = First<CToolsView>(view, kBusinessKindToolStrip);
  ASSERT_NE(toolStrip, nullptr);
  EXPECT_EQ(view->m_pToolsView, toolStrip);
  EXPECT_EQ(Place(view, toolStrip)[3] - Place(view, toolStrip)[1], 3);
  std::vector<IBusinessWnd*> plain;
  view->CollectBusinessWnds(view->m_pRoot, kBusinessKindPlain, plain);
  EXPECT_EQ(plain.size(), 2u);  // the other plain windows stay plain
}

TEST_F(PageBlobTest, ACollapsedPaneComesBackCollapsedAndOpensToItsWidth) {
  TestView* view = OpenView();
  ASSERT_NE(view, nullptr);
  struct Case {
    const char* name;
    int kind;
  } cases[] = {{"the quote board", kBusinessKindQuoteBoard}, {"the tick view", kBusinessKindTickView}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view->InitDefaultPage();
    IBusinessWnd* pane = First<IBusinessWnd>(view, c.kind);
    ASSERT_NE(pane, nullptr);
    const Rect open = Place(view, pane);
    if (auto* tick = dynamic_cast<CFenbiView*>(pane)) tick->OnToggleCollapse();  // its own button
    else view->SetPaneShown(pane, FALSE);
    ASSERT_EQ(Place(view, pane)[2] - Place(view, pane)[0], 1);
    int size = 0;
    ASSERT_TRUE(view->SavePage(u"collapsed", 0, 0, &size));

    ASSERT_TRUE(view->LoadPage(*Stored(u"collapsed")));

    pane = First<IBusinessWnd>(view, c.kind);
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(Place(view, pane)[2] - Place(view, pane)[0], 1);
    EXPECT_TRUE(pane->collapsed);
    auto* tick = dynamic_cast<CFenbiView*>(pane);
    if (tick) { EXPECT_TRUE(tick->m_bCollapsed); }
    if (tick) tick->OnToggleCollapse();
    else view->SetPaneShown(pane, TRUE);
    EXPECT_EQ(Place(view, pane), open);
    if (tick) { EXPECT_FALSE(tick->m_bCollapsed); }
  }
}

TEST_F(PageBlobTest, AChartSavedMaximisedComesBackMaximised) {
  TestView* view = OpenView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  CKLineView* chart = Charts(view).front();
  chart->m_bMaximized = TRUE;
  int size = 0;
  ASSERT_TRUE(view->SavePage(u"max", 0, 0, &size));
  view->BuildBlankPage();

  ASSERT_TRUE(view->LoadPage(*Stored(u"max")));

  chart = Charts(view).front();
  EXPECT_EQ(view->m_pMaximized, chart);
  EXPECT_EQ(view->m_layout.m_pMaximized, chart);
  EXPECT_TRUE(chart->m_bMaximized);
  EXPECT_EQ(::GetActiveBusinessWnd(), chart);
  std::vector<IBusinessWnd*> windows;
  WindowsOf(view->m_pRoot, windows);
  for (IBusinessWnd* w : windows) EXPECT_EQ(w->IsWindowVisible() != FALSE, w == chart) << w->GetKind();
  // It fills the page: the view's client area (no bottom pane here).
  CRect client;
  view->GetClientRect(&client);
  EXPECT_EQ(Place(view, chart), R(client));
  // The menu bar shows the view's menu.
  EXPECT_EQ(GetMainFrame()->GetMenuBar()->GetMenu(), view->GetMainMenu());
}

namespace {

// A chart's record of its view block alone (no chart states): product 20 in K-lines, chart number
// `number` (0 as in a record written before the number was kept).
Bytes ChartNode(int number) {
  ByteWriter w;
  w.U8(1);
  for (int v : {kBusinessKindKLine, 0, 24, 124, 0, 0, 124, 20, 0x080301, 0, 1, number, 0}) w.I32(v);
  w.Zeros(60);  // no block name
  for (int v : {0, 1, 1}) w.I32(v);
  return w.Take();
}

// Four charts in two rows, each row a bar of two (the four-chart page's shape), top-left first.
Bytes FourCharts(int topLeft, int topRight, int bottomLeft, int bottomRight, double topRatio = 0.5,
                 double bottomRatio = 0.5) {
  return BarNode(BarNode(ChartNode(topLeft), ChartNode(topRight), topRatio),
                 BarNode(ChartNode(bottomLeft), ChartNode(bottomRight), bottomRatio), 0.5, 0, {3, 3, 1277, 797},
                 CSeparateBar::kFirstTop);
}

}  // namespace

// Each chart of a saved page reads its own pane count, period and linkage again: the chart numbers
// that select them come back with the page (the four-chart page's slots 1 to 4), and a page saved
// before the numbers were kept gives them by the charts' places, in the order of those slots.
TEST_F(PageBlobTest, EachChartOfAPageComesBackWithItsOwnChartNumber) {
  // The K-line pane counts the user set on the four charts.
  const int panesOf[] = {0, 4, 5, 3, 2};
  for (int n = 1; n <= 4; ++n)
    Setting("klineChart", ("ViewCount" + std::to_string(n)).c_str(), std::to_string(panesOf[n]).c_str());
  TestView* view = OpenView();
  ASSERT_NE(view, nullptr);
  const auto numbers = [&] {
    std::vector<int> out;
    for (CKLineView* chart : Charts(view)) out.push_back(chart->m_nChartNumber);
    return out;
  };
  const auto checkPanes = [&] {
    for (CKLineView* chart : Charts(view)) {
      // A chart beyond the four has no count of its own to read.
      if (chart->m_nDisplayMode != CKLineView::kModeKLine || chart->m_nChartNumber > 4) continue;
      EXPECT_EQ(chart->GetKLineWnd()->GetVisiblePaneCount(), panesOf[chart->m_nChartNumber])
          << "chart " << chart->m_nChartNumber;
    }
  };

  // The four-chart page saved and opened: top left 1, top right 3, bottom left 2, bottom right 4.
  CUserUsageHabit::GetInstance()->m_nChartMode = 2;
  view->InitDefaultPage();
  ASSERT_EQ(numbers(), (std::vector<int>{1, 3, 2, 4}));
  int size = 0;
  ASSERT_TRUE(view->SavePage(u"four", 0, 0, &size));
  view->BuildBlankPage();
  ASSERT_TRUE(view->LoadPage(*Stored(u"four")));
  EXPECT_EQ(numbers(), (std::vector<int>{1, 3, 2, 4}));
  checkPanes();

  struct Case {
    const char* name;
    Bytes page;
    std::vector<int> numbers;  // of the page's charts in pre-order
  } cases[] = {
      {"four charts with their numbers", FourCharts(1, 3, 2, 4), {1, 3, 2, 4}},
      {"four charts saved before the numbers were kept", FourCharts(0, 0, 0, 0), {1, 3, 2, 4}},
      {"the same with each row's splitter dragged apart", FourCharts(0, 0, 0, 0, 0.8, 0.2), {1, 3, 2, 4}},
      {"a chart keeps its number, the others take the free ones", FourCharts(3, 0, 0, 0), {3, 2, 1, 4}},
      {"two charts side by side", BarNode(ChartNode(0), ChartNode(0)), {1, 2}},
      {"two charts, the first on the right", BarNode(ChartNode(0), ChartNode(0), 0.5, 0, {3, 3, 1277, 797}, 0), {2, 1}},
      {"one chart beside a plain window", BarNode(WindowNode(kBusinessKindPlain), ChartNode(0)), {1}},
      {"a fifth chart takes the number without settings", BarNode(FourCharts(0, 0, 0, 0), ChartNode(0)), {1, 3, 2, 4, 5}},
      {"a fifth chart saved with that number keeps it", BarNode(FourCharts(1, 3, 2, 4), ChartNode(5)), {1, 3, 2, 4, 5}},
      {"a chart saved beyond the four takes a number freed since",
       BarNode(BarNode(ChartNode(1), ChartNode(3)), ChartNode(5)), {1, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(view->LoadPage(c.page));
    EXPECT_EQ(numbers(), c.numbers);
    checkPanes();
  }
}

namespace {

// The page's chart that holds chart number `number`, null when none does.
CKLineView* ChartNumbered(const std::vector<CKLineView*>& charts, int number) {
  for (CKLineView* chart : charts)
    if (chart->m_nChartNumber == number) return chart;
  return nullptr;
}

}  // namespace

// The four-chart page's tick chart (number 2) left at one pane and its intraday chart (number 4)
// at two with OBV under the day's prices, as setting.ini keeps them: they show so when the page
// is built and again when the saved page is opened (at a start, from the page manager), whose
// chart states would otherwise reset each chart to its default panes.
TEST_F(PageBlobTest, TheIntradayAndTickChartsComeBackWithTheirOwnPanes) {
  Setting("tickChart", "ViewCount2", "1");
  Setting("fenshiChart", "ViewCount4", "2");
  Setting("fenshiChart", "FuTuZhiBiao4_1", "OBV");
  TestView* view = OpenView();
  ASSERT_NE(view, nullptr);
  auto* obv = new CFormularContent;
  obv->name = u"OBV";
  obv->isSystem = 1;
  CData::GetInstance()->GetKLineData()->GetFormulaRegistry().AddFormula(obv);
  CUserUsageHabit::GetInstance()->m_nChartMode = 2;
  view->InitDefaultPage();
  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    const std::vector<CKLineView*> charts = Charts(view);
    CKLineView* tick = ChartNumbered(charts, 2);
    CKLineView* intraday = ChartNumbered(charts, 4);
    ASSERT_TRUE(tick && intraday);
    ASSERT_EQ(tick->m_nDisplayMode, CKLineView::kModeTick);
    ASSERT_EQ(intraday->m_nDisplayMode, CKLineView::kModeIntraday);
    EXPECT_EQ(tick->GetTickWnd()->GetVisiblePaneCount(), 1);
    EXPECT_EQ(intraday->GetFenShiWnd()->GetVisiblePaneCount(), 2);
    EXPECT_EQ(intraday->GetFenShiWnd()->m_subSets[0]->name, CString(u"OBV"));
  };
  check("as built");
  int size = 0;
  ASSERT_TRUE(view->SavePage(u"four", 0, 0, &size));
  view->BuildBlankPage();
  ASSERT_TRUE(view->LoadPage(*Stored(u"four")));
  check("opened again");
}

// A fifth chart made on the four-chart page (the top-left chart split, Charts > K-line in the new
// half) and set to one pane writes nothing of the top-left chart's: saved and opened again, the
// top-left chart has its four panes.
TEST_F(PageBlobTest, AFifthChartLeavesTheOtherChartsSettingsAsTheyAre) {
  Setting("klineChart", "ViewCount1", "4");
  TestView* view = OpenView();
  ASSERT_NE(view, nullptr);
  CUserUsageHabit::GetInstance()->m_nChartMode = 2;
  view->InitDefaultPage();
  const std::vector<CKLineView*> four = Charts(view);
  CKLineView* topLeft = ChartNumbered(four, 1);
  ASSERT_NE(topLeft, nullptr);
  ASSERT_EQ(topLeft->GetKLineWnd()->GetVisiblePaneCount(), 4);
  const auto command = [&](UINT id) {
    view->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    PumpMessages();
  };
  SetActiveBusinessWnd(topLeft);
  command(33209);  // split
  auto* half = First<IBusinessWnd>(view, kBusinessKindPlain);
  ASSERT_NE(half, nullptr);
  SetActiveBusinessWnd(half);
  command(33233);  // K-line
  std::vector<CKLineView*> charts = Charts(view);
  ASSERT_EQ(charts.size(), 5u);
  CKLineView* fifth = nullptr;
  for (CKLineView* chart : charts)
    if (std::find(four.begin(), four.end(), chart) == four.end()) fifth = chart;
  ASSERT_NE(fifth, nullptr);
  EXPECT_TRUE(fifth->m_nChartNumber < 1 || fifth->m_nChartNumber > 4) << fifth->m_nChartNumber;
  SetActiveBusinessWnd(fifth);
  command(33324);  // one pane
  EXPECT_EQ(fifth->GetKLineWnd()->GetVisiblePaneCount(), 1);
  const std::string settings = home.Read("UserData/80001/setting.ini");
  EXPECT_NE(settings.find("ViewCount1=4"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("ViewCount5"), std::string::npos) << settings;

  int size = 0;
  ASSERT_TRUE(view->SavePage(u"five", 0, 0, &size));
  view->BuildBlankPage();
  ASSERT_TRUE(view->LoadPage(*Stored(u"five")));
  charts = Charts(view);
  ASSERT_EQ(charts.size(), 5u);
  topLeft = ChartNumbered(charts, 1);
  ASSERT_NE(topLeft, nullptr);
  EXPECT_EQ(topLeft->GetKLineWnd()->GetVisiblePaneCount(), 4);
}

TEST_F(PageBlobTest, ADamagedBlobIsRefusedAndThePageShownStays) {
  TestView* view = OpenView();
  ASSERT_NE(view, nullptr);
  g_nLogLevel = 2;
  for (const DamagedPage& c : DamagedPages()) {
    SCOPED_TRACE(c.name);
    view->InitDefaultPage();
    ITreeNode* root = view->m_pRoot;
    std::vector<IBusinessWnd*> before;
    WindowsOf(root, before);
    const int live = LivePlaceholders();
    const int refusals = Refusals();

    EXPECT_EQ(view->LoadPage(c.blob), c.loads ? TRUE : FALSE);

    EXPECT_EQ(Refusals() - refusals, c.loads ? 0 : 1);
    if (c.loads) {
      EXPECT_NE(view->m_pRoot, root);
      continue;
    }
    EXPECT_EQ(view->m_pRoot, root);
    std::vector<IBusinessWnd*> after;
    WindowsOf(view->m_pRoot, after);
    EXPECT_EQ(after, before);
    for (IBusinessWnd* w : after) EXPECT_TRUE(::IsWindow(w->m_hWnd));
    EXPECT_EQ(LivePlaceholders(), live);
  }
}

TEST_F(PageBlobTest, AWindowThatCannotBeMadeLeavesAPlainOneInItsPlace) {
  TestView* view = OpenView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  Charts(view).front()->m_bMaximized = TRUE;
  int size = 0;
  ASSERT_TRUE(view->SavePage(u"p", 0, 0, &size));
  const BlobBytes blob = *Stored(u"p");
  g_nLogLevel = 2;

  // The chart fails: a plain window takes its place, maximised as the chart was.
  view->failKinds = {kBusinessKindKLine};
  ASSERT_TRUE(view->LoadPage(blob));
  EXPECT_TRUE(Charts(view).empty());
  EXPECT_NE(First<CReportView>(view, kBusinessKindQuoteBoard), nullptr);
  ASSERT_NE(view->m_pMaximized, nullptr);
  EXPECT_EQ(view->m_pMaximized->GetKind(), kBusinessKindPlain);
  EXPECT_TRUE(view->m_pMaximized->m_bMaximized);
  EXPECT_TRUE(view->m_pMaximized->parent);

  // No window can be made at all: refused, and the page shown stays.
  view->failKinds = {kBusinessKindPlain, kBusinessKindQuoteBoard, kBusinessKindKLine};
  ITreeNode* shown = view->m_pRoot;
  const int live = LivePlaceholders();
  EXPECT_FALSE(view->LoadPage(blob));
  EXPECT_EQ(view->m_pRoot, shown);
  EXPECT_EQ(LivePlaceholders(), live);

  // The last window fails after the others were made: what was made goes, the page shown stays.
  view->failKinds = {kBusinessKindPlain};
  EXPECT_FALSE(view->LoadPage(blob));
  EXPECT_EQ(view->m_pRoot, shown);
  EXPECT_EQ(LivePlaceholders(), live);
  EXPECT_EQ(Refusals(), 2);
}

TEST_F(PageBlobTest, TheLatestPageIsStoredAtExitAndNamedInThePageList) {
  struct Case {
    const char* name;
    LayoutInfoList pages;
    std::vector<std::pair<CString, int>> stored;  // the stored list: names and selected flags
    bool unsaveable = false;  // the page shown cannot be saved (it has no windows)
  } cases[] = {
      {"a first exit", {}, {{u"最新页面", 1}}},
      {"a page chosen to open at start", {{u"mine", 0, 1}}, {{u"mine", 1}, {u"最新页面", 0}}},
      {"the latest page already listed", {{u"mine", 0, 0}, {u"@4630", 1, 0}}, {{u"mine", 0}, {u"最新页面", 0}}},
      // The latest page of the last exit is kept when this one cannot be saved.
      {"a page that cannot be saved", {{u"@4630", 0, 1}}, {{u"最新页面", 1}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec = AppRecord{};
    exited = false;
    LoginWindowHolder::ReviveForTests();
    TestView* view = OpenView();
    ASSERT_NE(view, nullptr);
    GetCorvaneApp()->m_bMainWindowShown = 1;
    view->m_pageList = c.pages;
    for (_LayoutInfo& page : view->m_pageList)
      if (page.name == u"@4630") page.name = LoadLangString(4630);
    view->InitDefaultPage();
    int size = 0;
    ASSERT_TRUE(view->SavePage(c.unsaveable ? u"最新页面" : u"expected", 0, 1, &size));
    const BlobBytes expected = *Stored(c.unsaveable ? u"最新页面" : u"expected");
    CStorvik::GetInstance()->DelUserLayoutBlobInfo(1, u"expected");
    if (c.unsaveable) view->ClearPage();

    ::SendMessageW(GetMainFrame()->m_hWnd, WM_COMMAND, MAKEWPARAM(57665, 0), 0);
    for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) {
    }

    ASSERT_TRUE(Stored(u"最新页面"));
    EXPECT_EQ(*Stored(u"最新页面"), expected);
    LayoutInfoList list;
    ASSERT_TRUE(CStorvik::GetInstance()->LoadUserAllLayoutBlobInfo(1, list));
    std::vector<std::pair<CString, int>> names;
    for (const _LayoutInfo& page : list) names.push_back({page.name, page.selected});
    EXPECT_EQ(names, c.stored);
    CStorvik::GetInstance()->CloseDb();
    Exit();
  }
}

// The login reads the page list in the store's one form, whatever language wrote it: a row that
// holds the latest page's shown name (the old list wrote "Latest Page" and selected it, beside the
// row the exit wrote) is the latest page, one row, selected; it is written so at the next exit.
TEST_F(PageBlobTest, TheLoginLoadsThePageListInTheStoredForm) {
  struct Case {
    const char* name;
    std::vector<std::tuple<const char16_t*, int>> rows;  // the stored list: names and selected flags
    std::vector<std::pair<CString, int>> loaded;
  } cases[] = {
      {"the traditional name", {{u"b", 0}, {u"最新頁面", 1}}, {{u"b", 0}, {u"最新页面", 1}}},
      {"the English name selected beside the stored one",
       {{u"Latest Page", 1}, {u"b", 0}, {u"最新页面", 0}},
       {{u"最新页面", 1}, {u"b", 0}}},
      {"the system page's shown names", {{u"System Page", 0}, {u"系統頁面", 0}, {u"mine", 1}},
       {{u"系统页面", 0}, {u"mine", 1}}},
  };
  TestView* view = OpenView();
  ASSERT_NE(view, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutInfoList rows;
    for (const auto& [name, selected] : c.rows) rows.push_back({name, int(rows.size()), selected});
    ASSERT_TRUE(CStorvik::GetInstance()->SaveUserAllLayoutBlobInfo(1, rows));
    view->m_pageList = {{u"stale", 0, 0}};

    GetLoginFrame().LoadUserPages();

    std::vector<std::pair<CString, int>> names;
    for (const _LayoutInfo& entry : view->m_pageList) names.push_back({entry.name, entry.selected});
    EXPECT_EQ(names, c.loaded);
  }
}

// Names a store may hold for the latest and the system page: the stored forms, their traditional
// forms and the names shown for them in each of the three languages (the interface is traditional
// Chinese here); any other name is a page of the user's own, compared exactly.
TEST_F(PageBlobTest, ThePageNamesShownInAnyLanguageNameTheSamePages) {
  ASSERT_NE(OpenView(), nullptr);
  struct Case {
    const char16_t* name;
    const char16_t* stored;
    const char16_t* shown;
  } cases[] = {
      {u"最新页面", u"最新页面", u"最新頁面"},    {u"最新頁面", u"最新页面", u"最新頁面"},
      {u"Latest Page", u"最新页面", u"最新頁面"}, {u"系统页面", u"系统页面", u"系統頁面"},
      {u"System Page", u"系统页面", u"系統頁面"}, {u"mine", u"mine", u"mine"},
      {u"latest page", u"latest page", u"latest page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(CString(c.name).ToUtf8());
    EXPECT_EQ(StoredPageName(c.name), CString(c.stored));
    EXPECT_EQ(ShownPageName(c.name), CString(c.shown));
    EXPECT_TRUE(SamePageName(c.name, c.stored));
  }
  EXPECT_FALSE(SamePageName(u"Latest Page", u"System Page"));
}

TEST(PageNames, TheLatestAndSystemPagesAreNamedFourWays) {
  struct Case {
    CString a, b;
    bool same;
  } cases[] = {
      {u"最新页面", u"最新頁面", true},
      {u"系统页面", u"系統頁面", true},
      {u"最新页面", u"系统页面", false},
      {u"mine", u"mine", true},
      {u"mine", u"Mine", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SamePageName(c.a, c.b), c.same) << c.a.ToUtf8() << " " << c.b.ToUtf8();
  EXPECT_EQ(StoredPageName(u"最新頁面"), u"最新页面");
  EXPECT_EQ(StoredPageName(u"系統頁面"), u"系统页面");
  EXPECT_EQ(StoredPageName(u"mine"), u"mine");
}

TEST(PageCheck, WindowRecordsRunningPastTheEndAreRefusedWithoutAReadPastIt) {
  // Each blob ends where a page of memory the process may not read begins: a check that follows a
  // record's size past the blob's end stops the program here, as it would read a stranger's bytes
  // in the terminal. A record of the first child that runs past the end is the sharp case: the
  // second child would be looked for behind it.
  const long pageSize = ::sysconf(_SC_PAGESIZE);
  struct Case {
    const char* name;
    Bytes blob;
  } cases[] = {
      {"the first child's record", Cut(BarNode(WindowNode(1, 300), WindowNode(0)), 100)},
      {"the first child's, nested", Cut(BarNode(BarNode(WindowNode(2, 500), WindowNode(0)), WindowNode(0)), 120)},
      {"the second child's record", BarNode(WindowNode(0), Cut(WindowNode(0, 200), 25))},
      {"the root window's record", Cut(WindowNode(0, 4000), 30)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_LT(c.blob.size(), std::size_t(pageSize));
    void* block = ::mmap(nullptr, std::size_t(pageSize) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(block, MAP_FAILED);
    auto* guard = static_cast<std::uint8_t*>(block) + pageSize;
    ASSERT_EQ(::mprotect(guard, std::size_t(pageSize), PROT_NONE), 0);
    std::uint8_t* blob = guard - c.blob.size();
    std::copy(c.blob.begin(), c.blob.end(), blob);
    const char16_t* why = u"";
    EXPECT_FALSE(pageblob::CheckPage(blob, c.blob.size(), &why));
    EXPECT_EQ(std::u16string(why), std::u16string(u"a window record runs past the end"));
    ::munmap(block, std::size_t(pageSize) * 2);
  }
}
