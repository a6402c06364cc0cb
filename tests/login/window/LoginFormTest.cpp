// The login window's form: remembered accounts, deleting one, remember-me and the input check.
#include "LoginWindowKit.h"
#include "support/WindowKeysTable.h"
#include "support/WindowWordsTable.h"

#include "core/AccountRecord.h"

// Each record ends in a number that sets the order. The guest 384729061 has the highest, 9000, and
// still must not appear; of the others 51000022 (5000) comes before 61000011 (1000).
TEST_F(LoginWindowTest, RememberedAccountsListNewestFirstWithoutTheGuest) {
  struct Case {
    const char* name;
    int check;
    const char* password;
    // Filled only when the record has both its check flag and a stored password; either one alone
    // leaves the box empty.
    const char* filled;  // the password box of the selected first item
  } cases[] = {
      {"check and cipher", 1, "pw-one", "pw-one"},
      {"cipher without check", 0, "pw-one", ""},
      {"check without cipher", 1, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAccounts({{"61000011", 1, "old", 1000}, {"384729061", 1, "kq805297", 9000},
                   {"51000022", c.check, c.password, 5000}});
    TestLoginDlg& d = Open();
    EXPECT_EQ(Items(d.m_comboAccount), (std::vector<CString>{u"51000022", u"61000011"}));
    EXPECT_EQ(d.m_comboAccount.GetCurSel(), 0);
    EXPECT_EQ(GetWindowCString(d.m_editPassword.m_hWnd), CString::FromUtf8(c.filled));
    EXPECT_EQ(d.m_checkRemember.GetCheck(), c.check);

    // Typing in the box empties the password.
    d.SendMessage(WM_COMMAND, MAKEWPARAM(CDlgLogin::kAccountBoxId, CBN_EDITCHANGE), LPARAM(d.m_comboAccount.m_hWnd));
    EXPECT_EQ(GetWindowCString(d.m_editPassword.m_hWnd), CString());
    EXPECT_TRUE(d.m_strPassword.IsEmpty());
    // Ends this case's window, so that the next Open reads the accounts written for the next case.
    dlg.reset();
  }
}

TEST_F(LoginWindowTest, DeletingThroughTheCloseMarkAsksAndKeepsTheOthers) {
  struct Case {
    const char* name;
    int answer;  // 1 Yes, 2 No
    int index;
    std::vector<CString> left;
    // An index into the list that is left, not into the original one.
    int selected;
  } cases[] = {
      {"yes, first", 1, 0, {u"61000022", u"61000033"}, 0},
      {"yes, last", 1, 2, {u"61000011", u"61000022"}, 1},
      {"no", 2, 1, {u"61000011", u"61000022", u"61000033"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The first and third accounts have both remember flag and language 1, the middle one has both
    // 0. A deletion that shifted or reset these fields would therefore show up in the loop below.
    WriteAccounts({{"61000011", 1, "a", 300, 1}, {"61000022", 0, "b", 200, 0}, {"61000033", 1, "c", 100, 1}});
    boxes.clear();
    // Must be set before the pump below, because the question is asked and answered inside it.
    boxAnswer = c.answer;
    TestLoginDlg& d = Open();
    // Posted, not sent: the question and the deletion happen in PumpMessages.
    d.PostMessage(CDlgLogin::kMsgDeleteAccount, WPARAM(c.index), 0);
    PumpMessages();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].Find(u"是否从列表中删除账号"), -1);
    EXPECT_EQ(Items(d.m_comboAccount), c.left);
    // Deleting index 2 of three moves the selection to 1, the new last item; deleting index 0
    // selects the item that takes its place.
    EXPECT_EQ(d.m_comboAccount.GetCurSel(), c.selected);
    // Reads the list back from the store, since a right combo box alone would not prove that the
    // deletion was saved. The size is asserted first because the loop would pass over a missing
    // record unnoticed.
    AccountList stored;
    LoadAccountList(stored);
    ASSERT_EQ(stored.size(), c.left.size());
    for (const AccountRecord& r : stored) {
      // The others keep their remember flags and languages.
      const bool odd = r.name == u"61000011" || r.name == u"61000033";
      EXPECT_EQ(r.check, odd ? 1 : 0) << r.name.ToUtf8();
      EXPECT_EQ(r.lang, odd ? 1 : 0) << r.name.ToUtf8();
    }
    dlg.reset();
  }
}

TEST_F(LoginWindowTest, DeletingTheLastAccountLeavesAnEmptyForm) {
  WriteAccounts({{"61000011", 1, "a", 300}});
  TestLoginDlg& d = Open();
  d.DeleteRememberedAccount(0);
  EXPECT_EQ(d.m_comboAccount.GetCount(), 0);
  // With no items left the combo box reports no selection, -1.
  EXPECT_EQ(d.m_comboAccount.GetCurSel(), -1);
  EXPECT_EQ(GetWindowCString(d.m_editPassword.m_hWnd), CString());
}

TEST_F(LoginWindowTest, RememberMeSetsTheSelectedEnvironmentsFlag) {
  struct Case {
    int demo;
    int checked;
  } cases[] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
  // One window serves all four cases, so each case sets the account, flag, environment and tick
  // again.
  TestLoginDlg& d = Open();
  CConfig* config = CConfig::GetInstance();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "demo " << c.demo << " checked " << c.checked);
    // Unticking also forgets the account: with checked 0 the stored 61000011 becomes empty, with
    // checked 1 it stays.
    config->SetLastAccount(c.demo != 0, u"61000011");
    // Starts from the opposite flag, so the expected value can only come from the click handler.
    config->SetLastAccountCheck(c.demo != 0, !c.checked);
    d.SetDemoSelection(c.demo != 0);
    d.m_checkRemember.SetCheck(c.checked);
    // SetCheck changes the tick without being a click, so the handler is called directly.
    d.OnRememberClick();
    EXPECT_EQ(config->GetLastAccountCheck(c.demo != 0), c.checked);
    EXPECT_EQ(config->GetLastAccount(c.demo != 0), c.checked ? CString(u"61000011") : CString());
  }
}

TEST_F(LoginWindowTest, CheckDataRefusesWhatCannotLogIn) {
  struct Case {
    const char* name;
    const char16_t* account;
    const char16_t* password;
    BOOL passes;
    // The guest number is refused without a tip, so a FALSE from CheckData does not by itself mean
    // that the user was told something.
    const char16_t* tip;  // the tip shown, null for none
    int focus;  // 0 none, 1 account box, 2 password box
  } cases[] = {
      {"guest number", u"384729061", u"x", FALSE, nullptr, 0},
      {"empty account", u"", u"x", FALSE, u"请输入账号或手机号码", 1},
      {"blank account", u"   ", u"x", FALSE, u"请输入账号或手机号码", 1},
      {"empty password", u"61000011", u"", FALSE, u"请输入密码", 2},
      {"blank password", u"61000011", u"  ", FALSE, u"请输入密码", 2},
      {"complete", u" 61000011 ", u"pw", TRUE, nullptr, 0},
  };
  TestLoginDlg& d = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case in guest mode, so the check itself has to clear it: 61000011 ends with 0,
    // 384729061 keeps 1.
    SetGuestMode(1);
    d.SetTipText(CString(), 0);
    // Busy is switched on first, so that a refusal with a tip is seen to end it.
    d.ShowBusy(true);
    d.m_strAccount = c.account;
    d.m_strPassword = c.password;
    EXPECT_EQ(d.CheckData(), c.passes);
    EXPECT_EQ(d.m_strTip, c.tip ? CString(c.tip) : CString());
    if (c.tip) {
      EXPECT_EQ(d.m_nTipKind, 1);
      EXPECT_EQ(d.m_nBusy, 0);
    }
    if (c.focus == 2) { EXPECT_EQ(GetFocus(), d.m_editPassword.m_hWnd); }
    // A combo box with an edit part can pass the focus to that child, so the box or a child of it
    // counts.
    if (c.focus == 1) { EXPECT_TRUE(GetFocus() == d.m_comboAccount.m_hWnd || IsChild(d.m_comboAccount.m_hWnd, GetFocus())); }
    // Only the guest number keeps the guest flag.
    EXPECT_EQ(GuestMode(), CString(c.account) == u"384729061" ? 1 : 0);
    // The spaces around " 61000011 " are cut and the result is written back to the member, so what
    // follows a passed check uses the trimmed account.
    if (c.passes) { EXPECT_EQ(d.m_strAccount, CString(u"61000011")); }
  }
}

// The keys table's row (support/WindowKeysTable.h): the login window as the program first shows
// it; Return logs in from the boxes, Escape and the window's close are its cancel (which ends the
// program through the main window).
TEST_F(LoginWindowTest, ByTheKeys) {
  // The opener runs when the row is checked, not here. It clears the remember flag before Open, so
  // that a flag left in the configuration does not change the form's first look.
  keystable::Row row{"CDlgLogin", "", [&] {
                       CConfig::GetInstance()->SetLastAccountCheck(false, 0);
                       TestLoginDlg& d = Open();
                       d.ShowWindow(SW_SHOW);
                       d.SetForegroundWindow();
                       return &d;
                     }, {CDlgLogin::kAccountBoxId, CDlgLogin::kPasswordId, CDlgLogin::kRememberId,
                         CDlgLogin::kLoginButtonId, CDlgLogin::kCancelButtonId}};
  // Open makes the test's subclass, so the window goes by that name and not by CDlgLogin.
  row.shownAs = "TestLoginDlg";
  row.confirm = CDlgLogin::kLoginButtonId, row.cancel = CDlgLogin::kCancelButtonId;
  row.keysBack = false;
  keystable::CheckRow(row);
  // The same row serves the keys check and the words check, so its opener has to work more than
  // once.
  wordstable::CheckRows({row});
}
