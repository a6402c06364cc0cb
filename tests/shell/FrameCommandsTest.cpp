// The main frame's command table inside the real frame: what the view takes never reaches it,
// each row reaches its dialog, page, address, program or window with its arguments, the formula
// manager's rows rebuild the analysis popup, and the two update handlers.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "MainViewTestKit.h"
#include "controls/ShowMessageBox.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "platform/win/Paths.h"
#include "platform/win/Process.h"
#include "platform/win/qt/ShellOpen.h"
#include "shell/app/CorvaneApp.h"
#include "shell/frame/FrameCommands.h"

namespace {

std::string FrameCommandsDialogName(FrameDialog kind) {
  switch (kind) {
    case FrameDialog::kHotKeys: return "hot keys";
    case FrameDialog::kSettings: return "settings";
    case FrameDialog::kSettingsAlone: return "settings";
    case FrameDialog::kDisclaimer: return "disclaimer";
    case FrameDialog::kProductLookup: return "product";
    case FrameDialog::kSpeedTest: return "speed";
    case FrameDialog::kNetworkSettings: return "network";
  }
  return "?";
}

// A page window that records the commands posted to it.
class FrameCommandsWindow : public IBusinessWnd {
 public:
  std::vector<UINT> commands;
  int queries = 0;
  BOOL OnPeriodicQuery() override {
    ++queries;
    return IBusinessWnd::OnPeriodicQuery();
  }
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return IBusinessWnd::OnWndMsg(msg, wParam, lParam, result);
  }
};

}  // namespace

class FrameCommandsTest : public MainViewTest {
 protected:
  void SetUp() override {
    MainViewTest::SetUp();
    SetFrameDialogRunner([this](FrameDialog kind, CWnd* parent) {
      seen.push_back("dialog " + FrameCommandsDialogName(kind) + (parent ? " over frame" : " alone"));
      return INT_PTR(IDOK);
    });
    FrameCommandServices services;
    services.trackEvent = [this](const std::string& c, const std::string& a, const std::string& v,
                                 const std::string& l) { seen.push_back("event " + c + "/" + a + "/" + v + "/" + l); };
    services.openAccountPage = [this](const CString& text) { seen.push_back("account " + text.ToUtf8()); };
    services.showIndentPanel = [this] { seen.push_back("order panel"); };
    services.openTradeWebPage = [this](int kind) { seen.push_back("trade page " + std::to_string(kind)); };
    services.openReportPage = [this](int kind) { seen.push_back("report page " + std::to_string(kind)); };
    services.registerRealAccount = [this] { seen.push_back("register real"); };
    services.noticeFlag = [this] { return notice; };
    services.showNoticePage = [this](std::int64_t kind, const CString& page) {
      seen.push_back("notice " + std::to_string(kind) + " \"" + page.ToUtf8() + "\"");
    };
    SetFrameCommandServices(services);
    // The view takes the account pages first: its calls are recorded the same way.
    CMainView::TradeCalls viewCalls;
    viewCalls.openAccountPage = services.openAccountPage;
    viewCalls.openTradeWebPage = services.openTradeWebPage;
    viewCalls.showIndentPanel = services.showIndentPanel;
    CMainView::SetTradeCalls(viewCalls);
    SetOpenService([this](const CString& target) {
      seen.push_back("open " + target.ToUtf8());
      return true;
    });
    SetProcessStartService([this](const std::string& program, const std::vector<std::string>&) {
      seen.push_back("start " + program);
      return 1;
    });
    SetMessageBoxHook([this](const CString& text, UINT, HWND) {
      seen.push_back("box " + text.ToUtf8());
      return IDOK;
    });
  }
  void TearDown() override {
    SetFrameDialogRunner(nullptr);
    SetFrameCommandServices({});
    CMainView::SetTradeCalls({});
    SetOpenService(nullptr);
    SetProcessStartService(nullptr);
    SetMessageBoxHook(nullptr);
    SetFormulaManagerEntry(nullptr);
    SetGuestMode(0);
    CConfig::GetInstance()->SetDemo(0);
    MainViewTest::TearDown();
  }
  std::vector<std::string> Send(TestFrame* frame, UINT id) {
    seen.clear();
    frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    std::vector<std::string> out;
    out.swap(seen);
    return out;
  }
  void Urls(const std::string& urls) {
    home.Write("config/zksvrdemo.ini", "[URL]\n" + urls);
    home.Write("config/zksvrreal.ini", "[URL]\n" + urls);
  }

  std::vector<std::string> seen;
  bool notice = true;
};

TEST_F(FrameCommandsTest, TheViewTakesACommandBeforeTheFrameTable) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  auto* frame = dynamic_cast<TestFrame*>(GetMainFrame());
  // Both the view and the frame have rows for the deposit and the customer centre.
  view->takes = {33712, 33780};
  EXPECT_EQ(Send(frame, 33712), std::vector<std::string>{});
  EXPECT_EQ(Send(frame, 33780), std::vector<std::string>{});
  EXPECT_EQ(std::count(view->handled.begin(), view->handled.end(), 33712u), 1);
  view->takes.clear();
  EXPECT_EQ(Send(frame, 33712), std::vector<std::string>{"account 存款"});
  EXPECT_EQ(Send(frame, 33780), std::vector<std::string>{"account 客户中心"});
  // The frame does not take a command it has no row for.
  EXPECT_EQ(Send(frame, 41234), std::vector<std::string>{});
  // The English Style popup's commands end in the theme switch: "White-Black" light, others dark.
  Send(frame, 33213);
  EXPECT_EQ(frame->m_nTheme, 1);
  Send(frame, 33211);
  EXPECT_EQ(frame->m_nTheme, 0);
}

TEST_F(FrameCommandsTest, EveryRowReachesWhatItOpens) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  auto* frame = dynamic_cast<TestFrame*>(GetMainFrame());
  Urls("CommonQuestion=https://broker.example/faq\nOnlineService=https://broker.example/chat\n"
       "QQService=http://broker.example/qq\nNewsComment=https://broker.example/news\nLiveRoom=\n"
       "RegReal=https://broker.example/real\n");
  // An address that is not configured is told, in the interface language (traditional here).
  const std::string notSet = "box 此功能的網頁地址尚未設定。";
  struct Case {
    UINT id;
    std::vector<std::string> calls;
  } cases[] = {
      {32933, {"dialog settings over frame"}},
      {33773, {"dialog settings alone"}},
      {51062, {"dialog settings alone"}},
      {32932, {"dialog disclaimer over frame"}},
      {32967, {"dialog product over frame"}},
      {33738, {"dialog speed over frame"}},
      {32936, {"dialog hot keys over frame"}},
      {33752, {"open https://broker.example/faq"}},
      {33753, {"open https://broker.example/chat", "event Advisory/Begin/Live800/"}},
      {33428, {"open https://broker.example/chat", "event Advisory/Begin/Live800/"}},
      {33765, {"open http://broker.example/qq", "event Advisory/Begin/QQ/"}},
      {33424, {"open https://broker.example/news"}},
      {51058, {notSet}},
      {33778, {notSet}},
      {51053, {"account 首页"}},
      {51064, {"register real"}},
      {51056, {"account 存款"}},
      {33712, {"account 存款"}},
      {51063, {"account 客户中心"}},
      {33780, {"account 客户中心"}},
      {51066, {"account 推荐好友"}},
      {33429, {"trade page 4"}},
      {51054, {"order panel"}},
      {51055, {"report page 0"}},
      {51060, {"notice 0 \"\""}},
      {33690, {}},
      {32968, {}},
      {51052, {}},
      {8526, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(Send(frame, c.id), c.calls);
  }

  // The demo environment's home page is the real-account registration; a guest registers there too.
  CConfig::GetInstance()->SetDemo(1);
  EXPECT_EQ(Send(frame, 51053), std::vector<std::string>{"open https://broker.example/real"});
  SetGuestMode(1);
  EXPECT_EQ(Send(frame, 51064), std::vector<std::string>{"open https://broker.example/real"});
  // The notice page only while the controller's notice flag is set.
  notice = false;
  EXPECT_EQ(Send(frame, 51060), std::vector<std::string>{});
  // A configured address that is no web address opens nothing and is told.
  Urls("CommonQuestion=file:///etc/passwd\nLiveRoom=C:\\\\x.exe\n");
  EXPECT_EQ(Send(frame, 33752), std::vector<std::string>{notSet});
  EXPECT_EQ(Send(frame, 51058), std::vector<std::string>{notSet});
  // A desktop without a browser for the address: the user reads that it could not be opened.
  Urls("CommonQuestion=https://broker.example/faq\n");
  SetOpenService([](const CString&) { return false; });
  EXPECT_EQ(Send(frame, 33752),
            std::vector<std::string>{"box 無法開啟網頁，桌面上沒有可用的瀏覽器：\nhttps://broker.example/faq"});
  SetOpenService([this](const CString& target) {
    seen.push_back("open " + target.ToUtf8());
    return true;
  });

  // Commands served elsewhere reach their registered entry.
  SetFrameCommandEntry(8525, [this](CMainFrame&, UINT id) { seen.push_back("entry " + std::to_string(id)); });
  EXPECT_EQ(Send(frame, 8525), std::vector<std::string>{"entry 8525"});
  SetFrameCommandEntry(8525, nullptr);
  // "Save picture" is the view's, which is asked first: it saves the screen, tells where and opens
  // the folder.
  EXPECT_EQ(Send(frame, 33775).size(), 2u);
}

TEST_F(FrameCommandsTest, TheCalculatorIsTheDesktopsAndTheHelpFileTheProgramFolders) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  auto* frame = dynamic_cast<TestFrame*>(GetMainFrame());
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(2));
  const std::string folder = GetProgramFolder().ToUtf8();
  const char* const path = std::getenv("PATH");
  const std::string saved = path ? path : "";
  // The PATH holds two folders of the test's own: the first calculator of the list that is there
  // is started, wherever it lies on the PATH; with none the user reads which were looked for.
  home.MakeDir("bin1");
  home.MakeDir("bin2");
  ::setenv("PATH", (home.Path("bin1") + ":" + home.Path("bin2")).c_str(), 1);
  const auto program = [&](const std::string& rel) {
    home.Write(rel, "#!/bin/sh\n");
    std::filesystem::permissions(home.Path(rel), std::filesystem::perms::owner_all);
  };
  const struct {
    const char* name;
    std::vector<std::string> programs;
    std::vector<std::string> seen;
  } cases[] = {
      {"none installed", {}, {"box No desktop calculator is installed. Install one of: gnome-calculator, kcalc, mate-calc, "
                              "galculator, qalculate-gtk, xcalc"}},
      {"xcalc only", {"bin1/xcalc"}, {"start " + home.Path("bin1/xcalc")}},
      {"kcalc before xcalc in the list", {"bin2/kcalc"}, {"start " + home.Path("bin2/kcalc")}},
  };
  for (const auto& c : cases) {
    for (const std::string& p : c.programs) program(p);
    EXPECT_EQ(Send(frame, 33454), c.seen) << c.name;
  }
  home.Write("bin1/gnome-calculator", "not a program");
  EXPECT_EQ(Send(frame, 33454), std::vector<std::string>{"start " + home.Path("bin2/kcalc")}) << "not executable";
  ::setenv("PATH", saved.c_str(), 1);

  // The help document: missing, a clear message with its path; present, opened.
  EXPECT_EQ(Send(frame, 32965), std::vector<std::string>{"box The help file was not found: " +
                                                                             (GetProgramFolder() + u"VRM2-help.html").ToUtf8()});
  home.Write("vrm2-HELP.html", "<html>");
  EXPECT_EQ(Send(frame, 32965), std::vector<std::string>{"open " + folder + "vrm2-HELP.html"});
  // Present, but no program on the desktop takes it: the user reads that, not that it is missing.
  SetOpenService([](const CString&) { return false; });
  const struct {
    int language;
    std::string words;
  } notOpened[] = {{2, "The help file could not be opened: the desktop has no program that opens it.\n"},
                   {1, "無法開啟說明檔案，桌面上沒有可以開啟它的程式：\n"},
                   {0, "无法打开帮助文件，桌面上没有可以打开它的程序：\n"}};
  for (const auto& c : notOpened) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(c.language));
    EXPECT_EQ(Send(frame, 32965), std::vector<std::string>{"box " + c.words + folder + "vrm2-HELP.html"}) << c.language;
  }
  SetOpenService([this](const CString& target) {
    seen.push_back("open " + target.ToUtf8());
    return true;
  });
  CLangPublic::GetInstance()->SetLanguage(0);
}

TEST_F(FrameCommandsTest, TheWindowRowsReachThePage) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  auto* frame = dynamic_cast<TestFrame*>(GetMainFrame());
  view->InitDefaultPage();
  PumpMessages();
  CKLineView* chart = Charts(view).front();
  SetActiveBusinessWnd(chart);

  // 32978: the active window is told to slide the floating bar up.
  FrameCommandsWindow first, second;
  ASSERT_TRUE(first.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), view, 101));
  ASSERT_TRUE(second.Create(nullptr, u"", WS_CHILD, CRect(0, 0, 10, 10), view, 102));
  SetActiveBusinessWnd(&first);
  Send(frame, 32978);
  PumpMessages();
  EXPECT_EQ(first.commands, std::vector<UINT>{33228});
  // 33774: every registered window is asked for its periodic query.
  view->m_layout.m_registry[9001] = &first;
  view->m_layout.m_registry[9002] = &second;
  Send(frame, 33774);
  EXPECT_EQ(first.queries, 1);
  EXPECT_EQ(second.queries, 1);
  view->m_layout.m_registry.erase(9001);
  view->m_layout.m_registry.erase(9002);
  SetActiveBusinessWnd(chart);
  first.DestroyWindow();
  second.DestroyWindow();
  // 50900: the view, asked first, takes the new-order command itself.
  view->handled.clear();
  Send(frame, 50900);
  EXPECT_EQ(std::count(view->handled.begin(), view->handled.end(), 50900u), 1);
}

TEST_F(FrameCommandsTest, TheFormulaManagerRowsRebuildTheAnalysisPopup) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  auto* frame = dynamic_cast<TestFrame*>(GetMainFrame());
  view->InitDefaultPage();
  PumpMessages();
  CKLineView* chart = Charts(view).front();
  auto* board = First<CReportView>(view, kBusinessKindQuoteBoard);
  std::vector<int> modes;
  SetFormulaManagerEntry([&](CWnd* owner, int mode) {
    EXPECT_EQ(owner, frame);
    modes.push_back(mode);
  });
  struct Case {
    UINT id;
    bool chartActive;
    int mode;
    bool rebuilt;
  } cases[] = {
      {33333, true, 0, true},  {51061, true, 0, true},  {33333, false, 0, false},
      {33265, true, 1, true},  {33266, true, 2, true},  {33265, false, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << (c.chartActive ? " chart" : " board"));
    SetActiveBusinessWnd(c.chartActive ? static_cast<IBusinessWnd*>(chart) : board);
    const HMENU before = c.chartActive ? GetSubMenu(view->GetMainMenu(), view->m_nMenuSlots[2]) : nullptr;
    ASSERT_EQ(before != nullptr, c.chartActive);
    modes.clear();
    Send(frame, c.id);
    EXPECT_EQ(modes, std::vector<int>{c.mode});
    EXPECT_EQ(GetActiveBusinessWnd(), c.chartActive ? static_cast<IBusinessWnd*>(chart) : board);
    if (c.rebuilt) {
      // A new popup, built again for the chart's mode.
      ASSERT_NE(view->m_nMenuSlots[2], -1);
      EXPECT_NE(GetSubMenu(view->GetMainMenu(), view->m_nMenuSlots[2]), before);
      EXPECT_FALSE(IsMenu(before));
      EXPECT_EQ(view->m_nLastChartMode, 0);
    } else {
      EXPECT_EQ(view->m_nMenuSlots[2], -1);
    }
  }
}

TEST_F(FrameCommandsTest, TheHotKeyDialogRewritesTheMenuTexts) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  auto* frame = dynamic_cast<TestFrame*>(GetMainFrame());
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  ASSERT_TRUE(view->LoadMainMenu());
  CString close;
  CMenu::FromHandle(view->GetMainMenu())->GetMenuString(33210, close, MF_BYCOMMAND);
  EXPECT_EQ(close, CString(u"关闭窗口"));
  EXPECT_EQ(Send(frame, 32936), std::vector<std::string>{"dialog hot keys over frame"});
  CMenu::FromHandle(view->GetMainMenu())->GetMenuString(33210, close, MF_BYCOMMAND);
  EXPECT_EQ(close, CString(u"关闭窗口") + u"\tCtrl+F4");
  EXPECT_EQ(frame->GetMenuBar()->GetMenu(), view->GetMainMenu());
}

TEST_F(FrameCommandsTest, TheUpdateHandlersFollowTheActiveWindow) {
  TestView* view = ShownView();
  ASSERT_NE(view, nullptr);
  auto* frame = dynamic_cast<TestFrame*>(GetMainFrame());
  view->InitDefaultPage();
  PumpMessages();
  CKLineView* chart = Charts(view).front();
  auto* board = First<CReportView>(view, kBusinessKindQuoteBoard);
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 32935, u"Edit Column(&C)");
  AppendMenuW(popup, MF_STRING, 33210, u"Close Window");
  AppendMenuW(popup, MF_STRING | MF_GRAYED, 1, u"other");
  auto states = [&] {
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    std::vector<bool> enabled;
    for (int i = 0; i < 3; ++i) enabled.push_back((GetMenuState(popup, UINT(i), MF_BYPOSITION) & MF_GRAYED) == 0);
    return enabled;
  };
  SetActiveBusinessWnd(nullptr);
  EXPECT_EQ(states(), (std::vector<bool>{true, true, false}));
  SetActiveBusinessWnd(board);
  EXPECT_EQ(states(), (std::vector<bool>{true, true, false}));
  SetActiveBusinessWnd(chart);
  EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
  // A page of one window: it has no parent node and cannot be closed.
  view->BuildBlankPage();
  SetActiveBusinessWnd(dynamic_cast<IBusinessWnd*>(view->m_pRoot));
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
  DestroyMenu(popup);
}
