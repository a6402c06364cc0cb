// The mini window: its making, layout, account rows, buttons, entering and leaving mini mode, the
// data-change kinds, the skins, and the edge docking's geometry; pictures of both themes.
#include <QImage>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "MiniModeKit.h"
#include "core/DataChangeKind.h"
#include "platform/win/qt/Sound.h"
#include "platform/win/qt/WndHarness.h"
#include "tradepanels/DlgAccount.h"
#include "tradepanels/DlgMiniMode.h"
#include "tradepanels/IndentHelpers.h"
#include "tradepanels/TradePanels.h"
#include "trading/TradeStart.h"

TEST_F(MiniModeTest, MadeHiddenAsAToolWindowWithItsButtonsAndLayout) {
  CDlgMiniMode& m = Make();
  EXPECT_FALSE(m.IsWindowVisible());
  EXPECT_TRUE(m.GetExStyle() & WS_EX_TOOLWINDOW) << "no task-bar button until mini mode";
  EXPECT_EQ(WindowRect(m.m_hWnd).Size(), CSize(240, 560));
  ASSERT_TRUE(m.m_grid.m_hWnd);
  EXPECT_EQ(m.m_grid.GetDlgCtrlID(), int(CDlgMiniMode::kGridId));
  EXPECT_EQ(m.m_grid.GetRowCount(), 1);
  const auto& l = m.GetLayout();
  const struct {
    const char* name;
    CRect got, want;
  } rows[] = {
      {"logo", l.logo, {0, 0, 135, 32}},        {"close", l.close, {213, 1, 238, 26}},
      {"minimise", l.minimize, {188, 1, 213, 26}}, {"restore", l.restore, {163, 1, 188, 26}},
      {"panel", l.panel, {135, 1, 160, 26}},    {"hide", l.hide, {217, 35, 237, 55}},
      {"demo/real", l.demoReal, {217, 59, 237, 79}}, {"fold", l.fold, {217, 83, 237, 103}},
      {"row 1 label", l.label[0], {8, 33, 93, 57}}, {"row 8 value", l.value[7], {93, 201, 213, 225}},
      {"grid", l.grid, {2, 227, 238, 529}},      {"bottom", l.bottom, {2, 529, 238, 558}},
  };
  for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.name;
  for (UINT id : {CDlgMiniMode::kCloseId, CDlgMiniMode::kMinimizeId, CDlgMiniMode::kRestoreId, CDlgMiniMode::kPanelId,
                  CDlgMiniMode::kHideId, CDlgMiniMode::kDemoRealId, CDlgMiniMode::kFoldId, CDlgMiniMode::kChooserId}) {
    CPngButtonEx& b = m.Button(id);
    ASSERT_TRUE(b.m_hWnd) << id;
    EXPECT_EQ(b.GetDlgCtrlID(), int(id));
  }
  EXPECT_EQ(GetWindowCString(m.Button(CDlgMiniMode::kChooserId).m_hWnd), T(64100));
  // Folding moves the grid up to 107, expanding back to 227.
  m.SendMessage(CDlgMiniMode::kMsgFold, 0, 0);
  EXPECT_EQ(l.grid.top, 107);
  EXPECT_EQ(m.m_nFoldImage, 656u);
  m.SendMessage(CDlgMiniMode::kMsgFold, 0, 0);
  EXPECT_EQ(l.grid.top, 227);
  EXPECT_EQ(m.m_nFoldImage, 655u);
}

TEST_F(MiniModeTest, TheAccountRowsAddUpAndDashOffline) {
  CDlgMiniMode& m = Make();
  struct Case {
    double balance, floating, margin, stopOut;
    std::vector<CString> values;
  };
  const Case cases[] = {
      {1000, -12.5, 100, 50, {u"Lee(USD)", u"1000.00", u"987.50", u"50.00", u"100.00", u"887.50", u"-12.50", u"987.50%"}},
      {1000, 0, 0, 50, {u"Lee(USD)", u"1000.00", u"1000.00", u"50.00", u"0.00", u"1000.00", u"0.00", u"---"}},
      {1000, 0.00004, 0.0000005, 0.001, {u"Lee(USD)", u"1000.00", u"1000.00", u"---", u"0.00", u"1000.00", u"0.00", u"---"}},
      {999.99, 0, 300, 0, {u"Lee(USD)", u"999.99", u"999.99", u"---", u"300.00", u"699.99", u"0.00", u"333.33%"}},
  };
  for (const Case& c : cases) {
    Figures(c.balance, c.floating, c.margin, c.stopOut);
    m.RefreshAccount();
    EXPECT_EQ(Values(m), c.values) << c.balance << " " << c.margin;
  }
  Figures(1000, -12.5, 100, 50);
  m.RefreshAccount();
  EXPECT_EQ(m.m_crEquity, GetProfitColor(-12.5));
  EXPECT_EQ(m.m_crFloat, GetProfitColor(-12.5));
  LoginUserInfo user = Store().GetUserInfo();
  user.loginName.Empty();
  Store().SetUserInfo(user);
  CState::GetInstance()->SetTradeServerState(1);
  m.RefreshAccount();
  EXPECT_EQ(Values(m), (std::vector<CString>{u"80001(USD)", u"---", u"---", u"---", u"---", u"---", u"---", u"---"}));
}

// The account summary dialog's refresh reaches the mini window while it shows; a hidden one keeps
// its old figures and takes the new ones when it is shown again, however it is shown.
TEST_F(MiniModeTest, AccountRefreshesReachTheWindowWhenItShows) {
  CDlgMiniMode& m = Make();
  Figures(1000, 0, 0, 0);
  m.RefreshAccount();
  ASSERT_EQ(m.m_strValues[1], CString(u"1000.00"));
  CDlgAccount account;
  const struct {
    const char* step;
    double balance;
    bool shown;
    std::function<void()> act;
    const char16_t* balanceShown;
  } steps[] = {
      {"hidden, the summary refreshes", 1200, false, [&] { account.RefreshAccount(); }, u"1000.00"},
      {"hidden, the account notice", 1300, false, [&] { m.SendMessage(WM_USER + 1, 174, 0); }, u"1000.00"},
      {"shown by the window's own switch", 1300, true, [&] { m.ShowWindow(SW_SHOWNOACTIVATE); }, u"1300.00"},
      {"shown, the summary refreshes", 1400, true, [&] { account.RefreshAccount(); }, u"1400.00"},
      {"shown, the account notice", 1500, true, [&] { m.SendMessage(WM_USER + 1, 181, 0); }, u"1500.00"},
      {"hidden again", 1600, false, [&] { m.ShowWindow(SW_HIDE); account.RefreshAccount(); }, u"1500.00"},
      {"shown through mini mode", 1600, true, [&] { ShowMiniMode(TRUE); }, u"1600.00"},
  };
  for (const auto& s : steps) {
    Figures(s.balance, 0, 0, 0);
    s.act();
    EXPECT_EQ(bool(m.IsWindowVisible()), s.shown) << s.step;
    EXPECT_EQ(m.m_strValues[1], CString(s.balanceShown)) << s.step;
  }
}

TEST_F(MiniModeTest, TheMarginWarningSoundsOncePerCrossingAndNotBeforeTheFirstFigures) {
  CDlgMiniMode& m = Make();
  Store().SetAccountReceived(false);
  m.RefreshAccount();
  EXPECT_TRUE(sounds.empty());
  const struct {
    double floating;
    size_t soundsAfter;
  } steps[] = {{-900, 1}, {-950, 1}, {-100, 1}, {-900, 2}};
  for (const auto& s : steps) {
    Figures(1000, s.floating, 10, 100);
    m.RefreshAccount();
    EXPECT_EQ(sounds.size(), s.soundsAfter) << s.floating;
  }
  EXPECT_EQ(CDlgMiniMode::s_marginWarned, 1);
}

TEST_F(MiniModeTest, Buttons) {
  CDlgMiniMode& m = Make();
  Figures(1000, 0, 0, 0);
  // Close (and WM_CLOSE) run the main frame's close handler.
  m.SendMessage(CDlgMiniMode::kMsgClose, 0, 0);
  m.SendMessage(WM_CLOSE, 0, 0);
  EXPECT_EQ(main.closes, 2);
  // Hide amounts: the stored switch, the picture, every value masked.
  m.SendMessage(CDlgMiniMode::kMsgHide, 0, 0);
  EXPECT_EQ(m.m_bAccountHide, 1);
  EXPECT_NE(UserSetting().find("AccountHide=1"), std::string::npos);
  EXPECT_EQ(m.m_nHideImage, 662u);
  m.SendMessage(CDlgMiniMode::kMsgHide, 0, 0);
  EXPECT_EQ(m.m_bAccountHide, 0);
  EXPECT_EQ(m.m_nHideImage, 654u);
  // Demo login: the log line of the switch; real login: the deposit page.
  CConfig::GetInstance()->SetDemo(1);
  m.SendMessage(CDlgMiniMode::kMsgDemoReal, 0, 0);
  EXPECT_NE(Log().find("[realdemo] maindlg::switchaccountlogin 'demo->real' start"), std::string::npos);
  CConfig::GetInstance()->SetDemo(0);
  // The chooser through its registered runner.
  int chosen = 0;
  CDlgMiniMode::SetProductChooser([&](CDlgMiniMode&) { ++chosen; });
  m.SendMessage(CDlgMiniMode::kMsgChooser, 0, 0);
  EXPECT_EQ(chosen, 1);
  // Restore: the frame shown, the window hidden, the state's flags.
  ShowMiniMode(TRUE);
  EXPECT_TRUE(m.IsWindowVisible());
  CState::GetInstance()->SetInMiniMode(1);
  m.SendMessage(CDlgMiniMode::kMsgRestore, 0, 0);
  EXPECT_FALSE(m.IsWindowVisible());
  EXPECT_TRUE(main.IsWindowVisible());
  EXPECT_EQ(CState::GetInstance()->GetInMiniMode(), 0);
  EXPECT_EQ(CState::GetInstance()->GetReturnedFromMiniMode(), 1);
  // Minimise.
  ShowMiniMode(TRUE);
  m.SendMessage(CDlgMiniMode::kMsgMinimize, 0, 0);
  EXPECT_TRUE(m.IsIconic());
}

TEST_F(MiniModeTest, EnteringAndLeavingMiniMode) {
  CDlgMiniMode& m = Make();
  m.MoveWindow(5, 5, 240, 560);
  ShowMiniMode(TRUE);
  EXPECT_TRUE(m.GetExStyle() & WS_EX_APPWINDOW);
  EXPECT_FALSE(m.GetExStyle() & WS_EX_TOOLWINDOW);
  EXPECT_FALSE(main.IsWindowVisible());
  EXPECT_TRUE(m.IsWindowVisible());
  const CRect centred = WindowRect(m.m_hWnd);
  EXPECT_NE(centred.TopLeft(), CPoint(5, 5)) << "the first show centres";
  ShowMiniMode(FALSE);
  EXPECT_TRUE(main.IsWindowVisible());
  EXPECT_FALSE(m.IsWindowVisible());
  m.MoveWindow(20, 30, 240, 560);
  ShowMiniMode(TRUE);
  EXPECT_EQ(WindowRect(m.m_hWnd).TopLeft(), CPoint(20, 30)) << "later shows keep the position";
  ShowMiniMode(FALSE);
}

TEST_F(MiniModeTest, DataChangeKindsAndKeys) {
  CDlgMiniMode& m = Make();
  m.ShowWindow(SW_SHOWNOACTIVATE);  // a hidden window leaves its account refresh for its next show
  Figures(1000, 0, 0, 0);
  const struct {
    int kind;
    bool logged, refreshed;
  } rows[] = {{13, true, false}, {15, true, false}, {25, true, false}, {40, false, false},
              {174, false, true}, {181, false, true}, {3, false, false}};
  for (const auto& r : rows) {
    m.m_strValues[1] = u"x";
    const size_t before = Log().size();
    m.SendMessage(WM_USER + 1, WPARAM(r.kind), 0);
    const std::string line = "CDlgMiniMode:OnDataUpdate wParam=" + std::to_string(r.kind);
    EXPECT_EQ(Log().find(line, before) != std::string::npos, r.logged) << r.kind;
    EXPECT_EQ(m.m_strValues[1] == CString(u"1000.00"), r.refreshed) << r.kind;
  }
  // A posted 0x401 of kind 13 passes the pre-translation and arrives.
  const size_t before = Log().size();
  m.PostMessage(WM_USER + 1, kKindWatchCodesChanged, 0);
  PumpMessages();
  EXPECT_NE(Log().find("CDlgMiniMode:OnDataUpdate wParam=13", before), std::string::npos);
  // Enter and Escape do nothing.
  for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)}) {
    MSG msg{};
    msg.hwnd = m.m_hWnd;
    msg.message = WM_KEYDOWN;
    msg.wParam = key;
    EXPECT_TRUE(m.PreTranslateMessage(&msg));
  }
}

// The window's title (the window list's and the task bar's name for it) follows every switch of
// the interface language.
TEST_F(MiniModeTest, TheTitleFollowsTheInterfaceLanguage) {
  home.Write("config/zkclt.ini",
             "[TEXT]\nmain-title=VRM2 交易终端\nmain-titlew=VRM2 Trading Terminal\nmain-titletr=VRM2 交易終端\n");
  CDlgMiniMode& m = Make();
  EXPECT_EQ(GetWindowCString(m.m_hWnd), CString(u"VRM2 交易终端"));
  const struct {
    int language;
    const char16_t* title;
  } switches[] = {{2, u"VRM2 Trading Terminal"}, {1, u"VRM2 交易終端"}, {0, u"VRM2 交易终端"}};
  for (const auto& s : switches) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(s.language));
    PumpMessages();
    EXPECT_EQ(GetWindowCString(m.m_hWnd), CString(s.title)) << s.language;
  }
}

// The window is kept hidden between uses: shown again after a language switch, its bottom button
// paints itself in the new language's words too, not only the window around it.
TEST_F(MiniModeTest, ShownAfterALanguageSwitchTheBottomButtonReadsTheNewLanguage) {
  UseProgramTexts();
  const struct {
    int from, to;
    const char16_t* bottom;
  } switches[] = {{2, 0, u"添加自选品种"}, {0, 1, u"添加自選品種"}, {1, 2, u"Add products"}};
  CDlgMiniMode& m = Make();
  CPngButtonEx& bottom = m.Button(CDlgMiniMode::kChooserId);
  for (const auto& s : switches) {
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(s.from));
    PumpMessages();
    m.ShowWindow(SW_SHOW);
    PumpMessages();
    m.ShowWindow(SW_HIDE);
    ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(s.to));
    PumpMessages();
    // What the screen gets when the window shows again: the paints the toolkit asks for.
    std::vector<std::u16string> drawn;
    SetDrawTextHook([&](HDC, const DrawTextCall& call) { drawn.push_back(call.text); });
    m.ShowWindow(SW_SHOW);
    PumpMessages();
    SetDrawTextHook(nullptr);
    EXPECT_EQ(GetWindowCString(bottom.m_hWnd), CString(s.bottom));
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), std::u16string(s.bottom)), 1)
        << s.from << " -> " << s.to << ": the bottom button was not painted anew";
    m.ShowWindow(SW_HIDE);
  }
  CLangPublic::GetInstance()->SetLanguage(0);
}

// At the narrowest width the logo stays left of the title buttons: none of it shows under or
// between them (the logo's fill is a colour nothing else in the strip has).
TEST_F(MiniModeTest, AtTheNarrowestWidthTheLogoStaysLeftOfTheTitleButtons) {
  home.MakeDir("img");
  std::filesystem::copy_file(VRM2_PROGRAM_DIR "/img/mini-logo.png", home.Path("img/mini-logo.png"));
  CDlgMiniMode& m = Make();
  const QRgb logoFill = qRgb(0xC8, 0xA0, 0x32);  // the dark theme's logo
  for (int width : {240, 200}) {
    m.MoveWindow(0, 0, width, 560);
    m.ShowWindow(SW_SHOW);
    PumpMessages();
    const QImage picture = RenderWindow(m.m_hWnd).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    picture.save(QString::fromStdString(VRM2_TEST_OUTPUT_DIR "/tradepanels/mini-title-" + std::to_string(width) + ".png"));
    const int buttons = m.GetLayout().panel.left;
    EXPECT_EQ(buttons, width - 105);
    int logoLeft = width, logoRight = -1;
    for (int y = 1; y < 32; ++y)
      for (int x = 0; x < width; ++x)
        if (picture.pixel(x, y) == logoFill) logoLeft = std::min(logoLeft, x), logoRight = std::max(logoRight, x);
    EXPECT_LT(logoRight, buttons) << width << " px: the logo reaches under the title buttons";
    EXPECT_GE(logoRight - logoLeft, 60) << width << " px: the logo is shown";
    EXPECT_LE(m.GetLayout().logo.right, buttons);
  }
}

// Narrower than its own size the logo shrinks keeping its proportions and reads as it does whole:
// where its letters are, the window's picture of it is close to the logo reduced by hand (each
// pixel the average of what it covers); picked pixels dropped strokes and read "V?M?" (30 levels
// off on average, 8 blended). A logo that would shrink below half its size cannot be read and is
// left out.
TEST_F(MiniModeTest, TheLogoShrinksReadablyOrIsLeftOut) {
  const std::string logoFile = home.Path("img/mini-logo.png");
  QImage wide(300, 22, QImage::Format_ARGB32);
  wide.fill(qRgb(0xC8, 0xA0, 0x32));
  const struct {
    const char* what;
    int width;
    bool wideLogo;
    QSize drawn;  // (0, 0): left out
  } rows[] = {
      {"240 px: its own size", 240, false, QSize(130, 22)},
      {"200 px: 90 of its 130 pixels", 200, false, QSize(90, 15)},
      {"200 px, a picture of 300 pixels: left out", 200, true, QSize()},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::filesystem::remove(logoFile);
    if (row.wideLogo) ASSERT_TRUE(wide.save(QString::fromStdString(logoFile)));
    else std::filesystem::copy_file(VRM2_PROGRAM_DIR "/img/mini-logo.png", logoFile);
    const QImage logo = QImage(QString::fromStdString(logoFile)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(logo.isNull());
    CDlgMiniMode& m = Make();
    m.MoveWindow(0, 0, row.width, 560);
    m.ShowWindow(SW_SHOW);
    PumpMessages();
    const QImage picture = RenderWindow(m.m_hWnd).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(picture.isNull());
    picture.copy(0, 0, row.width, 33).save(
        QString::fromStdString(VRM2_TEST_OUTPUT_DIR "/tradepanels/mini-logo-" + std::to_string(row.width) +
                               (row.wideLogo ? "-wide" : "") + ".png"));
    const QRgb strip = picture.pixel(2, 30);  // the caption strip, below the logo
    const int room = row.width - 105;         // the logo's room ends at the first title button
    if (row.drawn.isEmpty()) {
      for (int y = 1; y < 32; ++y)
        for (int x = 1; x < room; ++x) ASSERT_EQ(picture.pixel(x, y), strip) << x << "," << y;
      continue;
    }
    // The logo laid over the strip, reduced by hand to the size drawn, centred on its own rows.
    const double sx = double(logo.width()) / row.drawn.width(), sy = double(logo.height()) / row.drawn.height();
    const int top = 5 + (logo.height() - row.drawn.height()) / 2;
    // Compared where the letters are (where the reduced picture differs from the logo's fill): a
    // uniform fill matches whatever the sampling.
    const QRgb fill = logo.pixel(logo.width() / 2, 2);
    double difference = 0;
    int letters = 0;
    for (int y = 0; y < row.drawn.height(); ++y)
      for (int x = 0; x < row.drawn.width(); ++x) {
        double sum[3] = {}, area = 0;
        for (int v = int(y * sy); v < std::min(logo.height(), int(std::ceil((y + 1) * sy))); ++v)
          for (int u = int(x * sx); u < std::min(logo.width(), int(std::ceil((x + 1) * sx))); ++u) {
            const double cover = (std::min((x + 1) * sx, u + 1.0) - std::max(x * sx, double(u))) *
                                 (std::min((y + 1) * sy, v + 1.0) - std::max(y * sy, double(v)));
            const QRgb p = logo.pixel(u, v);
            const double a = qAlpha(p) / 255.0;
            const int over[3] = {qRed(p), qGreen(p), qBlue(p)}, under[3] = {qRed(strip), qGreen(strip), qBlue(strip)};
            for (int c = 0; c < 3; ++c) sum[c] += cover * (over[c] * a + under[c] * (1 - a));
            area += cover;
          }
        const int want[3] = {int(sum[0] / area + 0.5), int(sum[1] / area + 0.5), int(sum[2] / area + 0.5)};
        if (std::abs(want[0] - qRed(fill)) + std::abs(want[1] - qGreen(fill)) + std::abs(want[2] - qBlue(fill)) < 60)
          continue;
        ++letters;
        const QRgb got = picture.pixel(5 + x, top + y);
        difference += (std::abs(qRed(got) - want[0]) + std::abs(qGreen(got) - want[1]) + std::abs(qBlue(got) - want[2])) / 3.0;
      }
    ASSERT_GT(letters, 20) << "no letters on the logo";
    difference /= letters;
    EXPECT_LT(difference, 15.0) << "the drawn logo's letters differ from the picture's by " << difference << " on average";
    // Nothing of it right of its room or outside its rows.
    for (int y = 1; y < 32; ++y)
      for (int x = 5 + row.drawn.width(); x < room; ++x) EXPECT_EQ(picture.pixel(x, y), strip) << x << "," << y;
    g_pMiniMode.reset();
  }
}

TEST_F(MiniModeTest, SkinsPickTheImagesOfTheThemeAndEnvironment) {
  CDlgMiniMode& m = Make();
  const struct {
    int style, demo;
    UINT demoReal, hide, fold;
    const char* logo;
  } rows[] = {{1, 1, 699, 654, 655, "mini-logo-white.png"}, {1, 0, 653, 654, 655, "mini-logo-white.png"},
              {0, 1, 698, 659, 660, "mini-logo.png"},       {0, 0, 657, 659, 660, "mini-logo.png"}};
  for (const auto& r : rows) {
    CConfig::GetInstance()->SetStyle(r.style);
    CConfig::GetInstance()->SetDemo(r.demo);
    m.ApplySkin();
    EXPECT_EQ(m.m_nDemoRealImage, r.demoReal) << r.style << r.demo;
    EXPECT_EQ(m.m_nHideImage, r.hide);
    EXPECT_EQ(m.m_nFoldImage, r.fold);
    EXPECT_TRUE(m.m_strLogoFile.ToUtf8().ends_with(r.logo)) << m.m_strLogoFile.ToUtf8();
  }
  CConfig::GetInstance()->SetStyle(0);
  CConfig::GetInstance()->SetDemo(0);
}

TEST_F(MiniModeTest, PicturesFoldedExpandedAndMaskedInBothThemes) {
  CDlgMiniMode& m = Make();
  Figures(1000, -12.5, 100, 50);
  m.ShowWindow(SW_SHOW);
  for (int light : {0, 1}) {
    SetTheme(light);
    CConfig::GetInstance()->SetStyle(light);
    m.ApplySkin();
    m.RefreshAccount();
    const std::string theme = light ? "light" : "dark";
    auto shot = [&](const std::string& state) {
      m.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      EXPECT_TRUE(RenderWindowToPng(m.m_hWnd, VRM2_TEST_OUTPUT_DIR "/tradepanels/mini-" + state + "-" + theme + ".png"));
    };
    shot("expanded");
    m.ToggleRows();
    shot("folded");
    m.ToggleRows();
    m.ToggleAccountHide();
    shot("masked");
    m.ToggleAccountHide();
  }
  SetTheme(0);
  CConfig::GetInstance()->SetStyle(0);
}

// ---------------------------------------------------------------- docking geometry

TEST(MiniDockTest, DraggingAgainstTheEdgesDocksAndBackUndocks) {
  constexpr int cx = 1920, cy = 1080;
  CMiniDock dock;
  dock.OnCreate(40, 2);
  const struct {
    const char* name;
    RECT proposed;
    RECT want;
    int side;
  } rows[] = {
      {"left", {2, 100, 242, 660}, {0, -2, 240, 1040}, CMiniDock::kSideLeft},
      {"right", {1680, 100, 1920, 660}, {1680, -2, 1920, 1040}, CMiniDock::kSideRight},
      {"middle", {500, 300, 740, 1342}, {500, 300, 740, 860}, CMiniDock::kSideNone},
      {"top", {600, 1, 840, 561}, {600, -2, 840, 558}, CMiniDock::kSideTop},
      {"middle again", {600, 200, 840, 760}, {600, 200, 840, 760}, CMiniDock::kSideNone},
  };
  for (const auto& r : rows) {
    RECT got = r.proposed;
    dock.OnMoving(got, 560, cx, cy);
    EXPECT_EQ(CRect(got), CRect(r.want)) << r.name;
    EXPECT_EQ(dock.m_nDockSide, r.side) << r.name;
  }
  EXPECT_EQ(dock.m_nOldHeight, 560);
  // Undocking stops the leave watch.
  RECT left{0, 0, 240, 560};
  dock.OnMoving(left, 560, cx, cy);
  dock.m_bTrackTimer = 1;
  RECT middle{400, 200, 640, 1240};
  EXPECT_TRUE(dock.OnMoving(middle, 1042, cx, cy));
  EXPECT_EQ(dock.m_bTrackTimer, 0);
  EXPECT_EQ(middle.bottom - middle.top, 560);
}

TEST(MiniDockTest, ResizingNeverGoesBelowTheMinimum) {
  const struct {
    UINT edge;
    RECT proposed, want;
  } rows[] = {
      {WMSZ_BOTTOMRIGHT, {100, 100, 250, 400}, {100, 100, 300, 500}},
      {WMSZ_LEFT, {100, 100, 500, 300}, {300, 100, 500, 300}},
      {WMSZ_RIGHT, {100, 100, 150, 600}, {100, 100, 300, 600}},
      {WMSZ_TOP, {100, 100, 400, 300}, {100, -100, 400, 300}},
      {WMSZ_BOTTOMRIGHT, {100, 100, 400, 600}, {100, 100, 400, 600}},
      {WMSZ_TOPLEFT, {100, 100, 300, 300}, {100, -100, 300, 300}},
  };
  for (const auto& r : rows) {
    RECT got = r.proposed;
    CMiniDock::OnSizing(r.edge, got);
    EXPECT_EQ(CRect(got), CRect(r.want)) << r.edge;
  }
}

TEST(MiniDockTest, HitTestAndSlides) {
  constexpr int cx = 1920, cy = 1080;
  CMiniDock dock;
  dock.OnCreate(40, 2);
  const RECT buttons[3] = {{213, 1, 238, 26}, {188, 1, 213, 26}, {163, 1, 188, 26}};
  bool slide = false;
  // Undocked: caption, the resize codes, the buttons are the client's.
  const struct {
    POINT p;
    LRESULT code;
  } undocked[] = {{{50, 10}, HTCAPTION}, {{220, 10}, 0}, {{238, 558}, HTBOTTOMRIGHT}, {{239, 300}, HTRIGHT},
                  {{100, 559}, HTBOTTOM}, {{100, 300}, 0}};
  for (const auto& u : undocked) EXPECT_EQ(dock.HitTest(u.p, 240, 560, cx, buttons, &slide), u.code) << u.p.x;
  EXPECT_FALSE(slide);

  // Docked left and touched: the slide in starts; no resize codes; no caption while it slides.
  RECT r{2, 100, 242, 660};
  dock.OnMoving(r, 560, cx, cy);
  EXPECT_EQ(dock.HitTest(POINT{100, 300}, 240, 1042, cx, buttons, &slide), 0);
  EXPECT_TRUE(slide);
  EXPECT_EQ(dock.HitTest(POINT{50, 10}, 240, 1042, cx, buttons, &slide), 0) << "no drag while sliding";
  EXPECT_EQ(dock.HitTest(POINT{238, 1040}, 240, 1042, cx, buttons, &slide), 0);
  int steps = 0;
  while (!dock.m_bSlideDone && steps < 50) {
    dock.SlideStep(r, cx, cy);
    ++steps;
  }
  EXPECT_EQ(CRect(r), CRect(0, -2, 240, 1040));

  // The pointer leaves the window plus 10 pixels: the slide out runs about ten 5-ms steps to a
  // 2-pixel strip, and comes back the same way.
  EXPECT_FALSE(dock.OnLeaveCheck(true, r, POINT{245, 500}));
  EXPECT_TRUE(dock.OnLeaveCheck(true, r, POINT{260, 500}));
  steps = 0;
  while (!dock.m_bSlideDone && steps < 50) {
    dock.SlideStep(r, cx, cy);
    ++steps;
  }
  EXPECT_EQ(CRect(r), CRect(-238, -2, 2, 1040));
  EXPECT_GE(steps, 9);
  EXPECT_LE(steps, 11);
  dock.m_bTrackTimer = 0;
  dock.HitTest(POINT{1, 300}, 240, 1042, cx, buttons, &slide);
  EXPECT_TRUE(slide);
  while (!dock.m_bSlideDone) dock.SlideStep(r, cx, cy);
  EXPECT_EQ(CRect(r), CRect(0, -2, 240, 1040));

  // Top: hides upward keeping the height.
  CMiniDock top;
  top.OnCreate(40, 2);
  RECT t{600, 1, 840, 561};
  top.OnMoving(t, 560, cx, cy);
  top.OnLeaveCheck(true, t, POINT{1000, 900});
  while (!top.m_bSlideDone) top.SlideStep(t, cx, cy);
  EXPECT_EQ(CRect(t), CRect(600, -558, 840, 2));
  // Right: to a strip at the right edge.
  CMiniDock right;
  right.OnCreate(40, 2);
  RECT q{1679, 100, 1919, 660};
  right.OnMoving(q, 560, cx, cy);
  right.OnLeaveCheck(true, q, POINT{100, 100});
  while (!right.m_bSlideDone) right.SlideStep(q, cx, cy);
  EXPECT_EQ(CRect(q), CRect(1918, -2, 2158, 1040));
}
