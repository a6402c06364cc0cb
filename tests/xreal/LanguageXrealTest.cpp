// The interface language on a real X display: the login window's language mark opens its
// pop-up on the press and the row chosen there applies to the window at once; a language chosen
// in the frame is the language of the login window and the frame after the program is started
// again.
#include <gtest/gtest.h>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kLanguagePopupId = 1103;  // the login window's language pop-up
constexpr int kLanguageMenuBarId = 129;

// A caption without the blanks the login button spreads its caption with.
QString LanguageUnspaced(QString s) { return s.remove(' '); }

class LanguageXreal : public XrealTest {
 protected:
  // The pop-up, shown or not.
  const UiWindow* Popup(const UiLayout& l) {
    return l.Find([&](const UiWindow& w) { return w.Parent() == loginHwnd_ && w.Id() == kLanguagePopupId; });
  }

  // The login button's caption as the user reads it.
  QString LoginCaption(const UiLayout& l) {
    const UiWindow* button = l.Control(loginHwnd_, kLoginButtonId);
    return button ? LanguageUnspaced(button->Text()) : QString();
  }

  // Opens the frame's menu whose caption starts with `menu`, then walks the entries of `path`
  // (a sub-menu's entry opens it), with the pointer.
  void ChooseMenu(const QString& menu, const std::vector<QString>& path) {
    const auto entry = [&](const UiWindow& w, const QJsonObject& s) {
      return w.Id() == kLanguageMenuBarId && s["text"].toString().startsWith(menu);
    };
    std::optional<UiLayout> l = Term().WaitFor([&](const UiLayout& now) { return FindSpot(now, entry).has_value(); }, 10s);
    ASSERT_TRUE(l) << "no menu " << menu.toStdString();
    std::optional<QPoint> at = SpotPoint(*FindSpot(*l, entry));
    ASSERT_TRUE(at);
    X().Click(*at);
    for (const QString& item : path)
      ASSERT_TRUE(ChooseFromPopup([&](const QString& text) { return text.startsWith(item); })) << "no entry " << item.toStdString();
  }
};

TEST_F(LanguageXreal, TheLoginWindowsLanguageMarkOpensItsPopUpOnThePress) {
  ASSERT_TRUE(Term().Start());
  std::optional<UiLayout> l = WaitForLoginWindow();
  ASSERT_TRUE(l) << "the login window did not show";
  EXPECT_EQ(LoginCaption(*l).toStdString(), "登錄");  // the first run's traditional Chinese
  const std::optional<FoundSpot> mark = FindSpot(*l, [&](const UiWindow& w, const QJsonObject& s) {
    return w.Hwnd() == loginHwnd_ && s["name"].toString() == "language";
  });
  ASSERT_TRUE(mark);
  std::optional<QPoint> at = SpotPoint(*mark);
  ASSERT_TRUE(at);

  // The press opens the pop-up; it stays open while the button is held and after the release.
  X().MoveTo(*at);
  X().Press(1);
  l = Term().WaitFor([&](const UiLayout& now) { return Popup(now) && Popup(now)->Visible(); }, 10s);
  X().Release(1);
  ASSERT_TRUE(l) << "a press on the language mark opened no pop-up";
  Term().Layout();
  Term().Shot("1-language-pop-up");
  l = Term().WaitFor([&](const UiLayout& now) { return now.buttons == 0; }, 10s);
  ASSERT_TRUE(l && Popup(*l) && Popup(*l)->Visible()) << "the pop-up closed on the release";

  // Simplified Chinese: the login window reads it at once.
  const std::optional<FoundSpot> simplified = FindSpot(*l, [](const UiWindow& w, const QJsonObject& s) {
    return w.Id() == kLanguagePopupId && s["text"].toString() == QString::fromUtf8("简体");
  });
  ASSERT_TRUE(simplified) << "no simplified Chinese row in the pop-up";
  at = SpotPoint(*simplified);
  ASSERT_TRUE(at);
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) { return LoginCaption(now) == QString::fromUtf8("登录"); }, 10s);
  ASSERT_TRUE(l) << "the login window still reads " << LoginCaption(*Term().Layout()).toStdString();
  EXPECT_TRUE(Popup(*l) && !Popup(*l)->Visible()) << "the pop-up stayed open after the choice";
  Term().Shot("2-simplified");
}

TEST_F(LanguageXreal, TheLanguageChosenInTheFrameIsKeptAfterARestart) {
  ASSERT_NO_FATAL_FAILURE(LogInToMainFrame());
  ASSERT_NO_FATAL_FAILURE(ChooseMenu(QString::fromUtf8("系統"), {QString::fromUtf8("語言"), "English"}));
  std::optional<UiLayout> l = Term().WaitFor([](const UiLayout& now) {
    return FindSpot(now, [](const UiWindow& w, const QJsonObject& s) {
             return w.Id() == kLanguageMenuBarId && s["text"].toString() == "System(S)";
           }).has_value();
  }, 20s);
  ASSERT_TRUE(l) << "the frame's menus did not turn English";
  Term().Shot("1-english-frame");

  // The user leaves the program from its menu (the menu's exit asks nothing).
  ASSERT_NO_FATAL_FAILURE(ChooseMenu("System", {"Exit"}));
  ASSERT_TRUE(Term().Process().WaitExit(60s)) << "the program did not end";

  // Started again: the login window and then the frame are English.
  ASSERT_TRUE(Term().Start());
  l = WaitForLoginWindow();
  ASSERT_TRUE(l) << "the login window did not show again";
  EXPECT_EQ(LoginCaption(*l).toStdString(), "Login");
  Term().Shot("2-english-login");
  // The window remembers the account: the user gives the password.
  const UiWindow* account = l->Control(loginHwnd_, kAccountBoxId);
  ASSERT_TRUE(account && account->Text() == "80001") << "the account was not remembered";
  const UiWindow* password = l->Control(loginHwnd_, kPasswordId);
  ASSERT_NE(password, nullptr);
  std::optional<QPoint> at = Term().Centre(*password);
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, password->Hwnd()); }, 10s));
  X().Type("demo123");
  X().Key("Return");
  ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not open again";
  l = Term().WaitFor([](const UiLayout& now) {
    return FindSpot(now, [](const UiWindow& w, const QJsonObject& s) {
             return w.Id() == kLanguageMenuBarId && s["text"].toString() == "System(S)";
           }).has_value();
  }, 20s);
  EXPECT_TRUE(l) << "the frame is not English after the restart";
  Term().Shot("3-english-frame-after-restart");
}

}  // namespace
}  // namespace xreal
