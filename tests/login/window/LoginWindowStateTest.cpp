// The login window's language, hot spots, busy state, fade-in, automatic fill and its pictures.
#include <cmath>

#include <QImage>
#include <QImageReader>
#include <QGuiApplication>
#include <QScreen>

#include "LoginWindowKit.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/GdiPlus.h"
#include "platform/win/qt/WinApp.h"
#include "platform/win/qt/WndHarness.h"
#include "shell/frame/MainFrame.h"

namespace {

// Drives a real login window through messages and direct calls, then checks its language, hot
// spots, enabled controls, tips and rendered pixels. A window made by Open lives in the fixture's
// dlg, so opening another replaces it. Posted messages take effect only when PumpMessages runs,
// while sent messages and direct calls are done on return. Settings that shape the window are
// written to the ini file before it is opened. The picture tests render the window to an image,
// compare exact colours or sizes and save PNG files in the test output folder.
POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// Offers each message to PreTranslateMessage and sends it only if that returns false, as a message
// loop would, so a window that consumes the mouse there does not see it twice. The point is in
// client coordinates.
void Click(CDlgLogin& d, POINT p) {
  const LPARAM at = MAKELPARAM(p.x, p.y);
  MSG down{d.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at, 0, {}};
  if (!d.PreTranslateMessage(&down)) d.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
  MSG up{d.m_hWnd, WM_LBUTTONUP, 0, at, 0, {}};
  if (!d.PreTranslateMessage(&up)) d.SendMessage(WM_LBUTTONUP, 0, at);
}

// Counts close requests without calling the base class, so a close leaves the frame alive and the
// test destroys it itself.
class ClosingFrame : public CMainFrame {
 public:
  void OnClose() override { ++closes; }
  int closes = 0;
};

}  // namespace

TEST_F(LoginWindowTest, LanguageChoices) {
  TestLoginDlg& d = Open();
  ASSERT_TRUE(CLangPublic::GetInstance()->SetLanguage(0));
  // Choice 2 is refused: a message box appears, and both the window and the shared language
  // service stay at 0.
  d.PostMessage(CDlgLogin::kMsgLanguage, 2, 0);
  PumpMessages();
  EXPECT_EQ(boxes, std::vector<CString>{CString(u"The English version shall be provided soon.")});
  EXPECT_EQ(d.m_nLanguage, 0);
  EXPECT_EQ(CLangPublic::GetInstance()->GetLanguage(), 0);

  // Kind 23 (posted by the language service) clears the tip and relabels the window.
  d.SetTipText(u"old tip", 1);
  d.PostMessage(CDlgLogin::kMsgLanguage, 1, 0);
  // The pump must also deliver the message the language service posts in reply, because the
  // relabelling checked below hangs on that second message.
  PumpMessages();
  EXPECT_EQ(d.m_nLanguage, 1);
  EXPECT_EQ(CLangPublic::GetInstance()->GetLanguage(), 1);
  EXPECT_EQ(d.m_strLinkTexts[1], CString(u"註冊帳戶"));
  EXPECT_TRUE(d.m_strTip.IsEmpty());
  EXPECT_EQ(GetWindowCString(d.m_checkRemember.m_hWnd), CString(u"記住我"));
  EXPECT_EQ(GetWindowCString(d.m_btnLogin.m_hWnd), CString(u"登  錄"));
  EXPECT_EQ(GetWindowCString(d.m_btnCancel.m_hWnd), CString(u"取消"));
  EXPECT_EQ(GetWindowCString(d.m_hWnd), CClientConfig::GetInstance()->GetText(3));
}

TEST_F(LoginWindowTest, OnlySimplifiedChineseOffersOneLanguage) {
  // Has to come before Open, since the language list is already filled when the window has been
  // created.
  SetClientIni(u"FUNCCTL", u"onlychsimple", u"1");
  TestLoginDlg& d = Open();
  ASSERT_EQ(d.m_popLanguage.GetItems().size(), 1u);
  EXPECT_EQ(d.m_popLanguage.GetItems()[0].text, CString(u"简体"));
  // Calls the handler directly, going past the one-item list, to show that the switch itself is
  // refused and not just missing from the menu.
  d.OnLanguageChange(1);
  EXPECT_EQ(d.m_nLanguage, 0);
}

// While the window is busy the guest and register links do nothing, but the forgotten-password
// link still opens. One recorded progress call counts as one login start.
TEST_F(LoginWindowTest, HotSpotsActAsTheirTableSays) {
  struct Case {
    int spot;
    bool busy;
    int loginStarts;       // the guest link's login
    std::size_t opens;     // links handed to the open service
  } cases[] = {
      {CDlgLogin::kSpotGuest, false, 1, 0},    {CDlgLogin::kSpotGuest, true, 0, 0},
      {CDlgLogin::kSpotRegister, false, 0, 1}, {CDlgLogin::kSpotRegister, true, 0, 0},
      {CDlgLogin::kSpotForgot, false, 0, 1},   {CDlgLogin::kSpotForgot, true, 0, 1},
  };
  // The addresses come from the environment's server file.
  for (const char* file : {"config/zksvrreal.ini", "config/zksvrdemo.ini"}) {
    // Both environment files get the addresses, so the result does not depend on which environment
    // the window reads.
    WritePrivateProfileStringW(u"URL", u"RegReal", u"https://example.invalid/reg", CString::FromUtf8(home.Path(file)));
    WritePrivateProfileStringW(u"URL", u"ForgetPwd", u"https://example.invalid/pwd", CString::FromUtf8(home.Path(file)));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "spot " << c.spot << (c.busy ? " busy" : " idle"));
    TestLoginDlg& d = Open();
    // The list of opened links belongs to the fixture and outlives each window, so it is emptied
    // per row; typeStates starts empty with each new window.
    opened.clear();
    d.ShowBusy(c.busy);
    Click(d, Centre(d.m_rcHot[c.spot]));
    PumpMessages();
    EXPECT_EQ(int(d.typeStates.size()), c.loginStarts);
    EXPECT_EQ(opened.size(), c.opens);
    dlg.reset();
    // Guest mode is kept outside the window, so the guest row would otherwise carry it into the
    // next one.
    SetGuestMode(0);
  }
}

TEST_F(LoginWindowTest, HitTestCursorAndCaptionBand) {
  TestLoginDlg& d = Open();
  EXPECT_EQ(d.HitTest(POINT{-5, -5}), -1);
  EXPECT_EQ(d.HitTest(Centre(d.m_rcHot[CDlgLogin::kSpotClose])), CDlgLogin::kSpotClose);
  RECT window;
  GetWindowRect(d.m_hWnd, &window);
  // WM_NCHITTEST carries screen coordinates, so the window's corner is added to the client point.
  // This holds only while the client area starts at that corner.
  auto nc = [&](POINT client) {
    return d.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(window.left + client.x, window.top + client.y));
  };
  // HTCAPTION lets the user drag the window by its top band. The minimise and close marks must
  // answer HTCLIENT instead, or clicks on them would be taken as caption clicks.
  EXPECT_EQ(nc(POINT{150, 10}), HTCAPTION);
  EXPECT_EQ(nc(Centre(d.m_rcHot[CDlgLogin::kSpotMinimize])), HTCLIENT);
  EXPECT_EQ(nc(Centre(d.m_rcHot[CDlgLogin::kSpotClose])), HTCLIENT);
  EXPECT_EQ(nc(POINT{150, 60}), HTCLIENT);

  // The cursor goes back to the arrow on each pass, so a hand left by the previous spot cannot
  // satisfy the check for this one.
  for (int spot : {CDlgLogin::kSpotGuest, CDlgLogin::kSpotRegister, CDlgLogin::kSpotForgot}) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    const POINT p = Centre(d.m_rcHot[spot]);
    MSG move{d.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y), 0, {}};
    d.PreTranslateMessage(&move);
    EXPECT_EQ(d.m_nHotItem, spot);
    EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_HAND)) << spot;
  }
}

TEST_F(LoginWindowTest, CancelAsksTheFrameToCloseAndEnterLogsIn) {
  CWinApp app;
  auto* frame = new ClosingFrame;
  CCreateContext context;
  ASSERT_TRUE(frame->LoadFrame(129, WS_OVERLAPPEDWINDOW, nullptr, &context));
  // Open creates the login window without a parent, so the frame is made known as the
  // application's main window.
  app.m_pMainWnd = frame;
  TestLoginDlg& d = Open();
  d.PostMessage(CDlgLogin::kMsgCancel, 0, 0);
  PumpMessages();
  EXPECT_EQ(frame->m_nExitFlag, 1);
  EXPECT_EQ(frame->closes, 1);

  Fill(u"61000011", u"secret");
  // Enter is addressed to the login window itself and takes the same two-step route as Click; the
  // form is filled first so that a login can start.
  MSG enter{d.m_hWnd, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  if (!d.PreTranslateMessage(&enter)) d.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
  PumpMessages();
  EXPECT_EQ(d.typeStates, std::vector<int>{0});
  // The login window goes before the frame. As usual in MFC, a frame window frees itself when
  // destroyed, hence the plain new and no delete.
  dlg.reset();
  frame->DestroyWindow();
}

// The language name is compared without regard to case: zh_CN and ZH_cn both give 0, while zh_TW
// and en give 1. No login may have started after all four calls.
TEST_F(LoginWindowTest, AutoLoginFillsTheFormWithoutClicking) {
  struct Case {
    const char16_t* language;
    int expected;
  } cases[] = {{u"zh_CN", 0}, {u"ZH_cn", 0}, {u"zh_TW", 1}, {u"en", 1}};
  TestLoginDlg& d = Open();
  for (const Case& c : cases) {
    d.AutoLogin(c.language, 1, u"61000011", u"secret");
    EXPECT_EQ(d.m_nLanguage, c.expected) << CString(c.language).ToUtf8();
    EXPECT_EQ(GetWindowCString(d.m_comboAccount.m_hWnd), CString(u"61000011"));
    EXPECT_EQ(GetWindowCString(d.m_editPassword.m_hWnd), CString(u"secret"));
  }
  EXPECT_TRUE(d.typeStates.empty());
}

TEST_F(LoginWindowTest, BusyTipTimersAndFadeIn) {
  TestLoginDlg& d = Open();
  d.ShowBusy(true);
  EXPECT_EQ(d.m_nBusy, 1);
  EXPECT_FALSE(IsWindowEnabled(d.m_btnLogin.m_hWnd));
  EXPECT_FALSE(IsWindowEnabled(d.m_comboAccount.m_hWnd));
  EXPECT_FALSE(IsWindowEnabled(d.m_editPassword.m_hWnd));
  // Set by hand so that the reset done by StopTimers can be seen.
  d.m_nDictLoaded = 1;
  d.SetTimer(103, 60000, nullptr);
  d.StopTimers();
  EXPECT_EQ(d.m_nDictLoaded, 0);

  d.SetTipText(u"tip", 1);
  EXPECT_EQ(d.m_strTip, CString(u"tip"));
  EXPECT_EQ(d.m_nTipKind, 1);

  // Called while the window is still busy, to show that it ends the busy state, enables the inputs
  // again, sets the transparent colour and gives the account box the focus.
  d.BeginFadeIn();
  EXPECT_EQ(d.m_nBusy, 0);
  EXPECT_TRUE(IsWindowEnabled(d.m_editPassword.m_hWnd));
  COLORREF key = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(d.m_hWnd, &key, nullptr, &flags));
  EXPECT_EQ(key, COLORREF(0xFF00FF));
  // Only the colour key is in force: pixels of that exact colour are transparent, and no overall
  // alpha is applied.
  EXPECT_EQ(flags, DWORD(LWA_COLORKEY));
  // A combo box usually hands the focus to its inner edit control, so either window is accepted.
  EXPECT_TRUE(GetFocus() == d.m_comboAccount.m_hWnd || IsChild(d.m_comboAccount.m_hWnd, GetFocus()));

  d.SetDemoSelection(true);
  EXPECT_EQ(d.m_nDemoSelected, 1);
  d.SetDemoSelection(false);
  EXPECT_EQ(d.m_nDemoSelected, 0);
}

TEST_F(LoginWindowTest, TheConnectingAnimationIsAnAnimatedGif) {
  Gdiplus::Image gif(CString::FromUtf8(home.Path("linking.gif")).GetString());
  ASSERT_EQ(gif.GetLastStatus(), Gdiplus::Ok);
  // GDI+ counts frames along a named dimension; for an animated GIF that is time.
  GUID dimension = FrameDimensionTime;
  EXPECT_EQ(gif.GetFrameCount(&dimension), 8u);
  EXPECT_EQ(gif.GetWidth(), 24u);
}

TEST_F(LoginWindowTest, ClassicSkinPictures) {
  WriteAccounts({{"61000011", 1, "secret", 100}});
  TestLoginDlg& d = Open();
  d.ShowWindow(SW_SHOW);
  d.SetTipText(LoadTextRes(60006), 1);
  ASSERT_TRUE(RenderWindowToPng(&d, VRM2_TEST_OUTPUT_DIR "/login/classic-idle.png"));
  d.ShowBusy(true);
  ASSERT_TRUE(RenderWindowToPng(&d, VRM2_TEST_OUTPUT_DIR "/login/classic-busy.png"));
  const QImage idle = RenderWindow(d.m_hWnd);
  EXPECT_EQ(idle.width(), 430);
  EXPECT_EQ(idle.height(), 330);
}

// The classic window's caption marks, as drawn: a light cross on the close spot's diagonals and a
// light bar at the foot of the minimise spot, on the window's dark blue (hand-drawn 7 x 7 marks in
// the spots' 11 x 11 faces); the remember box's words are light on the dark picture, not black.
TEST_F(LoginWindowTest, TheClassicWindowDrawsItsCaptionMarksAndLightRememberWords) {
  TestLoginDlg& d = Open();
  // The skin is chosen once per process, so an earlier test may have fixed the other one; the test
  // is then skipped because its expected pixels would not apply.
  if (d.m_bNewSkin) GTEST_SKIP() << "the skin switch was read earlier in this process";
  d.ShowWindow(SW_SHOW);
  PumpMessages();
  const QImage shot = RenderWindow(d.m_hWnd);
  ASSERT_TRUE(shot.save(VRM2_TEST_OUTPUT_DIR "/login/classic-marks.png"));
  const QColor light(220, 230, 245), dark(30, 50, 80);
  const struct {
    int spot;
    const char* mark[7];
  } rows[] = {
      {CDlgLogin::kSpotClose, {"X.....X", ".X...X.", "..X.X..", "...X...", "..X.X..", ".X...X.", "X.....X"}},
      {CDlgLogin::kSpotMinimize, {".......", ".......", ".......", ".......", ".......", "XXXXXXX", "XXXXXXX"}},
  };
  for (const auto& r : rows) {
    const RECT& spot = d.m_rcHot[r.spot];
    std::string drawn, expected;
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 7; ++x) {
        // The 7 x 7 sample starts 7 pixels right of and below the hot spot's corner, so it covers
        // left + 7 to left + 13.
        const QColor c = shot.pixelColor(spot.left + 7 + x, spot.top + 7 + y);
        // Colours must match exactly. Any other shade, such as a smoothed edge, becomes a question
        // mark, and the row breaks make a failure print as two small pictures.
        drawn += c == light ? 'X' : c == dark ? '.' : '?';
      }
      drawn += '\n';
      expected += std::string(r.mark[y]) + '\n';
    }
    EXPECT_EQ(drawn, expected) << r.spot;
  }
  CRect box;
  d.m_checkRemember.GetWindowRect(&box);
  // The image is addressed in client coordinates, while GetWindowRect gives screen ones.
  d.ScreenToClient(&box);
  int lightWords = 0, black = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left + 16; x < box.right; ++x) {
      const QColor c = shot.pixelColor(x, y);
      // Lightness is the mean of the largest and smallest channel: the light colour gives (245 +
      // 220) / 2 = 232 and counts, the dark blue gives (80 + 30) / 2 = 55 and falls in neither
      // group, and black gives 0.
      if (c.lightness() > 180) ++lightWords;
      if (c.lightness() < 20) ++black;
    }
  EXPECT_GT(lightWords, 10) << "the remember box's words in light colour";
  EXPECT_EQ(black, 0) << "no black words or background on the dark picture";
}

// The login window opens in the middle of the work area, its owner (the frame, hidden while the
// user logs in) passed over: the hand-computed centre of the screen's work area.
TEST_F(LoginWindowTest, TheLoginWindowOpensCentredOnTheWorkArea) {
  CWnd owner;
  // The owner is small and sits in the screen's corner: centring a 430-wide window on it would
  // give left = (300 - 430) / 2 = -65, far from the expected place.
  ASSERT_TRUE(owner.CreateEx(0, nullptr, u"", WS_POPUP, RECT{0, 0, 300, 200}, nullptr, 0));
  // A local window is used instead of Open because the owner must be set before Create.
  auto dlg = std::make_unique<TestLoginDlg>();
  dlg->m_pParentWnd = &owner;
  ASSERT_TRUE(dlg->Create(CDlgLogin::kTemplateId, nullptr));
  dlg->StartFadeIn();
  dlg->ShowWindow(SW_SHOW);
  PumpMessages();
  const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
  // QRect::right() is left + width - 1, while a RECT's right edge is exclusive, so the edges are
  // worked out from width and height.
  const RECT work{screen.left(), screen.top(), screen.left() + screen.width(), screen.top() + screen.height()};
  CRect rc;
  dlg->GetWindowRect(&rc);
  EXPECT_EQ(rc.Width(), 430);
  // With a work area from 0 to 1920 the left edge is (1920 - 430) / 2 = 745; one pixel of rounding
  // is allowed.
  EXPECT_NEAR(rc.left, work.left + (work.right - work.left - 430) / 2, 1);
  EXPECT_NEAR(rc.top, work.top + (work.bottom - work.top - rc.Height()) / 2, 1);
  // Destroyed before the owner it points to.
  dlg->DestroyWindow();
  owner.DestroyWindow();
}

// The busy mark turns: in each of the connecting animation's eight frames one dot of a ring is
// lit, a different one each frame, clockwise from the top, all at the same distance from the
// frame's centre.
TEST_F(LoginWindowTest, TheBusyMarkIsARingWhoseLitDotGoesRound) {
  QImageReader reader(QString::fromStdString(home.Path("linking.gif")));
  const QColor lit(220, 230, 245);
  std::vector<QPointF> centres;
  // Each read moves on to the next frame and fails after the last one, which ends the loop.
  for (QImage frame; reader.read(&frame);) {
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < frame.height(); ++y)
      for (int x = 0; x < frame.width(); ++x)
        if (frame.pixelColor(x, y).rgb() == lit.rgb() && frame.pixelColor(x, y).alpha() > 0) sx += x, sy += y, ++n;
    ASSERT_GT(n, 0) << "frame " << centres.size();
    // The mean position of the lit pixels, measured from the middle of the frame. A 24-pixel width
    // has columns 0 to 23, so its middle is 11.5. y grows downwards, so a negative y is above the
    // centre.
    centres.push_back({sx / n - (frame.width() - 1) / 2.0, sy / n - (frame.height() - 1) / 2.0});
  }
  ASSERT_EQ(centres.size(), 8u);
  // Eight frames make 45 degrees a step, so frames 0, 2, 4 and 6 lie a quarter turn apart and fix
  // the direction; the odd frames are checked by their distance only.
  EXPECT_LT(centres[0].y(), -4) << "frame 0 lights the top dot";
  EXPECT_NEAR(centres[0].x(), 0, 1.5);
  EXPECT_GT(centres[2].x(), 4) << "frame 2 the right one";
  EXPECT_GT(centres[4].y(), 4) << "frame 4 the bottom one";
  EXPECT_LT(centres[6].x(), -4) << "frame 6 the left one";
  const double radius = std::hypot(centres[0].x(), centres[0].y());
  for (const QPointF& c : centres) EXPECT_NEAR(std::hypot(c.x(), c.y()), radius, 1.5);
}

TEST_F(LoginWindowTest, NewSkinPictures) {
  SetClientIni(u"FUNCCTL", u"newloginbk", u"1");
  // Drops the loaded settings so that the next use reads the ini file with the new switch in it.
  CClientConfig::DeleteInstance();
  TestLoginDlg& d = Open();
  if (!d.m_bNewSkin) GTEST_SKIP() << "the skin switch was read earlier in this process";
  EXPECT_FALSE(IsWindowVisible(d.m_checkRemember.m_hWnd));  // painted instead
  d.ShowWindow(SW_SHOW);
  d.SetTipText(LoadTextRes(59995), 1);
  ASSERT_TRUE(RenderWindowToPng(&d, VRM2_TEST_OUTPUT_DIR "/login/new-idle.png"));
  d.ShowBusy(true);
  ASSERT_TRUE(RenderWindowToPng(&d, VRM2_TEST_OUTPUT_DIR "/login/new-busy.png"));
  // The painted remember box toggles and sets the environment's remember flag.
  d.ShowBusy(false);
  Click(d, Centre(d.m_rcHot[CDlgLogin::kSpotRemember]));
  EXPECT_EQ(d.m_nRemember, 1);
  EXPECT_EQ(CConfig::GetInstance()->GetLastAccountCheck(false), 1);
}
