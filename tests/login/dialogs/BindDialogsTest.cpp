// The password confirmation dialog and the two account binding dialogs: the binds they ask the
// account service for, what they do with each result, their layout and look. The service's
// requests are recorded and the tests post the results, as the service's worker does.
#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../BindRecorder.h"
#include "../window/LoginWindowKit.h"
#include "controls/ColorManager.h"
#include "core/LangPublic.h"
#include "core/Log.h"
#include "core/UserUsageHabit.h"
#include "login/dialogs/DlgBindDemoAccount.h"
#include "login/dialogs/DlgBindRealAccount.h"
#include "login/dialogs/DlgConfirmPwd.h"
#include "login/websvc/AccountErrorText.h"
#include "platform/lexora/TextRes.h"
#include "platform/win/qt/WndHarness.h"
#include "support/MessageLoop.h"
#include "support/TempHome.h"
#include "support/WndTestKit.h"
#include "support/WindowKeysTable.h"
#include "support/WindowWordsTable.h"

namespace {

// What an answerer returns for a dialog it leaves open.
constexpr INT_PTR kStillOpen = 999;

// Fills in the type and the number alone; the number is what the demo dialog shows as a radio
// caption and passes on to the password confirmation.
CustomerInfo DemoAccount(const char* number) {
  CustomerInfo c;
  c.type = 1;
  c.customerNumber = number;
  return c;
}

// GetWindowRect answers in screen coordinates. Converting to the dialog's client area makes the
// expected rectangles independent of where the dialog stands on the screen.
CRect ChildRect(CWnd& dialog, HWND child) {
  CRect r;
  ::GetWindowRect(child, &r);
  dialog.ScreenToClient(&r);
  return r;
}

}  // namespace

// A copy the parent received.
struct BindDialogDelivered {
  UINT message;
  std::unique_ptr<BindResult> record;
};

// The login window's kit gives the program folder, texts, log and recorded boxes.
class BindDialogTest : public LoginWindowTest {
 protected:
  // The parent's handler is set before its window exists, so no result can arrive unhandled. Each
  // bind result's lParam is an owning pointer: wrapping it in a unique_ptr here is what frees the
  // record. Returning false marks other messages as not handled here.
  void SetUp() override {
    LoginWindowTest::SetUp();
    parent.handler = [this](UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
      if (msg != WM_BIND_REAL_RESULT && msg != WM_BIND_DEMO_RESULT) return false;
      delivered.push_back({msg, std::unique_ptr<BindResult>(reinterpret_cast<BindResult*>(lParam))});
      *result = 0;
      return true;
    };
    ASSERT_TRUE(parent.CreatePopup(CRect(50, 50, 750, 650)));
  }
  // The order matters. The answerer goes first because it refers to locals of a test that has
  // ended. Queued messages are then pumped while the parent still lives, so a late result reaches
  // the handler and is owned by `delivered`. Only then do the window and the recorder go. The
  // theme is put back to 0 because it sits in singletons that outlast the test.
  void TearDown() override {
    CDialog::SetModalAnswerer(nullptr);
    PumpMessages();
    if (parent.m_hWnd) parent.DestroyWindow();
    recorder.reset();
    SetTheme(0);
    LoginWindowTest::TearDown();
  }

  // The theme is held in two singletons, and both are written so that they cannot disagree.
  static void SetTheme(int theme) {
    CUserUsageHabit::GetInstance()->m_nTheme = theme;
    CColorManager::GetInstance()->m_nSkin = theme;
  }

  // Runs `dialog` modally: `look` answers it once it is initialised (and its posted size handled);
  // `nested` answers any dialog it opens.
  template <class Dlg>
  INT_PTR Run(Dlg& dialog, const std::function<INT_PTR(Dlg&)>& look) {
    // Told apart by address: the dialog under test goes to `look`, any other to `nested`, or is
    // cancelled when none is set. The value returned by `look` becomes DoModal's result only if
    // the dialog has not ended itself. So a test that returns kStillOpen and gets 999 knows the
    // dialog stayed open, while IDOK or IDCANCEL means that it closed on its own.
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      PumpMessages();
      if (&d == &dialog) return look(dialog);
      return nested ? nested(d) : IDCANCEL;
    });
    return dialog.DoModal();
  }

  // Types the password and presses the confirm button.
  static void Confirm(CBindDialogBase& d, const CString& password) {
    // The message is posted, as a button press would be, and pumped at once. On return the dialog
    // has therefore either asked for its bind or set its error, and the caller can check straight
    // away.
    d.m_editPassword.SetWindowText(password);
    d.PostMessage(CBindDialogBase::kMsgConfirm, CBindDialogBase::kConfirmButtonId, 0);
    PumpMessages();
  }
  // Ownership of the record travels with the message to the dialog. A null record is allowed and
  // stands for a result that came without details.
  static void Post(CWnd& d, UINT message, int status, BindResult* record) {
    d.PostMessage(message, WPARAM(status), LPARAM(record));
    PumpMessages();
  }
  // Reads what the control shows, which is separate from the dialog's m_strError; some tests check
  // both.
  static CString ErrorLine(CBindDialogBase& d) {
    CString text;
    d.m_staticError.GetWindowText(text);
    return text;
  }
  RecordingWnd parent;
  // Held by pointer so that TearDown can end it before the base fixture is torn down.
  std::unique_ptr<BindRecorder> recorder = std::make_unique<BindRecorder>();
  std::vector<BindDialogDelivered> delivered;
  std::function<INT_PTR(CDialog&)> nested;
};

// --- the password confirmation dialog ------------------------------------------------------------

TEST_F(BindDialogTest, ConfirmSendsTheFirstBindItsSettingsAskFor) {
  // The first bind is the real one when verifyLoginFirst is set or the mode is 4102, 4103 or 4110;
  // otherwise it is the demo one. The row with mode 4101 and reportLoginAccount TRUE still expects
  // a demo bind, so that flag has no say in this choice.
  struct Case {
    BOOL verifyLoginFirst;
    int mode;
    BOOL reportLoginAccount;
    int real;  // the bind sent: real of the login name, or demo of the account
  } cases[] = {
      {FALSE, 0, FALSE, 0},    {TRUE, 0, FALSE, 1},     {FALSE, 4102, FALSE, 1}, {FALSE, 4103, TRUE, 1},
      {FALSE, 4110, FALSE, 1}, {FALSE, 4101, TRUE, 0},  {TRUE, 4110, TRUE, 1},
  };
  Logic* logic = Logic::GetInstance();
  for (const Case& c : cases) {
    // Packs both settings into one number for the failure message: mode 4110 with verifyLoginFirst
    // set reads 41101.
    SCOPED_TRACE(c.mode * 10 + c.verifyLoginFirst);
    recorder->Clear();
    CDlgConfirmPwd d(&parent);
    d.mode = c.mode;
    d.verifyLoginFirst = c.verifyLoginFirst;
    d.reportLoginAccount = c.reportLoginAccount;
    d.SetLoginName(u"61000001");
    d.SetAccount(u"51000002");
    HWND self = nullptr;
    EXPECT_EQ(Run<CDlgConfirmPwd>(d, [&](CDlgConfirmPwd& dlg) {
                // Kept because the window is gone once DoModal returns, and the recorded bind must
                // name it as the window its result is posted to.
                self = dlg.m_hWnd;
                // The blanks around the password must be trimmed before the bind: "  pw1 " is
                // recorded as "pw1".
                Confirm(dlg, u"  pw1 ");
                return kStillOpen;
              }),
              kStillOpen);
    ASSERT_EQ(recorder->binds.size(), 1u);
    const RecordedBind& b = recorder->binds[0];
    EXPECT_EQ(b.real, c.real);
    EXPECT_EQ(b.number, CString(c.real ? u"61000001" : u"51000002"));
    EXPECT_EQ(b.password, CString(u"pw1"));
    EXPECT_EQ(b.window, self);
    // Just the flag of the side that was asked is raised. For a real bind c.real is 1, so the demo
    // flag is expected to be 1 - 1 = 0.
    EXPECT_EQ(logic->realBindPending.load(), c.real);
    EXPECT_EQ(logic->demoBindPending.load(), 1 - c.real);
    const std::string line = c.real ? "[realdemo]: post request BindCustomer real acc=61000001"
                                    : "[realdemo]: post request BindCustomer demo acc=51000002";
    EXPECT_NE(LogText().find(line), std::string::npos) << line;
  }
}

// An empty password and one of blanks alone come to the same after trimming. Both are refused
// before the service is asked, so the recorder must stay empty.
TEST_F(BindDialogTest, ConfirmRefusesAPasswordOfBlanks) {
  for (const char16_t* typed : {u"", u"   "}) {
    CDlgConfirmPwd d(&parent);
    d.SetAccount(u"51000002");
    EXPECT_EQ(Run<CDlgConfirmPwd>(d, [&](CDlgConfirmPwd& dlg) {
                Confirm(dlg, typed);
                EXPECT_EQ(ErrorLine(dlg), CString(u"请输入密码"));
                EXPECT_EQ(dlg.m_strError, CString(u"请输入密码"));
                return kStillOpen;
              }),
              kStillOpen);
  }
  EXPECT_TRUE(recorder->binds.empty());
}

// What happens depends on the message that arrives, its status and the settings. A status below
// zero shows an error. A real success leads on to a demo bind in modes 4103 and 4110, and in 4102
// unless reportLoginAccount is set. Any other success that has a record posts a copy and closes.
// The copy names the login account with isReal 1 when reportLoginAccount is set, otherwise the
// chosen account with isReal 0.
TEST_F(BindDialogTest, ConfirmResults) {
  enum Outcome { kShowsError, kChainsDemo, kPostsAndCloses, kClosesQuietly };
  struct Case {
    int mode;
    BOOL reportLoginAccount;
    UINT message;
    int status;
    bool record;
    Outcome outcome;
    const char* number;  // of the posted copy
    int isReal;
  } cases[] = {
      {0, FALSE, WM_BIND_DEMO_RESULT, -5, true, kShowsError, "", 0},
      {4102, FALSE, WM_BIND_REAL_RESULT, -1, false, kShowsError, "", 0},
      {4103, TRUE, WM_BIND_REAL_RESULT, 0, true, kChainsDemo, "", 0},
      {4110, TRUE, WM_BIND_REAL_RESULT, 0, true, kChainsDemo, "", 0},
      {4102, FALSE, WM_BIND_REAL_RESULT, 0, true, kChainsDemo, "", 0},
      {4102, TRUE, WM_BIND_REAL_RESULT, 0, true, kPostsAndCloses, "61000001", 1},
      {0, FALSE, WM_BIND_REAL_RESULT, 0, true, kPostsAndCloses, "51000002", 0},
      {0, FALSE, WM_BIND_DEMO_RESULT, 0, true, kPostsAndCloses, "51000002", 0},
      {4110, FALSE, WM_BIND_DEMO_RESULT, 0, true, kPostsAndCloses, "51000002", 0},
      {0, TRUE, WM_BIND_DEMO_RESULT, 0, true, kPostsAndCloses, "61000001", 1},
      {0, FALSE, WM_BIND_DEMO_RESULT, 0, false, kClosesQuietly, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + (c.message == WM_BIND_REAL_RESULT ? " real " : " demo ") +
                 std::to_string(c.status));
    recorder->Clear();
    delivered.clear();
    CDlgConfirmPwd d(&parent);
    d.mode = c.mode;
    d.reportLoginAccount = c.reportLoginAccount;
    d.SetLoginName(u"61000001");
    d.SetAccount(u"51000002");
    const INT_PTR result = Run<CDlgConfirmPwd>(d, [&](CDlgConfirmPwd& dlg) {
      Confirm(dlg, u"pw1");
      // What the user types after confirming does not change the chained bind's password.
      dlg.m_editPassword.SetWindowText(u"later");
      // The number "999" belongs to neither account, so the number found in the posted copy must
      // have been written by the dialog and not carried over from the service's record.
      BindResult* record = c.record ? BindRecorder::Record(c.message == WM_BIND_REAL_RESULT, "999",
                                                          c.status ? "RA0004" : "", c.status ? "wrong" : "")
                                    : nullptr;
      Post(dlg, c.message, c.status, record);
      if (c.outcome == kShowsError) {
        // With a record the text is made from its code and message; without one there is nothing
        // to translate and the general line is shown.
        const CString expected = c.record ? GetAccountErrorText("RA0004", "wrong") : CString(u"验证失败，请稍后再试");
        EXPECT_EQ(ErrorLine(dlg), expected);
        int start = -1, end = -1;
        // After a failure the whole password is selected and has the focus, so the next key
        // replaces it. The edit holds "later" by now, hence 0 to 5.
        dlg.m_editPassword.GetSel(start, end);
        EXPECT_EQ(start, 0);
        EXPECT_EQ(end, 5);
        EXPECT_EQ(::GetFocus(), dlg.m_editPassword.m_hWnd);
      }
      return kStillOpen;
    });
    // The dialog posts its copy to the parent and then closes, so the copy can still be queued
    // when DoModal returns. Without this pump `delivered` could be read too early.
    PumpMessages();
    switch (c.outcome) {
      case kShowsError:
        EXPECT_EQ(result, kStillOpen);
        // Just the bind from Confirm: a failure must not start the second one.
        EXPECT_EQ(recorder->binds.size(), 1u);
        EXPECT_TRUE(delivered.empty());
        break;
      case kChainsDemo:
        EXPECT_EQ(result, kStillOpen);
        ASSERT_EQ(recorder->binds.size(), 2u);
        EXPECT_EQ(recorder->binds[1].real, 0);
        EXPECT_EQ(recorder->binds[1].number, CString(u"51000002"));
        EXPECT_EQ(recorder->binds[1].password, CString(u"pw1"));
        EXPECT_TRUE(delivered.empty());
        break;
      case kPostsAndCloses:
        EXPECT_EQ(result, IDOK);
        ASSERT_EQ(delivered.size(), 1u);
        EXPECT_EQ(delivered[0].message, c.message);
        EXPECT_EQ(delivered[0].record->customerNumber, c.number);
        EXPECT_EQ(delivered[0].record->isReal, c.isReal);
        EXPECT_EQ(delivered[0].record->uuid, "uuid-1");  // the rest passed on unchanged
        break;
      // Success without a record still closes with IDOK, but there is nothing to copy and so
      // nothing is posted.
      case kClosesQuietly:
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(delivered.empty());
        break;
    }
  }
}

// Follows the chain through the recorder instead of posting by hand. Answer takes the index of the
// bind: 0 is the real bind of 61000001, and its success makes the dialog ask for bind 1, the demo
// account 51000002. The parent hears once, with the demo message, after both have succeeded.
TEST_F(BindDialogTest, ConfirmAfterTheChainedDemoBindPostsTheDemoResult) {
  CDlgConfirmPwd d(&parent);
  d.mode = 4102;
  d.SetLoginName(u"61000001");
  d.SetAccount(u"51000002");
  EXPECT_EQ(Run<CDlgConfirmPwd>(d, [&](CDlgConfirmPwd& dlg) {
              Confirm(dlg, u"pw1");
              recorder->Answer(0, 0, BindRecorder::Record(1, "61000001"));
              PumpMessages();
              EXPECT_TRUE(delivered.empty());  // nothing before the second success
              recorder->Answer(1, 0, BindRecorder::Record(0, "51000002"));
              PumpMessages();
              return kStillOpen;
            }),
            IDOK);
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].message, WM_BIND_DEMO_RESULT);
  EXPECT_EQ(delivered[0].record->customerNumber, "51000002");
  EXPECT_EQ(delivered[0].record->isReal, 0);
}

// Each case first brings up an error, since clearing one by typing can only be seen when a line is
// there. The closing act comes after that, on the same open dialog.
TEST_F(BindDialogTest, TypingClearsTheErrorAndOnlyCancelOrEscapeClose) {
  struct Case {
    const char* what;
    std::function<void(CDlgConfirmPwd&)> act;
    INT_PTR result;
  } cases[] = {
      {"enter", [](CDlgConfirmPwd& d) { input::Key(d.m_editPassword.m_hWnd, Qt::Key_Return); }, kStillOpen},
      {"escape", [](CDlgConfirmPwd& d) { input::Key(d.m_editPassword.m_hWnd, Qt::Key_Escape); }, IDCANCEL},
      {"cancel button", [](CDlgConfirmPwd& d) { d.PostMessage(CBindDialogBase::kMsgCancel, 2011, 0); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    recorder->Clear();
    CDlgConfirmPwd d(&parent);
    d.SetAccount(u"51000002");
    EXPECT_EQ(Run<CDlgConfirmPwd>(d, [&](CDlgConfirmPwd& dlg) {
                Confirm(dlg, u"pw1");
                Post(dlg, WM_BIND_DEMO_RESULT, -5, BindRecorder::Record(0, "51000002", "RA0004", "wrong"));
                EXPECT_FALSE(ErrorLine(dlg).IsEmpty());
                dlg.m_editPassword.SetFocus();
                // Sent as a key event to the edit's widget, so the clearing is reached by the way
                // a user's typing takes and not by setting the text.
                QTest::keyClicks(input::Widget(dlg.m_editPassword.m_hWnd), "x");
                PumpMessages();
                EXPECT_TRUE(ErrorLine(dlg).IsEmpty());
                EXPECT_TRUE(dlg.m_strError.IsEmpty());
                c.act(dlg);
                PumpMessages();
                return kStillOpen;
              }),
              c.result);
    EXPECT_EQ(recorder->binds.size(), 1u);  // Enter confirms nothing either
    EXPECT_TRUE(delivered.empty());
  }
}

// Kind 0 names both accounts, 1 the login name and 2 the account. Any other kind, below or above
// that range, must leave the prompt as it was. The dialog is never opened: the prompt is built
// from its members alone, so it needs neither a window nor a parent.
TEST_F(BindDialogTest, PromptKinds) {
  struct Case {
    int kind;
    CString expected;
  } cases[] = {
      {0, u"请输入账户 61000001 的密码，以验证账户 51000002："},
      {1, u"请输入真实账户 61000001 的密码："},
      {2, u"请输入模拟账户 51000002 的密码："},
      {3, u"kept"},
      {-1, u"kept"},
  };
  for (const Case& c : cases) {
    CDlgConfirmPwd d;
    d.SetLoginName(u"61000001");
    d.SetAccount(u"51000002");
    d.m_strPrompt = u"kept";
    d.SetPromptMode(c.kind);
    EXPECT_EQ(d.m_strPrompt, c.expected) << c.kind;
  }
}

// --- the demo binding dialog ------------------------------------------------------------------------

TEST_F(BindDialogTest, DemoDialogListsTheAccountsAsRadioButtons) {
  // The height grows with the list: 30 for each account plus 130, so one account gives 160. A slot
  // with no account gets no window at all, which is why m_radios[1] has a null handle.
  CDLgBindDemoAccount d(&parent);
  d.SetDemoList({DemoAccount("51000004")});
  bool confirmOpened = false;
  // Any dialog opened on top of this one lands here, so the flag shows whether the confirm button
  // went further than it should.
  nested = [&](CDialog&) {
    confirmOpened = true;
    return IDCANCEL;
  };
  EXPECT_EQ(Run<CDLgBindDemoAccount>(d, [&](CDLgBindDemoAccount& dlg) {
              CRect client;
              dlg.GetClientRect(&client);
              EXPECT_EQ(client.Width(), 350);
              EXPECT_EQ(client.Height(), 160);
              CMySkinRadioButton& radio = dlg.m_radios[0];
              EXPECT_TRUE(::IsWindowVisible(radio.m_hWnd));
              // Control ids run from 1500 by slot, and SelectAccount takes the same ids: 1501 is
              // the second account.
              EXPECT_EQ(radio.GetDlgCtrlID(), 1500);
              EXPECT_EQ(radio.m_nNotify, 1604u);
              CString caption;
              radio.GetWindowText(caption);
              EXPECT_EQ(caption, CString(u"51000004"));
              EXPECT_EQ(radio.m_nState, CMySkinRadioButton::kUnchecked);
              EXPECT_EQ(dlg.m_radios[1].m_hWnd, nullptr);
              // Nothing chosen: the confirm button does nothing.
              dlg.PostMessage(CBindDialogBase::kMsgConfirm, 1, 0);
              PumpMessages();
              EXPECT_FALSE(confirmOpened);
              return kStillOpen;
            }),
            kStillOpen);
}

// The choice is exclusive, so picking the third account must clear the second. Confirming opens
// the password dialog with the settings derived from this one: in mode 4110 the login account is
// verified first, while the next test expects no such step in mode 0.
TEST_F(BindDialogTest, DemoDialogKeepsOneChoiceAndConfirmsIt) {
  CDLgBindDemoAccount d(&parent);
  d.mode = 4110;
  d.m_strLoginAccount = u"61000001";
  d.SetDemoList({DemoAccount("51000004"), DemoAccount("51000005"), DemoAccount("51000006")});
  int opened = 0;
  nested = [&](CDialog& inner) -> INT_PTR {
    // A cast to a reference throws if the dialog opened is of another type, so a wrong dialog
    // fails the test here.
    auto& confirm = dynamic_cast<CDlgConfirmPwd&>(inner);
    ++opened;
    EXPECT_EQ(confirm.mode, 4110);
    EXPECT_EQ(confirm.m_strLoginName, CString(u"61000001"));
    EXPECT_EQ(confirm.m_strAccount, CString(u"51000006"));
    EXPECT_EQ(confirm.verifyLoginFirst, TRUE);
    EXPECT_EQ(confirm.reportLoginAccount, FALSE);
    EXPECT_EQ(confirm.m_strPrompt, CString(u"请输入模拟账户 51000006 的密码："));
    // The inner dialog's parent is the demo dialog and not the outer window, so a confirmed result
    // passes through the demo dialog first.
    EXPECT_EQ(confirm.GetParent()->m_hWnd, d.m_hWnd);
    return IDCANCEL;
  };
  EXPECT_EQ(Run<CDLgBindDemoAccount>(d, [&](CDLgBindDemoAccount& dlg) {
              // The second by the pointer, then the third.
              input::Click(dlg.m_radios[1].m_hWnd, 20, 15);
              PumpMessages();
              EXPECT_EQ(dlg.m_radios[1].m_nState, CMySkinRadioButton::kChecked);
              input::Click(dlg.m_radios[2].m_hWnd, 20, 15);
              PumpMessages();
              const int states[3] = {dlg.m_radios[0].m_nState, dlg.m_radios[1].m_nState, dlg.m_radios[2].m_nState};
              EXPECT_EQ(states[0], CMySkinRadioButton::kUnchecked);
              EXPECT_EQ(states[1], CMySkinRadioButton::kUnchecked);
              EXPECT_EQ(states[2], CMySkinRadioButton::kChecked);
              // The ten slots have the ids 1500 to 1509, so these two lie just outside either end.
              dlg.SelectAccount(1499);  // outside the slots: nothing
              dlg.SelectAccount(1510);
              EXPECT_EQ(dlg.m_radios[2].m_nState, CMySkinRadioButton::kChecked);
              dlg.PostMessage(CBindDialogBase::kMsgConfirm, 1, 0);
              PumpMessages();
              // Cancelled: the dialog stays with its choice.
              EXPECT_EQ(dlg.m_radios[2].m_nState, CMySkinRadioButton::kChecked);
              return kStillOpen;
            }),
            kStillOpen);
  // One confirm opens one password dialog, and cancelling that dialog must leave the service
  // unasked.
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(recorder->binds.empty());
}

// The result takes two hops. The password dialog gets the service's answer and posts a copy to its
// parent, the demo dialog, which then hands it to the outer window and closes with IDOK. The outer
// window must receive it exactly once.
TEST_F(BindDialogTest, DemoDialogHandsTheConfirmedResultToItsParent) {
  CDLgBindDemoAccount d(&parent);
  d.mode = 0;
  d.m_strLoginAccount = u"61000001";
  d.SetDemoList({DemoAccount("51000004"), DemoAccount("51000005")});
  nested = [&](CDialog& inner) -> INT_PTR {
    auto& confirm = dynamic_cast<CDlgConfirmPwd&>(inner);
    EXPECT_EQ(confirm.verifyLoginFirst, FALSE);
    Confirm(confirm, u"demo456");
    EXPECT_EQ(recorder->binds.size(), 1u);
    // Answered while the password dialog is still open, since the bind's result is posted to that
    // dialog's window.
    recorder->Answer(0, 0, BindRecorder::Record(0, "51000004"));
    PumpMessages();
    return kStillOpen;
  };
  EXPECT_EQ(Run<CDLgBindDemoAccount>(d, [&](CDLgBindDemoAccount& dlg) {
              dlg.SelectAccount(1500);
              dlg.PostMessage(CBindDialogBase::kMsgConfirm, 1, 0);
              PumpMessages();
              return kStillOpen;
            }),
            IDOK);
  // Lets the last hop, from the demo dialog to the outer window, arrive before `delivered` is
  // checked.
  PumpMessages();
  ASSERT_EQ(recorder->binds.size(), 1u);
  EXPECT_EQ(recorder->binds[0].number, CString(u"51000004"));
  EXPECT_EQ(recorder->binds[0].password, CString(u"demo456"));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].message, WM_BIND_DEMO_RESULT);
  EXPECT_EQ(delivered[0].record->customerNumber, "51000004");
  EXPECT_EQ(delivered[0].record->isReal, 0);
}

// Twelve accounts, 51000100 to 51000111, meet ten slots. The first ten are shown in order, so the
// last radio reads 51000109, and the height stops at 30 * 10 + 130 = 430. The two without a slot
// are not dropped silently: their count goes to the log.
TEST_F(BindDialogTest, DemoDialogShowsTheFirstTenAccounts) {
  CustomerList many;
  for (int i = 0; i < 12; ++i) many.push_back(DemoAccount(std::to_string(51000100 + i).c_str()));
  CDLgBindDemoAccount d(&parent);
  d.SetDemoList(many);
  EXPECT_EQ(Run<CDLgBindDemoAccount>(d, [&](CDLgBindDemoAccount& dlg) {
              CRect client;
              dlg.GetClientRect(&client);
              EXPECT_EQ(client.Height(), 30 * 10 + 130);
              for (int i = 0; i < 10; ++i) EXPECT_NE(dlg.m_radios[i].m_hWnd, nullptr) << i;
              CString last;
              dlg.m_radios[9].GetWindowText(last);
              EXPECT_EQ(last, CString(u"51000109"));
              return IDCANCEL;
            }),
            IDCANCEL);
  EXPECT_NE(LogText().find("[realdemo] bind demo: 2 demo accounts left out"), std::string::npos);
}

// --- the real binding dialog ------------------------------------------------------------------------

TEST_F(BindDialogTest, RealDialogRefusesAnEmptyPassword) {
  // A single blank is trimmed to nothing, so it is refused like an empty password and no bind is
  // sent.
  CDlgBindRealAccount d(&parent);
  d.m_strRealAccount = u"61000001";
  EXPECT_EQ(Run<CDlgBindRealAccount>(d, [&](CDlgBindRealAccount& dlg) {
              Confirm(dlg, u" ");
              EXPECT_EQ(ErrorLine(dlg), CString(u"请输入密码"));
              return kStillOpen;
            }),
            kStillOpen);
  EXPECT_TRUE(recorder->binds.empty());
}

// In mode 4102 the real bind alone completes the dialog. In 4110 and 4103 its success starts a
// demo bind of the login account, and the parent hears nothing until that succeeds too. Even then
// the parent is given the real account with the real message, although the last answer was the
// demo one.
TEST_F(BindDialogTest, RealDialogHandsTheRealAccountToItsParent) {
  struct Case {
    int mode;
    bool addsDemoBind;  // of the login account, with the password in the edit when the real result comes
  } cases[] = {{4102, false}, {4110, true}, {4103, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    recorder->Clear();
    delivered.clear();
    CDlgBindRealAccount d(&parent);
    d.mode = c.mode;
    d.m_strRealAccount = u"61000001";
    d.m_strLoginAccount = u"51000001";
    d.SetPrompt();
    EXPECT_EQ(d.m_strPrompt, u"请输入真实账户 61000001 的密码：");
    EXPECT_EQ(Run<CDlgBindRealAccount>(d, [&](CDlgBindRealAccount& dlg) {
                Confirm(dlg, u"demo123");
                EXPECT_EQ(Logic::GetInstance()->realBindPending.load(), 1);
                // Unlike the password confirmation dialog, which keeps the password it was
                // confirmed with, this one reads the edit again for the added bind. So bind 0
                // carries "demo123" and bind 1 carries "changed", trimmed of its blanks.
                dlg.m_editPassword.SetWindowText(u" changed ");
                recorder->Answer(0, 0, BindRecorder::Record(1, "61000001"));
                PumpMessages();
                if (c.addsDemoBind) {
                  // The real bind has succeeded, but the parent must not learn of it while the
                  // added demo bind is pending.
                  EXPECT_TRUE(delivered.empty());
                  EXPECT_EQ(Logic::GetInstance()->demoBindPending.load(), 1);
                  recorder->Answer(1, 0, BindRecorder::Record(0, "51000001"));
                  PumpMessages();
                }
                return kStillOpen;
              }),
              IDOK);
    PumpMessages();
    ASSERT_EQ(recorder->binds.size(), c.addsDemoBind ? 2u : 1u);
    EXPECT_EQ(recorder->binds[0].real, 1);
    EXPECT_EQ(recorder->binds[0].number, CString(u"61000001"));
    EXPECT_EQ(recorder->binds[0].password, CString(u"demo123"));
    if (c.addsDemoBind) {
      EXPECT_EQ(recorder->binds[1].real, 0);
      EXPECT_EQ(recorder->binds[1].number, CString(u"51000001"));
      EXPECT_EQ(recorder->binds[1].password, CString(u"changed"));
    }
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].message, WM_BIND_REAL_RESULT);
    EXPECT_EQ(delivered[0].record->customerNumber, "61000001");
    EXPECT_EQ(delivered[0].record->isReal, 1);
  }
}

// Mode 4110 is used because it has both steps, so that either can be made to fail. A failure at
// the second step counts as a failure of the whole: the dialog stays open and the parent is not
// told of the real bind that succeeded.
TEST_F(BindDialogTest, RealDialogShowsFailuresAndStaysOpen) {
  struct Case {
    bool record;
    int atStep;  // 0 the real bind fails, 1 the added demo bind fails
  } cases[] = {{true, 0}, {false, 0}, {true, 1}};
  for (const Case& c : cases) {
    recorder->Clear();
    delivered.clear();
    CDlgBindRealAccount d(&parent);
    d.mode = 4110;
    d.m_strRealAccount = u"61000001";
    d.m_strLoginAccount = u"51000001";
    EXPECT_EQ(Run<CDlgBindRealAccount>(d, [&](CDlgBindRealAccount& dlg) {
                Confirm(dlg, u"demo123");
                // The demo bind exists only after the real one has succeeded, so bind 0 is
                // answered first. atStep then serves as the index of the bind that fails.
                if (c.atStep == 1) {
                  recorder->Answer(0, 0, BindRecorder::Record(1, "61000001"));
                  PumpMessages();
                }
                recorder->Answer(size_t(c.atStep), -5,
                                 c.record ? BindRecorder::Record(1, "61000001", "RA0004", "wrong") : nullptr);
                PumpMessages();
                EXPECT_EQ(ErrorLine(dlg), c.record ? GetAccountErrorText("RA0004", "wrong") : CString(u"验证失败，请稍后再试"));
                int start = -1, end = -1;
                dlg.m_editPassword.GetSel(start, end);
                // The whole password is selected for retyping; "demo123" has 7 characters.
                EXPECT_EQ(end - start, 7);
                return kStillOpen;
              }),
              kStillOpen);
    EXPECT_TRUE(delivered.empty());
  }
}

// When the request itself is refused, no result message will follow. The dialog must therefore
// show the general failure line straight from the confirm step, or the user would wait for an
// answer that never comes.
TEST_F(BindDialogTest, ABindThatCannotStartShowsAtOnce) {
  recorder->refuse = true;
  CDlgConfirmPwd d(&parent);
  d.SetAccount(u"51000002");
  EXPECT_EQ(Run<CDlgConfirmPwd>(d, [&](CDlgConfirmPwd& dlg) {
              Confirm(dlg, u"pw1");
              EXPECT_EQ(ErrorLine(dlg), CString(u"验证失败，请稍后再试"));
              return kStillOpen;
            }),
            kStillOpen);
}

// --- what outlives a dialog ---------------------------------------------------------------------

TEST_F(BindDialogTest, AResultForAClosedDialogIsFreedNotDelivered) {
  CDlgConfirmPwd d(&parent);
  d.SetAccount(u"51000002");
  EXPECT_EQ(Run<CDlgConfirmPwd>(d, [&](CDlgConfirmPwd& dlg) {
              Confirm(dlg, u"pw1");
              return IDCANCEL;
            }),
            IDCANCEL);
  // The bind ends after the dialog: the post fails and its disposer frees the record.
  EXPECT_FALSE(recorder->Answer(0, 0, BindRecorder::Record(0, "51000002")));
  PumpMessages();
  EXPECT_TRUE(delivered.empty());

  // A result still queued when the dialog closes goes with its window.
  CDlgConfirmPwd queued(&parent);
  queued.SetAccount(u"51000002");
  EXPECT_EQ(Run<CDlgConfirmPwd>(queued, [&](CDlgConfirmPwd& dlg) {
              Confirm(dlg, u"pw1");
              // Index 1, because the recorder was not cleared and still holds the first dialog's
              // bind at 0. Here the window is alive, so the post succeeds.
              EXPECT_TRUE(recorder->Answer(1, 0, BindRecorder::Record(0, "51000002")));
              // Ended without pumping first, so the result is still in the queue when the window
              // goes. A pump before this line would let the dialog handle the result and pass it
              // on to the parent.
              dlg.EndDialog(IDCANCEL);
              return IDCANCEL;
            }),
            IDCANCEL);
  PumpMessages();
  EXPECT_TRUE(delivered.empty());
}

// --- layout and look ------------------------------------------------------------------------------

TEST_F(BindDialogTest, Layout) {
  CDlgConfirmPwd confirm(&parent);
  CDlgBindRealAccount real(&parent);
  CDLgBindDemoAccount demo(&parent);
  // Two accounts make the height 30 * 2 + 130 = 190, the value in the table below.
  demo.SetDemoList({DemoAccount("51000004"), DemoAccount("51000005")});
  struct Case {
    CBindDialogBase* dialog;
    int width, height;
  } cases[] = {{&confirm, 320, 240}, {&real, 325, 240}, {&demo, 350, 190}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // Sets the answerer directly because the three dialogs are handled here through their common
    // base class, while Run works on one concrete type.
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      PumpMessages();
      auto& b = dynamic_cast<CBindDialogBase&>(d);
      CRect client;
      b.GetClientRect(&client);
      EXPECT_EQ(client.Width(), c.width);
      EXPECT_EQ(client.Height(), c.height);
      const int w = c.width, h = c.height;
      EXPECT_EQ(b.m_rcPrompt, CRect(20, 15, w - 20, 85));
      // The buttons are placed from the bottom edge: at a height of 240 they run from 195 to 223,
      // and at 190 from 145 to 173. Their horizontal places are the same at every width.
      EXPECT_EQ(ChildRect(b, b.m_btnConfirm.m_hWnd), CRect(40, h - 45, 135, h - 17));
      EXPECT_EQ(ChildRect(b, b.m_btnCancel.m_hWnd), CRect(165, h - 45, 260, h - 17));
      EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(b.m_hWnd, IDCANCEL)));
      // The demo dialog has no password edit, so these places are checked only where that window
      // was created.
      if (b.m_editPassword.m_hWnd) {
        EXPECT_EQ(ChildRect(b, b.m_editPassword.m_hWnd), CRect(20, 80, w - 20, 110));
        EXPECT_EQ(ChildRect(b, b.m_staticError.m_hWnd), CRect(20, 120, 290, 146));
      }
      if (&b == &demo) {
        // The radios are 130 wide and centred, and stacked 30 apart from 50 down. At a width of
        // 350 they run from 110 to 240, the second one from 80 to 110.
        for (int i = 0; i < 2; ++i)
          EXPECT_EQ(ChildRect(b, demo.m_radios[i].m_hWnd), CRect((w - 130) / 2, 50 + 30 * i, (w - 130) / 2 + 130, 80 + 30 * i));
      }
      return IDCANCEL;
    });
    EXPECT_EQ(c.dialog->DoModal(), IDCANCEL);
  }
}

// Renders each dialog in both themes to its own file. The checks cover whether each picture could
// be written, not what it shows.
TEST_F(BindDialogTest, PicturesInBothThemes) {
  for (int theme : {0, 1}) {
    // Set before the dialogs are made, so that they are built and drawn in the theme being
    // pictured. TearDown puts theme 0 back.
    SetTheme(theme);
    const std::string suffix = theme ? "-white.png" : ".png";
    CDlgConfirmPwd confirm(&parent);
    confirm.SetLoginName(u"61000001");
    confirm.SetAccount(u"51000002");
    confirm.SetPromptMode(0);
    Run<CDlgConfirmPwd>(confirm, [&](CDlgConfirmPwd& dlg) {
      Confirm(dlg, u"wrong");
      // A failed bind is posted so that the picture includes the error line.
      Post(dlg, WM_BIND_DEMO_RESULT, -5, BindRecorder::Record(0, "51000002", "RA0004", "wrong"));
      EXPECT_TRUE(RenderWindowToPng(&dlg, VRM2_TEST_OUTPUT_DIR "/login/confirm-pwd-error" + suffix));
      return IDCANCEL;
    });
    CDlgBindRealAccount real(&parent);
    real.m_strRealAccount = u"61000001";
    real.SetPrompt();
    Run<CDlgBindRealAccount>(real, [&](CDlgBindRealAccount& dlg) {
      dlg.m_editPassword.SetWindowText(u"demo123");
      EXPECT_TRUE(RenderWindowToPng(&dlg, VRM2_TEST_OUTPUT_DIR "/login/bind-real" + suffix));
      return IDCANCEL;
    });
    CDLgBindDemoAccount demo(&parent);
    demo.SetDemoList({DemoAccount("51000004"), DemoAccount("51000005")});
    Run<CDLgBindDemoAccount>(demo, [&](CDLgBindDemoAccount& dlg) {
      // Chooses the second account, so that the picture shows a checked radio beside an unchecked
      // one.
      dlg.SelectAccount(1501);
      PumpMessages();
      EXPECT_TRUE(RenderWindowToPng(&dlg, VRM2_TEST_OUTPUT_DIR "/login/bind-demo" + suffix));
      return IDCANCEL;
    });
  }
}

// The keys table's rows (support/WindowKeysTable.h): the password confirmation and the two
// binding dialogs over the parent, whose box has the keyboard.
TEST_F(BindDialogTest, ByTheKeys) {
  CWnd box;
  // Stops the test if the parent's box cannot be set up, since the rows below start from it having
  // the keyboard.
  ASSERT_TRUE(keystable::KeysInABoxOf(parent, box));
  constexpr UINT kPassword = CBindDialogBase::kPasswordEditId, kConfirm = CBindDialogBase::kConfirmButtonId,
                 kCancel = CBindDialogBase::kCancelButtonId;
  std::vector<keystable::Row> rows;
  // Each row builds its dialog inside the callable, so every run starts with a new one. The ids at
  // the end are the controls expected in that dialog.
  rows.push_back(keystable::Row{"CDlgConfirmPwd", "", [&] {
                                  CDlgConfirmPwd d(&parent);
                                  return keystable::Ran(d.DoModal());
                                }, {kPassword, kConfirm, kCancel}});
  rows.push_back(keystable::Row{"CDlgBindRealAccount", "", [&] {
                                  CDlgBindRealAccount d(&parent);
                                  return keystable::Ran(d.DoModal());
                                }, {kPassword, kConfirm, kCancel}});
  // The demo binding lists the demo accounts to choose (none here): its buttons.
  rows.push_back(keystable::Row{"CDLgBindDemoAccount", "", [&] {
                                  CDLgBindDemoAccount d(&parent);
                                  return keystable::Ran(d.DoModal());
                                }, {kConfirm, kCancel}});
  // The confirm and cancel ids and the effect of Enter are the same in the three dialogs, so they
  // are filled in here and not in each row.
  for (keystable::Row& row : rows) {
    // Return in the password box confirms nothing: 確定 does.
    row.confirm = kConfirm, row.cancel = kCancel, row.enter = keystable::Does::kNothing;
    keystable::CheckRow(row);
  }
  // The same rows serve the words check, so a dialog added above is covered by both tables.
  wordstable::CheckRows(rows);
}
