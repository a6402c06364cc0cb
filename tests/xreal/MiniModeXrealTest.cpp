// The title bar's mini button on a user's folder after a long day of use
// (tests/fixtures/mini-mode-crash: English then simplified interface, the four-chart page in GMT+8,
// two styles, a custom period, restarts), on a real X display under a window manager, driven by
// the pointer: the user logs in by the mouse, agrees to the statement and clicks the button. The
// terminal used to end there with a segmentation fault: with the frame hidden, the quote board's
// horizontal bar never counted as shown, so every refit of its columns showed it and laid the
// board out again, until the stack ran out. The mini window comes, and the way back works.
#include <gtest/gtest.h>

#include <filesystem>

#include "XrealKit.h"

namespace xreal {
namespace {

constexpr int kMiniModeButtonId = 10004;   // the title bar's button to the mini window
constexpr int kMiniRestoreButtonId = 6502;  // the mini window's button back to the full window
constexpr int kMiniNarrowestWidth = 200;    // the mini window's narrowest width

class MiniModeXreal : public XrealTest {
 protected:
  // The screen the folder's user had: the board narrower than its columns once the frame hides.
  QSize ScreenSize() const override { return QSize(1920, 1080); }
};

TEST_F(MiniModeXreal, TheMiniButtonOnAFolderAfterALongDayOfUse) {
  ASSERT_TRUE(StartWindowManager()) << "no window manager (openbox) on this machine";
  namespace fs = std::filesystem;
  fs::create_directories(Term().Home());
  fs::copy(VRM2_SOURCE_DIR "/tests/fixtures/mini-mode-crash/UserData", Term().Home() + "/UserData",
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const auto& e : fs::recursive_directory_iterator(Term().Home() + "/UserData"))
    fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);

  // The folder remembers account 80001: the password by the mouse and the keys, the login button
  // by the mouse.
  ASSERT_TRUE(Term().Start());
  std::optional<UiLayout> l = WaitForLoginWindow();
  ASSERT_TRUE(l);
  const UiWindow* account = l->Control(loginHwnd_, kAccountBoxId);
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(account->Text(), QStringLiteral("80001"));
  const UiWindow* password = l->Control(loginHwnd_, kPasswordId);
  ASSERT_NE(password, nullptr);
  std::optional<QPoint> at = Term().Centre(*password);
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) { return TakesKeys(now, password->Hwnd()); }, 10s))
      << "a click into the password box did not give it the focus";
  X().Type("demo123");
  at = Term().Centre(*l->Control(loginHwnd_, kLoginButtonId));
  ASSERT_TRUE(at);
  X().Click(*at);
  ASSERT_TRUE(WaitForMainFrame()) << "the main frame did not open";
  Term().Shot("1-main-frame");

  l = Term().WaitFor([](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Id() == kMiniModeButtonId && w.Visible(); }) != nullptr;
  }, 20s);
  ASSERT_TRUE(l) << "no mini button on the title bar";
  at = Term().Centre(*l->Find([](const UiWindow& w) { return w.Id() == kMiniModeButtonId && w.Visible(); }));
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  Term().Layout();
  X().Click(*at);
  l = Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* restore = now.Find([](const UiWindow& w) { return w.Id() == kMiniRestoreButtonId && w.Visible(); });
    const UiWindow* frame = now.ByHwnd(frameHwnd_);
    return restore && restore->Xid() && OnScreen(restore->Xid()) && frame && !frame->Visible();
  }, 30s);
  ASSERT_TRUE(Term().Process().Running()) << "the terminal ended at the mini button";
  ASSERT_TRUE(l) << "the mini window did not take the frame's place";
  Term().Shot("2-mini-window");

  // The user drags the window's right edge in as far as it goes: the list keeps every column
  // title whole (the folder's interface is English, whose product names are long).
  {
    const UiWindow* restore = l->Find([](const UiWindow& w) { return w.Id() == kMiniRestoreButtonId && w.Visible(); });
    const UiWindow* mini = l->ByHwnd(restore->Parent());
    ASSERT_NE(mini, nullptr);
    const unsigned long miniXid = mini->Xid();
    const std::optional<QRect> before = X().Geometry(miniXid);
    ASSERT_TRUE(before);
    const QPoint edge(before->right(), before->top() + before->height() / 2);
    X().MoveTo(edge);
    Term().Layout();
    X().Press(1);
    Term().Layout();
    for (int step = 1; step <= 10; ++step) X().MoveTo(edge - QPoint(step * 15, 0));
    Term().Layout();
    X().Release(1);
    EXPECT_TRUE(Term().WaitFor([&](const UiLayout&) {
      const std::optional<QRect> now = X().Geometry(miniXid);
      return now && now->width() == kMiniNarrowestWidth;
    }, 20s)) << "the mini window did not narrow to " << kMiniNarrowestWidth << " pixels";
    Term().Layout();
    Term().Layout();
    Term().Shot("2b-mini-window-at-its-narrowest");
  }
  // The buttons moved in with the right edge.
  l = Term().WaitFor([](const UiLayout& now) {
    return now.Find([](const UiWindow& w) { return w.Id() == kMiniRestoreButtonId && w.Visible(); }) != nullptr;
  }, 10s);
  ASSERT_TRUE(l);

  at = Term().Centre(*l->Find([](const UiWindow& w) { return w.Id() == kMiniRestoreButtonId && w.Visible(); }));
  ASSERT_TRUE(at);
  X().MoveTo(*at);
  Term().Layout();
  X().Click(*at);
  ASSERT_TRUE(Term().WaitFor([&](const UiLayout& now) {
    const UiWindow* frame = now.ByHwnd(frameHwnd_);
    return frame && frame->Visible();
  }, 30s)) << "the frame did not come back";
  Term().Shot("3-back-from-the-mini-window");
  EXPECT_TRUE(Term().Process().Running());
}

}  // namespace
}  // namespace xreal
