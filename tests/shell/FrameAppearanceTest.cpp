// The frame's look: the theme switch and its steps, the user's saved appearance and chart mode,
// skins, the language and Style commands, the tool bar and status bar toggles, full screen with
// its hint, the chart period tool tips and the trading side's calls.
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <functional>

#include "FrameLookTestKit.h"
#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "core/LangPublic.h"
#include "platform/win/qt/DesktopSession.h"
#include "platform/win/qt/SystemInfo.h"
#include "shell/app/ShellTradeServices.h"
#include "shell/frame/FrameSkin.h"

// Drives a live main frame through its theme, skin, language, bar, full-screen and tool-tip
// commands, then checks the result twice over: the trace of steps recorded on the way, and the
// state left in windows, menus, settings and colours. A test usually sends a command id or calls
// the frame directly, lets the message queue run where notices are awaited, and reads the outcome.
// Configuration, language and palette are process-wide instances, so a test sets its starting
// state first and clears the trace before the call it measures. The closing codec test stands
// apart and needs no frame.
class FrameAppearanceTest : public FrameLookTest {};

// Compares the whole trace as one list, so an added, missing or reordered step fails as surely as
// a wrong one. The state checks after it show that the steps also took effect.
TEST_F(FrameAppearanceTest, SwitchThemeRunsItsTenStepsInOrder) {
  struct Case {
    int theme;
    std::vector<int> setStyles;  // the user's colour sets
    std::size_t block;           // the set the active block takes
    const char* skin;
  } cases[] = {
      {1, {0, 0, 1}, 2, "white"},  // the third set
      {0, {0, 0, 1}, 0, "black"},
      {1, {0, 1}, 1, "white"},     // no third set: the last one of the light style
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.theme);
    std::vector<ColourScheme>& sets = CConfig::GetInstance()->GetUserColourSchemes();
    sets.clear();
    // Each set gets its own red value, i + 1, so one colour of the active block tells which set
    // was taken. With styles {0, 0, 1} and theme 1 the set at index 2 is chosen and colour 1 must
    // be RGB(3, 0, 0).
    for (std::size_t i = 0; i < c.setStyles.size(); ++i) sets.push_back(FrameLookScheme(c.setStyles[i], RGB(i + 1, 0, 0)));
    ConfigListener listener;
    // Drops what the set-up or the previous case recorded; the list comparison below must see this
    // one switch alone.
    rec.trace.clear();

    frame->SwitchTheme(c.theme);

    // The two entries about trade dialogs depend on a trading controller being there; the next
    // test shows both dropping out without one.
    const std::vector<std::string> expected = {
        "look: store " + std::to_string(c.theme),
        "look: colour set " + std::to_string(c.block),
        std::string("look: skin ") + c.skin + ".ini",
        "look: palette " + std::to_string(c.theme),
        "trade: ApplyTradeDialogSkins",
        "look: trade dialogs",
        "look: notify 16",
        "look: menus",
        "look: tool bar",
        "look: title bar",
        "look: refresh",
    };
    EXPECT_EQ(TakeLook(), expected);
    EXPECT_EQ(CConfig::GetInstance()->GetStyle(), c.theme);
    EXPECT_EQ(frame->m_nTheme, c.theme);
    EXPECT_EQ(CColorManager::GetInstance()->m_nSkin, c.theme);
    EXPECT_EQ(GetFrameSkin().styleName, CString::FromUtf8(c.skin));
    // The block: the chosen set, with the palette's background and grid colours over it.
    const ColourScheme& block = CConfig::GetInstance()->GetCurrentColourScheme();
    CColorManager* palette = CColorManager::GetInstance();
    EXPECT_EQ(block.colours[1], RGB(c.block + 1, 0, 0));
    // The palette is read after the switch, so the block must agree with the palette as it finally
    // stands, although the trace puts the colour set before the palette.
    EXPECT_EQ(block.colours[0], palette->GetColor(48));
    EXPECT_EQ(block.colours[24], palette->GetColor(21));
    EXPECT_EQ(block.colours[28], palette->GetColor(21));
    EXPECT_EQ(block.colours[30], palette->GetColor(29));
    // Lets waiting messages reach the listener before its kinds are counted. Notice 16 must come
    // exactly once per switch: a second one would make every listener redo its work.
    PumpMessages();
    EXPECT_EQ(std::count(listener.kinds.begin(), listener.kinds.end(), 16), 1);
    // Compares handles, so a bar left holding a menu other than the view's current one fails even
    // when both show the same texts.
    EXPECT_EQ(frame->GetMenuBar()->GetMenu(), view->GetMainMenu());
  }
}

// Clears the controller before the switch and looks for the two trade entries by count. The order
// of the remaining steps is left to the test above.
TEST_F(FrameAppearanceTest, WithoutATradingWindowTheDialogsAreNotReskinned) {
  trade->hasController = false;
  frame->SwitchTheme(1);
  const std::vector<std::string> steps = TakeLook();
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "trade: ApplyTradeDialogSkins"), 0);
  EXPECT_EQ(std::count(steps.begin(), steps.end(), "look: trade dialogs"), 0);
}

TEST_F(FrameAppearanceTest, TheStyleCommandsStandForTheDarkOrTheLightTheme) {
  const struct {
    UINT id;
    int theme;
  } cases[] = {{33213, 1}, {33211, 0}, {33213, 1}, {33212, 0}, {33213, 1}, {33220, 0}};
  // The light command stands before each dark one, so every row has to change the theme. With
  // 33211 and 33212 side by side, the second would pass even if it did nothing.
  for (const auto& c : cases) {
    Command(c.id);
    EXPECT_EQ(frame->m_nTheme, c.theme) << c.id;
    EXPECT_EQ(CColorManager::GetInstance()->m_nSkin, c.theme) << c.id;
  }
}

TEST_F(FrameAppearanceTest, ApplyDefaultSettingsAppliesTheUsersSavedTheme) {
  for (int theme : {1, 0}) {
    SCOPED_TRACE(theme);
    Setting("DefaultMode", "Theme", theme ? "1" : "0");
    // Blanked so that a time found after the call can only have been written by that call.
    Setting("DefaultMode", "LastTime", "");
    ConfigListener listener;
    CUserUsageHabit::GetInstance()->AddWnd(listener.m_hWnd);
    rec.trace.clear();

    frame->ApplyDefaultSettings();

    EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nTheme, theme);
    EXPECT_EQ(frame->m_nTheme, theme);
    // Only the first step is compared here: it shows that the saved theme went through the same
    // switch, whose full order has its own test.
    EXPECT_EQ(TakeLook().front(), "look: store " + std::to_string(theme));
    // Written back with its time.
    EXPECT_FALSE(GetUserSettingString(u"DefaultMode", u"LastTime", u"").IsEmpty());
    EXPECT_EQ(GetUserSettingInt(u"DefaultMode", u"Theme", -1), theme);
    // The bright shades for the light theme.
    CColorManager* palette = CColorManager::GetInstance();
    EXPECT_EQ(palette->GetColor(CColorManager::kGreenPrice), theme ? RGB(67, 180, 49) : RGB(58, 153, 32));
    EXPECT_EQ(palette->GetColor(CColorManager::kRedPrice), theme ? RGB(215, 50, 50) : RGB(204, 49, 49));
    PumpMessages();
    // Asks only whether 181 arrived, since applying the settings also sends other notices, such as
    // the theme switch's 16.
    EXPECT_NE(std::find(listener.kinds.begin(), listener.kinds.end(), 181), listener.kinds.end());
  }
}

TEST_F(FrameAppearanceTest, ApplyChartLayoutBuildsThePageOnlyWhenTheCountDiffers) {
  view->InitDefaultPage();
  CBusinessLayout& layout = view->m_layout;
  // Brings the page to a known number of windows by calling the layout directly, not through the
  // frame, and returns the registry's size after the queue has run so the caller can confirm the
  // start.
  const auto build = [&](int count) {
    if (count == 1) layout.KeepFirstWindowOnly();
    else if (count == 2) layout.BuildTwoChartPage();
    else layout.BuildFourChartPage();
    PumpMessages();
    return int(layout.m_registry.size());
  };
  const char* builders[] = {"look: KeepFirstWindowOnly", "look: BuildTwoChartPage", "look: BuildFourChartPage"};
  const int counts[] = {1, 2, 4};
  // Modes 0 to 2 index both tables above: mode 2 wants counts[2] = 4 windows from
  // BuildFourChartPage. Mode 7 lies outside them and must leave whatever page stands.
  for (int mode : {0, 1, 2, 7}) {
    for (int count : counts) {
      SCOPED_TRACE(std::to_string(mode) + " with " + std::to_string(count));
      ASSERT_EQ(build(count), count);
      CUserUsageHabit::GetInstance()->m_nChartMode = mode;
      // Drops whatever building the starting page recorded; otherwise a frame that rightly does
      // nothing would not leave an empty list.
      rec.trace.clear();
      frame->ApplyChartLayout();
      const bool known = mode >= 0 && mode <= 2;
      const int wanted = known ? counts[mode] : count;
      std::vector<std::string> expected;
      // Mode 1 on a four-window page expects one BuildTwoChartPage and ends with 2 windows. Mode 1
      // on a two-window page expects an empty list, so windows that already fit are not torn down
      // and built again.
      if (known && wanted != count) expected.push_back(builders[mode]);
      EXPECT_EQ(TakeLook(), expected);
      EXPECT_EQ(int(layout.m_registry.size()), wanted);
      // The registry counts every page window, this one only charts; equal numbers mean that the
      // page holds nothing but charts.
      EXPECT_EQ(int(Charts(view).size()), wanted);
    }
  }
}

TEST_F(FrameAppearanceTest, ASkinMovesTheCheckMarkAndTakesItsStyle) {
  HMENU popup = frame->GetViewPopup();
  ASSERT_NE(popup, nullptr);
  // Skin entries as a broker's menu may carry them.
  AppendMenuW(popup, MF_STRING, 33447, u"DeepBeaut");
  AppendMenuW(popup, MF_STRING, 33450, u"Aquanox");
  // Gives the second skin command a mark to move. Without it, the check that 33447 is clear would
  // pass on a fresh menu.
  Command(33447);
  EXPECT_TRUE(Checked(popup, 33447, MF_BYCOMMAND));
  Command(33450);
  EXPECT_FALSE(Checked(popup, 33447, MF_BYCOMMAND));
  EXPECT_TRUE(Checked(popup, 33450, MF_BYCOMMAND));
  EXPECT_EQ(frame->m_nSkinCommand, 33450);
  EXPECT_EQ(GetFrameSkin().path, u"toolkit/styles/Aquanox.cjstyles");
  EXPECT_EQ(GetFrameSkin().ini, u"NormalShallow.ini");
  EXPECT_EQ(GetFrameThemeColour(0), RGB(196, 214, 234));
  EXPECT_EQ(frame->GetMenuBar()->GetMenu(), view->GetMainMenu());

  // A style we do not have cannot be applied: the look stays.
  EXPECT_FALSE(ApplyFrameStyle(u"toolkit/styles/Other.cjstyles", u"NormalPurple.ini"));
  // The refused style was passed with another ini name, so finding the old ini and the old colour
  // shows that nothing was half applied.
  EXPECT_EQ(GetFrameSkin().ini, u"NormalShallow.ini");
  EXPECT_EQ(GetFrameThemeColour(0), RGB(196, 214, 234));
  // The theme skins paint with the palette.
  EXPECT_TRUE(ApplyFrameStyle(u"skin/white.zip", u"white.ini"));
  EXPECT_EQ(GetFrameThemeColour(0), CColorManager::GetInstance()->GetColor(8));
}

TEST_F(FrameAppearanceTest, TheCheckedLanguageDoesNothingAnotherSwitches) {
  CLangPublic::GetInstance()->SetLanguage(0);
  // Runs the queue before the listener exists, so notices from setting the starting language
  // cannot be taken for an answer to the command.
  PumpMessages();
  ConfigListener listener;
  CLangPublic::GetInstance()->AddWnd(listener.m_hWnd);
  ASSERT_EQ(frame->m_nLanguage, 0);
  Command(32860);
  EXPECT_TRUE(listener.kinds.empty());
  EXPECT_EQ(CLangPublic::GetInstance()->GetLanguage(), 0);

  Command(32862);
  EXPECT_EQ(CLangPublic::GetInstance()->GetLanguage(), 2);
  EXPECT_EQ(std::count(listener.kinds.begin(), listener.kinds.end(), 23), 1);
  EXPECT_EQ(frame->m_nLanguage, 2);
  // The caption shows that the menu itself was loaded again in the new language, not just that the
  // language number changed.
  EXPECT_EQ(frame->GetMenuBar()->GetControlText(0), u"System(S)");
  EXPECT_TRUE(Checked(GetSubMenu(System(), 0), 32862, MF_BYCOMMAND));
  // Switches back as a check of the other direction, and keeps language 2 from outlasting the test
  // in the process-wide instance.
  Command(32860);
  EXPECT_EQ(CLangPublic::GetInstance()->GetLanguage(), 0);
}

TEST_F(FrameAppearanceTest, TheBarTogglesFlipTheBarsAndTheirFixedPositions) {
  for (bool languageMenu : {true, false}) {
    SCOPED_TRACE(languageMenu);
    WritePrivateProfileStringW(u"FUNCCTL", u"audiomenu-show", languageMenu ? u"1" : u"0",
                               CString::FromUtf8(home.Path("config/zkclt.ini")));
    // The ini key takes effect as the menus are loaded, so it is written first. The popup handle
    // is fetched after the reload, because one taken earlier would belong to the replaced menu.
    view->ReloadMenus();
    view->UpdateMenus();
    HMENU popup = frame->GetViewPopup();
    ASSERT_NE(popup, nullptr);
    // Without the language menu the View popup is the system popup's first sub-menu.
    EXPECT_EQ(GetSubMenu(System(), 0) == popup, !languageMenu);
    // Fixes which command sits at each position before marks are read by position below; if an
    // entry moved, those checks would look at the wrong line.
    EXPECT_EQ(GetMenuItemID(popup, 0), 33226u);
    EXPECT_EQ(GetMenuItemID(popup, kViewPopupToolBarPos), 33221u);
    EXPECT_EQ(GetMenuItemID(popup, kViewPopupStatusBarPos), 33222u);

    ASSERT_TRUE(Shown(*frame->GetToolBar()));
    Command(33221);
    EXPECT_FALSE(Shown(*frame->GetToolBar()));
    EXPECT_FALSE(Checked(popup, kViewPopupToolBarPos, MF_BYPOSITION));
    // Each bar is toggled twice, which checks both directions and leaves the bars shown, as the
    // next round's assertions require.
    Command(33221);
    EXPECT_TRUE(Shown(*frame->GetToolBar()));
    EXPECT_TRUE(Checked(popup, kViewPopupToolBarPos, MF_BYPOSITION));

    ASSERT_TRUE(Shown(*frame->GetStatusBar()));
    Command(33222);
    EXPECT_FALSE(Shown(*frame->GetStatusBar()));
    EXPECT_FALSE(Checked(popup, kViewPopupStatusBarPos, MF_BYPOSITION));
    EXPECT_TRUE(Shown(*frame->GetToolBar()));
    Command(33222);
    EXPECT_TRUE(Shown(*frame->GetStatusBar()));
    EXPECT_TRUE(Checked(popup, kViewPopupStatusBarPos, MF_BYPOSITION));
  }
}

// A bar hidden from the View menu gives its room to the page: no band stays where it stood, and
// shown again it takes its room back.
TEST_F(FrameAppearanceTest, AHiddenBarLeavesNoBandThePageTakesItsRoom) {
  // The fixture places the view by hand: the frame lays its bars and the page out first.
  frame->RecalcLayout();
  PumpMessages();
  // Window rectangles come in screen coordinates. Converting them to the frame's client area puts
  // the page and the bars on one scale wherever the frame stands.
  const auto rectIn = [this](CWnd& wnd) {
    CRect r;
    wnd.GetWindowRect(&r);
    frame->ScreenToClient(&r);
    return r;
  };
  const auto edges = [](const CRect& r) { return std::vector<LONG>{r.left, r.top, r.right, r.bottom}; };
  const CRect page = rectIn(*view), toolBar = rectIn(*frame->GetToolBar()), statusBar = rectIn(*frame->GetStatusBar());
  ASSERT_GT(toolBar.Height(), 0);
  ASSERT_GT(statusBar.Height(), 0);
  ASSERT_EQ(page.top, toolBar.bottom) << "the page starts below the tool bar";
  ASSERT_EQ(page.bottom, statusBar.top) << "the page ends above the status bar";
  const struct {
    const char* name;
    UINT command;
    CRect hidden;  // the page with the bar hidden
  } cases[] = {
      {"tool bar", 33221, CRect(page.left, toolBar.top, page.right, page.bottom)},
      {"status bar", 33222, CRect(page.left, page.top, page.right, statusBar.bottom)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Command(c.command);
    // Only the side facing the hidden bar may move. If the tool bar ran from 30 to 60 and the page
    // from 60 to 640, the page must now run from 30 to 640 with left and right unchanged.
    EXPECT_EQ(edges(rectIn(*view)), edges(c.hidden));
    EXPECT_TRUE(RenderWindowToPng(frame->m_hWnd, VRM2_TEST_OUTPUT_DIR "/shell/frame-" + std::string(c.name) + "-hidden.png"));
    Command(c.command);
    EXPECT_EQ(edges(rectIn(*view)), edges(page));
  }
}

TEST_F(FrameAppearanceTest, TheViewPopupMarksTheShownBarsAsItOpens) {
  // A menu loaded anew carries no marks; the popup shows the bars' state when it opens.
  view->ReloadMenus();
  view->UpdateMenus();
  HMENU popup = frame->GetViewPopup();
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(Shown(*frame->GetToolBar()));
  ASSERT_TRUE(Shown(*frame->GetStatusBar()));
  struct {
    const char* name;
    bool toolBar, statusBar;
  } cases[] = {{"both shown", true, true}, {"tool bar hidden", false, true}, {"status bar hidden", true, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Shows or hides the bars without the menu commands, whose handlers set marks themselves. Any
    // right mark found below therefore comes from the popup's opening message.
    frame->ShowControlBar(frame->GetToolBar(), c.toolBar, FALSE);
    frame->ShowControlBar(frame->GetStatusBar(), c.statusBar, FALSE);
    frame->SendMessage(WM_INITMENUPOPUP, WPARAM(popup), 0);
    EXPECT_EQ(Checked(popup, 33221, MF_BYCOMMAND), c.toolBar);
    EXPECT_EQ(Checked(popup, 33222, MF_BYCOMMAND), c.statusBar);
    EXPECT_FALSE(Checked(popup, 33226, MF_BYCOMMAND));
  }
}

TEST_F(FrameAppearanceTest, FullScreenShowsTheHintOnlyForAMissingOrOneFlag) {
  const struct {
    const char* stored;  // null: no blob
    bool hint;
  } cases[] = {{nullptr, true}, {"1", true}, {"0", false}, {"7", false}, {"x", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "missing");
    // Removes the previous case's flag, so the null case really runs with nothing stored.
    CStorvik::GetInstance()->DelUserLayoutBlobInfo(kFullScreenBlobType, kFullScreenBlobName);
    if (c.stored) {
      // The buffer starts as zeros and is stored at its full size, so the text is followed by zero
      // bytes instead of leftovers.
      char bytes[kFullScreenBlobSize] = {};
      std::snprintf(bytes, sizeof bytes, "%s", c.stored);
      ASSERT_TRUE(CStorvik::GetInstance()->SavUserLayoutBlobInfo(kFullScreenBlobType, kFullScreenBlobName, 0, 0, bytes,
                                                                 kFullScreenBlobSize));
    }
    hints = 0;
    Command(33226);
    // A stored "7" reads as 7 and "x" as 0; neither equals 1, so neither asks. A missing flag
    // counts as a first use and does ask.
    EXPECT_EQ(hints, c.hint ? 1 : 0);
    EXPECT_EQ(frame->m_bFullScreen, 1);
    // The command is a toggle: without this second call the next case would leave full screen
    // instead of entering it, and no hint could be counted.
    Command(33226);
    EXPECT_EQ(frame->m_bFullScreen, 0);
  }
}

TEST_F(FrameAppearanceTest, ACancelledHintChangesNothing) {
  hintAnswer = IDCANCEL;
  HMENU menu = view->GetMainMenu();
  // Keeps the whole state word, so a change in the grey flag is caught as well as one in the check
  // mark.
  const UINT toolBefore = GetMenuState(menu, 33221, MF_BYCOMMAND);
  const UINT fullBefore = GetMenuState(menu, 33226, MF_BYCOMMAND);
  CRect before;
  frame->GetWindowRect(&before);
  Command(33226);
  // Proves that the cancel path was taken; the checks that nothing changed would also pass if the
  // command had been ignored.
  EXPECT_EQ(hints, 1);
  EXPECT_EQ(frame->m_bFullScreen, 0);
  EXPECT_EQ(GetMenuState(menu, 33221, MF_BYCOMMAND), toolBefore);
  EXPECT_EQ(GetMenuState(menu, 33226, MF_BYCOMMAND), fullBefore);
  EXPECT_EQ(frame->GetExStyle() & WS_EX_TOPMOST, 0u);
  EXPECT_TRUE(Shown(*frame->GetToolBar()));
  EXPECT_TRUE(Shown(*frame->GetTitleBar()));
  EXPECT_FALSE(view->m_wndFloatingToolbar.IsWindowVisible());
  CRect after;
  frame->GetWindowRect(&after);
  EXPECT_EQ(after, before);
}

TEST_F(FrameAppearanceTest, EnteringAndLeavingFullScreenUndoEachOther) {
  for (bool maximised : {false, true}) {
    SCOPED_TRACE(maximised);
    frame->ShowWindow(SW_RESTORE);
    // Gives the frame a known normal rectangle before it is perhaps maximised, so the restored
    // case has an exact place to come back to.
    frame->MoveWindow(40, 30, 1100, 700);
    if (maximised) frame->ShowWindow(SW_SHOWMAXIMIZED);
    PumpMessages();
    CRect before;
    frame->GetWindowRect(&before);
    HMENU menu = view->GetMainMenu();

    Command(33226);
    EXPECT_EQ(frame->m_bFullScreen, 1);
    EXPECT_NE(frame->GetExStyle() & WS_EX_TOPMOST, 0u);
    EXPECT_FALSE(Shown(*frame->GetTitleBar()));
    EXPECT_FALSE(Shown(*frame->GetToolBar()));
    EXPECT_TRUE(Shown(*frame->GetStatusBar()));  // never touched
    CRect full;
    frame->GetWindowRect(&full);
    // The expected size is that of the whole screen, not of the work area, so the frame also
    // covers any strip a desktop panel keeps.
    EXPECT_EQ(full, CRect(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
    CFloatingToolbar& bar = view->m_wndFloatingToolbar;
    EXPECT_TRUE(bar.IsWindowVisible());
    CRect barRect;
    bar.GetWindowRect(&barRect);
    EXPECT_EQ(bar.m_nSlide, FullScreenBarSlide(barRect.bottom));
    // The line above ties the slide to the bar's real bottom edge; this one pins the number, so an
    // error inside FullScreenBarSlide cannot cancel itself out.
    EXPECT_EQ(bar.m_nSlide, -9);  // a 50-pixel bar at the top
    EXPECT_FALSE(Checked(menu, 33221, MF_BYCOMMAND));
    // In full screen the tool bar entry is greyed as well as unchecked, so the menu cannot bring
    // the bar back until full screen ends.
    EXPECT_TRUE(Grayed(menu, 33221));
    EXPECT_TRUE(Checked(menu, 33226, MF_BYCOMMAND));

    Command(33226);
    EXPECT_EQ(frame->m_bFullScreen, 0);
    EXPECT_EQ(frame->GetExStyle() & WS_EX_TOPMOST, 0u);
    EXPECT_TRUE(Shown(*frame->GetTitleBar()));
    EXPECT_TRUE(Shown(*frame->GetToolBar()));
    EXPECT_TRUE(Shown(*frame->GetStatusBar()));
    EXPECT_FALSE(bar.IsWindowVisible());
    CRect after;
    frame->GetWindowRect(&after);
    if (maximised) {
      // Maximised again, on the work area.
      CRect work;
      SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
      EXPECT_TRUE(frame->IsZoomed());
      EXPECT_EQ(R(after), R(work));
    } else {
      EXPECT_FALSE(frame->IsZoomed());
      EXPECT_EQ(R(after), R(before));
    }
    EXPECT_TRUE(Checked(menu, 33221, MF_BYCOMMAND));
    EXPECT_FALSE(Grayed(menu, 33221));
    EXPECT_FALSE(Checked(menu, 33226, MF_BYCOMMAND));
  }
}

// Without a window manager nothing keeps a strip of the screen for itself: maximised, in full
// screen and maximised again after it, the frame covers the whole screen as the screen itself
// measures it (not the work area the frame asks the system for). This runs on the offscreen
// platform, where the toolkit places a maximised window itself; the window layer's own placing on
// a bare X server (no one there maximises a window) is reached only on a real X display, and the
// real-display title-bar scenario without a window manager is its test.
TEST_F(FrameAppearanceTest, WithoutAWindowManagerTheFrameCoversTheWholeScreen) {
  // The rectangles expected below hold only when no window manager reserves space or places the
  // frame, so the test stops here if one runs.
  ASSERT_FALSE(WindowManagerRunning());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  ASSERT_GT(screen.width(), 100);
  // QRect's right() is left + width - 1, whereas a CRect's right edge lies one past the last
  // pixel. Adding the width gives 1920 for a screen 1920 wide starting at 0, where right() would
  // give 1919.
  const CRect whole(screen.left(), screen.top(), screen.left() + screen.width(), screen.top() + screen.height());
  frame->ShowWindow(SW_RESTORE);
  frame->MoveWindow(40, 30, 600, 400);
  PumpMessages();
  const struct {
    const char* what;
    std::function<void()> act;
    int fullScreen;
  } rows[] = {
      {"maximised", [&] { frame->ShowWindow(SW_SHOWMAXIMIZED); }, 0},
      {"in full screen", [&] { Command(33226); }, 1},
      {"maximised again after full screen", [&] { Command(33226); }, 0},
  };
  // The rows build on each other and must keep their order: the second enters full screen from the
  // maximised frame, and the third sends the same toggle to leave it.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    row.act();
    PumpMessages();
    EXPECT_EQ(frame->m_bFullScreen, row.fullScreen);
    CRect now;
    frame->GetWindowRect(&now);
    EXPECT_EQ(R(now), R(whole));
  }
}

TEST_F(FrameAppearanceTest, TheReturnToTheLoginLeavesFullScreenWholly) {
  Command(33226);
  ASSERT_EQ(frame->m_bFullScreen, 1);
  // Called directly, not through the toggle command; it must undo the topmost style, the hidden
  // bars, the floating bar and the greyed entry by itself.
  frame->LeaveFullScreen();
  EXPECT_EQ(frame->GetExStyle() & WS_EX_TOPMOST, 0u);
  EXPECT_TRUE(Shown(*frame->GetTitleBar()));
  EXPECT_TRUE(Shown(*frame->GetToolBar()));
  EXPECT_FALSE(view->m_wndFloatingToolbar.IsWindowVisible());
  EXPECT_FALSE(Grayed(view->GetMainMenu(), 33221));
}

TEST_F(FrameAppearanceTest, TheChartPeriodCommandsAnswerTheirToolTips) {
  const struct {
    UINT id;
    const char16_t* text;  // null: none
  } cases[] = {{699, u"趨勢線"},   {704, u"矩形"},     {713, u"複合百分比線"}, {721, u"右上箭頭"},
               {726, u"刪除畫線"}, {729, u"全部刪除"}, {727, nullptr},         {728, nullptr},
               {698, nullptr},     {33221, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    NMTTDISPINFOW info;
    info.hdr.code = TTN_GETDISPINFOW;
    info.hdr.idFrom = c.id;
    LRESULT answer = -1;
    // The notification is taken even for an id without a text; the null pointer alone says there
    // is no tip. Ids 727 and 728 test a gap between known ones, and 698 the place just before the
    // first.
    EXPECT_TRUE(frame->OnWndMsg(WM_NOTIFY, 0, LPARAM(&info), &answer));
    if (c.text) {
      ASSERT_NE(info.lpszText, nullptr);
      EXPECT_EQ(CString(info.lpszText), CString(c.text));
    } else {
      EXPECT_EQ(info.lpszText, nullptr);
    }
  }
}

TEST_F(FrameAppearanceTest, TheDrawingPalettesTipsTakeTheirTextsFromTheFrame) {
  CToolBar* palette = frame->GetDrawToolBar();
  ASSERT_TRUE(palette && palette->m_hWnd);
  const struct {
    UINT id;
    const char16_t* tip;
  } tips[] = {{699, u"趨勢線"}, {711, u"黃金分割"}, {725, u"左下箭頭"}};
  for (const auto& [id, tip] : tips) {
    NMTTDISPINFOW info;
    info.hdr.hwndFrom = palette->m_hWnd;
    info.hdr.code = TTN_GETDISPINFOW;
    info.hdr.idFrom = id;
    // Sent to the palette's own window, unlike the test above, so the request has to travel from
    // the palette to the frame and bring the text back.
    palette->SendMessage(WM_NOTIFY, id, LPARAM(&info));
    ASSERT_NE(info.lpszText, nullptr) << id;
    EXPECT_EQ(CString(info.lpszText), CString(tip)) << id;
  }
}

TEST_F(FrameAppearanceTest, TheTradingSideReachesTheFrame) {
  CShellTradeServices services;
  EXPECT_TRUE(services.HasMainFrame());
  view->InitDefaultPage();
  // One window at the start makes the two found later proof that the switched user's chart mode
  // rebuilt the page.
  ASSERT_EQ(view->m_layout.m_registry.size(), 1u);
  // The other user's file: the light theme and two charts.
  Setting("DefaultMode", "Theme", "1");
  Setting("DefaultMode", "ChartMode", "2");
  services.ApplySwitchedUserSettings();
  EXPECT_EQ(frame->m_nTheme, 1);
  // The stored 2 is read as mode 1, the mode that stands for a page of two charts; the file's
  // number and the member's are one apart.
  EXPECT_EQ(CUserUsageHabit::GetInstance()->m_nChartMode, 1);
  EXPECT_EQ(view->m_layout.m_registry.size(), 2u);
  // The login information applies the saved theme.
  Setting("DefaultMode", "Theme", "0");
  services.RefreshFrameAppearance();
  // The theme is checked after both calls, so the test requires the pair to end on the saved dark
  // theme and does not tell which of them applied it.
  services.ApplyDefaultSettings();
  EXPECT_EQ(frame->m_nTheme, 0);
  EXPECT_EQ(CColorManager::GetInstance()->m_nSkin, 0);
}

TEST(FullScreenFlagTest, TheCodecReadsAndWritesTheDecimalText) {
  const auto bytes = EncodeFullScreenFlag(0);
  EXPECT_EQ(bytes.size(), 128u);
  EXPECT_EQ(bytes[0], '0');
  // The encoded flag has a fixed size of 128 bytes: one digit, then 127 zero bytes.
  EXPECT_TRUE(std::all_of(bytes.begin() + 1, bytes.end(), [](char b) { return b == 0; }));
  const struct {
    std::string text;
    int value;
  } cases[] = {{"1", 1}, {"0", 0}, {"12", 12}, {"abc", 0}, {"", 0},
               // Only the first 127 bytes count.
               {std::string(126, '0') + "59", 5}};
  // The length is passed beside the text, so the last row hands over all 128 bytes: 126 zeros,
  // then "59". Reading stops after 127, which keeps the 5 and drops the 9; reading everything
  // would give 59.
  for (const auto& c : cases) EXPECT_EQ(DecodeFullScreenFlag(c.text.data(), int(c.text.size())), c.value) << c.text;
  // A null pointer must give 0 even when the length claims there are bytes to read.
  EXPECT_EQ(DecodeFullScreenFlag(nullptr, 5), 0);
}
