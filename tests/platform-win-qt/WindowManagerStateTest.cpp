// A top-level window's state under a window manager: each change is asked for in the request the
// desktop's standards give (an icon as the window is, the maximised state added or taken away),
// and the window holds the state the manager reports, never the one it asked for; whatever size
// the manager gives it, also behind an icon, it is told. A drag by the caption moves the window
// and never sizes it, however the toolkit reads its frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <string>
#include <vector>

#include "platform/win/qt/WindowManager.h"
#include "support/WndTestKit.h"

namespace {

// A window manager that writes down what it is asked; the test answers as the manager would.
class FakeWindowManager final : public IWindowManager {
 public:
  std::vector<std::string> asked;
  void Iconify(QWidget*) override { asked.push_back("iconify"); }
  void Deiconify(QWidget*) override { asked.push_back("deiconify"); }
  void SetMaximized(QWidget*, bool maximized) override { asked.push_back(maximized ? "maximise" : "unmaximise"); }
  void SetInitialState(QWidget*, bool iconic, bool maximized) override {
    asked.push_back(std::string("shown ") + (iconic ? "iconic" : "") + (maximized ? "maximised" : "") +
                    (iconic || maximized ? "" : "normal"));
  }
};

std::string Joined(const std::vector<std::string>& words) {
  std::string s;
  for (const std::string& w : words) s += (s.empty() ? "" : ", ") + w;
  return s;
}

class WindowManagerStateTest : public WndTest {
 protected:
  // Where a manager puts a window it maximises: the work area of its screen.
  static QRect WorkArea(QWidget* w) { return w->screen()->availableGeometry(); }
  static std::string AreaSize(QWidget* w) {
    return std::to_string(WorkArea(w).width()) + "x" + std::to_string(WorkArea(w).height());
  }
  void SetUp() override {
    WndTest::SetUp();
    SetWindowManager(&manager_);
  }
  void TearDown() override {
    SetWindowManager(nullptr);
    WndTest::TearDown();
  }
  // The manager's report on `w`: it keeps the window, an icon or not, maximised or not.
  static void Report(const RecordingWnd& w, bool iconic, bool maximized) {
    ReportManagedState(input::Widget(w.m_hWnd), ManagedState{true, iconic, maximized});
  }
  static std::string StateOf(const RecordingWnd& w) {
    return std::string(::IsIconic(w.m_hWnd) ? "icon" : ::IsZoomed(w.m_hWnd) ? "maximised" : "normal");
  }
  FakeWindowManager manager_;
};

// What each command asks of the manager from each state, and that the window's state stays the
// reported one until the manager reports anew. An icon is made of the window as it is: a maximised
// window is not first taken out of its maximised state (a manager carries that out as "restore,
// iconify, maximise" and the frame stays on the screen).
TEST_F(WindowManagerStateTest, EachCommandAsksTheManagerForTheChangeAndTheStateWaitsForItsReport) {
  struct Case {
    const char* from;  // "normal", "maximised", "icon" (normal behind it), "maximised icon"
    int command;
    const char* asked;
  };
  const Case cases[] = {
      {"normal", SW_MINIMIZE, "iconify"},
      {"maximised", SW_MINIMIZE, "iconify"},
      {"maximised", SW_SHOWMINNOACTIVE, "iconify"},
      {"normal", SW_SHOWMAXIMIZED, "maximise"},
      {"maximised", SW_RESTORE, "unmaximise"},
      {"maximised", SW_SHOWNORMAL, "unmaximise"},
      {"maximised", SW_SHOWMAXIMIZED, ""},
      {"normal", SW_RESTORE, ""},
      {"maximised icon", SW_RESTORE, "deiconify"},
      {"maximised icon", SW_SHOWNOACTIVATE, "deiconify"},
      {"maximised icon", SW_SHOWMAXIMIZED, "deiconify"},
      {"maximised icon", SW_SHOWNORMAL, "unmaximise, deiconify"},
      {"icon", SW_RESTORE, "deiconify"},
      {"icon", SW_SHOWMAXIMIZED, "maximise, deiconify"},
      {"icon", SW_MINIMIZE, ""},
  };
  for (const Case& c : cases) {
    RecordingWnd top;
    ASSERT_TRUE(top.CreatePopup({100, 100, 500, 400}));
    const std::string from = c.from;
    Report(top, from.find("icon") != std::string::npos, from.find("maximised") != std::string::npos);
    const std::string held = StateOf(top);
    ASSERT_EQ(held, from == "maximised icon" ? "icon" : from) << from;
    manager_.asked.clear();
    top.ShowWindow(c.command);
    QApplication::processEvents();
    EXPECT_EQ(Joined(manager_.asked), c.asked) << "from " << from << ", command " << c.command;
    EXPECT_EQ(StateOf(top), held) << "from " << from << ", command " << c.command << ": taken before the report";
  }
}

// The manager maximises the window, makes it an icon, brings it back normal, and gives the icon of
// the normal window another size: the window is told each size and state as it is reported, so it
// lays itself out for the size it has, and out of its maximised state it goes back to its restore
// rectangle; the icon of a maximised window comes back maximised by a restore.
TEST_F(WindowManagerStateTest, TheWindowTakesEachReportedStateAndIsToldTheSizeItHas) {
  RecordingWnd top;
  ASSERT_TRUE(top.CreatePopup({100, 100, 500, 400}));
  QWidget* w = input::Widget(top.m_hWnd);
  // The last WM_SIZE: "kind width x height".
  const auto told = [&top] {
    const auto sizes = top.Of(WM_SIZE);
    if (sizes.empty()) return std::string("none");
    const LoggedMsg& m = sizes.back();
    const char* kind = m.wParam == SIZE_MAXIMIZED ? "maximised" : m.wParam == SIZE_MINIMIZED ? "icon" : "normal";
    return std::string(kind) + " " + std::to_string(LOWORD(m.lParam)) + "x" + std::to_string(HIWORD(m.lParam));
  };
  ASSERT_EQ(told(), "normal 400x300");

  w->setGeometry(WorkArea(w));
  Report(top, false, true);
  EXPECT_EQ(StateOf(top), "maximised");
  EXPECT_EQ(told(), "maximised " + AreaSize(w));
  CRect normal;
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  ASSERT_TRUE(::GetWindowPlacement(top.m_hWnd, &wp));
  EXPECT_EQ(wp.showCmd, UINT(SW_SHOWMAXIMIZED));
  EXPECT_EQ(CRect(wp.rcNormalPosition), CRect(100, 100, 500, 400)) << "the restore rectangle";

  Report(top, true, true);
  EXPECT_EQ(StateOf(top), "icon");
  EXPECT_EQ(told(), "icon " + AreaSize(w));
  // The manager brings it back normal (as a taskbar asks it): the window goes back to its restore
  // rectangle, whatever place the manager kept for it.
  Report(top, false, false);
  EXPECT_EQ(StateOf(top), "normal");
  EXPECT_EQ(told(), "normal 400x300");
  EXPECT_EQ(w->frameGeometry(), QRect(100, 100, 400, 300));

  // Behind the icon of a normal window the manager gives the window another size: it is laid out
  // for it, and back normal at that size it is told so although the size did not change.
  Report(top, true, false);
  w->setGeometry(40, 30, 1084, 768);
  QApplication::processEvents();
  EXPECT_EQ(told(), "icon 1084x768");
  Report(top, false, false);
  EXPECT_EQ(StateOf(top), "normal");
  EXPECT_EQ(told(), "normal 1084x768");

  // Maximised again and an icon: a restore asks the manager to bring the icon back, which comes
  // back maximised.
  w->setGeometry(WorkArea(w));
  Report(top, false, true);
  Report(top, true, true);
  manager_.asked.clear();
  top.ShowWindow(SW_RESTORE);
  EXPECT_EQ(Joined(manager_.asked), "deiconify");
  Report(top, false, true);
  EXPECT_EQ(StateOf(top), "maximised");
  EXPECT_EQ(told(), "maximised " + AreaSize(w));
}

// Reports that say nothing of the state a window comes back in change nothing: one on a window
// the program hid (a manager may drop the maximised state of a window it lets go) and one of a
// window the manager does not keep (withdrawn).
TEST_F(WindowManagerStateTest, AReportOnAHiddenOrWithdrawnWindowChangesNothing) {
  RecordingWnd top;
  ASSERT_TRUE(top.CreatePopup({100, 100, 500, 400}));
  Report(top, false, true);
  ASSERT_EQ(StateOf(top), "maximised");
  ReportManagedState(input::Widget(top.m_hWnd), ManagedState{false, false, false});
  EXPECT_EQ(StateOf(top), "maximised") << "withdrawn";
  top.ShowWindow(SW_HIDE);
  Report(top, false, false);
  EXPECT_EQ(StateOf(top), "maximised") << "hidden";
}

// A maximised window hidden and shown again (the frame back from the mini window) asks to be taken
// in maximised and is so, asking again of a manager that took it in normal; a restore then takes it
// to the rectangle it had before it was maximised.
TEST_F(WindowManagerStateTest, AMaximisedWindowShownAgainIsMaximisedAndKeepsItsRestoreRectangle) {
  RecordingWnd top;
  ASSERT_TRUE(top.CreatePopup({100, 100, 500, 400}));
  QWidget* w = input::Widget(top.m_hWnd);
  w->setGeometry(WorkArea(w));
  Report(top, false, true);
  top.ShowWindow(SW_HIDE);
  manager_.asked.clear();
  top.ShowWindow(SW_SHOW);
  EXPECT_EQ(Joined(manager_.asked), "shown maximised");
  EXPECT_EQ(StateOf(top), "maximised");
  // A manager that took it in normal is asked for the maximised state of the shown window.
  manager_.asked.clear();
  Report(top, false, false);
  EXPECT_EQ(Joined(manager_.asked), "maximise");
  EXPECT_EQ(StateOf(top), "maximised");
  Report(top, false, true);
  manager_.asked.clear();
  top.ShowWindow(SW_RESTORE);
  EXPECT_EQ(Joined(manager_.asked), "unmaximise");
  Report(top, false, false);
  CRect r;
  top.GetWindowRect(&r);
  EXPECT_EQ(r, CRect(100, 100, 500, 400));
  EXPECT_EQ(StateOf(top), "normal");
}

// A drag by the caption of a window whose frame the toolkit reads differently from one step to the
// next (as an X window manager's frame extents change while it moves the window): the window
// follows the pointer at its own size on every step.
TEST_F(WindowManagerStateTest, ADragByTheCaptionNeverSizesTheWindowWhateverFrameTheToolkitReads) {
  SetWindowManager(nullptr);
  RecordingWnd frame;
  frame.handler = [](UINT m, WPARAM, LPARAM l, LRESULT* r) {
    if (m != WM_NCHITTEST) return false;
    *r = HTCAPTION;
    return true;
  };
  ASSERT_TRUE(frame.CreateEx(0, nullptr, u"frame", WS_POPUP | WS_VISIBLE | WS_THICKFRAME, 100, 100, 300, 200, nullptr, 0));
  QWidget* w = input::Widget(frame.m_hWnd);
  QWindow* window = w->windowHandle();
  ASSERT_NE(window, nullptr);
  const QSize size = w->size();
  // The toolkit's frame, as it reads it, comes and goes with each placing of the window.
  const auto flipFrame = [window] { window->setFlags(window->flags() ^ Qt::FramelessWindowHint); };
  const QPoint grip(150, 10);
  QTest::mousePress(window, Qt::LeftButton, {}, grip);
  std::string sizes;
  for (int step = 1; step <= 6; ++step) {
    flipFrame();
    const QPoint screen = QPoint(100, 100) + grip + QPoint(10 * step, 5 * step);
    QTest::mouseMove(window, screen - w->geometry().topLeft());
    if (w->size() != size)
      sizes += " step " + std::to_string(step) + ": " + std::to_string(w->width()) + "x" + std::to_string(w->height());
  }
  const QPoint end = QPoint(100, 100) + grip + QPoint(60, 30);
  QTest::mouseRelease(window, Qt::LeftButton, {}, end - w->geometry().topLeft());
  EXPECT_EQ(sizes, "") << "the drag sized the window";
  EXPECT_EQ(w->size(), size);
  // Where the pointer took it, within the frame the toolkit reads at the end.
  const QPoint moved = w->frameGeometry().topLeft() - QPoint(160, 130);
  EXPECT_LE(moved.manhattanLength(), 4) << "the window stands off by " << moved.x() << "," << moved.y();
}

}  // namespace
