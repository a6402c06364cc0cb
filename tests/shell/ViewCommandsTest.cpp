// The main view's page commands, splits, close and windows at the page edges, sent as WM_COMMAND
// to the view with the dialogs recorded by the view's dialog runner.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "MainViewTestKit.h"
#include "chartview/KLineView.h"
#include "controls/PageWnd.h"
#include "controls/SeparateBar.h"
#include "controls/ShowMessageBox.h"
#include "core/LangPublic.h"
#include "core/MarketData.h"
#include "core/StoredBlobs.h"
#include "core/UserUsageHabit.h"
#include "formula/FormularContent.h"
#include "intraday/FenShiWnd.h"
#include "kline/KLineWnd.h"
#include "marketdata/FormulaRegistry.h"
#include "marketdata/ZiXuan.h"
#include "marketdata/dialogs/DlgEditBlockName.h"
#include "platform/storvik/Storvik.h"
#include "platform/storvik/StorvikTypes.h"
#include "platform/win/qt/ShellOpen.h"
#include "quoteboard/ReportView.h"
#include "shell/bars/ZKStatusBar.h"
#include "shell/frame/MainFrame.h"

class ViewCommandsTest : public MainViewTest {
 protected:
  void SetUp() override {
    MainViewTest::SetUp();
    SetMessageBoxHook([this](const CString& text, UINT, HWND) {
      boxes.push_back(text);
      return 1;
    });
    CMainView::SetDialogRunner([this](CMainView&, int dialog, CString* text) {
      dialogs.push_back(dialog);
      if (dialog != CMainView::kDialogBlockName || !typedName) return INT_PTR(IDCANCEL);
      *text = *typedName;
      return INT_PTR(IDOK);
    });
    CMainView::TradeCalls calls;
    calls.openAccountPage = [this](const CString& text) { seen.push_back("account " + text.ToUtf8()); };
    calls.openTradeWebPage = [this](int kind) { seen.push_back("trade page " + std::to_string(kind)); };
    calls.showIndentPanel = [this] { seen.push_back("order panel"); };
    calls.showAccountDialog = [this] { seen.push_back("account dialog"); };
    calls.showReportWindow = [this] { seen.push_back("report window"); };
    calls.showSpecifications = [this](int code) { seen.push_back("specifications " + std::to_string(code)); };
    calls.showTradeSettings = [this] { seen.push_back("trade settings"); };
    calls.openOrderDialog = [this](int code, int side, int range) {
      seen.push_back("order " + std::to_string(code) + " " + std::to_string(side) + " " + std::to_string(range));
    };
    CMainView::SetTradeCalls(calls);
    SetOpenService([this](const CString& target) {
      seen.push_back("open " + target.ToUtf8());
      return true;
    });
  }
  void TearDown() override {
    SetOpenService(nullptr);
    CMainView::SetTradeCalls({});
    CMainView::SetDialogRunner(nullptr);
    SetMessageBoxHook(nullptr);
    MainViewTest::TearDown();
  }
  void Command(CWnd* view, UINT id) {
    view->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    PumpMessages();
  }
  // The state the view's update handler gives command `id` at `position` of its menu.
  CMainView::CommandUiState Ui(CMainView* view, UINT id, int position = 0) {
    CMainView::CommandUiState state;
    EXPECT_TRUE(view->OnUpdateCommandUI(id, position, &state)) << id;
    return state;
  }
  std::vector<CString> boxes;
  std::vector<int> dialogs;
  std::vector<std::string> seen;
  std::optional<CString> typedName;  // the block-name dialog's OK with this name
};

TEST_F(ViewCommandsTest, PageCommands) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  // New page: one plain window, named text 4628, marked modified.
  Command(view, 33204);
  auto* blank = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
  ASSERT_NE(blank, nullptr);
  EXPECT_EQ(blank->GetKind(), kBusinessKindPlain);
  EXPECT_EQ(view->m_strPageName, CString(u"新建頁面"));
  EXPECT_EQ(GetZKStatusBar()->GetPageName(), CString(u"新建頁面"));
  EXPECT_TRUE(view->m_bPageModified);

  // The default page: the modified page is offered to the page manager first (yes).
  Command(view, 32980);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], CString(u"當前頁面還沒有保存，要保存嗎？"));
  EXPECT_EQ(dialogs, std::vector<int>{CMainView::kDialogPageSave});
  EXPECT_FALSE(view->m_bPageModified);
  EXPECT_NE(view->m_layout.m_pReportView, nullptr);
  EXPECT_EQ(view->m_strPageName, CString(u"系統頁面（豎）"));
  // The alternative default page: the board on top; no question for a page not modified.
  Command(view, 33227);
  auto* root = dynamic_cast<CSeparateBar*>(view->m_pRoot);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->m_nOrientation, CSeparateBar::kFirstTop);
  EXPECT_EQ(view->m_strPageName, CString(u"系統頁面（橫）"));
  EXPECT_EQ(boxes.size(), 1u);

  // The page manager in save and manage mode.
  dialogs.clear();
  Command(view, 33205);
  Command(view, 33206);
  EXPECT_EQ(dialogs, (std::vector<int>{CMainView::kDialogPageSave, CMainView::kDialogPageManage}));
  // The page name again.
  view->m_strPageName = u"Mine";
  Command(view, 32974);
  EXPECT_EQ(GetZKStatusBar()->GetPageName(), CString(u"Mine"));
  Command(view, 40007);
  EXPECT_EQ(GetZKStatusBar()->GetPageName(), CString(u"Mine"));
}

TEST_F(ViewCommandsTest, SplitsCloseAndEdges) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->BuildBlankPage();
  SetActiveBusinessWnd(nullptr);
  Command(view, 33208);
  Command(view, 33210);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], CString(u"請先選擇一個窗口。"));
  EXPECT_EQ(boxes[1], CString(u"請先選擇要關閉的窗口。"));

  struct Case {
    UINT id;
    int orientation;
    bool newFirst;
    double ratio;
  } cases[] = {{33418, 0, true, 0.3}, {33419, 1, false, 0.7}, {33420, 2, false, 0.7}, {33421, 3, true, 0.3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    view->BuildBlankPage();
    auto* old = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
    ASSERT_FALSE(old->m_bClosable);
    Command(view, c.id);
    auto* bar = dynamic_cast<CSeparateBar*>(view->m_pRoot);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(view->m_layout.m_pRoot, bar);
    EXPECT_EQ(bar->m_nOrientation, c.orientation);
    EXPECT_DOUBLE_EQ(bar->m_dRatio, c.ratio);
    EXPECT_EQ(bar->m_nBarSize, 0);
    EXPECT_EQ(c.newFirst ? bar->m_pSecond : bar->m_pFirst, old);
    EXPECT_TRUE(old->m_bClosable);
    // The new window takes 30 % on the right or at the bottom.
    auto* made = dynamic_cast<IBusinessWnd*>(c.newFirst ? bar->m_pFirst : bar->m_pSecond);
    ASSERT_NE(made, nullptr);
    const Rect page = R(bar->area), place = Place(view, made);
    if (c.orientation == 0 || c.orientation == 2) {
      EXPECT_EQ(place[2], page[2]);
      EXPECT_NEAR(double(place[2] - place[0]) / (page[2] - page[0]), 0.3, 0.01);
    } else {
      EXPECT_EQ(place[3], page[3]);
      EXPECT_NEAR(double(place[3] - place[1]) / (page[3] - page[1]), 0.3, 0.01);
    }
  }

  // Split and close on the active window.
  view->BuildBlankPage();
  auto* only = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
  SetActiveBusinessWnd(only);
  Command(view, 33209);
  auto* bar = dynamic_cast<CSeparateBar*>(view->m_pRoot);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->m_nOrientation, CSeparateBar::kFirstRight);
  auto* made = dynamic_cast<IBusinessWnd*>(bar->m_pSecond);
  SetActiveBusinessWnd(made);
  Command(view, 33210);
  EXPECT_EQ(view->m_pRoot, only);
  EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(ViewCommandsTest, BusinessWindowCommandsOnTheActiveWindow) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->BuildBlankPage();
  auto* plain = dynamic_cast<IBusinessWnd*>(view->m_pRoot);
  SetActiveBusinessWnd(plain);
  // A plain window becomes a chart of the first query product in the command's mode.
  Command(view, 33232);
  auto* chart = dynamic_cast<CKLineView*>(view->m_pRoot);
  ASSERT_NE(chart, nullptr);
  EXPECT_EQ(chart->m_nProductId, 20);
  EXPECT_EQ(chart->m_nProductType, 0x080301);
  EXPECT_EQ(chart->m_nDisplayMode, 1);
  EXPECT_EQ(GetActiveBusinessWnd(), chart);
  // On a chart the command is the chart's own: the window stays.
  Command(view, 33233);
  EXPECT_EQ(view->m_pRoot, chart);
  // 33229: a board in its place showing the list; 33230 on the board shows the tiles.
  Command(view, 33229);
  auto* board = dynamic_cast<CReportView*>(view->m_pRoot);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->m_nGridMode, 1);
  ASSERT_TRUE(board->m_pHistory);
  EXPECT_EQ(board->m_pHistory->size(), 1u);  // the chart's record, for Escape
  Command(view, 33230);
  EXPECT_EQ(view->m_pRoot, board);
  EXPECT_EQ(board->m_nGridMode, 0);
  // 33234 does nothing.
  Command(view, 33234);
  EXPECT_EQ(view->m_pRoot, board);
}

TEST_F(ViewCommandsTest, ChartCommandsWithoutAChartActiveGoToThePagesChart) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  CUserUsageHabit::GetInstance()->m_nChartMode = 1;  // two charts
  view->InitDefaultPage();
  std::vector<CKLineView*> charts = Charts(view);
  ASSERT_EQ(charts.size(), 2u);
  auto* board = First<IBusinessWnd>(view, kBusinessKindQuoteBoard);
  auto* tick = First<IBusinessWnd>(view, kBusinessKindTickView);
  auto* strip = First<IBusinessWnd>(view, kBusinessKindToolStrip);
  ASSERT_TRUE(board && tick && strip);
  struct Case {
    const char* name;
    IBusinessWnd* active;
    UINT command;
    CKLineView* target;  // the chart that takes it
  } cases[] = {
      // The user worked in the right chart, then picked a row on the board: its chart follows.
      {"weekly from the board", board, 32897, charts[1]},
      {"intraday from the board", board, 33232, charts[1]},
      {"weekly from the tick view", tick, 32897, charts[1]},
      {"tick chart from the tool strip", strip, 33231, charts[1]},
      {"weekly on the left chart itself", charts[0], 32897, charts[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (CKLineView* chart : charts) {
      chart->GetKLineWnd()->SetPeriod(5, TRUE);  // daily candles
      chart->SwitchChartMode(CKLineView::kModeKLine);
    }
    SetActiveBusinessWnd(charts[1]);
    SetActiveBusinessWnd(c.active);

    Command(view, c.command);

    for (CKLineView* chart : charts) {
      const bool target = chart == c.target;
      if (c.command == 32897) EXPECT_EQ(chart->GetKLineWnd()->GetPeriodKind(), target ? 6 : 5) << (target ? "target" : "other");
      else EXPECT_EQ(chart->m_nDisplayMode, target ? int(33233 - c.command) : 0) << (target ? "target" : "other");
    }
    // The windows stay what they are: the board is not switched into a chart.
    EXPECT_EQ(First<IBusinessWnd>(view, kBusinessKindQuoteBoard), board);
    EXPECT_EQ(Charts(view).size(), 2u);
  }
  // The chart active last has left the page: the first linked chart takes the command.
  view->CloseBusinessWnd(charts[1]);
  PumpMessages();
  charts = Charts(view);
  ASSERT_EQ(charts.size(), 1u);
  SetActiveBusinessWnd(board);
  Command(view, 32897);
  EXPECT_EQ(charts[0]->GetKLineWnd()->GetPeriodKind(), 6);
  // A page without a chart: the board becomes the chart (nothing picked on it: of the first query
  // product), in the mode of the command; the next chart command switches that chart; Escape
  // brings the board back.
  view->CloseBusinessWnd(charts[0]);
  PumpMessages();
  ASSERT_TRUE(Charts(view).empty());
  SetActiveBusinessWnd(board);
  Command(view, 33233);
  charts = Charts(view);
  ASSERT_EQ(charts.size(), 1u) << "the board did not become a chart";
  EXPECT_EQ(First<IBusinessWnd>(view, kBusinessKindQuoteBoard), nullptr);
  EXPECT_EQ(GetActiveBusinessWnd(), charts[0]);
  EXPECT_EQ(charts[0]->m_nProductId, 20);
  EXPECT_EQ(charts[0]->m_nDisplayMode, CKLineView::kModeKLine);
  Command(view, 33232);
  EXPECT_EQ(Charts(view), charts) << "the chart was made again";
  EXPECT_EQ(charts[0]->m_nDisplayMode, CKLineView::kModeIntraday);
  view->SendMessage(WM_BUSINESS_REQUEST, kRequestEscape, reinterpret_cast<LPARAM>(static_cast<IBusinessWnd*>(charts[0])));
  PumpMessages();
  EXPECT_TRUE(Charts(view).empty());
  EXPECT_NE(First<IBusinessWnd>(view, kBusinessKindQuoteBoard), nullptr) << "Escape did not bring the board back";
}

TEST_F(ViewCommandsTest, TradeAccountNewsAndDialogCommands) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  home.Write("config/zksvrdemo.ini", "[URL]\nNewsInstant=https://broker.example/instant\n");
  home.Write("config/zksvrreal.ini", "[URL]\nNewsInstant=https://broker.example/instant\n");
  // 33716 with neither a board nor a chart: the specifications of the configured first product.
  struct Case {
    UINT id;
    std::vector<std::string> calls;
    std::vector<int> dialogs{};
  } cases[] = {
      {33712, {"account 存款"}},       {33713, {"account 取款"}},       {33714, {"account 更改密码"}},
      {33715, {"account 更改个人资料"}}, {33716, {"specifications 3223601"}},   {33719, {"account 在线客服"}},
      {33721, {"account dialog"}},     {33732, {"account dialog"}},     {33722, {"order panel"}},
      {33723, {"report window"}},      {33841, {}},                     {33842, {"trade page -1"}},
      {33843, {"trade page 3"}},       {33844, {"trade page 4"}},       {33845, {"trade page 5"}},
      {33846, {"trade page 6"}},       {33237, {"open https://broker.example/instant"}},
      {33717, {"trade settings"}},
      {33334, {}, {CMainView::kDialogBlockEditor}},                   {33364, {}, {CMainView::kDialogPeriodOrder}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    seen.clear();
    dialogs.clear();
    Command(view, c.id);
    EXPECT_EQ(seen, c.calls);
    EXPECT_EQ(dialogs, c.dialogs);
  }
  // A configured news address that is no web address is not opened.
  home.Write("config/zksvrdemo.ini", "[URL]\nNewsInstant=/bin/sh\n");
  home.Write("config/zksvrreal.ini", "[URL]\nNewsInstant=/bin/sh\n");
  seen.clear();
  Command(view, 33237);
  EXPECT_TRUE(seen.empty());

  // Without the test's runner the block editor is the one registered for it, over the frame.
  CMainView::SetDialogRunner(nullptr);
  CWnd* parent = nullptr;
  CMainView::SetBlockDialogOpener(CMainView::kDialogBlockEditor, [&](CWnd* p, CString*) {
    parent = p;
    return INT_PTR(IDOK);
  });
  Command(view, 33334);
  CMainView::SetBlockDialogOpener(CMainView::kDialogBlockEditor, nullptr);
  EXPECT_EQ(parent, GetMainFrame());
  // The program binds the block-name dialog.
  int named = 0;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    named += dynamic_cast<CDlgEditBlockName*>(&d) != nullptr;
    return IDCANCEL;
  });
  EXPECT_EQ(view->RunDialog(CMainView::kDialogBlockName), IDCANCEL);
  CDialog::SetModalAnswerer(nullptr);
  EXPECT_EQ(named, 1);
}

TEST_F(ViewCommandsTest, FullScreenCommandsSlideTheFloatingBarUp) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  CMainFrame* frame = GetMainFrame();
  ASSERT_TRUE(view->m_wndFloatingToolbar.m_hWnd);
  for (UINT id : {33228u, 33236u}) {
    SCOPED_TRACE(id);
    view->m_wndFloatingToolbar.m_nSlide = 0;
    frame->m_bFullScreen = FALSE;
    Command(view, id);
    EXPECT_EQ(view->m_wndFloatingToolbar.m_nSlide, 0) << "not in full screen";
    frame->m_bFullScreen = TRUE;
    Command(view, id);
    EXPECT_LT(view->m_wndFloatingToolbar.m_nSlide, 0);
    view->m_wndFloatingToolbar.KillTimer(CFloatingToolbar::kTimerSlide);
  }
  frame->m_bFullScreen = FALSE;
}

TEST_F(ViewCommandsTest, WatchBlockRequestsFromTheBoardMenu) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(CStorvik::GetInstance()->OpenDb(u"80001"));
  struct CloseDb {
    ~CloseDb() { CStorvik::GetInstance()->CloseDb(); }
  } closeDb;
  CZiXuan* watch = CData::GetInstance()->GetZiXuan();
  ASSERT_NE(watch, nullptr);
  watch->ClearAll();
  watch->Load();
  watch->MarkStoredListsRead();
  std::vector<CString> names;
  watch->GetBlockNames(&names);
  ASSERT_EQ(names, (std::vector<CString>{kCustomBlockName, kHeldBlockName}));
  auto request = [&](WPARAM what, LPARAM code) { return view->SendMessage(CMainView::kWatchBlockMessage, what, code); };
  auto stored = [] { return LoadUserConfigBlob(DB_CONFIG_WATCH_LIST).value_or(BlobBytes{}); };

  // A new block from the name dialog: cancelled, empty, new, existing.
  EXPECT_EQ(request(32766, 0), 1);
  typedName = CString();
  EXPECT_EQ(request(32766, 0), 1);
  typedName = CString(u"Metals");
  EXPECT_EQ(request(32766, 0), 1);
  EXPECT_EQ(request(32766, 0), 1);
  names.clear();
  watch->GetBlockNames(&names);
  EXPECT_EQ(names, (std::vector<CString>{kCustomBlockName, kHeldBlockName, u"Metals"}));
  EXPECT_EQ(dialogs, std::vector<int>(4, CMainView::kDialogBlockName));
  EXPECT_TRUE(boxes.empty());
  EXPECT_FALSE(stored().empty()) << "the new block is written";

  // Codes into the block at a position; the written lists hold them.
  struct Case {
    WPARAM what;
    int code;
    const char16_t* block;
    int count;
  } cases[] = {{32762, 20, u"Metals", 1}, {32762, 30, u"Metals", 2}, {32762, 30, u"Metals", 2},
               {32760, 30, kCustomBlockName, 1}, {32765, 20, nullptr, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(request(c.what, c.code), 1);
    if (c.block) { EXPECT_EQ(watch->GetCodeCount(c.block), c.count); }
  }
  EXPECT_TRUE(boxes.empty());
  // The written lists: the custom block with 30, the new block with 20 and 30.
  const BlobBytes blob = stored();
  std::vector<std::pair<std::u16string, std::vector<int>>> written;
  std::size_t at = 4;
  auto i32 = [&](std::size_t offset) {
    std::int32_t v = 0;
    std::memcpy(&v, blob.data() + offset, 4);
    return v;
  };
  ASSERT_GE(blob.size(), 4u);
  for (int n = i32(0); n > 0 && at + 54 <= blob.size(); --n) {
    std::u16string name;
    for (int k = 0; k < CZiXuan::kBlobNameChars; ++k) {
      char16_t unit = 0;
      std::memcpy(&unit, blob.data() + at + 2 * k, 2);
      if (!unit) break;
      name += unit;
    }
    at += 2 * CZiXuan::kBlobNameChars;
    std::vector<int> codes(std::size_t(std::max(0, i32(at))));
    at += 4;
    for (int& code : codes) {
      code = i32(at);
      at += 4;
    }
    written.emplace_back(name, codes);
  }
  EXPECT_EQ(written, (std::vector<std::pair<std::u16string, std::vector<int>>>{
                         {kCustomBlockName, {30}}, {u"Metals", {20, 30}}}));

  // A full block: text 50204 with 50.
  for (int code = 100; watch->GetCodeCount(u"Metals") < CZiXuan::kMaxCodes; ++code)
    ASSERT_EQ(watch->AddCode(u"Metals", code), 0);
  EXPECT_EQ(request(32762, 40), 1);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], CString(u"該板塊已有50個品種，不能再添加！"));
  EXPECT_EQ(watch->GetCodeCount(u"Metals"), CZiXuan::kMaxCodes);

  // Six blocks: the confirmed name dialog is answered by text 50031 and nothing is made.
  for (const char16_t* name : {u"B4", u"B5", u"B6"}) ASSERT_EQ(watch->AddBlock(name), 0);
  typedName = CString(u"Seventh");
  EXPECT_EQ(request(32766, 0), 1);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1], CString(u"最多只能建立6個板塊！"));
  EXPECT_FALSE(watch->HasBlock(u"Seventh"));
  watch->ClearAll();
}

TEST_F(ViewCommandsTest, UpdateHandlersFollowTheActiveChart) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  PumpMessages();
  CKLineView* chart = Charts(view).front();
  auto* board = First<CReportView>(view, kBusinessKindQuoteBoard);
  ASSERT_TRUE(chart && board);

  // Reference line: enabled in the candle mode only; without an active window left alone.
  SetActiveBusinessWnd(nullptr);
  EXPECT_EQ(Ui(view, 32919).enable, -1);
  SetActiveBusinessWnd(board);
  EXPECT_EQ(Ui(view, 32919).enable, 0);
  SetActiveBusinessWnd(chart);
  struct Case {
    int mode;
    int referenceLine;
    BOOL klineOverlay, intradayOverlay;
    int overlayCheck;
  } cases[] = {{CKLineView::kModeKLine, 1, TRUE, FALSE, 1},    {CKLineView::kModeKLine, 1, FALSE, TRUE, 0},
               {CKLineView::kModeIntraday, 0, TRUE, FALSE, 0}, {CKLineView::kModeIntraday, 0, FALSE, TRUE, 1},
               {CKLineView::kModeTick, 0, TRUE, TRUE, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    chart->SwitchChartMode(c.mode);
    PumpMessages();
    chart->GetKLineWnd()->m_bIndicatorOverlay = c.klineOverlay;
    chart->GetFenShiWnd()->m_bIndicatorOverlay = c.intradayOverlay;
    EXPECT_EQ(Ui(view, 32919).enable, c.referenceLine);
    EXPECT_EQ(Ui(view, 33267).check, c.overlayCheck);
    // The combination item of the visible pane count carries the mark.
    const int panes = chart->GetVisiblePaneCount();
    ASSERT_GE(panes, 1);
    for (int position = 0; position < 5; ++position)
      EXPECT_EQ(Ui(view, UINT(33324 + position), position).check, position + 1 == panes ? 1 : 0) << position;
  }
  SetActiveBusinessWnd(board);
  EXPECT_EQ(Ui(view, 33267).check, 0);
  EXPECT_EQ(Ui(view, 33324, 0).check, 0);

  // Ex-rights: the configuration's mode.
  for (int mode = 0; mode < 3; ++mode) {
    CConfig::GetInstance()->m_nExRights = mode;
    for (int item = 0; item < 3; ++item) EXPECT_EQ(Ui(view, UINT(33245 + item)).check, item == mode ? 1 : 0);
  }
  CConfig::GetInstance()->m_nExRights = 0;
  EXPECT_EQ(Ui(view, 33715).enable, 1);
  EXPECT_EQ(Ui(view, 33738).enable, 1);
  CMainView::CommandUiState none;
  EXPECT_FALSE(view->OnUpdateCommandUI(33204, 0, &none));

  // The frame applies them when a popup opens: the reference line greyed for a board.
  HMENU popup = ::CreatePopupMenu();
  ::AppendMenuW(popup, MF_STRING, 32919, u"line");
  ::AppendMenuW(popup, MF_STRING | MF_CHECKED, 33246, u"forward");
  ::AppendMenuW(popup, MF_STRING, 33245, u"none");
  GetMainFrame()->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  EXPECT_NE(::GetMenuState(popup, 0, MF_BYPOSITION) & MF_GRAYED, 0u);
  EXPECT_EQ(::GetMenuState(popup, 1, MF_BYPOSITION) & MF_CHECKED, 0u);
  EXPECT_NE(::GetMenuState(popup, 2, MF_BYPOSITION) & MF_CHECKED, 0u);
  ::DestroyMenu(popup);
}

TEST_F(ViewCommandsTest, AViewCombinationChecksItsItemAndNamesThePage) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  PumpMessages();
  CKLineView* chart = Charts(view).front();
  ASSERT_NE(chart, nullptr);
  SetActiveBusinessWnd(chart);
  CMenu* analysis = view->GetSlotPopup(2);
  ASSERT_NE(analysis, nullptr) << "no analysis popup for the active chart";
  CMenu* combo = analysis->GetSubMenu(9);
  ASSERT_NE(combo, nullptr);
  CString two;
  ASSERT_GT(combo->GetMenuString(33325, two, MF_BYCOMMAND), 0);

  Command(view, 33325);
  PumpMessages();
  EXPECT_EQ(chart->GetVisiblePaneCount(), 2) << "the chart took the command";
  for (int position = 0; position < int(combo->GetMenuItemCount()); ++position)
    EXPECT_EQ((combo->GetMenuState(UINT(position), MF_BYPOSITION) & MF_CHECKED) != 0, position == 1) << position;
  EXPECT_EQ(view->m_strPageName, two);
  EXPECT_EQ(Ui(view, 33325, 1).check, 1);
  EXPECT_EQ(Ui(view, 33324, 0).check, 0);
}

// The user turns a chart to two panes, picks KDJ for its sub-pane, then turns it to four: the
// names of the three sub-panes are stored with the count, in the order the chart shows them, so a
// start fills the panes as the user saw them.
TEST_F(ViewCommandsTest, APaneCountChosenStoresTheSubPanesNamesInTheirOrder) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  for (const char16_t* name : {u"VOL", u"MACD", u"RSI", u"KDJ"}) {
    auto* formula = new CFormularContent;
    formula->name = name;
    formula->isSystem = 1;
    CData::GetInstance()->GetKLineData()->GetFormulaRegistry().AddFormula(formula);
  }
  view->InitDefaultPage();
  PumpMessages();
  CKLineView* chart = Charts(view).front();
  ASSERT_NE(chart, nullptr);
  SetActiveBusinessWnd(chart);
  CKLineWnd& kline = *chart->GetKLineWnd();
  Command(view, 33325);
  PumpMessages();
  ASSERT_EQ(chart->GetVisiblePaneCount(), 2);
  kline.m_nCurrentSubPane = 1;
  kline.SelectIndicator(u"KDJ");
  Command(view, 33327);
  PumpMessages();
  ASSERT_EQ(chart->GetVisiblePaneCount(), 4);
  std::vector<CString> shown, stored;
  for (int pane = 1; pane <= 3; ++pane) {
    shown.push_back(kline.m_subSets[std::size_t(pane - 1)]->name);
    stored.push_back(GetSubIndicatorName(0, kline.m_nChartSlot, pane));
  }
  EXPECT_EQ(shown.front(), CString(u"KDJ"));
  EXPECT_EQ(stored, shown);
}

TEST_F(ViewCommandsTest, TabCommandsSelectTheBoardsTab) {
  home.Write("config/zkclt.ini",
             "[BLOCK]\nblockid1=255\nblockname1=Watch\nblocknamew1=Watch\n"
             "blockid2=524801\nblockname2=Metals\nblocknamew2=Metals\n");
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  PumpMessages();
  auto* board = First<CReportView>(view, kBusinessKindQuoteBoard);
  ASSERT_TRUE(board && board->m_pTabBar);
  CPageWnd& tabs = *board->m_pTabBar;
  SetActiveBusinessWnd(board);
  tabs.RemoveAllPages();
  tabs.AddPage(-1, u"Watch", 255);
  tabs.AddPage(-1, u"Metals", 0x080301);
  tabs.AddPage(-1, u"自选板块", 0x0A0A0A);
  tabs.SetCurPage(0);

  // 33508 + n: the configured block entry n + 1; an entry not configured selects nothing.
  Command(view, 33509);
  EXPECT_EQ(tabs.GetCurPage().name, CString(u"Metals"));
  Command(view, 33508);
  EXPECT_EQ(tabs.GetCurPage().name, CString(u"Watch"));
  Command(view, 33519);
  EXPECT_EQ(tabs.GetCurPage().name, CString(u"Watch"));
  EXPECT_EQ(tabs.m_names.size(), 3u);

  // 33520-33530: the main menu's item text up to its tab; the watch-list text names its block.
  CMenu* menu = CMenu::FromHandle(view->GetMainMenu());
  menu->AppendMenu(MF_STRING, 33520, u"Metals\tCtrl+M");
  menu->AppendMenu(MF_STRING, 33521, CString(u"自選板塊") + u"\tCtrl+W");
  Command(view, 33520);
  EXPECT_EQ(tabs.GetCurPage().name, CString(u"Metals"));
  Command(view, 33521);
  EXPECT_EQ(tabs.GetCurPage().name, CString(u"自选板块"));
  // Not on a chart.
  SetActiveBusinessWnd(Charts(view).front());
  Command(view, 33509);
  EXPECT_EQ(tabs.GetCurPage().name, CString(u"自选板块"));
}

TEST_F(ViewCommandsTest, NewOrderIsForTheProductInView) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  view->InitDefaultPage();
  PumpMessages();
  CKLineView* chart = Charts(view).front();
  auto* board = First<CReportView>(view, kBusinessKindQuoteBoard);
  ASSERT_TRUE(chart && board);
  chart->m_nProductId = 30;
  view->m_layout.m_linkedCharts.clear();
  view->m_layout.m_linkedCharts[chart->m_hWnd] = chart;
  ASSERT_EQ(view->m_layout.FindFirstKLineView(), chart);

  auto newOrder = [&](IBusinessWnd* active, UINT id) {
    SetActiveBusinessWnd(active);
    seen.clear();
    Command(view, id);
    return seen;
  };
  using Calls = std::vector<std::string>;
  // A window other than a board: the first linked chart's product (the board's selection is the
  // end-to-end run's).
  EXPECT_EQ(newOrder(chart, 33763), Calls{"order 30 0 0"});
  // No linked chart with a product: the configured first query product, by default the bytes of
  // "101" read as a number.
  chart->m_nProductId = 0;
  EXPECT_EQ(newOrder(chart, 33763), Calls{"order 3223601 0 0"});
  view->m_layout.m_linkedCharts.clear();
  home.Write("config/zkclt.ini", "[CONFIGVALUE]\nfirstqueryid=30\n");
  EXPECT_EQ(newOrder(chart, 50900), Calls{"order 30 0 0"});
  // A board with nothing selected: the first query product too.
  EXPECT_EQ(newOrder(board, 33763), Calls{"order 30 0 0"});
  // Nothing without an active window.
  EXPECT_EQ(newOrder(nullptr, 33763), Calls{});
}
