// The appearance page (in the settings and as the first-run choice), the system settings with
// their auto-start and tray switches, the About box, and the commands and the login seam that
// open them.
#include <QImage>

#include <algorithm>
#include <functional>
#include <map>
#include <optional>

#include "FrameLookTestKit.h"
#include "controls/ColorManager.h"
#include "core/ClientConfig.h"
#include "core/EnvironmentFiles.h"
#include "core/LangPublic.h"
#include "login/window/LoginSeams.h"
#include "platform/win/PrivateProfile.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/app/AboutDlg.h"
#include "shell/app/CorvaneApp.h"
#include "shell/app/DlgDefaultSetting.h"
#include "shell/app/DlgSysSetting.h"

namespace {

using Tiles = std::vector<UINT>;

// Walks the tile ids upward, so the result is sorted by id and a comparison has to list its tiles
// in ascending order, as in {4001, 4003, 4006}, whatever order they were clicked in.
Tiles SelectedTiles(const CDlgDefaultSetting& page) {
  Tiles out;
  for (UINT id = CDlgDefaultSetting::kWhiteTile; id <= CDlgDefaultSetting::kRedDownTile; ++id)
    if (page.IsTileSelected(id)) out.push_back(id);
  return out;
}

// Clicks the middle of the client area, in the window's own client coordinates, then pumps, so the
// messages the click posted are handled before the caller looks at the result.
void ClickWnd(CWnd& wnd) {
  CRect rc;
  wnd.GetClientRect(&rc);
  input::Click(wnd.m_hWnd, rc.CenterPoint().x, rc.CenterPoint().y);
  PumpMessages();
}

std::string SettingsPng(const std::string& name) { return std::string(VRM2_TEST_OUTPUT_DIR) + "/shell/" + name; }

}  // namespace

// The fixture works on process-wide state: the modal answerer, the auto-start calls and the usage
// habit singleton. Tests set these freely and rely on TearDown to put them back. Dialogs opened
// with DoModal are driven from inside the answerer, which runs while the dialog is open.
class SettingsDialogTest : public FrameLookTest {
 protected:
  // The base set-up runs first, and skip_existing then keeps any picture already in the home
  // folder's img instead of failing on it or overwriting it.
  void SetUp() override {
    FrameLookTest::SetUp();
    // The tiles' and buttons' pictures of the built program folder.
    std::filesystem::copy(std::string(VRM2_BUILD_DIR) + "/bin/img", home.Path("img"),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
  }
  // The answerers capture a test's locals by reference and the recording calls capture the fixture
  // itself, so neither may stay installed after the test. The habit is a singleton whose three
  // values would otherwise decide the tiles the next test opens with. The base tear-down comes
  // last, when nothing of this fixture is hooked in any more.
  void TearDown() override {
    CDialog::SetModalAnswerer(nullptr);
    SetSysSettingAutoStart({});
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    habit->m_nTheme = habit->m_nChartMode = habit->m_nUpDownColorMode = 0;
    FrameLookTest::TearDown();
  }
  // Reads a key of [system] straight from the ini in the test's home folder. The default is empty,
  // so a key that was not written gives "" and is not mistaken for a stored "0".
  std::string ZksvrSwitch(const char16_t* key) {
    WCHAR buffer[16] = {};
    GetPrivateProfileStringW(u"system", key, u"", buffer, 16, CString::FromUtf8(home.Path("config/zksvr.ini")));
    return CString(buffer).ToUtf8();
  }
  // Picks the lines that start with "settings: " or "auto: " in the order they were recorded, then
  // empties the whole trace, lines of other kinds included. A second call therefore reports what
  // happened after the first.
  std::vector<std::string> TakeSettings() {
    std::vector<std::string> out;
    for (const std::string& line : rec.trace)
      if (line.rfind("settings: ", 0) == 0 || line.rfind("auto: ", 0) == 0) out.push_back(line);
    rec.trace.clear();
    return out;
  }
  // Auto-start calls that record themselves; the Run entry and the shortcut as given.
  SysSettingAutoStart RecordingAutoStart(bool shortcut, bool runValue, bool ensureWorks) {
    // The two queries answer with the given flags and leave no trace, while the calls that would
    // change or enable something record themselves. The flags are captured by value, so they stay
    // valid after this function returns; the recorders hold the fixture pointer.
    SysSettingAutoStart calls;
    calls.findStartupShortcutToSelf = [=] { return BOOL(shortcut); };
    calls.hasRunValue = [=](const CString&) { return BOOL(runValue); };
    calls.ensureRunValue = [this, ensureWorks](const CString&) {
      rec.trace.push_back("auto: EnsureRunValue");
      return BOOL(ensureWorks);
    };
    // Reports failure, as do the create call and the other delete call, so a test sees that the
    // dialog carries on to its next step and still stores the switches.
    calls.deleteRunValue = [this](const CString&) {
      rec.trace.push_back("auto: DeleteRunValue");
      return FALSE;
    };
    calls.createStartupShortcut = [this](const CString&) {
      rec.trace.push_back("auto: CreateStartupShortcut");
      return FALSE;
    };
    calls.deleteStartupShortcuts = [this](const CString&) {
      rec.trace.push_back("auto: DeleteStartupShortcuts");
      return FALSE;
    };
    calls.enableDebugPrivilege = [this] {
      rec.trace.push_back("auto: EnableDebugPrivilege");
      return TRUE;
    };
    return calls;
  }
};

// Opens the page for three stored habits and compares the preselected tiles, then clicks tiles to
// see how a choice moves within its group.
TEST_F(SettingsDialogTest, OpeningSelectsTheStoredChoiceAndATileClearsItsGroup) {
  const struct {
    int theme, chart, upDown;
    // One tile per group: theme 1 is 4001 and 0 is 4002; chart modes 0, 1, 2 are 4003, 4004, 4005;
    // up-down colour 1 is 4006 and 0 is 4007. So {1, 0, 1} opens with 4001, 4003 and 4006.
    Tiles selected;
  } cases[] = {
      {1, 0, 1, {4001, 4003, 4006}},
      {0, 1, 0, {4002, 4004, 4007}},
      {0, 2, 1, {4002, 4005, 4006}},
  };
  for (const auto& c : cases) {
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    habit->m_nTheme = c.theme, habit->m_nChartMode = c.chart, habit->m_nUpDownColorMode = c.upDown;
    Tiles opened;
    // Copies the selection out while the page still exists, then ends the loop with IDCANCEL.
    // Where a test instead returns -1, the dialog's own button or close has already decided the
    // result of DoModal.
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      opened = SelectedTiles(dynamic_cast<CDlgDefaultSetting&>(d));
      return IDCANCEL;
    });
    CDlgDefaultSettingFirst page;
    page.DoModal();
    EXPECT_EQ(opened, c.selected) << c.theme << c.chart << c.upDown;
  }

  // Clicks: the tile is chosen, its group cleared, only the two changed tiles repaint.
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    // None of the earlier openings was confirmed, so the habit still holds the last case, {0, 2,
    // 1}. The page starts with 4002, 4005 and 4006, which is why the first click has 4005 to
    // clear.
    auto& page = dynamic_cast<CDlgDefaultSetting&>(d);
    ClickWnd(page.Tile(4004));
    EXPECT_EQ(SelectedTiles(page), (Tiles{4002, 4004, 4006}));
    // The clicked tile turned itself on and repainted; the page repaints only the one it cleared.
    EXPECT_EQ(page.LastRepainted(), (Tiles{4005}));
    ClickWnd(page.Tile(4004));  // chosen again: the press turned it off, the page turns it back on
    EXPECT_EQ(SelectedTiles(page), (Tiles{4002, 4004, 4006}));
    EXPECT_EQ(page.LastRepainted(), (Tiles{4004}));
    // These two clicks fall in the theme and colour groups; the chart tile 4004 must survive both,
    // since clearing stays within a group.
    ClickWnd(page.Tile(4001));
    ClickWnd(page.Tile(4007));
    EXPECT_EQ(SelectedTiles(page), (Tiles{4001, 4004, 4007}));
    return IDCANCEL;
  });
  CDlgDefaultSettingFirst page;
  page.DoModal();
}

// Each case clicks tiles, confirms, and then checks the stored settings, the running configuration
// and whether the frame was restyled.
TEST_F(SettingsDialogTest, ConfirmingStoresTheChoiceAndAShownFrameAppliesIt) {
  const struct {
    Tiles clicks;
    bool frameShown;
    // The chart setting is stored as a number of charts, not as the habit's index: indexes 0, 1, 2
    // become 1, 2, 4. Tile 4005 is index 2 and is stored as 4; tile 4004 is index 1 and is stored
    // as 2.
    int theme, chartStored, upDown;
    bool noChartTile;
  } cases[] = {
      {{4001, 4005, 4007}, true, 1, 4, 0, false},
      {{4002, 4004, 4006}, false, 0, 2, 1, false},
      {{4001}, true, 1, 2, 1, true},  // no chart tile: the mode stays (two charts)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.theme);
    // Set again for each case because confirming writes the habit. The first case leaves other
    // values behind, and the third relies on index 1 (stored as 2) and colour 1 to show that what
    // was not chosen is kept.
    CUserUsageHabit::GetInstance()->m_nChartMode = 1;
    CUserUsageHabit::GetInstance()->m_nUpDownColorMode = 1;
    frame->ShowWindow(c.frameShown ? SW_SHOW : SW_HIDE);
    PumpMessages();
    // Emptied after the show or hide has settled, so entries it caused are not counted as the work
    // of the confirm.
    rec.trace.clear();
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      auto& page = dynamic_cast<CDlgDefaultSetting&>(d);
      for (UINT id : c.clicks) ClickWnd(page.Tile(id));
      // The flags are cleared directly because clicks cannot reach this state: pressing a chosen
      // tile makes the page turn it back on, so a group never empties by hand.
      if (c.noChartTile)
        for (UINT id : {4003u, 4004u, 4005u}) page.Tile(id).m_bBoxChecked = FALSE;
      // Enter and Escape neither confirm nor close.
      input::Key(page.m_hWnd, Qt::Key_Return);
      input::Key(page.m_hWnd, Qt::Key_Escape);
      PumpMessages();
      // With the loop still running after both keys, the IDOK below can come from the confirm
      // button alone.
      EXPECT_TRUE(page.IsModalLoopRunning());
      ClickWnd(page.m_btnConfirm);
      return -1;
    });
    CDlgDefaultSettingFirst page;
    EXPECT_EQ(page.DoModal(), IDOK);
    // The default of -1 is no valid choice, so a setting that was never written fails here instead
    // of passing as a stored 0.
    EXPECT_EQ(GetUserSettingInt(u"DefaultMode", u"Theme", -1), c.theme);
    EXPECT_EQ(GetUserSettingInt(u"DefaultMode", u"ChartMode", -1), c.chartStored);
    EXPECT_EQ(GetUserSettingInt(u"DefaultMode", u"UpDownColorMode", -1), c.upDown);
    EXPECT_FALSE(GetUserSettingString(u"DefaultMode", u"LastTime", u"").IsEmpty());
    EXPECT_EQ(CConfig::GetInstance()->GetStyle(), c.theme);
    EXPECT_EQ(CColorManager::GetInstance()->m_nSkin, c.theme);
    const std::vector<std::string> look = TakeLook();
    EXPECT_EQ(!look.empty(), c.frameShown) << "ApplyDefaultSettings only while the main window shows";
  }
  // Leaves the frame shown whatever visibility the last case asked for.
  frame->ShowWindow(SW_SHOW);
}

TEST_F(SettingsDialogTest, TheFirstRunChoiceIsADraggablePopupOfItsOwnSize) {
  for (int skin : {0, 1}) {
    // Skin 0 is dark and 1 is light. The colour manager and the configuration each keep their own
    // copy, so both are set before the page is built.
    CColorManager::GetInstance()->m_nSkin = skin;
    CConfig::GetInstance()->SetStyle(skin);
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      auto& page = dynamic_cast<CDlgDefaultSetting&>(d);
      EXPECT_NE(page.GetStyle() & WS_POPUP, 0u);
      EXPECT_EQ(page.GetStyle() & WS_CHILD, 0u);
      CRect rc;
      page.GetWindowRect(&rc);
      EXPECT_EQ(rc.Width(), 400);
      EXPECT_EQ(rc.Height(), 240);
      // The background drags, a tile is clicked.
      CPoint background(rc.left + 200, rc.top + 110), tile(rc.left + 40, rc.top + 150);
      EXPECT_EQ(page.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(background.x, background.y)), LRESULT(HTCAPTION));
      EXPECT_EQ(page.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(tile.x, tile.y)), LRESULT(HTCLIENT));
      PumpMessages();
      QImage image = RenderWindow(page.m_hWnd);
      EXPECT_EQ(image.pixelColor(0, 120), QColor(187, 198, 204)) << "the two-pixel frame";
      // Looked up under the current skin, so the expected colour follows the loop. Column 392 lies
      // between the confirm button's right edge at 386 and the two-pixel frame that begins at 398.
      const COLORREF band = CColorManager::GetInstance()->GetColor(170);
      EXPECT_EQ(image.pixelColor(392, 212), QColor(GetRValue(band), GetGValue(band), GetBValue(band)));
      EXPECT_TRUE(RenderWindowToPng(&page, SettingsPng(std::string("firstrun-") + (skin ? "light" : "dark") + ".png")));
      return IDCANCEL;
    });
    CDlgDefaultSettingFirst page;
    page.DoModal();
  }
}

// Opens the settings against four states of the machine's auto-start and checks what the switch
// shows, what the ini holds by then, and which controls each tab shows.
TEST_F(SettingsDialogTest, TheSettingsShowTwoTabsAndReadTheSwitchesAsTheyAre) {
  // What the system reports wins over the ini: a shortcut or a Run entry turns a stored "0" into
  // "1", and with neither of them a stored "1" becomes "0".
  const struct {
    bool shortcut, runValue;
    const char16_t* stored;  // "autorun" before opening
    const char* after;
    int autoRun;
  } cases[] = {
      {true, false, u"0", "1", 1},
      {false, true, u"0", "1", 1},  // the Run entry alone: rewritten before the user acts
      {false, false, u"1", "0", 0},
      {false, false, u"0", "0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.shortcut) + std::to_string(c.runValue));
    WritePrivateProfileStringW(u"system", u"autorun", c.stored, CString::FromUtf8(home.Path("config/zksvr.ini")));
    WritePrivateProfileStringW(u"system", u"tray", u"1", CString::FromUtf8(home.Path("config/zksvr.ini")));
    SetSysSettingAutoStart(RecordingAutoStart(c.shortcut, c.runValue, true));
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      auto& dialog = dynamic_cast<CDlgSysSetting&>(d);
      // Read inside the answerer before any input, which shows that the ini was corrected on
      // opening and not by a later OK.
      EXPECT_EQ(ZksvrSwitch(u"autorun"), c.after);
      EXPECT_EQ(dialog.m_bAutoRun, c.autoRun);
      EXPECT_EQ(dialog.m_chkAutoRun.m_bChecked, c.autoRun);
      EXPECT_EQ(dialog.m_bTray, 1);
      // 410 x 350 inside the window manager's frame.
      CRect rc;
      dialog.GetClientRect(&rc);
      EXPECT_EQ(rc.Width(), 410);
      EXPECT_EQ(rc.Height(), 350);
      EXPECT_TRUE(dialog.m_page.IsWindowVisible());
      EXPECT_FALSE(dialog.m_chkTray.IsWindowVisible());
      EXPECT_EQ(dialog.m_tabBar.m_tabs.size(), 2u);
      dialog.m_tabBar.SetCurSel(1);
      PumpMessages();
      EXPECT_FALSE(dialog.m_page.IsWindowVisible());
      EXPECT_TRUE(dialog.m_chkTray.IsWindowVisible());
      EXPECT_TRUE(dialog.m_chkAutoRun.IsWindowVisible());
      // Laid out below the strip.
      CRect box;
      dialog.m_chkTray.GetWindowRect(&box);
      dialog.ScreenToClient(&box);
      // The tab strip takes the top 24 pixels, so a box placed 88 below it runs from 112 to 140,
      // and from 40 to 390 across the 410-wide client.
      EXPECT_EQ(R(box), (Rect{40, 24 + 88, 390, 24 + 88 + 28}));
      dialog.m_tabBar.SetCurSel(0);
      PumpMessages();
      EXPECT_TRUE(dialog.m_page.IsWindowVisible());
      return IDCANCEL;
    });
    CDlgSysSetting dialog(frame);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  }
}

// Presses OK with auto-start off, on, and on with a failing Run entry, and compares the complete
// order of steps; a cancelled dialog follows.
TEST_F(SettingsDialogTest, ApplyRunsThePageTheFrameAndTheSwitchesInOrder) {
  const struct {
    bool autoRun, ensureWorks;
    // Turning auto-start off removes both the Run entry and the shortcuts. Turning it on tries the
    // Run entry, and the shortcut is the fallback used when that call reports failure.
    std::vector<std::string> autoCalls;
  } cases[] = {
      {false, true, {"auto: DeleteRunValue", "auto: DeleteStartupShortcuts"}},
      {true, true, {"auto: EnsureRunValue"}},
      {true, false, {"auto: EnsureRunValue", "auto: CreateStartupShortcut"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.autoRun) + std::to_string(c.ensureWorks));
    // Neither a shortcut nor a Run entry is reported, so the auto-start box opens unticked and one
    // click ticks it.
    SetSysSettingAutoStart(RecordingAutoStart(false, false, c.ensureWorks));
    // Put back to "0" for each case, since the case before stored "1" and the click on the tray
    // box would then untick it.
    WritePrivateProfileStringW(u"system", u"tray", u"0", CString::FromUtf8(home.Path("config/zksvr.ini")));
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      auto& dialog = dynamic_cast<CDlgSysSetting&>(d);
      // The two switches are on the second tab and hidden until it is selected.
      dialog.m_tabBar.SetCurSel(1);
      PumpMessages();
      if (c.autoRun) ClickWnd(dialog.m_chkAutoRun);
      ClickWnd(dialog.m_chkTray);
      // Drops what opening and clicking recorded, leaving the trace to the OK button.
      rec.trace.clear();
      ClickWnd(dialog.m_btnOk);
      return -1;
    });
    CDlgSysSetting dialog(frame);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    std::vector<std::string> expected = {"settings: apply page", "settings: ApplyDefaultSettings",
                                         "settings: ApplyChartLayout", "settings: EnableDebugPrivilege",
                                         "auto: EnableDebugPrivilege"};
    expected.push_back(c.autoRun ? "settings: EnsureRunValue" : "settings: DeleteRunValue, DeleteStartupShortcuts");
    // The dialog announces a step before making the call. The first announcement is already in the
    // list, so only the fallback adds one here. When the Run entry fails, the tail reads: settings
    // EnsureRunValue, auto EnsureRunValue, settings CreateStartupShortcut, auto
    // CreateStartupShortcut, then the store line.
    for (const std::string& call : c.autoCalls) {
      if (call == "auto: CreateStartupShortcut") expected.push_back("settings: CreateStartupShortcut");
      expected.push_back(call);
    }
    expected.push_back("settings: store autorun, tray");
    EXPECT_EQ(TakeSettings(), expected);
    // Stored as chosen even where the entries failed.
    EXPECT_EQ(ZksvrSwitch(u"autorun"), c.autoRun ? "1" : "0");
    EXPECT_EQ(ZksvrSwitch(u"tray"), "1");
    EXPECT_TRUE(IsTrayMode());
  }

  // Cancel changes nothing.
  SetSysSettingAutoStart(RecordingAutoStart(false, false, true));
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto& dialog = dynamic_cast<CDlgSysSetting&>(d);
    ClickWnd(dialog.m_chkTray);
    rec.trace.clear();
    ClickWnd(dialog.m_btnCancel);
    return -1;
  });
  CDlgSysSetting dialog(frame);
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_TRUE(TakeSettings().empty());
  // Still the "1" stored by the last confirmed case; the cancelled click did not reach the ini.
  EXPECT_EQ(ZksvrSwitch(u"tray"), "1");
}

// Where a tile's pixels of one colour lie: whether the mark they draw points up (a narrow tip on
// top, its stem below) or down; nullopt when the tile has no such pixels.
std::optional<bool> MarkPointsUp(const QImage& tile, const std::function<bool(QRgb)>& colour) {
  // Counts the matching pixels of each row and compares the first row that has any with the last.
  // With 1 pixel on top and 6 at the bottom the tip is on top, so the answer is true.
  int top = -1, bottom = -1;
  std::map<int, int> widths;
  for (int y = 0; y < tile.height(); ++y)
    for (int x = 0; x < tile.width(); ++x)
      if (colour(tile.pixel(x, y))) {
        ++widths[y];
        if (top < 0) top = y;
        bottom = y;
      }
  // Equal ends also give nullopt, so a mark with no clear direction fails both the true and the
  // false expectation. The test of top comes first so that widths is not indexed with -1.
  if (top < 0 || widths[top] == widths[bottom]) return std::nullopt;
  return widths[top] < widths[bottom];
}

// The appearance pictures say what they choose without words: the theme tiles show a light and a
// dark window whether chosen or not, and the colour tiles a red and a green mark, the rising one
// pointing up: red up in the one, green up in the other.
TEST_F(SettingsDialogTest, TheAppearancePicturesShowTheThemeAndTheRisingColour) {
  // The two ranges cannot overlap, since one needs red above 200 and the other red below 100. Both
  // marks can therefore be searched for in the same picture without being mixed up.
  const auto red = [](QRgb c) { return qRed(c) > 200 && qGreen(c) < 100 && qBlue(c) < 100; };
  const auto green = [](QRgb c) { return qGreen(c) > 150 && qRed(c) < 100 && qBlue(c) < 120; };
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto& page = dynamic_cast<CDlgDefaultSetting&>(d);
    // Sets the flag without a click, so the page's group handling does not run and both tiles of a
    // group can be drawn chosen at once. The repaint has to be requested and pumped before the
    // pictures are taken.
    for (BOOL chosen : {FALSE, TRUE}) {
      SCOPED_TRACE(chosen ? "chosen" : "not chosen");
      for (UINT id : {CDlgDefaultSetting::kWhiteTile, CDlgDefaultSetting::kBlackTile, CDlgDefaultSetting::kRedUpTile,
                      CDlgDefaultSetting::kRedDownTile}) {
        page.Tile(id).m_bBoxChecked = chosen;
        page.Tile(id).Invalidate(FALSE);
      }
      PumpMessages();
      // The theme tiles: the window's body (the colour most of the picture has) light or dark.
      for (UINT id : {CDlgDefaultSetting::kWhiteTile, CDlgDefaultSetting::kBlackTile}) {
        const QImage tile = RenderWindow(page.Tile(id).m_hWnd);
        // A count per exact colour, of which the largest is taken. Unlike an average, this is not
        // shifted by the small dark or light details drawn inside the window picture.
        std::map<QRgb, int> counts;
        for (int y = 0; y < tile.height(); ++y)
          for (int x = 0; x < tile.width(); ++x) ++counts[tile.pixel(x, y)];
        const QRgb body = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                            return a.second < b.second;
                          })->first;
        if (id == CDlgDefaultSetting::kWhiteTile) EXPECT_GT(qGray(body), 200);
        else EXPECT_LT(qGray(body), 70);
      }
      const QImage redUp = RenderWindow(page.Tile(CDlgDefaultSetting::kRedUpTile).m_hWnd);
      const QImage redDown = RenderWindow(page.Tile(CDlgDefaultSetting::kRedDownTile).m_hWnd);
      EXPECT_EQ(MarkPointsUp(redUp, red), std::optional<bool>(true));
      EXPECT_EQ(MarkPointsUp(redUp, green), std::optional<bool>(false));
      EXPECT_EQ(MarkPointsUp(redDown, green), std::optional<bool>(true));
      EXPECT_EQ(MarkPointsUp(redDown, red), std::optional<bool>(false));
      EXPECT_TRUE(RenderWindowToPng(&page, SettingsPng(std::string("appearance-pictures-") + (chosen ? "chosen" : "plain") + ".png")));
    }
    return IDCANCEL;
  });
  CDlgDefaultSettingFirst page;
  page.DoModal();
}

TEST_F(SettingsDialogTest, TheSettingsInBothThemes) {
  SetSysSettingAutoStart(RecordingAutoStart(false, false, true));
  for (int theme : {0, 1}) {
    // The skin gives the colours, the habit gives the tile that opens selected and the
    // configuration holds the style; all three are set so that the picture shows one consistent
    // theme.
    CColorManager::GetInstance()->m_nSkin = theme;
    CUserUsageHabit::GetInstance()->m_nTheme = theme;
    CConfig::GetInstance()->SetStyle(theme);
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      auto& dialog = dynamic_cast<CDlgSysSetting&>(d);
      const std::string skin = theme ? "light" : "dark";
      PumpMessages();
      EXPECT_TRUE(RenderWindowToPng(&dialog, SettingsPng("settings-appearance-" + skin + ".png")));
      // The page shows no confirm of its own: where the first-run window has it, the page's lower
      // band runs on unbroken, the same colour as its left end.
      {
        const QImage shot = RenderWindow(dialog.m_hWnd);
        CRect page;
        dialog.m_page.GetWindowRect(&page);
        dialog.ScreenToClient(&page);
        // A 90 by 26 area, 14 from the page's right edge and 6 from its bottom. The page rectangle
        // was converted to the dialog's client coordinates first because the picture uses those.
        const CRect confirm(page.right - 104, page.bottom - 32, page.right - 14, page.bottom - 6);
        const QColor band = shot.pixelColor(page.left + 20, confirm.CenterPoint().y);
        // Counts pixels that differ from a reference taken 20 in from the left on the same height;
        // a single one would mean something is drawn there.
        int other = 0;
        for (int y = confirm.top; y < confirm.bottom; ++y)
          for (int x = confirm.left; x < confirm.right; ++x) other += shot.pixelColor(x, y) != band;
        EXPECT_EQ(other, 0) << skin;
        EXPECT_FALSE(dialog.m_page.m_btnConfirm.IsWindowVisible()) << skin;
        // The client begins with the tabs (the window manager's title bar carries the caption):
        // its first 20 rows are no plain band of one colour.
        const QColor corner = shot.pixelColor(shot.width() - 1, 0);
        // Counts pixels unlike the top right corner. A plain band would give 0, while the tabs'
        // text and edges have to give at least 150.
        int marked = 0;
        for (int y = 0; y < 20; ++y)
          for (int x = 0; x < shot.width(); ++x) marked += shot.pixelColor(x, y) != corner;
        EXPECT_GE(marked, 150) << skin;
      }
      dialog.m_tabBar.SetCurSel(1);
      PumpMessages();
      EXPECT_TRUE(RenderWindowToPng(&dialog, SettingsPng("settings-general-" + skin + ".png")));
      return IDCANCEL;
    });
    CDlgSysSetting dialog(frame);
    dialog.DoModal();
  }
}

TEST_F(SettingsDialogTest, TheAboutBoxShowsTheInstalledVersion) {
  // The line joins Major, Minor and ThirdVer with dots, so 2, 10 and 5 give 2.10.5. Without the
  // file each part falls back to 1.
  const struct {
    const char* ini;  // zksvr.ini's [Version], null: no file
    const char16_t* line;
  } cases[] = {{"[Version]\nMajor=2\nMinor=10\nThirdVer=5\n", u"version：2.10.5"}, {nullptr, u"version：1.1.1"}};
  for (const auto& c : cases) {
    // Removing first gives the second case a folder without the file the first one wrote; a file
    // that does not exist is no error for this call.
    std::filesystem::remove(home.Path("config/zksvr.ini"));
    if (c.ini) home.Write("config/zksvr.ini", c.ini);
    EXPECT_EQ(CAboutDlg::VersionLine(), CString(c.line));
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      auto& about = dynamic_cast<CAboutDlg&>(d);
      EXPECT_EQ(about.m_strVersion, CString(c.line));
      CString caption;
      about.GetWindowText(caption);
      EXPECT_EQ(caption, CClientConfig::GetInstance()->GetText(1));
      EXPECT_FALSE(about.GetDlgItem(CAboutDlg::kVersionTextId)->IsWindowVisible());
      CRect client, ok;
      about.GetClientRect(&client);
      about.m_btnOk.GetWindowRect(&ok);
      about.ScreenToClient(&ok);
      // The button sits in the client's top right corner, two pixels in from both edges.
      EXPECT_EQ(ok.right, client.right - 2);
      EXPECT_EQ(ok.top, 2);
      for (int theme : {0, 1}) {
        CColorManager::GetInstance()->m_nSkin = theme;
        EXPECT_TRUE(RenderWindowToPng(&about, SettingsPng(std::string("about-") + (theme ? "light" : "dark") + ".png")));
      }
      CColorManager::GetInstance()->m_nSkin = 0;
      ClickWnd(about.m_btnOk);
      return -1;
    });
    CAboutDlg about;
    EXPECT_EQ(about.DoModal(), IDOK);
  }
}

// Sends the three menu commands to the frame, then runs the first-run choice through the login's
// seam, and notes which dialog each one opens.
TEST_F(SettingsDialogTest, TheCommandsAndTheLoginSeamOpenTheDialogs) {
  std::vector<std::string> opened;
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    if (dynamic_cast<CAboutDlg*>(&d)) opened.push_back("about");
    else if (dynamic_cast<CDlgSysSetting*>(&d)) opened.push_back(d.m_pParentWnd ? "settings over the frame" : "settings");
    else if (auto* page = dynamic_cast<CDlgDefaultSettingFirst*>(&d)) {
      opened.push_back("first run");
      ClickWnd(page->Tile(4001));
      ClickWnd(page->Tile(4005));
      ClickWnd(page->Tile(4007));
      ClickWnd(page->m_btnConfirm);
      return -1;
    }
    return IDCANCEL;
  });
  SetSysSettingAutoStart(RecordingAutoStart(false, false, true));
  for (UINT id : {57664u, 32933u, 33773u}) frame->SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
  EXPECT_EQ(opened, (std::vector<std::string>{"about", "settings over the frame", "settings"}));

  // The login's first-run choice: modal, stored, and the page takes four charts at once.
  opened.clear();
  view->InitDefaultPage();
  // An assertion, because the four charts expected below prove a change only if the page began
  // with one.
  ASSERT_EQ(view->m_layout.m_registry.size(), 1u);
  EXPECT_TRUE(GetLoginFrame().RunFirstRunDialog());
  EXPECT_EQ(opened, std::vector<std::string>{"first run"});
  EXPECT_EQ(GetUserSettingInt(u"DefaultMode", u"ChartMode", -1), 4);
  // Four charts without another call on the view: confirming tile 4005 rebuilt the shown page by
  // itself.
  EXPECT_EQ(view->m_layout.m_registry.size(), 4u);
}

// The first-run choice by the keys alone: the keyboard starts on the chosen skin tile; each row of
// tiles is one stop whose arrows move the choice; Space on 確定 stores the choice; the window's
// close stores the choice the window opened with, whatever the arrows picked.
TEST_F(SettingsDialogTest, TheFirstRunChoiceByTheKeysAndItsClose) {
  const struct {
    const char* how;
    bool close;
    // From an opening choice of 0, 0, 0 the arrows reach theme 1, four charts and colour 1. The
    // confirm stores those; the close stores the opening values, with chart index 0 written as 1.
    int theme, chartStored, upDown;  // stored after
  } cases[] = {
      {"arrows and Space on the confirm", false, 1, 4, 1},
      {"arrows, then the window's close", true, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    CUserUsageHabit* habit = CUserUsageHabit::GetInstance();
    habit->m_nTheme = habit->m_nChartMode = habit->m_nUpDownColorMode = 0;
    std::vector<int> focus;
    CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
      PumpMessages();
      const auto key = [](Qt::Key k) {
        // Asks for the focus at each key, since Tab and the arrows move it between controls.
        input::Key(::GetFocus(), k);
        PumpMessages();
      };
      focus.push_back(::GetDlgCtrlID(::GetFocus()));
      // The arrows wrap within a row. Right from 4002, the last theme tile, goes to 4001; Left
      // from 4003 goes to 4005; Right from 4007 goes to 4006. Tab then leaves the row for the next
      // stop.
      key(Qt::Key_Right);  // black to white
      focus.push_back(::GetDlgCtrlID(::GetFocus()));
      key(Qt::Key_Tab);
      key(Qt::Key_Left);   // one chart back round to four
      focus.push_back(::GetDlgCtrlID(::GetFocus()));
      key(Qt::Key_Tab);
      key(Qt::Key_Right);  // red down to red up
      key(Qt::Key_Tab);
      focus.push_back(::GetDlgCtrlID(::GetFocus()));
      if (c.close) {
        // Closes the top-level widget as the title bar's close would. This path is separate from
        // Escape, which the page ignores, and it still ends with IDOK.
        input::Widget(d.m_hWnd)->window()->close();
      } else {
        input::Key(::GetFocus(), Qt::Key_Space);
      }
      PumpMessages();
      EXPECT_FALSE(d.IsModalLoopRunning());
      return -1;
    });
    CDlgDefaultSettingFirst page;
    EXPECT_EQ(page.DoModal(), IDOK);
    EXPECT_EQ(focus, (std::vector<int>{4002, 4001, 4005, 4100}));
    EXPECT_EQ(habit->m_nTheme, c.theme);
    // Looks in the written file itself, where the chart setting stands as a count and not as the
    // habit's index.
    EXPECT_EQ(home.Read("UserData/80001/setting.ini").find("ChartMode=" + std::to_string(c.chartStored)) != std::string::npos,
              true);
    EXPECT_EQ(habit->m_nUpDownColorMode, c.upDown);
  }
}

// The settings by the keys: Ctrl+Tab and Ctrl+Shift+Tab step the pages round from anywhere in the
// window; the keyboard in a control of the page that goes comes to the tabs; Space ticks a switch.
TEST_F(SettingsDialogTest, TheSettingsPagesByCtrlTab) {
  SetSysSettingAutoStart(RecordingAutoStart(false, false, true));
  CDialog::SetModalAnswerer([&](CDialog& d) -> INT_PTR {
    auto& settings = dynamic_cast<CDlgSysSetting&>(d);
    PumpMessages();
    const auto key = [](Qt::Key k, Qt::KeyboardModifiers m = {}) {
      input::Key(::GetFocus(), k, m);
      PumpMessages();
    };
    EXPECT_EQ(::GetFocus(), settings.m_tabBar.m_hWnd) << "the settings open on their tabs";
    key(Qt::Key_Tab);
    // Tab enters the page at the chosen tile of the first row, which is the black one while the
    // habit's theme is 0.
    EXPECT_EQ(::GetDlgCtrlID(::GetFocus()), int(CDlgDefaultSetting::kBlackTile));
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(settings.m_tabBar.m_nCurSel, 1);
    EXPECT_TRUE(settings.m_chkTray.IsWindowVisible());
    EXPECT_EQ(::GetFocus(), settings.m_tabBar.m_hWnd) << "the tile went with its page";
    // Two stops from the tabs: the auto-start box first, then the tray box.
    key(Qt::Key_Tab);
    key(Qt::Key_Tab);
    EXPECT_EQ(::GetFocus(), settings.m_chkTray.m_hWnd);
    key(Qt::Key_Space);
    EXPECT_TRUE(settings.m_chkTray.m_bChecked);
    // Qt reports Tab with Shift held as Key_Backtab, so the backward step is sent under that key.
    key(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(settings.m_tabBar.m_nCurSel, 0);
    // With two pages, two steps forward go from 0 to 1 and back to 0, which shows the wrap at the
    // end.
    key(Qt::Key_Tab, Qt::ControlModifier);
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(settings.m_tabBar.m_nCurSel, 0) << "round";
    return IDCANCEL;
  });
  CDlgSysSetting dialog(frame);
  dialog.DoModal();
}
