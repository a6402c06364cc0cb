// The order and position panel's account line: the eight figures and their colours, the offline
// dashes, the margin warning's latch, the AccountHide switch and the deposit button.
#include <functional>

#include "IndentPanelKit.h"
#include "core/DataChangeKind.h"
#include "core/UserUsageHabit.h"
#include "platform/win/qt/Sound.h"
#include "tradepanels/DlgAccount.h"
#include "tradepanels/IndentHelpers.h"

// Drives the panel's account line and, through a derived fixture, the account summary dialog, with
// figures that each test puts into the store itself. The base fixture logs in a user with a name,
// a login number and a currency, goes online and records the path of each requested sound. A test
// sets balance, floating profit, margin and stop-out, triggers a refresh by a call or a message,
// then compares texts, colours, repaints and sounds. The warning latches are static and the hooks
// capture the fixture, so setup resets the latches and teardown drops the hooks before the base
// class is torn down.
class IndentAccountTest : public IndentPanelTest {
 protected:
  void SetUp() override {
    IndentPanelTest::SetUp();
    // Keeps the requested path as UTF-8, so tests can count warnings and check which file was
    // asked for. The lambda holds `this`, which is why TearDown has to replace it.
    SetSoundService([this](const SoundRequest& r) {
      sounds.push_back(r.path.ToUtf8());
      return TRUE;
    });
    // The latch is static and outlives the panel: a test that ended in the warned state would
    // otherwise silence the first warning of the next one.
    CDlgIndent::s_marginWarned = 0;
    // A margin warning leaves 4 here, so -1 still standing later proves that none has run.
    CCurrentUser::GetInstance()->orderValue = -1;
    LoginUserInfo user;
    user.loginName = u"Lee";
    user.accountNumber = 80001;
    Store().SetUserInfo(user);
    VRM2_GROUP_INFO group;
    group.Currency = u"USD";
    Store().SetGroupInfo(group);
    Online(true);
  }
  void TearDown() override {
    SetSoundService({});
    CDlgIndent::SetRealAccountRegistration({});
    IndentPanelTest::TearDown();
  }
  // The network record is the same both ways; only the trade server state differs, 2 online and 1
  // offline. The dashes expected offline therefore come from the trade server state alone.
  static void Online(bool on) {
    CState::GetInstance()->SetTradeServerState(on ? 2 : 1);
    CState::GetInstance()->ChangeNetState(NetStateRecord{3, 1, 0});
  }
  // The account's figures as the session gave them; the store's floating profit moved to `floating`.
  void Figures(double balance, double floating, double margin, double stopOut) {
    // Starts from the stored record, so fields not named here, such as MarginCall, keep their
    // values.
    VRM2_ACCOUNT_INFO a = Store().GetCurrentAccount();
    a.Balance = balance;
    a.StopOut = stopOut;
    Store().SetCurrentAccount(a);
    Store().SetAccountReceived(true);
    // The store takes changes, not totals, so the present totals are subtracted first. To go from
    // a floating profit of -12.5 to -20, this adds -7.5.
    Store().AddAccountFigures(floating - Store().GetPositionTotal(), margin - Store().GetTotalMargin());
  }
  // The order is account, balance, equity, stop-out, margin, free margin, floating profit, margin
  // level. The summary dialog puts margin before stop-out, so expected lists cannot be copied from
  // one to the other.
  std::vector<CString> Values(CDlgIndent& p) { return {std::begin(p.m_strAccount), std::end(p.m_strAccount)}; }
  std::vector<std::string> sounds;
};

TEST_F(IndentAccountTest, TheFiguresAddUpAsShownAndDashWhenTheyAreMissing) {
  CDlgIndent& p = Open();
  struct Case {
    double balance, floating, margin, stopOut;
    std::vector<CString> values;
  };
  // First row: equity is 1000 - 12.5 = 987.50, free margin 987.50 - 100 = 887.50, and the level
  // 987.50 / 100 = 987.50%. Without margin there is no level to divide for, so it dashes; a margin
  // of 0.0000005 counts as none. A stop-out of 0.001 dashes too, while a zero margin still reads
  // 0.00.
  const Case cases[] = {
      {1000, -12.5, 100, 50, {u"Lee(USD)", u"1000.00", u"987.50", u"50.00", u"100.00", u"887.50", u"-12.50", u"987.50%"}},
      {1000, 0, 0, 50, {u"Lee(USD)", u"1000.00", u"1000.00", u"50.00", u"0.00", u"1000.00", u"0.00", u"---"}},
      {1000, 0, 0.0000005, 0.001, {u"Lee(USD)", u"1000.00", u"1000.00", u"---", u"0.00", u"1000.00", u"0.00", u"---"}},
  };
  for (const Case& c : cases) {
    Figures(c.balance, c.floating, c.margin, c.stopOut);
    p.RefreshAccountLine();
    EXPECT_EQ(Values(p), c.values) << c.margin;
  }
  // The last row left no profit or loss, so the loss is put back before the colours are read.
  // Equity is a positive 987.50 and still takes the loss colour: it does not follow its own sign.
  Figures(1000, -12.5, 100, 50);
  p.RefreshAccountLine();
  EXPECT_EQ(p.m_clrEquity, SignColour(-1));
  EXPECT_EQ(p.m_clrProfit, SignColour(-1));
  // Without a name the login number; offline every value but the account dashes.
  LoginUserInfo user = Store().GetUserInfo();
  user.loginName.Empty();
  Store().SetUserInfo(user);
  Online(false);
  p.RefreshAccountLine();
  EXPECT_EQ(Values(p), (std::vector<CString>{u"80001(USD)", u"---", u"---", u"---", u"---", u"---", u"---", u"---"}));
}

// A quote refreshes the line; the panel repaints only when what the line shows changed.
TEST_F(IndentAccountTest, AQuoteRepaintsTheLineOnlyWhenWhatItShowsChanged) {
  CDlgIndent& p = Open();
  Figures(1000, -12.5, 100, 50);
  p.RefreshAccountLine();
  // The steps build on each other, each compared with what the one before left on show. -20 and
  // -20.001 both read -20.00, so the second must not repaint. The mask step repaints although the
  // text stays 5.00, because m_strAccount keeps the real figure while the mask is on. Offline the
  // line is all dashes, so a moving profit changes nothing visible.
  const struct {
    const char* step;
    std::function<void()> change;
    bool repaint;
    const char16_t* floatingShown;
  } steps[] = {
      {"the same figures", [] {}, false, u"-12.50"},
      {"the floating profit moves", [&] { Figures(1000, -20, 100, 50); }, true, u"-20.00"},
      {"a move below the cent", [&] { Figures(1000, -20.001, 100, 50); }, false, u"-20.00"},
      {"the profit turns positive", [&] { Figures(1000, 5, 100, 50); }, true, u"5.00"},
      {"the mask switched elsewhere", [] { SetUserSettingInt(u"IndentInfo", u"AccountHide", 1); }, true, u"5.00"},
      {"offline", [] { Online(false); }, true, u"---"},
      {"offline, the figures move", [&] { Figures(1000, 7, 100, 50); }, false, u"---"},
  };
  for (const auto& s : steps) {
    // The change comes before ValidateRect, so a repaint that it asks for by itself is wiped and
    // only the refresh below can leave an update region.
    s.change();
    ::ValidateRect(p.m_hWnd, nullptr);
    // The return value and the window's update region must tell the same story.
    EXPECT_EQ(p.RefreshAccountLineOnQuote(), s.repaint) << s.step;
    RECT r{};
    EXPECT_EQ(::GetUpdateRect(p.m_hWnd, &r, FALSE) != FALSE, s.repaint) << s.step;
    EXPECT_EQ(p.m_strAccount[6], CString(s.floatingShown)) << s.step;
  }
  EXPECT_EQ(p.m_nAccountHide, 1);
}

TEST_F(IndentAccountTest, TheMarginWarningSoundsOnceEachTimeEquityReachesStopOut) {
  CDlgIndent& p = Open();
  // Before the session's account figures: an empty store must not read as a margin call.
  Store().SetAccountReceived(false);
  p.RefreshAccountLine();
  EXPECT_TRUE(sounds.empty());
  EXPECT_EQ(CCurrentUser::GetInstance()->orderValue, -1);

  struct Step {
    double floating;
    size_t soundsAfter;
  };
  // -900 leaves equity at 100, equal to the stop-out, and that already warns. -950 leaves 50, but
  // the latch is closed, so nothing sounds. -100 lifts equity to 900 and opens the latch, so the
  // second -900 sounds again.
  const Step steps[] = {{-900, 1}, {-950, 1}, {-100, 1}, {-900, 2}};  // 1000 + floating against 100
  for (const Step& s : steps) {
    Figures(1000, s.floating, 10, 100);
    p.RefreshAccountLine();
    EXPECT_EQ(sounds.size(), s.soundsAfter) << s.floating;
  }
  EXPECT_TRUE(sounds.back().ends_with("sound\\margin_warn.wav")) << sounds.back();
  EXPECT_EQ(CCurrentUser::GetInstance()->orderValue, 4);
  // Sounds off: the latch still closes.
  CCurrentUser::GetInstance()->orderFlag = 0;
  // Equity has to rise to 900 first to open the latch; the fall to 100 then closes it without a
  // third sound.
  Figures(1000, -100, 10, 100);
  p.RefreshAccountLine();
  Figures(1000, -900, 10, 100);
  p.RefreshAccountLine();
  EXPECT_EQ(sounds.size(), 2u);
  EXPECT_EQ(CDlgIndent::s_marginWarned, 1);
  // The user object is a singleton, so the flag is put back for the tests that follow.
  CCurrentUser::GetInstance()->orderFlag = 1;
}

TEST_F(IndentAccountTest, TheHideButtonFlipsTheStoredMaskAndTheDepositButtonFollowsTheServerSetting) {
  CDlgIndent& p = Open();
  Figures(1000, 0, 0, 0);
  p.SendMessage(CDlgIndent::kMsgAccountHide, 0, 0);
  EXPECT_EQ(p.m_nAccountHide, 1);
  EXPECT_NE(UserSetting().find("AccountHide=1"), std::string::npos) << UserSetting();
  EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nAccountHide, 1);
  p.SendMessage(CDlgIndent::kMsgAccountHide, 0, 0);
  EXPECT_EQ(p.m_nAccountHide, 0);
  EXPECT_NE(UserSetting().find("AccountHide=0"), std::string::npos);
  // Every refresh re-reads the stored value.
  SetUserSettingInt(u"IndentInfo", u"AccountHide", 1);
  p.RefreshAccountLine();
  EXPECT_EQ(p.m_nAccountHide, 1);

  int registrations = 0;
  // The callback counts into a local of this test, so it must not outlive the test; TearDown
  // clears it.
  CDlgIndent::SetRealAccountRegistration([&] { ++registrations; });
  const struct {
    const char* gofrontid;
    // The counts are running totals: "0" adds none, "1" adds one and "2" adds none, so of these
    // only "1" starts a registration.
    int registrations;
  } cases[] = {{"0", 0}, {"1", 1}, {"2", 1}};
  for (const auto& c : cases) {
    // Both environment files get the same setting, so the result does not depend on which one is
    // read. They are rewritten before each press, so the press must see the current value.
    for (const char* env : {"config/zksvrdemo.ini", "config/zksvrreal.ini"})
      home.Write(env, std::string("[INDENT]\ngofrontid=") + c.gofrontid + "\n");
    p.SendMessage(CDlgIndent::kMsgDeposit, 0, 0);
    EXPECT_EQ(registrations, c.registrations) << c.gofrontid;
  }
  // A guest has neither button.
  SetGuestMode(1);
  const int hide = p.m_nAccountHide;
  p.SendMessage(CDlgIndent::kMsgAccountHide, 0, 0);
  p.SendMessage(CDlgIndent::kMsgDeposit, 0, 0);
  EXPECT_EQ(p.m_nAccountHide, hide);
  EXPECT_EQ(registrations, 1);
}

// The account summary dialog beside the panel: the same store, its own latch.
class AccountSummaryTest : public IndentAccountTest {
 protected:
  void SetUp() override {
    IndentAccountTest::SetUp();
    CDlgAccount::s_marginWarned = 0;
    CDlgAccount::SetMiniWindowRefresh([this] { ++miniRefreshes; });
    // Created after the latch and the hook are in place, so nothing the dialog does while it is
    // made or shown escapes them.
    summary = std::make_unique<CDlgAccount>();
    ASSERT_TRUE(summary->CreateTradeWindow(CDlgAccount::kTemplateId, owner.m_hWnd));
    // Shown, as the user sees it: a hidden dialog leaves its cells until it is shown.
    summary->ShowWindow(SW_SHOWNOACTIVATE);
  }
  void TearDown() override {
    // The dialog goes first, while the hook and the base fixture's state still stand.
    summary.reset();
    CDlgAccount::SetMiniWindowRefresh({});
    IndentAccountTest::TearDown();
  }
  CString Title() const {
    CString text;
    summary->GetWindowText(text);
    return text;
  }
  CString Cell(int row, int column) const { return summary->m_grid.GetItemText(row, column); }
  // The value cells in reading order: account, currency, balance, equity, margin, stop-out, free
  // margin, floating profit, margin level.
  std::vector<CString> Values() const {
    return {Cell(0, 1), Cell(1, 1), Cell(1, 3), Cell(2, 1), Cell(2, 3), Cell(3, 1), Cell(3, 3), Cell(4, 1), Cell(4, 3)};
  }
  // Labels sit in columns 0 and 2, each left of its value, and are listed in the order of Values()
  // so the two lists pair by index. Cells (0,2) and (0,3) are in neither list.
  std::vector<CString> Labels() const {
    return {Cell(0, 0), Cell(1, 0), Cell(1, 2), Cell(2, 0), Cell(2, 2), Cell(3, 0), Cell(3, 2), Cell(4, 0), Cell(4, 2)};
  }
  std::unique_ptr<CDlgAccount> summary;
  int miniRefreshes = 0;
};

TEST_F(AccountSummaryTest, TheDialogHoldsAFiveByFourGridOfLabelsAndValues) {
  CRect window;
  summary->GetWindowRect(&window);
  EXPECT_EQ(window.Width(), 550);
  EXPECT_EQ(window.Height(), 250);
  CtrlDll::CGridCtrl2& grid = summary->m_grid;
  ASSERT_EQ(::GetDlgItem(summary->m_hWnd, CDlgAccount::kGridId), grid.m_hWnd);
  EXPECT_EQ(grid.GetRowCount(), 5);
  EXPECT_EQ(grid.GetColumnCount(), 4);
  EXPECT_FALSE(grid.IsWindowEnabled()) << "the user cannot select in it";
  // After creation three labels and the title are fixed texts. ChangeLanguage replaces these with
  // string table entries and also moves two labels to other entries (16024 to 62203, 16027 to
  // 16036), so the two expected lists differ on purpose.
  EXPECT_EQ(Labels(), (std::vector<CString>{T(16018), u"货币", T(16021), T(16024), T(16027), u"斩仓保证金", T(16030),
                                           T(16033), u"保证金水平"}));
  EXPECT_EQ(Values(), (std::vector<CString>{u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"0", u"0"}));
  EXPECT_EQ(Cell(0, 2), CString());
  EXPECT_EQ(Cell(0, 3), CString());
  EXPECT_EQ(Title(), CString(u"账户汇总"));
  for (int row = 0; row < 5; ++row)
    for (int column = 0; column < 4; ++column)
      EXPECT_TRUE(grid.GetItemFormat(row, column) & DT_RIGHT) << row << "," << column;
  summary->ChangeLanguage();
  EXPECT_EQ(Labels(), (std::vector<CString>{T(16018), T(61578), T(16021), T(62203), T(16036), T(46156), T(16030),
                                           T(16033), T(46159)}));
  EXPECT_EQ(Title(), T(16015));
  // The skin: the background entry 140, values in 141, labels in 142.
  summary->ApplySkin();
  EXPECT_EQ(grid.GetItemBkColour(2, 1), PaletteEntry(140));
  EXPECT_EQ(grid.GetItemFgColour(2, 1), PaletteEntry(141));
  EXPECT_EQ(grid.GetItemFgColour(2, 2), PaletteEntry(142));
}

TEST_F(AccountSummaryTest, TheFiguresTheirColoursAndTheDashesOffline) {
  const COLORREF alarm = PaletteEntry(145), gain = PaletteEntry(146), neutral = PaletteEntry(147);
  struct Case {
    double balance, floating, margin, stopOut;
    std::vector<CString> values;
    COLORREF profitColour;
  };
  // A profit of 0.00005 is too small to count as a gain: it reads 0.00 in the neutral colour. The
  // last row shows a real gain beside a margin and a stop-out that are both too small to count.
  const Case cases[] = {
      {1000, -12.5, 100, 50,
       {u"Lee", u"USD", u"1000.00", u"987.50", u"100.00", u"50.00", u"887.50", u"-12.50", u"987.50%"}, alarm},
      {1000, 0.00005, 0, 50, {u"Lee", u"USD", u"1000.00", u"1000.00", u"0.00", u"50.00", u"1000.00", u"0.00", u"---"}, neutral},
      {1000, 25, 0.0000005, 0.001,
       {u"Lee", u"USD", u"1000.00", u"1025.00", u"0.00", u"---", u"1025.00", u"25.00", u"---"}, gain},
  };
  for (const Case& c : cases) {
    Figures(c.balance, c.floating, c.margin, c.stopOut);
    summary->RefreshAccount();
    EXPECT_EQ(Values(), c.values) << c.floating;
    EXPECT_EQ(summary->m_grid.GetItemFgColour(4, 1), c.profitColour) << c.floating;
  }
  // The stop-out cell turns to the alarm colour once the alarm amount reaches equity.
  VRM2_ACCOUNT_INFO a = Store().GetCurrentAccount();
  // The last table row left equity at 1000 + 25 = 1025, so an alarm amount of 2000 lies above it.
  // The tiny amount further down counts as no alarm, and the cell goes back to neutral.
  a.MarginCall = 2000;
  Store().SetCurrentAccount(a);
  summary->RefreshAccount();
  EXPECT_EQ(summary->m_grid.GetItemFgColour(3, 1), alarm);
  a.MarginCall = 0.0000001;
  Store().SetCurrentAccount(a);
  summary->RefreshAccount();
  EXPECT_EQ(summary->m_grid.GetItemFgColour(3, 1), neutral);
  // Without a name the login number; offline every value but the account dashes.
  LoginUserInfo user = Store().GetUserInfo();
  user.loginName.Empty();
  Store().SetUserInfo(user);
  Online(false);
  summary->RefreshAccount();
  EXPECT_EQ(Values(), (std::vector<CString>{u"80001", u"---", u"---", u"---", u"---", u"---", u"---", u"---", u"---"}));
  // Three table rows, two alarm amounts and the offline refresh make six. Changing the store must
  // not add to the count.
  EXPECT_EQ(miniRefreshes, 6) << "the mini window is refreshed first, every time";
}

TEST_F(AccountSummaryTest, ItsMarginWarningLatchIsItsOwnAndTheStoresNoticeRefreshesBoth) {
  CDlgIndent& p = Open();
  // Before the session's account figures nothing sounds.
  Store().SetAccountReceived(false);
  summary->RefreshAccount();
  EXPECT_TRUE(sounds.empty());
  Figures(1000, -900, 10, 100);  // equity 100 = stop-out
  summary->RefreshAccount();
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_TRUE(sounds.back().ends_with("sound\\margin_warn.wav")) << sounds.back();
  EXPECT_EQ(CCurrentUser::GetInstance()->orderValue, 4);
  summary->RefreshAccount();
  EXPECT_EQ(sounds.size(), 1u) << "once per descent";
  // The panel's latch is separate: it sounds on its own first refresh.
  EXPECT_EQ(CDlgIndent::s_marginWarned, 0);
  // Equity is still 100, at the stop-out. With a shared latch this refresh would be silent.
  p.RefreshAccountLine();
  EXPECT_EQ(sounds.size(), 2u);
  // Up and down again: the dialog sounds again.
  Figures(1000, -100, 10, 100);
  summary->RefreshAccount();
  Figures(1000, -950, 10, 100);
  summary->RefreshAccount();
  EXPECT_EQ(sounds.size(), 3u);

  // Kind 174 refreshes the dialog and the panel's line; other kinds leave them.
  Figures(2000, 0, 0, 0);
  // Kind 175 is sent first, while both windows still show the old balance; sent after the account
  // notice it could prove nothing.
  summary->SendMessage(kDataChangeMessage, 175, 0);
  p.SendMessage(kDataChangeMessage, 175, 0);
  EXPECT_NE(Cell(1, 3), CString(u"2000.00"));
  EXPECT_NE(p.m_strAccount[1], CString(u"2000.00"));
  summary->SendMessage(kDataChangeMessage, kKindAccountChanged, 0);
  p.SendMessage(kDataChangeMessage, kKindAccountChanged, 0);
  EXPECT_EQ(Cell(1, 3), CString(u"2000.00"));
  EXPECT_EQ(p.m_strAccount[1], CString(u"2000.00"));
}

TEST_F(AccountSummaryTest, AHiddenDialogFillsItsCellsWhenShownAndStillWarns) {
  Figures(1000, 0, 10, 100);
  summary->RefreshAccount();
  ASSERT_EQ(Cell(1, 3), CString(u"1000.00"));
  // Hidden steps expect the texts of the last time the dialog was visible: 1200 and 1300 are set,
  // yet the cells stay at 1000.00 until it is shown with 1300 and 1300 - 5 = 1295. The final step
  // adds no sound, because the latch closed while the dialog was hidden.
  const struct {
    const char* step;
    double balance, floating;
    bool shown;
    std::function<void()> act;
    const char16_t *balanceShown, *equityShown;
    size_t sounds;
  } steps[] = {
      {"hidden, a refresh", 1200, 0, false, [&] { summary->ShowWindow(SW_HIDE); summary->RefreshAccount(); },
       u"1000.00", u"1000.00", 0},
      {"hidden, the account notice", 1300, -5, false,
       [&] { summary->SendMessage(kDataChangeMessage, kKindAccountChanged, 0); }, u"1000.00", u"1000.00", 0},
      {"shown", 1300, -5, true, [&] { summary->ShowWindow(SW_SHOWNOACTIVATE); }, u"1300.00", u"1295.00", 0},
      {"shown, a refresh", 1400, 0, true, [&] { summary->RefreshAccount(); }, u"1400.00", u"1400.00", 0},
      // equity 90 under the stop-out of 100: the hidden dialog still sounds the warning
      {"hidden, equity under the stop-out", 1000, -910, false, [&] { summary->ShowWindow(SW_HIDE); summary->RefreshAccount(); },
       u"1400.00", u"1400.00", 1},
      {"shown again", 1000, -910, true, [&] { summary->ShowWindow(SW_SHOW); }, u"1000.00", u"90.00", 1},
  };
  int minis = miniRefreshes;
  for (const auto& s : steps) {
    Figures(s.balance, s.floating, 10, 100);
    s.act();
    EXPECT_EQ(bool(summary->IsWindowVisible()), s.shown) << s.step;
    EXPECT_EQ(Cell(1, 3), CString(s.balanceShown)) << s.step;
    EXPECT_EQ(Cell(2, 1), CString(s.equityShown)) << s.step;
    EXPECT_EQ(sounds.size(), s.sounds) << s.step;
  }
  // Three direct refreshes and one account notice make four. The two steps that only show the
  // dialog may add their own, hence a lower bound.
  EXPECT_GE(miniRefreshes, minis + 4) << "every refresh still reaches the mini window, which decides for itself";
}

TEST_F(AccountSummaryTest, OnlyTheReturnKeyIsSwallowed) {
  // 13 is the Return key's code, but in WM_COMMAND and in a data notice the same number means
  // something else. The message must be tested as well as wParam.
  const struct {
    UINT message;
    WPARAM wParam;
    BOOL swallowed;
  } cases[] = {{WM_KEYDOWN, 13, TRUE}, {WM_KEYUP, 13, TRUE}, {WM_CHAR, 13, TRUE},
               {WM_COMMAND, 13, FALSE}, {kDataChangeMessage, 13, FALSE}};
  for (const auto& c : cases) {
    MSG msg;
    msg.hwnd = summary->m_grid.m_hWnd;
    msg.message = c.message;
    msg.wParam = c.wParam;
    EXPECT_EQ(summary->PreTranslateMessage(&msg), c.swallowed) << std::hex << c.message;
  }
  // A data-change notice of kind 13 is not a key: it still reaches the dialog.
  Figures(3000, 0, 0, 0);
  summary->SendMessage(kDataChangeMessage, kKindAccountChanged, 0);
  EXPECT_EQ(Cell(1, 3), CString(u"3000.00"));
}

TEST_F(AccountSummaryTest, PicturesOfTheSummaryInBothSkins) {
  for (int light : {0, 1}) {
    SetTheme(light);
    // The colours are taken over here, so this has to follow each SetTheme and come before the
    // picture.
    summary->ApplySkin();
    Figures(1000, -12.5, 100, 50);
    summary->RefreshAccount();
    summary->ShowWindow(SW_SHOW);
    const std::string name = std::string(VRM2_TEST_OUTPUT_DIR "/tradepanels/account-summary-") + (light ? "light" : "dark") + ".png";
    const QImage image = RenderWindow(summary->m_hWnd);
    ASSERT_FALSE(image.isNull());
    image.save(QString::fromStdString(name));
    // A point near the lower left corner, where the dialog's background shows. QRgb and COLORREF
    // order their channels differently, so the colour is rebuilt with red in the low byte before
    // it is compared.
    const QRgb c = image.pixel(5, image.height() - 3);
    EXPECT_EQ(COLORREF(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16), PaletteEntry(140)) << name;
  }
}
