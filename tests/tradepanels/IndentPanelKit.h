// IndentPanelTest: the fixture of the order and position panel's tests: a temporary program and
// user folder whose text tables answer "T<id>" in simplified Chinese, "F<id>" in traditional
// Chinese and "E<id>" in English for every id of the program's tables (tests assert ids, not
// wording), fixed text advances of 10 pixels, the time zone pinned to UTC, the store with XAUUSD,
// recording fakes of the shell (with a recording pane manager) and of the web pages, and a
// recorded log and message boxes.
#pragma once

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "controls/ColorManager.h"
#include "controls/ShowMessageBox.h"
#include "controls/SkinResources.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/CurrentUser.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "fakes/RecordingTradeSeams.h"
#include "marketdata/Data.h"
#include "marketdata/State.h"
#include "marketdata/TimeHelpers.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/TextMetrics.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/app/CorvaneApp.h"
#include "shell/panes/PaneManager.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"
#include "tradepanels/DlgIndent.h"
#include "trading/PellantDlg.h"
#include "trading/ProductsKit.h"
#include "trading/TradeMessageLog.h"

// A pane manager that keeps what it was asked (0x66C: WPARAM, LPARAM) and moves nothing.
class RecordingPaneManager : public CPaneManager {
 public:
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg != WM_PANE_COMMAND) return CPaneManager::OnWndMsg(msg, wParam, lParam, result);
    commands.push_back({int(wParam), lParam});
    if (result) *result = 1;
    return TRUE;
  }
  struct Command {
    int wParam;
    LPARAM lParam;
  };
  std::vector<Command> commands;
};

// The program's text ids (from the simplified Chinese table), each as "<prefix><id>".
inline std::string PanelFixtureTexts(const std::string& prefix, const char* table = "lexora.txt") {
  std::ifstream in(std::string(VRM2_SOURCE_DIR "/resources/lang/langGB/") + table);
  std::string line, out;
  const std::regex idLine(R"(^(\d+)\t.*)");
  std::smatch m;
  while (std::getline(in, line))
    if (std::regex_match(line, m, idLine)) out += m[1].str() + "\t" + prefix + m[1].str() + "\n";
  return out;
}

inline CString T(int id) { return FormatString(u"T%d", id); }
inline CString S(int id) { return FormatString(u"ST%d", id); }  // a string-table text
inline COLORREF PaletteEntry(int entry) { return CColorManager::GetInstance()->GetColor(entry); }

class IndentPanelTest : public ::testing::Test {
 protected:
  struct GuiFirst {
    GuiFirst() { EnsureGuiApp(); }
  } guiFirst;

  static constexpr __int64 kServerTime = 1717581600;  // 2024-06-05 10:00 UTC

  void SetUp() override {
    if (const char* tz = std::getenv("TZ")) oldTz = tz, hadTz = true;
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    LoadSkinResources();
    vclock::SetTestClock(kServerTime * 1000, 100000);
    WriteIdTables();
    home.MakeDir("log");
    home.MakeDir("UserData/80001");
    home.Write("config/zkclt.ini", clientIni);
    // The deposit button's pictures by skin, as the server settings name them.
    for (const char* env : {"config/zksvrdemo.ini", "config/zksvrreal.ini"})
      home.Write(env, "[INDENT]\ngofrontid=0\ngofrontimage_black=gofront-black.png\ngofrontimage_white=gofront-white.png\n");
    home.MakeDir("img");
    for (const char* file : {"img/gofront-black.png", "img/gofront-white.png", "img/button-yellow.png"}) {
      QImage strip(file == std::string("img/button-yellow.png") ? 70 : 20, 80, QImage::Format_ARGB32);
      strip.fill(Qt::darkYellow);
      strip.save(QString::fromStdString(home.Path(file)));
    }
    std::filesystem::create_directories(VRM2_TEST_OUTPUT_DIR "/tradepanels");
    SetLogFileName(u"panel.txt");
    g_nLogLevel = 4;
    CMessageQueue::Instance().Open();
    CTextRes::DestroyInstance();
    CLangPublic::GetInstance()->SetLanguage(0);
    SetClientType(2);
    CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
    SetTradeShellServices(&shell);
    SetWebPageWindows(&web);
    SetMessageBoxHook([this](const CString& text, UINT style, HWND) {
      boxes.push_back(text.ToUtf8() + " style=" + std::to_string(style));
      return 1;
    });
    owner.CreateEx(0, nullptr, u"owner", WS_POPUP, 0, 0, 1400, 900, nullptr, 0);
    panes.Create(&owner);
    shell.paneManager = panes.m_hWnd;
    gold = Symbol(1, u"XAUUSD", u"101", 2);
    Load(gold);
    FileDict({Code("101", u"XAUUSD", u"伦敦金", u"倫敦金", u"Gold")});
  }

  void TearDown() override {
    panel.reset();
    panes.DestroyWindow();
    owner.DestroyWindow();
    PumpMessages();
    // The language library outlives the test: the next one finds the id tables in it again.
    if (programTexts) {
      WriteIdTables();
      ReadTextTables();
    }
    SetTradeShellServices(nullptr);
    SetWebPageWindows(nullptr);
    SetMessageBoxHook(nullptr);
    SetFloatFrameExtent(nullptr);
    if (GetCurrentLanguage() != 0) CLangPublic::GetInstance()->SetLanguage(0);
    SetClientType(2);
    SetGuestMode(0);
    CTextRes::DestroyInstance();
    CInterfaceSymbol::GetInstance()->Clear();
    CTradeData::TeardownInstance();
    TradeMessageLog::GetInstance()->ClearLists();
    CData::DeleteInstance();
    CState::DeleteInstance();
    CUserUsageHabit::Release();
    CColorManager::GetInstance()->m_nSkin = 0;
    CConfig::DeleteInstance();
    delete CClientConfig::GetInstance();
    vclock::UseRealClock();
    if (hadTz) ::setenv("TZ", oldTz.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
    g_nLogLevel = 0;
  }

  // The panel made as the controller makes it (hidden), then shown.
  CDlgIndent& Open() {
    panel = std::make_unique<CDlgIndent>();
    EXPECT_TRUE(panel->CreateTradeWindow(CDlgIndent::kTemplateId, owner.m_hWnd));
    panel->ShowWindow(SW_SHOW);
    return *panel;
  }
  // The panel as a wide frame docks it: room for the lists and the summary beside them.
  CDlgIndent& OpenWide() {
    CDlgIndent& p = Open();
    CRect r;
    p.GetWindowRect(&r);
    p.SetWindowPos(nullptr, 0, 0, 1900, r.Height(), SWP_NOMOVE | SWP_NOZORDER);
    return p;
  }
  // Both skins of the palette and of the user's theme (1 light).
  static void SetTheme(int light) {
    CColorManager::GetInstance()->m_nSkin = light;
    CUserUsageHabit::GetInstance()->m_nTheme = light;
  }
  void WriteIdTables() {
    const std::pair<const char*, const char*> tables[] = {{"langGB", "T"}, {"langBig5", "F"}, {"langEn", "E"}};
    for (const auto& [lang, prefix] : tables) {
      home.Write(std::string("lang/") + lang + "/lexora.txt", PanelFixtureTexts(prefix));
      home.Write(std::string("lang/") + lang + "/strings.txt", PanelFixtureTexts(std::string("S") + prefix, "strings.txt"));
    }
  }
  // The program's own text tables instead of the id tables, for a test of the words a trader
  // reads; the interface language is simplified Chinese again afterwards.
  void UseProgramTexts() {
    for (const char* lang : {"langGB", "langBig5", "langEn"})
      for (const char* table : {"lexora.txt", "strings.txt"}) {
        std::ifstream in(std::string(VRM2_SOURCE_DIR "/resources/lang/") + lang + "/" + table);
        std::stringstream text;
        text << in.rdbuf();
        home.Write(std::string("lang/") + lang + "/" + table, text.str());
      }
    ReadTextTables();
    programTexts = true;
  }
  // The text tables of the folder read again (the language library is read on a switch: away and
  // back), in simplified Chinese.
  static void ReadTextTables() {
    CTextRes::DestroyInstance();
    CLangPublic::GetInstance()->SetLanguage(2);
    CLangPublic::GetInstance()->SetLanguage(0);
    PumpMessages();
  }
  std::string Log() const { return home.Read("log/panel.txt"); }
  std::string UserSetting() const { return home.Read("UserData/80001/setting.ini"); }

  std::string clientIni = "[TEXT]\n";
  TempHome home;
  Journal journal;
  FakeTradeShell shell{&journal};
  FakeWebPages web{&journal};
  FixedTextMetrics metrics{10, 16};
  ScopedTextMetrics metricsInstalled{&metrics};
  CWnd owner;
  RecordingPaneManager panes;
  VRM2_DATA_SYMBOL gold;
  std::vector<std::string> boxes;
  std::unique_ptr<CDlgIndent> panel;
  bool programTexts = false;
  std::string oldTz;
  bool hadTz = false;
};

// The panel with its quote-subscription and collapse hooks counted.
class CountingIndent : public CDlgIndent {
 public:
  void SubscribePanelQuotes(int flag) override { subscriptions.push_back(flag); }
  void CollapseWhenNoPositions() override { ++collapses; }
  std::vector<int> subscriptions;
  int collapses = 0;
};

// IndentTradingTest: the panel fixture with XAUUSD quoted (buy 1851.00, sale 1850.50) and, on
// request, a controller whose order, close and stop-loss dialogs record their calls, the session
// connected and the symbol in its trading time.
class IndentTradingTest : public IndentPanelTest {
 protected:
  void SetUp() override {
    IndentPanelTest::SetUp();
    product = Store().FindProduct("XAUUSD");
    ASSERT_NE(product, nullptr);
    product->buyPrice = 1851.00;
    product->sellPrice = 1850.50;
  }
  void TearDown() override {
    g_pPellantDlg = nullptr;
    controller.reset();
    SetTradeServerTime(0);
    IndentPanelTest::TearDown();
  }

  CountingIndent& OpenCounting() {
    auto* p = new CountingIndent;
    panel.reset(p);
    EXPECT_TRUE(p->CreateTradeWindow(CDlgIndent::kTemplateId, owner.m_hWnd));
    p->ShowWindow(SW_SHOW);
    return *p;
  }

  void MakeController() {
    controller = std::make_unique<CPellantDlg>();
    g_pPellantDlg = controller.get();
    closeDialog = new FakeCloseDialog(&journal, "close");
    stopDialog = new FakeStopLossDialog(&journal, "stoploss");
    orderDialog = new FakeOrderDialogOdd(&journal, "order");
    controller->m_pDlgPingCang.reset(closeDialog);
    controller->m_pDlgStopLose.reset(stopDialog);
    controller->m_pDlgOdd.reset(orderDialog);
    ASSERT_TRUE(stopDialog->CreateTradeWindow(466, owner.m_hWnd));
    ASSERT_TRUE(closeDialog->CreateTradeWindow(1667, owner.m_hWnd));
    ASSERT_TRUE(orderDialog->CreateTradeWindow(1657, owner.m_hWnd));
    TradeAllWeek(gold.id);
    SetTradeServerTime(kServerTime);
    CState::GetInstance()->ChangeNetState(NetStateRecord{3, 1, 0});
  }

  // The symbol's flags; `expired`: a symbol of limited validity past its end, so neither
  // tradable nor closable.
  void SetSymbolFlags(BYTE enable, BYTE tradable, bool expired) {
    VRM2_DATA_SYMBOL* s = product->symbol;
    s->Enable = enable;
    s->Tradable = tradable;
    s->type = expired ? 2 : 0;
    s->starttime = s->endtime = expired ? 1 : 0;
  }

  void SetCloseMode(int mode) {
    TradeSettings settings = Store().GetTradeSettings();
    settings.CloseMode = mode;
    Store().SetTradeSettings(settings);
  }

  ProductEntry* product = nullptr;
  std::unique_ptr<CPellantDlg> controller;
  FakeCloseDialog* closeDialog = nullptr;
  FakeStopLossDialog* stopDialog = nullptr;
  FakeOrderDialogOdd* orderDialog = nullptr;
};
