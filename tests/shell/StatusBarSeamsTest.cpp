// The trading side's and the login's calls reach the frame's status bar: the notice line, the
// product's name, a repaint, the stale texts of a login and the user's time zone.
#include <functional>
#include <string>

#include "FrameTestKit.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "core/UserUsageHabit.h"
#include "login/window/LoginSeams.h"
#include "marketdata/TimeHelpers.h"
#include "platform/lexora/TextRes.h"
#include "shell/bars/ZKStatusBar.h"
#include "trading/ProductsKit.h"
#include "trading/ShellSeam.h"
#include "trading/TradeMessageLog.h"

namespace {

// The text begins with the simplified name of the symbol, which is the part RefreshNoticeName is
// expected to replace: 黄金 becomes Gold and the rest of the line stays.
TradeMessage StatusBarSeamsGoldMessage() {
  TradeMessage m;
  m.time = 1709600822;
  m.text = u"黄金 买入 0.10 手";
  m.textTrad = u"黃金 買入 0.10 手";
  m.symbol = "XAUUSD";
  return m;
}

}  // namespace

// The rows run in order on one status bar and build on each other: the second renames the notice
// the first one left, and the fourth clears it.
TEST_F(FrameTest, TheTradingAndLoginCallsReachTheStatusBarAndTheAccountLabel) {
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  CZKStatusBar* bar = GetZKStatusBar();
  ASSERT_EQ(bar, frame->GetStatusBar());
  CConfig::GetInstance()->SetLoginAccount(u"80001", u"", 0);
  // The symbol and the dictionary entry share code 101, which ties XAUUSD to its names in the
  // three languages.
  Load(Symbol(1, u"XAUUSD", u"101"));
  FileDict({Code("101", u"XAUUSD", u"黄金", u"黃金", u"Gold")});
  CConfig::GetInstance()->SetSymbolNameMode(0);
  // Kept for the end of the test, since the text library is shared with other tests.
  const int language = CTextRes::GetInstance()->GetLangType();
  CTextRes::GetInstance()->SetLangType(0);  // the simplified texts of the message
  TradeShellServices& shell = GetTradeShellServices();
  const TradeMessage message = StatusBarSeamsGoldMessage();

  // Each row prepares a state in which its check would fail, or takes over the one left by the row
  // before. For the repaint, pending paints are pumped and the bar is validated, so a new update
  // region can come from the call alone. In the time zone box the index is the hour plus 12: 8
  // selects 20 and -5 selects 7.
  const struct {
    const char* call;
    std::function<void()> before;  // the state the call finds
    std::function<void()> act;
    std::function<bool()> shows;
  } rows[] = {
      {"AddStatusBarLog", [] {}, [&] { shell.AddStatusBarLog(message); },
       [&] { return bar->GetNoticeText() == CString(u"黄金 买入 0.10 手") && !bar->GetNoticeTime().IsEmpty(); }},
      {"RefreshNoticeName", [] { CConfig::GetInstance()->SetSymbolNameMode(2); }, [&] { shell.RefreshNoticeName(); },
       [&] { return bar->GetNoticeText() == CString(u"Gold 买入 0.10 手"); }},
      {"RepaintStatusBar", [&] { PumpMessages(), bar->ValidateRect(nullptr); }, [&] { shell.RepaintStatusBar(); },
       [&] { return ::GetUpdateRect(bar->m_hWnd, nullptr, FALSE) != FALSE; }},
      {"ClearStatusBarLoginTexts", [] {}, [&] { shell.ClearStatusBarLoginTexts(); },
       [&] { return bar->GetNoticeText().IsEmpty() && bar->GetNoticeTime().IsEmpty(); }},
      {"SyncStatusBarTimeZone", [] { SetUserTimeZone(8); }, [&] { shell.SyncStatusBarTimeZone(); },
       [&] { return bar->GetTimeZoneCombo().GetCurSel() == 20 && GetTimeZoneHours() == 8; }},
      {"RefreshTimeZoneBox", [] { SetUserTimeZone(-5); }, [&] { GetLoginFrame().RefreshTimeZoneBox(); },
       [&] { return bar->GetTimeZoneCombo().GetCurSel() == 7 && GetTimeZoneHours() == -5; }},
      // The title bar's account label follows the new login's environment.
      {"UpdateAccountLabel", [] { CConfig::GetInstance()->SetDemo(1); }, [&] { shell.UpdateAccountLabel(); },
       [&] { return frame->GetTitleBar()->GetTopLogo().GetAccountText() == CString(u"模擬賬戶"); }},
  };
  for (const auto& r : rows) {
    r.before();
    r.act();
    EXPECT_TRUE(r.shows()) << r.call;
  }
  // Puts back the settings held in singletons, which would otherwise carry over into the next
  // test.
  SetTimeZone(0);
  CConfig::GetInstance()->SetDemo(0);
  CTextRes::GetInstance()->SetLangType(language);
  CConfig::GetInstance()->SetSymbolNameMode(0);
  CInterfaceSymbol::GetInstance()->Clear();
}
