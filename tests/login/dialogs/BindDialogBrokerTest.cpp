// The real binding dialog against the demo broker's account service: a wrong password shows the
// service's refusal, the right one hands the bound account to the parent.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "../DemoServiceFixture.h"
#include "core/LangPublic.h"
#include "login/dialogs/DlgBindRealAccount.h"
#include "support/MessageLoop.h"
#include "support/WndTestKit.h"

// Drives the real-account binding dialog through a wrong and then a right password, with the
// account service answering in place of a recorder. The parent window's handler keeps each bind
// result that reaches it and takes ownership of the record carried in lParam. The modal answerer
// runs inside DoModal, so it can type, post the confirm message and pump until the service's reply
// has arrived.
class BindDialogBrokerTest : public DemoServiceTest {
 protected:
  void SetUp() override {
    DemoServiceTest::SetUp();
    EnsureGuiApp();
    parent.handler = [this](UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
      if (msg != WM_BIND_REAL_RESULT && msg != WM_BIND_DEMO_RESULT) return false;
      messages.push_back(msg);
      records.emplace_back(reinterpret_cast<BindResult*>(lParam));
      *result = 0;
      return true;
    };
    ASSERT_TRUE(parent.CreatePopup(CRect(50, 50, 750, 650)));
  }
  void TearDown() override {
    CDialog::SetModalAnswerer(nullptr);
    if (parent.m_hWnd) parent.DestroyWindow();
    DemoServiceTest::TearDown();
  }

  RecordingWnd parent;
  std::vector<UINT> messages;
  std::vector<std::unique_ptr<BindResult>> records;
};

TEST_F(BindDialogBrokerTest, TheRealAccountIsBoundWithItsPassword) {
  CDlgBindRealAccount d(&parent);
  d.mode = 4102;
  d.m_strRealAccount = u"61000001";
  d.m_strLoginAccount = u"51000001";
  d.SetPrompt();
  // Copied out while the first error is showing, so it can be checked after the second attempt and
  // the end of the dialog.
  CString refusal;
  CDialog::SetModalAnswerer([&](CDialog&) -> INT_PTR {
    PumpMessages();
    d.m_editPassword.SetWindowText(u"not-it");
    d.PostMessage(CBindDialogBase::kMsgConfirm, 1, 0);
    EXPECT_TRUE(PumpUntil([&] { return !d.m_strError.IsEmpty(); }));
    refusal = d.m_strError;
    d.m_editPassword.SetWindowText(u"demo123");
    d.PostMessage(CBindDialogBase::kMsgConfirm, 1, 0);
    EXPECT_TRUE(PumpUntil([&] { return !d.IsModalLoopRunning(); }));
    // This value does not reach the caller: the dialog has already ended itself, so DoModal
    // returns IDOK.
    return IDCANCEL;
  });
  EXPECT_EQ(d.DoModal(), IDOK);
  EXPECT_NE(refusal.Find(u"RA0004"), -1) << refusal.ToUtf8();
  // The result is posted to the parent, so it may still be queued when DoModal returns.
  ASSERT_TRUE(PumpUntil([&] { return !records.empty(); }));
  ASSERT_EQ(messages, std::vector<UINT>{WM_BIND_REAL_RESULT});
  EXPECT_EQ(records[0]->customerNumber, "61000001");
  EXPECT_EQ(records[0]->isReal, 1);
  EXPECT_EQ(records[0]->code, 0);
}
