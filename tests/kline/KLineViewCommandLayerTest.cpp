// The K-line view's command layer against the view with recording parts: chart kinds and days,
// the custom period and the period cycle, K-line types, panes and their stored counts, axes,
// overlays, bars, linkage, the product, watch lists, price lines, trading, switches, layout,
// forwarding, the public setters and the skin update. Posted messages run after the command, so
// each check drains the queue first.
#include "KLineViewKit.h"
#include "chartview/KLineViewCommandLayer.h"
#include "chartwnd/ChartOrderOpener.h"
#include "controls/SelectDayDlg.h"
#include "core/CommonHelpers.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "marketdata/ZiXuan.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Clock.h"
#include "platform/win/qt/Dialog.h"
#include "quoteboard/DlgProduct.h"
#include "shell/app/CorvaneApp.h"

using namespace viewkit;

namespace {

// The code packs three ASCII bytes, here "101", and the one below packs "AGA".
constexpr int kCmdLayerGold = 0x313031;
constexpr int kCmdLayerSilver = 0x414741;
// The three type bytes are packed lowest first: 01, 03, 08. AnswerProduct fills byType[0] to
// byType[2] with the same values, so a product chosen in the dialog has the type the views were
// opened with.
constexpr int kCmdLayerType = 0x080301;

// A window that keeps every message of a few kinds it is posted.
class CmdLayerMailbox : public CWnd {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    // In decimal, as the checks spell them, these are 1324 (watch-list request), 1125 (price line
    // code for the strip) and 1025 (settings notice). The rest is left out so that ordinary window
    // traffic cannot upset an exact comparison.
    if (msg == 0x52C || msg == 0x465 || msg == 0x401)
      got.push_back(S(int(msg)) + ":" + S(int(wParam)) + ":" + S(int(lParam)));
    // Recorded messages still go on to the base class, so the window behaves as usual.
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  std::vector<std::string> got;
};

// Registers itself as the order opener for exactly as long as it lives, so a test declares one as
// a local. OpenOrderDialog only records its arguments as "code,direction,volume"; no dialog opens.
class CmdLayerOpener : public IChartOrderOpener {
 public:
  CmdLayerOpener() { SetChartOrderOpener(this); }
  ~CmdLayerOpener() override { SetChartOrderOpener(nullptr); }
  void OpenOrderDialog(int code, int direction, int volume) override {
    opened.push_back(S(code) + "," + S(direction) + "," + S(volume));
  }
  bool OpenOrderDialogAtPrice(int, int, int, double) override { return false; }
  int ShowOneClickDisclaimer() override { return 0; }
  std::vector<std::string> opened;
};

class KLineViewCommandLayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureTestApp();
    // The queue must be open before the first window is made, because the checks depend on posted
    // messages being run by PumpMessages.
    CMessageQueue::Instance().Open();
    vclock::SetTestClock(1709600822045LL, 100000);
    // State shared between charts and the cached usage habits would otherwise come over from an
    // earlier test in the same process.
    ResetKLineWndShared();
    CUserUsageHabit::Release();
    FillIndicatorNameLists();
    // The per-user settings go under this account's folder in the temporary home, so the stored
    // pane counts and chart flags start out missing in each test.
    CConfig::GetInstance()->SetLoginAccount(u"alice", u"", 0);
    home.MakeDir("UserData/alice");
    store.AddProduct(kCmdLayerGold, 2);
    store.AddProduct(kCmdLayerSilver, 3);
    store.AddBars(kCmdLayerGold, 200);
    store.AddFormula(u"MA", true);
    store.AddFormula(u"MACD");
    store.AddFormula(u"KDJ");
    // The layer is installed before any view is made, and TearDown takes it out again before the
    // fixture's members are destroyed.
    SetKLineViewCommands(&layer);
    ASSERT_TRUE(host.CreateEx(0, nullptr, u"page", WS_POPUP, 0, 0, 800, 600, nullptr, 0));
    ASSERT_TRUE(mailbox.CreateEx(0, nullptr, u"mailbox", WS_POPUP, 0, 0, 10, 10, nullptr, 0));
    view = Make(&log, 1);
    view->SetProduct(kCmdLayerGold, kCmdLayerType, 0, FALSE);
    // Creating the view and giving it gold logs calls of its own; they are dropped here so that a
    // test sees only what its commands cause.
    Settle();
  }
  void TearDown() override {
    // The views are children of the host window, so they go first.
    views.clear();
    host.DestroyWindow();
    mailbox.DestroyWindow();
    PumpMessages();
    SetKLineViewCommands(nullptr);
    // The answerer and the hooks hold references to the fixture or to locals of a test body that
    // has already returned; left in place, the next test would call into dead objects.
    CDialog::SetModalAnswerer(nullptr);
    SetMessageBoxHook(nullptr);
    SetLinkedChartsShowCode(nullptr);
    // Only tests that called UseShippedTexts changed the language tables, so only they have to
    // undo it.
    if (shippedTexts) {
      CLangPublic::GetInstance()->Release();
      CTextRes::DestroyInstance();
    }
    CUserUsageHabit::Release();
    ResetKLineWndShared();
    // Tests write switches, the ex-rights mode and the period order into the configuration, so the
    // object goes with the test.
    delete CConfig::GetInstance();
    vclock::UseRealClock();
  }
  // Makes a further view in the same host, logging to `into`. The fixture owns it; the returned
  // pointer is valid until TearDown clears `views`.
  SpyKLineView* Make(CallLog* into, int chartNumber) {
    views.push_back(std::make_unique<SpyKLineView>(into));
    SpyKLineView* v = views.back().get();
    // The number picks the settings a view reads and writes, for example "ViewCount3" for chart 3,
    // so it is set before the window exists.
    v->m_nChartNumber = chartNumber;
    // The vector already holds the new view at this point, so child ids start at 101 and no two
    // views share one.
    EXPECT_TRUE(v->Create(nullptr, u"", 0x56010000, CRect(0, 0, 602, 402), &host, 100 + int(views.size())));
    PumpMessages();
    return v;
  }
  // Runs a command as the menus send it and lets what it posted run.
  void Command(UINT id, SpyKLineView* to = nullptr) {
    (to ? to : view)->SendMessage(WM_COMMAND, id, 0);
    PumpMessages();
  }
  void Settle() {
    // Drain first, then clear: a message still waiting in the queue would otherwise add its calls
    // to the emptied logs and be taken for the next command's work.
    PumpMessages();
    log.clear();
    port.calls.clear();
    port.commandCalls.clear();
    mailbox.got.clear();
  }
  // Matches the beginning of an entry only, so "intraday.LoadData(1,0)" also finds the longer
  // "intraday.LoadData(1,0) day 0 count 1". The order of the log is kept.
  std::vector<std::string> Only(const char* prefix) const {
    std::vector<std::string> out;
    for (const std::string& s : log)
      if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
  }
  bool Shown(CVirtualWnd* wnd) {
    // A window the screen has no node for counts as hidden, just like one whose node is switched
    // off.
    const VirtualWndNode* node = view->GetScreen()->FindNode(wnd);
    return node && node->visible;
  }
  // The product dialog answers with `code` (its type bytes from the store's dictionary form).
  void AnswerProduct(int code, INT_PTR answer = IDOK) {
    chosen = CodeDictItem{};
    chosen.nCodeId = code;
    chosen.byType[0] = 0x01, chosen.byType[1] = 0x03, chosen.byType[2] = 0x08;
    CDialog::SetModalAnswerer([this, answer](CDialog& dialog) -> INT_PTR {
      auto* product = dynamic_cast<CDlgProduct*>(&dialog);
      // Any dialog other than the product picker is cancelled, so an unexpected one cannot block
      // the run or pass for a choice.
      if (!product) return IDCANCEL;
      // The mode is noted before the answer is given, so a cancelled dialog leaves an entry too.
      modes.push_back(product->m_nMode);
      // The dialog gets a pointer into the fixture, not a copy. It is set on a cancel as well, so
      // a command that looked at the pointer and not at the answer would be caught.
      product->m_pSelected = &chosen;
      return answer;
    });
  }

  // The language tables that ship with the program, in simplified Chinese: what the user reads.
  void UseShippedTexts() {
    // Copying throws if the files are already there, so a test may call this once only.
    std::filesystem::copy(VRM2_SOURCE_DIR "/resources/lang", home.Path("lang"),
                          std::filesystem::copy_options::recursive);
    // Text tables already loaded would hide the files just copied; dropping the instance makes
    // SetLanguage start from the new folder.
    CTextRes::DestroyInstance();
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
    shippedTexts = true;
  }

  bool shippedTexts = false;
  TempHome home;
  FakeKLineStore store;
  FakeViewPort port;
  PageHost host;
  CmdLayerMailbox mailbox;
  CallLog log;
  CKLineViewCommandLayer layer;
  // Declared after `log`, `host` and `layer`, which the views use, so that even without TearDown
  // the views would be destroyed first.
  std::vector<std::unique_ptr<SpyKLineView>> views;
  SpyKLineView* view = nullptr;
  // Must stay alive while a product dialog is being answered, since the dialog's selection points
  // at it. Each AnswerProduct call overwrites it.
  CodeDictItem chosen;
  // One entry for each product dialog opened, cancelled ones included.
  std::vector<int> modes;
};

// ---------------------------------------------------------------- chart kinds and days

TEST_F(KLineViewCommandLayerTest, ChartKindsAndIntradayDaysSetTheDaysAndTheMode) {
  struct Row {
    int startMode;
    UINT id;
    int mode;  // after the command
    int shownDay, dayCount;
    bool reloaded;
  };
  // Command 33380 takes its day from here: the row for it expects this value as the shown day,
  // while the other reloading rows expect 0.
  view->KLine().cursorDay = 1709510400;
  // For 33340 to 33344 the day count is the id less 33338, so 33342 gives 4 days. These and 33346
  // keep the mode they started in; 33232 and 33380 go to the intraday chart.
  const Row rows[] = {
      {2, 33233, 0, 0, 1, false},  {0, 33231, 2, 0, 1, false},  {0, 33232, 1, 0, 1, true},
      {0, 33380, 1, 1709510400, 1, true}, {0, 33346, 0, 0, 1, true}, {1, 33340, 1, 0, 2, true},
      {1, 33341, 1, 0, 3, true},   {2, 33342, 2, 0, 4, true},   {0, 33343, 0, 0, 5, true},
      {1, 33344, 1, 0, 6, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    view->SwitchChartMode(row.startMode);
    // No row expects 99 or 9, so a command that reloads without setting both values shows up at
    // once.
    view->Intraday().m_nShownDay = 99, view->Intraday().m_nDayCount = 9;
    Settle();
    Command(row.id);
    EXPECT_EQ(view->m_nDisplayMode, row.mode);
    if (row.reloaded) {
      EXPECT_EQ(view->Intraday().m_nShownDay, row.shownDay);
      EXPECT_EQ(view->Intraday().m_nDayCount, row.dayCount);
      // (A switch to the intraday chart loads it once more as it activates.)
      EXPECT_EQ(Only("intraday.LoadData(1,0)"),
                std::vector<std::string>{"intraday.LoadData(1,0) day " + S(row.shownDay) + " count " + S(row.dayCount)});
    } else {
      EXPECT_TRUE(Only("intraday.LoadData(1,0)").empty());
    }
  }
}

TEST_F(KLineViewCommandLayerTest, BackReturnsToThePreviousModeOrAsksThePageToLeave) {
  // A fresh view has no previous mode: the page is asked (0x464, 11).
  Command(33337);
  EXPECT_EQ(host.requests, std::vector<int>{11});
  EXPECT_EQ(view->m_nDisplayMode, 0);
  view->SwitchChartMode(2);
  Command(33337);
  // Going back uses up the remembered mode: the view returns from 2 to 0 and has no previous mode
  // again, so one more Back would ask the page.
  EXPECT_EQ(view->m_nDisplayMode, 0);
  EXPECT_EQ(view->m_nPrevMode, CKLineView::kModeNone);
  // Still the one request from the first command; a Back that finds a previous mode does not
  // trouble the page.
  EXPECT_EQ(host.requests, std::vector<int>{11});
}

TEST_F(KLineViewCommandLayerTest, AChosenDateShowsItsMidnightInUtcSecondsAndCancelChangesNothing) {
  RegisterSelectDayTemplate();
  view->SwitchChartMode(1);
  view->Intraday().m_nShownDay = 0, view->Intraday().m_nDayCount = 3;
  Settle();
  // The cancelled round comes first, with a day count of 3 that no chosen date would leave behind.
  CDialog::SetModalAnswerer([](CDialog&) -> INT_PTR { return IDCANCEL; });
  Command(33345);
  EXPECT_EQ(view->Intraday().m_nDayCount, 3);
  EXPECT_TRUE(Only("intraday.LoadData").empty());

  CDialog::SetModalAnswerer([](CDialog& dialog) -> INT_PTR {
    auto* picker = dynamic_cast<CSelectDayDlg*>(&dialog);
    if (!picker) return IDCANCEL;
    // The third number is the weekday and the fourth the day, so this is 4 March 2024, 15:30. The
    // time of day must be dropped: keeping it would give 1709566200, which is 55800 seconds too
    // many.
    picker->m_date = SYSTEMTIME{2024, 3, 0, 4, 15, 30, 0, 0};
    return IDOK;
  });
  Command(33345);
  EXPECT_EQ(view->Intraday().m_nShownDay, 1709510400);  // 2024-03-04 00:00 UTC
  EXPECT_EQ(view->Intraday().m_nDayCount, 1);
  EXPECT_EQ(view->m_nDisplayMode, 1);
}

// ---------------------------------------------------------------- periods

TEST_F(KLineViewCommandLayerTest, ACustomPeriodTakesTheDialogsKindOrRestoresCaptionAndToolBar) {
  view->SwitchChartMode(1);
  Settle();
  // The dialog's answer is the period kind itself. Picked from the intraday chart, it also brings
  // the view to the K-line chart and marks the tool bar button.
  port.customPeriodKind = 17;
  Command(32899);
  EXPECT_EQ(Only("kline.SetPeriod"), std::vector<std::string>{"kline.SetPeriod(17,1)"});
  EXPECT_EQ(view->m_nDisplayMode, 0);
  EXPECT_EQ(port.commandCalls, (std::vector<std::string>{"CustomPeriodDialog", "MarkToolBar(32899)"}));

  Settle();
  // Kind 0 is a dialog left without a choice: no period is set and the tool bar goes back to its
  // earlier mark. The title's caption goes back only if it currently shows the custom entry.
  port.customPeriodKind = 0;
  CTitleWnd& title = *view->GetTitleWnd();
  // Picked on the title bar (its custom entry shows): its caption goes back.
  title.m_nSelectedPeriod = CTitleWnd::kCustomEntry, title.m_nPreviousPeriod = 2;
  Command(32899);
  EXPECT_TRUE(Only("kline.SetPeriod").empty());
  EXPECT_EQ(title.m_nSelectedPeriod, 2);
  EXPECT_EQ(port.commandCalls, (std::vector<std::string>{"CustomPeriodDialog", "RestoreToolBar"}));
  // From a menu the title never changed: it stays.
  title.m_nSelectedPeriod = 3, title.m_nPreviousPeriod = 2;
  Command(32899);
  EXPECT_EQ(title.m_nSelectedPeriod, 3);
}

// Needs no fixture: the step is a static function of the list, the current kind and the direction.
TEST(KLineViewPeriodCycle, StepsSkipDisabledEntriesAndWrapAtBothEnds) {
  using E = CKLineViewCommandLayer::CycleEntry;
  // Each entry is a period kind and whether it is switched on, so in `a` the kind 1 must be passed
  // over both ways.
  const std::vector<E> a = {{35, 1}, {1, 0}, {5, 1}};
  const std::vector<E> b = {{0, 1}, {35, 1}};
  struct Row {
    const std::vector<E>* cycle;
    int current;
    bool next;
    int expected;
  };
  const std::vector<E> none = {{35, 0}, {1, 0}};
  const std::vector<E> empty;
  // In `a`, next from 35 skips 1 and gives 5, and next from 5 wraps to 35. A current kind that is
  // not listed, such as 2, still lands on an enabled entry: 5 forwards, 35 backwards. With nothing
  // enabled, or an empty list, the answer is -1.
  const Row rows[] = {
      {&a, 35, true, 5},   {&a, 5, true, 35},   {&a, 5, false, 35}, {&a, 35, false, 5},
      {&a, 2, true, 5},    {&a, 2, false, 35},  {&b, 0, true, 35},  {&b, 35, false, 0},
      {&b, 35, true, 0},   {&none, 35, true, -1}, {&empty, 35, true, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.current) + (row.next ? " next" : " previous"));
    EXPECT_EQ(CKLineViewCommandLayer::StepPeriodCycle(*row.cycle, row.current, row.next), row.expected);
  }
}

TEST_F(KLineViewCommandLayerTest, ThePeriodCycleMovesBetweenTickAndKLineAndLeavesTheToolBar) {
  // This is a reference into the configuration, so editing it changes the list the command reads.
  std::vector<PeriodItem>& order = CConfig::GetInstance()->GetPeriodOrder();
  order.clear();
  order.push_back({0, 1, u""});
  order.push_back({35, 1, u""});
  view->SwitchChartMode(2);
  Settle();
  Command(33479);
  // The second argument is 0 here, while the custom period command passes 1.
  EXPECT_EQ(Only("kline.SetPeriod"), std::vector<std::string>{"kline.SetPeriod(35,0)"});
  EXPECT_EQ(view->m_nDisplayMode, 0);
  // One step back from 35 reaches entry 0, which is the tick chart and not a K-line period, so the
  // display mode changes to 2.
  Command(32971);
  EXPECT_EQ(view->m_nDisplayMode, 2);
  EXPECT_TRUE(port.commandCalls.empty());

  // Nothing in intraday mode, nothing with an empty list.
  view->SwitchChartMode(1);
  Settle();
  Command(33479);
  EXPECT_EQ(view->m_nDisplayMode, 1);
  order.clear();
  view->SwitchChartMode(0);
  Settle();
  Command(33479);
  EXPECT_TRUE(Only("kline.SetPeriod").empty());
}

TEST_F(KLineViewCommandLayerTest, ThePeriodKeysStepOverTheEntriesTheUserSwitchedOff) {
  // The stored order as the period cycle dialog leaves it: the 1-minute and 15-minute entries off.
  std::vector<PeriodItem>& order = CConfig::GetInstance()->GetPeriodOrder();
  order.clear();
  for (const auto& [code, shown] : std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {5, 1}, {6, 0}, {35, 1}})
    order.push_back({code, shown, u""});
  view->SwitchChartMode(2);
  Settle();
  // With 1 and 6 switched off the ring is 0, 5, 35. Three steps forward from the tick chart give
  // 5, 35 and 0 again; three steps back give 35, 5 and 0.
  struct Step {
    UINT command;  // 33479 next (F8), 32971 previous
    int kind;      // the period shown after it; 0 the tick chart
  } steps[] = {{33479, 5}, {33479, 35}, {33479, 0}, {32971, 35}, {32971, 5}, {32971, 0}};
  for (const Step& step : steps) {
    SCOPED_TRACE(std::to_string(step.command) + " to " + std::to_string(step.kind));
    Command(step.command);
    if (step.kind == 0) {
      EXPECT_EQ(view->m_nDisplayMode, 2);
    } else {
      EXPECT_EQ(view->m_nDisplayMode, 0);
      EXPECT_EQ(view->GetKLineWnd()->GetPeriodKind(), step.kind);
    }
  }
}

// ---------------------------------------------------------------- types, panes, axes

TEST_F(KLineViewCommandLayerTest, KLineTypesInAnyModeAndTheTitleBarsLineTypeTable) {
  // The types do not follow the order of the ids (33480 is type 3, 33474 type 4, 33477 type 6), so
  // no subtraction can replace the table.
  const std::pair<UINT, int> rows[] = {{33471, 0}, {33472, 1}, {33473, 2}, {33480, 3},
                                       {33474, 4}, {33478, 5}, {33477, 6}};
  view->SwitchChartMode(2);
  for (const auto& [id, type] : rows) {
    Command(id);
    EXPECT_EQ(view->GetKLineWnd()->m_nKlineType, type) << id;
  }
  view->SetKlineTypeByCommand(33472);
  EXPECT_EQ(view->GetKLineWnd()->m_nKlineType, 1);
  // Ids missing from the table must leave the type alone, even 33475 and 33476, which lie between
  // listed ones. The other two are real commands of another sort, and the mode check at the end
  // shows they were not carried out either.
  for (UINT id : {33475u, 33476u, 33479u, 33233u}) {
    view->SetKlineTypeByCommand(id);
    EXPECT_EQ(view->GetKLineWnd()->m_nKlineType, 1) << id;
  }
  EXPECT_EQ(view->m_nDisplayMode, 2);
}

TEST_F(KLineViewCommandLayerTest, PaneCountsGoToTheModesChartAndItsViewCountSections) {
  struct Row {
    int mode;
    UINT id;
    std::string chartCall;
    int kline, fenshi, tick;  // stored ViewCount3 per section, -1 none
  };
  // The rows build on each other's stored values, so their order matters. The tick chart writes
  // its own section only, the intraday chart its own and the tick section, and the K-line chart
  // all three: tick goes 1, 3, 4 while the K-line section stays unset until the last row. The
  // count is the id less 33323.
  const Row rows[] = {
      {2, 33324, "tick.SetPaneCount(1)", -1, -1, 1},
      {1, 33326, "intraday.SetPaneCount(3)", -1, 3, 3},
      {0, 33327, "kline.SetPaneCount(4)", 4, 4, 4},
  };
  // Chart number 3 gives the key "ViewCount3", so the stored values can come only from this view
  // and not from the fixture's chart 1.
  SpyKLineView* third = Make(&log, 3);
  third->SetProduct(kCmdLayerGold, kCmdLayerType, 0, FALSE);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.id);
    third->SwitchChartMode(row.mode);
    Settle();
    Command(row.id, third);
    std::vector<std::string> calls;
    // Filtering one shared log keeps the order visible: the chart takes its new pane count before
    // the strip is rebuilt.
    for (const std::string& s : log)
      if (s.find("SetPaneCount") != std::string::npos || s == "strip.Rebuild") calls.push_back(s);
    EXPECT_EQ(calls, (std::vector<std::string>{row.chartCall, "strip.Rebuild"}));
    EXPECT_EQ(GetUserSettingInt(u"klineChart", u"ViewCount3", -1), row.kline);
    EXPECT_EQ(GetUserSettingInt(u"fenshiChart", u"ViewCount3", -1), row.fenshi);
    EXPECT_EQ(GetUserSettingInt(u"tickChart", u"ViewCount3", -1), row.tick);
  }
}

TEST_F(KLineViewCommandLayerTest, AxesChangeOnlyOnTheKLineChartAndSubPanesAskFirst) {
  CKLineWnd& k = *view->GetKLineWnd();
  view->SwitchChartMode(1);
  // All four axis commands are tried on the intraday chart first and must leave the K-line chart
  // untouched.
  for (UINT id : {33365u, 33370u, 33369u, 33371u}) Command(id);
  EXPECT_EQ(k.m_nCoordinateType, 0);
  EXPECT_FALSE(k.m_bReverse);
  view->SwitchChartMode(0);
  // The ids are not in the order of the axis types: 33365 is type 0, 33370 type 1 and 33369 type
  // 2.
  Command(33369);
  EXPECT_EQ(k.m_nCoordinateType, 2);
  Command(33370);
  EXPECT_EQ(k.m_nCoordinateType, 1);
  Command(33365);
  EXPECT_EQ(k.m_nCoordinateType, 0);
  Command(33371);
  EXPECT_TRUE(k.m_bReverse);
  Command(33371);
  EXPECT_FALSE(k.m_bReverse);

  // 33373 with neither reversed asks first (yes/no): refused changes nothing.
  UseShippedTexts();
  std::vector<std::string> asked;
  // The hook captures this by reference and reads it whenever the box opens, so one hook serves
  // both rounds: 2 refuses, 1 agrees.
  int answer = 2;
  SetMessageBoxHook([&](const CString& text, UINT style, HWND) {
    asked.push_back(text.ToUtf8() + "|" + S(int(style)));
    return answer;
  });
  Command(33373);
  ASSERT_EQ(asked, std::vector<std::string>{"翻转副图需要同时翻转主图，是否继续？|4"});
  EXPECT_FALSE(k.m_bReverse);
  EXPECT_FALSE(k.m_bSubReverse);
  answer = 1;
  Command(33373);
  EXPECT_TRUE(k.m_bReverse);
  EXPECT_TRUE(k.m_bSubReverse);
  // With the sub-panes already reversed the command only turns them back. It asks nothing, so the
  // count stays at two, and the main pane keeps its reversal.
  Command(33373);
  EXPECT_TRUE(k.m_bReverse);
  EXPECT_FALSE(k.m_bSubReverse);
  EXPECT_EQ(asked.size(), 2u);
}

// ---------------------------------------------------------------- overlays, ex-rights, bars

TEST_F(KLineViewCommandLayerTest, OverlayAndExRightsAndClear) {
  AnswerProduct(kCmdLayerSilver, IDCANCEL);
  Command(33362);
  EXPECT_TRUE(Only("kline.SetOverlay").empty());
  AnswerProduct(kCmdLayerSilver);
  Command(33362);
  EXPECT_EQ(Only("kline.SetOverlay"), std::vector<std::string>{"kline.SetOverlay(" + S(kCmdLayerSilver) + ")"});
  EXPECT_EQ(modes, (std::vector<int>{CDlgProduct::kModeOverlay, CDlgProduct::kModeOverlay}));

  for (UINT id : {33246u, 33247u, 33245u}) {
    log.clear();
    Command(id);
    // The mode is the id less 33245: 33246 gives 1, 33247 gives 2 and 33245 gives 0. Each change
    // activates the K-line chart once more.
    EXPECT_EQ(CConfig::GetInstance()->m_nExRights, int(id) - 33245);
    EXPECT_EQ(Only("kline.SetActive"), std::vector<std::string>{"kline.SetActive(1)"});
  }
}

TEST_F(KLineViewCommandLayerTest, BarsFlipTheirFlagsAndOnlyInfoAndStripReachTheConfiguration) {
  CConfig* config = CConfig::GetInstance();
  // Configuration and view both start switched on, so a single flip has to turn each of them off.
  config->m_nInfoBar = 1, config->m_nIndicatorStrip = 1;
  view->m_bInfoBar = TRUE, view->m_bStrip = TRUE;
  Command(33350);
  EXPECT_FALSE(view->m_bInfoBar);
  EXPECT_EQ(config->m_nInfoBar, 0);
  Command(50232);
  EXPECT_FALSE(view->m_bStrip);
  EXPECT_EQ(config->m_nIndicatorStrip, 0);
  EXPECT_FALSE(Shown(view->GetSwitchWnd()));
  EXPECT_FALSE(Shown(&view->StripRule()));
  // The title bar command changes this view only; its configured switch is compared with the value
  // from before the command.
  const int titleSwitch = config->m_nTitleBar;
  Command(33351);
  EXPECT_FALSE(view->m_bTitle);
  EXPECT_FALSE(Shown(view->GetTitleWnd()));
  EXPECT_FALSE(Shown(&view->TitleRule()));
  EXPECT_EQ(config->m_nTitleBar, titleSwitch);
  // The full tick list keeps its bars.
  view->SwitchChartMode(4);
  Command(33350);
  Command(50232);
  EXPECT_FALSE(view->m_bInfoBar);
  EXPECT_EQ(config->m_nIndicatorStrip, 0);
}

TEST_F(KLineViewCommandLayerTest, TheCrossCursorFlipsOnTheCurrentChartOnly) {
  Command(33443);
  EXPECT_TRUE(view->GetKLineWnd()->m_bCrossCursor);
  EXPECT_EQ(Only("kline.BuildCursorInfo").size(), 1u);
  view->SwitchChartMode(1);
  Command(33443);
  EXPECT_TRUE(view->GetFenShiWnd()->m_bCrossCursor);
  view->SwitchChartMode(2);
  Command(33443);
  EXPECT_TRUE(view->GetTickWnd()->m_bCrossCursor);
  // The K-line chart's flag is still set from the first command, so the flips on the other charts
  // did not reach it.
  EXPECT_TRUE(view->GetKLineWnd()->m_bCrossCursor);
  // In mode 4 the command must do nothing: the tick chart's cursor stays on where a flip would
  // have turned it off.
  view->SwitchChartMode(4);
  Command(33443);
  EXPECT_TRUE(view->GetTickWnd()->m_bCrossCursor);
}

// ---------------------------------------------------------------- linkage and product

TEST_F(KLineViewCommandLayerTest, LinkageJoinsTheMapAndStoresItsFlagAndTimeLinkageFlipsOnly) {
  Command(33349);
  EXPECT_TRUE(view->GetLinkage());
  EXPECT_EQ(port.linked, std::vector<CKLineView*>{view});
  // The default passed is the opposite of the expected value, here and after the second command,
  // so a flag that was never stored fails the check.
  EXPECT_TRUE(GetChartFlag(1, u"Linkage", false));
  Command(33349);
  EXPECT_FALSE(view->GetLinkage());
  EXPECT_TRUE(port.linked.empty());
  EXPECT_FALSE(GetChartFlag(1, u"Linkage", true));

  CKLineWnd& k = *view->GetKLineWnd();
  // One command clears both the linkage and its pending mark; the next one sets the linkage again.
  k.m_bLinkage = TRUE, k.m_bLinkagePending = TRUE;
  Command(33347);
  EXPECT_FALSE(k.m_bLinkage);
  EXPECT_FALSE(k.m_bLinkagePending);
  Command(33347);
  EXPECT_TRUE(k.m_bLinkage);
}

TEST_F(KLineViewCommandLayerTest, ChangingTheProductMovesEveryLinkedViewAndLeavesTheOthers) {
  CallLog otherLog, loneLog;
  SpyKLineView* other = Make(&otherLog, 2);
  SpyKLineView* lone = Make(&loneLog, 3);
  other->SetProduct(kCmdLayerGold, kCmdLayerType, 0, FALSE);
  lone->SetProduct(kCmdLayerGold, kCmdLayerType, 0, FALSE);
  std::vector<int> announced;
  // Code and flag are folded into one number, so an entry of ten times the code means flag 0.
  SetLinkedChartsShowCode([&](int code, int flag) { announced.push_back(code * 10 + flag); });

  // Unlinked: this view only, its watch-block list dropped.
  view->m_bWatchBlock = TRUE;
  AnswerProduct(kCmdLayerSilver);
  Command(33244);
  EXPECT_EQ(view->GetProductId(), kCmdLayerSilver);
  EXPECT_FALSE(view->m_bWatchBlock);
  EXPECT_EQ(other->GetProductId(), kCmdLayerGold);
  EXPECT_TRUE(announced.empty());
  EXPECT_EQ(modes, std::vector<int>{CDlgProduct::kModeChart});

  Command(33349);
  Command(33349, other);
  other->m_bWatchBlock = TRUE;
  AnswerProduct(kCmdLayerGold);
  Command(33244);
  EXPECT_EQ(view->GetProductId(), kCmdLayerGold);
  EXPECT_EQ(other->GetProductId(), kCmdLayerGold);
  EXPECT_FALSE(other->m_bWatchBlock);
  EXPECT_EQ(lone->GetProductId(), kCmdLayerGold);
  // Two linked views have moved, and the code was announced twice, both times with flag 0.
  EXPECT_EQ(announced, (std::vector<int>{kCmdLayerGold * 10, kCmdLayerGold * 10}));

  // An id of -1 changes nothing.
  AnswerProduct(-1);
  Command(33244);
  EXPECT_EQ(view->GetProductId(), kCmdLayerGold);
  AnswerProduct(kCmdLayerSilver);
  // Without a trade controller the linked views still follow each other, but nothing is announced.
  // The command goes through the other view this time, so linkage has to work from either side.
  port.tradeController = false;
  announced.clear();
  Command(33244, other);
  EXPECT_EQ(view->GetProductId(), kCmdLayerSilver);
  EXPECT_EQ(other->GetProductId(), kCmdLayerSilver);
  // This is the check that tells: the unlinked view stays on gold while both linked ones are on
  // silver.
  EXPECT_EQ(lone->GetProductId(), kCmdLayerGold);
  EXPECT_TRUE(announced.empty());
}

// ---------------------------------------------------------------- watch list and price lines

TEST_F(KLineViewCommandLayerTest, AddingToTheWatchListTellsAFullBlockOnly) {
  UseShippedTexts();
  std::vector<std::string> told;
  SetMessageBoxHook([&](const CString& text, UINT, HWND) {
    told.push_back(text.ToUtf8());
    return 1;
  });
  // All three outcomes reach the port, yet only the full block brings up a message.
  for (int answer : {kWatchDone, kWatchNoBlock, kWatchBlockFull}) {
    port.watchAnswer = answer;
    Command(33688);
  }
  EXPECT_EQ(port.commandCalls.size(), 3u);
  EXPECT_EQ(port.commandCalls.front(), "AddToWatchBlock(自选板块," + S(kCmdLayerGold) + ")");
  EXPECT_EQ(told, std::vector<std::string>{"该板块已有50个品种，不能再添加！"});

  // The block items go to the main view as its watch-list request; without it nothing.
  Command(32763);
  // The command just before this ran while no main view was known, so its id must be absent from
  // the mailbox; the two after it arrive with the id and the product code.
  port.mainViewWindow = mailbox.m_hWnd;
  Command(32760);
  Command(32766);
  EXPECT_EQ(mailbox.got, (std::vector<std::string>{"1324:32760:" + S(kCmdLayerGold), "1324:32766:" + S(kCmdLayerGold)}));
}

TEST_F(KLineViewCommandLayerTest, PriceLinesPostTheStripsCodeAndReloadTheOrderLinesFirst) {
  // Pairs of a command and the code posted to the strip, where 40014 and 40023 share code 104. A 0
  // marks a command that posts nothing but still reloads the order lines and resets the pane
  // titles.
  const std::pair<UINT, int> rows[] = {{40012, 109}, {40013, 110}, {40014, 104}, {40015, 111}, {40016, 112},
                                       {40017, 113}, {40023, 104}, {40018, 0},   {40022, 0}};
  // No strip: nothing at all, not even the reload.
  view->Orders().reloads.clear();
  Command(40012);
  EXPECT_TRUE(view->Orders().reloads.empty());
  port.toolStrip = mailbox.m_hWnd;
  for (const auto& [id, code] : rows) {
    SCOPED_TRACE(id);
    Settle();
    view->Orders().reloads.clear();
    // Sent directly, as Command would also drain the queue. The state between the send and the
    // pump is what shows that the reload happens at once and the strip's message is posted.
    view->SendMessage(WM_COMMAND, id, 0);
    // The reload ran before the strip saw its code.
    EXPECT_EQ(view->Orders().reloads, std::vector<int>{kCmdLayerGold});
    EXPECT_TRUE(mailbox.got.empty());
    PumpMessages();
    EXPECT_EQ(mailbox.got, code ? std::vector<std::string>{"1125:" + S(code) + ":0"} : std::vector<std::string>{});
    EXPECT_EQ(Only("kline.ResetPaneTitles").size(), 1u);
  }
  // Outside the K-line chart only the post.
  view->SwitchChartMode(1);
  Settle();
  view->Orders().reloads.clear();
  Command(40016);
  EXPECT_TRUE(view->Orders().reloads.empty());
  EXPECT_EQ(mailbox.got, std::vector<std::string>{"1125:112:0"});
}

// ---------------------------------------------------------------- trading, switches, layout, forwarding

TEST_F(KLineViewCommandLayerTest, TradingSwitchesLayoutAndForwarding) {
  // Stays installed to the end of the test, so the opener's record belongs to this test alone.
  CmdLayerOpener opener;
  Command(8000);
  EXPECT_EQ(opener.opened, std::vector<std::string>{S(kCmdLayerGold) + ",0,0"});

  const BOOL deal = view->GetOrderLines()->m_bShowDealLine;
  Command(8004);
  EXPECT_NE(view->GetOrderLines()->m_bShowDealLine, deal);
  EXPECT_EQ(Only("kline.ResetPaneTitles").size(), 1u);

  CConfig* config = CConfig::GetInstance();
  // Registered windows are told about switch changes, so the mailbox should get message 1025 with
  // 16 once for each switch.
  config->AddWnd(mailbox.m_hWnd);
  const std::pair<UINT, int> switches[] = {{8001, CConfig::kSwitchHollowFallingCandle},
                                           {8002, CConfig::kSwitchSolidRisingCandle},
                                           {8003, CConfig::kSwitchSmoothLine}};
  for (const auto& [id, which] : switches) {
    const int before = config->GetSwitch(which);
    Settle();
    Command(id);
    EXPECT_EQ(config->GetSwitch(which), before ? 0 : 1) << id;
    EXPECT_EQ(mailbox.got, std::vector<std::string>{"1025:16:0"}) << id;
  }

  Settle();
  Command(8007);
  EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nChartMode, 1);
  // With the main window hidden the new layout mode is still stored, but not applied. That is why
  // ApplyChartLayout appears once for the two commands.
  port.mainWindowVisible = false;
  Command(8008);
  EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nChartMode, 2);
  EXPECT_EQ(port.commandCalls, std::vector<std::string>{"ApplyChartLayout"});

  Settle();
  // Ids 9513 to 9518 become title clicks numbered id less 9500, so 9513 is click 13. The ids on
  // the next line must add nothing, which comparing the whole log proves.
  for (UINT id = 9513; id <= 9518; ++id) Command(id);
  for (UINT id : {9600u, 9610u, 9620u, 33352u}) Command(id);
  EXPECT_EQ(log, (CallLog{"title.OnClick(13)", "title.OnClick(14)", "title.OnClick(15)", "title.OnClick(16)",
                          "title.OnClick(17)", "title.OnClick(18)"}));
}

TEST_F(KLineViewCommandLayerTest, ThePaneCountButtonOpensThePaneCountPopupAtItsPoint) {
  ScriptedMenus scripted;
  // The two message parameters are the point in the view's own client coordinates; the popup must
  // open at the same point in screen coordinates.
  view->SendMessage(CKLineView::kPaneCountPopup, 40, 30);
  ASSERT_EQ(scripted.menus.size(), 1u);
  POINT expected{40, 30};
  ::ClientToScreen(view->m_hWnd, &expected);
  EXPECT_EQ(scripted.menus[0].at.x, expected.x);
  EXPECT_EQ(scripted.menus[0].at.y, expected.y);
}

// ---------------------------------------------------------------- setters and skin

TEST_F(KLineViewCommandLayerTest, BlankSpaceOnTheKLineAndTickChartsOnly) {
  CKLineWnd& k = *view->GetKLineWnd();
  CTickWnd& t = *view->GetTickWnd();
  // Switched off first so that the 20 bars that follow are known to come from the command.
  view->SetRightBlankSpace(FALSE);
  EXPECT_EQ(k.m_nRightBlankBars, 0);
  view->SetRightBlankSpace(TRUE);
  EXPECT_EQ(k.m_nRightBlankBars, 20);
  view->SetRightBlankSpace(FALSE);
  // While the intraday chart is shown the switch reaches the tick chart and leaves the K-line
  // chart at 0.
  view->SwitchChartMode(1);
  view->SetRightBlankSpace(TRUE);
  EXPECT_EQ(k.m_nRightBlankBars, 0);
  EXPECT_EQ(t.m_nRightBlankTicks, 20);
  view->SwitchChartMode(2);
  view->SetRightBlankSpace(FALSE);
  EXPECT_EQ(t.m_nRightBlankTicks, 0);
  EXPECT_EQ(k.m_nRightBlankBars, 0);
}

TEST_F(KLineViewCommandLayerTest, TheStripsAverageAndPendingSwitchesReachChartAndOrderLines) {
  g_bKLineShowDealAverageLine = TRUE;
  g_bKLineShowConsignLine = FALSE;
  // Set against the global switch beforehand, so the check fails unless the setting really gets
  // copied over.
  view->GetOrderLines()->m_bShowConsignLine = TRUE;
  view->Orders().reloads.clear();
  view->ApplyDealAverageLineSetting();
  view->ApplyConsignLineSetting();
  EXPECT_TRUE(view->GetKLineWnd()->m_bDisplayFlagA);
  EXPECT_FALSE(view->GetKLineWnd()->m_bDisplayFlagB);
  EXPECT_TRUE(view->GetOrderLines()->m_bShowAverageLine);
  EXPECT_FALSE(view->GetOrderLines()->m_bShowConsignLine);
  // Each of the two settings reloads the order lines once, for the product on show.
  EXPECT_EQ(view->Orders().reloads, (std::vector<int>{kCmdLayerGold, kCmdLayerGold}));
  // The switch is a global that outlives the fixture, so it is put back for the tests that follow.
  g_bKLineShowDealAverageLine = FALSE;
}

TEST_F(KLineViewCommandLayerTest, TheSkinUpdateRunsItsStepsInOrder) {
  view->OnSkinChanged();
  std::vector<std::string> steps;
  // Other repaint and layout calls may lie between the steps; only the relative order of the skin
  // calls is compared.
  for (const std::string& s : log)
    if (s.find("Skin") != std::string::npos) steps.push_back(s);
  std::vector<std::string> expected = {"kline.ApplySkinToSplitters", "tick.ApplySkinToSplitters",
                                       "intraday.ApplySkinToSplitters", "orders.OnSkinChanged"};
  // The line managers follow after the charts and order lines, pane by pane: K-line, intraday and
  // tick for pane 0, then for pane 1, up to pane 4. With the four steps before them that makes 19
  // entries.
  for (int i = 0; i < 5; ++i) {
    expected.push_back("klineMgr" + S(i) + ".OnSkinChanged");
    expected.push_back("intradayMgr" + S(i) + ".OnSkinChanged");
    expected.push_back("tickMgr" + S(i) + ".OnSkinChanged");
  }
  EXPECT_EQ(steps, expected);
}

}  // namespace
