// Logging in by mobile number on a real X display: the number typed and the login clicked reach
// the main frame; a lookup that asks for a password shows the confirmation dialog, where a wrong
// password typed and confirmed with the pointer shows the service's refusal in the red line and
// Escape closes it, leaving the login window idle; the dialog names the account whose password it
// checks, and that password confirmed leads on to the main frame.
#include <gtest/gtest.h>

#include "XrealKit.h"
#include "demoserver/Broker.h"
#include "platform/wire/SessionCommands.h"

namespace xreal {

class PhoneLoginXreal : public XrealTest {
 protected:
  // The password confirmation dialog: a visible top-level window with the password edit 1005.
  static const UiWindow* ConfirmDialog(const UiLayout& l, const QString& login) {
    return l.Find([&](const UiWindow& w) {
      return !w.Child() && w.Visible() && w.Hwnd() != login && l.Control(w.Hwnd(), 1005) != nullptr;
    });
  }
  void ClickLogin() {
    std::optional<UiLayout> l = Term().Layout();
    ASSERT_TRUE(l);
    const UiWindow* button = l->Control(loginHwnd_, kLoginButtonId);
    ASSERT_NE(button, nullptr);
    std::optional<QPoint> at = Term().Centre(*button);
    ASSERT_TRUE(at);
    X().Click(*at);
  }
};

TEST_F(PhoneLoginXreal, AMobileNumberReachesTheMainFrame) {
  ASSERT_TRUE(Term().Start());
  ASSERT_TRUE(WaitForLoginWindow()) << "the login window did not show";
  ASSERT_NO_FATAL_FAILURE(FillLogin("13800000001", "demo123"));
  ASSERT_NO_FATAL_FAILURE(ClickLogin());
  ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not open";
  const size_t phoneLogins = Brk().Server().WithBroker([](demo::Broker& b) {
    return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_USER_PHONE_LOGIN).size();
  });
  EXPECT_EQ(phoneLogins, 1u);
  Term().Shot("phone-main-frame");
}

TEST_F(PhoneLoginXreal, TheConfirmationDialogShowsARefusalAndEscapeClosesIt) {
  ASSERT_TRUE(Term().Start());
  ASSERT_TRUE(WaitForLoginWindow()) << "the login window did not show";
  ASSERT_NO_FATAL_FAILURE(FillLogin("13800000004", "demo123"));
  ASSERT_NO_FATAL_FAILURE(ClickLogin());
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return ConfirmDialog(now, loginHwnd_) != nullptr; });
  ASSERT_TRUE(l) << "the confirmation dialog did not show";
  const QString dialog = ConfirmDialog(*l, loginHwnd_)->Hwnd();
  const UiWindow* edit = l->Control(dialog, 1005);
  std::optional<QPoint> at = Term().Centre(*edit);
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, edit->Hwnd()); }, 10s));
  X().Type("wrong");
  const UiWindow* confirm = l->Control(dialog, 1);
  ASSERT_NE(confirm, nullptr);
  at = Term().Centre(*confirm);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* line = now.Control(dialog, 2062);
    return line && line->Text().contains("RA0004");
  });
  ASSERT_TRUE(l) << "the refusal did not show in the red line";
  Term().Shot("confirm-refused");
  X().Key("Escape");
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* login = now.ByHwnd(loginHwnd_);
    const UiWindow* button = now.Control(loginHwnd_, kLoginButtonId);
    return !ConfirmDialog(now, loginHwnd_) && login && login->Visible() && button && button->Enabled();
  });
  ASSERT_TRUE(l) << "the login window is not idle again";
  const size_t logins = Brk().Server().WithBroker([](demo::Broker& b) {
    return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_USER_PHONE_LOGIN).size() +
           b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_USER_LOGIN).size();
  });
  EXPECT_EQ(logins, 0u);
}

TEST_F(PhoneLoginXreal, TheConfirmationNamesTheCheckedAccountAndLeadsToTheMainFrame) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  ASSERT_TRUE(Term().Start());
  ASSERT_TRUE(WaitForLoginWindow()) << "the login window did not show";
  // The customer's own real account takes demo123; the listed demo account 51000007 has its own
  // password, demo789.
  ASSERT_NO_FATAL_FAILURE(FillLogin("13800000004", "demo123"));
  ASSERT_NO_FATAL_FAILURE(ClickLogin());
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* d = ConfirmDialog(now, loginHwnd_);
    return d && d->Xid() && OnScreen(d->Xid());
  });
  ASSERT_TRUE(l) << "the confirmation dialog did not show";
  const QString dialog = ConfirmDialog(*l, loginHwnd_)->Hwnd();
  const QString prompt = (*l->ByHwnd(dialog)->Spot("prompt"))["text"].toString();
  EXPECT_TRUE(prompt.contains("51000007")) << prompt.toStdString();
  EXPECT_FALSE(prompt.contains("61000006")) << "the prompt names an account the dialog does not check: " << prompt.toStdString();
  Term().Shot("confirm-prompt");
  const UiWindow* edit = l->Control(dialog, 1005);
  std::optional<QPoint> at = Term().Centre(*edit);
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, edit->Hwnd()); }, 10s));
  X().Type("demo789");
  at = Term().Centre(*l->Control(dialog, 1));
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  X().Click(*at);
  ASSERT_TRUE(WaitForMainFrame()) << "the confirmed password did not lead to the main frame";
  // The customer's own real account is the one logged in, with the login window's password.
  const bool realLoggedIn = Brk().Server().WithBroker([](demo::Broker& b) {
    auto it = b.Book().accounts.find(61000006);
    return it != b.Book().accounts.end() && !it->second.tokens.empty();
  });
  EXPECT_TRUE(realLoggedIn) << "61000006 holds no session";
  Term().Shot("confirmed-main-frame");
}

}  // namespace xreal
