// A trader in tray mode closes the frame, brings it back from the notification-area icon and ends
// the program from the icon's menu.
#include <QAction>
#include <QMenu>
#include <QPixmap>

#include "E2eHarness.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/Menu.h"
#include "platform/win/qt/TrayIcon.h"

namespace e2e {

class TrayE2e : public E2eTest {};

TEST_F(TrayE2e, CloseToTheTrayComeBackAndExitFromItsMenu) {
  // A desktop with a tray, where hiding to it is possible (offscreen there is none).
  SetDesktopShowsTrayIconsForTest(true);
  struct AskTheDesktopAgain {
    ~AskTheDesktopAgain() { SetDesktopShowsTrayIconsForTest(std::nullopt); }
  } askAgain;
  StartTerminal();
  TerminalRun& t = Terminal();
  WritePrivateProfileStringW(u"system", u"tray", u"1", CString::FromUtf8(t.Home() + "/config/zksvr.ini"));
  ASSERT_TRUE(LogIn(u"80001", u"demo123")) << "the main frame did not show";
  CMainFrame* frame = t.Frame();
  const HWND hwnd = frame->m_hWnd;
  const std::size_t loginLines = t.LogTexts().size();
  EXPECT_TRUE(HasTrayIcon(hwnd, 128));

  // The close box hides the frame; the icon stays.
  ::PostMessageW(hwnd, WM_CLOSE, 0, 0);
  ASSERT_TRUE(t.RunUntil([&] { return !frame->IsWindowVisible(); }, 10s)) << "the frame did not hide";
  t.RunFor(200ms);
  EXPECT_TRUE(::IsWindow(hwnd));
  EXPECT_TRUE(HasTrayIcon(hwnd, 128));
  EXPECT_TRUE(t.Exits().empty());

  // A left click on the icon: the frame is back and active.
  ::PostMessageW(hwnd, WM_TRAY_NOTIFY, 128, WM_LBUTTONUP);
  ASSERT_TRUE(t.RunUntil([&] { return frame->IsWindowVisible() != FALSE; }, 10s)) << "the frame did not come back";
  EXPECT_EQ(::GetForegroundWindow(), hwnd);

  // A right click: the demo environment's menu (main window, Exit); Exit ends the program without
  // the exit dialog and takes the icon away.
  std::vector<UINT> ids;
  std::string png;
  SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
    for (QAction* a : menu.actions()) ids.push_back(MenuActionId(a));
    menu.adjustSize();
    png = TestOutputFolder() + "/e2e-tray-menu-demo.png";
    if (!menu.grab().save(QString::fromStdString(png))) png.clear();
    return FindMenuAction(menu, 8528);
  });
  ::PostMessageW(hwnd, WM_TRAY_NOTIFY, 128, WM_RBUTTONUP);
  ASSERT_TRUE(t.RunUntil([&] { return !t.Exits().empty(); }, 20s)) << "the program did not end";
  SetMenuChooser({});
  EXPECT_EQ(ids, (std::vector<UINT>{8525, 8528}));
  EXPECT_FALSE(png.empty());
  EXPECT_TRUE(t.QuitPosted());
  EXPECT_EQ(t.Exits(), std::vector<int>{0});
  EXPECT_FALSE(HasTrayIcon(hwnd, 128));
  // No dialog after the login: neither the close box nor Exit asked.
  const std::vector<std::string> lines = t.LogTexts();
  for (std::size_t k = loginLines; k < lines.size(); ++k)
    EXPECT_EQ(lines[k].rfind("e2e: modal dialog answered", 0), std::string::npos) << lines[k];
}

}  // namespace e2e
