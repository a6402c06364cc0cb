// The login window on a real X display: a user types with the keyboard and clicks with the pointer;
// its check box and login button show the keyboard's mark once keys move the keyboard, not after a
// click.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <thread>

#include "XrealKit.h"
#include "platform/wire/SessionCommands.h"

namespace xreal {
namespace {

constexpr int kLoginRememberId = 896;  // 記住我

// The logins the broker received.
size_t LoginsSentTo(Broker& broker) {
  return broker.Server().WithBroker(
      [](demo::Broker& b) { return b.Journal().Requests(demo::ServerKind::kTrade, wire::CMD_USER_LOGIN).size(); });
}

class LoginXreal : public XrealTest {
 protected:
  size_t LoginsSent() { return LoginsSentTo(Brk()); }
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

// A new user's first login offers the appearance choice. Under a window manager the user picks
// tiles, drags the small window by its background and confirms; the main frame follows with the
// choice stored.
TEST_F(LoginXreal, UnderAWindowManagerTheFirstRunChoiceTakesTilesADragAndItsConfirm) {
  constexpr int kConfirmId = 4100, kWhiteTile = 4001, kFourChartTile = 4005, kRedDownTile = 4007;
  if (!StartWindowManager()) GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_TRUE(Term().Start());
  ASSERT_TRUE(WaitForLoginWindow());
  ASSERT_NO_FATAL_FAILURE(FillLogin("80001", "demo123"));
  X().Key("Return");
  std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* confirm = now.Find([](const UiWindow& w) { return w.Id() == kConfirmId && w.Visible(); });
    const UiWindow* top = confirm ? now.ByHwnd(confirm->Parent()) : nullptr;
    return top && OnScreen(top->Xid());
  });
  ASSERT_TRUE(l) << "no first-run choice";
  const QString choice = l->Find([](const UiWindow& w) { return w.Id() == kConfirmId; })->Parent();
  const unsigned long xid = l->ByHwnd(choice)->Xid();
  const std::optional<QPoint> placed = X().Origin(xid);
  ASSERT_TRUE(placed);
  Term().Shot("1-choice");

  // A user's hand is slower than the program: each step is handled before the next comes.
  const auto handled = [&] { ASSERT_TRUE(Term().Layout()); };
  for (int tile : {kWhiteTile, kFourChartTile, kRedDownTile}) {
    const UiWindow* w = l->Control(choice, tile);
    ASSERT_NE(w, nullptr) << tile;
    std::optional<QPoint> at = Term().Centre(*w);
    ASSERT_TRUE(at);
    X().MoveTo(*at);
    handled();
    X().Press(1);
    handled();
    X().Release(1);
    handled();
  }

  // The background between the two rows of tiles drags the window along.
  const QPoint grip = *placed + QPoint(200, 115), by(60, 40);
  X().MoveTo(grip);
  handled();
  X().Press(1);
  handled();
  for (int step = 1; step <= 4; ++step) {
    X().MoveTo(grip + by * step / 4);
    handled();
  }
  X().Release(1);
  l = Term().WaitFor([&](const UiLayout&) { return X().Origin(xid) == *placed + by; }, 10s);
  ASSERT_TRUE(l) << "the choice did not follow the drag; it is at " << X().Origin(xid).value_or(QPoint()).x() << ","
                 << X().Origin(xid).value_or(QPoint()).y();
  Term().Shot("2-moved");

  const UiWindow* confirm = l->Control(choice, kConfirmId);
  ASSERT_NE(confirm, nullptr);
  std::optional<QPoint> at = Term().Centre(*confirm);
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not open";
  Term().Shot("3-main-frame");

  std::ifstream in(Term().Home() + "/UserData/80001/setting.ini");
  const std::string setting((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* line : {"Theme=1", "ChartMode=4", "UpDownColorMode=0"})
    EXPECT_NE(setting.find(line), std::string::npos) << line << " missing in\n" << setting;
}

TEST_F(LoginXreal, CancelEndsTheProgram) {
  ASSERT_TRUE(Term().Start());
  ASSERT_TRUE(WaitForLoginWindow());
  std::optional<QPoint> cancel = ControlCentre(kCancelButtonId);
  ASSERT_TRUE(cancel);
  X().Click(*cancel);
  EXPECT_TRUE(Term().Process().WaitExit(30s).has_value()) << "the program still runs after Cancel";
}

// The login window filled in by the pointer and the keys; 記住我 clicked twice (ticked and back):
// it has the keys and is drawn as without them. Tab and Shift+Tab: its mark shows; Tab on to 登錄:
// the mark is there, 記住我 is plain again; Space lets one login go.
class LoginKeysXreal : public XrealBareOrOpenboxTest {};

TEST_P(LoginKeysXreal, TheCheckBoxAndTheLoginButtonShowTheMarkOnceKeysMoveTheKeyboard) {
  ASSERT_TRUE(Term().Start());
  ASSERT_TRUE(WaitForLoginWindow()) << "the login window did not show";
  ASSERT_NO_FATAL_FAILURE(FillLogin("80001", "demo123"));
  std::optional<UiLayout> l = Term().Layout();
  ASSERT_TRUE(l);
  const UiWindow* remember = l->Control(loginHwnd_, kLoginRememberId);
  const UiWindow* login = l->Control(loginHwnd_, kLoginButtonId);
  ASSERT_TRUE(remember && login);
  const QString rememberHwnd = remember->Hwnd(), loginButton = login->Hwnd();
  const auto area = [&](const UiWindow& w) {
    const std::optional<QPoint> origin = X().Origin(w.Xid());
    return origin ? QRect(*origin + w.Rect().topLeft(), w.Rect().size()) : QRect();
  };
  const QRect rememberArea = area(*remember), loginArea = area(*login);
  ASSERT_FALSE(rememberArea.isEmpty() || loginArea.isEmpty());
  const std::optional<QPoint> tick = Term().Centre(*remember);
  ASSERT_TRUE(tick);
  // The pointer rests away from both, so that neither shows the pointer's hover.
  const QPoint rest = rememberArea.topLeft() + QPoint(-40, -40);
  X().MoveTo(rest);
  ASSERT_TRUE(WaitInputTaken());
  const QImage rememberAway = SettledScreen(rememberArea), loginAway = SettledScreen(loginArea);

  for (int i = 0; i < 2; ++i) HumanClick(*tick);
  X().MoveTo(rest);
  ASSERT_TRUE(WaitInputTaken());
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, rememberHwnd); }, 10s))
      << "the clicks did not give 記住我 the keys";
  EXPECT_EQ(SettledScreen(rememberArea), rememberAway) << "記住我 clicked shows a mark";
  Term().Shot("1-remember-clicked");

  X().Key("Tab");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return !TakesKeys(now, rememberHwnd); }, 10s)) << "Tab did not move the keys";
  X().Key("Tab", true);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, rememberHwnd); }, 10s))
      << "Shift+Tab did not bring the keys back to 記住我";
  EXPECT_NE(SettledScreen(rememberArea), rememberAway) << "記住我 reached by the keys shows no mark";
  Term().Shot("2-remember-by-keys");

  for (int tabs = 0; tabs < 6 && !TakesKeys(*Term().Layout(), loginButton); ++tabs) {
    const std::optional<UiLayout> before = Term().Layout();
    ASSERT_TRUE(before);
    X().Key("Tab");
    ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return now.focus != before->focus; }, 10s));
  }
  ASSERT_TRUE(TakesKeys(*Term().Layout(), loginButton)) << "Tab does not reach 登錄";
  EXPECT_NE(SettledScreen(loginArea), loginAway) << "登錄 reached by the keys shows no mark";
  EXPECT_EQ(SettledScreen(rememberArea), rememberAway) << "記住我 keeps a mark without the keys";
  Term().Shot("3-login-by-keys");

  X().Key("space");
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout&) { return LoginsSentTo(Brk()) == 1; }, 30s)) << "Space on 登錄 sent no login";
  std::this_thread::sleep_for(testwait::Budget(1s));
  EXPECT_EQ(LoginsSentTo(Brk()), 1u);
}

INSTANTIATE_TEST_SUITE_P(, LoginKeysXreal, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "UnderOpenbox" : "Bare"; });

}  // namespace
}  // namespace xreal
