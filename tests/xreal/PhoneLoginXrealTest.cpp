// Logging in by mobile number on a real X display: the number typed and the login clicked reach
// the main frame; a lookup that asks for a password shows the confirmation dialog, where a wrong
// password typed and confirmed with the pointer shows the service's refusal in the red line and
// Escape closes it, leaving the login window idle.
#include <gtest/gtest.h>

#include "XrealKit.h"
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

}  // namespace xreal
