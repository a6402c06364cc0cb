// The login progress window: progress states into texts and posts to the login window, the
// retry countdown on timer 100, the link states and the ownership of every posted text.
#include <cstdlib>
#include <memory>

#include "core/CurrentUser.h"
#include "fakes/RecordingWindow.h"
#include "platform/win/qt/ComboBox.h"
#include "trading/ControllerKit.h"
#include "trading/TradeMessages.h"

namespace {

// Creates a real login dialog and makes the notify window the current user's target, so whatever
// the controller sends to the login window ends up in posts, in order of arrival.
class LoginProgressTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    CLoginDlg::RegisterTemplate();
    g_pLoginDlg = new CLoginDlg;
    ASSERT_TRUE(g_pLoginDlg->Create(CLoginDlg::kTemplateId));
    notify.onMessage = [this](UINT msg, WPARAM wParam, LPARAM lParam) -> LRESULT {
      if (msg != trademsg::kLoginNotify) return 0;
      // The meaning of lParam depends on wParam: 0 and 1 carry a heap CString that this handler
      // now owns, while 2 and 3 carry a plain number. For a text, lParam is zeroed after the copy
      // so that no pointer to the freed string stays in the record.
      Post p{wParam, lParam, CString()};
      if (wParam <= 1) {
        std::unique_ptr<CString> text(reinterpret_cast<CString*>(lParam));  // the receiver frees it
        p.text = *text;
        p.lParam = 0;
      }
      posts.push_back(p);
      return 0;
    };
    CCurrentUser::GetInstance()->hWnd = notify.hwnd;
    CCurrentUser::GetInstance()->message = trademsg::kLoginNotify;
  }
  void TearDown() override {
    // Cleared before the base teardown, so nothing sent during it is aimed at the notify window.
    CCurrentUser::GetInstance()->hWnd = nullptr;
    ControllerTest::TearDown();
  }
  struct Post {
    WPARAM wParam;
    LPARAM lParam;
    CString text;
  };
  // Posts wait in the message queue, so it is pumped first. The swap leaves the member empty, and
  // each call therefore returns just what came in since the call before.
  std::vector<Post> Take() {
    PumpMessages();
    std::vector<Post> out;
    out.swap(posts);
    return out;
  }
  // Finds out whether the countdown timer exists by killing it, since a successful kill proves it
  // was there. The timer is then set again with period, which restarts its interval, so a test
  // that changed the real interval must keep period in step with it.
  bool CountdownRuns() {
    bool ran = g_pLoginDlg->KillTimer(CLoginDlg::kTimerCountdown);
    if (ran) g_pLoginDlg->SetTimer(CLoginDlg::kTimerCountdown, period);
    return ran;
  }
  UINT period = 1000;
  RecordingWindow notify;
  std::vector<Post> posts;
};

TEST_F(LoginProgressTest, TheWindowStartsHiddenAndEmpty) {
  EXPECT_FALSE(g_pLoginDlg->IsWindowVisible());
  EXPECT_TRUE(g_pLoginDlg->account.IsEmpty());
  EXPECT_TRUE(g_pLoginDlg->password.IsEmpty());
  EXPECT_TRUE(g_pLoginDlg->stateText.IsEmpty());
  EXPECT_EQ(g_pLoginDlg->retryCountdown, 0);
  HWND box = ::GetDlgItem(g_pLoginDlg->m_hWnd, CLoginDlg::kAccountBox);
  WCHAR name[32] = {};
  GetClassNameW(box, name, 32);
  EXPECT_EQ(CString(name), CString(u"ComboBox"));
  // The text set below already has 20 characters, so the typed x must be dropped for the length to
  // stay within the limit.
  HWND password = ::GetDlgItem(g_pLoginDlg->m_hWnd, CLoginDlg::kPasswordBox);
  ::SetWindowTextW(password, u"12345678901234567890");
  ::SendMessageW(password, WM_CHAR, 'x', 0);
  EXPECT_LE(GetWindowCString(password).GetLength(), 20);
}

TEST_F(LoginProgressTest, StatesTurnIntoTexts) {
  // Each row: state, code, then per session -1, 0, 1 the post (-1: none) and its text.
  struct Expect {
    int wParam;  // -1: nothing posted
    const char16_t* text;
  };
  // Reading a row: state 7 with code 36 posts wParam 1 and "T26108(36)" for session 0, and nothing
  // for sessions -1 and 1. States 0 and 1 differ from the rest in posting an empty text for all
  // three sessions.
  const struct {
    int state, code;
    Expect bySession[3];
  } rows[] = {
      {0, 0, {{0, u""}, {0, u""}, {0, u""}}},
      {1, 0, {{0, u""}, {0, u""}, {0, u""}}},
      {2, 0, {{-1, u""}, {0, u"T7009"}, {-1, u""}}},
      {3, 0, {{-1, u""}, {-1, u""}, {-1, u""}}},
      {4, 1, {{-1, u""}, {1, u"T7012"}, {-1, u""}}},
      {4, 0, {{-1, u""}, {0, u"T7012"}, {-1, u""}}},
      {5, 0, {{-1, u""}, {0, u"T7021"}, {-1, u""}}},
      {6, 0, {{-1, u""}, {-1, u""}, {-1, u""}}},
      {7, 36, {{-1, u""}, {1, u"T26108(36)"}, {-1, u""}}},
      {8, 0, {{-1, u""}, {1, u"T23230"}, {-1, u""}}},
      {9, 0, {{-1, u""}, {1, u"T23239"}, {-1, u""}}},
      {10, 0, {{-1, u""}, {-1, u""}, {-1, u""}}},
      {11, 0, {{-1, u""}, {-1, u""}, {-1, u""}}},
      {12, 0, {{-1, u""}, {1, u"T23248"}, {-1, u""}}},
      {13, 0, {{-1, u""}, {-1, u""}, {-1, u""}}},
      {14, 0, {{-1, u""}, {-1, u""}, {-1, u""}}},
  };
  for (const auto& row : rows) {
    for (int s = 0; s < 3; ++s) {
      int session = s - 1;
      // A marker text shows whether the state left stateText alone. The timer must be killed as
      // well, because CountdownRuns sets it again after state 13 and it would otherwise count as
      // running in the next round.
      g_pLoginDlg->stateText = u"before";
      g_pLoginDlg->KillTimer(CLoginDlg::kTimerCountdown);
      Take();
      SetLoginState(session, row.state, row.code);
      std::vector<Post> got = Take();
      const Expect& e = row.bySession[s];
      if (e.wParam < 0) {
        EXPECT_TRUE(got.empty()) << "state " << row.state << " session " << session;
        EXPECT_EQ(g_pLoginDlg->stateText, CString(u"before")) << "state " << row.state << " session " << session;
      } else {
        ASSERT_EQ(got.size(), 1u) << "state " << row.state << " session " << session;
        EXPECT_EQ(int(got[0].wParam), e.wParam) << "state " << row.state << " session " << session;
        EXPECT_EQ(got[0].text, CString(e.text)) << "state " << row.state << " session " << session;
        EXPECT_EQ(g_pLoginDlg->stateText, CString(e.text));
      }
      // State 13 posts nothing at once, yet it starts the timer for each of the three sessions.
      EXPECT_EQ(CountdownRuns(), row.state == 13) << "state " << row.state << " session " << session;
    }
  }
}

TEST_F(LoginProgressTest, RetryCountdown) {
  // The interval is a random draw of 500 to 4999 ms. Seeding, drawing and seeding again with the
  // same value lets the test know the interval the controller is about to draw, provided that its
  // draw is the first one after the second seeding.
  std::srand(7);
  period = UINT(std::rand() % 4500 + 500);
  std::srand(7);
  SetLoginState(0, 13, 0);
  EXPECT_EQ(g_pLoginDlg->retryCountdown, 10);
  EXPECT_GE(period, 500u);
  EXPECT_LE(period, 4999u);
  // Four ticks take the counter from 10 to 6 without a post; the texts begin with the tick that
  // reaches 5.
  for (int tick = 1; tick <= 4; ++tick) {
    vclock::Advance(period);
    EXPECT_TRUE(Take().empty()) << tick;
  }
  EXPECT_EQ(g_pLoginDlg->retryCountdown, 6);
  // Seven more ticks take the counter from 6 to -1. The last two both show 0, because the text
  // does not go below zero.
  const char16_t* texts[] = {u"T23221 5", u"T23221 4", u"T23221 3", u"T23221 2", u"T23221 1", u"T23221 0", u"T23221 0"};
  for (const char16_t* text : texts) {
    vclock::Advance(period);
    std::vector<Post> got = Take();
    ASSERT_EQ(got.size(), 1u) << WideToUtf8(text);
    EXPECT_EQ(got[0].wParam, 0u);
    EXPECT_EQ(got[0].text, CString(text));
  }
  EXPECT_EQ(g_pLoginDlg->retryCountdown, -1) << "the countdown goes on; only its text stops at 0";

  // Raised again: back to 10 with a new draw.
  SetLoginState(0, 13, 0);
  EXPECT_EQ(g_pLoginDlg->retryCountdown, 10);
  SetLoginState(-1, 0, 0);
  Take();
  vclock::Advance(10000);
  EXPECT_TRUE(Take().empty()) << "state 0 stopped the timer";
  // Early ticks are silent too, so the empty result above is not enough; the failing kill shows
  // that the timer itself is gone.
  EXPECT_FALSE(g_pLoginDlg->KillTimer(CLoginDlg::kTimerCountdown));
}

TEST_F(LoginProgressTest, LinkStates) {
  HWND account = ::GetDlgItem(g_pLoginDlg->m_hWnd, CLoginDlg::kAccountBox);
  HWND password = ::GetDlgItem(g_pLoginDlg->m_hWnd, CLoginDlg::kPasswordBox);
  ::SetWindowTextW(password, u"secret");
  // The rows run in order on one dialog. State 3 comes right after state 1 so that its enabling of
  // the boxes can be seen although it posts nothing, and state 2 must send its two posts in the
  // order given.
  const struct {
    int state;
    std::vector<std::pair<WPARAM, LPARAM>> posts;
    bool enabled;
  } rows[] = {{1, {{3, 1}}, false}, {0, {{3, 0}}, true}, {1, {{3, 1}}, false},
              {3, {}, true},        {2, {{2, 1}, {3, 2}}, true}};
  for (const auto& row : rows) {
    g_pLoginDlg->SetLinkState(row.state);
    std::vector<Post> got = Take();
    ASSERT_EQ(got.size(), row.posts.size()) << row.state;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].wParam, row.posts[i].first) << row.state;
      EXPECT_EQ(got[i].lParam, row.posts[i].second) << row.state;
    }
    EXPECT_EQ(IsWindowEnabled(account) != 0, row.enabled) << row.state;
    EXPECT_EQ(IsWindowEnabled(password) != 0, row.enabled) << row.state;
  }
  EXPECT_EQ(GetWindowCString(password), CString(u"secret")) << "disabling keeps the texts";
}

TEST_F(LoginProgressTest, TextsForAGoneOrMissingTargetAreFreed) {
  // Under LeakSanitizer a lost copy would show; here the posts simply fail without a leak.
  {
    // The window is destroyed at the end of the block while its handle stays in the current user,
    // so the next post goes to a dead handle.
    RecordingWindow gone;
    CCurrentUser::GetInstance()->hWnd = gone.hwnd;
  }
  SetLoginState(0, 7, 36);
  CCurrentUser::GetInstance()->hWnd = nullptr;
  SetLoginState(0, 2, 0);
  // With no target at all, the dialog still keeps the text.
  EXPECT_EQ(g_pLoginDlg->stateText, CString(u"T7009"));
  // A text still queued when the target goes is freed by the queue's disposer.
  {
    RecordingWindow late;
    CCurrentUser::GetInstance()->hWnd = late.hwnd;
    SetLoginState(0, 5, 0);
  }
  PumpMessages();
  EXPECT_TRUE(posts.empty());
}

}  // namespace
