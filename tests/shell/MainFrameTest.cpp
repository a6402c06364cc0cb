// The main frame: creation, bars, window rules, the net tip, the drawing palette, the menu bar,
// the close path and the exit dialog, on a temporary program folder.
#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>

#include "FrameTestKit.h"
#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "core/Config.h"
#include "core/GridPublic.h"
#include "core/LangPublic.h"
#include "core/StockPublic.h"
#include "core/UserUsageHabit.h"
#include "fakes/FakeKDataLibrary.h"
#include "login/dialogs/DialogMZSM.h"
#include "login/dialogs/DlgNetTip.h"
#include "marketdata/DataInterface.h"
#include "marketdata/State.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/SystemInfo.h"
#include "platform/win/qt/TrayIcon.h"
#include "shell/bars/ExitMarket.h"
#include "support/WndTestKit.h"
#include "trading/TradeData.h"

namespace {

// The frame's own creation lines (construction and OnCreate), in order.
std::vector<std::string> CreationLines(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  // rfind with a start position of 0 can match only at the front of the text, so this is a prefix
  // test. Order and repeats are kept, which lets the creation test compare the whole sequence.
  for (const std::string& t : texts)
    if (t.rfind("cmainframe", 0) == 0 || t.rfind("zkstatusbar", 0) == 0) out.push_back(t);
  return out;
}

// Compares whole texts, so trailing dots and blanks count: "zkstatusbar::init " and
// "zkstatusbar::init 1" are different lines. It takes a filtered list or the raw log alike.
int MainFrameCount(const std::vector<std::string>& lines, const std::string& line) {
  return int(std::count(lines.begin(), lines.end(), line));
}

}  // namespace

// The start is checked through its log. Because the lists are compared as sequences, a step that
// is missing, doubled or moved fails the test, not just an absent one.
TEST_F(FrameTest, CreationRunsItsStepsInOrder) {
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  // "cmainframe oncreate 1..." stands here twice, before and after the status bar's lines, so the
  // list can't be reduced to a set or checked by counting single lines.
  const std::vector<std::string> expected = {
      "cmainframe loadskin<skin/black.zip>...", "cmainframe construct...", "cmainframe construct end...",
      "cmainframe end...",  // the view's construction, in the frame's base creation
      "cmainframe oncreate 1...", "cmainframe oncreate 2...", "zkstatusbar::init ", "zkstatusbar::init 1",
      "zkstatusbar::init 2", "zkstatusbar::init 3", "zkstatusbar::init 4", "cmainframe oncreate 1...",
      "cmainframe oncreate 4...", "cmainframe oncreate 6...", "cmainframe oncreate 7...", "cmainframe oncreate 8...",
      "cmainframe oncreate 9...", "cmainframe oncreate 10...", "cmainframe oncreate 11...",
      "cmainframe oncreate 12...", "cmainframe oncreate 13...", "cmainframe createtooldrawline end...",
      "cmainframe oncreate 14...", "cmainframe oncreate 15...", "cmainframe oncreate 16...",
      "cmainframe oncreate 17...", "cmainframe oncreate 18...", "cmainframe oncreate 19...",
      "cmainframe oncreate 20...", "cmainframe inittray ...", "cmainframe inittraydata ...",
      "cmainframe oncreate 21...", "cmainframe oncreate 22...",
      "cmainframe oncreate 23...", "cmainframe oncreate end..."};
  std::vector<std::string> lines = CreationLines(LogTexts());
  // The palette is made once per process: a frame made after another has no palette line.
  if (MainFrameCount(lines, "cmainframe createtooldrawline end...") == 0) {
    // std::erase drops all equal elements. The palette line stands once in the list, so exactly
    // one entry goes and the order of the others is unchanged.
    std::vector<std::string> withoutPalette = expected;
    std::erase(withoutPalette, "cmainframe createtooldrawline end...");
    EXPECT_EQ(lines, withoutPalette);
  } else {
    EXPECT_EQ(lines, expected);
  }

  // The class of the instance, no system caption, the title from the client settings.
  WCHAR name[128] = {};
  GetClassNameW(frame->m_hWnd, name, 128);
  EXPECT_EQ(CString(name), GetInstanceWndClassName());
  EXPECT_EQ(frame->GetStyle() & WS_CAPTION, 0u);
  EXPECT_EQ(GetWindowCString(frame->m_hWnd), CClientConfig::GetInstance()->GetText(3));
  // The status bar's four panes.
  std::vector<UINT> panes;
  // The ids are gathered in pane order, so the comparison checks the number of panes, their ids
  // and their positions in one go.
  for (int i = 0; i < frame->GetStatusBar()->GetCount(); ++i) panes.push_back(frame->GetStatusBar()->GetItemID(i));
  EXPECT_EQ(panes, (std::vector<UINT>{0, 4007, 4006, 4030}));
  // The speed test reports to the frame.
  EXPECT_EQ(frec.pingWindow, frame->m_hWnd);
  EXPECT_EQ(frec.pingMessage, 0x464u);
}

// The icon path is worked out from the settings file alone, so no frame is started here.
TEST_F(FrameTest, TheMainIconIsTheConfiguredPictureOrTheDefault) {
  struct Case {
    const char* value;
    std::string expected;
  } cases[] = {{"main.ico", "img/main.ico"}, {"brand.ico", "img/brand.ico"}, {"", "img/main.ico"}};
  // The empty value comes last on purpose of coverage: the file then still held "brand.ico" from
  // the pass before, so a value kept from an earlier read would give img/brand.ico instead of the
  // default.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    WritePrivateProfileStringW(u"PIC", u"main-ico", CString::FromUtf8(c.value), CString::FromUtf8(home.Path("config/zkclt.ini")));
    EXPECT_EQ(MainIconPath(), CString::FromUtf8(home.Path(c.expected)));
  }
}

// Each case breaks one step of the creation and expects its failure lines once, no end line, one
// message box and no frame. A status bar window that fails logs two lines, its own and the
// frame's; the other failures log one.
TEST_F(FrameTest, ABarThatCannotBeMadeFailsTheStart) {
  struct Case {
    const char* name;
    std::function<void(TestFrame&)> configure;
    std::vector<std::string> lines;
  } cases[] = {
      {"status bar window", [](TestFrame& f) { f.failStatusCreate = true; },
       {"zkstatusbar::init create fail", "cmainframe oncreate create statusbar fail..."}},
      {"status bar panes", [](TestFrame& f) { f.failStatusInit = true; },
       {"cmainframe oncreate create statusbar fail..."}},
      {"title bar", [](TestFrame& f) { f.failTitle = true; }, {"cmainframe oncreate create toolbar fail..."}},
      {"tool bar", [](TestFrame& f) { f.failTool = true; }, {"cmainframe oncreate toolbar fail..."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every pass is a full start and exit inside one fixture, so the record, the exit flag and the
    // login holder must be put back first. Otherwise the message box of one pass would still be in
    // the record of the next.
    rec = AppRecord{};
    exited = false;
    LoginWindowHolder::ReviveForTests();
    // The case's function sets the fail flag on the test frame, and a failed creation shows up as
    // a null frame from Start.
    EXPECT_EQ(Start(c.configure), nullptr);
    const std::vector<std::string> lines = CreationLines(LogTexts());
    for (const std::string& line : c.lines) EXPECT_EQ(MainFrameCount(lines, line), 1) << line;
    EXPECT_EQ(MainFrameCount(lines, "cmainframe oncreate end..."), 0);
    EXPECT_EQ(rec.boxes, std::vector<CString>{u"Failed to create empty document."});
    // Empties the log between passes. The first two cases share the line "cmainframe oncreate
    // create statusbar fail...", so with the old text kept the second pass would count 2 where 1
    // is expected.
    home.Write("log/2024-3-5.txt", "");
    Exit();
  }
}

// Two kinds of input to the frame are checked: notices from four shared objects, which arrive as
// the same message 0x401, and timer ticks driven by the virtual clock.
TEST_F(FrameTest, TheFrameHearsItsStoresAndRunsItsTimers) {
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  PumpMessages();
  // The start leaves messages of its own. They are pumped and dropped first, so that the record
  // holds just the four notices sent below.
  frec.frameMessages.clear();
  // Each source gets its own number, 9001 to 9004. As the message is the same for all four, the
  // number is what tells which source reached the frame and in what order.
  CState::GetInstance()->NotifyAll(9001, 0);
  CLangPublic::GetInstance()->NotifyAll(9002, 0);
  CConfig::GetInstance()->NotifyAll(9003, 0);
  CTradeData::GetInstance()->NotifyWindows(9004, 0);
  PumpMessages();
  const std::vector<std::pair<UINT, WPARAM>> kinds = {{0x401, 9001}, {0x401, 9002}, {0x401, 9003}, {0x401, 9004}};
  EXPECT_EQ(frec.frameMessages, kinds);

  // Timer 208 ticks every 500 ms, timer 206 once a minute.
  frec.frameMessages.clear();
  // 120 steps of 500 ms make 60,000 ms, one full minute: 120 ticks for timer 208 and one for timer
  // 206. The queue is pumped after each step because Windows does not queue one WM_TIMER per
  // elapsed period, so a single long advance could merge ticks.
  for (int i = 0; i < 120; ++i) {
    vclock::Advance(500);
    PumpMessages();
  }
  // Counts by message and timer id together, so ticks of other timers and other messages in the
  // record do not disturb the result.
  const auto ticks = [&](WPARAM id) {
    return std::count(frec.frameMessages.begin(), frec.frameMessages.end(), std::pair<UINT, WPARAM>{WM_TIMER, id});
  };
  EXPECT_EQ(ticks(208), 120);
  EXPECT_EQ(ticks(206), 1);
}

// The rules hang on m_bMainWndActive: while it is 0 the frame refuses to minimise, maximise or
// restore by system command. The blocks below depend on the window state left by the one before,
// so their order matters.
TEST_F(FrameTest, WindowRules) {
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  // Zeroed first, so the two sizes read below can come only from the frame's handling of the
  // message.
  MINMAXINFO mmi{};
  frame->SendMessage(WM_GETMINMAXINFO, 0, LPARAM(&mmi));
  EXPECT_EQ(mmi.ptMinTrackSize.x, 1024);
  EXPECT_EQ(mmi.ptMinTrackSize.y, 580);

  struct Case {
    int active;
    UINT command;
    bool iconicAfter;
    bool zoomedAfter;
  } cases[] = {
      {0, SC_MINIMIZE, false, false}, {0, SC_MAXIMIZE, false, false},
      {1, SC_MINIMIZE, true, false},  {1, SC_MAXIMIZE, false, true},
  };
  // Each pass goes back to the normal state first; without that, the frame minimised in the third
  // case would still be iconic when the maximise case begins.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "active " << c.active << " command " << c.command);
    frame->ShowWindow(SW_SHOWNORMAL);
    PumpMessages();
    frame->m_bMainWndActive = c.active;
    frame->PostMessage(WM_SYSCOMMAND, c.command, 0);
    PumpMessages();
    EXPECT_EQ(frame->IsIconic() != FALSE, c.iconicAfter);
    EXPECT_EQ(frame->IsZoomed() != FALSE, c.zoomedAfter);
  }

  // A restore closes the controller's pop-up and is refused while the frame is not in use.
  frame->m_bMainWndActive = 1;
  frame->ShowWindow(SW_MINIMIZE);
  PumpMessages();
  // Both passes must begin with an iconic frame: the minimise before the loop serves the first and
  // the one at the end of the body serves the second, after the first was refused or the second
  // restored.
  for (int active : {0, 1}) {
    SCOPED_TRACE(active);
    trade->popup.received.clear();
    frame->m_bMainWndActive = active;
    frame->PostMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    PumpMessages();
    // The pop-up gets its close once in both passes, so closing it does not depend on whether the
    // restore is then allowed.
    EXPECT_EQ(std::count(trade->popup.received.begin(), trade->popup.received.end(), UINT(WM_CLOSE)), 1);
    EXPECT_EQ(frame->IsIconic() != FALSE, active == 0);
    // Windows sends WM_QUERYOPEN to an iconic window before opening it, and a zero answer refuses.
    // The answer must agree with the flag, so that a restore by another way than the system
    // command is refused too.
    EXPECT_EQ(frame->SendMessage(WM_QUERYOPEN) != 0, active == 1);
    frame->ShowWindow(SW_MINIMIZE);
    PumpMessages();
  }

  // The show flag goes to the connection state.
  frame->ShowWindow(SW_SHOWNORMAL);
  EXPECT_EQ(CState::GetInstance()->GetFrameShown(), 1);
  frame->ShowWindow(SW_HIDE);
  EXPECT_EQ(CState::GetInstance()->GetFrameShown(), 0);

  // A mouse move over the frame reaches the view's tool-strip tracking with its screen point.
  frame->ShowWindow(SW_SHOWNORMAL);
  // A known size and place, pumped through before the strip record is cleared, so that points
  // recorded during the move are not taken for the test's own.
  frame->MoveWindow(0, 0, 1280, 800);
  PumpMessages();
  frec.stripPoints.clear();
  CWnd* view = frame->GetActiveView();
  input::Move(view->m_hWnd, 40, 50);
  PumpMessages();
  ASSERT_FALSE(frec.stripPoints.empty());
  POINT expected{40, 50};
  // The mouse is placed at client point 40, 50 of the view, while the tracking records screen
  // points, so the expected point is converted through the view's current position.
  view->ClientToScreen(&expected);
  // Just the last point is compared, as the move may be recorded more than once.
  EXPECT_EQ(frec.stripPoints.back().x, expected.x);
  EXPECT_EQ(frec.stripPoints.back().y, expected.y);
}

TEST_F(FrameTest, CommandTheShortDisclaimerRunsItsDialog) {
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  int shown = 0;
  // The answerer stands in for the modal loop and returns at once, so the SendMessage below comes
  // back. The cast counts only the wanted dialog; another kind would leave the count at 0.
  CDialog::SetModalAnswerer([&](CDialog& dialog) -> INT_PTR {
    if (dynamic_cast<CDialogMZSM*>(&dialog)) ++shown;
    return IDOK;
  });
  frame->SendMessage(WM_COMMAND, 32932, 0);
  // The answerer refers to a local variable, so it is taken away before the function ends.
  CDialog::SetModalAnswerer(nullptr);
  EXPECT_EQ(shown, 1);
}

TEST_F(FrameTest, TheNetTipSitsNearTheLowerRightCorner) {
  // A plain window of 180 by 108 pixels (181 - 1 and 110 - 2) takes the tip's place. The creator
  // is set before Start so that it is in force whenever the holder makes the tip.
  LoginWindowHolder::SetNetTipCreator([](CWnd* owner) {
    auto* tip = new CDlgNetTip;
    tip->CreateEx(0, nullptr, u"tip", WS_POPUP, RECT{1, 2, 181, 110}, nullptr, 0);
    return tip;
  });
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  // The tip's right edge lies 315 pixels left of the frame's and its bottom edge 35 above: for the
  // first frame 1280 - 315 = 965 and 800 - 35 = 765, then 965 - 180 = 785 and 765 - 108 = 657. The
  // last two frames are exactly as wide or as high as the tip, so equal counts as too small and
  // the second case's place remains.
  struct Case {
    RECT frame;
    RECT tip;
  } cases[] = {
      {{0, 0, 1280, 800}, {785, 657, 965, 765}},
      {{100, 50, 1124, 630}, {629, 487, 809, 595}},
      {{0, 0, 180, 400}, {629, 487, 809, 595}},   // too narrow: left where it was
      {{0, 0, 400, 108}, {629, 487, 809, 595}},   // too low
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame.right << "x" << c.frame.bottom);
    ::SetWindowPos(frame->m_hWnd, nullptr, c.frame.left, c.frame.top, c.frame.right - c.frame.left,
                   c.frame.bottom - c.frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
    CRect now;
    frame->GetWindowRect(&now);
    // The small cases lie below the frame's minimum tracking size of 1024 by 580. The size is
    // asserted first, because a frame held at the minimum would have room for the tip and the case
    // would test nothing.
    ASSERT_EQ(now.Width(), c.frame.right - c.frame.left);
    ASSERT_EQ(now.Height(), c.frame.bottom - c.frame.top);
    frame->PlaceNetTip();
    CRect tip;
    ::GetWindowRect(LoginWindowHolder::GetInstance()->GetNetTipWnd()->m_hWnd, &tip);
    EXPECT_EQ((std::array<LONG, 4>{tip.left, tip.top, tip.right, tip.bottom}),
              (std::array<LONG, 4>{c.tip.left, c.tip.top, c.tip.right, c.tip.bottom}));
  }
  // After the final close no holder is made again for the tip.
  LoginWindowHolder::DestroyInstance();
  // With the holder destroyed there is no tip to place. The call must return quietly and must not
  // bring the holder back, which the next check shows.
  frame->PlaceNetTip();
  EXPECT_EQ(LoginWindowHolder::GetInstance(), nullptr);
  LoginWindowHolder::SetNetTipCreator(nullptr);
}

TEST_F(FrameTest, TheDrawingPaletteFloatsWithTwentyNineToolsInRowsOfThree) {
  // The palette is made once per process and an earlier test may have used that up, so it is
  // allowed again before the frame starts.
  ReviveDrawToolBarForTests();
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  CToolBar* palette = frame->GetDrawToolBar();
  ASSERT_TRUE(IsWindow(palette->m_hWnd));
  ASSERT_EQ(palette->GetCount(), 29);
  for (int i = 0; i < 29; ++i) {
    // The command ids run without a gap from 697 for the first tool to 725 for the last.
    EXPECT_EQ(palette->GetItemID(i), UINT(697 + i));
    // The wrap mark sits on the last button of each full row: indexes 2, 5 and so on up to 26.
    // That is nine marks, and the two buttons left over form the tenth row.
    EXPECT_EQ((palette->GetButtonStyle(i) & TBBS_WRAPPED) != 0, (i + 1) % 3 == 0) << i;
  }
  // Ten rows of three (the last row holds two).
  const CSize size = palette->CalcFixedLayout(FALSE, TRUE);
  const CSize button = palette->GetButtonSize();
  EXPECT_EQ(size.cx, 3 * button.cx + 4);
  EXPECT_EQ(size.cy, 10 * button.cy + 4);
  // No dock side is allowed, so the palette stays in its floating frame.
  EXPECT_EQ(palette->GetDockStyle(), 0u);
  EXPECT_EQ(GetWindowCString(palette->m_hWnd), CString(u"畫線工具"));

  CMiniDockFrameWnd* floating = palette->GetFloatingFrame();
  ASSERT_NE(floating, nullptr);
  // The floating frame exists right after the start but is hidden, and the bar reports the same.
  // Showing it is left to the view.
  EXPECT_FALSE(floating->IsWindowVisible());
  EXPECT_FALSE(palette->IsVisibleBar());
  CRect at;
  floating->GetWindowRect(&at);
  EXPECT_EQ(at.left, GetSystemMetrics(SM_CXSCREEN) - 400);
  EXPECT_EQ(at.top, GetSystemMetrics(SM_CYSCREEN) / 4);

  // Whatever text is set on its frame, the palette's caption stays text 2046.
  for (const char16_t* text : {u"Tool bar", u"", u"画线"}) {
    // An empty text and one in other characters are tried as well, so the caption can't depend on
    // what was passed in.
    floating->SetWindowText(text);
    EXPECT_EQ(GetWindowCString(floating->m_hWnd), CString(u"畫線工具"));
  }
  // The main view shows it; its close box hides it and clears the view's flag.
  View(frame)->m_bDrawPaletteShown = TRUE;
  frame->ShowControlBar(palette, TRUE, FALSE);
  EXPECT_TRUE(floating->IsWindowVisible());
  EXPECT_TRUE(RenderWindowToPng(floating, VRM2_TEST_OUTPUT_DIR "/shell/frame-draw-palette.png"));
  // Closing must hide the floating frame and not destroy it. The palette is not made a second time
  // in the process, so a destroyed window could not be shown again.
  floating->SendMessage(WM_CLOSE);
  EXPECT_FALSE(View(frame)->m_bDrawPaletteShown);
  EXPECT_FALSE(floating->IsWindowVisible());
  EXPECT_TRUE(IsWindow(floating->m_hWnd));
  // A click on a tool sends its command to the frame.
  frame->ShowControlBar(palette, TRUE, FALSE);
  CRect fifth;
  // Index 4 is the fifth tool, with id 697 + 4 = 701, the number expected in the command below.
  palette->GetItemRect(4, &fifth);
  // Cleared after the palette is shown, so that the comparison proves the click gave one command
  // and nothing else in the record.
  frec.frameMessages.clear();
  input::Click(palette->m_hWnd, fifth.CenterPoint().x, fifth.CenterPoint().y);
  PumpMessages();
  EXPECT_EQ(frec.frameMessages, (std::vector<std::pair<UINT, WPARAM>>{{WM_COMMAND, MAKEWPARAM(701, 0)}}));

  // Made once per process: a second frame makes none.
  frame->DestroyWindow();
  // The first frame is gone, so the application's pointer to it is cleared before the exit runs.
  // The record, the flag and the holder are then reset, as a second start in the same fixture
  // needs.
  app->m_pMainWnd = nullptr;
  Exit();
  rec = AppRecord{};
  exited = false;
  LoginWindowHolder::ReviveForTests();
  TestFrame* second = Start();
  ASSERT_NE(second, nullptr);
  // The second frame still has its tool bar object; it is the window behind it that is missing.
  // Code that uses the palette has to check the handle, not the pointer.
  EXPECT_FALSE(IsWindow(second->GetDrawToolBar()->m_hWnd));
}

// In a menu bar's pop-up, Right on an entry that opens no sub-menu opens the next entry's pop-up
// and Left the one before, round the bar; Right on an entry with a sub-menu opens the sub-menu.
TEST_F(FrameTest, LeftAndRightInAMenuBarsPopupWalkTheBar) {
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  CMenuBar* bar = frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  CMainView* view = frame->GetMainView();
  // The view's own menu is replaced by a small one with known entries, so the walk does not depend
  // on the program's real menu. CreateMenu needs an object with no menu attached, hence the
  // destroy first.
  view->m_menuMain.DestroyMenu();
  view->m_menuMain.CreateMenu();
  // The middle pop-up has both kinds of entry: its first opens a sub-menu and its last is a plain
  // command. The first entries all differ, so each pop-up can be told by its first text.
  HMENU system = CreatePopupMenu(), charts = CreatePopupMenu(), styles = CreatePopupMenu(), help = CreatePopupMenu();
  AppendMenuW(system, MF_STRING, 57665, u"退出");
  AppendMenuW(styles, MF_STRING, 103, u"K线");
  AppendMenuW(charts, MF_POPUP, UINT_PTR(styles), u"样式");
  AppendMenuW(charts, MF_STRING, 102, u"报价卡片");
  AppendMenuW(help, MF_STRING, 100, u"关于");
  view->m_menuMain.AppendMenu(MF_POPUP, UINT_PTR(system), u"系统(&S)");
  view->m_menuMain.AppendMenu(MF_POPUP, UINT_PTR(charts), u"图表(&C)");
  view->m_menuMain.AppendMenu(MF_POPUP, UINT_PTR(help), u"帮助(&H)");
  // Changes to the menu model reach the bar through this call; the control count just after
  // confirms that three entries arrived.
  view->UpdateMenus();
  ASSERT_EQ(bar->GetControlCount(), 3);

  // Traced for "Left round the bar": control 0 opens with 退出, Left wraps to control 2 with 关于,
  // Left again goes to control 1 with 样式, and Escape ends the walk. In the last row Right opens
  // the sub-menu instead, so no second pop-up is recorded.
  const struct {
    const char* name;
    int from;                          // the control opened first
    std::vector<Qt::Key> keys;         // one key in each pop-up as it opens
    std::vector<std::string> opened;   // the pop-ups that opened, by their first entry
    bool onSubMenu;                    // the entry lit is the pop-up's first (a sub-menu's), not its last
    bool subMenuOpened;                // the last key opened the lit entry's sub-menu
  } rows[] = {
      {"Right", 0, {Qt::Key_Right, Qt::Key_Right, Qt::Key_Escape}, {"退出", "样式", "关于"}, false, false},
      {"Left round the bar", 0, {Qt::Key_Left, Qt::Key_Left, Qt::Key_Escape}, {"退出", "关于", "样式"}, false, false},
      {"Right round the bar", 2, {Qt::Key_Right, Qt::Key_Escape}, {"关于", "退出"}, false, false},
      {"Right on a sub-menu's entry", 1, {Qt::Key_Right}, {"样式"}, true, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    std::vector<std::string> opened;
    bool subMenuOpened = false;
    // Runs once for each pop-up the bar opens. It notes the first entry, lights one, sends the key
    // planned for that pop-up and returns no choice, so it is the key alone that moves the bar on.
    SetMenuChooser([&](QMenu& menu, const QPoint&) -> QAction* {
      const QList<QAction*> actions = menu.actions();
      opened.push_back(actions.isEmpty() ? "" : actions.front()->text().toStdString());
      // A bar that opens more pop-ups than planned would index past the keys. The extra pop-up is
      // already recorded, so the walk stops here and the comparison of the lists still fails.
      if (opened.size() > row.keys.size()) return nullptr;
      QAction* lit = actions.isEmpty() ? nullptr : row.onSubMenu ? actions.front() : actions.back();
      if (lit) menu.setActiveAction(lit);
      // The current pop-up was added just above, so the size less one is its own index: the first
      // pop-up takes key 0.
      QKeyEvent key(QEvent::KeyPress, row.keys[opened.size() - 1], Qt::NoModifier);
      QApplication::sendEvent(&menu, &key);
      if (QMenu* sub = lit ? lit->menu() : nullptr) {
        // Read straight after the key and before closing, since a closed sub-menu would report
        // itself hidden. Closing it keeps it from staying open after the test.
        subMenuOpened = sub->isVisible();
        sub->close();
      }
      return nullptr;
    });
    EXPECT_TRUE(bar->TrackControl(row.from));
    SetMenuChooser(nullptr);
    EXPECT_EQ(opened, row.opened);
    EXPECT_EQ(subMenuOpened, row.subMenuOpened);
  }
}

TEST_F(FrameTest, TheMenuBarShowsTheViewsMenuInTheTitleBar) {
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  CMenuBar* bar = frame->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetTitle(), CString(u"Menu Bar"));
  EXPECT_EQ(bar->GetFlags(), 0u);
  EXPECT_FALSE(bar->IsGripperShown());
  EXPECT_EQ(bar->GetParent(), frame->GetTitleBar());

  // The view's menu model: two pop-ups; a refresh keeps the bar's window.
  CMainView* view = frame->GetMainView();
  view->m_menuMain.DestroyMenu();
  view->m_menuMain.CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 57665, u"退出(&X)");
  HMENU help = CreatePopupMenu();
  AppendMenuW(help, MF_STRING, 100, u"关于(&A)");
  view->m_menuMain.AppendMenu(MF_POPUP, UINT_PTR(file), u"系统(&S)");
  // "&&" stands for a literal ampersand, so this entry shows "(&H)" and has no letter for Alt,
  // while the single "&" of the first entry is dropped from the shown text.
  view->m_menuMain.AppendMenu(MF_POPUP, UINT_PTR(help), u"帮助(&&H)");
  const HWND before = bar->m_hWnd;
  view->UpdateMenus();
  // A refresh fills the bar anew but keeps its window, so handles held elsewhere stay good.
  EXPECT_EQ(bar->m_hWnd, before);
  ASSERT_EQ(bar->GetControlCount(), 2);
  EXPECT_EQ(bar->GetControlText(0), CString(u"系统(S)"));
  EXPECT_EQ(bar->GetControlText(1), CString(u"帮助(&H)"));
  frame->RecalcLayout();
  CRect rc;
  bar->GetWindowRect(&rc);
  // The window rectangle comes in screen coordinates; converted to the title bar's, its left edge
  // can be compared with the logo's width wherever the frame stands.
  frame->GetTitleBar()->ScreenToClient(&rc);
  EXPECT_EQ(rc.left, CTitlBar::kLogoWidth - 1);
  EXPECT_EQ(rc.Width(), bar->GetTotalWidth() + 2 + 2);

  // A menu inserted later (the analysis menu, a language's longer texts) widens the bar's window
  // at once: the last entry stays inside it and a click on its right part reaches it.
  const int narrow = rc.Width();
  HMENU analysis = CreatePopupMenu();
  AppendMenuW(analysis, MF_STRING, 101, u"分析");
  // Inserted in the middle, so the help entry moves from control 1 to control 2 and its right edge
  // becomes the one that must still fit.
  view->m_menuMain.InsertMenu(1, MF_BYPOSITION | MF_POPUP, UINT_PTR(analysis), u"分析(&A)");
  view->UpdateMenus();
  ASSERT_EQ(bar->GetControlCount(), 3);
  bar->GetWindowRect(&rc);
  EXPECT_EQ(rc.Width(), bar->GetTotalWidth() + 2 + 2);
  EXPECT_GT(rc.Width(), narrow);
  EXPECT_LE(bar->GetControlRect(2).right, rc.Width());
  // Alt's letters: the entry whose text marks the letter, in either case; "&&" marks none, nor does
  // an item inside a pop-up.
  const std::pair<WCHAR, int> letters[] = {{u'S', 0}, {u's', 0}, {u'A', 1}, {u'H', -1}, {u'X', -1}, {u'Q', -1}};
  // A finds control 1 by the inserted menu's title, not by the 关于(&A) item inside the help pop-up.
  // X is marked only on an item inside a pop-up, and Q nowhere.
  for (const auto& [letter, control] : letters) EXPECT_EQ(bar->FindMnemonic(letter), control) << char(letter);
  // RemoveMenu takes the entry out without destroying its pop-up, which is why the pop-up is
  // destroyed separately. Afterwards help is control 1 again, as the TrackControl call below
  // relies on.
  view->m_menuMain.RemoveMenu(1, MF_BYPOSITION);
  DestroyMenu(analysis);
  view->UpdateMenus();

  // A choice in a pop-up reaches the frame as its command.
  UINT chosen = 0;
  // Entry 100 exists only in the help pop-up, so finding it also proves that control 1 opened the
  // right menu. If it is missing, chosen stays 0.
  SetMenuChooser([&](QMenu& menu, const QPoint&) {
    QAction* action = FindMenuAction(menu, 100);
    chosen = action ? 100 : 0;
    return action;
  });
  EXPECT_TRUE(bar->TrackControl(1));
  SetMenuChooser(nullptr);
  EXPECT_EQ(chosen, 100u);

  // FitToScreen (FALSE) moves the frame onto the work area.
  frame->MoveWindow(10, 10, 1100, 700);
  frame->FitToScreen(FALSE);
  CRect work, now;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  frame->GetWindowRect(&now);
  EXPECT_EQ(now, work);
}

// The layout is checked as a chain from top to bottom, where each part begins on the edge at which
// the one before ends. A gap or an overlap of one pixel fails.
TEST_F(FrameTest, ShownMaximisedTheFrameStacksItsBarsAroundTheView) {
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  CMainView* view = frame->GetMainView();
  view->m_menuMain.DestroyMenu();
  view->m_menuMain.CreateMenu();
  for (const char16_t* text : {u"系统(&S)", u"画面(&V)", u"分析(&A)", u"交易(&T)", u"工具(&O)", u"帮助(&H)"}) {
    HMENU popup = CreatePopupMenu();
    AppendMenuW(popup, MF_STRING, 100, u"x");
    view->m_menuMain.AppendMenu(MF_POPUP, UINT_PTR(popup), text);
  }
  view->UpdateMenus();
  frame->ShowWindow(SW_SHOW);
  frame->ShowWindow(SW_MAXIMIZE);
  PumpMessages();
  CRect client, title, tool, status, viewRect;
  frame->GetClientRect(&client);
  // Brings each window's rectangle from screen to frame client coordinates, so that the parts can
  // be compared with each other and with the client area.
  auto place = [&](CWnd* w, CRect& rc) {
    w->GetWindowRect(&rc);
    frame->ScreenToClient(&rc);
  };
  place(frame->GetTitleBar(), title);
  place(frame->GetToolBar(), tool);
  place(frame->GetStatusBar(), status);
  place(view, viewRect);
  EXPECT_EQ(title, CRect(0, 0, client.right, CTitlBar::kHeight));
  EXPECT_EQ(tool.top, title.bottom);
  EXPECT_EQ(viewRect.top, tool.bottom);
  EXPECT_EQ(viewRect.bottom, status.top);
  EXPECT_EQ(status.bottom, client.bottom);
  EXPECT_EQ(viewRect.Width(), client.Width());

  QImage shot = RenderWindow(frame->m_hWnd);
  ASSERT_FALSE(shot.isNull());
  EXPECT_TRUE(RenderWindowToPng(frame, VRM2_TEST_OUTPUT_DIR "/shell/frame-maximised.png"));
  // The mask drops the alpha byte, which the picture may fill and the colour table's values do not
  // carry.
  auto colour = [&](int x, int y) { return shot.pixel(x, y) & 0xFFFFFF; };
  // A COLORREF keeps red in its lowest byte and a QRgb keeps it in the third, so the channels are
  // swapped: 0x0000FF, pure red, becomes 0xFF0000.
  auto rgb = [](COLORREF c) { return QRgb((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)); };
  CColorManager* colours = CColorManager::GetInstance();
  EXPECT_EQ(colour(5, title.top + 5), rgb(colours->GetColor(6)));
  EXPECT_EQ(colour(client.right - 5, tool.top + 3), rgb(colours->GetColor(9)));
  EXPECT_EQ(colour(client.right - 5, viewRect.top + 50), rgb(colours->GetColor(0)));
}

// ---------------------------------------------------------------- close and exit

TEST_F(FrameTest, ACloseDuringALoginOnlyCancelsIt) {
  TestFrame* frame = Start();
  ASSERT_NE(frame, nullptr);
  FakeKDataLibrary::ResetBoth();
  // Both data libraries are replaced by fakes that record their calls, reset beforehand, so the
  // single call expected from each belongs to the close.
  CDataInterface::GetInstance()->BindLibraries(&FakeKDataLibrary::CandleEntry, &FakeKDataLibrary::QuoteEntry, {});
  trade->controller.ShowWindow(SW_SHOW);
  frame->m_nLoginInfo = 1;
  CDlgLogin* login = Login();
  ASSERT_NE(login, nullptr);
  // The dialog is put into the states the cancel has to undo: busy, with a tip, marked as loaded
  // and minimised. Each is checked after the close, so none of the checks passes by a default
  // value.
  login->ShowBusy(true);
  login->SetTipText(u"正在连接", 1);
  login->m_nDictLoaded = 1;
  login->ShowWindow(SW_MINIMIZE);
  // Empties the record of calls; what the next Take returns was caused by the close alone.
  Take();

  frame->SendMessage(WM_CLOSE);

  // The session is stopped and nothing more: a ShutdownTrade or SavePage in the list would mean
  // that the close took the path of the final exit.
  EXPECT_EQ(Take(), (std::vector<std::string>{"trade: StopTradeSession"}));
  EXPECT_EQ(login->m_nDictLoaded, 0);
  EXPECT_EQ(login->m_strTip, CString());
  EXPECT_EQ(login->m_nTipKind, 0);
  EXPECT_EQ(login->m_nBusy, 0);
  EXPECT_TRUE(login->m_comboAccount.IsWindowEnabled());
  EXPECT_TRUE(IsWindow(frame->m_hWnd));
  EXPECT_FALSE(frame->IsWindowVisible());
  EXPECT_FALSE(trade->controller.IsWindowVisible());
  EXPECT_EQ(frame->m_nLoginInfo, 0);
  EXPECT_EQ(FakeKDataLibrary::Candle().CallsOf(11).size(), 1u);
  EXPECT_EQ(FakeKDataLibrary::Quote().CallsOf(11).size(), 1u);
  EXPECT_TRUE(login->IsWindowVisible());
  EXPECT_FALSE(login->IsIconic());
  const HWND focus = GetFocus();
  // A combo box may hand the focus to a child window of its own, so either the box or a window
  // inside it is accepted.
  EXPECT_TRUE(focus == login->m_comboAccount.m_hWnd || IsChild(login->m_comboAccount.m_hWnd, focus));
  EXPECT_NE(LoginWindowHolder::GetInstance(), nullptr);
  EXPECT_TRUE(PumpMessages());  // the program keeps running
}

TEST_F(FrameTest, AVisibleFrameAsksBeforeItCloses) {
  struct Case {
    const char* name;
    int tray;
    int mini;
    bool visible;
    INT_PTR answer;  // -1: the dialog's close box
    bool askedWithController;
    bool asked;
    bool closed;
    // The default keeps the rows short; just the fourth case sets it to false.
    bool desktopTray = true;  // the desktop shows tray icons
  } cases[] = {
      {"cancel", 0, 0, true, IDCANCEL, false, true, false},
      {"close box", 0, 0, true, -1, false, true, false},
      {"tray mode hides", 1, 0, true, IDOK, false, false, false},
      {"tray mode without a tray minimises", 1, 0, true, IDOK, false, false, false, false},
      {"mini mode asks over the controller", 0, 1, false, IDCANCEL, true, true, false},
      {"confirmed", 0, 0, true, IDOK, false, true, true},
  };
  // Each pass is a complete run of the program: state reset, settings written, start, one close,
  // then exit.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec = AppRecord{};
    exited = false;
    LoginWindowHolder::ReviveForTests();
    // Written before Start, so that a frame which reads the setting while it is made and one which
    // reads it at the close both see the case's value.
    WritePrivateProfileStringW(u"system", u"tray", c.tray ? u"1" : u"0", CString::FromUtf8(home.Path("config/zksvr.ini")));
    SetDesktopShowsTrayIconsForTest(c.desktopTray);
    TestFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    // The handle is kept because the confirmed case destroys the window. The later checks and the
    // clean-up go by the handle, which IsWindow can still test then.
    const HWND hwnd = frame->m_hWnd;
    GetCorvaneApp()->m_bMainWindowShown = 1;
    trade->miniMode = c.mini;
    // The mini window is shown and both state flags are set to 1, so the zeros expected in tray
    // mode must come from the close itself.
    trade->mini.ShowWindow(SW_SHOW);
    CState::GetInstance()->SetFrameShown(1);
    CState::GetInstance()->SetInMiniMode(1);
    if (c.visible) frame->ShowWindow(SW_SHOW);
    int asked = 0;
    HWND owner = nullptr;
    CDialog::SetModalAnswerer([&](CDialog& dialog) {
      ++asked;
      owner = dialog.m_pParentWnd ? dialog.m_pParentWnd->m_hWnd : nullptr;
      EXPECT_NE(dynamic_cast<CExitMarket*>(&dialog), nullptr);
      // The close box is tried by a real WM_CLOSE, which ends the dialog from within; the 0
      // returned afterwards is no answer of the user's.
      if (c.answer == -1) {
        dialog.SendMessage(WM_CLOSE);
        return INT_PTR(0);
      }
      return c.answer;
    });

    ::SendMessageW(hwnd, WM_CLOSE, 0, 0);

    EXPECT_EQ(asked, c.asked ? 1 : 0);
    if (c.asked) {
      // In mini mode the frame is hidden, so the question must belong to the controller's window;
      // otherwise its owner is the frame.
      EXPECT_EQ(owner, c.askedWithController ? trade->controller.m_hWnd : hwnd);
    }
    EXPECT_EQ(IsWindow(hwnd) == FALSE, c.closed);
    // Hiding to the tray covers the frame and the mini window, and both state flags follow.
    if (c.tray && c.desktopTray) {
      EXPECT_FALSE(IsWindowVisible(hwnd));
      EXPECT_FALSE(trade->mini.IsWindowVisible());
      EXPECT_EQ(CState::GetInstance()->GetFrameShown(), 0);
      EXPECT_EQ(CState::GetInstance()->GetInMiniMode(), 0);
    }
    if (c.tray && !c.desktopTray) {
      // Nothing on the desktop could bring a hidden frame back: it stays within reach, minimised.
      EXPECT_TRUE(IsWindowVisible(hwnd));
      EXPECT_TRUE(IsIconic(hwnd));
    }
    // An empty value lifts the override, so later tests see the desktop as it is.
    SetDesktopShowsTrayIconsForTest(std::nullopt);
    CDialog::SetModalAnswerer(nullptr);
    // All cases but the confirmed one leave the window alive. It is destroyed here so that the
    // next start finds no old frame.
    if (IsWindow(hwnd)) ::DestroyWindow(hwnd);
    app->m_pMainWnd = nullptr;
    PumpMessages();
    Exit();
  }
}

// Whether the main window was ever shown decides if the current page is saved and the blob line
// logged. The rest of the teardown is the same in both cases.
TEST_F(FrameTest, TheExitTearsDownInOrderOnce) {
  struct Case {
    const char* name;
    int mainShown;
    std::vector<std::string> calls;
    bool blobLine;
  } cases[] = {
      {"after a login", 1, {"view: SavePage(最新页面, 3, 0)", "trade: ShutdownTrade"}, true},
      {"never shown", 0, {"trade: ShutdownTrade"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec = AppRecord{};
    exited = false;
    LoginWindowHolder::ReviveForTests();
    // The log is emptied before the start, so that the first case's blob line is not counted in
    // the second, which expects none.
    home.Write("log/2024-3-5.txt", "");
    TestFrame* frame = Start();
    ASSERT_NE(frame, nullptr);
    const HWND hwnd = frame->m_hWnd;
    // Taken while the login dialog exists; after the exit the holder is gone and the handle is the
    // only way left to check the window.
    const HWND login = Login()->m_hWnd;
    GetCorvaneApp()->m_bMainWindowShown = c.mainShown;
    // The expected call SavePage(最新页面, 3, 0) carries the values of the fourth entry. The numbers
    // differ from entry to entry, so a wrong one would show in the call.
    View(frame)->m_pageList = {{u"a", 0, 0}, {u"b", 1, 1}, {u"c", 2, 0}, {LoadLangString(4135), 3, 0}};
    FakeKDataLibrary::ResetBoth();
    CDataInterface::GetInstance()->BindLibraries(&FakeKDataLibrary::CandleEntry, &FakeKDataLibrary::QuoteEntry, {});
    // The map must hold something before the exit, or finding it empty afterwards would prove
    // nothing. The grid resources and the callbacks are set up next for the same reason.
    ASSERT_FALSE(CStockPublic::GetInstance()->GetTitleMap(CStockPublic::kAllCodes).IsEmpty());
    CGridPublic::GetInstance()->LoadResources();
    CState::GetInstance()->SetCallbacksEnabled(true);
    PumpMessages();
    Take();

    // The Exit command skips the dialog (the frame is hidden here, so it would not ask anyway).
    ::SendMessageW(hwnd, WM_COMMAND, MAKEWPARAM(57665, 0), 0);
    // The application's loop is told to end: ExitInstance follows.
    bool quit = false;
    // Empties the queue without dispatching. PeekMessage returns nonzero for WM_QUIT too, so the
    // loop runs on to the end and the flag remembers whether it was seen.
    for (MSG m; PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE);) quit = quit || m.message == WM_QUIT;
    EXPECT_TRUE(quit);

    EXPECT_EQ(Take(), c.calls);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(IsWindow(login));
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(LoginWindowHolder::GetInstance(), nullptr);  // none is made again
    EXPECT_FALSE(CState::GetInstance()->IsCallbacksEnabled());
    ASSERT_EQ(FakeKDataLibrary::Candle().CallsOf(11).size(), 1u);
    ASSERT_EQ(FakeKDataLibrary::Quote().CallsOf(11).size(), 1u);
    // The sequence numbers are compared across the two fakes: the candle library gets its call
    // before the quote library.
    EXPECT_LT(FakeKDataLibrary::Candle().CallsOf(11)[0].sequence, FakeKDataLibrary::Quote().CallsOf(11)[0].sequence);
    // The raw log is searched here, since CreationLines would drop a text that begins with
    // "MainFrm".
    EXPECT_EQ(MainFrameCount(LogTexts(), "MainFrm: OnClose. BlobInfo"), c.blobLine ? 1 : 0);
    EXPECT_TRUE(CStockPublic::GetInstance()->GetTitleMap(CStockPublic::kAllCodes).IsEmpty());
    CGridPublic* grid = CGridPublic::GetInstance();
    // The fonts and bitmaps were loaded above and must be released by the exit; a null handle
    // shows that the object is empty again.
    EXPECT_EQ(grid->m_font.GetSafeHandle(), nullptr);
    EXPECT_EQ(grid->m_secondFont.GetSafeHandle(), nullptr);
    EXPECT_EQ(grid->m_bitmapCellBack.GetSafeHandle(), nullptr);
    EXPECT_EQ(grid->m_bitmapCheckBox.GetSafeHandle(), nullptr);
    Exit();
  }
}

// ---------------------------------------------------------------- exit dialog

class ExitDialogTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The tests below compare with fixed texts such as 退出 and 确定, so the language is set after the
    // base set-up, whatever that leaves.
    CLangPublic::GetInstance()->SetLanguage(0);
  }
};

// Five ways to end the dialog, by button, message or close box, must give one of two results.
// Nothing but a confirm gives IDOK.
TEST_F(ExitDialogTest, ResultsOfButtonsMessagesAndTheCloseBox) {
  struct Case {
    const char* name;
    std::function<void(CExitMarket&)> act;
    INT_PTR result;
  } cases[] = {
      {"confirm button", [](CExitMarket& d) { input::Click(d.m_btnConfirm.m_hWnd, 10, 10); }, IDOK},
      {"cancel button", [](CExitMarket& d) { input::Click(d.m_btnCancel.m_hWnd, 10, 10); }, IDCANCEL},
      {"0x46F", [](CExitMarket& d) { d.SendMessage(0x46F, 1); }, IDOK},
      {"0x470", [](CExitMarket& d) { d.SendMessage(0x470, 2); }, IDCANCEL},
      {"close box", [](CExitMarket& d) { d.SendMessage(WM_CLOSE); }, IDCANCEL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDialog::SetModalAnswerer([&](CDialog& dialog) {
      // The first pump lets the dialog finish opening before it is clicked, and the second carries
      // out what the click or message has queued.
      PumpMessages();
      c.act(dynamic_cast<CExitMarket&>(dialog));
      PumpMessages();
      return INT_PTR(-99);  // only an ended dialog gives a real answer
    });
    CExitMarket dialog;
    EXPECT_EQ(dialog.DoModal(), c.result);
  }
}

TEST_F(ExitDialogTest, TheThemeChoosesTheButtonImagesAndTheTextsComeFromTheTables) {
  auto rgb = [](COLORREF c) { return QRgb((GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c)); };
  struct Case {
    int theme;
    QRgb confirm;  // the face of each button's normal state
    QRgb cancel;
    const char* png;
  } cases[] = {
      {1, qRgb(0x2D, 0x8C, 0xF0), qRgb(0x8C, 0x8C, 0x8C), "/shell/exit-dialog-light.png"},
      {0, qRgb(0x3A, 0x3A, 0x3A), qRgb(0x4A, 0x4A, 0x4A), "/shell/exit-dialog-dark.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    // Set before the dialog is made, so that the images are chosen under the case's theme.
    CUserUsageHabit::GetInstance()->m_nTheme = c.theme;
    CDialog::SetModalAnswerer([&](CDialog& dialog) {
      PumpMessages();
      auto& d = dynamic_cast<CExitMarket&>(dialog);
      EXPECT_EQ(GetWindowCString(d.m_hWnd), CString(u"退出"));
      EXPECT_FALSE(LoadLangString(4653).IsEmpty());
      EXPECT_EQ(GetWindowCString(d.m_btnConfirm.m_hWnd), CString(u"确定"));
      EXPECT_EQ(GetWindowCString(d.m_btnCancel.m_hWnd), CString(u"取消"));
      std::vector<CWnd*> templates;
      // Walks the direct children and leaves out the two image buttons. What remains must be the
      // template's two controls, hidden, with the same texts as the visible buttons.
      for (HWND child = ::GetWindow(d.m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (child != d.m_btnConfirm.m_hWnd && child != d.m_btnCancel.m_hWnd) templates.push_back(CWnd::FromHandle(child));
      }
      EXPECT_EQ(templates.size(), 2u);
      std::vector<CString> texts;
      for (CWnd* t : templates) {
        EXPECT_FALSE(t->IsWindowVisible());
        texts.push_back(GetWindowCString(t->m_hWnd));
      }
      // The children come in Z order, which is not part of the check, so both lists are sorted
      // before they are compared.
      std::sort(texts.begin(), texts.end());
      std::vector<CString> expected{CString(u"确定"), CString(u"取消")};
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(texts, expected);

      QImage shot = RenderWindow(d.m_hWnd);
      EXPECT_TRUE(RenderWindowToPng(&d, std::string(VRM2_TEST_OUTPUT_DIR) + c.png));
      CRect confirm, cancel, client;
      d.m_btnConfirm.GetWindowRect(&confirm);
      d.m_btnCancel.GetWindowRect(&cancel);
      // The picture is sampled in client coordinates, so the screen rectangles of both buttons are
      // converted first.
      d.ScreenToClient(&confirm);
      d.ScreenToClient(&cancel);
      d.GetClientRect(&client);
      // Inside the keyboard's mark, which the confirm button that holds the keys draws 3 pixels in.
      EXPECT_EQ(shot.pixel(confirm.left + 5, confirm.top + 5) & 0xFFFFFF, c.confirm & 0xFFFFFF);
      EXPECT_EQ(shot.pixel(cancel.left + 5, cancel.top + 5) & 0xFFFFFF, c.cancel & 0xFFFFFF);
      EXPECT_EQ(shot.pixel(2, 2) & 0xFFFFFF, rgb(CColorManager::GetInstance()->GetColor(50)));
      // The picture sits a third in, 40 pixels down.
      const int x = client.Width() / 3 - 5;
      // A point 16 pixels inside the picture must differ from the background. This proves that
      // something is drawn there, not which picture it is.
      EXPECT_NE(shot.pixel(x + 16, 40 + 16) & 0xFFFFFF, rgb(CColorManager::GetInstance()->GetColor(50)));
      return INT_PTR(IDCANCEL);
    });
    CExitMarket dialog;
    dialog.DoModal();
  }
  // The settings object is shared by the whole process, so the theme is put back to 0 even though
  // the last case already leaves it there; a reordered table then does no harm to later tests.
  CUserUsageHabit::GetInstance()->m_nTheme = 0;
}
