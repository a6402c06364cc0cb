// ControllerTest: the fixture of the trading controller's tests: a temporary program folder with
// text tables whose text for id n is "T<n>" (so tests assert ids, not wording), the test clock,
// a log file to read, and recording fakes registered for every seam of the trading side.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LangPublic.h"
#include "core/Log.h"
#include "fakes/RecordingTradeSeams.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/Clock.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/WinThread.h"
#include "support/GuiApp.h"
#include "support/TempHome.h"
#include "trading/LoginDlg.h"
#include "trading/PellantDlg.h"
#include "trading/TradeStart.h"

// The ids whose fixture texts exist ("T<id>"; 23221 and 46174 take a number).
inline std::string FixtureTexts() {
  const int ids[] = {7111,  8839,  12000, 12003, 12006, 12009, 12012, 12015, 12018, 12021, 12024, 12027, 12066,
                     32024, 40360, 40363, 10003, 10004, 10013, 10015, 10016, 26003, 26004, 26108, 26109, 26186,
                     26187, 26315, 26318, 30915, 30918, 30921, 32030, 10027, 26006, 26007, 26039, 26040, 26075, 7009, 7012, 7021, 23230, 23239, 23248, 60751, 63390, 23410, 23413, 26012, 62576, 60027, 31015, 31018, 33300, 60754, 46150, 64701, 65734};
  std::string out = "23221\tT23221 %d\n46174\tT46174 %d\n";
  for (int id : ids) out += std::to_string(id) + "\tT" + std::to_string(id) + "\n";
  return out;
}

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    vclock::SetTestClock(1709600822045LL, 100000);
    for (const char* lang : {"langGB", "langBig5", "langEn"}) {
      home.Write(std::string("lang/") + lang + "/lexora.txt", FixtureTexts());
      home.Write(std::string("lang/") + lang + "/strings.txt", "1\tx\n");
    }
    home.MakeDir("log");
    home.MakeDir("config");
    CTextRes::DestroyInstance();
    CLangPublic::GetInstance()->SetLanguage(0);
    SetLogFileName(u"ctl.txt");
    g_nLogLevel = 3;
    SetTradePanelWindows(&panels);
    SetOrderEntryWindows(&orders);
    SetWebPageWindows(&web);
    SetTradeShellServices(&shell);
    SetTradeLoginServices(&login);
    SetTradeSkinServices(&skin);
    SetPingbenchFactory([this] {
      auto* b = new FakeTradeBench(&journal);
      bench = b;
      return b;
    });
  }

  void TearDown() override {
    if (g_pPellantDlg && IsWindow(g_pPellantDlg->m_hWnd)) ShutdownTrade();
    delete g_pPellantDlg;
    g_pPellantDlg = nullptr;
    delete g_pLoginDlg;
    g_pLoginDlg = nullptr;
    g_pMiniMode.reset();
    g_nMiniMode = 0;
    PumpMessages();
    SetTradePanelWindows(nullptr);
    SetOrderEntryWindows(nullptr);
    SetWebPageWindows(nullptr);
    SetTradeShellServices(nullptr);
    SetTradeLoginServices(nullptr);
    SetTradeSkinServices(nullptr);
    SetPingbenchFactory({});
    CTextRes::DestroyInstance();
    g_nLogLevel = 0;
  }

  // Starts the trading side as the login window does, with an owner window of the test.
  HWND Start(BOOL connect, int language = 0, const std::string& account = "80001",
             const std::string& password = "pw", const CString& environment = u"Demo") {
    if (!owner.m_hWnd) owner.CreateEx(0, nullptr, u"owner", WS_POPUP, 0, 0, 100, 100, nullptr, 0);
    CLangPublic::GetInstance()->SetLanguage(language);
    return StartTradingDialogs(owner.m_hWnd, account, password, language, connect, environment);
  }

  // Removes and counts the queued messages `msg` for `wnd`.
  static int TakeQueued(HWND wnd, UINT msg) {
    int n = 0;
    MSG m;
    while (PeekMessageW(&m, wnd, msg, msg, PM_REMOVE)) ++n;
    return n;
  }

  std::string Log() const { return home.Read("log/ctl.txt"); }

  TempHome home;
  Journal journal;
  FakeTradePanels panels{&journal};
  FakeOrderEntry orders{&journal};
  FakeWebPages web{&journal};
  FakeTradeShell shell{&journal};
  FakeTradeLogin login{&journal};
  FakeTradeSkin skin{&journal};
  CWnd owner;
  FakeTradeBench* bench = nullptr;  // the controller's speed-test object (owned by it)
};
