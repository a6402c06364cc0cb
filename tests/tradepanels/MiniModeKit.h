// MiniModeTest: the fixture of the mini window's tests: the panel fixture with the user "Lee" of
// account 80001 logged in and connected, a main window that records its close requests, and the
// mini window made as StartTradingDialogs makes it.
#pragma once

#include "IndentPanelKit.h"
#include "platform/win/qt/Sound.h"
#include "tradepanels/DlgAccount.h"
#include "tradepanels/DlgMiniMode.h"
#include "tradepanels/TradePanels.h"
#include "trading/TradeStart.h"

// The application's main window: records the close requests it is sent.
class MiniMainWindow : public CWnd {
 public:
  int closes = 0;
  BOOL OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override {
    if (msg == WM_CLOSE) {
      ++closes;
      if (result) *result = 0;
      return TRUE;
    }
    return CWnd::OnWndMsg(msg, wParam, lParam, result);
  }
};

class MiniModeTest : public IndentPanelTest {
 protected:
  void SetUp() override {
    IndentPanelTest::SetUp();
    SetSoundService([this](const SoundRequest& r) {
      sounds.push_back(r.path.ToUtf8());
      return TRUE;
    });
    CDlgMiniMode::s_marginWarned = 0;
    CDlgMiniMode::s_bFirstShow = TRUE;
    LoginUserInfo user;
    user.loginName = u"Lee";
    user.accountNumber = 80001;
    Store().SetUserInfo(user);
    VRM2_GROUP_INFO group;
    group.Currency = u"USD";
    Store().SetGroupInfo(group);
    CState::GetInstance()->SetTradeServerState(2);
    CState::GetInstance()->ChangeNetState(NetStateRecord{3, 1, 0});
    main.CreateEx(0, nullptr, u"main", WS_POPUP, 0, 0, 800, 600, nullptr, 0);
    main.ShowWindow(SW_SHOW);
    shell.mainWindow = main.m_hWnd;
  }
  void TearDown() override {
    CDlgMiniMode::SetProductChooser({});
    SetSoundService({});
    g_pMiniMode.reset();
    main.DestroyWindow();
    IndentPanelTest::TearDown();
  }
  // The window made as StartTradingDialogs makes it: hidden, kept in g_pMiniMode.
  CDlgMiniMode& Make() {
    TradePanels panels;
    g_pMiniMode = panels.MakeMiniWindow();
    auto* mini = dynamic_cast<CDlgMiniMode*>(g_pMiniMode.get());
    EXPECT_NE(mini, nullptr);
    EXPECT_TRUE(mini->CreateTradeWindow(CDlgMiniMode::kTemplateId, owner.m_hWnd));
    mini->ShowWindow(SW_HIDE);
    return *mini;
  }
  void Figures(double balance, double floating, double margin, double stopOut) {
    VRM2_ACCOUNT_INFO a = Store().GetCurrentAccount();
    a.Balance = balance;
    a.StopOut = stopOut;
    Store().SetCurrentAccount(a);
    Store().SetAccountReceived(true);
    Store().AddAccountFigures(floating - Store().GetPositionTotal(), margin - Store().GetTotalMargin());
  }
  static std::vector<CString> Values(const CDlgMiniMode& m) {
    return {std::begin(m.m_strValues), std::end(m.m_strValues)};
  }
  static CRect WindowRect(HWND h) {
    CRect rc;
    ::GetWindowRect(h, &rc);
    return rc;
  }

  MiniMainWindow main;
  std::vector<std::string> sounds;
};
