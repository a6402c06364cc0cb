/*
 * Checks pop-up menu tracking from the call to the resulting command. The fixture loads a menu
 * from a text file and records the messages its owner window receives. Most tests install a
 * chooser, a callback that gets the finished QMenu in place of a user and returns the picked
 * action, or null for none. TrackPopupMenu then returns the command or posts it to the owner,
 * depending on its flags. A posted command shows up only after PumpMessages. The chooser is global
 * to the program, so it is reset after each test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QMouseEvent>
#include <QWidgetAction>

#include "fakes/RecordingWindow.h"
#include "platform/win/MenuTable.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/qt/DC.h"
#include "platform/win/qt/Menu.h"
#include "support/GuiApp.h"

namespace {

// Tracks the fixture's "&File" pop-up: New, Save (Ctrl+S), -, Recent[One, Two], Exit (grayed).
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApp();
    CMessageQueue::Instance().Open();
    ASSERT_TRUE(table.Load(CString(VRM2_SOURCE_DIR "/tests/fixtures/menus.txt")));
    top = table.LoadMenu(9001);
    file = GetSubMenu(top, 0);
    recent = GetSubMenu(file, 3);
  }
  // The chooser goes first because it may hold pointers into this fixture. Destroying the top menu
  // also destroys its sub-menus, so file and recent need no call of their own.
  void TearDown() override {
    SetMenuChooser(nullptr);
    DestroyMenu(top);
  }

  // A chooser that picks command `id` (0: cancels) and notes how many WM_INITMENUPOPUP the
  // owner had seen by then.
  MenuChooser Pick(UINT id) {
    // The id is captured by value, as the chooser runs long after Pick has returned; the results
    // go into the fixture through this.
    return [this, id](QMenu& menu, const QPoint& at) {
      initsBeforeShowing = owner.Of(WM_INITMENUPOPUP).size();
      shownAt = at;
      return id ? FindMenuAction(menu, id) : nullptr;
    };
  }

  CMenuTable table;
  HMENU top = nullptr, file = nullptr, recent = nullptr;
  RecordingWindow owner;
  // Taken inside the chooser, so it proves the owner was told before the menu was shown and not
  // merely at some time during the call.
  std::size_t initsBeforeShowing = 0;
  QPoint shownAt;
};

TEST_F(MenuTest, ReturnCmdGivesTheChoiceWithoutNotifying) {
  struct Case {
    const char* what;
    UINT pick;
    BOOL want;
  } cases[] = {
      {"a command", 102, 102},
      {"a command of a sub-menu", 111, 111},
      {"cancelled", 0, 0},
      {"a grayed command cannot be chosen", 103, 0},
  };
  for (const Case& c : cases) {
    owner.received.clear();
    // For the grayed entry the chooser does return its action; it is the tracking call that must
    // turn a disabled choice into 0.
    SetMenuChooser(Pick(c.pick));
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD | TPM_NONOTIFY, 10, 20, 0, owner.hwnd, nullptr), c.want) << c.what;
    PumpMessages();
    EXPECT_TRUE(owner.received.empty()) << c.what;  // no WM_INITMENUPOPUP, no WM_COMMAND
    EXPECT_EQ(shownAt, QPoint(10, 20));
  }
}

TEST_F(MenuTest, WithoutReturnCmdTheOwnerIsToldFirstAndGetsTheCommandPosted) {
  SetMenuChooser(Pick(112));
  // Without TPM_RETURNCMD the result only says that the menu was tracked, not which command was
  // picked. A cancelled menu therefore gives TRUE as well, as the second half shows.
  EXPECT_EQ(TrackPopupMenu(file, TPM_RIGHTBUTTON, 0, 0, 0, owner.hwnd, nullptr), TRUE);
  EXPECT_EQ(initsBeforeShowing, 1u);
  ASSERT_EQ(owner.Of(WM_INITMENUPOPUP).size(), 1u);
  EXPECT_EQ(owner.Of(WM_INITMENUPOPUP)[0].wParam, reinterpret_cast<WPARAM>(file));
  EXPECT_EQ(owner.Of(WM_INITMENUPOPUP)[0].lParam, 0);
  EXPECT_TRUE(owner.Of(WM_COMMAND).empty());  // posted, not sent
  PumpMessages();
  ASSERT_EQ(owner.Of(WM_COMMAND).size(), 1u);
  EXPECT_EQ(owner.Of(WM_COMMAND)[0].wParam, MAKEWPARAM(112, 0));
  EXPECT_EQ(owner.Of(WM_COMMAND)[0].lParam, 0);

  owner.received.clear();
  SetMenuChooser(Pick(0));
  EXPECT_EQ(TrackPopupMenu(file, 0, 0, 0, 0, owner.hwnd, nullptr), TRUE);
  PumpMessages();
  EXPECT_TRUE(owner.Of(WM_COMMAND).empty());
}

TEST_F(MenuTest, TheMenuShowsWhatTheUpdateHandlersSet) {
  // The owner changes the menu while it is being announced, so the QMenu must be built, or brought
  // up to date, after this message.
  owner.onMessage = [this](UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message == WM_INITMENUPOPUP) {
      CheckMenuItem(file, 102, MF_BYCOMMAND | MF_CHECKED);
      EnableMenuItem(file, 101, MF_BYCOMMAND | MF_GRAYED);
      EnableMenuItem(file, 103, MF_BYCOMMAND | MF_ENABLED);
    }
    return 0;
  };
  QAction *save = nullptr, *create = nullptr, *exit = nullptr;
  SetMenuChooser([&](QMenu& menu, const QPoint&) {
    save = FindMenuAction(menu, 102), create = FindMenuAction(menu, 101), exit = FindMenuAction(menu, 103);
    EXPECT_TRUE(save->isChecked());
    EXPECT_FALSE(create->isEnabled());
    EXPECT_TRUE(exit->isEnabled());
    // New has just been grayed by the handler, so picking it must come back as 0.
    return create;
  });
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, owner.hwnd, nullptr), 0);  // grayed now
  // Shows that the chooser ran at all; otherwise its checks would have been skipped without a
  // failure.
  ASSERT_NE(save, nullptr);
}

TEST_F(MenuTest, ASubMenuIsAnnouncedWithItsPositionWhenItOpens) {
  owner.onMessage = [this](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
    if (message == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(wParam) == recent)
      AppendMenuW(recent, MF_STRING, 113, u"Three");  // filled when it opens
    return 0;
  };
  SetMenuChooser([](QMenu& menu, const QPoint&) -> QAction* {
    EXPECT_EQ(FindMenuAction(menu, 113), nullptr);
    // The action of command 111 is a child of the sub-menu's QMenu, which gives access to that
    // menu.
    auto* sub = qobject_cast<QMenu*>(FindMenuAction(menu, 111)->parent());  // Recent
    // Emitting the signal by hand stands for the sub-menu opening: the owner appends entry 113 in
    // its handler, and the lookup that failed above then finds it.
    Q_EMIT sub->aboutToShow();
    return FindMenuAction(menu, 113);
  });
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, owner.hwnd, nullptr), 113);
  auto inits = owner.Of(WM_INITMENUPOPUP);
  // The first announcement is for the File menu itself, the second for Recent.
  ASSERT_EQ(inits.size(), 2u);
  EXPECT_EQ(inits[1].wParam, reinterpret_cast<WPARAM>(recent));
  // The low word is the position in the parent: New 0, Save 1, the separator 2, Recent 3. The high
  // word is 0, as this is not a window menu.
  EXPECT_EQ(inits[1].lParam, MAKELPARAM(3, 0));
}

TEST_F(MenuTest, AcceleratorsShowInTheShortcutColumn) {
  QImage picture;
  QRect saveRow, exitRow;
  SetMenuChooser([&](QMenu& menu, const QPoint& at) -> QAction* {
    EXPECT_EQ(FindMenuAction(menu, 102)->text(), QString("&Save\tCtrl+S"));
    // The menu is really shown, so that its rows are laid out before their geometry is read; it is
    // hidden again before returning because the chooser reports a cancel.
    menu.popup(at);
    picture = menu.grab().toImage();
    saveRow = menu.actionGeometry(FindMenuAction(menu, 102));
    exitRow = menu.actionGeometry(FindMenuAction(menu, 103));
    menu.hide();
    return nullptr;
  });
  TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, owner.hwnd, nullptr);
  ASSERT_FALSE(picture.isNull());
  // Ink in the right third of a row (inside its edges, which may touch the menu's frame): the
  // shortcut column, empty where no accelerator is given.
  auto inkAtRight = [&](const QRect& row) {
    // The reference colour comes from a corner of the same row, just outside the columns counted
    // below, so it does not depend on the style's palette.
    QRgb background = picture.pixel(row.right() - 2, row.top() + 1);
    int ink = 0;
    for (int y = row.top() + 1; y < row.bottom(); ++y)
      for (int x = row.left() + row.width() * 2 / 3; x < row.right() - 2; ++x)
        ink += picture.pixel(x, y) != background;
    return ink;
  };
  // Ten pixels leave a margin for fonts: the shortcut text must clearly be there, while the Exit
  // row has to be completely empty.
  EXPECT_GT(inkAtRight(saveRow), 10);
  EXPECT_EQ(inkAtRight(exitRow), 0);
}

TEST_F(MenuTest, OwnerDrawnEntriesAreMeasuredAndPaintedByTheOwner) {
  // Only the address matters: it travels as the entry's item data and must come back unchanged in
  // both the measure and the draw message.
  static int record = 0;
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 500, u"Plain");
  // With MF_OWNERDRAW the last argument is the program's own data rather than a text.
  AppendMenuW(popup, MF_OWNERDRAW, 501, reinterpret_cast<LPCWSTR>(&record));
  std::vector<DRAWITEMSTRUCT> draws;
  owner.onMessage = [&](UINT message, WPARAM, LPARAM lParam) -> LRESULT {
    if (message == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      EXPECT_EQ(mis->CtlType, ODT_MENU);
      EXPECT_EQ(mis->itemID, 501u);
      EXPECT_EQ(mis->itemData, reinterpret_cast<ULONG_PTR>(&record));
      mis->itemWidth = 120, mis->itemHeight = 22;
      return TRUE;
    }
    if (message == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // The struct is copied because the pointer is good only during the message; its DC handle
      // must not be used later.
      draws.push_back(*dis);
      CDC::FromHandle(dis->hDC)->FillSolidRect(&dis->rcItem, RGB(255, 0, 0));
      return TRUE;
    }
    return 0;
  };
  QRect entry;
  QImage picture;
  SetMenuChooser([&](QMenu& menu, const QPoint& at) -> QAction* {
    QAction* drawn = FindMenuAction(menu, 501);
    menu.popup(at);
    entry = menu.actionGeometry(drawn);
    picture = menu.grab().toImage();
    // The user clicks the entry.
    QWidget* widget = static_cast<QWidgetAction*>(drawn)->defaultWidget();
    QPointF middle(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent release(QEvent::MouseButtonRelease, middle, widget->mapToGlobal(middle), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &release);
    EXPECT_FALSE(menu.isVisible());
    // The chooser itself reports no choice, so the 501 expected from the call can come only from
    // the click on the widget.
    return nullptr;
  });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, owner.hwnd, nullptr), 501);
  EXPECT_EQ(entry.size(), QSize(120, 22));
  ASSERT_FALSE(draws.empty());
  EXPECT_EQ(draws[0].CtlType, ODT_MENU);
  EXPECT_EQ(draws[0].itemID, 501u);
  EXPECT_EQ(draws[0].itemAction, ODA_DRAWENTIRE);
  // For menus this field carries the menu handle instead of a window.
  EXPECT_EQ(draws[0].hwndItem, reinterpret_cast<HWND>(popup));
  EXPECT_EQ(draws[0].itemData, reinterpret_cast<ULONG_PTR>(&record));
  EXPECT_EQ(draws[0].rcItem.right, 120);
  EXPECT_EQ(draws[0].rcItem.bottom, 22);
  // QRgb keeps red in the high byte, so the red given as RGB(255, 0, 0) reads 0xFF0000 here, the
  // reverse of its COLORREF value.
  EXPECT_EQ(picture.pixel(entry.center()) & 0xFFFFFF, 0xFF0000u);
  DestroyMenu(popup);
}

TEST_F(MenuTest, TheRealChooserShowsTheMenuWhileMessagesKeepFlowing) {
  // The owner's posted message is delivered inside the menu's loop; it picks the second entry
  // with the keyboard as a user would.
  constexpr UINT kDrive = WM_USER + 100;
  owner.onMessage = [](UINT message, WPARAM, LPARAM) -> LRESULT {
    if (message != kDrive) return 0;
    QWidget* popup = QApplication::activePopupWidget();
    EXPECT_NE(qobject_cast<QMenu*>(popup), nullptr);
    // The first Down highlights New, the second Save, and Return picks it, hence 102.
    for (int key : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Return}) {
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
      if (popup) QCoreApplication::sendEvent(popup, &press);
    }
    return 0;
  };
  // Only a failure gets this far: the menu never stays open.
  QObject failSafe;
  // The timer is tied to failSafe, so it is cancelled when the test ends and cannot hide a later
  // test's menu.
  QTimer::singleShot(10000, &failSafe, [] {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->hide();
  });
  // Posted before the call because TrackPopupMenu blocks until the menu closes; no chooser is set,
  // so the message must be delivered by the menu's own loop.
  PostMessageW(owner.hwnd, kDrive, 0, 0);
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD | TPM_NONOTIFY, 50, 50, 0, owner.hwnd, nullptr), 102);
  EXPECT_EQ(owner.Of(kDrive).size(), 1u);
  EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(MenuTest, PlacementAndRefusals) {
  int width = 0;
  SetMenuChooser([&](QMenu& menu, const QPoint& at) -> QAction* {
    width = menu.sizeHint().width();
    shownAt = at;
    // A second pop-up while this one is tracked is refused.
    EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 0, 0, 0, owner.hwnd, nullptr), 0);
    return nullptr;
  });
  TrackPopupMenu(file, TPM_RETURNCMD | TPM_RIGHTALIGN, 300, 40, 0, owner.hwnd, nullptr);
  // With right alignment x = 300 is the menu's right edge, so its left edge lies one menu width
  // before it.
  EXPECT_EQ(shownAt, QPoint(300 - width, 40));

  HMENU dead = CreatePopupMenu();
  DestroyMenu(dead);
  // A destroyed menu and a null owner are both turned down with FALSE.
  EXPECT_EQ(TrackPopupMenu(dead, 0, 0, 0, 0, owner.hwnd, nullptr), FALSE);
  EXPECT_EQ(TrackPopupMenu(file, 0, 0, 0, 0, nullptr, nullptr), FALSE);
}

TEST_F(MenuTest, CheckBitmapsReplaceTheCheckMark) {
  HBITMAP checked = CreateCompatibleBitmap(nullptr, 12, 12);
  CheckMenuItem(file, 102, MF_BYCOMMAND | MF_CHECKED);
  // The first bitmap is for the unchecked state and is left null; the second one shows while the
  // entry is checked.
  SetMenuItemBitmaps(file, 102, MF_BYCOMMAND, nullptr, checked);
  CheckMenuItem(file, 101, MF_BYCOMMAND | MF_CHECKED);
  SetMenuChooser([](QMenu& menu, const QPoint&) -> QAction* {
    QAction* save = FindMenuAction(menu, 102);
    EXPECT_FALSE(save->icon().isNull());
    // The bitmap is shown as an icon, so the action must not be checkable as well, or Qt would add
    // its own mark.
    EXPECT_FALSE(save->isCheckable());
    EXPECT_TRUE(FindMenuAction(menu, 101)->isChecked());  // no bitmaps: the default mark
    return nullptr;
  });
  TrackPopupMenu(file, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, 0, owner.hwnd, nullptr);
  // A menu does not own its check bitmaps, so the test deletes this one itself once the menu has
  // been tracked.
  DeleteObject(checked);
}

}  // namespace
