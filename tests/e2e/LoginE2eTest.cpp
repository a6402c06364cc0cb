// The login road end to end: start-up, the login window, the trade login, the market speed test,
// the market-data binding, the dictionary and the main frame with a live session; a refused
// password; a lost market server; the guest link.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include <QImage>

#include "E2eHarness.h"
#include "controls/ColorManager.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/view/BusinessWnd.h"
#include "core/Config.h"
#include "core/LangPublic.h"
#include "demoserver/BrokerJournal.h"
#include "fakes/RecordingSessionHandler.h"
#include "marketdata/Data.h"
#include "marketdata/State.h"
#include "platform/netmoor/AckCmds.h"
#include "platform/netmoor/ZkConSession.h"
#include "platform/win/PrivateProfile.h"
#include "platform/wire/SessionCodec.h"
#include "platform/wire/SessionCommands.h"
#include "shell/view/MainView.h"
#include "trading/PellantDlg.h"
#include "trading/TradeData.h"

namespace e2e {
namespace {

constexpr int kGold = 0x313031;  // XAUUSD

// Lines of `lines` that contain each of `wanted` in order (each may be a part of a line).
bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted, std::string* missing) {
  auto at = lines.begin();
  for (const std::string& w : wanted) {
    at = std::find_if(at, lines.end(), [&](const std::string& l) { return l.find(w) != std::string::npos; });
    if (at == lines.end()) {
      *missing = w;
      return false;
    }
    ++at;
  }
  return true;
}

// A window of the quote store's list that counts the kind-1 notices of one code.
class QuoteWatcher : public CWnd {
 public:
  explicit QuoteWatcher(int code) : code_(code) {
    CreateEx(0, nullptr, u"", WS_POPUP, RECT{0, 0, 4, 4}, nullptr, 0);
    CData::GetInstance()->GetMarketData()->AddWnd(m_hWnd);
  }
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_USER + 1 && wParam == 1 && int(lParam) == code_) ++notices;
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
  int notices = 0;

 private:
  int code_;
};

StoredQuote GoldQuote() {
  StoredQuote q{};
  if (!CData::GetInstance()->GetMarketData()->CopyStoredQuote(kGold, &q)) q.time = 0;
  return q;
}

}  // namespace

class LoginE2e : public E2eTest {};

TEST_F(LoginE2e, AnAccountLogsInAndTheSessionIsLive) {
  const _st_Data2_Pos opened = OpenGoldPosition(Broker());
  ASSERT_NE(opened.PositionId, 0u);

  StartTerminal();
  TerminalRun& t = Terminal();
  EXPECT_FALSE(t.RenderPng(t.Login(), "e2e-login-window.png").empty());

  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  CMainFrame* frame = t.Frame();
  EXPECT_EQ(t.App().m_bMainWindowShown, 1);  // ShowMainWindow returned 1
  EXPECT_EQ(t.Login()->m_nBusy, 0);
  const int net = CState::GetInstance()->GetNetState();
  EXPECT_TRUE(net == 1 || net == 3) << net;
  EXPECT_TRUE(IsDictionaryLoaded());
  EXPECT_TRUE(std::filesystem::is_directory(t.Home() + "/UserData/80001"));
  EXPECT_GE(CConfig::GetInstance()->GetStoredMarker(), 9);
  const CString userIni = CString::FromUtf8(t.Home() + "/UserData/User.ini");
  WCHAR first[64] = {};
  GetPrivateProfileStringW(u"account", u"name1", u"", first, 64, userIni);
  EXPECT_EQ(CString(first), CString(u"80001"));

  // The session is live: the account, the position and the quotes as the broker has them.
  CTradeData* store = CTradeData::GetInstance();
  ASSERT_TRUE(t.RunUntil([&] {
    std::map<DWORD, _st_Data2_Pos> positions;
    store->CopyPositions(&positions);
    return store->GetCurrentAccount().AccID == 80001 && !positions.empty() && g_pPellantDlg &&
           g_pPellantDlg->m_bPositionsReceived && GoldQuote().time != 0;
  })) << "the account, the positions or the quotes did not arrive";
  const VRM2_ACCOUNT_INFO account = store->GetCurrentAccount();
  EXPECT_DOUBLE_EQ(account.Balance, 100000.00);
  EXPECT_EQ(store->GetGroupInfo().Currency, CString(u"USD"));
  std::map<DWORD, _st_Data2_Pos> positions;
  store->CopyPositions(&positions);
  ASSERT_EQ(positions.size(), 1u);
  const _st_Data2_Pos& held = positions.begin()->second;
  EXPECT_EQ(held.PositionId, opened.PositionId);
  EXPECT_EQ(held.symbol, CString(u"XAUUSD"));
  EXPECT_EQ(held.direction, 1);
  EXPECT_DOUBLE_EQ(held.volume, 0.10);
  EXPECT_DOUBLE_EQ(held.openPrice, opened.openPrice);
  StoredQuote quote = GoldQuote();
  EXPECT_GT(quote.last, 0.0f);
  EXPECT_GT(quote.buyPrice, quote.sellPrice);

  // Two live pushes, each after the broker's clock moved 10 s.
  QuoteWatcher watcher(kGold);
  for (int push = 1; push <= 2; ++push) {
    SCOPED_TRACE(push);
    const DWORD before = GoldQuote().time;
    const int noticesBefore = watcher.notices;
    Broker().Advance(10);
    EXPECT_TRUE(t.RunUntil([&] {
      Broker().TickAgain();
      return GoldQuote().time > before && watcher.notices > noticesBefore;
    }));
  }

  std::string missing;
  const std::vector<std::string> lines = t.LogTexts();
  EXPECT_TRUE(InOrder(lines,
                      {"Login btn Click begin!", "[realdemo] login::_startlogin breal=0, account=80001",
                       "[login]: OnTypeStates StartLinkSrv", "Start test market server....",
                       "CDataInterface::Initialize start.", "CDataInterface::Initialize end.",
                       "Success connect market server, start get init information..."},
                      &missing))
      << "missing or out of order: " << missing;
  for (const std::string& line : lines) EXPECT_EQ(line.find("ERR:"), std::string::npos) << line;

  // The start-up report reached the broker once; the version answer offered nothing.
  EXPECT_TRUE(t.RunUntil([&] { return Broker().Server().Versions().StartReports().size() == 1; }, 10s));
  EXPECT_TRUE(CConfig::GetInstance()->GetAppVerCode().IsEmpty());
  EXPECT_TRUE(t.Starts().empty());
  // No box and no dialog but the new user's first-run appearance choice.
  const std::string firstRun = "e2e: modal dialog answered: " + CString(u"預設設置").ToUtf8();
  for (const std::string& line : lines)
    if (line != firstRun) { EXPECT_EQ(line.find("e2e: m"), std::string::npos) << line; }

  // The picture of the logged-in frame at its maximised size.
  const std::string png = t.RenderPng(frame, "e2e-main-frame.png");
  EXPECT_FALSE(png.empty());
  CRect rc;
  frame->GetWindowRect(&rc);
  EXPECT_GE(rc.Width(), 1280);
  EXPECT_GE(rc.Height(), 700);
  // The default page: the quote board 400 wide on the left, the tick view 300 wide on the right,
  // the charts between them under the tool strip, 3 pixels inside the page area; the view's
  // background between them is palette entry 0.
  CMainView* view = frame->GetMainView();
  ASSERT_NE(view, nullptr);
  CRect client;
  view->GetClientRect(&client);
  const auto place = [&](int kind) {
    std::vector<IBusinessWnd*> found;
    view->CollectBusinessWnds(view->m_pRoot, kind, found);
    CRect r;
    if (found.empty()) return r;
    found.front()->GetWindowRect(&r);
    view->ScreenToClient(&r);
    return r;
  };
  // The docked order panel takes the view's bottom: the page ends 3 pixels above it.
  const int pageBottom = client.bottom - 3 - view->m_nBottomHeight;
  EXPECT_EQ(place(kBusinessKindQuoteBoard), CRect(3, 3, 403, pageBottom));
  EXPECT_EQ(place(kBusinessKindTickView), CRect(client.right - 303, 3, client.right - 3, pageBottom));
  const CRect strip = place(kBusinessKindToolStrip);
  EXPECT_EQ(strip.left, 405);
  EXPECT_EQ(strip.right, client.right - 303);
  const QImage shot = RenderWindow(view->m_hWnd);
  const COLORREF bg = CColorManager::GetInstance()->GetColor(0);
  EXPECT_EQ(shot.pixel(1, client.Height() / 2) & 0xFFFFFF,
            QRgb((GetRValue(bg) << 16) | (GetGValue(bg) << 8) | GetBValue(bg)));
}

TEST_F(LoginE2e, AWrongPasswordKeepsTheLoginWindow) {
  StartTerminal();
  TerminalRun& t = Terminal();
  t.TypeAndClickLogin(u"80001", u"bad");
  // The login window leaves its busy state once the broker refused the login. The refusal can
  // arrive within one turn of the loop, so the busy state itself may never be seen: wait for the
  // broker to have the request and the window to be idle again.
  const auto loginsSent = [&] {
    return Broker().Server().WithBroker([](demo::Broker& b) {
      return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_USER_LOGIN).size();
    });
  };
  ASSERT_TRUE(t.RunUntil([&] { return loginsSent() == 1 && t.Login()->m_nBusy == 0; }, 10s));
  t.RunFor(300ms);
  EXPECT_TRUE(t.Login()->IsWindowVisible());
  EXPECT_FALSE(t.Frame()->IsWindowVisible());
  EXPECT_EQ(t.App().m_bMainWindowShown, 0);
  const std::vector<demo::JournalEntry> logins = Broker().Server().WithBroker([](demo::Broker& b) {
    return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_USER_LOGIN);
  });
  ASSERT_EQ(logins.size(), 1u);
  VRM2_USERLOGIN sent;
  ASSERT_TRUE(wire::Decode(logins[0].payload, &sent));
  EXPECT_EQ(sent.loginName, CString(u"80001"));
  EXPECT_EQ(sent.password, CString(u"bad"));  // refused with 36: the account's password is demo123
}

TEST_F(LoginE2e, ALostMarketServerBringsTheLoginWindowBack) {
  StartTerminal();
  TerminalRun& t = Terminal();
  ASSERT_TRUE(LogIn(u"80001", u"demo123"));

  Broker().Server().StopMarket();
  ASSERT_TRUE(t.RunUntil([&] { return !t.Frame()->IsWindowVisible() && t.Login()->IsWindowVisible(); }))
      << "the login window did not come back";
  EXPECT_EQ(t.Login()->m_strTip, CString(u"網路連線已中斷，請重新登入。"));
  EXPECT_EQ(t.Login()->m_nBusy, 0);

  // With the market server back, a new login opens the frame again (through the rebinding worker).
  ASSERT_TRUE(Broker().Server().RestartMarket());
  EXPECT_TRUE(LogIn(u"80001", u"demo123")) << "the second login did not reach the main frame";
  const int net = CState::GetInstance()->GetNetState();
  EXPECT_TRUE(net == 1 || net == 3) << net;
  const std::vector<std::string> lines = t.LogTexts();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "CDataInterface::Initialize start."), 2);
  EXPECT_FALSE(CDlgLogin::s_bFirstBinding);  // the second binding went to the rebinding worker
}

TEST_F(LoginE2e, ANewerVersionIsOfferedAndTakenAtStart) {
  struct Case {
    bool force;
  } cases[] = {{false}, {true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.force);
    Broker().Server().Versions().SetOffer("9.0.0", c.force);
    StartTerminal();
    TerminalRun& t = Terminal();
    // The program folder's updater is the layout's link to the built one (never run here, and
    // never written: a write would go through the link into the build).
    ASSERT_TRUE(std::filesystem::exists(t.Home() + "/update"));
    // The version answer comes while the login window waits; the box is answered OK, the updater
    // starts with its command line and the terminal ends.
    ASSERT_TRUE(t.RunUntil([&] { return !t.Starts().empty(); }, 20s)) << "no update was offered";
    EXPECT_EQ(CConfig::GetInstance()->GetAppVerCode(), CString(u"9.0.0"));
    const std::vector<std::string>& start = t.Starts().front();
    ASSERT_EQ(start.size(), 7u);
    EXPECT_EQ(start[1], "-first");
    EXPECT_EQ(start[3], "-version:9.0.0");
    EXPECT_EQ(start[4], "-url:http://127.0.0.1:" + std::to_string(Broker().Ports().http) + "/update/vrm2-9.0.0.zip");
    EXPECT_EQ(start[6], "-comment:updateInfo.html");
    EXPECT_EQ(t.Exits(), std::vector<int>{0});
    EXPECT_TRUE(std::filesystem::exists(t.Home() + "/updateInfo.html"));
    const std::vector<std::string> lines = t.LogTexts();
    // The offer's box (caption 61680) was answered OK.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "e2e: modal dialog answered: " + CString(u"發現新版本").ToUtf8()), 1);
    ResetTerminal();
  }
}

TEST_F(LoginE2e, TheGuestLinkLogsInTheGuestAccount) {
  StartTerminal();
  TerminalRun& t = Terminal();
  t.ClickGuestLink();
  ASSERT_TRUE(ReachFrame()) << "the guest login did not reach the main frame";
  EXPECT_EQ(GuestMode(), 1);
  EXPECT_EQ(CTradeData::GetInstance()->GetCurrentAccount().AccID, 384729061u);
}

}  // namespace e2e
