// The keyboard between top-level windows: keys follow the program's focus into a window the
// window system has not activated yet, the active window going away hands the keyboard to its
// owner, a window activated again gets back the focus it had, and the toolkit's own dialogs take
// their keys as the toolkit has them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include "platform/win/qt/InputRouter.h"
#include "platform/win/qt/WinApp.h"
#include "support/WndTestKit.h"

namespace {

void KeyboardFocusSettle() {
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    PumpMessages();
  }
}

class KeyboardFocusTest : public WndTest {};

TEST_F(KeyboardFocusTest, KeysFollowTheProgramsFocusIntoAnotherTopLevelWindow) {
  struct Row {
    const char* name;
    std::function<void(RecordingWnd& other)> prepare;
    bool reachesOther;
  } rows[] = {
      {"the focus window shown", [](RecordingWnd&) {}, true},
      {"the focus window hidden", [](RecordingWnd& o) { ::ShowWindow(o.m_hWnd, SW_HIDE); }, false},
      {"the focus window disabled", [](RecordingWnd& o) { ::EnableWindow(o.m_hWnd, FALSE); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingWnd typedIn, other;
    ASSERT_TRUE(typedIn.CreatePopup({100, 100, 300, 250}));
    ASSERT_TRUE(other.CreatePopup({400, 100, 600, 250}));
    ::SetFocus(other.m_hWnd);
    row.prepare(other);
    typedIn.log.clear();
    other.log.clear();
    // The key arrives where the window system still has the keyboard.
    input::Key(typedIn.m_hWnd, Qt::Key_G);
    EXPECT_EQ(other.Of(WM_KEYDOWN).size(), row.reachesOther ? 1u : 0u);
    EXPECT_EQ(typedIn.Of(WM_KEYDOWN).size(), row.reachesOther ? 0u : 1u);
  }
}

TEST_F(KeyboardFocusTest, TheActiveWindowGoingAwayHandsTheKeyboardToItsOwner) {
  struct Row {
    const char* name;
    bool destroy;
  } rows[] = {{"hidden", false}, {"destroyed", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RecordingWnd owner;
    ASSERT_TRUE(owner.CreatePopup({100, 100, 400, 300}));
    CWnd owned;
    ASSERT_TRUE(owned.CreateEx(0, nullptr, u"owned", WS_POPUP, 150, 150, 100, 80, owner.m_hWnd, 0));
    owned.ShowWindow(SW_SHOWNORMAL);
    KeyboardFocusSettle();
    ASSERT_EQ(::GetActiveWindow(), owned.m_hWnd);
    if (row.destroy) owned.DestroyWindow();
    else owned.ShowWindow(SW_HIDE);
    KeyboardFocusSettle();
    EXPECT_EQ(::GetActiveWindow(), owner.m_hWnd);
  }
}

TEST_F(KeyboardFocusTest, AWindowActivatedAgainGetsBackTheFocusItHad) {
  RecordingWnd frame;
  ASSERT_TRUE(frame.CreatePopup({100, 100, 400, 300}));
  CWnd first, second;
  ASSERT_TRUE(first.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, frame.m_hWnd, 1));
  ASSERT_TRUE(second.CreateEx(0, nullptr, u"", WS_CHILD | WS_VISIBLE, 60, 0, 50, 50, frame.m_hWnd, 2));
  frame.SetForegroundWindow();
  second.SetFocus();
  KeyboardFocusSettle();
  ASSERT_EQ(::GetFocus(), second.m_hWnd);

  // A dialog takes the keyboard, its owner is disabled meanwhile (as a modal loop does), and
  // the dialog goes.
  CWnd dialog;
  ASSERT_TRUE(dialog.CreateEx(0, nullptr, u"dialog", WS_POPUP, 150, 150, 100, 80, frame.m_hWnd, 0));
  dialog.ShowWindow(SW_SHOWNORMAL);
  KeyboardFocusSettle();
  EXPECT_EQ(::GetFocus(), dialog.m_hWnd) << "an activated window with no focus of its own takes it";
  frame.EnableWindow(FALSE);
  frame.EnableWindow(TRUE);
  dialog.DestroyWindow();
  KeyboardFocusSettle();
  EXPECT_EQ(::GetActiveWindow(), frame.m_hWnd);
  EXPECT_EQ(::GetFocus(), second.m_hWnd);
}

// A window taking the activation is told which window had it (WM_ACTIVATE's lParam), as the
// desktop tells it; the first window activated is told of none.
TEST_F(KeyboardFocusTest, AnActivatedWindowIsToldWhichWindowHadTheActivation) {
  RecordingWnd first, second;
  ASSERT_TRUE(first.CreatePopup({100, 100, 300, 250}));
  ASSERT_TRUE(second.CreatePopup({400, 100, 600, 250}));
  first.SetForegroundWindow();
  KeyboardFocusSettle();
  second.log.clear();
  first.log.clear();
  second.SetForegroundWindow();
  KeyboardFocusSettle();
  std::vector<LoggedMsg> told = second.Of(WM_ACTIVATE);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(LOWORD(told.back().wParam), WA_ACTIVE);
  EXPECT_EQ(HWND(told.back().lParam), first.m_hWnd);
  first.SetForegroundWindow();
  KeyboardFocusSettle();
  told = first.Of(WM_ACTIVATE);
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(HWND(told.back().lParam), second.m_hWnd);
}

// A dialog of the toolkit's own (a file dialog) takes Escape from the box that has the keyboard,
// however many keys the program's windows had before.
TEST_F(KeyboardFocusTest, EscapeInAToolkitDialogsBoxClosesTheDialog) {
  CInputRouter::Install();
  RecordingWnd frame;
  ASSERT_TRUE(frame.CreatePopup({100, 100, 400, 300}));
  input::Key(frame.m_hWnd, Qt::Key_G);
  QDialog dialog;
  auto* name = new QLineEdit(&dialog);
  dialog.show();
  dialog.activateWindow();
  name->setFocus();
  KeyboardFocusSettle();
  QTest::keyClicks(name, "a.fnc");
  EXPECT_EQ(name->text(), QStringLiteral("a.fnc"));
  QTest::keyClick(name, Qt::Key_Escape);
  KeyboardFocusSettle();
  EXPECT_FALSE(dialog.isVisible()) << "Escape left the dialog open";
  EXPECT_EQ(dialog.result(), int(QDialog::Rejected));
}

}  // namespace
