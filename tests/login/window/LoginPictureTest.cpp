// The login window's picture: the ready message takes the picture from the cache and draws it,
// the hand shows over it only when it can be opened, a click opens its link (also while busy),
// and the top logo's ready message goes to the top logo bar.
#include <filesystem>
#include <string>

#include <QImage>

#include "LoginWindowKit.h"
#include "login/websvc/LoginImageCache.h"
#include "login/window/LoginSeams.h"
#include "platform/win/qt/CursorService.h"
#include "platform/win/qt/WndHarness.h"

namespace {

// Stands in for the top logo bar and only counts the load requests, which is enough to tell where
// a ready message went.
class RecordingTopLogo : public ILoginTopLogo {
 public:
  void LoadAd() override { ++loads; }
  int loads = 0;
};

// The result serves both as a mouse position and as a pixel position in the rendered image, so the
// rectangle and the image must share one origin and scale.
POINT PictureCentre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

}  // namespace

// Gives each test one cached picture with id 100: a record with link and caption, and a file in
// the temporary home. Tests open the window themselves, after they have adjusted settings, records
// or the file.
class LoginPictureTest : public LoginWindowTest {
 protected:
  void SetUp() override {
    LoginWindowTest::SetUp();
    SetClientIni(u"source", u"LoginEnable", u"1");
    LoginImageCache::GetInstance()->SetRecordsForTests(false, 100, {{"http://promo.example/a", "春季活动", "http://x/p.png"}});
    // One flat colour, so the centre pixel is the same however the picture is scaled.
    QImage picture(430, 50, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    home.MakeDir("ad");
    ASSERT_TRUE(picture.save(QString::fromStdString(home.Path("ad/100.png"))));
  }
  void TearDown() override {
    // The cache is a singleton and would carry its records into later tests.
    LoginImageCache::GetInstance()->SetRecordsForTests(false, 100, {});
    // The recording bar is a local of its test and is already gone here, so the pointer to it has
    // to be dropped.
    SetLoginTopLogo(nullptr);
    LoginWindowTest::TearDown();
  }
  // Moves the pointer over the picture and says whether the hand shows.
  static bool HandOverPicture(TestLoginDlg& d) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
    const POINT p = PictureCentre(d.m_rcHot[CDlgLogin::kSpotPicture]);
    MSG move;
    move.hwnd = d.m_hWnd;
    move.message = WM_MOUSEMOVE;
    move.lParam = MAKELPARAM(p.x, p.y);
    // The message goes straight into PreTranslateMessage, so no real pointer movement is needed.
    // The cursor was set to the arrow first, so a hand left by an earlier call cannot count.
    d.PreTranslateMessage(&move);
    // Handles can be compared because the system cursors are shared: loading the same one again
    // gives the same handle.
    return ::GetCursor() == ::LoadCursorW(nullptr, IDC_HAND);
  }
  // Sends only the button's release, which is what opens the link; no press is needed before it.
  static void ClickPicture(TestLoginDlg& d) {
    const POINT p = PictureCentre(d.m_rcHot[CDlgLogin::kSpotPicture]);
    MSG up;
    up.hwnd = d.m_hWnd;
    up.message = WM_LBUTTONUP;
    up.lParam = MAKELPARAM(p.x, p.y);
    d.PreTranslateMessage(&up);
  }
};

TEST_F(LoginPictureTest, TheReadyPictureComesFromTheCache) {
  TestLoginDlg& d = Open();
  EXPECT_TRUE(d.m_bPictureEnabled);
  // The record and the file already exist, but the window takes them up only on the ready message.
  EXPECT_FALSE(HandOverPicture(d));  // nothing ready yet
  // The id 100 selects both the record and the file ad/100.png.
  d.PostMessage(CDlgLogin::kMsgPictureReady, 100, 0);
  PumpMessages();
  EXPECT_EQ(d.m_strPictureLink, CString(u"http://promo.example/a"));
  EXPECT_EQ(d.m_strPictureText, CString(u"春季活动"));
  EXPECT_EQ(d.m_strPicturePath, CString::FromUtf8(home.Path("ad/100.png")));
  EXPECT_TRUE(HandOverPicture(d));
  ASSERT_TRUE(RenderWindowToPng(&d, VRM2_TEST_OUTPUT_DIR "/login/login-picture.png"));
  const QImage shot(VRM2_TEST_OUTPUT_DIR "/login/login-picture.png");
  const POINT p = PictureCentre(d.m_rcHot[CDlgLogin::kSpotPicture]);
  EXPECT_EQ(shot.pixelColor(p.x, p.y), QColor(200, 40, 40));
}

TEST_F(LoginPictureTest, TheHandAndTheClickNeedWhatTheyOpen) {
  struct Case {
    const char* what;
    const char16_t* enable;
    const char* link;
    // Without the file the hand stays away but a click still opens the link: the hand needs
    // setting, link and file, the click only setting and link.
    bool file;
    bool hand;
    bool opens;
  } cases[] = {
      {"all there", u"1", "http://promo.example/a", true, true, true},
      {"pictures off", u"0", "http://promo.example/a", true, false, false},
      {"no link", u"1", "", true, false, false},
      {"no file", u"1", "http://promo.example/a", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetClientIni(u"source", u"LoginEnable", c.enable);
    LoginImageCache::GetInstance()->SetRecordsForTests(false, 100, {{c.link, "", "http://x/p.png"}});
    // The file is written once in SetUp and not restored, so the case without it has to stay last.
    if (!c.file) std::filesystem::remove(home.Path("ad/100.png"));
    TestLoginDlg& d = Open();
    d.PostMessage(CDlgLogin::kMsgPictureReady, 100, 0);
    PumpMessages();
    EXPECT_EQ(HandOverPicture(d), c.hand);
    opened.clear();
    d.ShowBusy(true);  // a busy window opens it too
    ClickPicture(d);
    EXPECT_EQ(opened, c.opens ? std::vector<CString>{CString::FromUtf8(c.link)} : std::vector<CString>{});
  }
}

TEST_F(LoginPictureTest, TheTopLogoPictureGoesToTheTopLogoBar) {
  RecordingTopLogo topLogo;
  SetLoginTopLogo(&topLogo);
  TestLoginDlg& d = Open();
  // 101 means the top logo and reaches its bar, not this window's picture; the link staying empty
  // below proves that.
  d.PostMessage(CDlgLogin::kMsgPictureReady, 101, 0);
  d.PostMessage(CDlgLogin::kMsgPictureReady, 102, 0);  // no such picture: nothing
  PumpMessages();
  EXPECT_EQ(topLogo.loads, 1);
  EXPECT_TRUE(d.m_strPictureLink.IsEmpty());
}
