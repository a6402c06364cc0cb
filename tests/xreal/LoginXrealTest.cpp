// The login window on a real X display: a user types with the keyboard and clicks with the pointer.
#include <gtest/gtest.h>

#include <algorithm>

#include "XrealKit.h"
#include "platform/wire/SessionCommands.h"

namespace xreal {
namespace {

class LoginXreal : public XrealTest {
 protected:
  size_t LoginsSent() {
    return Brk().Server().WithBroker(
        [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_USER_LOGIN).size(); });
  }
  std::optional<QPoint> ControlCentre(int id) {
    std::optional<UiLayout> l = Term().Layout();
    if (!l) return std::nullopt;
    const UiWindow* w = l->Control(loginHwnd_, id);
    return w ? Term().Centre(*w) : std::nullopt;
  }
};

// How the login is given: a click on the login button, or Enter in the password box.
enum class Submit { kClick, kEnter };

class LoginSubmitXreal : public LoginXreal, public ::testing::WithParamInterface<Submit> {};

TEST_P(LoginSubmitXreal, TheDemoAccountReachesTheMainFrame) {
  ASSERT_TRUE(Term().Start());
  ASSERT_TRUE(WaitForLoginWindow()) << "the login window did not show";
  Term().Shot("1-login");
  ASSERT_NO_FATAL_FAILURE(FillLogin("80001", "demo123"));
  Term().Shot("2-typed");
  if (GetParam() == Submit::kClick) {
    std::optional<QPoint> button = ControlCentre(kLoginButtonId);
    ASSERT_TRUE(button);
    X().Click(*button);
  } else {
    X().Key("Return");
  }
  std::optional<UiLayout> l = WaitForMainFrame();
  ASSERT_TRUE(l) << "the main frame did not open";
  EXPECT_EQ(LoginsSent(), 1u);
  const std::vector<std::string> lines = Term().LogLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Login btn Click begin!"), lines.end());
  Term().Shot("3-main-frame");
}

INSTANTIATE_TEST_SUITE_P(, LoginSubmitXreal, ::testing::Values(Submit::kClick, Submit::kEnter),
                         [](const auto& info) { return info.param == Submit::kClick ? "ByClick" : "ByEnter"; });

TEST_F(LoginXreal, AWrongPasswordShowsTheRefusalInTheLoginWindow) {
  ASSERT_TRUE(Term().Start());
  ASSERT_TRUE(WaitForLoginWindow());
  ASSERT_NO_FATAL_FAILURE(FillLogin("80001", "bad"));
  std::optional<QPoint> button = ControlCentre(kLoginButtonId);
  ASSERT_TRUE(button);
  X().Click(*button);
  // The broker refuses; the login window stays, idle again, with the refusal as its tip.
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* login = now.ByHwnd(loginHwnd_);
    if (!login || !login->Visible()) return false;
    std::optional<QJsonObject> tip = login->Spot("tip");
    return tip && !(*tip)["text"].toString().isEmpty() && LoginsSent() == 1;
  });
  ASSERT_TRUE(l) << "no refusal showed in the login window";
  const UiWindow* frame = l->ByHwnd(frameHwnd_);
  EXPECT_TRUE(!frame || !frame->Visible());
  Term().Shot("refused");
}

// Under a window manager (which reparents, decorates and focuses windows) the same login works.
TEST_F(LoginXreal, UnderAWindowManagerAClickLogsIn) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_TRUE(Term().Start());
  ASSERT_TRUE(WaitForLoginWindow());
  ASSERT_NO_FATAL_FAILURE(FillLogin("80001", "demo123"));
  std::optional<QPoint> button = ControlCentre(kLoginButtonId);
  ASSERT_TRUE(button);
  X().Click(*button);
  ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not open";
  Term().Shot("main-frame");
}

TEST_F(LoginXreal, CancelEndsTheProgram) {
  ASSERT_TRUE(Term().Start());
  ASSERT_TRUE(WaitForLoginWindow());
  std::optional<QPoint> cancel = ControlCentre(kCancelButtonId);
  ASSERT_TRUE(cancel);
  X().Click(*cancel);
  EXPECT_TRUE(Term().Process().WaitExit(30s).has_value()) << "the program still runs after Cancel";
}

}  // namespace
}  // namespace xreal
