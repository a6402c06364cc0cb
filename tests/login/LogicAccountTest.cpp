// The login user parked in the client, the two account tests that choose the login path, and the
// delivery of a login-lookup result through slot 1.
#include <gtest/gtest.h>

#include <thread>

#include "LogicFixture.h"
#include "fakes/RecordingWindow.h"
#include "support/MessageLoop.h"

namespace {

// Checks the account client without a service behind it: the rules that sort phone numbers and
// account numbers by their text, the login user it keeps, the settings it reads from the client
// file, and the delivery of lookup results. The phone rule looks only at the length and the first
// character, so letters pass. In the delivery tests a worker calls DeliverPhoneLogin, the
// installed callback posts the record to a window, and the test thread serves messages or waits
// for the workers before it checks. A record is a bare pointer with one owner at a time, so each
// of these tests also settles who frees it.
TEST_F(LogicTest, PhoneNumberIsElevenCharactersStartingWithOne) {
  struct Case {
    const char16_t* text;
    bool phone;
  } cases[] = {
      {u"13800000001", true},   {u"1abcdefghij", true},  {u"1380000000", false},
      {u"138000000012", false}, {u"23800000001", false}, {u"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Logic::IsPhoneNumber(c.text), c.phone) << CString(c.text).ToUtf8();
}

// In these cases a number is real only with 8 or 9 characters and a start other than "51". So
// 610000012 with nine characters is real, while 6100000123 with ten is demo.
TEST_F(LogicTest, DemoAccountsByLengthAndPrefix) {
  struct Case {
    const char16_t* account;
    bool demo;
  } cases[] = {
      {u"51000001", true},   // 8 characters starting "51"
      {u"61000001", false},  // 8 characters, another start: real
      {u"510000012", true},  // 9 characters starting "51"
      {u"610000012", false},
      {u"5100001", true},    // 7 characters: demo whatever the start
      {u"80001", true},      // the demo broker's accounts
      {u"6100000123", true},  // 10 characters
  };
  for (const Case& c : cases) EXPECT_EQ(Logic::IsDemoAccountNumber(c.account), c.demo) << CString(c.account).ToUtf8();
}

// The phone is the remembered name only if the login went by phone and a phone is set; otherwise
// it is the account. In the third case a phone is set but byPhone is 0, so 80002 is remembered.
TEST_F(LogicTest, LoginUserAndModeAreKeptAndNameTheRememberedUser) {
  Logic* logic = Logic::GetInstance();
  struct Case {
    const char16_t* phone;
    const char16_t* account;
    int byPhone;
    const char16_t* userName;
  } cases[] = {
      {u"13800000001", u"61000001", 1, u"13800000001"},  // a phone user remembers the phone
      {u"", u"80001", 0, u"80001"},
      {u"13800000001", u"80002", 0, u"80002"},
      {u"", u"80003", 1, u"80003"},  // no phone to remember
  };
  for (const Case& c : cases) {
    logic->SetLoginUser(c.phone, c.account, u"pw", 0, c.byPhone);
    EXPECT_EQ(logic->GetMobilePhone(), CString(c.phone));
    EXPECT_EQ(logic->GetAccount(), CString(c.account));
    EXPECT_EQ(logic->GetPassword(), CString(u"pw"));
    EXPECT_EQ(logic->GetByPhone(), c.byPhone);
    CString name, password;
    // Through the interface pointer the calls reach the forms that fill a reference, beside
    // Logic's own GetPassword, which returns the text.
    ILoginIdentity* identity = logic;
    identity->GetUserName(name);
    identity->GetPassword(password);
    EXPECT_EQ(name, CString(c.userName));
    EXPECT_EQ(password, CString(u"pw"));
  }
  logic->SetLoginMode(1, u"13800000001");
  EXPECT_EQ(logic->loginMode, 1);
  EXPECT_EQ(logic->loginModeText, CString(u"13800000001"));
}

TEST_F(LogicTest, SettingsAreReadOnEveryUse) {
  EXPECT_EQ(Logic::GetCenterUrl(), CString());
  // The file changes between two reads with no reload call, so a value kept from the first read
  // would fail the checks below.
  home.Write("config/zkclt.ini",
             "[PhoneAccount]\nCenterUrl=http://127.0.0.1:18603\nWebUrl=http://127.0.0.1:18603/demo\nLoginName=abc\n");
  EXPECT_EQ(Logic::GetCenterUrl(), CString(u"http://127.0.0.1:18603"));
  EXPECT_EQ(Logic::GetWebUrl(), CString(u"http://127.0.0.1:18603/demo"));
  EXPECT_EQ(Logic::GetLoginName(), CString(u"abc"));
}

constexpr UINT kLogicAccountPhoneLoginMessage = 0x78B;

// What the login window installs: post the record to the context window, which then owns it.
int PostPhoneLogin(HWND context, PhoneLoginResult* record) {
  // The disposer frees the record if the message cannot be delivered; after delivery that is the
  // receiver's duty.
  PostMessageW(context, kLogicAccountPhoneLoginMessage, 0, LPARAM(record), DeleteLParam<PhoneLoginResult>);
  return 0;
}

TEST_F(LogicTest, SlotOneCallbackRunsOnTheWorkerAndPostsToTheContextWindow) {
  RecordingWindow window;
  std::thread::id callbackThread;
  // The callback captures nothing, so it reaches the local callbackThread through this static
  // pointer, which is set anew on each run.
  static std::thread::id* seen = nullptr;
  seen = &callbackThread;
  Logic::GetInstance()->SetPhoneLoginCallback([](HWND context, PhoneLoginResult* record) {
    *seen = std::this_thread::get_id();
    return PostPhoneLogin(context, record);
  });
  ASSERT_TRUE(StartWorker([&] {
    auto* record = new PhoneLoginResult;
    record->status = 16;
    record->account = "61000001";
    Logic::GetInstance()->DeliverPhoneLogin(window.hwnd, record);
  }));
  ASSERT_TRUE(PumpUntil([&] { return !window.Of(kLogicAccountPhoneLoginMessage).empty(); }));
  auto got = window.Of(kLogicAccountPhoneLoginMessage);
  ASSERT_EQ(got.size(), 1u);
  std::unique_ptr<PhoneLoginResult> record(reinterpret_cast<PhoneLoginResult*>(got[0].lParam));
  EXPECT_EQ(record->status, 16);
  EXPECT_EQ(record->account, "61000001");
  // The callback stores its thread id before it posts, so the id is complete once the message has
  // arrived. It ran on the worker, while the window handled the message on this thread.
  EXPECT_NE(callbackThread, std::this_thread::get_id());
  EXPECT_EQ(got[0].thread, std::this_thread::get_id());
}

TEST_F(LogicTest, AResultWithoutReceiverIsFreedAndLogged) {
  // No callback installed: the record is freed (the sanitizer build checks no leak) and logged.
  ASSERT_TRUE(StartWorker([] { Logic::GetInstance()->DeliverPhoneLogin(nullptr, new PhoneLoginResult); }));
  // The log line is written on the worker, so the log is read only after the worker has ended.
  ASSERT_TRUE(vthread::WaitForWorkers(20000));
  EXPECT_TRUE(Logged("no receiver for the phone login result"));
}

TEST_F(LogicTest, ARecordPostedToADestroyedWindowIsFreedByItsDisposer) {
  static int freed = 0;
  // The counter is static because the disposer captures nothing; the reset keeps a repeated run in
  // the same process from starting at the old count.
  freed = 0;
  HWND gone = nullptr;
  {
    // The window is destroyed at the end of this block, and only its handle value is kept.
    RecordingWindow window;
    gone = window.hwnd;
  }
  Logic::GetInstance()->SetPhoneLoginCallback([](HWND context, PhoneLoginResult* record) {
    const BOOL posted = PostMessageW(context, kLogicAccountPhoneLoginMessage, 0, LPARAM(record), [](WPARAM, LPARAM l) {
      delete reinterpret_cast<PhoneLoginResult*>(l);
      ++freed;
    });
    // Nothing is deleted here when the post fails: the disposer has that duty, and a second delete
    // would free the record twice.
    return posted ? 0 : 1;
  });
  ASSERT_TRUE(StartWorker([gone] { Logic::GetInstance()->DeliverPhoneLogin(gone, new PhoneLoginResult); }));
  // No window is left to receive a message, so the test waits for the worker itself.
  ASSERT_TRUE(vthread::WaitForWorkers(20000));
  EXPECT_EQ(freed, 1);
}

}  // namespace
